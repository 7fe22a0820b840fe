/*
 * The game interfaces: the game object of a running game (the game server,
 * the game client, or one object that is both) answers the game interface
 * (120000) with itself, and its second interface as server (120001) or
 * client (120002). The application creates it by class id, keeps it and
 * reaches the server side by asking for 120001:
 *
 *     IGameServer* server = queryInterfaceAs<IGameServer>(game);
 *     if (server) name = server->getServerName();
 *
 * Only the operations the application core calls so far are declared.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/IBase.h"

namespace tovi::tw {

class IGame : public kov2::IBase {
public:
    static constexpr uint32_t c_iid = 120000;

    virtual bool init() = 0;
    // Ends the round: takes every player out of its vehicle.
    virtual bool stop() = 0;
    virtual bool shutdown() = 0;

protected:
    ~IGame() = default;
};

class IGameServer : public kov2::IBase {
public:
    static constexpr uint32_t c_iid = 120001;

    virtual std::string getServerName() = 0;

protected:
    ~IGameServer() = default;
};

constexpr uint32_t c_iidGameClient = 120002;
constexpr uint32_t c_classIdGameServer = 121002;
constexpr uint32_t c_classIdGameClient = 121003;

} // namespace tovi::tw
