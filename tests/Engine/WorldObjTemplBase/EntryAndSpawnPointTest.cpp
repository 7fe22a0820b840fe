// Entry points (the owner found once, entering refused while the owner is
// occupied, an owner gone no more) and spawn points (placing with the rotation, the prevention
// delay), with their saved lines.
#include <gtest/gtest.h>

#include <string>

#include "../World/TestPlayers.h"
#include "Engine/WorldObjTemplBase/EntryPoint.h"
#include "Engine/WorldObjTemplBase/SpawnPoint.h"
#include "PartsTestWorld.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::PartsTestWorld;
using halvo::test::StandInPlayer;
using halvo::test::StandInVehicle;
using halvo::test::TemplateTestWorld;

namespace {

using halvo::test::c_dt;

// Places entry points and spawn points in a test world and calls them through the interfaces that
// other code asks for. For entry points the path runs from init through one group update, which
// looks for the owner, to enter and exit, which depend on that owner and on the present occupant.
// The player's reference count shows whether an occupant is held. Spawn points get the time passed
// in with each call, so their delay is checked without running the world. The last test compares
// the saved text of both templates.
class EntryAndSpawnPointTest : public ::testing::Test {
protected:
    PartsTestWorld world;
    StandInPlayer player{"Ann"};
};

TEST_F(EntryAndSpawnPointTest, EntryPointFindsItsOwnerOnceAndFollowsItsOccupation)
{
    auto* door = PartsTestWorld::make<EntryPointTemplate>("EntryPoint", "Door");
    // The vehicle is what the entry point has to find as its owner. The frame placed below it
    // cannot be one, so the search must go past its direct parent.
    auto* vehicle = PartsTestWorld::place<StandInVehicle>(PartsTestWorld::make<SimpleObjectTemplate>("Vehicle", "Jeep"));
    // A part between the vehicle and the entry point.
    IObject* frame = PartsTestWorld::place(PartsTestWorld::make<SimpleObjectTemplate>("SimpleObject", "Frame"));
    vehicle->addChild(frame);
    auto* entry = dynamic_cast<EntryPoint*>(door->createObject());
    ASSERT_NE(entry, nullptr);
    frame->addChild(entry);
    // init only puts the entry point on the update list. The owner stays null until the first
    // update, when the whole chain of parents is in place.
    entry->init();
    EXPECT_TRUE(entry->hasFlags(OFInUpdateList));
    EXPECT_EQ(entry->getOwner(), nullptr);

    vehicle->occupied = true;
    // The update finds the vehicle and takes the entry point off the list again, so the search
    // costs one update. The vehicle is occupied already, which matters for entering but not for
    // the search.
    objectManager->updateGroup(c_dt, 0, 0);
    EXPECT_EQ(entry->getOwner(), static_cast<IPlayerControlObject*>(vehicle));
    EXPECT_FALSE(entry->hasFlags(OFInUpdateList));
    auto* asEntry = static_cast<IEntryPoint*>(entry->queryInterface(IEntryPoint::c_iid));
    ASSERT_EQ(asEntry, static_cast<IEntryPoint*>(entry));
    // An arbitrary value that enter must leave alone, both when it refuses and when it lets the
    // player in.
    int32_t team = 17;
    EXPECT_FALSE(asEntry->enter(&player, &team));
    // The entry point asks its owner at each enter, so a change of occupation counts at once
    // without another update.
    vehicle->occupied = false;
    EXPECT_TRUE(asEntry->enter(&player, &team));
    // It keeps its occupant, counted, and writes no team.
    EXPECT_EQ(team, 17);
    EXPECT_EQ(asEntry->getOccupant(), static_cast<IPlayer*>(&player));
    // One reference is the player's own, the other is held by the entry point until exit.
    EXPECT_EQ(player.refs, 2);
    EXPECT_TRUE(asEntry->exit(&player));
    EXPECT_EQ(asEntry->getOccupant(), nullptr);
    EXPECT_EQ(player.refs, 1);

    // The search is not repeated: moved elsewhere it keeps its owner.
    frame->removeChild(entry);
    // Called directly because the entry point has left the update list. It has no parent now, so a
    // second search would lose the owner.
    entry->updateInGroup(c_dt, 0);
    EXPECT_EQ(entry->getOwner(), static_cast<IPlayerControlObject*>(vehicle));
    // An owner freed meanwhile is named no more, and keeps nobody out.
    vehicle->occupied = true;
    // The entry point was taken off the frame before, so it does not go down with the vehicle.
    vehicle->destroy();
    // The owner must read as null rather than as a stale pointer. The vehicle was occupied when it
    // went, so a remembered state would refuse the player here.
    EXPECT_EQ(entry->getOwner(), nullptr);
    EXPECT_TRUE(entry->enter(&player, nullptr));
    EXPECT_TRUE(entry->exit(&player));

    // Outside a vehicle every player may enter.
    auto* loose = PartsTestWorld::place<EntryPoint>(door);
    // The search runs here too but finds no parent to go through. Having no owner then means no
    // restriction.
    objectManager->updateGroup(c_dt, 0, 0);
    EXPECT_EQ(loose->getOwner(), nullptr);
    EXPECT_TRUE(loose->enter(&player, nullptr));
    EXPECT_TRUE(loose->exit(&player));
}

TEST_F(EntryAndSpawnPointTest, EntryPointSeatsOnePlayerAndLetsHimOutWhenDestroyed)
{
    auto* door = PartsTestWorld::make<EntryPointTemplate>("EntryPoint", "Door");
    auto* entry = PartsTestWorld::place<EntryPoint>(door);
    StandInPlayer other("Bob");
    // Without a vehicle around it, only the entry point's own occupant can keep somebody out.
    ASSERT_TRUE(entry->enter(&player, nullptr));
    EXPECT_TRUE(entry->enter(&player, nullptr)) << "the occupant may enter again";
    // Entering again succeeds but adds no second reference. Otherwise one exit would leave the
    // player counted for good.
    EXPECT_EQ(player.refs, 2);
    EXPECT_FALSE(entry->enter(&other, nullptr));
    // Another player's exit leaves the occupant inside.
    EXPECT_TRUE(entry->exit(&other));
    EXPECT_EQ(entry->getOccupant(), static_cast<IPlayer*>(&player));

    // Destroyed, it tells the occupant to leave and gives up its reference.
    entry->destroy();
    // The occupant gets exactly one call with a null object, which takes him out of his vehicle.
    // Bob was never seated and gets none.
    ASSERT_EQ(player.vehicleCalls.size(), 1u);
    EXPECT_EQ(player.vehicleCalls[0].object, nullptr);
    EXPECT_EQ(player.refs, 1);
    EXPECT_TRUE(other.vehicleCalls.empty());
}

TEST_F(EntryAndSpawnPointTest, SpawnPointPlacesWithItsRotationAndWaitsOutItsDelay)
{
    // Rotation, offset and delay all differ from 0, so each one shows in the results if it is
    // used.
    auto* base = PartsTestWorld::make<SpawnPointTemplate>(
        "SpawnPoint", "Base",
        {"ObjectTemplate.setSpawnRotation 90/0/0", "ObjectTemplate.setSpawnPositionOffset 0/0/3",
         "ObjectTemplate.setSpawnPreventionDelay 5", "ObjectTemplate.setSpawnId 7"});
    ASSERT_NE(base, nullptr);
    // Created by hand and not through place, so that the visible flag can be read before init.
    IObject* object = base->createObject();
    // Not visible from its construction on.
    EXPECT_FALSE(object->hasFlags(OFVisible));
    object->setAbsolutePosition(Vec3(10, 2, 30));
    object->init();
    auto* point = static_cast<ISpawnPoint*>(object->queryInterface(ISpawnPoint::c_iid));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->getSpawnId(), 7u);
    // The way back from the interface must lead to the same object.
    EXPECT_EQ(static_cast<IObject*>(point->queryInterface(IObject::c_iid)), object);

    IObject* soldier = PartsTestWorld::place(PartsTestWorld::make<SimpleObjectTemplate>("SimpleObject", "Soldier"));
    // A null object is refused and does not start the delay, so the point is still free at the
    // same time 0.
    EXPECT_FALSE(point->spawn(nullptr, 0.0f));
    EXPECT_FALSE(point->isSpawnBlocked(0.0f));
    // A spawn at time 0 with a delay of 5 blocks the point until 5.
    EXPECT_TRUE(point->spawn(soldier, 0.0f));
    // The offset is not applied.
    EXPECT_EQ(soldier->getAbsolutePosition(), Vec3(10, 2, 30));
    // The angle is recovered from the matrix, so it needs a small tolerance.
    EXPECT_NEAR(getRotationFromMatrix(soldier->getAbsoluteMatrix()).x, 90.0f, 1e-3f);
    EXPECT_TRUE(point->isSpawnBlocked(4.9f));
    // A refused spawn must not restart the delay. If it did, the point would stay blocked until
    // 9.9 and not be free at 5.
    EXPECT_FALSE(point->spawn(soldier, 4.9f));
    // The end of the delay is already free: 4.9 is blocked, 5.0 is not.
    EXPECT_FALSE(point->isSpawnBlocked(5.0f));
    EXPECT_TRUE(point->spawn(soldier, 5.0f));
    // The second spawn at 5 starts a new delay that lasts until 10, so 9 is blocked.
    EXPECT_TRUE(point->isSpawnBlocked(9.0f));
}

TEST_F(EntryAndSpawnPointTest, SavedLinesAreAlwaysWritten)
{
    auto* door = PartsTestWorld::make<EntryPointTemplate>("EntryPoint", "Door");
    // The radius of 3 is the default and is written all the same, so a saved file always states
    // it.
    EXPECT_EQ(TemplateTestWorld::saved(door), "ObjectTemplate.create EntryPoint Door\n"
                                              "ObjectTemplate.setEntryRadius 3\n");
    // Goes to Door because it is the template made last. Once Base is made below, the script lines
    // go to Base.
    PartsTestWorld::script({"ObjectTemplate.setEntryRadius 1.5"});
    EXPECT_EQ(door->m_entryRadius, 1.5f);

    auto* base = PartsTestWorld::make<SpawnPointTemplate>("SpawnPoint", "Base");
    EXPECT_EQ(TemplateTestWorld::saved(base), "ObjectTemplate.create SpawnPoint Base\n"
                                              "ObjectTemplate.setSpawnRotation 0/0/0\n"
                                              "ObjectTemplate.setSpawnPositionOffset 0/0/0\n"
                                              "ObjectTemplate.setSpawnPreventionDelay 0\n"
                                              "ObjectTemplate.setSpawnId 0\n");
    PartsTestWorld::script({"ObjectTemplate.setSpawnRotation 45/0/0", "ObjectTemplate.setSpawnPreventionDelay 2.5",
                            "ObjectTemplate.setSpawnId 4000000000"});
    // 4000000000 is more than a signed 32-bit number can hold (2147483647), so the id has to stay
    // unsigned through both reading and writing. The offset was not set and keeps its default
    // line.
    EXPECT_EQ(TemplateTestWorld::saved(base), "ObjectTemplate.create SpawnPoint Base\n"
                                              "ObjectTemplate.setSpawnRotation 45/0/0\n"
                                              "ObjectTemplate.setSpawnPositionOffset 0/0/0\n"
                                              "ObjectTemplate.setSpawnPreventionDelay 2.5\n"
                                              "ObjectTemplate.setSpawnId 4000000000\n");
    // The template answers to this number with itself, and with null to one it does not implement.
    EXPECT_EQ(base->queryImplementation(38014), base);
    EXPECT_EQ(base->queryImplementation(38001), nullptr);
}

} // namespace
