/*
 * Collects routed debug messages for tests, keeps a writer thread running, and manages scratch
 * directories. Constructing a MessageCapture swaps record in as the handler for each debug type,
 * and record appends to a file-wide list that the query methods read. Because that list and the
 * saved handlers are shared by all instances, only one capture may be alive at a time.
 */
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "Engine/Core/DebugMessage.h"

namespace halvo::test {

namespace {
std::mutex g_mutex;
std::vector<CapturedMessage> g_messages;
tovi::kov2::DebugHandler g_saved[tovi::kov2::c_debugTypeCount];

void record(int type, const std::string& directory, const std::string& fileName, int line,
            const std::string& expression, const std::string& text, const std::string& sourcePath)
{
    // Handlers run on whichever thread writes the message, so the append needs the lock.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_messages.push_back({type, directory, fileName, line, expression, text, sourcePath});
}
} // namespace

MessageCapture::MessageCapture()
{
    clear();
    for (int t = 0; t < tovi::kov2::c_debugTypeCount; ++t) {
        g_saved[t] = tovi::kov2::getDebugHandler(t);
        tovi::kov2::setDebugHandler(t, record);
    }
}

MessageCapture::~MessageCapture()
{
    // Handlers go back before the list is emptied, so later messages reach the previous handlers.
    for (int t = 0; t < tovi::kov2::c_debugTypeCount; ++t) {
        tovi::kov2::setDebugHandler(t, g_saved[t]);
        tovi::kov2::turnOnAllDebug(t);
    }
    clear();
}

const std::vector<CapturedMessage>& MessageCapture::messages() const { return g_messages; }

std::vector<std::string> MessageCapture::texts(int type) const
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<std::string> out;
    for (const auto& m : g_messages)
        if (m.type == type)
            out.push_back(m.text);
    return out;
}

bool MessageCapture::contains(int type, const std::string& text) const
{
    // texts() takes the non-recursive mutex itself and returns a copy, so holding the lock here
    // would deadlock.
    for (const auto& t : texts(type))
        if (t == text)
            return true;
    return false;
}

void MessageCapture::clear()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_messages.clear();
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "halvo-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, hence the writable buffer; on failure the path stays
    // empty and the destructor removes nothing.
    char* made = mkdtemp(pattern.data());
    m_path = made != nullptr ? std::string(made) : std::string();
}

TempDir::~TempDir()
{
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

void TempDir::writeFile(const std::string& relative, const std::string& content) const
{
    std::filesystem::path p = std::filesystem::path(m_path) / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
}

std::string TempDir::readFile(const std::string& relative) const
{
    // A file that can't be opened reads as an empty string.
    std::ifstream in(std::filesystem::path(m_path) / relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

MessageWritingThread::MessageWritingThread(const char* sourcePath, const char* text)
    : m_thread([this, sourcePath, text] {
          while (!m_done) {
              tovi::kov2::DebugMessage(tovi::kov2::DTDebug, sourcePath, 1) << text;
              ++m_written;
          }
      })
{
}

MessageWritingThread::~MessageWritingThread()
{
    // The flag must be set before the join, or the loop never ends.
    m_done = true;
    m_thread.join();
}

void MessageWritingThread::waitForMore(int count) const
{
    // Counts from the total at entry: with 5 written and count 2, it returns at 7.
    for (const int before = m_written; m_written < before + count;)
        std::this_thread::yield();
}

} // namespace halvo::test
