// The template module's console bindings: the list and its order, the Game
// and Sound settings, the ObjectTemplate commands on the active template,
// their refusals, and saved templates read back through them.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/TemplateConsoleMethods.h"
#include "Engine/WorldObjTemplBase/TemplateSettings.h"
#include "TemplateTestWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::BaseOnlyTemplate;
using halvo::test::MessageCapture;
using halvo::test::TemplateTestWorld;

namespace {

using halvo::test::run;

// Runs the lines, each expected to succeed.
void runAll(const std::vector<std::string>& lines)
{
    // The lines run in the order given, since later ones may build on earlier ones. A failure is
    // reported and the remaining lines still run.
    for (const std::string& line : lines) {
        LineOutcome outcome;
        std::string result = run(line, &outcome);
        // Only LOError counts as failure, so a line that sets a value and a line that returns one
        // both pass. The result text is printed because it holds the console's reason for a
        // refusal.
        EXPECT_NE(outcome, LOError) << line << ": " << result;
    }
}

// Each line fails with its message.
void expectRefused(std::initializer_list<std::pair<const char*, const char*>> refusals)
{
    // Message and outcome are checked separately, because a successful line could also return
    // text.
    for (const auto& [line, message] : refusals) {
        LineOutcome outcome;
        EXPECT_EQ(run(line, &outcome), message) << line;
        EXPECT_EQ(outcome, LOError) << line;
    }
}

// GoogleTest builds a new fixture for each test, so every TEST_F has its own world. Settings kept
// in globals, such as freeCameraFastSpeed, are outside that, and the tests that change them put
// them back.
class TemplateConsoleTest : public ::testing::Test {
protected:
    TemplateTestWorld world;
};

// A plain TEST, since the method list is examined without any template or running console line.
// The list is checked by position, not by name, because networkableInfo stands in it twice, at
// index 6 and index 9.
TEST(TemplateConsoleMethods, ListHoldsTheSettingsThenTheTemplateCommandsInOrder)
{
    const std::vector<ConsoleMethod*>& methods = worldObjTemplBaseConsoleMethods().methods();
    const char* const names[] = {
        "EnableFreeCamera", "freeCameraBaseSpeed", "freeCameraSlowSpeed", "freeCameraFastSpeed",
        "reloadSoundScript", "disableSoundScript",
        "networkableInfo", "cullRadiusScale", "mesh", "networkableInfo", "hasMobilePhysics", "hasCollisionPhysics",
        "hasPointPhysics", "addToCollisionGroup", "hasResponsePhysics", "physicsFrequency", "isBundable", "drag",
        "dragOffset", "mass", "centerOfMassOffset", "inertiaModifier", "hasDynamicShadow", "hasDecalEmitter",
        "geometry", "grip", "aiTemplate", "hasArmor", "material", "hitPoints", "maxHitPoints", "damageMod",
        "speedMod", "angleMod", "addArmorEffect", "timeToLiveAfterDeath", "fadeAtTimeToLiveAfterDeath",
        "timeToStartFadeAfterDeath", "resetWhenRemoved", "damageFromWater", "waterDamageDelay", "criticalDamage",
        "explosionRadius", "explosionDamage", "explosionMaterial", "explosionForce", "explosionForceMod",
        "explosionForceMax", "sinkInToLandAfterDeathSpeed", "hpLostWhileCriticalDamage", "hpLostWhileUpSideDown",
        "hpLostWhileDamageFromWater", "destroyed", "noCollisionAsDestroyed", "canBeRepairedAndDestroyed",
        "stayAsDestroyed", "damageFromDeepWater", "deepWaterDamageDelay", "deepWaterLevel",
        "hpLostWhileDamageFromDeepWater", "loadSoundScript", "attachToListener", "isPortalPassing",
        "portalPassingPosition",
        // Bundles, rotational bundles, cameras, entry points, spawn points.
        "listTemplates", "clearTemplateList", "getTemplate", "addTemplate", "removeTemplate", "setActiveTemplate",
        "setRandomGeometries", "setPosition", "setRotation", "getPosition", "getRotation", "setExplodePartAtDestroy",
        "minRotation", "maxRotation", "PivotPosition", "maxSpeed", "acceleration", "continousRotationSpeed",
        "inputToYaw", "inputToPitch", "inputToRoll", "automaticReset", "rememberExcessInput", "lesserYawAtSpeed",
        "automaticYawStabilization", "automaticPitchStabilization", "setHasTarget", "pcoId", "cameraId", "CVMInside",
        "CVMChase", "CVMFrontChase", "CVMFlyBy", "CVMTrace", "CVMExternTrace", "toggleMouseLook", "outsideHudOffset",
        "setEntryRadius", "setSpawnRotation", "setSpawnPositionOffset", "setSpawnPreventionDelay", "setSpawnId"};
    // Both size checks are ASSERTs because the loop and the fixed indexes further down read the
    // two lists side by side and would run past the end of the shorter one.
    ASSERT_EQ(methods.size(), std::size(names));
    // The literal makes a change in the number of bindings show up even when the table above was
    // edited along with the module.
    ASSERT_EQ(methods.size(), 106u);
    for (size_t i = 0; i < methods.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(methods[i]->getName(), names[i]);
        // Indexes 0 to 3 belong to Game, 4 and 5 to Sound, and the rest to objectTemplate. A
        // binding inserted near the front therefore moves these limits as well as the names.
        const char* object = i < 4 ? "Game" : i < 6 ? "Sound" : "objectTemplate";
        EXPECT_STREQ(methods[i]->getObjectName(), object);
        // Just the four Game settings are open to end users; GameAndSoundSettings tries the same
        // border with real lines.
        EXPECT_EQ(methods[i]->getAccess(), i < 4 ? c_endUserAccess : c_fullAccess);
    }
    // Methods and their argument counts; everything else is a property.
    struct Arguments {
        // Both bounds are inclusive: {1, 2} accepts one or two arguments, {0, 0} none at all.
        int min;
        int max;
    };
    // Looking up by name is enough here, because no method name occurs twice; the doubled
    // networkableInfo is a property. The 21 entries leave 85 of the 106 bindings that must be
    // properties.
    const std::map<std::string, Arguments> commands = {
        {"addToCollisionGroup", {1, 1}}, {"addArmorEffect", {3, 3}}, {"loadSoundScript", {1, 1}},
        {"listTemplates", {0, 0}},       {"clearTemplateList", {0, 0}}, {"getTemplate", {0, 1}},
        {"addTemplate", {1, 1}},         {"removeTemplate", {1, 1}},    {"setActiveTemplate", {1, 1}},
        {"setRandomGeometries", {1, 2}}, {"setPosition", {1, 2}},       {"setRotation", {1, 2}},
        {"getPosition", {0, 1}},         {"getRotation", {0, 1}},       {"setExplodePartAtDestroy", {1, 1}},
        {"setHasTarget", {1, 1}},        {"setEntryRadius", {1, 1}},    {"setSpawnRotation", {1, 1}},
        {"setSpawnPositionOffset", {1, 1}}, {"setSpawnPreventionDelay", {1, 1}}, {"setSpawnId", {1, 1}}};
    for (ConsoleMethod* method : methods) {
        std::string name = method->getName();
        auto command = commands.find(name);
        if (command == commands.end()) {
            EXPECT_EQ(method->getKind(), CMKProperty) << name;
            continue;
        }
        EXPECT_EQ(method->getKind(), CMKMethod) << name;
        EXPECT_EQ(method->getMinArguments(), command->second.min) << name;
        EXPECT_EQ(method->getMaxArguments(), command->second.max) << name;
    }
    // Index 34 is addArmorEffect. Its arguments are counted from zero, so type 1 is the effect
    // name, the Smoke in "5 Smoke 0/1/0".
    EXPECT_EQ(methods[34]->getMinArguments(), 3);
    EXPECT_STREQ(methods[34]->getArgumentType(1), "std::string");
    EXPECT_STREQ(methods[29]->getReturnType(), "float"); // hitPoints
}

TEST_F(TemplateConsoleTest, GameAndSoundSettings)
{
    // Reads the starting value. The following lines then set it in lower case, which shows that
    // lookup ignores case, and read it back through the get form of the name. A line that sets a
    // value returns an empty text.
    EXPECT_EQ(run("Game.freeCameraFastSpeed"), "10");
    EXPECT_EQ(run("game.freecamerafastspeed 25"), "");
    EXPECT_EQ(run("Game.getFreeCameraFastSpeed"), "25");
    // The console writes straight to the global, so code reading the variable sees 25 without
    // asking the console.
    EXPECT_EQ(freeCameraFastSpeed, 25.0f);
    // The global outlives this test. Left at 25, it would break the first line of this test on a
    // repeated run in the same process.
    freeCameraFastSpeed = 10.0f;
    EXPECT_EQ(run("Game.freeCameraBaseSpeed"), "1");
    EXPECT_EQ(run("Game.freeCameraSlowSpeed"), "0.1");
    EXPECT_EQ(run("Game.EnableFreeCamera"), "0");
    EXPECT_EQ(run("Sound.disableSoundScript"), "0");

    // Game settings are open to end users, Sound settings are not.
    std::string result;
    // executeLine is called directly because the access level has to be passed in. Here an end
    // user may change the setting.
    EXPECT_NE(io::mainConsole->executeLine("Game.EnableFreeCamera 1", result, c_endUserAccess), LOError);
    EXPECT_TRUE(enableFreeCamera);
    enableFreeCamera = false;
    // The same access level is refused for Sound. The message alone would not show that the setter
    // was never reached, so the flag is checked too.
    EXPECT_EQ(io::mainConsole->executeLine("Sound.disableSoundScript 1", result, c_endUserAccess), LOError);
    EXPECT_EQ(result, "Unauthorised method!");
    EXPECT_FALSE(disableSoundScript);
}

// The message follows each assignment, not each change of value: setting 1 twice reports twice.
// The closing 0 also leaves the global switched off for later tests.
TEST_F(TemplateConsoleTest, ReloadSoundScriptReportsEachChangeAtInfo)
{
    MessageCapture capture;
    runAll({"Sound.reloadSoundScript 1", "Sound.reloadSoundScript 1", "Sound.reloadSoundScript 0"});
    std::vector<std::string> info = {"All sound scripts will be auto reloaded!",
                                     "All sound scripts will be auto reloaded!",
                                     "Auto reload of sound scripts turned off!"};
    EXPECT_EQ(capture.texts(DTInfo), info);
    EXPECT_TRUE(capture.texts(DTAssert).empty());
    // Guards the access to the first message: with an empty capture the index would be out of
    // range.
    ASSERT_FALSE(capture.messages().empty());
    EXPECT_EQ(capture.messages()[0].sourcePath, "Engine\\WorldObjTemplBase\\SimpleObject");
    EXPECT_FALSE(reloadSoundScript);
}

// One row of the property table: the lines to run, then a query and the text it must return. With
// no lines, the row checks the default value.
struct PropertyCase {
    std::vector<std::string> lines; // run on a fresh template "T"
    std::string query;
    std::string expected;
};

// Several rows read a property other than the one they set, to pin how settings affect each other.
// A fade start of 3 turns fadeAtTimeToLiveAfterDeath back on, resetWhenRemoved 1 also sets
// canBeRepairedAndDestroyed but 0 does not clear it, and mesh tank is stored as geometry
// MRMMesh:tank while mesh still reads back as tank.
TEST_F(TemplateConsoleTest, PropertiesReadBackWhatTheySet)
{
    // Numbers are fitted to the stored type. Hit points round up, so 10.2 reads 11, and -3 becomes
    // 0; 1e20 is held at 4294967295 and printed with six digits as 4.29497e+09. Grip keeps the low
    // eight bits: 260 - 256 gives 4, and -1 gives 255.
    const PropertyCase cases[] = {
        {{}, "ObjectTemplate.mass", "1"},
        {{"ObjectTemplate.mass 5"}, "ObjectTemplate.mass", "5"},
        {{"ObjectTemplate.setMass 6"}, "ObjectTemplate.getMass", "6"},
        {{"ObjectTemplate.hitPoints 10.2"}, "ObjectTemplate.hitPoints", "11"},
        {{"ObjectTemplate.hitpoints 7"}, "ObjectTemplate.hitPoints", "7"},
        {{"ObjectTemplate.maxHitPoints 0.5"}, "ObjectTemplate.maxHitPoints", "1"},
        {{"ObjectTemplate.hitPoints -3"}, "ObjectTemplate.hitPoints", "0"},
        {{"ObjectTemplate.maxHitPoints 1e20"}, "ObjectTemplate.maxHitPoints", "4.29497e+09"},
        {{"ObjectTemplate.grip 260"}, "ObjectTemplate.grip", "4"},
        {{"ObjectTemplate.grip -1"}, "ObjectTemplate.grip", "255"},
        {{"ObjectTemplate.resetWhenRemoved 1"}, "ObjectTemplate.canBeRepairedAndDestroyed", "1"},
        {{"ObjectTemplate.canBeRepairedAndDestroyed 1", "ObjectTemplate.resetWhenRemoved 0"},
         "ObjectTemplate.canBeRepairedAndDestroyed",
         "1"},
        {{"ObjectTemplate.fadeAtTimeToLiveAfterDeath 0", "ObjectTemplate.timeToStartFadeAfterDeath 3"},
         "ObjectTemplate.fadeAtTimeToLiveAfterDeath",
         "1"},
        {{"ObjectTemplate.timeToStartFadeAfterDeath 3"}, "ObjectTemplate.timeToStartFadeAfterDeath", "3"},
        // Per second in, per tick stored, per second out; the death timing stays.
        {{"ObjectTemplate.sinkInToLandAfterDeathSpeed 1.5"}, "ObjectTemplate.sinkInToLandAfterDeathSpeed", "1.5"},
        {{"ObjectTemplate.timeToLiveAfterDeath 4", "ObjectTemplate.sinkInToLandAfterDeathSpeed 1.5"},
         "ObjectTemplate.timeToLiveAfterDeath",
         "4"},
        {{"ObjectTemplate.mesh tank"}, "ObjectTemplate.geometry", "MRMMesh:tank"},
        {{"ObjectTemplate.mesh tank"}, "ObjectTemplate.mesh", "tank"},
        {{"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.isBundable 0"}, "ObjectTemplate.hasMobilePhysics", "1"},
        {{"ObjectTemplate.isBundable 0"}, "ObjectTemplate.isBundable", "0"},
        {{"ObjectTemplate.dragOffset 1/2/3"}, "ObjectTemplate.dragOffset", "1/2/3"},
        {{"ObjectTemplate.networkableInfo CrateInfo"}, "ObjectTemplate.networkableInfo", "CrateInfo"},
        {{"ObjectTemplate.setNetworkableInfo CrateInfo"}, "ObjectTemplate.getNetworkableInfo", "CrateInfo"},
        {{"ObjectTemplate.cullRadiusScale 2.5"}, "ObjectTemplate.cullRadiusScale", "2.5"},
        {{"ObjectTemplate.material 12"}, "ObjectTemplate.material", "12"},
        {{"ObjectTemplate.attachToListener 1"}, "ObjectTemplate.attachToListener", "1"},
        {{"ObjectTemplate.portalPassingPosition 0/1/0"}, "ObjectTemplate.portalPassingPosition", "0/1/0"},
        // A text that does not parse leaves the value the binding last read.
        {{"ObjectTemplate.hasArmor 1", "ObjectTemplate.hasArmor yes"}, "ObjectTemplate.hasArmor", "1"},
    };
    // Numbers the templates T0, T1 and so on, so no row reuses a name, and values set by one row
    // cannot reach the next.
    int n = 0;
    for (const PropertyCase& c : cases) {
        // Names the row in a failure. Rows without lines use the query instead, since back() on an
        // empty vector is undefined.
        SCOPED_TRACE(c.lines.empty() ? c.query : c.lines.back());
        // Creating the template also makes it the active one, which the ObjectTemplate lines work
        // on. Without it they would all be refused.
        ASSERT_NE(TemplateTestWorld::simple("T" + std::to_string(n++)), nullptr);
        runAll(c.lines);
        LineOutcome outcome;
        EXPECT_EQ(run(c.query, &outcome), c.expected);
        // A query must report LOResult, not merely avoid an error, so that an empty expected text
        // could not pass by accident.
        EXPECT_EQ(outcome, LOResult);
    }
}

// Hit points arrive as float and are stored as uint32_t. C++ leaves the conversion of a value
// outside the target's range undefined, so the function has to limit the value before converting
// it.
TEST(TemplateHitPoints, CeilingHeldWithinTheStoredRange)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Any positive fraction counts as a whole point, so 0.0001 gives 1, while -0.5 and NaN give 0.
    // The value 4294967040 is the largest float below 2^32 and passes unchanged; the next float,
    // 4294967296, no longer fits and is held at 4294967295.
    const std::pair<float, uint32_t> cases[] = {
        {10.2f, 11u},         {10.0f, 10u},       {0.0001f, 1u}, {0.0f, 0u},
        {-0.5f, 0u},          {-3.0f, 0u},        {std::nanf(""), 0u}, {-inf, 0u},
        {4294967040.0f, 4294967040u}, {4294967296.0f, 4294967295u}, {1e20f, 4294967295u}, {inf, 4294967295u},
    };
    for (const auto& [value, stored] : cases)
        EXPECT_EQ(SimpleObjectTemplate::hitPointsFromFloat(value), stored) << value;
}

// Unlike properties, these methods add to what the template already holds, so repeated calls build
// up state instead of replacing it.
TEST_F(TemplateConsoleTest, MethodsAppend)
{
    SimpleObjectTemplate* t = TemplateTestWorld::simple("Tank");
    runAll({"ObjectTemplate.addToCollisionGroup 1", "ObjectTemplate.addToCollisionGroup 4",
            "ObjectTemplate.addToCollisionGroup 1"});
    // The groups are combined as bits: 1 | 4 | 1 is 5. Adding them up would give 6, so the
    // repeated 1 shows that a group may be named twice without effect.
    EXPECT_EQ(t->m_collisionGroups, 5u);
    runAll({"ObjectTemplate.addArmorEffect 5 Smoke 0/1/0", "ObjectTemplate.addArmorEffect -1 none 0/0/0",
            "ObjectTemplate.loadSoundScript tank.ssc"});
    // An armour effect is spread over three vectors that share an index: level, name and offset.
    // Entries keep the order of the calls and are not sorted by level, and -1 is accepted as a
    // level.
    std::vector<int32_t> levels = {5, -1};
    std::vector<std::string> names = {"Smoke", "none"};
    EXPECT_EQ(t->m_armorEffectLevels, levels);
    EXPECT_EQ(t->m_armorEffectNames, names);
    EXPECT_EQ(t->m_armorEffectOffsets[0], Vec3(0, 1, 0));
    // No sound engine: the path is kept with an empty entry.
    ASSERT_EQ(t->m_soundSettings.scripts.size(), 1u);
    EXPECT_EQ(t->m_soundSettings.scripts[0], nullptr);

    // While sound scripts are disabled the command still succeeds but stores nothing, so the path
    // count stays at 1. The last line switches the global back for later tests.
    runAll({"Sound.disableSoundScript 1", "ObjectTemplate.loadSoundScript other.ssc", "Sound.disableSoundScript 0"});
    EXPECT_EQ(t->m_soundSettings.paths.size(), 1u);
}

// Without an active template, reading and setting fail alike, with the same message as a misspelt
// name. With one, a wrong number of arguments is refused before the setter runs.
TEST_F(TemplateConsoleTest, RefusedLinesChangeNothing)
{
    // No active template.
    expectRefused({
        {"ObjectTemplate.mass 5", "Unknown object or method!"},
        {"ObjectTemplate.mass", "Unknown object or method!"},
        {"ObjectTemplate.networkableInfo X", "Unknown object or method!"},
    });

    SimpleObjectTemplate* t = TemplateTestWorld::simple("Tank");
    expectRefused({
        {"ObjectTemplate.mass 5 6", "Properties only takes one argument!"},
        {"ObjectTemplate.addArmorEffect 5 Smoke", "Too few arguments, the min no of arguments is 3!"},
        {"ObjectTemplate.addArmorEffect 5 Smoke 0/0/0 7", "Too many arguments, the max no of arguments is 3!"},
        {"ObjectTemplate.addToCollisionGroup", "Too few arguments, the min no of arguments is 1!"},
        {"ObjectTemplate.noSuchProperty 1", "Unknown object or method!"},
    });
    // Still the default 1: the refused "mass 5 6" did not store its first argument. In the same
    // way the incomplete "5 Smoke" left no effect name behind.
    EXPECT_EQ(t->m_mass, 1.0f);
    EXPECT_TRUE(t->m_armorEffectNames.empty());
    // Rows at their default are not saved, so the create line standing alone shows that no saved
    // setting was changed by the refused lines.
    EXPECT_EQ(TemplateTestWorld::saved(t), "ObjectTemplate.create SimpleObject Tank\n");
}

// Which commands are found depends on the class of the active template, checked here for a
// base-only template, a foreign class and a derived class in turn.
TEST_F(TemplateConsoleTest, CommandsFollowTheClassOfTheActiveTemplate)
{
    BaseOnlyTemplate base;
    base.setName("Base");
    // The template lives on this test's stack, so the active template has to be moved off it
    // before the test ends; the calls below do that.
    objectTemplateManager->setActiveTemplate(&base);
    runAll({"ObjectTemplate.networkableInfo BaseInfo", "ObjectTemplate.cullRadiusScale 3"});
    EXPECT_EQ(base.getNetworkableInfo(), "BaseInfo");
    EXPECT_EQ(base.getCullRadiusScale(), 3.0f);
    // The base part of the command set works, the SimpleObject part does not. The refusal reads
    // like an unknown method, and it covers reading as well as setting.
    expectRefused({{"ObjectTemplate.geometry tank", "Unknown object or method!"},
                   {"ObjectTemplate.mass", "Unknown object or method!"}});

    // A class that answers for SimpleObject templates without being one.
    halvo::test::TestTemplate foreign("Foreign", 38014);
    // The number a template reports for its class is not enough. If the command relied on it, mass
    // would be written into an object that has no such member.
    objectTemplateManager->setActiveTemplate(&foreign);
    expectRefused({{"ObjectTemplate.mass 3", "Unknown object or method!"}});
    // Clears the active template while both local ones still exist; the probe created next becomes
    // the active one.
    objectTemplateManager->setActiveTemplate(nullptr);

    // A derived template class takes every SimpleObject command.
    halvo::test::ProbeTemplate* probe = TemplateTestWorld::probe("Probe1");
    runAll({"ObjectTemplate.mass 3", "ObjectTemplate.geometry probe"});
    // Read through the derived type, which shows that the commands reached the members inherited
    // from SimpleObjectTemplate.
    EXPECT_EQ(probe->m_mass, 3.0f);
    EXPECT_EQ(probe->m_geometry, "probe");
}

// A template with a non-default value in every saved row saves lines that
// build the same template again.
TEST_F(TemplateConsoleTest, SavedLinesBuildTheSameTemplate)
{
    // The name has to match that of the later copy, because it is part of the saved create line
    // and the two texts are compared whole.
    SimpleObjectTemplate* original = TemplateTestWorld::simple("X");
    // The rows avoid defaults, because a value at its default is left out of the saved text and
    // would not be tested. The two effects check that repeated rows are all saved, in order.
    runAll({
        "ObjectTemplate.setNetworkableInfo XInfo",
        "ObjectTemplate.attachToListener 1",
        "ObjectTemplate.loadSoundScript x.ssc",
        "ObjectTemplate.geometry crate",
        "ObjectTemplate.hasMobilePhysics 1",
        "ObjectTemplate.drag 0.5",
        "ObjectTemplate.dragOffset 0/0.5/0",
        "ObjectTemplate.mass 20",
        "ObjectTemplate.inertiaModifier 1/2/1",
        "ObjectTemplate.hasCollisionPhysics 1",
        "ObjectTemplate.hasResponsePhysics 1",
        "ObjectTemplate.hasDecalEmitter 1",
        "ObjectTemplate.hasArmor 1",
        "ObjectTemplate.hitPoints 30",
        "ObjectTemplate.maxHitPoints 40",
        "ObjectTemplate.material 3",
        "ObjectTemplate.criticalDamage 20",
        "ObjectTemplate.hpLostWhileCriticalDamage 2",
        "ObjectTemplate.addArmorEffect 10 Smoke 0/1/0",
        "ObjectTemplate.addArmorEffect 0 Fire 0.5/0/-1",
        "ObjectTemplate.sinkInToLandAfterDeathSpeed 0.6",
        "ObjectTemplate.damageFromWater 1",
        "ObjectTemplate.grip 3",
        "ObjectTemplate.aiTemplate CrateAI",
        "ObjectTemplate.hasDynamicShadow 1",
        "ObjectTemplate.explosionRadius 5",
        "ObjectTemplate.explosionDamage 50",
        "ObjectTemplate.explosionMaterial 7",
        "ObjectTemplate.explosionForce 20",
        "ObjectTemplate.explosionForceMod 2",
        "ObjectTemplate.explosionForceMax 100",
    });
    const std::string text = TemplateTestWorld::saved(original);
    // Compared as one text, so the order of rows and their spelling are pinned too. Some rows are
    // saved under another accepted form than the one used above: attachToListener as
    // setAttachToListener, hitPoints as hitpoints. The sink speed is stored per tick but must be
    // written per second again, as 0.6.
    EXPECT_EQ(text, "ObjectTemplate.create SimpleObject X\n"
                    "ObjectTemplate.setNetworkableInfo XInfo\n"
                    "ObjectTemplate.setAttachToListener 1\n"
                    "ObjectTemplate.loadSoundScript x.ssc\n"
                    "ObjectTemplate.geometry crate\n"
                    "ObjectTemplate.hasMobilePhysics 1\n"
                    "ObjectTemplate.drag 0.5\n"
                    "ObjectTemplate.dragOffset 0/0.5/0\n"
                    "ObjectTemplate.mass 20\n"
                    "ObjectTemplate.inertiaModifier 1/2/1\n"
                    "ObjectTemplate.hasCollisionPhysics 1\n"
                    "ObjectTemplate.hasResponsePhysics 1\n"
                    "ObjectTemplate.hasDecalEmitter 1\n"
                    "ObjectTemplate.hasArmor 1\n"
                    "ObjectTemplate.hitpoints 30\n"
                    "ObjectTemplate.maxHitPoints 40\n"
                    "ObjectTemplate.material 3\n"
                    "ObjectTemplate.criticalDamage 20\n"
                    "ObjectTemplate.hpLostWhileCriticalDamage 2\n"
                    "ObjectTemplate.addArmorEffect 10 Smoke 0/1/0\n"
                    "ObjectTemplate.addArmorEffect 0 Fire 0.5/0/-1\n"
                    "ObjectTemplate.sinkInToLandAfterDeathSpeed 0.6\n"
                    "ObjectTemplate.damageFromWater 1\n"
                    "ObjectTemplate.grip 3\n"
                    "ObjectTemplate.aiTemplate CrateAI\n"
                    "ObjectTemplate.hasDynamicShadow 1\n"
                    "ObjectTemplate.explosionRadius 5\n"
                    "ObjectTemplate.explosionDamage 50\n"
                    "ObjectTemplate.explosionMaterial 7\n"
                    "ObjectTemplate.explosionForce 20\n"
                    "ObjectTemplate.explosionForceMod 2\n"
                    "ObjectTemplate.explosionForceMax 100\n");

    // Until the console creates templates the manager does; the other lines run.
    objectTemplateManager->deleteTemplate(original);
    // The original is deleted first so that its name is free for the copy. From here on its
    // pointer is no longer valid, and only the saved text stands for it.
    SimpleObjectTemplate* copy = TemplateTestWorld::simple("X");
    ASSERT_NE(copy, nullptr);
    // Steps over the create line, whose work the call above has done. Running starts at the
    // character after its newline.
    size_t firstLineEnd = text.find('\n');
    size_t begin = firstLineEnd + 1;
    // Cuts the text at each newline, and relies on the last line ending in one too: find would
    // otherwise return npos, and npos + 1 wraps round to 0, the start of the text.
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        std::string line = text.substr(begin, end - begin);
        LineOutcome outcome;
        std::string result = run(line, &outcome);
        // A refused line is reported with its text, which points at the row that cannot be read
        // back; the comparison at the end would show only the difference.
        EXPECT_NE(outcome, LOError) << line << ": " << result;
        begin = end + 1;
    }
    // Saving the copy must give the same text again. This catches a line that is accepted but
    // stores another value, which the outcome check in the loop cannot see.
    EXPECT_EQ(TemplateTestWorld::saved(copy), text);
}

} // namespace
