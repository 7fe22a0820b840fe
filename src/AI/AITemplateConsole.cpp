// The commands of the console objects AITemplate and AITemplatePlugIn
// (create and active, then the plug-in kinds' properties, each found only
// while the active plug-in is of its kind).
#include "AI/AIConsoleMethods.h"
#include "AI/AIStreamOperators.h"
#include "AI/AITemplateManagers.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Math/MathConsoleTypes.h"

namespace tovi::tw::AI {

namespace {

using namespace tovi::kov2;

// The bindings below receive this function, not its result, so the manager is looked up when a
// binding calls it and nothing here holds a pointer from start-up.
AITemplateManager* templates() { return AITemplateManager::getInstance(); }
// Null when there is no manager or no template is active. The rows for a template's own data are
// bound to this and so work on whichever template is active at that moment; create, active and
// addPlugIn are bound to the manager instead and need no active template to be found.
AITemplate* activeTemplate()
{
    AITemplateManager* manager = templates();
    return manager != nullptr ? manager->getActiveTemplate() : nullptr;
}
// Serves only create and active of the plug-in object. The rows of the kinds go through
// activePlugIn, which also tests the kind.
AITemplatePlugInManager* plugIns() { return AITemplatePlugInManager::getInstance(); }

// ---- AITemplate ----

ConsoleMethodList& templateMethods() { return aiConsoleMethods(ACOTemplate); }

// Name and access come from the table row at ACOTemplate, the same index templateMethods() uses,
// so both must change together. Objects at namespace scope in one source file are initialised in
// the order they are written, so this scope is constructed before the commands below are bound.
ConsoleObjectScope s_templateScope(c_aiConsoleObjects[ACOTemplate].name, c_aiConsoleObjects[ACOTemplate].access);

// The initialiser does the work of binding; the variable only keeps the result for the life of the
// program.
auto s_create = consoleInstanceCommand(templateMethods(), "create", &templates, &AITemplateManager::createTemplate);
// Reading gives a name and writing selects by one, through the manager's two methods. The
// selection decides which object the variables below reach, so a script has to set it before
// touching them.
auto s_active = consoleInstanceProperty(templateMethods(), "active", &templates,
                                        &AITemplateManager::getActiveTemplateName,
                                        &AITemplateManager::setActiveTemplate);
// Bound by pointer to member: the console works on the field itself, with no setter of AITemplate
// in between. The same holds for the other consoleInstanceVariable rows.
auto s_types = consoleInstanceVariable(templateMethods(), "types", &activeTemplate, &AITemplate::m_types);
auto s_degeneration = consoleInstanceVariable(templateMethods(), "degeneration", &activeTemplate,
                                              &AITemplate::m_degeneration);
auto s_allowedTimeDiff = consoleInstanceVariable(templateMethods(), "allowedTimeDiff", &activeTemplate,
                                                 &AITemplate::m_allowedTimeDiff);
auto s_basicTemp = consoleInstanceVariable(templateMethods(), "basicTemp", &activeTemplate, &AITemplate::m_basicTemp);
auto s_commonKnowledge = consoleInstanceVariable(templateMethods(), "commonKnowledge", &activeTemplate,
                                                 &AITemplate::m_commonKnowledge);
auto s_secondary = consoleInstanceVariable(templateMethods(), "secondary", &activeTemplate, &AITemplate::m_secondary);
// The lambda's parameter type picks the console's reader for InformationType. That reader does not
// fail on an unlisted word but stores the fallback, so a misspelt type still reaches addType, as
// the fallback value.
auto s_addType = consoleInstanceCommand(templateMethods(), "addType", &activeTemplate,
                                        [](AITemplate& t, ai::InformationType type) { t.addType(type); });
// Unlike addType this goes to the manager, so the command is found even with no active template,
// and that case is left to AITemplateManager::addPlugIn.
auto s_addPlugIn = consoleInstanceCommand(templateMethods(), "addPlugIn", &templates, &AITemplateManager::addPlugIn);

// ---- AITemplatePlugIn ----

ConsoleMethodList& plugInMethods() { return aiConsoleMethods(ACOTemplatePlugIn); }

// The manager's two commands and the rows of all the kinds share this object's single method list.
// Names therefore have to stay distinct across kinds, as they are now.
ConsoleObjectScope s_plugInScope(c_aiConsoleObjects[ACOTemplatePlugIn].name,
                                 c_aiConsoleObjects[ACOTemplatePlugIn].access);

auto s_createPlugIn = consoleInstanceCommand(plugInMethods(), "create", &plugIns,
                                             &AITemplatePlugInManager::createPlugIn);
// Selecting a plug-in also switches the set of usable rows: with one of kind PKCover active,
// coverValue is found and maxSpeed is not; with PKMobile it is the other way round.
auto s_activePlugIn = consoleInstanceProperty(plugInMethods(), "active", &plugIns,
                                              &AITemplatePlugInManager::getActiveTemplateName,
                                              &AITemplatePlugInManager::setActivePlugIn);

// The kinds' rows, in a namespace of their own: other AI console files
// bind commands of the same names.
namespace plugInRows {

// Gives the active plug-in only if it is of the wanted kind, and null for a missing manager, no
// active plug-in or another kind. With a PKMobile plug-in active, activePlugIn(PKMobile) returns
// it and activePlugIn(PKUnit) returns null. This test is what the casts below rely on.
AITemplatePlugIn* activePlugIn(int32_t kind)
{
    AITemplatePlugInManager* manager = AITemplatePlugInManager::getInstance();
    // The plug-in manager's getter is called getActiveTemplate too, but it returns a plug-in.
    AITemplatePlugIn* plugIn = manager != nullptr ? manager->getActiveTemplate() : nullptr;
    return plugIn != nullptr && plugIn->getKind() == kind ? plugIn : nullptr;
}

// static_cast checks nothing at run time: it is valid only as long as every class reporting
// PKCover is an AITemplateCover. A null from activePlugIn stays null through the cast. The same
// rule ties each accessor below to its kind constant.
AITemplateCover* activeCover() { return static_cast<AITemplateCover*>(activePlugIn(PKCover)); }
AITemplatePhysical* activePhysical() { return static_cast<AITemplatePhysical*>(activePlugIn(PKPhysical)); }
AITemplateMobile* activeMobile() { return static_cast<AITemplateMobile*>(activePlugIn(PKMobile)); }
AITemplateUnit* activeUnit() { return static_cast<AITemplateUnit*>(activePlugIn(PKUnit)); }
AITemplateArmament* activeArmament() { return static_cast<AITemplateArmament*>(activePlugIn(PKArmament)); }
// Looks at the kind alone, so a plug-in of sub-kind 1 passes as well and answers to the shared
// rows in addition to its own.
AITemplateControlInfo* activeControlInfo()
{
    return static_cast<AITemplateControlInfo*>(activePlugIn(PKControlInfo));
}
AITemplateControlInfo3d* activeControlInfo3d()
{
    AITemplatePlugIn* plugIn = activePlugIn(PKControlInfo);
    // PKControlInfo covers two classes, so the kind is not enough for this cast; the sub-kind must
    // be 1 too. The null test has to come first because getSubKind is called on the result.
    return plugIn != nullptr && plugIn->getSubKind() == 1 ? static_cast<AITemplateControlInfo3d*>(plugIn) : nullptr;
}

// ---- Cover ----
auto s_coverValue = consoleInstanceVariable(plugInMethods(), "coverValue", &activeCover, &AITemplateCover::m_coverValue);
auto s_transparency = consoleInstanceVariable(plugInMethods(), "transparency", &activeCover,
                                              &AITemplateCover::m_transparency);

// ---- Mobile ----
auto s_vehicleNumber = consoleInstanceVariable(plugInMethods(), "vehicleNumber", &activeMobile,
                                               &AITemplateMobile::m_vehicleNumber);
auto s_maxSpeed = consoleInstanceVariable(plugInMethods(), "maxSpeed", &activeMobile, &AITemplateMobile::m_maxSpeed);
auto s_lodHeight = consoleInstanceVariable(plugInMethods(), "lodHeight", &activeMobile, &AITemplateMobile::m_lodHeight);
auto s_turnRadius = consoleInstanceVariable(plugInMethods(), "turnRadius", &activeMobile,
                                            &AITemplateMobile::m_turnRadius);
auto s_coverSearchRadius = consoleInstanceVariable(plugInMethods(), "coverSearchRadius", &activeMobile,
                                                   &AITemplateMobile::m_coverSearchRadius);
auto s_avoidCollisionLookAhead = consoleInstanceVariable(plugInMethods(), "avoidCollisionLookAhead", &activeMobile,
                                                         &AITemplateMobile::m_avoidCollisionLookAhead);
auto s_isTurnable = consoleInstanceVariable(plugInMethods(), "isTurnable", &activeMobile,
                                            &AITemplateMobile::m_isTurnable);
// Bound to a method, so the arguments follow its signature and the value passes through the
// class's own code instead of going straight into a field.
auto s_setSoundSphereRadius = consoleInstanceCommand(plugInMethods(), "setSoundSphereRadius", &activeMobile,
                                                     &AITemplateMobile::setSoundSphereRadius);
auto s_setHearingProbability = consoleInstanceCommand(plugInMethods(), "setHearingProbability", &activeMobile,
                                                      &AITemplateMobile::setHearingProbability);

// ---- Physical ----
auto s_getStrType = consoleInstanceCommand(plugInMethods(), "getStrType", &activePhysical,
                                           [](AITemplatePhysical& p) { return int(p.getStrType()); });
// Takes a word, such as "Air" for CSTAir, while getStrType answers with a number. The number
// cannot be passed back: the reader compares words, so digits count as unlisted and give the
// fallback.
auto s_setStrType = consoleInstanceCommand(plugInMethods(), "setStrType", &activePhysical,
                                           [](AITemplatePhysical& p, ai::CombatStrengthType type) {
                                               p.setStrType(type);
                                           });

// ---- Armament ----
auto s_setIsAntiAircraft = consoleInstanceCommand(plugInMethods(), "setIsAntiAircraft", &activeArmament,
                                                  [](AITemplateArmament& a, bool on) { a.m_isAntiAircraft = on; });

// ---- Unit ----
auto s_equipmentType = consoleInstanceVariable(plugInMethods(), "equipmentType", &activeUnit,
                                               &AITemplateUnit::m_equipmentType);
auto s_setBattleStrength = consoleInstanceCommand(plugInMethods(), "setBattleStrength", &activeUnit,
                                                  &AITemplateUnit::setBattleStrength);
auto s_setStrategicStrength = consoleInstanceCommand(plugInMethods(), "setStrategicStrength", &activeUnit,
                                                     &AITemplateUnit::setStrategicStrength);
auto s_selectKey = consoleInstanceVariable(plugInMethods(), "selectKey", &activeUnit, &AITemplateUnit::m_selectKey);
// A command that writes the given bool unchanged into the field. It offers no way to read the flag
// back, unlike the variables.
auto s_setUseNoPathfinding = consoleInstanceCommand(plugInMethods(), "setUseNoPathfindingToGetToObject", &activeUnit,
                                                    [](AITemplateUnit& u, bool on) {
                                                        u.m_useNoPathfindingToGetToObject = on;
                                                    });
auto s_setHasExposedSoldier = consoleInstanceCommand(plugInMethods(), "setHasExposedSoldier", &activeUnit,
                                                     [](AITemplateUnit& u, bool on) { u.m_hasExposedSoldier = on; });
auto s_setAlwaysTargetSoldier = consoleInstanceCommand(plugInMethods(), "setAlwaysTargetSoldier", &activeUnit,
                                                       [](AITemplateUnit& u, bool on) {
                                                           u.m_alwaysTargetSoldier = on;
                                                       });

// ---- ControlInfo (both sub-kinds) ----
using CI = AITemplateControlInfo;
// The cast to int makes the console print a plain number. This row and the next two bind no
// setter, so a script can read these values but not assign them.
auto s_driveControls = consoleInstanceReadOnlyProperty(plugInMethods(), "driveControls", &activeControlInfo,
                                                       [](CI& c) { return int(c.getDriveControls()); });
auto s_aimControls = consoleInstanceReadOnlyProperty(plugInMethods(), "aimControls", &activeControlInfo,
                                                     [](CI& c) { return int(c.getAimControls()); });
auto s_lookControls = consoleInstanceReadOnlyProperty(plugInMethods(), "lookControls", &activeControlInfo,
                                                      [](CI& c) { return int(c.getLookControls()); });
// One word yields three names: throttleScale becomes the variable s_throttleScale, the console
// name "throttleScale" and the member CI::m_throttleScale. Renaming a member here therefore also
// renames what scripts must write. The semicolon is part of the macro, so its uses carry none.
#define HALVO_CONTROL_FLOAT(name) \
    auto s_##name = consoleInstanceVariable(plugInMethods(), #name, &activeControlInfo, &CI::m_##name);
HALVO_CONTROL_FLOAT(throttleSensitivity)
HALVO_CONTROL_FLOAT(pitchSensitivity)
HALVO_CONTROL_FLOAT(rollSensitivity)
HALVO_CONTROL_FLOAT(yawSensitivity)
HALVO_CONTROL_FLOAT(throttleLookAhead)
HALVO_CONTROL_FLOAT(pitchLookAhead)
HALVO_CONTROL_FLOAT(rollLookAhead)
HALVO_CONTROL_FLOAT(yawLookAhead)
HALVO_CONTROL_FLOAT(throttleScale)
HALVO_CONTROL_FLOAT(pitchScale)
HALVO_CONTROL_FLOAT(rollScale)
HALVO_CONTROL_FLOAT(yawScale)
HALVO_CONTROL_FLOAT(lookVerticalSensitivity)
HALVO_CONTROL_FLOAT(lookHorizontalSensitivity)
HALVO_CONTROL_FLOAT(lookVerticalLookAhead)
HALVO_CONTROL_FLOAT(lookHorizontalLookAhead)
HALVO_CONTROL_FLOAT(lookVerticalScale)
HALVO_CONTROL_FLOAT(lookHorizontalScale)
HALVO_CONTROL_FLOAT(maxSpeedBumpinessFallOff)
HALVO_CONTROL_FLOAT(driveThrottleControl)
HALVO_CONTROL_FLOAT(driveTurnControl)
HALVO_CONTROL_FLOAT(aimVerticalControl)
HALVO_CONTROL_FLOAT(aimHorizontalControl)
HALVO_CONTROL_FLOAT(lookVerticalControl)
HALVO_CONTROL_FLOAT(lookHorizontalControl)
#undef HALVO_CONTROL_FLOAT
auto s_setCameraMin = consoleInstanceCommand(plugInMethods(), "setCameraRelativeMinRotationDeg", &activeControlInfo,
                                             &CI::setCameraRelativeMinRotationDeg);
auto s_setCameraMax = consoleInstanceCommand(plugInMethods(), "setCameraRelativeMaxRotationDeg", &activeControlInfo,
                                             &CI::setCameraRelativeMaxRotationDeg);

// ---- ControlInfo3d ----
using CI3 = AITemplateControlInfo3d;
// From here on the rows need sub-kind 1. A control info of another sub-kind still answers to
// throttleScale and the other shared rows, but not to maxClimbAngle.
auto s_maxClimbAngle = consoleInstanceVariable(plugInMethods(), "maxClimbAngle", &activeControlInfo3d,
                                               &CI3::m_maxClimbAngle);
auto s_maxRollAngle = consoleInstanceVariable(plugInMethods(), "maxRollAngle", &activeControlInfo3d,
                                              &CI3::m_maxRollAngle);
auto s_driveRollControl = consoleInstanceVariable(plugInMethods(), "driveRollControl", &activeControlInfo3d,
                                                  &CI3::m_driveRollControl);
auto s_drivePitchControl = consoleInstanceVariable(plugInMethods(), "drivePitchControl", &activeControlInfo3d,
                                                   &CI3::m_drivePitchControl);
auto s_aimThrottleControl = consoleInstanceVariable(plugInMethods(), "aimThrottleControl", &activeControlInfo3d,
                                                    &CI3::m_aimThrottleControl);
auto s_aimRollControl = consoleInstanceVariable(plugInMethods(), "aimRollControl", &activeControlInfo3d,
                                                &CI3::m_aimRollControl);

} // namespace plugInRows

} // namespace

} // namespace tovi::tw::AI
