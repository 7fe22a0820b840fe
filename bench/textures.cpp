// S3TC decoding: 1024 x 1024 DXT1 and DXT5 images decoded to ARGB 8888
// through the texture converter, beside a plain reference decoder written
// here from the same rules (the peer; checked to give the same bytes). Goal:
// the converter takes at most 1.5 times the reference's time (ratio >= 0.67).
//
// Demo textures cold and warm: the generated demo's Targa and DDS textures
// read from their files and loaded through their handlers into memory
// textures (cold), beside the same loads from bytes already in memory
// (warm); the ratio shows what the file reads add. No goal.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/RendTexture/MemTexture.h"
#include "Engine/RendTexture/TextureConverter.h"
#include "Engine/RendTexture/TextureHandlerDDS.h"
#include "Engine/RendTexture/TextureHandlerTarga.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;

namespace {

constexpr int c_side = 1024;

// Blocks of random bytes with end points in both orders.
const std::vector<uint8_t>& blocks(bool dxt5)
{
    // Built once per format and kept, so both decoders read the very same bytes.
    static std::vector<uint8_t> data[2];
    std::vector<uint8_t>& out = data[dxt5 ? 1 : 0];
    if (out.empty()) {
        // Fixed seeds give the same blocks on every run, which keeps timings comparable.
        std::mt19937 random(dxt5 ? 5 : 1);
        // 1024 x 1024 / 16 = 65,536 blocks: 524,288 bytes for DXT1 and 1,048,576 for DXT5.
        out.resize(size_t(c_side) * c_side / 16 * (dxt5 ? 16 : 8));
        for (uint8_t& byte : out)
            byte = uint8_t(random());
    }
    return out;
}

// Channels are 32 bits wide so that sums such as 2 * 255 + 255 = 765 fit before the division.
struct Rgb {
    uint32_t r, g, b;
};

// The reference: one block at a time, the texel's colour looked up and
// stored, no tables shared between blocks.
void referenceDecode(const uint8_t* source, uint8_t* dest, bool dxt5)
{
    const int blockBytes = dxt5 ? 16 : 8;
    for (int by = 0; by < c_side / 4; ++by) {
        // Blocks lie in the source row by row without gaps, so the pointer simply moves on by one
        // block each time.
        for (int bx = 0; bx < c_side / 4; ++bx, source += blockBytes) {
            uint32_t alpha[16];
            const uint8_t* colour = source;
            if (dxt5) {
                uint32_t a[8] = {source[0], source[1]};
                // The order of the end points picks the alpha mode. Larger first gives six values
                // in between: for 200 and 60, a[2] = (6 * 200 + 60 + 3) / 7 = 180. The 3 rounds to
                // the nearest value.
                if (a[0] > a[1]) {
                    for (uint32_t i = 1; i < 7; ++i)
                        a[i + 1] = ((7 - i) * a[0] + i * a[1] + 3) / 7;
                } else {
                    // Otherwise there are four values in between, and the last two entries are
                    // fixed at 0 and 255. For 60 and 200, a[2] = (4 * 60 + 200 + 2) / 5 = 88.
                    for (uint32_t i = 1; i < 5; ++i)
                        a[i + 1] = ((5 - i) * a[0] + i * a[1] + 2) / 5;
                    a[6] = 0;
                    a[7] = 255;
                }
                uint64_t bits = 0;
                // Sixteen indexes of 3 bits fill these 6 bytes. They are read as one word because
                // an index can straddle two bytes: texel 5 uses bits 15 to 17. The copy relies on
                // a little-endian machine.
                std::memcpy(&bits, source + 2, 6);
                for (int t = 0; t < 16; ++t)
                    alpha[t] = a[bits >> (3 * t) & 7];
                // The colour half of a DXT5 block follows its 8 alpha bytes.
                colour = source + 8;
            } else {
                // A DXT1 texel is given full alpha in both colour modes, also where the palette
                // entry is the black one.
                for (uint32_t& value : alpha)
                    value = 255;
            }
            // Two 5:6:5 colours, low byte first, put together by shifts and so independent of the
            // machine's byte order.
            uint16_t c0 = uint16_t(colour[0] | colour[1] << 8), c1 = uint16_t(colour[2] | colour[3] << 8);
            uint32_t indexes = uint32_t(colour[4]) | uint32_t(colour[5]) << 8 | uint32_t(colour[6]) << 16 |
                               uint32_t(colour[7]) << 24;
            Rgb p[4];
            // DXT5 colours use all four palette entries whatever the order of c0 and c1. Channels
            // are only shifted up, so a full 5-bit 31 becomes 248, and the thirds are cut, not
            // rounded. The DXT1 branch differs in each of these, and the byte comparison depends
            // on keeping them apart.
            if (dxt5) {
                p[0] = {uint32_t(c0 >> 8) & 0xF8, uint32_t(c0 >> 5) << 2 & 0xFC, uint32_t(c0) << 3 & 0xF8};
                p[1] = {uint32_t(c1 >> 8) & 0xF8, uint32_t(c1 >> 5) << 2 & 0xFC, uint32_t(c1) << 3 & 0xF8};
                p[2] = {(2 * p[0].r + p[1].r) / 3, (2 * p[0].g + p[1].g) / 3, (2 * p[0].b + p[1].b) / 3};
                p[3] = {(p[0].r + 2 * p[1].r) / 3, (p[0].g + 2 * p[1].g) / 3, (p[0].b + 2 * p[1].b) / 3};
            } else {
                // Repeats the top bits in the low ones so that the range is filled: 31 becomes 248
                // | 7 = 255, and 16 becomes 128 | 4 = 132.
                auto expand = [](uint16_t c) {
                    uint32_t r = c >> 11 & 31, g = c >> 5 & 63, b = c & 31;
                    return Rgb{r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
                };
                p[0] = expand(c0);
                p[1] = expand(c1);
                // Compared as whole 16-bit numbers, not by channel. The added 1 rounds to nearest:
                // channels 132 and 8 give (264 + 8 + 1) / 3 = 91, where cutting would give 90.
                if (c0 > c1) {
                    p[2] = {(2 * p[0].r + p[1].r + 1) / 3, (2 * p[0].g + p[1].g + 1) / 3, (2 * p[0].b + p[1].b + 1) / 3};
                    p[3] = {(p[0].r + 2 * p[1].r + 1) / 3, (p[0].g + 2 * p[1].g + 1) / 3, (p[0].b + 2 * p[1].b + 1) / 3};
                } else {
                    // In the other order only one colour is mixed, the plain mean, and index 3
                    // means black.
                    p[2] = {(p[0].r + p[1].r) / 2, (p[0].g + p[1].g) / 2, (p[0].b + p[1].b) / 2};
                    p[3] = {0, 0, 0};
                }
            }
            for (int r = 0; r < 4; ++r) {
                // A block's four rows are c_side * 4 = 4,096 bytes apart in the image. Block (2,
                // 1), row 3, starts at 7 * 4096 + 2 * 16 = 28,704.
                uint8_t* row = dest + (size_t(by) * 4 + size_t(r)) * c_side * 4 + size_t(bx) * 16;
                for (int k = 0; k < 4; ++k) {
                    // Two bits a texel, one byte a row, lowest bits first: row 1, texel 2 takes
                    // bits 12 and 13.
                    const Rgb& c = p[indexes >> (8 * r + 2 * k) & 3];
                    // Blue goes first because ARGB 8888 is a 32-bit word with alpha on top, stored
                    // low byte first.
                    row[4 * k] = uint8_t(c.b);
                    row[4 * k + 1] = uint8_t(c.g);
                    row[4 * k + 2] = uint8_t(c.r);
                    row[4 * k + 3] = uint8_t(alpha[4 * r + k]);
                }
            }
        }
    }
}

void converterDecode(ITextureConverter* converter, const uint8_t* source, uint8_t* dest, bool dxt5)
{
    TextureConversion job;
    job.width = c_side;
    job.height = c_side;
    job.sourceFormat = dxt5 ? TF_S3TC5 : TF_S3TC1;
    // Counts bytes per row of texels, not per row of blocks: DXT1 has 512, and four such rows make
    // the 2,048 bytes of 256 blocks.
    job.sourcePitch = dxt5 ? c_side : c_side / 2;
    job.sourceData = source;
    job.destFormat = TF_ARGB_8888;
    job.destPitch = c_side * 4;
    job.destData = dest;
    converter->convert(job);
}

// Both decoders give the same bytes, or the comparison is void.
bool sameOutput(bool dxt5)
{
    RefPtr<TextureConverter> converter(new TextureConverter());
    std::vector<uint8_t> ours(size_t(c_side) * c_side * 4), peer(ours.size());
    converterDecode(converter.get(), blocks(dxt5).data(), ours.data(), dxt5);
    referenceDecode(blocks(dxt5).data(), peer.data(), dxt5);
    return ours == peer;
}

void Converter(benchmark::State& state)
{
    bool dxt5 = state.range(0) == 5;
    // Runs before the timed loop, so the check costs nothing in the result, and it also fills the
    // cached blocks.
    if (!sameOutput(dxt5)) {
        state.SkipWithError("the decoders differ");
        return;
    }
    // One converter serves all iterations; making it is not part of the time.
    RefPtr<TextureConverter> converter(new TextureConverter());
    std::vector<uint8_t> dest(size_t(c_side) * c_side * 4);
    for (auto _ : state) {
        converterDecode(converter.get(), blocks(dxt5).data(), dest.data(), dxt5);
        // Keeps the compiler from dropping a decode whose result nobody reads.
        benchmark::DoNotOptimize(dest.data());
    }
}

void Reference(benchmark::State& state)
{
    bool dxt5 = state.range(0) == 5;
    std::vector<uint8_t> dest(size_t(c_side) * c_side * 4);
    for (auto _ : state) {
        referenceDecode(blocks(dxt5).data(), dest.data(), dxt5);
        benchmark::DoNotOptimize(dest.data());
    }
}

// The argument picks the format: 5 is DXT5, 1 is DXT1. It also becomes part of the name, as in
// "Converter/5", which main uses to pair the rows.
BENCHMARK(Converter)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Reference)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The demo folder the generator writes once per run.
std::string g_demo;
const char* const c_demoTextures[] = {"texture/effects/blood.tga", "texture/effects/spark.tga",
                                      "texture/demo_ground_detail.dds"};

// A file that cannot be opened gives an empty vector, not an error; it is left to loadTexture to
// report failure.
std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One file's bytes through its handler into a memory texture of its description.
bool loadTexture(const char* name, const std::vector<uint8_t>& bytes)
{
    // The extension alone decides; any name not ending in ".dds" goes to the Targa handler. The
    // cast gives both arms of the conditional one pointer type.
    RefPtr<ITextureStreamHandler> handler(std::string(name).ends_with(".dds")
                                              ? static_cast<ITextureStreamHandler*>(new TextureHandlerDDS())
                                              : new TextureHandlerTarga());
    RefPtr<IMemStream> stream(static_cast<IMemStream*>(new MemStream()));
    stream->write(bytes.data(), uint32_t(bytes.size()));
    // Writing leaves the position at the end, so the stream is rewound for getInfo, and again
    // before load, which must also start at the first byte.
    stream->seek(SOBegin, 0);
    ITextureDesc* desc = handler->getInfo(stream.get());
    auto* flat = queryInterfaceAs<ITextureDesc2D>(desc);
    bool loaded = false;
    // Null when the description is not of a 2D texture; the function then returns false without
    // loading.
    if (flat != nullptr) {
        RefPtr<MemTexture> texture(new MemTexture());
        texture->create(flat->getWidth(), flat->getHeight(), flat->getMipLevels(), flat->getFormat());
        stream->seek(SOBegin, 0);
        loaded = handler->load(stream.get(), texture.get());
    }
    // flat is another view of the same object, so the reference is given up only after its last
    // use.
    if (desc != nullptr)
        desc->release();
    return loaded;
}

void DemoCold(benchmark::State& state)
{
    // Cold means read through the file system on every pass. The files were written shortly
    // before, so the system's cache may still serve them.
    for (auto _ : state)
        for (const char* name : c_demoTextures)
            if (!loadTexture(name, readFile(g_demo + "/" + name))) {
                state.SkipWithError("a demo texture does not load");
                return;
            }
}

void DemoWarm(benchmark::State& state)
{
    // Read ahead of the timed loop. The order follows c_demoTextures, because loadTexture needs
    // the matching name to choose a handler.
    std::vector<std::vector<uint8_t>> files;
    for (const char* name : c_demoTextures)
        files.push_back(readFile(g_demo + "/" + name));
    for (auto _ : state)
        for (size_t i = 0; i < files.size(); ++i)
            if (!loadTexture(c_demoTextures[i], files[i])) {
                state.SkipWithError("a demo texture does not load");
                return;
            }
}

BENCHMARK(DemoCold)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(DemoWarm)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Writes the demo into a fresh temporary folder with the project's generator.
bool makeDemo()
{
    // A writable array, since mkdtemp puts the real name in place of the Xs.
    char folder[] = "/tmp/halvo_bench_textures_XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return false;
    // Set before the generator runs, so that removeDemo can clear away a half-written folder if it
    // fails.
    g_demo = folder;
    std::string script = __FILE__;
    // The script is found relative to this source file, so the source tree has to be there at run
    // time.
    script = script.substr(0, script.rfind('/')) + "/../scripts/make_demo.py";
    const std::string command = "python3 '" + script + "' '" + g_demo + "' > /dev/null";
    return std::system(command.c_str()) == 0;
}

void removeDemo()
{
    // With an error code remove_all reports failure through it instead of throwing. An empty
    // g_demo means no folder was made.
    std::error_code ignored;
    if (!g_demo.empty())
        std::filesystem::remove_all(g_demo, ignored);
}

} // namespace

int main(int argc, char** argv)
{
    if (!makeDemo()) {
        std::fprintf(stderr, "the demo could not be generated\n");
        removeDemo();
        return 1;
    }
    // The cold-to-warm goal of 0 only reports the ratio.
    const int result = halvo::bench::runWithRatios(
        argc, argv,
        {{"DXT1 1024 x 1024 to ARGB 8888", "Converter/1", "Reference/1", 0.67},
         {"DXT5 1024 x 1024 to ARGB 8888", "Converter/5", "Reference/5", 0.67},
         {"demo textures, warm time over cold", "DemoCold", "DemoWarm", 0.0}});
    removeDemo();
    return result;
}
