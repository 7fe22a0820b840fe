// The game server's players: the common creation with its free camera and
// network id, the remote player a client asks for, destroying, renaming and
// moving between teams.
#include <algorithm>

#include "AI/AILODManager.h"
#include "AI/IAISettings.h"
#include "AIStrategicMap/BotSpawner.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/WorldServices.h"
#include "TWGame/EventLogger.h"
#include "TWGame/Game.h"
#include "TWGame/GameApplication.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/RoundSettings.h"
#include "TWMultiPlayer/ServerBots.h"
#include "TWMultiPlayer/ServerChat.h"
#include "TWMultiPlayer/ServerHost.h"
#include "TWMultiPlayer/ServerObjects.h"
#include "TWMultiPlayer/ServerPlayers.h"

#include "TWMultiPlayer/ClientViews.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerVotes.h"

namespace tovi::tw {

using namespace kov2;

namespace {

// Creates, names, re-teams and destroys the players of a running game server. Creation funnels
// into addPlayer, which makes the player, its team and its free camera; CreatePlayer adds what the
// server's own players and bots need, and createRemotePlayer ties the result to a client's
// connection. destroyPlayer undoes that work and is also the way out when a bot is refused
// halfway. The human and total counts are raised in addPlayer and lowered in destroyPlayer, so a
// player should come and go through these two. Spawning, killing and banning go through m_hooks,
// which must be set before these methods run.
constexpr const char* c_serverPlayersSource = "TWMultiPlayer\\GameServer";
constexpr const char* c_freeCameraTemplate = "MultiPlayerFreeCamera";
constexpr const char* c_renderViewClass = "tovi.kov2.rend.RenderView.Standard";
// Own ids run downwards from here while a remote player takes its connection's id, so both share
// one range. 255 is also the largest id that survives the uint8_t casts in the network events.
constexpr int32_t c_firstOwnPlayerId = 255;

// Asks the manager for the name, then the name with a number until one is free.
world::IPlayer* createNamedPlayer(const std::string& name, int32_t id)
{
    // For the name "Ann" and id 7 the tries are "Ann", "Ann_7", then "Ann_0" to "Ann_999". The
    // suffix is added after addPlayer has cut the name, so the final name can be longer than
    // c_maxPlayerNameChars.
    world::IPlayer* player = world::playerManager->createPlayer(TWPlayer::c_classId, name, id);
    // A null result can also mean that the id is taken. No other name would help then, so each
    // retry first checks that the id is still free.
    if (player == nullptr && world::playerManager->getPlayerById(id) == nullptr)
        player = world::playerManager->createPlayer(TWPlayer::c_classId, name + "_" + std::to_string(id), id);
    for (int32_t n = 0; player == nullptr && n < 1000 && world::playerManager->getPlayerById(id) == nullptr; ++n)
        player = world::playerManager->createPlayer(TWPlayer::c_classId, name + "_" + std::to_string(n), id);
    return player;
}

// Null when there is no class manager or it cannot make the view; callers have to expect that.
rend::IRenderView* makeRenderView(float viewDistance)
{
    auto* view = classManager != nullptr ? static_cast<rend::IRenderView*>(
                                               classManager->createInstanceByName(c_renderViewClass, rend::IRenderView::c_iid, nullptr))
                                         : nullptr;
    if (view == nullptr)
        return nullptr;
    // Without a renderer or a display mode the view keeps the aspect it was made with. The aspect
    // is height over width, so 1024 by 768 gives 0.75, and the width test keeps a zero out of the
    // division.
    const rend::DisplayMode* mode = rend::renderer != nullptr ? rend::renderer->getDisplayMode() : nullptr;
    if (mode != nullptr && mode->width > 0)
        view->setAspect(float(mode->height) / float(mode->width));
    view->setFar(viewDistance);
    view->setViewport(0, 0, 1, 1);
    return view;
}

} // namespace

// Trims twice on purpose. The first trim keeps leading blanks from using up the 23 bytes; the
// second removes a blank that the cut has left at the end, as when byte 23 of a longer name is a
// space.
std::string ServerPlayers::cleanPlayerName(const std::string& name)
{
    std::string clean = cleanNameCharacters(name);
    // Blanks around a name make it look like another player's; nothing left is the default name.
    clean = trimBlanks(cutPlayerName(trimBlanks(clean)));
    return clean.empty() ? defaultPlayerName() : clean;
}

std::string ServerPlayers::cutPlayerName(const std::string& name)
{
    return cutPlayerNameTo(name, c_maxPlayerNameChars, c_serverPlayersSource, __LINE__);
}

std::string ServerPlayers::trimBlanks(const std::string& name)
{
    // Only the space character counts as a blank here. For "  Bob " first is 2 and the last
    // non-blank is 4, so 4 - 2 + 1 = 3 characters are kept. A name of blanks alone must return
    // early, because substr throws when it starts at npos.
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

std::string ServerPlayers::defaultPlayerName() { return Locale::instance().getString("DEFAULT_PLAYER_NAME"); }

ServerPlayers::IPlayer* ServerPlayers::addPlayer(const std::string& name, int32_t team, int32_t id, const Vec3& position,
                               const Vec3& rotation, bool ai)
{
    // Checked before anything is made, so a refusal here leaves nothing to undo. The limit is held
    // against the human count, but it applies to bots too: a game full of humans takes no further
    // bot.
    if (world::playerManager == nullptr || m_humanPlayers >= m_host.game().getMaxNrOfPlayers())
        return nullptr;
    IPlayer* player = createNamedPlayer(cutPlayerName(name), id);
    TWPlayer* game = TWPlayer::from(player);
    if (game == nullptr)
        return nullptr;
    world::IObjectTemplate* cameraTemplate = world::objectTemplateManager != nullptr
                                                 ? world::objectTemplateManager->getTemplateByName(c_freeCameraTemplate)
                                                 : nullptr;
    if (cameraTemplate == nullptr) {
        DebugMessage(DTError, c_serverPlayersSource, __LINE__) << "MultiPlayerFreeCamera template not found";
        return nullptr;
    }
    const RoundSettings& round = m_host.round();
    // With spawn waves the longer countdown wins: countdown 20 and wave time 15 give 20, while
    // countdown 10, wave time 15 and 5 to the next wave give 15 + 5 = 20. Without waves it is the
    // plain spawn delay. The result is clamped to 0 up to c_maxSpawnTimer.
    const float timer = round.spawnWaves ? (round.spawnWaveCountdown > round.spawnWaveTime
                                                ? round.spawnWaveCountdown
                                                : round.spawnWaveTime + round.timeToNextWave)
                                         : round.spawnDelay;
    game->setSpawnTimer(std::clamp(timer, 0.0f, ServerHost::c_maxSpawnTimer));
    // Team 0 means no preference. It and the force rule leave the choice to the player manager, so
    // the final team may differ from the one asked for; later code reads getTeam() instead of the
    // parameter.
    const bool chosen = team == 0 || round.forcePlayerToTeam;
    game->setTeam(chosen ? world::playerManager->chooseTeam(round.teamRatio[0], round.teamRatio[1]) : team);
    // The player is registered before its camera because the camera's id is derived from this one:
    // player 40 gets camera 41. If the player got no id, 0 is passed on and the camera is given a
    // new id of its own.
    const uint16_t networkId = io::networkManager != nullptr ? io::networkManager->addPlayer(player) : 0;
    DebugMessage(DTDebug, c_serverPlayersSource, __LINE__) << "Adding player " << id << " to networkmanager " << networkId;
    Vec3 start = position;
    // A human waits at the position the game setup names for his team, so the team must already be
    // set. A bot keeps the position it was given.
    if (!ai)
        if (world::IGameSetup* setup = world::getGameSetup())
            start = setup->getBeforeSpawnCameraPosition(game->getTeam());
    IObject* camera = m_host.objects().createObjectOnAllClients(cameraTemplate, start, rotation, true,
                                               networkId != 0 ? uint16_t(networkId + 1) : 0);
    if (camera == nullptr) {
        DebugMessage(DTError, c_serverPlayersSource, __LINE__) << "Failed to create default entryPointObject";
    } else {
        // Until he spawns, the free camera stands in for everything the player would otherwise
        // have: it is his default vehicle, his body, his camera object and the vehicle he sits in.
        camera->setName(player->getName() + "_Camera");
        game->setDefaultVehicle(camera);
        game->setBodyObject(camera);
        game->setCameraObject(camera);
        player->setVehicle(camera, -1);
    }
    game->setSpawnGroup(0);
    game->setSpawnTemplateName("USSoldier");
    game->setAlive(false);
    // These counts are what the limit at the top and destroyPlayer work with. Failed calls have
    // returned before this point and are not counted.
    if (!ai)
        ++m_humanPlayers;
    ++m_allPlayers;
    return player;
}

int32_t ServerPlayers::CreatePlayer(const std::string& name, int32_t team, rend::IRenderView* view, const Vec3& rotation,
                                 bool ai)
{
    // The first player gets 255, the second 254, and so on. After 256 players the id would be -1
    // and the call is refused. Ids are not handed out again when a player leaves, since
    // m_createdPlayers only grows.
    const int32_t id = c_firstOwnPlayerId - m_createdPlayers;
    if (id < 0 || (world::playerManager != nullptr && world::playerManager->getPlayerById(id) != nullptr))
        return -1;
    IPlayer* player = addPlayer(name, team, id, Vec3(), rotation, ai);
    TWPlayer* game = TWPlayer::from(player);
    if (game == nullptr)
        return -1;
    // The id is used up whatever follows: a refused bot must not block the next player.
    ++m_createdPlayers;
    // destroyPlayer closes this queue again, also on the refusal path just below.
    m_host.game().openInputQueue(id);
    if (ai) {
        if (world::aiMain == nullptr || !world::aiMain->isActive()) {
            DebugMessage(DTError, c_serverPlayersSource, __LINE__) << "No active AIMain!";
            // Not left behind as a player nobody plays; as a bot it gives back no human's place.
            player->setFlags(world::c_playerIsAi);
            destroyPlayer(player);
            return -1;
        }
        player->setFlags(world::c_playerIsNetwork);
        player->setFlags(world::c_playerIsAi);
        game->setFlagA(true);
        game->setFlagB(true);
        game->setConnected(true);
        DebugMessage(DTWarning, c_serverPlayersSource, __LINE__) << "CreatePlayer (AI): #" << id;
        // A bot plays the player: one reused or made.
        if (!world::aiMain->addBot(player, team, std::string()))
            DebugMessage(DTWarning, c_serverPlayersSource, __LINE__) << "No bot for AI player #" << id;
    } else {
        player->setFlags({world::c_playerIsAi.clear, world::c_playerIsAi.set});
        player->setFlags({world::c_playerIsNetwork.clear, world::c_playerIsNetwork.set});
        game->setFlagB(false);
        game->setFlagA(false);
        DebugMessage(DTWarning, c_serverPlayersSource, __LINE__) << "CreatePlayer: #" << id;
    }
    game->setRenderView(view);
    DebugMessage(DTDebug, c_serverPlayersSource, __LINE__) << "Creating player on all connected clients:"
                                                  << printableText(player->getName()) << " team:" << game->getTeam();
    // Announced only once the flags, the bot and the view are in place.
    m_host.connections().announcePlayer(player, -1);
    return id;
}

int32_t ServerPlayers::addLocalPlayer(const std::string& name, int32_t team)
{
    IGameApplication* app = getGameApplication();
    RefPtr<rend::IRenderView> view(makeRenderView(app != nullptr ? app->getViewDistance() : 500.0f));
    return CreatePlayer(name, team, view.get(), Vec3(), false);
}

// Works in two stages: CreatePlayer makes and announces the bot, then the kit and spawn group are
// set, and only then does the spawn hook run. A missing group or a failed spawn is just logged;
// the bot stays in the game and its id is still returned.
int32_t ServerPlayers::createAIPlayer(const std::string& name, int32_t team, int32_t kit, const Vec3& rotation)
{
    IAISettings* settings = IAISettings::getInstance();
    RefPtr<rend::IRenderView> view(makeRenderView(settings != nullptr ? settings->getViewDistance() : 500.0f));
    if (view.get() == nullptr)
        return -1;
    const int32_t id = CreatePlayer(name, team, view.get(), rotation, true);
    IPlayer* player = id >= 0 && world::playerManager != nullptr ? world::playerManager->getPlayerById(id) : nullptr;
    TWPlayer* game = TWPlayer::from(player);
    if (game == nullptr)
        return -1;
    game->setKit(kit);
    // Uses the team the player really has, because addPlayer may have chosen another than the one
    // requested.
    game->setSpawnGroup(BotSpawner::chooseSpawnGroup(game->getTeam()));
    if (game->getSpawnGroup() <= 0)
        DebugMessage(DTAssert, c_serverPlayersSource, __LINE__, "player->getSpawnGroup() > 0")
            << "Bot " << printableText(player->getName()) << " could not spawn, no available spawngroup found.";
    player->setFlags(world::c_playerIsNetwork);
    if (!m_hooks.spawnPlayer(player))
        DebugMessage(DTAssert, c_serverPlayersSource, __LINE__, "this->spawnPlayer(player)")
            << "Spawning of bot " << printableText(player->getName()) << " failed.";
    return id;
}

// Stops where createAIPlayer would go on to choose a kit and a group and spawn, so the bot stays
// dead in its free camera until something else spawns it.
int32_t ServerPlayers::createUnspawnedAIPlayer(const std::string& name, int32_t team)
{
    IAISettings* settings = IAISettings::getInstance();
    RefPtr<rend::IRenderView> view(makeRenderView(settings != nullptr ? settings->getViewDistance() : 500.0f));
    const int32_t id = CreatePlayer(name, team, view.get(), Vec3(), true);
    if (IPlayer* player = id >= 0 && world::playerManager != nullptr ? world::playerManager->getPlayerById(id) : nullptr)
        player->setFlags(world::c_playerIsNetwork);
    return id;
}

void ServerPlayers::createRemotePlayer(int32_t connectionId, const std::string& name, int32_t team)
{
    ClientConnection* connection = m_host.connections().getConnection(connectionId);
    // One player per connection: a second request would make a second player under another id.
    if (connection != nullptr && (connection->getPlayer() != nullptr || m_host.game().getPlayer(connectionId) != nullptr)) {
        DebugMessage(DTWarning, c_serverPlayersSource, __LINE__) << "conn:" << connectionId << " has a player already";
        return;
    }
    // The name comes from a client, so it gets the full cleaning and not just the cut addPlayer
    // makes. The connection id becomes the player id, which is how destroyPlayer later finds the
    // connection from the player.
    IPlayer* player = addPlayer(cleanPlayerName(name), team, connectionId, Vec3(), Vec3(), false);
    TWPlayer* game = TWPlayer::from(player);
    if (game == nullptr) {
        DebugMessage(DTWarning, c_serverPlayersSource, __LINE__) << "Failed to create player for connection " << connectionId;
        // A client that cannot be given a player is not kept: its connection is queued for
        // closing.
        m_host.connections().queueDisconnect(connectionId, ServerHost::c_closeDisconnect);
        return;
    }
    IGameApplication* app = getGameApplication();
    RefPtr<rend::IRenderView> view(makeRenderView(app != nullptr ? app->getViewDistance() : 500.0f));
    if (view.get() == nullptr)
        DebugMessage(DTError, c_serverPlayersSource, __LINE__) << "Failed to create renderview for remote Player";
    game->setRenderView(view.get());
    player->setFlags(world::c_playerIsNetwork);
    game->setFlagA(true);
    if (connection == nullptr) {
        DebugMessage(DTError, c_serverPlayersSource, __LINE__) << "Connection " << connectionId << " not found.";
    } else {
        connection->setPlayer(player);
        // A connection that is not ready yet leaves the connected flag untouched here.
        if (connection->isReady()) {
            game->setConnected(true);
            DebugMessage(DTLog, c_serverPlayersSource, __LINE__) << "conn:" << connectionId << " is connected2";
        }
    }
    logGameEvent("createPlayer", player,
             {{"name", player->getName()}, {"is_ai", "0"}, {"team", std::to_string(game->getTeam())}});
    // The database went out before this player existed: its client learns of it now.
    if (connection != nullptr)
        m_host.connections().announcePlayer(player, connectionId);
}

void ServerPlayers::removeLocalPlayer(int32_t playerId) { destroyPlayer(m_host.game().getPlayer(playerId)); }

// Runs in a fixed order: everything that needs the living player object (log, votes, ban hook,
// events, network id, connection) comes first, then the manager lets go of it, and last comes the
// clean-up that needs only the id. New steps that read the player belong before the release.
bool ServerPlayers::destroyPlayer(IPlayer* player)
{
    if (player == nullptr)
        return false;
    logGameEvent("destroyPlayer", player, {});
    TWPlayer* game = TWPlayer::from(player);
    // A bot never took one of the human places: it gives none back.
    if ((game == nullptr || !game->isAlive()) && !player->testFlags(world::c_playerIsAi))
        --m_humanPlayers;
    --m_allPlayers;
    // Kept in a local, like the bot flag below, because the player may no longer exist after
    // release().
    const int32_t id = player->getId();
    m_host.votes().cancelVotesOf(id);
    m_hooks.banTeamKillerOnLeave(player);
    if (IClientViewSink* hud = localViewSink())
        hud->playerLeft(id);
    GEDestroyPlayer event{uint8_t(id)};
    m_host.connections().sendEventToAll(event, true);
    DebugMessage(DTDebug, c_serverPlayersSource, __LINE__) << "destroy player: " << printableText(player->getName());
    if (game != nullptr && game->getNetworkId() != 0 && io::networkManager != nullptr)
        io::networkManager->removeObject(game->getNetworkId());
    // Clearing the link lets the same connection ask for a player again, since createRemotePlayer
    // refuses one that still has a player. The comparison leaves a connection alone when it
    // belongs to a different player.
    if (ClientConnection* connection = m_host.connections().getConnection(id); connection != nullptr && connection->getPlayer() == player)
        connection->setPlayer(nullptr);
    const bool bot = player->testFlags(world::c_playerIsAi);
    // The reference is given up only if the manager still knows this very player under the id, so
    // a player it has already dropped is not released here.
    if (world::playerManager != nullptr && world::playerManager->getPlayerById(id) == player) {
        world::playerManager->removePlayer(player);
        player->release();
    }
    // After the player is gone: its bot, living or not, reads as dead and stops playing.
    if (bot && world::aiMain != nullptr)
        world::aiMain->removeBot(id);
    if (tw::AILODManager* lod = tw::AILODManager::getInstance())
        lod->removePlayerId(id);
    m_host.game().closeInputQueue(id);
    // Ids can come back with a later connection; a mode left here would be restored by
    // externalCamera for the wrong player.
    m_savedCameraModes.erase(id);
    return true;
}

bool ServerPlayers::changePlayerName(int32_t playerId, const std::string& requested)
{
    IPlayer* player = m_host.game().getPlayer(playerId);
    // The cleaned name is what gets compared, so a request that differs from the current name only
    // by blanks around it counts as no change and is refused without a chat message.
    const std::string name = cleanPlayerName(requested);
    if (player == nullptr || name.empty() || name == player->getName() || world::playerManager == nullptr)
        return false;
    const std::string old = player->getName();
    m_host.chat().say(-1, old + " = " + name, false, false);
    bool renamed = world::playerManager->renamePlayer(player, name);
    // A name already in use gets a number: "Bob" is tried first, then "Bob_0", "Bob_1" and on to
    // "Bob_999".
    for (int32_t n = 0; !renamed && n < 1000; ++n)
        renamed = world::playerManager->renamePlayer(player, name + "_" + std::to_string(n));
    logGameEvent("changePlayerName", player, {{"name", player->getName()}});
    return true;
}

void ServerPlayers::setTeam(IPlayer* player, int32_t team)
{
    TWPlayer* game = TWPlayer::from(player);
    const RoundSettings& round = m_host.round();
    if (game == nullptr || round.forcePlayerToTeam)
        return;
    const int32_t before = game->getTeam();
    // Auto-balance overrides even an explicit choice, so asking for team 2 can end in team 1. With
    // no player manager to choose, team 1 is used.
    const int32_t chosen = team == 0 || round.autoBalanceTeam
                               ? (world::playerManager != nullptr
                                      ? world::playerManager->chooseTeam(round.teamRatio[0], round.teamRatio[1])
                                      : 1)
                               : team;
    game->setTeam(chosen);
    GESetTeam event(uint8_t(chosen), uint8_t(player->getId()));
    m_host.connections().sendEventToAll(event, true);
    logGameEvent("setTeam", player, {{"team", std::to_string(team)}});
    // Only a real change of side kills. If auto-balance puts a living player back on his own team,
    // the team event still goes out but he lives on.
    if (game->isAlive() && chosen != before)
        m_hooks.killPlayer(player, false);
}

} // namespace tovi::tw
