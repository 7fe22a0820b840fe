// The demo soldier as its template makes it: its parts and layers, who may
// see through its eyes, the contacts and damage that hurt and kill it, the
// states it dies in, lag compensation, the input that turns and moves it, and
// the collision bones that rounds aimed at his body points hit.
#include "SoldierTestWorld.h"

#include <algorithm>
#include <cmath>

#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomBase/SkeletonCollisionMesh.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IResponsePhysics.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplFx/Emitter.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/TWPlayer.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/SoldierSettings.h"
#include "WorldObjTemplTW/SoldierSoundHandler.h"
#include "WorldObjTemplTW/TWSoldierTemplate.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"
#include "Engine/World/ICamera.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using tovi::tw::TWPlayer;

namespace {

class TWSoldierTest : public halvo::test::SoldierWorld {
protected:
    ~TWSoldierTest() override
    {
        soldierSettings() = m_settings;
    }

    TWPlayer* player(bool bot = false, bool remote = false)
    {
        TWPlayer* p = gamePlayer();
        if (p != nullptr) {
            p->setFlagB(bot);
            p->setFlagA(remote);
        }
        return p;
    }
    static IPlayerControlObject* control(TWSoldier* soldier)
    {
        return static_cast<IPlayerControlObject*>(soldier->queryInterface(IPlayerControlObject::c_iid));
    }
    // One tick of input with the soldier standing on flat ground.
    static void tick(TWSoldier* soldier, float throttle, float mouseX = 0.0f, float action = 0.0f)
    {
        Vec3 still(0.0f, -0.5f, 0.0f);
        Vec3 up(0.0f, 1.0f, 0.0f);
        Vec3 foot(0.0f, -1.0f, 0.0f);
        soldier->handleCollision(nullptr, &still, &up, &foot, 41, 0);
        io::PlayerInput input;
        for (int i : {io::PIThrottle, io::PIMouseLookX, io::PIAction})
            input.setInputBit(uint32_t(i), true);
        input.setInput(io::PIThrottle, throttle);
        input.setInput(io::PIMouseLookX, mouseX);
        input.setInput(io::PIAction, action);
        soldier->handlePlayerInput(nullptr, &input, 1.0f / 30.0f);
    }
    // A state of the machine with the flags, for the test's length.
    int32_t flaggedState(const std::string& name, int32_t flags)
    {
        geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
        machine->createState(name);
        machine->getActiveState()->addFlags(flags);
        m_addedState = true;
        return machine->findState(name, false);
    }
    void TearDown() override
    {
        for (IObject* object : m_objects)
            object->destroy();
        m_objects.clear();
        // The demo's machine again, without the test's state.
        if (m_addedState)
            halvo::test::runConsole("run Animations/AnimationStates.con");
    }

    SoldierSettings m_settings = soldierSettings();
    bool m_addedState = false;
};

} // namespace

TEST_F(TWSoldierTest, ASoldierHasItsPartsSkeletonsAndDefaultStates)
{
    TWSoldier* soldier = createSoldier(Vec3(10, 20, 30));
    ASSERT_NE(soldier, nullptr);
    for (uint32_t flag : {OFInUpdateList, OFUpdate, OFVisualUpdate, OFDynamic})
        EXPECT_NE(soldier->getFlags() & flag, 0u) << flag;
    EXPECT_EQ(soldier->getLayerStateName(SLLower), "Lb_Stand");
    EXPECT_EQ(soldier->getLayerStateName(SLUpper), "Ub_StandAim");
    ASSERT_NE(soldier->getSkeleton(), nullptr);
    EXPECT_EQ(soldier->getSkeleton()->getBoneCount(), soldierTemplate()->getSkeleton()->getBoneCount());

    // The body part's skeleton collision mesh answers hits against the second skeleton.
    IObject* body = soldier->getSecondSkeletonPart();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(templateNameOf(body), "DemoSoldierBody");
    EXPECT_EQ(body->getParent(), static_cast<IObject*>(soldier));

    IPlayerControlObject* position = control(soldier);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->getPositions().size(), 1u);
    EXPECT_EQ(position->getPositions().begin()->second, position);
    EXPECT_EQ(position->getControllingPosition(), position);
    EXPECT_EQ(position->getWeapon(0), nullptr);
    EXPECT_EQ(position->getLastExitTime(), -1.0);
    EXPECT_EQ(objectManager->getControllableObjects().count(soldier->getId()), 1u);
    EXPECT_EQ(soldier->getStance(), c_stanceStanding);
}

// A weapon he carries may be freed by anything; it leaves his weapon list.
TEST_F(TWSoldierTest, AFreedWeaponLeavesHisWeaponList)
{
    TWSoldier* soldier = createSoldier();
    halvo::test::runConsole("ObjectTemplate.create FireArms SoldierListGun");
    IObject* gun = objectTemplateManager->getTemplateByName("SoldierListGun")->createObject();
    ASSERT_NE(gun, nullptr);
    gun->init();
    soldier->addWeapon(gun);
    ASSERT_EQ(soldier->getWeaponCount(), 1);
    gun->removeFromWorld();
    objectManager->processRemovalList();
    EXPECT_EQ(soldier->getWeaponCount(), 0);
    EXPECT_EQ(soldier->getPositions().size(), 1u);
}

TEST_F(TWSoldierTest, OnlyALocalHumanPlayerSeesThroughTheSoldiersEyes)
{
    TWSoldier* soldier = createSoldier();
    soldier->setFirstPerson(true);
    EXPECT_FALSE(soldier->isFirstPerson()) << "no player";
    for (auto [bot, remote] : {std::make_pair(true, false), std::make_pair(false, true)}) {
        TWPlayer* p = player(bot, remote);
        control(soldier)->enter(p, 0);
        EXPECT_FALSE(soldier->isFirstPerson()) << bot << remote;
        EXPECT_TRUE(control(soldier)->isOccupied());
        soldier->setFirstPerson(true);
        EXPECT_FALSE(soldier->isFirstPerson());
        control(soldier)->exit(0);
    }
    // The demo's skin part names no part settings: its eye sits inside it,
    // so it is not drawn in first person, and is again in third.
    IObject* skin = nullptr;
    for (IObject* child = soldier->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (templateNameOf(child) == "DemoSoldierSkin")
            skin = child;
    ASSERT_NE(skin, nullptr);
    EXPECT_FALSE(skin->hasFlags(OFRemoved));
    TWPlayer* human = player();
    control(soldier)->enter(human, 0);
    EXPECT_TRUE(soldier->isFirstPerson());
    EXPECT_TRUE(skin->hasFlags(OFRemoved));
    EXPECT_EQ(control(soldier)->getPlayer(), human);
    EXPECT_EQ(human->getVehicle(), static_cast<IObject*>(soldier));
    control(soldier)->exit(0);
    EXPECT_FALSE(soldier->isFirstPerson());
    EXPECT_FALSE(skin->hasFlags(OFRemoved));
    EXPECT_FALSE(control(soldier)->isOccupied());
    EXPECT_EQ(control(soldier)->getPlayer(), nullptr);
    EXPECT_EQ(human->getVehicle(), nullptr);
}

// What a local player sees of his own soldier, the rifle he holds and what
// its muzzle flash spawns, is drawn with the template's first-person field
// of view, the rifle turning about his eye; none of it keeps that view once
// he has left the soldier or the rifle its slot.
TEST_F(TWSoldierTest, HisHeldRifleIsDrawnInTheFirstPersonViewAboutHisEye)
{
    TWSoldier* soldier = createSoldier();
    control(soldier)->enter(player(), 0);
    ASSERT_TRUE(soldier->isFirstPerson());
    soldier->addItemByName("DemoRifle", 3);
    IObject* rifle = soldier->getItem(soldier->getActiveItemIndex());
    ASSERT_NE(rifle, nullptr);
    IObject* mesh = rifle->getFirstChild();
    IObject* flash = mesh != nullptr ? mesh->getNextSibling() : nullptr;
    ASSERT_NE(flash, nullptr);
    ASSERT_EQ(templateNameOf(mesh), "DemoRifleMesh");
    auto* drawn = queryInterfaceAs<geom::IOwnFovGeometry>(mesh->getComponent(c_iidGeometry, c_iidGeometry));
    ASSERT_NE(drawn, nullptr);
    auto* emitter = dynamic_cast<Emitter*>(flash->getFirstChild());
    ASSERT_NE(emitter, nullptr);
    IObject* eye = asObject(soldier->getCurrentCamera());
    ASSERT_NE(eye, nullptr);
    const float fov = soldierTemplate()->m_1pFov;
    ASSERT_NE(fov, -1.0f);
    auto expectFov = [&](float wanted, const char* when) {
        EXPECT_EQ(drawn->getFov(), wanted) << when;
        EXPECT_EQ(emitter->getFirstPersonFov(), wanted) << when;
    };
    auto step = [&] {
        tick(soldier, 0.0f, 0.05f);
        soldier->updateInGroup(1.0f / 30.0f, 0);
    };
    expectFov(fov, "raised in first person");
    step();
    EXPECT_EQ(rifle->getMatrix().getTranslation(), eye->getMatrix().getTranslation());
    EXPECT_EQ(rifle->getMatrix().getRow(2), eye->getMatrix().getRow(2));

    control(soldier)->exit(0);
    expectFov(-1.0f, "his soldier left");
    step();
    EXPECT_EQ(rifle->getMatrix().getTranslation(), Vec3()) << "held at the body's centre again";

    control(soldier)->enter(player(), 0);
    expectFov(fov, "taken again");
    ASSERT_EQ(soldier->removeItem(3), rifle);
    expectFov(-1.0f, "out of its slot");
    EXPECT_TRUE(soldier->addItem(rifle, 3));
    expectFov(fov, "back in a slot in first person");
    soldier->enableItem(3);
    EXPECT_EQ(rifle->getParent(), static_cast<IObject*>(soldier));
}

TEST_F(TWSoldierTest, ABotGetsASpeedFactorOfItsOwn)
{
    TWSoldier* soldier = createSoldier();
    control(soldier)->enter(player(true), 0);
    EXPECT_GE(soldier->getSpeedFactor(), 0.7f);
    EXPECT_LE(soldier->getSpeedFactor(), 1.0f);
}

TEST_F(TWSoldierTest, MaterialNinetyNineKillsThroughTheGame)
{
    TWSoldier* soldier = createSoldier();
    Vec3 speed(0, -1, 0), normal(0, 1, 0), at(0, -1, 0);
    EXPECT_TRUE(soldier->handleCollision(nullptr, &speed, &normal, &at, 41, 99));
    ASSERT_EQ(m_server->damages.size(), 1u);
    EXPECT_EQ(m_server->damages[0].object, static_cast<IObject*>(soldier));
    EXPECT_FLOAT_EQ(m_server->damages[0].damage, 1e10f);
}

TEST_F(TWSoldierTest, DamageHurtsThenKillsAndTheDeadIgnoreEverything)
{
    TWSoldier* soldier = createSoldier();
    auto* armor = static_cast<IArmor*>(findArmor(static_cast<IObject*>(soldier)));
    ASSERT_NE(armor, nullptr);
    soldier->handleDamage(30.0f);
    EXPECT_FLOAT_EQ(armor->getHitPoints(), 70.0f);
    EXPECT_FALSE(soldier->isDead());
    EXPECT_EQ(soldier->getLayerStateName(SLUpper), "Ub_HitChestStand");
    EXPECT_EQ(soldier->getLayerStateName(SLLower), "Lb_Stand");
    EXPECT_EQ(soldier->getLayer(SLOverride).getCurrentState(),
              geom::getAnimationStateMachine()->findState("HitShake", false));
    soldier->handleDamage(-20.0f);
    EXPECT_FLOAT_EQ(armor->getHitPoints(), 90.0f);

    soldier->handleDamage(100.0f);
    EXPECT_TRUE(soldier->isDead());
    std::string lower = soldier->getLayerStateName(SLLower);
    EXPECT_TRUE(lower == "Lb_DieChestStand" || lower == "Lb_DieSlow") << lower;
    EXPECT_EQ(soldier->getLayerStateName(SLUpper), "Ub" + lower.substr(2));
    EXPECT_EQ(soldier->getLayer(SLOverride).getCurrentState(),
              geom::getAnimationStateMachine()->findState("DieShake", false));

    soldier->handleDamage(-50.0f);
    EXPECT_FLOAT_EQ(armor->getHitPoints(), 0.0f);
    tick(soldier, 1.0f);
    EXPECT_EQ(soldier->getForwardByte(), 0);
}

TEST_F(TWSoldierTest, TheDeathStatesFollowWhatTheSoldierWasDoing)
{
    struct Case {
        SoldierDeathSituation situation;
        const char* lower;
        const char* upper;
    };
    auto with = [](auto change) {
        SoldierDeathSituation s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {with([](auto& s) { s.inVehicle = true; s.parachuteOpen = true; }), nullptr, "Ub_DieInVehicle"},
        {with([](auto& s) { s.parachuteOpen = true; s.swimming = true; }), "Lb_ParachuteDie", "Ub_ParachuteDie"},
        {with([](auto& s) { s.swimming = true; s.stance = 2; }), "Lb_DieSwim", "Ub_DieSwim"},
        {with([](auto& s) { s.parachuteFalling = true; }), "Lb_DieHitGround", "Ub_DieHitGround"},
        {with([](auto& s) { s.stance = 1; }), "Lb_DieChestCrouch", "Ub_DieChestCrouch"},
        {with([](auto& s) { s.stance = 1; s.fromBehind = true; s.headHit = true; }), "Lb_DieBackCrouch",
         "Ub_DieBackCrouch"},
        {with([](auto& s) { s.stance = 2; s.headHit = true; }), "Lb_DieLie", "Ub_DieLie"},
        // A standing head hit is always the head death, never the slow one.
        {with([](auto& s) { s.headHit = true; s.randomQuarter = 0; }), "Lb_DieHead", "Ub_DieHead"},
        {with([](auto& s) { s.randomQuarter = 0; s.fromBehind = true; }), "Lb_DieSlow", "Ub_DieSlow"},
        {with([](auto& s) { s.randomQuarter = 2; }), "Lb_DieChestStand", "Ub_DieChestStand"},
        {with([](auto& s) { s.randomQuarter = 3; s.fromBehind = true; }), "Lb_DieBackStand", "Ub_DieBackStand"},
    };
    for (const Case& c : cases) {
        auto [lower, upper] = chooseDeathStates(c.situation);
        EXPECT_STREQ(lower, c.lower) << c.upper;
        EXPECT_STREQ(upper, c.upper);
    }
    EXPECT_STREQ(chooseHitState(c_stanceLying, true), "Ub_HitLie");
    EXPECT_STREQ(chooseHitState(c_stanceCrouching, true), "Ub_HitBackCrouch");
    EXPECT_STREQ(chooseHitState(c_stanceStanding, false), "Ub_HitChestStand");
}

TEST_F(TWSoldierTest, ARemoteShooterSeesTheSoldierWhereItWasWhenHeShot)
{
    TWSoldier* soldier = createSoldier();
    for (int k = 0; k < 20; ++k)
        soldier->recordPosition(Vec3(float(k), 0, 0));
    soldier->setAbsolutePosition(Vec3(20, 0, 0));
    TWPlayer* shooter = player(false, true);
    shooter->setPing(50);
    EXPECT_NEAR(soldier->getLagCompensatedPosition(shooter).x, 14.5f, 1e-3f);
    shooter->setPing(500);
    EXPECT_NEAR(soldier->getLagCompensatedPosition(shooter).x, 10.0f, 1e-3f);
    EXPECT_NEAR(soldier->getLagCompensatedPosition(player()).x, 20.0f, 1e-3f) << "a local shooter";
    // Obvious fault: a negative or huge latency keeps the rewind within the history.
    for (float latency : {-5.0f, 1e20f}) {
        soldierSettings().collisionLatency = latency;
        float x = soldier->getLagCompensatedPosition(shooter).x;
        EXPECT_GE(x, 4.0f) << latency;
        EXPECT_LE(x, 19.0f) << latency;
    }
    soldierSettings().collisionLatency = 0.0f;
    EXPECT_NEAR(soldier->getLagCompensatedPosition(shooter).x, 20.0f, 1e-3f);
}

// Obvious fault: a part bound with more bones than follow its bone gets only those there are.
TEST_F(TWSoldierTest, BoneRunsStopAtTheLastBone)
{
    TWSoldier* soldier = createSoldier();
    const geom::Skeleton& from = *soldier->getSkeleton();
    geom::Skeleton to(from);
    const int32_t bones = from.getBoneCount();
    ASSERT_GT(bones, 12);
    EXPECT_EQ(copyBoneRun(from, 11, 100, to), bones - 11);
    EXPECT_EQ(copyBoneRun(from, 2, 3, to), 3);
    EXPECT_EQ(to.getWorldMatrix(0).getTranslation(), from.getWorldMatrix(2).getTranslation());
    EXPECT_EQ(copyBoneRun(from, bones, 4, to), 0);
    EXPECT_EQ(copyBoneRun(from, -1, 4, to), 0);
}

// Accelerations of 17 and 25: the animation sees full throttle once a
// smoothed byte passes 50 (51 after three ticks; 50 after two is not enough).
TEST_F(TWSoldierTest, TheAnimationRunsOnceTheSmoothedThrottlePassesFifty)
{
    for (auto [step, runsFromTick] : {std::make_pair(17, 4), std::make_pair(25, 4)}) {
        soldierSettings().moveAcceleration = int8_t(step);
        TWSoldier* soldier = createSoldier();
        for (int t = 1; t <= 4; ++t) {
            tick(soldier, 1.0f);
            EXPECT_EQ(soldier->getLayerStateName(SLLower), t >= runsFromTick ? "Lb_Run" : "Lb_Stand")
                << "step " << step << " tick " << t;
        }
        EXPECT_EQ(soldier->getForwardByte(), 4 * step);
    }
}

TEST_F(TWSoldierTest, WithinTheTurnLimitsOnlyTheHeadTurnsUntilTheSoldierMoves)
{
    TWSoldier* soldier = createSoldier();
    const Vec3 facing = soldier->getAbsoluteMatrix().getRow(2);
    tick(soldier, 0.0f, 0.2f); // delta 0.2 within the limit 0.6
    EXPECT_NEAR(soldier->getYawOffset(), -0.2f, 1e-5f);
    EXPECT_EQ(soldier->getAbsoluteMatrix().getRow(2), facing);
    tick(soldier, 0.0f, 0.5f); // -0.7 is clamped to -0.6: the body turns
    EXPECT_NEAR(soldier->getYawOffset(), -0.6f, 1e-5f);
    EXPECT_LT(dot(soldier->getAbsoluteMatrix().getRow(2), facing), 0.99f);
    const Vec3 turned = soldier->getAbsoluteMatrix().getRow(2);
    tick(soldier, 1.0f); // moving takes the head's turn into the body
    EXPECT_EQ(soldier->getYawOffset(), 0.0f);
    EXPECT_LT(dot(soldier->getAbsoluteMatrix().getRow(2), turned), 0.99f);
}

// A look value turns the view by three times its value whether the soldier
// stands (his head turns) or moves (his body turns); a moving soldier's head
// offset from before still folds into the body.
TEST_F(TWSoldierTest, AMovingSoldiersViewTurnsAsFarAsAStandingOnes)
{
    auto yawOf = [](const Vec3& v) { return std::atan2(v.x, v.z); };
    auto viewYaw = [&](TWSoldier* soldier) {
        return yawOf(soldier->getAbsoluteMatrix().getRow(2)) - 3.0f * soldier->getYawOffset();
    };
    for (float throttle : {0.0f, 1.0f}) {
        SCOPED_TRACE(throttle != 0.0f ? "moving" : "standing");
        TWSoldier* soldier = createSoldier();
        tick(soldier, 0.0f, 0.1f); // the head holds an offset of -0.1
        const float before = viewYaw(soldier);
        tick(soldier, throttle, 0.05f);
        EXPECT_NEAR(std::fabs(viewYaw(soldier) - before), 0.15f, 1e-4f);
        EXPECT_EQ(soldier->getYawOffset(), throttle != 0.0f ? 0.0f : -0.15f);
    }
}

TEST_F(TWSoldierTest, StandingSoldiersJumpAndLyingOnesCannot)
{
    TWSoldier* soldier = createSoldier();
    IPhysicsNode* node = physicsNodeOf(soldier);
    ASSERT_NE(node, nullptr);
    node->getPositionalAcceleration() = Vec3();
    tick(soldier, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(node->getPositionalAcceleration().y, 6.0f * 30.0f, 1e-3f);

    int32_t lying = flaggedState("TestLying", AFIsLying);
    soldier->setLayerState(SLLower, lying);
    EXPECT_EQ(soldier->getStance(), c_stanceLying);
    node->getPositionalAcceleration() = Vec3();
    tick(soldier, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(node->getPositionalAcceleration().y, 0.0f);
}

TEST_F(TWSoldierTest, ShowAnimationStateInfoNamesBothLayers)
{
    TWSoldier* soldier = createSoldier();
    MessageCapture capture;
    soldier->showAnimationStateInfo();
    std::vector<std::string> info = capture.texts(DTInfo);
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0].rfind("Lower State: Lb_Stand speed:1/1/1 frame:", 0), 0u) << info[0];
    EXPECT_EQ(info[1].rfind("Upper State: Ub_StandAim speed:1/1/1 frame:", 0), 0u) << info[1];

    // The Object rows act on the active soldier; layer 2 changes nothing.
    objectManager->setActiveObject(soldier);
    halvo::test::runConsole("Object.setAnimationState 0 Lb_DieLie\nObject.setAnimationState 2 Lb_Run\n"
                            "Object.setAnimationState 1 Nope");
    EXPECT_EQ(soldier->getLayerStateName(SLLower), "Lb_DieLie");
    EXPECT_EQ(soldier->getLayerStateName(SLUpper), "Ub_StandAim");
    objectManager->setActiveObject(nullptr);
}

TEST_F(TWSoldierTest, AVehiclePositionSitsOrStandsTheSoldier)
{
    TWSoldier* soldier = createSoldier();
    control(soldier)->enter(player(), 0);
    ASSERT_TRUE(soldier->isFirstPerson());
    for (const char* name : {"Lb_SitInVehicle", "Ub_SitInVehicle", "Lb_StandInVehicle"})
        flaggedState(name, 0);
    soldier->sitInVehicle(0x10 | 0x1, "", "");
    EXPECT_EQ(soldier->getLayerStateName(SLLower), "Lb_StandInVehicle");
    EXPECT_EQ(soldier->getLayerStateName(SLUpper), "Ub_SitInVehicle");
    EXPECT_EQ(soldier->getSkeleton()->getRootBone(), 1) << "the pelvis";
    EXPECT_FALSE(soldier->isFirstPerson()) << "no position camera looks from inside";
    soldier->sitInVehicle(0, "", "Ub_StandAim");
    EXPECT_EQ(soldier->getLayerStateName(SLLower), "Lb_SitInVehicle");
    EXPECT_EQ(soldier->getLayerStateName(SLUpper), "Ub_StandAim");
}

// The landings: the parachute closing under a living or a dead soldier, and
// the contact that ends an explosion's knock-back by who the soldier is and
// where the contact faces.
TEST_F(TWSoldierTest, LandingsAfterAParachuteOrAnExplosion)
{
    for (const char* name : {"Lb_ParachuteOpen", "Ub_ParachuteOpen", "Lb_ParachuteHitGround", "Ub_ParachuteHitGround",
                             "Lb_ParachuteDeadHitGround", "Ub_ParachuteDeadHitGround", "Lb_ExplosionForward",
                             "Lb_ExplosionBackward", "Lb_ExplosionLandFront", "Ub_ExplosionLandFront",
                             "Lb_ExplosionBounceBack", "Ub_ExplosionBounceBack", "Lb_ExplosionLandFrontSurvive",
                             "Ub_ExplosionLandFrontSurvive"})
        flaggedState(name, 0);

    TWSoldier* living = createSoldier();
    living->setNetworkFlags(SMFParachuteOpen);
    EXPECT_EQ(living->getLayerStateName(SLLower), "Lb_ParachuteOpen");
    living->setNetworkFlags(0);
    EXPECT_EQ(living->getLayerStateName(SLLower), "Lb_ParachuteHitGround");
    TWSoldier* dead = createSoldier(Vec3(10, 0, 0));
    dead->setNetworkFlags(SMFParachuteOpen);
    dead->handleDamage(100.0f);
    EXPECT_EQ(dead->getLayerStateName(SLLower), "Lb_ParachuteDie");
    dead->setNetworkFlags(0);
    EXPECT_EQ(dead->getLayerStateName(SLLower), "Lb_ParachuteDeadHitGround");
    EXPECT_EQ(dead->getLayerStateName(SLUpper), "Ub_ParachuteDeadHitGround");

    struct Case {
        const char* name;
        bool dead;
        bool bot;
        const char* knockBack;
        float normalY;
        float normalZ;
        const char* lower;
    } const cases[] = {
        {"dead on the ground", true, false, "Lb_ExplosionForward", 1.0f, 0.0f, "Lb_ExplosionLandFront"},
        {"dead against a wall behind", true, false, "Lb_ExplosionBackward", 0.0f, 1.0f, "Lb_ExplosionBounceBack"},
        {"dead on a slope", true, false, "Lb_ExplosionBackward", 0.2f, 0.98f, "Lb_ExplosionBackward"},
        {"a bot", false, true, "Lb_ExplosionForward", 1.0f, 0.0f, "Lb_ExplosionLandFrontSurvive"},
        {"nobody's", false, false, "Lb_ExplosionForward", 1.0f, 0.0f, "Lb_Stand"},
    };
    float x = 20.0f;
    for (const Case& c : cases) {
        TWSoldier* soldier = createSoldier(Vec3(x += 10.0f, 0, 0));
        if (c.bot)
            control(soldier)->enter(player(true), 0);
        if (c.dead)
            soldier->handleDamage(100.0f);
        soldier->setAnimationState(SLLower, c.knockBack, true);
        ASSERT_EQ(soldier->getLayerStateName(SLLower), c.knockBack) << c.name;
        Vec3 speed(0, -1, 0), normal(0, c.normalY, c.normalZ), at(0, -1, 0);
        soldier->handleCollision(nullptr, &speed, &normal, &at, 41, 0);
        EXPECT_EQ(soldier->getLayerStateName(SLLower), c.lower) << c.name;
    }
}

namespace {

std::vector<std::string>& soldierSoundLog()
{
    static std::vector<std::string> log;
    return log;
}

class LoggedSoldierSound final : public SoldierSoundHandler {
public:
    void setGroundMaterial(uint32_t material) override { soldierSoundLog().push_back("ground " + std::to_string(material)); }
    void update(float seconds, SoundObject* sound, int32_t state) override
    {
        if (sound == nullptr)
            soldierSoundLog().push_back("no sound");
        else if (seconds > 0.0f)
            soldierSoundLog().push_back("tick");
        else
            soldierSoundLog().push_back("state " + std::to_string(state));
    }
};

class SilentSound final : public SoundObject {
public:
    void addScript(SoundScript*) override {}
    void attach(IObject*) override {}
    void start() override {}
    void stop() override {}
    void restart() override {}
    void setParameter(int32_t, float) override {}
    void attachToListener() override {}
};

} // namespace

TEST_F(TWSoldierTest, HisSoundStateHearsTicksHitsHealsAndWalkableGroundAndStartsAnewEachLife)
{
    int made = 0;
    static int* s_made = &made;
    setSoldierSoundHandlerMaker([]() -> SoldierSoundHandler* {
        ++*s_made;
        return new LoggedSoldierSound();
    });
    setSoundObjectMaker([]() -> SoundObject* { return new SilentSound(); });
    TWSoldierTemplate* t = soldierTemplate();
    const std::vector<std::string> paths = t->m_soundSettings.paths;
    t->m_soundSettings.paths = {"sound/soldier.ssc"};
    t->reloadSoundScripts();

    TWSoldier* soldier = createSoldier();
    ASSERT_NE(soldier->getSoundObject(), nullptr);
    EXPECT_EQ(made, 1);
    soldierSoundLog().clear();
    soldier->updateInGroup(1.0f / 30.0f, 0);
    Vec3 speed(0, -1, 0), flat(0, 1, 0), steep(0, 0.6f, 0.8f), at(0, -1, 0);
    soldier->handleCollision(nullptr, &speed, &flat, &at, 41, 7);
    soldier->handleCollision(nullptr, &speed, &steep, &at, 41, 8); // too steep to walk: no step material
    soldier->handleDamage(30.0f);
    soldier->handleDamage(-10.0f);
    EXPECT_EQ(soldierSoundLog(), (std::vector<std::string>{"tick", "ground 7", "state 19", "state 22"}));

    // A new soldier (the pool's memory again) gets a behaviour of his own.
    m_objects.erase(std::find(m_objects.begin(), m_objects.end(), static_cast<IObject*>(soldier)));
    soldier->destroy();
    createSoldier();
    EXPECT_EQ(made, 2);

    setSoldierSoundHandlerMaker(nullptr);
    setSoundObjectMaker(nullptr);
    t->m_soundSettings.paths = paths;
    t->reloadSoundScripts();
}

namespace {

std::vector<int32_t>& heardStates()
{
    static std::vector<int32_t> states;
    return states;
}

class StateLog final : public SoldierSoundHandler {
public:
    void setGroundMaterial(uint32_t) override {}
    void update(float seconds, SoundObject*, int32_t state) override
    {
        if (seconds > 0.0f)
            heardStates().push_back(state);
    }
};

std::vector<std::string>& soundCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

class CallLog final : public SoundObject {
public:
    void addScript(SoundScript*) override {}
    void attach(IObject*) override {}
    void start() override { soundCalls().push_back("start"); }
    void stop() override { soundCalls().push_back("stop"); }
    void restart() override { soundCalls().push_back("restart"); }
    void setParameter(int32_t, float) override {}
    void attachToListener() override {}
};

} // namespace

// The demo's upper-body states have no sound trigger: the legs' state is heard,
// standing and running. The object's start of every set at creation is
// taken back, so a new soldier makes no sound until his states ask.
TEST_F(TWSoldierTest, HisLegsAreHeardWhileHeAimsAndANewSoldierStartsSilent)
{
    setSoldierSoundHandlerMaker([]() -> SoldierSoundHandler* { return new StateLog(); });
    setSoundObjectMaker([]() -> SoundObject* { return new CallLog(); });
    TWSoldierTemplate* t = soldierTemplate();
    const std::vector<std::string> paths = t->m_soundSettings.paths;
    t->m_soundSettings.paths = {"sound/soldier.ssc"};
    t->reloadSoundScripts();
    soundCalls().clear();
    heardStates().clear();

    TWSoldier* soldier = createSoldier();
    EXPECT_EQ(soundCalls(), (std::vector<std::string>{"start", "stop"}));
    ASSERT_EQ(soldier->getLayerStateName(SLUpper), "Ub_StandAim");
    tick(soldier, 0.0f);
    soldier->updateInGroup(1.0f / 30.0f, 0);
    for (int i = 0; i < 6; ++i)
        tick(soldier, 1.0f);
    ASSERT_EQ(soldier->getLayerStateName(SLLower), "Lb_Run");
    soldier->updateInGroup(1.0f / 30.0f, 0);
    EXPECT_EQ(heardStates(), (std::vector<int32_t>{1, 3}));

    setSoldierSoundHandlerMaker(nullptr);
    setSoundObjectMaker(nullptr);
    t->m_soundSettings.paths = paths;
    t->reloadSoundScripts();
}

// Within the turn limits a standing soldier turns only his head; his rifle,
// held unbound, must still fire where he looks (a bot aims by that view).
TEST_F(TWSoldierTest, TheHeldRifleFiresWhereTheTurnedHeadLooks)
{
    TWSoldier* soldier = createSoldier();
    soldier->addItemByName("DemoRifle", 3);
    auto* rifle = dynamic_cast<FireArms*>(soldier->getItem(soldier->getActiveItemIndex()));
    ASSERT_NE(rifle, nullptr);
    IObject* eye = asObject(soldier->getCurrentCamera());
    ASSERT_NE(eye, nullptr);
    const Vec3 facing = soldier->getAbsoluteMatrix().getRow(2);
    for (int t = 0; t < 3; ++t) {
        tick(soldier, 0.0f, 0.05f);
        soldier->updateInGroup(1.0f / 30.0f, 0);
    }
    ASSERT_EQ(soldier->getAbsoluteMatrix().getRow(2), facing); // only the head turned
    const Vec3 look = eye->getAbsoluteMatrix().getRow(2);
    ASSERT_LT(dot(look, facing), 0.95f);
    EXPECT_GT(dot(rifle->getFireMatrix().getRow(2), look), 0.9999f);
    // Moving takes the turn into the body; the rifle follows it there.
    tick(soldier, 1.0f);
    soldier->updateInGroup(1.0f / 30.0f, 0);
    const Vec3 body = soldier->getAbsoluteMatrix().getRow(2);
    EXPECT_GT(dot(rifle->getFireMatrix().getRow(2), body), 0.9999f);
    EXPECT_GT(dot(body, look), 0.9999f);
}

// The AI aims at the body points of the soldier's collision geometry, while a
// bullet hits only his collision bones: a round through any point but the one
// at his feet, from 40 m on any side, must hit those bones; one passing a
// metre beside him must not. A level shot at his head hits the head bone,
// which picks the death he dies.
TEST_F(TWSoldierTest, ARoundThroughAnyBodyPointHitsHisBones)
{
    TWSoldier* soldier = createSoldier(Vec3(100, 20, 100));
    Mat4 turned;
    turned.setRotationY(35.0f);
    turned.setRow(3, soldier->getAbsolutePosition());
    soldier->setAbsoluteMatrix(turned);
    IObject* body = soldier->getSecondSkeletonPart();
    ASSERT_NE(body, nullptr);
    const Mat4 frame = body->getAbsoluteMatrix();
    ASSERT_EQ(frame.getRow(2), turned.getRow(2));
    IResponsePhysics* response = responseOf(body);
    geom::IVectorCollider* bones = response != nullptr ? response->getCollisionMesh(1) : nullptr;
    ASSERT_NE(bones, nullptr);
    auto* pointMesh = soldier->getComponent(c_iidGeometry, geom::ISkeletonCollisionMesh::c_iid);
    auto* lods = pointMesh != nullptr ? queryInterfaceAs<geom::ICollisionLods>(pointMesh) : nullptr;
    ASSERT_NE(lods, nullptr);
    ASSERT_EQ(lods->getVertexCount(), 17u);

    auto* hitMesh = static_cast<geom::ISkeletonCollisionMesh*>(
        body->getComponent(c_iidGeometry, geom::ISkeletonCollisionMesh::c_iid));
    ASSERT_NE(hitMesh, nullptr);
    int32_t hitBone = -1;
    // A shot from 40 m out along the heading (degrees about y, in the
    // soldier's frame) at a standing shooter's eye height, passing the point
    // and ending a metre beyond it.
    auto shoot = [&](const Vec3& local, float heading) {
        const float a = heading * 3.14159265f / 180.0f;
        const Vec3 target = frame.transformPoint(local);
        const Vec3 eye = frame.transformPoint(Vec3(40.0f * std::sin(a), 0.75f, 40.0f * std::cos(a)));
        Vec3 direction = target - eye;
        direction.normalize();
        Vec3 normal, position;
        float auxiliary = 0.0f, penetration = 0.0f, distance = 0.0f;
        int32_t material = -1;
        const bool hit = bones->collide(0, frame, eye, direction * 41.0f, normal, position, auxiliary,
                                        penetration, distance, &material);
        if (hit) {
            EXPECT_EQ(material, 41);
            hitMesh->getLastHit(hitBone);
        }
        return hit;
    };
    for (uint32_t i = 1; i < 17; ++i)
        for (float heading = 0.0f; heading < 360.0f; heading += 30.0f)
            EXPECT_TRUE(shoot(lods->getVertices()[i].position, heading)) << "point " << i << " from " << heading;
    // Nor may the torso narrow between the waist's and the shoulders' rings.
    for (float heading = 0.0f; heading < 360.0f; heading += 30.0f) {
        const float a = heading * 3.14159265f / 180.0f;
        for (float height : {0.2f, 0.4f, 0.6f})
            EXPECT_TRUE(shoot(Vec3(0.4f * std::cos(a), height, -0.4f * std::sin(a)), heading))
                << "flank at " << height << " from " << heading;
    }
    // A metre beside his axis at the height of each ring of points, and a metre over his head.
    for (float heading = 0.0f; heading < 360.0f; heading += 30.0f) {
        const float a = heading * 3.14159265f / 180.0f;
        const Vec3 side(std::cos(a), 0.0f, -std::sin(a));
        for (float height : {-0.6f, 0.0f, 0.8f})
            EXPECT_FALSE(shoot(side + Vec3(0.0f, height, 0.0f), heading)) << height << " from " << heading;
        EXPECT_FALSE(shoot(Vec3(0.0f, 1.8f, 0.0f), heading)) << "over his head from " << heading;
    }
    for (float heading : {0.0f, 90.0f, 180.0f}) {
        ASSERT_TRUE(shoot(Vec3(0.0f, 0.75f, 0.0f), heading));
        EXPECT_EQ(hitBone, soldierTemplate()->getHeadBone()) << heading;
        ASSERT_TRUE(shoot(Vec3(0.0f, 0.3f, 0.0f), heading));
        EXPECT_NE(hitBone, soldierTemplate()->getHeadBone()) << heading;
    }
}
