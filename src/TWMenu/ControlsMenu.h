/*
 * The controls screen: every bindable control's primary and alternate
 * binding shown by name ("Options/Controls/<Tab>/Primary/Key<n>",
 * ".../Alternate/AltKey<n>"), conflict marks, the capture of a new binding
 * from the keyboard, the mouse (buttons, axes, wheel) and game controller 0,
 * and the four tabs (common, infantry, land and sea, air), which write and
 * read the profile's "Controls/Common.con", "Infantry.con", "Land.con" and
 * "Air.con" as "ControlMap." lines with their mouse and keyboard settings:
 *
 *     Controls controls;                         // a component of MenuComponents
 *     controls.loadAllControls();                // the profile's bindings into the screen
 *     ... the menu sets ActiveKey, Alternate and WaitForKey; each input sample:
 *     if (controls.m_bindings.m_waitForKey && controls.captureInput()) ...  // the sample is taken
 *     controls.saveAllControls();                // unless two controls share an input
 *
 * Main thread only.
 */
#pragma once

#include <array>
#include <memory>
#include <string>

#include "TWGame/ControlBindings.h"
#include "TWMenu/MenuComponent.h"
#include "TWMenu/OptionsHost.h"

namespace tovi::tw {

class Controls;

// One tab: its file, control map, input tables and settings.
class ControlTab {
public:
    enum Kind { KCommon = 1, KInfantry = 2, KLandSea = 3, KAir = 4 };

    ControlTab(Controls& controls, Kind kind);
    virtual ~ControlTab() = default;
    void registerData(lumo::System* system);
    void registerActions(lumo::System* system);

    bool save();
    bool load();
    // The bindings of a profile's file (the Default profile's first for the common and air tabs).
    bool loadFrom(const std::string& profile);
    bool restoreDefaults();
    // The file's text from the screen's bindings and the tab's settings.
    std::string fileText();
    // The menu's sensitivity becomes the applied one.
    void refresh() { values().mouseSensitivity = values().mouseSensitivitySaved; }
    ControlTabValues& values();
    Kind kind() const { return m_kind; }
    const char* fileName() const;

private:
    void readLines(const std::string& text, bool defaultPass);

    Controls& m_controls;
    Kind m_kind;
};

class CommonControls : public ControlTab {
public:
    explicit CommonControls(Controls& c) : ControlTab(c, KCommon) {}
};
class InfantryControls : public ControlTab {
public:
    explicit InfantryControls(Controls& c) : ControlTab(c, KInfantry) {}
};
class LandSeaControls : public ControlTab {
public:
    explicit LandSeaControls(Controls& c) : ControlTab(c, KLandSea) {}
};
class AirControls : public ControlTab {
public:
    explicit AirControls(Controls& c) : ControlTab(c, KAir) {}
};

class Controls : public MenuComponent {
public:
    Controls();
    ~Controls() override;
    // The host's application hands the screen its option records and control maps.
    void attach(lumo::System* system, MenuHost* menu) override;
    // The host the screen is attached to; null without one.
    MenuHost* menu() const { return m_menu; }
    bool registerData() override;
    bool registerActions() override;

    // The capture poll over the devices now; true when it bound something.
    bool captureInput();
    // The same over one sample (tests hand theirs in).
    bool captureSample(const CaptureSample& sample);
    void assignBinding(const std::string& shown, const std::string& id, bool partnerCall);
    void checkConflicts();
    bool hasConflicts() const;
    void resetControlMaps();

    bool primaryMouseButton();
    bool saveAllControls();
    bool loadAllControls();
    // The four tabs' files into the screen and run, over the maps as they are.
    void loadTabs();
    bool defaultAllControls();
    void refreshTabSensitivities();
    void applyMouseSettings(bool invert, float sensitivity);
    void forceMouseSettings(bool invert, float sensitivity);
    // The menus' pointer: not inverted, the common tab's applied sensitivity.
    void applyMenuMouse();
    // Axis 1 not inverted, scale 1 on both axes; what was last given stays remembered.
    void resetMenuMouse();
    // The primary shown name of a slot (the radio's key labels).
    std::string shownName(int slot) const { return m_bindings.binding(slot, false).shown; }
    // The shown names into the screen's data.
    void showBindings();

    ControlTab& tab(ControlTab::Kind kind) { return *m_tabs[size_t(kind - 1)]; }
    IOptionsHost* host() const { return m_host; }
    MenuOptionValues& values() { return m_host != nullptr ? m_host->optionValues() : m_ownValues; }
    std::string currentProfile();

    ControlBindings m_bindings;
    int m_activeKey = 0;
    bool m_alternate = false;
    int m_tab = 1;
    int m_lastSaveResult = 0;

private:
    void clearActive();
    void showIllegalButton();

    IOptionsHost* m_host = nullptr;
    MenuOptionValues m_ownValues;
    std::array<std::unique_ptr<ControlTab>, 4> m_tabs;
    std::array<std::array<lumo::Data*, 2>, ControlBindings::c_slotCount> m_shown{};
    lumo::Data* m_conflictText = nullptr;
    std::array<float, 4> m_controllerRest{};
    bool m_mouseInvert = true;
    float m_mouseSensitivity = -1.0f;
};

} // namespace tovi::tw
