/*
 * The networkable of a game object whose state is two parts taken from the
 * object itself (a control point, an objective, a fire arm). It keeps a
 * history of the object's states; on the wire a 2-bit mask leads the parts
 * it names; a client applies each read at once (no prediction). A class
 * derives from it over its object class and its state, and says how its
 * parts are taken, compared, written, read and applied:
 *
 *     class ControlPointNetworkable final : public OwnerStateNetworkable<ControlPoint, ControlPointState> { ... };
 */
#pragma once

#include <cstdint>

#include "Engine/WorldObjTemplNetwork/NetworkableWire.h"
#include "Engine/WorldObjTemplNetwork/StateHistory.h"

namespace tovi::kov2::world {

template <class Owner, class State>
class OwnerStateNetworkable : public PartNetworkableBase {
public:
    static constexpr uint32_t c_maskBits = 2;

    bool setObject(IObject* object) override
    {
        m_object = object;
        if (!findOwner(object) || !m_history.allocate())
            return false;
        if (m_owner != nullptr)
            takeState(m_history.at(0));
        return true;
    }

    void sampleState(uint32_t* changeMask) override
    {
        if (!canSample())
            return;
        const State previous = m_history.newest();
        State& state = m_history.advanceHead();
        takeState(state);
        const uint32_t changed = changedParts(previous, state);
        if (changeMask != nullptr)
            *changeMask |= changed;
    }

    bool writeState(BitStream* stream, BaselineRecord*, uint32_t stateMask, int32_t, bool) override
    {
        if (!ready())
            return false;
        const State& state = m_history.newest();
        const uint32_t mask = stateMask & ((1u << c_maskBits) - 1);
        if (!fits(state, mask))
            return false;
        const uint32_t start = stream->getBitPosition();
        stream->writeUInt(mask, c_maskBits);
        writeParts(stream, state, mask);
        return endWrite(stream, start);
    }

    void readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord*, bool) override
    {
        if (!ready())
            return;
        const uint32_t start = stream->getBitPosition();
        State state = m_history.newest();
        const uint32_t mask = stream->readUInt(c_maskBits);
        const bool whole = readParts(stream, state, mask, timeStampMs);
        if (stream->isError() || !whole) {
            refuseRead(stream);
            return;
        }
        keepRead(m_history, state, applyNow, stream, start, false);
        applyParts(state, mask);
    }

    void predict(float) override {}

    const State& getNewestState() const { return m_history.newest(); }
    int32_t getHistoryCount() const { return m_history.count(); }

protected:
    ~OwnerStateNetworkable() override = default;

    bool ready() const { return m_owner != nullptr && m_history.isAllocated(); }

    // Sets m_owner from the object; false refuses the object. By default any
    // object is taken: an Owner, or none (which then sends nothing).
    virtual bool findOwner(IObject* object)
    {
        m_owner = dynamic_cast<Owner*>(object);
        return true;
    }
    virtual bool canSample() { return ready(); }
    virtual void takeState(State& state) = 0;
    // The mask of the parts that differ.
    virtual uint32_t changedParts(const State& before, const State& now) const = 0;
    // False refuses the write (the state cannot travel); nothing is written.
    virtual bool fits(const State&, uint32_t) const { return true; }
    virtual void writeParts(BitStream* stream, const State& state, uint32_t mask) = 0;
    // False, or an error on the stream, refuses the read: refuseRead says so
    // and clears the error, and nothing changes.
    virtual bool readParts(BitStream* stream, State& state, uint32_t mask, float timeStampMs) = 0;
    virtual void refuseRead(BitStream* stream) = 0;
    // The read state, kept already, reaches the object.
    virtual void applyParts(const State& state, uint32_t mask) = 0;

    StateHistory<State> m_history;
    // The networkable's own object, which owns it as a component: it cannot
    // outlive the networkable.
    Owner* m_owner = nullptr;
};

} // namespace tovi::kov2::world
