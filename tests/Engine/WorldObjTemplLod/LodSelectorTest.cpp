/*
 * Tests the selectors that choose a LOD object's level, from their templates and manager to the
 * choice itself. A selector template collects thresholds and a path, an object created with its
 * name gets a selector from it, and each lookup of the object's first child asks that selector for
 * an index. The tests move the camera, set compare values or change global switches, and then read
 * the name of the level returned. Distances are compared in squared form, and a path can have
 * another object measured in place of the LOD object. Whatever cannot be decided falls back to
 * level 0.
 */
#include <gtest/gtest.h>

#include "Engine/IoFile/MemStream.h"
#include "LodWorld.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::LodWorld;
using halvo::test::MessageCapture;
using halvo::test::TemplateTestWorld;

namespace {

// Saves through the manager's ObjectSaver interface into memory and returns the bytes unchanged,
// so tests can compare the exact line ends.
std::string savedManager()
{
    RefPtr<MemStream> stream(new MemStream());
    auto* saver = queryInterfaceAs<ObjectSaver>(lodSelectorTemplateManager);
    EXPECT_TRUE(saver->save(static_cast<IMemStream*>(stream.get())));
    // The size is passed along because the buffer is not taken to end in a zero.
    return std::string(reinterpret_cast<const char*>(stream->getBuffer()), stream->getSize());
}

class LodSelectorTest : public ::testing::Test {
protected:
    LodWorld lod;
};

// ---- Templates and their manager ----

TEST_F(LodSelectorTest, ThresholdsStayAscendingAndSingleValuesAreReplaced)
{
    // Given in falling order to show the sorting. Two thresholds make three levels.
    ILodSelectorTemplate* distance = LodWorld::selector("DistanceSelector", "D", {100, 50});
    EXPECT_EQ(distance->getLodLevelCount(), 3);
    EXPECT_EQ(distance->getLodDistance(0), 50.0f);
    EXPECT_EQ(distance->getLodDistance(1), 100.0f);
    EXPECT_EQ(distance->getLodDistance(2), 0.0f) << "past the end reads 0";
    EXPECT_EQ(distance->getLodDistance(-1), 0.0f);

    // This kind keeps one distance, the last one given, and it adds no level: the count of 3 comes
    // from the two comparisons, which are sorted to 1 and 2.
    ILodSelectorTemplate* switchLike = LodWorld::selector("DistCompareSelector", "S", {10, 20}, {2, 1});
    EXPECT_EQ(switchLike->getDistanceLimit(), 20.0f) << "the last distance is the limit";
    EXPECT_EQ(switchLike->getLodComparison(0), 1.0f);
    EXPECT_EQ(switchLike->getLodLevelCount(), 3);

    // Here it is the other way round: the distance makes the levels, one threshold giving two, and
    // the single comparison is overwritten, 3 by 4.
    ILodSelectorTemplate* wreck = LodWorld::selector("DistCompareSelector2", "W", {50}, {3, 4});
    EXPECT_EQ(wreck->getLodComparison(0), 4.0f) << "the last comparison is kept";
    EXPECT_EQ(wreck->getLodLevelCount(), 2) << "the destroyed level is not counted";
}

TEST_F(LodSelectorTest, ManagerKeepsNamesWithoutCaseAndMakesKindsByName)
{
    ILodSelectorTemplate* tree = LodWorld::selector("DistanceSelector", "Tree");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(lodSelectorTemplateManager->getTemplate("TREE"), tree);

    // The failed creation also clears the active template, so later commands cannot change the
    // earlier Tree by mistake.
    EXPECT_EQ(lodSelectorTemplateManager->createTemplate(DistanceSelectorTemplate::c_classId, "tree"), nullptr);
    EXPECT_EQ(lodSelectorTemplateManager->getActiveSelectorTemplate(), nullptr) << "a taken name leaves none active";
    EXPECT_EQ(lodSelectorTemplateManager->createTemplate(12345, "Other"), nullptr);

    // Looking up a kind's name is not a plain read: it makes a template of that name and leaves it
    // active. A name that is neither a template nor a kind gives null.
    ILodSelectorTemplate* byKind = lodSelectorTemplateManager->getTemplate("CompareSelector");
    ASSERT_NE(byKind, nullptr);
    EXPECT_EQ(byKind->getClassId(), CompareSelectorTemplate::c_classId);
    EXPECT_EQ(byKind->getName(), "CompareSelector");
    EXPECT_EQ(lodSelectorTemplateManager->getActiveSelectorTemplate(), byKind);
    EXPECT_EQ(lodSelectorTemplateManager->getTemplate("NoSuchKind"), nullptr);

    lodSelectorTemplateManager->deleteAllTemplates();
    EXPECT_EQ(lodSelectorTemplateManager->getActiveSelectorTemplate(), nullptr);
    EXPECT_EQ(savedManager(), "");
}

TEST_F(LodSelectorTest, TemplatesAnswerTheirKindOnly)
{
    ILodSelectorTemplate* compare = LodWorld::selector("CompareSelector", "C");
    EXPECT_NE(compare->queryInterface(c_iidCompareSelectorTemplate), nullptr);
    EXPECT_NE(compare->queryInterface(ILodSelectorTemplate::c_iidPath), nullptr);
    EXPECT_EQ(compare->queryInterface(c_iidDistanceSelectorTemplate), nullptr);
    EXPECT_NE(compare->queryInterface(ObjectSaver::c_iid), nullptr);
}

TEST_F(LodSelectorTest, ManagerSavesEveryKindInNameOrderWithItsLineEnds)
{
    // Made out of order and in mixed case. The expected order ignores case; by plain character
    // codes Plain and Wreck would come before cockpit.
    LodWorld::selector("DistanceSelector", "tree", {100, 50});
    LodWorld::selector("CompareSelector", "Barrel", {}, {0.5f});
    LodWorld::selector("DistCompareSelector", "cockpit", {}, {2, 1});
    ILodSelectorTemplate* wreck = LodWorld::selector("DistCompareSelector2", "Wreck", {50.5f});
    wreck->setHasDestroyedLod(true);
    wreck->setPath("..");
    // Neither the comparison of 0 nor the unset destroyed level gets a line in the saved text.
    LodWorld::selector("DistCompareSelector2", "Plain", {}, {0});
    // The mix of line ends is part of the expected result: the manager's headings and the
    // threshold lines end in \r\n, while the two DistCompare kinds write a second heading and
    // their create line with a bare \n.
    EXPECT_EQ(savedManager(), "rem\r\nrem *** Barrel ***\r\nrem\r\n"
                              "LodSelectorTemplate.create CompareSelector Barrel\r\n"
                              "LodSelectorTemplate.addLodComparison 0.5\r\n"
                              "rem\r\nrem *** cockpit ***\r\nrem\r\n"
                              "\n\nrem *** cockpit ***\n"
                              "LodSelectorTemplate.create DistCompareSelector cockpit\n"
                              "LodSelectorTemplate.addLodComparison 1\r\n"
                              "LodSelectorTemplate.addLodComparison 2\r\n"
                              "rem\r\nrem *** Plain ***\r\nrem\r\n"
                              "\n\nrem *** Plain ***\n"
                              "LodSelectorTemplate.create DistCompareSelector2 Plain\n"
                              "rem\r\nrem *** tree ***\r\nrem\r\n"
                              "LodSelectorTemplate.create DistanceSelector tree\r\n"
                              "LodSelectorTemplate.addLodDistance 50\r\n"
                              "LodSelectorTemplate.addLodDistance 100\r\n"
                              "rem\r\nrem *** Wreck ***\r\nrem\r\n"
                              "\n\nrem *** Wreck ***\n"
                              "LodSelectorTemplate.create DistCompareSelector2 Wreck\n"
                              "LodSelectorTemplate.hasDestroyedLod 1\n"
                              "LodSelectorTemplate.addLodDistance 50.5\r\n");
}

// ---- Level selection ----

TEST_F(LodSelectorTest, DistanceLevelsFollowTheSquaredCameraDistance)
{
    LodWorld::selector("DistanceSelector", "Near", {50, 100});
    LodObject* tree = LodWorld::create(LodWorld::lodTemplate("Tree", {"T0", "T1", "T2"}, "Near"));
    // The factor scales the squared distance. At 30 with factor 4 that is 900 * 4 = 3600, above 50
    // * 50 = 2500 and below 100 * 100 = 10000, so T1; at 60 it is 14400, so T2. A camera at
    // exactly 50 still gets T0, as a threshold must be exceeded.
    struct Case {
        float cameraX;
        float factor;
        const char* level;
    } cases[] = {{50, 1, "T0"}, {70, 1, "T1"}, {150, 1, "T2"}, {0, 1, "T0"}, {30, 4, "T1"}, {60, 4, "T2"}};
    for (const Case& c : cases) {
        lodObjectDistanceLodFactor = c.factor;
        LodWorld::placeCamera(Vec3(c.cameraX, 0, 0));
        EXPECT_EQ(LodWorld::levelName(tree), c.level) << c.cameraX << " factor " << c.factor;
    }
    EXPECT_EQ(tree->getFirstChild()->getNextSibling(), nullptr);
}

TEST_F(LodSelectorTest, AnEmptyDistanceSelectorAlwaysGivesLevelZero)
{
    LodWorld::selector("DistanceSelector", "Empty");
    LodObject* object = LodWorld::create(LodWorld::lodTemplate("One", {"O0", "O1"}, "Empty"));
    LodWorld::placeCamera(Vec3(1000, 0, 0));
    EXPECT_EQ(LodWorld::levelName(object), "O0");
}

TEST_F(LodSelectorTest, DistCompareSelectorIsASwitchOrALimitedComparison)
{
    // With no distance given there is no limit, so even a camera 100000 away leaves the choice to
    // the compare value: 0 is below 0.5, 1 is above.
    LodWorld::selector("DistCompareSelector", "Switch", {}, {0.5f});
    LodObject* lamp = LodWorld::create(LodWorld::lodTemplate("Lamp", {"Off", "On"}, "Switch"));
    LodWorld::placeCamera(Vec3(100000, 0, 0));
    EXPECT_EQ(LodWorld::levelName(lamp), "Off");
    lamp->getLodSelector()->setCompareValue(1.0f);
    EXPECT_EQ(LodWorld::levelName(lamp), "On") << "distance plays no part in a switch";

    // The limit of this kind is compared with the squared distance as it stands: 120 gives 14400,
    // beyond 10000, while 50 gives 2500, within it. There 1.5 lies between the comparisons 1 and
    // 2, which selects level 1.
    LodWorld::selector("DistCompareSelector", "Limited", {10000}, {1, 2});
    LodObject* panel = LodWorld::create(LodWorld::lodTemplate("Panel", {"P0", "P1", "P2"}, "Limited"));
    panel->getLodSelector()->setCompareValue(1.5f);
    LodWorld::placeCamera(Vec3(120, 0, 0));
    EXPECT_EQ(LodWorld::levelName(panel), "P0") << "14400 is beyond the limit";
    LodWorld::placeCamera(Vec3(50, 0, 0));
    EXPECT_EQ(LodWorld::levelName(panel), "P1");
    EXPECT_EQ(panel->getLodSelector()->getClassId(), c_classIdDistCompareLodSelector);
}

TEST_F(LodSelectorTest, DestroyedLevelOnlyWhileDistanceSelectionIsOn)
{
    ILodSelectorTemplate* t = LodWorld::selector("DistCompareSelector2", "Wreck", {50});
    t->setHasDestroyedLod(true);
    // The third child, beyond the two levels that the distance of 50 makes, is the one shown for a
    // destroyed object.
    LodObject* car = LodWorld::create(LodWorld::lodTemplate("Car", {"Whole", "Far", "Burnt"}, "Wreck"));
    LodWorld::placeCamera(Vec3(70, 0, 0));
    EXPECT_EQ(LodWorld::levelName(car), "Whole") << "selection off";
    lodDistanceSelectionEnabled = 1;
    EXPECT_EQ(LodWorld::levelName(car), "Far");
    car->getLodSelector()->setDestroyed(true);
    EXPECT_EQ(LodWorld::levelName(car), "Burnt");
    // The destroyed state is still set, but the global switch comes first and forces level 0.
    lodDistanceSelectionEnabled = 0;
    EXPECT_EQ(LodWorld::levelName(car), "Whole");
}

// ---- Paths ----

TEST_F(LodSelectorTest, PathTokensBecomeSteps)
{
    ILodSelectorTemplate* t = LodWorld::selector("CompareSelector", "P");
    // A parent step is 0, a child step 1, a sibling step 2 and a named step 3, which takes the
    // next entry of names. A leading slash adds no step, while a trailing or doubled one adds a
    // named step with an empty name. The keywords must be in lower case: "Child" is taken as a
    // name.
    struct Case {
        const char* path;
        std::vector<int32_t> steps;
        std::vector<std::string> names;
    } cases[] = {
        {"", {}, {}},
        {"..", {0}, {}},
        {"../Turret", {0, 3}, {"Turret"}},
        {"/child/sibling/", {1, 2, 3}, {""}},
        {"a//b", {3, 3, 3}, {"a", "", "b"}},
        {"Child/SIBLING", {3, 3}, {"Child", "SIBLING"}},
    };
    for (const Case& c : cases) {
        t->setPath(c.path);
        // The path is turned into steps when a selector is made, so a new one is created after
        // each setPath.
        RefPtr<ILodSelector> selector(t->createLodSelector());
        auto* own = static_cast<LodSelector*>(selector.get());
        EXPECT_EQ(own->getPathSteps(), c.steps) << c.path;
        EXPECT_EQ(own->getStepNames(), c.names) << c.path;
    }
}

TEST_F(LodSelectorTest, PathMeasuresTheParentsNamedChildAndMissingStepsGiveLevelZero)
{
    ILodSelectorTemplate* t = LodWorld::selector("DistanceSelector", "ByTurret", {10});
    // Written in lower case while the template is called Turret, so finding it shows that step
    // names are matched without case.
    t->setPath("../turret");
    LodObjectTemplate* gunTemplate = LodWorld::lodTemplate("Gun", {"G0", "G1"}, "ByTurret");
    TemplateTestWorld::probe("Turret");
    auto* hull = TemplateTestWorld::probe("Hull");
    IObject* root = hull->createObject();
    root->init();
    IObject* gun = LodWorld::create(gunTemplate);
    IObject* turret = objectTemplateManager->getTemplateByName("Turret")->createObject();
    root->addChild(gun);
    root->addChild(turret);
    root->setAbsolutePosition(Vec3(0, 0, 0));
    turret->setPosition(Vec3(100, 0, 0));

    LodWorld::placeCamera(Vec3(100, 0, 0));
    EXPECT_EQ(LodWorld::levelName(gun), "G0") << "the camera stands at the turret";
    // The camera now stands at the gun. Measuring the gun itself would give 0 and G0; the turret
    // at 100 is past the threshold of 10, so G1 shows that the path was followed.
    LodWorld::placeCamera(Vec3(0, 0, 0));
    EXPECT_EQ(LodWorld::levelName(gun), "G1") << "the turret is 100 away; the gun itself 0";

    // The path is walked again at each lookup, so removing the turret takes effect at once and no
    // pointer to it is kept in use.
    root->removeChild(turret);
    EXPECT_EQ(LodWorld::levelName(gun), "G0") << "no turret: level 0";
    turret->destroy();
    root->removeChild(gun);
    EXPECT_EQ(LodWorld::levelName(gun), "G0") << "no parent: level 0";
    // The turret and the gun were taken out of the root, so each has to be destroyed separately.
    gun->destroy();
    root->destroy();
}

TEST_F(LodSelectorTest, APathBackIntoItsOwnObjectStopsWithOneWarning)
{
    ILodSelectorTemplate* t = LodWorld::selector("DistanceSelector", "Loop", {10});
    // To find the child the path asks the object for its first child, which asks this same
    // selector again. The inner request has to be cut short and answers level 0, whose distance of
    // 1000 then gives L1.
    t->setPath("child");
    LodObject* object = LodWorld::create(LodWorld::lodTemplate("Looped", {"L0", "L1"}, "Loop"));
    LodWorld::placeCamera(Vec3(1000, 0, 0));
    // Spans both lookups, so the count of 1 shows that the second one gave the same level without
    // repeating the warning.
    MessageCapture capture;
    EXPECT_EQ(LodWorld::levelName(object), "L1") << "level 0's child is measured, 1000 away";
    EXPECT_EQ(LodWorld::levelName(object), "L1");
    EXPECT_EQ(capture.texts(DTWarning).size(), 1u);
}

} // namespace
