/*
 * ClientPrediction: the game client's own simulation. Each world tick every
 * local player turns its oldest input sample into the action the server
 * will apply, simulates it at once (with local simulation on) and sends it;
 * a correction from the server puts the controlled object back into the
 * server's state and replays what the server has not applied yet; every
 * other networked object moves to the estimated server time. It also makes
 * the objects the server announces and moves players into and out of
 * vehicles as the server says. A part of GameClient; it reaches the
 * session and the view through its ClientHost:
 *
 *     ClientPrediction prediction(host);
 *     prediction.worldTick(1.0f / 30.0f);                      // once per tick while the simulation runs
 *     prediction.correct(networkId, action, serverTick, dt);   // from the ghost manager
 */
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Engine/Io/Input.h"
#include "Engine/Math/Vector.h"
#include "TWGame/PlayerAction.h"

namespace tovi::kov2::world {
class IObject;
class IPlayer;
} // namespace tovi::kov2::world

namespace tovi::tw {

class ClientHost;

class ClientPrediction {
public:
    using IObject = kov2::world::IObject;
    using IPlayer = kov2::world::IPlayer;
    using Vec3 = kov2::Vec3;

    static constexpr int32_t c_inputModeNormal = 0;
    static constexpr int32_t c_inputModeReplay = 4;

    explicit ClientPrediction(ClientHost& host) : m_host(host) {}
    ClientPrediction(const ClientPrediction&) = delete;
    ClientPrediction& operator=(const ClientPrediction&) = delete;

    // One input period of the client's world (its requests come later).
    void worldTick(float dt);
    // Every local player's oldest sample becomes the action the server will
    // apply: simulated here at once (with localSimulation) and sent.
    void stepLocalPlayers(float tickLength);
    // The server's state of the control object arrived (the ghost part applied
    // it): acknowledged actions go, the rest are simulated again. Always true.
    bool correct(uint16_t networkId, int32_t frame, uint32_t serverTick, float tickLength);
    // Every other networked object moves to the estimated server time. True.
    bool predictVehicle(float tickLength);
    // An object the server announced, made from its template under the server's network id.
    bool createNetworkObject(uint32_t templateId, const Vec3& rotation, const Vec3& position, uint16_t networkId);
    // Fire, reload and the menu keys as object actions (mode 0); a replay (mode 4) repeats only what may act twice.
    void applyGameInputs(IPlayer* player, const kov2::io::PlayerInput& input, int32_t mode);

    // The server put the player into the object; network id 0 is a fault (logged). Always true.
    bool enterVehicleById(int32_t playerId, uint16_t networkId, bool asDefault);
    bool enterVehicleAt(IPlayer* player, IObject* object, bool asDefault, int32_t seat);
    // Entering a seat of the vehicle the player last left: that seat acts (action 6) and the
    // vehicle becomes the one he came from; the last-left id is spent.
    void returnToLastLeftVehicle(IPlayer* player, IObject* object);
    // The player leaves its current object (ejected, or let out); false when it is in no vehicle.
    bool exitVehicle(IPlayer* player, bool eject, const Vec3* exitPosition);
    // Soldiers with armor strictly inside the radius are thrown away from the centre; how many were.
    int32_t knockBack(const Vec3& centre, float radius, IObject* excluded);

    // Prediction of the local players' objects, and the sleeping physics
    // beyond a distance from the local player's vehicle (console rows).
    bool getLocalSimulation() const { return m_localSimulation; }
    void setLocalSimulation(bool on) { m_localSimulation = on; }
    bool getDistanceCulling() const { return m_distanceCulling; }
    void setDistanceCulling(bool on) { m_distanceCulling = on; }
    float getFarDistance() const { return m_farDistance; }
    void setFarDistance(float distance) { m_farDistance = distance; }

    void forgetCorrections() { m_lastCorrectionFrame = -1; }
    void setLastActionSequence(int32_t sequence) { m_lastActionSequence = sequence; }
    int32_t getLastCorrectionFrame() const { return m_lastCorrectionFrame; }
    int32_t getLastActionSequence() const { return m_lastActionSequence; }
    int32_t getCurrentActionSequence() const { return m_currentActionSequence; }
    // Corrections that replayed actions, and the object actions the inputs asked for (tests read them).
    uint32_t getReplayCount() const { return m_replays; }
    const std::vector<int32_t>& getObjectActions() const { return m_objectActions; }
    // World ticks run so far (tests count them).
    uint64_t getWorldTicks() const { return m_worldTicks; }

private:
    void replayActions(IObject* object, const ActionBuffer& buffer, float tickLength);
    // The object performs the numbered action for the player.
    void performObjectAction(IObject* object, IPlayer* player, int32_t action);
    // Remote players' fire flags act on their objects each tick.
    void actRemotePlayers();

    ClientHost& m_host;
    kov2::io::PlayerInput m_stepInput;
    // Per local player, what the wire dropped of his look so far.
    std::map<int32_t, LookRemainder> m_lookRemainders;
    int32_t m_currentActionSequence = 0;
    int32_t m_lastCorrectionFrame = -1;
    int32_t m_lastActionSequence = -1;
    bool m_predictedSoldier = false;
    bool m_localSimulation = true;
    bool m_distanceCulling = false;
    float m_farDistance = 50.0f;
    uint32_t m_replays = 0;
    std::vector<int32_t> m_objectActions;
    uint64_t m_worldTicks = 0;
};

} // namespace tovi::tw
