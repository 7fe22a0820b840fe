// The level manager over level folders on disk: what it finds, what each
// level's menu script writes into its own record, and the folders it skips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "TWMenu/LevelManager.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"
#include "BoundMenu.h"

using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

// The tests lay out level folders in a temporary directory that is also the working folder, start
// the level manager through a bound menu host, and then check the records it built. The files must
// be written before startedLevels() is called, since the checks look only at what that start
// found. The records and the manager are reached through references and pointers, so the host has
// to stay alive until the last check.
class LevelManagerTest : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& text = "rem\n") { m_dir.writeFile("Levels/" + name, text); }

    halvo::test::TempDir m_dir;
    // Declared after m_dir because its initialiser calls m_dir.path(); members are destroyed in
    // reverse order, so this one also goes before the directory does.
    halvo::test::WorkingFolder m_folder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
};

// Takes the list by value, so the record's own list keeps its order. Game types are compared
// sorted because the tests do not rely on the order in which the files are found.
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(LevelManagerTest, FindsTheLevelsTheirPicturesAndGameTypesAndEachScriptFillsItsOwnRecord)
{
    write("coast_ridge/GameTypes/conquest.con");
    write("coast_ridge/GameTypes/ctf.con");
    write("coast_ridge/SinglePlayerAllied.con");
    write("coast_ridge/Menu/thumbnail.tga");
    write("coast_ridge/Menu/Load.tga");
    // Sets the allied hints but no axis hints, so a value in coast.axis.hints would have come from
    // another level's script. The differing case of "game" and "Game" must not matter.
    write("coast_ridge/Menu/init.con",
          "game.setAlliedHints \"hold fast\"\nGame.setLoadPicture custom.tga\ngame.setMapId Halvo\ngame.setLocalized 1\n");
    write("Beach/GameTypes/conquest.con");
    write("Beach/GameTypes/tdm.con");
    // With both thumbnail formats present, the .dds is the one expected in the record.
    write("Beach/Menu/thumbnail.dds");
    write("Beach/Menu/thumbnail.tga");
    write("Beach/Menu/briefing.tga");
    write("Beach/Menu/Load.tga");
    write("Beach/Menu/init.con", "game.setAxisHints dunes\n");
    // A plain file directly under Levels must not count as a level: the list is expected to hold
    // two.
    write("readme.txt");

    halvo::test::BoundMenu host;
    LevelManager& levels = host.startedLevels();
    ASSERT_EQ(levels.getLevels().size(), 2u);
    // In the order of their names: "B" sorts before "c".
    const MenuLevelRecord& beach = *levels.getLevels()[0];
    const MenuLevelRecord& coast = *levels.getLevels()[1];
    EXPECT_EQ(levels.getCurrentLevel(), &coast) << "the last level added stays current";

    // The display name is the folder name in upper case with the underscore turned into a space.
    EXPECT_EQ(coast.displayName, "COAST RIDGE");
    EXPECT_EQ(coast.folderName, "coast_ridge");
    EXPECT_EQ(coast.root, "Levels/");
    EXPECT_EQ(coast.thumbnail, "../../Levels/coast_ridge/Menu/thumbnail.tga");
    // A picture that is not on disk leaves an empty string, not a path to a missing file.
    EXPECT_EQ(coast.briefingPicture, "");
    EXPECT_TRUE(coast.alliedSinglePlayer);
    EXPECT_FALSE(coast.axisSinglePlayer);
    EXPECT_EQ(sorted(coast.gameTypes), (std::vector<std::string>{"conquest", "ctf"}));
    EXPECT_EQ(coast.allied.hints, "hold") << "a text keeps its first word";
    EXPECT_EQ(coast.axis.hints, "");
    EXPECT_EQ(coast.loadPicture, "custom.tga") << "the script's picture wins over Menu/Load.tga";
    EXPECT_EQ(coast.mapId, "Halvo");
    EXPECT_TRUE(coast.localized);

    EXPECT_EQ(beach.thumbnail, "../../Levels/Beach/Menu/thumbnail.dds");
    EXPECT_EQ(beach.briefingPicture, "../../Levels/Beach/Menu/briefing.tga");
    EXPECT_EQ(beach.loadPicture, "../../Levels/Beach/Menu/Load.tga");
    EXPECT_EQ(beach.axis.hints, "dunes");
    EXPECT_EQ(beach.allied.hints, "") << "a level added earlier keeps its own texts";
    EXPECT_FALSE(beach.localized);
    // The manager's own list joins those of all levels without repeats: conquest, offered by both,
    // appears once.
    EXPECT_EQ(sorted(levels.getGameTypes()), (std::vector<std::string>{"conquest", "ctf", "tdm"}));

    // A folder with conquest.con and ctf.con offers modes 2 and 1, not 3.
    EXPECT_TRUE(levels.hasGameType(1, "coast_ridge"));
    // A level can be named by its folder or its display name, and an unknown level simply offers
    // nothing.
    EXPECT_TRUE(levels.hasGameType(2, "COAST RIDGE"));
    EXPECT_FALSE(levels.hasGameType(3, "coast_ridge"));
    EXPECT_FALSE(levels.hasGameType(2, "nowhere"));
    EXPECT_EQ(levels.findLevel("Coast Ridge"), &coast);
    EXPECT_EQ(levels.findLevel("COAST_RIDGE"), &coast);
    EXPECT_EQ(levels.findLevel("beach"), &beach);
    // Case is ignored, but the whole name has to match; a leading part is not enough.
    EXPECT_EQ(levels.findLevel("coast"), nullptr);
}

TEST_F(LevelManagerTest, FolderNamesTooLongOrWithControlCharactersAreSkippedWithAWarningEach)
{
    write("Beach/Menu/init.con", "game.setMapId first\n");
    const std::string longName(LevelManager::c_maxFolderName + 1, 'x');
    write(longName + "/GameTypes/conquest.con");
    // Exactly at the limit and therefore kept, while the name one character longer is skipped.
    write(std::string(LevelManager::c_maxFolderName, 'y') + "/GameTypes/conquest.con");
    // The escape ends before the "n", which is no hex digit, so the name holds the single control
    // character 1.
    write("bad\x01name/GameTypes/conquest.con");

    halvo::test::BoundMenu host;
    MessageCapture capture;
    LevelManager& levels = host.startedLevels();
    std::vector<std::string> folders;
    for (const auto& level : levels.getLevels())
        folders.push_back(level->folderName);
    EXPECT_EQ(folders, (std::vector<std::string>{"Beach", std::string(LevelManager::c_maxFolderName, 'y')}));
    EXPECT_EQ(levels.getLevels()[0]->mapId, "first");
    const std::vector<std::string> warnings = capture.texts(tovi::kov2::DTWarning);
    ASSERT_EQ(warnings.size(), 2u);
    for (const std::string& warning : warnings)
        EXPECT_NE(warning.find("Level folder skipped"), std::string::npos) << warning;
}

TEST_F(LevelManagerTest, WithoutLevelFoldersTheListStaysEmptyAfterAnError)
{
    MessageCapture capture;
    halvo::test::BoundMenu host;
    LevelManager& levels = host.startedLevels();
    EXPECT_TRUE(levels.getLevels().empty());
    EXPECT_TRUE(capture.contains(tovi::kov2::DTError, "No directories found!"));
    EXPECT_EQ(levels.getCurrentLevel(), nullptr);
}

TEST(LevelManagerNames, GameTypeNamesByMode)
{
    // Indexed by mode: 1 to 5 have names, while 0 and 6 lie just outside and give an empty one.
    // Mode -1 cannot index the array, so it is checked separately.
    const char* const names[] = {"", "ctf", "conquest", "tdm", "coop", "objectivemode", ""};
    for (int mode = 0; mode <= 6; ++mode)
        EXPECT_EQ(LevelManager::getGameTypeName(mode), names[mode]) << mode;
    EXPECT_EQ(LevelManager::getGameTypeName(-1), "");
}

// The demo's level as the generator writes it: its menu script, pictures
// and (lower-case) mode script folder.
TEST_F(LevelManagerTest, TheDemosLevelOffersConquestWithItsTextsAndPictures)
{
    // Bytecode writing is switched off before the import so that running the test leaves no cache
    // files in the source tree.
    const std::string command = "python3 -c \"import sys; sys.dont_write_bytecode = True; sys.path.insert(0, '" HALVO_SOURCE_DIR
                                "/scripts'); import make_demo; make_demo.write_files('" +
                                m_dir.path() + "', make_demo.level_menu_files('Demo', make_demo.LEVELS[0][1]), [])\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The folder is in lower case here, unlike the other tests' GameTypes, and must be found on a
    // case-sensitive file system too.
    write("Demo/gametypes/conquest.con");
    halvo::test::BoundMenu host;
    LevelManager& levels = host.startedLevels();
    const MenuLevelRecord* demo = levels.findLevel("DEMO");
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo->thumbnail, "../../Levels/Demo/Menu/thumbnail.tga");
    EXPECT_EQ(demo->loadPicture, "../../Levels/Demo/Menu/Load.tga");
    EXPECT_TRUE(demo->localized);
    EXPECT_EQ(demo->mapId, "Halvo");
    EXPECT_EQ(demo->allied.hints, "DEMO_ALLIED_HINTS");
    EXPECT_EQ(demo->axisDebriefing.minorDefeat, "DEMO_AXIS_MINOR_DEFEAT");
    EXPECT_EQ(demo->backgroundMusic, "music/demo.bik");
    EXPECT_TRUE(levels.hasGameType(2, "Demo"));
    EXPECT_FALSE(levels.hasGameType(1, "Demo"));
}
