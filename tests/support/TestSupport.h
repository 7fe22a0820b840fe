/*
 * Shared test helpers: capture of routed debug messages, a thread that
 * writes messages, temporary folders.
 */
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace halvo::test {

struct CapturedMessage {
    int type;
    std::string directory;
    std::string fileName;
    int line;
    std::string expression;
    std::string text;
    std::string sourcePath;
};

// Installs a handler on all six types that records messages, and restores
// the previous handlers and routing defaults when destroyed.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    const std::vector<CapturedMessage>& messages() const;
    // Texts of the messages of one type, in order.
    std::vector<std::string> texts(int type) const;
    bool contains(int type, const std::string& text) const;
    void clear();
};

// Writes one Debug message from the source path over and over on a thread
// of its own, as the sound and film threads write theirs, until it goes.
class MessageWritingThread {
public:
    MessageWritingThread(const char* sourcePath, const char* text);
    ~MessageWritingThread();
    MessageWritingThread(const MessageWritingThread&) = delete;
    MessageWritingThread& operator=(const MessageWritingThread&) = delete;

    // Returns once the thread has written the count of messages more.
    void waitForMore(int count = 1) const;

private:
    std::atomic<bool> m_done = false;
    std::atomic<int> m_written = 0;
    std::thread m_thread;
};

// A fresh directory under the system's temporary folder, removed with its
// contents when destroyed.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }
    // Writes a file (creating parent folders) below the directory.
    void writeFile(const std::string& relative, const std::string& content) const;
    std::string readFile(const std::string& relative) const;

private:
    std::string m_path;
};

} // namespace halvo::test
