/*
 * Moves an objective's position and completion between the server's object and a client's copy.
 * findOwner has to succeed first, since takeState and applyParts use m_owner without a null check.
 * For sending, takeState makes a snapshot, changedParts turns the difference between two snapshots
 * into a mask, and writeParts writes the parts the mask names. For receiving, readParts fills a
 * state from the stream and applyParts hands the named parts to the owner.
 */
#include "WorldObjTemplTW/ObjectiveNetworkable.h"

#include "Engine/Core/DebugMessage.h"
#include "WorldObjTemplTW/Objective.h"

namespace tovi::kov2::world {

namespace {

const char* const c_objectiveNetworkableSource = "WorldObjTemplTW\\ObjectiveNetworkable";

} // namespace

bool ObjectiveNetworkable::findOwner(IObject* object)
{
    // A null object returns before m_owner is assigned, so an earlier owner stays in place; an
    // object of the wrong kind sets it to null.
    if (object == nullptr) {
        DebugMessage(DTAssert, c_objectiveNetworkableSource, __LINE__, "object") << "Object cannot be null";
        return false;
    }
    IObjectTemplate* t = object->getTemplate();
    m_owner = t != nullptr && t->queryImplementation(ObjectiveTemplate::c_classId) != nullptr
                  ? dynamic_cast<Objective*>(object)
                  : nullptr;
    if (m_owner == nullptr) {
        DebugMessage(DTAssert, c_objectiveNetworkableSource, __LINE__) << "Must be an object from ObjectiveTemplate.";
        return false;
    }
    return true;
}

void ObjectiveNetworkable::takeState(ObjectiveState& state)
{
    state.position = m_owner->getAbsolutePosition();
    state.completion = m_owner->getProgress();
}

uint32_t ObjectiveNetworkable::changedParts(const ObjectiveState& before, const ObjectiveState& now) const
{
    // The comparison is exact, with no tolerance, so the smallest movement marks the position as
    // changed.
    const bool moved = now.position.x != before.position.x || now.position.y != before.position.y ||
                       now.position.z != before.position.z;
    // Completion is compared before it is reduced to 5 bits, so a change too small to alter the
    // written value still sets its bit.
    return partIf(moved, OPPosition) | partIf(now.completion != before.completion, OPCompletion);
}

// Position goes before completion, and readParts relies on that order, as the stream has no
// markers between them.
void ObjectiveNetworkable::writeParts(BitStream* stream, const ObjectiveState& state, uint32_t mask)
{
    if ((mask & OPPosition) != 0) {
        DebugMessage(DTDebug, c_objectiveNetworkableSource, __LINE__) << "Writing full vector: " << state.position.x << " "
                                                  << state.position.y << " " << state.position.z;
        stream->writeVec3(state.position);
    }
    if ((mask & OPCompletion) != 0) {
        DebugMessage(DTDebug, c_objectiveNetworkableSource, __LINE__) << "Writing full vector: " << state.completion;
        // The bit count and the range of 1.0 must match those in readParts.
        stream->writeScaledFloat(state.completion, c_completionBits, 1.0f);
    }
}

bool ObjectiveNetworkable::readParts(BitStream* stream, ObjectiveState& state, uint32_t mask, float timeStampMs)
{
    state.timeStamp = timeStampMs;
    if ((mask & OPPosition) != 0)
        state.position = stream->readVec3();
    if ((mask & OPCompletion) != 0)
        state.completion = stream->readScaledFloat(c_completionBits, 1.0f);
    // The check runs even when the mask has no position; it then tests the value the state already
    // held.
    return isFiniteVector(state.position);
}

void ObjectiveNetworkable::refuseRead(BitStream* stream) { readFailed(c_objectiveNetworkableSource, stream); }

// A part missing from the mask leaves the owner's value untouched.
void ObjectiveNetworkable::applyParts(const ObjectiveState& state, uint32_t mask)
{
    if ((mask & OPPosition) != 0) {
        DebugMessage(DTDebug, c_objectiveNetworkableSource, __LINE__) << "Reading full vector: " << state.position.x << " "
                                                  << state.position.y << " " << state.position.z;
        m_owner->setAbsolutePosition(state.position);
    }
    if ((mask & OPCompletion) != 0) {
        DebugMessage(DTDebug, c_objectiveNetworkableSource, __LINE__) << "Reading completion: " << state.completion;
        m_owner->setReplicatedProgress(state.completion);
    }
}

} // namespace tovi::kov2::world
