/*
 * The game object as the world sees it: the game server or game client that
 * runs the world tick (interface 120000). A server also answers the server
 * interface (120001); a pure client does not, and whatever only the server
 * decides (damage, removal of destroyed objects) does not happen there:
 *
 *     if (IGameServer* server = world::getGameServer())
 *         server->applyDamage(object, 1e10f, -1, -1, -1, Vec3(), -1, false, true);
 *
 * The game installs itself with setCurrentGame while it exists; without one
 * the world runs as a client that is never told anything. Only the
 * operations the world calls are declared so far.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/IBase.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::io {
class PlayerInput;
}

namespace tovi::kov2::world {

class IArmor;

class IGame : public IBase {
public:
    static constexpr uint32_t c_iid = 120000;

    virtual bool init() = 0;
    // Ends the round: takes every player out of its vehicle.
    virtual bool stop() = 0;
    virtual bool shutdown() = 0;
    // One input sample of a local player, queued for the player's next tick.
    virtual void addPlayerInput(int32_t playerId, const io::PlayerInput& input) = 0;
    // The level's AI setting: objects make AI components and portal entries only while it is on.
    virtual bool isAiLevel() = 0;
    // Removes a game object, as when a destroyed object's time has run out.
    virtual void destroyObjects(IObject* object) = 0;
    // A projectile's contact, with the arguments of IObject::handleCollision.
    virtual void handleProjectileDamage(IObject* projectile, IObject* other, const Vec3* velocity, const Vec3* normal,
                                        const Vec3* relativePosition, int32_t ownMaterial, int32_t otherMaterial) = 0;
    // Any other object's contact; other and object, and the two materials, swapped.
    virtual void handleCollisionDamage(IObject* other, IObject* object, const Vec3* velocity, const Vec3* normal,
                                       const Vec3* relativePosition, int32_t otherMaterial, int32_t ownMaterial) = 0;
    // Damages every object with armor within the radius of the centre.
    virtual void explosion(const Vec3& center, float radius, int32_t material, float damage, int32_t attacker,
                           IArmor* sparedArmor, int32_t attackerTeam, int32_t weapon, float force,
                           IObject* ignoredObject, float verticalScale, bool teamKillFlag, bool noStatistics) = 0;

protected:
    ~IGame() = default;
};

class IGameServer : public IGame {
public:
    using ParentInterface = IGame;
    static constexpr uint32_t c_iid = 120001;

    // The path of all direct damage; attacker, team, weapon and value -1 for none.
    // True when a hit indication was sent.
    virtual bool applyDamage(IObject* object, float damage, int32_t attacker, int32_t attackerTeam, int32_t weapon,
                             const Vec3& position, int32_t value, bool kickBackAllowed, bool teamKillsCount) = 0;
    // The server's debugDamage setting: damage is logged before it is dealt.
    virtual bool getDebugDamage() = 0;
    virtual std::string getServerName() = 0;

protected:
    ~IGameServer() = default;
};

constexpr uint32_t c_iidGameClient = 120002;
constexpr uint32_t c_classIdGameServer = 121002;
constexpr uint32_t c_classIdGameClient = 121003;

namespace detail {
inline IGame*& currentGameSlot()
{
    static IGame* game = nullptr;
    return game;
}
} // namespace detail

// The running game, null without one. The game keeps itself alive while installed.
inline IGame* getCurrentGame() { return detail::currentGameSlot(); }
inline void setCurrentGame(IGame* game) { detail::currentGameSlot() = game; }

// The running game's server interface; null on a client or without a game.
inline IGameServer* getGameServer()
{
    IGame* game = getCurrentGame();
    return game != nullptr ? static_cast<IGameServer*>(game->queryInterface(IGameServer::c_iid)) : nullptr;
}

} // namespace tovi::kov2::world
