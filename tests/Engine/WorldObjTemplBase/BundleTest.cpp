// Bundles: the child list and its console commands, the saved lines, the
// children built from the entries (random geometries, missing templates,
// children that are no player objects), team changes, the part flung off
// when destroyed; and the registration of the template classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/MemoryPool.h"
#include "Engine/World/IArmor.h"
#include "Engine/WorldObjTemplBase/Bundle.h"
#include "Engine/WorldObjTemplBase/FreeCamera.h"
#include "Engine/WorldObjTemplBase/RotationalBundle.h"
#include "Engine/WorldObject/ObjectPools.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "PartsTestWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::PartsTestWorld;
using halvo::test::TemplateTestWorld;
using halvo::test::text;

namespace {

// The default null outcome suits tests that compare just the result text; tests of refused lines
// pass a variable to get the LineOutcome as well.
std::string run(const std::string& line, LineOutcome* outcome = nullptr)
{
    return TemplateTestWorld::run(line, outcome);
}

// Each line gives its result.
void expectResults(std::initializer_list<std::pair<const char*, const char*>> lines)
{
    // The rows run in order against the same active template, so a setter in one row affects the
    // rows after it. EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed line
    // tells which row failed.
    for (const auto& [line, result] : lines)
        EXPECT_EQ(run(line), result) << line;
}

// The template names of the object's children, in chain order.
std::vector<std::string> childNames(IObject* object)
{
    // The object must not be null. The walk covers direct children and does not descend into
    // theirs.
    std::vector<std::string> names;
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        names.push_back(templateNameOf(child));
    return names;
}

// Takes a snapshot of the direct children in chain order. The pointers are borrowed: the vector
// does not keep the objects alive.
std::vector<IObject*> children(IObject* object)
{
    std::vector<IObject*> found;
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        found.push_back(child);
    return found;
}

// Base for all tests here. The world member is built before the constructor body runs, and a fresh
// fixture is made for each test.
class BundleTest : public ::testing::Test {
protected:
    // The counter is static and shared by all bundles, so it outlives a test. Without the reset,
    // the variants picked in the random geometry tests would depend on which tests ran before.
    BundleTest() { BundleTemplate::randomGeometryCounter() = 0; }

    PartsTestWorld world;
};

TEST_F(BundleTest, ChildListCommandsShareTheCurrentIndex)
{
    auto* jeep = PartsTestWorld::make<BundleTemplate>("Bundle", "Jeep", {"ObjectTemplate.addTemplate Wheel",
                                                                          "ObjectTemplate.addTemplate Seat"});
    ASSERT_NE(jeep, nullptr);
    // Adding an entry makes it the current one: Wheel became 0, Seat became 1.
    EXPECT_EQ(BundleTemplate::currentChildIndex(), 1);
    // No index is given, so the position goes to the current entry, Seat; Wheel keeps 0/0/0. An
    // index, where given, follows the value, as in "setPosition 9/9/9 2".
    PartsTestWorld::script({"ObjectTemplate.setPosition 1/0/2"});
    expectResults({
        {"ObjectTemplate.listTemplates", "0 Wheel\n1 Seat\n"},
        {"ObjectTemplate.getTemplate", "Seat"},
        {"ObjectTemplate.getTemplate 0", "Wheel"},
        {"ObjectTemplate.getPosition", "1/0/2"},
        {"ObjectTemplate.getPosition 0", "0/0/0"},
        // Out of range: neutral answers, and setters change nothing.
        {"ObjectTemplate.getTemplate 2", ""},
        {"ObjectTemplate.getTemplate -1", ""},
        {"ObjectTemplate.getPosition 5", "0/0/0"},
        {"ObjectTemplate.getRotation 5", "0/0/0"},
        {"ObjectTemplate.setPosition 9/9/9 2", ""},
        {"ObjectTemplate.setRandomGeometries 3 7", ""},
        {"ObjectTemplate.setActiveTemplate -1", ""},
        {"ObjectTemplate.setActiveTemplate 2", ""},
    });
    // With two entries the valid indices are 0 and 1, so the refused setActiveTemplate lines for
    // -1 and 2 left the index where it was.
    EXPECT_EQ(BundleTemplate::currentChildIndex(), 1);
    // An entry starts with -1, which differs from an explicit 0. The line "setRandomGeometries 3
    // 7" meant value 3 for entry 7 and must not fall back to the current entry.
    EXPECT_EQ(jeep->getChildEntry(1)->randomGeometries, -1);

    // Rotation and position of an entry are set apart.
    PartsTestWorld::script({"ObjectTemplate.setActiveTemplate 0", "ObjectTemplate.setRotation 90/0/0",
                            "ObjectTemplate.setPosition 3/0/0", "ObjectTemplate.setRandomGeometries 2"});
    EXPECT_EQ(BundleTemplate::currentChildIndex(), 0);
    expectResults({{"ObjectTemplate.getRotation 0", "90/0/0"}, {"ObjectTemplate.getPosition 0", "3/0/0"}});
    // Setting the rotation back to zero must rebuild the turn alone: the entry's position 3/0/0
    // has to survive it.
    PartsTestWorld::script({"ObjectTemplate.setRotation 0/0/0 0"});
    expectResults({{"ObjectTemplate.getPosition 0", "3/0/0"}});
    EXPECT_EQ(jeep->getChildEntry(0)->randomGeometries, 2);

    // Removing: an index equal to the count changes nothing; the last goes alone.
    PartsTestWorld::script({"ObjectTemplate.removeTemplate 2", "ObjectTemplate.removeTemplate -1"});
    // With a count of 2, index 2 is the first one past the end and -1 lies before the start; both
    // were ignored.
    EXPECT_EQ(jeep->getTemplateCount(), 2);
    // Takes out Seat, so Wheel keeps index 0 together with the position set above.
    PartsTestWorld::script({"ObjectTemplate.removeTemplate 1"});
    expectResults({{"ObjectTemplate.listTemplates", "0 Wheel\n"}, {"ObjectTemplate.getPosition 0", "3/0/0"}});
    // The shared index is left pointing past the list: index commands without an index do nothing.
    PartsTestWorld::script({"ObjectTemplate.addTemplate Hood", "ObjectTemplate.removeTemplate 1"});
    // Hood was added as entry 1, making the count 2 and the index 1. Removing it brought the count
    // back to 1 but did not move the index.
    EXPECT_EQ(BundleTemplate::currentChildIndex(), 1);
    expectResults({{"ObjectTemplate.getTemplate", ""}, {"ObjectTemplate.setPosition 5/5/5", ""}});
    PartsTestWorld::script({"ObjectTemplate.clearTemplateList"});
    expectResults({{"ObjectTemplate.listTemplates", ""}});

    // The child list interface.
    auto* list = static_cast<BundleChildList*>(jeep->queryInterface(BundleChildList::c_iid));
    ASSERT_NE(list, nullptr);
    // addTemplate returns the index of the new entry; 0 also shows that clearTemplateList really
    // emptied the list.
    EXPECT_EQ(list->addTemplate("Gun"), 0);
    EXPECT_EQ(list->getTemplateName(0), "Gun");
    EXPECT_EQ(list->getTemplateName(1), "");
    // Row 3 of the matrix holds the translation, so writing 0/4/0 there is what getTranslation
    // reads back below.
    Mat4 moved = Mat4::identity();
    moved.setRow(3, Vec3(0, 4, 0));
    list->setChildMatrix(moved, 0);
    // Index 3 is past the single entry. The setter ignores it, the getter answers with a matrix
    // whose first row is that of the identity, and the count stays 1, so the list is not grown to
    // fit.
    list->setChildMatrix(Mat4::identity(), 3);
    EXPECT_EQ(list->getChildMatrix(0).getTranslation(), Vec3(0, 4, 0));
    EXPECT_EQ(list->getChildMatrix(3).getRow(0), Vec3(1, 0, 0));
    EXPECT_EQ(list->getTemplateCount(), 1);
}

TEST_F(BundleTest, CommandsWorkOnTheClassesThatDeriveFromTheirs)
{
    // The string selects the class that is created; the template argument is the type the test
    // works with. Camera takes the list commands of a bundle next to commands that a plain Bundle
    // refuses below.
    PartsTestWorld::make<BundleTemplate>("Camera", "Eye", {"ObjectTemplate.addTemplate Lens",
                                                           "ObjectTemplate.CVMTrace 1", "ObjectTemplate.maxSpeed 2/2/2"});
    expectResults({{"ObjectTemplate.listTemplates", "0 Lens\n"}, {"ObjectTemplate.CVMTrace", "1"}});
    PartsTestWorld::make<BundleTemplate>("FreeCamera", "Ghost", {"ObjectTemplate.addTemplate Lens"});
    expectResults({{"ObjectTemplate.getTemplate", "Lens"}});

    PartsTestWorld::make<BundleTemplate>("Bundle", "Crate");
    // Commands that exist for other classes must look unknown on a plain Bundle. The check
    // concerns the command name, with or without arguments.
    const char* const refused[] = {"ObjectTemplate.CVMFlyBy 0", "ObjectTemplate.maxSpeed", "ObjectTemplate.setEntryRadius 2",
                                   "ObjectTemplate.setSpawnId 3"};
    for (const char* line : refused) {
        LineOutcome outcome;
        EXPECT_EQ(run(line, &outcome), "Unknown object or method!") << line;
        EXPECT_EQ(outcome, LOError) << line;
    }
    // The other direction: on a SpawnPoint setSpawnId is found, so the complaint is about the
    // missing argument and not about an unknown method, while the bundle's list command is unknown
    // there.
    PartsTestWorld::make<SimpleObjectTemplate>("SpawnPoint", "Base");
    LineOutcome outcome;
    EXPECT_EQ(run("ObjectTemplate.setSpawnId", &outcome), "Too few arguments, the min no of arguments is 1!");
    EXPECT_EQ(outcome, LOError);
    EXPECT_EQ(run("ObjectTemplate.listTemplates", &outcome), "Unknown object or method!");
}

TEST_F(BundleTest, SavedEntriesStandBetweenRemLinesAndReadBack)
{
    auto* tank = PartsTestWorld::make<BundleTemplate>("Bundle", "Tank");
    // An empty list writes neither entries nor the rem lines that would enclose them.
    EXPECT_EQ(TemplateTestWorld::saved(tank), "ObjectTemplate.create Bundle Tank\n");

    // The values probe the rounding: Hull's 1.23456 is written as 1.235, while Antenna's 0.00005
    // counts as no offset, so its whole setPosition line is dropped.
    PartsTestWorld::script({
        "ObjectTemplate.addTemplate Hull",
        "ObjectTemplate.setPosition 1.23456/0/0",
        "ObjectTemplate.addTemplate Antenna",
        "ObjectTemplate.setPosition 0.00005/0/0",
        // Turned at the bundle's origin: the rotation is saved on its own.
        "ObjectTemplate.addTemplate Turret",
        "ObjectTemplate.setRotation 45/0/0",
        "ObjectTemplate.addTemplate Gun",
        "ObjectTemplate.setPosition 0/1/-2",
        "ObjectTemplate.setRotation 0/10/0",
        "ObjectTemplate.setRandomGeometries 3",
        "ObjectTemplate.setExplodePartAtDestroy 1",
    });
    // An entry is saved as its name, then position and rotation where they are not zero. Gun's
    // random geometry count and the explode switch were set above but have no line in the expected
    // text.
    const std::string saved = TemplateTestWorld::saved(tank);
    EXPECT_EQ(saved, "ObjectTemplate.create Bundle Tank\n"
                     "rem -------------------------------------\n"
                     "ObjectTemplate.addTemplate Hull\n"
                     "ObjectTemplate.setPosition 1.235/0/0\n"
                     "ObjectTemplate.addTemplate Antenna\n"
                     "ObjectTemplate.addTemplate Turret\n"
                     "ObjectTemplate.setRotation 45/0/0\n"
                     "ObjectTemplate.addTemplate Gun\n"
                     "ObjectTemplate.setPosition 0/1/-2\n"
                     "ObjectTemplate.setRotation 0/10/0\n"
                     "rem -------------------------------------\n");
    // Confirms that the switch took effect on the template even though the saved text does not
    // mention it.
    EXPECT_TRUE(tank->m_explodePartAtDestroy);

    // The lines build the same list again.
    objectTemplateManager->deleteTemplate(tank);
    // The old template had to go first so that the create line makes a new one under the same
    // name. From here on tank points to a deleted template; use copy.
    PartsTestWorld::script(halvo::test::linesOf(saved));
    auto* copy = dynamic_cast<BundleTemplate*>(objectTemplateManager->getTemplateByName("Tank"));
    ASSERT_NE(copy, nullptr);
    // Hull was already rounded to 1.235 by the first save, so saving the copy has nothing left to
    // round and the texts match exactly.
    EXPECT_EQ(TemplateTestWorld::saved(copy), saved);
    // Entry 2 is Turret, counted after Hull and Antenna.
    EXPECT_EQ(text(copy->getChildRotation(2)), "45/0/0");
}

TEST_F(BundleTest, RandomGeometriesCycleTogetherOverBundles)
{
    // An entry "Wheel" with a count of 3 stands for the templates Wheel1 to Wheel3; no template is
    // called plain Wheel.
    for (const char* name : {"Wheel1", "Wheel2", "Wheel3", "Axle"})
        PartsTestWorld::make<SimpleObjectTemplate>("SimpleObject", name);
    // Both Wheel entries draw from the shared counter. Axle has a count of 0, so it is built under
    // its plain name and must not use up a step of the cycle.
    auto* car = PartsTestWorld::make<BundleTemplate>(
        "Bundle", "Car",
        {"ObjectTemplate.addTemplate Wheel", "ObjectTemplate.setRandomGeometries 3", "ObjectTemplate.addTemplate Axle",
         "ObjectTemplate.setRandomGeometries 0", "ObjectTemplate.addTemplate Wheel",
         "ObjectTemplate.setRandomGeometries 3"});
    IObject* first = PartsTestWorld::place(car);
    IObject* second = PartsTestWorld::place(car);
    // The four wheels built give 1, 2, 3, 1 as one sequence: the first car takes 1 and 2, the
    // second goes on with 3 and wraps to 1. A counter per bundle or per entry would repeat the
    // first car's wheels.
    EXPECT_EQ(childNames(first), (std::vector<std::string>{"Wheel1", "Axle", "Wheel2"}));
    EXPECT_EQ(childNames(second), (std::vector<std::string>{"Wheel3", "Axle", "Wheel1"}));
    // Each child knows its entry and sits at the entry's place.
    std::vector<IObject*> parts = children(second);
    // Chain position and entry index agree here because no entry was left out; they part ways when
    // a child cannot be built.
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(static_cast<size_t>(parts[i]->getPlayerByteA()), i);
        EXPECT_EQ(parts[i]->getParent(), second);
    }
}

TEST_F(BundleTest, ChildrenThatCannotBeBuiltAreLeftOut)
{
    PartsTestWorld::make<SimpleObjectTemplate>("SimpleObject", "Door");
    // Objects of class Plain can be created but are no player objects, which a bundle requires of
    // its children.
    PartsTestWorld::make<SimpleObjectTemplate>("Plain", "Sign");
    // The two failing entries stand before the good one, so an index counted over built children
    // (0) can be told from the entry index (2).
    auto* house = PartsTestWorld::make<BundleTemplate>(
        "Bundle", "House",
        {"ObjectTemplate.addTemplate Chimney", "ObjectTemplate.addTemplate Sign", "ObjectTemplate.addTemplate Door"});
    auto* pool = static_cast<MemoryPool*>(objectPool);
    // Taken after the templates are made and before the house is placed, so the difference covers
    // the placed objects alone.
    int objectsBefore = pool->getNumAllocs();
    MessageCapture capture;
    IObject* house1 = PartsTestWorld::place(house);
    ASSERT_NE(house1, nullptr);
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"House addBundleChilds() template not found:Chimney"});
    ASSERT_EQ(capture.texts(DTAssert), std::vector<std::string>{"Child must be a player object!"});
    // texts() compares the message; the failed expression is a separate field and needs its own
    // pass over the captured messages.
    bool expressionSeen = false;
    for (const auto& message : capture.messages())
        expressionSeen |= message.type == DTAssert && message.expression == "playChild";
    EXPECT_TRUE(expressionSeen);
    // Only the door is built, with its entry's index; the sign did not stay behind.
    std::vector<IObject*> parts = children(house1);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]->getPlayerByteA(), 2);
    // The two remaining allocations are the house and its door. A sign that was created and then
    // refused but not freed would make it three.
    EXPECT_EQ(pool->getNumAllocs(), objectsBefore + 2);
    EXPECT_EQ(objectManager->getAllObjects().size(), 2u);
}

TEST_F(BundleTest, AddTemplateRefusesAChildThatHoldsTheBundle)
{
    PartsTestWorld::make<SimpleObjectTemplate>("SimpleObject", "Wheel");
    auto* loop = PartsTestWorld::make<BundleTemplate>("Bundle", "Loop", {"ObjectTemplate.addTemplate Wheel"});
    // B has no template yet. An entry is just a name when it is added, so this is accepted, and
    // the chain A, B, C, Wheel comes about as the templates follow.
    auto* a = PartsTestWorld::make<BundleTemplate>("Bundle", "A", {"ObjectTemplate.addTemplate B"});
    auto* b = PartsTestWorld::make<BundleTemplate>("Bundle", "B", {"ObjectTemplate.addTemplate C"});
    auto* c = PartsTestWorld::make<BundleTemplate>("Bundle", "C", {"ObjectTemplate.addTemplate Wheel"});
    // Traced: B taking A would close B, A, B; C taking A would close C, A, B, C; C taking "b"
    // would close C, B, C under a name in the other letter case.
    struct Row {
        BundleTemplate* bundle;
        const char* child;
    };
    // Itself (in any letter case), and a loop closed two and three steps away.
    for (const Row& row : {Row{loop, "Loop"}, Row{loop, "LOOP"}, Row{b, "A"}, Row{c, "A"}, Row{c, "b"}}) {
        SCOPED_TRACE(row.child);
        int32_t entries = row.bundle->getTemplateCount();
        // Each of these bundles holds one entry, so an accepted add would move the shared index to
        // 1. Starting from 0 makes that visible.
        BundleTemplate::currentChildIndex() = 0;
        MessageCapture capture;
        // A refusal answers -1 in place of an index. The warning repeats the child's name as it
        // was given, such as "LOOP", but the bundle's name as its template has it.
        EXPECT_EQ(row.bundle->addTemplate(row.child), -1);
        EXPECT_EQ(row.bundle->getTemplateCount(), entries);
        EXPECT_EQ(BundleTemplate::currentChildIndex(), 0);
        EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{row.bundle->getName() + " addTemplate " + row.child +
                                                                     " refused: it holds " + row.bundle->getName()});
    }
    // The console line says nothing and adds nothing; an unrelated child still goes in.
    objectTemplateManager->setActiveTemplate(loop);
    // Console lines act on the active template, so loop had to be made active again after the
    // templates created since.
    EXPECT_EQ(run("ObjectTemplate.addTemplate Loop"), "");
    // A already holds B as entry 0, so the new ones get 1 and 2. C is now reachable both directly
    // and through B, which is no loop and must be accepted.
    EXPECT_EQ(a->addTemplate("Wheel"), 1);
    EXPECT_EQ(a->addTemplate("C"), 2);
    IObject* a1 = PartsTestWorld::place(a);
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(childNames(a1), (std::vector<std::string>{"B", "Wheel", "C"}));
    // Building loop shows that none of the refused adds left an entry behind.
    EXPECT_EQ(childNames(PartsTestWorld::place(loop)), std::vector<std::string>{"Wheel"});
}

TEST_F(BundleTest, BuildingCutsLoopsTheEntriesCouldNotSeeAndTooDeepNesting)
{
    // Ring1 names its child only through a random variant, which addTemplate cannot follow.
    PartsTestWorld::make<BundleTemplate>("Bundle", "Ring", {"ObjectTemplate.addTemplate Link",
                                                             "ObjectTemplate.setRandomGeometries 1"});
    // Accepted because Ring's entry reads "Link", which is no template's name. Link1 appears only
    // when the count of 1 is turned into a variant while building.
    PartsTestWorld::make<BundleTemplate>("Bundle", "Link1", {"ObjectTemplate.addTemplate Ring"});
    MessageCapture capture;
    IObject* ring = PartsTestWorld::place(objectTemplateManager->getTemplateByName("Ring"));
    ASSERT_NE(ring, nullptr);
    // Ring and Link1 are each built once; the cut falls at Link1's own entry, so Link1 stands in
    // the ring without children.
    IObject* link = ring->getFirstChild();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getFirstChild(), nullptr);
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"Link1 child Ring left out: it holds Link1"});

    // A chain of 70 bundles builds 64 of them.
    for (int i = 0; i < 70; ++i)
        PartsTestWorld::make<BundleTemplate>("Bundle", "Nest" + std::to_string(i),
                                             {"ObjectTemplate.addTemplate Nest" + std::to_string(i + 1)});
    // Drops the warning about Link1 so that the comparison below sees the messages of the deep
    // chain alone.
    capture.clear();
    IObject* object = PartsTestWorld::place(objectTemplateManager->getTemplateByName("Nest0"));
    int levels = 0;
    for (; object != nullptr; object = object->getFirstChild())
        ++levels;
    // The top object is not counted as a level of nesting, hence the + 1: with the limit of 64
    // named in the warning, Nest0 to Nest64 are built, 65 objects, and Nest64 gets no children.
    EXPECT_EQ(levels, static_cast<int>(BundleTemplate::c_maxBuildDepth) + 1);
    EXPECT_EQ(capture.texts(DTWarning),
              std::vector<std::string>{"Nest64 is nested deeper than 64 levels: its children are left out"});
}

TEST_F(BundleTest, TeamReachesTheChildrenOfTheEntriesOnly)
{
    PartsTestWorld::make<SimpleObjectTemplate>("SimpleObject", "Flag");
    auto* fort = PartsTestWorld::make<BundleTemplate>(
        "Bundle", "Fort", {"ObjectTemplate.addTemplate Flag", "ObjectTemplate.addTemplate Flag"});
    IObject* fort1 = PartsTestWorld::place(fort);
    // Built from the same template as the entries' children and then attached by hand, so what
    // sets it apart is that it does not stem from an entry. It must be attached before setTeam for
    // the test to mean anything.
    IObject* extra = PartsTestWorld::place(objectTemplateManager->getTemplateByName("Flag"));
    fort1->addChild(extra);
    fort1->setTeam(2);
    EXPECT_EQ(fort1->getTeam(), 2);
    // The extra flag still reports 255, the value it had before, since setTeam passed it over.
    for (IObject* child : children(fort1))
        EXPECT_EQ(child->getTeam(), child == extra ? 255 : 2);
}

TEST_F(BundleTest, EventsReachTheChildren)
{
    // Tower names Turret before that template exists; the name is looked up when the tower is
    // placed.
    auto* tower = PartsTestWorld::make<BundleTemplate>("Bundle", "Tower", {"ObjectTemplate.addTemplate Turret"});
    PartsTestWorld::make<RotationalBundleTemplate>("RotationalBundle", "Turret",
                                                   {"ObjectTemplate.inputToYaw PIYaw"});
    auto* tower1 = PartsTestWorld::place<Bundle>(tower);
    auto* turret = dynamic_cast<RotationalBundle*>(tower1->getFirstChild());
    ASSERT_NE(turret, nullptr);
    io::PlayerInput input = halvo::test::inputOf({{io::PIYaw, 1.0f}});
    // The input goes straight to the turret, whose inputToYaw maps PIYaw to the first component of
    // its input state: 1.0 gives 1/0/0.
    turret->handlePlayerInput(nullptr, &input, 0.1f);
    // The bundle itself takes no input; a player leaving releases the turret's.
    tower1->handlePlayerInput(nullptr, &input, 0.1f);
    EXPECT_EQ(turret->getRotationState().input, Vec3(1, 0, 0));
    // The event is sent to the tower alone, so the cleared input shows that the bundle passes it
    // on to its children.
    tower1->handleEvent(3, nullptr);
    EXPECT_EQ(turret->getRotationState().input, Vec3());
}

// Adds a two-level vehicle to the base fixture. The part is a bundle itself, and the explode
// switch is read from the part's own template, not from the tank's.
class FlungPartTest : public BundleTest {
protected:
    // A tank with a turret part at 2/1/0 whose armor can be destroyed.
    void build(const std::vector<std::string>& turretLines)
    {
        // The caller's lines come after the common ones, so a test can add to them or override
        // them.
        std::vector<std::string> lines = {"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.hasArmor 1"};
        lines.insert(lines.end(), turretLines.begin(), turretLines.end());
        PartsTestWorld::make<BundleTemplate>("Bundle", "Turret", lines);
        auto* tank = PartsTestWorld::make<BundleTemplate>(
            "Bundle", "Tank",
            {"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.addTemplate Turret", "ObjectTemplate.setPosition 2/1/0"});
        // At 10/0/10 the tank puts its turret at 12/1/10, a world position that differs from the
        // offset in the entry.
        tank1 = PartsTestWorld::place<Bundle>(tank, Vec3(10, 0, 10));
        turret = tank1->getFirstChild();
        ASSERT_NE(turret, nullptr);
        armor = static_cast<IArmor*>(turret->getComponent(c_iidArmor, c_iidArmor));
        ASSERT_NE(armor, nullptr);
    }

    // Filled in by build, which returns nothing because the ASSERT macros need a void function.
    // All three are borrowed pointers and null until then.
    Bundle* tank1 = nullptr;
    IObject* turret = nullptr;
    IArmor* armor = nullptr;
};

TEST_F(FlungPartTest, DestroyedPartFliesOffAwayFromTheVehicle)
{
    build({"ObjectTemplate.setExplodePartAtDestroy 1"});
    // Taking the hit points to zero destroys the armor and sets off the detaching within this
    // call; no update of the world is needed before the checks.
    armor->setHitPoints(0.0f);
    EXPECT_EQ(turret->getParent(), nullptr);
    EXPECT_EQ(tank1->getFirstChild(), nullptr);
    // Without a parent the part has to be a root object with its own place in the update list, or
    // nothing would move it.
    EXPECT_TRUE(turret->hasFlags(OFInUpdateList | OFIsRoot));
    // Detaching keeps the world position: 10/0/10 plus the offset 2/1/0.
    EXPECT_EQ(turret->getAbsolutePosition(), Vec3(12, 1, 10));
    float r = tank1->getBoundingRadius();
    // The push points from the tank's position to a point two bounding radii above the part, so
    // the part goes up as well as outwards. With r = 1 the direction is 2/3/0, and at speed 10 the
    // velocity is about 5.55/8.32/0.
    Vec3 direction = Vec3(12, 1 + 2 * r, 10) - Vec3(10, 0, 10);
    direction.normalize();
    IPhysicsNode* node = physicsNodeOf(turret);
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(node->getVelocity().x, direction.x * 10, 1e-4);
    EXPECT_NEAR(node->getVelocity().y, direction.y * 10, 1e-4);
    EXPECT_NEAR(node->getVelocity().z, direction.z * 10, 1e-4);
    EXPECT_EQ(node->getRotationalVelocity(), Vec3());
}

TEST_F(FlungPartTest, PartStaysWithoutADestroyedArmorOrTheSwitch)
{
    build({"ObjectTemplate.setExplodePartAtDestroy 1"});
    // Event 21 alone is not enough: the armor still has hit points, so the part stays on.
    turret->handleEvent(21, nullptr);
    EXPECT_EQ(turret->getParent(), tank1);

    // The switch is changed on the template after the turret was built, so it must be read when
    // the part is destroyed and not copied at creation.
    static_cast<BundleTemplate*>(turret->getTemplate())->m_explodePartAtDestroy = false;
    armor->setHitPoints(0.0f);
    // Makes sure the armor really was destroyed, so that the part staying on is due to the switch.
    ASSERT_TRUE(armor->isDestroyed());
    EXPECT_EQ(turret->getParent(), tank1);
}

TEST_F(FlungPartTest, PartWithoutPhysicsNodeIsDetachedWithoutAPush)
{
    MessageCapture capture;
    build({"ObjectTemplate.setExplodePartAtDestroy 1", "ObjectTemplate.isBundable 0"});
    // The test depends on this: isBundable 0 leaves the turret without a physics node, so there is
    // nothing to push.
    ASSERT_EQ(physicsNodeOf(turret), nullptr);
    // Drops what was logged while building, so the error found below comes from the destruction.
    capture.clear();
    armor->setHitPoints(0.0f);
    // The missing node stops the push but not the detaching.
    EXPECT_EQ(turret->getParent(), nullptr);
    EXPECT_TRUE(capture.contains(DTError, "No physicsNodeComp!"));
}

// ---- Registration ----

TEST_F(BundleTest, FreeCameraTemplateComesFromTheRegistryAsABundleTemplate)
{
    auto* t = static_cast<IObjectTemplate*>(classManager->createInstance(38027, IObjectTemplate::c_iid, nullptr));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getClassId(), 38027u);
    // The class answers for its own id and for each base with the same pointer.
    for (uint32_t classId : {38027u, 38001u, 38014u, 37999u})
        EXPECT_EQ(t->queryImplementation(classId), t) << classId;
    // 38013 is a base of 38002 in the table below, but not of this class.
    EXPECT_EQ(t->queryImplementation(38013), nullptr);
    EXPECT_NE(t->queryInterface(BundleChildList::c_iid), nullptr);
    EXPECT_NE(t->queryInterface(ObjectSaver::c_iid), nullptr);
    // Only the failed query lies between addRef and release. Had it taken a reference, release
    // would return count and not count - 1.
    int count = t->addRef();
    EXPECT_EQ(t->queryInterface(IObject::c_iid), nullptr);
    EXPECT_EQ(t->release(), count - 1);
    t->release();

    // Each template class answers for itself and its bases, and refuses what it is not.
    struct Row {
        uint32_t classId;
        std::vector<uint32_t> bases;
    };
    // Each row gives a class and the bases it must answer for. The longest chain is 38002, which
    // has 38013 and through it the bases listed for 38013.
    const Row rows[] = {{38001, {38014, 37999}},        {38002, {38013, 38001, 38014, 37999}},
                        {38007, {38014, 37999}},        {38013, {38001, 38014, 37999}},
                        {38026, {38014, 37999}},        {38027, {38001, 38014, 37999}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.classId);
        // A template class asked for the object interface must yield null, not a pointer of the
        // wrong type.
        EXPECT_EQ(classManager->createInstance(row.classId, IObject::c_iid, nullptr), nullptr);
        auto* created =
            static_cast<IObjectTemplate*>(classManager->createInstance(row.classId, IObjectTemplate::c_iid, nullptr));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->getClassId(), row.classId);
        for (uint32_t base : row.bases)
            EXPECT_EQ(created->queryImplementation(base), created) << base;
        // 38099 stands in no row, so each class has to refuse it.
        EXPECT_EQ(created->queryImplementation(38099), nullptr);
        created->release();
    }
}

} // namespace
