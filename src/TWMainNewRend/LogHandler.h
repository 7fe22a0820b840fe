/*
 * LogHandler: the game's log handler (installed for all six message levels)
 * and what it writes to: the two text logs under the current mod's "Logs/",
 * the console, the debugger output and the error window. Any thread may log.
 * The same message from the same place within a second is held back and
 * counted; the count is written once the second is over (with the next
 * message, from the frame) and when the logs close. The application object
 * owns one; the switches it reads are the application's (LogSwitches):
 *
 *     LogHandler::installLogHandlers();
 *     setup.logHandler().openLogFiles();       // runs the mod's init.con too
 *     setup.logHandler().renameLogFiles("host_20261214_0300_Server");
 *
 * An Assert or an Error writes its report to the game log and shows the
 * error window, or ends the process while error windows are switched off.
 */
#pragma once

#include <string>
#include <vector>

#include "Engine/Core/MessageRepeatFilter.h"
#include "TWMainNewRend/TextLogs.h"

namespace tovi::tw {

class Setup;

class LogHandler {
public:
    explicit LogHandler(Setup& app) : m_app(app) {}

    static bool installLogHandlers();
    static void reportLogMessage(int type, const std::string& module, const std::string& fileName, int line,
                                 const std::string& expression, const std::string& text, const std::string& file);
    // A console line that the terminal's copy of the console leaves out:
    // traces would bury the answers to typed lines there.
    static void printOffTerminal(const std::string& text);
    // Writes the count lines of the messages whose second is over.
    void flushRepeatedMessages();
    void writeHeldRepeats(const std::vector<kov2::MessageRepeatFilter::HeldRepeats>& repeats);
    // Written to the debug log and the console even while quiet messages are off.
    void writeAuditLine(const std::string& text);

    // The text logs; written from any thread. Opening sets up the file
    // system and runs the mod's "init.con"; closing writes the held repeat
    // counts first.
    bool openLogFiles();
    void renameLogFiles(const std::string& suffix);
    void writeGameLog(const char* text);
    void writeDebugLog(const char* text);
    void closeLogFiles();
    void showErrorWindow(const std::string& text);
    const std::string& getDebugLogName() const { return m_logs.getDebugName(); }
    const std::string& getGameLogName() const { return m_logs.getGameName(); }
    const std::string& getComputerName() const { return m_computerName; }

private:
    void reportAssertion(const std::string& module, const std::string& file, int line,
                         const std::string& expression, const std::string& text);
    void reportError(const std::string& module, const std::string& file, int line, const std::string& expression,
                     const std::string& text);

    Setup& m_app;
    kov2::MessageRepeatFilter m_repeatedMessages;
    TextLogs m_logs;
    std::string m_computerName = "unknown";
};

} // namespace tovi::tw
