/*
 * ClientHost: what the parts of the game client ask of each other and of the
 * game object they make up. GameClient owns five parts: ClientSession (the
 * connection and the join), ClientEvents (what the server's game events
 * do), ClientPrediction (the local players' simulation and the server's
 * corrections), ClientRequests (what the player asks of the server) and
 * ClientView (what the player sees). It hands each part this interface at
 * construction; a part reaches another only through it:
 *
 *     ClientRequests::ClientRequests(ClientHost& host) : m_host(host) {}
 *     if (m_host.connection() == nullptr) return false;   // the session's connection
 *
 * Players and objects it returns are valid for the current frame only.
 */
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "Engine/Io/Input.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::io {
class INetClient;
}
namespace tovi::kov2::world {
class IObject;
class IPlayer;
class IPlayerControlObject;
} // namespace tovi::kov2::world

namespace tovi::tw {

class ClientConnection;
class Game;
class GameEvent;
class InfoBuffer;
struct ClientViews;

// The network id of the object's networkable; 0 without one.
uint16_t networkIdOf(kov2::world::IObject* object);
// The object the player with the id is in; null for an unknown player.
kov2::world::IObject* currentObjectOf(int32_t playerId);
// The vehicle (player control object) the object belongs to, and a vehicle's object; null for none.
kov2::world::IPlayerControlObject* vehicleOf(kov2::world::IObject* object);
kov2::world::IObject* objectOf(kov2::world::IPlayerControlObject* vehicle);

class ClientHost {
public:
    using IObject = kov2::world::IObject;
    using IPlayer = kov2::world::IPlayer;
    using InputQueues = std::map<int32_t, std::list<kov2::io::PlayerInput>>;

    // The game object the parts make up, and its local players' input queues.
    virtual Game& game() = 0;
    virtual InputQueues& playerInputs() = 0;

    // ---- the view ----
    virtual ClientViews& views() = 0;
    virtual InfoBuffer& messages() = 0;
    // The player gets out of the vehicle: the camera it leaves behind, and
    // the end of a scope in use when the vehicle offers one.
    virtual void keepExitCamera(IObject* vehicle) = 0;
    virtual void leaveScope(IObject* vehicle) = 0;
    // The camera left behind is shown on the object with the id, or dropped.
    virtual void applyExitCamera(uint16_t networkId) = 0;
    virtual void dropExitCamera() = 0;
    virtual void setViewOptions(bool externalViews, bool allowNoseCam) = 0;
    virtual void applyCameraKeys(IPlayer* player, const kov2::io::PlayerInput& input) = 0;
    // The server flashed the player's HUD.
    virtual void flashHud() = 0;

    // ---- the session ----
    virtual ClientConnection* connection() = 0;
    virtual kov2::io::INetClient* netClient() = 0;
    virtual IPlayer* localPlayer() = 0;
    // The local player or an announced remote one; null (logged) for another id.
    virtual IPlayer* findPlayer(int32_t id) = 0;
    virtual const std::map<uint8_t, IPlayer*>& remotePlayers() = 0;
    virtual bool hasConnectionProblem() = 0;
    virtual void disconnect(int32_t reason) = 0;
    // To the server on the game event stream; nothing without a connection.
    virtual void queueEvent(const GameEvent& event) = 0;
    // One frame of the client without ticks (a wait for the server pumps it).
    virtual void pumpFrame() = 0;
    virtual void setSimulationRunning(bool running) = 0;
    // False when the map list is full (the map is ignored).
    virtual bool addMap(const std::string& name) = 0;
    // The server restarts: the client waits for it and joins again into the mod (kept when it is a safe name).
    virtual void expectServerRestart(const std::string& nextMod) = 0;
    virtual void setSessionId(const std::string& id) = 0;
    // The server's level (path, mod) with its play mode and time limit: loaded, or the join ends.
    virtual void setLevel(const std::string& levelPath, const std::string& mod, int32_t gamePlayMode,
                          int32_t timeLimit) = 0;
    virtual void checkServerMod(const std::string& mod) = 0;
    virtual IPlayer* createLocalPlayer(int32_t id, const std::string& name) = 0;
    // The server's answer to the create request: the player becomes the local one.
    virtual void adoptLocalPlayer(IPlayer* player) = 0;
    virtual void addRemotePlayer(uint8_t id, IPlayer* player) = 0;
    virtual bool destroyClientPlayer(int32_t id) = 0;

    // ---- the events ----
    // One delivered event; it stays the caller's.
    virtual bool handleGameEvent(GameEvent* event) = 0;

    // ---- the prediction ----
    virtual bool correct(uint16_t networkId, int32_t frame, uint32_t serverTick, float tickLength) = 0;
    // No correction has arrived yet; with the action sequence the next one counts from.
    virtual void forgetCorrections() = 0;
    virtual void setLastActionSequence(int32_t sequence) = 0;
    virtual bool createNetworkObject(uint32_t templateId, const kov2::Vec3& rotation, const kov2::Vec3& position,
                                     uint16_t networkId) = 0;
    virtual bool enterVehicleById(int32_t playerId, uint16_t networkId, bool asDefault) = 0;
    virtual bool exitVehicle(IPlayer* player, bool eject, const kov2::Vec3* exitPosition) = 0;

protected:
    ~ClientHost() = default;
};

} // namespace tovi::tw
