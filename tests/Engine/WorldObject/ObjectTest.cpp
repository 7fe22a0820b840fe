// World objects: a new object, the flag table and the manager calls each bit
// makes, the hierarchy with its lazily derived matrices, bounding radius,
// components, saving, destruction and the utility functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../World/TestWorld.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/WorldObject/ObjectManager.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::attachGeometry;
using halvo::test::TestGeometry;
using halvo::test::TestTemplate;
using halvo::test::TestWorld;

namespace {

// The real manager, with the registrations that objects make logged.
class RecordingManager final : public ObjectManager {
public:
    // One entry per call, such as "addToGrid 7", in the order the calls were made. Tests clear it
    // after their setup, so only the step under test is compared.
    std::vector<std::string> calls;

    // The comma operator logs first and then forwards to the real manager. Forwarding matters
    // because objects still have to be filed for the lookups and later removals in these tests to
    // work.
    void addToGrid(IObject* o) override { log("addToGrid", o), ObjectManager::addToGrid(o); }
    void removeFromGrid(IObject* o) override { log("removeFromGrid", o), ObjectManager::removeFromGrid(o); }
    void addToUpdateList(IObject* o) override { log("addToUpdateList", o), ObjectManager::addToUpdateList(o); }
    void removeFromUpdateList(IObject* o) override
    {
        log("removeFromUpdateList", o), ObjectManager::removeFromUpdateList(o);
    }
    void addNamedObject(IObject* o) override { log("addNamedObject", o), ObjectManager::addNamedObject(o); }
    void removeNamedObject(IObject* o) override { log("removeNamedObject", o), ObjectManager::removeNamedObject(o); }
    void queueStaticUpdate(IObject* o) override { log("queueStaticUpdate", o), ObjectManager::queueStaticUpdate(o); }
    void addToRemovalList(IObject* o) override { log("addToRemovalList", o), ObjectManager::addToRemovalList(o); }

private:
    void log(const char* call, IObject* o) { calls.push_back(std::string(call) + " " + std::to_string(o->getId())); }
};

// gtest builds a fresh fixture for each test, so objects, ids and a swapped manager do not carry
// over through its members.
class ObjectTest : public ::testing::Test {
protected:
    // Objects made after this record their manager calls.
    RecordingManager* recordCalls()
    {
        // Replaces the global manager, so this has to run before the test creates its objects;
        // earlier ones would be registered with the manager released here.
        auto* recording = new RecordingManager();
        objectManager->release();
        objectManager = recording;
        return recording;
    }

    static Mat4 translation(float x, float y, float z)
    {
        Mat4 m;
        m.setIdentity();
        // Row 3 holds the translation, and rows 0 to 2 hold the axes.
        m.setRow(3, Vec3(x, y, z));
        return m;
    }

    static Mat4 turned(float yawDegrees, const Vec3& position)
    {
        Mat4 m;
        m.setIdentity();
        // Takes radians with yaw first, so 90 degrees becomes about 1.5708. The position is
        // written afterwards, so row 3 ends up as given whatever the rotation call writes.
        m.setRotationYawPitchRoll(Vec3(yawDegrees * 3.14159265f / 180.0f, 0.0f, 0.0f));
        m.setRow(3, position);
        return m;
    }

    static void expectNear(const Vec3& a, const Vec3& b)
    {
        // An absolute tolerance per component, since positions that went through matrix products
        // and inverses carry rounding errors.
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }

    std::string saved(IObject* object)
    {
        auto* saver = static_cast<ObjectSaver*>(object->queryInterface(ObjectSaver::c_iid));
        RefPtr<MemStream> stream(new MemStream());
        // A failed save is reported but does not stop the helper, which then returns whatever
        // reached the stream.
        EXPECT_TRUE(saver->save(static_cast<IMemStream*>(stream.get())));
        // The length is passed explicitly, so the text does not depend on a terminating zero in
        // the buffer.
        return std::string(reinterpret_cast<const char*>(stream->getBuffer()), stream->getSize());
    }

    // Declared first, so they outlive the world's objects.
    TestTemplate jeep{"Jeep"};
    TestTemplate tank{"Tank", 100};
    // The number is the template type that findChildByTemplateType compares: in UtilityFunctions a
    // search for 200 finds the guns, and 300 serves as the type to stop at.
    TestTemplate gun{"Gun", 200};
    TestTemplate stop{"Stop", 300};
    TestWorld world;
};

TEST_F(ObjectTest, NewObjectState)
{
    for (uint32_t classId : {Object::c_classId, CompositeObject::c_classId, PlayerObject::c_classId}) {
        SCOPED_TRACE(classId);
        IObject* object = TestWorld::create(classId);
        // Fatal, because the lines below dereference the pointer.
        ASSERT_NE(object, nullptr);
        // Compares the whole flag word, so an extra bit set at creation fails as surely as a
        // missing one.
        EXPECT_EQ(object->getFlags(), 0x2090400u);
        EXPECT_EQ(object->getAbsoluteMatrix().getTranslation(), Vec3(0, 0, 0));
        EXPECT_EQ(object->getAbsoluteMatrix().getRow(0), Vec3(1, 0, 0));
        EXPECT_EQ(object->getAbsoluteMatrix().getRow(2), Vec3(0, 0, 1));
        EXPECT_EQ(object->getTemplate(), nullptr);
        EXPECT_EQ(object->getParent(), nullptr);
        EXPECT_EQ(objectManager->getAllObjects().at(object->getId()), object);
    }
    // Ids count up from 1.
    EXPECT_EQ(objectManager->getAllObjects().begin()->first, 1u);
    // The map is ordered by id, so its ends give the lowest and highest. This has to stand before
    // the creations below, which take further ids.
    EXPECT_EQ(objectManager->getAllObjects().rbegin()->first, 3u);
    // A childless object without geometry keeps its initial radius; a
    // composite measures its (absent) geometry and children.
    EXPECT_FLOAT_EQ(TestWorld::create(Object::c_classId)->getBoundingRadius(), 0.01f);
    EXPECT_FLOAT_EQ(TestWorld::create(PlayerObject::c_classId)->getBoundingRadius(), 0.0f);

    auto* player = static_cast<PlayerObject*>(TestWorld::create(PlayerObject::c_classId));
    EXPECT_EQ(player->getTeam(), 255);
    EXPECT_EQ(player->getPlayerByteA(), 255);
    EXPECT_EQ(player->getPlayerByteB(), 255);
    // Written as a literal on purpose of comparison: checking against PlayerObject::c_classId
    // would follow a change of that constant and never notice it.
    EXPECT_EQ(player->getClassId(), 50061u);
}

// Each row runs on a plain object and on a composite one, except rows marked compositeOnly. A row
// brings the object into a starting state, applies one setFlags call, and compares the manager
// calls and the resulting bits.
TEST_F(ObjectTest, EachFlagMakesItsManagerCalls)
{
    RecordingManager* manager = recordCalls();
    struct Case {
        const char* name;
        // Applied through setFlags as well, so the object is really in the grid or a list before
        // the step that takes it out.
        uint32_t before; // set first, unrecorded
        uint32_t set;
        uint32_t clear;
        std::vector<std::string> calls; // "%" stands for the object's id
        // Also read in reverse: a bit named in set or clear but missing here must be off
        // afterwards.
        uint32_t after;                 // bits expected set afterwards
        bool compositeOnly = false;
    } cases[] = {
        {"in grid", 0, OFInGrid, 0, {"addToGrid %"}, OFInGrid},
        {"out of grid", OFInGrid, 0, OFInGrid, {"removeFromGrid %"}, 0},
        {"update list", 0, OFInUpdateList, 0, {"addToUpdateList %"}, OFInUpdateList},
        {"off update list", OFInUpdateList, 0, OFInUpdateList, {"removeFromUpdateList %"}, 0},
        {"named", 0, OFNamed, 0, {"addNamedObject %"}, OFNamed},
        {"unnamed", OFNamed, 0, OFNamed, {"removeNamedObject %"}, 0},
        {"removed", 0, OFRemoved, 0, {"queueStaticUpdate %"}, OFRemoved},
        {"removed, dynamic", OFDynamic, OFRemoved, 0, {}, OFRemoved},
        {"moved root", 0, OFMoved, 0, {"queueStaticUpdate %"}, OFMoved, true},
        {"collidable in grid", OFInGrid, OFCollidable, 0, {"removeFromGrid %", "addToGrid %"}, OFCollidable},
        {"collidable outside", 0, OFCollidable, 0, {}, OFCollidable},
        {"dynamic", 0, OFDynamic, 0, {}, OFDynamic | OFChanged},
        {"visible", 0, OFVisible, 0, {}, OFVisible},
        {"already set", OFInGrid, OFInGrid, 0, {}, OFInGrid},
        {"already clear", 0, 0, OFInUpdateList, {}, 0},
        {"matrix master kept on a root", 0, 0, OFWorldMatrixMaster, {}, OFWorldMatrixMaster},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t classId : {Object::c_classId, PlayerObject::c_classId}) {
            // A plain object is not expected to queue itself when OFMoved is set, so that row
            // covers the composite class alone.
            if (c.compositeOnly && classId == Object::c_classId)
                continue;
            IObject* object = TestWorld::create(classId);
            object->setFlags(c.before, 0);
            // Drops what creation and the starting flags recorded, leaving only the calls of the
            // next line.
            manager->calls.clear();
            object->setFlags(c.set, c.clear);
            std::vector<std::string> expected;
            // Works on a copy of the text, so the table keeps its "%" for the second class. For id
            // 5, "addToGrid %" becomes "addToGrid 5". Every entry needs a "%", as replace throws
            // when find has no match.
            for (std::string call : c.calls)
                expected.push_back(call.replace(call.find('%'), 1, std::to_string(object->getId())));
            // Compares complete lists, so surplus calls and a wrong order fail too. Setting
            // OFCollidable in the grid must remove first and add second, since the flag decides
            // which map the object is filed in.
            EXPECT_EQ(manager->calls, expected) << classId;
            EXPECT_TRUE(object->hasFlags(c.after)) << classId;
            // For "out of grid" the mask comes to OFInGrid, which must now be off. For "visible"
            // it comes to 0, and the check above does the work.
            EXPECT_EQ(object->getFlags() & (c.set | c.clear) & ~c.after, 0u) << classId;
        }
    }
    // A moved root object that is dynamic is refreshed by the dynamic pass, not queued.
    IObject* mover = TestWorld::create();
    mover->setFlags(OFDynamic, 0);
    manager->calls.clear();
    mover->setAbsolutePosition(Vec3(1, 2, 3));
    EXPECT_EQ(manager->calls, std::vector<std::string>{});
}

TEST_F(ObjectTest, NamesAreRegisteredUnderTheirCurrentName)
{
    RecordingManager* manager = recordCalls();
    IObject* object = TestWorld::create();
    object->setName("Tank");
    object->setName("Jeep");
    std::string id = std::to_string(object->getId());
    // The second setName has to unregister the object before registering it again; the first had
    // nothing to remove.
    EXPECT_EQ(manager->calls, (std::vector<std::string>{"addNamedObject " + id, "removeNamedObject " + id,
                                                         "addNamedObject " + id}));
    // Lookup ignores case. The log holds ids but no names, so these two lookups are what show that
    // the old name was dropped and the new one entered.
    EXPECT_EQ(objectManager->getObjectByName("jeep"), object);
    EXPECT_EQ(objectManager->getObjectByName("Tank"), nullptr);
}

TEST_F(ObjectTest, MovingTheParentMovesTheChildOnItsNextRead)
{
    IObject* parent = TestWorld::create();
    IObject* child = TestWorld::create();
    IObject* grandchild = TestWorld::create();
    parent->setAbsoluteMatrix(translation(10, 0, 0));
    parent->addChild(child);
    child->addChild(grandchild);
    // A new child sits exactly on its parent's frame.
    expectNear(child->getAbsolutePosition(), Vec3(10, 0, 0));
    // Sets the offset from the parent; the world position is worked out when it is next read.
    child->setPosition(Vec3(0, 0, 5));
    grandchild->setPosition(Vec3(1, 0, 0));
    // Offsets add up along the chain, as nothing is turned yet: 10 + 0 + 1 in x and 0 + 5 + 0 in
    // z.
    expectNear(grandchild->getAbsolutePosition(), Vec3(11, 0, 5));

    // A turn of the parent by 90 degrees carries the child's offset with it.
    parent->setAbsoluteMatrix(turned(90.0f, Vec3(0, 3, 0)));
    // transformVector applies the rotation without the translation, so the parent's position is
    // added separately. Using the parent's own matrix keeps the expectation independent of the
    // direction in which a positive yaw turns.
    Vec3 offset = parent->getAbsoluteMatrix().transformVector(Vec3(0, 0, 5));
    expectNear(child->getAbsolutePosition(), Vec3(0, 3, 0) + offset);
    // The parent's move leaves the stored offset alone; only the derived world matrix changes.
    expectNear(child->getPosition(), Vec3(0, 0, 5));
    // The child has no turn of its own, so its (0,0,5) and the grandchild's (1,0,0) can be summed
    // before the parent's rotation is applied.
    Vec3 further = parent->getAbsoluteMatrix().transformVector(Vec3(1, 0, 5));
    expectNear(grandchild->getAbsolutePosition(), Vec3(0, 3, 0) + further);

    // Placing a child in the world stores the matching relative transform.
    child->setAbsolutePosition(Vec3(0, 3, 0));
    // The parent stands at (0,3,0), the very point given, so nothing remains as offset.
    expectNear(child->getPosition(), Vec3(0, 0, 0));
    expectNear(child->getAbsolutePosition(), Vec3(0, 3, 0));
    EXPECT_FALSE(parent->hasFlags(OFMatrixStale)); // never kept on a root
}

TEST_F(ObjectTest, AddAndRemoveChildMoveItOutOfAndBackIntoTheGrid)
{
    MessageCapture capture;
    IObject* parent = TestWorld::create();
    IObject* child = TestWorld::create();
    parent->setFlags(OFDynamic, 0);
    child->setFlags(OFInGrid | OFCollidable, 0);
    child->setAbsolutePosition(Vec3(4, 0, 0));
    ASSERT_EQ(objectManager->getObjectById(child->getId()), child);

    parent->addChild(child);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(parent->getFirstChild(), child);
    EXPECT_TRUE(parent->hasFlags(OFHasChildren | OFRadiusDirty | OFBoundsChanged));
    // The child keeps OFInGrid while it is linked, although the two checks below find it in
    // neither grid map. The bit is what lets it return to the grid when it is removed from the
    // parent.
    EXPECT_TRUE(child->hasFlags(OFParentDynamic | OFInGrid));
    EXPECT_FALSE(child->hasFlags(OFIsRoot));
    EXPECT_FALSE(child->hasFlags(OFWorldMatrixMaster));
    EXPECT_EQ(objectManager->getNonCollidableObjects().count(child->getId()), 0u);
    EXPECT_EQ(objectManager->getCollidableObjects().count(child->getId()), 0u);
    // Linking gives up the old world position (4,0,0) and puts the child on its parent's frame.
    expectNear(child->getAbsolutePosition(), Vec3(0, 0, 0));
    // Neither has a physics node: reported, and the change still happens.
    EXPECT_EQ(capture.texts(DTError), (std::vector<std::string>{"No physicsNodeComp!", "No physicsNodeComp!"}));

    child->setPosition(Vec3(0, 0, 2));
    // The child is not read between this move and the removal, so removeChild itself must bring
    // the child's matrix up to date.
    parent->setAbsolutePosition(Vec3(1, 0, 0));
    parent->removeChild(child);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(parent->getFirstChild(), nullptr);
    EXPECT_FALSE(parent->hasFlags(OFHasChildren));
    EXPECT_TRUE(child->hasFlags(OFIsRoot | OFWorldMatrixMaster | OFInGrid));
    EXPECT_FALSE(child->hasFlags(OFParentDynamic));
    // Unlike linking, removal keeps the world position: the parent's (1,0,0) plus the offset
    // (0,0,2).
    expectNear(child->getAbsolutePosition(), Vec3(1, 0, 2));
    // Back in the grid as a root, now in the collidable map.
    EXPECT_EQ(objectManager->getObjectById(child->getId()), child);
}

TEST_F(ObjectTest, WithoutTheMatrixPoolAChildStaysOnItsParentsFrame)
{
    IMemoryPool* pool = mMat4MemoryPool;
    // A global, so it must be put back before the test ends. Keep to EXPECT checks until then,
    // because a failing ASSERT would return with the pointer still null.
    mMat4MemoryPool = nullptr;
    MessageCapture capture;
    IObject* parent = TestWorld::create();
    IObject* child = TestWorld::create();
    parent->setAbsolutePosition(Vec3(5, 0, 0));
    parent->addChild(child);
    child->setPosition(Vec3(1, 0, 0));
    // The offset (1,0,0) has no matrix to live in and is dropped; with a pool this would read
    // (6,0,0).
    expectNear(child->getAbsolutePosition(), Vec3(5, 0, 0));
    // The child falls back on this shared identity matrix. Had setPosition written into it, every
    // other user of it would be displaced.
    EXPECT_EQ(identyTrans.getTranslation(), Vec3(0, 0, 0));
    // Restored before removeChild, which goes to give the child's matrix back and must recognise
    // that the shared one does not belong to the pool.
    mMat4MemoryPool = pool;
    parent->removeChild(child);
    std::vector<std::string> errors = capture.texts(DTError);
    // Counts single texts, as the capture also holds messages from linking and unlinking.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "mem err"), 1);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "Should not free &identyTrans to mMat4MemoryPool"), 1);
}

TEST_F(ObjectTest, SiblingsLeaveTheChainInAnyOrder)
{
    IObject* parent = TestWorld::create();
    IObject* a = TestWorld::create();
    IObject* b = TestWorld::create();
    IObject* c = TestWorld::create();
    for (IObject* child : {a, b, c})
        parent->addChild(child);
    // Children are appended, so the chain follows the order of the addChild calls.
    EXPECT_EQ(a->getNextSibling(), b);
    EXPECT_EQ(b->getNextSibling(), c);
    parent->removeChild(b);
    // Taking out the middle one joins its neighbours; taking out the first, below, moves the
    // parent's pointer to the next in line.
    EXPECT_EQ(a->getNextSibling(), c);
    EXPECT_EQ(b->getParent(), nullptr);
    parent->removeChild(a);
    EXPECT_EQ(parent->getFirstChild(), c);

    // Created only now, so the messages of the links and removals above are not in the list.
    MessageCapture capture;
    // Already unlinked above, so the call is refused with the first message.
    parent->removeChild(a);
    IObject* stranger = TestWorld::create();
    // A valid link, contributing the two physics messages that stand between the two refusals.
    stranger->addChild(TestWorld::create());
    // Nothing follows c in the chain, so the search runs out without finding a.
    c->removeSibling(a);
    EXPECT_EQ(capture.texts(DTError), (std::vector<std::string>{
                                          "tried to break a non child->parent relation",
                                          "No physicsNodeComp!",
                                          "No physicsNodeComp!",
                                          "RemoveChild/Sibling: The child or sibling can not be find:",
                                      }));
    EXPECT_EQ(parent->getFirstChild(), c);
}

TEST_F(ObjectTest, ChildlessObjectsRefuseHierarchyCalls)
{
    MessageCapture capture;
    IObject* plain = TestWorld::create(Object::c_classId);
    IObject* other = TestWorld::create(Object::c_classId);
    plain->addChild(other);
    plain->removeChild(other);
    plain->addSibling(other);
    plain->removeSibling(other);
    plain->setParent(other);
    // One message per call, in call order, and the checks after it show that none of the calls
    // changed the object.
    EXPECT_EQ(capture.texts(DTError), (std::vector<std::string>{
                                          "TRIED TO ADD CHILD FOR A NON COMPOSITE OBJECT",
                                          "TRIED TO REMOVE CHILD FOR A NON COMPOSITE OBJECT",
                                          "TRIED TO ADD SIBLING FOR A NON COMPOSITE OBJECT",
                                          "TRIED TO REMOVE SIBLING FOR A NON COMPOSITE OBJECT",
                                          "TRIED TO SET PARENT FOR A NON COMPOSITE OBJECT",
                                      }));
    EXPECT_EQ(plain->getFirstChild(), nullptr);
    EXPECT_EQ(plain->getPosition(), Vec3(0, 0, 0));
    EXPECT_TRUE(plain->hasFlags(OFIsRoot | OFWorldMatrixMaster));

    // Nor does a composite link one as its child: it stays a root of its own.
    IObject* composite = TestWorld::create();
    composite->addChild(plain);
    EXPECT_EQ(composite->getFirstChild(), nullptr);
    EXPECT_FALSE(composite->hasFlags(OFHasChildren));
    // Destroying a parent takes its linked children along, so the plain object staying active
    // proves that no link was made.
    composite->destroy();
    EXPECT_TRUE(plain->hasFlags(OFIsActive));
}

TEST_F(ObjectTest, RadiusCoversGeometryAndChildren)
{
    IObject* parent = TestWorld::create();
    // The test keeps its own reference until the release at the end, so the pointer stays valid
    // while the geometry passes from one object to the other.
    auto* geometry = new TestGeometry(2.0f);
    parent->setComponent(c_iidGeometry, geometry->asComponent());
    EXPECT_TRUE(parent->hasFlags(OFHasGeometry | OFRadiusDirty));
    // Reading the radius measures it and clears the dirty bit, so later reads need no new
    // measurement until something changes.
    EXPECT_FLOAT_EQ(parent->getBoundingRadius(), 2.0f);
    EXPECT_FALSE(parent->hasFlags(OFRadiusDirty));

    IObject* child = TestWorld::create();
    attachGeometry(child, 1.5f);
    parent->addChild(child);
    child->setPosition(Vec3(3, 4, 0));
    // The child's distance plus its radius: the square root of 9 + 16 is 5, and 5 + 1.5 exceeds
    // the parent's own 2.
    EXPECT_FLOAT_EQ(parent->getBoundingRadius(), 6.5f);

    // A change of the child's radius reaches the parent through the dirty bit.
    attachGeometry(child, 4.0f);
    // Now 5 + 4, although nothing was called on the parent itself.
    EXPECT_FLOAT_EQ(parent->getBoundingRadius(), 9.0f);
    parent->removeFromWorld();
    // The value of a composite with neither geometry nor children.
    EXPECT_FLOAT_EQ(parent->getBoundingRadius(), 0.0f);

    // A plain object takes its geometry's radius.
    IObject* plain = TestWorld::create(Object::c_classId);
    plain->setComponent(c_iidGeometry, geometry->asComponent());
    EXPECT_FLOAT_EQ(plain->getBoundingRadius(), 2.0f);
    plain->updateGeometryMatrix();
    // updateGeometryMatrix hands the object's world matrix to the geometry, and this object stands
    // at the origin.
    EXPECT_EQ(geometry->transform.getTranslation(), Vec3(0, 0, 0));
    geometry->release();
}

// Counts its references and learns its owner.
class OwnedComponent final : public RefCounted<IObjectComponent> {
public:
    void setOwner(IObject* o) override { owner = o; }
    // A plain pointer that takes no reference, so a component does not keep its owner alive.
    IObject* owner = nullptr;
};

TEST_F(ObjectTest, ComponentsAreHeldOncePerObject)
{
    IObject* object = TestWorld::create();
    auto* component = new OwnedComponent();
    for (uint32_t iid : {c_iidArmor, c_iidPhysicsNode, 12345u})
        EXPECT_TRUE(object->setComponent(iid, component));
    EXPECT_EQ(component->owner, object);
    // Fixed kinds are stored as the interface asked for: this one answers only 50043.
    EXPECT_EQ(object->getComponent(c_iidPhysicsNode, c_iidPhysicsNode), nullptr);
    EXPECT_EQ(object->getComponent(c_iidArmor, c_iidArmor), component);
    // The first argument picks the slot and the second the interface to return. An interface the
    // component does not answer gives null, as the next line shows.
    EXPECT_EQ(object->getComponent(12345u, IObjectComponent::c_iid), component);
    EXPECT_EQ(object->getComponent(12345u, IObject::c_iid), nullptr);
    // One for the test, one for the armor slot and one for 12345. The physics node slot took none,
    // although setComponent returned true for it.
    EXPECT_EQ(component->getRefCount(), 3);
    // Setting null empties the slot and gives up its reference, from 3 to 2; destroy then gives up
    // the armor slot's.
    object->setComponent(12345u, nullptr);
    EXPECT_EQ(object->getComponent(12345u, 12345u), nullptr);
    EXPECT_EQ(component->getRefCount(), 2);
    object->destroy();
    EXPECT_EQ(component->getRefCount(), 1);
    component->release();
}

TEST_F(ObjectTest, SavesItsLinesInOneWriteThenTheGeometrys)
{
    IObject* object = jeep.createObject();
    // The name and rotation lines are left out for an unnamed, unturned object, while the position
    // is written even at the origin. The space after the template name is part of the format.
    EXPECT_EQ(saved(object), "Object.create Jeep \nObject.absolutePosition 0/0/0\n");
    EXPECT_FALSE(static_cast<ObjectSaver*>(object->queryInterface(ObjectSaver::c_iid))->save(nullptr));

    object->setName("Car1");
    object->setAbsoluteMatrix(turned(90.0f, Vec3(1.5f, -2, 0)));
    attachGeometry(object);
    std::string rotation;
    // The expected text comes from the same conversion and formatter, since the angles need not
    // come out of the matrix as round numbers. The prefix check below still pins yaw first, in
    // degrees.
    ConsoleType<Vec3>::format(rotation, getRotationFromMatrix(object->getAbsoluteMatrix()));
    EXPECT_EQ(rotation.substr(0, 2), "90");
    // Order is part of the check: create, name, position, rotation, then the geometry's own line.
    EXPECT_EQ(saved(object), "Object.create Jeep \nObject.name Car1\nObject.absolutePosition 1.5/-2/0\n"
                             "Object.rotation " + rotation + "\nGeometry.line\n");
}

TEST_F(ObjectTest, InitFollowsTheTemplateFlags)
{
    struct Case {
        uint32_t templateFlags;
        // Each template flag takes exactly one of the three bits away; without flags all three are
        // set.
        uint32_t expected;
    } cases[] = {
        {0, OFVisible | OFInGrid | OFVisibleInEditor},
        {OTFCreateInvisible, OFInGrid | OFVisibleInEditor},
        {OTFCreateNotInGrid, OFVisible | OFVisibleInEditor},
        {OTFCreateVisibleInEditor, OFVisible | OFInGrid},
    };
    for (const Case& c : cases) {
        TestTemplate templ("T");
        templ.flags = c.templateFlags;
        IObject* object = templ.createObject();
        object->init();
        EXPECT_EQ(object->getFlags() & (OFVisible | OFInGrid | OFVisibleInEditor), c.expected) << c.templateFlags;
        EXPECT_TRUE(templ.flags & OTFTemplateHasBeenUsed);
        // The template is local to this pass of the loop, so the object has to go before it does.
        object->destroy();
    }
}

TEST_F(ObjectTest, DestroyingTwiceAssertsAndReleasesOnce)
{
    IObject* parent = TestWorld::create();
    IObject* child = TestWorld::create();
    parent->addChild(child);
    // The extra references keep both objects readable after destroy, which gives up the reference
    // they were created with.
    child->addRef();
    parent->addRef();
    parent->destroy();
    // The child went with its parent and unlinked itself.
    EXPECT_FALSE(child->hasFlags(OFIsActive));
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(parent->getFirstChild(), nullptr);

    MessageCapture capture;
    child->destroy();
    // Fatal, because the checks below index the first message.
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].type, DTAssert);
    EXPECT_EQ(capture.messages()[0].expression, "mFlags&OFIsActive");
    EXPECT_EQ(capture.messages()[0].text, "Can not destroy an object twice! ");
    // Only the test's references are left.
    EXPECT_EQ(child->release(), 0);
    // release returns the remaining count. Reaching exactly 0 shows that each object gave up its
    // creation reference once; the pointers must not be used after this.
    EXPECT_EQ(parent->release(), 0);
}

TEST_F(ObjectTest, UtilityFunctions)
{
    IObject* root = tank.createObject();
    IObject* stopper = stop.createObject();
    IObject* hidden = gun.createObject();
    IObject* visible = gun.createObject();
    root->addChild(stopper);
    stopper->addChild(hidden);
    // Added after the stopper, so it sits behind it in the sibling chain. That is why the search
    // with stop type 300 misses it, although it is a direct child of the root.
    root->addChild(visible);
    // Below, or after, an object of the stop class nothing is found.
    EXPECT_EQ(findChildByTemplateType(root, 200, 300), nullptr);
    // Siblings come before children.
    EXPECT_EQ(findChildByTemplateType(root, 200, 0), visible);
    // With 0 as stop type no object in this tree ends the search, so it goes on below the stopper.
    EXPECT_EQ(findChildByTemplateType(stopper, 200, 0), hidden);
    EXPECT_EQ(findChildByTemplateType(nullptr, 200, 0), nullptr);

    EXPECT_EQ(getRootParent(hidden), root);
    // Read before the removal so that a remembered root exists; the later read would return the
    // old one if it were not cleared.
    EXPECT_EQ(getRootObject(hidden), root);
    root->removeChild(stopper);
    EXPECT_EQ(getRootParent(hidden), stopper); // the cache was cleared with the move
    EXPECT_EQ(asObject(nullptr), nullptr);

    setFlagsRecursive(stopper, OFSaveable, 0);
    EXPECT_TRUE(stopper->hasFlags(OFSaveable));
    EXPECT_TRUE(hidden->hasFlags(OFSaveable));
    // The stopper was unlinked above; the flags go down from the starting object and leave its
    // former parent alone.
    EXPECT_FALSE(root->hasFlags(OFSaveable));

    auto* armor = new OwnedComponent();
    root->setComponent(c_iidArmor, armor);
    EXPECT_EQ(findArmor(visible), armor);
    // The search climbs from an object to its parents. This one's chain now ends at the stopper,
    // which has no armor.
    EXPECT_EQ(findArmor(hidden), nullptr);
    armor->release();

    setObjectRotation(visible, Vec3(90, 0, 0));
    // Row 2 is one of the axes a yaw turns. The root is not turned, so the child's world axis
    // equals that of a lone 90 degree turn.
    expectNear(getWorldMatrix(visible).getRow(2), turned(90.0f, Vec3()).getRow(2));
    EXPECT_FALSE(getWorldMatrix(visible).getRow(2) == root->getAbsoluteMatrix().getRow(2));

    ObjectFlagFilter filter(OFIsRoot | OFIsActive);
    EXPECT_TRUE(filter.accept(root));
    // All bits of the mask are required: this object is active but is not a root.
    // acceptForDrawing, below, lets the same object through.
    EXPECT_FALSE(filter.accept(visible));
    EXPECT_EQ(filter.getMask(), OFIsRoot | OFIsActive);
    EXPECT_TRUE(filter.acceptForDrawing(visible));
}

} // namespace
