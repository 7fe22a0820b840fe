#include "TWGame/GameEnums.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_gameEnumsSource = "TWMainNewRend\\Module";

const char* const c_gamePlayModeNames[] = {"GPM_CTF", "GPM_CQ", "GPM_TDM", "GPM_COOP", "GPM_OBJECTIVEMODE"};
const char* const c_connectionTypeNames[] = {"CTConnecting",   "CTModem28Kbps", "CTModem56Kbps",
                                             "CTCable128Kbps", "CTCable256Kbps", "CTLanT1"};

} // namespace

const char* gamePlayModeScript(int mode)
{
    static const char* const scripts[] = {"ctf.con", "conquest.con", "tdm.con", "coop.con", "ObjectiveMode.con"};
    return mode >= GPM_CTF && mode <= GPM_OBJECTIVEMODE ? scripts[mode - GPM_CTF] : nullptr;
}

std::string gamePlayModeName(int mode)
{
    if (mode < GPM_CTF || mode > GPM_OBJECTIVEMODE)
        return "GPM_CQ";
    return c_gamePlayModeNames[mode - GPM_CTF];
}

GamePlayMode readGamePlayMode(const std::string& text)
{
    const std::string word = firstWord(text);
    for (int mode = GPM_CTF; mode <= GPM_OBJECTIVEMODE; ++mode)
        if (word == c_gamePlayModeNames[mode - GPM_CTF])
            return static_cast<GamePlayMode>(mode);
    return GPM_CQ;
}

namespace {
const char* const c_gameModeNames[] = {"GMSingle", "GMClient", "GMServer", "GMClientServer"};
} // namespace

std::string gameModeName(int mode)
{
    if (mode < GMSingle || mode > GMClientServer)
        return "GMInvalid";
    return c_gameModeNames[mode];
}

TWGameMode readGameMode(const std::string& text)
{
    const std::string word = firstWord(text);
    for (int mode = GMSingle; mode <= GMClientServer; ++mode)
        if (word == c_gameModeNames[mode])
            return static_cast<TWGameMode>(mode);
    return GMInvalid;
}

std::string connectionTypeName(int type)
{
    if (type < CTConnecting || type > CTLanT1)
        return "CTNumTypes";
    return c_connectionTypeNames[type];
}

ConnectionType readConnectionType(const std::string& text)
{
    const std::string word = firstWord(text);
    for (int type = CTConnecting; type <= CTLanT1; ++type)
        if (word == c_connectionTypeNames[type])
            return static_cast<ConnectionType>(type);
    return CTNumTypes;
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
    out += c_kits[type].names[0];
}

} // namespace tovi::tw
