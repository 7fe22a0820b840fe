/*
 * The fire arm's networkable (class 39009): the rounds in its current
 * magazine and the number of magazines it holds (-1 for endless ones), as
 * the linked weapon has them when the weapon borrows its rounds. A 2-bit
 * mask leads the two parts; a client applies each read at once (no
 * prediction), rebuilding its magazines when their count changed.
 */
#pragma once

#include <cstdint>

#include "Engine/WorldObjTemplNetwork/NetworkableWire.h"
#include "Engine/WorldObjTemplNetwork/StateHistory.h"

namespace tovi::kov2::world {

class FireArms;

struct FireArmsState {
    int32_t rounds = 0;
    int32_t magazines = 0;
};

class FireArmsNetworkable final : public PartNetworkableBase {
public:
    static constexpr uint32_t c_classId = 39009;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Networkable.FireArms";
    static constexpr uint32_t c_maskBits = 2;

    enum StatePart : uint32_t {
        FPRounds = 0x1,
        FPMagazines = 0x2,
    };

    bool setObject(IObject* object) override;
    void sampleState(uint32_t* changeMask) override;
    bool writeState(BitStream* stream, BaselineRecord* baseline, uint32_t stateMask, int32_t writeKind,
                    bool fullRotation) override;
    // A count outside the template's ranges fails the read ("error reading
    // data", Warning) and changes nothing.
    void readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord* baseline,
                   bool fullRotation) override;
    int32_t getMinimumBitSize() override { return 2; }
    void predict(float) override {}

    const FireArmsState& getNewestState() const { return m_history.newest(); }
    int32_t getHistoryCount() const { return m_history.count(); }

private:
    ~FireArmsNetworkable() override = default;

    io::NetworkStatsKind statsKind() const override { return io::NSFireArms; }
    void takeState(FireArmsState& state);
    void apply(const FireArmsState& state, uint32_t mask);
    // The weapon's has-rounds or empty marker from its current magazine.
    void markRounds();

    StateHistory<FireArmsState> m_history;
    FireArms* m_weapon = nullptr;
};
static_assert(sizeof(FireArmsNetworkable) < c_pooledObjectSize, "FireArmsNetworkable outgrew the pool");

} // namespace tovi::kov2::world
