/*
 * Turns slot bindings into "ControlMap." script lines and such lines back into slot bindings.
 * Writing walks a table in order: writeControlTable joins wheel directions into pairs itself and
 * leaves everything else to writeControlLine. Reading splits a line into words, matches it against
 * the known forms and stores its ids through assign and assignBinding, which work on the active
 * slot and column and keep axis halves consistent. Two maps remember which keys came from a
 * default pass, so that pass has to run before the player's own lines for those lines to move its
 * keys.
 */
#include "TWGame/ControlBindings.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace tovi::tw {

namespace {

constexpr const char* NR = "c_CMNonRepetive";
constexpr const char* PH = "c_CMPushAndHold";
constexpr const char* AX = "";
constexpr const char* c_keyboard = "IDFKeyboard";
constexpr const char* c_mouse = "IDFMouse";
constexpr const char* c_controller = "IDFGameController_0";
constexpr const char* c_wheelUp = "MWheelUp";
constexpr const char* c_wheelDown = "MWheelDown";

// A text shorter than the prefix compares unequal, so empty ids are fine here and match no prefix.
bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool isWheel(const std::string& id) { return id == c_wheelUp || id == c_wheelDown; }

// The slot lists of the tabs beyond the common slots.
constexpr int c_commonSlots[] = {0,  1,  2,  3,  4,  5,  42, 56, 57, 58, 60, 61, 64, 65,
                                 66, 68, 69, 70, 71, 72, 73, 74, 75, 76, 80, 81, 82};
// The second halves 7 and 9 are listed although no table names them; without them clearTab would
// leave half an axis behind. Slots 12, 32, 33 and 41 stand in none of the four lists and belong to
// no tab.
constexpr int c_infantrySlots[] = {6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 59};
// Slots 16 and 17, which the land and sea table also uses, are listed under infantry, so clearing
// this tab leaves them and clearing infantry empties them for both tables.
constexpr int c_landSeaSlots[] = {26, 27, 28, 29, 30, 31, 34, 35, 36, 37, 38, 39, 40, 62};
constexpr int c_airSlots[] = {43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 63, 67, 77, 78, 79};

template <size_t N>
bool holds(const int (&list)[N], int slot)
{
    return std::find(std::begin(list), std::end(list), slot) != std::end(list);
}

// Splits at any white space, so a trailing line break or repeated blanks do not change the word
// count that the forms are told apart by.
std::vector<std::string> wordsOf(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

} // namespace

ControlBindings::ControlBindings(Localize localize) : m_localize(std::move(localize)) {}

// The tables are built on the first call and live until the program ends, so the returned
// reference may be kept. Their order is the order of the written lines.
const std::vector<ControlMapEntry>& ControlBindings::table(ControlTable kind)
{
    // Slots 2, 3, 58, 65, 68 and 80 appear in both common tables under different input names. One
    // binding therefore yields a line in each, and reading either line sets the same slot.
    static const std::vector<ControlMapEntry> commonGame = {
        {"c_GISayAll", NR, 2},       {"c_GISayTeam", NR, 3},   {"c_GIInGameMenu", NR, 60},
        {"c_GITogglePause", NR, 64}, {"c_GIShowScoreBoard", PH, 58}, {"c_GIToolTip", NR, 65},
        {"c_GIScreenShot", NR, 68},  {"c_GIShowMapVote", PH, 80}};
    static const std::vector<ControlMapEntry> commonPlayer = {
        {"c_PISayAll", NR, 2},         {"c_PISayTeam", NR, 3},         {"c_PIUse", PH, 0},
        {"c_PIMenuSelect9", NR, 1},    {"c_PIMap", NR, 56},            {"c_PIZoomMap", NR, 57},
        {"c_PIShowScoreBoard", PH, 58}, {"c_PICameraMode1", NR, 4},    {"c_PICameraMode2", NR, 5},
        {"c_PICameraMode3", NR, 42},   {"c_PICameraMode4", NR, 61},    {"c_PIToggleCameraMode", NR, 66},
        {"c_PIRadio1", NR, 69},        {"c_PIRadio2", NR, 70},         {"c_PIRadio3", NR, 71},
        {"c_PIRadio4", NR, 72},        {"c_PIRadio5", NR, 73},         {"c_PIRadio6", NR, 74},
        {"c_PIRadio7", NR, 75},        {"c_PIRadio8", NR, 76},         {"c_PIScreenShot", NR, 68},
        {"c_PIToolTip", NR, 65},       {"c_PIShowMapVote", PH, 80},    {"c_PIVoteYes", NR, 81},
        {"c_PIVoteNo", NR, 82}};
    static const std::vector<ControlMapEntry> infantry = {
        {"c_PIThrottle", AX, 6},     {"c_PIYaw", AX, 8},          {"c_PIAction", NR, 10},
        {"c_PIWalk", PH, 11},        {"c_PIFire", PH, 13},        {"c_PIReload", NR, 14},
        {"c_PIAltFire", PH, 15},     {"c_PINextItem", NR, 16},    {"c_PIPrevItem", NR, 17},
        {"c_PIMenuSelect1", NR, 18}, {"c_PIMenuSelect2", NR, 19}, {"c_PIMenuSelect3", NR, 20},
        {"c_PIMenuSelect4", NR, 21}, {"c_PIMenuSelect5", NR, 22}, {"c_PIMenuSelect6", NR, 23},
        {"c_PICrouch", PH, 24},      {"c_PILie", NR, 25},         {"c_PIDrop", NR, 59}};
    static const std::vector<ControlMapEntry> landSea = {
        {"c_PIThrottle", AX, 26},    {"c_PIYaw", AX, 28},         {"c_PIPitch", AX, 30},
        {"c_PIAltFire", PH, 34},     {"c_PIMenuSelect1", NR, 35}, {"c_PIMenuSelect2", NR, 36},
        {"c_PIMenuSelect3", NR, 37}, {"c_PIMenuSelect4", NR, 38}, {"c_PIMenuSelect5", NR, 39},
        {"c_PIMenuSelect6", NR, 40}, {"c_PIFire", PH, 62},        {"c_PINextItem", NR, 16},
        {"c_PIPrevItem", NR, 17}};
    static const std::vector<ControlMapEntry> air = {
        {"c_PIThrottle", AX, 43},    {"c_PIYaw", AX, 45},         {"c_PIPitch", AX, 47},
        {"c_PIRoll", AX, 49},        {"c_PIAltFire", PH, 51},     {"c_PIMenuSelect1", NR, 53},
        {"c_PIMenuSelect2", NR, 54}, {"c_PIMenuSelect3", NR, 55}, {"c_PIFire", PH, 63},
        {"c_PIMouseLook", PH, 67},   {"c_PIMenuSelect4", NR, 77}, {"c_PIMenuSelect5", NR, 78},
        {"c_PIMenuSelect6", NR, 79}};
    switch (kind) {
    case CTCommonGame:
        return commonGame;
    case CTCommonPlayer:
        return commonPlayer;
    case CTInfantry:
        return infantry;
    case CTLandSea:
        return landSea;
    // Any value other than the four named above gets the air table.
    default:
        return air;
    }
}

// Works in both directions: 6 gives 7 and 7 gives 6. Slot 0 is in no pair, which is why 0 can
// stand for "none". The pair 16 and 17 holds two separate trigger inputs rather than one axis
// input.
int ControlBindings::axisPartner(int slot)
{
    for (int first : {6, 8, 16, 26, 28, 30, 43, 45, 47, 49}) {
        if (slot == first)
            return first + 1;
        if (slot == first + 1)
            return first;
    }
    return 0;
}

int ControlBindings::slotTab(int slot)
{
    if (holds(c_commonSlots, slot))
        return 1;
    if (holds(c_infantrySlots, slot))
        return 2;
    if (holds(c_landSeaSlots, slot))
        return 3;
    if (holds(c_airSlots, slot))
        return 4;
    return 0;
}

// The prefix goes only when a button or axis id follows it. Key ids, wheel ids and the empty id
// come back unchanged, so callers can still test the result for emptiness.
std::string ControlBindings::deviceRelativeName(const std::string& id)
{
    for (const char* prefix : {"Mouse_", "Joystick_"})
        if (startsWith(id, prefix) && (startsWith(id.substr(std::strlen(prefix)), "IDButton_") ||
                                       startsWith(id.substr(std::strlen(prefix)), "IDAxis_")))
            return id.substr(std::strlen(prefix));
    return id;
}

// An empty id also answers the keyboard, so the result does not tell whether anything is bound;
// writeControlLine tests the ids as well. "MWheel" never reaches a script line, since wheel lines
// name the mouse and its axis 2.
std::string ControlBindings::bindingDevice(const std::string& id)
{
    if (id.size() >= 2 && startsWith(id, "MWheel"))
        return "MWheel";
    if (id.size() >= 2 && startsWith(id, "Mouse"))
        return c_mouse;
    if (id.size() >= 2 && startsWith(id, "Joystick"))
        return c_controller;
    return c_keyboard;
}

std::string ControlBindings::triggerCommand(const std::string& id)
{
    return id.size() >= 2 && (startsWith(id, "Mouse") || startsWith(id, "Joystick")) ? "addButtonToTriggerMapping"
                                                                                     : "addKeyToTriggerMapping";
}

// An empty result means the id is not one this device has, and readControlLine relies on that to
// refuse ids. A localize function that returns an empty text for a name therefore makes such an id
// unreadable too.
std::string ControlBindings::bindingDisplayName(const std::string& id, int device) const
{
    // Accepts one or two digits after the prefix and nothing else, so n stays within 0 to 99 and
    // cannot overflow: "IDButton_12" gives 12, while "IDButton_" and "IDButton_123" fail.
    auto numberAfter = [&](const char* prefix, int& n) {
        const size_t length = std::strlen(prefix);
        if (!startsWith(id, prefix) || id.size() == length || id.size() > length + 2)
            return false;
        n = 0;
        for (size_t i = length; i < id.size(); ++i) {
            if (id[i] < '0' || id[i] > '9')
                return false;
            n = n * 10 + (id[i] - '0');
        }
        return true;
    };
    int n = 0;
    // "IDKey_F" alone has no digits and falls through to the single letter case below; "IDKey_F13"
    // is out of range and ends up as a localized key name.
    if ((numberAfter("IDKey_F", n) || numberAfter("IDKey_f", n)) && n >= 1 && n <= 12)
        return "F" + std::to_string(n);
    if (startsWith(id, "IDKey_") && id.size() == 7 && ((id[6] >= '0' && id[6] <= '9') || (id[6] >= 'A' && id[6] <= 'Z')))
        return id.substr(6);
    if (startsWith(id, "IDKey_"))
        return localized(id);
    // Buttons 0 to 5 of device 0 are looked up under "Mouse_", all other numbers up to 31 under
    // "Joystick_".
    if (numberAfter("IDButton_", n) && n <= 31)
        return localized((n <= 5 && device == 0 ? "Mouse_" : "Joystick_") + id);
    // The mouse has axes 0 to 2 and the controller 0 to 3. Mouse axis 3 gets the empty name, which
    // makes the reader refuse it.
    if (numberAfter("IDAxis_", n) && n <= 3) {
        if (device == 0)
            return n <= 2 ? localized("Mouse_" + id) : std::string();
        return localized("Joystick_" + id) + (device == 1 ? " +" : " -");
    }
    if (isWheel(id))
        return localized(id);
    return std::string();
}

void ControlBindings::setActive(int slot, bool alternate)
{
    // A slot out of range leaves the active slot as it was, which keeps the unchecked array index
    // in assignBinding valid; the column changes all the same.
    if (slot >= 0 && slot < c_slotCount)
        m_activeSlot = slot;
    m_alternate = alternate;
}

// Borrows the active slot and column for one assignment and puts them back, so filling or clearing
// a partner half does not move the selection the caller is working on.
void ControlBindings::assign(int slot, bool alternate, const std::string& shown, const std::string& id,
                             bool partnerCall)
{
    const int active = m_activeSlot;
    const bool column = m_alternate;
    m_activeSlot = slot;
    m_alternate = alternate;
    assignBinding(shown, id, partnerCall);
    m_activeSlot = active;
    m_alternate = column;
}

void ControlBindings::assignBinding(const std::string& shown, const std::string& id, bool partnerCall)
{
    std::array<ControlBinding, 2>& slot = m_slots[size_t(m_activeSlot)];
    const int partner = axisPartner(m_activeSlot);
    // This has to look at the old id before it is overwritten. Binding a key to slot 6 while it
    // holds "Mouse_IDAxis_0" first empties slot 7, because half an axis means nothing. The
    // partnerCall flag stops the two halves from clearing each other in turn.
    if (!partnerCall && partner != 0 && slot[m_alternate ? 1 : 0].id.find("_IDAxis_") != std::string::npos)
        assign(partner, m_alternate, std::string(), std::string(), true);
    // The invert flag is not touched here; readControlLine sets it after the assignment.
    ControlBinding& target = m_alternate && !slot[0].shown.empty() ? slot[1] : slot[0];
    target.id = id;
    target.shown = shown;
    // The comparison is by shown name, not by id, and the primary column wins. It also holds when
    // both names are empty, which wipes an id left in the alternate column.
    if (slot[1].shown == slot[0].shown) {
        slot[1].id.clear();
        slot[1].shown.clear();
    }
    // Only the outer assignment ends the wait for a key; a partner call is a side effect of it.
    if (!partnerCall)
        m_waitForKey = false;
}

// Tab 0 clears the slots that belong to no tab. Invert flags and remembered default keys stay.
void ControlBindings::clearTab(int tab)
{
    for (int slot = 0; slot < c_slotCount; ++slot)
        if (slotTab(slot) == tab)
            for (ControlBinding& column : m_slots[size_t(slot)])
                column.id.clear(), column.shown.clear();
}

void ControlBindings::clearAllSlots()
{
    for (auto& slot : m_slots)
        for (ControlBinding& column : slot)
            column.id.clear(), column.shown.clear();
}

std::string ControlBindings::writeControlLine(const ControlMapEntry& entry, bool alternate) const
{
    const int s = entry.slot;
    const ControlBinding& first = binding(s, alternate);
    static const ControlBinding none;
    // The last slot, 82, has no successor, so an empty binding stands in for it and the array is
    // not read past its end.
    const ControlBinding& second = s + 1 < c_slotCount ? binding(s + 1, alternate) : none;
    // A wheel direction is written only as a pair (writeControlTable).
    if (isWheel(first.id) || (*entry.mode == '\0' && isWheel(second.id)))
        return std::string();
    const std::string id1 = deviceRelativeName(first.id), id2 = deviceRelativeName(second.id);
    const std::string dev1 = bindingDevice(first.id), dev2 = bindingDevice(second.id);
    const std::string suffix = alternate ? " 1\n" : "\n";
    const std::string input = entry.input;
    // A trigger needs just its own slot. With "Mouse_IDButton_1" in slot 13 the infantry table
    // gives "ControlMap.addButtonToTriggerMapping c_PIFire IDFMouse IDButton_1 c_CMPushAndHold".
    if (*entry.mode != '\0')
        return id1.empty() ? std::string()
                           : "ControlMap." + triggerCommand(first.id) + " " + input + " " + dev1 + " " + id1 + " " +
                                 entry.mode + suffix;
    // An empty half reports the keyboard as its device, so the emptiness tests are needed besides
    // the device comparison to keep half an axis out of the mixed form below.
    if (dev1 == dev2 || id1.empty() || id2.empty()) {
        // One half alone makes no axis: nothing is written for it.
        if (id1.empty() || id2.empty())
            return std::string();
        if (dev1 == c_keyboard)
            return "ControlMap.addKeysToAxisMapping " + input + " " + dev1 + " " + id1 + " " + id2 + suffix;
        if (!startsWith(id1, "IDAxis"))
            return "ControlMap.addButtonsToAxisMapping " + input + " " + dev1 + " " + id1 + " " + id2 + suffix;
        // Both halves name the same axis, so one id is written and the first half's flag gives the
        // direction. Mouse axes are written with 0.
        const int invert = dev1 == c_controller && first.invert ? 1 : 0;
        return "ControlMap.addAxisToAxisMapping " + input + " " + dev1 + " " + id1 + " " + std::to_string(invert) +
               suffix;
    }
    // What is left is two halves on different devices; the command says whether the key comes
    // first.
    const char* command = dev1 == c_keyboard ? "addKeyAndButtonToAxisMapping" : "addButtonAndKeyToAxisMapping";
    return std::string("ControlMap.") + command + " " + input + " " + dev1 + " " + id1 + " " + dev2 + " " + id2 +
           suffix;
}

// Wheel triggers are collected across entries, because one script line names both the input for
// wheel up and the input for wheel down.
std::string ControlBindings::writeControlTable(const std::vector<ControlMapEntry>& table)
{
    std::string out;
    // Per column: the trigger inputs the wheel's up and down directions drive.
    std::string wheelUp[2], wheelDown[2];
    bool wheelWritten[2] = {false, false};
    for (const ControlMapEntry& entry : table) {
        for (int column = 0; column < 2; ++column) {
            const bool alternate = column == 1;
            // Without this test an empty alternate column would still be looked at; an empty
            // primary column needs none, as writeControlLine returns nothing for it.
            if (alternate && binding(entry.slot, true).shown.empty())
                continue;
            const std::string& id = binding(entry.slot, alternate).id;
            const std::string suffix = alternate ? " 1\n" : "\n";
            if (*entry.mode == '\0') {
                // For the last slot the id stands in for its own neighbour, which makes the
                // inequality below fail and so rules out a pair.
                const std::string& next = entry.slot + 1 < c_slotCount ? binding(entry.slot + 1, alternate).id : id;
                // Wheel up in slot 6 and down in slot 7 give "c_PIThrottle IDFMouse IDAxis_2 0";
                // the reverse order ends in 1. Two equal directions are no pair and fall through
                // to writeControlLine, which writes nothing for them.
                if (isWheel(id) && isWheel(next) && id != next) {
                    out += "ControlMap.addAxisToAxisMapping " + std::string(entry.input) + " IDFMouse IDAxis_2 " +
                           (id == c_wheelDown ? "1" : "0") + suffix;
                    continue;
                }
            } else if (isWheel(id) && !wheelWritten[column]) {
                (id == c_wheelUp ? wheelUp : wheelDown)[column] = entry.input;
                // The line comes out at the second direction met, with the up input first whatever
                // the table order: slots 16 and 17 give "c_PINextItem c_PIPrevItem IDFMouse
                // IDAxis_2". A direction left without its opposite produces no line.
                if (!wheelUp[column].empty() && !wheelDown[column].empty()) {
                    out += "ControlMap.addAxisToTriggerMapping " + wheelUp[column] + " " + wheelDown[column] +
                           " IDFMouse IDAxis_2" + suffix;
                    // One pair per column is written; wheel triggers met later in that column go
                    // to writeControlLine and yield nothing.
                    wheelWritten[column] = true;
                }
                continue;
            }
            out += writeControlLine(entry, alternate);
        }
    }
    return out;
}

// The two maps mirror each other, by key and table kind and by slot and column, so that a default
// can be found from either side. Change them together.
void ControlBindings::rememberDefaultBinding(const std::string& key, ControlTable kind, int slot, bool alternate)
{
    m_defaultKeys[{key, int(kind)}] = {slot, alternate};
    m_defaultSlots[{slot, alternate}] = key;
}

void ControlBindings::forgetDefaultBindings()
{
    m_defaultKeys.clear();
    m_defaultSlots.clear();
}

// Runs before the player's key is stored. It empties the common slot where the default pass had
// put that key, then drops the memory of the default key in the slot about to be taken. If Default
// has IDKey_M in slot 56 and the player's line puts it in slot 57, slot 56 is emptied first.
void ControlBindings::forgetDefaultBinding(const std::string& word, int slot, bool alternate)
{
    for (int kind = CTCommonGame; kind <= CTAir; ++kind) {
        auto found = m_defaultKeys.find({word, kind});
        if (found == m_defaultKeys.end())
            continue;
        // This copies the slot and column, which are still needed after the entry is erased.
        const auto [oldSlot, oldColumn] = found->second;
        m_defaultKeys.erase(found);
        m_defaultSlots.erase({oldSlot, oldColumn});
        // The slot is cleared only while it still holds the key; a binding that has replaced the
        // default since then stays.
        if (kind <= CTCommonPlayer && binding(oldSlot, oldColumn).id == word) {
            ControlBinding& stale = binding(oldSlot, oldColumn);
            stale.id.clear();
            stale.shown.clear();
        }
    }
    auto held = m_defaultSlots.find({slot, alternate});
    if (held == m_defaultSlots.end())
        return;
    // The entry in m_defaultSlots supplies the key for these erasures, so it has to go last.
    for (int kind = CTCommonGame; kind <= CTAir; ++kind)
        m_defaultKeys.erase({held->second, kind});
    m_defaultSlots.erase(held);
}

bool ControlBindings::readControlLine(const std::string& line, const std::vector<ControlMapEntry>& table,
                                      ControlTable kind, bool defaultPass)
{
    std::vector<std::string> w = wordsOf(line);
    if (w.size() < 4)
        return false;
    const char* prefix = kind == CTCommonGame ? "c_GI" : "c_PI";
    // Gives the slot of an input in this table, or -1 for a foreign prefix, the bare prefix or an
    // unlisted name.
    auto slotOf = [&](const std::string& input) {
        if (!startsWith(input, prefix) || input.size() == 4)
            return -1;
        for (const ControlMapEntry& entry : table)
            if (input == entry.input)
                return entry.slot;
        return -1;
    };
    // The words each form takes; one more word "1" makes it the alternate mapping.
    auto form = [&](const char* command, size_t words, std::initializer_list<std::pair<size_t, const char*>> fixed) {
        if (w[0] != std::string("ControlMap.") + command || (w.size() != words && w.size() != words + 1))
            return false;
        if (w.size() == words + 1 && w.back() != "1")
            return false;
        for (const auto& [index, word] : fixed)
            if (w[index] != word)
                return false;
        return true;
    };
    // An unknown input is refused before any state changes.
    const int s = slotOf(w[1]);
    if (s < 0)
        return false;
    // Every form has five words but the mixed axis ones (six); a further "1" makes it the alternate.
    const bool mixed = w[0] == "ControlMap.addKeyAndButtonToAxisMapping" || w[0] == "ControlMap.addButtonAndKeyToAxisMapping";
    // The count decides, not the last word alone: "ControlMap.addAxisToAxisMapping c_PIYaw
    // IDFGameController_0 IDAxis_1 1" has five words, so its 1 is the invert flag; with a sixth
    // word "1" it is the alternate mapping.
    const bool alt = w.back() == "1" && w.size() == (mixed ? 7u : 6u);
    const int next = s + 1 < c_slotCount ? s + 1 : s;
    auto put = [&](int slot, const std::string& shown, const std::string& id, bool partner) {
        assign(slot, alt, shown, id, partner);
    };
    // Forgetting comes before storing. In the other order, a player's line that repeats a default
    // would have its fresh binding cleared again.
    auto keyWord = [&](const std::string& key, int slot) {
        if (!defaultPass)
            forgetDefaultBinding(key, slot, alt);
        put(slot, bindingDisplayName(key, 0), key, slot != s);
    };
    // Only ids a device has: anything else would be written back as another line.
    auto known = [&](const std::string& device, const std::string& id) {
        if (device == c_keyboard)
            return startsWith(id, "IDKey_") && id.size() > 6;
        if (device == c_mouse)
            return (startsWith(id, "IDButton_") || startsWith(id, "IDAxis_")) && !bindingDisplayName(id, 0).empty();
        return device == c_controller && !bindingDisplayName(id, 1).empty();
    };
    // The active slot and column stay at this line's input after the call, also when the line is
    // refused further down.
    m_activeSlot = s;
    m_alternate = alt;

    if (form("addKeyToTriggerMapping", 5, {{2, c_keyboard}})) {
        if (!known(w[2], w[3]))
            return false;
        keyWord(w[3], s);
        // The common tables' keys are remembered because they can clash with keys of the other
        // tables: a player's infantry line that uses such a key also takes it from its common
        // slot.
        if (defaultPass && kind <= CTCommonPlayer)
            rememberDefaultBinding(w[3], kind, s, alt);
        return true;
    }
    // The common game table also takes a keyboard key under the button command; such a key is not
    // remembered as a default.
    if (form("addButtonToTriggerMapping", 5, {}) && (w[2] == c_mouse || w[2] == c_controller ||
                                                     (kind == CTCommonGame && w[2] == c_keyboard))) {
        if (!known(w[2], w[3]))
            return false;
        if (w[2] == c_keyboard) {
            keyWord(w[3], s);
            return true;
        }
        const bool mouse = w[2] == c_mouse;
        put(s, bindingDisplayName(w[3], mouse ? 0 : 1), (mouse ? "Mouse_" : "Joystick_") + w[3], false);
        return true;
    }
    // The common game table has no axis inputs and no wheel pairs, so the remaining forms are
    // refused for it.
    if (kind == CTCommonGame)
        return false;
    // This form names two inputs, the first for wheel up and the second for wheel down. Both are
    // looked up before either slot is written, so a bad second name changes no binding.
    if (form("addAxisToTriggerMapping", 5, {{3, c_mouse}, {4, "IDAxis_2"}})) {
        const int down = slotOf(w[2]);
        if (down < 0)
            return false;
        put(s, localized(c_wheelUp), c_wheelUp, false);
        put(down, localized(c_wheelDown), c_wheelDown, false);
        return true;
    }
    if (form("addKeysToAxisMapping", 5, {{2, c_keyboard}})) {
        // Both keys are checked first, so a bad second key does not leave half an axis.
        if (!known(w[2], w[3]) || !known(w[2], w[4]))
            return false;
        keyWord(w[3], s);
        keyWord(w[4], next);
        return true;
    }
    if (form("addButtonsToAxisMapping", 5, {}) && (w[2] == c_mouse || w[2] == c_controller)) {
        // The id check accepts axes as well, so the button prefix is tested separately.
        if (!known(w[2], w[3]) || !known(w[2], w[4]) || !startsWith(w[3], "IDButton_") || !startsWith(w[4], "IDButton_"))
            return false;
        const bool mouse = w[2] == c_mouse;
        const char* device = mouse ? "Mouse_" : "Joystick_";
        put(s, bindingDisplayName(w[3], mouse ? 0 : 1), device + w[3], false);
        // The first half goes in before the second, and the second as a partner call. Storing the
        // first may clear an old axis from this slot, and an ordinary call here could in turn
        // clear the half just stored.
        put(next, bindingDisplayName(w[4], mouse ? 0 : 1), device + w[4], true);
        return true;
    }
    if (form("addAxisToAxisMapping", 5, {}) && (w[2] == c_mouse || w[2] == c_controller)) {
        if (!known(w[2], w[3]) || !startsWith(w[3], "IDAxis_"))
            return false;
        // Any word other than "0" counts as inverted.
        const bool invert = w[4] != "0";
        // Mouse axis 2 is the wheel. A flag of 0 puts wheel up in the first half and wheel down in
        // the second, the reverse of how writeControlTable chooses the flag.
        if (w[2] == c_mouse && w[3] == "IDAxis_2") {
            put(s, localized(invert ? c_wheelDown : c_wheelUp), invert ? c_wheelDown : c_wheelUp, false);
            put(next, localized(invert ? c_wheelUp : c_wheelDown), invert ? c_wheelUp : c_wheelDown, true);
            return true;
        }
        // A mouse axis shows the same name in both halves and drops the line's invert flag.
        if (w[2] == c_mouse) {
            put(s, bindingDisplayName(w[3], 0), "Mouse_" + w[3], false);
            put(next, bindingDisplayName(w[3], 0), "Mouse_" + w[3], true);
            binding(s, alt).invert = false;
            return true;
        }
        // The first half shows the direction the written invert flag stands for; the partner the other.
        put(s, bindingDisplayName(w[3], invert ? 1 : 2), "Joystick_" + w[3], false);
        // With "IDAxis_1 1" the first half shows " +" and carries the flag, while this one shows "
        // -" without it. Writing reads the first half's flag and gives the same 1 back.
        put(next, bindingDisplayName(w[3], invert ? 2 : 1), "Joystick_" + w[3], true);
        binding(s, alt).invert = invert;
        binding(next, alt).invert = !invert;
        return true;
    }
    auto otherHalf = [&](const std::string& device, const std::string& button, int slot) {
        const bool mouse = device == c_mouse;
        put(slot, bindingDisplayName(button, mouse ? 0 : 1), (mouse ? "Mouse_" : "Joystick_") + button, slot != s);
    };
    // The form leaves the fifth word open; the id check together with the "IDButton_" test narrows
    // it to mouse or controller, since a keyboard has no such ids.
    if (form("addKeyAndButtonToAxisMapping", 6, {{2, c_keyboard}})) {
        if (!known(w[2], w[3]) || !known(w[4], w[5]) || !startsWith(w[5], "IDButton_"))
            return false;
        keyWord(w[3], s);
        otherHalf(w[4], w[5], next);
        return true;
    }
    if (form("addButtonAndKeyToAxisMapping", 6, {{4, c_keyboard}})) {
        if (!known(w[2], w[3]) || !known(w[4], w[5]) || !startsWith(w[3], "IDButton_"))
            return false;
        // The button is the first half here, so it is stored first and the key follows as the
        // partner call.
        otherHalf(w[2], w[3], s);
        keyWord(w[5], next);
        return true;
    }
    return false;
}

} // namespace tovi::tw
