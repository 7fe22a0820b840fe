/*
 * Runs console text one line at a time and keeps what the consoles print. executeText splits the
 * text and works out a line's access; executeLine and executeWords then take the line through
 * aliases, block keywords and the settings filter, and tokenize fills in variables and constants
 * before a handler for that kind of line sets the result and the outcome. reportLine turns the
 * outcome into output, which print wraps and stores, with copies of the main console's output
 * going to the mirrors. The handlers share a stack of levels, with m_depth as the current one, and
 * entry and byte totals that span all levels, so whatever enters or leaves a table must be counted
 * there.
 */
#include "Engine/Io/Console.h"

#include <algorithm>
#include <set>

#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/StringUtil.h"

namespace tovi::kov2 {

namespace {

const char* const c_consoleSource = "Engine\\Io\\Console";

inline bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The prefix alone decides how a token is treated: one that starts with v_ or c_, in either case,
// must name something known where values are substituted, or the line fails. It is never passed on
// as plain text there.
bool isVariableName(std::string_view name) { return startsWithNoCase(name, "v_"); }
bool isConstantName(std::string_view name) { return startsWithNoCase(name, "c_"); }

// The consoles that receive copies of what the main console prints. Never
// destroyed, so consoles destroyed at exit can still leave it.
std::set<Console*>& mirrorSet()
{
    // Built on the first call, so a console constructed during static initialisation finds the set
    // ready whatever the order of initialisation.
    static std::set<Console*>* mirrors = new std::set<Console*>();
    return *mirrors;
}

// Set just before a registry method runs, so that the method can find the console it was called
// from. It is not put back afterwards, so it names the last console that ran a method until that
// console is destroyed.
Console* g_currentConsole = nullptr;

// Lines being run on this thread, nested runs and scripts included.
thread_local int t_runningLines = 0;

// Counts by scope, so the early returns of the functions that hold one still take the count down.
// executeText and executeLine both hold one, so a single line can count twice; only zero or above
// zero means anything.
struct RunningLines {
    RunningLines() { ++t_runningLines; }
    ~RunningLines() { --t_runningLines; }
    RunningLines(const RunningLines&) = delete;
    RunningLines& operator=(const RunningLines&) = delete;
};

std::string aliasDescription(const std::string& name, const std::string& text)
{
    return "Alias: " + name + " = \"" + text + "\"";
}

} // namespace

// Takes a view so that lookups need no string built for them. Letters are folded with lowerAscii
// because names that ConsoleNameEqual calls equal must hash alike; change one and the other has to
// follow.
size_t ConsoleNameHash::operator()(std::string_view name) const
{
    // This is 64-bit FNV-1a: xor in the byte, then multiply. The cast to unsigned char keeps bytes
    // above 127 from being sign-extended into the upper bits.
    uint64_t h = 14695981039346656037ull;
    for (char c : name) {
        h ^= static_cast<unsigned char>(lowerAscii(c));
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

bool ConsoleNameEqual::operator()(std::string_view a, std::string_view b) const { return equalsNoCase(a, b); }

bool ConsoleNameLess::operator()(std::string_view a, std::string_view b) const { return lessNoCase(a, b); }

// Empties the tables without touching the shared totals, so clearLevel releases the entries before
// it calls this. A new field of the level must be reset here too, or the next script at that depth
// inherits it.
void ConsoleLevel::reset()
{
    m_variables.clear();
    m_constants.clear();
    m_recordingWhile = false;
    m_whileBody.clear();
    m_nestedWhiles = 0;
    m_whileLeft.clear();
    m_whileOperator.clear();
    m_whileRight.clear();
    m_remDepth = 0;
    m_noExecutionDepth = 0;
    m_skippedIfs = 0;
    m_branchActive = false;
    m_branchTaken = false;
    m_inIf = false;
    m_elseSeen = false;
    m_returned = false;
}

// The primary console stays out of the set: print hands the main console's text to the members,
// and a main console among them would call itself without end.
Console::Console(bool primary)
{
    if (!primary)
        mirrorSet().insert(this);
}

// Erasing a console that was never in the set does nothing, so both kinds can share this. The
// current pointer is cleared so that getCurrent never returns a destroyed console.
Console::~Console()
{
    mirrorSet().erase(this);
    if (g_currentConsole == this)
        g_currentConsole = nullptr;
}

Console* Console::getCurrent() { return g_currentConsole; }

// The counter is per thread, so lines being run on another thread do not show here.
bool Console::isRunningLines() { return t_runningLines > 0; }

// ---- Running texts ----

void Console::execute(const std::string& text, std::string& result, ExecuteFlags flags)
{
    executeText(text, &result, flags);
}

// Results are appended to result one after another with no separator, and text already in it
// stays. A line that fails does not stop the ones after it. result may be null when the caller
// only wants the output.
void Console::executeText(const std::string& text, std::string* result, ExecuteFlags flags)
{
    RunningLines running;
    const bool fromFile = (flags & EFFromFile) != 0;
    std::string line;
    std::string lineResult;
    size_t position = 0;
    while (position < text.size()) {
        // Cuts at line feeds: "a\n\nb" gives "a", an empty line and "b", while a final line feed
        // adds no further empty line because position has then reached the end.
        size_t newline = text.find('\n', position);
        size_t end = newline == std::string::npos ? text.size() : newline;
        line.assign(text, position, end - position);
        position = newline == std::string::npos ? text.size() : newline + 1;

        // Drops the carriage return that a CR LF line ending leaves behind; without this it would
        // become part of a last token.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line of blanks counts as empty.
        if (std::all_of(line.begin(), line.end(), isWhiteSpace))
            line.clear();

        // The echo goes through shownLine, so secret arguments are masked before they reach the
        // stored lines, the listener or the mirrors.
        if ((flags & EFEchoInput) != 0) {
            if ((flags & EFEchoOffListener) != 0)
                printOffListener(m_prompt + shownLine(line));
            else
                print(m_prompt + shownLine(line));
        }
        if ((flags & EFAddToHistory) != 0) {
            if (line.empty())
                continue;
            // A line with secret arguments is never kept, and a line equal to the newest one is
            // not stored again. Only neighbours are compared: a, b, a keeps all three.
            if (!hasSecretArguments(line) && (m_commandHistory.empty() || m_commandHistory.back() != line)) {
                while (!m_commandHistory.empty() && static_cast<int>(m_commandHistory.size()) >= m_maxCommandHistory)
                    m_commandHistory.pop_front();
                m_commandHistory.push_back(line);
            }
        }
        if (line.empty())
            continue;

        // Lines from a file, or typed in a console with full access, start with total access,
        // others with end-user access. The script limit is then masked in, which can only take
        // bits away.
        int access = (fromFile || (m_access & c_fullAccess) != 0) ? c_totalAccess : c_endUserAccess;
        access &= m_scriptAccessLimit;
        lineResult.clear();
        LineOutcome outcome;
        if (line.size() > static_cast<size_t>(c_maxLineLength)) {
            // Refused whole: running a cut line, or its tail as a line of its own,
            // would run something other than what was written.
            outcome = LOError;
            lineResult = "Line too long, the max no of characters is " + std::to_string(c_maxLineLength) + "!";
        } else {
            outcome = executeLine(line, lineResult, access);
        }
        reportLine(line, outcome, lineResult, flags);
        if (fromFile)
            ++m_errorLine;
        if (result != nullptr)
            result->append(lineResult);
    }
}

// Turns an outcome into output. With quiet errors a failure appears only if results were asked
// for, in the short "Error: " form; otherwise it is printed as a place and a reason and also
// logged.
void Console::reportLine(const std::string& line, LineOutcome outcome, const std::string& lineResult,
                         ExecuteFlags flags)
{
    const bool printResults = (flags & EFPrintResults) != 0;
    const bool quietErrors = (flags & EFQuietErrors) != 0;
    switch (outcome) {
    case LOResult:
        if (printResults)
            print(lineResult);
        break;
    case LOError:
        if (!quietErrors && m_echoErrors) {
            std::string where = "Error " + m_errorFile + " (" + std::to_string(m_errorLine) + ")";
            // A script line is found by its file name and number; a typed line has no useful
            // number, so its text is added, masked where it holds secrets.
            if ((flags & EFFromFile) == 0)
                where += ": " + shownLine(line);
            std::string what = "Error " + m_errorFile + ": " + lineResult;
            print(where);
            print(what);
            // For the logs: the console shows both lines already.
            ShownOnConsoleScope shown;
            DebugMessage(DTWarning, c_consoleSource, __LINE__) << where;
            DebugMessage(DTWarning, c_consoleSource, __LINE__) << what;
        } else if (printResults) {
            print("Error: " + lineResult);
        }
        break;
    case LOEcho:
        if ((!quietErrors && m_echo) || printResults)
            print("Echo: " + lineResult);
        break;
    case LONone:
        break;
    }
}

// Gives one result for each entry of lines, in the same order. An entry with line feeds inside
// runs as several lines whose results are joined in its one result.
void Console::executeLines(const std::vector<std::string>& lines, std::vector<std::string>& results,
                           ExecuteFlags flags)
{
    // The other flags are dropped, EFFromFile among them, so a caller of this function cannot give
    // its lines the access of a file.
    flags &= EFEchoInput | EFPrintResults | EFAddToHistory;
    for (const std::string& line : lines) {
        std::string result;
        execute(line + "\n", result, flags);
        results.push_back(std::move(result));
    }
}

// ---- One line ----

LineOutcome Console::executeLine(const std::string& line, std::string& result, int access)
{
    RunningLines running;
    result.clear();
    size_t begin = 0;
    while (begin < line.size() && isWhiteSpace(line[begin]))
        ++begin;
    size_t end = begin;
    while (end < line.size() && !isWhiteSpace(line[end]))
        ++end;
    std::string_view view(line);
    return executeWords(view, view.substr(begin, end - begin), end, result, access);
}

// The order of the tests is part of the language: aliases, then a level that has returned, then
// rem, blocks, the settings filter, quit, and only then tokens. Moving a test changes what a line
// means inside inactive branches, loop bodies and settings scripts.
LineOutcome Console::executeWords(std::string_view line, std::string_view word, size_t wordEnd, std::string& result,
                                  int access)
{
    if (word.empty())
        return LONone;

    // Aliases are looked up before the keywords, so an alias with the name of a keyword replaces
    // it. aliasLine reserves the few names for which that is not allowed.
    if (!m_aliases.empty()) {
        auto alias = m_aliases.find(word);
        if (alias != m_aliases.end())
            return expandAlias(line, wordEnd, alias->second, result, access);
    }

    ConsoleLevel& level = m_levels[m_depth];
    // The flag belongs to the level, so the rest of this level's lines do nothing while the levels
    // below it are unaffected.
    if (level.m_returned)
        return LONone;
    if (equalsNoCase(word, "rem"))
        return LONone;

    // Block keywords of scripts (comment and dry-run blocks, inactive
    // branches, loop bodies, return) come before the line is split into tokens.
    LineOutcome blockOutcome;
    if (blockLine(line, word, result, blockOutcome))
        return blockOutcome;

    // A settings script's lines set settings, or run further settings scripts.
    if (m_settingsFilter != nullptr && !equalsNoCase(word, "run") && !(*m_settingsFilter)(word)) {
        // The filter sees the word alone, so var and alias lines are refused as well unless it
        // accepts those words.
        result = "Not a setting!";
        return LOError;
    }

    // Decided before the line is split, so arguments are ignored and cannot cause an error.
    // Without a callback only the text is returned.
    if (equalsNoCase(word, "quit") || equalsNoCase(word, "exit")) {
        if (m_quitCallback)
            m_quitCallback();
        result = "*** Game will exit! ***";
        return LOResult;
    }

    // For var and const the first token is the name being defined. It must stay as written, since
    // looking it up would fail for a new name and give the old value for a known one.
    bool isVar = equalsNoCase(word, "var");
    bool isConst = !isVar && equalsNoCase(word, "const");
    Tokens tokens;
    std::string_view rest = wordEnd < line.size() ? line.substr(wordEnd) : std::string_view();
    // While a loop body is recorded only its closing line gets here; its
    // condition tokens are kept as written.
    int unsubstituted = level.m_recordingWhile ? 10 : 0;
    if (!tokenize(rest, tokens, !(isVar || isConst), unsubstituted, result))
        return LOError;

    // Keywords and the v_ and c_ prefixes are tested before commands, so an object whose name
    // starts with either prefix cannot be called. Only commandLine is given the access, because
    // only it starts scripts and registry methods.
    if (equalsNoCase(word, "while"))
        return whileLine(tokens, result);
    if (equalsNoCase(word, "endWhile"))
        return endWhileLine(tokens, result);
    if (isVar)
        return defineVariableLine(tokens, result);
    if (isConst)
        return defineConstantLine(tokens, result);
    if (equalsNoCase(word, "if") || equalsNoCase(word, "endIf") || equalsNoCase(word, "else") ||
        equalsNoCase(word, "elseIf"))
        return ifLine(word, tokens, result);
    if (isVariableName(word))
        return variableLine(word, tokens, result);
    if (isConstantName(word))
        return constantLine(word, tokens, result);
    if (equalsNoCase(word, "alias") || equalsNoCase(word, "listalias") || equalsNoCase(word, "unalias"))
        return aliasLine(word, tokens, result);
    return commandLine(word, tokens, result, access);
}

// Splits the arguments into tokens and swaps names for their values in the same pass. On false,
// error holds the message and tokens may be partly filled. Reading stops after c_maxArgumentTokens
// tokens, and what follows them is not looked at.
bool Console::tokenize(std::string_view rest, Tokens& tokens, bool substituteFirst, int unsubstitutedCount,
                       std::string& error)
{
    tokens.count = 0;
    bool afterArrow = false;
    size_t i = 0;
    while (tokens.count < c_maxArgumentTokens) {
        while (i < rest.size() && isWhiteSpace(rest[i]))
            ++i;
        if (i >= rest.size())
            break;

        int index = tokens.count;
        std::string& value = tokens.values[index];
        value.clear();
        bool quoted = false;
        bool inQuotes = false;
        // Quotes keep blanks and may open in mid-token: ab"c d" is the one token abc d. A closing
        // quote ends the token, so "x"y gives x and then y, and a bare pair of quotes gives an
        // empty token that still counts.
        while (true) {
            if (i >= rest.size()) {
                if (inQuotes) {
                    error = "no closing '\"'!";
                    return false;
                }
                break;
            }
            char c = rest[i];
            if (c == '"') {
                ++i;
                if (inQuotes)
                    break; // a closing quote ends the token at once
                inQuotes = true;
                quoted = true;
                continue;
            }
            if (!inQuotes && (c == ' ' || c == '\t'))
                break;
            value.push_back(c);
            ++i;
        }
        tokens.substituted[index] = false;
        tokens.count = index + 1;

        // The name after "->" receives a result; it is not a value.
        bool substitute = !afterArrow && (index > 0 || substituteFirst) && index >= unsubstitutedCount;
        // Set after substitute has been worked out, so the arrow itself is handled like a value
        // and only the tokens after it are left as names.
        if (value == "->")
            afterArrow = true;
        if (!substitute) {
            if (quoted) {
                error = "'\"' not allowed in arg " + std::to_string(index) + "!";
                return false;
            }
            continue;
        }
        // Quoting does not prevent the lookup: a quoted v_x is replaced just like a bare one.
        const std::string* found = nullptr;
        if (isVariableName(value)) {
            found = findVariable(value);
            if (found == nullptr) {
                error = "Unknown variable " + value + "!";
                return false;
            }
        } else if (isConstantName(value)) {
            found = findConstant(value);
            if (found == nullptr) {
                error = "Unknown constant " + value + "!";
                return false;
            }
        }
        if (found != nullptr) {
            // The typed name moves to raws and the slot is marked, so later code can tell text
            // that was typed from text that came out of a variable. With v_x holding 5, the value
            // becomes 5 and the raw text stays v_x.
            tokens.raws[index].swap(value);
            value = *found;
            tokens.substituted[index] = true;
        }
    }
    return true;
}

// ---- Variables and constants ----

LineOutcome Console::defineVariableLine(const Tokens& tokens, std::string& result)
{
    if ((tokens.count != 1 && tokens.count != 3) || (tokens.count == 3 && tokens.values[1] != "=")) {
        result = "\"var\" syntax: (variableName [= initValue])!";
        return LOError;
    }
    const std::string& name = tokens.raw(0);
    if (!isVariableName(name)) {
        result = "The variable name must begin with \"v_\"!";
        return LOError;
    }
    const std::string value = tokens.count == 3 ? tokens.values[2] : std::string();
    if (!valueFits(value, result))
        return LOError;
    Stored stored = storeVariable(name, value);
    if (stored == Stored::Full)
        return tableFull("variables", result);
    if (stored != Stored::Added) {
        // The value has been replaced all the same.
        result = "Variable redefinition \"" + name + "\"!";
        return LOError;
    }
    return LONone;
}

// A constant always needs a value. On a redefinition the old value stays, unlike a variable's,
// because storeEntry is called without replace.
LineOutcome Console::defineConstantLine(const Tokens& tokens, std::string& result)
{
    if (tokens.count != 3 || tokens.values[1] != "=") {
        result = "\"const\" syntax: (constName = value)!";
        return LOError;
    }
    const std::string& name = tokens.raw(0);
    if (!isConstantName(name)) {
        result = "The constant name must begin with \"c_\"!";
        return LOError;
    }
    Stored stored = storeEntry(m_levels[m_depth].m_constants, m_constantUse, name, tokens.values[2], false);
    if (stored == Stored::Full)
        return tableFull("constants", result);
    if (stored != Stored::Added) {
        result = "Constant redefinition \"" + name + "\"!";
        return LOError;
    }
    return LONone;
}

// With no arguments it reads the variable, with "= value" it assigns. Assigning never creates one:
// a name found at no level ends in the same unknown-variable error as a failed read.
LineOutcome Console::variableLine(std::string_view name, const Tokens& tokens, std::string& result)
{
    bool read = tokens.count == 0;
    bool assign = tokens.count == 2 && tokens.values[0] == "=";
    if (!read && !assign) {
        result = "Wrong syntax!";
        return LOError;
    }
    if (read) {
        if (const std::string* value = findVariable(name)) {
            result = *value;
            return LOResult;
        }
    } else if (!valueFits(tokens.values[1], result)) {
        return LOError;
    } else {
        Stored stored = assignExisting(name, tokens.values[1]);
        if (stored == Stored::Full)
            return tableFull("variables", result);
        if (stored == Stored::Replaced)
            return LONone;
    }
    result = "Unknown variable " + std::string(name) + "!";
    return LOError;
}

LineOutcome Console::constantLine(std::string_view name, const Tokens& tokens, std::string& result)
{
    if (tokens.count != 0) {
        result = "Wrong syntax!";
        return LOError;
    }
    if (const std::string* value = findConstant(name)) {
        result = *value;
        return LOResult;
    }
    result = "Unknown constant " + std::string(name) + "!";
    return LOError;
}

// Stores one entry and keeps the totals in step. Limits are tested before anything is changed, so
// Full leaves both the table and the totals as they were. Without replace an existing entry is
// left alone and Kept is returned.
template <class Table>
Console::Stored Console::storeEntry(Table& table, ConsoleTableUse& use, std::string_view name,
                                    const std::string& value, bool replace)
{
    auto entry = table.find(name);
    if (entry != table.end()) {
        if (!replace)
            return Stored::Kept;
        // Only the value's length changes here: with 100 bytes in use, replacing a 3-byte value
        // with one of 5 gives 102. The subtraction cannot wrap as long as each stored entry has
        // been counted.
        size_t bytes = use.bytes - entry->second.size() + value.size();
        if (bytes > c_maxTableBytes)
            return Stored::Full;
        use.bytes = bytes;
        entry->second = value;
        return Stored::Replaced;
    }
    size_t bytes = use.bytes + name.size() + value.size();
    if (use.entries >= c_maxTableEntries || bytes > c_maxTableBytes)
        return Stored::Full;
    table.emplace(std::string(name), value);
    ++use.entries;
    use.bytes = bytes;
    return Stored::Added;
}

// Takes off exactly what storeEntry added for these entries, name and value lengths alike. It must
// run while the table is still filled.
template <class Table>
void Console::releaseEntries(const Table& table, ConsoleTableUse& use)
{
    for (const auto& [name, value] : table) {
        --use.entries;
        use.bytes -= name.size() + value.size();
    }
}

Console::Stored Console::storeVariable(std::string_view name, const std::string& value)
{
    return storeEntry(m_levels[m_depth].m_variables, m_variableUse, name, value, true);
}

LineOutcome Console::tableFull(const char* what, std::string& result)
{
    result = std::string("Too many ") + what + ", the max is " + std::to_string(c_maxTableEntries) + " " + what +
             " of " + std::to_string(c_maxTableBytes) + " characters in all!";
    return LOError;
}

// True only for a new variable. False can also mean that an existing one was given the new value,
// so it does not tell that nothing was stored.
bool Console::defineVariable(const std::string& name, const std::string& value)
{
    return storeVariable(name, value) == Stored::Added;
}

// False when the name already exists at the current level, whose value then stays, or when the
// table is full.
bool Console::defineConstant(const std::string& name, const std::string& value)
{
    return storeEntry(m_levels[m_depth].m_constants, m_constantUse, name, value, false) == Stored::Added;
}

// Searches from the current level outwards and changes the nearest match, so a script can set a
// variable of its caller. Kept means here that no level has the name; callers use it to report an
// error or to create one.
Console::Stored Console::assignExisting(std::string_view name, const std::string& value)
{
    for (int depth = m_depth; depth >= 0; --depth) {
        ConsoleNameTable& variables = m_levels[depth].m_variables;
        if (variables.find(name) != variables.end())
            return storeEntry(variables, m_variableUse, name, value, true);
    }
    return Stored::Kept;
}

bool Console::assignVariable(std::string_view name, const std::string& value)
{
    return assignExisting(name, value) == Stored::Replaced;
}

// The nearest level wins, so an inner variable hides an outer one. The pointer leads into the
// table: copy the value before anything can assign the variable or clear its level.
const std::string* Console::findVariable(std::string_view name) const
{
    for (int depth = m_depth; depth >= 0; --depth) {
        const ConsoleNameTable& variables = m_levels[depth].m_variables;
        auto entry = variables.find(name);
        if (entry != variables.end())
            return &entry->second;
    }
    return nullptr;
}

const std::string* Console::findConstant(std::string_view name) const
{
    for (int depth = m_depth; depth >= 0; --depth) {
        const ConsoleNameTable& constants = m_levels[depth].m_constants;
        auto entry = constants.find(name);
        if (entry != constants.end())
            return &entry->second;
    }
    return nullptr;
}

namespace {

// Lists the outermost level first and sorts within a level, so the text does not depend on the
// table's own order. A name held at several levels appears once for each, as in "v_x 5" and "v_x 7
// (2)"; level 0 gets no number.
std::string listTable(const ConsoleLevel* levels, int depth, bool constants, const std::string& prefix)
{
    std::string listing;
    for (int level = 0; level <= depth; ++level) {
        const ConsoleNameTable& table = constants ? levels[level].m_constants : levels[level].m_variables;
        // The pair is spelled with a const key to match the table's own element type. With any
        // other pair type the pointers could not refer to the entries in place.
        std::vector<const std::pair<const std::string, std::string>*> entries;
        for (const auto& entry : table)
            if (startsWithNoCase(entry.first, prefix))
                entries.push_back(&entry);
        std::sort(entries.begin(), entries.end(),
                  [](const auto* a, const auto* b) { return ConsoleNameLess()(a->first, b->first); });
        for (const auto* entry : entries) {
            listing += entry->first;
            listing += ' ';
            listing += entry->second;
            if (level != 0)
                listing += " (" + std::to_string(level) + ")";
            listing += '\n';
        }
    }
    return listing;
}

} // namespace

std::string Console::listVariables(const std::string& prefix) { return listTable(m_levels, m_depth, false, prefix); }
std::string Console::listConstants(const std::string& prefix) { return listTable(m_levels, m_depth, true, prefix); }

// The entries are taken off the totals before reset empties the tables. The other way round there
// would be nothing left to subtract, and the limits would fill up with entries that no longer
// exist.
void Console::clearLevel(int depth)
{
    ConsoleLevel& level = m_levels[depth];
    releaseEntries(level.m_variables, m_variableUse);
    releaseEntries(level.m_constants, m_constantUse);
    level.reset();
}

// The new level is cleared on entry, so it starts without variables, open blocks or a return flag.
// At the last level it returns false and changes nothing, and the caller must then not pop.
bool Console::pushLevel()
{
    if (m_depth >= c_levelCount - 1)
        return false;
    ++m_depth;
    clearLevel(m_depth);
    return true;
}

// Level 0 cannot be popped, so the variables and constants defined there outlive all scripts.
bool Console::popLevel()
{
    if (m_depth <= 0)
        return false;
    clearLevel(m_depth);
    --m_depth;
    return true;
}

// Defines the constant at the current level of each of the two consoles. If the main console
// refuses, the secondary is not tried; if the secondary refuses, the main console keeps its
// constant although false is returned.
bool Console::defineConsoleConstant(const std::string& name, const std::string& value)
{
    if (!isConstantName(name))
        return false;
    if (!io::mainConsole->defineConstant(name, value))
        return false;
    return io::secondaryConsole->defineConstant(name, value);
}

bool Console::defineIntConstant(const std::string& name, uint32_t value)
{
    return defineConsoleConstant(name, std::to_string(value));
}

// ---- Aliases ----

LineOutcome Console::expandAlias(std::string_view line, size_t wordEnd, const std::string& text, std::string& result,
                                 int access)
{
    // An alias reached while another is being expanded is refused, so an alias that names itself
    // cannot recurse for ever. This holds for scripts started from an alias line too.
    if (m_aliasDepth > 0) {
        result = "Alias Error: Max alias depth has been reached!";
        return LOError;
    }
    // A copy is needed: the line about to run may be an unalias that removes the very entry text
    // refers to.
    std::string expanded = text;
    if (wordEnd < line.size()) {
        // The rest of the line after the word and the character that ends it.
        expanded += ' ';
        // The test above makes wordEnd + 1 at most the line's length, a start that substr accepts.
        // A line that ends right after one blank just adds an empty string.
        expanded += line.substr(wordEnd + 1, 256);
    }
    m_aliasDepth = 1;
    print(shownLine(expanded));
    LineOutcome outcome = executeLine(expanded, result, access);
    m_aliasDepth = 0;
    return outcome;
}

// Serves listalias, unalias and both forms of alias: one argument shows an alias, two define it.
// Showing or removing an unknown name gives no error.
LineOutcome Console::aliasLine(std::string_view word, const Tokens& tokens, std::string& result)
{
    if (equalsNoCase(word, "listalias")) {
        if (tokens.count != 0) {
            result = "Wrong syntax!";
            return LOError;
        }
        for (const auto& [name, text] : m_aliases)
            print(aliasDescription(name, text));
        return LONone;
    }
    if (equalsNoCase(word, "unalias")) {
        if (tokens.count != 1) {
            result = "Wrong syntax!: most have 1 arg.";
            return LOError;
        }
        auto alias = m_aliases.find(std::string_view(tokens.values[0]));
        if (alias != m_aliases.end()) {
            // The totals are reduced before the erase, because the sizes are read through the
            // iterator that the erase makes invalid.
            --m_aliasUse.entries;
            m_aliasUse.bytes -= alias->first.size() + alias->second.size();
            m_aliases.erase(alias);
        }
        return LONone;
    }
    if (tokens.count == 1) {
        auto alias = m_aliases.find(std::string_view(tokens.values[0]));
        if (alias == m_aliases.end())
            return LONone;
        result = aliasDescription(alias->first, alias->second);
        return LOResult;
    }
    if (tokens.count != 2) {
        result = "Wrong syntax!: most have 2 arg.";
        return LOError;
    }
    // Lowered first, so that the reserved names and the character test below need only one case.
    std::string name = tokens.values[0];
    for (char& c : name)
        c = lowerAscii(c);
    // An alias is found before any keyword, so one of these names would make the command itself
    // unreachable; an alias called unalias, for example, could not be removed again.
    const char* reserved = nullptr;
    if (name == "exit" || name == "quit")
        reserved = "exit";
    else if (name == "run")
        reserved = "run";
    else if (name == "include")
        reserved = "include";
    else if (name == "alias")
        reserved = "alias";
    else if (name == "unalias" || name == "listalias")
        reserved = "unalias";
    if (reserved != nullptr) {
        result = std::string("Wrong syntax!: \"") + reserved + "\" not allowed as alias.";
        return LOError;
    }
    // No dot is allowed, so an alias can never stand in for an object.method call.
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
            result = "Wrong syntax!: \"" + name + "\" not allowed as alias.";
            return LOError;
        }
    }
    // An existing alias keeps its text and the line ends without a message; to change one, remove
    // it with unalias first.
    if (storeEntry(m_aliases, m_aliasUse, name, tokens.values[1], false) == Stored::Full)
        return tableFull("aliases", result);
    return LONone;
}

// ---- Commands ----

LineOutcome Console::commandLine(std::string_view word, Tokens& tokens, std::string& result, int access)
{
    size_t dot = word.find('.');
    bool isRun = false, isInclude = false, isEcho = false;
    if (dot == std::string_view::npos) {
        isRun = equalsNoCase(word, "run");
        isInclude = !isRun && equalsNoCase(word, "include");
        isEcho = !isRun && !isInclude && equalsNoCase(word, "echo");
        if (!isRun && !isInclude && !isEcho) {
            result = "Wrong syntax!";
            return LOError;
        }
    }

    int argumentCount = tokens.count;
    const std::string* captureName = nullptr;
    // The raw text is compared, so a variable whose value happens to be "->" is not taken for the
    // arrow. For "obj.get 1 -> v_r" the arrow is token 1, one token follows it and argumentCount
    // becomes 1.
    for (int i = 0; i < tokens.count; ++i) {
        if (tokens.raw(i) != "->")
            continue;
        int following = tokens.count - i - 1;
        if (following == 0) {
            result = "A variable is required after \"->\"!";
            return LOError;
        }
        if (following > 1) {
            result = "There can only be one variable after \"->\"!";
            return LOError;
        }
        captureName = &tokens.raw(i + 1);
        if (!isVariableName(*captureName)) {
            result = "The variable after \"->\" must have a name that begins with \"v_\"!";
            return LOError;
        }
        argumentCount = i;
        break;
    }

    ConsoleLevel& level = m_levels[m_depth];
    if (isRun || isInclude || isEcho) {
        // Without full access a run line is passed over without an error; include has no such
        // test.
        if (isRun && (access & c_fullAccess) == 0)
            return LONone;
        if (level.m_noExecutionDepth > 0)
            return LONone;
        if (isEcho) {
            // Arguments are joined with nothing between them: echo a b gives ab, and blanks must
            // be quoted. With a capture the text goes to the variable instead of being echoed.
            for (int i = 0; i < argumentCount; ++i)
                result += tokens.values[i];
            if (captureName == nullptr)
                return LOEcho;
        } else {
            if (argumentCount < 1) {
                result = "\"run/include\" requires atleast 1 argument (filename [arg1 arg2 arg3 arg4])!";
                return LOError;
            }
            // The file name and eight arguments are the most the array below can take: with nine
            // tokens the last index written is 7.
            if (argumentCount > 9) {
                result.clear();
                return LOError;
            }
            if (!isConsoleScriptNameAllowed(tokens.values[0], isRun)) {
                result = consolePathRefusal(isRun ? "run" : "include", tokens.values[0]);
                DebugMessage(DTWarning, c_consoleSource, __LINE__) << result;
                return LOError;
            }
            std::array<std::string, 8> arguments;
            for (int i = 1; i < argumentCount; ++i)
                arguments[static_cast<size_t>(i - 1)] = tokens.values[i];
            // The script gets no more rights than the line that starts it.
            int savedLimit = m_scriptAccessLimit;
            m_scriptAccessLimit &= access;
            bool done = isRun ? run(tokens.values[0], arguments, result) : include(tokens.values[0], arguments, result);
            // executeText masks the access of the script's lines with this limit, so a nested
            // script can only narrow it further. It is put back before done is tested, so a failed
            // script does not leave its caller restricted.
            m_scriptAccessLimit = savedLimit;
            if (!done)
                return LOError;
        }
    } else {
        // Split at the first dot, so for a.b.c the object is a and the method b.c.
        ConsoleMethod* method =
            ConsoleMethodRegistry::instance().findMethod(word.substr(0, dot), word.substr(dot + 1));
        if (method == nullptr) {
            result = "Unknown object or method!";
            return LOError;
        }
        // Both tests apply: the archive rule never widens what the mask allows.
        int mask = method->getAccess();
        if (((mask & c_viewAccess) != 0 && m_fromArchive && (access & c_fullAccess) == 0) || (mask & access) == 0) {
            result = "Unauthorised method!";
            return LOError;
        }
        // For a property the number of arguments chooses the action: none reads it, one sets it.
        // The method's own minimum and maximum are checked after that.
        int kind = method->getKind();
        if (kind == CMKReadOnlyProperty && argumentCount > 0) {
            result = "Property is only readable!";
            return LOError;
        }
        if (kind == CMKSetOnlyProperty && argumentCount == 0) {
            result = "Property is only setable!";
            return LOError;
        }
        if ((kind == CMKProperty || kind == CMKSetOnlyProperty) && argumentCount >= 2) {
            result = "Properties only takes one argument!";
            return LOError;
        }
        if (argumentCount < method->getMinArguments()) {
            result = "Too few arguments, the min no of arguments is " + std::to_string(method->getMinArguments()) + "!";
            return LOError;
        }
        if (argumentCount > method->getMaxArguments()) {
            result = "Too many arguments, the max no of arguments is " + std::to_string(method->getMaxArguments()) + "!";
            return LOError;
        }
        // Comes after the checks, so a dry run still reports unknown methods, missing access and
        // wrong argument counts, but calls nothing.
        if (level.m_noExecutionDepth > 0)
            return LONone;
        g_currentConsole = this;
        KOV2_PROFILE_SCOPE("OldConsole_execute");
        method->execute(result, tokens.values, argumentCount);
        // Masked before the capture below, so a variable receives the stars as well. An empty
        // result stays empty.
        if (method->hasSecretArguments() && !result.empty())
            result = "****";
    }

    if (captureName != nullptr) {
        // The same string serves as value and as message: its size is read before the message
        // overwrites it.
        if (!valueFits(result, result))
            return LOError;
        // An existing variable at the nearest level is set; only if there is none does a new one
        // appear at the current level. The outcome is still a result, so a captured value is also
        // reported.
        Stored stored = assignExisting(*captureName, result);
        if (stored == Stored::Kept)
            stored = storeVariable(*captureName, result);
        if (stored == Stored::Full)
            return tableFull("variables", result);
        return LOResult;
    }
    return LOResult;
}

bool Console::valueFits(const std::string& value, std::string& result)
{
    if (value.size() <= c_maxValueLength)
        return true;
    result = "Value too long, the max no of characters is " + std::to_string(c_maxValueLength) + "!";
    return false;
}

// ---- Output ----

void Console::printOffListener(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(m_outputMutex);
    const bool muted = m_listenerMuted;
    m_listenerMuted = true;
    print(text);
    m_listenerMuted = muted;
}

// Splits text at line feeds, wraps long lines and stores the pieces; empty lines are not stored.
// The lock is held throughout, so the lines of one call stay together when several threads print.
void Console::print(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(m_outputMutex);
    if (this == io::mainConsole && !mirrorSet().empty()) {
        // Marks the start of each copied line: "a\nb" becomes "##a\n##b". A line feed at the very
        // end gets no mark after it. Mirrors are printed to with the main console's mutex held, so
        // the lock order is main console first, then mirror.
        std::string copy = "##";
        copy.reserve(text.size() + 8);
        for (size_t i = 0; i < text.size(); ++i) {
            copy += text[i];
            if (text[i] == '\n' && i + 1 < text.size())
                copy += "##";
        }
        for (Console* mirror : mirrorSet())
            mirror->print(copy);
    }

    size_t width = static_cast<size_t>(m_maxLineSize) + 1;
    size_t position = 0;
    while (position < text.size()) {
        size_t newline = text.find('\n', position);
        size_t end = newline == std::string::npos ? text.size() : newline;
        std::string_view line(text.data() + position, end - position);
        position = end + 1;
        if (line.empty())
            continue;
        if (line.size() <= width) {
            storeOutputLine(std::string(line));
            continue;
        }
        // Pieces after the first start with a blank; a line ending exactly
        // at a full piece is followed by a piece holding the blank alone.
        storeOutputLine(std::string(line.substr(0, width)));
        // With m_maxLineSize 4, width is 5 and abcdefghijk is stored as "abcde", " fghi" and "
        // jk": each step takes width - 1 characters and the blank makes up the rest.
        for (size_t piece = width; piece <= line.size(); piece += width - 1) {
            std::string wrapped = " ";
            wrapped += line.substr(piece, width - 1);
            storeOutputLine(std::move(wrapped));
        }
    }
}

namespace {

// The first word of a line and where it ends.
std::string_view firstWord(std::string_view line, size_t& end)
{
    size_t begin = 0;
    while (begin < line.size() && isWhiteSpace(line[begin]))
        ++begin;
    end = begin;
    while (end < line.size() && !isWhiteSpace(line[end]))
        ++end;
    return line.substr(begin, end - begin);
}

} // namespace

// Follows an alias one step, which is enough because expandAlias refuses a second one. A word
// without a dot is a keyword or a plain command and counts as having no secrets.
bool Console::hasSecretArguments(std::string_view line) const
{
    size_t end = 0;
    std::string_view word = firstWord(line, end);
    auto alias = m_aliases.find(word);
    if (alias != m_aliases.end())
        word = firstWord(alias->second, end);
    size_t dot = word.find('.');
    if (dot == std::string_view::npos)
        return false;
    return ConsoleMethodRegistry::instance().hasSecretArguments(word.substr(0, dot), word.substr(dot + 1));
}

std::string Console::shownLine(const std::string& line) const
{
    if (!hasSecretArguments(line))
        return line;
    size_t end = 0;
    firstWord(line, end);
    std::string shown = line.substr(0, end);
    // The stars appear only if something other than blanks follows: "obj.set abc" is shown as
    // "obj.set ****", while a bare "obj.set" stays as it is.
    if (std::any_of(line.begin() + static_cast<std::ptrdiff_t>(end), line.end(), [](char c) { return !isWhiteSpace(c); }))
        shown += " ****";
    return shown;
}

// Runs under the lock that print holds. Older lines are dropped first to make room for the new
// one.
void Console::storeOutputLine(std::string line)
{
    while (!m_outputLines.empty() && static_cast<int>(m_outputLines.size()) >= m_maxOutputLines)
        m_outputLines.pop_front();
    // The listener is called before the line is stored, so a copy of the output taken inside it
    // does not hold this line yet. If the listener prints, its own lines are stored ahead of this
    // one.
    if (m_outputListener && !m_listenerMuted)
        m_outputListener(line);
    m_outputLines.push_back(std::move(line));
    if (m_linesAdded < m_maxOutputLines)
        ++m_linesAdded; // only the newest m_maxOutputLines can be reported anyway

}

// ---- Settings ----

void Console::setMaxLineSize(int size)
{
    std::lock_guard<std::recursive_mutex> lock(m_outputMutex);
    // The lower bound matters: print steps by width - 1, which equals this size, and a size of 0
    // would leave its wrapping loop stuck in place. Lines already stored are not wrapped again.
    m_maxLineSize = std::clamp(size, 1, c_maxLineSizeLimit);
}

// Returns a copy made under the lock, so the caller can walk through it while other threads go on
// printing.
std::deque<std::string> Console::copyOutputLines() const
{
    std::lock_guard<std::recursive_mutex> lock(m_outputMutex);
    return m_outputLines;
}

void Console::setOutputListener(std::function<void(const std::string&)> listener)
{
    std::lock_guard<std::recursive_mutex> lock(m_outputMutex);
    m_outputListener = std::move(listener);
}

// Counts stored output lines, not typed commands. A negative number counts as 0, and the oldest
// lines go at once when the limit shrinks.
void Console::setMaxHistorySize(int lines)
{
    std::lock_guard<std::recursive_mutex> lock(m_outputMutex);
    m_maxOutputLines = std::max(lines, 0);
    while (static_cast<int>(m_outputLines.size()) > m_maxOutputLines)
        m_outputLines.pop_front();
}

void Console::setMaxCommandHistorySize(int lines)
{
    m_maxCommandHistory = std::max(lines, 0);
    while (static_cast<int>(m_commandHistory.size()) > m_maxCommandHistory)
        m_commandHistory.pop_front();
}

int Console::setInputLine(const std::string& text)
{
    // Leaves one place for the terminator, which string::copy does not write itself. The returned
    // length is shorter than the text when it was cut.
    size_t length = std::min(text.size(), static_cast<size_t>(c_inputLineSize - 1));
    text.copy(m_inputLine, length);
    m_inputLine[length] = '\0';
    m_inputLength = static_cast<int>(length);
    return m_inputLength;
}

bool Console::bindKeyToConsoleScript(int key, const std::string& script)
{
    // Keys are numbered 1 to 12 and stored at 0 to 11; any other key changes nothing.
    if (key < 1 || key > 12)
        return false;
    m_scriptKeys[static_cast<size_t>(key - 1)] = script;
    return true;
}

void Console::setQuitCallback(std::function<void()> callback) { m_quitCallback = std::move(callback); }

// ---- The two consoles of the process ----

namespace {
// The secondary console is not primary, so it joins the mirrors and receives a copy of what the
// main console prints. Defined after the main one, it is destroyed first and leaves the set before
// the main console goes.
Console g_mainConsole(true);
Console g_secondaryConsole(false);
} // namespace

namespace io {
// These point at objects with static storage, so nobody may delete them. print compares this with
// mainConsole to know whether to copy its text to the mirrors.
IConsole* const mainConsole = &g_mainConsole;
IConsole* const secondaryConsole = &g_secondaryConsole;
} // namespace io

} // namespace tovi::kov2
