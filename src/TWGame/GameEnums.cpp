#include "TWGame/GameEnums.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_sourcePath = "TWMainNewRend\\Module";

const char* const c_gamePlayModeNames[] = {"GPM_CTF", "GPM_CQ", "GPM_TDM", "GPM_COOP", "GPM_OBJECTIVEMODE"};
const char* const c_connectionTypeNames[] = {"CTConnecting",   "CTModem28Kbps", "CTModem56Kbps",
                                             "CTCable128Kbps", "CTCable256Kbps", "CTLanT1"};

// The first word of the text: blanks before it skipped, ended by a blank.
std::string firstWord(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r\n\v\f");
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_first_of(" \t\r\n\v\f", begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

} // namespace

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

KitType readKitType(const std::string& text)
{
    struct Kit {
        KitType type;
        const char* names[3];
    };
    // Tried in this order; the names are all distinct, so the order only
    // matters for speed.
    static const Kit kits[] = {
        {KTMedic, {"KTMedic", "Medic", "3"}},   {KTEngineer, {"KTEngineer", "Engineer", "4"}},
        {KTScout, {"KTScout", "Scout", "0"}},   {KTAT, {"KTAT", "AT", "2"}},
        {KTAssault, {"KTAssault", "Assault", "1"}}, {KTRocketPack, {"KTRocketPack", "RocketPack", "5"}},
    };
    const std::string word = firstWord(text);
    for (const Kit& kit : kits)
        for (const char* name : kit.names)
            if (word == name)
                return kit.type;
    DebugMessage(DTWarning, c_sourcePath, __LINE__) << "Error: " << word << " is an unknown kittype.";
    return KTUnknown;
}

} // namespace tovi::tw
