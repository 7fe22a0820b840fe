/*
 * Publishes the running game to server listings, searches them for games to join and runs the
 * lobby chat. The matchmaking objects get the lobby as their callback context; when a listing asks
 * for data, a static report function checks that host, set-up and game exist and has a fill method
 * rebuild one table of the host's local record from live state. initHostServices has to come
 * before startHostServices, which does nothing without the host object. think passes control to
 * the host, join and chat parts and is meant to be called again and again.
 */
#include "TWMainNewRend/TWMultiplayerLobby.h"

#include <algorithm>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IBase.h"
#include "Engine/Io/System.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "Matchmaking/ListingSettings.h"
#include "Matchmaking/Matchmaking.h"
#include "Platform/PlatformUser.h"
#include "TWGame/EventLogger.h"
#include "TWGame/GameEnums.h"
#include "TWGame/TWPlayer.h"
#include "TWMainNewRend/ExpansionHelpers.h"
#include "TWMainNewRend/Installation.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/Setup.h"
#include "TWMultiPlayer/GameServer.h"

namespace tovi::tw {

using namespace kov2;
using matchmaking::HostMatchmaking;
using matchmaking::JoinMatchmaking;
using matchmaking::ServerRecord;

namespace {

constexpr const char* c_twMultiplayerLobbySource = "TWMainNewRend\\TWMultiplayerLobby";
// The order matters: initHostServices pairs these ids by index with its array of ports.
constexpr const char* c_hostServices[] = {"internet", "lan", "second"};
constexpr const char* c_joinServices[] = {"internet", "lan"};
// Game states of the "gamemode" value.
constexpr int32_t c_statePlaying = 1;
constexpr int32_t c_stateEnd = 2;
constexpr int32_t c_statePre = 3;
constexpr int32_t c_statePause = 4;

// The lobby constructed last, or null once that one is destroyed. Not owned here.
TWMultiplayerLobby* g_currentLobby = nullptr;

TWMultiplayerLobby& lobbyOf(void* context) { return *static_cast<TWMultiplayerLobby*>(context); }

// Both report methods pass their values through here, so "a\b" enters the record as "ab". Keys are
// not filtered.
std::string withoutBackslashes(std::string value)
{
    value.erase(std::remove(value.begin(), value.end(), '\\'), value.end());
    return value;
}

std::string percent(int value) { return std::to_string(value) + "%"; }
std::string onOff(bool on) { return on ? "on" : "off"; }
// The caller decides what means unlimited, because the settings differ: 0 for time and score, -1
// for rounds.
std::string unlimitedIf(bool unlimited, int value) { return unlimited ? "unlimited" : std::to_string(value); }

// The round statistics decide for a TWPlayer; a player of another kind falls back to its flag B.
// The pointer must not be null, which humanPlayers checks first.
bool isAiPlayer(world::IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    return game != nullptr ? game->getRoundStats().isAi : player->getFlagB();
}

// The players of the manager in list order without the bots.
std::vector<world::IPlayer*> humanPlayers()
{
    std::vector<world::IPlayer*> humans;
    // Without a player manager the list is empty, so the listing shows 0 players and no player
    // rows.
    if (world::playerManager == nullptr)
        return humans;
    for (world::IPlayer* player : world::playerManager->getPlayers())
        if (player != nullptr && !isAiPlayer(player))
            humans.push_back(player);
    return humans;
}

// A mode outside these five gives an empty text, and fillInfo then reports "gametype" without a
// value.
const char* gameTypeName(int32_t mode)
{
    switch (mode) {
    case GPM_CTF: return "ctf";
    case GPM_CQ: return "conquest";
    case GPM_TDM: return "tdm";
    case GPM_COOP: return "coop";
    case GPM_OBJECTIVEMODE: return "objectivemode";
    default: return "";
    }
}

// The names of the running mod's content folders ("mods/<name>/"), in order.
std::vector<std::string> activeModNames(Setup& setup)
{
    std::vector<std::string> names;
    for (std::string path : setup.mods().m_modRecord.modPaths) {
        // Trailing separators go first, since otherwise "mods/abc/" would give an empty name after
        // its last slash instead of "abc".
        while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
            path.pop_back();
        const size_t slash = path.find_last_of("/\\");
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (!name.empty())
            names.push_back(name);
    }
    // Keeps the list from being empty: without a usable path the current mod's name is the one
    // entry.
    if (names.empty())
        names.push_back(setup.getCurrentModName());
    return names;
}

std::string joinNames(const std::vector<std::string>& names)
{
    std::string text;
    // The separator is added only once there is text before it: "a" and "b" give "a, b", a single
    // name stays as it is.
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Null for no game, for a game that does not offer the server interface and for one that is not a
// GameServer. The info and rules callbacks test this before their fill methods dereference the
// result.
GameServer* runningServer(IGame* game)
{
    if (game == nullptr || game->queryInterface(world::IGameServer::c_iid) == nullptr)
        return nullptr;
    return dynamic_cast<GameServer*>(game);
}

} // namespace

TWMultiplayerLobby* currentLobby() { return g_currentLobby; }

TWMultiplayerLobby::TWMultiplayerLobby(void* owner, Setup* setup) : m_owner(owner), m_setup(setup)
{
    // A second lobby takes over as the current one; the destructor allows for that.
    g_currentLobby = this;
    initRowWriter();
}

TWMultiplayerLobby::~TWMultiplayerLobby()
{
    // The services hold this lobby as their callback context, so they are destroyed while its
    // other members still exist.
    m_join.reset();
    m_host.reset();
    // Only the lobby's own registration is cleared; a newer lobby that has replaced it stays
    // current.
    if (g_currentLobby == this)
        g_currentLobby = nullptr;
}

// Falls back to the global set-up when none was given. That can be null too, so callers test the
// result before they use it.
Setup* TWMultiplayerLobby::setup() const { return m_setup != nullptr ? m_setup : theSetup; }

// Host and join parts exist only after their init calls, whereas the chat is a plain member and is
// updated even before startChat.
void TWMultiplayerLobby::think()
{
    if (m_join)
        m_join->think();
    if (m_host)
        m_host->think();
    m_chat.think();
}

void TWMultiplayerLobby::startChat(const std::string& playerName)
{
    if (m_chatStarted)
        return;
    // Set before the attempt, so a missing setting or a failed connection is not tried again by
    // later calls.
    m_chatStarted = true;
    std::string host;
    int port = 0;
    const std::string setting = matchmaking::readListingSettings().chat;
    if (!matchmaking::splitChatEndpoint(setting, host, port)) {
        // Said once: the rest of the lobby works without a chat.
        const char* why = setting.empty() ? "No chat server is set" : "The chat server setting is not host or host:port";
        DebugMessage(DTInfo, c_twMultiplayerLobbySource, __LINE__) << why << " (" << matchmaking::c_settingChat << ")";
        m_chat.tell(why);
        return;
    }
    // The player's name is adapted to the chat's rules first; the channel is the listing's game
    // name behind a "#".
    const std::string nick = matchmaking::ChatClient::fixNick(playerName);
    if (!m_chat.start(host, port, nick, std::string("#") + c_listingGameName))
        DebugMessage(DTWarning, c_twMultiplayerLobbySource, __LINE__)
            << "Failed to connect to the chat server " << host;
}

bool TWMultiplayerLobby::sayInChat(const std::string& text) { return m_chat.say(text); }

// A setting of 0 counts as not set and gives the default port, as does a missing set-up.
int TWMultiplayerLobby::lanQueryPort() const
{
    const Setup* s = setup();
    return s != nullptr && s->serverShell().m_serverSettings.gameSpyLANPort != 0
        ? s->serverShell().m_serverSettings.gameSpyLANPort
        : c_defaultLanPort;
}

int TWMultiplayerLobby::internetQueryPort() const
{
    const Setup* s = setup();
    return s != nullptr && s->serverShell().m_serverSettings.gameSpyPort != 0
        ? s->serverShell().m_serverSettings.gameSpyPort
        : c_defaultInternetPort;
}

int TWMultiplayerLobby::secondQueryPort() const
{
    // The second service's port setting counts only beside the internet port setting.
    const Setup* s = setup();
    // With gameSpyPort 0 and asePort 5000 the result is c_defaultInternetPort, not 5000.
    return s != nullptr && s->serverShell().m_serverSettings.gameSpyPort != 0
        ? s->serverShell().m_serverSettings.asePort
        : c_defaultInternetPort;
}

// Creates the host object once and registers its services without starting them. A later call
// returns at once, so a changed address or port setting has no effect on an existing host object.
void TWMultiplayerLobby::initHostServices(const std::string& serverAddress)
{
    if (m_host)
        return;
    // The five callbacks are static and find their lobby through the context pointer, which is why
    // this is handed over with them.
    m_host = std::make_unique<HostMatchmaking>(&reportBasic, &reportInfo, &reportPlayers, &reportTeams, &reportRules,
                                               this, c_listingGameName, c_listingGameName);
    // Stays -1 if getExpansionId does not set it.
    int expansionId = -1;
    getExpansionId(expansionId);
    // Same order as c_hostServices: internet, lan, second.
    const int ports[] = {internetQueryPort(), lanQueryPort(), secondQueryPort()};
    for (size_t i = 0; i < 3; ++i) {
        DebugMessage(DTDebug, c_twMultiplayerLobbySource, __LINE__) << "Adding backend service: " << c_hostServices[i];
        // A service that fails is logged and the loop goes on, so the others remain usable.
        if (!m_host->addService(c_hostServices[i], serverAddress, ports[i], expansionId))
            DebugMessage(DTWarning, c_twMultiplayerLobbySource, __LINE__) << "Failed to add backend service: " << c_hostServices[i];
    }
}

// Like the host side, this builds the object once; there is no "second" service for joining. A
// service that cannot be added is logged and skipped.
void TWMultiplayerLobby::initJoinServices()
{
    if (m_join)
        return;
    // The player's connection setting picks 5, 15 or 25 with the options menu; until then the middle way.
    constexpr int c_queriesAtOnce = 10;
    // The join side gets two names, the common listing name and the one getListingGameName
    // supplies for this installation.
    std::string ownGameName;
    getListingGameName(ownGameName);
    m_join = std::make_unique<JoinMatchmaking>(&onServerUpdate, &onListFinished, this, c_queriesAtOnce,
                                               c_listingGameName, ownGameName);
    for (const char* id : c_joinServices) {
        DebugMessage(DTDebug, c_twMultiplayerLobbySource, __LINE__) << "Adding backend service: " << id;
        if (!m_join->addService(id))
            DebugMessage(DTError, c_twMultiplayerLobbySource, __LINE__) << "Failed to add backend service: " << id;
    }
}

void TWMultiplayerLobby::startHostServices(bool internet, int gamePort)
{
    if (!m_host)
        return;
    // The port is set before any service starts, so that a service does not announce the game with
    // an earlier port.
    m_host->setGamePort(gamePort);
    // One query reporter serves "internet" and "lan": the one leaving goes first.
    if (internet) {
        m_host->stop("lan");
        m_host->start("internet");
        m_host->start("second");
    } else {
        m_host->stop("internet");
        m_host->stop("second");
        m_host->start("lan");
    }
}

// The host object is kept, so startHostServices can be called again without another
// initHostServices.
void TWMultiplayerLobby::stopHostServices()
{
    if (m_host)
        m_host->stop("");
}

// Needs m_host; the static callbacks check it before they enter a fill method.
void TWMultiplayerLobby::report(int table, const std::string& key, const std::string& value)
{
    m_host->getLocalRecord().setValue(table, key, withoutBackslashes(value));
}

// As report, but for tables with rows: the index is the player's or team's row, counted from 0.
void TWMultiplayerLobby::reportIndexed(int table, int index, const std::string& key, const std::string& value)
{
    m_host->getLocalRecord().setIndexedValue(table, index, key, withoutBackslashes(value));
}

float TWMultiplayerLobby::averageFrameRate()
{
    Setup* s = setup();
    if (s == nullptr || s->getRenderSetup() == nullptr)
        return 0.0f;
    // The frame's start time serves as the key of a cache: several queries within one frame get
    // the same figure, and the render set-up is asked once for that frame.
    if (m_frameRateFrame != s->getFrameStartTime()) {
        m_frameRateFrame = s->getFrameStartTime();
        m_frameRate = s->getRenderSetup()->getAverageFrameRate(s->getFrameTime());
    }
    return m_frameRate;
}

// Called by the host object with the lobby as context. A query that arrives before a game exists
// leaves the table untouched; the int argument is ignored and the result is 0 either way.
int TWMultiplayerLobby::reportBasic(void* context, int)
{
    TWMultiplayerLobby& lobby = lobbyOf(context);
    if (lobby.m_host && lobby.setup() != nullptr && lobby.setup()->getGame() != nullptr)
        lobby.fillBasic();
    return 0;
}

// Stricter than the basic report: the game must be a GameServer, because fillInfo dereferences
// runningServer without a test.
int TWMultiplayerLobby::reportInfo(void* context, int)
{
    TWMultiplayerLobby& lobby = lobbyOf(context);
    if (lobby.m_host && lobby.setup() != nullptr && runningServer(lobby.setup()->getGame()) != nullptr)
        lobby.fillInfo();
    return 0;
}

int TWMultiplayerLobby::reportPlayers(void* context, int)
{
    TWMultiplayerLobby& lobby = lobbyOf(context);
    if (lobby.m_host && lobby.setup() != nullptr && lobby.setup()->getGame() != nullptr)
        lobby.fillPlayers();
    return 0;
}

int TWMultiplayerLobby::reportTeams(void* context, int)
{
    TWMultiplayerLobby& lobby = lobbyOf(context);
    if (lobby.m_host && lobby.setup() != nullptr && lobby.setup()->getGame() != nullptr)
        lobby.fillTeams();
    return 0;
}

// Has the same condition as reportInfo, since fillRules also reads the server directly.
int TWMultiplayerLobby::reportRules(void* context, int)
{
    TWMultiplayerLobby& lobby = lobbyOf(context);
    if (lobby.m_host && lobby.setup() != nullptr && runningServer(lobby.setup()->getGame()) != nullptr)
        lobby.fillRules();
    return 0;
}

void TWMultiplayerLobby::fillBasic()
{
    Setup& s = *setup();
    // Each fill method empties its table first, so values from an earlier query cannot linger when
    // a key is not written again.
    m_host->getLocalRecord().clearTable(ServerRecord::TBasic);
    report(ServerRecord::TBasic, "gamename", c_listingGameName);
    report(ServerRecord::TBasic, "gamever", getVersionText());
    report(ServerRecord::TBasic, "location", std::to_string(platform::userLocaleId()));
    report(ServerRecord::TBasic, "language", s.installation().getLanguage());
}

void TWMultiplayerLobby::fillTeams()
{
    m_host->getLocalRecord().clearTable(ServerRecord::TTeams);
    // Row 0 is axis and row 1 allied.
    reportIndexed(ServerRecord::TTeams, 0, "teamname", "axis");
    reportIndexed(ServerRecord::TTeams, 1, "teamname", "allied");
}

void TWMultiplayerLobby::fillPlayers()
{
    // A player who left must not stay in the replies under his old number.
    m_host->getLocalRecord().clearTable(ServerRecord::TPlayers);
    // Counts only the humans, so bots in the manager's list leave no gaps in the row numbers.
    int index = 0;
    for (world::IPlayer* player : humanPlayers()) {
        TWPlayer* game = TWPlayer::from(player);
        // A player that is no TWPlayer still gets a row, with default statistics and a ping of 0.
        const PlayerRoundStats stats = game != nullptr ? game->getRoundStats() : PlayerRoundStats{};
        reportIndexed(ServerRecord::TPlayers, index, "playername", player->getName());
        reportIndexed(ServerRecord::TPlayers, index, "kills", std::to_string(stats.kills));
        reportIndexed(ServerRecord::TPlayers, index, "deaths", std::to_string(stats.deaths));
        reportIndexed(ServerRecord::TPlayers, index, "score", std::to_string(stats.score));
        reportIndexed(ServerRecord::TPlayers, index, "ping", std::to_string(game != nullptr ? game->getPing() : 0));
        reportIndexed(ServerRecord::TPlayers, index, "team", std::to_string(stats.team));
        ++index;
    }
}

// Runs only behind reportInfo's checks, which guarantee the host object, the set-up and a running
// GameServer.
void TWMultiplayerLobby::fillInfo()
{
    Setup& s = *setup();
    GameServer& server = *runningServer(s.getGame());
    const ServerSettings& settings = s.serverShell().m_serverSettings;
    m_host->getLocalRecord().clearTable(ServerRecord::TInfo);
    const int32_t mode = server.getGamePlayMode();
    // Bots are left out here, so they neither raise the listed count nor make the server look
    // full.
    const std::string numPlayers = std::to_string(humanPlayers().size());
    const std::string maxPlayers = std::to_string(settings.maxPlayers);

    std::string mapName = s.getCurrentLevel().map;
    // Only the display name changes: "my_map" is listed as "my map", while "mapId" below keeps the
    // underscore.
    std::replace(mapName.begin(), mapName.end(), '_', ' ');
    report(ServerRecord::TInfo, "hostname", settings.serverName);
    report(ServerRecord::TInfo, "hostport", std::to_string(server.getPort()));
    report(ServerRecord::TInfo, "mapname", mapName);
    report(ServerRecord::TInfo, "gametype", gameTypeName(mode));
    report(ServerRecord::TInfo, "numplayers", numPlayers);
    report(ServerRecord::TInfo, "maxplayers", maxPlayers);

    // Remains the answer for a game state outside the four known ones.
    std::string gameMode = "(unknown)";
    switch (server.getGameState()) {
    // With 16 of 16 humans the game is "closedplaying", with 15 of 16 "openplaying". Reserved
    // slots play no part in it.
    case c_statePlaying: gameMode = numPlayers == maxPlayers ? "closedplaying" : "openplaying"; break;
    case c_stateEnd: gameMode = "end"; break;
    case c_statePre: gameMode = "pre"; break;
    case c_statePause: gameMode = "pause"; break;
    default: break;
    }
    report(ServerRecord::TInfo, "gamemode", gameMode);
    report(ServerRecord::TInfo, "password", server.hasPassword() ? "1" : "0");
    report(ServerRecord::TInfo, "dedicated", settings.dedicated ? "1" : "0");

    // Without a render set-up there is no frame rate to judge, and the status is "1". Otherwise
    // 14.9 gives "1", 15 gives "2", 30 gives "3" and 50 gives "4".
    const bool measured = s.getRenderSetup() != nullptr;
    const float frameRate = averageFrameRate();
    // The exact bracket limits belong to the bracket above them.
    const char* status = !measured || frameRate < 15.0f ? "1" : frameRate < 30.0f ? "2" : frameRate < 50.0f ? "3" : "4";
    report(ServerRecord::TInfo, "status", status);
    report(ServerRecord::TInfo, "version", getVersionText());
    report(ServerRecord::TInfo, "gameId", s.getCurrentModName());
    report(ServerRecord::TInfo, "mapId", s.getCurrentLevel().map);
    // The fraction is cut off, so 29.9 is reported as 29.
    report(ServerRecord::TInfo, "averageFPS", std::to_string(int(frameRate)));

    // Both texts stay empty for a mode outside the range from GPM_CTF to GPM_OBJECTIVEMODE, which
    // relies on the order of the enum. Within it, a missing score source gives "0".
    std::string tickets[2];
    if (mode >= GPM_CTF && mode <= GPM_OBJECTIVEMODE) {
        IRoundScoreSource* scores = EventLogger::getScoreSource();
        for (int team = 0; team < 2; ++team)
            tickets[team] = std::to_string(scores != nullptr ? scores->getTickets(team + 1) : 0);
    }
    report(ServerRecord::TInfo, "tickets1", tickets[0]);
    report(ServerRecord::TInfo, "tickets2", tickets[1]);

    // A limit of 0 means none and is sent as -1 in both time values. With a limit of 1200 and a
    // game time of 300.5, the remaining 899.5 goes out as 899.
    const int32_t roundTime = server.getTimeLimit();
    report(ServerRecord::TInfo, "roundTime", std::to_string(roundTime == 0 ? -1 : roundTime));
    report(ServerRecord::TInfo, "roundTimeRemain",
           std::to_string(roundTime == 0 ? -1 : int(double(roundTime) - server.getGameTime())));
    report(ServerRecord::TInfo, "reservedslots", std::to_string(settings.numReservedSlots));
    // Tells only that more than one mod is active; fillRules sends the names.
    if (activeModNames(s).size() > 1)
        report(ServerRecord::TInfo, "active_mods", ",");
    report(ServerRecord::TInfo, "content_check", std::to_string(s.getServerContentCheck()));
    report(ServerRecord::TInfo, "unpure_mods", s.serverShell().getUnpureModsText());
}

void TWMultiplayerLobby::fillRules()
{
    Setup& s = *setup();
    GameServer& server = *runningServer(s.getGame());
    const ServerSettings& settings = s.serverShell().m_serverSettings;
    m_host->getLocalRecord().clearTable(ServerRecord::TRules);
    // The rules follow the mode in the settings, whereas fillInfo asks the running server for its
    // mode.
    const int mode = settings.listedGamePlayMode;
    const int rules = ServerRecord::TRules;

    report(rules, "time_limit", unlimitedIf(settings.gameTime == 0, settings.gameTime));
    // Sent only for the two modes with a score limit; for others the key is absent from the table.
    if (mode == GPM_CTF || mode == GPM_TDM)
        report(rules, "score_limit", unlimitedIf(settings.scoreLimit == 0, settings.scoreLimit));
    // Here -1 means unlimited, and 0 would be sent as "0".
    report(rules, "number_of_rounds", unlimitedIf(settings.numberOfRounds == -1, settings.numberOfRounds));
    report(rules, "spawn_wave_time", std::to_string(settings.spawnTime));
    // Taken from the server's round, not from the settings, and cut to whole units.
    report(rules, "spawn_delay", std::to_string(int(server.round().spawnDelay)));
    report(rules, "soldier_friendly_fire", percent(settings.soldierFriendlyFire));
    report(rules, "vehicle_friendly_fire", percent(settings.vehicleFriendlyFire));
    report(rules, "game_start_delay", std::to_string(settings.gameStartDelay));
    // The ticket ratio is listed for conquest and coop only.
    if (mode == GPM_CQ || mode == GPM_COOP)
        report(rules, "ticket_ratio", percent(settings.ticketRatio));
    report(rules, "allow_nose_cam", settings.allowNoseCam ? "yes" : "no");
    report(rules, "external_view", onOff(settings.externalViews));
    report(rules, "allied_team_ratio", std::to_string(settings.alliedTeamRatio));
    report(rules, "axis_team_ratio", std::to_string(settings.axisTeamRatio));
    report(rules, "bandwidth_choke_limit", std::to_string(settings.bandwidthChokeLimit));
    report(rules, "free_camera", onOff(settings.freeCamera));
    report(rules, "auto_balance_teams", onOff(settings.autoBalanceTeams));
    report(rules, "name_tag_distance", std::to_string(settings.nameTagDistance));
    report(rules, "name_tag_distance_scope", std::to_string(settings.nameTagDistanceScope));
    // The kickback settings are fractions, so 0.5 becomes "50%"; the friendly fire settings are
    // already whole percentages and are passed on unscaled.
    report(rules, "kickback", percent(int(settings.kickBack * 100.0f)));
    report(rules, "kickback_on_splash", percent(int(settings.kickBackOnSplash * 100.0f)));
    report(rules, "soldier_friendly_fire_on_splash", percent(settings.soldierFriendlyFireOnSplash));
    report(rules, "vehicle_friendly_fire_on_splash", percent(settings.vehicleFriendlyFireOnSplash));
    report(rules, "tk_mode", settings.tkPunishMode ? "forgive" : "punish");
    report(rules, "hit_indicator", onOff(settings.hitIndication));
    // Being a static local, detection runs once, at the first rules query, and before the
    // processor speed is read below. Its result is not needed.
    static const bool s_processorDetected = io::detectProcessor();
    (void)s_processorDetected;
    report(rules, "cpu", std::to_string(io::getProcessorMHz()));
    // The bot settings are listed only for coop.
    if (mode == GPM_COOP) {
        report(rules, "bot_skill", percent(settings.coopAiSkill));
        report(rules, "cpu_given_to_ai", percent(settings.coopCpu));
    }
    // The full list, such as "a, b", or the current mod's name when no folder name was found.
    report(rules, "active_mods", joinNames(activeModNames(s)));
    report(rules, "content_check", std::to_string(s.getServerContentCheck()));
    report(rules, "unpure_mods", s.serverShell().getUnpureModsText());
}

} // namespace tovi::tw
