/*
 * Writes small Theora films in memory, opens them through Film::open and checks pictures, pace,
 * looping, sound and the refusal of damaged input. A step of playback is doFrame, which decodes,
 * then copyToBuffer or takeAudio, which read the result, then nextFrame, which moves on and wraps
 * after the last frame. Damaged films come from a good one whose Ogg pages are altered and given
 * new checksums, so that the change itself reaches the decoder. The last test leaves films aside
 * and compares the pixel conversion with a plain reference formula.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <ogg/ogg.h>

#include "Platform/Film/PlatformFilm.h"
#include "support/FakeClock.h"
#include "support/SoundSignal.h"
#include "support/TestFilm.h"

using tovi::platform::Film;
using tovi::platform::FilmSource;

namespace {

// Serves a film from memory. m_position never passes the end of m_bytes: read advances by at most
// what is left, and seek refuses anything beyond.
class BytesSource final : public FilmSource {
public:
    explicit BytesSource(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    size_t read(void* buffer, size_t count) override
    {
        // Cannot wrap below zero, as m_position is at most the size. At the end n is 0, and the
        // copy is skipped because an empty vector's data() may be null.
        size_t n = std::min(count, m_bytes.size() - m_position);
        if (n > 0)
            std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        return n;
    }
    bool seek(uint64_t position) override
    {
        // Compared as 64 bits before the narrowing to size_t. A position equal to the size is
        // allowed; the next read then returns 0.
        if (position > m_bytes.size())
            return false;
        m_position = size_t(position);
        return true;
    }
    uint64_t size() override { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
};

std::unique_ptr<Film> openBytes(std::vector<uint8_t> bytes, std::string& error)
{
    return Film::open(std::make_unique<BytesSource>(std::move(bytes)), error);
}

constexpr uint32_t c_red = 0xd02020, c_green = 0x20d020, c_blue = 0x2020d0;

// Top half red, bottom half blue; later frames as the table says.
halvo::test::TestFilmShape halves(uint32_t frames)
{
    halvo::test::TestFilmShape shape;
    shape.width = 48;
    shape.height = 32;
    shape.frames = frames;
    // Frames count from 0 here, while getCurrentFrame counts from 1: frames 1 and 4 are wholly
    // green, 0, 2 and 3 are split. The split at row 16 lies on a macroblock edge, so no block
    // mixes both colours.
    shape.colour = [](uint32_t frame, uint32_t, uint32_t y) {
        if (frame % 3 == 1)
            return c_green;
        return y < 16 ? c_red : c_blue;
    };
    return shape;
}

void expectNear(uint32_t actual, uint32_t expected, const std::string& what)
{
    // Compares blue, green and red in turn and ignores the top byte. The tolerance leaves room for
    // lossy coding and colour conversion: 0xd0 is 208, so 192 to 224 passes.
    for (int shift = 0; shift <= 16; shift += 8) {
        int a = int(actual >> shift & 255), e = int(expected >> shift & 255);
        EXPECT_NEAR(a, e, 16) << what << " channel at bit " << shift;
    }
}

uint32_t pixel(const Film& film, uint32_t x, uint32_t y)
{
    // The pitch is in bytes and the index in pixels: (20, 29) in a film 48 wide is element 29 * 48
    // + 20 = 1412. A failed copy is only reported, since an ASSERT cannot be used in a function
    // that returns a value.
    std::vector<uint32_t> picture(size_t(film.getWidth()) * film.getHeight());
    EXPECT_TRUE(film.copyToBuffer(picture.data(), film.getWidth() * 4, film.getHeight(), 3));
    return picture[size_t(y) * film.getWidth() + x];
}

TEST(TheoraFilm, DescribesAndDecodesItsPicturesTopRowFirst)
{
    std::string error;
    auto film = openBytes(halvo::test::writeTestFilm(halves(5)), error);
    ASSERT_NE(film, nullptr) << error;
    EXPECT_EQ(film->getWidth(), 48u);
    EXPECT_EQ(film->getHeight(), 32u);
    EXPECT_EQ(film->getFrameCount(), 5u);
    EXPECT_EQ(film->getCurrentFrame(), 1u);
    EXPECT_DOUBLE_EQ(film->getFrameRate(), 25.0);
    film->doFrame();
    // Rows 2 and 29 are well away from the split, and a picture stored bottom row first would swap
    // the two colours.
    expectNear(pixel(*film, 20, 2), c_red, "top");
    expectNear(pixel(*film, 20, 29), c_blue, "bottom");

    // 16 bits: red in the top five bits.
    std::vector<uint16_t> packed(48 * 32);
    ASSERT_TRUE(film->copyToBuffer(packed.data(), 48 * 2, 32, 10));
    // 0xd0 >> 3 is 26 of 31, so 24 to 28 passes. The shift alone isolates red at the top of the
    // word; blue, in the low five bits, needs the mask.
    EXPECT_NEAR(packed[2 * 48 + 20] >> 11, 0xd0 >> 3, 2);
    EXPECT_NEAR(packed[29 * 48 + 20] & 31, 0xd0 >> 3, 2);
    // Too narrow a pitch, an unknown layout.
    EXPECT_FALSE(film->copyToBuffer(packed.data(), 48, 32, 10));
    // This pitch has room for four bytes a pixel, so only the layout number can cause the refusal.
    // It must come before any write, because packed holds just half of 192 * 32 bytes.
    EXPECT_FALSE(film->copyToBuffer(packed.data(), 48 * 4, 32, 7));
}

TEST(TheoraFilm, FramesComeAtTheFilmsPaceAndPausesHoldIt)
{
    halvo::test::FakeClock clock;
    std::string error;
    auto film = openBytes(halvo::test::writeTestFilm(halves(5)), error);
    ASSERT_NE(film, nullptr) << error;
    EXPECT_FALSE(film->wait()) << "the first frame is due at once";
    film->doFrame();
    // wait() returns true while the next frame is not yet due. The second frame is due 40 ms after
    // the first: at 39 ms it still waits, at 41 ms it does not.
    film->nextFrame();
    EXPECT_TRUE(film->wait());
    clock.advance(39);
    EXPECT_TRUE(film->wait());
    clock.advance(2);
    EXPECT_FALSE(film->wait()) << "25 frames a second: one each 40 ms";

    film->pause(true);
    clock.advance(1000);
    EXPECT_TRUE(film->wait()) << "paused";
    film->pause(false);
    EXPECT_FALSE(film->wait()) << "the frame that was due stays due";
    film->doFrame();
    film->nextFrame();
    // The clock stands at 1041 ms. Without the shift by the pause, the third frame's time of 80 ms
    // would be long past and wait() would return false.
    EXPECT_TRUE(film->wait()) << "the pause moved the next frame's time";
}

TEST(TheoraFilm, AfterTheLastFrameItStartsAgain)
{
    std::string error;
    auto film = openBytes(halvo::test::writeTestFilm(halves(3)), error);
    ASSERT_NE(film, nullptr) << error;
    // The colours at (4, 4), in the top half: three frames, then the first two again. The frame
    // number goes from 3 back to 1.
    const uint32_t expected[] = {c_red, c_green, c_red, c_red, c_green};
    const uint32_t current[] = {1, 2, 3, 1, 2};
    for (int step = 0; step < 5; ++step) {
        EXPECT_EQ(film->getCurrentFrame(), current[step]) << step;
        film->doFrame();
        expectNear(pixel(*film, 4, 4), expected[step], "step " + std::to_string(step));
        film->nextFrame();
    }
}

// Recomputes the checksum of every page after a change to a page's body.
std::vector<uint8_t> rewritePages(const std::vector<uint8_t>& bytes,
                                  const std::function<void(int index, ogg_page&)>& change)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // All bytes go in at once, so the loop below can take page after page without feeding more.
    char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, long(bytes.size()));
    std::vector<uint8_t> out;
    ogg_page page;
    // A page points into the sync state's own buffer and holds only until the next pageout, so it
    // is changed and copied out within the same turn. The change may alter body bytes but not
    // their number, which the page header describes.
    for (int index = 0; ogg_sync_pageout(&sync, &page) == 1; ++index) {
        change(index, page);
        // libogg drops a page whose checksum does not match, so without this the decoder would see
        // a gap in place of the altered bytes.
        ogg_page_checksum_set(&page);
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
    ogg_sync_clear(&sync);
    return out;
}

std::vector<uint8_t> onlyAnotherStream()
{
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);
    unsigned char body[] = "\x01vorbis-not-really";
    // The packet is marked as the first of its stream. sizeof counts the literal's closing zero
    // too, which makes 19 bytes.
    ogg_packet packet{body, long(sizeof body), 1, 0, 0, 0};
    ogg_stream_packetin(&stream, &packet);
    std::vector<uint8_t> out;
    ogg_page page;
    // A flush puts out a page without waiting for it to fill, and returns 0 once nothing is left.
    while (ogg_stream_flush(&stream, &page) > 0) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
    ogg_stream_clear(&stream);
    return out;
}

TEST(TheoraFilm, BadFilesAreRefusedWithAReason)
{
    const std::vector<uint8_t> good = halvo::test::writeTestFilm(halves(4));
    // Makes sure that the cut at 100 bytes below stays inside the film.
    ASSERT_GT(good.size(), 200u);
    std::vector<uint8_t> junk(300);
    // Neighbouring bytes differ by 37 modulo 256, while the letters O and g differ by 24, so the
    // page mark "OggS" cannot turn up by chance.
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = uint8_t(i * 37 + 11);
    // The identification header's frame width in macroblocks (bytes 10-11):
    // 257 of them is 4112 pixels.
    auto wide = rewritePages(good, [](int index, ogg_page& page) {
        // The first page holds the identification header alone. The width is stored high byte
        // first: 1 * 256 + 1 = 257.
        if (index == 0) {
            page.body[10] = 1;
            page.body[11] = 1;
        }
    });
    // The first page takes 28 bytes of page header and 42 of identification header, 70 in all, so
    // the cut falls among the headers that follow.
    auto headersOnly = std::vector<uint8_t>(good.begin(), good.begin() + 100);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not Ogg", junk},
        {"cut in the headers", headersOnly},
        {"another stream only", onlyAnotherStream()},
        {"frame wider than 4096", wide},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(openBytes(c.bytes, error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// One second of pictures with a 440 Hz tone.
halvo::test::TestFilmShape withTone(uint32_t channels)
{
    halvo::test::TestFilmShape shape = halves(25);
    shape.toneHz = 440.0;
    shape.audioChannels = channels;
    return shape;
}

// The sound is decoded ahead of each picture, never far ahead, and is the
// film's tone on every channel; with the sound off nothing is handed out.
TEST(TheoraFilmSound, ToneComesInStepWithThePictures)
{
    for (uint32_t channels : {1u, 2u}) {
        std::string error;
        auto film = openBytes(halvo::test::writeTestFilm(withTone(channels)), error);
        ASSERT_NE(film, nullptr) << error;
        EXPECT_EQ(film->getAudioChannels(), channels);
        EXPECT_EQ(film->getAudioRate(), 44100u);
        EXPECT_EQ(film->getAudioError(), "");
        // takeAudio appends, so the size counts all sound handed out since the start, with the
        // channels interleaved.
        std::vector<int16_t> samples;
        for (uint32_t frame = 1; frame <= 25; ++frame) {
            film->doFrame();
            film->takeAudio(samples);
            const double seconds = double(samples.size() / channels) / 44100.0;
            // At frame 10 between 0.4 and 0.9 seconds must have come. The last frame has no lower
            // bound, as the whole may end slightly short of one second; the check after the loop
            // allows 0.05.
            if (frame < 25) {
                EXPECT_GE(seconds, frame / 25.0) << "behind the picture at frame " << frame;
            }
            EXPECT_LE(seconds, frame / 25.0 + 0.5) << "far ahead at frame " << frame;
            film->nextFrame();
        }
        EXPECT_NEAR(double(samples.size() / channels) / 44100.0, 1.0, 0.05);
        for (uint32_t channel = 0; channel < channels; ++channel) {
            std::vector<double> values;
            // Leaves out 0.1 seconds (4410 samples a channel) at both ends and picks one channel:
            // for the second of two it starts at 8821 and steps by 2.
            for (size_t i = 4410 * channels + channel; i < samples.size() - 4410 * channels; i += channels)
                values.push_back(samples[i] / 32768.0);
            // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354.
            EXPECT_NEAR(tovi::test::rmsOf(values), 0.5 / std::sqrt(2.0), 0.03) << channels << " " << channel;
            EXPECT_NEAR(tovi::test::zeroCrossingFrequency(values, 44100), 440.0, 3.0) << channels << " " << channel;
        }

        film->setSoundOn(false);
        film->doFrame(); // the film starts again
        samples.clear();
        film->takeAudio(samples);
        EXPECT_TRUE(samples.empty());
    }
}

TEST(TheoraFilmSound, FilmWithoutSoundIsSilent)
{
    std::string error;
    auto film = openBytes(halvo::test::writeTestFilm(halves(3)), error);
    ASSERT_NE(film, nullptr) << error;
    EXPECT_EQ(film->getAudioChannels(), 0u);
    EXPECT_EQ(film->getAudioRate(), 0u);
    // Having no sound stream is not an error, unlike having a broken one.
    EXPECT_EQ(film->getAudioError(), "");
    std::vector<int16_t> samples;
    film->doFrame();
    film->takeAudio(samples);
    EXPECT_TRUE(samples.empty());
}

// A broken sound stream leaves a silent film with a reason; its pictures
// still play, also after it starts again.
TEST(TheoraFilmSound, BrokenSoundLeavesTheFilmSilent)
{
    const std::vector<uint8_t> good = halvo::test::writeTestFilm(withTone(1));
    // The Vorbis headers: the identification header's rate (bytes 12-15),
    // and the type of the packet on the stream's second page.
    const int vorbisSerial = 0x5657;
    auto noRate = rewritePages(good, [&](int, ogg_page& page) {
        // The stream's first page starts with the identification header: type (1 byte), "vorbis"
        // (6), version (4) and channels (1) put the rate at byte 12.
        if (ogg_page_serialno(&page) == vorbisSerial && ogg_page_bos(&page))
            std::memset(page.body + 12, 0, 4);
    });
    int vorbisPages = 0;
    auto badType = rewritePages(good, [&](int, ogg_page& page) {
        // Counts Vorbis pages only, because the increment runs after the serial number has
        // matched. Vorbis header packets have type 1, 3 or 5, so 7 is none of them.
        if (ogg_page_serialno(&page) == vorbisSerial && ++vorbisPages == 2)
            page.body[0] = 7;
    });
    // Sound pages past the headers filled with noise.
    vorbisPages = 0;
    // The counter is captured by reference and was used up by the rewrite above, hence the reset.
    // The first two Vorbis pages stay whole, so the headers still parse.
    auto noise = rewritePages(good, [&](int, ogg_page& page) {
        if (ogg_page_serialno(&page) == vorbisSerial && ++vorbisPages > 2)
            for (long i = 0; i < page.body_len; ++i)
                page.body[i] = uint8_t(i * 131 + 7);
    });
    const std::pair<const char*, const std::vector<uint8_t>*> cases[] = {
        {"rate 0", &noRate}, {"unknown header type", &badType}, {"noise", &noise}};
    for (const auto& [what, bytes] : cases) {
        std::string error;
        auto film = openBytes(*bytes, error);
        ASSERT_NE(film, nullptr) << what << ": " << error;
        // Told apart by address. With noise the headers are intact, so the film still reports one
        // channel and no error, and whether samples come out is left open.
        const bool headersBroken = bytes != &noise;
        EXPECT_EQ(film->getAudioChannels(), headersBroken ? 0u : 1u) << what;
        EXPECT_EQ(film->getAudioError().empty(), !headersBroken) << what;
        std::vector<int16_t> samples;
        // 30 steps take the 25 frames past their end, so the restart is covered as well.
        for (int step = 0; step < 30; ++step) {
            film->doFrame();
            film->takeAudio(samples);
            film->nextFrame();
        }
        if (headersBroken) {
            EXPECT_TRUE(samples.empty()) << what;
        }
        // 30 moves from frame 1 over 25 frames end at 6, but the picture is still the one from the
        // last doFrame: index 4, and 4 % 3 is 1, so green.
        EXPECT_EQ(film->getCurrentFrame(), 6u) << what;
        expectNear(pixel(*film, 4, 4), c_green, what); // the fifth frame again
    }
}

} // namespace

TEST(FilmPixels, EveryLumaAndChromaConvertsAsTheFixedPointFormula)
{
    // Rec. 601 video range to full range in 8.8 fixed point, clamped.
    const auto expected = [](int y, int cb, int cr) {
        // 298 / 256 stretches luma 16..235 to 0..255, and 128 rounds. Luma 235 gives 65390 >> 8 =
        // 255; luma 0 gives -4640 before the shift, which clamps to 0.
        const int c = 298 * (y - 16) + 128, d = cb - 128, e = cr - 128;
        const auto clamp = [](int v) { return uint32_t(std::min(std::max(v >> 8, 0), 255)); };
        return clamp(c + 409 * e) << 16 | clamp(c - 100 * d - 208 * e) << 8 | clamp(c + 516 * d);
    };
    // One row per luma value holding every chroma pair, then a row of 37
    // columns, whose tail is past any vector step.
    std::vector<unsigned char> luma(65536), blue(65536), red(65536);
    // One element more than the longest row, for the marker checked behind it.
    std::vector<uint32_t> out(65536 + 1);
    // The low byte of i is cb and the high byte cr, so each pair occurs once: 0x8040 is cb 64, cr
    // 128.
    for (size_t i = 0; i < 65536; ++i) {
        blue[i] = uint8_t(i);
        red[i] = uint8_t(i >> 8);
    }
    int wrong = 0;
    for (int y = 0; y < 256; ++y) {
        std::fill(luma.begin(), luma.end(), uint8_t(y));
        for (size_t width : {size_t(65536), size_t(37)}) {
            // Refilled for each row, so that a pixel left unwritten cannot pass with the value of
            // an earlier row.
            std::fill(out.begin(), out.end(), 0xdeadbeefu);
            tovi::platform::convertFilmPixels(luma.data(), blue.data() + 65536 - width, red.data() + 65536 - width,
                                              out.data(), width);
            for (size_t i = 0; i < width; ++i) {
                // The short row uses the last 37 chroma pairs, from 65499 on, so the same offset
                // is needed to find its inputs. Luma is uniform and needs none.
                const size_t at = 65536 - width + i;
                // wrong rises only on a mismatch, and just the first three are printed; the total
                // is checked at the end.
                if (out[i] != expected(y, blue[at], red[at]) && ++wrong <= 3)
                    ADD_FAILURE() << "y " << y << " cb " << int(blue[at]) << " cr " << int(red[at]) << ": " << std::hex
                                  << out[i];
            }
            EXPECT_EQ(out[width], 0xdeadbeefu) << "nothing past the row";
        }
    }
    EXPECT_EQ(wrong, 0);
}
