/*
 * The console: the command language in which configuration, content scripts,
 * settings, typed lines and remote administration are written, and its
 * interpreter.
 *
 * A line is a first word followed by up to 13 argument tokens (blanks
 * separate them, double quotes group). Tokens beginning with "v_" or "c_" are
 * replaced by the value of that variable or constant. The first word decides
 * what the line is: an alias, "var"/"const", a variable or constant, "alias",
 * "listalias", "unalias", "echo", "run", "include", "quit"/"exit", or a command
 * "object.member arguments" that reaches a console binding through the
 * ConsoleMethodRegistry. "-> v_name" at the end keeps a command's result in
 * a variable.
 *
 *     std::string result;
 *     io::mainConsole->execute("var v_x = 3\nUtils.modI v_x 2\n", result, EFPrintResults);
 *
 * Script files (".con" with run, in a level of their own; ".inc" with
 * include, in the caller's level) add block keywords: if / elseIf / else /
 * endIf, while / endWhile (at most 1000 passes), beginRem / endRem,
 * beginNoExecution / endNoExecution and return (ConsoleScript.cpp). The
 * interactive side (keys, history, scrolling, completion, script keys) is in
 * ConsoleInput.cpp; the Console object's commands in ConsoleCommands.cpp.
 *
 * Rights: lines of script files run with access 7 (never more than the line
 * that started the script had); other lines with 7 when
 * the console's access setting has bit 1, else 1. A binding runs only when
 * its mask shares a bit with the line's access.
 *
 * Secrets: the arguments of bindings declared with CSFSecretArguments
 * (passwords) show as "****" wherever a line is echoed, reported or logged,
 * and so do their results; such typed lines stay out of the command history. A failed line of a
 * script file is reported by file and line number, never by its text: the
 * file may hold secrets that a line of it was refused for.
 *
 * Two consoles live for the whole process: io::mainConsole and
 * io::secondaryConsole, a mirror that receives everything the main console
 * prints prefixed with "##". All console work happens on the main thread,
 * but for print: log lines of other threads (the transport's) are printed
 * there too, so the printed lines are kept under a lock.
 */
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Engine/Core/ConsoleMethod.h"

namespace tovi::kov2 {

namespace io {
class GameInput;
}

// How execute treats the lines of a text; the values combine with "|".
enum ExecuteFlag : uint32_t {
    EFNone = 0,
    EFEchoInput = 1,     // print each line after the prompt
    EFPrintResults = 2,  // print results, echoes and short error reports
    EFAddToHistory = 4,  // keep non-empty lines in the command history
    EFQuietErrors = 8,   // no full error report, echo lines only with EFPrintResults
    EFFromFile = 16,     // lines of a script file: full access, counted for error reports
    EFEchoOffListener = 32, // the echo stays off the output listener: a terminal showed the line as typed
};
using ExecuteFlags = uint32_t;

enum LineOutcome {
    LOResult = 0, // done; the result is shown when results are printed
    LONone = 1,   // done or skipped; nothing is shown
    LOError = 2,  // failed; the result text is the message
    LOEcho = 3,   // an echo line; shown after "Echo: "
};

class IConsole {
public:
    virtual ~IConsole() = default;

    // Runs the text line by line, appending each line's result text to result.
    virtual void execute(const std::string& text, std::string& result, ExecuteFlags flags) = 0;
    // Runs each line on its own and appends one result per line; of the
    // flags only EFEchoInput, EFPrintResults and EFAddToHistory count.
    virtual void executeLines(const std::vector<std::string>& lines, std::vector<std::string>& results,
                              ExecuteFlags flags) = 0;
    // Executes one line with the given access; result receives the result or error text.
    virtual LineOutcome executeLine(const std::string& line, std::string& result, int access) = 0;
    // Stores the text in the output buffer, wrapped, and forwards it to the mirrors.
    virtual void print(const std::string& text) = 0;
    // As print, but the output listener (a text console) is not called: text
    // for the console's own display, such as the blank lines that scroll it clear.
    virtual void printOffListener(const std::string& text) = 0;
    // Edits the input line, browses the command history or scrolls the output.
    virtual void handleKey(unsigned char code) = 0;
    // Up, down, page up and page down of the game input, as keys 16, 14, 2, 6.
    virtual void handleNavigationInput(const io::GameInput& input) = 0;
    // Runs the script bound to the first active script key.
    virtual void handleScriptKeys(const io::GameInput& input) = 0;
    // Appends the rows to draw: output lines, a scroll marker, the prompt line.
    virtual void getDisplayLines(int rows, std::vector<std::string>& lines) = 0;
    // Runs a ".con" script in a new level; false with the error message in result.
    virtual bool run(const std::string& fileName, const std::array<std::string, 8>& arguments,
                     std::string& result) = 0;
    // Runs an ".inc" script in the caller's level.
    virtual bool include(const std::string& fileName, const std::array<std::string, 8>& arguments,
                         std::string& result) = 0;
    // Runs a ".con" script of settings, one a player may have been handed:
    // a line that does something must be a command that isSetting takes
    // (by its "object.method" word) or "run" of another script, read the
    // same way; any other line (variables, aliases, "quit", other
    // commands) is refused as an error of its line.
    virtual bool runSettingsScript(const std::string& fileName, const std::function<bool(std::string_view)>& isSetting,
                                   std::string& result) = 0;
    // Binds script key 1..12; false for other keys.
    virtual bool bindKeyToConsoleScript(int key, const std::string& script) = 0;
    // Whether a script named on a console line may run: the name as written
    // and the file it resolves to keep to the working folder (ConsolePath.h).
    virtual bool isConsoleScriptNameAllowed(const std::string& name, bool isRun) const = 0;
    virtual void setQuitCallback(std::function<void()> callback) = 0;
    // Feeds one typed byte; returns the input line and the output lines added
    // since the previous call.
    virtual void typeCharacter(char character, std::string& inputLine, std::vector<std::string>& newLines) = 0;
    // True when the variable was new (an existing one takes the value);
    // false, storing nothing, when the table is full.
    virtual bool defineVariable(const std::string& name, const std::string& value) = 0;
    // True when the constant was new (an existing one is kept); false when
    // the table is full.
    virtual bool defineConstant(const std::string& name, const std::string& value) = 0;
    virtual std::string listVariables(const std::string& prefix) = 0;
    virtual std::string listConstants(const std::string& prefix) = 0;
    virtual void setEchoErrors(bool on) = 0;
    virtual bool getEchoErrors() = 0;
    virtual void setEcho(bool on) = 0;
    virtual bool getEcho() = 0;
    // Clamped to 1..126: a wrapped piece and its terminator fit the 128-character print line.
    virtual void setMaxLineSize(int size) = 0;
    virtual int getMaxLineSize() = 0;
    virtual void setMaxHistorySize(int lines) = 0;
    virtual int getMaxHistorySize() = 0;
    virtual void setMaxCommandHistorySize(int lines) = 0;
    virtual int getMaxCommandHistorySize() = 0;
    virtual void setUseRelativePaths(bool on) = 0;
    virtual bool getUseRelativePaths() = 0;
    virtual std::string getWorkingPath() = 0;
    virtual void setWorkingPath(const std::string& path) = 0;
    virtual std::string getCurrentScript() = 0;
    virtual void setAccess(int access) = 0;
    virtual int getAccess() = 0;
    // Copies at most 255 characters into the input line; the new length.
    virtual int setInputLine(const std::string& text) = 0;
    virtual const char* getInputLine() const = 0;
    // The constant's value, or null.
    virtual const std::string* findConstant(std::string_view name) const = 0;
    virtual void setCrc(uint32_t crc) = 0;
    virtual uint32_t getCrc() = 0;
    // The scroll-back buffer of printed lines, oldest first, as a copy:
    // other threads print meanwhile.
    virtual std::deque<std::string> copyOutputLines() const = 0;
    // Called with every line stored in the output buffer (a text console shows them).
    virtual void setOutputListener(std::function<void(const std::string&)> listener) = 0;
    virtual void resetCrc() = 0;
    virtual void setCrcEnabled(bool on) = 0;
    virtual bool getCrcEnabled() = 0;
};

// Case-insensitive name table of the console (variables, constants). The
// first spelling of a name is kept.
struct ConsoleNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
};
struct ConsoleNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
struct ConsoleNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
using ConsoleNameTable = std::unordered_map<std::string, std::string, ConsoleNameHash, ConsoleNameEqual>;

// What one of the console's tables (variables, constants, aliases) holds in
// all levels: entries, and the bytes of their names and values.
struct ConsoleTableUse {
    size_t entries = 0;
    size_t bytes = 0;
};

// One entry of the console's level stack.
struct ConsoleLevel {
    ConsoleNameTable m_variables;
    ConsoleNameTable m_constants;
    bool m_recordingWhile = false;
    std::vector<std::string> m_whileBody;
    int m_nestedWhiles = 0;
    std::string m_whileLeft;
    std::string m_whileOperator;
    std::string m_whileRight;
    int m_remDepth = 0;
    int m_noExecutionDepth = 0;
    int m_skippedIfs = 0;
    bool m_branchActive = false;
    bool m_branchTaken = false;
    bool m_inIf = false;
    bool m_elseSeen = false;
    bool m_returned = false;

    void reset();
};

class Console : public IConsole {
public:
    static constexpr int c_levelCount = 10;
    static constexpr int c_maxLineLength = 1022;  // characters of one line of a text
    static constexpr int c_maxArgumentTokens = 13;
    static constexpr int c_inputLineSize = 256;
    static constexpr int c_maxLineSizeLimit = 126;
    static constexpr int c_maxBlockDepth = 10;     // open beginRem / beginNoExecution blocks of a level
    static constexpr int c_maxWhilePasses = 1000;
    static constexpr int c_maxScriptNesting = 32;  // script files running inside one another
    // Script files opened under one outermost script: a script that runs
    // itself twice would otherwise open 2^32 files before the nesting bound.
    static constexpr int c_maxScriptRunsPerScript = 16384;
    static constexpr uint32_t c_maxScriptFileSize = 8u << 20; // bytes of one script file
    // Bytes of a variable's value or a captured result: doubling a value in a
    // loop would otherwise grow it until memory runs out.
    static constexpr size_t c_maxValueLength = size_t(1) << 20;
    // Bounds on each of the variable, constant and alias tables (all levels
    // together); a line that would pass one fails and stores nothing.
    static constexpr size_t c_maxTableEntries = 8192;
    static constexpr size_t c_maxTableBytes = size_t(16) << 20;

    // A console constructed with primary false joins the mirror set.
    explicit Console(bool primary);
    ~Console() override;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void execute(const std::string& text, std::string& result, ExecuteFlags flags) override;
    void executeLines(const std::vector<std::string>& lines, std::vector<std::string>& results,
                      ExecuteFlags flags) override;
    LineOutcome executeLine(const std::string& line, std::string& result, int access) override;
    void print(const std::string& text) override;
    void printOffListener(const std::string& text) override;
    void handleKey(unsigned char code) override;
    void handleNavigationInput(const io::GameInput& input) override;
    void handleScriptKeys(const io::GameInput& input) override;
    void getDisplayLines(int rows, std::vector<std::string>& lines) override;
    bool run(const std::string& fileName, const std::array<std::string, 8>& arguments, std::string& result) override;
    bool runSettingsScript(const std::string& fileName, const std::function<bool(std::string_view)>& isSetting,
                           std::string& result) override;
    bool include(const std::string& fileName, const std::array<std::string, 8>& arguments,
                 std::string& result) override;
    bool bindKeyToConsoleScript(int key, const std::string& script) override;
    bool isConsoleScriptNameAllowed(const std::string& name, bool isRun) const override;
    void setQuitCallback(std::function<void()> callback) override;
    void typeCharacter(char character, std::string& inputLine, std::vector<std::string>& newLines) override;
    bool defineVariable(const std::string& name, const std::string& value) override;
    bool defineConstant(const std::string& name, const std::string& value) override;
    std::string listVariables(const std::string& prefix) override;
    std::string listConstants(const std::string& prefix) override;
    void setEchoErrors(bool on) override { m_echoErrors = on; }
    bool getEchoErrors() override { return m_echoErrors; }
    void setEcho(bool on) override { m_echo = on; }
    bool getEcho() override { return m_echo; }
    void setMaxLineSize(int size) override;
    int getMaxLineSize() override { return m_maxLineSize; }
    void setMaxHistorySize(int lines) override;
    int getMaxHistorySize() override { return m_maxOutputLines; }
    void setMaxCommandHistorySize(int lines) override;
    int getMaxCommandHistorySize() override { return m_maxCommandHistory; }
    void setUseRelativePaths(bool on) override { m_useRelativePaths = on; }
    bool getUseRelativePaths() override { return m_useRelativePaths; }
    std::string getWorkingPath() override { return m_workingPath; }
    void setWorkingPath(const std::string& path) override { m_workingPath = path; }
    std::string getCurrentScript() override { return m_currentScript; }
    void setAccess(int access) override { m_access = access; }
    int getAccess() override { return m_access; }
    int setInputLine(const std::string& text) override;
    void setCrc(uint32_t crc) override { m_crc = crc; }
    uint32_t getCrc() override { return m_crc; }
    void resetCrc() override { m_crc = 0; }
    void setCrcEnabled(bool on) override { m_crcEnabled = on; }
    bool getCrcEnabled() override { return m_crcEnabled; }

    // Whether the last script file that run opened came from a mounted
    // archive; run sets it from the file manager's answer.
    void setFromArchive(bool fromArchive) { m_fromArchive = fromArchive; }
    bool getFromArchive() const { return m_fromArchive; }

    // Sets a variable in the innermost level that holds it; false when none
    // does, or when the new value would overfill the table.
    bool assignVariable(std::string_view name, const std::string& value);
    // The value from the innermost level that holds the name, or null.
    const std::string* findVariable(std::string_view name) const;
    const std::string* findConstant(std::string_view name) const override;

    // The level stack: false when full (level 9) or at level 0.
    bool pushLevel();
    bool popLevel();
    int getDepth() const { return m_depth; }

    const ConsoleTableUse& getVariableUse() const { return m_variableUse; }
    const ConsoleTableUse& getConstantUse() const { return m_constantUse; }
    const ConsoleTableUse& getAliasUse() const { return m_aliasUse; }

    std::deque<std::string> copyOutputLines() const override;
    const std::deque<std::string>& getCommandHistory() const { return m_commandHistory; }
    const char* getInputLine() const override { return m_inputLine; }
    void setOutputListener(std::function<void(const std::string&)> listener) override;

    // The console executing the current command line (the one Console
    // bindings act on); null before any command ran.
    static Console* getCurrent();
    // Whether this thread is running console lines: what they report is the
    // answer to the line (a log never holds it back as a repeat).
    static bool isRunningLines();
    // Defines the constant in both consoles; false for a name not beginning
    // with "c_" or when either already had it.
    static bool defineConsoleConstant(const std::string& name, const std::string& value);
    static bool defineIntConstant(const std::string& name, uint32_t value);

private:
    // Argument tokens of one line: the values handed to commands, and the
    // names as written where substitution replaced them.
    struct Tokens {
        std::string values[c_maxArgumentTokens];
        std::string raws[c_maxArgumentTokens];
        bool substituted[c_maxArgumentTokens] = {};
        int count = 0;
        const std::string& raw(int i) const { return substituted[i] ? raws[i] : values[i]; }
    };

    // execute's loop; a null result keeps no line results (script files and
    // loop passes run for their effect only).
    void executeText(const std::string& text, std::string* result, ExecuteFlags flags);
    LineOutcome executeWords(std::string_view line, std::string_view word, size_t wordEnd, std::string& result,
                             int access);
    bool tokenize(std::string_view rest, Tokens& tokens, bool substituteFirst, int unsubstitutedCount,
                  std::string& error);
    LineOutcome expandAlias(std::string_view line, size_t wordEnd, const std::string& text, std::string& result,
                            int access);
    LineOutcome defineVariableLine(const Tokens& tokens, std::string& result);
    LineOutcome defineConstantLine(const Tokens& tokens, std::string& result);
    LineOutcome variableLine(std::string_view name, const Tokens& tokens, std::string& result);
    LineOutcome constantLine(std::string_view name, const Tokens& tokens, std::string& result);
    LineOutcome aliasLine(std::string_view word, const Tokens& tokens, std::string& result);
    LineOutcome commandLine(std::string_view word, Tokens& tokens, std::string& result, int access);
    // False, with the error in result, for a value past c_maxValueLength.
    static bool valueFits(const std::string& value, std::string& result);
    enum class Stored { Added, Replaced, Kept, Full };
    // Adds the entry, or replaces (replace set) or keeps an existing one,
    // within the table's bounds.
    template <class Table>
    static Stored storeEntry(Table& table, ConsoleTableUse& use, std::string_view name, const std::string& value,
                             bool replace);
    template <class Table>
    static void releaseEntries(const Table& table, ConsoleTableUse& use);
    Stored storeVariable(std::string_view name, const std::string& value);
    // Sets the variable in the innermost level that holds it; Kept when none does.
    Stored assignExisting(std::string_view name, const std::string& value);
    // Empties a level, giving its entries back to the tables' bounds.
    void clearLevel(int depth);
    // The error of a full table ("variables", "constants", "aliases").
    static LineOutcome tableFull(const char* what, std::string& result);
    // Script blocks (ConsoleScript.cpp): comment and dry-run blocks, skipping
    // inactive branches, recording loop bodies and return; true when the line
    // was consumed, with its outcome.
    bool blockLine(std::string_view line, std::string_view word, std::string& result, LineOutcome& outcome);
    LineOutcome ifLine(std::string_view word, const Tokens& tokens, std::string& result);
    LineOutcome whileLine(const Tokens& tokens, std::string& result);
    LineOutcome endWhileLine(const Tokens& tokens, std::string& result);
    bool runScriptFile(const std::string& fileName, const std::array<std::string, 8>& arguments, std::string& result,
                       bool isRun);
    // Tab completion of object and method names (ConsoleInput.cpp).
    void completeInput();
    void storeOutputLine(std::string line);
    // Whether the line's command (or the command its alias starts with)
    // takes secret arguments.
    bool hasSecretArguments(std::string_view line) const;
    // The line as echoes and reports show it: "****" for secret arguments.
    std::string shownLine(const std::string& line) const;
    void reportLine(const std::string& line, LineOutcome outcome, const std::string& lineResult, ExecuteFlags flags);

    // Output comes from the transport's threads too (their log lines): the
    // stored lines, the line width and the listener are used under this lock;
    // recursive, as a listener may print.
    mutable std::recursive_mutex m_outputMutex;
    std::deque<std::string> m_outputLines;
    int m_maxOutputLines = 1024;
    int m_linesAdded = 0;
    std::deque<std::string> m_commandHistory;
    int m_maxCommandHistory = 10;
    char m_inputLine[c_inputLineSize] = {};
    int m_maxLineSize = 77;
    int m_inputLength = 0;
    std::string m_prompt = "> ";
    int m_pageSize = 8;
    int m_scrollPages = 0;
    int m_historyIndex = 0;
    bool m_useRelativePaths = false;
    std::string m_workingPath;
    std::string m_currentScript;
    int m_access = c_fullAccess;
    std::array<std::string, 12> m_scriptKeys;
    std::function<void()> m_quitCallback;
    int m_lastTabLength = 10000;
    bool m_completingObjects = false;
    int m_tabRepeat = 0;
    bool m_extendedKeyPending = false;
    bool m_echoErrors = true;
    bool m_echo = true;
    std::string m_errorFile;
    int m_errorLine = 0;
    ConsoleLevel m_levels[c_levelCount];
    int m_depth = 0;
    bool m_fromArchive = false;
    std::map<std::string, std::string, ConsoleNameLess> m_aliases;
    ConsoleTableUse m_variableUse;
    ConsoleTableUse m_constantUse;
    ConsoleTableUse m_aliasUse;
    int m_aliasDepth = 0;
    uint32_t m_crc = 0;
    bool m_crcEnabled = false;
    // Rights that lines of scripts started from a console line may have at
    // most: the starting line's access, so a typed include gives its script
    // no more than the typist had.
    int m_scriptAccessLimit = c_totalAccess;
    // While a settings script runs: the commands its lines may be.
    const std::function<bool(std::string_view)>* m_settingsFilter = nullptr;
    int m_scriptNesting = 0;
    int m_scriptRunsBelowTop = 0;
    bool m_scriptRunsReported = false;
    bool m_scriptDepthReported = false;
    std::function<void(const std::string&)> m_outputListener;
    // Set under the output lock while printOffListener prints.
    bool m_listenerMuted = false;
};

namespace io {
extern IConsole* const mainConsole;
extern IConsole* const secondaryConsole;
} // namespace io

} // namespace tovi::kov2
