// What the player of a game client sees: the camera a vehicle leaves
// behind, the scope, the camera keys, impact effects and prediction
// markers. The server decides what happens; this only shows it.
#include "TWMultiPlayer/ClientView.h"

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
#include "TWGame/Game.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientHost.h"
#include "TWMultiPlayer/GameEvents.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/PlayerControlObject.h"

namespace tovi::tw {

using namespace kov2;
using world::IObject;

namespace {

constexpr const char* c_clientViewSource = "TWMultiPlayer\\ClientView";
// Camera modes run from 0 to this one; stepping past it wraps to 0.
constexpr int32_t c_lastCameraMode = 18;
// 600 times 600, so the range test compares squared distances and needs no square root.
constexpr float c_markerRangeSquared = 360000.0f;
constexpr float c_floatEpsilon = 1.1920929e-07f;

// Null when there is no object or its template is of another kind, so one test covers both for the
// caller.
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
    // A weapon slot may be null or hold another kind of template; both are passed over, and the
    // first weapon with a scope settles it.
    for (IObject* weapon : vehicle->getWeapons()) {
        auto* arms = weapon != nullptr ? dynamic_cast<world::FireArmsTemplate*>(weapon->getTemplate()) : nullptr;
        if (arms != nullptr && arms->m_useScope)
            return true;
    }
    return false;
}

// Looks among the collidable objects, then the non-collidable ones. The id -1 becomes 4294967295
// in the cast, so scope(-1) ends a scope because no object is found under that id.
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

// Missing information is turned into mode -1, which gets colour 0 just like a mode outside 0 to 2.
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

void ClientView::keepExitCamera(IObject* current)
{
    world::PlayerControlObjectTemplate* t = vehicleTemplateOf(vehicleOf(current));
    if (t == nullptr)
        return;
    // Stored even when it is 0 or less: that replaces the time of an earlier vehicle, so its
    // camera is not shown for this one.
    m_exitCameraTime = t->m_cameraDelayTime;
    if (m_exitCameraTime > 0.0f) {
        m_exitCameraTransform = current->getAbsoluteMatrix();
        // Row 2 is the forward axis, so the camera moves straight back and keeps the vehicle's
        // rotation. At (10, 2, 30) facing (0, 0, 1) with a distance of 5, it stands at (10, 2,
        // 25).
        m_exitCameraTransform.setRow(3, current->getAbsoluteMatrix().getTranslation() -
                                            current->getAbsoluteMatrix().getRow(2) * t->m_cameraDelayDistance);
    }
}

void ClientView::leaveScope(IObject* vehicle)
{
    // scope(-1) checks the active player's current vehicle again, so this takes effect only while
    // that vehicle still offers a scope.
    if (m_scopeId != -1 && hasScope(vehicleOf(vehicle)))
        scope(-1);
}

// Uses up what keepExitCamera or setExitCamera stored. The time is cleared even if the id finds no
// vehicle or the vehicle has no camera, so a stored view is never applied to a later one.
void ClientView::applyExitCamera(uint16_t networkId)
{
    IObject* object = io::networkManager != nullptr ? io::networkManager->getObject(networkId) : nullptr;
    world::IPlayerControlObject* vehicle = vehicleOf(object);
    if (m_exitCameraTime > 0.0f && vehicle != nullptr && !vehicle->getCameras().empty())
        vehicle->getCameras().front()->showExternalView(m_exitCameraTransform, m_exitCameraTime);
    m_exitCameraTime = -1.0f;
}

// ---- the scope ----

void ClientView::scope(int32_t objectId)
{
    IPlayer* active = world::playerManager != nullptr ? world::playerManager->getActivePlayer() : nullptr;
    if (active == nullptr)
        return;
    world::IPlayerControlObject* vehicle = vehicleOf(active->getVehicle());
    world::ICamera* camera = active->getCamera();
    TWPlayer* game = TWPlayer::from(active);
    rend::IRenderView* view = game != nullptr ? game->getRenderView() : nullptr;
    // An unknown id means switching off. The field of view and camera mode saved on entry are put
    // back, and m_scopeId is cleared last; without a scope in use there is nothing saved to
    // restore, hence the early return.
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
        m_views.notify(&IClientViewSink::scope, false);
        m_scopeId = -1;
        return;
    }
    if (!hasScope(vehicle) || camera == nullptr)
        return;
    // Not null here: isKnownObject has just succeeded with the same two lookups.
    IObject* sight = knownObject(objectId);
    camera->setExternMatrix(sight->getAbsoluteMatrix());
    // Saved only when coming from an ordinary mode, and before the switch hides it. Going from one
    // sight straight to another finds the trace mode already set, so the mode and field of view
    // from before the first sight are kept for the way back.
    if (camera->getViewMode() != world::ICamera::c_viewExternTrace) {
        m_scopeSavedMode = camera->getViewMode();
        m_scopeSavedFov = view != nullptr ? view->getFov() : m_scopeSavedFov;
    }
    // If the camera refuses the mode, the overlay, the scope id and the server's event are all
    // left out, so the record never claims a scope that is not shown.
    if (!camera->setViewMode(world::ICamera::c_viewExternTrace, 0, 0))
        return;
    DebugMessage(DTWarning, c_clientViewSource, __LINE__) << "enableScope - setFov(0.1)";
    m_views.scopeOverlay = true;
    m_views.notify(&IClientViewSink::scope, true);
    m_scopeId = objectId;
    // Only switching on queues this event; the branch that ends a scope sends nothing.
    m_host.queueEvent(GEScope(uint8_t(active->getId()), networkIdOf(sight)));
}

void ClientView::applyCameraKeys(IPlayer* player, const io::PlayerInput& input)
{
    world::ICamera* camera = player->getCamera();
    if (!m_externalViews || camera == nullptr)
        return;
    // Tries the modes after the current one until the camera accepts one. From 17 it tries 18, 0,
    // 1 and so on, ending with 17 itself; the limit of 19 tries stops the loop when every mode is
    // refused.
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
    // The keys are tested one after another, not as alternatives: with several held, the last
    // accepted mode wins. `inside` was read before any of them, so a toggle here does not change
    // what the first camera key does below.
    if (input.getInput(io::PIToggleCameraMode) != 0.0f) {
        if (m_allowNoseCam && inside) {
            // From the inside view, a template with a non-zero outside HUD offset goes to the nose
            // view (last argument 1); a zero offset means stepping on to the next mode.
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
    // Pressed from another view this gives the plain inside view; pressed again while inside, it
    // gives the nose view if allowed.
    if (input.getInput(io::PICameraMode1) != 0.0f)
        camera->setViewMode(world::ICamera::c_viewInside, 0, m_allowNoseCam && inside ? 1 : 0);
    if (input.getInput(io::PICameraMode2) != 0.0f)
        camera->setViewMode(world::ICamera::c_viewChase, 0, 0);
    if (input.getInput(io::PICameraMode3) != 0.0f)
        camera->setViewMode(world::ICamera::c_viewFrontChase, 0, 0);
    if (input.getInput(io::PICameraMode4) != 0.0f)
        camera->setViewMode(world::ICamera::c_viewFlyBy, 0, 0);
}

void ClientView::showChatQueue(std::deque<std::string>& queue)
{
    while (!queue.empty()) {
        // Headless: every line goes to the console, as on a dedicated server.
        m_host.game().printMessage(queue.front());
        ClientViews::keep(m_views.chatAreaLines, queue.front());
        // Removed last, because front() refers to the line inside the queue.
        queue.pop_front();
    }
}

// Stops at 0, so a long frame cannot leave a negative time behind.
void ClientView::runHudTimer(float dt) { m_hudTimer = std::max(0.0f, m_hudTimer - dt); }

// ---- what the client only shows ----

void ClientView::impactEffect(IObject* object, IObject* other, const Vec3* velocity, const Vec3* normal,
                              const Vec3* offset, int32_t materialA, int32_t materialB)
{
    IObject* at = object != nullptr ? object : other;
    if (at == nullptr || velocity == nullptr || normal == nullptr || world::materialManager == nullptr)
        return;
    // Normalised copies serve only to find the angle; the created effect gets the caller's normal
    // unchanged.
    Vec3 v = *velocity;
    Vec3 n = *normal;
    v.normalize();
    n.normalize();
    // The cosine of the angle between path and normal, without its sign: 1 for a head-on hit, 0
    // for a grazing one, whichever way the normal points. A velocity of (0, -10, 0) on a normal of
    // (0, 1, 0) gives 1.
    float c = std::fabs(dot(v, n));
    // A result such as NaN would spoil the choice of effect, so it counts as grazing.
    if (!std::isfinite(c))
        c = 0.0f;
    world::IObjectTemplate* effect = world::materialManager->getEffectTemplate(uint32_t(materialA),
                                                                               uint32_t(materialB), c);
    if (effect == nullptr)
        return;
    // The offset is added along the world's axes, not turned with the object.
    const Vec3 position = at->getAbsolutePosition() + (offset != nullptr ? *offset : Vec3());
    // The effect's strength (c and the speed) matters once effects are drawn; here it is made and recorded.
    m_host.game().createLocalObject(position, effect, *normal);
    ClientViews::keep(m_views.impactEffects, effect->getName());
}

std::vector<PredictionMarker> ClientView::drawPredictionMarkers(rend::IRenderView& view, const Mat4& camera,
                                                                float cosineLimit)
{
    std::vector<PredictionMarker> markers;
    if (io::networkManager == nullptr)
        return markers;
    TWPlayer* local = TWPlayer::from(m_host.localPlayer());
    // The player's own body and vehicle are left out below, so he gets no marker on himself.
    IObject* controlled = local != nullptr ? local->getBodyObject() : nullptr;
    IObject* current = m_host.localPlayer() != nullptr ? m_host.localPlayer()->getVehicle() : nullptr;
    const Vec3 eye = camera.getTranslation();
    // Unit length makes the dot product below a true cosine.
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
                // At the eye itself the length is 0; dividing by 0.001 instead keeps the direction
                // finite and its cosine near 0.
                const Vec3 direction = towards * (1.0f / (length < c_floatEpsilon ? 0.001f : length));
                // A limit of 0.5, for example, keeps what lies within 60 degrees of the view's
                // centre.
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
