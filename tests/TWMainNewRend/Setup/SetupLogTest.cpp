// The log handler, the text logs and their renames, the process-id file.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "Engine/Io/Console.h"
#include "Platform/PlatformSystem.h"
#include "Platform/PlatformThread.h"
#include "Platform/PlatformUser.h"
#include "TWMainNewRend/LogHandler.h"
#include "TWMainNewRend/LogService.h"
#include "TWMainNewRend/NamedVariables.h"
#include "TWMainNewRend/TextLogs.h"
#include "TWMultiPlayer/GameEvents.h"
#include "support/DiskDouble.h"
#include "support/FakeClock.h"
#include "support/SetupFixture.h"

using namespace tovi::kov2;
using tovi::tw::logService;

namespace {

std::string computerName()
{
    std::string name = "unknown";
    tovi::platform::computerName(name);
    return name;
}

constexpr const char* c_transportSource = "Engine\\IoNetworkProtocolNew\\SWConnection";
constexpr const char* c_mainSource = "TWMainNewRend\\SetupFrame";

// The lines of a log that hold the mark, in order.
std::vector<std::string> linesWith(const std::string& text, const std::string& mark)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(mark) != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Every line made whole, in the order made: made(0) .. made(count - 1).
void expectWholeInOrder(const std::vector<std::string>& lines, int count, const std::function<std::string(int)>& made,
                        const std::string& where)
{
    ASSERT_EQ(lines.size(), size_t(count)) << where;
    for (int i = 0; i < count; ++i)
        if (lines[size_t(i)] != made(i)) {
            ADD_FAILURE() << where << ", line " << i << ": " << lines[size_t(i)];
            return;
        }
}

// A command that reports an error from the main thread while it runs a
// script, and then one from another thread meanwhile.
ConsoleMethodList& setupLogTestMethods()
{
    static ConsoleMethodList list;
    return list;
}
ConsoleObjectScope s_setupLogTestScope("SetupLogTest", c_fullAccess);
auto s_reportFromTwoThreads = consoleCommand(setupLogTestMethods(), "reportFromTwoThreads", [] {
    DebugMessage(DTError, c_mainSource, 20) << "error of the main thread";
    std::thread([] { DebugMessage(DTError, c_transportSource, 21) << "error of the transport thread"; }).join();
});

} // namespace

class SetupLogTest : public SetupTest {
protected:
    std::string debugLog() const { return log("Debug_" + computerName() + ".log"); }
    std::string gameLog() const { return log("TwLog_" + computerName() + ".log"); }

    HandlerScope m_handlers;
    AppSetup m_setup;
};

TEST_F(SetupLogTest, OpenLogFilesWritesTheHeaderAndRunsInitCon)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    EXPECT_EQ(m_setup.logHandler().getDebugLogName(), "Debug_" + computerName() + ".log");
    EXPECT_EQ(m_setup.logHandler().getGameLogName(), "TwLog_" + computerName() + ".log");
    EXPECT_EQ(tovi::tw::getVariable("initRan", "no"), "1");
    EXPECT_NE(debugLog().find("Debug: TWMainNewRend: Running on computer " + computerName() + "\n"), std::string::npos);
    std::string game = gameLog();
    EXPECT_EQ(game.rfind("Version Community Debug v1.6 Halvo (Ver: ", 0), 0u) << game;
    EXPECT_NE(game.find("\nLog created "), std::string::npos);
    EXPECT_NE(game.find("\n--------------------------\n"), std::string::npos);
}

TEST_F(SetupLogTest, EachLevelGoesWhereItBelongs)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    DebugMessage(DTWarning, "Engine\\Io\\File", 120) << "x";
    EXPECT_EQ(lastConsoleLine(), "Warning[Io] : x");
    EXPECT_NE(debugLog().find("\nEngine\\Io\\File(120): Warning: Io: x\n"), std::string::npos);

    DebugMessage(DTInfo, "Engine\\Io\\File", 7) << "info text";
    EXPECT_EQ(lastConsoleLine(), "info text");
    DebugMessage(DTLog, "Engine\\Io\\File", 8) << "bare text";
    EXPECT_EQ(lastConsoleLine(), "bare text");
    EXPECT_EQ(gameLog().substr(gameLog().size() - 10), "bare text\n");
    EXPECT_EQ(debugLog().find("bare text"), std::string::npos);

    DebugMessage(DTAssert, "Engine\\Io\\File", 9, "a == b") << "assertion text";
    EXPECT_NE(debugLog().find("Engine\\Io\\File(9): Assert: Io: (a == b) assertion text\n"), std::string::npos);
    EXPECT_NE(gameLog().find("Debug assertion failed!\n\nModule: Io\nFile: Engine\\Io\\File\nLine: 9\n\n"
                             "Expression: a == b\nText: assertion text\n\n\n"
                             "Select RETRY to continue and suppress all assertions from this\n"
                             "location during the remainder of this session.\n\nCurrent confile:\n"),
              std::string::npos)
        << gameLog();
    EXPECT_EQ(lastConsoleLine(), "Current confile:"); // the headless error window's report line
}

// A failed console line prints its two error lines and sends them as
// Warnings for the logs: the console shows them once, not again labelled
// Warning. A Warning of its own with "Error" in its text keeps its line.
TEST_F(SetupLogTest, AFailedConsoleLineShowsOnceOnTheConsole)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    std::vector<std::string> shown;
    io::mainConsole->setOutputListener([&shown](const std::string& line) { shown.push_back(line); });
    std::string result;
    io::mainConsole->execute("Nobody.x\n", result, EFNone);
    DebugMessage(DTWarning, "Engine\\Io\\File", 130) << "Error loading the warning's own file";
    io::mainConsole->setOutputListener(nullptr);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].rfind("Error ", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("): Nobody.x"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[1], "Error : Unknown object or method!");
    EXPECT_EQ(shown[2], "Warning[Io] : Error loading the warning's own file");
    EXPECT_NE(debugLog().find(": Warning: Io: Error : Unknown object or method!\n"), std::string::npos);
    EXPECT_NE(debugLog().find(": Warning: Io: " + shown[0] + "\n"), std::string::npos);
}

// The terminal shows a message once: its console line, or for an assertion
// or error, which has none, its line on standard error (the debugger
// output). Someone who reads the debugger output gets every line there.
TEST_F(SetupLogTest, TheDebuggerOutputHasEveryLineOnlyWhileSomeoneReadsIt)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    struct Case {
        bool listening;
        int type;
        const char* stderrText; // empty: nothing
    };
    // Each case from its own line: a repeat would be held back.
    const Case cases[] = {
        {false, DTDebug, ""},
        {false, DTWarning, ""},
        {false, DTLog, ""},
        {false, DTError, "Engine\\Io\\File(3): Error: Io: text"},
        {true, DTDebug, "Engine\\Io\\File(4): Debug: Io: text"},
        {true, DTWarning, "Engine\\Io\\File(5): Warning: Io: text"},
    };
    int line = 0;
    for (const Case& c : cases) {
        if (c.listening)
            setenv("HALVO_DEBUGGER_OUTPUT", "1", 1);
        else
            unsetenv("HALVO_DEBUGGER_OUTPUT");
        testing::internal::CaptureStderr();
        tovi::tw::LogHandler::reportLogMessage(c.type, "Io", "File", line++, "", "text", "Engine\\Io\\File");
        const std::string expected = *c.stderrText != '\0' ? std::string(c.stderrText) + "\n" : std::string();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected) << "case " << line - 1;
    }
    unsetenv("HALVO_DEBUGGER_OUTPUT");
}

TEST_F(SetupLogTest, ErrorReports)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    tovi::tw::LogHandler::reportLogMessage(DTError, "", "", 3, "", "no module", "");
    EXPECT_NE(gameLog().find("\nno module\nCritial error (exiting): no module\n"), std::string::npos) << gameLog();
    DebugMessage(DTError, "Engine\\Io\\File", 12) << "with module";
    EXPECT_NE(gameLog().find("\nModule: Io\nFile: Engine\\Io\\File\nLine: 12\n\nwith module\n"), std::string::npos);
    // Errors never show as plain console lines, only through the error window's report.
    EXPECT_EQ(lastConsoleLine(), "with module");
}

TEST_F(SetupLogTest, AReportRepeatedEveryFrameIsHeldBackButConsoleAnswersAreNot)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    auto count = [](const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    for (int frame = 0; frame < 5; ++frame)
        DebugMessage(DTError, "Engine\\WorldObjTemplVehicle\\Spring", 187) << "Root parent not mobile in spring.";
    EXPECT_EQ(count(debugLog(), "Root parent not mobile in spring."), 1u);
    EXPECT_EQ(count(gameLog(), "Critial error (exiting): Module: WorldObjTemplVehicle"), 1u);

    std::string result;
    io::mainConsole->execute("Nowhere.nothing\nNowhere.nothing\n", result, EFNone);
    EXPECT_EQ(count(debugLog(), "Warning: Io: Error : Unknown object or method!"), 2u);
}

TEST_F(SetupLogTest, SwitchesSilenceOutputs)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    m_setup.logSwitches().m_debugCallbackDisabled = true;
    size_t before = debugLog().size();
    testing::internal::CaptureStderr();
    DebugMessage(DTWarning, "Engine\\Io\\File", 1) << "silenced warning";
    DebugMessage(DTDebug, "Engine\\Io\\File", 1) << "silenced debug";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(debugLog().size(), before);
    DebugMessage(DTError, "Engine\\Io\\File", 2) << "still reported";
    EXPECT_NE(gameLog().find("still reported"), std::string::npos);
    // The audit trail of remote commands is written all the same, also from
    // a folder whose warnings are off.
    turnOffDebug(DTWarning, "TWMultiPlayer");
    m_setup.writeAuditLine("Executing remote command: admin.kickPlayer 1");
    turnOnDebug(DTWarning, "TWMultiPlayer");
    EXPECT_NE(debugLog().find("Warning: TWMultiPlayer: Executing remote command: admin.kickPlayer 1"), std::string::npos)
        << debugLog().substr(debugLog().size() > 600 ? debugLog().size() - 600 : 0);
    m_setup.logSwitches().m_debugCallbackDisabled = false;

    m_setup.logSwitches().m_debugOutputOnlyToFile = true;
    testing::internal::CaptureStderr();
    DebugMessage(DTDebug, "Engine\\Io\\File", 3) << "file only";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(debugLog().find("file only"), std::string::npos);
    m_setup.logSwitches().m_debugOutputOnlyToFile = false;
}

// Game.debugCallbackDisabled says so before it silences the quiet levels;
// clearing it says nothing. Game.dumpNetworkDebugStats is the network
// manager's trace switch.
TEST_F(SetupLogTest, TheGameObjectsSwitchesOfDebugOutput)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    EXPECT_EQ(halvo::test::runQuiet("Game.debugCallbackDisabled"), "0");
    halvo::test::runQuiet("Game.debugCallbackDisabled 1");
    EXPECT_TRUE(m_setup.logSwitches().m_debugCallbackDisabled);
    EXPECT_NE(debugLog().find("Debug: TWMainNewRend: *** TURNING OFF DEBUG OUTPUT ***\n"), std::string::npos);
    DebugMessage(DTInfo, "Engine\\Io\\File", 1) << "silenced info";
    EXPECT_EQ(halvo::test::runQuiet("Game.debugCallbackDisabled"), "1");
    const size_t before = debugLog().size();
    halvo::test::runQuiet("Game.debugCallbackDisabled 0");
    EXPECT_FALSE(m_setup.logSwitches().m_debugCallbackDisabled);
    EXPECT_EQ(debugLog().find("silenced info"), std::string::npos);
    EXPECT_EQ(debugLog().find("TURNING", before), std::string::npos);
}

// The console and the start-up set the switches on the main thread while
// the sound and film threads write messages, which read them.
TEST_F(SetupLogTest, SwitchesChangeWhileAnotherThreadWrites)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    {
        halvo::test::MessageWritingThread sound("Engine\\SfxPc\\SoundThread", "refill");
        for (int i = 0; i < 100; ++i) {
            const std::string on = i % 2 == 0 ? " 1" : " 0";
            halvo::test::runQuiet("Console.debugOutputOnlyToFile" + on);
            halvo::test::runQuiet("Debug.doNotDisplayErrorWindow" + on);
            m_setup.logSwitches().m_debugCallbackDisabled = i % 2 == 0;
            // Each change meets messages written after it.
            sound.waitForMore(2);
        }
    }
    EXPECT_FALSE(m_setup.logSwitches().m_debugOutputOnlyToFile);
    EXPECT_FALSE(m_setup.logSwitches().m_doNotDisplayErrorWindow);
    EXPECT_FALSE(m_setup.logSwitches().m_debugCallbackDisabled);
    std::thread([] { DebugMessage(DTDebug, "Engine\\SfxPc\\SoundThread", 2) << "last refill"; }).join();
    EXPECT_NE(debugLog().find("SoundThread(2): Debug: SfxPc: last refill\n"), std::string::npos);
}

TEST_F(SetupLogTest, FatalMessagesEndTheProcessWithoutErrorWindows)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    EXPECT_EQ(halvo::test::runQuiet("Debug.doNotDisplayErrorWindow"), "0");
    halvo::test::runQuiet("Debug.doNotDisplayErrorWindow 1");
    EXPECT_TRUE(m_setup.logSwitches().m_doNotDisplayErrorWindow);
    EXPECT_EXIT(DebugMessage(DTError, "Engine\\Io\\File", 4) << "fatal", testing::ExitedWithCode(1), "fatal");
    EXPECT_EXIT(DebugMessage(DTAssert, "Engine\\Io\\File", 5, "x") << "fatal assert", testing::ExitedWithCode(1),
                "fatal assert");
    // The report reached the game log before the end.
    EXPECT_NE(gameLog().find("\nfatal\n"), std::string::npos);
    EXPECT_NE(gameLog().find("Text: fatal assert\n"), std::string::npos);
    m_setup.logSwitches().m_doNotDisplayErrorWindow = false;
}

TEST_F(SetupLogTest, FaultsAPeerCausesAreNotFatal)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    m_setup.logSwitches().m_doNotDisplayErrorWindow = true;
    const uint8_t packet[] = {0xff};
    BitStream stream(16);
    stream.setData(packet, sizeof packet);
    stream.seek(0);
    stream.setMode(BitStream::c_modeRead);
    EXPECT_EQ(stream.readUInt(9), 0u); // a garbled packet ends too early; the process goes on
    m_setup.logSwitches().m_doNotDisplayErrorWindow = false;
    EXPECT_NE(debugLog().find("Warning: Io: Buffer underrun numBits 9\n"), std::string::npos);
}

TEST_F(SetupLogTest, MissingInitConEndsTheProcess)
{
    std::filesystem::remove(m_dir.path() + "/mods/Halvo/init.con");
    EXPECT_EXIT(m_setup.logHandler().openLogFiles(), testing::ExitedWithCode(1),
                "Couldn't find: mods/Halvo/init.con - Please check your working directory!");
    m_dir.writeFile("mods/redaz1/init.con", "rem\n");
    m_setup.mods().m_currentModPath = "mods/redaz1"; // no final separator: still found
    EXPECT_TRUE(m_setup.logHandler().openLogFiles());
}

TEST_F(SetupLogTest, TwoRenamesKeepEveryLine)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    DebugMessage(DTLog, "Engine\\Io\\File", 1) << "before";
    m_setup.logHandler().renameLogFiles("host_20240101_1200");
    DebugMessage(DTLog, "Engine\\Io\\File", 1) << "between";
    DebugMessage(DTDebug, "Engine\\Io\\File", 1) << "debug between";
    m_setup.logHandler().renameLogFiles("host_20240101_1300");
    DebugMessage(DTLog, "Engine\\Io\\File", 1) << "after";
    EXPECT_EQ(m_setup.logHandler().getGameLogName(), "Log_host_20240101_1300.log");
    EXPECT_EQ(m_setup.logHandler().getDebugLogName(), "Debug_host_20240101_1300.log");
    std::string game = log("Log_host_20240101_1300.log");
    EXPECT_NE(game.find("before\nbetween\nafter\n"), std::string::npos) << game;
    EXPECT_NE(log("Debug_host_20240101_1300.log").find("debug between"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() + "/mods/Halvo/Logs/Log_host_20240101_1200.log"));
    EXPECT_EQ(gameLog(), "");
}

TEST_F(SetupLogTest, ARenameKeepsTheLogsOfEarlierRunsOfTheSameName)
{
    // Two earlier runs within the same minute left their logs.
    m_dir.writeFile("mods/Halvo/Logs/Log_host_20240101_1200_Server.log", "first run\n");
    m_dir.writeFile("mods/Halvo/Logs/Log_host_20240101_1200_Server_1.log", "second run\n");
    m_dir.writeFile("mods/Halvo/Logs/Debug_host_20240101_1200_Server.log", "first debug\n");
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    m_setup.logHandler().renameLogFiles("host_20240101_1200_Server");
    DebugMessage(DTLog, "Engine\\Io\\File", 1) << "third run";
    EXPECT_EQ(m_setup.logHandler().getGameLogName(), "Log_host_20240101_1200_Server_2.log");
    EXPECT_EQ(m_setup.logHandler().getDebugLogName(), "Debug_host_20240101_1200_Server_1.log");
    EXPECT_EQ(log("Log_host_20240101_1200_Server.log"), "first run\n");
    EXPECT_EQ(log("Log_host_20240101_1200_Server_1.log"), "second run\n");
    EXPECT_EQ(log("Debug_host_20240101_1200_Server.log"), "first debug\n");
    EXPECT_NE(log("Log_host_20240101_1200_Server_2.log").find("third run\n"), std::string::npos);
    // Renaming to the name it already has keeps it.
    m_setup.logHandler().renameLogFiles("host_20240101_1200_Server_2");
    EXPECT_EQ(m_setup.logHandler().getGameLogName(), "Log_host_20240101_1200_Server_2.log");
}

TEST_F(SetupLogTest, ARestartedProgramKeepsTheLogsOfTheRunBeforeIt)
{
    // A client's logs keep their start-up names (no game start renames them):
    // the run before the restart left them, and one earlier restart "_1".
    const std::string name = computerName();
    m_dir.writeFile("mods/Halvo/Logs/Debug_" + name + ".log", "first debug\n");
    m_dir.writeFile("mods/Halvo/Logs/Debug_" + name + "_1.log", "second debug\n");
    m_dir.writeFile("mods/Halvo/Logs/TwLog_" + name + ".log", "first game\n");
    m_setup.launchOptions().m_restart = true;
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    DebugMessage(DTDebug, "Engine\\Io\\File", 1) << "third run";
    EXPECT_EQ(m_setup.logHandler().getDebugLogName(), "Debug_" + name + "_2.log");
    EXPECT_EQ(m_setup.logHandler().getGameLogName(), "TwLog_" + name + "_1.log");
    EXPECT_EQ(debugLog(), "first debug\n");
    EXPECT_EQ(log("Debug_" + name + "_1.log"), "second debug\n");
    EXPECT_EQ(gameLog(), "first game\n");
    EXPECT_NE(log("Debug_" + name + "_2.log").find("third run\n"), std::string::npos);
    EXPECT_NE(log("TwLog_" + name + "_1.log").find("Log created "), std::string::npos);
    // A fresh start replaces its own names, as before.
    m_setup.logHandler().closeLogFiles();
    m_setup.launchOptions().m_restart = false;
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    EXPECT_EQ(m_setup.logHandler().getDebugLogName(), "Debug_" + name + ".log");
    EXPECT_EQ(debugLog().find("first debug"), std::string::npos);
}

TEST_F(SetupLogTest, UnusedFileNamesNumberBeforeTheExtension)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    m_dir.writeFile("mods/Halvo/Logs/ev_1-2.xml", "");
    m_dir.writeFile("mods/Halvo/Logs/ev_1-2_1.xml", "");
    m_dir.writeFile("mods/Halvo/Logs/plain", "");
    const std::string folder = "mods/Halvo/Logs/";
    EXPECT_EQ(tovi::tw::unusedFileName(folder, "ev_1-2.xml"), "ev_1-2_2.xml");
    EXPECT_EQ(tovi::tw::unusedFileName(folder, "ev_1-2.zxml"), "ev_1-2.zxml");
    EXPECT_EQ(tovi::tw::unusedFileName(folder, "plain"), "plain_1");
}

TEST_F(SetupLogTest, RenameSuffixesMustBePlainNames)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    const std::string refused[] = {"", "../up", "a/b", "a\\b", "a..b", "sp ace", std::string(65, 's'), "x:y"};
    for (const std::string& suffix : refused) {
        halvo::test::MessageCapture capture;
        m_setup.logHandler().renameLogFiles(suffix);
        EXPECT_EQ(capture.texts(DTWarning).size(), 1u) << suffix;
        EXPECT_EQ(m_setup.logHandler().getGameLogName(), "TwLog_" + computerName() + ".log") << suffix;
    }
    m_setup.logHandler().renameLogFiles(std::string(64, 's') + "-1._");
    EXPECT_EQ(m_setup.logHandler().getGameLogName(), "TwLog_" + computerName() + ".log"); // 68 characters: refused
    m_setup.logHandler().renameLogFiles("ok-1.2_x");
    EXPECT_EQ(m_setup.logHandler().getGameLogName(), "Log_ok-1.2_x.log");
}

TEST_F(SetupLogTest, AFailedRenameWritesOnInTheOldFile)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    DebugMessage(DTLog, "Engine\\Io\\File", 1) << "first";
    {
        // The disk refuses to move the game log.
        class NoGameLogMoves : public halvo::test::DiskDouble {
            bool moveFile(const std::string& from, const std::string& to) override
            {
                return from.find("TwLog_") == std::string::npos && DiskDouble::moveFile(from, to);
            }
        };
        FileManagerScope files(new NoGameLogMoves);
        halvo::test::MessageCapture capture;
        m_setup.logHandler().renameLogFiles("blocked");
        EXPECT_EQ(capture.texts(DTWarning).size(), 1u);
    }
    EXPECT_EQ(m_setup.logHandler().getGameLogName(), "TwLog_" + computerName() + ".log");
    EXPECT_EQ(m_setup.logHandler().getDebugLogName(), "Debug_blocked.log");
    DebugMessage(DTLog, "Engine\\Io\\File", 1) << "second";
    EXPECT_NE(gameLog().find("first\nsecond\n"), std::string::npos) << gameLog();
}

// A peer that makes the program report at full rate fills a log up to its
// cap and no further: whole lines, then the one line that says it is full.
TEST_F(SetupLogTest, ALogStopsAtItsCapWithOneLineSayingSo)
{
    using tovi::tw::TextLogs;
    ASSERT_TRUE(m_setup.logHandler().openLogFiles()); // the file system the logs write through
    const std::string folder = "mods/Halvo/Logs/";
    const std::string note = TextLogs::c_fullNote;
    struct Case {
        uint64_t cap;
        size_t lineLength;
        bool renameHalfway;
    };
    const Case cases[] = {
        {300, 20, false},  // many short lines
        {300, 20, true},   // a rename does not start the count again
        {300, 400, false}, // a single line longer than the cap
        {60, 10, false},   // no room even for the note: nothing at all
    };
    for (const Case& c : cases) {
        const std::string where = "cap " + std::to_string(c.cap) + ", lines of " + std::to_string(c.lineLength) +
                                  (c.renameHalfway ? ", renamed" : "");
        TextLogs logs(c.cap);
        logs.open(folder, "capped");
        const std::string line = std::string(c.lineLength - 1, 'r') + "\n";
        for (int i = 0; i < 500; ++i) {
            if (c.renameHalfway && i == 5)
                logs.rename(folder, "capped_renamed");
            logs.writeGame(line.c_str());
            logs.writeDebug(line.c_str());
        }
        const uint64_t fits = c.cap >= note.size() ? (c.cap - note.size()) / c.lineLength : 0;
        std::string expected;
        for (uint64_t i = 0; i < fits; ++i)
            expected += line;
        if (c.cap >= note.size())
            expected += note;
        EXPECT_EQ(log(logs.getGameName()), expected) << where;
        EXPECT_EQ(log(logs.getDebugName()), expected) << where;
        logs.close();
        // The next start writes again.
        logs.open(folder, "capped");
        logs.writeGame("again\n");
        EXPECT_EQ(log(logs.getGameName()), c.cap >= 6 + note.size() ? "again\n" : "") << where;
        logs.close();
    }
    // The program's own cap.
    EXPECT_EQ(TextLogs::c_maxLogBytes, uint64_t(64) << 20);
}

// The audit trail of remote commands outlives the cap that ends the rest.
TEST_F(SetupLogTest, ALogAtItsCapStillTakesAuditLines)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    // One line longer than the cap fills the log at once.
    m_setup.logHandler().writeDebugLog(std::string(tovi::tw::TextLogs::c_maxLogBytes, 'x').c_str());
    DebugMessage(DTWarning, "Engine\\Io\\File", 1) << "a warning past the cap";
    m_setup.writeAuditLine("Executing remote command: admin.kickPlayer 2");
    const std::string log = debugLog();
    EXPECT_EQ(log.find("a warning past the cap"), std::string::npos);
    const size_t full = log.find(tovi::tw::TextLogs::c_fullNote);
    ASSERT_NE(full, std::string::npos);
    EXPECT_NE(log.find("Warning: TWMultiPlayer: Executing remote command: admin.kickPlayer 2\n", full),
              std::string::npos)
        << log.substr(full);
}

// At the program's settings a game event leaves no trace line in either log,
// received or sent; the debug switch brings both back, each once: the sent
// one as a plain line of the game log, the received one in the debug log.
TEST_F(SetupLogTest, GameEventsWriteNoTraceLineAtTheDefaults)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    std::vector<std::string> remote;
    logService().runWithReply({}, remote);
    tovi::tw::GERadioMessage radio(12, true, 3);
    radio.trace(false, 3);
    radio.trace(true, 3);
    for (const std::string& log : {debugLog(), gameLog()}) {
        EXPECT_EQ(log.find("R_GE"), std::string::npos) << log;
        EXPECT_EQ(log.find("S_GE"), std::string::npos) << log;
    }
    remote.clear();
    logService().runWithReply({}, remote);
    EXPECT_TRUE(remote.empty()) << remote.front();

    halvo::test::runQuiet("Debug.turnOnDebug c_DTDebug ReceivedEvents");
    radio.trace(false, 3);
    radio.trace(true, 3);
    const auto count = [](const std::string& log, const std::string& text) {
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(debugLog(), "Debug: ReceivedEvents: conn:3 R_GE:0 GERadioMessage"), 1u) << debugLog();
    EXPECT_EQ(count(gameLog(), "conn:3 S_GE:0 GERadioMessage"), 1u) << gameLog();
    EXPECT_EQ(count(debugLog(), "S_GE"), 0u) << debugLog();
}

TEST_F(SetupLogTest, ProcessIdFile)
{
    ASSERT_TRUE(tovi::tw::writeProcessIdFile(false));
    EXPECT_EQ(m_dir.readFile("Halvo.pid"), std::to_string(tovi::platform::currentProcessId()) + "\n" +
                                               std::to_string(tovi::platform::currentThreadSystemId()));
    ASSERT_TRUE(tovi::tw::writeProcessIdFile(true));
    EXPECT_EQ(m_dir.readFile("Halvo.pid"), "-1");
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() + "/Halvo.pid.tmp"));
}

TEST_F(SetupLogTest, LogServiceKeepsTheLastThousandLines)
{
    std::vector<std::string> replies;
    logService().runWithReply({}, replies);
    m_setup.logSwitches().m_debugOutputOnlyToFile = true;
    for (int i = 0; i < 1005; ++i)
        DebugMessage(DTLog, "Engine\\Io\\File", 1) << "line " << i;
    replies.clear();
    logService().runWithReply({}, replies);
    ASSERT_EQ(replies.size(), 1000u);
    EXPECT_EQ(replies.front(), "line 5");
    EXPECT_EQ(replies.back(), "line 1004");
    replies.clear();
    logService().runWithReply({}, replies);
    EXPECT_TRUE(replies.empty());
}

// The transport's thread logs while the main thread logs and renames the
// logs: each line reaches the debug log, the game log and the console whole,
// and each thread's lines keep their order.
TEST_F(SetupLogTest, LinesOfTheTransportThreadAndTheMainThreadAreEachWholeAndInOrder)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    m_setup.logSwitches().m_debugOutputOnlyToFile = true;
    const int lineSize = io::mainConsole->getMaxLineSize();
    io::mainConsole->setMaxLineSize(Console::c_maxLineSizeLimit);
    std::vector<std::string> consoleLines; // the console calls its listener under its lock
    io::mainConsole->setOutputListener([&consoleLines](const std::string& line) { consoleLines.push_back(line); });

    constexpr int c_lines = 400;
    const std::string padding(80, '.');
    auto writeLine = [&padding](const char* source, const std::string& who, int i) {
        DebugMessage(DTDebug, source, 10) << who << " trace " << i << padding;
        DebugMessage(DTLog, source, 11) << who << " log " << i << padding;
    };
    std::thread transport([&] {
        for (int i = 0; i < c_lines; ++i)
            writeLine(c_transportSource, "transport", i);
    });
    for (int i = 0; i < c_lines; ++i) {
        writeLine(c_mainSource, "main", i);
        if (i % 100 == 99)
            m_setup.logHandler().renameLogFiles("threads_" + std::to_string(i));
    }
    transport.join();
    io::mainConsole->setOutputListener(nullptr);
    io::mainConsole->setMaxLineSize(lineSize);

    ASSERT_EQ(m_setup.logHandler().getDebugLogName(), "Debug_threads_399.log");
    const std::string debug = log(m_setup.logHandler().getDebugLogName());
    const std::string game = log(m_setup.logHandler().getGameLogName());
    struct Writer {
        std::string who;
        std::string source;
        std::string module;
    };
    for (const Writer& w : {Writer{"transport", c_transportSource, "IoNetworkProtocolNew"},
                            Writer{"main", c_mainSource, "TWMainNewRend"}}) {
        auto trace = [&](int i) { return w.who + " trace " + std::to_string(i) + padding; };
        auto plain = [&](int i) { return w.who + " log " + std::to_string(i) + padding; };
        auto debugLine = [&](int i) { return w.source + "(10): Debug: " + w.module + ": " + trace(i); };
        expectWholeInOrder(linesWith(debug, w.who + " trace "), c_lines, debugLine, w.who + " in the debug log");
        expectWholeInOrder(linesWith(game, w.who + " log "), c_lines, plain, w.who + " in the game log");
        EXPECT_TRUE(linesWith(debug, w.who + " log ").empty()) << w.who;
        EXPECT_TRUE(linesWith(game, w.who + " trace ").empty()) << w.who;
        // The console's listener (the terminal) takes the plain lines; the
        // traces stay in the console's own display.
        std::vector<std::string> printed;
        for (const std::string& line : consoleLines)
            if (line.rfind(w.who + " ", 0) == 0)
                printed.push_back(line);
        expectWholeInOrder(printed, c_lines, plain, w.who + " on the console's listener");
    }
}

// A report names the script the main console runs only when the main thread
// writes it: another thread runs no script, and must not read the console.
TEST_F(SetupLogTest, OnlyAReportOfTheMainThreadNamesTheConsolesScript)
{
    static const bool registered = ConsoleMethodRegistry::instance().registerMethods(setupLogTestMethods());
    ASSERT_TRUE(registered);
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    m_setup.logSwitches().m_debugOutputOnlyToFile = true;
    m_dir.writeFile("mods/Halvo/report.con", "SetupLogTest.reportFromTwoThreads\n");
    std::string result;
    io::mainConsole->run("mods/Halvo/report.con", {}, result);
    const std::string game = gameLog();
    const size_t main = game.find("error of the main thread\nCurrent confile:");
    ASSERT_NE(main, std::string::npos) << game;
    EXPECT_NE(game.substr(main, game.find('\n', game.find("confile:", main)) - main).find("report.con"),
              std::string::npos)
        << game;
    EXPECT_NE(game.find("error of the transport thread\nCritial error (exiting): Module: IoNetworkProtocolNew\n"),
              std::string::npos)
        << game;
    EXPECT_EQ(game.find("error of the transport thread\nCurrent confile:"), std::string::npos) << game;
}

// The same message four times within a second: the first is written at
// once, the other three as one count line when the second is over (with the
// next message, from the frame, or as the message comes again) or when the
// logs close.
TEST_F(SetupLogTest, RepeatsHeldBackAreCountedOnceTheirSecondIsOverAndWhenTheLogsClose)
{
    enum class Then { OtherMessage, SameMessage, Frame, Close };
    struct Case {
        const char* name;
        int type;
        uint64_t laterMilliseconds; // after the fourth hit
        Then then;
        bool counted;
    };
    const Case cases[] = {
        {"a warning, another message after the second", DTWarning, 500, Then::OtherMessage, true},
        {"a warning, another message within the second", DTWarning, 100, Then::OtherMessage, false},
        {"a warning, the same message after the second", DTWarning, 500, Then::SameMessage, true},
        {"a warning, the frame after the second", DTWarning, 500, Then::Frame, true},
        {"a warning, the frame within the second", DTWarning, 100, Then::Frame, false},
        {"a plain line, the frame after the second", DTLog, 500, Then::Frame, true},
        {"a warning, the logs close within the second", DTWarning, 100, Then::Close, true},
        {"a plain line, the logs close within the second", DTLog, 100, Then::Close, true},
    };
    halvo::test::FakeClock clock;
    int number = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(m_setup.logHandler().openLogFiles());
        m_setup.logSwitches().m_debugOutputOnlyToFile = true;
        const std::string mark = "case " + std::to_string(++number) + " ";
        for (int hit = 0; hit < 4; ++hit) {
            clock.advance(hit == 0 ? 0 : 200);
            DebugMessage(c.type, "Engine\\Io\\File", 120) << mark << "held";
        }
        clock.advance(c.laterMilliseconds);
        switch (c.then) {
        case Then::OtherMessage:
            DebugMessage(c.type, "Engine\\Io\\File", 121) << mark << "other";
            break;
        case Then::SameMessage:
            DebugMessage(c.type, "Engine\\Io\\File", 120) << mark << "held";
            break;
        case Then::Frame:
            m_setup.logHandler().flushRepeatedMessages();
            break;
        case Then::Close:
            m_setup.logHandler().closeLogFiles();
            break;
        }
        auto line = [&c](int at, const std::string& text) {
            return c.type == DTLog ? text : "Engine\\Io\\File(" + std::to_string(at) + "): Warning: Io: " + text;
        };
        std::vector<std::string> expected{line(120, mark + "held")};
        const std::string countLine = line(120, mark + "held (repeated 3 times)");
        if (c.counted)
            expected.push_back(countLine);
        if (c.then == Then::OtherMessage)
            expected.push_back(line(121, mark + "other"));
        EXPECT_EQ(linesWith(c.type == DTLog ? gameLog() : debugLog(), mark), expected) << c.name;
        // The count is written once: what was not yet written is when the logs close.
        if (!c.counted)
            expected.push_back(countLine);
        clock.advance(5000);
        m_setup.logHandler().closeLogFiles();
        EXPECT_EQ(linesWith(c.type == DTLog ? gameLog() : debugLog(), mark), expected) << c.name;
    }
}
