// Hosting a game the create-game screen or "+hostServer 1" asked for: the
// map list and server settings it writes, and the start behind the loading
// screen.
#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "TWMainNewRend/CommandLine.h"
#include "TWMainNewRend/ProcessRestart.h"
#include "TWMainNewRend/ServerShell.h"
#include "TWMainNewRend/HostStart.h"
#include "TWMainNewRend/InGamePanels.h"
#include "TWMainNewRend/Setup.h"
#include "TWMenu/CreateGameMenu.h"
#include "TWMenu/LoadMenu.h"
#include "TWMenu/MenuHost.h"
#include "TWMenu/OptionsPages.h"
#include "TWMenu/TWMenu.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace hostStartLocal {

constexpr const char* c_hostStartSource = "TWMainNewRend\\HostStart";
// Upper bound of the player count a request can store; the lower bound, 1, stands at the clamp
// itself.
constexpr int c_maxServerPlayers = 64;

// A server name becomes a quoted settings line: a double quote or a control
// byte would end it early or start another line, so they become blanks.
std::string settingsLineText(const std::string& text, size_t limit)
{
    // The cut comes first and the loop then swaps one byte for one blank, so the result never
    // exceeds limit bytes.
    std::string out = text.substr(0, limit);
    // The cast to unsigned char matters where char is signed: a byte such as 0xE9 would otherwise
    // compare as negative, count as below 0x20 and turn into a blank.
    for (char& c : out)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return out;
}

} // namespace hostStartLocal
} // namespace

using namespace hostStartLocal;

// True means the files are written and a start is arranged, not that a game is running. The
// internet and password checks come before the first change, so a refusal there leaves the map
// list and the settings as they were.
bool HostStart::hostFromMenus(const HostGameRequest& request)
{
    TWMenu* menu = m_app.clientShell().getMenuHost();
    // Returns false so that a check can report and leave in one statement. Without a menu host the
    // caller still gets the false, just no error text.
    auto refuse = [menu](const char* key) {
        if (menu != nullptr)
            menu->showErrorText(key);
        return false;
    };
    // A hosted internet game would end the process at its start: the menu says so instead.
    if (request.internet) {
        DebugMessage(DTWarning, c_hostStartSource, __LINE__) << "This executable doesn't support internet games.";
        return refuse(IMenuApplication::c_internetGamesError);
    }
    // The password goes into the settings file between double quotes.
    if (!request.passwordSaved &&
        (!isSafeQuotedSetting(request.password) || request.password.size() > ServerSettings::c_maxPasswordLength))
        return refuse("ERROR_PASSWORD");

    // Going from name to mode and back stores the name the program itself gives the mode, whatever
    // spelling the request used. All levels of the rotation share this one mode.
    const std::string modeName = gamePlayModeName(gamePlayModeFromName(request.gamePlayModeName));
    m_app.serverShell().m_maps.levels.clear();
    // Levels go in by rotation order, and the first entry of the resulting list is the one hosted
    // first. An entry without a mapId belongs to the mod now running.
    for (const HostGameRequest::Level& level : request.rotation)
        m_app.serverShell().addMapToMapList(level.folder, modeName,
                                      level.mapId.empty() ? m_app.mods().m_currentModName : level.mapId);
    // Nothing to host: the file keeps what it held.
    if (m_app.serverShell().m_maps.levels.empty()) {
        DebugMessage(DTError, c_hostStartSource, __LINE__) << "empty maplist, out of sync";
        return refuse("ERROR_SERVER_LIST");
    }
    // A copy, not a reference into the list, so it stays valid for the calls below whatever they
    // do to the levels.
    const LevelRecord first = m_app.serverShell().m_maps.levels.front();
    if (!m_app.serverShell().saveMapList(&first))
        return refuse("ERROR_SERVER_LIST");
    m_app.serverShell().setCurrentLevel(first);
    m_app.serverShell().setGamePlayMode(first.gamePlayMode);

    // Loading before changing keeps the saved values the request doesn't set, such as
    // roundStartDelay and freeCamera; a fresh ServerSettings would overwrite them with defaults.
    ServerSettings settings;
    m_app.serverShell().loadServerSettings(settings);
    settings.serverName = settingsLineText(request.serverName, ServerSettings::c_maxNameLength);
    // An unedited password box keeps the saved password.
    if (!request.passwordSaved)
        settings.password = request.password;
    // A request for 0 players becomes 1, and one for 100 becomes 64.
    settings.maxPlayers = std::clamp(request.maxPlayers, 1, c_maxServerPlayers);
    settings.scoreLimit = request.scoreLimit;
    settings.gameTime = std::clamp(request.gameTime, 0, ServerSettings::c_maxGameTimeMinutes);
    settings.numberOfRounds = request.numberOfRounds;
    settings.spawnTime = request.spawnTime;
    // The screen has one friendly fire value for both kinds; fillHostRequest reads it back from
    // the soldier setting.
    settings.soldierFriendlyFire = settings.vehicleFriendlyFire = request.friendlyFire;
    settings.ticketRatio = request.tickets;
    settings.objectiveAttackerTicketsMod = request.attackerTicketsModifier;
    settings.gameStartDelay = request.gameStartDelay;
    settings.alliedTeamRatio = request.alliedTeamRatio;
    settings.axisTeamRatio = request.axisTeamRatio;
    settings.listedGamePlayMode = first.gamePlayMode;
    settings.dedicated = request.dedicated;
    settings.internet = false;
    // Must precede both ways of starting: a new process knows the choices only from what is saved,
    // and restartStartHost loads the settings again too.
    m_app.serverShell().saveServerSettings(settings);

    // A game object holds the level's world: a new process hosts.
    if (m_app.getGame() != nullptr || request.dedicated) {
        // A dedicated server takes this way even when no game object exists.
        m_app.processRestart().request("+hostServer 1", "");
        return true;
    }
    // Only a mark: runPending picks it up, so this call returns to the menu before any loading
    // begins.
    m_app.launchOptions().m_hostPending = true;
    return true;
}

void HostStart::fillHostRequest(HostGameRequest& out)
{
    ServerSettings s;
    m_app.serverShell().loadServerSettings(s);
    out.serverName = s.serverName;
    // Only whether a password exists is passed on. If the request comes back with this flag still
    // set, hostFromMenus skips the password check and leaves the saved one alone.
    out.passwordSaved = !s.password.empty();
    out.maxPlayers = s.maxPlayers;
    out.scoreLimit = s.scoreLimit;
    out.gameTime = s.gameTime;
    out.numberOfRounds = s.numberOfRounds;
    out.spawnTime = s.spawnTime;
    out.friendlyFire = s.soldierFriendlyFire;
    out.tickets = s.ticketRatio;
    out.attackerTicketsModifier = s.objectiveAttackerTicketsMod;
    out.gameStartDelay = s.gameStartDelay;
    out.alliedTeamRatio = s.alliedTeamRatio;
    out.axisTeamRatio = s.axisTeamRatio;
    out.dedicated = s.dedicated;
    out.internet = s.internet;
}

void HostStart::runPending()
{
    if (!m_app.launchOptions().m_hostPending)
        return;
    // Cleared before the start, so a start that fails is not tried again in every following frame.
    m_app.launchOptions().m_hostPending = false;
    restartStartHost();
}

bool HostStart::restartStartHost()
{
    DebugMessage(DTDebug, c_hostStartSource, __LINE__) << "restartStartHost";
    ServerSettings settings;
    m_app.serverShell().loadServerSettings(settings);
    loadGeneralSettings(m_app.clientShell().getMenuHost()); // the host's player name is the profile's
    m_app.serverShell().reloadMapList();
    // Read only after the reload, which sets the current level.
    const std::string level = m_app.serverShell().m_maps.current.map;
    DebugMessage(DTDebug, c_hostStartSource, __LINE__) << "setup->getCurrentLevel(): " << printableText(level);
    // Leaving here, before the loading screen is started, keeps a failed start from stranding the
    // player behind it.
    if (level.empty()) {
        DebugMessage(DTError, c_hostStartSource, __LINE__) << "The map list names no current level: nothing hosted";
        return false;
    }
    if (LoadMenu* load = m_app.clientShell().getLoadMenu())
        load->startHostLoading(level);
    return continueStartHost();
}

// Takes its values from the server shell's m_serverSettings, so these must be in place before the
// call. The singlePlayer flag changes nothing here but the argument handed to the session.
bool HostStart::continueStartHost(bool singlePlayer)
{
    const ServerSettings& s = m_app.serverShell().m_serverSettings;
    DebugMessage(DTDebug, c_hostStartSource, __LINE__)
        << "startHostGame: " << s.serverName << " maxplayers: " << s.maxPlayers << " scoreLimit: " << s.scoreLimit;
    GameStartArguments arguments;
    arguments.serverName = s.serverName;
    arguments.maxPlayers = s.maxPlayers;
    arguments.scoreLimit = s.scoreLimit;
    arguments.gameTimeMinutes = s.gameTime;
    arguments.gameStartDelay = float(s.gameStartDelay);
    arguments.roundStartDelay = float(s.roundStartDelay);
    // Percent becomes a fraction: 50 gives 0.5 and 100 gives 1.0. Converting to float before
    // dividing keeps the fraction, which an integer division would drop.
    arguments.soldierFriendlyFire = float(s.soldierFriendlyFire) / 100.0f;
    arguments.vehicleFriendlyFire = float(s.vehicleFriendlyFire) / 100.0f;
    arguments.ticketRatio = float(s.ticketRatio) / 100.0f;
    arguments.objectiveAttackerTicketsModifier = float(s.objectiveAttackerTicketsMod) / 100.0f;
    arguments.numberOfRounds = s.numberOfRounds;
    arguments.spawnTime = float(s.spawnTime);
    arguments.password = s.password;
    arguments.freeCamera = s.freeCamera;
    arguments.singlePlayer = singlePlayer;
    // startGame returns nothing, so the outcome is read from the session afterwards: a game object
    // must exist and m_gameStarted must be set. On failure the menu state below stays untouched.
    m_app.session().startGame(arguments);
    if (m_app.getGame() == nullptr || !m_app.session().m_gameStarted)
        return false;
    // The game takes the keys; the in-game screen waits behind it.
    if (TWMenu* menu = m_app.clientShell().getMenuHost()) {
        menu->setRequestedMenuState(MSInGame);
        menu->requestScreen(MSInGame);
        m_app.clientShell().setMenuShown(false);
        m_app.panels().activateBriefing();
    }
    return true;
}

} // namespace tovi::tw
