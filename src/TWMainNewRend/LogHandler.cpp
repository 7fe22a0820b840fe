// The game's log handler, its text logs under "<mod>/Logs/", the error
// window and the process-id file.
#include <ctime>
#include <mutex>
#include <set>
#include <utility>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Memory.h"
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
#include "TWMainNewRend/LogHandler.h"
#include "TWMainNewRend/LogService.h"
#include "TWMainNewRend/Setup.h"
#include "TWMultiPlayer/GameEvent.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_setupLogSource = "TWMainNewRend\\SetupLog";
constexpr const char* c_logsFolder = "Logs/";

// Guards the assertion path and its silenced locations; recursive because
// writing a report may itself assert.
std::recursive_mutex g_assertMutex;
std::set<std::string> g_suppressedLocations;
// Set by the error window when the user chose Retry.
bool g_retryChosen = false;

const char* levelName(int type)
{
    static const char* const names[] = {"Debug", "Info", "Warning", "Assert", "Error", "Log"};
    return type >= 0 && type < c_debugTypeCount ? names[type] : "(unknown)";
}

double monotonicSeconds()
{
    return double(platform::performanceCounter()) / double(platform::performanceFrequency());
}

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
        theSetup->logHandler().closeLogFiles();
    platform::exitProcess(1);
}

} // namespace

std::string fileDateStamp(const std::tm& local)
{
    return formatString("%04d%02d%02d_%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min);
}

bool LogHandler::installLogHandlers()
{
    for (int type : {DTDebug, DTWarning, DTAssert, DTInfo, DTError, DTLog})
        setDebugHandler(type, &LogHandler::reportLogMessage);
    // Game events are traced per event sent or read, at the pace of the
    // peers and the connections: only when asked for.
    turnOffDebug(DTDebug, c_eventTraceDirectory);
    return true;
}

namespace {

// Set while this thread writes an audit line: the quiet switch lets it
// through. Per thread, so that a message of another thread meanwhile is not.
thread_local bool t_auditing = false;

// The line a message makes in the debug log and the debugger output.
std::string messageLine(int type, const std::string& module, const std::string& file, int line,
                        const std::string& expression, const std::string& text)
{
    std::string lineText = file + "(" + std::to_string(line) + "): " + levelName(type) + ": " + module + ": ";
    if (type == DTAssert)
        lineText += "(" + expression + ") ";
    return lineText + text;
}

// The plain outputs of a message: the remote log service, the debugger
// output, its log file and its console line. The console line of a warning
// names the module; assertions and errors have no console line but their
// report. The terminal shows each message once: the console's lines but
// the traces on standard output; on standard error, the debugger output of
// assertions and errors, and of every message only while someone listens to
// it. The debug log keeps the traces.
//
// Each text is made once: a plain log line (Log) needs the debug log's
// form only for the debugger output, and its ended text serves both the
// game log and the console.
void writeMessageOutputs(Setup* setup, int type, const std::string& module, const std::string& file, int line,
                         const std::string& expression, const std::string& text, bool shownOnConsole = false)
{
    const bool fatal = type == DTAssert || type == DTError;
    const bool toDebugger =
        (fatal || platform::debuggerListening()) && (setup == nullptr || !setup->logSwitches().m_debugOutputOnlyToFile);
    std::string ended;
    if (type != DTLog || toDebugger) {
        ended = messageLine(type, module, file, line, expression, text);
        ended += '\n';
    }
    std::string textEnded;
    if (type != DTWarning && !fatal) {
        textEnded.reserve(text.size() + 1);
        textEnded = text;
        textEnded += '\n';
    }
    logService().addLine(type == DTLog ? text : ended.substr(0, ended.size() - 1));
    if (toDebugger)
        platform::debuggerOutput(ended.c_str());
    if (setup != nullptr) {
        if (type == DTLog)
            setup->logHandler().writeGameLog(textEnded.c_str());
        else
            setup->logHandler().writeDebugLog(ended.c_str());
    }
    if (type == DTWarning) {
        if (!shownOnConsole)
            io::mainConsole->print("Warning[" + module + "] : " + text + "\n");
    } else if (type == DTDebug)
        LogHandler::printOffTerminal(textEnded);
    else if (!fatal)
        io::mainConsole->print(textEnded);
}

// The name of the script the main console runs, for a report. Only the main
// thread reads the console's state; a message of another thread comes from
// no script.
std::string currentScriptOfThisThread() { return isMainThread() ? io::mainConsole->getCurrentScript() : std::string(); }

} // namespace

void LogHandler::printOffTerminal(const std::string& text) { io::mainConsole->printOffListener(text); }

void LogHandler::reportLogMessage(int type, const std::string& module, const std::string&, int line,
                                  const std::string& expression, const std::string& message, const std::string& file)
{
    Setup* setup = theSetup;
    LogHandler* log = setup != nullptr ? &setup->logHandler() : nullptr;
    const bool quietLevel = type == DTDebug || type == DTInfo || type == DTWarning || type == DTLog;
    if (setup != nullptr && setup->logSwitches().m_debugCallbackDisabled && quietLevel && !t_auditing)
        return;
    // A report repeated every frame is written once a second, with its count;
    // the answers to console lines are all written.
    uint32_t held = 0;
    bool admitted = true;
    if (setup != nullptr) {
        const double now = monotonicSeconds();
        admitted = Console::isRunningLines() ||
                   log->m_repeatedMessages.admit(type, file, line, message, now, held, expression);
        // The repeats held back by messages that have stopped are written
        // before this one, as they came before it; they are no audit lines.
        const bool auditing = std::exchange(t_auditing, false);
        log->writeHeldRepeats(log->m_repeatedMessages.takeEnded(now));
        t_auditing = auditing;
    }
    if (!admitted)
        return;
    const std::string text = held > 0 ? message + MessageRepeatFilter::repeatNote(held) : message;
    writeMessageOutputs(setup, type, module, file, line, expression, text, isShownOnConsole());

    if (log == nullptr)
        return;
    if (type == DTAssert)
        log->reportAssertion(module, file, line, expression, text);
    else if (type == DTError)
        log->reportError(module, file, line, expression, text);
}

void LogHandler::writeHeldRepeats(const std::vector<MessageRepeatFilter::HeldRepeats>& repeats)
{
    // A count line is the message's own line with its count; it never opens
    // a report again.
    for (const MessageRepeatFilter::HeldRepeats& repeat : repeats) {
        std::string directory, fileName;
        splitDebugSourcePath(repeat.sourcePath, directory, fileName);
        const std::string text = repeat.text + MessageRepeatFilter::repeatNote(repeat.count);
        writeMessageOutputs(&m_app, repeat.type, directory, repeat.sourcePath, repeat.line, repeat.expression, text);
    }
}

void LogHandler::flushRepeatedMessages() { writeHeldRepeats(m_repeatedMessages.takeEnded(monotonicSeconds())); }

void LogHandler::writeAuditLine(const std::string& text)
{
    // Straight to the installed handler: neither the quiet switch nor the
    // per-folder switches of the debug types hold an audit line back.
    constexpr const char* c_auditSource = "TWMultiPlayer\\GameServer";
    DebugHandler handler = getDebugHandler(DTWarning);
    if (handler == nullptr)
        return;
    std::string directory;
    std::string fileName;
    splitDebugSourcePath(c_auditSource, directory, fileName);
    t_auditing = true;
    handler(DTWarning, directory, fileName, __LINE__, "", printableText(text), c_auditSource);
    t_auditing = false;
}

void LogHandler::reportAssertion(const std::string& module, const std::string& file, int line,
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
    report += "Current confile:" + currentScriptOfThisThread() + "\n";
    writeGameLog(report.c_str());
    if (suppressed)
        return;
    if (m_app.logSwitches().m_doNotDisplayErrorWindow)
        endProcessAfterReport();
    showErrorWindow(report);
    if (g_retryChosen) {
        g_suppressedLocations.insert(location);
        g_retryChosen = false;
    }
}

void LogHandler::reportError(const std::string& module, const std::string& file, int line,
                             const std::string& expression, const std::string& text)
{
    std::string report = module.empty() ? std::string() : whereReport(module, file, line);
    if (!expression.empty())
        report += "Expression: " + expression + "\n";
    if (!text.empty())
        report += text + "\n";
    std::string script = currentScriptOfThisThread();
    if (!script.empty())
        report += "Current confile:" + script + "\n";
    writeGameLog(report.c_str());
    if (m_app.logSwitches().m_doNotDisplayErrorWindow)
        endProcessAfterReport();
    showErrorWindow(report);
}

void LogHandler::showErrorWindow(const std::string& text)
{
    DebugMessage(DTLog, c_setupLogSource, __LINE__) << "Critial error (exiting): " << text;
    // Without a display the window's place is standard error, and the
    // program goes on as if Ignore had been chosen. The line above already
    // went there unless debugger output is off.
    if (m_app.logSwitches().m_debugOutputOnlyToFile)
        platform::debuggerOutput(("Halvo Error\n" + text).c_str());
}

void LogHandler::writeGameLog(const char* text) { m_logs.writeGame(text); }

// The audit line of this thread is kept past the log's cap.
void LogHandler::writeDebugLog(const char* text) { m_logs.writeDebug(text, t_auditing); }

void LogHandler::closeLogFiles()
{
    // What the repeat filter still holds is written before the files close.
    writeHeldRepeats(m_repeatedMessages.takeAll());
    m_logs.close();
}

bool LogHandler::openLogFiles()
{
    InterfacePtr<IFileSystem> disk;
    InterfacePtr<IArchiveHandler> flat;
    if (io::fileManager == nullptr || !disk.createInstance(Win32FileSystem::c_classId) ||
        !flat.createInstance(FlatArchiveHandler::c_classId)) {
        DebugMessage(DTError, c_setupLogSource, __LINE__) << "Couldn't set up the file system";
        return false;
    }
    io::fileManager->setBaseSystem(disk.get());
    io::fileManager->addArchiveHandler(flat.get());

    if (!platform::computerName(m_computerName)) {
        m_computerName = "unknown";
        DebugMessage(DTLog, c_setupLogSource, __LINE__) << "Couldn't look up hostname, using \"unknown\" instead.";
    }
    m_logs.open(m_app.mods().m_currentModPath + c_logsFolder, m_computerName, m_app.launchOptions().m_restart);

    const std::string stamp = getBuildStamp();
    DebugMessage(DTDebug, c_setupLogSource, __LINE__) << stamp;
    DebugMessage(DTDebug, c_setupLogSource, __LINE__) << "Running on computer " << m_computerName;
    DebugMessage(DTLog, c_setupLogSource, __LINE__) << "Version " << getVersionText() << " " << stamp;
    DebugMessage(DTDebug, c_setupLogSource, __LINE__) << "Log generated by the community debug executable.";
    DebugMessage(DTLog, c_setupLogSource, __LINE__) << "Log created " << localTimeText("%Y/%m/%d:%H.%M");
    DebugMessage(DTLog, c_setupLogSource, __LINE__) << "--------------------------\n";

    std::string initScript = m_app.mods().m_currentModPath + "/init.con";
    for (size_t at; (at = initScript.find("//")) != std::string::npos;)
        initScript.erase(at, 1);
    if (!io::fileManager->exists(initScript)) {
        DebugMessage(DTError, c_setupLogSource, __LINE__)
            << "Couldn't find: " << initScript << " - Please check your working directory!";
        endProcessAfterReport();
    }
    m_app.mods().m_localizedTextsLoaded = false;
    std::string result;
    io::mainConsole->run(initScript, {}, result);
    m_app.mods().m_localizedTextsLoaded = true;
    return true;
}

void LogHandler::renameLogFiles(const std::string& suffix)
{
    m_logs.rename(m_app.mods().m_currentModPath + c_logsFolder, suffix);
}

} // namespace tovi::tw
