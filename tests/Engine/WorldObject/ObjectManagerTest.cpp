// The object manager: ids, the name table, updates with deferred removals,
// delayed messages, removal lists, clearing the world, the grid maps, death
// listeners and references, and what happens without cullers.
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "../World/TestWorld.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/NameTable.h"
#include "Engine/World/ObjectIdTable.h"
#include "Engine/World/ObjectLookup.h"
#include "Engine/World/ObjectRef.h"
#include "Engine/World/WorldLookup.h"
#include "Engine/WorldObject/ObjectManager.h"
#include "Engine/WorldObject/ObjectPriorityCalculator.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::attachGeometry;
using halvo::test::cullerCalls;
using halvo::test::MessageCapture;
using halvo::test::RecordingCuller;
using halvo::test::TestGeometry;
using halvo::test::TestWorld;

namespace {

// One list shared by every Probe in the program, made on first use. It outlives a single test, so
// the fixture's constructor has to clear it. Otherwise a test would compare against lines left by
// the one before.
std::vector<std::string>& events()
{
    static std::vector<std::string> list;
    return list;
}

// Logs its updates and events; can run a step of its own in each.
class Probe final : public CountedObject<PlayerObjectBase, 1> {
public:
    // The label starts every line this object logs, so tests can tell several probes apart by
    // comparing strings. The steps run after the line is logged, so whatever a step causes appears
    // later in the list.
    std::string label;
    std::function<void()> onUpdate;
    std::function<void()> onEvent;
    std::function<void()> onDestroy;

    void update(float) override { run("update", onUpdate); }
    // The flags argument goes into the text, so a test that expects "group3" also checks that
    // updateGroup passes its flags on unchanged.
    void updateInGroup(float, uint32_t flags) override { run("group" + std::to_string(flags), onUpdate); }
    void handleEvent(int32_t type, const void*) override { run("event" + std::to_string(type), onEvent); }
    void destroy() override
    {
        // Logged before the base class runs, while label can still be read.
        events().push_back(label + " destroyed");
        // The step is moved into a local because the base destroy may free this object, and the
        // member onDestroy with it. After that call only the local may be touched, so a step added
        // here must not use the probe's own members.
        auto step = std::move(onDestroy);
        PlayerObjectBase::destroy();
        if (step)
            step();
    }

private:
    // Shared by the three logging overrides. An empty step is skipped, since calling an empty
    // std::function throws.
    void run(const std::string& what, const std::function<void()>& step)
    {
        events().push_back(label + " " + what);
        if (step)
            step();
    }
};

class ObjectManagerTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so anything logged while the world was being set
    // up is cleared as well.
    ObjectManagerTest() { events().clear(); }

    // Makes an object that registers itself with the world, so ids rise in the order of the calls.
    // By default it is on the update list and wants updates; pass other flags to leave out either.
    // The caller holds a plain pointer, good only until the object is destroyed or taken by the
    // removal list.
    Probe* probe(const std::string& label, uint32_t flags = OFInUpdateList | OFUpdate)
    {
        auto* p = new Probe();
        p->label = label;
        // The first argument holds the flags to set, the second those to clear.
        p->setFlags(flags, 0);
        return p;
    }

    // Must stay above manager: members are initialised in the order they are declared, and manager
    // copies the global objectManager, which belongs to this world.
    TestWorld world;
    IObjectManager* manager = objectManager;
};

TEST_F(ObjectManagerTest, UpdatesInIdOrderWithRemovalsDeferredToTheEndOfThePass)
{
    Probe* a = probe("a");
    Probe* b = probe("b");
    Probe* c = probe("c", OFInUpdateList); // on the list, but without OFUpdate
    a->onUpdate = [&] {
        a->setFlags(0, OFInUpdateList); // itself: still updated to the end of this pass
        b->setFlags(0, OFInUpdateList); // a later one: still updated in this pass
    };
    manager->update(0.1f);
    // By the second pass a and b are off the list, and c still lacks OFUpdate, so this pass logs
    // nothing and the expected list holds only the first pass.
    manager->update(0.1f);
    EXPECT_EQ(events(), (std::vector<std::string>{"a update", "b update"}));

    events().clear();
    c->setUpdateGroup(2);
    // Group 2 is visited with flags 3, which gives "c group3". c is reached without OFUpdate, so a
    // group update asks only for the list and the group.
    manager->updateGroup(0.1f, 2, 3);
    // Group 0 has nobody left: a and b are off the list and c has moved to group 2. The single
    // expected line shows that c isn't visited a second time.
    manager->updateGroup(0.1f, 0, 3);
    EXPECT_EQ(events(), (std::vector<std::string>{"c group3"}));
}

TEST_F(ObjectManagerTest, EntriesAddedDuringThePassAreVisitedWhenTheirIdComesLater)
{
    // Both early and late have OFUpdate but are not on the list yet, so only a is visited until
    // its step adds them. Their creation order puts early's id below a's and late's above it.
    Probe* early = probe("early", OFUpdate);
    Probe* a = probe("a");
    Probe* late = probe("late", OFUpdate);
    // The whole test rests on this order of ids, so it stops here if ids are not handed out in
    // rising order.
    ASSERT_LT(early->getId(), a->getId());
    a->onUpdate = [&] {
        early->setFlags(OFInUpdateList, 0); // before a: first visited in the next pass
        late->setFlags(OFInUpdateList, 0);
    };
    manager->update(0.1f);
    EXPECT_EQ(events(), (std::vector<std::string>{"a update", "late update"}));
    events().clear();
    // a's step sets the same flags again in this pass. Being added twice does no harm: each object
    // is still updated once.
    manager->update(0.1f);
    EXPECT_EQ(events(), (std::vector<std::string>{"early update", "a update", "late update"}));
}

TEST_F(ObjectManagerTest, AnObjectFreedDuringThePassIsNotVisitedAgain)
{
    Probe* a = probe("a");
    Probe* b = probe("b");
    // The step runs in both passes, so b is set to null after the first destroy to keep the second
    // pass from touching a freed object. b comes later in id order and would have been next in the
    // first pass.
    a->onUpdate = [&] {
        if (b != nullptr)
            b->destroy();
        b = nullptr;
    };
    manager->update(0.1f);
    manager->update(0.1f);
    EXPECT_EQ(events(), (std::vector<std::string>{"a update", "b destroyed", "a update"}));
}

TEST_F(ObjectManagerTest, MessagesArriveInDueOrderAndNeverAtRemovedTargets)
{
    Probe* a = probe("a", 0);
    Probe* b = probe("b", OFInUpdateList);
    Probe* gone = probe("gone", 0);
    // The step runs on each group update, and the flag limits it to one post. Without it, event7
    // would turn up again in the later calls.
    bool posted = false;
    b->onUpdate = [&] {
        if (!posted)
            manager->postMessage(a, 7, 0.0f); // delivered at the end of this group update
        posted = true;
    };
    manager->postMessage(a, 2, 0.5f);
    manager->postMessage(b, 3, 0.5f); // same due time: posting order
    // Due at 0.1, so it falls within the first step of 0.2, but its target is freed before
    // messages go out and the event is never logged.
    manager->postMessage(gone, 4, 0.1f);
    EXPECT_TRUE(manager->hasPendingMessage(gone));
    gone->removeFromWorld();
    manager->postMessage(gone, 5, 0.0f); // to a removed object: ignored

    manager->updateGroup(0.2f, 0, 0);
    // The order inside one updateGroup call: the group's updates, then the removal list, then the
    // messages that are due. That is why a message posted with no delay during an update arrives
    // in the same call.
    EXPECT_EQ(events(), (std::vector<std::string>{"b group0", "gone destroyed", "a event7"}));
    events().clear();
    // The clock now stands at 0.4, short of the 0.5 both waiting messages need. The third call
    // takes it to 0.6 and delivers them in the order they were posted.
    manager->updateGroup(0.2f, 0, 0);
    EXPECT_EQ(events(), (std::vector<std::string>{"b group0"}));
    events().clear();
    manager->updateGroup(0.2f, 0, 0);
    EXPECT_EQ(events(), (std::vector<std::string>{"b group0", "a event2", "b event3"}));
    EXPECT_FALSE(manager->hasPendingMessage(a));

    MessageCapture capture;
    // A null target is reported as an error and the call returns normally.
    manager->postMessage(nullptr, 1, 0.0f);
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"trying to postMessage to NULL object"});
}

TEST_F(ObjectManagerTest, MessagesToAnObjectDestroyedDirectlyAreDropped)
{
    Probe* a = probe("a", 0);
    // With no delay this would be due in the updateGroup below. Destroying the target first has to
    // discard it, or the manager would call handleEvent on freed memory.
    manager->postMessage(a, 1, 0.0f);
    a->destroy();
    manager->updateGroup(0.1f, 0, 0);
    EXPECT_EQ(events(), std::vector<std::string>{"a destroyed"});
}

TEST_F(ObjectManagerTest, ObjectsRemovedWhileBeingDestroyedGoInAFurtherRound)
{
    Probe* a = probe("a", 0);
    Probe* b = probe("b", 0);
    Probe* c = probe("c", 0);
    // Probe runs this after its base destroy, so b joins the removal list while that list is being
    // worked through; b does the same to c. One processRemovalList call has to keep going until no
    // new entries appear.
    a->onDestroy = [&] { b->removeFromWorld(); };
    b->onDestroy = [&] { c->removeFromWorld(); };
    manager->setActiveObject(b);
    a->removeFromWorld();
    a->removeFromWorld(); // once is enough
    EXPECT_TRUE(a->isRemoved());
    EXPECT_TRUE(a->hasFlags(OFIsActive)); // in memory until the end of the tick
    manager->processRemovalList();
    EXPECT_EQ(events(), (std::vector<std::string>{"a destroyed", "b destroyed", "c destroyed"}));
    // b was the active object, and freeing it clears that pointer too.
    EXPECT_EQ(manager->getActiveObject(), nullptr);
    EXPECT_TRUE(manager->getAllObjects().empty());
}

TEST_F(ObjectManagerTest, NameTableHashesAndComparesWithoutCase)
{
    EXPECT_EQ(hashName("abc"), 5188u);
    // Same value as for "abc", so both spellings fall into the same bucket.
    EXPECT_EQ(hashName("ABC"), 5188u);
    EXPECT_EQ(NameTable<IObject>::bucketOf("abc"), 2177u);
    EXPECT_EQ(hashName(""), 0u);
    // Bytes above 127 widen as signed values.
    EXPECT_EQ(hashName("\xff\x80" "a"), 780335u);

    IObject* first = TestWorld::create();
    IObject* second = TestWorld::create();
    first->setName("Tank");
    // Differs from the first name only in case, so both objects share one key. The lookup below
    // gives the object that was named first.
    second->setName("TANK");
    EXPECT_EQ(manager->getObjectByName("tank"), first);
    // Removing the second one's name removes the entry, the first one's too.
    second->setName("Jeep");
    // The first object still exists and was not renamed; it just can't be found by name any more.
    EXPECT_EQ(manager->getObjectByName("Tank"), nullptr);
    EXPECT_EQ(manager->getObjectByName("jeep"), second);

    // Names come from scripts: any length and any bytes.
    const std::string odd[] = {std::string(5000, 'x'), std::string("\0\x01\xfe", 3), "\xc3\xa9t\xc3\xa9"};
    for (const std::string& name : odd) {
        IObject* object = TestWorld::create();
        object->setName(name);
        EXPECT_EQ(manager->getObjectByName(name), object);
    }
    EXPECT_EQ(manager->getObjectByName(""), nullptr);
}

TEST_F(ObjectManagerTest, ConsoleFindsByIdOnlyCollidableRootsInTheGrid)
{
    // Uses up ids until 16 has been given out, so the next object gets 17, the number written into
    // the words below.
    while (manager->nextObjectId() < 16) {
    }
    IObject* object = TestWorld::create();
    ASSERT_EQ(object->getId(), 17u);
    std::string text;
    formatObject(text, object);
    EXPECT_EQ(text, "id17");

    struct Step {
        const char* name;
        uint32_t set;
        uint32_t clear;
        bool found;
    } steps[] = {
        {"outside the grid", OFCollidable, 0, false},
        {"collidable root in the grid", OFInGrid, 0, true},
        {"not collidable", 0, OFCollidable, false},
        {"collidable again", OFCollidable, 0, true},
    };
    for (const Step& step : steps) {
        object->setFlags(step.set, step.clear);
        EXPECT_EQ(parseObjectWord("ID17"), step.found ? object : nullptr) << step.name;
        EXPECT_EQ(parseObjectWord("id17"), step.found ? object : nullptr) << step.name;
    }
    IObject* parent = TestWorld::create();
    // The flags last left it collidable and in the grid, so having a parent is the one thing that
    // now hides it.
    parent->addChild(object);
    EXPECT_EQ(parseObjectWord("id17"), nullptr) << "a child";
    EXPECT_EQ(manager->getNonCollidableObjectById(17), nullptr);

    // Words with no digits, a sign or a number too big give null. 4294967313 is 2^32 + 17, which
    // would become 17 if cut to 32 bits.
    for (const char* word : {"id", "ID", "id99999999999999999999999", "id4294967313", "id-1"})
        EXPECT_EQ(parseObjectWord(word), nullptr) << word;
}

TEST_F(ObjectManagerTest, ClearWorldDestroysEverythingAndStartsIdsAgain)
{
    IObject* parent = TestWorld::create();
    IObject* child = TestWorld::create();
    parent->addChild(child);
    child->setName("Child");
    parent->setFlags(OFInGrid | OFCollidable | OFInUpdateList, 0);
    manager->setActiveObject(child);
    // Leaves an object waiting on the removal list, so clearWorld has to deal with pending
    // removals as well as live objects.
    TestWorld::create()->removeFromWorld();
    manager->addControlPoint(parent);
    // Drops the calls made during the setup above, so the comparison sees only what clearWorld
    // asks of the cullers, in order.
    cullerCalls().clear();

    manager->clearWorld();
    EXPECT_TRUE(manager->getAllObjects().empty());
    EXPECT_TRUE(manager->getCollidableObjects().empty());
    EXPECT_TRUE(manager->getControlPoints().empty());
    EXPECT_EQ(manager->getObjectByName("Child"), nullptr);
    EXPECT_EQ(manager->getActiveObject(), nullptr);
    EXPECT_EQ(cullerCalls(), (std::vector<std::string>{"static clear", "dynamic clear", "noCollision clear",
                                                       "dynamicNoCollision clear"}));
    // Numbering starts again, so an id alone does not identify an object across a clearWorld.
    EXPECT_EQ(TestWorld::create()->getId(), 1u);
}

TEST_F(ObjectManagerTest, AnObjectKeptPastClearWorldDoesNotUnregisterItsSuccessor)
{
    IObject* kept = TestWorld::create();
    // The extra reference keeps the memory alive through clearWorld, which still destroys the
    // object: OFIsActive is gone although the pointer can be read.
    kept->addRef();
    manager->clearWorld();
    EXPECT_FALSE(kept->hasFlags(OFIsActive));
    IObject* successor = TestWorld::create();
    ASSERT_EQ(successor->getId(), kept->getId());
    // Drops the last reference and frees the old object. Its id now belongs to the successor, so
    // unregistering by id alone would remove the wrong entry.
    kept->release();
    EXPECT_EQ(manager->getAllObjects().at(successor->getId()), successor);
}

TEST_F(ObjectManagerTest, CategoryMapsNeverHoldAFreedObjectAndClearWorldEmptiesThem)
{
    using Add = void (*)(IObjectManager*, IObject*);
    using Get = ObjectMap& (*)(IObjectManager*);
    // Pairs each category's add call with its map, so the same checks run over all four. The
    // lambdas capture nothing and so convert to plain function pointers. A new category map needs
    // only a new row here.
    struct Category {
        const char* name;
        Add add;
        Get get;
    };
    const Category categories[] = {
        {"spawners", [](IObjectManager* m, IObject* o) { m->addObjectSpawner(o); },
         [](IObjectManager* m) -> ObjectMap& { return m->getObjectSpawners(); }},
        {"depots", [](IObjectManager* m, IObject* o) { m->addSupplyDepot(o); },
         [](IObjectManager* m) -> ObjectMap& { return m->getSupplyDepots(); }},
        {"controllables", [](IObjectManager* m, IObject* o) { m->addControllableObject(o); },
         [](IObjectManager* m) -> ObjectMap& { return m->getControllableObjects(); }},
        {"projectiles", [](IObjectManager* m, IObject* o) { m->addProjectile(o); },
         [](IObjectManager* m) -> ObjectMap& { return m->getProjectiles(); }},
    };
    IObject* kept = TestWorld::create();
    IObject* gone = TestWorld::create();
    for (const Category& c : categories) {
        c.add(manager, gone);
        c.add(manager, kept);
    }
    // The two plain lists are filled in opposite orders, so the freed object has to be taken from
    // the back of one and from the front of the other.
    manager->addToSpawnerList(kept);
    manager->addToSpawnerList(gone);
    manager->addHandFireArms(gone);
    manager->addHandFireArms(kept);
    // One destroy must clear the object out of every map and list above; none of the remove calls
    // is made by hand.
    gone->destroy();
    for (const Category& c : categories)
        EXPECT_EQ(c.get(manager), (ObjectMap{{kept->getId(), kept}})) << c.name;
    EXPECT_EQ(manager->getSpawnerList(), std::list<IObject*>{kept});
    EXPECT_EQ(manager->getHandFireArms(), ObjectList{kept});

    // clearWorld empties them; an object kept past it leaves its id's successor's entries alone.
    kept->addRef();
    manager->clearWorld();
    for (const Category& c : categories)
        EXPECT_TRUE(c.get(manager).empty()) << c.name;
    EXPECT_TRUE(manager->getSpawnerList().empty());
    IObject* successor = TestWorld::create();
    ASSERT_EQ(successor->getId(), kept->getId());
    for (const Category& c : categories)
        c.add(manager, successor);
    // The old object is freed while the successor sits in each map under the same id. A removal
    // that compared only the key would leave the maps empty.
    kept->release();
    for (const Category& c : categories)
        EXPECT_EQ(c.get(manager).size(), 1u) << c.name;
}

TEST_F(ObjectManagerTest, LeavingTheGridLeavesTheCuller)
{
    IObject* object = TestWorld::create();
    object->setFlags(OFInGrid | OFCollidable | OFDynamic, 0);
    // The culler flag and id are set by hand, giving the manager something to undo. Leaving the
    // grid must pass 7 to the dynamic culler, then reset the id to 0 and clear the flag.
    object->setFlags(OFInDynamicCuller, 0);
    object->setCullerId(7);
    EXPECT_EQ(manager->getCollidableObjects().count(object->getId()), 1u);
    cullerCalls().clear();
    object->setFlags(0, OFInGrid);
    EXPECT_EQ(cullerCalls(), std::vector<std::string>{"dynamic removeObject 7"});
    EXPECT_EQ(object->getCullerId(), 0u);
    EXPECT_FALSE(object->hasFlags(OFInDynamicCuller));
    EXPECT_TRUE(manager->getCollidableObjects().empty());

    IObject* still = TestWorld::create();
    // Neither collidable nor dynamic, so this one belongs to the noCollision culler. Destroying
    // it, without clearing OFInGrid first, removes it from there too.
    still->setFlags(OFInGrid, 0);
    still->setCullerId(9);
    cullerCalls().clear();
    still->destroy();
    EXPECT_EQ(cullerCalls(), std::vector<std::string>{"noCollision removeObject 9"});
    EXPECT_TRUE(manager->getNonCollidableObjects().empty());
}

TEST_F(ObjectManagerTest, InitGridSetsUpBothQuadTreesOverTheLevel)
{
    MessageCapture capture;
    manager->initGrid(Vec2(-100, 0), Vec2(100, 200), 5, Vec3(1, 2, 3));
    EXPECT_EQ(cullerCalls(), (std::vector<std::string>{"dynamic init", "dynamicNoCollision init"}));
    RecordingCuller* culler = RecordingCuller::named("dynamicNoCollision");
    // The middle of the level: x is (-100 + 100) / 2 = 0, and the second 2D coordinate becomes z,
    // (0 + 200) / 2 = 100.
    EXPECT_EQ(culler->initCenter, Vec3(0, 0, 100));
    EXPECT_FLOAT_EQ(culler->initSizes.x, 50.0f);
    EXPECT_FLOAT_EQ(culler->initSizes.y, 32.0f);
    // The first term is half the diagonal of the 200 by 200 level, about 141.42.
    EXPECT_NEAR(culler->initSizes.z, 141.42136f + 100.0f, 1e-3f);
    EXPECT_TRUE(capture.texts(DTError).empty());

    // A level that isn't square is reported but still set up: the sizes checked below are the new
    // ones, with 2500 being half the 5000 diagonal of 4000 by 3000.
    manager->initGrid(Vec2(0, 0), Vec2(4000, 3000), 0, Vec3());
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"grid not sqr"});
    EXPECT_NEAR(culler->initSizes.z, 2500.0f + 1000.0f, 1e-2f);
}

TEST_F(ObjectManagerTest, SphereQueriesAddTheVisibleSubtreesOfWhatTheCullersFind)
{
    IObject* root = TestWorld::create();
    IObject* child = TestWorld::create();
    IObject* removedChild = TestWorld::create();
    IObject* grandchild = TestWorld::create();
    root->addChild(child);
    root->addChild(removedChild);
    child->addChild(grandchild);
    removedChild->removeFromWorld(); // leaves the hierarchy
    child->setFlags(OFSaveable, 0);
    // Only the root is handed over by a culler. Its descendants reach the result because the
    // manager walks down from it.
    RecordingCuller::named("static")->sphereResult = {root};

    // Starts with a stale entry to show that the query empties the list first; otherwise
    // grandchild would stand in front and appear twice.
    ObjectList found{grandchild};
    manager->getObjectsInSphere(Vec3(), 10.0f, found, nullptr);
    EXPECT_EQ(found, (ObjectList{root, child, grandchild}));
    ObjectFlagFilter saveable(OFSaveable);
    manager->getObjectsInSphere(Vec3(), 10.0f, found, &saveable);
    // The filter is applied to the descendants the manager adds: child has OFSaveable and
    // grandchild does not. The root was never given the flag here, yet it stays, because it came
    // from the culler's own answer.
    EXPECT_EQ(found, (ObjectList{root, child}));
    ObjectFlagFilter roots(OFIsRoot);
    manager->getObjectsInSphere(Vec3(), 10.0f, found, &roots);
    EXPECT_EQ(found, ObjectList{root});

    MessageCapture capture;
    manager->getObjectsInSphereKeepStamp(Vec3(), 10.0f, found, &roots);
    // Unlike getObjectsInSphere, this call appends: the root left by the last query stays and a
    // second one follows.
    EXPECT_EQ(found, (ObjectList{root, root}));
    EXPECT_EQ(capture.texts(DTError),
              std::vector<std::string>{"staticCuller doesn't support this, Do not use it. Ask KelvR about it"});
}

TEST_F(ObjectManagerTest, PrioritiesFallWithDistanceAndSkipTheCameraPoint)
{
    struct Case {
        Vec3 position;
        std::vector<float> handed;
    } cases[] = {
        {Vec3(25, 0, 0), {4.0f}}, {Vec3(0, 50, 0), {2.0f}}, {Vec3(0, 0, 0), {}}, {Vec3(0, 0, 100), {}},
    };
    std::vector<TestGeometry*> geometries;
    ObjectList inRange;
    for (const Case& c : cases) {
        IObject* object = TestWorld::create();
        object->setAbsolutePosition(c.position);
        geometries.push_back(attachGeometry(object));
        inRange.push_back(object);
    }
    // Added after the loop, so geometries and cases keep the same indices.
    inRange.push_back(TestWorld::create()); // no geometry: skipped
    // The culler's answer is fixed here and includes the object 100 away, so leaving it out is up
    // to the calculator's own distance check.
    RecordingCuller::named("dynamic")->sphereResult = inRange;
    ObjectPriorityCalculator::handOutPriorities(Vec3(), 50.0f);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(geometries[i]->priorities, cases[i].handed) << i;

    // Made through the registry like any engine class.
    IBase* calculator = classManager->createInstance(ObjectPriorityCalculator::c_classId, 50046, nullptr);
    ASSERT_NE(calculator, nullptr);
    static_cast<IObjectPriorityCalculator*>(calculator)->calculatePriorities();
    // createInstance hands the caller a reference, which is given back here.
    calculator->release();
}

TEST_F(ObjectManagerTest, CategoryListsAndRetiredCalls)
{
    IObject* a = TestWorld::create();
    IObject* b = TestWorld::create();
    EXPECT_EQ(manager->addControlPoint(a), 0);
    EXPECT_EQ(manager->addControlPoint(b), 1);
    EXPECT_EQ(manager->addObjectSpawner(b), 0);
    EXPECT_EQ(manager->addObjectSpawner(a), 1);
    // Adding the same spawner again returns 1 as before. The result is the number of entries after
    // the call less one, not the place in id order: a has the lower id yet gets 1.
    EXPECT_EQ(manager->addObjectSpawner(a), 1);
    EXPECT_EQ(manager->getObjectByKey(b->getId()), b);
    manager->removeObjectSpawner(b);
    // The key lookup answers from the spawners: b is still alive, but is no longer found once it
    // has left them.
    EXPECT_EQ(manager->getObjectByKey(b->getId()), nullptr);
    EXPECT_EQ(manager->addSupplyDepot(a), 0);
    manager->addControllableObject(a);
    manager->addProjectile(b);
    manager->removeProjectile(b);
    EXPECT_EQ(manager->getControllableObjects().size(), 1u);
    EXPECT_TRUE(manager->getProjectiles().empty());
    // The object pushed here is not there on the next call, so this list can't be used to hold
    // anything.
    manager->getTemporaryObjectList().push_back(a);
    EXPECT_TRUE(manager->getTemporaryObjectList().empty());

    MessageCapture capture;
    manager->addDynamicObject(a);
    // No template manager yet: the camera cannot be made.
    EXPECT_EQ(manager->getCamera(), nullptr);
    EXPECT_EQ(capture.texts(DTError), (std::vector<std::string>{"kelvR 01/12/27. Do not use addDynamicObject()",
                                                                "can't create camera object template!"}));
}

// Records every death it hears; may run a step of its own in each. Leaves
// the world's manager as it goes, whatever a test did.
struct DeathLog final : IObjectDeathListener {
    DeathLog() = default;
    // The manager keeps plain pointers to its listeners. A log declared in a test body dies before
    // the fixture's world, so it must leave here or the world's teardown would call a dead object.
    // Leaving twice, or without having joined, is fine: tests do both.
    ~DeathLog()
    {
        if (objectManager != nullptr)
            objectManager->removeDeathListener(this);
    }
    // The manager knows a listener by its address, so a copy would not be registered and would
    // hear nothing.
    DeathLog(const DeathLog&) = delete;
    DeathLog& operator=(const DeathLog&) = delete;

    void onObjectUnregistered(IObject* object, uint32_t id) override
    {
        // Recorded before the step runs, so a death caused by the step comes after this one. The
        // pointer is for comparing only, as the object is being freed.
        heard.emplace_back(object, id);
        if (onDeath)
            onDeath();
    }
    void onObjectManagerGone(IObjectManager* manager) override { gone.push_back(manager); }

    std::vector<std::pair<IObject*, uint32_t>> heard;
    std::vector<IObjectManager*> gone;
    std::function<void()> onDeath;
};

// Every way an object goes is heard once, as it is freed (not as it is
// removed); a reference goes null with the destroy, and across clearWorld
// an old id names no new object.
TEST_F(ObjectManagerTest, DeathListenersHearEachFreedObjectOnceAndReferencesGoNull)
{
    DeathLog log;
    manager->addDeathListener(&log);
    manager->addDeathListener(&log); // once is enough
    IObject* kept = TestWorld::create();
    IObject* parent = TestWorld::create();
    IObject* child = TestWorld::create();
    parent->addChild(child);
    IObject* direct = TestWorld::create();
    const ObjectRef toParent(parent);
    const ObjectRef toChild(child);
    const ObjectRef toDirect(direct);
    const ObjectRef toKept(kept);
    // The ids are saved now because both objects are freed before they are compared.
    const uint32_t parentId = parent->getId();
    const uint32_t childId = child->getId();
    EXPECT_EQ(toChild.get(), child);
    EXPECT_TRUE(toParent.refersTo(parent));

    parent->removeFromWorld();
    EXPECT_EQ(toParent.get(), parent) << "in memory until the end of the tick";
    EXPECT_TRUE(log.heard.empty());
    manager->processRemovalList();
    // The child goes before its parent, although only the parent was removed.
    EXPECT_EQ(log.heard, (std::vector<std::pair<IObject*, uint32_t>>{{child, childId}, {parent, parentId}}));
    EXPECT_EQ(toParent.get(), nullptr);
    EXPECT_EQ(toChild.get(), nullptr);
    EXPECT_EQ(toParent.id(), parentId) << "the id stays for the holder's own use";

    log.heard.clear();
    direct->destroy();
    ASSERT_EQ(log.heard.size(), 1u);
    EXPECT_EQ(log.heard[0].first, direct);
    EXPECT_EQ(toDirect.get(), nullptr);

    // Kept by a reference past clearWorld: destroyed, then heard once when freed.
    log.heard.clear();
    kept->addRef();
    manager->clearWorld();
    EXPECT_EQ(toKept.get(), nullptr);
    // clearWorld destroyed the kept object without freeing it, so its reference is already null
    // but its death has not been announced. The release below does that.
    EXPECT_TRUE(log.heard.empty());
    IObject* successor = TestWorld::create();
    ASSERT_EQ(successor->getId(), toKept.id());
    EXPECT_EQ(toKept.get(), nullptr) << "the same id in a new world is another object";
    EXPECT_EQ(ObjectRef(successor).get(), successor);
    kept->release();
    ASSERT_EQ(log.heard.size(), 1u);
    EXPECT_EQ(log.heard[0].first, kept);
    manager->removeDeathListener(&log);
    // The listener has left, so this death must not change the count.
    successor->destroy();
    EXPECT_EQ(log.heard.size(), 1u);
}

// The id table answers as the map of all objects does, over several pages;
// an emptied page goes, and a reference to a freed id that a later world
// gives again stays null.
TEST_F(ObjectManagerTest, TheIdTableFindsWhatTheMapHoldsAndStaleReferencesStayNull)
{
    // Ids are spread over pages of this size, so the counts below hold for any value of c_pageBits
    // that leaves survivors on the first and third pages.
    const uint32_t pageSize = 1u << ObjectIdTable::c_pageBits;
    std::vector<IObject*> objects;
    for (uint32_t i = 0; i < 3 * pageSize; ++i)
        objects.push_back(TestWorld::create());
    ASSERT_EQ(objects.back()->getId(), 3 * pageSize);
    auto* impl = static_cast<ObjectManager*>(manager);
    EXPECT_EQ(impl->getIdTablePageCount(), 4u) << "ids start at 1: the last one opens a fourth page";

    // Free the whole second page (ids pageSize .. 2 * pageSize - 1) and every third other object.
    std::vector<ObjectRef> refs(objects.begin(), objects.end());
    for (size_t i = 0; i < objects.size(); ++i) {
        const uint32_t id = objects[i]->getId();
        // The object at index i has id i + 1. The last one, index 3 * pageSize - 1, leaves
        // remainder 2 and survives, which keeps the fourth page open; only the second page
        // empties, so 4 becomes 3.
        if ((id >= pageSize && id < 2 * pageSize) || i % 3 == 0) {
            objects[i]->destroy();
            objects[i] = nullptr;
        }
    }
    EXPECT_EQ(impl->getIdTablePageCount(), 3u);
    const ObjectMap& all = manager->getAllObjects();
    // Starts at 0, which no object has, and runs past the last page in use, so ids that were never
    // given out are checked along with freed ones.
    for (uint32_t id = 0; id <= 4 * pageSize; ++id) {
        auto it = all.find(id);
        ASSERT_EQ(manager->getRegisteredObject(id), it != all.end() ? it->second : nullptr) << id;
    }
    for (size_t i = 0; i < objects.size(); ++i)
        ASSERT_EQ(refs[i].get(), objects[i]) << i;

    // A new world gives the ids again: the old references name nothing.
    manager->clearWorld();
    EXPECT_EQ(impl->getIdTablePageCount(), 0u);
    IObject* again = TestWorld::create();
    // Index 0 was among those freed above, so this id has now named two objects in turn. The old
    // reference must not match the new one.
    ASSERT_EQ(again->getId(), refs[0].id());
    EXPECT_EQ(manager->getRegisteredObject(again->getId()), again);
    EXPECT_EQ(refs[0].get(), nullptr);
    EXPECT_EQ(liveObject(again->getId()), again);
    EXPECT_EQ(ObjectRef(again).get(), again);
}

// A listener may leave (itself or another) and free further objects while
// it hears of a death; the others still hear every death once.
TEST_F(ObjectManagerTest, AListenerMayLeaveOrFreeObjectsWhileItHears)
{
    DeathLog first;
    DeathLog second;
    manager->addDeathListener(&first);
    manager->addDeathListener(&second);
    IObject* a = TestWorld::create();
    IObject* b = TestWorld::create();
    IObject* c = TestWorld::create();
    first.onDeath = [&] {
        manager->removeDeathListener(&first);
        if (b != nullptr)
            std::exchange(b, nullptr)->destroy();
    };
    // first hears a, leaves, and frees b while a is still being announced. second must hear both,
    // so changing the listener list midway must not skip or repeat anyone. Only the counts are
    // checked, not which death second hears first.
    a->destroy();
    EXPECT_EQ(first.heard.size(), 1u);
    EXPECT_EQ(second.heard.size(), 2u) << "a, and b freed while a was announced";
    c->destroy();
    EXPECT_EQ(first.heard.size(), 1u);
    EXPECT_EQ(second.heard.size(), 3u);
    manager->removeDeathListener(&second);
}

// A manager that goes tells its listeners, after the deaths of its objects.
TEST_F(ObjectManagerTest, AManagerThatGoesTellsItsListeners)
{
    DeathLog log;
    auto* other = new ObjectManager();
    other->addDeathListener(&log);
    // Drops the creator's reference, which ends the manager. The log stores the pointer only to
    // compare it, since the manager is gone by then.
    other->release();
    EXPECT_EQ(log.gone, std::vector<IObjectManager*>{other});
}

TEST(ObjectManagerWithoutCullers, ReportsAndSkipsEveryCullerCall)
{
    // Must come before the world, because the errors checked first are reported while the world is
    // being built.
    MessageCapture capture;
    TestWorld world(halvo::test::Cullers::None);
    EXPECT_EQ(capture.texts(DTError),
              (std::vector<std::string>{"can't create dynamic culler", "can't create static culler",
                                        "can't create noCollisionCuller culler", "can't create dynamic culler"}));
    IObject* object = TestWorld::create();
    object->setFlags(OFInGrid | OFCollidable, 0);
    object->setCullerId(3);
    object->setFlags(0, OFInGrid);
    // The culler id is reset even though there was no culler to remove the object from.
    EXPECT_EQ(object->getCullerId(), 0u);
    ObjectList found{object};
    objectManager->getObjectsInSphere(Vec3(), 1.0f, found, nullptr);
    // The list passed in is emptied even when no culler can answer, so callers don't keep old
    // results.
    EXPECT_TRUE(found.empty());
    // The remaining calls have no result to check; the test passes if they return without a culler
    // to work on.
    objectManager->beginCullerQuery();
    objectManager->initGrid(Vec2(0, 0), Vec2(100, 100), 0, Vec3());
    objectManager->clearWorld();
}

} // namespace
