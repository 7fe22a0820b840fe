/*
 * Settings scripts: the profile and options files the menus write and run
 * ("Settings/Profile.con", the files of "Settings/Profiles/<name>/" and the
 * redirection files that run them, the video presets). Players hand
 * profiles to each other and mods carry them, so such a file may set what
 * the menus' option writers set and nothing more: the console runs it as
 * settings (IConsole::runSettingsScript), and a line that is none of the
 * commands below, "rem" or "run" of another settings file is refused.
 *
 *     std::string result;
 *     runSettingsFile(getReadPath("Settings/Sound.con"), result);
 *
 * The commands: the "game.set..." options of the general, video, sound,
 * controls, profile and single-player pages, the "chat.set..." message
 * options, the sound page's "Sound." lines, every "ControlMap." command
 * (control maps and their mappings) and "Renderer.forceSwSkinning".
 */
#pragma once

#include <string>
#include <string_view>

namespace tovi::tw {

// Whether a settings file may run the command ("object.method", any case).
bool isSettingsCommand(std::string_view word);
// Runs the file through the main console as settings; false when it could
// not be run (result says why).
bool runSettingsFile(const std::string& path, std::string& result);

} // namespace tovi::tw
