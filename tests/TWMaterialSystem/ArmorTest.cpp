// The armor: damage states and their events, hit-point limits, the server's
// say over damage and repair, damage levels and their effect objects,
// collision partners, water, critical and upside-down damage, the attacker's
// memory, the pool's life, and a SimpleObject living with its armor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../Engine/WorldObjTemplBase/StandInGame.h"
#include "../Engine/WorldObjTemplBase/TemplateTestWorld.h"
#include "../Engine/WorldPhysics/PhysicsWorld.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWMaterialSystem/Armor.h"
#include "support/TestSupport.h"

namespace tovi::kov2 {
// The fixture hands a module from this factory to its world; two tests further down make a second
// one for themselves.
IModule* createModule_TWMaterialSystem();
}

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::FlatTerrain;
using halvo::test::MessageCapture;
using halvo::test::c_tick;
using halvo::test::ScanningCullerModule;
using halvo::test::StandInGame;
using halvo::test::TemplateTestWorld;

namespace {

// A SimpleObject that keeps the events it receives and whether its armor was
// changing its hit points at the time.
class EventRecorder final : public SimpleObject {
public:
    using SimpleObject::SimpleObject;

    // Records first and passes the event on afterwards, so the armor's state is the one at the
    // moment the event arrived, before the base class reacts to it.
    void handleEvent(int32_t type, const void* data) override
    {
        auto* armor = static_cast<IArmor*>(findArmor(static_cast<IObject*>(this)));
        events.push_back(type);
        // False both for an object without armor and for an event that comes from elsewhere than a
        // change of hit points.
        confirmed.push_back(armor != nullptr && armor->isChangingHitPoints());
        SimpleObject::handleEvent(type, data);
    }

    std::vector<int32_t> events;
    // Grows together with events, but the tests clear only events. It can therefore hold the
    // answers of several steps while events holds those of the last one.
    std::vector<bool> confirmed;

protected:
    // Not public, so a recorder can't live on the stack or be deleted directly by a test; it goes
    // through its own release or removal.
    ~EventRecorder() override = default;
};

// The template class "Recorder" (38098), of any template class id the test
// gives it, whose objects are event recorders.
class RecorderTemplate final : public SimpleObjectTemplate {
public:
    static constexpr uint32_t c_classId = 38098;

    IObject* createObject() override { return new EventRecorder(this); }
    // Returns the field instead of the constant, so a test can pass the template off as another
    // class, such as a soldier, once it has been created.
    uint32_t getClassId() override { return classId; }

    uint32_t classId = c_classId;
};

// Makes the recorder template known to the class manager, so that createTemplate can build one
// from its class id.
class RecorderModule : public Module {
public:
    RecorderModule() : Module("TestRecorderTemplate") {}
    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(RecorderTemplate::c_classId, "test.RecorderTemplate", createClassInstance<RecorderTemplate>);
    }
};

std::string run(const std::string& line) { return TemplateTestWorld::run(line); }

// A recorder template made active, then the lines run on it.
RecorderTemplate* scripted(const std::string& name, const std::vector<std::string>& lines)
{
    // Creating the template also makes it the active one, which is why the lines can speak of
    // "ObjectTemplate". Each must return an empty text, so a misspelt property fails here and not
    // later in some number.
    auto* t = dynamic_cast<RecorderTemplate*>(objectTemplateManager->createTemplate(RecorderTemplate::c_classId, name));
    for (const std::string& line : lines)
        EXPECT_EQ(run(line), "") << line;
    return t;
}

// Gives null for an object without armor, so tests that depend on the armor being there can assert
// it.
Armor* armorOf(IObject* object)
{
    return dynamic_cast<Armor*>(static_cast<IArmor*>(object->getComponent(c_iidArmor, c_iidArmor)));
}

// The template names of the object's children, in chain order.
std::vector<std::string> childNames(IObject* object)
{
    std::vector<std::string> names;
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        names.push_back(child->getTemplate()->getName());
    return names;
}

class ArmorTest : public ::testing::Test {
protected:
    // The world is a member and so already stands when this body runs; the template manager used
    // here comes with it.
    ArmorTest() { objectTemplateManager->registerTemplateClass(RecorderTemplate::c_classId, "Recorder"); }
    // The terrain is global and would otherwise stay for the next test. This runs before the world
    // member is destroyed.
    ~ArmorTest() override { halvo::test::setTestTerrain(nullptr); }

    // Creates an object, positions it and only then calls init, so init already finds it at its
    // place. Returns null when the template does not make event recorders.
    static EventRecorder* place(IObjectTemplate* objectTemplate, const Vec3& position = Vec3(0, 5, 0))
    {
        auto* object = dynamic_cast<EventRecorder*>(objectTemplate->createObject());
        if (object != nullptr) {
            object->setAbsolutePosition(position);
            object->init();
        }
        return object;
    }

    // A tank with armor and the further lines, placed.
    static EventRecorder* tank(const std::vector<std::string>& lines, const Vec3& position = Vec3(0, 5, 0))
    {
        // The armor line comes first, so the caller's lines already speak to a template with
        // armor.
        std::vector<std::string> all = {"ObjectTemplate.hasArmor 1"};
        all.insert(all.end(), lines.begin(), lines.end());
        // The counter runs on across tests and gives each template a name of its own: Tank0, Tank1
        // and so on.
        static int count = 0;
        return place(scripted("Tank" + std::to_string(count++), all), position);
    }

    // Tests use -100 for dry land: the water then lies far below objects placed at height 5.
    static void setWater(float level) { halvo::test::setTestTerrain(new FlatTerrain(0.0f, 0, level)); }

    TemplateTestWorld world{{createModule_Engine_WorldPhysics(), createModule_TWMaterialSystem(), new RecorderModule()},
                            new ScanningCullerModule()};
};

// ---- Damage states ----

TEST_F(ArmorTest, EventsMarkEveryCrossingOfTheCriticalLine)
{
    // Stands as the current game for as long as it lives, which is why other tests declare one and
    // never mention it again.
    StandInGame game;
    EventRecorder* object =
        tank({"ObjectTemplate.criticalDamage 20", "ObjectTemplate.hitPoints 30", "ObjectTemplate.maxHitPoints 50"});
    Armor* armor = armorOf(object);
    ASSERT_NE(armor, nullptr);
    EXPECT_EQ(armor->getOwner(), object);
    EXPECT_EQ(armor->getHitPoints(), 30.0f);
    // Taking 30 as the starting value is not a crossing and must send nothing.
    EXPECT_TRUE(object->events.empty());

    struct Step {
        float hitPoints;
        std::vector<int32_t> events;
        bool critical;
    };
    // With the critical line at 20: 30 to 15 crosses it and sends 20, 15 to 10 stays below and
    // sends nothing, 10 to 25 crosses back and sends 19, 25 to 21 stays above. Events mark the
    // crossing, not the state.
    const Step steps[] = {{15, {20}, true}, {10, {}, true}, {25, {19}, false}, {21, {}, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.hitPoints);
        object->events.clear();
        armor->setHitPoints(step.hitPoints);
        EXPECT_EQ(object->events, step.events);
        EXPECT_EQ(armor->isCritical(), step.critical);
        EXPECT_EQ(object->isCriticallyDamaged(), step.critical);
    }
    // One entry for each of the two crossings: both events arrived while the armor was still
    // changing its hit points. The flag must be down again afterwards.
    EXPECT_EQ(object->confirmed, std::vector<bool>({true, true}));
    EXPECT_FALSE(armor->isChangingHitPoints());
    EXPECT_TRUE(game->explosions.empty());

    // Destruction: critical and destroyed, then the explosion at the owner.
    object->events.clear();
    armor->setHitPoints(0.0005f);
    // A remainder as small as 0.0005 counts as destroyed and becomes exactly 0. Going from 21
    // straight past the critical line sends only 21, not 20 as well, although isCritical holds
    // too.
    EXPECT_EQ(object->events, std::vector<int32_t>{21});
    EXPECT_TRUE(armor->isDestroyed());
    EXPECT_TRUE(armor->isCritical());
    EXPECT_EQ(armor->getHitPoints(), 0.0f);
    EXPECT_TRUE(object->isDestroyed());
    ASSERT_EQ(game->explosions.size(), 1u);
    // The tank's lines set no explosion values, so radius, material and damage are the defaults.
    // The owner is named as the source.
    EXPECT_EQ(game->explosions[0].center, Vec3(0, 5, 0));
    EXPECT_EQ(game->explosions[0].radius, 15.0f);
    EXPECT_EQ(game->explosions[0].material, 204);
    EXPECT_EQ(game->explosions[0].damage, 10.0f);
    EXPECT_EQ(game->explosions[0].source, object);

    // No explosion damage, no explosion.
    game->explosions.clear();
    armorOf(tank({"ObjectTemplate.explosionDamage 0"}))->setHitPoints(0);
    EXPECT_TRUE(game->explosions.empty());
}

// setMaxHitPoints cuts 200 down to 128, but setHitPoints lifts the maximum along with the points
// and knows no such limit, so 200 stands.
TEST_F(ArmorTest, MaximumIsLimitedOnlyThroughItsSetter)
{
    Armor* armor = armorOf(tank({}));
    armor->setMaxHitPoints(200);
    EXPECT_EQ(armor->getMaxHitPoints(), 128.0f);
    armor->setHitPoints(200);
    EXPECT_EQ(armor->getMaxHitPoints(), 200.0f);
}

TEST_F(ArmorTest, OnlyTheServerDamagesAndRepairs)
{
    Armor* armor = armorOf(tank({"ObjectTemplate.hitPoints 30", "ObjectTemplate.maxHitPoints 50"}));
    // No game exists yet, so neither call has an effect.
    armor->takeDamage(5);
    armor->repair(5);
    EXPECT_EQ(armor->getHitPoints(), 30.0f);
    {
        // A game that is not the server changes nothing either. The block ends it before the
        // server takes its place.
        StandInGame client(false);
        armor->takeDamage(5);
        armor->repair(5);
        EXPECT_EQ(armor->getHitPoints(), 30.0f);
    }
    StandInGame server;
    armor->takeDamage(5);
    EXPECT_EQ(armor->getHitPoints(), 25.0f);
    // 25 plus 100 stops at the maximum of 50.
    armor->repair(100);
    EXPECT_EQ(armor->getHitPoints(), 50.0f);
    // Leaves 0.0005 of 50, which is near enough to zero to destroy the armor and is rounded to
    // exactly 0.
    armor->takeDamage(49.9995f);
    EXPECT_EQ(armor->getHitPoints(), 0.0f);
    EXPECT_TRUE(armor->isDestroyed());
}

// Tries the three ways back first: damage, repair and setting the points directly. None works
// until the flag allows it.
TEST_F(ArmorTest, DestroyedArmorRisesOnlyWhenItMayBeRepaired)
{
    StandInGame server;
    EventRecorder* object = tank({"ObjectTemplate.criticalDamage 20"});
    Armor* armor = armorOf(object);
    armor->setHitPoints(0);
    armor->takeDamage(5);
    armor->repair(50);
    armor->setHitPoints(50);
    EXPECT_TRUE(armor->isDestroyed());
    EXPECT_EQ(armor->getHitPoints(), 0.0f);

    object->events.clear();
    armor->setCanBeRepairedAndDestroyed(true);
    armor->setHitPoints(50);
    // Rising to 50 passes the critical line at 20 and reports 19; the later rise from 0 to 10 ends
    // below the line and reports 20 instead.
    EXPECT_EQ(object->events, std::vector<int32_t>{19});
    EXPECT_FALSE(armor->isDestroyed());
    EXPECT_FALSE(object->isDestroyed());
    armor->setHitPoints(0);
    object->events.clear();
    armor->setHitPoints(10);
    EXPECT_EQ(object->events, std::vector<int32_t>{20});
    EXPECT_FALSE(armor->isDestroyed());
}

// ---- Damage levels ----

TEST_F(ArmorTest, EffectsShowTheLevelTheHitPointsAreIn)
{
    // The effect lines refer to these templates by name, so they are made before the tank.
    for (const char* effect : {"Smoke", "Fire", "Sparks", "Flames"})
        scripted(effect, {});
    EventRecorder* object =
        tank({"ObjectTemplate.hitPoints 12", "ObjectTemplate.maxHitPoints 12",
              "ObjectTemplate.addArmorEffect 10 Smoke 0/1/0", "ObjectTemplate.addArmorEffect 5 Fire 0/2/0",
              "ObjectTemplate.addArmorEffect 5 Sparks 1/0/0", "ObjectTemplate.addArmorEffect 2 Flames 0/0/1"});
    Armor* armor = armorOf(object);
    struct Step {
        float hitPoints;
        std::vector<std::string> effects;
    };
    // The lowest level that still covers the hit points wins, and its effects replace the previous
    // ones: 7.3 is under 10 only and smokes, 4.2 is under 5 and shows both effects of that level,
    // 0.5 is under 2 and burns. At 12 no level applies and the effects are gone.
    const Step steps[] = {{12, {}}, {7.3f, {"Smoke"}}, {4.2f, {"Fire", "Sparks"}}, {0.5f, {"Flames"}}, {12, {}}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.hitPoints);
        armor->setHitPoints(step.hitPoints);
        // The effects are compared after an update, so a test that only sets the hit points must
        // not expect new children yet.
        armor->update(c_tick);
        EXPECT_EQ(childNames(object), step.effects);
        ASSERT_EQ(armor->getEffectCount(), static_cast<int32_t>(step.effects.size()));
        int32_t i = 0;
        // The armor keeps the ids in the same order as the children hang on the object, so one
        // counter serves both.
        for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling(), ++i) {
            EXPECT_EQ(armor->getEffectId(i), child->getId());
            // Started where the template put it.
            EXPECT_EQ(static_cast<EventRecorder*>(child)->events, std::vector<int32_t>{0});
        }
    }
    armor->setHitPoints(4.2f);
    armor->update(c_tick);
    // The position is the triple of the effect line, relative to the tank: 0/2/0 stays (0, 2, 0)
    // although the tank stands at height 5.
    EXPECT_EQ(object->getFirstChild()->getPosition(), Vec3(0, 2, 0));
    EXPECT_EQ(object->getFirstChild()->getNextSibling()->getPosition(), Vec3(1, 0, 0));
}

TEST_F(ArmorTest, DestroyedLookFollowsWaterAndTheLastContact)
{
    for (const char* effect : {"Wreck", "Sunk", "Burnt"})
        scripted(effect, {});
    struct Case {
        int32_t contactMaterial; // -1: none reported
        bool inWater;
        const char* look;
    };
    // Level 0 is the general look of a wreck. Without a reported contact it is used even in water.
    // With a contact, water picks level -1; on dry land material 3 picks level -3, while material
    // 4 has no level of its own here and falls back to 0.
    const Case cases[] = {{-1, false, "Wreck"}, {-1, true, "Wreck"}, {3, true, "Sunk"}, {3, false, "Burnt"},
                          {4, false, "Wreck"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.contactMaterial) + (c.inWater ? " in water" : " dry"));
        setWater(c.inWater ? 10.0f : -100.0f);
        EventRecorder* object = tank({"ObjectTemplate.addArmorEffect 0 Wreck 0/0/0",
                                      "ObjectTemplate.addArmorEffect -1 Sunk 0/0/0",
                                      "ObjectTemplate.addArmorEffect -3 Burnt 0/0/0"});
        Armor* armor = armorOf(object);
        // -1 only marks the case in the table and is never passed to the armor.
        if (c.contactMaterial != -1)
            armor->setContactMaterial(c.contactMaterial);
        armor->setHitPoints(0);
        armor->update(c_tick);
        EXPECT_EQ(childNames(object), std::vector<std::string>{c.look});
        // Shown once: nothing changes until the armor lives again.
        armor->setContactMaterial(1);
        armor->update(c_tick);
        EXPECT_EQ(childNames(object), std::vector<std::string>{c.look});
    }
}

// The lines put 33 effects on one level. The first 32 are shown and the one left over is reported
// as an error instead of overrunning the list.
TEST_F(ArmorTest, LevelShowsAtMost32Effects)
{
    scripted("Spark", {});
    std::vector<std::string> lines(33, "ObjectTemplate.addArmorEffect 10 Spark 0/0/0");
    Armor* armor = armorOf(tank(lines));
    // Opened after the tank is built, so the error it catches comes from the update and not from
    // the template lines.
    MessageCapture capture;
    armor->update(c_tick);
    EXPECT_EQ(armor->getEffectCount(), 32);
    EXPECT_EQ(childNames(armor->getOwner()).size(), 32u);
    EXPECT_TRUE(capture.contains(DTError, "QXV: can't have more then 32 damage Effects on the same damage level"));
}

// ---- Collision partners, contacts, attacker ----

TEST_F(ArmorTest, CollisionPartnersShareOneAndDrainOldestFirst)
{
    Armor* armor = armorOf(tank({}));
    IObject* a = place(scripted("A", {}));
    IObject* b = place(scripted("B", {}));
    // Copies the shares from oldest to newest. Head equal to tail means an empty ring, so one slot
    // always stays free and the walk has to wrap at c_size.
    auto shares = [armor] {
        std::vector<float> out;
        const ArmorCollisionPartners& ring = armor->getCollisionPartners();
        for (int32_t i = ring.head; i != ring.tail; i = (i + 1) % ArmorCollisionPartners::c_size)
            out.push_back(ring.entries[i].share);
        return out;
    };
    // A new partner gets what is missing to a total of 1, and time drains the oldest first. So a
    // starts with 1.0 and has 0.6 after 0.4 seconds; b gets the remaining 0.4. The next 0.7
    // seconds use up a and take 0.1 from b, leaving 0.3.
    armor->addCollisionPartner(a);
    EXPECT_EQ(shares(), std::vector<float>{1.0f});
    armor->update(0.4f);
    ASSERT_EQ(shares().size(), 1u);
    EXPECT_FLOAT_EQ(shares()[0], 0.6f);
    armor->addCollisionPartner(b);
    ASSERT_EQ(shares().size(), 2u);
    EXPECT_FLOAT_EQ(shares()[1], 0.4f);
    armor->update(0.7f);
    ASSERT_EQ(shares().size(), 1u);
    EXPECT_FLOAT_EQ(shares()[0], 0.3f);
    EXPECT_FALSE(armor->isCollisionPartner(a));
    EXPECT_TRUE(armor->isCollisionPartner(b));
    // The ring keeps the newest fifteen.
    for (int i = 0; i < 16; ++i)
        armor->addCollisionPartner(a);
    // Sixteen additions are one more than fit, so b and the oldest a are pushed out. Repeated
    // additions of the same partner are not merged.
    EXPECT_EQ(shares().size(), 15u);
    EXPECT_FALSE(armor->isCollisionPartner(b));
    armor->clearCollisionPartners();
    EXPECT_TRUE(shares().empty());
}

// A partner freed within its second is no partner any more: a new object
// made in its place (objects share one pool) still takes its first hit.
TEST_F(ArmorTest, FreedCollisionPartnerMatchesNoNewObject)
{
    Armor* armor = armorOf(tank({}));
    IObject* gone = place(scripted("Gone", {}));
    armor->addCollisionPartner(gone);
    ASSERT_TRUE(armor->isCollisionPartner(gone));
    // Removal only queues the object. Processing the list is what frees it, and it must happen
    // before the next object is made, or the memory could not be used again.
    gone->removeFromWorld();
    objectManager->processRemovalList();
    IObject* next = place(scripted("Next", {}));
    // Comparing bare addresses could mistake the new object for the old one, and its first
    // collision would then be ignored.
    EXPECT_FALSE(armor->isCollisionPartner(next));
    armor->addCollisionPartner(next);
    EXPECT_TRUE(armor->isCollisionPartner(next));
}

TEST_F(ArmorTest, ContactsAndAttackersAreRememberedForAWhile)
{
    // Keeps real water away, so that isInWater can only come from the reported contact.
    setWater(-100.0f);
    Armor* armor = armorOf(tank({}));
    // Material 3 counts as a small one and 20 does not: the last contact moves on to 20 while the
    // small one stays at 3.
    armor->setContactMaterial(3);
    armor->setContactMaterial(20);
    EXPECT_EQ(armor->getContactMaterial(), 20);
    EXPECT_EQ(armor->getSmallContactMaterial(), 3);
    // A water contact counts at the next update, and only for that one while the body moves.
    armor->setContactMaterial(1);
    EXPECT_FALSE(armor->isInWater());
    armor->update(c_tick);
    EXPECT_TRUE(armor->isInWater());
    armor->update(c_tick);
    EXPECT_FALSE(armor->isInWater());

    armor->setAttacker(5);
    armor->setTeamKillFlag(false);
    // -1 means no attacker and does not overwrite the one remembered.
    armor->setAttacker(-1);
    EXPECT_EQ(armor->getAttacker(), 5);
    // Still known after 1.9 seconds and forgotten after 2.1. The team kill flag returns to true
    // together with it.
    armor->update(1.9f);
    EXPECT_EQ(armor->getAttacker(), 5);
    armor->update(0.2f);
    EXPECT_EQ(armor->getAttacker(), -1);
    EXPECT_TRUE(armor->getTeamKillFlag());

    // Heights climb while out of contact; a contact restarts them.
    armor->setPeakHeight(2.0f);
    // The tank stands at height 5, so the peak rises from 2 to 5. With a contact reported the same
    // update leaves the peak at 1.
    armor->update(c_tick);
    EXPECT_EQ(armor->getPeakHeight(), 5.0f);
    armor->setPeakHeight(1.0f);
    armor->setInContact();
    armor->update(c_tick);
    EXPECT_EQ(armor->getPeakHeight(), 1.0f);

    // A destroyed armor takes no new contacts or attackers.
    armor->setHitPoints(0);
    armor->setContactMaterial(7);
    armor->setAttacker(9);
    // Still the water contact from above, because 7 came after the destruction.
    EXPECT_EQ(armor->getContactMaterial(), 1);
    EXPECT_EQ(armor->getAttacker(), -1);
}

// ---- Damage of the environment ----

// Tick times (seconds since the start) at which the server was asked for damage.
std::vector<float> damageTimes(Armor* armor, StandInGame& game, float seconds, float dt, float start = 0.0f)
{
    std::vector<float> times;
    // Hits from an earlier call on the same game are skipped, so the times belong to this run
    // alone.
    size_t seen = game->damages.size();
    // Rounded to the nearest whole number, since the division may end just below it. Times are
    // then computed as i times dt rather than summed up, which keeps quarter seconds exact enough
    // to compare with ==.
    int ticks = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 1; i <= ticks; ++i) {
        armor->update(dt);
        for (; seen < game->damages.size(); ++seen)
            times.push_back(start + static_cast<float>(i) * dt);
    }
    return times;
}

TEST_F(ArmorTest, WaterDamageComesAfterTheDelayThenEverySecond)
{
    // The delay of 3 is exactly 0 at 3.0 and falls below it at 3.25. The following second is used
    // up at 4.25 and hits at 4.5, then again at 5.75. So hits lie 1.25 seconds apart with these
    // ticks, not 1.
    StandInGame game;
    setWater(10.0f);
    Armor* armor = armorOf(tank({"ObjectTemplate.damageFromWater 1", "ObjectTemplate.waterDamageDelay 3",
                                 "ObjectTemplate.hpLostWhileDamageFromWater 5"}));
    // Ticks of a quarter second: the timer must fall below 0 for a hit.
    EXPECT_EQ(damageTimes(armor, game, 6.0f, 0.25f), (std::vector<float>{3.25f, 4.5f, 5.75f}));
    // The armor takes nothing off by itself here: it asks the game, naming its owner, and -1 says
    // that nobody attacked.
    for (const auto& damage : game->damages) {
        EXPECT_EQ(damage.damage, 5.0f);
        EXPECT_EQ(damage.object, armor->getOwner());
        EXPECT_EQ(damage.attacker, -1);
    }
    // Out of the water the delay starts anew.
    setWater(-100.0f);
    // Two dry seconds bring no hit and restore the full delay, so the next hit again comes 3.25
    // seconds after the water returns.
    EXPECT_TRUE(damageTimes(armor, game, 2.0f, 0.25f).empty());
    setWater(10.0f);
    EXPECT_EQ(damageTimes(armor, game, 3.5f, 0.25f), std::vector<float>{3.25f});
}

TEST_F(ArmorTest, DeepWaterDamageNeedsTheDepth)
{
    // The owner is at 5 and the level is -2, so the water must stand above 7: 6.0 is too shallow
    // and 7.5 is deep enough.
    StandInGame game;
    setWater(6.0f);
    Armor* armor = armorOf(tank({"ObjectTemplate.damageFromDeepWater 1", "ObjectTemplate.deepWaterLevel -2",
                                 "ObjectTemplate.deepWaterDamageDelay 1", "ObjectTemplate.hpLostWhileDamageFromDeepWater 3"}));
    // Deep means water above the owner's height less the level: here 2 m over the owner at 5.
    EXPECT_TRUE(damageTimes(armor, game, 2.0f, 0.25f).empty());
    setWater(7.5f);
    // A delay of 1 second falls below 0 at 1.25, and the second that follows at 2.5, which is just
    // the last tick of this run.
    EXPECT_EQ(damageTimes(armor, game, 2.5f, 0.25f), (std::vector<float>{1.25f, 2.5f}));
    EXPECT_EQ(game->damages[0].damage, 3.0f);
}

TEST_F(ArmorTest, CriticalDamageArrivesOncePerGatheredSecond)
{
    StandInGame game;
    // Switches on the warning per hit that the test reads further down.
    game->debugDamage = true;
    // 15 hit points are already below the line of 20, so the loss starts with the first update.
    EventRecorder* object = tank({"ObjectTemplate.criticalDamage 20", "ObjectTemplate.hitPoints 15",
                                  "ObjectTemplate.hpLostWhileCriticalDamage 2"});
    Armor* armor = armorOf(object);
    MessageCapture capture;
    // The extra 0.2 seconds leave room for each hit to come a tick late; a fourth would need
    // another full second.
    EXPECT_EQ(damageTimes(armor, game, 3.2f, c_tick).size(), 3u);
    // Twice the gathered time, which may pass a second by a tick.
    for (const auto& damage : game->damages) {
        // The loss is 2 per second. A hit covers at least one second and at most about one tick
        // more, so it lies between 2 and 2 plus twice the tick.
        EXPECT_GE(damage.damage, 2.0f - 1e-5f);
        EXPECT_LT(damage.damage, 2.0f + 2.5f * c_tick);
    }
    std::vector<std::string> warnings = capture.texts(DTWarning);
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0], "QXV: Critical damage : 2 : " + object->getTemplate()->getName());

    // Soldiers take none; neither does a client.
    game->damages.clear();
    auto* soldier = scripted("Soldier", {"ObjectTemplate.hasArmor 1", "ObjectTemplate.criticalDamage 20",
                                         "ObjectTemplate.hitPoints 15"});
    // Set before the object is made, so the armor meets a soldier from the start.
    soldier->classId = c_templateClassSoldier;
    EXPECT_TRUE(damageTimes(armorOf(place(soldier)), game, 2.0f, c_tick).empty());
    // The same armor that was hit before now gets nothing, since only the server deals this
    // damage.
    game->server = false;
    EXPECT_TRUE(damageTimes(armor, game, 2.0f, c_tick).empty());
}

// One situation of the upside-down test: extra template lines, the pose and motion of the object,
// and the number of hits expected within two seconds.
struct UpsideCase {
    const char* what;
    std::vector<std::string> lines;
    float height;
    bool upsideDown;
    bool atRest;
    bool inContact;
    size_t damages;
};

// A hit needs the object turned over, near the ground, and either at rest or in contact, as well
// as a physics node and a loss above 0. Each case leaves out one of these or shows that the rest
// is enough.
TEST_F(ArmorTest, UpsideDownNearTheGroundCostsHitPoints)
{
    setWater(-100.0f);
    const UpsideCase cases[] = {
        {"upright at rest", {}, 0.5f, false, true, false, 0},
        {"upside down at rest", {}, 0.5f, true, true, false, 2},
        {"upside down moving", {}, 0.5f, true, false, false, 0},
        {"upside down moving in contact", {}, 0.5f, true, false, true, 2},
        {"upside down in the air", {}, 10.0f, true, true, false, 0},
        {"upside down without a node", {"ObjectTemplate.isBundable 0"}, 0.5f, true, true, false, 0},
        {"no upside-down damage", {"ObjectTemplate.hpLostWhileUpSideDown 0"}, 0.5f, true, true, false, 0},
    };
    for (const UpsideCase& c : cases) {
        SCOPED_TRACE(c.what);
        StandInGame game;
        std::vector<std::string> lines = c.lines;
        // Added to each case, so only the case with isBundable 0 ends up without a physics node.
        lines.push_back("ObjectTemplate.hasMobilePhysics 1");
        EventRecorder* object = tank(lines);
        halvo::test::attachGeometry(object, 1.0f);
        Mat4 placement;
        placement.setIdentity();
        if (c.upsideDown) {
            // Turning over two rows is half a turn around the x axis. Negating only the up row
            // would mirror the object instead of rotating it.
            placement.setRow(1, Vec3(0, -1, 0));
            placement.setRow(2, Vec3(0, 0, -1));
        }
        placement.setRow(3, Vec3(0, c.height, 0));
        object->setAbsoluteMatrix(placement);
        // The case without a node passes through here as well, so the pointer has to be checked.
        if (IPhysicsNode* node = physicsNodeOf(object); node != nullptr && c.atRest)
            node->putToRest();
        Armor* armor = armorOf(object);
        MessageCapture capture;
        // Eight quarter seconds make two seconds, which is where the two expected hits come from.
        // The contact is reported anew before each update.
        for (int i = 0; i < 8; ++i) {
            if (c.inContact)
                armor->setInContact();
            armor->update(0.25f);
        }
        ASSERT_EQ(game->damages.size(), c.damages);
        for (const auto& damage : game->damages)
            EXPECT_EQ(damage.damage, 1.0f);
        EXPECT_TRUE(capture.texts(DTError).empty());
        // The missing node is reported once, not at each of the eight updates.
        bool withoutNode = physicsNodeOf(object) == nullptr;
        EXPECT_EQ(capture.texts(DTDebug), withoutNode ? std::vector<std::string>{"No physicsNodeComp!"}
                                                      : std::vector<std::string>{});
    }
}

// ---- Pool and class ----

TEST_F(ArmorTest, PoolOutlivesItsLastArmor)
{
    // Releasing the pool while an armor is in use only marks it as finished. It stays until that
    // armor goes, but gives out no new ones in the meantime.
    ArmorDamageLevels levels;
    IArmor* kept = makeArmor(levels);
    ASSERT_NE(kept, nullptr);
    releaseArmorPool();
    // The armor left works on and no new one is made.
    EXPECT_TRUE(armorPoolExists());
    kept->setHitPoints(3);
    EXPECT_EQ(kept->getHitPoints(), 3.0f);
    MessageCapture capture;
    EXPECT_EQ(makeArmor(levels), nullptr);
    EXPECT_TRUE(capture.contains(DTError, "mem err"));
    // The last armor takes the pool with it, so a new pool must be created before another armor
    // can be made.
    kept->release();
    EXPECT_FALSE(armorPoolExists());
    createArmorPool();
    IArmor* again = makeArmor(levels);
    ASSERT_NE(again, nullptr);
    again->release();
}

// The maker and the pool are shared, so shutting down a second module object ends them for the
// world's own module too. The armor of a living object must outlast that.
TEST_F(ArmorTest, ModuleShutdownLeavesArmorsOfLiveObjects)
{
    EventRecorder* object = tank({"ObjectTemplate.hitPoints 30"});
    IModule* module = createModule_TWMaterialSystem();
    module->shutdown();
    module->release();
    // The maker is gone, the object's armor stays until the object goes.
    EXPECT_EQ(getArmorMaker(), nullptr);
    EXPECT_EQ(armorOf(object)->getHitPoints(), 30.0f);
    // This was the last armor, so its end also frees the pool that the shutdown had to leave
    // standing.
    object->destroy();
    EXPECT_FALSE(armorPoolExists());
}

// An armor made through the class manager gets no damage levels and reports that as an error, yet
// it is a real object: it answers its own interface, shows no effects, and an update has to cope
// with the missing levels.
TEST_F(ArmorTest, ClassIdMakesALeftoverWithoutLevels)
{
    std::vector<ClassInfo> classes;
    IModule* module = createModule_TWMaterialSystem();
    module->getClasses(classes);
    module->release();
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].classId, 50341u);
    EXPECT_EQ(classes[1].classId, 50351u);

    MessageCapture capture;
    auto* armor = static_cast<IArmor*>(classManager->createInstance(50341, IArmor::c_iid, nullptr));
    ASSERT_NE(armor, nullptr);
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"QXV: Not in use any more!"});
    EXPECT_EQ(armor->queryInterface(50340), armor);
    EXPECT_EQ(armor->queryInterface(50350), nullptr);
    EXPECT_EQ(dynamic_cast<Armor*>(armor)->getEffectCount(), 0);
    armor->update(c_tick);
    armor->release();
}

// ---- A SimpleObject and its armor ----

TEST_F(ArmorTest, ObjectDamageAndRepairGoThroughItsArmor)
{
    // 30 less 20 is 10, below the line of 20, and sends 20; plus 25 is 35 and sends 19; a change
    // of 0 does nothing; less 100 destroys it and sends 21. The events are never cleared, so the
    // list at the end covers the object's whole life.
    StandInGame game;
    EventRecorder* object = tank({"ObjectTemplate.criticalDamage 20", "ObjectTemplate.hitPoints 30",
                                  "ObjectTemplate.maxHitPoints 40", "ObjectTemplate.hasCollisionPhysics 1",
                                  "ObjectTemplate.noCollisionAsDestroyed 1"});
    Armor* armor = armorOf(object);
    object->changeHitPoints(-20);
    EXPECT_EQ(armor->getHitPoints(), 10.0f);
    EXPECT_TRUE(object->isCriticallyDamaged());
    object->changeHitPoints(25);
    EXPECT_EQ(armor->getHitPoints(), 35.0f);
    EXPECT_FALSE(object->isCriticallyDamaged());
    object->changeHitPoints(0);
    EXPECT_EQ(armor->getHitPoints(), 35.0f);
    EXPECT_NE(object->getFlags() & OFCollidable, 0u);
    object->changeHitPoints(-100);
    EXPECT_TRUE(object->isDestroyed());
    // The flag goes because the template says noCollisionAsDestroyed; it was still set just before
    // the last change.
    EXPECT_EQ(object->getFlags() & OFCollidable, 0u);
    EXPECT_EQ(object->events, (std::vector<int32_t>{20, 19, 21}));
}

// Two identical contacts without an update between them. The second is still answered with true,
// but the rock is already a partner, so the game hears of one collision only.
TEST_F(ArmorTest, CollisionDamagesOncePerPartner)
{
    StandInGame game;
    EventRecorder* object = tank({"ObjectTemplate.material 3"});
    IObject* rock = place(scripted("Rock", {}));
    Vec3 velocity(0, -3, 0), normal(0, 1, 0), offset(0, -1, 0);
    EXPECT_TRUE(object->handleCollision(rock, &velocity, &normal, &offset, 3, 8));
    EXPECT_TRUE(object->handleCollision(rock, &velocity, &normal, &offset, 3, 8));
    ASSERT_EQ(game->collisions.size(), 1u);
    // The other object comes first with its material 8, the armored one second with its own
    // material 3. The armor remembers the other's material as its contact.
    EXPECT_EQ(game->collisions[0].first, rock);
    EXPECT_EQ(game->collisions[0].second, object);
    EXPECT_EQ(game->collisions[0].firstMaterial, 8);
    EXPECT_EQ(game->collisions[0].secondMaterial, 3);
    Armor* armor = armorOf(object);
    EXPECT_EQ(armor->getContactMaterial(), 8);
    EXPECT_EQ(armor->getPeakHeight(), 5.0f);
    EXPECT_FALSE(object->isDeathTimerArmed());

    // A contact of a destroyed object starts its death timer at once.
    armor->setHitPoints(0);
    // Ground contact has no partner object, so null is passed. It counts as a new collision even
    // though the object is already destroyed.
    object->handleCollision(nullptr, &velocity, &normal, &offset, 3, 2);
    EXPECT_TRUE(object->isDeathTimerArmed());
    EXPECT_EQ(game->collisions.size(), 2u);
}

// With resetWhenRemoved the end of the death timer restores the object instead of removing it.
TEST_F(ArmorTest, ObjectResetWhenRemovedComesBackWhole)
{
    StandInGame game;
    EventRecorder* object = tank({"ObjectTemplate.criticalDamage 20", "ObjectTemplate.hitPoints 30",
                                  "ObjectTemplate.maxHitPoints 40", "ObjectTemplate.resetWhenRemoved 1",
                                  "ObjectTemplate.timeToLiveAfterDeath 1"});
    Armor* armor = armorOf(object);
    armor->setHitPoints(0);
    EXPECT_TRUE(object->isDestroyed());
    // Armed on the first update, then 1 s counted down; below 0 it resets.
    for (int i = 0; i < 6; ++i)
        objectManager->updateGroup(0.25f, 0, 3);
    // Six updates of 0.25 are the fewest that do it: one arms the timer, four bring it from 1 to
    // 0, and the sixth takes it below.
    EXPECT_FALSE(object->isDestroyed());
    EXPECT_FALSE(object->isCriticallyDamaged());
    EXPECT_FALSE(object->isDeathTimerArmed());
    EXPECT_EQ(object->getDeathTimer(), 1.0f);
    // Comes back with the maximum of 40, not with the 30 it started with, and the game is never
    // told of a removal.
    EXPECT_EQ(armor->getHitPoints(), 40.0f);
    EXPECT_TRUE(game->removed.empty());
}

} // namespace
