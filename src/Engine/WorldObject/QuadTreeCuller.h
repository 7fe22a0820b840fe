/*
 * The quad-tree culler (class 50006): a complete quadtree of circles over
 * the level's x-z plane, built once by init. An object is linked by its
 * bounding circle into every deepest node it overlaps whose radius is larger
 * than its own, so it may sit in several nodes; per-query stamps report it
 * once. The object manager keeps its moving objects here.
 *
 * Nodes and entries come from two pools shared by every quad-tree culler;
 * each culler holds a reference on them and gives back its own records
 * when it goes. The culler id of an object is the address of its entry.
 */
#pragma once

#include <cstdint>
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

    // One entry in one node's list (newest first).
    struct Link {
        Node* node;
        Entry* entry;
        Link* previous;
        Link* next;
        // The entry's copy, repeated in each of its links so that the
        // sphere query meets it in the list it walks; valid while exact.
        Vec3 objectPosition;
        float objectRadius;
        bool exact;
    };

    struct Node {
        // Links in this node and every node below it.
        int32_t count = 0;
        Node* parent = nullptr;
        // (-x, -z), (+x, -z), (+x, +z), (-x, +z); all null in a leaf.
        Node* children[4] = {};
        Vec3 center;
        float radius = 0.0f;
        Link* links = nullptr;

        bool isLeaf() const { return children[0] == nullptr; }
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
        uint32_t stamp = 0;
        // Bits of CopyBits: which of the two copies below are exact.
        uint8_t copy = 0;
        // The object's current position and bounding radius, which the
        // sphere query reads instead of the object's memory.
        Vec3 currentPosition;
        float currentRadius = 0.0f;
        // As entered, so that a rebuilt tree can link the entry again.
        float radius = 0.0f;
        // Sized once per linking: the node lists point into it.
        std::vector<Link> links;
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
    void nextStamp();
    Node* buildTree(const Vec3& center, float radius, float minNodeRadius, int depth);
    void freeTree(Node* root);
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
    void visitSphere(const Node* node, const SphereQuery& query);
    void visitSphereLinks(const Node* node, const SphereQuery& query);
    void visitFrustum(const Node* node, const FrustumQuery& query);
    void collectInside(const Node* node, const Node* top, const FrustumQuery& query);
    // Whether the entry counts for the frustum query; stamps it when it does.
    bool takeForFrustum(Entry* entry, const FrustumQuery& query);
    void visitSegment(const Node* node, const SegmentQuery& query);

    Node* m_root = nullptr;
    uint32_t m_stamp = 0;
    bool m_holdsPools = false;
    // Nodes an insertion links into; kept to spare an allocation per insert.
    std::vector<Node*> m_targets;
};

} // namespace tovi::kov2::world
