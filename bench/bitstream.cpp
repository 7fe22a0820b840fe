// Bit stream throughput: 10 million mixed fields (ranged ints, scaled floats,
// unit normals) written and read back, beside a plain bit packer that does
// the same arithmetic and writes the same bytes (the peer; goal: the bit
// stream reaches at least 0.8 of its rate), and a memcpy of those bytes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "BenchRatio.h"
#include "Engine/Core/ByteOrder.h"
#include "Engine/Io/BitStream.h"
#include "Engine/Math/MathUtil.h"

using namespace tovi::kov2;

namespace {

constexpr int c_fieldCount = 10'000'000;
// Integer division gives 3,333,333 groups, so a run handles 9,999,999 fields. The item counts
// below use groups times three, which is the exact number.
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
    // Built once on the first call, from a fixed seed, so the writers and readers all work on the
    // same values. The benchmarks call this before their timed loops, which keeps the generation
    // out of the measurements.
    static Inputs in = [] {
        Inputs r;
        std::mt19937 random(42);
        std::uniform_real_distribution<float> f(-c_scale, c_scale), angle(-3.14f, 3.14f), height(-1.0f, 1.0f);
        for (int i = 0; i < c_groupCount; ++i) {
            // The remainder lies in 0 to 1000, exactly the range the writers pass, so no integer
            // is rejected.
            r.ints.push_back(random() % 1001);
            r.floats.push_back(f(random));
            // With z and the angle both uniform, s is the radius of the circle at height z, so the
            // vector has unit length and the directions spread evenly over the sphere.
            float phi = angle(random), z = height(random), s = std::sqrt(1.0f - z * z);
            r.normals.emplace_back(std::cos(phi) * s, std::sin(phi) * s, z);
        }
        return r;
    }();
    return in;
}

// The order and widths of the fields here are the layout of the stream. plainWriteAll and both
// read loops repeat them and must change together with this function, since nothing in the bytes
// marks where a field begins.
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
    // 32 MiB leaves about 80 bits for each group, of which the float and the normal take 16 + 2 *
    // 10 = 36. The vector is never resized, so the pointers the bit streams hold into it stay
    // valid.
    static std::vector<uint8_t> b(32 << 20);
    return b;
}

constexpr float c_pi = 3.1415927f; // the bit stream's angle scale

// The bit stream's quantisation: x * (2^n - 1) truncated, formed in double.
uint32_t quantizeUnit(float x, uint32_t n)
{
    // Truncation rounds down: 0.5 in 10 bits is 511.5 and becomes 511. The test on the next line
    // sends negative products and NaN to 0 before the cast, which would be undefined for them. n
    // must stay below 32 for the shift.
    double product = double(x) * double((1u << n) - 1);
    return product > 0.0 ? uint32_t(product) : 0;
}
float dequantizeUnit(uint32_t q, uint32_t n) { return float(double(q) / double((1u << n) - 1)); }
uint32_t rangeBits(uint32_t min, uint32_t max) { return bitsForValue(max - min + 1); }

// A plain bit packer: the fields the bit stream writes, with its range checks
// and arithmetic, gathered in a 64-bit word and stored 32 bits at a time; no
// modes, error codes, write limits or in-place patching.
class PlainWriter {
public:
    explicit PlainWriter(uint8_t* data) : m_data(data) {}

    void put(uint32_t value, uint32_t n)
    {
        // Fewer than 32 bits are pending on entry, so a field of up to 32 bits fits in the 64-bit
        // word. Fields go in from the lowest bit up. With 26 bits pending, a 10-bit field makes
        // 36: one 32-bit store follows and 4 bits remain.
        m_word |= uint64_t(value & ((1ull << n) - 1)) << m_fill;
        m_fill += n;
        if (m_fill >= 32) {
            writeLE32(m_data, uint32_t(m_word));
            m_data += 4;
            m_word >>= 32;
            m_fill -= 32;
        }
    }
    void flush()
    {
        // Stores what is left byte by byte, the last byte padded with zero bits: 10 pending bits
        // take two bytes. Without this call the final bits of the stream would never reach memory.
        for (; m_fill > 0; m_fill = m_fill > 8 ? m_fill - 8 : 0, m_word >>= 8)
            *m_data++ = uint8_t(m_word);
    }
    bool range(uint32_t value, uint32_t min, uint32_t max)
    {
        // A value out of range writes nothing and returns false, so the fields after it would move
        // forward in the stream.
        if (value < min || value > max)
            return false;
        put(value - min, rangeBits(min, max));
        return true;
    }
    bool signedUnit(float x, uint32_t n)
    {
        if (x < -1.0f || x > 1.0f)
            return false;
        // Maps -1..1 to 0..1 before quantising. Zero in 10 bits becomes 511 and reads back as
        // -1/1023, so values return only to within one step.
        put(quantizeUnit((x + 1.0f) * 0.5f, n), n);
        return true;
    }
    // The range is tested before the division, and a NaN fails it. For example 50 at scale 100 is
    // 0.5, maps to 0.75 and is stored in 16 bits as 49151, which reads back as about 49.999.
    bool scaled(float x, uint32_t n, float scale) { return x >= -scale && x <= scale && signedUnit(x / scale, n); }
    bool normal(const Vec3& v, uint32_t n)
    {
        float phi = std::atan2(v.y, v.x), theta = safeAcos(v.z);
        if (std::fabs(phi) > c_pi || std::fabs(theta) > c_pi)
            return false;
        // The result is kept instead of returned early, so that theta is written even when phi was
        // refused. Phi comes first, as the reader expects.
        bool ok = signedUnit(phi / c_pi, n);
        return signedUnit(theta / c_pi, n) && ok;
    }

private:
    uint8_t* m_data;
    uint64_t m_word = 0;
    uint32_t m_fill = 0;
};

class PlainReader {
public:
    PlainReader(const uint8_t* data, const uint8_t* end) : m_data(data), m_end(end) {}

    uint32_t get(uint32_t n)
    {
        // Refills only when the pending bits are too few. At most 31 are then left, so another 32
        // fit in the word.
        if (m_fill < n) {
            uint32_t word = 0;
            // The stream need not end on a multiple of four bytes. A shorter tail is put together
            // byte by byte, which avoids reading beyond m_end and leaves the absent bits zero.
            if (m_end - m_data >= 4)
                word = readLE32(m_data);
            else
                for (int i = 0; m_data + i < m_end; ++i)
                    word |= uint32_t(m_data[i]) << (8 * i);
            m_data += 4;
            m_word |= uint64_t(word) << m_fill;
            m_fill += 32;
        }
        uint32_t value = uint32_t(m_word & ((1ull << n) - 1));
        m_word >>= n;
        m_fill -= n;
        return value;
    }
    uint32_t range(uint32_t min, uint32_t max)
    {
        uint32_t offset = get(rangeBits(min, max));
        // The bit width can hold offsets larger than the range allows; such an offset yields min
        // instead of a value above max.
        return offset > max - min ? min : min + offset;
    }
    float signedUnit(uint32_t n) { return 2.0f * dequantizeUnit(get(n), n) - 1.0f; }
    float scaled(uint32_t n, float scale) { return signedUnit(n) * scale; }
    Vec3 normal(uint32_t n)
    {
        // The two angles are read in separate initialisers, which run in order. Read inside the
        // Vec3 arguments, their order would be unspecified and phi and theta could swap.
        float phi = signedUnit(n) * c_pi, theta = signedUnit(n) * c_pi;
        float sinTheta = safeSin(theta);
        return Vec3(clampedCos(phi) * sinTheta, safeSin(phi) * sinTheta, clampedCos(theta));
    }

private:
    const uint8_t* m_data;
    const uint8_t* m_end;
    uint64_t m_word = 0;
    uint32_t m_fill = 0;
};

void plainWriteAll(PlainWriter& w, const Inputs& in)
{
    for (int i = 0; i < c_groupCount; ++i) {
        w.range(in.ints[i], 0, 1000);
        w.scaled(in.floats[i], 16, c_scale);
        w.normal(in.normals[i], 10);
    }
    w.flush();
}

// The bytes the bit stream writes, for the plain packer to read and match.
const std::vector<uint8_t>& streamBytes()
{
    // Made once, in a vector of its own, so that benchmarks reusing the shared buffer cannot alter
    // the reference. The vector is cut to the written size only after the stream is done with it.
    static std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(32 << 20);
        BitStream s(b.data(), uint32_t(b.size()));
        writeAll(s, inputs());
        b.resize(s.getSizeInBytes());
        return b;
    }();
    return bytes;
}

void BM_BitStreamWrite(benchmark::State& state)
{
    const Inputs& in = inputs();
    BitStream s(buffer().data(), uint32_t(buffer().size()));
    for (auto _ : state) {
        state.PauseTiming();
        // The stream is rewound with the clock stopped, so that only the writing is timed and each
        // iteration starts from an empty stream.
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

void BM_PlainWrite(benchmark::State& state)
{
    const Inputs& in = inputs();
    std::vector<uint8_t> target(streamBytes().size() + 8);
    for (auto _ : state) {
        PlainWriter w(target.data());
        plainWriteAll(w, in);
        benchmark::ClobberMemory();
    }
    // Equal bytes show that both packers did the same work, without which their ratio would mean
    // little. A mismatch marks the benchmark as failed.
    if (std::memcmp(target.data(), streamBytes().data(), streamBytes().size()) != 0)
        state.SkipWithError("the plain packer wrote other bytes than the bit stream");
    state.SetItemsProcessed(state.iterations() * int64_t(c_groupCount) * 3);
    state.SetBytesProcessed(state.iterations() * int64_t(streamBytes().size()));
}

void BM_BitStreamRead(benchmark::State& state)
{
    const Inputs& in = inputs();
    BitStream s(buffer().data(), uint32_t(buffer().size()));
    // Fills the stream before the timed loop, so this benchmark does not depend on a write
    // benchmark having run first, for example under a name filter.
    writeAll(s, in);
    s.setMode(BitStream::c_modeRead);
    float sum = 0.0f;
    for (auto _ : state) {
        s.seek(0);
        for (int i = 0; i < c_groupCount; ++i) {
            // Every value read goes into the sum, which is handed to DoNotOptimize, so the
            // compiler cannot drop the reads.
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

void BM_PlainRead(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = streamBytes();
    float sum = 0.0f;
    for (auto _ : state) {
        // A new reader for each iteration starts again at the first byte, as seek(0) does for the
        // bit stream.
        PlainReader r(bytes.data(), bytes.data() + bytes.size());
        for (int i = 0; i < c_groupCount; ++i) {
            sum += float(r.range(0, 1000));
            sum += r.scaled(16, c_scale);
            sum += r.normal(10).x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(c_groupCount) * 3);
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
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
    // Counts the same fields as the other benchmarks, though none is decoded here, so that the
    // item rates can be compared directly.
    state.SetItemsProcessed(state.iterations() * int64_t(c_groupCount) * 3);
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

BENCHMARK(BM_BitStreamWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_BitStreamRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

// The ratios find their benchmarks by name, so the strings must match the registered functions.
// The memcpy benchmark appears in no ratio and serves only as a reference figure.
int main(int argc, char** argv)
{
    return halvo::bench::runWithRatios(argc, argv,
                                       {
                                           {"bit stream/plain packer, write", "BM_BitStreamWrite", "BM_PlainWrite", 0.8},
                                           {"bit stream/plain packer, read", "BM_BitStreamRead", "BM_PlainRead", 0.8},
                                       });
}
