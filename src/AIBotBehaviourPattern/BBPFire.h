/*
 * Fire patterns turn a fire behaviour's choice (target and weapon) into a
 * plan. The base keeps the choice per bot; the infantry pattern runs a small
 * tactics machine per bot (fire from here, fire the second weapon, fire from
 * a portal, close in, or move without firing towards the target's last known
 * position, a portal's firing spot or away from its building), damped by the
 * bot's recent tactics, and builds the plan for the tactic: change weapon,
 * reload, move, aim and fire a burst, ending once the burst is fired or the
 * target is dead or gone.
 *
 *     behaviour: pattern->setTarget(bot, target, weapon, 0, 0);   // initiates it
 *     bot:       BAPStatement* plan = pattern->createPlan(bot);
 */
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "AIBotBehaviour/BotBehaviour.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2 {
class Random;
namespace world {
class IObject;
}
} // namespace tovi::kov2

namespace tovi::tw {

class BAPCondition;
class BotMain;
class Information;
class WeaponFireArm;
template <class T>
struct BAPValueHolder;

class BBPFireBase : public BotBehaviourPattern {
public:
    BBPFireBase(std::string className, int32_t behaviourId) : BotBehaviourPattern(std::move(className), behaviourId) {}
    // Stores the choice for the bot (weapon -1: the pattern chooses) and initiates the pattern.
    virtual void setTarget(int32_t bot, uint32_t target, int32_t weapon, int32_t a, int32_t b) = 0;
    // 0 for the base, 2 for ground vehicles, 5 for infantry.
    virtual int32_t getFireKind() const { return 0; }
    void setBehaviour(BotBehaviour* behaviour) { m_behaviour = behaviour; }
    BotBehaviour* getBehaviour() const { return m_behaviour; }
    uint32_t getTarget(int32_t bot) const;
    int32_t getWeapon(int32_t bot) const;

protected:
    void store(int32_t bot, uint32_t target, int32_t weapon);

    std::vector<uint32_t> m_targets;
    std::vector<int32_t> m_weapons;
    uint8_t m_fireOption1 = 0;
    uint8_t m_fireOption2 = 0;
    BotBehaviour* m_behaviour = nullptr;
};

class BBPFireInfantery : public BBPFireBase {
public:
    enum TacticKind : int32_t {
        None = 0,
        FireHere = 1,
        FireSecondary = 2,
        FirePortal = 3,
        CloseIn = 4,
        SearchLastPosition = 5,
        MoveToPortal = 6,
        MoveFromBuilding = 7,
    };
    enum TacticStep : int32_t { Start = 0, Moving = 1, BackingOff = 2, Firing = 3 };

    // The parameters of the plan built last.
    struct PlanParameters {
        uint32_t target = uint32_t(-1);
        int32_t weapon = -1;
        int32_t burst = -1;
        bool stanceFlag = false;
        int32_t stance = 0;
        bool move = false;
        bool wrapper = false;
        bool moveAndFire = false;
        bool moveToPosition = false;
        kov2::Vec3 position{0.0f, 0.0f, 0.0f};
        bool lineOfFire = false;
        bool aimAtPoint = false;
        kov2::Vec3 aimPoint{0.0f, 0.0f, 0.0f};
        float arrivalRadius = 0.0f;
    };

    struct Tactics {
        float lastPlanTime = -1.0e9f;
        int32_t kind = None;
        std::deque<int32_t> history;
        int32_t step = Start;
        float coolDownStart = 0.0f;
        float coolDownLength = 10.0f;
        kov2::Vec3 startPosition{0.0f, 0.0f, 0.0f};
        // The way into the chosen portal (against its normal) and its centre.
        kov2::Vec3 direction{0.0f, 0.0f, 0.0f};
        kov2::Vec3 portalCentre{0.0f, 0.0f, 0.0f};
        uint32_t building = uint32_t(-1);
        int32_t portal = -1;
        float fireStart = 0.0f;
        // The shots of the running plan's fire part; shared with the plan.
        std::shared_ptr<BAPValueHolder<int32_t>> shots;
    };

    // What the tactic choice looks at.
    struct Situation {
        bool primary = false;   // a first weapon for the target
        bool secondary = false; // a second one
        bool mobile = false;
        bool inView = false;
        bool targetVisible = false;
        bool secondaryPathClear = false;
        bool closeInPathClear = false;
        bool building = false;
        int32_t portals = 0;
        float coverValue = 0.0f;
        float rememberedDistance = 0.0f;
        bool coolDown = false;
    };

    // An opening of the target's building in world space; the normal points out.
    struct Portal {
        kov2::Vec3 centre{0.0f, 0.0f, 0.0f};
        kov2::Vec3 normal{0.0f, 0.0f, 1.0f};
        float right = 0.0f;
        float left = 0.0f;
    };
    // The building the target is inside.
    struct Building {
        uint32_t handle = uint32_t(-1);
        float coverValue = 0.0f;
        std::vector<Portal> portals;
    };

    explicit BBPFireInfantery(int32_t behaviourId) : BBPFireBase("BBPFireInfantery", behaviourId) {}
    int32_t getFireKind() const override { return 5; }
    void setTarget(int32_t bot, uint32_t target, int32_t weapon, int32_t a, int32_t b) override;
    BAPStatement* createPlan(Bot* bot) override;

    // The kinds in the order they are tried; each allowed kind draws once.
    static constexpr int32_t c_tacticOrder[7] = {1, 2, 3, 4, 7, 6, 5};
    // The tactic to run: the first allowed kind whose draw falls below its
    // chance; with none, the running one, or without one the first allowed.
    static int32_t chooseTactic(const Situation& situation, const Tactics& tactics, kov2::Random& random);
    // The chance of an allowed kind; -1 when the kind is not allowed.
    static float tacticChance(int32_t kind, const Situation& situation, const Tactics& tactics);
    // A target change or 5 s without a plan request starts the tactics over.
    static bool resetIfStale(Tactics& tactics, uint32_t previousTarget, uint32_t target, float now);
    // At most 8 kinds, the oldest dropped first.
    static void remember(Tactics& tactics, int32_t kind);

    // The portal of least cost for a weapon of the given ranges (the first
    // of equal costs); -1 without portals.
    static int32_t choosePortal(const std::vector<Portal>& portals, const kov2::Vec3& bot, const kov2::Vec3& target,
                                float minRange, float maxRange);
    // A spot the vehicle can stand on between the weapon's ranges in front of the portal.
    static bool firingPosition(const Portal& portal, float minRange, float maxRange, int32_t vehicle,
                               kov2::Vec3& position);
    // A spot about radius from the bot, as far from the target as the
    // pathfinding allows: tried straight away from it, then turning 15
    // degrees to either side up to 90, until one lies radius - 1 from it.
    static bool backOffPosition(const kov2::Vec3& bot, const kov2::Vec3& target, float radius, int32_t vehicle,
                                kov2::Vec3& position);
    // The first pose, lying, crouching then standing, from whose view point
    // (index pose - 1) the aim point is not hidden; 0 when it is from every one.
    static int32_t choosePose(const std::array<kov2::Vec3, 3>& viewPoints, const kov2::Vec3& aimPoint,
                              const std::vector<kov2::world::IObject*>& ignored);

    const Tactics* getTactics(int32_t bot) const;
    const PlanParameters* getParameters(int32_t bot) const;

protected:
    virtual uint32_t equipmentOf(const BotMain& bot) const;
    // The tactic to run (chooseTactic with the AI's shared generator).
    virtual int32_t chooseKind(const Situation& situation, const Tactics& tactics) const;
    // The building the target's portal passing names, when it gives cover;
    // false when the target is in none.
    virtual bool buildingOf(const Information& target, int32_t side, Building& building) const;

private:
    void ensure(int32_t bot);
    // Steps 6 to 9 of a request: the tactic's progress, the choice and the parameters; false: no plan now.
    bool updateTactics(BotMain& bot, int32_t index, const Information& soldier, const Information& target,
                       PlanParameters& parameters);
    struct TacticsRead;
    bool followTactic(const TacticsRead& read);
    Situation situationOf(const TacticsRead& read);
    bool startTactic(const TacticsRead& read, bool mobile, PlanParameters& parameters);
    BAPStatement* buildPlan(BotMain& bot, int32_t index, const Information& soldier, const PlanParameters& parameters);
    BAPStatement* buildFirePart(BotMain& bot, int32_t index, const Information& soldier, const PlanParameters& parameters,
                                WeaponFireArm& weapon);
    // Drops the bot's plan (the pattern owning it) and the values it kept.
    void dropPlan(BotMain& bot);

    std::vector<PlanParameters> m_planParameters;
    std::vector<Tactics> m_tactics;
};

} // namespace tovi::tw
