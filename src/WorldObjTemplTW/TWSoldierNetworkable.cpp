/*
 * Samples a soldier's motion, look and game values into a history of states, packs the newest one
 * into a bit stream, and on the receiving end rebuilds it and moves the soldier from it. On the
 * server, sampleState pushes an entry filled by takeState, and writeState or writeBaseline sends
 * what that entry holds. On the client, readState decodes into a local copy, stores it and hands
 * it to applyRead; predict then places the soldier between or beyond the stored entries. The
 * stream holds no part lengths, so writeState and readParts must agree on order, widths, ranges
 * and conditions.
 */
#include "WorldObjTemplTW/TWSoldierNetworkable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/WorldObjTemplNetwork/NetworkSettings.h"
#include "Engine/WorldObject/ObjectArmor.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::kov2::world {

namespace {

const char* const c_twSoldierNetworkableSource = "WorldObjTemplTW\\TWSoldierNetworkable";

using State = TWSoldierState;
using SoldierRing = StateHistory<TWSoldierState>;
using N = TWSoldierNetworkable;

// The writer and reader share these precisions and bit widths, so they belong to the wire format:
// changing one on a single end garbles that part and everything after it.
constexpr float c_positionPrecision = 0.001f;
constexpr float c_velocityPrecision = 0.001f;
constexpr float c_motionPrecision = 0.0001f;
constexpr uint32_t c_angleBits = 16;
constexpr uint32_t c_flagBits = 15;
// With 14 mask bits this is 0x3FFF; writeState uses it to drop higher bits, which have no room in
// the mask field.
constexpr uint32_t c_allParts = (1u << N::c_maskBits) - 1;

// Bits the writer sets aside for each part, by mask bit.
constexpr uint32_t c_estimates[N::c_maskBits] = {36, 96, 36, 36, 36, 16, 16, 8, 8, 8, 32, 16, 16, 1};

// The baseline entry's vectors at their byte offsets; the rotation follows
// at 48, the point and turn angles at 64 and 68.
const BaselineVector<State> c_baselineVectors[] = {
    {&State::position, 0},
    {&State::velocity, 12},
    {&State::positionalAcceleration, 24},
    {&State::positionalFriction, 36},
};
// Four vectors of 12 bytes fill 0 to 47, the rotation takes 48 to 63 and the two angles end at
// byte 72, which is the entry size. Moving a field means changing these offsets and the vector
// table together.
constexpr uint32_t c_rotationOffset = 48;
constexpr uint32_t c_pointAngleOffset = 64;
constexpr uint32_t c_turnAngleOffset = 68;

// The record's entry at its position; null when 72 bytes would pass the record's end.
const uint8_t* baselineEntry(const BaselineRecord& record)
{
    // The record position counts two-byte units, hence the doubling: position 72 starts at byte
    // 144 and needs the data to reach byte 216. Widening to 32 bits first keeps the sum from
    // wrapping.
    if (uint32_t(record.position) * 2 + N::c_baselineEntryBytes > sizeof(record.data))
        return nullptr;
    return record.data + 2 * size_t(record.position);
}

// Rounding up keeps a soldier with a fraction of a hit point alive for the client, which treats 0
// as dead: 0.2 becomes 1, while 0 stays 0.
int32_t roundUpHitPoints(float hitPoints)
{
    // NaN passes through clamp unchanged, and converting it to an integer is undefined, so it is
    // caught first.
    if (std::isnan(hitPoints))
        return 0;
    // The bounds are compared as double because float cannot hold INT32_MAX exactly; infinities
    // end up at the bounds.
    return int32_t(std::clamp(std::ceil(double(hitPoints)), double(INT32_MIN), double(INT32_MAX)));
}

// The largest hit points on the wire: the armor's maximum truncated.
uint32_t hitPointLimit(IArmor* armor)
{
    float max = armor->getMaxHitPoints();
    // Written as a negated comparison so that NaN ends here too, along with zero and negative
    // maxima. A limit of 0 leaves 0 as the sole value of the range.
    if (!(max > 0.0f))
        return 0;
    // A maximum of 99.5 gives 99. Both ends compute this from their own armor, so the maxima must
    // match for the hit points to decode.
    return uint32_t(std::min(std::trunc(double(max)), double(INT32_MAX - 1)));
}

void stopMotion(IPhysicsNode& node, bool velocityToo)
{
    if (velocityToo)
        node.setVelocity(Vec3());
    node.setPositionalAcceleration(Vec3());
    node.setRotationalVelocity(Vec3());
    node.setRotationalAcceleration(Vec3());
    node.setRotationalFriction(Vec3());
    node.setPositionalFriction(Vec3());
}

// Covers the floating-point parts that arrive from the stream; the time stamp is checked
// separately in readState.
bool isFiniteState(const State& s)
{
    return isFiniteVector(s.position) && isFiniteVector(s.velocity) && isFiniteVector(s.positionalAcceleration) &&
           isFiniteVector(s.positionalFriction) && isFiniteRotation(s.rotation) && std::isfinite(s.pointAngle) &&
           std::isfinite(s.turnAngle);
}

} // namespace

// Starts from the 14 mask bits and adds the table entry of each part named: position and rotation
// together give 14 + 36 + 36 = 86.
uint32_t TWSoldierNetworkable::estimateBits(uint32_t mask)
{
    uint32_t bits = c_maskBits;
    for (uint32_t bit = 0; bit < c_maskBits; ++bit)
        if ((mask & (1u << bit)) != 0)
            bits += c_estimates[bit];
    return bits;
}

bool TWSoldierNetworkable::setObject(IObject* object)
{
    m_object = object;
    // The cast yields null for an object that is no TWSoldier. Such an object still has its
    // transform and motion sampled, but applyRead and predict then do nothing.
    m_soldier = dynamic_cast<TWSoldier*>(object);
    if (!m_history.allocate())
        return false;
    if (object != nullptr) {
        uint32_t changed = 0;
        State& first = m_history.at(0);
        // The same entry serves as target and previous state, so differences are compared after
        // the overwrite and the change bits mean nothing; they are discarded.
        takeState(first, changed, first);
    }
    return true;
}

// ---- Server ----

void TWSoldierNetworkable::takeState(State& state, uint32_t& changed, const State& previous) const
{
    auto note = [&changed](bool differs, uint32_t bit) {
        if (differs)
            changed |= bit;
    };
    // A soldier with a parent keeps the transform and motion already in the state, and none of
    // their change bits are set.
    if (m_object->getParent() == nullptr) {
        const Mat4& matrix = getWorldMatrix(m_object);
        state.rotation.fromMatrix(matrix);
        state.position = matrix.getTranslation();
        // Rotation is compared byte by byte, so even a change from 0.0 to -0.0 counts as a
        // difference.
        note(std::memcmp(&previous.rotation, &state.rotation, sizeof(Quat)) != 0, SSRotation);
        note(!(previous.position == state.position), SSPosition);
        if (IPhysicsNode* node = physicsNodeOf(m_object)) {
            state.velocity = node->getVelocity();
            state.positionalAcceleration = node->getPositionalAcceleration();
            state.positionalFriction = node->getPositionalFriction();
            note(!(previous.velocity == state.velocity), SSVelocity);
            note(!(previous.positionalAcceleration == state.positionalAcceleration), SSPositionalAcceleration);
            note(!(previous.positionalFriction == state.positionalFriction), SSPositionalFriction);
        }
    }
    if (m_soldier == nullptr)
        return;
    state.turnAngle = m_soldier->getYawOffset();
    state.pointAngle = m_soldier->getPitch();
    note(previous.turnAngle != state.turnAngle, SSTurnAngle);
    note(previous.pointAngle != state.pointAngle, SSPointAngle);
    state.stateBytes[0] = m_soldier->getForwardByte();
    state.stateBytes[1] = m_soldier->getStrafeByte();
    note(previous.stateBytes[0] != state.stateBytes[0] || previous.stateBytes[1] != state.stateBytes[1], SSStateBytes);
    for (int layer = 0; layer < 2; ++layer) {
        state.animationStates[layer] = m_soldier->getLayerState(layer);
        note(previous.animationStates[layer] != state.animationStates[layer],
             layer == 0 ? SSAnimationState0 : SSAnimationState1);
    }
    if (IArmor* armor = ownArmorOf(m_object)) {
        state.hitPoints = roundUpHitPoints(armor->getHitPoints());
        note(previous.hitPoints != state.hitPoints, SSHitPoints);
    }
    state.selectionValue = m_soldier->getSelectionValue();
    note(previous.selectionValue != state.selectionValue, SSSelection);
    state.stateFlags = m_soldier->getNetworkFlags();
    note(previous.stateFlags != state.stateFlags, SSStateFlags);
    // Impact has no mask bit, so its change is not reported here. It travels as the separate flag
    // after the mask.
    state.impact = m_soldier->hasImpactSource() ? 1 : 0;
    // Items come with the soldier's item list; until then the first entry's flag is 0.
    state.itemFlag = 0;
    note(previous.itemFlag != state.itemFlag, SSItemFlag);
}

void TWSoldierNetworkable::sampleState(uint32_t* changeMask)
{
    if (m_object == nullptr || !m_history.isAllocated() || m_object->hasFlags(OFRemoved))
        return;
    // Taken by value, so it stays intact for the comparison whatever advancing the head does to
    // the ring.
    const State previous = m_history.newest();
    State& state = m_history.advanceHead();
    // Carries over all that takeState may skip, such as the position of a seated soldier; without
    // it those fields would hold whatever the ring slot had before.
    state = previous;
    uint32_t changed = 0;
    takeState(state, changed, previous);
    // The bits are OR-ed in, so changes from several samples add up until the caller clears its
    // mask.
    if (changeMask != nullptr)
        *changeMask |= changed;
}

// The count sets the range of the animation states on the wire, so both ends need the same number.
// At 0 the writer and the reader both skip these parts even when the mask names them.
int32_t TWSoldierNetworkable::stateCount()
{
    geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
    int32_t count = machine != nullptr ? machine->getStateCount() : 0;
    // A machine without states has none to name either.
    if (count <= 0 && !m_reportedNoMachine) {
        DebugMessage(DTError, c_twSoldierNetworkableSource, __LINE__) << "No animstatemachine found";
        m_reportedNoMachine = true;
    }
    return std::max(count, 0);
}

// Takes the larger magnitude of the two limits, so limits of -30 and 45 give 45. The result scales
// the angle's 16 bits on the wire, so both ends need the same template limits; without a soldier
// it is 0.
float TWSoldierNetworkable::turnRange() const
{
    const float* limits = m_soldier != nullptr ? m_soldier->soldierTemplate()->m_turnLeftRightAngle : nullptr;
    return limits != nullptr ? std::max(std::fabs(limits[0]), std::fabs(limits[1])) : 0.0f;
}

float TWSoldierNetworkable::pointRange() const
{
    const float* limits = m_soldier != nullptr ? m_soldier->soldierTemplate()->m_pointUpDownAngle : nullptr;
    return limits != nullptr ? std::max(std::fabs(limits[0]), std::fabs(limits[1])) : 0.0f;
}

// Without a record this succeeds and leaves origin at its zero defaults, so the motion vectors are
// then coded against zero. Just the four vectors are loaded, not the rotation or the angles.
bool TWSoldierNetworkable::baselineOrigin(BaselineRecord* baseline, State& origin) const
{
    if (baseline == nullptr)
        return true;
    const uint8_t* entry = baselineEntry(*baseline);
    if (entry == nullptr)
        return false;
    loadBaselineVectors(entry, origin, c_baselineVectors);
    return true;
}

bool TWSoldierNetworkable::writeState(BitStream* stream, BaselineRecord* baseline, uint32_t stateMask, int32_t,
                                      bool fullRotation)
{
    if (m_object == nullptr || !m_history.isAllocated())
        return false;
    uint32_t mask = stateMask & c_allParts;
    // Checked before the first bit goes out, so a refusal leaves both the stream and the baseline
    // position untouched.
    if (stream->getRemainingBits() < estimateBits(mask))
        return false;
    State origin;
    if (!baselineOrigin(baseline, origin))
        return false;
    uint32_t start = stream->getBitPosition();
    const State& state = m_history.newest();
    stream->writeUInt(mask, c_maskBits);
    // The flag is sent in any case, to keep the layout fixed, but can be true only when the
    // acceleration goes along. A mask without that part therefore tells the client that there is
    // no impact.
    stream->writeBool((mask & SSPositionalAcceleration) != 0 && state.impact != 0);
    if ((mask & SSPosition) != 0) {
        // The reader picks its decoding by the same test, so both ends must agree on whether a
        // baseline is in use.
        if (baseline != nullptr)
            stream->writeVec3Near(state.position, origin.position, c_positionPrecision);
        else
            stream->writeVec3Relative(state.position, c_positionPrecision);
    }
    if ((mask & SSRotation) != 0)
        stream->writeQuaternion(state.rotation, fullRotation ? 32 : 16);
    if ((mask & SSVelocity) != 0)
        stream->writeVec3Near(state.velocity, origin.velocity, c_velocityPrecision);
    if ((mask & SSPositionalAcceleration) != 0)
        stream->writeVec3Near(state.positionalAcceleration, origin.positionalAcceleration, c_motionPrecision);
    if ((mask & SSPositionalFriction) != 0)
        stream->writeVec3Near(state.positionalFriction, origin.positionalFriction, c_motionPrecision);
    if ((mask & SSTurnAngle) != 0)
        writeRangedFloat(*stream, state.turnAngle, c_angleBits, turnRange());
    if ((mask & SSPointAngle) != 0)
        writeRangedFloat(*stream, state.pointAngle, c_angleBits, pointRange());
    if ((mask & (SSAnimationState0 | SSAnimationState1)) != 0) {
        // A layer without a state yet goes as the first state: a value out
        // of the range would fail every update of the soldier.
        if (int32_t count = stateCount(); count > 0) {
            // With 20 states, -1 goes out as 0 and 25 as 19.
            for (int layer = 0; layer < 2; ++layer)
                if ((mask & (layer == 0 ? SSAnimationState0 : SSAnimationState1)) != 0)
                    stream->writeRange(uint32_t(std::clamp(state.animationStates[layer], 0, count - 1)), 0,
                                       uint32_t(count - 1));
        }
    }
    if ((mask & SSStateBytes) != 0) {
        // The cast keeps the bit pattern of a signed byte: -1 travels as 255 and the reader's
        // int8_t cast turns it back into -1.
        stream->writeUInt(uint8_t(state.stateBytes[0]), 8);
        stream->writeUInt(uint8_t(state.stateBytes[1]), 8);
    }
    if ((mask & SSHitPoints) != 0) {
        // Without armor nothing is written although the mask names the part. The reader makes the
        // same test, so the two ends must agree on the armor's presence or the later parts shift.
        if (IArmor* armor = ownArmorOf(m_object)) {
            // A dead soldier's -1 (or more than the maximum) would fail every update.
            uint32_t limit = hitPointLimit(armor);
            // The sign is tested before the conversion: as unsigned, -1 would be 4294967295 and
            // min would turn a dead soldier into one at full hit points.
            uint32_t hitPoints = state.hitPoints < 0 ? 0 : std::min(uint32_t(state.hitPoints), limit);
            stream->writeRange(hitPoints, 0, limit);
        }
    }
    if ((mask & SSSelection) != 0)
        stream->writeUInt(state.selectionValue, 32);
    if ((mask & SSStateFlags) != 0)
        stream->writeUInt(state.stateFlags & 0x7FFF, c_flagBits);
    if ((mask & SSItemFlag) != 0)
        stream->writeBool(state.itemFlag != 0);
    // Moves past this soldier's entry so that the next user of the record finds its own. The step
    // must equal the one in writeBaseline and readState.
    if (baseline != nullptr)
        baseline->position = uint16_t(baseline->position + c_baselineEntryBytes);
    return endWrite(stream, start);
}

bool TWSoldierNetworkable::writeBaseline(BaselineRecord* record)
{
    uint8_t* entry = baselineEntryOf(*record, c_baselineEntryBytes, c_baselineLimit + 1, c_twSoldierNetworkableSource);
    if (entry == nullptr)
        return false;
    // Without a history the entry's contents are not filled in, but the position still advances,
    // which keeps later entries at their expected places.
    if (m_history.isAllocated()) {
        const State& state = m_history.newest();
        storeBaselineVectors(entry, state, c_baselineVectors);
        storeBaselineRotation(entry + c_rotationOffset, state.rotation);
        storeBaselineFloat(entry + c_pointAngleOffset, state.pointAngle);
        storeBaselineFloat(entry + c_turnAngleOffset, state.turnAngle);
    }
    record->position = uint16_t(record->position + c_baselineEntryBytes);
    return true;
}

// ---- Client ----

bool TWSoldierNetworkable::readParts(BitStream* stream, uint32_t mask, const State* origin, bool fullRotation,
                                     State& state)
{
    // Stands in for the baseline when there is none, matching the zero origin the writer uses
    // then.
    static const State zero;
    const State& base = origin != nullptr ? *origin : zero;
    if ((mask & SSPosition) != 0)
        state.position = origin != nullptr ? stream->readVec3Near(base.position, c_positionPrecision)
                                           : stream->readVec3Relative(c_positionPrecision);
    if ((mask & SSRotation) != 0)
        state.rotation = stream->readQuaternion(fullRotation ? 32 : 16);
    if ((mask & SSVelocity) != 0)
        state.velocity = stream->readVec3Near(base.velocity, c_velocityPrecision);
    if ((mask & SSPositionalAcceleration) != 0)
        state.positionalAcceleration = stream->readVec3Near(base.positionalAcceleration, c_motionPrecision);
    if ((mask & SSPositionalFriction) != 0)
        state.positionalFriction = stream->readVec3Near(base.positionalFriction, c_motionPrecision);
    if ((mask & SSTurnAngle) != 0)
        state.turnAngle = readRangedFloat(*stream, c_angleBits, turnRange());
    if ((mask & SSPointAngle) != 0)
        state.pointAngle = readRangedFloat(*stream, c_angleBits, pointRange());
    if ((mask & (SSAnimationState0 | SSAnimationState1)) != 0) {
        if (int32_t count = stateCount(); count > 0) {
            for (int layer = 0; layer < 2; ++layer)
                if ((mask & (layer == 0 ? SSAnimationState0 : SSAnimationState1)) != 0)
                    state.animationStates[layer] = int32_t(stream->readRange(0, uint32_t(count - 1)));
        }
    }
    if ((mask & SSStateBytes) != 0) {
        state.stateBytes[0] = int8_t(stream->readUInt(8));
        state.stateBytes[1] = int8_t(stream->readUInt(8));
    }
    if ((mask & SSHitPoints) != 0) {
        if (IArmor* armor = ownArmorOf(m_object))
            state.hitPoints = int32_t(stream->readRange(0, hitPointLimit(armor)));
    }
    if ((mask & SSSelection) != 0)
        state.selectionValue = stream->readUInt(32);
    if ((mask & SSStateFlags) != 0)
        state.stateFlags = uint16_t(stream->readUInt(c_flagBits));
    if ((mask & SSItemFlag) != 0)
        state.itemFlag = stream->readBool() ? 1 : 0;
    return !stream->isError() && isFiniteState(state);
}

void TWSoldierNetworkable::readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord* baseline,
                                     bool fullRotation)
{
    if (m_object == nullptr || !m_history.isAllocated())
        return;
    uint32_t start = stream->getBitPosition();
    // Nothing changes until the whole state is read and found sound.
    State state = m_history.newest();
    state.timeStamp = timeStampMs;
    uint32_t mask = stream->readUInt(c_maskBits);
    bool impact = stream->readBool();
    State origin;
    // The order matters: the origin must be loaded before readParts uses it, and nothing is
    // decoded after a failed header or a time stamp that is not finite.
    bool sound = !stream->isError() && std::isfinite(timeStampMs) && baselineOrigin(baseline, origin) &&
                 readParts(stream, mask, baseline != nullptr ? &origin : nullptr, fullRotation, state);
    // On failure the history, the baseline position and m_awaitingFirstRead stay as they were, so
    // a bad first state does not start prediction.
    if (!sound) {
        readFailed(c_twSoldierNetworkableSource, stream);
        return;
    }
    if (baseline != nullptr)
        baseline->position = uint16_t(baseline->position + c_baselineEntryBytes);
    // Stored for every sound state, so one that arrives without the acceleration part clears the
    // impact and predict returns to the normal modes.
    state.impact = impact ? 1 : 0;
    // The flag travels for real only beside the acceleration; the client's
    // prediction of its own soldier reads it from the manager.
    if ((mask & SSPositionalAcceleration) != 0 && io::networkManager != nullptr)
        io::networkManager->m_specialPredictActive = impact;
    // A thrown soldier keeps his history: his own motion carries him.
    bool now = m_awaitingFirstRead || (applyNow && !impact);
    // Cleared after it was used for the choice above: the first sound state is applied at once,
    // impact or not, and from then on predict may run.
    m_awaitingFirstRead = false;
    io::NetworkStats::addRead(statsKind(), stream->getBitPosition() - start);
    // Restarting keeps predict from blending between positions from before and after an immediate
    // placement.
    if (now)
        m_history.restart(state);
    else
        m_history.append(state);
    applyRead(state, mask, now);
}

void TWSoldierNetworkable::applyTransform(const State& state)
{
    // A seated soldier goes where his seat takes him.
    if (m_object->getParent() != nullptr || !isFiniteVector(state.position))
        return;
    Mat4 matrix;
    state.rotation.toMatrix(matrix);
    // The translation goes in after the rotation, so it stands whatever toMatrix leaves in that
    // row.
    matrix.setRow(3, state.position);
    setWorldMatrix(m_object, matrix);
}

// Splits the state in two: transform, look, inputs, first layer and motion are set here just for
// an immediate or impact state and otherwise left to predict, while hit points, selection, flags
// and the second layer are handled on each read.
void TWSoldierNetworkable::applyRead(const State& state, uint32_t mask, bool applyNow)
{
    if (m_soldier == nullptr)
        return;
    if (applyNow || state.impact != 0) {
        applyTransform(state);
        // The setter takes both angles, so one that did not arrive is filled with the soldier's
        // current value.
        if ((mask & (SSPointAngle | SSTurnAngle)) != 0)
            m_soldier->setLookAngles((mask & SSPointAngle) != 0 ? state.pointAngle : m_soldier->getPitch(),
                                     (mask & SSTurnAngle) != 0 ? state.turnAngle : m_soldier->getYawOffset());
        if ((mask & SSStateBytes) != 0)
            m_soldier->setStateBytes(state.stateBytes[0], state.stateBytes[1]);
        if (!m_keepLocalValues && (mask & SSAnimationState0) != 0)
            m_soldier->setLayerStateTracked(0, state.animationStates[0]);
        IPhysicsNode* node = physicsNodeOf(m_object);
        if (node != nullptr && m_object->getParent() == nullptr) {
            if ((mask & SSVelocity) != 0)
                node->setVelocity(state.velocity);
            if ((mask & SSPositionalAcceleration) != 0)
                node->setPositionalAcceleration(state.positionalAcceleration);
            if ((mask & SSPositionalFriction) != 0)
                node->setPositionalFriction(state.positionalFriction);
            // Rotational motion is not part of the state; clearing it keeps an old spin from
            // turning the soldier away from the rotation just set.
            node->setRotationalFriction(Vec3());
            node->setRotationalVelocity(Vec3());
            node->setRotationalAcceleration(Vec3());
        }
        // Marks that the pose came straight from a read. predictLinear sets 0 for the newest state
        // as is, 1 for extrapolation and 2 for interpolation.
        m_predictionState = -1;
    }
    if (m_keepLocalValues)
        return;
    if ((mask & SSAnimationState1) != 0 && (mask & SSPositionalAcceleration) == 0)
        m_soldier->setLayerStateTracked(1, state.animationStates[1]);
    if ((mask & SSHitPoints) != 0) {
        if (IArmor* armor = ownArmorOf(m_object)) {
            // Read before the new value is set, so that setDead runs on a change alone: 0 after 0
            // does nothing, 0 after 20 kills, and 50 after 0 revives.
            float previous = armor->getHitPoints();
            armor->setHitPoints(float(state.hitPoints));
            if (float(state.hitPoints) != previous)
                m_soldier->setDead(state.hitPoints <= 0);
        }
    }
    if ((mask & SSSelection) != 0)
        m_soldier->setSelectionValue(uint8_t(state.selectionValue & 0xFF));
    if ((mask & SSStateFlags) != 0)
        m_soldier->setNetworkFlags(state.stateFlags);
}

// ---- Prediction ----

Vec3 TWSoldierNetworkable::headVelocity() const
{
    if (m_history.count() < 2)
        return Vec3();
    const State& head = m_history.newest();
    const State& previous = m_history.at(SoldierRing::previous(m_history.head()));
    float span = head.timeStamp - previous.timeStamp;
    return span > 0.0f ? (head.position - previous.position) / (span * 0.001f) : Vec3();
}

void TWSoldierNetworkable::predict(float timeMs)
{
    if (m_awaitingFirstRead || m_object == nullptr || m_soldier == nullptr || !m_history.isAllocated())
        return;
    // Impact is tested before the mode, so a thrown soldier is handled the same way under each of
    // them.
    if (m_history.newest().impact != 0) {
        predictImpact(timeMs);
        return;
    }
    NetworkPredictionValues values = getNetworkPredictionValues();
    switch (effectivePredictionMode(values.globalPredictionMode)) {
    case PMNone:
        predictNone();
        break;
    case PMLinear:
        predictLinear(timeMs, false);
        break;
    case PMCubic:
        predictLinear(timeMs, true);
        break;
    // Nothing is placed here; the motion applied on reads is left to the physics node.
    case PMUsePhysics:
        break;
    default:
        DebugMessage(DTDebug, c_twSoldierNetworkableSource, __LINE__) << "Invalid PredictionMode.";
        break;
    }
}

void TWSoldierNetworkable::predictImpact(float timeMs)
{
    NetworkPredictionValues values = getNetworkPredictionValues();
    State& head = m_history.newest();
    // Overwrites the velocity in the stored entry, so the extrapolation below follows the received
    // positions and not the received velocity.
    if (physicsNodeOf(m_object) != nullptr)
        head.velocity = headVelocity();
    if (m_object->getParent() != nullptr)
        return;
    // The soldier is shown in the past so that a newer state is often at hand. At 1000 ms with a
    // delay of 100, t is 900; if the newest state is from 850, a velocity of 4 adds 0.2 to its
    // position.
    float t = timeMs - float(values.interpolationDelayMs);
    Vec3 position = head.position;
    int32_t older = -1;
    int32_t newer = -1;
    if (t > head.timeStamp) {
        // Past the limit the position falls back to the newest received one.
        if (t - head.timeStamp <= float(values.extrapolationLimitMs))
            position = head.position + head.velocity * ((t - head.timeStamp) * 0.001f);
    } else if (m_history.findBracket(t, older, newer)) {
        const State& a = m_history.at(older);
        const State& b = m_history.at(newer);
        float span = b.timeStamp - a.timeStamp;
        // Rules out a division by zero and a glide across a long gap; in both cases the newest
        // position is used.
        if (span > 0.0f && span < c_maxInterpolationSpan)
            position = a.position + (b.position - a.position) * ((t - a.timeStamp) / span);
    }
    if (isFiniteVector(position))
        m_object->setAbsolutePosition(position);
}

// Shows the newest state unchanged. Relies on predict having checked the soldier and the history.
void TWSoldierNetworkable::predictNone()
{
    const State& head = m_history.newest();
    applyTransform(head);
    m_soldier->setLookAngles(head.pointAngle, head.turnAngle);
    m_soldier->setLayerStateTracked(0, head.animationStates[0]);
    m_soldier->setLayerStateTracked(1, head.animationStates[1]);
    m_soldier->setNetworkFlags(head.stateFlags);
    // Any velocity left in the node would carry the soldier away from the placed position before
    // the next call.
    if (IPhysicsNode* node = physicsNodeOf(m_object))
        stopMotion(*node, true);
}

void TWSoldierNetworkable::predictLinear(float timeMs, bool cubic)
{
    NetworkPredictionValues values = getNetworkPredictionValues();
    State& head = m_history.newest();
    m_soldier->setLayerStateTracked(0, head.animationStates[0]);
    m_soldier->setLayerStateTracked(1, head.animationStates[1]);
    if (!cubic) {
        m_soldier->setNetworkFlags(head.stateFlags);
        m_soldier->setSelectionValue(uint8_t(head.selectionValue & 0xFF));
    }
    IPhysicsNode* node = physicsNodeOf(m_object);
    if (node != nullptr) {
        // Linear mode derives the velocity from the last two positions, since regular updates
        // carry none.
        if (!cubic)
            head.velocity = headVelocity();
        stopMotion(*node, true);
    }
    if (m_object->getParent() != nullptr)
        return;
    float t = timeMs - float(values.interpolationDelayMs);
    float limit = float(values.extrapolationLimitMs);
    // Starting from the newest state gives each branch a fallback, and extrapolation changes the
    // position alone, so rotation and look angles hold still there.
    State shown = head;
    m_predictionState = 0;
    int32_t older = -1;
    int32_t newer = -1;
    if (t > head.timeStamp) {
        float dt = t - head.timeStamp;
        // dt is above zero here, so a limit of 0 fails this test and never reaches the division.
        if (dt <= limit) {
            shown.position = cubic ? head.position + head.velocity * (dt / limit)
                                   : head.position + head.velocity * (dt * 0.001f);
            m_predictionState = 1;
        }
    } else if (m_history.findBracket(t, older, newer)) {
        const State& a = m_history.at(older);
        const State& b = m_history.at(newer);
        float span = b.timeStamp - a.timeStamp;
        // The curve needs a neighbour on both sides of the pair. At the head or tail of the ring,
        // previous or next would step outside the valid entries.
        bool fourEntries = m_history.count() >= 4 && newer != m_history.head() && older != m_history.tail();
        if (span > 0.0f && span < c_maxInterpolationSpan && (!cubic || fourEntries)) {
            // States at 800 and 900 ms with t at 850 give 0.5.
            float f = (t - a.timeStamp) / span;
            shown.rotation.slerp(a.rotation, b.rotation, f);
            shown.pointAngle = a.pointAngle + (b.pointAngle - a.pointAngle) * f;
            shown.turnAngle = a.turnAngle + (b.turnAngle - a.turnAngle) * f;
            if (cubic) {
                // Hermite through the states around the pair.
                const Vec3& before = m_history.at(SoldierRing::previous(older)).position;
                const Vec3& after = m_history.at(SoldierRing::next(newer)).position;
                // At f = 0 the weights leave a's position and at f = 1 b's, so the path meets the
                // received points. At 0.5 they are 0.5, 0.125, 0.5 and -0.125: positions 0, 1, 2,
                // 3 along an axis give 1.5.
                float f2 = f * f;
                float f3 = f2 * f;
                shown.position = a.position * (2.0f * f3 - 3.0f * f2 + 1.0f) +
                                 (a.position - before) * (f3 - 2.0f * f2 + f) +
                                 b.position * (-2.0f * f3 + 3.0f * f2) + (after - b.position) * (f3 - f2);
            } else {
                shown.position = a.position + (b.position - a.position) * f;
            }
            m_predictionState = 2;
        }
    }
    applyTransform(shown);
    m_soldier->setLookAngles(shown.pointAngle, shown.turnAngle);
}

} // namespace tovi::kov2::world
