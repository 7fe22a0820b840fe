/*
 * Carries a projectile's state to its remote copies as a bit mask followed by the parts it names.
 * On the sending side sampleState adds a new head to the state history and reports what changed,
 * and writeState sends the parts asked for that this kind of projectile replicates. On the
 * receiving side readState lays the parts over the newest state, and applyRead turns the launch
 * count and flags into launches and detonations. Between reads, predict places a copy that is not
 * flying; one in flight moves by its own physics. Call setObject first, since it allocates the
 * history the others need.
 */
#include "WorldObjTemplTW/ProjectileNetworkable.h"

#include <cmath>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplNetwork/NetworkSettings.h"
#include "TWGame/Game.h"
#include "TWGame/TWPlayer.h"
#include "WorldObjTemplTW/Projectile.h"

namespace tovi::kov2::world {

namespace {

const char* const c_projectileNetworkableSource = "WorldObjTemplTW\\ProjectileNetworkable";

using Ring = StateHistory<ProjectileState>;

constexpr float c_precision = 0.01f;
constexpr uint32_t c_rotationBits = 12;
// These widths match the masks in takeState: 4 bits for 0xF here, 2 bits for 0x3 in the state
// value. Change them together, on both ends of the stream.
constexpr uint32_t c_launchCountBits = 4;
constexpr uint32_t c_ownerBits = 8;
constexpr uint32_t c_stateValueBits = 2;
// The same type that Projectile::isPlaced tests. If the two differed, a projectile could be listed
// as placed without sending all its parts.
constexpr uint32_t c_placedDamageType = 3;

// The velocity of the newest state from the one before; zero without one.
Vec3 headVelocity(const Ring& history, float& span)
{
    // A span of 0 tells the caller that no velocity could be derived, which a zero velocity alone
    // would not.
    span = 0.0f;
    if (history.count() < 2)
        return Vec3();
    const ProjectileState& head = history.newest();
    const ProjectileState& previous = history.at(Ring::previous(history.head()));
    float k = head.timeStamp - previous.timeStamp;
    // Written as a negation so that a NaN is refused along with equal or reversed time stamps.
    if (!(k > 0.0f))
        return Vec3();
    span = k;
    // Time stamps are in milliseconds and velocities per second: 2 units in 50 ms give 2 / 0.05 =
    // 40.
    return (head.position - previous.position) / (k * 0.001f);
}

// All six motion vectors but the velocity to zero.
void stopOtherMotion(IPhysicsNode& node)
{
    node.setPositionalAcceleration(Vec3());
    node.setRotationalVelocity(Vec3());
    node.setRotationalAcceleration(Vec3());
    node.setRotationalFriction(Vec3());
    node.setPositionalFriction(Vec3());
}

IPhysicsNode* mobileNodeOf(IObject* object)
{
    IPhysicsNode* node = physicsNodeOf(object);
    return node != nullptr && node->isMobile() ? node : nullptr;
}

} // namespace

bool ProjectileNetworkable::setObject(IObject* object)
{
    m_object = object;
    // Null for an object that is no projectile; then only its transform is sampled.
    m_projectile = dynamic_cast<Projectile*>(object);
    if (!m_history.allocate())
        return false;
    if (object == nullptr)
        return true;
    ProjectileState& first = m_history.at(0);
    // The first state is a neutral baseline: takeState fills it, then owner, counts and launch
    // vector are reset. A projectile that already has owner 5 thus differs from it when sampled.
    // The launched and hit flags keep what takeState found.
    takeState(first);
    first.launchVector = first.position;
    first.owner = -1;
    first.launchCount = 0;
    first.stateValue = 0;
    m_replicatedParts = m_projectile != nullptr && m_projectile->isPlaced() ? 0xFFFFFFFFu : c_flightParts;
    return true;
}

void ProjectileNetworkable::takeState(ProjectileState& state) const
{
    const Mat4& matrix = getWorldMatrix(m_object);
    state.rotation.fromMatrix(matrix);
    state.position = matrix.getTranslation();
    // The remaining fields keep what the caller put there, which is why sampleState copies the
    // previous state in first.
    if (m_projectile == nullptr)
        return;
    // A flight that is done counts as not launched, even while the projectile still reports itself
    // in flight.
    state.launched = m_projectile->isInFlight() && !m_projectile->isDone() ? 1 : 0;
    state.hit = m_projectile->isStuck() ? 1 : 0;
    state.launchVector = m_projectile->getStartPosition();
    // Only the low four bits travel, so launch 16 follows 15 as 0. The reader tests for a
    // difference, not for a larger number, so the wrap still reads as a new launch.
    state.launchCount = uint8_t(m_projectile->getLaunchCount() & 0xF);
    state.owner = m_projectile->getOwnerPlayer();
    state.stateValue = uint8_t(m_projectile->getStateValue() & 0x3);
}

void ProjectileNetworkable::sampleState(uint32_t* changeMask)
{
    if (m_object == nullptr || !m_history.isAllocated())
        return;
    const ProjectileState previous = m_history.newest();
    ProjectileState& state = m_history.advanceHead();
    // The ring may hand back a slot with an old state in it. Copying first carries over what
    // takeState does not set, such as the time stamp.
    state = previous;
    takeState(state);
    const uint32_t changed = partIf(std::memcmp(&previous.rotation, &state.rotation, sizeof(Quat)) != 0, PPRotation) |
                             partIf(!(previous.position == state.position), PPPosition) |
                             partIf(previous.launched != state.launched, PPLaunched) |
                             partIf(previous.hit != state.hit, PPHit) |
                             partIf(previous.launchCount != state.launchCount, PPLaunchCount) |
                             partIf(!(previous.launchVector == state.launchVector), PPLaunchVector) |
                             partIf(previous.owner != state.owner, PPOwner) |
                             partIf(previous.stateValue != state.stateValue, PPStateValue);
    // Bits are added, not assigned, so changes the caller has already gathered are kept.
    if (changeMask != nullptr)
        *changeMask |= changed;
}

bool ProjectileNetworkable::writeState(BitStream* stream, BaselineRecord*, uint32_t stateMask, int32_t, bool)
{
    if (m_object == nullptr || !m_history.isAllocated())
        return false;
    uint32_t start = stream->getBitPosition();
    const ProjectileState& state = m_history.newest();
    uint32_t mask = stateMask & m_replicatedParts & ((1u << c_maskBits) - 1);
    stream->writeUInt(mask, c_maskBits);
    // Nothing in the stream labels a part, so the order and widths here must match readState
    // exactly.
    if ((mask & PPPosition) != 0)
        stream->writeVec3Relative(state.position, c_precision);
    if ((mask & PPRotation) != 0)
        stream->writeQuaternion(state.rotation, c_rotationBits);
    if ((mask & PPLaunched) != 0)
        stream->writeBool(state.launched != 0);
    if ((mask & PPHit) != 0)
        stream->writeBool(state.hit != 0);
    if ((mask & PPLaunchVector) != 0)
        stream->writeVec3Relative(state.launchVector, c_precision);
    if ((mask & PPLaunchCount) != 0)
        stream->writeUInt(state.launchCount, c_launchCountBits);
    // Owner -1 becomes 255, which leaves 0 to 254 for real ids.
    if ((mask & PPOwner) != 0)
        stream->writeUInt(uint32_t(state.owner) & 0xFF, c_ownerBits);
    if ((mask & PPStateValue) != 0)
        stream->writeUInt(state.stateValue, c_stateValueBits);
    return endWrite(stream, start);
}

void ProjectileNetworkable::readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord*, bool)
{
    if (m_object == nullptr || !m_history.isAllocated())
        return;
    uint32_t start = stream->getBitPosition();
    // Read before keepRead stores the new state, or the old count could no longer be compared.
    const uint8_t previousLaunchCount = m_history.newest().launchCount;
    // Parts missing from the mask keep their last known values.
    ProjectileState state = m_history.newest();
    state.timeStamp = timeStampMs;
    uint32_t mask = stream->readUInt(c_maskBits);
    if ((mask & PPPosition) != 0)
        state.position = stream->readVec3Relative(c_precision);
    if ((mask & PPRotation) != 0)
        state.rotation = stream->readQuaternion(c_rotationBits);
    if ((mask & PPLaunched) != 0)
        state.launched = stream->readBool() ? 1 : 0;
    if ((mask & PPHit) != 0)
        state.hit = stream->readBool() ? 1 : 0;
    if ((mask & PPLaunchVector) != 0)
        state.launchVector = stream->readVec3Relative(c_precision);
    if ((mask & PPLaunchCount) != 0)
        state.launchCount = uint8_t(stream->readUInt(c_launchCountBits));
    if ((mask & PPOwner) != 0) {
        // Owners travel as their low byte; 255 is "none" (-1).
        uint32_t owner = stream->readUInt(c_ownerBits);
        state.owner = owner == 0xFF ? -1 : int32_t(owner);
    }
    if ((mask & PPStateValue) != 0)
        state.stateValue = uint8_t(stream->readUInt(c_stateValueBits));
    bool finite = isFiniteVector(state.position) && isFiniteVector(state.launchVector) &&
                  isFiniteRotation(state.rotation) && std::isfinite(timeStampMs);
    // The check comes before anything is stored, so a bad read leaves both history and object as
    // they were.
    if (stream->isError() || !finite) {
        // The peer sent it: a Warning, which no log handler takes for fatal.
        DebugMessage(DTWarning, c_projectileNetworkableSource, __LINE__) << "error READING data";
        stream->clearError();
        return;
    }
    // The result of keepRead, not the parameter, decides whether the state is applied at once.
    bool now = keepRead(m_history, state, applyNow, stream, start);
    applyRead(state, mask, now, previousLaunchCount);
}

void ProjectileNetworkable::applyTransform(const ProjectileState& state) { placeAtState(m_object, m_history, state); }

void ProjectileNetworkable::applyRead(const ProjectileState& state, uint32_t mask, bool applyNow,
                                      uint8_t previousLaunchCount)
{
    if (m_projectile == nullptr)
        return;
    // Taken before launch or detonate can change it; the test at the end needs it to recognise a
    // new flight.
    bool wasFlying = m_projectile->isInFlight();
    if (applyNow) {
        applyTransform(state);
        if (IPhysicsNode* node = physicsNodeOf(m_object)) {
            node->setVelocity(Vec3());
            stopOtherMotion(*node);
        }
        m_predictionState = -1;
        if (state.launched != 0)
            m_projectile->launch();
        else
            m_projectile->detonate();
    } else {
        // The count shows a launch that the flag can hide. If it goes from 3 to 4 while launched
        // is 0, the flight began and ended between two reads: launch runs first, so that detonate
        // has a flight to end.
        if (state.launchCount != previousLaunchCount)
            m_projectile->launch();
        if (state.launched == 0)
            m_projectile->detonate();
    }
    m_projectile->setStartPosition(state.launchVector);
    // The hit flag is carried over from earlier reads, so the mask is tested too; only a hit sent
    // in this read moves the copy.
    if ((mask & PPHit) != 0 && state.hit == 1) {
        applyTransform(state);
        m_projectile->registerHit();
    }
    m_projectile->setOwnerPlayer(state.owner);
    // The team is not sent: it is the owner's, as the server set it.
    if (state.owner != -1 && playerManager != nullptr)
        if (tw::TWPlayer* owner = tw::TWPlayer::from(playerManager->getPlayerById(state.owner)))
            m_projectile->setShooterTeam(owner->getTeam());
    m_projectile->setStateValue(state.stateValue);
    // A mark, mine or pack laid on the server joins the game's list of
    // placed projectiles, a camera its list of cameras. The server's word
    // frees the copy once it rests there.
    auto* game = dynamic_cast<tw::Game*>(getCurrentGame());
    // Adds the copy only on the read that starts its flight; later reads in the same flight find
    // wasFlying true and do not add it again.
    if (game != nullptr && !wasFlying && m_projectile->isInFlight() && !m_projectile->isDone()) {
        if (m_projectile->projectileTemplate()->m_damageType == int32_t(c_placedDamageType))
            game->addProjectile(m_projectile, state.owner);
        else if (m_projectile->isPlacedCamera())
            game->addCamera(m_projectile, state.owner);
    }
}

// ---- Prediction ----

void ProjectileNetworkable::predict(float timeMs)
{
    if (m_awaitingFirstRead || m_object == nullptr || !m_history.isAllocated())
        return;
    // A flying projectile moves on its own physics.
    if (m_projectile != nullptr && m_projectile->isInFlight() && !m_projectile->isDone())
        return;
    auto hold = [this] {
        applyTransform(m_history.newest());
        if (IPhysicsNode* node = physicsNodeOf(m_object)) {
            node->setVelocity(Vec3());
            stopOtherMotion(*node);
        }
    };
    predictByMode(c_projectileNetworkableSource, hold, [&] { predictLinear(timeMs); });
}

void ProjectileNetworkable::predictLinear(float timeMs)
{
    NetworkPredictionValues values = getNetworkPredictionValues();
    // Shows the past by the interpolation delay: with 100 ms, time 1000 shows the state at 900,
    // which lets it fall between two received states.
    float t = timeMs - float(values.interpolationDelayMs);
    float limit = float(values.extrapolationLimitMs);
    ProjectileState& head = m_history.newest();
    float span = 0.0f;
    Vec3 velocity = headVelocity(m_history, span);
    IPhysicsNode* node = mobileNodeOf(m_object);
    if (node != nullptr) {
        node->setVelocity(velocity);
        stopOtherMotion(*node);
    } else {
        // Without a mobile node the gap between states no longer bars interpolation below; the
        // velocity still serves the extrapolation.
        span = 0.0f;
    }
    if (t > head.timeStamp) {
        float dt = t - head.timeStamp;
        // Records how the copy was placed: 1 extrapolated, 0 held at the newest state, 2
        // interpolated. A read applied at once sets -1.
        m_predictionState = dt > limit ? 0 : 1;
        if (dt > limit) {
            applyTransform(head);
            return;
        }
        ProjectileState ahead = head;
        // With velocity 40 and 50 ms past the head, the copy is placed 2 units ahead.
        ahead.position = head.position + velocity * (dt * 0.001f);
        applyTransform(ahead);
        return;
    }
    ProjectileState between;
    // States too far apart in time are not blended; the copy goes straight to the newest one
    // instead.
    if (span < c_maxInterpolationSpan && interpolatedState(m_history, t, between)) {
        applyTransform(between);
        m_predictionState = 2;
        return;
    }
    applyTransform(head);
    m_predictionState = 0;
}

} // namespace tovi::kov2::world
