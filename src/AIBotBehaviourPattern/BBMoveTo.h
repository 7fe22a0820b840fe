/*
 * The move-to behaviour: it takes a bot to its waypoint. Its urgency is the
 * waypoint's own for the bot's position, scaled by the bot's radio state
 * (go raises it, hold position and wait silence it); its patterns turn the
 * waypoint into a path-following plan, one per vehicle kind:
 *
 *     aiSettings.setVehicleBehaviour Infantry MoveTo BBMoveTo BBPGotoWaypointInfantery
 *
 * A plan is kept while the waypoint stays unchanged, or moves its goal by
 * less than four times the bot's top speed; a changed waypoint rebuilds it.
 * Linking this library installs the behaviour and its patterns.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AIBotBehaviour/BotBehaviour.h"

namespace tovi::tw {

class BAPStatement;
class Bot;
class Waypoint;

class BBMoveTo final : public BotBehaviour {
public:
    BBMoveTo(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern, std::vector<uint8_t> bits,
             const UrgencyCurve* curve, const float* modifiers);
    float computeUrgency(int32_t bot, bool full, float weight) override;
};

// The go-to patterns' common part: keeping or dropping the running plan.
class BBPGotoWaypoints : public BotBehaviourPattern {
public:
    BAPStatement* createPlan(Bot* bot) override;

protected:
    using BotBehaviourPattern::BotBehaviourPattern;
    // The plan for the waypoint, owned by nobody yet; null for none.
    virtual BAPStatement* buildPlan(Bot* bot, Waypoint& waypoint, float speed) = 0;
    // Destroys the bot's plan (lent to the pattern) and drops it from the bot.
    void dropPlan(Bot* bot);
    // Whether a changed waypoint whose goal moved by at most four times the
    // top speed keeps the running plan.
    virtual bool keepsNearGoal() const { return true; }
};

// On foot: position (kind 1) and area (kind 2) waypoints.
class BBPGotoWaypointsInfantery final : public BBPGotoWaypoints {
public:
    explicit BBPGotoWaypointsInfantery(int32_t behaviourId);

protected:
    BAPStatement* buildPlan(Bot* bot, Waypoint& waypoint, float speed) override;
};

// In a ground vehicle: as on foot, looking ahead while it drives when its
// turn and look controls differ.
class BBPGotoWaypoints2d final : public BBPGotoWaypoints {
public:
    explicit BBPGotoWaypoints2d(int32_t behaviourId);

protected:
    BAPStatement* buildPlan(Bot* bot, Waypoint& waypoint, float speed) override;
};

// In a boat: as in a ground vehicle, stopping on an area waypoint, and
// landing on a beach-landing waypoint's zone.
class BBPGotoWaypointsBoat final : public BBPGotoWaypoints {
public:
    explicit BBPGotoWaypointsBoat(int32_t behaviourId);

protected:
    BAPStatement* buildPlan(Bot* bot, Waypoint& waypoint, float speed) override;
};

// In an aircraft: flying move-to (kind 6) and flying patrol (kind 7)
// waypoints, at their clearance; any change of the waypoint rebuilds.
class BBPGotoWaypoints3d final : public BBPGotoWaypoints {
public:
    explicit BBPGotoWaypoints3d(int32_t behaviourId);

protected:
    BAPStatement* buildPlan(Bot* bot, Waypoint& waypoint, float speed) override;
    bool keepsNearGoal() const override { return false; }
};

} // namespace tovi::tw
