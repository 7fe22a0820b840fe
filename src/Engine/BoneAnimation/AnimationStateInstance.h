/*
 * The run-time position of one animated object (or one animation layer of
 * it) in the animation state machine: the state it is in, how far the
 * state's clip has played and blended in, how long it has idled, and the
 * progress of the state's camera shake. The instance reaches the one
 * machine through getAnimationStateMachine and does nothing while there is
 * none. Every frame its owner lets it follow transitions, advances it and
 * poses the skeleton:
 *
 *     AnimationStateInstance lower;
 *     lower.init(machine->findState("Lb_Stand", false));
 *     ...
 *     lower.updateFromInput(input, s1, s2, s3);       // or updateIdle()
 *     if (lower.update(dt, 0, item))
 *         resetSkeletonToTemplatePose();
 *     lower.updateAnimations(skeleton, 0, -1);
 *     skeleton.updateBones(&matrix, -1);
 *
 * Groups select a state's clip: 0 third person, 1 first person, 58 the
 * first-person clip when the state has two, else the third-person one.
 * Transition and when-done chains stop after c_maxStateChanges changes per
 * call, so states that lead back to each other cannot hold up the frame.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tovi::kov2 {
struct Mat4;
namespace io {
class PlayerInput;
}
} // namespace tovi::kov2

namespace tovi::kov2::geom {

class AnimationState;
class Skeleton;

class AnimationStateInstance {
public:
    static constexpr int32_t c_groupByClipCount = 58;
    static constexpr int32_t c_maxStateChanges = 64;

    AnimationStateInstance() = default;

    // Starts over in the state, which also becomes the fallback state.
    void init(int32_t state);
    // False when the instance is in that state already.
    bool setCurrentState(int32_t index);
    // Advances the clip and follows when-done targets; true when a state
    // with the reset flag was entered (the owner resets the skeleton).
    bool update(float dt, int32_t group, const std::string& item);
    // Follows input transitions; the speeds receive the speed factors of
    // the state evaluated last.
    void updateFromInput(const io::PlayerInput& inputs, float& speed1, float& speed2, float& speed3);
    // Follows return-to and idle rules only (objects without input).
    void updateIdle();
    // Blends the current clip into the skeleton.
    void updateAnimations(Skeleton& skeleton, int32_t group, int32_t depth);
    // Samples the group's clip at the clip time with full weight.
    void poseGroup(Skeleton& skeleton, int32_t group, int32_t depth);
    // This frame's camera-shake matrix; false (identity) when none.
    bool cameraShake(Mat4& out, float dt, float scale);

    int32_t getCurrentState() const { return m_currentState; }
    // The state's sound trigger, 0 when it has none.
    int32_t getSoundTrigger();
    // The state's speed factors and its index; -1 (outputs untouched) without a state.
    int32_t getStateFactors(float& speed1, float& speed2, float& speed3);
    int32_t getStateFlags();
    int32_t getOtherState(int32_t slot);
    void adjustSpeeds(float delta3p, float delta1p);

    void setSpeedFactor(float factor) { m_speedFactor = factor; }
    float getSpeedFactor() const { return m_speedFactor; }
    // A looping clip entered while this is above 0 starts there.
    void setStartTime(float time) { m_startTime = time; }
    float getStartTime() const { return m_startTime; }
    float getClipTime() const { return m_clipTime; }
    float getBlendWeight() const { return m_blendWeight; }
    float getIdleTimer() const { return m_idleTimer; }
    int32_t getEnteredState() const { return m_enteredState; }
    int32_t getFallbackState() const { return m_fallbackState; }
    // The state that played-out and "_POSE_" transitions return to, changed
    // without starting over (the soldier's weapon pose follows its stance).
    void setFallbackState(int32_t state) { m_fallbackState = state; }
    // The group whose clip plays, -1 for none.
    int32_t getClipGroup() const { return m_clipGroup; }
    float getShakeFade() const { return m_shakeFade; }
    int32_t getShakeSlot() const { return m_shakeSlot; }

private:
    AnimationState* currentState() const;
    bool updateStep(float dt, int32_t group, const std::string& item, int32_t& changes);
    void enterState(AnimationState& state, int32_t group);
    // The shake begins again at slot 0, fading in from 0.
    void restartShake();
    void fadeShake(float dt, float fadeInRate, float fadeOutRate, float minFactor);
    // False once the call has used up its state changes (Warning once).
    bool mayChangeState(int32_t& changes);
    bool debugMode() const;
    void debugState(const char* what) const;

    float m_speedFactor = 1.0f;
    bool m_fireHeld = false;
    float m_shakeClock = 0.0f;
    float m_shakeTimeLeft = -20.0f;
    float m_shakeFade = 0.0f;
    bool m_shakeFadingIn = false;
    int8_t m_shakeSlot = -1;
    int32_t m_soundTrigger = 0;
    int32_t m_fallbackState = 0;
    int32_t m_currentState = -2;
    int32_t m_enteredState = -1;
    float m_idleTimer = 10.0f;
    // The current clip as its group in the current state: the machine may
    // be made anew while instances live, so no pointer into it is kept.
    int32_t m_clipGroup = -1;
    float m_clipTime = 0.0f;
    float m_blendWeight = 0.0f;
    float m_startTime = 0.0f;
    bool m_cycleReported = false;
};

} // namespace tovi::kov2::geom
