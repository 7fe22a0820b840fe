/*
 * What the administration commands and the application's settings files ask
 * of the running game beyond IGame: remote administration (any game, server
 * or client), and on a server its votes and its transport's address ban
 * list. The game object answers these ids itself (ids of our own):
 *
 *     if (auto* admin = queryInterfaceAs<IGameServerAdministration>(world::getCurrentGame()))
 *         admin->setVotingTime(90.0f);
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"

namespace tovi::kov2::world {

class IGameRemoteAdministration : public IBase {
public:
    static constexpr uint32_t c_iid = 120010;

    // Stores the password (at most 8 characters; the caller checks) and
    // switches remote administration on.
    virtual void enableRemoteAdmin(const std::string& password) = 0;
    // Switches it off; the password stays stored.
    virtual void disableRemoteAdmin() = 0;

protected:
    ~IGameRemoteAdministration() = default;
};

// Kinds of vote; the team kick vote exists once per team (1 and 2).
enum VoteType : int {
    VTMap = 0,
    VTKick = 1,
    VTKickTeam = 2,
};

class IGameServerAdministration : public IBase {
public:
    static constexpr uint32_t c_iid = 120011;

    // team counts only for VTKickTeam.
    virtual bool isVoteEnabled(VoteType type, int32_t team) = 0;
    virtual void setVoteEnabled(VoteType type, int32_t team, bool enabled) = 0;
    virtual float getVoteMajority(VoteType type, int32_t team) = 0;
    virtual void setVoteMajority(VoteType type, int32_t team, float majority) = 0;
    virtual float getVotingTime() = 0;
    virtual void setVotingTime(float seconds) = 0;

    // Marks a change to the application's next level as pending.
    virtual void runNextLevel() = 0;

    // Whether the server has a transport and so a ban list.
    virtual bool hasBanList() = 0;
    // Adds or replaces an entry; duration "" or "perm" permanent, "round",
    // ":<time>" absolute, else seconds from now. False when refused.
    virtual bool addAddressToBanList(const std::string& address, const std::string& duration) = 0;
    // The entries a restarted server restores, in the transport's order:
    // "<address> Perm" or "<address> :<time>" (round bans left out). False
    // without a ban list.
    virtual bool getBanList(std::vector<std::string>& entries) = 0;

protected:
    ~IGameServerAdministration() = default;
};

} // namespace tovi::kov2::world
