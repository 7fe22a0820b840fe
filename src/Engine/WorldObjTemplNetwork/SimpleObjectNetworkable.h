/*
 * The networkable of simple objects and of every object class without one
 * of its own: transform, physics motion, rest state, hit points and the
 * object's networked byte.
 *
 * A state on the wire is an 11-bit mask followed by the parts it names, in a
 * fixed order; the motion parts and the rest bit travel only for a mobile
 * physics node and the hit points only with an armor, on both sides alike.
 * With a baseline record the position and the two velocities are sent
 * relative to the record's entry (100 bytes, see writeBaseline).
 *
 * A client predicts by the info's prediction mode, at the given time minus
 * the network manager's interpolation delay: PMLinear interpolates between
 * the two states around that time and extrapolates past the newest one for
 * at most the extrapolation limit, PMCubic follows a curve through four
 * states, PMNone holds the newest state and PMUsePhysics leaves the object
 * to its physics node.
 */
#pragma once

#include <cstdint>

#include "Engine/IoNetwork/NetworkStats.h"
#include "Engine/World/Networkable.h"
#include "Engine/WorldObjTemplNetwork/NetworkableStates.h"
#include "Engine/WorldObjTemplNetwork/StateHistory.h"

namespace tovi::kov2::world {

class IArmor;
class IPhysicsNode;
class SimpleObject;

class SimpleObjectNetworkable : public Networkable, public NetworkablePredictor {
public:
    static constexpr uint32_t c_classId = c_classIdSimpleObjectNetworkable;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Networkable.SimpleObject";

    // State mask bits.
    enum StatePart : uint32_t {
        SPRotation = 0x001,
        SPPosition = 0x002,
        SPVelocity = 0x004,
        SPRotationalVelocity = 0x008,
        SPHitPoints = 0x010,
        SPPositionalAcceleration = 0x020,
        SPRotationalAcceleration = 0x040,
        SPAtRest = 0x080,
        SPPositionalFriction = 0x100,
        SPRotationalFriction = 0x200,
        SPNetworkedByte = 0x400,
    };
    static constexpr uint32_t c_maskBits = 11;
    // Regular ghost updates never carry the motion vectors.
    static constexpr uint32_t c_updateMask = SPRotation | SPPosition | SPHitPoints | SPAtRest | SPNetworkedByte;
    static constexpr uint16_t c_baselineEntryBytes = 100;

    SimpleObjectNetworkable() = default;

    int addRef() override { return ++m_refCount; }
    int release() override;
    IBase* queryInterface(uint32_t iid) override;

    bool setObject(IObject* object) override;
    uint32_t getUpdateMask() override { return c_updateMask; }
    void sampleState(uint32_t* changeMask) override;
    bool writeState(BitStream* stream, BaselineRecord* baseline, uint32_t stateMask, int32_t writeKind,
                    bool fullRotation) override;
    // A state that cannot be read whole, or holds a value that is no finite
    // number, is dropped with the Warning "error reading data".
    void readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord* baseline,
                   bool fullRotation) override;
    bool writeBaseline(BaselineRecord* record) override;
    int32_t getMinimumBitSize() override { return 10; }

    void predict(float timeMs) override;

    const SimpleObjectState& getNewestState() const { return m_history.newest(); }
    int32_t getHistoryCount() const { return m_history.count(); }
    // The older state of the last interpolation; -1 when it held or extrapolated.
    int32_t getOlderIndex() const { return m_olderIndex; }

protected:
    ~SimpleObjectNetworkable() override = default;

    // The kind the network statistics count this class's bits under; the
    // game's networkables built on this class name their own.
    virtual io::NetworkStatsKind statsKind() const { return io::NSSimpleObject; }

    IPhysicsNode* mobileNode() const;
    IArmor* armor() const;
    // Fills the state from the object as it is now; returns the parts it took.
    uint32_t takeObjectState(SimpleObjectState& state) const;
    // Reads the mask and the parts it names into state; returns the mask.
    uint32_t readParts(BitStream* stream, const SimpleObjectState* origin, bool fullRotation, SimpleObjectState& state);
    void applyTransform(const SimpleObjectState& state);
    void applyRead(const SimpleObjectState& state, uint32_t mask, bool applyNow);
    void holdNewest();
    void predictLinear(float timeMs, uint32_t delay, uint32_t limit);
    void predictCubic(float timeMs, uint32_t delay, uint32_t limit);
    // The ring indices of the states around time t; false when t is not inside the history.
    bool findBracket(float t, int32_t& older, int32_t& newer) const;

    StateHistory<SimpleObjectState> m_history;
    SimpleObject* m_simpleObject = nullptr;
    int32_t m_olderIndex = -1;
    float m_lastTargetTime = 0.0f;
    int32_t m_refCount = 1;
};
// It comes from the pooled-object pool, which serves only smaller requests.
static_assert(sizeof(SimpleObjectNetworkable) < c_pooledObjectSize, "SimpleObjectNetworkable outgrew the pool");

} // namespace tovi::kov2::world
