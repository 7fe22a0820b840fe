/*
 * The one rule for file names written on console lines. Console lines come
 * from typed input, scripts (also from downloaded archives) and remote
 * administrators, so every command that reaches a file by a name from a line
 * keeps to the working folder: the name must be relative, without a drive or
 * named root, without ".." components or control bytes, and must not lead
 * out through a symbolic link. Engine code calls the file system with any
 * path; only the console commands check.
 *
 *     if (!isConsoleSafePath(name))
 *         return refuseConsolePath("fileManager.deleteFile", name, c_source, __LINE__);
 */
#pragma once

#include <string>
#include <string_view>

namespace tovi::kov2 {

// The rule above, spelling and links both.
bool isConsoleSafePath(const std::string& path);
// The spelling part alone: relative, no drive or root, no "..", no control bytes.
bool isConsoleSafePathText(std::string_view path);

// Shows "Error: " + text in the console that runs the current line (nothing
// when none does): how a command says it refused what the line asked.
void showConsoleError(const std::string& text);

// The message that a command refused a name (control bytes shown as '?').
std::string consolePathRefusal(std::string_view command, std::string_view path);
// Sends the refusal as a Warning from sourcePath and shows it in the console
// that runs the line; returns false.
bool refuseConsolePath(std::string_view command, std::string_view path, const char* sourcePath, int line);

// Where refuseConsolePath shows its text besides the log; the console sets
// it. Returns the one set before.
using ConsoleRefusalOutput = void (*)(const std::string& text);
ConsoleRefusalOutput setConsoleRefusalOutput(ConsoleRefusalOutput output);

} // namespace tovi::kov2
