/*
 * The AI's console objects, in the order their commands are registered, with
 * their access levels, and the binding list of each. Each console file
 * declares its object's scope from this table; the AI module registers the
 * lists in table order. A command whose target (a manager, the active
 * template, the AI console) is missing is not found by the console.
 */
#pragma once

#include "Engine/Core/ConsoleMethod.h"

namespace tovi::tw::AI {

enum AIConsoleObject {
    ACOSettings,         // aiSettings
    ACOStrategy,         // aiStrategy
    ACOAI,               // AI
    ACOBotManager,       // AIBotManager
    ACOStrategicArea,    // AIStrategicArea
    ACOLandingZone,      // AILandingZone
    ACOTemplate,         // AITemplate
    ACOTemplatePlugIn,   // AITemplatePlugIn
    ACORadio,            // AIRadio
    ACOWeaponTemplate,   // weaponTemplate
    ACOKitTemplate,      // kitTemplate
    ACOCheats,           // aiCheats
    ACOObject,           // Object
    ACOCount,
};

struct AIConsoleObjectInfo {
    const char* name;
    int access;
};

inline constexpr AIConsoleObjectInfo c_aiConsoleObjects[ACOCount] = {
    {"aiSettings", kov2::c_fullAccess},       {"aiStrategy", kov2::c_fullAccess},
    {"AI", kov2::c_fullAccess},               {"AIBotManager", kov2::c_fullAccess},
    {"AIStrategicArea", kov2::c_fullAccess},  {"AILandingZone", kov2::c_fullAccess},
    {"AITemplate", kov2::c_fullAccess},       {"AITemplatePlugIn", kov2::c_fullAccess},
    {"AIRadio", kov2::c_fullAccess},          {"weaponTemplate", kov2::c_fullAccess},
    {"kitTemplate", kov2::c_fullAccess},      {"aiCheats", kov2::c_endUserAccess},
    {"Object", kov2::c_fullAccess},
};

// The bindings of one console object, in registration order.
kov2::ConsoleMethodList& aiConsoleMethods(AIConsoleObject object);

// Registers every list with the console registry, in table order, once a process.
void registerAIConsoleMethods();

} // namespace tovi::tw::AI
