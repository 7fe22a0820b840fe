// The goals of a round: control points' capture rules and groups, object
// spawners' slots and timer, supply depots' steps and stocks, and the
// control point's networkable.
#include <algorithm>
#include <memory>

#include "SoldierTestWorld.h"

#include "../Engine/World/TestPlayers.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldLookup.h"
#include "Engine/World/WorldManagers.h"
#include "TWSpawnSystem/SpawnServices.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerDamage.h"
#include "TWSpawnSystem/TWSpawnPointManager.h"
#include "WorldObjTemplTW/ControlPoint.h"
#include "WorldObjTemplTW/ControlPointNetworkable.h"
#include "WorldObjTemplTW/Flag.h"
#include "WorldObjTemplTW/GameObjectServices.h"
#include "WorldObjTemplTW/ObjectSpawner.h"
#include "WorldObjTemplTW/Objective.h"
#include "WorldObjTemplTW/ObjectiveNetworkable.h"
#include "WorldObjTemplTW/SupplyDepot.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::runConsole;
using halvo::test::toReader;

namespace {

constexpr float c_goalTick = 1.0f / 30.0f;

// Asks for the armor by the same id as class and as interface. The result is not checked, so pass
// objects that have armor: GoalMarker gets it from hasArmor 1, and the soldiers are given hit
// points through it.
IArmor* goalArmorOf(IObject* object) { return static_cast<IArmor*>(object->getComponent(c_iidArmor, c_iidArmor)); }

class GoalWorld : public halvo::test::SoldierWorld {
protected:
    GoalWorld()
    {
        // The old manager is kept so that the destructor can put it back; from here on, global
        // lookups of players see just those added through addPlayer.
        m_savedPlayers = playerManager;
        playerManager = &m_players;
        // The spawn point manager and the GoalMarker template are global and may be there from an
        // earlier test, so each is made only when it is not found.
        if (getSpawnPointManager() == nullptr)
            createSpawnPointManager(TWSpawnPointManager::c_classId);
        if (objectTemplateManager->getTemplateByName("GoalMarker") == nullptr)
            runConsole("ObjectTemplate.create SimpleObject GoalMarker\nObjectTemplate.hasArmor 1\n"
                       "ObjectTemplate.hitPoints 100\nObjectTemplate.maxHitPoints 100");
        // Group 6 is the one ControlPointTest::point names in its template, so m_group->team shows
        // what a control point does to its group. It starts at team 0 and open to a change of
        // team.
        m_group = getSpawnPointManager()->getOrCreateGroup(6);
        m_group->team = 0;
        m_group->enableToChangeTeam = true;
    }
    ~GoalWorld() override
    {
        // The global pointer must leave m_players before that member is destroyed, which happens
        // right after this body. Removing group 6 lets the next fixture start with a fresh one.
        playerManager = m_savedPlayers;
        getSpawnPointManager()->removeGroup(6);
    }

    // A new template of the class, named apart from every earlier one, with the lines run on it.
    template <class T>
    T* makeTemplate(const std::string& className, const std::string& lines = std::string())
    {
        // The counter is raised before use, so after the call s_templates still holds the number
        // in the newest name. With the counter at 4, a Flag becomes GoalFlag5, and a caller can
        // rebuild that name until another template is made.
        std::string name = "Goal" + className + std::to_string(++s_templates);
        // The created template stays the active one, so the added lines, and console queries a
        // test makes afterwards, act on it.
        runConsole("ObjectTemplate.create " + className + " " + name + "\n" + lines);
        // Gives null when the template is missing or is not a T; place would then dereference
        // null, so className and T have to match.
        return dynamic_cast<T*>(objectTemplateManager->getTemplateByName(name));
    }

    template <class O>
    O* place(IObjectTemplate* t, const Vec3& position)
    {
        // The position is set before init, so whatever init does already sees the object at its
        // final place.
        IObject* object = t->createObject();
        object->setAbsolutePosition(position);
        object->init();
        // Entered in m_objects for the world to remove. A test that destroys the object itself has
        // to take it out of the list first.
        m_objects.push_back(object);
        return dynamic_cast<O*>(object);
    }

    IObject* marker(const Vec3& position)
    {
        // Markers share one template of 100 hit points, so 50 damage halves one and 1000 surely
        // wrecks it.
        return place<IObject>(objectTemplateManager->getTemplateByName("GoalMarker"), position);
    }

    // A living player of the team controlling a marker (or the object given) at the position.
    halvo::test::StandInPlayer* addPlayer(int32_t team, const Vec3& position, IObject* object = nullptr)
    {
        // m_owned keeps the player alive while m_players holds a bare pointer. The pointer stays
        // valid when the vector grows, since the player itself lives on the heap. The size is read
        // before the push, so the first player is P0.
        m_owned.push_back(std::make_unique<halvo::test::StandInPlayer>("P" + std::to_string(m_owned.size())));
        halvo::test::StandInPlayer* player = m_owned.back().get();
        player->gameTeam = team;
        player->alive = true;
        // The position matters only when no object is given; a given object stays where it stands.
        player->vehicle = object != nullptr ? object : marker(position);
        m_players.addPlayer(player);
        return player;
    }

    // Goes through update, as the control point and spawner tests need. Depots, objectives and
    // flags are advanced by updateInGroup instead.
    static void tick(IObject* object, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            object->update(c_goalTick);
    }

    // Shared by the whole run and by all template classes, because templates outlive a fixture and
    // a name used twice would clash with the earlier one.
    static inline int s_templates = 0;
    halvo::test::StandInPlayerManager m_players;
    std::vector<std::unique_ptr<halvo::test::StandInPlayer>> m_owned;
    IPlayerManager* m_savedPlayers = nullptr;
    SpawnGroup* m_group = nullptr;
};

// ---- control points ----

class ControlPointTest : public GoalWorld {
protected:
    ControlPoint* point(const std::string& lines)
    {
        // The caller's lines come after the group id, so a test can add to the template or
        // override what is set here.
        auto* t = makeTemplate<ControlPointTemplate>("ControlPoint", "ObjectTemplate.spawnGroupId 6\n" + lines);
        return place<ControlPoint>(t, Vec3(0, 0, 0));
    }
};

TEST_F(ControlPointTest, TemplateCommandsKeepDefaultsAndFirstGeometry)
{
    makeTemplate<ControlPointTemplate>("ControlPoint");
    EXPECT_EQ(runConsole("ObjectTemplate.radius"), "10");
    EXPECT_EQ(runConsole("ObjectTemplate.timeToGetControl"), "5");
    EXPECT_EQ(runConsole("ObjectTemplate.loseControlWhenEnemyClose"), "1");
    EXPECT_EQ(runConsole("ObjectTemplate.minNrToTakeControl"), "1");
    EXPECT_EQ(runConsole("ObjectTemplate.spawnGroupId"), "-1");
    // One command fills the values of both teams. The geometry commands after it come out of order
    // and name team 1 twice: A stays and C is ignored, while team 0, which was not given, reads as
    // an empty string.
    runConsole("ObjectTemplate.setAreaValue 3");
    EXPECT_EQ(runConsole("ObjectTemplate.areaValueTeam1"), "3");
    EXPECT_EQ(runConsole("ObjectTemplate.areaValueTeam2"), "3");
    runConsole("ObjectTemplate.setTeamGeometry 2 B\nObjectTemplate.setTeamGeometry 1 A\n"
               "ObjectTemplate.setTeamGeometry 1 C");
    auto* t = dynamic_cast<ControlPointTemplate*>(getActiveTemplate(ControlPointTemplate::c_classId));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->teamGeometry(1), "A");
    EXPECT_EQ(t->teamGeometry(2), "B");
    EXPECT_EQ(t->teamGeometry(0), "");
}

TEST_F(ControlPointTest, TwoAttackingTeamsChangeNothing)
{
    // Team 1 outnumbers team 2 by two to one, yet superior numbers decide nothing: with both teams
    // inside the radius the timer stays at its full 5 s and no team is taking the point.
    ControlPoint* p = point("");
    addPlayer(1, Vec3(1, 0, 0));
    addPlayer(1, Vec3(0, 0, 1));
    addPlayer(2, Vec3(-1, 0, 0));
    tick(p, 10);
    EXPECT_EQ(p->getStatus(), ControlPoint::CPSNeutral);
    EXPECT_EQ(p->getTakingTeam(), 0);
    EXPECT_FLOAT_EQ(p->getGetControlTimer(), 5.0f);
}

TEST_F(ControlPointTest, TooFewAttackersRestartEveryTick)
{
    ControlPoint* p = point("ObjectTemplate.minNrToTakeControl 2");
    addPlayer(2, Vec3(1, 0, 0));
    // 40 ticks are 1.33 s, so a running timer would read about 3.67. Reading 5 shows that one
    // attacker, where two are needed, never gets a countdown going.
    tick(p, 40);
    EXPECT_FLOAT_EQ(p->getGetControlTimer(), 5.0f);
    EXPECT_EQ(p->getControlTeam(), 0);
}

TEST_F(ControlPointTest, CaptureHandsGroupAreaValuesAndSpawnersToTheTeam)
{
    auto* spawnerTemplate = makeTemplate<ObjectSpawnerTemplate>("ObjectSpawner");
    auto* spawner = place<ObjectSpawner>(spawnerTemplate, Vec3(50, 0, 50));
    spawner->setOSId(9);
    // Switched off beforehand, so that isActive at the end can only come from the capture. The id
    // 9 ties this spawner to the point's objectSpawnerId.
    spawner->setActive(false);
    ControlPoint* p = point("ObjectTemplate.areaValueTeam1 4\nObjectTemplate.areaValueTeam2 7\n"
                            "ObjectTemplate.objectSpawnerId 9");
    // A neutral point gives no area value, although its template already holds 7 for team 2.
    EXPECT_EQ(p->getAreaValueTeam2(), 0);
    addPlayer(2, Vec3(3, 0, 0));
    // 150 ticks make the 5 s of the default timeToGetControl; the two extra ticks absorb float
    // rounding and the update that completes the capture. The player at distance 3 is well inside
    // the default radius of 10.
    tick(p, 5 * 30 + 2);
    EXPECT_EQ(p->getControlTeam(), 2);
    EXPECT_EQ(p->getStatus(), ControlPoint::CPSHeld);
    EXPECT_EQ(m_group->team, 2);
    EXPECT_EQ(p->getAreaValueTeam1(), 4);
    EXPECT_EQ(p->getAreaValueTeam2(), 7);
    EXPECT_EQ(spawner->getSpawnerTeam(), 2);
    EXPECT_TRUE(spawner->isActive());
    // The round restart: neutral again, the group back to team 0, the spawner to its template's team.
    resetRoundGoals();
    EXPECT_EQ(p->getControlTeam(), 0);
    EXPECT_EQ(m_group->team, 0);
    EXPECT_EQ(spawner->getSpawnerTeam(), 0);
}

// Both cases have an owner and an enemy inside the radius for 10 s, with the loss of control
// switched off. The point stays held by team 1 in both; disableIfEnemyInsideRadius only decides
// whether its group keeps team 1 or drops to 0 meanwhile.
TEST_F(ControlPointTest, DefendersHoldWithoutEnemyDrainAndGroupsFollowTheFlag)
{
    struct Case {
        const char* lines;
        bool groupsOnWhileContested;
    };
    const Case cases[] = {
        {"ObjectTemplate.team 1\nObjectTemplate.loseControlWhenEnemyClose 0", true},
        {"ObjectTemplate.team 1\nObjectTemplate.loseControlWhenEnemyClose 0\n"
         "ObjectTemplate.disableIfEnemyInsideRadius 1",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Players of the case before would otherwise still stand at the same origin and be counted
        // for the new point.
        m_players.getPlayers().clear();
        ControlPoint* p = point(c.lines);
        EXPECT_EQ(m_group->team, 1);
        addPlayer(1, Vec3(1, 0, 0));
        addPlayer(2, Vec3(-1, 0, 0));
        tick(p, 10 * 30);
        EXPECT_EQ(p->getControlTeam(), 1);
        EXPECT_EQ(p->getStatus(), ControlPoint::CPSHeld);
        EXPECT_EQ(p->getGroupsOn(), c.groupsOnWhileContested);
        EXPECT_EQ(m_group->team, c.groupsOnWhileContested ? 1 : 0);
        // Both cases work on group 6, so this point is reset before the next one is made.
        p->reset();
    }
}

TEST_F(ControlPointTest, OnlyTakeableTeamAloneChangesThePoint)
{
    ControlPoint* p = point("ObjectTemplate.onlyTakeableByTeam 2");
    halvo::test::StandInPlayer* one = addPlayer(1, Vec3(1, 0, 0));
    // 10 s is twice the default capture time, so a point that accepted team 1 would have changed
    // hands by now.
    tick(p, 10 * 30);
    EXPECT_EQ(p->getControlTeam(), 0);
    EXPECT_EQ(p->getStatus(), ControlPoint::CPSNeutral);
    // A dead player no longer counts, which leaves team 2 alone at the point. Were he alive, the
    // two teams would block each other.
    one->alive = false;
    addPlayer(2, Vec3(1, 0, 0));
    tick(p, 10 * 30);
    EXPECT_EQ(p->getControlTeam(), 2);
}

TEST_F(ControlPointTest, EnemiesNeutraliseAnOwnedPointAndClientsWaitForTheTeam)
{
    ControlPoint* p = point("ObjectTemplate.team 1\nObjectTemplate.timeToLoseControl 1");
    addPlayer(2, Vec3(1, 0, 0));
    // 15 ticks are 0.5 s of the 1 s needed, so the point is being lost but still owned. After 20
    // more, 1.17 s in all, it is neutral, not team 2's: taking it is a separate countdown that
    // starts afterwards.
    tick(p, 15);
    EXPECT_EQ(p->getStatus(), ControlPoint::CPSBeingLost);
    tick(p, 20);
    EXPECT_EQ(p->getControlTeam(), 0);
    EXPECT_EQ(m_group->team, 0);
    // Has to come before the point is placed. A point made without server authority ignores its
    // template's team 1 and starts at -1, until the team arrives over the network.
    m_server->server = false;
    ControlPoint* remote = point("ObjectTemplate.team 1");
    EXPECT_EQ(remote->getControlTeam(), -1);
}

// ---- the control point's networkable ----

template <class N>
N* goalNetworkable(IObject* object)
{
    // The instance is requested through the Networkable interface, hence the static_cast. Null
    // comes back when there is no instance, when setObject refuses the object or when the type is
    // not N. The caller owns a returned networkable and releases it.
    auto* n = static_cast<Networkable*>(classManager->createInstance(N::c_classId, Networkable::c_iid, nullptr));
    if (n == nullptr || !n->setObject(object))
        return nullptr;
    return dynamic_cast<N*>(n);
}

TEST_F(ControlPointTest, NetworkableCarriesTeamsFromMinusSevenToSeven)
{
    ControlPoint* sender = point("");
    ControlPoint* receiver = point("");
    auto* writer = goalNetworkable<ControlPointNetworkable>(sender);
    auto* reader = goalNetworkable<ControlPointNetworkable>(receiver);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);
    // Each value differs from what the receiver held before, starting from its neutral 0, so
    // equality proves that the packet was read. -7 and 7 are the ends of the range that can be
    // sent.
    for (int32_t team : {-1, 2, -7, 7}) {
        sender->setControlTeam(team);
        uint32_t mask = 0;
        // The state is sampled before it is written, since writeState sends what the last sample
        // took and not the object's team of the moment.
        writer->sampleState(&mask);
        BitStream packet(64), in(64);
        ASSERT_TRUE(writer->writeState(&packet, nullptr, ControlPointNetworkable::CPPTeam, 3, false));
        // The packet has a fixed size of 6 bits whatever the team. A change of format has to be
        // made in writer and reader alike, and then here.
        EXPECT_EQ(packet.getBitPosition(), 6u);
        toReader(packet, in);
        reader->readState(&in, 0.0f, true, nullptr, false);
        EXPECT_EQ(receiver->getControlTeam(), team);
    }
    // The capture has to exist before the write that warns. Team 8 lies one past the range:
    // writeState returns false instead of sending a cut-off number.
    MessageCapture capture;
    sender->setControlTeam(8);
    writer->sampleState(nullptr);
    BitStream packet(64);
    EXPECT_FALSE(writer->writeState(&packet, nullptr, ControlPointNetworkable::CPPTeam, 3, false));
    EXPECT_FALSE(capture.texts(DTWarning).empty());
    writer->release();
    reader->release();
}

// ---- object spawners ----

class ObjectSpawnerTest : public GoalWorld {
protected:
    ObjectSpawner* spawner(const std::string& lines)
    {
        // Team 0 gets GoalMarker as its object, and the pad reaches 5 units from the origin.
        // Objects at 40 and beyond are therefore off the pad, those at 1 are on it.
        auto* t = makeTemplate<ObjectSpawnerTemplate>(
            "ObjectSpawner", "ObjectTemplate.setObjectTemplate 0 GoalMarker\nObjectTemplate.radius 5\n" + lines);
        return place<ObjectSpawner>(t, Vec3(0, 0, 0));
    }
    // A spawned object; the test world removes it.
    IObject* spawned(int32_t id)
    {
        IObject* object = objectWithId(id);
        // Tests ask for the same id more than once, and a second entry would make the world remove
        // the object twice. An id without an object, such as the -1 of an empty slot, yields null
        // and is not entered.
        if (object != nullptr && std::find(m_objects.begin(), m_objects.end(), object) == m_objects.end())
            m_objects.push_back(object);
        return object;
    }
};

TEST_F(ObjectSpawnerTest, TemplateCommandsKeepTheFirstTemplateOfATeam)
{
    makeTemplate<ObjectSpawnerTemplate>("ObjectSpawner");
    EXPECT_EQ(runConsole("ObjectTemplate.minSpawnDelay"), "30");
    EXPECT_EQ(runConsole("ObjectTemplate.maxNrOfObjectSpawned"), "1");
    EXPECT_EQ(runConsole("ObjectTemplate.objectTemplate"), "");
    runConsole("ObjectTemplate.setSpawnDelay 12");
    EXPECT_EQ(runConsole("ObjectTemplate.maxSpawnDelay"), "12");
    // For a team the first template wins: A holds team 0's place, so the later C is dropped. The
    // list comes out in team order, A before B, though B was entered first.
    runConsole("ObjectTemplate.setObjectTemplate 2 B\nObjectTemplate.objectTemplate A\n"
               "ObjectTemplate.setObjectTemplate 0 C");
    EXPECT_EQ(runConsole("ObjectTemplate.objectTemplate"), "A\nB\n");
}

TEST_F(ObjectSpawnerTest, DelayShrinksWithPlayersAndAnUnknownMaximumCountsAsEmpty)
{
    ObjectSpawner* s = spawner("ObjectTemplate.minSpawnDelay 10\nObjectTemplate.maxSpawnDelay 30");
    // The delay falls in a line from maximum to minimum as the server fills: 30 - (30 - 10) * 16 /
    // 32 = 20, and 10 when full. A maximum of 0 players would divide by zero, so it counts as an
    // empty server and gives the full 30.
    EXPECT_FLOAT_EQ(ObjectSpawner::spawnDelay(10.0f, 30.0f, 16, 32), 20.0f);
    EXPECT_FLOAT_EQ(ObjectSpawner::spawnDelay(10.0f, 30.0f, 32, 32), 10.0f);
    EXPECT_FLOAT_EQ(ObjectSpawner::spawnDelay(10.0f, 30.0f, 3, 0), 30.0f);
    EXPECT_FLOAT_EQ(s->currentSpawnDelay(), 30.0f);
}

TEST_F(ObjectSpawnerTest, LiveObjectsInEverySlotStopTheTimer)
{
    ObjectSpawner* s = spawner("ObjectTemplate.maxNrOfObjectSpawned 2\nObjectTemplate.setSpawnDelay 1");
    tick(s, 1);
    // The first object is moved 50 away because one on the pad would hold the timer. 40 ticks are
    // 1.33 s, enough for the 1 s delay to run out and fill the second slot.
    spawned(s->getSlots()[0])->setAbsolutePosition(Vec3(50, 0, 0));
    tick(s, 40);
    spawned(s->getSlots()[1])->setAbsolutePosition(Vec3(60, 0, 0));
    ASSERT_NE(s->getSlots()[1], -1);
    // With both slots taken by living objects the timer has to stand still. 60 ticks are two full
    // delays, so a running timer would show a different value or a new object.
    const float timer = s->getSpawnTimer();
    tick(s, 60);
    EXPECT_FLOAT_EQ(s->getSpawnTimer(), timer);
}

TEST_F(ObjectSpawnerTest, AnObjectOnThePadHoldsTheTimerAndAWreckGoesBeforeTheNext)
{
    ObjectSpawner* s = spawner("ObjectTemplate.setSpawnDelay 1\nObjectTemplate.maxNrOfObjectSpawned 2");
    tick(s, 1);
    IObject* first = spawned(s->getLastSpawnedId());
    ASSERT_NE(first, nullptr);
    tick(s, 60);
    EXPECT_FLOAT_EQ(s->getSpawnTimer(), 1.0f); // on the pad: waiting
    first->setAbsolutePosition(Vec3(40, 0, 0));
    // Ten ticks take the timer from 1 to about 0.67, which the 30 ticks further down are enough to
    // finish.
    tick(s, 10);
    EXPECT_LT(s->getSpawnTimer(), 1.0f);
    // Back on the pad as a wreck: the slot frees, the timer runs, the wreck goes first.
    first->setAbsolutePosition(Vec3(1, 0, 0));
    goalArmorOf(first)->takeDamage(1000.0f);
    ASSERT_TRUE(goalArmorOf(first)->isDestroyed());
    tick(s, 30);
    // The old wreck is removed so that the new object does not appear inside it. Exactly one
    // removal is expected, and the last spawned id then belongs to another object.
    ASSERT_EQ(m_server->removed.size(), 1u);
    EXPECT_EQ(m_server->removed[0], first);
    EXPECT_NE(s->getLastSpawnedId(), static_cast<int32_t>(first->getId()));
    // Called for its side effect: it enters the new object in the cleanup list.
    spawned(s->getLastSpawnedId());
}

// The world runs before the first round starts: the reset at the start must
// not put a second object on one the spawner made already.
TEST_F(ObjectSpawnerTest, AResetKeepsAWholeObjectOnThePadAndReplacesAnyOther)
{
    struct Case {
        const char* name;
        Vec3 at;
        bool wrecked;
        bool kept;
    };
    // Only a whole object inside the radius of 5 survives the reset as the round's first object.
    // At 40 it is too far away, and a wreck does not count even at distance 1.
    for (const Case& c : {Case{"whole on the pad", Vec3(1, 0, 0), false, true},
                          Case{"driven off", Vec3(40, 0, 0), false, false},
                          Case{"a wreck on the pad", Vec3(1, 0, 0), true, false}}) {
        SCOPED_TRACE(c.name);
        ObjectSpawner* s = spawner("ObjectTemplate.setSpawnDelay 10\nObjectTemplate.nrOfObjectToSpawn 5");
        tick(s, 1);
        IObject* first = spawned(s->getLastSpawnedId());
        ASSERT_NE(first, nullptr);
        first->setAbsolutePosition(c.at);
        if (c.wrecked)
            goalArmorOf(first)->takeDamage(1000.0f);
        // The reset brings the count back to five and the next tick uses one up, be it by keeping
        // the old object or by making a new one.
        s->reset();
        tick(s, 1);
        const auto firstId = static_cast<int32_t>(first->getId());
        EXPECT_EQ(s->getLastSpawnedId() == firstId, c.kept);
        EXPECT_EQ(s->getSlots()[0] == firstId, c.kept);
        // Either way the round has made one object of its five.
        EXPECT_EQ(s->getObjectsToSpawn(), 4);
        if (c.kept) {
            EXPECT_FLOAT_EQ(s->getSpawnTimer(), 10.0f); // held by the object on the pad
        } else {
            // A replaced first object means a new one was made, which has to be entered for
            // cleanup too.
            spawned(s->getLastSpawnedId());
        }
    }
}

TEST_F(ObjectSpawnerTest, ACountOfOneMakesOneObject)
{
    // A delay of 0.1 s is three ticks, so the 60 ticks below leave time for many more objects. The
    // only one is moved off the pad and destroyed, so neither the pad nor a full slot holds the
    // spawner back, just the spent count.
    ObjectSpawner* s = spawner("ObjectTemplate.nrOfObjectToSpawn 1\nObjectTemplate.setSpawnDelay 0.1");
    tick(s, 1);
    IObject* only = spawned(s->getLastSpawnedId());
    ASSERT_NE(only, nullptr);
    only->setAbsolutePosition(Vec3(100, 0, 0));
    goalArmorOf(only)->takeDamage(1000.0f);
    tick(s, 60);
    EXPECT_EQ(s->getLastSpawnedId(), static_cast<int32_t>(only->getId()));
    EXPECT_EQ(s->getObjectsToSpawn(), 0);
}

// Made only on the server, a spawned vehicle would never reach a client.
TEST_F(ObjectSpawnerTest, TheServerAnnouncesWhatItSpawnsToEveryClient)
{
    ObjectSpawner* s = spawner("ObjectTemplate.setSpawnDelay 1");
    tick(s, 1);
    IObject* made = spawned(s->getLastSpawnedId());
    ASSERT_NE(made, nullptr);
    // Compares the whole list, so a second announcement of the same object would fail as well as a
    // missing one.
    EXPECT_EQ(m_server->createdOnAllClients, std::vector<IObject*>{made});
}

TEST_F(ObjectSpawnerTest, AUseButtonSpawnerWaitsForAUseWithinItsRadius)
{
    // The radius is compared with the squared distance.
    ObjectSpawner* s = spawner("ObjectTemplate.useButtonRadius 5");
    // Without a use nothing is made, however many updates pass; -1 stands for no object spawned
    // yet.
    tick(s, 10);
    EXPECT_EQ(s->getLastSpawnedId(), -1);
    // At 3 units the squared distance is 9, more than 5, so the use is ignored. At 2 units it is 4
    // and counts. The object appears in the update that follows, hence the tick after each
    // trigger.
    triggerObjectSpawnersNear(Vec3(3, 0, 0));
    tick(s, 1);
    EXPECT_EQ(s->getLastSpawnedId(), -1);
    triggerObjectSpawnersNear(Vec3(2, 0, 0));
    tick(s, 1);
    EXPECT_NE(spawned(s->getLastSpawnedId()), nullptr);
}

TEST_F(ObjectSpawnerTest, ObjectCommandsFileTheSpawnerUnderItsId)
{
    ObjectSpawner* s = spawner("");
    // Object commands act on the active object, which is global. It is cleared at the end so that
    // it does not point to a spawner the world has removed.
    objectManager->setActiveObject(s);
    EXPECT_EQ(runConsole("Object.getOSId"), "-1");
    runConsole("Object.setOSId 6");
    EXPECT_EQ(runConsole("Object.getOSId"), "6");
    // Setting the id also files the spawner in the spawn point manager, where a control point with
    // the same id can find it.
    ObjectSpawnerList* filed = getSpawnPointManager()->getObjectSpawners(6);
    ASSERT_NE(filed, nullptr);
    EXPECT_NE(std::find(filed->begin(), filed->end(), s), filed->end());
    // The team given here does not show in Object.team, which still reads 0.
    runConsole("Object.setTeam 2");
    EXPECT_EQ(runConsole("Object.team"), "0");
    objectManager->setActiveObject(nullptr);
}

// ---- supply depots ----

class SupplyDepotTest : public GoalWorld {
protected:
    SupplyDepot* depot(const std::string& lines)
    {
        auto* t = makeTemplate<SupplyDepotTemplate>("SupplyDepot", lines);
        return place<SupplyDepot>(t, Vec3(0, 50, 0));
    }
    // A soldier of the team at the depot, damaged by the amount.
    TWSoldier* soldierOf(int32_t team, float damage)
    {
        // Half a unit from the depot, so inside the radius of 3 that the health tests set. The
        // maximum is set before the hit points so that both are on a scale of 100: damage 40
        // leaves 60.
        TWSoldier* soldier = createSoldier(Vec3(0.5f, 50, 0));
        goalArmorOf(soldier)->setMaxHitPoints(100.0f);
        goalArmorOf(soldier)->setHitPoints(100.0f - damage);
        addPlayer(team, Vec3(), soldier);
        return soldier;
    }
};

TEST_F(SupplyDepotTest, RatesHandOutWholeUnitsPerHalfSecondStep)
{
    // The numbers are ammo type, stock and units per second, with a stock of -1 for endless. At 2
    // per second each half-second step has one unit due; at 1 per second a half is carried over,
    // so a unit falls due every second step.
    SupplyDepot* d = depot("ObjectTemplate.addAmmoType 1 -1 2 0\nObjectTemplate.addAmmoType 2 -1 1 0\n"
                           "ObjectTemplate.addAmmoType 3 10 0 0");
    std::vector<int32_t> two, one, zero;
    for (int i = 0; i < 4; ++i) {
        // Calls step directly, which leaves out the depot's random phase and makes the sequence
        // exact.
        d->step(0.5f);
        two.push_back(d->getUnitsDue(0));
        one.push_back(d->getUnitsDue(1));
        zero.push_back(d->getUnitsDue(2));
    }
    EXPECT_EQ(two, (std::vector<int32_t>{1, 1, 1, 1}));
    EXPECT_EQ(one, (std::vector<int32_t>{0, 1, 0, 1}));
    // A rate of 0 hands out nothing (no infinite reciprocal).
    EXPECT_EQ(zero, (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(d->depotTemplate()->m_ammoSupplies[2].secondsPerUnit, 0.0f);
    EXPECT_FLOAT_EQ(d->getAmmoStored(0), -1.0f);
}

TEST_F(SupplyDepotTest, HealthComesFromTheStockOnlyAsNeeded)
{
    // A stock of 100 at 10 per second gives 5 per step. The unhurt soldier draws nothing; the hurt
    // one goes from 60 to 65 and the stock from 100 to 95, even with both present. Teams 1 and 2
    // are both served, as the depot has no team.
    SupplyDepot* d = depot("ObjectTemplate.radius 3\nObjectTemplate.setHealth 100 10 0");
    TWSoldier* whole = soldierOf(1, 0.0f);
    d->step(0.5f);
    EXPECT_EQ(d->getHealthStored(), 100);
    EXPECT_FLOAT_EQ(goalArmorOf(whole)->getHitPoints(), 100.0f);
    TWSoldier* hurt = soldierOf(2, 40.0f);
    d->step(0.5f);
    EXPECT_FLOAT_EQ(goalArmorOf(hurt)->getHitPoints(), 65.0f);
    EXPECT_EQ(d->getHealthStored(), 95);
}

TEST_F(SupplyDepotTest, ClearingTheDebugLinesRefillsEveryDepot)
{
    SupplyDepot* d = depot("ObjectTemplate.radius 3\nObjectTemplate.setHealth 100 10 0");
    soldierOf(2, 40.0f);
    d->step(0.5f);
    ASSERT_EQ(d->getHealthStored(), 95);
    auto* game = static_cast<IGame*>(
        classManager->createInstance(tovi::tw::GameServer::c_classId, IGame::c_iid, nullptr));
    auto* server = dynamic_cast<tovi::tw::GameServer*>(game);
    ASSERT_NE(server, nullptr);
    // Reaches the depots through the server's damage part: the call does more than its name says
    // and fills the stock from 95 back to 100.
    server->damage().clearDebugLines();
    EXPECT_EQ(d->getHealthStored(), 100);
    server->release();
}

TEST_F(SupplyDepotTest, ATeamDepotServesItsTeamOnly)
{
    SupplyDepot* d = depot("ObjectTemplate.radius 3\nObjectTemplate.team 1\nObjectTemplate.setHealth -1 10 0");
    TWSoldier* own = soldierOf(1, 40.0f);
    TWSoldier* other = soldierOf(2, 40.0f);
    // One step heals the soldier of team 1 by 5 and leaves the other at 60. An endless stock stays
    // at -1 after giving, so it must not be counted down.
    d->step(0.5f);
    EXPECT_FLOAT_EQ(goalArmorOf(own)->getHitPoints(), 65.0f);
    EXPECT_FLOAT_EQ(goalArmorOf(other)->getHitPoints(), 60.0f);
    EXPECT_EQ(d->getHealthStored(), -1);
}

TEST_F(SupplyDepotTest, StepsComeEveryHalfSecondOfUpdates)
{
    SupplyDepot* d = depot("ObjectTemplate.radius 3\nObjectTemplate.setHealth -1 10 0");
    TWSoldier* hurt = soldierOf(1, 40.0f);
    // Up to the random phase plus half a second: no step yet.
    const int phaseTicks = int(d->getTimeStamp() / c_goalTick);
    // With a phase of 0.25 s, phaseTicks is 7 and the loop runs 21 ticks, or 0.7 s, short of the
    // 0.75 s when the first step is due. The division rounds down, which keeps the loop on the
    // early side.
    for (int i = 0; i < phaseTicks + 14; ++i)
        d->updateInGroup(c_goalTick, 0);
    EXPECT_FLOAT_EQ(goalArmorOf(hurt)->getHitPoints(), 60.0f);
    // Three seconds of ticks: about 30 healed (steps of 16 ticks).
    for (int i = 0; i < 90; ++i)
        d->updateInGroup(c_goalTick, 0);
    // 90 ticks hold five or six steps of 5 points, so the result is 85 or 90 depending on the
    // phase; the tolerance covers both.
    EXPECT_NEAR(goalArmorOf(hurt)->getHitPoints(), 90.0f, 5.5f);
}

} // namespace

// ---- objectives ----

namespace {

struct RecordedScore {
    IPlayer* player;
    int32_t event;
};
// The hooks are lambdas without captures, so they cannot reach the fixture and write to these
// lists instead. Each fixture clears its lists, or scores of an earlier test would be counted.
std::vector<RecordedScore> g_goalScores;
std::vector<int32_t> g_goalWins;

class ObjectiveTest : public GoalWorld {
protected:
    // The hooks are copied in the initialiser, before the body replaces two of them, so the
    // destructor can give back the originals.
    ObjectiveTest() : m_savedHooks(gameObjectHooks())
    {
        makeObjectiveManager(true);
        g_goalScores.clear();
        g_goalWins.clear();
        gameObjectHooks().scoreEvent = [](IPlayer* player, int32_t event) { g_goalScores.push_back({player, event}); };
        gameObjectHooks().teamWins = [](int32_t team) { g_goalWins.push_back(team); };
    }
    ~ObjectiveTest() override
    {
        gameObjectHooks() = m_savedHooks;
        makeObjectiveManager(false);
    }

    GameObjectHooks m_savedHooks;

    // A named spawner of the template for team 0 that has not spawned yet.
    ObjectSpawner* namedSpawner(const std::string& name, const std::string& templateName)
    {
        // The named template must exist already, and this call raises s_templates: a caller that
        // builds a name from the counter has to do so first.
        auto* t = makeTemplate<ObjectSpawnerTemplate>("ObjectSpawner",
                                                      "ObjectTemplate.setObjectTemplate 0 " + templateName);
        auto* s = place<ObjectSpawner>(t, Vec3(20, 0, 20));
        s->setName(name);
        return s;
    }
    IObject* spawnFrom(ObjectSpawner* spawner)
    {
        // Spawns at once, without timer or ticks. Each call makes a new object, so it is entered
        // without the search for duplicates that ObjectSpawnerTest::spawned makes.
        IObject* object = objectWithId(spawner->spawn());
        if (object != nullptr)
            m_objects.push_back(object);
        return object;
    }
    template <class T>
    T* objective(const std::string& className, const std::string& lines)
    {
        // className picks the template class and T the object it creates; the two have to belong
        // together, since a mismatch gives null.
        return place<T>(makeTemplate<ObjectiveTemplate>(className, lines), Vec3(0, 0, 0));
    }
    static void run(IObject* object, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            object->updateInGroup(c_goalTick, 0);
    }
};

TEST_F(ObjectiveTest, TemplateCommandsAndCompletionTexts)
{
    makeTemplate<ObjectiveTemplate>("DestroyTargetObjectiveTemplate");
    EXPECT_EQ(runConsole("ObjectTemplate.objectiveDelay"), "0");
    EXPECT_EQ(runConsole("ObjectTemplate.team"), "1");
    EXPECT_EQ(runConsole("ObjectTemplate.targetName"), "");
    runConsole("ObjectTemplate.timeLimit 5");
    auto* timer = makeTemplate<TimerCompositeObjectiveTemplate>("TimerObjectiveTemplate");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getCompletionText(1), "AXIS_OBJECTIVE_TIMER_TIMED_OUT1");
    // The trailing number is the team: the text for team 2 changes while team 1 keeps its default.
    runConsole("ObjectTemplate.setObjectiveCompletetionString1 DEFENDED 2");
    EXPECT_EQ(timer->getCompletionText(2), "DEFENDED");
    EXPECT_EQ(timer->getCompletionText(1), "AXIS_OBJECTIVE_TIMER_TIMED_OUT1");
    runConsole("ObjectTemplate.setObjectiveCompletetionString1 ALLIES_OBJECTIVE_TIMER_TIMED_OUT1 2");
    runConsole("objectiveManager.setDefender 2\nobjectiveManager.attackerLoseTicketsOnDeath 0");
    EXPECT_EQ(objectiveManager->getDefender(), 2);
    EXPECT_FALSE(objectiveManager->m_attackerLoseTicketsOnDeath);
    // Index 0 belongs to team 1 and index 1 to team 2. With team 2 as defender, its 300 tickets
    // become 100 and those of team 1 stay.
    int32_t tickets[2] = {300, 300};
    startObjectiveRound(true, tickets);
    EXPECT_EQ(tickets[1], 100);
    EXPECT_EQ(tickets[0], 300);
    // Without a defender the tickets stay and the error says why.
    runConsole("objectiveManager.setDefender 0");
    MessageCapture capture;
    tickets[1] = 300;
    startObjectiveRound(true, tickets);
    EXPECT_EQ(tickets[1], 300);
    EXPECT_TRUE(capture.contains(DTError, "Defender has to be set for objective mode"));
}

TEST_F(ObjectiveTest, ADelayedObjectiveCompletesOnTheFirstUpdatePastItsDelay)
{
    auto* timer = objective<TimerCompositeObjective>(
        "TimerObjectiveTemplate", "ObjectTemplate.objectiveDelay 5\nObjectTemplate.team 2");
    int ticks = 0;
    // The limit of 1000 ticks ends the test with a failure if the objective never completes. 5 s
    // are 150 ticks, so completion is accepted at about tick 152 or 153. The win is reported once,
    // for the template's team 2.
    while (!timer->isCompleted() && ticks < 1000) {
        run(timer, 1);
        ++ticks;
    }
    // Achieved on the first tick; completed on the first tick after 5 s more.
    EXPECT_GT(float(ticks - 1) * c_goalTick, 5.0f);
    EXPECT_LE(float(ticks - 2) * c_goalTick, 5.0f + c_goalTick);
    EXPECT_EQ(g_goalWins, std::vector<int32_t>{2});
}

TEST_F(ObjectiveTest, TimerRunsForTheScaledLimit)
{
    // The second number is a percentage: 50 percent of 600 s is 300 s.
    EXPECT_FLOAT_EQ(TimerCompositeObjective::runTime(600.0f, 50), 300.0f);
    auto* timer = objective<TimerCompositeObjective>("TimerObjectiveTemplate", "ObjectTemplate.timeLimit 2");
    // 30 ticks are 1 s of the 2 s limit, so progress is one half. At 59 ticks, 1.97 s, the timer
    // has not completed; at 63, 2.1 s, it has.
    run(timer, 30);
    EXPECT_NEAR(timer->getProgress(), 0.5f, 0.02f);
    run(timer, 29);
    EXPECT_FALSE(timer->isCompleted());
    run(timer, 4); // past 2 s: achieved, then completed on the next update
    EXPECT_TRUE(timer->isCompleted());
}

TEST_F(ObjectiveTest, ACompositeWaitsForAnUnspawnedPart)
{
    makeTemplate<ObjectiveTemplate>("TimerObjectiveTemplate");
    // Rebuilt from the counter right after makeTemplate, because namedSpawner makes a template of
    // its own and would move the number on.
    const std::string partTemplate = "GoalTimerObjectiveTemplate" + std::to_string(s_templates);
    ObjectSpawner* partSpawner = namedSpawner("GoalPartSpawner", partTemplate);
    objectiveManager->registerObjectSpawner("GoalPartSpawner");
    auto* composite = objective<ANDCompositeObjective>(
        "ANDCompositeObjectiveTemplate", "ObjectTemplate.addObjectiveSpawnerToComposite GoalPartSpawner");
    // The composite knows its part only by the spawner's name. While nothing has been spawned
    // there, it must neither complete nor show progress, as an empty list of parts easily would.
    run(composite, 30);
    EXPECT_FALSE(composite->isCompleted());
    EXPECT_FLOAT_EQ(composite->getProgress(), 0.0f);
    IObject* part = spawnFrom(partSpawner);
    ASSERT_NE(dynamic_cast<Objective*>(part), nullptr);
    EXPECT_EQ(objectiveManager->collectObjectives(), std::vector<Objective*>{dynamic_cast<Objective*>(part)});
    // The part has no time limit, so it is achieved in its first update and completed in its
    // second. It has to run before the composite, which then needs two updates of its own.
    run(part, 2);
    run(composite, 2);
    EXPECT_TRUE(composite->isCompleted());
}

TEST_F(ObjectiveTest, ADestroyerOfTheOwnTeamScoresEightAnotherNine)
{
    ObjectSpawner* targetSpawner = namedSpawner("GoalTargetSpawner", "GoalMarker");
    struct Case {
        int32_t destroyerTeam;
        int32_t event;
    };
    // The objective keeps the default team 1, so a destroyer of team 1 scores event 8 and one of
    // team 2 event 9. The scores are cleared for each case, so exactly one entry is expected.
    for (Case c : {Case{1, 8}, Case{2, 9}}) {
        g_goalScores.clear();
        IObject* target = spawnFrom(targetSpawner);
        ASSERT_NE(target, nullptr);
        halvo::test::StandInPlayer* destroyer = addPlayer(c.destroyerTeam, Vec3(90, 0, 90));
        destroyer->setId(40 + c.destroyerTeam);
        auto* goal = objective<DestroyTargetObjective>("DestroyTargetObjectiveTemplate",
                                                       "ObjectTemplate.targetName GoalTargetSpawner");
        // 50 of 100 hit points gone is a progress of 0.5.
        goalArmorOf(target)->takeDamage(50.0f);
        EXPECT_NEAR(goal->getProgress(), 0.5f, 0.001f);
        // The attacker is named before the fatal hit, since the objective credits the player whose
        // id the armor holds. The score itself comes with the next update.
        goalArmorOf(target)->setAttacker(destroyer->getId());
        goalArmorOf(target)->takeDamage(100.0f);
        run(goal, 1);
        ASSERT_EQ(g_goalScores.size(), 1u);
        EXPECT_EQ(g_goalScores[0].player, destroyer);
        EXPECT_EQ(g_goalScores[0].event, c.event);
    }
}

TEST_F(ObjectiveTest, ARemovedSpawnerIsLookedUpAgainAndNotUsed)
{
    ObjectSpawner* spawner = namedSpawner("GoalGoneSpawner", "GoalMarker");
    EXPECT_EQ(objectiveManager->getSpawner("GoalGoneSpawner"), spawner);
    // Taken out of the list first, because the world would otherwise remove the destroyed spawner
    // again.
    m_objects.erase(std::find(m_objects.begin(), m_objects.end(), spawner));
    spawner->destroy();
    MessageCapture capture;
    // The first lookup found the spawner, so a remembered pointer would now be dangling. The
    // lookup has to report the problem and give null.
    EXPECT_EQ(objectiveManager->getSpawner("GoalGoneSpawner"), nullptr);
    EXPECT_TRUE(capture.contains(DTAssert, "Object is not an ObjectSpawner."));
}

TEST_F(ObjectiveTest, NetworkableCompletionKeepsOneExactAndQuantisesTheRest)
{
    auto* sender = objective<TimerCompositeObjective>("TimerObjectiveTemplate", "ObjectTemplate.timeLimit 2");
    auto* receiver = objective<TimerCompositeObjective>("TimerObjectiveTemplate", "ObjectTemplate.timeLimit 2");
    auto* writer = goalNetworkable<ObjectiveNetworkable>(sender);
    auto* reader = goalNetworkable<ObjectiveNetworkable>(receiver);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);
    struct Case {
        int ticks;
        float expected;
    };
    // 30 ticks of 2 s: 0.5; then past the limit: 1.
    for (Case c : {Case{30, 23.0f / 31.0f * 2.0f - 1.0f}, Case{40, 1.0f}}) {
        run(sender, c.ticks);
        writer->sampleState(nullptr);
        BitStream packet(64), in(64);
        ASSERT_TRUE(writer->writeState(&packet, nullptr, ObjectiveNetworkable::OPCompletion, 3, false));
        EXPECT_EQ(packet.getBitPosition(), 7u);
        toReader(packet, in);
        // The receiver is never updated, so its replicated progress can only come from the packet.
        reader->readState(&in, 0.0f, true, nullptr, false);
        EXPECT_FLOAT_EQ(receiver->getReplicatedProgress(), c.expected);
    }
    MessageCapture capture;
    // A marker is no objective, so setObject refuses it and goalNetworkable returns null.
    EXPECT_EQ(goalNetworkable<ObjectiveNetworkable>(marker(Vec3())), nullptr);
    EXPECT_TRUE(capture.contains(DTAssert, "Must be an object from ObjectiveTemplate."));
    writer->release();
    reader->release();
}

} // namespace

// ---- flags ----

namespace {

std::vector<RecordedScore> g_flagScores;

class FlagTest : public GoalWorld {
protected:
    FlagTest() : m_savedHooks(gameObjectHooks())
    {
        g_flagScores.clear();
        gameObjectHooks().scoreEvent = [](IPlayer* player, int32_t event) { g_flagScores.push_back({player, event}); };
    }
    ~FlagTest() override { gameObjectHooks() = m_savedHooks; }

    GameObjectHooks m_savedHooks;

    // A base of the team at the position with its flag (made by the first update).
    FlagBase* base(int32_t team, const Vec3& at, const std::string& flagLines = "ObjectTemplate.radius 2")
    {
        // The flag template is made first, and its name is read from the counter before the
        // FlagBase template raises it.
        makeTemplate<FlagTemplate>("Flag", "ObjectTemplate.team " + std::to_string(team) + "\n" + flagLines);
        const std::string flagName = "GoalFlag" + std::to_string(s_templates);
        auto* t = makeTemplate<FlagBaseTemplate>(
            "FlagBase", "ObjectTemplate.flagTemplate " + flagName + "\nObjectTemplate.team " + std::to_string(team) +
                            "\nObjectTemplate.radius 3\nObjectTemplate.setFlagLocation 0/1/0 0/0/0");
        FlagBase* b = place<FlagBase>(t, at);
        // The base makes its flag in an update, not in init. The flag can be missing afterwards,
        // so it is entered for cleanup only if there is one.
        b->updateInGroup(c_goalTick, 0);
        if (b->getFlag() != nullptr)
            m_objects.push_back(b->getFlag());
        return b;
    }
    halvo::test::StandInPlayer* player(int32_t team, const Vec3& at)
    {
        halvo::test::StandInPlayer* p = addPlayer(team, at);
        // Gives each player of a test an id of his own; m_owned already holds him, so the first
        // gets 101.
        p->setId(static_cast<int32_t>(m_owned.size()) + 100);
        return p;
    }
    static std::vector<int32_t> events()
    {
        std::vector<int32_t> list;
        for (const RecordedScore& s : g_flagScores)
            list.push_back(s.event);
        return list;
    }
};

TEST_F(FlagTest, TheBaseMakesItsFlagAtItsPlace)
{
    FlagBase* b = base(1, Vec3(10, 0, 10));
    Flag* flag = b->getFlag();
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(b->isFlagAtHome());
    EXPECT_EQ(flag->getItemTeam(), 1);
    const Vec3 at = flag->getAbsolutePosition();
    // The flag stands at the base's position plus the flag location 0/1/0, hence height 1 above a
    // base at 0.
    EXPECT_FLOAT_EQ(at.y, 1.0f);
    EXPECT_FLOAT_EQ(at.x, 10.0f);
    EXPECT_EQ(runConsole("ObjectTemplate.flagTemplate").empty(), false);
}

TEST_F(FlagTest, AFlagThatCannotBeMadeIsReportedOnce)
{
    // GoalMarker exists but is no flag. The base updates five times and may try again, yet the
    // error has to appear once and not fill the log every tick.
    auto* t = makeTemplate<FlagBaseTemplate>("FlagBase", "ObjectTemplate.flagTemplate GoalMarker");
    FlagBase* b = place<FlagBase>(t, Vec3());
    MessageCapture capture;
    for (int i = 0; i < 5; ++i)
        b->updateInGroup(c_goalTick, 0);
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"Unable to create FLAG!"});
    EXPECT_EQ(b->getFlag(), nullptr);
}

TEST_F(FlagTest, ADroppedFlagWithoutRespawnTimeGoesHomeOnTheNextUpdate)
{
    FlagBase* b = base(1, Vec3(10, 0, 10));
    Flag* flag = b->getFlag();
    halvo::test::StandInPlayer* thief = player(2, Vec3(11, 0, 10));
    // The thief stands one unit from the base, within the flag's radius of 2, so this update of
    // the base gives him the flag and scores the theft.
    b->updateInGroup(c_goalTick, 0);
    ASSERT_TRUE(flag->isCarried());
    EXPECT_FALSE(b->isFlagAtHome());
    EXPECT_EQ(events(), std::vector<int32_t>{GSEFlagTheft});
    // The flag drops where the carrier's object stands, so moving it first separates a dropped
    // flag, at x 40, from one at home, at x 10. A flag without a respawn time needs just one
    // update to return.
    thief->vehicle->setAbsolutePosition(Vec3(40, 0, 40));
    thief->alive = false;
    dropFlagOfDyingPlayer(thief);
    EXPECT_FALSE(flag->isCarried());
    EXPECT_FALSE(b->isFlagAtHome());
    EXPECT_FLOAT_EQ(flag->getAbsolutePosition().x, 40.0f);
    flag->updateInGroup(c_goalTick, 0);
    EXPECT_TRUE(b->isFlagAtHome());
    EXPECT_FLOAT_EQ(flag->getAbsolutePosition().x, 10.0f);
}

TEST_F(FlagTest, OwnTeamAndEnemyEquallyNearReturnTheFlag)
{
    // A respawn time of 30 s keeps the dropped flag lying, so its return after one tick can only
    // be the work of the player beside it.
    FlagBase* b = base(1, Vec3(10, 0, 10), "ObjectTemplate.radius 2\nObjectTemplate.timeToReSpawn 30");
    Flag* flag = b->getFlag();
    halvo::test::StandInPlayer* thief = player(2, Vec3(11, 0, 10));
    b->updateInGroup(c_goalTick, 0);
    thief->vehicle->setAbsolutePosition(Vec3(40, 0, 40));
    thief->alive = false;
    dropFlagOfDyingPlayer(thief);
    const Vec3 lying = flag->getAbsolutePosition();
    // Both stand exactly one unit away. The enemy is added first, so the owner does not win by
    // coming earlier in the player list. Entry 0 of the scores is the theft, entry 1 the return.
    halvo::test::StandInPlayer* enemy = player(2, lying + Vec3(1, 0, 0));
    halvo::test::StandInPlayer* owner = player(1, lying - Vec3(1, 0, 0));
    flag->updateInGroup(c_goalTick, 0);
    EXPECT_TRUE(b->isFlagAtHome());
    ASSERT_EQ(g_flagScores.size(), 2u);
    EXPECT_EQ(g_flagScores[1].player, owner);
    EXPECT_EQ(g_flagScores[1].event, GSEFlagReturn);
    EXPECT_NE(g_flagScores[1].player, enemy);
}

TEST_F(FlagTest, ACarrierCapturesOnlyWhileHisOwnFlagIsHome)
{
    FlagBase* red = base(1, Vec3(10, 0, 10), "ObjectTemplate.radius 2\nObjectTemplate.timeToReSpawn 30");
    FlagBase* blue = base(2, Vec3(60, 0, 60), "ObjectTemplate.radius 2\nObjectTemplate.timeToReSpawn 30");
    halvo::test::StandInPlayer* blueRunner = player(2, Vec3(11, 0, 10));
    red->updateInGroup(c_goalTick, 0);
    ASSERT_TRUE(red->getFlag()->isCarried());
    // His own flag taken away: his arrival at home captures nothing.
    halvo::test::StandInPlayer* redRunner = player(1, Vec3(61, 0, 60));
    blue->updateInGroup(c_goalTick, 0);
    ASSERT_TRUE(blue->getFlag()->isCarried());
    // The runner is one unit from his base, inside its radius of 3, with the red flag. Blue's own
    // flag is away, so the update must leave him carrying.
    blueRunner->vehicle->setAbsolutePosition(Vec3(60, 0, 61));
    blue->updateInGroup(c_goalTick, 0);
    EXPECT_TRUE(red->getFlag()->isCarried());
    // The blue flag back home: the capture scores 0 and the red flag goes home.
    redRunner->vehicle->setAbsolutePosition(Vec3(200, 0, 200));
    redRunner->alive = false;
    dropFlagOfDyingPlayer(redRunner);
    player(2, blue->getFlag()->getAbsolutePosition());
    blue->getFlag()->updateInGroup(c_goalTick, 0);
    ASSERT_TRUE(blue->isFlagAtHome());
    // The two thefts and the return are cleared away, leaving only what the last update of the
    // base reports.
    g_flagScores.clear();
    blue->updateInGroup(c_goalTick, 0);
    EXPECT_EQ(events(), std::vector<int32_t>{GSEFlagCapture});
    EXPECT_TRUE(red->isFlagAtHome());
    EXPECT_FALSE(red->getFlag()->isCarried());
}

} // namespace

// A trigger sent by the server names a spawner by its place in the object manager's list.
TEST_F(ObjectSpawnerTest, ATriggerByIndexReachesTheSpawnerAtThatPlaceOnly)
{
    ObjectSpawner* s = spawner("ObjectTemplate.useButtonRadius 5");
    const ObjectMap& listed = objectManager->getObjectSpawners();
    auto place = std::find_if(listed.begin(), listed.end(), [s](const auto& entry) { return entry.second == s; });
    ASSERT_NE(place, listed.end());
    // The index is the position in the manager's map, so it shifts when spawners are added or
    // removed; it is worked out after this one was placed. Valid values run from 0 to size - 1,
    // which is why -1 and the size itself are refused.
    const int32_t index = int32_t(std::distance(listed.begin(), place));
    EXPECT_FALSE(triggerObjectSpawnerByIndex(-1));
    EXPECT_FALSE(triggerObjectSpawnerByIndex(int32_t(listed.size())));
    // Two ticks confirm that the refused calls triggered nothing; after the valid index one tick
    // is enough for the object.
    tick(s, 2);
    EXPECT_EQ(s->getLastSpawnedId(), -1);
    EXPECT_TRUE(triggerObjectSpawnerByIndex(index));
    tick(s, 1);
    EXPECT_NE(spawned(s->getLastSpawnedId()), nullptr);
}
