/*
 * HudFrame: what the HUD's per-frame update reads of the running game, as
 * the application gathers it before the update (the world, the players and
 * their objects stay the game's; nothing here is kept past the frame).
 * Tests and benchmarks fill one by hand:
 *
 *     HudFrame frame;
 *     frame.hasPlayer = true; frame.alive = true; frame.roundEndTime = 125; frame.gameClock = 0;
 *     menu.updateHud(dt, 1.0f, frame);
 *
 * Teams are 1 (Axis) and 2 (Allied). Main thread only.
 */
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tovi::tw {

// The held weapon of the soldier: how the HUD counts its ammunition.
enum HudWeaponKind {
    HWKNone = 0,
    HWKHandFireArm = 1,
    // A med pack, explosive pack, mine, repair pack or detonator: rounds are items.
    HWKItem = 2,
    HWKOther = 3,
};

struct HudWeapon {
    int kind = HWKNone;
    // Rounds of each magazine (the first is the loaded one) and the magazine size.
    std::vector<int> magazineRounds;
    int magazineSize = 0;
    float heat = 0.0f;
    float deviation = 0.0f;
    // The template's display values.
    int ammoType = 0;
    std::string ammoIcon, ammoBar, ammoBarFill;
    int ammoBarSize = 0, ammoBarPosX = 0, ammoBarPosY = 0, ammoBarTextPosX = 0, ammoBarTextPosY = 0;
    bool hasMag = false;
    int crossHairType = 0;
    std::string crossHairIcon, scopeIcon, sightIcon;
    bool sniperSight = false;
    // An item's count.
    int itemCount = 0;
    // The held item's template id (-1 none): the HUD tells the five counted items by it.
    int templateId = -1;
};

// One fire arm of a vehicle's weapon list.
struct HudVehicleWeapon {
    std::string templateName;
    std::vector<int> magazineRounds;
    int magazineSize = 0;
    float heat = 0.0f;
    float deviation = 0.0f;
    float reloadTimer = 0.0f, reloadTime = 0.0f;
    float secondTimer = 0.0f, secondTime = 0.0f;
};

// The first gun of the seat for the artillery bar: its axes and place, the
// vehicle body's axes, and the seat template's bar settings in degrees (the
// traverse half-range, the elevation limits, the resting elevation and the
// traverse offset). The target is the placed marker the view looks through.
struct HudArtilleryGun {
    bool present = false;
    float right[3] = {1, 0, 0}, up[3] = {0, 1, 0}, forward[3] = {0, 0, 1};
    float x = 0, z = 0;
    float bodyRight[3] = {1, 0, 0}, bodyUp[3] = {0, 1, 0}, bodyForward[3] = {0, 0, 1};
    float bodyX = 0, bodyZ = 0;
    float halfRange = 100, minElevation = 0, maxElevation = 0, restElevation = 0, traverseOffset = 0;
    bool hasTarget = false;
    float targetX = 0, targetZ = 0;
};

struct HudSeat {
    bool usable = true;
    // -1 empty.
    int occupant = -1;
    int occupantTeam = 0;
    std::string occupantName;
    int iconX = 0, iconY = 0;
};

struct HudControlPoint {
    int team = 0;
    bool unableToChangeTeam = false;
};

struct HudFrame {
    // The game.
    bool hasGame = false;
    int startingGame = -1;
    // 1 running, 2 round over, 3 before the round starts, 4 paused.
    int gameState = 1;
    int gamePlayMode = 2;
    int startPlayerCount = 2;
    int playerCount = 0;
    bool hasMapRect = false;
    float mapX0 = 0, mapZ0 = 0, mapWidth = 1, mapHeight = 1;
    float mapSize = 4096.0f;
    float worldWidth = 4096.0f, worldDepth = 4096.0f;
    double roundEndTime = 0.0;
    double gameClock = 0.0;
    bool singlePlayer = false;
    // The loading screen.
    int loadState = 0;
    bool showLoadingText = false;

    // The score manager: tickets, start tickets, captures, scores, rounds won of teams 1 and 2.
    bool hasScores = false;
    std::array<int, 3> tickets{}, startTickets{}, captures{}, scores{}, roundsWon{};
    std::vector<HudControlPoint> controlPoints;

    // The local player.
    bool hasPlayer = false;
    int playerId = -1;
    int team = 0;
    bool alive = false;
    float secondsToSpawn = 0.0f;
    bool carriesFlag = false;
    float hitIndicationTime = 0.0f;
    int cameraViewMode = 0;
    float posX = 0, posZ = 0;
    // The followed player of a dead player's camera (-1 none).
    int followedPlayer = -1;
    std::string followedName;
    bool followedHasArmour = false;
    float followedHitPoints = 0, followedMaxHitPoints = 0;

    // The controlled object: the soldier or a vehicle.
    bool controlsSoldier = false;
    bool hasSoldier = false;
    // 0 standing, 1 crouching, 2 prone.
    int stance = 0;
    std::string standingIcon, crouchIcon, proneIcon;
    bool mineWarning = false;
    int kit = -1;
    std::string healthBarIcon, healthBarFullIcon;
    std::vector<std::string> weaponIcons;
    bool soldierHasArmour = false;
    float soldierHitPoints = 1, soldierMaxHitPoints = 1;
    HudWeapon weapon;
    float healProgress = -1.0f, repairProgress = -1.0f;
    // The first working active kit part's heat (a rocket pack's); -1 without one.
    float kitPartRecover = -1.0f;
    // The explosive pack (weapon slot 4) beside a held detonator.
    bool hasExplosivePack = false;
    int explosivePackCount = 0, explosivePackMagazineSize = 0;

    bool inVehicle = false;
    int vehicleId = -1;
    bool vehicleHasArmour = false;
    float vehicleHitPoints = 0, vehicleMaxHitPoints = 0, vehicleCriticalDamage = 0;
    std::vector<HudVehicleWeapon> vehicleWeapons;
    std::vector<HudSeat> seats;
    bool hasTurretIcon = false;
    // The vehicle template's category (0 land, 1 sea, 2 air, else none).
    int vehicleCategory = -1;
    // A seat with a depth display (a submarine's): the vehicle's forward and
    // right rows, its depth in the water, its greatest depth (-1 none), the
    // periscope's depth, its oxygen (0..1), the water's depth under it, the
    // depth its floats hold and the display's depth and angle offsets.
    bool hasDepthDisplay = false;
    float vehicleForward[3] = {0, 0, 1}, vehicleRight[3] = {1, 0, 0};
    float depth = 0, vehicleMaxDepth = -1, periscopeDepth = 0, oxygen = 0, waterDepth = 0, wantedDepth = 0;
    float depthOffset = 0, angleOffset = 0;
    float iconLookRotation = 0.0f;
    HudArtilleryGun gun;
    // The engine's heat bar: -1 without a hot engine, else its bar type with the shown value.
    int heatBarType = -1;
    float engineHeat = 0.0f;
};

} // namespace tovi::tw
