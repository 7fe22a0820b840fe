/*
 * Players and the player manager as the engine sees them.
 *
 * A player is a named participant with an id that never changes once set,
 * a flag word (PlayerFlags), and at most one vehicle: the object whose entry
 * point it occupies. The player manager (world::playerManager,
 * WorldManagers.h) creates players by class name, finds them by name and id,
 * and keeps the active player that the console's Player commands act on:
 *
 *     IPlayer* p = world::playerManager->createPlayerByClassName("Player", "Ann", -1);
 *     p->setFlags(c_playerIsAi);                  // becomes an AI player
 *     bool ai = p->testFlags(c_playerIsAi);
 *
 * Players save themselves as console lines through ObjectSaver (IObject.h).
 * The operations keep their fixed order: game classes override them by
 * position.
 */
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <utility>

#include "Engine/Core/IBase.h"

namespace tovi::kov2::io {
class PlayerInput;
}

namespace tovi::kov2::world {

class IObject;
class ICamera;

// Player flags are changed and tested in pairs: setting applies
// flags = (flags | set) & ~clear; a pair tests true when every set bit is
// present and no clear bit is.
struct PlayerFlags {
    uint32_t set;
    uint32_t clear;
};

constexpr PlayerFlags c_playerIsAi = {0x1, 0};
constexpr PlayerFlags c_playerIsNetwork = {0x2, 0};

class IPlayer : public IBase {
public:
    static constexpr uint32_t c_iid = 50150;

    virtual int32_t getClassId() = 0;
    virtual ~IPlayer() = default;
    virtual void setName(const std::string& name) = 0;
    virtual const std::string& getName() const = 0;
    virtual void setFlags(PlayerFlags flags) = 0;
    virtual bool testFlags(PlayerFlags flags) = 0;
    virtual void handleControlInput(float value, int32_t input) = 0;
    // The input id whose control input the manager dispatches to this player.
    virtual int32_t getInputId() = 0;
    virtual void setInputId(int32_t inputId) = 0;
    // Forwards the input to the vehicle, if any.
    virtual void handlePlayerInput(const io::PlayerInput* input, float dt) = 0;
    virtual ICamera* getCamera() = 0;
    virtual IObject* getVehicle() = 0;
    // Leaves the current entry point and enters the object through the entry
    // point found for the input id; false when that fails.
    virtual bool setVehicle(IObject* object, int32_t inputId) = 0;
    virtual int32_t getSeat() = 0;
    virtual int32_t getId() = 0;
    // Stores the id only while it is still -1.
    virtual void setId(int32_t id) = 0;
    virtual void setFlagA(bool on) = 0;
    virtual bool getFlagA() = 0;
    virtual void setFlagB(bool on) = 0;
    virtual bool getFlagB() = 0;
    // The vehicle the player left last by being thrown out of it (an
    // ejection seat's shot) and the game time he left; -1 and 0 until then.
    virtual void setLeftVehicleId(int32_t) {}
    virtual int32_t getLeftVehicleId() { return -1; }
    virtual void setLeftVehicleTime(double) {}
    virtual double getLeftVehicleTime() { return 0.0; }
};

using PlayerList = std::list<IPlayer*>;
// Player classes as (class id, class name), in ascending class id.
using PlayerClassList = std::list<std::pair<int32_t, std::string>>;

class IPlayerManager : public IBase {
public:
    static constexpr uint32_t c_iid = 50035;

    // Appends the player, indexes it by id and name and makes it active.
    virtual void addPlayer(IPlayer* player) = 0;
    // The caller takes over the reference the manager held.
    virtual void removePlayer(IPlayer* player) = 0;
    // Any letter case; null when absent.
    virtual IPlayer* getPlayerByName(const std::string& name) = 0;
    virtual IPlayer* getPlayerById(int32_t id) = 0;
    // The player of the next greater id, wrapping round; null for an unused id.
    virtual IPlayer* getNextPlayerById(int32_t id) = 0;
    virtual IPlayer* getLocalPlayer() = 0;
    virtual int32_t setLocalPlayerById(int32_t id) = 0;
    virtual void setLocalPlayer(IPlayer* player) = 0;
    // In order of addition.
    virtual PlayerList& getPlayers() = 0;
    virtual PlayerList& getRankedPlayers() = 0;
    virtual void dispatchControlInput(float value, int32_t inputId, int32_t input) = 0;
    virtual void registerPlayerClass(int32_t classId, const std::string& name) = 0;
    virtual void listPlayerClasses(PlayerClassList& classes) = 0;
    // "UnknownPlayerClass" for an unregistered id.
    virtual const std::string& getPlayerClassName(int32_t classId) = 0;
    // The first class, by ascending id, whose name begins with the text
    // (any letter case); id -1 takes the lowest free id. Null when nothing
    // was created.
    virtual IPlayer* createPlayerByClassName(const std::string& className, const std::string& name, int32_t id) = 0;
    virtual IPlayer* createPlayer(int32_t classId, const std::string& name, int32_t id) = 0;
    // Writes every player as console lines into the file; false when the
    // file cannot be opened or a player fails to write.
    virtual bool saveAll(const std::string& fileName) = 0;
    // The player the console acts on.
    virtual IPlayer* getActivePlayer() = 0;
    virtual void setActivePlayer(IPlayer* player) = 0;
    virtual int32_t getPlayerCount() = 0;
    virtual int32_t countPlayersInTeam(int32_t team) = 0;
    // The team, 1 or 2, for a new player, from the wanted shares of the two teams.
    virtual int32_t chooseTeam(float share1, float share2) = 0;
    virtual bool parkPlayer(int32_t id) = 0;
    virtual bool unparkPlayer(int32_t id) = 0;
    virtual bool renamePlayer(IPlayer* player, const std::string& name) = 0;
    virtual int32_t countPlayersWithoutFlagB() = 0;
    virtual int32_t countPlayersInTeamWithoutFlagB(int32_t team) = 0;
    virtual int32_t countPlayingPlayers() = 0;
    virtual int32_t countPlayingPlayersInTeam(int32_t team) = 0;
    virtual ~IPlayerManager() = default;
    // A number that changes each time a player is added under the id, so
    // that one kept by id (PlayerRef.h) is not taken for the next player
    // given the same id; 0 for an id no player was added under.
    virtual uint32_t getPlayerGeneration(int32_t) { return 0; }
};

} // namespace tovi::kov2::world
