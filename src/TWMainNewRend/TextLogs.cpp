#include "TWMainNewRend/TextLogs.h"

#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/IFileManager.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_textLogsSource = "TWMainNewRend\\SetupLog";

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

bool TextLogs::openLog(Log& log, const std::string& folder, bool append)
{
    // Unbuffered, so a line is on disk before the next one is made: a crash
    // or a fatal exit loses nothing. Never through a link planted in the folder.
    if (!log.file.open(folder + log.name, append ? OMOpenExisting : OMCreate, OAWrite, OOUnbuffered | OONoFollow)) {
        DebugMessage(DTWarning, c_textLogsSource, __LINE__) << "Couldn't open the log " << folder << log.name;
        return false;
    }
    if (append)
        log.file.seek(2, 0);
    return true;
}

void TextLogs::open(const std::string& folder, const std::string& computerName, bool keepEarlier)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A client is never renamed by a game start, so a restart (the next map)
    // would otherwise empty the run before it under the same names.
    m_debug.name = "Debug_" + computerName + ".log";
    m_game.name = "TwLog_" + computerName + ".log";
    if (keepEarlier) {
        m_debug.name = unusedFileName(folder, m_debug.name);
        m_game.name = unusedFileName(folder, m_game.name);
    }
    for (Log* log : {&m_debug, &m_game}) {
        log->written = 0;
        log->full = false;
        openLog(*log, folder, false);
    }
}

void TextLogs::write(Log& log, const char* text, bool audit)
{
    if (!log.file.isOpen())
        return;
    const uint64_t length = std::strlen(text);
    if (audit) {
        log.file.writeString(text);
        log.written += length;
        return;
    }
    if (log.full)
        return;
    const uint64_t noteLength = std::strlen(c_fullNote);
    // Room for the note stays free, so that the note itself never passes the cap.
    if (log.written + length + noteLength <= m_maxBytes) {
        log.file.writeString(text);
        log.written += length;
        return;
    }
    log.full = true;
    if (log.written + noteLength <= m_maxBytes) {
        log.file.writeString(c_fullNote);
        log.written += noteLength;
    }
}

void TextLogs::writeGame(const char* text)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    write(m_game, text);
}

void TextLogs::writeDebug(const char* text, bool audit)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    write(m_debug, text, audit);
}

void TextLogs::close()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_debug.file.close();
    m_game.file.close();
}

bool TextLogs::renameLog(Log& log, const std::string& folder, const std::string& newName)
{
    if (!log.file.isOpen())
        return false;
    log.file.close();
    bool moved = newName == log.name;
    // An earlier run's log of the same name (a restart within the minute) stays.
    const std::string target = moved ? newName : unusedFileName(folder, newName);
    if (!moved)
        moved = io::fileManager->moveFile(folder + log.name, folder + target);
    if (moved)
        log.name = target;
    else
        DebugMessage(DTWarning, c_textLogsSource, __LINE__)
            << "Couldn't rename log " << log.name << " to " << newName << ", writing on in the old file";
    // Lines written from here on are appended, whichever name the file has;
    // they count against the same cap.
    if (!openLog(log, folder, true))
        DebugMessage(DTWarning, c_textLogsSource, __LINE__) << "Couldn't reopen log " << log.name;
    return moved;
}

void TextLogs::rename(const std::string& folder, const std::string& suffix)
{
    if (!isSafeLogSuffix(suffix)) {
        DebugMessage(DTWarning, c_textLogsSource, __LINE__)
            << "Log files not renamed: the suffix must be 1 to " << c_maxSuffix
            << " letters, digits, '_', '.' or '-' without \"..\"";
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    renameLog(m_game, folder, "Log_" + suffix + ".log");
    renameLog(m_debug, folder, "Debug_" + suffix + ".log");
}

} // namespace tovi::tw
