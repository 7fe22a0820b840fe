/*
 * Holds the rules for the server settings: writing them as console command lines, cleaning what
 * was loaded, and testing texts before they go into a script line or a path.
 * formatServerSettings() puts values into the text unescaped, so it depends on the isSafe...
 * checks having been made beforehand. Welcome lines and unpure mods have setters that keep their
 * own invariants, a gapless run of lines and a set of lower-case names, and the writer and
 * contentCheckFor() build on these.
 */
#include "TWGame/ServerSettings.h"

#include <algorithm>
#include <cctype>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"

namespace tovi::tw {

using kov2::formatString;

void ServerSettings::reset()
{
    std::set<std::string> keep;
    // Moves the names out before the whole record is overwritten with defaults, which would
    // otherwise empty the set; the second swap brings them back.
    keep.swap(unpureMods);
    *this = ServerSettings();
    unpureMods.swap(keep);
}

// The set is sorted, so the same names give the same text whatever order they were added in.
// setUnpureMods() splits at both the comma and the blank, so it can read this form back.
std::string joinUnpureMods(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty())
            text += ", ";
        text += name;
    }
    return text;
}

int32_t gameTimeSeconds(int64_t minutes)
{
    // 35791394 minutes give 2147483640 seconds and still fit; one minute more gives 2147483700 and
    // is cut to 2147483647. Negative minutes become 0. Multiplying in 32 bits would overflow
    // before the clamp could act.
    return int32_t(std::clamp<int64_t>(minutes * 60, 0, 0x7fffffff));
}

std::string formatServerSettings(const ServerSettings& s)
{
    std::string text;
    // The other helpers end here, so each setting becomes one line such as "game.serverMaxPlayers
    // 32".
    auto line = [&text](const char* name, const std::string& value) {
        text += "game.";
        text += name;
        text += ' ';
        text += value;
        text += '\n';
    };
    // The bool settings pass through int and are written as 1 or 0.
    auto number = [&line](const char* name, int value) { line(name, std::to_string(value)); };
    // Nothing is escaped: a double quote in the value would end the text early when the line is
    // read back.
    auto quoted = [&line](const char* name, const std::string& value) { line(name, '"' + value + '"'); };
    // Six decimals are written, so 0.5 becomes "0.500000".
    auto decimal = [&line](const char* name, float value) { line(name, formatString("%f", double(value))); };

    quoted("serverName", s.serverName);
    number("serverDedicated", s.dedicated);
    number("serverGameTime", s.gameTime);
    number("serverMaxPlayers", s.maxPlayers);
    number("serverScoreLimit", s.scoreLimit);
    number("serverInternet", s.internet);
    number("serverNumberOfRounds", s.numberOfRounds);
    number("serverSpawnTime", s.spawnTime);
    number("serverSpawnDelay", s.spawnDelay);
    number("serverGameStartDelay", s.gameStartDelay);
    number("serverGameRoundStartDelay", s.roundStartDelay);
    number("serverSoldierFriendlyFire", s.soldierFriendlyFire);
    number("serverVehicleFriendlyFire", s.vehicleFriendlyFire);
    number("serverTicketRatio", s.ticketRatio);
    number("serverAlliedTeamRatio", s.alliedTeamRatio);
    number("serverAxisTeamRatio", s.axisTeamRatio);
    number("serverCoopAiSkill", s.coopAiSkill);
    number("serverCoopCpu", s.coopCpu);
    quoted("serverPassword", s.password);
    quoted("serverReservedPassword", s.reservedPassword);
    number("serverNumReservedSlots", s.numReservedSlots);
    // Written in rising order from 0, which setWelcomeLine() requires when the lines are read
    // back. The second bound keeps the index inside the array whatever the count says.
    for (int i = 0; i < s.welcomeLineCount && i < ServerSettings::c_welcomeLines; ++i)
        line("setServerWelcomeMessage", std::to_string(i) + " \"" + s.welcomeLines[i] + '"');
    number("serverBandwidthChokeLimit", s.bandwidthChokeLimit);
    line("serverMaxAllowedConnectionType", connectionTypeName(s.maxAllowedConnectionType));
    number("serverAllowNoseCam", s.allowNoseCam);
    number("serverFreeCamera", s.freeCamera);
    number("serverExternalViews", s.externalViews);
    number("serverAutoBalanceTeams", s.autoBalanceTeams);
    number("serverNameTagDistance", s.nameTagDistance);
    number("serverNameTagDistanceScope", s.nameTagDistanceScope);
    decimal("serverKickBack", s.kickBack);
    decimal("serverKickBackOnSplash", s.kickBackOnSplash);
    number("serverSoldierFriendlyFireOnSplash", s.soldierFriendlyFireOnSplash);
    number("serverVehicleFriendlyFireOnSplash", s.vehicleFriendlyFireOnSplash);
    // Written without quotes; an empty address leaves just the command and a blank.
    line("serverIP", s.serverIP);
    number("serverPort", s.serverPort);
    number("gameSpyLANPort", s.gameSpyLANPort);
    number("gameSpyPort", s.gameSpyPort);
    number("ASEPort", s.asePort);
    number("serverHitIndication", s.hitIndication);
    number("serverTKPunishMode", s.tkPunishMode);
    number("serverCrossHairCenterPoint", s.crossHairCenterPoint);
    number("serverDeathCameraType", s.deathCameraType);
    number("serverContentCheck", s.contentCheck);
    number("serverEventLogging", s.eventLogging);
    number("serverEventLogCompression", s.eventLogCompression);
    number("objectiveAttackerTicketsMod", s.objectiveAttackerTicketsMod);
    // An empty set still gives a line, with an empty pair of quotes.
    quoted("serverUnpureMods", joinUnpureMods(s.unpureMods));
    return text;
}

bool isSafeQuotedSetting(const std::string& text)
{
    for (char c : text) {
        // Unsigned, so that bytes from 0x80 up don't turn negative and count as control bytes;
        // accented and UTF-8 texts pass.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

// Only the blank needs a test of its own, since tabs and line feeds are already refused as control
// bytes.
bool isSafeCredential(const std::string& text)
{
    return isSafeQuotedSetting(text) && text.find(' ') == std::string::npos;
}

bool isSafeLevelName(const std::string& name)
{
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7f)
            return false;
    }
    // Refuses two dots in a row anywhere, so "a..b" fails too, while single dots as in "map.v2"
    // pass.
    return name.find("..") == std::string::npos;
}

bool isSafeBanAddress(const std::string& address)
{
    if (address.empty())
        return false;
    for (char c : address)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != ':' && c != '-')
            return false;
    return true;
}

// An empty text passes because the loop has nothing to refuse. A dot is refused here, though an
// address may hold one.
bool isSafeBanDuration(const std::string& duration)
{
    for (char c : duration)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ':' && c != '-' && c != '+')
            return false;
    return true;
}

namespace {

// The application's source path: these rules came with its settings file.
constexpr const char* c_settingsSource = "TWMainNewRend\\Setup";

} // namespace

void ServerSettings::tidyLoaded(const std::string& computerName)
{
    // "My_Server" becomes "My Server"; a computer name filled in below keeps its underscores.
    for (char& c : serverName)
        if (c == '_')
            c = ' ';
    if (serverName.empty()) {
        // The computer name is looked up when the logs open; "unknown" when that failed.
        serverName = computerName;
        // Reached only when the settings gave no name, so a server deliberately named "unknown"
        // causes no log line.
        if (serverName.empty() || serverName == "unknown") {
            serverName = "unknown";
            kov2::DebugMessage(kov2::DTLog, c_settingsSource, __LINE__)
                << "Couldn't look up hostname, using \"unknown\" instead.";
        }
    }
    // Comes after the fallback so that a long computer name is cut as well.
    if (serverName.size() > c_maxNameLength)
        serverName.resize(c_maxNameLength);
    if (password.size() > c_maxPasswordLength)
        password.resize(c_maxPasswordLength);
}

void ServerSettings::setWelcomeLine(int index, const std::string& text)
{
    // The text is tested before the index, so a bad text is reported even when its index would
    // have been ignored.
    if (!isSafeQuotedSetting(text)) {
        kov2::DebugMessage(kov2::DTWarning, c_settingsSource, __LINE__)
            << "Welcome message " << index << " refused: it holds a double quote or a control character";
        return;
    }
    // With two lines held, only index 2 is taken; 0 or 5 is dropped without a message. This keeps
    // the lines from 0 up to the count filled without gaps, and stops at ten.
    if (index < 0 || index >= c_welcomeLines || index != welcomeLineCount)
        return;
    std::string line = text;
    for (char& c : line)
        if (c == '_')
            c = ' ';
    welcomeLines[index] = line;
    ++welcomeLineCount;
}

void ServerSettings::setUnpureMods(const std::string& text)
{
    kov2::DebugMessage(kov2::DTDebug, c_settingsSource, __LINE__) << "vuq: setServerUnpureMods: '" << text << "'";
    // The new text replaces the list, so an empty text leaves no unpure mods.
    unpureMods.clear();
    std::string name;
    auto endName = [&] {
        // Separators in a row, as in ", ", call this with no name gathered; without the test an
        // empty name would enter the set.
        if (name.empty())
            return;
        kov2::DebugMessage(kov2::DTDebug, c_settingsSource, __LINE__)
            << "vuq: added '" << name << "' to list of unpure mods";
        // Lower case makes "ModA" and "moda" one entry, and contentCheckFor() relies on it.
        unpureMods.insert(kov2::toLowerCopy(name));
        name.clear();
    };
    // Characters that are neither separators nor alphanumeric are dropped without ending the word:
    // "ModA, mod-b" gives "moda" and "modb".
    for (char c : text) {
        if (c == ' ' || c == ',')
            endName();
        else if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    }
    // The last word has no separator after it and would be lost without this call.
    endName();
}

int ServerSettings::contentCheckFor(const std::string& modName) const
{
    // The name is put in lower case to match how the set stores it, so letter case makes no
    // difference.
    if (unpureMods.count(kov2::toLowerCopy(modName)) != 0)
        return 0;
    return contentCheck;
}

} // namespace tovi::tw
