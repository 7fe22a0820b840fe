// The game server's damage rules on the demo soldier: hits until death and
// what a death counts, friendly fire, contacts with the land and between
// objects, explosions a tick late, and damage that is no number.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/FreeCamera.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "SoldierTestWorld.h"
#include "WorldObjTemplTW/Projectile.h"
#include "TWGame/EventLogger.h"
#include "TWGame/GameApplication.h"
#include "TWGame/ServerSettings.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerDamage.h"
#include "TWMultiPlayer/ServerScore.h"
#include "support/EventLogApplication.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using tovi::tw::GameServer;
using tovi::tw::TWPlayer;

namespace {

// The cast is unchecked, so this suits objects whose template gives them armor, as the soldier and
// the crates here do.
IArmor* damageTestArmor(IObject* object) { return static_cast<IArmor*>(findArmor(object)); }

// Puts a running game server on top of the soldier world. The constructor fixes the material table
// and a crate template, so the expected hit points follow from known numbers. Tests deal damage
// through server->damage() and read the result from the player, the armor and the counters.
// Players belong to this class, while objects go into m_objects.
class SoldierDamageTest : public halvo::test::SoldierWorld {
protected:
    SoldierDamageTest()
    {
        // The pointer comes back for the interface asked for, so it is cast to IGame first; the
        // dynamic_cast then finds the concrete server behind it.
        auto* made = static_cast<IGame*>(classManager->createInstance(GameServer::c_classId, IGame::c_iid, nullptr));
        server = dynamic_cast<GameServer*>(made);
        server->init();
        // Damage is dropped outside the playing state, so without this line the hits in the tests
        // would do nothing.
        server->setRoundState(GameServer::c_roundStatePlaying);
        // Team totals are compared with exact counts such as one kill, so they have to start from
        // zero.
        scoreManager->resetRound();
        // Bullets of material 60 (attack group 6) against soldiers (41, defence group 1).
        halvo::test::runConsole(
            "MaterialManager.material 41\nMaterialManager.materialDefGroup 1\n"
            "MaterialManager.material 60\nMaterialManager.materialAttGroup 6\nMaterialManager.materialDamage 25\n"
            "MaterialManager.material 61\nMaterialManager.materialDefGroup 7\n"
            "MaterialManager.attGroup 6\nMaterialManager.setCell 1 1.0\nMaterialManager.setCell 7 1.0\n"
            "ObjectTemplate.create SimpleObject DamageTestCrate\nObjectTemplate.hasArmor 1\n"
            "ObjectTemplate.hitPoints 100\nObjectTemplate.maxHitPoints 100\nObjectTemplate.material 41\n");
    }
    // Runs before the base class is torn down, so players and server go while the world they were
    // made in still stands.
    ~SoldierDamageTest() override
    {
        for (TWPlayer* p : m_players)
        {
            // The manager lets go of the player first, so it does not keep a pointer to one whose
            // last reference may end with the release.
            playerManager->removePlayer(p);
            p->release();
        }
        // Comes after the loop so that the server still exists while its players are being
        // removed.
        server->release();
    }

    // Makes a living player of the team and records him for the destructor. He has no soldier yet:
    // hit points can be read from him once mannedSoldier has put him into one.
    TWPlayer* player(const std::string& name, int32_t id, int32_t team)
    {
        auto* p = TWPlayer::from(playerManager->createPlayer(TWPlayer::c_classId, name, id));
        p->setTeam(team);
        p->setAlive(true);
        m_players.push_back(p);
        return p;
    }
    // A soldier of the team with the player in it.
    TWSoldier* mannedSoldier(TWPlayer* occupant, const Vec3& position)
    {
        TWSoldier* soldier = createSoldier(position);
        // From here on the player's getVehicleHp follows this soldier's armor, which is how most
        // tests watch the damage arrive.
        static_cast<IPlayerControlObject*>(soldier->queryInterface(IPlayerControlObject::c_iid))->enter(occupant, 0);
        soldier->setTeam(uint8_t(occupant->getTeam()));
        return soldier;
    }
    // Makes a plain object with 100 hit points of material 41. It is placed before init, so it is
    // initialised where it will stand, and m_objects takes it over for cleanup.
    IObject* crate(const Vec3& position)
    {
        IObject* object = objectTemplateManager->getTemplateByName("DamageTestCrate")->createObject();
        object->setAbsolutePosition(position);
        object->init();
        m_objects.push_back(object);
        return object;
    }

    // Held by one reference, taken in the constructor and released in the destructor.
    GameServer* server = nullptr;

private:
    // Players made by player(), in order of creation; each is removed and released once at the
    // end.
    std::vector<TWPlayer*> m_players;
};

// Attacker and victim are on different teams, so the 25 arrives unscaled and 100 hit points last
// for exactly four hits.
TEST_F(SoldierDamageTest, FourHitsOf25KillAndCountOneKillAndOneDeath)
{
    TWPlayer* alice = player("Alice", 255, 2);
    TWPlayer* bob = player("Bob", 254, 1);
    TWSoldier* soldier = mannedSoldier(bob, Vec3(400, 60, 400));
    // The steps below assume a full 100, so the test stops here if the soldier starts with
    // anything else.
    ASSERT_FLOAT_EQ(bob->getVehicleHp(), 100.0f);
    for (float left : {75.0f, 50.0f, 25.0f}) {
        server->damage().applyDamage(soldier, 25.0f, alice->getId(), 2, -1, Vec3(400, 60, 401), 41, true, true);
        EXPECT_FLOAT_EQ(bob->getVehicleHp(), left);
        EXPECT_TRUE(bob->isAlive());
    }
    // This hit takes the last 25. Armor, player and soldier must then agree on the death, and the
    // armor must still name who dealt it.
    server->damage().applyDamage(soldier, 25.0f, alice->getId(), 2, -1, Vec3(400, 60, 401), 41, true, true);
    EXPECT_TRUE(damageTestArmor(soldier)->isDestroyed());
    EXPECT_FALSE(bob->isAlive());
    EXPECT_TRUE(soldier->isDead());
    EXPECT_EQ(damageTestArmor(soldier)->getAttacker(), alice->getId());
    // One death, one kill: a further hit on the wreck changes nothing.
    server->damage().applyDamage(soldier, 1e5f, -1, -1, -1, Vec3(), -1, false, true);
    EXPECT_EQ(alice->counters().kills, 1);
    // A kill is worth 3 points and a death costs 1, so the further hit on the wreck would show up
    // here if it were counted again.
    EXPECT_EQ(alice->counters().score, 3);
    EXPECT_EQ(bob->counters().deaths, 1);
    EXPECT_EQ(bob->counters().score, -1);
    EXPECT_EQ(scoreManager->getTeamScore(2).getKills(), 1);
    EXPECT_EQ(scoreManager->getTeamScore(1).getDeaths(), 1);
    EXPECT_EQ(server->damage().getLastHitIndication().playerId, bob->getId());
    // The hits came from one unit along +z, which is sector 0; a hit from +x gives sector 2 in the
    // camera test below.
    EXPECT_EQ(server->damage().getLastHitIndication().sector, 0);
}

// With both players on team 1 the 25 is scaled by 0.3: 25 * 0.3 = 7.5, which leaves 92.5.
TEST_F(SoldierDamageTest, FriendlyFireIsScaledAndNothingIsDealtOutsideThePlayingState)
{
    TWPlayer* alice = player("Alice", 255, 1);
    TWPlayer* bob = player("Bob", 254, 1);
    TWSoldier* soldier = mannedSoldier(bob, Vec3(420, 60, 400));
    server->damage().applyDamage(soldier, 25.0f, alice->getId(), 1, -1, Vec3(), 41, false, true);
    EXPECT_FLOAT_EQ(bob->getVehicleHp(), 92.5f);

    // A factor of zero removes friendly damage altogether, so the hit points stay where the first
    // hit left them.
    server->round().soldierFriendlyFire = 0.0f;
    server->damage().applyDamage(soldier, 25.0f, alice->getId(), 1, -1, Vec3(), 41, false, true);
    EXPECT_FLOAT_EQ(bob->getVehicleHp(), 92.5f);

    server->setRoundState(GameServer::c_roundStatePreRound);
    // This hit names no attacker and no team, so the friendly fire factor set to zero above is not
    // what stops it; the round state is.
    server->damage().applyDamage(soldier, 25.0f, -1, -1, -1, Vec3(), -1, false, true);
    EXPECT_FLOAT_EQ(bob->getVehicleHp(), 92.5f);
}

// Sends NaN and infinity through both ways in, the direct hit and the explosion. Either value
// would spoil the hit points for good if it reached the subtraction.
TEST_F(SoldierDamageTest, DamageThatIsNoNumberIsDroppedAndReportedOnce)
{
    TWPlayer* bob = player("Bob", 254, 1);
    TWSoldier* soldier = mannedSoldier(bob, Vec3(440, 60, 400));
    // Starts after the setup, so that the count below covers the damage calls alone.
    MessageCapture capture;
    for (float bad : {NAN, INFINITY}) {
        EXPECT_FALSE(server->damage().applyDamage(soldier, bad, -1, -1, -1, Vec3(), -1, false, true));
        server->damage().explosion(Vec3(440, 60, 401), 10.0f, 60, bad, -1, nullptr, -1, -1, 0.0f, nullptr, 1.0f, true, false);
    }
    EXPECT_FLOAT_EQ(bob->getVehicleHp(), 100.0f);
    EXPECT_TRUE(bob->isAlive());
    // Four bad values went in, two by each way, yet a single warning comes out.
    EXPECT_EQ(capture.texts(DTWarning).size(), 1u);
    // The bad explosions must not wait in the queue either, or a later tick would apply them.
    EXPECT_EQ(server->damage().getPendingDestructionCount(), 0u);
}

TEST_F(SoldierDamageTest, ASoldierLandingAtTheSafeSpeedTakesNothingAndAboveItOnlyWhatExceedsOne)
{
    TWPlayer* bob = player("Bob", 254, 1);
    TWSoldier* soldier = mannedSoldier(bob, Vec3(460, 60, 400));
    IArmor* armor = damageTestArmor(soldier);
    // The peak is set to the soldier's own height, so he has not dropped from anywhere and the
    // cases differ in speed and speed mod alone.
    armor->setPeakHeight(soldier->getAbsolutePosition().y);
    armor->setSpeedMod(1.0f);
    Vec3 up(0, 1, 0);
    Vec3 foot(0, -1, 0);
    // Material 60 deals 25 on 61: speed 8.5 counts as 0.5, so 25 * 0.25 = 6.25.
    struct Case {
        float speed;
        float speedMod;
        float hp;
    };
    // The cases share one armor that is never reset, so the one that hurts stands last: 100 - 6.25
    // = 93.75. With a speed mod of 0.1 the same landing stays below one and is dropped.
    const Case cases[] = {{8.0f, 1.0f, 100.0f}, {7.0f, 1.0f, 100.0f}, {8.5f, 0.1f, 100.0f}, {8.5f, 1.0f, 93.75f}};
    for (const Case& c : cases) {
        armor->setSpeedMod(c.speedMod);
        Vec3 fall(0, -c.speed, 0);
        // The null first object stands for the land. Material 61 is of defence group 7, whose cell
        // for attack group 6 is 1.0, so the table does not change the 25.
        server->damage().handleCollisionDamage(nullptr, soldier, &fall, &up, &foot, 61, 60);
        EXPECT_FLOAT_EQ(armor->getHitPoints(), c.hp) << c.speed << " " << c.speedMod;
    }
}

TEST_F(SoldierDamageTest, ObjectCollisionsDropDamageOfOneAndApplyMore)
{
    IObject* target = crate(Vec3(480, 60, 400));
    IObject* rammer = crate(Vec3(481, 60, 400));
    IArmor* armor = damageTestArmor(target);
    // With both mods at 1, a speed of 1 and a velocity along the normal, the material damage set
    // below is the damage dealt.
    armor->setAngleMod(1.0f);
    armor->setSpeedMod(1.0f);
    Vec3 velocity(1, 0, 0);
    Vec3 normal(1, 0, 0);
    Vec3 offset;
    // Damage = speed^2 * material damage * damage mod: 1 is dropped, 1.01 applied.
    halvo::test::runConsole("MaterialManager.material 60\nMaterialManager.materialDamage 1\n");
    // 1 * 1 * 1 gives exactly 1, which is still dropped: the limit itself does not count as
    // damage.
    server->damage().handleCollisionDamage(target, rammer, &velocity, &normal, &offset, 61, 60);
    EXPECT_FLOAT_EQ(armor->getHitPoints(), 100.0f);
    // The changed value does not leak into other tests, because the constructor sets material 60
    // back to 25 each time.
    halvo::test::runConsole("MaterialManager.material 60\nMaterialManager.materialDamage 1.01\n");
    server->damage().handleCollisionDamage(target, rammer, &velocity, &normal, &offset, 61, 60);
    // The full 1.01 is taken off, not just the part above one: 100 - 1.01 = 98.99.
    EXPECT_NEAR(armor->getHitPoints(), 98.99f, 1e-4f);
    // Two parts of one object never hurt each other.
    server->damage().handleCollisionDamage(target, target, &velocity, &normal, &offset, 61, 60);
    // The same contact dealt 1.01 a moment ago, so the hit points would read 97.98 here if the
    // object could hurt itself.
    EXPECT_NEAR(armor->getHitPoints(), 98.99f, 1e-4f);
}

TEST_F(SoldierDamageTest, ExplosionDamageReachesTheArmorOneTickLater)
{
    halvo::test::runConsole("Object.initGrid 0/0 512/512 0 0/0/0");
    TWPlayer* alice = player("Alice", 255, 2);
    TWPlayer* bob = player("Bob", 254, 1);
    TWSoldier* soldier = mannedSoldier(bob, Vec3(500, 60, 400));
    const Vec3 center = soldier->getAbsolutePosition() + Vec3(0, 0, 3);
    // Brings the object lookup up to date with the soldier just placed, so that the explosion can
    // find him near its centre.
    objectManager->updateCullers();
    // A radius that is not positive reaches nobody.
    for (float radius : {0.0f, -1.0f})
        server->damage().explosion(center, radius, 60, 40.0f, alice->getId(), nullptr, 2, -1, 100.0f, nullptr, 1.0f, true,
                          false);
    EXPECT_EQ(server->damage().getPendingDestructionCount(), 0u);

    // The force is 0 here, so the soldier is not pushed and the distance of 3 used for the
    // expected damage holds.
    server->damage().explosion(center, 10.0f, 60, 40.0f, alice->getId(), nullptr, 2, -1, 0.0f, nullptr, 1.0f, true, false);
    // An explosion queues its damage instead of dealing it. The entry outlives the first call of
    // applyPendingDestructions and is applied and removed by the second, so the hit points stay at
    // 100 until then.
    EXPECT_EQ(server->damage().getPendingDestructionCount(), 1u);
    EXPECT_FLOAT_EQ(bob->getVehicleHp(), 100.0f);
    server->damage().applyPendingDestructions(); // the explosion's own tick
    EXPECT_FLOAT_EQ(bob->getVehicleHp(), 100.0f);
    server->damage().applyPendingDestructions(); // the next tick
    EXPECT_EQ(server->damage().getPendingDestructionCount(), 0u);
    // Fully exposed and standing (0.5), 3 of 10 from the centre (0.7): 40 * 0.35.
    EXPECT_FLOAT_EQ(bob->getVehicleHp(), 86.0f);
    // The attacker travels with the queued entry, so a delayed hit is still credited to the one
    // who caused it.
    EXPECT_EQ(damageTestArmor(soldier)->getAttacker(), alice->getId());

    // Gone before its tick: the entry is dropped.
    IObject* box = createSoldier(center + Vec3(0, 0, 1));
    objectManager->updateCullers();
    // The soldier's armor is passed as the one to spare. He stands within the radius, yet the
    // count is 1, for the box alone.
    server->damage().explosion(center, 10.0f, 60, 40.0f, -1, damageTestArmor(soldier), -1, -1, 0.0f, nullptr, 1.0f, true,
                      false);
    EXPECT_EQ(server->damage().getPendingDestructionCount(), 1u);
    // createSoldier left the box at the end of m_objects. It is taken off before it is destroyed
    // here, or the cleanup would meet it a second time.
    m_objects.pop_back();
    box->destroy();
    // Two passes again, as the entry comes due in the second. By then its object is gone, and the
    // entry must be dropped without touching it.
    server->damage().applyPendingDestructions();
    server->damage().applyPendingDestructions();
    EXPECT_FLOAT_EQ(bob->getVehicleHp(), 86.0f);
}

} // namespace

namespace {

// Covers the projectile path, where the damage comes from the bullet's material instead of an
// argument, and where the lower limit is 0.01 instead of the 1 used for collisions.
TEST_F(SoldierDamageTest, ProjectileHitsWithoutAShooterKillWithADeathAndDropDamageOfAHundredth)
{
    TWPlayer* bob = player("Bob", 254, 1);
    TWSoldier* soldier = mannedSoldier(bob, Vec3(300, 60, 300));
    halvo::test::runConsole("ObjectTemplate.create Projectile DamageTestBullet\nObjectTemplate.material 60\n");
    auto* bullet = dynamic_cast<Projectile*>(objectTemplateManager->getTemplateByName("DamageTestBullet")->createObject());
    ASSERT_NE(bullet, nullptr);
    bullet->setAbsolutePosition(Vec3(300, 60, 298));
    bullet->init();
    m_objects.push_back(bullet);
    bullet->setStartPosition(Vec3(300, 60, 280));
    // With these switches on, a hit writes an info line and leaves a debug line; both are counted
    // further down.
    server->round().debugDamage = true;
    server->round().drawDebug = true;
    // The bullet flies along +z against a surface facing -z, a head-on hit, and the full 25 of
    // material 60 arrives.
    Vec3 velocity(0, 0, 300);
    Vec3 normal(0, 0, -1);
    Vec3 offset(0, 0, 1);
    MessageCapture capture;
    for (float left : {75.0f, 50.0f, 25.0f}) {
        server->damage().handleProjectileDamage(bullet, soldier, &velocity, &normal, &offset, 60, 41);
        EXPECT_FLOAT_EQ(bob->getVehicleHp(), left);
    }
    // The killing hit has no shooter, so the victim gets his death and loses a point while no kill
    // is credited.
    server->damage().handleProjectileDamage(bullet, soldier, &velocity, &normal, &offset, 60, 41);
    EXPECT_TRUE(soldier->isDead());
    EXPECT_FALSE(bob->isAlive());
    EXPECT_EQ(bob->counters().deaths, 1);
    EXPECT_EQ(bob->counters().score, -1);
    // rfind with position 0 matches at the start of the text only, so the line may go on after the
    // part compared here.
    int logged = 0;
    for (const std::string& text : capture.texts(DTInfo))
        logged += text.rfind("QXV: Damage (projectileVsObject)= 25 : attMaterialIndex = 60 : defMaterialIndex = 41", 0) == 0;
    // Three hits in the loop and the killing one; the later hits come after this count.
    EXPECT_EQ(logged, 4);

    // The first soldier is dead and would take nothing more, so the limit is tried on a fresh one
    // with 100 hit points.
    TWPlayer* carl = player("Carl", 253, 1);
    TWSoldier* other = mannedSoldier(carl, Vec3(310, 60, 300));
    // Exactly 0.01 is dropped, while 0.011 is applied below and leaves 100 - 0.011 = 99.989.
    halvo::test::runConsole("MaterialManager.material 60\nMaterialManager.materialDamage 0.01\n");
    server->damage().handleProjectileDamage(bullet, other, &velocity, &normal, &offset, 60, 41);
    EXPECT_FLOAT_EQ(carl->getVehicleHp(), 100.0f);
    halvo::test::runConsole("MaterialManager.material 60\nMaterialManager.materialDamage 0.011\n");
    server->damage().handleProjectileDamage(bullet, other, &velocity, &normal, &offset, 60, 41);
    EXPECT_NEAR(carl->getVehicleHp(), 99.989f, 1e-4f);
    halvo::test::runConsole("MaterialManager.material 60\nMaterialManager.materialDamage 25\n");
    // Each hit left a debug line, the land too.
    server->damage().handleProjectileDamage(bullet, nullptr, &velocity, &normal, &offset, 60, 7);
    // Four hits on the first soldier, two on the second and one on the land make 7, so the hit
    // whose damage was dropped has its line too.
    EXPECT_EQ(server->damage().getDebugLineCount(), 7u);
    server->damage().clearDebugLines();
    EXPECT_EQ(server->damage().getDebugLineCount(), 0u);
}

} // namespace

namespace {

TEST_F(SoldierDamageTest, ADestroyedSoldierIsLoggedOnceWithOneKillAndOneDeath)
{
    halvo::test::TempDir dir;
    // Declared outside the block, because the text is compared after the logger and the
    // application are gone.
    std::string text;
    {
        tovi::tw::EventLogger log(false);
        ASSERT_TRUE(log.open(dir.path() + "/ev.xml"));
        // Declared after the log it uses, so it is destroyed before it.
        halvo::test::EventLogApplication app(log);
        TWPlayer* alice = player("Alice", 255, 2);
        TWPlayer* bob = player("Bob", 254, 1);
        TWSoldier* soldier = mannedSoldier(bob, Vec3(320, 60, 300));
        // The fourth hit kills, and the fifth lands on a destroyed soldier without adding an
        // event.
        for (int hit = 0; hit < 5; ++hit)
            server->damage().applyDamage(soldier, 25.0f, alice->getId(), 2, -1, Vec3(), 41, true, true);
        // Kill player hurting the destroyed armor once more finds it destroyed.
        server->damage().applyDamage(soldier, 100025.0f, -1, -1, -1, Vec3(), -1, false, true);
        server->setRoundState(2);
        // The log holds a single Kill, the one from the fourth hit, so a kill scored after this
        // change of state is not written.
        server->score().scoreEvent(alice, STKill, bob, -1, 41);
        // The log is closed before the file is read, so that everything written to it is there.
        log.close();
        text = dir.readFile("ev.xml");
    }
    EXPECT_EQ(halvo::test::loggedEvents(text),
              std::vector<std::string>({"destroyVehicle", "scoreEvent Kill", "scoreEvent DeathNoMsg"}));
    EXPECT_NE(text.find("name=\"victim_id\">254<"), std::string::npos);
    EXPECT_NE(text.find(">(none)<"), std::string::npos);
    EXPECT_NE(text.find("name=\"vehicle\">DemoSoldier<"), std::string::npos);
}

} // namespace

namespace {

// At the centre the direction from explosion to object has no length and cannot be normalised, so
// the push needs another direction. The terrain normal supplies it, here straight up.
TEST_F(SoldierDamageTest, AnExplosionOnAnObjectsCentrePushesAlongTheTerrainNormal)
{
    halvo::test::runConsole("Object.initGrid 0/0 512/512 0 0/0/0");
    halvo::test::runConsole("ObjectTemplate.create SimpleObject DamagePushCrate\nObjectTemplate.hasMobilePhysics 1\n"
                            "ObjectTemplate.geometry crate\nObjectTemplate.hasCollisionPhysics 1\n"
                            "ObjectTemplate.hasArmor 1\nObjectTemplate.hitPoints 100\nObjectTemplate.maxHitPoints 100\n"
                            "ObjectTemplate.material 41\nObjectTemplate.mass 100\n");
    IObject* box = objectTemplateManager->getTemplateByName("DamagePushCrate")->createObject();
    box->setAbsolutePosition(Vec3(340, 60, 300));
    box->init();
    m_objects.push_back(box);
    objectManager->updateCullers();
    IArmor* armor = damageTestArmor(box);
    armor->setExplosionForceMod(1.0f);
    // The limit lies well above the force of 100 used below, so it does not cut the push.
    armor->setExplosionForceMax(1000.0f);
    IPhysicsNode* body = physicsNodeOf(box);
    ASSERT_NE(body, nullptr);
    // Starts the body at rest, so whatever velocity is read afterwards comes from the explosion.
    body->setVelocity(Vec3());
    server->damage().explosion(box->getAbsolutePosition(), 10.0f, 60, 40.0f, -1, nullptr, -1, -1, 100.0f, nullptr, 1.0f,
                      true, false);
    Vec3 velocity = body->getVelocity();
    EXPECT_GT(velocity.y, 0.0f);
    EXPECT_NEAR(velocity.x, 0.0f, 1e-5f);
    EXPECT_NEAR(velocity.z, 0.0f, 1e-5f);
    // The push acts at once, while the damage of the same explosion still waits in the queue.
    EXPECT_EQ(server->damage().getPendingDestructionCount(), 1u);
}

} // namespace

namespace {

TEST_F(SoldierDamageTest, ATeamKillCountsAgainstTheKillerAndFriendlyDamageKicksBack)
{
    TWPlayer* alice = player("Alice", 255, 1);
    TWPlayer* bob = player("Bob", 254, 1);
    // The attacker needs a soldier of her own, or there would be no hit points for the kick back
    // to take.
    TWSoldier* own = mannedSoldier(alice, Vec3(360, 60, 300));
    TWSoldier* mate = mannedSoldier(bob, Vec3(370, 60, 300));
    server->round().kickBack = 0.5f;
    server->round().soldierFriendlyFire = 1.0f;
    server->round().nrOfTKToKick = 0.0f;
    // The mate loses the full 40 at a friendly fire factor of 1, and the attacker gets 40 * 0.5 =
    // 20 back, which leaves her 80.
    server->damage().applyDamage(mate, 40.0f, alice->getId(), 1, -1, Vec3(), 41, true, true);
    EXPECT_FLOAT_EQ(bob->getVehicleHp(), 60.0f);
    EXPECT_FLOAT_EQ(alice->getVehicleHp(), 80.0f) << "half of the friendly damage";

    // Switched off before the kill, so that the second hit does not cost the attacker another 30.
    server->round().kickBack = 0.0f;
    server->damage().applyDamage(mate, 60.0f, alice->getId(), 1, -1, Vec3(), 41, true, true);
    EXPECT_FALSE(bob->isAlive());
    EXPECT_TRUE(alice->isAlive());
    EXPECT_EQ(alice->counters().teamKills, 1);
    // A team kill costs the 3 points that an enemy kill would bring.
    EXPECT_EQ(alice->counters().score, -3);
    EXPECT_EQ(alice->game().teamKillCount, 1);
    EXPECT_EQ(alice->game().teamKillPenaltyCount, 1);
    // The id fills the low byte and the bit above it is set as well: 255 | 256 = 511.
    EXPECT_EQ(bob->game().lastTeamKiller, 255 | 0x100);
    EXPECT_EQ(bob->counters().deaths, 1);
    EXPECT_EQ(scoreManager->getTeamScore(1).getTKs(), 1);
    (void)own;
}

// The local attacker's soldier shows his hit; the victim's hit comes from
// where it struck him, and his death camera follows the attacker.
TEST_F(SoldierDamageTest, AHitIsShownToTheAttackerAndTheKilledVictimsCameraFollowsHim)
{
    TWPlayer* alice = player("Alice", 255, 2);
    TWPlayer* bob = player("Bob", 254, 1);
    TWSoldier* shooter = mannedSoldier(alice, Vec3(420, 60, 400));
    alice->setBodyObject(shooter);
    playerManager->setLocalPlayer(alice);
    TWSoldier* soldier = mannedSoldier(bob, Vec3(400, 60, 400));
    halvo::test::runConsole("ObjectTemplate.create FreeCamera DamageTestCamera\n");
    IObject* camera = objectTemplateManager->getTemplateByName("DamageTestCamera")->createObject();
    camera->init();
    m_objects.push_back(camera);
    bob->setCameraObject(camera);
    // Bob enters a second time because mannedSoldier had put him in before he had a camera.
    static_cast<IPlayerControlObject*>(soldier->queryInterface(IPlayerControlObject::c_iid))->enter(bob, 0);

    // From his right: sector 2, a quarter of his hit points.
    EXPECT_TRUE(server->damage().applyDamage(soldier, 25.0f, alice->getId(), 2, 7, Vec3(401, 60, 400), 41, true, true));
    EXPECT_EQ(shooter->getHitIndications(), 1);
    EXPECT_EQ(server->damage().getLastHitIndication().sector, 2);
    // A quarter of 255 is 63.75, kept as the whole number 63.
    EXPECT_EQ(server->damage().getLastHitIndication().intensity, 63);
    EXPECT_FALSE(server->damage().applyDamage(soldier, 25.0f, alice->getId(), 2, -1, Vec3(401, 60, 400), 41, true, true))
        << "no weapon, no indication";
    EXPECT_EQ(shooter->getHitIndications(), 1);

    // The hit without a weapon gave no indication but did hurt: 100 - 25 - 25 leaves 50, so 60
    // kills. Had it been dropped, 75 would be left and Bob would survive.
    server->damage().applyDamage(soldier, 60.0f, alice->getId(), 2, 7, Vec3(400, 60, 399), 41, true, true);
    ASSERT_FALSE(bob->isAlive());
    auto* freeCamera = dynamic_cast<FreeCamera*>(camera);
    ASSERT_NE(freeCamera, nullptr);
    EXPECT_TRUE(freeCamera->isDeathCameraOn());
    EXPECT_FLOAT_EQ(freeCamera->getDeathTimer(), 0.0f);
    // The camera is moved by one call made by hand. It ends at x 420, where the shooter stands,
    // and not at the victim's 400.
    freeCamera->updateDeathCamera();
    EXPECT_FLOAT_EQ(camera->getAbsolutePosition().x, 420.0f) << "rises above the attacker";
    EXPECT_FLOAT_EQ(camera->getAbsolutePosition().z, 400.0f);
    // Clears the local player before the destructor releases her, so the manager does not go on
    // pointing at her.
    playerManager->setLocalPlayer(nullptr);
}

} // namespace
