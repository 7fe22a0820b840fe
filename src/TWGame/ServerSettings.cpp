#include "TWGame/ServerSettings.h"

#include <algorithm>

#include "Engine/Core/StringUtil.h"

namespace tovi::tw {

using kov2::formatString;

void ServerSettings::reset()
{
    std::set<std::string> keep;
    keep.swap(unpureMods);
    *this = ServerSettings();
    unpureMods.swap(keep);
}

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
    return int32_t(std::clamp<int64_t>(minutes * 60, 0, 0x7fffffff));
}

std::string formatServerSettings(const ServerSettings& s)
{
    std::string text;
    auto line = [&text](const char* name, const std::string& value) {
        text += "game.";
        text += name;
        text += ' ';
        text += value;
        text += '\n';
    };
    auto number = [&line](const char* name, int value) { line(name, std::to_string(value)); };
    auto quoted = [&line](const char* name, const std::string& value) { line(name, '"' + value + '"'); };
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
    quoted("serverUnpureMods", joinUnpureMods(s.unpureMods));
    return text;
}

bool isSafeQuotedSetting(const std::string& text)
{
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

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
    return name.find("..") == std::string::npos;
}

} // namespace tovi::tw
