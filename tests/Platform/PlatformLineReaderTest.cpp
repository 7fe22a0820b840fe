#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Platform/PlatformLineReader.h"

using tovi::platform::LineReader;

namespace {

// A pipe whose read end a reader takes; the test writes and closes the other end.
class Pipe {
public:
    Pipe() { EXPECT_EQ(::pipe(m_ends), 0); }
    ~Pipe()
    {
        closeWriteEnd();
        ::close(m_ends[0]);
    }
    int readEnd() const { return m_ends[0]; }
    void write(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(m_ends[1], bytes.data() + done, bytes.size() - done);
            ASSERT_GT(n, 0);
            done += size_t(n);
        }
    }
    void closeWriteEnd()
    {
        if (m_ends[1] >= 0)
            ::close(m_ends[1]);
        m_ends[1] = -1;
    }

private:
    int m_ends[2] = {-1, -1};
};

// Takes lines until the input ended and the queue is empty (or 10 s passed).
std::vector<std::string> takeAll(LineReader& reader)
{
    std::vector<std::string> lines;
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!reader.isAtEnd() && std::chrono::steady_clock::now() < deadline) {
        if (reader.takeLine(line))
            lines.push_back(line);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return lines;
}

} // namespace

TEST(PlatformLineReader, LinesBytesLongLinesAndTheLastLine)
{
    Pipe pipe;
    LineReader reader;
    ASSERT_TRUE(reader.start(pipe.readEnd(), 8, 4));
    EXPECT_FALSE(reader.start(pipe.readEnd(), 8, 4));
    std::string binary("a\0b\x01\xff", 5);
    pipe.write("one\n\ntwo\r\n" + binary + "\n" + std::string(20, 'x') + "\nlast");
    pipe.closeWriteEnd();
    std::vector<std::string> expected = {"one", "", "two\r", binary, std::string(9, 'x'), "last"};
    EXPECT_EQ(takeAll(reader), expected);
    EXPECT_TRUE(reader.isAtEnd());
}

TEST(PlatformLineReader, AFloodWaitsForTheConsumerAndLosesNothing)
{
    Pipe pipe;
    LineReader reader;
    ASSERT_TRUE(reader.start(pipe.readEnd(), 64, 3));
    const int count = 5000;
    std::thread writer([&] {
        for (int i = 0; i < count; ++i)
            pipe.write("line " + std::to_string(i) + "\n");
        pipe.closeWriteEnd();
    });
    std::vector<std::string> lines = takeAll(reader);
    writer.join();
    ASSERT_EQ(lines.size(), size_t(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(lines[size_t(i)], "line " + std::to_string(i));
}

TEST(PlatformLineReader, StopsWhileTheInputStaysOpen)
{
    Pipe pipe;
    LineReader reader;
    ASSERT_TRUE(reader.start(pipe.readEnd(), 16, 1));
    pipe.write("a\nb\nc\n"); // more than the queue holds: the reader waits
    std::string line;
    for (int i = 0; i < 1000 && !reader.takeLine(line); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(line, "a");
    reader.stop(); // returns although the reader was waiting for room
}

// An idle server's reader must not wake up while no input comes: each
// wake-up is a context switch of the process (it polled 20 times a second).
// A stop still ends the endless wait at once.
TEST(PlatformLineReader, WaitsForInputWithoutWakingAndStopsAtOnce)
{
    auto switches = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_nvcsw;
    };
    Pipe pipe;
    LineReader reader;
    ASSERT_TRUE(reader.start(pipe.readEnd(), 16, 4));
    pipe.write("a\n");
    std::string line;
    for (int i = 0; i < 1000 && !reader.takeLine(line); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(line, "a");
    const long before = switches();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_LT(switches() - before, 4) << "the reader woke up while no input came";
    const auto stopStart = std::chrono::steady_clock::now();
    reader.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopStart, std::chrono::seconds(2));
}
