/*
 * Binds the console object "ObjectEditor" to the editor that is switched on. The objects at
 * namespace scope enter their commands into one shared list while the program starts, and the
 * module is given the function that returns this list. The commands are bound to a lookup function
 * rather than to an editor, because which editor is active changes at run time. Input commands
 * pass the editor's own view along, so scripted input runs through the same methods as mouse and
 * keyboard.
 */
#include "Engine/ToolObjectEditor/ObjectEditorConsole.h"

#include <string>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/ToolObjectEditor/ObjectEditor2.h"

namespace tovi::kov2 {

// One modifier word; any other word leaves the value as it was.
template <>
struct ConsoleType<ObjectEditor2::Modifier> {
    static const char* name() { return "ObjectEditor2::Modifier"; }
    static bool parse(const std::string& text, ObjectEditor2::Modifier& value)
    {
        static const std::pair<const char*, ObjectEditor2::Modifier> words[] = {
            {"Alt", ObjectEditor2::MAlt}, {"Ctrl", ObjectEditor2::MCtrl}, {"Shift", ObjectEditor2::MShift},
            {"None", ObjectEditor2::MNone}};
        // The comparison is exact, so "alt" matches nothing.
        for (const auto& [word, modifier] : words)
            if (text == word)
                value = modifier;
        // True for an unknown word as well, so a misspelt modifier does not make the parse fail.
        return true;
    }
    static void format(std::string& out, ObjectEditor2::Modifier value)
    {
        // Tests for equality, not for single bits: Alt and Ctrl combined equal none of the three
        // and are written as "None".
        out += value == ObjectEditor2::MAlt     ? "Alt"
               : value == ObjectEditor2::MCtrl  ? "Ctrl"
               : value == ObjectEditor2::MShift ? "Shift"
                                                : "None";
    }
};

ConsoleMethodList& objectEditorConsoleMethods()
{
    // Made at the first call, so the list exists before the first command is added, whatever order
    // the program's static objects are constructed in.
    static ConsoleMethodList list;
    return list;
}

// Null when no editor is switched on, and also when the registered tool is of another class.
ObjectEditor2* activeObjectEditor() { return dynamic_cast<ObjectEditor2*>(getObjectEditorTool()); }

namespace {

using Modifier = ObjectEditor2::Modifier;
using Editor = ObjectEditor2;

ConsoleMethodList& methods() { return objectEditorConsoleMethods(); }

// Objects at namespace scope are constructed from top to bottom within a file, so this scope
// exists before the commands below are made. Keep it first.
ConsoleObjectScope s_objectEditorScope("ObjectEditor", c_fullAccess);
auto s_addMousePos = consoleInstanceCommand(
    methods(), "addMousePos", &activeObjectEditor,
    [](Editor& e, float x, float y, Modifier m) { e.addMousePos(x, y, m, e.getView()); },
    consoleDefaults(ObjectEditor2::MNone));
// Without arguments this is a press; the release needs an explicit false.
auto s_addMouseLeft = consoleInstanceCommand(
    methods(), "addMouseLeft", &activeObjectEditor,
    [](Editor& e, bool pressed, Modifier m) { e.addMouseLeft(pressed, m, e.getView()); },
    consoleDefaults(true, ObjectEditor2::MNone));
auto s_addMouseRight = consoleInstanceCommand(
    methods(), "addMouseRight", &activeObjectEditor,
    [](Editor& e, bool pressed, Modifier m) { e.addMouseRight(pressed, m, e.getView()); },
    consoleDefaults(true, ObjectEditor2::MNone));
auto s_addKeyDown = consoleInstanceCommand(
    methods(), "addKeyDown", &activeObjectEditor,
    [](Editor& e, uint32_t code, Modifier m) { e.addKeyDown(code, m, e.getView()); },
    consoleDefaults(ObjectEditor2::MNone));
// The key is given as a number: 50 is the character '2', which selects Move mode.
auto s_addKeyUp = consoleInstanceCommand(
    methods(), "addKeyUp", &activeObjectEditor,
    [](Editor& e, uint32_t code, Modifier m) { e.addKeyUp(code, m, e.getView()); },
    consoleDefaults(ObjectEditor2::MNone));
auto s_setLimits = consoleInstanceCommand(methods(), "setLimits", &activeObjectEditor,
                                          [](Editor& e, float a, float b, float c) { e.setLimits(a, b, c); });
// The cursor step is divided by this value, so going from 25 to 50 halves the speed.
auto s_setMouseSensitivity = consoleInstanceCommand(methods(), "setMouseSensitivity", &activeObjectEditor,
                                                    [](Editor& e, float value) { e.setMouseSensitivity(value); });
auto s_setMouseSensitivityFast = consoleInstanceCommand(
    methods(), "setMouseSensitivityFast", &activeObjectEditor,
    [](Editor& e, float value) { e.setMouseSensitivityFast(value); });
auto s_setMouseSensitivitySlow = consoleInstanceCommand(
    methods(), "setMouseSensitivitySlow", &activeObjectEditor,
    [](Editor& e, float value) { e.setMouseSensitivitySlow(value); });
// Not the mouse: this value goes to the mode that is current when the line runs.
auto s_setToolSensitivity = consoleInstanceCommand(methods(), "setToolSensitivity", &activeObjectEditor,
                                                   [](Editor& e, float value) { e.setToolSensitivity(value); });
// Flips the setting, so running the same script twice brings back the former state.
auto s_invertMouse =
    consoleInstanceCommand(methods(), "invertMouse", &activeObjectEditor, [](Editor& e) { e.toggleInvertMouse(); });
// settings() returns a reference, so these lines write straight into the settings that the modes'
// button calls and the randomize key use. Each bound is stored by itself, as given.
auto s_setRandMinScale = consoleInstanceCommand(methods(), "setRandMinScale", &activeObjectEditor,
                                                [](Editor& e, const Vec3& v) { e.settings().minScale = v; });
auto s_setRandMaxScale = consoleInstanceCommand(methods(), "setRandMaxScale", &activeObjectEditor,
                                                [](Editor& e, const Vec3& v) { e.settings().maxScale = v; });
auto s_setRandMinColor = consoleInstanceCommand(methods(), "setRandMinColor", &activeObjectEditor,
                                                [](Editor& e, const Vec3& v) { e.settings().minColor = v; });
auto s_setRandMaxColor = consoleInstanceCommand(methods(), "setRandMaxColor", &activeObjectEditor,
                                                [](Editor& e, const Vec3& v) { e.settings().maxColor = v; });
auto s_setRandMaxTilt = consoleInstanceCommand(methods(), "setRandMaxTilt", &activeObjectEditor,
                                               [](Editor& e, float degrees) { e.settings().maxTilt = degrees; });

// The four switches: read without an argument, set with one.
template <bool EditorSettings::*Flag>
auto randomSwitch(const char* name)
{
    // The member pointer is a template argument, so the two lambdas need no capture and one
    // function serves all four switches.
    return consoleInstanceProperty(
        methods(), name, &activeObjectEditor, [](Editor& e) { return e.settings().*Flag; },
        [](Editor& e, bool on) { e.settings().*Flag = on; });
}
auto s_enableRandScale = randomSwitch<&EditorSettings::randScale>("enableRandScale");
auto s_enableRandRotation = randomSwitch<&EditorSettings::randRotation>("enableRandRotation");
auto s_enableRandTilt = randomSwitch<&EditorSettings::randTilt>("enableRandTilt");
auto s_enableRandColor = randomSwitch<&EditorSettings::randColor>("enableRandColor");

} // namespace

} // namespace tovi::kov2
