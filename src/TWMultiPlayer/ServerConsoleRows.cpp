// What the Game console rows ask of a running server: its player list with
// the players' addresses, AI players made without a spawn, objects placed
// at a human player's camera and the connections' statistics flags.
#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "Engine/Math/Mat4.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/ServerAdministration.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerHost.h"
#include "TWMultiPlayer/ServerObjects.h"
#include "TWMultiPlayer/ServerPlayers.h"

namespace tovi::tw {

using namespace kov2;
using world::IObject;

namespace {

// Answers the console rows by asking the running server's parts, reached through m_host, and the
// world managers for what they hold. A player counts as remote when the connections know his id,
// and the same lookup guards the statistics flags, so an unknown id never reaches the transport.
// Both object rows end in spawnObjectAt: the camera variant first finds a human player and his
// camera, then passes on that position and rotation. A missing manager, transport, player or
// camera gives an empty text, false or no action.
constexpr const char* c_serverConsoleRowsSource = "TWMultiPlayer\\GameServer";

} // namespace

// Builds one line per player, bots included: a local bot with id 3 named Ann gives "Id:3 - Ann is
// local. is an AI bot.". Without a player manager the text is empty.
std::string ServerAdministration::listPlayers()
{
    std::string text;
    io::NetServer* transport = m_host.getNetServer();
    if (world::playerManager == nullptr)
        return text;
    for (IPlayer* player : world::playerManager->getPlayers()) {
        text += "Id:" + std::to_string(player->getId()) + " - " + player->getName();
        // A connection's player has the connection's id.
        if (m_host.connections().getConnection(player->getId()) != nullptr) {
            text += " is remote ";
            std::string address;
            // If there is no transport or the lookup fails, the row still says remote and just
            // lacks the address.
            if (transport != nullptr && transport->getAddressText(player->getId(), address))
                text += "ip: " + address;
        } else {
            text += " is local.";
        }
        if (player->testFlags(world::c_playerIsAi))
            text += " is an AI bot.";
        text += "\n";
    }
    return text;
}

int32_t ServerAdministration::addUnspawnedAIPlayer(const std::string& name, int32_t team)
{
    // CreatePlayer refuses with "No active AIMain!" while the AI does not run.
    return m_host.players().createUnspawnedAIPlayer(name, team);
}

bool ServerAdministration::spawnObjectAt(const std::string& templateName, const Vec3& position, const Vec3& rotation)
{
    world::IObjectTemplate* objectTemplate =
        world::objectTemplateManager != nullptr ? world::objectTemplateManager->getTemplateByName(templateName) : nullptr;
    // The template is tested first, so an unknown name yields false before any object is created.
    // False also comes back when the creation itself returns null.
    return objectTemplate != nullptr && m_host.objects().createObjectOnAllClients(objectTemplate, position, rotation, false, 0) != nullptr;
}

bool ServerAdministration::spawnObjectAtPlayerCamera(const std::string& templateName)
{
    // Takes the first player in the manager's order who is not a bot. That need not be the local
    // player: a connected one can be chosen as well.
    IPlayer* human = nullptr;
    if (world::playerManager != nullptr)
        for (IPlayer* player : world::playerManager->getPlayers())
            if (!player->testFlags(world::c_playerIsAi)) {
                human = player;
                break;
            }
    if (human == nullptr) {
        DebugMessage(DTWarning, c_serverConsoleRowsSource, __LINE__) << " player not found!!!";
        return false;
    }
    TWPlayer* game = TWPlayer::from(human);
    IObject* camera = game != nullptr ? game->getCameraObject() : nullptr;
    if (camera == nullptr) {
        DebugMessage(DTWarning, c_serverConsoleRowsSource, __LINE__) << "camera not found!!!";
        return false;
    }
    // The object appears at the camera's own world position, not in front of it, and is turned the
    // way the camera is.
    return spawnObjectAt(templateName, camera->getAbsolutePosition(),
                         getRotationFromMatrix(camera->getAbsoluteMatrix()));
}

// False has two meanings here: gathering is off, or there is no such connection or transport.
bool ServerAdministration::getStatsGatheringEnabled(int32_t connectionId)
{
    io::NetServer* transport = m_host.getNetServer();
    return transport != nullptr && m_host.connections().getConnection(connectionId) != nullptr &&
           transport->getStatsEnabled(connectionId);
}

// An id without a connection is ignored silently; the caller gets no sign that nothing was set.
void ServerAdministration::setStatsGatheringEnabled(int32_t connectionId, bool enabled)
{
    io::NetServer* transport = m_host.getNetServer();
    if (transport != nullptr && m_host.connections().getConnection(connectionId) != nullptr)
        transport->setStatsEnabled(connectionId, enabled);
}

} // namespace tovi::tw
