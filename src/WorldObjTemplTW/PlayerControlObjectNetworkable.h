/*
 * The networkable of a vehicle position below the vehicle's root (class
 * 39007): it carries no state. It gives the position a network id and a
 * descriptor of its own, so that the game's events can name the seat a
 * player takes; the position's motion travels with the root's networkable.
 */
#pragma once

#include <cstdint>

#include "Engine/WorldObjTemplNetwork/NetworkableWire.h"

namespace tovi::kov2::world {

class PlayerControlObjectNetworkable final : public PartNetworkableBase {
public:
    static constexpr uint32_t c_classId = 39007;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Networkable.PlayerControlObject";

    bool setObject(IObject* object) override
    {
        m_object = object;
        return true;
    }
    void sampleState(uint32_t*) override {}
    bool writeState(BitStream*, BaselineRecord*, uint32_t, int32_t, bool) override { return true; }
    void readState(BitStream*, float, bool, BaselineRecord*, bool) override {}
    int32_t getMinimumBitSize() override { return 0; }
    void predict(float) override {}

private:
    ~PlayerControlObjectNetworkable() override = default;

    io::NetworkStatsKind statsKind() const override { return io::NSUnused; }
};
static_assert(sizeof(PlayerControlObjectNetworkable) < c_pooledObjectSize,
              "PlayerControlObjectNetworkable outgrew the pool");

} // namespace tovi::kov2::world
