/*
 * ServerAdministration: what administrators and the console ask of a
 * running game server: the votes' settings, the level change, the
 * transport's address ban list, kicks and bans by id or name, the tagged
 * player, the ban of a team killer who leaves, remote administrators'
 * commands, the Game console's votes and team-kill answers of the server's
 * own player, and the console rows (player list, AI players without a
 * spawn, objects placed, statistics flags). It reaches the transport, the
 * players and the votes through the ServerHost that owns it, and answers
 * the server's administration interface: the server hands it out for that
 * id, and its references and other ids are the server's.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Math/Vector.h"
#include "Engine/World/IGameAdministration.h"
#include "TWMultiPlayer/RemoteAdminGuard.h"
#include "TWMultiPlayer/ServerPart.h"

namespace tovi::kov2::world {
class IPlayer;
}

namespace tovi::tw {

class GameEvent;
class ServerHost;

class ServerAdministration final : public ServerPart<kov2::world::IGameServerAdministration> {
public:
    using IPlayer = kov2::world::IPlayer;
    using Vec3 = kov2::Vec3;

    explicit ServerAdministration(ServerHost& host) : ServerPart(host) {}
    ServerAdministration(const ServerAdministration&) = delete;
    ServerAdministration& operator=(const ServerAdministration&) = delete;


    // ---- administration (ServerAdministration.cpp) ----
    // The votes' settings (team counts only for the team kick vote, teams 1 and 2).
    bool isVoteEnabled(kov2::world::VoteType type, int32_t team) override;
    void setVoteEnabled(kov2::world::VoteType type, int32_t team, bool enabled) override;
    float getVoteMajority(kov2::world::VoteType type, int32_t team) override;
    void setVoteMajority(kov2::world::VoteType type, int32_t team, float majority) override;
    // The votes' own.
    float getVotingTime() override;
    void setVotingTime(float seconds) override;
    // Ends the round at once with a level change forced (endRoundNow).
    void runNextLevel() override;
    bool hasBanList() override;
    // Checks the address and duration, has the transport add the ban, logs the
    // outcome and has the application rewrite its ban list file.
    bool addAddressToBanList(const std::string& address, const std::string& duration) override;
    bool getBanList(std::vector<std::string>& entries) override;
    bool removeAddressFromBanList(const std::string& address);
    void clearBanList();
    // One "IP: ..." line per ban, each ended by a line feed; "" without a transport.
    std::string listBannedAddresses();
    // The transport's password; "" without a transport.
    std::string getServerPassword();
    // Clears the old tagged player's flag, sets the new one's (-1: none) and keeps the id.
    void tagPlayer(int32_t playerId);
    int32_t getTaggedPlayer() const { return m_taggedPlayer; }
    // The reason becomes the disconnect text of the kick.
    void kickPlayer(int32_t playerId, const std::string& reason);
    // Names in any letter case; an unknown name does nothing.
    void kickPlayerByName(const std::string& name);
    void banPlayerByName(const std::string& name, const std::string& duration);
    bool getBanPlayerOnTKKick() const { return m_banPlayerOnTKKick; }
    void setBanPlayerOnTKKick(bool on) { m_banPlayerOnTKKick = on; }
    // A client's remote command: only from a joined player whose content
    // passed the check, with the remote-admin password, within the guard's
    // budget. Commands of connections that have not joined are dropped
    // without touching the budget.
    void handleRemoteCommand(int32_t connectionId, const GameEvent& event);
    // A remote administrator's console line, run at end-user access.
    void runRemoteCommand(const std::string& command);
    // Addresses with remote-command failures remembered (RemoteAdminGuard bounds them).
    size_t getRemoteAdminFailureAddresses() const { return m_remoteAdminGuard.getAddressCount(); }

    // ---- the Game console's vote and team-kill requests (ServerConsoleRequests.cpp) ----
    // The local player's vote (false without one, or when it does not count).
    bool voteMap(int32_t mapIndex);
    bool voteKickPlayer(int32_t playerId);
    bool voteKickTeamPlayer(int32_t playerId);
    // The local player's team-kill responses; nothing without one.
    void tkForgive();
    void tkPunish();
    // A leaving player whose team kills reached the kick limit, with
    // banPlayerOnTKKick on: his address is banned for good.
    void banTeamKillerOnLeave(IPlayer* player);

    // ---- console rows of the running server (ServerConsoleRows.cpp) ----
    // "Id:<id> - <name>" with " is remote " and the address, or " is local.", then " is an AI bot.".
    std::string listPlayers();
    // An AI player at 0/0/0, neither given a spawn group nor spawned; -1 while the AI is not active.
    int32_t addUnspawnedAIPlayer(const std::string& name, int32_t team);
    // Made here and on every client; false for an unknown template.
    bool spawnObjectAt(const std::string& templateName, const Vec3& position, const Vec3& rotation);
    // The objects spawnObject places at the camera of the first human player.
    bool spawnObjectAtPlayerCamera(const std::string& templateName);
    // The statistics flag of a connection; false without it or a transport.
    bool getStatsGatheringEnabled(int32_t connectionId);
    void setStatsGatheringEnabled(int32_t connectionId, bool enabled);

private:
    // A wrong password: counts against its address and the whole server.
    void refuseRemoteCommand(const std::string& address, double now);
    // Whether a dropped command of the connection is logged now: once a
    // minute per connection, in a table of at most c_maxLoggedConnections.
    static bool logOnceAMinute(std::map<int32_t, double>& logged, int32_t connectionId, double now);

    static constexpr double c_dropLogSeconds = 60.0;
    static constexpr size_t c_maxLoggedConnections = 256;

    RemoteAdminGuard m_remoteAdminGuard;
    // When each connection last had a dropped command logged: one that has
    // not joined, and a joined one whose address is silenced.
    std::map<int32_t, double> m_unjoinedLogged;
    std::map<int32_t, double> m_silencedLogged;
    int32_t m_taggedPlayer = -1;
    bool m_banPlayerOnTKKick = false;
};

} // namespace tovi::tw
