/*
 * The ground outline of an object: a ring of (x, z) points (each a Vec2 whose
 * y is the world's z), the last joining the first. An outline is built once
 * in the object's own frame from its oriented box and moved by the object's
 * world transform whenever it is read:
 *
 *     std::array<Vec3, 8> corners = AI::placeBoxCorners(box.min, box.max, objectMatrix);
 *     AIPolygon own = AIPolygon::fromBox(corners, objectMatrix);
 *     AIPolygon world = own.transformed(objectMatrix);
 */
#pragma once

#include <array>
#include <vector>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class AIPolygon {
public:
    // The box's ground outline in the transform's local frame: the four
    // corners of least height, when they make one face of the box, in ring
    // order; else four points at the origin.
    static AIPolygon fromBox(const std::array<kov2::Vec3, 8>& corners, const kov2::Mat4& transform);

    void assign(const AIPolygon& other) { m_points = other.m_points; }
    // Each point (x, 0, z) moved by the matrix.
    AIPolygon transformed(const kov2::Mat4& matrix) const;

    void add(const kov2::Vec2& point) { m_points.push_back(point); }
    const std::vector<kov2::Vec2>& getPoints() const { return m_points; }
    bool isEmpty() const { return m_points.empty(); }

private:
    std::vector<kov2::Vec2> m_points;
};

namespace AI {

// The box's eight corners placed by the transform: corner k takes the
// maximum x when bit 2 of k is set, the maximum y with bit 1 and the maximum
// z with bit 0, the minimum otherwise.
std::array<kov2::Vec3, 8> placeBoxCorners(const kov2::Vec3& min, const kov2::Vec3& max, const kov2::Mat4& transform);

} // namespace AI

} // namespace tovi::tw
