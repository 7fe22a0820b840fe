// The game base with the pure operations filled in trivially, for tests of
// what the base itself does.
#pragma once

#include <string>

#include "Engine/World/IGame.h"
#include "TWGame/Game.h"

class TestGame : public tovi::tw::Game {
public:
    int addRef() override { return 1; }
    int release() override { return 1; }
    tovi::kov2::IBase* queryInterface(uint32_t iid) override
    {
        return iid == 1 || iid == tovi::kov2::world::IGame::c_iid ? static_cast<tovi::kov2::world::IGame*>(this)
                                                                   : nullptr;
    }
    std::string getGameLevelPath() override { return m_levelPath; }
    bool changePlayerName(const std::string& name) override
    {
        m_lastName = name;
        return true;
    }
    void printMessage(const std::string&) override {}

    std::string m_levelPath = "Levels/Demo/";
    std::string m_lastName;
};

// Installs the game as the running game for the scope.
class CurrentGameScope {
public:
    explicit CurrentGameScope(tovi::kov2::world::IGame* game) : m_previous(tovi::kov2::world::getCurrentGame())
    {
        tovi::kov2::world::setCurrentGame(game);
    }
    ~CurrentGameScope() { tovi::kov2::world::setCurrentGame(m_previous); }
    CurrentGameScope(const CurrentGameScope&) = delete;
    CurrentGameScope& operator=(const CurrentGameScope&) = delete;

private:
    tovi::kov2::world::IGame* m_previous;
};
