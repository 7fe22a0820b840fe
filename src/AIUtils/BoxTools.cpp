/*
 * Answers ground-plane questions about boxes and axis-parallel segments: containment, overlap, and
 * where a line leaves a box. Box overlap runs one shared case table per axis, x first, handing it
 * the other axis' bounds so that it can name an edge. Comparisons are exact and include the edges,
 * so touching shapes meet. Lower corners must not exceed upper ones, because the box functions do
 * not reorder them.
 */
#include "AIUtils/BoxTools.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw::AI {

using kov2::Vec2;

namespace {

// One axis of a box and the other axis' bounds, as intersectBoxes reads them.
struct AxisView {
    float low, up;           // this axis
    float otherLow, otherUp; // the other axis
};

struct AxisResult {
    float start = 0.0f;
    float end = 0.0f;
    bool hasFixed = false;
    float fixed = 0.0f; // the other axis' value when one box's range lies inside the other's
};

// The case table of one axis; false when the ranges do not meet.
bool intersectAxis(const AxisView& a, const AxisView& b, AxisResult& out)
{
    if (a.up < b.up) {
        if (a.up < b.low)
            return false;
        // Touching at one value gives a range of no length: a [0, 2] and b [2, 5] give 2 to 2.
        if (a.up == b.low || a.low < b.low) {
            out.start = b.low;
            out.end = a.up;
            return true;
        }
        out.start = a.low;
        out.end = a.up;
        out.hasFixed = true;
        // a's range lies inside b's here, so the result is a segment on an edge of b: the upper
        // one if a reaches beyond it, else the lower. With a x [2, 4], y [1, 9] and b x [0, 6], y
        // [0, 5], x runs 2 to 4 and y is fixed at 5.
        out.fixed = b.otherUp < a.otherUp ? b.otherUp : b.otherLow;
        return true;
    }
    if (a.up == b.up) {
        out.start = std::max(a.low, b.low);
        out.end = b.up;
        return true;
    }
    if (a.low > b.up)
        return false;
    if (a.low == b.up || a.low >= b.low) {
        out.start = a.low;
        out.end = b.up;
        return true;
    }
    out.start = b.low;
    out.end = b.up;
    out.hasFixed = true;
    // The same choice with the roles exchanged: b's range lies inside a's, so the edge is one of
    // a's.
    out.fixed = a.otherUp < b.otherUp ? a.otherUp : a.otherLow;
    return true;
}

bool within(float value, float a, float b) { return value >= std::min(a, b) && value <= std::max(a, b); }

float along(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

Vec2 onAxes(int axis, float alongAxis, float across)
{
    return axis == 0 ? Vec2(alongAxis, across) : Vec2(across, alongAxis);
}

} // namespace

bool isPointInBox(const Vec2& p, const Vec2& lower, const Vec2& upper)
{
    return lower.x <= p.x && p.x <= upper.x && lower.y <= p.y && p.y <= upper.y;
}

Vec2 mirrorPoint2d(const Vec2& p, const Vec2& pivot) { return Vec2(pivot.x + (pivot.x - p.x), pivot.y + (pivot.y - p.y)); }

Vec2 midPoint2d(const Vec2& a, const Vec2& b) { return Vec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f); }

bool isPointInBoxAroundCentre(const Vec2& p, const Vec2& lower, const Vec2& centre)
{
    // The upper corner is 2 * centre - lower: lower 2 and centre 5 give 8.
    return p.x >= lower.x && p.y >= lower.y && p.x <= 2.0f * centre.x - lower.x && p.y <= 2.0f * centre.y - lower.y;
}

bool intersectBoxes(const Vec2& lowerA, const Vec2& upperA, const Vec2& lowerB, const Vec2& upperB, Vec2& start,
                    Vec2& end)
{
    AxisResult x;
    if (!intersectAxis({lowerA.x, upperA.x, lowerA.y, upperA.y}, {lowerB.x, upperB.x, lowerB.y, upperB.y}, x))
        return false;
    // start and end must not be the same objects as the input corners, whose x values are read
    // again for the second axis.
    start.x = x.start;
    end.x = x.end;
    if (x.hasFixed) {
        start.y = end.y = x.fixed;
        return true;
    }
    AxisResult z;
    if (!intersectAxis({lowerA.y, upperA.y, lowerA.x, upperA.x}, {lowerB.y, upperB.y, lowerB.x, upperB.x}, z))
        return false;
    start.y = z.start;
    end.y = z.end;
    if (z.hasFixed)
        start.x = end.x = z.fixed;
    return true;
}

void findBoxExitPoint(const Vec2& lower, const Vec2& upper, const Vec2& direction, const Vec2& p, Vec2& exit)
{
    const float w = upper.x - lower.x;
    const float h = upper.y - lower.y;
    // Both sizes are divisors below.
    if (w == 0.0f || h == 0.0f) {
        exit = p;
        return;
    }
    // The line n . s + e = 0 through p, n perpendicular to the direction.
    const Vec2 n(direction.y, -direction.x);
    // e makes the line's value 0 at p. The values at two opposite corners, gU and gL, are then
    // enough to place the crossing on any of the four edges.
    const float e = -(n.x * p.x + n.y * p.y);
    const float gU = n.x * upper.x + n.y * upper.y + e;
    const float gL = n.x * lower.x + n.y * lower.y + e;
    auto onEdge = [](float t) { return t >= 0.0f && t <= 1.0f; };
    if (direction.y > 0.0f) {
        // t is the crossing's distance from the upper corner as a fraction of the width. The
        // direction's length cancels out. For the box (0, 0) to (10, 4), p = (5, 2) and direction
        // (1, 1), gU is 3, t is 0.3 and the exit is (7, 4).
        const float t = gU / (w * direction.y);
        if (onEdge(t)) {
            exit = Vec2(upper.x - w * t, upper.y);
            return;
        }
    } else if (direction.y < 0.0f) {
        const float t = -gL / (w * direction.y);
        if (onEdge(t)) {
            exit = Vec2(lower.x + w * t, lower.y);
            return;
        }
    }
    // Reached when the line passes the top or bottom edge outside the box, or runs level.
    // Direction (2, 0.5) in the same box gives t = -0.3 above, then 0.1875 on the upper x edge, so
    // the exit is (10, 3.25).
    if (direction.x < 0.0f) {
        const float t = -gL / (-direction.x * h);
        if (onEdge(t)) {
            exit = Vec2(lower.x, lower.y + h * t);
            return;
        }
    } else if (direction.x > 0.0f) {
        const float t = gU / (-direction.x * h);
        if (onEdge(t)) {
            exit = Vec2(upper.x, upper.y - h * t);
            return;
        }
    }
    kov2::DebugMessage(kov2::DTAssert, "AIUtils\\boxTools", __LINE__, "false") << "Length of lineDir is ZERO";
}

bool intersectAxisSegments(const Vec2& startA, const Vec2& endA, int axisA, const Vec2& startB, const Vec2& endB,
                           int axisB, Vec2& start, Vec2& end, bool& overlap)
{
    overlap = false;
    // The axes must be 0 or 1 for this to name the other one.
    const int acrossA = 1 - axisA;
    const int acrossB = 1 - axisB;
    if (axisA != axisB) {
        // A runs along axisA at the fixed value across it; B likewise.
        const float fixedA = along(startA, acrossA);
        const float fixedB = along(startB, acrossB);
        // B's fixed value is a position along A and A's is one along B, so each is tested against
        // the other's extent. A from (0, 3) to (5, 3) and B from (2, 1) to (2, 6) cross at (2, 3).
        if (!within(fixedB, along(startA, axisA), along(endA, axisA)) ||
            !within(fixedA, along(startB, axisB), along(endB, axisB)))
            return false;
        start = end = onAxes(axisA, fixedB, fixedA);
        return true;
    }
    if (along(startA, acrossA) != along(startB, acrossB))
        return false;
    const float lowA = std::min(along(startA, axisA), along(endA, axisA));
    const float upA = std::max(along(startA, axisA), along(endA, axisA));
    const float lowB = std::min(along(startB, axisA), along(endB, axisA));
    const float upB = std::max(along(startB, axisA), along(endB, axisA));
    const float low = std::max(lowA, lowB);
    const float up = std::min(upA, upB);
    // Segments that share just an end point pass, with start equal to end and overlap set. The
    // result runs from low to up whichever way the inputs ran.
    if (low > up)
        return false;
    const float across = along(startA, acrossA);
    start = onAxes(axisA, low, across);
    end = onAxes(axisA, up, across);
    overlap = true;
    return true;
}

int32_t positiveModulo(int32_t a, int32_t b)
{
    // Besides division by zero, this keeps out INT32_MIN % -1, which overflows.
    if (b <= 0) {
        kov2::DebugMessage(kov2::DTAssert, "AIUtils\\BoxTools", __LINE__, "b > 0") << "Modulus " << b << " is not positive.";
        return 0;
    }
    const int32_t r = a % b;
    // The remainder takes the sign of a, so -1 % 8 is -1 and adding 8 gives 7, while -16 % 8 is 0
    // and stays.
    return r < 0 ? r + b : r;
}

} // namespace tovi::tw::AI
