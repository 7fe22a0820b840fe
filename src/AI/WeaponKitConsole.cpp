// The commands of the console objects weaponTemplate and kitTemplate.
#include "AI/AIConsoleMethods.h"
#include "AI/AIStreamOperators.h"
#include "AI/AITemplateManagers.h"
#include "Engine/Core/ConsoleBinding.h"

namespace tovi::tw::AI {

namespace {

using namespace tovi::kov2;

// ---- weaponTemplate ----

WeaponTemplateManager* weapons() { return WeaponTemplateManager::getInstance(); }
// Null when there is no manager or the manager has no active template. The property commands below
// are given this function instead of a template, so no particular template is tied to them at
// registration.
WeaponTemplate* activeWeapon()
{
    WeaponTemplateManager* manager = weapons();
    return manager != nullptr ? manager->getActiveTemplate() : nullptr;
}

// Every weaponTemplate registration below adds to the list this returns; using another object's
// list here would move all of them to that console object.
ConsoleMethodList& weaponMethods() { return aiConsoleMethods(ACOWeaponTemplate); }

// Name and access come from the same table index that selects the method list, so the two must
// stay in step. Objects at namespace scope in one source file are initialised in order of
// definition, which puts this scope ahead of the commands below.
ConsoleObjectScope s_weaponScope(c_aiConsoleObjects[ACOWeaponTemplate].name,
                                 c_aiConsoleObjects[ACOWeaponTemplate].access);

// Works on the manager, not on the active template, so it can be used while no template is active.
// The returned object is held in a namespace-scope variable and so lives until the program ends,
// as do the ones below.
auto s_createWeapon = consoleInstanceCommand(weaponMethods(), "create", &weapons,
                                             &WeaponTemplateManager::createTemplate);
// Read and written as a template name on the manager. It decides which template the property
// commands that follow in a script act on; a template entered through TemplateRegistry::insert
// becomes active without it.
auto s_activeWeapon = consoleInstanceProperty(weaponMethods(), "active", &weapons,
                                              &WeaponTemplateManager::getActiveTemplateName,
                                              &WeaponTemplateManager::setActiveTemplate);
// Bound by member pointer: the console works on the field itself, with no setter in between. A
// field that needs checking or conversion has to be registered as a property, as
// deviationCorrectionTime is.
auto s_burst = consoleInstanceVariable(weaponMethods(), "burst", &activeWeapon, &WeaponTemplate::m_burst);
auto s_deviation = consoleInstanceVariable(weaponMethods(), "deviation", &activeWeapon, &WeaponTemplate::m_deviation);
// Goes through a getter and a setter, unlike its neighbours, so a console write runs the setter's
// code instead of storing into a field directly.
auto s_deviationCorrectionTime = consoleInstanceProperty(weaponMethods(), "deviationCorrectionTime", &activeWeapon,
                                                         &WeaponTemplate::getDeviationCorrectionTime,
                                                         &WeaponTemplate::setDeviationCorrectionTime);
auto s_indirect = consoleInstanceVariable(weaponMethods(), "indirect", &activeWeapon, &WeaponTemplate::m_indirect);
auto s_healing = consoleInstanceVariable(weaponMethods(), "healing", &activeWeapon, &WeaponTemplate::m_healing);
auto s_useAimerOnly = consoleInstanceVariable(weaponMethods(), "useAimerOnly", &activeWeapon,
                                              &WeaponTemplate::m_useAimerOnly);
auto s_drag = consoleInstanceVariable(weaponMethods(), "drag", &activeWeapon, &WeaponTemplate::m_drag);
// The two range limits are independent variables, so a script can set either one first.
auto s_minRange = consoleInstanceVariable(weaponMethods(), "minRange", &activeWeapon, &WeaponTemplate::m_minRange);
auto s_maxRange = consoleInstanceVariable(weaponMethods(), "maxRange", &activeWeapon, &WeaponTemplate::m_maxRange);
auto s_weaponActivate = consoleInstanceVariable(weaponMethods(), "weaponActivate", &activeWeapon,
                                                &WeaponTemplate::m_weaponActivate);
auto s_weaponFire = consoleInstanceVariable(weaponMethods(), "weaponFire", &activeWeapon,
                                            &WeaponTemplate::m_weaponFire);
auto s_isThrown = consoleInstanceVariable(weaponMethods(), "isThrown", &activeWeapon, &WeaponTemplate::m_isThrown);
auto s_soundSphereRadius = consoleInstanceVariable(weaponMethods(), "soundSphereRadius", &activeWeapon,
                                                   &WeaponTemplate::m_soundSphereRadius);
auto s_exitVelocity = consoleInstanceVariable(weaponMethods(), "exitVelocity", &activeWeapon,
                                              &WeaponTemplate::m_exitVelocity);
// The strengths are a get and set pair of commands rather than one variable, because a write needs
// two arguments: the strength type and the value.
auto s_getStrength = consoleInstanceCommand(weaponMethods(), "getStrength", &activeWeapon,
                                            &WeaponTemplate::getStrength);
// The lambda fixes the argument types the console sees, a CombatStrengthType and an int, and
// returns nothing to the console whatever setStrength itself returns.
auto s_setStrength = consoleInstanceCommand(weaponMethods(), "setStrength", &activeWeapon,
                                            [](WeaponTemplate& w, ai::CombatStrengthType type, int value) {
                                                w.setStrength(type, value);
                                            });

// ---- kitTemplate ----

KitTemplateManager* kits() { return KitTemplateManager::getInstance(); }
// The kit counterpart of activeWeapon, with the same null cases. Weapon and kit managers each
// answer for their own active template, so choosing a kit leaves the active weapon alone.
KitTemplate* activeKit()
{
    KitTemplateManager* manager = kits();
    return manager != nullptr ? manager->getActiveTemplate() : nullptr;
}

ConsoleMethodList& kitMethods() { return aiConsoleMethods(ACOKitTemplate); }

ConsoleObjectScope s_kitScope(c_aiConsoleObjects[ACOKitTemplate].name, c_aiConsoleObjects[ACOKitTemplate].access);

// Like the weapon commands, create and active address the manager, while the commands after them
// address the active kit.
auto s_createKit = consoleInstanceCommand(kitMethods(), "create", &kits, &KitTemplateManager::createTemplate);
auto s_activeKit = consoleInstanceProperty(kitMethods(), "active", &kits, &KitTemplateManager::getActiveTemplateName,
                                           &KitTemplateManager::setActiveTemplate);
auto s_getStrategicStrength = consoleInstanceCommand(kitMethods(), "getStrategicStrength", &activeKit,
                                                     &KitTemplate::getStrategicStrength);
// Strategic strengths are chosen by a plain int index, where battle strengths below take a
// CombatStrengthType; the two numberings should not be mixed in scripts.
auto s_setStrategicStrength = consoleInstanceCommand(kitMethods(), "setStrategicStrength", &activeKit,
                                                     [](KitTemplate& k, int index, int value) {
                                                         k.setStrategicStrength(index, value);
                                                     });
auto s_getBattleStrength = consoleInstanceCommand(kitMethods(), "getBattleStrength", &activeKit,
                                                  &KitTemplate::getBattleStrength);
// The same form as the weapon's setStrength, but it writes the kit's battle strength and leaves
// the strategic one to its own command.
auto s_setBattleStrength = consoleInstanceCommand(kitMethods(), "setBattleStrength", &activeKit,
                                                  [](KitTemplate& k, ai::CombatStrengthType type, int value) {
                                                      k.setBattleStrength(type, value);
                                                  });
// Registered for reading only: no command here sets a kit's type.
auto s_getType = consoleInstanceCommand(kitMethods(), "getType", &activeKit, &KitTemplate::getType);
// One field per side, set separately, so a kit can be allowed to both, to one or to neither.
auto s_allowedAllied = consoleInstanceVariable(kitMethods(), "allowedAllied", &activeKit, &KitTemplate::m_allowedAllied);
auto s_allowedAxis = consoleInstanceVariable(kitMethods(), "allowedAxis", &activeKit, &KitTemplate::m_allowedAxis);

} // namespace

} // namespace tovi::tw::AI
