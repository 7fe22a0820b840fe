// Services of the game server that other parts call: chat, radio messages,
// the content check of a joining client, and networked objects made and
// destroyed on every client.
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/GameApplication.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/GhostManager.h"
#include "WorldObjTemplTW/Kit.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_sourcePath = "TWMultiPlayer\\GameServer";

// The object the player controls, null without one.
world::IObject* controlledObject(world::IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    return game != nullptr ? game->getBodyObject() : nullptr;
}

void collectNetworkIds(world::IObject* object, std::vector<uint16_t>& ids)
{
    if (world::Networkable* networkable = world::networkableOf(object); networkable != nullptr && networkable->getNetworkId() != 0)
        ids.push_back(uint16_t(networkable->getNetworkId()));
    for (world::IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        collectNetworkIds(child, ids);
}

// The ids registered for parts below the object on their own (a kit's
// weapons): the client forgets them with the object, so they go now and
// their parts' deaths tell nobody again.
void releaseNetworkIdsBelow(world::IObject* object)
{
    for (world::IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (world::Networkable* networkable = world::networkableOf(child);
            networkable != nullptr && networkable->getNetworkId() != 0 &&
            io::networkManager->getObject(uint16_t(networkable->getNetworkId())) == child)
            io::networkManager->removeObject(uint16_t(networkable->getNetworkId()));
        releaseNetworkIdsBelow(child);
    }
}

} // namespace

// ---- chat ----

bool GameServer::isPrintableText(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

int32_t GameServer::teamOfPlayer(IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    return game != nullptr ? game->getTeam() : -1;
}

bool GameServer::say(int32_t senderId, const std::string& text, bool teamOnly, bool broadcast)
{
    DebugMessage(DTWarning, c_sourcePath, __LINE__) << "say: " << teamOnly << " " << broadcast;
    const std::string cut = text.substr(0, c_chatMessageChars);
    if (cut.empty())
        return false;
    ChatMessage message;
    message.toAll = teamOnly ? 0 : 1;
    copyEventText(message.text, sizeof message.text, cut, c_chatMessageChars);
    message.length = int32_t(cut.size());
    message.senderId = senderId;
    message.fromServer = senderId == -1;
    message.broadcast = broadcast;
    DebugMessage(DTWarning, c_sourcePath, __LINE__) << "end say: " << message.fromServer << " " << broadcast;
    deliverChat(message);
    // The remote console's ConsoleInfo service follows what the server says.
    if (IGameApplication* app = getGameApplication()) {
        IPlayer* sender = message.fromServer ? nullptr : getPlayer(senderId);
        app->addConsoleInfoLine(sender != nullptr ? "Msg : " + sender->getName() + " : " + cut : "Msg : " + cut);
    }
    return true;
}

void GameServer::deliverChat(const ChatMessage& message)
{
    IPlayer* sender = message.senderId >= 0 ? getPlayer(message.senderId) : nullptr;
    const int32_t senderTeam = teamOfPlayer(sender);
    const std::string text(message.text, size_t(message.length));
    for (auto& [id, connection] : m_connections) {
        IPlayer* receiver = connection->getPlayer();
        if (!connection->isConnected())
            continue;
        if (message.senderId != -1 && (receiver == nullptr || receiver == sender))
            continue;
        if (message.toAll == 0 && (receiver == nullptr || teamOfPlayer(receiver) != senderTeam))
            continue;
        connection->getStringManager().queueMessage(text, message.toAll != 0, message.senderId, message.fromServer,
                                                    message.broadcast);
    }
    // The local display is the HUD's; a dedicated server shows nothing.
}

void GameServer::sendMessageToPlayer(int32_t playerId, const std::string& text)
{
    ClientConnection* connection = getConnection(playerId);
    if (connection != nullptr && connection->isConnected()) {
        connection->getStringManager().queueMessage(text, true, playerId, true, true);
        return;
    }
    DebugMessage(DTDebug, c_sourcePath, __LINE__) << "Trying to send message to nonexisting client";
}

bool GameServer::rateAllowed(EventRate& rate, int32_t perSecond, const char* kind, int32_t senderId)
{
    const double now = io::getTime();
    while (!rate.times.empty() && now - rate.times.front() >= 1.0)
        rate.times.pop_front();
    if (int32_t(rate.times.size()) < perSecond) {
        rate.times.push_back(now);
        return true;
    }
    // One line a second: a flood must not grow the log at its own rate.
    if (now - rate.dropReported >= 1.0) {
        rate.dropReported = now;
        DebugMessage(DTWarning, c_sourcePath, __LINE__)
            << kind << " of conn:" << senderId << " dropped: too many messages";
    }
    return false;
}

bool GameServer::chatAllowed(int32_t senderId)
{
    return rateAllowed(m_eventRates[senderId].chat, c_chatPerSecond, "Chat", senderId);
}

bool GameServer::floodEventAllowed(int32_t connectionId, GameEventType type)
{
    if (type == GameEventType::GESetPlayerName)
        return rateAllowed(m_eventRates[connectionId].rename, c_renamesPerSecond, "Rename", connectionId);
    if (type == GameEventType::GERadioMessage)
        return rateAllowed(m_eventRates[connectionId].radio, c_radioPerSecond, "Radio message", connectionId);
    return true;
}

void GameServer::chatMessage(bool toAll, const std::string& text, int32_t, int32_t senderId, bool, bool)
{
    // A client speaks only for its own player: its server and broadcast flags are not taken.
    if (getPlayer(senderId) == nullptr || getConnection(senderId) == nullptr)
        return;
    if (!isPrintableText(text)) {
        DebugMessage(DTWarning, c_sourcePath, __LINE__) << "Chat of conn:" << senderId << " dropped: not printable";
        return;
    }
    if (!chatAllowed(senderId))
        return;
    say(senderId, text, !toAll, false);
}

// ---- radio ----

bool GameServer::isWithinDistance(IPlayer* player, const Vec3& position, float distance)
{
    world::IObject* object = controlledObject(player);
    if (object == nullptr)
        return false;
    const Vec3 d = object->getAbsolutePosition() - position;
    return d.x * d.x + d.y * d.y + d.z * d.z <= distance * distance;
}

void GameServer::relayRadioMessage(int32_t senderConnectionId, uint16_t messageId, bool broadcast)
{
    IPlayer* sender = senderConnectionId >= 0 ? playerOf(senderConnectionId) : nullptr;
    if (sender == nullptr)
        sender = firstLocalPlayer();
    TWPlayer* game = TWPlayer::from(sender);
    if (game == nullptr || !game->isAlive())
        return;
    world::IObject* senderObject = controlledObject(sender);
    for (auto& [id, connection] : m_connections) {
        IPlayer* receiver = connection->getPlayer();
        if (!connection->isConnected() || receiver == nullptr || receiver == sender)
            continue;
        const bool reaches = broadcast ? teamOfPlayer(receiver) == game->getTeam()
                                       : senderObject != nullptr &&
                                             isWithinDistance(receiver, senderObject->getAbsolutePosition(), c_radioRange);
        if (!reaches)
            continue;
        GERadioMessage event(messageId, broadcast, uint8_t(sender->getId()));
        connection->getGameEventManager()->sendEvent(&event);
    }
    // The AI's radio listener comes with the AI.
}

// ---- the content check ----

void GameServer::checkContent(int32_t connectionId, uint32_t clientChecksum)
{
    ClientConnection* connection = getConnection(connectionId);
    if (connection == nullptr)
        return;
    DebugMessage(DTWarning, c_sourcePath, __LINE__)
        << "Got CrcAck from client " << clientChecksum << " server " << m_contentChecksum;
    IGameApplication* app = getGameApplication();
    const int mode = app != nullptr ? app->getServerContentCheck() : 0;
    const bool dedicated = app != nullptr && app->isDedicatedServer();
    const std::vector<uint32_t> stored = app != nullptr ? app->getContentCrcs(m_modName) : std::vector<uint32_t>();
    bool passed = true;
    if (mode == 1) {
        if (!dedicated) {
            passed = clientChecksum == m_contentChecksum;
            if (passed)
                DebugMessage(DTWarning, c_sourcePath, __LINE__) << "non-dedicated: local crc matches remote";
        } else {
            passed = !stored.empty() && stored.front() == clientChecksum;
            if (passed)
                DebugMessage(DTWarning, c_sourcePath, __LINE__) << "dedicated: stored crc matches remote";
        }
    } else if (mode == 2) {
        passed = !dedicated && clientChecksum == m_contentChecksum;
        if (passed)
            DebugMessage(DTWarning, c_sourcePath, __LINE__) << "non-dedicated: local crc matches remote";
        for (size_t i = 0; !passed && i < stored.size(); ++i) {
            passed = stored[i] == clientChecksum;
            if (passed)
                DebugMessage(DTWarning, c_sourcePath, __LINE__) << "non-dedicated: local crc matches remote (m)";
            else
                DebugMessage(DTWarning, c_sourcePath, __LINE__) << "non-dedicated: crc fail " << stored[i];
        }
    }
    connection->setContentCheckPassed(passed);
}

// ---- objects on all clients ----

Game::IObject* GameServer::createObjectOnAllClients(world::IObjectTemplate* objectTemplate, const Vec3& position,
                                                    const Vec3& rotation, bool onlyConnected, uint16_t networkId)
{
    if (objectTemplate == nullptr)
        return nullptr;
    IObject* object = createObject(objectTemplate, position, rotation);
    if (object == nullptr)
        return nullptr;
    const Vec3 zero(0.0f, 0.0f, 0.0f);
    const bool hasTransform = !(position == zero && rotation == zero);
    world::Networkable* networkable = world::networkableOf(object);
    if (networkable == nullptr || io::networkManager == nullptr) {
        DebugMessage(DTWarning, c_sourcePath, __LINE__) << "Spawned object without network component";
        return object;
    }
    const uint16_t id = networkId != 0 ? io::networkManager->addObject(object, networkId)
                                       : io::networkManager->addObject(object);
    if (id == 0)
        return object;
    world::setUpNetworkKit(object);
    for (auto& entry : m_connections)
        if (!onlyConnected || entry.second->isConnected())
            entry.second->getGameEventManager()->sendCreateObject(uint32_t(objectTemplate->getId()), id, hasTransform,
                                                                  position, rotation);
    return object;
}

std::list<Game::IObject*>& GameServer::createMultiSpawnedObject(world::IObjectTemplate* objectTemplate, int32_t count)
{
    m_createdObjects.clear();
    uint16_t firstId = 0;
    for (int32_t i = 0; i < count && objectTemplate != nullptr; ++i) {
        IObject* object = createObject(objectTemplate, Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f));
        if (object == nullptr)
            continue;
        if (world::networkableOf(object) == nullptr || io::networkManager == nullptr) {
            DebugMessage(DTError, c_sourcePath, __LINE__) << "MultiSpawned object without network component";
            continue;
        }
        const uint16_t id = io::networkManager->addObject(object);
        world::setUpNetworkKit(object);
        if (m_createdObjects.empty())
            firstId = id;
        m_createdObjects.push_back(object);
    }
    if (!m_createdObjects.empty()) {
        GECreateMultipleObjects event(uint32_t(objectTemplate->getId()), firstId, uint32_t(m_createdObjects.size()));
        sendEventToAll(event, true);
    }
    return m_createdObjects;
}

bool GameServer::destroyObject(IObject* object)
{
    if (object == nullptr || object->isRemoved())
        return false;
    world::IObjectTemplate* objectTemplate = object->getTemplate();
    DebugMessage(DTDebug, c_sourcePath, __LINE__)
        << "destroying object of template " << (objectTemplate != nullptr ? objectTemplate->getName() : std::string());
    // Players seated in it leave; their death with messages is the round rules'.
    if (world::playerManager != nullptr)
        for (IPlayer* player : world::playerManager->getPlayers()) {
            if (player->getVehicle() == object)
                player->setVehicle(nullptr, -1);
            if (TWPlayer* game = TWPlayer::from(player); game != nullptr && game->getBodyObject() == object)
                game->setBodyObject(nullptr);
        }
    world::Networkable* networkable = world::networkableOf(object);
    if (networkable != nullptr && networkable->getNetworkId() != 0) {
        const uint16_t id = uint16_t(networkable->getNetworkId());
        std::vector<uint16_t> ids;
        collectNetworkIds(object, ids);
        for (auto& entry : m_connections) {
            if (GhostManager* ghosts = getGhostManager(entry.first))
                for (uint16_t each : ids)
                    ghosts->removeFromForcedScope(each);
            if (entry.second->isConnected())
                entry.second->getGameEventManager()->sendDestroyObject(id);
        }
        if (io::networkManager != nullptr) {
            io::networkManager->removeObject(id);
            releaseNetworkIdsBelow(object);
        }
    }
    object->removeFromWorld();
    return true;
}

} // namespace tovi::tw
