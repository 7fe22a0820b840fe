// A game object for the application's tests: a server (or, with server
// false, a client) that keeps the votes, a ban list and the remote
// administration state the console objects set.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IGameAdministration.h"

// Stands in for a game behind several engine interfaces at once. Setters store plain values that
// the getters return, and the public members let a test read the outcome without going through an
// interface.
class AdminGameDouble
    : public tovi::kov2::RefCounted<tovi::kov2::world::IGameServer, tovi::kov2::world::IGameServerAdministration,
                                    tovi::kov2::world::IGameRemoteAdministration> {
public:
    using IObject = tovi::kov2::world::IObject;
    using Vec3 = tovi::kov2::Vec3;
    using VoteType = tovi::kov2::world::VoteType;

    explicit AdminGameDouble(bool server, bool transport = true) : m_server(server), m_transport(transport) {}

    // With server false the two server interfaces answer null, although the class still derives
    // from them; other ids, remote administration among them, go to RefCounted as usual.
    tovi::kov2::IBase* queryInterface(uint32_t iid) override
    {
        if (!m_server && (iid == tovi::kov2::world::IGameServer::c_iid ||
                          iid == tovi::kov2::world::IGameServerAdministration::c_iid))
            return nullptr;
        return RefCounted::queryInterface(iid);
    }

    // IGame / IGameServer: nothing the settings commands call.
    bool init() override { return true; }
    bool stop() override { return true; }
    bool shutdown() override { return true; }
    void addPlayerInput(int32_t, const tovi::kov2::io::PlayerInput&) override {}
    bool isAiLevel() override { return false; }
    int32_t getGameState() override { return 0; }
    bool getDebugDamage() override { return false; }
    std::string getServerName() override { return "Double"; }
    int32_t getServerDeathCameraType() override { return 1; }

    // Votes start as a new server's: enabled, majority 0.6, 60 s.
    bool isVoteEnabled(VoteType type, int32_t team) override { return m_enabled[key(type, team)]; }
    void setVoteEnabled(VoteType type, int32_t team, bool on) override { m_enabled[key(type, team)] = on; }
    // operator[] adds a missing key, so a vote type or team outside the initial lists reads as
    // majority 0, and as disabled in isVoteEnabled().
    float getVoteMajority(VoteType type, int32_t team) override { return m_majority[key(type, team)]; }
    void setVoteMajority(VoteType type, int32_t team, float value) override { m_majority[key(type, team)] = value; }
    float getVotingTime() override { return m_votingTime; }
    void setVotingTime(float seconds) override { m_votingTime = seconds; }
    void runNextLevel() override { ++m_nextLevelRuns; }
    bool hasBanList() override { return m_transport; }
    // Keeps what it is given: the save must sort out what it cannot write.
    bool addAddressToBanList(const std::string& address, const std::string& duration) override
    {
        // Only the comparison uses the lowered copy. "PERM" or an empty duration is stored as
        // "Perm", while another duration keeps its spelling: "3600" for address A becomes "A
        // 3600".
        std::string lower = duration;
        // The cast matters because tolower() takes unsigned char values, and a plain char may be
        // negative.
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // A ban for the round is accepted but not listed, so getBanList() does not show it.
        if (lower == "round")
            return true;
        m_bans.push_back(address + " " + (lower.empty() || lower == "perm" ? std::string("Perm") : duration));
        return true;
    }
    bool getBanList(std::vector<std::string>& entries) override
    {
        // Without transport the caller's list is left untouched; bans added meanwhile are still
        // kept in m_bans.
        if (!m_transport)
            return false;
        entries = m_bans;
        return true;
    }

    void enableRemoteAdmin(const std::string& password) override
    {
        m_remoteAdmin = true;
        m_remoteAdminPassword = password;
    }
    // The password stays as last set; m_remoteAdmin alone tells whether administration is on.
    void disableRemoteAdmin() override { m_remoteAdmin = false; }

    std::vector<std::string> m_bans;
    bool m_remoteAdmin = false;
    std::string m_remoteAdminPassword;
    int m_nextLevelRuns = 0;

private:
    // Four slots for each vote type, with the team counted only for VTKickTeam; other types share
    // one slot whatever team is passed. Teams 0 to 3 keep keys apart, while team 4 would run into
    // the next type's slot.
    static int key(VoteType type, int32_t team) { return int(type) * 4 + (type == tovi::kov2::world::VTKickTeam ? team : 0); }

    bool m_server;
    bool m_transport;
    // Keys as key() makes them: 9 is 2 * 4 + 1 and 10 is 2 * 4 + 2, one slot for each of two
    // teams. m_majority must list the same keys, or a vote would be enabled with majority 0.
    std::map<int, bool> m_enabled{{0, true}, {4, true}, {9, true}, {10, true}};
    std::map<int, float> m_majority{{0, 0.6f}, {4, 0.6f}, {9, 0.6f}, {10, 0.6f}};
    float m_votingTime = 60.0f;
};
