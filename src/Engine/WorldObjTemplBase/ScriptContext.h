/*
 * What templates ask of the main console about the script it is running:
 * its folder (sound script names are relative to it) and its file (the
 * template manager remembers which script created a template). Both are
 * empty outside a script.
 */
#pragma once

#include <string>

namespace tovi::kov2::world {

std::string currentScriptDirectory();
std::string currentScriptFile();

} // namespace tovi::kov2::world
