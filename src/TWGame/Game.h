/*
 * Game: the shared base of the game server and game client objects. It keeps
 * what both sides hold (round state, play mode, kits, team skins, combat
 * area, remote administration, name lists, votes, queued player input) and
 * answers the operations neither side replaces. A concrete game derives from
 * it, answers queryInterface (1 and 120000 with itself) and provides the
 * pure operations:
 *
 *     game->setKit(1, 3, "US_Medic");           // stored under key 259
 *     std::string maps = game->listMaps();      // "Map:0 'Demo' Mod:Halvo GPM:GPM_CQ\n"
 *
 * Operations only the old single-object design used log an Error and return
 * their fixed value.
 */
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "Engine/Io/Input.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/ObjectRef.h"
#include "TWGame/GameClock.h"
#include "TWGame/GameStatistics.h"

namespace tovi::tw {

// The checksum step over one template name: b = (b + c) % 255 per signed character.
uint8_t templateNameChecksum(uint8_t seed, const std::string& name);
// The checksum over the names of all loaded templates in the manager's order (0 without a manager).
uint8_t templateChecksum();
// Writes levelPath + "PreCache.con": one create and delete per template the
// network manager precaches; false when the file cannot be written in full.
bool writePrecache(const std::string& levelPath);

class Game : public kov2::world::IGame {
public:
    using IObject = kov2::world::IObject;
    using IPlayer = kov2::world::IPlayer;
    using Vec3 = kov2::Vec3;

    static constexpr size_t c_voteTableSize = 256;
    static constexpr size_t c_maxRemoteAdminPassword = 8;
    // The version server and client compare when a client connects.
    static constexpr uint32_t c_gameVersion = 1600;

    Game();
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool init() override;
    virtual bool startLevel() { return true; }
    bool stop() override;
    bool shutdown() override { return true; }
    virtual int32_t createPlayer();
    virtual IPlayer* getPlayer(int32_t playerId);
    virtual void update(int32_t sampleCount, float tickLength);
    void addPlayerInput(int32_t playerId, const kov2::io::PlayerInput& input) override;

    virtual void setSpawnGroup(IPlayer* player, int32_t group);
    // The first skin given for a team stays.
    virtual void setTeamSkin(int32_t team, const std::string& templateName);
    // Empty (and a Warning) for a team without one.
    virtual std::string getTeamSkin(int32_t team);
    // The soldier template of each team.
    const std::map<int32_t, std::string>& getTeamSkins() const { return m_teamSkins; }
    virtual bool enterVehicle() { return false; }
    virtual bool exitVehicle() { return false; }
    virtual int32_t getState() { return m_gameState; }
    virtual int32_t setState(int32_t state)
    {
        m_gameState = state;
        return state;
    }
    int32_t getGameState() override { return getState(); }
    void setGameState(int32_t state) override { setState(state); }
    std::string getGameLevelPath() override = 0;
    virtual int32_t setGamePlayMode(int32_t mode)
    {
        m_gamePlayMode = mode;
        return mode;
    }
    virtual int32_t getGamePlayMode() { return m_gamePlayMode; }
    // The artillery calls (placed markers): listed once, newest first; a
    // projectile freed without leaving the list is left out. One the local
    // player fired is his call for artillery, which the installed handler
    // announces.
    virtual void addProjectile(IObject* projectile, int32_t firingPlayerId);
    virtual void removeProjectile(IObject* projectile);
    virtual std::list<IObject*> getProjectiles();
    // A placed camera joins the list once, in the order placed; one the local
    // player placed is his call for artillery, which the installed handler
    // announces. The owner is the id of the player who placed it.
    virtual void addCamera(IObject* camera, int32_t ownerPlayerId);
    // The live placed cameras in the order added; freed ones drop out.
    std::list<IObject*> getCameras();
    // The placed camera the local view looks through: its object id, -1 for none.
    void setCameraTarget(int32_t cameraId) { m_cameraTargetId = cameraId; }
    int32_t getCameraTarget() const { return m_cameraTargetId; }
    virtual const std::map<uint32_t, std::string>& getKits() { return m_kits; }
    virtual std::string listPlayers();
    virtual void enableScope(int32_t);
    virtual int32_t getSharedCounter() { return m_sharedCounter; }
    // Seconds a player may stay outside the combat area before it hurts
    // (the desertion warning's limit): the server's, sent to its clients.
    virtual void setDesertionLimit(uint8_t seconds) { m_desertionLimit = seconds; }
    virtual uint8_t getDesertionLimit() { return m_desertionLimit; }
    void setIsAiLevel(bool aiLevel) override { m_aiLevel = aiLevel; }
    bool isAiLevel() override { return m_aiLevel; }
    virtual bool killPlayerById(int32_t playerId) { return getPlayer(playerId) != nullptr; }
    virtual void setUseActiveCombatArea(bool use) { m_useActiveCombatArea = use; }
    bool getUseActiveCombatArea() override { return m_useActiveCombatArea; }
    // Also turns the use of the combat area on.
    virtual void setActiveCombatArea(float x1, float y1, float x2, float y2);
    virtual void getActiveCombatArea(float& x1, float& y1, float& x2, float& y2);
    kov2::world::CombatArea getActiveCombatArea() override;
    // What the statistics overlays read; null for a game without a transport.
    virtual GameStatistics* statistics() { return nullptr; }
    virtual float getMaxNameTagDistance() { return m_maxNameTagDistance; }
    virtual float getMaxNameTagDistanceScope() { return m_maxNameTagDistanceScope; }
    // Refused (false, nothing changed) above 8 characters; else the game and
    // the application both keep it and switch remote administration on.
    virtual bool enableRemoteAdmin(const std::string& password);
    virtual void disableRemoteAdmin();
    virtual std::string getRemoteAdminPassword() { return m_remoteAdminPassword; }
    virtual bool isRemoteAdminEnabled() { return m_remoteAdminEnabled; }
    virtual std::string listMaps();
    virtual void selectKit(int32_t, int32_t);
    virtual void addFirstNameOnTeam(int32_t team, const std::string& name);
    virtual void addSecondNameOnTeam(int32_t team, const std::string& name);
    // A name no player has yet, from the team's name lists or "Player", "Player2" ...
    std::string getRandomName(int32_t team) override;
    virtual void setRandomNames(bool on) { m_randomNames = on; }
    virtual bool getRandomNames() { return m_randomNames; }
    virtual int32_t getTeamStartValue(int32_t team);
    virtual int32_t getPlayersNeededToStart() { return m_playersNeededToStart; }
    virtual bool isStartConditionMet() { return m_startConditionMet; }
    virtual int32_t setMaxNrOfPlayers(int32_t count)
    {
        m_maxNrOfPlayers = count;
        return count;
    }
    virtual int32_t getMaxNrOfPlayers() { return m_maxNrOfPlayers; }
    // The console's rename of the local player; a game without players of its own renames nobody.
    virtual bool changePlayerName(const std::string&) { return false; }
    virtual int32_t setTimeLimit(int32_t limit)
    {
        m_timeLimit = limit;
        return limit;
    }
    virtual int32_t getTimeLimit() { return m_timeLimit; }
    virtual void setReconnectPassword(const std::string& password) { m_reconnectPassword = password; }
    virtual std::string getReconnectPassword() { return m_reconnectPassword; }
    virtual void printMessage(const std::string& text) = 0;
    virtual int32_t createAIPlayer();
    virtual int32_t createUnspawnedAIPlayer();
    virtual bool simulateFrame(float stepTime);
    virtual bool spawnPlayer(IPlayer* player);
    virtual bool spawnPlayerById(int32_t playerId);
    // The first template name given for a team and kit stays.
    virtual void setKit(int32_t team, int32_t kit, const std::string& templateName);

    // Loads a level: levelPath is the level's folder ending in "/", modeScript
    // the play mode's script in it ("conquest.con", ...), modeWord "host" on
    // the server and "join" on a client. A missing script is warned about and
    // the load goes on.
    virtual bool loadLevel(const std::string& levelPath, const std::string& modeScript, const std::string& modeWord);

    // ---- objects and level loading ----
    // The item's pick-up and drop; 0 for an object that is no item.
    virtual int32_t pickUp(IObject* item, IPlayer* player, IObject* soldier);
    virtual int32_t drop(IObject* item, IPlayer* player, IObject* soldier);
    // An initialised object of the template at the position, rotated by yaw,
    // pitch and roll in degrees; null when the template makes none.
    IObject* createObject(kov2::world::IObjectTemplate* objectTemplate, const Vec3& position,
                          const Vec3& rotation) override;
    // createObject of the template of that name; false when none was made.
    virtual bool spawnObjectAt(const std::string& templateName, const Vec3& position, const Vec3& rotation);
    // Empties the created-objects list, fills it with count initialised
    // objects of the template (a weapon's projectile pool) and returns it.
    virtual std::list<IObject*>& createObjects(kov2::world::IObjectTemplate* objectTemplate, int32_t count);
    // An object seen only here (effects): its up axis along direction. Null
    // on a dedicated server and without a template.
    virtual IObject* createLocalObject(const Vec3& position, kov2::world::IObjectTemplate* objectTemplate,
                                       const Vec3& direction);
    // Runs every ".con" script under the folder once, in case-insensitive
    // order; scripts in "ai" folders only on AI levels, outside the content checksum.
    void loadAllConFiles(const std::string& folder);
    // Soldiers of both team skins, the kits and the object spawners, loaded ahead of play.
    void preCacheStuff();
    float getLevelLoadStartTime() const { return m_levelLoadStartTime; }
    // Stores the name as the player's spawn template; false without that player.
    virtual bool spawnTemplateName(int32_t playerId, const std::string& templateName);

    void setSpawnAtCameraPosition(bool on) { m_spawnAtCameraPosition = on; }
    bool getSpawnAtCameraPosition() const { return m_spawnAtCameraPosition; }
    // While set, a player's use key enters and leaves vehicles from his own
    // free camera too (a developer switch; off in every new game).
    void setDebugFreeCameraEnter(bool on) { m_debugFreeCameraEnter = on; }
    bool getDebugFreeCameraEnter() const { return m_debugFreeCameraEnter; }

    // Team number AND 0xFFFFFF times 256 plus the kit number.
    static uint32_t kitKey(int32_t team, int32_t kit);
    // Votes per map-list entry and the two counters per player; ids outside 0 to 255 are ignored.
    void addMapVote(int32_t entry);
    uint8_t getMapVotes(int32_t entry) const;
    void setPlayerVotes(int32_t playerId, uint8_t first, uint8_t second);
    int32_t getPlayerVotes(int32_t playerId) const;
    // Opens an input queue for a player (players coming and going).
    void openInputQueue(int32_t playerId) { m_playerInputs[playerId]; }
    void closeInputQueue(int32_t playerId) { m_playerInputs.erase(playerId); }
    const std::list<kov2::io::PlayerInput>* getInputQueue(int32_t playerId) const;

    // The game's clock: the server advances it, a client follows the server's.
    GameClock& clock() { return m_clock; }
    const GameClock& clock() const { return m_clock; }

protected:
    static bool validVoteIndex(int32_t index) { return index >= 0 && size_t(index) < c_voteTableSize; }
    bool isPlayerNameUsed(const std::string& name);
    std::string pickListedName(int32_t team);

    int32_t m_cameraTargetId = -1;
    int32_t m_gamePlayMode = 1;
    int32_t m_maxNrOfPlayers = 0;
    float m_levelLoadStartTime = 0.0f;
    std::map<int32_t, std::list<kov2::io::PlayerInput>> m_playerInputs;
    std::map<int32_t, std::string> m_teamSkins;
    std::map<uint32_t, std::string> m_kits;
    std::list<kov2::world::ObjectRef> m_projectiles;
    std::list<kov2::world::ObjectRef> m_cameras;
    bool m_aiLevel = false;
    bool m_spawnAtCameraPosition = false;
    bool m_debugFreeCameraEnter = false;
    bool m_useActiveCombatArea = false;
    float m_activeCombatArea[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_maxNameTagDistance = 50.0f;
    float m_maxNameTagDistanceScope = 300.0f;
    std::string m_remoteAdminPassword;
    bool m_remoteAdminEnabled = false;
    std::vector<std::string> m_firstNames[2];
    std::vector<std::string> m_secondNames[2];
    bool m_randomNames = false;
    int32_t m_teamStartValues[2] = {0, 0};
    int32_t m_playersNeededToStart = 2;
    bool m_startConditionMet = false;
    uint8_t m_desertionLimit = 0;
    int32_t m_sharedCounter = 0;
    std::list<IObject*> m_createdObjects;
    int32_t m_timeLimit = 0;
    std::string m_reconnectPassword;
    int32_t m_gameState = 0;
    std::array<uint8_t, c_voteTableSize> m_mapVotes{};
    std::array<uint8_t, c_voteTableSize> m_playerVotesA{};
    std::array<uint8_t, c_voteTableSize> m_playerVotesB{};
    GameClock m_clock;
};

// The menus' announcement of a call for artillery (the local player placed a
// camera). The application installs it; without one nothing is announced.
using ArtilleryCallHandler = void (*)();
void setArtilleryCallHandler(ArtilleryCallHandler handler);

// The statistics view of the game; null between games and for a game without one.
inline GameStatistics* statisticsOf(kov2::world::IGame* game)
{
    auto* own = dynamic_cast<Game*>(game);
    return own != nullptr ? own->statistics() : nullptr;
}

} // namespace tovi::tw
