// The node manager's list and step, and its property list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/WorldPhysics/PhysicsNode.h"
#include "PhysicsWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace halvo::test;

namespace {

// Records the order in which the manager steps nodes.
class RecordingNode : public PhysicsNode {
public:
    // The log is held by reference, so the vector has to outlive the node. The owner given to
    // setObject is what update later writes into the log.
    RecordingNode(IObject* owner, std::vector<IObject*>& log) : m_log(log) { setObject(owner); }
    void update(float) override { m_log.push_back(getObject()); }

private:
    std::vector<IObject*>& m_log;
};

TEST(PhysicsNodeManager, StepsListedNodesNewestFirstAndSkipsRemovedAndDisabled)
{
    PhysicsWorld world;
    std::vector<IObject*> log;
    IObject* a = world.createBody(BodyKind::Static, Vec3());
    IObject* b = world.createBody(BodyKind::Static, Vec3());
    IObject* c = world.createBody(BodyKind::Static, Vec3());
    std::vector<RecordingNode*> nodes;
    for (IObject* owner : {a, b, c}) {
        nodes.push_back(new RecordingNode(owner, log));
        physicsNodeManager->addNode(nodes.back());
    }
    // Adding a listed node again changes nothing: the walk below still logs a once and last,
    // neither doubled nor moved to the front.
    physicsNodeManager->addNode(nodes[0]);
    physicsNodeManager->update(c_tick, nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<IObject*>{c, b, a}));

    log.clear();
    nodes[1]->setDisabled(true);
    c->removeFromWorld();
    physicsNodeManager->update(c_tick, nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<IObject*>{a}));

    // Stepped out of turn, a disabled node still moves; a removed one does not.
    log.clear();
    // A node as third argument makes update step that one alone. Only b is logged, since c has
    // left the world.
    physicsNodeManager->update(c_tick, nullptr, nodes[1]);
    physicsNodeManager->update(c_tick, nullptr, nodes[2]);
    EXPECT_EQ(log, (std::vector<IObject*>{b}));

    // The second removal finds the node already unlisted and must do no harm to the neighbours
    // still in the list.
    physicsNodeManager->removeNode(nodes[1]);
    physicsNodeManager->removeNode(nodes[1]);
    log.clear();
    physicsNodeManager->update(c_tick, nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<IObject*>{a}));
    for (RecordingNode* node : nodes) {
        // The manager holds no references, so a node must leave its list before the release that
        // may free it.
        physicsNodeManager->removeNode(node);
        node->release();
    }
}

TEST(PhysicsNodeManager, StaticNodesAreNeverListed)
{
    PhysicsWorld world;
    IPhysicsNode* node = physicsNodeOf(world.createBody(BodyKind::Static, Vec3()));
    physicsNodeManager->addNode(node);
    // A null list position marks a node as unlisted. Removing such a node, or a null pointer, has
    // to be harmless.
    EXPECT_EQ(node->m_listPosition, nullptr);
    physicsNodeManager->removeNode(node);
    physicsNodeManager->removeNode(nullptr);
}

TEST(PhysicsNodeManager, ListsThePropertiesOfRootNodesWithAGeometry)
{
    PhysicsWorld world;
    MessageCapture capture;
    std::string out = "old";
    // The old text in the string must not survive an empty listing. The heading goes out as debug
    // messages and is not part of the result.
    EXPECT_EQ(physicsSystem->listPhysicsProperties(out), "");
    EXPECT_EQ(capture.texts(DTDebug), (std::vector<std::string>{"\nPhysics properties list:",
                                                                "\n------------------------", "\n"}));

    IObject* crate = world.createBody(BodyKind::Rigid, Vec3(), Vec3(0, 0, 0), Vec3(2, 1, 4));
    IPhysicsNode* node = physicsNodeOf(crate);
    node->setMass(5.0f);
    node->setInertiaModifier(Vec3(1.0f, 2.0f, 1.0f));
    IObject* turret = world.createBody(BodyKind::Rigid, Vec3());
    crate->addChild(turret);
    // With sides 2, 1 and 4, drag follows the area across each axis: 4, 8 and 2 times 0.0785.
    // Inertia matches the squares of the other two sides over 3, times the modifier: X (1 + 16) /
    // 3, Y (4 + 16) / 3 * 2, Z (4 + 1) / 3. The turret is missing because it is a child, not a
    // root.
    EXPECT_EQ(physicsNodeManager->listProperties(out),
              "Crate\nsize:    X:2.000000 Y:1.000000 Z:4.000000\n"
              "drag:    X:0.314000 Y:0.628000 Z:0.157000 (modifier but not mass included)\n"
              "inertia: X:5.666667 Y:13.333333 Z:1.666667 (modifier included)\nmass:  5.000000\n");
    crate->removeChild(turret);
}

} // namespace
