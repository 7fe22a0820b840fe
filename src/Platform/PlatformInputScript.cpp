/*
 * Turns a script of timed input into a list of entries and answers from that list whether a key is
 * held at a tick. load reads the whole file and hands it to parse, which passes each line that
 * isSkipped does not drop to parseLine. That function takes words off the front with nextWord,
 * which moves a shared position along the line. One bad line empties the list, so a script is kept
 * whole or not at all.
 */
#include "Platform/PlatformInputScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tovi::platform {

namespace {

bool parseTick(const std::string& word, uint32_t& tick)
{
    // strtoull would accept a sign or leading blanks, so only digits get through. Ten digits
    // cannot overflow it, which leaves the range check below to refuse 4294967296 and accept
    // 4294967295.
    if (word.empty() || word.size() > 10 || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long value = std::strtoull(word.c_str(), nullptr, 10);
    if (value > UINT32_MAX)
        return false;
    tick = uint32_t(value);
    return true;
}

// The next blank-separated word from position at; position moves past it.
std::string nextWord(const std::string& line, size_t& at)
{
    const size_t start = line.find_first_not_of(" \t\r", at);
    if (start == std::string::npos) {
        at = line.size();
        return std::string();
    }
    // A word that runs to the end of the line gives npos here; the minimum turns that into the
    // line's size.
    const size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
    at = end;
    return line.substr(start, end - start);
}

bool parseValue(const std::string& word, float& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    // strtof sets errno only on failure, so an older ERANGE would otherwise refuse a good number.
    errno = 0;
    const float parsed = std::strtof(word.c_str(), &end);
    // The whole word must be used up: "1.5x" stops at the x and fails. "inf" and "nan" parse
    // without an error, hence the finite test.
    if (end != word.c_str() + word.size() || errno == ERANGE || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool isAxisName(const std::string& key) { return key.rfind("IDAxis_", 0) == 0; }

// One line that is not skipped: ticks, a name, and what the name's kind
// takes after it.
bool parseLine(const std::string& line, InputScriptLine& entry)
{
    size_t at = 0;
    // || runs left to right, so the first word fills firstTick and the second lastTick.
    if (!parseTick(nextWord(line, at), entry.firstTick) || !parseTick(nextWord(line, at), entry.lastTick) ||
        entry.firstTick > entry.lastTick)
        return false;
    entry.key = nextWord(line, at);
    if (entry.key.empty())
        return false;
    if (entry.key == c_inputScriptText) {
        // The characters begin after one separator; a closing CR is the line end's.
        std::string text = at < line.size() ? line.substr(at + 1) : std::string();
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        entry.text = text;
        // "5 5 TEXT hi" passes, "5 6 TEXT hi" does not.
        return !entry.text.empty() && entry.firstTick == entry.lastTick;
    }
    if (isAxisName(entry.key)) {
        entry.hasValue = parseValue(nextWord(line, at), entry.value);
        if (!entry.hasValue)
            return false;
    }
    // A leftover word refuses the line, as in "0 10 IDKey_W 1". A closing CR counts as a blank and
    // does no harm.
    return nextWord(line, at).empty();
}

bool isSkipped(const std::string& line)
{
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#')
        return true;
    // Near the line's end this yields fewer than three characters, which cannot equal "rem", so
    // line[start + 3] is read only where it exists.
    std::string head = line.substr(start, 3);
    for (char& c : head)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return head == "rem" && (line.size() == start + 3 || line[start + 3] == ' ' || line[start + 3] == '\t');
}

} // namespace

std::string inputScriptPath()
{
    const char* value = std::getenv(c_inputScriptVariable);
    return value != nullptr ? std::string(value) : std::string();
}

bool InputScript::load(const std::string& path, std::string& error)
{
    m_lines.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "Cannot open input script " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (!parse(text.str(), error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool InputScript::parse(const std::string& text, std::string& error)
{
    m_lines.clear();
    std::istringstream in(text);
    std::string line;
    // Skipped lines are counted too, so the number in the error is the line's place in the text.
    for (size_t number = 1; std::getline(in, line); ++number) {
        if (isSkipped(line))
            continue;
        InputScriptLine entry;
        // Both limits apply only to lines that are not skipped; with 4096 entries kept, the next
        // one fails the script.
        if (line.size() > c_maxLineBytes || m_lines.size() >= c_maxLines || !parseLine(line, entry)) {
            m_lines.clear();
            error = "line " + std::to_string(number) +
                    " is not \"<first tick> <last tick> <key or button>\", \"<first tick> <last tick> "
                    "<axis> <value>\" or \"<tick> <tick> TEXT <characters>\"";
            return false;
        }
        m_lines.push_back(std::move(entry));
    }
    return true;
}

bool InputScript::isHeld(const std::string& key, uint32_t tick) const
{
    // Both ends are included, so a line "5 5 IDKey_W" holds the key for one tick. Ranges of the
    // same key may overlap.
    for (const InputScriptLine& line : m_lines)
        if (line.key == key && tick >= line.firstTick && tick <= line.lastTick)
            return true;
    return false;
}

} // namespace tovi::platform
