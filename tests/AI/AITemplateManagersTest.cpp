// The AI template managers: create and active with their messages, the
// script files of templates, plug-ins shared between templates, the kit
// table by type and what clearAll leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AI/AITemplateManagers.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

// Creating under a taken name leaves the existing template as it was but clears the active one, so
// settings that follow cannot land on it.
TEST(AITemplateManager, ASecondCreateOfANameLeavesNoTemplateActive)
{
    AITemplateManager manager;
    MessageCapture capture;
    EXPECT_EQ(manager.createTemplate("TankAI"), "AITemplate 'TankAI' successfully created");
    AITemplate* tank = manager.getActiveTemplate();
    ASSERT_NE(tank, nullptr);
    // A mark on the first template: finding 0.25 again after the refused create shows that it was
    // not replaced.
    tank->m_degeneration = 0.25f;
    EXPECT_EQ(manager.createTemplate("TankAI"), "Error: Template 'TankAI' already exists");
    EXPECT_EQ(manager.getActiveTemplate(), nullptr);
    EXPECT_EQ(manager.getActiveTemplateName(), "");
    EXPECT_FLOAT_EQ(manager.getTemplate("TankAI")->m_degeneration, 0.25f);
    // A taken name raises an assert and an error here, while the weapon manager below raises a
    // warning and no assert. The messages lack the "Error: " that starts the answer.
    EXPECT_EQ(capture.texts(DTAssert), (std::vector<std::string>{"Template 'TankAI' already exists"}));
    EXPECT_EQ(capture.texts(DTError), (std::vector<std::string>{"Template 'TankAI' already exists"}));
    manager.setActiveTemplate("TankAI");
    EXPECT_EQ(manager.getActiveTemplateName(), "TankAI");
    // Names are compared with their case, so Tankai finds nothing, and the failed choice also
    // clears the active template.
    manager.setActiveTemplate("Tankai");
    EXPECT_EQ(manager.getActiveTemplate(), nullptr);
    EXPECT_TRUE(capture.contains(DTWarning, "Error: Template 'Tankai' doesn't exists"));
}

TEST(AITemplateManager, AddPlugInRefersTheActiveTemplateToSharedPlugIns)
{
    MessageCapture capture;
    AITemplateManager templates;
    // Nothing hands this manager to templates; addPlugIn has to find the plug-ins by itself.
    // Locals are destroyed in reverse order, plugIns before templates, so the clears at the end
    // empty the templates while their plug-ins still exist.
    AITemplatePlugInManager plugIns;
    EXPECT_EQ(plugIns.createPlugIn("Mobile", "Wheels"), "AITemplatePlugIn 'Wheels' successfully created");
    EXPECT_EQ(templates.addPlugIn("Wheels"), "Error: No active template");
    templates.createTemplate("Car");
    EXPECT_EQ(templates.addPlugIn("Wheels"), "Successfully added plugin Wheels");
    EXPECT_EQ(templates.addPlugIn("Wheels"), "Successfully added plugin Wheels");
    templates.createTemplate("Jeep");
    EXPECT_EQ(templates.addPlugIn("Wheels"), "Successfully added plugin Wheels");
    // Both templates refer to one plug-in object, not to copies, so a change to Wheels reaches Car
    // and Jeep alike.
    EXPECT_EQ(templates.getTemplate("Car")->getPlugIn(PKMobile), templates.getTemplate("Jeep")->getPlugIn(PKMobile));
    capture.clear();
    EXPECT_EQ(templates.addPlugIn("Tracks"), "AITemplatePlugIn 'Tracks' doesn't exist");
    EXPECT_EQ(capture.texts(DTAssert), (std::vector<std::string>{"AITemplatePlugIn 'Tracks' doesn't exist"}));
    EXPECT_EQ(capture.texts(DTWarning), (std::vector<std::string>{"AITemplatePlugIn 'Tracks' doesn't exist"}));
    // The templates are emptied first, then the plug-ins they referred to.
    templates.clearAll();
    plugIns.clearAll();
    EXPECT_EQ(templates.getTemplate("Car"), nullptr);
}

TEST(AITemplatePlugInManager, TheNameIsCheckedBeforeTheKind)
{
    MessageCapture capture;
    AITemplatePlugInManager plugIns;
    plugIns.createPlugIn("Cover", "Rock");
    // Bogus is no known kind either, yet the answer speaks of the taken name: the kind matters
    // only once the name is free.
    EXPECT_EQ(plugIns.createPlugIn("Bogus", "Rock"), "Error: TemplatePlugIn 'Rock' already exists");
    EXPECT_EQ(plugIns.getActiveTemplate(), nullptr);
    EXPECT_TRUE(capture.contains(DTError, "TemplatePlugIn 'Rock' already exists"));
    plugIns.setActivePlugIn("Rock");
    EXPECT_EQ(plugIns.getActiveTemplateName(), "Rock");
    // Kinds are matched with their case: Mobile is known, mobile is not. The refused create also
    // leaves Rock no longer active.
    EXPECT_EQ(plugIns.createPlugIn("mobile", "Wheels"), "TemplatePlugIn type 'mobile' doesn't exist");
    EXPECT_EQ(plugIns.getActiveTemplate(), nullptr);
    EXPECT_EQ(plugIns.getTemplate("Wheels"), nullptr);
    EXPECT_TRUE(capture.contains(DTWarning, "TemplatePlugIn type 'mobile' doesn't exist"));
    plugIns.setActivePlugIn("Gone");
    EXPECT_TRUE(capture.contains(DTWarning, "Error: TemplatePlugIn 'Gone' doesn't exists"));
    EXPECT_EQ(plugIns.getTemplate("Rock")->getKind(), PKCover);
}

TEST(WeaponTemplateManager, CreateWarnsOfATakenNameAndSizesTheStrengthTable)
{
    MessageCapture capture;
    // The argument sizes the strength table of the weapons made here; CSTAir falls within six
    // entries, so setStrength accepts it.
    WeaponTemplateManager weapons(6);
    EXPECT_EQ(weapons.createTemplate("Rifle"), "WeaponTemplate 'Rifle' successfully created");
    EXPECT_TRUE(weapons.getActiveTemplate()->setStrength(ai::CSTAir, 3));
    EXPECT_EQ(weapons.createTemplate("Rifle"), "Error: Template 'Rifle' already exists");
    EXPECT_EQ(weapons.getActiveTemplate(), nullptr);
    EXPECT_EQ(capture.texts(DTWarning), (std::vector<std::string>{"Template 'Rifle' already exists"}));
    EXPECT_TRUE(capture.texts(DTAssert).empty());
}

TEST(KitTemplateManager, TheTableByTypeHoldsTheLatestKitOfEachType)
{
    MessageCapture capture;
    KitTemplateManager kits;
    EXPECT_EQ(kits.createTemplate("Medic1", ai::KTMedic), "KitTemplate 'Medic1' successfully created");
    EXPECT_EQ(kits.createTemplate("Medic2", ai::KTMedic), "KitTemplate 'Medic2' successfully created");
    // A later kit of the same type takes over the place in the table by type, while the earlier
    // one stays reachable by name.
    EXPECT_EQ(kits.getTemplateByType(ai::KTMedic), kits.getTemplate("Medic2"));
    EXPECT_NE(kits.getTemplate("Medic1"), nullptr);
    EXPECT_EQ(kits.getTemplateByType(ai::KTScout), nullptr);
    EXPECT_EQ(kits.getTemplateByType(ai::KTNoKit), nullptr);
    EXPECT_EQ(kits.createTemplate("Sniper", ai::KTNoKit), "Error: Template 'Sniper' is of type 'KTNoKit'");
    // Refusing KTNoKit leaves the active kit alone, so Medic2 stays; the taken name in the next
    // create clears it.
    EXPECT_EQ(kits.getActiveTemplateName(), "Medic2");
    EXPECT_EQ(kits.createTemplate("Medic1", ai::KTAT), "Error: Template 'Medic1' already exists");
    EXPECT_EQ(kits.getActiveTemplate(), nullptr);
    EXPECT_EQ(kits.getTemplate("Medic1")->getType(), ai::KTMedic);
    EXPECT_TRUE(capture.messages().size() == 1u);
}

// Fault: clearAll deleted the kit templates but kept them in the table by type.
TEST(KitTemplateManager, ClearAllAlsoEmptiesTheTableByType)
{
    KitTemplateManager kits;
    kits.createTemplate("Medic", ai::KTMedic);
    kits.clearAll();
    // The table by type refers to the same kits as the names do, so an entry left after clearAll
    // would point to a deleted kit.
    EXPECT_EQ(kits.getTemplateByType(ai::KTMedic), nullptr);
    EXPECT_EQ(kits.getTemplate("Medic"), nullptr);
    EXPECT_EQ(kits.getActiveTemplate(), nullptr);
}

TEST(AITemplateManagers, ASecondManagerIsReportedAndBecomesTheInstance)
{
    MessageCapture capture;
    // Made after the capture, so the single message counted below also shows that the first
    // manager raises none.
    KitTemplateManager first;
    {
        KitTemplateManager second;
        EXPECT_EQ(KitTemplateManager::getInstance(), &second);
        ASSERT_EQ(capture.messages().size(), 1u);
        EXPECT_EQ(capture.messages()[0].expression, "m_instance == 0");
        EXPECT_EQ(capture.messages()[0].text, "Singleton can't be initialied more than one time");
    }
    // first still lives, but second took its place as the instance and cleared it on destruction;
    // the instance does not go back to first.
    EXPECT_EQ(KitTemplateManager::getInstance(), nullptr);
}

} // namespace
