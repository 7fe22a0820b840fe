/*
 * Fills a HudFrame with one frame's values, read from the world managers, the game and the local
 * player's soldier and vehicle. gatherHudFrame is the entry: it resolves the player, then passes
 * the frame by reference to local helpers that write their own groups of fields and return early
 * when a source is missing. Such fields keep what the caller passed in, so flags like hasScores or
 * gun.present tell whether a group was filled. Control points, seats and vehicle weapons are
 * appended, not replaced, so the frame has to arrive fresh.
 */
#include "TWMainNewRend/HudFrameSource.h"

#include <cmath>

#include "Engine/Geom/ITerrain.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/WorldObjTemplBase/FreeCamera.h"
#include "Engine/WorldObjTemplVehicle/FloatingBundle.h"
#include "Engine/WorldObject/ObjectArmor.h"
#include "TWGame/Game.h"
#include "TWGame/TWPlayer.h"
#include "WorldObjTemplTW/ControlPoint.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/HandFireArms.h"
#include "WorldObjTemplTW/Kit.h"
#include "WorldObjTemplTW/KitPart.h"
#include "WorldObjTemplTW/PlayerControlObject.h"
#include "WorldObjTemplTW/SoldierSettings.h"
#include "WorldObjTemplTW/TWSoldier.h"
#include "WorldObjTemplTW/TWSoldierTemplate.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace hudFrameSourceLocal {

// The explosive pack's slot beside a detonator.
constexpr int32_t c_explosivePackSlot = 4;

// An arm without magazines counts as 0, which keeps front() off an empty vector. Magazines {12,
// 30, 30} give 12.
int firstMagazine(world::FireArms& arms)
{
    const std::vector<int32_t>& magazines = arms.getMagazines();
    return magazines.empty() ? 0 : magazines.front();
}

// Works in two stages: any held item gives a template id and the kind HWKOther, and only a
// FireArms goes on to fill magazines, heat and pictures. With no item in hand the frame is left as
// it came.
void gatherWeapon(world::TWSoldier& soldier, HudFrame& frame)
{
    const int32_t slot = soldier.getActiveItemIndex();
    world::IObject* item = slot >= 0 ? soldier.getItem(slot) : nullptr;
    // A dynamic_cast of a null pointer gives null, so the cast may stand before the test of the
    // item.
    auto* arms = dynamic_cast<world::FireArms*>(item);
    if (item == nullptr)
        return;
    frame.weapon.kind = HWKOther;
    if (item->getTemplate() != nullptr)
        frame.weapon.templateId = item->getTemplate()->getId();
    // Looked up before the return for items that are no fire arms; below it, the pack's count
    // would be lost whenever such an item is in hand.
    if (auto* pack = dynamic_cast<world::FireArms*>(soldier.getItem(c_explosivePackSlot))) {
        frame.hasExplosivePack = true;
        frame.explosivePackCount = firstMagazine(*pack);
        frame.explosivePackMagazineSize = pack->fireArmsTemplate()->m_magSize;
    }
    if (arms == nullptr)
        return;
    const world::FireArmsTemplate* t = arms->fireArmsTemplate();
    HudWeapon& w = frame.weapon;
    w.itemCount = firstMagazine(*arms);
    // Decided by the template's class id. A FireArms of another template class keeps HWKOther but
    // still gets all the fields below.
    w.kind = world::hasTemplateClass(item, world::HandFireArmsTemplate::c_classId) ? HWKHandFireArm : HWKOther;
    // assign replaces the old list, so its first entry agrees with itemCount, both coming from the
    // same magazine.
    w.magazineRounds.assign(arms->getMagazines().begin(), arms->getMagazines().end());
    w.magazineSize = t->m_magSize;
    w.heat = arms->getHeat();
    w.deviation = arms->getDeviation();
    w.ammoType = t->m_hudAmmoType;
    w.ammoIcon = t->m_ammoIcon;
    w.ammoBar = t->m_ammoBar;
    w.ammoBarFill = t->m_ammoBarFill;
    w.ammoBarSize = t->m_ammoBarSize;
    w.ammoBarPosX = t->m_ammoBarPosX;
    w.ammoBarPosY = t->m_ammoBarPosY;
    w.ammoBarTextPosX = t->m_ammoBarTextPosX;
    w.ammoBarTextPosY = t->m_ammoBarTextPosY;
    w.hasMag = t->m_hasMag;
    w.crossHairType = t->m_crossHairType;
    w.crossHairIcon = t->m_crossHairIcon;
    w.scopeIcon = t->m_scopeIcon;
    w.sightIcon = t->m_sightIcon;
    w.sniperSight = t->m_sniperSight;
}

// Scores and control points have separate sources: with a score manager but no object manager,
// hasScores is true while no control point is added.
void gatherScores(HudFrame& frame, Game* game)
{
    if (world::scoreManager == nullptr)
        return;
    frame.hasScores = true;
    // The team number is the array index itself, so the frame's arrays need at least three
    // entries, and entry 0 is not written here.
    for (uint32_t team : {1u, 2u}) {
        world::TeamScore& score = world::scoreManager->getTeamScore(team);
        frame.tickets[team] = score.getTickets();
        frame.captures[team] = score.getCaptures();
        frame.scores[team] = score.getScore();
        frame.roundsWon[team] = score.getRoundsWon();
        // The start value comes from the game, not the score manager. Without a Game it is 0, so a
        // reader that divides by it has to test it first.
        frame.startTickets[team] = game != nullptr ? game->getTeamStartValue(int32_t(team)) : 0;
    }
    if (world::objectManager == nullptr)
        return;
    for (world::IObject* object : world::objectManager->getControlPoints())
        if (auto* point = dynamic_cast<world::ControlPoint*>(object))
            frame.controlPoints.push_back({point->getControlTeam(), point->controlPointTemplate()->m_unableToChangeTeam});
}

// The kit's health bar pictures and its weapons' icons; the soldier's
// medpack and repair work; the first working active kit part's heat.
void gatherKit(world::TWSoldier& soldier, HudFrame& frame)
{
    // Both progress values belong to the soldier, so they are read before the kit lookup and are
    // filled even when he has no kit.
    frame.healProgress = soldier.getHealProgress();
    frame.repairProgress = soldier.getRepairProgress();
    // The first part that is not off wins, not the hottest: parts that are off, on at 0.4 and on
    // at 0.9 give 0.4. With none on, kitPartRecover is not written.
    for (world::ActiveKitPart* part : soldier.getActiveKitParts())
        if (part != nullptr && part->getState() != world::ActiveKitPart::APSOff) {
            frame.kitPartRecover = part->getHeat();
            break;
        }
    // The kit is known by id only. The sign test has to come before the cast, since -1 as uint32_t
    // would ask for object 4294967295.
    world::IObject* kit = world::objectManager != nullptr && soldier.getKitId() >= 0
                              ? world::objectManager->getObjectById(uint32_t(soldier.getKitId()))
                              : nullptr;
    auto* kitTemplate = kit != nullptr ? dynamic_cast<world::KitTemplate*>(kit->getTemplate()) : nullptr;
    if (kitTemplate == nullptr)
        return;
    frame.healthBarIcon = kitTemplate->m_healthBarIcon;
    frame.healthBarFullIcon = kitTemplate->m_healthBarFullIcon;
    frame.weaponIcons = kitTemplate->m_weaponIcons;
}

// A submarine's seat: the boat (the root position) dives, breathes and keeps the limits.
void gatherDepth(world::PlayerControlObject& seat, HudFrame& frame)
{
    if (!seat.isSubPos())
        return;
    // Without a root, or with a root that is no control object, the seat stands in for the boat.
    auto* boat = dynamic_cast<world::PlayerControlObject*>(world::getRootParent(&seat));
    if (boat == nullptr)
        boat = &seat;
    auto* boatTemplate = dynamic_cast<world::PlayerControlObjectTemplate*>(boat->getTemplate());
    if (boatTemplate == nullptr)
        return;
    // Set only after both the boat and its template are known, so the flag vouches for the limits
    // as well as for the live values.
    frame.hasDepthDisplay = true;
    const Mat4& matrix = boat->getAbsoluteMatrix();
    // Row 0 of an object's matrix is its right, row 1 its up and row 2 its forward direction;
    // gatherGun reads the rows the same way.
    const Vec3 ahead = matrix.getRow(2), right = matrix.getRow(0), at = matrix.getTranslation();
    frame.vehicleForward[0] = ahead.x, frame.vehicleForward[1] = ahead.y, frame.vehicleForward[2] = ahead.z;
    frame.vehicleRight[0] = right.x, frame.vehicleRight[1] = right.y, frame.vehicleRight[2] = right.z;
    frame.depth = boat->getDepth();
    frame.vehicleMaxDepth = boatTemplate->m_maxDepth;
    frame.periscopeDepth = boatTemplate->m_periscopeMaxDepth;
    frame.oxygen = boat->getOxygen();
    // This walks the direct children of the object it is given, so it gets the boat and not the
    // seat.
    frame.wantedDepth = floatsWantedDepth(boat);
    frame.depthOffset = boatTemplate->m_submarineHudDepthModifier;
    frame.angleOffset = boatTemplate->m_submarineHudDirModifier;
    // Water surface minus ground height at the boat's x and z: a level of 40 over ground at 12.5
    // gives 27.5. The boat's own depth plays no part.
    if (geom::terrainBase != nullptr)
        frame.waterDepth = geom::terrainBase->getWaterLevel(at.x, at.z) - geom::terrainBase->getHeight(at.x, at.z);
}

// An array parameter is a plain pointer, so the compiler does not check the size: out must have
// room for three floats.
void copyRow(const Vec3& row, float out[3]) { out[0] = row.x, out[1] = row.y, out[2] = row.z; }

// The seat's first gun, the vehicle body it turns on and the seat's bar
// settings (traverse half-range dirBarXScale, elevation limits
// dirBarYScaleMin and dirBarYScaleMax, resting elevation dirBarYScaleBelow,
// traverse offset dirBarRotate); the target is the placed marker the view
// looks through.
void gatherGun(world::PlayerControlObject& seat, Game* game, HudFrame& frame)
{
    // The empty test guards front(), which is undefined on an empty vector.
    world::IObject* gun = seat.getWeapons().empty() ? nullptr : seat.getWeapons().front();
    auto* seatTemplate = dynamic_cast<world::PlayerControlObjectTemplate*>(seat.getTemplate());
    if (gun == nullptr || seatTemplate == nullptr)
        return;
    // A seat without a root is its own body, so the body's axes are filled whenever the gun is
    // present.
    world::IObject* body = world::getRootParent(&seat) != nullptr ? world::getRootParent(&seat) : &seat;
    HudArtilleryGun& out = frame.gun;
    out.present = true;
    const Mat4& g = gun->getAbsoluteMatrix();
    copyRow(g.getRow(0), out.right), copyRow(g.getRow(1), out.up), copyRow(g.getRow(2), out.forward);
    out.x = g.getTranslation().x, out.z = g.getTranslation().z;
    const Mat4& v = body->getAbsoluteMatrix();
    copyRow(v.getRow(0), out.bodyRight), copyRow(v.getRow(1), out.bodyUp), copyRow(v.getRow(2), out.bodyForward);
    out.bodyX = v.getTranslation().x, out.bodyZ = v.getTranslation().z;
    out.halfRange = seatTemplate->m_dirBarXScale;
    out.minElevation = seatTemplate->m_dirBarYScaleMin;
    out.maxElevation = seatTemplate->m_dirBarYScaleMax;
    out.restElevation = seatTemplate->m_dirBarYScaleBelow;
    out.traverseOffset = seatTemplate->m_dirBarRotate;
    // Here 0 also means no target, unlike the kit id in gatherKit, where 0 is looked up.
    world::IObject* target = game != nullptr && game->getCameraTarget() > 0 && world::objectManager != nullptr
                                 ? world::objectManager->getObjectById(uint32_t(game->getCameraTarget()))
                                 : nullptr;
    // An object can still be found by its id after it is marked removed; hasTarget is then not
    // set.
    if (target != nullptr && !target->isRemoved()) {
        out.hasTarget = true;
        out.targetX = target->getAbsolutePosition().x, out.targetZ = target->getAbsolutePosition().z;
    }
}

// The seat the player sits in: its vehicle's positions in id order (their
// occupants, icon places) and its fire arms.
void gatherVehicle(world::IObject* position, Game* twGame, HudFrame& frame)
{
    auto* seat = dynamic_cast<world::PlayerControlObject*>(position);
    if (seat == nullptr)
        return;
    auto* seatTemplate = dynamic_cast<world::PlayerControlObjectTemplate*>(seat->getTemplate());
    // A missing template costs only the category and the turret icon; seats and weapons are still
    // gathered.
    if (seatTemplate != nullptr) {
        frame.vehicleCategory = int(seatTemplate->m_vehicleCategory);
        frame.hasTurretIcon = seatTemplate->m_hasTurretIcon;
    }
    gatherDepth(*seat, frame);
    // Places that are no control objects are skipped, so an index in frame.seats is not a position
    // id: ids 1, 2 and 5 become entries 0, 1 and 2.
    for (const auto& [id, place] : seat->getPositions()) {
        auto* object = dynamic_cast<world::PlayerControlObject*>(place);
        if (object == nullptr)
            continue;
        HudSeat hudSeat;
        if (auto* t = dynamic_cast<world::PlayerControlObjectTemplate*>(object->getTemplate())) {
            hudSeat.iconX = int(t->m_vehicleIconPos.x);
            hudSeat.iconY = int(t->m_vehicleIconPos.y);
        }
        // An empty seat is still added, with the occupant fields at their defaults, so that its
        // icon place is known.
        if (world::IPlayer* occupant = object->getPlayer()) {
            hudSeat.occupant = occupant->getId();
            hudSeat.occupantName = occupant->getName();
            TWPlayer* game = TWPlayer::from(occupant);
            // An occupant who is no TWPlayer gets team 0, which is neither of the two scored
            // teams.
            hudSeat.occupantTeam = game != nullptr ? game->getTeam() : 0;
        }
        frame.seats.push_back(std::move(hudSeat));
    }
    gatherGun(*seat, twGame, frame);
    for (world::IObject* weapon : seat->getWeapons()) {
        auto* arms = dynamic_cast<world::FireArms*>(weapon);
        // gatherGun takes the first weapon of any type, while this list holds fire arms only, so
        // its first entry need not be that gun.
        if (arms == nullptr)
            continue;
        HudVehicleWeapon w;
        w.templateName = arms->getTemplate() != nullptr ? arms->getTemplate()->getName() : std::string();
        w.magazineRounds.assign(arms->getMagazines().begin(), arms->getMagazines().end());
        w.magazineSize = arms->fireArmsTemplate()->m_magSize;
        w.heat = arms->getHeat();
        w.deviation = arms->getDeviation();
        w.reloadTimer = arms->getReloadTimer();
        w.reloadTime = arms->fireArmsTemplate()->m_reloadTime;
        frame.vehicleWeapons.push_back(std::move(w));
    }
}

// The player a dead player's death camera follows: his name and his soldier's health.
void gatherFollowed(TWPlayer& player, HudFrame& frame)
{
    auto* camera = dynamic_cast<world::FreeCamera*>(player.getFreeCamera());
    // -1 stands for nobody: no free camera, or one whose death camera is off, ends in the return
    // below.
    const int32_t id = camera != nullptr && camera->isDeathCameraOn() ? camera->getTargetPlayerId() : -1;
    world::IPlayer* followed = id != -1 && world::playerManager != nullptr ? world::playerManager->getPlayerById(id)
                                                                             : nullptr;
    if (followed == nullptr)
        return;
    // Written only once the player is found, so an id that no longer resolves never reaches the
    // frame.
    frame.followedPlayer = id;
    frame.followedName = followed->getName();
    TWPlayer* mate = TWPlayer::from(followed);
    world::IObject* body = mate != nullptr ? mate->getBodyObject() : nullptr;
    // Health is optional: a followed player without a body or armour still has his name shown.
    if (world::IArmor* armor = body != nullptr ? world::armorOf(body) : nullptr) {
        frame.followedHasArmour = true;
        frame.followedHitPoints = armor->getHitPoints();
        frame.followedMaxHitPoints = armor->getMaxHitPoints();
    }
}

} // namespace hudFrameSourceLocal
} // namespace

using namespace hudFrameSourceLocal;

// Only direct children are searched, and a float without the right physics node is passed over for
// the next one. A dive of -8 gives a wanted depth of 8.
float floatsWantedDepth(world::IObject* vehicle)
{
    for (world::IObject* child = vehicle != nullptr ? vehicle->getFirstChild() : nullptr; child != nullptr;
         child = child->getNextSibling())
        if (dynamic_cast<world::FloatingBundle*>(child) != nullptr)
            if (auto* node = dynamic_cast<world::PhysicsFloatingBundle*>(world::physicsNodeOf(child)))
                return -node->m_dive;
    return 0.0f;
}

bool gatherHudFrame(world::IGame* game, int localPlayerId, HudFrame& frame, float forward[3])
{
    TWPlayer* player = TWPlayer::from(world::playerManager != nullptr ? world::playerManager->getPlayerById(localPlayerId)
                                                                      : nullptr);
    // Set before the player test, so the caller holds a valid unit direction along +z even when
    // the result is false.
    forward[0] = forward[1] = 0.0f;
    forward[2] = 1.0f;
    if (player == nullptr)
        return false;
    // The game may be of another type: hasGame is then true while the state, mode and clock fields
    // are not written.
    auto* twGame = dynamic_cast<Game*>(game);
    frame.hasGame = game != nullptr;
    if (twGame != nullptr) {
        frame.gameState = twGame->getState();
        frame.gamePlayMode = twGame->getGamePlayMode();
        frame.startPlayerCount = twGame->getPlayersNeededToStart();
        frame.roundEndTime = double(twGame->getTimeLimit());
        frame.gameClock = twGame->clock().seconds();
    }
    frame.playerCount = world::playerManager != nullptr ? int(world::playerManager->getPlayers().size()) : 0;
    gatherScores(frame, twGame);

    frame.hasPlayer = true;
    frame.playerId = localPlayerId;
    frame.team = player->getTeam();
    frame.alive = player->isAlive();
    frame.secondsToSpawn = player->getSpawnTimer();
    frame.kit = player->getKit();
    if (!frame.alive)
        gatherFollowed(*player, frame);
    world::ICamera* camera = player->getCamera();
    frame.cameraViewMode = camera != nullptr ? camera->getViewMode() : 0;

    world::IObject* body = player->getBodyObject();
    world::IObject* vehicle = player->getVehicle();
    // The vehicle goes before the body, so position and direction are the vehicle's while the
    // player sits in one.
    world::IObject* controlled = vehicle != nullptr ? vehicle : body;
    if (controlled != nullptr) {
        const Mat4& matrix = controlled->getAbsoluteMatrix();
        frame.posX = matrix.getTranslation().x;
        frame.posZ = matrix.getTranslation().z;
        const Vec3 ahead = matrix.getRow(2);
        forward[0] = ahead.x;
        forward[1] = ahead.y;
        forward[2] = ahead.z;
    }
    // Read from the body even in a vehicle, so the soldier's and the vehicle's hit points can both
    // be filled in one frame.
    if (world::IArmor* armor = body != nullptr ? world::armorOf(body) : nullptr) {
        frame.soldierHasArmour = true;
        frame.soldierHitPoints = armor->getHitPoints();
        frame.soldierMaxHitPoints = armor->getMaxHitPoints();
    }
    // A seat's armour is its vehicle's: the root's when the seat has none.
    world::IArmor* vehicleArmor = vehicle != nullptr ? world::armorOf(vehicle) : nullptr;
    if (vehicleArmor == nullptr && vehicle != nullptr && world::getRootParent(vehicle) != nullptr)
        vehicleArmor = world::armorOf(world::getRootParent(vehicle));
    if (vehicleArmor != nullptr) {
        frame.vehicleHasArmour = true;
        frame.vehicleHitPoints = vehicleArmor->getHitPoints();
        frame.vehicleMaxHitPoints = vehicleArmor->getMaxHitPoints();
        frame.vehicleCriticalDamage = vehicleArmor->getCriticalDamage();
    }
    auto* soldier = dynamic_cast<world::TWSoldier*>(body);
    frame.hasSoldier = soldier != nullptr;
    frame.controlsSoldier = soldier != nullptr && controlled == body;
    // getVehicle may return the body itself. That counts as being on foot: controlsSoldier is true
    // for a soldier and inVehicle false, though vehicleId then holds the body's id.
    frame.inVehicle = vehicle != nullptr && vehicle != body;
    frame.vehicleId = vehicle != nullptr ? int(vehicle->getId()) : -1;
    if (soldier != nullptr) {
        const int32_t stance = soldier->getStance();
        // Any stance other than crouching or lying maps to 0, standing.
        frame.stance = stance == world::c_stanceCrouching ? 1 : stance == world::c_stanceLying ? 2 : 0;
        if (auto* t = dynamic_cast<world::TWSoldierTemplate*>(soldier->getTemplate())) {
            frame.standingIcon = t->m_soldierStandingIcon;
            frame.crouchIcon = t->m_soldierCrouchIcon;
            frame.proneIcon = t->m_soldierProneIcon;
        }
        gatherWeapon(*soldier, frame);
        gatherKit(*soldier, frame);
    }
    // Uses inVehicle rather than a null test, so a body that is its own vehicle adds no seats or
    // vehicle weapons.
    if (frame.inVehicle)
        gatherVehicle(vehicle, twGame, frame);
    return true;
}

} // namespace tovi::tw
