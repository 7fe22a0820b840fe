/*
 * Lines of a file descriptor (standard input by default), read on a thread of
 * their own so that the frame that consumes them never waits for input. The
 * dedicated server's console is fed this way.
 *
 *     LineReader input;
 *     input.start(0, Console::c_maxLineLength + 2, 256);
 *     std::string line;
 *     while (input.takeLine(line)) ...     // once per frame; never blocks
 *
 * Complete lines are queued without their line feed. When the queue is full
 * the reader stops reading until lines are taken, so a flood loses nothing.
 * A line longer than the limit is kept cut to limit + 1 bytes: it costs no
 * memory and the consumer still sees that it is too long. Bytes are passed
 * on as they are. At the end of input a last line without a line feed is
 * queued too, and the reader stops; the end of input is no request to quit.
 */
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace tovi::platform {

class LineReader {
public:
    LineReader() = default;
    // Stops the reader (stop).
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Starts reading the descriptor; false when already started or the
    // thread cannot be made. maxLineBytes and maxQueuedLines are at least 1.
    bool start(int descriptor, size_t maxLineBytes, size_t maxQueuedLines);
    // The oldest queued line; false when none is queued.
    bool takeLine(std::string& line);
    // True once the input has ended (or failed) and every line was taken.
    bool isAtEnd();
    // Ends the reader thread and waits for it; queued lines stay.
    void stop();
    // Whether the descriptor is a terminal that shows what is typed on it
    // (its echo is on).
    bool echoesTyping() const;

private:
    void readLoop();
    // Queues a line, waiting for room; false when stopping.
    bool queueLine(std::string line);
    void closeWakePipe();

    std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<std::string> m_lines;
    std::thread m_thread;
    int m_descriptor = -1;
    // Written by stop to end the reader's wait for input.
    int m_wake[2] = {-1, -1};
    size_t m_maxLineBytes = 0;
    size_t m_maxQueuedLines = 0;
    bool m_stopping = false;
    bool m_ended = false;
};

} // namespace tovi::platform
