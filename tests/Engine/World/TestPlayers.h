/*
 * Stand-ins for players and the player manager: a player that keeps what it
 * is given (with the game's team, alive flag, flags A and B and free
 * camera), and a manager that creates such players by class name as the
 * real manager does (prefix match in ascending class id, lowest free id,
 * refused duplicate names) and records the files it is asked to save into.
 * Their owners delete them; reference counts only count.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/StringUtil.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"

namespace halvo::test {

using namespace tovi::kov2;
using namespace tovi::kov2::world;

// Gives tests players whose state can be set and read directly, and a manager that links them by
// name and id. Creation goes from class name to class id, then to a free id and a duplicate-name
// check; the new player is then owned by one container, linked in another and made active. A
// refused duplicate leaves no active player. The last class points the global playerManager at
// such a manager and restores the earlier pointer when it is destroyed. Several manager operations
// are fixed answers that ignore their arguments.
class StandInPlayer final : public IPlayer, public IGamePlayer {
public:
    explicit StandInPlayer(std::string name = std::string(), int32_t classId = 50151)
        : m_name(std::move(name)), m_classId(classId)
    {
    }

    int addRef() override { return ++refs; }
    int release() override { return --refs; }
    IBase* queryInterface(uint32_t iid) override
    {
        // The cast picks which base's pointer is handed out. A query for IBase goes through
        // IPlayer, so it gives the same pointer as a query for IPlayer. No reference is added
        // here.
        if (iid == IGamePlayer::c_iid)
            return static_cast<IGamePlayer*>(this);
        return iid == IBase::c_iid || iid == IPlayer::c_iid ? static_cast<IPlayer*>(this) : nullptr;
    }
    int32_t getClassId() override { return m_classId; }
    void setName(const std::string& name) override { m_name = name; }
    const std::string& getName() const override { return m_name; }
    // Setting comes before clearing, so a bit named in both masks ends up clear. With flags 0x1,
    // set 0x2 and clear 0x1 the result is 0x2.
    void setFlags(PlayerFlags pair) override { flags = (flags | pair.set) & ~pair.clear; }
    // Passes when all bits of set are present and none of clear are; a pair of two zero masks
    // passes for any flags.
    bool testFlags(PlayerFlags pair) override { return (flags & pair.set) == pair.set && (flags & pair.clear) == 0; }
    void handleControlInput(float, int32_t) override {}
    int32_t getInputId() override { return 0; }
    void setInputId(int32_t) override {}
    void handlePlayerInput(const io::PlayerInput*, float) override {}
    ICamera* getCamera() override { return camera; }
    IObject* getVehicle() override { return vehicle; }
    // Records the call; enters the object when acceptsVehicle is set.
    bool setVehicle(IObject* object, int32_t inputId) override
    {
        // Recorded before the decision, so a test also sees the calls that are refused. A refusal
        // leaves the current vehicle as it was.
        vehicleCalls.push_back({object, inputId});
        if (!acceptsVehicle)
            return false;
        vehicle = object;
        return true;
    }
    int32_t getSeat() override { return -1; }
    int32_t getId() override { return m_id; }
    void setId(int32_t id) override
    {
        // The first id other than -1 stays for good; later calls are ignored.
        if (m_id == -1)
            m_id = id;
    }
    void setFlagA(bool on) override { flagA = on; }
    bool getFlagA() override { return flagA; }
    void setFlagB(bool on) override { flagB = on; }
    bool getFlagB() override { return flagB; }
    int32_t getGameTeam() override { return gameTeam; }
    bool isAlive() override { return alive; }
    IObject* getFreeCamera() override { return freeCamera; }
    bool getFlagC() override { return false; }
    void getRankingKeys(int32_t& key1, int32_t& key2, int32_t& key3, float& key4) override
    {
        // Equal keys for all players, so these values rank nobody above anybody else.
        key1 = key2 = key3 = 0;
        key4 = 0.0f;
    }

    struct VehicleCall {
        IObject* object;
        int32_t inputId;
    };

    int refs = 1;
    uint32_t flags = 0;
    bool flagA = false;
    bool flagB = false;
    int32_t gameTeam = -1;
    bool alive = false;
    IObject* freeCamera = nullptr;
    ICamera* camera = nullptr;
    IObject* vehicle = nullptr;
    bool acceptsVehicle = true;
    std::vector<VehicleCall> vehicleCalls;

private:
    std::string m_name;
    int32_t m_classId;
    int32_t m_id = -1;
};

class StandInPlayerManager final : public IPlayerManager {
public:
    int addRef() override { return ++refs; }
    int release() override { return --refs; }
    IBase* queryInterface(uint32_t iid) override
    {
        return iid == IBase::c_iid || iid == IPlayerManager::c_iid ? this : nullptr;
    }

    void addPlayer(IPlayer* player) override
    {
        // The newest player becomes the active one. Neither the name nor the id is checked here,
        // and ownership stays with the caller.
        m_players.push_back(player);
        m_active = player;
    }
    void removePlayer(IPlayer* player) override
    {
        // Unlinks without deleting: a player made by createPlayer lives on in m_owned, so pointers
        // a test holds remain valid.
        m_players.remove(player);
        if (m_active == player)
            m_active = nullptr;
    }
    IPlayer* getPlayerByName(const std::string& name) override
    {
        for (IPlayer* player : m_players)
            if (equalsNoCase(player->getName(), name))
                return player;
        return nullptr;
    }
    IPlayer* getPlayerById(int32_t id) override
    {
        for (IPlayer* player : m_players)
            if (player->getId() == id)
                return player;
        return nullptr;
    }
    IPlayer* getNextPlayerById(int32_t) override { return nullptr; }
    IPlayer* getLocalPlayer() override { return local; }
    int32_t setLocalPlayerById(int32_t) override { return 0; }
    void setLocalPlayer(IPlayer*) override {}
    PlayerList& getPlayers() override { return m_players; }
    // The same list as getPlayers, in order of addition and not sorted by rank.
    PlayerList& getRankedPlayers() override { return m_players; }
    void dispatchControlInput(float, int32_t, int32_t) override {}
    void registerPlayerClass(int32_t classId, const std::string& name) override { m_classes[classId] = name; }
    void listPlayerClasses(PlayerClassList& classes) override
    {
        // Appends to what the caller passes in; the map's key order makes the entries ascend by
        // class id.
        for (const auto& entry : m_classes)
            classes.emplace_back(entry.first, entry.second);
    }
    const std::string& getPlayerClassName(int32_t classId) override
    {
        // Static because the method returns a reference, which must outlive the call.
        static const std::string unknown = "UnknownPlayerClass";
        auto it = m_classes.find(classId);
        return it != m_classes.end() ? it->second : unknown;
    }
    IPlayer* createPlayerByClassName(const std::string& className, const std::string& name, int32_t id) override
    {
        // The registered name must begin with the given text, so "twp" finds "TWPlayer". When no
        // class fits, createPlayer is not reached and the active player stays.
        for (const auto& entry : m_classes)
            if (startsWithNoCase(entry.second, className))
                return createPlayer(entry.first, name, id);
        return nullptr;
    }
    IPlayer* createPlayer(int32_t classId, const std::string& name, int32_t id) override
    {
        // A negative id starts at 0, and a taken id moves up to the next free one. With ids 0 and
        // 1 in use, -1 goes to 0, 1 and then 2.
        while (id < 0 || getPlayerById(id) != nullptr)
            id = id < 0 ? 0 : id + 1;
        // Checked before anything is made, so a refusal adds no player but does clear the active
        // one.
        if (getPlayerByName(name) != nullptr) {
            m_active = nullptr;
            return nullptr;
        }
        // Held by pointer, so growth of the vector does not move players that m_players and tests
        // point to.
        m_owned.push_back(std::make_unique<StandInPlayer>(name, classId));
        StandInPlayer* player = m_owned.back().get();
        player->setId(id);
        addPlayer(player);
        return player;
    }
    bool saveAll(const std::string& fileName) override
    {
        // The name is kept even when saveResult makes the call fail; no file is written.
        savedFiles.push_back(fileName);
        return saveResult;
    }
    IPlayer* getActivePlayer() override { return m_active; }
    void setActivePlayer(IPlayer* player) override { m_active = player; }
    int32_t getPlayerCount() override { return static_cast<int32_t>(m_players.size()); }
    int32_t countPlayersInTeam(int32_t) override { return 0; }
    int32_t chooseTeam(float, float) override { return 1; }
    bool parkPlayer(int32_t) override { return false; }
    bool unparkPlayer(int32_t) override { return false; }
    bool renamePlayer(IPlayer*, const std::string&) override { return false; }
    int32_t countPlayersWithoutFlagB() override { return 0; }
    int32_t countPlayersInTeamWithoutFlagB(int32_t) override { return 0; }
    int32_t countPlayingPlayers() override { return 0; }
    int32_t countPlayingPlayersInTeam(int32_t) override { return 0; }

    // The created player of that name, as its stand-in class.
    StandInPlayer* player(const std::string& name) { return static_cast<StandInPlayer*>(getPlayerByName(name)); }

    int refs = 1;
    std::vector<std::string> savedFiles;
    bool saveResult = true;
    // What getLocalPlayer answers; none unless a test sets one.
    IPlayer* local = nullptr;

private:
    std::map<int32_t, std::string> m_classes;
    // Plain links without ownership, which may include players that were passed to addPlayer from
    // outside.
    PlayerList m_players;
    std::vector<std::unique_ptr<StandInPlayer>> m_owned;
    IPlayer* m_active = nullptr;
};

// Installs the manager as world::playerManager for its lifetime.
class InstalledPlayerManager {
public:
    // The member manager is fully built before its address is published, and the destructor
    // restores the old pointer before the manager is destroyed.
    InstalledPlayerManager() : m_saved(playerManager) { playerManager = &manager; }
    ~InstalledPlayerManager() { playerManager = m_saved; }
    InstalledPlayerManager(const InstalledPlayerManager&) = delete;
    InstalledPlayerManager& operator=(const InstalledPlayerManager&) = delete;

    StandInPlayerManager manager;

private:
    IPlayerManager* m_saved;
};

} // namespace halvo::test
