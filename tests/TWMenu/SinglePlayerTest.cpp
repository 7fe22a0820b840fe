// Single-player settings, the campaign's files and the briefing's texts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "TWMenu/BriefingMenu.h"
#include "TWMenu/CampaignFiles.h"
#include "TWMenu/Debriefing.h"
#include "TWMenu/LoadMenu.h"
#include "TWMenu/LevelManager.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuSounds.h"
#include "TWMenu/SingleplayerMenu.h"
#include "TWMenu/SinglePlayerSettings.h"
#include "TWMenu/SpawnInterface.h"
#include "TWMenu/TWMenu.h"
#include "TwLumo/ListBox.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::tw;

namespace {
// Each UTF-16 unit is cut down to one char, which keeps plain ASCII such as "100%" or a text key
// intact. Letters outside that range would come out wrong, so compare those as wide strings.
std::string spNarrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
} // namespace

TEST(SinglePlayerSettings, DifficultyRatioAndLives)
{
    // The difficulties agree with the sum of the three choices over 12, as a truncated percentage:
    // 2 + 3 + 0 is 5, and 500 / 12 gives 41. An out-of-range choice is still summed as it stands
    // (0 + 9 + 2 gives 91), while the game's ratio falls back to 1 : 1 for ratio 9 and its skill
    // to 0.5 for skill 0.
    struct {
        int ai, ratio, lives, difficulty, a, b, gameLives;
        float skill;
    } cases[] = {{3, 2, 4, 75, 3, 4, 20, 0.75f}, {1, 1, 1, 25, 1, 1, 1, 0.25f}, {2, 3, 0, 41, 1, 2, 5, 0.5f},
                 {4, 4, 3, 91, 1, 3, 10, 1.0f},  {0, 9, 2, 91, 1, 1, 5, 0.5f}};
    for (const auto& c : cases) {
        const SinglePlayerSkill skill{c.ai, c.ratio, c.lives, 1};
        EXPECT_EQ(overallDifficulty(skill), c.difficulty) << c.ai << c.ratio << c.lives;
        const GameSettings game = gameSettings(skill);
        EXPECT_EQ(game.ratioA, c.a);
        EXPECT_EQ(game.ratioB, c.b);
        EXPECT_EQ(game.lives, c.gameLives);
        // Exact comparison works here because the skills are quarters, which a float holds without
        // rounding.
        EXPECT_EQ(game.aiSkill, c.skill);
    }
    int first = 0, second = 0;
    // Ratio choice 2 stands for 3 : 4. Team 1 gets it in that order and team 2 swapped, so the two
    // digits read 34 and 43. Packing both numbers into one lets a single check catch a swap.
    botRatioForTeam(gameSettings({2, 2, 2, 1}), 2, first, second);
    EXPECT_EQ(first * 10 + second, 43);
    botRatioForTeam(gameSettings({2, 2, 2, 1}), 1, first, second);
    EXPECT_EQ(first * 10 + second, 34);
}

// The general options' percentages as the share of bots: out of range
// clamped, and only then warned about.
TEST(SinglePlayerSettings, PercentagesBecomeSharesClampedWithAWarning)
{
    struct {
        int percent;
        float share;
        bool warned;
    } cases[] = {{100, 1.0f, false}, {20, 0.2f, false}, {0, 0.0f, false}, {150, 1.0f, true}, {-5, 0.0f, true}};
    for (const auto& c : cases) {
        // A fresh capture for each case keeps a warning from one percentage out of the next one's
        // count.
        halvo::test::MessageCapture log;
        EXPECT_FLOAT_EQ(percentageShare(c.percent, "SkirmishPercentageOfBots"), c.share) << c.percent;
        EXPECT_EQ(log.texts(tovi::kov2::DTWarning).size(), c.warned ? 1u : 0u) << c.percent;
    }
}

TEST(SinglePlayerSettings, FileWrittenAndReadBackOnlyItsOwnLines)
{
    SinglePlayerChoices choices;
    choices.skirmish = {3, 4, 1, 2};
    choices.campaign = {1, 2, 3, 4};
    choices.team = 1;
    const std::string text = writeSinglePlayerSettings(choices, "Demo");
    // The first 60 characters are the 32-character title line, its line break, an empty line and
    // the first setting with its own line break. A change to the title's wording shifts this cut.
    EXPECT_EQ(text.substr(0, 60), "rem *** SinglePlayerSettings ***\n\nGame.setSkirmishAiSkill 3\n");
    EXPECT_NE(text.find("Game.setSkirmishTeam 1\nGame.setSavedSkirmishMap Demo\nGame.setSkirmishDifficulty 2\n\n"),
              std::string::npos);
    // With no saved map the whole line is left out, rather than written without a name.
    EXPECT_EQ(writeSinglePlayerSettings(choices, "").find("SavedSkirmishMap"), std::string::npos);

    SinglePlayerChoices read;
    EXPECT_EQ(readSinglePlayerSettings(text, read), 0);
    // Writing what was read must give the same text again, so a setting lost or altered on either
    // side shows up here without comparing the fields one by one.
    EXPECT_EQ(writeSinglePlayerSettings(read, read.savedSkirmishMap), text);

    SinglePlayerChoices hostile;
    // The return value counts the lines that were not taken. The first line is valid; the foreign
    // command, the ratio with two arguments, the map name with a path in it and the team that is
    // no number make four. A refused line leaves its field as it was, so the ratio keeps its
    // default of 2.
    EXPECT_EQ(readSinglePlayerSettings("Game.setSkirmishAiSkill 4\ngame.quit\nGame.setSkirmishBotRatio 1 2\n"
                                       "Game.setSavedSkirmishMap ../x\nGame.setSkirmishTeam x\n",
                                       hostile),
              4);
    EXPECT_EQ(hostile.skirmish.aiSkill, 4);
    EXPECT_EQ(hostile.skirmish.botRatio, 2);
    EXPECT_EQ(hostile.savedSkirmishMap, "");
}

TEST(CampaignFiles, MapListNamesAndTheFilteredScript)
{
    // Carriage returns and trailing spaces are trimmed from a name. A line without a space ends
    // the list instead of being passed over, which is why "Later" is missing.
    EXPECT_EQ(readCampaignMapList("1 Demo\r\n2 Ridge  \nNoSpace\n3 Later\n"),
              (std::vector<std::string>{"Demo", "Ridge"}));
    // A number with no name after it ends the list as well, so "Ridge" on the next line is not
    // reached.
    EXPECT_EQ(readCampaignMapList("1 \n2 Ridge\n"), std::vector<std::string>{});
    EXPECT_EQ(readCampaignMapList(""), std::vector<std::string>{});

    // The name becomes a folder in the save path. Separators, control characters and two dots in a
    // row are therefore refused, even inside a longer name such as "x..y"; an underscore is fine.
    struct {
        const char* name;
        bool safe;
    } names[] = {{"Custom", true},   {"Test_Two", true}, {"", false},    {"a/b", false},
                 {"a\\b", false},    {"..", false},      {"x..y", false}, {"tab\tname", false}};
    for (const auto& n : names)
        EXPECT_EQ(isSafeCampaignName(n.name), n.safe) << n.name;
    std::string path;
    EXPECT_TRUE(campaignFilePath("Custom", 2, path));
    EXPECT_EQ(path, "save/Custom/2/campaign.con");
    // A refusal also empties the path, so a caller that ignores the result is not left holding the
    // path of the previous call.
    EXPECT_FALSE(campaignFilePath("../Custom", 2, path));
    EXPECT_EQ(path, "");
    EXPECT_FALSE(campaignFilePath("Custom", -1, path));

    int skipped = 0;
    // A line is kept whole or dropped whole: the mission number followed by "; game.quit" loses
    // its valid half too, and a quoted number is not accepted. The four non-empty lines left out
    // here give a skipped count of only three, so the count can't be used to work out how many
    // lines were dropped.
    const std::vector<std::string> lines = filterCampaignScript(
        "game.setCurrentLevel Ridge GPM_CQ halvo\r\ngame.setCampaignScores 12\ngame.quit\n"
        "game.setMissionNr 2; game.quit\nplayerStats.setTotBulletsFired Rifle 40\n"
        "game.setCampaignAiSkill \"3\"\ngame.setCurrentLevel  GPM_CQ halvo\n\n",
        &skipped);
    EXPECT_EQ(lines, (std::vector<std::string>{"game.setCurrentLevel Ridge GPM_CQ halvo", "game.setCampaignScores 12",
                                               "playerStats.setTotBulletsFired Rifle 40"}));
    EXPECT_EQ(skipped, 3);
}

// The file's settings as data: a repeated setting keeps its first line, a
// share outside 0..100 or a word for a number is refused, each kind aloud.
TEST(CampaignFiles, TheCampaignFileIsReadAsDataWithItsFaultsNamed)
{
    halvo::test::MessageCapture capture;
    // Setting names are compared without regard to case, so the second score line is a repeat, as
    // is the second level: two in all. The two bullet lines name different weapons and are not
    // repeats.
    const CampaignProgress progress = readCampaignProgress(
        "game.setCurrentLevel Ridge GPM_CQ halvo\ngame.setCurrentLevel Demo GPM_CQ halvo\n"
        "game.setCampaignScores 7\ngame.SETCAMPAIGNSCORES 9\n"
        "playerStats.setTotBulletsFired Rifle 4\nplayerStats.setTotBulletsFired Pistol 2\n"
        "game.setCampaignPercentageOfBots 150\ngame.setCampaignPercentageOfCpu 30\n"
        "game.setCampaignAiSkill many\nrun evil.con\n");
    EXPECT_EQ(progress.nextLevel, "Ridge");
    EXPECT_EQ(progress.score, 7);
    // Unlike percentageShare, which clamps, the campaign file's 150 is dropped altogether. The
    // empty optional tells the caller that there is no value to apply, which 0 could not do.
    EXPECT_FALSE(progress.percentageOfBots.has_value());
    EXPECT_EQ(progress.percentageOfCpu, 30);
    EXPECT_FALSE(progress.aiSkill.has_value());
    EXPECT_FALSE(progress.missionNr.has_value());
    for (const char* warning : {"campaign.con: 2 repeated setting line(s) skipped, the first kept",
                                "campaign.con: 1 line(s) that are not campaign settings skipped",
                                "campaign.con: game.setCampaignPercentageOfBots 150 outside 0..100, not taken",
                                "campaign.con: game.setCampaignAiSkill many is no number, not taken"})
        EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning, warning)) << warning;
    // The last map's file names no next level.
    EXPECT_EQ(readCampaignProgress("game.setCurrentLevel  GPM_CQ halvo\n").nextLevel, "");
}

TEST(CampaignFiles, LevelStatisticsAreReadNotRun)
{
    // Bad lines come after good ones for the same counters, to show that they change nothing: two
    // numbers for kills, a word for the score, a number of deaths too large for int. The shots add
    // up over the weapons, 40 + 10, and the last line would overflow that sum, so it is ignored
    // and 50 stays.
    const CampaignLevelStatistics stats = readLevelStatistics(
        "playerStats.setCurrentLevel Demo\nplayerStats.setVictoryType 2\nplayerStats.setWinner 2\n"
        "playerStats.setDeaths 3\nplayerStats.setKills 7\nplayerStats.setScore 21\n"
        "playerStats.setBulletsFired Rifle 40\nplayerStats.setBulletsFired Pistol 10\n"
        "playerStats.setBulletsGivingDamage Rifle 20\nplayerStats.setVehicleDestroyed DemoCar 2\n"
        "playerStats.setKills 7 8\nplayerStats.setScore x\nplayerStats.setDeaths 99999999999\ngame.quit\n"
        "playerStats.setBulletsFired Rifle 2147483647\n");
    EXPECT_EQ(stats.winner * 10 + stats.victoryType, 22);
    EXPECT_EQ(stats.deaths, 3); // a count past int's range is not taken
    EXPECT_EQ(stats.kills, 7);
    EXPECT_EQ(stats.score, 21);
    EXPECT_EQ(stats.shotsFired, 50); // a sum past int's range stays
    EXPECT_EQ(stats.hits, 20);
    EXPECT_EQ(stats.vehiclesDestroyed, 2);
    // Without a winner line the value is -1, which can't be mistaken for team 1 or 2.
    EXPECT_EQ(readLevelStatistics("").winner, -1);
    std::string path;
    EXPECT_TRUE(levelStatisticsPath("Custom", 1, "Demo", path));
    EXPECT_EQ(path, "save/Custom/1/Demo.con");
    EXPECT_FALSE(levelStatisticsPath("Custom", 1, "../Demo", path));
    EXPECT_EQ(path, "");
}

TEST(Briefing, CommentsGeneralInfoAndLevelTexts)
{
    BriefingMenu briefing;
    // The briefing has ten comment lines, 0 to 9. The other three indices lie just past each end
    // and far outside; writing there is ignored and reading there gives an empty text.
    for (int index : {0, 9, 10, -1, 100})
        briefing.setComment(index, "line " + std::to_string(index));
    EXPECT_EQ(briefing.getComment(0), "line 0");
    EXPECT_EQ(briefing.getComment(9), "line 9");
    EXPECT_EQ(briefing.getComment(10), "");
    EXPECT_EQ(briefing.getComment(-1), "");
    // The count is clamped to the ten lines that exist, so a loop up to it stays within them.
    briefing.setCommentCount(12);
    EXPECT_EQ(briefing.getCommentCount(), 10);

    // The first share is shown as a percentage in either call. The number beside it is a
    // percentage with both flags false and a plain count with both true.
    briefing.setGeneralInfo(1.0f, 50, false, false, 2);
    EXPECT_EQ(spNarrow(briefing.generalInfo(0)), "100%");
    EXPECT_EQ(spNarrow(briefing.generalInfo(1)), "INFO_MENU_ON");
    EXPECT_EQ(spNarrow(briefing.generalInfo(2)), "50%");
    briefing.setGeneralInfo(0.5f, 3, true, true, 2);
    EXPECT_EQ(spNarrow(briefing.generalInfo(0)), "50%");
    EXPECT_EQ(spNarrow(briefing.generalInfo(1)), "INFO_MENU_OFF");
    EXPECT_EQ(spNarrow(briefing.generalInfo(2)), "3");
    briefing.setGeneralInfo(0.5f, 7, true, false, 9);
    EXPECT_EQ(spNarrow(briefing.generalInfo(2)), "3"); // another mode leaves the line

    // A null level is allowed and leaves the heading empty.
    briefing.showLevel(nullptr, 2);
    EXPECT_EQ(spNarrow(briefing.heading()), "");
    MenuLevelRecord level;
    level.displayName = "DEMO";
    level.multiplayerBriefing.objectives = "Hold #MAPNAME# and the ridge";
    briefing.showLevel(&level, 2);
    EXPECT_EQ(spNarrow(briefing.objectives()), "Hold #MAPNAME# and the ridge");
    EXPECT_EQ(spNarrow(briefing.gameType()), "CONQUEST - Hold #MAPNAME# and the ridge");
    // The same level still has its objectives, but game type 1 shows its name alone; only type 2
    // joins them on after a dash here.
    briefing.showLevel(&level, 1);
    EXPECT_EQ(spNarrow(briefing.gameType()), "CTF");
}

namespace {
// Stands in for the game's disk with one map of paths to texts. Profile files live in the same map
// under "profile/", so a test can plant a file, let the menu read it and look at what was written
// back.
struct FileApp : NoMenuApplication {
    bool readGameFile(const std::string& path, std::string& text) override
    {
        // Recorded before the lookup, so failed reads are listed too. An empty list therefore
        // proves that no read was even tried.
        reads.push_back(path);
        auto file = files.find(path);
        return file != files.end() ? (text = file->second, true) : false;
    }
    bool readProfileFile(const std::string& name, std::string& text) override { return readGameFile("profile/" + name, text); }
    bool writeProfileFile(const std::string& name, const std::string& text) override
    {
        files["profile/" + name] = text;
        return true;
    }
    std::string getProfileName() override { return profile; }
    void applyCampaignProgress(const CampaignProgress& given) override { progress.push_back(given); }
    std::map<std::string, std::string> files;
    std::vector<std::string> reads;
    std::vector<CampaignProgress> progress;
    std::string profile = "Custom";
};
} // namespace

TEST(SingleplayerMenu, CampaignSlotsAndTheProfileFile)
{
    FileApp app;
    app.files["Common/CampaignMapList.con"] = "1 Demo\n2 Ridge\n";
    SingleplayerMenu menu(&app);
    ASSERT_TRUE(menu.initCampaign());
    EXPECT_EQ(menu.campaignMaps(), (std::vector<std::string>{"Demo", "Ridge"}));
    EXPECT_TRUE(menu.newCampaignFlag);
    EXPECT_FALSE(menu.finishedCampaign);

    // The slot's file is read as data: its settings reach the game and the choices.
    app.files["save/Custom/2/campaign.con"] = "game.setCurrentLevel Ridge GPM_CQ halvo\ngame.quit\ngame.setMissionNr 2\n"
                                              "game.setCampaignNrOfLives 3\ngame.setCampaignScores -4\n";
    // Drops whatever the setup handed over, so the indices below count only the slots selected
    // from here on.
    app.progress.clear();
    menu.selectCampaign();
    EXPECT_FALSE(menu.newCampaignFlag);
    ASSERT_EQ(app.progress.size(), 1u);
    EXPECT_EQ(app.progress[0].nextLevel, "Ridge");
    EXPECT_EQ(app.progress[0].missionNr, 2);
    EXPECT_EQ(app.progress[0].score, -4);
    EXPECT_FALSE(app.progress[0].percentageOfBots.has_value());
    EXPECT_EQ(menu.choices().campaign.lives, 3);
    // The other side's slot holds nothing: its score and mission start afresh.
    menu.choices().team = 1;
    // The team is the slot's folder number, so team 1 looks in save/Custom/1/, where no file was
    // planted. The zeros have to be handed over as real values: an empty optional would not equal
    // 0, and the mission number 2 of the slot before could linger in the game.
    menu.selectCampaign();
    EXPECT_TRUE(menu.newCampaignFlag);
    ASSERT_EQ(app.progress.size(), 2u);
    EXPECT_EQ(app.progress[1].score, 0);
    EXPECT_EQ(app.progress[1].missionNr, 0);
    menu.choices().team = 2;

    // The last map's file names no next level: finished.
    app.files["save/Custom/2/campaign.con"] = "game.setCurrentLevel  GPM_CQ halvo\n";
    menu.selectCampaign();
    EXPECT_TRUE(menu.finishedCampaign);

    // A profile name that would leave the save folder reads nothing.
    app.profile = "../Custom";
    app.reads.clear();
    menu.selectCampaign();
    EXPECT_TRUE(menu.newCampaignFlag);
    EXPECT_TRUE(app.reads.empty());

    // The choices go to the profile's file and come back.
    menu.choices().skirmish = {3, 2, 4, 1};
    // 3 + 2 + 4 is 9 of 12, hence 75.
    menu.updateOverallDifficulties();
    EXPECT_EQ(menu.skirmishOverallDifficulty, 75);
    menu.saveSinglePlayerSettings();
    // A second menu starts without the first one's choices, so the values checked on it can only
    // have come through the written file.
    SingleplayerMenu again(&app);
    again.loadSinglePlayerSettings();
    EXPECT_EQ(again.choices().skirmish.lives, 4);
    EXPECT_TRUE(again.skirmishCustom);
}

namespace {
// Records the starts and restarts the menus ask for and reports success without running anything.
// The game flag is set by hand: a start does not raise it, so each test decides when a game counts
// as running.
struct SkirmishApp : FileApp {
    bool startSinglePlayer(const SinglePlayerStart& start) override { return started.push_back(start), true; }
    bool hasGame() override { return game; }
    void restart(const std::string& arguments, const std::string&) override { restarts.push_back(arguments); }
    std::vector<SinglePlayerStart> started;
    std::vector<std::string> restarts;
    bool game = false;
};
} // namespace

// "StartSkirmish" starts the saved level with the ratio for the player's
// team, asks first while a game runs and then restarts into the skirmish.
TEST(SingleplayerMenu, TheSkirmishStartsOnTheSavedLevel)
{
    // The order matters: the folder is entered once it exists, and locals are destroyed in
    // reverse, so the menus and the file manager go before the directory they read from.
    halvo::test::TempDir dir;
    halvo::test::WorkingFolder folder{dir.path()};
    halvo::test::DiskFileManager files;
    dir.writeFile("Levels/Demo/SinglePlayerAllied.con", "rem\n");
    dir.writeFile("Levels/Ridge/GameTypes/Conquest.con", "rem\n"); // no single play
    SkirmishApp app;
    TWMenu host(app);
    host.start();
    SingleplayerMenu& menu = *host.menuComponents()->singlePlayer();
    ASSERT_TRUE(menu.initSkirmish());
    // Only a level with a single-play file gets a row, so Ridge with its conquest file alone is
    // not listed.
    EXPECT_EQ(menu.levels()->getRowCount(), 1);
    ASSERT_TRUE(menu.startSkirmish());
    ASSERT_EQ(app.started.size(), 1u);
    // This refers into the vector, and a further start could move its elements, so the reference
    // is read only before the next one.
    const SinglePlayerStart& start = app.started.back();
    EXPECT_EQ(start.levelPath, "Levels/Demo/");
    EXPECT_EQ(start.team * 100 + start.ratioA * 10 + start.ratioB, 243); // team 2 is handed 4 : 3
    EXPECT_EQ(start.lives, 5);
    EXPECT_EQ(start.aiSkill, 0.5f);
    EXPECT_EQ(host.getStartingGame(), SGSkirmish);
    EXPECT_EQ(host.getRequestedScreen(), MSLoadMenu);
    EXPECT_NE(app.files["profile/SinglePlayerSettings.con"].find("Game.setSavedSkirmishMap Demo\n"), std::string::npos);

    app.game = true;
    EXPECT_TRUE(menu.startSkirmish());
    EXPECT_EQ(menu.showSkirmishDisconnectConfirm, 1); // asked, nothing started
    EXPECT_TRUE(app.restarts.empty());
    // The value 2 stands for the player's yes. The call that finds it sets it back to 0 and asks
    // for a restart instead of a direct start, so the list of starts stays at one entry.
    menu.showSkirmishDisconnectConfirm = 2;
    EXPECT_TRUE(menu.startSkirmish());
    EXPECT_EQ(menu.showSkirmishDisconnectConfirm, 0);
    EXPECT_EQ(app.restarts, std::vector<std::string>{"+continueSkirmish 1"});
    EXPECT_EQ(app.started.size(), 1u);

    menu.choices().savedSkirmishMap = "Gone";
    EXPECT_FALSE(menu.startSkirmishGame());
    EXPECT_EQ(app.started.size(), 1u);
}

// The skirmish screen's choices reach the game's start as its ratio, lives
// and skill; at the round's end "Replay" plays the level again from the
// spawn screen, "Next" and "Done" come back on the skirmish screen.
TEST(SingleplayerMenu, TheSkirmishsChoicesReachItsStartAndItsEndLeadsOn)
{
    halvo::test::TempDir dir;
    halvo::test::WorkingFolder folder{dir.path()};
    halvo::test::DiskFileManager files;
    dir.writeFile("Levels/Demo/SinglePlayerAllied.con", "rem\n");
    struct EndApp : SkirmishApp {
        bool restartMap() override { return ++restartedMaps, true; }
        int restartedMaps = 0;
    } app;
    TWMenu host(app);
    host.start();
    SingleplayerMenu& menu = *host.menuComponents()->singlePlayer();
    ASSERT_TRUE(menu.initSkirmish());
    // The choices go in as text through the menu's data paths, as a screen would set them, so the
    // names and the conversion to numbers are covered too. Spelling out the pair in the first
    // entry gives the list its element type.
    for (const auto& [name, value] : {std::pair{"SkirmishAiSkill", "4"}, {"SkirmishBotRatio", "4"},
                                      {"SkirmishNrOfLives", "3"}, {"SkirmishDifficultyLevel", "2"}})
        ASSERT_TRUE(host.setDataText(std::string("Skirmish/") + name, value)) << name;
    EXPECT_EQ(host.callAction("Skirmish/StartSkirmish"), "true");
    ASSERT_EQ(app.started.size(), 1u);
    const SinglePlayerStart& start = app.started.back();
    EXPECT_EQ(start.ratioA * 10 + start.ratioB, 31); // 1 : 3, team 2 takes it the other way round
    EXPECT_EQ(start.lives, 10);
    EXPECT_EQ(start.aiSkill, 1.0f);
    EXPECT_NE(app.files["profile/SinglePlayerSettings.con"].find("Game.setSkirmishDifficulty 2\n"), std::string::npos);

    InGameComponents& inGame = *host.inGameComponents();
    EXPECT_EQ(host.callAction("Skirmish/ReplaySkirmish"), "true");
    EXPECT_EQ(app.restartedMaps, 1);
    EXPECT_TRUE(inGame.spawnInterface().isShown());
    EXPECT_TRUE(app.restarts.empty());
    for (const char* action : {"Skirmish/NextSkirmish", "Skirmish/DoneSkirmish"}) {
        app.restarts.clear();
        EXPECT_EQ(host.callAction(action), "true");
        EXPECT_EQ(app.restarts, std::vector<std::string>{"+goToInterface 0"}) << action;
    }
}

namespace {
struct CampaignApp : SkirmishApp {
    void removeGameFiles(const std::string& folder) override
    {
        removed.push_back(folder);
        // The loop has no step of its own: erasing hands back the next entry, and a kept entry is
        // stepped over by hand. Since the folder is matched as a prefix, its closing slash keeps
        // "save/Custom/2/" from also taking "save/Custom/20/".
        for (auto file = files.begin(); file != files.end();)
            file = file->first.rfind(folder, 0) == 0 ? files.erase(file) : std::next(file);
    }
    bool saveCampaign(const std::string& profile) override { return saved.push_back(profile), true; }
    bool restartMap() override { return ++restartedMaps, true; }
    std::vector<std::string> removed, saved;
    int restartedMaps = 0;
};

// The demo's two levels with single play on disk, the campaign's map list
// and the menus over them, started.
struct CampaignMenus {
    // The levels and the map list must be in place before the host starts. They sit in two stores:
    // level files on the temporary disk, the campaign's scripts in the application's own map.
    explicit CampaignMenus(const std::string& mapList)
    {
        dir.writeFile("Levels/Demo/SinglePlayerAllied.con", "rem\n");
        dir.writeFile("Levels/Ridge/SinglePlayerAllied.con", "rem\n");
        app.files["Common/CampaignMapList.con"] = mapList;
        host.start();
    }
    SingleplayerMenu& menu() { return *host.menuComponents()->singlePlayer(); }

    // Members are built in this order and destroyed in reverse. The folder needs the directory's
    // path and the host holds on to the application, so moving the host further up would hand it
    // an object not yet built.
    halvo::test::TempDir dir;
    halvo::test::WorkingFolder folder{dir.path()};
    halvo::test::DiskFileManager files;
    CampaignApp app;
    TWMenu host{app};
};
} // namespace

// A map list entry the mod has no level of is left out aloud, and the
// campaign goes on over the levels that exist; a saved file naming one
// starts nothing.
TEST(SingleplayerMenu, AMapListEntryWithoutALevelIsLeftOut)
{
    CampaignMenus menus("1 Demo\n2 Gone\n3 Ridge\n");
    SingleplayerMenu& menu = menus.menu();
    CampaignApp& app = menus.app;
    halvo::test::MessageCapture capture;
    ASSERT_TRUE(menu.initCampaign());
    EXPECT_EQ(menu.campaignMaps(), (std::vector<std::string>{"Demo", "Ridge"}));
    EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning,
                                 "Common/CampaignMapList.con: no level 'Gone', left out of the campaign"));
    app.files["save/Custom/2/campaign.con"] = "game.setCurrentLevel Ridge GPM_CQ halvo\n";
    menu.selectCampaign();
    // The slot stands at the second map, so the list holds Demo, already behind the player, and
    // Ridge: two rows.
    EXPECT_EQ(menu.campaignLevels()->getRowCount(), 2);
    // A saved file naming a map without a level leaves nothing to start.
    app.files["save/Custom/2/campaign.con"] = "game.setCurrentLevel Gone GPM_CQ halvo\n";
    menu.selectCampaign();
    EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning, "campaign: no level 'Gone' to play"));
    EXPECT_EQ(menus.host.levels()->getCurrentLevel(), nullptr);
    EXPECT_EQ(menu.campaignLevels()->getRowCount(), 0);
    EXPECT_FALSE(menu.startCampaignAction());
    EXPECT_TRUE(app.started.empty());
}

// The campaign through its restarts: a fresh start, the confirmations, the
// end of a map (on, back, again), the final result and a finished slot.
TEST(SingleplayerMenu, TheCampaignStartsMovesOnAndFinishes)
{
    CampaignMenus menus("1 Demo\n2 Ridge\n");
    CampaignApp& app = menus.app;
    TWMenu& host = menus.host;
    LevelManager& levels = *host.levels();
    // Set on the level's record before the start, because the briefing takes its text from there;
    // the campaign plays team 2, hence the Allied text.
    levels.findLevel("Ridge")->allied.campaign = "Hold the ridge";
    SingleplayerMenu& menu = menus.menu();
    Debriefing& debriefing = host.inGameComponents()->debriefing();
    ASSERT_TRUE(menu.initCampaign());
    EXPECT_TRUE(menu.newCampaignFlag);
    EXPECT_TRUE(menu.disableContinueCampaign); // one row: the first map

    // The slot's file names the second map: it is started, for the Allies.
    app.files["save/Custom/2/campaign.con"] = "game.setCurrentLevel Ridge GPM_CQ halvo\n";
    menu.selectCampaign();
    ASSERT_TRUE(menu.startCampaignAction());
    ASSERT_EQ(app.started.size(), 1u);
    EXPECT_EQ(app.started[0].levelPath, "Levels/Ridge/");
    EXPECT_EQ(app.started[0].kind * 10 + app.started[0].campaignId, 22);
    EXPECT_EQ(app.started[0].team, 2);
    EXPECT_EQ(host.getStartingGame(), SGCampaign);
    std::string text;
    ASSERT_TRUE(host.getDataText("Briefing/BriefingText", text));
    EXPECT_EQ(text, "Hold the ridge");

    // A level played before lists its saved statistics, the result from the campaign's side.
    app.files["save/Custom/2/Demo.con"] = "playerStats.setWinner 1\nplayerStats.setVictoryType 3\n"
                                          "playerStats.setBulletsFired Rifle 8\nplayerStats.setBulletsGivingDamage Rifle 2\n";
    // The row is set first and the selection is then called by hand, since it reads the statistics
    // of whichever row is current.
    menu.campaignLevels()->setSelectedRowQuiet(0);
    menu.selectCampaignLevel();
    tovi::lumo::TwListBoxData& stats = *menu.campaignStatistics();
    ASSERT_EQ(stats.getRowCount(), 8);
    // The file's winner is team 1 and the campaign plays team 2, so the result reads as a defeat.
    // Cells are addressed by column, then row: 2 hits out of 8 shots give 25% in the second column
    // of row 6.
    EXPECT_EQ(spNarrow(stats.getWideString(0, 0)), "DEBRIEFING_TOTAL_DEFEAT");
    EXPECT_EQ(spNarrow(stats.getWideString(0, 6)), "STATISTICS_HITRATIO");
    EXPECT_EQ(stats.getString(1, 6), "25%");
    menu.campaignLevels()->setSelectedRowQuiet(1);
    menu.selectCampaignLevel();

    // With a game running the start asks first, then restarts into the campaign.
    app.game = true;
    host.loadMenu()->loadState = 3;
    menu.startCampaignAction();
    EXPECT_EQ(menu.showCampaignDisconnectConfirm, 1);
    menu.showCampaignDisconnectConfirm = 2;
    menu.startCampaignAction();
    EXPECT_EQ(app.restarts.back(), "+continueCampaign 1 +campaignProfile Custom +campaignId 2 +newCampaign 1");

    // The end of a map by the debriefing's state.
    struct {
        // The rows depend on their order. The saves are a running total over the table, while the
        // restarts are cleared for each row. Victories 1 and 2 add a save at the final result, 8
        // and 9 do not, and leaving at state 0 saves whatever the victory: 1, 1, 1, 2, 3, 3, 4.
        int state, victory;
        bool next;
        const char* restart; // null: no restart
        size_t saves;
        int stateAfter;
    } ends[] = {
        {0, 0, true, "+continueCampaign 1 +campaignProfile Custom +campaignId 2 +newCampaign 0", 1, 0},
        {2, 1, true, nullptr, 1, 3},                  // the final result shows first
        {3, 8, false, "+goToInterface 1", 1, 3},      // a final defeat is not kept
        {3, 2, false, "+goToInterface 1", 2, 3},      // a final victory is
        {0, 0, false, "+goToInterface 1", 3, 0},
        {3, 9, true, nullptr, 3, 3},                  // Next after the final result: to the menus,
        {3, 1, true, nullptr, 4, 3},                  // a won campaign kept as Done keeps it
    };
    for (const auto& e : ends) {
        app.restarts.clear();
        debriefing.setState(e.state);
        menu.campaignVictory = e.victory;
        EXPECT_TRUE(e.next ? menu.nextCampaign() : menu.doneCampaign());
        EXPECT_EQ(app.restarts, e.restart ? std::vector<std::string>{e.restart} : std::vector<std::string>{})
            << e.state << " " << e.victory;
        EXPECT_EQ(app.saved.size(), e.saves) << e.state << " " << e.victory;
        EXPECT_EQ(debriefing.getState(), e.stateAfter);
    }
    debriefing.setState(2);
    menu.campaignVictory = 1;
    menu.nextCampaign();
    EXPECT_EQ(spNarrow(debriefing.getHeading()), "DEBRIEFING_ALLIED_VICTORY");
    EXPECT_EQ(spNarrow(debriefing.getText()), "DEBRIEFING_ALLIED_TOTAL_VICTORY");
    EXPECT_EQ(host.sounds().getCurrentMusicKind(), MKVictory);
    // From state 2 Done also shows the final result first, just as Next does, so the state has to
    // be put back before this second pass.
    debriefing.setState(2);
    menu.campaignVictory = 9;
    menu.doneCampaign();
    EXPECT_EQ(spNarrow(debriefing.getHeading()), "DEBRIEFING_ALLIED_DEFEAT");
    EXPECT_EQ(host.sounds().getCurrentMusicKind(), MKCampaignLost);
    menu.replayCampaign();
    EXPECT_EQ(app.restartedMaps, 1);
    EXPECT_EQ(debriefing.getState(), 0);

    // After the last map the file names no level: finished, shown faded, not started.
    app.game = false;
    app.files["save/Custom/2/campaign.con"] = "game.setCurrentLevel  GPM_CQ halvo\n";
    menu.selectCampaign();
    EXPECT_TRUE(menu.finishedCampaign);
    float r = 0, g = 0, b = 0, a = 0;
    menu.campaignLevels()->getCellStyle(0, 1, &r, &g, &b, &a);
    EXPECT_EQ(a, 0.5f);
    const size_t starts = app.started.size();
    menu.startCampaignAction();
    EXPECT_EQ(menu.showCampaignConfirm, 1);
    EXPECT_EQ(app.started.size(), starts);
    // "NewCampaign" on the saved slot asks (the confirmation is up), then deletes the slot and starts.
    menu.showCampaignConfirm = 0;
    // With the confirmation at 0 the call only raises it to 1. The same call made while it is at 1
    // counts as the yes, unlike the disconnect question, which waits for 2.
    menu.newCampaign();
    EXPECT_EQ(menu.showCampaignConfirm, 1);
    EXPECT_TRUE(app.removed.empty());
    menu.newCampaign();
    EXPECT_EQ(app.removed, std::vector<std::string>{"save/Custom/2/"});
    EXPECT_TRUE(menu.newCampaignFlag);
    EXPECT_EQ(app.started.size(), starts + 1);
    EXPECT_EQ(app.started.back().levelPath, "Levels/Demo/");

    // Nothing is started for a profile name that leads out of the save folder, nor for a campaign
    // number other than the two sides' 1 and 2, here 3.
    EXPECT_FALSE(menu.startCampaign("../Custom", 2, false));
    EXPECT_FALSE(menu.startCampaign("Custom", 3, false));

    // The loading screen's actions: into the loaded game, or back to the menus.
    EXPECT_EQ(host.callAction("StartSinglePlayer"), "true");
    EXPECT_EQ(host.getRequestedMenuState(), 1);
    EXPECT_EQ(host.loadMenu()->loadState, 3);
    EXPECT_EQ(host.callAction("CancelSinglePlayer"), "true");
    EXPECT_EQ(host.getRequestedMenuState(), 0);
    EXPECT_EQ(host.getStartingGame(), SGNone);
}
