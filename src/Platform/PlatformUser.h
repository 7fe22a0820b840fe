/*
 * The user and the machine as the game sees them: the per-user data folder
 * (where settings copies and the registry file live), the computer's name
 * (part of the log file names) and the user's locale id (Windows numbering:
 * 1033 English (United States), 1031 German, ...), from the environment.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tovi::platform {

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share when
// HOME is absolute, else "" (no per-user folder). No separator at the end.
std::string documentsFolder();

// The first label of the host name when it is 1 to 15 bytes of letters,
// digits, '_' and '-'; false (name untouched) otherwise, so that the name is
// always safe inside a file name.
bool computerName(std::string& name);

// The locale id of the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty: its language (and for a few languages its territory)
// mapped to the Windows number; 1033 when none is set or the language is
// not in the table.
uint32_t userLocaleId();

// The same mapping for one locale text ("de_DE.UTF-8", "fr", "C").
uint32_t localeIdFromName(const std::string& locale);

} // namespace tovi::platform
