/*
 * Converts the AI's enumerations, number and point lists and brushes between values and the words
 * used in scripts. Each enumeration is described by a constant form of word tables, fallback and
 * messages; its stream operators only pass that form to the shared read and write templates, which
 * work on plain integers underneath. An unknown word does not fail the stream but gives the form's
 * fallback, while a missing word fails it and leaves the value alone. Lists and brushes have
 * parsers of their own and use no form.
 */
#include "AI/AIStreamOperators.h"

#include <istream>
#include <ostream>

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw::ai {

namespace {

// The source name put in the warnings; the brush reader at the end, outside this namespace, uses
// it too.
const char* const c_aiStreamOperatorsSource = "AI\\AIStreamOperators";

// One spelling and the number it stands for. Several rows may share a number, so that one value
// can be written in several ways.
struct Word {
    const char* word;
    int32_t value;
};

// An enumeration's text form: the names the writer prints (and the reader
// takes), further words the reader takes, its fallback, and its messages.
struct EnumForm {
    // Searched from the top in both directions: when two rows share a value, the writer would
    // print the first.
    const Word* names;
    size_t nameCount;
    // Null with a count of 0 when there are no further words. These are accepted on reading but
    // not printed, so text read in a short form comes out again in the full one.
    const Word* alsoReads;
    size_t alsoReadCount;
    // Stored for an unknown word. It often lies outside the named values, as 9 for the comparisons
    // 0 to 8, but may also be a named one, as with c_strength.
    int32_t fallback;
    // Reader: "Error: <word>" + this; null reads unknown words silently.
    const char* readError;
    // Writer: "Error: <number>" + this, or this alone when the number is not shown.
    const char* writeError;
    // When false, writeError has to hold the whole message, its "Error: " included, since nothing
    // is put before it.
    bool writeShowsNumber;
    // Printed after the writer's message (else nothing is printed).
    const char* writeFallback = nullptr;
    // A name the reader does not take although the writer prints it.
    const char* notRead = nullptr;
};

// Takes the row count from the array's type, so adding a row needs no count changed. A pointer in
// place of an array does not compile.
template <size_t N>
constexpr size_t countOf(const Word (&)[N])
{
    return N;
}

// The match is exact and depends on case. With a count of 0 the table is not touched, so a null
// table is allowed.
const Word* findWord(const Word* table, size_t count, const std::string& word)
{
    for (size_t i = 0; i < count; ++i) {
        if (word == table[i].word)
            return &table[i];
    }
    return nullptr;
}

// Takes one word; false (stream failed) when there is none.
bool readEnum(std::istream& in, const EnumForm& form, int32_t& value)
{
    std::string word;
    // At the end of the input the stream is left failed and value is not written, which is how the
    // caller tells no word from an unknown one.
    if (!(in >> word))
        return false;
    const Word* found = findWord(form.names, form.nameCount, word);
    // Drops a match the form excludes, so the word goes on to the further words and, if it is not
    // there either, to the fallback. For example BattleShip is found with value 1, dropped here,
    // and ends as 48 with a warning.
    if (found != nullptr && form.notRead != nullptr && word == form.notRead)
        found = nullptr;
    if (found == nullptr)
        found = findWord(form.alsoReads, form.alsoReadCount, word);
    if (found != nullptr) {
        value = found->value;
        return true;
    }
    // A null readError stands for a silent fallback, as for the radio messages and the statuses.
    if (form.readError != nullptr)
        kov2::DebugMessage(kov2::DTWarning, c_aiStreamOperatorsSource, __LINE__) << "Error: " << word << form.readError;
    // Still counts as a success: the stream stays good and whatever follows the bad word can be
    // read.
    value = form.fallback;
    return true;
}

void writeEnum(std::ostream& out, const EnumForm& form, int32_t value)
{
    // Looks through the names only, so the further words are not printed. Value 8 of Conditional
    // comes out as Infantery although Infantry is read as well.
    for (size_t i = 0; i < form.nameCount; ++i) {
        if (form.names[i].value == value) {
            out << form.names[i].word;
            return;
        }
    }
    // With the number shown, comparison 9 gives "Error: 9 is an unknown Compare"; otherwise the
    // text stands alone and the number is not logged.
    if (form.writeShowsNumber)
        kov2::DebugMessage(kov2::DTWarning, c_aiStreamOperatorsSource, __LINE__) << "Error: " << value << form.writeError;
    else
        kov2::DebugMessage(kov2::DTWarning, c_aiStreamOperatorsSource, __LINE__) << form.writeError;
    // Without a fallback text the output gets nothing at all for an unnamed value, which leaves a
    // gap in the printed line; the warning is then the only trace.
    if (form.writeFallback != nullptr)
        out << form.writeFallback;
}

// Reads into a local number first, so value keeps its old content when there is no word to read.
template <class E>
std::istream& read(std::istream& in, const EnumForm& form, E& value)
{
    int32_t number = 0;
    if (readEnum(in, form, number))
        value = static_cast<E>(number);
    return in;
}

// The cast makes one integer search serve all the enumerations, whatever their underlying type.
template <class E>
std::ostream& write(std::ostream& out, const EnumForm& form, E value)
{
    writeEnum(out, form, static_cast<int32_t>(value));
    return out;
}

// ---- the forms ----

const Word c_informationTypes[] = {
    {"ITProduction", 0},      {"ITAmmunition", 1},      {"ITRepair", 2},          {"ITUnit", 3},
    {"ITAir", 4},             {"ITGround", 5},          {"ITNaval", 6},           {"ITControlpoint", 7},
    {"ITRadar", 8},           {"ITAirfield", 9},        {"ITTransportation", 10}, {"ITArtillery", 11},
    {"ITFixed", 12},          {"ITCover", 13},          {"ITMobile", 14},         {"ITEditors", 15},
    {"ITTopography", 16},     {"ITUnmanned", 17},       {"ITLowPriority", 18},    {"ITStructure", 19},
    {"ITBiological", 20},     {"ITVegetation", 21},     {"ITSoldier", 22},        {"ITObstructedView", 23},
    {"ITNoTemperature", 24},  {"ITNoRender", 25},       {"ITNoChildRender", 26},  {"ITScaleRender", 27},
    {"ITSampling", 28},       {"ITTargetTemperature", 29},
};
// An unknown word becomes -1, below the named values 0 to 29. Writing -1 back prints nothing and
// warns.
const EnumForm c_informationType = {c_informationTypes, countOf(c_informationTypes), nullptr, 0, -1,
                                    " is not a known InformationType", "Error: Unknown InformationType", false};

// The numbers have gaps: 30 to 43, 49 and 52 to 54 have no word, so the writer warns for them. The
// values are written out for this reason and do not follow from a row's place.
const Word c_playerInputs[] = {
    {"PIYaw", 0},          {"PIPitch", 1},         {"PIRoll", 2},          {"PIThrottle", 3},
    {"PIMouseLookX", 4},   {"PIMouseLookY", 5},    {"PICameraX", 6},       {"PICameraY", 7},
    {"PIFire", 8},         {"PIAction", 9},        {"PIUse", 10},          {"PIMouseLook", 11},
    {"PIWalk", 12},        {"PIRun", 13},          {"PIMenuSelect1", 14},  {"PIMenuSelect2", 15},
    {"PIMenuSelect3", 16}, {"PIMenuSelect4", 17},  {"PIMenuSelect5", 18},  {"PIMenuSelect6", 19},
    {"PIMenuSelect7", 20}, {"PIMenuSelect8", 21},  {"PIMenuSelect9", 22},  {"PIAltFire", 23},
    {"PIReload", 24},      {"PIDrop", 25},         {"PIToggleCameraMode", 26}, {"PIToggleCamera", 27},
    {"PILie", 28},         {"PICrouch", 29},       {"PISayAll", 44},       {"PISayTeam", 45},
    {"PINextItem", 46},    {"PIPrevItem", 47},     {"PICommunication", 48}, {"PIMap", 50},
    {"PIZoomMap", 51},     {"PINone", 55},
};
const EnumForm c_playerInput = {c_playerInputs, countOf(c_playerInputs), nullptr, 0, -1,
                                " is not a known PlayerInputMap", "Error: Unknown PlayerInputMap", false};

const Word c_treeNodes[] = {
    {"TTNTop", 0},
    {"TTNDynamic", 1},
    {"TTNStatic", 2},
    {"TTNFriendly", 3},
    {"TTNHostile", 4},
    {"TTNTactical", 5},
    {"TTNStrategic", 6},
    {"TTNFriendGroundAndNaval", 7},
    {"TTNHostileGroundAndNaval", 8},
    {"TTNFriendArtillery", 9},
    {"TTNHostileArtillery", 10},
    {"TTNFriendGround", 11},
    {"TTNFriendNaval", 12},
    {"TTNFriendAir", 13},
    {"TTNHostileGround", 14},
    {"TTNHostileAir", 15},
    {"TTNHostileNaval", 16},
    {"TTNFriendGroundFixed", 17},
    {"TTNFriendGroundMobile", 18},
    {"TTNFriendNavalFixed", 19},
    {"TTNFriendNavalMobile", 20},
    {"TTNFriendAirFixed", 21},
    {"TTNFriendAirMobile", 22},
    {"TTNHostileGroundFixed", 23},
    {"TTNHostileGroundMobile", 24},
    {"TTNHostileNavalFixed", 25},
    {"TTNHostileNavalMobile", 26},
    {"TTNHostileAirFixed", 27},
    {"TTNHostileAirMobile", 28},
    {"TTNDefensivePos", 29},
    {"TTNTopography", 30},
    {"TTNEditors", 31},
    {"TTNFixedWeapons", 32},
    {"TTNAirfield", 33},
    {"TTNProduction", 34},
    {"TTNRadar", 35},
    {"TTNTransportation", 36},
    {"TTNControlPoint", 37},
    {"TTNSupplies", 38},
    {"TTNSuppliesRepair", 39},
    {"TTNSuppliesAmmunition", 40},
};
// The words cover 0 to 40 without a gap, and -1 marks an unknown one, so code that uses the node
// as an index has to test for it.
const EnumForm c_treeNode = {c_treeNodes, countOf(c_treeNodes), nullptr, 0, -1,
                             " is not a known TemperatureTreeNode", "Error: Unknown TemperatureTreeNode", false};

// The count of types has a row too, so that the value read from All can be printed; it comes out
// as CSTNumberOfTypes.
const Word c_strengthNames[] = {
    {"CSTInfantry", 0}, {"CSTLightArmour", 1}, {"CSTHeavyArmour", 2}, {"CSTNavalArmour", 3},
    {"CSTSubmarine", 4}, {"CSTAir", 5},        {"CSTNumberOfTypes", 6},
};
// Digits, names without the prefix and a second spelling of infantry. So 2, HeavyArmour and
// CSTHeavyArmour all read as 2, and that is printed as CSTHeavyArmour.
const Word c_strengthWords[] = {
    {"0", 0}, {"CSTInfantery", 0}, {"Infantry", 0}, {"Infantery", 0}, {"1", 1},        {"LightArmour", 1},
    {"2", 2}, {"HeavyArmour", 2},  {"3", 3},        {"NavalArmour", 3}, {"4", 4},      {"Submarine", 4},
    {"5", 5}, {"Air", 5},          {"All", 6},
};
// The fallback is the same value that All gives, 6; after an unknown word only the warning tells
// the two apart.
const EnumForm c_strength = {c_strengthNames, countOf(c_strengthNames), c_strengthWords, countOf(c_strengthWords),
                             CSTNumberOfTypes, " is an unknown Combat Strength Type.",
                             " is an unknown Combat Strength Type", true};

const Word c_conditionTypes[] = {{"Constant", 0}, {"Homogeneous", 1}, {"Heterogeneous", 2}};
// The names cover 0 to 2 and an unknown word becomes 4. Writing that value prints no word and
// warns "Error: 4 is an unknown Condition Type".
const EnumForm c_conditionType = {c_conditionTypes, countOf(c_conditionTypes), nullptr, 0, 4,
                                  " is an unknown ConditionType.", " is an unknown Condition Type", true};

const Word c_conditionStrengths[] = {{"Required", 0}, {"RequiredPositive", 1}, {"RequiredNegative", 2},
                                     {"Advisory", 3}, {"AdvisoryPositive", 4}, {"AdvisoryNegative", 5}};
// The fallback 6 is one past the last strength, so a bad word cannot be mistaken for Required,
// which is 0.
const EnumForm c_conditionStrength = {c_conditionStrengths, countOf(c_conditionStrengths), nullptr, 0, 6,
                                      " is an unknown ConditionStrength.", " is an unknown Condition Strength",
                                      true};

const Word c_compareTypes[] = {{"Crisp", 0}, {"Fuzzy", 1}, {"FuzzySqr", 2}};
// Here too an unknown word gets the first number after the names, 3.
const EnumForm c_compareType = {c_compareTypes, countOf(c_compareTypes), nullptr, 0, 3,
                                " is an unknown CompareType.", " is an unknown CompareType", true};

const Word c_conditionSides[] = {{"Friendly", 0}, {"Enemy", 1}, {"Both", 2}};
const EnumForm c_conditionSide = {c_conditionSides, countOf(c_conditionSides), nullptr, 0, 3,
                                  " is an unknown ConditionSide.", " is an unknown CompareSide", true};

// Three groups of three: plain, quotient and difference, each with its form alone, its greater and
// its smaller one. The signs below follow the same order.
const Word c_compareNames[] = {{"Equal", 0},           {"EqualGreater", 1},    {"EqualSmaller", 2},
                               {"Quotient", 3},        {"QuotientGreater", 4}, {"QuotientSmaller", 5},
                               {"Difference", 6},      {"DifferenceGreater", 7}, {"DifferenceSmaller", 8}};
// A sign has to be written without a blank inside, because the reader takes one word up to the
// next blank: >/ gives 4, but > / would be read as the unknown word > and leave / in the stream.
const Word c_compareWords[] = {{"=", 0}, {">=", 1}, {"<=", 2}, {"/", 3}, {">/", 4},
                               {"</", 5}, {"-", 6}, {">-", 7}, {"<-", 8}};
const EnumForm c_compare = {c_compareNames, countOf(c_compareNames), c_compareWords, countOf(c_compareWords), 9,
                            " is an unknown Compare.", " is an unknown Compare", true};

// No rows exist for 0, 21 and 25. Words are looked up in their own enumeration's table only:
// Neutral is 26 here but 2 as a status, and ControlPoint is 16 here but 18 as a conditional.
const Word c_objectTypes[] = {
    {"Flank", 1},           {"Centre", 2},       {"Base", 3},          {"Close", 4},        {"Remote", 5},
    {"AirSpawner", 6},      {"LandSpawner", 7},  {"NavalSpawner", 8},  {"SoldierSpawner", 9},
    {"StrongPoint", 10},    {"ChokePoint", 11},  {"Bridge", 12},       {"AirField", 13},    {"SupplyPoint", 14},
    {"Route", 15},          {"ControlPoint", 16}, {"North", 17},       {"West", 18},        {"South", 19},
    {"East", 20},           {"Front", 22},       {"Safe", 23},         {"Enemy", 24},       {"Neutral", 26},
};
const EnumForm c_objectType = {c_objectTypes, countOf(c_objectTypes), nullptr, 0, 27, " is an unknown Compare.",
                               " is an unknown Compare", true};

const Word c_conditionals[] = {
    {"Carrier", 0},
    {"BattleShip", 1},
    {"LCVP", 2},
    {"Naval", 3},
    {"Bomber", 4},
    {"Fighter", 5},
    {"AntiAir", 6},
    {"Air", 7},
    {"Infantery", 8},
    {"Artillery", 9},
    {"AntiTank", 10},
    {"HeavyAttack", 11},
    {"FastAttack", 12},
    {"Security", 13},
    {"AverageStrategicStrength", 14},
    {"AttackStrategicStrength", 15},
    {"DefenceStrategicStrength", 16},
    {"Ticket", 17},
    {"ControlPoint", 18},
    {"Time", 19},
    {"StartTime", 20},
    {"Attacks", 21},
    {"Defences", 22},
    {"NumberOfFriendlyAreas", 23},
    {"NumberOfNeutralAreas", 24},
    {"NumberOfHostileAreas", 25},
    {"Flank", 26},
    {"Base", 27},
    {"Close", 28},
    {"Centre", 29},
    {"Remote", 30},
    {"Route", 31},
    {"Bridge", 32},
    {"North", 33},
    {"West", 34},
    {"South", 35},
    {"East", 36},
    {"FrontFlank", 37},
    {"FrontBase", 38},
    {"FrontClose", 39},
    {"FrontCentre", 40},
    {"FrontRemote", 41},
    {"FrontNeutral", 42},
    {"Front", 43},
    {"Safe", 44},
    {"EnemyObject", 45},
    {"UnReachable", 46},
    {"UnitConstant", 47},
};
// HeavyNaval is the word that reads as 1, the value printed as BattleShip. Infantry is a second
// spelling for 8.
const Word c_conditionalWords[] = {{"HeavyNaval", 1}, {"Infantry", 8}};
// The last field keeps BattleShip from being read although the writer prints it for 1. Text
// written for that value therefore does not read back: it gives 48 and a warning, while HeavyNaval
// gives 1.
const EnumForm c_conditional = {c_conditionals, countOf(c_conditionals), c_conditionalWords,
                                countOf(c_conditionalWords), 48, " is an unknown Conditional.",
                                " is an unknown Conditional", true, nullptr, "BattleShip"};

const Word c_kitNames[] = {{"KTScout", 0}, {"KTAssault", 1}, {"KTAT", 2},
                           {"KTMedic", 3}, {"KTEngineer", 4}, {"KTRocketPack", 5}};
// Each kit can be given without its prefix or by its digit, so KTMedic, Medic and 3 all read as 3.
const Word c_kitWords[] = {{"Scout", 0}, {"0", 0},        {"Assault", 1}, {"1", 1},  {"AT", 2},
                           {"2", 2},     {"Medic", 3},    {"3", 3},       {"Engineer", 4}, {"4", 4},
                           {"RocketPack", 5}, {"5", 5}};
// An unknown word is warned of and gives KTNoKit, which has no name of its own in the tables.
const EnumForm c_kit = {c_kitNames, countOf(c_kitNames), c_kitWords, countOf(c_kitWords), KTNoKit,
                        " is an unknown ConditionSide.", " is an unknown CompareSide", true};

const Word c_lodNames[] = {{"BLLFull", 0}, {"BLLMedium", 1}, {"BLLLight", 2}, {"BLLNone", 3}};
const Word c_lodWords[] = {{"Full", 0}, {"0", 0}, {"Medium", 1}, {"1", 1}, {"Light", 2}, {"2", 2}, {"None", 3}};
// An unknown word gives BLLNone, after a warning.
const EnumForm c_lod = {c_lodNames, countOf(c_lodNames), c_lodWords, countOf(c_lodWords), BLLNone,
                        " is an unknown ConditionSide.", " is an unknown CompareSide", true};

const Word c_statementNames[] = {
    {"BAPSTParallel", 0},         {"BAPSTSerial", 1},          {"BAPSTPlanEnd", 2},
    {"BAPSTIf", 3},               {"BAPSTWait", 4},            {"BAPSTWhile", 5},
    {"BAPSTAimAt", 6},            {"BAPSTMoveTo", 7},          {"BAPSTMoveToDirection", 8},
    {"BAPSTMoveToObject", 9},     {"BAPSTTrigger", 10},        {"BAPSTTriggerContinously", 11},
    {"BAPSTIdle", 12},            {"BAPSTResetControls", 13},  {"BAPSTInfoWrapper", 14},
    {"BAPSTAimingWrapper", 15},   {"BAPSTFinishedWrapper", 16}, {"BAPSTWeaponWrapper", 17},
    {"BAPSTSense", 18},           {"BAPSTLookAt", 19},         {"BAPSTTurn", 20},
    {"BAPSTRoll3d", 21},          {"BAPSTSoldierPose", 22},    {"BAPSTUpdateVehicle", 23},
    {"BAPSTChangeWeapon", 24},    {"BAPSTICChangeVehicle", 25}, {"BAPSTICScout", 26},
    {"BAPSTICTurnLock", 27},      {"BAPSTEvaluate", 28},       {"BAPSTNotifyBot", 29},
    {"BAPSTPhysicsEnable", 30},
};
// The short forms; value 6 is spelled "AImAt".
const Word c_statementWords[] = {
    {"Parallel", 0},        {"Serial", 1},          {"PlanEnd", 2},         {"If", 3},
    {"Wait", 4},            {"While", 5},           {"AImAt", 6},           {"MoveTo", 7},
    {"MoveToDirection", 8}, {"MoveToObject", 9},    {"Trigger", 10},        {"TriggerContinously", 11},
    {"Idle", 12},           {"ResetControls", 13},  {"InfoWrapper", 14},    {"AimingWrapper", 15},
    {"FinishedWrapper", 16}, {"WeaponWrapper", 17}, {"Sense", 18},          {"LookAt", 19},
    {"Turn", 20},           {"Roll3d", 21},         {"SoldierPose", 22},    {"UpdateVehicle", 23},
    {"ChangeWeapon", 24},   {"ChangeVehicle", 25},  {"Scout", 26},          {"TurnLock", 27},
    {"Evaluate", 28},       {"NotifyBot", 29},      {"PhysicsEnable", 30},
};
// The short words drop the BAPST prefix, and for 25 to 27 the IC after it as well:
// BAPSTICChangeVehicle is ChangeVehicle. They are matched exactly, so the spellings AImAt and
// TriggerContinously have to be used as they stand.
const EnumForm c_statement = {c_statementNames, countOf(c_statementNames), c_statementWords,
                              countOf(c_statementWords), BAPSTNumberOfTypes, " is an unknown ConditionSide.",
                              " is an unknown CompareSide", true};

const Word c_zoneNames[] = {{"LZXMin", 0}, {"LZZMin", 1}, {"LZXMax", 2}, {"LZZMax", 3}, {"LZUndefined", 4}};
// Both -1 and 4 read as undefined, so a script that writes -1 for no direction gets LZUndefined
// without a warning.
const Word c_zoneWords[] = {{"XMin", 0}, {"0", 0}, {"ZMin", 1}, {"1", 1},  {"XMax", 2},
                            {"2", 2},    {"ZMax", 3}, {"3", 3}, {"Undefined", 4}, {"-1", 4}, {"4", 4}};
// An unknown word ends at LZUndefined too, but with a warning.
const EnumForm c_zone = {c_zoneNames, countOf(c_zoneNames), c_zoneWords, countOf(c_zoneWords), LZUndefined,
                         " is an unknown ConditionSide.", " is an unknown LandingZoneDirection", true};

// Not a run of numbers: 3 to 7, 14 and 18 are among those without a word. RMUnitSpotted and
// RMShipSpotted both read as 17, so the two cannot be told apart after reading.
const Word c_radioNames[] = {
    {"RMRoger", 1},
    {"RMNegative", 2},
    {"RMPickup", 8},
    {"RMReinforcement", 9},
    {"RMAntitankSupport", 10},
    {"RMNavalSupport", 11},
    {"RMAirSupport", 12},
    {"RMArtilleryReady", 13},
    {"RMArmorSpotted", 15},
    {"RMInfantrySpotted", 16},
    {"RMUnitSpotted", 17},
    {"RMShipSpotted", 17},
    {"RMSubmarineSpotted", 19},
    {"RMAirplaneSpotted", 20},
    {"RMScoutSpotted", 21},
    {"RMControlPoint1", 22},
    {"RMControlPoint2", 23},
    {"RMControlPoint3", 24},
    {"RMControlPoint4", 25},
    {"RMControlPoint5", 26},
    {"RMControlPoint6", 27},
    {"RMControlPoint7", 28},
    {"RMLocalDefending", 29},
    {"RMLocalAttacking", 30},
    {"RMLocalRoger", 31},
    {"RMLocalNegative", 32},
    {"RMLocalWait", 36},
    {"RMLocalFire", 37},
    {"RMLocalHoldFire", 38},
    {"RMLocalFireInHole", 39},
    {"RMLocalMedic", 40},
    {"RMLocalTakeCover", 41},
    {"RMLocalBailOut", 42},
    {"RMLocalCoverMe", 43},
    {"RMLocalHoldPosition", 44},
    {"RMLocalYouTakePoint", 45},
    {"RMLocalFallBack", 46},
    {"RMLocalStickTogether", 47},
    {"RMLocalFollowMe", 48},
    {"RMLocalGo", 49},
    {"RMControlPointAuto", 50},
    {"RMLocalGetIn", 51},
    {"RMLocalCheckYourSix", 52},
    {"RMLocalAbandonShip", 53},
    {"RMLocalNeedRepairs", 54},
    {"RMArtillerySupport", 59},
    {"RMNumberOfRadioMessages", 60},
};
// Unknown words become RMNone without a message. The fields for writing merely complete the form,
// since radio messages get a reader below but no writer.
const EnumForm c_radio = {c_radioNames, countOf(c_radioNames), nullptr, 0, RMNone, nullptr, "", false};

const Word c_statusNames[] = {{"Owned", 0}, {"Hostile", 1}, {"Neutral", 2}, {"Unknown", 3}};
// Reading falls back to 3 silently. Writing a number without a name, say 7, warns and then prints
// Unknown, so the output still holds a word, which reads back as 3.
const EnumForm c_status = {c_statusNames, countOf(c_statusNames), nullptr, 0, 3, nullptr, " is an unknown Status",
                           true, "Unknown"};

} // namespace

// From here on the enumeration's type picks the form. A new enumeration needs its tables, a form
// and its operators here; pairing a type with another's form would still compile, because the
// templates take any form.
std::istream& operator>>(std::istream& in, InformationType& value) { return read(in, c_informationType, value); }
std::ostream& operator<<(std::ostream& out, InformationType value) { return write(out, c_informationType, value); }
std::istream& operator>>(std::istream& in, TemperatureTreeNode& value) { return read(in, c_treeNode, value); }
std::ostream& operator<<(std::ostream& out, TemperatureTreeNode value) { return write(out, c_treeNode, value); }
std::istream& operator>>(std::istream& in, CombatStrengthType& value) { return read(in, c_strength, value); }
std::ostream& operator<<(std::ostream& out, CombatStrengthType value) { return write(out, c_strength, value); }
std::istream& operator>>(std::istream& in, ConditionType& value) { return read(in, c_conditionType, value); }
std::ostream& operator<<(std::ostream& out, ConditionType value) { return write(out, c_conditionType, value); }
std::istream& operator>>(std::istream& in, ConditionStrength& value) { return read(in, c_conditionStrength, value); }
std::ostream& operator<<(std::ostream& out, ConditionStrength value) { return write(out, c_conditionStrength, value); }
std::istream& operator>>(std::istream& in, CompareType& value) { return read(in, c_compareType, value); }
std::ostream& operator<<(std::ostream& out, CompareType value) { return write(out, c_compareType, value); }
std::istream& operator>>(std::istream& in, ConditionSide& value) { return read(in, c_conditionSide, value); }
std::ostream& operator<<(std::ostream& out, ConditionSide value) { return write(out, c_conditionSide, value); }
std::istream& operator>>(std::istream& in, Compare& value) { return read(in, c_compare, value); }
std::ostream& operator<<(std::ostream& out, Compare value) { return write(out, c_compare, value); }
std::istream& operator>>(std::istream& in, StrategicObjectType& value) { return read(in, c_objectType, value); }
std::ostream& operator<<(std::ostream& out, StrategicObjectType value) { return write(out, c_objectType, value); }
std::istream& operator>>(std::istream& in, Conditional& value) { return read(in, c_conditional, value); }
std::ostream& operator<<(std::ostream& out, Conditional value) { return write(out, c_conditional, value); }
std::istream& operator>>(std::istream& in, KitType& value) { return read(in, c_kit, value); }
std::ostream& operator<<(std::ostream& out, KitType value) { return write(out, c_kit, value); }
std::istream& operator>>(std::istream& in, BotLodLevel& value) { return read(in, c_lod, value); }
std::ostream& operator<<(std::ostream& out, BotLodLevel value) { return write(out, c_lod, value); }
std::istream& operator>>(std::istream& in, BAPStatementType& value) { return read(in, c_statement, value); }
std::ostream& operator<<(std::ostream& out, BAPStatementType value) { return write(out, c_statement, value); }
std::istream& operator>>(std::istream& in, LandingZoneDirection& value) { return read(in, c_zone, value); }
std::ostream& operator<<(std::ostream& out, LandingZoneDirection value) { return write(out, c_zone, value); }
std::istream& operator>>(std::istream& in, RadioMessage& value) { return read(in, c_radio, value); }
std::istream& operator>>(std::istream& in, MapStatus& value) { return read(in, c_status, value); }
std::ostream& operator<<(std::ostream& out, MapStatus value) { return write(out, c_status, value); }

// A named function in place of an operator: the type belongs to kov2::io, and an operator declared
// in this namespace would not be found through the argument's own namespace.
std::istream& readPlayerInputMap(std::istream& in, kov2::io::PlayerInputMap& value)
{
    return read(in, c_playerInput, value);
}

// Numbers in the gaps of the input table print nothing and are warned of, so they cannot be read
// back.
std::ostream& writePlayerInputMap(std::ostream& out, kov2::io::PlayerInputMap value)
{
    return write(out, c_playerInput, value);
}

namespace {

// The list readers' common course: read an item, append it, stop before a
// blank or at the end, else skip the one separator and read on.
template <class Item, class List, class ReadItem>
std::istream& readList(std::istream& in, List& list, ReadItem readItem)
{
    // The old content goes first, so after a failed read the list holds just the items read in
    // this call.
    list.clear();
    for (;;) {
        Item item{};
        // Ends with the stream failed but the earlier items kept. This is also the course for a
        // trailing separator: 4/7/ gives 4 and 7, then fails on the missing third number.
        if (!readItem(in, item))
            return in;
        list.push_back(item);
        // Looks at the next character without taking it, so the blank that ends a list stays in
        // the stream for the next reader.
        int next = in.peek();
        if (next == std::char_traits<char>::eof() || next == ' ')
            return in;
        // Whatever single character stands here is taken as the separator, with no check of which
        // one it is. From 4/7/9 12 the list gets 4, 7 and 9, and 12 is left for later.
        in.get();
    }
}

} // namespace

// The number reader stops at the first character that is not part of a number, which then becomes
// the separator for readList.
std::istream& readNumberList(std::istream& in, std::vector<uint32_t>& list)
{
    return readList<uint32_t>(in, list, [](std::istream& s, uint32_t& n) { return bool(s >> n); });
}

// How a point is written is up to the engine's own reader of Vec2; readList looks only at the
// character after a whole point.
std::istream& readPointList(std::istream& in, std::list<kov2::Vec2>& list)
{
    return readList<kov2::Vec2>(in, list, [](std::istream& s, kov2::Vec2& p) { return bool(s >> p); });
}

} // namespace tovi::tw::ai

namespace tovi::tw {

namespace {

// The width of the rows of a brush word, or 0 when its slashes do not cut it
// into rows of one width.
size_t brushRowWidth(const std::string& word, size_t& rows)
{
    // Only the places of the slashes are tested here; the other characters are checked by the
    // brush reader.
    size_t first = word.find('/');
    rows = 1;
    if (first == std::string::npos)
        return word.size();
    // The length of the first row is the measure for the rest. A word that begins with a slash has
    // width 0 and so counts as malformed.
    size_t width = first;
    size_t slash = first;
    for (size_t next = word.find('/', slash + 1); next != std::string::npos; next = word.find('/', slash + 1)) {
        // Equal rows put each slash exactly width + 1 after the one before. When that fails, rows
        // holds a partial count, which the caller must not use.
        if (next != slash + width + 1)
            return 0;
        slash = next;
        ++rows;
    }
    ++rows;
    // The last row is measured against the end of the word: in that example 11 - 7 - 1 = 3, equal
    // to the width, so 3 is returned.
    return word.size() - slash - 1 == width ? width : 0;
}

} // namespace

std::istream& operator>>(std::istream& in, Brush& brush)
{
    std::string word;
    // Without a word the stream is failed and the brush keeps its former size and cells.
    if (!(in >> word))
        return in;
    size_t rows = 1;
    size_t width = brushRowWidth(word, rows);
    // Rows of unequal length do not fail the stream or give a warning: the brush becomes a single
    // set cell, so that it is still usable.
    if (width == 0) {
        brush.size(1, 1);
        brush.setCell(0, 0);
        return in;
    }
    // The size has to be set before the cells. Since the rows were found to be of one width, x and
    // y in the loop below stay inside it.
    brush.size(uint32_t(width), uint32_t(rows));
    uint32_t x = 0;
    uint32_t y = 0;
    for (char c : word) {
        // A slash starts the next row and is no cell itself, so it skips the step of x at the end
        // of the loop.
        if (c == '/') {
            x = 0;
            ++y;
            continue;
        }
        // Only a star writes a cell; for a dash the cell keeps what the call of size left in it.
        if (c == '*') {
            brush.setCell(x, y);
        } else if (c != '-') {
            kov2::DebugMessage(kov2::DTWarning, ai::c_aiStreamOperatorsSource, __LINE__)
                << "Error in brushdefinition, expected *,- or / characters";
            // A wrong character ends the reading with the stream still good. The brush keeps its
            // full size and the cells set so far: **x- sets the first two of four.
            return in;
        }
        ++x;
    }
    return in;
}

std::ostream& operator<<(std::ostream& out, const Brush& brush)
{
    // The inverse of the reader, row by row, with a star for a set cell and a dash for the others.
    // A brush of height 0 prints nothing.
    for (uint32_t y = 0; y < brush.getHeight(); ++y) {
        // The slash goes before each row but the first, so none trails at the end; the reader
        // would take a trailing one as the start of an empty row and reject the shape.
        if (y > 0)
            out << '/';
        for (uint32_t x = 0; x < brush.getWidth(); ++x)
            out << (brush.getCell(x, y) ? '*' : '-');
    }
    return out;
}

} // namespace tovi::tw
