// Reading a 256 MB file, all in wall time, each beside its peer:
//   - through io::fileManager and the buffered stream in 4 KB reads, against
//     plain read(2) calls of 64 KB on the same file in the same process;
//   - the same file read by a fresh process of ours (bench_readtool), against
//     a fresh "cat file > /dev/null";
// and the engine's CRC-32 (the MSB-first variant the content checks use,
// computed by zlib over bit-mirrored bytes) over 64 MB, against zlib's crc32
// (the reflected variant of ZIP) over the same bytes. The file is made in /tmp and removed at the end; the program
// prints the three ratios beside their goals.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Io/Crc32.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "TWMainNewRend/ModuleArray.h"

using namespace tovi::kov2;

namespace {

constexpr uint32_t c_fileSize = 256u << 20;
std::string g_path;

void makeFile()
{
    g_path = "/tmp/halvo_fileread_" + std::to_string(::getpid()) + ".bin";
    std::ofstream out(g_path, std::ios::binary);
    std::vector<char> block(1 << 20);
    uint32_t x = 12345;
    for (uint32_t done = 0; done < c_fileSize; done += uint32_t(block.size())) {
        for (char& c : block)
            c = char((x = x * 1103515245u + 12345u) >> 24);
        out.write(block.data(), std::streamsize(block.size()));
    }
}

void fileManagerRead(benchmark::State& state)
{
    std::vector<char> buffer(4096);
    for (auto _ : state) {
        INonlinearStream* s = io::fileManager->open(g_path, OMOpenExisting, OARead, 0);
        if (s == nullptr) {
            state.SkipWithError("open failed");
            return;
        }
        uint64_t total = 0;
        uint32_t n;
        while ((n = s->read(buffer.data(), 4096)) != 0)
            total += n;
        s->release();
        if (total != c_fileSize)
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * c_fileSize);
}

// What the buffered stream does underneath, without the engine around it.
void posixRead(benchmark::State& state)
{
    std::vector<char> buffer(65536);
    for (auto _ : state) {
        int fd = ::open(g_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("open failed");
            return;
        }
        uint64_t total = 0;
        ssize_t n;
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
            total += uint64_t(n);
        ::close(fd);
        if (total != c_fileSize)
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * c_fileSize);
}

void readToolProcess(benchmark::State& state)
{
    std::string command = halvo::bench::siblingProgram("bench_readtool") + " file '" + g_path + "' > /dev/null";
    for (auto _ : state)
        if (!halvo::bench::timeCommand(state, command))
            return;
    state.SetBytesProcessed(int64_t(state.iterations()) * c_fileSize);
}

void catProcess(benchmark::State& state)
{
    std::string command = "cat '" + g_path + "' > /dev/null";
    for (auto _ : state)
        if (!halvo::bench::timeCommand(state, command))
            return;
    state.SetBytesProcessed(int64_t(state.iterations()) * c_fileSize);
}

std::vector<uint8_t>& crcBuffer()
{
    static std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d(64u << 20);
        for (size_t i = 0; i < d.size(); ++i)
            d[i] = uint8_t(i * 2654435761u >> 13);
        return d;
    }();
    return data;
}

void engineCrc32(benchmark::State& state)
{
    auto& data = crcBuffer();
    for (auto _ : state) {
        uint32_t crc = 0;
        updateCrc32(crc, data.data(), int32_t(data.size()));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void zlibCrc32(benchmark::State& state)
{
    auto& data = crcBuffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, data.data(), uInt(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

BENCHMARK(fileManagerRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(posixRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(readToolProcess)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK(catProcess)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK(engineCrc32)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(zlibCrc32)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The buffered stream comes from the class registry, as in the game.
    classManager->registerModule(getModuleArray()[4]);
    FileManager* manager = new FileManager;
    Win32FileSystem* disk = new Win32FileSystem;
    manager->setBaseSystem(disk);
    disk->release();
    io::fileManager = manager;
    makeFile();

    halvo::bench::RatioReporter reporter;
    halvo::bench::runAll(argc, argv, reporter);
    std::remove(g_path.c_str());
    // Times: ours over the peer's, so below 1 is faster.
    reporter.printTimeRatio("file manager 4 KB reads / read(2) of 64 KB, time", "fileManagerRead", "posixRead",
                            "<= 1.25");
    reporter.printTimeRatio("file read by a fresh process of ours / cat, time", "readToolProcess", "catProcess",
                            "<= 1.25");
    // The engine's variant runs zlib's loop over bit-mirrored bytes: the mirroring pass is the difference.
    reporter.printTimeRatio("engine CRC-32 / zlib crc32, time", "engineCrc32", "zlibCrc32", "<= 2.0");
    io::fileManager = nullptr;
    manager->release();
    return 0;
}
