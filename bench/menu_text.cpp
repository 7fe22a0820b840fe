// Twelve unchanged list rows of 60 characters a frame, drawn with a ".dif"
// menu font: from the slots of a QuadOutputCache that captured them once,
// against tessellating them through the quad batch every frame. Both sides
// run on the PC blocks over a device that counts what it is handed (no GL),
// through the renderer's block binding as the OpenGL renderer draws; both
// are timed by the wall clock in alternation (each side first in every
// other run), 20 runs of 1,000 frames. Goal: the cached frames hand the
// device at most a tenth of the vertices (vertex writes: vertices given to
// user-primitive draws and vertex bytes locked for writing, over 24 bytes).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GameMenu/MenuFont.h"
#include "Engine/GameMenu/QuadBatch.h"
#include "Engine/GameMenu/QuadOutputCache.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/States.h"
#include "Engine/RendPCDX8/DX8BlockBinding.h"
#include "Engine/RendPCDX8/DX8BlockRenderer.h"
#include "Engine/RendTexture/MemTexture.h"
#include "Engine/RendTexture/TextureHandlerTarga.h"
#include "Engine/RendTexture/TextureManager.h"
#include "support/RecordingDevice.h"

using namespace tovi::kov2;
namespace lumo = tovi::lumo;
namespace platform = tovi::platform;

namespace {

// Twelve rows of sixty codes make 720 glyphs a frame on either side.
constexpr int c_rows = 12;
constexpr int c_columns = 60;
constexpr int c_runs = 20;
constexpr int c_frames = 1000;
// Locks come in bytes and user draws in primitives; this divisor brings the locks to the same
// unit, vertices, so the two can be added up.
constexpr uint32_t c_vertexBytes = 24;

// Counts the vertices it is handed; keeps no texts of its state calls.
class CountingDevice : public halvo::test::RecordingDevice {
public:
    // Remembers which ids are vertex buffers, since lockBuffer gets only an id and must leave
    // index buffers out of the count.
    uint32_t createBuffer(uint32_t kind, uint32_t bytes, bool dynamic) override
    {
        uint32_t buffer = RecordingDevice::createBuffer(kind, bytes, dynamic);
        if (kind == platform::DBVertex)
            vertexBuffers.insert(buffer);
        return buffer;
    }
    // Returns a pointer into the buffer's own storage, or null for an unknown id or a range past
    // its end. A lock counts by its size, whatever is written afterwards: 2,400 bytes of a vertex
    // buffer add 100 vertices.
    void* lockBuffer(uint32_t buffer, uint32_t offset, uint32_t size, uint32_t) override
    {
        auto it = buffers.find(buffer);
        // The sum is taken in 64 bits, as a large offset plus size could wrap around in 32 bits
        // and pass the check.
        if (it == buffers.end() || uint64_t(offset) + size > it->second.size())
            return nullptr;
        if (vertexBuffers.count(buffer) != 0)
            vertexWrites += size / c_vertexBytes;
        return it->second.data() + offset;
    }
    bool drawUserPrimitives(int32_t primitive, uint32_t count, const platform::DeviceVertexLayout&, uint32_t,
                            const void*) override
    {
        // The count given is of primitives, so it is turned into vertices first.
        vertexWrites += rend::BlockBinding::verticesFor(primitive, count);
        ++drawCalls;
        return true;
    }
    // Adds no vertex writes: the vertices it draws were counted when their buffer was locked.
    // Drawing a filled buffer again therefore costs a draw call alone.
    bool drawIndexedPrimitives(int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override
    {
        ++drawCalls;
        return true;
    }
    // The state setters do nothing, so that bookkeeping for them does not add to the timed frames
    // of either side.
    int32_t setRenderState(uint32_t, uint32_t) override { return 0; }
    int32_t setTextureStageState(uint32_t, uint32_t, uint32_t) override { return 0; }
    int32_t setTexture(uint32_t, uint32_t) override { return 0; }

    std::set<uint32_t> vertexBuffers;
    uint64_t vertexWrites = 0;
    uint64_t drawCalls = 0;
};

// The PC blocks on the counting device; draws through the block binding.
class BenchRenderer : public rend::DX8BlockRenderer<CountingDevice> {
public:
    // Denies being a null device, though nothing is really drawn, to callers that ask for that
    // interface. Every other request goes to the base class.
    IBase* queryInterface(uint32_t iid) override
    {
        return iid == c_iidNullDevice ? nullptr : DX8BlockRenderer::queryInterface(iid);
    }
    void setVertexBlock(rend::VertexBlock* block, int32_t stream) override { m_binding.setVertexBlock(block, stream); }
    void setIndexBlock(rend::IndexBlock* block, int32_t base) override { m_binding.setIndexBlock(block, base); }
    void drawIndexedPrimitive(int32_t type, int32_t first, int32_t count) override
    {
        // The binding wants counters to fill; these are dropped after the call, because the
        // benchmark reads its figures from the device.
        rend::BlockBinding::Counters counters;
        m_binding.drawIndexedPrimitive(&device, type, first, count, counters);
    }
    void drawPrimitiveUser(int32_t type, int32_t count, uint32_t format, const void* vertices) override
    {
        rend::BlockBinding::Counters counters;
        m_binding.drawPrimitiveUser(&device, type, count, format, vertices, counters);
    }
    // Textures are kept in memory only, made from the size and format; the remaining arguments are
    // ignored. The new object is handed to the caller.
    rend::ITexture2D* createTexture(int32_t width, int32_t height, int32_t, int32_t format, uint32_t,
                                    const std::string&, rend::ITexture2D*) override
    {
        auto* texture = new rend::MemTexture();
        texture->create(width, height, 1, format);
        return texture;
    }
    // Lets go of the blocks set last, which the binding would otherwise keep past the drawing;
    // main calls it before the renderer shuts down.
    void releaseBlocks() { m_binding.clear(); }

private:
    rend::BlockBinding m_binding;
};

// A 256 x 64 white Targa and a ".dif" font of codes 32-126 in cells of 12 x 16.
void writeFont(const std::string& folder)
{
    std::filesystem::create_directories(folder + "/font");
    // An 18-byte Targa header, zero but for the fields set below: type 2 is uncompressed true
    // colour, and sizes are low byte first, so 0 and 1 give a width of 256. 32 bits a pixel with 8
    // of alpha match the four bytes appended for each.
    std::string targa(18, '\0');
    targa[2] = 2;
    targa[12] = 0;
    targa[13] = 1;
    targa[14] = 64;
    targa[16] = 32;
    targa[17] = 8;
    targa.append(size_t(256) * 64 * 4, '\xff');
    std::ofstream(folder + "/font/Bench.tga", std::ios::binary) << targa;
    std::string dif = "header 1 Bench\n16 16\nglyphs 95\n";
    for (int code = 32; code < 127; ++code) {
        int cell = code - 32, x = cell % 21 * 12, y = cell / 21 * 16;
        dif += std::to_string(code) + " 1 10 1 0 " + std::to_string(x + 1) + " " + std::to_string(y + 1) + " " +
               std::to_string(x + 11) + " " + std::to_string(y + 15) + "\n";
    }
    std::ofstream(folder + "/font/Bench.dif", std::ios::binary) << dif;
}

// One row's glyphs through the font into the batch, left to right.
void tessellate(menu::MenuFont& font, const std::string& text, float y)
{
    // Capture and batch frames both come through here with the same texts and heights, so the two
    // sides draw equal quads.
    float pen = -360.0f;
    for (char c : text) {
        lumo::GlyphMetrics m;
        // A code without metrics is skipped and leaves the pen where it was.
        if (!font.getGlyphMetrics(c, &m))
            continue;
        lumo::Quad quad(lumo::Rect(pen + m.before, y - m.yOffset, m.width, m.height, 0.5f), nullptr);
        quad.setColor({0.9f, 0.9f, 0.6f, 1.0f});
        font.drawGlyph(c, quad);
        pen += m.before + m.width + m.after;
    }
}

// One entry in seconds per run, the mean time of its frames; writes and draws are totals over all
// runs.
struct Side {
    std::vector<double> seconds;
    uint64_t writes = 0;
    uint64_t draws = 0;
};

// Sorts its own copy, so the caller's values stay in run order. The list must not be empty; of an
// even number it takes the upper middle one, the 11th smallest of 20.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char* what, std::vector<double> values, double scale, const char* unit)
{
    std::sort(values.begin(), values.end());
    std::printf("%-40s min %8.3f  median %8.3f  max %8.3f %s\n", what, values.front() * scale,
                values[values.size() / 2] * scale, values.back() * scale, unit);
}

} // namespace

int main()
{
    std::string folder = (std::filesystem::temp_directory_path() / "halvo-bench-menu-text").string();
    // Clears what an interrupted run may have left, so that only the files written now are read.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    writeFont(folder);
    // The font is asked for by bare file name below, so relative paths have to start from this
    // folder.
    std::filesystem::current_path(folder);

    auto* files = new FileManager();
    auto* disk = new Win32FileSystem();
    files->setBaseSystem(disk);
    disk->release();
    io::fileManager = files;
    auto* renderer = new BenchRenderer();
    // The global is set before States::bindDevice, which is handed no renderer.
    rend::renderer = renderer;
    renderer->init(nullptr, nullptr);
    rend::States::bindDevice();
    RefPtr<rend::ITextureManager> textures(static_cast<rend::ITextureManager*>(
        createClassInstance<rend::TextureManager>(rend::ITextureManager::c_iid, nullptr)));
    // The global gets the bare pointer while textures holds the reference, so it is cleared before
    // textures is reset at the end.
    rend::textureManager = textures.get();
    auto* targa = new rend::TextureHandlerTarga();
    textures->addHandler(targa);
    targa->release();

    std::unique_ptr<menu::MenuFont> font(menu::loadMenuFont("Bench.dif"));
    if (!font) {
        std::fprintf(stderr, "menu_text: the font did not load\n");
        return 1;
    }
    std::vector<std::string> rows;
    for (int r = 0; r < c_rows; ++r) {
        std::string row;
        // The codes stay within 33 to 126, all in the font and none of them a blank. As 13 and 94
        // share no factor, the 60 codes of a row all differ; row 1, column 2 gives 33 + 33 = 66, a
        // "B".
        for (int c = 0; c < c_columns; ++c)
            row += char(33 + (r * 7 + c * 13) % 94);
        rows.push_back(row);
    }
    auto rowY = [](int r) { return -250.0f + 20.0f * float(r); };
    menu::QuadBatch& batch = menu::QuadBatch::instance();
    batch.reset();

    // The slots' blocks are locked whole when made and at each capture.
    uint64_t before = renderer->device.vertexWrites;
    auto cache = std::make_unique<menu::QuadOutputCache>(8100, c_rows);
    for (int r = 0; r < c_rows; ++r) {
        // What is tessellated between the two calls becomes one slot. A negative result ends the
        // benchmark, since the cache would then draw fewer rows than the batch.
        cache->beginCapture();
        tessellate(*font, rows[size_t(r)], rowY(r));
        if (cache->endCapture() < 0) {
            std::fprintf(stderr, "menu_text: row %d was not captured\n", r);
            return 1;
        }
    }
    const uint64_t captureWrites = renderer->device.vertexWrites - before;

    Side batched, cached;
    auto run = [&](Side& side, bool fromCache) {
        // The device's counters run on through the whole program, so each run adds only the
        // difference from its start.
        uint64_t writes = renderer->device.vertexWrites, draws = renderer->device.drawCalls;
        auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < c_frames; ++frame) {
            if (fromCache) {
                cache->draw();
            } else {
                for (int r = 0; r < c_rows; ++r)
                    tessellate(*font, rows[size_t(r)], rowY(r));
                // Flushed inside the timed loop, once a frame, so that each frame pays for its own
                // drawing and no quads pile up into the next.
                batch.flush();
            }
        }
        std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        side.seconds.push_back(spent.count() / c_frames);
        side.writes += renderer->device.vertexWrites - writes;
        side.draws += renderer->device.drawCalls - draws;
    };
    for (int r = 0; r < c_runs; ++r) {
        bool batchFirst = r % 2 == 0;
        // The side and the flag must agree: run 0 times the batch, then the cache; run 1 the
        // cache, then the batch.
        run(batchFirst ? batched : cached, !batchFirst);
        run(batchFirst ? cached : batched, batchFirst);
    }
    std::vector<double> ratios;
    // Index r is the same run on both sides, as every run adds one time to each. Above 1 the batch
    // is the slower.
    for (int r = 0; r < c_runs; ++r)
        ratios.push_back(batched.seconds[size_t(r)] / cached.seconds[size_t(r)]);

    // 20 runs of 1,000 frames: the totals of a side are divided by 20,000.
    const double frames = double(c_runs) * c_frames;
    std::printf("%d rows of %d characters a frame, %d runs of %d frames a side\n", c_rows, c_columns, c_runs, c_frames);
    report("batch: frame time", batched.seconds, 1e6, "us");
    report("cache: frame time", cached.seconds, 1e6, "us");
    report("frame time ratio batch / cache", ratios, 1, "");
    std::printf("%-40s batch %.0f, cache %.0f (making and filling its slots once: %ju)\n", "vertex writes a frame",
                double(batched.writes) / frames, double(cached.writes) / frames, uintmax_t(captureWrites));
    std::printf("%-40s batch %.1f, cache %.1f\n", "draw calls a frame", double(batched.draws) / frames,
                double(cached.draws) / frames);
    // Making and filling the slots counts on the cache's side: it is what
    // the rows cost it.
    const double writeRatio = double(cached.writes + captureWrites) / double(batched.writes);
    std::printf("%-40s %.5f (goal <= 0.1)%s\n", "vertex writes cache / batch", writeRatio,
                writeRatio <= 0.1 ? "" : "  MISSED");
    std::printf("%-40s %.2f\n", "frame time, median ratio batch / cache", median(ratios));

    // Teardown goes from users to what they use: the cache, font and batch first, then the bound
    // blocks and textures, and the renderer after them.
    cache.reset();
    font.reset();
    batch.reset();
    renderer->releaseBlocks();
    rend::textureManager = nullptr;
    textures.reset();
    rend::States::unbindRenderer(renderer);
    renderer->shutdown();
    rend::renderer = nullptr;
    renderer->release();
    io::fileManager = nullptr;
    files->release();
    // Steps out of the folder before deleting it, because some systems refuse to remove the
    // working directory.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
    // A missed goal shows in the printed text alone and does not change the exit status.
    return 0;
}
