/*
 * Converts play modes, game modes, connection types and kit types between their enum values and
 * the words used in text. The first three kinds share two templates, nameIn for writing and
 * valueIn for reading, which work on tables indexed by distance from the enum's first value.
 * Unknown input there silently becomes a fallback, while the kit functions log a Warning.
 */
#include "TWGame/GameEnums.h"

#include <iterator>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_gameEnumsSource = "TWMainNewRend\\Module";

const char* const c_gamePlayModeNames[] = {"GPM_CTF", "GPM_CQ", "GPM_TDM", "GPM_COOP", "GPM_OBJECTIVEMODE"};
const char* const c_gameModeNames[] = {"GMSingle", "GMClient", "GMServer", "GMClientServer"};
const char* const c_connectionTypeNames[] = {"CTConnecting",   "CTModem28Kbps", "CTModem56Kbps",
                                             "CTCable128Kbps", "CTCable256Kbps", "CTLanT1"};
// These asserts catch a missing or extra name but not two swapped ones, so table order must follow
// the enum by hand.
static_assert(std::size(c_gamePlayModeNames) == GPM_OBJECTIVEMODE - GPM_CTF + 1);
static_assert(std::size(c_gameModeNames) == GMClientServer - GMSingle + 1);
static_assert(std::size(c_connectionTypeNames) == CTLanT1 - CTConnecting + 1);

// The name of a value in a table of names from the value first on; the
// fallback for a value outside it.
template <size_t N>
std::string nameIn(const char* const (&names)[N], int first, int value, const char* fallback)
{
    // With first GPM_CTF, the value GPM_CTF + 2 gives names[2], "GPM_TDM"; the range test runs
    // before the subtraction is used as an index.
    return value >= first && value < first + int(N) ? names[value - first] : fallback;
}

// The value the text's first word names in the table; the fallback for any other word.
template <class E, size_t N>
E valueIn(const char* const (&names)[N], E first, const std::string& text, E fallback)
{
    const std::string word = firstWord(text);
    for (size_t i = 0; i < N; ++i)
        if (word == names[i])
            return static_cast<E>(first + int(i));
    return fallback;
}

} // namespace

const char* gamePlayModeScript(int mode)
{
    // Keeps the order and length of c_gamePlayModeNames, because the range check below relies on
    // the enum's ends and not on this table's size.
    static const char* const scripts[] = {"ctf.con", "conquest.con", "tdm.con", "coop.con", "ObjectiveMode.con"};
    return mode >= GPM_CTF && mode <= GPM_OBJECTIVEMODE ? scripts[mode - GPM_CTF] : nullptr;
}

std::string gamePlayModeName(int mode) { return nameIn(c_gamePlayModeNames, GPM_CTF, mode, "GPM_CQ"); }

GamePlayMode readGamePlayMode(const std::string& text)
{
    // An unknown word also yields GPM_CQ, so a caller cannot tell a misspelling from a real
    // "GPM_CQ".
    return valueIn(c_gamePlayModeNames, GPM_CTF, text, GPM_CQ);
}

std::string gameModeName(int mode) { return nameIn(c_gameModeNames, GMSingle, mode, "GMInvalid"); }

// "GMInvalid" is not in the table, yet it reads back correctly because it is the fallback in both
// directions.
TWGameMode readGameMode(const std::string& text) { return valueIn(c_gameModeNames, GMSingle, text, GMInvalid); }

std::string connectionTypeName(int type) { return nameIn(c_connectionTypeNames, CTConnecting, type, "CTNumTypes"); }

ConnectionType readConnectionType(const std::string& text)
{
    return valueIn(c_connectionTypeNames, CTConnecting, text, CTNumTypes);
}

namespace {

struct KitNames {
    KitType type;
    const char* names[3];
};
// In value order; the first name is the one written.
const KitNames c_kits[] = {
    {KTScout, {"KTScout", "Scout", "0"}},     {KTAssault, {"KTAssault", "Assault", "1"}},
    {KTAT, {"KTAT", "AT", "2"}},              {KTMedic, {"KTMedic", "Medic", "3"}},
    {KTEngineer, {"KTEngineer", "Engineer", "4"}}, {KTRocketPack, {"KTRocketPack", "RocketPack", "5"}},
};

} // namespace

KitType readKitType(const std::string& text)
{
    const std::string word = firstWord(text);
    for (const KitNames& kit : c_kits)
        for (const char* name : kit.names)
            if (word == name)
                return kit.type;
    DebugMessage(DTWarning, c_gameEnumsSource, __LINE__) << "Error: " << word << " is an unknown kittype.";
    return KTUnknown;
}

void writeKitType(std::string& out, int type)
{
    if (type < KTScout || type > KTRocketPack) {
        DebugMessage(DTWarning, c_gameEnumsSource, __LINE__) << "Error: " << type << " is an unknown kittype.";
        return;
    }
    // The type is the index itself, so c_kits needs one row per value, starting at 0; an unknown
    // type has already returned with out unchanged.
    out += c_kits[type].names[0];
}

} // namespace tovi::tw
