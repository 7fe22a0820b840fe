/*
 * Stand-ins and helpers of the AI tests: a game that keeps its AI-level flag
 * and names new bots, a bot manager with two bots, and a fixture that gives
 * each console test freshly made AI managers (AI.reset) and leaves none
 * behind (AI.kill).
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AI/AIConsoleMethods.h"
#include "AI/AIManagers.h"
#include "AI/IBotManager.h"
#include "Engine/Core/IBase.h"
#include "Engine/Io/Console.h"
#include "Engine/World/IGame.h"

namespace halvo::test {

using namespace tovi::kov2;
using namespace tovi::tw;

// The current game while it lives.
class AIGame final : public RefCounted<world::IGame> {
public:
    AIGame() { world::setCurrentGame(this); }
    ~AIGame() override { world::setCurrentGame(nullptr); }

    bool init() override { return true; }
    bool stop() override { return true; }
    bool shutdown() override { return true; }
    void addPlayerInput(int32_t, const io::PlayerInput&) override {}
    bool isAiLevel() override { return aiLevel; }
    void setIsAiLevel(bool on) override { aiLevel = on; }
    std::string getRandomName(int32_t team) override { return "Bot" + std::to_string(team) + "_" + std::to_string(++named); }
    int32_t getGameState() override { return 1; }

    bool aiLevel = true;
    int named = 0;
};

// Two bots; the manager hands out the one a test makes the last added.
class TwoBots final : public IBotManager {
public:
    struct TestBot final : Bot {
        bool isDeactivated() const override { return deactivated; }
        void setViewDistance(float distance) override { viewDistance = distance; }
        void setPlayerName(const std::string& name) override { playerName = name; }
        bool deactivated = false;
        float viewDistance = 0.0f;
        std::string playerName;
    };

    uint32_t getBotCount() override { return 2; }
    uint32_t getNumberOfActiveBots() override { return 1; }
    uint32_t getNumberOfDeactivatedBots() override { return 1; }
    Bot* getBotOfObject(IAIObject*) override { return nullptr; }
    Bot* getBot(uint32_t index) override { return &bots[index]; }
    Bot* getBotOrNull(uint32_t index) override { return index < 2 ? &bots[index] : nullptr; }
    Bot* getBotOfPlayerId(int32_t) override { return nullptr; }
    Bot* findBotByName(const std::string&) override { return nullptr; }
    Bot* getLastAddedBot() override { return last; }
    void onEquipmentChanged(int32_t, IAIObject*) override {}
    void onBotKilled(int32_t) override {}
    void onBotSpawned(int32_t) override {}
    void addDamage(float, uint32_t, uint32_t) override {}
    world::IObject* getVehicleWantedBy(world::IPlayer*) override { return nullptr; }
    void onPlayerUsedBotVehicle(world::IPlayer*, world::IPlayer*) override {}
    bool reset() override { return true; }
    void setShowBotSense(bool) override {}
    bool getShowBotSense() override { return false; }

    TestBot bots[2];
    Bot* last = nullptr;
};

// Runs one console line with full rights; the outcome when asked for.
inline std::string runAI(const std::string& line, LineOutcome* outcome = nullptr)
{
    std::string result;
    LineOutcome o = io::mainConsole->executeLine(line, result, c_totalAccess);
    if (outcome != nullptr)
        *outcome = o;
    return result;
}

// Fresh AI managers and the AI's console commands for each test.
class AIConsoleTestBase : public ::testing::Test {
protected:
    AIConsoleTestBase()
    {
        AI::registerAIConsoleMethods();
        AI::reset();
    }
    ~AIConsoleTestBase() override { AI::kill(); }
};

} // namespace halvo::test
