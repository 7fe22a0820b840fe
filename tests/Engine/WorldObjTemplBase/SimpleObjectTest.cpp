// SimpleObject: what it takes from its template when it is built, the
// crates of the script proof falling under the world tick, the death timer
// and fade, collisions without armor, events and sound.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../WorldPhysics/PhysicsWorld.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/IGeometryAlpha.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Engine/WorldObjTemplBase/TemplateSettings.h"
#include "Engine/WorldObject/WorldServices.h"
#include "Engine/WorldObjTemplFx/DecalManager.h"
#include "StandInGame.h"
#include "TemplateTestWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::ScanningCullerModule;
using halvo::test::StandInGame;
using halvo::test::TemplateTestWorld;

namespace {

using halvo::test::c_dt;

using halvo::test::run;

// A SimpleObject template made active, then the lines run on it.
SimpleObjectTemplate* scripted(const std::string& name, const std::vector<std::string>& lines)
{
    SimpleObjectTemplate* t = TemplateTestWorld::simple(name);
    // A line that fails is reported with its own text but does not stop the lines after it, so the
    // returned template may be only partly set up when the test goes on.
    for (const std::string& line : lines)
        EXPECT_EQ(run(line), "") << line;
    return t;
}

// A template of another class whose objects are SimpleObjects (the game's
// projectiles and soldiers, as the world tells them apart).
class ClassTemplate final : public SimpleObjectTemplate {
public:
    explicit ClassTemplate(uint32_t classId) : m_classId(classId) {}
    // The world tells objects apart by this id, so one C++ class can stand for several kinds of
    // template.
    uint32_t getClassId() override { return m_classId; }

private:
    uint32_t m_classId;
};

// Holds a ClassTemplate for the test; it outlives the objects made from it
// only if they are destroyed first.
class HeldTemplate {
public:
    explicit HeldTemplate(uint32_t classId, const std::string& name) : m_template(new ClassTemplate(classId))
    {
        m_template->setName(name);
    }
    ~HeldTemplate()
    {
        // The world is emptied before the reference is given up, because objects still call their
        // template while they are destroyed. This takes every object in the world, not only those
        // of this template, so with two holders the first one to go clears the objects of both.
        objectManager->clearWorld();
        m_template->release();
    }
    // A copy would release the same template a second time in its destructor, so copying is ruled
    // out.
    HeldTemplate(const HeldTemplate&) = delete;
    HeldTemplate& operator=(const HeldTemplate&) = delete;
    ClassTemplate* operator->() { return m_template; }
    ClassTemplate* get() { return m_template; }

private:
    ClassTemplate* m_template;
};

// A counted thing that answers one interface id.
class Marker final : public RefCounted<IBase> {
public:
    explicit Marker(uint32_t iid) : m_iid(iid) {}
    // The pointer is returned without taking a reference; other ids fall through to the base
    // class.
    IBase* queryInterface(uint32_t iid) override { return iid == m_iid ? this : RefCounted::queryInterface(iid); }

private:
    uint32_t m_iid;
};

// Puts a bare component under the id, for tests that only ask whether a component is present or
// has been removed.
void attachMarker(IObject* object, uint32_t iid)
{
    auto* marker = new Marker(iid);
    object->setComponent(iid, marker);
    // Drops the reference from creation, so the object is the one that keeps the marker alive and
    // the marker goes when the object lets go of the component.
    marker->release();
}

// A mesh geometry that keeps the alphas it is given; like a mesh instance
// it answers the mesh instance id with its geometry layout.
class FadingGeometry final : public halvo::test::UndrawnGeometry<> {
public:
    IBase* queryInterface(uint32_t iid) override
    {
        return iid == geom::c_iidStandardMeshInstance ? asComponent() : UndrawnGeometry::queryInterface(iid);
    }
    const BoundingBox* getBoundingBox() override { return &box; }
    float getRadius() override { return 1.0f; }
    void setTransform(const Mat4*) override {}
    // Values are kept in call order and widened to int, so a whole fade can be compared with a
    // plain list of numbers.
    void setAlpha(uint8_t alpha) override { alphas.push_back(alpha); }

    BoundingBox box;
    std::vector<int> alphas;
};

// Sound objects and scripts that write what is done with them into one log.
std::vector<std::string>& soundLog()
{
    // One log is shared by all sounds and lives as long as the program, so a test has to clear it
    // before the steps it wants to check.
    static std::vector<std::string> log;
    return log;
}

class NamedScript final : public SoundScript {
public:
    explicit NamedScript(std::string name) : m_name(std::move(name)) {}
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
};

// The script's name is the path it was loaded from, which lets the log show which path each added
// script came from.
SoundScript* loadNamedScript(const std::string& path) { return new NamedScript(path); }

class LoggingSound final : public SoundObject {
public:
    // Logging the deletion shows when a sound goes in relation to its successor being filled and
    // started.
    ~LoggingSound() override { soundLog().push_back("deleted"); }
    void addScript(SoundScript* script) override
    {
        // The cast relies on loadNamedScript being the installed loader, since that is what makes
        // every script here a NamedScript.
        soundLog().push_back("add " + (script != nullptr ? static_cast<NamedScript*>(script)->name() : "null"));
    }
    void attach(IObject* object) override { soundLog().push_back(object != nullptr ? "attach" : "attach null"); }
    void start() override { soundLog().push_back("start"); }
    void stop() override { soundLog().push_back("stop"); }
    void restart() override { soundLog().push_back("restart"); }
    void setParameter(int32_t index, float value) override
    {
        // std::to_string writes a float with six decimals, so 0.5 is logged as 0.500000.
        soundLog().push_back("parameter " + std::to_string(index) + " " + std::to_string(value));
    }
    void attachToListener() override { soundLog().push_back("listener"); }
};

SoundObject* makeLoggingSound() { return new LoggingSound(); }

// Gives a vector in the console's notation with slashes, such as 20/42.8805/0, so positions are
// compared as rounded text and not bit by bit.
std::string text(const Vec3& v)
{
    std::string out;
    ConsoleType<Vec3>::format(out, v);
    return out;
}

// One world tick as the game runs it: objects, physics, collision.
void worldTick(float dt = c_dt)
{
    // The order matters: objects and physics nodes move first, then the cullers are brought up to
    // date, and the response manager comes last, so that collisions are looked for at this tick's
    // positions.
    objectManager->updateGroup(dt, 0, 3);
    physicsNodeManager->update(dt, nullptr, nullptr);
    responsePhysicsManager->requestNewQuery();
    objectManager->updateCullers();
    responsePhysicsManager->newCheckRound();
    responsePhysicsManager->update(dt, nullptr);
}

class SimpleObjectTest : public ::testing::Test {
protected:
    // The destructor body runs before the members are destroyed, so the test terrain is withdrawn
    // while the world still exists, and no later test inherits it.
    ~SimpleObjectTest() override { halvo::test::setTestTerrain(nullptr); }

    // A new object of the template, placed and initialised.
    static SimpleObject* place(IObjectTemplate* objectTemplate, const Vec3& position)
    {
        // The result is null when no object was made or when it is not a SimpleObject. The
        // position is set before init, so initialisation already sees the object where it belongs.
        auto* object = dynamic_cast<SimpleObject*>(objectTemplate->createObject());
        if (object != nullptr) {
            object->setAbsolutePosition(position);
            object->init();
        }
        return object;
    }

    // GoogleTest builds a new fixture for each test, so every test starts with its own world and
    // several tests can each have a template named Crate.
    TemplateTestWorld world{{createModule_Engine_WorldPhysics()}, new ScanningCullerModule()};
};

// ---- Construction ----

struct BuildCase {
    std::vector<std::string> lines;
    // Every bit of flagsSet must be on and every bit of flagsClear off after the object is built.
    // A flag named in neither mask is not checked, so a row states only what its script lines are
    // meant to decide.
    uint32_t flagsSet;
    uint32_t flagsClear;
    bool destroyed;
    bool hasNode;
};

TEST_F(SimpleObjectTest, TakesItsStateAndFlagsFromTheTemplate)
{
    // The rows differ from the bare template by one setting or a pair. Mobile and collision
    // physics together give a collidable, dynamic object outside the update list, while being
    // destroyed or having armor puts an object on it. Without isBundable the object gets no
    // physics node, yet it still has a response.
    const BuildCase cases[] = {
        {{}, 0, OFCollidable | OFInUpdateList | OFDynamic | OFHasDynamicShadow, false, true},
        {{"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.hasCollisionPhysics 1"},
         OFCollidable | OFDynamic, OFInUpdateList, false, true},
        {{"ObjectTemplate.hasDynamicShadow 1"}, OFHasDynamicShadow, OFCollidable, false, true},
        {{"ObjectTemplate.destroyed 1"}, OFInUpdateList, 0, true, true},
        {{"ObjectTemplate.hasArmor 1"}, OFInUpdateList, 0, false, true},
        {{"ObjectTemplate.isBundable 0"}, 0, OFDynamic, false, false},
    };
    int n = 0;
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(n);
        // The trace has already taken the number before it is raised, so the trace 2 belongs to
        // template T2.
        SimpleObjectTemplate* t = scripted("T" + std::to_string(n++), c.lines);
        MessageCapture capture;
        SimpleObject* object = place(t, Vec3(0, 10, 0));
        ASSERT_NE(object, nullptr);
        // Comparing with the mask itself demands all of its bits; a mere non-zero test would pass
        // with one of them. A mask of 0 makes this check hold for any object.
        EXPECT_EQ(object->getFlags() & c.flagsSet, c.flagsSet);
        EXPECT_EQ(object->getFlags() & c.flagsClear, 0u);
        EXPECT_EQ(object->isDestroyed(), c.destroyed);
        EXPECT_EQ(object->isCriticallyDamaged(), c.destroyed);
        EXPECT_EQ(physicsNodeOf(object) != nullptr, c.hasNode);
        EXPECT_NE(responseOf(object), nullptr);
        // This checks both directions: the error has to appear when the node is missing and must
        // not appear when there is one.
        EXPECT_EQ(capture.contains(DTError, "Should not set PhysicsComponent but PhysicsNodeComponent!"), !c.hasNode);
        // These are the starting values for a template that sets no time of its own. Even the
        // object built as destroyed starts with an unarmed timer, because arming is left to its
        // first update.
        EXPECT_EQ(object->getDeathTimer(), 10.0f);
        EXPECT_FALSE(object->isDeathTimerArmed());
        EXPECT_EQ(object->getFadeLevel(), 255);
    }
}

TEST_F(SimpleObjectTest, DecalEmittersGetADecalSetTheObjectOwns)
{
    SimpleObjectTemplate* plain = scripted("Plain", {});
    SimpleObjectTemplate* marked = scripted("Marked", {"ObjectTemplate.hasDecalEmitter 1"});
    // Without a decal manager (a server) no object gets a set.
    EXPECT_EQ(place(marked, Vec3())->getComponent(c_iidDecalEmitter, c_iidDecalEmitter), nullptr);
    // Nothing hands the manager to the objects; its existence is enough for those built from now
    // on. The same marked template gave no set a moment ago, so what counts is the manager at the
    // time the object is built.
    RefPtr<DecalManager> decals(new DecalManager());
    EXPECT_EQ(place(plain, Vec3())->getComponent(c_iidDecalEmitter, c_iidDecalEmitter), nullptr);
    SimpleObject* object = place(marked, Vec3(0, 10, 0));
    auto* set = queryInterfaceAs<IDecalSet>(object->getComponent(c_iidDecalEmitter, c_iidDecalEmitter));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getOwner(), object);
    // One set in total shows that neither the plain object nor the marked one built before the
    // manager has added any.
    EXPECT_EQ(decals->getDecalSets().size(), 1u);
}

TEST_F(SimpleObjectTest, CopiesMaterialAndFrequencyAndReportsWhatItCannotMake)
{
    SimpleObjectTemplate* t = scripted("Barrel", {"ObjectTemplate.material 7", "ObjectTemplate.physicsFrequency 3",
                                                   "ObjectTemplate.timeToLiveAfterDeath 4",
                                                   "ObjectTemplate.geometry barrel_m1", "ObjectTemplate.networkableInfo BarrelInfo"});
    // The whole list of warnings is compared below, so the missing networkable has to pass without
    // a warning, while the missing geometry is reported exactly once.
    MessageCapture capture;
    SimpleObject* object = place(t, Vec3());
    EXPECT_EQ(object->getMaterial(), 7);
    EXPECT_EQ(object->getPhysicsFrequency(), 3);
    EXPECT_EQ(object->getDeathTimer(), 4.0f);
    // No geometry manager and no networkable info manager exist here: the object goes without.
    EXPECT_EQ(capture.texts(DTWarning),
              std::vector<std::string>{"Couldn't create geometry \"barrel_m1\" when creating object of template \"Barrel\""});
    EXPECT_EQ(object->getComponent(c_iidGeometry, c_iidGeometry), nullptr);
    EXPECT_EQ(object->getComponent(c_iidNetworkable, c_iidNetworkable), nullptr);
}

TEST_F(SimpleObjectTest, DestroyedObjectLeavesTheManagers)
{
    SimpleObjectTemplate* t = scripted("Crate", {"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.hasCollisionPhysics 1"});
    SimpleObject* object = place(t, Vec3(0, 50, 0));
    // Node and response are fetched while the object is alive, because it can no longer be asked
    // for them once it is destroyed.
    IPhysicsNode* node = physicsNodeOf(object);
    IResponsePhysics* response = responseOf(object);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(response, nullptr);
    // The extra references keep both parts readable after the object has gone; without them the
    // list fields checked below would be read from freed memory.
    node->addRef();
    response->addRef();
    // A set list position or list link means that the manager has the part in its list, so both
    // must be set before destruction and null after it.
    EXPECT_NE(node->m_listPosition, nullptr);
    EXPECT_NE(response->m_listLinks.list, nullptr);
    object->destroy();
    EXPECT_EQ(node->m_listPosition, nullptr);
    EXPECT_EQ(response->m_listLinks.list, nullptr);
    // Only the references taken here are left.
    EXPECT_EQ(node->release(), 0);
    // release returns the count that is left, so 0 means that neither the object nor a manager
    // still held a reference.
    EXPECT_EQ(response->release(), 0);
    // A full tick afterwards lets the managers walk their lists once more, where an entry left
    // behind would be touched.
    worldTick();
}

TEST_F(SimpleObjectTest, ScriptedCratesFallForOneSecond)
{
    ASSERT_NE(TemplateTestWorld::simple("Crate"), nullptr);
    // The template just made is still the active one, so these lines apply to Crate.
    run("ObjectTemplate.hasMobilePhysics 1");
    run("ObjectTemplate.hasCollisionPhysics 1");
    IObjectTemplate* crate = objectTemplateManager->getTemplateByName("Crate");
    std::vector<SimpleObject*> crates;
    for (const Vec3& at : {Vec3(0, 50, 0), Vec3(20, 50, 0), Vec3(0, 50, 20)})
        crates.push_back(place(crate, at));
    // The crates stand at least 20 apart and fall freely. In 30 ticks each drops 50 - 42.8805 =
    // 7.1195, and x and z must stay as they were placed.
    for (int i = 0; i < 30; ++i)
        worldTick();
    EXPECT_EQ(text(crates[0]->getAbsolutePosition()), "0/42.8805/0");
    EXPECT_EQ(text(crates[1]->getAbsolutePosition()), "20/42.8805/0");
    EXPECT_EQ(text(crates[2]->getAbsolutePosition()), "0/42.8805/20");
}

TEST_F(SimpleObjectTest, TemplateModuleEmptiesTheWorldBeforeItsTemplatesGo)
{
    SimpleObjectTemplate* t = scripted("Crate", {"ObjectTemplate.hasMobilePhysics 1"});
    place(t, Vec3(0, 50, 0));
    place(t, Vec3(5, 50, 0));
    // Objects call their template as they go: the templates must still be there.
    IModule* module = createModule_Engine_WorldObjTemplBase();
    // The module made here has no objects of its own to clear; it works on the global managers,
    // which is why shutting it down empties the world filled above.
    module->shutdown();
    module->release();
    EXPECT_TRUE(objectManager->getAllObjects().empty());
    EXPECT_TRUE(objectTemplateManager->getTemplates().empty());
}

// ---- Death timer and fade ----

enum class Game { None, Server, Client };

// A row names the game around the wreck, the extra template lines and the update flags, then the
// exact alphas the geometry must receive and whether the game is asked to remove the object.
struct DeathCase {
    const char* what;
    Game game;
    std::vector<std::string> lines;
    bool networkable;
    uint32_t updateFlags;
    std::vector<int> alphas;
    bool removalAsked;
};

TEST_F(SimpleObjectTest, DestroyedObjectFadesOverTheLastSecondsThenIsRemoved)
{
    // Ticks of 0.25 s: the first update arms the timer, every later one counts
    // it down from 10; the geometry fades while fewer than 2 s are left.
    const std::vector<int> fading = {223, 191, 159, 127, 95, 63, 31};
    // Fading and removal are separate outcomes. Without a game the wreck fades but there is nobody
    // to ask, and with fading switched off it is removed at full alpha. A client leaves a
    // networkable wreck alone, while the server handles it like any other. With update flag 4 the
    // timer does not run at all.
    const DeathCase cases[] = {
        {"server", Game::Server, {}, false, 3, fading, true},
        {"client without networkable", Game::Client, {}, false, 3, fading, true},
        {"client with networkable", Game::Client, {}, true, 3, {}, false},
        {"networkable on the server", Game::Server, {}, true, 3, fading, true},
        {"no game", Game::None, {}, false, 3, fading, false},
        {"stays destroyed", Game::Server, {"ObjectTemplate.stayAsDestroyed 1"}, false, 3, {}, false},
        {"no fading", Game::Server, {"ObjectTemplate.fadeAtTimeToLiveAfterDeath 0"}, false, 3, {}, true},
        {"update flag 4", Game::Server, {}, false, 4, {}, false},
    };
    int n = 0;
    for (const DeathCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = c.lines;
        lines.push_back("ObjectTemplate.destroyed 1");
        SimpleObjectTemplate* t = scripted("Wreck" + std::to_string(n++), lines);
        // A null pointer stands for no game. The game is made before the wreck and, being local to
        // the loop body, is gone before the next case starts.
        std::unique_ptr<StandInGame> game;
        if (c.game != Game::None)
            game = std::make_unique<StandInGame>(c.game == Game::Server);
        SimpleObject* wreck = place(t, Vec3());
        auto* geometry = new FadingGeometry();
        wreck->setComponent(c_iidGeometry, geometry->asComponent());
        // The wreck holds the geometry from here on, so the raw pointer stays good until
        // wreck->destroy() at the end of the case.
        geometry->release();
        if (c.networkable)
            attachMarker(wreck, c_iidNetworkable);

        // 41 ticks bring the timer to 0; the next one makes it negative.
        for (int i = 0; i < 41; ++i)
            objectManager->updateGroup(0.25f, 0, c.updateFlags);
        // The first tick only arms the timer. Tick 34 leaves 10 - 33 * 0.25 = 1.75 s, and 255 *
        // 1.75 / 2 = 223.1 gives 223; tick 40 leaves 0.25 s and gives 31. Tick 41 leaves exactly 0
        // and adds no alpha, so the list has seven entries.
        EXPECT_EQ(geometry->alphas, c.alphas);
        EXPECT_EQ(wreck->getFadeLevel(), c.alphas.empty() ? 255 : c.alphas.back());
        // At exactly 0 the removal must not have been asked for yet. Steps of 0.25 are exact in a
        // float, so no rounding can push the timer below 0 early.
        if (game != nullptr) {
            EXPECT_TRUE((*game)->removed.empty());
        }
        objectManager->updateGroup(0.25f, 0, c.updateFlags);
        if (game != nullptr) {
            // Comparing the whole list also makes sure that the wreck is named once and nothing
            // else is. The pointer is dereferenced first because StandInGame has an arrow operator
            // of its own.
            EXPECT_EQ((*game)->removed, c.removalAsked ? std::vector<IObject*>{wreck} : std::vector<IObject*>{});
        }
        wreck->destroy();
    }
}

// ---- Collisions without armor ----

struct ContactCase {
    // The own columns belong to the object whose handleCollision is called, the other columns to
    // the object it touches. The last two are the numbers of calls the game must have received.
    const char* what;
    Game game;
    uint32_t ownClass;
    uint32_t otherClass;
    int32_t ownMaterial;
    int32_t otherMaterial;
    size_t damages;
    size_t projectileHits;
};

TEST_F(SimpleObjectTest, ContactsWithoutArmorDamageOnlyAsTheGameDecides)
{
    // Rows are best read in pairs. Other material 99 brings damage on the server and none on a
    // client. Class 38037 against 38014 with materials 3 and 4 counts as a projectile hit, but
    // material 37 on either side prevents it, and so does an other object that is of class 38037
    // too.
    const ContactCase cases[] = {
        {"destroying material on the server", Game::Server, 38014, 38014, 3, 99, 1, 0},
        {"destroying material on a client", Game::Client, 38014, 38014, 3, 99, 0, 0},
        {"harmless own material", Game::Server, 38037, 38014, 37, 3, 0, 0},
        {"harmless other material", Game::Server, 38037, 38014, 3, 37, 0, 0},
        {"hit by a projectile", Game::Server, 38037, 38037, 3, 3, 0, 0},
        {"projectile hits", Game::Server, 38037, 38014, 3, 4, 0, 1},
        {"plain contact", Game::Server, 38014, 38014, 3, 4, 0, 0},
    };
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Locals go in reverse order: first the game, then the other template, whose destructor
        // clears both objects while the own template is still held.
        HeldTemplate own(c.ownClass, "Own");
        HeldTemplate other(c.otherClass, "Other");
        StandInGame game(c.game == Game::Server);
        SimpleObject* a = place(own.get(), Vec3());
        SimpleObject* b = place(other.get(), Vec3(5, 0, 0));
        Vec3 velocity(0, -3, 0), normal(0, 1, 0), offset(0, -1, 0);
        // The call returns true in every row, so the return value does not tell whether damage was
        // done or a hit was reported.
        EXPECT_TRUE(a->handleCollision(b, &velocity, &normal, &offset, c.ownMaterial, c.otherMaterial));
        ASSERT_EQ(game->damages.size(), c.damages);
        if (c.damages > 0) {
            EXPECT_EQ(game->damages[0].object, a);
            // The damage goes to the object handling the contact, not to the one with the
            // destroying material, and attacker -1 names no player.
            EXPECT_EQ(game->damages[0].damage, 1e10f);
            EXPECT_EQ(game->damages[0].attacker, -1);
        }
        ASSERT_EQ(game->projectileHits.size(), c.projectileHits);
        if (c.projectileHits > 0) {
            EXPECT_EQ(game->projectileHits[0].first, a);
            EXPECT_EQ(game->projectileHits[0].second, b);
        }
        EXPECT_TRUE(game->collisions.empty());
    }
}

TEST_F(SimpleObjectTest, VelocityThatIsNoNumberIsReported)
{
    SimpleObject* crate = place(scripted("Crate", {}), Vec3());
    Vec3 velocity(std::nanf(""), 1, 2), normal(0, 1, 0), offset(0.5f, 0, 0);
    MessageCapture capture;
    // A null other object is reported as terrain, and the material in the message is the other
    // side's 5, not the object's own 3.
    EXPECT_TRUE(crate->handleCollision(nullptr, &velocity, &normal, &offset, 3, 5));
    std::vector<std::string> errors = capture.texts(DTError);
    ASSERT_EQ(errors.size(), 1u);
    // How a NaN is printed depends on the platform, so only the text before and after the first
    // component is compared.
    EXPECT_EQ(errors[0].substr(0, 6), "speed:");
    EXPECT_NE(errors[0].find("/1/2 other: terrain me:Crate relPos:0.5/0/0 mat:5"), std::string::npos) << errors[0];
}

// ---- Events and sound ----

TEST_F(SimpleObjectTest, ArmorEventsNeedTheArmorsConfirmation)
{
    SimpleObject* wreck = place(scripted("Wreck", {"ObjectTemplate.destroyed 1"}), Vec3());
    // The markers are attached after the object is built, so that their removal by the events can
    // be seen below.
    attachMarker(wreck, c_iidAIObject);
    attachMarker(wreck, c_iidAIWeapon);
    // Without an armor changing its hit points nothing confirms the events.
    for (int32_t event : {19, 20, 21, 5}) {
        // The events run one after another on the same wreck, so its state has to hold through the
        // whole series and not just for one event.
        wreck->handleEvent(event, nullptr);
        EXPECT_TRUE(wreck->isDestroyed());
        EXPECT_TRUE(wreck->isCriticallyDamaged());
    }
    // Destruction takes the AI components all the same.
    EXPECT_EQ(wreck->getComponent(c_iidAIObject, c_iidAIObject), nullptr);
    EXPECT_EQ(wreck->getComponent(c_iidAIWeapon, c_iidAIWeapon), nullptr);
}

TEST_F(SimpleObjectTest, SoundIsMadeFromTheTemplatesScripts)
{
    // Both hooks are set before the template runs its lines, so the scripts it loads are
    // NamedScripts and the sound it makes writes to the log.
    setSoundScriptLoader(&loadNamedScript);
    setSoundObjectMaker(&makeLoggingSound);
    SimpleObjectTemplate* t = scripted("Tank", {"ObjectTemplate.loadSoundScript engine.ssc",
                                                "ObjectTemplate.loadSoundScript tracks.ssc"});
    soundLog().clear();
    SimpleObject* tank = place(t, Vec3());
    ASSERT_NE(tank->getSoundObject(), nullptr);
    // All scripts are added in template order before the sound is attached, and it starts only
    // after that.
    EXPECT_EQ(soundLog(), (std::vector<std::string>{"add engine.ssc", "add tracks.ssc", "attach", "start"}));

    // A language change: the scripts load again, the old sound goes, the new one restarts.
    soundLog().clear();
    // Only the path is changed here; the script already loaded still bears the name tracks.ssc.
    // Seeing turret.ssc in the log therefore proves that reloadSound loads from the paths again
    // and does not reuse the old scripts.
    t->m_soundSettings.paths[1] = "turret.ssc";
    tank->reloadSound();
    // The old sound is deleted before the new one receives its first script, so the two never
    // exist side by side.
    EXPECT_EQ(soundLog(), (std::vector<std::string>{"deleted", "add engine.ssc", "add turret.ssc", "attach", "start",
                                                    "restart"}));
    // The global reload request must not stay raised after the reload, or it would still be
    // pending for whatever looks at it next.
    EXPECT_FALSE(reloadSoundScript);

    // Destroyed, it falls silent; a soldier would not.
    soundLog().clear();
    tank->handleEvent(21, nullptr);
    EXPECT_EQ(tank->getSoundObject(), nullptr);
    EXPECT_EQ(soundLog(), std::vector<std::string>{"deleted"});

    HeldTemplate soldierTemplate(c_templateClassSoldier, "Soldier");
    // This template is not built through script lines, so its path is written in directly and the
    // scripts are loaded by an explicit call before the object is placed.
    soldierTemplate->m_soundSettings.paths = {"voice.ssc"};
    soldierTemplate->reloadSoundScripts();
    SimpleObject* soldier = place(soldierTemplate.get(), Vec3());
    soldier->handleEvent(21, nullptr);
    // The same event 21 that took the tank's sound leaves this one, and the class id is what sets
    // the soldier apart.
    EXPECT_NE(soldier->getSoundObject(), nullptr);

    // Templates without scripts, or sound scripts switched off, make no sound.
    EXPECT_EQ(place(scripted("Rock", {}), Vec3())->getSoundObject(), nullptr);
    // Template t does have scripts, so the missing sound can only come from this switch. It is
    // global and has to be set back for the tests that follow.
    disableSoundScript = true;
    EXPECT_EQ(place(t, Vec3())->getSoundObject(), nullptr);
    disableSoundScript = false;
}

// ---- AI components ----

// The AI main object as the objects see it: AI templates "Ai" and "AiBroken"
// (an AI object that cannot be made), weapon templates "Gun" and "GunBroken".
class StandInAIMain final : public IAIMain {
public:
    StandInAIMain() { aiMain = this; }
    ~StandInAIMain() { aiMain = nullptr; }
    int addRef() override { return 1; }
    int release() override { return 1; }
    IBase* queryInterface(uint32_t) override { return nullptr; }
    bool isActive() override { return true; }
    void updateObject(IBase*) override {}
    void addTime(float) override {}
    bool update() override { return true; }
    IBase* createAIComponent(const std::string& name, IObject*, uint32_t& iid) override
    {
        // rfind with position 0 tests only for a prefix. The id is set even when null is returned,
        // which lets the caller tell the failures apart: AiBroken gives the AI object id and no
        // component, whereas Nothing gives id 0, a template that does not exist.
        iid = name.rfind("Ai", 0) == 0 ? c_iidAIObject : name.rfind("Gun", 0) == 0 ? c_iidAIWeapon : 0;
        if (iid == 0 || name.find("Broken") != std::string::npos)
            return nullptr;
        // The new marker carries one reference for the caller. The expected message with rc = 1
        // means that after attaching only the object's reference is left.
        return new Marker(iid);
    }
    void initAIComponent(IBase*, uint32_t iid) override { initialised.push_back(iid); }
    void refreshAIComponent(IBase*) override {}
    void setAIComponentSide(IBase*, int32_t) override {}
    void sendRadioMessage(int32_t, int32_t, int32_t, const Vec3&, float, bool) override {}
    bool addBot(IPlayer*, int32_t, const std::string&) override { return false; }
    bool removeBot(int32_t) override { return false; }
    std::vector<uint32_t> initialised;
};

TEST_F(SimpleObjectTest, AITemplatesGiveTheirComponentOnAILevelsWhileTheAIRuns)
{
    struct Case {
        const char* name;
        bool aiLevel;
        bool aiRuns;
        uint32_t attached;
        const char* assertText;
    };
    // The last two rows repeat the working AiSoldier, once without an AI level and once without a
    // running AI. Either alone is enough to get no component, and neither is reported as an error.
    const Case cases[] = {
        {"AiSoldier", true, true, c_iidAIObject, nullptr},
        {"GunRifle", true, true, c_iidAIWeapon, nullptr},
        {"AiBroken", true, true, 0, "Failed to create aiobject component from template: AiBroken"},
        {"GunBroken", true, true, 0, "Failed to create weapon component from template: GunBroken"},
        {"Nothing", true, true, 0, "Ai related template 'Nothing' doesn't exist"},
        {"AiSoldier", false, true, 0, nullptr},
        {"AiSoldier", true, false, 0, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.aiLevel ? " on an AI level" : "") + (c.aiRuns ? " with the AI" : ""));
        StandInGame game;
        game->aiLevel = c.aiLevel;
        std::unique_ptr<StandInAIMain> ai(c.aiRuns ? new StandInAIMain : nullptr);
        halvo::test::MessageCapture capture;
        SimpleObject* object = place(scripted("AiT" + std::to_string(n++), {"ObjectTemplate.aiTemplate " + std::string(c.name)}),
                                     Vec3());
        for (uint32_t iid : {c_iidAIObject, c_iidAIWeapon})
            EXPECT_EQ(object->getComponent(iid, iid) != nullptr, iid == c.attached) << iid;
        const std::vector<std::string> asserts = capture.texts(DTAssert);
        // The count check does not end the test when it fails, so the text below is read only if
        // there is an entry to read.
        EXPECT_EQ(asserts.size(), c.assertText != nullptr ? 1u : 0u);
        if (c.assertText != nullptr && !asserts.empty()) {
            EXPECT_EQ(asserts[0], c.assertText);
        }
        if (c.attached == c_iidAIObject) {
            EXPECT_TRUE(capture.contains(DTDebug, "after setting the AI object; rc = 1"));
        }
        if (ai != nullptr) {
            // A component is initialised once and under its own id; one that could not be made
            // must never reach the initialisation.
            EXPECT_EQ(ai->initialised, c.attached != 0 ? std::vector<uint32_t>{c.attached} : std::vector<uint32_t>{});
        }
        object->handleEvent(21, nullptr);
        // Both ids must be empty in every row, so the event also has to cope with objects that
        // never had an AI component.
        EXPECT_EQ(object->getComponent(c_iidAIObject, c_iidAIObject), nullptr);
        EXPECT_EQ(object->getComponent(c_iidAIWeapon, c_iidAIWeapon), nullptr);
        // The object goes while the game and the AI of its case still exist, and nothing is left
        // over for the next case.
        object->destroy();
    }
}

} // namespace
