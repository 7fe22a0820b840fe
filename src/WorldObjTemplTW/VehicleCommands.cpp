// The "ObjectTemplate" commands of vehicle positions, seats, sonars and
// area objects, and the area object's "Object" commands. Each template
// command acts on the active template of its class; within a list the
// declaration order is the registration order.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "WorldObjTemplTW/AreaObject.h"
#include "WorldObjTemplTW/GameEnumerations.h"
#include "WorldObjTemplTW/GameObjectConsole.h"
#include "WorldObjTemplTW/TemplateBindings.h"
#include "WorldObjTemplTW/PlayerControlObject.h"
#include "WorldObjTemplTW/SeatObject.h"
#include "WorldObjTemplTW/SonarObject.h"

namespace tovi::kov2 {

ConsoleMethodList& vehicleTemplateCommands()
{
    // A static inside the function is built on the first call, so the list exists before the first
    // command is added to it, whichever source file's statics run first.
    static ConsoleMethodList list;
    return list;
}

ConsoleMethodList& mapObjectTemplateCommands()
{
    static ConsoleMethodList list;
    return list;
}

ConsoleMethodList& areaObjectCommands()
{
    static ConsoleMethodList list;
    return list;
}

namespace {
namespace vehicleCommandsLocal {

using world::AreaObject;
using world::AreaObjectTemplate;
using world::PlayerControlObjectTemplate;
using world::SeatObjectTemplate;
using world::SonarObjectTemplate;

// T comes from the class that declares the member, and it picks the target: a sonar template's
// member ties the command to the active sonar template. A member declared in a base class makes
// that base the target.
template <class T, class V>
auto field(ConsoleMethodList& list, const char* name, V T::*member)
{
    return consoleInstanceVariable(list, name, &activeTemplateOf<T>, member);
}

template <class T, class V>
auto setter(ConsoleMethodList& list, const char* name, V T::*member)
{
    // Bound as a command, so scripts can set the value but not read it back, unlike field. The
    // lambda takes the member pointer by value because it is called after this function has
    // returned.
    return consoleInstanceCommand(list, name, &activeTemplateOf<T>,
                                  [member](T& t, const V& value) { t.*member = value; });
}

// A flag word that setting ORs into.
template <class T>
auto orFlags(ConsoleMethodList& list, const char* name, int32_t T::*member)
{
    // Setting 1 and then 4 leaves 5, and setting 0 changes nothing, so script lines can add flags
    // one by one but can't take one away. Reading gives the whole word.
    return consoleInstanceProperty(
        list, name, &activeTemplateOf<T>, [member](T& t) { return t.*member; },
        [member](T& t, int32_t bits) { t.*member |= bits; });
}

// ---- vehicle positions ----

using Pco = PlayerControlObjectTemplate;
ConsoleMethodList& vehicles() { return vehicleTemplateCommands(); }

// The bindings below don't name their console object; this scope supplies it. Statics in one file
// are built from top to bottom, so the scope has to stay above the commands it is for, up to the
// next scope.
ConsoleObjectScope s_templateScope("ObjectTemplate", c_fullAccess);
auto s_pcoId = field(vehicles(), "pcoId", &Pco::m_pcoId);
auto s_pcoFlags = orFlags(vehicles(), "pcoFlags", &Pco::m_pcoFlags);
auto s_setSoldierExitLocation =
    consoleInstanceCommand(vehicles(), "setSoldierExitLocation", &activeTemplateOf<Pco>, &Pco::setSoldierExitLocation);
// The quoted name is what scripts type, and it is independent of the member: GUIIndex here is
// m_guiIndex. Renaming the member leaves scripts alone, while changing the quoted name breaks the
// ones that use it.
auto s_guiIndex = field(vehicles(), "GUIIndex", &Pco::m_guiIndex);
auto s_vehicleIcon = field(vehicles(), "vehicleIcon", &Pco::m_vehicleIcon);
auto s_vehicleIconPos = field(vehicles(), "vehicleIconPos", &Pco::m_vehicleIconPos);
auto s_numberOfWeaponIcons = field(vehicles(), "numberOfWeaponIcons", &Pco::m_numberOfWeaponIcons);
auto s_primaryAmmoIcon = field(vehicles(), "primaryAmmoIcon", &Pco::m_primaryAmmoIcon);
auto s_secondaryAmmoIcon = field(vehicles(), "secondaryAmmoIcon", &Pco::m_secondaryAmmoIcon);
auto s_hasTurretIcon = field(vehicles(), "hasTurretIcon", &Pco::m_hasTurretIcon);
auto s_crossHairIcon = field(vehicles(), "crossHairIcon", &Pco::m_crossHairIcon);
// From here to setMinimapIconSize the values are write-only on the console; the setter helper
// offers no way to read them.
auto s_setPrimaryAmmoBar = setter(vehicles(), "setPrimaryAmmoBar", &Pco::m_primaryAmmoBar);
auto s_setSecondaryAmmoBar = setter(vehicles(), "setSecondaryAmmoBar", &Pco::m_secondaryAmmoBar);
auto s_setCrossHairType = setter(vehicles(), "setCrossHairType", &Pco::m_crossHairType);
auto s_setVehicleCategory = setter(vehicles(), "setVehicleCategory", &Pco::m_vehicleCategory);
auto s_setVehicleType = setter(vehicles(), "setVehicleType", &Pco::m_vehicleType);
auto s_setToolTipType = setter(vehicles(), "setToolTipType", &Pco::m_toolTipType);
auto s_setMinimapIcon = setter(vehicles(), "setMinimapIcon", &Pco::m_minimapIcon);
auto s_setMinimapIconSize = setter(vehicles(), "setMinimapIconSize", &Pco::m_minimapIconSize);
auto s_artPos = field(vehicles(), "artPos", &Pco::m_artPos);
auto s_dirBarXScale = field(vehicles(), "dirBarXScale", &Pco::m_dirBarXScale);
auto s_dirBarYScaleAbove = field(vehicles(), "dirBarYScaleAbove", &Pco::m_dirBarYScaleAbove);
auto s_dirBarYScaleBelow = field(vehicles(), "dirBarYScaleBelow", &Pco::m_dirBarYScaleBelow);
auto s_dirBarRotate = field(vehicles(), "dirBarRotate", &Pco::m_dirBarRotate);
auto s_dirBarYScaleMin = field(vehicles(), "dirBarYScaleMin", &Pco::m_dirBarYScaleMin);
auto s_dirBarYScaleMax = field(vehicles(), "dirBarYScaleMax", &Pco::m_dirBarYScaleMax);
auto s_nameTagOffset = field(vehicles(), "nameTagOffset", &Pco::m_nameTagOffset);
auto s_hasRestrictedExit = field(vehicles(), "hasRestrictedExit", &Pco::m_hasRestrictedExit);
auto s_altSoldierExitPosition = field(vehicles(), "altSoldierExitPosition", &Pco::m_altSoldierExitPosition);
// Appends instead of replacing: addPcoPosId 3 and then addPcoPosId 5 leave both ids, in that
// order, and the same id given twice is stored twice.
auto s_addPcoPosId = consoleInstanceCommand(vehicles(), "addPcoPosId", &activeTemplateOf<Pco>,
                                            [](Pco& t, int id) { t.m_pcoPosIds.push_back(id); });
auto s_subPos = field(vehicles(), "subPos", &Pco::m_subPos);
auto s_sonarPos = field(vehicles(), "sonarPos", &Pco::m_sonarPos);
auto s_submarineData =
    consoleInstanceCommand(vehicles(), "submarineData", &activeTemplateOf<Pco>, &Pco::setSubmarineData);
auto s_submarineHudDepthModifier =
    field(vehicles(), "submarineHudDepthModifier", &Pco::m_submarineHudDepthModifier);
auto s_submarineHudDirModifier = field(vehicles(), "submarineHudDirModifier", &Pco::m_submarineHudDirModifier);
auto s_exitSpeedMod = field(vehicles(), "exitSpeedMod", &Pco::m_exitSpeedMod);
auto s_disableSpawnPointsOnEnter =
    field(vehicles(), "disableSpawnPointsOnEnter", &Pco::m_disableSpawnPointsOnEnter);
auto s_dontClearTeamOnExit = field(vehicles(), "dontClearTeamOnExit", &Pco::m_dontClearTeamOnExit);
auto s_destroyOnExit = field(vehicles(), "destroyOnExit", &Pco::m_destroyOnExit);
auto s_damageForBeingOutSideWorld =
    field(vehicles(), "damageForBeingOutSideWorld", &Pco::m_damageForBeingOutSideWorld);
auto s_vehicleCameraShake = field(vehicles(), "vehicleCameraShake", &Pco::m_vehicleCameraShake);
auto s_vehicleFov = field(vehicles(), "vehicleFov", &Pco::m_vehicleFov);
auto s_cameraDelayTime = field(vehicles(), "cameraDelayTime", &Pco::m_cameraDelayTime);
auto s_cameraDelayDistance = field(vehicles(), "cameraDelayDistance", &Pco::m_cameraDelayDistance);
auto s_forwardMod = field(vehicles(), "forwardMod", &Pco::m_forwardMod);

// ---- seats ----

using Seat = SeatObjectTemplate;

// The seat commands share the vehicles' list but are tied to the active seat template, so a
// vehicle position template being active isn't enough for them. seatFlags adds bits in the same
// way as pcoFlags.
auto s_seatFlags = orFlags(vehicles(), "seatFlags", &Seat::m_seatFlags);
auto s_seatAnimationUpperBody = field(vehicles(), "seatAnimationUpperBody", &Seat::m_seatAnimationUpperBody);
auto s_seatAnimationLowerBody = field(vehicles(), "seatAnimationLowerBody", &Seat::m_seatAnimationLowerBody);
auto s_leftAngleMultiplier = field(vehicles(), "leftAngleMultiplier", &Seat::m_leftAngleMultiplier);
auto s_rightAngleMultiplier = field(vehicles(), "rightAngleMultiplier", &Seat::m_rightAngleMultiplier);
auto s_headMaxAngleMultiplier = field(vehicles(), "headMaxAngleMultiplier", &Seat::m_headMaxAngleMultiplier);
auto s_upAngleMultiplier = field(vehicles(), "upAngleMultiplier", &Seat::m_upAngleMultiplier);
auto s_downAngleMultiplier = field(vehicles(), "downAngleMultiplier", &Seat::m_downAngleMultiplier);

// ---- sonars and area objects ----

ConsoleMethodList& mapObjects() { return mapObjectTemplateCommands(); }

// One list serves two classes here: the first three commands look for an active sonar template,
// the next two for an active area object template.
auto s_detectionRadius = field(mapObjects(), "detectionRadius", &SonarObjectTemplate::m_detectionRadius);
auto s_scanForEnemySonars = field(mapObjects(), "scanForEnemySonars", &SonarObjectTemplate::m_scanForEnemySonars);
auto s_enableRadarMode = field(mapObjects(), "enableRadarMode", &SonarObjectTemplate::m_enableRadarMode);
auto s_addLinePoint =
    consoleInstanceCommand(mapObjects(), "addLinePoint", &activeTemplateOf<AreaObjectTemplate>,
                           &AreaObjectTemplate::addLinePoint);
// Goes through the template's accessors instead of a member pointer, so a write from a script
// takes the same path as a call to setTriggerRadius.
auto s_triggerRadius = consoleInstanceProperty(mapObjects(), "triggerRadius", &activeTemplateOf<AreaObjectTemplate>,
                                               &AreaObjectTemplate::getTriggerRadius,
                                               &AreaObjectTemplate::setTriggerRadius);

// ---- Object: the active area object ----

AreaObject* activeAreaObject()
{
    world::IObject* object = world::objectManager != nullptr ? world::objectManager->getActiveObject() : nullptr;
    // Both tests have to pass: the object's template must be of the area class, and the object
    // itself must be an AreaObject, or dynamic_cast gives null. A null result leaves the command
    // without a target.
    if (!world::hasTemplateClass(object, AreaObjectTemplate::c_classId))
        return nullptr;
    return dynamic_cast<AreaObject*>(object);
}

ConsoleMethodList& areaObjects() { return areaObjectCommands(); }

// Opens the second console object. Moving a template command below this line would put it under
// Object instead of ObjectTemplate.
ConsoleObjectScope s_objectScope("Object", c_fullAccess);
auto s_addAbsolutePoint = consoleInstanceCommand(areaObjects(), "addAbsolutePoint", &activeAreaObject,
                                                 [](AreaObject& area) { world::addAbsolutePoint(area); });
// One switch shared by the area objects: it is bound to the address of a single variable, so it
// needs no active object. areaRenderLines has to return a reference to storage that outlasts this
// binding.
auto s_renderLines = consoleVariable(areaObjects(), "renderLines", &world::areaRenderLines());

} // namespace vehicleCommandsLocal
} // namespace

} // namespace tovi::kov2
