/*
 * The networkables of two vehicle parts.
 *
 * EngineNetworkable (39011) carries an engine's running and disabled flags,
 * its lever angles and the speed, gear, braking, steering and load of its
 * physics node after a 10-bit mask, then a 32-bit count of its successful
 * writes (readers skip it). Clients do not predict engines: every read and
 * every frame puts the newest values into the engine.
 *
 * SpringNetworkable (39004) carries a spring's wheel position and its node's
 * last displacement, only in full states (its update mask is 0); clients
 * apply them only while NetworkableInfo.enableSpringFix is on.
 */
#pragma once

#include <cstdint>

#include "Engine/WorldObjTemplNetwork/NetworkableStates.h"
#include "Engine/WorldObjTemplNetwork/NetworkableWire.h"
#include "Engine/WorldObjTemplNetwork/StateHistory.h"

namespace tovi::kov2::world {

class Engine;
class EnginePhysicsNode;
class PhysicsSpring;

class EngineNetworkable final : public HistoryNetworkable<EngineState> {
public:
    static constexpr uint32_t c_classId = c_classIdEngineNetworkable;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Networkable.Engine";
    static constexpr uint32_t c_maskBits = 10;
    static constexpr uint16_t c_baselineEntryBytes = 16;

    enum StatePart : uint32_t {
        EPRunning = 0x001,
        EPDisabled = 0x002,
        EPBraking = 0x004,
        EPGear = 0x008,
        EPRotationZ = 0x010,
        EPRotationX = 0x020,
        EPRotationSpeedZ = 0x040,
        EPRpm = 0x080,
        EPSteer = 0x100,
        EPLoad = 0x200,
    };

    bool setObject(IObject* object) override;
    void sampleState(uint32_t* changeMask) override;
    bool writeState(BitStream* stream, BaselineRecord* baseline, uint32_t stateMask, int32_t writeKind,
                    bool fullRotation) override;
    void readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord* baseline,
                   bool fullRotation) override;
    bool writeBaseline(BaselineRecord* record) override;
    int32_t getMinimumBitSize() override { return 11; }
    void predict(float timeMs) override;

    uint32_t getWriteCount() const { return m_writeCount; }

private:
    ~EngineNetworkable() override = default;

    io::NetworkStatsKind statsKind() const override { return io::NSEngine; }

    // The engine's node; null with the Error of a missing node.
    EnginePhysicsNode* node(int line) const;
    int32_t numberOfGears() const;
    // The lever ranges from the template: 1.25 x the larger limit of each axis.
    float rangeZ() const;
    float rangeX() const;
    // After a lever part: false when it was written; else the error is
    // cleared, and a value beyond the range logged (named: with the
    // template's name and the range).
    bool leverFailed(BitStream* stream, float value, float range, const char* what, bool named);

    Engine* m_engine = nullptr;
    uint32_t m_writeCount = 0;
};

class SpringNetworkable final : public HistoryNetworkable<SpringState> {
public:
    static constexpr uint32_t c_classId = c_classIdSpringNetworkable;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Networkable.Spring";

    bool setObject(IObject* object) override;
    uint32_t getUpdateMask() override { return 0; }
    void sampleState(uint32_t* changeMask) override;
    bool writeState(BitStream* stream, BaselineRecord* baseline, uint32_t stateMask, int32_t writeKind,
                    bool fullRotation) override;
    void readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord* baseline,
                   bool fullRotation) override;
    void predict(float) override {}

private:
    ~SpringNetworkable() override = default;

    io::NetworkStatsKind statsKind() const override { return io::NSSpring; }

    PhysicsSpring* node() const;
};

} // namespace tovi::kov2::world
