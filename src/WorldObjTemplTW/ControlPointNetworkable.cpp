#include "WorldObjTemplTW/ControlPointNetworkable.h"

#include "Engine/Core/DebugMessage.h"
#include "WorldObjTemplTW/ControlPoint.h"

namespace tovi::kov2::world {

namespace {

const char* const c_source = "WorldObjTemplTW\\ControlPointNetworkable";

} // namespace

bool ControlPointNetworkable::setObject(IObject* object)
{
    m_object = object;
    m_point = dynamic_cast<ControlPoint*>(object);
    if (!m_history.allocate())
        return false;
    if (m_point != nullptr)
        takeState(m_history.at(0));
    return true;
}

void ControlPointNetworkable::takeState(ControlPointState& state)
{
    state.team = m_point->getControlTeam();
    state.held = m_point->getGroupsOn() ? 1 : 0;
}

void ControlPointNetworkable::sampleState(uint32_t* changeMask)
{
    if (m_point == nullptr || !m_history.isAllocated())
        return;
    const ControlPointState previous = m_history.newest();
    ControlPointState& state = m_history.advanceHead();
    takeState(state);
    uint32_t changed = 0;
    if (state.team != previous.team)
        changed |= CPPTeam;
    if (state.held != previous.held)
        changed |= CPPHeld;
    if (changeMask != nullptr)
        *changeMask |= changed;
}

bool ControlPointNetworkable::writeState(BitStream* stream, BaselineRecord*, uint32_t stateMask, int32_t, bool)
{
    if (m_point == nullptr || !m_history.isAllocated())
        return false;
    const ControlPointState& state = m_history.newest();
    const uint32_t mask = stateMask & ((1u << c_maskBits) - 1);
    if ((mask & CPPTeam) != 0 && (state.team < -c_teamLimit || state.team > c_teamLimit)) {
        DebugMessage(DTWarning, c_source, __LINE__) << "team " << state.team << " does not fit the state";
        return false;
    }
    const uint32_t start = stream->getBitPosition();
    stream->writeUInt(mask, c_maskBits);
    if ((mask & CPPTeam) != 0)
        stream->writeSignedInt(state.team, c_teamBits);
    if ((mask & CPPHeld) != 0)
        stream->writeBool(state.held != 0);
    return endWrite(stream, start);
}

void ControlPointNetworkable::readState(BitStream* stream, float, bool applyNow, BaselineRecord*, bool)
{
    if (m_point == nullptr || !m_history.isAllocated())
        return;
    const uint32_t start = stream->getBitPosition();
    ControlPointState state = m_history.newest();
    const uint32_t mask = stream->readUInt(c_maskBits);
    if ((mask & CPPTeam) != 0)
        state.team = stream->readSignedInt(c_teamBits);
    if ((mask & CPPHeld) != 0)
        state.held = stream->readBool() ? 1 : 0;
    if (stream->isError()) {
        DebugMessage(DTWarning, c_source, __LINE__) << "read error";
        stream->clearError();
        return;
    }
    keepRead(m_history, state, applyNow, stream, start, false);
    if ((mask & CPPTeam) != 0)
        m_point->setControlTeam(state.team);
    if ((mask & CPPHeld) != 0)
        m_point->setGroupsOnFlag(state.held != 0);
}

} // namespace tovi::kov2::world
