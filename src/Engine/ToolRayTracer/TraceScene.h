/*
 * The light-map tracer's scene: one record per gathered object (where it
 * stands, its geometry, its world-space box and bounding sphere) and a
 * quadtree over them, so that each visibility view finds the few objects
 * inside its narrow frustum. The tracer gathers the records once and keeps
 * them for every trace until RayTracer.init:
 *
 *     scene.clear();
 *     scene.add(entry);                      // per gathered object
 *     scene.build();                         // the quadtree
 *     scene.query(view->getFrustum(), occluders);
 *
 * Records hold their object by ObjectRef and their geometry by reference:
 * markLive, at the start of each trace, leaves out the records whose
 * objects have gone since (a geometry draws from its object's matrix).
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Math/BoxCorners.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/ObjectRef.h"

namespace tovi::kov2 {

class Frustum;

struct TraceEntry {
    world::ObjectRef object;
    Vec3 position;
    Mat4 matrix;
    RefPtr<geom::IGeometryInstance> geometry;
    BoxCorners corners;
    Vec3 centre;
    float radius = 0.0f;
    // The parent, when its template is a level-of-detail object: the levels
    // of one object do not shadow each other. 0 for none.
    uint32_t lodParentId = 0;
    // Whether the object still exists (markLive).
    bool live = true;
};

class TraceScene {
public:
    // A node splits while it holds more entries than this and lies
    // shallower than c_maxDepth.
    static constexpr size_t c_leafEntries = 16;
    static constexpr int c_maxDepth = 11;

    // Drops the entries and the tree: the next shadowed trace gathers again.
    void clear();
    void add(TraceEntry entry) { m_entries.push_back(std::move(entry)); }
    std::vector<TraceEntry>& entries() { return m_entries; }

    // Builds the quadtree over the entries (logged).
    void build();
    bool hasTree() const { return m_root != nullptr; }
    // Looks every entry's object up once: entries of objects gone are skipped.
    void markLive();

    // The live entries whose spheres and boxes meet the frustum, each once.
    // The result is cleared first.
    void query(const Frustum& frustum, std::vector<const TraceEntry*>& result);

    // For the tests: the nodes and the deepest leaf of the tree.
    size_t nodeCount() const;
    int depth() const;

private:
    struct Node {
        Vec3 min;
        Vec3 max;
        BoxCorners corners;
        Vec3 centre;
        float radius = 0.0f;
        std::unique_ptr<Node[]> children;
        std::vector<uint32_t> entries;
    };

    void buildNode(Node& node, std::vector<uint32_t> indices, int depth, size_t parentCount);
    bool reaches(const Node& node, const Frustum& frustum) const;
    bool meets(const TraceEntry& entry, const Frustum& frustum) const;

    std::vector<TraceEntry> m_entries;
    std::unique_ptr<Node> m_root;
    // Per entry, the query that took it last: each query takes an entry once.
    std::vector<uint32_t> m_taken;
    uint32_t m_query = 0;
    std::vector<const Node*> m_pending;
};

} // namespace tovi::kov2
