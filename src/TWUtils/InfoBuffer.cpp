/*
 * Holds a fixed number of text lines by pairing each push at the back with a pop at the front, so
 * after construction only setSize changes the count.
 */
#include "TWUtils/InfoBuffer.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

namespace {
constexpr const char* c_infoBufferSource = "TWUtils\\InfoBuffer";
}

InfoBuffer::InfoBuffer(size_t lines) : m_lines(lines) {}

void InfoBuffer::setSize(size_t lines) { m_lines.resize(lines); }

void InfoBuffer::clear()
{
    // The count is read first because clearing the deque loses it.
    const size_t lines = m_lines.size();
    m_lines.clear();
    m_lines.resize(lines);
}

void InfoBuffer::addLine(const std::string& text, bool log)
{
    // A list of no lines keeps none.
    if (m_lines.empty())
        return;
    m_lines.pop_front();
    m_lines.push_back(text);
    if (log)
        kov2::DebugMessage(kov2::DTDebug, c_infoBufferSource, __LINE__) << text;
}

const std::string& InfoBuffer::getLine(size_t index) const
{
    // Static, so the returned reference outlives the call.
    static const std::string empty;
    return index < m_lines.size() ? m_lines[index] : empty;
}

} // namespace tovi::tw
