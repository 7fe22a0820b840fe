/*
 * A stand-in for the game object: it records the damage, explosions and
 * removals the world asks of it, answers as a server or, with
 * server = false, as a pure client, and reports the game state and the
 * death camera type it is given, and the game clock, combat area and damage
 * material a test sets. A scoped installation makes it the current
 * game; the set-up stand-in gives each team a waiting camera position:
 *
 *     StandInGame game;                     // the current game until it goes
 *     object->handleCollision(...);
 *     EXPECT_EQ(game->collisions.size(), 1u);
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/World/IGame.h"

namespace halvo::test {

using namespace tovi::kov2;
using namespace tovi::kov2::world;

// One applyDamage call, cut down to what the tests compare; the other arguments are dropped. The
// object pointer is borrowed and adds no reference, so it may outlive the object and is then good
// only for comparing addresses.
struct RecordedDamage {
    IObject* object;
    float damage;
    int32_t attacker;
};

struct RecordedExplosion {
    Vec3 center;
    float radius;
    int32_t material;
    float damage;
    IObject* source;
};

// A pair of touching objects in the order the handler received them. In projectileHits the
// projectile comes first, in collisions the other object does, so firstMaterial belongs to a
// different side in each list.
struct RecordedContact {
    IObject* first;
    IObject* second;
    int32_t firstMaterial;
    int32_t secondMaterial;
};

class StandInGameObject final : public RefCounted<IGameServer, IContactDamage, IObjectRemoval, IServerDamage,
                                                  IServerObjects, IServerPlayers> {
public:
    IBase* queryInterface(uint32_t iid) override
    {
        // These four interfaces exist only on a server. A pure client gets null for them but still
        // answers for IContactDamage and IObjectRemoval. The flag is read at each query, so a
        // pointer fetched earlier stays usable after a test clears server.
        const bool serverOnly = iid == IGameServer::c_iid || iid == IServerDamage::c_iid ||
                                iid == IServerObjects::c_iid || iid == IServerPlayers::c_iid;
        if (serverOnly && !server)
            return nullptr;
        return RefCounted::queryInterface(iid);
    }

    bool init() override { return true; }
    bool stop() override { return true; }
    bool shutdown() override { return true; }
    void addPlayerInput(int32_t, const io::PlayerInput&) override {}
    std::string getServerName() override { return "Stand-in"; }
    bool isAiLevel() override { return aiLevel; }
    void destroyObjects(IObject* object) override { removed.push_back(object); }
    void handleProjectileDamage(IObject* projectile, IObject* other, const Vec3*, const Vec3*, const Vec3*,
                                int32_t ownMaterial, int32_t otherMaterial) override
    {
        projectileHits.push_back({projectile, other, ownMaterial, otherMaterial});
    }
    void handleCollisionDamage(IObject* other, IObject* object, const Vec3*, const Vec3*, const Vec3*,
                               int32_t otherMaterial, int32_t ownMaterial) override
    {
        // The other object leads here, the reverse of handleProjectileDamage, and its material
        // leads with it, so each material stays beside its own object.
        collisions.push_back({other, object, otherMaterial, ownMaterial});
    }
    void explosion(const Vec3& center, float radius, int32_t material, float damage, int32_t, IArmor*, int32_t,
                   int32_t, float, IObject* source, float, bool, bool) override
    {
        explosions.push_back({center, radius, material, damage, source});
    }
    bool applyDamage(IObject* object, float damage, int32_t attacker, int32_t, int32_t, const Vec3&, int32_t, bool,
                     bool) override
    {
        // The damage is only noted: hit points are not touched here, and the caller is told false
        // whatever the amount.
        damages.push_back({object, damage, attacker});
        return false;
    }
    bool getDebugDamage() override { return debugDamage; }
    int32_t getGameState() override { return gameState; }
    int32_t getServerDeathCameraType() override { return deathCameraType; }
    double getGameTime() override { return gameTime; }
    bool getUseActiveCombatArea() override { return useCombatArea; }
    CombatArea getActiveCombatArea() override { return combatArea; }
    uint8_t getMaterialToGiveDamage() override { return materialToGiveDamage; }
    void killPlayerInVehicle(IPlayer* player, bool) override { killedInVehicles.push_back(player); }
    void playerAmmunitionGrew(int32_t playerId) override { ammunitionGrew.push_back(playerId); }
    IObject* createObjectOnAllClients(IObjectTemplate* objectTemplate, const Vec3& position, const Vec3&) override
    {
        // A null template and a template that creates nothing both end in null, with no entry in
        // createdOnAllClients.
        IObject* object = objectTemplate != nullptr ? objectTemplate->createObject() : nullptr;
        if (object == nullptr)
            return nullptr;
        // The position is set before init(), so an object that reads its place while initialising
        // finds the final one. The rotation argument is ignored.
        object->setAbsolutePosition(position);
        object->init();
        createdOnAllClients.push_back(object);
        return object;
    }
    bool announceObject(IObject* object) override
    {
        announced.push_back(object);
        return true;
    }
    void withdrawObject(IObject* object) override { withdrawn.push_back(object); }
    bool movePlayerIntoObject(IPlayer* player, IObject* object) override
    {
        movedPlayers.emplace_back(player, object);
        return true;
    }

    bool server = true;
    bool aiLevel = false;
    bool debugDamage = false;
    int32_t gameState = 0;
    int32_t deathCameraType = 0;
    double gameTime = 0.0;
    bool useCombatArea = false;
    CombatArea combatArea;
    uint8_t materialToGiveDamage = 0;
    std::vector<IObject*> removed;
    std::vector<RecordedContact> projectileHits;
    std::vector<RecordedContact> collisions;
    std::vector<RecordedExplosion> explosions;
    std::vector<RecordedDamage> damages;
    std::vector<IPlayer*> killedInVehicles;
    std::vector<int32_t> ammunitionGrew;
    std::vector<IObject*> createdOnAllClients;
    std::vector<IObject*> announced;
    std::vector<IObject*> withdrawn;
    std::vector<std::pair<IPlayer*, IObject*>> movedPlayers;

private:
    // Private, so the object can neither live on the stack nor be deleted directly; it ends
    // through release().
    ~StandInGameObject() override = default;
};

// The stand-in, installed as the current game for the scope.
class StandInGame {
public:
    // The member initialiser has already created m_game. The server flag is set before the game is
    // installed, so the first query through the current game sees the right role.
    explicit StandInGame(bool server = true)
    {
        m_game->server = server;
        setCurrentGame(m_game);
    }
    ~StandInGame()
    {
        // The game is uninstalled before its reference is dropped, so the current game never
        // points at a destroyed object. It is set to null, not to an earlier game, so scopes do
        // not nest.
        setCurrentGame(nullptr);
        m_game->release();
    }
    // A copy would release the same game a second time.
    StandInGame(const StandInGame&) = delete;
    StandInGame& operator=(const StandInGame&) = delete;

    StandInGameObject* operator->() { return m_game; }
    StandInGameObject& operator*() { return *m_game; }

private:
    // Held by the reference that comes with creation and given back once, in the destructor.
    StandInGameObject* m_game = new StandInGameObject();
};

// The program's set-up, installed for the scope: team 1 waits at
// teamPositions[0], team 2 at teamPositions[1].
class StandInSetup final : public IGameSetup {
public:
    // The object registers its own address, so it must stay in place while installed, which is why
    // copying is ruled out. The destructor clears the set-up and does not bring back an earlier
    // one.
    StandInSetup() { setGameSetup(this); }
    ~StandInSetup() { setGameSetup(nullptr); }
    StandInSetup(const StandInSetup&) = delete;
    StandInSetup& operator=(const StandInSetup&) = delete;

    // Team 2 and above read entry 1, everything lower, including 0 and negative teams, reads entry
    // 0, so the index stays in range. The reference points into this object and ends with it.
    const Vec3& getBeforeSpawnCameraPosition(int32_t team) override { return teamPositions[team >= 2 ? 1 : 0]; }

    Vec3 teamPositions[2];
};

} // namespace halvo::test
