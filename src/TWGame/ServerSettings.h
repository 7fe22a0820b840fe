/*
 * The server settings record that Setup holds: what a hosted or dedicated
 * server runs with. The game.server... console commands edit it, the
 * settings file "Settings/ServerSettings.con" is made of those commands,
 * and a game start hands the values to the game server:
 *
 *     std::string text = formatServerSettings(settings);  // the file's lines
 *
 * Texts written between double quotes (name, passwords, welcome lines) and
 * the address must hold no double quote and no control character, or the
 * written line would read back as something else: isSafeQuotedSetting.
 */
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "TWGame/GameEnums.h"

namespace tovi::tw {

struct ServerSettings {
    static constexpr int c_welcomeLines = 10;
    static constexpr size_t c_maxNameLength = 31;
    static constexpr size_t c_maxPasswordLength = 30;
    // The longest game time whose seconds a time limit holds (32 bits).
    static constexpr int c_maxGameTimeMinutes = 0x7fffffff / 60;

    std::string serverName;
    bool dedicated = false;
    int listedGamePlayMode = GPM_CQ;
    int gameTime = 0;
    int maxPlayers = 32;
    int scoreLimit = 0;
    int numberOfRounds = 5;
    int spawnTime = 20;
    int spawnDelay = 3;
    int gameStartDelay = 20;
    int roundStartDelay = 10;
    int soldierFriendlyFire = 100;
    int vehicleFriendlyFire = 100;
    int ticketRatio = 100;
    bool internet = true;
    int alliedTeamRatio = 1;
    int axisTeamRatio = 1;
    int coopAiSkill = 75;
    int coopCpu = 20;
    std::string password;
    std::string reservedPassword;
    int numReservedSlots = 0;
    bool autoBalanceTeams = false;
    int nameTagDistance = 50;
    int nameTagDistanceScope = 300;
    int bandwidthChokeLimit = 0;
    ConnectionType maxAllowedConnectionType = CTLanT1;
    bool allowNoseCam = true;
    bool freeCamera = false;
    bool externalViews = true;
    float kickBack = 0.0f;
    float kickBackOnSplash = 0.0f;
    int soldierFriendlyFireOnSplash = 100;
    int vehicleFriendlyFireOnSplash = 100;
    std::string welcomeLines[c_welcomeLines];
    int welcomeLineCount = 0;
    std::string serverIP;
    int serverPort = 14567;
    bool hitIndication = true;
    bool tkPunishMode = false;
    bool crossHairCenterPoint = true;
    int deathCameraType = 1;
    int contentCheck = 0;
    // Lower-case names; a load keeps them.
    std::set<std::string> unpureMods;
    bool eventLogging = false;
    bool eventLogCompression = false;
    bool officialStatsReporting = false;
    int gameSpyLANPort = 0;
    int gameSpyPort = 0;
    int asePort = 0;
    int objectiveAttackerTicketsMod = 100;

    // Every field back to its default, the unpure mods excepted.
    void reset();
    // What a load leaves: blanks for the name's '_', this machine's name
    // (or "unknown") for an empty one, the name and password cut to their
    // lengths.
    void tidyLoaded(const std::string& computerName);
    // Only the next line in order is taken; "_" become blanks. A line
    // holding a double quote or a control byte is refused with a Warning.
    void setWelcomeLine(int index, const std::string& text);
    // The alphanumeric words of the text, lower case, in place of the list.
    void setUnpureMods(const std::string& text);
    // 0 for an unpure mod, else the content check level.
    int contentCheckFor(const std::string& modName) const;
};

// A game time in minutes as a time limit in seconds: computed in 64 bits and
// kept within 0 and the largest 32-bit value.
int32_t gameTimeSeconds(int64_t minutes);

// The settings file's text: one game.server... line per setting.
std::string formatServerSettings(const ServerSettings& settings);
// The unpure mod names joined with ", ".
std::string joinUnpureMods(const std::set<std::string>& names);
// False for a text holding a double quote or a control byte (below 0x20, or 0x7f).
bool isSafeQuotedSetting(const std::string& text);
// False for a text holding a blank besides what isSafeQuotedSetting refuses.
bool isSafeCredential(const std::string& text);
// Map and mod names: no '/', '\\', ':', ".." or control byte.
bool isSafeLevelName(const std::string& name);
// Ban list addresses: letters, digits, '.', ':' and '-' only, not empty.
bool isSafeBanAddress(const std::string& address);
// Ban durations: letters, digits, ':', '-' and '+' only (empty: permanent).
bool isSafeBanDuration(const std::string& duration);

} // namespace tovi::tw
