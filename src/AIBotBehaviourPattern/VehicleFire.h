/*
 * Fire behaviours of vehicle crews. The ground pattern (`BBPFire2d`) puts a
 * tank, armoured car or fixed gun in one of four fire states (close in,
 * fire at a visible target, fire on a ballistic path, give up) and builds
 * the plan of that state; the large-bore behaviour prefers vehicles whose
 * crews threaten the bot and also looks at enemy units beyond its sight;
 * the guided behaviour scores every enemy unit within 850; the artillery
 * driver brings a vehicle whose gun sits on a secondary object into range
 * and holds it still while the gunner aims, or backs away when the target
 * is inside the gun's minimum range.
 *
 *     aiSettings.setVehicleBehaviour Tank Fire BBFireLargeBore BBPFire2d
 *
 * The scoring rules are free functions so that their limits can be checked
 * without a world.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "AIBotBehaviour/BotBehaviour.h"
#include "AIBotBehaviourPattern/BBPFire.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class AIObjectArmament;
class BBFireUnarmed;
class BotMain;
class Information;
class WeaponFireArm;

namespace fireplan {
struct Context;
}

namespace AI {

enum GroundFireState : int32_t {
    GFSCloseIn = 0,
    GFSVisible = 1,
    GFSBallistic = 2,
    GFSGiveUp = 3,
};

// Beyond 0.95 of the range a mobile vehicle closes in and a fixed one gives
// up; within it a visible target is fired at, a hidden one on a clear
// ballistic path too, otherwise as beyond.
int32_t groundFireState(float distance, float maxRange, bool mobile, bool visible, bool ballisticClear);
// How far from the target a shot may pass; 0 when the weapon's range has
// no span (minimum not below maximum): such a weapon is not fired.
float vehicleMissRadius(float distance, float minRange, float maxRange, float targetSize, bool airTarget,
                        bool strongTarget);
// The large-bore distance factors (1 - Y): sighted targets fade out at two
// thirds of the range, units found nearby at 1.5 times it; 0 without range.
float largeBoreSightedFactor(float distance, float maxRange);
float largeBoreNearbyFactor(float distance, float maxRange);
// A weapon's worth e / (10 / n + 1) with n its counted rounds; 0 below one round.
float guidedWeaponValue(float effectiveness, int32_t rounds);

// What the hit factor of the guided and aircraft behaviours reads.
struct HitFactorInputs {
    bool ownAir = false;
    bool targetAir = false;
    bool antiAircraft = false;
    bool targetMobile = false;
    float distance = 0.0f;
    float maxRange = 0.0f;
    float targetSpeed = 0.0f;
    float targetMaxSpeed = 0.0f;
    float ownMaxSpeed = 0.0f;
    kov2::Vec3 direction;      // unit, from the bot to the target
    kov2::Vec3 targetVelocity;
    kov2::Vec3 ownVelocity;
};
float guidedHitFactor(const HitFactorInputs& in);
// The hit factor's inputs for own firing the armament at the enemy in the
// direction (a unit vector).
HitFactorInputs hitInputs(const Information& own, const Information& enemy, const AIObjectArmament& armament,
                          float distance, float maxRange, const kov2::Vec3& direction);
// Effectiveness of the armament against the type: the best weapon (first of
// the greatest value), its value and the longest range. With minRangeFrom,
// a weapon whose minimum range exceeds the distance is worth nothing.
struct WeaponChoice {
    int32_t weapon = -1;
    float value = 0.0f;
    float maxRange = 0.0f;
};
WeaponChoice scoreWeapons(const AIObjectArmament& armament, int32_t enemyType, const Information* minRangeFrom,
                          float distance);
// The guided pattern's states: 1 within 0.95 of the range, else 0 when
// mobile, 3 when not (the artillery pattern shares 0 and 1).
int32_t guidedFireState(float distance, float maxRange, bool mobile);
// Inside the gun's minimum range plus half a metre.
bool artilleryTooClose(float distance, float minRange);
// Where the artillery vehicle backs off to: the farthest of the probed
// points around the target (angles 0, 15, -15, 30 ... up to 90 degrees)
// at 2 r_min + 5; the bot's own position when no probe succeeds. probe
// traces from the bot towards a point and gives where the trace ends.
using RetreatProbe = bool (*)(const kov2::Vec3& from, const kov2::Vec3& towards, kov2::Vec3& end, void* context);
kov2::Vec3 artilleryRetreatPoint(const kov2::Vec3& bot, const kov2::Vec3& target, float minRange,
                                 RetreatProbe probe, void* context);

} // namespace AI

// The ground vehicles' fire pattern.
class BBPFire2d : public BBPFireBase {
public:
    explicit BBPFire2d(int32_t behaviourId, const char* className = "BBPFire2d")
        : BBPFireBase(className, behaviourId)
    {
    }
    int32_t getFireKind() const override { return 2; }
    void setTarget(int32_t bot, uint32_t target, int32_t weapon, int32_t a, int32_t b) override;
    // Strong targets were found among enemy units near the bot: a wider
    // miss radius, and the aim takes their true position.
    void setTargetWithFlag(int32_t bot, uint32_t target, int32_t weapon, int32_t a, int32_t b, uint8_t strong);
    bool isStrongTarget(int32_t bot) const;
    BAPStatement* createPlan(Bot* bot) override;
    // The state the last request found for the bot (-1 none).
    int32_t getLastState(int32_t bot) const;

protected:
    virtual uint32_t equipmentOf(const BotMain& bot) const;
    void remember(int32_t bot, int32_t state);

    // What every request starts from.
    struct Request {
        BotMain* bot = nullptr;
        int32_t index = -1;
        uint32_t targetHandle = uint32_t(-1);
        Information* vehicle = nullptr;
        Information* target = nullptr;
    };
    // Initiated for a BotMain, its controls released (the look too with
    // releaseLook), the vehicle's and target's records found ("No target"
    // without them); false: no plan.
    bool beginRequest(Bot* rawBot, bool releaseLook, const char* source, Request& out);
    // The armament's weapon for the distance, made the active one with
    // select; null (logged "No adequate weapon!") when none serves.
    WeaponFireArm* chooseWeapon(const Request& request, AIObjectArmament& armament, const Information& holder,
                                float distance, bool select, const char* source, int32_t& weaponIndex);
    // Records the request's state and keeps the bot's running plan when
    // mayKeep and it still fits (`kept`); else drops it and, for GFSGiveUp,
    // gives the target up. False: no new plan follows.
    bool settlePlan(const Request& request, int32_t state, bool mayKeep, BAPStatement*& kept);
    // The plan context of a request and its chosen weapon.
    fireplan::Context contextOf(const Request& request, int32_t weaponIndex, WeaponFireArm& weapon);

private:
    std::vector<uint8_t> m_strongTarget;
    std::vector<int32_t> m_lastState;
};

// The guided weapons' pattern: fire within 0.95 of the range, else approach or give up.
class BBPFireGuided : public BBPFire2d {
public:
    explicit BBPFireGuided(int32_t behaviourId) : BBPFire2d(behaviourId, "BBPFireGuided") {}
    int32_t getFireKind() const override { return 6; }
    BAPStatement* createPlan(Bot* bot) override;
};

// The artillery driver's pattern: the gun sits on the first secondary object.
class BBPFire2dDriver : public BBPFire2d {
public:
    explicit BBPFire2dDriver(int32_t behaviourId) : BBPFire2d(behaviourId, "BBPFire2dDriver") {}
    int32_t getFireKind() const override { return 3; }
    BAPStatement* createPlan(Bot* bot) override;
    bool getTooClose(int32_t bot) const;

private:
    std::vector<uint8_t> m_tooClose;
};

// Shared by the vehicle fire behaviours: per-bot target and weapon and the bot lookup.
class VehicleFireBehaviour : public BotBehaviour {
public:
    VehicleFireBehaviour(const char* className, int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                         std::vector<uint8_t> bitPositions, const UrgencyCurve* curve, const float* modifiers);
    void resetBot(int32_t bot) override;
    uint32_t getTarget(int32_t bot) const;
    int32_t getWeapon(int32_t bot) const;
    // A pattern this behaviour reports to without owning it (the artillery driver's gunner).
    void useFirePattern(BBPFireBase* pattern) { m_sharedPattern = pattern; }

protected:
    virtual BotMain* botAt(int32_t index) const;
    virtual uint32_t equipmentOf(const BotMain& bot) const;
    BBPFireBase* firePattern() const;
    void ensure(int32_t index);
    // Sizes the per-bot records for the index and gives its bot; null, reported
    // at the caller's source and line, when that is no main bot.
    BotMain* mainBotAt(int32_t index, const char* source, int line);
    // The cheap update every fire behaviour shares.
    float cheapUpdate(BotMain& bot, int32_t index);
    // The urgency of a fire behaviour with a full update of its own: none for
    // a negative index, the target dropped without a main bot (reported at the
    // caller's source and line), else the full update or the cheap one.
    template <class FullUpdate>
    float urgencyOf(int32_t index, bool full, const char* source, int line, FullUpdate fullUpdate)
    {
        if (index < 0)
            return 0.0f;
        BotMain* bot = mainBotAt(index, source, line);
        if (bot == nullptr)
            return dropTarget(nullptr, index);
        return full ? fullUpdate(*bot) : cheapUpdate(*bot, index);
    }
    float dropTarget(BotMain* bot, int32_t index);
    // Hands target and weapon on; strong reaches the ground pattern only.
    void commitTarget(BotMain& bot, int32_t index, int32_t weapon, int32_t a, int32_t b, uint8_t strong);

    // What a full update's candidates leave: the best primary one (the
    // first of equal scores), the previous target's score, the best secondary one.
    struct Scan {
        uint32_t previous = uint32_t(-1);
        int32_t previousWeapon = -1;
        bool previousSeen = false;
        float previousScore = 0.0f;
        float best = 0.0f;
        uint32_t bestHandle = uint32_t(-1);
        int32_t bestWeapon = -1;
        uint8_t bestStrong = 0;
        float secondary = 0.0f;
        uint32_t secondaryHandle = uint32_t(-1);
        int32_t secondaryWeapon = -1;
        uint8_t secondaryStrong = 0;
        void primary(uint32_t handle, float score, int32_t weapon, uint8_t strong);
        void second(uint32_t handle, float score, int32_t weapon, uint8_t strong);
    };
    Scan startScan(int32_t index) const;
    // A primary best: the previous target stays while the best scores less
    // than 1.2 times it; urgency curve(2 B) x radio x weight.
    float commitPrimary(BotMain& bot, int32_t index, float weight, Scan& scan);
    // A secondary choice: urgency curve(2 x sum) x value x radio, the order factor in place.
    float commitSecondary(BotMain& bot, int32_t index, uint32_t handle, int32_t weapon, int32_t option,
                          uint8_t strong, float sum, float value);

    std::vector<uint32_t> m_targets;
    std::vector<int32_t> m_weapons;

private:
    BBPFireBase* m_sharedPattern = nullptr;
};

class BBFireLargeBore : public VehicleFireBehaviour {
public:
    BBFireLargeBore(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                    std::vector<uint8_t> bitPositions, const UrgencyCurve* curve, const float* modifiers,
                    bool useSecondaryArmament = false);
    float computeUrgency(int32_t bot, bool full, float weight) override;
    // The full update with the weapons of the equipment's record (or its
    // first secondary object's) and movement by mobile.
    float evaluate(BotMain& bot, int32_t index, float weight, const Information* equipment, bool mobile);
    void markObject(uint32_t handle, float time) { m_objectTimes[handle] = time; }

private:
    bool m_useSecondaryArmament;
    float m_lastCleanUpTime = 0.0f;
    std::map<uint32_t, float> m_objectTimes;
};

class BBFireGuided : public VehicleFireBehaviour {
public:
    BBFireGuided(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                 std::vector<uint8_t> bitPositions, const UrgencyCurve* curve, const float* modifiers);
    float computeUrgency(int32_t bot, bool full, float weight) override;

private:
    float fullUpdate(BotMain& bot, int32_t index, float weight);
};

class BBFireArtilleryDriver final : public VehicleFireBehaviour {
public:
    BBFireArtilleryDriver(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                          std::vector<uint8_t> bitPositions, const UrgencyCurve* curve, const float* modifiers);
    ~BBFireArtilleryDriver() override;
    float computeUrgency(int32_t bot, bool full, float weight) override;
    BBFireLargeBore& getGunner() { return *m_gunner; }

private:
    std::unique_ptr<BBFireUnarmed> m_fallback;
    std::unique_ptr<BBFireLargeBore> m_gunner;
};

} // namespace tovi::tw
