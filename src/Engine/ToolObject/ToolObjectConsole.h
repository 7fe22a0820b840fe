/*
 * The console binding list of the ToolObject module, in declaration order:
 * the console object "Object" (creating, selecting, describing, deleting,
 * listing, placing, saving and loading objects) and "ObjectTemplate"
 * (selecting, describing, deleting, updating, listing, saving and loading
 * templates), then "Editor" (the editor's names for the same operations,
 * plus spawner, effect, vehicle, archive and template-tree saves, and the
 * layer table's commands), each at full access. Both console objects also carry commands
 * of the world modules, which register before this one: where names meet,
 * the first active binding wins. The module's init registers the list.
 */
#pragma once

#include <string>

#include "Engine/Core/ConsoleMethod.h"

namespace tovi::kov2 {

ConsoleMethodList& toolObjectConsoleMethods();

// The values of Object.defaultSaveFile and ObjectTemplate.defaultSaveFile.
const std::string& defaultObjectsFile();
const std::string& defaultTemplatesFile();

} // namespace tovi::kov2
