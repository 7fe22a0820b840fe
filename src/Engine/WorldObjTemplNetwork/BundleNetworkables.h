/*
 * The networkables of the engine's turning parts and free cameras.
 *
 * RotationalBundleNetworkable (39001) carries a rotational bundle's three
 * angles, its three angular speeds and its remembered input, each as a
 * 16-bit scaled float after a 7-bit mask; only the axes the template maps
 * to an input travel, the speeds only without automatic reset. Angles
 * interpolate the short way round on clients.
 *
 * FreeCameraNetworkable (39002) carries a free camera's transform, the id
 * of the object it follows (8 bits: ids outside -127 .. 127 go as -1) and
 * the replicated game flag; clients interpolate and extrapolate its
 * position linearly whatever the info's prediction mode.
 */
#pragma once

#include <cstdint>

#include "Engine/WorldObjTemplNetwork/NetworkableStates.h"
#include "Engine/WorldObjTemplNetwork/NetworkableWire.h"
#include "Engine/WorldObjTemplNetwork/StateHistory.h"

namespace tovi::kov2::world {

class RotationalBundle;
class FreeCamera;

class RotationalBundleNetworkable final : public HistoryNetworkable<RotationalBundleState> {
public:
    static constexpr uint32_t c_classId = c_classIdRotationalBundleNetworkable;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Networkable.RotationalBundle";
    static constexpr uint32_t c_maskBits = 7;
    static constexpr uint16_t c_baselineEntryBytes = 24;

    bool setObject(IObject* object) override;
    // Angles and speeds; the remembered input only in full states.
    uint32_t getUpdateMask() override { return 0x3F; }
    void sampleState(uint32_t* changeMask) override;
    bool writeState(BitStream* stream, BaselineRecord* baseline, uint32_t stateMask, int32_t writeKind,
                    bool fullRotation) override;
    void readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord* baseline,
                   bool fullRotation) override;
    bool writeBaseline(BaselineRecord* record) override;
    int32_t getMinimumBitSize() override { return 7; }
    void predict(float timeMs) override;

    uint32_t getReplicatedParts() const { return m_replicatedParts; }

private:
    ~RotationalBundleNetworkable() override = default;

    io::NetworkStatsKind statsKind() const override { return io::NSRotationalBundle; }

    float speedRange(int axis) const;
    void apply(const Vec3& speed, const Vec3& rotation);
    void predictLinear(float timeMs);

    RotationalBundle* m_bundle = nullptr;
    uint32_t m_replicatedParts = 0;
};

class FreeCameraNetworkable final : public HistoryNetworkable<FreeCameraState> {
public:
    static constexpr uint32_t c_classId = c_classIdFreeCameraNetworkable;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Networkable.FreeCamera";
    static constexpr uint32_t c_maskBits = 4;

    bool setObject(IObject* object) override;
    void sampleState(uint32_t* changeMask) override;
    bool writeState(BitStream* stream, BaselineRecord* baseline, uint32_t stateMask, int32_t writeKind,
                    bool fullRotation) override;
    void readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord* baseline,
                   bool fullRotation) override;
    void predict(float timeMs) override;

private:
    ~FreeCameraNetworkable() override = default;

    io::NetworkStatsKind statsKind() const override { return io::NSFreeCamera; }

    void takeState(FreeCameraState& state) const;
    void applyTransform(const FreeCameraState& state);

    FreeCamera* m_camera = nullptr;
};

// The state parts a free camera's state may carry.
enum FreeCameraParts : uint32_t {
    FCPRotation = 0x1,
    FCPPosition = 0x2,
    FCPFollowedObject = 0x4,
    FCPGameFlag = 0x8,
};

} // namespace tovi::kov2::world
