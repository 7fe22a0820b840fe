// The game server's handling of the requests players make of it: votes,
// team-kill responses and remote commands, from three ready connections of a
// server on the in-memory network (input: GameRequestsInput.h). Checks after
// each request: votes within a team are only those of teams 1 and 2, and
// only by players of that team; a remote command runs only with the
// password. Kicks (passed votes, punished team killers) may close any of the
// three connections.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "Engine/Io/System.h"
#include "Engine/World/IGameAdministration.h"
#include "GameRequestsInput.h"
#include "InProcessServer.h"
#include "StreamPartsInput.h"
#include "TWMultiPlayer/ServerVotes.h"
#include "TWMultiPlayer/Vote.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using tovi::tw::GameEvent;
using tovi::tw::GameServer;
using tovi::tw::TWPlayer;

namespace {

constexpr int32_t c_requestsPort = 14569;
constexpr float c_requestsFrame = 1.0f / 30.0f;
constexpr int32_t c_teams[4] = {-1, 0, 1, 2};
constexpr size_t c_clients = 3;

bool s_executed = false;

using halvo::fuzz::require;

// Refusals are expected by the thousand; the audit line of a remote command is noted.
void listen(int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
            const std::string&)
{
    if (text.find("Executing remote command: ") != std::string::npos)
        s_executed = true;
}

// The event of a record: one of the three request types, read as the server would.
GameEvent* readRequest(const uint8_t* bytes, size_t length, tovi::tw::GEVote& vote, tovi::tw::GEPlayerStateCode& code,
                       tovi::tw::GERemoteCommand& command)
{
    BitStream stream(uint32_t(length + 1));
    if (length == 0 || !stream.setData(bytes, uint32_t(length)))
        return nullptr;
    stream.seek(0);
    stream.setMode(BitStream::c_modeRead);
    GameEvent* event = nullptr;
    switch (tovi::tw::GameEventType(stream.readUInt(tovi::tw::c_gameEventTypeBits))) {
    case tovi::tw::GameEventType::GEVote: event = &vote; break;
    case tovi::tw::GameEventType::GEPlayerStateCode: event = &code; break;
    case tovi::tw::GameEventType::GERemoteCommand: event = &command; break;
    default: return nullptr;
    }
    return event->deserialize(stream) ? event : nullptr;
}

// Votes within a team: teams 1 and 2 only, each cast by players of its own team.
void checkTeamVotes(GameServer& server, TWPlayer* const (&players)[c_clients])
{
    for (int32_t team : {-1, 0, 3})
        require(server.votes().findVote(world::VTKickTeam, team) == nullptr, "a team vote outside teams 1 and 2");
    for (int32_t team : {1, 2}) {
        tovi::tw::Vote* vote = server.votes().findVote(world::VTKickTeam, team);
        require(vote != nullptr, "no team vote for team 1 or 2");
        if (!vote->isActive())
            continue;
        for (TWPlayer* player : players)
            if (player != nullptr && vote->getVote(player->getId()) != -1)
                require(player->getTeam() == team, "a vote in another team's kick vote");
    }
}

} // namespace

HALVO_FUZZ_TARGET(game_requests)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    for (int type = 0; type < c_debugTypeCount; ++type)
        setDebugHandler(type, &listen);
    halvo::fuzz::registerGameEvents();
    setTransportThreadsEnabled(false);
    {
        halvo::fuzz::InProcessServer host(c_requestsPort);
        GameServer* server = host.server;
        server->round().tkPunishMode = (data[0] & 0x40) != 0;
        if ((data[0] & 0x80) != 0)
            server->enableRemoteAdmin(halvo::fuzz::c_requestsPassword);
        NetClient* clients[c_clients] = {};
        TWPlayer* players[c_clients] = {};
        int32_t ids[c_clients] = {};
        for (size_t i = 0; i < c_clients; ++i) {
            clients[i] = host.connectClient();
            ids[i] = clients[i]->getConnectionId();
            // Teams outside 1 and 2 are asserted against (and set all the same): the handler drops the line.
            players[i] = host.makeReady(ids[i], "P" + std::to_string(ids[i]), c_teams[(data[0] >> (2 * i)) & 3]);
        }

        size_t at = 1;
        while (at + 2 <= size) {
            const uint8_t head = data[at];
            size_t length = std::min(size_t(data[at + 1]), size - at - 2);
            const uint8_t* payload = data + at + 2;
            at += 2 + length;
            const size_t sender = (head & 3) == 3 ? 0 : size_t(head & 3);
            if ((head & halvo::fuzz::c_requestPause) != 0) {
                host.net.clock().advance(length > 0 ? int64_t(payload[0]) * 1000 : 0);
            } else if (players[sender] != nullptr && server->connections().getConnection(ids[sender]) != nullptr) {
                const uint32_t killer = (head >> 4) & 3;
                players[sender]->game().lastTeamKiller = killer < c_clients ? (ids[killer] | 0x100) : -1;
                tovi::tw::GEVote vote;
                tovi::tw::GEPlayerStateCode code;
                tovi::tw::GERemoteCommand command;
                if (GameEvent* event = readRequest(payload, length, vote, code, command)) {
                    if ((head & halvo::fuzz::c_requestRightPassword) != 0)
                        tovi::tw::copyEventText(command.password, sizeof command.password,
                                                halvo::fuzz::c_requestsPassword, sizeof command.password - 1);
                    s_executed = false;
                    server->handleGameEvent(ids[sender], event);
                    const std::string password(command.password, strnlen(command.password, sizeof command.password));
                    require(!s_executed || (event == &command && password == halvo::fuzz::c_requestsPassword),
                            "a remote command ran without the password");
                }
            }
            host.net.clock().advance(34);
            server->update(1, c_requestsFrame);
            for (size_t i = 0; i < c_clients; ++i)
                if (players[i] != nullptr && server->getPlayer(ids[i]) != players[i])
                    players[i] = nullptr; // kicked
            checkTeamVotes(*server, players);
        }
    }
    initTime();
    setTransportThreadsEnabled(true);
    return 0;
}
