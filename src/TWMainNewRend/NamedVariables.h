/*
 * Named text variables: one program-wide table of name -> text that scripts
 * and remote administrators fill and read through the console object "Vars":
 *
 *     Vars.set mapCount 3
 *     Vars.get mapCount         -> 3
 *     Vars.list                 -> "mapCount 3\n"
 *
 * Names are compared exactly (case matters). The table only grows; new
 * names go to the front, and list sorts it by name for good.
 */
#pragma once

#include <string>

namespace tovi::tw {

// The value of the name; a missing name is created with defaultValue first.
std::string getVariable(const std::string& name, const std::string& defaultValue);
void setVariable(const std::string& name, const std::string& value);
// Sorts the table by name and gives "name value\n" per variable.
std::string listVariables();

} // namespace tovi::tw
