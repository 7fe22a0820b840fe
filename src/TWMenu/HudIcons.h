/*
 * The HUD's pictures (ammunition, weapons, vehicles, kits, bars, flags,
 * the debriefing's classes and medals, server icons), by name below the
 * menus' picture folder, in the order the menu host preloads them.
 */
#pragma once

namespace tovi::tw {

constexpr int c_hudIconCount = 185;
extern const char* const c_hudIcons[c_hudIconCount];

} // namespace tovi::tw
