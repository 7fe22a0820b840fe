/*
 * The console commands of the game object module, one list per group in
 * the order the module registers them: the game's "Object" commands, the
 * "ObjectTemplate" properties of each game template class, then the
 * game-wide settings ("Admin", "Soldier"). A command is available only
 * while its target exists: the active object or template of its class for
 * the instance commands. Later template classes add their lists in place:
 *
 *     ConsoleMethodRegistry::instance().registerMethods(soldierTemplateCommands());
 */
#pragma once

#include "Engine/Core/ConsoleMethod.h"

namespace tovi::kov2 {

// "Object": the soldier's handleDamage, setFirstPerson, addItem, addKitByName, setAnimationState,
// showAnimationStateInfo.
ConsoleMethodList& gameObjectCommands();
// "ObjectTemplate": the soldier template's properties.
ConsoleMethodList& soldierTemplateCommands();
// "ObjectTemplate": the projectile template's properties.
ConsoleMethodList& projectileTemplateCommands();
// "ObjectTemplate": the hand fire arms template's item and spread properties.
ConsoleMethodList& handFireArmsTemplateCommands();
// "ObjectTemplate": the fire arms template's properties.
ConsoleMethodList& fireArmsTemplateCommands();
// "ObjectTemplate": the fire arms bundle template's own properties.
ConsoleMethodList& fireArmsBundleTemplateCommands();
// "ObjectTemplate": the animated bundle template's commands.
ConsoleMethodList& animatedBundleTemplateCommands();
// "ObjectTemplate": the vehicle position and seat templates' properties.
ConsoleMethodList& vehicleTemplateCommands();
// "ObjectTemplate": the sonar and area object templates' properties.
ConsoleMethodList& mapObjectTemplateCommands();
// "Object": the area object's addAbsolutePoint and the renderLines switch.
ConsoleMethodList& areaObjectCommands();
// "ObjectTemplate": the item, then the kit template's properties.
ConsoleMethodList& itemTemplateCommands();
// "ObjectTemplate": the kit part, active kit part and obstacle template's properties.
ConsoleMethodList& kitPartTemplateCommands();
// "Admin.collisionLatency" and the "Soldier" movement settings.
ConsoleMethodList& gameSettingsCommands();

} // namespace tovi::kov2
