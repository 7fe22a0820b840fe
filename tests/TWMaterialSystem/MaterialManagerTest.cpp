// The material manager: materials and their fallbacks, the damage matrix
// and its effects, the console object, and the dump that scripts replay.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "../Engine/World/TestWorld.h"
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Io/Console.h"
#include "TWMaterialSystem/MaterialConsole.h"
#include "TWMaterialSystem/MaterialManager.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

namespace tovi::kov2 {
// Declared by hand so that the last test can pass the module to its test world.
IModule* createModule_TWMaterialSystem();
}

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::TestTemplate;

namespace {

// Templates found by name, as the object template manager finds them.
class NamedTemplates : public RefCounted<IObjectTemplateManager> {
public:
    // Takes over the program-wide pointer for its lifetime. Since the earlier pointer is put back
    // on destruction, nested instances must end in the reverse of the order they were made.
    NamedTemplates()
    {
        m_saved = objectTemplateManager;
        objectTemplateManager = this;
    }
    ~NamedTemplates() override
    {
        // The old manager goes back first, so the global no longer points here while the templates
        // are released.
        objectTemplateManager = m_saved;
        for (auto& [name, t] : m_templates)
            t->release();
    }

    IObjectTemplate* add(const std::string& name)
    {
        // The map keeps a raw pointer that the destructor releases once. Names must be distinct,
        // because a second add under the same name replaces the only pointer held to the first.
        auto* created = new TestTemplate(name);
        m_templates[name] = created;
        return created;
    }

    IObjectTemplate* getTemplateByName(const std::string& name) override
    {
        // An unknown name gives null, which the effects test relies on for "Nowhere".
        auto it = m_templates.find(name);
        return it != m_templates.end() ? it->second : nullptr;
    }
    // From here on the overrides are stubs that answer with null, zero or nothing. Code under test
    // can find templates by name only.
    void registerTemplateClass(uint32_t, const std::string&) override {}
    void getTemplateClasses(std::list<std::pair<uint32_t, std::string>>&) override {}
    std::string getTemplateClassName(uint32_t) override { return {}; }
    uint32_t getTemplateClassId(const std::string&) override { return 0; }
    IObjectTemplate* getTemplateById(int32_t) override { return nullptr; }
    IObjectTemplate* asTemplateOfClass(IObjectTemplate*, uint32_t) override { return nullptr; }
    IObjectTemplate* getObjectTemplateOfClass(IObject*, uint32_t) override { return nullptr; }
    IObjectTemplate* getTemplateOfClass(const std::string&, uint32_t) override { return nullptr; }
    void removeAllTemplates() override {}
    void deleteTemplate(IObjectTemplate*) override {}
    void deleteTemplateByName(const std::string&) override {}
    IObject* findObjectWithTemplateClass(IObject*, uint32_t, int8_t) override { return nullptr; }
    IObject* findObjectWithInterface(IObject*, uint32_t, int8_t) override { return nullptr; }
    IObjectTemplate* getActiveTemplate() override { return nullptr; }
    void setActiveTemplate(IObjectTemplate*) override {}
    IObjectTemplate* createTemplateByClassName(const std::string&, const std::string&) override { return nullptr; }
    IObjectTemplate* createTemplate(uint32_t, const std::string&) override { return nullptr; }
    std::string getTemplateFileName(const std::string&) override { return {}; }
    void getUsedTemplates(std::vector<IObjectTemplate*>&) override {}
    void precacheTemplates() override {}
    const std::list<IObjectTemplate*>& getTemplates() override { return m_list; }
    uint32_t getClassId() override { return 0; }

private:
    std::map<std::string, IObjectTemplate*> m_templates;
    // Stays empty. It exists because getTemplates returns a reference and needs an object to refer
    // to.
    std::list<IObjectTemplate*> m_list;
    IObjectTemplateManager* m_saved;
};

void registerMaterialBindings()
{
    // The registry is shared by the whole process while gtest builds a new fixture for each test,
    // so the flag keeps the methods from being registered again.
    static bool registered = false;
    if (!registered)
        ConsoleMethodRegistry::instance().registerMethods(materialConsoleMethods());
    registered = true;
}

class MaterialManagerTest : public ::testing::Test {
protected:
    MaterialManagerTest()
    {
        registerMaterialBindings();
        m_saved = materialManager;
        // Console commands reach the manager through this global. Member initializers run before
        // the constructor body, so the manager already exists here.
        materialManager = manager;
    }
    ~MaterialManagerTest() override
    {
        // The destructor body runs before members are destroyed, so the manager is released while
        // the templates named in its cells are still alive.
        materialManager = m_saved;
        manager->release();
    }

    // Runs console lines; the result text of the last one.
    std::string run(const std::vector<std::string>& lines)
    {
        std::string result;
        for (const std::string& line : lines) {
            // Cleared for each line, so output from earlier lines cannot leak into the returned
            // text.
            result.clear();
            // Only LOError counts as a failure, so a command that is silently ignored passes here.
            // EXPECT lets the remaining lines run after a failure.
            EXPECT_NE(console.executeLine(line, result, c_totalAccess), LOError) << line << ": " << result;
        }
        return result;
    }

    // Reference counted, so it is held by raw pointer and given up with release() in the
    // destructor, not deleted.
    MaterialManager* manager = new MaterialManager();
    NamedTemplates templates;
    Console console{true};

private:
    IMaterialManager* m_saved;
};

TEST_F(MaterialManagerTest, ANewMaterialTakesItsDefaultsAndKeepsItsValuesWhenSelectedAgain)
{
    // Selecting an unknown id creates the material, and a property named without an argument reads
    // its value.
    EXPECT_EQ(run({"MaterialManager.material 5", "MaterialManager.materialResistance"}), "0.01");
    Material* five = manager->findMaterial(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->defenceGroup, -1);
    EXPECT_EQ(five->attackGroup, -1);
    EXPECT_EQ(five->damage, 0.0f);
    EXPECT_EQ(five->friction, 1.0f);
    EXPECT_EQ(five->elasticity, 0.0f);
    // Material 6 moves the selection away and back. If selecting 5 again rebuilt it, the friction
    // would read 1 and not 0.25.
    run({"MaterialManager.materialFriction 0.25", "MaterialManager.material 6", "MaterialManager.material 5"});
    EXPECT_EQ(run({"MaterialManager.materialFriction"}), "0.25");
    EXPECT_EQ(run({"MaterialManager.material"}), "5");
}

TEST_F(MaterialManagerTest, LookupsFallBackToMaterialZeroThenToFixedValues)
{
    manager->setDefaultDamageMod(0.5f);
    // Neither 9 nor 0 exists yet, so the fixed values answer: no damage, and 1 for the other three
    // properties.
    EXPECT_EQ(manager->getMaterialDamage(9), 0.0f);
    EXPECT_EQ(manager->getMaterialFriction(9), 1.0f);
    EXPECT_EQ(manager->getMaterialElasticity(9), 1.0f);
    EXPECT_EQ(manager->getMaterialResistance(9), 1.0f);
    EXPECT_EQ(manager->getDamageMod(9, 9), 0.5f);

    // attGroup picks the attack group and setCell gives the defence group and modifier, so this
    // fills cell (1, 2) with 3.
    run({"MaterialManager.material 0", "MaterialManager.materialFriction 0.7", "MaterialManager.materialAttGroup 1",
         "MaterialManager.materialDefGroup 2", "MaterialManager.attGroup 1", "MaterialManager.setCell 2 3"});
    EXPECT_EQ(manager->getMaterialFriction(9), 0.7f);
    // Material 0 now answers with its own default of 0, where the fixed value was 1 before it
    // existed.
    EXPECT_EQ(manager->getMaterialElasticity(9), 0.0f);
    // Missing material 9 resolves to material 0, which attacks with group 1 and defends with group
    // 2, so cell (1, 2) gives 3.
    EXPECT_EQ(manager->getDamageMod(9, 0), 3.0f);
    // Groups without a cell take the default modifier.
    run({"MaterialManager.material 4", "MaterialManager.materialDefGroup 7"});
    // Attack group 1 meets defence group 7. Both materials exist but cell (1, 7) does not, hence
    // the default 0.5.
    EXPECT_EQ(manager->getDamageMod(0, 4), 0.5f);
    EXPECT_EQ(run({"MaterialManager.getDamageMod 9 0"}), "3");
}

TEST_F(MaterialManagerTest, EffectsAreChosenByTheSmallestKeyNotBelowTheValue)
{
    templates.add("Spark");
    templates.add("Dust");
    templates.add("Smoke");
    // Material 1 attacks with group 3 and material 2 defends with group 4, so the effect lands in
    // the cell that the lookup below reads.
    run({"MaterialManager.material 1", "MaterialManager.materialAttGroup 3", "MaterialManager.materialDefGroup 3",
         "MaterialManager.material 2", "MaterialManager.materialDefGroup 4", "MaterialManager.attGroup 3",
         "MaterialManager.defGroup 4", "MaterialManager.setEffectTemplate Smoke"});
    for (float value : {-1.0f, 0.0f, 2.0f})
        EXPECT_EQ(manager->getEffectTemplate(1, 2, value)->getName(), "Smoke") << "a single entry answers every value";

    // The last two lines must leave no trace: key 0.2 is already taken by Spark, and no template
    // is called Nowhere.
    run({"MaterialManager.defGroup 3", "MaterialManager.setEffectTemplate Spark 0.2",
         "MaterialManager.setEffectTemplate Dust 0.5", "MaterialManager.setEffectTemplate Smoke 0.8",
         "MaterialManager.setEffectTemplate Dust 0.2", "MaterialManager.setEffectTemplate Nowhere 0.6"});
    // With keys 0.2, 0.5 and 0.8, the value 0.3 goes up to 0.5 and 0.5 matches its own key. 0.9
    // lies above every key and takes the last one, while -1 takes the first. Spark for -1 also
    // shows that the repeated key kept its first template.
    const std::pair<float, const char*> cases[] = {{0.3f, "Dust"}, {0.5f, "Dust"}, {0.9f, "Smoke"}, {-1.0f, "Spark"}};
    for (const auto& [value, name] : cases)
        EXPECT_EQ(manager->getEffectTemplate(1, 1, value)->getName(), name) << value;
    EXPECT_EQ(manager->getEffectTemplate(1, 9, 0.5f), nullptr) << "no material 9, no material 0";
    // The lookups above would pass even with an entry stored at 0.6, so the count is what shows
    // that the unknown name was dropped.
    EXPECT_EQ(manager->findCell(3, 3)->effectTemplates.size(), 3u);
}

TEST_F(MaterialManagerTest, SetCellLeavesTheCurrentDefenceGroup)
{
    templates.add("Flash");
    // The effect at 0.4 follows setCell 3 and must still go to defence group 5. The last setCell
    // names its effect without a key.
    run({"MaterialManager.attGroup 1", "MaterialManager.defGroup 5", "MaterialManager.setCell 3 2.0",
         "MaterialManager.setEffectTemplate Flash 0.4", "MaterialManager.setCell 4 1.5 Flash"});
    EXPECT_EQ(manager->getCurrentDefGroup(), 5u);
    EXPECT_EQ(manager->findCell(1, 3)->damageMod, 2.0f);
    EXPECT_TRUE(manager->findCell(1, 3)->effectTemplates.empty());
    EXPECT_EQ(manager->findCell(1, 5)->effectTemplates.count(0.4f), 1u);
    // An effect given through setCell is stored under key 1.
    EXPECT_EQ(manager->findCell(1, 4)->effectTemplates.count(1.0f), 1u);
}

TEST_F(MaterialManagerTest, CommandsWithoutACursorChangeNothingSilently)
{
    templates.add("Flash");
    // The lines run in order: first no material is selected, then no attack group, and after
    // attGroup 1 there is still no defence group.
    std::vector<std::string> lines = {
        "MaterialManager.materialFriction 0.5", "MaterialManager.materialFriction",
        "MaterialManager.damageMod 4",          "MaterialManager.damageMod",
        "MaterialManager.setEffectTemplate Flash", "MaterialManager.setCell 2 1.0 Flash",
        "MaterialManager.attGroup 1",           "MaterialManager.damageMod",
        "MaterialManager.setEffectTemplate Flash",
    };
    for (const std::string& line : lines) {
        std::string result;
        // Checked line by line because run() returns only the last text and accepts any result but
        // LOError.
        EXPECT_EQ(console.executeLine(line, result, c_totalAccess), LOResult) << line;
        EXPECT_EQ(result, "") << line;
    }
    EXPECT_EQ(manager->findMaterial(0), nullptr);
    // The setCell line came before any attack group was chosen, and choosing group 1 later does
    // not bring it back.
    EXPECT_EQ(manager->findCell(1, 2), nullptr);
    EXPECT_EQ(manager->getCurrentAttGroup(), 1u);

    // Without a manager nothing is available.
    materialManager = nullptr;
    std::string result;
    // A missing manager is an error, unlike a missing selection, which is passed over without a
    // word.
    EXPECT_EQ(console.executeLine("MaterialManager.material 1", result, c_totalAccess), LOError);
    materialManager = manager;
}

TEST_F(MaterialManagerTest, ADumpReplaysIntoTheSameTable)
{
    halvo::test::TempDir folder;
    // The dump path is relative, so the working folder decides where "Logs/materialList.con" is
    // written.
    halvo::test::WorkingFolder working(folder.path());
    halvo::test::DiskFileManager files;
    manager->dumpMaterialList();
    EXPECT_EQ(folder.readFile("Logs/materialList.con"), "");

    templates.add("Spark");
    templates.add("Dust");
    // Material 2 is entered before 0 and attack group 4 before 0, so the expected text also proves
    // that the dump sorts by number.
    run({"MaterialManager.material 2",       "MaterialManager.materialDefGroup 1",
         "MaterialManager.materialAttGroup 4", "MaterialManager.materialDamage 12.5",
         "MaterialManager.material 0",       "MaterialManager.materialElasticity 0.3",
         "MaterialManager.attGroup 4",       "MaterialManager.setCell 1 0.5 Spark",
         "MaterialManager.defGroup 1",       "MaterialManager.setEffectTemplate Dust 0.25",
         "MaterialManager.setCell 6 2",      "MaterialManager.attGroup 0",
         "MaterialManager.setCell 1 0.75"});
    manager->dumpMaterialList();
    std::string first = folder.readFile("Logs/materialList.con");
    // A cell with effects needs its own defGroup line, because setCell does not move the current
    // defence group and setEffectTemplate writes to that group. Cells without effects go without
    // it. Effects follow by rising key, Dust at 0.25 before Spark at 1.
    EXPECT_EQ(first,
              "MaterialManager.material 0\nMaterialManager.materialDefGroup -1\nMaterialManager.materialAttGroup -1\n"
              "MaterialManager.materialDamage 0.000000\nMaterialManager.materialFriction 1.000000\n"
              "MaterialManager.materialElasticity 0.300000\nMaterialManager.materialResistance 0.010000\n"
              "MaterialManager.material 2\nMaterialManager.materialDefGroup 1\nMaterialManager.materialAttGroup 4\n"
              "MaterialManager.materialDamage 12.500000\nMaterialManager.materialFriction 1.000000\n"
              "MaterialManager.materialElasticity 0.000000\nMaterialManager.materialResistance 0.010000\n"
              "MaterialManager.attGroup 0\nMaterialManager.setCell 1 0.750000\n"
              "MaterialManager.attGroup 4\nMaterialManager.setCell 1 0.500000\nMaterialManager.defGroup 1\n"
              "MaterialManager.setEffectTemplate Dust 0.250000\nMaterialManager.setEffectTemplate Spark 1.000000\n"
              "MaterialManager.setCell 6 2.000000\n");

    // Replayed into a fresh manager, the table dumps the same lines again.
    auto* replayed = new MaterialManager();
    // The script's commands act on whichever manager the global names, so the new one must be in
    // place before the run.
    materialManager = replayed;
    std::string result;
    EXPECT_TRUE(console.run("Logs/materialList.con", {}, result)) << result;
    // Overwrites the file just replayed, which is why the first dump was kept in a string.
    replayed->dumpMaterialList();
    EXPECT_EQ(folder.readFile("Logs/materialList.con"), first);
    // Effects are dumped by name, so both templates must still be registered when the script runs.
    EXPECT_EQ(replayed->findCell(4, 1)->effectTemplates.size(), 2u);
    // Restored before the release, so the global does not go on naming the replayed manager.
    materialManager = manager;
    replayed->release();
}

// A plain TEST, since the fixture would put its own manager into the global that is expected to be
// null here.
TEST(MaterialSystemModule, RegistersTheManagerThatStartUpCreates)
{
    halvo::test::TestWorld world(halvo::test::Cullers::None, {createModule_TWMaterialSystem()});
    EXPECT_EQ(materialManager, nullptr);
    IMaterialManager* created = createMaterialManager(50351);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->queryInterface(50350), created);
    EXPECT_EQ(created->getCurrentMaterialId(), c_materialNone);
    EXPECT_EQ(createMaterialManager(4711), nullptr);
    // Creating a manager does not install it. The global stays null until a caller assigns it.
    EXPECT_EQ(materialManager, nullptr);
}

} // namespace
