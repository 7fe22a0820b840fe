// Fire arms: the template's class registration, its 75 ObjectTemplate
// commands with their defaults and the lines it saves.
#include "SoldierTestWorld.h"

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "WorldObjTemplTW/FireArms.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::runConsole;

namespace {

class FireArmsTest : public halvo::test::SoldierWorld {
protected:
    // A fresh fire arms template of its own name, active for the console.
    FireArmsTemplate* create(const std::string& name, const std::vector<std::string>& lines = {})
    {
        runConsole("ObjectTemplate.create FireArms " + name);
        for (const std::string& line : lines)
            runConsole(line);
        return dynamic_cast<FireArmsTemplate*>(objectTemplateManager->getTemplateByName(name));
    }
};

std::string line(const std::string& text) { return runConsole(text); }

} // namespace

TEST_F(FireArmsTest, TheClassAnswersItsIdsAndTheAnimatedBundles)
{
    IBase* made = classManager->createInstance(38036, IObjectTemplate::c_iid, nullptr);
    ASSERT_NE(made, nullptr);
    auto* t = static_cast<IObjectTemplate*>(made);
    EXPECT_NE(dynamic_cast<FireArmsTemplate*>(t), nullptr);
    EXPECT_EQ(t->queryImplementation(38036), t);
    EXPECT_EQ(t->queryImplementation(38044), t);
    EXPECT_EQ(t->queryImplementation(38037), nullptr);
    t->release();
    uint32_t classId = 0;
    EXPECT_TRUE(classManager->getClassId("tovi.kov2.world.ObjectTemplate.FireArms", classId));
    EXPECT_EQ(classId, 38036u);
}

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

TEST_F(FireArmsTest, CommandsStoreTheirValues)
{
    FireArmsTemplate* t = create("Stored");
    ASSERT_NE(t, nullptr);
    line("ObjectTemplate.magType 1");
    EXPECT_EQ(line("ObjectTemplate.type"), "1");
    line("ObjectTemplate.coolDownPerSec 3");
    EXPECT_FLOAT_EQ(t->m_coolDownPerUpdate, 0.1f);
    EXPECT_EQ(line("ObjectTemplate.coolDownPerSec"), "3");
    line("ObjectTemplate.unZoomBetweenFireTime 0.5");
    EXPECT_EQ(line("ObjectTemplate.unZoomBetweenFireTime"), "1");
    EXPECT_FLOAT_EQ(t->m_unZoomBetweenFireTime, 0.5f);
    line("ObjectTemplate.setTracerTemplate Tracer Other/1/2/0");
    EXPECT_EQ(t->m_tracerTemplate, "Tracer");
    EXPECT_EQ(t->m_tracerInterval.type, CRD_NONE);
    EXPECT_EQ(t->m_tracerInterval.a, 1.0f);
    EXPECT_EQ(t->m_tracerInterval.b, 2.0f);
    line("ObjectTemplate.addFireArmsPosition 1/0/0 0/0.5/0");
    line("ObjectTemplate.addFireArmsPosition -1/0/0 0/-0.5/0");
    ASSERT_EQ(t->m_fireArmsPositions.size(), 2u);
    EXPECT_EQ(t->m_fireArmsPositions[1], Vec3(-1, 0, 0));
    EXPECT_EQ(t->m_fireArmsRotations[0], Vec3(0, 0.5f, 0));
    line("ObjectTemplate.setFireDev 3 0.5 0.1");
    EXPECT_EQ(t->m_fireDevMaximum, 3.0f);
    EXPECT_EQ(t->m_fireDevAdded, 0.5f);
    EXPECT_EQ(t->m_fireDevRecovery, 0.1f);
    line("ObjectTemplate.setCrossHairType CHTIcon");
    line("ObjectTemplate.setHudAmmoType ATIcon");
    EXPECT_NE(t->m_crossHairType, 0);
    EXPECT_NE(t->m_hudAmmoType, 0);
    // Without an animation state machine the shake state stays.
    line("ObjectTemplate.setFireCameraShakeAnimationState Shake");
    EXPECT_EQ(t->m_fireCameraShakeState, -1);
}

TEST_F(FireArmsTest, CommandsAreUnavailableForOtherTemplates)
{
    runConsole("ObjectTemplate.create Projectile NotAGun");
    EXPECT_EQ(line("ObjectTemplate.magSize"), "Unknown object or method!");
}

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
    std::string text(reinterpret_cast<const char*>(stream->getBuffer()), stream->getSize());
    for (const char* expected :
         {"ObjectTemplate.projectileTemplate Bullet\nObjectTemplate.projectilePosition 0/0/0\n"
          "ObjectTemplate.addFireArmsPosition 1/2/3 0/0/0\nObjectTemplate.magSize 30\nObjectTemplate.numOfMag 3\n"
          "ObjectTemplate.velocity 200\nObjectTemplate.magType 2\nObjectTemplate.recoilSpeed 4\n"
          "ObjectTemplate.inputFire c_PIAltFire\n",
          "ObjectTemplate.addRootSpeed 0\nObjectTemplate.setFireDev 3 0.5 0\nObjectTemplate.setHasRecoilForce 1\n"
          "ObjectTemplate.timeToNotAllowChange -1\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n---\n" << text;
}
