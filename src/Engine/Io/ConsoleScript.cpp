// Console scripts: the block keywords of the console language (comment and
// dry-run blocks, if / elseIf / else / endIf, while / endWhile, return) and
// the running of ".con" and ".inc" script files.
//
// Blocks live in the level stack: an if and each pass of a loop run in a
// level of their own, a run script in a level that is left, with every level
// the script opened, when the script ends. Skipped lines are never split into
// tokens, so they cannot fail.
#include <algorithm>
#include <new>

#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/ConsoleExpression.h"
#include "Engine/Io/Crc32.h"
#include "Engine/IoFile/IFileManager.h"

namespace tovi::kov2 {

namespace {

const char* const c_consoleScriptSource = "Engine\\Io\\Console";

// Opens (depth + 1) a comment or dry-run block, or closes one.
LineOutcome openBlock(int& depth, bool topLevel, const char* keyword, std::string& result)
{
    if (topLevel) {
        result = std::string("\"") + keyword + "\" not allowed on the highest level!";
        return LOError;
    }
    if (depth >= Console::c_maxBlockDepth) {
        result = std::string("\"") + keyword + "\" max depth has been reached!";
        return LOError;
    }
    ++depth;
    return LONone;
}

LineOutcome closeBlock(int& depth, const char* endKeyword, const char* beginKeyword, std::string& result)
{
    if (depth <= 0) {
        result = std::string("Can not have a \"") + endKeyword + "\" without a \"" + beginKeyword + "\"!";
        return LOError;
    }
    --depth;
    return LONone;
}

// Applies the script name rules: default extension, relative paths, "/" separators.
std::string resolveScriptName(const std::string& name, bool isRun, bool useRelativePaths,
                              const std::string& workingPath)
{
    std::string resolved = name;
    if (resolved.find('.') == std::string::npos)
        resolved += isRun ? ".con" : ".inc";
    if (useRelativePaths) {
        if (!resolved.empty() && (resolved[0] == '/' || resolved[0] == '\\')) {
            if (!(isRun && resolved.find("Settings/") != std::string::npos))
                resolved.erase(0, 1);
        } else {
            resolved = workingPath + resolved;
        }
    }
    std::replace(resolved.begin(), resolved.end(), '\\', '/');
    return resolved;
}

// The whole script with a newline after it, read straight into its one
// buffer. Scripts may come from downloaded archives: one above the limit is
// refused before anything is allocated, and a failed allocation is reported.
// An empty file gives an empty text.
bool readScriptText(INonlinearStream& stream, const std::string& name, std::string& text)
{
    uint32_t size = stream.getSize();
    if (size < 1)
        return true;
    if (size > Console::c_maxScriptFileSize) {
        DebugMessage(DTError, c_consoleScriptSource, __LINE__)
            << "Console script \"" << name << "\" is " << size << " bytes, more than the "
            << Console::c_maxScriptFileSize << " a script may have";
        return false;
    }
    try {
        text.resize(size_t(size) + 1);
    } catch (const std::bad_alloc&) {
        DebugMessage(DTError, c_consoleScriptSource, __LINE__)
            << "Out of memory reading console script \"" << name << "\" (" << size << " bytes)";
        return false;
    }
    uint32_t got = 0;
    while (got < size) {
        uint32_t n = stream.read(text.data() + got, size - got);
        if (n == 0 || n > size - got)
            break;
        got += n;
    }
    if (got != size) {
        text.clear();
        return false;
    }
    text[size] = '\n';
    return true;
}

} // namespace

// ---- Blocks ----

bool Console::blockLine(std::string_view line, std::string_view word, std::string& result, LineOutcome& outcome)
{
    ConsoleLevel& level = m_levels[m_depth];
    bool topLevel = m_depth == 0;

    if (equalsNoCase(word, "beginRem")) {
        outcome = openBlock(level.m_remDepth, topLevel, "beginRem", result);
        return true;
    }
    if (equalsNoCase(word, "endRem")) {
        outcome = closeBlock(level.m_remDepth, "endRem", "beginRem", result);
        return true;
    }
    outcome = LONone;
    if (level.m_remDepth > 0)
        return true;
    if (equalsNoCase(word, "beginNoExecution")) {
        outcome = openBlock(level.m_noExecutionDepth, topLevel, "beginNoExecution", result);
        return true;
    }
    if (equalsNoCase(word, "endNoExecution")) {
        outcome = closeBlock(level.m_noExecutionDepth, "endNoExecution", "beginNoExecution", result);
        return true;
    }

    if (level.m_inIf && !level.m_branchActive) {
        // Nested ifs of the skipped branch are only counted, so that their
        // else and endIf lines are not taken for this if's.
        bool isIf = equalsNoCase(word, "if");
        bool isEndIf = equalsNoCase(word, "endIf");
        bool isElse = equalsNoCase(word, "else") || equalsNoCase(word, "elseIf");
        if (isIf) {
            ++level.m_skippedIfs;
            return true;
        }
        if (isEndIf && level.m_skippedIfs > 0) {
            --level.m_skippedIfs;
            return true;
        }
        if (!(isEndIf || isElse) || level.m_skippedIfs > 0)
            return true;
        // This if's own elseIf, else or endIf: handled with the tokens.
    }

    if (level.m_recordingWhile) {
        level.m_whileBody.emplace_back(line);
        if (equalsNoCase(word, "while")) {
            ++level.m_nestedWhiles;
            return true;
        }
        if (equalsNoCase(word, "endWhile")) {
            if (level.m_nestedWhiles > 0) {
                --level.m_nestedWhiles;
                return true;
            }
            return false; // ends the loop; handled with the tokens
        }
        return true;
    }

    if (equalsNoCase(word, "return")) {
        if (topLevel) {
            outcome = LOError;
            result = "\"return\" not allowed on the highest level!";
            return true;
        }
        level.m_returned = true;
        return true;
    }
    return false;
}

LineOutcome Console::ifLine(std::string_view word, const Tokens& tokens, std::string& result)
{
    ConsoleLevel& level = m_levels[m_depth];
    std::string error;

    if (equalsNoCase(word, "if")) {
        if (m_depth == 0) {
            result = "\"if\" not allowed on the highest level!";
            return LOError;
        }
        if (tokens.count == 0) {
            result = "\"if\" requires a expression!";
            return LOError;
        }
        if (tokens.count > 3) {
            result = "Syntax error in boolean expression!";
            return LOError;
        }
        bool value = evaluateCondition(tokens.values[0], tokens.values[1], tokens.values[2], error);
        if (!error.empty()) {
            result = error;
            return LOError;
        }
        // A full stack refuses the push: the if then lives in the current level.
        pushLevel();
        ConsoleLevel& inner = m_levels[m_depth];
        inner.m_inIf = true;
        inner.m_branchActive = value;
        inner.m_branchTaken = value;
        return LONone;
    }

    if (equalsNoCase(word, "elseIf")) {
        if (!level.m_inIf) {
            result = "Can not have an \"elseIf\" without an \"if\"!";
            return LOError;
        }
        if (level.m_elseSeen) {
            result = "Can not have an \"elseIf\" after an \"else\"!";
            return LOError;
        }
        if (tokens.count == 0) {
            result = "\"elseIf\" requires a expression!";
            return LOError;
        }
        if (tokens.count > 3) {
            result = "Syntax error in boolean expression!";
            return LOError;
        }
        if (level.m_branchTaken) {
            level.m_branchActive = false;
            return LONone;
        }
        bool value = evaluateCondition(tokens.values[0], tokens.values[1], tokens.values[2], error);
        if (!error.empty()) {
            result = error;
            return LOError;
        }
        level.m_branchActive = value;
        level.m_branchTaken = value;
        return LONone;
    }

    if (equalsNoCase(word, "else")) {
        if (tokens.count != 0) {
            result = "\"else\" takes no arguments!";
            return LOError;
        }
        if (!level.m_inIf) {
            result = "Can not have an \"else\" without an \"if\"!";
            return LOError;
        }
        if (level.m_elseSeen) {
            result = "Can not have an \"else\" after an \"else\"!";
            return LOError;
        }
        level.m_branchActive = !level.m_branchTaken;
        level.m_elseSeen = true;
        return LONone;
    }

    // endIf
    if (tokens.count != 0) {
        result = "\"endIf\" takes no arguments!";
        return LOError;
    }
    if (!level.m_inIf) {
        result = "Can not have an \"endIf\" without an \"if\"!";
        return LOError;
    }
    popLevel();
    return LONone;
}

LineOutcome Console::whileLine(const Tokens& tokens, std::string& result)
{
    if (m_depth == 0) {
        result = "\"while\" not allowed on the highest level!";
        return LOError;
    }
    if (tokens.count == 0) {
        result = "\"while\" requires a expression!";
        return LOError;
    }
    if (tokens.count > 3) {
        result = "Syntax error in boolean expression!";
        return LOError;
    }
    ConsoleLevel& level = m_levels[m_depth];
    std::string raws[3];
    for (int i = 0; i < tokens.count; ++i)
        raws[i] = tokens.raw(i);
    // The written form is evaluated once only to check the condition's shape.
    std::string error;
    evaluateCondition(raws[0], raws[1], raws[2], error);
    if (!error.empty()) {
        result = error;
        return LOError;
    }
    level.m_whileLeft = std::move(raws[0]);
    level.m_whileOperator = std::move(raws[1]);
    level.m_whileRight = std::move(raws[2]);
    level.m_whileBody.clear();
    level.m_nestedWhiles = 0;
    level.m_recordingWhile = true;
    return LONone;
}

LineOutcome Console::endWhileLine(const Tokens& tokens, std::string& result)
{
    ConsoleLevel& level = m_levels[m_depth];
    if (tokens.count != 0) {
        // Keep the faulty line out of the body; the loop goes on recording.
        if (level.m_recordingWhile && !level.m_whileBody.empty())
            level.m_whileBody.pop_back();
        result = "\"endWhile\" takes no arguments!";
        return LOError;
    }
    if (!level.m_recordingWhile) {
        result = "Can not have a \"endWhile\" without a \"while\"!";
        return LOError;
    }
    level.m_recordingWhile = false;
    if (!level.m_whileBody.empty())
        level.m_whileBody.pop_back();

    // Copies: a pass may run in this very level when the stack is full, and
    // its lines may then start recording a loop of their own here.
    const std::vector<std::string> body = std::move(level.m_whileBody);
    level.m_whileBody.clear();
    const std::string condition[3] = {level.m_whileLeft, level.m_whileOperator, level.m_whileRight};

    for (int pass = 0; pass < c_maxWhilePasses; ++pass) {
        std::string values[3];
        for (int i = 0; i < 3; ++i) {
            const std::string& token = condition[i];
            const std::string* found = nullptr;
            if (startsWithNoCase(token, "v_")) {
                found = findVariable(token);
                if (found == nullptr) {
                    result = "Unknown variable " + token + "!";
                    return LOError;
                }
            } else if (startsWithNoCase(token, "c_")) {
                found = findConstant(token);
                if (found == nullptr) {
                    result = "Unknown constant " + token + "!";
                    return LOError;
                }
            }
            values[i] = found != nullptr ? *found : token;
        }
        std::string error;
        bool value = evaluateCondition(values[0], values[1], values[2], error);
        if (!error.empty()) {
            result = error;
            return LOError;
        }
        if (!value)
            return LONone;

        int depth = m_depth;
        bool pushed = pushLevel();
        for (const std::string& bodyLine : body)
            executeText(bodyLine + "\n", nullptr, EFNone);
        // Close whatever the pass left open (an unclosed if) with its level.
        if (pushed)
            while (m_depth > depth && popLevel()) {
            }
    }
    result = "Number of loops in while loop exceeded " + std::to_string(c_maxWhilePasses) + ", breaking!!";
    return LOError;
}

// ---- Script files ----

bool Console::isConsoleScriptNameAllowed(const std::string& name, bool isRun) const
{
    if (!isConsoleSafePathText(name))
        return false;
    // An absolute working path was set by engine code: the engine's choice.
    std::string opened = resolveScriptName(name, isRun, m_useRelativePaths, m_workingPath);
    return opened.starts_with('/') || isConsoleSafePath(opened);
}

bool Console::run(const std::string& fileName, const std::array<std::string, 8>& arguments, std::string& result)
{
    return runScriptFile(fileName, arguments, result, true);
}

bool Console::runSettingsScript(const std::string& fileName, const std::function<bool(std::string_view)>& isSetting,
                                std::string& result)
{
    const auto* saved = m_settingsFilter;
    m_settingsFilter = &isSetting;
    const bool done = run(fileName, {}, result);
    m_settingsFilter = saved;
    return done;
}

bool Console::include(const std::string& fileName, const std::array<std::string, 8>& arguments,
                      std::string& result)
{
    return runScriptFile(fileName, arguments, result, false);
}

bool Console::runScriptFile(const std::string& fileName, const std::array<std::string, 8>& arguments,
                            std::string& result, bool isRun)
{
    static unsigned s_runSlot = Profiler::NoTimerId;
    static unsigned s_includeSlot = Profiler::NoTimerId;
    ProfileScope scope(isRun ? "OldConsole_run" : "OldConsole_include", isRun ? &s_runSlot : &s_includeSlot);

    if (m_crcEnabled)
        DebugMessage(DTDebug, c_consoleScriptSource, __LINE__) << (isRun ? "CRC32: (run) " : "CRC32: (include) ") << fileName;

    std::string name = resolveScriptName(fileName, isRun, m_useRelativePaths, m_workingPath);
    if (m_scriptNesting >= c_maxScriptNesting) {
        // A script that runs or includes itself would otherwise recurse until the stack overflows.
        result = "Could not run file: " + name + ", max script depth " + std::to_string(c_maxScriptNesting) +
                 " has been reached!";
        // Once per outermost script: a script running itself hits the bound on every branch.
        if (!m_scriptDepthReported)
            DebugMessage(DTWarning, c_consoleScriptSource, __LINE__) << result;
        m_scriptDepthReported = true;
        return false;
    }
    if (m_scriptNesting == 0) {
        m_scriptRunsBelowTop = 0;
        m_scriptRunsReported = false;
        m_scriptDepthReported = false;
    } else if (++m_scriptRunsBelowTop > c_maxScriptRunsPerScript) {
        result = "Could not run file: " + name + ", max " + std::to_string(c_maxScriptRunsPerScript) +
                 " script files under one script have been run!";
        if (!m_scriptRunsReported)
            DebugMessage(DTWarning, c_consoleScriptSource, __LINE__) << result;
        m_scriptRunsReported = true;
        return false;
    }

    INonlinearStream* stream =
        io::fileManager != nullptr ? io::fileManager->open(name, OMOpenExisting, OARead, 0) : nullptr;
    if (stream == nullptr) {
        result = "Could not open file: " + name + "!";
        DebugMessage(DTWarning, c_consoleScriptSource, __LINE__) << "Couldn't open console script \"" << name << "\"";
        return false;
    }
    if (isRun)
        m_fromArchive = io::wasOpenedFromArchive;

    std::string text;
    bool read = readScriptText(*stream, name, text);
    stream->release();
    if (!read) {
        result = "Could not read file: " + name + "!";
        DebugMessage(DTWarning, c_consoleScriptSource, __LINE__) << "Couldn't read console script \"" << name << "\"";
        return false;
    }
    if (text.empty())
        return true;
    if (m_crcEnabled)
        updateCrc32(m_crc, text.data(), static_cast<int32_t>(text.size()));

    int depth = m_depth;
    if (isRun)
        pushLevel(); // a full stack refuses: the script then runs in the current level

    std::string savedErrorFile = std::move(m_errorFile);
    int savedErrorLine = m_errorLine;
    std::string savedWorkingPath = m_workingPath;
    std::string savedScript = std::move(m_currentScript);
    m_errorFile = name;
    m_errorLine = 0;
    if (m_useRelativePaths) {
        size_t slash = name.rfind('/');
        m_workingPath = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    }
    m_currentScript = name;

    int noArg = 0;
    for (int i = 0; i < 8; ++i)
        if (!arguments[static_cast<size_t>(i)].empty())
            noArg = i + 1;
    defineVariable("v_noArg", std::to_string(noArg));
    for (int i = 0; i < 8; ++i)
        defineVariable("v_arg" + std::to_string(i + 1), arguments[static_cast<size_t>(i)]);
    defineVariable("v_result", std::string());

    ++m_scriptNesting;
    executeText(text, nullptr, EFFromFile);
    --m_scriptNesting;

    const std::string* scriptResult = findVariable("v_result");
    result = scriptResult != nullptr ? *scriptResult : std::string();

    m_workingPath = std::move(savedWorkingPath);
    m_currentScript = std::move(savedScript);
    m_errorFile = std::move(savedErrorFile);
    m_errorLine = savedErrorLine;
    if (isRun)
        while (m_depth > depth && popLevel()) {
        }
    return true;
}

} // namespace tovi::kov2
