#include "TWMainNewRend/TextLogs.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/IFileManager.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_sourcePath = "TWMainNewRend\\SetupLog";

// A suffix lands in a file name: letters, digits, '_', '.', '-' only.
bool isSafeLogSuffix(const std::string& suffix)
{
    if (suffix.empty() || suffix.size() > TextLogs::c_maxSuffix || suffix.find("..") != std::string::npos)
        return false;
    for (char c : suffix)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
              c == '-'))
            return false;
    return true;
}

} // namespace

std::string unusedFileName(const std::string& folder, const std::string& name)
{
    if (io::fileManager == nullptr || !io::fileManager->exists(folder + name))
        return name;
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    // The folder holds finitely many files: a free number comes.
    for (unsigned n = 1;; ++n) {
        std::string candidate = stem + "_" + std::to_string(n) + extension;
        if (!io::fileManager->exists(folder + candidate))
            return candidate;
    }
}

bool TextLogs::openLog(File& log, const std::string& folder, const std::string& name, bool append)
{
    // Unbuffered, so a line is on disk before the next one is made: a crash
    // or a fatal exit loses nothing. Never through a link planted in the folder.
    if (!log.open(folder + name, append ? OMOpenExisting : OMCreate, OAWrite, OOUnbuffered | OONoFollow)) {
        DebugMessage(DTWarning, c_sourcePath, __LINE__) << "Couldn't open the log " << folder << name;
        return false;
    }
    if (append)
        log.seek(2, 0);
    return true;
}

void TextLogs::open(const std::string& folder, const std::string& computerName, bool keepEarlier)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A client is never renamed by a game start, so a restart (the next map)
    // would otherwise empty the run before it under the same names.
    m_debugName = "Debug_" + computerName + ".log";
    m_gameName = "TwLog_" + computerName + ".log";
    if (keepEarlier) {
        m_debugName = unusedFileName(folder, m_debugName);
        m_gameName = unusedFileName(folder, m_gameName);
    }
    openLog(m_debug, folder, m_debugName, false);
    openLog(m_game, folder, m_gameName, false);
}

void TextLogs::writeGame(const char* text)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_game.isOpen())
        m_game.writeString(text);
}

void TextLogs::writeDebug(const char* text)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_debug.isOpen())
        m_debug.writeString(text);
}

void TextLogs::close()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_debug.close();
    m_game.close();
}

bool TextLogs::renameLog(File& log, std::string& currentName, const std::string& folder, const std::string& newName)
{
    if (!log.isOpen())
        return false;
    log.close();
    bool moved = newName == currentName;
    // An earlier run's log of the same name (a restart within the minute) stays.
    const std::string target = moved ? newName : unusedFileName(folder, newName);
    if (!moved)
        moved = io::fileManager->moveFile(folder + currentName, folder + target);
    if (moved)
        currentName = target;
    else
        DebugMessage(DTWarning, c_sourcePath, __LINE__)
            << "Couldn't rename log " << currentName << " to " << newName << ", writing on in the old file";
    // Lines written from here on are appended, whichever name the file has.
    if (!openLog(log, folder, currentName, true))
        DebugMessage(DTWarning, c_sourcePath, __LINE__) << "Couldn't reopen log " << currentName;
    return moved;
}

void TextLogs::rename(const std::string& folder, const std::string& suffix)
{
    if (!isSafeLogSuffix(suffix)) {
        DebugMessage(DTWarning, c_sourcePath, __LINE__)
            << "Log files not renamed: the suffix must be 1 to " << c_maxSuffix
            << " letters, digits, '_', '.' or '-' without \"..\"";
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    renameLog(m_game, m_gameName, folder, "Log_" + suffix + ".log");
    renameLog(m_debug, m_debugName, folder, "Debug_" + suffix + ".log");
}

} // namespace tovi::tw
