/*
 * Two networkables carry object state over the network through the ring of states in m_history.
 * When sending, sampleState adds a new newest state and reports which parts changed, and
 * writeState packs the requested parts of it behind a mask. When receiving, readState starts from
 * the newest state, replaces the parts found in the stream and hands the result to keepRead;
 * predict later places the object for a given time from the stored states. setObject has to run
 * first, because it allocates the history that the other methods test for. Writer and reader must
 * agree on part order, bit counts and ranges, as the stream itself carries only the mask.
 */
#include "Engine/WorldObjTemplNetwork/BundleNetworkables.h"

#include <cmath>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/WorldObjTemplBase/FreeCamera.h"
#include "Engine/WorldObjTemplBase/RotationalBundle.h"
#include "Engine/WorldObjTemplBase/TemplateSettings.h"
#include "Engine/WorldObjTemplNetwork/NetworkSettings.h"

namespace tovi::kov2::world {

namespace {

const char* const c_bundleSource = "Engine\\WorldObjTemplNetwork\\RotationalBundleNetworkable";
const char* const c_cameraSource = "Engine\\WorldObjTemplNetwork\\FreeCameraNetworkable";

using BundleRing = StateHistory<RotationalBundleState>;
using CameraRing = StateHistory<FreeCameraState>;

// Width of each scaled float a bundle sends. The constants here are shared by writeState and
// readState, so changing one changes the wire format for both ends.
constexpr uint32_t c_angleBits = 16;
constexpr float c_angleRange = 180.0f;
// Speeds are encoded over this multiple of the template's maximum: a maximum of 5 gives a range of
// 80 either side of zero.
constexpr float c_speedRangeFactor = 16.0f;
constexpr float c_rememberedInputRange = 41.0f;
constexpr uint32_t c_rememberedInputBit = 0x40;
constexpr float c_zeroBelow = 0.001f;
constexpr uint16_t c_bundleBaselineLimit = 489;
constexpr uint32_t c_followedIdBits = 8;
constexpr int32_t c_maxFollowedId = 127;

// An axis other than 0 or 1 gives z, so callers keep to 0, 1 and 2.
float& axisOf(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float axisOf(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Corrects by one turn at most, so the input has to lie within a turn of the range: 190 becomes
// -170 and -200 becomes 160. Exactly 180 and -180 both stay as they are.
float wrapAngle(float angle)
{
    if (angle > 180.0f)
        return angle - 360.0f;
    if (angle < -180.0f)
        return angle + 360.0f;
    return angle;
}

// Used on decoded values, so a part that arrives as 0.0004 rests at exactly 0. A NaN fails the
// comparison and passes through unchanged.
float zeroIfTiny(float value) { return std::fabs(value) < c_zeroBelow ? 0.0f : value; }

// Per axis, the short way round: 360 added to the negative end of a jump beyond 180.
Vec3 interpolateAngles(Vec3 older, Vec3 newer, float f)
{
    Vec3 result;
    for (int axis = 0; axis < 3; ++axis) {
        float& a = axisOf(older, axis);
        float& b = axisOf(newer, axis);
        // From 170 to -170 the plain difference is 340, so b becomes 190 and halfway gives 180
        // instead of 0. The parameters are copies, so the stored states keep their values.
        if (std::fabs(b - a) > 180.0f) {
            if (a < 0.0f)
                a += 360.0f;
            else if (b < 0.0f)
                b += 360.0f;
        }
        // The result is not wrapped back: 170 to -170 at f = 0.75 gives 185.
        axisOf(result, axis) = a + (b - a) * f;
    }
    return result;
}

} // namespace

// ---- Rotational bundle ----

bool RotationalBundleNetworkable::setObject(IObject* object)
{
    m_object = object;
    // For an object of another class m_bundle is null while m_object is set. Sampling, placing and
    // predicting therefore test m_bundle, whereas writing tests only m_object.
    m_bundle = dynamic_cast<RotationalBundle*>(object);
    if (!m_history.allocate())
        return false;
    // Stays 0 without a rotational bundle template, and writeState then sends an empty mask.
    m_replicatedParts = 0;
    auto* t = object != nullptr ? dynamic_cast<RotationalBundleTemplate*>(object->getTemplate()) : nullptr;
    if (t != nullptr) {
        const int32_t inputs[3] = {t->m_inputToYaw, t->m_inputToPitch, t->m_inputToRoll};
        for (uint32_t axis = 0; axis < 3; ++axis) {
            if (inputs[axis] == io::PINone)
                continue;
            // Bits 0 to 2 are the angles, bits 3 to 5 the speeds of the same axes. Yaw and pitch
            // mapped to inputs without automatic reset give 0x01 + 0x02 + 0x08 + 0x10 = 0x1B.
            m_replicatedParts |= 1u << axis;
            if (!t->m_automaticReset)
                m_replicatedParts |= 1u << (3 + axis);
        }
        if (t->m_rememberExcessInput)
            m_replicatedParts |= c_rememberedInputBit;
    }
    if (m_bundle != nullptr) {
        // Seeds slot 0 from the bundle itself, so the history does not begin with a default pose.
        // Of the excess input only y is kept.
        RotationalBundleState& first = m_history.at(0);
        first.rotation = m_bundle->getRotation();
        first.rotationSpeed = m_bundle->getRotationState().rotationSpeed;
        first.rememberedInput = m_bundle->getRotationState().excessInput.y;
    }
    return true;
}

float RotationalBundleNetworkable::speedRange(int axis) const
{
    auto* t = m_object != nullptr ? dynamic_cast<RotationalBundleTemplate*>(m_object->getTemplate()) : nullptr;
    // Each end works out the range from its own template, so both must hold the same maximum speed
    // or they scale the same bits differently. fabs keeps the range positive for a negative
    // maximum.
    return t != nullptr ? c_speedRangeFactor * std::fabs(axisOf(t->m_maxSpeed, axis)) : 0.0f;
}

void RotationalBundleNetworkable::sampleState(uint32_t* changeMask)
{
    if (m_bundle == nullptr || !m_history.isAllocated() || m_object->hasFlags(OFRemoved))
        return;
    // A copy, taken before the head moves, so the comparisons below do not depend on what happens
    // to the slots.
    const RotationalBundleState previous = m_history.newest();
    RotationalBundleState& state = m_history.advanceHead();
    // The new slot starts as a full copy because only the parts that differ are written below; the
    // rest, the time stamp included, carries over.
    state = previous;
    const RotationState& bundle = m_bundle->getRotationState();
    uint32_t changed = 0;
    for (int axis = 0; axis < 3; ++axis) {
        float angle = axisOf(bundle.rotation, axis);
        if (angle != axisOf(previous.rotation, axis)) {
            changed |= 1u << axis;
            // Wrapped because writeState encodes angles over 180 either side of zero.
            axisOf(state.rotation, axis) = wrapAngle(angle);
        }
        float speed = axisOf(bundle.rotationSpeed, axis);
        if (speed != axisOf(previous.rotationSpeed, axis)) {
            changed |= 1u << (3 + axis);
            axisOf(state.rotationSpeed, axis) = speed;
        }
    }
    if (bundle.excessInput.y != previous.rememberedInput) {
        changed |= c_rememberedInputBit;
        state.rememberedInput = bundle.excessInput.y;
    }
    state.spare = Vec3();
    // Bits are added to the caller's mask, so those already collected survive. The state is
    // sampled even when no mask is wanted.
    if (changeMask != nullptr)
        *changeMask |= changed;
}

bool RotationalBundleNetworkable::writeState(BitStream* stream, BaselineRecord*, uint32_t stateMask, int32_t, bool)
{
    if (m_object == nullptr || !m_history.isAllocated())
        return false;
    uint32_t start = stream->getBitPosition();
    const RotationalBundleState& state = m_history.newest();
    // Parts the template does not replicate are dropped here, and the reduced mask is what the
    // reader sees. A request for 0x3F with replicated parts 0x1B sends 0x1B: 7 mask bits and four
    // values of 16 bits, 71 in all.
    uint32_t mask = stateMask & m_replicatedParts;
    stream->writeUInt(mask, c_maskBits);
    for (int axis = 0; axis < 3; ++axis)
        if ((mask & (1u << axis)) != 0)
            stream->writeScaledFloat(axisOf(state.rotation, axis), c_angleBits, c_angleRange);
    // All angles come before all speeds, not axis by axis; readState walks the same order.
    for (int axis = 0; axis < 3; ++axis)
        if ((mask & (1u << (3 + axis))) != 0)
            writeRangedFloat(*stream, axisOf(state.rotationSpeed, axis), c_angleBits, speedRange(axis));
    if ((mask & c_rememberedInputBit) != 0)
        stream->writeScaledFloat(state.rememberedInput, c_angleBits, c_rememberedInputRange);
    return endWrite(stream, start);
}

void RotationalBundleNetworkable::readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord*, bool)
{
    if (m_object == nullptr || !m_history.isAllocated())
        return;
    uint32_t start = stream->getBitPosition();
    // Starting from the newest state lets parts absent from the mask keep their last known values:
    // with mask 0x01 only the x angle changes.
    RotationalBundleState state = m_history.newest();
    state.timeStamp = timeStampMs;
    uint32_t mask = stream->readUInt(c_maskBits);
    for (int axis = 0; axis < 3; ++axis)
        if ((mask & (1u << axis)) != 0)
            axisOf(state.rotation, axis) = zeroIfTiny(stream->readScaledFloat(c_angleBits, c_angleRange));
    for (int axis = 0; axis < 3; ++axis)
        if ((mask & (1u << (3 + axis))) != 0)
            axisOf(state.rotationSpeed, axis) = zeroIfTiny(readRangedFloat(*stream, c_angleBits, speedRange(axis)));
    if ((mask & c_rememberedInputBit) != 0)
        state.rememberedInput = zeroIfTiny(stream->readScaledFloat(c_angleBits, c_rememberedInputRange));
    // Tested before keepRead, so values from a stream that ran into an error, or a time stamp
    // predict could not calculate with, do not become a stored state.
    if (stream->isError() || !std::isfinite(timeStampMs)) {
        readFailed(c_bundleSource, stream);
        return;
    }
    bool now = keepRead(m_history, state, applyNow, stream, start);
    // When keepRead answers false the bundle is not touched here; predict moves it later from the
    // history.
    if (!now || m_bundle == nullptr)
        return;
    RotationState& bundle = m_bundle->rotationState();
    bundle.rotationSpeed = state.rotationSpeed;
    bundle.rotation = state.rotation;
    m_bundle->setForward(state.spare);
    // Speeds and angles are set from the merged state in any case, but the bundle's own excess
    // input is replaced only when the packet carried a value.
    if ((mask & c_rememberedInputBit) != 0)
        bundle.excessInput.y = state.rememberedInput;
    m_bundle->applyRotation();
    m_predictionState = -1;
}

bool RotationalBundleNetworkable::writeBaseline(BaselineRecord* record)
{
    uint8_t* entry = baselineEntryOf(*record, c_baselineEntryBytes, c_bundleBaselineLimit, c_bundleSource);
    if (entry == nullptr)
        return false;
    // Without a history a default state is written, so the entry keeps its size. The conditional
    // yields a temporary, which the const reference keeps alive until the function ends.
    const RotationalBundleState& state = m_history.isAllocated() ? m_history.newest() : RotationalBundleState();
    storeBaselineVector(entry, state.rotationSpeed);
    // Three floats take 12 bytes, so speeds at 0 and angles at 12 fill the 24 bytes by which
    // position then moves on.
    storeBaselineVector(entry + 12, state.rotation);
    record->position = uint16_t(record->position + c_baselineEntryBytes);
    return true;
}

void RotationalBundleNetworkable::apply(const Vec3& speed, const Vec3& rotation)
{
    // Extrapolating far over a tiny time step overflows: the newest state holds instead.
    if (!isFiniteVector(speed) || !isFiniteVector(rotation)) {
        const RotationalBundleState& head = m_history.newest();
        if (!(speed == head.rotationSpeed && rotation == head.rotation))
            apply(head.rotationSpeed, head.rotation);
        return;
    }
    RotationState& bundle = m_bundle->rotationState();
    bundle.rotationSpeed = speed;
    bundle.rotation = rotation;
    m_bundle->applyRotation();
}

void RotationalBundleNetworkable::predict(float timeMs)
{
    if (m_awaitingFirstRead || m_bundle == nullptr || !m_history.isAllocated())
        return;
    const RotationalBundleState& head = m_history.newest();
    // The first function holds the newest state, the second interpolates or extrapolates;
    // predictByMode chooses. Both capture locals by reference, so they are only valid during this
    // call.
    predictByMode(
        c_bundleSource, [&] { apply(head.rotationSpeed, head.rotation); }, [&] { predictLinear(timeMs); });
}

void RotationalBundleNetworkable::predictLinear(float timeMs)
{
    NetworkPredictionValues values = getNetworkPredictionValues();
    // Aims into the past so that received states can lie on both sides of t: at 5000 ms with a
    // delay of 100 the bundle is shown as of 4900.
    float t = timeMs - float(values.interpolationDelayMs);
    float limit = float(values.extrapolationLimitMs);
    const RotationalBundleState& head = m_history.newest();
    bool twoOrMore = m_history.count() >= 2;
    // With a single state this slot holds nothing useful; twoOrMore keeps it out of both k and the
    // result.
    const RotationalBundleState& previous = m_history.at(BundleRing::previous(m_history.head()));
    float k = twoOrMore ? head.timeStamp - previous.timeStamp : 0.0f;
    if (t > head.timeStamp && t - head.timeStamp <= limit) {
        float dt = t - head.timeStamp;
        // States at 1000 and 1050 with t = 1075 give dt = 25, k = 50 and w = 0.5, so half of the
        // last step is added again. Without a usable k the limit is the divisor; it cannot be 0
        // here, since t lies past the head by no more than the limit.
        float w = k != 0.0f ? dt / k : dt / limit;
        if (!twoOrMore) {
            apply(m_bundle->getRotationState().rotationSpeed, head.rotation + head.rotationSpeed * w);
            return;
        }
        apply(head.rotationSpeed + (head.rotationSpeed - previous.rotationSpeed) * w,
              head.rotation + (head.rotation - previous.rotation) * w);
        return;
    }
    int32_t older = -1;
    int32_t newer = -1;
    if (m_history.findBracket(t, older, newer)) {
        const RotationalBundleState& a = m_history.at(older);
        const RotationalBundleState& b = m_history.at(newer);
        float span = b.timeStamp - a.timeStamp;
        // A span of 0 would divide by zero, and states too far apart are not blended; both cases
        // fall through to the newest state.
        if (span > 0.0f && span < c_maxInterpolationSpan) {
            // States at 1000 and 1050 with t = 1020 give f = 0.4. A span of 1 ms or less goes
            // straight to the newer state.
            float f = span <= 1.0f ? 1.0f : (t - a.timeStamp) / span;
            apply(interpolateAngles(a.rotationSpeed, b.rotationSpeed, f), interpolateAngles(a.rotation, b.rotation, f));
            return;
        }
    }
    // Reached when t is past the extrapolation limit or no usable pair surrounds it: the bundle
    // holds the newest state.
    apply(head.rotationSpeed, head.rotation);
}

// ---- Free camera ----

bool FreeCameraNetworkable::setObject(IObject* object)
{
    m_object = object;
    // May be null: the transform comes from the object's world matrix, and only the followed id
    // needs a camera.
    m_camera = dynamic_cast<FreeCamera*>(object);
    if (!m_history.allocate())
        return false;
    if (object != nullptr)
        takeState(m_history.at(0));
    return true;
}

void FreeCameraNetworkable::takeState(FreeCameraState& state) const
{
    const Mat4& matrix = getWorldMatrix(m_object);
    state.rotation.fromMatrix(matrix);
    state.position = matrix.getTranslation();
    state.followedObjectId = m_camera != nullptr ? m_camera->getTargetObjectId() : -1;
    state.gameFlag = replicatedGameFlag ? 1 : 0;
}

void FreeCameraNetworkable::sampleState(uint32_t* changeMask)
{
    if (m_object == nullptr || !m_history.isAllocated() || m_object->hasFlags(OFRemoved))
        return;
    const FreeCameraState previous = m_history.newest();
    FreeCameraState& state = m_history.advanceHead();
    // takeState sets neither the time stamp nor the velocity, so both carry over from the previous
    // state.
    state = previous;
    takeState(state);
    // The rotation is compared bit by bit, so even 0.0 against -0.0 counts as a change, while the
    // position uses its own equality.
    const uint32_t changed = partIf(std::memcmp(&previous.rotation, &state.rotation, sizeof(Quat)) != 0, FCPRotation) |
                             partIf(!(previous.position == state.position), FCPPosition) |
                             partIf(previous.followedObjectId != state.followedObjectId, FCPFollowedObject) |
                             partIf(previous.gameFlag != state.gameFlag, FCPGameFlag);
    if (changeMask != nullptr)
        *changeMask |= changed;
}

bool FreeCameraNetworkable::writeState(BitStream* stream, BaselineRecord*, uint32_t stateMask, int32_t, bool)
{
    if (m_object == nullptr || !m_history.isAllocated())
        return false;
    uint32_t start = stream->getBitPosition();
    const FreeCameraState& state = m_history.newest();
    // Bits above the four that are sent are cleared, so the branches below write exactly the parts
    // the reader will find in the mask.
    uint32_t mask = stateMask & ((1u << c_maskBits) - 1);
    stream->writeUInt(mask, c_maskBits);
    // Position goes before rotation although its bit is the higher one. readState must keep this
    // order and pass the same 0.0005.
    if ((mask & FCPPosition) != 0)
        stream->writeVec3Relative(state.position, 0.0005f);
    if ((mask & FCPRotation) != 0)
        stream->writeQuaternion(state.rotation, 32);
    if ((mask & FCPFollowedObject) != 0) {
        // Seven magnitude bits would name another object: larger ids go as none.
        int32_t id = state.followedObjectId;
        if (id < -c_maxFollowedId || id > c_maxFollowedId)
            id = -1;
        stream->writeSignedInt(id, c_followedIdBits);
    }
    if ((mask & FCPGameFlag) != 0)
        stream->writeBool(state.gameFlag != 0);
    return endWrite(stream, start);
}

void FreeCameraNetworkable::readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord*, bool)
{
    if (m_object == nullptr || !m_history.isAllocated())
        return;
    uint32_t start = stream->getBitPosition();
    FreeCameraState state = m_history.newest();
    state.timeStamp = timeStampMs;
    uint32_t mask = stream->readUInt(c_maskBits);
    if ((mask & FCPPosition) != 0)
        state.position = stream->readVec3Relative(0.0005f);
    if ((mask & FCPRotation) != 0)
        state.rotation = stream->readQuaternion(32);
    if ((mask & FCPFollowedObject) != 0)
        state.followedObjectId = stream->readSignedInt(c_followedIdBits);
    if ((mask & FCPGameFlag) != 0)
        state.gameFlag = stream->readBool() ? 1 : 0;
    // A stream can decode to NaN or infinity without reporting an error, so the values are tested
    // as well before they can reach the history.
    bool finite = isFiniteVector(state.position) && isFiniteRotation(state.rotation) && std::isfinite(timeStampMs);
    if (stream->isError() || !finite) {
        readFailed(c_cameraSource, stream);
        return;
    }
    // The camera's first-read rule does not look at the prediction mode.
    if (keepRead(m_history, state, applyNow, stream, start, false)) {
        applyTransform(state);
        m_predictionState = -1;
    }
    // The followed id and the flag are not interpolated, so they take effect on arrival even when
    // the transform is left to predict.
    if ((mask & FCPFollowedObject) != 0 && m_camera != nullptr)
        m_camera->setTargetObjectId(state.followedObjectId);
    if ((mask & FCPGameFlag) != 0)
        replicatedGameFlag = state.gameFlag != 0;
}

void FreeCameraNetworkable::applyTransform(const FreeCameraState& state) { placeAtState(m_object, m_history, state); }

void FreeCameraNetworkable::predict(float timeMs)
{
    if (m_awaitingFirstRead || m_object == nullptr || !m_history.isAllocated())
        return;
    NetworkPredictionValues values = getNetworkPredictionValues();
    float t = timeMs - float(values.interpolationDelayMs);
    float limit = float(values.extrapolationLimitMs);
    FreeCameraState& head = m_history.newest();
    // Worked out afresh on each call and left at zero with a single state or with stamps that do
    // not increase; the camera then holds its position.
    head.velocity = Vec3();
    if (m_history.count() >= 2) {
        const FreeCameraState& previous = m_history.at(CameraRing::previous(m_history.head()));
        float k = head.timeStamp - previous.timeStamp;
        if (k > 0.0f)
            head.velocity = (head.position - previous.position) / (k * 0.001f);
    }
    if (t > head.timeStamp) {
        float dt = t - head.timeStamp;
        // Past the limit the camera returns to the newest received position instead of stopping
        // where extrapolation had taken it.
        if (dt > limit) {
            applyTransform(head);
            return;
        }
        // A copy, so the stored state stays as received. Only the position moves on, by 1 unit for
        // 40 per second over 25 ms; the rotation stays at the newest one.
        FreeCameraState ahead = head;
        ahead.position = head.position + head.velocity * (dt * 0.001f);
        applyTransform(ahead);
        return;
    }
    FreeCameraState between;
    if (interpolatedState(m_history, t, between)) {
        applyTransform(between);
        return;
    }
    // No pair of states could be interpolated for t, so the newest one is used.
    applyTransform(head);
}

} // namespace tovi::kov2::world
