// The menu host's level lookups, in-game menu mode, saved statistics and
// language values, and the host screen's picture refresh and listing.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "TWMenu/CreateGameMenu.h"
#include "TWMenu/LevelManager.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/TWMenu.h"
#include "TwLumo/ListBox.h"
#include "support/DiskFiles.h"
#include "support/RecordingMenuApplication.h"
#include "support/TestSupport.h"

namespace {

using namespace tovi::tw;
using namespace tovi::kov2;

// The application answers the menu host's questions about level, language and files from plain
// fields and logs the calls that tests compare. Level and picture tests run in a temporary folder
// holding two small levels; the others build a menu straight on the application. Calling start()
// comes before level lookups and before the lists have their language value, so whatever it should
// pick up has to be in place by then. The menu also calls the application while it is being
// destroyed, which is why the application has to outlive it.
struct HostApp final : halvo::test::RecordingApp {
    std::string getLevelName() override { return levelName; }
    std::string getLanguage() override { return language; }
    bool readGameFile(const std::string& path, std::string& text) override
    {
        // The path is logged before the lookup, so a missing file leaves a trace too and an empty
        // log means that no read was tried.
        reads.push_back(path);
        const auto it = files.find(path);
        // The comma expression copies the text and then yields true; a missing file leaves text as
        // it was.
        return it != files.end() ? (text = it->second, true) : false;
    }
    void startHostListing(const std::string& address, int port, bool internet) override
    {
        // Starts and stops share one list, so a comparison checks their order as well.
        listing.push_back("start " + address + " " + std::to_string(port) + (internet ? " internet" : " lan"));
    }
    void stopHostListing() override { listing.push_back("stop"); }

    std::string levelName, language = "English";
    std::map<std::string, std::string> files;
    std::vector<std::string> reads, listing;
};

// Two conquest levels on disk, each with its thumbnail.
class HostLevels : public ::testing::Test {
protected:
    HostLevels()
    {
        // These files are written after the members are built but before a test calls start(),
        // which is early enough for the levels to be found. The game type file holds just a
        // remark, so being listed needs no settings.
        for (const char* level : {"Demo", "Ridge"}) {
            m_dir.writeFile(std::string("Levels/") + level + "/GameTypes/Conquest.con", "rem\n");
            m_dir.writeFile(std::string("Levels/") + level + "/Menu/thumbnail.tga", "picture");
        }
    }
    CreateGameMenu& create() { return *m_menu->menuComponents()->createGameMenu(); }
    std::string levelPicture()
    {
        std::string text;
        // Missing data fails the test here instead of passing as an empty picture.
        EXPECT_TRUE(m_menu->getDataText("Host/Create/LevelPicture", text));
        return text;
    }

    // The order counts: the working folder needs the temporary folder's path, and the relative
    // "Levels/" paths depend on the working folder. The menu comes last and so is destroyed first,
    // while the application it calls still exists.
    halvo::test::TempDir m_dir;
    halvo::test::WorkingFolder m_folder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
    HostApp m_app;
    std::unique_ptr<TWMenu> m_menu = std::make_unique<TWMenu>(m_app);
};

TEST_F(HostLevels, TheApplicationsLevelBecomesCurrentAndAnUnknownNameLeavesNone)
{
    m_menu->start();
    LevelManager& levels = *m_menu->levels();
    ASSERT_EQ(levels.getLevels().size(), 2u);
    // Case does not matter in the match, and the record keeps the folder's own spelling, "Ridge".
    m_app.levelName = "RIDGE";
    m_menu->selectCurrentLevel();
    ASSERT_NE(levels.getCurrentLevel(), nullptr);
    EXPECT_EQ(levels.getCurrentLevel()->folderName, "Ridge");
    // The level found before must not stay current when the new name is unknown.
    m_app.levelName = "Coast";
    m_menu->selectCurrentLevel();
    EXPECT_EQ(levels.getCurrentLevel(), nullptr);
}

TEST_F(HostLevels, ArchivePathsByNameOrByRootAndFolder)
{
    m_menu->start();
    // A bare level name matches in any case. A name that includes the root needs its closing
    // slash: "levels/RIDGE/" is found, "Levels/Ridge" is not. Paths come back in the spelling on
    // disk with a slash at the end, and no match gives an empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"demo", "Levels/Demo/"},       {"levels/RIDGE/", "Levels/Ridge/"},
        {"Levels/Ridge", ""},           {"Coast", ""},
        {"", ""},
    };
    for (const auto& [key, path] : cases)
        EXPECT_EQ(m_menu->getLevelArchivePath(key), path) << key;
}

TEST_F(HostLevels, TheLevelPictureComesBackFromWhicheverListHasASelectedRow)
{
    m_menu->start();
    CreateGameMenu& menu = create();
    ASSERT_TRUE(menu.initCreateGame());
    ASSERT_EQ(menu.levels()->getRowCount(), 2);
    // No row was picked by hand: initCreateGame() alone leaves Demo's picture showing.
    const std::string demo = levelPicture();
    ASSERT_NE(demo.find("Levels/Demo/Menu/thumbnail.tga"), std::string::npos);

    // Emptied first, so that only the refresh can bring the picture back.
    m_menu->setDataText("Host/Create/LevelPicture", "");
    menu.refreshLevelPicture();
    EXPECT_EQ(levelPicture(), demo);

    // Demo goes into the rotation; with no row of the levels list selected
    // the rotation's selected row shows.
    ASSERT_TRUE(menu.addLevel());
    ASSERT_EQ(menu.selectedLevels()->getRowCount(), 1);
    // Rows count from 0, so the row count is one past the last row and selects none.
    menu.levels()->setSelectedRowQuiet(menu.levels()->getRowCount());
    menu.selectedLevels()->setSelectedRowQuiet(0);
    m_menu->setDataText("Host/Create/LevelPicture", "");
    menu.refreshLevelPicture();
    EXPECT_EQ(levelPicture(), demo);

    // Neither list has a selected row: the picture stays.
    menu.selectedLevels()->setSelectedRowQuiet(-1);
    // A marker text shows that the refresh wrote nothing, which an empty picture could not tell
    // apart from clearing.
    m_menu->setDataText("Host/Create/LevelPicture", "kept");
    menu.refreshLevelPicture();
    EXPECT_EQ(levelPicture(), "kept");
}

TEST(HostInGameMenuMode, MenuInputIsFreeInModesZeroOneAndFour)
{
    HostApp app;
    TWMenu menu(app);
    EXPECT_EQ(menu.getInGameMenuMode(), TWMenu::MMNone);
    // The free modes are no single range: 2 and 3 lie between them and are not free, nor are -1
    // and 5.
    const std::pair<int, bool> cases[] = {{-1, false}, {0, true}, {1, true}, {2, false},
                                          {3, false},  {4, true}, {5, false}};
    for (const auto& [mode, free] : cases) {
        menu.setInGameMenuMode(mode);
        EXPECT_EQ(menu.isMenuInputFree(), free) << mode;
    }
}

TEST(HostStatistics, ASavedLevelIsReadAndAMissingOrRefusedOneClearsTheRecord)
{
    HostApp app;
    TWMenu menu(app);
    // The three arguments of loadStatistics() make up this path: "Custom", 2 and "Ridge" give
    // save/Custom/2/Ridge.con.
    app.files["save/Custom/2/Ridge.con"] =
        "playerStats.setWinner 2\nplayerStats.setKills 4\nplayerStats.setBulletsFired m98 3\n"
        "playerStats.setBulletsFired k98 5\n";
    ASSERT_TRUE(menu.loadStatistics("Custom", 2, "Ridge"));
    EXPECT_EQ(menu.getStatistics().winner, 2);
    EXPECT_EQ(menu.getStatistics().kills, 4);
    // Shots are added up over the weapons: 3 for m98 and 5 for k98 make 8.
    EXPECT_EQ(menu.getStatistics().shotsFired, 8);

    EXPECT_FALSE(menu.loadStatistics("Custom", 2, "Coast"));
    EXPECT_EQ(menu.getStatistics().kills, 0);
    // A cleared record has winner -1, not 0.
    EXPECT_EQ(menu.getStatistics().winner, -1);

    // A name that leaves the profile's folder is not even looked for.
    ASSERT_TRUE(menu.loadStatistics("Custom", 2, "Ridge"));
    // The successful load just above logged a read, which would hide whether the refused name
    // causes one. That load also filled the kills again, so the 0 below shows a fresh clearing.
    app.reads.clear();
    EXPECT_FALSE(menu.loadStatistics("Custom", 2, "../../Settings/ServerSettings"));
    EXPECT_TRUE(app.reads.empty());
    EXPECT_EQ(menu.getStatistics().kills, 0);
}

TEST(HostLanguageValues, OnlyTheThreeLanguagesHaveAValueAndTheStartGivesItToTheHostScreensLists)
{
    HostApp app;
    app.language = "Japanese";
    TWMenu menu(app);
    for (const char* language : {"Chinese", "Japanese", "Korean", "English"})
        EXPECT_EQ(menu.getLanguageLayoutValue(language), 0.0f) << language;
    menu.setLanguageLayoutValue("Japanese", 1.5f);
    // Setting a value for English has no effect; it still reads 0 below.
    menu.setLanguageLayoutValue("English", 3.0f);
    EXPECT_EQ(menu.getLanguageLayoutValue("Japanese"), 1.5f);
    // Unlike level names, language names must match in case.
    EXPECT_EQ(menu.getLanguageLayoutValue("japanese"), 0.0f);
    EXPECT_EQ(menu.getLanguageLayoutValue("English"), 0.0f);

    // The application's language is Japanese, so start() hands that language's 1.5 to all three
    // lists.
    menu.start();
    CreateGameMenu& create = *menu.menuComponents()->createGameMenu();
    for (tovi::lumo::TwListBoxData* list : {create.levels(), create.selectedLevels(), create.gameTypes()}) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->languageValue, 1.5f);
    }
}

TEST(HostListing, StartsTheChosenListingAndEveryStopAndTheHostsEndStopIt)
{
    halvo::test::MessageCapture log;
    HostApp app;
    {
        TWMenu menu(app);
        CreateGameMenu& create = *menu.menuComponents()->createGameMenu();
        create.startHost("10.0.0.5", 14567, true);
        EXPECT_TRUE(create.isListing());
        // Starting again without a stop is allowed: the log shows two starts in a row with no stop
        // between them.
        create.startHost("10.0.0.5", 14567, false);
        create.stopHost();
        EXPECT_FALSE(create.isListing());
        EXPECT_EQ(app.listing, (std::vector<std::string>{"start 10.0.0.5 14567 internet",
                                                          "start 10.0.0.5 14567 lan", "stop"}));
        EXPECT_TRUE(log.contains(DTDebug, "StopHost"));
        // Cleared just before the menu goes out of scope, so what is logged next comes from its
        // destruction. The stop is sent although stopHost() has already ended the listing.
        app.listing.clear();
    }
    // The menus going stop whatever listing still runs.
    EXPECT_EQ(app.listing, std::vector<std::string>{"stop"});
}

} // namespace
