/*
 * Sends a weapon's current rounds and magazine count over the network and writes received values
 * back into the weapon's magazine list. Both counts can be -1, so each travels shifted up by one,
 * in a range sized from the linked weapon's template, and reading shifts it back. Sampling,
 * writing, reading and applying reach that weapon through linkEnd(), while the has-rounds marker
 * is set on the owner itself, after a write as well as after an apply.
 */
#include "WorldObjTemplTW/FireArmsNetworkable.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "WorldObjTemplTW/FireArms.h"

namespace tovi::kov2::world {

namespace {

const char* const c_fireArmsNetworkableSource = "WorldObjTemplTW\\FireArmsNetworkable";

// The ranges of the two parts come from the template of the weapon whose
// rounds are counted, so that both sides size them alike.
uint32_t roundsMax(FireArmsTemplate& t) { return uint32_t(t.boundedMagazineSize()) + 1u; }
// With 5 magazines the range ends at 6, so -1 to 5 travel as 0 to 6; a count of -1 leaves 0 as the
// sole value.
uint32_t magazinesMax(FireArmsTemplate& t) { return uint32_t(std::max(t.boundedMagazineCount(), -1) + 1); }

} // namespace

// ready() is tested first, so m_owner is not dereferenced until it holds.
bool FireArmsNetworkable::canSample() { return ready() && !m_owner->isRemoved(); }

void FireArmsNetworkable::takeState(FireArmsState& state)
{
    FireArms* weapon = m_owner->linkEnd();
    FireArmsTemplate* t = weapon->fireArmsTemplate();
    // The clamp keeps rounds + 1 inside the range writeParts uses: a magazine size of 30 allows -1
    // to 30, sent as 0 to 31.
    state.rounds = std::clamp(weapon->getCurrentMagazine(), -1, t->boundedMagazineSize());
    // An unloaded start holds one magazine more than the range carries.
    state.magazines = t->m_numOfMag == -1
                          ? -1
                          : std::min(int32_t(std::min<size_t>(weapon->getMagazines().size(), INT32_MAX)),
                                     t->boundedMagazineCount());
}

uint32_t FireArmsNetworkable::changedParts(const FireArmsState& before, const FireArmsState& now) const
{
    return partIf(now.rounds != before.rounds, FPRounds) | partIf(now.magazines != before.magazines, FPMagazines);
}

void FireArmsNetworkable::writeParts(BitStream* stream, const FireArmsState& state, uint32_t mask)
{
    FireArmsTemplate* t = m_owner->linkEnd()->fireArmsTemplate();
    if ((mask & FPRounds) != 0)
        stream->writeRange(uint32_t(state.rounds + 1), 0, roundsMax(*t));
    if ((mask & FPMagazines) != 0)
        stream->writeRange(uint32_t(state.magazines + 1), 0, magazinesMax(*t));
    markRounds();
}

bool FireArmsNetworkable::readParts(BitStream* stream, FireArmsState& state, uint32_t mask, float)
{
    FireArmsTemplate* t = m_owner->linkEnd()->fireArmsTemplate();
    // Must take the parts in the order writeParts puts them, since only the mask tells which are
    // present.
    if ((mask & FPRounds) != 0)
        state.rounds = int32_t(stream->readRange(0, roundsMax(*t))) - 1;
    if ((mask & FPMagazines) != 0)
        state.magazines = int32_t(stream->readRange(0, magazinesMax(*t))) - 1;
    return true;
}

void FireArmsNetworkable::refuseRead(BitStream* stream) { readFailed(c_fireArmsNetworkableSource, stream); }

void FireArmsNetworkable::markRounds() { m_owner->setHasRounds(m_owner->getCurrentMagazine() > 0); }

void FireArmsNetworkable::applyParts(const FireArmsState& state, uint32_t mask)
{
    FireArms* weapon = m_owner->linkEnd();
    FireArmsTemplate* t = weapon->fireArmsTemplate();
    std::vector<int32_t>& magazines = weapon->getMagazines();
    // Comes before the rounds step because it refills every entry: a new count of 3 at size 30
    // with 12 rounds gives 30, 30, 30 first, then 12, 30, 30.
    if ((mask & FPMagazines) != 0 && t->m_numOfMag != -1 && state.magazines >= 0 &&
        size_t(state.magazines) != magazines.size())
        magazines.assign(size_t(state.magazines), t->boundedMagazineSize());
    if ((mask & FPRounds) != 0 && t->m_magSize != -1 && state.magazines > 0 && !magazines.empty())
        magazines.front() = state.rounds;
    markRounds();
}

} // namespace tovi::kov2::world
