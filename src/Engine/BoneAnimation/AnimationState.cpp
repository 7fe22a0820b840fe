/*
 * Holds one state of an animation state machine: its clips, speeds, camera shakes and the rules
 * for leaving it. The loading methods store target states by name; the first evaluation or getter
 * that needs one asks the machine for the index and caches it, so a state may name others that are
 * added later. evaluateTransitions chooses the next state from the player's inputs and falls back
 * to an idle or the return state, while gotoStateWhenDone chooses a successor from the clip time,
 * the item or a random list.
 */
#include "Engine/BoneAnimation/AnimationState.h"

#include <cstdlib>
#include <sstream>

#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_animationStateSource = "Engine\\BoneAnimation\\AnimationStateMachine";
// A return or when-done target of this name becomes c_poseState without a search in the machine.
const char* const c_poseName = "_POSE_";
// Bounds of exactly -1 and 1 given to addTransitionOne become these.
constexpr float c_openBound = 999999.0f;

// A range of 0.5 to 1 becomes 0.5 to 999999, so an input of 1.3 still matches. The comparison is
// exact, and a bound such as 0.99 stays a real limit.
float openEnd(float bound)
{
    if (bound == -1.0f)
        return -c_openBound;
    if (bound == 1.0f)
        return c_openBound;
    return bound;
}

bool validSlot(int32_t slot) { return slot >= 0 && slot < AnimationState::c_shakeSlots; }

} // namespace

// Answers true when at least one occurrence was replaced. An empty replacement is refused, so this
// cannot be used to cut a part out of a name.
bool substituteAll(std::string& subject, const std::string& needle, const std::string& replacement)
{
    if (subject.empty() || needle.empty() || replacement.empty() || needle == replacement)
        return false;
    size_t at = subject.find(needle);
    if (at == std::string::npos)
        return false;
    while (at != std::string::npos) {
        subject.replace(at, needle.size(), replacement);
        // The search goes on behind the inserted text; otherwise a replacement that contains the
        // needle, such as "uu" for "u", would never end.
        at = subject.find(needle, at + replacement.size());
    }
    return true;
}

AnimationState::AnimationState(AnimationStateMachine* machine, int32_t index, const std::string& name)
    : m_machine(machine), m_index(index), m_name(name)
{
}

bool AnimationState::isDebugMode() const { return m_machine != nullptr && m_machine->isDebugMode(); }

std::string AnimationState::getText() const
{
    std::ostringstream text;
    text << m_name << " speed:" << m_speed[0] << "/" << m_speed[1] << "/" << m_speed[2];
    return text.str();
}

// The position in m_clips is the group: 0 for third person, 1 for first person, so the order of
// the calls matters. False means that the file could not be loaded.
bool AnimationState::addAnimation(const std::string& fileName, float speed, bool looping)
{
    // A clip beyond the limit is dropped without being loaded, yet the call still counts as a
    // success.
    if (m_clips.size() >= c_maxClips)
        return true;
    LoadedAnimation* clip = m_machine->loadAnimation(fileName);
    if (clip == nullptr) {
        if (isDebugMode())
            DebugMessage(DTWarning, c_animationStateSource, __LINE__)
                << "addAnimation to " << m_name << " = " << fileName << " animation file not found";
        return false;
    }
    if (isDebugMode())
        DebugMessage(DTWarning, c_animationStateSource, __LINE__)
            << "LoadedAnimationFile:" << fileName << " for group:" << m_clips.size();
    // The flags reach a clip only here, so setRemoveFlags has to come before the clips it is meant
    // for. With no flag set, the clip's own flags are left alone.
    if (m_removeX || m_removeY || m_removeZ)
        clip->animation.setRemoveFlags(m_removeX, m_removeY, m_removeZ);
    m_clips.push_back({clip, speed, looping});
    // A first-person clip alone serves group 1; group 0 stays without a clip.
    if (m_clips.size() == 1 && fileName.find("1p") != std::string::npos) {
        if (isDebugMode())
            DebugMessage(DTWarning, c_animationStateSource, __LINE__) << "3P animations not found, use 1P instead:" << fileName;
        // The copy has to be made before group 0 loses its clip. The entry left in group 0 keeps
        // its speed and looping, and code that walks the groups must expect a null clip there.
        m_clips.push_back(m_clips[0]);
        m_clips[0].clip = nullptr;
    }
    // Only reported: the clip stays in group 1. The null test comes first because the file name is
    // read through the clip.
    if (m_clips.size() == 2 && m_clips[1].clip != nullptr &&
        m_clips[1].clip->fileName.find("/3P") != std::string::npos)
        DebugMessage(DTError, c_animationStateSource, __LINE__) << "3P animation used on 1P animation group error. path:"
                                                  << m_clips[1].clip->fileName << " state:" << m_name;
    return true;
}

// Transitions are tried in the order they were added and the first that holds wins, so the more
// specific ones belong first.
void AnimationState::addTransitionOne(int32_t key, float min, float max, const std::string& target)
{
    AnimationTransition transition;
    transition.keys[0] = key;
    transition.ranges[0][0] = openEnd(min);
    transition.ranges[0][1] = openEnd(max);
    transition.targetName = target;
    m_transitions.push_back(transition);
}

// Adds a second condition that must hold together with the first. There is room for just one, so
// another call overwrites it, and its bounds are used as given: here 1 means 1, not an open end.
void AnimationState::addToLatestTransition(int32_t key, float min, float max)
{
    if (m_transitions.empty())
        return;
    AnimationTransition& last = m_transitions.back();
    last.keys[1] = key;
    last.ranges[1][0] = min;
    last.ranges[1][1] = max;
}

void AnimationState::addTransitionWhenDone(const std::string& target)
{
    m_whenDoneName = target;
    // Drops any index cached for an earlier name, so that the new one is looked up.
    m_whenDoneIndex = c_unresolvedState;
}

void AnimationState::addIdle(const std::string& name) { m_idles.push_back({c_unresolvedState, name}); }

void AnimationState::addRandomTransition(const std::string& name)
{
    // The two lists run in parallel: one random pick indexes both, so they must grow together.
    m_randomNames.push_back(name);
    m_randomIndexes.push_back(c_unresolvedState);
}

void AnimationState::setOtherState(int32_t slot, const std::string& name)
{
    if (slot != 0 && slot != 1)
        return;
    m_otherNames[slot] = name;
    m_otherIndexes[slot] = c_unresolvedState;
}

// Resolves the name on first use and remembers the outcome. A failed search is cached as
// c_missingState, so it is neither repeated nor logged again until setOtherState gives the slot a
// new name.
int32_t AnimationState::getOtherState(int32_t slot)
{
    if (slot != 0 && slot != 1)
        return c_missingState;
    if (m_otherIndexes[slot] != c_unresolvedState)
        return m_otherIndexes[slot];
    int32_t index = m_machine->findState(m_otherNames[slot], true);
    if (index < 0) {
        if (isDebugMode())
            DebugMessage(DTWarning, c_animationStateSource, __LINE__)
                << getText() << " otherState " << m_otherNames[slot] << " not found";
        index = c_missingState;
    }
    m_otherIndexes[slot] = index;
    return index;
}

const CameraShake& AnimationState::getCameraShake(int32_t slot) const
{
    static const CameraShake none;
    return validSlot(slot) ? m_cameraShakes[slot] : none;
}

const std::string& AnimationState::getOtherStateName(int32_t slot) const
{
    static const std::string none;
    return slot == 0 || slot == 1 ? m_otherNames[slot] : none;
}

void AnimationState::setAnimationInfo(int32_t group, float speed, bool looping)
{
    if (group < 0 || static_cast<size_t>(group) >= m_clips.size())
        return;
    m_clips[static_cast<size_t>(group)].speed = speed;
    m_clips[static_cast<size_t>(group)].looping = looping;
}

void AnimationState::setAnimationGroup(const std::string& name)
{
    // The current clip count is the index the next added clip will get, so the group is named
    // before its clip is added: with one clip present, the name stands for group 1.
    m_animationGroups.emplace(name, static_cast<int32_t>(m_clips.size()));
}

void AnimationState::setRemoveFlags(bool x, bool y, bool z)
{
    m_removeX = x;
    m_removeY = y;
    m_removeZ = z;
}

void AnimationState::getRemoveFlags(bool& x, bool& y, bool& z) const
{
    x = m_removeX;
    y = m_removeY;
    z = m_removeZ;
}

void AnimationState::setSpeed(float a, float b, float c)
{
    m_speed[0] = a;
    m_speed[1] = b;
    m_speed[2] = c;
}

// Setting one axis is enough to enable the whole shake; a bad slot or axis changes nothing.
void AnimationState::setCameraShakeAxis(int32_t slot, CameraShakeAxis axis, float amplitude, float frequency)
{
    if (!validSlot(slot) || axis < 0 || axis >= CSACount)
        return;
    m_cameraShakes[slot].axes[axis][0] = amplitude;
    m_cameraShakes[slot].axes[axis][1] = frequency;
    m_cameraShakes[slot].enabled = true;
}

// The shared setter behind the four below; the member pointer selects which float of the slot is
// written.
void AnimationState::setCameraShakeValue(int32_t slot, float CameraShake::*field, float value, bool enable)
{
    if (!validSlot(slot))
        return;
    m_cameraShakes[slot].*field = value;
    if (enable)
        m_cameraShakes[slot].enabled = true;
}

void AnimationState::setCameraShakeFadeIn(int32_t slot, float rate)
{
    setCameraShakeValue(slot, &CameraShake::fadeInRate, rate, true);
}

void AnimationState::setCameraShakeFadeOut(int32_t slot, float rate)
{
    setCameraShakeValue(slot, &CameraShake::fadeOutRate, rate, true);
}

void AnimationState::setCameraShakeMinFactor(int32_t slot, float factor)
{
    setCameraShakeValue(slot, &CameraShake::minFactor, factor, true);
}

void AnimationState::setCameraShakeTimeToShake(int32_t slot, float seconds)
{
    // A duration alone does not switch the shake on; an axis, a fade rate or the minimum factor
    // does.
    setCameraShakeValue(slot, &CameraShake::duration, seconds, false);
}

void AnimationState::adjustSpeeds(float delta3p, float delta1p)
{
    const float deltas[c_maxClips] = {delta3p, delta1p};
    // The deltas are added to the present speeds, so repeated calls accumulate. The clip limit in
    // addAnimation keeps the group inside the deltas array.
    for (size_t group = 0; group < m_clips.size(); ++group)
        m_clips[group].speed += deltas[group];
    m_speedsChanged = true;
}

bool AnimationState::hasTransitionOn(int32_t key) const
{
    for (const AnimationTransition& transition : m_transitions)
        for (int32_t k : transition.keys) {
            // Key -1 marks an unused condition, and the one behind it is not looked at; the search
            // then moves on to the next transition.
            if (k == -1)
                break;
            if (k == key)
                return true;
        }
    return false;
}

void AnimationState::resolveReturnAndIdles()
{
    // Such a state returns to itself, which is also what allows getIdleOrReturnState to pick one
    // of its idles.
    if (m_itemTransition || m_returnName.empty()) {
        m_returnIndex = m_index;
    } else if (m_returnName == c_poseName) {
        m_returnIndex = c_poseState;
    } else {
        int32_t index = m_machine->findState(m_returnName, true);
        if (index >= 0)
            m_returnIndex = index;
        else
            DebugMessage(DTError, c_animationStateSource, __LINE__) << "return to " << m_returnName << " not found";
    }
    // Idles naming no state leave the list.
    for (size_t i = 0; i < m_idles.size();) {
        int32_t index = m_machine->findState(m_idles[i].name, true);
        if (index >= 0) {
            // The position advances only past an idle that is kept, since an erase moves the
            // following one into the current place.
            m_idles[i++].index = index;
            continue;
        }
        if (isDebugMode())
            DebugMessage(DTWarning, c_animationStateSource, __LINE__) << "idleState not found:" << m_idles[i].name;
        m_idles.erase(m_idles.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

int32_t AnimationState::getIdleOrReturnState(float idleTimer)
{
    // Has to run before the idles are used, because it also fills in their indexes and removes the
    // ones that cannot be found.
    if (m_returnIndex == c_unresolvedState)
        resolveReturnAndIdles();
    // Idles are due only once the timer has dropped below 0; until then, and for a NaN-free timer
    // of exactly 0, the return state is the answer.
    if (idleTimer >= 0.0f)
        return m_returnIndex;
    if (isDebugMode())
        DebugMessage(DTDebug, c_animationStateSource, __LINE__) << "idleSz:" << m_idles.size() << " mStateNr:" << m_index
                                                  << " newState:" << m_returnIndex << " state:" << getText();
    // An idle is chosen only by a state that returns to itself. The empty test also protects the
    // modulo below from a division by 0.
    if (m_returnIndex != m_index || m_idles.empty())
        return m_returnIndex;
    if (isDebugMode())
        DebugMessage(DTWarning, c_animationStateSource, __LINE__) << m_returnIndex << " timeInState reached idle:" << idleTimer;
    return m_idles[static_cast<size_t>(std::rand()) % m_idles.size()].index;
}

// The speeds are written whatever state is returned. Names are resolved as the loop reaches them,
// so a transition behind one that holds may stay unresolved for a while.
int32_t AnimationState::evaluateTransitions(const io::PlayerInput& inputs, float& speed1, float& speed2,
                                            float& speed3, float idleTimer)
{
    speed1 = m_speed[0];
    speed2 = m_speed[1];
    speed3 = m_speed[2];
    // The fallback is worked out before any transition is tried, so the return state and idles get
    // resolved even when a transition wins.
    int32_t result = getIdleOrReturnState(idleTimer);
    for (AnimationTransition& transition : m_transitions) {
        if (transition.targetIndex == c_missingState)
            continue;
        if (transition.targetIndex == c_unresolvedState) {
            int32_t index = m_machine->findState(transition.targetName, true);
            if (index < 0) {
                if (isDebugMode())
                    DebugMessage(DTWarning, c_animationStateSource, __LINE__) << "transitionTo \"" << transition.targetName
                                                                << "\" not found in state \"" << m_name << "\"";
                index = c_missingState;
            }
            transition.targetIndex = index;
            // Not needed again: from here on the index, found or missing, decides.
            transition.targetName.clear();
        }
        // A transition without a first key never holds, instead of holding always because there is
        // nothing to test.
        bool holds = transition.keys[0] != -1;
        for (int k = 0; holds && k < 2 && transition.keys[k] != -1; ++k) {
            float value = inputs.getInput(transition.keys[k]);
            // Both ends are inclusive: a range of 0.2 to 0.6 accepts 0.2 and 0.6 themselves.
            holds = value >= transition.ranges[k][0] && value <= transition.ranges[k][1];
        }
        if (holds)
            return transition.targetIndex;
    }
    return result;
}

// Tries the sources in a fixed order: the named target, then the item's state, then a random one.
// A usable named target hides the other two, and only that branch looks at the time.
int32_t AnimationState::gotoStateWhenDone(float time, const std::string& item)
{
    if (m_whenDoneIndex == c_unresolvedState) {
        if (m_whenDoneName == c_poseName) {
            m_whenDoneIndex = c_poseState;
        } else {
            m_whenDoneIndex = m_machine->findState(m_whenDoneName, true);
            if (m_whenDoneIndex < 0) {
                if (isDebugMode())
                    DebugMessage(DTWarning, c_animationStateSource, __LINE__)
                        << getText() << " return to " << m_whenDoneName << " not found";
                m_whenDoneIndex = c_missingState;
            }
        }
    }
    if (m_whenDoneIndex >= 0) {
        // A time from 0 to 1, both included, means the clip has not ended, so -1 is returned; 1.01
        // or a negative time lets the change happen.
        if (time >= 0.0f && time <= 1.0f)
            return -1;
        if (isDebugMode()) {
            AnimationState* target = m_machine->getState(m_whenDoneIndex);
            if (target == nullptr)
                DebugMessage(DTWarning, c_animationStateSource, __LINE__) << getText() << " gotoStateWhenDone: _POSE_";
            else
                DebugMessage(DTWarning, c_animationStateSource, __LINE__)
                    << getText() << " gotoStateWhenDone:" << target->getText();
        }
        return m_whenDoneIndex;
    }
    if (m_itemTransition) {
        // A state named "Draw" with the item "Bow" looks for "DrawBow". The result is not cached,
        // because the item can differ from call to call.
        std::string combined = m_name + item;
        int32_t index = m_machine->findState(combined, false);
        if (index >= 0)
            return index;
        if (isDebugMode())
            DebugMessage(DTWarning, c_animationStateSource, __LINE__) << "ItemTransitionNotFoundState:" << combined;
        return c_missingState;
    }
    if (!m_randomNames.empty()) {
        size_t pick = static_cast<size_t>(std::rand()) % m_randomNames.size();
        // Only the picked entry is resolved, and a found index is kept for the next time the same
        // entry comes up.
        if (m_randomIndexes[pick] == c_unresolvedState) {
            int32_t index = m_machine->findState(m_randomNames[pick], true);
            if (index >= 0)
                m_randomIndexes[pick] = index;
        }
        return m_randomIndexes[pick];
    }
    return -1;
}

// Takes over the behaviour of another state but not its name, index, machine or clips. With old
// part "Rifle" and new part "Pistol", an idle "StandRifle" becomes "StandPistol" here.
void AnimationState::copySettingsFrom(const AnimationState& source, const std::string& oldPart,
                                      const std::string& newPart)
{
    m_removeX = source.m_removeX;
    m_removeY = source.m_removeY;
    m_removeZ = source.m_removeZ;
    m_itemTransition = source.m_itemTransition;
    m_randomStartTime = source.m_randomStartTime;
    m_flags = source.m_flags;
    m_morphFactor = source.m_morphFactor;
    for (int i = 0; i < 3; ++i)
        m_speed[i] = source.m_speed[i];
    m_idles = source.m_idles;
    m_transitions = source.m_transitions;
    m_animationGroups = source.m_animationGroups;
    m_returnName = source.m_returnName;
    // Indexes the source has already resolved are copied too and keep pointing at its targets, so
    // the renaming below takes effect only for entries that are still unresolved. Copy before the
    // source is first evaluated.
    m_returnIndex = source.m_returnIndex;
    m_whenDoneName = source.m_whenDoneName;
    m_whenDoneIndex = source.m_whenDoneIndex;
    m_randomNames = source.m_randomNames;
    m_randomIndexes = source.m_randomIndexes;
    for (int slot = 0; slot < c_shakeSlots; ++slot)
        m_cameraShakes[slot] = source.m_cameraShakes[slot];
    for (int slot = 0; slot < 2; ++slot) {
        m_otherNames[slot] = source.m_otherNames[slot];
        m_otherIndexes[slot] = source.m_otherIndexes[slot];
    }

    // Works on this state's own copies, so the source keeps its names. A target that was already
    // resolved has an empty name, which substituteAll leaves alone.
    for (AnimationTransition& transition : m_transitions)
        substituteAll(transition.targetName, oldPart, newPart);
    for (IdleEntry& idle : m_idles)
        substituteAll(idle.name, oldPart, newPart);
    substituteAll(m_returnName, oldPart, newPart);
    substituteAll(m_whenDoneName, oldPart, newPart);
    for (std::string& name : m_otherNames)
        substituteAll(name, oldPart, newPart);
}

} // namespace tovi::kov2::geom
