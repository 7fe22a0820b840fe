/*
 * Loads, saves, edits and ray-tests a square grid of 16-bit heights. load() and createFromRect()
 * both clear the map, check the size with classifyLength() and then let setSide() allocate zeroed
 * samples, so the side is a power of two and coordinates can wrap with a mask. The brush methods
 * share applyBrush(), which visits the target samples while a small lambda computes each new value
 * and toSample() clamps it. intersectRay() checks its input, then walk() steps from cell to cell
 * along the ray and cellTest() does the exact triangle test.
 */
#include "Engine/GeomBase/HeightMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/IStream.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_heightMapSource = "Engine\\GeomBase\\HeightMap";
// In walk(), an error term this close to 0 counts as the ray passing through a cell corner.
constexpr float c_epsilon = 1.1920929e-07f;
// Beyond this many samples from the origin a position is no place on any map;
// it also keeps every float-to-int conversion of the walk defined.
constexpr float c_farthest = 1073741824.0f;

RefPtr<INonlinearStream> openFile(const std::string& name, bool write)
{
    // Without a file manager the result is an empty pointer, so callers handle it with the same
    // null test as a file that did not open.
    if (io::fileManager == nullptr)
        return RefPtr<INonlinearStream>();
    return RefPtr<INonlinearStream>(
        io::fileManager->open(name, write ? OMCreate : OMOpenExisting, write ? OAWrite : OARead, 0));
}

bool writeFile(const std::string& name, const void* data, uint32_t size)
{
    DebugMessage(DTDebug, c_heightMapSource, __LINE__) << "Saving " << name << " ";
    RefPtr<INonlinearStream> stream = openFile(name, true);
    // A short write counts as a failure too.
    if (stream.get() == nullptr || stream->write(data, size) != size) {
        DebugMessage(DTError, c_heightMapSource, __LINE__) << "Failed to write " << name << " ";
        return false;
    }
    return true;
}

// A brush position: truncated toward zero; a non-finite or absurd one places nothing.
bool brushCoordinate(float value, int32_t& out)
{
    if (!std::isfinite(value) || std::fabs(value) >= c_farthest)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

uint16_t toSample(double value)
{
    // Written as a negated comparison so that NaN also gives 0. The upper clamp below keeps the
    // cast in range; fractions are cut off, so 12.9 becomes 12.
    if (!(value > 0.0))
        return 0;
    return value >= 65535.0 ? 65535 : static_cast<uint16_t>(value);
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

void HeightMap::clear()
{
    // Once the samples are gone no index is valid, not even the 0 that a zero mask yields, which
    // is why the brush and ray methods test for an empty map first.
    m_samples.clear();
    m_samples.shrink_to_fit();
    m_width = 0;
    m_height = 0;
    m_shift = 0;
    m_mask = 0;
}

// The side must be a power of two: x & m_mask wraps a column and z << m_shift replaces a
// multiplication by the side. For 256 the mask is 0xFF and the shift 8.
void HeightMap::setSide(int32_t side)
{
    m_width = side;
    m_height = side;
    m_mask = side - 1;
    m_shift = 0;
    while ((1 << m_shift) < side)
        ++m_shift;
    m_samples.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
}

bool HeightMap::classifyLength(uint64_t length, int32_t& side, int32_t& bytesPerSample)
{
    // No length fits both kinds, because s * s is an even power of two and 2 * s * s an odd one.
    // 65536 bytes means side 256 with one byte per sample, 131072 the same side with two. On false
    // the outputs stay untouched.
    for (uint64_t s = 1; s <= 2048; s *= 2) {
        if (length == s * s || length == 2 * s * s) {
            side = static_cast<int32_t>(s);
            bytesPerSample = length == s * s ? 1 : 2;
            return true;
        }
    }
    return false;
}

bool HeightMap::load(const std::string& base)
{
    std::string name = base + ".raw";
    RefPtr<INonlinearStream> stream = openFile(name, false);
    if (stream.get() == nullptr) {
        DebugMessage(DTError, c_heightMapSource, __LINE__) << "HeightMap::load, " << name << " does not exist\n";
        clear();
        return false;
    }
    // The old map is dropped before the new length is checked, so a failed load leaves the map
    // empty rather than with its former heights.
    clear();
    uint64_t length = stream->getSize();
    int32_t side = 0;
    int32_t bytes = 0;
    if (!classifyLength(length, side, bytes)) {
        DebugMessage(DTError, c_heightMapSource, __LINE__) << "HeightMap::load, is not a valid heightmap " << length << " 0\n";
        return false;
    }
    setSide(side);
    uint32_t count = static_cast<uint32_t>(side) * static_cast<uint32_t>(side);
    std::vector<uint8_t> raw(static_cast<size_t>(count) * static_cast<size_t>(bytes));
    if (stream->read(raw.data(), static_cast<uint32_t>(raw.size())) != raw.size()) {
        DebugMessage(DTError, c_heightMapSource, __LINE__) << "HeightMap::load, failed to load file\n";
        clear();
        return false;
    }
    if (bytes == 2) {
        // Low byte first, whatever the machine's byte order: 0x34 followed by 0x12 gives 0x1234.
        for (uint32_t i = 0; i < count; ++i)
            m_samples[i] = static_cast<uint16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    } else {
        // The low bytes come from the detail file when it has the same side and kind.
        std::vector<uint8_t> low;
        RefPtr<INonlinearStream> detail = openFile(base + "_d.raw", false);
        // A missing detail file, one of another size or one that reads short is no error: the low
        // bytes are then 0, so a high byte of 0x12 gives 0x1200.
        if (detail.get() != nullptr && detail->getSize() == count) {
            low.resize(count);
            if (detail->read(low.data(), count) != count)
                low.clear();
        }
        for (uint32_t i = 0; i < count; ++i)
            m_samples[i] = static_cast<uint16_t>((raw[i] << 8) | (low.empty() ? 0 : low[i]));
    }
    char text[96];
    std::snprintf(text, sizeof(text), "heightmap size %d m_mask 0x%X, m_shift %d", side, static_cast<unsigned>(m_mask),
                  m_shift);
    DebugMessage(DTDebug, c_heightMapSource, __LINE__) << text;
    return true;
}

bool HeightMap::save(const std::string& base, bool as8Bit, bool withDetail)
{
    uint32_t count = static_cast<uint32_t>(m_samples.size());
    // The 16-bit form holds whole samples in one file, so withDetail has no effect here.
    if (!as8Bit) {
        std::vector<uint8_t> raw(2 * static_cast<size_t>(count));
        for (uint32_t i = 0; i < count; ++i) {
            raw[2 * i] = static_cast<uint8_t>(m_samples[i] & 0xFF);
            raw[2 * i + 1] = static_cast<uint8_t>(m_samples[i] >> 8);
        }
        return writeFile(base + ".raw", raw.data(), static_cast<uint32_t>(raw.size()));
    }
    std::vector<uint8_t> high(count);
    std::vector<uint8_t> low(count);
    for (uint32_t i = 0; i < count; ++i) {
        high[i] = static_cast<uint8_t>(m_samples[i] >> 8);
        low[i] = static_cast<uint8_t>(m_samples[i] & 0xFF);
    }
    bool ok = writeFile(base + ".raw", high.data(), count);
    // The detail write stands before && ok, so it is tried even when the first write failed, and
    // the result is true only if both succeeded.
    if (withDetail)
        ok = writeFile(base + "_d.raw", low.data(), count) && ok;
    return ok;
}

bool HeightMap::createFromRect(int32_t x, int32_t z, int32_t w, int32_t h, IHeightMap* source)
{
    // Clearing comes before the checks, so a refused call leaves the map empty. A map passed as
    // its own source has no samples left by then and is refused too.
    clear();
    int32_t side = 0;
    int32_t bytes = 0;
    uint64_t area = static_cast<uint64_t>(std::max(w, 0)) * static_cast<uint64_t>(std::max(h, 0));
    // Doubling the area makes it look like a 16-bit file length, so classifyLength() can judge it.
    // 64 by 64 gives 8192 and side 64; 32 by 128 gives the same side, which differs from w and is
    // refused.
    if (w <= 0 || h <= 0 || !classifyLength(area * 2, side, bytes) || bytes != 2 || side != w) {
        DebugMessage(DTDebug, c_heightMapSource, __LINE__) << "invalid size of rect, must be power of 2";
        return false;
    }
    // The rectangle is read without wrapping, so it must lie inside the source.
    uint16_t* from = source != nullptr ? source->getSamples() : nullptr;
    int32_t sourceWidth = source != nullptr ? source->getWidth() : 0;
    int32_t sourceHeight = source != nullptr ? source->getHeight() : 0;
    // The sums are made in 64 bits so that a large x or z can't overflow and slip past the bounds
    // test.
    if (from == nullptr || x < 0 || z < 0 || static_cast<int64_t>(x) + w > sourceWidth ||
        static_cast<int64_t>(z) + h > sourceHeight) {
        DebugMessage(DTWarning, c_heightMapSource, __LINE__) << "createFromRect: rectangle outside the source height map";
        return false;
    }
    setSide(w);
    for (int32_t row = 0; row < h; ++row)
        std::copy_n(from + static_cast<size_t>(z + row) * static_cast<size_t>(sourceWidth) + static_cast<size_t>(x), w,
                    m_samples.begin() + static_cast<ptrdiff_t>(row) * w);
    return true;
}

template <class Op>
void HeightMap::applyBrush(float x, float z, IHeightMap* brush, Op op)
{
    int32_t ix = 0;
    int32_t iz = 0;
    uint16_t* weights = brush != nullptr ? brush->getSamples() : nullptr;
    if (weights == nullptr || m_samples.empty() || !brushCoordinate(x, ix) || !brushCoordinate(z, iz))
        return;
    int32_t bw = brush->getWidth();
    int32_t bh = brush->getHeight();
    for (int32_t i = 0; i < bh; ++i)
        for (int32_t j = 0; j < bw; ++j) {
            uint16_t b = weights[static_cast<size_t>(i) * static_cast<size_t>(bw) + static_cast<size_t>(j)];
            uint16_t& s = at(ix + j, iz + i);
            // op gets the target coordinates before wrapping; smoothBrush() relies on this to find
            // its place in the copied block.
            s = op(s, b, ix + j, iz + i);
        }
}

void HeightMap::addBrush(float x, float z, IHeightMap* brush)
{
    // The sum is made in double and then clamped: 65000 + 1000 gives 65535 instead of wrapping
    // round.
    applyBrush(x, z, brush, [](uint16_t s, uint16_t b, int32_t, int32_t) { return toSample(double(s) + b); });
}

void HeightMap::addBrushScaled(float x, float z, IHeightMap* brush, float scale)
{
    applyBrush(x, z, brush, [scale](uint16_t s, uint16_t b, int32_t, int32_t) {
        // The scaled weight is cut to a whole sample before it is added: scale 0.5 with weight 5
        // adds 2. A negative scale clamps to 0 and adds nothing.
        return toSample(double(s) + toSample(double(scale) * b));
    });
}

void HeightMap::subtractBrush(float x, float z, IHeightMap* brush)
{
    // Clamps at the bottom: 100 - 300 gives 0.
    applyBrush(x, z, brush, [](uint16_t s, uint16_t b, int32_t, int32_t) { return toSample(double(s) - b); });
}

void HeightMap::subtractBrushScaled(float x, float z, IHeightMap* brush, float scale)
{
    applyBrush(x, z, brush, [scale](uint16_t s, uint16_t b, int32_t, int32_t) {
        // A negative scale changes nothing here either, since the inner toSample() turns it into
        // 0.
        return toSample(double(s) - toSample(double(scale) * b));
    });
}

void HeightMap::lerpBrush(float x, float z, IHeightMap* brush, float target)
{
    applyBrush(x, z, brush, [target](uint16_t s, uint16_t b, int32_t, int32_t) {
        // 65535 * 65537 is 2^32 - 1, so the weight becomes a factor from 0 to just under 1. With s
        // 100, target 300 and weight 32768 the factor is about 0.500008 and the result 200.
        return toSample(s + (double(target) - s) * b * 65537.0 / 4294967296.0);
    });
}

void HeightMap::smoothBrush(float x, float z, IHeightMap* brush, float strength)
{
    int32_t ix = 0;
    int32_t iz = 0;
    if (brush == nullptr || brush->getSamples() == nullptr || m_samples.empty() || !brushCoordinate(x, ix) ||
        !brushCoordinate(z, iz))
        return;
    // The neighbours are read as they were before the pass: a copy of the
    // samples under the brush and the ring around them (wrapped as the map
    // wraps), not of the whole map, which an editor smooths many times a frame.
    const int32_t side = brush->getWidth() + 2;
    const int32_t rows = brush->getHeight() + 2;
    // Entry (0, 0) holds the sample one column and one row before the brush's corner.
    std::vector<uint16_t> before(static_cast<size_t>(side) * static_cast<size_t>(rows));
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < side; ++j)
            before[static_cast<size_t>(i) * static_cast<size_t>(side) + static_cast<size_t>(j)] =
                sample(ix + j - 1, iz + i - 1);
    applyBrush(x, z, brush, [&, strength](uint16_t s, uint16_t b, int32_t tx, int32_t tz) {
        if (b == 0)
            return s;
        // The one-sample ring shifts the copy by one, so this index is the first of the 3 by 3
        // block around the target, not the target itself.
        const uint16_t* row = &before[static_cast<size_t>(tz - iz) * static_cast<size_t>(side) + static_cast<size_t>(tx - ix)];
        uint32_t sum = 0;
        for (int32_t dz = 0; dz < 3; ++dz)
            for (int32_t dx = 0; dx < 3; ++dx)
                sum += row[static_cast<size_t>(dz) * static_cast<size_t>(side) + static_cast<size_t>(dx)];
        // The mean is cut to a whole number. Eight neighbours of 100 around a 190 sum to 990, so
        // the mean is 110, and strength 1 at full weight brings the centre to 110.
        double mean = static_cast<uint16_t>(sum / 9);
        return toSample((mean - s) * strength * b * 65537.0 / 4294967296.0 + s);
    });
}

void HeightMap::fillRect(float x, float z, float w, float h, float value)
{
    int32_t ix = 0;
    int32_t iz = 0;
    int32_t iw = 0;
    int32_t ih = 0;
    if (m_samples.empty() || !brushCoordinate(x, ix) || !brushCoordinate(z, iz) || !brushCoordinate(w, iw) ||
        !brushCoordinate(h, ih))
        return;
    // More than one wrap covers the map once.
    iw = std::min(iw, m_width);
    ih = std::min(ih, m_height);
    // The value is clamped and cut once for the whole rectangle. Sizes are truncated as well, so a
    // width of 2.9 fills two columns, and a negative size fills nothing.
    uint16_t v = toSample(value);
    for (int32_t i = 0; i < ih; ++i)
        for (int32_t j = 0; j < iw; ++j)
            at(ix + j, iz + i) = v;
}

// Tests the two triangles of one cell and writes hit only on success. Corner heights come from
// sample(), so the last row and column join up with the first.
bool HeightMap::cellTest(int32_t cx, int32_t cz, const Vec3& start, const Vec3& direction, Vec3& hit) const
{
    auto corner = [this](int32_t x, int32_t z) {
        return Vec3(static_cast<float>(x), static_cast<float>(sample(x, z)), static_cast<float>(z));
    };
    Vec3 c00 = corner(cx, cz);
    Vec3 c01 = corner(cx, cz + 1);
    Vec3 c10 = corner(cx + 1, cz);
    Vec3 c11 = corner(cx + 1, cz + 1);
    // Exactly one odd coordinate: the diagonal runs from (x, z+1) to (x+1, z).
    bool antiDiagonal = ((cx ^ cz) & 1) != 0;
    const Vec3* triangles[2][3] = {{&c00, &c01, &c10}, {&c10, &c01, &c11}};
    if (!antiDiagonal) {
        triangles[0][0] = &c00, triangles[0][1] = &c01, triangles[0][2] = &c11;
        triangles[1][0] = &c00, triangles[1][1] = &c11, triangles[1][2] = &c10;
    }
    for (int i = 0; i < 2; ++i) {
        const Vec3& a = *triangles[i][0];
        Vec3 n = cross(*triangles[i][1] - a, *triangles[i][2] - a);
        float len = n.length();
        if (!(len > 0.0f))
            continue;
        n = n * (1.0f / len);
        // The corners are ordered so that the normals point up; only a ray going against the
        // normal counts, so the surface is hit from above and never from below.
        float d = dot(n, direction);
        if (!(d < 0.0f))
            continue;
        float t = (dot(n, a) - dot(n, start)) / d;
        if (!(t > 0.0f))
            continue;
        // t is measured in lengths of direction, so direction needs no normalizing.
        Vec3 p = start + direction * t;
        float u = p.x - static_cast<float>(cx);
        float v = p.z - static_cast<float>(cz);
        if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
            continue;
        // u and v are the hit's place inside the cell, and this picks the half that the triangle
        // covers. In an anti-diagonal cell u 0.2, v 0.3 belongs to the first triangle, as 0.2 <=
        // 0.7. Both tests include the diagonal, so a hit exactly on it isn't lost.
        bool side = antiDiagonal ? (i == 0 ? u <= 1.0f - v : u >= 1.0f - v) : (i == 0 ? u <= v : u >= v);
        if (side) {
            hit = p;
            return true;
        }
    }
    return false;
}

bool HeightMap::intersectRay(const Vec3& start, const Vec3& end, const Vec3& direction, Vec3& hit)
{
    if (m_samples.empty() || !finite(start) || !finite(end) || !finite(direction))
        return false;
    // Only x and z are limited, because walk() turns those two into integer cell indices.
    if (std::fabs(start.x) >= c_farthest || std::fabs(start.z) >= c_farthest || std::fabs(end.x) >= c_farthest ||
        std::fabs(end.z) >= c_farthest)
        return false;
    return walk(start, end, direction, hit);
}

bool HeightMap::walk(const Vec3& start, const Vec3& end, const Vec3& direction, Vec3& hit) const
{
    // The height band comes from direction while the path over the cells comes from end, so both
    // shape where the walk stops.
    float lo = std::max(0.0f, std::min(start.y, start.y + direction.y));
    float hi = std::min(65535.0f, std::max(start.y, start.y + direction.y));
    float dx = end.x - start.x;
    float dz = end.z - start.z;
    int32_t cx = static_cast<int32_t>(std::floor(start.x));
    int32_t cz = static_cast<int32_t>(std::floor(start.z));
    float fx = start.x - std::floor(start.x);
    float fz = start.z - std::floor(start.z);
    // A vertical ray stays in one cell, and the slopes below would divide by zero.
    if (dx == 0.0f && dz == 0.0f)
        return cellTest(cx, cz, start, direction, hit);

    // The walk steps one cell along the major axis each round; the minor
    // axis follows an error term. Written for x major; z major swaps them.
    bool xMajor = std::fabs(dx) > std::fabs(dz);
    float dMajor = xMajor ? dx : dz;
    float dMinor = xMajor ? dz : dx;
    float fMajor = xMajor ? fx : fz;
    float fMinor = xMajor ? fz : fx;
    // These are references to cx and cz, so stepping them moves the cell that tryCell() reads.
    int32_t& major = xMajor ? cx : cz;
    int32_t& minor = xMajor ? cz : cx;
    // sample() would wrap past the edge, but the walk ends there instead.
    int32_t majorLimit = (xMajor ? m_width : m_height) - 1;
    int32_t minorLimit = (xMajor ? m_height : m_width) - 1;
    int32_t sMajor = dMajor < 0.0f ? -1 : 1;
    int32_t sMinor = dMinor < 0.0f ? -1 : 1;
    // At most 1, since the major axis has the longer or equal distance. The ray thus crosses at
    // most one minor border per major step, and one test per round is enough.
    float k = std::fabs(dMinor / dMajor);
    float m = dMajor >= 0.0f ? (1.0f - fMajor) * k : fMajor * k;
    // e tells how far past the minor border the ray is when it leaves this major column. With both
    // directions positive, fMajor 0.25, fMinor 0.5 and k 0.8, m is 0.6 and e 0.1: the border is
    // crossed first.
    float e = dMinor >= 0.0f ? m + fMinor - 1.0f : m - fMinor;
    float t = (end.y - start.y) / std::fabs(dMajor);
    // The height is carried back to the border behind the start, so that y0 and y0 + t enclose the
    // ray's height over a whole major step.
    float y0 = start.y - t * (dMajor >= 0.0f ? fMajor : 1.0f - fMajor);

    auto tryCell = [&](float low) {
        // A cheap rejection: if all four corners lie below the ray's lowest height in this step,
        // the triangles can't be reached.
        return (sample(cx, cz) >= low || sample(cx + 1, cz) >= low || sample(cx, cz + 1) >= low ||
                sample(cx + 1, cz + 1) >= low) &&
               cellTest(cx, cz, start, direction, hit);
    };
    for (;;) {
        float y1 = y0 + t;
        float low = std::min(y0, y1);
        if (tryCell(low))
            return true;
        if (e > c_epsilon) {
            minor += sMinor;
            // Checked at once, as the neighbour is tested before the major step and must still lie
            // on the map.
            if (minor < 0 || minor > minorLimit)
                return false;
            if (tryCell(low))
                return true;
            e -= 1.0f;
        } else if (e >= -c_epsilon) {
            // The ray leaves through the corner, so the cell beside it is skipped; the limits are
            // checked at the end of the round.
            minor += sMinor;
            e -= 1.0f;
        }
        major += sMajor;
        // Continuing the example, e goes from 0.1 to -0.9 and then to -0.1, so the next round
        // makes no minor step.
        e += k;
        y0 = y1;
        if (!(y1 >= lo && y1 <= hi) || major < 0 || major > majorLimit || minor < 0 || minor > minorLimit)
            return false;
    }
}

} // namespace tovi::kov2::geom
