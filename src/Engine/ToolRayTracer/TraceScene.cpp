/*
 * Splits bounding spheres over a tree of x/z quarters and collects those that meet a frustum.
 * build measures the common bounds of the entries and hands their indices to buildNode, which
 * deals them out recursively; only leaves keep indices, and one index may sit in several leaves.
 * query walks down from the root with its own stack, drops children the frustum does not reach and
 * uses one stamp per entry to report it once. The tree refers to entries by their position in
 * m_entries, so removing or reordering entries calls for a new build.
 */
#include "Engine/ToolRayTracer/TraceScene.h"

#include <algorithm>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Frustum.h"
#include "Engine/Math/MathConsoleTypes.h"

namespace tovi::kov2 {

namespace {

const char* const c_traceSceneSource = "Engine\\ToolRayTracer\\TraceScene";
constexpr float c_unboundedExtent = 9999999.0f;

std::string vectorText(const Vec3& v)
{
    std::string text;
    ConsoleType<Vec3>::format(text, v);
    return text;
}

// Closed intervals: an entry touching a child's side belongs to it.
bool sphereBoxOverlaps(const TraceEntry& entry, const Vec3& min, const Vec3& max)
{
    // The sphere is tested as its enclosing cube, so the answer can be a false yes near a box
    // corner but not a false no. With radius 1 and a centre 0.9 outside the corner on both x and
    // z, the distance is about 1.27, yet the cube reaches 0.1 inside and the entry is taken.
    const Vec3 low = entry.centre - Vec3(entry.radius, entry.radius, entry.radius);
    const Vec3 high = entry.centre + Vec3(entry.radius, entry.radius, entry.radius);
    return low.x <= max.x && high.x >= min.x && low.y <= max.y && high.y >= min.y && low.z <= max.z &&
           high.z >= min.z;
}

} // namespace

void TraceScene::clear()
{
    m_entries.clear();
    m_root.reset();
    m_taken.clear();
}

// Sets the flag both ways and leaves the tree alone: dead entries stay in their leaves and meets
// turns them down, so no rebuild is needed.
void TraceScene::markLive()
{
    for (TraceEntry& entry : m_entries)
        entry.live = entry.object.get() != nullptr;
}

void TraceScene::build()
{
    // Start inverted, so that the first entry replaces both corners. Without entries the root
    // becomes a leaf that holds nothing and queries find nothing.
    Vec3 min(c_unboundedExtent, c_unboundedExtent, c_unboundedExtent);
    Vec3 max(-c_unboundedExtent, -c_unboundedExtent, -c_unboundedExtent);
    for (const TraceEntry& entry : m_entries) {
        const Vec3 reach(entry.radius, entry.radius, entry.radius);
        const Vec3 low = entry.centre - reach, high = entry.centre + reach;
        min = Vec3(std::min(min.x, low.x), std::min(min.y, low.y), std::min(min.z, low.z));
        max = Vec3(std::max(max.x, high.x), std::max(max.y, high.y), std::max(max.z, high.z));
    }
    DebugMessage(DTDebug, c_traceSceneSource, __LINE__)
        << "Building quadtree, rootnode boundingbox size: " << vectorText(max - min);
    m_root = std::make_unique<Node>();
    m_root->min = min;
    m_root->max = max;
    std::vector<uint32_t> all(m_entries.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = uint32_t(i);
    buildNode(*m_root, std::move(all), 0, 0);
    // Stamps and counter restart together. query raises the counter before it compares, so a stamp
    // of 0 means not taken yet.
    m_taken.assign(m_entries.size(), 0);
    m_query = 0;
    DebugMessage(DTDebug, c_traceSceneSource, __LINE__) << "Quadtree built";
}

void TraceScene::buildNode(Node& node, std::vector<uint32_t> indices, int depth, size_t parentCount)
{
    BoundingBox box;
    box.min = node.min;
    box.max = node.max;
    node.corners.fromBox(box);
    node.centre = box.getCenter();
    // Half the diagonal: the smallest sphere around the centre that holds the whole box.
    node.radius = (node.max - node.min).length() * 0.5f;
    // A child that got every entry of its parent would split the same way
    // again, to the depth limit: entries that all overlap one another (big
    // objects, or many in one place) would make millions of nodes.
    const bool repeatsParent = parentCount != 0 && indices.size() == parentCount;
    // For example, 20 entries that all overlap each other's quarters: the root splits because its
    // parentCount is 0, each child receives 20 of 20 and stays a leaf, and the tree ends at 5
    // nodes.
    if (indices.size() <= c_leafEntries || depth >= c_maxDepth || repeatsParent) {
        node.entries = std::move(indices);
        return;
    }
    const float halfX = (node.max.x - node.min.x) * 0.5f, halfZ = (node.max.z - node.min.z) * 0.5f;
    node.children = std::make_unique<Node[]>(4);
    // Only x and z are halved; each child keeps the full height. A node from 0 to 100 in x and 0
    // to 40 in z has children starting at (0, 0), (50, 0), (0, 20) and (50, 20).
    const float offsets[4][2] = {{0.0f, 0.0f}, {halfX, 0.0f}, {0.0f, halfZ}, {halfX, halfZ}};
    for (int c = 0; c < 4; ++c) {
        Node& child = node.children[size_t(c)];
        child.min = Vec3(node.min.x + offsets[c][0], node.min.y, node.min.z + offsets[c][1]);
        child.max = Vec3(child.min.x + halfX, node.max.y, child.min.z + halfZ);
        std::vector<uint32_t> inside;
        for (uint32_t index : indices)
            if (sphereBoxOverlaps(m_entries[index], child.min, child.max))
                inside.push_back(index);
        // indices is still intact here, since it is moved from only on the leaf path above, so its
        // size is the parent count the child compares with.
        buildNode(child, std::move(inside), depth + 1, indices.size());
    }
}

bool TraceScene::reaches(const Node& node, const Frustum& frustum) const
{
    // The single sphere test comes first; the corner test runs only for nodes that pass it.
    return frustum.isSphereInside(node.centre, node.radius) && node.corners.isNotFullyOutside(frustum);
}

bool TraceScene::meets(const TraceEntry& entry, const Frustum& frustum) const
{
    return entry.live && frustum.isSphereInside(entry.centre, entry.radius) && entry.corners.isNotFullyOutside(frustum);
}

// The pointers handed out point into m_entries, so adding entries or clearing the scene may leave
// them dangling. Each call writes the shared stamps, counter and stack, so two queries on one
// scene must not overlap in time.
void TraceScene::query(const Frustum& frustum, std::vector<const TraceEntry*>& result)
{
    result.clear();
    if (m_root == nullptr)
        return;
    if (m_taken.size() != m_entries.size())
        m_taken.assign(m_entries.size(), 0);
    if (++m_query == 0) {
        // The stamps wrapped: none may look taken by this query.
        std::fill(m_taken.begin(), m_taken.end(), 0);
        m_query = 1;
    }
    m_pending.clear();
    // The root goes in without a reaches test; only children are tested before they are pushed.
    m_pending.push_back(m_root.get());
    while (!m_pending.empty()) {
        const Node* node = m_pending.back();
        m_pending.pop_back();
        for (uint32_t index : node->entries) {
            if (m_taken[index] == m_query)
                continue;
            // Stamped before the frustum test, so an entry that fails it is not tested again in
            // the next leaf that holds it.
            m_taken[index] = m_query;
            if (meets(m_entries[index], frustum))
                result.push_back(&m_entries[index]);
        }
        if (node->children == nullptr)
            continue;
        // Pushed last to first, so children are visited in their order.
        for (int c = 3; c >= 0; --c)
            if (reaches(node->children[size_t(c)], frustum))
                m_pending.push_back(&node->children[size_t(c)]);
    }
}

size_t TraceScene::nodeCount() const
{
    size_t count = 0;
    std::vector<const Node*> pending;
    if (m_root != nullptr)
        pending.push_back(m_root.get());
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        ++count;
        if (node->children != nullptr)
            for (int c = 0; c < 4; ++c)
                pending.push_back(&node->children[size_t(c)]);
    }
    return count;
}

// Counts levels below the root: a lone root gives 0, as does a scene without a tree, and
// buildNode's limit keeps the result at c_maxDepth or less.
int TraceScene::depth() const
{
    int deepest = 0;
    std::vector<std::pair<const Node*, int>> pending;
    if (m_root != nullptr)
        pending.emplace_back(m_root.get(), 0);
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, level);
        if (node->children != nullptr)
            for (int c = 0; c < 4; ++c)
                pending.emplace_back(&node->children[size_t(c)], level + 1);
    }
    return deepest;
}

} // namespace tovi::kov2
