#include "WorldObjTemplTW/FireArmsNetworkable.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "WorldObjTemplTW/FireArms.h"

namespace tovi::kov2::world {

namespace {

const char* const c_source = "WorldObjTemplTW\\FireArmsNetworkable";

// The ranges of the two parts come from the template of the weapon whose
// rounds are counted, so that both sides size them alike.
uint32_t roundsMax(FireArmsTemplate& t) { return uint32_t(t.boundedMagazineSize()) + 1u; }
uint32_t magazinesMax(FireArmsTemplate& t) { return uint32_t(std::max(t.boundedMagazineCount(), -1) + 1); }

} // namespace

bool FireArmsNetworkable::setObject(IObject* object)
{
    m_object = object;
    m_weapon = dynamic_cast<FireArms*>(object);
    if (!m_history.allocate())
        return false;
    if (m_weapon != nullptr)
        takeState(m_history.at(0));
    return true;
}

void FireArmsNetworkable::takeState(FireArmsState& state)
{
    FireArms* weapon = m_weapon->linkEnd();
    FireArmsTemplate* t = weapon->fireArmsTemplate();
    state.rounds = std::clamp(weapon->getCurrentMagazine(), -1, t->boundedMagazineSize());
    // An unloaded start holds one magazine more than the range carries.
    state.magazines = t->m_numOfMag == -1
                          ? -1
                          : std::min(int32_t(std::min<size_t>(weapon->getMagazines().size(), INT32_MAX)),
                                     t->boundedMagazineCount());
}

void FireArmsNetworkable::sampleState(uint32_t* changeMask)
{
    if (m_weapon == nullptr || !m_history.isAllocated() || m_weapon->isRemoved())
        return;
    const FireArmsState previous = m_history.newest();
    FireArmsState& state = m_history.advanceHead();
    takeState(state);
    uint32_t changed = 0;
    if (state.rounds != previous.rounds)
        changed |= FPRounds;
    if (state.magazines != previous.magazines)
        changed |= FPMagazines;
    if (changeMask != nullptr)
        *changeMask |= changed;
}

bool FireArmsNetworkable::writeState(BitStream* stream, BaselineRecord*, uint32_t stateMask, int32_t, bool)
{
    if (m_weapon == nullptr || !m_history.isAllocated())
        return false;
    uint32_t start = stream->getBitPosition();
    const FireArmsState& state = m_history.newest();
    FireArmsTemplate* t = m_weapon->linkEnd()->fireArmsTemplate();
    uint32_t mask = stateMask & ((1u << c_maskBits) - 1);
    stream->writeUInt(mask, c_maskBits);
    if ((mask & FPRounds) != 0)
        stream->writeRange(uint32_t(state.rounds + 1), 0, roundsMax(*t));
    if ((mask & FPMagazines) != 0)
        stream->writeRange(uint32_t(state.magazines + 1), 0, magazinesMax(*t));
    markRounds();
    return endWrite(stream, start);
}

void FireArmsNetworkable::readState(BitStream* stream, float, bool applyNow, BaselineRecord*, bool)
{
    if (m_weapon == nullptr || !m_history.isAllocated())
        return;
    uint32_t start = stream->getBitPosition();
    FireArmsTemplate* t = m_weapon->linkEnd()->fireArmsTemplate();
    FireArmsState state = m_history.newest();
    uint32_t mask = stream->readUInt(c_maskBits);
    if ((mask & FPRounds) != 0)
        state.rounds = int32_t(stream->readRange(0, roundsMax(*t))) - 1;
    if ((mask & FPMagazines) != 0)
        state.magazines = int32_t(stream->readRange(0, magazinesMax(*t))) - 1;
    if (stream->isError()) {
        DebugMessage(DTWarning, c_source, __LINE__) << "error reading data";
        stream->clearError();
        return;
    }
    keepRead(m_history, state, applyNow, stream, start, false);
    if (mask != 0)
        apply(state, mask);
    markRounds();
}

void FireArmsNetworkable::markRounds() { m_weapon->setHasRounds(m_weapon->getCurrentMagazine() > 0); }

void FireArmsNetworkable::apply(const FireArmsState& state, uint32_t mask)
{
    FireArms* weapon = m_weapon->linkEnd();
    FireArmsTemplate* t = weapon->fireArmsTemplate();
    std::vector<int32_t>& magazines = weapon->getMagazines();
    if ((mask & FPMagazines) != 0 && t->m_numOfMag != -1 && state.magazines >= 0 &&
        size_t(state.magazines) != magazines.size())
        magazines.assign(size_t(state.magazines), t->boundedMagazineSize());
    if ((mask & FPRounds) != 0 && t->m_magSize != -1 && state.magazines > 0 && !magazines.empty())
        magazines.front() = state.rounds;
}

} // namespace tovi::kov2::world
