/*
 * The control point's networkable (class 39010): the owner team and the
 * held flag (the point's groups are on). A 2-bit mask leads the two parts;
 * the team travels as a sign and three magnitude bits (-7 to 7). A client
 * applies what it reads at once: the team through the point's team setter.
 */
#pragma once

#include <cstdint>

#include "Engine/WorldObjTemplNetwork/NetworkableWire.h"
#include "Engine/WorldObjTemplNetwork/StateHistory.h"

namespace tovi::kov2::world {

class ControlPoint;

struct ControlPointState {
    int32_t team = 0;
    uint8_t held = 0;
};

class ControlPointNetworkable final : public PartNetworkableBase {
public:
    static constexpr uint32_t c_classId = c_classIdControlPointNetworkable;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Networkable.ControlPoint";
    static constexpr uint32_t c_maskBits = 2;
    static constexpr uint32_t c_teamBits = 4;
    static constexpr int32_t c_teamLimit = 7;

    enum StatePart : uint32_t {
        CPPTeam = 0x1,
        CPPHeld = 0x2,
    };

    bool setObject(IObject* object) override;
    void sampleState(uint32_t* changeMask) override;
    // A team outside -7..7 fails the write (Warning) rather than wrap.
    bool writeState(BitStream* stream, BaselineRecord* baseline, uint32_t stateMask, int32_t writeKind,
                    bool fullRotation) override;
    void readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord* baseline,
                   bool fullRotation) override;
    int32_t getMinimumBitSize() override { return 4; }
    void predict(float) override {}

    const ControlPointState& getNewestState() const { return m_history.newest(); }
    int32_t getHistoryCount() const { return m_history.count(); }

private:
    ~ControlPointNetworkable() override = default;

    io::NetworkStatsKind statsKind() const override { return io::NSControlPoint; }
    void takeState(ControlPointState& state);

    StateHistory<ControlPointState> m_history;
    ControlPoint* m_point = nullptr;
};
static_assert(sizeof(ControlPointNetworkable) < c_pooledObjectSize, "ControlPointNetworkable outgrew the pool");

} // namespace tovi::kov2::world
