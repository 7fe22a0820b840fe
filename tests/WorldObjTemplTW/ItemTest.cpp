// Items and kits: the template classes, their ObjectTemplate commands, the
// item interface and what a kit does with its children.
#include "SoldierTestWorld.h"

#include "Engine/Core/ClassManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "WorldObjTemplTW/Item.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::line;
using halvo::test::runConsole;

namespace {

class ItemTest : public halvo::test::SoldierWorld {
protected:
    // A fresh template of the class under a name of its own, active for the console.
    IObjectTemplate* itemCreate(const std::string& className, const std::string& name,
                                const std::vector<std::string>& lines = {})
    {
        runConsole("ObjectTemplate.create " + className + " " + name);
        for (const std::string& text : lines)
            runConsole(text);
        return objectTemplateManager->getTemplateByName(name);
    }

    // A new initialised object of the template; the test world removes it.
    IObject* itemMake(IObjectTemplate* objectTemplate)
    {
        IObject* object = objectTemplate->createObject();
        object->init();
        m_objects.push_back(object);
        return object;
    }
};

} // namespace

TEST_F(ItemTest, TheItemClassAnswersItsIdAndTheItemTemplateInterface)
{
    IBase* made = classManager->createInstance(ItemTemplate::c_classId, IObjectTemplate::c_iid, nullptr);
    ASSERT_NE(made, nullptr);
    auto* t = static_cast<IObjectTemplate*>(made);
    EXPECT_EQ(t->queryImplementation(38034), t);
    EXPECT_EQ(t->queryImplementation(38001), t);
    EXPECT_EQ(t->queryImplementation(38038), nullptr);
    EXPECT_NE(asItemTemplate(t), nullptr);
    t->release();
}

TEST_F(ItemTest, ANewItemTemplateAnswersItsDefaults)
{
    itemCreate("Item", "ItemDefaults");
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
    EXPECT_FALSE(item->show());
    item->hide();
    EXPECT_TRUE(object->hasFlags(OFRemoved));
    EXPECT_TRUE(item->show());
    EXPECT_FALSE(object->hasFlags(OFRemoved));
    EXPECT_TRUE(object->hasFlags(Item::c_turningFlag));
    object->setTeam(1);
    EXPECT_EQ(object->getTeam(), 2);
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
    EXPECT_NEAR(dot(before, after), std::cos(0.5f), 1e-4f);
    object->updateInGroup(1.0f / 30.0f, TWSoldier::c_updateFlagReplay);
    EXPECT_NEAR(dot(after, object->getAbsoluteMatrix().getRow(2)), 1.0f, 1e-5f);
}
