/*
 * Moves engine and spring states between the simulation and the network through each networkable's
 * state ring. On the sending side sampleState copies the object into a fresh ring entry and
 * reports what changed, and writeState sends the newest entry's parts named by a mask. readState
 * lays the received parts over the newest known state, stores the result and puts it into the
 * object; predict repeats this for an engine from the newest entry. setObject must succeed first,
 * since sampling, writing, reading and predicting do nothing without a ring. Writer and reader
 * must keep the same part order, widths and ranges, because the mask alone says what follows.
 */
#include "Engine/WorldObjTemplNetwork/VehicleNetworkables.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObjTemplNetwork/NetworkableConsole.h"
#include "Engine/WorldObjTemplVehicle/Engine.h"
#include "Engine/WorldObjTemplVehicle/Spring.h"

namespace tovi::kov2::world {

namespace {

const char* const c_engineSource = "Engine\\WorldObjTemplNetwork\\EngineNetworkable";
const char* const c_springSource = "Engine\\WorldObjTemplNetwork\\SpringNetworkable";

constexpr uint32_t c_leverBits = 16;
constexpr uint32_t c_engineValueBits = 12;
// Wire range of rpm, steer and load alike; writeState and readState must pass the same width and
// range or the values come out rescaled.
constexpr float c_engineValueRange = 1.25f;
constexpr float c_leverRangeFactor = 1.25f;
constexpr uint32_t c_counterBits = 32;
constexpr uint16_t c_engineBaselineLimit = 497;
constexpr float c_springPrecision = 0.002f;
// A spring has one mask bit, which covers both of its vectors.
constexpr uint32_t c_springPart = 0x1;

} // namespace

// ---- Engine ----

bool EngineNetworkable::setObject(IObject* object)
{
    m_object = object;
    // An object that is no Engine leaves this null while the ring is still allocated, so binding
    // succeeds and the later methods return early on the null engine.
    m_engine = dynamic_cast<Engine*>(object);
    return m_history.allocate();
}

// The line is the caller's, so the message points at the method that needed the node. A missing
// node is reported but not fatal: callers get null and still handle running, disabled and the
// lever.
EnginePhysicsNode* EngineNetworkable::node(int line) const
{
    EnginePhysicsNode* found = m_engine != nullptr ? m_engine->engineNode() : nullptr;
    if (found == nullptr)
        DebugMessage(DTError, c_engineSource, line) << "An engine must hava a physics Engine";
    return found;
}

// Upper end of the gear range on the wire. A negative template value becomes 0, because the
// callers cast it to unsigned, where -1 would turn into a huge range, and because std::clamp needs
// its upper bound at or above 0.
int32_t EngineNetworkable::numberOfGears() const
{
    return m_engine != nullptr ? std::max(m_engine->engineTemplate()->m_numberOfGears, 0) : 1;
}

// Largest lever angle the wire range covers, taken from the template so both sides derive it
// without sending it. The wider of the two limits counts, plus a quarter: limits of -30 and 40
// give 1.25 * 40 = 50.
float EngineNetworkable::rangeZ() const
{
    if (m_engine == nullptr)
        return 0.0f;
    const EngineTemplate& t = *m_engine->engineTemplate();
    return c_leverRangeFactor * std::max(std::fabs(t.m_maxRotation.z), std::fabs(t.m_minRotation.z));
}

float EngineNetworkable::rangeX() const
{
    if (m_engine == nullptr)
        return 0.0f;
    const EngineTemplate& t = *m_engine->engineTemplate();
    return c_leverRangeFactor * std::max(std::fabs(t.m_maxRotation.x), std::fabs(t.m_minRotation.x));
}

void EngineNetworkable::sampleState(uint32_t* changeMask)
{
    if (m_engine == nullptr || !m_history.isAllocated() || m_object->hasFlags(OFRemoved))
        return;
    // Copied by value before the head moves. The slot advanceHead returns still holds an old
    // sample once the ring has wrapped, so it is filled from the previous state first; without a
    // physics node the node's values then stay as they were and raise no change bit.
    const EngineState previous = m_history.newest();
    EngineState& state = m_history.advanceHead();
    state = previous;
    EnginePhysicsNode* n = node(__LINE__);
    state.running = m_engine->isRunning() ? 1 : 0;
    state.disabled = m_engine->isDestroyed() ? 1 : 0;
    const RotationState& lever = m_engine->getRotationState();
    state.rotationZ = lever.rotation.z;
    state.rotationX = lever.rotation.x;
    state.rotationSpeedZ = lever.rotationSpeed.z;
    if (n != nullptr) {
        state.braking = n->m_braking ? 1 : 0;
        state.gear = n->m_gear;
        state.rpm = n->m_rpm;
        state.steer = n->m_steer;
        state.load = n->m_load;
    }
    uint32_t changed = 0;
    // Comparison is exact, so the smallest float difference marks a part as changed.
    auto mark = [&changed](bool differs, uint32_t bit) {
        if (differs)
            changed |= bit;
    };
    mark(state.running != previous.running, EPRunning);
    mark(state.disabled != previous.disabled, EPDisabled);
    mark(state.braking != previous.braking, EPBraking);
    mark(state.gear != previous.gear, EPGear);
    mark(state.rotationZ != previous.rotationZ, EPRotationZ);
    mark(state.rotationX != previous.rotationX, EPRotationX);
    mark(state.rotationSpeedZ != previous.rotationSpeedZ, EPRotationSpeedZ);
    mark(state.rpm != previous.rpm, EPRpm);
    mark(state.steer != previous.steer, EPSteer);
    mark(state.load != previous.load, EPLoad);
    // Bits are added to the caller's mask, never cleared, so changes gathered earlier survive.
    if (changeMask != nullptr)
        *changeMask |= changed;
}

// Checks the stream after a lever value was written. On an error it clears the stream's error
// state and returns true, so that writeState gives up on this state. The message appears only when
// the value itself lies outside the range, for example 60 against 50; other errors end the write
// silently.
bool EngineNetworkable::leverFailed(BitStream* stream, float value, float range, const char* what, bool named)
{
    if (!stream->isError())
        return false;
    if (std::fabs(value) > range) {
        DebugMessage message(DTDebug, c_engineSource, __LINE__);
        message << what;
        if (named)
            message << " name " << templateNameOf(m_engine) << " limit " << range;
    }
    stream->clearError();
    return true;
}

bool EngineNetworkable::writeState(BitStream* stream, BaselineRecord*, uint32_t stateMask, int32_t, bool)
{
    if (m_engine == nullptr || !m_history.isAllocated())
        return false;
    uint32_t start = stream->getBitPosition();
    const EngineState& state = m_history.newest();
    // Bits beyond the mask's width are cut off, since the reader could not see them and would not
    // expect their parts.
    uint32_t mask = stateMask & ((1u << c_maskBits) - 1);
    stream->writeUInt(mask, c_maskBits);
    if ((mask & EPRunning) != 0)
        stream->writeBool(state.running != 0);
    if ((mask & EPDisabled) != 0)
        stream->writeBool(state.disabled != 0);
    if ((mask & EPBraking) != 0)
        stream->writeBool(state.braking != 0);
    // Both ends of the range are legal, so five gears mean the values 0 to 5. A gear outside is
    // pulled in before writing: -1 goes out as 0 and 9 as 5.
    if ((mask & EPGear) != 0)
        stream->writeRange(uint32_t(std::clamp(state.gear, 0, numberOfGears())), 0, uint32_t(numberOfGears()));
    if ((mask & EPRotationZ) != 0) {
        writeRangedFloat(*stream, state.rotationZ, c_leverBits, rangeZ());
        if (leverFailed(stream, state.rotationZ, rangeZ(), "current rotation out of bounds (or) failed to write value ",
                        true))
            return false;
    }
    if ((mask & EPRotationX) != 0) {
        writeRangedFloat(*stream, state.rotationX, c_leverBits, rangeX());
        if (leverFailed(stream, state.rotationX, rangeX(), "current rotation0 out of bounds (or) failed to write value ",
                        true))
            return false;
    }
    // The speed borrows the angle's range: with a widest z limit of 40 it covers speeds up to 50
    // either way. readState uses the same rangeZ.
    if ((mask & EPRotationSpeedZ) != 0) {
        writeRangedFloat(*stream, state.rotationSpeedZ, c_leverBits, rangeZ());
        if (leverFailed(stream, state.rotationSpeedZ, rangeZ(), "rotationalspeed out of bounds", false))
            return false;
    }
    if ((mask & EPRpm) != 0)
        stream->writeScaledFloat(state.rpm, c_engineValueBits, c_engineValueRange);
    if ((mask & EPSteer) != 0)
        stream->writeScaledFloat(state.steer, c_engineValueBits, c_engineValueRange);
    if ((mask & EPLoad) != 0)
        stream->writeScaledFloat(state.load, c_engineValueBits, c_engineValueRange);
    // Sent after the parts whatever the mask says, so even an empty mask is followed by these 32
    // bits.
    stream->writeUInt(m_writeCount, c_counterBits);
    if (stream->isError()) {
        stream->clearError();
        return false;
    }
    // Counted only after a successful write, so a state that failed leaves the number for the next
    // attempt and adds nothing to the statistics.
    ++m_writeCount;
    io::NetworkStats::addWritten(statsKind(), stream->getBitPosition() - start);
    return true;
}

void EngineNetworkable::readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord*, bool)
{
    if (m_engine == nullptr || !m_history.isAllocated())
        return;
    uint32_t start = stream->getBitPosition();
    EnginePhysicsNode* n = node(__LINE__);
    // Starts from the newest state, so parts the mask does not name keep their last known values
    // in the new entry.
    EngineState state = m_history.newest();
    state.timeStamp = timeStampMs;
    uint32_t mask = stream->readUInt(c_maskBits);
    if ((mask & EPRunning) != 0)
        state.running = stream->readBool() ? 1 : 0;
    if ((mask & EPDisabled) != 0)
        state.disabled = stream->readBool() ? 1 : 0;
    if ((mask & EPBraking) != 0)
        state.braking = stream->readBool() ? 1 : 0;
    if ((mask & EPGear) != 0) {
        // The width holds values above the range; those count as the top gear.
        uint32_t gears = uint32_t(numberOfGears());
        state.gear = int32_t(std::min(stream->readRange(0, gears), gears));
    }
    if ((mask & EPRotationZ) != 0)
        state.rotationZ = readRangedFloat(*stream, c_leverBits, rangeZ());
    if ((mask & EPRotationX) != 0)
        state.rotationX = readRangedFloat(*stream, c_leverBits, rangeX());
    if ((mask & EPRotationSpeedZ) != 0)
        state.rotationSpeedZ = readRangedFloat(*stream, c_leverBits, rangeZ());
    if ((mask & EPRpm) != 0)
        state.rpm = stream->readScaledFloat(c_engineValueBits, c_engineValueRange);
    if ((mask & EPSteer) != 0)
        state.steer = stream->readScaledFloat(c_engineValueBits, c_engineValueRange);
    if ((mask & EPLoad) != 0)
        state.load = stream->readScaledFloat(c_engineValueBits, c_engineValueRange);
    // The writer's counter is read and dropped; skipping it would leave the stream 32 bits short
    // of whatever follows.
    stream->readUInt(c_counterBits);
    // Checked once after the last part. Until here only the local copy has changed, so a failed
    // read leaves the ring, the engine and its node as they were.
    if (stream->isError() || !std::isfinite(timeStampMs)) {
        readFailed(c_engineSource, stream);
        return;
    }
    keepRead(m_history, state, applyNow, stream, start);
    // Engines are not predicted: what arrives goes in at once.
    if ((mask & EPRunning) != 0)
        m_engine->setRunning(state.running != 0);
    if ((mask & EPDisabled) != 0)
        m_engine->setDisabled(state.disabled != 0);
    RotationState& lever = m_engine->rotationState();
    // Either bit rewrites the whole vector. If only z arrived, x comes from the carried-over
    // state, and y is set to 0.
    if ((mask & (EPRotationZ | EPRotationX)) != 0)
        lever.rotation = Vec3(state.rotationX, 0.0f, state.rotationZ);
    if ((mask & EPRotationSpeedZ) != 0)
        lever.rotationSpeed = Vec3(0.0f, 0.0f, state.rotationSpeedZ);
    if (n == nullptr)
        return;
    if ((mask & EPBraking) != 0)
        n->m_braking = state.braking != 0;
    if ((mask & EPGear) != 0)
        n->m_gear = state.gear;
    if ((mask & EPRpm) != 0)
        n->m_rpm = state.rpm;
    if ((mask & EPSteer) != 0)
        n->m_steer = state.steer;
    if ((mask & EPLoad) != 0)
        n->m_load = state.load;
}

// Stores four floats of the newest state, or of a default state when there is no ring. The
// record's position moves on only after the entry is filled, so when no entry is available this
// method leaves it alone. Engine states themselves are written and read without the record.
bool EngineNetworkable::writeBaseline(BaselineRecord* record)
{
    uint8_t* entry = baselineEntryOf(*record, c_baselineEntryBytes, c_engineBaselineLimit, c_engineSource);
    if (entry == nullptr)
        return false;
    EngineState state = m_history.isAllocated() ? m_history.newest() : EngineState();
    storeBaselineFloat(entry, state.rotationSpeedZ);
    storeBaselineFloat(entry + 4, state.rotationZ);
    storeBaselineFloat(entry + 8, state.rpm);
    storeBaselineFloat(entry + 12, state.steer);
    record->position = uint16_t(record->position + c_baselineEntryBytes);
    return true;
}

// Ignores the time and puts the newest entry back into the engine, with no interpolation. Before
// anything was sampled or read, that entry is a default EngineState.
void EngineNetworkable::predict(float)
{
    if (m_engine == nullptr || !m_history.isAllocated())
        return;
    EnginePhysicsNode* n = node(__LINE__);
    const EngineState& head = m_history.newest();
    m_engine->setRunning(head.running != 0);
    m_engine->setDisabled(head.disabled != 0);
    RotationState& lever = m_engine->rotationState();
    lever.rotation = Vec3(head.rotationX, 0.0f, head.rotationZ);
    lever.rotationSpeed = Vec3(0.0f, 0.0f, head.rotationSpeedZ);
    if (n == nullptr)
        return;
    n->m_braking = head.braking != 0;
    n->m_gear = head.gear;
    n->m_rpm = head.rpm;
    n->m_steer = head.steer;
}

// ---- Spring ----

PhysicsSpring* SpringNetworkable::node() const { return dynamic_cast<PhysicsSpring*>(physicsNodeOf(m_object)); }

bool SpringNetworkable::setObject(IObject* object)
{
    m_object = object;
    if (!m_history.allocate())
        return false;
    // One sample is taken at binding so the ring starts with the spring's real values, feedback
    // included, which readState later relies on. The change bit is thrown away.
    uint32_t scratch = 0;
    sampleState(&scratch);
    return true;
}

void SpringNetworkable::sampleState(uint32_t* changeMask)
{
    if (m_object == nullptr || !m_history.isAllocated())
        return;
    const SpringState previous = m_history.newest();
    SpringState& state = m_history.advanceHead();
    // Done before the node check, so that without a node the new head repeats the last state
    // instead of exposing an old slot.
    state = previous;
    PhysicsSpring* n = node();
    if (n == nullptr)
        return;
    state.childPosition = getWorldMatrix(m_object).getTranslation();
    // Only a moved position raises the bit. A change in spring length alone is stored but waits
    // until the bit is set for another reason.
    if (!(state.childPosition == previous.childPosition) && changeMask != nullptr)
        *changeMask |= c_springPart;
    state.previousSpringLength = n->m_lastDisplacement;
    state.feedback = n->m_wheelLoad;
}

bool SpringNetworkable::writeState(BitStream* stream, BaselineRecord*, uint32_t stateMask, int32_t, bool)
{
    if (m_object == nullptr || !m_history.isAllocated())
        return false;
    uint32_t start = stream->getBitPosition();
    const SpringState& state = m_history.newest();
    uint32_t mask = stateMask & c_springPart;
    stream->writeUInt(mask, 1);
    if (mask != 0) {
        // Both vectors are coded relative to zero at the same precision; the reader must use the
        // same origin and precision.
        stream->writeVec3NearFine(state.childPosition, Vec3::zero(), c_springPrecision);
        stream->writeVec3NearFine(state.previousSpringLength, Vec3::zero(), c_springPrecision);
    }
    return endWrite(stream, start);
}

void SpringNetworkable::readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord*, bool)
{
    if (m_object == nullptr || !m_history.isAllocated())
        return;
    uint32_t start = stream->getBitPosition();
    SpringState state = m_history.newest();
    state.timeStamp = timeStampMs;
    uint32_t mask = stream->readUInt(1);
    if (mask != 0) {
        state.childPosition = stream->readVec3NearFine(Vec3::zero(), c_springPrecision);
        state.previousSpringLength = stream->readVec3NearFine(Vec3::zero(), c_springPrecision);
    }
    // Infinite or NaN components are rejected before the state reaches the ring, where later reads
    // would carry them on.
    if (stream->isError() || !std::isfinite(timeStampMs) || !isFiniteVector(state.childPosition) ||
        !isFiniteVector(state.previousSpringLength)) {
        readFailed(c_springSource, stream);
        return;
    }
    bool now = keepRead(m_history, state, applyNow, stream, start);
    PhysicsSpring* n = node();
    // The state is already in the ring; it reaches the spring only when keepRead returns true, the
    // vectors were sent, a physics node exists and the console switch is on.
    if (!now || mask == 0 || n == nullptr || !springFixEnabled)
        return;
    m_object->setPosition(state.childPosition);
    n->m_lastDisplacement = state.previousSpringLength;
    // Feedback does not travel: the value sampled when the networkable was bound.
    n->m_wheelLoad = state.feedback;
    m_predictionState = -1;
}

} // namespace tovi::kov2::world
