/*
 * The soldier's sound-state handler: every tick it is given the soldier's
 * state number (the c_Sst... values), on hits, heals and state 26 at once,
 * and the ground's material on each footstep. It plays the sound object's
 * voices by state once the game's sound engine exists; until then it takes
 * the calls and does nothing.
 */
#pragma once

#include <cstdint>

namespace tovi::kov2::world {

class SoundObject;

class SoldierSoundHandler {
public:
    void update(float, SoundObject*, int32_t) {}
    void footstep(SoundObject*, int32_t) {}
};

} // namespace tovi::kov2::world
