/*
 * The change-vehicle behaviour: whether a bot should get out and walk,
 * change seat, or walk to another vehicle and get in. It scores the bot's
 * equipment, the other seats of its vehicle, its own soldier and the
 * vehicles around it with the vehicle urgency calculator; when something
 * beats the equipment its urgency rises with the margin (ramped over the
 * first 10 s in an equipment), and BBPChange builds the plan that gets the
 * bot there:
 *
 *     aiSettings.setVehicleBehaviour Infantry Change BBChange BBPChange
 *
 * The chosen vehicle is held by information handle and looked up at each
 * use: a vehicle destroyed or taken by a player while the bot walks to it
 * ends the plan, and the next decision chooses again. The game lets a bot's
 * use reach only the vehicle it chose (Bot::getWantedVehicle). Linking this
 * library installs the behaviour and its pattern.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AIBotBehaviour/BotBehaviour.h"
#include "AIBotBehaviourPattern/VehicleUrgencyCalculator.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

namespace AI {
// The ground an aircraft needs ahead to take off: a box in the aircraft's
// frame, 1.5 times its width across and 1.3 times its height, reaching from
// 0.6 of its length behind it to 12 lengths ahead (its length is its box's
// x extent, its width the z extent), placed with its transform.
struct RunwayBox {
    kov2::Mat4 transform = kov2::Mat4::identity();
    kov2::Vec3 min;
    kov2::Vec3 max;
};
RunwayBox runwayBox(const kov2::BoundingBox& box, const kov2::Mat4& transform);
bool isOnRunway(const RunwayBox& runway, const kov2::Vec3& point);
// The runway's corners in the world (x and z), for the grid query around it.
void runwayExtent(const RunwayBox& runway, kov2::Vec2& min, kov2::Vec2& max);
} // namespace AI

class AIObjectUnit;
class BotMain;
class BBPChangeSeat;

class BBPChange final : public BotBehaviourPattern {
public:
    explicit BBPChange(int32_t behaviourId) : BotBehaviourPattern("BBPChange", behaviourId) {}

    // Stores the target for the next plan and initiates the pattern.
    void setChangeTarget(uint32_t target, bool sameVehicle, int32_t bot);
    uint32_t getChangeTarget(int32_t bot) const;
    bool isSameVehicle(int32_t bot) const;
    // True from c_useSeconds to c_retrySeconds after the plan first pressed
    // use for the target: the behaviour looks elsewhere meanwhile.
    bool hasGivenUp(int32_t bot, double now) const;
    // The plan presses use for its target now (the first time counts).
    void noteUse(int32_t bot, double now);

    BAPStatement* createPlan(Bot* bot) override;

    // Use is pressed no longer than this: a seat that never frees (taken
    // by another at use time) ends the plan, and the bot chooses again.
    static constexpr float c_useSeconds = 10.0f;
    static constexpr float c_retrySeconds = 40.0f;

private:
    struct PerBot {
        uint32_t target = 0;
        bool sameVehicle = false;
        double firstUse = -1.0;
    };
    std::vector<PerBot> m_perBot;
};

class BBChange : public BotBehaviour {
public:
    BBChange(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern, const UrgencyCurve* curve,
             const float* modifiers);

    float computeUrgency(int32_t bot, bool full, float weight) override;
    void resetBot(int32_t bot) override;
    // The handle of the equipment chosen for the bot; 0 for none.
    uint32_t getTarget(int32_t bot) const;

    // Vehicles are looked for this far around the bot.
    static constexpr float c_searchRange = 100.0f;

    // What the behaviour reads of one equipment record.
    struct Equipment {
        bool soldier = false;
        bool aircraft = false;
        bool naval = false;
        bool ground = false;
        bool mobile = false;
        bool primary = true;
        bool tilted = false;
        // A player holds it (its Unit plug-in answers).
        bool occupied = false;
        int32_t ownerSide = 0;
        kov2::Vec3 position;
        // The handle of its primary for the side (its own for a primary).
        uint32_t primaryHandle = 0;
        // The primary's other seats and weapons.
        std::vector<uint32_t> seats;
    };

protected:
    // For the change behaviours built on this one.
    BBChange(const char* className, int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
             const UrgencyCurve* curve, const float* modifiers);
    // The combat and transport weights from the bot's two needs.
    virtual VehicleUrgencyCalculator::Weights weightsOf(const BotMain& bot) const;
    VehicleUrgencyCalculator::Context contextFor(int32_t botIndex, BotMain& bot, uint32_t equipment) const;
    uint32_t& entry(std::vector<uint32_t>& values, int32_t bot) const;
    mutable std::vector<uint32_t> m_targets;

    // What a change of seats in the bot's vehicle starts from.
    struct SeatChange {
        BotMain* bot = nullptr;
        // The bot's seat and the vehicle (the primary) it belongs to.
        uint32_t equipment = 0;
        uint32_t vehicle = 0;
        Equipment seat;
        Equipment primary;
        // The radio's call to get out, and the factor of an order to change.
        float radio = 1.0f;
        float order = 1.0f;
    };
    // No change for the bot: the pattern withdrawn, no target, urgency 0.
    float stopSeatChange(int32_t botIndex, BotBehaviourPattern* pattern);
    // False when the bot has no seat to change from (asserted where its
    // records are missing); the caller then stops.
    bool startSeatChange(int32_t botIndex, SeatChange& out) const;
    // Hands the change on to the pattern: a seat of the same vehicle, which
    // becomes the target, or getting out of the handle's seat (no target);
    // reselectable when the target is new.
    float commitChange(int32_t botIndex, BBPChangeSeat& pattern, uint32_t handle, bool sameVehicle, float urgency);

    // The world as the behaviour sees it; tests give their own.
    virtual BotMain* botOf(int32_t bot) const;
    virtual double now() const;
    // The bot's current equipment handle; 0 for none.
    virtual uint32_t equipmentOf(const BotMain& bot) const;
    // False for a stale handle.
    virtual bool describe(uint32_t handle, int32_t side, Equipment& out) const;
    virtual float score(uint32_t vehicle, bool otherVehicle, const VehicleUrgencyCalculator::Context& context) const;
    // Unit handles within the search range.
    virtual void findVehicles(const kov2::Vec3& position, int32_t side, std::vector<uint32_t>& out) const;
    // The radio's level of a message for the bot.
    virtual float radioLevel(int32_t kind, int32_t bot) const;
    // Whether nothing that moves (but soldiers and ships) stands on the
    // aircraft's runway; an aircraft is taken only then.
    virtual bool isRunwayClear(uint32_t aircraft, int32_t side) const;

private:
    float fullUpdate(int32_t botIndex, BotMain& bot, float weight);
    float cheapUpdate(int32_t botIndex, BotMain& bot, float weight);
    float choose(int32_t botIndex, BotMain& bot, uint32_t best, bool sameVehicle, float urgency);
    float giveUp(int32_t botIndex, BotMain* bot);
    float radioFactor(const Equipment& equipment, int32_t bot) const;
    static float classFactor(const Equipment& equipment, bool flag);
    BBPChange* changePattern() const;

    // Per bot: the soldier last seen on foot.
    mutable std::vector<uint32_t> m_soldiers;
    mutable std::vector<uint32_t> m_scratch;
};

// For vehicles whose seats change without walking: it compares the seats
// of the bot's vehicle (switching with the seat key) and leaves the vehicle
// when a teammate asked for it (urgency 6) or when the bot is far from the
// action with no combat need (urgency 2); leaving waits two seconds.
// The teleport and landing-craft changes: a target per bot, and plans
// wrapped so that the next request recognises a running one.
class BBPChangeSeat : public BotBehaviourPattern {
public:
    void setChangeTarget(uint32_t target, bool sameVehicle, int32_t bot);
    uint32_t getChangeTarget(int32_t bot) const;
    bool isSameVehicle(int32_t bot) const;

protected:
    BBPChangeSeat(const char* name, int32_t behaviourId) : BotBehaviourPattern(name, behaviourId) {}
    // The bot's running plan while it still changes to the target; otherwise
    // the old plan goes and the answer is null.
    BAPStatement* keepRunningChange(BotMain& bot, uint32_t target);
    // The unit plug-in of the target's record; null (asserted) without one.
    const AIObjectUnit* targetUnit(uint32_t target);
    // The parallel part wrapped as the change to the target, owned by this.
    BAPStatement* wrapChange(BAPStatement* child, uint32_t target, Bot* bot);
    // What a plan request is for: the bot, his target and its unit plug-in;
    // without the unit no new plan is made, and the answer is the running
    // change (or none).
    struct ChangeRequest {
        BotMain* bot = nullptr;
        int32_t index = -1;
        uint32_t target = 0;
        const AIObjectUnit* unit = nullptr;
        BAPStatement* answer = nullptr;
    };
    ChangeRequest requestOf(Bot* rawBot);

private:
    std::vector<std::pair<uint32_t, bool>> m_perBot;
};

class BBPChangeTeleport final : public BBPChangeSeat {
public:
    explicit BBPChangeTeleport(int32_t behaviourId) : BBPChangeSeat("BBPChangeTeleport", behaviourId) {}
    BAPStatement* createPlan(Bot* bot) override;
};

class BBChangeTeleport : public BBChange {
public:
    BBChangeTeleport(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                     const UrgencyCurve* curve, const float* modifiers);
    // Ignores the weight the bot passes.
    float computeUrgency(int32_t bot, bool full, float weight) override;
};

// For bots riding a craft to a shore or landing zone: it picks the best
// seat of the craft, and gets the bot out (urgency 4) once the craft rests
// in a landing zone, tips, or sits in deep water near land; a teammate
// contact on the craft gives urgency 6.
class BBPChangeLandingCraft final : public BBPChangeSeat {
public:
    explicit BBPChangeLandingCraft(int32_t behaviourId) : BBPChangeSeat("BBPChangeLandingCraft", behaviourId) {}
    BAPStatement* createPlan(Bot* bot) override;
};

class BBChangeLandingCraft : public BBChange {
public:
    BBChangeLandingCraft(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                         const UrgencyCurve* curve, const float* modifiers);
    // Ignores the weight the bot passes.
    float computeUrgency(int32_t bot, bool full, float weight) override;

    // Where the craft is, as the landing test reads it.
    struct Landing {
        bool inZone = false;
        bool grounded = false;
        float speed = 0.0f;
        float terrainHeight = 0.0f;
        float waterHeight = -1.0e30f;
        // The up axis's vertical part and its product with the terrain normal.
        float upVertical = 1.0f;
        float upOnNormal = 1.0f;
    };

protected:
    virtual bool readLanding(uint32_t vehicle, Landing& out) const;
};

} // namespace tovi::tw
