/*
 * Engine start-up and shutdown over the module array: register every module,
 * set the default and singleton classes, create the singletons, run every
 * init in array order; shutdown runs every module's shutdown in reverse.
 */
#pragma once

#include "Engine/Core/IModule.h"
#include "Engine/World/IScoreManager.h"

namespace tovi::kov2 {

// Registers the given null-terminated module array, sets the default and
// singleton classes, makes the singletons and initialises the modules.
bool registerEngineModules(IModule** modules);
bool registerEngineModules();
// Calls shutdown on every module from the last to the first.
void shutdownEngineModules(IModule** modules);
void shutdownEngineModules();

} // namespace tovi::kov2

namespace tovi::tw {

// The engine start-up's companions: the network manager and socket layer,
// and the editor tools.
bool initNetworking();
// Deletes the network manager (with every descriptor it holds); null afterwards.
void deleteNetworkManager();
bool createEditorTools();

} // namespace tovi::tw
