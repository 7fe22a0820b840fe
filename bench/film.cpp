// A 640 x 360 film of 25 frames decoded and copied out as 32-bit pictures
// through the engine's film (the work a video texture does at each frame)
// beside plain libtheora decoding the same file into memory (the three
// Y'CbCr planes copied out). Goal: ours within 1.3 times the peer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include "BenchRatio.h"
#include "Platform/Film/PlatformFilm.h"
#include "support/TestFilm.h"

namespace {

constexpr uint32_t c_width = 640, c_height = 360, c_frames = 25;

const std::vector<uint8_t>& film()
{
    // Built on the first call and kept for the whole run, so both benchmarks decode the very same
    // bytes.
    static const std::vector<uint8_t> bytes = [] {
        halvo::test::TestFilmShape shape;
        shape.width = c_width;
        shape.height = c_height;
        shape.frames = c_frames;
        // Moving bands, so that every frame has new content.
        shape.colour = [](uint32_t frame, uint32_t x, uint32_t y) {
            // Vertical bands 32 pixels wide shift by 8 a frame, and the rows flip the low five
            // bits of each channel in bands 24 high that shift by 4. At frame 0, pixel 40/30 lies
            // in odd bands both ways: 0xc04020 ^ 0x1f1f1f gives 0xdf5f3f.
            return ((x + frame * 8) / 32 % 2 ? 0xc04020u : 0x2040c0u) ^ ((y + frame * 4) / 24 % 2 ? 0x1f1f1fu : 0u);
        };
        return halvo::test::writeTestFilm(shape);
    }();
    return bytes;
}

class BytesSource final : public tovi::platform::FilmSource {
public:
    size_t read(void* buffer, size_t count) override
    {
        // The position never passes the end, since seek clamps it too, so this subtraction cannot
        // wrap. At the end the count is 0.
        size_t n = std::min(count, film().size() - m_position);
        std::memcpy(buffer, film().data() + m_position, n);
        m_position += n;
        return n;
    }
    bool seek(uint64_t position) override
    {
        // Clamped in 64 bits before narrowing; a seek past the end lands on the end and still
        // succeeds.
        m_position = size_t(std::min<uint64_t>(position, film().size()));
        return true;
    }
    uint64_t size() override { return film().size(); }

private:
    size_t m_position = 0;
};

void Engine(benchmark::State& state)
{
    // Larger than the picture, as a texture may be: a row takes 4096 bytes, of which the picture
    // fills 2560, and 360 of the 512 rows are written.
    std::vector<uint32_t> texture(size_t(1024) * 512);
    // The film is written once, outside the timed loop.
    film();
    for (auto _ : state) {
        std::string error;
        // Opening is timed as well, just as the peer parses its headers anew in each iteration.
        auto decoder = tovi::platform::Film::open(std::make_unique<BytesSource>(), error);
        if (decoder == nullptr) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (uint32_t frame = 0; frame < c_frames; ++frame) {
            decoder->doFrame();
            decoder->copyToBuffer(texture.data(), 1024 * 4, c_height, tovi::platform::FSXrgb8888);
            decoder->nextFrame();
        }
        benchmark::DoNotOptimize(texture.data());
    }
}

void Plain(benchmark::State& state)
{
    // Full-size luma and two chroma planes halved both ways: 230400 + 2 * 57600 = 345600 bytes.
    std::vector<uint8_t> planes(size_t(c_width) * c_height * 3 / 2);
    for (auto _ : state) {
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        // The whole file goes in at once, so the page loop never has to refill and ends when no
        // complete page is left.
        char* buffer = ogg_sync_buffer(&sync, long(film().size()));
        std::memcpy(buffer, film().data(), film().size());
        ogg_sync_wrote(&sync, long(film().size()));
        ogg_stream_state stream;
        bool haveStream = false;
        th_info info;
        th_comment comment;
        th_setup_info* setup = nullptr;
        th_info_init(&info);
        th_comment_init(&comment);
        th_dec_ctx* decoder = nullptr;
        ogg_page page;
        ogg_packet packet;
        while (ogg_sync_pageout(&sync, &page) == 1) {
            if (!haveStream) {
                // The stream needs the serial number, known only from the first page.
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                haveStream = true;
            }
            ogg_stream_pagein(&stream, &page);
            while (ogg_stream_packetout(&stream, &packet) == 1) {
                if (decoder == nullptr) {
                    // Positive means a header was consumed. Zero marks the first video packet,
                    // which must go on to the decoder below or its frame would be lost.
                    if (th_decode_headerin(&info, &comment, &setup, &packet) > 0)
                        continue;
                    decoder = th_decode_alloc(&info, setup);
                }
                ogg_int64_t granule;
                // Nonzero is an error or a repeated frame; the planes then keep the last picture.
                if (th_decode_packetin(decoder, &packet, &granule) != 0)
                    continue;
                th_ycbcr_buffer out;
                th_decode_ycbcr_out(decoder, out);
                uint8_t* to = planes.data();
                for (int p = 0; p < 3; ++p) {
                    int w = p == 0 ? int(c_width) : int(c_width / 2), h = p == 0 ? int(c_height) : int(c_height / 2);
                    // Row by row, because the stride can differ from the width and may even be
                    // negative.
                    for (int row = 0; row < h; ++row, to += w)
                        std::memcpy(to, out[p].data + ptrdiff_t(row) * out[p].stride, size_t(w));
                }
            }
        }
        benchmark::DoNotOptimize(planes.data());
        th_decode_free(decoder);
        th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
        ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
    }
}

BENCHMARK(Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(Plain)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    // The ratio is the peer's time over ours, so the goal is inverted: 10 ms against 13 ms gives
    // 0.77.
    return halvo::bench::runWithRatios(argc, argv, {{"25 frames of 640 x 360 decoded and copied, plain / ours", "Engine", "Plain", 1.0 / 1.3}});
}
