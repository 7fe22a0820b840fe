/*
 * Carries an item's state from one peer to another. On the sending side sampleState records the
 * item in the history and reports what changed, and writeState sends the requested parts of the
 * newest entry behind a mask. On the receiving side readState decodes into a copy, checks it,
 * keeps it and applies it to the item. The base class handles position and control flow, while the
 * item and kit classes supply mask bits and the layout of the other parts. setObject has to come
 * first, because without an item and an allocated history the other steps do nothing.
 */
#include "WorldObjTemplTW/ItemNetworkable.h"

#include <algorithm>

#include "WorldObjTemplTW/Item.h"

namespace tovi::kov2::world {

namespace {

const char* const c_itemNetworkableSource = "WorldObjTemplTW\\ItemNetworkable";

// Sends the raw bit pattern, so NaN and infinity pass through; readState checks for them.
void writeFloat(BitStream* stream, float value) { stream->writeBits(&value, 32); }

float readFloat(BitStream* stream)
{
    float value = 0.0f;
    stream->readBits(&value, 32);
    return value;
}

// The casts keep the bit pattern: -1 travels as 0xFFFFFFFF and comes back as -1.
void writeInt(BitStream* stream, int32_t value) { stream->writeUInt(static_cast<uint32_t>(value), 32); }
int32_t readInt(BitStream* stream) { return static_cast<int32_t>(stream->readUInt(32)); }

// A value of -1 .. max as a range of value + 1; values outside are sent at the nearer end.
void writeShifted(BitStream* stream, int32_t value, int32_t max)
{
    // With max 7 the wire range is 0 to 8: -1 goes out as 0, 3 as 4, and 12 is clamped to 7 and
    // goes out as 8.
    stream->writeRange(uint32_t(std::clamp(value, -1, max) + 1), 0, uint32_t(max + 1));
}

int32_t readShifted(BitStream* stream, int32_t max) { return int32_t(stream->readRange(0, uint32_t(max + 1))) - 1; }

} // namespace

bool ItemNetworkableBase::setObject(IObject* object)
{
    m_object = object;
    // Null for an object that is no Item. setObject can still succeed then, and sampling, writing
    // and reading return early.
    m_item = dynamic_cast<Item*>(object);
    if (!m_history.allocate())
        return false;
    // Gives the history real item values before the first sample.
    if (m_item != nullptr)
        takeState(m_history.at(0));
    return true;
}

// Needs a non-null m_item, which the callers check. The time stamp is left alone.
void ItemNetworkableBase::takeState(ItemState& state)
{
    state.position = m_item->getAbsoluteMatrix().getTranslation();
    state.owner = m_item->getOwnerId();
    state.itemType = m_item->getItemType();
    // Taken means held by a soldier or a kit, or hidden in one.
    state.inWorld = m_item->isShown() && m_item->getParent() == nullptr;
    state.team = m_item->getItemTeam();
}

void ItemNetworkableBase::sampleState(uint32_t* changeMask)
{
    if (m_item == nullptr || !m_history.isAllocated())
        return;
    // A copy, taken before the head advances, so the comparison does not depend on how the history
    // reuses its entries.
    const ItemState previous = m_history.newest();
    ItemState& state = m_history.advanceHead();
    takeState(state);
    // Collected in StatePart bits and translated at the end. For a kit, a changed team is 0x10
    // here and 0x8 in the caller's mask, and a changed type adds nothing.
    uint32_t changed = 0;
    if (!(state.position == previous.position))
        changed |= IPPosition;
    if (state.owner != previous.owner)
        changed |= IPOwner;
    if (state.itemType != previous.itemType)
        changed |= IPItemType;
    if (state.inWorld != previous.inWorld)
        changed |= IPInWorld;
    if (state.team != previous.team)
        changed |= IPTeam;
    // Without a mask the sample is still recorded. With one, bits are only added, so those already
    // set survive.
    if (changeMask == nullptr)
        return;
    // The change mask speaks the wire's bits.
    for (StatePart part : {IPPosition, IPOwner, IPItemType, IPInWorld, IPTeam})
        if ((changed & part) != 0)
            *changeMask |= wireBit(part);
}

bool ItemNetworkableBase::writeState(BitStream* stream, BaselineRecord*, uint32_t stateMask, int32_t, bool)
{
    if (m_item == nullptr || !m_history.isAllocated())
        return false;
    uint32_t start = stream->getBitPosition();
    const ItemState& state = m_history.newest();
    // Drops bits the class has no part for: five mask bits keep 0x1F, a kit's four keep 0xF. The
    // mask is written even when it is 0, because the reader always expects it.
    uint32_t mask = stateMask & ((1u << maskBits()) - 1);
    stream->writeUInt(mask, maskBits());
    if ((mask & wireBit(IPPosition)) != 0) {
        writeFloat(stream, state.position.x);
        writeFloat(stream, state.position.y);
        writeFloat(stream, state.position.z);
    }
    writeOwnerAndTeam(stream, state, mask);
    return endWrite(stream, start);
}

void ItemNetworkableBase::readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord*, bool)
{
    if (m_item == nullptr || !m_history.isAllocated())
        return;
    uint32_t start = stream->getBitPosition();
    // Starting from the newest state lets parts absent from the mask keep their last known values.
    // Working on a copy means a failed read leaves history and item untouched.
    ItemState state = m_history.newest();
    state.timeStamp = timeStampMs;
    uint32_t mask = stream->readUInt(maskBits());
    // The parts have no tags, so they must be read in exactly the order writeState wrote them.
    if ((mask & wireBit(IPPosition)) != 0) {
        state.position.x = readFloat(stream);
        state.position.y = readFloat(stream);
        state.position.z = readFloat(stream);
    }
    readOwnerAndTeam(stream, state, mask);
    // A peer's position that is no number would carry the item out of every grid.
    if (stream->isError() || !isFiniteVector(state.position)) {
        readFailed(c_itemNetworkableSource, stream);
        return;
    }
    // An empty mask is kept in the history too; it only skips the apply step.
    keepRead(m_history, state, applyNow, stream, start);
    if (mask != 0)
        apply(state, mask);
}

void ItemNetworkableBase::apply(const ItemState& state, uint32_t mask)
{
    if ((mask & wireBit(IPPosition)) != 0) {
        // The item keeps its rotation.
        Mat4 matrix = m_item->getAbsoluteMatrix();
        // Row 3 of the matrix holds the translation.
        matrix.setRow(3, state.position);
        m_item->setAbsoluteMatrix(matrix);
    }
    if ((mask & wireBit(IPOwner)) != 0)
        m_item->setOwnerId(state.owner);
    // A kit's bit for the type is 0, so its type is never set from the wire.
    if (wireBit(IPItemType) != 0 && (mask & wireBit(IPItemType)) != 0)
        m_item->setItemType(state.itemType);
    // The sender reports false for a held item even if it is shown, so the item is hidden here.
    // Both calls do nothing when the state already fits.
    if ((mask & wireBit(IPInWorld)) != 0) {
        if (state.inWorld)
            m_item->show();
        else
            m_item->hide();
    }
    if ((mask & wireBit(IPTeam)) != 0)
        m_item->setReplicatedTeam(state.team);
}

// ---- the item's layout: whole 32-bit values ----

void ItemNetworkable::writeOwnerAndTeam(BitStream* stream, const ItemState& state, uint32_t mask)
{
    // StatePart values can be tested directly because wireBit returns them unchanged in this
    // class.
    if ((mask & IPOwner) != 0)
        writeInt(stream, state.owner);
    if ((mask & IPItemType) != 0)
        writeInt(stream, state.itemType);
    if ((mask & IPInWorld) != 0)
        stream->writeBool(state.inWorld);
    if ((mask & IPTeam) != 0)
        writeInt(stream, state.team);
}

void ItemNetworkable::readOwnerAndTeam(BitStream* stream, ItemState& state, uint32_t mask)
{
    // Same order and widths as writeOwnerAndTeam; change both together.
    if ((mask & IPOwner) != 0)
        state.owner = readInt(stream);
    if ((mask & IPItemType) != 0)
        state.itemType = readInt(stream);
    if ((mask & IPInWorld) != 0)
        state.inWorld = stream->readBool();
    if ((mask & IPTeam) != 0)
        state.team = readInt(stream);
}

// ---- the kit's layout: no type, owner and team as ranges ----

uint32_t KitNetworkable::wireBit(StatePart part) const
{
    // Closing the gap left by the type lets the mask fit the four bits of maskBits.
    switch (part) {
    case IPPosition:
        return 0x1;
    case IPOwner:
        return 0x2;
    case IPItemType:
        return 0;
    case IPInWorld:
        return 0x4;
    case IPTeam:
        return 0x8;
    }
    return 0;
}

void KitNetworkable::writeOwnerAndTeam(BitStream* stream, const ItemState& state, uint32_t mask)
{
    // The literal bits here and in the reader must match wireBit. An owner of 200 goes out as 201
    // in the range 0 to 256.
    if ((mask & 0x2) != 0)
        writeShifted(stream, state.owner, c_maxOwner);
    if ((mask & 0x4) != 0)
        stream->writeBool(state.inWorld);
    if ((mask & 0x8) != 0)
        writeShifted(stream, state.team, c_maxTeam);
}

void KitNetworkable::readOwnerAndTeam(BitStream* stream, ItemState& state, uint32_t mask)
{
    if ((mask & 0x2) != 0)
        state.owner = readShifted(stream, c_maxOwner);
    if ((mask & 0x4) != 0)
        state.inWorld = stream->readBool();
    // The limit must be the one used for writing, since it sets the range: 0 reads as team -1, 8
    // as team 7.
    if ((mask & 0x8) != 0)
        state.team = readShifted(stream, c_maxTeam);
}

} // namespace tovi::kov2::world
