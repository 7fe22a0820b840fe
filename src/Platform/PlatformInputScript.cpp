#include "Platform/PlatformInputScript.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tovi::platform {

namespace {

bool parseTick(const std::string& word, uint32_t& tick)
{
    if (word.empty() || word.size() > 10 || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long value = std::strtoull(word.c_str(), nullptr, 10);
    if (value > UINT32_MAX)
        return false;
    tick = uint32_t(value);
    return true;
}

bool isSkipped(const std::string& line)
{
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#')
        return true;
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
    for (size_t number = 1; std::getline(in, line); ++number) {
        if (isSkipped(line))
            continue;
        std::istringstream words(line);
        std::string first, last, key, extra;
        InputScriptLine entry;
        words >> first >> last >> key >> extra;
        const bool ok = line.size() <= c_maxLineBytes && parseTick(first, entry.firstTick) &&
                        parseTick(last, entry.lastTick) && entry.firstTick <= entry.lastTick && !key.empty() &&
                        extra.empty() && m_lines.size() < c_maxLines;
        if (!ok) {
            m_lines.clear();
            error = "line " + std::to_string(number) + " is not \"<first tick> <last tick> <key>\"";
            return false;
        }
        entry.key = key;
        m_lines.push_back(entry);
    }
    return true;
}

bool InputScript::isHeld(const std::string& key, uint32_t tick) const
{
    for (const InputScriptLine& line : m_lines)
        if (line.key == key && tick >= line.firstTick && tick <= line.lastTick)
            return true;
    return false;
}

} // namespace tovi::platform
