// Console text forms of world objects, templates and players, and the type
// aliases of the world module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "Engine/World/WorldLookup.h"
#include "TestPlayers.h"
#include "TestWorld.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;

namespace {

using halvo::test::StandInPlayer;
using halvo::test::TestTemplate;
using halvo::test::TestWorld;

// Records what was asked; knows two objects, a template and a player.
struct FakeLookup : WorldLookup {
    // Both objects must be set before an id is looked up, since findObjectById reads the ids of
    // both without a null check.
    IObject* tank = nullptr;
    IObject* nameless = nullptr;
    TestTemplate templ{"Jeep"};
    StandInPlayer player{"Ann"};
    std::vector<std::string> asked;

    IObject* findObjectById(uint32_t id) override
    {
        // Every query is recorded, including those that find nothing, so a test can see how a word
        // was understood even when the result is NoObject.
        asked.push_back("id " + std::to_string(id));
        return id == tank->getId() ? tank : (id == nameless->getId() ? nameless : nullptr);
    }
    IObject* findObjectByName(const std::string& name) override
    {
        asked.push_back("name " + name);
        return name == "Tank" ? tank : nullptr;
    }
    IObjectTemplate* findObjectTemplate(const std::string& name) override { return name == "Jeep" ? &templ : nullptr; }
    IPlayer* findPlayer(const std::string& name) override { return name == "Ann" ? &player : nullptr; }
    IObjectTemplate* getActiveTemplate(uint32_t) override { return nullptr; }
};

ConsoleMethodList& worldTestMethods()
{
    // A local static is built on the first call, so the list exists by the time the commands below
    // register in it during static initialization.
    static ConsoleMethodList list;
    return list;
}
ConsoleObjectScope s_scope("WorldTest", c_fullAccess);
// Each command hands its argument straight back, so one call runs both conversions: text to
// pointer, then pointer to text.
auto s_object = consoleCommand(worldTestMethods(), "object", [](IObject* o) { return o; });
auto s_template = consoleCommand(worldTestMethods(), "template", [](const IObjectTemplate* t) { return t; });
auto s_player = consoleCommand(worldTestMethods(), "player", [](IPlayer* p) { return p; });

std::string call(ConsoleMethod& method, const std::string& arg)
{
    std::string result;
    method.execute(result, &arg, 1);
    return result;
}

TEST(ObjectTextTest, ObjectWordsAreIdsOrNames)
{
    TestWorld world;
    FakeLookup lookup;
    lookup.tank = TestWorld::create();
    lookup.tank->setName("Tank");
    lookup.nameless = TestWorld::create();
    // The table below spells the ids out as "id1" and "id2", so the order of creation matters.
    ASSERT_EQ(lookup.tank->getId(), 1u);
    ASSERT_EQ(lookup.nameless->getId(), 2u);
    setWorldLookup(&lookup);
    struct Case {
        const char* word;
        const char* asked;
        const char* result;
    } cases[] = {
        {"Tank", "name Tank", "Tank"}, {"id1", "id 1", "Tank"}, {"ID2", "id 2", "id2"},
        {"Idle", "id 0", "NoObject"},  {"idTank", "id 0", "NoObject"}, {"jeep", "name jeep", "NoObject"},
        {" Tank rest", "name Tank", "Tank"},
    };
    for (const Case& c : cases) {
        lookup.asked.clear();
        EXPECT_EQ(call(s_object, c.word), c.result) << c.word;
        // The whole list is compared: one query per word, with no second try by name after a
        // failed id.
        EXPECT_EQ(lookup.asked, std::vector<std::string>{c.asked}) << c.word;
    }
    EXPECT_EQ(call(s_template, "Jeep"), "Jeep");
    EXPECT_EQ(call(s_template, "Tank"), "NoObjectTemplate");
    EXPECT_EQ(call(s_player, "Ann"), "Ann");
    EXPECT_EQ(call(s_player, "Bob"), "NoPlayer");
    // The lookup is a local, so the global must let go of it before the test ends. Without one,
    // words resolve to nothing.
    setWorldLookup(nullptr);
    EXPECT_EQ(call(s_object, "Tank"), "NoObject");
    EXPECT_EQ(getActiveTemplate(1), nullptr);
    EXPECT_STREQ(s_object.getArgumentType(0), "world::IObject*");
    EXPECT_STREQ(s_template.getReturnType(), "const world::IObjectTemplate*");
}

TEST(ObjectTextTest, WorldModuleEntersTheScriptNamesOfItsTypes)
{
    IModule* module = createModule_Engine_World();
    EXPECT_TRUE(module->init());
    // The module is released before the registry is asked, so the aliases have to outlast it.
    module->release();
    ConsoleMethodRegistry& registry = ConsoleMethodRegistry::instance();
    for (const char* type : {"IObject*", "world::IObject*"})
        EXPECT_EQ(registry.resolveTypeAlias(type), "object");
    for (const char* type : {"IObjectTemplate*", "world::IObjectTemplate*", "const IObjectTemplate*",
                             "const world::IObjectTemplate*"})
        EXPECT_EQ(registry.resolveTypeAlias(type), "objectTemplate");
}

} // namespace
