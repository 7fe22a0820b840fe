// SimpleObject templates: defaults and identity, counted components, the
// physics, response and armor components they give objects, sound scripts,
// precache and the lines they save.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/WorldManagers.h"
#include "TemplateTestWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::ProbeTemplate;
using halvo::test::TemplateTestWorld;

namespace {

// A counted thing that answers one interface id besides IBase and reports its end.
class Component final : public RefCounted<IBase> {
public:
    // The counter belongs to the test and is held by reference, so it has to outlive the
    // component. The new object starts with one reference, that of its creator.
    Component(int& live, uint32_t iid = IBase::c_iid) : m_live(live), m_iid(iid) { ++m_live; }
    ~Component() override { --m_live; }

    // The chosen id is answered with this object and without counting a reference; other ids go to
    // the base class.
    IBase* queryInterface(uint32_t iid) override { return iid == m_iid ? this : RefCounted::queryInterface(iid); }

private:
    int& m_live;
    uint32_t m_iid;
};

// Records what templates ask of the physics module.
class RecordingPhysics final : public ITemplatePhysics {
public:
    // Logs the request before the result is decided, so a call that gets nothing still shows up. "
    // owned" is added when an object was passed along.
    IBase* createPhysicsNode(PhysicsNodeKind kind, IObject* owner) override
    {
        calls.push_back(std::string("node ") + kindName(kind) + (owner != nullptr ? " owned" : ""));
        // The caller receives the creation reference and has to release it, or liveComponents
        // stays above zero. With empty pools lastNode keeps its former value.
        return emptyPools ? nullptr : (lastNode = new Component(liveComponents, c_iidPhysicsNode));
    }
    void setBody(IBase*, PhysicsNodeKind kind, const PhysicsBodySettings& body) override
    {
        // Kept as a copy, so a test can read the values after the call has returned.
        body_ = body;
        calls.push_back(std::string("body ") + kindName(kind));
    }
    // The node is compared with the one made last, so a wrong pointer shows up in the log as
    // "other" and fails the comparison of the calls.
    void addNode(IBase* node) override { calls.push_back(node == lastNode ? "addNode" : "addNode other"); }
    void removeNode(IBase* node) override { calls.push_back(node == lastNode ? "removeNode" : "removeNode other"); }
    IBase* createResponse(ResponseKind kind, IObject*, uint8_t grip, uint32_t groups) override
    {
        calls.push_back(std::string("response ") + kindName(kind) + " grip " + std::to_string(grip) + " groups " +
                        std::to_string(groups));
        // Empty pools refuse responses just as they refuse nodes. The component answers the
        // response id, which is how the object's getComponent finds it.
        return emptyPools ? nullptr : new Component(liveComponents, c_iidResponsePhysics);
    }
    void addResponseObject(IObject*) override { calls.push_back("addResponseObject"); }
    void removeResponseObject(IObject*) override { calls.push_back("removeResponseObject"); }

    static const char* kindName(int kind)
    {
        // The node kinds and the response kinds share this table, so both must number static,
        // point and rigid as 0, 1 and 2. The index is not checked.
        static const char* const names[] = {"static", "point", "rigid"};
        return names[kind];
    }

    std::vector<std::string> calls;
    PhysicsBodySettings body_{};
    IBase* lastNode = nullptr;
    int liveComponents = 0;
    bool emptyPools = false;
};

// The manager pointers are only tested for presence here: any address will do.
class ScopedManagers {
public:
    // For the length of a test both globals are non-null, which is enough for templates to
    // register what they make. The pointers must never be followed, as there is only an int behind
    // them.
    ScopedManagers()
    {
        physicsNodeManager = reinterpret_cast<IPhysicsNodeManager*>(&m_token);
        responsePhysicsManager = reinterpret_cast<IResponsePhysicsManager*>(&m_token);
    }
    // Sets both to null and not to their former values, so the test that needs the managers to be
    // missing finds them missing.
    ~ScopedManagers()
    {
        physicsNodeManager = nullptr;
        responsePhysicsManager = nullptr;
    }

private:
    int m_token = 0;
};

// An armor that records the values its template gives it, in order.
class RecordingArmor final : public RefCounted<IArmor> {
public:
    // Everything is held by reference: the levels belong to the template, the log and the counter
    // to the global record, and all of them have to outlive the armor.
    RecordingArmor(const ArmorDamageLevels& levels, std::vector<std::string>& log, int& live)
        : damageLevels(levels), m_log(log), m_live(live)
    {
        ++m_live;
    }
    ~RecordingArmor() override { --m_live; }

    const ArmorDamageLevels& damageLevels;

// Defines a setter that logs its own name and the value, for example "setHitPoints 30". The type
// has to match the interface exactly, or override does not compile. A setter without a RECORD line
// or a body of its own leaves the class abstract.
#define RECORD(name, type)                                                                                             \
    void name(type value) override { record(#name, value); }
    RECORD(setMaxHitPoints, float)
    RECORD(setHitPoints, float)
    RECORD(setCriticalDamage, float)
    RECORD(setDamageMod, float)
    RECORD(setAngleMod, float)
    RECORD(setSpeedMod, float)
    RECORD(setDamageFromWater, bool)
    RECORD(setWaterDamageDelay, float)
    RECORD(setExplosionRadius, float)
    RECORD(setExplosionMaterial, int32_t)
    RECORD(setExplosionForce, float)
    RECORD(setExplosionForceMod, float)
    RECORD(setExplosionForceMax, float)
    RECORD(setHpLostWhileCriticalDamage, float)
    RECORD(setHpLostWhileUpSideDown, float)
    RECORD(setHpLostWhileDamageFromWater, float)
    RECORD(setCanBeRepairedAndDestroyed, bool)
    RECORD(setDeepWaterLevel, float)
    RECORD(setHpLostWhileDamageFromDeepWater, float)
    RECORD(setDamageFromDeepWater, bool)
    RECORD(setDeepWaterDamageDelay, float)
    RECORD(setExplosionDamage, float)
#undef RECORD
    void setOwner(IObject* owner) override { m_log.push_back(owner != nullptr ? "setOwner" : "setOwner null"); }

    // Nothing below is asked for by templates.
    float getMaxHitPoints() override { return 0; }
    float getHitPoints() override { return 0; }
    void takeDamage(float) override {}
    void repair(float) override {}
    float getCriticalDamage() override { return 0; }
    void setStoredInt(int32_t) override {}
    int32_t getStoredInt() override { return 0; }
    float getDamageMod() override { return 0; }
    float getAngleMod() override { return 0; }
    float getSpeedMod() override { return 0; }
    bool getDamageFromWater() override { return false; }
    float getWaterDamageTimer() override { return 0; }
    void setContactMaterial(int32_t) override {}
    int32_t getContactMaterial() override { return 0; }
    int32_t getSmallContactMaterial() override { return 0; }
    void setHitOffset(float, float, float) override {}
    Vec3 getHitOffset() override { return Vec3(); }
    void setAttacker(int32_t) override {}
    int32_t getAttacker() override { return -1; }
    void setTeamKillFlag(bool) override {}
    bool getTeamKillFlag() override { return true; }
    void setAttackerWeapon(int32_t) override {}
    int32_t getAttackerWeapon() override { return 0; }
    IObject* getOwner() override { return nullptr; }
    bool update(float) override { return true; }
    bool isChangingHitPoints() override { return false; }
    float getExplosionRadius() override { return 0; }
    int32_t getExplosionMaterial() override { return 0; }
    float getExplosionForce() override { return 0; }
    float getExplosionForceMod() override { return 0; }
    float getExplosionForceMax() override { return 0; }
    void setStoredFloatB(float) override {}
    float getStoredFloatB() override { return 0; }
    bool isDestroyed() override { return false; }
    bool isCritical() override { return false; }
    float getHpLostWhileCriticalDamage() override { return 0; }
    float getHpLostWhileUpSideDown() override { return 0; }
    float getHpLostWhileDamageFromWater() override { return 0; }
    void setInContact() override {}
    bool getCanBeRepairedAndDestroyed() override { return false; }
    bool isInWater() override { return false; }
    void setPeakHeight(float) override {}
    float getPeakHeight() override { return 0; }
    float getDeepWaterLevel() override { return 0; }
    float getHpLostWhileDamageFromDeepWater() override { return 0; }
    bool getDamageFromDeepWater() override { return false; }
    float getDeepWaterDamageTimer() override { return 0; }
    void addCollisionPartner(IObject*) override {}
    const ArmorCollisionPartners& getCollisionPartners() override { return m_partners; }
    void clearCollisionPartners() override {}
    bool isCollisionPartner(IObject*) override { return false; }
    void setStoredFloatA(float) override {}
    float getStoredFloatA() override { return 0; }
    float getExplosionDamage() override { return 0; }

private:
    // The stream's default format drops trailing zeros and writes bools as 0 or 1, so 40.0f gives
    // "setMaxHitPoints 40", 0.05f gives "setSpeedMod 0.05" and false gives "setDamageFromWater 0".
    template <class T>
    void record(const char* name, T value)
    {
        std::ostringstream text;
        text << name << ' ' << value;
        m_log.push_back(text.str());
    }

    std::vector<std::string>& m_log;
    int& m_live;
    // Needed because the getter returns a reference. It stays empty, as adding a partner does
    // nothing here.
    ArmorCollisionPartners m_partners;
};

// The armor maker the tests install: a plain function, so its state is global.
struct ArmorRecord {
    // The setter calls of all armors made since the last reset, in one sequence.
    std::vector<std::string> log;
    // Armors alive now. It goes down in the armor's destructor, so it shows whether the last
    // reference was given back.
    int live = 0;
    // How often the maker was called, whether or not the armor still lives.
    int made = 0;
    // The address given to the last maker call. Tests compare the address itself, to see that the
    // template passes its own map and not a copy.
    const ArmorDamageLevels* levels = nullptr;
};
ArmorRecord g_armor;

IArmor* makeRecordingArmor(const ArmorDamageLevels& levels)
{
    ++g_armor.made;
    g_armor.levels = &levels;
    return new RecordingArmor(levels, g_armor.log, g_armor.live);
}

class SimpleObjectTemplateTest : public ::testing::Test {
protected:
    // The record outlives each test, so it is emptied here, after the world and the probe have
    // been built.
    void SetUp() override { g_armor = ArmorRecord(); }

    // A new object of the probe template; the world owns it.
    IObject* newObject() { return probe->createObject(); }

    // Declared before the probe because members are initialised in this order, and the probe can
    // only be made in a world that exists.
    TemplateTestWorld world;
    ProbeTemplate* probe = TemplateTestWorld::probe("Probe1");
};

TEST_F(SimpleObjectTemplateTest, NewTemplateHasTheDesignDefaults)
{
    // The saver writes only what differs from these defaults. If one of them changes, a saved
    // template that leaves the property out gets another value when it is read back.
    SimpleObjectTemplate* t = TemplateTestWorld::simple("Crate");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getName(), "Crate");
    EXPECT_EQ(t->getNetworkableInfo(), "");
    EXPECT_EQ(t->getFlags(), 0u);
    EXPECT_EQ(t->getCullRadiusScale(), 1.0f);
    EXPECT_EQ(t->m_mass, 1.0f);
    EXPECT_EQ(t->m_drag, 0.0f);
    EXPECT_EQ(t->m_inertiaModifier, Vec3(1, 1, 1));
    EXPECT_EQ(t->m_featureFlags, SOFIsBundable);
    EXPECT_EQ(t->m_grip, 1);
    EXPECT_EQ(t->m_hitPoints, 10u);
    EXPECT_EQ(t->m_maxHitPoints, 10u);
    EXPECT_EQ(t->m_material, -1);
    EXPECT_EQ(t->m_damageMod, 1.0f);
    EXPECT_EQ(t->m_speedMod, 0.05f);
    EXPECT_EQ(t->m_timeToLiveAfterDeath, 10.0f);
    EXPECT_TRUE(t->m_fadeAtTimeToLiveAfterDeath);
    EXPECT_EQ(t->m_timeToStartFadeAfterDeath, 8.0f);
    EXPECT_EQ(t->m_explosionRadius, 15.0f);
    EXPECT_EQ(t->m_explosionDamage, 10.0f);
    EXPECT_EQ(t->m_explosionMaterial, 204);
    EXPECT_EQ(t->m_explosionForce, 150.0f);
    EXPECT_EQ(t->m_explosionForceMod, 1.0f);
    EXPECT_EQ(t->m_explosionForceMax, 300.0f);
    EXPECT_EQ(t->m_hpLostWhileCriticalDamage, 1.0f);
    EXPECT_EQ(t->m_deepWaterDamageDelay, 1.0f);
    EXPECT_FALSE(t->m_hasArmor);
    EXPECT_FALSE(t->m_canBeRepairedAndDestroyed);
    // The effect names are not resolved yet; the first armor made from the template does that and
    // clears the flag.
    EXPECT_TRUE(t->m_armorEffectsDirty);
    EXPECT_FALSE(t->m_soundSettings.attachToListener);
}

TEST_F(SimpleObjectTemplateTest, AnswersItsClassesAndInterfaces)
{
    SimpleObjectTemplate* t = TemplateTestWorld::simple("Crate");
    EXPECT_EQ(t->getClassId(), 38014u);
    EXPECT_EQ(t->queryImplementation(38014), t);
    // The template answers its own class id and that of its base class; an id it does not
    // implement gives null.
    EXPECT_EQ(t->queryImplementation(37999), t);
    EXPECT_EQ(t->queryImplementation(38001), nullptr);
    // The template contains IBase more than once, so the casts spell out which one is meant. Ids 1
    // and 50020 lead to the one inside IObjectTemplate, the saver's id to the one inside
    // ObjectSaver. A caller that casts the result back depends on getting the right one.
    EXPECT_EQ(t->queryInterface(1), static_cast<IBase*>(static_cast<IObjectTemplate*>(t)));
    EXPECT_EQ(t->queryInterface(50020), static_cast<IBase*>(static_cast<IObjectTemplate*>(t)));
    EXPECT_EQ(t->queryInterface(0x3709A4FF), static_cast<IBase*>(static_cast<ObjectSaver*>(t)));
    EXPECT_EQ(t->queryInterface(50040), nullptr);
    // Asking does not count.
    EXPECT_EQ(t->addRef(), 2);
    EXPECT_EQ(t->release(), 1);
    // Objects of the class are built with SimpleObject.
    EXPECT_EQ(t->createObject(), nullptr);
}

TEST_F(SimpleObjectTemplateTest, ComponentMapHoldsOneReferencePerKey)
{
    SimpleObjectTemplate* t = TemplateTestWorld::simple("Crate");
    // Counts the components still alive. Both start with the creation reference, which the test
    // holds until it releases it further down.
    int live = 0;
    auto* a = new Component(live);
    auto* b = new Component(live);
    t->setComponent(7, a);
    t->setComponent(7, a); // the same again keeps it
    // One reference from the creation and one from the map; the second call with the same
    // component added none.
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_EQ(t->getComponent(7, IBase::c_iid), a);
    // The key exists, but its component does not answer the id asked for, so the result is null,
    // just as for an unknown key.
    EXPECT_EQ(t->getComponent(7, 50020), nullptr);
    EXPECT_EQ(t->getComponent(8, IBase::c_iid), nullptr);
    // Replacing the entry releases the old component, which is back to the creation reference
    // alone.
    t->setComponent(7, b);
    EXPECT_EQ(a->getRefCount(), 1);
    t->setComponent(9, a);
    a->release();
    b->release();
    // With the creation references gone, only the map keeps them alive: a under key 9 and b under
    // key 7.
    EXPECT_EQ(live, 2);
    // Null removes the entry and releases b, which nothing else holds, so it is destroyed here.
    t->setComponent(7, nullptr);
    EXPECT_EQ(live, 1);
    objectTemplateManager->deleteTemplate(t); // the rest goes with the template
    EXPECT_EQ(live, 0);
}

TEST_F(SimpleObjectTemplateTest, PrecacheBuildsOneObjectOnce)
{
    // Precaching builds a real object and gives it up again at once. It leaves the manager's list
    // only when the update below runs its removals.
    probe->precache();
    EXPECT_EQ(probe->created, 1);
    EXPECT_NE(probe->getFlags() & OTFTemplateHasBeenUsed, 0u);
    objectManager->updateGroup(0.0f, 0, 3); // the tick's removals
    EXPECT_TRUE(objectManager->getAllObjects().empty());
    // The template is marked as used by now, so the second call builds nothing and the count stays
    // at 1.
    probe->precache();
    EXPECT_EQ(probe->created, 1);
}

// ---- Physics node and collision response ----

struct PhysicsCase {
    // The SOF flags put on the template for this case.
    uint8_t features;
    std::vector<std::string> create; // calls while the node and then the response are made
    bool dynamic;
};

TEST_F(SimpleObjectTemplateTest, NodeAndResponseKindsFollowTheFeatureFlags)
{
    // The mobile flag decides whether the node moves, and the point flag chooses the kind. Only a
    // moving node gets a body and is added to the manager, and only then is the object dynamic.
    // The response is registered in all four cases.
    const PhysicsCase cases[] = {
        {0, {"node static owned", "response static grip 1 groups 0", "addResponseObject"}, false},
        {SOFHasMobilePhysics,
         {"node rigid owned", "body rigid", "addNode", "response rigid grip 1 groups 0", "addResponseObject"},
         true},
        {SOFHasMobilePhysics | SOFHasPointPhysics,
         {"node point owned", "body point", "addNode", "response point grip 1 groups 0", "addResponseObject"},
         true},
        // Point physics without mobile physics: a static node and a point response.
        {SOFHasPointPhysics, {"node static owned", "response point grip 1 groups 0", "addResponseObject"}, false},
    };
    ScopedManagers managers;
    for (const PhysicsCase& c : cases) {
        // The cast makes the trace print a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(int(c.features));
        // New for each case, so the log and the counter start empty. Its components count down in
        // this object when they end, so they all have to be gone before it leaves scope.
        RecordingPhysics physics;
        setTemplatePhysics(&physics);
        probe->m_featureFlags = c.features;
        IObject* object = newObject();
        probe->createPhysicsNodeComponent(object);
        probe->createResponseComponent(object);
        EXPECT_EQ(physics.calls, c.create);
        EXPECT_EQ(object->hasFlags(OFDynamic), c.dynamic);
        EXPECT_NE(object->getComponent(c_iidPhysicsNode, c_iidPhysicsNode), nullptr);
        EXPECT_NE(object->getComponent(c_iidResponsePhysics, c_iidResponsePhysics), nullptr);

        physics.calls.clear();
        // Taken off in the reverse order of creation. Both calls have to unregister the component
        // as well as drop it from the object.
        probe->removeResponseComponent(object);
        probe->removePhysicsNodeComponent(object);
        std::vector<std::string> removed = {"removeResponseObject", "removeNode"};
        EXPECT_EQ(physics.calls, removed);
        EXPECT_EQ(object->getComponent(c_iidPhysicsNode, c_iidPhysicsNode), nullptr);
        EXPECT_EQ(object->getComponent(c_iidResponsePhysics, c_iidResponsePhysics), nullptr);
        EXPECT_EQ(physics.liveComponents, 0); // the creation references went too
        object->destroy();
        // Uninstalled before the local physics object ends, or the global hook would point at a
        // dead object.
        setTemplatePhysics(nullptr);
    }
}

TEST_F(SimpleObjectTemplateTest, MovingBodyTakesTheTemplateValues)
{
    ScopedManagers managers;
    RecordingPhysics physics;
    setTemplatePhysics(&physics);
    probe->m_featureFlags = SOFHasMobilePhysics;
    probe->m_drag = 0.5f;
    probe->m_dragOffset = Vec3(0, 1, 0);
    probe->m_mass = 7.0f;
    probe->m_centerOfMassOffset = Vec3(0, -0.5f, 0);
    probe->m_inertiaModifier = Vec3(1, 0.5f, 1);
    probe->m_grip = 2;
    probe->m_collisionGroups = 5;
    IObject* object = newObject();
    probe->createPhysicsNodeComponent(object);
    probe->createResponseComponent(object);
    EXPECT_EQ(physics.body_.drag, 0.5f);
    EXPECT_EQ(physics.body_.dragOffset, Vec3(0, 1, 0));
    EXPECT_EQ(physics.body_.mass, 7.0f);
    EXPECT_EQ(physics.body_.centerOfMassOffset, Vec3(0, -0.5f, 0));
    EXPECT_EQ(physics.body_.inertiaModifier, Vec3(1, 0.5f, 1));
    EXPECT_EQ(physics.calls.back(), "addResponseObject");
    // Entry 3 follows "node rigid owned", "body rigid" and "addNode". Grip and groups are passed
    // with the response and not in the body settings.
    EXPECT_EQ(physics.calls[3], "response rigid grip 2 groups 5");
    // The components refer to the counter inside the local physics object, so they are released
    // while it still exists.
    probe->removeResponseComponent(object);
    probe->removePhysicsNodeComponent(object);
}

TEST_F(SimpleObjectTemplateTest, MissingManagersLeaveComponentsUnregistered)
{
    // No ScopedManagers here, so both manager pointers are null while the physics hook is
    // installed.
    RecordingPhysics physics;
    setTemplatePhysics(&physics);
    MessageCapture capture;
    probe->m_featureFlags = SOFHasMobilePhysics;
    IObject* object = newObject();
    probe->createPhysicsNodeComponent(object);
    probe->createResponseComponent(object);
    // The node and the response are made and given to the object as usual. Only the two
    // registering calls are missing, and each is replaced by an error message.
    std::vector<std::string> calls = {"node rigid owned", "body rigid", "response rigid grip 1 groups 0"};
    EXPECT_EQ(physics.calls, calls);
    std::vector<std::string> errors = {"No physicsNodeManager allocated.", "No responsePhysicsManager allocated."};
    EXPECT_EQ(capture.texts(DTError), errors);
    EXPECT_NE(object->getComponent(c_iidPhysicsNode, c_iidPhysicsNode), nullptr);

    // Removal without managers still gives both references back.
    physics.calls.clear();
    probe->removeResponseComponent(object);
    probe->removePhysicsNodeComponent(object);
    EXPECT_TRUE(physics.calls.empty());
    EXPECT_EQ(physics.liveComponents, 0);
}

TEST_F(SimpleObjectTemplateTest, EmptyPoolsOrNoPhysicsLeaveTheObjectWithout)
{
    ScopedManagers managers;
    RecordingPhysics physics;
    physics.emptyPools = true;
    IObject* object = newObject();
    // Both ways of getting nothing are tried on one object, which works because no round attaches
    // anything. The casts give the list a single element type, and as null comes last, no hook to
    // the local object is left behind.
    for (ITemplatePhysics* installed : {static_cast<ITemplatePhysics*>(&physics), static_cast<ITemplatePhysics*>(nullptr)}) {
        setTemplatePhysics(installed);
        probe->m_featureFlags = SOFHasMobilePhysics;
        probe->createPhysicsNodeComponent(object);
        probe->createResponseComponent(object);
        EXPECT_EQ(object->getComponent(c_iidPhysicsNode, c_iidPhysicsNode), nullptr);
        EXPECT_EQ(object->getComponent(c_iidResponsePhysics, c_iidResponsePhysics), nullptr);
        // The object must not be marked dynamic just because the flag asks for mobile physics;
        // without a node it stays as it was.
        EXPECT_FALSE(object->hasFlags(OFDynamic));
        probe->removeResponseComponent(object); // nothing to remove
        probe->removePhysicsNodeComponent(object);
    }
}

TEST_F(SimpleObjectTemplateTest, PhysicsComponentIsRefused)
{
    MessageCapture capture;
    IObject* object = newObject();
    // Both calls only report an error. The object gets no component and none is taken from it.
    probe->setPhysicsComponent(object);
    probe->removePhysicsComponent(object);
    std::vector<std::string> errors = {"Should not set PhysicsComponent but PhysicsNodeComponent!",
                                       "Removing physicsComponent, not physicsNodeComponent!"};
    EXPECT_EQ(capture.texts(DTError), errors);
    EXPECT_EQ(object->getComponent(c_iidPhysicsNode, c_iidPhysicsNode), nullptr);
}

// ---- Armor ----

TEST_F(SimpleObjectTemplateTest, ArmorTakesEveryValueInOrderAndBelongsToTheObject)
{
    setArmorMaker(&makeRecordingArmor);
    // Hit points and maximum differ from each other and from the default of 10, so a mix-up of the
    // two would show in the log.
    probe->m_hitPoints = 30;
    probe->m_maxHitPoints = 40;
    probe->m_criticalDamage = 20.0f;
    probe->m_explosionDamage = 12.0f;
    probe->m_canBeRepairedAndDestroyed = true;
    IObject* object = newObject();
    probe->createArmorComponent(object);
    // The order is part of the check: the owner comes first and the maximum before the hit points.
    // Values the test did not set appear with the template's defaults, so each setter is called
    // whether or not its value was changed.
    std::vector<std::string> expected = {
        "setOwner", "setMaxHitPoints 40", "setHitPoints 30", "setDamageMod 1", "setDamageFromWater 0",
        "setSpeedMod 0.05", "setCriticalDamage 20", "setAngleMod 0", "setExplosionRadius 15",
        "setExplosionMaterial 204", "setExplosionDamage 12", "setExplosionForce 150", "setExplosionForceMod 1",
        "setExplosionForceMax 300", "setHpLostWhileCriticalDamage 1", "setHpLostWhileUpSideDown 1",
        "setHpLostWhileDamageFromWater 1", "setCanBeRepairedAndDestroyed 1", "setWaterDamageDelay 0",
        "setHpLostWhileDamageFromDeepWater 1", "setDamageFromDeepWater 0", "setDeepWaterLevel 0",
        "setDeepWaterDamageDelay 1"};
    EXPECT_EQ(g_armor.log, expected);
    // The armor gets the template's own map by reference, so all armors of one template share the
    // effects, and the template has to outlive them.
    EXPECT_EQ(g_armor.levels, &probe->m_armorEffectsResolved);
    ASSERT_NE(object->getComponent(c_iidArmor, c_iidArmor), nullptr);
    EXPECT_EQ(g_armor.live, 1);
    probe->removeArmorComponent(object); // the object held the only reference
    EXPECT_EQ(g_armor.live, 0);
    EXPECT_EQ(object->getComponent(c_iidArmor, c_iidArmor), nullptr);
}

TEST_F(SimpleObjectTemplateTest, ArmorHitPointsComeFromTheObjectsOwnTemplate)
{
    setArmorMaker(&makeRecordingArmor);
    ProbeTemplate* other = TemplateTestWorld::probe("Probe2");
    other->m_hitPoints = 77;
    other->m_maxHitPoints = 88;
    IObject* object = other->createObject();
    // The armor is asked of one template for an object made by another. The hit points follow the
    // object's template, 88 and 77, and not the 10 of the template that was called.
    probe->createArmorComponent(object);
    ASSERT_GE(g_armor.log.size(), 3u);
    EXPECT_EQ(g_armor.log[1], "setMaxHitPoints 88");
    EXPECT_EQ(g_armor.log[2], "setHitPoints 77");
}

TEST_F(SimpleObjectTemplateTest, ArmorEffectsResolveOnceWithNoneAndUnknownNames)
{
    setArmorMaker(&makeRecordingArmor);
    ProbeTemplate* spark = TemplateTestWorld::probe("Spark");
    // An effect is spread over three parallel lists, so level, name and offset have to be added
    // together to keep the same index.
    auto add = [this](int level, const std::string& name, const Vec3& offset) {
        probe->m_armorEffectLevels.push_back(level);
        probe->m_armorEffectNames.push_back(name);
        probe->m_armorEffectOffsets.push_back(offset);
    };
    // The entries cover four outcomes. "NONE" creates its level without an effect, and an unknown
    // name does not even create the level. Names are found whatever their case, so "spark" and
    // "Spark" both count on level 5. A real effect after "NONE" on level 2 is still added.
    add(2, "NONE", Vec3());
    add(3, "NoSuchEffect", Vec3());
    add(5, "spark", Vec3(0, 1, 0));
    add(5, "Spark", Vec3(0, 2, 0));
    add(2, "Spark", Vec3(1, 0, 0)); // after "none" on the same level: the level keeps working
    IObject* object = newObject();
    probe->createArmorComponent(object);
    const ArmorDamageLevels& levels = probe->m_armorEffectsResolved;
    // Levels 2 and 5 remain, with one and two effects. The effects of a level keep the order in
    // which they were added, so the offset 0/2/0 is at index 1.
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels.count(3), 0u);
    ASSERT_EQ(levels.at(5).size(), 2u);
    EXPECT_EQ(levels.at(5)[0].effectTemplate, spark);
    EXPECT_EQ(levels.at(5)[1].offset, Vec3(0, 2, 0));
    ASSERT_EQ(levels.at(2).size(), 1u);
    EXPECT_FALSE(probe->m_armorEffectsDirty);

    // Effects added later are not resolved again.
    add(9, "Spark", Vec3());
    probe->createArmorComponent(newObject());
    EXPECT_EQ(g_armor.made, 2);
    EXPECT_EQ(levels.count(9), 0u);

    // None at all: a level with no effects.
    ProbeTemplate* plain = TemplateTestWorld::probe("Plain");
    // Here nothing else is on the level, so it exists with an empty list, which differs from a
    // level that is not in the map.
    plain->m_armorEffectLevels = {2};
    plain->m_armorEffectNames = {"none"};
    plain->m_armorEffectOffsets = {Vec3()};
    plain->createArmorComponent(plain->createObject());
    ASSERT_EQ(plain->m_armorEffectsResolved.count(2), 1u);
    EXPECT_TRUE(plain->m_armorEffectsResolved.at(2).empty());
}

TEST_F(SimpleObjectTemplateTest, NoArmorMakerLeavesTheObjectWithoutArmor)
{
    IObject* object = newObject();
    // This test installs no maker, so it relies on none being set when it starts. Making and
    // removing then both have to do nothing.
    probe->createArmorComponent(object);
    EXPECT_EQ(object->getComponent(c_iidArmor, c_iidArmor), nullptr);
    probe->removeArmorComponent(object);
}

// ---- Sound scripts ----

SoundScript* loadGoodScripts(const std::string& path)
{
    // Stands in for the sound engine: a path that contains "good" gives a new script, any other
    // gives null as a failed load.
    return path.find("good") != std::string::npos ? new SoundScript() : nullptr;
}

TEST_F(SimpleObjectTemplateTest, SoundScriptsKeepAnEntryPerPath)
{
    setSoundScriptLoader(&loadGoodScripts);
    probe->loadSoundScript("good.ssc");
    // A failed load still adds an entry to both lists, a null script and its path, so that the
    // same index keeps meaning the same sound in both.
    probe->loadSoundScript("missing.ssc");
    const TemplateSoundSettings& sound = probe->m_soundSettings;
    ASSERT_EQ(sound.scripts.size(), 2u);
    EXPECT_NE(sound.scripts[0], nullptr);
    EXPECT_EQ(sound.scripts[1], nullptr);
    std::vector<std::string> paths = {"good.ssc", "missing.ssc"};
    EXPECT_EQ(sound.paths, paths);

    // Only the scripts are dropped. The paths stay, because reloading works from them and gives
    // one script per path again, two here and not four.
    probe->clearSoundScripts();
    EXPECT_TRUE(sound.scripts.empty());
    EXPECT_EQ(sound.paths, paths);
    probe->reloadSoundScripts();
    ASSERT_EQ(sound.scripts.size(), 2u);
    EXPECT_NE(sound.scripts[0], nullptr);

    // Without a sound engine nothing loads, but the path is kept.
    setSoundScriptLoader(nullptr);
    // The name would load with the loader above, so the null entry can only come from the missing
    // loader.
    probe->loadSoundScript("good2.ssc");
    ASSERT_EQ(sound.scripts.size(), 3u);
    EXPECT_EQ(sound.scripts[2], nullptr);
}

// ---- Saving ----

TEST_F(SimpleObjectTemplateTest, FreshTemplateSavesItsCreateLineOnly)
{
    EXPECT_EQ(TemplateTestWorld::saved(TemplateTestWorld::simple("X")), "ObjectTemplate.create SimpleObject X\n");
    // A class the manager does not know.
    objectTemplateManager->registerTemplateClass(ProbeTemplate::c_classId, "SimpleObjectProbe");
    // The second call gives the same class name to another id. The name then no longer stands for
    // the probe's id, so the saver finds none and writes UnknownTemplateClass.
    objectTemplateManager->registerTemplateClass(ProbeTemplate::c_classId + 1, "SimpleObjectProbe");
    EXPECT_EQ(TemplateTestWorld::saved(probe), "ObjectTemplate.create UnknownTemplateClass Probe1\n");
}

struct SaveCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything and work only
    // on the template they are given.
    void (*change)(SimpleObjectTemplate&);
    const char* lines; // after the create line
};

TEST_F(SimpleObjectTemplateTest, SavesOnlyWhatDiffersFromTheDefaults)
{
    const SaveCase cases[] = {
        {"inertia", [](SimpleObjectTemplate& t) { t.m_inertiaModifier = Vec3(1, 0.5f, 1); },
         "ObjectTemplate.inertiaModifier 1/0.5/1\n"},
        {"drag offset without drag", [](SimpleObjectTemplate& t) { t.m_dragOffset = Vec3(0, 1, 0); }, ""},
        {"drag without offset", [](SimpleObjectTemplate& t) { t.m_drag = 0.25f; }, "ObjectTemplate.drag 0.25\n"},
        {"armor values without armor",
         [](SimpleObjectTemplate& t) {
             // Armor values and effects are saved only together with m_hasArmor, which stays false
             // here. The case after this one sets just that flag and gets a second line, for a
             // value that is still at its default of 1.
             t.m_hitPoints = 50;
             t.m_material = 3;
             t.m_damageFromWater = true;
             t.m_sinkInToLandAfterDeathSpeed = 0.1f;
             t.m_armorEffectLevels = {1};
             t.m_armorEffectNames = {"Fire"};
             t.m_armorEffectOffsets = {Vec3()};
         },
         ""},
        {"armor alone", [](SimpleObjectTemplate& t) { t.m_hasArmor = true; },
         "ObjectTemplate.hasArmor 1\nObjectTemplate.hpLostWhileCriticalDamage 1\n"},
        {"unsaved properties",
         [](SimpleObjectTemplate& t) {
             // None of these has a line in the saved text, so a template read back from it has the
             // defaults again.
             t.m_centerOfMassOffset = Vec3(1, 1, 1);
             t.m_timeToLiveAfterDeath = 3.0f;
             t.setFeature(SOFHasPointPhysics, true);
             t.setCullRadiusScale(2.0f);
             t.setFlags(OTFTemplateHasBeenUsed | OTFPreCacheObject | OTFRemoveAtRestart, 0);
         },
         ""},
        {"flags", [](SimpleObjectTemplate& t) { t.setFlags(0x1F, 0); },
         "ObjectTemplate.saveInSeparateFile 1\nObjectTemplate.createNotInGrid 1\nObjectTemplate.createInvisible 1\n"
         "ObjectTemplate.createVisibleInEditor 1\nObjectTemplate.isNotSaveable 1\n"},
        {"attach without scripts", [](SimpleObjectTemplate& t) { t.m_soundSettings.attachToListener = true; }, ""},
    };
    int n = 0;
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The templates of all cases live in the same world, so each one needs a name of its own.
        std::string name = "T" + std::to_string(n++);
        SimpleObjectTemplate* t = TemplateTestWorld::simple(name);
        c.change(*t);
        EXPECT_EQ(TemplateTestWorld::saved(t), "ObjectTemplate.create SimpleObject " + name + "\n" + c.lines);
    }
}

TEST_F(SimpleObjectTemplateTest, GripSavesAsItsConstantOrAsANumber)
{
    // Some values have a name of their own, among them 36, which is 4 and 32 together. Sums
    // without a name, such as 3 or 10, are written as plain numbers. The value 1 is left out
    // because it is the default and would give no line at all.
    const std::pair<uint8_t, const char*> cases[] = {
        {0, "c_PGFNoGrip"},   {2, "c_PGFRollGrip"},  {4, "c_PGFEngineGrip"}, {8, "c_PGFRollGripWhenOccupied"},
        {32, "c_PGFDummyGrip"}, {36, "c_PGFEngineDummyGrip"}, {3, "3"}, {10, "10"}, {128, "128"}, {255, "255"},
    };
    MessageCapture capture;
    SimpleObjectTemplate* t = TemplateTestWorld::simple("Wheel");
    for (const auto& [grip, text] : cases) {
        t->m_grip = grip;
        EXPECT_EQ(TemplateTestWorld::saved(t),
                  std::string("ObjectTemplate.create SimpleObject Wheel\nObjectTemplate.grip ") + text + "\n");
    }
    // Falling back to a number is normal for a grip and gives no warning, unlike a player input
    // without a name.
    EXPECT_TRUE(capture.texts(DTWarning).empty());
}

TEST_F(SimpleObjectTemplateTest, SaveStopsAtTheFirstShortWrite)
{
    SimpleObjectTemplate* t = TemplateTestWorld::simple("Tank");
    // Differs from the default of 1, so there is a property block that can fail after the create
    // line.
    t->m_mass = 5.0f;
    // The cast back is right because the query returns the IBase that lies inside ObjectSaver.
    auto* saver = static_cast<ObjectSaver*>(t->queryInterface(ObjectSaver::c_iid));
    EXPECT_FALSE(saver->save(nullptr));
    const std::string create = "ObjectTemplate.create SimpleObject Tank\n";
    // Room for the create line only: the property block fails.
    RefPtr<MemStream> stream(new MemStream());
    // The create line has 40 characters, which makes a limit of 43: the first block fits, and the
    // next does not.
    stream->setMaxSize(static_cast<uint32_t>(create.size()) + 3);
    EXPECT_FALSE(saver->save(static_cast<IMemStream*>(stream.get())));
    // Compares only the first 40 bytes, since nothing is promised about the last three.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream->getBuffer()), create.size()), create);
    // Not even that: nothing after the first block.
    RefPtr<MemStream> tiny(new MemStream());
    // Too small even for the create line. The save has to fail at its first block and must not
    // grow the stream past the limit.
    tiny->setMaxSize(4);
    EXPECT_FALSE(saver->save(static_cast<IMemStream*>(tiny.get())));
    EXPECT_LE(tiny->getSize(), 4u);
}

} // namespace
