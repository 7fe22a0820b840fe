// Vehicle positions, seats, sonars and area objects as their templates make
// them: numbering, entering and leaving, the half-second checks, the wreck
// level of detail, pings and the area's nearest point.
#include "SoldierTestWorld.h"

#include <cmath>

#include "Engine/IoFile/MemStream.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ILodObject.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObjTemplVehicle/FloatingBundle.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/ToolObject/Editor.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWSoundEngine/SoundScriptFiles.h"
#include "WorldObjTemplSoundTW/LoopbackSound.h"
#include "TWGame/TWPlayer.h"
#include "TWMainNewRend/HudFrameSource.h"
#include "TWMultiPlayer/GameServer.h"
#include "WorldObjTemplTW/AreaObject.h"
#include "WorldObjTemplTW/PlayerControlObject.h"
#include "WorldObjTemplTW/PlayerControlObjectNetworkable.h"
#include "WorldObjTemplTW/SeatObject.h"
#include "WorldObjTemplTW/SonarObject.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using tovi::tw::GameServer;
using tovi::tw::TWPlayer;

namespace {

// What puts a vehicle into the searches by distance: a body that collides
// (placed above height 0, which the grid leaves for later).
const std::string c_vehicleCollides[] = {"ObjectTemplate.geometry crate", "ObjectTemplate.hasCollisionPhysics 1"};

// Writes the vector with the console's own formatter, so the text can go straight into a script
// line such as the setPosition lines built by vehicleWith.
std::string vehicleVecText(const Vec3& v)
{
    std::string out;
    ConsoleType<Vec3>::format(out, v);
    return out;
}

// Reaches the template's saver through its interface and answers the bytes it wrote as text. A
// template without a saver, or a save that fails, answers "save failed", so the caller's
// comparison fails with readable text. The pointer itself must not be null.
std::string vehicleSaved(IObjectTemplate* t)
{
    auto* saver = static_cast<ObjectSaver*>(t->queryInterface(ObjectSaver::c_iid));
    RefPtr<MemStream> stream(new MemStream());
    if (saver == nullptr || !saver->save(static_cast<IMemStream*>(stream.get())))
        return "save failed";
    // The length comes from the stream, so the text does not depend on a closing zero byte.
    return std::string(reinterpret_cast<const char*>(stream->getBuffer()), stream->getSize());
}

// The position ids of the vehicle, breadth first.
std::vector<int32_t> vehicleIdsBreadthFirst(IObject* root)
{
    // One pass of the outer loop handles one depth of the tree; the children it gathers become the
    // next pass. The order inside a level is parent order, then sibling order.
    std::vector<int32_t> ids;
    std::vector<IObject*> level{root};
    while (!level.empty()) {
        std::vector<IObject*> next;
        for (IObject* o : level) {
            // An object that is no position adds no id, yet its children are still visited, so
            // positions below bundles or other parts are counted too.
            if (auto* p = dynamic_cast<PlayerControlObject*>(o))
                ids.push_back(p->getPcoId());
            for (IObject* child = o->getFirstChild(); child != nullptr; child = child->getNextSibling())
                next.push_back(child);
        }
        level = next;
    }
    return ids;
}

// The fixture builds templates from console lines, places objects made from them and keeps its
// extra players. Vehicles are usually made in two steps: vehicleWith writes the root template and
// answers its name, then place makes the object and pco casts it.
class VehicleTest : public halvo::test::SoldierWorld {
protected:
    // The searches by distance need the world's grid.
    static void SetUpTestSuite()
    {
        SoldierWorld::SetUpTestSuite();
        halvo::test::runConsole("Object.initGrid 0/0 2048/2048 0 0/0/0");
    }
    // The test vehicles stand inside the playable area, on ground that does not damage.
    VehicleTest()
    {
        // The combat area covers the same 2048 metre square as the grid. Objects placed outside it
        // could collect extra damage records and upset the tests that count them.
        m_server->materialToGiveDamage = 9;
        m_server->useCombatArea = true;
        m_server->combatArea = CombatArea{0.0f, 0.0f, 2048.0f, 2048.0f};
    }

    // Runs after a failed assertion as well, so the clean-up that other tests depend on belongs
    // here and not at the end of a test body.
    ~VehicleTest() override
    {
        for (TWPlayer* p : m_vehiclePlayers)
            p->release();
        // Both switches outlive the fixture: the wreck test turns on the first and the area point
        // test the second. Without this reset they would stay on for whichever test runs next.
        lodDistanceSelectionEnabled = 0;
        areaRenderLines() = false;
    }

    // A unique template name for this test run.
    static std::string vehicleName(const std::string& stem)
    {
        // One counter serves all stems and tests, so a repeated stem still gives a new name.
        static int s_count = 0;
        return "Veh" + stem + std::to_string(++s_count);
    }

    // Runs the lines after creating a template of the class; answers its name.
    static std::string makeTemplate(const std::string& className, const std::vector<std::string>& lines)
    {
        // The create line makes the new template the one that later "ObjectTemplate." lines work
        // on. It stays so after the return, and several tests read a property straight afterwards;
        // making another template in between would change which one answers.
        std::string name = vehicleName(className);
        std::string script = "ObjectTemplate.create " + className + " " + name;
        for (const std::string& l : lines)
            script += "\n" + l;
        halvo::test::runConsole(script);
        return name;
    }

    // Makes an object in the order the tests rely on: position, then init, then a refresh of the
    // cullers so that searches by distance can find it. An unknown template name or a failed
    // creation answers null and leaves nothing in m_objects.
    IObject* place(const std::string& templateName, const Vec3& position = Vec3())
    {
        IObjectTemplate* t = objectTemplateManager->getTemplateByName(templateName);
        IObject* object = t != nullptr ? t->createObject() : nullptr;
        if (object == nullptr)
            return nullptr;
        object->setAbsolutePosition(position);
        object->init();
        objectManager->updateCullers();
        m_objects.push_back(object);
        return object;
    }

    // A null object casts to null, so a failed place shows up in the caller's check on the vehicle
    // pointer.
    static PlayerControlObject* pco(IObject* object) { return dynamic_cast<PlayerControlObject*>(object); }

    // A vehicle: a root position with the children (template names) at the offsets.
    std::string vehicleWith(const std::vector<std::pair<std::string, Vec3>>& children,
                            const std::vector<std::string>& rootLines = {})
    {
        // The caller's root lines come before the children. Each setPosition has to follow its own
        // addTemplate directly, because it places the child added last.
        std::vector<std::string> lines = rootLines;
        for (const auto& [child, offset] : children) {
            lines.push_back("ObjectTemplate.addTemplate " + child);
            lines.push_back("ObjectTemplate.setPosition " + vehicleVecText(offset));
        }
        return makeTemplate("PlayerControlObject", lines);
    }

    // The fixture keeps the pointer and releases the player in its destructor, so a test must not
    // release him itself.
    TWPlayer* vehiclePlayer(int32_t team)
    {
        auto* p = new TWPlayer;
        p->setTeam(team);
        m_vehiclePlayers.push_back(p);
        return p;
    }

    std::vector<TWPlayer*> m_vehiclePlayers;
};

// ---- numbering and the template ----

TEST_F(VehicleTest, PositionsWithoutIdsAreNumberedBreadthFirstAroundAFixedOne)
{
    std::string leaf = makeTemplate("PlayerControlObject", {});
    std::string fixed = makeTemplate("PlayerControlObject", {"ObjectTemplate.pcoId 2"});
    std::string middle = vehicleWith({{leaf, Vec3()}});
    // Breadth first: root, middle, second, third, middle's leaf.
    struct Case {
        std::string second;
        std::vector<int32_t> expected;
    };
    // In the second case the fixed position stands third in breadth-first order, where counting
    // from 0 would reach 2 anyway, so both cases expect the same list.
    for (const Case& c : {Case{leaf, {0, 1, 2, 3, 4}}, Case{fixed, {0, 1, 2, 3, 4}}}) {
        PlayerControlObject* vehicle = pco(place(vehicleWith({{middle, Vec3()}, {c.second, Vec3()}, {leaf, Vec3()}})));
        ASSERT_NE(vehicle, nullptr);
        EXPECT_EQ(vehicleIdsBreadthFirst(vehicle), c.expected);
        EXPECT_EQ(vehicle->getPositions().size(), 5u);
    }
    // Here the fixed position is the first child. The root takes 0, the fixed one keeps 2, the
    // next leaf gets 1, and the remaining two continue with 3 and 4 since 2 is taken.
    PlayerControlObject* vehicle = pco(place(vehicleWith({{fixed, Vec3()}, {leaf, Vec3()}, {leaf, Vec3()}, {leaf, Vec3()}})));
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicleIdsBreadthFirst(vehicle), (std::vector<int32_t>{0, 2, 1, 3, 4}));
}

// A part deleted on its own (a console delete of one child) leaves the
// lists the vehicle hands out; the rest of the vehicle lives on.
TEST_F(VehicleTest, APartFreedOnItsOwnLeavesThePositionAndWeaponLists)
{
    std::string gun = makeTemplate("FireArms", {});
    std::string seat = makeTemplate("PlayerControlObject", {});
    PlayerControlObject* vehicle = pco(place(vehicleWith({{seat, Vec3()}, {gun, Vec3()}})));
    ASSERT_NE(vehicle, nullptr);
    // The root counts as a position itself, so one seat makes two entries; the gun is a weapon and
    // no position.
    ASSERT_EQ(vehicle->getPositions().size(), 2u);
    ASSERT_EQ(vehicle->getWeaponCount(), 1);
    IObject* weapon = vehicle->getWeapon(0);
    IObject* seatObject = nullptr;
    // The gun is a child as well, so the seat is picked by its type and not by its place in the
    // chain.
    for (IObject* child = vehicle->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (pco(child) != nullptr)
            seatObject = child;
    ASSERT_NE(seatObject, nullptr);
    weapon->removeFromWorld();
    seatObject->removeFromWorld();
    // The removals take effect when the list is processed. From here on weapon and seatObject must
    // not be used again.
    objectManager->processRemovalList();
    EXPECT_EQ(vehicle->getWeaponCount(), 0);
    ASSERT_EQ(vehicle->getPositions().size(), 1u);
    // The one entry left is the root's own.
    EXPECT_EQ(vehicle->getPositions().begin()->second, static_cast<IPlayerControlObject*>(vehicle));
}

TEST_F(VehicleTest, ANewTemplateAnswersItsDefaultsAndFlagsOnlyGrow)
{
    makeTemplate("PlayerControlObject", {});
    const std::pair<const char*, const char*> defaults[] = {
        {"pcoId", "-1"},          {"forwardMod", "-1"},         {"crossHairIcon", "hk.tga"},
        {"damageForBeingOutSideWorld", "999999"}, {"vehicleCameraShake", "CstNoShake"}, {"exitSpeedMod", "1"},
    };
    // A property command without a value answers the current setting of the template that
    // makeTemplate left active.
    for (const auto& [command, value] : defaults)
        EXPECT_EQ(halvo::test::line(std::string("ObjectTemplate.") + command), value) << command;
    // The values are joined bit by bit: 1, then 1 | 4 = 5, then 5 | 0 = 5. Setting 0 therefore
    // clears nothing.
    halvo::test::runConsole("ObjectTemplate.pcoFlags 1\nObjectTemplate.pcoFlags 4\nObjectTemplate.pcoFlags 0");
    EXPECT_EQ(halvo::test::line("ObjectTemplate.pcoFlags"), "5");
}

TEST_F(VehicleTest, AVehicleTemplateSavesLinesThatMakeItAgain)
{
    // The position id 3 is added twice on purpose: the list keeps duplicates, and the saved text
    // must show both lines.
    std::string name = makeTemplate("PlayerControlObject",
                                    {"ObjectTemplate.pcoId 3", "ObjectTemplate.addPcoPosId 3",
                                     "ObjectTemplate.addPcoPosId 3", "ObjectTemplate.subPos 1",
                                     "ObjectTemplate.setSoldierExitLocation 1/2/3 0/0.5/0",
                                     "ObjectTemplate.setVehicleType VTApc",
                                     "ObjectTemplate.submarineData 0.1 0.2 3 1 2 10 5",
                                     "ObjectTemplate.destroyOnExit 1", "ObjectTemplate.forwardMod 4"});
    std::string saved = vehicleSaved(objectTemplateManager->getTemplateByName(name));
    // Some lines appear here although the test never set them, such as GUIIndex, the category and
    // disableSpawnPointsOnEnter, because their defaults are written too. The order of the lines is
    // part of what is checked.
    const std::string expected = "ObjectTemplate.setPcoId 3\nObjectTemplate.addPcoPosId 3\nObjectTemplate.addPcoPosId 3\n"
                                 "ObjectTemplate.subPos 1\nObjectTemplate.setSoldierExitLocation 1/2/3 0/0.5/0\n"
                                 "ObjectTemplate.GUIIndex 0\nObjectTemplate.setVehicleCategory VCLand\n"
                                 "ObjectTemplate.setVehicleType VTApc\nrem *** 0.1 0.2 3 1 2 10 5\n"
                                 "ObjectTemplate.submarineData 0.1 0.2 3 1 2 10 5\n"
                                 "ObjectTemplate.disableSpawnPointsOnEnter 0\nObjectTemplate.DestroyOnExit 1\n"
                                 "ObjectTemplate.forwardMod 4\n";
    // Guards the subtraction below: the sizes are unsigned, so a shorter save would wrap to a huge
    // offset. Just the tail is compared, which leaves whatever the template writes ahead of these
    // lines out of the test.
    ASSERT_GE(saved.size(), expected.size());
    EXPECT_EQ(saved.substr(saved.size() - expected.size()), expected) << saved;
    // A new template's type has no name to write: no line, so the save loads again.
    std::string plain = vehicleSaved(objectTemplateManager->getTemplateByName(makeTemplate("PlayerControlObject", {})));
    EXPECT_EQ(plain.find("setVehicleType"), std::string::npos) << plain;
    // The saved spellings reach the commands again.
    halvo::test::runConsole("ObjectTemplate.create PlayerControlObject " + name + "Again\n" + expected);
    // The save wrote setPcoId and DestroyOnExit, while the reads use pcoId and destroyOnExit; both
    // spellings have to reach the same setting.
    EXPECT_EQ(halvo::test::line("ObjectTemplate.pcoId"), "3");
    EXPECT_EQ(halvo::test::line("ObjectTemplate.destroyOnExit"), "1");
}

// ---- entering, leaving, teams ----

TEST_F(VehicleTest, ATeamTwoVehicleAdmitsTeamTwoUntilEmpty)
{
    // Runs the same visit twice, first with a vehicle that forgets its team when empty and then
    // with one that keeps it, and asks the entry point search what each team may board.
    std::string entry = makeTemplate("EntryPoint", {});
    for (bool keepTeam : {false, true}) {
        // A "rem" line is a comment to the console, so it stands in for the option without
        // changing the script's shape.
        std::string root = vehicleWith({{entry, Vec3(2, 10, 0)}},
                                       {c_vehicleCollides[0], c_vehicleCollides[1],
                                        keepTeam ? "ObjectTemplate.dontClearTeamOnExit 1" : "rem"});
        // The two vehicles stand 50 metres apart, far beyond the 3 metre search, so the first one,
        // still in the world, cannot be found in the second round.
        const float x = keepTeam ? 350.0f : 300.0f;
        PlayerControlObject* vehicle = pco(place(root, Vec3(x, 10, 300)));
        ASSERT_NE(vehicle, nullptr);
        TWSoldier* soldier = createSoldier(Vec3(x + 2, 10, 301));
        TWPlayer* driver = vehiclePlayer(2);
        // The player takes the soldier first and the vehicle second: the vehicle seats the soldier
        // its new player was controlling, as getSoldier shows below.
        soldier->enter(driver, 0);
        vehicle->enter(driver, 0);
        ASSERT_TRUE(vehicle->isOccupied());
        EXPECT_EQ(vehicle->getVehicleTeam(), 2);
        EXPECT_EQ(vehicle->getSoldier(), soldier);
        vehicle->exit(0);
        EXPECT_FALSE(vehicle->isOccupied());
        // Team 0 means that no side holds the vehicle, and then the search offers it to either
        // team.
        EXPECT_EQ(vehicle->getVehicleTeam(), keepTeam ? 2 : 0);
        // With the team kept, a team-1 soldier finds no way in; team 2 does.
        objectManager->updateCullers();
        // The soldier stands half a metre from the entry point.
        const Vec3 by = vehicle->getFirstChild()->getAbsolutePosition() + Vec3(0, 0, 0.5f);
        IPlayerControlObject* forTeam1 = findNearestEntryPoint(by, 1, 3.0f, 0, nullptr);
        IPlayerControlObject* forTeam2 = findNearestEntryPoint(by, 2, 3.0f, 0, nullptr);
        EXPECT_EQ(forTeam1 != nullptr, !keepTeam);
        EXPECT_NE(forTeam2, nullptr);
        // Leaving the vehicle put the player back into his soldier; this takes him out of the
        // soldier before the fixture releases him.
        soldier->exit(0);
    }
}

TEST_F(VehicleTest, FreeEntryPointsAFewMillimetresApartCountAsEqual)
{
    std::string entry = makeTemplate("EntryPoint", {});
    std::string first = vehicleWith({{entry, Vec3()}}, {c_vehicleCollides[0], c_vehicleCollides[1]});
    std::string second = vehicleWith({{entry, Vec3()}}, {c_vehicleCollides[0], c_vehicleCollides[1]});
    // The entry points sit at the vehicles' origins, so their distances from the search point are
    // 1.234 and 1.239 metres. Cut to whole hundredths, both are 123.
    PlayerControlObject* a = pco(place(first, Vec3(400, 10, 400 + 1.234f)));
    PlayerControlObject* b = pco(place(second, Vec3(400, 10, 400 - 1.239f)));
    ASSERT_TRUE(a != nullptr && b != nullptr);
    // Equal in hundredths: the later candidate replaces the earlier, whichever comes first.
    IPlayerControlObject* found = findNearestEntryPoint(Vec3(400, 10, 400), 0, 3.0f, 0, nullptr);
    ASSERT_NE(found, nullptr);
    // Which candidate comes later depends on the order of the search, so either vehicle is a right
    // answer.
    EXPECT_TRUE(found == a || found == b);
    // A hundredth apart, the nearer one wins.
    PlayerControlObject* c = pco(place(first, Vec3(700, 10, 700 + 1.234f)));
    PlayerControlObject* d = pco(place(second, Vec3(700, 10, 700 - 1.25f)));
    ASSERT_TRUE(c != nullptr && d != nullptr);
    EXPECT_EQ(findNearestEntryPoint(Vec3(700, 10, 700), 0, 3.0f, 0, nullptr), c);
}

TEST_F(VehicleTest, CamerasWrapAndAPositionWithoutCamerasIgnoresNextCamera)
{
    std::string camera = makeTemplate("Camera", {});
    PlayerControlObject* none = pco(place(vehicleWith({})));
    ASSERT_NE(none, nullptr);
    // With an empty camera list there is no index to wrap around, so the call must leave the
    // position without a camera.
    none->nextCamera();
    EXPECT_EQ(none->getCurrentCamera(), nullptr);
    PlayerControlObject* three =
        pco(place(vehicleWith({{camera, Vec3()}, {camera, Vec3(0, 1, 0)}, {camera, Vec3(0, 2, 0)}})));
    ASSERT_NE(three, nullptr);
    ASSERT_EQ(three->getCameras().size(), 3u);
    // Index 2 is the last of three cameras, so one step further wraps to 0.
    three->selectCamera(2);
    three->nextCamera();
    EXPECT_EQ(three->getCurrentCameraIndex(), 0);
    EXPECT_EQ(three->getCurrentCamera(), three->getCameras().front());
}

// Drives the use key through a real game server, with a vehicle and a soldier half a metre from
// its entry point. The order of the presses matters: refused under the editor, boarding, ignored
// as too early, and leaving a second later.
TEST_F(VehicleTest, TheUseBoardsOnlyWithTheEditorOffActsOnceASecondAndExitsWithTheSpeed)
{
    auto* made = static_cast<IGame*>(classManager->createInstance(GameServer::c_classId, IGame::c_iid, nullptr));
    auto* server = dynamic_cast<GameServer*>(made);
    ASSERT_NE(server, nullptr);
    server->init();
    std::string entry = makeTemplate("EntryPoint", {});
    std::string car = vehicleWith({{entry, Vec3(-1.5f, 0, 0)}},
                                  {c_vehicleCollides[0], c_vehicleCollides[1], "ObjectTemplate.hasMobilePhysics 1",
                                   "ObjectTemplate.mass 1", "ObjectTemplate.exitSpeedMod 0.5",
                                   "ObjectTemplate.setSoldierExitLocation -2/0/0 0/0/0"});
    PlayerControlObject* vehicle = pco(place(car, Vec3(900, 10, 900)));
    ASSERT_NE(vehicle, nullptr);
    TWSoldier* soldier = createSoldier(vehicle->getFirstChild()->getAbsolutePosition() + Vec3(0, 0, 0.5f));
    TWPlayer* driver = vehiclePlayer(1);
    driver->setId(7);
    driver->setAlive(true);
    soldier->enter(driver, 0);
    // While the object editor is on, the soldier finds no entry point.
    Editor::getInstance().activate();
    server->players().useVehicle(driver, false);
    Editor::getInstance().deactivate();
    EXPECT_FALSE(vehicle->isOccupied());
    EXPECT_EQ(driver->getVehicle(), soldier);
    // The clock has not moved since the refused press, yet this one boards: a press that found no
    // entry point does not start the one-second wait.
    server->players().useVehicle(driver, false);
    EXPECT_TRUE(vehicle->isOccupied());
    EXPECT_EQ(driver->getVehicle(), vehicle);
    // Pressed again at once: nothing.
    server->players().useVehicle(driver, false);
    EXPECT_TRUE(vehicle->isOccupied());
    // A second later the same key lets him out with half the car's speed.
    physicsNodeOf(vehicle)->setVelocity(Vec3(0, 0, 8));
    // One tick more than a full second puts the clock past the wait that began with the boarding
    // press.
    server->clock().setTicks(uint32_t(GameServer::c_tickRate) + 1);
    server->players().useVehicle(driver, false);
    EXPECT_FALSE(vehicle->isOccupied());
    EXPECT_EQ(driver->getVehicle(), soldier);
    ASSERT_NE(physicsNodeOf(soldier), nullptr);
    EXPECT_EQ(physicsNodeOf(soldier)->getVelocity(), Vec3(0, 0, 4));
    server->clock().setTicks(0);
    soldier->exit(0);
    server->release();
    // The real server is released, so the fixture's own game has to be the current one again
    // before later code asks for it.
    setCurrentGame(&*m_server);
}

// ---- the half-second checks ----

TEST_F(VehicleTest, AnAbandonedVehicleIsDamagedOnlyAfterItsAbandonTime)
{
    PlayerControlObject* vehicle =
        pco(place(vehicleWith({}, {c_vehicleCollides[0], c_vehicleCollides[1]}), Vec3(10, 10, 10)));
    ASSERT_NE(vehicle, nullptr);
    vehicle->setAbandonTime(1.0f);
    // The first check takes the countdown from 1.0 to 0.5 and does no damage; the second takes it
    // to 0 and does.
    vehicle->runPeriodicCheck(0.5f);
    EXPECT_TRUE(m_server->damages.empty());
    vehicle->runPeriodicCheck(0.5f);
    ASSERT_EQ(m_server->damages.size(), 1u);
    EXPECT_EQ(m_server->damages[0].object, vehicle);
    // The recorded damage equals the half second handed to the check.
    EXPECT_FLOAT_EQ(m_server->damages[0].damage, 0.5f);
    // An occupied vehicle is no longer abandoned: the countdown starts over.
    TWSoldier* soldier = createSoldier(Vec3(10, 0, 10));
    TWPlayer* driver = vehiclePlayer(1);
    soldier->enter(driver, 0);
    vehicle->enter(driver, 0);
    vehicle->runPeriodicCheck(0.5f);
    EXPECT_EQ(m_server->damages.size(), 1u);
    EXPECT_FLOAT_EQ(vehicle->getAbandonCountdown(), 1.0f);
    vehicle->exit(0);
    // A living soldier within the vehicle's radius keeps it too.
    vehicle->runPeriodicCheck(0.5f);
    vehicle->runPeriodicCheck(0.5f);
    EXPECT_EQ(m_server->damages.size(), 2u);
    // Three things are needed for the soldier to count: his player is alive, he stands at the
    // vehicle, and the player manager knows the player.
    driver->setAlive(true);
    soldier->setAbsolutePosition(vehicle->getAbsolutePosition());
    playerManager->addPlayer(driver);
    vehicle->runPeriodicCheck(0.5f);
    // Taken out again before the checks, because the manager must not keep a player whom the
    // fixture releases.
    playerManager->removePlayer(driver);
    EXPECT_EQ(m_server->damages.size(), 2u);
    EXPECT_FLOAT_EQ(vehicle->getAbandonCountdown(), 1.0f);
    soldier->exit(0);
}

TEST_F(VehicleTest, TheUpdateChecksEveryHalfSecondOfAccumulatedTime)
{
    PlayerControlObject* vehicle = pco(place(vehicleWith({}), Vec3(10, 0, 10)));
    ASSERT_NE(vehicle, nullptr);
    vehicle->setAbandonTime(0.0f);
    // Fourteen frames make 14 / 30 = 0.467 seconds, which is short of the half second. The
    // fifteenth reaches it and runs the check, and with an abandon time of 0 the very first check
    // does damage.
    for (int i = 0; i < 14; ++i)
        vehicle->updateInGroup(1.0f / 30.0f, 0);
    EXPECT_TRUE(m_server->damages.empty());
    vehicle->updateInGroup(1.0f / 30.0f, 0);
    ASSERT_EQ(m_server->damages.size(), 1u);
    // The time is a sum of fifteen rounded frame times, so the comparison allows a small error.
    EXPECT_NEAR(m_server->damages[0].damage, 0.5f, 1e-5f);
}

TEST_F(VehicleTest, ASubmarineBetweenPeriscopeAndMaximumDepthLosesOxygenOnly)
{
    // usage 0.5, fill 1, oxygen damage 7, periscope 1..2, maximum 10, depth damage 9.
    std::string sub = vehicleWith({}, {"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.mass 1",
                                       "ObjectTemplate.submarineData 0.5 1 7 1 2 10 9"});
    PlayerControlObject* vehicle = pco(place(sub, Vec3(20, 0, 20)));
    ASSERT_NE(vehicle, nullptr);
    IPhysicsNode* node = physicsNodeOf(vehicle);
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(vehicle->getOxygen(), 1.0f);
    // A depth of 5 lies below the periscope range of 1 to 2 and above the maximum of 10. The check
    // uses 0.5 oxygen a second for half a second, so 1.0 falls to 0.75.
    node->setDepthInWater(5.0f);
    m_server->damages.clear();
    vehicle->runPeriodicCheck(0.5f);
    EXPECT_FLOAT_EQ(vehicle->getOxygen(), 0.75f);
    for (const auto& d : m_server->damages)
        EXPECT_NE(d.object, vehicle) << "no depth damage above the maximum depth";
    // At 12 the maximum of 10 is passed, and half a second at 9 a second gives 4.5. Oxygen only
    // falls from 0.75 to 0.5, so running out of air plays no part.
    node->setDepthInWater(12.0f);
    vehicle->runPeriodicCheck(0.5f);
    bool depthDamage = false;
    // Looks for one record with exactly this amount on the vehicle, whatever other records the
    // same check may add. The value 4.5 has an exact float form, so it can be compared directly.
    for (const auto& d : m_server->damages)
        depthDamage = depthDamage || (d.object == vehicle && d.damage == 4.5f);
    EXPECT_TRUE(depthDamage);
}

// Destruction has two stages: the armor reaches zero while the crew is still inside, and the next
// group update puts them out and reports them to the game. The test checks both sides of that
// boundary.
TEST_F(VehicleTest, ADestroyedVehicleEjectsItsCrewOnceAndHandsTheSoldierToTheGame)
{
    PlayerControlObject* vehicle =
        pco(place(vehicleWith({}, {"ObjectTemplate.hasArmor 1", "ObjectTemplate.hitPoints 120"}), Vec3(30, 0, 30)));
    ASSERT_NE(vehicle, nullptr);
    TWSoldier* soldier = createSoldier(Vec3(32, 0, 30));
    TWPlayer* driver = vehiclePlayer(1);
    soldier->enter(driver, 0);
    vehicle->enter(driver, 0);
    // Without a seat part the soldier hangs directly under the vehicle; the seat test further down
    // shows the other case.
    ASSERT_EQ(soldier->getParent(), vehicle);
    auto* armor = static_cast<IArmor*>(vehicle->getComponent(c_iidArmor, c_iidArmor));
    ASSERT_NE(armor, nullptr);
    armor->setHitPoints(0.0f);
    // Still inside for the game's damage rules, which kill the crew in this tick...
    EXPECT_TRUE(vehicle->isOccupied());
    EXPECT_EQ(driver->getVehicle(), vehicle);
    EXPECT_TRUE(m_server->removed.empty());
    // ... and out at the end of the tick.
    objectManager->updateGroup(1.0f / 30.0f, 0, 0);
    EXPECT_FALSE(vehicle->isOccupied());
    EXPECT_EQ(soldier->getParent(), nullptr);
    // The game is told two separate things: which player died in the vehicle, and which soldier
    // object has to go.
    EXPECT_EQ(m_server->killedInVehicles, (std::vector<IPlayer*>{driver}));
    EXPECT_EQ(m_server->removed, (std::vector<IObject*>{soldier}));
    // A second event finds the position empty.
    vehicle->handleEvent(21, nullptr);
    // The counts stay at one because the crew has already been put out; otherwise the same death
    // would be reported twice.
    EXPECT_EQ(m_server->killedInVehicles.size(), 1u);
    EXPECT_EQ(m_server->removed.size(), 1u);
    soldier->exit(0);
}

TEST_F(VehicleTest, APositionNetworkableCarriesNothing)
{
    RefPtr<PlayerControlObjectNetworkable> networkable(new PlayerControlObjectNetworkable());
    // A null object is accepted, so the networkable can be tested without a vehicle.
    EXPECT_TRUE(networkable->setObject(nullptr));
    EXPECT_EQ(networkable->getMinimumBitSize(), 0);
    BitStream stream(64);
    // Even with each bit of the mask set the write succeeds and moves the stream by nothing, which
    // agrees with the minimum size of 0.
    EXPECT_TRUE(networkable->writeState(&stream, nullptr, 0xFFFFFFFFu, 0, false));
    EXPECT_EQ(stream.getBitPosition(), 0u);
}

// ---- seats ----

TEST_F(VehicleTest, SeatFlagsAccumulateAndSaveOneLineEach)
{
    std::string name = makeTemplate("SeatObject", {"ObjectTemplate.seatFlags c_SeatShowHalfBodySoldier",
                                                   "ObjectTemplate.seatFlags c_SeatShowHeadOfSoldier"});
    // Two seatFlags lines add up to 5, so the second joins the first and does not replace it. The
    // save splits the sum back into one named line for each flag.
    EXPECT_EQ(halvo::test::line("ObjectTemplate.seatFlags"), "5");
    EXPECT_EQ(halvo::test::line("ObjectTemplate.leftAngleMultiplier"), "0.6");
    EXPECT_EQ(halvo::test::line("ObjectTemplate.downAngleMultiplier"), "0.4");
    std::string saved = vehicleSaved(objectTemplateManager->getTemplateByName(name));
    EXPECT_NE(saved.find("ObjectTemplate.seatFlags c_SeatShowHalfBodySoldier\n"
                         "ObjectTemplate.seatFlags c_SeatShowHeadOfSoldier\n"),
              std::string::npos)
        << saved;
    // Being outside gives no pose bits of its own; they come from the flags that say how the
    // soldier is shown.
    EXPECT_EQ(SeatObject::poseFlags(c_SeatIsOutside), 0);
    EXPECT_EQ(SeatObject::poseFlags(c_SeatIsOutside | c_SeatShowStandingSoldier), 24);
}

TEST_F(VehicleTest, ASeatHoldsTheSoldierCountedAndLetsHimGo)
{
    std::string seat = makeTemplate("SeatObject", {"ObjectTemplate.seatFlags c_SeatIsOutside"});
    std::string root = vehicleWith({{seat, Vec3(0, 1, -1)}});
    PlayerControlObject* vehicle = pco(place(root, Vec3(50, 0, 50)));
    ASSERT_NE(vehicle, nullptr);
    TWSoldier* soldier = createSoldier(Vec3(52, 0, 50));
    TWPlayer* driver = vehiclePlayer(1);
    soldier->enter(driver, 0);
    vehicle->enter(driver, 0);
    auto* seatObject = dynamic_cast<SeatObject*>(vehicle->getFirstChild());
    ASSERT_NE(seatObject, nullptr);
    EXPECT_EQ(seatObject->getSeatedSoldier(), soldier);
    // With a seat present the soldier becomes the seat's child and not the vehicle's, so he
    // follows the seat's own place.
    EXPECT_EQ(soldier->getParent(), seatObject);
    vehicle->exit(0);
    EXPECT_EQ(seatObject->getSeatedSoldier(), nullptr);
    EXPECT_EQ(soldier->getParent(), nullptr);
    // Leaving detaches him without marking him for removal; he has to live on as the player's
    // soldier.
    EXPECT_EQ(soldier->getFlags() & OFRemoved, 0u);
    soldier->exit(0);
}

// A part the position steers and a spawn point it switches off while
// occupied may be deleted on their own: entering, input and leaving pass
// them by.
TEST_F(VehicleTest, APartOrSpawnPointDeletedOnItsOwnIsPassedBy)
{
    std::string part = makeTemplate("RotationalBundle", {});
    IObjectTemplate* pointTemplate = objectTemplateManager->createTemplateByClassName("SpawnPoint", vehicleName("Point"));
    ASSERT_NE(pointTemplate, nullptr);
    // Makes sure that the class name led to the game's own spawn point class, since another class
    // would make the test pass without touching the case it is for.
    ASSERT_EQ(pointTemplate->getClassId(), uint32_t(c_templateClassGameSpawnPoint));
    std::string root = vehicleWith({{part, Vec3(0, 1, 0)}, {pointTemplate->getName(), Vec3(2, 0, 0)}},
                                   {"ObjectTemplate.disableSpawnPointsOnEnter 1"});
    PlayerControlObject* vehicle = pco(place(root, Vec3(60, 0, 60)));
    ASSERT_NE(vehicle, nullptr);
    // The children are collected before the first one is removed, so the sibling chain is not
    // walked while it is being taken apart.
    std::vector<IObject*> children;
    for (IObject* child = vehicle->getFirstChild(); child != nullptr; child = child->getNextSibling())
        children.push_back(child);
    ASSERT_EQ(children.size(), 2u);
    for (IObject* child : children)
        child->removeFromWorld();
    // After this the part and the spawn point are gone, and the pointers in children must not be
    // followed.
    objectManager->processRemovalList();
    TWSoldier* soldier = createSoldier(Vec3(62, 0, 60));
    TWPlayer* driver = gamePlayer();
    ASSERT_NE(driver, nullptr);
    soldier->enter(driver, 0);
    // Three calls could still reach the deleted objects: entering switches spawn points off, input
    // steers parts, and leaving undoes the entry. The test passes when none of them stumbles and
    // the player ends up in his soldier again.
    vehicle->enter(driver, 0);
    EXPECT_EQ(driver->getVehicle(), vehicle);
    io::PlayerInput input;
    vehicle->handlePlayerInput(driver, &input, 1.0f / 30.0f);
    vehicle->exit(0);
    EXPECT_EQ(driver->getVehicle(), soldier);
    soldier->exit(0);
}

// ---- the wreck level ----

TEST_F(VehicleTest, TheWreckLevelFollowsTheArmorOfItsPosition)
{
    std::string selector = vehicleName("Sel");
    // The selector has to exist before the LodObject template names it. One distance and a
    // destroyed level go with three levels: 0 near, 1 far and 2 for the wreck.
    halvo::test::runConsole("LodSelectorTemplate.create DistCompareSelector2 " + selector +
                            "\nLodSelectorTemplate.addLodDistance 50\nLodSelectorTemplate.hasDestroyedLod 1");
    std::string level = makeTemplate("Bundle", {});
    std::string lod = makeTemplate("LodObject", {"ObjectTemplate.lodSelector " + selector,
                                                 "ObjectTemplate.addTemplate " + level,
                                                 "ObjectTemplate.addTemplate " + level,
                                                 "ObjectTemplate.addTemplate " + level});
    std::string root = vehicleWith({{lod, Vec3()}}, {"ObjectTemplate.hasArmor 1", "ObjectTemplate.hitPoints 120"});
    PlayerControlObject* vehicle = pco(place(root, Vec3(60, 0, 60)));
    ASSERT_NE(vehicle, nullptr);
    auto* holder = static_cast<ILodObject*>(vehicle->getFirstChild()->queryInterface(ILodObject::c_iid));
    ASSERT_NE(holder, nullptr);
    ILodSelector* s = holder->getLodSelector();
    ASSERT_NE(s, nullptr);
    // The camera stands 1 metre away, well inside the 50 metre distance, so distance alone would
    // choose level 0 and a 2 can come only from the armor.
    objectManager->getCamera()->setAbsolutePosition(Vec3(60, 0, 61));
    lodDistanceSelectionEnabled = 1;
    auto* armor = static_cast<IArmor*>(vehicle->getComponent(c_iidArmor, c_iidArmor));
    ASSERT_NE(armor, nullptr);
    armor->setCanBeRepairedAndDestroyed(true);
    armor->setHitPoints(0.0f);
    EXPECT_TRUE(s->isDestroyed());
    EXPECT_EQ(s->getLodLevel(vehicle->getFirstChild()), 2);
    // Any return to positive hit points must bring the normal levels back, so the wreck state
    // follows the armor in both directions.
    armor->setHitPoints(10.0f);
    EXPECT_FALSE(s->isDestroyed());
    EXPECT_EQ(s->getLodLevel(vehicle->getFirstChild()), 0);
}

// A switched level (the interior) shows while a human sits inside; an AI
// driver leaves it as it is.
TEST_F(VehicleTest, AHumanDriverSwitchesTheInteriorLevelAndAnAiDriverDoesNot)
{
    std::string selector = vehicleName("Switch");
    // One comparison at 0.5 separates two levels: a compare value of 0 selects level 0, and a
    // value above 0.5 selects level 1.
    halvo::test::runConsole("LodSelectorTemplate.create DistCompareSelector " + selector +
                            "\nLodSelectorTemplate.addLodComparison 0.5");
    std::string level = makeTemplate("Bundle", {});
    std::string lod = makeTemplate("LodObject", {"ObjectTemplate.lodSelector " + selector,
                                                 "ObjectTemplate.addTemplate " + level,
                                                 "ObjectTemplate.addTemplate " + level});
    // The switched object lies one level deeper, below a bundle, so entering has to search the
    // whole tree under the position and not just its direct children.
    std::string body = makeTemplate("Bundle", {"ObjectTemplate.addTemplate " + lod});
    PlayerControlObject* vehicle = pco(place(vehicleWith({{body, Vec3()}}), Vec3(70, 10, 70)));
    ASSERT_NE(vehicle, nullptr);
    IObject* interior = vehicle->getFirstChild()->getFirstChild();
    auto* holder = queryInterfaceAs<ILodObject>(interior);
    ASSERT_NE(holder, nullptr);
    ILodSelector* s = holder->getLodSelector();
    ASSERT_NE(s, nullptr);
    for (bool ai : {false, true}) {
        TWSoldier* soldier = createSoldier(Vec3(72, 10, 70));
        TWPlayer* driver = vehiclePlayer(1);
        // The flag is set before he enters, because the level is switched on entering.
        if (ai)
            driver->setFlags(c_playerIsAi);
        soldier->enter(driver, 0);
        vehicle->enter(driver, 0);
        ASSERT_TRUE(vehicle->isOccupied());
        EXPECT_EQ(s->getLodLevel(interior), ai ? 0 : 1) << ai;
        vehicle->exit(0);
        EXPECT_EQ(s->getLodLevel(interior), 0) << ai;
        // An empty vehicle has its compare value back at 0, so the next driver starts from the
        // closed state.
        EXPECT_FLOAT_EQ(s->getCompareValue(), 0.0f);
        soldier->exit(0);
    }
}

// A crew leaving a submarine's position leaves no dive set on its floats; a
// position that is no submarine's keeps it.
TEST_F(VehicleTest, LeavingASubmarinePositionLevelsItsFloats)
{
    // The limits of 30 degrees either way leave room for the 20 degrees the test sets.
    std::string ballast = makeTemplate("FloatingBundle", {"ObjectTemplate.setMinRotation 0/-30/0", "ObjectTemplate.setMaxRotation 0/30/0"});
    for (bool sub : {true, false}) {
        std::string root = vehicleWith({{ballast, Vec3(0, -1, 0)}},
                                       {"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.mass 1",
                                        sub ? "ObjectTemplate.subPos 1" : "rem"});
        PlayerControlObject* vehicle = pco(place(root, Vec3(sub ? 80.0f : 90.0f, 10, 80)));
        ASSERT_NE(vehicle, nullptr);
        auto* bundle = dynamic_cast<FloatingBundle*>(vehicle->getFirstChild());
        ASSERT_NE(bundle, nullptr);
        auto* node = dynamic_cast<PhysicsFloatingBundle*>(physicsNodeOf(bundle));
        ASSERT_NE(node, nullptr);
        TWSoldier* soldier = createSoldier(Vec3(sub ? 82.0f : 92.0f, 10, 80));
        TWPlayer* driver = vehiclePlayer(1);
        soldier->enter(driver, 0);
        vehicle->enter(driver, 0);
        // The rotation is set by hand, and an update of zero seconds hands it to the physics node
        // without moving it any further. The sign turns on the way: a rotation of -20 is a dive of
        // 20.
        bundle->rotationState().rotation.y = -20.0f;
        bundle->updateInGroup(0.0f, 0);
        EXPECT_FLOAT_EQ(node->m_dive, 20.0f);
        vehicle->exit(0);
        EXPECT_FLOAT_EQ(bundle->getRotation().y, sub ? 0.0f : -20.0f);
        EXPECT_FLOAT_EQ(bundle->getDive(), sub ? 0.0f : 20.0f);
        // No update runs between the exit and this line, so leaving has to reset the physics node
        // itself as well as the rotation. For a position that is no submarine's, all three values
        // stay as they were.
        EXPECT_FLOAT_EQ(node->m_dive, sub ? 0.0f : 20.0f);
        soldier->exit(0);
    }
}

// The HUD's wanted depth is minus the dive of the boat's first float; a boat
// without floats (or no boat) wants none.
TEST_F(VehicleTest, TheWantedDepthIsMinusTheFirstFloatsDive)
{
    std::string ballast = makeTemplate("FloatingBundle", {"ObjectTemplate.setMinRotation 0/-30/0", "ObjectTemplate.setMaxRotation 0/30/0"});
    const std::vector<std::string> mobile = {"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.mass 1"};
    PlayerControlObject* boat = pco(place(vehicleWith({{ballast, Vec3(0, -1, 0)}, {ballast, Vec3(0, -1, 2)}}, mobile), Vec3(80, 10, 80)));
    PlayerControlObject* raft = pco(place(vehicleWith({}, mobile), Vec3(90, 10, 80)));
    ASSERT_TRUE(boat != nullptr && raft != nullptr);
    auto* first = dynamic_cast<FloatingBundle*>(boat->getFirstChild());
    ASSERT_NE(first, nullptr);
    auto* second = dynamic_cast<FloatingBundle*>(first->getNextSibling());
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(tovi::tw::floatsWantedDepth(boat), 0.0f);
    // The floats get different dives, 20 and 5, so the answer of -20 shows that the first one
    // alone counts; a sum would give -25 and an average -12.5.
    first->rotationState().rotation.y = -20.0f;
    first->updateInGroup(0.0f, 0);
    second->rotationState().rotation.y = -5.0f;
    second->updateInGroup(0.0f, 0);
    EXPECT_FLOAT_EQ(tovi::tw::floatsWantedDepth(boat), -20.0f);
    EXPECT_FLOAT_EQ(tovi::tw::floatsWantedDepth(raft), 0.0f);
    EXPECT_FLOAT_EQ(tovi::tw::floatsWantedDepth(nullptr), 0.0f);
}

// ---- area objects ----

TEST_F(VehicleTest, AnAreaBoxGrowsByTwiceTheRadiusAwayFromZero)
{
    // A negative radius is stored by its size, so -1 is read back and saved as 1.
    std::string name = makeTemplate("AreaObject", {"ObjectTemplate.triggerRadius -1", "ObjectTemplate.addLinePoint 10/-4"});
    auto* t = dynamic_cast<AreaObjectTemplate*>(objectTemplateManager->getTemplateByName(name));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(halvo::test::line("ObjectTemplate.triggerRadius"), "1");
    // Twice the radius of 1 is added on the side away from zero: x goes from 10 to 12 and z from
    // -4 to -6. The border belongs to the box, and 12.1 lies just outside it.
    EXPECT_TRUE(t->boxContains(Vec3(12, 0, -6)));
    EXPECT_FALSE(t->boxContains(Vec3(12.1f, 0, -6)));
    // The line points carry no height, yet the box also reaches 2 below zero in y.
    EXPECT_EQ(t->getBoxMin().y, -2.0f);
    std::string saved = vehicleSaved(t);
    EXPECT_NE(saved.find("ObjectTemplate.triggerRadius 1\nObjectTemplate.addLinePoint 10/-4\n"), std::string::npos)
        << saved;
}

TEST_F(VehicleTest, AnAreaPlaysOnlyWithinItsRadiusOfAPolygonOfThreeOrMore)
{
    std::string two = makeTemplate("AreaObject", {"ObjectTemplate.triggerRadius 5", "ObjectTemplate.addLinePoint 0/0",
                                                  "ObjectTemplate.addLinePoint 10/0"});
    // The point 10/0 is given twice on purpose. It makes a segment of no length, which the search
    // for the nearest point has to survive; the last check of the test looks for the NaN it could
    // cause.
    std::string square = makeTemplate("AreaObject", {"ObjectTemplate.triggerRadius 5", "ObjectTemplate.addLinePoint 0/0",
                                                     "ObjectTemplate.addLinePoint 10/0",
                                                     "ObjectTemplate.addLinePoint 10/0",
                                                     "ObjectTemplate.addLinePoint 10/10",
                                                     "ObjectTemplate.addLinePoint 0/10"});
    auto* line = dynamic_cast<AreaObject*>(place(two, Vec3(100, 0, 100)));
    auto* area = dynamic_cast<AreaObject*>(place(square, Vec3(100, 0, 100)));
    ASSERT_TRUE(line != nullptr && area != nullptr);
    // The area placed last is the current one.
    EXPECT_EQ(currentAreaObject(), area);
    IObject* camera = objectManager->getCamera();
    // Relative to the areas the camera is at 5/2, which is 2 metres from the side between 0/0 and
    // 10/0. Two points are no polygon, so the line keeps its state; the square plays at the
    // nearest point, 5/0, or 105/0/100 in the world.
    camera->setAbsolutePosition(Vec3(105, 0, 102));
    AreaObject::SoundState before = line->getSoundState();
    line->handleFrameUpdate();
    EXPECT_EQ(line->getSoundState(), before);
    area->handleFrameUpdate();
    EXPECT_EQ(area->getSoundState(), AreaObject::SSPlaying);
    EXPECT_EQ(area->getSoundMatrix().getTranslation(), Vec3(105, 0, 100));
    // Exactly at the radius (from the closing segment's side) starts nothing.
    camera->setAbsolutePosition(Vec3(95, 0, 105));
    area->handleFrameUpdate();
    EXPECT_EQ(area->getSoundState(), AreaObject::SSStopped);
    camera->setAbsolutePosition(Vec3(95.5f, 0, 105));
    area->handleFrameUpdate();
    EXPECT_EQ(area->getSoundState(), AreaObject::SSPlaying);
    EXPECT_FALSE(std::isnan(area->getSoundMatrix().getTranslation().x));
}

TEST_F(VehicleTest, AddAbsolutePointTakesTheCameraOffsetOfTheActiveAreaObject)
{
    std::string name = makeTemplate("AreaObject", {"ObjectTemplate.triggerRadius 1"});
    auto* area = dynamic_cast<AreaObject*>(place(name, Vec3(200, 3, 200)));
    ASSERT_NE(area, nullptr);
    objectManager->getCamera()->setAbsolutePosition(Vec3(204, 9, 198));
    // The console's "Object." commands work on the active object. It is cleared before the checks,
    // so a failed assertion cannot leave it set.
    objectManager->setActiveObject(area);
    halvo::test::runConsole("Object.addAbsolutePoint");
    objectManager->setActiveObject(nullptr);
    ASSERT_EQ(area->areaTemplate()->getLinePoints().size(), 1u);
    // The point is the camera minus the area, 204 - 200 = 4 and 198 - 200 = -2. Its y holds the
    // world's z, and the height difference is dropped.
    EXPECT_EQ(area->areaTemplate()->getLinePoints()[0].x, 4.0f);
    EXPECT_EQ(area->areaTemplate()->getLinePoints()[0].y, -2.0f);
    EXPECT_EQ(halvo::test::line("Object.renderLines"), "0");
    halvo::test::runConsole("Object.renderLines 1");
    EXPECT_TRUE(areaRenderLines());
}

// ---- sonars ----

TEST_F(VehicleTest, AnActiveSonarPingsFasterTheNearerAnEnemyPassiveSonarIs)
{
    std::string active = makeTemplate("SonarObject", {"ObjectTemplate.scanForEnemySonars 1",
                                                      "ObjectTemplate.detectionRadius 50"});
    std::string passive = makeTemplate("SonarObject", {});
    std::string hunter =
        vehicleWith({{active, Vec3()}}, {"ObjectTemplate.hasArmor 1", c_vehicleCollides[0], c_vehicleCollides[1]});
    std::string target =
        vehicleWith({{passive, Vec3()}}, {"ObjectTemplate.hasArmor 1", c_vehicleCollides[0], c_vehicleCollides[1]});
    struct Case {
        float distance;
        int32_t targetTeam;
        float interval; // 0: no ping
    };
    // The interval is 2 seconds times distance over radius, and never less than 0.4: 50 gives 2.0,
    // 25 gives 1.0, 10 gives 0.4, and 5 would give 0.2 but is held at 0.4. A target of the
    // hunter's own team gives no ping. The radius itself still counts as heard.
    const Case cases[] = {{50.0f, 2, 2.0f}, {25.0f, 2, 1.0f}, {10.0f, 2, 0.4f}, {5.0f, 2, 0.4f}, {10.0f, 1, 0.0f}};
    float x = 1000.0f;
    for (const Case& c : cases) {
        // Earlier pairs stay in the world, so each new pair moves 200 metres on, beyond the 50
        // metre radius. The fifth pair ends at x = 2010, just inside the 2048 metre grid, so
        // another case needs a smaller step or another start.
        x += 200.0f;
        PlayerControlObject* own = pco(place(hunter, Vec3(x, 10, 1000)));
        PlayerControlObject* enemy = pco(place(target, Vec3(x + c.distance, 10, 1000)));
        ASSERT_TRUE(own != nullptr && enemy != nullptr);
        own->addOccupant(1);
        enemy->addOccupant(c.targetTeam);
        // The enemy's sonar counts only while a player sits above it.
        findSonarObject(enemy)->setFlags(OFInUpdateList, 0);
        auto* sonar = dynamic_cast<SonarObject*>(findSonarObject(own));
        ASSERT_NE(sonar, nullptr);
        sonar->scan();
        EXPECT_EQ(sonar->getPingCount(), c.interval == 0.0f ? 0 : 1) << c.distance;
        EXPECT_NEAR(sonar->getPingTimer(), c.interval, 1e-5f) << c.distance;
    }
}

TEST_F(VehicleTest, ASonarWithoutADetectionRadiusHearsNothing)
{
    std::string deaf = makeTemplate("SonarObject", {"ObjectTemplate.scanForEnemySonars 1",
                                                    "ObjectTemplate.detectionRadius 0"});
    auto* sonar = dynamic_cast<SonarObject*>(place(deaf, Vec3(600, 0, 600)));
    ASSERT_NE(sonar, nullptr);
    // The list starts with an old entry to show that collecting empties it first, even when the
    // radius of 0 means nothing can be heard.
    std::vector<SonarContact> contacts{{nullptr, 1.0f}};
    sonar->collectContacts(contacts);
    EXPECT_TRUE(contacts.empty());
    sonar->scan();
    EXPECT_EQ(sonar->getPingCount(), 0);
}

// ---- what areas and sonars tell their sounds ----

std::vector<std::string>& told()
{
    static std::vector<std::string> log;
    return log;
}

// A sound that plays nothing and writes its start, stop and parameter calls to the log, in order.
// Calls that no test asks about do nothing.
class TellingSound final : public SoundObject {
public:
    void addScript(SoundScript*) override {}
    void attach(IObject*) override {}
    void start() override { told().push_back("start"); }
    void stop() override { told().push_back("stop"); }
    void restart() override {}
    void setParameter(int32_t index, float value) override
    {
        told().push_back("parameter " + std::to_string(index) + " " + std::to_string(value));
    }
    void attachToListener() override {}
    void setMatrix(const Mat4* matrix) override { m_matrix = matrix; }
    // Points at the owner's matrix and holds no copy, so the test can compare addresses; it is
    // valid only as long as the owner lives.
    const Mat4* m_matrix = nullptr;
};

// While sound objects come from the maker, templates' scripts load as blanks.
struct TellingSounds {
    TellingSounds()
    {
        setSoundScriptLoader([](const std::string&) { return new SoundScript(); });
        setSoundObjectMaker([]() -> SoundObject* { return new TellingSound(); });
        told().clear();
    }
    ~TellingSounds()
    {
        setSoundScriptLoader(nullptr);
        setSoundObjectMaker(nullptr);
    }
};

// The area's sounds play at its sound matrix: started each frame the camera
// is within the radius, stopped each frame it is not; silent after init.
TEST_F(VehicleTest, AnAreaStartsItsSoundsAtTheNearestPointAndStopsThemOutside)
{
    TellingSounds sounds;
    std::string name = makeTemplate("AreaObject", {"ObjectTemplate.triggerRadius 5", "ObjectTemplate.addLinePoint 0/0",
                                                   "ObjectTemplate.addLinePoint 10/0", "ObjectTemplate.addLinePoint 10/10",
                                                   "ObjectTemplate.loadSoundScript objects/shore/surf.ssc"});
    auto* area = dynamic_cast<AreaObject*>(place(name, Vec3(300, 0, 300)));
    ASSERT_NE(area, nullptr);
    auto* sound = dynamic_cast<TellingSound*>(area->getSoundObject());
    ASSERT_NE(sound, nullptr);
    // The sound holds the address of the area's matrix, so moving the matrix moves the sound
    // without another call.
    EXPECT_EQ(sound->m_matrix, &area->getSoundMatrix());
    EXPECT_EQ(told(), (std::vector<std::string>{"start", "stop"})) << "made playing, silenced by init";
    told().clear();
    IObject* camera = objectManager->getCamera();
    // Relative to the area the camera is at 4/1, 1 metre from the first side, so the nearest point
    // is 4/0. The next position, 50/50, is far outside the radius of 5 and stops the sound.
    camera->setAbsolutePosition(Vec3(304, 0, 301));
    area->handleFrameUpdate();
    EXPECT_EQ(area->getSoundMatrix().getTranslation(), Vec3(304, 0, 300));
    camera->setAbsolutePosition(Vec3(350, 0, 350));
    area->handleFrameUpdate();
    EXPECT_EQ(told(), (std::vector<std::string>{"start", "stop"}));
}

// The scans of the sonar test, heard: each ping sounds once, as loud as its
// strength (parameter 0 drives the ping's volume); no ping, no sound.
TEST_F(VehicleTest, ASonarPingSoundsAtItsStrength)
{
    // Declared first and so destroyed last; the sound objects made below have to be gone before
    // it, which the end of the test sees to.
    halvo::test::LoopbackSound sound;
    std::string active;
    {
        halvo::test::ScriptFiles scripts;
        // The patch ties the volume to parameter 0 in a straight line from 0 to 1, so the measured
        // level is in proportion to the ping's strength.
        scripts.put("objects/sonar/ping.ssc", "newPatch\nload ping.wav\nbeginEffect\ncontrolSource Extern 0\n"
                                              "controlDestination Volume\nenvelope Linear\nparam 0\nparam 1\nendEffect\n");
        active = makeTemplate("SonarObject", {"ObjectTemplate.scanForEnemySonars 1", "ObjectTemplate.detectionRadius 50",
                                              "ObjectTemplate.loadSoundScript objects/sonar/ping.ssc"});
    }
    std::string passive = makeTemplate("SonarObject", {});
    std::string hunter =
        vehicleWith({{active, Vec3()}}, {"ObjectTemplate.hasArmor 1", c_vehicleCollides[0], c_vehicleCollides[1]});
    std::string target =
        vehicleWith({{passive, Vec3()}}, {"ObjectTemplate.hasArmor 1", c_vehicleCollides[0], c_vehicleCollides[1]});
    struct Case {
        float distance;
        int32_t targetTeam;
        float strength; // 0: no ping
    };
    // The strength is the distance divided by the radius of 50: 25 gives 0.5 and 10 gives 0.2. The
    // full-strength case has to stay first, because its level is the measure for the others.
    const Case cases[] = {{50.0f, 2, 1.0f}, {25.0f, 2, 0.5f}, {10.0f, 2, 0.2f}, {10.0f, 1, 0.0f}};
    double fullLevel = 0.0;
    float x = 1000.0f;
    for (const Case& c : cases) {
        x += 200.0f;
        PlayerControlObject* own = pco(place(hunter, Vec3(x, 10, 1500)));
        PlayerControlObject* enemy = pco(place(target, Vec3(x + c.distance, 10, 1500)));
        ASSERT_TRUE(own != nullptr && enemy != nullptr);
        own->addOccupant(1);
        enemy->addOccupant(c.targetTeam);
        findSonarObject(enemy)->setFlags(OFInUpdateList, 0);
        auto* sonar = dynamic_cast<SonarObject*>(findSonarObject(own));
        ASSERT_NE(sonar, nullptr);
        ASSERT_NE(sonar->getSoundObject(), nullptr);
        // Tied to the listener, the ping's level does not change with the distance between the
        // sonar and the camera.
        sonar->getSoundObject()->attachToListener();
        // Also shows that the ping of the case before has died away and cannot add to the level
        // measured next.
        EXPECT_LT(sound.run(0.2f), 1e-3) << "a new sonar is silent";
        sonar->scan();
        EXPECT_EQ(sonar->getPingCount(), c.strength > 0.0f ? 1 : 0) << c.distance;
        const double level = sound.run(0.3f);
        if (c.strength == 0.0f) {
            EXPECT_LT(level, 1e-3) << c.distance;
            continue;
        }
        if (fullLevel == 0.0)
            fullLevel = level;
        EXPECT_GT(level, 0.01) << c.distance;
        // Comparing with the first case takes out the loudness of the sample itself, so only the
        // ratio has to match the strength.
        EXPECT_NEAR(level / fullLevel, c.strength, 0.05) << c.distance;
    }
    // The sound objects go with their objects, before the sound set-up.
    for (IObject* object : m_objects)
        object->destroy();
    m_objects.clear();
}

} // namespace
