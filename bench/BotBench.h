// Shared by the bot benchmarks: the hosted demo level as an AI level with
// room for the bots, the bots made as AI players of both teams, and the
// figures they print.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AI/AIConsoleMethods.h"
#include "AI/AIMain.h"
#include "AI/AIManagers.h"
#include "AI/BotManager.h"
#include "AIPathFinding/AIInterfaces.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/GameEnums.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "support/DemoLevel.h"

namespace halvo::bench {

constexpr float c_botTick = 1.0f / 30.0f;
// The bot manager's share of a tick: the AI's 0.2 of the tick, 0.875 of it for the bots, less 5 %.
constexpr double c_botManagerBudget = double(c_botTick) * 0.2 * 0.875 * 0.95;

inline void quietBotMessages(int, const std::string&, const std::string&, int, const std::string&,
                             const std::string&, const std::string&)
{
}

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// How many pass times passed 1.05 of their share.
inline int overruns(const std::vector<double>& ratios)
{
    return int(std::count_if(ratios.begin(), ratios.end(), [](double r) { return r > 1.05; }));
}

// The engine and the AI's console, before the demo level is made.
inline void startBotEngine()
{
    tovi::kov2::registerEngineModules();
    tovi::tw::AI::registerAIConsoleMethods();
    tovi::tw::AI::reset();
}

// Hosts the demo level as an AI level with room for count bots and makes
// them, alternating teams; null (with a message) when that fails.
inline tovi::tw::BotManager* hostBots(test::DemoLevel& demo, int count)
{
    using namespace tovi;
    const std::string level = "'" + demo.root() + "/Levels/Demo/";
    const std::string edit = "sed -i 's/^game.isAiLevel 0$/game.isAiLevel 1/' " + level + "Init.con' && " +
                             "sed -i 's/^aiSettings.setMaxNBots 12$/aiSettings.setMaxNBots " +
                             std::to_string(count) + "/' " + level + "AI/AISetup.con'";
    if (!demo.ok() || std::system(edit.c_str()) != 0 || !demo.host() || kov2::world::aiMain == nullptr) {
        std::fprintf(stderr, "the demo level or its AI could not be set up\n");
        return nullptr;
    }
    for (int type : {kov2::DTDebug, kov2::DTInfo, kov2::DTWarning})
        kov2::setDebugHandler(type, &quietBotMessages);
    tw::GameServer* server = demo.server();
    server->setGamePlayMode(tw::GPM_CQ);
    server->setMaxNrOfPlayers(count);
    server->round().spawnWaves = false;
    server->round().spawnDelay = 0.0f;
    server->update(1, c_botTick);
    for (int i = 0; i < count; ++i)
        server->players().createAIPlayer("Bot" + std::to_string(i), 1 + i % 2, 1, kov2::Vec3());
    auto* bots = static_cast<tw::BotManager*>(tw::IBotManager::getInstance());
    if (bots == nullptr || bots->getBotCount() != uint32_t(count)) {
        std::fprintf(stderr, "%u bots, %d wanted\n", bots != nullptr ? bots->getBotCount() : 0u, count);
        return nullptr;
    }
    return bots;
}

} // namespace halvo::bench
