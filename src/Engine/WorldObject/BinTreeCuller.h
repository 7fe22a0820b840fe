/*
 * The bin-tree culler (class 50007): a tree of bounding spheres in which
 * every object is a leaf and every inner node holds the smallest sphere
 * around its two children. The object manager keeps its objects that do not
 * move here and balances the collidable one once, when its first pass has
 * filed the level's static objects.
 *
 * A new leaf pairs with the leaf nearest to it; spheres are refitted on the
 * way up; balanceTree evens the tree by moving whole subtrees between sides
 * whose leaf counts differ in their highest set bit. The tree has no depth
 * limit, so every walk keeps its own stack. The culler id of an object is
 * the address of its leaf and stays the same across updates.
 *
 * saveToFile writes the objects' templates and the tree (little-endian):
 *   "Ver 0.7", N, per template: name, count, leaf indexes; "END OF FILE",
 *   then the nodes in pre-order: inner -1 or a leaf's index, centre, radius.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/MemoryPool.h"
#include "Engine/WorldObject/ICuller.h"

namespace tovi::kov2::world {

class BinTreeCuller : public RefCounted<ICuller> {
public:
    static constexpr uint32_t c_classId = c_classIdBinTreeCuller;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Culler.BinTreeCuller";

    struct Node {
        Node* left = nullptr;
        Node* right = nullptr;
        Node* parent = nullptr;
        Vec3 center;
        float radius = -1.0f;
        // A leaf's object; null in an inner node.
        IObject* object = nullptr;
        // Inner nodes only: leaves below and levels below and including the
        // node, kept by balanceTree. Wide, since the tree has no depth limit.
        uint32_t weight = 0;
        uint32_t height = 0;

        bool isLeaf() const { return left == nullptr; }
    };

    BinTreeCuller();

    uint32_t getClassId() override { return c_classId; }
    CullerId addObject(const Vec3& position, float radius, IObject* object) override;
    void init(const Vec3&, float, float, float) override {}
    void removeObject(CullerId id) override;
    // Always re-inserts; returns the id it was given.
    CullerId updateObject(CullerId id, const Vec3& position, float radius) override;
    void balanceTree() override;
    void clear() override;
    // Every object, in leaf-index order (left before right).
    void getAllObjects(ObjectList& objects) override;
    void getObjectsInFrustum(const Frustum& frustum, ObjectList& inside, ObjectList& partlyInside,
                             ObjectFlagFilter* filter) override;
    void getObjectsInSphere(const Vec3& center, float radius, ObjectList& objects, ObjectFlagFilter* filter) override;
    void getObjectsAlongSegment(const Vec3& start, const Vec3& delta, std::vector<ObjectDistance>& objects) override;
    void beginQuery() override {}
    void getObjectsInSphereKeepStamp(const Vec3& center, float radius, ObjectList& objects,
                                     ObjectFlagFilter* filter) override
    {
        getObjectsInSphere(center, radius, objects, filter);
    }

    // Writes the file of culler objects (balancing the tree first); false,
    // with a Warning, when the file cannot be created.
    bool saveToFile(const std::string& fileName);

    const Node* getRoot() const { return m_root; }

protected:
    ~BinTreeCuller() override;

private:
    Node* newNode();
    void insert(Node* leaf);
    // Pairs the subtree with the leaf reached from below by the side rule.
    void insertBelow(Node* from, Node* subtree);
    void refit(Node* node);
    // Takes the subtree out of the tree; its parent goes back to the pool.
    void unlink(Node* node);
    void recountAll();
    void recountUpwards(Node* node);
    void rebalance(Node* node);
    // Moves the lighter side of the node into the heavier one while their
    // highest bits differ; returns the node that took its place.
    Node* evenOut(Node* node);
    template <class Visit>
    void forEachLeaf(Node* from, Visit visit);

    Node* m_root = nullptr;
    IMemoryPool* m_pool = nullptr;
};

} // namespace tovi::kov2::world
