/*
 * The controls menu's bindings and their control-map script lines. Every
 * bindable control is a slot (0..82) with a primary and an alternate
 * column; a column holds the binding id ("IDKey_Space", "Mouse_IDButton_1",
 * "Mouse_IDAxis_0", "MWheelUp", "Joystick_IDButton_3", "Joystick_IDAxis_1"),
 * its shown name and, for controller axes, an invert flag. An axis input
 * takes its slot and the next (its two halves). Five fixed input tables tie
 * slots to the game's inputs; a table's bindings become "ControlMap." lines
 * and such lines read back into the slots:
 *
 *     ControlBindings bindings;                  // localize: lexicon texts of the shown names
 *     bindings.setActive(13, false);
 *     bindings.assignBinding(bindings.bindingDisplayName("IDKey_Space", 0), "IDKey_Space", false);
 *     std::string script = bindings.writeControlTable(ControlBindings::table(CTInfantry));
 *     bindings.readControlLine(line, ControlBindings::table(CTInfantry), CTInfantry, false);
 *
 * Reading takes any text: a line of no known form, or naming an input the
 * table lacks, is passed over (false).
 */
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tovi::tw {

// A table's input: its console constant, its control mode (empty for an axis) and its slot.
struct ControlMapEntry {
    const char* input;
    const char* mode;
    int slot;
};

// The five input tables; the numbers are the table kinds reading is given.
enum ControlTable : int {
    CTCommonGame = 0,
    CTCommonPlayer = 1,
    CTInfantry = 2,
    CTLandSea = 3,
    CTAir = 4,
};

struct ControlBinding {
    std::string id;
    std::string shown;
    bool invert = false;
    bool conflict = false;
};

class ControlBindings {
public:
    static constexpr int c_slotCount = 83;
    using Localize = std::function<std::string(const std::string& key)>;

    explicit ControlBindings(Localize localize = nullptr);

    static const std::vector<ControlMapEntry>& table(ControlTable kind);
    // The partner half of an axis slot, 0 for none.
    static int axisPartner(int slot);
    // 1 common, 2 infantry, 3 land and sea, 4 air; 0 for no tab.
    static int slotTab(int slot);

    // The id a control-map command takes ("Mouse_IDButton_2" -> "IDButton_2").
    static std::string deviceRelativeName(const std::string& id);
    // "IDFKeyboard", "IDFMouse", "IDFGameController_0" or "MWheel".
    static std::string bindingDevice(const std::string& id);
    // "addButtonToTriggerMapping" for mouse and controller ids, else "addKeyToTriggerMapping".
    static std::string triggerCommand(const std::string& id);
    // The shown name of a device-relative id; device 0 mouse, 1 controller
    // (axis moved up), 2 controller axis moved down.
    std::string bindingDisplayName(const std::string& id, int device) const;

    const ControlBinding& binding(int slot, bool alternate) const { return m_slots[size_t(slot)][alternate ? 1 : 0]; }
    ControlBinding& binding(int slot, bool alternate) { return m_slots[size_t(slot)][alternate ? 1 : 0]; }
    // The slot and column the next assignment goes to.
    void setActive(int slot, bool alternate);
    int getActiveSlot() const { return m_activeSlot; }
    bool isAlternate() const { return m_alternate; }
    bool m_waitForKey = false;

    // Assigns to the active slot and column: an alternate binding goes to
    // the primary column while that is empty, and a slot never shows one
    // input in both columns. Replacing an axis binding clears the partner half.
    void assignBinding(const std::string& shown, const std::string& id, bool partnerCall);
    void clearTab(int tab);
    void clearAllSlots();

    // The lines of a table's bindings, in table order; wheel pairs of one
    // column become one line.
    std::string writeControlTable(const std::vector<ControlMapEntry>& table);
    // The line of one entry and column; empty when the column holds nothing it can write.
    std::string writeControlLine(const ControlMapEntry& entry, bool alternate) const;
    // True when the line is of a known form and its input is in the table,
    // after its bindings were assigned. A default pass (the Default
    // profile's file, read first) remembers the common tables' keys, so the
    // player's own lines move those keys instead of showing them twice.
    bool readControlLine(const std::string& line, const std::vector<ControlMapEntry>& table, ControlTable kind,
                         bool defaultPass);
    void forgetDefaultBindings();

private:
    void assign(int slot, bool alternate, const std::string& shown, const std::string& id, bool partnerCall);
    void forgetDefaultBinding(const std::string& word, int slot, bool alternate);
    void rememberDefaultBinding(const std::string& key, ControlTable kind, int slot, bool alternate);
    std::string localized(const std::string& key) const { return m_localize ? m_localize(key) : key; }

    Localize m_localize;
    std::array<std::array<ControlBinding, 2>, c_slotCount> m_slots{};
    int m_activeSlot = 0;
    bool m_alternate = false;
    std::map<std::pair<std::string, int>, std::pair<int, bool>> m_defaultKeys;
    std::map<std::pair<int, bool>, std::string> m_defaultSlots;
};

} // namespace tovi::tw
