/*
 * Walks one animated object through states that an AnimationStateMachine owns, holding only
 * indexes, timers and fade values of its own. A state change just records the new index and drops
 * the playing clip; the next update notices that the current and entered states differ and picks
 * the clip, its start time and its blend weight. Input, idle rules and played-out clips can each
 * trigger a change, and posing then samples whatever clip was chosen, so update has to run between
 * a change and the first visible pose. The camera shake runs on its own clock and can send the
 * instance back to state 0.
 */
#include "Engine/BoneAnimation/AnimationStateInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/Math/Mat4.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_animationStateInstanceSource = "Engine\\BoneAnimation\\AnimationStateInstance";
// Morph factors above this switch to a new clip without blending.
constexpr float c_instantMorph = 1000.0f;
// Shake time left below this: the shake has not started.
constexpr float c_shakeNotStarted = -10.0f;

// The clip group a group argument means in a state.
int32_t resolveGroup(const AnimationState& state, int32_t group)
{
    // With group 58, two clips give 1 and one clip gives 0. No clips also gives 1, which
    // clipOfGroup then turns into null.
    if (group == AnimationStateInstance::c_groupByClipCount)
        return state.getClips().size() == 1 ? 0 : 1;
    return group;
}

// Null stands for "no clip" throughout. The negative test must come before the cast, because
// m_clipGroup is -1 whenever nothing plays.
const AnimationRef* clipOfGroup(const AnimationState& state, int32_t group)
{
    if (group < 0 || static_cast<size_t>(group) >= state.getClips().size())
        return nullptr;
    return &state.getClips()[static_cast<size_t>(group)];
}

} // namespace

// Looked up afresh on each call, since the machine can be replaced between frames. Callers have to
// handle null, which they treat as nothing to do.
AnimationState* AnimationStateInstance::currentState() const
{
    AnimationStateMachine* machine = getAnimationStateMachine();
    return machine != nullptr ? machine->getState(m_currentState) : nullptr;
}

bool AnimationStateInstance::debugMode() const
{
    AnimationStateMachine* machine = getAnimationStateMachine();
    return machine != nullptr && machine->isDebugMode();
}

void AnimationStateInstance::debugState(const char* what) const
{
    if (!debugMode())
        return;
    AnimationState* state = currentState();
    DebugMessage(DTWarning, c_animationStateInstanceSource, __LINE__)
        << what << static_cast<const void*>(this) << " " << (state != nullptr ? state->getText() : std::string());
}

void AnimationStateInstance::init(int32_t state)
{
    // m_enteredState is set to -1 so that the next update enters the state even if the instance
    // was already in it.
    m_currentState = state;
    m_fallbackState = state;
    m_enteredState = -1;
    m_clipTime = 0.0f;
    m_clipGroup = -1;
    m_shakeClock = 0.0f;
    restartShake();
    m_shakeTimeLeft = -1.0f;
    m_idleTimer = 10.0f;
    m_soundTrigger = 0;
    m_fireHeld = false;
}

void AnimationStateInstance::restartShake()
{
    m_shakeFade = 0.0f;
    m_shakeSlot = 0;
    m_shakeFadingIn = true;
}

bool AnimationStateInstance::setCurrentState(int32_t index)
{
    // Set before the early return, so asking for the current state again also rearms the time
    // limit of its shake, while slot and fade carry on.
    m_shakeTimeLeft = -20.0f;
    if (index == m_currentState)
        return false;
    m_currentState = index;
    // Too high for an idle to fall due before enterState draws the real waiting time. m_clipTime
    // is deliberately not touched here, because a looping clip may take over its phase.
    m_idleTimer = 1000.0f;
    m_clipGroup = -1;
    restartShake();
    debugState("setCurrentState:");
    return true;
}

bool AnimationStateInstance::mayChangeState(int32_t& changes)
{
    // The count belongs to the outermost call and is passed down through the recursion of
    // updateStep. After 64 changes the instance stays where it is, and the next call starts again
    // from 0.
    if (changes < c_maxStateChanges) {
        ++changes;
        return true;
    }
    if (!m_cycleReported) {
        m_cycleReported = true;
        AnimationState* state = currentState();
        DebugMessage(DTWarning, c_animationStateInstanceSource, __LINE__)
            << "Animation states lead round in a circle: stopped after " << c_maxStateChanges
            << " state changes in " << (state != nullptr ? state->getName() : std::string());
    }
    return false;
}

void AnimationStateInstance::enterState(AnimationState& state, int32_t group)
{
    // From here on the state counts as continuing; the idle wait becomes 4 to 7 seconds.
    m_enteredState = m_currentState;
    m_idleTimer = 4.0f + static_cast<float>(std::rand() & 3);
    group = resolveGroup(state, group);
    const AnimationRef* ref = clipOfGroup(state, group);
    if (ref == nullptr) {
        // Counts as played out at once.
        m_clipGroup = -1;
        // Far beyond the end of a clip, so gotoStateWhenDone can move on within the same update.
        m_clipTime = 100.0f;
        return;
    }
    m_clipGroup = group;
    // The blend starts at 0 and grows in updateStep from the next update on; the entering step
    // itself advances neither weight nor clip time.
    m_blendWeight = state.getMorphFactor() > c_instantMorph ? 1.0f : 0.0f;
    // A clip that plays once starts at the end its speed runs away from: at 1 when played
    // backwards, otherwise at 0.
    if (!ref->looping)
        m_clipTime = ref->speed < 0.0f ? 1.0f : 0.0f;
    else if (state.getUseRandomStartTime())
        m_clipTime = static_cast<float>(std::rand() & 0xFF) / 255.0f;
    else if (m_startTime > 0.0f)
        m_clipTime = m_startTime;
    // Otherwise a looping clip keeps the phase of the clip before it.
}

bool AnimationStateInstance::update(float dt, int32_t group, const std::string& item)
{
    int32_t changes = 0;
    return updateStep(dt, group, item, changes);
}

bool AnimationStateInstance::updateStep(float dt, int32_t group, const std::string& item, int32_t& changes)
{
    AnimationState* state = currentState();
    if (state == nullptr)
        return false;
    bool continuing = m_currentState == m_enteredState;
    // A state with the reset flag stands still once entered: no clip time, no idle countdown and
    // no when-done target.
    if (continuing && state->getResetSkeleton())
        return false;
    bool result = false;
    const AnimationRef* ref = continuing ? clipOfGroup(*state, m_clipGroup) : nullptr;
    if (ref != nullptr) {
        // Clip time is a share of the clip: speed 0.5, factor 1 and dt 0.1 add 0.05, so the clip
        // lasts 2 seconds. It is not wrapped or clamped here.
        m_clipTime += ref->speed * m_speedFactor * dt;
        // The default morph factor of 5 reaches full weight after 0.2 seconds.
        m_blendWeight = std::min(1.0f, m_blendWeight + dt * state->getMorphFactor());
    } else {
        if (!continuing) {
            result = state->getResetSkeleton();
            debugState("set new state: ");
        }
        enterState(*state, group);
    }
    m_idleTimer -= dt;

    int32_t next = state->gotoStateWhenDone(m_clipTime, item);
    // A missing when-done target leads to the fallback state too, whereas a plain -1 means the
    // clip has not played out and nothing changes.
    if (next == c_poseState || next == c_missingState) {
        next = m_fallbackState;
        if (debugMode()) {
            AnimationState* fallback = getAnimationStateMachine()->getState(m_fallbackState);
            DebugMessage(DTWarning, c_animationStateInstanceSource, __LINE__)
                << "goto fallback state: " << static_cast<const void*>(this)
                << " newState:" << (fallback != nullptr ? fallback->getName() : std::string());
        }
    }
    if (next >= 0 && next != m_currentState && mayChangeState(changes)) {
        setCurrentState(next);
        // The new state is entered in this same call, so a chain of states without clips is
        // crossed in one update. The fallback state is left for the next update to enter.
        if (next != m_fallbackState)
            updateStep(dt, group, item, changes);
    }
    return result;
}

void AnimationStateInstance::updateFromInput(const io::PlayerInput& inputs, float& speed1, float& speed2,
                                             float& speed3)
{
    int32_t changes = 0;
    for (;;) {
        AnimationState* state = currentState();
        // Input cannot lead out of a state with the reset flag.
        if (state == nullptr || state->getResetSkeleton())
            return;
        if (m_currentState != m_enteredState) {
            debugState("update:");
            // No idle can be chosen before update has entered the state.
            m_idleTimer = 1000.0f;
        }
        // Null for a state just switched to, as m_clipGroup is -1 until update enters it; the fire
        // check is then skipped.
        const AnimationRef* ref = clipOfGroup(*state, m_clipGroup);
        if (ref != nullptr && !ref->looping && state->hasTransitionOn(io::PIFire)) {
            bool fire = inputs.getInput(io::PIFire) > 0.0f;
            // Only a fresh press restarts the clip; holding fire lets it play on. The blend weight
            // stays, so the restart does not blend in again.
            if (fire && !m_fireHeld)
                m_clipTime = ref->speed < 0.0f ? 1.0f : 0.0f;
            m_fireHeld = fire;
        }
        int32_t next = state->evaluateTransitions(inputs, speed1, speed2, speed3, m_idleTimer);
        // The loop settles once a state has no transition to follow. Unlike in updateStep, a
        // missing target (-2) keeps the current state.
        if (next < 0 || next == m_currentState)
            return;
        if (next == c_poseState) {
            next = m_fallbackState;
            if (m_currentState == m_fallbackState)
                return;
        }
        if (!mayChangeState(changes))
            return;
        setCurrentState(next);
    }
}

void AnimationStateInstance::updateIdle()
{
    AnimationState* state = currentState();
    if (state == nullptr)
        return;
    if (m_currentState != m_enteredState) {
        if (debugMode())
            DebugMessage(DTWarning, c_animationStateInstanceSource, __LINE__) << "update: " << state->getText();
        m_idleTimer = 1000.0f;
    }
    // One change per call at most, so no count against circles is needed here.
    int32_t next = state->getIdleOrReturnState(m_idleTimer);
    // "_POSE_" names no state of the machine: it means the fallback state,
    // as it does for the other transitions.
    if (next == c_poseState)
        next = m_fallbackState;
    if (next >= 0 && next != m_currentState)
        setCurrentState(next);
}

void AnimationStateInstance::updateAnimations(Skeleton& skeleton, int32_t group, int32_t depth)
{
    AnimationState* state = currentState();
    // The requested group only decides whether to pose at all; the clip sampled below is the one
    // chosen on entry. Asking for group 1 of a state with one clip therefore poses nothing.
    if (state == nullptr || clipOfGroup(*state, resolveGroup(*state, group)) == nullptr)
        return;
    const AnimationRef* ref = clipOfGroup(*state, m_clipGroup);
    if (ref == nullptr || ref->clip == nullptr)
        return;
    if (debugMode())
        DebugMessage(DTWarning, c_animationStateInstanceSource, __LINE__) << "current updateAnimations for grp:" << group
                                                    << " file:" << ref->clip->fileName << " frame:" << m_clipTime;
    // States naming the same file share the clip and may differ in looping, so the flag has to be
    // set before each sample.
    ref->clip->animation.setLooping(ref->looping);
    ref->clip->animation.sample(skeleton, m_clipTime, m_blendWeight, depth);
}

void AnimationStateInstance::poseGroup(Skeleton& skeleton, int32_t group, int32_t depth)
{
    AnimationState* state = currentState();
    if (state == nullptr)
        return;
    // Takes the clip of the requested group, not the playing one, but at the shared clip time.
    // This can pose the other view of a state without disturbing the blend.
    const AnimationRef* ref = clipOfGroup(*state, resolveGroup(*state, group));
    if (ref == nullptr || ref->clip == nullptr)
        return;
    ref->clip->animation.setLooping(ref->looping);
    ref->clip->animation.sample(skeleton, m_clipTime, 1.0f, depth);
}

void AnimationStateInstance::fadeShake(float dt, float fadeInRate, float fadeOutRate, float minFactor)
{
    if (m_shakeFadingIn) {
        if (fadeInRate > 0.0f)
            m_shakeFade += dt * fadeInRate;
        // Without a fade-in rate the shake is at full strength at once; a rate of 2 takes half a
        // second. A fade-out rate of 0 then holds it there until a time limit or state change ends
        // it.
        if (fadeInRate <= 0.0f || m_shakeFade >= 1.0f) {
            m_shakeFadingIn = false;
            m_shakeFade = 1.0f;
        }
    } else if (fadeOutRate > 0.0f) {
        m_shakeFade -= dt * fadeOutRate;
        // Faded out: the next slot takes over, fading in from the start.
        if (m_shakeFade < 0.001f) {
            ++m_shakeSlot;
            m_shakeFadingIn = true;
            m_shakeFade = 0.0f;
        }
    }
    // The floor is stored back, so it also holds off the end of the slot: with a floor of 0.5 and
    // steps of 0.016 the fade never falls below 0.001.
    m_shakeFade = std::max(m_shakeFade, minFactor);
}

bool AnimationStateInstance::cameraShake(Mat4& out, float dt, float scale)
{
    out.setIdentity();
    AnimationState* state = currentState();
    // State 0 never shakes. Slot -1 marks a finished shake and lasts until restartShake runs.
    if (state == nullptr || m_currentState == 0 || m_shakeSlot == -1)
        return false;
    // Past the second slot the record answers disabled: the shake ends.
    if (!state->getCameraShake(m_shakeSlot).enabled) {
        m_shakeSlot = -1;
        m_shakeClock = 0.0f;
        m_shakeTimeLeft = -20.0f;
        // A state that exists only for its shake hands back to state 0.
        if (state->getClips().empty() && state->getTransitions().empty() &&
            state->getReturnIndex() == c_unresolvedState && !state->getItemTransition())
            init(0);
        return false;
    }
    const CameraShake& shake = state->getCameraShake(m_shakeSlot);
    // Values below -10 mean the limit is not loaded yet, which keeps them apart from a limit that
    // has just run down to 0 or slightly below.
    if (shake.duration > 0.0f && m_shakeTimeLeft < c_shakeNotStarted)
        m_shakeTimeLeft = shake.duration;
    m_shakeClock += dt;
    m_shakeTimeLeft -= dt;
    if (shake.duration > 0.0f && m_shakeTimeLeft <= 0.0f) {
        // Running out of time abandons the whole state, clips included, and makes state 0 the
        // fallback as well.
        init(0);
        return false;
    }
    // May advance m_shakeSlot, but the reference still names the old record, so this frame
    // finishes with that slot's axes.
    fadeShake(dt, shake.fadeInRate, shake.fadeOutRate, shake.minFactor);

    float factor = scale * m_shakeFade;
    auto wave = [&](CameraShakeAxis axis) {
        // The frequency is in radians per second: 6.28 gives about one swing a second. The
        // amplitude is scaled by the caller's scale and the fade.
        return std::sin(shake.axes[axis][1] * m_shakeClock) * factor * shake.axes[axis][0];
    };
    Mat4 rotation;
    if (shake.axes[CSAPitch][0] != 0.0f) {
        rotation.setRotationX(wave(CSAPitch));
        out *= rotation;
    }
    if (shake.axes[CSAYaw][0] != 0.0f) {
        rotation.setRotationY(wave(CSAYaw));
        out *= rotation;
    }
    if (shake.axes[CSARoll][0] != 0.0f) {
        rotation.setRotationZ(wave(CSARoll));
        out *= rotation;
    }
    // Offsets are added after the rotations have been multiplied in, so the rotations do not turn
    // them.
    if (shake.axes[CSALeftRight][0] != 0.0f)
        out.m[3][0] += wave(CSALeftRight);
    if (shake.axes[CSAUpDown][0] != 0.0f)
        out.m[3][1] += wave(CSAUpDown);
    if (shake.axes[CSAInOut][0] != 0.0f)
        out.m[3][2] += wave(CSAInOut);
    return true;
}

int32_t AnimationStateInstance::getSoundTrigger()
{
    AnimationState* state = currentState();
    // A negative trigger, such as the default -1, is reported as 0.
    m_soundTrigger = state != nullptr && state->getSoundTrigger() >= 0 ? state->getSoundTrigger() : 0;
    return m_soundTrigger;
}

int32_t AnimationStateInstance::getStateFactors(float& speed1, float& speed2, float& speed3)
{
    AnimationState* state = currentState();
    if (state == nullptr)
        return -1;
    speed1 = state->getSpeed()[0];
    speed2 = state->getSpeed()[1];
    speed3 = state->getSpeed()[2];
    return state->getIndex();
}

int32_t AnimationStateInstance::getStateFlags()
{
    AnimationState* state = currentState();
    return state != nullptr ? state->getFlags() : 0;
}

int32_t AnimationStateInstance::getOtherState(int32_t slot)
{
    AnimationState* state = currentState();
    return state != nullptr ? state->getOtherState(slot) : -1;
}

void AnimationStateInstance::adjustSpeeds(float delta3p, float delta1p)
{
    // Changes the machine's own state, so other instances in that state get the new speeds too.
    if (AnimationState* state = currentState())
        state->adjustSpeeds(delta3p, delta1p);
}

} // namespace tovi::kov2::geom
