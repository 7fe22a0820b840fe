// The client's half of remote administration: console lines sent to the
// server with the remote administration password.
#include "Engine/Core/DebugMessage.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEvents.h"

namespace tovi::tw {

bool GameClient::execRemoteCommand(const std::string& line)
{
    if (!isRemoteAdminEnabled() || m_connection == nullptr || m_connection->getGameEventManager() == nullptr)
        return false;
    // A longer line would reach the server cut: it is not sent at all.
    if (line.size() >= c_remoteCommandBytes)
        return false;
    return m_connection->getGameEventManager()->sendRemoteCommand(getRemoteAdminPassword(), line);
}

} // namespace tovi::tw
