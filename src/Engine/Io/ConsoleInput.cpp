// The interactive side of the console: editing keys of the input line, the
// command history, scrolling the output, Tab completion of object and method
// names, the twelve script keys and character-by-character typing for hosts
// that draw the console themselves.
#include <algorithm>
#include <climits>

#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/Input.h"

namespace tovi::kov2 {

namespace {

// handleKey takes these codes in the same byte range as typed text, and it stores a code that is
// not listed here as a character of the line. Adding a value here therefore makes that character
// impossible to type.
enum ConsoleKey : unsigned char {
    CKNone = 0,
    CKPageBack = 2,
    CKPageForward = 6,
    CKBackspace = 8,
    CKComplete = 9,
    CKEnter = 13,
    CKHistoryNext = 14,
    CKHistoryPrevious = 16,
    CKClear = 127,
};

// The signature shown by the third Tab: argument types (optional ones in
// brackets) and the result type, in their script spelling.
std::string methodSignature(ConsoleMethod& method)
{
    const ConsoleMethodRegistry& registry = ConsoleMethodRegistry::instance();
    int least = method.getMinArguments();
    // A binding may declare more arguments than the console can pass, so the list stops at
    // c_maxConsoleArguments. With a minimum of 1 and a maximum of 3 the text becomes " A [B C] ->
    // R"; with equal bounds no brackets appear. It starts with a blank, so callers append it
    // straight to a name.
    int greatest = std::min(method.getMaxArguments(), c_maxConsoleArguments);
    std::string signature;
    for (int i = 0; i < greatest; ++i) {
        signature += (i == least && least != greatest) ? " [" : " ";
        signature += registry.resolveTypeAlias(method.getArgumentType(i));
    }
    if (least != greatest)
        signature += "]";
    signature += " -> ";
    signature += registry.resolveTypeAlias(method.getReturnType());
    return signature;
}

} // namespace

// The other input functions feed their keys through here. Besides the key's own work, the two
// checks after the switch end history browsing and scrolling for keys that do not belong to them.
void Console::handleKey(unsigned char code)
{
    switch (code) {
    case CKNone:
        break;
    case CKEnter: {
        // The command runs on a copy of the line, and the line is emptied only after execute
        // returns, so it is cleared whether or not the command succeeds. The result text is
        // dropped because the flags already ask for it to be printed.
        std::string line(m_inputLine, static_cast<size_t>(m_inputLength));
        line += '\n';
        std::string discarded;
        execute(line, discarded, EFEchoInput | EFPrintResults | EFAddToHistory);
        m_inputLine[0] = '\0';
        m_inputLength = 0;
        break;
    }
    case CKBackspace:
        // On an empty line nothing happens; otherwise the terminator replaces the last character,
        // which keeps the text and m_inputLength in step.
        if (m_inputLength > 0)
            m_inputLine[--m_inputLength] = '\0';
        break;
    case CKClear:
        m_inputLine[0] = '\0';
        m_inputLength = 0;
        break;
    case CKComplete:
        completeInput();
        break;
    case CKHistoryPrevious:
    case CKHistoryNext: {
        int count = static_cast<int>(m_commandHistory.size());
        if (count == 0)
            break;
        // Other keys leave the index at 0, so the first step back wraps to the last entry. With 3
        // entries, repeated steps back visit 2, 1, 0 and then 2 again.
        m_historyIndex += code == CKHistoryPrevious ? -1 : 1;
        if (m_historyIndex < 0)
            m_historyIndex = count - 1;
        else if (m_historyIndex >= count)
            m_historyIndex = 0;
        setInputLine(m_commandHistory[static_cast<size_t>(m_historyIndex)]);
        break;
    }
    case CKPageBack:
    case CKPageForward: {
        // The lock is needed only while the output lines are counted. A page size of 0 gives no
        // pages instead of a division by zero.
        std::unique_lock<std::recursive_mutex> lock(m_outputMutex);
        int pages = m_pageSize > 0 ? static_cast<int>(m_outputLines.size()) / m_pageSize : 0;
        lock.unlock();
        // Leaving here also keeps the clamp below valid, since its upper bound would be -1. With
        // 50 lines and a page size of 20 there are 2 pages, so m_scrollPages stays within 0 and 1.
        if (pages == 0)
            break;
        m_scrollPages += code == CKPageBack ? 1 : -1;
        m_scrollPages = std::clamp(m_scrollPages, 0, pages - 1);
        break;
    }
    default:
        // Both the configured limit and the buffer size apply, and one byte stays free for the
        // terminator. Characters beyond that are dropped silently.
        if (m_inputLength < m_maxLineSize && m_inputLength < c_inputLineSize - 1) {
            m_inputLine[m_inputLength++] = static_cast<char>(code);
            m_inputLine[m_inputLength] = '\0';
        }
        break;
    }
    // A code other than the two history keys, even CKNone, restarts browsing, so the next step
    // back begins at the last entry again.
    if (code != CKHistoryNext && code != CKHistoryPrevious)
        m_historyIndex = 0;
    // Anything but paging jumps back to the latest output, so the user sees the effect of what is
    // typed.
    if (code != CKPageBack && code != CKPageForward)
        m_scrollPages = 0;
}

// Collects the active bindings that fit the first word, then replaces the line with their longest
// common beginning. Without a dot in the word object names are completed, with one the methods of
// that object.
void Console::completeInput()
{
    std::string input(m_inputLine, static_cast<size_t>(m_inputLength));
    int n = m_inputLength;
    // A repeated Tab is recognised by the line length being the same as after the last one. The
    // count is 0 for the first Tab, which only completes, 1 for the listing and 2 for the
    // signatures.
    m_tabRepeat = n == m_lastTabLength ? m_tabRepeat + 1 : 0;
    // m_completingObjects still holds the previous Tab's mode here, as it is set further down. The
    // third Tab echoes the line only for methods, because objects have no signatures to show.
    if (m_tabRepeat == 1 || (m_tabRepeat == 2 && !m_completingObjects))
        print(m_prompt + input);

    // Only the first word is completed.
    size_t begin = input.find_first_not_of(" \t");
    if (begin == std::string::npos)
        begin = input.size();
    size_t end = input.find_first_of(" \t", begin);
    if (end == std::string::npos)
        end = input.size();
    // Once an argument has been typed the line is left alone; replacing it with a candidate would
    // lose the argument.
    if (input.find_first_not_of(" \t", end) != std::string::npos)
        return;
    // This view and objectPart point into input, so input must stay unchanged until the function
    // ends.
    std::string_view firstWord = std::string_view(input).substr(begin, end - begin);
    size_t dot = firstWord.find('.');
    std::string_view objectPart = firstWord.substr(0, dot);
    m_completingObjects = dot == std::string_view::npos;

    std::vector<std::string> candidates;
    std::vector<std::string_view> offeredObjects;
    size_t shortest = SIZE_MAX;
    for (ConsoleMethod* method : ConsoleMethodRegistry::instance().getMethodList()) {
        if (!method->isActive())
            continue;
        std::string_view objectName = method->getObjectName();
        std::string candidate;
        if (m_completingObjects) {
            if (std::any_of(offeredObjects.begin(), offeredObjects.end(),
                            [&](std::string_view offered) { return equalsNoCase(offered, objectName); }))
                continue;
            // Remembered before the prefix test, so the object's further bindings are skipped at
            // once, whether or not its name fits.
            offeredObjects.push_back(objectName);
            candidate = std::string(objectName) + ".";
            if (!startsWithNoCase(candidate, objectPart))
                continue;
        } else {
            // Bindings that need full access are left out of the list unless this console has it.
            bool visible = (method->getAccess() & c_fullAccess) == 0 || (m_access & c_fullAccess) != 0;
            if (!visible || !equalsNoCase(objectName, objectPart))
                continue;
            // Each candidate ends in exactly one extra character, "." for an object or a blank for
            // a method. The stem lengths below subtract 1 and depend on this.
            candidate = std::string(objectName) + "." + method->getName() + " ";
            if (!startsWithNoCase(candidate, firstWord))
                continue;
        }
        // The length is taken and the candidate printed before the move below, which leaves the
        // string without dependable content.
        shortest = std::min(shortest, candidate.size());
        if (m_tabRepeat == 1)
            print(candidate);
        else if (!m_completingObjects && m_tabRepeat == 2)
            print(candidate.substr(0, candidate.size() - 1) + methodSignature(*method));
        candidates.push_back(std::move(candidate));
    }
    // Stored even when nothing fits, so that another Tab on the same line counts as a repeat.
    m_lastTabLength = n;
    if (candidates.empty())
        return;

    // As far as all candidates agree, their trailing "." or blank aside; the
    // trailing character too when they agree over the whole shortest one.
    const std::string& last = candidates.back();
    size_t shortestStem = shortest - 1;
    // The typed characters already matched each candidate, so the comparison starts after them.
    // For "player.r" with "Player.run " and "Player.rest ", k starts at 8, where "u" and "e"
    // differ, and the line becomes "Player.r".
    size_t k = std::min(firstWord.size(), shortestStem);
    // Comparing each candidate with the last one is enough to show that they all agree at a
    // position. With stems set, the trailing character counts as past the end.
    auto agreeAt = [&](size_t position, bool stems) {
        for (const std::string& candidate : candidates) {
            size_t limit = stems ? candidate.size() - 1 : candidate.size();
            size_t lastLimit = stems ? last.size() - 1 : last.size();
            if (position >= limit || position >= lastLimit || lowerAscii(candidate[position]) != lowerAscii(last[position]))
                return false;
        }
        return true;
    };
    while (k < shortestStem && agreeAt(k, true))
        ++k;
    // A single "Player.run " also gets its blank, so arguments can follow directly. Next to
    // "Player.runAll " the blank meets "A", and completion stops at "Player.run".
    if (k == shortestStem && agreeAt(k, false))
        k = shortest;
    // The letters come from the first candidate, so typed text takes on the registered upper and
    // lower case, and blanks before the word disappear.
    setInputLine(candidates.front().substr(0, k));
    // Records the completed length, so a Tab pressed right afterwards counts as the second one and
    // lists the choices.
    m_lastTabLength = m_inputLength;
}

void Console::getDisplayLines(int rows, std::vector<std::string>& lines)
{
    std::lock_guard<std::recursive_mutex> lock(m_outputMutex);
    int count = static_cast<int>(m_outputLines.size());
    int start = 0;
    int shown = count;
    // One row is kept for the input line. With 10 rows, 50 lines, a page size of 9 and one page
    // scrolled back, shown is 9 and start is 50 - 9 - 9 = 32.
    if (count >= rows) {
        shown = std::max(rows - 1, 0);
        long long first = static_cast<long long>(count) - static_cast<long long>(m_scrollPages) * m_pageSize - shown;
        start = static_cast<int>(std::max(first, 0LL));
    }
    if (m_scrollPages != 0)
        shown = std::max(shown - 1, 0);
    shown = std::min(shown, count - start);
    for (int i = 0; i < shown; ++i)
        lines.push_back(m_outputLines[static_cast<size_t>(start + i)]);
    if (m_scrollPages != 0)
        lines.emplace_back(60, '+');
    lines.push_back(m_prompt + std::string(m_inputLine, static_cast<size_t>(m_inputLength)));
}

// At most one key is handled per call; when several are active, the earlier test wins.
void Console::handleNavigationInput(const io::GameInput& input)
{
    if (input.isActive(io::GIUp))
        handleKey(CKHistoryPrevious);
    else if (input.isActive(io::GIDown))
        handleKey(CKHistoryNext);
    else if (input.isActive(io::GIPageUp))
        handleKey(CKPageBack);
    else if (input.isActive(io::GIPageDown))
        handleKey(CKPageForward);
}

void Console::handleScriptKeys(const io::GameInput& input)
{
    static const io::GameInputMap keys[12] = {io::GIScript1,  io::GIScript2,  io::GIScript3, io::GIScript4,
                                              io::GIScript5,  io::GIScript6,  io::GIScript7, io::GIScript8,
                                              io::GIScript9,  io::GIScript10, io::GIScript11, io::GIScript12};
    // The order of keys matches m_scriptKeys. The lowest active key with a script bound wins, and
    // the others are ignored for this call.
    for (int key = 0; key < 12; ++key) {
        const std::string& script = m_scriptKeys[static_cast<size_t>(key)];
        if (!input.isActive(keys[key]) || script.empty())
            continue;
        if (key == 5)
            DebugMessage(DTDebug, "Engine\\Io\\Console", __LINE__) << "Yo F6 is pressed";
        // Bound by a full-access command, so the script runs as a script file.
        std::string name = script; // the binding may change while the script runs
        std::string discarded;
        run(name, {}, discarded);
        return;
    }
}

void Console::typeCharacter(char character, std::string& inputLine, std::vector<std::string>& newLines)
{
    unsigned char code = static_cast<unsigned char>(character);
    if (code == 0xE0) {
        m_extendedKeyPending = true;
        return;
    }
    if (m_extendedKeyPending) {
        // Cursor up and down of a PC keyboard arrive as 0xE0 followed by these.
        m_extendedKeyPending = false;
        if (code == 'H')
            code = CKHistoryPrevious;
        else if (code == 'P')
            code = CKHistoryNext;
    }
    // Called before the lock is taken, since Enter may run a whole command here.
    handleKey(code);
    inputLine.assign(m_inputLine, static_cast<size_t>(m_inputLength));
    std::lock_guard<std::recursive_mutex> lock(m_outputMutex);
    // m_linesAdded counts lines since the last call, but m_outputLines may hold fewer by now, so
    // the count is cut to what is there. The reset happens under the same lock, which keeps count
    // and copied lines together.
    size_t added = std::min(static_cast<size_t>(std::max(m_linesAdded, 0)), m_outputLines.size());
    newLines.insert(newLines.end(), m_outputLines.end() - static_cast<long>(added), m_outputLines.end());
    m_linesAdded = 0;
}

} // namespace tovi::kov2
