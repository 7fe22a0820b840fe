// Game player states from arbitrary bytes: a client's player reads state
// after state from the packet. A read never passes the packet, leaves no
// error set, and leaves every networked value inside its wire range and the
// history between one and sixteen records.
#include <cstdio>
#include <cstdlib>

#include "Engine/Core/DebugMessage.h"
#include "TWPlayerStateInput.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using halvo::fuzz::InputReader;
using tovi::tw::TWPlayer;

namespace {

using halvo::fuzz::require;

bool within(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// Read errors and the action buffer's debug line are expected here, by the thousand.
using halvo::fuzz::quiet;

void checkPlayer(TWPlayer& player)
{
    const tovi::tw::PlayerRoundCounters& c = player.counters();
    for (int32_t value : {c.deaths, c.kills, c.captures, c.defences, c.objectives, c.objectiveTeamKills, c.attacks,
                          c.teamKills})
        require(within(value, 0, 255), "a statistic outside 0..255");
    require(within(c.score, -0x7FFF, 0x7FFF), "score outside 16 bits");
    require(within(player.getSpawnGroup(), 0, TWPlayer::c_maxSpawnGroup), "spawn group outside 0..127");
    require(within(player.getPing(), 0, 1023), "ping outside 0..1023");
    // -1 until a read sets it.
    float timer = player.getSpawnTimer();
    require(timer == -1.0f || (timer >= 0.0f && timer <= 127.0f), "spawn timer outside 0..127");
    require(player.getTimeOutside() >= 0.0f && player.getTimeOutside() <= 255.0f, "time outside not within 0..255");
    for (int i = 0; i < 3; ++i)
        require(within(player.getByteValue(i), 0, 255), "a byte value outside 0..255");
    require(within(player.getLastByteValue(), 0, 255), "the last byte value outside 0..255");
    require(within(player.getCurrentRecord().positionState, 0, TWPlayer::c_positionStates - 1),
            "position state outside 0..18");
    require(player.getHistoryCount() >= 1 && player.getHistoryCount() <= TWPlayer::c_historySize,
            "history count outside 1..16");
}

} // namespace

HALVO_FUZZ_TARGET(player_state)(const uint8_t* data, size_t size)
{
    for (int type = 0; type < c_debugTypeCount; ++type)
        setDebugHandler(type, &quiet);
    InputReader in(data, size);
    int resetRead = in.u8();
    size_t got = 0;
    const uint8_t* bytes = in.take(in.remaining(), got);
    BitStream packet(uint32_t(got) + 1);
    packet.setData(bytes, uint32_t(got));
    packet.seek(0);
    packet.setMode(BitStream::c_modeRead);

    auto* client = new TWPlayer();
    for (int i = 0; i < 64; ++i) {
        uint32_t before = packet.getBitPosition();
        client->readState(packet, float(i), i + 1 == resetRead);
        require(packet.getBitPosition() <= packet.getSizeInBits(), "read past the packet");
        require(!packet.isError(), "error state left set");
        checkPlayer(*client);
        if (packet.getBitPosition() == before)
            break;
    }
    client->release();
    return 0;
}
