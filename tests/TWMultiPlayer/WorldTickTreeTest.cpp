// The object-tree walks over a vehicle with a seated soldier, a vehicle
// hanging on it, a skipped child and an ordinary part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/World/IObject.h"
#include "Engine/World/TemplateClassIds.h"
#include "TWMultiPlayer/WorldTick.h"
#include "support/NetworkDoubles.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::NetObject;

namespace {

// A small object tree is built from test doubles and walked by the world tick's tree functions.
// The tank is the root. Turret, trailer and hidden hang on it and the gun hangs on the turret,
// while the soldier is no child and is linked only through the tank's control seat. Visited
// objects append their names to one shared log, so the tests can compare the order of a walk as
// well as its members.
class WorldTickTreeTest : public ::testing::Test {
protected:
    WorldTickTreeTest()
    {
        m_tank->control()->soldier = m_soldier;
        // All six objects start in the update list and share one log, so a name missing from it
        // was left out by the walk itself.
        for (NetObject* object : {m_soldier, m_tank, m_turret, m_gun, m_trailer, m_hidden}) {
            object->updateLog = &m_updates;
            object->setFlags(OFInUpdateList, 0);
        }
        // OFRemoved keeps this child out of update walks although it is also flagged for the
        // update list.
        m_hidden->setFlags(OFRemoved, 0);
    }
    NetObject* make(const std::string& name, IObjectTemplate* objectTemplate, NetObject* parent = nullptr)
    {
        NetObject* object = m_world.object(objectTemplate, nullptr, objectTemplate == m_vehicleTemplate, parent);
        object->setName(name);
        return object;
    }

    // The order of these fields matters: members are initialised as declared, and make() uses the
    // world and the vehicle template, so both must come before the objects.
    halvo::test::NetWorld m_world;
    std::vector<std::string> m_updates;
    IObjectTemplate* m_vehicleTemplate = m_world.templ(c_templateClassPlayerControlObject, "Vehicle");
    IObjectTemplate* m_soldierTemplate = m_world.templ(c_templateClassSoldier, "Soldier");
    IObjectTemplate* m_partTemplate = m_world.templ(38014, "Part");
    NetObject* m_soldier = make("soldier", m_soldierTemplate);
    NetObject* m_tank = make("tank", m_vehicleTemplate);
    NetObject* m_turret = make("turret", m_partTemplate, m_tank);
    NetObject* m_gun = make("gun", m_partTemplate, m_turret);
    NetObject* m_trailer = make("trailer", m_vehicleTemplate, m_tank);
    NetObject* m_hidden = make("hidden", m_partTemplate, m_tank);
};

} // namespace

TEST_F(WorldTickTreeTest, HandleUpdateReachesTheSeatedSoldierOnceAndStopsAtOtherVehicles)
{
    tovi::tw::handleUpdateTree(m_tank, 0, 0.1f, false);
    EXPECT_EQ(m_updates, (std::vector<std::string>{"tank", "soldier", "turret", "gun"}));
    m_updates.clear();
    tovi::tw::handleUpdateTree(m_tank, 0, 0.1f, true);
    EXPECT_EQ(m_updates, (std::vector<std::string>{"tank", "soldier", "turret", "gun", "trailer"}));
    m_updates.clear();
    // Taking the turret out of the update list silences only the turret; the walk still goes
    // through it to the gun.
    m_turret->setFlags(0, OFInUpdateList);
    tovi::tw::handleUpdateTree(m_tank, 0, 0.1f, false);
    EXPECT_EQ(m_updates, (std::vector<std::string>{"tank", "soldier", "gun"}));
}

TEST_F(WorldTickTreeTest, ModeWalksSkipPlayerControlObjectsButNotSkippedChildren)
{
    tovi::tw::setObjectTreeMode(m_tank, false);
    // The hidden child gets the mode too, unlike in the update walk. The trailer needs the flag
    // set to true, because it is a control object of its own.
    for (NetObject* object : {m_tank, m_turret, m_gun, m_hidden})
        EXPECT_TRUE(tovi::tw::isObjectTreeModeSet(object)) << object->getName();
    EXPECT_FALSE(tovi::tw::isObjectTreeModeSet(m_trailer));
    tovi::tw::setObjectTreeMode(m_tank, true);
    EXPECT_TRUE(tovi::tw::isObjectTreeModeSet(m_trailer));
    tovi::tw::clearObjectTreeMode(m_tank, true);
    EXPECT_EQ(m_trailer->getUpdateGroup(), 0);
    EXPECT_EQ(m_gun->getUpdateGroup(), 0);
}

TEST_F(WorldTickTreeTest, OnlyRootsAndControlObjectsAreMarkedSeparate)
{
    // Trailer and turret both have a parent. The trailer is marked because it is a control object,
    // the turret stays unmarked as an ordinary part.
    tovi::tw::markSeparateObject(m_trailer);
    tovi::tw::markSeparateObject(m_turret);
    EXPECT_NE(m_trailer->getFlags() & OFRemoved, 0u);
    EXPECT_EQ(m_turret->getFlags() & OFRemoved, 0u);
    tovi::tw::unmarkSeparateObject(m_trailer);
    EXPECT_EQ(m_trailer->getFlags() & OFRemoved, 0u);
}
