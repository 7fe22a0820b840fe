/*
 * One state of the animation state machine: up to two clips (group 0 third
 * person, group 1 first person) with their speeds, the transitions chosen by
 * player inputs, what follows once the clip has played out, idles, camera
 * shakes and the flags the game reads. Content scripts fill states through
 * the "AnimationStateMachine" console object; AnimationStateInstance walks
 * through them at run time.
 *
 * States name other states; the names resolve to state indexes on first use
 * (-1 not yet resolved, -2 known to be missing, c_poseState for "_POSE_"),
 * so a script may name states it creates later.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/BoneAnimation/BoneAnimation.h"

namespace tovi::kov2::io {
class PlayerInput;
}

namespace tovi::kov2::geom {

class AnimationStateMachine;

// The special state name "_POSE_" resolves to this index: the instance's
// fallback state.
constexpr int32_t c_poseState = 0xFFFF;
constexpr int32_t c_unresolvedState = -1;
constexpr int32_t c_missingState = -2;

// A clip the machine loaded, shared by every state that names its file.
struct LoadedAnimation {
    std::string fileName;
    BoneAnimation animation;
};

struct AnimationRef {
    LoadedAnimation* clip = nullptr; // none: the group has no clip
    float speed = 1.0f;              // share of the clip per second; negative plays backwards
    bool looping = false;
};

struct AnimationTransition {
    int32_t keys[2] = {-1, -1}; // player input indexes; key 1 is -1 for one condition
    float ranges[2][2] = {{0.0f, 0.0f}, {0.0f, 0.0f}};
    int32_t targetIndex = c_unresolvedState;
    std::string targetName; // emptied once resolution was tried
};

struct IdleEntry {
    int32_t index = c_unresolvedState;
    std::string name;
};

// The axes of a camera shake, in the order of its record.
enum CameraShakeAxis : int32_t {
    CSAPitch = 0,
    CSAYaw,
    CSARoll,
    CSAUpDown,
    CSALeftRight,
    CSAInOut,
    CSACount,
};

struct CameraShake {
    bool enabled = false;
    float duration = 0.0f; // seconds; 0 or less: no limit
    // Per axis amplitude (degrees or distance) and frequency.
    float axes[CSACount][2] = {};
    float fadeInRate = 0.0f;
    float fadeOutRate = 0.0f;
    float minFactor = 0.0f;
};

class AnimationState {
public:
    static constexpr int32_t c_maxClips = 2;
    static constexpr int32_t c_shakeSlots = 2;

    AnimationState(AnimationStateMachine* machine, int32_t index, const std::string& name);

    // Adds the clip of the file to the next free group; false only when the
    // file cannot be loaded. A state holding two clips ignores the call.
    bool addAnimation(const std::string& fileName, float speed, bool looping);
    // Bounds of exactly -1 and 1 stand for unbounded ends.
    void addTransitionOne(int32_t key, float min, float max, const std::string& target);
    // The last transition's second condition, bounds as given.
    void addToLatestTransition(int32_t key, float min, float max);
    void addTransitionWhenDone(const std::string& target);
    void addIdle(const std::string& name);
    void clearAllIdles() { m_idles.clear(); }
    void addRandomTransition(const std::string& name);
    // Slots other than 0 and 1 are ignored.
    void setOtherState(int32_t slot, const std::string& name);
    int32_t getOtherState(int32_t slot);
    void setReturnToState(const std::string& name) { m_returnName = name; }
    // Speed and looping of the clip in that group, when the group has one.
    void setAnimationInfo(int32_t group, float speed, bool looping);
    void setAnimationGroup(const std::string& name);
    void setRemoveFlags(bool x, bool y, bool z);
    void setSpeed(float a, float b, float c);
    void setMorphFactor(float factor) { m_morphFactor = factor; }
    void addFlags(int32_t bits) { m_flags |= bits; }
    void setResetSkeleton() { m_resetSkeleton = true; }
    void setItemTransition() { m_itemTransition = true; }
    void setUseRandomStartTime(bool on) { m_randomStartTime = on; }
    void setSoundTrigger(int32_t trigger) { m_soundTrigger = trigger; }
    // Camera shake setters; slots other than 0 and 1 are ignored. All but
    // the duration enable the slot.
    void setCameraShakeAxis(int32_t slot, CameraShakeAxis axis, float amplitude, float frequency);
    void setCameraShakeFadeIn(int32_t slot, float rate);
    void setCameraShakeFadeOut(int32_t slot, float rate);
    void setCameraShakeMinFactor(int32_t slot, float factor);
    void setCameraShakeTimeToShake(int32_t slot, float seconds);
    // Adds the deltas to the speeds of groups 0 and 1 that exist.
    void adjustSpeeds(float delta3p, float delta1p);

    // Whether a transition tests the input (keys after a -1 not looked at).
    bool hasTransitionOn(int32_t key) const;
    // The state that input transitions, return-to and idles lead to.
    int32_t evaluateTransitions(const io::PlayerInput& inputs, float& speed1, float& speed2, float& speed3,
                                float idleTimer);
    int32_t getIdleOrReturnState(float idleTimer);
    // The state that follows once the clip time left [0, 1]; -1 for none yet.
    int32_t gotoStateWhenDone(float time, const std::string& item);

    // "<name> speed:<a>/<b>/<c>", as lists and diagnostics show a state.
    std::string getText() const;

    int32_t getIndex() const { return m_index; }
    const std::string& getName() const { return m_name; }
    const std::vector<AnimationRef>& getClips() const { return m_clips; }
    std::vector<AnimationRef>& getClips() { return m_clips; }
    const std::vector<AnimationTransition>& getTransitions() const { return m_transitions; }
    const std::vector<IdleEntry>& getIdles() const { return m_idles; }
    const std::map<std::string, int32_t>& getAnimationGroups() const { return m_animationGroups; }
    // Slot 0 or 1; any other slot answers a disabled record.
    const CameraShake& getCameraShake(int32_t slot) const;
    const float* getSpeed() const { return m_speed; }
    float getMorphFactor() const { return m_morphFactor; }
    int32_t getFlags() const { return m_flags; }
    int32_t getSoundTrigger() const { return m_soundTrigger; }
    bool getResetSkeleton() const { return m_resetSkeleton; }
    bool getItemTransition() const { return m_itemTransition; }
    bool getUseRandomStartTime() const { return m_randomStartTime; }
    bool getSpeedsChanged() const { return m_speedsChanged; }
    void setSpeedsChanged(bool changed) { m_speedsChanged = changed; }
    int32_t getReturnIndex() const { return m_returnIndex; }
    const std::string& getReturnName() const { return m_returnName; }
    const std::string& getWhenDoneName() const { return m_whenDoneName; }
    // Empty for a slot other than 0 and 1.
    const std::string& getOtherStateName(int32_t slot) const;
    const std::vector<std::string>& getRandomTransitions() const { return m_randomNames; }
    void getRemoveFlags(bool& x, bool& y, bool& z) const;

    // Everything a copy takes over (not the clips, sound trigger, reset and
    // speeds-changed flags, index, name), with oldPart replaced by newPart
    // in the names of other states (not in the random transitions).
    void copySettingsFrom(const AnimationState& source, const std::string& oldPart, const std::string& newPart);

private:
    void resolveReturnAndIdles();
    bool isDebugMode() const;
    void setCameraShakeValue(int32_t slot, float CameraShake::*field, float value, bool enable);

    int32_t m_soundTrigger = -1;
    bool m_resetSkeleton = false;
    bool m_speedsChanged = false;
    bool m_removeX = false;
    bool m_removeY = false;
    bool m_removeZ = false;
    bool m_itemTransition = false;
    bool m_randomStartTime = false;
    std::vector<std::string> m_randomNames;
    std::vector<int32_t> m_randomIndexes;
    int32_t m_flags = 0;
    AnimationStateMachine* m_machine;
    float m_morphFactor = 5.0f;
    int32_t m_returnIndex = c_unresolvedState;
    std::string m_returnName;
    CameraShake m_cameraShakes[c_shakeSlots];
    int32_t m_whenDoneIndex = c_missingState;
    std::string m_whenDoneName;
    float m_speed[3] = {1.0f, 1.0f, 1.0f};
    std::vector<IdleEntry> m_idles;
    std::vector<AnimationTransition> m_transitions;
    int32_t m_index;
    std::string m_name;
    std::vector<AnimationRef> m_clips;
    std::map<std::string, int32_t> m_animationGroups;
    std::string m_otherNames[2];
    int32_t m_otherIndexes[2] = {c_missingState, c_missingState};
};

// Replaces every occurrence of needle in subject, scanning on after each
// inserted replacement; false (subject untouched) when the subject, needle
// or replacement is empty, needle equals replacement, or nothing was found.
bool substituteAll(std::string& subject, const std::string& needle, const std::string& replacement);

} // namespace tovi::kov2::geom
