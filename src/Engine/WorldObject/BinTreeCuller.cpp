/*
 * Answers frustum, sphere and segment queries by skipping each subtree whose enclosing sphere
 * misses the query shape. Adding an object joins its leaf with an existing one under a new inner
 * node, removing it lets the sibling take the parent's place, and both then refit the spheres
 * towards the root; an update is a removal and an insertion of the same leaf. An inner node has
 * two children at all times, which the walks rely on. The counts in the nodes go out of date with
 * such changes, so balanceTree recounts the whole tree before it uses them.
 */
#include "Engine/WorldObject/BinTreeCuller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/StreamUtil.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/WorldObject/CullerPools.h"

namespace tovi::kov2::world {

namespace {

const char* const c_binTreeCullerSource = "Engine\\WorldObject\\BinTreeCuller";

// Node size of the 32-bit design; ours is larger.
constexpr uint32_t c_designNodeSize = 32;
// Below this squared distance two centres count as one.
constexpr float c_sameCenter = 1.4210855e-14f;

using Node = BinTreeCuller::Node;

// A leaf's stored weight stays 0, so its count of one comes from here. Null is accepted because
// logBalance also asks for the children of a root that is a leaf.
uint32_t weightOf(const Node* node)
{
    if (node == nullptr)
        return 0;
    return node->isLeaf() ? 1 : node->weight;
}

uint32_t heightOf(const Node* node)
{
    if (node == nullptr)
        return 0;
    return node->isLeaf() ? 1 : node->height;
}

// Both children must be counted already. A leaf beside a pair of leaves gives weight 1 + 2 = 3 and
// height max(1, 2) + 1 = 3.
void recount(Node* node)
{
    node->weight = weightOf(node->left) + weightOf(node->right);
    node->height = std::max(heightOf(node->left), heightOf(node->right)) + 1;
}

// Whether the highest set bit of a lies above that of b.
bool higherBit(uint32_t a, uint32_t b) { return (a & ~b) > b; }

// The child nearer to the centre; the right one on a tie.
Node* sideFor(const Node* node, const Vec3& center)
{
    return distanceSquared(node->left->center, center) < distanceSquared(node->right->center, center) ? node->left
                                                                                                        : node->right;
}

// The child must belong to the parent, since anything but the left child is taken for the right
// one. The child's own parent link is left for the caller to set.
void replaceChild(Node* parent, Node* child, Node* by)
{
    (parent->left == child ? parent->left : parent->right) = by;
    by->parent = parent;
}

// Partly also covers a sphere that lies outside near a corner of the frustum without being wholly
// beyond one single plane.
enum class Side { Outside, Inside, Partly };

// Against the six world planes: near, far, left, right, top, bottom.
Side classify(const Frustum& frustum, const Vec3& center, float radius)
{
    static const int c_planes[] = {FPNear, FPFar, FPLeft, FPRight, FPTop, FPBottom};
    bool inside = true;
    for (int plane : c_planes) {
        // The planes face outwards. With radius 2, a distance of 3 is outside, -1 cuts the plane
        // and -3 is inside; a sphere that just touches a plane is not inside.
        float d = frustum.getWorldPlane(plane).distance(center);
        if (d > radius)
            return Side::Outside;
        if (!(d + radius < 0.0f))
            inside = false;
    }
    return inside ? Side::Inside : Side::Partly;
}

void logBalance(const char* when, const Node* root)
{
    DebugMessage(DTDebug, c_binTreeCullerSource, __LINE__)
        << when << " balanceTree weight: " << weightOf(root) << " (" << weightOf(root->left) << ", "
        << weightOf(root->right) << "), maxDepth: " << heightOf(root) << " (" << heightOf(root->left) << ", "
        << heightOf(root->right) << ")";
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Pre-order, left before right, with a stack of its own: the tree may be
// deeper than any call stack. visit answers whether to go below the node;
// the children are read first, so visit may free it.
template <class Visit>
void walk(Node* from, Visit visit)
{
    if (from == nullptr)
        return;
    std::vector<Node*> pending{from};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        Node* left = node->left;
        Node* right = node->right;
        // Testing the left child is enough, because a node has both children or none.
        if (visit(node) && left != nullptr) {
            // The right child goes on the stack first so that the left one comes off first.
            pending.push_back(right);
            pending.push_back(left);
        }
    }
}

} // namespace

BinTreeCuller::BinTreeCuller() : m_pool(createCullerPool<Node, c_designNodeSize>()) {}

BinTreeCuller::~BinTreeCuller()
{
    // The nodes live in the pool, so they have to go back before it is released.
    clear();
    if (m_pool != nullptr)
        m_pool->release();
}

Node* BinTreeCuller::newNode() { return constructIn<Node>(m_pool); }

template <class Visit>
void BinTreeCuller::forEachLeaf(Node* from, Visit visit)
{
    walk(from, [&visit](Node* node) {
        if (node->isLeaf())
            visit(node);
        return true;
    });
}

// Without a pool the answer is 0, an id that removeObject and updateObject ignore. The leaf's
// address can serve as the id because balancing frees inner nodes but no leaves.
CullerId BinTreeCuller::addObject(const Vec3& position, float radius, IObject* object)
{
    if (m_pool == nullptr)
        return 0;
    Node* leaf = newNode();
    leaf->center = position;
    leaf->radius = radius;
    leaf->object = object;
    insert(leaf);
    return reinterpret_cast<CullerId>(leaf);
}

void BinTreeCuller::insert(Node* leaf)
{
    if (m_root == nullptr) {
        leaf->parent = nullptr;
        m_root = leaf;
        return;
    }
    insertBelow(m_root, leaf);
}

// Goes down to one leaf, at each step to the child whose centre is nearer, and puts a new inner
// node in that leaf's place with the leaf and the subtree below it. The choice is greedy, so the
// leaf reached need not be the nearest in the whole tree.
void BinTreeCuller::insertBelow(Node* from, Node* subtree)
{
    Node* partner = from;
    while (!partner->isLeaf())
        partner = sideFor(partner, subtree->center);
    Node* pair = newNode();
    // This has to come before partner->parent is overwritten below, as it needs the old parent.
    if (partner->parent != nullptr)
        replaceChild(partner->parent, partner, pair);
    else
        m_root = pair;
    pair->left = partner;
    pair->right = subtree;
    partner->parent = pair;
    subtree->parent = pair;
    // A new node's radius of -1 matches no real sphere, so the early stop in refit cannot trigger
    // at the pair itself.
    refit(pair);
}

// Works from an inner node up to the root, and stops early at a node whose sphere comes out
// unchanged.
void BinTreeCuller::refit(Node* node)
{
    for (; node != nullptr; node = node->parent) {
        const Node* l = node->left;
        const Node* r = node->right;
        Vec3 between = r->center - l->center;
        float growth = r->radius - l->radius;
        float d2 = between.lengthSquared();
        Vec3 center;
        float radius = 0.0f;
        // Comparing squares avoids the root; the sign of growth then tells which sphere is the
        // larger.
        if (growth * growth > d2) {
            // One sphere holds the other.
            const Node* outer = growth < 0.0f ? l : r;
            center = outer->center;
            radius = outer->radius;
        } else if (d2 < c_sameCenter) {
            // Nearly equal centres are handled apart, since the general case divides by their
            // distance.
            center = l->center;
            radius = std::max(l->radius, r->radius);
        } else {
            float d = std::sqrt(d2);
            // Spheres of radius 1 at x = 0 and radius 3 at x = 10 give d = 10 and growth = 2, so
            // the centre is (10 + 10 * 0.2) / 2 = 6 and the radius (10 + 4) / 2 = 7, which spans
            // -1 to 13.
            center = ((l->center + r->center) + between * (growth / d)) * 0.5f;
            radius = (d + l->radius + r->radius) * 0.5f;
        }
        // The ancestors already hold this sphere.
        if (radius == node->radius && center == node->center)
            return;
        node->center = center;
        node->radius = radius;
    }
}

// The node keeps its own children, so a whole subtree can be inserted elsewhere afterwards.
// Pointers to its former parent are invalid after the call.
void BinTreeCuller::unlink(Node* node)
{
    Node* parent = node->parent;
    node->parent = nullptr;
    if (parent == nullptr) {
        m_root = nullptr;
        return;
    }
    Node* sibling = parent->left == node ? parent->right : parent->left;
    Node* grandparent = parent->parent;
    if (grandparent != nullptr) {
        replaceChild(grandparent, parent, sibling);
        // The sibling's own sphere has not changed, so the refit can begin above it.
        refit(grandparent);
    } else {
        sibling->parent = nullptr;
        m_root = sibling;
    }
    destroyIn(m_pool, parent);
}

// Apart from the two special values, the id is cast straight to a leaf: it must come from this
// culler and still be in the tree. It is invalid afterwards.
void BinTreeCuller::removeObject(CullerId id)
{
    if (id == 0 || id == c_cullerIdUnchanged)
        return;
    Node* leaf = reinterpret_cast<Node*>(id);
    unlink(leaf);
    destroyIn(m_pool, leaf);
}

// The leaf is taken out and put back with its object untouched, which keeps the id valid; the
// inner node above it is freed and a new one made.
CullerId BinTreeCuller::updateObject(CullerId id, const Vec3& position, float radius)
{
    if (id == 0 || id == c_cullerIdUnchanged)
        return c_cullerIdUnchanged;
    Node* leaf = reinterpret_cast<Node*>(id);
    unlink(leaf);
    leaf->center = position;
    leaf->radius = radius;
    insert(leaf);
    return id;
}

void BinTreeCuller::clear()
{
    // Freeing inside the walk works because the walk has read a node's children before it calls
    // visit.
    walk(m_root, [this](Node* node) {
        destroyIn(m_pool, node);
        return true;
    });
    m_root = nullptr;
}

// Counts children before parents without recursion. An inner node is pushed again with the flag
// set, beneath its two children, so it comes off the stack once both are counted. The root must
// not be null.
void BinTreeCuller::recountAll()
{
    std::vector<std::pair<Node*, bool>> pending{{m_root, false}};
    while (!pending.empty()) {
        auto [node, childrenDone] = pending.back();
        pending.pop_back();
        if (node->isLeaf())
            continue;
        if (childrenDone) {
            recount(node);
            continue;
        }
        pending.emplace_back(node, true);
        pending.emplace_back(node->left, false);
        pending.emplace_back(node->right, false);
    }
}

void BinTreeCuller::recountUpwards(Node* node)
{
    for (; node != nullptr; node = node->parent)
        recount(node);
}

// The object ids survive this, but the order of the leaves, and with it the order of
// getAllObjects, may change.
void BinTreeCuller::balanceTree()
{
    if (m_root == nullptr)
        return;
    recountAll();
    logBalance("Before", m_root);
    rebalance(m_root);
    // The root is read again because evening it out may have freed the old one.
    logBalance("After ", m_root);
}

// The node must be an inner one. The light side has at least one leaf, so a heavy side has at
// least two and the node returned is again an inner node.
Node* BinTreeCuller::evenOut(Node* node)
{
    // The step limit ends the loop even if the moved subtrees bring no balance.
    for (uint32_t step = 0; step <= weightOf(node); ++step) {
        Node* heavy = nullptr;
        Node* light = nullptr;
        // Sides of 4 and 3 differ, as 4 & ~3 = 4 is above 3; sides of 7 and 4 do not, as 7 & ~4 =
        // 3 is not above 4.
        if (higherBit(weightOf(node->right), weightOf(node->left))) {
            heavy = node->right;
            light = node->left;
        } else if (higherBit(weightOf(node->left), weightOf(node->right))) {
            heavy = node->left;
            light = node->right;
        } else {
            break;
        }
        // The node goes back to the pool and the heavy side takes its place.
        unlink(light);
        insertBelow(heavy, light);
        // The next round compares weights, so the new pair and its ancestors need their counts
        // now.
        recountUpwards(light->parent);
        node = heavy;
    }
    return node;
}

void BinTreeCuller::rebalance(Node* node)
{
    // Left subtrees first, then the right ones; each node evened out before
    // its children.
    std::vector<Node*> pending{node};
    while (!pending.empty()) {
        Node* current = pending.back();
        pending.pop_back();
        while (!current->isLeaf()) {
            // The node passed in may have been freed, so the returned one is used from here. The
            // right subtrees still waiting are unaffected, since this only frees and makes nodes
            // within the current subtree.
            current = evenOut(current);
            pending.push_back(current->right);
            current = current->left;
        }
    }
}

void BinTreeCuller::getAllObjects(ObjectList& objects)
{
    forEachLeaf(m_root, [&objects](Node* leaf) { objects.push_back(leaf->object); });
}

void BinTreeCuller::getObjectsInFrustum(const Frustum& frustum, ObjectList& inside, ObjectList& partlyInside,
                                        ObjectFlagFilter* filter)
{
    if (m_root == nullptr)
        return;
    // The filter decides only when its mask leaves out the visible flag;
    // otherwise every object counts, visible or not.
    bool everyObject = filter == nullptr || (filter->getMask() & OFVisible) != 0;
    auto take = [&](ObjectList& list, Node* leaf) {
        if (everyObject || filter->accept(leaf->object))
            list.push_back(leaf->object);
    };
    walk(m_root, [&](Node* node) {
        Side side = classify(frustum, node->center, node->radius);
        if (side == Side::Outside)
            return false;
        if (node->isLeaf()) {
            take(side == Side::Inside ? inside : partlyInside, node);
        } else if (side == Side::Inside) {
            // No plane needs testing below a sphere that is wholly inside, but the filter still
            // applies to each leaf.
            forEachLeaf(node, [&](Node* leaf) { take(inside, leaf); });
            return false;
        }
        return true;
    });
}

void BinTreeCuller::getObjectsInSphere(const Vec3& center, float radius, ObjectList& objects,
                                       ObjectFlagFilter* filter)
{
    walk(m_root, [&](Node* node) {
        // Touching spheres count as a hit: radii 2 and 3 reach 5, and the squared distance may be
        // up to 25. The same test prunes inner nodes and accepts leaves.
        float reach = node->radius + radius;
        if (distanceSquared(node->center, center) > reach * reach)
            return false;
        if (node->isLeaf() && (filter == nullptr || filter->accept(node->object)))
            objects.push_back(node->object);
        return true;
    });
}

void BinTreeCuller::getObjectsAlongSegment(const Vec3& start, const Vec3& delta, std::vector<ObjectDistance>& objects)
{
    if (m_root == nullptr)
        return;
    Vec3 half = delta * 0.5f;
    float halfLength = half.length();
    // Segments shorter than 0.002 find nothing, which also keeps the divisions by the length below
    // away from zero.
    if (halfLength < 0.001f)
        return;
    Vec3 midpoint = start + half;
    Vec3 end = start + delta;
    float length = delta.length();
    Vec3 unit = delta / length;
    Vec3 scaled = delta / (length * length);
    walk(m_root, [&](Node* node) {
        const Vec3& c = node->center;
        float r2 = node->radius * node->radius;
        float reach = node->radius + halfLength;
        // A cheap rejection against the sphere around the whole segment comes first.
        if (distanceSquared(c, midpoint) > reach * reach)
            return false;
        // t is the projection times the length, and scaled * t turns it into a point on the line.
        // For a delta of (10, 0, 0) and a centre at (4, 3, 0) from the start, t is 40 and the
        // point is (4, 0, 0), so a radius of 3 just reaches it.
        float t = dot(c - start, delta);
        bool near = distanceSquared(c, start) < r2 || distanceSquared(c, end) < r2 ||
                    (t >= 0.0f && distanceSquared(start + scaled * t, c) <= r2);
        // The distance is that of the sphere's centre along the segment, not of the entry point,
        // and is negative for a centre behind the start. Hits come in tree order, not sorted by
        // distance.
        if (near && node->isLeaf())
            objects.push_back(ObjectDistance{dot(c - start, unit), node->object});
        return near;
    });
}

bool BinTreeCuller::saveToFile(const std::string& fileName)
{
    INonlinearStream* stream =
        io::fileManager != nullptr ? io::fileManager->open(fileName, OMCreate, OAWrite, 0) : nullptr;
    if (stream == nullptr) {
        DebugMessage(DTWarning, c_binTreeCullerSource, __LINE__) << "BinTreeCuller: Error creating " << quoted(fileName);
        return false;
    }
    StreamUtil::writeString(stream, "Ver 0.7");
    // Balancing has to come before the objects are listed: the indexes are positions in leaf order
    // and must still match when the nodes are written.
    balanceTree();
    ObjectList objects;
    getAllObjects(objects);

    // Groups in the order their templates first appear.
    std::vector<std::pair<IObjectTemplate*, std::vector<int32_t>>> groups;
    int32_t listed = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        IObject* object = objects[i];
        IObjectTemplate* objectTemplate = object->getTemplate();
        // Skipped objects still use up their index, because the node section numbers every leaf.
        if (objectTemplate == nullptr || !object->hasFlags(OFIsRoot))
            continue;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [objectTemplate](const auto& g) { return g.first == objectTemplate; });
        if (group == groups.end())
            group = groups.insert(groups.end(), {objectTemplate, {}});
        group->second.push_back(static_cast<int32_t>(i));
        ++listed;
    }
    StreamUtil::write(stream, listed);
    for (const auto& [objectTemplate, indexes] : groups) {
        StreamUtil::writeString(stream, objectTemplate->getName());
        StreamUtil::write(stream, static_cast<int32_t>(indexes.size()));
        DebugMessage(DTInfo, c_binTreeCullerSource, __LINE__)
            << "writing: " << objectTemplate->getName() << " num: " << indexes.size();
        for (int32_t index : indexes)
            StreamUtil::write(stream, index);
    }
    StreamUtil::writeString(stream, "END OF FILE");

    // Pre-order, left before right: leaves come in index order.
    int32_t leafIndex = 0;
    walk(m_root, [&](Node* node) {
        StreamUtil::write(stream, node->isLeaf() ? leafIndex++ : int32_t(-1));
        for (float value : {node->center.x, node->center.y, node->center.z, node->radius})
            StreamUtil::write(stream, value);
        return true;
    });
    DebugMessage(DTInfo, c_binTreeCullerSource, __LINE__)
        << "BinTreeCuller: saved " << listed << " culler objects to " << quoted(fileName);
    stream->release();
    return true;
}

} // namespace tovi::kov2::world
