/*
 * What the spawn screen, the debriefing and the in-game map ask of the
 * running game: the local player and the others, the kits of a team, the
 * spawn groups and the map's bounds, and the player's requests (team, kit,
 * spawn group, suicide). The application answers from its game client or
 * listen server; every answer has a neutral default (no game), so tests
 * override only what they watch:
 *
 *     struct Game : IMenuGame { int getGameState() override { return 1; } };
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
    // World position and forward direction (x, z) of what he controls.
    float x = 0, z = 0, forwardX = 0, forwardZ = 1;
    int score = 0, kills = 0, deaths = 0, ping = 0;
    // Seconds of game time since his medic and repair calls; -1 none.
    float medicCallAge = -1, repairCallAge = -1;
    // The team of the flag he carries (capture the flag), 0 none; where his soldier is.
    int carriedFlagTeam = 0;
    float soldierX = 0, soldierZ = 0;
    // What he controls is an armoured personnel carrier (a kit supply point of its own).
    bool inApc = false;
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
    virtual int getGameState() { return -1; }
    // False without a local player.
    virtual bool getLocalPlayer(MenuPlayer& /*out*/) { return false; }
    // Every player of the game in the player manager's ordered list (best first).
    virtual std::vector<MenuPlayer> getPlayers() { return {}; }
    // False when the team has no kit of that index or its template is missing.
    virtual bool getKitTexts(int /*team*/, int /*kit*/, MenuKitTexts& /*out*/) { return false; }
    // The team of a spawn group; false for no such group.
    virtual bool getSpawnGroupTeam(int /*group*/, int& /*team*/) { return false; }
    virtual std::vector<MenuSpawnPoint> getSpawnPoints(int /*team*/) { return {}; }
    virtual bool getMapBounds(MenuMapBounds& /*out*/) { return false; }
    // The current level's folder ending with "/" ("Levels/Demo/"); empty before a level.
    virtual std::string getLevelPath() { return {}; }
    // The world's size ("console.worldsize"), for a map without bounds.
    virtual float getWorldSize() { return 1024.0f; }
    virtual std::vector<MenuVehicle> getVehicles() { return {}; }
    virtual std::vector<MenuControlPoint> getControlPoints() { return {}; }
    virtual std::vector<MenuObjective> getObjectives() { return {}; }
    virtual std::vector<MenuSupplyDepot> getSupplyDepots() { return {}; }
    virtual std::vector<MenuFlag> getFlags() { return {}; }
    // 1 capture the flag, 2 conquest, 3 team deathmatch, 4 co-op, 5 objectives; 0 without a game.
    virtual int getGamePlayMode() { return 0; }
    // The local control object's sonar and what it reports (the control object
    // itself and removed objects left out); false without a sonar.
    virtual bool getSonarContacts(std::vector<MenuSonarContact>& /*out*/) { return false; }
    // Where an object is now; false when it is gone.
    virtual bool getObjectPosition(int /*id*/, float& /*x*/, float& /*z*/) { return false; }
    virtual bool getRoundResult(MenuRoundResult& /*out*/) { return false; }
    virtual bool getPlayerStatistics(MenuPlayerStatistics& /*out*/) { return false; }

    // Ends a player's medic or repair call (the map's expiry).
    virtual void clearCall(int /*playerId*/, bool /*medic*/) {}

    // Requests; false when there is no game to ask.
    virtual bool requestTeam(int /*team*/) { return false; }
    virtual bool commitSuicide() { return false; }
    virtual bool setKit(int /*kit*/) { return false; }
    // The local player chose the spawn group, with this kit.
    virtual bool chooseSpawnGroup(int /*group*/, int /*kit*/) { return false; }
};

} // namespace tovi::tw
