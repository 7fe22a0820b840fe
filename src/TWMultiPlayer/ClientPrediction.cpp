// The client's world tick and its own player: each tick every local player
// turns its oldest input sample into the action the server will apply,
// simulates it at once and sends it; a correction from the server puts the
// controlled object back into the server's state and replays what the
// server has not applied yet. Objects the server announces are made here
// from their templates, and players get into and out of vehicles here as
// the server says.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/IPortalManager.h"
#include "Engine/World/IResponsePhysics.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObject/WorldServices.h"
#include "TWGame/PlayerAction.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/ClientHost.h"
#include "TWMultiPlayer/ClientPrediction.h"
#include "TWMultiPlayer/ClientViews.h"
#include "TWGame/Game.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/GhostManager.h"
#include "TWMultiPlayer/PlayerActionManager.h"
#include "TWMultiPlayer/WorldTick.h"
#include "WorldObjTemplTW/Kit.h"
#include "WorldObjTemplTW/PlayerControlObject.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::tw {

using namespace kov2;
using world::IObject;

namespace {

constexpr const char* c_clientPredictionSource = "TWMultiPlayer\\ClientPrediction";
constexpr uint32_t c_objectsUpdateFlags = 3;
constexpr uint32_t c_replayUpdateFlags = 4;
constexpr uint32_t c_flagPendingInit = 0x40000;
constexpr int32_t c_roundStatePlaying = 1;
constexpr float c_knockBackSpeed = 11.0f;
constexpr float c_knockBackLift = 7.0f;
constexpr uint32_t c_knockBackQueryFlag = 0x2000000;
constexpr int32_t c_actionFire = 6;
constexpr int32_t c_actionAltFire = 7;
// What a vehicle hears when its driver dies in it: its engines stop and its seat is left.
constexpr int32_t c_vehicleEventLeft = 3;
constexpr int32_t c_vehicleEventStop = 5;

ActionBuffer* bufferOf(world::IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    return game != nullptr ? game->getActionBuffer() : nullptr;
}

bool isSoldier(IObject* object) { return world::hasTemplateClass(object, world::c_templateClassSoldier); }

bool hasNetworkPart(IObject* object) { return object != nullptr && world::networkableOf(object) != nullptr; }

bool predictionOn() { return io::networkManager != nullptr && io::networkManager->m_specialPredictActive; }

void predictTo(world::Networkable* networkable, float timeMs)
{
    if (world::NetworkablePredictor* predictor = networkable != nullptr ? networkable->getPredictor() : nullptr)
        predictor->predict(timeMs);
}

} // namespace

// ---- the world tick ----

void ClientPrediction::worldTick(float dt)
{
    {
        KOV2_PROFILE_SCOPE("Players");
        if (m_host.game().getGameState() == c_roundStatePlaying)
            m_host.game().clock().setTicks(m_host.game().clock().ticks() + 1);
        actRemotePlayers();
        stepLocalPlayers(dt);
    }
    if (world::objectManager != nullptr) {
        KOV2_PROFILE_SCOPE("Objects");
        world::objectManager->updateGroup(dt, 0, c_objectsUpdateFlags);
    }
    const bool simulateOwn = !m_host.hasConnectionProblem() && !m_predictedSoldier && m_localSimulation;
    {
        KOV2_PROFILE_SCOPE("Physics");
        if (simulateOwn)
            for (const auto& entry : m_host.playerInputs())
                physicsTree(currentObjectOf(entry.first), dt, false);
        if (world::physicsNodeManager != nullptr)
            world::physicsNodeManager->update(dt, nullptr, nullptr);
    }
    {
        KOV2_PROFILE_SCOPE("Predict");
        predictVehicle(dt);
    }
    {
        KOV2_PROFILE_SCOPE("Collision");
        if (world::responsePhysicsManager != nullptr)
            world::responsePhysicsManager->requestNewQuery();
        if (world::objectManager != nullptr)
            world::objectManager->updateCullers();
        if (world::responsePhysicsManager != nullptr) {
            world::responsePhysicsManager->newCheckRound();
            world::responsePhysicsManager->update(dt, nullptr);
            world::responsePhysicsManager->requestNewQuery();
        }
        if (world::objectManager != nullptr)
            world::objectManager->updateCullers();
        if (world::responsePhysicsManager != nullptr)
            world::responsePhysicsManager->newCheckRound();
        if (simulateOwn)
            for (const auto& entry : m_host.playerInputs())
                collisionTree(currentObjectOf(entry.first), dt, false);
    }
    if (world::portalManager != nullptr) {
        KOV2_PROFILE_SCOPE("Portals");
        world::portalManager->updatePassing(dt);
    }
    ++m_worldTicks;
}

void ClientPrediction::stepLocalPlayers(float tickLength)
{
    // One empty queue and every local player steps without input: all of them stay on the same tick.
    const bool noInput = std::any_of(m_host.playerInputs().begin(), m_host.playerInputs().end(),
                                     [](const auto& entry) { return entry.second.empty(); });
    for (auto& [playerId, queue] : m_host.playerInputs()) {
        world::IPlayer* player = world::playerManager != nullptr ? world::playerManager->getPlayerById(playerId) : nullptr;
        ActionBuffer* buffer = bufferOf(player);
        if (buffer == nullptr)
            continue;
        m_currentActionSequence = buffer->getNextSequence();
        if (noInput)
            std::fill(std::begin(m_stepInput.values), std::end(m_stepInput.values), 0.0f);
        else
            m_stepInput = queue.front();
        const PlayerAction action = m_lookRemainders[playerId].take(m_stepInput);
        // The local simulation uses exactly what the server will make of the action; the sample's mask stays.
        const io::PlayerInput quantised = actionToInput(action);
        std::copy(std::begin(quantised.values), std::end(quantised.values), std::begin(m_stepInput.values));
        m_stepInput.inputMask |= quantised.inputMask;
        m_stepInput.analogMask |= quantised.analogMask;
        m_predictedSoldier = isSoldier(player->getVehicle()) && predictionOn();
        if (!m_host.hasConnectionProblem() && m_localSimulation) {
            applyGameInputs(player, m_stepInput, c_inputModeNormal);
            player->handlePlayerInput(&m_stepInput, tickLength);
            handleUpdateTree(player->getVehicle(), 0, tickLength, false);
        }
        const ActionEntry& entry = buffer->push(action);
        m_lastActionSequence = entry.sequence;
        if (ClientConnection* connection = m_host.connection();
            connection != nullptr && connection->getPlayerActionManager() != nullptr)
            connection->getPlayerActionManager()->addAction(entry);
        if (!noInput)
            queue.pop_front();
    }
}

// ---- corrections ----

bool ClientPrediction::correct(uint16_t networkId, int32_t frame, uint32_t serverTick, float tickLength)
{
    // Action numbers come from the peer: a negative one names no action of ours.
    if (frame < 0) {
        DebugMessage(DTWarning, c_clientPredictionSource, __LINE__) << "Correction for action " << frame << " ignored";
        return true;
    }
    if (int64_t(m_lastCorrectionFrame) >= int64_t(frame))
        DebugMessage(DTWarning, c_clientPredictionSource, __LINE__)
            << formatString("This should not happend index %d, mlastCorrFrame %d", frame, m_lastCorrectionFrame);
    m_lastCorrectionFrame = frame;
    ActionBuffer* buffer = bufferOf(m_host.localPlayer());
    if (buffer != nullptr)
        buffer->dropUntil(frame);
    IObject* object = io::networkManager != nullptr ? io::networkManager->getObject(networkId) : nullptr;
    if (object == nullptr || !m_localSimulation || buffer == nullptr || buffer->empty())
        return true;
    m_host.game().clock().setTicks(serverTick);
    // The state the server sent is already in the object (the ghost part applied it); this answers the front action.
    buffer->popFront();
    replayActions(object, *buffer, tickLength);
    return true;
}

void ClientPrediction::replayActions(IObject* object, const ActionBuffer& buffer, float tickLength)
{
    ++m_replays;
    IPlayer* player = m_host.localPlayer();
    io::PlayerInput input;
    for (size_t i = 0; i < buffer.size(); ++i) {
        const ActionEntry& entry = buffer.at(i);
        input = actionToInput(entry.action);
        m_currentActionSequence = entry.sequence;
        m_predictedSoldier = isSoldier(object) && predictionOn();
        applyGameInputs(player, input, c_inputModeReplay);
        player->handlePlayerInput(&input, tickLength);
        handleUpdateTree(object, c_replayUpdateFlags, tickLength, false);
        physicsTree(object, tickLength, false);
        if (world::objectManager != nullptr)
            world::objectManager->updateCullers();
        if (world::responsePhysicsManager != nullptr)
            world::responsePhysicsManager->newCheckRound();
        collisionTree(object, tickLength, false);
        if (m_host.game().getGameState() == c_roundStatePlaying)
            m_host.game().clock().setTicks(m_host.game().clock().ticks() + 1);
    }
}

bool ClientPrediction::predictVehicle(float)
{
    if (io::networkManager == nullptr)
        return true;
    const float timeMs = float(m_host.game().clock().seconds() * 1000.0);
    IPlayer* localPlayer = m_host.localPlayer();
    IObject* current = localPlayer != nullptr ? localPlayer->getVehicle() : nullptr;
    TWPlayer* local = TWPlayer::from(localPlayer);
    IObject* controlled = local != nullptr ? local->getBodyObject() : nullptr;
    const Vec3 viewer = current != nullptr ? current->getAbsolutePosition() : Vec3();
    for (const auto& [id, descriptor] : io::networkManager->getDescriptors()) {
        IObject* object = descriptor->getOwner();
        if (object == nullptr || object == controlled)
            continue;
        if (object == current) {
            DebugMessage(DTDebug, c_clientPredictionSource, __LINE__)
                << "invalid prediction vehicle" << id << " getAbsPos " << object->getAbsolutePosition().x << " "
                << object->getAbsolutePosition().y << " " << object->getAbsolutePosition().z;
            continue;
        }
        // Far objects are predicted too; the flag only tells their networkable to spare detail.
        const bool far = m_distanceCulling &&
                         distanceSquared(object->getAbsolutePosition(), viewer) > m_farDistance * m_farDistance;
        (void)far;
        for (const io::NetworkableGroup& group : descriptor->groups)
            if (!group.empty())
                predictTo(group.front(), timeMs);
    }
    if (local != nullptr && !local->isAlive() && local->getDefaultVehicle() != nullptr)
        predictTo(world::networkableOf(local->getDefaultVehicle()), timeMs);
    if (current != nullptr && isSoldier(current) && predictionOn())
        predictTo(world::networkableOf(current), timeMs);
    return true;
}

// ---- objects the server announces ----

bool ClientPrediction::createNetworkObject(uint32_t templateId, const Vec3& rotation, const Vec3& position,
                                     uint16_t networkId)
{
    world::IObjectTemplate* objectTemplate =
        world::objectTemplateManager != nullptr ? world::objectTemplateManager->getTemplateById(int32_t(templateId)) : nullptr;
    if (objectTemplate == nullptr) {
        DebugMessage(DTError, c_clientPredictionSource, __LINE__) << "Template id " << templateId << " not found";
        return false;
    }
    DebugMessage(DTDebug, c_clientPredictionSource, __LINE__) << "Creating network object from template id:" << templateId
                                                 << " named " << objectTemplate->getName() << " with id " << networkId;
    // A second announcement of an id in use would register the copy elsewhere.
    if (io::networkManager != nullptr && io::networkManager->getObject(networkId) != nullptr) {
        DebugMessage(DTWarning, c_clientPredictionSource, __LINE__) << "Network id " << networkId << " is in use";
        return false;
    }
    const auto started = std::chrono::steady_clock::now();
    IObject* object = objectTemplate->createObject();
    if (object == nullptr)
        return false;
    Mat4 transform;
    transform.setIdentity();
    transform.setRotationYawPitchRoll(rotation * c_degToRad);
    transform.setRow(3, position);
    object->setAbsoluteMatrix(transform);
    object->setFlags(0, c_flagPendingInit);
    object->init();
    resetObjectTreePhysics(object, true);
    // A ghost's reads bring the server's values: its hit points (its owner's
    // soldier's too) and its rest state.
    clearObjectTreeMarker(object, true);
    markSeparateObject(object);
    if (io::networkManager != nullptr && io::networkManager->addObject(object, networkId) != networkId)
        DebugMessage(DTWarning, c_clientPredictionSource, __LINE__) << "Object of template " << objectTemplate->getName()
                                                        << " did not get network id " << networkId;
    // Marked separate, it would stay out of the drawn world until someone
    // entered it: a parked vehicle never shows. Its first state brings it in
    // where the server has it.
    if (ClientConnection* connection = m_host.connection())
        if (auto* ghosts = dynamic_cast<GhostManager*>(connection->getStreamManager(ClientConnection::c_ghosts)))
            ghosts->awaitFirstState(networkId);
    // init put it into the world.
    if (objectTemplate->getClassId() == world::c_templateClassKit)
        world::setUpNetworkKit(object);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    DebugMessage(DTDebug, c_clientPredictionSource, __LINE__) << "Object took " << seconds << " sec to create";
    if (objectTemplate->getClassId() == world::c_templateClassSoldier)
        DebugMessage(DTDebug, c_clientPredictionSource, __LINE__) << "Created soldier";
    return true;
}

// ---- the local player's game inputs ----

void ClientPrediction::applyGameInputs(IPlayer* player, const io::PlayerInput& input, int32_t mode)
{
    IObject* current = player != nullptr ? player->getVehicle() : nullptr;
    if (current == nullptr)
        return;
    TWPlayer* game = TWPlayer::from(player);
    const bool driving = game != nullptr && current == game->getBodyObject();
    auto act = [&](int32_t index, int32_t action) {
        if (input.getInput(index) != 0.0f)
            performObjectAction(current, player, action);
    };
    if (mode == c_inputModeNormal) {
        act(io::PIFire, 6);
        act(io::PIReload, 9);
        act(io::PIAltFire, 7);
        m_host.applyCameraKeys(player, input);
    } else if (driving) {
        act(io::PIAltFire, 7);
    }
    if (!driving)
        return;
    for (int32_t i = 0; i < 8; ++i)
        act(io::PIMenuSelect1 + i, 10 + i);
    act(io::PIMenuSelect9, 18);
}

void ClientPrediction::performObjectAction(IObject* object, IPlayer* player, int32_t action)
{
    // The numbered actions are the object's own events (fire, reload, the menu keys), as on the server.
    m_objectActions.push_back(action);
    object->handleEvent(action, player);
}

bool ClientPrediction::enterVehicleById(int32_t playerId, uint16_t networkId, bool asDefault)
{
    IPlayer* player = m_host.findPlayer(playerId);
    if (player == nullptr)
        return true;
    if (networkId == 0) {
        DebugMessage(DTError, c_clientPredictionSource, __LINE__) << "Should not be called";
        return true;
    }
    IObject* object = io::networkManager != nullptr ? io::networkManager->getObject(networkId) : nullptr;
    if (object == nullptr) {
        DebugMessage(DTError, c_clientPredictionSource, __LINE__)
            << "player " << playerId << "Failed to find vehicle" << networkId << " default " << asDefault;
        return true;
    }
    world::IObjectTemplate* objectTemplate = object->getTemplate();
    DebugMessage(DTDebug, c_clientPredictionSource, __LINE__)
        << "player " << playerId << " enter " << (objectTemplate != nullptr ? objectTemplate->getName() : std::string())
        << " default " << asDefault;
    enterVehicleAt(player, object, asDefault, 0);
    return true;
}

bool ClientPrediction::enterVehicleAt(IPlayer* player, IObject* object, bool asDefault, int32_t seat)
{
    // Seats and their players are the vehicles' own; the client hands the player over and keeps its trees in step.
    if (player == nullptr || object == nullptr)
        return false;
    DebugMessage(DTDebug, c_clientPredictionSource, __LINE__) << "entervehicle:" << world::templateNameOf(object);
    returnToLastLeftVehicle(player, object);
    // A vehicle takes its driver itself, as on the server: it keeps him and
    // the soldier he came in, so that his leaving sets him on his feet again
    // and stops what the vehicle runs (its engine and the engine's sound).
    // The server has seated him already; the client follows, occupied or not.
    // A soldier takes his player too: without it he does not know whose
    // eyes the local player looks through, and draws his body about them.
    world::IPlayerControlObject* position = vehicleOf(object);
    if (dynamic_cast<world::PlayerControlObject*>(position) == nullptr &&
        dynamic_cast<world::TWSoldier*>(position) == nullptr)
        position = nullptr;
    if (position != nullptr && player->getVehicle() != objectOf(position)) {
        position->enter(player, 1);
        if (player->getVehicle() != objectOf(position))
            return false;
    } else if (!player->setVehicle(object, seat)) {
        return false;
    }
    if (TWPlayer* game = TWPlayer::from(player); game != nullptr && asDefault)
        game->setBodyObject(player->getVehicle());
    setObjectTreeMode(player->getVehicle(), false);
    unmarkSeparateObject(object);
    // Spawned into his soldier, the player sees through its eyes.
    if (auto* soldier = dynamic_cast<world::TWSoldier*>(player->getVehicle()); soldier != nullptr && asDefault)
        soldier->setFirstPerson(true);
    // The vehicle HUD takes the vehicle's control map for the local player and whoever shares his vehicle.
    IPlayer* localPlayer = m_host.localPlayer();
    IObject* mine = localPlayer != nullptr ? localPlayer->getVehicle() : nullptr;
    if (localPlayer != nullptr && (player == localPlayer || (mine != nullptr && player->getVehicle() != nullptr &&
                                                                 world::getRootParent(mine) ==
                                                                     world::getRootParent(player->getVehicle())))) {
        DebugMessage(DTDebug, c_clientPredictionSource, __LINE__) << "Menu - Enter vehicle: " << world::templateNameOf(object);
        ClientViews::keep(m_host.views().controlMaps, "vehicle");
        DebugMessage(DTDebug, c_clientPredictionSource, __LINE__) << "Menu - Enter vehicle done.";
    }
    return true;
}

int32_t ClientPrediction::knockBack(const Vec3& centre, float radius, IObject* excluded)
{
    if (world::objectManager == nullptr)
        return 0;
    int32_t thrown = 0;
    world::ObjectList found;
    world::ObjectFlagFilter filter(c_knockBackQueryFlag);
    world::objectManager->getObjectsInSphere(centre, radius, found, &filter);
    for (IObject* object : found) {
        if (object == excluded || object->getComponent(world::c_iidArmor, world::c_iidArmor) == nullptr)
            continue;
        Vec3 away = centre - object->getAbsolutePosition();
        // Exactly at the radius is outside.
        if (away.length() >= radius || !isSoldier(object))
            continue;
        if (auto* soldier = dynamic_cast<world::TWSoldier*>(object))
            soldier->setAnimationOverride(0);
        world::IPhysicsNode* node = world::physicsNodeOf(object);
        if (node == nullptr)
            continue;
        away.y = 0.0f;
        away.normalize();
        node->wakeUp();
        node->setVelocity(Vec3(-c_knockBackSpeed * away.x, c_knockBackLift, -c_knockBackSpeed * away.z));
        ++thrown;
    }
    return thrown;
}


// ---- leaving vehicles, and remote players ----

bool ClientPrediction::exitVehicle(IPlayer* player, bool eject, const Vec3* exitPosition)
{
    IObject* current = player != nullptr ? player->getVehicle() : nullptr;
    if (current == nullptr)
        return false;
    clearObjectTreeMode(current, false);
    player->setLeftVehicleId(int32_t(current->getId()));
    world::IPlayerControlObject* vehicle = vehicleOf(current);
    if (vehicle == nullptr)
        return false;
    if (player == m_host.localPlayer())
        m_host.leaveScope(current);
    if (eject) {
        // A dead driver leaves no input behind: as on the server, the vehicle
        // stops before it lets him go, or its engine runs on as he left it.
        // He sits nowhere until the server gives him his camera; held in the
        // seat, his vehicle would wait for his ticks.
        current->handleEvent(c_vehicleEventStop, nullptr);
        current->handleEvent(c_vehicleEventLeft, nullptr);
        vehicle->releasePlayer();
        player->setVehicle(nullptr, -1);
    } else {
        // The vehicle knows where its occupant gets out; a position given by the caller overrides it.
        vehicle->exit(0);
        if (exitPosition != nullptr && player->getVehicle() != nullptr && player->getVehicle() != current) {
            Mat4 placed = player->getVehicle()->getAbsoluteMatrix();
            placed.setRow(3, *exitPosition);
            player->getVehicle()->setAbsoluteMatrix(placed);
        }
        m_host.keepExitCamera(current);
    }
    IPlayer* localPlayer = m_host.localPlayer();
    IObject* mine = localPlayer != nullptr ? localPlayer->getVehicle() : nullptr;
    if (localPlayer != nullptr &&
        (player == localPlayer || (mine != nullptr && world::getRootParent(mine) == world::getRootParent(current))))
        ClientViews::keep(m_host.views().controlMaps, "default");
    if (IObject* now = player->getVehicle()) {
        setObjectTreeMode(now, false);
        resetObjectTreePhysics(now, false);
    }
    return true;
}

void ClientPrediction::returnToLastLeftVehicle(IPlayer* player, IObject* object)
{
    IObject* left = world::objectManager != nullptr && player->getLeftVehicleId() >= 0
                        ? world::objectManager->getObjectById(uint32_t(player->getLeftVehicleId()))
                        : nullptr;
    world::IPlayerControlObject* vehicle = vehicleOf(left);
    if (vehicle == nullptr)
        return;
    int32_t cameFrom = -1;
    for (const auto& [id, seat] : vehicle->getPositions()) {
        IObject* seatObject = objectOf(seat);
        if (seatObject == nullptr)
            continue;
        DebugMessage(DTDebug, c_clientPredictionSource, __LINE__) << "seat " << world::templateNameOf(seatObject);
        if (seatObject->getTemplate() != nullptr && seatObject->getTemplate() == object->getTemplate()) {
            performObjectAction(seatObject, player, c_actionFire);
            cameFrom = player->getLeftVehicleId();
            break;
        }
    }
    if (TWPlayer* game = TWPlayer::from(player))
        game->game().cameFromVehicleId = cameFrom;
    player->setLeftVehicleId(-1);
}

void ClientPrediction::actRemotePlayers()
{
    for (const auto& [id, player] : m_host.remotePlayers()) {
        TWPlayer* game = TWPlayer::from(player);
        IObject* current = player != nullptr ? player->getVehicle() : nullptr;
        if (game == nullptr || !hasNetworkPart(current))
            continue;
        if (game->getFire())
            performObjectAction(current, player, c_actionFire);
        if (game->getAltFire())
            performObjectAction(current, player, c_actionAltFire);
    }
}

} // namespace tovi::tw
