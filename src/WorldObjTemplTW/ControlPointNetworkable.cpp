/*
 * Carries a control point's owner and held flag from the server to the clients. takeState copies
 * them from the point, changedParts marks what differs, and writeParts and readParts move just the
 * marked parts, so both must keep the same order and widths. applyParts then hands them to the
 * client's point.
 */
#include "WorldObjTemplTW/ControlPointNetworkable.h"

#include "Engine/Core/DebugMessage.h"
#include "WorldObjTemplTW/ControlPoint.h"

namespace tovi::kov2::world {

namespace {

const char* const c_controlPointNetworkableSource = "WorldObjTemplTW\\ControlPointNetworkable";

} // namespace

void ControlPointNetworkable::takeState(ControlPointState& state)
{
    state.team = m_owner->getControlTeam();
    state.held = m_owner->getGroupsOn() ? 1 : 0;
}

uint32_t ControlPointNetworkable::changedParts(const ControlPointState& before, const ControlPointState& now) const
{
    return partIf(now.team != before.team, CPPTeam) | partIf(now.held != before.held, CPPHeld);
}

bool ControlPointNetworkable::fits(const ControlPointState& state, uint32_t mask) const
{
    // Checked only when the team is sent: -1 and 7 pass, 8 is refused. The held flag is a single
    // bit and always fits.
    if ((mask & CPPTeam) != 0 && (state.team < -c_teamLimit || state.team > c_teamLimit)) {
        DebugMessage(DTWarning, c_controlPointNetworkableSource, __LINE__) << "team " << state.team << " does not fit the state";
        return false;
    }
    return true;
}

void ControlPointNetworkable::writeParts(BitStream* stream, const ControlPointState& state, uint32_t mask)
{
    if ((mask & CPPTeam) != 0)
        stream->writeSignedInt(state.team, c_teamBits);
    if ((mask & CPPHeld) != 0)
        stream->writeBool(state.held != 0);
}

bool ControlPointNetworkable::readParts(BitStream* stream, ControlPointState& state, uint32_t mask, float)
{
    if ((mask & CPPTeam) != 0)
        state.team = stream->readSignedInt(c_teamBits);
    if ((mask & CPPHeld) != 0)
        state.held = stream->readBool() ? 1 : 0;
    return true;
}

void ControlPointNetworkable::refuseRead(BitStream* stream)
{
    DebugMessage(DTWarning, c_controlPointNetworkableSource, __LINE__) << "read error";
    stream->clearError();
}

void ControlPointNetworkable::applyParts(const ControlPointState& state, uint32_t mask)
{
    if ((mask & CPPTeam) != 0)
        m_owner->setControlTeam(state.team);
    // Sets only the flag that the area values read; the client's spawn groups and spawners stay
    // untouched.
    if ((mask & CPPHeld) != 0)
        m_owner->setGroupsOnFlag(state.held != 0);
}

} // namespace tovi::kov2::world
