// The engine's spawn point manager: filing by spawn id, removal of exactly
// the filed spawn point, and the random and nearest choice of a free one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "../World/TestWorld.h"
#include "Engine/World/ISpawnPoint.h"
#include "Engine/WorldObject/SpawnPointManager.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::TestWorld;

namespace {

// A spawn point object with an id and a blocked switch.
class TestSpawnPoint final : public PlayerObject, public ISpawnPoint {
public:
    TestSpawnPoint(uint32_t id, const Vec3& position) : m_id(id) { setAbsolutePosition(position); }

    // PlayerObject and ISpawnPoint both bring in the reference counting calls, so each is
    // overridden once here and forwarded to PlayerObject. A release through either kind of pointer
    // then works on the same count.
    int addRef() override { return PlayerObject::addRef(); }
    int release() override { return PlayerObject::release(); }
    IBase* queryInterface(uint32_t iid) override
    {
        // PlayerObject knows nothing of ISpawnPoint, so this id is answered here; the cast moves
        // the pointer to the second base. Other ids go on to PlayerObject.
        if (iid == ISpawnPoint::c_iid)
            return static_cast<ISpawnPoint*>(this);
        return PlayerObject::queryInterface(iid);
    }
    uint32_t getSpawnId() override { return m_id; }
    bool spawn(IObject*, float) override { return false; }
    // The float is ignored, so the 1.0f and 0.0f passed by the tests make no difference; only the
    // switch counts.
    bool isSpawnBlocked(float) override { return blocked; }

    bool blocked = false;

protected:
    ~TestSpawnPoint() override = default;

private:
    uint32_t m_id;
};

// A spawn point that is no object.
class Unplaced final : public RefCounted<ISpawnPoint> {
public:
    uint32_t getSpawnId() override { return 1; }
    bool spawn(IObject*, float) override { return false; }
    bool isSpawnBlocked(float) override { return false; }
};

class SpawnPointManagerTest : public ::testing::Test {
protected:
    TestSpawnPoint* point(uint32_t id, const Vec3& position = Vec3())
    {
        auto* created = new TestSpawnPoint(id, position);
        m_points.push_back(created);
        return created;
    }

    // The global has the interface's type, while the find and pick calls are made on the concrete
    // class. The unchecked cast holds only while the default manager is installed.
    SpawnPointManager& manager() { return *static_cast<SpawnPointManager*>(spawnPointManager); }

    TestWorld world;

private:
    std::vector<TestSpawnPoint*> m_points;
};

TEST_F(SpawnPointManagerTest, IsTheSingletonByDefault)
{
    ASSERT_NE(spawnPointManager, nullptr);
    EXPECT_EQ(spawnPointManager->queryInterface(ISpawnPointManager::c_iid), static_cast<IBase*>(spawnPointManager));
    EXPECT_EQ(spawnPointManager->queryInterface(IObject::c_iid), nullptr);
    IBase* other = classManager->createInstance(SpawnPointManager::c_classId, IObject::c_iid, nullptr);
    EXPECT_EQ(other, nullptr);
}

TEST_F(SpawnPointManagerTest, FilesOnePointPerIdAndRemovesOnlyTheFiledOne)
{
    TestSpawnPoint* first = point(7);
    TestSpawnPoint* second = point(7);
    Unplaced unplaced;
    EXPECT_FALSE(manager().addSpawnPoint(nullptr));
    EXPECT_FALSE(manager().addSpawnPoint(&unplaced));
    EXPECT_TRUE(manager().addSpawnPoint(first));
    // A second point with id 7 is accepted and takes the place of the first.
    EXPECT_TRUE(manager().addSpawnPoint(second));
    EXPECT_EQ(manager().findSpawnPoint(7), second);
    // The displaced point shares its id with the filed one. Removal by id alone would throw out
    // second here, so the pointer has to match as well.
    EXPECT_EQ(manager().removeSpawnPoint(first), nullptr);
    EXPECT_EQ(manager().findSpawnPoint(7), second);
    EXPECT_EQ(manager().removeSpawnPoint(point(8)), nullptr);
    EXPECT_EQ(manager().removeSpawnPoint(nullptr), nullptr);
    EXPECT_EQ(manager().removeSpawnPoint(second), second);
    EXPECT_EQ(manager().findSpawnPoint(7), nullptr);

    manager().addSpawnPoint(first);
    EXPECT_EQ(manager().removeSpawnPointById(7), first);
    EXPECT_EQ(manager().removeSpawnPointById(7), nullptr);
    manager().addSpawnPoint(first);
    manager().clear();
    EXPECT_EQ(manager().findSpawnPoint(7), nullptr);
}

TEST_F(SpawnPointManagerTest, RandomChoiceTakesAFreeOneInIdOrder)
{
    TestSpawnPoint* three = point(3);
    TestSpawnPoint* five = point(5);
    TestSpawnPoint* nine = point(9);
    // Filed as 9, 3, 5, so the order 3, 9 expected below can come only from the ids.
    for (TestSpawnPoint* p : {nine, three, five})
        manager().addSpawnPoint(p);
    five->blocked = true;
    // The C generator picks index rand() % 2 of {3, 9}.
    std::srand(42);
    // The expected picks are drawn first, and the seed is set again before the manager draws. The
    // two sequences agree only if each pick calls rand() once and nothing else calls it in
    // between.
    std::vector<ISpawnPoint*> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back(std::rand() % 2 == 0 ? static_cast<ISpawnPoint*>(three) : nine);
    std::srand(42);
    std::set<ISpawnPoint*> seen;
    for (int i = 0; i < 20; ++i) {
        ISpawnPoint* picked = manager().pickRandomFreeSpawnPoint(1.0f);
        EXPECT_EQ(picked, expected[static_cast<size_t>(i)]);
        seen.insert(picked);
    }
    EXPECT_EQ(seen.size(), 2u);
    three->blocked = nine->blocked = true;
    EXPECT_EQ(manager().pickRandomFreeSpawnPoint(1.0f), nullptr);
}

TEST_F(SpawnPointManagerTest, NearestChoiceTakesTheLowestIdOnATie)
{
    TestSpawnPoint* far = point(1, Vec3(100, 0, 0));
    TestSpawnPoint* east = point(6, Vec3(10, 0, 0));
    TestSpawnPoint* west = point(4, Vec3(-10, 0, 0));
    TestSpawnPoint* near = point(2, Vec3(0, 0, 3));
    for (TestSpawnPoint* p : {far, east, west, near})
        manager().addSpawnPoint(p);
    near->blocked = true;
    // The point at distance 3 is blocked. East and west are both 10 away, and id 4 beats id 6
    // although east was filed first.
    EXPECT_EQ(manager().findNearestFreeSpawnPoint(Vec3(0, 0, 0), 0.0f), west);
    // From x = 9 east is 1 away and west 19, so distance decides before the id does.
    EXPECT_EQ(manager().findNearestFreeSpawnPoint(Vec3(9, 0, 0), 0.0f), east);
    IObject* walker = TestWorld::create();
    walker->setAbsolutePosition(Vec3(90, 0, 0));
    EXPECT_EQ(manager().findNearestFreeSpawnPoint(walker, 0.0f), far);
    // The cast selects the overload that takes an object; a null one offers no position to measure
    // from and gives null.
    EXPECT_EQ(manager().findNearestFreeSpawnPoint(static_cast<IObject*>(nullptr), 0.0f), nullptr);
    far->blocked = east->blocked = west->blocked = true;
    EXPECT_EQ(manager().findNearestFreeSpawnPoint(Vec3(0, 0, 0), 0.0f), nullptr);
}

} // namespace
