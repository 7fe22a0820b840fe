/*
 * The soldier's sound-state behaviour: every tick it is given the soldier's
 * state number (the c_Sst... values), on hits, heals and state 26 at once,
 * and the ground's material on each contact with walkable ground. The sound
 * module installs the maker; without it (a dedicated server) a soldier has
 * none and its sound calls do nothing.
 */
#pragma once

#include <cstdint>

namespace tovi::kov2::world {

class SoundObject;

class SoldierSoundHandler {
public:
    virtual ~SoldierSoundHandler() = default;
    virtual void setGroundMaterial(uint32_t material) = 0;
    virtual void update(float seconds, SoundObject* sound, int32_t state) = 0;
};

// A new behaviour in its start state; null when none is installed.
using SoldierSoundHandlerMaker = SoldierSoundHandler* (*)();
void setSoldierSoundHandlerMaker(SoldierSoundHandlerMaker maker);
SoldierSoundHandler* createSoldierSoundHandler();

} // namespace tovi::kov2::world
