// The game server's administration: the votes' settings, kicks and bans by
// id or name, the tagged player, the transport's address ban list and the
// remote commands of remote administrators.
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/GameApplication.h"
#include "TWGame/ServerSettings.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/GameServer.h"

namespace tovi::tw {

using namespace kov2;

namespace {

// Carries out administrative requests by passing them to the part of the server that owns the
// matter: votes, transport, players or console. A change to the ban list is made in the transport
// first and saved through the application afterwards, so a refused change never triggers a save.
// Kicks and bans by name are turned into an id and then take the path by id. When the part needed
// is absent, the methods do nothing or return false, zero or empty text.
constexpr const char* c_sourcePath = "TWMultiPlayer\\GameServer";

void saveBans()
{
    // Without an application nothing is saved, and the change stays in the transport's list alone.
    if (IGameApplication* app = getGameApplication())
        app->saveBanList();
}

} // namespace

// ---- vote settings ----

bool GameServer::isVoteEnabled(world::VoteType type, int32_t team)
{
    Vote* vote = findVote(type, team);
    // A vote that does not exist for this type and team reads as disabled; the setters ignore such
    // a pair without a message.
    return vote != nullptr && vote->isEnabled();
}

void GameServer::setVoteEnabled(world::VoteType type, int32_t team, bool enabled)
{
    if (Vote* vote = findVote(type, team))
        vote->setEnabled(enabled);
}

float GameServer::getVoteMajority(world::VoteType type, int32_t team)
{
    Vote* vote = findVote(type, team);
    // 0 can also mean that no such vote exists, so it is no proof of a configured majority.
    return vote != nullptr ? vote->getMajority() : 0.0f;
}

void GameServer::setVoteMajority(world::VoteType type, int32_t team, float majority)
{
    if (Vote* vote = findVote(type, team))
        vote->setMajority(majority);
}

// ---- level change ----

void GameServer::runNextLevel()
{
    DebugMessage(DTDebug, c_sourcePath, __LINE__) << "runNextLevel: the round ends for the next level";
    // No level is chosen or loaded here; the method only ends the running round.
    endRoundNow();
}

// ---- ban list ----

bool GameServer::addAddressToBanList(const std::string& address, const std::string& duration)
{
    if (m_netServer == nullptr)
        return false;
    // The file the list is saved to is run as console lines at the next start.
    if (!isSafeBanAddress(address) || !isSafeBanDuration(duration) || !m_netServer->addAddressBan(address, duration)) {
        // One message covers three refusals. The tests stop at the first failure, so the transport
        // is asked only when address and duration have both passed their checks.
        DebugMessage(DTWarning, c_sourcePath, __LINE__)
            << "Address " << address << " not added to banList: not an address, or a refused duration";
        return false;
    }
    DebugMessage(DTWarning, c_sourcePath, __LINE__) << "Address " << address << " added to banList";
    saveBans();
    return true;
}

bool GameServer::getBanList(std::vector<std::string>& entries)
{
    return m_netServer != nullptr && m_netServer->listBans(entries, false);
}

bool GameServer::removeAddressFromBanList(const std::string& address)
{
    // When the transport removes nothing, the method returns before the save and the stored list
    // stays as it is.
    if (m_netServer == nullptr || !m_netServer->removeAddressBan(address))
        return false;
    saveBans();
    return true;
}

void GameServer::clearBanList()
{
    if (m_netServer == nullptr)
        return;
    m_netServer->clearBans();
    saveBans();
}

std::string GameServer::listBannedAddresses()
{
    std::vector<std::string> lines;
    // A missing transport, a failed listing and an empty list all end in empty text. Otherwise
    // every entry is followed by a line break, the last one too.
    if (m_netServer == nullptr || !m_netServer->listBans(lines, true))
        return std::string();
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string GameServer::getServerPassword() { return m_netServer != nullptr ? m_netServer->getPassword() : ""; }

// ---- players ----

void GameServer::tagPlayer(int32_t playerId)
{
    // The old tag is cleared before the new one is set, so tagging the same player again leaves
    // the tag on; the other way round would remove it.
    if (TWPlayer* old = TWPlayer::from(playerOf(m_taggedPlayer)))
        old->game().tagged = false;
    if (TWPlayer* tagged = TWPlayer::from(getPlayer(playerId)))
        tagged->game().tagged = true;
    // Stored even when no player has this id. The old tag is gone by then, so such a call leaves
    // nobody tagged.
    m_taggedPlayer = playerId;
}

void GameServer::kickPlayer(int32_t playerId, const std::string& reason)
{
    DebugMessage(DTWarning, c_sourcePath, __LINE__) << "about to kick player with a reason text";
    // The reason is put on the player before the kick, because the call below passes only the id.
    // A player without a connection gets no reason stored, but the kick still goes ahead.
    if (getConnection(playerId) != nullptr) {
        if (TWPlayer* player = TWPlayer::from(playerOf(playerId))) {
            DebugMessage(DTWarning, c_sourcePath, __LINE__) << "vuq: setting kick reason for player " << playerId;
            player->game().kickReason = reason;
        }
    }
    DebugMessage(DTWarning, c_sourcePath, __LINE__) << "continuing with normal kick";
    // This is the overload that takes an id alone, not a recursion.
    kickPlayer(playerId);
}

void GameServer::kickPlayerByName(const std::string& name)
{
    // A name that matches nobody, or a missing player manager, ends the call without a message;
    // banPlayerByName does the same.
    if (IPlayer* player = world::playerManager != nullptr ? world::playerManager->getPlayerByName(name) : nullptr)
        kickPlayer(player->getId());
}

void GameServer::banPlayerByName(const std::string& name, const std::string& duration)
{
    if (IPlayer* player = world::playerManager != nullptr ? world::playerManager->getPlayerByName(name) : nullptr)
        banPlayer(player->getId(), duration);
}

// ---- remote commands ----

void GameServer::runRemoteCommand(const std::string& command)
{
    // The audit trail is written whatever the quiet switches say.
    const std::string line = "Executing remote command: " + shownRemoteCommand(command);
    // Written before the console is even looked for, so a command that fails or cannot run still
    // leaves its trace. The line holds the text from shownRemoteCommand, not the raw command.
    if (IGameApplication* app = getGameApplication())
        app->writeAuditLine(line);
    else
        DebugMessage(DTWarning, c_sourcePath, __LINE__) << line;
    if (io::mainConsole == nullptr)
        return;
    // End-user access whatever the console's own: the commands that set
    // credentials, and the full-access objects, stay out of reach, and the
    // scripts the line runs keep the same rights.
    std::string result;
    // The result text is used only when the command fails; the output of a successful command is
    // dropped and does not go back to the sender.
    if (io::mainConsole->executeLine(command, result, c_endUserAccess) == LOError)
        DebugMessage(DTWarning, c_sourcePath, __LINE__) << "Remote command failed: " << result;
}

} // namespace tovi::tw
