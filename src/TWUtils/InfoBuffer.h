/*
 * The message lines a game keeps: exactly N text lines (5 unless given),
 * oldest first. A new line pushes the oldest out; the client shows its
 * chat, join and connection notices from one, the server keeps one too.
 *
 *     InfoBuffer lines;                   // five empty lines
 *     lines.addLine("Bob joined", true);  // also logged at debug level
 *     const std::string& newest = lines.getLine(lines.getSize() - 1);
 */
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace tovi::tw {

class InfoBuffer {
public:
    static constexpr size_t c_defaultLines = 5;

    explicit InfoBuffer(size_t lines = c_defaultLines);

    // Makes the list that many lines long: lines added at the end are empty.
    void setSize(size_t lines);
    size_t getSize() const { return m_lines.size(); }
    // N empty lines again.
    void clear();
    // Drops the oldest line and appends the text; with log set the text is
    // also written to the log.
    void addLine(const std::string& text, bool log);
    // Oldest first; an index past the end gives an empty line.
    const std::string& getLine(size_t index) const;

private:
    std::deque<std::string> m_lines;
};

} // namespace tovi::tw
