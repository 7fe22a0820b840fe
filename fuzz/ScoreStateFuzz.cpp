// Score manager states from arbitrary bytes: a client's manager reads state
// after state, some of them reset reads. A read never passes the packet,
// leaves no error set, keeps tickets at 0 or more, every team value within
// its 18-bit field, the victory type 0 to 4 and the history at 1 to 16.
#include <cstdio>
#include <cstdlib>

#include "Engine/Core/DebugMessage.h"
#include "ScoreStateInput.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::fuzz::InputReader;

namespace {

using halvo::fuzz::require;

// Read errors and buffer underruns are expected here, by the thousand.
using halvo::fuzz::quiet;

bool withinField(int32_t v) { return v >= -131071 && v <= 131071; }

} // namespace

HALVO_FUZZ_TARGET(score_state)(const uint8_t* data, size_t size)
{
    for (int type : {DTWarning, DTError})
        setDebugHandler(type, &quiet);
    InputReader in(data, size);
    uint8_t resets = in.u8();
    size_t got = 0;
    const uint8_t* bytes = in.take(in.remaining(), got);
    BitStream packet(uint32_t(got) + 1);
    packet.setData(bytes, uint32_t(got));
    packet.seek(0);
    packet.setMode(BitStream::c_modeRead);

    auto* client = new ScoreManager();
    require(client->initHistory(0), "no history");
    for (int i = 0; i < 64; ++i) {
        uint32_t before = packet.getBitPosition();
        client->readState(&packet, i < 8 && (resets & (1u << i)) != 0);
        require(packet.getBitPosition() <= packet.getSizeInBits(), "read past the packet");
        require(!packet.isError(), "error state left set");
        require(client->historyCount() >= 1 && client->historyCount() <= ScoreManager::c_snapshots,
                "history count outside 1-16");
        for (uint32_t team : {1u, 2u}) {
            const TeamScore& t = client->getTeamScore(team);
            require(t.getTickets() >= 0, "negative tickets");
            for (int32_t v : {t.getDeaths(), t.getKills(), t.getCaptures(), t.getDefences(), t.getObjectives(),
                              t.getObjectiveTKs(), t.getAttacks(), t.getTKs(), t.getScore(), t.getTickets(),
                              t.getRoundsWon()})
                require(withinField(v), "a team value beyond its field");
        }
        require(client->getVictoryType() <= IScoreManager::c_noVictoryType, "victory type outside 0-4");
        if (packet.getBitPosition() == before)
            break;
    }
    client->release();
    return 0;
}
