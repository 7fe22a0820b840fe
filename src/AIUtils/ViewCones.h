/*
 * The bots' view cones: two sets of three cones that look through successive
 * depth bands of a bot's view distance, set 0 for a normal view and set 1
 * for a bot whose view is obstructed. Each cone keeps its field of view in
 * radians and its turn threshold, the cosine of a quarter of the field: a
 * bot that turned further than that starts again with the widest cone.
 *
 *     const AI::ViewCone& cone = AI::getViewCone(narrow ? 1 : 0, coneIndex);
 *
 * Filled at start-up; read only afterwards.
 */
#pragma once

namespace tovi::tw::AI {

struct ViewCone {
    float fieldOfView = 0.0f;
    float turnThreshold = 0.0f;
};

constexpr int c_viewConeSets = 2;
constexpr int c_viewConesPerSet = 3;

// Set 0 or 1, cone 0 to 2; others are clamped into the table.
const ViewCone& getViewCone(int set, int cone);

} // namespace tovi::tw::AI
