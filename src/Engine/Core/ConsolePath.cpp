/*
 * Screens path texts given to console commands and reports the refused ones. The text rules run
 * first, and the platform is asked about the path only if they pass; a refusal sends one message
 * to both the installed output and the debug log.
 */
#include "Engine/Core/ConsolePath.h"

#include "Engine/Core/DebugMessage.h"
#include "Platform/PlatformFile.h"

namespace tovi::kov2 {

namespace {

// While this is null, showConsoleError drops its text.
ConsoleRefusalOutput g_refusalOutput = nullptr;

// Without the cast, bytes from 0x80 up could be negative and count as control characters.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

} // namespace

bool isConsoleSafePathText(std::string_view path)
{
    if (path.empty() || path[0] == '/' || path[0] == '\\')
        return false; // absolute
    if (path.find(':') != std::string_view::npos)
        return false; // a drive letter or a named root
    for (char c : path)
        if (isControl(c))
            return false;
    size_t start = 0;
    // Whole segments are compared: "a/.." is refused, "a..b" passes.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool isConsoleSafePath(const std::string& path)
{
    return isConsoleSafePathText(path) && platform::resolvesBeneathWorkingFolder(path);
}

std::string consolePathRefusal(std::string_view command, std::string_view path)
{
    return std::string(command) + ": refused path \"" + printableText(path) + "\": not a name below the working folder";
}

void showConsoleError(const std::string& text)
{
    if (g_refusalOutput != nullptr)
        g_refusalOutput("Error: " + text);
}

bool refuseConsolePath(std::string_view command, std::string_view path, const char* sourcePath, int line)
{
    std::string text = consolePathRefusal(command, path);
    showConsoleError(text);
    DebugMessage(DTWarning, sourcePath, line) << text;
    // Constantly false, so a caller can return this call directly as its failure.
    return false;
}

ConsoleRefusalOutput setConsoleRefusalOutput(ConsoleRefusalOutput output)
{
    // Handed back so that the caller can restore it later.
    ConsoleRefusalOutput previous = g_refusalOutput;
    g_refusalOutput = output;
    return previous;
}

} // namespace tovi::kov2
