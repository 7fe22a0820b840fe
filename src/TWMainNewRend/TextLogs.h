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
 */
#pragma once

#include <mutex>
#include <string>

#include "Engine/Io/FileUtil.h"

namespace tovi::tw {

// A file name not yet taken in the folder (engine names, the folder ending in
// '/'): the name itself, else the first of "_1", "_2", ... before its
// extension, so that a run never replaces an earlier run's log.
std::string unusedFileName(const std::string& folder, const std::string& name);

class TextLogs {
public:
    static constexpr size_t c_maxSuffix = 64;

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
    void writeDebug(const char* text);
    void close();

    const std::string& getDebugName() const { return m_debugName; }
    const std::string& getGameName() const { return m_gameName; }

private:
    // Renames one open log within the folder; true when it was moved.
    bool renameLog(kov2::File& log, std::string& currentName, const std::string& folder, const std::string& newName);
    bool openLog(kov2::File& log, const std::string& folder, const std::string& name, bool append);

    // Guards the two files: a write never meets another write, a rename or a
    // close. Recursive, as a failure to open or rename is itself logged.
    std::recursive_mutex m_mutex;
    kov2::File m_debug;
    kov2::File m_game;
    std::string m_debugName;
    std::string m_gameName;
};

// The log handler's switches the console and the start-up set.
struct LogSwitches {
    // Quiet messages (not errors, not audit lines) are dropped.
    bool m_debugCallbackDisabled = false;
    // Log lines go to the files only, not to the console.
    bool m_debugOutputOnlyToFile = false;
    // An Error or Assert ends the process instead of showing a window.
    bool m_doNotDisplayErrorWindow = false;
};

} // namespace tovi::tw
