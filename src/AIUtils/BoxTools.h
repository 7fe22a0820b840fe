/*
 * Ground-plane box tools of the AI. Points are (x, z) pairs held in a Vec2
 * (its y is the world's z); a box is its lower and upper corner, or its
 * lower corner and its centre. Edges belong to a box.
 *
 *     if (!AI::isPointInBox(p, lower, upper)) {
 *         Vec2 exit;
 *         AI::findBoxExitPoint(lower, upper, direction, centre, exit);
 *     }
 *
 * The strategic areas measure a point's distance from their box this way.
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Vector.h"

namespace tovi::tw::AI {

bool isPointInBox(const kov2::Vec2& p, const kov2::Vec2& lower, const kov2::Vec2& upper);
// pivot + (pivot - p).
kov2::Vec2 mirrorPoint2d(const kov2::Vec2& p, const kov2::Vec2& pivot);
kov2::Vec2 midPoint2d(const kov2::Vec2& a, const kov2::Vec2& b);
// The box from lower to lower mirrored about the centre.
bool isPointInBoxAroundCentre(const kov2::Vec2& p, const kov2::Vec2& lower, const kov2::Vec2& centre);

// Where box A meets box B: a range on each axis, or a segment on an edge of
// one box when the other's range on x (then z) lies inside it. False when
// they do not meet on an axis (the x range stays written when z fails).
bool intersectBoxes(const kov2::Vec2& lowerA, const kov2::Vec2& upperA, const kov2::Vec2& lowerB,
                    const kov2::Vec2& upperB, kov2::Vec2& start, kov2::Vec2& end);

// Where the line through p along direction leaves the box on the side the
// direction points to; p itself for a box without width or depth. A zero
// direction is reported ("Length of lineDir is ZERO") and leaves exit alone.
void findBoxExitPoint(const kov2::Vec2& lower, const kov2::Vec2& upper, const kov2::Vec2& direction,
                      const kov2::Vec2& p, kov2::Vec2& exit);

// Two axis-parallel segments, each from its start to its end along its axis
// (0 x, 1 z): the crossing point of perpendicular ones, or the overlap of
// collinear ones (overlap set). False when they do not meet.
bool intersectAxisSegments(const kov2::Vec2& startA, const kov2::Vec2& endA, int axisA, const kov2::Vec2& startB,
                           const kov2::Vec2& endB, int axisB, kov2::Vec2& start, kov2::Vec2& end, bool& overlap);

// a wrapped into [0, b), also for a negative a (-1 mod 8 is 7). A modulus of
// 0 or less has no such range: it is reported and 0 is the answer.
int32_t positiveModulo(int32_t a, int32_t b);

} // namespace tovi::tw::AI
