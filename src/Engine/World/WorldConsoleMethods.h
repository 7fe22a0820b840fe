/*
 * The console binding list of the world module, in declaration order: the
 * console objects Object (the object manager's active object and its grid
 * set-up), ObjectTemplate (creating templates by class name, the class list
 * and the active template's name and flags), Player (the player manager and
 * its active player), Physics (gravity, wind, air density) and ObjectGrid
 * (the level's extent and the grid set up from it). Instance commands are
 * unknown while their target is missing. The module's init registers the
 * list.
 */
#pragma once

#include "Engine/Core/ConsoleMethod.h"

namespace tovi::kov2 {

ConsoleMethodList& worldConsoleMethods();

} // namespace tovi::kov2
