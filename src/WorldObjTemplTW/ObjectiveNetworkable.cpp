#include "WorldObjTemplTW/ObjectiveNetworkable.h"

#include "Engine/Core/DebugMessage.h"
#include "WorldObjTemplTW/Objective.h"

namespace tovi::kov2::world {

namespace {

const char* const c_source = "WorldObjTemplTW\\ObjectiveNetworkable";

} // namespace

bool ObjectiveNetworkable::setObject(IObject* object)
{
    m_object = object;
    if (object == nullptr) {
        DebugMessage(DTAssert, c_source, __LINE__, "object") << "Object cannot be null";
        return false;
    }
    IObjectTemplate* t = object->getTemplate();
    m_objective = t != nullptr && t->queryImplementation(ObjectiveTemplate::c_classId) != nullptr
                      ? dynamic_cast<Objective*>(object)
                      : nullptr;
    if (m_objective == nullptr) {
        DebugMessage(DTAssert, c_source, __LINE__) << "Must be an object from ObjectiveTemplate.";
        return false;
    }
    if (!m_history.allocate())
        return false;
    takeState(m_history.at(0));
    return true;
}

void ObjectiveNetworkable::takeState(ObjectiveState& state)
{
    state.position = m_objective->getAbsolutePosition();
    state.completion = m_objective->getProgress();
}

void ObjectiveNetworkable::sampleState(uint32_t* changeMask)
{
    if (m_objective == nullptr || !m_history.isAllocated())
        return;
    const ObjectiveState previous = m_history.newest();
    ObjectiveState& state = m_history.advanceHead();
    takeState(state);
    uint32_t changed = 0;
    if (state.position.x != previous.position.x || state.position.y != previous.position.y ||
        state.position.z != previous.position.z)
        changed |= OPPosition;
    if (state.completion != previous.completion)
        changed |= OPCompletion;
    if (changeMask != nullptr)
        *changeMask |= changed;
}

bool ObjectiveNetworkable::writeState(BitStream* stream, BaselineRecord*, uint32_t stateMask, int32_t, bool)
{
    if (m_objective == nullptr || !m_history.isAllocated())
        return false;
    const ObjectiveState& state = m_history.newest();
    const uint32_t mask = stateMask & ((1u << c_maskBits) - 1);
    const uint32_t start = stream->getBitPosition();
    stream->writeUInt(mask, c_maskBits);
    if ((mask & OPPosition) != 0) {
        DebugMessage(DTDebug, c_source, __LINE__) << "Writing full vector: " << state.position.x << " "
                                                  << state.position.y << " " << state.position.z;
        stream->writeVec3(state.position);
    }
    if ((mask & OPCompletion) != 0) {
        DebugMessage(DTDebug, c_source, __LINE__) << "Writing full vector: " << state.completion;
        stream->writeScaledFloat(state.completion, c_completionBits, 1.0f);
    }
    return endWrite(stream, start);
}

void ObjectiveNetworkable::readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord*, bool)
{
    if (m_objective == nullptr || !m_history.isAllocated())
        return;
    const uint32_t start = stream->getBitPosition();
    ObjectiveState state = m_history.newest();
    state.timeStamp = timeStampMs;
    const uint32_t mask = stream->readUInt(c_maskBits);
    if ((mask & OPPosition) != 0)
        state.position = stream->readVec3();
    if ((mask & OPCompletion) != 0)
        state.completion = stream->readScaledFloat(c_completionBits, 1.0f);
    if (stream->isError() || !isFiniteVector(state.position)) {
        DebugMessage(DTWarning, c_source, __LINE__) << "error reading data";
        stream->clearError();
        return;
    }
    if ((mask & OPPosition) != 0)
        DebugMessage(DTDebug, c_source, __LINE__) << "Reading full vector: " << state.position.x << " "
                                                  << state.position.y << " " << state.position.z;
    if ((mask & OPCompletion) != 0)
        DebugMessage(DTDebug, c_source, __LINE__) << "Reading completion: " << state.completion;
    keepRead(m_history, state, applyNow, stream, start, false);
    if ((mask & OPPosition) != 0)
        m_objective->setAbsolutePosition(state.position);
    if ((mask & OPCompletion) != 0)
        m_objective->setReplicatedProgress(state.completion);
}

} // namespace tovi::kov2::world
