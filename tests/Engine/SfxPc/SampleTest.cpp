/*
 * Checks how WAV files become shared sample data. Sample::load reads a file from the driver's file
 * source, refuses formats it can't play and leaves 16-bit PCM; createSampleEntry puts that into a
 * table keyed by name, and acquireSample and releaseSample count the buffers that use an entry.
 * Reloading replaces the data of existing entries for a new rate. The table and the memory total
 * are shared across tests, so a test releases what it loaded and compares memory with a value
 * taken beforehand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/SfxPc/BufferData.h"
#include "Engine/SfxPc/Driver.h"
#include "Engine/SfxPc/Sample.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"
#include "support/WaveFile.h"

using namespace tovi::kov2::sfx;
using halvo::test::MessageCapture;
using tovi::kov2::DTAssert;
using tovi::kov2::DTDebug;
using tovi::test::makeWave;
using tovi::test::WaveSpec;

namespace {

// Whether a message of the type holds the text.
bool has(const MessageCapture& messages, int type, const std::string& text)
{
    for (const std::string& t : messages.texts(type))
        if (t.find(text) != std::string::npos)
            return true;
    return false;
}

// A driver on the loopback device at 22050 Hz, reading from memory.
class SampleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        halvo::test::ScopedEnvironment capture("HALVO_SOUND_CAPTURE", "unused.wav");
        ASSERT_TRUE(IDriver::createDriver());
        ASSERT_TRUE(IDriver::getDriver()->init(nullptr, &files));
        ASSERT_TRUE(IDriver::getDriver()->setPrimaryBufferFormat(1));
    }
    void TearDown() override
    {
        IDriver::destroyDriver();
        // An entry left over could be found by a later test's acquireSample, so each test has to
        // release the buffers it loaded.
        EXPECT_TRUE(loadedBuffers().empty());
    }

    static std::vector<uint8_t> frames(size_t bytes, uint8_t value = 7) { return std::vector<uint8_t>(bytes, value); }

    // Loads the name into a buffer the way a sample buffer does.
    bool loadInto(BufferData& buffer, const std::string& name)
    {
        buffer.m_sampleName = name;
        // A loaded name gains a user without reading the file again; only a new name goes through
        // Sample::load. When that fails, no entry is created and the buffer's iterator is left as
        // it was.
        if (acquireSample(name, buffer))
            return true;
        Sample sample;
        if (!sample.load(name))
            return false;
        buffer.m_bufferIterator = createSampleEntry(name, sample);
        return true;
    }

    MemorySoundFileSource files;
};

TEST_F(SampleTest, ReadsFormatsAndRefusesWhatCannotPlay)
{
    struct Case {
        const char* what;
        WaveSpec spec;
        // dataBytes go into the file, loadedBytes are expected in m_data. A null report means that
        // no assert message at all may appear.
        size_t dataBytes;
        bool loads;
        size_t loadedBytes;
        const char* report;
    };
    const Case cases[] = {
        {"mono 16", {}, 400, true, 400, nullptr},
        {"stereo 16", {.channels = 2}, 400, true, 400, nullptr},
        {"8-bit widened", {.bits = 8}, 100, true, 200, nullptr},
        {"list chunk skipped", {.listChunk = true}, 400, true, 400, nullptr},
        {"cut last frame dropped", {.channels = 2}, 402, true, 400, nullptr},
        {"claimed size past the end", {.claimedDataSize = 1 << 30}, 400, true, 400, "Data size to large."},
        {"float format", {.formatTag = 3, .bits = 32}, 400, false, 0, "Non PCM format."},
        {"adpcm", {.formatTag = 2, .bits = 4, .blockAlign = 256}, 400, false, 0, "Non PCM format."},
        {"three channels", {.channels = 3}, 600, false, 0, "Non PCM format."},
        {"zero channels", {.channels = 0}, 400, false, 0, "Non PCM format."},
        {"zero rate", {.rate = 0}, 400, false, 0, "Non PCM format."},
        {"odd block align", {.blockAlign = 3}, 400, false, 0, "Non PCM format."},
        {"24-bit", {.bits = 24}, 600, false, 0, "Non PCM format."},
    };
    // Stereo 16-bit frames are 4 bytes: of 402 bytes 400 load and the last 2 are dropped. 100
    // bytes of 8-bit data double to 200. A data size claimed past the end is reported, yet the 400
    // bytes that are there still load.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.addFile("a.wav", makeWave(frames(c.dataBytes), c.spec));
        MessageCapture messages;
        Sample sample;
        EXPECT_EQ(sample.load("a.wav"), c.loads);
        EXPECT_EQ(sample.m_data.size(), c.loadedBytes);
        if (c.loads) {
            EXPECT_EQ(sample.m_waveFormat.wBitsPerSample, 16);
            EXPECT_EQ(sample.m_waveFormat.cbSize, 18);
        }
        if (c.report) {
            EXPECT_TRUE(has(messages, DTAssert, c.report));
        }
        else {
            EXPECT_TRUE(messages.texts(DTAssert).empty());
        }
    }
}

TEST_F(SampleTest, EightBitDataIsCentredAndWidened)
{
    files.addFile("a.wav", makeWave({0, 128, 255}, {.bits = 8}));
    Sample sample;
    ASSERT_TRUE(sample.load("a.wav"));
    // Each byte v becomes (v - 128) * 256, low byte first: 0 gives -32768 or 0x8000, 128 gives 0,
    // 255 gives 32512 or 0x7f00.
    const std::vector<uint8_t> expected = {0x00, 0x80, 0x00, 0x00, 0x00, 0x7f};
    EXPECT_EQ(sample.m_data, expected);
    EXPECT_EQ(sample.m_waveFormat.nBlockAlign, 2);
}

TEST_F(SampleTest, BrokenHeadersAreReportedAndRefused)
{
    std::vector<uint8_t> good = makeWave(frames(40));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* report;
    };
    std::vector<uint8_t> badRiff = good;
    badRiff[0] = 'X';
    std::vector<uint8_t> badSize = good;
    // Byte 4 is the low byte of the RIFF size, so the header no longer agrees with the file's
    // length.
    badSize[4] = 1;
    // The format chunk's 16 bytes run from offset 20 to 36, so a cut at 30 ends inside them and a
    // cut at 36 ends just before the data chunk's header.
    const Case cases[] = {
        {"empty", {}, "Keyword 'fmt ' not found."},
        {"cut in the format", std::vector<uint8_t>(good.begin(), good.begin() + 30), "is corrupt. Error: Read failed."},
        {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 36), "Keyword 'data' not found."},
        {"not riff", badRiff, " is not a RIFF file."},
        {"wrong riff size", badSize, "Wrong chunk size."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.addFile("b.wav", c.bytes);
        MessageCapture messages;
        Sample sample;
        sample.load("b.wav");
        EXPECT_TRUE(has(messages, DTAssert, c.report));
    }
    Sample missing;
    EXPECT_FALSE(missing.load("none.wav"));
}

TEST_F(SampleTest, NoDriverIsReported)
{
    IDriver::destroyDriver();
    MessageCapture messages;
    Sample sample;
    EXPECT_FALSE(sample.load("a.wav"));
    EXPECT_TRUE(has(messages, DTAssert, "Sound driver not initialized."));
}

TEST_F(SampleTest, BuffersShareOneEntryAndTheLastReleaseFreesIt)
{
    files.addFile("shot_22kHz.wav", makeWave(frames(1000)));
    const int before = getSoundMemory();
    {
        BufferData first, second;
        ASSERT_TRUE(loadInto(first, "shot_22kHz.wav"));
        ASSERT_TRUE(loadInto(second, "shot_22kHz.wav"));
        EXPECT_EQ(loadedBuffers().size(), 1u);
        EXPECT_EQ(loadedBuffers().at("shot_22kHz.wav").refCount, 2);
        // Two buffers, one copy: memory grows by 1000, not 2000.
        EXPECT_EQ(getSoundMemory(), before + 1000);
        releaseSample(first);
        EXPECT_EQ(loadedBuffers().at("shot_22kHz.wav").refCount, 1);
        MessageCapture messages;
        releaseSample(second);
        // The count in the text is the one after the release, so 0 marks the call that frees the
        // data.
        EXPECT_TRUE(has(messages, DTDebug, "Release sample memory refCnt: 0  Sample: shot_22kHz.wav"));
        releaseSample(second); // already released: nothing
    }
    EXPECT_TRUE(loadedBuffers().empty());
    EXPECT_EQ(getSoundMemory(), before);
}

TEST_F(SampleTest, OtherRateIsAcceptedAfterTheReport)
{
    files.addFile("a_44kHz.wav", makeWave(frames(100), {.rate = 44100}));
    MessageCapture messages;
    BufferData buffer;
    ASSERT_TRUE(loadInto(buffer, "a_44kHz.wav"));
    EXPECT_TRUE(has(messages, DTAssert, "has different sample rate (44100Hz) than the primary buffer (22050Hz)."));
    releaseSample(buffer);
}

TEST_F(SampleTest, FrequencyNamesByRate)
{
    EXPECT_EQ(frequencyName(11025), "11kHz");
    EXPECT_EQ(frequencyName(22050), "22kHz");
    EXPECT_EQ(frequencyName(44100), "44kHz");
    MessageCapture messages;
    EXPECT_EQ(frequencyName(48000), "");
    EXPECT_TRUE(has(messages, tovi::kov2::DTError, "Invalid frequency."));
}

// The first entry by name is already at the new rate: it is skipped and the
// later ones still reload.
TEST_F(SampleTest, ReloadSwapsTheRateTagAndSkipsEntriesAlreadyThere)
{
    files.addFile("a_44kHz.wav", makeWave(frames(80), {.rate = 44100}));
    files.addFile("b_22kHz.wav", makeWave(frames(100)));
    files.addFile("b_44kHz.wav", makeWave(frames(200), {.rate = 44100}));
    files.addFile("c_22kHz.wav", makeWave(frames(100, 1), {.channels = 2}));
    files.addFile("c_44kHz.wav", makeWave(frames(400, 2), {.channels = 1, .rate = 44100}));
    BufferData a, b, c;
    ASSERT_TRUE(loadInto(a, "a_44kHz.wav"));
    ASSERT_TRUE(loadInto(b, "b_22kHz.wav"));
    ASSERT_TRUE(loadInto(c, "c_22kHz.wav"));
    // a, b and c hold 80, 100 and 100 bytes here. The reload leaves a alone, takes b from 100 to
    // 200 and c from 100 to 400, hence the 100 + 300 expected below.
    const int before = getSoundMemory();
    ASSERT_TRUE(IDriver::getDriver()->setPrimaryBufferFormat(2));
    MessageCapture messages;
    EXPECT_TRUE(reloadAllSamples(44100));
    EXPECT_TRUE(has(messages, DTDebug, "Reloading not neccessary, already correct. a_44kHz.wav"));
    // The key keeps the old name while the entry's own name changes, so later loads still find the
    // entry under the name they know.
    const SampleEntry& entryB = loadedBuffers().at("b_22kHz.wav");
    EXPECT_EQ(entryB.name, "b_44kHz.wav");
    EXPECT_EQ(entryB.frequency, 44100u);
    EXPECT_EQ(entryB.size, 200u);
    EXPECT_EQ(loadedBuffers().at("c_22kHz.wav").frequency, 44100u);
    EXPECT_EQ(loadedBuffers().at("c_22kHz.wav").channels, 2); // kept, reported
    EXPECT_TRUE(has(messages, DTAssert, "Channels in new sample did not match channels in old!"));
    EXPECT_EQ(getSoundMemory(), before + 100 + 300);
    // The new rate reaches the buffers that use an entry, not just the entry itself.
    EXPECT_EQ(b.m_frequency, 44100u);

    // A later load under the old name shares the new data.
    BufferData again;
    ASSERT_TRUE(loadInto(again, "b_22kHz.wav"));
    // 200 bytes, not the 100 in the file of that name: the table answers before the file is read.
    EXPECT_EQ(again.m_bufferIterator->second.size, 200u);
    for (BufferData* buffer : {&a, &b, &c, &again})
        releaseSample(*buffer);
}

TEST_F(SampleTest, FailedReloadKeepsTheOldData)
{
    files.addFile("d_22kHz.wav", makeWave(frames(100)));
    BufferData d;
    ASSERT_TRUE(loadInto(d, "d_22kHz.wav"));
    // No d_44kHz.wav was added, so the reload fails. The entry's name already has the new tag by
    // then, but its key and its 100 bytes stay, and releaseSample can still let it go.
    EXPECT_FALSE(reloadAllSamples(44100));
    EXPECT_EQ(loadedBuffers().at("d_22kHz.wav").size, 100u);
    EXPECT_EQ(loadedBuffers().at("d_22kHz.wav").name, "d_44kHz.wav");
    releaseSample(d);
}

} // namespace

namespace {

// Every prefix of a file with a list chunk loads whole frames or is refused,
// never holding more than the file gave.
TEST_F(SampleTest, EveryCutOfAFileIsSafe)
{
    const std::vector<uint8_t> whole = makeWave(std::vector<uint8_t>(40, 3), {.channels = 2, .listChunk = true});
    // The end is inclusive, so the whole file is tried as well; cut 0 is an empty file.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        files.addFile("c.wav", std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
        MessageCapture messages;
        Sample sample;
        if (sample.load("c.wav")) {
            EXPECT_LE(sample.m_data.size(), cut);
            // Stereo 16-bit frames take 4 bytes, so a cut six bytes into the data can leave at
            // most one frame.
            EXPECT_EQ(sample.m_data.size() % 4, 0u);
        }
    }
}

} // namespace
