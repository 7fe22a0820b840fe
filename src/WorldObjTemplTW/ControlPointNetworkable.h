/*
 * The control point's networkable (class 39010): the owner team and the
 * held flag (the point's groups are on). A 2-bit mask leads the two parts;
 * the team travels as a sign and three magnitude bits (-7 to 7). A client
 * applies what it reads at once: the team through the point's team setter.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "WorldObjTemplTW/OwnerStateNetworkable.h"

namespace tovi::kov2::world {

class ControlPoint;

struct ControlPointState {
    int32_t team = 0;
    uint8_t held = 0;
};

class ControlPointNetworkable final : public OwnerStateNetworkable<ControlPoint, ControlPointState> {
public:
    static constexpr uint32_t c_classId = c_classIdControlPointNetworkable;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Networkable.ControlPoint";
    static constexpr uint32_t c_teamBits = 4;
    static constexpr int32_t c_teamLimit = 7;

    enum StatePart : uint32_t {
        CPPTeam = 0x1,
        CPPHeld = 0x2,
    };

    int32_t getMinimumBitSize() override { return 4; }

private:
    ~ControlPointNetworkable() override = default;

    io::NetworkStatsKind statsKind() const override { return io::NSControlPoint; }
    void takeState(ControlPointState& state) override;
    uint32_t changedParts(const ControlPointState& before, const ControlPointState& now) const override;
    // A team outside -7..7 fails the write (Warning) rather than wrap.
    bool fits(const ControlPointState& state, uint32_t mask) const override;
    void writeParts(BitStream* stream, const ControlPointState& state, uint32_t mask) override;
    bool readParts(BitStream* stream, ControlPointState& state, uint32_t mask, float) override;
    void refuseRead(BitStream* stream) override;
    void applyParts(const ControlPointState& state, uint32_t mask) override;
};
static_assert(sizeof(ControlPointNetworkable) < c_pooledObjectSize, "ControlPointNetworkable outgrew the pool");

} // namespace tovi::kov2::world
