// The debriefing: heading and text by result and team, the end music, the
// statistics, the campaign grades, the best players' rows and the delayed
// showing in multiplayer games.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Io/Console.h"
#include "TWMenu/Debriefing.h"
#include "TWMenu/LevelManager.h"
#include "TWMenu/MenuBinding.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuGame.h"
#include "TWMenu/MenuMapNode.h"
#include "TWMenu/SpawnInterface.h"
#include "TWMenu/TWMenu.h"
#include "TwLumo/ListBox.h"
#include "WorldObjTemplTW/GameEnumerations.h"

namespace {

using namespace tovi::tw;
namespace world = tovi::kov2::world;

// A fake game answers the menu from plain fields: a test writes a round result, statistics or a
// local player id, calls fill() or update() on the debriefing, and reads back by data path what
// the menu shows. The fixture chains the pieces, the application handing out the game and the menu
// built on the application, while one level record supplies the texts. Tests set the kind of
// starting game before they fill or update, because single player, campaign and joined games show
// different things. State carries over between calls within a test, so some cases put it back to 0
// before the next fill.
struct RoundGame final : NoMenuGame {
    bool getLocalPlayer(MenuPlayer& out) override
    {
        // An id that no player has leaves out as the caller passed it, and the answer is still
        // true.
        for (const MenuPlayer& player : players)
            if (player.id == localId)
                out = player;
        return true;
    }
    std::vector<MenuPlayer> getPlayers() override { return players; }
    bool getRoundResult(MenuRoundResult& out) override
    {
        out = round;
        return true;
    }
    bool getPlayerStatistics(MenuPlayerStatistics& out) override
    {
        out = stats;
        return true;
    }
    static MenuPlayer player(int id, const char* name, int team, int score, int ping)
    {
        MenuPlayer p;
        // Kills are half the score in whole numbers: Dan's 30 gives 15, Ann's 1 gives 0.
        p.id = id, p.name = name, p.team = team, p.score = score, p.kills = score / 2, p.ping = ping;
        return p;
    }
    // Scores already fall from 30 to 1, which puts Ann last in fifth place. Bo's ping of 2000 lies
    // above the highest value a row shows.
    std::vector<MenuPlayer> players = {player(4, "Dan", 1, 30, 20), player(2, "Bo", 2, 20, 2000),
                                       player(3, "Cy", 1, 10, 40), player(5, "Eve", 2, 5, 50),
                                       player(1, "Ann", 2, 1, 60)};
    // Ann, of team 2, gets the allied texts; setting 4 makes Dan of team 1 the local player and
    // brings the axis ones.
    int localId = 1;
    MenuRoundResult round;
    MenuPlayerStatistics stats;
};

struct RoundApp final : NoMenuApplication {
    IMenuGame* getMenuGame() override { return &game; }
    RoundGame game;
};

class DebriefingTest : public ::testing::Test {
protected:
    DebriefingTest()
    {
        // The order matters: total win, win, total loss, loss. Result 3 takes a total entry, while
        // results 1 and 2 share the plain one.
        m_level.alliedDebriefing = {"ALLIED_TOTAL_WIN", "ALLIED_WIN", "ALLIED_TOTAL_LOSS", "ALLIED_LOSS"};
        m_level.axisDebriefing = {"AXIS_TOTAL_WIN", "AXIS_WIN", "AXIS_TOTAL_LOSS", "AXIS_LOSS"};
        // The first entry is not a result text; the four after it are used in mode 5, win before
        // loss for each team.
        m_level.objective = {"BRIEF", "OBJ_ALLIED_WIN", "OBJ_ALLIED_LOSS", "OBJ_AXIS_WIN", "OBJ_AXIS_LOSS"};
        m_menu.start();
        m_menu.levels()->setCurrentLevel(&m_level);
    }
    Debriefing& debriefing() { return m_menu.inGameComponents()->debriefing(); }
    std::string data(const char* path)
    {
        // A path without data gives "absent", so a failed lookup cannot pass for an empty text.
        std::string shown;
        return m_menu.getDataText(path, shown) ? shown : "absent";
    }
    std::string heading() { return data("Debriefing/DebriefingHeading"); }
    std::string text() { return data("Debriefing/DebriefingText"); }

    // Members are built in this order and each takes a reference to the one before: the menu to
    // the application, the binding to the menu.
    RoundApp m_app;
    TWMenu m_menu{m_app};
    MenuBinding m_binding{m_menu};
    MenuLevelRecord m_level;
};

TEST_F(DebriefingTest, HeadingAndTextFollowTheResultAndThePlayersTeam)
{
    // Ann's team is 2, so winner 2 is a victory and winner 1 a defeat at the same result. Mode 5
    // drops the degree: result 2 reads DEBRIEFING_MAJOR_VICTORY in mode 2 but plain VICTORY in
    // mode 5. The draws come last because they must find an earlier text to keep.
    struct Case {
        int result, mode, winner;
        const char* heading;
        const char* text;
    } cases[] = {
        {3, 2, 2, "DEBRIEFING_TOTAL_VICTORY", "ALLIED_TOTAL_WIN"},
        {2, 2, 2, "DEBRIEFING_MAJOR_VICTORY", "ALLIED_WIN"},
        {1, 2, 2, "DEBRIEFING_MINOR_VICTORY", "ALLIED_WIN"},
        {3, 2, 1, "DEBRIEFING_TOTAL_DEFEAT", "ALLIED_TOTAL_LOSS"},
        {1, 2, 1, "DEBRIEFING_MINOR_DEFEAT", "ALLIED_LOSS"},
        {2, 5, 2, "VICTORY", "OBJ_ALLIED_WIN"},
        {2, 5, 1, "DEFEAT", "OBJ_ALLIED_LOSS"},
        {0, 2, 1, "DEBRIEFING_DRAW", "OBJ_ALLIED_LOSS"},   // a draw keeps the text
        {0, 5, 1, "DEBRIEFING_DRAW", "OBJ_ALLIED_LOSS"},
    };
    m_menu.setStartingGame(SGJoined);
    debriefing().setEndMusic(true);   // the victory music, once
    for (const Case& c : cases) {
        m_app.game.round.result = c.result;
        m_app.game.round.gamePlayMode = c.mode;
        debriefing().fill(c.winner);
        EXPECT_EQ(heading(), c.heading) << c.result << " " << c.mode << " " << c.winner;
        EXPECT_EQ(text(), c.text) << c.result << " " << c.mode << " " << c.winner;
        // The first case is a victory and picks the music; the defeats and draws after it must not
        // change it.
        EXPECT_EQ(m_menu.sounds().getCurrentMusicKind(), MKVictory);
    }
    EXPECT_EQ(debriefing().getState(), 1);
    EXPECT_EQ(m_menu.getRequestedMenuState(), 3);

    // An axis player; no result fills nothing.
    m_app.game.localId = 4;
    // Assigning the whole record also puts its remaining fields back to their defaults.
    m_app.game.round = {1, 2};
    debriefing().fill(4);
    EXPECT_EQ(text(), "AXIS_LOSS");
    m_app.game.round.result = 4;
    // Winner 1 is Dan's own team, so a fill that went through would show a winning text. The
    // unchanged AXIS_LOSS proves that result 4 was ignored.
    debriefing().fill(1);
    EXPECT_EQ(text(), "AXIS_LOSS");
}

// A round that ends while the player latched the scoreboard or the
// map vote open still shows the debriefing; the end-of-round scoreboard
// comes forced after it.
TEST_F(DebriefingTest, TheRoundsEndClosesLatchedPanelsAndLaterForcesTheEndOfRoundScoreboard)
{
    m_menu.setStartingGame(SGJoined);
    m_app.game.round = {3, 2};
    InGameComponents& panels = *m_menu.inGameComponents();
    panels.showScoreboard(1, 3);   // latched by its toggle
    ASSERT_TRUE(panels.isScoreboardShown());
    debriefing().fill(2);
    EXPECT_FALSE(panels.isScoreboardShown());
    EXPECT_EQ(debriefing().getState(), 1);

    panels.showMapVote(1, 3);
    ASSERT_TRUE(panels.isMapVoteShown());
    debriefing().setState(0);   // the next round's end
    debriefing().fill(2);
    EXPECT_FALSE(panels.isMapVoteShown());

    // Seventy steps of 0.1 s make about 7 s.
    for (int i = 0; i < 70; ++i)   // past the 6 s before the scoreboard
        debriefing().update(0.1f, 1.0f);
    EXPECT_TRUE(panels.isScoreboardShown());
    // This flag tells the end-of-round scoreboard from the one the toggle opened earlier in the
    // test.
    EXPECT_EQ(data("Scoreboard/GameStatusEndGame"), "true");
}

// A round that ends on the spawn screen: its kits and its map's clicks go
// with it, so the result's buttons over them take the clicks.
TEST_F(DebriefingTest, ARoundThatEndsOnTheSpawnScreenLeavesNothingOfItToClick)
{
    m_menu.setStartingGame(SGSkirmish);
    m_app.game.round = {3, 2};
    InGameComponents& inGame = *m_menu.inGameComponents();
    inGame.spawnInterface().show(true);
    // The kit data is checked after one update of the shown spawn screen.
    inGame.spawnInterface().update(0.1f);
    ASSERT_EQ(data("Kit/ShowKit"), "2");
    MenuMapNode& map = inGame.mapNode();
    map.setInteractive(true);
    map.setBigMap(true);
    const tovi::lumo::Rect at = map.placement();
    // pick() gets the middle of the map moved by 400 and 300, so a middle at (400, 300) would be
    // asked for as (0, 0).
    const float x = at.x + at.w / 2 - 400, y = at.y + at.h / 2 - 300;
    // The same point must hit before the fill, or the miss afterwards would prove nothing.
    ASSERT_TRUE(map.pick(x, y));
    debriefing().fill(2);
    EXPECT_EQ(data("Kit/ShowKit"), "0");
    EXPECT_FALSE(map.pick(x, y));
}

TEST_F(DebriefingTest, StatisticsAndGradesOfSinglePlayerGames)
{
    m_menu.setStartingGame(SGSkirmish);
    m_app.game.round = {2, 2};
    // With no bullets fired the hit ratio has no divisor; the expected row is 0%.
    m_app.game.stats.bulletsFired = 0;
    m_app.game.stats.destroyed[1] = 2;   // fighters only: the airplane row
    debriefing().fill(2);
    // Rows holding just a tab separate the groups. The two fighters count in the overall row and
    // again in the airplane row, and vehicle kinds with a count of zero get no row.
    EXPECT_EQ(m_menu.listRows("Debriefing/DebriefingStatisticsList"),
              "DEBRIEFING_BULLETS_FIRED\t0\nDEBRIEFING_BULLETS_HIT\t0\nDEBRIEFING_HIT_RATIO\t0%\n\t\n"
              "DEBRIEFING_OVERALL_VEHICLES_DESTROYED\t2\n\t\nDEBRIEFING_AIRPLANES_DESTROYED\t2");

    // The scores sit at edges of the grades: -4 is a total defeat and -3 a major one, 18 a minor
    // victory and 19 a major one. Team 2 gives the allied keys and team 1 the axis keys. The
    // victory codes differ by team as well: a score of 24 is code 4 here for the axis and code 1
    // for the allies in the campaign test.
    struct Grade {
        int score, team, code;
        const char* key;
    } grades[] = {
        {-4, 2, 7, "DEBRIEFING_ALLIED_TOTAL_DEFEAT"}, {-3, 2, 8, "DEBRIEFING_ALLIED_MAJOR_DEFEAT"},
        {4, 2, 9, "DEBRIEFING_ALLIED_MINOR_DEFEAT"},  {18, 2, 3, "DEBRIEFING_ALLIED_MINOR_VICTORY"},
        {19, 1, 5, "DEBRIEFING_AXIS_MAJOR_VICTORY"},  {24, 1, 4, "DEBRIEFING_AXIS_TOTAL_VICTORY"},
    };
    for (const Grade& g : grades) {
        std::string key;
        EXPECT_EQ(Debriefing::campaignGrade(g.score, g.team, key), g.code) << g.score;
        EXPECT_EQ(key, g.key) << g.score;
    }
    using namespace world;
    // The category alone does not decide the row: the submarine and the landing craft are both
    // VCSea but go to rows 7 and 2. An armored car has no row of its own and gives -1.
    const int rows[][3] = {{VTLightTank, VCLand, 0}, {VTFighter, VCAir, 1}, {VTLcvp, VCSea, 2},
                           {VTDefGun, VCLand, 3},    {VTSubmarine, VCSea, 7}, {VTArmoredCar, VCLand, -1}};
    for (const auto& row : rows)
        EXPECT_EQ(Debriefing::destroyedRow(row[0], row[1]), row[2]) << row[0];
}

// A campaign's map grades the campaign only when it is the last one or the
// campaign is lost on the way; the grade goes to the campaign menu and the
// debriefing waits in its campaign-result state. Another map keeps state 1.
TEST_F(DebriefingTest, ACampaignIsGradedOnItsLastMapOrWhenLost)
{
    m_menu.setStartingGame(SGCampaign);
    bool last = false;
    int grade = 0;
    // The first hook is asked whether this map is the last, the second receives the grade. Both
    // work on the locals by reference, so the loop can change the answer between fills.
    debriefing().setCampaignHooks([&] { return last; }, [&](int code) { grade = code; });
    // Every case wins its map with result 3, so the grade comes from the campaign alone: a score
    // of 5 on the last map is still a minor defeat, and a lost campaign is a total defeat even at
    // 24.
    const struct {
        bool last, lost;
        int score, state, grade;
        const char* text;
    } cases[] = {{false, false, 24, 1, 0, "ALLIED_TOTAL_WIN"},
                 {true, false, 24, 2, 1, "DEBRIEFING_ALLIED_TOTAL_VICTORY"},
                 {true, false, 5, 2, 9, "DEBRIEFING_ALLIED_MINOR_DEFEAT"},
                 {false, true, 24, 2, 7, "DEBRIEFING_ALLIED_TOTAL_DEFEAT"}};
    for (const auto& c : cases) {
        debriefing().setState(0);
        // Still 0 after the fill means that no grade was handed over, as the first case expects.
        grade = 0;
        last = c.last;
        m_app.game.round = {3, 2, true, c.score, 0.5f, c.lost};
        debriefing().fill(2);
        EXPECT_EQ(debriefing().getState(), c.state) << c.last << c.lost << c.score;
        EXPECT_EQ(grade, c.grade) << c.last << c.lost << c.score;
        EXPECT_EQ(text(), c.text) << c.last << c.lost << c.score;
    }
}

TEST_F(DebriefingTest, BestPlayersRowsAndTheirMedals)
{
    EXPECT_STREQ(Debriefing::medalPicture(1, 2), "Debriefing/medals/allied_XL_gold_32x32.tga");
    EXPECT_STREQ(Debriefing::medalPicture(3, 1), "Debriefing/medals/axis_XL_bronze_32x32.tga");
    // Places past the third and a team of 0 both give the empty picture.
    EXPECT_STREQ(Debriefing::medalPicture(4, 1), Debriefing::c_emptyMedal);
    EXPECT_STREQ(Debriefing::medalPicture(1, 0), Debriefing::c_emptyMedal);
    EXPECT_STREQ(Debriefing::placePicture(2), "ToolTip/2_16x16.tga");
    EXPECT_STREQ(Debriefing::placePicture(5), Debriefing::c_emptyMedal);

    // A skirmish: the local player alone, fifth, so without a medal.
    m_menu.setStartingGame(SGSkirmish);
    debriefing().update(0.1f, 1.0f);
    // Ann's ping of 60 is left out in a skirmish; that column stays blank.
    EXPECT_EQ(m_menu.listRows("Debriefing/DebriefingList"), "\t\tAnn\t1\t0\t0\t\t\t");

    // Multiplayer: the first three, pings at most 1023; the rows wait until
    // the debriefing shows (6 s) and the scoreboard takes over.
    m_menu.setStartingGame(SGJoined);
    // Three frames make 7.5 s. The rows are listed by then, but the debriefing itself shows only
    // on the update that follows.
    for (int frame = 0; frame < 3; ++frame)
        debriefing().update(2.5f, 1.0f);
    EXPECT_EQ(m_menu.listRows("Debriefing/DebriefingList"),
              "\t\tDan\t30\t15\t0\t20\t\t\n\t\tBo\t20\t10\t0\t1023\t\t\n\t\tCy\t10\t5\t0\t40\t\t");
    EXPECT_FALSE(debriefing().isShown());
    debriefing().update(0.1f, 1.0f);
    EXPECT_TRUE(debriefing().isShown());
    EXPECT_EQ(m_menu.getRequestedMenuState(), 1);
    // Showing the debriefing also marks the spawn screen to be opened again afterwards.
    EXPECT_TRUE(m_menu.inGameComponents()->spawnInterface().getReopenAfterMessage());
    // The debriefing is shown at this point, so the toggle hides it.
    EXPECT_EQ(m_menu.callAction("Debriefing/ToggleDebriefing"), "true");
    EXPECT_FALSE(debriefing().isShown());
}

} // namespace

namespace {

TEST_F(DebriefingTest, TheDebugDebriefingCommandFillsItWithTheGivenWinner)
{
    m_menu.setStartingGame(SGJoined);
    m_app.game.round = {1, 2};
    std::string result;
    // The argument is the winning team, while the result and mode still come from the game's
    // round. Team 1 wins at result 1, so Ann of team 2 sees a minor defeat.
    tovi::kov2::io::mainConsole->execute("Debug.debriefing 1\n", result, tovi::kov2::EFNone);
    EXPECT_EQ(heading(), "DEBRIEFING_MINOR_DEFEAT");
    EXPECT_EQ(text(), "ALLIED_LOSS");
}

} // namespace
