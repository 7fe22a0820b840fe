/*
 * The quad-tree culler (class 50006): a complete quadtree of circles over
 * the level's x-z plane, built once by init. An object is linked by its
 * bounding circle into every deepest node it overlaps whose radius is larger
 * than its own, so it may sit in several nodes; per-query stamps report it
 * once. The object manager keeps its moving objects here.
 *
 * A tree's nodes lie in one array, breadth first, so that a node's four
 * children sit side by side; each level is a grid of nodes, where a small
 * sphere query finds the nodes it meets without walking down from the root. Entries come from a pool shared by every
 * quad-tree culler; each culler holds a reference on it and gives back its
 * own entries when it goes. The culler id of an object is the address of
 * its entry.
 */
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Engine/WorldObject/ICuller.h"

namespace tovi::kov2::world {

class QuadTreeCuller : public RefCounted<ICuller> {
public:
    static constexpr uint32_t c_classId = c_classIdQuadTreeCuller;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Culler.QuadTreeCuller";
    // A tree never grows below this many levels under the root, whatever
    // the radii: a larger world gets larger leaves.
    static constexpr int c_maxDepth = 8;

    struct Entry;
    struct Node;

    // One entry in one node's list. A node keeps its links side by side in
    // the order they came (a query walks them newest first), so the sphere
    // query reads a node's copies in one run of memory.
    struct Link {
        // The entry's copy, repeated in each of its links; valid while exact.
        Vec3 objectPosition;
        float objectRadius;
        Entry* entry;
        // The entry's object, so that a hit needs no read of the entry.
        IObject* object;
        // The entry's place among the culler's stamps (Entry::slot).
        uint32_t slot;
        bool exact;
    };

    struct Node {
        // This node's links, oldest first.
        std::vector<Link> links;
        // (-x, -z), (+x, -z), (+x, +z), (-x, +z); all null in a leaf.
        Node* children[4] = {};
        // Bit i: children[i] has a link in or below it (its count is not 0).
        uint8_t usedChildren = 0;
        // This node's place in its parent's children.
        uint8_t indexInParent = 0;
        // Links in this node and every node below it.
        int32_t count = 0;
        Node* parent = nullptr;
        Vec3 center;
        float radius = 0.0f;

        bool isLeaf() const { return children[0] == nullptr; }
    };

    // Where one of an entry's links sits: its node and its place in the
    // node's list.
    struct LinkSlot {
        Node* node;
        uint32_t index;
    };

    // What an entry's copy holds (Entry::copy).
    enum CopyBits : uint8_t {
        // Its holder passes every change of the object (keepCopy).
        c_copyKept = 1,
        c_copyHasPosition = 2,
        c_copyHasRadius = 4,
        c_copyComplete = c_copyKept | c_copyHasPosition | c_copyHasRadius,
    };

    struct Entry {
        // As given to addObject; a moving object refreshes it only past 1 unit.
        Vec3 position;
        IObject* object = nullptr;
        // Its stamp's place in the culler's stamps, which lie side by side
        // so that the queries' stamping stays within a small array.
        uint32_t slot = 0;
        // Bits of CopyBits: which of the two copies below are exact.
        uint8_t copy = 0;
        // The object's current position and bounding radius, which the
        // sphere query reads instead of the object's memory.
        Vec3 currentPosition;
        float currentRadius = 0.0f;
        // As entered, so that a rebuilt tree can link the entry again.
        float radius = 0.0f;
        // The entry's links, one per node it is linked into.
        std::vector<LinkSlot> links;
    };

    QuadTreeCuller() = default;

    uint32_t getClassId() override { return c_classId; }
    CullerId addObject(const Vec3& position, float radius, IObject* object) override;
    // Builds the tree; a tree built before is replaced and its entries are
    // linked into the new one under the same culler ids.
    void init(const Vec3& center, float hint, float minNodeRadius, float radius) override;
    void removeObject(CullerId id) override;
    CullerId updateObject(CullerId id, const Vec3& position, float radius) override;
    void balanceTree() override {}
    // Entries stay: each is removed with removeObject.
    void clear() override {}
    void getAllObjects(ObjectList&) override {}
    void getObjectsInFrustum(const Frustum& frustum, ObjectList& inside, ObjectList& partlyInside,
                             ObjectFlagFilter* filter) override;
    void getObjectsInSphere(const Vec3& center, float radius, ObjectList& objects, ObjectFlagFilter* filter) override;
    void getObjectsAlongSegment(const Vec3& start, const Vec3& delta, std::vector<ObjectDistance>& objects) override;
    void beginQuery() override { nextStamp(); }
    void getObjectsInSphereKeepStamp(const Vec3& center, float radius, ObjectList& objects,
                                     ObjectFlagFilter* filter) override;

    // An entry's copy of its object's position and radius. After keepCopy
    // (which reads both from the object) the holder of the culler id must
    // pass every move of the object and every change of its bounding radius
    // (a removal included) until the entry goes; the sphere query then reads
    // the entry alone. Without keepCopy it reads the object every time.
    void keepCopy(CullerId id);
    // The object's new absolute position, or null when it must be read again.
    void objectMoved(CullerId id, const Vec3* position);
    void objectResized(CullerId id);

    const Node* getRoot() const { return m_root; }
    static const Entry* entryOf(CullerId id) { return reinterpret_cast<const Entry*>(id); }

protected:
    ~QuadTreeCuller() override;

private:
    // A node's circle as the sphere query works it out, and the offset of
    // its children's centres.
    struct Circle {
        float x, z;
        float radius;
        float offset;
    };
    // What the sphere query reads of a node, kept beside the nodes (Node
    // holds the same): one line of memory holds four siblings.
    struct WalkNode {
        const Link* links;
        uint32_t linkCount;
        uint8_t usedChildren;
    };
    struct alignas(64) WalkGroup {
        WalkNode nodes[4];
    };
    // A node's centre, as the node holds it.
    struct Centre {
        float x, z;
    };
    // One level of the complete tree as a grid of nodes: its first node,
    // its nodes per side, the side of a node's square and the lower corner
    // of the root's square.
    struct Level {
        uint32_t first;
        uint32_t perSide;
        float side;
        float cornerX, cornerZ;
        float radius;
        // Links in the level's nodes.
        int32_t links;
    };
    struct SphereQuery {
        Vec3 center;
        float radius;
        ObjectList* out;
        ObjectFlagFilter* filter;
    };
    struct FrustumQuery {
        Frustum upright;
        float eyeHeight;
        ObjectList* inside;
        ObjectList* partly;
        ObjectFlagFilter* filter;
        bool byVisibleFlag;
    };
    struct SegmentQuery {
        Vec3 start;
        Vec3 end;
        Vec3 direction;
        float dirX, dirZ;
        float halfLength;
        float midX, midZ;
        bool horizontal;
        std::vector<ObjectDistance>* out;
    };

    bool acquirePools();
    uint32_t indexOf(const Node* node) const { return uint32_t(node - m_nodes.data()); }
    // The node's walk record: node i is at place i + 3, so that the children
    // of node i (4i + 1 to 4i + 4) fill group i + 1.
    WalkNode& walkNode(uint32_t index) { return m_walk[(index + 3) >> 2].nodes[(index + 3) & 3]; }
    // Copies the node's links and used children into its walk record.
    void syncWalk(const Node* node);
    void nextStamp();
    uint32_t& stampOf(const Entry* entry) { return m_stamps[entry->slot]; }
    // A stamp for a new entry, 0 (met by no query yet).
    uint32_t takeSlot();
    void freeEntry(Entry* entry);
    void buildTree(const Vec3& center, float radius, float minNodeRadius, int depth);
    // Every entry linked into the tree, each once, unlinked from nothing.
    void collectEntries(std::vector<Entry*>& entries);
    // Links the entry into the nodes of the current tree its circle asks
    // for; false when it lands in none.
    bool link(Entry* entry);
    void unlink(Entry* entry);
    // Reads what the entry's copy lacks from the object.
    static void readCopy(Entry* entry);
    // Repeats the entry's copy in its links.
    static void copyToLinks(Entry* entry);
    void findTargets(Node* node, const Vec3& position, float radius);
    // Stamps and visits every entry of the node not yet met by this query.
    template <class Visit>
    void forEachNewEntry(const Node* node, Visit visit);
    // The sphere query below a node whose circle it overlaps.
    void visitSphere(uint32_t index, const Circle& circle, const SphereQuery& query);
    void visitSphereLinks(const Link* links, uint32_t linkCount, const SphereQuery& query);
    void visitSphereFiltered(const Node* node, const SphereQuery& query);
    // The nodes a small sphere query meets, in the order of the walk down
    // the tree, found level by level in each level's grid; false (and
    // nothing done) when the query covers too many nodes for that.
    bool visitSphereByLevels(const SphereQuery& query);
    uint32_t levelOf(uint32_t index) const;
    void visitFrustum(const Node* node, const FrustumQuery& query);
    void collectInside(const Node* node, const Node* top, const FrustumQuery& query);
    // Whether the entry counts for the frustum query; stamps it when it does.
    bool takeForFrustum(Entry* entry, const FrustumQuery& query);
    void visitSegment(const Node* node, const SegmentQuery& query);

    // Breadth first: the children of node i are nodes 4i + 1 to 4i + 4.
    std::vector<Node> m_nodes;
    // The first node; null before a tree is built.
    Node* m_root = nullptr;
    std::vector<WalkGroup> m_walk;
    std::vector<Centre> m_centres;
    std::vector<Level> m_levels;
    // The candidates of visitSphereByLevels: the walk's order, then the node.
    std::vector<std::pair<uint64_t, uint32_t>> m_met;
    uint32_t m_stamp = 0;
    // Each entry's stamp: the last query that met it; and the unused places.
    std::vector<uint32_t> m_stamps;
    std::vector<uint32_t> m_freeSlots;
    bool m_holdsPools = false;
    // Nodes an insertion links into; kept to spare an allocation per insert.
    std::vector<Node*> m_targets;
};

} // namespace tovi::kov2::world
