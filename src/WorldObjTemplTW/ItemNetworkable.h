/*
 * The networkables of items (class 39005) and kits (class 39006): where
 * the item lies, its owner, whether it lies in the world and its team (an
 * item also its type). A mask leads the parts; a client applies every part
 * it reads at once (no prediction). Positions travel as raw floats; a
 * kit's owner and team travel as ranges (-1 .. 255 and -1 .. 7).
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Vector.h"
#include "Engine/WorldObjTemplNetwork/NetworkableWire.h"
#include "Engine/WorldObjTemplNetwork/StateHistory.h"

namespace tovi::kov2::world {

class Item;

struct ItemState {
    float timeStamp = 0.0f;
    Vec3 position;
    int32_t owner = -1;
    int32_t itemType = -1;
    bool inWorld = true;
    int32_t team = -1;
};

// The shared sampling and applying; the two classes differ in their layout.
class ItemNetworkableBase : public HistoryNetworkable<ItemState> {
public:
    enum StatePart : uint32_t {
        IPPosition = 0x1,
        IPOwner = 0x2,
        // Item only: the kit has no type part and moves the next bits down.
        IPItemType = 0x4,
        IPInWorld = 0x8,
        IPTeam = 0x10,
    };

    bool setObject(IObject* object) override;
    void sampleState(uint32_t* changeMask) override;
    bool writeState(BitStream* stream, BaselineRecord* baseline, uint32_t stateMask, int32_t writeKind,
                    bool fullRotation) override;
    // A state that does not read whole logs "error reading data" (Warning)
    // and changes nothing.
    void readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord* baseline,
                   bool fullRotation) override;
    void predict(float) override {}

protected:
    ~ItemNetworkableBase() override = default;

    // The wire's mask bit of each part, 0 for a part the class does not send.
    virtual uint32_t wireBit(StatePart part) const = 0;
    virtual uint32_t maskBits() const = 0;
    virtual void writeOwnerAndTeam(BitStream* stream, const ItemState& state, uint32_t mask) = 0;
    virtual void readOwnerAndTeam(BitStream* stream, ItemState& state, uint32_t mask) = 0;

private:
    void takeState(ItemState& state);
    void apply(const ItemState& state, uint32_t mask);

    Item* m_item = nullptr;
};

class ItemNetworkable final : public ItemNetworkableBase {
public:
    static constexpr uint32_t c_classId = 39005;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Networkable.Item";

    int32_t getMinimumBitSize() override { return 6; }

private:
    ~ItemNetworkable() override = default;

    io::NetworkStatsKind statsKind() const override { return io::NSItem; }
    uint32_t wireBit(StatePart part) const override { return part; }
    uint32_t maskBits() const override { return 5; }
    void writeOwnerAndTeam(BitStream* stream, const ItemState& state, uint32_t mask) override;
    void readOwnerAndTeam(BitStream* stream, ItemState& state, uint32_t mask) override;
};
static_assert(sizeof(ItemNetworkable) < c_pooledObjectSize, "ItemNetworkable outgrew the pool");

class KitNetworkable final : public ItemNetworkableBase {
public:
    static constexpr uint32_t c_classId = 39006;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Networkable.Kit";
    static constexpr int32_t c_maxOwner = 255;
    static constexpr int32_t c_maxTeam = 7;

    int32_t getMinimumBitSize() override { return 8; }

private:
    ~KitNetworkable() override = default;

    io::NetworkStatsKind statsKind() const override { return io::NSKit; }
    uint32_t wireBit(StatePart part) const override;
    uint32_t maskBits() const override { return 4; }
    void writeOwnerAndTeam(BitStream* stream, const ItemState& state, uint32_t mask) override;
    void readOwnerAndTeam(BitStream* stream, ItemState& state, uint32_t mask) override;
};
static_assert(sizeof(KitNetworkable) < c_pooledObjectSize, "KitNetworkable outgrew the pool");

} // namespace tovi::kov2::world
