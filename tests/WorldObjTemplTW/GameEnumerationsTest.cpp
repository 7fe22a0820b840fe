// The game's enumerations in their console forms, and the console constants
// the game object module defines.
#include <gtest/gtest.h>

#include "Engine/Core/ConsoleTypes.h"
#include "Engine/Core/DebugMessage.h"
#include "TWGame/GameEnums.h"
#include "WorldObjTemplTW/GameEnumerations.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;

namespace {

// Parses over a start value chosen by the caller, so the result also shows what a failed parse
// leaves behind. "Jeep" read over ToolTipType(3) gives 47, not 3: the parser stores a fallback
// instead of keeping the old value. Parse's own result is dropped, since the tests judge by the
// value and the warnings.
template <class T>
int32_t read(const std::string& text, T start)
{
    T value = start;
    ConsoleType<T>::parse(text, value);
    return int32_t(value);
}

// Starts from an empty string, so a value without a name is seen as "" in the result. The cast
// lets numbers outside the enumeration through, such as 25 for VehicleType.
template <class T>
std::string write(int32_t value)
{
    std::string out;
    ConsoleType<T>::format(out, static_cast<T>(value));
    return out;
}

} // namespace

TEST(GameEnumerations, NamesOtherFormsAndFallbacks)
{
    // One row of the table. Lambdas without captures convert to the plain function pointer, which
    // lets rows for different enumerations share one array although each fixes its own type and
    // start value.
    struct Case {
        int32_t (*read)(const std::string&);
        const char* word;
        int32_t value;
        const char* warning; // empty: none
    };
    // The rows pin down rules that differ by type. The prefix may be left out, so HeavyTank and
    // VTHeavyTank both give 0. VehicleType is strict about case and refuses "heavytank", while
    // CameraShakeTriggers takes "cSTdIEsHAKE". AmmoType refuses digits, KitType takes them, and
    // AsmFlags turns "3" into 1 << 3 = 8.
    const Case cases[] = {
        {[](const std::string& w) { return read<VehicleType>(w, VTApc); }, "HeavyTank", 0, ""},
        {[](const std::string& w) { return read<VehicleType>(w, VTApc); }, "VTHeavyTank", 0, ""},
        {[](const std::string& w) { return read<VehicleType>(w, VTApc); }, "heavytank", 20,
         "Error: heavytank is an unknown VehicleType."},
        {[](const std::string& w) { return read<AmmoType>(w, ATNone); }, "2", 7, "Error: 2 is an unknown AmmoType."},
        {[](const std::string& w) { return read<AmmoType>(w, ATNone); }, "IconNoText", 5, ""},
        {[](const std::string& w) { return read<AmmoBar>(w, ABNone); }, "ABHeatBarOnly", 4, ""},
        {[](const std::string& w) { return read<CrossHairType>(w, CHTNone); }, "CrossHair", 2, ""},
        {[](const std::string& w) { return read<CrossHairType>(w, CHTNone); }, "Cross", 3,
         "Error: Cross is an unknown CrossHairType."},
        {[](const std::string& w) { return read<VehicleCategory>(w, VCLand); }, "Air", 2, ""},
        {[](const std::string& w) { return read<ToolTipType>(w, TTUnknown); }, "T95", 24, ""},
        {[](const std::string& w) { return read<ToolTipType>(w, TTUnknown); }, "TTSasWilly", 46, ""},
        {[](const std::string& w) { return read<ToolTipType>(w, ToolTipType(3)); }, "Jeep", 47,
         "Error: Jeep is an unknown ToolTipType."},
        // The digits of AsmFlags are the flags' numbers, not their bits.
        {[](const std::string& w) { return read<AsmFlags>(w, AsmFlags(0)); }, "3", 8, ""},
        {[](const std::string& w) { return read<AsmFlags>(w, AsmFlags(0)); }, "HideWeapon", 2, ""},
        {[](const std::string& w) { return read<AsmFlags>(w, AsmFlags(0)); }, "Jumping", 128, ""},
        {[](const std::string& w) { return read<AsmFlags>(w, AFIsLying); }, "Prone", 64,
         "Error: Prone is an unknown AsmFlag."},
        {[](const std::string& w) { return read<CameraShakeTriggers>(w, CstNoShake); }, "cSTdIEsHAKE", 3, ""},
        {[](const std::string& w) { return read<CameraShakeTriggers>(w, CstExplosion); }, "Rumble", 0,
         "Error: Rumble is an unknown cameraShakeTrigger"},
        {[](const std::string& w) {
             tovi::tw::KitType kit = tovi::tw::KTScout;
             ConsoleType<tovi::tw::KitType>::parse(w, kit);
             return int32_t(kit);
         },
         "4", tovi::tw::KTEngineer, ""},
        {[](const std::string& w) {
             // An unknown kit replaces the start value with 6, a number that has no name of its
             // own: the write test below expects an error for it.
             tovi::tw::KitType kit = tovi::tw::KTScout;
             ConsoleType<tovi::tw::KitType>::parse(w, kit);
             return int32_t(kit);
         },
         "X", 6, "Error: X is an unknown kittype."},
    };
    for (const Case& c : cases) {
        // A new capture for each row keeps the warnings of one word out of the next comparison.
        MessageCapture capture;
        EXPECT_EQ(c.read(c.word), c.value) << c.word;
        // The whole list is compared, so a surplus warning fails a row just as a missing one does,
        // and a row with an empty warning demands silence.
        std::vector<std::string> expected;
        if (*c.warning != '\0')
            expected.push_back(c.warning);
        EXPECT_EQ(capture.texts(DTWarning), expected) << c.word;
    }
}

// Reading accepts several words for one value, but writing gives the prefixed form, so 15 comes
// out as VTDefGun and not DefGun.
TEST(GameEnumerations, ValuesAreWrittenAsTheirFirstNames)
{
    EXPECT_EQ(write<VehicleType>(15), "VTDefGun");
    EXPECT_EQ(write<VehicleCategory>(1), "VCSea");
    EXPECT_EQ(write<CameraShakeTriggers>(3), "CstDieShake");
    EXPECT_EQ(write<CameraShakeTriggers>(-1), "CstNoShake");
    EXPECT_EQ(write<tovi::tw::KitType>(tovi::tw::KTEngineer), "KTEngineer");
    EXPECT_STREQ(ConsoleType<tovi::tw::KitType>::name(), "tw::KitType");
    EXPECT_STREQ(ConsoleType<AsmFlags>::name(), "TWSoldierTemplate::AsmFlags");

    // Opened after the good writes, so it holds the three failures alone, in the order of the
    // calls. The texts must match to the last character, including which of them end in a full
    // stop.
    MessageCapture capture;
    EXPECT_EQ(write<VehicleType>(25), "");
    EXPECT_EQ(write<CameraShakeTriggers>(9), "");
    EXPECT_EQ(write<tovi::tw::KitType>(6), "");
    EXPECT_EQ(capture.texts(DTWarning),
              (std::vector<std::string>{"Error: 25 is an unknown VehicleType", "Error: 9 is an unknown cameraShakeTrigger",
                                        "Error: 6 is an unknown kittype."}));
}

// The constants are looked up through the console's echo, as text, which is why the expected
// numbers are strings. c_AsmIsLying is the flag's bit, 64, and not its number, 6.
TEST(GameEnumerations, TheModuleDefinesItsConstants)
{
    struct Case {
        const char* name;
        const char* value;
    } const cases[] = {
        {"c_SstKilled", "21"},         {"c_TwSoldierCrouching", "1"}, {"c_CGProjectiles", "8"},
        {"c_SstOpenParachute", "16"},  {"c_AsmIsLying", "64"},        {"c_SeatIsOutside", "8"},
        {"c_AsmWeaponState", "1"},     {"c_True", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(halvo::test::runConsole(std::string("echo ") + c.name), c.value) << c.name;
}
