/*
 * Conditions that steer plans: if, while, wait and plan end test them, the
 * triggers press a control while one holds. Each is owned by one container;
 * the logical ones own further conditions. Objects are named by information
 * handles and looked up at each test (a stale handle reads as missing).
 *
 *     auto* ready = new BAPConAnd();
 *     ready->add(new BAPConTime(2.0f, true, true));
 *     ready->add(new BAPConObjectExists(target));
 */
#pragma once

#include <cstdint>
#include <list>

#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIKnowledge/Aimer.h"
#include "Engine/Math/Frustum.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class BAPAAimAt;
class BAPAAimAt3d;
class BAPALook;

class BAPConTrue final : public BAPCondition {
public:
    HALVO_BAP_POOLED;
    bool test(Bot*) override { return true; }
    int32_t getType() const override { return 35; }
};

class BAPConFalse final : public BAPCondition {
public:
    HALVO_BAP_POOLED;
    bool test(Bot*) override { return false; }
    int32_t getType() const override { return 6; }
};

// And, or and not: a list of owned conditions.
class BAPConList : public BAPCondition {
public:
    ~BAPConList() override;
    // Takes the condition over and appends it.
    virtual void add(BAPCondition* condition);
    const std::list<BAPCondition*>& getConditions() const { return m_conditions; }

protected:
    BAPConList() = default;
    explicit BAPConList(const std::list<BAPCondition*>& conditions);

    std::list<BAPCondition*> m_conditions;
};

// True when every condition holds (tested in order, up to the first false); empty: true.
class BAPConAnd final : public BAPConList {
public:
    BAPConAnd() = default;
    explicit BAPConAnd(const std::list<BAPCondition*>& conditions) : BAPConList(conditions) {}
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 4; }
};

// True at the first condition that holds; empty: false.
class BAPConOr final : public BAPConList {
public:
    BAPConOr() = default;
    explicit BAPConOr(const std::list<BAPCondition*>& conditions) : BAPConList(conditions) {}
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 30; }
};

// Not its one condition; a second add is ignored (the condition stays with the caller).
class BAPConNot final : public BAPConList {
public:
    BAPConNot() = default;
    explicit BAPConNot(BAPCondition* condition);
    // Takes the list's first element.
    explicit BAPConNot(const std::list<BAPCondition*>& conditions);
    HALVO_BAP_POOLED;
    void add(BAPCondition* condition) override;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 12; }
};

// A periodic timer on the AI clock: holds once every duration.
class BAPConTime final : public BAPCondition {
public:
    // Fixed rate: the next hold is one duration after the last deadline,
    // however late the test came; otherwise one duration after the test.
    // Not started: the first test starts the period.
    BAPConTime(float duration, bool fixedRate, bool started);
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 34; }

private:
    float m_duration;
    float m_deadline;
    bool m_fixedRate;
    bool m_started;
};

// One evaluation that several containers read: the owning form tests its
// condition; views made by share() return the last value it stored.
class BAPConSharedCondition final : public BAPCondition {
public:
    explicit BAPConSharedCondition(BAPCondition* condition);
    ~BAPConSharedCondition() override;
    HALVO_BAP_POOLED;

    // A new view of the same record.
    BAPConSharedCondition* share() const;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 33; }

private:
    struct Shared {
        bool last = false;
        int32_t references = 1;
    };
    // A view of the record.
    explicit BAPConSharedCondition(Shared* shared);
    BAPCondition* m_condition = nullptr;
    Shared* m_shared = nullptr;
};

// The bot within the radius of a point (3-d, or (x, z) for the 2-d form);
// a bot without information counts as arrived.
class BAPConPosition final : public BAPCondition {
public:
    BAPConPosition(const kov2::Vec3& point, float radius);
    BAPConPosition(const kov2::Vec2& point, float radius);
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 32; }

private:
    kov2::Vec3 m_point;
    float m_radiusSquared;
    bool m_flat;
};

// The handle resolves to information.
class BAPConObjectExists final : public BAPCondition {
public:
    explicit BAPConObjectExists(uint32_t target) : m_target(target) {}
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 17; }

private:
    uint32_t m_target;
};

// minimum <= distance from the bot (or a fixed point) to the target <= maximum,
// in 3-d or in the ground plane; a missing target holds.
class BAPConObjectDistance final : public BAPCondition {
public:
    BAPConObjectDistance(uint32_t target, float maximum, bool useMobilePosition, bool flat);
    BAPConObjectDistance(uint32_t target, float minimum, float maximum, bool useMobilePosition, bool flat);
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 14; }
    // Moving targets are taken at their information's position for now.
    bool usesMobilePosition() const { return m_useMobilePosition; }

private:
    uint32_t m_target;
    float m_minimumSquared;
    float m_maximumSquared;
    bool m_useMobilePosition;
    bool m_flat;
};

// As BAPConObjectDistance with a fixed point in the bot's place.
class BAPConObjectDistanceToPoint final : public BAPCondition {
public:
    BAPConObjectDistanceToPoint(const kov2::Vec3& point, uint32_t target, float maximum, bool useMobilePosition,
                                bool flat);
    BAPConObjectDistanceToPoint(const kov2::Vec3& point, uint32_t target, float minimum, float maximum,
                                bool useMobilePosition, bool flat);
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 15; }
    bool usesMobilePosition() const { return m_useMobilePosition; }

private:
    kov2::Vec3 m_point;
    uint32_t m_target;
    float m_minimumSquared;
    float m_maximumSquared;
    bool m_useMobilePosition;
    bool m_flat;
};

// The bot stands behind the target: the ground direction from the target to
// the bot against the target's forward direction is at most the cosine
// limit. A missing target holds.
class BAPConObjectBehind final : public BAPCondition {
public:
    BAPConObjectBehind(uint32_t target, float cosineLimit, bool useMobilePosition);
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 13; }
    bool usesMobilePosition() const { return m_useMobilePosition; }

private:
    uint32_t m_target;
    float m_cosineLimit;
    bool m_useMobilePosition;
};

// The target lies ahead of the point the distance in front of the bot;
// false when either record is missing.
class BAPConObjectInFront final : public BAPCondition {
public:
    BAPConObjectInFront(uint32_t target, float distance) : m_target(target), m_distance(distance) {}
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 19; }

private:
    uint32_t m_target;
    float m_distance;
};

// The target moved more than the radius from where it was at the last true
// test (the origin at first); a missing target is false.
class BAPConDistanceTo final : public BAPCondition {
public:
    BAPConDistanceTo(uint32_t target, float radius);
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 23; }

private:
    uint32_t m_target;
    float m_radiusSquared;
    kov2::Vec3 m_last;
};

// The bot inside the world's ground rectangle shrunk by the margin.
class BAPConInsideBattleZone final : public BAPCondition {
public:
    explicit BAPConInsideBattleZone(float margin) : m_margin(margin) {}
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 9; }

private:
    float m_margin;
};

// The target's health fraction at most the limit; a missing target is
// reported at Debug level and false, one without a physical plug-in false.
class BAPConObjectHealth final : public BAPCondition {
public:
    BAPConObjectHealth(uint32_t target, float limit) : m_target(target), m_limit(limit) {}
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 18; }

private:
    uint32_t m_target;
    float m_limit;
};

// The target slower than the limit; a target that does not move holds, a
// missing one does not.
class BAPConObjectSpeed final : public BAPCondition {
public:
    BAPConObjectSpeed(uint32_t target, float limit) : m_target(target), m_limit(limit) {}
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 25; }

private:
    uint32_t m_target;
    float m_limit;
};

// The bot faces within the angle of where the look wants it to (in the
// ground plane with the 2-d flag). The look belongs to the same plan.
class BAPCConLookDeviation final : public BAPCondition {
public:
    // The angle is clamped to [0, pi].
    BAPCConLookDeviation(BAPALook* look, float angle, bool flat);
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 0; }

private:
    BAPALook* m_look;
    float m_cosine;
    bool m_flat;
};

// The aim's shot passes within the radius of the target; with the wait flag
// it holds once, on the step the miss grows again after closing in.
class BAPCConPrecision final : public BAPCondition {
public:
    BAPCConPrecision(uint32_t target, const BAPAAimAt* aim, float radius, bool waitForClosest);
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 1; }

private:
    uint32_t m_target;
    const BAPAAimAt* m_aim;
    float m_radiusSquared;
    bool m_wait;
    float m_best;
};

class BAPCConPrecision3d final : public BAPCondition {
public:
    BAPCConPrecision3d(uint32_t target, const BAPAAimAt3d* aim, float radius, bool waitForClosest);
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 2; }

private:
    uint32_t m_target;
    const BAPAAimAt3d* m_aim;
    float m_radiusSquared;
    bool m_wait;
    float m_best;
};

// The aircraft's shot, or else the bomb it would drop now, passes within the radius.
class BAPCConBombPrecision3d final : public BAPCondition {
public:
    BAPCConBombPrecision3d(const BAPAAimAt3d* aim, float radius, bool waitForClosest);
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 3; }

private:
    const BAPAAimAt3d* m_aim;
    float m_radiusSquared;
    bool m_wait;
    float m_bestShot;
    float m_bestBomb;
};

// Nothing blocks the line from the bot's eye, or from the muzzle of one of
// its weapons, to the point.
class BAPConLineOfFire final : public BAPCondition {
public:
    explicit BAPConLineOfFire(const kov2::Vec3& point) : m_point(point) {}
    BAPConLineOfFire(const kov2::Vec3& point, int32_t weaponIndex)
        : m_point(point), m_weaponIndex(weaponIndex), m_fromEye(false)
    {
    }
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 11; }

private:
    kov2::Vec3 m_point;
    int32_t m_weaponIndex = -1;
    bool m_fromEye = true;
};

// An enemy unit a player occupies: the target, its primary or a secondary.
class BAPConObjectEnemyOccupied final : public BAPCondition {
public:
    explicit BAPConObjectEnemyOccupied(uint32_t target) : m_target(target) {}
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 16; }

private:
    uint32_t m_target;
};

// The target's bounding sphere lies in the bot's view: 120 degrees wide,
// 90 for a bot whose view is obstructed, out to its view distance.
class BAPConObjectInsideFrustum final : public BAPCondition {
public:
    explicit BAPConObjectInsideFrustum(uint32_t target, bool disabled = false)
        : m_target(target), m_disabled(disabled)
    {
    }
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 21; }

private:
    uint32_t m_target;
    bool m_disabled;
    bool m_built = false;
    kov2::Frustum m_frustum;
};

// The bot's sight memory holds the target in sight now.
class BAPConObjectLineOfFire final : public BAPCondition {
public:
    explicit BAPConObjectLineOfFire(uint32_t target) : m_target(target) {}
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 22; }

private:
    uint32_t m_target;
};

// A unit a player occupies; a missing target is false.
class BAPConObjectOccupied final : public BAPCondition {
public:
    explicit BAPConObjectOccupied(uint32_t target) : m_target(target) {}
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 24; }

private:
    uint32_t m_target;
};

// The weapon in hand can be aimed at the target within the aiming object's
// control limits: yaw and pitch, pitch alone or yaw alone.
class BAPConObjectValidAiming final : public BAPCondition {
public:
    enum Limits { Direction, Pitch, Yaw };
    // Aiming object 0: the bot's equipment. With holders, their validity and
    // direction stand for the aimer's solution.
    explicit BAPConObjectValidAiming(uint32_t target, uint32_t aimingObject = 0,
                                     const BAPValueHolder<bool>* valid = nullptr,
                                     const BAPValueHolder<kov2::Vec3>* direction = nullptr, Limits limits = Direction);
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 27; }

private:
    uint32_t m_target;
    uint32_t m_aimingObject;
    const BAPValueHolder<bool>* m_valid;
    const BAPValueHolder<kov2::Vec3>* m_direction;
    Limits m_limits;
    Aimer m_aimer;
};

// The bot's sight memory holds a record of the target.
class BAPConObjectVisible final : public BAPCondition {
public:
    explicit BAPConObjectVisible(uint32_t target) : m_target(target) {}
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 29; }

private:
    uint32_t m_target;
};

// Whether to fire or reload by the magazines of the held weapon: with the
// flag, whether the current magazine needs a change; without, whether the
// current magazine holds at most the holder's count.
class BAPConWeaponMagAmmo final : public BAPCondition {
public:
    BAPConWeaponMagAmmo(const BAPValueHolder<BAPWeaponRef>* weapon, const BAPValueHolder<int32_t>* rounds, bool flag)
        : m_weapon(weapon), m_rounds(rounds), m_flag(flag)
    {
    }
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 36; }

private:
    const BAPValueHolder<BAPWeaponRef>* m_weapon;
    const BAPValueHolder<int32_t>* m_rounds;
    bool m_flag;
};

// True while the weapon's heat is low: false from when it reaches the upper
// limit until it falls to the lower one.
class BAPConHysteresis final : public BAPCondition {
public:
    BAPConHysteresis(const BAPValueHolder<BAPWeaponRef>* weapon, float limit) : BAPConHysteresis(weapon, limit, limit) {}
    BAPConHysteresis(const BAPValueHolder<BAPWeaponRef>* weapon, float upper, float lower)
        : m_weapon(weapon), m_upper(upper), m_lower(lower)
    {
    }
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 39; }

private:
    const BAPValueHolder<BAPWeaponRef>* m_weapon;
    float m_upper;
    float m_lower;
    bool m_high = false;
};

namespace AI {

// Solves the aim of the shooter's weapon in hand at the target, as the
// valid-aiming condition and the aiming wrapper do: false (zero direction)
// without the records, the weapon or a solution.
bool solveAim(Aimer& aimer, Bot* bot, uint32_t shooter, uint32_t target, kov2::Vec3& direction);
// The records an aim needs: the shooter's, with ControlInfo and Armament
// plug-ins and a weapon in hand, and the target's.
bool canAim(uint32_t shooter, uint32_t target);

// The position of the bot's current equipment; false without its information.
bool botPosition(Bot* bot, kov2::Vec3& out);
bool informationPosition(uint32_t handle, kov2::Vec3& out);

} // namespace AI

} // namespace tovi::tw
