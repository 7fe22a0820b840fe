// The demo generator's menu files load, and save again to the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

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
        EXPECT_FALSE(system.logged("Error")) << name;
        EXPECT_FALSE(system.logged("Warning")) << name;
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

} // namespace lumotest
