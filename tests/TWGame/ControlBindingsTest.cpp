// The controls menu's bindings: assignment rules, the control-map lines a
// table writes, and reading such lines back into the slots.
#include <gtest/gtest.h>

#include <sstream>

#include "TWGame/ControlBindings.h"

using tovi::tw::ControlBindings;
using tovi::tw::ControlTable;
using namespace tovi::tw;

namespace {

// Goes through the same two steps as an assignment in the menu: setActive picks the slot and
// column, and assignBinding then acts on that choice, so the order matters. An empty id is given
// an empty display name. The last argument is fixed at false; tests that need true for the second
// half of an axis call assignBinding themselves.
void bind(ControlBindings& b, int slot, bool alternate, const std::string& id, int device = 0)
{
    b.setActive(slot, alternate);
    b.assignBinding(id.empty() ? std::string() : b.bindingDisplayName(ControlBindings::deviceRelativeName(id), device),
                    id, false);
}

// Splits the text at newlines and hands over each line without its terminator. The result of
// readControlLine is dropped, so a refused line shows up later, as a slot with the wrong content.
void readAll(ControlBindings& b, const std::string& text, ControlTable kind, bool defaultPass = false)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        b.readControlLine(line, ControlBindings::table(kind), kind, defaultPass);
}

TEST(ControlBindingsTest, AnAlternateNeverRepeatsThePrimaryNorStandsAlone)
{
    ControlBindings b;
    bind(b, 13, true, "IDKey_Space"); // primary empty: the key goes there
    EXPECT_EQ(b.binding(13, false).id, "IDKey_Space");
    EXPECT_EQ(b.binding(13, true).id, "");
    // The primary already holds this key, so asking for it again in the alternate column must
    // leave that column empty.
    bind(b, 13, true, "IDKey_Space");
    EXPECT_EQ(b.binding(13, true).id, "");
    // A different key is accepted as alternate because the primary is now filled. The check is on
    // the shown name, F5, which is derived from IDKey_F5.
    bind(b, 13, true, "IDKey_F5");
    EXPECT_EQ(b.binding(13, true).shown, "F5");
}

TEST(ControlBindingsTest, ReplacingAnAxisClearsItsPartnerHalf)
{
    ControlBindings b;
    // Slots 8 and 9 are the two halves of one axis, so both get the same mouse axis id; the second
    // half is assigned with true as its last argument.
    bind(b, 8, false, "Mouse_IDAxis_0");
    b.setActive(9, false);
    b.assignBinding("x", "Mouse_IDAxis_0", true);
    // Putting a key on one half must empty the other, or slot 9 would keep half of a mouse axis
    // that slot 8 no longer shares.
    bind(b, 8, false, "IDKey_A");
    EXPECT_EQ(b.binding(8, false).id, "IDKey_A");
    EXPECT_EQ(b.binding(9, false).id, "");
}

TEST(ControlBindingsTest, WrittenLines)
{
    struct Case {
        ControlTable table;
        // Slot, alternate column and id, applied in the order listed. A primary has to come before
        // its alternate, as with slot 13, because an alternate given first would land in the
        // primary.
        std::vector<std::tuple<int, bool, std::string>> bindings;
        // The exact text the table must write, newlines included; an empty string means no line at
        // all. The alternate for slot 13 differs from its primary by a trailing 1.
        const char* lines;
    } cases[] = {
        {CTAir, {{45, false, "Mouse_IDAxis_0"}, {46, false, "Mouse_IDAxis_0"}},
         "ControlMap.addAxisToAxisMapping c_PIYaw IDFMouse IDAxis_0 0\n"},
        // One half of a keyboard axis alone writes nothing.
        {CTInfantry, {{6, false, "IDKey_W"}}, ""},
        {CTInfantry,
         {{6, false, "IDKey_W"}, {7, false, "IDKey_S"}, {13, false, "Mouse_IDButton_1"}, {13, true, "IDKey_Space"}},
         "ControlMap.addKeysToAxisMapping c_PIThrottle IDFKeyboard IDKey_W IDKey_S\n"
         "ControlMap.addButtonToTriggerMapping c_PIFire IDFMouse IDButton_1 c_CMPushAndHold\n"
         "ControlMap.addKeyToTriggerMapping c_PIFire IDFKeyboard IDKey_Space c_CMPushAndHold 1\n"},
        // The wheel's two directions on the item slots make one line; one alone makes none.
        {CTInfantry, {{16, false, "MWheelUp"}, {17, false, "MWheelDown"}},
         "ControlMap.addAxisToTriggerMapping c_PINextItem c_PIPrevItem IDFMouse IDAxis_2\n"},
        {CTInfantry, {{16, false, "MWheelUp"}}, ""},
        {CTLandSea, {{26, false, "MWheelDown"}, {27, false, "MWheelUp"}},
         "ControlMap.addAxisToAxisMapping c_PIThrottle IDFMouse IDAxis_2 1\n"},
        {CTLandSea, {{28, false, "IDKey_A"}, {29, false, "Mouse_IDButton_2"}},
         "ControlMap.addKeyAndButtonToAxisMapping c_PIYaw IDFKeyboard IDKey_A IDFMouse IDButton_2\n"},
    };
    for (const Case& c : cases) {
        // A new object per case keeps bindings of an earlier case out of the written text.
        ControlBindings b;
        for (const auto& [slot, alternate, id] : c.bindings)
            bind(b, slot, alternate, id);
        EXPECT_EQ(b.writeControlTable(ControlBindings::table(c.table)), c.lines) << c.lines;
    }
}

TEST(ControlBindingsTest, ReadLines)
{
    struct Case {
        ControlTable table;
        const char* line;
        // Each case looks at one slot, so a line that fills two slots appears twice: the wheel
        // line is checked for slot 26 and again for slot 27.
        int slot;
        // The expected column. The first case ends in 1, yet its key lands in the primary, because
        // that slot was still empty when the line was read.
        bool alternate;
        const char* id;
    } cases[] = {
        {CTInfantry, "ControlMap.addKeyToTriggerMapping c_PIFire IDFKeyboard IDKey_Space c_CMPushAndHold 1", 13, false,
         "IDKey_Space"},
        {CTLandSea, "ControlMap.addAxisToAxisMapping c_PIThrottle IDFMouse IDAxis_2 1", 26, false, "MWheelDown"},
        {CTLandSea, "ControlMap.addAxisToAxisMapping c_PIThrottle IDFMouse IDAxis_2 1", 27, false, "MWheelUp"},
        {CTAir, "ControlMap.addButtonToTriggerMapping c_PIFire IDFGameController_0 IDButton_7 c_CMPushAndHold", 63,
         false, "Joystick_IDButton_7"},
        {CTCommonGame, "ControlMap.addKeyToTriggerMapping c_GIScreenShot IDFKeyboard IDKey_F12 c_CMNonRepetive", 68,
         false, "IDKey_F12"},
        {CTInfantry, "ControlMap.addKeyAndButtonToAxisMapping c_PIYaw IDFKeyboard IDKey_A IDFMouse IDButton_2 1", 9,
         false, "Mouse_IDButton_2"},
    };
    for (const Case& c : cases) {
        ControlBindings b;
        EXPECT_TRUE(b.readControlLine(c.line, ControlBindings::table(c.table), c.table, false)) << c.line;
        EXPECT_EQ(b.binding(c.slot, c.alternate).id, c.id) << c.line;
    }
    // A second fire key goes to the alternate column.
    ControlBindings b;
    // The order of these lines decides the columns: X takes the empty primary of slot 13, and
    // Space, arriving second, becomes the alternate.
    readAll(b, "ControlMap.addKeyToTriggerMapping c_PIFire IDFKeyboard IDKey_X c_CMPushAndHold\n"
               "ControlMap.addKeyToTriggerMapping c_PIFire IDFKeyboard IDKey_Space c_CMPushAndHold 1\n",
            CTInfantry);
    EXPECT_EQ(b.binding(13, true).id, "IDKey_Space");
    // Inputs of other tables, fixed lines and garbage are passed over.
    for (const char* line : {"ControlMap.addKeyToTriggerMapping c_PIRoll IDFKeyboard IDKey_R c_CMNonRepetive",
                             "ControlMap.addAxisToAxisMapping c_PIMouseLookX IDFMouse IDAxis_0 0", "rem x", "",
                             "ControlMap.addKeysToAxisMapping c_PI", "ControlMap.addKeyToTriggerMapping c_PIFire",
                             // Ids no device has would be written back as other lines.
                             "ControlMap.addAxisToAxisMapping c_PIThrottle IDFMouse IDMWheel 1",
                             "ControlMap.addKeyToTriggerMapping c_PIFire IDFKeyboard Space c_CMPushAndHold"})
        EXPECT_FALSE(b.readControlLine(line, ControlBindings::table(CTInfantry), CTInfantry, false)) << line;
}

// Every table's bindings, written and read back into empty slots, come back unchanged.
TEST(ControlBindingsTest, WrittenTablesReadBackUnchanged)
{
    ControlBindings written;
    bind(written, 26, false, "Joystick_IDAxis_0", 1);
    // bind leaves the invert flag alone, so it is set by hand here to prove that it survives
    // writing and reading.
    written.binding(26, false).invert = true;
    written.setActive(27, false);
    // The second half of the joystick axis takes its name with device argument 2, where the first
    // half used 1. Shown names are compared after reading, so this text must equal the one the
    // reader builds.
    written.assignBinding(written.bindingDisplayName("IDAxis_0", 2), "Joystick_IDAxis_0", true);
    bind(written, 28, false, "Joystick_IDButton_4", 1);
    // A joystick button on slot 28 and a key on slot 29 make a mixed pair, which has to come back
    // with each input on its own side.
    bind(written, 29, false, "IDKey_D");
    bind(written, 62, false, "Mouse_IDButton_0");
    bind(written, 62, true, "IDKey_Enter");
    bind(written, 16, true, "MWheelUp");
    bind(written, 17, true, "MWheelDown");
    bind(written, 43, false, "Mouse_IDAxis_1");
    written.setActive(44, false);
    written.assignBinding(written.bindingDisplayName("IDAxis_1", 0), "Mouse_IDAxis_1", true);
    bind(written, 58, false, "IDKey_Tab");
    bind(written, 0, false, "IDKey_E");
    for (ControlTable kind : {CTCommonPlayer, CTLandSea, CTAir}) {
        ControlBindings read;
        readAll(read, written.writeControlTable(ControlBindings::table(kind)), kind);
        for (const ControlMapEntry& entry : ControlBindings::table(kind))
            for (int slot : {entry.slot, entry.slot + 1})
                for (bool alternate : {false, true}) {
                    // An entry with a mode fills one slot, so the slot after it belongs to another
                    // entry and is skipped. An entry with an empty mode is an axis and covers two
                    // slots.
                    if (*entry.mode != '\0' && slot != entry.slot)
                        continue;
                    // Empty slots are compared too, so a binding that the reader adds by mistake
                    // also fails here.
                    EXPECT_EQ(read.binding(slot, alternate).id, written.binding(slot, alternate).id)
                        << entry.input << " " << slot << " " << alternate;
                    EXPECT_EQ(read.binding(slot, alternate).shown, written.binding(slot, alternate).shown) << slot;
                    EXPECT_EQ(read.binding(slot, alternate).invert, written.binding(slot, alternate).invert) << slot;
                }
    }
}

// The Default profile's keys show where the player's file does not move them.
TEST(ControlBindingsTest, APlayersKeyMovesTheDefaultBinding)
{
    ControlBindings b;
    readAll(b, "ControlMap.addKeyToTriggerMapping c_PIUse IDFKeyboard IDKey_E c_CMPushAndHold\n"
               "ControlMap.addKeyToTriggerMapping c_PIMap IDFKeyboard IDKey_M c_CMNonRepetive\n",
            CTCommonPlayer, true);
    // This second pass stands for the player's own file. It puts E on slot 57, which must take E
    // away from slot 0, while M on slot 56 is untouched because the player's text does not use
    // that key.
    readAll(b, "ControlMap.addKeyToTriggerMapping c_PIZoomMap IDFKeyboard IDKey_E c_CMNonRepetive\n", CTCommonPlayer);
    EXPECT_EQ(b.binding(0, false).id, "");
    EXPECT_EQ(b.binding(57, false).id, "IDKey_E");
    EXPECT_EQ(b.binding(56, false).id, "IDKey_M");
}

} // namespace
