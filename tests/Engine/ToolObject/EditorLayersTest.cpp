// The editor's layer table through the "Editor" layer commands: lookup,
// selection, the guarded entry 0, renames that leave the active name behind,
// hiding, a cleared and a full table, and the console's argument counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdminWorld.h"
#include "Engine/Core/ConsoleMethod.h"
#include "Engine/Io/Console.h"
#include "Engine/ToolObject/EditorLayers.h"
#include "Engine/ToolObject/ToolObjectConsole.h"

using namespace halvo::test;

namespace {

class EditorLayersTest : public ::testing::Test {
protected:
    // The table belongs to the process's one administration.
    void SetUp() override { m_world.adm().layers() = EditorLayers(); }
    void TearDown() override { m_world.adm().layers() = EditorLayers(); }

    struct Step {
        const char* line;
        const char* result;
    };
    // Runs "Editor." + each line; every line must be accepted and print its result.
    static void play(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            const std::string line = std::string("Editor.") + step.line;
            LineOutcome outcome = LOResult;
            std::string result = TemplateTestWorld::run(line, &outcome);
            EXPECT_NE(outcome, LOError) << line << ": " << result;
            EXPECT_EQ(result, step.result) << line;
        }
    }

    AdminWorld m_world;
};

TEST_F(EditorLayersTest, SelectionAndCreation)
{
    play({
        {"getActiveLayer", "None"},
        {"getActiveLayerId", "-1"},
        {"listLayers", "0 main \n"},
        // Free entries, indices out of range and other letter case select nothing.
        {"setActiveLayerId 1", ""},
        {"setActiveLayerId 128", ""},
        {"setActiveLayerId -1", ""},
        {"setActiveLayer Main", ""},
        {"getActiveLayerId", "-1"},
        {"setActiveLayer", ""},
        {"getActiveLayer", "main"},
        {"getActiveLayerId", "0"},
        {"listLayers", "0 main is active\n"},
        {"createNewLayer Trees", ""},
        {"getActiveLayer", "Trees"},
        {"getActiveLayerId", "1"},
        {"listLayers", "0 main \n1 Trees is active\n"},
        // Taken names change nothing, the active layer included.
        {"createNewLayer main", ""},
        {"createNewLayer Trees", ""},
        {"setActiveLayer main", ""},
        {"createNewLayer Trees", ""},
        {"getActiveLayer", "main"},
        {"setActiveLayerId 1", ""},
        {"getActiveLayer", "Trees"},
        {"setActiveLayerId", ""},
        {"getActiveLayerId", "0"},
        {"listLayers", "0 main is active\n1 Trees \n"},
    });
}

TEST_F(EditorLayersTest, HidingMarksTheLayerOnly)
{
    play({
        {"hideLayer main", ""},
        {"listLayers", "0 main is hidden \n"},
        {"createNewLayer Rocks", ""},
        {"hideLayer", ""},
        {"listLayers", "0 main is hidden \n1 Rocks is hidden is active\n"},
        {"showLayer main", ""},
        {"hideLayer Nothing", ""},
        {"showLayer Nothing", ""},
        {"listLayers", "0 main \n1 Rocks is hidden is active\n"},
        {"showLayer", ""},
        {"listLayers", "0 main \n1 Rocks is active\n"},
    });
}

TEST_F(EditorLayersTest, RemoveAndRenameSpareEntryZeroAndKeepTheActiveName)
{
    play({
        {"createNewLayer A", ""},
        {"hideLayer A", ""},
        {"createNewLayer B", ""},
        {"removeLayer main", ""},
        {"renameLayer X main", ""},
        {"removeLayer Nothing", ""},
        {"renameLayer X Nothing", ""},
        {"listLayers", "0 main \n1 A is hidden \n2 B is active\n"},
        // The active layer removed: its name stays active, no line is.
        {"removeLayer", ""},
        {"getActiveLayer", "B"},
        {"getActiveLayerId", "2"},
        {"listLayers", "0 main \n1 A is hidden \n"},
        // A reused entry loses its hidden mark.
        {"removeLayer A", ""},
        {"createNewLayer C", ""},
        {"listLayers", "0 main \n1 C is active\n"},
        // Renamed without the old name: the active entry's, yet the active
        // name stays "C", which now names nothing.
        {"renameLayer D", ""},
        {"getActiveLayer", "C"},
        {"hideLayer", ""},
        {"listLayers", "0 main \n1 D is active\n"},
        // Names may repeat; a lookup finds the lowest index.
        {"renameLayer main D", ""},
        {"listLayers", "0 main \n1 main is active\n"},
        {"setActiveLayer main", ""},
        {"getActiveLayerId", "0"},
        {"removeLayer main", ""},
        {"listLayers", "0 main is active\n1 main \n"},
    });
}

TEST_F(EditorLayersTest, ClearedTableStartsAgainAtEntryZero)
{
    play({
        {"createNewLayer A", ""},
        {"hideLayer main", ""},
        {"deleteAllLayers", ""},
        {"listLayers", ""},
        {"getActiveLayer", "A"},
        {"getActiveLayerId", "1"},
        {"setActiveLayer", ""},
        {"setActiveLayerId 0", ""},
        {"getActiveLayer", "A"},
    });
    // The hidden mark outlives the name until the entry is used again.
    EXPECT_TRUE(m_world.adm().layers().layer(0).hidden);
    play({
        {"createNewLayer Z", ""},
        {"getActiveLayerId", "0"},
        {"removeLayer Z", ""},
        {"renameLayer Y Z", ""},
        {"listLayers", "0 Z is active\n"},
    });
}

TEST_F(EditorLayersTest, FullTableTakesNoMoreLayers)
{
    std::string expected = "0 main \n";
    for (int i = 1; i < EditorLayers::c_layerCount; ++i) {
        const std::string name = "L" + std::to_string(i);
        ASSERT_EQ(AdminWorld::run("Editor.createNewLayer " + name), "");
        expected += std::to_string(i) + " " + name + (i == 127 ? " is active\n" : " \n");
    }
    play({{"createNewLayer Extra", ""}, {"getActiveLayer", "L127"}, {"getActiveLayerId", "127"}});
    EXPECT_EQ(AdminWorld::run("Editor.listLayers"), expected);
    // A freed entry in the middle is the next one taken.
    play({{"removeLayer L64", ""}, {"createNewLayer Extra", ""}, {"getActiveLayerId", "64"}});
}

TEST_F(EditorLayersTest, EmptyNameNamesNoLayer)
{
    play({
        {"createNewLayer \"\"", ""},
        {"setActiveLayer \"\"", ""},
        {"renameLayer X \"\"", ""},
        {"hideLayer \"\"", ""},
        {"getActiveLayerId", "-1"},
        {"listLayers", "0 main \n"},
    });
    EXPECT_FALSE(m_world.adm().layers().layer(1).hidden);
}

TEST_F(EditorLayersTest, NamesWithControlCharactersAreRefused)
{
    EditorLayers& layers = m_world.adm().layers();
    layers.createLayer("Trees");
    for (const char* name : {"a\nb", "\x1b[2J", "tab\there", "del\x7f"}) {
        layers.createLayer(name);
        layers.renameLayer(name, "Trees");
        EXPECT_EQ(layers.findLayer(name), -1) << name;
    }
    EXPECT_EQ(layers.listLayers(), "0 main \n1 Trees is active\n");
}

TEST_F(EditorLayersTest, ArgumentCountsAreTheConsoles)
{
    const char* const refused[] = {
        "createNewLayer",   "createNewLayer a b",   "renameLayer",        "renameLayer a b c",
        "setActiveLayer a b", "setActiveLayerId 1 2", "removeLayer a b",  "hideLayer a b",
        "showLayer a b",    "listLayers x",         "getActiveLayer x",   "getActiveLayerId x",
        "deleteAllLayers x",
    };
    for (const char* line : refused) {
        LineOutcome outcome = LOResult;
        std::string result = TemplateTestWorld::run(std::string("Editor.") + line, &outcome);
        EXPECT_EQ(outcome, LOError) << line << ": " << result;
    }
    EXPECT_EQ(AdminWorld::run("Editor.listLayers"), "0 main \n");
    EXPECT_EQ(AdminWorld::run("Editor.getActiveLayerId"), "-1");
}

// The layer commands follow the editor's other commands in the module's
// list, under "Editor" at full access, with the console's argument ranges.
TEST_F(EditorLayersTest, BoundAfterTheEditorCommands)
{
    struct Binding {
        const char* name;
        int minArguments;
        int maxArguments;
    };
    const Binding expected[] = {
        {"deleteAllLayers", 0, 0}, {"getActiveLayer", 0, 0},   {"getActiveLayerId", 0, 0},
        {"listLayers", 0, 0},      {"setActiveLayer", 0, 1},   {"setActiveLayerId", 0, 1},
        {"removeLayer", 0, 1},     {"hideLayer", 0, 1},        {"showLayer", 0, 1},
        {"renameLayer", 1, 2},     {"createNewLayer", 1, 1},
    };
    const std::vector<ConsoleMethod*>& methods = toolObjectConsoleMethods().methods();
    size_t at = 0;
    while (at < methods.size() && std::string(methods[at]->getName()) != "listTextures")
        ++at;
    ASSERT_LT(at + std::size(expected), methods.size());
    for (const Binding& binding : expected) {
        const ConsoleMethod* method = methods[++at];
        EXPECT_STREQ(method->getName(), binding.name);
        EXPECT_STREQ(method->getObjectName(), "Editor");
        EXPECT_EQ(method->getAccess(), c_fullAccess) << binding.name;
        EXPECT_EQ(method->getMinArguments(), binding.minArguments) << binding.name;
        EXPECT_EQ(method->getMaxArguments(), binding.maxArguments) << binding.name;
    }
}

} // namespace
