/*
 * The projectile's networkable (class 39008): its transform, whether it is
 * flying, whether it stuck, its launch point and count and, for placed
 * projectiles (damage type 3) and placed cameras only, its owner. An 8-bit
 * mask leads the parts it names; the mask is first cut to what the
 * template replicates. A client's copy of a placed one joins the game's
 * list of placed projectiles or cameras when it starts flying.
 *
 * A client launches its copy when a new launch count arrives (or, on an
 * immediate apply, a set launched flag) and detonates it when the flag
 * clears; between reads it holds (PMNone) or interpolates and extrapolates
 * (PMLinear) the transform while the projectile is not flying on its own.
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Quat.h"
#include "Engine/Math/Vector.h"
#include "Engine/WorldObjTemplNetwork/NetworkableWire.h"
#include "Engine/WorldObjTemplNetwork/StateHistory.h"

namespace tovi::kov2::world {

class Projectile;

// One sample of a projectile.
struct ProjectileState {
    float timeStamp = 0.0f;
    Vec3 position;
    Quat rotation;
    uint8_t launched = 0;
    uint8_t hit = 0;
    Vec3 launchVector;
    // The launch counter modulo 16.
    uint8_t launchCount = 0;
    int32_t owner = -1;
    uint8_t stateValue = 0;
};

class ProjectileNetworkable final : public HistoryNetworkable<ProjectileState> {
public:
    static constexpr uint32_t c_classId = 39008;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Networkable.Projectile";
    static constexpr uint32_t c_maskBits = 8;

    enum StatePart : uint32_t {
        PPRotation = 0x01,
        PPPosition = 0x02,
        PPLaunched = 0x04,
        PPHit = 0x08,
        PPLaunchVector = 0x10,
        PPLaunchCount = 0x20,
        PPOwner = 0x40,
        PPStateValue = 0x80,
    };
    // What a projectile that is not placed sends.
    static constexpr uint32_t c_flightParts = 0xAF;

    bool setObject(IObject* object) override;
    void sampleState(uint32_t* changeMask) override;
    bool writeState(BitStream* stream, BaselineRecord* baseline, uint32_t stateMask, int32_t writeKind,
                    bool fullRotation) override;
    // A state that does not read whole or holds a value that is no finite
    // number is dropped with the Warning "error READING data".
    void readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord* baseline,
                   bool fullRotation) override;
    int32_t getMinimumBitSize() override { return 8; }
    void predict(float timeMs) override;

    uint32_t getReplicatedParts() const { return m_replicatedParts; }

private:
    ~ProjectileNetworkable() override = default;

    io::NetworkStatsKind statsKind() const override { return io::NSProjectile; }

    void takeState(ProjectileState& state) const;
    void applyTransform(const ProjectileState& state);
    void applyRead(const ProjectileState& state, uint32_t mask, bool applyNow, uint8_t previousLaunchCount);
    void predictLinear(float timeMs);

    Projectile* m_projectile = nullptr;
    uint32_t m_replicatedParts = c_flightParts;
};
static_assert(sizeof(ProjectileNetworkable) < c_pooledObjectSize, "ProjectileNetworkable outgrew the pool");

} // namespace tovi::kov2::world
