// The fire arms template's "ObjectTemplate" commands, in registration order:
// projectiles and ammunition, zoom, sights and HUD, then timing, heat,
// deviation and recoil. They act on the active template when it is a fire
// arm (hand fire arms are).
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/FireArmsBundle.h"
#include "WorldObjTemplTW/HandFireArms.h"
#include "WorldObjTemplTW/GameEnumerations.h"
#include "WorldObjTemplTW/GameObjectConsole.h"
#include "WorldObjTemplTW/TemplateBindings.h"

namespace tovi::kov2 {

ConsoleMethodList& fireArmsTemplateCommands()
{
    static ConsoleMethodList list;
    return list;
}

ConsoleMethodList& handFireArmsTemplateCommands()
{
    static ConsoleMethodList list;
    return list;
}

ConsoleMethodList& fireArmsBundleTemplateCommands()
{
    static ConsoleMethodList list;
    return list;
}

namespace {
namespace fireArmsCommandsLocal {

using world::FireArmsTemplate;

constexpr TemplateField<FireArmsTemplate, fireArmsTemplateCommands> field{};
constexpr TemplateCommand<FireArmsTemplate, fireArmsTemplateCommands> command{};
constexpr TemplateProperty<FireArmsTemplate, fireArmsTemplateCommands> property{};

ConsoleObjectScope s_templateScope("ObjectTemplate", c_fullAccess);

// ---- projectiles and ammunition ----
auto s_setTracerTemplate = command("setTracerTemplate", &FireArmsTemplate::setTracerTemplate);
auto s_projectileTemplate = field("projectileTemplate", &FireArmsTemplate::m_projectileTemplate);
auto s_projectile2Template = field("projectile2Template", &FireArmsTemplate::m_projectile2Template);
auto s_visibleDummyProjectileTemplate =
    field("visibleDummyProjectileTemplate", &FireArmsTemplate::m_visibleDummyProjectileTemplate);
auto s_visibleBarrelTemplate = field("visibleBarrelTemplate", &FireArmsTemplate::m_visibleBarrelTemplate);
auto s_projectilePosition = field("projectilePosition", &FireArmsTemplate::m_projectilePosition);
auto s_weaponLink = field("weaponLink", &FireArmsTemplate::m_weaponLink);
auto s_magSize = field("magSize", &FireArmsTemplate::m_magSize);
// One property under two names.
auto s_type = field("type", &FireArmsTemplate::m_magType);
auto s_magType = field("magType", &FireArmsTemplate::m_magType);
auto s_ammoType = field("ammoType", &FireArmsTemplate::m_ammoType);
auto s_numOfMag = field("numOfMag", &FireArmsTemplate::m_numOfMag);
auto s_reloadTime = field("reloadTime", &FireArmsTemplate::m_reloadTime);
auto s_roundOfFire = field("roundOfFire", &FireArmsTemplate::m_roundOfFire);
auto s_inputFire = field("inputFire", &FireArmsTemplate::m_inputFire);
auto s_inputReload = field("inputReload", &FireArmsTemplate::m_inputReload);
auto s_autoReload = field("autoReload", &FireArmsTemplate::m_autoReload);
auto s_selfDestroy = field("selfDestroy", &FireArmsTemplate::m_selfDestroy);
auto s_fireInCameraDof = field("fireInCameraDof", &FireArmsTemplate::m_fireInCameraDof);
auto s_rotationalSpeed = field("rotationalSpeed", &FireArmsTemplate::m_rotationalSpeed);
auto s_velocity = field("velocity", &FireArmsTemplate::m_velocity);
auto s_recoilSpeed = field("recoilSpeed", &FireArmsTemplate::m_recoilSpeed);
auto s_recoilSize = field("recoilSize", &FireArmsTemplate::m_recoilSize);
auto s_autoFire = field("autoFire", &FireArmsTemplate::m_autoFire);

// ---- zoom, sights and HUD ----
auto s_zoomFov = field("zoomFov", &FireArmsTemplate::m_zoomFov);
auto s_soldierZoomFov = field("soldierZoomFov", &FireArmsTemplate::m_soldierZoomFov);
auto s_soldierZoomPosition = field("soldierZoomPosition", &FireArmsTemplate::m_soldierZoomPosition);
auto s_soldierCameraPosition = field("soldierCameraPosition", &FireArmsTemplate::m_soldierCameraPosition);
auto s_useScope = field("useScope", &FireArmsTemplate::m_useScope);
// Read back as a switch: 1 when set at all.
auto s_unZoomBetweenFireTime = property(
    "unZoomBetweenFireTime", [](FireArmsTemplate& t) { return t.m_unZoomBetweenFireTime != 0.0f ? 1.0f : 0.0f; },
    [](FireArmsTemplate& t, float value) { t.m_unZoomBetweenFireTime = value; });
auto s_guiIndex = field("GUIIndex", &FireArmsTemplate::m_guiIndex);
auto s_crossHairIcon = field("crossHairIcon", &FireArmsTemplate::m_crossHairIcon);
auto s_scopeIcon = field("scopeIcon", &FireArmsTemplate::m_scopeIcon);
auto s_sightIcon = field("sightIcon", &FireArmsTemplate::m_sightIcon);
auto s_sniperSight = field("sniperSight", &FireArmsTemplate::m_sniperSight);
auto s_setCrossHairType = command("setCrossHairType", [](FireArmsTemplate& t, world::CrossHairType type) {
    t.m_crossHairType = type;
});
auto s_setHudAmmoType =
    command("setHudAmmoType", [](FireArmsTemplate& t, world::AmmoType type) { t.m_hudAmmoType = type; });
auto s_ammoIcon = field("ammoIcon", &FireArmsTemplate::m_ammoIcon);
auto s_ammoBar = field("ammoBar", &FireArmsTemplate::m_ammoBar);
auto s_ammoBarFill = field("ammoBarFill", &FireArmsTemplate::m_ammoBarFill);
auto s_ammoBarSize = field("ammoBarSize", &FireArmsTemplate::m_ammoBarSize);
auto s_ammoBarPosX = field("ammoBarPosX", &FireArmsTemplate::m_ammoBarPosX);
auto s_ammoBarPosY = field("ammoBarPosY", &FireArmsTemplate::m_ammoBarPosY);
auto s_ammoBarTextPosX = field("ammoBarTextPosX", &FireArmsTemplate::m_ammoBarTextPosX);
auto s_ammoBarTextPosY = field("ammoBarTextPosY", &FireArmsTemplate::m_ammoBarTextPosY);
auto s_hasMag = field("hasMag", &FireArmsTemplate::m_hasMag);

// ---- timing, heat, deviation and recoil ----
auto s_hideDuringFireTime = field("hideDuringFireTime", &FireArmsTemplate::m_hideDuringFireTime);
auto s_fireDelay = field("fireDelay", &FireArmsTemplate::m_fireDelay);
auto s_heatAddWhenFire = field("heatAddWhenFire", &FireArmsTemplate::m_heatAddWhenFire);
auto s_coolDownPerSec =
    property("coolDownPerSec", &FireArmsTemplate::getCoolDownPerSec, &FireArmsTemplate::setCoolDownPerSec);
auto s_fireOnce = field("fireOnce", &FireArmsTemplate::m_fireOnce);
auto s_altFireOnce = field("altFireOnce", &FireArmsTemplate::m_altFireOnce);
auto s_delayToUse = field("delayToUse", &FireArmsTemplate::m_delayToUse);
auto s_addRootSpeed = field("addRootSpeed", &FireArmsTemplate::m_addRootSpeed);
auto s_fireingForce = field("fireingForce", &FireArmsTemplate::m_fireingForce);
auto s_asynchronyFire = field("asynchronyFire", &FireArmsTemplate::m_asynchronyFire);
auto s_setFireDev = command("setFireDev", &FireArmsTemplate::setFireDev);
auto s_setMinDev = command("setMinDev", [](FireArmsTemplate& t, float deviation) { t.m_minDev = deviation; });
auto s_setRecoilForceUp = command(
    "setRecoilForceUp", [](FireArmsTemplate& t, const RandomDistribution& d) { t.m_recoilForceUp = d; });
auto s_setRecoilForceLeftRight = command(
    "setRecoilForceLeftRight", [](FireArmsTemplate& t, const RandomDistribution& d) { t.m_recoilForceLeftRight = d; });
auto s_setHasRecoilForce =
    command("setHasRecoilForce", [](FireArmsTemplate& t, bool on) { t.m_hasRecoilForce = on; });
auto s_setGoBackOnRecoil =
    command("setGoBackOnRecoil", [](FireArmsTemplate& t, bool on) { t.m_goBackOnRecoil = on; });
auto s_changeWeaponWhenNoAmmo = field("changeWeaponWhenNoAmmo", &FireArmsTemplate::m_changeWeaponWhenNoAmmo);
auto s_destroyVehicleWhenNoAmmo = field("destroyVehicleWhenNoAmmo", &FireArmsTemplate::m_destroyVehicleWhenNoAmmo);
auto s_velocityDependentOnHeat = field("velocityDependentOnHeat", &FireArmsTemplate::m_velocityDependentOnHeat);
auto s_timeDelayOnOverHeat = field("timeDelayOnOverHeat", &FireArmsTemplate::m_timeDelayOnOverHeat);
auto s_timeToNotAllowChange = field("timeToNotAllowChange", &FireArmsTemplate::m_timeToNotAllowChange);
auto s_blastAmmoCount = field("blastAmmoCount", &FireArmsTemplate::m_blastAmmoCount);
auto s_selectInhibitLink = field("selectInhibitLink", &FireArmsTemplate::m_selectInhibitLink);
auto s_startUnloaded = field("startUnloaded", &FireArmsTemplate::m_startUnloaded);
auto s_allowReloadOnEmptyClipOnly =
    field("allowReloadOnEmptyClipOnly", &FireArmsTemplate::m_allowReloadOnEmptyClipOnly);
auto s_disableWhenFired = field("disableWhenFired", &FireArmsTemplate::m_disableWhenFired);
auto s_ejectClipTime = field("ejectClipTime", &FireArmsTemplate::m_ejectClipTime);
auto s_setFireCameraShakeAnimationState =
    command("setFireCameraShakeAnimationState", &FireArmsTemplate::setFireCameraShakeAnimationState);
auto s_addFireArmsPosition = command("addFireArmsPosition", &FireArmsTemplate::addFireArmsPosition);

} // namespace fireArmsCommandsLocal
} // namespace

// ---- the fire arms bundle's own properties ----

namespace {
namespace fireArmsCommandsLocal {

using world::FireArmsBundleTemplate;

constexpr TemplateField<FireArmsBundleTemplate, fireArmsBundleTemplateCommands> bundleField{};

ConsoleObjectScope s_bundleScope("ObjectTemplate", c_fullAccess);

auto s_bundleNumOfMag = bundleField("numOfMag", &FireArmsBundleTemplate::m_numOfMag);
auto s_bundleInputFire = bundleField("inputFire", &FireArmsBundleTemplate::m_inputFire);
auto s_bundleInputReload = bundleField("inputReload", &FireArmsBundleTemplate::m_inputReload);
auto s_bundleReloadTime = bundleField("reloadTime", &FireArmsBundleTemplate::m_reloadTime);
auto s_bundleRoundOfFire = bundleField("roundOfFire", &FireArmsBundleTemplate::m_roundOfFire);
auto s_bundleFireAllAtOnce = bundleField("fireAllAtOnce", &FireArmsBundleTemplate::m_fireAllAtOnce);

} // namespace fireArmsCommandsLocal
} // namespace

// ---- the hand fire arm's item and spread properties ----

namespace {
namespace fireArmsCommandsLocal {

using world::HandFireArmsTemplate;

constexpr TemplateField<HandFireArmsTemplate, handFireArmsTemplateCommands> handField{};
constexpr TemplateCommand<HandFireArmsTemplate, handFireArmsTemplateCommands> handCommand{};
constexpr TemplateProperty<HandFireArmsTemplate, handFireArmsTemplateCommands> handProperty{};

ConsoleObjectScope s_handScope("ObjectTemplate", c_fullAccess);

// The item's slot and type live behind the template's item interface.
auto s_handItemIndex = handProperty(
    "itemIndex",
    [](HandFireArmsTemplate& t) { return static_cast<world::IItemTemplate&>(t).getItemIndex(); },
    [](HandFireArmsTemplate& t, int index) { static_cast<world::IItemTemplate&>(t).setItemIndex(index); });
auto s_handItemType = handProperty(
    "itemType",
    [](HandFireArmsTemplate& t) { return static_cast<world::IItemTemplate&>(t).getItemType(); },
    [](HandFireArmsTemplate& t, int type) { static_cast<world::IItemTemplate&>(t).setItemType(type); });
auto s_handCantSelectWhenNoAmmo = handField("cantSelectWhenNoAmmo", &HandFireArmsTemplate::m_cantSelectWhenNoAmmo);
auto s_handSetTurnDev = handCommand("setTurnDev", &HandFireArmsTemplate::setTurnDev);
auto s_handSetSpeedDev = handCommand("setSpeedDev", &HandFireArmsTemplate::setSpeedDev);
auto s_handSetMiscDev = handCommand("setMiscDev", &HandFireArmsTemplate::setMiscDev);
auto s_handSetDevMod = handCommand("setDevMod", &HandFireArmsTemplate::setDevMod);

} // namespace fireArmsCommandsLocal
} // namespace

} // namespace tovi::kov2
