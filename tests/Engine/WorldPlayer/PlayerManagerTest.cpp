// The player manager: ids and names of new players, references kept by id, classes by name prefix,
// finding, removing and parking players, the local player, ranking, team
// choice and the counts over the game's flags, and saving every player.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/PlayerRef.h"
#include "Engine/WorldPlayer/PlayerManager.h"
#include "PlayerTestWorld.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::DiskFileManager;
using halvo::test::GamePlayer;
using halvo::test::MessageCapture;
using halvo::test::PlayerTestWorld;
using halvo::test::TempDir;

namespace {

// Drives the real manager through the global playerManager and compares what it answers with what
// the test set up. Each test gets its own PlayerTestWorld, so ids start at 0 and no player carries
// over from another test. Players are made and removed by that world's static helpers, and lists
// are turned into names before they are compared, which checks order as well as membership. A
// MessageCapture has to exist before the call whose message is looked for, and a pointer given to
// remove is not followed afterwards.
class PlayerManagerTest : public ::testing::Test {
protected:
    // Reduces the list to names in list order, so one comparison catches a missing, extra or
    // misplaced player and a failure prints readable text.
    static std::vector<std::string> names(const PlayerList& players)
    {
        std::vector<std::string> result;
        for (IPlayer* player : players)
            result.push_back(player->getName());
        return result;
    }

    // The static helpers work through the global manager, so this member has to live as long as
    // the test does, even where the test does not mention it.
    PlayerTestWorld world;
};

TEST_F(PlayerManagerTest, TheModuleMakesTheManagerAndRegistersThePlayerClass)
{
    ASSERT_NE(playerManager, nullptr);
    EXPECT_NE(dynamic_cast<PlayerManager*>(playerManager), nullptr);
    PlayerClassList classes;
    playerManager->listPlayerClasses(classes);
    // The second entry comes from GamePlayerModule::init, so this also shows that a class
    // registered by another module reaches the same list.
    EXPECT_EQ(classes, (PlayerClassList{{50151, "Player"}, {50154, "GamePlayer"}}));
    EXPECT_EQ(playerManager->getPlayerClassName(50151), "Player");
    // The id lies between the two registered ones: an unknown id gives the fallback name, not a
    // neighbour's name.
    EXPECT_EQ(playerManager->getPlayerClassName(50152), "UnknownPlayerClass");
}

TEST_F(PlayerManagerTest, NewPlayersTakeTheLowestFreeId)
{
    IPlayer* a = PlayerTestWorld::player("A");
    IPlayer* b = PlayerTestWorld::player("B");
    IPlayer* c = PlayerTestWorld::player("C");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->getId(), 0);
    EXPECT_EQ(b->getId(), 1);
    EXPECT_EQ(c->getId(), 2);
    // Creating a player also makes him the active one, so the last one made is found here.
    EXPECT_EQ(playerManager->getActivePlayer(), c);

    PlayerTestWorld::remove(b);
    // C was active, not B, and still removing B leaves no active player.
    EXPECT_EQ(playerManager->getActivePlayer(), nullptr);
    EXPECT_EQ(playerManager->getPlayerById(1), nullptr);
    EXPECT_EQ(playerManager->getPlayerByName("B"), nullptr);
    IPlayer* d = PlayerTestWorld::player("D");
    ASSERT_NE(d, nullptr);
    // Ids 0 and 2 are in use at this point, so the gap at 1 is filled before 3 is handed out.
    EXPECT_EQ(d->getId(), 1);
    // The list follows the order of joining, not the ids: D has id 1 but stands behind C with id
    // 2.
    EXPECT_EQ(names(playerManager->getPlayers()), (std::vector<std::string>{"A", "C", "D"}));

    // A chosen id is taken as it is, unless it is in use.
    IPlayer* e = PlayerTestWorld::player("E", 7);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getId(), 7);
    MessageCapture capture;
    EXPECT_EQ(PlayerTestWorld::player("F", 7), nullptr);
    EXPECT_TRUE(capture.contains(DTWarning, "player id already exists"));
    // A, C, D and E remain; the refused F must not be counted.
    EXPECT_EQ(playerManager->getPlayerCount(), 4);
    // Ids low and high are found alike, and forgotten alike.
    for (int32_t id : {255, 256, 70000}) {
        // 255 and 256 lie on either side of what one byte holds, and 70000 is beyond sixteen bits,
        // so an id cut short on the way would show here.
        IPlayer* p = PlayerTestWorld::player("P" + std::to_string(id), id);
        ASSERT_NE(p, nullptr) << id;
        EXPECT_EQ(playerManager->getPlayerById(id), p) << id;
        PlayerTestWorld::remove(p);
        EXPECT_EQ(playerManager->getPlayerById(id), nullptr) << id;
    }
    // E was there through all the removals above and must still be found under his own id.
    EXPECT_EQ(playerManager->getPlayerById(7), e);
}

// A player kept by reference is found while he plays (parked he is away);
// once he has left, the newcomer who takes his id is not taken for him.
TEST_F(PlayerManagerTest, AReferenceNeverFindsTheNextPlayerUnderTheSameId)
{
    IPlayer* a = PlayerTestWorld::player("A");
    IPlayer* b = PlayerTestWorld::player("B");
    ASSERT_TRUE(a && b);
    PlayerRef toB = b;
    EXPECT_EQ(toB.get(), b);
    EXPECT_EQ(toB.id(), 1);
    EXPECT_TRUE(playerManager->parkPlayer(1));
    // B still exists while parked, and the pointer b stays good; only the lookup through the
    // reference comes back empty.
    EXPECT_EQ(toB.get(), nullptr);
    EXPECT_TRUE(playerManager->unparkPlayer(1));
    EXPECT_EQ(toB.get(), b);

    PlayerTestWorld::remove(b);
    // The object behind b may be gone by now, so the test asks the reference and leaves the
    // pointer alone.
    EXPECT_EQ(toB.get(), nullptr);
    IPlayer* d = PlayerTestWorld::player("D");
    ASSERT_NE(d, nullptr);
    // The next check means something only if D really took over id 1; with another id it would
    // pass for the wrong reason.
    ASSERT_EQ(d->getId(), 1);
    EXPECT_EQ(toB.get(), nullptr);
    // A fresh reference under the same id 1 does find D, so the old one fails because it was made
    // for B and not because the id is dead.
    EXPECT_EQ(PlayerRef(d).get(), d);
    EXPECT_EQ(PlayerRef(a).get(), a) << "the others keep theirs";
    EXPECT_EQ(PlayerRef(nullptr).get(), nullptr);
    // An empty reference has id -1, the value that asks for a free id at creation, so it cannot be
    // mistaken for player 0.
    EXPECT_EQ(PlayerRef().id(), -1);
}

TEST_F(PlayerManagerTest, NamesAreUniqueInAnyLetterCase)
{
    IPlayer* bob = PlayerTestWorld::player("Bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(playerManager->getPlayerByName("BOB"), bob);

    MessageCapture capture;
    EXPECT_EQ(PlayerTestWorld::player("bob"), nullptr);
    EXPECT_TRUE(capture.contains(DTWarning, "player name already exists"));
    // Bob was active since his creation; a refused creation clears the active player instead of
    // leaving the previous one.
    EXPECT_EQ(playerManager->getActivePlayer(), nullptr);
    EXPECT_EQ(playerManager->getPlayerCount(), 1);

    // An unknown class leaves no active player either.
    playerManager->setActivePlayer(bob);
    // Bob was made active again just before, so the null below is the work of this refusal and not
    // left over from the earlier one.
    EXPECT_EQ(playerManager->createPlayer(50152, "Cid", -1), nullptr);
    EXPECT_EQ(playerManager->getActivePlayer(), nullptr);
}

TEST_F(PlayerManagerTest, ClassNamesMatchByPrefixInClassIdOrder)
{
    // Case is ignored and the match starts at the first letter: "pl" fits "Player", but not
    // "GamePlayer", which has it only further in.
    IPlayer* p = playerManager->createPlayerByClassName("pl", "Ann", -1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getClassId(), 50151);
    IPlayer* g = playerManager->createPlayerByClassName("GAME", "Bob", -1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getClassId(), GamePlayer::c_classId);
    EXPECT_EQ(playerManager->createPlayerByClassName("Soldier", "Cid", -1), nullptr);
    // A prefix longer than the class name matches nothing.
    EXPECT_EQ(playerManager->createPlayerByClassName("Players", "Cid", -1), nullptr);
}

TEST_F(PlayerManagerTest, NextPlayerByIdWrapsRound)
{
    IPlayer* a = PlayerTestWorld::player("A", 2);
    IPlayer* b = PlayerTestWorld::player("B", 5);
    IPlayer* c = PlayerTestWorld::player("C", 9);
    EXPECT_EQ(playerManager->getNextPlayerById(2), b);
    EXPECT_EQ(playerManager->getNextPlayerById(5), c);
    // 9 is the highest id in use, so the search starts over and finds 2.
    EXPECT_EQ(playerManager->getNextPlayerById(9), a);
    // The id to start from has to be in use: from 3 the answer is null, although B with id 5 would
    // come next.
    EXPECT_EQ(playerManager->getNextPlayerById(3), nullptr);
}

TEST_F(PlayerManagerTest, RemovingLogsAndForgetsTheLocalPlayer)
{
    IPlayer* a = PlayerTestWorld::player("A");
    IPlayer* b = PlayerTestWorld::player("B");
    // The result is 1 when a player has the id and 0 when none has, as the last line of this test
    // shows.
    EXPECT_EQ(playerManager->setLocalPlayerById(0), 1);
    EXPECT_EQ(playerManager->getLocalPlayer(), a);

    // Another player leaves: the local one stays.
    MessageCapture capture;
    // Called without the remove helper, so the log can be read before the reference is given up.
    // That reference is the caller's to release once the manager has let the player go.
    playerManager->removePlayer(b);
    ASSERT_EQ(capture.texts(DTDebug).size(), 1u);
    // The addresses differ from run to run, so only the fixed text around them is compared.
    EXPECT_TRUE(capture.texts(DTDebug)[0].starts_with("Removing player 0x")) << capture.texts(DTDebug)[0];
    EXPECT_NE(capture.texts(DTDebug)[0].find(" localPlayer 0x"), std::string::npos);
    b->release();
    EXPECT_EQ(playerManager->getLocalPlayer(), a);

    // The last one leaves: no local player.
    IPlayer* c = PlayerTestWorld::player("C");
    playerManager->setLocalPlayer(c);
    PlayerTestWorld::remove(a);
    EXPECT_EQ(playerManager->getLocalPlayer(), c);
    PlayerTestWorld::remove(c);
    EXPECT_EQ(playerManager->getLocalPlayer(), nullptr);
    // Id 0 belonged to A, who has left, so there is nobody to make local.
    EXPECT_EQ(playerManager->setLocalPlayerById(0), 0);
}

TEST_F(PlayerManagerTest, ParkedPlayersKeepNameAndIdAndComeBackLocal)
{
    IPlayer* a = PlayerTestWorld::gamePlayer("A");
    IPlayer* b = PlayerTestWorld::gamePlayer("B");
    playerManager->setLocalPlayer(b);
    EXPECT_TRUE(playerManager->parkPlayer(1));
    EXPECT_FALSE(playerManager->parkPlayer(1));
    // B was the local player, and parking him leaves that place empty, not passed on to A.
    EXPECT_EQ(playerManager->getLocalPlayer(), nullptr);
    EXPECT_EQ(playerManager->getPlayerById(1), nullptr);
    EXPECT_EQ(names(playerManager->getPlayers()), (std::vector<std::string>{"A"}));
    // The name lookup still reaches a parked player, unlike the lookup by id and the list above.
    EXPECT_EQ(playerManager->getPlayerByName("b"), b);

    // Its id stays its own: a newcomer neither takes nor asks for it.
    IPlayer* c = PlayerTestWorld::gamePlayer("C");
    ASSERT_NE(c, nullptr);
    // B's id 1 would be the lowest free one if parking gave it up; C gets 2 instead.
    EXPECT_EQ(c->getId(), 2);
    EXPECT_EQ(PlayerTestWorld::gamePlayer("D", -1, 1), nullptr);

    EXPECT_TRUE(playerManager->unparkPlayer(1));
    EXPECT_FALSE(playerManager->unparkPlayer(1));
    EXPECT_EQ(playerManager->getPlayerById(1), b);
    // A returning player goes to the end of the list, so B now stands behind C, who joined while
    // he was away.
    EXPECT_EQ(names(playerManager->getPlayers()), (std::vector<std::string>{"A", "C", "B"}));
    // No call to setLocalPlayer was made since the parking: B took the empty place by returning.
    EXPECT_EQ(playerManager->getLocalPlayer(), b);

    // A player with flag A or B does not become the local one.
    playerManager->setLocalPlayer(a);
    // A is local now, so if B took the place on his return it would show as a change below.
    b->setFlagB(true);
    EXPECT_TRUE(playerManager->parkPlayer(1));
    EXPECT_TRUE(playerManager->unparkPlayer(1));
    EXPECT_EQ(playerManager->getLocalPlayer(), a);

    // The manager releases a player still parked when it goes.
    EXPECT_TRUE(playerManager->parkPlayer(0));
}

TEST_F(PlayerManagerTest, RenameNeedsAFreeNameAndARegisteredPlayer)
{
    IPlayer* a = PlayerTestWorld::player("Ann");
    PlayerTestWorld::player("Bob");
    EXPECT_FALSE(playerManager->renamePlayer(a, "BOB"));
    EXPECT_TRUE(playerManager->renamePlayer(a, "Eve"));
    EXPECT_EQ(a->getName(), "Eve");
    EXPECT_EQ(playerManager->getPlayerByName("eve"), a);
    EXPECT_EQ(playerManager->getPlayerByName("Ann"), nullptr);
    // The old name is free again once the rename is done; otherwise this creation would be
    // refused.
    EXPECT_NE(PlayerTestWorld::player("Ann"), nullptr);
}

TEST_F(PlayerManagerTest, ChooseTeamKeepsTheTeamsNearTheirShares)
{
    struct Case {
        int team1;
        int team2;
        float share1;
        float share2;
        int32_t expected;
    };
    // The expected team follows from the fractions. In the first row team 1 holds 3 of 5 players,
    // 0.6 against a share of 0.5, so team 2 is chosen. In the fifth row 2 of 3 is exactly the
    // share; joining team 1 gives 3/4, off by 1/12, while joining team 2 gives 2/4, off by 1/6, so
    // team 1 is chosen.
    const Case cases[] = {
        {3, 2, 1, 1, 2}, // team 1 is over its share
        {2, 3, 1, 1, 1},
        {0, 0, 2, 1, 1}, // no players: joining team 1 stays nearer the shares
        {0, 0, 1, 2, 2},
        {2, 1, 2, 1, 1}, // both at their share: the newcomer keeps team 1 nearer
        {1, 0, 1, 3, 2},
    };
    for (const Case& c : cases) {
        // Each removal changes the list, so it is asked for again every round instead of being
        // walked with an iterator.
        while (!playerManager->getPlayers().empty())
            PlayerTestWorld::remove(playerManager->getPlayers().front());
        for (int i = 0; i < c.team1; ++i)
            PlayerTestWorld::gamePlayer("One" + std::to_string(i), 1);
        for (int i = 0; i < c.team2; ++i)
            PlayerTestWorld::gamePlayer("Two" + std::to_string(i), 2);
        // A player of neither team is added to show that he does not tip the choice or enter team
        // 1's count.
        PlayerTestWorld::gamePlayer("Nobody", -1);
        EXPECT_EQ(playerManager->countPlayersInTeam(1), c.team1);
        EXPECT_EQ(playerManager->chooseTeam(c.share1, c.share2), c.expected)
            << c.team1 << " v " << c.team2 << " at " << c.share1 << ":" << c.share2;
    }
}

TEST_F(PlayerManagerTest, AnEvenChoiceFallsEitherWay)
{
    PlayerTestWorld::gamePlayer("A", 1);
    PlayerTestWorld::gamePlayer("B", 2);
    std::set<int32_t> chosen;
    // Either team would then hold 2 of 3, equally far from one half. The choice adds no player, so
    // the tie lasts through all the calls, and with fair odds 200 equal answers in a row are
    // practically impossible.
    for (int i = 0; i < 200; ++i)
        chosen.insert(playerManager->chooseTeam(1, 1));
    EXPECT_EQ(chosen, (std::set<int32_t>{1, 2}));
}

TEST_F(PlayerManagerTest, RankingOrdersByTheFourKeys)
{
    struct Entry {
        const char* name;
        int32_t key1, key2, key3;
        float key4;
    };
    // More ranks higher for keys 1, 2 and 4, less for key 3. The four entries with key1 5 are
    // split by key2 (3 before 1), then key3 (2 before 4), then key4 (1.5 before 0). They are
    // created out of order, so plain list order would fail.
    const Entry entries[] = {
        {"Low", 1, 0, 0, 0.0f},     {"Top", 9, 0, 0, 0.0f},    {"MoreKey2", 5, 3, 0, 0.0f},
        {"LessKey3", 5, 1, 2, 0.0f}, {"MoreKey3", 5, 1, 4, 0.0f}, {"MoreKey4", 5, 1, 4, 1.5f},
    };
    for (const Entry& e : entries) {
        GamePlayer* p = PlayerTestWorld::gamePlayer(e.name);
        p->keys[0] = e.key1;
        p->keys[1] = e.key2;
        p->keys[2] = e.key3;
        p->key4Value = e.key4;
    }
    EXPECT_EQ(names(playerManager->getRankedPlayers()),
              (std::vector<std::string>{"Top", "MoreKey2", "LessKey3", "MoreKey4", "MoreKey3", "Low"}));
}

TEST_F(PlayerManagerTest, RankingStopsAtAPlayerWithoutKeys)
{
    GamePlayer* a = PlayerTestWorld::gamePlayer("A");
    a->keys[0] = 3;
    // The engine's own class has no keys: it never beats the bounds.
    PlayerTestWorld::player("Plain");
    GamePlayer* b = PlayerTestWorld::gamePlayer("B");
    // B sits at the bad end of the first three keys, with key 3 high because less is better there;
    // his large key 4 does not bring him into the list.
    b->keys[0] = -999999;
    b->keys[1] = -999999;
    b->keys[2] = 999999;
    b->key4Value = 999999.0f;
    MessageCapture capture;
    // The ranking is cut short, not filled up: three players are in the game and one name comes
    // back.
    EXPECT_EQ(names(playerManager->getRankedPlayers()), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(capture.contains(DTWarning, "QXV: Did't fint any player!"));
}

TEST_F(PlayerManagerTest, CountsFollowTeamsAndFlags)
{
    struct Entry {
        int32_t team;
        bool a, b, c;
    };
    // Playing: without flag B, and without flag A unless flag C is set.
    const Entry entries[] = {
        {1, false, false, false}, // playing
        {1, true, false, false},  // not playing
        {1, true, false, true},   // playing
        {2, false, true, false},  // neither playing nor without B
        {2, false, false, true},  // playing
    };
    int i = 0;
    for (const Entry& e : entries) {
        // Names must differ, so the counter makes P0 to P4.
        GamePlayer* p = PlayerTestWorld::gamePlayer("P" + std::to_string(i++), e.team);
        p->flagA = e.a;
        p->flagB = e.b;
        p->flagC = e.c;
    }
    // The plain team count ignores the flags: all three rows of team 1 are in it.
    EXPECT_EQ(playerManager->countPlayersInTeam(1), 3);
    EXPECT_EQ(playerManager->countPlayersInTeam(2), 2);
    EXPECT_EQ(playerManager->countPlayersWithoutFlagB(), 4);
    // Team 2 has the last two rows, and the fourth drops out for its flag B.
    EXPECT_EQ(playerManager->countPlayersInTeamWithoutFlagB(2), 1);
    // The first, third and last rows play, which has to agree with the two team counts below: 2 +
    // 1.
    EXPECT_EQ(playerManager->countPlayingPlayers(), 3);
    EXPECT_EQ(playerManager->countPlayingPlayersInTeam(1), 2);
    EXPECT_EQ(playerManager->countPlayingPlayersInTeam(2), 1);
}

TEST_F(PlayerManagerTest, ControlInputGoesToThePlayersOfTheInputId)
{
    GamePlayer* a = PlayerTestWorld::gamePlayer("A");
    GamePlayer* b = PlayerTestWorld::gamePlayer("B");
    // B's player id is 1, so input sent to 3 can reach him only by his input id.
    b->setInputId(3);
    playerManager->dispatchControlInput(0.5f, 3, 12);
    EXPECT_TRUE(a->controlInput.empty());
    ASSERT_EQ(b->controlInput.size(), 1u);
    // The input id only selects the receiver; what he gets is the value and the last argument.
    EXPECT_EQ(b->controlInput[0], (std::pair<float, int32_t>(0.5f, 12)));
}

TEST_F(PlayerManagerTest, SaveAllWritesEveryPlayerInListOrder)
{
    TempDir dir;
    DiskFileManager files;
    IPlayer* bot = PlayerTestWorld::gamePlayer("Bot");
    bot->setFlags(c_playerIsAi);
    PlayerTestWorld::player("Ann");
    // The test does not make the folder "level" itself; the save has to succeed without that.
    std::string path = dir.path() + "/level/players.con";
    ASSERT_TRUE(playerManager->saveAll(path));
    // Bot comes first because he was created first, and Ann has no isAi line because a flag that
    // is not set writes nothing.
    EXPECT_EQ(dir.readFile("level/players.con"),
              "Player.create GamePlayer Bot\nPlayer.isAi 1\nPlayer.create Player Ann\n");

    // A folder of that name cannot be opened as a file.
    EXPECT_FALSE(playerManager->saveAll(dir.path() + "/level"));
}

} // namespace
