#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../World/TestWorld.h"
#include "../WorldObjTemplBase/StandInGame.h"
#include "../WorldObjTemplBase/TemplateTestWorld.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomCollision/PortalMesh.h"
#include "Engine/IoFile/MemoryFileSystem.h"
#include "Engine/WorldObjTemplPortal/PortalManager.h"
#include "support/TestSupport.h"

namespace tovi::kov2 {
IModule* createModule_Engine_WorldObjTemplPortal();
} // namespace tovi::kov2

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::StandInGame;
using halvo::test::TemplateTestWorld;

namespace {

// Answers segment queries with every root object of the world, nearest first
// not being needed here.
class RootScanCuller : public RefCounted<ICuller> {
public:
    // Answering to the quad tree's class id lets a request for that id yield this culler instead.
    uint32_t getClassId() override { return c_classIdQuadTreeCuller; }
    CullerId addObject(const Vec3&, float, IObject*) override { return 0; }
    void init(const Vec3&, float, float, float) override {}
    void removeObject(CullerId) override {}
    CullerId updateObject(CullerId, const Vec3&, float) override { return c_cullerIdUnchanged; }
    void balanceTree() override {}
    void clear() override {}
    void getAllObjects(ObjectList&) override {}
    void getObjectsInFrustum(const Frustum&, ObjectList&, ObjectList&, ObjectFlagFilter*) override {}
    void getObjectsInSphere(const Vec3&, float, ObjectList&, ObjectFlagFilter*) override {}
    // Ignores the segment and gives every hit distance 0, so the caller's own crossing test has to
    // reject sectors that lie off the path. Results are appended to the list without clearing it.
    void getObjectsAlongSegment(const Vec3&, const Vec3&, std::vector<ObjectDistance>& out) override
    {
        // Reads the object manager at query time. That is why adding, moving and removing objects
        // can be empty above: there is no second list that could go stale.
        for (auto& [id, object] : objectManager->getAllObjects())
            if (object->hasFlags(OFIsRoot))
                out.push_back({0.0f, object});
    }
    void beginQuery() override {}
    void getObjectsInSphereKeepStamp(const Vec3&, float, ObjectList&, ObjectFlagFilter*) override {}
};

class RootScanCullerModule : public Module {
public:
    RootScanCullerModule() : Module("TestRootScanCuller") {}
    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(c_classIdQuadTreeCuller, "test.RootScanCuller", createClassInstance<RootScanCuller>);
    }
};

// A portal mesh of one door that has no crossing test.
class ColliderlessMesh final : public RefCounted<IPortalMesh> {
public:
    int32_t getPortalCount() override { return 1; }
    // Three vertices agree with the polygon below. All of them are zero, so the door has no area,
    // which is enough for a mesh that serves only to lack the collider.
    int32_t getPortalVertexCount(int32_t) override { return 3; }
    void getPortalPolygon(int32_t, std::vector<Vec3>& out) override { out = {Vec3(), Vec3(), Vec3()}; }
    const Vec3& getPortalVertex(int32_t, int32_t) override { return Vec3::zero(); }
};

// A geometry that hands out a portal mesh.
class PortalGeometry final : public halvo::test::TestGeometry {
public:
    // Takes over the caller's reference.
    explicit PortalGeometry(IPortalMesh* portals) : m_mesh(portals) {}

    IBase* queryInterface(uint32_t iid) override
    {
        // Only the portal mesh id is answered here; every other interface still comes from the
        // base geometry. The pointer is passed on without adding a reference, and m_mesh keeps the
        // mesh alive as long as the geometry lives.
        if (iid == IPortalMesh::c_iid)
            return m_mesh.get();
        return TestGeometry::queryInterface(iid);
    }

private:
    RefPtr<IPortalMesh> m_mesh;
};

// Records what it hears, under its name, in one shared log.
class RecordingListener final : public IPortalListener {
public:
    // The log is held by reference, so it must outlive the listener. The tests pass the fixture's
    // log to listeners that are locals of the test body.
    RecordingListener(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    void onPortalEvent(const PortalEvent& event) override
    {
        // Gives entries such as "manager enter #0". Each kind other than PEKEnter is written as an
        // exit.
        m_log.push_back(m_name + (event.getKind() == PEKEnter ? " enter #" : " exit #") +
                        std::to_string(event.getPortalIndex()));
        // Unregisters in the middle of the delivery, which changes the listener list while the
        // manager is still working through it.
        if (removeSelf)
            portalManager->removeListener(event.getKind(), this);
    }
    bool removeSelf = false;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// The line sink is a plain function without a context argument, so its counts need static storage.
// They outlive a single test, and a test has to clear them before it counts.
std::vector<std::pair<uint32_t, int>>& drawnLines()
{
    static std::vector<std::pair<uint32_t, int>> lines;
    return lines;
}

// Keeps one counter per colour in order of first appearance. A comparison with an expected list
// therefore also checks which colour was drawn first.
void recordLine(const Vec3&, const Vec3&, uint32_t colour)
{
    auto& lines = drawnLines();
    for (auto& entry : lines)
        if (entry.first == colour) {
            ++entry.second;
            return;
        }
    lines.emplace_back(colour, 1);
}

class PortalManagerTest : public ::testing::Test {
protected:
    PortalManagerTest()
    {
        // The world member is constructed before this body runs, so the global manager is already
        // there. The concrete type is needed for isSector and isTracked.
        manager = static_cast<PortalManager*>(portalManager);
        doorGeometry = makeGeometry();
    }
    ~PortalManagerTest() override
    {
        // The sink is global and would otherwise stay set for the next test. The world is still
        // alive here, because members are destroyed only after this body.
        setPortalLineSink(nullptr);
        doorGeometry->release();
    }

    // Two doors 2 wide and 2 high, one behind the other in the planes z = 0
    // and z = -2, whose normals point to +z.
    static PortalGeometry* makeGeometry()
    {
        // The portal mesh's stream, version 1: the portals, each a vertex count and the vertices.
        const std::vector<std::vector<Vec3>> doors = {{{-1, 0, 0}, {-1, 2, 0}, {1, 2, 0}, {1, 0, 0}},
                                                      {{-1, 0, -2}, {-1, 2, -2}, {1, 2, -2}, {1, 0, -2}}};
        auto bytes = std::make_shared<std::vector<uint8_t>>();
        // Appends raw memory, so the stream has the byte order and the Vec3 layout of the machine
        // running the test.
        auto put = [&bytes](const void* data, size_t size) {
            bytes->insert(bytes->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        };
        uint32_t version = 1;
        auto count = static_cast<uint32_t>(doors.size());
        put(&version, 4);
        put(&count, 4);
        for (const std::vector<Vec3>& door : doors) {
            auto vertices = static_cast<uint32_t>(door.size());
            put(&vertices, 4);
            put(door.data(), door.size() * sizeof(Vec3));
        }
        auto* mesh = new geom::PortalMesh();
        RefPtr<halvo::test::MemoryFileStream> stream(new halvo::test::MemoryFileStream(bytes, OARead));
        // EXPECT and not ASSERT, since a failing ASSERT returns without a value and this function
        // must return one.
        EXPECT_TRUE(mesh->load(stream.get()));
        // The mesh's creation reference passes to the geometry, so there is no release here.
        return new PortalGeometry(mesh);
    }

    IObject* makeSector(const std::string& name = "House")
    {
        IObject* house = TemplateTestWorld::probe(name)->createObject();
        // The geometry goes in before init and before addSector, so the portal mesh can be found
        // by both. The sectors made here share one geometry, of which the fixture holds its own
        // reference until the end.
        house->setComponent(c_iidGeometry, doorGeometry->asComponent());
        house->init();
        portalManager->addSector(house);
        return house;
    }

    IObject* makeWalker(const Vec3& start)
    {
        // The probe template is made only once per world; a second walker reuses the registered
        // one.
        if (objectTemplateManager->getTemplateByName("Walker") == nullptr)
            TemplateTestWorld::probe("Walker");
        IObject* walker = objectTemplateManager->getTemplateByName("Walker")->createObject();
        walker->setAbsolutePosition(start);
        walker->init();
        // The offset puts the passing point 1 above the walker's position. The doors reach from y
        // = 0 to y = 2, so the path runs through their middle and not along the lower edge.
        portalManager->addObject(walker, Vec3(0, 1, 0));
        return walker;
    }

    // One tick with the walker at the position.
    void walkTo(IObject* walker, const Vec3& position)
    {
        // The position must change before the update, which tests the way from the last tick's
        // point to this one.
        walker->setAbsolutePosition(position);
        portalManager->updatePassing(1.0f / 30.0f);
    }

    // Null means either outside of all sectors or not tracked at all. Where the difference
    // matters, a test asks for the component itself.
    static IObject* currentSector(IObject* walker)
    {
        auto* passing = static_cast<IPortalPassingComponent*>(
            walker->getComponent(c_iidPortalPassingComponent, c_iidPortalPassingComponent));
        return passing != nullptr ? passing->getCurrentSector() : nullptr;
    }

    // An object that is no sector gives an empty list, just like a sector without members.
    static std::vector<IObject*> members(IObject* sector)
    {
        std::vector<IObject*> out;
        auto* component = static_cast<ISectorComponent*>(sector->getComponent(c_iidSectorComponent, c_iidSectorComponent));
        if (component != nullptr)
            component->getMembers(out);
        return out;
    }

    TemplateTestWorld world{{createModule_Engine_WorldObjTemplPortal()}, new RootScanCullerModule()};
    PortalManager* manager = nullptr;
    PortalGeometry* doorGeometry = nullptr;
    std::vector<std::string> log;
};

TEST_F(PortalManagerTest, WalkingInThroughADoorRaisesOneEnterEventToEachListenerInOrder)
{
    IObject* house = makeSector();
    IObject* walker = makeWalker(Vec3(0, 0, 2));
    RecordingListener managerListener("manager", log), sectorListener("sector", log), objectListener("object", log),
        exitOnly("exitOnly", log);
    portalManager->addListener(PEKEnter, &managerListener);
    // Registering the same listener twice must not double its events: the log below has a single
    // manager entry.
    portalManager->addListener(PEKEnter, &managerListener);
    ASSERT_TRUE(portalManager->addSectorListener(PEKEnter, house, &sectorListener));
    ASSERT_TRUE(portalManager->addObjectListener(PEKEnter, walker, &objectListener));
    ASSERT_TRUE(portalManager->addObjectListener(PEKExit, walker, &exitOnly));

    walkTo(walker, Vec3(0, 0, 1));
    EXPECT_TRUE(log.empty()) << "the first tick runs from the origin to the passing point";
    // The point moves from z = 1 to z = -1 and crosses door 0 at height 1. Door 1 at z = -2 is not
    // reached.
    walkTo(walker, Vec3(0, 0, -1));
    EXPECT_EQ(log, (std::vector<std::string>{"manager enter #0", "sector enter #0", "object enter #0"}));
    EXPECT_EQ(currentSector(walker), house);
    EXPECT_EQ(members(house), std::vector<IObject*>{walker});

    log.clear();
    // The way from z = -1 to z = -3 leads through door 1 against its normal. That is the entering
    // direction, which raises nothing for an object already inside.
    walkTo(walker, Vec3(0, 0, -3));
    EXPECT_TRUE(log.empty()) << "inside, without crossing";
    // From z = -3 the walker meets door 1 after 1 unit and door 0 after 3. Only the first is
    // reported, because the walker is outside from then on. The other listeners stay silent, being
    // registered for entering only.
    walkTo(walker, Vec3(0, 0, 2));
    EXPECT_EQ(log, std::vector<std::string>{"exitOnly exit #1"}) << "the door nearest to the start";
    EXPECT_EQ(currentSector(walker), nullptr);
    EXPECT_TRUE(members(house).empty());
    walker->destroy();
    house->destroy();
}

TEST_F(PortalManagerTest, AListenerThatRemovesItselfDoesNotStopTheDelivery)
{
    IObject* house = makeSector();
    IObject* walker = makeWalker(Vec3(0, 0, 2));
    RecordingListener first("a", log), second("b", log);
    first.removeSelf = true;
    second.removeSelf = true;
    portalManager->addListener(PEKEnter, &first);
    portalManager->addListener(PEKEnter, &second);
    walkTo(walker, Vec3(0, 0, 1));
    walkTo(walker, Vec3(0, 0, -1));
    // If the delivery walked the live list, the first removal would shift the second listener into
    // the visited place and only one entry would be logged.
    EXPECT_EQ(log.size(), 2u);
    walker->destroy();
    house->destroy();
}

TEST_F(PortalManagerTest, RemovedObjectsAndSectorsLeaveNothingBehind)
{
    IObject* house = makeSector();
    IObject* walker = makeWalker(Vec3(0, 0, 2));
    walkTo(walker, Vec3(0, 0, 1));
    walkTo(walker, Vec3(0, 0, -1));
    ASSERT_EQ(currentSector(walker), house);

    portalManager->removeSector(house);
    EXPECT_EQ(currentSector(walker), nullptr) << "the walker keeps no removed sector";
    EXPECT_FALSE(manager->isSector(house));
    EXPECT_EQ(house->getComponent(c_iidSectorComponent, c_iidSectorComponent), nullptr);
    EXPECT_FALSE(portalManager->addSectorListener(PEKEnter, house, nullptr));

    // The walker stands at z = -1 without a sector. Walking out to z = 1 and back gives a fresh
    // crossing of door 0, which makes it a member again.
    portalManager->addSector(house);
    walkTo(walker, Vec3(0, 0, 1));
    walkTo(walker, Vec3(0, 0, -1));
    ASSERT_EQ(members(house).size(), 1u);
    portalManager->removeObject(walker);
    EXPECT_TRUE(members(house).empty()) << "the sector keeps no removed object";
    EXPECT_FALSE(manager->isTracked(walker));
    EXPECT_EQ(walker->getComponent(c_iidPortalPassingComponent, c_iidPortalPassingComponent), nullptr);
    EXPECT_FALSE(portalManager->addObjectListener(PEKEnter, walker, nullptr));

    MessageCapture capture;
    // A second removal has nothing to remove and must report that. The capture is created just
    // before, so the message can only come from this call.
    portalManager->removeObject(walker);
    EXPECT_TRUE(capture.contains(DTAssert, "Object is not in portalmap!"));
    walker->destroy();
    house->destroy();
}

TEST_F(PortalManagerTest, TwoPortalsCrossedInOneTickAreBothApplied)
{
    IObject* house = makeSector();
    IObject* walker = makeWalker(Vec3(0, 0, 2));
    RecordingListener listener("l", log);
    portalManager->addListener(PEKEnter, &listener);
    walkTo(walker, Vec3(0, 0, 1));
    // One tick from z = 1 to z = -3 passes both doors. The farther door 1 is reported before door
    // 0, and both events name an entry although the sector is the same.
    walkTo(walker, Vec3(0, 0, -3));
    EXPECT_EQ(log, (std::vector<std::string>{"l enter #1", "l enter #0"}));
    EXPECT_EQ(currentSector(walker), house);
    walker->destroy();
    house->destroy();
}

TEST_F(PortalManagerTest, CollisionTestStopsAfterEitherAssert)
{
    IObject* house = makeSector();
    IObject* walker = makeWalker(Vec3(0, 0, 2));
    // Sets the starting point at z = 1 while the house is the only sector, so the hut's assert
    // cannot come up before the capture exists.
    walkTo(walker, Vec3(0, 0, 1));
    IObject* hut = TemplateTestWorld::probe("Hut")->createObject();
    auto* hutGeometry = new PortalGeometry(new ColliderlessMesh());
    hut->setComponent(c_iidGeometry, hutGeometry->asComponent());
    // Drops the creation reference, after which the geometry's life depends on the hut.
    hutGeometry->release();
    hut->init();
    portalManager->addSector(hut);
    MessageCapture capture;
    // The culler returns the hut along with the house although the hut's door is nowhere near the
    // path, so its missing collider is met in this tick.
    walkTo(walker, Vec3(0, 0, -1));
    EXPECT_TRUE(capture.contains(DTAssert, "Portal collider interface missing on portal mesh"));
    EXPECT_EQ(currentSector(walker), house) << "the house's door is still passed";
    portalManager->removeSector(hut);
    hut->destroy();

    // A current sector that is no sector (any more).
    IObject* shed = TemplateTestWorld::probe("Shed")->createObject();
    shed->setComponent(c_iidGeometry, doorGeometry->asComponent());
    // Forces a sector that was never added to the manager. The shed has the same doors, so the
    // walk back to z = 1 would leave through door 0 if the test were not cut short.
    static_cast<IPortalPassingComponent*>(
        walker->getComponent(c_iidPortalPassingComponent, c_iidPortalPassingComponent))
        ->setCurrentSector(shed);
    capture.clear();
    walkTo(walker, Vec3(0, 0, 1));
    EXPECT_TRUE(capture.contains(DTAssert, "Internal error, sector not available in portal collision test."));
    EXPECT_EQ(currentSector(walker), shed) << "nothing was passed";
    walker->destroy();
    shed->destroy();
    house->destroy();
}

TEST_F(PortalManagerTest, DebugLevelsLogPassagesAndTracking)
{
    IObject* house = makeSector();
    IObject* walker = makeWalker(Vec3(0, 0, 2));
    walkTo(walker, Vec3(0, 0, 1));
    MessageCapture capture;
    walkTo(walker, Vec3(0, 0, -1));
    EXPECT_TRUE(capture.texts(DTDebug).empty()) << "level 0 logs nothing";
    // Without an argument the command answers with the current value, with one it sets the value
    // and answers with empty text.
    EXPECT_EQ(TemplateTestWorld::run("Portal.debugLevel"), "0");
    EXPECT_EQ(TemplateTestWorld::run("Portal.debugLevel 2"), "");
    // Crosses door 0 outwards. Once outside, the walker looks for sectors to enter, and the house
    // is the only one in this world, hence the count of 1.
    walkTo(walker, Vec3(0, 0, 2));
    EXPECT_TRUE(capture.contains(DTDebug, "Object 'Walker' currently inside sector 'House'"));
    EXPECT_TRUE(capture.contains(DTDebug, "Object 'Walker' passed (exit) portal #0 in sector 'House'"));
    EXPECT_TRUE(capture.contains(DTDebug, "Object 'Walker' has 1 potential sectors to enter (grid query)"));
    walker->destroy();
    house->destroy();
}

TEST_F(PortalManagerTest, DrawDebugDrawsOutlinesAndNormalsOnlyWhenAsked)
{
    IObject* house = makeSector();
    drawnLines().clear();
    setPortalLineSink(&recordLine);
    portalManager->drawDebug();
    EXPECT_TRUE(drawnLines().empty());
    EXPECT_EQ(TemplateTestWorld::run("Portal.showStats 1"), "");
    portalManager->drawDebug();
    // Two doors of four edges and one normal each.
    EXPECT_EQ(drawnLines(), (std::vector<std::pair<uint32_t, int>>{{PortalManager::c_sectorOutline, 8},
                                                                   {PortalManager::c_sectorNormal, 2}}));
    house->destroy();
}

// ---- SimpleObject on AI levels ----

TEST_F(PortalManagerTest, SimpleObjectsJoinOnAiLevelsAndLeaveWhenDestroyed)
{
    StandInGame game;
    SimpleObjectTemplate* soldier = TemplateTestWorld::simple("Soldier");
    soldier->m_isPortalPassing = true;
    IObject* before = soldier->createObject();
    EXPECT_FALSE(manager->isTracked(before)) << "no AI level";
    before->destroy();

    // The level kind is looked at when an object is created, so it must be set before the next
    // createObject.
    game->aiLevel = true;
    IObject* tracked = soldier->createObject();
    EXPECT_TRUE(manager->isTracked(tracked));
    SimpleObjectTemplate* building = TemplateTestWorld::simple("Building");
    IObject* house = building->createObject();
    // The building's template sets no portal flag; its object becomes a sector through the portal
    // mesh in its geometry, which therefore has to be in place before init.
    house->setComponent(c_iidGeometry, doorGeometry->asComponent());
    house->init();
    EXPECT_TRUE(manager->isSector(house));

    tracked->destroy();
    house->destroy();
    // Destroying only queues the objects. The removal list has to be processed before the manager
    // can be expected to have let go of them.
    objectManager->processRemovalList();
    EXPECT_FALSE(manager->isTracked(tracked));
    EXPECT_FALSE(manager->isSector(house));
}

} // namespace
