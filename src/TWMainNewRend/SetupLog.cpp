// The game's log handler, its text logs under "<mod>/Logs/", the error
// window and the process-id file.
#include <ctime>
#include <mutex>
#include <set>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/MessageRepeatFilter.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/FlatArchive.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Engine/Tool/ConsoleHandlers.h"
#include "Platform/Platform.h"
#include "Platform/PlatformProcess.h"
#include "Platform/PlatformUser.h"
#include "Platform/PlatformTime.h"
#include "TWMainNewRend/LogService.h"
#include "TWMainNewRend/Setup.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_sourcePath = "TWMainNewRend\\SetupLog";
constexpr const char* c_logsFolder = "Logs/";

// Guards the assertion path and its silenced locations; recursive because
// writing a report may itself assert.
std::recursive_mutex g_assertMutex;
// Keys are file name and line number joined, as reportAssertion builds them. The set lives in
// memory only, so silencing ends with the process.
std::set<std::string> g_suppressedLocations;
// Set by the error window when the user chose Retry.
bool g_retryChosen = false;

// The type is the index into the table. It has six entries, so c_debugTypeCount may not grow past
// six without a new name here; types outside the range get "(unknown)".
const char* levelName(int type)
{
    static const char* const names[] = {"Debug", "Info", "Warning", "Assert", "Error", "Log"};
    return type >= 0 && type < c_debugTypeCount ? names[type] : "(unknown)";
}

// Both values become double before the division, which keeps the fraction: 1500 ticks at 1000 per
// second give 1.5, not 1. The starting point of the counter is arbitrary, so only differences
// between two results mean anything.
double monotonicSeconds()
{
    return double(platform::performanceCounter()) / double(platform::performanceFrequency());
}

// The expanded text must fit 63 characters and the terminator. The log header's format needs 16
// with a four-digit year.
std::string localTimeText(const char* format)
{
    const std::tm local = platform::localTime(std::time(nullptr));
    char text[64] = {};
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// The lines of a report that say where the message came from.
std::string whereReport(const std::string& module, const std::string& file, int line)
{
    return "Module: " + module + "\nFile: " + file + "\nLine: " + std::to_string(line) + "\n\n";
}

// What cannot go on after a fatal message: the logs are closed so that the
// report reaches the disk.
[[noreturn]] void endProcessAfterReport()
{
    if (theSetup != nullptr)
        theSetup->closeLogFiles();
    platform::exitProcess(1);
}

} // namespace

// std::tm counts years from 1900 and months from 0, so tm_year 100 and tm_mon 0 print as 2000 and
// 01. Zero padding makes the stamps sort by time as plain text; two stamps taken within the same
// minute are equal.
std::string fileDateStamp(const std::tm& local)
{
    return formatString("%04d%02d%02d_%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min);
}

// All six types share one static handler, which tells them apart by its type argument.
bool Setup::installLogHandlers()
{
    for (int type : {DTDebug, DTWarning, DTAssert, DTInfo, DTError, DTLog})
        setDebugHandler(type, &Setup::reportLogMessage);
    return true;
}

// A message first passes the quiet switch and the repeat filter, then goes to the log service, the
// debugger output and one of the two log files, and last to the console or to an assertion or
// error report. Without a Setup the filter, the files and the reports are skipped, while the log
// service, the debugger output and the console still get the text.
void Setup::reportLogMessage(int type, const std::string& module, const std::string&, int line,
                             const std::string& expression, const std::string& message, const std::string& file)
{
    Setup* setup = theSetup;
    // Assertions and errors are left out, so the quiet switch can't hide them. m_auditing lifts
    // the switch for the line that writeAuditLine sends.
    const bool quietLevel = type == DTDebug || type == DTInfo || type == DTWarning || type == DTLog;
    if (setup != nullptr && setup->m_debugCallbackDisabled && quietLevel && !setup->m_auditing)
        return;
    // A report repeated every frame is written once a second, with its count;
    // the answers to console lines are all written.
    uint32_t held = 0;
    // Returning here also skips the switch at the end, so an assertion or error that the filter
    // holds back writes no report and opens no window. When the filter admits a message again,
    // held gives the count for the note added to the text.
    if (setup != nullptr && !Console::isRunningLines() &&
        !setup->m_repeatedMessages.admit(type, file, line, message, monotonicSeconds(), held))
        return;
    const std::string text = held > 0 ? message + MessageRepeatFilter::repeatNote(held) : message;

    std::string lineText = file + "(" + std::to_string(line) + "): " + levelName(type) + ": " + module + ": ";
    if (type == DTAssert)
        lineText += "(" + expression + ") ";
    lineText += text;
    // A DTLog message reaches the log service and the game log bare, without its source location.
    // The debugger output gets the prefixed form for every type. The line break is added after
    // this call, so the service receives the line without one.
    logService().addLine(type == DTLog ? text : lineText);
    lineText += "\n";
    if (setup == nullptr || !setup->m_debugOutputOnlyToFile)
        platform::debuggerOutput(lineText.c_str());
    // Only DTLog goes to the game log here. Assertions and errors go to the debug log as one line,
    // and their longer reports are written to the game log from the switch below.
    if (setup != nullptr) {
        if (type == DTLog)
            setup->writeGameLog((text + "\n").c_str());
        else
            setup->writeDebugLog(lineText.c_str());
    }

    switch (type) {
    case DTWarning:
        io::mainConsole->print("Warning[" + module + "] : " + text + "\n");
        break;
    case DTAssert:
        if (setup != nullptr)
            setup->reportAssertion(module, file, line, expression, text);
        break;
    case DTError:
        if (setup != nullptr)
            setup->reportError(module, file, line, expression, text);
        break;
    default:
        io::mainConsole->print(text + "\n");
        break;
    }
}

void Setup::writeAuditLine(const std::string& text)
{
    // Straight to the installed handler: neither the quiet switch nor the
    // per-folder switches of the debug types hold an audit line back.
    constexpr const char* c_auditSource = "TWMultiPlayer\\GameServer";
    // The handler is called directly, so a missing one has to be caught here; the audit line is
    // then dropped.
    DebugHandler handler = getDebugHandler(DTWarning);
    if (handler == nullptr)
        return;
    std::string directory;
    std::string fileName;
    splitDebugSourcePath(c_auditSource, directory, fileName);
    // Raised only around the call, because reportLogMessage reads it for any quiet type and would
    // let unrelated messages through as well. The repeat filter still applies to audit lines.
    m_auditing = true;
    handler(DTWarning, directory, fileName, __LINE__, "", printableText(text), c_auditSource);
    m_auditing = false;
}

void Setup::addConsoleInfoLine(const std::string& line)
{
    if (m_consoleInfoServerEnabled && m_consoleInfo != nullptr)
        m_consoleInfo->addLine(line);
}

// The report is written to the game log on every call, also for a silenced location. Silencing
// only prevents what follows: the end of the process, or the error window.
void Setup::reportAssertion(const std::string& module, const std::string& file, int line,
                            const std::string& expression, const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(g_assertMutex);
    const std::string location = file + std::to_string(line);
    const bool suppressed = g_suppressedLocations.count(location) != 0;
    std::string report = "Debug assertion failed!\n\n" + whereReport(module, file, line);
    if (!expression.empty())
        report += "Expression: " + expression + "\n";
    if (!text.empty())
        report += "Text: " + text + "\n";
    report += "\n\n";
    report += "Select RETRY to continue and suppress all assertions from this\n";
    report += "location during the remainder of this session.\n\n";
    report += "Current confile:" + io::mainConsole->getCurrentScript() + "\n";
    writeGameLog(report.c_str());
    if (suppressed)
        return;
    // Without an error window nobody can choose to go on, so an assertion that isn't silenced ends
    // the process. The report was written above, before the logs are closed.
    if (m_doNotDisplayErrorWindow)
        endProcessAfterReport();
    showErrorWindow(report);
    if (g_retryChosen) {
        g_suppressedLocations.insert(location);
        g_retryChosen = false;
    }
}

// With the error window enabled this returns, so code that raises a DTError must still handle the
// failure itself. With the window disabled the process ends here. Empty parts are left out of the
// report, and an empty module drops the whole location block.
void Setup::reportError(const std::string& module, const std::string& file, int line, const std::string& expression,
                        const std::string& text)
{
    std::string report = module.empty() ? std::string() : whereReport(module, file, line);
    if (!expression.empty())
        report += "Expression: " + expression + "\n";
    if (!text.empty())
        report += text + "\n";
    std::string script = io::mainConsole->getCurrentScript();
    if (!script.empty())
        report += "Current confile:" + script + "\n";
    writeGameLog(report.c_str());
    if (m_doNotDisplayErrorWindow)
        endProcessAfterReport();
    showErrorWindow(report);
}

void Setup::showErrorWindow(const std::string& text)
{
    // Logged as DTLog because reportLogMessage answers a DTError by calling reportError, which
    // would lead straight back to this function.
    DebugMessage(DTLog, c_sourcePath, __LINE__) << "Critial error (exiting): " << text;
    // Without a display the window's place is standard error, and the
    // program goes on as if Ignore had been chosen. The line above already
    // went there unless debugger output is off.
    if (m_debugOutputOnlyToFile)
        platform::debuggerOutput(("Halvo Error\n" + text).c_str());
}

void Setup::writeGameLog(const char* text) { m_logs.writeGame(text); }

void Setup::writeDebugLog(const char* text) { m_logs.writeDebug(text); }

void Setup::closeLogFiles() { m_logs.close(); }

// Sets up the file system, opens the logs, writes their header and runs the mod's init.con, in
// that order. It returns false only when the file system can't be set up; a missing init.con ends
// the process instead.
bool Setup::openLogFiles()
{
    InterfacePtr<IFileSystem> disk;
    InterfacePtr<IArchiveHandler> flat;
    if (io::fileManager == nullptr || !disk.createInstance(Win32FileSystem::c_classId) ||
        !flat.createInstance(FlatArchiveHandler::c_classId)) {
        DebugMessage(DTError, c_sourcePath, __LINE__) << "Couldn't set up the file system";
        return false;
    }
    io::fileManager->setBaseSystem(disk.get());
    io::fileManager->addArchiveHandler(flat.get());

    // A failed lookup isn't fatal, but the name is passed to the logs and printed in the header,
    // so it gets a fixed substitute.
    if (!platform::computerName(m_computerName)) {
        m_computerName = "unknown";
        DebugMessage(DTLog, c_sourcePath, __LINE__) << "Couldn't look up hostname, using \"unknown\" instead.";
    }
    // Opened before the header lines below, which reach the files through the log handler: the
    // DTDebug lines go to the debug log, the DTLog lines to the game log.
    m_logs.open(m_currentModPath + c_logsFolder, m_computerName, m_restart);

    const std::string stamp = getBuildStamp();
    DebugMessage(DTDebug, c_sourcePath, __LINE__) << stamp;
    DebugMessage(DTDebug, c_sourcePath, __LINE__) << "Running on computer " << m_computerName;
    DebugMessage(DTLog, c_sourcePath, __LINE__) << "Version " << getVersionText() << " " << stamp;
    DebugMessage(DTDebug, c_sourcePath, __LINE__) << "Log generated by the community debug executable.";
    DebugMessage(DTLog, c_sourcePath, __LINE__) << "Log created " << localTimeText("%Y/%m/%d:%H.%M");
    DebugMessage(DTLog, c_sourcePath, __LINE__) << "--------------------------\n";

    // A mod path that ends in a slash would give "mods/x//init.con". Each pass erases one slash of
    // a pair until none is left, so three in a row take two passes.
    std::string initScript = m_currentModPath + "/init.con";
    for (size_t at; (at = initScript.find("//")) != std::string::npos;)
        initScript.erase(at, 1);
    if (!io::fileManager->exists(initScript)) {
        DebugMessage(DTError, c_sourcePath, __LINE__)
            << "Couldn't find: " << initScript << " - Please check your working directory!";
        // Needed besides the error above, since reportError returns when the error window is
        // enabled.
        endProcessAfterReport();
    }
    // False while init.con runs and true afterwards, whatever the script's result was.
    m_localizedTextsLoaded = false;
    std::string result;
    io::mainConsole->run(initScript, {}, result);
    m_localizedTextsLoaded = true;
    return true;
}

// Uses the same folder expression as openLogFiles; the two must stay alike for the files to be
// found.
void Setup::renameLogFiles(const std::string& suffix) { m_logs.rename(m_currentModPath + c_logsFolder, suffix); }

} // namespace tovi::tw
