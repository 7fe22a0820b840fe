// The world module's console objects: Object on the active object,
// ObjectTemplate on the template manager and the active template, Player
// over a stand-in player manager, Physics and ObjectGrid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../WorldObjTemplBase/TemplateTestWorld.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/WorldConsoleMethods.h"
#include "Engine/WorldObject/ObjectManager.h"
#include "Engine/WorldPhysics/PhysicsSystem.h"
#include "TestPlayers.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::InstalledPlayerManager;
using halvo::test::MessageCapture;
using halvo::test::ProbeTemplate;
using halvo::test::RecordingCuller;
using halvo::test::TemplateTestWorld;

namespace {

std::string run(const std::string& line, LineOutcome* outcome = nullptr)
{
    return TemplateTestWorld::run(line, outcome);
}

// The line fails with the message.
void expectRefused(const std::string& line, const std::string& message)
{
    // An error comes back as the line's result text, so the outcome is checked too; otherwise a
    // command that merely returned the same words would pass.
    LineOutcome outcome;
    EXPECT_EQ(run(line, &outcome), message) << line;
    EXPECT_EQ(outcome, LOError) << line;
}

// Known commands give this text too when the object, template, player or system they act on is
// absent.
const char* const c_unknown = "Unknown object or method!";

Vec3 vec3(const std::string& text)
{
    // Whether the text parsed is not checked here; text that is no vector reaches the comparison
    // as whatever the parser left in v.
    Vec3 v;
    ConsoleType<Vec3>::parse(text, v);
    return v;
}

// Angles read back through arc cosines near 1 carry a few hundredths of a degree.
void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Compares numbers instead of text, because angles that pass through a matrix need not read back
// digit for digit.
void expectAngles(const std::string& text, const Vec3& expected) { expectNear(vec3(text), expected, 0.05f); }

// The object manager of the world, recording what reaches its grid set-up.
class GridRecordingManager : public ObjectManager {
public:
    struct GridCall {
        Vec2 min, max;
        int32_t n;
        Vec3 h;
    };

    void initGrid(const Vec2& min, const Vec2& max, int32_t n, const Vec3& h) override
    {
        // Recorded before the real set-up runs, so the arguments are kept even for an area it
        // complains about. The base call is still needed: tests read the result from the cullers.
        calls.push_back({min, max, n, h});
        ObjectManager::initGrid(min, max, n, h);
    }

    std::vector<GridCall> calls;
};

class WorldConsoleTest : public ::testing::Test {
protected:
    // m_savedManager is declared last, so it is initialised after world has created its singletons
    // and holds that world's own manager. The body then puts grid in its place.
    WorldConsoleTest() : m_savedManager(objectManager) { objectManager = grid; }

    ~WorldConsoleTest() override
    {
        // The world is emptied while grid is still installed and the templates and services of
        // world still exist. The pointer goes back before grid is released, so that world shuts
        // down with its own manager in the global.
        grid->clearWorld();
        objectManager = m_savedManager;
        grid->release();
    }

    // A new initialised object of the template, placed and made active.
    static IObject* place(IObjectTemplate* objectTemplate, const Vec3& position = Vec3())
    {
        // The position is set before init, and init is where the template's editor flag and its
        // used mark take effect, so template settings must be made before this call. After several
        // calls the object placed last is the active one.
        IObject* object = objectTemplate->createObject();
        object->setAbsolutePosition(position);
        object->init();
        objectManager->setActiveObject(object);
        return object;
    }

    // Declared first so that the registry and the singletons exist before grid and crate are made,
    // and go away after the destructor body has released grid.
    TemplateTestWorld world;
    GridRecordingManager* grid = new GridRecordingManager();
    ProbeTemplate* crate = TemplateTestWorld::probe("Crate");

private:
    IObjectManager* m_savedManager;
};

// ---- The binding list ----

struct Binding {
    const char* object;
    const char* name;
    int kind;
    int minArguments;
    int maxArguments;
};

// The comparison goes by position, so a binding that is added, removed or moved must be changed in
// this table at the same place.
TEST(WorldConsoleMethods, ListHoldsTheFiveObjectsInOrder)
{
    const int m = CMKMethod, p = CMKProperty, r = CMKReadOnlyProperty;
    const Binding expected[] = {
        {"object", "template", r, 0, 0},
        {"object", "name", p, 0, 1},
        {"object", "absolutePosition", p, 0, 1},
        {"object", "setIsInTweakModeRecursive", m, 1, 1},
        {"object", "rotation", p, 0, 1},
        {"object", "initGrid", m, 4, 4},
        {"object", "isVisible", p, 0, 1},
        {"object", "isInTweakMode", p, 0, 1},
        {"object", "hasUpdate", p, 0, 1},
        {"object", "hasCollision", p, 0, 1},
        {"object", "isInGrid", p, 0, 1},
        {"object", "hasDynamicShadow", p, 0, 1},
        {"object", "isSaveable", p, 0, 1},
        {"object", "isVisibleInEditor", p, 0, 1},
        {"object", "setIsVisibleRecursive", m, 1, 1},
        {"object", "setIsSaveableRecursive", m, 1, 1},
        {"object", "setIsDisabledRecursive", m, 1, 1},
        {"objectTemplate", "name", r, 0, 0},
        {"ObjectTemplate", "create", m, 2, 2},
        {"ObjectTemplate", "listTemplateClasses", m, 0, 0},
        {"objectTemplate", "saveInSeparateFile", p, 0, 1},
        {"objectTemplate", "createNotInGrid", p, 0, 1},
        {"objectTemplate", "createInvisible", p, 0, 1},
        {"objectTemplate", "createVisibleInEditor", p, 0, 1},
        {"objectTemplate", "isNotSaveable", p, 0, 1},
        {"objectTemplate", "templateHasBeenUsed", p, 0, 1},
        {"objectTemplate", "preCacheObject", p, 0, 1},
        {"objectTemplate", "removeAtRestart", p, 0, 1},
        {"Player", "create", m, 2, 2},
        {"Player", "active", p, 0, 1},
        {"Player", "listPlayerClasses", m, 0, 0},
        {"Player", "list", m, 0, 0},
        {"Player", "saveAll", m, 0, 1},
        {"player", "isAi", p, 0, 1},
        {"player", "isNetwork", p, 0, 1},
        {"player", "name", r, 0, 0},
        {"player", "vehicle", p, 0, 1},
        {"player", "setVehicleWithInputId", m, 2, 2},
        {"physics", "gravity", p, 0, 1},
        {"physics", "wind", p, 0, 1},
        {"physics", "airDensityZeroAtHeight", p, 0, 1},
        {"physics", "listProperties", m, 0, 0},
        {"ObjectGrid", "getMinMaxObject", m, 0, 0},
        {"ObjectGrid", "getMinMaxTrack", m, 0, 0},
        {"ObjectGrid", "listObjectsOutsideMinMax", m, 2, 2},
        {"ObjectGrid", "autoInit", m, 0, 1},
    };
    const std::vector<ConsoleMethod*>& methods = worldConsoleMethods().methods();
    // Stops the test on a different count, since the loop indexes expected by the position in
    // methods.
    ASSERT_EQ(methods.size(), std::size(expected));
    for (size_t i = 0; i < methods.size(); ++i) {
        const Binding& b = expected[i];
        SCOPED_TRACE(std::string(b.object) + "." + b.name);
        EXPECT_STREQ(methods[i]->getObjectName(), b.object);
        EXPECT_STREQ(methods[i]->getName(), b.name);
        EXPECT_EQ(methods[i]->getKind(), b.kind);
        EXPECT_EQ(methods[i]->getMinArguments(), b.minArguments);
        EXPECT_EQ(methods[i]->getMaxArguments(), b.maxArguments);
        EXPECT_EQ(methods[i]->getAccess(), c_fullAccess);
        // Capitals sort below 'a', so the first letter decides: "object" and "player" entries must
        // be dynamic, while "Player" and "ObjectTemplate" entries must not. Player.create, for
        // example, works without an active player, whereas player.isAi needs one.
        EXPECT_EQ(methods[i]->isDynamic(), b.object[0] >= 'a');
    }
    // The indices refer to the table above: 5 is initGrid, 0 is template and 29 is Player.active.
    // An entry inserted before them shifts these numbers.
    EXPECT_STREQ(methods[5]->getArgumentType(0), "Vec2");
    EXPECT_STREQ(methods[5]->getArgumentType(2), "int");
    EXPECT_STREQ(methods[5]->getArgumentType(3), "Vec3");
    EXPECT_STREQ(methods[0]->getReturnType(), "const world::IObjectTemplate*");
    EXPECT_STREQ(methods[29]->getReturnType(), "IPlayer*");
}

// ---- Object ----

struct FlagCase {
    const char* command;
    uint32_t bit;
};

const FlagCase c_objectFlags[] = {
    {"isVisible", OFVisible},           {"isInTweakMode", OFInTweakMode},       {"hasUpdate", OFInUpdateList},
    {"hasCollision", OFCollidable},     {"isInGrid", OFInGrid},                 {"hasDynamicShadow", OFHasDynamicShadow},
    {"isSaveable", OFSaveable},         {"isVisibleInEditor", OFVisibleInEditor},
};

TEST_F(WorldConsoleTest, ObjectFlagPropertiesChangeOnlyTheirBit)
{
    // A new object for each flag, so that what one command did to its object cannot influence the
    // next case.
    for (const FlagCase& c : c_objectFlags) {
        SCOPED_TRACE(c.command);
        IObject* object = place(crate);
        std::string command = std::string("Object.") + c.command;
        // Starts from a cleared bit whatever the template and init gave the object. The whole flag
        // word is then compared, which also shows a change to any other bit.
        object->setFlags(0, c.bit);
        uint32_t without = object->getFlags();
        EXPECT_EQ(run(command), "0");
        EXPECT_EQ(run(command + " 1"), "");
        EXPECT_EQ(object->getFlags(), without | c.bit);
        EXPECT_EQ(run(command), "1");
        EXPECT_EQ(run(command + " 0"), "");
        EXPECT_EQ(object->getFlags(), without);
    }
}

TEST_F(WorldConsoleTest, IsInGridZeroLeavesTheGrid)
{
    IObject* object = place(crate);
    // Made collidable, so the object has no place in the list of non-collidable objects that is
    // checked below.
    object->setFlags(OFCollidable, 0);
    ASSERT_EQ(grid->getObjectById(object->getId()), object);
    uint32_t before = object->getFlags();
    run("Object.isInGrid 0");
    EXPECT_EQ(object->getFlags(), before & ~OFInGrid);
    // Leaving the grid also ends the lookup by id; setting the bit again makes the object findable
    // under the id it had.
    EXPECT_EQ(grid->getObjectById(object->getId()), nullptr);
    EXPECT_TRUE(grid->getNonCollidableObjects().empty());
    run("Object.isInGrid 1");
    EXPECT_EQ(grid->getObjectById(object->getId()), object);
}

TEST_F(WorldConsoleTest, RecursiveCommandsChangeOneBitOnTheWholeSubtree)
{
    // The disabled command works on OFRemoved; in the other three pairs the command and the bit
    // share their name.
    const FlagCase cases[] = {{"setIsVisibleRecursive", OFVisible},
                              {"setIsSaveableRecursive", OFSaveable},
                              {"setIsInTweakModeRecursive", OFInTweakMode},
                              {"setIsDisabledRecursive", OFRemoved}};
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.command);
        // Not part of the tree, so its flags show whether a command reaches beyond the active
        // object's descendants.
        IObject* outside = place(crate);
        IObject* child = place(crate);
        IObject* grandchild = place(crate);
        // Placed last so that it is the active object: the commands start at the root and must
        // reach the grandchild through the child.
        IObject* parent = place(crate);
        parent->addChild(child);
        child->addChild(grandchild);
        IObject* tree[] = {parent, child, grandchild};
        // Setting comes first and clearing second, so a bit that an object already had is still
        // seen to change once. The flags are read again for each value because the first pass
        // altered them.
        for (uint32_t value : {1u, 0u}) {
            std::vector<uint32_t> before;
            for (IObject* object : tree)
                before.push_back(object->getFlags());
            uint32_t outsideBefore = outside->getFlags();
            EXPECT_EQ(run(std::string("Object.") + c.command + " " + std::to_string(value)), "");
            for (size_t i = 0; i < std::size(tree); ++i)
                EXPECT_EQ(tree[i]->getFlags(), value != 0 ? before[i] | c.bit : before[i] & ~c.bit) << i;
            EXPECT_EQ(outside->getFlags(), outsideBefore);
        }
    }
    expectRefused("Object.setIsVisibleRecursive", "Too few arguments, the min no of arguments is 1!");
}

TEST_F(WorldConsoleTest, IsVisibleInEditorFollowsTheTemplateAtInit)
{
    place(crate);
    EXPECT_EQ(run("Object.isVisibleInEditor"), "1");
    ProbeTemplate* hidden = TemplateTestWorld::probe("EditorOnly");
    // Works on the new template, which probe() has left active, and must come before place()
    // because init reads the setting. A template value of 1 gives the object 0 for
    // isVisibleInEditor and leaves isVisible at 1.
    EXPECT_EQ(run("ObjectTemplate.createVisibleInEditor 1"), "");
    place(hidden);
    EXPECT_EQ(run("Object.isVisibleInEditor"), "0");
    EXPECT_EQ(run("Object.isVisible"), "1");
}

TEST_F(WorldConsoleTest, RotationReadsBackAndKeepsThePosition)
{
    IObject* object = place(crate, Vec3(5, 6, 7));
    EXPECT_EQ(run("Object.rotation 90/0/0"), "");
    expectAngles(run("Object.rotation"), Vec3(90, 0, 0));
    // Writing a rotation must replace the turning part of the transform and leave its translation
    // alone.
    expectNear(object->getAbsolutePosition(), Vec3(5, 6, 7));
    EXPECT_EQ(run("Object.absolutePosition"), "5/6/7");
    // All three angles at once, so that a mix-up of axes, signs or their order shows, which 90/0/0
    // alone would not reveal.
    run("Object.rotation 30/-20/10");
    expectAngles(run("Object.rotation"), Vec3(30, -20, 10));

    // A child reads and writes its rotation relative to its parent.
    IObject* child = place(crate);
    object->addChild(child);
    child->setPosition(Vec3(0, 0, 2));
    // The parent is still turned by 30/-20/10, so reading 0/0/0 shows that the value is relative
    // and not absolute.
    expectAngles(run("Object.rotation"), Vec3(0, 0, 0));
    run("Object.rotation 45/0/0");
    expectAngles(run("Object.rotation"), Vec3(45, 0, 0));
    expectNear(child->getPosition(), Vec3(0, 0, 2));
}

TEST_F(WorldConsoleTest, NameTemplateAndPosition)
{
    IObject* object = place(crate);
    EXPECT_EQ(run("Object.template"), "Crate");
    // The refusal comes from the property being read-only, and the next check makes sure that the
    // template was not replaced in spite of it.
    expectRefused("Object.template Barrel", "Property is only readable!");
    EXPECT_EQ(object->getTemplate(), crate);
    EXPECT_EQ(run("Object.name Box1"), "");
    EXPECT_EQ(run("Object.name"), "Box1");
    // Found with another letter case than it was named with.
    EXPECT_EQ(grid->getObjectByName("box1"), object);
    EXPECT_EQ(run("Object.absolutePosition 1/2.5/-3"), "");
    // Compared without tolerance: 1, 2.5 and -3 have exact float values.
    EXPECT_EQ(object->getAbsolutePosition(), Vec3(1, 2.5f, -3));

    // An object made without a template.
    objectManager->setActiveObject(halvo::test::TestWorld::create());
    EXPECT_EQ(run("Object.template"), "NoObjectTemplate");
}

TEST_F(WorldConsoleTest, WithoutAnActiveObjectOnlyInitGridIsKnown)
{
    expectRefused("Object.name", c_unknown);
    expectRefused("Object.isVisible 1", c_unknown);
    expectRefused("Object.setIsVisibleRecursive 0", c_unknown);
    // initGrid needs the object manager and not an active object, so it works while the other
    // Object lines are unknown.
    EXPECT_EQ(run("Object.initGrid 0/0 2048/2048 0 0/0/0"), "");
    ASSERT_EQ(grid->calls.size(), 1u);

    // Without a manager initGrid becomes unknown as well. The pointer is put back at the end so
    // that the fixture's teardown clears grid while it is installed.
    objectManager = nullptr;
    expectRefused("Object.initGrid 0/0 2048/2048 0 0/0/0", c_unknown);
    objectManager = grid;
}

TEST_F(WorldConsoleTest, InitGridHandsOnItsFourValues)
{
    MessageCapture capture;
    EXPECT_EQ(run("Object.initGrid -100/0 100/200 5 1/2/3"), "");
    ASSERT_EQ(grid->calls.size(), 1u);
    // The area runs from -100 to 100 and from 0 to 200, so both sides are 200 and no error about
    // its shape is expected.
    EXPECT_EQ(grid->calls[0].min, Vec2(-100, 0));
    EXPECT_EQ(grid->calls[0].max, Vec2(100, 200));
    EXPECT_EQ(grid->calls[0].n, 5);
    EXPECT_EQ(grid->calls[0].h, Vec3(1, 2, 3));
    EXPECT_TRUE(capture.texts(DTError).empty());

    // A non-square area is reported and still set up.
    run("Object.initGrid 0/0 4000/3000 0 0/0/0");
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"grid not sqr"});
    // The centre is the middle of the area: (0 + 4000) / 2 = 2000 and (0 + 3000) / 2 = 1500. The
    // second number of a Vec2 corner becomes z, and y stays 0.
    EXPECT_EQ(RecordingCuller::named("dynamic")->initCenter, Vec3(2000, 0, 1500));

    // Text that does not parse reaches the grid as the parser left it.
    run("Object.initGrid x 10/10 y 0/0/0");
    ASSERT_EQ(grid->calls.size(), 3u);
    EXPECT_EQ(grid->calls[2].min, Vec2(0, 0));
    EXPECT_EQ(grid->calls[2].n, 0);
    expectRefused("Object.initGrid 0/0 10/10 0", "Too few arguments, the min no of arguments is 4!");
    // The line with three arguments was refused before it reached the manager, so the count does
    // not move.
    EXPECT_EQ(grid->calls.size(), 3u);
}

// ---- ObjectTemplate ----

TEST_F(WorldConsoleTest, CreateTakesTheClassByPrefixAndMakesTheTemplateActive)
{
    // The text need only be the beginning of a class name, in any letter case: "simple" finds
    // SimpleObject and "PROBE" finds Probe. The result is the new template's name.
    EXPECT_EQ(run("ObjectTemplate.create simple Barrel"), "Barrel");
    IObjectTemplate* barrel = objectTemplateManager->getTemplateByName("Barrel");
    ASSERT_NE(barrel, nullptr);
    EXPECT_EQ(barrel->getClassId(), SimpleObjectTemplate::c_classId);
    EXPECT_EQ(objectTemplateManager->getActiveTemplate(), barrel);
    EXPECT_EQ(run("ObjectTemplate.name"), "Barrel");
    expectRefused("ObjectTemplate.name Other", "Property is only readable!");
    EXPECT_EQ(run("ObjectTemplate.create PROBE Tin"), "Tin");
    EXPECT_EQ(objectTemplateManager->getTemplateByName("Tin")->getClassId(), ProbeTemplate::c_classId);

    // No class begins with the text: nothing made, nothing active, nothing said.
    MessageCapture capture;
    // Tin was active until here. A create that fails also clears the active template, so the
    // following template lines have nothing to act on and cannot change Tin by accident.
    EXPECT_EQ(run("ObjectTemplate.create Tank Panzer"), "NoObjectTemplate");
    EXPECT_EQ(objectTemplateManager->getTemplateByName("Panzer"), nullptr);
    expectRefused("ObjectTemplate.name", c_unknown);
    expectRefused("ObjectTemplate.isNotSaveable 1", c_unknown);
    EXPECT_TRUE(capture.texts(DTWarning).empty());

    // A name in use, in any letter case: a warning, and the first template stays.
    EXPECT_EQ(run("ObjectTemplate.create Probe barrel"), "NoObjectTemplate");
    // The whole list is compared, so this one warning also confirms that the unknown class before
    // it raised none.
    EXPECT_EQ(capture.texts(DTWarning),
              std::vector<std::string>{"------------- objecttemplate:barrel found. create fails. "});
    EXPECT_EQ(objectTemplateManager->getTemplateByName("barrel"), barrel);
    EXPECT_EQ(objectTemplateManager->getActiveTemplate(), nullptr);
    expectRefused("ObjectTemplate.name", c_unknown);
    expectRefused("ObjectTemplate.create Probe", "Too few arguments, the min no of arguments is 2!");
}

TEST_F(WorldConsoleTest, TemplateFlagPropertiesChangeOnlyTheirBit)
{
    const FlagCase cases[] = {
        {"saveInSeparateFile", OTFSaveInSeparateFile}, {"createNotInGrid", OTFCreateNotInGrid},
        {"createInvisible", OTFCreateInvisible},       {"createVisibleInEditor", OTFCreateVisibleInEditor},
        {"isNotSaveable", OTFIsNotSaveable},           {"templateHasBeenUsed", OTFTemplateHasBeenUsed},
        {"preCacheObject", OTFPreCacheObject},         {"removeAtRestart", OTFRemoveAtRestart},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.command);
        std::string command = std::string("ObjectTemplate.") + c.command;
        // The two masks do not overlap and together cover all 32 bits, so the start value is known
        // exactly. For bit 0x10 it is 0xF0F0F0E0, turns into 0xF0F0F0F0 after "1" and goes back
        // after "0".
        crate->setFlags(0xF0F0F0F0u & ~c.bit, 0x0F0F0F0Fu | c.bit);
        EXPECT_EQ(run(command), "0");
        EXPECT_EQ(run(command + " 1"), "");
        EXPECT_EQ(crate->getFlags(), (0xF0F0F0F0u & ~c.bit) | c.bit);
        EXPECT_EQ(run(command), "1");
        run(command + " 0");
        EXPECT_EQ(crate->getFlags(), 0xF0F0F0F0u & ~c.bit);
    }
}

TEST_F(WorldConsoleTest, UsedTemplatesStayOutOfThePrecache)
{
    // Not made with place(), because the mark has to be read between createObject and init:
    // creating alone leaves it at 0, and init sets it to 1.
    IObject* object = crate->createObject();
    EXPECT_EQ(run("ObjectTemplate.templateHasBeenUsed"), "0");
    object->init();
    EXPECT_EQ(run("ObjectTemplate.templateHasBeenUsed"), "1");
    EXPECT_EQ(run("ObjectTemplate.preCacheObject 1"), "");
    ProbeTemplate* fresh = TemplateTestWorld::probe("Fresh");
    // The same line as before, but it now marks Fresh, since probe() changed the active template.
    EXPECT_EQ(run("ObjectTemplate.preCacheObject 1"), "");

    MessageCapture capture;
    // One crate was made above, so the count is compared with its value from before precaching and
    // not with zero.
    int crates = crate->created;
    objectTemplateManager->precacheTemplates();
    EXPECT_EQ(capture.texts(DTDebug), std::vector<std::string>{"PreCaching template: Fresh"});
    EXPECT_EQ(crate->created, crates);
    // Precaching a template creates one object of it.
    EXPECT_EQ(fresh->created, 1);

    // The script may clear the mark again.
    objectTemplateManager->setActiveTemplate(crate);
    run("ObjectTemplate.templateHasBeenUsed 0");
    capture.clear();
    objectTemplateManager->precacheTemplates();
    // With its mark cleared and preCacheObject still set, Crate is taken this time. Fresh does not
    // appear again.
    EXPECT_EQ(capture.texts(DTDebug), std::vector<std::string>{"PreCaching template: Crate"});
}

TEST_F(WorldConsoleTest, ListTemplateClassesInAscendingClassId)
{
    // Registered with the higher id first, yet Anchor must lead and Zeppelin must end the list.
    // FreeCamera after SpawnPoint shows that the order does not come from the names.
    objectTemplateManager->registerTemplateClass(38200, "Zeppelin");
    objectTemplateManager->registerTemplateClass(38001, "Anchor");
    EXPECT_EQ(run("ObjectTemplate.listTemplateClasses"),
              "Anchor\nCamera\nEntryPoint\nRotationalBundle\nSimpleObject\nSpawnPoint\nFreeCamera\nProbe\nZeppelin\n");
}

TEST_F(WorldConsoleTest, ASavedTemplateRunThroughTheConsoleSavesTheSameText)
{
    const char* const lines[] = {
        "ObjectTemplate.create SimpleObject Crate2",
        "ObjectTemplate.saveInSeparateFile 1",
        "ObjectTemplate.createNotInGrid 1",
        "ObjectTemplate.createInvisible 1",
        "ObjectTemplate.createVisibleInEditor 1",
        "ObjectTemplate.isNotSaveable 1",
        "ObjectTemplate.preCacheObject 1",
        "ObjectTemplate.removeAtRestart 1",
        "ObjectTemplate.mass 12",
        "ObjectTemplate.hasMobilePhysics 1",
        "ObjectTemplate.networkableInfo CrateInfo",
    };
    for (const char* line : lines) {
        LineOutcome outcome;
        std::string result = run(line, &outcome);
        // Stops at the first error, because the later lines act on the template that the first
        // line made active.
        ASSERT_NE(outcome, LOError) << line << ": " << result;
    }
    std::string saved = TemplateTestWorld::saved(objectTemplateManager->getTemplateByName("Crate2"));
    // rfind with position 0 matches at the start of the text only. The create line has to lead, as
    // it makes the template that the lines after it change.
    EXPECT_EQ(saved.rfind("ObjectTemplate.create SimpleObject Crate2\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("ObjectTemplate.isNotSaveable 1\n"), std::string::npos) << saved;

    // The old template must go first: create refuses a name in use and leaves no active template,
    // which would make the following lines fail.
    objectTemplateManager->removeAllTemplates();
    size_t start = 0;
    while (start < saved.size()) {
        // Relies on the saved text ending in a newline. In a text of 10 characters the last
        // newline is at 9, start becomes 10 and the loop ends.
        size_t end = saved.find('\n', start);
        std::string line = saved.substr(start, end - start);
        LineOutcome outcome;
        std::string result = run(line, &outcome);
        ASSERT_NE(outcome, LOError) << line << ": " << result;
        start = end + 1;
    }
    // Equal text after the second save shows that no setting was lost or changed by going through
    // the console.
    EXPECT_EQ(TemplateTestWorld::saved(objectTemplateManager->getTemplateByName("Crate2")), saved);
}

// ---- Player ----

TEST_F(WorldConsoleTest, WithoutAPlayerManagerPlayersAreNone)
{
    // Confirms the starting point: TemplateTestWorld brings no player manager. Lines that need
    // none give an empty or "none" answer, while those that need an active player are unknown.
    ASSERT_EQ(playerManager, nullptr);
    EXPECT_EQ(run("Player.create Player Ann"), "NoPlayer");
    EXPECT_EQ(run("Player.active"), "NoPlayer");
    EXPECT_EQ(run("Player.active Ann"), "");
    EXPECT_EQ(run("Player.listPlayerClasses"), "");
    EXPECT_EQ(run("Player.list"), "");
    EXPECT_EQ(run("Player.saveAll"), "0");
    for (const char* line : {"Player.name", "Player.isAi 1", "Player.vehicle", "Player.setVehicleWithInputId id1 0"})
        expectRefused(line, c_unknown);
}

class PlayerConsoleTest : public WorldConsoleTest {
protected:
    PlayerConsoleTest()
    {
        // The higher id is registered first, so the listing has to follow the class ids and not
        // the order of registration.
        players.manager.registerPlayerClass(50154, "TWPlayer");
        players.manager.registerPlayerClass(50151, "Player");
    }

    // Belongs to the derived fixture, so the manager is uninstalled before the world is taken
    // down.
    InstalledPlayerManager players;
};

TEST_F(PlayerConsoleTest, CreateSelectAndList)
{
    EXPECT_EQ(run("Player.listPlayerClasses"), "Player\nTWPlayer\n");
    EXPECT_EQ(run("Player.create twp Ann"), "Ann");
    EXPECT_EQ(players.manager.player("Ann")->getClassId(), 50154);
    EXPECT_EQ(players.manager.player("Ann")->getId(), 0);
    EXPECT_EQ(run("Player.create Pl Bob"), "Bob");
    EXPECT_EQ(players.manager.player("Bob")->getId(), 1);
    EXPECT_EQ(run("Player.name"), "Bob");
    EXPECT_EQ(run("Player.list"), "Ann\nBob\n");
    // A class that nobody registered creates nothing and leaves Bob active, unlike
    // ObjectTemplate.create, where the same failure clears the active template.
    EXPECT_EQ(run("Player.create Soldier Cid"), "NoPlayer");
    EXPECT_EQ(run("Player.active"), "Bob");

    EXPECT_EQ(run("Player.active ann"), "");
    EXPECT_EQ(run("Player.active"), "Ann");
    EXPECT_EQ(run("Player.name"), "Ann");
    expectRefused("Player.name Eve", "Property is only readable!");

    // A name in use, or one that no player has, leaves no active player.
    EXPECT_EQ(run("Player.create Player ann"), "NoPlayer");
    expectRefused("Player.name", c_unknown);
    run("Player.active Ann");
    // Selecting a name that no player has is not an error; the active player simply becomes none.
    run("Player.active Nobody");
    EXPECT_EQ(run("Player.active"), "NoPlayer");
    expectRefused("Player.isAi", c_unknown);
}

TEST_F(PlayerConsoleTest, FlagPropertiesSetAndClearTheirBit)
{
    run("Player.create Player Ann");
    halvo::test::StandInPlayer* ann = players.manager.player("Ann");
    EXPECT_EQ(run("Player.isAi"), "0");
    run("Player.isNetwork 1");
    // Network is bit 0x2 and AI is bit 0x1. The steps give 0x2, still 0x2 after clearing the
    // absent AI bit, then 0x3 and finally 0x1, so each write leaves the other bit alone.
    EXPECT_EQ(ann->flags, 0x2u);
    run("Player.isAi 0");
    EXPECT_EQ(ann->flags, 0x2u);
    EXPECT_EQ(run("Player.isNetwork"), "1");
    run("Player.isAi 1");
    EXPECT_EQ(ann->flags, 0x3u);
    EXPECT_EQ(run("Player.isAi"), "1");
    run("Player.isNetwork 0");
    EXPECT_EQ(ann->flags, 0x1u);
    EXPECT_EQ(run("Player.isNetwork"), "0");
}

TEST_F(PlayerConsoleTest, VehicleEntersThroughThePlayer)
{
    IObject* jeep = place(crate);
    jeep->setName("Jeep");
    run("Player.create Player Ann");
    halvo::test::StandInPlayer* ann = players.manager.player("Ann");
    EXPECT_EQ(run("Player.vehicle"), "NoObject");
    // The property has no room for an input id and hands the player -1, as the recorded call
    // shows. The object is found by name in any letter case.
    EXPECT_EQ(run("Player.vehicle jeep"), "");
    EXPECT_EQ(run("Player.vehicle"), "Jeep");
    EXPECT_EQ(run("Player.setVehicleWithInputId Jeep 3"), "1");
    ann->acceptsVehicle = false;
    // No object is called Truck, so the player is handed null. The "0" is the player's own
    // refusal, passed on as the line's result.
    EXPECT_EQ(run("Player.setVehicleWithInputId Truck 4"), "0");
    // Two writes by command and one by property; reading the vehicle adds no call.
    ASSERT_EQ(ann->vehicleCalls.size(), 3u);
    EXPECT_EQ(ann->vehicleCalls[0].object, jeep);
    EXPECT_EQ(ann->vehicleCalls[0].inputId, -1);
    EXPECT_EQ(ann->vehicleCalls[1].inputId, 3);
    EXPECT_EQ(ann->vehicleCalls[2].object, nullptr);
    expectRefused("Player.setVehicleWithInputId Jeep", "Too few arguments, the min no of arguments is 2!");
}

TEST_F(PlayerConsoleTest, SaveAllWritesOnlyBelowTheWorkingFolder)
{
    // Without an argument the file name is level/players.con, as the recorded names show.
    EXPECT_EQ(run("Player.saveAll"), "1");
    EXPECT_EQ(run("Player.saveAll saves/players.con"), "1");
    players.manager.saveResult = false;
    EXPECT_EQ(run("Player.saveAll"), "0");
    EXPECT_EQ(players.manager.savedFiles,
              (std::vector<std::string>{"level/players.con", "saves/players.con", "level/players.con"}));

    MessageCapture capture;
    // Four ways out of the folder: a step up, a path from the root, a path that goes down one
    // level and then up two, and a drive prefix.
    for (const char* name : {"../x", "/tmp/players.con", "level/../../x", "c:players.con"}) {
        EXPECT_EQ(run(std::string("Player.saveAll ") + name), "0") << name;
        // The capture runs through the whole loop, so the warning for this name is the latest one.
        EXPECT_EQ(capture.texts(DTWarning).back(), consolePathRefusal("Player.saveAll", name));
    }
    // saveResult is still false, so "0" would come back in either case. The warning and the
    // unchanged count show that refused names do not reach the manager.
    EXPECT_EQ(players.manager.savedFiles.size(), 3u);
}

// ---- Physics ----

TEST_F(WorldConsoleTest, PhysicsSettingsWhileThePhysicsSystemExists)
{
    // The commands are registered, but they stay unknown until a physics system is installed.
    expectRefused("Physics.gravity", c_unknown);
    RefPtr<PhysicsSystem> system(new PhysicsSystem());
    // Declared after system and so destroyed before it: the global pointer is null again by the
    // time the system's reference is dropped.
    struct Installed {
        explicit Installed(IPhysicsSystem* s) { physicsSystem = s; }
        ~Installed() { physicsSystem = nullptr; }
    } installed(system.get());
    EXPECT_EQ(run("Physics.gravity"), "-14.73");
    run("Physics.gravity -9.81");
    EXPECT_EQ(system->getGravity(), -9.81f);
    EXPECT_EQ(run("Physics.wind"), "0/0/0");
    EXPECT_EQ(run("Physics.wind 1/-2/0.5"), "");
    Vec3 wind;
    // getWind fills the vector it is given and returns the value too, so both the call and the
    // comparison fit on one line.
    EXPECT_EQ(system->getWind(wind), Vec3(1, -2, 0.5f));
    EXPECT_EQ(run("Physics.wind"), "1/-2/0.5");
    EXPECT_EQ(run("Physics.airDensityZeroAtHeight"), "1000");
    run("Physics.airDensityZeroAtHeight 800");
    EXPECT_EQ(run("Physics.airDensityZeroAtHeight"), "800");
    EXPECT_EQ(run("Physics.listProperties"), "");
}

// ---- ObjectGrid ----

TEST_F(WorldConsoleTest, MinMaxOfTheSaveableObjects)
{
    // With nothing to measure, the answer is the starting box, whose minimum lies above its
    // maximum so that the first object replaces both.
    EXPECT_EQ(run("ObjectGrid.getMinMaxObject"), "100000/100000/100000 -100000/-100000/-100000");
    place(crate, Vec3(1, 2, 3))->setFlags(OFSaveable, 0);
    // One object gives the same point twice. From here the second object lowers x to -4 and z to 0
    // and raises y to 5, which gives -4/2/0 and 1/5/3.
    EXPECT_EQ(run("ObjectGrid.getMinMaxObject"), "1/2/3 1/2/3");
    place(crate, Vec3(-4, 5, 0))->setFlags(OFSaveable, 0);
    // Not marked as saveable, so its 900s must not show in the result.
    place(crate, Vec3(900, 900, 900));
    EXPECT_EQ(run("ObjectGrid.getMinMaxObject"), "-4/2/0 1/5/3");
}

TEST_F(WorldConsoleTest, MinMaxOfTheTrackIsItsPosition)
{
    EXPECT_EQ(run("ObjectGrid.getMinMaxTrack"), "No Track");
    place(crate, Vec3(10, 20, 30))->setName("Track");
    // The track counts as a point: its position is given as both minimum and maximum, whatever its
    // extent.
    EXPECT_EQ(run("ObjectGrid.getMinMaxTrack"), "10/20/30 10/20/30");
}

TEST_F(WorldConsoleTest, ListObjectsOutsideABox)
{
    // Lies exactly on the minimum corner of the second box, and a point on the border counts as
    // inside.
    place(crate, Vec3(0, 0, 0))->setName("Inside");
    IObject* nameless = place(crate, Vec3(50, 0, 0));
    place(crate, Vec3(0, -1, 0))->setName("Below");
    EXPECT_EQ(run("ObjectGrid.listObjectsOutsideMinMax -100/-100/-100 100/100/100"), "");
    // A nameless object is listed as "id" and its number. Below is listed for y = -1 alone, so one
    // axis outside the box is enough. None of these objects was marked saveable.
    EXPECT_EQ(run("ObjectGrid.listObjectsOutsideMinMax 0/0/0 10/10/10"),
              "id" + std::to_string(nameless->getId()) + "\nBelow\n");
    expectRefused("ObjectGrid.listObjectsOutsideMinMax 0/0/0", "Too few arguments, the min no of arguments is 2!");
}

TEST_F(WorldConsoleTest, AutoInitSetsTheGridUpAroundTheLevel)
{
    place(crate, Vec3(-10, 4, 20))->setFlags(OFSaveable, 0);
    place(crate, Vec3(30, -6, -40))->setFlags(OFSaveable, 0);
    // Far away but not saveable, so it must widen neither the area nor the heights.
    place(crate, Vec3(5000, 5000, 5000));
    EXPECT_EQ(run("ObjectGrid.autoInit"), "");
    ASSERT_EQ(grid->calls.size(), 1u);
    // The corners are the smallest and largest x and z: x runs from -10 to 30 and z from -40 to
    // 20. Without an argument the third value is 5.
    EXPECT_EQ(grid->calls[0].min, Vec2(-10, -40));
    EXPECT_EQ(grid->calls[0].max, Vec2(30, 20));
    EXPECT_EQ(grid->calls[0].n, 5);
    // The lowest height is -6 and the highest is 4; the third number is the highest plus 500,
    // which gives 504.
    EXPECT_EQ(grid->calls[0].h, Vec3(-6, 4, 504));

    // The track widens the area.
    place(crate, Vec3(100, 50, 0))->setName("track");
    run("ObjectGrid.autoInit 7");
    ASSERT_EQ(grid->calls.size(), 2u);
    // The track is not saveable but counts by its name, in any letter case. Its x of 100 moves the
    // edge out, while its z of 0 lies within the old range and leaves 20. Its height of 50 gives
    // 50 and 550 below.
    EXPECT_EQ(grid->calls[1].max, Vec2(100, 20));
    EXPECT_EQ(grid->calls[1].n, 7);
    EXPECT_EQ(grid->calls[1].h, Vec3(-6, 50, 550));
}

TEST_F(WorldConsoleTest, AutoInitWithoutSaveableObjectsLeavesTheGrid)
{
    MessageCapture capture;
    // An object exists but is not saveable, so there is still nothing to measure.
    place(crate, Vec3(1, 1, 1));
    EXPECT_EQ(run("ObjectGrid.autoInit"), "");
    EXPECT_TRUE(grid->calls.empty());
    EXPECT_EQ(capture.texts(DTWarning).size(), 1u);
    // The line returns an empty text here just as on success, so the warning, the missing call and
    // the culler's untouched centre tell the two apart.
    EXPECT_EQ(RecordingCuller::named("dynamic")->initCenter, Vec3());
}

} // namespace
