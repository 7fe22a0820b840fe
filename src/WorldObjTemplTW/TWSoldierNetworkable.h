/*
 * The soldier's networkable (class 39003): his motion while he is not
 * seated in a vehicle, his look angles, the states of his two animation
 * layers, hit points, movement flags and a few game values. A 14-bit mask
 * and the impact flag lead the parts the mask names.
 *
 * A write first adds up a size estimate of the mask's parts (375 bits for
 * all of them) and refuses, writing nothing, when the stream has less room.
 * With a baseline record the position and the three motion vectors go
 * relative to the record's 72-byte entry. A soldier thrown by an impact
 * keeps his own motion on the client: only his position is predicted.
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Quat.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/Networkable.h"
#include "Engine/WorldObjTemplNetwork/NetworkableWire.h"
#include "Engine/WorldObjTemplNetwork/StateHistory.h"

namespace tovi::kov2::world {

class TWSoldier;

// One sample of a soldier.
struct TWSoldierState {
    float receiveTime = 0.0f;
    float timeStamp = 0.0f;
    Vec3 position;
    Vec3 velocity;
    Vec3 positionalAcceleration;
    Vec3 positionalFriction;
    // The smoothed forward and strafe inputs.
    int8_t stateBytes[2] = {0, 0};
    Quat rotation;
    float pointAngle = 0.0f;
    float turnAngle = 0.0f;
    int32_t animationStates[2] = {0, 0};
    int32_t hitPoints = 0;
    uint32_t selectionValue = 0;
    uint16_t stateFlags = 0;
    uint8_t impact = 0;
    uint8_t itemFlag = 0;
};

class TWSoldierNetworkable final : public HistoryNetworkable<TWSoldierState> {
public:
    static constexpr uint32_t c_classId = c_classIdTWSoldierNetworkable;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Networkable.TWSoldier";
    static constexpr uint32_t c_maskBits = 14;
    static constexpr uint16_t c_baselineEntryBytes = 72;
    // A baseline entry is refused at a record position above this.
    static constexpr uint16_t c_baselineLimit = 440;

    enum StatePart : uint32_t {
        SSPosition = 0x0001,
        SSVelocity = 0x0002,
        SSRotation = 0x0004,
        SSTurnAngle = 0x0008,
        SSPointAngle = 0x0010,
        SSAnimationState0 = 0x0020,
        SSAnimationState1 = 0x0040,
        SSHitPoints = 0x0080,
        SSSelection = 0x0100,
        SSPositionalAcceleration = 0x0200,
        SSPositionalFriction = 0x0400,
        SSStateFlags = 0x0800,
        SSStateBytes = 0x1000,
        SSItemFlag = 0x2000,
    };
    // Regular updates carry neither velocity, acceleration nor friction.
    static constexpr uint32_t c_updateMask = 0x39FD;

    bool setObject(IObject* object) override;
    uint32_t getUpdateMask() override { return c_updateMask; }
    void sampleState(uint32_t* changeMask) override;
    bool writeState(BitStream* stream, BaselineRecord* baseline, uint32_t stateMask, int32_t writeKind,
                    bool fullRotation) override;
    // A state that does not read whole, holds a value that is no finite
    // number or a value beyond its range is dropped with the Warning
    // "error reading data".
    void readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord* baseline,
                   bool fullRotation) override;
    bool writeBaseline(BaselineRecord* record) override;
    int32_t getMinimumBitSize() override { return 40; }
    void predict(float timeMs) override;

    // The size estimate of the mask's parts, the mask itself included.
    static uint32_t estimateBits(uint32_t mask);

private:
    ~TWSoldierNetworkable() override = default;

    io::NetworkStatsKind statsKind() const override { return io::NSSoldier; }

    void takeState(TWSoldierState& state, uint32_t& changed, const TWSoldierState& previous) const;
    // The baseline entry the vectors go relative to; false when the record has no room.
    bool baselineOrigin(BaselineRecord* baseline, TWSoldierState& origin) const;
    bool readParts(BitStream* stream, uint32_t mask, const TWSoldierState* origin, bool fullRotation,
                   TWSoldierState& state);
    void applyRead(const TWSoldierState& state, uint32_t mask, bool applyNow);
    void applyTransform(const TWSoldierState& state);
    // The number of animation states, 0 (once "No animstatemachine found") without any.
    int32_t stateCount();
    float turnRange() const;
    float pointRange() const;
    // The velocity of the newest state from the one before it; zero without one.
    Vec3 headVelocity() const;
    void predictImpact(float timeMs);
    void predictNone();
    void predictLinear(float timeMs, bool cubic);

    TWSoldier* m_soldier = nullptr;
    bool m_reportedNoMachine = false;
};
static_assert(sizeof(TWSoldierNetworkable) < c_pooledObjectSize, "TWSoldierNetworkable outgrew the pool");

} // namespace tovi::kov2::world
