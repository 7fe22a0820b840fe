#include "Engine/GeomCollision/Bsp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/SafeStreamUtil.h"
#include "Engine/IoFile/IStream.h"

namespace tovi::kov2::geom {

uint64_t bspCollectedFaces = 0;

namespace {

const char* const c_bspSource = "Engine\\GeomBase\\Bsp";

// A segment's part on one side of a plane reaches this far past it, relative
// to the size of the coordinates (about a hundred times their rounding).
constexpr float c_crossingMargin = 1e-5f;
// Leaves stop below this many faces.
constexpr uint32_t c_leafLimit = 10;
constexpr float c_noScore = 10.0f;
// Boxes larger than this get further passes, 100 units at a time.
constexpr float c_passSpan = 100.0f;
// A node record without face indexes: plane, count and the two child flags.
constexpr uint64_t c_nodeRecordBytes = 24 + 4 + 2;

// The query counter shared by every tree; 0 is the stamp of an unvisited face.
int32_t s_queryStamp = 0;

int32_t nextQueryStamp()
{
    uint32_t next = static_cast<uint32_t>(s_queryStamp) + 1;
    if (next > 0x7fffffffu)
        next = 1;
    s_queryStamp = static_cast<int32_t>(next);
    return s_queryStamp;
}

bool inFront(const Vec3& p, const Vec3& point, const Vec3& normal) { return dot(p - point, normal) >= 0.0f; }

// 1: all vertices in front (or on the plane), 2: all behind, 3: both.
int classify(const BspFace& face, const BspVertex* vertices, const Vec3& point, const Vec3& normal)
{
    int bits = 0;
    for (int32_t index : face.vertices)
        bits |= inFront(vertices[index].position, point, normal) ? 1 : 2;
    return bits;
}

Vec3 faceNormal(const BspFace& face, const BspVertex* vertices)
{
    const Vec3& a = vertices[face.vertices[0]].position;
    const Vec3& b = vertices[face.vertices[1]].position;
    const Vec3& c = vertices[face.vertices[2]].position;
    Vec3 normal = cross(c - b, b - a);
    normal.normalize();
    return normal;
}

// The axis a split pass runs along (0, 1 or 2), -1 for any other vector.
int axisIndex(const Vec3& axis)
{
    if (axis == Vec3(1.0f, 0.0f, 0.0f))
        return 0;
    if (axis == Vec3(0.0f, 1.0f, 0.0f))
        return 1;
    if (axis == Vec3(0.0f, 0.0f, 1.0f))
        return 2;
    return -1;
}

float& componentOf(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float componentOf(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// How far a node's faces reach along one axis. Unknown when a vertex is no
// finite point: the plane test of such a vertex is not a comparison.
struct FaceSpan {
    bool known = false;
    float low = 0.0f;
    float high = 0.0f;
};

FaceSpan spanOf(const BspNode& node, const BspVertex* vertices, int axis)
{
    FaceSpan span;
    span.low = std::numeric_limits<float>::infinity();
    span.high = -std::numeric_limits<float>::infinity();
    for (uint32_t i = 0; i < node.faceCount; ++i)
        for (int32_t index : node.faces[i]->vertices) {
            const Vec3& p = vertices[index].position;
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                return FaceSpan();
            span.low = std::min(span.low, componentOf(p, axis));
            span.high = std::max(span.high, componentOf(p, axis));
        }
    span.known = node.faceCount > 0;
    return span;
}

// The sweep's next plane after skipping those that lie short of every face
// (each one scores as the sweep's first plane did, so none is chosen). Only
// whole numbers are skipped: there unit steps are exact, so the plane the
// sweep reaches is the one it would have reached a step at a time.
float skipToFaces(float position, float low, float max)
{
    constexpr float c_exactLimit = 16777215.0f; // 2^24 - 1
    if (!(position < low) || std::fabs(position) > c_exactLimit || std::floor(position) != position)
        return position;
    float target = std::floor(std::min({low, max, c_exactLimit}));
    return target > position ? target : position;
}

BspFace** copyList(const std::vector<BspFace*>& faces)
{
    auto** list = new BspFace*[faces.size()];
    std::copy(faces.begin(), faces.end(), list);
    return list;
}

// A node record as read, before the blocks exist.
struct ReadNode {
    Vec3 point;
    Vec3 normal;
    uint32_t firstEntry = 0;
    uint32_t faceCount = 0;
    int32_t front = -1;
    int32_t back = -1;
};

bool refuseBsp(const char* what)
{
    DebugMessage(DTWarning, c_bspSource, __LINE__) << "Invalid collision tree: " << what;
    return false;
}

bool readPlane(IStream* stream, Vec3& point, Vec3& normal)
{
    return SafeStreamUtil::safeReadBytes(stream, &point, sizeof(Vec3)) &&
           SafeStreamUtil::safeReadBytes(stream, &normal, sizeof(Vec3));
}

} // namespace

bool segmentMissesBox(const Vec3& boxMin, const Vec3& boxMax, const Vec3& p0, const Vec3& p1)
{
    return std::max(p0.x, p1.x) < boxMin.x || std::max(p0.y, p1.y) < boxMin.y || std::max(p0.z, p1.z) < boxMin.z ||
           std::min(p0.x, p1.x) > boxMax.x || std::min(p0.y, p1.y) > boxMax.y || std::min(p0.z, p1.z) > boxMax.z;
}

void Bsp::createFaces(const BspVertex* vertices, const std::vector<BspFace>& faces)
{
    // A split root lists no faces, but its children point into the face
    // array: only clear makes room for new faces.
    if (m_root.faces != nullptr || !m_faces.empty())
        return;
    m_faces = faces;
    std::vector<BspFace*> list;
    list.reserve(m_faces.size());
    for (BspFace& face : m_faces) {
        face.normal = faceNormal(face, vertices);
        face.stamp = 0;
        list.push_back(&face);
    }
    m_root.faceCount = static_cast<uint32_t>(list.size());
    m_root.faces = copyList(list);
    m_faceListEntryCount += m_root.faceCount;
}

BspNode* Bsp::newLeaf(const std::vector<BspFace*>& faces)
{
    auto* node = new BspNode();
    node->faceCount = static_cast<uint32_t>(faces.size());
    node->faces = copyList(faces);
    ++m_nodeCount;
    m_faceListEntryCount += node->faceCount;
    return node;
}

void Bsp::splitLeaves(const BspVertex* vertices, const Vec3& boxMin, const Vec3& boxMax, const Vec3& axis)
{
    splitNode(m_root, vertices, boxMin, boxMax, axis);
}

bool Bsp::splitPasses(const BspVertex* vertices, const Vec3& boxMin, const Vec3& boxMax, uint64_t workLimit)
{
    m_workLeft = workLimit;
    const Vec3 x(1.0f, 0.0f, 0.0f);
    const Vec3 y(0.0f, 1.0f, 0.0f);
    const Vec3 z(0.0f, 0.0f, 1.0f);
    auto split = [&](const Vec3& axis) { splitLeaves(vertices, boxMin, boxMax, axis); };
    Vec3 size = boxMax - boxMin;
    // A box may reach far past the faces (a collision mesh's box holds its
    // origin). Empty box beyond 100 units adds no passes: each further pass
    // would only lengthen the chains of leaves that cannot be split smaller.
    Vec3 reach;
    if (faceReach(vertices, reach)) {
        size.x = std::min(size.x, reach.x + c_passSpan);
        size.y = std::min(size.y, reach.y + c_passSpan);
        size.z = std::min(size.z, reach.z + c_passSpan);
    }
    split(y);
    split(y);
    if (size.y > c_passSpan) {
        split(y);
        split(y);
    }
    for (int i = 0; i < 3; ++i) {
        split(z);
        split(x);
    }
    for (;;) {
        bool applied = false;
        if (size.z > c_passSpan) {
            split(z);
            split(z);
            applied = true;
        }
        if (size.x > c_passSpan) {
            split(x);
            split(x);
            applied = true;
        }
        // Far from the origin subtracting no longer shrinks the size.
        Vec3 smaller = size - Vec3(c_passSpan, c_passSpan, c_passSpan);
        if (!applied || smaller == size || m_workLeft == 0)
            break;
        size = smaller;
    }
    bool finished = m_workLeft != 0;
    m_workLeft = UINT64_MAX;
    return finished;
}

bool Bsp::faceReach(const BspVertex* vertices, Vec3& reach) const
{
    if (m_faces.empty())
        return false;
    Vec3 low(FLT_MAX, FLT_MAX, FLT_MAX);
    Vec3 high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const BspFace& face : m_faces)
        for (int32_t index : face.vertices) {
            const Vec3& p = vertices[index].position;
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                return false;
            low = Vec3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = Vec3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
    reach = high - low;
    return true;
}

void Bsp::splitNode(BspNode& node, const BspVertex* vertices, const Vec3& boxMin, const Vec3& boxMax,
                    const Vec3& axis)
{
    if (node.faceCount == 0) {
        if (node.front != nullptr)
            splitNode(*node.front, vertices, boxMin, boxMax, axis);
        if (node.back != nullptr)
            splitNode(*node.back, vertices, boxMin, boxMax, axis);
        return;
    }
    if (node.faceCount < c_leafLimit || m_workLeft == 0)
        return;

    // The sweep steps one unit along the axis from the box minimum.
    Vec3 point(axis.x != 0.0f ? boxMin.x : 0.0f, axis.y != 0.0f ? boxMin.y : 0.0f, axis.z != 0.0f ? boxMin.z : 0.0f);
    const int a = axisIndex(axis);
    const FaceSpan span = a >= 0 ? spanOf(node, vertices, a) : FaceSpan();
    float n = static_cast<float>(node.faceCount);
    float best = c_noScore;
    Vec3 bestPoint;
    for (;;) {
        uint32_t front = 0;
        uint32_t back = 0;
        if (span.known && (componentOf(point, a) <= span.low || componentOf(point, a) > span.high)) {
            // A plane short of every face or past them all: the counts are
            // known without looking (and past them all, so are the later ones).
            (componentOf(point, a) <= span.low ? front : back) = node.faceCount;
        } else {
            if (m_workLeft < node.faceCount) {
                // Out of work: the node stays a leaf, and so does every later one.
                m_workLeft = 0;
                return;
            }
            m_workLeft -= node.faceCount;
            for (uint32_t i = 0; i < node.faceCount; ++i) {
                int bits = classify(*node.faces[i], vertices, point, axis);
                front += (bits & 1) != 0 ? 1 : 0;
                back += (bits & 2) != 0 ? 1 : 0;
            }
        }
        float score1 = std::fabs(static_cast<float>(front) / n - 0.5f);
        float score2 = std::fabs(static_cast<float>(back) / n - 0.5f);
        if (score1 < best) {
            best = score1;
            bestPoint = point;
        }
        if (score2 < best) {
            best = score2;
            bestPoint = point;
        }
        // Every later plane lies past the faces too: none scores better.
        if (span.known && componentOf(point, a) > span.high)
            break;
        Vec3 next = point + axis;
        // Far from the origin a unit step no longer moves the point.
        if (next == point)
            break;
        point = next;
        if (!(point.x <= boxMax.x && point.y <= boxMax.y && point.z <= boxMax.z))
            break;
        if (span.known)
            componentOf(point, a) = skipToFaces(componentOf(point, a), span.low, componentOf(boxMax, a));
    }
    if (best == c_noScore) {
        DebugMessage(DTError, c_bspSource, __LINE__) << "no splitplane found";
    } else {
        node.point = bestPoint;
        node.normal = axis;
    }

    std::vector<BspFace*> frontList;
    std::vector<BspFace*> backList;
    for (uint32_t i = 0; i < node.faceCount; ++i) {
        int bits = classify(*node.faces[i], vertices, node.point, node.normal);
        if ((bits & 1) != 0)
            frontList.push_back(node.faces[i]);
        if ((bits & 2) != 0)
            backList.push_back(node.faces[i]);
    }
    if (!frontList.empty())
        node.front = newLeaf(frontList);
    if (!backList.empty())
        node.back = newLeaf(backList);
    delete[] node.faces;
    node.faces = nullptr;
    node.faceCount = 0;
}

bool Bsp::collectFaces(std::vector<BspFace*>& result, const Vec3& p0, const Vec3& p1)
{
    m_stamp = nextQueryStamp();
    m_p0 = p0;
    m_p1 = p1;
    m_direction = p1 - p0;
    collect(m_root, 0.0f, 1.0f, result);
    bspCollectedFaces += result.size();
    return true;
}

void Bsp::collect(const BspNode& node, float s0, float s1, std::vector<BspFace*>& result)
{
    if (node.faceCount > 0) {
        // Locals: the stamp stores would otherwise reload them every face.
        const int32_t stamp = m_stamp;
        const Vec3 direction = m_direction;
        BspFace* const* faces = node.faces;
        for (uint32_t i = 0, count = node.faceCount; i < count; ++i) {
            BspFace* face = faces[i];
            if (face->stamp == stamp)
                continue;
            face->stamp = stamp;
            if (dot(direction, face->normal) < 0.0f)
                result.push_back(face);
        }
        return;
    }
    // The signed distance from the plane along the segment: base + s * slope.
    const float base = dot(m_p0 - node.point, node.normal);
    const float slope = dot(m_direction, node.normal);
    const float at0 = base + s0 * slope;
    const float at1 = base + s1 * slope;
    if (!std::isfinite(base) || !std::isfinite(slope)) {
        // No measure to cut by: the piece goes on whole, by its ends' sides.
        const bool front0 = at0 >= 0.0f;
        const bool front1 = at1 >= 0.0f;
        if ((front0 || front1) && node.front != nullptr)
            collect(*node.front, s0, s1, result);
        if ((!front0 || !front1) && node.back != nullptr)
            collect(*node.back, s0, s1, result);
        return;
    }
    // Each side gets the part of the piece that reaches it, and a margin
    // beyond the plane that outweighs rounding, so that no leaf the segment
    // touches is dropped. A face lies in every leaf on whose side of each
    // plane one of its vertices lies, so a face the segment hits is in a
    // leaf that the segment reaches.
    const float margin =
        c_crossingMargin * (1.0f + std::fabs(dot(m_p0, node.normal)) + std::fabs(dot(node.point, node.normal)) +
                            std::fabs(slope));
    if (node.front != nullptr && std::max(at0, at1) >= -margin) {
        float from = s0, to = s1;
        if (slope > 0.0f)
            from = std::max(s0, (-margin - base) / slope);
        else if (slope < 0.0f)
            to = std::min(s1, (-margin - base) / slope);
        collect(*node.front, from, to, result);
    }
    if (node.back != nullptr && std::min(at0, at1) < margin) {
        float from = s0, to = s1;
        if (slope > 0.0f)
            to = std::min(s1, (margin - base) / slope);
        else if (slope < 0.0f)
            from = std::max(s0, (margin - base) / slope);
        collect(*node.back, from, to, result);
    }
}

bool Bsp::read(IStream* stream, uint32_t vertexCount)
{
    clear();
    uint32_t entryCount = 0;
    uint32_t nodeCount = 0;
    uint32_t faceCount = 0;
    if (!SafeStreamUtil::safeRead(stream, entryCount) || !SafeStreamUtil::safeRead(stream, nodeCount) ||
        !SafeStreamUtil::safeRead(stream, faceCount))
        return refuseBsp("the stream ends in its header");
    if (static_cast<uint64_t>(faceCount) * sizeof(BspFace) > stream->getBytesLeft())
        return refuseBsp("more faces than the stream holds");
    std::vector<BspFace> faces(faceCount);
    if (faceCount != 0 && !SafeStreamUtil::safeReadBytes(stream, faces.data(), faceCount * sizeof(BspFace)))
        return refuseBsp("the stream ends in the faces");
    for (BspFace& face : faces) {
        for (int32_t index : face.vertices)
            if (index < 0 || static_cast<uint32_t>(index) >= vertexCount)
                return refuseBsp("a face names a vertex the mesh does not have");
        // Stamps of an earlier run mean nothing here.
        face.stamp = 0;
    }

    // Preorder: a node, its whole front subtree, then its whole back subtree.
    // Read without recursion; each pending entry is the parent slot to fill.
    std::vector<ReadNode> nodes;
    std::vector<uint32_t> entries;
    struct Pending {
        int32_t parent;
        bool front;
        uint32_t depth;
    };
    std::vector<Pending> pending{{-1, true, 0}};
    while (!pending.empty()) {
        Pending slot = pending.back();
        pending.pop_back();
        if (slot.depth > c_bspMaxDepth)
            return refuseBsp("the tree is too deep");
        if (nodes.size() > nodeCount)
            return refuseBsp("more nodes than declared");
        if (c_nodeRecordBytes > stream->getBytesLeft())
            return refuseBsp("the stream ends in a node");
        ReadNode node;
        uint32_t count = 0;
        if (!readPlane(stream, node.point, node.normal) || !SafeStreamUtil::safeRead(stream, count))
            return refuseBsp("the stream ends in a node");
        if (static_cast<uint64_t>(count) * 4 > stream->getBytesLeft())
            return refuseBsp("a node lists more faces than the stream holds");
        if (static_cast<uint64_t>(entries.size()) + count > entryCount)
            return refuseBsp("more face list entries than declared");
        node.firstEntry = static_cast<uint32_t>(entries.size());
        node.faceCount = count;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t index = 0;
            if (!SafeStreamUtil::safeRead(stream, index))
                return refuseBsp("the stream ends in a face list");
            if (index >= faceCount)
                return refuseBsp("a node lists a face the tree does not have");
            entries.push_back(index);
        }
        uint8_t hasFront = 0;
        uint8_t hasBack = 0;
        if (!SafeStreamUtil::safeRead(stream, hasFront) || !SafeStreamUtil::safeRead(stream, hasBack))
            return refuseBsp("the stream ends in a node");
        auto index = static_cast<int32_t>(nodes.size());
        nodes.push_back(node);
        if (slot.parent >= 0)
            (slot.front ? nodes[static_cast<size_t>(slot.parent)].front : nodes[static_cast<size_t>(slot.parent)].back) =
                index;
        if (hasBack != 0)
            pending.push_back({index, false, slot.depth + 1});
        if (hasFront != 0)
            pending.push_back({index, true, slot.depth + 1});
    }

    m_faces = std::move(faces);
    m_ownsBlocks = true;
    m_nodeCount = nodeCount;
    m_faceListEntryCount = entryCount;
    m_faceListBlock = std::make_unique<BspFace*[]>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        m_faceListBlock[i] = &m_faces[entries[i]];
    m_nodeBlock = std::make_unique<BspNode[]>(nodes.size() - 1);
    auto link = [&](size_t i) -> BspNode& { return i == 0 ? m_root : m_nodeBlock[i - 1]; };
    for (size_t i = 0; i < nodes.size(); ++i) {
        BspNode& node = link(i);
        node.point = nodes[i].point;
        node.normal = nodes[i].normal;
        node.faceCount = nodes[i].faceCount;
        node.faces = node.faceCount != 0 ? &m_faceListBlock[nodes[i].firstEntry] : nullptr;
        node.front = nodes[i].front >= 0 ? &link(static_cast<size_t>(nodes[i].front)) : nullptr;
        node.back = nodes[i].back >= 0 ? &link(static_cast<size_t>(nodes[i].back)) : nullptr;
    }
    return true;
}

bool Bsp::write(IStream* stream)
{
    bool ok = SafeStreamUtil::safeWrite(stream, m_faceListEntryCount) && SafeStreamUtil::safeWrite(stream, m_nodeCount) &&
              SafeStreamUtil::safeWrite(stream, static_cast<uint32_t>(m_faces.size()));
    for (const BspFace& face : m_faces) {
        // Stamps are query state: files carry 0.
        BspFace record = face;
        record.stamp = 0;
        ok = SafeStreamUtil::safeWriteBytes(stream, &record, sizeof(record)) && ok;
    }
    return writeNode(stream, m_root) && ok;
}

bool Bsp::writeNode(IStream* stream, const BspNode& node)
{
    bool ok = SafeStreamUtil::safeWriteBytes(stream, &node.point, sizeof(Vec3)) &&
              SafeStreamUtil::safeWriteBytes(stream, &node.normal, sizeof(Vec3)) &&
              SafeStreamUtil::safeWrite(stream, node.faceCount);
    for (uint32_t i = 0; i < node.faceCount; ++i) {
        const BspFace* face = node.faces[i];
        uint32_t index = 0;
        if (face >= m_faces.data() && face < m_faces.data() + m_faces.size())
            index = static_cast<uint32_t>(face - m_faces.data());
        else
            DebugMessage(DTError, c_bspSource, __LINE__) << "notfound";
        ok = SafeStreamUtil::safeWrite(stream, index) && ok;
    }
    ok = SafeStreamUtil::safeWrite(stream, static_cast<uint8_t>(node.front != nullptr ? 1 : 0)) &&
         SafeStreamUtil::safeWrite(stream, static_cast<uint8_t>(node.back != nullptr ? 1 : 0)) && ok;
    if (node.front != nullptr)
        ok = writeNode(stream, *node.front) && ok;
    if (node.back != nullptr)
        ok = writeNode(stream, *node.back) && ok;
    return ok;
}

void Bsp::freeNode(BspNode* node)
{
    if (node == nullptr)
        return;
    freeNode(node->front);
    freeNode(node->back);
    delete[] node->faces;
    delete node;
}

void Bsp::clear()
{
    if (m_ownsBlocks) {
        m_nodeBlock.reset();
        m_faceListBlock.reset();
    } else {
        freeNode(m_root.front);
        freeNode(m_root.back);
        delete[] m_root.faces;
    }
    m_root = BspNode();
    m_faces.clear();
    m_nodeCount = 0;
    m_faceListEntryCount = 0;
    m_ownsBlocks = false;
}

void Bsp::dump() { dumpNode(m_root, 0); }

void Bsp::dumpNode(const BspNode& node, int depth)
{
    char text[64];
    if (node.faceCount > 0) {
        std::snprintf(text, sizeof(text), "%*d leafSz ", depth * 4, static_cast<int>(node.faceCount));
        DebugMessage(DTDebug, c_bspSource, __LINE__) << text;
        return;
    }
    std::snprintf(text, sizeof(text), "%*d splitPlane", depth * 4, depth);
    DebugMessage(DTDebug, c_bspSource, __LINE__) << text << "plane:" << node.normal << " " << node.point;
    if (node.front != nullptr)
        dumpNode(*node.front, depth + 1);
    if (node.back != nullptr)
        dumpNode(*node.back, depth + 1);
}

} // namespace tovi::kov2::geom
