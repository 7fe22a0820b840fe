/*
 * The ground steering machine: it drives a ground vehicle or boat along a
 * wanted horizontal direction, with manoeuvres (arcs, reversing, a turning
 * circle) when the way ahead is tight. Its only state is the status word
 * of the bot's move statement, which the caller keeps and passes in:
 *
 *     AI::GroundSteeringState state;
 *     if (AI::makeGroundSteeringState(info, obstacles, state))
 *         AI::steerGround(state, direction, status, throttle, steering, travelSign);
 *
 * Free rectangles come from the pathfinding facade: the coarsest free cell
 * around a position.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class Information;

namespace AI {

// Move statuses the machine uses (0 to 12 exist).
enum MoveToStatus : int32_t {
    MTForward = 0,
    MTForwardArcB = 2,
    MTReverseB = 3,
    MTForwardArcA = 4,
    MTReverseA = 5,
    MTReverseArcRight = 6,
    MTReverseArcLeft = 7,
    MTReverseOut = 8,
    MTTurningCircle = 9,
    MTSecondCircle = 12,
};

struct SteeringObstacle {
    kov2::Vec3 position;
    float radius = 0.0f;
};

// What the steering reads of the bot's vehicle.
struct GroundSteeringState {
    bool hasMobile = false;
    bool hasPhysical = false;
    kov2::Mat4 transform = kov2::Mat4::identity();
    kov2::Vec3 velocity;
    kov2::Vec3 angularVelocity;
    float turnRadius = 0.0f;
    float boundingRadius = 0.0f;
    int32_t vehicleNumber = -1;
    bool hasLastValid = false;
    kov2::Vec3 lastValidPosition;
    // The bot's potential obstacles that are still live, in list order.
    std::vector<SteeringObstacle> obstacles;
};

// The top speed of the record's mobile template; 0 without one.
float mobileMaxSpeed(const Information& info);

// The level of the free cells at a position on the vehicle's local map and
// the map's lowest search level; the level is the lowest where the
// pathfinding does not accept the position (both 0 without pathfinding).
void mapLevels(int32_t vehicleNumber, const kov2::Vec3& position, int32_t& level, int32_t& lowest);

// From the record's mobile and physical plug-ins and the obstacle handles;
// false when the record has neither.
bool makeGroundSteeringState(const Information& info, const std::vector<uint32_t>& obstacles,
                             GroundSteeringState& out);

// p relative to the circle's centre, u a unit direction: the ray's entry and exit.
bool intersectRayCircle(const kov2::Vec3& p, const kov2::Vec3& u, float r, float& t1, float& t2);
kov2::Vec3 negate2d(const kov2::Vec3& v);
// Where the ray from p (inside [min, max], x and z) along d leaves the rectangle.
bool rectExitPoint(const kov2::Vec3& min, const kov2::Vec3& max, const kov2::Vec3& d, const kov2::Vec3& p,
                   kov2::Vec3& out);
// The free rectangle around position (moved to the last valid position when
// the map does not take it); false without one.
bool findFreeRect(const GroundSteeringState& state, kov2::Vec3& position, kov2::Vec3& min, kov2::Vec3& max,
                  kov2::Vec3& centre);
// The move v shortened to the first obstacle it would touch; false when the
// way is too short for the vehicle or starts inside an obstacle.
bool clipMoveByObstacles(const GroundSteeringState& state, const kov2::Vec3& v, kov2::Vec3& clipped, float& length);
// One step towards the wish d: the throttle in [-1, 1], the steering angle
// (radians) and the sign of the travel along the vehicle's forward axis.
// False, the outputs untouched, without the mobile and physical plug-ins.
bool steerGround(const GroundSteeringState& state, const kov2::Vec3& d, int32_t& status, float& throttle,
                 float& steering, float& travelSign);

} // namespace AI

} // namespace tovi::tw
