// The game's spawn points: the class and its name, filing into groups, the
// spawn test, the vehicle search, the template's saved lines and the
// refusal to file while the engine's manager is in place.
#include <gtest/gtest.h>

#include "../Engine/Geom/FlatTerrain.h"
#include "../Engine/WorldObjTemplBase/StandInGame.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/ToolObject/Editor.h"
#include "Engine/World/IArmor.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "SpawnTestWorld.h"
#include "TWSpawnSystem/SpawnConsole.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::LiveTerrain;
using halvo::test::MessageCapture;
using halvo::test::SpawnTestWorld;
using halvo::test::StandInGame;
using halvo::test::TemplateTestWorld;

namespace {

const Vec3 c_pointInside(100.0f, 10.0f, 100.0f);

TEST(SpawnPoint, TheClassNameMakesTheGameTemplateAndTheManagerReplacesTheEngines)
{
    SpawnTestWorld world;
    // The lower-case name finds the class that a saved template writes as SpawnPoint.
    IObjectTemplate* t = objectTemplateManager->createTemplateByClassName("spawnpoint", "SP1");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getClassId(), 38045u);
    // The template answers for these two ids besides its own class id, and must give null for
    // 38026.
    EXPECT_NE(t->queryImplementation(38014), nullptr);
    EXPECT_NE(t->queryImplementation(37999), nullptr);
    EXPECT_EQ(t->queryImplementation(38026), nullptr);

    IBase* m = spawnPointManager;
    ASSERT_NE(getSpawnPointManager(), nullptr);
    // The answers are compared as IBase pointers, because with several base classes the address
    // can differ between views of one object.
    for (uint32_t iid : {1u, 50310u})
        EXPECT_EQ(m->queryInterface(iid), static_cast<IBase*>(spawnPointManager));
    // This cast is right only if queryInterface returns a pointer already adjusted to the
    // Networkable part.
    auto* networkable = static_cast<Networkable*>(m->queryInterface(0x58165FFE));
    ASSERT_NE(networkable, nullptr);
    EXPECT_EQ(networkable->getMinimumBitSize(), 40);
    // 50311 belongs to the engine's own register, so a null answer tells the game's manager from
    // it.
    EXPECT_EQ(m->queryInterface(50311), nullptr);
}

TEST(SpawnPoint, TheModuleBindsItsCommandsInOrder)
{
    // Instance bindings answer under the lower-cased object name.
    const char* const expected[] = {
        "spawnPointManager.group", "spawnPointManager.groupTeam", "spawnPointManager.groupPos",
        "spawnPointManager.groupIcon", "spawnPointManager.groupActive", "spawnPointManager.groupEnableToChangeTeam",
        "spawnPointManager.onlyForAI", "spawnPointManager.onlyForHuman", "spawnPointManager.showDummy",
        "spawnPointManager.createLines", "spawnPointManager.listSpawnPoints", "spawnPointManager.listControlPoints",
        "spawnPointManager.listObjectSpawners", "objectTemplate.setSpawnRotation",
        "objectTemplate.setSpawnPositionOffset", "objectTemplate.setSpawnPreventionDelay", "objectTemplate.setSpawnId",
        "objectTemplate.setGroup", "objectTemplate.getSpawnId", "objectTemplate.getGroup",
        "objectTemplate.setSpawnAsParaTroper", "objectTemplate.setAIEnterOnSpawn", "objectTemplate.setEnterOnSpawn",
        "objectTemplate.setMinSpawnHeight"};
    const auto& methods = spawnConsoleMethods().methods();
    // Stops the test on a different count, so that the loop cannot read past the end of expected.
    ASSERT_EQ(methods.size(), std::size(expected));
    for (size_t i = 0; i < methods.size(); ++i) {
        // Compared place by place: a command inserted in the middle shifts all those after it and
        // must be added to the list at the same place.
        EXPECT_EQ(std::string(methods[i]->getObjectName()) + "." + methods[i]->getName(), expected[i]);
        EXPECT_EQ(methods[i]->getAccess(), c_fullAccess);
    }
}

TEST(SpawnPoint, FilesIntoItsGroupAndLeavesItWhenDestroyed)
{
    SpawnTestWorld world;
    TWSpawnPointManager& m = SpawnTestWorld::manager();
    TWSpawnPoint* a = SpawnTestWorld::placePoint(SpawnTestWorld::spawnTemplate("A", 4), c_pointInside);
    TWSpawnPoint* b = SpawnTestWorld::placePoint(SpawnTestWorld::spawnTemplate("B", 2), c_pointInside);
    ASSERT_NE(a, nullptr);
    // Filing a point selects its group, so the last one placed decides the current group.
    EXPECT_EQ(m.getCurrentGroupId(), 2);
    ASSERT_NE(m.getGroup(4), nullptr);
    EXPECT_EQ(m.getGroup(4)->points, std::vector<ISpawnPoint*>{a});
    // The list follows the order of placing: a comes first although its group 4 has a higher
    // number than b's group 2.
    EXPECT_EQ(m.getSpawnPoints(), (std::vector<ISpawnPoint*>{a, b}));
    EXPECT_EQ(m.listSpawnPoints(), "id" + std::to_string(a->getId()) + "\nid" + std::to_string(b->getId()) + "\n");

    // Cleared by hand before each step, so that the flag can only come from the change under test.
    // A move and a change of flags both make the position stale.
    m.getGroup(4)->positionDirty = false;
    a->setAbsolutePosition(Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(m.getGroup(4)->positionDirty);
    m.getGroup(4)->positionDirty = false;
    a->setFlags(OFVisible, 0);
    EXPECT_TRUE(m.getGroup(4)->positionDirty);

    a->destroy();
    EXPECT_TRUE(m.getGroup(4)->points.empty()); // the group stays, empty
    EXPECT_EQ(m.getSpawnPoints(), std::vector<ISpawnPoint*>{b});
}

TEST(SpawnPoint, MissingOrTooLargeGroupsAreReportedAndTheObjectIsMadeAnyway)
{
    SpawnTestWorld world;
    MessageCapture capture;
    // Each of the two objects causes two errors: first its own complaint about the number, then
    // the manager's about the range. The list below has them in this order.
    IObject* none = SpawnTestWorld::place(SpawnTestWorld::spawnTemplate("None", -1), c_pointInside);
    IObject* big = SpawnTestWorld::place(SpawnTestWorld::spawnTemplate("Big", 128), c_pointInside);
    EXPECT_NE(none, nullptr);
    EXPECT_NE(big, nullptr);
    EXPECT_EQ(capture.texts(DTError),
              (std::vector<std::string>{"No SpawnGroup set", "QXV: group nr out of range!", "Spawngroup to big Big",
                                        "QXV: group nr out of range!"}));
    // Numbers out of range still make and select a group, so 128 is current after the second
    // object.
    EXPECT_EQ(SpawnTestWorld::manager().getCurrentGroupId(), 128);
    // The point without a group is filed all the same, under -1.
    EXPECT_EQ(SpawnTestWorld::manager().getGroup(-1)->points.size(), 1u);
}

TEST(SpawnPoint, WithoutTheGamesManagerNothingIsFiledAndEachStepWarns)
{
    SpawnTestWorld world(false); // the engine's register (50311) is still in place
    MessageCapture capture;
    IObject* point = SpawnTestWorld::place(SpawnTestWorld::spawnTemplate("A", 1), c_pointInside);
    // The lookup gives null while the engine's register is in place, and the point must cope with
    // that both when it is made and when it is destroyed.
    EXPECT_EQ(getSpawnPointManager(), nullptr);
    point->destroy();
    // One warning comes from trying to file the point and one from trying to take it out again.
    EXPECT_EQ(capture.texts(DTWarning).size(), 2u);
    // The console commands of the game's manager are absent as well, so the call is not
    // recognised.
    EXPECT_EQ(TemplateTestWorld::run("SpawnPointManager.listSpawnPoints"), "Unknown object or method!");
}

// Each case: a spawn point of the template settings at the position, with
// the game, terrain and entry points given, asked for an AI or a human.
TEST(SpawnPoint, SpawnTestSteps)
{
    // The defaults keep each optional step out of the way: the ground is material 3 and not 9, a
    // minimum height of -1 and water at -50 do not fail a point at height 10, and a negative
    // distance places no entry point. A case therefore sets only what it is about.
    struct Case {
        const char* name;
        Vec3 position;
        bool server = true;
        bool useCombatArea = false;
        uint8_t damageMaterial = 9;
        float minHeight = -1.0f;
        float water = -50.0f;
        bool enterOnSpawn = false;
        bool aiEnterOnSpawn = false;
        float entryDistance = -1.0f; // none
        bool ai = false;
        bool passes = true;
    };
    // The combat area starts at x 50, z 150 and measures 100 by 100, so (150, 250) is its far
    // corner and still inside, while z 100 falls short of 150. A height of 21.5 over water at 20
    // leaves 1.5, below the required 2. A human reaches an entry 4 away but not 10; an AI reaches
    // 12 but not 16. enterOnSpawn demands an entry for both, aiEnterOnSpawn for an AI only.
    const Case cases[] = {
        {.name = "inside the terrain", .position = {100, 10, 100}},
        {.name = "beyond the terrain", .position = {513, 10, 100}, .passes = false},
        {.name = "before the terrain", .position = {100, 10, -0.5f}, .passes = false},
        {.name = "on the combat area's border", .position = {150, 10, 250}, .useCombatArea = true},
        {.name = "outside the combat area", .position = {100, 10, 100}, .useCombatArea = true, .passes = false},
        {.name = "on the damage material", .position = {100, 10, 100}, .damageMaterial = 3, .passes = false},
        {.name = "a client ignores the damage material", .position = {100, 10, 100}, .server = false, .damageMaterial = 3},
        {.name = "1.5 above the water over a deep bed", .position = {100, 21.5f, 100}, .minHeight = 2.0f, .water = 20.0f,
         .passes = false},
        {.name = "2.5 above the water", .position = {100, 22.5f, 100}, .minHeight = 2.0f, .water = 20.0f},
        {.name = "enter on spawn, entry 10 away, AI", .position = {100, 10, 100}, .enterOnSpawn = true, .entryDistance = 10,
         .ai = true},
        {.name = "enter on spawn, entry 10 away, human", .position = {100, 10, 100}, .enterOnSpawn = true, .entryDistance = 10,
         .passes = false},
        {.name = "enter on spawn, entry 4 away, human", .position = {100, 10, 100}, .enterOnSpawn = true, .entryDistance = 4},
        {.name = "enter on spawn, entry 16 away, AI", .position = {100, 10, 100}, .enterOnSpawn = true, .entryDistance = 16,
         .ai = true, .passes = false},
        {.name = "AI enter on spawn, no entry, human", .position = {100, 10, 100}, .aiEnterOnSpawn = true},
        {.name = "AI enter on spawn, no entry, AI", .position = {100, 10, 100}, .aiEnterOnSpawn = true, .ai = true, .passes = false},
        {.name = "AI enter on spawn, entry 12 away, AI", .position = {100, 10, 100}, .aiEnterOnSpawn = true, .entryDistance = 12,
         .ai = true},
    };
    for (const Case& c : cases) {
        // World, terrain and game are built anew for each case and go in reverse order at the end
        // of the loop body, so no setting carries over to the next case.
        SpawnTestWorld world;
        // Flat ground at height 0 of material 3, the number the damage cases name.
        LiveTerrain terrain(0.0f, 3, c.water);
        terrain->sizeX = 512.0f;
        terrain->sizeZ = 512.0f;
        StandInGame game(c.server);
        game->useCombatArea = c.useCombatArea;
        game->combatArea = {50.0f, 150.0f, 100.0f, 100.0f};
        game->materialToGiveDamage = c.damageMaterial;
        TWSpawnPointTemplate* t = SpawnTestWorld::spawnTemplate("SP", 1);
        t->m_minSpawnHeight = c.minHeight;
        t->m_enterOnSpawn = c.enterOnSpawn;
        t->m_aiEnterOnSpawn = c.aiEnterOnSpawn;
        TWSpawnPoint* point = SpawnTestWorld::placePoint(t, c.position);
        // The entry is moved along x alone, so its distance from the point is exactly
        // entryDistance.
        if (c.entryDistance >= 0.0f)
            halvo::test::entries().push_back(
                SpawnTestWorld::place(TemplateTestWorld::probe("Entry"), c.position + Vec3(c.entryDistance, 0, 0)));
        // The name is printed on failure, since the line number is the same for all cases.
        EXPECT_EQ(point->canSpawn(c.ai, 1), c.passes) << c.name;
    }
}

TEST(SpawnPoint, APointOnADestroyedCarrierFails)
{
    SpawnTestWorld world;
    LiveTerrain terrain;
    StandInGame game;
    game->materialToGiveDamage = 9; // not the ground's
    TWSpawnPointTemplate* t = SpawnTestWorld::spawnTemplate("Armored", 1);
    t->m_hasArmor = true;
    TWSpawnPoint* point = SpawnTestWorld::placePoint(t, c_pointInside);
    auto* armor = static_cast<IArmor*>(findArmor(static_cast<IObject*>(point)));
    ASSERT_NE(armor, nullptr);
    // Passing first shows that the armour alone causes the later failure.
    EXPECT_TRUE(point->canSpawn(false, 1));
    armor->takeDamage(1000.0f);
    // Makes sure the damage was enough; without it a surviving carrier would look like a fault in
    // the spawn test.
    ASSERT_TRUE(armor->isDestroyed());
    EXPECT_FALSE(point->canSpawn(false, 1));
}

TEST(SpawnPoint, VehicleToEnterIsTheRootOfTheNearestEntryPoint)
{
    SpawnTestWorld world;
    TWSpawnPointTemplate* t = SpawnTestWorld::spawnTemplate("SP", 1);
    TWSpawnPoint* point = SpawnTestWorld::placePoint(t, c_pointInside);
    IObject* vehicle = SpawnTestWorld::place(TemplateTestWorld::probe("Vehicle"), c_pointInside);
    IObject* entry = TemplateTestWorld::probe("Entry")->createObject();
    vehicle->addChild(entry);
    // The vehicle stands exactly on the spawn point, so the entry's local offset is also its
    // distance from the point: 3 at first, 10 later.
    entry->setPosition(Vec3(3.0f, 0.0f, 0.0f));
    halvo::test::entries().push_back(entry);

    EXPECT_EQ(point->findVehicleToEnter(false, 1), nullptr); // neither flag set
    t->m_enterOnSpawn = true;
    // The search measures to the entry but returns the root of its tree, here the vehicle.
    EXPECT_EQ(point->findVehicleToEnter(false, 1), vehicle);
    entry->setPosition(Vec3(10.0f, 0.0f, 0.0f));
    // Ten units are beyond a human's reach and within an AI's. enterOnSpawn alone is enough for
    // the AI; aiEnterOnSpawn stays off in this test.
    EXPECT_EQ(point->findVehicleToEnter(false, 1), nullptr);
    EXPECT_EQ(point->findVehicleToEnter(true, 1), vehicle);
    // While the object editor is on, nobody is put into a vehicle.
    Editor::getInstance().activate();
    EXPECT_EQ(point->findVehicleToEnter(true, 1), nullptr);
    // The editor is a single shared instance: left on, it would change the results of later tests.
    Editor::getInstance().deactivate();
    EXPECT_EQ(point->findVehicleToEnter(true, 1), vehicle);
}

TEST(SpawnPoint, PlacesObjectsAndIsPreventedForItsDelayOnTheGameClock)
{
    SpawnTestWorld world;
    StandInGame game;
    TWSpawnPointTemplate* t = SpawnTestWorld::spawnTemplate("SP", 1);
    t->m_spawnPreventionDelay = 5.0f;
    t->m_spawnId = 7;
    TWSpawnPoint* point = SpawnTestWorld::placePoint(t, Vec3(4.0f, 5.0f, 6.0f));
    // Goes through queryInterface as a caller that knows only the interface would.
    auto* asPoint = static_cast<ISpawnPoint*>(point->queryInterface(ISpawnPoint::c_iid));
    ASSERT_NE(asPoint, nullptr);
    EXPECT_EQ(asPoint->getSpawnId(), 7u);
    EXPECT_FALSE(asPoint->isSpawnBlocked(-100.0f)); // fresh: last spawn + delay is 0; the argument is not read
    // A fresh point counts as last used one delay before zero, -5 + 5 = 0, so it is prevented as
    // long as the clock is below 0.
    game->gameTime = -0.5;
    EXPECT_TRUE(point->isSpawnPrevented());

    IObject* soldier = SpawnTestWorld::place(TemplateTestWorld::probe("Soldier"), Vec3());
    // No object to place gives false and is not an error.
    EXPECT_FALSE(asPoint->spawn(nullptr, 0.0f));
    // The clock still stands at -0.5, within the prevented time, yet the soldier is placed: spawn
    // does not check the delay, so a caller has to ask beforehand.
    EXPECT_TRUE(asPoint->spawn(soldier, 0.0f));
    // Rotation and offset are left at zero, so the soldier lands exactly on the point.
    EXPECT_EQ(soldier->getAbsolutePosition(), Vec3(4.0f, 5.0f, 6.0f));
}

TEST(SpawnPoint, ASavedTemplateHoldsAllEightSpawnLinesAndNoMinimumHeight)
{
    SpawnTestWorld world;
    TWSpawnPointTemplate* t = SpawnTestWorld::spawnTemplate("SP1", 3);
    // Set to a real value, so that its absence from the saved text is not merely a default being
    // skipped.
    t->m_minSpawnHeight = 2.0f;
    t->m_enterOnSpawn = true;
    t->m_spawnPreventionDelay = 2.5f;
    std::string saved = TemplateTestWorld::saved(t);
    // These lines are written even when they hold defaults, such as the id 0, and in this order.
    // Flags appear as 1 or 0.
    const std::string spawnLines = "ObjectTemplate.setSpawnRotation 0/0/0\n"
                                   "ObjectTemplate.setSpawnPositionOffset 0/0/0\n"
                                   "ObjectTemplate.setSpawnPreventionDelay 2.5\n"
                                   "ObjectTemplate.setSpawnId 0\n"
                                   "ObjectTemplate.setGroup 3\n"
                                   "ObjectTemplate.setEnterOnSpawn 1\n"
                                   "ObjectTemplate.setAIEnterOnSpawn 0\n"
                                   "ObjectTemplate.setSpawnAsParaTroper 0\n";
    // Position 0 means that the text starts with this line.
    EXPECT_EQ(saved.find("ObjectTemplate.create SpawnPoint SP1\n"), 0u) << saved;
    // The sizes are unsigned: with a shorter text the subtraction below would wrap round and
    // substr would throw.
    ASSERT_GE(saved.size(), spawnLines.size());
    // The spawn lines must also be the last ones in the saved text.
    EXPECT_EQ(saved.substr(saved.size() - spawnLines.size()), spawnLines);
    EXPECT_EQ(saved.find("MinSpawnHeight"), std::string::npos);
}

} // namespace
