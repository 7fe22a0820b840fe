/*
 * CountedGame: what the game server and the game client share as counted
 * objects. Each is a Game and its own interfaces at once, with one
 * reference count for all of them:
 *
 *     class GameServer : public CountedGame<kov2::world::IGameServer, ...> { ... };
 *
 * An interface that derives from IGame (the server's) brings a second IGame
 * base; the operations Game answers are answered here once for both, so
 * either base reaches Game's. queryInterface answers 1 and 120000 with the
 * Game, then the interfaces in the order listed; a derived class adds its
 * own ids before it.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/IBase.h"
#include "Engine/World/IGame.h"
#include "TWGame/Game.h"

namespace tovi::tw {

template <class... Interfaces>
class CountedGame : public kov2::RefCounted<Game, Interfaces...> {
public:
    // IGame: each of Game's operations once, for every IGame base.
    bool stop() override { return Game::stop(); }
    bool shutdown() override { return Game::shutdown(); }
    void addPlayerInput(int32_t playerId, const kov2::io::PlayerInput& input) override
    {
        Game::addPlayerInput(playerId, input);
    }
    bool isAiLevel() override { return Game::isAiLevel(); }
    void setIsAiLevel(bool aiLevel) override { Game::setIsAiLevel(aiLevel); }
    std::string getRandomName(int32_t team) override { return Game::getRandomName(team); }
    int32_t getGameState() override { return Game::getGameState(); }
    void setGameState(int32_t state) override { Game::setGameState(state); }
    bool getUseActiveCombatArea() override { return Game::getUseActiveCombatArea(); }
    kov2::world::CombatArea getActiveCombatArea() override { return Game::getActiveCombatArea(); }
    kov2::world::IObject* createObject(kov2::world::IObjectTemplate* objectTemplate, const kov2::Vec3& position,
                                       const kov2::Vec3& rotation) override
    {
        return Game::createObject(objectTemplate, position, rotation);
    }
    using Game::getActiveCombatArea;
};

} // namespace tovi::tw
