// The client's side of vehicles, views and requests: leaving a vehicle and
// the camera left behind, looking through a scope, the camera keys, the
// remote players' fire flags, impact effects and prediction markers, and
// what the player asks of the server (kit, name, chat, radio, votes,
// player states). The server decides; the client only asks and shows.
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IMaterialManager.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/Camera.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/StringManager.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/PlayerControlObject.h"

namespace tovi::tw {

using namespace kov2;
using world::IObject;

namespace {

constexpr const char* c_sourcePath = "TWMultiPlayer\\ClientRequests";
constexpr int32_t c_actionFire = 6;
constexpr int32_t c_actionAltFire = 7;
constexpr int32_t c_lastCameraMode = 18;
constexpr float c_markerRangeSquared = 360000.0f;
constexpr float c_floatEpsilon = 1.1920929e-07f;

world::IPlayerControlObject* vehicleOf(IObject* object)
{
    return object != nullptr
               ? static_cast<world::IPlayerControlObject*>(world::findPlayerControlObject(object))
               : nullptr;
}

IObject* objectOf(world::IPlayerControlObject* vehicle)
{
    return vehicle != nullptr ? static_cast<IObject*>(vehicle->queryInterface(world::c_iidObject)) : nullptr;
}

world::PlayerControlObjectTemplate* vehicleTemplateOf(world::IPlayerControlObject* vehicle)
{
    IObject* object = objectOf(vehicle);
    return object != nullptr ? dynamic_cast<world::PlayerControlObjectTemplate*>(object->getTemplate()) : nullptr;
}

// A vehicle offers a scope when one of its weapons does.
bool hasScope(world::IPlayerControlObject* vehicle)
{
    if (vehicle == nullptr)
        return false;
    for (IObject* weapon : vehicle->getWeapons()) {
        auto* arms = weapon != nullptr ? dynamic_cast<world::FireArmsTemplate*>(weapon->getTemplate()) : nullptr;
        if (arms != nullptr && arms->m_useScope)
            return true;
    }
    return false;
}

bool isKnownObject(int32_t id)
{
    return world::objectManager != nullptr &&
           (world::objectManager->getObjectById(uint32_t(id)) != nullptr ||
            world::objectManager->getNonCollidableObjectById(uint32_t(id)) != nullptr);
}

IObject* knownObject(int32_t id)
{
    if (world::objectManager == nullptr)
        return nullptr;
    IObject* object = world::objectManager->getObjectById(uint32_t(id));
    return object != nullptr ? object : world::objectManager->getNonCollidableObjectById(uint32_t(id));
}

bool hasNetworkPart(IObject* object) { return object != nullptr && world::networkableOf(object) != nullptr; }

uint32_t markerColour(world::Networkable* networkable)
{
    world::INetworkableInfo* info = networkable->getInfo();
    switch (info != nullptr ? int32_t(info->getPredictionMode()) : -1) {
    case 0: return 0xFF000000u;
    case 1: return 0xFFFF0000u;
    case 2: return 0xFF00FF00u;
    default: return 0;
    }
}

} // namespace

// ---- leaving vehicles ----

bool GameClient::exitVehicle(IPlayer* player, bool eject, const Vec3* exitPosition)
{
    IObject* current = player != nullptr ? player->getVehicle() : nullptr;
    if (current == nullptr)
        return false;
    clearObjectTreeMode(current, false);
    player->setLeftVehicleId(int32_t(current->getId()));
    world::IPlayerControlObject* vehicle = vehicleOf(current);
    if (vehicle == nullptr)
        return false;
    if (player == m_localPlayer && m_scopeId != -1 && hasScope(vehicle))
        scope(-1);
    if (eject) {
        vehicle->releasePlayer();
    } else {
        // The vehicle knows where its occupant gets out; a position given by the caller overrides it.
        vehicle->exit(0);
        if (exitPosition != nullptr && player->getVehicle() != nullptr && player->getVehicle() != current) {
            Mat4 placed = player->getVehicle()->getAbsoluteMatrix();
            placed.setRow(3, *exitPosition);
            player->getVehicle()->setAbsoluteMatrix(placed);
        }
        if (world::PlayerControlObjectTemplate* t = vehicleTemplateOf(vehicle)) {
            m_exitCameraTime = t->m_cameraDelayTime;
            if (m_exitCameraTime > 0.0f) {
                m_exitCameraTransform = current->getAbsoluteMatrix();
                m_exitCameraTransform.setRow(3, current->getAbsoluteMatrix().getTranslation() -
                                                    current->getAbsoluteMatrix().getRow(2) * t->m_cameraDelayDistance);
            }
        }
    }
    IObject* mine = m_localPlayer != nullptr ? m_localPlayer->getVehicle() : nullptr;
    if (m_localPlayer != nullptr &&
        (player == m_localPlayer || (mine != nullptr && world::getRootParent(mine) == world::getRootParent(current))))
        ClientViews::keep(m_views.controlMaps, "default");
    if (IObject* now = player->getVehicle()) {
        setObjectTreeMode(now, false);
        resetObjectTreePhysics(now, false);
    }
    return true;
}

// ---- entering vehicles ----

void GameClient::returnToLastLeftVehicle(IPlayer* player, IObject* object)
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
        DebugMessage(DTDebug, c_sourcePath, __LINE__) << "seat " << world::templateNameOf(seatObject);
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

void GameClient::applyExitCamera(uint16_t networkId)
{
    IObject* object = io::networkManager != nullptr ? io::networkManager->getObject(networkId) : nullptr;
    world::IPlayerControlObject* vehicle = vehicleOf(object);
    if (m_exitCameraTime > 0.0f && vehicle != nullptr && !vehicle->getCameras().empty())
        vehicle->getCameras().front()->showExternalView(m_exitCameraTransform, m_exitCameraTime);
    m_exitCameraTime = -1.0f;
}

// ---- the scope ----

void GameClient::scope(int32_t objectId)
{
    IPlayer* active = world::playerManager != nullptr ? world::playerManager->getActivePlayer() : nullptr;
    if (active == nullptr)
        return;
    world::IPlayerControlObject* vehicle = vehicleOf(active->getVehicle());
    world::ICamera* camera = active->getCamera();
    TWPlayer* game = TWPlayer::from(active);
    rend::IRenderView* view = game != nullptr ? game->getRenderView() : nullptr;
    if (!isKnownObject(objectId)) {
        if (m_scopeId == -1 || !hasScope(vehicle))
            return;
        if (view != nullptr)
            view->setFov(m_scopeSavedFov);
        if (camera != nullptr) {
            camera->setExternMatrix(Mat4::identity());
            camera->setViewMode(m_scopeSavedMode, 0, 0);
        }
        m_views.scopeOverlay = false;
        m_scopeId = -1;
        return;
    }
    if (!hasScope(vehicle) || camera == nullptr)
        return;
    IObject* sight = knownObject(objectId);
    camera->setExternMatrix(sight->getAbsoluteMatrix());
    if (camera->getViewMode() != world::ICamera::c_viewExternTrace) {
        m_scopeSavedMode = camera->getViewMode();
        m_scopeSavedFov = view != nullptr ? view->getFov() : m_scopeSavedFov;
    }
    if (!camera->setViewMode(world::ICamera::c_viewExternTrace, 0, 0))
        return;
    DebugMessage(DTWarning, c_sourcePath, __LINE__) << "enableScope - setFov(0.1)";
    m_views.scopeOverlay = true;
    m_scopeId = objectId;
    queueEvent(GEScope(uint8_t(active->getId()), networkIdOf(sight)));
}

// ---- camera keys and remote players ----

void GameClient::applyCameraKeys(IPlayer* player, const io::PlayerInput& input)
{
    world::ICamera* camera = player->getCamera();
    if (!m_externalViews || camera == nullptr)
        return;
    auto step = [camera]() {
        int32_t mode = camera->getViewMode();
        for (int32_t tries = 0; tries <= c_lastCameraMode; ++tries) {
            mode = mode + 1 > c_lastCameraMode ? 0 : mode + 1;
            if (camera->setViewMode(mode, 0, 0))
                return;
        }
    };
    // Our cameras switch at once: none is ever in transition.
    const bool inside = camera->getViewMode() == world::ICamera::c_viewInside;
    if (input.getInput(io::PIToggleCameraMode) != 0.0f) {
        if (m_allowNoseCam && inside) {
            auto* object = dynamic_cast<world::Camera*>(camera);
            auto* t = object != nullptr ? dynamic_cast<world::CameraTemplate*>(object->getTemplate()) : nullptr;
            // A camera that is no object stays as it is.
            if (t != nullptr && !(t->m_outsideHudOffset == Vec3()))
                camera->setViewMode(world::ICamera::c_viewInside, 0, 1);
            else if (t != nullptr)
                step();
        } else {
            step();
        }
    }
    if (input.getInput(io::PICameraMode1) != 0.0f)
        camera->setViewMode(world::ICamera::c_viewInside, 0, m_allowNoseCam && inside ? 1 : 0);
    if (input.getInput(io::PICameraMode2) != 0.0f)
        camera->setViewMode(world::ICamera::c_viewChase, 0, 0);
    if (input.getInput(io::PICameraMode3) != 0.0f)
        camera->setViewMode(world::ICamera::c_viewFrontChase, 0, 0);
    if (input.getInput(io::PICameraMode4) != 0.0f)
        camera->setViewMode(world::ICamera::c_viewFlyBy, 0, 0);
}

void GameClient::actRemotePlayers()
{
    for (const auto& [id, player] : m_remotePlayers) {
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

// ---- requests ----

bool GameClient::changeKit(IPlayer*, int32_t kitIndex)
{
    // The server gives the kit to the sender's player, whoever is named here.
    if (m_connection == nullptr)
        return false;
    const GEClientOption event{uint8_t(kitIndex)};
    return m_connection->getGameEventManager()->sendEvent(&event);
}

void GameClient::selectKit(int32_t playerId, int32_t kitIndex) { changeKit(findPlayer(playerId), kitIndex); }

bool GameClient::requestPlayerState(int32_t code)
{
    if (m_connection == nullptr || (code != 2 && code != 3))
        return false;
    const GEPlayerStateCode event{uint32_t(code)};
    return m_connection->getGameEventManager()->sendEvent(&event);
}

bool GameClient::changePlayerName(const std::string& name)
{
    if (m_localPlayer == nullptr || m_netClient == nullptr || m_connection == nullptr ||
        name == m_localPlayer->getName())
        return false;
    const GESetPlayerName event(name, 0);
    m_connection->getGameEventManager()->sendEvent(&event);
    return true;
}

bool GameClient::say(const std::string& text)
{
    if (m_connection == nullptr || !m_connection->getStringManager().queueChat(text, true))
        return false;
    m_messages.addLine((m_localPlayer != nullptr ? m_localPlayer->getName() : std::string()) + ": " + text, true);
    return true;
}

bool GameClient::sayTeam(const std::string& text)
{
    if (m_connection == nullptr || !m_connection->getStringManager().queueChat(text, false))
        return false;
    TWPlayer* local = TWPlayer::from(m_localPlayer);
    const std::string name = m_localPlayer != nullptr ? m_localPlayer->getName() : std::string();
    // A player of neither team gets a line without a team mark.
    const int32_t team = local != nullptr ? local->getTeam() : 0;
    const char* mark = team == 1 ? " [axis]: " : team == 2 ? " [allied]: " : ": ";
    m_messages.addLine(name + mark + text, true);
    return true;
}

bool GameClient::sendRadioMessage(int32_t message, bool broadcast)
{
    if (m_localPlayer == nullptr || m_connection == nullptr)
        return false;
    const GERadioMessage event(uint16_t(message), broadcast, uint8_t(m_localPlayer->getId()));
    return m_connection->getGameEventManager()->sendEvent(&event);
}

bool GameClient::sendVoteRequest(int32_t voteType, int32_t item)
{
    // The target travels in a byte: another map or player must not get the vote.
    if (m_connection == nullptr || item < 0 || item > 255)
        return false;
    GEVote vote;
    vote.m_voteItem = uint8_t(item);
    vote.m_voteStatus = 3;
    vote.m_voteType = uint32_t(voteType);
    return m_connection->getGameEventManager()->sendEvent(&vote);
}

bool GameClient::voteByName(int32_t voteType, const std::string& name)
{
    IPlayer* player = world::playerManager != nullptr ? world::playerManager->getPlayerByName(name) : nullptr;
    return player != nullptr && sendVoteRequest(voteType, player->getId());
}

bool GameClient::voteKickPlayerByName(const std::string& name) { return voteByName(1, name); }

bool GameClient::voteKickTeamPlayerByName(const std::string& name) { return voteByName(2, name); }

// ---- what the client only shows ----

void GameClient::impactEffect(IObject* object, IObject* other, const Vec3* velocity, const Vec3* normal,
                              const Vec3* offset, int32_t materialA, int32_t materialB)
{
    IObject* at = object != nullptr ? object : other;
    if (at == nullptr || velocity == nullptr || normal == nullptr || world::materialManager == nullptr)
        return;
    Vec3 v = *velocity;
    Vec3 n = *normal;
    v.normalize();
    n.normalize();
    float c = std::fabs(dot(v, n));
    if (!std::isfinite(c))
        c = 0.0f;
    world::IObjectTemplate* effect = world::materialManager->getEffectTemplate(uint32_t(materialA),
                                                                               uint32_t(materialB), c);
    if (effect == nullptr)
        return;
    const Vec3 position = at->getAbsolutePosition() + (offset != nullptr ? *offset : Vec3());
    // The effect's strength (c and the speed) matters once effects are drawn; here it is made and recorded.
    createLocalObject(position, effect, *normal);
    ClientViews::keep(m_views.impactEffects, effect->getName());
}

std::vector<PredictionMarker> GameClient::drawPredictionMarkers(rend::IRenderView& view, const Mat4& camera,
                                                                float cosineLimit)
{
    std::vector<PredictionMarker> markers;
    if (io::networkManager == nullptr)
        return markers;
    TWPlayer* local = TWPlayer::from(m_localPlayer);
    IObject* controlled = local != nullptr ? local->getBodyObject() : nullptr;
    IObject* current = m_localPlayer != nullptr ? m_localPlayer->getVehicle() : nullptr;
    const Vec3 eye = camera.getTranslation();
    Vec3 forward = camera.getRow(2);
    forward.normalize();
    for (const auto& [id, descriptor] : io::networkManager->getDescriptors())
        for (const io::NetworkableGroup& group : descriptor->groups)
            for (world::Networkable* networkable : group) {
                IObject* object = networkable != nullptr ? networkable->getObject() : nullptr;
                if (object == nullptr || object->getParent() != nullptr || object == controlled || object == current)
                    continue;
                const Vec3 towards = object->getAbsolutePosition() - eye;
                const float squared = dot(towards, towards);
                if (squared > c_markerRangeSquared)
                    continue;
                const float length = std::sqrt(squared);
                const Vec3 direction = towards * (1.0f / (length < c_floatEpsilon ? 0.001f : length));
                if (dot(forward, direction) < cosineLimit)
                    continue;
                Vec3 screen;
                if (!worldToScreen(object->getAbsolutePosition(), screen, view))
                    return markers;
                markers.push_back({int32_t(screen.x), int32_t(screen.y), markerColour(networkable)});
            }
    return markers;
}

} // namespace tovi::tw
