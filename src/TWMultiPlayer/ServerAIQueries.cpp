// What the AI asks the game about soldiers and fire arms, answered from the
// server's objects, and the game's switches that the AI's debug codes turn. Every live server installs the answers; they stay until
// the last one goes, so servers that overlap (tests, a restart) never leave
// the AI with answers that were taken away under a living server.
#include <algorithm>

#include "AI/AIObjectPlugIns.h"
#include "Engine/Io/Input.h"
#include "TWGame/GameApplication.h"
#include "TWGame/PlayerAction.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObjTemplVehicle/Engine.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/Projectile.h"
#include "WorldObjTemplTW/SoldierSettings.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::tw {

using namespace kov2;

namespace {

// Answers the AI's questions by casting each object or player it hands in to the game's own class
// and reading the live object. A failed cast gives a neutral result such as 0, -1, false or null,
// so an object of another kind is a normal input. Answers that need the server look it up anew at
// each call. A single shared instance serves all servers, and a user count, kept by the install
// and remove methods at the end, decides when the AI gets it and when it is taken away.
world::FireArms* fireArmOf(world::IObject* object) { return dynamic_cast<world::FireArms*>(object); }

// A dynamic_cast of a null pointer gives null, just as a wrong type does, so the object queries
// cover both cases with one test.
class ServerAIQueries final : public IAIGameQueries {
public:
    bool isSoldier(world::IObject* object) override { return dynamic_cast<world::TWSoldier*>(object) != nullptr; }

    // The active slot (-1 for none). Select n draws slot n and the AI files the
    // weapon it draws under n - 1: the AI reads the active weapon as slot - 1.
    int32_t getActiveItem(world::IObject* soldier) override
    {
        auto* body = dynamic_cast<world::TWSoldier*>(soldier);
        // Anything below -1 is raised to -1, so a soldier without an active item reads -1, while
        // an object that is no soldier reads 0.
        return body != nullptr ? std::max(body->getActiveItemIndex(), -1) : 0;
    }

    int32_t getRounds(world::IObject* fireArm) override
    {
        world::FireArms* weapon = fireArmOf(fireArm);
        if (weapon == nullptr)
            return 0;
        // A negative ammo total is reported as -1 whatever the magazine holds, so a caller must
        // test for it before calculating. Otherwise only the current magazine counts: 90 rounds in
        // total with 30 in the magazine give 30.
        return weapon->getTotalAmmo() < 0 ? -1 : weapon->getCurrentMagazine();
    }

    int32_t getMagazineCount(world::IObject* fireArm) override
    {
        world::FireArms* weapon = fireArmOf(fireArm);
        // Counts the entries of the magazine list, whatever each holds: a list of 30, 0 and 0
        // rounds gives 3.
        return weapon != nullptr ? int32_t(weapon->getMagazines().size()) : 0;
    }

    bool getMagazines(world::IObject* fireArm, std::vector<int32_t>& magazines) override
    {
        world::FireArms* weapon = fireArmOf(fireArm);
        // On false the caller's list is left as it was; on success its old contents are replaced,
        // not added to.
        if (weapon == nullptr)
            return false;
        magazines = weapon->getMagazines();
        return true;
    }

    uint8_t getFireArmState(world::IObject* fireArm) override
    {
        world::FireArms* weapon = fireArmOf(fireArm);
        // The 1 holds for this moment only, as canFire is asked anew at each call; an object that
        // is no fire arm reads like a weapon that cannot fire.
        return weapon != nullptr && weapon->canFire() ? 1 : 0;
    }

    float getFireArmHeat(world::IObject* fireArm) override
    {
        world::FireArms* weapon = fireArmOf(fireArm);
        return weapon != nullptr ? weapon->getHeat() : 0.0f;
    }

    bool getBallistics(world::IObject* fireArm, float& muzzleSpeed, float& gravityFactor) override
    {
        world::FireArms* weapon = fireArmOf(fireArm);
        if (weapon == nullptr)
            return false;
        muzzleSpeed = weapon->fireArmsTemplate()->m_velocity;
        auto* shot = dynamic_cast<world::ProjectileTemplate*>(weapon->getProjectileTemplate());
        // A weapon whose template is missing or of another class still gets an answer, with a
        // factor of 1 that leaves gravity unchanged.
        gravityFactor = shot != nullptr ? shot->m_gravityModifier : 1.0f;
        return true;
    }

    bool getMuzzlePosition(world::IObject* fireArm, Vec3& position) override
    {
        world::FireArms* weapon = fireArmOf(fireArm);
        if (weapon == nullptr)
            return false;
        position = weapon->getFirePosition();
        return true;
    }

    void addRounds(world::IObject* fireArm, int32_t rounds) override
    {
        world::FireArms* weapon = fireArmOf(fireArm);
        // Zero and negative counts are dropped, so this path can only add ammo. The count is
        // updated after the rounds are in.
        if (weapon == nullptr || rounds <= 0)
            return;
        weapon->addAmmo(rounds);
        weapon->updateAmmoCount();
    }

    // One magazine per reload time: the rate at which a soldier who keeps
    // reloading would refill the weapon.
    float getReloadRate(world::IObject* fireArm) override
    {
        world::FireArms* weapon = fireArmOf(fireArm);
        if (weapon == nullptr)
            return 0.0f;
        const world::FireArmsTemplate* t = weapon->fireArmsTemplate();
        if (t == nullptr || t->m_magSize <= 0)
            return 0.0f;
        // Rounds per second: a magazine of 30 with a reload time of 2.5 gives 12. A reload time of
        // 0 or less would divide by zero or turn the rate negative, so the whole magazine then
        // stands for one second's refill, here 30.
        return t->m_reloadTime > 0.0f ? float(t->m_magSize) / t->m_reloadTime : float(t->m_magSize);
    }

    int32_t getPlayerTeam(world::IPlayer* player) override
    {
        TWPlayer* game = TWPlayer::from(player);
        // A player that TWPlayer::from does not resolve reads -1, not the 0 that the ammo queries
        // use; getPlayerKit follows the same rule.
        return game != nullptr ? game->getTeam() : -1;
    }
    int32_t getPlayerKit(world::IPlayer* player) override
    {
        TWPlayer* game = TWPlayer::from(player);
        return game != nullptr ? game->getKit() : -1;
    }
    bool isCoopGame() override
    {
        GameServer* server = currentServer();
        return server != nullptr && server->getGamePlayMode() == GPM_COOP;
    }
    bool toggleGodMode(bool& on) override
    {
        GameServer* server = currentServer();
        // Cleared before the server test, so the caller reads a defined value even when the call
        // fails.
        on = false;
        if (server == nullptr)
            return false;
        // The flag is flipped in the server's round settings and the new value is copied to on.
        // The return value says only that a server was there to switch: god mode turned off gives
        // true with on false.
        on = server->round().godMode = !server->round().godMode;
        return true;
    }
    bool toggleSpawnAtCamera() override
    {
        GameServer* server = currentServer();
        if (server == nullptr)
            return false;
        server->setSpawnAtCameraPosition(!server->getSpawnAtCameraPosition());
        // Read back after the write, so the result is the new state. Unlike toggleGodMode, false
        // has two meanings here: switched off, or no server.
        return server->getSpawnAtCameraPosition();
    }
    bool toggleAIStatistics() override
    {
        IGameApplication* application = getGameApplication();
        return application != nullptr && application->toggleAIStatistics();
    }
    bool isPlayerAlive(world::IPlayer* player) override
    {
        TWPlayer* game = TWPlayer::from(player);
        return game != nullptr && game->isAlive();
    }
    int32_t getSoldierStance(world::IObject* object) override
    {
        auto* soldier = dynamic_cast<world::TWSoldier*>(object);
        if (soldier == nullptr)
            return 0;
        // The results 1 to 3 are the pose numbers that getPoseViewPoint accepts, so a stance read
        // here can be passed on to it. 0 covers both an unlisted stance and an object that is no
        // soldier, and getPoseViewPoint refuses it.
        switch (soldier->getStance()) {
        case world::c_stanceStanding:
            return 1;
        case world::c_stanceCrouching:
            return 2;
        case world::c_stanceLying:
            return 3;
        default:
            return 0;
        }
    }
    bool getPoseViewPoint(world::IObject* object, int32_t pose, Vec3& point) override
    {
        auto* soldier = dynamic_cast<world::TWSoldier*>(object);
        // The range is checked because pose - 1 picks the camera position: pose 1 asks for 0 and
        // pose 3 for 2. On false the point is left untouched.
        if (soldier == nullptr || pose < 1 || pose > 3)
            return false;
        // Poses 1 to 3 are the stances standing, crouching and lying.
        point = soldier->getAbsoluteMatrix().transformPoint(soldier->getPoseCameraPos(pose - 1));
        return true;
    }
    // A bot's record goes where a human's input goes: into its player's
    // action buffer, which the player's tick takes from. The bot decides
    // before the players tick; only its latest record is kept, with its
    // axes exact (its fine aim is below the action's resolution).
    bool setPlayerInput(world::IPlayer* player, const io::PlayerInput& input) override
    {
        GameServer* server = currentServer();
        TWPlayer* game = TWPlayer::from(player);
        ActionBuffer* buffer = game != nullptr ? game->getActionBuffer() : nullptr;
        // The AI flag is required, so a record can never replace the input waiting in a human
        // player's buffer.
        if (server == nullptr || buffer == nullptr || !player->testFlags(world::c_playerIsAi))
            return false;
        while (!buffer->empty())
            buffer->popFront();
        ActionEntry entry;
        entry.action = PlayerAction::fromInput(input);
        // A bot has no client to number its input, so the server's frame number serves as the
        // sequence.
        entry.sequence = server->getServerFrame();
        // The entry carries the axes twice: action holds them in its coarser form, exactAxes as
        // the bot gave them, and this flag marks the second set as filled.
        entry.exact = true;
        for (int i = 0; i < PlayerAction::c_axisCount; ++i)
            entry.exactAxes[i] = input.getInput(i);
        buffer->pushWithSequence(entry);
        return true;
    }
    int32_t getProjectileOwner(world::IObject* projectile) override
    {
        auto* shot = dynamic_cast<world::Projectile*>(projectile);
        return shot != nullptr ? shot->getOwnerPlayer() : -1;
    }
    float getEngineValue(world::IObject* engine) override
    {
        auto* part = dynamic_cast<world::Engine*>(engine);
        // The value is the engine's heat; 0 can mean a cold engine or an object that is no engine.
        return part != nullptr ? part->getHeat() : 0.0f;
    }
    bool getProjectileFacts(world::IObject* fireArm, ProjectileFacts& facts) override
    {
        world::FireArms* weapon = fireArmOf(fireArm);
        if (weapon == nullptr)
            return false;
        // Written before the projectile is looked up, so a false result may still have changed
        // this field; use the facts only on true.
        facts.exitVelocity = weapon->fireArmsTemplate()->m_velocity;
        world::IObjectTemplate* projectile = weapon->getProjectileTemplate();
        if (projectile == nullptr)
            return false;
        facts.name = projectile->getName();
        auto* shot = dynamic_cast<world::ProjectileTemplate*>(projectile);
        // A template of another class still counts as success: the name is set, isProjectile is
        // false, and value and drag keep what the caller had put there.
        facts.isProjectile = shot != nullptr;
        if (shot != nullptr) {
            facts.value = shot->m_projectileType;
            facts.drag = shot->m_drag;
        }
        return true;
    }
    world::IObject* createProjectile(world::IObject* fireArm) override
    {
        world::FireArms* weapon = fireArmOf(fireArm);
        if (weapon == nullptr || weapon->getProjectileTemplate() == nullptr)
            return nullptr;
        world::IObject* projectile = weapon->getProjectileTemplate()->createObject();
        if (projectile == nullptr)
            return nullptr;
        // The new object is initialised but neither placed nor given an owner here; that is left
        // to the caller.
        projectile->init();
        // Its radius is measured anew from its parts.
        world::setFlagsRecursive(projectile, world::OFRadiusDirty, 0);
        return projectile;
    }
    bool watchFire(world::IObject* fireArm) override
    {
        world::FireArms* weapon = fireArmOf(fireArm);
        if (weapon == nullptr)
            return false;
        // The component is looked up at each shot: it may be gone by then.
        weapon->addFireListener([](world::FireArms& shooter) {
            // The listener captures nothing and takes the weapon from its argument, so it holds no
            // pointer that could go stale. A shot without a component of this type is simply not
            // marked.
            if (auto* component = dynamic_cast<WeaponFireArm*>(
                    shooter.getComponent(world::c_iidAIWeapon, world::c_iidAIWeapon)))
                component->markUsed();
        });
        return true;
    }
    bool killPlayer(int32_t playerId) override
    {
        GameServer* server = currentServer();
        return server != nullptr && server->rounds().killPlayerById(playerId);
    }
    bool enterVehicle(world::IPlayer* player, world::IObject* object) override
    {
        GameServer* server = currentServer();
        auto* position = object != nullptr
                             ? static_cast<world::IPlayerControlObject*>(world::findPlayerControlObject(object))
                             : nullptr;
        // Only a free seat of a vehicle: a soldier is a player's own body.
        if (server == nullptr || player == nullptr || position == nullptr || position->isOccupied() ||
            world::hasTemplateClass(object, world::c_templateClassSoldier))
            return false;
        TWPlayer* game = TWPlayer::from(player);
        world::IObject* current = player->getVehicle();
        // getVehicle can give the player's own body, which is nothing to climb out of; anything
        // else is left before the new seat is taken. Without a TWPlayer there is no body to
        // compare with, so whatever the player is in counts as a vehicle.
        if (current != nullptr && (game == nullptr || current != game->getBodyObject()))
            server->players().takePlayerOutOfVehicle(player, false);
        return server->players().putPlayerInVehicle(player, object, false, false);
    }
    bool spawnEffect(world::IObjectTemplate* effect, const Vec3& position, const Vec3& up) override
    {
        Game* game = currentServer();
        return game != nullptr && game->createLocalObject(position, effect, up) != nullptr;
    }

private:
    // Null when the world has no game server or one of another class, so each caller has to test
    // it. As nothing is cached, overlapping servers are no problem: the answer comes from the one
    // the world names now.
    static GameServer* currentServer() { return dynamic_cast<GameServer*>(world::getGameServer()); }
};

// Static lifetime keeps the pointer given to the AI valid after the server that installed it is
// gone.
ServerAIQueries g_aiQueries;
// The number of servers whose m_aiQueriesInstalled is set. Two overlapping servers take it through
// 1, 2, 1 and 0: the first step registers the answers, the last withdraws them.
int g_aiQueryUsers = 0;

} // namespace

void GameServer::installAIQueries()
{
    // The flag lets each server count once, however often this is called; a second count would
    // keep the answers registered after the last server had gone.
    if (m_aiQueriesInstalled)
        return;
    m_aiQueriesInstalled = true;
    if (g_aiQueryUsers++ == 0)
        AI::setGameQueries(&g_aiQueries);
}

void GameServer::removeAIQueries()
{
    if (!m_aiQueriesInstalled)
        return;
    m_aiQueriesInstalled = false;
    // The count drops first and is then compared, so only the last server gets past it. The
    // pointer test keeps answers that someone else has registered in the meantime.
    if (--g_aiQueryUsers == 0 && AI::gameQueries() == &g_aiQueries)
        AI::setGameQueries(nullptr);
}

} // namespace tovi::tw
