/*
 * Looks up the current game or one of the world managers on each call and passes the question or
 * request on to it. When that game or manager is absent, queries return a neutral value and
 * requests do nothing, so goal objects need no checks of their own. The hooks live in one shared
 * table, and the functions installed there also look up their target only when called, so they can
 * be installed before a game exists.
 */
#include "WorldObjTemplTW/GameObjectServices.h"

#include "Engine/World/IArmor.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/Game.h"
#include "TWGame/GameApplication.h"
#include "TWGame/ServerSettings.h"

namespace tovi::kov2::world {

GameObjectHooks& gameObjectHooks()
{
    static GameObjectHooks hooks;
    return hooks;
}

namespace {

void gameScoreEvent(IPlayer* player, int32_t event)
{
    if (auto* score = queryInterfaceAs<IServerScore>(getCurrentGame()))
        score->scoreEvent(player, event, nullptr, 0, 0);
}

} // namespace

// Sets three hooks and leaves controlPointChanged and itemRaised as they are. A later call
// replaces whatever was put into those three in between.
void installGameObjectHooks()
{
    GameObjectHooks& hooks = gameObjectHooks();
    hooks.scoreEvent = &gameScoreEvent;
    hooks.creditCapture = [](IPlayer* player) { gameScoreEvent(player, GSEFlagCapture); };
    // Ending the round on the win belongs to the round rules.
    hooks.teamWins = [](int32_t team) {
        // The score manager takes the team as one byte, so only teams from 0 to 255 arrive
        // unchanged.
        if (scoreManager != nullptr)
            scoreManager->setWinningTeam(static_cast<uint8_t>(team));
    };
}

// The result holds plain pointers and is a snapshot, so use it at once and do not keep it across
// updates.
std::vector<LivingPlayer> livingPlayers()
{
    std::vector<LivingPlayer> result;
    if (playerManager == nullptr)
        return result;
    for (IPlayer* player : playerManager->getPlayers()) {
        IGamePlayer* gamePlayer = asGamePlayer(player);
        if (gamePlayer == nullptr || !gamePlayer->isAlive())
            continue;
        // A living player who controls no object at the moment is left out, so the object of an
        // entry is never null.
        IObject* object = player->getVehicle();
        if (object != nullptr)
            result.push_back({player, gamePlayer->getGameTeam(), object});
    }
    return result;
}

bool isGameServer() { return getGameServer() != nullptr; }

int32_t currentGameState()
{
    IGame* game = getCurrentGame();
    return game != nullptr ? game->getGameState() : 0;
}

double currentGameTime()
{
    IGame* game = getCurrentGame();
    return game != nullptr ? game->getGameTime() : 0.0;
}

int32_t currentPlayerCount() { return playerManager != nullptr ? playerManager->getPlayerCount() : 0; }

int32_t currentMaxPlayers()
{
    // The player limit is asked of the concrete game class, so a current game of another type also
    // gives 0.
    auto* game = dynamic_cast<tw::Game*>(getCurrentGame());
    return game != nullptr ? game->getMaxNrOfPlayers() : 0;
}

int32_t objectiveAttackerTicketsMod()
{
    tw::IGameApplication* app = tw::getGameApplication();
    return app != nullptr ? app->getServerSettings().objectiveAttackerTicketsMod : 100;
}

IObject* createGameObject(IObjectTemplate* objectTemplate, const Vec3& position, const Vec3& rotation)
{
    if (objectTemplate == nullptr)
        return nullptr;
    if (auto* game = dynamic_cast<tw::Game*>(getCurrentGame()))
        return game->createObject(objectTemplate, position, rotation);
    // Without the game's own factory (tests, tools): made and placed here.
    IObject* object = objectTemplate->createObject();
    if (object == nullptr)
        return nullptr;
    // Placed before init, so that initialisation already finds the object at its position.
    object->setAbsolutePosition(position);
    object->init();
    return object;
}

void removeGameObject(IObject* object)
{
    if (object == nullptr)
        return;
    if (auto* removal = queryInterfaceAs<IObjectRemoval>(getCurrentGame()))
        removal->destroyObjects(object);
}

IObject* objectWithId(int32_t id)
{
    // Negative ids are refused before the cast to unsigned, which would turn -1 into 4294967295
    // and search for that id.
    if (objectManager == nullptr || id < 0)
        return nullptr;
    ObjectMap& all = objectManager->getAllObjects();
    auto found = all.find(static_cast<uint32_t>(id));
    return found != all.end() ? found->second : nullptr;
}

bool isObjectDestroyed(IObject* object)
{
    auto* armor = static_cast<IArmor*>(findArmor(object));
    // An object without armor counts as not destroyed.
    return armor != nullptr && armor->isDestroyed();
}

float distanceBetween(const Vec3& a, const Vec3& b)
{
    return (a - b).length();
}

} // namespace tovi::kov2::world
