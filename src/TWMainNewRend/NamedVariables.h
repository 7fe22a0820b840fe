/*
 * Named text variables: one program-wide table of name -> text that scripts
 * and remote administrators fill and read through the console object "Vars":
 *
 *     Vars.set mapCount 3
 *     Vars.get mapCount         -> 3
 *     Vars.list                 -> "mapCount 3\n"
 *
 * Names are compared exactly (case matters). The table only grows; new
 * names go to the front, and list sorts it by name for good. It holds at
 * most c_maxNamedVariables entries of c_maxNamedVariableBytes in all: a set
 * past the bound stores nothing and is reported (an Error in the console
 * running the line, a Warning in the log).
 */
#pragma once

#include <cstddef>
#include <string>

namespace tovi::tw {

constexpr size_t c_maxNamedVariables = 8192;
constexpr size_t c_maxNamedVariableBytes = size_t(16) << 20;

// The value of the name; a missing name is created with defaultValue first
// (while the table has room).
std::string getVariable(const std::string& name, const std::string& defaultValue);
// False, storing nothing, when the table would pass its bounds.
bool setVariable(const std::string& name, const std::string& value);
// Sorts the table by name and gives "name value\n" per variable.
std::string listVariables();

} // namespace tovi::tw
