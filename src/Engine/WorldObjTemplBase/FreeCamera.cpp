/*
 * Moves one camera object by two exclusive routes: while enableFreeCamera is on, handlePlayerInput
 * flies it and updateDeathCamera does nothing; while it is off, input can only pick the next team
 * mate and updateDeathCamera places the camera. The death camera's state is m_deathTimer together
 * with m_targetPlayerId: -1 on the timer means idle, a target id means following, and otherwise
 * the timer selects the phase in riseOrTurn. setDeathCamera resets that state, and updateInGroup
 * advances the clock on the server. The occupant is stored as a player id and resolved at each
 * use, and both enter and exit pairs share it.
 */
#include "Engine/WorldObjTemplBase/FreeCamera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Io/Input.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/ObjectTemplateUtils.h"
#include "Engine/WorldObjTemplBase/TemplateSettings.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2::world {

namespace {

const char* const c_freeCameraSource = "Engine\\WorldObjTemplBase\\FreeCamera";

// The game state in which the death camera ignores its input.
constexpr int32_t c_gameStateNoDeathCameraInput = 4;
// Seconds after which a death camera without a target follows a team mate.
constexpr float c_followAfter = 10.0f;
// Ends of the rise and of the turn, in seconds on the death timer. riseOrTurn has factors tied to
// them: 0.33333334 is 1 / 3 and 0.5 is 1 / (5 - 3), so a change here needs a change there.
constexpr float c_riseTime = 3.0f;
constexpr float c_turnEnd = 5.0f;
// Equals the height the rise reaches, 29 + 1, so the view does not jump when the turn begins.
constexpr float c_riseHeight = 30.0f;
// Free flight: units a second at speed 1 and input 1, radians per unit of input.
constexpr float c_flightScale = 20.0f;
constexpr float c_turnScale = 100.0f;
constexpr float c_noInput = 0.01f;

const Vec3& worldUp()
{
    static const Vec3 up(0.0f, 1.0f, 0.0f);
    return up;
}

bool hasNaN(const Vec3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

// Obstacles between a followed camera and the eye: collidable objects that
// are neither part of the followed vehicle nor soldiers.
class FollowObstacleFilter final : public ObjectFlagFilter {
public:
    explicit FollowObstacleFilter(IObject* vehicleRoot) : ObjectFlagFilter(OFCollidable), m_root(vehicleRoot) {}

    bool accept(IObject* object) override
    {
        // The followed vehicle must not count as an obstacle, because the segment tested starts at
        // the vehicle itself.
        return ObjectFlagFilter::accept(object) && getRootObject(object) != m_root &&
               !hasTemplateClass(object, c_templateClassSoldier);
    }

private:
    // Only compared by address.
    IObject* m_root;
};

} // namespace

// ---- Template ----

IObjectTemplate* FreeCameraTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return BundleTemplate::queryImplementation(classId);
}

IObject* FreeCameraTemplate::createObject() { return new FreeCamera(this); }

// ---- Object ----

FreeCamera::FreeCamera(FreeCameraTemplate* objectTemplate) : Bundle(objectTemplate)
{
    // The death camera starts switched on but idle, its timer at -1, so this matrix is not used
    // for a view until setDeathCamera stores a place of death.
    m_deathMatrix.setIdentity();
    setFlags(OFDynamic | OFInGrid, 0);
    setFlags(OFInUpdateList, 0);
}

IBase* FreeCamera::queryInterface(uint32_t iid)
{
    // Each interface is a separate base with its own address, so the cast must match the id:
    // callers cast the returned IBase pointer straight back, as updateDeathCamera does with
    // ICamera. These three answers add no reference.
    switch (iid) {
    case IEntryPoint::c_iid:
        return static_cast<IEntryPoint*>(this);
    case ICamera::c_iid:
        return static_cast<ICamera*>(this);
    case IPlayerControlObject::c_iid:
        return static_cast<IPlayerControlObject*>(this);
    default:
        return Bundle::queryInterface(iid);
    }
}

void FreeCamera::init()
{
    SimpleObject::init();
    // The object is its own camera and its own seat 0, so code that walks a vehicle's cameras or
    // positions finds it there.
    m_cameras.push_back(this);
    m_seats[0] = this;
}

void FreeCamera::createNetworkable()
{
    if (!world::createNetworkable(this, c_classIdFreeCameraNetworkable))
        DebugMessage(DTDebug, c_freeCameraSource, __LINE__) << "Failed to create FreeCamera networkable";
}

void FreeCamera::updateInGroup(float dt, uint32_t)
{
    // The clock runs only on the server and only when started; adding dt to the idle value -1
    // would turn it into a running time.
    if (getGameServer() != nullptr && m_deathCameraOn && m_deathTimer != -1.0f)
        m_deathTimer += dt;
    if (geom::terrainBase == nullptr)
        return;
    Vec3 p = getAbsolutePosition();
    float ground = geom::terrainBase->getHeight(p.x, p.z) + 1.0f;
    if (ground > p.y) {
        p.y = ground;
        setAbsolutePosition(p);
    }
}

// ---- Input ----

void FreeCamera::handlePlayerInput(IPlayer*, const io::PlayerInput* input, float dt)
{
    // A camera attached to a parent does not take input of its own.
    if (m_parent != nullptr || input == nullptr)
        return;
    if (!enableFreeCamera) {
        IGame* game = getCurrentGame();
        if (!m_deathCameraOn || game == nullptr || game->getGameState() == c_gameStateNoDeathCameraInput ||
            getGameServer() == nullptr)
            return;
        // Each press switches once.
        if (!input->isActive(io::PIToggleCameraMode)) {
            // Releasing the input arms the next switch; without this, holding it down would change
            // the target at each call.
            m_nextTargetArmed = true;
            return;
        }
        if (m_nextTargetArmed) {
            pickNextTarget(false);
            // Takes the timer out of idle, where updateDeathCamera would return before following
            // anyone, and past the rise and the turn.
            if (m_targetPlayerId != -1)
                m_deathTimer = c_followAfter;
        }
        m_nextTargetArmed = false;
        return;
    }

    float strafe = input->getInput(io::PIYaw);
    float throttle = input->getInput(io::PIThrottle);
    float yaw = input->getInput(io::PIMouseLookX);
    float pitch = input->getInput(io::PIMouseLookY);
    // Input counts as absent only if all four axes are below the threshold; one axis above it lets
    // the others through as well.
    if (std::fabs(strafe) < c_noInput && std::fabs(throttle) < c_noInput && std::fabs(yaw) < c_noInput &&
        std::fabs(pitch) < c_noInput)
        return;
    // Walk and run multiply, so holding both applies both factors.
    float speed = freeCameraBaseSpeed;
    if (input->isActive(io::PIWalk))
        speed *= freeCameraSlowSpeed;
    if (input->isActive(io::PIRun))
        speed *= freeCameraFastSpeed;

    // Both moves use the axes read here, as turning comes later. At speed 1, full throttle and dt
    // 0.05 the camera moves 20 * 0.05 = 1 unit.
    Mat4 world = getWorldMatrix(this);
    Vec3 p = getAbsolutePosition();
    p += world.getRow(0) * (speed * strafe * dt * c_flightScale);
    setAbsolutePosition(p);
    p += world.getRow(2) * (speed * throttle * dt * c_flightScale);
    setAbsolutePosition(p);

    // Read again because the copy above still holds the old position; writing that one back would
    // undo the moves.
    world = getWorldMatrix(this);
    world.rotateAroundAxis(world.getRow(1), yaw * dt * c_turnScale);
    setWorldMatrix(this, world);
    // The pitch turns about the right axis as it is after the yaw.
    world = getWorldMatrix(this);
    world.rotateAroundAxis(world.getRow(0), pitch * dt * c_turnScale);
    setWorldMatrix(this, world);

    // The right axis stays horizontal: the camera never rolls.
    world = getWorldMatrix(this);
    world.removeRoll();
    setWorldMatrix(this, world);
}

// ---- The death camera ----

void FreeCamera::pickNextTarget(bool backwards)
{
    // Team mates are the occupant's: without one there are none.
    IPlayer* own = occupant();
    IGamePlayer* self = asGamePlayer(own);
    if (self == nullptr || playerManager == nullptr)
        return;
    int32_t team = self->getGameTeam();
    int32_t ownId = own->getId();
    std::vector<IPlayer*> candidates;
    for (IPlayer* player : playerManager->getPlayers()) {
        IGamePlayer* mate = asGamePlayer(player);
        if (mate != nullptr && mate->getGameTeam() == team && mate->isAlive() && !player->getFlagB() &&
            player->getId() != ownId)
            candidates.push_back(player);
    }
    // With nobody to follow the current target id stays as it was, so callers test it against -1
    // to learn whether there is a target.
    if (candidates.empty())
        return;
    // Reversing the list turns the search below into a step backwards.
    if (backwards)
        std::reverse(candidates.begin(), candidates.end());
    auto current = std::find_if(candidates.begin(), candidates.end(),
                                [this](IPlayer* p) { return p->getId() == m_targetPlayerId; });
    // Steps to the following candidate and wraps at the end. With ids 3, 5, 9 a current target 5
    // gives 9, and 9 gives 3; a target no longer in the list, or none, gives 3.
    auto next = current == candidates.end() || current + 1 == candidates.end() ? candidates.begin() : current + 1;
    m_targetPlayerId = (*next)->getId();
}

void FreeCamera::showFallbackView()
{
    // The waiting position is the occupant's team's.
    IGamePlayer* self = asGamePlayer(occupant());
    if (self == nullptr)
        return;
    IGameSetup* setup = getGameSetup();
    // The identity clears the rotation left by earlier views before the position is set.
    setAbsoluteMatrix(Mat4::identity());
    setAbsolutePosition(setup != nullptr ? setup->getBeforeSpawnCameraPosition(self->getGameTeam()) : Vec3());
    // Idle, so that neither the clock nor updateDeathCamera moves the camera away from the waiting
    // position.
    m_deathTimer = -1.0f;
}

void FreeCamera::setDeathCamera(bool on, IObject* object)
{
    // Only the switch is cleared; timer and targets keep their values until the camera is switched
    // on again.
    if (!on) {
        m_deathCameraOn = false;
        return;
    }
    m_targetPlayerId = -1;
    m_targetObjectId = -1;
    m_deathCameraOn = true;
    // Without an object there is no place to rise from: the camera stays idle where it is until
    // the occupant picks a team mate.
    if (object == nullptr) {
        m_deathTimer = -1.0f;
        return;
    }
    m_deathMatrix = object->getAbsoluteMatrix();
    m_deathTimer = 0.0f;
    Vec3 p = m_deathMatrix.getTranslation();
    // A position that is not a number or is exactly the origin is treated as unusable. The camera
    // then follows a team mate at once, or goes to the waiting position if there is none.
    const char* invalid = nullptr;
    if (hasNaN(p))
        invalid = "QXV: setDeathCamera pos = nan";
    else if (p == Vec3())
        invalid = "QXV: setDeathCamera pos = 0,0,0";
    if (invalid == nullptr)
        return;
    DebugMessage(DTWarning, c_freeCameraSource, __LINE__) << invalid;
    pickNextTarget(false);
    if (m_targetPlayerId == -1)
        showFallbackView();
}

void FreeCamera::updateDeathCamera()
{
    if (enableFreeCamera)
        return;
    if (m_deathCameraOn) {
        // Idle also skips the ground and water check below.
        if (m_deathTimer == -1.0f)
            return;
        if (m_deathTimer > c_followAfter && m_targetPlayerId == -1)
            pickNextTarget(false);
        if (m_targetPlayerId != -1) {
            IPlayer* target = playerManager != nullptr ? playerManager->getPlayerById(m_targetPlayerId) : nullptr;
            // The followed player has left the game.
            if (target == nullptr) {
                pickNextTarget(false);
            } else if (IGamePlayer* mate = asGamePlayer(target); mate != nullptr && !mate->isAlive()) {
                // Shows the team mate's death from its start.
                setDeathCamera(true, target->getVehicle());
                auto* ownCamera = static_cast<ICamera*>(
                    mate->getFreeCamera() != nullptr ? mate->getFreeCamera()->queryInterface(ICamera::c_iid) : nullptr);
                if (ownCamera != nullptr)
                    m_targetObjectId = ownCamera->getTargetObjectId();
            }
        }
        // Tested and looked up again, since the steps above may have changed or cleared the
        // target.
        if (m_targetPlayerId != -1) {
            IPlayer* target = playerManager != nullptr ? playerManager->getPlayerById(m_targetPlayerId) : nullptr;
            if (target != nullptr)
                followTargetPlayer(target);
        } else if (m_deathTimer != -1.0f) {
            riseOrTurn(m_deathTimer);
        }
    }
    keepAboveGroundAndWater();
}

// Places the camera for the time t since the death. Type 0 only rises, type 1 rises and then turns
// to the object with m_targetObjectId; other types, and times after the last phase, leave the
// camera where it is. From second 5 to second 10 it therefore holds still, until updateDeathCamera
// looks for a team mate.
void FreeCamera::riseOrTurn(float t)
{
    IGameServer* server = getGameServer();
    int32_t type = server != nullptr ? server->getServerDeathCameraType() : 0;
    Vec3 d = m_deathMatrix.getTranslation();
    Mat4 view;
    if ((type == 0 || type == 1) && t < c_riseTime) {
        // A quarter sine wave that slows towards the top: 1 unit above the place of death at t =
        // 0, about 15.5 at 1 second and 30 at 3 seconds.
        Vec3 eye = d + Vec3(0.0f, 29.0f * std::sin(t * 0.33333334f * 1.57f) + 1.0f, 0.0f);
        // The camera looks straight down, so the up vector must be horizontal; the world's up
        // would be parallel to the view. Turning it with t makes the picture rotate slowly.
        view.setLookAt(eye, d, Vec3(std::cos(t * 0.5f), 0.0f, std::sin(t * 0.5f)));
    } else if (type == 1 && t >= c_riseTime && t < c_turnEnd) {
        IObject* target = objectManager != nullptr && m_targetObjectId >= 0
                              ? objectManager->getObjectById(static_cast<uint32_t>(m_targetObjectId))
                              : nullptr;
        if (target == nullptr)
            return;
        // Runs from 0 at 3 seconds to 1 at 5 seconds; at 4 seconds the camera looks at the
        // midpoint between the place of death and the object.
        float share = (t - c_riseTime) * 0.5f;
        Vec3 lookAt;
        lookAt.setLerp(d, target->getAbsolutePosition(), share);
        // The rise ends with this same up vector, 3 * 0.5 = 1.5, so the picture goes on without a
        // jump while it tilts upright.
        Vec3 up(std::cos(1.5f), 0.0f, std::sin(1.5f));
        up.lerpTo(worldUp(), share);
        up.normalize();
        view.setLookAt(d + Vec3(0.0f, c_riseHeight, 0.0f), lookAt, up);
    } else {
        return;
    }
    setAbsoluteMatrix(view);
}

// Places the eye behind and above the target's vehicle and eases it there tick by tick. The state
// between ticks is m_followOffset, the eye relative to the point looked at; it is kept when the
// target changes. If the target has no camera object or no vehicle, the view stays as it was.
void FreeCamera::followTargetPlayer(IPlayer* target)
{
    ICamera* camera = target->getCamera();
    IObject* cameraObject = camera != nullptr ? asObject(camera) : nullptr;
    IObject* vehicle = target->getVehicle();
    if (cameraObject == nullptr || vehicle == nullptr)
        return;
    const Mat4& m = cameraObject->getAbsoluteMatrix();
    IObject* root = getRootParent(vehicle);
    float radius = root->getBoundingRadius();
    Vec3 t = m.getTranslation();
    // The seat can shift the point looked at, along the camera's own axes, and scale the distance.
    if (auto* position = static_cast<IPlayerControlObject*>(findPlayerControlObject(vehicle))) {
        const Vec3& v = position->getCameraOffset();
        radius *= position->getCameraDistanceFactor();
        if (!(v == Vec3()))
            t = t - m.getRow(0) * v.x + m.getRow(1) * v.y - m.getRow(2) * v.z;
    }
    // The wanted offset: for a radius of 10, 10 units behind and 3 above, along the camera's axes.
    Vec3 offset = (m.getRow(1) * 0.3f - m.getRow(2)) * radius;
    Vec3 w = offset - m_followOffset;
    // Lets the eye trail a moving vehicle: at a steady 20 units a second it settles 12 units
    // further back.
    if (IPhysicsNode* node = physicsNodeOf(root))
        w -= node->getVelocity() * 0.6f;
    // The share of the remaining way covered in one call, an exponential approach. With a
    // c_tickRate of 20 it would be 1 - exp(-0.1), about 0.095.
    const float k = 1.0f - std::exp(-2.0f / c_tickRate);
    Vec3 eye = t + m_followOffset + w * k;
    // Raised before the obstacle test, so that the segment tested ends at the real eye.
    if (geom::terrainBase != nullptr)
        eye.y = std::max(eye.y, geom::terrainBase->getHeight(eye.x, eye.z) + 1.0f);
    if (objectManager != nullptr) {
        FollowObstacleFilter filter(root);
        IObject* hit = nullptr;
        Vec3 hitPosition;
        Vec3 hitNormal;
        // Tested from the target outwards, so a hit means that something stands between the two.
        if (objectManager->intersectSegment(hit, hitPosition, hitNormal, t, eye - t, &filter)) {
            Vec3 back = eye - t;
            back.normalize();
            // Stops 0.1 units short of the obstacle, on the target's side.
            eye = hitPosition - back * 0.1f;
        }
    }
    Mat4 view;
    view.setLookAt(eye, t, worldUp());
    setAbsoluteMatrix(view);
    // Stores the corrected offset, so that after an obstacle the eye eases out again from where it
    // really was.
    m_followOffset = eye - t;
}

void FreeCamera::keepAboveGroundAndWater()
{
    if (geom::terrainBase == nullptr)
        return;
    Vec3 p = getAbsolutePosition();
    // Unlike the check in updateInGroup this one counts water too, keeping the death camera one
    // unit above whichever surface is higher.
    float surface = std::max(geom::terrainBase->getHeight(p.x, p.z), geom::terrainBase->getWaterLevel(p.x, p.z)) + 1.0f;
    if (surface > p.y) {
        p.y = surface;
        setAbsolutePosition(p);
    }
}

// ---- ICamera ----

bool FreeCamera::computeCameraMatrix(float, Mat4& out)
{
    out = getAbsoluteMatrix();
    return true;
}

bool FreeCamera::setViewMode(int32_t mode, int32_t, int32_t)
{
    // Any request ends in mode 0; the result tells whether that was the mode asked for.
    m_viewMode = 0;
    return mode == 0;
}

// ---- IEntryPoint ----

IPlayer* FreeCamera::occupant() const
{
    // Null both for an empty seat and for an id whose player has left, so a departed player does
    // not block enter.
    return m_occupantId.has_value() && playerManager != nullptr ? playerManager->getPlayerById(*m_occupantId)
                                                                : nullptr;
}

void FreeCamera::setOccupant(IPlayer* player)
{
    m_occupantId = player != nullptr ? std::optional<int32_t>(player->getId()) : std::nullopt;
}

bool FreeCamera::enter(IPlayer* player, int32_t* team)
{
    if (occupant() != nullptr)
        return false;
    setOccupant(player);
    if (team != nullptr)
        *team = static_cast<int8_t>(getTeam());
    return true;
}

bool FreeCamera::exit(IPlayer*)
{
    // The argument is ignored: whoever sits here is released. The player's vehicle is not touched,
    // unlike in the IPlayerControlObject exit.
    if (occupant() == nullptr)
        return false;
    setOccupant(nullptr);
    return true;
}

// ---- IPlayerControlObject ----

void FreeCamera::enter(IPlayer* player, int32_t)
{
    // Takes the seat without checking for an occupant; null empties it. The occupant is set first,
    // so that it is already in place when setVehicle runs.
    setOccupant(player);
    if (player != nullptr)
        player->setVehicle(this, 0);
}

void FreeCamera::exit(int32_t)
{
    IPlayer* player = occupant();
    if (player == nullptr)
        return;
    // The player is told before the seat is cleared, in the reverse order of enter.
    player->setVehicle(nullptr, -1);
    setOccupant(nullptr);
    m_viewMode = 0;
}

IObject* FreeCamera::releasePlayer()
{
    if (IPlayer* player = occupant()) {
        player->setVehicle(nullptr, -1);
        setOccupant(nullptr);
    }
    // There is no soldier to hand back.
    return nullptr;
}

} // namespace tovi::kov2::world
