// Projectiles: the template's rows, defaults and saved lines; a flight from
// launch to rest or detonation on the object manager's clock; contacts with
// water, soldiers and other objects; the proximity fuse; and events that
// arrive for an earlier flight of a pooled projectile.
#include <algorithm>

#include "SoldierTestWorld.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectPools.h"
#include "Engine/WorldObjTemplFx/DecalManager.h"
#include "WorldObjTemplTW/Projectile.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::runConsole;

namespace {

constexpr float c_flightTick = 1.0f / 30.0f;

IObject* objectWithId(uint32_t id)
{
    ObjectMap& all = objectManager->getAllObjects();
    auto found = all.find(id);
    return found != all.end() ? found->second : nullptr;
}

class ProjectileTest : public halvo::test::SoldierWorld {
protected:
    ~ProjectileTest() override
    {
        // By id: a projectile that rested out of the world is gone already.
        for (uint32_t id : m_projectiles)
            if (IObject* p = objectWithId(id); p != nullptr && !p->isRemoved())
                p->destroy();
        objectManager->processRemovalList();
    }

    // A projectile template of its own name, made active, with the lines run on it.
    ProjectileTemplate* make(const std::string& name, const std::vector<std::string>& lines = {})
    {
        runConsole("ObjectTemplate.create Projectile " + name);
        for (const std::string& line : lines)
            runConsole(line);
        return dynamic_cast<ProjectileTemplate*>(objectTemplateManager->getTemplateByName(name));
    }

    Projectile* create(ProjectileTemplate* t, const Vec3& position = Vec3(0, 100, 0))
    {
        auto* p = dynamic_cast<Projectile*>(t->createObject());
        if (p == nullptr)
            return nullptr;
        p->setAbsolutePosition(position);
        p->init();
        m_projectiles.push_back(p->getId());
        return p;
    }

    // World ticks: group updates, which run the message clock and deliver events.
    static void run(float seconds)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += c_flightTick)
            objectManager->updateGroup(c_flightTick, 0, 0);
    }

    std::vector<uint32_t> m_projectiles;
};

// The replicated kind needs an info of the name.
const char* const c_replicated = "ObjectTemplate.networkableInfo BulletInfo";

} // namespace

TEST_F(ProjectileTest, PropertiesReadTheirDefaultsAndTakeNewValues)
{
    ASSERT_NE(make("Defaults"), nullptr);
    const std::pair<const char*, const char*> defaults[] = {
        {"timeToLive", "CRD_UNIFORM/3/0/0"}, {"radius", "10"},          {"dieAfterColl", "1"},
        {"material2", "-1"},                 {"forceOnExplosion", "150"}, {"maxDistAlpha", "0.2"},
        {"ProximityFusePrimer", "-1"},       {"detonateOnWaterCollision", "1"}, {"explodeNearEnemyDistance", "-1"},
        {"projectileType", "-1"},            {"timeToRemoveTK", "-1"},    {"gravityModifier", "1"},
    };
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(runConsole(std::string("ObjectTemplate.") + name), value) << name;

    runConsole("ObjectTemplate.radius 7");
    EXPECT_EQ(runConsole("ObjectTemplate.radius"), "7");
    runConsole("ObjectTemplate.radius 2.5");
    EXPECT_EQ(runConsole("ObjectTemplate.radius"), "2");
    runConsole("ObjectTemplate.timeToLive CRD_NONE/5/0/0");
    EXPECT_EQ(runConsole("ObjectTemplate.timeToLive"), "CRD_NONE/5/0/0");
    runConsole("ObjectTemplate.timeToLive nonsense");
    EXPECT_EQ(runConsole("ObjectTemplate.timeToLive"), "CRD_NONE/5/0/0");

    // Another class active: the rows are not there.
    runConsole("ObjectTemplate.create SimpleObject NotAProjectile");
    EXPECT_EQ(runConsole("ObjectTemplate.radius"), "Unknown object or method!");
}

TEST_F(ProjectileTest, SavesItsLinesAfterTheBundles)
{
    ProjectileTemplate* t = make("Saved", {"ObjectTemplate.timeToLive CRD_NONE/3/0/0", "ObjectTemplate.material 200",
                                           "ObjectTemplate.dieAfterColl 0", "ObjectTemplate.hasOnTimeEffect 1",
                                           "ObjectTemplate.radius 4", "ObjectTemplate.endEffectTemplate Boom"});
    ASSERT_NE(t, nullptr);
    RefPtr<MemStream> stream(new MemStream());
    ASSERT_TRUE(t->save(static_cast<IMemStream*>(stream.get())));
    std::string text(reinterpret_cast<const char*>(stream->getBuffer()), stream->getSize());
    std::string tail = "ObjectTemplate.timeToLive CRD_NONE/3/0/0\n"
                       "ObjectTemplate.endEffectTemplate Boom\n"
                       "ObjectTemplate.material 200\n"
                       "ObjectTemplate.material2 -1\n"
                       "ObjectTemplate.radius 4\n"
                       "ObjectTemplate.dieAfterColl 0\n"
                       "ObjectTemplate.hasOnTimeEffect 1\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(ProjectileTest, WithoutOnTimeEffectItRestsAtItsTimeToLiveAndNothingExplodes)
{
    ProjectileTemplate* t = make("Plain", {"ObjectTemplate.timeToLive CRD_NONE/1/0/0", "ObjectTemplate.damageType 1"});
    Projectile* p = create(t);
    ASSERT_NE(p, nullptr);
    p->launch();
    EXPECT_TRUE(p->isInFlight());
    EXPECT_FALSE(p->hasFlags(OFRemoved));
    uint32_t id = p->getId();
    run(0.9f);
    EXPECT_FALSE(p->isDone());
    run(0.2f);
    // Not replicated: it rested out of the world.
    EXPECT_EQ(objectWithId(id), nullptr);
    EXPECT_TRUE(m_server->explosions.empty());
}

TEST_F(ProjectileTest, WithOnTimeEffectItDetonatesOnceAndAReplicatedOneRestsAfterAFifthOfASecond)
{
    ProjectileTemplate* t = make("Shell", {"ObjectTemplate.timeToLive CRD_NONE/1/0/0", "ObjectTemplate.damageType 1",
                                           "ObjectTemplate.hasOnTimeEffect 1", "ObjectTemplate.material2 7",
                                           "ObjectTemplate.radius 12", c_replicated});
    Projectile* p = create(t);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(networkableOf(p), nullptr);
    // A pooled projectile waits at rest.
    EXPECT_TRUE(p->isDone());
    EXPECT_FALSE(p->isInFlight());
    p->detonate();
    EXPECT_TRUE(m_server->explosions.empty());

    p->launch();
    run(1.0f + c_flightTick / 2);
    EXPECT_TRUE(p->isDetonated());
    ASSERT_EQ(m_server->explosions.size(), 1u);
    EXPECT_EQ(m_server->explosions[0].material, 7);
    EXPECT_EQ(m_server->explosions[0].radius, 12.0f);
    EXPECT_EQ(m_server->explosions[0].source, p);
    p->detonate();
    EXPECT_EQ(m_server->explosions.size(), 1u);

    // Still shown, then resting and ready for the next launch.
    run(0.15f);
    EXPECT_TRUE(p->isInFlight());
    EXPECT_FALSE(p->hasFlags(OFRemoved));
    run(0.1f);
    EXPECT_FALSE(p->isInFlight());
    EXPECT_TRUE(p->hasFlags(OFRemoved));
    EXPECT_FALSE(p->isRemoved());
    p->launch();
    EXPECT_EQ(p->getLaunchCount(), 2);
}

// A pooled projectile relaunched before its old time to live (or its rest)
// ran out ignores the event posted for the earlier flight.
TEST_F(ProjectileTest, EventsActOnlyOnTheFlightTheyWerePostedFor)
{
    ProjectileTemplate* t = make("Pooled", {"ObjectTemplate.timeToLive CRD_NONE/1/0/0", "ObjectTemplate.dieAfterColl 1",
                                            "ObjectTemplate.hasOnTimeEffect 1", "ObjectTemplate.damageType 1",
                                            c_replicated});
    Projectile* p = create(t);
    ASSERT_NE(p, nullptr);
    p->launch();
    run(0.5f);
    // A hit ends the first flight; the second starts at once.
    p->handleCollision(nullptr, nullptr, nullptr, nullptr, 0, 0);
    ASSERT_FALSE(p->isInFlight());
    p->launch();
    run(0.6f);
    EXPECT_TRUE(p->isInFlight());
    EXPECT_FALSE(p->isDone()) << "the first flight's time to live ended the second";
    run(0.5f);
    EXPECT_TRUE(p->isDetonated());

    // A relaunch inside the 0.2 s after a detonation is not rested by it.
    run(0.3f);
    p->launch();
    p->detonate();
    run(0.1f);
    p->handleEvent(Projectile::c_eventRest, nullptr); // stray, early
    EXPECT_TRUE(p->isInFlight());
    // Rest ends this flight; a launch right after is not cut short by the old rest event.
    p->rest();
    p->launch();
    run(0.15f);
    EXPECT_TRUE(p->isInFlight());
    EXPECT_FALSE(p->isDone());
}

TEST_F(ProjectileTest, ContactsWithWaterSoldiersAndObjects)
{
    ProjectileTemplate* dry = make("Dry", {"ObjectTemplate.detonateOnWaterCollision 0", c_replicated});
    Projectile* p = create(dry);
    ASSERT_NE(p, nullptr);
    p->launch();
    constexpr int32_t c_water = 1;
    EXPECT_FALSE(p->handleCollision(nullptr, nullptr, nullptr, nullptr, 0, c_water));
    EXPECT_TRUE(p->isInFlight()) << "water is ignored";
    EXPECT_TRUE(p->handleCollision(nullptr, nullptr, nullptr, nullptr, 0, 3));
    EXPECT_FALSE(p->isInFlight()) << "ground ends it";
    // Done: every contact is taken as handled.
    EXPECT_TRUE(p->handleCollision(nullptr, nullptr, nullptr, nullptr, 0, c_water));

    ProjectileTemplate* wet = make("Wet", {c_replicated});
    Projectile* q = create(wet);
    q->launch();
    EXPECT_TRUE(q->handleCollision(nullptr, nullptr, nullptr, nullptr, 0, c_water));
    EXPECT_FALSE(q->isInFlight()) << "water ends it";

    // A soldier hit never counts as handled; a dead soldier is passed by.
    TWSoldier* soldier = createSoldier(Vec3(5, 50, 5));
    ASSERT_NE(soldier, nullptr);
    q->launch();
    EXPECT_FALSE(q->handleCollision(soldier, nullptr, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(q->isInFlight());
}

TEST_F(ProjectileTest, AStickyProjectileHoldsItsHostByIdAndForgetsOneThatIsGone)
{
    ProjectileTemplate* t = make("Sticky", {"ObjectTemplate.isSticky 1", c_replicated});
    ProjectileTemplate* hostTemplate = make("Host");
    Projectile* p = create(t, Vec3(10, 20, 30));
    auto* host = dynamic_cast<Projectile*>(create(hostTemplate, Vec3(10, 20, 28)));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(host, nullptr);
    p->launch();
    Vec3 toContact(0, 0, -1);
    p->handleCollision(host, nullptr, nullptr, &toContact, 0, 0);
    EXPECT_TRUE(p->isStuck());
    EXPECT_TRUE(p->isInFlight()) << "a sticky hit does not end the flight";
    EXPECT_EQ(p->getParent(), host);
    EXPECT_EQ(p->getStuckTo(), host);
    EXPECT_EQ(p->getMatrix().getTranslation(), Vec3(0, 0, 1));

    host->removeChild(p);
    host->destroy();
    objectManager->processRemovalList();
    EXPECT_EQ(p->getStuckTo(), nullptr);
}

// Stuck, a projectile takes its host's tree mode (here a driven vehicle's:
// update group 10, its node left to the player's walk) and has no motion of
// its own; resting in its pool, it leaves the host with its motion back.
TEST_F(ProjectileTest, AStuckProjectileRidesInItsHostsTreeModeUntilItRests)
{
    ProjectileTemplate* t = make("Rider", {"ObjectTemplate.isSticky 1", "ObjectTemplate.hasMobilePhysics 1",
                                           "ObjectTemplate.dieAfterColl 0", c_replicated});
    ProjectileTemplate* hostTemplate = make("RiderHost", {"ObjectTemplate.hasMobilePhysics 1"});
    Projectile* p = create(t, Vec3(10, 20, 30));
    Projectile* host = create(hostTemplate, Vec3(10, 20, 28));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(host, nullptr);
    IPhysicsNode* node = physicsNodeOf(p);
    IPhysicsNode* hostNode = physicsNodeOf(host);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(hostNode, nullptr);
    host->setUpdateGroup(10);
    hostNode->setDisabled(true);
    p->launch();
    node->setVelocity(Vec3(3, -4, 0));
    Vec3 toContact(0, 0, -1);
    p->handleCollision(host, nullptr, nullptr, &toContact, 0, 0);
    ASSERT_EQ(p->getParent(), host);
    EXPECT_EQ(p->getUpdateGroup(), 10);
    EXPECT_TRUE(node->isDisabled());
    // Stepped by the walk that carries its host, it stays where it stuck.
    for (int i = 0; i < 10; ++i)
        physicsNodeManager->update(c_flightTick, nullptr, node);
    EXPECT_EQ(p->getMatrix().getTranslation(), Vec3(0, 0, 1));

    p->rest();
    EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_EQ(p->getUpdateGroup(), 0);
    EXPECT_FALSE(node->isDisabled());
    EXPECT_EQ(p->getAbsolutePosition(), Vec3(10, 20, 29));
    p->launch();
    node->setVelocity(Vec3(0, 0, 30));
    physicsNodeManager->update(c_flightTick, nullptr, node);
    EXPECT_NEAR(p->getAbsolutePosition().z, 30.0f, 0.01f) << "flies on its own again";
    EXPECT_LT(node->getPositionalAcceleration().y, 0.0f) << "falls again";
}

TEST_F(ProjectileTest, TheProximityFuseIsSilentDuringItsPrimer)
{
    ProjectileTemplate* t = make("Fused", {"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.explodeNearEnemyDistance 50",
                                           "ObjectTemplate.ProximityFusePrimer 1", "ObjectTemplate.damageType 1",
                                           "ObjectTemplate.timeToLive CRD_NONE/10/0/0", c_replicated});
    runConsole("ObjectTemplate.create SimpleObject HeavyTarget\nObjectTemplate.hasMobilePhysics 1\n"
               "ObjectTemplate.geometry crate\nObjectTemplate.hasCollisionPhysics 1\n"
               "ObjectTemplate.hasArmor 1\nObjectTemplate.mass 60000");
    runConsole("Object.initGrid 0/0 512/512 0 0/0/0");
    IObject* target = objectTemplateManager->getTemplateByName("HeavyTarget")->createObject();
    ASSERT_NE(target, nullptr);
    target->setAbsolutePosition(Vec3(100, 50, 100));
    target->init();
    m_objects.push_back(target);
    objectManager->updateCullers();

    Projectile* p = create(t, Vec3(100, 60, 110));
    ASSERT_NE(p, nullptr);
    p->launch();
    // Out of the water: a target heavier than the projectile, moving, within the radius.
    physicsNodeOf(target)->setVelocity(Vec3(3, 0, 0));
    for (m_server->gameTime = 0.0; m_server->gameTime < 0.9; m_server->gameTime += c_flightTick)
        p->updateInGroup(c_flightTick, 0);
    EXPECT_FALSE(p->isDetonated());
    m_server->gameTime = 1.1;
    p->updateInGroup(c_flightTick, 0);
    EXPECT_TRUE(p->isDetonated());
    EXPECT_EQ(m_server->explosions.size(), 1u);
}

TEST_F(ProjectileTest, WithoutThePoolNothingIsMade)
{
    ProjectileTemplate* t = make("Unpooled");
    IMemoryPool* pool = projectilePool;
    projectilePool = nullptr;
    MessageCapture capture;
    EXPECT_EQ(t->createObject(), nullptr);
    projectilePool = pool;
    EXPECT_TRUE(capture.contains(DTError, "mem err"));
}

TEST_F(ProjectileTest, TheDemoBulletIsAReplicatedThreeSecondBullet)
{
    auto* t = dynamic_cast<ProjectileTemplate*>(objectTemplateManager->getTemplateByName("DemoBullet"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getNetworkableInfo(), "BulletInfo");
    EXPECT_EQ(t->m_material, 200);
    EXPECT_EQ(t->m_endEffectTemplate, "DemoExplosion");
    EXPECT_EQ(t->m_timeToLive.type, CRD_NONE);
    EXPECT_EQ(t->m_timeToLive.a, 3.0f);
}

// Hits mark what they hit: an object with a decal emitter in its own frame,
// the ground in the world's; soldiers and water take no mark.
TEST_F(ProjectileTest, HitsLeaveDecalsOnObjectsWithEmittersAndOnTheGround)
{
    RefPtr<DecalManager> decals(new DecalManager());
    runConsole("ObjectTemplate.create SimpleObject MarkedTarget");
    runConsole("ObjectTemplate.hasDecalEmitter 1");
    IObject* target = objectTemplateManager->getTemplateByName("MarkedTarget")->createObject();
    ASSERT_NE(target, nullptr);
    target->setAbsolutePosition(Vec3(10, 20, 40));
    target->init();
    auto* set = static_cast<DecalSet*>(
        queryInterfaceAs<IDecalSet>(target->getComponent(c_iidDecalEmitter, c_iidDecalEmitter)));
    ASSERT_NE(set, nullptr);

    ProjectileTemplate* t = make("Marking", {c_replicated});
    Projectile* p = create(t, Vec3(10, 20, 38));
    p->launch();
    // Flying along +z into the target's face, whose contact normal points either way.
    const Vec3 velocity(0, 0, 10), normal(0, 0, 1), toContact(0, 0, 1);
    p->handleCollision(target, &velocity, &normal, &toContact, 0, 0);
    ASSERT_EQ(set->decals().size(), 1u);
    const Decal& mark = set->decals()[0];
    // Corners P+T+R and P-T-R meet in the middle at the contact, lifted towards the shooter.
    const Vec3 middle = (mark.corners[0].position + mark.corners[2].position) * 0.5f;
    EXPECT_NEAR(middle.x, 0.0f, 1e-5f);
    EXPECT_NEAR(middle.y, 0.0f, 1e-5f);
    EXPECT_NEAR(middle.z, -1.02f, 1e-5f);
    EXPECT_GT((mark.corners[0].position - mark.corners[1].position).length(), 0.1f) << "a mark of some size";

    auto* ground = static_cast<DecalSet*>(decals->getWorldDecalSet());
    const Vec3 slope(0.6f, 0.8f, 0.0f), down(0, -10, 0);
    p->launch();
    p->handleCollision(nullptr, &down, &slope, nullptr, 0, 3);
    EXPECT_EQ(ground->decals().size(), 1u);
    p->launch();
    p->handleCollision(nullptr, &down, &slope, nullptr, 0, 1);
    TWSoldier* soldier = createSoldier(Vec3(5, 50, 5));
    ASSERT_NE(soldier, nullptr);
    p->launch();
    p->handleCollision(soldier, &velocity, &normal, nullptr, 0, 0);
    EXPECT_EQ(ground->decals().size(), 1u) << "water and soldiers take no mark";
    EXPECT_EQ(set->decals().size(), 1u);
    target->destroy();
}
