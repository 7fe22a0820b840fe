/*
 * Keeps a first-in, first-out queue of bot placements for each of two sides and spends one
 * placement per spawn request. Spawning takes the front entry, passes its values as text to the
 * console script, and then names the bot that the manager reports as last added. The constructor
 * registers the object in a static pointer, so getInstance gives null until an instance exists.
 */
#include "AI/BotPlacementManager.h"

#include <array>
#include <sstream>

#include "AI/IBotManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/IGame.h"

namespace tovi::tw {

using kov2::DebugMessage;

namespace {

const char* const c_botPlacementManagerSource = "AI\\BotPlacementManager";

std::string placementVectorText(const kov2::Vec3& v)
{
    std::string text;
    kov2::ConsoleType<kov2::Vec3>::format(text, v);
    return text;
}

// Adding and spawning both pass this test before they form the index side - 1, so side 0 or 3 does
// not reach the two-element array.
bool isBotPlacementSide(int32_t side)
{
    if (side == 1 || side == 2)
        return true;
    DebugMessage(kov2::DTWarning, c_botPlacementManagerSource, __LINE__) << "Error: Bot placements are for side 1 or 2, not " << side;
    return false;
}

} // namespace

BotPlacementManager* BotPlacementManager::s_instance = nullptr;

BotPlacementManager::BotPlacementManager() { s_instance = this; }

BotPlacementManager::~BotPlacementManager()
{
    // The pointer is cleared only if it still names this object, so destroying an older instance
    // leaves a newer one registered.
    if (s_instance == this)
        s_instance = nullptr;
}

bool BotPlacementManager::addPlacement(const std::string& name, const kov2::Vec3& position, const kov2::Vec3& vector,
                                       const std::string& firstText, int32_t side, const std::string& secondText)
{
    if (!isBotPlacementSide(side))
        return false;
    auto& queue = m_queues[size_t(side - 1)];
    queue.push_back(Placement{name, position, vector, firstText, secondText});
    DebugMessage(kov2::DTDebug, c_botPlacementManagerSource, __LINE__) << name << " " << placementVectorText(position) << " "
                                                    << placementVectorText(vector) << " " << firstText << " " << secondText
                                                    << " " << side << " " << queue.size();
    return true;
}

size_t BotPlacementManager::getQueueLength(int32_t side) const
{
    // Other sides give 0 without a warning here; side 2 reads index 1.
    return side == 1 || side == 2 ? m_queues[size_t(side - 1)].size() : 0;
}

bool BotPlacementManager::spawnBot(int32_t side)
{
    if (!isBotPlacementSide(side))
        return false;
    auto& queue = m_queues[size_t(side - 1)];
    if (queue.empty())
        return false;
    kov2::world::IGame* game = kov2::world::getCurrentGame();
    std::string botName = game != nullptr ? game->getRandomName(side) : std::string();
    // Moved out and removed before the script runs, so the placement is used up even when the run
    // fails, and a further call goes on to the next one.
    Placement placement = std::move(queue.front());
    queue.pop_front();
    DebugMessage(kov2::DTDebug, c_botPlacementManagerSource, __LINE__)
        << " Trying to run 'ai/spawnBot " << placement.name << " " << placementVectorText(placement.position) << " "
        << placementVectorText(placement.vector) << " " << placement.firstText << " " << side << " " << botName << " "
        << placement.secondText << "'.";

    IBotManager* bots = IBotManager::getInstance();
    // The script takes its arguments by place and as text, so their order must stay as it is. The
    // bot count is read before the run and is 0 without a manager.
    std::array<std::string, 8> arguments = {placement.name,
                                            placementVectorText(placement.position),
                                            placementVectorText(placement.vector),
                                            placement.firstText,
                                            std::to_string(side),
                                            std::to_string(bots != nullptr ? bots->getBotCount() : 0u),
                                            placement.secondText,
                                            std::string()};
    std::string result;
    bool ran = kov2::io::mainConsole != nullptr && kov2::io::mainConsole->run("ai/spawnBot", arguments, result);
    // Asked for after the run, since the script is what adds the bot.
    Bot* added = bots != nullptr ? bots->getLastAddedBot() : nullptr;
    if (added == nullptr)
        return false;
    added->setPlayerName(botName);
    return ran;
}

} // namespace tovi::tw
