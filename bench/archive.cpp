// Reading archives, each beside the strongest fair peer, all in wall time:
//   - every file of a generated 64 MB LZO flat archive through io::fileManager,
//     against a loop that only calls lzo1x_decompress_safe on the same blocks
//     held in memory (the format's ceiling: decompression alone);
//   - every file of a 64 MB deflated ZIP made by the zip tool through
//     io::fileManager, against zlib inflating (and CRC-checking) the same
//     entries from memory;
//   - the same ZIP read whole by a fresh process of ours (bench_readtool),
//     against a fresh "unzip -p archive > /dev/null".
// The data are generated under /tmp at start and removed at exit. The
// program prints the three ratios beside their goals.
#include <benchmark/benchmark.h>

#include <lzo/lzo1x.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/IoFile/FlatArchive.h"
#include "Engine/IoFile/FlatArchiveFormat.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/ZipArchive.h"
#include "Engine/IoFile/ZipFormat.h"
#include "TWMainNewRend/EngineStart.h"

using namespace tovi::kov2;
namespace fs = std::filesystem;

namespace {

constexpr size_t c_totalBytes = 64u << 20;

// Text-like content, about 2:1 for LZO: words, numbers and some noise.
std::string content(size_t size, uint32_t seed)
{
    static const char* const words[] = {"vehicle", "armor", "turret", "position", "rotation", "template",
                                        "geometry", "collision", "weapon", "ammo", "physics", "network"};
    std::string out;
    out.reserve(size + 32);
    uint32_t state = seed * 2654435761u + 1;
    while (out.size() < size) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        out += words[state % 12];
        out += ' ';
        out += std::to_string(state % 100000);
        out += (state >> 20) % 7 == 0 ? '\n' : ' ';
        if ((state >> 8) % 5 == 0)
            out += static_cast<char>('!' + (state >> 24) % 90);
    }
    out.resize(size);
    return out;
}

struct BenchData {
    fs::path root;
    std::vector<std::string> names; // archive names, "Bench/..."
    std::vector<size_t> sizes;
    size_t largest = 0;
    std::vector<uint8_t> archiveBytes; // the .rfa file, for the ceiling loop
    std::vector<uint8_t> zipBytes;     // the .zip file, for the zlib loop
    bool haveZip = false;
    bool ready = false;
};

BenchData& data()
{
    static BenchData d;
    return d;
}

void removeData()
{
    if (!data().root.empty()) {
        std::error_code error;
        fs::remove_all(data().root, error);
    }
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Writes the loose files (for zip), the LZO flat archive and the ZIP archive.
void prepare()
{
    BenchData& d = data();
    if (d.ready)
        return;
    d.ready = true;
    char pattern[] = "/tmp/halvo-archive-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return;
    d.root = pattern;
    std::atexit(removeData);
    fs::current_path(d.root);

    // Start the engine as the program does, with the disk and both handlers.
    registerEngineModules();
    IBase* disk = classManager->createInstance(0xc08658fb, IFileSystem::c_iid, nullptr);
    io::fileManager->setBaseSystem(static_cast<IFileSystem*>(disk));
    disk->release();
    for (uint32_t handlerClass : {FlatArchiveHandler::c_classId, ZipArchiveHandler::c_classId}) {
        IBase* handler = classManager->createInstance(handlerClass, IArchiveHandler::c_iid, nullptr);
        io::fileManager->addArchiveHandler(static_cast<IArchiveHandler*>(handler));
        handler->release();
    }

    IArchive* archive = io::fileManager->openArchive("mods/Halvo/Bench.rfa", true);
    if (archive == nullptr)
        return;
    queryInterfaceAs<IFlatArchive>(archive)->setCompression(1);
    size_t total = 0;
    for (uint32_t i = 0; total < c_totalBytes; ++i) {
        size_t size = 4096 + (static_cast<size_t>(i) * 7919u * 31u) % (256u << 10);
        size = std::min(size, c_totalBytes - total);
        std::string name = "Bench/dir" + std::to_string(i % 16) + "/file" + std::to_string(i) + ".dat";
        std::string bytes = content(size, i);
        archive->writeFile(name, bytes.data(), static_cast<uint32_t>(size), true);
        fs::create_directories((fs::path("zipsrc") / name).parent_path());
        std::ofstream(fs::path("zipsrc") / name, std::ios::binary) << bytes;
        d.names.push_back(name);
        d.sizes.push_back(size);
        d.largest = std::max(d.largest, size);
        total += size;
    }
    archive->release();
    std::ifstream in("mods/Halvo/Bench.rfa", std::ios::binary);
    d.archiveBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());

    io::fileManager->mountArchive("mods/Halvo//", "Bench.rfa");
    d.haveZip = run("cd zipsrc && zip -q -r ../mods/Halvo/BenchZip.zip Bench");
    if (d.haveZip) {
        // The ZIP's files are "Bench/...": mount it where its names live.
        run("mv mods/Halvo/BenchZip.zip mods/Halvo/Bench.zip");
        fs::remove_all("zipsrc");
        std::ifstream zip("mods/Halvo/Bench.zip", std::ios::binary);
        d.zipBytes.assign(std::istreambuf_iterator<char>(zip), std::istreambuf_iterator<char>());
    }
}

// Reads every file through io::fileManager into one buffer.
void readEverything(benchmark::State& state)
{
    BenchData& d = data();
    std::vector<char> buffer(d.largest);
    size_t bytes = 0;
    for (size_t i = 0; i < d.names.size(); ++i) {
        INonlinearStream* stream = io::fileManager->open(d.names[i], OMOpenExisting, OARead, 0);
        if (stream == nullptr) {
            state.SkipWithError(("could not open " + d.names[i]).c_str());
            return;
        }
        bytes += stream->read(buffer.data(), static_cast<uint32_t>(d.sizes[i]));
        stream->release();
    }
    benchmark::DoNotOptimize(bytes);
    if (bytes != c_totalBytes)
        state.SkipWithError("short read");
}

void flatArchiveThroughFileManager(benchmark::State& state)
{
    prepare();
    io::fileManager->unmountAll();
    if (!io::fileManager->mountArchive("mods/Halvo//", "Bench.rfa")) {
        state.SkipWithError("could not mount the flat archive");
        return;
    }
    for (auto _ : state)
        readEverything(state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c_totalBytes));
}

// The ceiling: the same blocks, already in memory, only decompressed.
void lzoDecompressOnly(benchmark::State& state)
{
    prepare();
    BenchData& d = data();
    io::MemorySource source(d.archiveBytes.data(), d.archiveBytes.size());
    io::FlatHeader header;
    io::decodeFlatHeader(d.archiveBytes.data(), header);
    io::FlatTable table;
    io::readFlatTable(source, header.fileTableOffset, table);
    struct Block {
        const uint8_t* in;
        uint32_t compressedSize;
        uint32_t size;
    };
    std::vector<Block> blocks;
    for (const io::FlatTableEntry& entry : table.files) {
        std::vector<io::BlockRecord> records;
        std::vector<uint32_t> starts;
        std::string reason;
        io::readBlockTable(source, entry.record, records, starts, reason);
        for (const io::BlockRecord& block : records)
            blocks.push_back({d.archiveBytes.data() + io::blockDataOffset(entry.record, records.size(), block),
                              block.compressedSize, block.size});
    }
    std::vector<uint8_t> out(io::c_flatBlockSize);
    for (auto _ : state) {
        size_t bytes = 0;
        for (const Block& block : blocks) {
            lzo_uint length = block.size;
            lzo1x_decompress_safe(block.in, block.compressedSize, out.data(), &length, nullptr);
            bytes += length;
        }
        benchmark::DoNotOptimize(bytes);
        if (bytes != c_totalBytes)
            state.SkipWithError("short decompression");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c_totalBytes));
}

void zipArchiveThroughFileManager(benchmark::State& state)
{
    prepare();
    if (!data().haveZip) {
        state.SkipWithError("the zip tool is not installed");
        return;
    }
    io::fileManager->unmountAll();
    if (!io::fileManager->mountArchive("mods/Halvo/", "Bench.zip")) {
        state.SkipWithError("could not mount the ZIP archive");
        return;
    }
    for (auto _ : state)
        readEverything(state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c_totalBytes));
}

// The peer in the same process: zlib inflates each entry from the archive
// bytes in memory into one buffer and checks its CRC, as our reader does.
void zlibInflateFromMemory(benchmark::State& state)
{
    prepare();
    BenchData& d = data();
    if (!d.haveZip) {
        state.SkipWithError("the zip tool is not installed");
        return;
    }
    io::MemorySource source(d.zipBytes.data(), d.zipBytes.size());
    std::vector<io::ZipEntry> entries;
    std::string error;
    io::readZipDirectory(source, entries, error);
    struct Entry {
        const uint8_t* in;
        uint32_t compressedSize;
        uint32_t size;
        uint32_t crc;
    };
    std::vector<Entry> work;
    for (const io::ZipEntry& e : entries) {
        const uint8_t* local = d.zipBytes.data() + e.localHeaderOffset();
        const uint8_t* in = local + io::c_zipLocalHeaderSize + io::readLE16(local + 26) + io::readLE16(local + 28);
        work.push_back({in, e.compressedSize(), e.uncompressedSize(), e.crc()});
    }
    std::vector<uint8_t> out(d.largest);
    for (auto _ : state) {
        size_t bytes = 0;
        for (const Entry& e : work) {
            z_stream z{};
            inflateInit2(&z, -15);
            z.next_in = const_cast<uint8_t*>(e.in);
            z.avail_in = e.compressedSize;
            z.next_out = out.data();
            z.avail_out = e.size;
            inflate(&z, Z_FINISH);
            inflateEnd(&z);
            if (crc32(0, out.data(), e.size) != e.crc)
                state.SkipWithError("CRC mismatch");
            bytes += z.total_out;
        }
        if (bytes != c_totalBytes)
            state.SkipWithError("short inflate");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c_totalBytes));
}

// Fresh processes on both sides: ours reads every entry whole.
void zipReadToolProcess(benchmark::State& state)
{
    prepare();
    if (!data().haveZip) {
        state.SkipWithError("the zip tool is not installed");
        return;
    }
    std::string command = halvo::bench::siblingProgram("bench_readtool") + " zip mods/Halvo/Bench.zip > /dev/null";
    for (auto _ : state)
        if (!halvo::bench::timeCommand(state, command))
            return;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c_totalBytes));
}

void unzipProcess(benchmark::State& state)
{
    prepare();
    if (!data().haveZip || !run("command -v unzip >/dev/null 2>&1")) {
        state.SkipWithError("zip or unzip is not installed");
        return;
    }
    for (auto _ : state)
        if (!halvo::bench::timeCommand(state, "unzip -p mods/Halvo/Bench.zip > /dev/null"))
            return;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c_totalBytes));
}

} // namespace

BENCHMARK(flatArchiveThroughFileManager)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(lzoDecompressOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(zipArchiveThroughFileManager)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(zlibInflateFromMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(zipReadToolProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(unzipProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv)
{
    halvo::bench::RatioReporter reporter;
    halvo::bench::runAll(argc, argv, reporter);
    // Times: ours over the peer's, so below 1 is faster.
    reporter.printTimeRatio("flat LZO archive / bare LZO decompression, time", "flatArchiveThroughFileManager",
                            "lzoDecompressOnly", "<= 1.25");
    reporter.printTimeRatio("ZIP through the file manager / zlib inflate from memory, time",
                            "zipArchiveThroughFileManager", "zlibInflateFromMemory", "<= 1.25");
    reporter.printTimeRatio("ZIP read by a fresh process of ours / unzip -p, time", "zipReadToolProcess",
                            "unzipProcess", "<= 1.0");
    return 0;
}
