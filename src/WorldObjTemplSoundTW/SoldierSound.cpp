/*
 * Decides once per update whether a soldier's state makes a sound, then plays it on the soldier's
 * sound object. The decision uses one timer per repeating state, the previous state and an in-air
 * flag, and is made apart from playing, so timers run on without a sound object. Ground contact
 * has to be reported before the update it belongs to, because each update uses up the contact. The
 * material found then stays in force until a listed material replaces it.
 */
#include "WorldObjTemplSoundTW/SoldierSound.h"

#include <array>
#include <cstdlib>
#include <new>

#include "TWSoundEngine/PatchPlayer.h"
#include "WorldObjTemplSoundTW/SoundObject.h"

namespace tovi::tw::sound {

namespace {

std::map<uint32_t, int32_t> g_materialSoundTable;

constexpr int32_t c_stateStand = 1;
constexpr int32_t c_stateWalk = 2;
constexpr int32_t c_stateRun = 3;
constexpr int32_t c_stateJump = 4;
constexpr int32_t c_stateLanding = 5;
constexpr int32_t c_stateCrouchMove = 8;
constexpr int32_t c_stateCrawlMove = 11;
constexpr int32_t c_stateSwim = 13;
constexpr int32_t c_stateFallingHigh = 17;
constexpr int32_t c_stateHitDamage = 19;
constexpr int32_t c_stateClimbLadder = 23;
constexpr int32_t c_stateAlways = 24;
constexpr int32_t c_stateClientEvent = 26;

constexpr float c_landingInterval = 1.0f;
constexpr float c_clientEventInterval = 3.0f;
// Sets are indexed by state - 1, so the falling state 17 has its set at 16.
constexpr int c_fallingSet = c_stateFallingHigh - 1;
// The step layers every step variant plays with.
constexpr int c_layerA = 8;
constexpr int c_layerB = 9;

// From 0 to 1 with both ends included; the modulo keeps that range where RAND_MAX is larger than
// 32767.
float randomUnit() { return float(std::rand() % 32768) / 32767.0f; }

kov2::world::SoldierSoundHandler* makeSoldierSoundState() { return new (std::nothrow) SoldierSoundState(); }

} // namespace

SoldierSoundTimings& soldierSoundTimings()
{
    static SoldierSoundTimings timings;
    return timings;
}

// The list order decides when a name holds several keywords: "MetalSand" gives MSTSand because
// "Sand" is tried first. A lower-case "sand" matches nothing and gives MSTOther.
int32_t classifyMaterialName(const std::string& name)
{
    static const std::array<std::pair<const char*, int32_t>, 9> keywords{{
        {"Sand", MSTSand},
        {"Metal", MSTMetal},
        {"Wood", MSTWood},
        {"Concrete", MSTConcrete},
        {"Grass", MSTGrass},
        {"Gravel", MSTGravel},
        {"Frozen", MSTFrozen},
        {"Mud", MSTMud},
        {"Water", MSTWater},
    }};
    for (const auto& [word, type] : keywords)
        if (name.find(word) != std::string::npos)
            return type;
    return MSTOther;
}

void addMaterialToSound(uint32_t material, const std::string& name)
{
    g_materialSoundTable[material] = classifyMaterialName(name);
}

const std::map<uint32_t, int32_t>& getMaterialSoundTable() { return g_materialSoundTable; }

void SoldierSoundState::setGroundMaterial(uint32_t material)
{
    // A material missing from the table keeps the last known type but still counts as contact, so
    // a landing on it is noticed.
    auto found = g_materialSoundTable.find(material);
    if (found != g_materialSoundTable.end())
        m_materialSoundType = found->second;
    m_groundContact = true;
}

bool SoldierSoundState::timed(float& timer, float& next, float interval, float random)
{
    // The limit starts at 0, so the first call after any time has passed plays. Later limits are
    // drawn anew: walking with 0.66 and 0.04 waits 0.66 to 0.70 seconds. The timer restarts from
    // zero, so time beyond the limit is dropped.
    if (!(timer > next))
        return false;
    timer = 0.0f;
    next = interval + randomUnit() * random;
    return true;
}

SoldierSoundStep SoldierSoundState::step(float seconds, int32_t state)
{
    // Timers advance in every state, so one that has been idle is usually past its limit and its
    // state sounds at once when entered.
    for (float* timer : {&m_standTimer, &m_runTimer, &m_walkTimer, &m_swimTimer, &m_crouchTimer, &m_crawlTimer,
                         &m_ladderTimer, &m_hitDamageTimer, &m_state26Timer, &m_landingTimer})
        *timer += seconds;
    // Contact after a jump turns this step into a landing, whatever state was passed in. The jump
    // itself sets m_inAir further down, so contact reported for the take-off step cannot end it.
    if (m_inAir && m_groundContact) {
        m_inAir = false;
        state = c_stateLanding;
    }
    // Contact counts for one step; without a new report a later jump would seem to land at once.
    m_groundContact = false;

    const SoldierSoundTimings& t = soldierSoundTimings();
    bool plays = false;
    switch (state) {
    case 0:
        m_grounded = true;
        break;
    case c_stateStand:
        m_grounded = true;
        // Standing sounds only on entry. An entry within the interval stays silent for good, since
        // the next step already sees standing as the previous state.
        if (state != m_previousState && m_standTimer > t.standInterval) {
            plays = true;
            m_standTimer = 0.0f;
        }
        break;
    case c_stateWalk:
        if (!m_inAir) {
            m_grounded = true;
            plays = timed(m_walkTimer, m_nextWalk, t.walkInterval, t.walkRandom);
        }
        break;
    case c_stateRun:
        if (!m_inAir) {
            m_grounded = true;
            plays = timed(m_runTimer, m_nextRun, t.runInterval, t.runRandom);
        }
        break;
    case c_stateLanding:
        m_grounded = true;
        // The timer starts at zero, so a landing in the first second is silent.
        if (m_landingTimer > c_landingInterval) {
            plays = true;
            m_landingTimer = 0.0f;
        }
        break;
    case c_stateCrouchMove:
        m_grounded = true;
        plays = timed(m_crouchTimer, m_nextCrouch, t.crouchInterval, t.crouchRandom);
        break;
    case c_stateCrawlMove:
        m_grounded = true;
        plays = timed(m_crawlTimer, m_nextCrawl, t.crawlInterval, t.crawlRandom);
        break;
    case c_stateSwim:
        m_grounded = true;
        plays = timed(m_swimTimer, m_nextSwim, t.swimInterval, t.swimRandom);
        break;
    case c_stateHitDamage:
        m_grounded = true;
        plays = timed(m_hitDamageTimer, m_nextHitDamage, t.hitDamageInterval, t.hitDamageRandom);
        break;
    case c_stateClimbLadder:
        m_grounded = true;
        plays = timed(m_ladderTimer, m_nextLadder, t.ladderInterval, t.ladderRandom);
        break;
    case c_stateClientEvent:
        m_grounded = true;
        if (m_state26Timer > c_clientEventInterval) {
            plays = true;
            m_state26Timer = 0.0f;
        }
        break;
    case c_stateAlways:
        plays = true;
        break;
    default:
        // Remaining states sound once, on the change into them. A jump takes off only from a
        // grounded state.
        plays = state != m_previousState;
        if (plays && state == c_stateJump && m_grounded) {
            m_inAir = true;
            m_grounded = false;
        }
        break;
    }
    // Stores the replaced state: after a landing 5 is remembered, so standing next counts as newly
    // entered.
    m_previousState = state;
    return {plays, state};
}

void SoldierSoundState::update(float seconds, kov2::world::SoundObject* sound, int32_t state)
{
    const SoldierSoundStep decided = step(seconds, state);
    auto* object = dynamic_cast<SoundObject*>(sound);
    if (!decided.plays || object == nullptr)
        return;
    // The falling sound is ended by the next state that plays, not by the first one decided; a
    // walk step still waiting for its timer leaves it sounding.
    if (decided.state != c_stateFallingHigh)
        if (PatchPlayerSet* falling = object->getPatchSet(c_fallingSet))
            falling->releaseAll();
    // A state from a peer or a template with fewer scripts may have no set.
    if (decided.state <= 0)
        return;
    PatchPlayerSet* set = object->getPatchSet(decided.state - 1);
    if (set == nullptr)
        return;
    switch (decided.state) {
    case c_stateStand:
    case c_stateWalk:
    case c_stateRun:
    case c_stateLanding:
        set->play(m_materialSoundType);
        set->play(c_layerA);
        set->play(c_layerB);
        break;
    case c_stateClimbLadder:
        // A ladder ignores the ground material and takes player 0.
        set->play(0);
        set->play(c_layerA);
        set->play(c_layerB);
        break;
    default:
        set->playAll();
        break;
    }
}

void installSoldierSoundMaker() { kov2::world::setSoldierSoundHandlerMaker(&makeSoldierSoundState); }

void removeSoldierSoundMaker() { kov2::world::setSoldierSoundHandlerMaker(nullptr); }

} // namespace tovi::tw::sound
