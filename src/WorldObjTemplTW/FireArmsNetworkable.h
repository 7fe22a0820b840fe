/*
 * The fire arm's networkable (class 39009): the rounds in its current
 * magazine and the number of magazines it holds (-1 for endless ones), as
 * the linked weapon has them when the weapon borrows its rounds. A 2-bit
 * mask leads the two parts; a client applies each read at once (no
 * prediction), rebuilding its magazines when their count changed.
 */
#pragma once

#include <cstdint>

#include "WorldObjTemplTW/OwnerStateNetworkable.h"

namespace tovi::kov2::world {

class FireArms;

struct FireArmsState {
    int32_t rounds = 0;
    int32_t magazines = 0;
};

class FireArmsNetworkable final : public OwnerStateNetworkable<FireArms, FireArmsState> {
public:
    static constexpr uint32_t c_classId = 39009;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Networkable.FireArms";

    enum StatePart : uint32_t {
        FPRounds = 0x1,
        FPMagazines = 0x2,
    };

    int32_t getMinimumBitSize() override { return 2; }

private:
    ~FireArmsNetworkable() override = default;

    io::NetworkStatsKind statsKind() const override { return io::NSFireArms; }
    // A weapon taken out of the world is not sampled.
    bool canSample() override;
    void takeState(FireArmsState& state) override;
    uint32_t changedParts(const FireArmsState& before, const FireArmsState& now) const override;
    void writeParts(BitStream* stream, const FireArmsState& state, uint32_t mask) override;
    // A count outside the template's ranges fails the read ("error reading
    // data", Warning) and changes nothing.
    bool readParts(BitStream* stream, FireArmsState& state, uint32_t mask, float) override;
    void refuseRead(BitStream* stream) override;
    void applyParts(const FireArmsState& state, uint32_t mask) override;
    // The weapon's has-rounds or empty marker from its current magazine.
    void markRounds();
};
static_assert(sizeof(FireArmsNetworkable) < c_pooledObjectSize, "FireArmsNetworkable outgrew the pool");

} // namespace tovi::kov2::world
