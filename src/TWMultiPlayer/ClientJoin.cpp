// The game client's join: the server's level and mod, the request for a
// local player and its wait, the players the server announces, and the
// wait for a restarting server.
#include <strings.h>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/Crc32.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/IoNetworkProtocolNew/INetClient.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/WorldManagers.h"
#include "Platform/PlatformFile.h"
#include "Platform/PlatformTime.h"
#include "TWGame/Game.h"
#include "TWGame/ServerSettings.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/ClientHost.h"
#include "TWMultiPlayer/ClientSession.h"
#include "TWMultiPlayer/ClientViews.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWUtils/InfoBuffer.h"

namespace tovi::tw {

using namespace kov2;

namespace {

// Brings the client from the create request to a player in the server's level, and back in after a
// server restart. addLocalPlayer sends the request and pumps frames until adoptLocalPlayer sets
// m_localPlayer, the net client goes or the time runs out. setLevel checks the server's names, has
// host() load the level and compute the checksum, then acknowledges with it. After a restart
// notice, waitForServer steps the probe and either queues a new join or cancels. Server names are
// checked before they become part of a file path.
constexpr const char* c_clientJoinSource = "TWMultiPlayer\\ClientJoin";
// The pause between two pumps in addLocalPlayer: it keeps the wait from spinning, at no more than
// about 100 pumps a second.
constexpr uint32_t c_waitSliceMs = 10;
constexpr int32_t c_reasonLocal = 1;
// Covers more than a missing archive: refused level or mod names and a mod that is not installed
// end the join with it too.
constexpr int32_t c_reasonLevelMissing = 11;
// The reason a join ends with when the server never answers the create request.
constexpr int32_t c_reasonCreateTimeout = 1;
constexpr const char* c_levelPrefix = "Levels/";

// The server announces every object of its level that has a network part
// with the rest of its database: the level's own copies of those would stand
// beside the ones it announces.
void dropLevelNetworkedObjects()
{
    if (world::objectManager == nullptr)
        return;
    // Gathered first and removed afterwards, so neither map changes while it is being walked.
    std::vector<world::IObject*> copies;
    for (world::ObjectMap* list :
         {&world::objectManager->getCollidableObjects(), &world::objectManager->getNonCollidableObjects()})
        for (const auto& entry : *list) {
            world::Networkable* networkable = entry.second != nullptr ? world::networkableOf(entry.second) : nullptr;
            // Id 0 marks a copy the level itself made; an object that already carries a network id
            // stays.
            if (networkable != nullptr && networkable->getNetworkId() == 0)
                copies.push_back(entry.second);
        }
    for (world::IObject* copy : copies)
        world::objectManager->addToRemovalList(copy);
    world::objectManager->processRemovalList();
}

} // namespace

// The checksum the client acknowledges a level with: a CRC over the pair, texture value first.
// Both inputs are handed back so that host() can log them. Without a console the result is the CRC
// of the pair (0, 0), not a special value.
uint32_t computeContentChecksum(uint32_t& textureValue, uint32_t& consoleValue)
{
    // The texture readers keep no archive checksum yet: its value is 0.
    textureValue = 0;
    consoleValue = io::mainConsole != nullptr ? io::mainConsole->getCrc() : 0;
    return crc32OfIntPair(int32_t(textureValue), int32_t(consoleValue));
}

// Blocks the caller until the server has answered, and returns the new player's id or -1. Other
// events are handled inside the wait, so session state may have changed by the time it returns.
int32_t ClientSession::addLocalPlayer(const std::string& name, int32_t team)
{
    if (m_netClient == nullptr || m_connection == nullptr) {
        DebugMessage(DTWarning, c_clientJoinSource, __LINE__) << "Must have a server connection to be able to create a player";
        return -1;
    }
    if (m_localPlayerCount >= m_host.game().getMaxNrOfPlayers())
        return -1;
    ++m_localPlayerCount;
    DebugMessage(DTWarning, c_clientJoinSource, __LINE__) << "Sending CreateRequest for player" << name;
    GameEventManager* events = m_connection->getGameEventManager();
    if (events == nullptr || !events->sendCreatePlayerRequest(name, uint32_t(team)))
        return -1;
    // Out at once, before the server's welcome starts the level's load: the
    // server closes connections that ask for no player within seconds.
    processGameState(0, 0.0f);
    // A server that never answers must not hang the start: the wait ends
    // with the transport's time-out, and when the program is asked to quit.
    const double timeout = double(m_netClient->getTimeout()) * 0.001;
    // The clock starts once the request is out. getTimeout() is in milliseconds and io::getTime()
    // in seconds, hence the factor: 15000 becomes 15.0.
    const double start = io::getTime();
    // Both members are read afresh on each pass, because a pumped frame can set the player or drop
    // the net client.
    while (m_netClient != nullptr && m_localPlayer == nullptr) {
        if (m_waitHook && m_waitHook()) {
            DebugMessage(DTWarning, c_clientJoinSource, __LINE__) << "Create request abandoned: quitting";
            return -1;
        }
        // The loop condition is tested before this, so an answer that arrives during one very long
        // frame still counts, even when that frame outlasted the time-out.
        if (io::getTime() - start > timeout) {
            DebugMessage(DTWarning, c_clientJoinSource, __LINE__) << "No answer to the create request: the join failed";
            disconnect(c_reasonCreateTimeout);
            return -1;
        }
        m_host.pumpFrame();
        platform::sleepMilliseconds(c_waitSliceMs);
    }
    // The loop also ends when the net client is gone, so leaving it does not by itself mean
    // success.
    if (m_netClient == nullptr || m_localPlayer == nullptr)
        return -1;
    DebugMessage(DTDebug, c_clientJoinSource, __LINE__) << formatString("localID %d", int(m_localPlayer->getId()));
    return m_localPlayer->getId();
}

// An id other than the local player's is ignored. Lowering the count gives the place back to
// addLocalPlayer, which compares it with the game's maximum.
void ClientSession::removeLocalPlayer(int32_t playerId)
{
    if (m_localPlayer == nullptr || m_localPlayer->getId() != playerId)
        return;
    destroyClientPlayer(playerId);
    if (m_localPlayerCount > 0)
        --m_localPlayerCount;
}


// One step of the wait for a restarting server, driven by the probe's state. An idle probe is
// started, and a waiting one only advances the counter for the view. An answer, a time-out or a
// send failure ends the wait by clearing m_waitingForServer.
void ClientSession::waitForServer(float dt)
{
    switch (m_serverProbe.update(dt)) {
    case WaitServer::WSIdle:
        DebugMessage(DTDebug, c_clientJoinSource, __LINE__) << "Initiating wait for server " << m_serverAddress;
        if (!m_serverAddress.empty() && !m_serverProbe.start(m_serverAddress, c_serverWaitSeconds))
            DebugMessage(DTError, c_clientJoinSource, __LINE__) << "Wait for server failed.";
        break;
    case WaitServer::WSWaiting: ++m_host.views().waitShown; break;
    case WaitServer::WSAnswered:
        DebugMessage(DTWarning, c_clientJoinSource, __LINE__)
            << "Should restart exe and reconnect to server " << m_serverAddress;
        m_waitingForServer = false;
        DebugMessage(DTWarning, c_clientJoinSource, __LINE__) << "vuq: checking if next mod is installed";
        // The tests run left to right, so the disk is asked only about a name that passed. For
        // "abc" the file looked for is "mods/abc/init.con"; without it the join is cancelled
        // rather than repeated.
        if (isSafeLevelName(m_nextMod) && !m_nextMod.empty() && isFile("mods/" + m_nextMod + "/init.con")) {
            DebugMessage(DTWarning, c_clientJoinSource, __LINE__) << "mod " << m_nextMod << " installed; joining again";
            m_host.views().joinsAgain.push_back(m_serverAddress);
        } else {
            DebugMessage(DTWarning, c_clientJoinSource, __LINE__)
                << "vuq: no init.con for " << printableText(m_nextMod) << ", can't reconnect to server";
            cancelJoin(c_reasonLevelMissing, "");
        }
        break;
    case WaitServer::WSTimedOut:
        DebugMessage(DTWarning, c_clientJoinSource, __LINE__) << "Should return to menu (respawn exe?)";
        m_waitingForServer = false;
        cancelJoin(c_reasonLocal, "");
        break;
    case WaitServer::WSSendFailed:
        DebugMessage(DTWarning, c_clientJoinSource, __LINE__) << "WaitServer Error";
        cancelJoin(c_reasonLocal, "");
        m_waitingForServer = false;
        break;
    }
}

// Loads the level at most once, and only while m_levelLoading is set; otherwise it just refreshes
// the checksum. False means that no level name has been set.
bool ClientSession::host()
{
    if (m_levelName.empty())
        return false;
    // Null when the mode has no script of its own; the load then uses "conquest.con".
    const char* modeScript = gamePlayModeScript(m_host.game().getGamePlayMode());
    // A process loads its level once: loading again frees the templates the
    // objects of the first load still use. A new level restarts the program.
    if (m_levelLoaded)
        DebugMessage(DTWarning, c_clientJoinSource, __LINE__)
            << "level already loaded, " << printableText(m_levelName) << " not loaded again";
    else if (m_levelLoading) {
        m_host.game().loadLevel(m_levelName, modeScript != nullptr ? modeScript : "conquest.con", "join");
        // Has to follow the load directly: at this point the level's own networked objects can
        // still be told apart by their id of 0.
        dropLevelNetworkedObjects();
        m_levelLoaded = true;
    }
    uint32_t textureValue = 0;
    uint32_t consoleValue = 0;
    // Computed after the load, so it takes the console's CRC as the load left it.
    m_contentChecksum = computeContentChecksum(textureValue, consoleValue);
    DebugMessage(DTWarning, c_clientJoinSource, __LINE__)
        << "client using crc: texture=" << textureValue << " console=" << consoleValue;
    return true;
}

bool ClientSession::isFile(const std::string& name)
{
    platform::FileStat stat;
    return platform::statPath(platform::resolvePath(name), stat) && !stat.isDirectory;
}


bool ClientSession::isServerLevelPath(const std::string& path)
{
    // "Levels/<name>/": one safe name between the prefix and the closing slash.
    const size_t prefix = std::char_traits<char>::length(c_levelPrefix);
    // The prefix has 7 characters, so 8 or fewer leave no room for a name: "Levels//" is refused,
    // while "Levels/a/" with 9 is long enough. The closing slash is required because
    // findLevelArchive cuts off the last character without looking at it.
    if (path.size() <= prefix + 1 || path.compare(0, prefix, c_levelPrefix) != 0 || path.back() != '/')
        return false;
    // For "Levels/abc/", 11 characters long, this takes 11 - 7 - 1 = 3 characters from position 7:
    // "abc".
    const std::string name = path.substr(prefix, path.size() - prefix - 1);
    return !name.empty() && isSafeLevelName(name);
}


ClientSession::IPlayer* ClientSession::findPlayer(int32_t id)
{
    if (m_localPlayer != nullptr && m_localPlayer->getId() == id)
        return m_localPlayer;
    auto found = m_remotePlayers.find(uint8_t(id));
    if (found != m_remotePlayers.end())
        return found->second;
    DebugMessage(DTDebug, c_clientJoinSource, __LINE__) << formatString("player %d not found", int(id));
    return nullptr;
}




// Only creates the player and, when that worked, its input queue, which destroyClientPlayer closes
// again. The player becomes the session's local one in adoptLocalPlayer.
ClientSession::IPlayer* ClientSession::createLocalPlayer(int32_t id, const std::string& name)
{
    if (world::playerManager == nullptr)
        return nullptr;
    IPlayer* player = world::playerManager->createPlayer(TWPlayer::c_classId, name, id);
    if (player != nullptr)
        m_host.game().openInputQueue(id);
    return player;
}


// Undoes everything the session holds for a player, local or remote; false for an unknown id. The
// order matters: whatever needs the player's name or network id comes first, and the release comes
// last.
bool ClientSession::destroyClientPlayer(int32_t id)
{
    IPlayer* player = findPlayer(id);
    if (player == nullptr)
        return false;
    m_remotePlayers.erase(uint8_t(id));
    m_host.messages().addLine(player->getName() + " DISCONNECTED", true);
    m_host.views().notify(&IClientViewSink::playerLeft, id);
    if (TWPlayer* game = TWPlayer::from(player); game != nullptr && game->getNetworkId() != 0 &&
                                                   io::networkManager != nullptr)
        io::networkManager->removeObject(game->getNetworkId());
    // The session and the connection both keep this pointer, so both are cleared before the
    // release below could leave them dangling.
    if (player == m_localPlayer) {
        m_localPlayer = nullptr;
        if (m_connection != nullptr)
            m_connection->setPlayer(nullptr);
    }
    // Removed and released only if the manager still has this very player under the id; a
    // different player using the same id is left alone.
    if (world::playerManager != nullptr && world::playerManager->getPlayerById(id) == player) {
        world::playerManager->removePlayer(player);
        player->release();
    }
    m_host.game().closeInputQueue(id);
    return true;
}


// Searches m_modPaths in order, and the first path that has the archive wins. With the mod path
// "mods/x", "Levels/abc/" becomes "mods/x/Levels/abc.rfa". An empty result means that no mod path
// has it.
std::string ClientSession::findLevelArchive(const std::string& levelName) const
{
    // The level's archive: its path without the closing slash, then ".rfa".
    const std::string archive = levelName.substr(0, levelName.size() - 1) + ".rfa";
    for (const std::string& modPath : m_modPaths) {
        const std::string path = modPath + "/" + archive;
        if (isFile(path))
            return path;
    }
    return "";
}


// The acknowledgement goes out only at the very end: a refused name, a pending disconnect or a
// missing archive returns before anything is loaded or sent.
void ClientSession::setLevel(const std::string& level, const std::string& mod, int32_t gamePlayMode,
                             int32_t timeLimit)
{
    // An empty list of registered mods switches the membership test off, as in checkServerMod; the
    // name tests still apply.
    if (!isServerLevelPath(level) || !isSafeLevelName(mod) || (!m_registeredMods.empty() && !isRegisteredMod(mod))) {
        DebugMessage(DTWarning, c_clientJoinSource, __LINE__) << "level or mod name refused: " << printableText(level);
        disconnect(c_reasonLevelMissing);
        return;
    }
    m_levelName = level;
    DebugMessage(DTDebug, c_clientJoinSource, __LINE__) << "Setting levelInfo " << m_levelName << "/" << m_modName;
    m_modName = mod;
    DebugMessage(DTDebug, c_clientJoinSource, __LINE__) << "Setting levelInfo " << m_levelName << "/" << m_modName;
    const bool found = !findLevelArchive(m_levelName).empty();
    // checkServerMod may already have scheduled a disconnect. Returning here skips the load and
    // leaves the reason it recorded in place.
    if (m_disconnectPending)
        return;
    if (!found) {
        disconnect(c_reasonLevelMissing);
        return;
    }
    // Must be set before host() runs, which picks the mode script from the game's current mode.
    m_host.game().setGamePlayMode(gamePlayMode);
    m_host.game().setTimeLimit(timeLimit);
    host();
    DebugMessage(DTWarning, c_clientJoinSource, __LINE__) << formatString("Client checksum is %u", m_contentChecksum);
    queueEvent(GEAckEvent(m_contentChecksum));
}


void ClientSession::checkServerMod(const std::string& mod)
{
    if (m_registeredMods.empty())
        return;
    if (!isRegisteredMod(mod)) {
        DebugMessage(DTWarning, c_clientJoinSource, __LINE__)
            << "vuq: disconnecting, mod '" << printableText(mod) << "' not installed";
        // The disconnect is only noted here, not carried out; setLevel sees the flag and does not
        // load.
        m_disconnectPending = true;
        m_pendingDisconnectReason = c_reasonLevelMissing;
        return;
    }
    // Case is ignored. A server on "HALVO" also counts as the same mod for a client running
    // "REdaz1" or "VIrev2", so neither restarts; the reverse does not hold.
    const bool same = strcasecmp(mod.c_str(), m_currentMod.c_str()) == 0 ||
                      (strcasecmp(mod.c_str(), "HALVO") == 0 && (strcasecmp(m_currentMod.c_str(), "REdaz1") == 0 ||
                                                                 strcasecmp(m_currentMod.c_str(), "VIrev2") == 0));
    if (same)
        return;
    // Another installed mod: the program restarts into it and joins again.
    // This build joins over a LAN only, so the restart never asks for an
    // internet join (which it would refuse).
    m_host.views().restartMod = mod;
    if (m_restartHandler)
        m_restartHandler(mod, "+joinServer " + m_serverAddress, m_password);
}


// Compares whole names without regard to case: "ABC" matches a registered "abc", but "ab" does
// not.
bool ClientSession::isRegisteredMod(const std::string& mod) const
{
    for (const std::string& registered : m_registeredMods)
        if (strcasecmp(registered.c_str(), mod.c_str()) == 0)
            return true;
    return false;
}


// The wait starts even when the name is refused; m_nextMod then keeps its previous value, and
// waitForServer judges that once the server answers.
void ClientSession::expectServerRestart(const std::string& nextMod)
{
    m_waitingForServer = true;
    if (isSafeLevelName(nextMod))
        m_nextMod = nextMod;
}

// Setting m_localPlayer is what ends the wait in addLocalPlayer. The connection is given the same
// pointer, and destroyClientPlayer clears the two together.
void ClientSession::adoptLocalPlayer(IPlayer* player)
{
    m_localPlayer = player;
    if (m_connection != nullptr)
        m_connection->setPlayer(player);
    m_hasPlayer = true;
}

} // namespace tovi::tw
