/*
 * The program's two text logs in the current mod's "Logs/" folder: the debug
 * log takes every message line but the plain log lines, which go to the game
 * log with the error reports. Both open under this machine's name, are
 * written unbuffered (a line is on disk before the next one is made) and are
 * renamed once a game runs; a name that an earlier run left is never
 * replaced, the new log takes the next free "_1", "_2", ... instead:
 *
 *     logs.open("mods/Halvo/Logs/", "host");   // Debug_host.log, TwLog_host.log
 *     logs.writeGame("Log created ...\n");
 *     logs.rename("mods/Halvo/Logs/", "host_20261214_0300_Server");
 *
 * Any thread may write (the transport's threads log too): each line lands
 * whole, in the order its thread wrote it. Opening, renaming and closing
 * belong to the main thread; the names are read there only.
 *
 * A log never grows past its cap (c_maxLogBytes unless the constructor says
 * otherwise), whatever a peer makes the program report: the text that would
 * pass it is replaced by one line saying the log is full, and what follows
 * is dropped until the next open; but audit lines, which a peer cannot make
 * without the admin password, are kept past it.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "Engine/Io/FileUtil.h"
#include "TWGame/LogCap.h"

namespace tovi::tw {

// A file name not yet taken in the folder (engine names, the folder ending in
// '/'): the name itself, else the first of "_1", "_2", ... before its
// extension, so that a run never replaces an earlier run's log.
std::string unusedFileName(const std::string& folder, const std::string& name);

class TextLogs {
public:
    static constexpr size_t c_maxSuffix = 64;
    static constexpr uint64_t c_maxLogBytes = c_maxLogFileBytes;
    // The last line of a log that reached its cap.
    static constexpr const char* c_fullNote = "Log full: the lines after this one are dropped until the next start\n";

    explicit TextLogs(uint64_t maxBytes = c_maxLogBytes) : m_maxBytes(maxBytes) {}

    // Creates (or empties) "Debug_<computer>.log" and "TwLog_<computer>.log";
    // one that cannot be opened is a Warning and stays closed. A restarted
    // program (keepEarlier) never empties what its run before it wrote there:
    // each log takes the first free name instead ("Debug_<computer>_1.log").
    void open(const std::string& folder, const std::string& computerName, bool keepEarlier = false);
    // Renames both to "Log_<suffix>.log" and "Debug_<suffix>.log" (the first
    // free name of each) and writes on at their ends. The suffix lands in a
    // file name: 1 to 64 letters, digits, '_', '.' or '-' without "..", else a
    // Warning and nothing renamed.
    void rename(const std::string& folder, const std::string& suffix);
    void writeGame(const char* text);
    // An audit line (a remote command run) is written past the cap too.
    void writeDebug(const char* text, bool audit = false);
    void close();

    const std::string& getDebugName() const { return m_debug.name; }
    const std::string& getGameName() const { return m_game.name; }

private:
    // One log file and how much of its cap this run has used.
    struct Log {
        kov2::File file;
        std::string name;
        uint64_t written = 0;
        bool full = false;
    };

    void write(Log& log, const char* text, bool audit = false);
    // Renames one open log within the folder; true when it was moved.
    bool renameLog(Log& log, const std::string& folder, const std::string& newName);
    bool openLog(Log& log, const std::string& folder, bool append);

    // Guards the two files: a write never meets another write, a rename or a
    // close. Recursive, as a failure to open or rename is itself logged.
    std::recursive_mutex m_mutex;
    const uint64_t m_maxBytes;
    Log m_debug;
    Log m_game;
};

// The log handler's switches the console and the start-up set. The handler
// reads them on whichever thread writes a message (the sound and film
// threads too), the console sets them on the main thread.
struct LogSwitches {
    // Quiet messages (not errors, not audit lines) are dropped.
    std::atomic<bool> m_debugCallbackDisabled = false;
    // Log lines go to the files only, not to the console.
    std::atomic<bool> m_debugOutputOnlyToFile = false;
    // An Error or Assert ends the process instead of showing a window.
    std::atomic<bool> m_doNotDisplayErrorWindow = false;
};

} // namespace tovi::tw
