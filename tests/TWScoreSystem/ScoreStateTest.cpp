// The score manager's state stream: the change mask and its values from the
// server's manager to a client's, the history, the round reset, the values
// a field cannot hold, and packets cut short.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../TWGame/TestGame.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "TWScoreSystem/ScoreManager.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;

namespace {

// One bit for each value of the state: 11 for team 1 from bit 0, 11 for team 2 from bit 11, then
// the winning team at bit 22 and the victory type at bit 23. A value of team 2 thus sits 11 above
// that of team 1, as with kills at bits 1 and 12. Snapshot entries use the same index.
constexpr uint32_t c_allValues = 0xFFFFFF;

// Two score managers stand for the two ends of a connection. The server's compares its values with
// its last sample, giving a change mask, and writes the mask followed by the marked values; the
// client's reads them and keeps a history of snapshots. The constructor already passes one state
// across, so a test starts with both sides equal and sees only its own changes in the mask.
class ScoreState : public ::testing::Test {
protected:
    ScoreState() : m_scope(&game)
    {
        game.setState(1);
        server->initHistory(0);
        client->initHistory(0);
        // The first state carries what differs from the zeroed history: the victory type 4.
        uint32_t mask = 0;
        client->readState(send(&mask).get(), false);
        EXPECT_EQ(mask, 1u << 23);
        EXPECT_EQ(client->getVictoryType(), IScoreManager::c_noVictoryType);
    }
    ~ScoreState() override
    {
        client->release();
        server->release();
    }

    // The server samples and writes into a fresh stream, handed over for reading.
    std::unique_ptr<BitStream> send(uint32_t* maskOut = nullptr)
    {
        uint32_t mask = 0;
        // Computing the mask also samples the current values, so a change is reported once. A test
        // that calls send() without passing the stream to the client has used that change up.
        server->computeChangeMask(mask);
        auto stream = std::make_unique<BitStream>(256);
        EXPECT_TRUE(server->writeState(stream.get(), mask));
        if (maskOut != nullptr)
            *maskOut = mask;
        // After writing, the position is at the end; the reader has to start at the mask.
        stream->setMode(BitStream::c_modeRead);
        stream->seek(0);
        return stream;
    }
    // The temporary stream lives until the end of the full statement, which covers the read.
    void deliver(bool reset = false) { client->readState(send().get(), reset); }

    TestGame game;
    ScoreManager* server = new ScoreManager();
    ScoreManager* client = new ScoreManager();

private:
    CurrentGameScope m_scope;
};

TEST_F(ScoreState, TheNetworkableFaceAnswersItsInterfaceAndMinimumSize)
{
    auto* face = static_cast<Networkable*>(server->queryInterface(Networkable::c_iid));
    ASSERT_EQ(face, static_cast<Networkable*>(server));
    EXPECT_EQ(face->getMinimumBitSize(), 40);
    EXPECT_EQ(face->getNetworkId(), 0);
}

TEST_F(ScoreState, AMaskOfZeroWritesOnlyTheMaskAndChangesNothing)
{
    auto stream = send();
    // Nothing has changed since the fixture's exchange, so the stream holds just the 24-bit mask.
    EXPECT_EQ(stream->getSizeInBits(), 24u);
    EXPECT_EQ(stream->readUInt(24), 0u);
    // This value is set on the client alone. An empty mask must not overwrite it from the
    // snapshot.
    client->getTeamScore(1).setKills(7);
    stream->seek(0);
    client->readState(stream.get(), false);
    EXPECT_EQ(client->getTeamScore(1).getKills(), 7);
    EXPECT_EQ(stream->getBitPosition(), 24u);
}

TEST_F(ScoreState, EveryChangedValueReachesTheClientInItsPlace)
{
    // Team 1 gets 1000 to 11000 and team 2 gets 12000 to 22000. No two values are equal, so
    // swapped fields would be noticed, and all fit into 18 bits with sign.
    uint32_t value = 1;
    for (uint32_t team : {1u, 2u}) {
        TeamScore& t = server->getTeamScore(team);
        for (void (TeamScore::*set)(int32_t) :
             {&TeamScore::setDeaths, &TeamScore::setKills, &TeamScore::setCaptures, &TeamScore::setDefences,
              &TeamScore::setObjectives, &TeamScore::setObjectiveTKs, &TeamScore::setAttacks, &TeamScore::setTKs,
              &TeamScore::setScore, &TeamScore::setTickets, &TeamScore::setRoundsWon})
            (t.*set)(int32_t(value++ * 1000));
    }
    // Naming a winner also adds a round won, so team 2 goes from 22000 to 22001.
    server->setWinningTeam(2);
    server->setVictoryType(3);
    uint32_t mask = 0;
    client->readState(send(&mask).get(), false);
    EXPECT_EQ(mask, c_allValues);
    for (uint32_t team : {1u, 2u}) {
        const TeamScore& s = server->getTeamScore(team);
        const TeamScore& c = client->getTeamScore(team);
        EXPECT_EQ(c.getDeaths(), s.getDeaths());
        EXPECT_EQ(c.getKills(), s.getKills());
        EXPECT_EQ(c.getCaptures(), s.getCaptures());
        EXPECT_EQ(c.getDefences(), s.getDefences());
        EXPECT_EQ(c.getObjectives(), s.getObjectives());
        EXPECT_EQ(c.getObjectiveTKs(), s.getObjectiveTKs());
        EXPECT_EQ(c.getAttacks(), s.getAttacks());
        EXPECT_EQ(c.getTKs(), s.getTKs());
        EXPECT_EQ(c.getScore(), s.getScore());
        EXPECT_EQ(c.getTickets(), s.getTickets());
        EXPECT_EQ(c.getRoundsWon(), s.getRoundsWon());
    }
    EXPECT_EQ(client->getTeamScore(2).getRoundsWon(), 22001);
    EXPECT_EQ(client->getWinningTeam(), 2);
    EXPECT_EQ(client->getVictoryType(), 3);

    // Only what changed since goes next time.
    server->getTeamScore(2).addKill();
    client->readState(send(&mask).get(), false);
    EXPECT_EQ(mask, 1u << 12);
    EXPECT_EQ(client->getTeamScore(2).getKills(), 13001);
}

TEST_F(ScoreState, ANegativeScoreTravelsAsSignAndMagnitude)
{
    server->getTeamScore(1).setScore(-5);
    auto stream = send();
    // Bit 8 is the score of team 1. The value takes 18 bits: one for the sign, then 17 for the
    // magnitude.
    EXPECT_EQ(stream->readUInt(24), 1u << 8);
    EXPECT_EQ(stream->readUInt(1), 1u);
    EXPECT_EQ(stream->readUInt(17), 5u);
    stream->seek(0);
    client->readState(stream.get(), false);
    EXPECT_EQ(client->getTeamScore(1).getScore(), -5);
}

TEST_F(ScoreState, AfterTheRoundResetTheClientHasEveryChangedValueAndNoResult)
{
    server->getTeamScore(1).setKills(4);
    server->getTeamScore(2).setTickets(30);
    server->getTeamScore(2).setScore(-9);
    server->setWinningTeam(1);
    server->setVictoryType(2);
    deliver();
    ASSERT_EQ(client->getVictoryType(), 2);
    // The reset needs no message of its own: the zeroed values differ from the last sample and
    // travel as ordinary changes.
    server->resetRound();
    uint32_t mask = 0;
    client->readState(send(&mask).get(), false);
    // Kills, tickets, score, winning team and victory type; rounds won stay.
    EXPECT_EQ(mask, (1u << 1) | (1u << 20) | (1u << 19) | (1u << 22) | (1u << 23));
    EXPECT_EQ(client->getTeamScore(1).getKills(), 0);
    EXPECT_EQ(client->getTeamScore(2).getTickets(), 0);
    EXPECT_EQ(client->getTeamScore(2).getScore(), 0);
    // The one round comes from setWinningTeam(1) above and outlives the reset.
    EXPECT_EQ(client->getTeamScore(1).getRoundsWon(), 1);
    EXPECT_EQ(client->getWinningTeam(), 0);
    EXPECT_EQ(client->getVictoryType(), IScoreManager::c_noVictoryType);
}

// The no-result type 4 does not fit the 3-bit field: it travels as -1.
TEST_F(ScoreState, VictoryTypesZeroToThreeAndNoResultKeepTheirMeaning)
{
    // Each type differs from the one before it, starting from the fixture's 4, so every pass
    // really sends the field. The closing 1 makes the 4 set after the loop a change again.
    for (uint8_t type : {0, 1, 2, 3, 4, 1}) {
        server->setVictoryType(type);
        client->readState(send().get(), false);
        EXPECT_EQ(client->getVictoryType(), type);
    }
    server->setVictoryType(4);
    auto stream = send();
    EXPECT_EQ(stream->readUInt(24), 1u << 23);
    EXPECT_EQ(stream->readSignedInt(3), -1);
}

// Beyond its field a value goes as the nearest one the field holds, never as its low bits.
TEST_F(ScoreState, ValuesBeyondTheirFieldAreClampedNotCut)
{
    const struct {
        int32_t sent;
        int32_t read;
    } cases[] = {{131071, 131071}, {131072, 131071}, {262145, 131071}, {-131072, -131071}, {-400000, -131071}};
    for (const auto& c : cases) {
        server->getTeamScore(2).setScore(c.sent);
        server->getTeamScore(1).setKills(c.sent);
        client->readState(send().get(), false);
        EXPECT_EQ(client->getTeamScore(2).getScore(), c.read) << c.sent;
        EXPECT_EQ(client->getTeamScore(1).getKills(), c.read) << c.sent;
    }
    server->setWinningTeam(9);
    client->readState(send().get(), false);
    // Three bits are a sign and two bits of magnitude, so 9 arrives as 3.
    EXPECT_EQ(client->getWinningTeam(), 3);
}

TEST_F(ScoreState, NegativeTicketsFromTheWireBecomeZero)
{
    BitStream stream(16);
    // The packet is written by hand because setTickets() already turns negative counts into zero,
    // so a server would not send one. Bit 9 is the tickets of team 1.
    stream.writeUInt(1u << 9, 24);
    stream.writeSignedInt(-40, 18);
    stream.setMode(BitStream::c_modeRead);
    stream.seek(0);
    client->getTeamScore(1).setTickets(12);
    client->readState(&stream, false);
    EXPECT_EQ(client->getTeamScore(1).getTickets(), 0);
}

TEST_F(ScoreState, AResetReadReusesTheFirstHistoryEntry)
{
    // The fixture's first read was a reset one into entry 0.
    server->getTeamScore(1).setKills(1);
    deliver();
    server->getTeamScore(1).setKills(2);
    server->getTeamScore(2).setDeaths(5);
    deliver();
    // Nothing changed here, yet the read adds an entry: one from the fixture and three from the
    // test make 4.
    deliver();
    EXPECT_EQ(client->historyCount(), 4);
    server->getTeamScore(1).setTickets(8);
    deliver(true);
    // A reset read starts the history over at entry 0 and applies the packet's changes on top of
    // it. Only the marked values are copied to the team scores, which is why the live kills stay 2
    // while the entry says 0.
    EXPECT_EQ(client->historyCount(), 1);
    const auto& entry = *client->currentSnapshot();
    EXPECT_EQ(entry[9], 8);
    // Entry 0 as the first read left it, not the newest state.
    EXPECT_EQ(entry[1], 0);
    EXPECT_EQ(entry[11], 0);
    EXPECT_EQ(entry[23], IScoreManager::c_noVictoryType);
    EXPECT_EQ(client->getTeamScore(1).getTickets(), 8);
    EXPECT_EQ(client->getTeamScore(1).getKills(), 2);
}

TEST_F(ScoreState, TheHistoryKeepsSixteenEntries)
{
    for (int i = 0; i < 20; ++i) {
        server->getTeamScore(1).setKills(i);
        deliver();
    }
    // With the fixture's read there were 21; the count stops at 16 and the current entry is still
    // the newest.
    EXPECT_EQ(client->historyCount(), 16);
    EXPECT_EQ((*client->currentSnapshot())[1], 19);
}

TEST_F(ScoreState, APacketCutShortKeepsTheValuesBeforeTheCut)
{
    server->getTeamScore(1).setDeaths(3);
    server->getTeamScore(1).setKills(6);
    auto full = send();
    // The mask, deaths and 10 bits of kills: 52 bits.
    BitStream cut(16);
    // The length is in whole bytes: 52 / 8 gives 6, so 48 bits arrive, enough for the mask, the
    // deaths and the first 6 bits of the kills.
    cut.setData(full->getData(), 52 / 8);
    cut.setMode(BitStream::c_modeRead);
    cut.seek(0);
    // A value that is in neither the packet nor the history, so the 0 expected below can only come
    // from the snapshot entry.
    client->getTeamScore(1).setKills(50);
    MessageCapture capture;
    client->readState(&cut, false);
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"read error"});
    // The failed read is reported as a message, and the stream is handed back without its error
    // state.
    EXPECT_FALSE(cut.isError());
    EXPECT_EQ(client->getTeamScore(1).getDeaths(), 3);
    // The cut value is not taken; its entry keeps what was there before.
    EXPECT_EQ(client->getTeamScore(1).getKills(), 0);

    BitStream tiny(4);
    // Two bytes are 16 bits, fewer than the mask needs, so no value is touched.
    tiny.setData(full->getData(), 2);
    tiny.setMode(BitStream::c_modeRead);
    tiny.seek(0);
    capture.clear();
    client->readState(&tiny, false);
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"Failed to read mask"});
    EXPECT_FALSE(tiny.isError());
    EXPECT_EQ(client->getTeamScore(1).getDeaths(), 3);
}

TEST_F(ScoreState, WritingWithoutRoomWritesNothing)
{
    server->getTeamScore(1).setDeaths(3);
    server->getTeamScore(2).setDeaths(3);
    uint32_t mask = 0;
    server->computeChangeMask(mask);
    BitStream tight(7); // 56 bits: fewer than 24 + 2 x 18
    // The two marked values need 60 bits with the mask. One alone would fit into 42, but the state
    // is written whole or not at all, and the position stays at 0.
    EXPECT_FALSE(server->writeState(&tight, mask));
    EXPECT_EQ(tight.getBitPosition(), 0u);
    EXPECT_FALSE(tight.isError());
}

} // namespace
