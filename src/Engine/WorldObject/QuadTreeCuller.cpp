#include "Engine/WorldObject/QuadTreeCuller.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/WorldObject/CullerPools.h"

namespace tovi::kov2::world {

namespace {

const char* const c_quadTreeCullerSource = "Engine\\WorldObject\\QuadTreeCuller";

// The entry size of the 32-bit design; ours is larger.
constexpr uint32_t c_designEntrySize = 36;

using QuadNode = QuadTreeCuller::Node;
using Entry = QuadTreeCuller::Entry;
using Link = QuadTreeCuller::Link;

// The entry pool every quad-tree culler shares; the last culler to let go
// of it releases it.
struct SharedPools {
    IMemoryPool* entries = nullptr;
    int users = 0;
};
SharedPools s_pools;

void releaseQuadPool(IMemoryPool*& pool)
{
    if (pool != nullptr)
        pool->release();
    pool = nullptr;
}

float horizontalDistanceSquared(const Vec3& a, float x, float z)
{
    float dx = a.x - x;
    float dz = a.z - z;
    return dx * dx + dz * dz;
}

// Touching counts.
bool overlaps(const QuadNode* node, const Vec3& position, float radius)
{
    float reach = node->radius + radius;
    return reach * reach >= horizontalDistanceSquared(node->center, position.x, position.z);
}

// distanceSquared, inline for the sphere query's inner loop.
float squaredDistance(const Vec3& a, const Vec3& b) { return a.vectorTo(b).lengthSquared(); }

Vec3 currentPosition(IObject* object) { return object->getAbsoluteMatrix().getTranslation(); }

// Each child that has links in or below it.
template <class Visit>
void forEachUsedChild(const QuadNode* node, Visit visit)
{
    if (node->isLeaf())
        return;
    for (const QuadNode* child : node->children) {
        if (child->count != 0)
            visit(child);
    }
}

// The camera matrix turned upright: vertical up axis, level side axes.
// For a pitched camera the side and forward rows come out shorter than 1.
Mat4 uprightCamera(const Mat4& camera)
{
    Mat4 upright = camera;
    Vec3 up(0.0f, 1.0f, 0.0f);
    Vec3 forward = camera.getRow(2);
    forward.normalize();
    Vec3 right = cross(up, forward);
    upright.setRow(0, right);
    upright.setRow(1, up);
    upright.setRow(2, cross(right, up));
    return upright;
}

bool allFinite(std::initializer_list<float> values)
{
    for (float v : values) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

} // namespace

QuadTreeCuller::~QuadTreeCuller()
{
    if (m_root != nullptr) {
        std::vector<Entry*> entries;
        collectEntries(entries);
        for (Entry* entry : entries)
            destroyIn(s_pools.entries, entry);
        m_root = nullptr;
    }
    if (m_holdsPools && --s_pools.users == 0)
        releaseQuadPool(s_pools.entries);
}

bool QuadTreeCuller::acquirePools()
{
    if (m_holdsPools)
        return true;
    if (s_pools.users == 0) {
        s_pools.entries = createCullerPool<Entry, c_designEntrySize>();
        if (s_pools.entries == nullptr)
            return false;
    }
    ++s_pools.users;
    m_holdsPools = true;
    return true;
}

void QuadTreeCuller::nextStamp()
{
    // 0 marks a new entry.
    if (++m_stamp == 0)
        ++m_stamp;
}

void QuadTreeCuller::init(const Vec3& center, float, float minNodeRadius, float radius)
{
    if (!allFinite({center.x, center.z, minNodeRadius, radius})) {
        DebugMessage(DTWarning, c_quadTreeCullerSource, __LINE__)
            << "QuadTreeCuller: refused to build a tree at " << center << " with radius " << radius
            << " and minimum node radius " << minNodeRadius;
        return;
    }
    if (!acquirePools()) {
        DebugMessage(DTError, c_quadTreeCullerSource, __LINE__) << "QuadTreeCuller: no memory pools";
        return;
    }
    float rootRadius = radius + 2.0f;
    int depth = 0;
    float leafRadius = rootRadius;
    while (leafRadius > minNodeRadius && depth < c_maxDepth) {
        leafRadius *= 0.5f;
        ++depth;
    }
    if (leafRadius > minNodeRadius)
        DebugMessage(DTWarning, c_quadTreeCullerSource, __LINE__)
            << "QuadTreeCuller: tree limited to " << c_maxDepth << " levels below the root; leaves have radius "
            << leafRadius;

    std::vector<Entry*> carried;
    if (m_root != nullptr)
        collectEntries(carried);
    buildTree(Vec3(center.x, 0.0f, center.z), rootRadius, minNodeRadius, depth);
    // An entry whose circle misses the new tree keeps its id and is linked
    // again when its object is next updated.
    for (Entry* entry : carried)
        link(entry);
}

void QuadTreeCuller::buildTree(const Vec3& center, float radius, float minNodeRadius, int depth)
{
    static const float c_side[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    // Every level is split alike, so the tree is complete: the levels below
    // the root are those whose parents are larger than the minimum radius.
    int levels = 0;
    for (float r = radius; levels < depth && r > minNodeRadius; r *= 0.5f)
        ++levels;
    size_t count = 0;
    for (int level = 0; level <= levels; ++level)
        count += size_t(1) << (2 * level);
    m_nodes.clear();
    m_nodes.resize(count);
    m_walk.assign((count + 3) / 4 + 1, WalkGroup{});
    m_levels.clear();
    // A node's circle passes through the corners of its square.
    const float rootSide = radius * std::sqrt(2.0f);
    for (int level = 0; level <= levels; ++level) {
        const uint32_t perSide = 1u << level;
        m_levels.push_back(Level{uint32_t(((size_t(1) << (2 * level)) - 1) / 3), perSide, rootSide / float(perSide),
                                 center.x - rootSide * 0.5f, center.z - rootSide * 0.5f,
                                 radius / float(perSide), 0});
    }
    m_root = m_nodes.data();
    m_root->center = center;
    m_root->radius = radius;
    // The offset of a node's children's centres from its own, level by level.
    float offset = radius / (2.0f * std::sqrt(2.0f));
    size_t levelBegin = 0;
    for (int level = 0; level < levels; ++level) {
        const size_t levelEnd = levelBegin + (size_t(1) << (2 * level));
        for (size_t index = levelBegin; index < levelEnd; ++index) {
            QuadNode* node = &m_nodes[index];
            for (int i = 0; i < 4; ++i) {
                QuadNode* child = &m_nodes[4 * index + 1 + size_t(i)];
                child->parent = node;
                child->indexInParent = uint8_t(i);
                child->center =
                    Vec3(node->center.x + c_side[i][0] * offset, 0.0f, node->center.z + c_side[i][1] * offset);
                child->radius = node->radius * 0.5f;
                node->children[i] = child;
            }
        }
        offset *= 0.5f;
        levelBegin = levelEnd;
    }
    m_centres.resize(count);
    for (const QuadNode& node : m_nodes) {
        syncWalk(&node);
        m_centres[indexOf(&node)] = Centre{node.center.x, node.center.z};
    }
}

uint32_t QuadTreeCuller::levelOf(uint32_t index) const
{
    uint32_t level = 0;
    while (level + 1 < m_levels.size() && m_levels[level + 1].first <= index)
        ++level;
    return level;
}

void QuadTreeCuller::syncWalk(const QuadNode* node)
{
    WalkNode& walk = walkNode(indexOf(node));
    walk.links = node->links.data();
    walk.linkCount = uint32_t(node->links.size());
    walk.usedChildren = node->usedChildren;
}

void QuadTreeCuller::collectEntries(std::vector<Entry*>& entries)
{
    nextStamp();
    std::vector<const QuadNode*> pending{m_root};
    while (!pending.empty()) {
        const QuadNode* node = pending.back();
        pending.pop_back();
        forEachNewEntry(node, [&entries](Entry* entry) { entries.push_back(entry); });
        forEachUsedChild(node, [&pending](const QuadNode* child) { pending.push_back(child); });
    }
    for (Entry* entry : entries)
        entry->links.clear();
}

template <class Visit>
void QuadTreeCuller::forEachNewEntry(const QuadNode* node, Visit visit)
{
    for (size_t i = node->links.size(); i-- > 0;) {
        Entry* entry = node->links[i].entry;
        uint32_t& stamp = stampOf(entry);
        if (stamp == m_stamp)
            continue;
        stamp = m_stamp;
        visit(entry);
    }
}

void QuadTreeCuller::findTargets(QuadNode* node, const Vec3& position, float radius)
{
    if (!overlaps(node, position, radius))
        return;
    if (!node->isLeaf() && radius < node->radius) {
        for (QuadNode* child : node->children)
            findTargets(child, position, radius);
        return;
    }
    m_targets.push_back(node);
}

bool QuadTreeCuller::link(Entry* entry)
{
    m_targets.clear();
    if (m_root != nullptr)
        findTargets(m_root, entry->position, entry->radius);
    if (m_targets.empty())
        return false;
    entry->links.resize(m_targets.size());
    for (size_t i = 0; i < m_targets.size(); ++i) {
        QuadNode* node = m_targets[i];
        entry->links[i] = LinkSlot{node, uint32_t(node->links.size())};
        node->links.push_back(
            Link{entry->currentPosition, entry->currentRadius, entry, entry->object, entry->slot,
                 entry->copy == c_copyComplete});
        syncWalk(node);
        ++m_levels[levelOf(indexOf(node))].links;
        for (QuadNode* n = node; n != nullptr; n = n->parent) {
            if (n->count++ == 0 && n->parent != nullptr) {
                n->parent->usedChildren |= uint8_t(1u << n->indexInParent);
                syncWalk(n->parent);
            }
        }
    }
    return true;
}

void QuadTreeCuller::unlink(Entry* entry)
{
    for (const LinkSlot& slot : entry->links) {
        QuadNode* node = slot.node;
        // The newer links move down one place, keeping the list's order;
        // their entries follow them.
        node->links.erase(node->links.begin() + slot.index);
        syncWalk(node);
        --m_levels[levelOf(indexOf(node))].links;
        for (size_t i = slot.index; i < node->links.size(); ++i) {
            for (LinkSlot& moved : node->links[i].entry->links) {
                if (moved.node == node) {
                    moved.index = uint32_t(i);
                    break;
                }
            }
        }
        for (QuadNode* n = node; n != nullptr; n = n->parent) {
            if (--n->count == 0 && n->parent != nullptr) {
                n->parent->usedChildren &= uint8_t(~(1u << n->indexInParent));
                syncWalk(n->parent);
            }
        }
    }
    entry->links.clear();
}

CullerId QuadTreeCuller::addObject(const Vec3& position, float radius, IObject* object)
{
    // Height 0 means a position not yet set: the manager tries again later.
    if (position.y == 0.0f || m_root == nullptr)
        return 0;
    Entry* entry = constructIn<Entry>(s_pools.entries);
    entry->position = position;
    entry->object = object;
    entry->radius = radius;
    entry->slot = takeSlot();
    if (!link(entry)) {
        freeEntry(entry);
        return 0;
    }
    return reinterpret_cast<CullerId>(entry);
}

uint32_t QuadTreeCuller::takeSlot()
{
    if (m_freeSlots.empty()) {
        m_stamps.push_back(0);
        return uint32_t(m_stamps.size() - 1);
    }
    uint32_t slot = m_freeSlots.back();
    m_freeSlots.pop_back();
    m_stamps[slot] = 0;
    return slot;
}

void QuadTreeCuller::freeEntry(Entry* entry)
{
    m_freeSlots.push_back(entry->slot);
    destroyIn(s_pools.entries, entry);
}

void QuadTreeCuller::removeObject(CullerId id)
{
    if (id == 0 || id == c_cullerIdUnchanged)
        return;
    Entry* entry = reinterpret_cast<Entry*>(id);
    unlink(entry);
    freeEntry(entry);
}

CullerId QuadTreeCuller::updateObject(CullerId id, const Vec3& position, float radius)
{
    if (id == 0 || id == c_cullerIdUnchanged)
        return c_cullerIdUnchanged;
    Entry* entry = reinterpret_cast<Entry*>(id);
    IObject* object = entry->object;
    if (distanceSquared(entry->position, currentPosition(object)) < 1.0f)
        return c_cullerIdUnchanged;
    if (radius < 0.0f)
        radius = object->getBoundingRadius();
    removeObject(id);
    return addObject(position, radius, object);
}

void QuadTreeCuller::keepCopy(CullerId id)
{
    if (id == 0 || id == c_cullerIdUnchanged)
        return;
    Entry* entry = reinterpret_cast<Entry*>(id);
    entry->copy = c_copyKept;
    readCopy(entry);
}

void QuadTreeCuller::objectMoved(CullerId id, const Vec3* position)
{
    if (id == 0 || id == c_cullerIdUnchanged)
        return;
    Entry* entry = reinterpret_cast<Entry*>(id);
    if (position != nullptr && (entry->copy & c_copyKept) != 0) {
        entry->currentPosition = *position;
        entry->copy |= c_copyHasPosition;
    } else {
        entry->copy &= ~c_copyHasPosition;
    }
    copyToLinks(entry);
}

void QuadTreeCuller::objectResized(CullerId id)
{
    if (id == 0 || id == c_cullerIdUnchanged)
        return;
    Entry* entry = reinterpret_cast<Entry*>(id);
    entry->copy &= ~c_copyHasRadius;
    copyToLinks(entry);
}

void QuadTreeCuller::copyToLinks(Entry* entry)
{
    bool exact = entry->copy == c_copyComplete;
    for (const LinkSlot& slot : entry->links) {
        Link& l = slot.node->links[slot.index];
        l.objectPosition = entry->currentPosition;
        l.objectRadius = entry->currentRadius;
        l.exact = exact;
    }
}

void QuadTreeCuller::readCopy(Entry* entry)
{
    IObject* object = entry->object;
    // The radius first: working it out may report a bounds change, which
    // clears the bit set below.
    if ((entry->copy & c_copyHasRadius) == 0)
        entry->currentRadius = object->getBoundingRadius();
    if ((entry->copy & c_copyHasPosition) == 0)
        entry->currentPosition = currentPosition(object);
    // Without a holder passing changes, the copy lasts for this one test.
    if ((entry->copy & c_copyKept) != 0) {
        entry->copy = c_copyComplete;
        copyToLinks(entry);
    }
}

void QuadTreeCuller::getObjectsInSphere(const Vec3& center, float radius, ObjectList& objects,
                                        ObjectFlagFilter* filter)
{
    if (m_root == nullptr)
        return;
    nextStamp();
    getObjectsInSphereKeepStamp(center, radius, objects, filter);
}

void QuadTreeCuller::getObjectsInSphereKeepStamp(const Vec3& center, float radius, ObjectList& objects,
                                                 ObjectFlagFilter* filter)
{
    if (m_root == nullptr || !overlaps(m_root, center, radius))
        return;
    const SphereQuery query{center, radius, &objects, filter};
    if (visitSphereByLevels(query))
        return;
    const Circle circle{m_root->center.x, m_root->center.z, m_root->radius, m_root->radius / (2.0f * std::sqrt(2.0f))};
    visitSphere(0, circle, query);
}

namespace {

// The bits of v at the even places: bit i goes to bit 2i.
uint64_t spreadBits(uint32_t v)
{
    uint64_t x = v;
    x = (x | (x << 16)) & 0x0000ffff0000ffffull;
    x = (x | (x << 8)) & 0x00ff00ff00ff00ffull;
    x = (x | (x << 4)) & 0x0f0f0f0f0f0f0f0full;
    x = (x | (x << 2)) & 0x3333333333333333ull;
    x = (x | (x << 1)) & 0x5555555555555555ull;
    return x;
}

// Candidates of one level beyond which the walk down the tree is cheaper.
constexpr uint32_t c_maxLevelCandidates = 64;

} // namespace

bool QuadTreeCuller::visitSphereByLevels(const SphereQuery& query)
{
    // A node's circle lies within its parent's, so a node the sphere meets
    // has every ancestor met too, and the walk down the tree visits exactly
    // the met nodes that hold links (their counts are not 0), each node
    // before its children and children in their order. That order is the
    // node's path, a digit 0-3 per level (child i), read as a number: in a
    // level's grid the digit of column bit x and row bit z is x ^ 3z.
    // Taken for the query: reading an object's radius could start another.
    std::vector<std::pair<uint64_t, uint32_t>> met = std::move(m_met);
    met.clear();
    const uint32_t depth = uint32_t(m_levels.size() - 1);
    for (uint32_t level = 0; level <= depth; ++level) {
        const Level& l = m_levels[level];
        if (l.links == 0)
            continue;
        const float reach = l.radius + query.radius;
        // Every centre within reach along each axis, a node more on each
        // side; the circle test below decides.
        auto range = [&l, reach](float centre, float corner, uint32_t& low, uint32_t& high) {
            const float from = (centre - reach - corner) / l.side - 1.5f;
            const float to = (centre + reach - corner) / l.side + 0.5f;
            if (!(to >= 0.0f) || !(from < float(l.perSide)))
                return false;
            low = from <= 0.0f ? 0u : uint32_t(from);
            high = to >= float(l.perSide - 1) ? l.perSide - 1 : uint32_t(to);
            return true;
        };
        uint32_t x0, x1, z0, z1;
        if (!range(query.center.x, l.cornerX, x0, x1) || !range(query.center.z, l.cornerZ, z0, z1) || x1 < x0 ||
            z1 < z0)
            continue;
        if ((x1 - x0 + 1) * (z1 - z0 + 1) > c_maxLevelCandidates) {
            m_met = std::move(met);
            return false;
        }
        const uint32_t shift = 2 * (depth - level);
        for (uint32_t z = z0; z <= z1; ++z) {
            const uint64_t row = 3 * spreadBits(z);
            for (uint32_t x = x0; x <= x1; ++x) {
                const uint64_t path = spreadBits(x) ^ row;
                const uint32_t index = l.first + uint32_t(path);
                if (walkNode(index).linkCount == 0)
                    continue;
                const Centre& c = m_centres[index];
                const float dx = c.x - query.center.x;
                const float dz = c.z - query.center.z;
                if (reach * reach >= dx * dx + dz * dz)
                    met.emplace_back(((path << shift) << 4) | level, index);
            }
        }
    }
    std::sort(met.begin(), met.end());
    for (const auto& [order, index] : met) {
        const WalkNode& walk = walkNode(index);
        if (query.filter == nullptr)
            visitSphereLinks(walk.links, walk.linkCount, query);
        else
            visitSphereFiltered(&m_nodes[index], query);
    }
    m_met = std::move(met);
    return true;
}

void QuadTreeCuller::visitSphere(uint32_t index, const Circle& circle, const SphereQuery& query)
{
    // The children's circles follow from this node's as the tree was built
    // (the same values as the children hold), so the walk reads no circle
    // and a child the sphere misses is not read at all. The children's walk
    // records share one line, fetched while this node's links are tested.
    static const float c_side[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    const WalkNode& walk = walkNode(index);
    const Link* links = walk.links;
    const uint32_t linkCount = walk.linkCount;
    __builtin_prefetch(links);
    uint32_t met[4];
    Circle metCircles[4];
    int metCount = 0;
    if (walk.usedChildren != 0) {
        __builtin_prefetch(&m_walk[index + 1]);
        float radius = circle.radius * 0.5f;
        float reach = radius + query.radius;
        for (uint32_t i = 0; i < 4; ++i) {
            if ((walk.usedChildren & (1u << i)) == 0)
                continue;
            float x = circle.x + c_side[i][0] * circle.offset;
            float z = circle.z + c_side[i][1] * circle.offset;
            float dx = x - query.center.x;
            float dz = z - query.center.z;
            if (reach * reach >= dx * dx + dz * dz) {
                met[metCount] = 4 * index + 1 + i;
                metCircles[metCount] = Circle{x, z, radius, circle.offset * 0.5f};
                ++metCount;
            }
        }
    }
    if (linkCount != 0) {
        if (query.filter == nullptr)
            visitSphereLinks(links, linkCount, query);
        else
            visitSphereFiltered(&m_nodes[index], query);
    }
    // The children's records have come in by now: fetch their links together.
    for (int i = 0; i < metCount; ++i)
        __builtin_prefetch(walkNode(met[i]).links);
    for (int i = 0; i < metCount; ++i)
        visitSphere(met[i], metCircles[i], query);
}

void QuadTreeCuller::visitSphereLinks(const Link* links, uint32_t linkCount, const SphereQuery& query)
{
    // The link's exact copy decides first: an entry missed once is missed
    // in each of its nodes, so only a hit needs the entry's stamp to report
    // it once. A miss is stamped all the same, as every entry met is. The
    // stamps lie in one small array and the link names the object, so an
    // exact link never reads its entry.
    for (uint32_t i = linkCount; i-- > 0;) {
        const Link* l = &links[i];
        uint32_t& stamp = m_stamps[l->slot];
        if (l->exact) {
            float reach = l->objectRadius + query.radius;
            bool hit = squaredDistance(query.center, l->objectPosition) < reach * reach;
            if (hit && stamp != m_stamp)
                query.out->push_back(l->object);
            stamp = m_stamp;
            continue;
        }
        if (stamp == m_stamp)
            continue;
        stamp = m_stamp;
        Entry* entry = l->entry;
        readCopy(entry);
        float reach = entry->currentRadius + query.radius;
        if (squaredDistance(query.center, entry->currentPosition) < reach * reach)
            query.out->push_back(entry->object);
    }
}

void QuadTreeCuller::visitSphereFiltered(const QuadNode* node, const SphereQuery& query)
{
    forEachNewEntry(node, [&query](Entry* entry) {
        if (!query.filter->accept(entry->object))
            return;
        if (entry->copy != c_copyComplete)
            readCopy(entry);
        float reach = entry->currentRadius + query.radius;
        if (squaredDistance(query.center, entry->currentPosition) < reach * reach)
            query.out->push_back(entry->object);
    });
}

void QuadTreeCuller::getObjectsInFrustum(const Frustum& frustum, ObjectList& inside, ObjectList& partlyInside,
                                         ObjectFlagFilter* filter)
{
    if (m_root == nullptr)
        return;
    nextStamp();
    FrustumQuery query{frustum, 0.0f, &inside, &partlyInside, filter,
                       filter == nullptr || (filter->getMask() & OFVisible) != 0};
    query.upright.transform(uprightCamera(frustum.getTransform()));
    query.eyeHeight = query.upright.getPosition().y;
    visitFrustum(m_root, query);
}

bool QuadTreeCuller::takeForFrustum(Entry* entry, const FrustumQuery& query)
{
    // Invisible objects are passed over unstamped when the flag decides.
    if (query.byVisibleFlag && (entry->object->getFlags() & OFVisible) == 0)
        return false;
    uint32_t& stamp = stampOf(entry);
    if (stamp == m_stamp)
        return false;
    stamp = m_stamp;
    return query.byVisibleFlag || query.filter->accept(entry->object);
}

void QuadTreeCuller::visitFrustum(const QuadNode* node, const FrustumQuery& query)
{
    // Four planes at the camera's height: the node circles are flat.
    static const int c_planes[] = {FPNear, FPFar, FPLeft, FPRight};
    Vec3 point(node->center.x, query.eyeHeight, node->center.z);
    bool fullyInside = true;
    for (int plane : c_planes) {
        float d = query.upright.getWorldPlane(plane).distance(point);
        if (d > node->radius)
            return;
        if (!(d + node->radius < 0.0f))
            fullyInside = false;
    }
    if (fullyInside) {
        collectInside(node, node, query);
        return;
    }
    for (size_t i = node->links.size(); i-- > 0;) {
        Entry* entry = node->links[i].entry;
        if (takeForFrustum(entry, query))
            query.partly->push_back(entry->object);
    }
    forEachUsedChild(node, [&](const QuadNode* child) { visitFrustum(child, query); });
}

void QuadTreeCuller::collectInside(const QuadNode* node, const QuadNode* top, const FrustumQuery& query)
{
    for (size_t i = node->links.size(); i-- > 0;) {
        Entry* entry = node->links[i].entry;
        if (!takeForFrustum(entry, query))
            continue;
        IObject* object = entry->object;
        bool inside = entry->links.size() == 1;
        if (!inside) {
            // Linked elsewhere too: inside only while its circle reaches into the inside node.
            float reach = top->radius + object->getBoundingRadius();
            Vec3 p = currentPosition(object);
            inside = reach * reach > horizontalDistanceSquared(top->center, p.x, p.z);
        }
        (inside ? query.inside : query.partly)->push_back(object);
    }
    forEachUsedChild(node, [&](const QuadNode* child) { collectInside(child, top, query); });
}

void QuadTreeCuller::getObjectsAlongSegment(const Vec3& start, const Vec3& delta, std::vector<ObjectDistance>& objects)
{
    if (m_root == nullptr)
        return;
    float length = delta.length();
    if (length < 0.001f)
        return;
    SegmentQuery query{};
    query.start = start;
    query.end = start + delta;
    query.direction = delta / length;
    float horizontal = std::sqrt(delta.x * delta.x + delta.z * delta.z);
    // A vertical segment prunes no node.
    query.horizontal = horizontal > 0.0f;
    if (query.horizontal) {
        query.dirX = delta.x / horizontal;
        query.dirZ = delta.z / horizontal;
        query.halfLength = horizontal * 0.5f;
        query.midX = start.x + query.halfLength * query.dirX;
        query.midZ = start.z + query.halfLength * query.dirZ;
    }
    query.out = &objects;
    nextStamp();
    visitSegment(m_root, query);
}

void QuadTreeCuller::visitSegment(const QuadNode* node, const SegmentQuery& query)
{
    if (query.horizontal) {
        const Vec3& c = node->center;
        float r2 = node->radius * node->radius;
        float reach = node->radius + query.halfLength;
        if (reach * reach < horizontalDistanceSquared(c, query.midX, query.midZ))
            return;
        float t = (c.x - query.start.x) * query.dirX + (c.z - query.start.z) * query.dirZ;
        if (horizontalDistanceSquared(c, query.start.x + t * query.dirX, query.start.z + t * query.dirZ) > r2)
            return;
        if (t < 0.0f && horizontalDistanceSquared(c, query.start.x, query.start.z) > r2)
            return;
        if (t > 2.0f * query.halfLength && horizontalDistanceSquared(c, query.end.x, query.end.z) > r2)
            return;
    }
    forEachNewEntry(node, [&query](Entry* entry) {
        IObject* object = entry->object;
        Vec3 p = currentPosition(object);
        float s2 = object->getBoundingRadius();
        s2 *= s2;
        Vec3 d = p - query.start;
        float t = dot(d, query.direction);
        // Beyond the end the line still counts: t may exceed the length.
        bool hit = d.lengthSquared() < s2 || distanceSquared(p, query.end) < s2 ||
                   (t >= 0.0f && distanceSquared(query.start + query.direction * t, p) < s2);
        if (hit)
            query.out->push_back(ObjectDistance{t, object});
    });
    forEachUsedChild(node, [&](const QuadNode* child) { visitSegment(child, query); });
}

} // namespace tovi::kov2::world
