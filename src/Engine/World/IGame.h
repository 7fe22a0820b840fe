/*
 * The game object as the world sees it: the game server or game client that
 * runs the world tick (interface 120000). A server also answers the server
 * interface (120001); a pure client does not, and whatever only the server
 * decides (damage, removal of destroyed objects) does not happen there:
 *
 *     if (auto* damage = queryInterfaceAs<IServerDamage>(world::getGameServer()))
 *         damage->applyDamage(object, 1e10f, -1, -1, -1, Vec3(), -1, false, true);
 *
 * The game installs itself with setCurrentGame while it exists; without one
 * the world runs as a client that is never told anything. Only the
 * operations the world and the spawn system call are declared so far; the
 * settings the game does not keep yet answer neutral values. What a part of
 * the game answers (damage, object removal, ...) is an interface of its own
 * below, which the game hands out through queryInterface.
 *
 * Also here: the game's players as the world sees them (IGamePlayer, which
 * the game's player class answers) and the program's set-up (IGameSetup,
 * installed with setGameSetup).
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::io {
class PlayerInput;
class NetworkableDescriptor;
} // namespace tovi::kov2::io

namespace tovi::kov2::world {

class IArmor;
class IPlayer;

// The playable rectangle: from (minX, minZ) to (minX + width, minZ + depth).
struct CombatArea {
    float minX = 0.0f;
    float minZ = 0.0f;
    float width = 0.0f;
    float depth = 0.0f;
};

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
    // AI.reset clears it.
    virtual void setIsAiLevel(bool) {}
    // A name for a new player of the team (a bot's, say); empty where the game gives none.
    virtual std::string getRandomName(int32_t) { return std::string(); }
    // The game's state; while it is 4 the death camera ignores its input.
    virtual int32_t getGameState() = 0;
    // The application's pause sets state 4 and restores the old state after.
    virtual void setGameState(int32_t) {}
    // The game clock in seconds (0 when a round is reset); 0 until the game keeps one.
    virtual double getGameTime() { return 0.0; }
    // Whether the playable area is the active combat area rather than the whole terrain.
    virtual bool getUseActiveCombatArea() { return false; }
    // The current level's folder, ending in "/" ("" without a level).
    virtual std::string getGameLevelPath() { return std::string(); }
    virtual CombatArea getActiveCombatArea() { return {}; }
    // A vehicle was destroyed with the player inside: the game kills him (by
    // his id when the vehicle is the one he controls). Nothing until the game keeps rounds.
    virtual void killPlayerInVehicle(IPlayer*, bool /*byId*/) {}
    // The game's own object making (the editors' reloads use it): the
    // template made active, an initialised saveable object of it at the
    // position, rotated by yaw, pitch and roll in degrees; null when none is
    // made.
    virtual IObject* createObject(IObjectTemplate*, const Vec3& /*position*/, const Vec3& /*rotation*/)
    {
        return nullptr;
    }

protected:
    ~IGame() = default;
};

class IGameServer : public IGame {
public:
    using ParentInterface = IGame;
    static constexpr uint32_t c_iid = 120001;

    // The server's debugDamage setting: damage is logged before it is dealt.
    virtual bool getDebugDamage() = 0;
    virtual std::string getServerName() = 0;
    // The death camera: 0 rises above the place of death, 1 rises and turns
    // to the object that caused it; other values hold the view.
    virtual int32_t getServerDeathCameraType() = 0;
    // The terrain material whose ground damages what stays on it; 0 until the server keeps the setting.
    virtual uint8_t getMaterialToGiveDamage() { return 0; }
    // The campaign's running scores and mission number; 0 outside a campaign.
    virtual int32_t getCampaignScores() { return 0; }
    virtual int32_t getMissionNr() { return 0; }
    // A weapon of the player gained rounds (a resupply); the server may tell
    // the player's client. The game's server acts on it, a stand-in need not.
    virtual void playerAmmunitionGrew(int32_t /*playerId*/) {}

protected:
    ~IGameServer() = default;
};

// What the network manager tells a game server of the descriptors it
// registers (Engine/IoNetwork/NetworkManager.h). The server's ghosting
// answers it for the server's connections; a stand-in server need not:
//
//     if (auto* ghosting = queryInterfaceAs<IServerGhosting>(world::getGameServer()))
//         ghosting->onDescriptorRemoved(descriptor);
class IServerGhosting : public IBase {
public:
    static constexpr uint32_t c_iid = 120012;

    // A prioritised descriptor was registered: each connection judges its relevance.
    virtual void onDescriptorAdded(io::NetworkableDescriptor* descriptor) = 0;
    // The descriptor is deleted right after the call.
    virtual void onDescriptorRemoved(io::NetworkableDescriptor* descriptor) = 0;
    // A global descriptor: every connection replicates it always (priority -1).
    virtual void onGlobalDescriptorAdded(io::NetworkableDescriptor* descriptor) = 0;

protected:
    ~IServerGhosting() = default;
};

// What a client's confirmation of a game event sets off on a game server.
// The server's connections answer it; a stand-in server need not.
class IConnectionScope : public IBase {
public:
    static constexpr uint32_t c_iid = 120013;

    // The client knows the object with the network id, so it and its
    // children enter the connection's ghost scope.
    virtual void forceObjectInScope(int32_t connectionId, int32_t networkId) = 0;
    // The client has the round again: ghosting starts for its connection.
    virtual void enableGhosting(int32_t connectionId) = 0;

protected:
    ~IConnectionScope() = default;
};

// The contacts and explosions the world reports to the game: a server deals
// their damage, a client shows a contact's effect. A game without it is
// told nothing; getContactDamage hands out the running game's.
class IContactDamage : public IBase {
public:
    static constexpr uint32_t c_iid = 120014;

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
    ~IContactDamage() = default;
};

// The game's removal of objects (a server's leaves every client too).
class IObjectRemoval : public IBase {
public:
    static constexpr uint32_t c_iid = 120015;

    // Removes a game object, as when a destroyed object's time has run out.
    virtual void destroyObjects(IObject* object) = 0;

protected:
    ~IObjectRemoval() = default;
};

// The path of all direct damage on a server; a stand-in server need not answer it.
class IServerDamage : public IBase {
public:
    static constexpr uint32_t c_iid = 120016;

    // Attacker, team, weapon and value -1 for none. True when a hit indication was sent.
    virtual bool applyDamage(IObject* object, float damage, int32_t attacker, int32_t attackerTeam, int32_t weapon,
                             const Vec3& position, int32_t value, bool kickBackAllowed, bool teamKillsCount) = 0;

protected:
    ~IServerDamage() = default;
};

// Objects a server makes for every client; a stand-in server need not answer it.
class IServerObjects : public IBase {
public:
    static constexpr uint32_t c_iid = 120017;

    // An initialised object of the template at the position, rotated by yaw,
    // pitch and roll in degrees, that every client is told about; null when
    // none is made. Spawn effects (wrecks) make their objects this way.
    virtual IObject* createObjectOnAllClients(IObjectTemplate* objectTemplate, const Vec3& position,
                                              const Vec3& rotation) = 0;
    // An object made here alone that every client is told about from now
    // on, wherever it lies (a placed projectile from a weapon's pool): it
    // gets a network id and the clients make their copy under it. False
    // when it has no network component; true when it is announced already.
    virtual bool announceObject(IObject* object) = 0;
    // An announced object leaves the clients and the network manager, and
    // stays here (a projectile back at rest in its pool).
    virtual void withdrawObject(IObject* object) = 0;

protected:
    ~IServerObjects() = default;
};

// A server's moves of players between objects; a stand-in server need not answer it.
class IServerPlayers : public IBase {
public:
    static constexpr uint32_t c_iid = 120018;

    // The player leaves his vehicle and enters the object (an ejection
    // seat a weapon fired); false when he could not. Both are announced.
    virtual bool movePlayerIntoObject(IPlayer* player, IObject* object) = 0;

protected:
    ~IServerPlayers() = default;
};

// A server's score: what it counts and tells its clients; a stand-in server need not answer it.
class IServerScore : public IBase {
public:
    static constexpr uint32_t c_iid = 120019;

    // A scoring incident: player, score type, the other player (or null), weapon template id, value.
    virtual void scoreEvent(IPlayer* player, int32_t type, IPlayer* other, int32_t weapon, int32_t value) = 0;
    // A flag was picked up by the player or dropped by him.
    virtual void flagHolderChanged(IPlayer* player, bool pickedUp) = 0;

protected:
    ~IServerScore() = default;
};

// A chat message joined from its fragments: a server relays it, a client shows it.
class IChatMessages : public IBase {
public:
    static constexpr uint32_t c_iid = 120020;

    virtual void chatMessage(bool toAll, const std::string& text, int32_t totalLength, int32_t senderId,
                             bool fromServer, bool broadcast) = 0;

protected:
    ~IChatMessages() = default;
};

constexpr uint32_t c_iidGameClient = 120002;
constexpr uint32_t c_classIdGameClient = 121003;
// What the world reads of the game's players beyond IPlayer; the game's
// player class answers it (an interface id of our own).
class IGamePlayer : public IBase {
public:
    static constexpr uint32_t c_iid = 50155;

    // Team 1 or 2; -1 until the player has one.
    virtual int32_t getGameTeam() = 0;
    // Set while the player's soldier lives.
    virtual bool isAlive() = 0;
    // The free camera the player holds; null without one.
    virtual IObject* getFreeCamera() = 0;
    // Counts a player with flag A as playing all the same.
    virtual bool getFlagC() = 0;
    // What the scoreboard ranks by: key 1, then 2 (larger first), then 3
    // (smaller first), then 4 (larger first).
    virtual void getRankingKeys(int32_t& key1, int32_t& key2, int32_t& key3, float& key4) = 0;

protected:
    ~IGamePlayer() = default;
};

// The position (seat) a player occupies as the game's player reads and sets
// it; the game's position classes answer it (an interface id of our own).
class IPositionState : public IBase {
public:
    static constexpr uint32_t c_iid = 0x7e4a1c22;

    // 1 while the position takes mouse-look input.
    virtual int32_t getInputMode() = 0;
    // The state number (0 to 18) and flag the server sends to the clients.
    virtual void getState(int32_t& number, bool& flag) = 0;
    virtual void setState(int32_t number, int32_t reserved, bool flag) = 0;

protected:
    ~IPositionState() = default;
};

// The owner mark of game objects that belong to a player (soldiers, flags).
class IObjectOwnership : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidObjectOwnership;

    // A player id; -1 for none.
    virtual void setOwnerId(int32_t playerId) = 0;

protected:
    ~IObjectOwnership() = default;
};

// The player's game interface; null for null or a player without one.
inline IGamePlayer* asGamePlayer(IBase* player)
{
    return player != nullptr ? static_cast<IGamePlayer*>(player->queryInterface(IGamePlayer::c_iid)) : nullptr;
}

// What the world asks of the program's set-up.
class IGameSetup {
public:
    // Where a team's camera waits before its players spawn (team 1 or 2; a
    // value below 1 counts as 1).
    virtual const Vec3& getBeforeSpawnCameraPosition(int32_t team) = 0;
    // The world's size in x and z (Console.worldsize); 4096 by 4096 until a level sets it.
    virtual Vec2 getWorldSize() { return Vec2(4096.0f, 4096.0f); }
    // The current level's folder, ending with a slash; empty before a level.
    virtual std::string getLevelPath() { return std::string(); }

protected:
    ~IGameSetup() = default;
};

namespace detail {
// The contact interface is looked up once, on installation: contacts come many a frame.
struct CurrentGame {
    IGame* game = nullptr;
    IContactDamage* contactDamage = nullptr;
};
inline CurrentGame& currentGameSlot()
{
    static CurrentGame current;
    return current;
}
} // namespace detail

// The running game, null without one. The game keeps itself alive while installed.
inline IGame* getCurrentGame() { return detail::currentGameSlot().game; }
inline void setCurrentGame(IGame* game)
{
    detail::currentGameSlot() = {game, queryInterfaceAs<IContactDamage>(game)};
}
// The running game's contact interface; null without a game or for one that does not answer it.
inline IContactDamage* getContactDamage() { return detail::currentGameSlot().contactDamage; }

namespace detail {
inline IGameSetup*& gameSetupSlot()
{
    static IGameSetup* setup = nullptr;
    return setup;
}
} // namespace detail

// The program's set-up, null without one; the caller keeps it alive while installed.
inline IGameSetup* getGameSetup() { return detail::gameSetupSlot(); }
inline void setGameSetup(IGameSetup* setup) { detail::gameSetupSlot() = setup; }

// The running game's level folder (light maps and palettes are found there); "" without a game.
inline std::string getCurrentLevelFolder()
{
    IGame* game = getCurrentGame();
    return game != nullptr ? game->getGameLevelPath() : std::string();
}

// The running game's server interface; null on a client or without a game.
inline IGameServer* getGameServer()
{
    IGame* game = getCurrentGame();
    return game != nullptr ? static_cast<IGameServer*>(game->queryInterface(IGameServer::c_iid)) : nullptr;
}

} // namespace tovi::kov2::world
