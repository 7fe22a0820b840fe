#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldPlayer/Player.h"
#include "Engine/WorldPlayer/PlayerManager.h"

namespace tovi::kov2 {

namespace {

// The player module: the player manager, which fills the world module's
// "PlayerManager" singleton, and the engine's player class, registered with
// the manager under the name scripts create it by.
class WorldPlayerModule : public Module {
public:
    WorldPlayerModule() : Module("WorldPlayer") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        using world::Player;
        using world::PlayerManager;
        classes.emplace_back(PlayerManager::c_classId, PlayerManager::c_classIdentifier,
                             createClassInstance<PlayerManager>);
        classes.emplace_back(Player::c_classId, Player::c_classIdentifier, createClassInstance<Player>);
    }

    bool init() override
    {
        if (world::playerManager != nullptr)
            world::playerManager->registerPlayerClass(world::Player::c_classId, "Player");
        return true;
    }

    bool shutdown() override { return true; }
};

} // namespace

IModule* createModule_Engine_WorldPlayer() { return new WorldPlayerModule(); }

} // namespace tovi::kov2
