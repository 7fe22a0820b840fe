#include "AIPathFinding/MapCutting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "AIPathFinding/BitImage.h"
#include "AIPathFinding/MapFile.h"
#include "AIPathFinding/MapGeometry.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/FileUtil.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::Vec3;

namespace {

constexpr const char* c_mapCuttingSource = "AIPathFinding\\LocalMap";

// Traces along the major axis; the minor one steps by minorStep.
void traceOctant(LinePlotter* plotter, int32_t major0, int32_t minor0, int32_t majorLength, int32_t minorLength,
                 int32_t minorStep, bool steep)
{
    auto plot = [plotter, steep](int32_t major, int32_t minor) {
        return steep ? plotter->plot(minor, major) : plotter->plot(major, minor);
    };
    int64_t error = 2 * int64_t(minorLength) - majorLength;
    int32_t minor = minor0;
    if (!plot(major0, minor))
        return;
    for (int32_t i = 1; i <= majorLength; ++i) {
        if (error > 0) {
            minor += minorStep;
            error += 2 * (int64_t(minorLength) - majorLength);
        } else {
            error += 2 * int64_t(minorLength);
        }
        if (!plot(major0 + i, minor))
            return;
    }
}

// Liang-Barsky: cuts the segment to the rectangle; false when it misses it.
bool clipToRectangle(Vec3& start, Vec3& end, float minimum, float maximumX, float maximumZ)
{
    float t0 = 0.0f;
    float t1 = 1.0f;
    const float dx = end.x - start.x;
    const float dz = end.z - start.z;
    const float p[4] = {-dx, dx, -dz, dz};
    const float q[4] = {start.x - minimum, maximumX - start.x, start.z - minimum, maximumZ - start.z};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0f) {
            if (q[i] < 0.0f)
                return false;
            continue;
        }
        const float t = q[i] / p[i];
        if (p[i] < 0.0f)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1)
        return false;
    const Vec3 from = start;
    start = Vec3(from.x + t0 * dx, from.y, from.z + t0 * dz);
    end = Vec3(from.x + t1 * dx, from.y, from.z + t1 * dz);
    return true;
}

// A segment end in map units: rounded inside the map, truncated on its last unit and beyond.
int32_t segmentEnd(float value, int32_t size)
{
    return value < float(size - 1) ? AI::truncateToInt32(value + 0.5f) : AI::truncateToInt32(value);
}

class PicturePlotter : public LinePlotter {
public:
    PicturePlotter(std::vector<uint8_t>& buffer, int32_t pitch, uint8_t pen)
        : m_buffer(buffer), m_pitch(pitch), m_pen(pen)
    {
    }
    bool plot(int32_t x, int32_t z) override
    {
        const int64_t index = int64_t(z) * m_pitch + x;
        if (index < 0 || index >= int64_t(m_buffer.size())) {
            DebugMessage(kov2::DTAssert, c_mapCuttingSource, __LINE__,
                         "z*mBufferPitch + x >= 0 && z*mBufferPitch + x < mBufferSize")
                << x << " " << z;
            return true;
        }
        m_buffer[size_t(index)] = m_pen;
        return true;
    }

private:
    std::vector<uint8_t>& m_buffer;
    int32_t m_pitch;
    uint8_t m_pen;
};

// The point of the edge a-b on the plane y = height. Both ends on the plane
// give none, with a warning.
bool edgeAtHeight(const Vec3& a, const Vec3& b, float height, Vec3& point)
{
    if ((a.y < height && b.y < height) || (a.y > height && b.y > height))
        return false;
    const float rise = b.y - a.y;
    if (rise > 0.0f) {
        const float t = (height - a.y) / rise;
        point = Vec3(a.x + t * (b.x - a.x), a.y + t * rise, a.z + t * (b.z - a.z));
        return true;
    }
    if (rise < 0.0f) {
        const float t = (height - b.y) / (a.y - b.y);
        point = Vec3(b.x + t * (a.x - b.x), b.y + t * (a.y - b.y), b.z + t * (a.z - b.z));
        return true;
    }
    if (a.y == height) // the whole edge lies on the plane
        DebugMessage(kov2::DTWarning, c_mapCuttingSource, __LINE__) << " Total intersection occurred";
    return false;
}

Vec3 crossOf(const Vec3& a, const Vec3& b)
{
    Vec3 c;
    c.cross(a, b);
    return c;
}

float dotOf(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The stretch [low, high] of line parameters t where point + t * direction
// lies inside the triangle (which holds the line in its plane); false when
// the line misses it or the triangle has no area.
bool stretchInside(const PlaneTriangle& triangle, const Vec3& point, const Vec3& direction, float& low, float& high)
{
    low = -std::numeric_limits<float>::infinity();
    high = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        const Vec3& a = triangle.vertices[i];
        const Vec3& b = triangle.vertices[(i + 1) % 3];
        const Vec3& opposite = triangle.vertices[(i + 2) % 3];
        const Vec3 edge = a.vectorTo(b);
        // side(p) = ((b - a) x (p - a)) . n, linear along the line: f0 + t * f1.
        const float inside = dotOf(crossOf(edge, a.vectorTo(opposite)), triangle.normal);
        if (inside == 0.0f || !(inside == inside))
            return false;
        const float sign = inside > 0.0f ? 1.0f : -1.0f;
        const float f0 = sign * dotOf(crossOf(edge, a.vectorTo(point)), triangle.normal);
        const float f1 = sign * dotOf(crossOf(edge, direction), triangle.normal);
        if (f1 == 0.0f) {
            if (f0 < 0.0f)
                return false;
            continue;
        }
        const float t = -f0 / f1;
        if (f1 > 0.0f)
            low = std::max(low, t);
        else
            high = std::min(high, t);
    }
    return low <= high;
}

} // namespace

void traceLine(LinePlotter* plotter, int32_t x0, int32_t z0, int32_t x1, int32_t z1)
{
    if (plotter == nullptr) {
        DebugMessage(kov2::DTAssert, "AIUtils/Bresenham", __LINE__, "buffer");
        return;
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(z0, z1);
    }
    if (x0 == x1 && z0 == z1) {
        plotter->plot(x0, z0);
        return;
    }
    const int64_t dx = int64_t(x1) - x0;
    const int64_t dz = int64_t(z1) - z0;
    // The caller keeps lines within int32 lengths (drawSegment clips them).
    if (std::llabs(dz) > dx) {
        if (dz > 0)
            traceOctant(plotter, z0, x0, int32_t(dz), int32_t(dx), 1, true);
        else
            traceOctant(plotter, z1, x1, int32_t(-dz), int32_t(dx), -1, true);
    } else {
        traceOctant(plotter, x0, z0, int32_t(dx), int32_t(std::llabs(dz)), dz >= 0 ? 1 : -1, false);
    }
}

BrushPlotter::BrushPlotter(BitImage& target, const BitImage* brush, bool value)
    : m_target(target), m_brush(brush != nullptr && (brush->getSizeX() >= 2 || brush->getSizeZ() >= 2) ? brush : nullptr),
      m_value(value)
{
}

bool BrushPlotter::plot(int32_t x, int32_t z)
{
    if (!m_target.inside(x, z))
        return true;
    if (m_brush != nullptr)
        m_target.drawImageClipped(uint32_t(x), uint32_t(z), *m_brush, m_value);
    else if (m_value)
        m_target.set(uint32_t(x), uint32_t(z));
    else
        m_target.clear(uint32_t(x), uint32_t(z));
    return true;
}

void drawSegment(BitImage& mapBuffer, const Vec3& start, const Vec3& end, const BitImage* brush, bool value)
{
    const int32_t sizeX = int32_t(mapBuffer.getSizeX());
    const int32_t sizeZ = int32_t(mapBuffer.getSizeZ());
    Vec3 from = start;
    Vec3 to = end;
    // Geometry far off the map (broken meshes) would trace for ever: such
    // segments are cut to a margin around the map, which the brush cannot
    // reach across. Segments near the map are traced as they are.
    const float margin = 64.0f + float(brush != nullptr ? std::max(brush->getSizeX(), brush->getSizeZ()) : 0);
    auto near = [&](const Vec3& p) {
        return p.x >= -margin && p.z >= -margin && p.x <= float(sizeX) + margin && p.z <= float(sizeZ) + margin;
    };
    if (!near(from) || !near(to)) {
        if (!clipToRectangle(from, to, -margin, float(sizeX) + margin, float(sizeZ) + margin))
            return;
    }
    const int32_t x0 = segmentEnd(from.x, sizeX);
    const int32_t z0 = segmentEnd(from.z, sizeZ);
    const int32_t x1 = segmentEnd(to.x, sizeX);
    const int32_t z1 = segmentEnd(to.z, sizeZ);
    if (x0 < 0 || z0 < 0 || x1 < 0 || z1 < 0)
        DebugMessage(kov2::DTAssert, c_mapCuttingSource, __LINE__, "x0 >= 0 && y0 >= 0 && x1 >= 0 && y1 >= 0")
            << "Out of range: x0 = " << x0 << " y0 = " << z0 << " x1 = " << x1 << " y1 = " << z1;
    BrushPlotter plotter(mapBuffer, brush, value);
    traceLine(&plotter, x0, z0, x1, z1);
}

DebugPicture::DebugPicture(const Vec3& boxMin, const Vec3& boxMax) : m_originX(boxMin.x), m_originZ(boxMin.z)
{
    // log2 as log10(v) / log10(2), truncated: the side is the smallest power
    // of two above the larger extent. Pictures stay at most 4096 a side.
    auto exponent = [](float extent) {
        const float v = extent >= 1.0f ? extent : 1.0f;
        return std::min(int32_t(std::log10(v) * (1.0f / std::log10(2.0f))) + 1, 12);
    };
    m_pitch = 1 << std::max(exponent(boxMax.x - boxMin.x), exponent(boxMax.z - boxMin.z));
    m_buffer.assign(size_t(m_pitch) * size_t(m_pitch), 0);
}

void DebugPicture::drawLine(const Vec3& start, const Vec3& end, bool pen)
{
    const int32_t x0 = AI::truncateToInt32(start.x - m_originX);
    const int32_t z0 = AI::truncateToInt32(start.z - m_originZ);
    const int32_t x1 = AI::truncateToInt32(end.x - m_originX);
    const int32_t z1 = AI::truncateToInt32(end.z - m_originZ);
    // Lines of the object's own box stay within the picture; anything
    // reaching far beyond it (broken geometry) is reported once, not traced.
    auto far = [this](int32_t v) { return v < -m_pitch || v > 2 * m_pitch; };
    if (far(x0) || far(z0) || far(x1) || far(z1)) {
        DebugMessage(kov2::DTAssert, c_mapCuttingSource, __LINE__,
                     "z*mBufferPitch + x >= 0 && z*mBufferPitch + x < mBufferSize")
            << x0 << " " << z0;
        return;
    }
    PicturePlotter plotter(m_buffer, m_pitch, pen ? 127 : 0);
    traceLine(&plotter, x0, z0, x1, z1);
}

bool DebugPicture::save(const std::string& prefix, const std::string& name) const
{
    // Template names come with the level: none may lead out of the folder.
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos) {
        DebugMessage(kov2::DTWarning, c_mapCuttingSource, __LINE__)
            << "No object picture for the template name " << name << ": not a file name";
        return false;
    }
    kov2::File file;
    if (!openMapForWriting(file, prefix + "ObjectImages/" + name + "8BitPow2.raw", c_mapCuttingSource, __LINE__))
        return false;
    file.write(m_buffer.data(), uint32_t(m_buffer.size()));
    return true;
}

bool cutTriangleAtHeight(const Vec3& a, const Vec3& b, const Vec3& c, float height, Vec3& start, Vec3& end)
{
    if (edgeAtHeight(a, b, height, start))
        return edgeAtHeight(b, c, height, end) || edgeAtHeight(c, a, height, end);
    return edgeAtHeight(b, c, height, start) && edgeAtHeight(c, a, height, end);
}

PlaneTriangle::PlaneTriangle(const Vec3& a, const Vec3& b, const Vec3& c) : vertices{a, b, c}
{
    normal = crossOf(a.vectorTo(b), a.vectorTo(c));
    normal.normalize();
    distance = -dotOf(normal, a);
}

bool intersectTriangles(const PlaneTriangle& first, const PlaneTriangle& second, Vec3& start, Vec3& end)
{
    Vec3 direction = crossOf(first.normal, second.normal);
    if (!(direction.length() >= 0.001f))
        return false; // parallel
    direction.normalize();
    // The line's point lies on the plane of the direction's largest axis
    // through 0; its other two coordinates solve both plane equations.
    const float components[3] = {std::fabs(direction.x), std::fabs(direction.y), std::fabs(direction.z)};
    int axis = 0;
    if (components[1] > components[axis])
        axis = 1;
    if (components[2] > components[axis])
        axis = 2;
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    auto at = [](const Vec3& p, int i) { return i == 0 ? p.x : (i == 1 ? p.y : p.z); };
    const float a1 = at(first.normal, u), b1 = at(first.normal, v);
    const float a2 = at(second.normal, u), b2 = at(second.normal, v);
    const float determinant = a1 * b2 - a2 * b1;
    if (determinant == 0.0f)
        return false;
    const float pu = (-first.distance * b2 + second.distance * b1) / determinant;
    const float pv = (-second.distance * a1 + first.distance * a2) / determinant;
    float coordinates[3] = {0.0f, 0.0f, 0.0f};
    coordinates[u] = pu;
    coordinates[v] = pv;
    const Vec3 point(coordinates[0], coordinates[1], coordinates[2]);

    float low1, high1, low2, high2;
    if (!stretchInside(first, point, direction, low1, high1) || !stretchInside(second, point, direction, low2, high2))
        return false;
    const float low = std::max(low1, low2);
    const float high = std::min(high1, high2);
    if (low > high)
        return false;
    start = Vec3(point.x + low * direction.x, point.y + low * direction.y, point.z + low * direction.z);
    end = Vec3(point.x + high * direction.x, point.y + high * direction.y, point.z + high * direction.z);
    return true;
}

} // namespace tovi::tw
