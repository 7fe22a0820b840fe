/*
 * B-spline curves through space. A curve is built once from control points
 * into one polynomial per axis and segment (in the segment's own parameter
 * t in [0, 1]) and an arc-length table; then it answers where the point is,
 * and which way the curve runs, at a distance along it. A cursor remembers
 * a place on the curve and lets a caller that moves steadily along it find
 * the table entry in a few steps:
 *
 *     BSpline spline;
 *     spline.build(3, points, 10, true);            // looped cubic
 *     CurveCursor* cursor = spline.createCursor();
 *     spline.getPointAtLength(position, travelled, cursor);
 *     cursor->destroy();
 *
 * Two parameters address a point: the uniform one u in [0, segment count]
 * and the arc length s in [0, total length]; on a looped curve both wrap.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Math/Polynomial.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::geom {

// A place on a curve, made by the curve and destroyed by the caller.
class CurveCursor {
public:
    virtual ~CurveCursor() = default;
    virtual void destroy() { delete this; }

    float uniform = 0.0f;
    float length = 0.0f;
};

class ICurve {
public:
    virtual ~ICurve() = default;

    virtual float getMinLength() = 0;
    virtual float getLength() = 0;
    virtual void getPointAtLength(Vec3& point, float s, CurveCursor* hint) = 0;
    virtual void getTangentAtLength(Vec3& tangent, float s, CurveCursor* hint) = 0;
    virtual float getMinUniformParameter() = 0;
    virtual float getMaxUniformParameter() = 0;
    virtual int32_t getDegree() = 0;
    virtual int32_t getSegmentCount() = 0;
    virtual int32_t getSegmentIndex(float u) = 0;
    virtual void getPolynomial(Polynomial& polynomial, int32_t segment, int32_t axis) = 0;
    virtual void getPoint(Vec3& point, float u) = 0;
    // The derivative with respect to the segment parameter, not normalised.
    virtual void getTangent(Vec3& tangent, float u) = 0;
    virtual CurveCursor* createCursor() = 0;
    virtual void resetCursor(CurveCursor* cursor, bool atStart) = 0;
    virtual void setCursorByLength(CurveCursor* cursor, float s) = 0;
    virtual void setCursorByUniform(CurveCursor* cursor, float u) = 0;
    virtual float getCursorLength(CurveCursor* cursor) = 0;
    virtual float getCursorUniform(CurveCursor* cursor) = 0;
    virtual float lengthToUniform(float s, CurveCursor* hint) = 0;
    virtual float uniformToLength(float u) = 0;
    // The general B-spline on the clamped uniform knots: it starts at the
    // first control point and ends at the last. False with fewer than
    // degree + 1 points.
    virtual bool build(int32_t degree, const std::vector<Vec3>& points, uint32_t samplesPerSegment, bool looped) = 0;
    // A polyline (type 1) or a cubic Hermite curve (type 3) through the points.
    virtual bool buildSimple(int32_t type, const std::vector<Vec3>& points, uint32_t samplesPerSegment,
                             bool looped) = 0;
    virtual void destroy() = 0;
};

class BSpline : public ICurve {
public:
    float getMinLength() override { return 0.0f; }
    float getLength() override { return m_lengths.empty() ? 0.0f : m_lengths.back(); }
    void getPointAtLength(Vec3& point, float s, CurveCursor* hint) override;
    void getTangentAtLength(Vec3& tangent, float s, CurveCursor* hint) override;
    float getMinUniformParameter() override { return 0.0f; }
    float getMaxUniformParameter() override { return float(getSegmentCount()); }
    int32_t getDegree() override { return m_degree; }
    int32_t getSegmentCount() override { return int32_t(m_polynomials.size() / 3); }
    int32_t getSegmentIndex(float u) override;
    void getPolynomial(Polynomial& polynomial, int32_t segment, int32_t axis) override;
    void getPoint(Vec3& point, float u) override;
    void getTangent(Vec3& tangent, float u) override;
    CurveCursor* createCursor() override { return new CurveCursor(); }
    void resetCursor(CurveCursor* cursor, bool atStart) override;
    void setCursorByLength(CurveCursor* cursor, float s) override;
    void setCursorByUniform(CurveCursor* cursor, float u) override;
    float getCursorLength(CurveCursor* cursor) override { return cursor->length; }
    float getCursorUniform(CurveCursor* cursor) override { return cursor->uniform; }
    float lengthToUniform(float s, CurveCursor* hint) override;
    float uniformToLength(float u) override;
    bool build(int32_t degree, const std::vector<Vec3>& points, uint32_t samplesPerSegment, bool looped) override;
    bool buildSimple(int32_t type, const std::vector<Vec3>& points, uint32_t samplesPerSegment, bool looped) override;
    void destroy() override;

    // u brought into [0, segment count]: wrapped on a looped curve, else
    // clamped after an Assert.
    float getValidUniformParameter(float u);
    // s brought into [0, total length] the same way.
    float getValidParameter(float s);
    // How many length lookups ended in the binary search.
    uint32_t getBinarySearchCount() const { return m_binarySearches; }

private:
    Polynomial basisOfSegment(int32_t segment, int32_t point) const;
    Polynomial coxDeBoor(int32_t segment, int32_t i, int32_t order) const;
    float knot(int32_t j) const;
    void buildLengthTable(uint32_t samples);
    float arcLength(int32_t segment, float u0, float u1, int32_t steps) const;
    // Entry e's cumulative lengths at its start and end.
    void bounds(int32_t entry, float& l0, float& l1) const;
    float entryToUniform(int32_t entry, float c) const;
    float binarySearch(float c);

    int32_t m_degree = 0;
    uint32_t m_samplesPerSegment = 0;
    std::vector<Polynomial> m_polynomials;
    std::vector<float> m_lengths;
    bool m_looped = false;
    uint32_t m_binarySearches = 0;
};

} // namespace tovi::kov2::geom
