/*
 * Reads a descriptor on its own thread and hands lines to a consumer through a bounded queue.
 * readLoop polls the descriptor together with a wake-up pipe and splits what it reads at line
 * feeds; queueLine waits while the queue is full, until takeLine makes room. Once the thread runs,
 * m_mutex guards the queue and both flags. The thread can be waiting in poll or on m_room, so stop
 * signals both before it joins.
 */
#include "Platform/PlatformLineReader.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tovi::platform {

namespace {

// How long one wait for input lasts when no wake-up pipe could be made, so
// a stop request is still seen soon. With the pipe the wait has no end: an
// idle server's reader costs no wake-ups.
constexpr int c_pollMilliseconds = 50;
constexpr size_t c_chunkSize = 4096;

} // namespace

LineReader::~LineReader() { stop(); }

bool LineReader::start(int descriptor, size_t maxLineBytes, size_t maxQueuedLines)
{
    // The thread stays joinable after the input has ended, so a new start needs a stop first.
    if (m_thread.joinable())
        return false;
    m_descriptor = descriptor;
    m_maxLineBytes = maxLineBytes > 0 ? maxLineBytes : 1;
    m_maxQueuedLines = maxQueuedLines > 0 ? maxQueuedLines : 1;
    m_stopping = false;
    m_ended = false;
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
    try {
        m_thread = std::thread(&LineReader::readLoop, this);
    } catch (const std::system_error&) {
        // No thread will ever set this, and a consumer waiting for isAtEnd would wait forever.
        m_ended = true;
        closeWakePipe();
        return false;
    }
    return true;
}

bool LineReader::takeLine(std::string& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_lines.empty())
        return false;
    line = std::move(m_lines.front());
    m_lines.pop_front();
    m_room.notify_one();
    return true;
}

bool LineReader::isAtEnd()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ended && m_lines.empty();
}

void LineReader::stop()
{
    {
        // Setting the flag under the mutex keeps it from falling between queueLine's test and its
        // wait, where the notification would be lost.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_room.notify_all();
    if (m_wake[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] ssize_t written = ::write(m_wake[1], &byte, 1);
    }
    if (m_thread.joinable())
        m_thread.join();
    // Only after the join, since the thread polls the pipe's read end.
    closeWakePipe();
}

bool LineReader::echoesTyping() const
{
    struct termios modes = {};
    return m_descriptor >= 0 && ::tcgetattr(m_descriptor, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
}

void LineReader::closeWakePipe()
{
    for (int& end : m_wake) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

bool LineReader::queueLine(std::string line)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_room.wait(lock, [this] { return m_stopping || m_lines.size() < m_maxQueuedLines; });
    // Stopping wins over free room: the line in hand is dropped.
    if (m_stopping)
        return false;
    m_lines.push_back(std::move(line));
    return true;
}

void LineReader::readLoop()
{
    std::string line;
    char chunk[c_chunkSize];
    bool reading = true;
    while (reading) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                break;
        }
        pollfd p[2] = {{m_descriptor, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        const bool wakeable = m_wake[0] >= 0;
        int ready = ::poll(p, wakeable ? 2 : 1, wakeable ? -1 : c_pollMilliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0 || (ready > 0 && p[0].revents == 0))
            continue; // a time-out, or the wake-up of stop (seen at the top)
        // A failed poll is treated like a failed read, with poll's errno still in place for the
        // tests below.
        ssize_t got = ready < 0 ? -1 : ::read(m_descriptor, chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0) {
            // The end (or a failure) of input: a last unterminated line still counts.
            if (!line.empty())
                queueLine(std::move(line));
            break;
        }
        for (ssize_t i = 0; i < got && reading; ++i) {
            char c = chunk[i];
            if (c == '\n') {
                reading = queueLine(std::move(line));
                // A moved-from string has unspecified content, so it is emptied before the next
                // line.
                line.clear();
            } else if (line.size() <= m_maxLineBytes) {
                // With a limit of 4 the fifth byte is still stored; later ones are dropped up to
                // the line feed.
                line.push_back(c);
            }
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Set after the last line is queued, so isAtEnd cannot report the end ahead of it.
    m_ended = true;
}

} // namespace tovi::platform
