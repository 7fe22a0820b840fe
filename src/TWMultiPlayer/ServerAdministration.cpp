// The game server's administration: the votes' settings, kicks and bans by
// id or name, the tagged player, the transport's address ban list and the
// remote commands of remote administrators.
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/Game.h"
#include "TWGame/GameApplication.h"
#include "TWGame/ServerSettings.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/ServerAdministration.h"
#include "TWMultiPlayer/ServerChat.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerHost.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "TWMultiPlayer/ServerVotes.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_serverAdministrationSource = "TWMultiPlayer\\GameServer";

void saveBans()
{
    if (IGameApplication* app = getGameApplication())
        app->saveBanList();
}

} // namespace

// ---- vote settings ----

float ServerAdministration::getVotingTime() { return m_host.votes().getVotingTime(); }

void ServerAdministration::setVotingTime(float seconds) { m_host.votes().setVotingTime(seconds); }

bool ServerAdministration::hasBanList() { return m_host.getNetServer() != nullptr; }

bool ServerAdministration::isVoteEnabled(world::VoteType type, int32_t team)
{
    Vote* vote = m_host.votes().findVote(type, team);
    return vote != nullptr && vote->isEnabled();
}

void ServerAdministration::setVoteEnabled(world::VoteType type, int32_t team, bool enabled)
{
    if (Vote* vote = m_host.votes().findVote(type, team))
        vote->setEnabled(enabled);
}

float ServerAdministration::getVoteMajority(world::VoteType type, int32_t team)
{
    Vote* vote = m_host.votes().findVote(type, team);
    return vote != nullptr ? vote->getMajority() : 0.0f;
}

void ServerAdministration::setVoteMajority(world::VoteType type, int32_t team, float majority)
{
    if (Vote* vote = m_host.votes().findVote(type, team))
        vote->setMajority(majority);
}

// ---- level change ----

void ServerAdministration::runNextLevel()
{
    DebugMessage(DTDebug, c_serverAdministrationSource, __LINE__) << "runNextLevel: the round ends for the next level";
    m_host.rounds().endRoundNow();
}

// ---- ban list ----

bool ServerAdministration::addAddressToBanList(const std::string& address, const std::string& duration)
{
    io::NetServer* transport = m_host.getNetServer();
    if (transport == nullptr)
        return false;
    // The file the list is saved to is run as console lines at the next start.
    if (!isSafeBanAddress(address) || !isSafeBanDuration(duration) || !transport->addAddressBan(address, duration)) {
        DebugMessage(DTWarning, c_serverAdministrationSource, __LINE__)
            << "Address " << address << " not added to banList: not an address, or a refused duration";
        return false;
    }
    DebugMessage(DTWarning, c_serverAdministrationSource, __LINE__) << "Address " << address << " added to banList";
    saveBans();
    return true;
}

bool ServerAdministration::getBanList(std::vector<std::string>& entries)
{
    io::NetServer* transport = m_host.getNetServer();
    return transport != nullptr && transport->listBans(entries, false);
}

bool ServerAdministration::removeAddressFromBanList(const std::string& address)
{
    io::NetServer* transport = m_host.getNetServer();
    if (transport == nullptr || !transport->removeAddressBan(address))
        return false;
    saveBans();
    return true;
}

void ServerAdministration::clearBanList()
{
    io::NetServer* transport = m_host.getNetServer();
    if (transport == nullptr)
        return;
    transport->clearBans();
    saveBans();
}

std::string ServerAdministration::listBannedAddresses()
{
    io::NetServer* transport = m_host.getNetServer();
    std::vector<std::string> lines;
    if (transport == nullptr || !transport->listBans(lines, true))
        return std::string();
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string ServerAdministration::getServerPassword()
{
    io::NetServer* transport = m_host.getNetServer();
    return transport != nullptr ? transport->getPassword() : "";
}

// ---- players ----

void ServerAdministration::tagPlayer(int32_t playerId)
{
    if (TWPlayer* old = TWPlayer::from(m_host.connections().playerOf(m_taggedPlayer)))
        old->game().tagged = false;
    if (TWPlayer* tagged = TWPlayer::from(m_host.game().getPlayer(playerId)))
        tagged->game().tagged = true;
    m_taggedPlayer = playerId;
}

void ServerAdministration::kickPlayer(int32_t playerId, const std::string& reason)
{
    DebugMessage(DTWarning, c_serverAdministrationSource, __LINE__) << "about to kick player with a reason text";
    if (m_host.connections().getConnection(playerId) != nullptr) {
        if (TWPlayer* player = TWPlayer::from(m_host.connections().playerOf(playerId))) {
            DebugMessage(DTWarning, c_serverAdministrationSource, __LINE__) << "vuq: setting kick reason for player " << playerId;
            player->game().kickReason = reason;
        }
    }
    DebugMessage(DTWarning, c_serverAdministrationSource, __LINE__) << "continuing with normal kick";
    m_host.votes().kickPlayer(playerId);
}

void ServerAdministration::kickPlayerByName(const std::string& name)
{
    if (IPlayer* player = world::playerManager != nullptr ? world::playerManager->getPlayerByName(name) : nullptr)
        m_host.votes().kickPlayer(player->getId());
}

void ServerAdministration::banPlayerByName(const std::string& name, const std::string& duration)
{
    if (IPlayer* player = world::playerManager != nullptr ? world::playerManager->getPlayerByName(name) : nullptr)
        m_host.votes().banPlayer(player->getId(), duration);
}

// ---- remote commands ----

// Only a joined player whose content passed the check may administer. A
// connection that has not joined costs nothing to open, so its commands are
// dropped before the guard: counting them would let anyone with a handshake
// shut remote administration for everyone. Only wrong passwords of joined
// players count against the budget of the whole server, which keeps a
// guesser with many addresses from slipping past the per-address back-off.
void ServerAdministration::handleRemoteCommand(int32_t connectionId, const GameEvent& event)
{
    if (!m_host.game().isRemoteAdminEnabled()) {
        DebugMessage(DTWarning, c_serverAdministrationSource, __LINE__) << "remoteconsole is not active";
        return;
    }
    const double now = io::getTime();
    const ClientConnection* connection = m_host.connections().getConnection(connectionId);
    if (connection == nullptr || connection->getPlayer() == nullptr || !connection->hasPassedContentCheck()) {
        if (logOnceAMinute(m_unjoinedLogged, connectionId, now))
            DebugMessage(DTDebug, c_serverAdministrationSource, __LINE__)
                << "Remote command of conn:" << connectionId << " dropped: the connection has not joined";
        return;
    }
    io::NetServer* transport = m_host.getNetServer();
    const std::string address = transport != nullptr ? std::to_string(transport->getIp(connectionId)) : "";
    switch (m_remoteAdminGuard.admit(address, now)) {
    case RemoteAdminGuard::AServerBlocked:
        return; // the block was logged as it began
    case RemoteAdminGuard::AAddressBlocked:
        // No password is compared, so the command costs the server's budget nothing.
        if (logOnceAMinute(m_silencedLogged, connectionId, now))
            DebugMessage(DTWarning, c_serverAdministrationSource, __LINE__)
                << "Remote command of conn:" << connectionId << " ignored: too many wrong passwords";
        return;
    case RemoteAdminGuard::AAdmitted:
        break;
    }
    const auto& request = static_cast<const GERemoteCommand&>(event);
    const std::string password(request.password, strnlen(request.password, sizeof request.password));
    const std::string command(request.command, strnlen(request.command, sizeof request.command));
    if (!constantTimeEquals(password, m_host.game().getRemoteAdminPassword())) {
        DebugMessage(DTWarning, c_serverAdministrationSource, __LINE__) << "Wrong remote command password from conn:" << connectionId;
        refuseRemoteCommand(address, now);
        return;
    }
    // One line of printable text: a line break would smuggle in a second command.
    if (!isPrintableText(command)) {
        DebugMessage(DTWarning, c_serverAdministrationSource, __LINE__)
            << "Remote command of conn:" << connectionId << " refused: it holds control characters";
        return;
    }
    runRemoteCommand(command);
}

void ServerAdministration::refuseRemoteCommand(const std::string& address, double now)
{
    if (m_remoteAdminGuard.refuse(address, now, true))
        DebugMessage(DTWarning, c_serverAdministrationSource, __LINE__)
            << "Remote commands ignored for " << int(RemoteAdminGuard::c_serverBlockSeconds)
            << " seconds: too many refused from all connections";
}

// Dropped commands cost the server nothing, so a flood of them must not
// flood the log either.
bool ServerAdministration::logOnceAMinute(std::map<int32_t, double>& logged, int32_t connectionId, double now)
{
    std::erase_if(logged, [now](const auto& entry) { return now - entry.second >= c_dropLogSeconds; });
    if (logged.count(connectionId) != 0 || logged.size() >= c_maxLoggedConnections)
        return false;
    logged.emplace(connectionId, now);
    return true;
}

void ServerAdministration::runRemoteCommand(const std::string& command)
{
    // The audit trail is written whatever the quiet switches say.
    const std::string line = "Executing remote command: " + shownRemoteCommand(command);
    if (IGameApplication* app = getGameApplication())
        app->writeAuditLine(line);
    else
        DebugMessage(DTWarning, c_serverAdministrationSource, __LINE__) << line;
    if (io::mainConsole == nullptr)
        return;
    // End-user access whatever the console's own: the commands that set
    // credentials, and the full-access objects, stay out of reach, and the
    // scripts the line runs keep the same rights.
    std::string result;
    if (io::mainConsole->executeLine(command, result, c_endUserAccess) == LOError)
        DebugMessage(DTWarning, c_serverAdministrationSource, __LINE__) << "Remote command failed: " << result;
}

} // namespace tovi::tw
