/*
 * What the spawn screen, the debriefing and the in-game map ask of the
 * running game: the local player and the others, the kits of a team, the
 * spawn groups and the map's bounds, and the player's requests (team, kit,
 * spawn group, suicide). The application answers from its game client or
 * listen server. Every operation is pure; NoMenuGame answers as no game,
 * and a test's stand-in derives from it and overrides only what it watches:
 *
 *     struct Game : NoMenuGame { int getGameState() override { return 1; } };
 *
 * Values are copies taken at the call: nothing here is kept past a frame.
 * Main thread only.
 */
#pragma once

#include <string>
#include <vector>

namespace tovi::tw {

// A player as the menus see him in this frame.
struct MenuPlayer {
    int id = -1;
    std::string name;
    int team = 0;
    bool alive = false;
    bool ai = false;
    // Kit index (0..4) of his soldier; -1 when his body is not a soldier.
    int soldierKit = -1;
    // The spawn group the server is to place him at (0 none).
    int pendingSpawnGroup = 0;
    // Controls his own soldier (not a vehicle, not a free camera).
    bool onFoot = false;
    // World position and forward direction (x, z) of what he controls; the
    // forward's height and the up direction (x, z) for one that looks
    // straight up or down.
    float x = 0, z = 0, forwardX = 0, forwardZ = 1;
    float forwardY = 0, upX = 0, upZ = 0;
    int score = 0, kills = 0, deaths = 0, ping = 0;
    // Seconds of game time since his medic and repair calls; -1 none.
    float medicCallAge = -1, repairCallAge = -1;
    // The team of the flag he carries (capture the flag), 0 none; where his soldier is.
    int carriedFlagTeam = 0;
    float soldierX = 0, soldierZ = 0;
    // What he controls is an armoured personnel carrier (a kit supply point of its own).
    bool inApc = false;
    // Seconds outside the combat area (whole seconds on a client).
    float timeOutside = 0;
    // A single-player game's lives left to him this round; -1 where none are counted.
    int livesLeft = -1;
};

// A kit template's texts for one kit index of a team.
struct MenuKitTexts {
    std::string icon;
    std::string name;
    std::string activeName;
};

// A spawn group whose spawn point is available.
struct MenuSpawnPoint {
    int group = 0;
    int team = 0;
    float x = 0, z = 0;
};

// The map's placement in the world; absent without bounds from the game.
struct MenuMapBounds {
    float xOffset = 0, zOffset = 0, xExtent = 1, zExtent = 1;
};

// One vehicle as the map shows it.
struct MenuVehicle {
    int objectId = 0;
    // The team the vehicle belongs to (0 none).
    int team = 0;
    float x = 0, z = 0, forwardX = 0, forwardZ = 1;
    // The map icon of its template and its size.
    std::string mapIcon;
    float iconSize = 16;
    // Player ids in seat order; -1 an empty seat.
    std::vector<int> occupants;
    // A free entry point for the local player's team lies within 5 world units of it.
    bool freeEntryNear = false;
};

// A control point: its holder (0 neutral), whether it is a base.
struct MenuControlPoint {
    int team = 0;
    bool base = false;
    float x = 0, z = 0;
    // The template's radius, within which an enemy is near it.
    float radius = 0;
};

// A supply depot: its place, its reach and what it gives (vehicles
// repaired, rounds, health).
struct MenuSupplyDepot {
    float x = 0, z = 0, radius = 0;
    bool repairs = false, reloads = false, heals = false;
};

// A capture-the-flag flag: its team, place and reach; hidden while carried.
struct MenuFlag {
    int team = 0;
    float x = 0, z = 0, radius = 0;
    bool hidden = false;
};

// An object the local control object's sonar reports.
struct MenuSonarContact {
    int objectId = 0;
    float x = 0, z = 0;
};

// A call for artillery: a placed marker of the game's list, where it lies
// and how it faces, who placed it and the seconds left of its life.
struct MenuArtilleryCall {
    int objectId = 0;
    int callerId = -1;
    int team = 0;
    float timeLeft = 0;
    float x = 0, z = 0, forwardX = 0, forwardZ = 1;
};

// An objective of objective mode: its team, place and state (0 to 1).
struct MenuObjective {
    int team = 0;
    bool visible = true;
    float x = 0, z = 0;
    float state = 0;
};

// Round results, the debriefing's source.
struct MenuRoundResult {
    // 0 draw, 1 minor, 2 major, 3 total, 4 none.
    int result = 4;
    int gamePlayMode = 0;
    // A game server runs here: its campaign score, its fraction and the lost flag.
    bool hasServer = false;
    int campaignScore = 0;
    float campaignFraction = 0.0f;
    bool campaignLost = false;
};

// The local player's statistics for a single-player debriefing.
struct MenuPlayerStatistics {
    int bulletsFired = 0;
    int bulletsHit = 0;
    // Destroyed vehicles by row: tanks, airplanes, support vehicles,
    // stationary weapons, carriers, destroyers, battleships, submarines.
    int destroyed[8] = {};
};

class IMenuGame {
public:
    virtual ~IMenuGame() = default;

    // -1 without a game, else the game's state (2 round over, 3 pre-round, 4 paused).
    virtual int getGameState() = 0;
    // False without a local player.
    virtual bool getLocalPlayer(MenuPlayer& out) = 0;
    // Every player of the game in the player manager's ordered list (best first).
    virtual std::vector<MenuPlayer> getPlayers() = 0;
    // False when the team has no kit of that index or its template is missing.
    virtual bool getKitTexts(int team, int kit, MenuKitTexts& out) = 0;
    // The team of a spawn group; false for no such group.
    virtual bool getSpawnGroupTeam(int group, int& team) = 0;
    virtual std::vector<MenuSpawnPoint> getSpawnPoints(int team) = 0;
    virtual bool getMapBounds(MenuMapBounds& out) = 0;
    // The current level's folder ending with "/" ("Levels/Demo/"); empty before a level.
    virtual std::string getLevelPath() = 0;
    // The world's size ("console.worldsize"), for a map without bounds.
    virtual float getWorldSize() = 0;
    virtual std::vector<MenuVehicle> getVehicles() = 0;
    virtual std::vector<MenuControlPoint> getControlPoints() = 0;
    virtual std::vector<MenuObjective> getObjectives() = 0;
    virtual std::vector<MenuSupplyDepot> getSupplyDepots() = 0;
    virtual std::vector<MenuFlag> getFlags() = 0;
    // 1 capture the flag, 2 conquest, 3 team deathmatch, 4 co-op, 5 objectives; 0 without a game.
    virtual int getGamePlayMode() = 0;
    // The local control object's sonar and what it reports (the control object
    // itself and removed objects left out); false without a sonar.
    virtual bool getSonarContacts(std::vector<MenuSonarContact>& out) = 0;
    // Where an object is now; false when it is gone.
    virtual bool getObjectPosition(int id, float& x, float& z) = 0;
    // The local player's seat calls artillery (an artillery position).
    virtual bool canCallArtillery() = 0;
    // The game's artillery calls, newest first; gone markers left out.
    virtual std::vector<MenuArtilleryCall> getArtilleryCalls() = 0;
    // Seconds a player may stay outside the combat area (the server's limit).
    virtual int getDesertionLimit() = 0;
    virtual bool getRoundResult(MenuRoundResult& out) = 0;
    virtual bool getPlayerStatistics(MenuPlayerStatistics& out) = 0;

    // Ends a player's medic or repair call (the map's expiry).
    virtual void clearCall(int playerId, bool medic) = 0;

    // Requests; false when there is no game to ask.
    virtual bool requestTeam(int team) = 0;
    virtual bool commitSuicide() = 0;
    virtual bool setKit(int kit) = 0;
    // The local player chose the spawn group, with this kit.
    virtual bool chooseSpawnGroup(int group, int kit) = 0;
};

// The menus' game of none: no state, no players, nothing on the map, every
// request refused. The stand-in while no game runs; a test's stand-in
// derives from it.
class NoMenuGame : public IMenuGame {
public:
    int getGameState() override { return -1; }
    bool getLocalPlayer(MenuPlayer& /*out*/) override { return false; }
    std::vector<MenuPlayer> getPlayers() override { return {}; }
    bool getKitTexts(int /*team*/, int /*kit*/, MenuKitTexts& /*out*/) override { return false; }
    bool getSpawnGroupTeam(int /*group*/, int& /*team*/) override { return false; }
    std::vector<MenuSpawnPoint> getSpawnPoints(int /*team*/) override { return {}; }
    bool getMapBounds(MenuMapBounds& /*out*/) override { return false; }
    std::string getLevelPath() override { return {}; }
    float getWorldSize() override { return 1024.0f; }
    std::vector<MenuVehicle> getVehicles() override { return {}; }
    std::vector<MenuControlPoint> getControlPoints() override { return {}; }
    std::vector<MenuObjective> getObjectives() override { return {}; }
    std::vector<MenuSupplyDepot> getSupplyDepots() override { return {}; }
    std::vector<MenuFlag> getFlags() override { return {}; }
    int getGamePlayMode() override { return 0; }
    bool getSonarContacts(std::vector<MenuSonarContact>& /*out*/) override { return false; }
    bool getObjectPosition(int /*id*/, float& /*x*/, float& /*z*/) override { return false; }
    bool canCallArtillery() override { return false; }
    std::vector<MenuArtilleryCall> getArtilleryCalls() override { return {}; }
    int getDesertionLimit() override { return 0; }
    bool getRoundResult(MenuRoundResult& /*out*/) override { return false; }
    bool getPlayerStatistics(MenuPlayerStatistics& /*out*/) override { return false; }
    void clearCall(int /*playerId*/, bool /*medic*/) override {}
    bool requestTeam(int /*team*/) override { return false; }
    bool commitSuicide() override { return false; }
    bool setKit(int /*kit*/) override { return false; }
    bool chooseSpawnGroup(int /*group*/, int /*kit*/) override { return false; }
};

} // namespace tovi::tw
