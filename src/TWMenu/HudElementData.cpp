/*
 * Turns the game's HUD state for a frame into named values that the menu's nodes read. Each
 * element's registerData publishes its members under a path once, after attach has set m_system;
 * from then on updates simply write the members, so an element must stay at its address while it
 * is registered. Strings are the exception and go through setText. SoldierHud::update and
 * VehicleHud::update also fill ammo, cross hair and heat elements that these two classes neither
 * attach nor register themselves.
 */
#include "TWMenu/HudElementData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "TWMenu/MenuMapNode.h"
#include "TwLumo/NumberData.h"
#include "TwLumo/TwHud.h"

namespace tovi::tw {

namespace {
namespace hudElementDataLocal {

// The buffer holds 47 characters and snprintf cuts off anything longer, so keep patterns short.
// Callers pass index + 1, as the names count from 1.
std::string numbered(const char* pattern, int n)
{
    char name[48];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// The share of the reload still to run: the reload timer's, else the second timer's.
float reloadShare(const HudVehicleWeapon& weapon)
{
    // A timer at 0.1 or less counts as finished, and the test of the full time prevents a division
    // by zero. One second left of four gives 0.25, which VehicleHud::update turns into a bar of
    // 0.75.
    if (weapon.reloadTimer > 0.1f && weapon.reloadTime > 0.0f)
        return weapon.reloadTimer / weapon.reloadTime;
    if (weapon.secondTimer > 0.1f && weapon.secondTime > 0.0f)
        return weapon.secondTimer / weapon.secondTime;
    return 0.0f;
}

constexpr float c_pi = 3.14159265358979f;

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The angle of an axis off the plane through the reference's perpendicular
// (acos of the dot product less a quarter turn), folded to the far side
// when the gun looks backwards; in degrees.
float gunAngle(float dotProduct, bool backwards)
{
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN,
    // hence the clamp. A dot product of -0.5 gives 120 - 90 = 30 degrees.
    float angle = std::acos(std::clamp(dotProduct, -1.0f, 1.0f)) - c_pi / 2;
    // The fold mirrors the angle about the quarter turn: 30 becomes 150 and -30 becomes -150. An
    // angle of exactly 0 has no side to fold to and stays 0.
    if (backwards)
        angle = (angle > 0 ? c_pi : angle < 0 ? -c_pi : 0.0f) - angle;
    return angle * 180.0f / c_pi;
}

// A direction on the ground, of unit length; false for none.
bool flatten(float x, float z, float& outX, float& outZ)
{
    const float length = std::sqrt(x * x + z * z);
    // Written as a negated comparison so that NaN fails too, not just zero. The outputs are left
    // untouched on failure.
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    outX = x / length, outZ = z / length;
    return true;
}

} // namespace hudElementDataLocal
} // namespace

using namespace hudElementDataLocal;

bool HudText::registerAt(lumo::System* system, const char* name, const char* path)
{
    data = registerStringData(system, value, name, path);
    return data != nullptr;
}

bool HudText::set(lumo::System* system, const std::string& text)
{
    // An unchanged text stops here and its data object is not touched, so callers may set the same
    // text every frame. The result tells whether it changed.
    if (text == value)
        return false;
    // The value is kept even before registration; registerAt then publishes whatever is stored.
    value = text;
    if (data != nullptr && system != nullptr)
        setDataText(system, data, text);
    return true;
}

bool HudElement::addFloat(float* member, const char* name, const char* path)
{
    // The data object gets the member's address, which is why setters such as setDeviation can
    // assign the float and notify nobody.
    auto* data = new (std::nothrow) lumo::FloatRefData(member, name);
    if (data == nullptr) {
        reportRegisterFailure(name, path);
        return false;
    }
    m_system->registerObject(data, path);
    return true;
}

bool PrimaryAmmo::registerData()
{
    // The chain stops at the first failure; values registered before it stay registered.
    return addInt(&m_primaryAmmo, "PrimaryAmmo", "Ammo") && addInt(&m_maxPrimaryAmmo, "MaxPrimaryAmmo", "Ammo") &&
           addInt(&m_primaryMag, "PrimaryMag", "Ammo");
}

void PrimaryAmmo::set(const AmmoCount& count)
{
    m_primaryAmmo = count.ammo;
    m_maxPrimaryAmmo = count.maximum;
    m_primaryMag = count.magazines;
}

bool SoldierAmmo::registerData()
{
    const char* p = "Ammo/SoldierAmmo";
    // AmmoType sits directly under "Ammo", while the layout values and texts go one level deeper.
    return addInt(&m_ammoType, "AmmoType", "Ammo") && addInt(&m_posX, "SoldierAmmoPosX", p) &&
           addInt(&m_posY, "SoldierAmmoPosY", p) && addInt(&m_textPosX, "SoldierAmmoTextPosX", p) &&
           addInt(&m_textPosY, "SoldierAmmoTextPosY", p) && addInt(&m_barSize, "SoldierAmmoBarSize", p) &&
           addBool(&m_hasMag, "SoldierAmmoHasMag", p) && addText(m_bar, "SoldierAmmoBar", p) &&
           addText(m_barFill, "SoldierAmmoBarFill", p) && addText(m_icon, "SoldierAmmoIcon", p);
}

void SoldierAmmo::set(const HudWeapon& weapon)
{
    m_ammoType = weapon.ammoType;
    m_posX = weapon.ammoBarPosX;
    m_posY = weapon.ammoBarPosY;
    m_textPosX = weapon.ammoBarTextPosX;
    m_textPosY = weapon.ammoBarTextPosY;
    m_barSize = weapon.ammoBarSize;
    m_hasMag = weapon.hasMag;
    // The numbers above are plain assignments, but a text has to be pushed into its data object,
    // so it goes through setText.
    setText(m_bar, weapon.ammoBar);
    setText(m_barFill, weapon.ammoBarFill);
    setText(m_icon, weapon.ammoIcon);
}

bool VehicleAmmo::registerData()
{
    const char* p = "Ammo";
    // The secondary weapon's total and maximum are published here, but the primary's are not:
    // VehicleHud::update puts those into PrimaryAmmo.
    return addInt(&m_numberOfWeaponIcons, "NumberOfWeaponIcons", p) && addInt(&m_primaryText, "PrimaryAmmoText", p) &&
           addInt(&m_primaryBar, "PrimaryAmmoBar", p) && addBool(&m_redrawPrimary, "RedrawPrimaryAmmo", p) &&
           addInt(&m_secondary, "SecondaryAmmo", p) && addInt(&m_secondaryText, "SecondaryAmmoText", p) &&
           addInt(&m_maxSecondary, "MaxSecondaryAmmo", p) && addInt(&m_secondaryBar, "SecondaryAmmoBar", p) &&
           addBool(&m_redrawSecondary, "RedrawSecondaryAmmo", p) &&
           addBool(&m_unlimitedPrimary, "UnlimitedPrimaryAmmo", p) &&
           addBool(&m_unlimitedSecondary, "UnlimitedSecondaryAmmo", p) &&
           addText(m_primaryIcon, "PrimaryAmmoIcon", p) && addText(m_secondaryIcon, "SecondaryAmmoIcon", p);
}

bool CrossHair::registerData()
{
    const char* p = "CrossHair";
    return addBool(&m_sniperSight, "SniperSight", p) && addText(m_scopeIcon, "ScopeIcon", p) &&
           addText(m_sightIcon, "SightIcon", p) && addInt(&m_scopeIndex, "ScopeIndex", p) &&
           addFloat(&m_radius, "Radius", p) && addFloat(&m_deviation, "Deviation", p) &&
           addBool(&m_show, "ShowCrossHair", p) && addInt(&m_crossHairType, "CrossHairType", p) &&
           addText(m_crossHairIcon, "CrossHairIcon", p) && addBool(&m_showCenterPoint, "ShowCenterPoint", p);
}

// Sets the look only. Radius and deviation come from setDeviation, so a weapon for which that is
// not called keeps the previous spread.
void CrossHair::setWeapon(const HudWeapon& weapon)
{
    m_crossHairType = weapon.crossHairType;
    setText(m_crossHairIcon, weapon.crossHairIcon);
    setText(m_scopeIcon, weapon.scopeIcon);
    setText(m_sightIcon, weapon.sightIcon);
    m_sniperSight = weapon.sniperSight;
}

void CrossHair::setDeviation(float deviation)
{
    // Both values come from the same deviation with separate scales: 2 with scales 3 and 0.5 gives
    // a radius of 6 and a deviation of 1.
    m_radius = deviation * m_scales.m_radiusScale;
    m_deviation = deviation * m_scales.m_deviationScale;
}

bool Overheat::registerData()
{
    return addFloat(&m_overHeat, "OverHeat", "Overheat") && addInt(&m_showRecover, "ShowRecover", "Recover") &&
           addFloat(&m_recover, "Recover", "Recover");
}

bool ReloadBar::registerData()
{
    return addFloat(&m_reloadTime, "ReloadTime", "Ammo") && addFloat(&m_reloadTimeSecondary, "ReloadTimeSecondary", "Ammo");
}

bool DirectionBar::registerData()
{
    const char* p = "DirectionBar";
    return addBool(&m_show, "ShowDirectionBar", p) && addFloat(&m_x, "DirectionBarX", p) &&
           addFloat(&m_y, "DirectionBarY", p) && addFloat(&m_yNormal, "DirectionBarYNormal", p) &&
           addFloat(&m_oldX, "OldDirectionBarX", p) && addFloat(&m_oldY, "OldDirectionBarY", p) &&
           addFloat(&m_dofAngle, "ArtDofAngle", p) && addFloat(&m_posAngle, "ArtPosAngle", p);
}

// Elevation: the gun's forward off the body's up (up is positive), folded
// when the gun stands past the vertical; traverse: the gun's forward off the
// body's right (right is positive), folded when it looks behind the body.
void DirectionBar::setArtillery(const HudArtilleryGun& gun)
{
    // gunAngle is positive for a negative dot product, so the axes are reversed to make up and
    // right positive. A gun raised 30 degrees has a dot product of -0.5 with down and reads +30.
    const float down[3] = {-gun.bodyUp[0], -gun.bodyUp[1], -gun.bodyUp[2]};
    const float bodyLeft[3] = {-gun.bodyRight[0], -gun.bodyRight[1], -gun.bodyRight[2]};
    const float a = gunAngle(dot(gun.forward, down), dot(gun.up, gun.bodyUp) < 0);
    float b = gunAngle(dot(gun.forward, bodyLeft), dot(gun.forward, gun.bodyForward) < 0);
    const float h = gun.halfRange, lo = gun.minElevation, hi = gun.maxElevation, p = gun.traverseOffset;
    // A positive offset moves the traverse towards the other side: with 10, 30 becomes 20 and -30
    // becomes -20. Zero or a negative offset changes nothing.
    if (p > 0)
        b = b > 0 ? b - p : b + p;
    // Maps -h to h onto 0 to 256: a half range of 90 and a traverse of 45 give 135 * 256 / 180 =
    // 192. Without a range the old position stays. The result is not clamped.
    if (h != 0)
        m_x = (b + h) * 256.0f / (2 * h);
    if (hi != lo) {
        // The same mapping for the elevation limits: from -10 to 70, an elevation of 30 gives 40 *
        // 256 / 80 = 128.
        m_y = (a - lo) * 256.0f / (hi - lo);
        m_yNormal = gun.restElevation * 256.0f / (hi - lo);
    }
    // Without a target both art angles keep their last values.
    if (!gun.hasTarget)
        return;
    // This bearing starts at the body's position, whereas the direction compared with the barrel
    // below starts at the gun's own position.
    m_posAngle = -MenuMapNode::groundBearing(gun.targetX - gun.bodyX, gun.targetZ - gun.bodyZ);
    float fx = 0, fz = 0, dx = 0, dz = 0, rx = 0, rz = 0;
    // A vertical barrel or a target straight above or below the gun has no direction on the
    // ground. m_dofAngle then keeps its value, though m_posAngle is already new.
    if (!flatten(gun.forward[0], gun.forward[2], fx, fz) || !flatten(gun.targetX - gun.x, gun.targetZ - gun.z, dx, dz))
        return;
    const float off = std::acos(std::clamp(fx * dx + fz * dz, -1.0f, 1.0f));
    // acos gives only the size of the angle, so the side comes from the gun's right: a negative
    // dot product means the target lies to the left. If the right has no ground direction, the
    // angle stays positive.
    const bool left = flatten(gun.right[0], gun.right[2], rx, rz) && rx * dx + rz * dz < 0;
    m_dofAngle = left ? -off : off;
}

bool Submarine::registerData()
{
    const char* p = "Submarine";
    return addBool(&m_show, "ShowSubmarine", p) && addBool(&m_showPeriscope, "ShowPeriscope", p) &&
           addFloat(&m_diveAngle, "DiveAngle", p) && addFloat(&m_directionAngle, "DirectionAngle", p) &&
           addFloat(&m_depth, "Depth", p) && addFloat(&m_maxDepth, "MaxDepth", p) &&
           addFloat(&m_waterDepth, "WaterDepth", p) && addFloat(&m_wantedDepth, "WantedDepth", p) &&
           addInt(&m_maximumDepth, "MaximumDepth", p) && addInt(&m_oxygen, "Oxygen", p) &&
           addBool(&m_showDepthHud, "ShowDepthHud", p);
}

bool Submarine::registerActions()
{
    return registerAction(m_system, this, &Submarine::showDepthHudDone, "ShowDepthHudDone", "Submarine");
}

bool Submarine::showDepthHudDone()
{
    // Only notes the request; the map itself is not opened by this call.
    m_mapWanted = true;
    return true;
}

// Returns true only in the frame where the boat is found to have surfaced. f is the direction the
// heading is measured against.
bool Submarine::update(const HudFrame& frame, const float f[3])
{
    const float* w = frame.vehicleForward;
    const float* r = frame.vehicleRight;
    // Over the squared horizontal length, not its root.
    const float horizontal = w[0] * w[0] + w[2] * w[2];
    // The quotient can leave the range of asin, hence the clamp: a forward of (0.6, 0.8, 0) gives
    // 0.8 / 0.36, about 2.2, which is cut to 1. A vertical forward skips the division and gives a
    // quarter turn up or down.
    m_diveAngle = std::asin(std::clamp(horizontal > 0 ? w[1] / horizontal : (w[1] < 0 ? -1.0f : 1.0f), -1.0f, 1.0f));
    // The parts of f along the boat's right and forward make the angle: 0 when f points along the
    // boat's forward, plus a quarter turn when it points along its right.
    m_directionAngle = -std::atan2(-(r[0] * f[0] + r[1] * f[1] + r[2] * f[2]), f[0] * w[0] + f[1] * w[1] + f[2] * w[2]);
    m_wantedDepth = frame.wantedDepth;
    show();
    const float water = frame.waterDepth;
    m_maximumDepth = int(water);
    float h = frame.depth;
    // A maximum depth of exactly -1 means the vehicle has no limit of its own, and the whole units
    // of water depth take its place.
    float m = frame.vehicleMaxDepth == -1.0f ? float(m_maximumDepth) : frame.vehicleMaxDepth;
    bool surfaced = false;
    m_showPeriscope = h <= frame.periscopeDepth;
    if (h > frame.periscopeDepth) {
        // Only the first frame of a dive stores its depth; later frames must not move it, as
        // surfacing is measured from there.
        if (!m_dived)
            m_divedDepth = h;
        // Surfacing takes a rise of more than 0.5 above the stored depth, so bobbing around
        // periscope depth does not report it repeatedly. With periscope depth 5 and a dive noted
        // at 5.2, rising to 4.9 changes nothing, while 4.6 surfaces.
        m_dived = true;
    } else if (m_dived && m_divedDepth - h > 0.5f) {
        m_dived = false;
        surfaced = true;
    }
    // The wanted depth is capped at three quarters of the water: in 40 units of water at most 30.
    m_wantedDepth = std::min(m_wantedDepth, float(m_maximumDepth) * 0.75f);
    // When the bottom comes before the vehicle's limit, the limit is replaced: 40 units of water
    // and a limit of 60 give 9999. The fallback for -1 equals the water depth and so is kept.
    if (float(m_maximumDepth) < m)
        m = 9999.0f;
    // The offset comes off only now, because the comparisons above work on the frame's raw depths.
    h -= frame.depthOffset;
    m -= frame.depthOffset;
    m_directionAngle -= frame.angleOffset;
    m_oxygen = int(frame.oxygen * 100.0f);
    m_depth = std::max(h, 0.0f);
    m_maxDepth = m;
    m_waterDepth = water;
    return surfaced;
}

bool WeaponSelect::registerData()
{
    const char* p = "Weapon";
    if (!addInt(&m_weaponSelect, "WeaponSelect", p) || !addInt(&m_activeWeapon, "ActiveWeapon", p) ||
        !addBool(&m_selecting, "SelectingWeapon", p) || !addBool(&m_showIcon, "ShowWeaponIcon", p) ||
        !addInt(&m_numberOfItems, "NumberOfItems", p) || !addFloat(&m_currentTimeOut, "CurrentWeaponTimeOut", p) ||
        !addFloat(&m_timeOut, "WeaponTimeOut", p))
        return false;
    for (int i = 0; i < c_icons; ++i)
        if (!addText(m_iconTexts[size_t(i)], numbered("WeaponIcon%d", i + 1).c_str(), "Weapon/Icon"))
            return false;
    return true;
}

void WeaponSelect::setIcons(const std::vector<std::string>& icons)
{
    // The selection must have its items before sync copies its state. Icons beyond the available
    // slots get no text here, and slots beyond a shorter list keep their old one.
    m_selection.setItems(icons);
    for (size_t i = 0; i < m_iconTexts.size() && i < icons.size(); ++i)
        setText(m_iconTexts[i], icons[i]);
    sync();
}

// The menu's values are bound to these copies and not to m_selection, so a change to the selection
// shows only after this has run.
void WeaponSelect::sync()
{
    m_weaponSelect = m_selection.m_weaponSelect;
    m_activeWeapon = m_selection.m_activeWeapon;
    m_selecting = m_selection.m_selecting;
    m_numberOfItems = m_selection.m_numberOfItems;
    m_currentTimeOut = m_selection.m_currentWeaponTimeOut;
    m_timeOut = m_selection.m_weaponTimeOut;
}

bool SoldierHud::registerData()
{
    const char* p = "Soldier";
    return addInt(&m_pose, "SoldierPose", p) && addBool(&m_showIcon, "ShowSoldierIcon", p) &&
           addFloat(&m_hitPoints, "SoldierHitPoints", p) && addFloat(&m_maxHitPoints, "SoldierMaxHitPoints", p) &&
           addText(m_icon, "SoldierIcon", p) && addText(m_healthBar, "SoldierHealthBarIcon", p) &&
           addText(m_healthBarFull, "SoldierHealthBarFullIcon", p);
}

void SoldierHud::setPose(int pose, const std::string& icon)
{
    m_pose = pose;
    setText(m_icon, icon);
    // Pose 0 is the standing one; its icon is also remembered apart, so later poses do not
    // overwrite it.
    if (pose == 0)
        m_standingIcon = icon;
}

void SoldierHud::setHealthBarIcons(const std::string& bar, const std::string& full)
{
    setText(m_healthBar, bar);
    setText(m_healthBarFull, full);
}

void SoldierHud::update(const HudFrame& frame, const HudItemIds& items)
{
    const HudWeapon& weapon = frame.weapon;
    // Without a weapon nothing is touched, so the ammo, cross hair and recover values keep what
    // the last weapon left.
    if (weapon.kind == HWKNone)
        return;
    m_ammo.set(weapon);
    m_crossHair.setWeapon(weapon);
    if (weapon.kind == HWKItem || items.isItem(weapon.templateId)) {
        m_overheat.hide();
        m_overheat.m_overHeat = weapon.heat;
        // A detonator counts the explosive packs it sets off.
        if (items.isDetonator(weapon.templateId) && frame.hasExplosivePack)
            m_primary.set({frame.explosivePackCount, frame.explosivePackMagazineSize, 0});
        else
            m_primary.set({weapon.itemCount, weapon.magazineSize, 0});
        // A negative progress means none is running, while 0 already shows the bar. Healing wins
        // over repairing when both run.
        if (frame.healProgress >= 0.0f) {
            m_overheat.m_showRecover = 1;
            m_overheat.m_recover = frame.healProgress;
        } else if (frame.repairProgress >= 0.0f) {
            m_overheat.m_showRecover = 2;
            m_overheat.m_recover = frame.repairProgress;
        } else {
            m_overheat.m_showRecover = 0;
        }
    } else if (weapon.kind == HWKHandFireArm) {
        m_overheat.hide();
        m_overheat.m_overHeat = weapon.heat;
        // Hand fire arms count from their list of magazines rather than itemCount, and in this
        // method only they set the deviation.
        m_primary.set(handFireArmAmmo(weapon.magazineRounds, weapon.magazineSize));
        m_crossHair.setDeviation(weapon.deviation);
    } else {
        m_overheat.hide();
    }
    // The kit part's recovery comes last and takes the bar only if healing or repairing has not:
    // with heal progress 0.5, code 1 stays and this value is ignored.
    if (m_overheat.m_showRecover == 0 && frame.kitPartRecover >= 0.0f) {
        m_overheat.m_showRecover = 3;
        m_overheat.m_recover = frame.kitPartRecover;
    }
}

void VehicleHud::attach(lumo::System* system, MenuHost* menu)
{
    MenuComponent::attach(system, menu);
    // The nested elements register with their own m_system, so each needs the attach before
    // registerData below reaches it.
    m_reload.attach(system, menu);
    m_directionBar.attach(system, menu);
    m_submarine.attach(system, menu);
}

bool VehicleHud::registerData()
{
    const char* p = "Vehicle";
    if (!m_reload.registerData() || !m_directionBar.registerData() || !m_submarine.registerData() ||
        !addOccupied() || !addBool(&m_showIcon, "ShowVehicleIcon", p) ||
        !addBool(&m_showTurretIcon, "ShowTurretIcon", p) || !addFloat(&m_hitPoints, "VehicleHitPoints", p) ||
        !addFloat(&m_maxHitPoints, "VehicleMaxHitPoints", p) || !addText(m_icon, "VehicleIcon", p) ||
        !addBool(&m_redrawIcon, "RedrawVehicleIcon", p) || !addBool(&m_showPlayers, "ShowVehiclePlayers", p))
        return false;
    // Both coordinates of a seat share its number: index 0 becomes VehiclePosX1 and VehiclePosY1.
    for (int i = 0; i < c_seats; ++i)
        if (!addInt(&m_seatX[size_t(i)], numbered("VehiclePosX%d", i + 1).c_str(), "Vehicle/VehiclePos") ||
            !addInt(&m_seatY[size_t(i)], numbered("VehiclePosY%d", i + 1).c_str(), "Vehicle/VehiclePos"))
            return false;
    for (int i = 0; i < c_playerTexts; ++i)
        if (!addText(m_playerTexts[size_t(i)], numbered("VehiclePlayersText%d", i + 1).c_str(),
                     "Vehicle/VehiclePlayers"))
            return false;
    return true;
}

bool VehicleHud::addOccupied()
{
    m_occupied = new (std::nothrow) lumo::TwOccupiedVehicleData("OccupiedData");
    if (m_occupied == nullptr) {
        reportRegisterFailure("OccupiedData", "Vehicle/Occupied");
        return false;
    }
    m_system->registerObject(m_occupied, "Vehicle/Occupied");
    return true;
}

void VehicleHud::update(const HudFrame& frame)
{
    // Critical damage comes off both values, so the bar is empty when the critical level is
    // reached: 55 of 100 with 10 critical shows 45 of 90.
    m_hitPoints = frame.vehicleHitPoints - frame.vehicleCriticalDamage;
    m_maxHitPoints = frame.vehicleMaxHitPoints - frame.vehicleCriticalDamage;
    int taken = 0;
    const std::string* previous = nullptr;
    // Takes at most two weapons and skips one named like the weapon taken just before it, so twin
    // barrels count once: A, A, B makes A primary and B secondary. Only neighbours are compared.
    for (const HudVehicleWeapon& weapon : frame.vehicleWeapons) {
        if (taken == 2)
            break;
        if (previous != nullptr && *previous == weapon.templateName)
            continue;
        previous = &weapon.templateName;
        const bool primary = taken++ == 0;
        // Heat and deviation have a single place each, so when two weapons are taken the second
        // one's values remain.
        m_overheat.m_overHeat = weapon.heat;
        (primary ? m_reload.m_reloadTime : m_reload.m_reloadTimeSecondary) = 1.0f - reloadShare(weapon);
        m_crossHair.setDeviation(weapon.deviation);
        int total = 0;
        for (int rounds : weapon.magazineRounds)
            total += rounds;
        // The first magazine is the loaded one. Magazines of 20, 30 and 30 with size 30 give the
        // text 20, a total of 80, a maximum of 90 and 2 spare.
        const int first = weapon.magazineRounds.empty() ? 0 : weapon.magazineRounds.front();
        const int maximum = int(weapon.magazineRounds.size()) * weapon.magazineSize;
        // A -1 in the rounds or the size marks unlimited ammo; the flag tells the menu not to rely
        // on the sums.
        const bool unlimited = first == -1 || maximum == -1 || weapon.magazineSize == -1;
        if (primary) {
            m_ammo.m_primaryText = first;
            m_ammo.m_unlimitedPrimary = unlimited;
            m_primary.set({total, maximum, int(weapon.magazineRounds.size()) - 1});
        } else {
            m_ammo.m_secondary = total;
            m_ammo.m_maxSecondary = maximum;
            m_ammo.m_secondaryText = first;
            m_ammo.m_unlimitedSecondary = unlimited;
        }
    }
    // Codes 1 to 3 are the heal, repair and kit part bars from SoldierHud::update. While one of
    // them shows, a new vehicle's id is not taken over, and so its heat does not replace that bar.
    if (frame.vehicleId != m_vehicleId && (m_overheat.m_showRecover == 0 || m_overheat.m_showRecover > 3))
        m_vehicleId = frame.vehicleId;
    // A negative heat bar type means the vehicle has no such bar, and the recover values stay as
    // they are.
    if (frame.vehicleId == m_vehicleId && frame.heatBarType >= 0) {
        m_overheat.m_showRecover = frame.heatBarType;
        m_overheat.m_recover = frame.engineHeat;
    }
}

void VehicleHud::refreshSeats(const HudFrame& frame)
{
    // Cleared first because the loop skips seats the vehicle does not have, and these must not
    // keep the state of the last vehicle.
    m_seatStates.fill(0);
    int occupied = 0;
    for (size_t i = 0; i < size_t(c_seats); ++i) {
        const HudSeat* seat = i < frame.seats.size() ? &frame.seats[i] : nullptr;
        m_seatX[i] = seat != nullptr ? seat->iconX : 0;
        m_seatY[i] = seat != nullptr ? seat->iconY : 0;
        if (seat == nullptr)
            continue;
        // 0 is a free seat, 1 the player's own, 2 unusable, 3 a team mate's and 4 one held by the
        // other side. Unusable is tested first and hides any occupant.
        int state = 0;
        if (!seat->usable)
            state = 2;
        else if (seat->occupant == frame.playerId && seat->occupant != -1)
            state = 1;
        else if (seat->occupant != -1)
            state = seat->occupantTeam == frame.team ? 3 : 4;
        // An icon position of 0, 0 means the seat has no place on the picture, so its state is
        // dropped whoever sits there.
        if (seat->iconX == 0 && seat->iconY == 0)
            state = 0;
        m_seatStates[i] = state;
    }
    // Pushed even for empty states, so that seats left over from a larger vehicle are cleared in
    // the data object too.
    if (m_occupied != nullptr)
        for (int i = 0; i < c_seats; ++i)
            m_occupied->setSeatState(i, m_seatStates[size_t(i)]);
    // All lines are emptied first, since the loop below fills only as many as there are occupants.
    for (HudText& text : m_playerTexts)
        setText(text, "");
    // The number is the seat's and not the line's: with seats 1 and 3 taken, the second line
    // starts with "(3) ".
    for (size_t i = 0; i < frame.seats.size(); ++i) {
        if (frame.seats[i].occupant == -1)
            continue;
        if (occupied < c_playerTexts) {
            // Appended piece by piece: g++ 12 sees an impossible size in "(" + to_string(...).
            std::string line = "(";
            line += std::to_string(i + 1);
            line += ") ";
            line += frame.seats[i].occupantName;
            setText(m_playerTexts[size_t(occupied)], line);
        }
        // Counts occupants beyond the last text line as well, so the test below sees the real
        // number.
        ++occupied;
    }
    // A player alone in the vehicle gets no list, though his line is filled.
    m_showPlayers = occupied > 1;
}

} // namespace tovi::tw
