/*
 * GameRemoteAdministration: the remote administration interface (120010)
 * of a game server or client, a part of the game object that forwards to
 * the game's own remote administration state. The game answers the id with
 * its part; the part's references are the game's:
 *
 *     class GameServer : public Game ... {
 *         GameRemoteAdministration m_remoteAdministration{*this};
 *     };
 *     if (iid == IGameRemoteAdministration::c_iid) return &m_remoteAdministration;
 */
#pragma once

#include <string>

#include "Engine/World/IGameAdministration.h"
#include "TWGame/Game.h"

namespace tovi::tw {

class GameRemoteAdministration final : public kov2::world::IGameRemoteAdministration {
public:
    explicit GameRemoteAdministration(Game& game) : m_game(game) {}
    GameRemoteAdministration(const GameRemoteAdministration&) = delete;
    GameRemoteAdministration& operator=(const GameRemoteAdministration&) = delete;

    int addRef() override { return m_game.addRef(); }
    int release() override { return m_game.release(); }
    kov2::IBase* queryInterface(uint32_t iid) override
    {
        return iid == c_iid ? static_cast<kov2::IBase*>(this) : m_game.queryInterface(iid);
    }
    // A password of more than 8 characters changes nothing.
    void enableRemoteAdmin(const std::string& password) override { m_game.enableRemoteAdmin(password); }
    void disableRemoteAdmin() override { m_game.disableRemoteAdmin(); }

private:
    Game& m_game;
};

} // namespace tovi::tw
