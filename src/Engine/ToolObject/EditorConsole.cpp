// The bindings are function-local statics: declared when ToolObjectConsole.cpp
// calls in, after its other "Editor" commands, they keep their place at the
// end of the module's list whatever order the files are built in.
#include "Engine/ToolObject/EditorConsole.h"

#include <string>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/ToolObject/ConsoleArguments.h"
#include "Engine/ToolObject/Editor.h"
#include "Engine/ToolObject/ObjectTemplateAdm.h"
#include "Engine/ToolObject/ToolObjectConsole.h"

namespace tovi::kov2 {

// One word: "MOVE", "ROTATE" and "SCALE" name their state, anything else SELECT.
template <>
struct ConsoleType<ObjectEditorState> {
    static const char* name() { return "ObjectEditorState"; }
    // Takes the first word and ignores the rest: in "  MOVE 3" begin is 2 and end is 6, which
    // gives "MOVE". It returns true for every input, so an unknown word selects SELECT instead of
    // being reported as an error.
    static bool parse(const std::string& text, ObjectEditorState& value)
    {
        size_t begin = text.find_first_not_of(" \t");
        // Empty or blank text has no word to cut out, and substr must not be called with npos as
        // its start.
        if (begin == std::string::npos) {
            value = OES_SELECT;
            return true;
        }
        size_t end = text.find_first_of(" \t", begin);
        // Without a blank after the word, npos goes in as the length and substr takes everything
        // up to the end.
        value = parseObjectEditorState(text.substr(begin, end == std::string::npos ? end : end - begin));
        return true;
    }
    // Appends to out, so text already there is kept.
    static void format(std::string& out, ObjectEditorState value) { out += objectEditorStateName(value); }
};

namespace {

Editor& editor() { return Editor::getInstance(); }

// The parameter is a reference to an array of exactly three, so an array of another size does not
// compile.
void setAxisFlags(bool (&flags)[3], bool first, bool second, bool third)
{
    flags[0] = first;
    flags[1] = second;
    flags[2] = third;
}

} // namespace

// The statics are initialised in the order written, which is therefore the order of the bindings
// in the list; a new command placed between two others shifts those after it.
void declareEditorSettingsCommands()
{
    ConsoleMethodList& m = toolObjectConsoleMethods();
    // Fetching the editor before the bindings are built also means it is destroyed after them, so
    // the field pointers they hold stay valid for their whole life.
    Editor& e = editor();
    static ConsoleObjectScope s_scope("Editor", c_fullAccess);
    // This setting lives in the template administration; the editor object keeps no copy.
    static auto s_showEntryPoints = consoleProperty(
        m, "ShowEntryPoints", [] { return objectTemplateAdm().getShowEntryPoints(); },
        [](bool on) { objectTemplateAdm().setShowEntryPoints(on); });
    static auto s_fixToGround = consoleProperty(
        m, "fixToGround", [] { return editor().fixToGround; }, [](bool on) { editor().setFixToGround(on); });
    // Reading and writing can differ: while random offsets are on, the getter gives currentOffset.
    // After setting 2 with a currentOffset of -0.2 it reads -0.2, and 2 again once the offsets are
    // off.
    static auto s_fixToGroundHeight = consoleProperty(
        m, "fixToGroundHeight", [] { return editor().getFixToGroundHeight(); },
        [](float height) { editor().fixToGroundHeight = height; });
    static auto s_isStrafing = consoleCommand(m, "isStrafing", [] { return editor().strafing; });
    // Goes through activate, not just a flag, so the world's editor flag and the selection change
    // along with it.
    static auto s_enable = consoleCommand(m, "enable", [] { editor().activate(); });
    static auto s_disable = consoleCommand(m, "disable", [] { editor().deactivate(); });
    static auto s_enableChildEditing = consoleCommand(m, "enableChildEditing", [] { editor().childEditing = true; });
    static auto s_disableChildEditing =
        consoleCommand(m, "disableChildEditing", [] { editor().childEditing = false; });
    static auto s_setStrafing = consoleCommand(m, "setStrafing", [](bool on) { editor().strafing = on; });
    static auto s_setForceCameraToGround =
        consoleCommand(m, "setForceCameraToGround", [](bool on) { editor().forceCameraToGround = on; });
    static auto s_setCameraHeight =
        consoleCommand(m, "setCameraHeight", [](float height) { editor().cameraHeight = height; });
    static auto s_showObjectEditorObjects =
        consoleCommand(m, "showObjectEditorObjects", [](bool on) { editor().showObjectEditorObjects = on; });
    // The editor runs console lines of its own here, so the console is entered again while this
    // command is still executing.
    static auto s_viewMesh =
        consoleCommand(m, "viewMesh", [](const std::string& geometryClass, const std::string& name) {
            editor().viewMesh(geometryClass, name);
        });
    // Stored as yaw, pitch, roll at indices 0 to 2; getRotatingAxisYPR prints them in the same
    // order.
    static auto s_setRotatingAxisYPR = consoleCommand(m, "setRotatingAxisYPR", [](bool yaw, bool pitch, bool roll) {
        setAxisFlags(editor().rotatingAxisYPR, yaw, pitch, roll);
    });
    // Here the indices 0 to 2 mean depth, up, right.
    static auto s_setPositionAxisDUR = consoleCommand(m, "setPositionAxisDUR", [](bool depth, bool up, bool right) {
        setAxisFlags(editor().positionAxisDUR, depth, up, right);
    });
    static auto s_getRotatingAxisYPR =
        consoleCommand(m, "getRotatingAxisYPR", [] { return editor().getRotatingAxisYPR(); });
    static auto s_getPositionAxisDUR =
        consoleCommand(m, "getPositionAxisDUR", [] { return editor().getPositionAxisDUR(); });
    // SELECT can result in two ways: the parser does not know the word, or setState finds no
    // active object. After "MOVE" without an active object, getState gives SELECT.
    static auto s_setState = consoleCommand(m, "setState", [](ObjectEditorState state) { editor().setState(state); });
    static auto s_getState = consoleCommand(m, "getState", [] { return editor().getState(); });
    // Only stores the request and does not move the camera itself. The flag marks the position as
    // waiting, so the two must be set together.
    static auto s_setCameraPosition = consoleCommand(m, "setCameraPosition", [](const Vec3& position) {
        editor().cameraPosition = position;
        editor().cameraPositionPending = true;
    });
    static auto s_moveAllObjects =
        consoleCommand(m, "moveAllObjects", [](const Vec3& offset) { editor().moveAllObjects(offset); });
    // From here on most bindings point straight at the fields: a new value takes effect at the
    // next randomize, and no setter checks it.
    static auto s_enableRandScale = consoleVariable(m, "enableRandScale", &e.enableRandScale);
    static auto s_enableRandRotation = consoleVariable(m, "enableRandRotation", &e.enableRandRotation);
    static auto s_enableRandPosition = consoleVariable(m, "enableRandPosition", &e.enableRandPosition);
    static auto s_enableRandOffset = consoleVariable(m, "enableRandOffset", &e.enableRandOffset);
    static auto s_enableRandTilt = consoleVariable(m, "enableRandTilt", &e.enableRandTilt);
    static auto s_enableRandColor = consoleVariable(m, "enableRandColor", &e.enableRandColor);
    // For both scale ranges x is the low bound and y the high one; the width range is multiplied
    // by the drawn height.
    static auto s_randScaleHeight = consoleVariable(m, "randScaleHeight", &e.randScaleHeight);
    static auto s_randScaleWidth = consoleVariable(m, "randScaleWidth", &e.randScaleWidth);
    static auto s_randPosVariance = consoleVariable(m, "randPosVariance", &e.randPosVariance);
    // Half the width of the range: 5 allows tilts from -5 to 5.
    static auto s_randTilt = consoleVariable(m, "randTilt", &e.randTilt);
    // The far end of a range that starts at 0, so a negative value sinks objects and a positive
    // one lifts them.
    static auto s_randOffset = consoleVariable(m, "randOffset", &e.randOffset);
    // The colour bounds apply channel by channel, with x, y and z drawn independently.
    static auto s_randColorMin = consoleVariable(m, "randColorMin", &e.randColorMin);
    static auto s_randColorMax = consoleVariable(m, "randColorMax", &e.randColorMax);
    // Left out, the argument means the active template. A name that matches no template stays
    // null, and the call then changes nothing instead of scattering the active template's objects.
    static auto s_randAllObjectsOfTemplate = consoleCommand(
        m, "randAllObjectsOfTemplate",
        [](const TemplateArgument& t) { editor().randAllObjectsOfTemplate(templateOf(t)); },
        consoleDefaults(TemplateArgument{}));
}

} // namespace tovi::kov2
