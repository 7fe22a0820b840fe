/*
 * Carries the state of a simple object between peers through a ring of samples. On the sending
 * side sampleState adds a sample and reports which parts changed, and writeState sends the
 * requested parts of the newest one, as differences from a baseline when given. On the receiving
 * side readState decodes and checks an update, stores it and applies what is due at once, and
 * predict places the object between updates. setObject has to succeed first, since sampling,
 * writing, reading and predicting do nothing without an object and an allocated history.
 * writeState and readParts must mirror each other field by field.
 */
#include "Engine/WorldObjTemplNetwork/SimpleObjectNetworkable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "Engine/Io/System.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Engine/WorldObjTemplNetwork/NetworkSettings.h"
#include "Engine/WorldObjTemplNetwork/NetworkableWire.h"

namespace tovi::kov2::world {

namespace {

const char* const c_simpleObjectNetworkableSource = "Engine\\WorldObjTemplNetwork\\SimpleObjectNetworkable";

using State = SimpleObjectState;
using Ring = StateHistory<SimpleObjectState>;

// Writer and reader both take the position's precision from here, so a change alters the wire
// format for both sides.
constexpr float c_positionPrecision = 0.0005f;
// One set bit for each bit of the wire mask; writeState uses it to drop bits the mask field cannot
// hold.
constexpr uint32_t c_allParts = (1u << SimpleObjectNetworkable::c_maskBits) - 1;

// The motion parts in wire order. The velocities go relative to the
// baseline's, the others relative to zero.
struct MotionPart {
    uint32_t bit;
    Vec3 State::*field;
    float precision;
    // Without a baseline these parts are taken relative to zero too.
    bool fromBaseline;
    // The node's setter for this part, which applyRead calls through the pointer.
    void (IPhysicsNode::*set)(const Vec3&);
};
// Sampling, writing, reading, the finiteness check and applying all loop over this table, so a new
// motion part needs a row here and its bit in c_motionBits.
const MotionPart c_motionParts[] = {
    {SimpleObjectNetworkable::SPVelocity, &State::velocity, 0.001f, true, &IPhysicsNode::setVelocity},
    {SimpleObjectNetworkable::SPPositionalAcceleration, &State::positionalAcceleration, 0.0001f, false,
     &IPhysicsNode::setPositionalAcceleration},
    {SimpleObjectNetworkable::SPRotationalVelocity, &State::rotationalVelocity, 0.001f, true,
     &IPhysicsNode::setRotationalVelocity},
    {SimpleObjectNetworkable::SPRotationalAcceleration, &State::rotationalAcceleration, 0.0001f, false,
     &IPhysicsNode::setRotationalAcceleration},
    {SimpleObjectNetworkable::SPPositionalFriction, &State::positionalFriction, 0.0001f, false,
     &IPhysicsNode::setPositionalFriction},
    {SimpleObjectNetworkable::SPRotationalFriction, &State::rotationalFriction, 0.0001f, false,
     &IPhysicsNode::setRotationalFriction},
};
// What takeObjectState reports for an object with a mobile node. The rest flag belongs here
// because it comes from the node, though it has no row in the table above.
constexpr uint32_t c_motionBits = SimpleObjectNetworkable::SPVelocity | SimpleObjectNetworkable::SPPositionalAcceleration |
                                  SimpleObjectNetworkable::SPRotationalVelocity |
                                  SimpleObjectNetworkable::SPRotationalAcceleration |
                                  SimpleObjectNetworkable::SPPositionalFriction |
                                  SimpleObjectNetworkable::SPRotationalFriction | SimpleObjectNetworkable::SPAtRest;

// The vectors of a baseline entry at their byte offsets; the rotation follows at 84.
const BaselineVector<State> c_baselineVectors[] = {
    {&State::position, 0},
    {&State::velocity, 12},
    {&State::positionalAcceleration, 24},
    {&State::rotationalVelocity, 36},
    {&State::rotationalAcceleration, 48},
    {&State::rotationalFriction, 60},
    {&State::positionalFriction, 72},
};
// Seven vectors of 12 bytes fill bytes 0 to 83; the four floats of the rotation end the entry at
// byte 100.
constexpr uint32_t c_baselineRotationOffset = 84;

// The record's current entry; null when an entry would pass the record's end.
uint8_t* baselineEntry(BaselineRecord& record)
{
    // The same bound as the limit in writeBaseline, so reader and writer accept the same
    // positions.
    if (uint32_t(record.position) + SimpleObjectNetworkable::c_baselineEntryBytes > BaselineRecord::c_words)
        return nullptr;
    return record.data + 2 * size_t(record.position);
}

void storeBaseline(uint8_t* entry, const State& state)
{
    storeBaselineVectors(entry, state, c_baselineVectors);
    storeBaselineRotation(entry + c_baselineRotationOffset, state.rotation);
}

State loadBaseline(const uint8_t* entry)
{
    // Hit points, rest state and networked byte are not part of an entry and keep their defaults;
    // the result serves just as the origin for positions and velocities.
    State state;
    loadBaselineVectors(entry, state, c_baselineVectors);
    state.rotation = loadBaselineRotation(entry + c_baselineRotationOffset);
    return state;
}

// One NaN or infinity let into the history would spread to the world matrix and to predictions
// made from that sample, so readState drops the whole update instead.
bool isFiniteState(const State& state)
{
    if (!isFiniteVector(state.position) || !isFiniteRotation(state.rotation))
        return false;
    return std::all_of(std::begin(c_motionParts), std::end(c_motionParts),
                       [&state](const MotionPart& part) { return isFiniteVector(state.*part.field); });
}

// Hit points as the history keeps them: rounded up, within int32.
int32_t roundUpHitPoints(float hitPoints)
{
    if (std::isnan(hitPoints))
        return 0;
    // Rounding up keeps a remainder visible: 0.2 becomes 1, not 0. The clamp runs in double, which
    // holds both int32 limits exactly, so the cast stays in range even for an infinite value.
    double value = std::ceil(double(hitPoints));
    return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

// The largest hit points on the wire: the armor's maximum truncated, kept
// within what a ranged integer can hold.
uint32_t hitPointLimit(IArmor* armor)
{
    float max = armor->getMaxHitPoints();
    // Written as a negated comparison so that NaN gives 0 as well as zero and negative maxima.
    if (!(max > 0.0f))
        return 0;
    // 99.9 becomes 99. The cap of INT32_MAX - 1 leaves room for the limit + 1 that readParts
    // computes.
    return uint32_t(std::min(std::trunc(double(max)), double(INT32_MAX - 1)));
}

// Positional acceleration, rotational velocity, rotational acceleration and both frictions to zero.
void stopMotion(IPhysicsNode& node)
{
    // The velocity is not touched: predictLinear sets its own just before calling this, and the
    // other callers leave the node's as it is.
    node.setPositionalAcceleration(Vec3());
    node.setRotationalVelocity(Vec3());
    node.setRotationalAcceleration(Vec3());
    node.setRotationalFriction(Vec3());
    node.setPositionalFriction(Vec3());
}

} // namespace

int SimpleObjectNetworkable::release()
{
    // The count is kept in a local because no member may be read once the object has deleted
    // itself.
    int count = --m_refCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

IBase* SimpleObjectNetworkable::queryInterface(uint32_t iid)
{
    // The two interfaces are separate bases, so each cast picks its own subobject. No reference is
    // added here.
    if (iid == IBase::c_iid || iid == Networkable::c_iid)
        return static_cast<Networkable*>(this);
    if (iid == NetworkablePredictor::c_iid)
        return static_cast<NetworkablePredictor*>(this);
    return nullptr;
}

// Null for an object without a physics node and for one whose node is not mobile. Sampling,
// writing and reading skip the motion parts on that answer, so both peers must come to the same
// one for an object or the fields after it are misread.
IPhysicsNode* SimpleObjectNetworkable::mobileNode() const
{
    IPhysicsNode* node = physicsNodeOf(m_object);
    return node != nullptr && node->isMobile() ? node : nullptr;
}

IArmor* SimpleObjectNetworkable::armor() const
{
    return static_cast<IArmor*>(m_object->getComponent(c_iidArmor, c_iidArmor));
}

bool SimpleObjectNetworkable::setObject(IObject* object)
{
    m_object = object;
    // Null when the object is of another class; its networked byte then counts as 0 and received
    // ones are ignored.
    m_simpleObject = dynamic_cast<SimpleObject*>(object);
    if (!m_history.allocate())
        return false;
    State& first = m_history.at(0);
    // The history starts with the object's present state, so later samples and partial updates
    // have full values to build on.
    takeObjectState(first);
    // With this entry as the newest, a networked byte that is already 2 shows up as a change in
    // the next sample.
    first.networkedByte = 0;
    m_olderIndex = -1;
    return true;
}

// Fills the state from the object and returns the parts the object really has. Motion without a
// mobile node and hit points without armor are neither written to the state nor reported, so the
// caller's values for them remain.
uint32_t SimpleObjectNetworkable::takeObjectState(State& state) const
{
    uint32_t parts = SPRotation | SPPosition | SPNetworkedByte;
    const Mat4& matrix = getWorldMatrix(m_object);
    state.rotation.fromMatrix(matrix);
    state.position = matrix.getTranslation();
    if (IPhysicsNode* node = mobileNode()) {
        state.velocity = node->getVelocity();
        state.positionalAcceleration = node->getPositionalAcceleration();
        state.rotationalVelocity = node->getRotationalVelocity();
        state.rotationalAcceleration = node->getRotationalAcceleration();
        state.positionalFriction = node->getPositionalFriction();
        state.rotationalFriction = node->getRotationalFriction();
        state.atRest = node->isAtRest() ? 1 : 0;
        parts |= c_motionBits;
    }
    if (IArmor* a = armor()) {
        state.hitPoints = roundUpHitPoints(a->getHitPoints());
        parts |= SPHitPoints;
    }
    state.networkedByte = m_simpleObject != nullptr ? m_simpleObject->getNetworkedByte() : 0;
    return parts;
}

void SimpleObjectNetworkable::sampleState(uint32_t* changeMask)
{
    if (m_object == nullptr || !m_history.isAllocated() || m_object->hasFlags(OFRemoved))
        return;
    // A copy, since it is both the starting value of the new sample and what that sample is
    // compared with.
    const State previous = m_history.newest();
    State& state = m_history.advanceHead();
    // What the object does not have keeps its last value.
    state = previous;
    uint32_t parts = takeObjectState(state);
    uint32_t changed = 0;
    // Compared bit by bit, so even a change from 0 to -0 in one component counts as a new
    // rotation.
    if (std::memcmp(&previous.rotation, &state.rotation, sizeof(Quat)) != 0)
        changed |= SPRotation;
    if (!(previous.position == state.position))
        changed |= SPPosition;
    for (const MotionPart& part : c_motionParts)
        if (!(previous.*part.field == state.*part.field))
            changed |= part.bit;
    if (previous.atRest != state.atRest)
        changed |= SPAtRest;
    if (previous.hitPoints != state.hitPoints)
        changed |= SPHitPoints;
    if (previous.networkedByte != state.networkedByte)
        changed |= SPNetworkedByte;
    // Bits are added, not assigned, so changes from several samples pile up until the caller
    // clears its mask. A null mask still records the sample.
    if (changeMask != nullptr)
        *changeMask |= changed & parts;
}

// Writes the mask and then the parts in a fixed order: position, rotation, motion, rest, hit
// points, networked byte. Returns false for a missing object or history, a baseline without room,
// or a stream error, which is cleared first.
bool SimpleObjectNetworkable::writeState(BitStream* stream, BaselineRecord* baseline, uint32_t stateMask, int32_t,
                                         bool fullRotation)
{
    if (m_object == nullptr || !m_history.isAllocated())
        return false;
    uint32_t start = stream->getBitPosition();
    State base;
    const State* origin = nullptr;
    if (baseline != nullptr) {
        // Checked before the first bit is written, so a record without room leaves the stream as
        // it was.
        const uint8_t* entry = baselineEntry(*baseline);
        if (entry == nullptr) {
            DebugMessage(DTDebug, c_simpleObjectNetworkableSource, __LINE__) << "baseLine offset out of bounds " << baseline->position
                                                      << " baseLinedatasize " << c_baselineEntryBytes;
            return false;
        }
        base = loadBaseline(entry);
        origin = &base;
    }
    const State& state = m_history.newest();
    uint32_t mask = stateMask & c_allParts;
    // The mask goes out as requested, even with bits for parts the object lacks. The reader leaves
    // out the same fields by the same tests for a mobile node and armor.
    stream->writeUInt(mask, c_maskBits);
    if ((mask & SPPosition) != 0) {
        if (origin != nullptr)
            stream->writeVec3Near(state.position, origin->position, c_positionPrecision);
        else
            stream->writeVec3Relative(state.position, c_positionPrecision);
    }
    // The width is not on the wire; the reader has to be called with the same fullRotation.
    if ((mask & SPRotation) != 0)
        stream->writeQuaternion(state.rotation, fullRotation ? 32 : 16);
    if (mobileNode() != nullptr) {
        for (const MotionPart& part : c_motionParts)
            if ((mask & part.bit) != 0)
                stream->writeVec3Near(state.*part.field,
                                      part.fromBaseline && origin != nullptr ? origin->*part.field : Vec3::zero(),
                                      part.precision);
        if ((mask & SPAtRest) != 0)
            stream->writeBool(state.atRest != 0);
    }
    if ((mask & SPHitPoints) != 0) {
        if (IArmor* a = armor()) {
            // Hit points outside the range would fail every update of the object.
            uint32_t limit = hitPointLimit(a);
            // Negative hit points go out as 0 and larger ones as the limit: with a limit of 100,
            // -5 is sent as 0 and 130 as 100.
            uint32_t hitPoints = state.hitPoints < 0 ? 0 : std::min(uint32_t(state.hitPoints), limit);
            stream->writeRange(hitPoints, 0, limit);
        }
    }
    if ((mask & SPNetworkedByte) != 0)
        stream->writeUInt(state.networkedByte, 2);
    if (baseline != nullptr)
        baseline->position = uint16_t(baseline->position + c_baselineEntryBytes);
    if (stream->isError()) {
        stream->clearError();
        return false;
    }
    io::NetworkStats::addWritten(statsKind(), stream->getBitPosition() - start);
    return true;
}

// Counterpart of writeState: same order, same conditions, same precisions. It changes just the
// state passed in and does not check the stream; the caller looks at the error once at the end,
// when the values may be meaningless.
uint32_t SimpleObjectNetworkable::readParts(BitStream* stream, const State* origin, bool fullRotation, State& state)
{
    uint32_t mask = stream->readUInt(c_maskBits);
    if ((mask & SPPosition) != 0)
        state.position = origin != nullptr ? stream->readVec3Near(origin->position, c_positionPrecision)
                                           : stream->readVec3Relative(c_positionPrecision);
    if ((mask & SPRotation) != 0)
        state.rotation = stream->readQuaternion(fullRotation ? 32 : 16);
    if (mobileNode() != nullptr) {
        for (const MotionPart& part : c_motionParts)
            if ((mask & part.bit) != 0)
                state.*part.field = stream->readVec3Near(
                    part.fromBaseline && origin != nullptr ? origin->*part.field : Vec3::zero(), part.precision);
        if ((mask & SPAtRest) != 0)
            state.atRest = stream->readBool() ? 1 : 0;
    }
    if ((mask & SPHitPoints) != 0) {
        if (IArmor* a = armor()) {
            // The width holds values above the range; those count as the maximum.
            uint32_t limit = hitPointLimit(a);
            state.hitPoints = int32_t(std::min(stream->readUInt(bitsForValue(limit + 1)), limit));
        }
    }
    if ((mask & SPNetworkedByte) != 0)
        state.networkedByte = uint8_t(stream->readUInt(2));
    return mask;
}

// Decodes into a copy and commits after the checks, so a bad update leaves history, baseline
// position and object untouched.
void SimpleObjectNetworkable::readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord* baseline,
                                        bool fullRotation)
{
    if (m_object == nullptr || !m_history.isAllocated())
        return;
    uint32_t start = stream->getBitPosition();
    // Parts the mask leaves out keep their last values; nothing changes
    // until the whole state is read and found sound.
    State state = m_history.newest();
    state.timeStamp = timeStampMs;
    State base;
    const State* origin = nullptr;
    uint8_t* entry = baseline != nullptr ? baselineEntry(*baseline) : nullptr;
    if (entry != nullptr) {
        base = loadBaseline(entry);
        origin = &base;
    }
    uint32_t mask = 0;
    // A baseline that was given but has no room for an entry makes the update unusable, since its
    // differences have no origin; nothing is read from the stream then.
    bool sound = baseline == nullptr || entry != nullptr;
    if (sound) {
        mask = readParts(stream, origin, fullRotation, state);
        sound = !stream->isError() && std::isfinite(timeStampMs) && isFiniteState(state);
    }
    if (!sound) {
        // The peer sent it: a Warning, which no log handler takes for fatal.
        DebugMessage(DTWarning, c_simpleObjectNetworkableSource, __LINE__) << "error reading data";
        stream->clearError();
        return;
    }
    // Moves on by the same amount as writeState, so the next entry is found at the same place on
    // both sides.
    if (baseline != nullptr)
        baseline->position = uint16_t(baseline->position + c_baselineEntryBytes);
    io::NetworkStats::addRead(statsKind(), stream->getBitPosition() - start);

    // The first good update jumps straight into place instead of being blended with the locally
    // sampled start. The flag is cleared after the checks above, so a failed read leaves the rule
    // waiting for the next one.
    bool now = applyNow || m_awaitingFirstRead || (m_info != nullptr && m_info->getPredictionMode() == PMUsePhysics);
    m_awaitingFirstRead = false;
    bool trace = getNetworkPredictionValues().traceReads;
    // The copied state still holds the previous sample's receive time here; it has to be saved
    // before the next step overwrites it.
    float previousReceiveTime = state.receiveTime;
    if (trace)
        state.receiveTime = float(io::getTime());
    if (now)
        m_history.restart(state);
    else
        m_history.append(state);
    if (trace) {
        DebugMessage message(DTLog, c_simpleObjectNetworkableSource, __LINE__);
        IObjectTemplate* objectTemplate = m_object->getTemplate();
        message << "SNU " << (objectTemplate != nullptr ? objectTemplate->getName() : std::string()) << " id: "
                << m_networkId << " timeStamp " << timeStampMs * 0.001f;
        // An update applied at once has restarted the history with a single entry, so there is no
        // earlier one to measure from.
        if (m_history.count() >= 2)
            message << " deltaTime " << int32_t((state.receiveTime - previousReceiveTime) * 1000.0f);
    }
    applyRead(state, mask, now);
}

void SimpleObjectNetworkable::applyTransform(const State& state)
{
    Mat4 matrix;
    state.rotation.toMatrix(matrix);
    // Row 3 of the matrix is the translation; the rotation fills the rest.
    matrix.setRow(3, state.position);
    setWorldMatrix(m_object, matrix);
}

// Transform, motion and rest state change just for an immediate apply; otherwise predict moves the
// object. Hit points and networked byte are taken over in both cases, because prediction does not
// handle them.
void SimpleObjectNetworkable::applyRead(const State& state, uint32_t mask, bool applyNow)
{
    if (applyNow) {
        applyTransform(state);
        if (IPhysicsNode* node = mobileNode()) {
            // Parts the update left out are not pushed to the node, which keeps its own values for
            // them.
            for (const MotionPart& part : c_motionParts)
                if ((mask & part.bit) != 0)
                    (node->*part.set)(state.*part.field);
            // m_keepLocalValues shields the rest state here and the hit points below; transform,
            // velocities and networked byte are still taken from the update.
            if ((mask & SPAtRest) != 0 && !m_keepLocalValues) {
                if (state.atRest != 0)
                    node->setRestCounter(-1);
                else
                    node->wakeUp();
            }
        }
        // Marks a placement by a read. predictLinear sets 0 for holding the newest state, 1 for
        // running ahead of it and 2 for interpolating.
        m_predictionState = -1;
    }
    if (!m_keepLocalValues && (mask & SPHitPoints) != 0) {
        if (IArmor* a = armor())
            a->setHitPoints(float(state.hitPoints));
    }
    if ((mask & SPNetworkedByte) != 0 && m_simpleObject != nullptr)
        m_simpleObject->setNetworkedByte(state.networkedByte);
}

bool SimpleObjectNetworkable::writeBaseline(BaselineRecord* record)
{
    // The first position whose entry would pass the record's end.
    constexpr uint16_t c_limit = BaselineRecord::c_words - c_baselineEntryBytes + 1;
    uint8_t* entry = baselineEntryOf(*record, c_baselineEntryBytes, c_limit, c_simpleObjectNetworkableSource);
    if (entry == nullptr)
        return false;
    // Without a history the entry's bytes stay as they are, yet the position still moves on, so
    // entries that follow keep their places.
    if (m_history.isAllocated())
        storeBaseline(entry, m_history.newest());
    record->position = uint16_t(record->position + c_baselineEntryBytes);
    return true;
}

// ---- Prediction ----

void SimpleObjectNetworkable::predict(float timeMs)
{
    // Before the first good read the history holds local samples, which must not drive the object.
    if (m_awaitingFirstRead || m_object == nullptr || !m_history.isAllocated())
        return;
    IPhysicsNode* node = mobileNode();
    if (node != nullptr) {
        // Rest follows the newest sample rather than the one being shown, and m_forceRest
        // overrides a sample that says the object moves.
        if (m_history.newest().atRest != 0 || m_forceRest)
            node->setRestCounter(-1);
        else
            node->wakeUp();
    }
    NetworkPredictionValues values = getNetworkPredictionValues();
    switch (effectivePredictionMode(values.globalPredictionMode)) {
    case PMNone:
        holdNewest();
        if (node != nullptr)
            stopMotion(*node);
        break;
    case PMLinear:
        predictLinear(timeMs, values.interpolationDelayMs, values.extrapolationLimitMs);
        break;
    case PMCubic:
        predictCubic(timeMs, values.interpolationDelayMs, values.extrapolationLimitMs);
        break;
    case PMUsePhysics:
        // The node moves the object itself; apart from the rest handling above, nothing is placed
        // here.
        break;
    default:
        DebugMessage(DTDebug, c_simpleObjectNetworkableSource, __LINE__) << "Invalid PredictionMode.";
        break;
    }
}

void SimpleObjectNetworkable::holdNewest() { applyTransform(m_history.newest()); }

// Walks from the oldest sample to the first one stamped at or after t and pairs it with its
// predecessor. With stamps 100, 200 and 300, t = 250 gives 200 and 300, t = 200 gives 100 and 200,
// and t = 100 or t = 350 gives none.
bool SimpleObjectNetworkable::findBracket(float t, int32_t& older, int32_t& newer) const
{
    // The negated comparison also turns away a t that is NaN.
    if (m_history.count() < 2 || !(m_history.at(m_history.tail()).timeStamp <= t))
        return false;
    int32_t index = m_history.tail();
    for (int32_t n = 0; n < m_history.count(); ++n, index = Ring::next(index)) {
        if (m_history.at(index).timeStamp >= t) {
            // The tail itself at t has nothing before it.
            if (n == 0)
                return false;
            newer = index;
            older = Ring::previous(index);
            return true;
        }
    }
    return false;
}

// Shows the object as it was delay milliseconds ago: between two samples when they bracket that
// time, ahead of the newest one for at most limit milliseconds, and otherwise at the newest. An
// object without a mobile node is not placed at all.
void SimpleObjectNetworkable::predictLinear(float timeMs, uint32_t delay, uint32_t limit)
{
    float t = timeMs - float(delay);
    m_lastTargetTime = t;
    IPhysicsNode* node = mobileNode();
    if (node == nullptr)
        return;
    // A reference, not a copy: the velocity worked out below replaces the sampled one in the
    // history entry itself.
    State& head = m_history.newest();
    float k = 0.0f;
    head.velocity = Vec3();
    if (m_history.count() >= 2) {
        const State& previous = m_history.at(Ring::previous(m_history.head()));
        // k is the time between the last two samples in ms. A move of 2 units in 100 ms gives 2 /
        // 0.1 = 20 units per second; samples with equal or reversed stamps give no velocity and k
        // = 0.
        k = head.timeStamp - previous.timeStamp;
        if (k > 0.0f)
            head.velocity = (head.position - previous.position) / (k * 0.001f);
        else
            k = 0.0f;
    }
    node->setVelocity(head.velocity);
    // Clears accelerations, spin and friction so that the node's own simulation does not add to
    // the predicted motion.
    stopMotion(*node);

    if (t > head.timeStamp) {
        float dt = t - head.timeStamp;
        m_olderIndex = -1;
        // With the newest sample at 1000, a limit of 200 and t = 1250, the 250 ms ahead are too
        // many and the object stops at the newest sample.
        if (dt > float(limit)) {
            holdNewest();
            m_predictionState = 0;
            return;
        }
        // k divides below, so it must not be 0. The velocity is zero in this case, so the
        // substitute does not move the object, and a limit of 0 has already returned above.
        if (k == 0.0f)
            k = float(limit);
        State ahead = head;
        // k cancels out, leaving velocity times dt in seconds: at 20 units per second, k = 100 and
        // dt = 50, this is 20 * 0.1 * 0.5 = 1 unit.
        ahead.position = head.position + head.velocity * (k * 0.001f) * (dt / k);
        applyTransform(ahead);
        m_predictionState = 1;
        return;
    }
    int32_t older = -1;
    int32_t newer = -1;
    // Reached when the history is too short or t lies at or before its oldest sample.
    if (!findBracket(t, older, newer)) {
        holdNewest();
        m_olderIndex = -1;
        m_predictionState = 0;
        return;
    }
    m_olderIndex = older;
    const State& a = m_history.at(older);
    const State& b = m_history.at(newer);
    float span = b.timeStamp - a.timeStamp;
    // Samples 500 ms or more apart are not blended, so the object jumps to the newest state
    // instead of gliding across the gap.
    if (span <= 0.0f || span >= c_maxInterpolationSpan) {
        holdNewest();
        m_olderIndex = -1;
        m_predictionState = 0;
        return;
    }
    // Stamps 1000 and 1100 with t = 1025 give f = 0.25, a quarter of the way from a to b. For a
    // span of 1 ms or less the newer sample is taken as it is.
    float f = span <= 1.0f ? 1.0f : (t - a.timeStamp) / span;
    State between = b;
    between.rotation.slerp(a.rotation, b.rotation, f);
    between.position = a.position + (b.position - a.position) * f;
    applyTransform(between);
    m_predictionState = 2;
}

// Like predictLinear, but positions follow a curve through four samples, and objects without a
// mobile node are placed too. It leaves m_predictionState, m_olderIndex and m_lastTargetTime as
// they were.
void SimpleObjectNetworkable::predictCubic(float timeMs, uint32_t delay, uint32_t limit)
{
    float t = std::trunc(timeMs - float(delay));
    if (IPhysicsNode* node = mobileNode())
        stopMotion(*node);
    const State& head = m_history.newest();
    if (t > head.timeStamp) {
        float dt = t - head.timeStamp;
        // A limit of 0 leaves by this branch for a t past the newest sample, so the division by
        // the limit below is not reached with 0.
        if (dt > float(limit)) {
            holdNewest();
            return;
        }
        // The time ahead is taken as a share of the limit, not in seconds.
        State ahead = head;
        // A velocity of 10 with dt = 50 and a limit of 200 moves the object 10 * 0.25 = 2.5 units.
        ahead.position = head.position + head.velocity * (dt / float(limit));
        applyTransform(ahead);
        return;
    }
    int32_t older = -1;
    int32_t newer = -1;
    // The curve needs one more sample on either side of the bracket. With stamps 100 to 500 in
    // steps of 100, t = 250 works with 100 to 400, while t = 150 and t = 450 hold the newest
    // state.
    if (m_history.count() < 4 || !findBracket(t, older, newer) || newer == m_history.head() ||
        older == m_history.tail()) {
        holdNewest();
        return;
    }
    const State& a = m_history.at(older);
    const State& b = m_history.at(newer);
    const Vec3& before = m_history.at(Ring::previous(older)).position;
    const Vec3& after = m_history.at(Ring::next(newer)).position;
    // findBracket returns an older stamp below t and a newer one at or above it, so the divisor is
    // greater than 0.
    float f = (t - a.timeStamp) / (b.timeStamp - a.timeStamp);
    float f2 = f * f;
    float f3 = f2 * f;
    // The slopes at a and b are plain differences to the outer neighbours, without regard to the
    // time between the samples.
    Vec3 m0 = a.position - before;
    Vec3 m1 = after - b.position;
    State between = b;
    between.rotation.slerp(a.rotation, b.rotation, f);
    // Cubic Hermite weights: f = 0 gives a and f = 1 gives b. At f = 0.5 they are 0.5, 0.125, 0.5
    // and -0.125, so evenly spaced positions 0, 1, 2, 3 give 0.5 + 0.125 + 1 - 0.125 = 1.5.
    between.position = a.position * (2.0f * f3 - 3.0f * f2 + 1.0f) + m0 * (f3 - 2.0f * f2 + f) +
                       b.position * (-2.0f * f3 + 3.0f * f2) + m1 * (f3 - f2);
    applyTransform(between);
}

} // namespace tovi::kov2::world
