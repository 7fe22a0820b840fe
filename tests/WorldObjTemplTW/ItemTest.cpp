// Items and kits: the template classes, their ObjectTemplate commands, the
// item interface and what a kit does with its children.
#include "SoldierTestWorld.h"

#include <cmath>
#include <set>

#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/Io/BitStream.h"
#include "Engine/Io/Input.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/World/IArmor.h"
#include "TWGame/TWPlayer.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/Item.h"
#include "WorldObjTemplTW/Projectile.h"
#include "WorldObjTemplTW/ItemNetworkable.h"
#include "WorldObjTemplTW/Kit.h"
#include "WorldObjTemplTW/KitPart.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::line;
using halvo::test::MessageCapture;
using halvo::test::runConsole;
using halvo::test::toReader;

namespace {

// Fixture shared by the tests here. Objects made through itemMake are listed in m_objects, which
// the destructor clears; an object a test gets another way, from a direct new or from a soldier's
// kit, has to be pushed there by hand, and one destroyed inside the test must not stay listed.
class ItemTest : public halvo::test::SoldierWorld {
protected:
    // Items a soldier holds attached or stowed in his slots go with him: the
    // world destroys only the roots still there.
    ~ItemTest() override
    {
        // This has to run before destroyObjects: a child that is deleted along with its parent
        // would otherwise still be listed and be destroyed a second time through a stale pointer.
        std::erase_if(m_objects, [](IObject* object) { return object->getParent() != nullptr; });
        destroyObjects();
        // Whatever is queued for removal by now is dealt with here, before the base class's
        // destructor takes the rest of the world apart.
        objectManager->processRemovalList();
    }

    // A player of the id in team 1, removed with the test.
    tovi::tw::TWPlayer* itemPlayer(int32_t id)
    {
        // The player may be null, in which case no team is set and the caller gets the null. Team
        // 1 matters to the tool tests, where the boat is put in the same team as the engineer's
        // player.
        tovi::tw::TWPlayer* player = gamePlayer(id);
        if (player != nullptr)
            player->setTeam(1);
        return player;
    }

    // A fresh template of the class under a name of its own, active for the console.
    IObjectTemplate* itemCreate(const std::string& className, const std::string& name,
                                const std::vector<std::string>& lines = {})
    {
        // Creating a template makes it the active one, so the lines that follow, and any
        // ObjectTemplate command the test runs afterwards, apply to it until another create. A
        // test that makes several templates must therefore set up each before making the next.
        runConsole("ObjectTemplate.create " + className + " " + name);
        for (const std::string& text : lines)
            runConsole(text);
        // Looked up by name rather than taken from the command, so a create that failed shows up
        // as whatever the manager holds under that name.
        return objectTemplateManager->getTemplateByName(name);
    }

    // A plain item template whose items take the slot.
    IObjectTemplate* itemWithIndex(const std::string& name, int32_t index)
    {
        IObjectTemplate* t = itemCreate("Item", name);
        // The index is set through the item interface instead of the console. The interface
        // pointer is used unchecked, so the class created above has to be one that answers it.
        asItemTemplate(t)->setItemIndex(index);
        return t;
    }

    // A new initialised object of the template; the test world removes it.
    IObject* itemMake(IObjectTemplate* objectTemplate)
    {
        // The order is create, init, then list. Kits report conflicts and missing children during
        // this call, so a test that wants those messages must have its MessageCapture alive before
        // calling itemMake.
        IObject* object = objectTemplate->createObject();
        object->init();
        m_objects.push_back(object);
        return object;
    }
};

} // namespace

TEST_F(ItemTest, TheItemClassAnswersItsIdAndTheItemTemplateInterface)
{
    // The class manager returns an IBase pointer. The static cast two lines down is valid because
    // the instance was requested by the interface id of IObjectTemplate.
    IBase* made = classManager->createInstance(ItemTemplate::c_classId, IObjectTemplate::c_iid, nullptr);
    ASSERT_NE(made, nullptr);
    auto* t = static_cast<IObjectTemplate*>(made);
    EXPECT_EQ(t->queryImplementation(38034), t);
    EXPECT_EQ(t->queryImplementation(38001), t);
    // An id the class does not implement must give null; without this check an implementation that
    // returned itself for any id would pass the two lines above.
    EXPECT_EQ(t->queryImplementation(38038), nullptr);
    EXPECT_NE(asItemTemplate(t), nullptr);
    // The instance came straight from the class manager and is in none of the fixture's lists, so
    // the test gives back its own reference.
    t->release();
}

TEST_F(ItemTest, ANewItemTemplateAnswersItsDefaults)
{
    itemCreate("Item", "ItemDefaults");
    // A property command without an argument reads the value of the active template as text, which
    // is why the defaults are compared with strings. With an argument, as in the itemType 4 line
    // below, the same command stores it.
    EXPECT_EQ(line("ObjectTemplate.itemType"), "-1");
    EXPECT_EQ(line("ObjectTemplate.team"), "-1");
    EXPECT_EQ(line("ObjectTemplate.yawSpeed"), "1");
    runConsole("ObjectTemplate.itemType 4");
    EXPECT_EQ(line("ObjectTemplate.itemType"), "4");
}

TEST_F(ItemTest, AnItemShowsOnceHidesAndKeepsItsTeamUnlessChangeIsAllowed)
{
    auto* t = itemCreate("Item", "ItemShow", {"ObjectTemplate.team 2", "ObjectTemplate.itemType 5"});
    auto* object = itemMake(t);
    IItem* item = asItem(object);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getItemType(), 5);
    // show returns whether it changed something. A new item is already in the world, so the first
    // call gives false; after hide has set OFRemoved, the same call gives true and clears the
    // flag.
    EXPECT_FALSE(item->show());
    item->hide();
    EXPECT_TRUE(object->hasFlags(OFRemoved));
    EXPECT_TRUE(item->show());
    EXPECT_FALSE(object->hasFlags(OFRemoved));
    EXPECT_TRUE(object->hasFlags(Item::c_turningFlag));
    // The template gave the item team 2, and without teamChange the call is ignored without any
    // failure. Code that sets a team on an item cannot assume that it took effect.
    object->setTeam(1);
    EXPECT_EQ(object->getTeam(), 2);
    // The command changes the template after the item was made, and the existing item obeys it on
    // the next setTeam. The permission is thus read from the template at the time of the call, not
    // copied when the object is created.
    runConsole("ObjectTemplate.teamChange 1");
    object->setTeam(1);
    EXPECT_EQ(object->getTeam(), 1);
}

TEST_F(ItemTest, AFreeItemTurnsByItsYawSpeed)
{
    auto* t = itemCreate("Item", "ItemTurn", {"ObjectTemplate.yawSpeed 0.5"});
    auto* object = itemMake(t);
    Vec3 before = object->getAbsoluteMatrix().getRow(2);
    object->updateInGroup(1.0f / 30.0f, 0);
    Vec3 after = object->getAbsoluteMatrix().getRow(2);
    // The yaw speed is an angle in radians per update, not per second. One update with 0.5 gives a
    // dot product of cos(0.5), about 0.878; if it were scaled by the 1/30 s step, the angle would
    // be 0.0167 and the product about 0.9999.
    EXPECT_NEAR(dot(before, after), std::cos(0.5f), 1e-4f);
    // A replayed update must not turn the item again. The forward row is compared with the one
    // after the first update, so a dot product of 1 means the same direction.
    object->updateInGroup(1.0f / 30.0f, TWSoldier::c_updateFlagReplay);
    EXPECT_NEAR(dot(after, object->getAbsoluteMatrix().getRow(2)), 1.0f, 1e-5f);
}

// ---- kits ----

TEST_F(ItemTest, KitCommandsKeepTheFirstTextOfAKeyAndKitsDoNotTurn)
{
    itemCreate("Kit", "KitCommands");
    // The plain item's default is 1, so the kit template has to override it to stay still. The
    // item type default of -1 is the same for both.
    EXPECT_EQ(line("ObjectTemplate.yawSpeed"), "0");
    EXPECT_EQ(line("ObjectTemplate.itemType"), "-1");
    runConsole("ObjectTemplate.setKitIcon 2 a");
    // The second text for key 2 is dropped and the first one stays. A script cannot replace an
    // icon by setting it again.
    runConsole("ObjectTemplate.setKitIcon 2 b");
    runConsole("ObjectTemplate.addWeaponIcon w");
    // Unlike the keyed kit icons, weapon icons are a plain list: adding the same name twice leaves
    // two entries.
    runConsole("ObjectTemplate.addWeaponIcon w");
    runConsole("ObjectTemplate.type Medic");
    auto* t = dynamic_cast<KitTemplate*>(objectTemplateManager->getTemplateByName("KitCommands"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getKitIcon(2), "a");
    EXPECT_EQ(t->getKitIcon(3), "");
    EXPECT_EQ(t->m_weaponIcons.size(), 2u);
    // The command accepts the short name and answers with the full one, so the text read back is
    // not the text that was written.
    EXPECT_EQ(line("ObjectTemplate.type"), "KTMedic");
    // A kit template also answers the class id of its base, so code that looks for item templates
    // by id finds kits as well.
    EXPECT_EQ(t->queryImplementation(ItemTemplate::c_classId), t);
    // A plain item template has no kit commands.
    itemCreate("Item", "KitCommandsPlain");
    // The answer for an unregistered command is this fixed text. It shows that the kit commands
    // are registered for the kit class and not for the shared item base, and the spelling must
    // match the registered name.
    EXPECT_EQ(line("ObjectTemplate.timeToLiveAftherDeath"), "Unknown object or method!");
}

TEST_F(ItemTest, AKitListsItsItemIndexesAndReportsAConflict)
{
    itemWithIndex("KitGunA", 3);
    itemWithIndex("KitGunB", 3);
    auto* t = dynamic_cast<KitTemplate*>(
        itemCreate("Kit", "KitConflict", {"ObjectTemplate.addTemplate KitGunA", "ObjectTemplate.addTemplate KitGunB"}));
    // The capture starts after the templates are set up and before the kit is made, because the
    // index check runs while the kit object is created and initialised.
    MessageCapture capture;
    IObject* kit = itemMake(t);
    // Both guns ask for index 3. The debug line names the part that was found in conflict,
    // KitGunB, and the error names the one it was checked against, KitGunA.
    EXPECT_TRUE(capture.contains(DTDebug, "checkIfPartExists found:KitGunB"));
    EXPECT_TRUE(capture.contains(DTError, "KitConflict Kit error, index conflic. Two or more weapons use the same "
                                          "item index:3 checked KitPart:KitGunA"));
    // A conflict is reported but not resolved: both indexes stay in the list, duplicates included,
    // in the order in which the children were added.
    EXPECT_EQ(t->getItemIndexes(), (std::vector<int32_t>{3, 3}));
    // A kit lying in the world keeps its parts hidden, also when their indexes collide.
    for (IObject* child = kit->getFirstChild(); child != nullptr; child = child->getNextSibling())
        EXPECT_TRUE(child->hasFlags(OFRemoved));
    // A second kit leaves the list as the first made it.
    itemMake(t);
    // The list belongs to the template, not to the kit object. If each new kit appended its
    // children, the second one would leave four entries here instead of two.
    EXPECT_EQ(t->getItemIndexes().size(), 2u);
}

TEST_F(ItemTest, AKitWithoutChildrenSaysSo)
{
    auto* t = itemCreate("Kit", "KitEmpty");
    MessageCapture capture;
    itemMake(t);
    EXPECT_TRUE(capture.contains(DTError, "No objects in Kit!"));
}

// ---- kit parts ----

TEST_F(ItemTest, KitPartCommandsStoreAndConvert)
{
    itemCreate("ActiveKitPart", "PartCommands");
    runConsole("ObjectTemplate.boneName \"Bip01 Spine2\"");
    // Both sides are compared in lower case, so the test does not depend on whether the command
    // hands back the bone name with its capitals.
    EXPECT_EQ(toLowerCopy(line("ObjectTemplate.boneName")), "bip01 spine2");
    runConsole("ObjectTemplate.setTeamGeometry 1 a");
    runConsole("ObjectTemplate.setTeamGeometry 1 b");
    // Scripts give rates per second and the template stores them per tick of 1/30 s: 3 becomes 3 /
    // 30 = 0.1. The burst frequency is stored as a period, 1 / 4 = 0.25, and the persistence as a
    // number of ticks, 0.5 * 30 = 15. Code that reads the fields gets the converted values.
    runConsole("ObjectTemplate.activeHeatIncrement 3");
    runConsole("ObjectTemplate.burstFrequency 4");
    runConsole("ObjectTemplate.activeEffectPersistance 0.5");
    // Repeated calls add to one mask instead of replacing it. The value checked below, 96, is the
    // bits 32 and 64 together.
    runConsole("ObjectTemplate.addToPossitiveMask IsCrouching");
    runConsole("ObjectTemplate.addToPossitiveMask IsLying");
    runConsole("ObjectTemplate.setDefaultAnims Empty Ub_Fly");
    auto* t = dynamic_cast<ActiveKitPartTemplate*>(objectTemplateManager->getTemplateByName("PartCommands"));
    ASSERT_NE(t, nullptr);
    // The getter returns a pointer, which is dereferenced here because team 1 has been set. As
    // with kit icons, the first name given for a team wins.
    EXPECT_EQ(*t->getTeamGeometry(1), "a");
    EXPECT_FLOAT_EQ(t->m_activeHeatIncrement, 0.1f);
    // Reading a property converts the stored value back, so a script sees the number it wrote and
    // not the 0.1 held in the field.
    EXPECT_EQ(line("ObjectTemplate.activeHeatIncrement"), "3");
    EXPECT_FLOAT_EQ(t->m_burstPeriod, 0.25f);
    EXPECT_EQ(line("ObjectTemplate.burstFrequency"), "4");
    EXPECT_FLOAT_EQ(t->m_effectPersistence, 15.0f);
    EXPECT_EQ(t->m_positiveMask, 96u);
    EXPECT_EQ(t->m_lowerAnims[KPSDefault], "");
    EXPECT_EQ(t->m_upperAnims[KPSDefault], "Ub_Fly");
    EXPECT_EQ(t->queryImplementation(KitPartTemplate::c_classId), t);
    // The active part commands are not there for a plain kit part.
    itemCreate("KitPart", "PartCommandsPlain");
    EXPECT_EQ(line("ObjectTemplate.burstFrequency"), "Unknown object or method!");
    EXPECT_EQ(line("ObjectTemplate.copyLinksCount"), "0");
}

TEST_F(ItemTest, AKitPartTakesItsTeamsGeometryElseTeamZerosElseKeepsItsOwn)
{
    // The part is always put in team 2. The first case has an entry for 2 and uses it, the second
    // has entries for 0 and 1 and falls back to 0, and the third has an entry for 1 alone, so
    // nothing is tried.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        // Whether setTeam is expected to try to create a geometry at all. When false, the test
        // also demands that no warning of any kind is logged.
        bool tried;
        const char* geometry;
    };
    const Case cases[] = {
        {"PartTeamOwn", {"ObjectTemplate.setTeamGeometry 0 Zero", "ObjectTemplate.setTeamGeometry 2 Two"}, true, "Two"},
        {"PartTeamZero", {"ObjectTemplate.setTeamGeometry 0 Zero", "ObjectTemplate.setTeamGeometry 1 One"}, true, "Zero"},
        {"PartTeamNone", {"ObjectTemplate.setTeamGeometry 1 One"}, false, ""},
    };
    for (const Case& c : cases) {
        IObject* part = itemMake(itemCreate("KitPart", c.name, c.lines));
        // A fresh capture for each case, started after the part exists, so that only messages from
        // setTeam are counted.
        MessageCapture capture;
        part->setTeam(2);
        EXPECT_EQ(part->getTeam(), 2) << c.name;
        // None of the geometry names exists, so each attempt fails with a warning that contains
        // the name. That makes the warning a way to see which team's entry was chosen, and the
        // team itself is still set although the geometry failed.
        std::string warning = std::string("Couldn't create geometry \"") + c.geometry +
                              "\" when creating object of template \"" + c.name + "\"";
        EXPECT_EQ(capture.contains(DTWarning, warning), c.tried) << c.name;
        if (!c.tried) {
            EXPECT_TRUE(capture.texts(DTWarning).empty()) << c.name;
        }
    }
}

namespace {

// An active kit part under a roof: its clear-above query always hits.
class ItemRoofedKitPart final : public ActiveKitPart {
public:
    using ActiveKitPart::ActiveKitPart;
    // Overriding the query spares the test from having to place real geometry above the part.
    // False means that the way up is not clear.
    bool queryClearAbove(const Vec3&, IObject*) override { return false; }
};

// Sets both the button bit and the analogue value of the input, because PlayerInput keeps them
// separately and a test should not depend on which of the two a part reads.
io::PlayerInput itemTriggerInput(int32_t input)
{
    io::PlayerInput in;
    in.setInputBit(uint32_t(input), true);
    in.setInput(input, 1.0f);
    return in;
}

} // namespace

TEST_F(ItemTest, AnActiveKitPartThrustsOnlyWhenCoolAndClearAbove)
{
    auto* t = dynamic_cast<ActiveKitPartTemplate*>(itemCreate(
        "ActiveKitPart", "PartThrust",
        {"ObjectTemplate.setTrigger PIFire", "ObjectTemplate.setActiveAcceleration 0/20/0",
         "ObjectTemplate.activeHeatIncrement 3"}));
    ASSERT_NE(t, nullptr);
    const io::PlayerInput fire = itemTriggerInput(io::PIFire);

    auto* part = dynamic_cast<ActiveKitPart*>(itemMake(t));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getState(), ActiveKitPart::APSIdle);
    // One update takes the part from idle to thrusting and adds one tick's heat: 3 per second over
    // 30 ticks is 0.1. The acceleration of the template is in force from that same update.
    part->updateActive(fire, 0, nullptr);
    EXPECT_EQ(part->getState(), ActiveKitPart::APSThrusting);
    EXPECT_FLOAT_EQ(part->getAcceleration().y, 20.0f);
    EXPECT_NEAR(part->getHeat(), 0.1f, 1e-6f);

    auto* hot = dynamic_cast<ActiveKitPart*>(itemMake(t));
    // At a heat of 1 the trigger is refused. The state stays idle, and the overheating can be seen
    // in the last sound state alone, so code that needs to know about it cannot go by getState.
    hot->setHeat(1.0f);
    hot->updateActive(fire, 0, nullptr);
    EXPECT_EQ(hot->getState(), ActiveKitPart::APSIdle);
    EXPECT_EQ(hot->getLastSoundState(), ActiveKitPart::APSOverheated);
    EXPECT_FLOAT_EQ(hot->getHeat(), 1.0f); // no cooling: it never recovers

    // Built with new, since the template's createObject would make the ordinary class without the
    // overridden query. That is why init and the entry in m_objects are done by hand here.
    auto* roofed = new ItemRoofedKitPart(t);
    roofed->init();
    m_objects.push_back(roofed);
    roofed->updateActive(fire, 0, nullptr);
    EXPECT_NE(roofed->getState(), ActiveKitPart::APSThrusting);
    EXPECT_FALSE(roofed->isClearAbove());
    // Being refused also means no push: the acceleration stays zero although the template holds 20
    // for it.
    EXPECT_FLOAT_EQ(roofed->getAcceleration().y, 0.0f);
}

namespace {

// One log shared by the PartSound objects of the process. It lives in a function static and is not
// emptied between uses, so a test clears it before each stretch it wants to look at.
std::vector<std::string>& partSounds()
{
    static std::vector<std::string> calls;
    return calls;
}

// The first script's patches 0 to 4 log their starts (+n) and stops (-n).
class PartSound final : public SoundObject, public SoundContainer {
public:
    void addScript(SoundScript*) override {}
    void attach(IObject*) override {}
    void start() override { partSounds().push_back("start"); }
    void stop() override { partSounds().push_back("stop"); }
    void restart() override { partSounds().push_back("restart"); }
    void setParameter(int32_t, float) override {}
    void attachToListener() override {}
    SoundContainer* getContainer(int32_t index) override { return index == 0 ? this : nullptr; }
    // An index outside 0 to 4 gives null; the range is checked before the cast to size_t, which
    // would turn a negative index into a huge one.
    SoundPatch* getPatch(int32_t index) override { return index >= 0 && index < 5 ? &m_patches[size_t(index)] : nullptr; }

private:
    struct Patch final : SoundPatch {
        int32_t index = 0;
        void start() override { partSounds().push_back("+" + std::to_string(index)); }
        void stop() override { partSounds().push_back("-" + std::to_string(index)); }
    };
    // The lambda numbers the patches while the member is being initialised, so each knows its own
    // index for the log before anybody can start it.
    std::array<Patch, 5> m_patches = [] {
        std::array<Patch, 5> patches;
        for (int32_t i = 0; i < 5; ++i)
            patches[size_t(i)].index = i;
        return patches;
    }();
};

} // namespace

// A part's sound follows its state on the first script: the state's patch
// plays and the others stop, once per change; a thrust starts patch 0 anew.
TEST_F(ItemTest, AnActiveKitPartsSoundSwitchesToThePatchOfItsState)
{
    // The maker is a global hook and has to be in place before the part is made, because the part
    // gets its sound object then. It is set back to null at the end so that later tests do not get
    // logging sounds.
    setSoundObjectMaker([]() -> SoundObject* { return new PartSound(); });
    auto* t = dynamic_cast<ActiveKitPartTemplate*>(itemCreate(
        "ActiveKitPart", "PartVoice",
        {"ObjectTemplate.setTrigger PIFire", "ObjectTemplate.activeHeatIncrement 0.3",
         "ObjectTemplate.loadSoundScript part.ssc"}));
    ASSERT_NE(t, nullptr);
    // Cleared just before the part is made, so that the log holds the calls of its creation: the
    // sound is started and stopped again at once.
    partSounds().clear();
    auto* part = dynamic_cast<ActiveKitPart*>(itemMake(t));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(partSounds(), (std::vector<std::string>{"start", "stop"})); // silent once made

    const io::PlayerInput fire = itemTriggerInput(io::PIFire);
    partSounds().clear();
    part->updateActive(fire, 0, nullptr);
    // Entering the thrust stops the other four patches first and then starts patch 0. The heat is
    // no obstacle yet, as one tick adds 0.3 / 30 = 0.01.
    EXPECT_EQ(partSounds(), (std::vector<std::string>{"-1", "-2", "-3", "-4", "+0"}));
    partSounds().clear();
    part->setHeat(1.0f);
    part->updateActive(fire, 0, nullptr);
    part->updateActive(fire, 0, nullptr); // the same state again: no change
    // Two updates at full heat log a single switch: patch 0 and the others stop and patch 2
    // starts. If the sound were set on every update instead of on a change, the list would hold
    // the five entries twice.
    EXPECT_EQ(partSounds(), (std::vector<std::string>{"-0", "-1", "-3", "-4", "+2"}));
    setSoundObjectMaker(nullptr);
}

// A part with an activater begins switched off, whereas one without begins idle. Each update with
// the input set flips it, off to idle to off; the input is not released between the two calls, so
// the part itself does not wait for a new press.
TEST_F(ItemTest, AnActiveKitPartWithAnActivaterStartsOffAndSwitches)
{
    auto* t = itemCreate("ActiveKitPart", "PartSwitch", {"ObjectTemplate.setActivater PIUse"});
    auto* part = dynamic_cast<ActiveKitPart*>(itemMake(t));
    EXPECT_EQ(part->getState(), ActiveKitPart::APSOff);
    const io::PlayerInput use = itemTriggerInput(io::PIUse);
    part->updateActive(use, 0, nullptr);
    EXPECT_EQ(part->getState(), ActiveKitPart::APSIdle);
    part->updateActive(use, 0, nullptr);
    EXPECT_EQ(part->getState(), ActiveKitPart::APSOff);
}

// ---- the soldier's slots and kit ----

TEST_F(ItemTest, AddItemTakesTheItemsOwnIndexForZeroAndRefusesOneOutsideTheSlots)
{
    TWSoldier* soldier = createSoldier(Vec3(0, 50, 0));
    IObject* fine = itemMake(itemWithIndex("SlotFive", 5));
    IObject* wide = itemMake(itemWithIndex("SlotTwelve", 12));
    // Index 0 stands for the item's own index, so the item goes to slot 5. Code that passes 0 must
    // not expect the item in slot 0.
    EXPECT_TRUE(soldier->addItem(fine, 0));
    EXPECT_EQ(soldier->getItem(5), fine);
    MessageCapture capture;
    // The item's own index is checked against the slots too: 12 is refused with an error that
    // names the index and the template, and the caller learns of it from the false result.
    EXPECT_FALSE(soldier->addItem(wide, 0));
    EXPECT_TRUE(capture.contains(DTError, "addItem(), wrong index:12 item:SlotTwelve"));
    // Slot 5 is still occupied by the first item, so a second item for the same slot is turned
    // down.
    EXPECT_FALSE(soldier->isAddItemOk(itemMake(itemWithIndex("SlotFiveAgain", 5)), 5));
    capture.clear();
    // Removing from an empty but valid slot returns null without a message. An index outside the
    // slots returns null as well but logs an error, so the two cases differ only in the log.
    EXPECT_EQ(soldier->removeItem(4), nullptr);
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_EQ(soldier->removeItem(12), nullptr);
    EXPECT_TRUE(capture.contains(DTError, "removeItem() wrong index:12"));
    EXPECT_EQ(soldier->removeItemObject(fine), fine);
    EXPECT_EQ(soldier->getItem(5), nullptr);
}

TEST_F(ItemTest, PickingUpAnItemFillsItsSlotAndDroppingEmptiesIt)
{
    TWSoldier* soldier = createSoldier(Vec3(0, 50, 0));
    IObject* object = itemMake(itemWithIndex("PickUpItem", 6));
    IItem* item = asItem(object);
    // Picking up stores the item in its slot and hides it; it is not attached yet. enableItem is
    // the step that makes it the active item and a child of the soldier.
    EXPECT_EQ(item->pickUp(nullptr, soldier), 1);
    EXPECT_EQ(soldier->getItem(6), object);
    EXPECT_TRUE(object->hasFlags(OFRemoved));
    soldier->enableItem(6);
    EXPECT_EQ(soldier->getActiveItemIndex(), 6);
    EXPECT_EQ(object->getParent(), soldier);
    // Dropping reverses both steps for an item that is in use: the slot is emptied and the owner
    // id goes back to -1, which means no owner.
    EXPECT_EQ(item->drop(nullptr, soldier), 1);
    EXPECT_EQ(soldier->getItem(6), nullptr);
    EXPECT_EQ(item->getOwnerId(), -1);
}

TEST_F(ItemTest, AKitArmsTheSoldierAndDroppingItKeepsTheFlagSlot)
{
    itemWithIndex("KitArmsGun", 2);
    itemWithIndex("KitArmsFlagSlot", 7);
    itemCreate("KitPart", "KitArmsPack", {"ObjectTemplate.boneName \"Bip01 Spine2\""});
    // The kit gets four children to cover the ways a part can go: a gun for slot 2, a pack whose
    // bone exists, a pack whose bone does not, and a plain object that is neither an item nor a
    // kit part.
    itemCreate("KitPart", "KitArmsBadPack", {"ObjectTemplate.boneName NoSuchBone"});
    itemCreate("SimpleObject", "KitArmsRock");
    itemCreate("Kit", "KitArms",
               {"ObjectTemplate.addTemplate KitArmsGun", "ObjectTemplate.addTemplate KitArmsPack",
                "ObjectTemplate.addTemplate KitArmsBadPack", "ObjectTemplate.addTemplate KitArmsRock"});
    TWSoldier* soldier = createSoldier(Vec3(0, 50, 0));
    IObject* flagItem = itemMake(objectTemplateManager->getTemplateByName("KitArmsFlagSlot"));
    // The item in slot 7 is given to the soldier by itself and is not part of the kit, so that
    // dropping the kit can be seen to leave it alone.
    ASSERT_TRUE(soldier->addItem(flagItem, 7));

    MessageCapture capture;
    soldier->addKitByName("KitArms");
    EXPECT_TRUE(capture.contains(DTError, "addKitPart: KitArmsBadPack bone not found: \"NoSuchBone\""));
    EXPECT_TRUE(capture.contains(DTError, "Unable to add kitPart KitArmsBadPack to Soldier!"));
    // Checked before the id is used as an index: -1 cast to uint32_t would be 4294967295.
    ASSERT_NE(soldier->getKitId(), -1);
    IObject* kit = objectManager->getAllObjects()[uint32_t(soldier->getKitId())];
    ASSERT_NE(kit, nullptr);
    m_objects.push_back(kit);
    IObject* gun = soldier->getItem(2);
    ASSERT_NE(gun, nullptr);
    // The kit's gun becomes the active item although slot 7 was already filled before the kit
    // came.
    EXPECT_EQ(soldier->getActiveItemIndex(), 2);
    EXPECT_EQ(soldier->getKitPartIds().size(), 1u);
    // What the soldier could not take stays in the kit, each reported once.
    EXPECT_EQ(capture.texts(DTError).size(), 3u);
    EXPECT_TRUE(capture.contains(DTError, "Unknown part in kit!"));
    std::set<std::string> left;
    for (IObject* child = kit->getFirstChild(); child != nullptr; child = child->getNextSibling())
        left.insert(templateNameOf(child));
    EXPECT_EQ(left, (std::set<std::string>{"KitArmsBadPack", "KitArmsRock"}));

    EXPECT_TRUE(soldier->dropKit());
    EXPECT_EQ(soldier->getKitId(), -1);
    EXPECT_EQ(soldier->getItem(2), nullptr);
    EXPECT_EQ(soldier->getItem(7), flagItem);
    // The gun returns to the kit it came from, so the dropped kit is whole again and can be seen
    // in the world with no owner.
    EXPECT_EQ(gun->getParent(), kit);
    EXPECT_TRUE(soldier->getKitPartIds().empty());
    EXPECT_TRUE(asItem(kit)->getOwnerId() == -1 && !kit->hasFlags(OFRemoved));
    // With no kit left, a second drop reports false and has nothing to do.
    EXPECT_FALSE(soldier->dropKit());
}

TEST_F(ItemTest, AnObstacleHurtsASoldierOnceAndSlowsHim)
{
    auto* t = itemCreate("Obstacle", "ObstacleWire", {"ObjectTemplate.damage 7"});
    EXPECT_EQ(line("ObjectTemplate.damage"), "7");
    TWSoldier* soldier = createSoldier(Vec3(0, 50, 0));
    IObject* wire = itemMake(t);
    EXPECT_FALSE(soldier->handleCollision(wire, nullptr, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(soldier->handleCollision(wire, nullptr, nullptr, nullptr, 0, 0));
    // The two contacts with the same wire produce one damage entry. Without a memory of what has
    // already hurt him, a soldier standing in wire would be hurt again at every contact.
    ASSERT_EQ(m_server->damages.size(), 1u);
    EXPECT_EQ(m_server->damages[0].damage, 7.0f);
    // The answer depends on which side is asked: the soldier's handler returned false for the
    // wire, while the wire's handler returns true for the soldier.
    EXPECT_TRUE(wire->handleCollision(soldier, nullptr, nullptr, nullptr, 0, 0));
}

// ---- networkables ----

namespace {

// Makes a networkable of the given class through the class manager and binds it to the object. The
// result is null if either step fails; otherwise the caller holds the reference and must call
// clearObject and then release.
template <class N>
N* itemNetworkable(IObject* object)
{
    auto* n = static_cast<Networkable*>(classManager->createInstance(N::c_classId, Networkable::c_iid, nullptr));
    if (n == nullptr || !n->setObject(object))
        return nullptr;
    return dynamic_cast<N*>(n);
}

// Carries a state from one object to another without a network. Sampling comes before writing,
// because the writer sends what it sampled, and the reader gets its own stream with the written
// bits. The function returns void since the ASSERT macros need that.
template <class N>
void itemSend(IObject* from, IObject* to, uint32_t mask)
{
    N* writer = itemNetworkable<N>(from);
    N* reader = itemNetworkable<N>(to);
    ASSERT_TRUE(writer != nullptr && reader != nullptr);
    // Receives the changes that were found, but the mask to send is the caller's, so a test
    // decides itself which parts of the state travel.
    uint32_t changed = 0;
    writer->sampleState(&changed);
    BitStream packet(256);
    BitStream in(256);
    ASSERT_TRUE(writer->writeState(&packet, nullptr, mask, 3, false));
    toReader(packet, in);
    reader->readState(&in, 100.0f, true, nullptr, false);
    for (N* n : {writer, reader}) {
        // Unbound before the reference is given up, so that neither object is left with a
        // networkable that is going away.
        n->clearObject();
        n->release();
    }
}

} // namespace

TEST_F(ItemTest, AKitsOwnerAndTeamTravelInTheirRanges)
{
    auto* t = itemCreate("Kit", "KitWire", {"ObjectTemplate.teamChange 1"});
    struct Case {
        int32_t owner;
        int32_t team;
    };
    // The two cases are the ends of what must survive the trip: owner 255 with team 7 at the top,
    // and -1 for both at the bottom, where a plain unsigned field without an offset would lose the
    // value.
    for (Case c : {Case{255, 7}, Case{-1, -1}}) {
        auto* from = dynamic_cast<Kit*>(itemMake(t));
        auto* to = dynamic_cast<Kit*>(itemMake(t));
        from->setOwnerId(c.owner);
        from->setItemTeam(c.team);
        // The receiver starts with values that occur in neither case. A new kit already has owner
        // -1, so without this the second case would pass even if nothing arrived.
        to->setOwnerId(3);
        to->setItemTeam(2);
        // A kit's mask is four bits wide, so 0xF sends the whole state. An item's mask has five
        // bits, hence 0x1F in the item test.
        itemSend<KitNetworkable>(from, to, 0xF);
        EXPECT_EQ(to->getOwnerId(), c.owner);
        EXPECT_EQ(to->getItemTeam(), c.team);
    }
}

TEST_F(ItemTest, AnItemsPositionArrivesExactlyAndItsTypeAndWorldFlagFollow)
{
    auto* t = itemCreate("Item", "ItemWire");
    IObject* from = itemMake(t);
    IObject* to = itemMake(t);
    from->setAbsolutePosition(Vec3(250.123457f, 40.000001f, -262.98765f));
    asItem(from)->setItemType(9);
    asItem(from)->hide();
    itemSend<ItemNetworkable>(from, to, 0x1F);
    // Compared for equality and not within a tolerance: the coordinates travel as full 32-bit
    // floats, and any rounding to a coarser grid would fail here.
    EXPECT_EQ(to->getAbsoluteMatrix().getTranslation(), Vec3(250.123457f, 40.000001f, -262.98765f));
    EXPECT_EQ(asItem(to)->getItemType(), 9);
    // The hidden state of the sender reaches the receiver, which was visible until then.
    EXPECT_TRUE(to->hasFlags(OFRemoved));
}

TEST_F(ItemTest, ATruncatedKitStateChangesNothing)
{
    auto* t = itemCreate("Kit", "KitTruncated");
    auto* to = dynamic_cast<Kit*>(itemMake(t));
    KitNetworkable* reader = itemNetworkable<KitNetworkable>(to);
    BitStream packet(8);
    // The four bits are a kit's mask. The reader learns from it that two fields should follow and
    // then runs out of data.
    packet.writeUInt(0x3, 4); // position and owner announced, nothing follows
    BitStream in(8);
    toReader(packet, in);
    MessageCapture capture;
    reader->readState(&in, 0.0f, true, nullptr, false);
    EXPECT_TRUE(capture.contains(DTWarning, "error reading data"));
    // A failed read must not leave the kit with an owner made from missing bits.
    EXPECT_EQ(to->getOwnerId(), -1);
    reader->clearObject();
    reader->release();
}

TEST_F(ItemTest, AnItemPositionThatIsNoNumberIsRefused)
{
    auto* t = itemCreate("Item", "ItemNaN");
    IObject* to = itemMake(t);
    ItemNetworkable* reader = itemNetworkable<ItemNetworkable>(to);
    BitStream packet(32);
    // The five-bit mask of an item with the position bit set, followed by three raw floats.
    packet.writeUInt(0x1, 5);
    // The bad value sits in the middle, after a valid x of 1. The position must still be (0, 0, 0)
    // afterwards, so the three numbers are checked together before any of them is applied.
    const float values[3] = {1.0f, std::nanf(""), 2.0f};
    for (float value : values)
        packet.writeBits(&value, 32);
    BitStream in(32);
    toReader(packet, in);
    MessageCapture capture;
    reader->readState(&in, 0.0f, true, nullptr, false);
    EXPECT_TRUE(capture.contains(DTWarning, "error reading data"));
    EXPECT_EQ(to->getAbsoluteMatrix().getTranslation(), Vec3(0, 0, 0));
    reader->clearObject();
    reader->release();
}

TEST_F(ItemTest, SlotEventsChooseTheActiveItem)
{
    TWSoldier* soldier = createSoldier(Vec3(0, 50, 0));
    IObject* first = itemMake(itemWithIndex("EventSlotOne", 1));
    IObject* third = itemMake(itemWithIndex("EventSlotThree", 3));
    ASSERT_TRUE(soldier->addItem(first, 0) && soldier->addItem(third, 0));
    // Slot events are numbered from the slot plus 9: event 12 selects slot 3, event 10 slot 1, and
    // event 15 the empty slot 6.
    soldier->handleEvent(12, nullptr);
    EXPECT_EQ(soldier->getActiveItemIndex(), 3);
    EXPECT_FALSE(third->hasFlags(OFRemoved));
    soldier->handleEvent(10, nullptr);
    EXPECT_EQ(soldier->getActiveItemIndex(), 1);
    EXPECT_TRUE(third->hasFlags(OFRemoved));
    // The item that was put away is not merely hidden but also detached from the soldier, while it
    // keeps its place in the slot.
    EXPECT_EQ(third->getParent(), nullptr);
    // An empty slot changes nothing.
    soldier->handleEvent(15, nullptr);
    EXPECT_EQ(soldier->getActiveItemIndex(), 1);
}

// ---- the medic's and the engineer's tools ----

namespace {

// The component is asked for by the armour interface id, which makes the static cast valid. An
// object without armour has to be ruled out by the caller, as the boat test does with its null
// check.
IArmor* itemArmor(IObject* object) { return static_cast<IArmor*>(object->getComponent(c_iidArmor, c_iidArmor)); }

// A soldier whose tools see the objects the test names, in that order, where
// a world without a grid answers no sphere query.
class ItemToolSoldier final : public TWSoldier {
public:
    using TWSoldier::TWSoldier;
    // Replaces the list and ignores the distance, so what the tool may reach is exactly what the
    // test has put in m_nearby, in the same order.
    void collectToolCandidates(float, std::vector<IObject*>& out) override { out = m_nearby; }
    std::vector<IObject*> m_nearby;
};

} // namespace

TEST_F(ItemTest, AMedicHealsTheFirstWoundedMateElseHimselfElseNothing)
{
    itemCreate("HandFireArms", "MedPack", {"ObjectTemplate.itemIndex 6", "ObjectTemplate.magSize 30"});
    // Created directly to get the overridden search. The position is set before init, and the
    // soldier is then listed by hand for the clean-up.
    auto* medic = new ItemToolSoldier(soldierTemplate());
    medic->setAbsolutePosition(Vec3(20, 50, 20));
    medic->init();
    m_objects.push_back(medic);
    // The player entering gives the soldier a team, which the choice of mates needs; the same call
    // is made for the engineers below.
    static_cast<IPlayerControlObject*>(medic->queryInterface(IPlayerControlObject::c_iid))->enter(itemPlayer(4), 0);
    medic->addItemByName("MedPack", 6);
    ASSERT_EQ(medic->getActiveItemIndex(), 6);
    auto* tool = dynamic_cast<FireArms*>(medic->getItem(6));
    ASSERT_NE(tool, nullptr);

    // At full health and alone: nothing, and the tool does not fire.
    const int32_t rounds = tool->getCurrentMagazine();
    // Event 6 is the fire button. A tool that finds nobody to treat must leave its magazine as it
    // is, so the round count shows whether it was used.
    medic->handleEvent(6, nullptr);
    EXPECT_EQ(tool->getCurrentMagazine(), rounds);
    EXPECT_EQ(itemArmor(medic)->getHitPoints(), 100.0f);

    TWSoldier* mates[2] = {createSoldier(Vec3(21, 50, 20)), createSoldier(Vec3(20, 50, 21))};
    // The medic himself is first in the list and as badly hurt as the others. That the first mate
    // is healed and he is not shows that mates go before himself, whatever the order.
    medic->m_nearby = {medic, mates[0], mates[1]};
    for (TWSoldier* mate : mates)
        itemArmor(mate)->setHitPoints(50.0f);
    itemArmor(medic)->setHitPoints(50.0f);
    medic->handleEvent(6, nullptr);
    EXPECT_GT(itemArmor(mates[0])->getHitPoints(), 50.0f);
    // One use treats one soldier. The second mate is equally wounded and in reach but stays at 50.
    EXPECT_EQ(itemArmor(mates[1])->getHitPoints(), 50.0f);
    EXPECT_EQ(itemArmor(medic)->getHitPoints(), 50.0f);

    // With nobody wounded in reach he heals himself.
    for (TWSoldier* mate : mates)
        itemArmor(mate)->setHitPoints(100.0f);
    medic->handleEvent(6, nullptr);
    EXPECT_GT(itemArmor(medic)->getHitPoints(), 50.0f);
}

TEST_F(ItemTest, ACrouchingEngineerClearsALandmineAndRepairsNothing)
{
    itemCreate("HandFireArms", "RepairPack", {"ObjectTemplate.itemIndex 6", "ObjectTemplate.magSize 30"});
    itemCreate("Projectile", "LandmineProjectile", {"ObjectTemplate.hasMobilePhysics 1"});
    auto* engineer = new ItemToolSoldier(soldierTemplate());
    engineer->setAbsolutePosition(Vec3(-20, 50, 20));
    engineer->init();
    m_objects.push_back(engineer);
    static_cast<IPlayerControlObject*>(engineer->queryInterface(IPlayerControlObject::c_iid))
        ->enter(itemPlayer(5), 0);
    engineer->addItemByName("RepairPack", 6);
    ASSERT_EQ(engineer->getActiveItemIndex(), 6);
    // A crouching state for the test's length; the demo's machine comes back after it.
    geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
    ASSERT_NE(machine, nullptr);
    // createState leaves the new state active, which is why the flag can be added through
    // getActiveState on the next line. Creating another state in between would put the flag on the
    // wrong one.
    machine->createState("Lb_ItemTestCrouch");
    machine->getActiveState()->addFlags(AFIsCrouching);
    engineer->setLayerState(0, machine->findState("Lb_ItemTestCrouch", false));
    // Stance 1 is the crouching one, derived from the flag of the state on layer 0. The rest of
    // the test depends on it, so it is asserted and not just expected.
    ASSERT_EQ(engineer->getStance(), 1);

    auto* mine = dynamic_cast<Projectile*>(itemMake(objectTemplateManager->getTemplateByName("LandmineProjectile")));
    ASSERT_NE(mine, nullptr);
    mine->setAbsolutePosition(Vec3(-19.5f, 50.0f, 20.0f));
    mine->launch();
    engineer->m_nearby = {mine};
    auto* tool = dynamic_cast<FireArms*>(engineer->getItem(6));
    ASSERT_NE(tool, nullptr);
    engineer->handleEvent(6, nullptr);
    EXPECT_TRUE(mine->isDone());
    // A rested mine that is not replicated left the world, which destroys it.
    if (mine->isRemoved())
        std::erase(m_objects, static_cast<IObject*>(mine));
    // With no mine left he does nothing: crouching, only mines count, and the tool does not fire.
    const int32_t left = tool->getCurrentMagazine();
    engineer->handleEvent(6, nullptr);
    EXPECT_EQ(tool->getCurrentMagazine(), left);
    // Runs the animation script again so that the state made here does not stay behind for later
    // tests.
    runConsole("run Animations/AnimationStates.con");
}

// A boat at or below its critical level is sinking: the engineer's tool
// leaves it and does not fire; above it the boat is repaired.
TEST_F(ItemTest, AnEngineerRepairsABoatOnlyAboveItsCriticalLevel)
{
    itemCreate("HandFireArms", "RepairPack", {"ObjectTemplate.itemIndex 6", "ObjectTemplate.magSize 30"});
    IObjectTemplate* boatTemplate =
        itemCreate("PlayerControlObject", "ItemTestBoat",
                   {"ObjectTemplate.setVehicleCategory VCSea", "ObjectTemplate.hasArmor 1", "ObjectTemplate.hitPoints 100",
                    "ObjectTemplate.maxHitPoints 100", "ObjectTemplate.criticalDamage 30"});
    ASSERT_NE(boatTemplate, nullptr);
    auto* engineer = new ItemToolSoldier(soldierTemplate());
    engineer->setAbsolutePosition(Vec3(-40, 50, 20));
    engineer->init();
    m_objects.push_back(engineer);
    static_cast<IPlayerControlObject*>(engineer->queryInterface(IPlayerControlObject::c_iid))
        ->enter(itemPlayer(6), 0);
    engineer->addItemByName("RepairPack", 6);
    ASSERT_EQ(engineer->getActiveItemIndex(), 6);
    auto* tool = dynamic_cast<FireArms*>(engineer->getItem(6));
    ASSERT_NE(tool, nullptr);
    IObject* boat = itemMake(boatTemplate);
    boat->setAbsolutePosition(Vec3(-39.5f, 50, 20));
    boat->setTeam(1);
    IArmor* armor = itemArmor(boat);
    ASSERT_NE(armor, nullptr);
    engineer->m_nearby = {boat};

    // Exactly the critical level counts as sinking: at 30 nothing is repaired and no round is
    // used, while one point more is enough for the tool to work.
    armor->setHitPoints(30.0f);
    const int32_t rounds = tool->getCurrentMagazine();
    engineer->handleEvent(6, nullptr);
    EXPECT_EQ(armor->getHitPoints(), 30.0f);
    EXPECT_EQ(tool->getCurrentMagazine(), rounds);

    armor->setHitPoints(31.0f);
    engineer->handleEvent(6, nullptr);
    EXPECT_GT(armor->getHitPoints(), 31.0f);
}

TEST_F(ItemTest, ASoldiersActiveKitPartThrustsOnHisInput)
{
    itemCreate("ActiveKitPart", "InputPack",
               {"ObjectTemplate.boneName \"Bip01 Spine2\"", "ObjectTemplate.setTrigger PIAltFire"});
    itemCreate("Kit", "InputPackKit", {"ObjectTemplate.addTemplate InputPack"});
    TWSoldier* soldier = createSoldier(Vec3(0, 50, 0));
    soldier->addKitByName("InputPackKit");
    ASSERT_EQ(soldier->getActiveKitParts().size(), 1u);
    // The soldier made this kit himself from its name, so the fixture does not know it yet. If it
    // still has a parent at the end of the test, the destructor drops it from the list again.
    m_objects.push_back(objectManager->getAllObjects()[uint32_t(soldier->getKitId())]);
    io::PlayerInput input;
    input.setInputBit(io::PIAltFire, true);
    input.setInput(io::PIAltFire, 1.0f);
    // The input goes to the soldier, not to the part; he passes it on to his active kit parts, and
    // PIAltFire is the trigger set on this one.
    soldier->handlePlayerInput(nullptr, &input, 1.0f / 30.0f);
    EXPECT_EQ(soldier->getActiveKitParts()[0]->getState(), ActiveKitPart::APSThrusting);
}

TEST_F(ItemTest, TheSoldiersKitDampingIsTheSmallestOfHisActiveKitParts)
{
    TWSoldier* bare = createSoldier(Vec3(0, 50, 20));
    // A soldier without active kit parts has a damping of 1, which is also the neutral value for a
    // factor.
    EXPECT_FLOAT_EQ(bare->getKitDamping(), 1.0f);
    itemCreate("ActiveKitPart", "SoftPack", {"ObjectTemplate.boneName \"Bip01 Spine2\"", "ObjectTemplate.damping 0.8"});
    itemCreate("ActiveKitPart", "SofterPack", {"ObjectTemplate.boneName \"Bip01 Spine1\"", "ObjectTemplate.damping 0.5"});
    itemCreate("Kit", "SoftKit", {"ObjectTemplate.addTemplate SoftPack", "ObjectTemplate.addTemplate SofterPack"});
    TWSoldier* soldier = createSoldier(Vec3(0, 50, 0));
    soldier->addKitByName("SoftKit");
    ASSERT_EQ(soldier->getActiveKitParts().size(), 2u);
    m_objects.push_back(objectManager->getAllObjects()[uint32_t(soldier->getKitId())]);
    // The smaller value wins, 0.5 out of 0.8 and 0.5. Multiplying the parts would give 0.4, so
    // adding a second part does not make the effect stronger than its own value.
    EXPECT_FLOAT_EQ(soldier->getKitDamping(), 0.5f);
}

// ---- kit parts that push and animate the soldier ----

TEST_F(ItemTest, AThrustingKitPartPushesTheSoldierAndSetsHisSpeedFactor)
{
    itemCreate("ActiveKitPart", "ThrustPack",
               {"ObjectTemplate.boneName \"Bip01 Spine2\"", "ObjectTemplate.setTrigger PIAltFire",
                "ObjectTemplate.setActiveAcceleration 0/20/0", "ObjectTemplate.damping 0.7"});
    itemCreate("Kit", "ThrustKit", {"ObjectTemplate.addTemplate ThrustPack"});
    TWSoldier* soldier = createSoldier(Vec3(0, 50, 40));
    EXPECT_FLOAT_EQ(soldier->getKitSpeedFactor(), 1.0f);
    soldier->addKitByName("ThrustKit");
    ASSERT_EQ(soldier->getActiveKitParts().size(), 1u);
    m_objects.push_back(objectManager->getAllObjects()[uint32_t(soldier->getKitId())]);
    // The speed factor follows the part's damping as soon as the kit is carried; the part does not
    // have to be thrusting for it.
    EXPECT_FLOAT_EQ(soldier->getKitSpeedFactor(), 0.7f);
    IPhysicsNode* node = physicsNodeOf(soldier);
    ASSERT_NE(node, nullptr);
    // Cleared first, so that the acceleration read afterwards comes from the one input step. It is
    // checked for at least 20 since other sources may add to the same node.
    node->setPositionalAcceleration(Vec3());
    io::PlayerInput input;
    input.setInputBit(io::PIAltFire, true);
    input.setInput(io::PIAltFire, 1.0f);
    soldier->handlePlayerInput(nullptr, &input, 1.0f / 30.0f);
    EXPECT_EQ(soldier->getActiveKitParts()[0]->getState(), ActiveKitPart::APSThrusting);
    EXPECT_GE(node->getPositionalAcceleration().y, 20.0f);
}

// The first active part with a lower or upper state for the situation plays
// it; once no part overrides a layer, the layer goes back to its state.
TEST_F(ItemTest, AnActiveKitPartOverridesTheLayersWhileCarried)
{
    geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
    ASSERT_NE(machine, nullptr);
    machine->createState("Lb_ItemTestPackLower");
    machine->createState("Ub_ItemTestPackUpper");
    itemCreate("ActiveKitPart", "AnimPack",
               {"ObjectTemplate.boneName \"Bip01 Spine2\"",
                "ObjectTemplate.setDefaultAnims Lb_ItemTestPackLower Ub_ItemTestPackUpper"});
    itemCreate("Kit", "AnimKit", {"ObjectTemplate.addTemplate AnimPack"});
    TWSoldier* soldier = createSoldier(Vec3(0, 50, 60));
    // The names are kept before the kit is added, to have something to compare with once the
    // override is gone.
    const std::string lower = soldier->getLayerStateName(0);
    const std::string upper = soldier->getLayerStateName(1);
    soldier->addKitByName("AnimKit");
    ASSERT_EQ(soldier->getActiveKitParts().size(), 1u);
    // Taken while the kit is still carried, because dropKit sets the soldier's kit id to -1 and
    // the kit could not be found through him afterwards.
    IObject* kit = objectManager->getAllObjects()[uint32_t(soldier->getKitId())];
    // Adding the kit does not change the layers by itself; the override is applied in the
    // soldier's update, and so is its end after the drop.
    soldier->updateInGroup(1.0f / 30.0f, 0);
    EXPECT_EQ(soldier->getLayerStateName(0), "Lb_ItemTestPackLower");
    EXPECT_EQ(soldier->getLayerStateName(1), "Ub_ItemTestPackUpper");
    ASSERT_TRUE(soldier->dropKit());
    m_objects.push_back(kit);
    soldier->updateInGroup(1.0f / 30.0f, 0);
    EXPECT_EQ(soldier->getLayerStateName(0), lower);
    EXPECT_EQ(soldier->getLayerStateName(1), upper);
    runConsole("run Animations/AnimationStates.con");
}

// ---- the detonator ----

TEST_F(ItemTest, TheDetonatorNeedsTheExplosivePackOfSlotFour)
{
    // The soldier knows the tools by the one-byte ids of the templates named "ExpPack" and
    // "Detonator" (other tests may have made them of other classes): the test's tools share them.
    for (const char* name : {"ExpPack", "Detonator"})
        if (objectTemplateManager->getTemplateByName(name) == nullptr)
            itemCreate("Item", name);
    // The test's tool gets its own template name but the id of the known one, so the soldier takes
    // it for the explosive pack whatever class that template has.
    itemCreate("HandFireArms", "ItemTestExpPack", {"ObjectTemplate.itemIndex 4", "ObjectTemplate.magSize 3"})
        ->setId(objectTemplateManager->getTemplateByName("ExpPack")->getId());
    itemCreate("HandFireArms", "ItemTestDetonator", {"ObjectTemplate.itemIndex 11", "ObjectTemplate.magSize 1"})
        ->setId(objectTemplateManager->getTemplateByName("Detonator")->getId());
    TWSoldier* soldier = createSoldier(Vec3(0, 50, 80));
    soldier->addItemByName("ItemTestDetonator", 11);
    ASSERT_EQ(soldier->getActiveItemIndex(), 11);
    // A selected tool is ready once its selection delay is over.
    auto ready = [&](int32_t slot) { soldier->getItem(slot)->handleEvent(FireArms::EReadyAfterSelection, nullptr); };
    // Sent directly so that the test need not tick through the delay. A tool that has just been
    // selected needs it again, which is why the call is repeated after each switch.
    ready(11);
    MessageCapture capture;
    soldier->handleEvent(6, nullptr);
    EXPECT_TRUE(capture.contains(DTError, "ExpPack NotFound!"));

    // A second soldier with both (the first one's detonator has just fired).
    soldier = createSoldier(Vec3(0, 50, 84));
    // The ready helper captured the soldier variable by reference, so from here on it works on
    // this second soldier.
    soldier->addItemByName("ItemTestExpPack", 4);
    soldier->addItemByName("ItemTestDetonator", 11);
    ASSERT_EQ(soldier->getActiveItemIndex(), 11);
    // Alternate fire: the detonator picks the pack, the pack the detonator.
    ready(11);
    // Event 7 is the alternate fire. It leads from slot 11 to slot 4 and, sent again, back from
    // the pack to the detonator.
    soldier->handleEvent(7, nullptr);
    EXPECT_EQ(soldier->getActiveItemIndex(), 4);
    ready(4);
    soldier->handleEvent(7, nullptr);
    EXPECT_EQ(soldier->getActiveItemIndex(), 11);
    ready(11);
    // The capture still holds the error of the first soldier and would fail the last check if it
    // were not emptied.
    capture.clear();
    soldier->handleEvent(6, nullptr);
    EXPECT_FALSE(capture.contains(DTError, "ExpPack NotFound!"));
}

// ---- speaking ----

namespace {

struct ItemTestTone final : ToneBuffer {
    // Accepts a single name, so that a test can reach both outcomes of loading with the same
    // buffer class.
    bool loadWave(const std::string& name) override { return name == "hello.wav"; }
};
ToneBuffer* makeItemTestTone() { return new ItemTestTone; }

} // namespace

TEST_F(ItemTest, SpeakingShowsAHandSignAndTheSymbolsOneAfterAnother)
{
    TWSoldier* soldier = createSoldier(Vec3(0, 50, 100));
    // Without the demo's hand signs first; its states come back at the end.
    runConsole("AnimationStateMachine.init");
    {
        MessageCapture capture;
        // With no hand sign state in the machine, speak stops at the sign, before the symbols are
        // queued.
        soldier->speak(2, "ab", "hello.wav");
        EXPECT_TRUE(capture.contains(DTError, "handsign not found"));
        EXPECT_EQ(soldier->getSpeakQueue(), "");
    }
    geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
    ASSERT_NE(machine, nullptr);
    // The freeze sign and the six below make up the signs 0 to 6.
    machine->createState("HandSign_Freeze");
    for (int sign = 1; sign <= 6; ++sign)
        machine->createState("HandSign_ItemTest" + std::to_string(sign));
    machine->createState("Face_ItemTestA");
    // The call names no state, so it has to follow the creation of the face state. The symbol b is
    // left without one on purpose, to be met as unknown later.
    machine->addSpeakConnectionSymbol("a");
    {
        // Without a sound driver the speech ends at the tone, after the sign and the lips.
        MessageCapture capture;
        // A sign number above the range is brought down to the last one for speak: 9 shows the
        // sixth sign.
        soldier->speak(9, "ab", "hello.wav");
        EXPECT_TRUE(capture.contains(DTInfo, "speak setHandSign:HandSign_ItemTest6"));
        EXPECT_TRUE(capture.contains(DTError, "couldn't create tone in speak for:hello.wav"));
        EXPECT_EQ(soldier->getSpeakQueue(), "ab");
    }
    setToneBufferMaker(&makeItemTestTone);
    {
        MessageCapture capture;
        // A wave that cannot be loaded is logged as information and not as an error. The queue
        // still holds the same two symbols afterwards, so this second speak has not added its own
        // to them.
        soldier->speak(0, "ab", "other.wav");
        EXPECT_TRUE(capture.contains(DTInfo, "couldn't load wavfile in speak for:other.wav"));
        EXPECT_TRUE(capture.contains(DTDebug, "RZ: TWSoldier Speak??"));
        EXPECT_TRUE(capture.texts(DTError).empty());
    }
    setToneBufferMaker(nullptr);
    // A sign outside 0..6 shows none; the symbols join the queue.
    soldier->speakSymbols(7, "c");
    EXPECT_EQ(soldier->getSpeakQueue(), "abc");

    MessageCapture capture;
    // The first update takes a from the queue at once. The next two add up to 0.11 s and take b,
    // which is unknown: it is reported and used up, so it cannot block the queue.
    soldier->update(0.05f);
    EXPECT_EQ(soldier->getSpeakQueue(), "bc");
    soldier->update(0.05f);
    soldier->update(0.06f);
    EXPECT_EQ(soldier->getSpeakQueue(), "c");
    EXPECT_TRUE(capture.contains(DTInfo, "speak symbol not found:b"));
    soldier->update(0.11f);
    EXPECT_EQ(soldier->getSpeakQueue(), "");
    // When the last symbol has been taken the timer is set to half a second, during which the
    // soldier still counts as speaking. The update of 0.6 s runs past it.
    EXPECT_FLOAT_EQ(soldier->getSpeakTimer(), 0.5f);
    EXPECT_TRUE(soldier->isSpeaking());
    soldier->update(0.6f);
    EXPECT_FALSE(soldier->isSpeaking());
    runConsole("run Animations/AnimationStates.con");
}

// What a soldier names across ticks may go on its own: his player leaves the
// game, his active kit part and the ladder he is on are deleted. He reads
// each as gone and goes on ticking; leaving him lets nobody out.
TEST_F(ItemTest, WhatASoldierNamesMayGoOnItsOwn)
{
    itemCreate("ActiveKitPart", "GonePack",
               {"ObjectTemplate.boneName \"Bip01 Spine2\"", "ObjectTemplate.setTrigger PIAltFire"});
    itemCreate("Kit", "GonePackKit", {"ObjectTemplate.addTemplate GonePack"});
    IObjectTemplate* ladderTemplate = itemCreate("SimpleObject", "GoneLadder");
    ASSERT_NE(ladderTemplate, nullptr);
    TWSoldier* soldier = createSoldier(Vec3(0, 50, 0));
    auto* control = static_cast<IPlayerControlObject*>(soldier->queryInterface(IPlayerControlObject::c_iid));
    tovi::tw::TWPlayer* player = itemPlayer(12);
    ASSERT_NE(player, nullptr);
    control->enter(player, 0);
    ASSERT_EQ(soldier->getPlayer(), player);
    soldier->addKitByName("GonePackKit");
    m_objects.push_back(objectManager->getAllObjects()[uint32_t(soldier->getKitId())]);
    ASSERT_EQ(soldier->getActiveKitParts().size(), 1u);
    // Made without itemMake, because this object is destroyed inside the test and would leave a
    // dead pointer in m_objects.
    IObject* ladder = ladderTemplate->createObject();
    ASSERT_NE(ladder, nullptr);
    ladder->init();
    // The field does not keep the ladder alive. It reads as null once the ladder is gone, and the
    // soldier relies on that instead of being told.
    soldier->getMotionFields().ladder = ladder;

    // Both pointers are read into the list before the first removal, so the part is still the
    // soldier's first one at that time. The cast gives the two elements a common type.
    for (IObject* object : {static_cast<IObject*>(soldier->getActiveKitParts()[0]), ladder}) {
        object->removeFromWorld();
        objectManager->processRemovalList();
    }
    // Taken off the fixture's list first, since the player is removed and released right here and
    // must not be released again at the end of the test.
    std::erase(m_gamePlayers, player);
    playerManager->removePlayer(player);
    player->release();

    EXPECT_EQ(soldier->getPlayer(), nullptr);
    EXPECT_TRUE(soldier->getActiveKitParts().empty());
    EXPECT_EQ(soldier->getMotionFields().ladder.get(), nullptr);
    io::PlayerInput input;
    input.setInputBit(io::PIAltFire, true);
    input.setInput(io::PIAltFire, 1.0f);
    for (int i = 0; i < 3; ++i) {
        // The input is the trigger of the part that no longer exists, so these ticks go through
        // the code that would use the part, the ladder and the player if it still held them.
        soldier->handlePlayerInput(nullptr, &input, 1.0f / 30.0f);
        soldier->updateInGroup(1.0f / 30.0f, 0);
    }
    // Leaving with no player inside has to be harmless, as the control object may be told to let
    // him out after he has left the game.
    control->exit(0);
    EXPECT_EQ(soldier->getPlayer(), nullptr);
}
