// Reading a 256 MB file through io::fileManager and the buffered stream in
// 4 KB reads, against "cat file > /dev/null" in the same run; and CRC-32
// throughput of a large buffer, sliced tables against one table lookup per
// byte. The file is made in /tmp and removed at the end. Prints the ratio of
// the file manager's time to cat's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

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
        INonlinearStream* s = io::fileManager->open(g_path, 2, 0, 0);
        if (s == nullptr || queryInterfaceAs<IStream>(s) == nullptr) {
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

void catRead(benchmark::State& state)
{
    std::string command = "cat '" + g_path + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cat failed");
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

// The plain form: one table lookup per byte.
uint32_t crcPerByte(const uint8_t* p, size_t n)
{
    static uint32_t table[256];
    static bool built = [] {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int b = 0; b < 8; ++b)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
            table[i] = r;
        }
        return true;
    }();
    (void)built;
    uint32_t r = 0xFFFFFFFFu;
    while (n-- > 0)
        r = table[(r >> 24) ^ *p++] ^ (r << 8);
    return ~r;
}

void crcTablePerByte(benchmark::State& state)
{
    auto& data = crcBuffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(crcPerByte(data.data(), data.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void crcSliced(benchmark::State& state)
{
    auto& data = crcBuffer();
    for (auto _ : state) {
        uint32_t crc = 0;
        updateCrc32(crc, data.data(), int32_t(data.size()));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

BENCHMARK(catRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(fileManagerRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(crcTablePerByte)->Unit(benchmark::kMillisecond);
BENCHMARK(crcSliced)->Unit(benchmark::kMillisecond);

// Console output, plus the time per iteration of each run for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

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
    std::vector<uint8_t> check(1 << 16);
    uint32_t expected = crcPerByte(crcBuffer().data(), crcBuffer().size());
    uint32_t sliced = 0;
    updateCrc32(sliced, crcBuffer().data(), int32_t(crcBuffer().size()));
    if (sliced != expected)
        std::fprintf(stderr, "CRC mismatch: %08x != %08x\n", sliced, expected);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::remove(g_path.c_str());

    double cat = reporter.seconds["catRead/min_time:2.000/real_time"];
    double fm = reporter.seconds["fileManagerRead/min_time:2.000/real_time"];
    if (cat > 0 && fm > 0)
        std::printf("fileManager + BufferedStream / cat time ratio: %.2f\n", fm / cat);
    io::fileManager = nullptr;
    manager->release();
    return 0;
}
