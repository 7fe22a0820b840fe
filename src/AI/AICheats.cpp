// The debug codes of aiCheats.code: each switches one feature of the running
// game and most cost the local player's team tickets, each lost ticket
// booked as a team-kill score event of that player. The game's switches
// (god mode, spawning at the camera, the AI statistics display) are answered
// by the game through the AI's game queries.
#include <cmath>
#include <string>

#include "AI/AIConsole.h"
#include "AI/AIConsoleMethods.h"
#include "AI/AIMain.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/IBotManager.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::tw {

namespace {

namespace world = kov2::world;

constexpr int32_t c_scoreEventTeamKill = 6;

enum CheatCode {
    CCGodMode,
    CCKillEnemyBots,
    CCStrategicAI,
    CCStatistics,
    CCBotsCheat,
    CCLevelOfDetail,
    CCSpawnAtCamera,
    CCGravityEarth,
    CCGravityMoon,
    CCGravitySpace,
    CCQwerty,
    CCUnknown,
};

struct CheatEntry {
    const char* text;
    CheatCode code;
    // The share of the team's tickets left; below 0: no penalty.
    float factor;
};

// Table order decides; the strategic AI answers two spellings, the second
// with a Latin-1 letter.
const CheatEntry c_codes[] = {
    {"Ulrik.Fenstamov", CCGodMode, 0.25f},
    {"Merovan.Plitzkerund", CCKillEnemyBots, 0.5f},
    {"Pieter.Vranquelist", CCStrategicAI, 0.33f},
    {"Pieter.Vr\xF6nquelist", CCStrategicAI, 0.33f},
    {"AQuietLanternAboveTheBotWorkshop", CCStatistics, 0.5f},
    {"DroidsBendRules", CCBotsCheat, 0.75f},
    {"TestTheSiliconBrain", CCLevelOfDetail, 0.75f},
    {"MarchingFeelsSoDreadful", CCSpawnAtCamera, 0.8f},
    {"GroundHop", CCGravityEarth, -1.0f},
    {"LunarHop", CCGravityMoon, 0.75f},
    {"VacuumHop", CCGravitySpace, 0.5f},
    {"ZOKEL", CCQwerty, -1.0f},
};

const CheatEntry* findCode(const std::string& text)
{
    for (const CheatEntry& entry : c_codes)
        if (kov2::compareNoCase(text, entry.text) == 0)
            return &entry;
    return nullptr;
}

void setGravity(float gravity)
{
    if (world::physicsSystem != nullptr)
        world::physicsSystem->setGravity(gravity);
}

// Kills the player of every living bot of another side; false (with the
// text) when the game is not playing or no bot manager exists.
bool killEnemyBots(int32_t team, std::string& message)
{
    world::IGame* game = world::getCurrentGame();
    if (game == nullptr || game->getGameState() != 1) {
        message = "Error, game must be running for this command.";
        return false;
    }
    IBotManager* bots = IBotManager::getInstance();
    if (bots == nullptr) {
        message = "Error, no active BotManager found.";
        return false;
    }
    IAIGameQueries* queries = AI::gameQueries();
    for (uint32_t i = 0; i < bots->getBotCount(); ++i) {
        Bot* bot = bots->getBotOrNull(i);
        if (bot != nullptr && !bot->isDeactivated() && bot->getTeam() != team && queries != nullptr)
            queries->killPlayer(bot->getPlayerId());
    }
    message = "All ENEMY BOTS KILLED. Have a nice day.";
    return true;
}

// Runs the code's effect; false when a precondition failed and no penalty applies.
bool applyCode(CheatCode code, int32_t team, std::string& message)
{
    IAIGameQueries* queries = AI::gameQueries();
    AIMain* main = AIMain::getInstance();
    switch (code) {
    case CCGodMode: {
        bool on = false;
        if (queries == nullptr || !queries->toggleGodMode(on)) {
            message = "Error, no game server active.";
            return true;
        }
        message = std::string("Turning GOD MODE ") + (on ? "1" : "0");
        return true;
    }
    case CCKillEnemyBots:
        return killEnemyBots(team, message);
    case CCStrategicAI: {
        const bool on = main != nullptr ? !main->isSAIEnabled() : false;
        if (main != nullptr)
            main->setSAIEnabled(on);
        message = std::string("Turning SAI ") + (on ? "1" : "0");
        return true;
    }
    case CCStatistics: {
        if (main != nullptr) {
            main->showAll(false);
            main->showBot(true);
            main->setShowStrategicAreas(true);
            main->setShowStrategies(true);
        }
        const bool on = queries != nullptr && queries->toggleAIStatistics();
        message = on ? "AI STATS are turned on. Behold the inner workings of the AI." : "AI STATS are turned off.";
        return true;
    }
    case CCBotsCheat:
        // The level of detail manager takes the base distance once it exists.
        message = "The bots are CHEATING now, be aware.";
        return true;
    case CCLevelOfDetail:
        message = "There goes the FRAME RATE.";
        return true;
    case CCSpawnAtCamera: {
        const bool on = queries != nullptr && queries->toggleSpawnAtCamera();
        message = on ? "SPAWNING AT CAMERA position is enabled. Let's have a nice gathering - right HERE!"
                     : "SPAWNING AT CAMERA position is disabled.";
        return true;
    }
    case CCGravityEarth:
        setGravity(-10.0f);
        message = "GRAVITY set to EARTH. Home sweet home.";
        return true;
    case CCGravityMoon:
        setGravity(-1.67f);
        message = "GRAVITY set to MOON. Let's dance!";
        return true;
    case CCGravitySpace:
        setGravity(-0.1f);
        message = "GRAVITY set to SPACE. Better hold on tight!";
        return true;
    case CCQwerty:
        message = "QWERTY!";
        return true;
    case CCUnknown:
        break;
    }
    message = "Trying to cheat? \nShame on you! \n Feel my Wrath.";
    return true;
}

// Cuts the team's tickets to what is left and books each lost ticket as a
// team-kill score event of the player.
void penalise(world::IPlayer* player, int32_t team, int32_t left)
{
    if (world::scoreManager == nullptr || (team != 1 && team != 2))
        return;
    world::TeamScore& score = world::scoreManager->getTeamScore(uint32_t(team));
    const int32_t before = score.getTickets();
    score.setTickets(left < 0 ? 0 : left);
    for (int32_t lost = before - score.getTickets(); lost > 0; --lost)
        world::scoreManager->addScore(player, c_scoreEventTeamKill);
}

} // namespace

std::string AIConsole::code(const std::string& text)
{
    world::IPlayer* player = world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr;
    if (player == nullptr)
        return "Error, could not find local player.";
    IAIGameQueries* queries = AI::gameQueries();
    const int32_t team = queries != nullptr ? queries->getPlayerTeam(player) : -1;
    const int32_t tickets = world::scoreManager != nullptr && (team == 1 || team == 2)
                                ? world::scoreManager->getTeamScore(uint32_t(team)).getTickets()
                                : 0;
    const CheatEntry* entry = findCode(text);
    std::string message;
    if (!applyCode(entry != nullptr ? entry->code : CCUnknown, team, message))
        return message;
    if (entry == nullptr)
        penalise(player, team, tickets < 1 ? tickets : 1);
    else if (entry->factor >= 0.0f)
        penalise(player, team, int32_t(std::trunc(double(tickets) * double(entry->factor))));
    return message;
}

namespace AI {
namespace {
namespace cheatsConsole {

using namespace tovi::kov2;

// Only on a level with AI outside co-operative play.
AIConsole* cheatsTarget()
{
    AIConsole* console = AIConsole::getInstance();
    world::IGame* game = world::getCurrentGame();
    if (console == nullptr || game == nullptr || !game->isAiLevel())
        return nullptr;
    IAIGameQueries* queries = gameQueries();
    return queries != nullptr && queries->isCoopGame() ? nullptr : console;
}

ConsoleObjectScope s_cheatsScope(c_aiConsoleObjects[ACOCheats].name, c_aiConsoleObjects[ACOCheats].access);

auto s_code = consoleInstanceCommand(aiConsoleMethods(ACOCheats), "code", &cheatsTarget,
                                     [](AIConsole& console, std::string text) { return console.code(text); });

} // namespace cheatsConsole
} // namespace
} // namespace AI

} // namespace tovi::tw
