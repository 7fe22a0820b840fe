// The demo generator's menu files load, and save again to the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "LumoTestSupport.h"
#include "TwLumo/MenuFile.h"

namespace lumotest {

namespace {

// The generator's menu files below the folder; duel: those of a duel demo.
void generateMenus(const Folder& folder, bool duel = false)
{
    std::string command = "python3 -B -c \"import sys; sys.path.insert(0, sys.argv[1]); import make_demo, os\n" +
                          std::string(duel ? "make_demo.DUEL = True\n" : "") +
                          "for name, data in make_demo.menu_files().items():\n"
                          "    path = os.path.join(sys.argv[2], name)\n"
                          "    os.makedirs(os.path.dirname(path), exist_ok=True)\n"
                          "    open(path, 'wb').write(data)\" '" +
                          std::string(HALVO_SOURCE_DIR) + "/scripts' '" + folder.path() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// The centres of the buttons the expression (over menu_markers) lists as
// name: (x, y, w, h), in the pointer's units (origin at the screen's centre).
std::map<std::string, std::pair<float, float>> buttonCentres(const Folder& folder, const std::string& expression)
{
    const std::string out = folder.path() + "/centres.txt";
    const std::string command = "python3 -B -c \"import sys; sys.path.insert(0, sys.argv[1]); import menu_markers as m\n"
                                "for name, (x, y, w, h) in (" + expression + ").items():\n"
                                "    print(name, x + w / 2, y + h / 2)\" '" + std::string(HALVO_SOURCE_DIR) +
                                "/tests/e2e' > '" + out + "'";
    std::map<std::string, std::pair<float, float>> centres;
    if (std::system(command.c_str()) != 0)
        return centres;
    std::istringstream lines(folder.readFile("centres.txt"));
    std::string name;
    float x = 0, y = 0;
    while (lines >> name >> x >> y)
        centres[name] = {x, y};
    return centres;
}

// One generated screen loaded alone and shown, for clicks on its buttons.
class LumoGeneratedScreen : public ::testing::Test {
protected:
    void show(const char* screen)
    {
        generateMenus(generated);
        system = std::make_unique<halvo::test::RecordingLumoSystem>(generated.path() + "/menu");
        system->init();
        ASSERT_TRUE(system->load(screen, nullptr));
        *system->getStartNode() = lumoCast<Node>(system->findObject(screen));
    }
    void TearDown() override
    {
        if (system)
            system->shutdown();
    }
    Data* data(const std::string& path) { return lumoCast<Data>(system->findObject(path.c_str())); }
    // A mouse click: the move, then Select pressed and let go.
    void click(std::pair<float, float> at)
    {
        system->pointerMove(at.first, at.second);
        system->update(0.1f);
        system->buttonPress(BTSelect, 1, 1);
        system->update(0.1f);
        system->buttonRelease(BTSelect, 1);
        system->update(0.1f);
    }

    Folder generated;
    std::unique_ptr<halvo::test::RecordingLumoSystem> system;
};

} // namespace

TEST(LumoGeneratedMenus, LoadAndSaveAgainByteForByte)
{
    Folder generated;
    generateMenus(generated);
    std::string menu = generated.path() + "/menu";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(menu))
        names.push_back(entry.path().filename().string());
    ASSERT_FALSE(names.empty());

    for (const std::string& name : names) {
        Folder saved;
        halvo::test::RecordingLumoSystem system(menu);
        system.outputFolder = saved.path();
        system.init();
        // What the game's components register before the menus load: the
        // in-game map node, which the spawn screen names.
        auto* mapNode = new NameNode();
        mapNode->setName("MenuMapNode");
        system.registerObject(mapNode, "InGameMap");
        ASSERT_TRUE(system.load(name.c_str(), nullptr)) << name;
        EXPECT_FALSE(system.logged("Error")) << name << ": " << system.firstLogged("Error");
        EXPECT_FALSE(system.logged("Warning")) << name << ": " << system.firstLogged("Warning");
        Object* object = system.findObject(name.c_str());
        ASSERT_NE(object, nullptr) << name;
        ASSERT_TRUE(saveObjectFile(&system, &object)) << name;
        EXPECT_EQ(saved.readFile(name), generated.readFile("menu/" + name)) << name;
        system.shutdown();
    }
}

// The spawn screen offers a team the kits the level gives it: in the duel
// team 1 has the assault kit only, team 2 the scout's too; no team has an
// anti-tank or engineer kit, and a hidden screen (ShowKit 0) shows none.
TEST(LumoGeneratedMenus, TheSpawnScreenShowsTheButtonsOfTheTeamsKitsOnly)
{
    Folder generated;
    generateMenus(generated, true);
    halvo::test::RecordingLumoSystem system(generated.path() + "/menu");
    system.init();
    auto* mapNode = new NameNode();
    mapNode->setName("MenuMapNode");
    system.registerObject(mapNode, "InGameMap");
    ASSERT_TRUE(system.load("SpawnScreen", nullptr));
    auto* shown = lumoCast<Data>(system.findObject("Kit/ShowKit"));
    ASSERT_NE(shown, nullptr);
    auto kits = [&](int team) {
        shown->setFloat(&system, float(team));
        system.update(0.1f);
        system.draws.clear();
        system.draw();
        std::string seen;
        for (const char* kit : {"scout", "assault", "at", "medic", "engineer"})
            for (const auto& d : system.draws)
                if (d.kind == halvo::test::RecordingLumoSystem::Draw::Picture &&
                    d.picture.find(std::string("kit_") + kit + ".") != std::string::npos) {
                    seen += std::string(seen.empty() ? "" : " ") + kit;
                    break;
                }
        return seen;
    };
    EXPECT_EQ(kits(1), "assault");
    EXPECT_EQ(kits(2), "scout assault");
    EXPECT_EQ(kits(0), "");
    system.shutdown();
}

// The gallery's second screen, reached on its timer, lights its square
// when Select is pressed.
TEST(LumoGeneratedMenus, TheGallerysSelectLightsItsSquare)
{
    Folder generated;
    generateMenus(generated);
    halvo::test::RecordingLumoSystem system(generated.path() + "/menu");
    system.init();
    ASSERT_TRUE(system.load("Gallery", nullptr));
    for (int i = 0; i < 6; ++i)
        system.update(0.25f);
    auto lit = [&] {
        system.draws.clear();
        system.draw();
        for (const auto& d : system.draws)
            if (d.kind == halvo::test::RecordingLumoSystem::Draw::Picture && d.rect.w == 80 &&
                std::fabs(d.color.r - 240.5f / 255) < 1e-4f)
                return true;
        return false;
    };
    EXPECT_FALSE(lit());
    system.buttonPress(BTSelect, 1, 1);
    system.update(0.1f);
    EXPECT_TRUE(lit());
    system.shutdown();
}

// The briefing overlays the in-game screen while the loading menu's state
// is 5. A level that has just loaded shows it under a pointer already
// resting on "Continue": the first Select closes it. Enter closes it
// wherever the pointer is.
TEST_F(LumoGeneratedScreen, TheBriefingClosesOnTheFirstClickOrOnEnter)
{
    show("InGame");
    Data* loadState = data("Load/LoadState");
    ASSERT_NE(loadState, nullptr);
    const auto centres = buttonCentres(generated, "{'Continue': m.PANEL_BUTTONS['Continue']}");
    ASSERT_EQ(centres.size(), 1u);
    const auto [x, y] = centres.at("Continue");
    auto closes = [&](int button, float px, float py) {
        system->pointerMove(px, py);
        loadState->setFloat(system.get(), 6); // the level still loading
        for (int i = 0; i < 3; ++i)
            system->update(0.1f);
        loadState->setFloat(system.get(), 5);
        system->update(0.1f);
        system->logLines.clear();
        system->buttonPress(button, 1, 1);
        system->update(0.1f);
        system->buttonRelease(button, 1);
        system->update(0.1f);
        return system->loggedCount("FunctionCall: DeActivateInfoMenu");
    };
    EXPECT_EQ(closes(BTSelect, x, y), 1);
    EXPECT_EQ(closes(BTSelect, x, y - 100), 0) << "a click beside Continue";
    EXPECT_EQ(closes(BTEnter, x, y - 100), 1);
    EXPECT_EQ(closes(BTEnter, -390, -290), 1);
}

// The skirmish screen's "-" and "+" step each choice by one, never out of
// its range.
TEST_F(LumoGeneratedScreen, TheSkirmishChoicesStepWithinTheirRange)
{
    show("SkirmishMenu");
    const auto centres = buttonCentres(
        generated, "{p.split('/')[1] + s: r for p, (_, lo, hi) in m.SINGLE_STEPS.items() if p.startswith('Skirmish/') for s, r in (('-', lo), ('+', hi))}");
    ASSERT_EQ(centres.size(), 8u);
    for (const char* choice : {"SkirmishAiSkill", "SkirmishBotRatio", "SkirmishNrOfLives", "SkirmishDifficultyLevel"}) {
        Data* value = data(std::string("Skirmish/") + choice);
        ASSERT_NE(value, nullptr) << choice;
        value->setFloat(system.get(), 2);
        const std::pair<const char*, float> clicks[] = {{"+", 3}, {"+", 4}, {"+", 4}, {"-", 3}, {"-", 2}, {"-", 1}, {"-", 1}};
        for (const auto& [sign, after] : clicks) {
            click(centres.at(std::string(choice) + sign));
            EXPECT_EQ(value->getFloat(system.get()), after) << choice << " " << sign;
        }
    }
}

// A skirmish's result leads on by its buttons; a game of another kind
// shows none.
TEST_F(LumoGeneratedScreen, TheDebriefingOfASkirmishCallsReplayNextAndDone)
{
    show("DebriefingScreen");
    Data* kind = data("StartingGame");
    Data* shown = data("ShowDebriefing");
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(shown, nullptr);
    shown->setFloat(system.get(), 1);
    const auto centres = buttonCentres(generated, "m.DEBRIEFING_BUTTONS");
    ASSERT_EQ(centres.size(), 3u);
    for (float game : {2.0f, 0.0f})
        for (const char* name : {"Replay", "Next", "Done"}) {
            kind->setFloat(system.get(), game);
            system->logLines.clear();
            click(centres.at(name));
            EXPECT_EQ(system->logged(std::string("FunctionCall: ") + name + "Skirmish"), game == 0.0f)
                << name << " in a game of kind " << game;
        }
}

} // namespace lumotest
