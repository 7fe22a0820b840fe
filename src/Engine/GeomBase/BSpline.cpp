/*
 * Turns control points into one polynomial per axis and segment, then measures the curve once and
 * stores the running length, so a query by distance becomes a table lookup with interpolation.
 * Both builds clear the old curve, fill m_polynomials in the order x, y, z for each segment, and
 * measure last, because the table is computed from those polynomials. A lookup by length brings s
 * into range, finds the entry that holds it, converts that to the uniform parameter u and
 * evaluates the segment u falls in. A cursor only suggests where the search begins.
 */
#include "Engine/GeomBase/BSpline.h"

#include <cmath>

#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_bSplineSource = "Engine\\GeomBase\\BSpline";
constexpr float c_knotEpsilon = 0.00001f;
// Trapezoid intervals per table entry: a segment with 10 samples is measured with 100 intervals.
constexpr int32_t c_stepsPerSample = 10;
constexpr int32_t c_missesBeforeSearch = 7;

float axisOf(const Vec3& v, int32_t axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

} // namespace

// Knot j of the clamped vector, worked out on demand. With degree 3 and 5 segments, j = 0 to 11
// gives 0 0 0 0 1 2 3 4 5 5 5 5. The segment count comes from the size of m_polynomials, so build
// must size that vector before it asks for a weight.
float BSpline::knot(int32_t j) const
{
    int32_t segments = int32_t(m_polynomials.size() / 3);
    if (j <= m_degree)
        return 0.0f;
    if (j < segments + m_degree)
        return float(j - m_degree);
    return float(segments);
}

// N(i, order) of one segment, a polynomial in the curve's parameter u.
Polynomial BSpline::coxDeBoor(int32_t segment, int32_t i, int32_t order) const
{
    // A segment runs from knot(segment + m_degree) to the next knot, so only that i has an order 1
    // function of one here.
    if (order == 1)
        return Polynomial::constant(i == segment + m_degree ? 1.0f : 0.0f);
    Polynomial result = Polynomial::constant(0.0f);
    float d1 = knot(i + order - 1) - knot(i);
    // Distinct knots lie at least 1 apart, so the epsilon only picks out the repeated knots at the
    // ends. Their term counts as zero, which avoids dividing by zero.
    if (d1 >= c_knotEpsilon)
        result.addAssign(Polynomial::product(Polynomial::linear(-knot(i) / d1, 1.0f / d1),
                                             coxDeBoor(segment, i, order - 1)));
    float d2 = knot(i + order) - knot(i + 1);
    if (d2 >= c_knotEpsilon)
        result.addAssign(Polynomial::product(Polynomial::linear(knot(i + order) / d2, -1.0f / d2),
                                             coxDeBoor(segment, i + 1, order - 1)));
    return result;
}

// The weight of control point i in segment a, in the segment's own t. The
// inner segments share one shape and the last ones mirror the first.
Polynomial BSpline::basisOfSegment(int32_t a, int32_t i) const
{
    int32_t segments = int32_t(m_polynomials.size() / 3);
    int32_t order = m_degree + 1;
    if (a < m_degree - 1)
        return Polynomial::compose(coxDeBoor(a, i, order), Polynomial::linear(float(a), 1.0f));
    // With degree 3 and 6 segments, a = 0 and 1 are computed directly, a = 2 and 3 both take the
    // shape of segment 2, and a = 4 and 5 mirror segments 1 and 0.
    if (a < segments - m_degree + 1) {
        int32_t g = m_degree - 1;
        return Polynomial::compose(coxDeBoor(g, m_degree + i - a - 1, order), Polynomial::linear(float(g), 1.0f));
    }
    // Points are counted from the far end here, and u = g + 1 - t runs backwards, so t = 0 still
    // lies at the start of segment a.
    int32_t g = segments - (a + 1);
    return Polynomial::compose(coxDeBoor(g, segments + m_degree - i - 1, order),
                               Polynomial::linear(float(g + 1), -1.0f));
}

// A refused build leaves the curve empty. The looped flag only makes parameters wrap; it adds no
// segment between the last point and the first.
bool BSpline::build(int32_t degree, const std::vector<Vec3>& points, uint32_t samplesPerSegment, bool looped)
{
    destroy();
    m_degree = degree;
    m_looped = looped;
    int32_t n = int32_t(points.size());
    if (degree < 1 || n - degree < 1 || samplesPerSegment == 0)
        return false;
    // Each segment is shaped by degree + 1 consecutive points: 5 points of degree 3 give 2
    // segments, from points 0 to 3 and 1 to 4.
    int32_t segments = n - degree;
    m_polynomials.assign(size_t(3 * segments), Polynomial::constant(0.0f));
    for (int32_t a = 0; a < segments; ++a) {
        for (int32_t i = a; i <= a + degree; ++i) {
            Polynomial weight = basisOfSegment(a, i);
            for (int32_t axis = 0; axis < 3; ++axis)
                m_polynomials[size_t(3 * a + axis)].addAssign(weight.scaled(axisOf(points[size_t(i)], axis)));
        }
    }
    buildLengthTable(samplesPerSegment);
    return true;
}

bool BSpline::buildSimple(int32_t type, const std::vector<Vec3>& points, uint32_t samplesPerSegment, bool looped)
{
    destroy();
    m_degree = type;
    m_looped = looped;
    size_t n = points.size();
    if (n < 2 || (type != 1 && type != 3) || samplesPerSegment == 0)
        return false;
    // A point's tangent is the step to the next point; the last point has no next one and repeats
    // the step before it.
    std::vector<Vec3> tangents(n);
    for (size_t i = 0; i + 1 < n; ++i)
        tangents[i] = points[i].vectorTo(points[i + 1]);
    tangents[n - 1] = points[n - 2].vectorTo(points[n - 1]);
    for (size_t i = 0; i + 1 < n; ++i) {
        for (int32_t axis = 0; axis < 3; ++axis) {
            float a = axisOf(points[i], axis), b = axisOf(points[i + 1], axis);
            if (type == 1) {
                m_polynomials.push_back(Polynomial::linear(a, b - a));
            } else {
                float c = axisOf(tangents[i], axis), d = axisOf(tangents[i + 1], axis);
                // Runs from a with slope c to b with slope d. For a = 0, b = 1, c = 1, d = 3 the
                // coefficients are 0, 1, -2, 2, which give value 1 and slope 3 at t = 1.
                m_polynomials.push_back(Polynomial::cubic(a, c, 3 * b - 3 * a - 2 * c - d, 2 * a - 2 * b + c + d));
            }
        }
    }
    buildLengthTable(samplesPerSegment);
    return true;
}

void BSpline::destroy()
{
    m_polynomials.clear();
    m_lengths.clear();
    m_samplesPerSegment = 0;
}

void BSpline::buildLengthTable(uint32_t samples)
{
    // Entry j * samples + k - 1 holds the length from the curve's start to u = j + k / samples.
    // The leading zero is not stored; bounds supplies it.
    m_samplesPerSegment = samples;
    float total = 0.0f;
    int32_t segments = getSegmentCount();
    m_lengths.clear();
    m_lengths.reserve(size_t(segments) * samples);
    for (int32_t j = 0; j < segments; ++j) {
        for (uint32_t k = 1; k <= samples; ++k) {
            total += arcLength(j, float(j) + float(k - 1) / float(samples), float(j) + float(k) / float(samples),
                               c_stepsPerSample);
            m_lengths.push_back(total);
        }
    }
}

// Integrates the speed by the trapezoid rule: the two end values count once, the inner ones twice,
// and the sum is scaled by h / 2. Both u0 and u1 must lie in the given segment.
float BSpline::arcLength(int32_t segment, float u0, float u1, int32_t steps) const
{
    Polynomial dx = m_polynomials[size_t(3 * segment)].derivative();
    Polynomial dy = m_polynomials[size_t(3 * segment + 1)].derivative();
    Polynomial dz = m_polynomials[size_t(3 * segment + 2)].derivative();
    float h = (u1 - u0) / float(steps);
    float sum = 0.0f;
    for (int32_t m = 0; m <= steps; ++m) {
        float t = (u0 - float(segment)) + float(m) * h;
        float x = dx.evaluate(t), y = dy.evaluate(t), z = dz.evaluate(t);
        float speed = std::sqrt(x * x + y * y + z * z);
        sum += (m == 0 || m == steps) ? speed : 2.0f * speed;
    }
    return sum * h * 0.5f;
}

int32_t BSpline::getSegmentIndex(float u)
{
    int32_t segments = getSegmentCount();
    // The curve's end belongs to the last segment at t = 1, not to a segment past it.
    if (u >= float(segments))
        return segments - 1;
    return u <= 0.0f ? 0 : int32_t(u);
}

void BSpline::getPolynomial(Polynomial& polynomial, int32_t segment, int32_t axis)
{
    size_t index = size_t(3 * segment + axis);
    // The axis needs its own check, since axis 3 would land on the x polynomial of the next
    // segment. A bad index leaves the output untouched.
    if (segment >= 0 && axis >= 0 && axis < 3 && index < m_polynomials.size())
        polynomial = m_polynomials[index];
}

void BSpline::getPoint(Vec3& point, float u)
{
    // Without segments the index below could be -1, so an empty curve returns first and leaves
    // point as it was.
    if (m_polynomials.empty())
        return;
    u = getValidUniformParameter(u);
    int32_t segment = getSegmentIndex(u);
    float t = u - float(segment);
    point = Vec3(m_polynomials[size_t(3 * segment)].evaluate(t), m_polynomials[size_t(3 * segment + 1)].evaluate(t),
                 m_polynomials[size_t(3 * segment + 2)].evaluate(t));
}

void BSpline::getTangent(Vec3& tangent, float u)
{
    if (m_polynomials.empty())
        return;
    u = getValidUniformParameter(u);
    int32_t segment = getSegmentIndex(u);
    float t = u - float(segment);
    tangent = Vec3(m_polynomials[size_t(3 * segment)].derivative().evaluate(t),
                   m_polynomials[size_t(3 * segment + 1)].derivative().evaluate(t),
                   m_polynomials[size_t(3 * segment + 2)].derivative().evaluate(t));
}

void BSpline::getPointAtLength(Vec3& point, float s, CurveCursor* hint) { getPoint(point, lengthToUniform(s, hint)); }

void BSpline::getTangentAtLength(Vec3& tangent, float s, CurveCursor* hint)
{
    getTangent(tangent, lengthToUniform(s, hint));
}

void BSpline::resetCursor(CurveCursor* cursor, bool atStart)
{
    cursor->uniform = atStart ? 0.0f : float(getSegmentCount());
    cursor->length = atStart ? 0.0f : getLength();
}

void BSpline::setCursorByLength(CurveCursor* cursor, float s)
{
    float valid = getValidParameter(s);
    // The cursor's old place serves as the hint, so its length may be overwritten only after this
    // lookup.
    cursor->uniform = lengthToUniform(valid, cursor);
    cursor->length = valid;
}

void BSpline::setCursorByUniform(CurveCursor* cursor, float u)
{
    float valid = getValidUniformParameter(u);
    cursor->uniform = valid;
    cursor->length = uniformToLength(valid);
}

float BSpline::getValidUniformParameter(float u)
{
    float range = float(getSegmentCount());
    // With a range of 4, -2.5 and 9.5 both become 1.5. An exact multiple such as 8 becomes 4, not
    // 0, so the end of the curve stays reachable. Infinities and NaN go on to the clamp even on a
    // looped curve; NaN ends up as 0.
    if (m_looped && range > 0.0f && std::isfinite(u)) {
        // Whole turns at once: a far parameter must not loop for long.
        if (u < 0.0f)
            u += range * std::ceil(-u / range);
        else if (u > range)
            u -= range * std::ceil(u / range - 1.0f);
        return u;
    }
    if (u >= 0.0f && u <= range)
        return u;
    DebugMessage(DTAssert, c_bSplineSource, __LINE__) << "BSpline::getValidUniformParameter() parameter out of range";
    return u > range ? range : 0.0f;
}

float BSpline::getValidParameter(float s)
{
    float range = getLength();
    if (m_looped && range > 0.0f && std::isfinite(s)) {
        if (s < 0.0f)
            s += range * std::ceil(-s / range);
        else if (s > range)
            s -= range * std::ceil(s / range - 1.0f);
        return s;
    }
    if (s >= 0.0f && s <= range)
        return s;
    DebugMessage(DTAssert, c_bSplineSource, __LINE__) << "BSpline::getValidParameter() parameter out of range";
    return s > range ? range : 0.0f;
}

float BSpline::uniformToLength(float u)
{
    if (m_lengths.empty())
        return 0.0f;
    u = getValidUniformParameter(u);
    float samples = float(m_samplesPerSegment);
    auto entry = int32_t(u * samples);
    if (entry >= int32_t(m_lengths.size()))
        return getLength();
    float l0 = 0.0f, l1 = 0.0f;
    bounds(entry, l0, l1);
    // With 10 samples, u = 1.25 falls in entry 12, which spans 1.2 to 1.3, so f = 0.5 and the
    // result lies midway between its two lengths.
    float f = (u - float(entry) / samples) / (float(entry + 1) / samples - float(entry) / samples);
    return (1.0f - f) * l0 + f * l1;
}

void BSpline::bounds(int32_t entry, float& l0, float& l1) const
{
    l0 = entry == 0 ? 0.0f : m_lengths[size_t(entry - 1)];
    l1 = m_lengths[size_t(entry)];
}

float BSpline::entryToUniform(int32_t entry, float c) const
{
    float l0 = 0.0f, l1 = 0.0f;
    bounds(entry, l0, l1);
    // An entry of no length, as between coinciding points, answers with its start instead of
    // dividing by zero.
    float f = l1 > l0 ? (c - l0) / (l1 - l0) : 0.0f;
    float samples = float(m_samplesPerSegment);
    return (float(entry) / samples) * (1.0f - f) + f * (float(entry + 1) / samples);
}

float BSpline::binarySearch(float c)
{
    ++m_binarySearches;
    // Both limits are exclusive, so mid is a valid entry throughout the loop.
    int32_t lo = -1, hi = int32_t(m_lengths.size());
    int32_t mid = 0;
    while (hi - lo > 1) {
        mid = (lo + hi) / 2;
        float l0 = 0.0f, l1 = 0.0f;
        bounds(mid, l0, l1);
        if (c < l0)
            hi = mid;
        else if (c > l1)
            lo = mid;
        else
            break;
    }
    mid = std::max(0, std::min(mid, int32_t(m_lengths.size()) - 1));
    return entryToUniform(mid, c);
}

float BSpline::lengthToUniform(float s, CurveCursor* hint)
{
    if (m_lengths.empty())
        return 0.0f;
    float c = getValidParameter(s);
    if (hint == nullptr)
        return binarySearch(c);
    auto count = int32_t(m_lengths.size());
    // The walk starts from whichever is nearest in length: the start, the end or the hint. With a
    // total of 100 and a hint at 60, c = 10 walks up from entry 0, c = 95 walks down from the last
    // entry, and c = 58 walks down from the hint.
    float distance = std::fabs(c - hint->length);
    int32_t entry = 0, step = 1;
    if (c < distance) {
        entry = 0;
        step = 1;
    } else if (getLength() - c < distance) {
        entry = count - 1;
        step = -1;
    } else {
        // A hint at the curve's very end gives an entry equal to count; the loop is then skipped
        // and the binary search answers.
        entry = int32_t(hint->uniform * float(m_samplesPerSegment));
        step = c < hint->length ? -1 : 1;
    }
    int32_t misses = 0;
    while (entry >= 0 && entry < count) {
        float l0 = 0.0f, l1 = 0.0f;
        bounds(entry, l0, l1);
        if (l0 <= c && c <= l1)
            return entryToUniform(entry, c);
        if (++misses == c_missesBeforeSearch)
            return binarySearch(c);
        entry += step;
        if (m_looped)
            entry = entry < 0 ? count - 1 : entry >= count ? 0 : entry;
    }
    return binarySearch(c);
}

} // namespace tovi::kov2::geom
