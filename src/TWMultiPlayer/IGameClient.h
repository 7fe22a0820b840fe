/*
 * IGameClient: the client interface of a joined game, what the application,
 * the menus and the console reach. The game client's session answers it:
 *
 *     IGameClient* client = kov2::queryInterfaceAs<IGameClient>(game);
 *     if (client != nullptr && client->connectToServer("127.0.0.1", 14567, "", 30.0f) != 1) ...
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/World/IGame.h"

namespace tovi::tw {

class InfoBuffer;

// The client interface: what the application, the menus and the console reach.
class IGameClient : public kov2::IBase {
public:
    static constexpr uint32_t c_iid = kov2::world::c_iidGameClient;

    virtual void setConnectionType(int32_t type) = 0;
    virtual int32_t getConnectionType() const = 0;
    virtual uint32_t getTransportTime() const = 0;
    virtual bool isSimulationRunning() const = 0;
    virtual void disconnect(int32_t reason) = 0;
    virtual std::string getStatusText() const = 0;
    virtual const InfoBuffer& getMessages() = 0;
    virtual void setCommandRate(float rate) = 0;
    virtual int32_t getCommandRate() const = 0;
    // 1 connected; 0 failed; 2 wrong password; 3 wrong reserved-slot
    // password; 4 this client is older than the server; 5 newer; 6 server full.
    virtual int32_t connectToServer(const std::string& address, int32_t port, const std::string& password,
                                    float timeoutSeconds) = 0;
    virtual std::string getSessionId() const = 0;
    virtual void stopWaitingForServer() = 0;
    virtual void addChatLine(const std::string& text) = 0;
    virtual std::string getServerAddress() const = 0;
    virtual std::string getDisconnectText() const = 0;
    // What the last connect that failed ran into, in words: "no answer from
    // 127.0.0.1:14567", "server full", "wrong password"...; empty before one.
    virtual std::string getConnectFailureText() const = 0;

protected:
    ~IGameClient() = default;
};

} // namespace tovi::tw
