// Fire arms: the template's class registration, its 75 ObjectTemplate
// commands with their defaults and the lines it saves.
#include "SoldierTestWorld.h"

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/MemoryPool.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"
#include "Engine/Io/BitStream.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/FireArmsBundle.h"
#include "WorldObjTemplTW/FireArmsNetworkable.h"
#include "WorldObjTemplTW/HandFireArms.h"
#include "support/FakeClock.h"
#include "WorldObjTemplTW/Projectile.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"
#include "TWGame/TWPlayer.h"
#include "../Engine/Geom/FlatTerrain.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::runConsole;
using halvo::test::toReader;
using halvo::test::line;

namespace {

// Builds weapon templates from console lines, makes weapons from them, fires and ticks those by
// hand, and checks rounds, shots, sounds, network state and the effect on a carrying soldier. The
// fixtures build on one another: this one makes templates, the next makes projectiles and weapons
// and destroys the weapons, and the last two add bundles and hand weapons. Console lines act on
// the template created last, so the order of create calls decides which template a property line
// reaches. Templates stay registered for the whole process, so template names must not clash
// between tests. Time passes for a weapon through direct update calls, which lets a test count
// ticks against reload, delay and fire intervals.
class FireArmsTest : public halvo::test::SoldierWorld {
protected:
    // A human player of the id and team, removed with the test.
    tovi::tw::TWPlayer* gunPlayer(int32_t id, int32_t team)
    {
        // A null from the base fixture is handed on without setting a team, so a caller that needs
        // the player finds out from its own use or assertion.
        tovi::tw::TWPlayer* player = gamePlayer(id);
        if (player != nullptr)
            player->setTeam(team);
        return player;
    }
    // A fresh fire arms template of its own name, active for the console.
    // Names other than "ExpPack" get a prefix: templates outlive the test.
    FireArmsTemplate* create(std::string name, const std::vector<std::string>& lines = {})
    {
        // Because of the prefix, create("Fresh") registers GunFresh, and a script line that names
        // a template made here has to spell the prefix itself, as in
        // "ObjectTemplate.projectileTemplate GunPoolBullet". ExpPack keeps its bare name because
        // the pool size test expects a count of its own for a template called exactly that.
        if (name != "ExpPack")
            name = "Gun" + name;
        // The create line has to come before the property lines: it makes the new template the
        // active one, and the lines carry no template name of their own.
        runConsole("ObjectTemplate.create FireArms " + name);
        for (const std::string& line : lines)
            runConsole(line);
        // Gives null when no template of that name exists or when it is of another class, which is
        // what the callers' ASSERT_NE checks catch. The new template is still active on return, so
        // a test can go on setting it with line().
        return dynamic_cast<FireArmsTemplate*>(objectTemplateManager->getTemplateByName(name));
    }
};

} // namespace

// Asks the class manager for a bare instance by number, without the template manager or the
// console, so it covers the registration alone. The template must answer 38036 and 38044 with
// itself and 38037 with null; a wrong yes would let code that casts after such a query use the
// object as a type it is not.
TEST_F(FireArmsTest, TheClassAnswersItsIdsAndTheAnimatedBundles)
{
    IBase* made = classManager->createInstance(38036, IObjectTemplate::c_iid, nullptr);
    ASSERT_NE(made, nullptr);
    auto* t = static_cast<IObjectTemplate*>(made);
    EXPECT_NE(dynamic_cast<FireArmsTemplate*>(t), nullptr);
    EXPECT_EQ(t->queryImplementation(38036), t);
    EXPECT_EQ(t->queryImplementation(38044), t);
    EXPECT_EQ(t->queryImplementation(38037), nullptr);
    // This instance never went through the template manager, so the test holds the reference and
    // has to give it back.
    t->release();
    uint32_t classId = 0;
    // The registered name and the number must lead to the same class, since scripts reach the
    // class by name while createInstance above takes the number.
    EXPECT_TRUE(classManager->getClassId("tovi.kov2.world.ObjectTemplate.FireArms", classId));
    EXPECT_EQ(classId, 38036u);
}

// Runs each command without an argument, which prints the current value. The comparison is on
// text, so it fixes the formatting along with the default: whole floats print without a decimal
// point, a vector prints as 0/0/0 and an unset template name prints as nothing.
TEST_F(FireArmsTest, AFreshTemplateAnswersItsDefaults)
{
    ASSERT_NE(create("Fresh"), nullptr);
    const std::pair<const char*, const char*> cases[] = {
        {"getMagSize", "30"}, {"numOfMag", "3"}, {"velocity", "200"}, {"inputReload", "24"}, {"inputFire", "8"},
        {"zoomFov", "-1"}, {"soldierZoomFov", "-1"}, {"crossHairIcon", "hk.tga"}, {"scopeIcon", "sniper.tga"},
        {"sightIcon", "scout_ring_128x128.tga"}, {"ammoBarPosX", "5"}, {"ammoBarPosY", "-11"},
        {"ammoBarTextPosX", "6"}, {"ammoBarTextPosY", "4"}, {"hasMag", "1"}, {"coolDownPerSec", "0"},
        {"addRootSpeed", "1"}, {"timeToNotAllowChange", "-1"}, {"selectInhibitLink", "-1"}, {"weaponLink", "-1"},
        {"reloadTime", "1"}, {"roundOfFire", "10"}, {"recoilSize", "1"}, {"magType", "0"}, {"projectileTemplate", ""},
        {"timeDelayOnOverHeat", "2"}, {"delayToUse", "0"}, {"projectilePosition", "0/0/0"},
    };
    for (const auto& [command, expected] : cases)
        EXPECT_EQ(line(std::string("ObjectTemplate.") + command), expected) << command;
}

// Checks the stored fields beside the printed answers, because several commands store something
// other than what they are given or print something other than what they store.
TEST_F(FireArmsTest, CommandsStoreTheirValues)
{
    FireArmsTemplate* t = create("Stored");
    ASSERT_NE(t, nullptr);
    // magType and type are two command names for one value: what is set through the first is read
    // back through the second.
    line("ObjectTemplate.magType 1");
    EXPECT_EQ(line("ObjectTemplate.type"), "1");
    line("ObjectTemplate.coolDownPerSec 3");
    // The value is given per second and kept per update at 30 updates a second: 3 / 30 = 0.1.
    // Reading the command multiplies back, so the script still sees 3.
    EXPECT_FLOAT_EQ(t->m_coolDownPerUpdate, 0.1f);
    EXPECT_EQ(line("ObjectTemplate.coolDownPerSec"), "3");
    line("ObjectTemplate.unZoomBetweenFireTime 0.5");
    // Reading answers 1 although 0.5 was set; the half second itself is kept in the field, so the
    // field needs the separate check on the next line.
    EXPECT_EQ(line("ObjectTemplate.unZoomBetweenFireTime"), "1");
    EXPECT_FLOAT_EQ(t->m_unZoomBetweenFireTime, 0.5f);
    // The second argument is a distribution written as type/a/b/c. Other is not a known type name,
    // so the type falls back to CRD_NONE, while the numbers 1 and 2 are still taken.
    line("ObjectTemplate.setTracerTemplate Tracer Other/1/2/0");
    EXPECT_EQ(t->m_tracerTemplate, "Tracer");
    EXPECT_EQ(t->m_tracerInterval.type, CRD_NONE);
    EXPECT_EQ(t->m_tracerInterval.a, 1.0f);
    EXPECT_EQ(t->m_tracerInterval.b, 2.0f);
    // One command appends to two lists that run in parallel, a position and a rotation for each
    // muzzle. The checks read entry 1 of one and entry 0 of the other, so appending in the wrong
    // order or overwriting the first muzzle would show.
    line("ObjectTemplate.addFireArmsPosition 1/0/0 0/0.5/0");
    line("ObjectTemplate.addFireArmsPosition -1/0/0 0/-0.5/0");
    ASSERT_EQ(t->m_fireArmsPositions.size(), 2u);
    EXPECT_EQ(t->m_fireArmsPositions[1], Vec3(-1, 0, 0));
    EXPECT_EQ(t->m_fireArmsRotations[0], Vec3(0, 0.5f, 0));
    line("ObjectTemplate.setFireDev 3 0.5 0.1");
    EXPECT_EQ(t->m_fireDevMaximum, 3.0f);
    EXPECT_EQ(t->m_fireDevAdded, 0.5f);
    EXPECT_EQ(t->m_fireDevRecovery, 0.1f);
    // These two take a type by name and store it as a number. The test asks just for something
    // other than 0, so it does not depend on how the names are numbered.
    line("ObjectTemplate.setCrossHairType CHTIcon");
    line("ObjectTemplate.setHudAmmoType ATIcon");
    EXPECT_NE(t->m_crossHairType, 0);
    EXPECT_NE(t->m_hudAmmoType, 0);
    // Without an animation state machine the shake state stays.
    line("ObjectTemplate.setFireCameraShakeAnimationState Shake");
    EXPECT_EQ(t->m_fireCameraShakeState, -1);
}

// A command is looked up against the class of the active template. With a projectile active, a
// fire arm's property must be refused with the console's usual message instead of being applied to
// an object that has no such field.
TEST_F(FireArmsTest, CommandsAreUnavailableForOtherTemplates)
{
    runConsole("ObjectTemplate.create Projectile GunNotAGun");
    EXPECT_EQ(line("ObjectTemplate.magSize"), "Unknown object or method!");
}

// Saving writes properties in the order the template fixes, not in the order the script set them:
// projectileTemplate was set first and inputFire fourth, yet inputFire comes after velocity and
// recoilSpeed. Values nobody touched, such as magSize 30, are written too, and input 23 goes out
// under its name, c_PIAltFire.
TEST_F(FireArmsTest, SavesItsLinesAfterTheBundles)
{
    FireArmsTemplate* t = create("Saved", {"ObjectTemplate.projectileTemplate Bullet", "ObjectTemplate.magType 2",
                                           "ObjectTemplate.addFireArmsPosition 1/2/3 0/0/0",
                                           "ObjectTemplate.inputFire 23", "ObjectTemplate.setFireDev 3 0.5 0",
                                           "ObjectTemplate.setHasRecoilForce 1", "ObjectTemplate.recoilSpeed 4",
                                           "ObjectTemplate.addRootSpeed 0"});
    ASSERT_NE(t, nullptr);
    RefPtr<MemStream> stream(new MemStream());
    ASSERT_TRUE(t->save(static_cast<IMemStream*>(stream.get())));
    // The text is built with an explicit length from getSize, so it does not rely on a terminating
    // zero in the stream's buffer.
    std::string text(reinterpret_cast<const char*>(stream->getBuffer()), stream->getSize());
    // Each expected text is one unbroken run of lines. Finding it proves the order of those lines
    // and also that nothing stands between them; the two runs are looked for separately because
    // the lines between them are not pinned here.
    for (const char* expected :
         {"ObjectTemplate.projectileTemplate Bullet\nObjectTemplate.projectilePosition 0/0/0\n"
          "ObjectTemplate.addFireArmsPosition 1/2/3 0/0/0\nObjectTemplate.magSize 30\nObjectTemplate.numOfMag 3\n"
          "ObjectTemplate.velocity 200\nObjectTemplate.magType 2\nObjectTemplate.recoilSpeed 4\n"
          "ObjectTemplate.inputFire c_PIAltFire\n",
          "ObjectTemplate.addRootSpeed 0\nObjectTemplate.setFireDev 3 0.5 0\nObjectTemplate.setHasRecoilForce 1\n"
          "ObjectTemplate.timeToNotAllowChange -1\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n---\n" << text;
}

// ---- the weapon object ----

namespace {

// Tests count time in these ticks: 3 ticks make the 0.1 s between shots at the default 10 rounds a
// second, and 30 make the default reload of 1 s. They run 4 and 31, one more than needed, so that
// float rounding cannot leave a timer just short of its end.
constexpr float c_gunTick = 1.0f / 30.0f;

// Keeps the weapons a test makes in a list of plain pointers and destroys them at the end. A test
// that deletes one of them itself must first take it out of the list.
class FireArmsObjectTest : public FireArmsTest {
protected:
    // Runs before the base fixture's destructor, so the weapons go while the world they belong to
    // still stands. The removal list is processed at once so that none of them is left queued for
    // the next test.
    ~FireArmsObjectTest() override
    {
        for (FireArms* weapon : m_weapons)
            weapon->destroy();
        objectManager->processRemovalList();
    }

    // Makes a projectile template whose mobile physics gives its shots a physics node, from which
    // tests read the velocity. The replicated flag decides whether weapons pool such projectiles:
    // without networkableInfo the pool stays empty. The template is still active on return, so a
    // following console line such as damageType adds to it.
    ProjectileTemplate* projectile(std::string name, const std::string& timeToLive, bool replicated = true)
    {
        name = "Gun" + name;
        runConsole("ObjectTemplate.create Projectile " + name);
        runConsole("ObjectTemplate.timeToLive " + timeToLive);
        runConsole("ObjectTemplate.hasMobilePhysics 1");
        if (replicated)
            runConsole("ObjectTemplate.networkableInfo BulletInfo");
        return dynamic_cast<ProjectileTemplate*>(objectTemplateManager->getTemplateByName(name));
    }

    // Takes a valid template, which it uses without a check. An object that is no fire arm gives
    // null and is not listed; any other is initialised before the test sees it and is destroyed by
    // the fixture.
    FireArms* weapon(FireArmsTemplate* t)
    {
        auto* w = dynamic_cast<FireArms*>(t->createObject());
        if (w == nullptr)
            return nullptr;
        w->init();
        m_weapons.push_back(w);
        return w;
    }

    // Updates the one weapon directly and does not tick the world, so delays, reloads and heat
    // move on while other objects stand still. Shots fired by earlier calls therefore stay active
    // and can be counted together.
    static void tick(FireArms* w, int32_t ticks = 1)
    {
        for (int32_t i = 0; i < ticks; ++i)
            w->updateInGroup(c_gunTick, 0);
    }

    std::vector<FireArms*> m_weapons;
};

} // namespace

// The counts with a constant life follow life / reloadTime * roundOfFire + 2: Rate10 gives 3 / 2 *
// 10 + 2 = 17, and Endless gives 5 / 1 * 10 + 2 = 52. ExpPack would come to 32 by that sum, but
// its name selects another count, 5. A placing weapon pools a single projectile.
TEST_F(FireArmsObjectTest, ThePoolIsSizedFromTheRateAndTheProjectilesLife)
{
    ProjectileTemplate* three = projectile("Three", "CRD_NONE/3/0/0");
    ProjectileTemplate* five = projectile("Five", "CRD_NONE/5/0/0");
    ProjectileTemplate* long100 = projectile("Long", "CRD_NONE/100/0/0");
    ProjectileTemplate* fresh = projectile("FreshBullet", "CRD_UNIFORM/3/0/0");
    ASSERT_NE(three, nullptr);
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        ProjectileTemplate* projectile;
        int32_t count;
        // Null means that no warning is looked for, not that the test proves there was none.
        const char* warning;
    };
    // Huge shows why there is a cap: 100 / 0.01 * 100 + 2 asks for 1000002 projectiles, which two
    // innocent script values can produce, and is held to 1024 with a warning. NoReload covers the
    // division by a reload time of 0.
    const Case cases[] = {
        {"Rate10", {"ObjectTemplate.roundOfFire 10", "ObjectTemplate.reloadTime 2"}, three, 17, nullptr},
        {"Endless", {"ObjectTemplate.numOfMag -1", "ObjectTemplate.reloadTime 1"}, five, 52, nullptr},
        {"ExpPack", {"ObjectTemplate.magSize 2"}, three, 5, nullptr},
        {"Default", {}, fresh, 2, nullptr},
        {"NoReload", {"ObjectTemplate.reloadTime 0"}, three, 2,
         "FireArms GunNoReload: reloadTime 0 sizes the pool as one round"},
        {"Huge",
         {"ObjectTemplate.numOfMag -1", "ObjectTemplate.roundOfFire 100", "ObjectTemplate.reloadTime 0.01"},
         long100, 1024, "FireArms GunHuge: pool of 1000002 projectiles capped at 1024"},
        {"Placing", {"ObjectTemplate.magType 2"}, three, 1, nullptr},
    };
    for (const Case& c : cases) {
        FireArmsTemplate* t = create(c.name, c.lines);
        ASSERT_NE(t, nullptr);
        // Made anew for each case, so a warning from an earlier case cannot satisfy a later one.
        MessageCapture capture;
        EXPECT_EQ(projectilePoolCount(*t, *c.projectile), c.count) << c.name;
        if (c.warning != nullptr) {
            EXPECT_TRUE(capture.contains(DTWarning, c.warning)) << c.name;
        }
    }
}

// The pool is filled when the weapon is made, with nothing in play. Reload time 2 and a life of 3
// s give the 17 of the sizing test, while a projectile without network info gets no pool at all.
TEST_F(FireArmsObjectTest, AWeaponPoolsReplicatedProjectilesAtRest)
{
    projectile("PoolBullet", "CRD_NONE/3/0/0");
    FireArms* w = weapon(create("Pooled", {"ObjectTemplate.projectileTemplate GunPoolBullet",
                                           "ObjectTemplate.reloadTime 2"}));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getPoolSize(), 17);
    EXPECT_EQ(w->countActivePooledProjectiles(), 0);
    projectile("LocalBullet", "CRD_NONE/3/0/0", false);
    FireArms* local = weapon(create("Local", {"ObjectTemplate.projectileTemplate GunLocalBullet"}));
    EXPECT_EQ(local->getPoolSize(), 0);
}

TEST_F(FireArmsObjectTest, MagazinesFollowTheTemplate)
{
    FireArms* unloaded = weapon(create("Unloaded", {"ObjectTemplate.startUnloaded 1"}));
    // Starting unloaded puts an empty magazine in front of the three full ones, so the weapon
    // holds 90 rounds but has to reload before the first shot.
    EXPECT_EQ(unloaded->getMagazines(), (std::vector<int32_t>{0, 30, 30, 30}));
    EXPECT_EQ(unloaded->getTotalAmmo(), 90);
    unloaded->handleEvent(FireArms::EReload, nullptr);
    EXPECT_TRUE(unloaded->hasReloadJustStarted());
    // The default reload takes 1 s, or 30 ticks. At its end the front magazine is dropped and the
    // next one moves up, here the empty one.
    tick(unloaded, 31);
    EXPECT_EQ(unloaded->getMagazines(), (std::vector<int32_t>{30, 30, 30}));

    FireArms* part = weapon(create("Part", {"ObjectTemplate.magSize 10", "ObjectTemplate.numOfMag 2"}));
    // Rounds left in the magazine are lost on a reload: from 4 and 10 the weapon goes to a single
    // magazine of 10, not to 14 rounds.
    part->getMagazines().front() = 4;
    part->handleEvent(FireArms::EReload, nullptr);
    tick(part, 31);
    EXPECT_EQ(part->getMagazines(), (std::vector<int32_t>{10}));

    FireArms* endless = weapon(create("EndlessMag", {"ObjectTemplate.numOfMag -1", "ObjectTemplate.magSize 5"}));
    // An endless weapon keeps one magazine and answers -1 for its total. A reload refills that
    // magazine in place, because there is no next one to move up and the list must not run empty.
    EXPECT_EQ(endless->getMagazines(), (std::vector<int32_t>{5}));
    EXPECT_EQ(endless->getTotalAmmo(), -1);
    endless->getMagazines().front() = 1;
    endless->handleEvent(FireArms::EReload, nullptr);
    tick(endless, 31);
    EXPECT_EQ(endless->getMagazines(), (std::vector<int32_t>{5}));
}

// Script numbers are limited when the weapon is made, before they size a list: a billion magazines
// become 1024, and a negative magazine size gives empty magazines while their count of 3 stays.
TEST_F(FireArmsObjectTest, ScriptMagazineCountsAreBounded)
{
    // Stands before the weapons are made, as the warnings come from making them.
    MessageCapture capture;
    FireArms* many = weapon(create("Many", {"ObjectTemplate.numOfMag 1000000000"}));
    EXPECT_EQ(many->getMagazines().size(), 1024u);
    FireArms* negative = weapon(create("Negative", {"ObjectTemplate.magSize -5"}));
    EXPECT_EQ(negative->getMagazines(), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_TRUE(capture.contains(DTWarning, "FireArms GunMany: numOfMag above 1024; 1024 magazines"));
    EXPECT_TRUE(capture.contains(DTWarning, "FireArms GunNegative: negative magSize; empty magazines"));
    // Saturating conversions: a rate of fire far beyond int32 drains a tool to 0.
    FireArms* tool = weapon(create("Tool", {"ObjectTemplate.magType 1", "ObjectTemplate.roundOfFire 1e20"}));
    tool->fire(nullptr);
    EXPECT_EQ(tool->getCurrentMagazine(), 0);
}

// Pins the table and the draws exactly. The draws depend on the tick number they are given and on
// no running random state, so the same tick gives the same spread, and the shot test below can
// expect exact velocities from them.
TEST_F(FireArmsObjectTest, TheSpreadTableAndDrawsAreFixed)
{
    const std::array<int32_t, 1024>& table = spreadTable();
    EXPECT_EQ(table[0], 41);
    EXPECT_EQ(table[1], 18467);
    EXPECT_EQ(table[2], 6334);
    EXPECT_EQ(table[3], 26500);
    EXPECT_EQ(table[512], 29790);
    float u1 = 0.0f, u2 = 0.0f;
    spreadDraws(0, 0, 1.0f, u1, u2);
    EXPECT_NEAR(u1, -0.9301908f, 1e-6f);
    EXPECT_NEAR(u2, 0.3500905f, 1e-6f);
    spreadDraws(1, 0, 1.0f, u1, u2);
    EXPECT_NEAR(u1, 0.9813039f, 1e-6f);
    EXPECT_NEAR(u2, -0.4233599f, 1e-6f);
    // k 512: the second index wraps to 0, whose draw is tick 0's first.
    float v1 = 0.0f, v2 = 0.0f;
    spreadDraws(512, 0, 1.0f, v1, v2);
    EXPECT_NEAR(v2, -0.9301908f, 1e-6f);
}

TEST_F(FireArmsObjectTest, ShotsLeaveWithTheSpreadAlongUpAndRight)
{
    projectile("SpreadBullet", "CRD_NONE/3/0/0");
    FireArms* w = weapon(create("Spread", {"ObjectTemplate.projectileTemplate GunSpreadBullet", "ObjectTemplate.setMinDev 1",
                                           "ObjectTemplate.addRootSpeed 0"}));
    // Brings the deviation up to the template's minimum of 1 before the shot. The assertion guards
    // the numbers below, which hold for a deviation of exactly 1.
    w->updateDeviation();
    ASSERT_EQ(w->getDeviation(), 1.0f);
    // Sets the shot on tick 0, so it uses the two draws pinned above, -0.9301908 and 0.3500905.
    m_server->gameTime = 0.0;
    w->fire(nullptr);
    IObject* shot = w->getPool()[0];
    IPhysicsNode* node = physicsNodeOf(shot);
    ASSERT_NE(node, nullptr);
    // The spread is added sideways and the forward speed is left alone: turning the 200 by the
    // same angle instead would bring it down to about 199.99, outside the tolerance.
    EXPECT_NEAR(node->getVelocity().z, 200.0f, 1e-3f);
    // At velocity 200 and deviation 1 a draw counts twice: the first goes up, 2 * -0.9301908 =
    // -1.860382, and the second goes right, 2 * 0.3500905 = 0.700181. Swapping the two axes would
    // make both checks fail.
    EXPECT_NEAR(node->getVelocity().y, -1.860382f, 1e-4f);
    EXPECT_NEAR(node->getVelocity().x, 0.700181f, 1e-4f);

    FireArms* straight = weapon(create("Straight", {"ObjectTemplate.projectileTemplate GunSpreadBullet",
                                                    "ObjectTemplate.setMinDev 0.01", "ObjectTemplate.addRootSpeed 0"}));
    straight->fire(nullptr);
    IPhysicsNode* straightNode = physicsNodeOf(straight->getPool()[0]);
    // With a minimum deviation of 0.01 and no deviation update beforehand, the shot leaves dead
    // straight, with no sideways part at all.
    EXPECT_EQ(straightNode->getVelocity(), Vec3(0, 0, 200));
}

TEST_F(FireArmsObjectTest, TheFirstShotWaitsForTheFireDelay)
{
    projectile("DelayBullet", "CRD_NONE/3/0/0");
    FireArms* w = weapon(create("Delayed", {"ObjectTemplate.projectileTemplate GunDelayBullet",
                                            "ObjectTemplate.fireDelay 0.1"}));
    // The event starts the delay and does not fire. The shot stays pending until 0.1 s has passed,
    // which is 3 ticks, and the fourth covers rounding.
    w->handleEvent(FireArms::EFire, nullptr);
    EXPECT_TRUE(w->isShotPending());
    EXPECT_EQ(w->countActivePooledProjectiles(), 0);
    tick(w, 4);
    EXPECT_FALSE(w->isShotPending());
    EXPECT_EQ(w->countActivePooledProjectiles(), 1);
}

// Without asynchronyFire each shot fires all muzzles, one round apiece. When the magazine holds
// fewer rounds than there are muzzles, the first muzzles get them: with one round left, a single
// projectile leaves from muzzle 0 at x -1.
TEST_F(FireArmsObjectTest, TwoMuzzlesWithOneRoundFireMuzzleZeroOnly)
{
    projectile("MuzzleBullet", "CRD_NONE/3/0/0");
    FireArms* w = weapon(create("Pods", {"ObjectTemplate.projectileTemplate GunMuzzleBullet",
                                         "ObjectTemplate.addFireArmsPosition -1/0/0 0/0/0",
                                         "ObjectTemplate.addFireArmsPosition 1/0/0 0/0/0"}));
    w->getMagazines().front() = 1;
    w->fire(nullptr);
    ASSERT_EQ(w->countActivePooledProjectiles(), 1);
    EXPECT_NEAR(w->getPool()[0]->getAbsolutePosition().x, -1.0f, 1e-5f);
    // Lets the 0.1 s between shots pass. The first projectile is not ticked and stays active, so
    // the second shot, with a round for both muzzles, brings the count from 1 to 3.
    tick(w, 4);
    w->getMagazines().front() = 2;
    w->fire(nullptr);
    EXPECT_EQ(w->countActivePooledProjectiles(), 3);
}

TEST_F(FireArmsObjectTest, AHeatChargedWeaponFiresOnReleaseAtItsCharge)
{
    projectile("Grenade", "CRD_NONE/3/0/0");
    FireArms* w = weapon(create("Throw", {"ObjectTemplate.projectileTemplate GunGrenade",
                                          "ObjectTemplate.velocityDependentOnHeat 1",
                                          "ObjectTemplate.heatAddWhenFire 0.25", "ObjectTemplate.addRootSpeed 0"}));
    // Each tick that follows an alt fire event adds 0.25 to the heat, so holding for two ticks
    // charges to 0.5 and nothing leaves yet.
    for (int i = 0; i < 2; ++i) {
        w->handleEvent(FireArms::EAltFire, nullptr);
        tick(w);
    }
    EXPECT_FLOAT_EQ(w->getHeat(), 0.5f);
    EXPECT_EQ(w->countActivePooledProjectiles(), 0);
    // A tick without the event before it counts as letting go. The shot leaves at velocity times
    // charge, 200 * 0.5 = 100, and the charge is used up.
    tick(w); // released
    ASSERT_EQ(w->countActivePooledProjectiles(), 1);
    EXPECT_NEAR(physicsNodeOf(w->getPool()[0])->getVelocity().z, 100.0f, 1e-3f);
    EXPECT_EQ(w->getHeat(), 0.0f);
}

// A delayed or charged shot is the shooter's when it goes: one who left the
// game in the meantime (his player freed) no longer owns it, and it goes
// without him, also when a newcomer has taken his id by then.
TEST_F(FireArmsObjectTest, ADelayedOrChargedShotGoesWithoutAShooterWhoLeft)
{
    projectile("LateBullet", "CRD_NONE/3/0/0");
    FireArmsTemplate* delayed =
        create("LateDelayed", {"ObjectTemplate.projectileTemplate GunLateBullet", "ObjectTemplate.fireDelay 0.1"});
    FireArmsTemplate* charged =
        create("LateCharged", {"ObjectTemplate.projectileTemplate GunLateBullet",
                               "ObjectTemplate.velocityDependentOnHeat 1", "ObjectTemplate.heatAddWhenFire 0.25"});
    // IsReplaced is the hard case: the id is in use again when the shot goes, so a weapon that
    // kept just the id would credit the newcomer.
    enum class Shooter { Stays, Leaves, IsReplaced };
    struct Case {
        const char* name;
        FireArmsTemplate* weapon;
        FireArms::Event event;
        Shooter shooter;
    };
    const Case cases[] = {
        {"delayed, shooter stays", delayed, FireArms::EFire, Shooter::Stays},
        {"delayed, shooter leaves", delayed, FireArms::EFire, Shooter::Leaves},
        {"delayed, a newcomer takes the id", delayed, FireArms::EFire, Shooter::IsReplaced},
        {"charged, shooter stays", charged, FireArms::EAltFire, Shooter::Stays},
        {"charged, shooter leaves", charged, FireArms::EAltFire, Shooter::Leaves},
        {"charged, a newcomer takes the id", charged, FireArms::EAltFire, Shooter::IsReplaced},
    };
    // Always joins with id 41, so that a newcomer gets the very id the shooter gave up. This works
    // only while nobody else holds it, which is why each case ends by removing whoever is left.
    auto join = [](const char* name) {
        auto* player = tovi::tw::TWPlayer::from(playerManager->createPlayer(tovi::tw::TWPlayer::c_classId, name, 41));
        if (player != nullptr)
            player->setTeam(2);
        return player;
    };
    // Takes the player out of the manager and then drops the reference, so that the shooter is
    // really gone and not merely unlisted when the shot leaves.
    auto leave = [](IPlayer* player) {
        playerManager->removePlayer(player);
        player->release();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FireArms* w = weapon(c.weapon);
        ASSERT_NE(w, nullptr);
        tovi::tw::TWPlayer* shooter = join("LateGunner");
        ASSERT_NE(shooter, nullptr);
        // The fire event a fire delay holds back, or two ticks of charging.
        w->handleEvent(c.event, shooter);
        // One tick and a second event suit both weapons. For the delayed one, 1/30 s is less than
        // its 0.1 s, so the shot is still waiting; for the charged one, the repeated event keeps
        // the charge held. Either way nothing has left before the shooter goes.
        tick(w);
        w->handleEvent(c.event, shooter);
        EXPECT_EQ(w->countActivePooledProjectiles(), 0);
        // The player who is still in the game at the end of the case, or null; he is removed there
        // so that id 41 is free for the next case.
        tovi::tw::TWPlayer* present = c.shooter == Shooter::Stays ? shooter : nullptr;
        if (c.shooter != Shooter::Stays)
            leave(shooter);
        if (c.shooter == Shooter::IsReplaced) {
            present = join("Newcomer");
            ASSERT_NE(present, nullptr);
        }
        // Covers the rest of the fire delay, and for the charged weapon gives the tick without an
        // event that releases the shot.
        tick(w, 4);
        ASSERT_EQ(w->countActivePooledProjectiles(), 1);
        auto* shot = dynamic_cast<Projectile*>(w->getPool().front());
        ASSERT_NE(shot, nullptr);
        // Of the three outcomes, just the shooter who stayed owns the shot. The newcomer has id 41
        // as well, and the shot must still answer -1.
        EXPECT_EQ(shot->getOwnerPlayer(), c.shooter == Shooter::Stays ? 41 : -1);
        if (c.shooter == Shooter::Stays) {
            EXPECT_EQ(shot->getShooterTeam(), 2);
        }
        if (present != nullptr)
            leave(present);
    }
}

// One shot brings the heat to the full 1, and with the default cooling of 0 it stays there through
// the 4 ticks between the shots. The second attempt fires nothing and starts the default lock of 2
// s instead, so one projectile is active.
TEST_F(FireArmsObjectTest, AnOverheatedWeaponLocksOut)
{
    projectile("HotBullet", "CRD_NONE/3/0/0");
    FireArms* w = weapon(create("Hot", {"ObjectTemplate.projectileTemplate GunHotBullet",
                                        "ObjectTemplate.heatAddWhenFire 1"}));
    w->fire(nullptr);
    EXPECT_EQ(w->getHeat(), 1.0f);
    tick(w, 4);
    w->fire(nullptr);
    EXPECT_FLOAT_EQ(w->getOverheatTimer(), 2.0f);
    EXPECT_EQ(w->countActivePooledProjectiles(), 1);
}

TEST_F(FireArmsObjectTest, FiringCreatesNoReplicatedProjectile)
{
    projectile("ManyBullet", "CRD_NONE/3/0/0");
    FireArms* w = weapon(create("Minigun", {"ObjectTemplate.projectileTemplate GunManyBullet",
                                            "ObjectTemplate.numOfMag -1", "ObjectTemplate.magSize 1000"}));
    // Without a pool the counts below would hold for the wrong reason, so the test insists on one.
    ASSERT_GT(w->getPoolSize(), 0);
    auto* pool = static_cast<MemoryPool*>(projectilePool);
    // Counted after the weapon is made, since making it fills the pool. From here on, firing may
    // take neither memory nor new world objects.
    int32_t before = pool->getNumAllocs();
    size_t objects = objectManager->getAllObjects().size();
    // The 1000 shots use up exactly the magazine of 1000, while the pool holds 3 / 1 * 10 + 2 = 32
    // projectiles. Projectiles must be taken again many times over for the counts to stay the
    // same.
    for (int i = 0; i < 1000; ++i) {
        w->fire(nullptr);
        tick(w, 4);
    }
    EXPECT_EQ(pool->getNumAllocs(), before);
    EXPECT_EQ(objectManager->getAllObjects().size(), objects);
}

// A weapon with a link uses the magazines of the weapon at the end of the chain. Here the chain
// runs in a ring, so following it without a stop would never return. The ring answers as endless,
// -1, and a weapon linked to itself is its own end.
TEST_F(FireArmsObjectTest, WeaponLinksThatLoopEnd)
{
    FireArms* a = weapon(create("LinkA", {"ObjectTemplate.weaponLink 1"}));
    FireArms* b = weapon(create("LinkB", {"ObjectTemplate.weaponLink 0"}));
    a->setLinkedWeapon(b);
    b->setLinkedWeapon(a);
    EXPECT_EQ(a->getMagazines(), (std::vector<int32_t>{-1}));
    EXPECT_EQ(a->getTotalAmmo(), -1);
    FireArms* self = weapon(create("LinkSelf", {"ObjectTemplate.weaponLink 0"}));
    self->setLinkedWeapon(self);
    EXPECT_EQ(self->linkEnd(), self);
}

// ---- the networkable ----

namespace {

// Makes the networkable through the class manager and binds it to its weapon. It gives null when
// the class cannot be made or the object is refused, which is what the tests assert on.
FireArmsNetworkable* makeNetworkable(IObject* object)
{
    auto* n = static_cast<Networkable*>(
        classManager->createInstance(FireArmsNetworkable::c_classId, Networkable::c_iid, nullptr));
    if (n == nullptr || !n->setObject(object))
        return nullptr;
    return dynamic_cast<FireArmsNetworkable*>(n);
}

// Owns a sending and a receiving networkable for two weapons of one process.
struct NetworkablePair {
    FireArmsNetworkable* writer;
    FireArmsNetworkable* reader;
    // A pair is a local of the test body and so goes before the fixture destroys the weapons. Each
    // networkable lets go of its weapon first and is released after that.
    ~NetworkablePair()
    {
        for (FireArmsNetworkable* n : {writer, reader}) {
            n->clearObject();
            n->release();
        }
    }
};

} // namespace

TEST_F(FireArmsObjectTest, TheNetworkableCarriesRoundsAndMagazines)
{
    FireArmsTemplate* t = create("Wire");
    FireArms* sender = weapon(t);
    FireArms* receiver = weapon(t);
    NetworkablePair n{makeNetworkable(sender), makeNetworkable(receiver)};
    ASSERT_NE(n.writer, nullptr);
    // The receiving side must not have authority, so that it takes over the state it reads.
    n.reader->setAuthority(false);
    sender->getMagazines() = {7, 30};
    // Writing sends the last sample, not the live weapon, so the changed magazines have to be
    // sampled first.
    n.writer->sampleState(nullptr);
    BitStream out(64);
    ASSERT_TRUE(n.writer->writeState(&out, nullptr, 0xFFFFFFFF, 3, false));
    // The 11 bits are a mask of 2 bits that says which fields follow, 6 bits for the rounds and 3
    // for the magazine count. A change in any of these widths alters what both ends must agree on.
    EXPECT_EQ(out.getBitPosition(), 11u);
    BitStream in(64);
    toReader(out, in);
    n.reader->readState(&in, 100.0f, true, nullptr, false);
    EXPECT_EQ(receiver->getMagazines(), (std::vector<int32_t>{7, 30}));

    // Endless magazines write their count in the one bit of a range of one value.
    FireArms* endless = weapon(create("WireEndless", {"ObjectTemplate.numOfMag -1"}));
    NetworkablePair e{makeNetworkable(endless), makeNetworkable(weapon(create("WireEndless2")))};
    BitStream endlessOut(64);
    e.writer->sampleState(nullptr);
    ASSERT_TRUE(e.writer->writeState(&endlessOut, nullptr, FireArmsNetworkable::FPMagazines, 3, false));
    // With just the magazine field asked for, this is the mask of 2 bits and the single bit of the
    // count.
    EXPECT_EQ(endlessOut.getBitPosition(), 3u);
}

// Builds the stream by hand to send values a proper sender would not: with all bits set, the field
// of 6 bits holds 63 and the one of 3 bits holds 7.
TEST_F(FireArmsObjectTest, CountsOutsideTheirRangesFailTheRead)
{
    FireArms* receiver = weapon(create("WireRange"));
    NetworkablePair n{makeNetworkable(weapon(create("WireRangeSender"))), makeNetworkable(receiver)};
    n.reader->setAuthority(false);
    const std::pair<uint32_t, uint32_t> cases[] = {{0x1, 6}, {0x2, 3}};
    for (const auto& [mask, bits] : cases) {
        BitStream out(64);
        out.writeUInt(mask, 2);
        out.writeUInt((1u << bits) - 1, bits); // above the range's top
        BitStream in(64);
        toReader(out, in);
        MessageCapture capture;
        n.reader->readState(&in, 100.0f, true, nullptr, false);
        EXPECT_TRUE(capture.contains(DTWarning, "error reading data")) << mask;
        // The stream had enough bits, so it is not itself in error. The warning comes from the
        // range check alone, and the receiver keeps its three full magazines instead of taking
        // part of the state.
        EXPECT_FALSE(in.isError());
        EXPECT_EQ(receiver->getMagazines(), (std::vector<int32_t>{30, 30, 30})) << mask;
    }
}

// With asynchronyFire one muzzle fires at a time. Flag 0x2 is the round's visibility: after the
// first shot the round at muzzle 0 is hidden and the one at muzzle 1 still shows.
TEST_F(FireArmsObjectTest, VisibleRoundsAndBarrelsSitAtTheMuzzles)
{
    runConsole("ObjectTemplate.create SimpleObject GunDummyRound");
    runConsole("ObjectTemplate.create SimpleObject GunBarrel");
    projectile("PodBullet", "CRD_NONE/3/0/0");
    FireArms* w = weapon(create("RocketPod", {"ObjectTemplate.projectileTemplate GunPodBullet",
                                              "ObjectTemplate.visibleDummyProjectileTemplate GunDummyRound",
                                              "ObjectTemplate.visibleBarrelTemplate GunBarrel",
                                              "ObjectTemplate.asynchronyFire 1",
                                              "ObjectTemplate.addFireArmsPosition -1/0/0 0/0/0",
                                              "ObjectTemplate.addFireArmsPosition 1/0/0 0/0/0"}));
    ASSERT_EQ(w->getVisibleRounds().size(), 2u);
    ASSERT_EQ(w->getBarrels().size(), 2u);
    EXPECT_EQ(w->getVisibleRounds()[1]->getPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(w->getBarrels()[0]->getParent(), w);
    EXPECT_TRUE(w->getVisibleRounds()[0]->hasFlags(0x2));
    w->fire(nullptr);
    EXPECT_FALSE(w->getVisibleRounds()[0]->hasFlags(0x2));
    EXPECT_TRUE(w->getVisibleRounds()[1]->hasFlags(0x2));
}

// ---- placing, statistics, the carrier's camera and resupply ----

namespace {

// Looks the object up with find, so that asking for an id that is gone gives null and does not add
// an empty entry to the manager's map.
IObject* gunObjectById(uint32_t id)
{
    ObjectMap& objects = objectManager->getAllObjects();
    auto found = objects.find(id);
    return found != objects.end() ? found->second : nullptr;
}


} // namespace

TEST_F(FireArmsObjectTest, PlacingPutsTheProjectileWhereTheWeaponLooks)
{
    // Placing needs ground to hit; this puts flat terrain at height 0 into the world for as long
    // as the test runs.
    halvo::test::LiveTerrain ground(0.0f);
    projectile("Mine", "CRD_NONE/100/0/0", false);
    FireArms* w = weapon(create("Placer", {"ObjectTemplate.projectileTemplate GunMine", "ObjectTemplate.magType 2"}));
    tovi::tw::TWPlayer* engineer = gunPlayer(4, 2);
    Mat4 look;
    // The weapon stands 10 above the ground and looks at (0, 0, 10), which is 45 degrees down. Its
    // line of sight meets the terrain at exactly that point, so the projectile must lie at z 10
    // and height 0.
    look.setLookAt(Vec3(0, 10, 0), Vec3(0, 0, 10), Vec3(0, 1, 0));
    w->setAbsoluteMatrix(look);
    w->fire(engineer);
    // The mine has no network info and therefore no pool, so it is found by the id the weapon
    // noted and not through getPool.
    auto* first = dynamic_cast<Projectile*>(gunObjectById(w->getLastPlacedId()));
    ASSERT_NE(first, nullptr);
    Vec3 at = first->getAbsolutePosition();
    EXPECT_NEAR(at.x, 0.0f, 1e-3f);
    EXPECT_NEAR(at.y, 0.0f, 1e-3f);
    EXPECT_NEAR(at.z, 10.0f, 1e-3f);
    EXPECT_EQ(first->getOwnerPlayer(), 4);
    EXPECT_EQ(first->getShooterTeam(), 2);
    EXPECT_TRUE(first->isInFlight());

    // The next placement retires the one placed before.
    w->fire(engineer);
    auto* second = dynamic_cast<Projectile*>(gunObjectById(w->getLastPlacedId()));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // A local projectile leaves the world when it rests.
    EXPECT_TRUE(first->isDone());
    EXPECT_TRUE(first->isRemoved());
    EXPECT_FALSE(second->isDone());
    // The fixture destroys weapons and not what they placed, so the test takes the last mine away
    // itself.
    second->destroy();
}

// The clients make no pools: a placed mark or camera from the server's pool
// is announced to them while it lies in play, and withdrawn when it rests;
// shots in flight stay the server's.
TEST_F(FireArmsObjectTest, PlacedProjectilesAloneReachTheClientsWhileTheyLie)
{
    halvo::test::LiveTerrain ground(0.0f);
    projectile("SharedMark", "CRD_NONE/60/0/0");
    // This line reaches SharedMark, the template made just before it and still active; moved below
    // the next projectile() call it would change the camera instead.
    runConsole("ObjectTemplate.damageType 3");
    projectile("SharedCamera", "CRD_NONE/120/0/0");
    runConsole("ObjectTemplate.projectileType 1");
    projectile("SharedBullet", "CRD_NONE/3/0/0");
    const struct {
        const char* name;
        FireArmsTemplate* weapon;
        bool announced;
    } cases[] = {
        {"mark", create("SharedMarker", {"ObjectTemplate.projectileTemplate GunSharedMark", "ObjectTemplate.magType 2"}),
         true},
        {"camera", create("SharedCameraGun", {"ObjectTemplate.projectileTemplate GunSharedCamera",
                                              "ObjectTemplate.velocity 0", "ObjectTemplate.magSize 2"}),
         true},
        {"bullet", create("SharedRifle", {"ObjectTemplate.projectileTemplate GunSharedBullet"}), false},
    };
    tovi::tw::TWPlayer* scout = gunPlayer(5, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_server->announced.clear();
        m_server->withdrawn.clear();
        FireArms* w = weapon(c.weapon);
        ASSERT_NE(w, nullptr);
        Mat4 look;
        look.setLookAt(Vec3(0, 10, 0), Vec3(0, 0, 10), Vec3(0, 1, 0));
        w->setAbsoluteMatrix(look);
        w->fire(scout);
        // 40 ticks, or 1.33 s, are enough for the shot and for the 1 s reload before the next one.
        tick(w, 40);
        if (!c.announced) {
            EXPECT_TRUE(m_server->announced.empty());
            continue;
        }
        ASSERT_EQ(m_server->announced.size(), 1u);
        auto* first = dynamic_cast<Projectile*>(m_server->announced.front());
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isInFlight());
        EXPECT_EQ(first->getOwnerPlayer(), 5);
        EXPECT_TRUE(m_server->withdrawn.empty());
        // A second placement: the mark's pool holds one, which rests and
        // is announced anew; the camera's next one comes beside it.
        w->fire(scout);
        tick(w, 40);
        ASSERT_EQ(m_server->announced.size(), 2u);
        // The mark's pool of one has to rest its projectile before placing it again, which
        // withdraws it once. The camera takes another from its pool, so both lie there and none is
        // withdrawn yet.
        EXPECT_EQ(m_server->withdrawn.size(), c.weapon->m_magType == 2 ? 1u : 0u);
        // At rest in the pool, each leaves the clients once.
        for (IObject* pooled : w->getPool())
            if (auto* p = dynamic_cast<Projectile*>(pooled))
                p->rest();
        // Both weapons end at two withdrawals: the mark has 1 from the second placement and 1 now,
        // the camera 0 and then 2. Projectiles that were already at rest must add nothing.
        EXPECT_EQ(m_server->withdrawn.size(), 2u);
    }
}

// A bullet in flight and a placed charge outlive the shooter's stay: once he
// has left and a newcomer has his id, they are no one's.
TEST_F(FireArmsObjectTest, AShotOutlivingItsShooterIsNotTheNewcomersUnderHisId)
{
    halvo::test::LiveTerrain ground(0.0f);
    projectile("KeptBullet", "CRD_NONE/3/0/0");
    projectile("KeptMine", "CRD_NONE/100/0/0", false);
    const struct {
        const char* name;
        FireArmsTemplate* weapon;
        bool placed;
    } cases[] = {
        {"in flight", create("KeptGun", {"ObjectTemplate.projectileTemplate GunKeptBullet"}), false},
        {"placed", create("KeptPlacer", {"ObjectTemplate.projectileTemplate GunKeptMine", "ObjectTemplate.magType 2"}),
         true},
    };
    // Joins with the fixed id 47, so the newcomer later gets the same id as the shooter; each case
    // must end with that id free again.
    auto join = [](const char* name) {
        auto* player = tovi::tw::TWPlayer::from(playerManager->createPlayer(tovi::tw::TWPlayer::c_classId, name, 47));
        if (player != nullptr)
            player->setTeam(1);
        return player;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FireArms* w = weapon(c.weapon);
        ASSERT_NE(w, nullptr);
        IPlayer* shooter = join("KeptShooter");
        ASSERT_NE(shooter, nullptr);
        Mat4 look;
        look.setLookAt(Vec3(0, 10, 0), Vec3(0, 0, 10), Vec3(0, 1, 0));
        w->setAbsoluteMatrix(look);
        w->fire(shooter);
        // The bullet comes from the weapon's pool, the mine by the id of the last placement, as it
        // is not pooled.
        auto* shot = dynamic_cast<Projectile*>(c.placed ? gunObjectById(w->getLastPlacedId()) : w->getPool().front());
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->getOwnerPlayer(), 47);
        playerManager->removePlayer(shooter);
        shooter->release();
        // Unlike a shot that leaves after its shooter, one already on its way goes on naming his
        // id. It loses its owner at the moment somebody else joins under that id.
        EXPECT_EQ(shot->getOwnerPlayer(), 47) << "his id while no one else has it";
        IPlayer* newcomer = join("KeptNewcomer");
        ASSERT_NE(newcomer, nullptr);
        ASSERT_EQ(newcomer->getId(), 47);
        EXPECT_EQ(shot->getOwnerPlayer(), -1);
        // Giving the owner anew binds the shot to the player who has the id now, so 47 is a valid
        // answer again.
        shot->setOwnerPlayer(47);
        EXPECT_EQ(shot->getOwnerPlayer(), 47) << "an owner given now is the newcomer";
        playerManager->removePlayer(newcomer);
        newcomer->release();
    }
}

// Shots are counted under the id of the weapon's template, both in the round's counters and in the
// game's. The lookups use at(), which throws for a missing entry, so a shot that was not counted
// fails the test instead of reading as 0.
TEST_F(FireArmsObjectTest, ShotsCountForTheShootersWeaponAndTeam)
{
    projectile("CountedBullet", "CRD_NONE/3/0/0");
    FireArmsTemplate* t = create("Counted", {"ObjectTemplate.projectileTemplate GunCountedBullet"});
    FireArms* w = weapon(t);
    tovi::tw::TWPlayer* shooter = gunPlayer(6, 1);
    w->fire(shooter);
    auto* shot = dynamic_cast<Projectile*>(w->getPool().front());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getOwnerPlayer(), 6);
    EXPECT_EQ(shot->getShooterTeam(), 1);
    EXPECT_EQ(shot->getWeaponKind(), t->getId());
    EXPECT_EQ(shooter->roundCounters().bulletsFired.at(t->getId()), 1);
    EXPECT_EQ(shooter->game().shotsByWeapon.at(t->getId()), 1) << "the end-of-round shot statistics";
}

TEST_F(FireArmsObjectTest, ACarriedWeaponMovesTheSoldiersCameraAndReportsResupply)
{
    FireArms* w = weapon(create("Scoped", {"ObjectTemplate.zoomFov 0.5", "ObjectTemplate.soldierZoomFov 0.6",
                                           "ObjectTemplate.soldierZoomPosition 0/0.1/0.2",
                                           "ObjectTemplate.soldierCameraPosition 0/0/0.3"}));
    TWSoldier* soldier = createSoldier();
    tovi::tw::TWPlayer* human = gunPlayer(9, 1);
    static_cast<IPlayerControlObject*>(soldier->queryInterface(IPlayerControlObject::c_iid))->enter(human, 0);
    // The zoom is checked on a soldier seen from inside; the assertion below makes sure he really
    // is before any camera value is compared.
    soldier->setFirstPerson(true);
    ASSERT_TRUE(soldier->isFirstPerson());
    soldier->addChild(w);

    w->zoom(true);
    // The soldier zooms to soldierZoomFov 0.6 and not to the weapon's zoomFov 0.5, and the camera
    // moves to the zoom position. Leaving the zoom returns the view to 1 and the camera to the
    // weapon's ordinary soldier position.
    EXPECT_FLOAT_EQ(soldier->getZoomTarget(), 0.6f);
    EXPECT_EQ(soldier->getTargetCameraOffset(), Vec3(0.0f, 0.1f, 0.2f));
    w->zoom(false);
    EXPECT_FLOAT_EQ(soldier->getZoomTarget(), 1.0f);
    EXPECT_EQ(soldier->getTargetCameraOffset(), Vec3(0.0f, 0.0f, 0.3f));

    // Rounds that grow above the last report are told to the server, once.
    w->getMagazines() = {10};
    // Makes 10 rounds the last reported count. The record is cleared afterwards, so the entry for
    // player 9 can come only from the 60 rounds added next.
    w->updateAmmoCount();
    m_server->ammunitionGrew.clear();
    w->addAmmo(60);
    EXPECT_EQ(m_server->ammunitionGrew, (std::vector<int32_t>{9}));
    w->updateAmmoCount();
    EXPECT_EQ(m_server->ammunitionGrew.size(), 1u);
    // The weapon is taken off the soldier so that the fixture can destroy it on its own.
    soldier->removeChild(w);
}

namespace {

// One log for all sound objects, kept for the life of the process. It holds the calls in the order
// they came, so a test clears it before the calls it wants to compare.
std::vector<std::string>& gunSounds()
{
    static std::vector<std::string> calls;
    return calls;
}

// A sound object whose first script has patches 0 to 5, each logging what it is told.
class GunSound final : public SoundObject, public SoundContainer {
public:
    void addScript(SoundScript*) override {}
    void attach(IObject*) override {}
    void start() override {}
    void stop() override { gunSounds().push_back("stop"); }
    void restart() override {}
    void setParameter(int32_t, float) override {}
    void attachToListener() override {}
    void setAttachToListener(bool on) override { gunSounds().push_back(on ? "listener" : "object"); }
    SoundContainer* getContainer(int32_t index) override { return index == 0 ? this : nullptr; }
    SoundPatch* getPatch(int32_t index) override
    {
        // An index outside 0 to 5 gives null, as for a script with fewer patches.
        return index >= 0 && index < 6 ? &m_patches[size_t(index)] : nullptr;
    }

private:
    struct Patch final : SoundPatch {
        int32_t index = 0;
        void start() override { gunSounds().push_back("start " + std::to_string(index)); }
        void stop() override { gunSounds().push_back("stop " + std::to_string(index)); }
    };
    // Gives each patch its number while the object is being made, so the log can tell which patch
    // was started or stopped.
    std::array<Patch, 6> m_patches = [] {
        std::array<Patch, 6> patches;
        for (int32_t i = 0; i < 6; ++i)
            patches[size_t(i)].index = i;
        return patches;
    }();
};

} // namespace

// A shot with rounds plays the first script's patches 0 and 5; every update
// tells the sound whether it is heard at the listener: only when the
// template asks for it and the weapon is the local player's, seen from inside.
TEST_F(FireArmsObjectTest, AShotPlaysItsPatchesHeardAtTheListenerOnlyByItsOwnPlayerInside)
{
    // The maker must be set before the weapons are made, because they get their sound object at
    // that time. It is set back to null at the end so that weapons of later tests are made without
    // one.
    setSoundObjectMaker([]() -> SoundObject* { return new GunSound(); });
    FireArms* w = weapon(create("Loud", {"ObjectTemplate.attachToListener 1", "ObjectTemplate.loadSoundScript gun.ssc"}));
    FireArms* quiet = weapon(create("Quiet", {"ObjectTemplate.loadSoundScript gun.ssc"}));
    ASSERT_NE(w->getSoundObject(), nullptr);
    EXPECT_EQ(gunSounds(), (std::vector<std::string>{"stop", "stop"})); // made silent

    gunSounds().clear();
    w->fire(nullptr);
    EXPECT_EQ(gunSounds(), (std::vector<std::string>{"start 0", "start 5"}));
    // Lets the fire interval pass. The resting weapon also starts its idle patches in this time,
    // so the log is cleared again before the shot without rounds is checked.
    tick(w, 8);
    gunSounds().clear();
    w->getMagazines() = {0};
    w->fire(nullptr); // no rounds: no shot sound
    tick(w);
    EXPECT_EQ(gunSounds(), std::vector<std::string>{"object"}); // nobody's: at the weapon

    TWSoldier* soldier = createSoldier();
    tovi::tw::TWPlayer* human = gunPlayer(9, 1);
    static_cast<IPlayerControlObject*>(soldier->queryInterface(IPlayerControlObject::c_iid))->enter(human, 0);
    soldier->addChild(w);
    soldier->addChild(quiet);
    // Both weapons are now carried by the local player, so the template's attachToListener is all
    // that tells them apart: the loud one is heard at the listener, the quiet one at the weapon.
    playerManager->setLocalPlayer(human);
    gunSounds().clear();
    tick(w);
    tick(quiet);
    EXPECT_EQ(gunSounds(), (std::vector<std::string>{"listener", "object"}));
    // The same man still carries the weapon, but he is no longer the local player, so the sound
    // goes back to the weapon at the next update.
    playerManager->setLocalPlayer(nullptr);
    gunSounds().clear();
    tick(w);
    EXPECT_EQ(gunSounds(), std::vector<std::string>{"object"});

    soldier->removeChild(w);
    soldier->removeChild(quiet);
    setSoundObjectMaker(nullptr);
}

// Resting after a shot, the weapon stops the shot's companion and plays its
// idle patches 2 and 3 once, one sound update later (20 a second); patch 4,
// the fidget, joins when its time has passed: a second after the weapon was
// made, then 0.5 to 1.5 s after the last. A new weapon rests silent until
// its first shot; a shot without rounds is no shot.
TEST_F(FireArmsObjectTest, AfterAShotTheRestingWeaponPlaysItsIdlePatchesOnceAndFidgetsNowAndThen)
{
    setSoundObjectMaker([]() -> SoundObject* { return new GunSound(); });
    FireArms* w = weapon(create("Idle", {"ObjectTemplate.loadSoundScript gun.ssc"}));
    ASSERT_NE(w->getSoundObject(), nullptr);
    // At 20 sound updates a second one update lasts 0.05 s, which is the wait the first two checks
    // after the shot measure.
    ASSERT_EQ(getSoundStreamUpdateFrequency(), 20);
    // Runs the weapon in steps of 10 ms, fine enough to see that wait, and returns what was logged
    // without the listener switch that comes with each update. The 1e-4 keeps the summed float
    // from adding one step too many.
    auto idleAfter = [&](float seconds) {
        gunSounds().clear();
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.01f)
            w->updateInGroup(0.01f, 0);
        std::vector<std::string> idle;
        for (const std::string& call : gunSounds())
            if (call != "object")
                idle.push_back(call);
        return idle;
    };
    const std::vector<std::string> rest = {"stop 5", "start 2", "start 3"};
    std::vector<std::string> fidget = rest;
    fidget.push_back("start 4");

    EXPECT_EQ(idleAfter(0.2f), std::vector<std::string>{}) << "not fired yet";
    w->fire(nullptr);
    EXPECT_EQ(idleAfter(0.05f), std::vector<std::string>{}) << "within one sound update";
    // The running time is now about 0.27 s. The next shot falls at about 0.57 s, still before the
    // first second is over, so it too brings no fidget.
    EXPECT_EQ(idleAfter(0.02f), rest) << "the first fidget waits a second";
    EXPECT_EQ(idleAfter(0.3f), std::vector<std::string>{}) << "once per rest";
    w->fire(nullptr);
    EXPECT_EQ(idleAfter(0.1f), rest);
    // A long rest of 1.6 s stays silent although the time for the fidget has passed: the fidget is
    // played when a rest begins, not in the middle of one. It therefore joins after the next shot,
    // at about 2.3 s.
    EXPECT_EQ(idleAfter(1.6f), std::vector<std::string>{});
    w->fire(nullptr);
    EXPECT_EQ(idleAfter(0.1f), fidget) << "more than a second since the weapon was made";
    w->fire(nullptr);
    EXPECT_EQ(idleAfter(0.1f), rest) << "the next fidget waits at least 0.5 s";
    // Waits past the longest gap of 1.5 s, so that the next rest must bring the fidget whatever
    // gap was drawn.
    EXPECT_EQ(idleAfter(1.6f), std::vector<std::string>{});
    w->fire(nullptr);
    EXPECT_EQ(idleAfter(0.1f), fidget) << "more than 1.5 s since the last";
    w->getMagazines() = {0};
    w->fire(nullptr);
    EXPECT_EQ(idleAfter(0.5f), std::vector<std::string>{});
    setSoundObjectMaker(nullptr);
}

// The loaded mark follows the rounds in the front magazine: 0 of {0, 30} is not loaded although a
// full magazine waits behind it.
TEST_F(FireArmsObjectTest, TheNetworkableMarksWhetherTheClipHoldsRounds)
{
    FireArmsTemplate* t = create("Marked");
    FireArms* sender = weapon(t);
    FireArms* receiver = weapon(t);
    NetworkablePair n{makeNetworkable(sender), makeNetworkable(receiver)};
    ASSERT_NE(n.writer, nullptr);
    n.reader->setAuthority(false);
    sender->getMagazines() = {0, 30};
    n.writer->sampleState(nullptr);
    BitStream out(64);
    ASSERT_TRUE(n.writer->writeState(&out, nullptr, 0xFFFFFFFF, 3, false));
    EXPECT_FALSE(sender->isClipLoaded());
    BitStream in(64);
    toReader(out, in);
    n.reader->readState(&in, 100.0f, true, nullptr, false);
    EXPECT_FALSE(receiver->isClipLoaded());
    receiver->getMagazines() = {5};
    BitStream empty(64);
    // A mask of 0 carries no field. Reading it still renews the mark from the receiver's own
    // magazines, now {5}, so the mark cannot stay behind when nothing was sent.
    empty.writeUInt(0, 2);
    toReader(empty, in);
    n.reader->readState(&in, 133.0f, true, nullptr, false);
    EXPECT_TRUE(receiver->isClipLoaded());
}

// ---- fire arms bundles ----

TEST_F(FireArmsTest, ABundleTemplateHasItsOwnProperties)
{
    runConsole("ObjectTemplate.create FireArmsBundle GunTwin");
    auto* bundle = dynamic_cast<FireArmsBundleTemplate*>(objectTemplateManager->getTemplateByName("GunTwin"));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->queryImplementation(38041), bundle);
    EXPECT_EQ(bundle->queryImplementation(38036), nullptr);
    const std::pair<const char*, const char*> defaults[] = {{"numOfMag", "3"},    {"inputFire", "8"},
                                                            {"inputReload", "9"}, {"reloadTime", "1"},
                                                            {"roundOfFire", "10"}, {"fireAllAtOnce", "0"}};
    for (const auto& [command, expected] : defaults)
        EXPECT_EQ(line(std::string("ObjectTemplate.") + command), expected) << command;
    // The fire arm's commands of other names are not the bundle's.
    EXPECT_EQ(line("ObjectTemplate.magSize"), "Unknown object or method!");
    line("ObjectTemplate.numOfMag 5");
    line("ObjectTemplate.inputReload 24");
    line("ObjectTemplate.fireAllAtOnce 1");
    EXPECT_EQ(bundle->m_numOfMag, 5);

    // A fire arm's numOfMag is a property of its own.
    FireArmsTemplate* gun = create("TwinGun");
    EXPECT_EQ(line("ObjectTemplate.numOfMag"), "3");
    line("ObjectTemplate.numOfMag 4");
    EXPECT_EQ(gun->m_numOfMag, 4);
    EXPECT_EQ(bundle->m_numOfMag, 5);

    RefPtr<MemStream> stream(new MemStream());
    // Saved through the pointer, since the console's active template is the gun by now.
    ASSERT_TRUE(bundle->save(static_cast<IMemStream*>(stream.get())));
    std::string text(reinterpret_cast<const char*>(stream->getBuffer()), stream->getSize());
    EXPECT_NE(text.find("ObjectTemplate.numOfMag 5\nObjectTemplate.inputReload c_PIReload\n"
                        "ObjectTemplate.fireAllAtOnce 1\n"),
              std::string::npos)
        << text;
    // inputFire was left at its default and is not written, whereas a fire arm writes its
    // untouched values as well.
    EXPECT_EQ(text.find("ObjectTemplate.inputFire"), std::string::npos) << text;
}

namespace {

class FireArmsBundleTest : public FireArmsObjectTest {
protected:
    // Runs before the weapon fixture's destructor. The guns are the bundle's children and are not
    // in m_weapons, so they are not destroyed a second time there.
    ~FireArmsBundleTest() override
    {
        for (FireArmsBundle* bundle : m_bundles)
            bundle->destroy();
        objectManager->processRemovalList();
    }

    // A bundle of three guns that fire pooled bullets, each shot recorded by gun.
    FireArmsBundle* threeGuns(const std::string& name, const std::vector<std::string>& lines)
    {
        projectile(name + "Bullet", "CRD_NONE/3/0/0");
        create(name + "Gun", {"ObjectTemplate.projectileTemplate Gun" + name + "Bullet"});
        runConsole("ObjectTemplate.create FireArmsBundle " + name);
        for (int i = 0; i < 3; ++i)
            runConsole("ObjectTemplate.addTemplate Gun" + name + "Gun");
        for (const std::string& l : lines)
            runConsole(l);
        auto* bundle = dynamic_cast<FireArmsBundle*>(objectTemplateManager->getTemplateByName(name)->createObject());
        if (bundle == nullptr)
            return nullptr;
        bundle->init();
        m_bundles.push_back(bundle);
        // The guns are kept in the order of the bundle's children, so a position in m_guns is the
        // number recorded for a shot.
        for (IObject* child = bundle->getFirstChild(); child != nullptr; child = child->getNextSibling())
            m_guns.push_back(dynamic_cast<FireArms*>(child));
        // The listener holds a plain pointer to the fixture. That is sound because the bundles are
        // destroyed in the fixture's destructor, while its lists still exist.
        bundle->addFireListener([this](FireArms& gun) {
            for (size_t i = 0; i < m_guns.size(); ++i)
                if (m_guns[i] == &gun)
                    m_fired.push_back(int32_t(i));
        });
        return bundle;
    }

    // Updates the bundle and then each gun for every tick, as the bundle's interval and the guns'
    // own intervals run separately and both must pass before the next shot.
    void tickAll(FireArmsBundle* bundle, int32_t ticks)
    {
        for (int32_t i = 0; i < ticks; ++i) {
            bundle->updateInGroup(c_gunTick, 0);
            for (FireArms* gun : m_guns)
                gun->updateInGroup(c_gunTick, 0);
        }
    }

    std::vector<FireArmsBundle*> m_bundles;
    std::vector<FireArms*> m_guns;
    std::vector<int32_t> m_fired;
};

} // namespace

TEST_F(FireArmsBundleTest, ABundleFiresItsGunsInTurnAtItsRate)
{
    FireArmsBundle* bundle = threeGuns("GunTrio", {});
    ASSERT_NE(bundle, nullptr);
    ASSERT_EQ(m_guns.size(), 3u);
    EXPECT_TRUE(bundle->hasFlags(0x1000));
    // The bundle has no magazines itself; its total is the sum over the guns, 3 * 3 * 30 = 270.
    EXPECT_EQ(bundle->getTotalAmmo(), 270);
    EXPECT_TRUE(bundle->getMagazines().empty());
    EXPECT_EQ(bundle->getProjectileTemplate(), m_guns[0]->getProjectileTemplate());
    for (int shot = 0; shot < 4; ++shot) {
        bundle->handleEvent(FireArms::EFire, nullptr);
        // Within the bundle's interval a second request fires nothing.
        bundle->handleEvent(FireArms::EFire, nullptr);
        tickAll(bundle, 4);
    }
    // Eight requests give four shots. The second of each pair falls within the bundle's 0.1 s, and
    // the turn goes back to gun 0 after gun 2.
    EXPECT_EQ(m_fired, (std::vector<int32_t>{0, 1, 2, 0}));

    // A reload starts over at the first gun and reloads every gun.
    bundle->handleEvent(FireArms::EReload, nullptr);
    EXPECT_FLOAT_EQ(bundle->getReloadTimer(), 1.0f);
    // After four shots the next gun would have been number 1, so the 0 here comes from the reload.
    EXPECT_EQ(bundle->getNextIndex(), 0);
    EXPECT_GT(m_guns[0]->getReloadTimer(), 0.0f);
}

TEST_F(FireArmsBundleTest, FireAllAtOnceFiresEveryGun)
{
    FireArmsBundle* bundle = threeGuns("GunVolley", {"ObjectTemplate.fireAllAtOnce 1"});
    ASSERT_NE(bundle, nullptr);
    bundle->handleEvent(FireArms::EFire, nullptr);
    EXPECT_EQ(m_fired, (std::vector<int32_t>{0, 1, 2}));
}

// ---- hand fire arms ----

namespace {

// Hand templates get the prefix Hand instead of Gun, so a kit or a link has to name them so. The
// weapons go through weapon() and are destroyed by its fixture like the others.
class HandFireArmsTest : public FireArmsObjectTest {
protected:
    HandFireArmsTemplate* handTemplate(const std::string& name, const std::vector<std::string>& lines = {})
    {
        runConsole("ObjectTemplate.create HandFireArms Hand" + name);
        for (const std::string& l : lines)
            runConsole(l);
        return dynamic_cast<HandFireArmsTemplate*>(objectTemplateManager->getTemplateByName("Hand" + name));
    }
    HandFireArms* hand(HandFireArmsTemplate* t) { return dynamic_cast<HandFireArms*>(weapon(t)); }

    // One tick of the soldier's input with the mouse moved up or down.
    static void lookInput(TWSoldier* soldier, float lookY)
    {
        io::PlayerInput input;
        input.setInputBit(uint32_t(io::PIMouseLookY), true);
        input.setInput(io::PIMouseLookY, lookY);
        soldier->handlePlayerInput(nullptr, &input, c_gunTick);
    }
};

} // namespace

// A hand weapon answers the fire arm's two ids as well as its own 38039, so code that works on
// fire arms accepts it. Its delayToUse default is 0.5, where a plain fire arm has 0.
TEST_F(HandFireArmsTest, TheTemplateIsAFireArmAndAnItem)
{
    HandFireArmsTemplate* t = handTemplate("Fresh");
    ASSERT_NE(t, nullptr);
    for (uint32_t id : {38036u, 38039u, 38044u})
        EXPECT_EQ(t->queryImplementation(id), t) << id;
    EXPECT_NE(queryInterfaceAs<IItemTemplate>(static_cast<IObjectTemplate*>(t)), nullptr);
    EXPECT_EQ(t->getFlags() & 0x2u, 0x2u);
    const std::pair<const char*, const char*> defaults[] = {{"itemIndex", "-1"}, {"itemType", "-1"},
                                                            {"cantSelectWhenNoAmmo", "0"}, {"delayToUse", "0.5"},
                                                            {"numOfMag", "3"}, {"magSize", "30"}};
    for (const auto& [command, expected] : defaults)
        EXPECT_EQ(line(std::string("ObjectTemplate.") + command), expected) << command;
    line("ObjectTemplate.itemIndex 3");
    EXPECT_EQ(static_cast<IItemTemplate*>(t)->getItemIndex(), 3);
    line("ObjectTemplate.setDevMod 1 0.5 0.25");
    EXPECT_EQ(t->m_devMod, (std::array<float, 3>{1.0f, 0.5f, 0.25f}));
    line("ObjectTemplate.setTurnDev 10 1 0.5 0.5");
    // The command needs four values. With three it changes nothing, so the four set before are
    // still there.
    line("ObjectTemplate.setTurnDev 1 2 3");
    EXPECT_EQ(t->m_turnDev.maximum, 10.0f);
    EXPECT_EQ(t->m_turnDev.factor2, 0.5f);

    RefPtr<MemStream> stream(new MemStream());
    ASSERT_TRUE(t->save(static_cast<IMemStream*>(stream.get())));
    std::string text(reinterpret_cast<const char*>(stream->getBuffer()), stream->getSize());
    EXPECT_NE(text.find("ObjectTemplate.delayToUse 0.5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ObjectTemplate.itemIndex 3\nObjectTemplate.setTurnDev 10 1 0.5 0.5\n"
                        "ObjectTemplate.setSpeedDev 0 0 0 0\nObjectTemplate.setMiscDev 0 0 0\n"
                        "ObjectTemplate.setDevMod 1 0.5 0.25\n"),
              std::string::npos)
        << text;

    // A plain fire arm has none of the hand fire arm's commands.
    create("NotInHand");
    EXPECT_EQ(line("ObjectTemplate.setDevMod 1 1 1"), "Unknown object or method!");
    EXPECT_EQ(line("ObjectTemplate.cantSelectWhenNoAmmo"), "Unknown object or method!");
}

TEST_F(HandFireArmsTest, ShowingSelectsTheWeaponUntilReadyAndHidingPutsItAway)
{
    HandFireArms* w = hand(handTemplate("Shown", {"ObjectTemplate.fireOnce 1"}));
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->queryInterface(IItem::c_iid), nullptr);
    EXPECT_FALSE(w->canFire());
    EXPECT_TRUE(w->show());
    // Showing a weapon that is already shown answers false. The first call has queued the ready
    // message with the object manager; the test hands over that event itself and does not wait for
    // the delay.
    EXPECT_FALSE(w->show());
    EXPECT_TRUE(objectManager->hasPendingMessage(w));
    w->handleEvent(FireArms::EReadyAfterSelection, nullptr);
    // Fire once holds its latch through the update of the ready event.
    tick(w);
    EXPECT_FALSE(w->canFire());
    tick(w);
    EXPECT_TRUE(w->canFire());
    w->handleEvent(FireArms::EReload, nullptr);
    // With 10 of 30 rounds in front there is something to reload, so the event now starts the
    // timer.
    w->getMagazines().front() = 10;
    w->handleEvent(FireArms::EReload, nullptr);
    EXPECT_GT(w->getReloadTimer(), 0.0f);
    // An interrupted reload keeps the magazine.
    w->hide();
    EXPECT_FALSE(w->isShown());
    EXPECT_TRUE(w->hasFlags(0x1));
    EXPECT_EQ(w->getReloadTimer(), 0.0f);
    // Longer than the 1 s reload, to show that hiding ended it: nothing completes later, and the
    // 10 rounds are neither filled up nor thrown away.
    tick(w, 40);
    EXPECT_EQ(w->getMagazines(), (std::vector<int32_t>{10, 30, 30}));
    EXPECT_FALSE(w->canFire());

    // Without rounds a weapon that may not be selected so stays hidden.
    HandFireArms* empty = hand(handTemplate("Empty", {"ObjectTemplate.cantSelectWhenNoAmmo 1"}));
    // An empty magazine leaves the weapon without a round, and with cantSelectWhenNoAmmo that
    // makes show() refuse.
    empty->getMagazines() = {0};
    EXPECT_FALSE(empty->show());
}

TEST_F(HandFireArmsTest, ARechargingToolGainsWhileHidden)
{
    // The gain is measured on the clock between hiding and showing, not by ticks, so the test
    // moves the clock by hand.
    halvo::test::FakeClock clock;
    HandFireArms* tool = hand(handTemplate("Tool", {"ObjectTemplate.magType 1", "ObjectTemplate.magSize 100",
                                                    "ObjectTemplate.numOfMag 1", "ObjectTemplate.reloadTime 1"}));
    ASSERT_NE(tool, nullptr);
    // Two seconds hidden are worth 60 rounds here: 10 becomes 70, while 80 would become 140 and
    // stops at the magazine size of 100.
    const std::pair<int32_t, int32_t> cases[] = {{10, 70}, {80, 100}};
    for (const auto& [before, after] : cases) {
        tool->show();
        tool->hide();
        tool->getMagazines().front() = before;
        clock.advance(2000);
        EXPECT_TRUE(tool->show());
        EXPECT_EQ(tool->getCurrentMagazine(), after) << before;
        tool->hide();
    }
}

TEST_F(HandFireArmsTest, TheSpreadGrowsWithTurningScaledByStance)
{
    struct Case {
        const char* modifiers;
        float afterLook;
        float afterRest;
    };
    // w enters the amount and the growth; recovery is divided by it.
    const Case cases[] = {{"1 1 1", 1.5f, 1.0f}, {"2 2 2", 7.75f, 7.5f}};
    for (const Case& c : cases) {
        HandFireArms* w = hand(handTemplate(std::string("Turn") + c.modifiers[0],
                                           {"ObjectTemplate.setTurnDev 10 1 0 0.5",
                                            std::string("ObjectTemplate.setDevMod ") + c.modifiers}));
        TWSoldier* soldier = createSoldier();
        soldier->addChild(w);
        // The modifier is the digit at the start of the text. All three stances get the same
        // value, so the result does not hang on how the soldier happens to stand.
        EXPECT_FLOAT_EQ(w->getDeviationModifier(), float(c.modifiers[0] - '0'));
        lookInput(soldier, 2.0f);
        w->updateDeviation(false);
        EXPECT_FLOAT_EQ(w->getTurnDeviation(), c.afterLook) << c.modifiers;
        EXPECT_FLOAT_EQ(w->getDeviation(), c.afterLook) << c.modifiers;
        lookInput(soldier, 0.0f);
        w->updateDeviation(false);
        EXPECT_FLOAT_EQ(w->getTurnDeviation(), c.afterRest) << c.modifiers;
        soldier->removeChild(w);
    }
    // Without a soldier the plain fire arm's deviation serves.
    HandFireArms* loose = hand(handTemplate("Loose", {"ObjectTemplate.setMinDev 0.2"}));
    loose->updateDeviation(true);
    EXPECT_FLOAT_EQ(loose->getDeviation(), 0.2f);
}

TEST_F(HandFireArmsTest, TheSoldiersInputTicksGrowTheActiveWeaponsSpreadWhileHeMoves)
{
    HandFireArms* w = hand(handTemplate("Moving", {"ObjectTemplate.itemIndex 3", "ObjectTemplate.setSpeedDev 10 1 1 0.5"}));
    TWSoldier* soldier = createSoldier();
    // The weapon has to be in a slot and active, because here the soldier's own input handling
    // updates the spread and the test never calls updateDeviation.
    ASSERT_TRUE(soldier->addItem(w, 3));
    soldier->enableItemDirect(3);
    auto step = [&](float throttle) {
        io::PlayerInput input;
        input.setInputBit(uint32_t(io::PIThrottle), true);
        input.setInput(io::PIThrottle, throttle);
        soldier->handlePlayerInput(nullptr, &input, c_gunTick);
    };
    // Each moving tick adds the throttle factor less the recovery; standing still recovers.
    for (float expected : {0.5f, 1.0f, 1.5f}) {
        step(1.0f);
        EXPECT_FLOAT_EQ(w->getSpeedDeviation(), expected);
        EXPECT_FLOAT_EQ(w->getDeviation(), expected);
    }
    step(0.0f);
    EXPECT_FLOAT_EQ(w->getDeviation(), 1.0f);
    soldier->removeItemObject(w);
}

// The active weapon's rules on the soldier's look: a zoomed weapon slows it
// by its zoom field of view; a recoil pushes it along the curve of the
// weapon, counting down, and a weapon without recoil force stops the curve.
TEST_F(HandFireArmsTest, TheActiveWeaponSlowsTheZoomedLookAndPushesItAlongTheRecoilCurve)
{
    HandFireArms* scoped = hand(handTemplate("Scoped", {"ObjectTemplate.itemIndex 3", "ObjectTemplate.zoomFov 0.5",
                                                        "ObjectTemplate.setHasRecoilForce 1",
                                                        "ObjectTemplate.setRecoilForceUp CRD_NONE/2/0/0"}));
    TWSoldier* soldier = createSoldier();
    ASSERT_TRUE(soldier->addItem(scoped, 3));
    soldier->enableItemDirect(3);
    // From a level look, well inside the limits.
    auto pitchChange = [&](float lookY) {
        soldier->setLookAngles(0.0f, 0.0f);
        lookInput(soldier, lookY);
        return soldier->getPitch();
    };
    EXPECT_NEAR(pitchChange(0.1f), -0.1f, 1e-6f);
    scoped->zoom(true);
    ASSERT_TRUE(scoped->isZoomed());
    // The zoom field of view 0.5 scales the look: 0.1 moves the pitch by 0.05.
    EXPECT_NEAR(pitchChange(0.1f), -0.05f, 1e-6f);
    scoped->zoom(false);

    // The long curve from 20: its last entries are -0.2, -0.16, -0.13.
    soldier->startRecoil();
    EXPECT_EQ(soldier->getRecoilCounter(), 20);
    EXPECT_FLOAT_EQ(soldier->getRecoilUp(), 2.0f);
    for (float curve : {-0.2f, -0.16f, -0.13f}) {
        // Each input takes one step of the curve and moves the pitch by -(up * modifier * entry).
        // For the first entry and a modifier of 1 that would be 2 * 0.2 = 0.4. Three steps bring
        // the counter from 20 to 17.
        const float modifier = scoped->getDeviationModifier();
        EXPECT_NEAR(pitchChange(0.0f), -(2.0f * modifier * curve), 1e-5f) << curve;
    }
    EXPECT_EQ(soldier->getRecoilCounter(), 17);

    HandFireArms* plain = hand(handTemplate("NoKick", {"ObjectTemplate.itemIndex 4"}));
    ASSERT_TRUE(soldier->addItem(plain, 4));
    soldier->enableItemDirect(4);
    soldier->startRecoil();
    EXPECT_EQ(soldier->getRecoilCounter(), 17) << "no recoil force: nothing starts";
    // The counter still stands at 17 from the other weapon's recoil. The first input with a weapon
    // that has no recoil force drops the rest of the curve instead of playing it.
    EXPECT_NEAR(pitchChange(0.0f), 0.0f, 1e-6f);
    EXPECT_EQ(soldier->getRecoilCounter(), 0);
    soldier->removeItemObject(plain);
    soldier->removeItemObject(scoped);
}

// Fire reaches the soldier's animations only while the weapon can fire on
// its own: held fire straightens his twist, unless the weapon is reloading.
TEST_F(HandFireArmsTest, FireReachesTheSoldierOnlyWhileTheWeaponCanFire)
{
    HandFireArms* w = hand(handTemplate("Gated", {"ObjectTemplate.itemIndex 3"}));
    TWSoldier* soldier = createSoldier();
    ASSERT_TRUE(soldier->addItem(w, 3));
    soldier->enableItemDirect(3);
    auto step = [&](float lookX, bool fire) {
        io::PlayerInput input;
        input.setInputBit(uint32_t(io::PIMouseLookX), true);
        input.setInput(io::PIMouseLookX, lookX);
        input.setInputBit(uint32_t(io::PIFire), fire);
        input.setInput(io::PIFire, fire ? 1.0f : 0.0f);
        soldier->handlePlayerInput(nullptr, &input, c_gunTick);
    };
    // A sideways look of 0.1 leaves the body twisted by -0.2, which gives the fire something
    // visible to straighten.
    step(0.1f, false);
    ASSERT_NEAR(soldier->getHorizontalTwist(), -0.2f, 1e-5f);
    step(0.0f, true);
    EXPECT_FLOAT_EQ(soldier->getHorizontalTwist(), 0.0f) << "a ready weapon takes the fire";
    step(0.1f, false);
    // Takes rounds out of the front magazine so that the reload has something to do and its timer
    // runs.
    w->getMagazines().front() = 5;
    w->startReload();
    ASSERT_GT(w->getReloadTimer(), 0.0f);
    step(0.0f, true);
    EXPECT_NEAR(soldier->getHorizontalTwist(), -0.2f, 1e-5f) << "a reloading weapon drops the fire";
    soldier->removeItemObject(w);
}

// The short curve starts at 8 for a weapon that does not go back.
TEST_F(HandFireArmsTest, AWeaponThatDoesNotGoBackKicksAlongTheShortCurve)
{
    HandFireArms* w = hand(handTemplate("ShortKick", {"ObjectTemplate.itemIndex 3", "ObjectTemplate.setHasRecoilForce 1",
                                                      "ObjectTemplate.setGoBackOnRecoil 0",
                                                      "ObjectTemplate.setRecoilForceLeftRight CRD_NONE/1/0/0"}));
    TWSoldier* soldier = createSoldier();
    ASSERT_TRUE(soldier->addItem(w, 3));
    soldier->enableItemDirect(3);
    soldier->startRecoil();
    EXPECT_EQ(soldier->getRecoilCounter(), 8);
    EXPECT_FLOAT_EQ(soldier->getRecoilLeftRight(), 1.0f);
    EXPECT_FLOAT_EQ(soldier->getRecoilUp(), 1.0f) << "the default distribution is the constant 1";
    const float before = soldier->getPitch();
    lookInput(soldier, 0.0f);
    // Up force 1 and a first curve entry of -0.2 raise the pitch by 0.2 times the modifier. The
    // angles were not set to level here, so the difference is compared.
    EXPECT_NEAR(soldier->getPitch() - before, 0.2f * w->getDeviationModifier(), 1e-5f);
    soldier->removeItemObject(w);
}

// A weapon that runs dry with changeWeaponWhenNoAmmo hands over to the
// next of the kit's weapons with rounds; without the flag it stays.
TEST_F(HandFireArmsTest, ADryWeaponThatChangesWhenEmptyHandsOverToTheNextWithRounds)
{
    // The two templates must exist before the kit, whose addTemplate lines name them with their
    // Hand prefix.
    handTemplate("DryRifle", {"ObjectTemplate.itemIndex 3"});
    handTemplate("DryPistol", {"ObjectTemplate.itemIndex 4", "ObjectTemplate.changeWeaponWhenNoAmmo 1"});
    runConsole("ObjectTemplate.create Kit DryKit");
    runConsole("ObjectTemplate.addTemplate HandDryRifle");
    runConsole("ObjectTemplate.addTemplate HandDryPistol");
    TWSoldier* soldier = createSoldier(Vec3(0, 50, 0));
    tovi::tw::TWPlayer* owner = gunPlayer(3, 1);
    static_cast<IPlayerControlObject*>(soldier->queryInterface(IPlayerControlObject::c_iid))->enter(owner, 0);
    soldier->addKitByName("DryKit");
    // The kit object is made by the soldier's addKitByName, so it is handed to the base fixture's
    // list to be cleaned up with the other objects.
    m_objects.push_back(objectManager->getAllObjects()[uint32_t(soldier->getKitId())]);
    soldier->enableItemDirect(4);
    auto* pistol = dynamic_cast<FireArms*>(soldier->getItem(4));
    ASSERT_NE(pistol, nullptr);
    lookInput(soldier, 0.0f);
    EXPECT_EQ(soldier->getActiveItemIndex(), 4) << "rounds left: it stays";
    // All magazines are emptied and not just the front one, since the hand over asks for a weapon
    // with no rounds left at all, and a dry front magazine would only call for a reload.
    for (int32_t& magazine : pistol->getMagazines())
        magazine = 0;
    ASSERT_EQ(pistol->getTotalAmmo(), 0);
    // The change is made while the soldier handles his input, so one more input is needed before
    // the rifle in slot 3 is active.
    lookInput(soldier, 0.0f);
    EXPECT_EQ(soldier->getActiveItemIndex(), 3);
    static_cast<IPlayerControlObject*>(soldier->queryInterface(IPlayerControlObject::c_iid))->exit(0);
}

// A weapon whose projectile is a vehicle (an ejection seat) makes the
// vehicle on every client and moves its player into it; the player records
// what he left and when. A weapon outside his vehicle throws nobody out.
TEST_F(HandFireArmsTest, AVehicleProjectileMovesThePlayerOfTheWeaponsVehicleIntoIt)
{
    runConsole("ObjectTemplate.create PlayerControlObject GunEjectSeat");
    HandFireArms* w = hand(handTemplate("Ejector", {"ObjectTemplate.itemIndex 3",
                                                    "ObjectTemplate.projectileTemplate GunEjectSeat"}));
    HandFireArms* loose = hand(handTemplate("LooseEjector", {"ObjectTemplate.projectileTemplate GunEjectSeat"}));
    EXPECT_EQ(w->getPoolSize(), 0) << "a vehicle is no pooled projectile";
    TWSoldier* soldier = createSoldier();
    tovi::tw::TWPlayer* pilot = gunPlayer(5, 1);
    auto* control = static_cast<IPlayerControlObject*>(soldier->queryInterface(IPlayerControlObject::c_iid));
    control->enter(pilot, 0);
    ASSERT_TRUE(soldier->addItem(w, 3));
    soldier->enableItemDirect(3);
    // The moment the player must record when he leaves his vehicle.
    m_server->gameTime = 12.5;

    // The pilot is the same, but this weapon hangs on nothing he sits in, so no vehicle is made.
    loose->fire(pilot);
    EXPECT_TRUE(m_server->createdOnAllClients.empty());
    w->fire(pilot);
    ASSERT_EQ(m_server->createdOnAllClients.size(), 1u);
    IObject* seat = m_server->createdOnAllClients[0];
    m_objects.push_back(seat);
    EXPECT_EQ(seat->getTemplate()->getName(), "GunEjectSeat");
    ASSERT_EQ(m_server->movedPlayers.size(), 1u);
    EXPECT_EQ(m_server->movedPlayers[0].first, pilot);
    EXPECT_EQ(m_server->movedPlayers[0].second, seat);
    EXPECT_EQ(pilot->getLeftVehicleId(), int32_t(soldier->getId()));
    EXPECT_DOUBLE_EQ(pilot->getLeftVehicleTime(), 12.5);
    soldier->removeItemObject(w);
    control->exit(0);
}

// The owner's id is set when the weapon is picked up and goes back to -1 when it is dropped. A
// reload that is running ends with the drop, so it cannot finish in the hands of nobody.
TEST_F(HandFireArmsTest, PickingUpAndDroppingSetTheOwner)
{
    HandFireArms* w = hand(handTemplate("Owned"));
    tovi::tw::TWPlayer* owner = gunPlayer(7, 1);
    EXPECT_EQ(w->pickUp(owner, nullptr), 0);
    EXPECT_EQ(w->getOwnerId(), 7);
    w->getMagazines().front() = 5;
    w->show();
    w->handleEvent(FireArms::EReadyAfterSelection, nullptr);
    w->handleEvent(FireArms::EReload, owner);
    EXPECT_GT(w->getReloadTimer(), 0.0f);
    w->drop(owner, nullptr);
    EXPECT_EQ(w->getOwnerId(), -1);
    EXPECT_EQ(w->getReloadTimer(), 0.0f);
}

TEST_F(HandFireArmsTest, AWeaponLinkFindsTheSoldiersItemOfItsIndex)
{
    HandFireArms* rifle = hand(handTemplate("LinkRifle", {"ObjectTemplate.itemIndex 3"}));
    HandFireArms* launcher =
        hand(handTemplate("LinkLauncher", {"ObjectTemplate.itemIndex 4", "ObjectTemplate.weaponLink 3"}));
    // With a link set but no weapon found for it, the launcher has no rounds of its own and
    // answers -1.
    EXPECT_EQ(launcher->getMagazines(), (std::vector<int32_t>{-1}));
    TWSoldier* soldier = createSoldier();
    ASSERT_TRUE(soldier->addItem(rifle, 3));
    ASSERT_TRUE(soldier->addItem(launcher, 4));
    // The selected weapon finds its link among the soldier's slots.
    soldier->enableItemDirect(4);
    ASSERT_EQ(launcher->getParent(), soldier);
    EXPECT_EQ(launcher->linkedWeapon(), rifle);
    // The addresses are compared because the launcher must use the rifle's own list: a copy would
    // hold the same numbers and go wrong with the first shot. The total is the rifle's 3 * 30 =
    // 90.
    EXPECT_EQ(&launcher->getMagazines(), &rifle->getMagazines());
    EXPECT_EQ(launcher->getTotalAmmo(), 90);
    // Dropped, the rifle no longer lends its rounds.
    soldier->removeItemObject(rifle);
    EXPECT_EQ(launcher->linkedWeapon(), nullptr);
    soldier->removeItemObject(launcher);
}

// What a weapon made or found (its pooled projectiles, visible rounds and
// barrels, a hand weapon's child weapon, a linked weapon) may be deleted on
// its own: the weapon reads it as gone, fires on and goes away without it.
TEST_F(HandFireArmsTest, WhatTheWeaponNamesMayBeDeletedOnItsOwn)
{
    runConsole("ObjectTemplate.create SimpleObject GunGoneRound");
    runConsole("ObjectTemplate.create SimpleObject GunGoneBarrel");
    projectile("GoneBullet", "CRD_NONE/3/0/0");
    create("GoneChild", {"ObjectTemplate.projectileTemplate GunGoneBullet"});
    HandFireArms* w = hand(handTemplate("GonePod", {"ObjectTemplate.projectileTemplate GunGoneBullet",
                                                    "ObjectTemplate.visibleDummyProjectileTemplate GunGoneRound",
                                                    "ObjectTemplate.visibleBarrelTemplate GunGoneBarrel",
                                                    "ObjectTemplate.hideDuringFireTime 0.05",
                                                    "ObjectTemplate.asynchronyFire 1",
                                                    "ObjectTemplate.addFireArmsPosition -1/0/0 0/0/0",
                                                    "ObjectTemplate.addFireArmsPosition 1/0/0 0/0/0",
                                                    "ObjectTemplate.addTemplate GunGoneChild"}));
    ASSERT_NE(w, nullptr);
    // Stands in for showing the weapon and waiting for its ready event.
    w->setWaitingForReady(false); // as selected
    FireArms* linked = weapon(create("GoneLinked"));
    w->setLinkedWeapon(linked);
    ASSERT_GE(w->getPoolSize(), 2);
    ASSERT_EQ(w->getVisibleRounds().size(), 2u);
    ASSERT_EQ(w->getBarrels().size(), 2u);
    ASSERT_NE(w->getChildWeapon(), nullptr);
    EXPECT_EQ(w->linkedWeapon(), linked);
    // Processes the removal list at once, so that the object is really deleted and a pointer kept
    // to it would be read after its end.
    auto gone = [](IObject* object) {
        object->removeFromWorld();
        objectManager->processRemovalList();
    };
    gone(w->getPool()[0]);
    gone(w->getVisibleRounds()[0]);
    gone(w->getBarrels()[0]);
    gone(w->getChildWeapon());
    // Must come before the deletion: the fixture would otherwise destroy this weapon again at the
    // end of the test.
    std::erase(m_weapons, linked);
    gone(linked);
    // The lists keep their length and the deleted entry reads as null, so the places of the other
    // rounds and barrels still match their muzzles.
    EXPECT_EQ(w->getPool()[0], nullptr);
    EXPECT_EQ(w->getVisibleRounds()[0], nullptr);
    EXPECT_EQ(w->getBarrels()[0], nullptr);
    EXPECT_EQ(w->getChildWeapon(), nullptr);
    EXPECT_EQ(w->linkedWeapon(), nullptr);
    EXPECT_EQ(w->linkEnd(), w);
    EXPECT_TRUE(w->canFire());

    // Muzzle 0 and the first round are gone: the shot takes the next round.
    w->fire(nullptr);
    EXPECT_EQ(w->countActivePooledProjectiles(), 1);
    // Passes the 0.1 s between shots and the 0.05 s for which a fired round is hidden, with muzzle
    // 0's round and barrel already missing.
    tick(w, 10);
    w->fire(nullptr);
    // The first shot belonged to muzzle 0 although its visible round is gone, so this one is
    // muzzle 1's. It takes another pooled projectile and hides the visible round that is left.
    EXPECT_EQ(w->countActivePooledProjectiles(), 2);
    EXPECT_FALSE(w->getVisibleRounds()[1]->hasFlags(0x2)) << "muzzle 1 fired";
    tick(w, 10);
}
