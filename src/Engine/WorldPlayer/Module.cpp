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
class WorldPlayerModule : public ClassListModule<world::PlayerManager, world::Player> {
public:
    WorldPlayerModule() : ClassListModule("WorldPlayer") {}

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
