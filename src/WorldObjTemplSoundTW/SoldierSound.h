/*
 * Soldier movement sounds: when a soldier's state plays a sound, and which
 * variant, chosen by the ground's material.
 *
 * The soldier's sound object holds one patch player set per state, at index
 * state - 1. The step states (stand, walk, run, landing) play the material's
 * player of their set and the two fixed layers, players 8 and 9:
 *
 *     addMaterialToSound(5, "GravelRoad");     // a level script: type 5
 *     state.setGroundMaterial(5);              // on walkable ground contact
 *     state.update(dt, soundObject, 2);        // every frame: walking
 *
 * The timings and the material table are process-wide; scripts set them
 * through the "SoldierSound" console object. Main thread only.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "WorldObjTemplTW/SoldierSoundHandler.h"

namespace tovi::tw::sound {

// Seconds between sounds of a kind and the random range added to each.
struct SoldierSoundTimings {
    float standInterval = 1.5f;
    float runInterval = 0.37f;
    float runRandom = 0.025f;
    float walkInterval = 0.66f;
    float walkRandom = 0.04f;
    float swimInterval = 0.66f;
    float swimRandom = 0.025f;
    float crouchInterval = 0.66f;
    float crouchRandom = 0.025f;
    float crawlInterval = 0.66f;
    float crawlRandom = 0.025f;
    float ladderInterval = 0.66f;
    float ladderRandom = 0.025f;
    float hitDamageInterval = 0.0f;
    float hitDamageRandom = 0.0f;
};
SoldierSoundTimings& soldierSoundTimings();

// Sound types of ground materials; 8 and 9 are the fixed layers, no type.
enum MaterialSoundType : int32_t {
    MSTSand = 0,
    MSTMetal = 1,
    MSTWood = 2,
    MSTConcrete = 3,
    MSTGrass = 4,
    MSTGravel = 5,
    MSTFrozen = 6,
    MSTMud = 7,
    MSTWater = 10,
    MSTOther = 11,
};

// The first keyword found in the name, compared with case.
int32_t classifyMaterialName(const std::string& name);
// Enters (or replaces) the material's sound type; ids are never removed.
void addMaterialToSound(uint32_t material, const std::string& name);
const std::map<uint32_t, int32_t>& getMaterialSoundTable();

// What one update decided.
struct SoldierSoundStep {
    bool plays = false;
    int32_t state = 0; // 5 after a landing
};

class SoldierSoundState final : public kov2::world::SoldierSoundHandler {
public:
    void setGroundMaterial(uint32_t material) override;
    // Decides and plays through the sound object's sets; a state without a
    // set (past the list or a null entry) plays nothing.
    void update(float seconds, kov2::world::SoundObject* sound, int32_t state) override;
    // The decision alone.
    SoldierSoundStep step(float seconds, int32_t state);

    int32_t getMaterialSoundType() const { return m_materialSoundType; }
    bool isInAir() const { return m_inAir; }

private:
    bool timed(float& timer, float& next, float interval, float random);

    float m_standTimer = 0.0f;
    float m_runTimer = 0.0f;
    float m_walkTimer = 0.0f;
    float m_swimTimer = 0.0f;
    float m_crouchTimer = 0.0f;
    float m_crawlTimer = 0.0f;
    float m_ladderTimer = 0.0f;
    float m_hitDamageTimer = 0.0f;
    float m_state26Timer = 0.0f;
    float m_landingTimer = 0.0f;
    float m_nextRun = 0.0f;
    float m_nextWalk = 0.0f;
    float m_nextSwim = 0.0f;
    float m_nextCrouch = 0.0f;
    float m_nextCrawl = 0.0f;
    float m_nextLadder = 0.0f;
    float m_nextHitDamage = 0.0f;
    int32_t m_previousState = 0;
    int32_t m_materialSoundType = MSTSand;
    bool m_grounded = true;
    bool m_inAir = false;
    bool m_groundContact = false;
};

// Installs the soldiers' maker of this behaviour (null removes it).
void installSoldierSoundMaker();
void removeSoldierSoundMaker();

} // namespace tovi::tw::sound
