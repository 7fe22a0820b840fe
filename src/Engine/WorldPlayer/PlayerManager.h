/*
 * The player manager (class 50036, "tovi.kov2.world.PlayerManager.Standard"):
 * the engine singleton world::playerManager that owns the game's players.
 * It creates them by registered player class, gives each the lowest free id
 * (with a new generation of it, for PlayerRef) and a name unique in any
 * letter case, finds them by id and name, keeps the
 * active player (the console's) and the local one (this machine's), parks
 * players by id, ranks them and picks the team for a newcomer. Team, flag C
 * and the ranking keys come from the game's player class (IGamePlayer).
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/NameTable.h"

namespace tovi::kov2::world {

class PlayerManager final : public RefCounted<IPlayerManager> {
public:
    static constexpr uint32_t c_classId = c_classIdPlayerManager;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.PlayerManager.Standard";

    PlayerManager() = default;
    PlayerManager(const PlayerManager&) = delete;
    PlayerManager& operator=(const PlayerManager&) = delete;

    void addPlayer(IPlayer* player) override;
    void removePlayer(IPlayer* player) override;
    IPlayer* getPlayerByName(const std::string& name) override { return m_names.find(name); }
    IPlayer* getPlayerById(int32_t id) override;
    IPlayer* getNextPlayerById(int32_t id) override;
    IPlayer* getLocalPlayer() override { return m_localPlayer; }
    int32_t setLocalPlayerById(int32_t id) override;
    void setLocalPlayer(IPlayer* player) override { m_localPlayer = player; }
    PlayerList& getPlayers() override { return m_players; }
    PlayerList& getRankedPlayers() override;
    void dispatchControlInput(float value, int32_t inputId, int32_t input) override;
    void registerPlayerClass(int32_t classId, const std::string& name) override { m_classes[classId] = name; }
    void listPlayerClasses(PlayerClassList& classes) override;
    const std::string& getPlayerClassName(int32_t classId) override;
    IPlayer* createPlayerByClassName(const std::string& className, const std::string& name, int32_t id) override;
    IPlayer* createPlayer(int32_t classId, const std::string& name, int32_t id) override;
    bool saveAll(const std::string& fileName) override;
    IPlayer* getActivePlayer() override { return m_activePlayer; }
    void setActivePlayer(IPlayer* player) override { m_activePlayer = player; }
    int32_t getPlayerCount() override { return static_cast<int32_t>(m_players.size()); }
    int32_t countPlayersInTeam(int32_t team) override;
    int32_t chooseTeam(float share1, float share2) override;
    bool parkPlayer(int32_t id) override;
    bool unparkPlayer(int32_t id) override;
    bool renamePlayer(IPlayer* player, const std::string& name) override;
    int32_t countPlayersWithoutFlagB() override;
    int32_t countPlayersInTeamWithoutFlagB(int32_t team) override;
    int32_t countPlayingPlayers() override;
    int32_t countPlayingPlayersInTeam(int32_t team) override;
    uint32_t getPlayerGeneration(int32_t id) override;
    // Releases the players it still holds, parked ones too.
    ~PlayerManager() override;

private:
    // The lowest id no player holds.
    int32_t firstFreeId();
    // Counts the players that pass the test.
    template <class Test>
    int32_t countPlayers(Test test);
    // Every change of the id map goes through these, which keep the array.
    void setById(int32_t id, IPlayer* player);
    void eraseById(int32_t id);

    IPlayer* m_activePlayer = nullptr;
    PlayerList m_players;
    PlayerList m_rankedPlayers;
    NameTable<IPlayer> m_names;
    std::map<int32_t, std::string> m_classes;
    std::map<int32_t, IPlayer*> m_byId;
    // The same entries for the low ids that players get, by index: the AI
    // and the server look players up by id many times a frame.
    static constexpr int32_t c_indexedIds = 256;
    std::vector<IPlayer*> m_byIndex = std::vector<IPlayer*>(size_t(c_indexedIds), nullptr);
    std::map<int32_t, IPlayer*> m_parked;
    // The generation of each id a player was added under, and the last one given.
    std::map<int32_t, uint32_t> m_generations;
    uint32_t m_lastGeneration = 0;
    IPlayer* m_localPlayer = nullptr;
};

} // namespace tovi::kov2::world
