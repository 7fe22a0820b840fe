/*
 * Checks how a LOD object owns its levels while showing the rest of the engine a single child.
 * Templates and selectors are made through LodWorld, objects are created from them, and the camera
 * position or a compare value then decides which level getFirstChild returns. The tests follow
 * that choice through creation, removal, destruction, flags, saving, geometry lookup and the
 * console. Console commands work on an active template, so their order within a test matters. The
 * collision test at the end builds its own physics world, because it needs ticks and a car with
 * collidable parts.
 */
#include <gtest/gtest.h>

#include <functional>

#include "../World/TestWorld.h"
#include "../WorldObjTemplBase/PartsTestWorld.h"
#include "Engine/World/IResponsePhysics.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObjTemplBase/BundleTemplate.h"
#include "LodWorld.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::LodWorld;
using halvo::test::MessageCapture;
using halvo::test::PartsTestWorld;
using halvo::test::PhysicsWorld;
using halvo::test::TemplateTestWorld;

namespace {

// A new LodWorld for each test; its static helpers are called without naming the member, but they
// rely on it being alive.
class LodObjectTest : public ::testing::Test {
protected:
    LodWorld lod;
};

TEST_F(LodObjectTest, LevelsAreTheEntriesInOrderAndOnlyTheCurrentOneIsSeen)
{
    // Two distances divide the range into three levels, one for each of the three child templates.
    LodWorld::selector("DistanceSelector", "Near", {50, 100});
    LodObject* tree = LodWorld::create(LodWorld::lodTemplate("Tree", {"T0", "T1", "T2"}, "Near"));
    ASSERT_EQ(tree->getLodChildren().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        IObject* level = tree->getLodChildren()[i];
        EXPECT_EQ(level->getTemplate()->getName(), "T" + std::to_string(i));
        EXPECT_EQ(level->getParent(), tree);
        EXPECT_EQ(level->getPlayerByteA(), i);
        // Levels are not linked as siblings, so a walk by first child and next sibling meets the
        // current level and no other. Code that needs all of them has to use getLodChildren.
        EXPECT_EQ(level->getNextSibling(), nullptr);
    }
    EXPECT_TRUE(tree->hasFlags(OFHasChildren));
    LodWorld::placeCamera(Vec3(150, 0, 0));
    EXPECT_EQ(LodWorld::levelName(tree), "T2");
    // The camera at 150 still selects T2; firstLodLevel overrides that for one lookup. The global
    // switch must be off again afterwards, or later lookups would stay at level 0.
    EXPECT_EQ(firstLodLevel(tree), tree->getLodChildren()[0]) << "forced level 0";
    EXPECT_FALSE(forceFirstLodLevel);
    EXPECT_EQ(tree->queryInterface(ILodObject::c_iid), static_cast<ILodObject*>(tree));
    EXPECT_EQ(tree->getClassId(), LodObject::c_classId);
}

TEST_F(LodObjectTest, FirstChildNeverReadsOutsideTheLevels)
{
    // Three distances: four levels, but two children.
    LodWorld::selector("DistanceSelector", "Many", {10, 20, 30});
    LodObject* shortOne = LodWorld::create(LodWorld::lodTemplate("Short", {"S0", "S1"}, "Many"));
    // A distance of 1000 is past all three thresholds and selects level 3, which is cut back to
    // index 1, the last child there is.
    LodWorld::placeCamera(Vec3(1000, 0, 0));
    EXPECT_EQ(LodWorld::levelName(shortOne), "S1") << "past the end: the last child";

    LodObject* bare = LodWorld::create(LodWorld::lodTemplate("Bare", {"B0", "B1"}, ""));
    EXPECT_EQ(bare->getLodSelector(), nullptr);
    EXPECT_EQ(LodWorld::levelName(bare), "B0") << "no selector: level 0";

    LodObject* empty = LodWorld::create(LodWorld::lodTemplate("Empty", {}, "Many"));
    // With no children there is no last child to fall back on, so the result is null and callers
    // have to expect that.
    EXPECT_EQ(empty->getFirstChild(), nullptr);
}

TEST_F(LodObjectTest, ALevelNeverHoldsItsLodObject)
{
    LodObjectTemplate* tree = LodWorld::lodTemplate("Tree", {"T0"}, "");
    // Forest already holds Tree here, so adding Forest to Tree would close a circle of two
    // templates, while adding Tree to Tree would be a circle of one.
    LodObjectTemplate* forest = LodWorld::lodTemplate("Forest", {"Tree"}, "");
    MessageCapture capture;
    // The script lines below add to whichever template is active, so Tree has to be chosen after
    // Forest was made.
    objectTemplateManager->setActiveTemplate(tree);
    LodWorld::script({"ObjectTemplate.addTemplate Tree", "ObjectTemplate.addTemplate Forest"});
    EXPECT_EQ(tree->getChildEntryCount(), 1);
    // One warning for each refused line. The direct call below comes after this count and reports
    // its refusal by returning -1.
    EXPECT_EQ(capture.texts(DTWarning).size(), 2u);
    EXPECT_EQ(forest->addTemplate("Forest"), -1);
    // Creating the object also creates its levels, Forest then Tree then T0. An accepted circle
    // would leave that nesting without an end.
    LodObject* forest1 = LodWorld::create(forest);
    ASSERT_EQ(forest1->getLodChildren().size(), 1u);
    EXPECT_EQ(LodWorld::levelName(forest1->getLodChildren()[0]), "T0");
}

TEST_F(LodObjectTest, SelectorNamesAreReportedAndReplaced)
{
    MessageCapture capture;
    LodObject* plain = LodWorld::create(LodWorld::lodTemplate("Plain", {"P0"}, ""));
    EXPECT_TRUE(capture.texts(DTWarning).empty()) << "an empty name is no error";

    // An unknown selector name does not stop the creation: the object exists without a selector
    // and a warning names both the selector and the template.
    LodObject* lost = LodWorld::create(LodWorld::lodTemplate("Lost", {"L0"}, "Nowhere"));
    EXPECT_EQ(lost->getLodSelector(), nullptr);
    EXPECT_TRUE(capture.contains(
        DTWarning, "Couldn't create lod selector \"Nowhere\" when creating object of template \"Lost\""));

    LodWorld::selector("CompareSelector", "First", {}, {1});
    ASSERT_TRUE(plain->setLodSelector("First"));
    ILodSelector* first = plain->getLodSelector();
    // The new selector has to be found before the old one is given up, so a failed call changes
    // nothing.
    EXPECT_FALSE(plain->setLodSelector("Nowhere"));
    EXPECT_EQ(plain->getLodSelector(), first) << "a failed replacement keeps the old selector";
    // No template of this name was made in the test; the name is that of a kind, and the lookup
    // makes a template from it. The pointer in first is not used again after this replacement.
    EXPECT_TRUE(plain->setLodSelector("DistanceSelector")) << "a kind name makes a template";
    EXPECT_EQ(plain->getLodSelector()->getClassId(), c_classIdDistanceLodSelector);
    EXPECT_TRUE(capture.contains(DTDebug, "vuq: actually removed an existing lod selector"));
}

TEST_F(LodObjectTest, DestroyTakesEveryLevelOnceAndLeavesTheParent)
{
    LodWorld::selector("DistanceSelector", "Near", {50});
    LodObject* tree = LodWorld::create(LodWorld::lodTemplate("Tree", {"T0", "T1"}, "Near"));
    IObject* root = TemplateTestWorld::probe("Root")->createObject();
    root->init();
    root->addChild(tree);
    // Ids are noted beforehand because the level pointers must not be used once the objects are
    // freed; an id can still be looked up.
    std::vector<uint32_t> ids;
    for (IObject* level : tree->getLodChildren())
        ids.push_back(level->getId());
    tree->destroy();
    // The parent loses its child at once, before the removal list is processed. The levels are
    // looked for after that step.
    EXPECT_EQ(root->getFirstChild(), nullptr);
    objectManager->processRemovalList();
    for (uint32_t id : ids)
        EXPECT_EQ(objectManager->getAllObjects().count(id), 0u);
    // The root was left alone by its child's destruction, so the test still has to destroy it.
    root->destroy();
}

TEST_F(LodObjectTest, RemovingAChildKeepsTheOthersInOrder)
{
    LodObject* tree = LodWorld::create(LodWorld::lodTemplate("Tree", {"T0", "T1", "T2"}, ""));
    IObject* middle = tree->getLodChildren()[1];
    MessageCapture capture;
    // A null child is reported as an error and changes nothing: the next removal still leaves two
    // of the three levels.
    tree->removeChild(nullptr);
    EXPECT_TRUE(capture.contains(DTError, "tried to break a non child->parent relation"));
    tree->removeChild(middle);
    ASSERT_EQ(tree->getLodChildren().size(), 2u);
    // T2 moves from index 2 to index 1. Indices are level numbers, so removing a level also
    // changes which child a selector's result stands for.
    EXPECT_EQ(tree->getLodChildren()[1]->getTemplate()->getName(), "T2");
    EXPECT_EQ(middle->getParent(), nullptr);
    // The removed level becomes a root with a world matrix of its own. It no longer goes with the
    // tree, so the test destroys it itself.
    EXPECT_TRUE(middle->hasFlags(OFWorldMatrixMaster | OFIsRoot));
    middle->destroy();
}

TEST_F(LodObjectTest, TeamAndFlagsReachEveryLevel)
{
    LodObjectTemplate* t = LodWorld::lodTemplate("Tree", {"T0", "T1"}, "");
    LodObject* tree = LodWorld::create(t);
    // Without a selector T0 is the current level, yet T1 must get the team too, or it would carry
    // the wrong one when it is shown later.
    tree->setTeam(2);
    for (IObject* level : tree->getLodChildren())
        EXPECT_EQ(level->getTeam(), 2);
    tree->setFlagsOnChildren(OFVisibleInEditor, 0);
    for (IObject* level : tree->getLodChildren())
        EXPECT_TRUE(level->hasFlags(OFVisibleInEditor));
    EXPECT_EQ(t->getChildEntryCount(), 2);
    EXPECT_EQ(t->getChildEntryInputId(0), -1);
    // Entry 7 does not exist and answers -1, the same as an existing entry without an input id, so
    // the result cannot tell the two apart.
    EXPECT_EQ(t->getChildEntryInputId(7), -1);
}

TEST_F(LodObjectTest, TemplateIsNoBundleForBundleChildListAndSavesItsSelector)
{
    LodObjectTemplate* t = LodWorld::lodTemplate("Tree", {}, "");
    // The template is built on BundleTemplate but does not answer for the child list interface, so
    // code that asks for that interface will not take it for a bundle.
    EXPECT_EQ(t->queryInterface(BundleChildList::c_iid), nullptr);
    EXPECT_NE(t->queryImplementation(BundleTemplate::c_classId), nullptr);
    EXPECT_EQ(t->queryImplementation(LodObjectTemplate::c_classId), t);
    EXPECT_EQ(TemplateTestWorld::saved(t), "ObjectTemplate.create LodObject Tree\nObjectTemplate.lodSelector \n");
    // The template stores the bare name. This test makes no selector called Near, and none is
    // needed until an object is created.
    t->setLodSelector("Near");
    EXPECT_EQ(TemplateTestWorld::saved(t), "ObjectTemplate.create LodObject Tree\nObjectTemplate.lodSelector Near\n");
}

// The geometry finders look through a LOD child to its full-detail level,
// whatever level is shown.
TEST_F(LodObjectTest, GeometryOfTheOwnerIsTheFullDetailLevels)
{
    LodWorld::selector("DistanceSelector", "Near", {10});
    LodObject* tree = LodWorld::create(LodWorld::lodTemplate("Tree", {"T0", "T1"}, "Near"));
    // Only level 0 gets geometry. With the camera 1000 away and the threshold at 10, T1 is the
    // level shown, so the finder can succeed only by looking at level 0 regardless.
    auto* geometry = halvo::test::attachGeometry(tree->getLodChildren()[0]);
    IObject* root = TemplateTestWorld::probe("Root")->createObject();
    root->init();
    root->addChild(tree);
    LodWorld::placeCamera(Vec3(1000, 0, 0));
    EXPECT_EQ(LodWorld::levelName(tree), "T1");
    EXPECT_EQ(findObjectGeometry(root), geometry);
    root->destroy();
}

TEST_F(LodObjectTest, GeometryOfTheOwnerIsFoundInAnInteriorModelFurtherDown)
{
    LodWorld::selector("DistCompareSelector", "Switch", {}, {0.5f});
    LodWorld::selector("DistanceSelector", "Near", {10});
    LodObject* interior = LodWorld::create(LodWorld::lodTemplate("Interior", {"I0", "I1"}, "Switch"));
    LodObject* plain = LodWorld::create(LodWorld::lodTemplate("Plain", {"P0"}, "Near"));
    auto* geometry = halvo::test::attachGeometry(interior->getLodChildren()[0]);
    // The plain object has geometry as well and is added to the body first, so a search that took
    // the first LOD child it met would return the wrong one.
    halvo::test::attachGeometry(plain->getLodChildren()[0]);
    IObject* root = TemplateTestWorld::probe("Root")->createObject();
    IObject* body = TemplateTestWorld::probe("Body")->createObject();
    root->init();
    root->addChild(body);
    body->addChild(plain);
    body->addChild(interior);
    // A value of 1 is above the comparison of 0.5 and switches to I1, while the expected geometry
    // sits on I0.
    interior->getLodSelector()->setCompareValue(1.0f);
    EXPECT_EQ(findObjectGeometry(root), geometry) << "only a switch selector's object counts";
    root->destroy();
}

// ---- Console ----

TEST_F(LodObjectTest, ConsoleCommandsReachTheActiveKindOnly)
{
    EXPECT_EQ(TemplateTestWorld::run("LodSelectorTemplate.create DistanceSelector Tree"), "Tree");
    // Given as 40 then 20 and kept in ascending order, so index 0 reads 20; two distances make
    // three levels.
    LodWorld::script({"LodSelectorTemplate.addLodDistance 40", "LodSelectorTemplate.addLodDistance 20"});
    EXPECT_EQ(TemplateTestWorld::run("LodSelectorTemplate.getLodLevelCount"), "3");
    EXPECT_EQ(TemplateTestWorld::run("LodSelectorTemplate.getLodDistance 0"), "20");
    EXPECT_EQ(TemplateTestWorld::run("LodSelectorTemplate.name"), "Tree");
    LodWorld::script({"LodSelectorTemplate.path ../Turret"});
    EXPECT_EQ(TemplateTestWorld::run("LodSelectorTemplate.path"), "../Turret");

    // Starts as a success value, so the error checked below must have come from the command.
    LineOutcome outcome = LOResult;
    EXPECT_EQ(TemplateTestWorld::run("LodSelectorTemplate.create CompareSelector Barrel"), "Barrel");
    TemplateTestWorld::run("LodSelectorTemplate.addLodDistance 3", &outcome);
    EXPECT_EQ(outcome, LOError) << "no distances on a CompareSelector";
    EXPECT_EQ(TemplateTestWorld::run("LodSelectorTemplate.create DistCompareSelector Cockpit"), "Cockpit");
    LodWorld::script({"LodSelectorTemplate.addLodDistance 900"});
    EXPECT_EQ(lodSelectorTemplateManager->getTemplate("Cockpit")->getDistanceLimit(), 900.0f);

    EXPECT_EQ(TemplateTestWorld::run("LodSelectorTemplate.create Nothing X"), "No lod selector template");
    EXPECT_EQ(TemplateTestWorld::run("LodSelectorTemplate.active"), "Cockpit") << "an unknown kind changes nothing";
    // Names are compared without case, so "tree" is already taken by Tree. Unlike an unknown kind,
    // a taken name leaves no template active, which is why the next script line has to choose one
    // again.
    EXPECT_EQ(TemplateTestWorld::run("LodSelectorTemplate.create DistanceSelector tree"), "No lod selector template");
    EXPECT_EQ(TemplateTestWorld::run("LodSelectorTemplate.active"), "No lod selector template");
    LodWorld::script({"LodSelectorTemplate.active TREE"});
    EXPECT_EQ(TemplateTestWorld::run("LodSelectorTemplate.active"), "Tree");
    // Printed in the stored spelling and ascending order, not as typed: neither TREE nor 40 before
    // 20.
    EXPECT_EQ(TemplateTestWorld::run("LodSelectorTemplate.printScript"),
              "LodSelectorTemplate.create DistanceSelector Tree\r\nLodSelectorTemplate.addLodDistance 20\r\n"
              "LodSelectorTemplate.addLodDistance 40\r\n");
    EXPECT_EQ(TemplateTestWorld::run("Renderer.lodObjectDistanceLodFactor"), "1");
}

TEST_F(LodObjectTest, LodSelectorOfObjectTemplateOnlyForLodTemplates)
{
    TemplateTestWorld::simple("Rock");
    // Rock is the active template and not a LOD template, so the command is refused; with Tree
    // active the same line succeeds.
    LineOutcome outcome = LOResult;
    TemplateTestWorld::run("ObjectTemplate.lodSelector Near", &outcome);
    EXPECT_EQ(outcome, LOError);
    LodObjectTemplate* t = LodWorld::lodTemplate("Tree", {}, "");
    objectTemplateManager->setActiveTemplate(t);
    LodWorld::script({"ObjectTemplate.lodSelector Near"});
    EXPECT_EQ(t->getLodSelector(), "Near");
}

TEST_F(LodObjectTest, SaveAllRefusesNamesOutsideTheWorkingFolder)
{
    // Both the step up to the parent folder and the absolute path are turned down with a result of
    // 0.
    EXPECT_EQ(TemplateTestWorld::run("LodSelectorTemplate.saveAll ../outside.con"), "0");
    EXPECT_EQ(TemplateTestWorld::run("LodSelectorTemplate.saveAll /tmp/outside.con"), "0");
}

// The collision pass reaches a level below a LodObject that is itself a
// part of a car through the car's chain of collidable descendants. A level
// that goes on its own (destroyed, or removed from the world and freed at
// the end of the tick) must leave that chain: the next pass would read it
// after it is freed.
TEST(LodObjectCollision, ALevelThatGoesOnItsOwnLeavesItsRootsChain)
{
    // The first way destroys the level directly; the second takes it out of the world and lets the
    // removal list free it. Each must unlink it from the car's chain.
    const std::function<void(IObject*)> ways[] = {
        [](IObject* level) { level->destroy(); },
        [](IObject* level) {
            level->removeFromWorld();
            objectManager->processRemovalList();
        },
    };
    for (const auto& goAway : ways) {
        // Built anew for each way, so the same template names can be used again and no chain is
        // carried over.
        PartsTestWorld world({createModule_Engine_WorldObjTemplLod()});
        PartsTestWorld::make<BundleTemplate>("Bundle", "Hull", {"ObjectTemplate.hasCollisionPhysics 1"});
        PartsTestWorld::make<LodObjectTemplate>("LodObject", "HullLevels", {"ObjectTemplate.addTemplate Hull"});
        IObject* car = PartsTestWorld::place(
            PartsTestWorld::make<BundleTemplate>("Bundle", "Car",
                                                 {"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.hasCollisionPhysics 1",
                                                  "ObjectTemplate.mass 1", "ObjectTemplate.addTemplate HullLevels"}),
            Vec3(0, 5, 0));
        IObject* levels = car->getFirstChild();
        ASSERT_NE(dynamic_cast<LodObject*>(levels), nullptr);
        // HullLevels has no selector, so its first child is level 0, the hull.
        IObject* hull = levels->getFirstChild();
        ASSERT_NE(hull, nullptr);
        for (IObject* body : {car, hull}) {
            auto* box = new halvo::test::BoxGeometry(Vec3(-1, -1, -1), Vec3(1, 1, 1));
            body->setComponent(c_iidGeometry, box->asComponent());
            // Gives up the creator's reference; from here on the body's component keeps the box
            // alive.
            box->release();
        }
        PhysicsWorld::tick();
        // Without this the later check would prove nothing, since a chain that never held the hull
        // would be empty as well.
        ASSERT_EQ(responseOf(car)->peekNextToCheck(), responseOf(hull)) << "the pass reaches the level";

        goAway(hull);
        EXPECT_EQ(responseOf(car)->getNextToCheck(), nullptr);
        // Runs a whole collision pass after the level has gone, when a leftover link would be
        // followed.
        PhysicsWorld::tick();
    }
}

} // namespace
