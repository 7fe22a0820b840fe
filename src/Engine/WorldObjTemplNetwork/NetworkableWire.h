/*
 * Pieces the networkables of the engine's object classes share: the scaled
 * floats whose range comes from a template (a range of 0 carries 0 in the
 * usual width on both sides), the baseline entry bounds, the common
 * reference counting and interface answers, the first-read rule, and the
 * prediction's mode switch, placing and interpolation.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "Engine/IoNetwork/NetworkStats.h"
#include "Engine/Math/Quat.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/WorldObjTemplNetwork/NetworkSettings.h"
#include "Engine/WorldObjTemplNetwork/StateHistory.h"

namespace tovi::kov2::world {

// A scaled float of the range; a value outside -range .. range fails the
// stream. With range 0 the field is written as 0.
bool writeRangedFloat(BitStream& stream, float value, uint32_t bits, float range);
float readRangedFloat(BitStream& stream, uint32_t bits, float range);

// The record's entry of the size at the current position, or null with the
// out-of-bounds message when it would reach the limit (a position, in words).
uint8_t* baselineEntryOf(BaselineRecord& record, uint16_t entryBytes, uint16_t limit, const char* source);
// Baseline entries hold little-endian floats: a vector as three, a rotation
// as four (x, y, z, w).
void storeBaselineFloat(uint8_t* p, float value);
float loadBaselineFloat(const uint8_t* p);
void storeBaselineVector(uint8_t* p, const Vec3& value);
Vec3 loadBaselineVector(const uint8_t* p);
void storeBaselineRotation(uint8_t* p, const Quat& value);
Quat loadBaselineRotation(const uint8_t* p);

// A vector of a state's baseline entry at its byte offset; a class lists its
// entry's vectors once for both directions.
template <class State>
struct BaselineVector {
    Vec3 State::*field;
    uint32_t offset;
};

template <class State, size_t N>
void storeBaselineVectors(uint8_t* entry, const State& state, const BaselineVector<State> (&vectors)[N])
{
    for (const BaselineVector<State>& v : vectors)
        storeBaselineVector(entry + v.offset, state.*v.field);
}

template <class State, size_t N>
void loadBaselineVectors(const uint8_t* entry, State& state, const BaselineVector<State> (&vectors)[N])
{
    for (const BaselineVector<State>& v : vectors)
        state.*v.field = loadBaselineVector(entry + v.offset);
}

// Whether every component is a finite number: what a read state must hold.
bool isFiniteVector(const Vec3& v);
bool isFiniteRotation(const Quat& q);

// Two states further apart than this (ms) are not interpolated between.
constexpr float c_maxInterpolationSpan = 500.0f;

// Places the object at the state's rotation and position. A state whose
// position is not finite (a prediction that overflowed: far positions, tiny
// time steps) shows the history's newest state instead, when that is finite.
template <class Entry>
void placeAtState(IObject* object, const StateHistory<Entry>& history, const Entry& state)
{
    const Entry& shown = isFiniteVector(state.position) ? state : history.newest();
    if (!isFiniteVector(shown.position))
        return;
    Mat4 matrix;
    shown.rotation.toMatrix(matrix);
    matrix.setRow(3, shown.position);
    setWorldMatrix(object, matrix);
}

// The state at time t between the two states that bracket it: the newer one
// with rotation and position interpolated. False when no two bracket t or
// they lie too far apart.
template <class Entry>
bool interpolatedState(const StateHistory<Entry>& history, float t, Entry& between)
{
    int32_t older = -1;
    int32_t newer = -1;
    if (!history.findBracket(t, older, newer))
        return false;
    const Entry& a = history.at(older);
    const Entry& b = history.at(newer);
    float span = b.timeStamp - a.timeStamp;
    if (!(span > 0.0f && span < c_maxInterpolationSpan))
        return false;
    float f = span <= 1.0f ? 1.0f : (t - a.timeStamp) / span;
    between = b;
    between.rotation.slerp(a.rotation, b.rotation, f);
    between.position = a.position + (b.position - a.position) * f;
    return true;
}

// A networkable with its own count that answers as networkable and predictor.
class PartNetworkableBase : public Networkable, public NetworkablePredictor {
public:
    int addRef() override { return ++m_refCount; }
    int release() override;
    IBase* queryInterface(uint32_t iid) override;

protected:
    ~PartNetworkableBase() override = default;

    // The kind the network statistics count this class's bits under.
    virtual io::NetworkStatsKind statsKind() const = 0;

    // A read applies at once when asked, for the first read and (when the
    // class consults the mode) under PMUsePhysics.
    bool takeApplyNow(bool applyNow, bool consultMode = true);
    // The end of a write begun at the bit position: false, with the error
    // cleared, when the stream refused a part; else the bits are counted.
    bool endWrite(BitStream* stream, uint32_t start);
    // The Warning of a state that did not read; the stream's error is cleared.
    static void readFailed(const char* source, BitStream* stream);
    // The part's bit when the part differs, else none: a sample ors them into its change mask.
    static uint32_t partIf(bool differs, uint32_t part) { return differs ? part : 0u; }
    // The prediction of the effective mode: hold for PMNone, linear for
    // PMLinear. The cubic and physics modes leave the object to its own
    // motion; any other mode is said at Debug under the source.
    template <class Hold, class Linear>
    void predictByMode(const char* source, Hold hold, Linear linear)
    {
        switch (effectivePredictionMode(getNetworkPredictionValues().globalPredictionMode)) {
        case PMNone:
            hold();
            break;
        case PMLinear:
            linear();
            break;
        case PMCubic:
        case PMUsePhysics:
            break;
        default:
            DebugMessage(DTDebug, source, __LINE__) << "Invalid PredictionMode.";
            break;
        }
    }
    // A state that read whole: its bits counted, kept as the newest entry (the
    // only one when it applies at once); returns whether it applies at once.
    template <class Entry>
    bool keepRead(StateHistory<Entry>& history, const Entry& state, bool applyNow, BitStream* stream, uint32_t start,
                  bool consultMode = true)
    {
        io::NetworkStats::addRead(statsKind(), stream->getBitPosition() - start);
        bool now = takeApplyNow(applyNow, consultMode);
        if (now)
            history.restart(state);
        else
            history.append(state);
        return now;
    }

    int32_t m_refCount = 1;
};

// A part networkable that keeps the ring of its last states: the reads and
// the prediction work on it, the tests look at its newest entry.
template <class State>
class HistoryNetworkable : public PartNetworkableBase {
public:
    const State& getNewestState() const { return m_history.newest(); }
    int32_t getHistoryCount() const { return m_history.count(); }

protected:
    ~HistoryNetworkable() override = default;

    StateHistory<State> m_history;
};

} // namespace tovi::kov2::world
