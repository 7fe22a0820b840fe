/*
 * Turns words into enumeration values and back for the console, driven by tables of names.
 * readEnumeration and writeEnumeration walk a table row by row, and the first row that fits wins.
 * The two macros at the end build each type's ConsoleType parse and format on top of them,
 * differing only in what an unknown word does to the destination. Parsing answers true either way,
 * so a bad word shows up as a Warning and not as a failed command. A separate list of integer
 * constants is handed to the console by defineGameConstants.
 */
#include "WorldObjTemplTW/GameEnumerations.h"

#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"

namespace tovi::kov2::world {

namespace {

const char* const c_gameEnumerationsSource = "WorldObjTemplTW\\GameEnumerations";

bool sameWord(const EnumerationTable& table, const std::string& word, const char* name)
{
    // Most rows leave their other words null, and comparing a string with a null pointer is
    // undefined.
    if (name == nullptr)
        return false;
    return table.ignoreCase ? equalsNoCase(word, name) : word == name;
}

bool rowReads(const EnumerationTable& table, const EnumerationName& row, const std::string& word)
{
    // Full words come first. The shortened form below applies to the row's main name alone, not to
    // its other words.
    if (sameWord(table, word, row.name) || sameWord(table, word, row.other1) || sameWord(table, word, row.other2))
        return true;
    size_t prefix = table.strippablePrefix;
    // With prefix 2, "VTApc" is also read as "Apc". The length check keeps the pointer inside the
    // name and stops a name that is all prefix from matching an empty word.
    return prefix > 0 && std::strlen(row.name) > prefix && sameWord(table, word, row.name + prefix);
}

// The Unknown values have no row here or in the tables below, so the word "ATUnknown" is itself an
// unknown word.
const EnumerationName c_ammoTypes[] = {
    {ATNone, "ATNone"},
    {ATAmmoBar, "ATAmmoBar"},
    {ATIcon, "ATIcon"},
    {ATIconAndStrengthBar, "ATIconAndStrengthBar"},
    {ATIconAndReloadBar, "ATIconAndReloadBar"},
    {ATIconNoText, "ATIconNoText"},
    {ATIconAndHeatBar, "ATIconAndHeatBar"},
};
const EnumerationName c_ammoBars[] = {
    {ABNone, "ABNone"},
    {ABAmmoBarOnly, "ABAmmoBarOnly"},
    {ABAmmoBarHeatBar, "ABAmmoBarHeatBar"},
    {ABAmmoBarReloadBar, "ABAmmoBarReloadBar"},
    {ABHeatBarOnly, "ABHeatBarOnly"},
    {ABReloadBarOnly, "ABReloadBarOnly"},
    {ABIconOnly, "ABIconOnly"},
};
const EnumerationName c_crossHairTypes[] = {{CHTNone, "CHTNone"}, {CHTIcon, "CHTIcon"}, {CHTCrossHair, "CHTCrossHair"}};
const EnumerationName c_vehicleCategories[] = {{VCLand, "VCLand"}, {VCSea, "VCSea"}, {VCAir, "VCAir"}};
const EnumerationName c_vehicleTypes[] = {
    {VTHeavyTank, "VTHeavyTank"}, {VTLightTank, "VTLightTank"},       {VTArtillery, "VTArtillery"},
    {VTApc, "VTApc"},             {VTScoutCar, "VTScoutCar"},         {VTFighter, "VTFighter"},
    {VTDiveBomber, "VTDiveBomber"}, {VTBomber, "VTBomber"},           {VTAAGun, "VTAAGun"},
    {VTStationaryMG, "VTStationaryMG"}, {VTDestroyer, "VTDestroyer"}, {VTBattleship, "VTBattleship"},
    {VTCarrier, "VTCarrier"},     {VTSubmarine, "VTSubmarine"},       {VTLcvp, "VTLcvp"},
    {VTDefGun, "VTDefGun"},       {VTLevelBomber, "VTLevelBomber"},   {VTArmoredCar, "VTArmoredCar"},
    {VTTankHunter, "VTTankHunter"}, {VTATGun, "VTATGun"},
};
// A name's value is its position.
const EnumerationName c_toolTipTypes[] = {
    {0, "TTHeavyTank"},     {1, "TTLightTank"},    {2, "TTArtillery"},       {3, "TTApc"},
    {4, "TTScoutCar"},      {5, "TTFighter"},      {6, "TTDiveBomber"},      {7, "TTBomber"},
    {8, "TTAAGun"},         {9, "TTStationaryMG"}, {10, "TTDestroyer"},      {11, "TTBattleship"},
    {12, "TTCarrier"},      {13, "TTSubmarine"},   {14, "TTLcvp"},           {15, "TTDefGun"},
    {16, "TTBF110"},        {17, "TTMosquito"},    {18, "TTATGun"},          {19, "TTArmoredCar"},
    {20, "TTSturmGeschutz"}, {21, "TTM3GMC"},      {22, "TTAW52"},           {23, "TTHO229"},
    {24, "TTT95"},          {25, "TTSturmTiger"},  {26, "TTFlakPanzer"},     {27, "TTT34Calliope"},
    {28, "TTGoblin"},       {29, "TTCommandoRaft"}, {30, "TTC47"},           {31, "TTLVT4"},
    {32, "TTHD42"},         {33, "TTR75"},         {34, "TTSchwimmwagen"},   {35, "TTNatter"},
    {36, "TTWasserfall"},   {37, "TTRocketPack"},  {38, "TTRadarTower"},     {39, "TTPTBoat"},
    {40, "TTPTRaft"},       {41, "TTHelicopter"},  {42, "TTRocketPlatform"}, {43, "TTKettenkrad"},
    {44, "TTMunitionsPanzer"}, {45, "TTM4A1"},     {46, "TTSasWilly"},
};
// Rows 0 to 46 make 47, which leaves TTUnknown as the first value without a name. A new row means
// raising TTUnknown too. The check covers the count only, not whether each number matches its
// place.
static_assert(sizeof(c_toolTipTypes) / sizeof(c_toolTipTypes[0]) == TTUnknown, "one name per tool tip");
// The digits are the flags' ordinal numbers, not their bit values.
const EnumerationName c_asmFlags[] = {
    {AFHideWeapon, "HideWeapon", "1"},
    {AFLockFreeLook, "LockFreeLook", "2"},
    {AFIsSwimming, "IsSwimming", "Swimming", "3"},
    {AFIsClimbing, "IsClimbing", "Climbing", "4"},
    {AFIsCrouching, "IsCrouching", "Crouching", "5"},
    {AFIsLying, "IsLying", "Lying", "6"},
    {AFIsJumping, "IsJumping", "Jumping", "7"},
};
// The values start at -1, so a row's value must not be taken for its index.
const EnumerationName c_cameraShakeTriggers[] = {
    {CstNoShake, "CstNoShake"},
    {CstExplosion, "CstExplosion"},
    {CstMachinegun, "CstMachinegun"},
    {CstHitShake, "CstHitShake"},
    {CstDieShake, "CstDieShake"},
};

template <size_t N>
constexpr EnumerationTable table(const EnumerationName (&rows)[N], bool ignoreCase, size_t prefix, const char* sentence)
{
    // N comes from the array itself, so the count cannot drift from the rows. The result only
    // points at them, so the rows must live as long as the table.
    return EnumerationTable{rows, N, ignoreCase, prefix, sentence};
}

const EnumerationTable c_ammoTypeTable = table(c_ammoTypes, false, 2, " is an unknown AmmoType.");
const EnumerationTable c_ammoBarTable = table(c_ammoBars, false, 2, " is an unknown AmmoBar.");
// The prefix is three letters here, so "CHTIcon" is also read as "Icon"; a length of 2 would leave
// "TIcon".
const EnumerationTable c_crossHairTable = table(c_crossHairTypes, false, 3, " is an unknown CrossHairType.");
const EnumerationTable c_vehicleCategoryTable = table(c_vehicleCategories, false, 2, " is an unknown VehicleCategory.");
const EnumerationTable c_vehicleTypeTable = table(c_vehicleTypes, false, 2, " is an unknown VehicleType.");
const EnumerationTable c_toolTipTable = table(c_toolTipTypes, false, 2, " is an unknown ToolTipType.");
// No prefix to strip: the short forms are written out in the rows. "IsSwimming", "Swimming" and
// "3" all give 8, while the word "8" matches nothing.
const EnumerationTable c_asmFlagTable = table(c_asmFlags, false, 0, " is an unknown AsmFlag.");
// Case is ignored but the prefix is not optional: "cstexplosion" is read, "Explosion" is not.
const EnumerationTable c_cameraShakeTable = table(c_cameraShakeTriggers, true, 0, " is an unknown cameraShakeTrigger");

// Reads into the destination, or the fallback for a word no row has.
template <class T>
void readOrFallback(const EnumerationTable& t, const std::string& text, T& value, T fallback)
{
    int32_t read = 0;
    // The zero in read is never used as an answer: it is taken only after a successful read.
    value = readEnumeration(t, text, read) ? static_cast<T>(read) : fallback;
}

// Reads into the destination; a word no row has leaves it as it was.
template <class T>
void readOrKeep(const EnumerationTable& t, const std::string& text, T& value)
{
    int32_t read = 0;
    // These types have no Unknown value to fall back on, so a misspelt word must not disturb the
    // setting already made.
    if (readEnumeration(t, text, read))
        value = static_cast<T>(read);
}

// Several names share a value, as c_True, c_TwSoldierCrouching and c_AsmLooping are all 1, so an
// entry is identified by its name and not by its number.
struct GameConstant {
    const char* name;
    int32_t value;
};

// In the order the module defines them.
const GameConstant c_gameConstants[] = {
    {"c_True", 1},
    {"c_False", 0},
    {"c_TwSoldierStanding", 0},
    {"c_TwSoldierCrouching", 1},
    {"c_TwSoldierLying", 2},
    {"c_SstStand", 1},
    {"c_SstWalk", 2},
    {"c_SstRun", 3},
    {"c_SstJump", 4},
    {"c_SstToCrouch", 6},
    {"c_SstFromCrouch", 7},
    {"c_SstCrouchMove", 8},
    {"c_SstToCrawl", 9},
    {"c_SstStandUp", 10},
    {"c_SstCrawlMove", 11},
    {"c_SstToSwim", 12},
    {"c_SstSwim", 13},
    {"c_SstSwimStand", 14},
    {"c_SstFromSwim", 15},
    {"c_SstHitDamage", 19},
    {"c_SstKilled", 21},
    {"c_SstHealedByMedic", 22},
    {"c_SstClimbLadder", 23},
    {"c_SstOpenParachute", 16},
    {"c_SstFallingHigh", 17},
    {"c_SstParachuteLand", 18},
    {"c_AsmHideWeapon", AFHideWeapon},
    {"c_AsmLockFreeLook", AFLockFreeLook},
    {"c_AsmIsSwimming", AFIsSwimming},
    {"c_AsmIsClimbing", AFIsClimbing},
    {"c_AsmIsCrouching", AFIsCrouching},
    {"c_AsmIsLying", AFIsLying},
    {"c_AsmLooping", 1},
    {"c_AsmPlayLooping", 1},
    {"c_AsmPlayOnce", 0},
    {"c_AsmFaceState", 0},
    {"c_AsmWeaponState", 1},
    {"c_SeatShowHalfBodySoldier", 1},
    {"c_SeatShowFullBodySoldier", 2},
    {"c_SeatShowHeadOfSoldier", 4},
    {"c_SeatShowStandingSoldier", 16},
    {"c_SeatIsOutside", 8},
    {"c_CGLandscape", 1},
    {"c_CGStaticObjects", 2},
    {"c_CGLadders", 4},
    {"c_CGProjectiles", 8},
};

} // namespace

bool readEnumeration(const EnumerationTable& t, const std::string& text, int32_t& value)
{
    // Only the first word counts; text after it is ignored. "Apc" looked up in the vehicle types
    // fails on rows 0 to 2 and matches row 3 without its prefix, giving 3. An empty word matches
    // no row.
    const std::string word = firstWord(text);
    for (size_t i = 0; i < t.count; ++i)
        if (rowReads(t, t.rows[i], word)) {
            value = t.rows[i].value;
            return true;
        }
    // The caller's value is left untouched on this path, which readOrFallback and readOrKeep both
    // build on.
    DebugMessage(DTWarning, c_gameEnumerationsSource, __LINE__) << "Error: " << word << t.sentence;
    return false;
}

void writeEnumeration(const EnumerationTable& t, std::string& out, int32_t value)
{
    // Only whole values match, so two AsmFlags joined together, such as 8 and 32 as 40, have no
    // name and end in the Warning.
    for (size_t i = 0; i < t.count; ++i)
        if (t.rows[i].value == value) {
            // Appends to what the caller already has in the string. The main name is used, so
            // reading it back gives the same value.
            out += t.rows[i].name;
            return;
        }
    // Works on a copy, since the table's text is shared with readEnumeration, which prints it in
    // full. For AmmoType 7 the message becomes "Error: 7 is an unknown AmmoType".
    std::string sentence = t.sentence;
    if (!sentence.empty() && sentence.back() == '.')
        sentence.pop_back();
    DebugMessage(DTWarning, c_gameEnumerationsSource, __LINE__) << "Error: " << value << sentence;
}

void defineGameConstants()
{
    // No entry is negative, so the cast to unsigned keeps every value as listed.
    for (const GameConstant& constant : c_gameConstants)
        Console::defineIntConstant(constant.name, static_cast<uint32_t>(constant.value));
}

} // namespace tovi::kov2::world

namespace tovi::kov2 {

using namespace world;

// Supplies the bodies for the ConsoleType specialisations declared in the header, so a new
// enumeration needs a line in both places.
#define HALVO_FALLBACK_ENUMERATION(Type, Table, Fallback)                                    \
    bool ConsoleType<Type>::parse(const std::string& text, Type& value)                      \
    {                                                                                        \
        readOrFallback(Table, text, value, Fallback);                                        \
        return true;                                                                         \
    }                                                                                        \
    void ConsoleType<Type>::format(std::string& out, Type value) { writeEnumeration(Table, out, value); }

// For types where an unknown word leaves the destination alone; the format half is the same as
// above.
#define HALVO_KEEPING_ENUMERATION(Type, Table)                                               \
    bool ConsoleType<Type>::parse(const std::string& text, Type& value)                      \
    {                                                                                        \
        readOrKeep(Table, text, value);                                                      \
        return true;                                                                         \
    }                                                                                        \
    void ConsoleType<Type>::format(std::string& out, Type value) { writeEnumeration(Table, out, value); }

// The fallback has no row in its table, so formatting a value that came from an unknown word warns
// again and writes nothing.
HALVO_FALLBACK_ENUMERATION(AmmoType, c_ammoTypeTable, ATUnknown)
HALVO_FALLBACK_ENUMERATION(AmmoBar, c_ammoBarTable, ABUnknown)
HALVO_FALLBACK_ENUMERATION(CrossHairType, c_crossHairTable, CHTUnknown)
HALVO_FALLBACK_ENUMERATION(VehicleCategory, c_vehicleCategoryTable, VCUnknown)
HALVO_FALLBACK_ENUMERATION(VehicleType, c_vehicleTypeTable, VTUnknown)
HALVO_FALLBACK_ENUMERATION(ToolTipType, c_toolTipTable, TTUnknown)
HALVO_KEEPING_ENUMERATION(AsmFlags, c_asmFlagTable)
HALVO_KEEPING_ENUMERATION(CameraShakeTriggers, c_cameraShakeTable)

#undef HALVO_FALLBACK_ENUMERATION
#undef HALVO_KEEPING_ENUMERATION

} // namespace tovi::kov2
