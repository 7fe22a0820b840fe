// Bit stream throughput: 10 million mixed fields (ranged ints, scaled floats,
// unit normals) written and read back, beside a plain memcpy of the same
// number of bytes as the ceiling.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Engine/Io/BitStream.h"

using namespace tovi::kov2;

namespace {

constexpr int c_fieldCount = 10'000'000;
constexpr int c_groupCount = c_fieldCount / 3; // one field of each kind per group
constexpr float c_scale = 100.0f;

struct Inputs {
    std::vector<uint32_t> ints;
    std::vector<float> floats;
    std::vector<Vec3> normals;
    uint32_t bytes = 0; // size of the written stream
};

const Inputs& inputs()
{
    static Inputs in = [] {
        Inputs r;
        std::mt19937 random(42);
        std::uniform_real_distribution<float> f(-c_scale, c_scale), angle(-3.14f, 3.14f), height(-1.0f, 1.0f);
        for (int i = 0; i < c_groupCount; ++i) {
            r.ints.push_back(random() % 1001);
            r.floats.push_back(f(random));
            float phi = angle(random), z = height(random), s = std::sqrt(1.0f - z * z);
            r.normals.emplace_back(std::cos(phi) * s, std::sin(phi) * s, z);
        }
        return r;
    }();
    return in;
}

void writeAll(BitStream& s, const Inputs& in)
{
    for (int i = 0; i < c_groupCount; ++i) {
        s.writeRange(in.ints[i], 0, 1000);
        s.writeScaledFloat(in.floats[i], 16, c_scale);
        s.writeNormalVector(in.normals[i], 10);
    }
}

std::vector<uint8_t>& buffer()
{
    static std::vector<uint8_t> b(32 << 20);
    return b;
}

void BM_BitStreamWrite(benchmark::State& state)
{
    const Inputs& in = inputs();
    BitStream s(buffer().data(), uint32_t(buffer().size()));
    for (auto _ : state) {
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
        writeAll(s, in);
        benchmark::DoNotOptimize(s.getData());
    }
    if (s.isError())
        state.SkipWithError("stream overflow");
    state.SetItemsProcessed(state.iterations() * int64_t(c_groupCount) * 3);
    state.SetBytesProcessed(state.iterations() * int64_t(s.getSizeInBytes()));
}

void BM_BitStreamRead(benchmark::State& state)
{
    const Inputs& in = inputs();
    BitStream s(buffer().data(), uint32_t(buffer().size()));
    writeAll(s, in);
    s.setMode(BitStream::c_modeRead);
    float sum = 0.0f;
    for (auto _ : state) {
        s.seek(0);
        for (int i = 0; i < c_groupCount; ++i) {
            sum += float(s.readRange(0, 1000));
            sum += s.readScaledFloat(16, c_scale);
            sum += s.readNormalVector(10).x;
        }
        benchmark::DoNotOptimize(sum);
    }
    if (s.isError())
        state.SkipWithError("stream underrun");
    state.SetItemsProcessed(state.iterations() * int64_t(c_groupCount) * 3);
    state.SetBytesProcessed(state.iterations() * int64_t(s.getSizeInBytes()));
}

// The ceiling: copying the bytes the stream holds, with no packing at all.
void BM_MemcpySameBytes(benchmark::State& state)
{
    const Inputs& in = inputs();
    BitStream s(buffer().data(), uint32_t(buffer().size()));
    writeAll(s, in);
    uint32_t bytes = s.getSizeInBytes();
    std::vector<uint8_t> target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), buffer().data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(c_groupCount) * 3);
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

} // namespace

BENCHMARK(BM_BitStreamWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BitStreamRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
