// Stand-ins for what the server's game events bring: the game status event
// to every connection, and the end-of-round statistics (none sent here).
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/GameServer.h"

namespace tovi::tw {

void GameServer::sendGameStatus(uint8_t status, const std::string& password, const std::string& mod)
{
    GEGameStatus event = status == c_gameStatusRestart ? GEGameStatus(status, password, mod) : GEGameStatus(status);
    sendEventToAll(event, false);
}

void GameServer::sendStatistics() {}

} // namespace tovi::tw
