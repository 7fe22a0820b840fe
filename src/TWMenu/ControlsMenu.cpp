/*
 * Lets the player rebind controls from the options menu and keeps the result as console scripts,
 * one per tab, in the player's profile. A sample of the input devices is turned into a binding for
 * the active slot in m_bindings, after which clashes are flagged and the displayed texts
 * refreshed. Saving a tab turns its bindings into script text, writes that file, then loads it
 * back and has the host run it. The four tabs share one set of bindings, and each file carries the
 * common player block, so saving the common tab saves the other three as well. Without a host,
 * loading and saving touch no files but the menu state still works.
 */
#include "TWMenu/ControlsMenu.h"

#include <cmath>
#include <memory>
#include <new>
#include <cstdio>
#include <sstream>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/InputDevice.h"
#include "TWGame/Profiles.h"
#include "TWMenu/MenuHost.h"
#include "TWMenu/MenuApplication.h"
#include "TwLumo/NumberData.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace controlsMenuLocal {

constexpr const char* c_controlsSource = "TWMenu\\Controls";

// Pairs a binding id, as written into the scripts, with the keyboard scan code that captureSample
// looks for.
struct NamedKey {
    const char* id;
    int scanCode;
};

// The keys examined first, in this order; the digits and letters come last.
constexpr NamedKey c_namedKeys[] = {
    {"IDKey_ArrowLeft", 203}, {"IDKey_ArrowRight", 205}, {"IDKey_ArrowUp", 200},  {"IDKey_ArrowDown", 208},
    {"IDKey_LeftAlt", 56},    {"IDKey_RightAlt", 184},   {"IDKey_LeftShift", 42}, {"IDKey_RightShift", 54},
    {"IDKey_LeftCtrl", 29},   {"IDKey_RightCtrl", 157},  {"IDKey_F1", 59},        {"IDKey_F2", 60},
    {"IDKey_F3", 61},         {"IDKey_F4", 62},          {"IDKey_F5", 63},        {"IDKey_F6", 64},
    {"IDKey_F7", 65},         {"IDKey_F8", 66},          {"IDKey_F9", 67},        {"IDKey_F10", 68},
    {"IDKey_F11", 87},        {"IDKey_F12", 88},         {"IDKey_Tab", 15},       {"IDKey_PageUp", 201},
    {"IDKey_PageDown", 209},  {"IDKey_Insert", 210},     {"IDKey_Delete", 211},   {"IDKey_Home", 199},
    {"IDKey_End", 207},       {"IDKey_Numpad0", 82},     {"IDKey_Numpad1", 79},   {"IDKey_Numpad2", 80},
    {"IDKey_Numpad3", 81},    {"IDKey_Numpad4", 75},     {"IDKey_Numpad5", 76},   {"IDKey_Numpad6", 77},
    {"IDKey_Numpad7", 71},    {"IDKey_Numpad8", 72},     {"IDKey_Numpad9", 73},   {"IDKey_Multiply", 55},
    {"IDKey_Add", 78},        {"IDKey_Subtract", 74},    {"IDKey_Divide", 181},   {"IDKey_NumpadComma", 179},
    {"IDKey_NumpadEnter", 156}, {"IDKey_Enter", 28},     {"IDKey_Space", 57},     {"IDKey_Pause", 197},
    {"IDKey_Backspace", 14},  {"IDKey_PrintScreen", 183}, {"IDKey_Comma", 51},    {"IDKey_Period", 52},
    {"IDKey_Slash", 53},      {"IDKey_Backslash", 43},   {"IDKey_Equals", 13},    {"IDKey_LeftBracket", 26},
    {"IDKey_RightBracket", 27}, {"IDKey_Semicolon", 39}, {"IDKey_Minus", 12},     {"IDKey_Apostrophe", 40},
    {"IDKey_Decimal", 83},    {"IDKey_OEM_102", 86},     {"IDKey_Capital", 58},   {"IDKey_Numlock", 69},
    {"IDKey_ScrollLock", 70},
};
// Kept apart from c_namedKeys because captureSample tests these after the mouse and the
// controller, so a letter held together with a mouse button is the assignment made last.
constexpr NamedKey c_characterKeys[] = {
    {"IDKey_0", 11}, {"IDKey_1", 2},  {"IDKey_2", 3},  {"IDKey_3", 4},  {"IDKey_4", 5},  {"IDKey_5", 6},
    {"IDKey_6", 7},  {"IDKey_7", 8},  {"IDKey_8", 9},  {"IDKey_9", 10}, {"IDKey_A", 30}, {"IDKey_B", 48},
    {"IDKey_C", 46}, {"IDKey_D", 32}, {"IDKey_E", 18}, {"IDKey_F", 33}, {"IDKey_G", 34}, {"IDKey_H", 35},
    {"IDKey_I", 23}, {"IDKey_J", 36}, {"IDKey_K", 37}, {"IDKey_L", 38}, {"IDKey_M", 50}, {"IDKey_N", 49},
    {"IDKey_O", 24}, {"IDKey_P", 25}, {"IDKey_Q", 16}, {"IDKey_R", 19}, {"IDKey_S", 31}, {"IDKey_T", 20},
    {"IDKey_U", 22}, {"IDKey_V", 47}, {"IDKey_W", 17}, {"IDKey_X", 45}, {"IDKey_Y", 21}, {"IDKey_Z", 44},
};
// Refused as a binding, since the common file always maps IDKey_Grave to the console toggle.
constexpr int c_graveKey = 41;
// Pressing it while a slot waits for input empties the slot instead of binding the key; the common
// file maps IDKey_Escape to menu inputs.
constexpr int c_escapeKey = 1;
// Treated as a key that cannot be bound: it empties the slot and shows the error, but is looked at
// only if none of c_namedKeys is held.
constexpr int c_unknownKey = 255;
// Mouse movement and controller deflection must exceed this, not just reach it, so that small
// drift binds nothing.
constexpr float c_axisThreshold = 0.2f;

// Per tab: its path, the names of its data and files.
struct TabInfo {
    // Middle part of the action names: "Infantry" gives "SaveInfantryControls",
    // "LoadInfantryControls" and so on.
    const char* name;
    // Where the tab's data and actions are registered in the menu system.
    const char* path;
    const char* sensitivity;
    // Null for a tab without an invert switch; registerData then registers none.
    const char* invert;
    // Null for a tab without a keyboard sensitivity; registerData then registers none.
    const char* keyboard;
    // Relative to the profile folder; profileFilePath joins the two.
    const char* file;
    // The control map that the tab's script creates; for the common tab fileText writes the names
    // out itself.
    const char* map;
};
// Looked up with m_kind - 1, so the rows must stay in the order of ControlTab::Kind, whose first
// value counts as 1.
constexpr TabInfo c_tabs[] = {
    {"Common", "Options/Controls/Common", "MenuMouseSensitivity", nullptr, nullptr, "Controls/Common.con",
     "defaultGameControlMap"},
    {"Infantry", "Options/Controls/Infantry", "InfMouseSensitivity", "InfMouseInvert", nullptr,
     "Controls/Infantry.con", "defaultPlayerInputControlMap"},
    {"LandSea", "Options/Controls/LandSea", "LandSeaMouseSensitivity", "LandSeaMouseInvert",
     "LandSeaKeyboardSensitivity", "Controls/Land.con", "LandSeaPlayerInputControlMap"},
    {"Air", "Options/Controls/Air", "AirMouseSensitivity", "AirMouseInvert", "AirKeyboardSensitivity",
     "Controls/Air.con", "AirPlayerInputControlMap"},
};
// The fixed lines of the common file after its table: menu keys, the
// console key, mouse look and wheel, the script keys.
constexpr const char* c_fixedGameInputs[] = {
    "ControlMap.addAxisToAxisMapping c_GIMouseLookX IDFMouse IDAxis_0 0\n",
    "ControlMap.addAxisToAxisMapping c_GIMouseLookY IDFMouse IDAxis_1 0\n",
    "ControlMap.addButtonToTriggerMapping c_GIOk IDFMouse IDButton_0 c_CMPushAndHold\n",
};
// Each row is input, key and trigger mode, in the order keyLines writes them. These keys are not
// offered for rebinding, and one key may serve several inputs, as IDKey_Escape does here.
constexpr const char* c_fixedKeys[][3] = {
    // The menus step back on c_GICancel.
    {"c_GIEscape", "IDKey_Escape", "c_CMNonRepetive"},   {"c_GICancel", "IDKey_Escape", "c_CMNonRepetive"},
    {"c_GITab", "IDKey_Tab", "c_CMNonRepetive"},
    {"c_GIEnter", "IDKey_Enter", "c_CMNonRepetive"},     {"c_GIDelete", "IDKey_Delete", "c_CMNonRepetive"},
    {"c_GIUp", "IDKey_ArrowUp", "c_CMNonRepetive"},      {"c_GIDown", "IDKey_ArrowDown", "c_CMNonRepetive"},
    {"c_GILeft", "IDKey_ArrowLeft", "c_CMNonRepetive"},  {"c_GIRight", "IDKey_ArrowRight", "c_CMNonRepetive"},
    {"c_GIBack", "IDKey_Backspace", "c_CMNonRepetive"},
};
// A separate table because fileText puts these lines after the mouse wheel mapping, with the extra
// Japanese console key following them.
constexpr const char* c_fixedKeysAfterWheel[][3] = {
    {"c_GIMenu", "IDKey_Escape", "c_CMNonRepetive"},      {"c_GIToggleConsole", "IDKey_Grave", "c_CMNonRepetive"},
};
// Written last among the fixed keys of the game input map, just before the sensitivity line.
constexpr const char* c_fixedScriptKeys[][3] = {
    {"c_GIScript1", "IDKey_F1", "c_CMNonRepetive"},       {"c_GIScript2", "IDKey_F2", "c_CMNonRepetive"},
    {"c_GIScript3", "IDKey_F3", "c_CMNonRepetive"},       {"c_GIScript4", "IDKey_F4", "c_CMNonRepetive"},
    {"c_GIPageUp", "IDKey_PageUp", "c_CMNonRepetive"},    {"c_GIPageDown", "IDKey_PageDown", "c_CMNonRepetive"},
    {"c_GIRightShift", "IDKey_RightShift", "c_CMPushAndHold"}, {"c_GILeftShift", "IDKey_LeftShift", "c_CMPushAndHold"},
    {"c_GIRightCtrl", "IDKey_RightCtrl", "c_CMNonRepetive"}, {"c_GILeftCtrl", "IDKey_LeftCtrl", "c_CMPushAndHold"},
    {"c_GIRightAlt", "IDKey_RightAlt", "c_CMPushAndHold"}, {"c_GILeftAlt", "IDKey_LeftAlt", "c_CMPushAndHold"},
};
// The maps that resetControlMaps empties; they are the ones the tab scripts create, so a map added
// to fileText has to be added here too.
constexpr const char* c_controlMaps[] = {"defaultPlayerInputControlMap", "AirPlayerInputControlMap",
                                         "defaultGameControlMap", "LandSeaPlayerInputControlMap"};

// Turns a table into script lines; N is deduced, so tables of differing length need no count. The
// row for c_GITab becomes "ControlMap.addKeyToTriggerMapping c_GITab IDFKeyboard IDKey_Tab
// c_CMNonRepetive".
template <size_t N>
std::string keyLines(const char* const (&keys)[N][3])
{
    std::string text;
    for (const auto& key : keys)
        text += std::string("ControlMap.addKeyToTriggerMapping ") + key[0] + " IDFKeyboard " + key[1] + " " + key[2] +
                "\n";
    return text;
}

// Writes the value with six decimals: setInfMouseSensitivity with 0.5 gives
// "game.setInfMouseSensitivity 0.500000". The buffer holds the longest command used here even with
// the largest finite float; a much longer command name would be cut off by snprintf.
std::string floatLine(const char* command, float value)
{
    char text[96];
    std::snprintf(text, sizeof(text), "game.%s %f\n", command, double(value));
    return text;
}

// A plain function, so that its address can be handed to m_bindings as the way to look up display
// names.
std::string localized(const std::string& key) { return Locale::instance().getString(key); }

bool held(const CaptureSample& sample, int scanCode)
{
    for (int key : sample.keysHeld)
        if (key == scanCode)
            return true;
    return false;
}

// The slot lists the conflict check walks: the common slots then the tab's.
const std::vector<int>& tabList(int tab)
{
    // These 27 slots open each of the three lists below, which lets the common tab's check stop at
    // c_commonCount. Order matters throughout: checkConflicts takes neighbours in a list as a
    // possible axis pair, so slots must not be sorted or moved freely.
    static const std::vector<int> common = {0,  1,  2,  3,  4,  5,  42, 56, 57, 58, 60, 61, 64, 65,
                                            66, 68, 69, 70, 71, 72, 73, 74, 75, 76, 80, 81, 82};
    auto with = [](std::initializer_list<int> more) {
        std::vector<int> list = common;
        list.insert(list.end(), more);
        return list;
    };
    static const std::vector<int> infantry = with({6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 59});
    // Slots 16 and 17 are in the infantry list as well, so a change to either can clash on both
    // tabs.
    static const std::vector<int> landSea = with({26, 27, 28, 29, 30, 31, 34, 35, 36, 37, 38, 39, 40, 62, 16, 17});
    static const std::vector<int> air = with({43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 63, 67, 77, 78, 79});
    // Any number but 2 and 3 gives the air list, so the common tab has no list of its own and must
    // ask for 2, 3 and 4.
    return tab == 2 ? infantry : tab == 3 ? landSea : air;
}
// Must equal the size of the common list in tabList; if a slot is added there and not counted
// here, the common tab's check no longer starts from it.
constexpr size_t c_commonCount = 27;

bool isAxisId(const std::string& id)
{
    // Matches movement axes but not the wheel, which is bound as "MWheelUp" or "MWheelDown". The
    // controller prefix has 16 characters, so "Joystick_IDAxis_2" passes with its digit at index
    // 16, while a digit above 3 or a longer id fails.
    return id == "Mouse_IDAxis_0" || id == "Mouse_IDAxis_1" ||
           (id.size() == 17 && id.compare(0, 16, "Joystick_IDAxis_") == 0 && id[16] >= '0' && id[16] <= '3');
}

} // namespace controlsMenuLocal
} // namespace

using namespace controlsMenuLocal;

// ---- tabs ----

ControlTab::ControlTab(Controls& controls, Kind kind) : m_controls(controls), m_kind(kind) {}

const char* ControlTab::fileName() const { return c_tabs[m_kind - 1].file; }

// Returns a reference into the shared option values, not a copy, so edits made through the menu
// data and by this tab reach the same fields.
ControlTabValues& ControlTab::values()
{
    ControlOptionValues& c = m_controls.values().controls;
    return m_kind == KCommon ? c.common : m_kind == KInfantry ? c.infantry : m_kind == KLandSea ? c.landSea : c.air;
}

// The data objects are given the addresses of the option fields, which must therefore stay in
// place for as long as the objects are in use. An allocation that fails just leaves that item
// unregistered.
void ControlTab::registerData(lumo::System* system)
{
    const TabInfo& info = c_tabs[m_kind - 1];
    ControlTabValues& v = values();
    auto* sensitivity = new (std::nothrow) lumo::FloatRefData(&v.mouseSensitivity, info.sensitivity);
    if (sensitivity != nullptr)
        system->registerObject(sensitivity, info.path);
    if (info.invert != nullptr)
        registerBoolData(system, &v.mouseInvert, info.invert, info.path);
    if (info.keyboard != nullptr)
        if (auto* keyboard = new (std::nothrow) lumo::FloatRefData(&v.keyboardSensitivity, info.keyboard))
            system->registerObject(keyboard, info.path);
}

// Reset and Load are bound to the same method: going back to the last saved state means reading
// the profile's file again, which drops unsaved edits.
void ControlTab::registerActions(lumo::System* system)
{
    const TabInfo& info = c_tabs[m_kind - 1];
    const std::string name = std::string(info.name) + "Controls";
    registerAction(system, this, &ControlTab::save, ("Save" + name).c_str(), info.path);
    registerAction(system, this, &ControlTab::load, ("Load" + name).c_str(), info.path);
    registerAction(system, this, &ControlTab::load, ("Reset" + name).c_str(), info.path);
    registerAction(system, this, &ControlTab::restoreDefaults, ("Default" + name).c_str(), info.path);
}

// Builds the complete script for the tab: its map, the bindings from its table, fixed lines and
// sensitivities. The common player block goes into each tab's file because each tab has a player
// map of its own, so a changed common binding reaches the other maps only once their files are
// rewritten too.
std::string ControlTab::fileText()
{
    ControlBindings& b = m_controls.m_bindings;
    ControlTabValues& v = values();
    std::string commonPlayer = b.writeControlTable(ControlBindings::table(CTCommonPlayer)) +
                               "ControlMap.addKeysToAxisMapping c_PICameraX IDFKeyboard IDKey_Numpad6 IDKey_Numpad4\n"
                               "ControlMap.addKeysToAxisMapping c_PICameraY IDFKeyboard IDKey_Numpad8 IDKey_Numpad2\n";
    std::string text = "rem *** Controlmaps ***\n\n";
    // The text below takes mouseSensitivitySaved, not mouseSensitivity, so the current menu value
    // goes through the setter before anything is written.
    v.setMouseSensitivity(v.mouseSensitivity);
    if (m_kind == KCommon) {
        text += "rem *** Game Input ***\nControlMap.create defaultGameControlMap\n";
        text += b.writeControlTable(ControlBindings::table(CTCommonGame));
        for (const char* fixed : c_fixedGameInputs)
            text += fixed;
        text += keyLines(c_fixedKeys);
        text += "ControlMap.addAxisToTriggerMapping c_GIMouseWheelUp c_GIMouseWheelDown IDFMouse IDAxis_2\n";
        text += keyLines(c_fixedKeysAfterWheel);
        // Without a menu the language is unknown and the additional console key is left out.
        MenuHost* menu = m_controls.menu();
        if (menu != nullptr && menu->application().getLanguage() == "Japanese")
            text += "ControlMap.addKeyToTriggerMapping c_GIToggleConsole IDFKeyboard IDKey_Capital c_CMNonRepetive 1\n";
        text += keyLines(c_fixedScriptKeys);
        text += "\nrem *** Additional variables***\n" + floatLine("setCommonMouseSensitivity", v.mouseSensitivitySaved);
        text += "\nrem *** Common Player Input ***\nControlMap.create defaultPlayerInputControlMap\n" + commonPlayer;
        // User.con runs last, so the player's own lines come after everything written above.
        return text + "\nrem *** Run User defined control map file ***\nrun User.con\n";
    }
    const ControlTable table = m_kind == KInfantry ? CTInfantry : m_kind == KLandSea ? CTLandSea : CTAir;
    text += std::string("rem *** Player Input ***\nControlMap.create ") + c_tabs[m_kind - 1].map + "\n";
    text += b.writeControlTable(ControlBindings::table(table));
    text += "ControlMap.addAxisToAxisMapping c_PIMouseLookX IDFMouse IDAxis_0 0\n"
            "ControlMap.addAxisToAxisMapping c_PIMouseLookY IDFMouse IDAxis_1 0\n";
    if (m_kind == KInfantry)
        text += "rem *** For free camera ***\n"
                "ControlMap.addKeyToTriggerMapping c_PIRun IDFKeyboard IDKey_LeftCtrl c_CMPushAndHold\n";
    text += "\nrem *** Additional variables***\n";
    const std::string prefix = m_kind == KInfantry ? "Inf" : m_kind == KLandSea ? "LandSea" : "Air";
    // The infantry tab has no keyboard sensitivity, in line with the null entry in c_tabs.
    if (m_kind != KInfantry)
        text += floatLine(("set" + prefix + "KeyboardSensitivity").c_str(), v.keyboardSensitivity);
    text += floatLine(("set" + prefix + "MouseSensitivity").c_str(), v.mouseSensitivitySaved);
    text += "game.set" + prefix + "MouseInvert " + (v.mouseInvert ? "1" : "0") + "\n";
    // No ControlMap.create precedes this block, so the common player lines follow on from the
    // tab's own map created above.
    return text + "\nrem *** Common Player Input ***\n" + commonPlayer;
}

// Feeds the script to the bindings line by line; defaultPass is handed on so that they can tell
// the Default profile's lines from the player's.
void ControlTab::readLines(const std::string& text, bool defaultPass)
{
    ControlBindings& b = m_controls.m_bindings;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) {
        if (row.empty())
            continue;
        switch (m_kind) {
        case KCommon:
            // The common file holds two tables, so a line the game table does not accept is tried
            // against the player table. The other tabs look in their own table alone; the common
            // player lines repeated in their files are taken from the common file.
            if (!b.readControlLine(row, ControlBindings::table(CTCommonGame), CTCommonGame, defaultPass))
                b.readControlLine(row, ControlBindings::table(CTCommonPlayer), CTCommonPlayer, defaultPass);
            break;
        case KInfantry:
            b.readControlLine(row, ControlBindings::table(CTInfantry), CTInfantry, defaultPass);
            break;
        case KLandSea:
            b.readControlLine(row, ControlBindings::table(CTLandSea), CTLandSea, defaultPass);
            break;
        case KAir:
            b.readControlLine(row, ControlBindings::table(CTAir), CTAir, defaultPass);
            break;
        }
    }
}

bool ControlTab::load() { return loadFrom(m_controls.currentProfile()); }

// Replaces the tab's bindings with those in the profile's file. The order counts: clear the tab,
// lay down defaults where wanted, read the player's lines over them, then check clashes and
// refresh the texts, and at last let the host run the script. Reading fills the menu, while
// running is what reaches the game.
bool ControlTab::loadFrom(const std::string& profile)
{
    IOptionsHost* host = m_controls.host();
    ControlBindings& b = m_controls.m_bindings;
    b.clearTab(m_kind);
    const std::string file = profileFilePath(profile, fileName());
    std::string text;
    // The common and air tabs start from the Default profile's bindings:
    // a control the player's file lacks keeps its default.
    if ((m_kind == KCommon || m_kind == KAir) && profile != Profiles::c_default && host != nullptr) {
        b.forgetDefaultBindings();
        if (host->readSettingsFile(profileFilePath(Profiles::c_default, fileName()), text))
            readLines(text, true);
        // The second read starts from an empty string, so no text of the Default file is carried
        // into the player's pass.
        text.clear();
    }
    const bool opened = host != nullptr && host->readSettingsFile(file, text);
    if (opened)
        readLines(text, false);
    m_controls.checkConflicts();
    m_controls.showBindings();
    // The air script is run only if it could be read; for the other tabs the host is asked to run
    // the file either way.
    if (host != nullptr && (opened || m_kind != KAir))
        host->runSettingsScript(file);
    // True also when the file could not be opened, so the result does not tell whether bindings
    // were read.
    return true;
}

// Writes the redirection file, then the tab's file, and loads the latter back so that menu and
// game match what is on disk. A failed write ends the method early, yet it still returns true, so
// callers cannot learn the outcome from the result.
bool ControlTab::save()
{
    IOptionsHost* host = m_controls.host();
    if (host == nullptr)
        return true;
    Profiles& profiles = host->profiles();
    // The Default profile is the source for restoreDefaults and is not to be overwritten; the
    // player is moved to the custom profile before its name is used for any path.
    if (profiles.getProfileName() == Profiles::c_default)
        profiles.setProfile(Profiles::c_custom);
    const std::string profile = profiles.getProfileName();
    if (!host->writeSettingsFile("Settings/Controls.con", controlsRedirectionText(profile)))
        return true;
    const std::string file = profileFilePath(profile, fileName());
    DebugMessage(DTDebug, c_controlsSource, __LINE__) << "Opening: " << file;
    if (!host->writeSettingsFile(file, fileText()))
        return true;
    load();
    // The other files repeat the common player bindings and would keep the old ones otherwise. The
    // recursion ends after one level, since none of these three is KCommon.
    if (m_kind == KCommon)
        for (ControlTab::Kind other : {KInfantry, KLandSea, KAir})
            m_controls.tab(other).save();
    return true;
}

// Reads the tab from the Default profile and saves it under the player's own, so the defaults
// become the player's bindings.
bool ControlTab::restoreDefaults()
{
    IOptionsHost* host = m_controls.host();
    values().mouseSensitivity = -1.0f;
    // The redirection points at the Default profile only while its file is loaded; save() writes
    // it again for the player's profile. If this write fails, the bindings are left as they were.
    if (host == nullptr ||
        !host->writeSettingsFile("Settings/Controls.con", redirectionText(Profiles::c_default, fileName())))
        return true;
    loadFrom(Profiles::c_default);
    return save();
}

// ---- the component ----

Controls::Controls() : m_bindings(&localized)
{
    // The common tab comes first, and loops over m_tabs rely on that: when defaults are restored,
    // its bindings are in place before the other files, which repeat them, are finally written.
    // Each tab refers back to this object and must not outlive it.
    m_tabs[0] = std::make_unique<CommonControls>(*this);
    m_tabs[1] = std::make_unique<InfantryControls>(*this);
    m_tabs[2] = std::make_unique<LandSeaControls>(*this);
    m_tabs[3] = std::make_unique<AirControls>(*this);
}

// m_host is null without a menu, so code that uses it checks it first.
void Controls::attach(lumo::System* system, MenuHost* menu)
{
    MenuComponent::attach(system, menu);
    m_host = menu != nullptr ? menu->application().optionsHost() : nullptr;
}

Controls::~Controls() = default;

// Falls back to the custom profile's name when there is no host to ask.
std::string Controls::currentProfile()
{
    return m_host != nullptr ? m_host->profiles().getProfileName() : std::string(Profiles::c_custom);
}

// Publishes the waiting flag, the active slot and column, the tab and two entries per slot.
// Numbers and flags are passed by the address of members, so those must not move; the texts are
// separate data that showBindings has to update.
bool Controls::registerData()
{
    lumo::System* s = m_system;
    registerBoolData(s, &m_bindings.m_waitForKey, "WaitForKey", "Options/Controls");
    registerIntData(s, &m_activeKey, "ActiveKey", "Options/Controls/Key");
    registerBoolData(s, &m_alternate, "Alternate", "Options/Controls/Key");
    registerIntData(s, &m_tab, "Tab", "Options/Controls");
    m_conflictText = registerWideStringData(s, u"", "ConflictText", "Options/Controls/Conflict");
    // Indexed by slotTab. If it gives 2 for slot n, the texts become "Key<n>" under
    // "Options/Controls/Infantry/Primary" and "AltKey<n>" under
    // "Options/Controls/Infantry/Alternate".
    static const char* const prefixes[] = {"", "Options/Controls/Common/", "Options/Controls/Infantry/",
                                           "Options/Controls/LandSea/", "Options/Controls/Air/"};
    // The System copies names and paths.
    for (int slot = 0; slot < ControlBindings::c_slotCount; ++slot) {
        const std::string prefix = prefixes[ControlBindings::slotTab(slot)];
        const std::string n = std::to_string(slot);
        m_shown[size_t(slot)][0] = registerWideStringData(s, u"", ("Key" + n).c_str(), (prefix + "Primary").c_str());
        m_shown[size_t(slot)][1] =
            registerWideStringData(s, u"", ("AltKey" + n).c_str(), (prefix + "Alternate").c_str());
        registerBoolData(s, &m_bindings.binding(slot, false).conflict, ("Conflict" + n).c_str(),
                         (prefix + "PrimaryConflict").c_str());
        registerBoolData(s, &m_bindings.binding(slot, true).conflict, ("AltConflict" + n).c_str(),
                         (prefix + "AlternateConflict").c_str());
    }
    for (auto& tab : m_tabs)
        tab->registerData(s);
    return true;
}

bool Controls::registerActions()
{
    const char* path = "Options/Controls";
    registerAction(m_system, this, &Controls::primaryMouseButton, "PrimaryMouseButton", path);
    registerAction(m_system, this, &Controls::saveAllControls, "SaveAllControls", path);
    registerAction(m_system, this, &Controls::loadAllControls, "LoadAllControls", path);
    registerAction(m_system, this, &Controls::defaultAllControls, "DefaultAllControls", path);
    for (auto& tab : m_tabs)
        tab->registerActions(m_system);
    return true;
}

// Copies the display text of both columns into the menu data. Nothing does this automatically, so
// call it after any change to the bindings; without a system, or for a text that was not
// registered, nothing happens.
void Controls::showBindings()
{
    if (m_system == nullptr)
        return;
    for (int slot = 0; slot < ControlBindings::c_slotCount; ++slot)
        for (int column = 0; column < 2; ++column)
            if (lumo::Data* data = m_shown[size_t(slot)][size_t(column)])
                setWideDataText(m_system, data, widenString(m_bindings.binding(slot, column == 1).shown));
}

// The active slot is passed on right before each assignment, which is why captureSample can bind a
// partner slot by changing m_activeKey for a moment. partnerCall marks that second assignment.
void Controls::assignBinding(const std::string& shown, const std::string& id, bool partnerCall)
{
    m_bindings.setActive(m_activeKey, m_alternate);
    m_bindings.assignBinding(shown, id, partnerCall);
}

void Controls::clearActive() { assignBinding(std::string(), std::string(), false); }

void Controls::showIllegalButton()
{
    if (MenuHost* menu = m_menu)
        menu->showInfoText("CONFIRMATION_ILLEGAL_BUTTON_ERROR");
}

// The left button has its own action because captureSample skips button 0, the one mapped to
// c_GIOk. As no capture ends the wait here, m_waitForKey is cleared by hand.
bool Controls::primaryMouseButton()
{
    assignBinding(localized("Mouse_IDButton_0"), "Mouse_IDButton_0", false);
    m_bindings.m_waitForKey = false;
    checkConflicts();
    showBindings();
    return true;
}

// Polls keyboard, mouse and first controller into one sample and leaves the decisions to
// captureSample, which needs no devices. Returns false if there is no device manager or if nothing
// was bound.
bool Controls::captureInput()
{
    CaptureSample sample;
    io::IInputDeviceManager* devices = io::inputDeviceManager;
    if (devices == nullptr)
        return false;
    if (io::IInputDevice* keyboard = devices->getDevice(io::IDFKeyboard)) {
        sample.hasKeyboard = true;
        // Runs to 255 inclusive, so that c_unknownKey can be seen.
        for (int code = 1; code < 256; ++code)
            if (keyboard->isKeyDown(uint32_t(code)))
                sample.keysHeld.push_back(code);
    }
    if (auto* mouse = queryInterfaceAs<io::IAnalogInputDevice>(devices->getDevice(io::IDFMouse))) {
        sample.hasMouse = true;
        // Bits 0 to 5 are recorded, though captureSample binds only 1 to 5.
        for (unsigned bit = 0; bit < 6; ++bit)
            if (mouse->isButtonDown(1u << bit))
                sample.mouseButtons |= 1u << bit;
        // Axes 0 and 1 are movement, axis 2 is the wheel.
        for (uint32_t axis = 0; axis < 3; ++axis)
            sample.mouseAxes[axis] = mouse->getAxis(axis, false);
    }
    if (auto* pad = queryInterfaceAs<io::IAnalogInputDevice>(devices->getDevice(io::IDFGameController_0))) {
        sample.hasController = true;
        for (unsigned bit = 0; bit < 32; ++bit)
            if (pad->isButtonDown(1u << bit))
                sample.controllerButtons |= 1u << bit;
        for (uint32_t axis = 0; axis < 4; ++axis)
            sample.controllerAxes[axis] = pad->getAxis(axis, false);
    }
    return captureSample(sample);
}

// Binds what the sample shows to the active slot, in stages: named keys, mouse, controller, then
// digits and letters. A stage that finds something does not stop the next, so with several inputs
// at once the last assignment is the one made latest. Returns true if a stage assigned or cleared
// the slot.
bool Controls::captureSample(const CaptureSample& sample)
{
    bool assigned = false;
    // 0 means that the slot has no partner. A partner is the opposite direction of an axis, so
    // binding an axis fills both slots.
    const int partner = ControlBindings::axisPartner(m_activeKey);
    if (sample.hasKeyboard) {
        if (held(sample, c_graveKey)) {
            clearActive();
            showIllegalButton();
            assigned = true;
        } else if (held(sample, c_escapeKey)) {
            clearActive();
            assigned = true;
        } else {
            bool found = false;
            for (const NamedKey& key : c_namedKeys)
                if (held(sample, key.scanCode)) {
                    assignBinding(m_bindings.bindingDisplayName(key.id, 0), key.id, false);
                    found = assigned = true;
                    break;
                }
            if (!found && held(sample, c_unknownKey)) {
                clearActive();
                showIllegalButton();
                assigned = true;
            }
        }
    }
    if (sample.hasMouse) {
        // The lowest pressed button wins: with bits 2 and 3 set, IDButton_2 is bound and the loop
        // ends.
        for (int n = 1; n <= 5; ++n)
            if ((sample.mouseButtons & (1u << n)) != 0) {
                const std::string button = "IDButton_" + std::to_string(n);
                assignBinding(m_bindings.bindingDisplayName(button, 0), "Mouse_" + button, false);
                assigned = true;
                break;
            }
        const float x = sample.mouseAxes[0], y = sample.mouseAxes[1], wheel = sample.mouseAxes[2];
        std::string axis;
        // The stronger axis is taken. x = 0.5 with y = -0.3 gives IDAxis_0; equal amounts, such as
        // 0.5 and -0.5, give neither, and the wheel is tried instead.
        if (std::fabs(x) > c_axisThreshold && std::fabs(x) > std::fabs(y))
            axis = "IDAxis_0";
        else if (std::fabs(y) > c_axisThreshold && std::fabs(y) > std::fabs(x))
            axis = "IDAxis_1";
        if (!axis.empty()) {
            const std::string shown = m_bindings.bindingDisplayName(axis, 0);
            assignBinding(shown, "Mouse_" + axis, false);
            // Set after the assignment, and for the partner as well: mouse axes are not inverted
            // per binding, the tab's invert switch covers them.
            m_bindings.binding(m_activeKey, m_alternate).invert = false;
            // The partner gets the same axis and the same text, a repetition that checkConflicts
            // lets pass for neighbouring slots. m_activeKey is restored afterwards, as the menu
            // shares it.
            if (partner != 0) {
                m_bindings.binding(partner, m_alternate).invert = false;
                const int active = m_activeKey;
                m_activeKey = partner;
                assignBinding(shown, "Mouse_" + axis, true);
                m_activeKey = active;
            }
            assigned = true;
        } else if (wheel > 1.0f || wheel < -1.0f) {
            // The wheel has no partner step, because up and down are separate ids and each is
            // bound alone.
            const char* id = wheel > 1.0f ? "MWheelUp" : "MWheelDown";
            assignBinding(m_bindings.bindingDisplayName(id, 0), id, false);
            m_bindings.binding(m_activeKey, m_alternate).invert = false;
            assigned = true;
        }
    }
    if (sample.hasController) {
        for (int n = 0; n < 32; ++n)
            if ((sample.controllerButtons & (1u << n)) != 0) {
                const std::string button = "IDButton_" + std::to_string(n);
                assignBinding(m_bindings.bindingDisplayName(button, 1), "Joystick_" + button, false);
                assigned = true;
                break;
            }
        // A resting axis is sampled first; the largest deflection past the threshold is taken.
        std::array<float, 4> deflection{};
        // A rest value of 0 stands for not sampled yet, so the first sample merely records the
        // position and leaves the deflection at 0. Later ones subtract the reading from the rest
        // value, which makes a rising axis negative: rest 0.1 and reading 0.8 give -0.7.
        for (size_t n = 0; n < 4; ++n) {
            if (m_controllerRest[n] == 0.0f)
                m_controllerRest[n] = sample.controllerAxes[n];
            else
                deflection[n] = m_controllerRest[n] - sample.controllerAxes[n];
        }
        int chosen = -1;
        for (int n = 0; n < 4; ++n) {
            if (std::fabs(deflection[size_t(n)]) <= c_axisThreshold)
                continue;
            bool largest = true;
            // The comparison includes equality, so two axes tied for the largest deflection rule
            // each other out and nothing is chosen. Deflections of 0.5, -0.7, 0 and 0 choose axis
            // 1.
            for (int other = 0; other < 4; ++other)
                if (other != n && std::fabs(deflection[size_t(other)]) >= std::fabs(deflection[size_t(n)]))
                    largest = false;
            if (largest)
                chosen = n;
        }
        if (chosen >= 0) {
            // A deflection of -0.7 means the reading went up, so the active slot is stored with
            // invert set. The partner below gets the same axis with the other display variant and
            // the opposite invert.
            const bool rose = deflection[size_t(chosen)] < -c_axisThreshold;
            const std::string axis = "IDAxis_" + std::to_string(chosen);
            assignBinding(m_bindings.bindingDisplayName(axis, rose ? 1 : 2), "Joystick_" + axis, false);
            m_bindings.binding(m_activeKey, m_alternate).invert = rose;
            if (partner != 0) {
                const int active = m_activeKey;
                m_activeKey = partner;
                assignBinding(m_bindings.bindingDisplayName(axis, rose ? 2 : 1), "Joystick_" + axis, true);
                m_bindings.binding(partner, m_alternate).invert = !rose;
                m_activeKey = active;
            }
            // Forgets the rest position of axes 2 and 3, so the next sample records it anew; axes
            // 0 and 1 keep theirs.
            if (chosen >= 2)
                m_controllerRest[size_t(chosen)] = 0.0f;
            assigned = true;
        }
    }
    if (sample.hasKeyboard)
        for (const NamedKey& key : c_characterKeys)
            if (held(sample, key.scanCode)) {
                assignBinding(m_bindings.bindingDisplayName(key.id, 0), key.id, false);
                assigned = true;
                break;
            }
    // Done even when nothing was bound, so flags and texts match the bindings after each call.
    checkConflicts();
    showBindings();
    return assigned;
}

// Flags bindings that show the same text within the slots that matter for the current tab. Common
// controls are active alongside each other tab, so on tab 1 the common slots are compared with all
// three lists; otherwise one list is compared with itself.
void Controls::checkConflicts()
{
    std::vector<const std::vector<int>*> lists;
    size_t firstMembers = 0;
    if (m_tab == 1) {
        lists = {&tabList(2), &tabList(3), &tabList(4)};
        firstMembers = c_commonCount;
    } else {
        lists = {&tabList(m_tab == 2 || m_tab == 3 ? m_tab : 4)};
    }
    // Flags are cleared for all lists before any comparison, because the common slots are in each
    // of them and clearing list by list would wipe clashes just found. Slots outside the chosen
    // lists keep their flags.
    for (const std::vector<int>* list : lists)
        for (int slot : *list)
            m_bindings.binding(slot, false).conflict = m_bindings.binding(slot, true).conflict = false;
    bool any = false;
    for (const std::vector<int>* list : lists) {
        // On the common tab only the first 27 entries lead a comparison, so two infantry slots
        // that clash with each other are not reported there, while a common slot against an
        // infantry slot is.
        const size_t firsts = firstMembers != 0 ? firstMembers : list->size();
        for (size_t i = 0; i < firsts; ++i)
            for (size_t j = 0; j < list->size(); ++j) {
                // A slot is not compared with itself, so the same key in its primary and alternate
                // column is no conflict.
                if (i == j)
                    continue;
                ControlBinding& bp = m_bindings.binding((*list)[i], false);
                ControlBinding& ba = m_bindings.binding((*list)[i], true);
                ControlBinding& ap = m_bindings.binding((*list)[j], false);
                ControlBinding& aa = m_bindings.binding((*list)[j], true);
                // Neighbours by position in the list, not by slot number. The two directions of
                // one axis stand next to each other and show the same text by design, so they are
                // not a clash.
                const bool adjacent = i + 1 == j || j + 1 == i;
                if (adjacent && bp.shown == ap.shown && (isAxisId(bp.id) || isAxisId(ap.id)))
                    continue;
                // Compares display texts, not ids, and an empty text never clashes, so any number
                // of slots may be unbound.
                if (!bp.shown.empty() && bp.shown == ap.shown)
                    bp.conflict = ap.conflict = any = true;
                else if (!bp.shown.empty() && bp.shown == aa.shown)
                    bp.conflict = aa.conflict = any = true;
                if (adjacent && ba.shown == aa.shown && (isAxisId(ba.id) || isAxisId(aa.id)))
                    continue;
                if (!ba.shown.empty() && ba.shown == aa.shown)
                    ba.conflict = aa.conflict = any = true;
                else if (!ba.shown.empty() && ba.shown == ap.shown)
                    ba.conflict = ap.conflict = any = true;
            }
    }
    // An empty text takes an earlier warning off the screen once the conflict is gone.
    if (m_conflictText != nullptr && m_system != nullptr)
        setWideDataText(m_system, m_conflictText,
                        any ? Locale::instance().getWString("CONTROLS_CONFLICT_DETECTED") : std::u16string());
}

// Looks at all slots, not just those of the current tab, so flags left on another tab count too.
bool Controls::hasConflicts() const
{
    for (int slot = 0; slot < ControlBindings::c_slotCount; ++slot)
        if (m_bindings.binding(slot, false).conflict || m_bindings.binding(slot, true).conflict)
            return true;
    return false;
}

// Empties the game's control maps; the callers then load or save tabs, whose scripts fill them
// again. Calling it alone leaves the maps cleared.
void Controls::resetControlMaps()
{
    if (m_host != nullptr)
        for (const char* map : c_controlMaps)
            m_host->clearControlMap(map);
}

// Saves nothing while any slot is in conflict. Otherwise one save of the common tab is enough,
// since it saves and reloads the other three.
bool Controls::saveAllControls()
{
    checkConflicts();
    const bool conflicts = hasConflicts();
    if (!conflicts) {
        resetControlMaps();
        tab(ControlTab::KCommon).save();
    }
    // The outcome is kept here, not in the return value: 5 if conflicts held the save back, 1 if
    // it was attempted.
    m_lastSaveResult = conflicts ? 5 : 1;
    return true;
}

bool Controls::loadAllControls()
{
    resetControlMaps();
    loadTabs();
    return true;
}

// Reloads the tabs without emptying the game's maps first; loadAllControls does that beforehand.
void Controls::loadTabs()
{
    for (auto& tab : m_tabs)
        tab->load();
}

// Restoring the common tab also saves the others while their slots are still cleared, but each of
// them is then restored and written again in its turn, with the default common bindings already in
// place.
bool Controls::defaultAllControls()
{
    resetControlMaps();
    m_bindings.clearAllSlots();
    for (auto& tab : m_tabs)
        tab->restoreDefaults();
    return true;
}

void Controls::refreshTabSensitivities()
{
    for (auto& tab : m_tabs)
        tab->refresh();
}

// Passes on just the values that differ from the last ones applied. The scale is never 0 for a
// sensitivity from 0 up: 0 gives 0.1 and 0.5 gives 2.6.
void Controls::applyMouseSettings(bool invert, float sensitivity)
{
    if (m_host == nullptr)
        return;
    if (invert != m_mouseInvert)
        m_host->setMouseInvert(invert);
    if (sensitivity != m_mouseSensitivity)
        m_host->setMouseScale(sensitivity * 5.0f + 0.1f);
    m_mouseInvert = invert;
    m_mouseSensitivity = sensitivity;
}

void Controls::forceMouseSettings(bool invert, float sensitivity)
{
    // Makes the comparison in applyMouseSettings see a change, so the scale is sent even if the
    // sensitivity is the same. That is needed after resetMenuMouse, which changes the host's scale
    // but not the remembered value.
    m_mouseSensitivity = -1.0f;
    applyMouseSettings(invert, sensitivity);
}

// The menu pointer takes the saved common sensitivity and is not inverted, whatever the tabs say.
void Controls::applyMenuMouse() { forceMouseSettings(false, values().controls.common.mouseSensitivitySaved); }

// Sets the host directly and leaves the remembered values alone, so use applyMenuMouse to bring
// the menu's own scale back.
void Controls::resetMenuMouse()
{
    if (m_host == nullptr)
        return;
    m_host->setMouseInvert(false);
    m_host->setMouseScale(1.0f);
}

} // namespace tovi::tw
