#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/DebugMessageFilter.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "Engine/Core/StringHashSet.h"

namespace tovi::kov2 {

namespace {

// Any thread writes messages (the sound, film and transport threads too)
// while the main thread's Debug commands change the routing: the switches
// are read under a shared lock and changed under an exclusive one; the
// handler is called outside it, as it may itself write messages.
struct RoutingState {
    std::atomic<DebugHandler> handlers[c_debugTypeCount] = {};
    std::shared_mutex mutex;
    bool allOn[c_debugTypeCount] = {true, true, true, true, true, true};
    StringHashSet toggles[c_debugTypeCount];
};

// Built on first use so that messages written during static initialisation
// find a valid (empty) state.
RoutingState& state()
{
    static RoutingState s;
    return s;
}

bool validType(int type) { return type >= 0 && type < c_debugTypeCount; }

thread_local DebugMessageFilter* t_filter = nullptr;
thread_local int t_shownOnConsole = 0;

bool isPrintable(char c) { return c >= 0x20 && c < 0x7f; }

} // namespace

ShownOnConsoleScope::ShownOnConsoleScope() { ++t_shownOnConsole; }

ShownOnConsoleScope::~ShownOnConsoleScope() { --t_shownOnConsole; }

bool isShownOnConsole() { return t_shownOnConsole > 0; }

std::string printableText(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (!isPrintable(c))
            c = '?';
    return out;
}

std::string quotedText(std::string_view text)
{
    std::string out(1, '"');
    out += printableText(text);
    out += '"';
    return out;
}

std::string printableMessage(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (!isPrintable(c) && c != '\n' && c != '\t')
            c = '?';
    return out;
}

void splitDebugSourcePath(const std::string& path, std::string& directory, std::string& fileName)
{
    size_t last = path.rfind('\\');
    if (last == std::string::npos) {
        directory = path;
        fileName = path;
        return;
    }
    fileName = path.substr(last + 1);
    size_t before = last == 0 ? std::string::npos : path.rfind('\\', last - 1);
    if (before == std::string::npos)
        directory = path.substr(0, last);
    else
        directory = path.substr(before + 1, last - before - 1);
}

DebugMessage::DebugMessage(int type, const char* sourcePath, int line, const char* expression)
    : m_type(type), m_sourcePath(sourcePath ? sourcePath : ""), m_expression(expression ? expression : ""), m_line(line)
{
}

DebugMessage::~DebugMessage()
{
    if (!validType(m_type))
        return;
    DebugHandler handler = state().handlers[m_type];
    if (handler == nullptr)
        return;
    std::string path(m_sourcePath);
    std::string directory, fileName;
    splitDebugSourcePath(path, directory, fileName);
    if (!isDebugEnabled(m_type, directory))
        return;
    if (t_filter != nullptr && !t_filter->pass(m_type, m_sourcePath, m_line))
        return;
    std::string text = printableMessage(m_text.str());
    handler(m_type, directory, fileName, m_line, std::string(m_expression), text, path);
}

bool isDebugEnabled(int type, const std::string& directory)
{
    if (!validType(type))
        return false;
    RoutingState& s = state();
    std::shared_lock lock(s.mutex);
    return s.allOn[type] != s.toggles[type].contains(directory);
}

DebugMessageFilter* setThreadDebugFilter(DebugMessageFilter* filter)
{
    DebugMessageFilter* previous = t_filter;
    t_filter = filter;
    return previous;
}

void setDebugHandler(int type, DebugHandler handler)
{
    if (validType(type))
        state().handlers[type] = handler;
}

DebugHandler getDebugHandler(int type) { return validType(type) ? state().handlers[type].load() : nullptr; }

void turnOnAllDebug(int type)
{
    if (!validType(type))
        return;
    RoutingState& s = state();
    std::unique_lock lock(s.mutex);
    s.allOn[type] = true;
    s.toggles[type].clear();
}

void turnOffAllDebug(int type)
{
    if (!validType(type))
        return;
    RoutingState& s = state();
    std::unique_lock lock(s.mutex);
    s.allOn[type] = false;
    s.toggles[type].clear();
}

void turnOnDebug(int type, const std::string& directory)
{
    if (!validType(type))
        return;
    RoutingState& s = state();
    std::unique_lock lock(s.mutex);
    if (s.allOn[type])
        s.toggles[type].remove(directory);
    else
        s.toggles[type].insert(directory);
}

void turnOffDebug(int type, const std::string& directory)
{
    if (!validType(type))
        return;
    RoutingState& s = state();
    std::unique_lock lock(s.mutex);
    if (s.allOn[type])
        s.toggles[type].insert(directory);
    else
        s.toggles[type].remove(directory);
}

} // namespace tovi::kov2
