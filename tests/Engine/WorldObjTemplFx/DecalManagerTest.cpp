// The decal manager and its sets: the triangle of a decal, the full set that
// overwrites its first entry, the ten-second life, sets without owners or
// whose owner is gone, and the world set of ground marks.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/WorldObjTemplFx/DecalManager.h"
#include "Engine/World/IDecalManager.h"
#include "TWGame/PlayerDoubles.h"
#include "support/ObjectWorldScope.h"
#include "TWMainNewRend/EngineStart.h"
#include "support/TestSupport.h"
#include "support/FolderEnvironment.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;

namespace {

// The class registry with every module, as the program starts it.
class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override { tovi::kov2::registerEngineModules(); }
    void TearDown() override { tovi::kov2::shutdownEngineModules(); }
};
// Nothing reads the bool. Its initialiser runs during static initialisation and registers the
// environment, so removing the variable as unused would drop the registration too.
[[maybe_unused]] const bool g_engine = halvo::test::addFolderEnvironment<EngineEnvironment>(__FILE__);

// The manager's time in seconds. Being a global, it keeps its value from test to test
// (DecalsLiveTenSeconds leaves it at 10.01), so the fixture sets it back to 0.
double g_now = 0.0;
double testClock() { return g_now; }

// Records the triangles instead of drawing them.
class RecordingDecalManager : public DecalManager {
public:
    RecordingDecalManager() { setClock(&testClock); }
    // Gains one entry per triangle and is not cleared between draws, so a test that draws more
    // than once compares running totals.
    std::vector<std::vector<Vec3>> m_triangles;

protected:
    void drawTriangle(const DecalVertex (&corners)[3]) override
    {
        m_triangles.push_back({corners[0].position, corners[1].position, corners[2].position});
    }
};

// EXPECT_FLOAT_EQ allows four units in the last place, which next to an expected 0 is almost
// nothing: a coordinate of 1e-7 in place of 0 fails.
void expectVec(const Vec3& actual, const Vec3& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

// The members are constructed before the constructor body, so the object world comes first, then
// the vehicle, then the manager. Teardown runs the other way: the destructor body releases the
// manager while the vehicle and the object world still exist.
class DecalManagerTest : public ::testing::Test {
protected:
    DecalManagerTest()
    {
        m_manager = new RecordingDecalManager;
        Mat4 matrix;
        matrix.setIdentity();
        m_object.setAbsoluteMatrix(matrix);
        g_now = 0.0;
    }
    ~DecalManagerTest() override { m_manager->release(); }

    // The owner is named by id: it needs an object manager to be found in.
    halvo::test::ObjectWorldScope m_objects;
    RecordingDecalManager* m_manager;
    VehicleDouble m_object;
};

// Each triangle has its right angle at the second corner and reaches one unit to either side of
// the position. With normal (1, 0, 0) at the origin, x stays 0 while y and z span -1 to 1. With
// (0, 1, 0) at x = 5, y stays 0, x spans 4 to 6 and z spans -1 to 1.
TEST_F(DecalManagerTest, CornersFollowTheNormal)
{
    IDecalSet* set = m_manager->createDecalSet();
    set->setOwner(&m_object);
    set->addDecal(Vec3(0, 0, 0), Vec3(1, 0, 0), 7);
    set->addDecal(Vec3(5, 0, 0), Vec3(0, 1, 0), 8);
    m_manager->draw();
    ASSERT_EQ(m_manager->m_triangles.size(), 2u);
    expectVec(m_manager->m_triangles[0][0], Vec3(0, 1, -1));
    expectVec(m_manager->m_triangles[0][1], Vec3(0, 1, 1));
    expectVec(m_manager->m_triangles[0][2], Vec3(0, -1, 1));
    // Straight up (level ground): as large as the sideways one, lying flat.
    expectVec(m_manager->m_triangles[1][0], Vec3(4, 0, 1));
    expectVec(m_manager->m_triangles[1][1], Vec3(6, 0, 1));
    expectVec(m_manager->m_triangles[1][2], Vec3(6, 0, -1));
    EXPECT_EQ(m_manager->getDecalSets()[0]->decals()[0].tag, 7);
}

TEST_F(DecalManagerTest, OwnerFrameMovesTheDecal)
{
    IDecalSet* set = m_manager->createDecalSet();
    set->setOwner(&m_object);
    Mat4 moved;
    moved.setIdentity();
    moved.addTranslation(Vec3(10, 0, 0));
    m_object.setAbsoluteMatrix(moved);
    // The position is relative to the owner: (0, 0, 0) lands at (10, 0, 0), so the first corner
    // offset (0, 1, -1) is drawn at (10, 1, -1).
    set->addDecal(Vec3(0, 0, 0), Vec3(1, 0, 0), 0);
    m_manager->draw();
    ASSERT_EQ(m_manager->m_triangles.size(), 1u);
    expectVec(m_manager->m_triangles[0][0], Vec3(10, 1, -1));
}

TEST_F(DecalManagerTest, FullSetOverwritesItsFirstDecal)
{
    IDecalSet* set = m_manager->createDecalSet();
    std::vector<Decal>& decals = m_manager->getDecalSets()[0]->decals();
    for (int i = 0; i < 128; ++i)
        set->addDecal(Vec3(0, 0, 0), Vec3(1, 0, 0), i);
    set->addDecal(Vec3(0, 0, 0), Vec3(1, 0, 0), 128);
    ASSERT_EQ(decals.size(), 128u);
    EXPECT_EQ(decals[0].tag, 128);
    // A ring buffer would put this one at index 1. Here entry 0 is replaced again, so tag 129
    // takes the place of 128 and entries 1 to 127 keep their first tags.
    set->addDecal(Vec3(0, 0, 0), Vec3(1, 0, 0), 129);
    EXPECT_EQ(decals[0].tag, 129);
    EXPECT_EQ(decals[1].tag, 1);
    EXPECT_EQ(decals[127].tag, 127);
}

TEST_F(DecalManagerTest, DecalsLiveTenSeconds)
{
    IDecalSet* set = m_manager->createDecalSet();
    set->setOwner(&m_object);
    set->addDecal(Vec3(0, 0, 0), Vec3(1, 0, 0), 0);
    // The limit is inclusive: at an age of exactly 10.0 the decal is still drawn.
    g_now = 10.0;
    m_manager->draw();
    EXPECT_EQ(m_manager->m_triangles.size(), 1u);
    // The total staying at 1 shows that this draw added no triangle. The same draw also takes the
    // expired decal out of the set.
    g_now = 10.01;
    m_manager->draw();
    EXPECT_EQ(m_manager->m_triangles.size(), 1u);
    EXPECT_TRUE(m_manager->getDecalSets()[0]->decals().empty());
}

// Adding to a set without an owner works, but drawing passes it over, so of the two decals only
// the owned one yields a triangle.
TEST_F(DecalManagerTest, SetWithoutOwnerIsSkipped)
{
    IDecalSet* lonely = m_manager->createDecalSet();
    lonely->addDecal(Vec3(0, 0, 0), Vec3(1, 0, 0), 0);
    IDecalSet* owned = m_manager->createDecalSet();
    owned->setOwner(&m_object);
    owned->addDecal(Vec3(0, 0, 0), Vec3(1, 0, 0), 0);
    m_manager->draw();
    EXPECT_EQ(m_manager->m_triangles.size(), 1u);
    // The cast goes through DecalSet, the class that has both interfaces as bases, so that the
    // comparison is with the right base subobject.
    EXPECT_EQ(queryInterfaceAs<IObjectComponent>(owned), static_cast<IObjectComponent*>(
                                                             static_cast<DecalSet*>(owned)));
}

TEST_F(DecalManagerTest, SetWhoseOwnerIsGoneIsSkipped)
{
    IDecalSet* set = m_manager->createDecalSet();
    set->setOwner(&m_object);
    set->addDecal(Vec3(0, 0, 0), Vec3(1, 0, 0), 0);
    EXPECT_EQ(set->getOwner(), &m_object);
    // The vehicle itself stays alive as a fixture member. It can just no longer be found in the
    // world, and getOwner answers null from then on.
    m_object.leaveWorld();
    EXPECT_EQ(set->getOwner(), nullptr);
    m_manager->draw();
    EXPECT_TRUE(m_manager->m_triangles.empty());
}

// A set goes only when both conditions hold: its owner is gone and the manager has the last
// reference. The dropping happens in draw, hence a draw before each count.
TEST_F(DecalManagerTest, SetsOfGoneOwnersThatNobodyHoldsAreDropped)
{
    IDecalSet* kept = m_manager->createDecalSet();
    kept->setOwner(&m_object);
    kept->addRef(); // as the owner's component
    IDecalSet* dropped = m_manager->createDecalSet();
    dropped->setOwner(&m_object);
    m_manager->draw();
    EXPECT_EQ(m_manager->getDecalSets().size(), 2u) << "the owner lives";
    m_object.leaveWorld();
    m_manager->draw();
    ASSERT_EQ(m_manager->getDecalSets().size(), 1u) << "the held set stays";
    EXPECT_EQ(m_manager->getDecalSets()[0].get(), kept);
    // Gives back the extra reference, which leaves the manager's own. The next draw drops the set,
    // so kept must not be used after it.
    kept->release();
    m_manager->draw();
    EXPECT_TRUE(m_manager->getDecalSets().empty());
}

// Unlike an ordinary set, this one is drawn although its owner is null, and its positions count as
// world coordinates: (3, 0, 0) gives a first corner of (3, 1, -1).
TEST_F(DecalManagerTest, WorldSetDrawsInWorldSpaceAndIsTheGlobalManagers)
{
    EXPECT_EQ(decalManager, static_cast<IDecalManager*>(m_manager));
    IDecalSet* ground = m_manager->getWorldDecalSet();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->getOwner(), nullptr);
    ground->addDecal(Vec3(3, 0, 0), Vec3(1, 0, 0), 0);
    m_manager->draw();
    ASSERT_EQ(m_manager->m_triangles.size(), 1u);
    expectVec(m_manager->m_triangles[0][0], Vec3(3, 1, -1));
}

// The newest manager becomes the current one despite the assertion message. Releasing it leaves no
// current manager; the fixture's earlier one does not come back.
TEST_F(DecalManagerTest, RegistryMakesOneCurrentManager)
{
    EXPECT_EQ(currentDecalManager(), m_manager);
    MessageCapture capture;
    IBase* second = classManager->createInstance(DecalManager::c_classId, IDecalManager::c_iid, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(capture.contains(DTAssert, "Duplicate decal manager detected!"));
    EXPECT_EQ(static_cast<IBase*>(currentDecalManager()), second);
    // A set outlives its manager without reaching it.
    IDecalSet* set = static_cast<IDecalManager*>(second)->createDecalSet();
    // This reference keeps the set alive once the manager that made it is released in the next
    // step.
    set->addRef();
    second->release();
    EXPECT_EQ(currentDecalManager(), nullptr);
    EXPECT_EQ(decalManager, nullptr);
    set->addDecal(Vec3(0, 0, 0), Vec3(1, 0, 0), 0);
    set->release();
}

} // namespace
