/*
 * The animation state machine: the one process-wide list of named animation
 * states (AnimationState.h) that every animated object walks through, and
 * the owner of every clip they play. Content scripts build it through the
 * console object "AnimationStateMachine" ("init" makes it, "createState"
 * adds a state and makes it active, the other commands fill the active
 * state); objects follow it with an AnimationStateInstance each:
 *
 *     AnimationStateMachine* machine = getAnimationStateMachine();   // null before "init"
 *     int32_t run = machine ? machine->findState("Lb_Run", false) : -1;
 *
 * State names compare without regard to case in findState, with case in
 * setActiveState. Clips load once per file name (with case) and live as
 * long as the machine. Once a cache file ("cache/animationCache.dat", the
 * clip names alone) has been read, every clip is empty and no clip file is
 * loaded for the rest of the run.
 *
 * The copy, speed tweaking and cache operations serve the people who write
 * the animation scripts: copyState derives a family of states by replacing
 * part of the names, the tweaking scripts write tuned speeds back as
 * console lines.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/BoneAnimation/AnimationState.h"
#include "Engine/Core/StringUtil.h"

namespace tovi::kov2::geom {

class AnimationStateMachine {
public:
    static constexpr const char* c_cacheFile = "cache/animationCache.dat";
    static constexpr const char* c_tweak1pFile = "Animations/1pAnimationsTweaking.con";
    static constexpr const char* c_tweak3pFile = "Animations/3pAnimationsTweaking.con";
    static constexpr const char* c_tweakMiscFile = "Animations/MiscAnimationsTweaking.con";
    // A speed of this value leaves a clip's speed as it is.
    static constexpr float c_keepSpeed = 4711.0f;

    AnimationStateMachine();
    ~AnimationStateMachine();
    AnimationStateMachine(const AnimationStateMachine&) = delete;
    AnimationStateMachine& operator=(const AnimationStateMachine&) = delete;

    // Destroys the machine (states, clips) and makes an empty one.
    static void recreate();
    // Destroys the machine; getAnimationStateMachine is null again.
    static void destroy();

    // Appends a state and makes it active; a name that exists is an Error
    // and the name keeps its first state.
    void createState(const std::string& name);
    // Index by name (any case), or -1; a missing name is a Warning in debug
    // mode when logMissing is set.
    int32_t findState(const std::string& name, bool logMissing) const;
    AnimationState* getState(int32_t index);
    int32_t getStateCount() const { return static_cast<int32_t>(m_states.size()); }
    // The first state of exactly that name becomes active.
    void setActiveState(const std::string& name);
    // The active state; with no states at all a Warning and null.
    AnimationState* getActiveState();
    // The clip of the file, loaded on first use; null when not found.
    LoadedAnimation* loadAnimation(const std::string& fileName);
    // The symbol's first character maps to the newest state.
    void addSpeakConnectionSymbol(const std::string& symbol);
    // The state of character c, or 0 outside 0 to 255.
    int32_t getSpeakSymbolState(int32_t c) const;
    // Every state as a Warning, in its text form.
    void list() const;
    // Creates or empties the file and writes nothing.
    void saveAll(const std::string& fileName) const;

    void setDebugMode(bool on) { m_debugMode = on; }
    bool isDebugMode() const { return m_debugMode; }

    // Adds a copy of the active state whose name has oldPart replaced by
    // newPart; its clips' files get oldPart replaced by part3p and part1p.
    void copyState(const std::string& newPart, const std::string& oldPart, const std::string& part3p, float speed3p,
                   const std::string& part1p, float speed1p);
    // copyState with the active state's own clip speeds.
    void copyState2(const std::string& newPart, const std::string& oldPart);
    // c_keepSpeed leaves a speed as it is.
    void setAnimationSpeed(const std::string& stateName, float speed3p, float speed1p);
    void set1pAnimationSpeed(const std::string& stateName, float speed);
    void set3pAnimationSpeed(const std::string& stateName, float speed);
    // Writes the three tweaking scripts below the working folder.
    void writeAnimationSpeedChanges();
    void saveAnimationCache() const;
    void loadAnimationCache();

    const std::vector<std::unique_ptr<LoadedAnimation>>& getLoadedAnimations() const { return m_loadedAnimations; }

private:
    // Writes one tweaking script; false when the file could not be written.
    bool writeTweakingScript(const std::string& fileName);
    // Takes the newest state away again (a copy that ended with no clip).
    void removeLastState();

    std::vector<std::unique_ptr<LoadedAnimation>> m_loadedAnimations;
    bool m_debugMode = false;
    std::vector<std::unique_ptr<AnimationState>> m_states;
    int32_t m_speakSymbols[256];
    std::map<std::string, int32_t, StringLessNoCase> m_stateIndexes;
    int32_t m_activeIndex = -1;
};

// The machine, or null before the first "init".
AnimationStateMachine* getAnimationStateMachine();

// Whether a cache file was read in this run (then no clip file loads).
bool isAnimationCacheRead();
// Forgets that a cache file was read; for tests, which load clips again.
void resetAnimationCacheRead();

} // namespace tovi::kov2::geom
