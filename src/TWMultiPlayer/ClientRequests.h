/*
 * ClientRequests: what the player of a game client asks of the server, each
 * as a game event on the connection: team, spawn, suicide, kit, name,
 * player state, chat, radio, votes and remote console lines. The server
 * decides; a request only says whether it was sent. A part of GameClient;
 * it reaches the connection and the players through its ClientHost:
 *
 *     ClientRequests requests(host);
 *     if (!requests.say("hello")) ...   // no connection, or the chat is choked
 */
#pragma once

#include <cstdint>
#include <string>

namespace tovi::kov2::world {
class IPlayer;
}

namespace tovi::tw {

class ClientHost;

class ClientRequests {
public:
    using IPlayer = kov2::world::IPlayer;

    explicit ClientRequests(ClientHost& host) : m_host(host) {}
    ClientRequests(const ClientRequests&) = delete;
    ClientRequests& operator=(const ClientRequests&) = delete;

    // Only for the local player; false when nothing was sent.
    bool requestTeam(IPlayer* player, int32_t team);
    bool requestSpawn(IPlayer* player, int32_t group);
    bool requestSuicide();
    // Each false when nothing was queued.
    bool changeKit(IPlayer* player, int32_t kitIndex);
    bool requestPlayerState(int32_t code);
    // False for the player's own name or without a transport.
    bool changePlayerName(const std::string& name);
    bool say(const std::string& text);
    bool sayTeam(const std::string& text);
    bool sendRadioMessage(int32_t message, bool broadcast);
    // Vote requests: type 0 a map-list index, 1 and 2 a player id to kick (all, team).
    bool sendVoteRequest(int32_t voteType, int32_t item);
    // A kick vote by the player's name; false for an unknown name.
    bool voteByName(int32_t voteType, const std::string& name);
    bool voteMap(int32_t mapIndex) { return sendVoteRequest(0, mapIndex); }
    bool voteKickPlayer(int32_t playerId) { return sendVoteRequest(1, playerId); }
    bool voteKickTeamPlayer(int32_t playerId) { return sendVoteRequest(2, playerId); }
    bool voteKickPlayerByName(const std::string& name) { return voteByName(1, name); }
    bool voteKickTeamPlayerByName(const std::string& name) { return voteByName(2, name); }
    // The console line (at most 63 characters) with the password's first 8
    // characters for the server to run; false, sending nothing, when remote
    // administration is off here or there is no connection.
    bool execRemoteCommand(const std::string& line);

private:
    ClientHost& m_host;
};

} // namespace tovi::tw
