/*
 * The actions that move a bot or turn its view: move to a position (direct,
 * along a searched path, in 3-d for aircraft, along a direction), move to an
 * object, look and turn, roll, and the soldier's pose. Their own execute
 * fails and finishes: the interpreter entry of the bot's vehicle kind reads
 * their parameters and drives the input channels. Each owns its end
 * condition.
 *
 *     auto* move = new BAPAMoveToFinding(bot, goal, speed, speed, new BAPConFalse, mask, bot, true, radius);
 *     if (!move->isValid()) ...          // no path: the entry ends the action
 *
 * The path itself lives in the bot's path caches; destroying an action does
 * not cancel it.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "AIBotActionPlan/BAPMovementAccess.h"
#include "AIBotActionPlan/BotScript.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

namespace AI {
// Where the ray from p (inside [min, max] in x and z, borders included) in
// direction d leaves the rectangle; false for p outside or no crossing.
bool rayExitPoint(const kov2::Vec2& min, const kov2::Vec2& max, const kov2::Vec2& d, const kov2::Vec2& p,
                  kov2::Vec2& out);
} // namespace AI

// Chooses a pose from two measures, at most once a period; deep water
// makes a soldier stand, shallow water makes a lying one crouch.
class BAPPoseChooser : public virtual BAPPoseChoice {
public:
    // The threshold is base x (1 + 5 r), r drawn from the engine's generator.
    BAPPoseChooser(int32_t defaultPose, int32_t farPose, float thresholdBase, int32_t nearPose, float limit,
                   float period);
    ~BAPPoseChooser() override = default;

    // The pose for the measures a and b at time now and the bot's position
    // (the water depth there comes from the game environment).
    int32_t choosePose(float a, float b, float now, const kov2::Vec3& position) override;
    // The same with the water depth given.
    int32_t choosePoseAtDepth(float a, float b, float now, float depth);

    void setDefaultPose(int32_t pose) { m_defaultPose = pose; }
    void setFarPose(int32_t pose) { m_farPose = pose; }
    void setThreshold(float threshold) { m_threshold = threshold; }
    void setNearPose(int32_t pose) { m_nearPose = pose; }
    // Clamped to [-1, 1].
    void setLimit(float limit);
    void setPeriod(float period) { m_period = period; }
    int32_t getDefaultPose() const { return m_defaultPose; }
    int32_t getFarPose() const { return m_farPose; }
    float getThreshold() const { return m_threshold; }
    int32_t getNearPose() const { return m_nearPose; }
    int32_t getCurrentPose() const { return m_currentPose; }
    float getLimit() const { return m_limit; }
    float getPeriod() const { return m_period; }

private:
    int32_t m_defaultPose;
    int32_t m_farPose;
    float m_threshold;
    int32_t m_nearPose;
    int32_t m_currentPose;
    float m_limit = 0.0f;
    float m_period;
    float m_lastChoice = -3.4e38f;
};

// Movement states the entries record in a move action.
enum MoveToStatus : int32_t { MTForward = 0, MTSecondCircle = 12 };

// A move to a position; the entries steer at getNextWaypoint.
class BAPAMoveTo : public BAPAction, public BAPPoseChooser, public BAPMoveToAccess {
public:
    ~BAPAMoveTo() override;
    ai::BAPStatementType getId() const override { return ai::BAPSTMoveTo; }

    const kov2::Vec3& getTarget() const { return m_target; }
    float getFirstMode() const { return m_firstMode; }
    float getSecondMode() const { return m_secondMode; }
    BAPCondition* getEndCondition() const override { return m_endCondition; }
    bool isValid() const { return m_valid; }
    int32_t getStatus() const override { return m_status; }
    // Out of 0..12 is reported and stored all the same.
    void setStatus(int32_t status) override;

    virtual kov2::Vec2 getGoal() = 0;
    virtual kov2::Vec2 getSegment(kov2::Vec2& start, kov2::Vec2& end) = 0;
    kov2::Vec2 getNextWaypoint(bool& valid) override = 0;
    float getArrivalRadius() override = 0;
    virtual bool isSpecial() const { return false; }
    virtual void notify() {}
    // Follows the path one step; true when the path made progress.
    bool update(Bot*) override { return false; }
    virtual bool usesPath() const = 0;

protected:
    BAPAMoveTo(const kov2::Vec3& target, float firstMode, float secondMode, BAPCondition* endCondition,
               uint64_t inputMask, Bot* bot);

    kov2::Vec3 m_target;
    float m_firstMode;
    float m_secondMode;
    BAPCondition* m_endCondition;
    bool m_valid = true;
    int32_t m_status = MTForward;
};

// Straight at the target, no path search.
class BAPAMoveToDirect final : public BAPAMoveTo {
public:
    BAPAMoveToDirect(const kov2::Vec3& target, float firstMode, float secondMode, BAPCondition* endCondition,
                     uint64_t inputMask, Bot* bot, bool special);
    HALVO_BAP_POOLED;

    kov2::Vec2 getGoal() override { return {m_target.x, m_target.z}; }
    // The goal's cell segment on the bot's map, or the goal itself.
    kov2::Vec2 getSegment(kov2::Vec2& start, kov2::Vec2& end) override;
    kov2::Vec2 getNextWaypoint(bool& valid) override;
    float getArrivalRadius() override { return 0.1f; }
    bool isSpecial() const override { return m_special; }
    bool usesPath() const override { return false; }

private:
    bool m_special;
};

// Along a path from the bot's path caches.
class BAPAMoveToFinding final : public BAPAMoveTo {
public:
    // Asks the bot for a path at once (cache kind 0 with the cache flag, else 1).
    BAPAMoveToFinding(Bot* owner, const kov2::Vec3& target, float firstMode, float secondMode,
                      BAPCondition* endCondition, uint64_t inputMask, Bot* bot, bool cache, float radius);
    HALVO_BAP_POOLED;

    kov2::Vec2 getGoal() override { return {m_target.x, m_target.z}; }
    kov2::Vec2 getSegment(kov2::Vec2& start, kov2::Vec2& end) override;
    kov2::Vec2 getNextWaypoint(bool& valid) override;
    float getArrivalRadius() override;
    bool update(Bot* bot) override;
    bool usesPath() const override { return true; }
    float getRadius() const { return m_radius; }

private:
    float m_radius;
    kov2::Vec2 m_waypoint;
};

// A move to an object (abstract).
class BAPAMoveToObject : public BAPAction, public BAPPoseChooser, public BAPMoveToAccess {
public:
    ~BAPAMoveToObject() override;
    ai::BAPStatementType getId() const override { return ai::BAPSTMoveToObject; }
    uint32_t getTargetHandle() const override { return m_targetHandle; }
    float getApproachDistance() const { return m_approach; }
    float getFirstMode() const { return m_firstMode; }
    float getSecondMode() const { return m_secondMode; }
    BAPCondition* getEndCondition() const override { return m_endCondition; }
    int32_t getStatus() const override { return m_status; }
    void setStatus(int32_t status) override;

    virtual kov2::Vec2 getGoal() = 0;
    kov2::Vec2 getNextWaypoint(bool& valid) override = 0;
    float getArrivalRadius() override = 0;
    virtual bool isSpecial() const { return false; }
    bool update(Bot*) override { return false; }
    virtual bool usesPath() const = 0;

protected:
    BAPAMoveToObject(uint32_t target, float approach, float firstMode, float secondMode, BAPCondition* endCondition,
                     uint64_t inputMask, Bot* bot);

    uint32_t m_targetHandle;
    float m_approach;
    float m_firstMode;
    float m_secondMode;
    BAPCondition* m_endCondition;
    int32_t m_status = MTForward;
};

// To an object along a searched path: near the object it picks a goal
// beside or behind the bot instead of the object's own place.
class BAPAMoveToObjectFinding final : public BAPAMoveToObject {
public:
    // The re-plan condition may be null; the goal distance is limited to the approach distance.
    BAPAMoveToObjectFinding(Bot* owner, uint32_t target, float approach, float firstMode, float secondMode,
                            BAPCondition* endCondition, uint64_t inputMask, Bot* bot, bool direct,
                            BAPCondition* replan, float goalDistance);
    ~BAPAMoveToObjectFinding() override;
    HALVO_BAP_POOLED;

    kov2::Vec2 getGoal() override { return {m_coordinate.x, m_coordinate.z}; }
    kov2::Vec2 getNextWaypoint(bool& valid) override;
    float getArrivalRadius() override;
    bool update(Bot* bot) override;
    bool usesPath() const override { return true; }
    bool isValid() const { return m_valid; }
    float getGoalDistance() const { return m_goalDistance; }
    // Chooses a goal near the target and asks for a path to it; the valid flag.
    bool chooseGoal(Bot* bot);

private:
    bool m_direct;
    BAPCondition* m_replan;
    float m_goalDistance;
    bool m_replanLatch = false;
    bool m_valid = false;
    kov2::Vec3 m_coordinate;
    kov2::Vec2 m_waypoint;
};

// An aircraft's move to a position; it keeps the aircraft's axes and its
// lowest altitude along its velocity as they were at construction.
class BAPAMoveTo3d final : public BAPAction, public BAPFlightRecord {
public:
    BAPAMoveTo3d(Bot* owner, const kov2::Vec3& target, float firstMode, float secondMode, BAPCondition* endCondition,
                 uint64_t inputMask, float further, Bot* bot);
    ~BAPAMoveTo3d() override;
    HALVO_BAP_POOLED;
    ai::BAPStatementType getId() const override { return ai::BAPSTMoveTo; }
    const kov2::Vec3& getTarget() const { return m_target; }
    float getFirstMode() const { return m_firstMode; }
    float getSecondMode() const { return m_secondMode; }
    float getFurtherValue() const { return m_further; }
    BAPCondition* getEndCondition() const { return m_endCondition; }
    float getMinAltitude() const { return m_minAltitude; }

private:
    kov2::Vec3 m_target;
    float m_firstMode;
    float m_secondMode;
    BAPCondition* m_endCondition;
    float m_further;
    float m_minAltitude = 0.0f;
};

// An aircraft's move to an object: the target's place, followed while it
// lives. Behind another aircraft it keeps the following distance, flying at
// the target's speed, or at the first speed when the target's is unknown.
class BAPAMoveTo3dObject final : public BAPAction, public BAPFlightRecord {
public:
    BAPAMoveTo3dObject(Bot* owner, uint32_t target, float firstMode, float secondMode, BAPCondition* endCondition,
                       uint64_t inputMask, float further, Bot* bot);
    BAPAMoveTo3dObject(Bot* owner, uint32_t target, float followingDistance, float firstMode, float secondMode,
                       BAPCondition* endCondition, uint64_t inputMask, float further, Bot* bot);
    ~BAPAMoveTo3dObject() override;
    HALVO_BAP_POOLED;
    ai::BAPStatementType getId() const override { return ai::BAPSTMoveToObject; }
    uint32_t getTargetHandle() const { return m_targetHandle; }
    // The target's position now; a target gone leaves the last one.
    const kov2::Vec3& updateTarget();
    const kov2::Vec3& getTarget() const { return m_target; }
    float getFirstMode() const { return m_firstMode; }
    float getSecondMode() const { return m_secondMode; }
    float getFurtherValue() const { return m_further; }
    float getFollowingDistance() const { return m_followingDistance; }
    float getDefaultSpeed() const { return m_firstMode; }
    BAPCondition* getEndCondition() const { return m_endCondition; }

private:
    uint32_t m_targetHandle;
    kov2::Vec3 m_target;
    float m_followingDistance = 0.0f;
    float m_firstMode;
    float m_secondMode;
    BAPCondition* m_endCondition;
    float m_further;
};

// An aircraft's move along a direction. The distance form becomes the
// position form at its first execute (ahead of the aircraft by the
// distance, at the altitude given), then fails and finishes like every
// action without an entry. The entry keeps its tracking mode (1 once on the
// line, 2 at its end) and the clearance it measured last.
class BAPAMoveTo3dDirection final : public BAPAction, public BAPFlightRecord {
public:
    BAPAMoveTo3dDirection(const kov2::Vec3& target, float firstMode, float secondMode, const kov2::Vec3& direction,
                          BAPCondition* endCondition, uint64_t inputMask, float further, Bot* bot);
    BAPAMoveTo3dDirection(float distance, float firstMode, float secondMode, BAPCondition* endCondition,
                          uint64_t inputMask, float altitude, Bot* bot);
    ~BAPAMoveTo3dDirection() override;
    HALVO_BAP_POOLED;
    bool execute(Bot* bot, bool& success, bool& finished) override;
    ai::BAPStatementType getId() const override { return ai::BAPSTMoveToDirection; }
    // The distance form becomes the position form from the bot's aircraft;
    // false while it cannot (no record).
    bool resolveDistanceForm(Bot* bot);
    bool isDistanceForm() const { return m_distanceForm; }
    int32_t getTrackingMode() const { return m_trackingMode; }
    void setTrackingMode(int32_t mode) { m_trackingMode = mode; }
    float getClearance() const { return m_clearance; }
    void setClearance(float clearance) { m_clearance = clearance; }
    const kov2::Vec3& getTarget() const { return m_target; }
    const kov2::Vec3& getDirection() const { return m_direction; }
    float getFirstMode() const { return m_firstMode; }
    float getSecondMode() const { return m_secondMode; }
    float getFurtherValue() const { return m_further; }
    BAPCondition* getEndCondition() const { return m_endCondition; }

private:
    kov2::Vec3 m_target;
    kov2::Vec3 m_direction;
    float m_distance = 0.0f;
    float m_firstMode;
    float m_secondMode;
    BAPCondition* m_endCondition;
    float m_further;
    bool m_distanceForm;
    int32_t m_trackingMode = 0;
    float m_clearance = 0.0f;
};

// A soldier's, a ground vehicle's or a boat's move along a direction.
// While its direction condition holds the bot turns to face the direction;
// otherwise it follows its way points, looking ahead along them (a boat
// steers onto the line through the point along the direction instead). Its
// stop condition ends it. The entries keep in it the tank's turning mode,
// the boat's tracking mode and last steering error, and the last heading
// and speed. Its own execute fails and finishes like every action without
// an entry.
class BAPAMoveToDirection final : public BAPAction, public BAPPoseChooser, public BAPMotionRecord {
public:
    // A null direction condition never holds; the speed limit caps a tank's speed.
    BAPAMoveToDirection(const kov2::Vec3& direction, const kov2::Vec3& linePoint, std::vector<kov2::Vec3> waypoints,
                        float speedLimit, BAPCondition* stopCondition, BAPCondition* directionCondition,
                        uint64_t inputMask, Bot* bot);
    ~BAPAMoveToDirection() override;
    HALVO_BAP_POOLED;
    ai::BAPStatementType getId() const override { return ai::BAPSTMoveToDirection; }
    BAPCondition* getStopCondition() const { return m_stopCondition; }
    // Whether the bot only turns to face the direction now.
    bool isDirectionMode(Bot* bot) const;
    const kov2::Vec3& getDirection() const { return m_direction; }
    const kov2::Vec3& getLinePoint() const { return m_linePoint; }
    float getSpeedLimit() const { return m_speedLimit; }
    // The way point being reached (x, z), and the one after it (the last
    // one again at the end); valid false once the last one is passed.
    kov2::Vec2 getCurrentWaypoint(bool& valid) const;
    kov2::Vec2 getNextWaypoint(bool& valid) const;
    // Passes the current way point; last says whether it was the last one.
    void nextWaypoint(bool& last);
    // A tank's turning in place, which notify (1) starts and notify (0) ends.
    bool isSpecial() const { return m_turning; }
    void notify(int32_t value) { m_turning = value != 0; }
    int32_t getTrackingMode() const { return m_trackingMode; }
    void setTrackingMode(int32_t mode) { m_trackingMode = mode; }
    float getSteeringError() const { return m_steeringError; }
    void setSteeringError(float error) { m_steeringError = error; }

private:
    kov2::Vec3 m_direction;
    kov2::Vec3 m_linePoint;
    std::vector<kov2::Vec3> m_waypoints;
    size_t m_current = 0;
    float m_speedLimit;
    BAPCondition* m_stopCondition;
    BAPCondition* m_directionCondition;
    bool m_turning = false;
    int32_t m_trackingMode = 0;
    float m_steeringError = 0.0f;
};

// An aircraft's roll: it keeps the heading it had in the plane, its up axis
// (as the first and the current value) and its lowest altitude along its
// velocity from construction.
class BAPARoll3d final : public BAPAction {
public:
    BAPARoll3d(Bot* owner, float first, float second, float third, BAPCondition* endCondition, uint64_t inputMask,
               Bot* bot);
    ~BAPARoll3d() override;
    HALVO_BAP_POOLED;
    ai::BAPStatementType getId() const override { return ai::BAPSTRoll3d; }
    float getParameter(int32_t index) const { return m_parameters[index < 0 || index > 2 ? 0 : index]; }
    BAPCondition* getEndCondition() const { return m_endCondition; }
    float getHeading() const { return m_heading; }
    const kov2::Vec3& getFirstUp() const { return m_firstUp; }
    const kov2::Vec3& getUp() const { return m_up; }
    void setUp(const kov2::Vec3& up) { m_up = up; }
    float getMinAltitude() const { return m_minAltitude; }

private:
    float m_parameters[3];
    BAPCondition* m_endCondition;
    float m_heading = 0.0f;
    kov2::Vec3 m_firstUp;
    kov2::Vec3 m_up;
    float m_minAltitude = 0.0f;
};

// The soldier's pose (1 stand, 2 crouch, 3 lie) while its conditions hold.
class BAPASoldierPose final : public BAPAction, public BAPPoseChooser, public BAPSoldierPoseAccess {
public:
    BAPASoldierPose(int32_t pose, BAPCondition* condition, Bot* bot);
    BAPASoldierPose(int32_t pose, BAPCondition* condition, BAPCondition* second, Bot* bot);
    // A chooser of the default, far and near poses by the threshold's base and the limit (period 5 s).
    BAPASoldierPose(int32_t defaultPose, int32_t farPose, float thresholdBase, int32_t nearPose, float limit,
                    BAPCondition* condition, BAPCondition* second, Bot* bot);
    ~BAPASoldierPose() override;
    HALVO_BAP_POOLED;
    ai::BAPStatementType getId() const override { return ai::BAPSTSoldierPose; }
    BAPCondition* getStartCondition() const override { return m_first; }
    BAPCondition* getEndCondition() const override { return m_second != nullptr ? m_second : m_first; }

private:
    BAPCondition* m_first;
    BAPCondition* m_second;
};

// Looking and turning: the direction the entries turn the view towards.
class BAPAView : public BAPAction {
public:
    ~BAPAView() override;
    BAPCondition* getEndCondition() const { return m_endCondition; }
    float getAngle() const { return m_angle; }
    int32_t getState() const { return m_state; }
    void setState(int32_t state) { m_state = state; }
    virtual void getTargetDirection(kov2::Vec3& direction, bool& valid) = 0;
    // What the look entries leave for conditions: the angle still to turn
    // (pi while there is nothing to look at) and where the bot looked from.
    float getAngleError() const { return m_angleError; }
    void setAngleError(float error) { m_angleError = error; }
    const kov2::Vec3& getLookPosition() const { return m_lookPosition; }
    void setLookPosition(const kov2::Vec3& position) { m_lookPosition = position; }

protected:
    BAPAView(float angle, BAPCondition* endCondition, uint64_t inputMask, Bot* bot);
    BAPCondition* m_endCondition;
    float m_angle;
    int32_t m_state = 0;
    float m_angleError = 3.14159265f;
    kov2::Vec3 m_lookPosition{0.0f, 0.0f, 0.0f};
};

class BAPALook : public BAPAView {
public:
    ai::BAPStatementType getId() const override { return ai::BAPSTLookAt; }

protected:
    using BAPAView::BAPAView;
};

// Along the forward direction of the bot's own record; invalid once it is gone.
class BAPALookAhead final : public BAPALook {
public:
    BAPALookAhead(Bot* owner, float angle, BAPCondition* endCondition, uint64_t inputMask, Bot* bot);
    HALVO_BAP_POOLED;
    void getTargetDirection(kov2::Vec3& direction, bool& valid) override;

private:
    uint32_t m_handle;
};

// At an object: invalid, with (1, 0, 0), once it is gone.
class BAPALookAtObject final : public BAPALook {
public:
    BAPALookAtObject(Bot* owner, uint32_t target, float angle, BAPCondition* endCondition, uint64_t inputMask,
                     Bot* bot);
    HALVO_BAP_POOLED;
    void getTargetDirection(kov2::Vec3& direction, bool& valid) override;
    uint32_t getTargetHandle() const { return m_target; }

private:
    uint32_t m_target;
};

// In a fixed direction.
class BAPALookAtPosition final : public BAPALook {
public:
    BAPALookAtPosition(const kov2::Vec3& direction, float angle, BAPCondition* endCondition, uint64_t inputMask,
                       Bot* bot);
    HALVO_BAP_POOLED;
    void getTargetDirection(kov2::Vec3& direction, bool& valid) override;

private:
    kov2::Vec3 m_direction;
};

// Turns the body in a direction; the entries keep one more state word.
class BAPATurn : public BAPAView {
public:
    BAPATurn(const kov2::Vec3& direction, float angle, BAPCondition* endCondition, uint64_t inputMask, Bot* bot);
    HALVO_BAP_POOLED;
    ai::BAPStatementType getId() const override { return ai::BAPSTTurn; }
    void getTargetDirection(kov2::Vec3& direction, bool& valid) override;
    int32_t getTurnState() const { return m_turnState; }
    void setTurnState(int32_t state) { m_turnState = state; }

protected:
    kov2::Vec3 m_direction;
    int32_t m_turnState = 0;
};

// Turns towards an object; reports a bot that would turn towards itself.
class BAPATurnTowardsObject final : public BAPATurn {
public:
    BAPATurnTowardsObject(Bot* owner, uint32_t target, float angle, BAPCondition* endCondition, uint64_t inputMask,
                          Bot* bot);
    HALVO_BAP_POOLED;
    void getTargetDirection(kov2::Vec3& direction, bool& valid) override;
    uint32_t getTargetHandle() const { return m_target; }

private:
    uint32_t m_target;
};

} // namespace tovi::tw
