// The terrain editor's brush steps on a ROAM terrain of a generated 512 x 512
// map (world size 512, the size of a large level; the demo's own map is
// 256 x 256): 1,000 Paint steps and 1,000 Smooth steps of a 32 x 32 soft
// brush at places spread over the map, each through the live terrain's
// editing interface as the editor makes them (the samples changed, every
// patch the brush touched marked), then the marked patches' variance and
// boxes rebuilt, as the next frame's tessellation does. The peer does the same
// arithmetic on a plain array of the same map: the samples under the brush
// with the same wrap and rounding, Smooth reading a copy of only the
// neighbourhood it needs, and no patch rebuilt. Before the runs both sides
// make the same 2,000 steps from the same map and must end equal.
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "BenchRatio.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IHeightMap.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomBase/HeightMap.h"
#include "Engine/GeomRoamTerrain/RoamTerrain.h"
#include "Engine/GeomRoamTerrain/RoamTerrainTemplate.h"
#include "Engine/IoFile/FileManager.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"

using namespace tovi::kov2;

namespace {

constexpr int c_side = 512;
constexpr int c_shift = 9;
constexpr int c_mask = c_side - 1;
constexpr int c_brushSide = 32;
constexpr int c_steps = 1000;
constexpr float c_strength = 1.0f;

uint16_t generatedSample(int x, int z)
{
    double h = 20000.0 + 9000.0 * std::sin(x * 0.031) * std::cos(z * 0.023) + 4000.0 * std::sin((x + 2 * z) * 0.07);
    return static_cast<uint16_t>(h + ((x * 7919 + z * 104729) % 613) * 3.0);
}

std::vector<uint8_t> littleEndian(const std::vector<uint16_t>& samples)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(samples[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(samples[i] >> 8);
    }
    return bytes;
}

// The demo's soft disc (smoothstep falloff), as brush3 is.
std::vector<uint16_t> softBrush()
{
    std::vector<uint16_t> weights(c_brushSide * c_brushSide);
    const double centre = (c_brushSide - 1) / 2.0, radius = c_brushSide / 2.0;
    for (int z = 0; z < c_brushSide; ++z)
        for (int x = 0; x < c_brushSide; ++x) {
            double d = std::hypot(x - centre, z - centre) / radius;
            double t = d >= 1.0 ? 0.0 : 1.0 - d;
            weights[z * c_brushSide + x] = static_cast<uint16_t>(65535.0 * t * t * (3.0 - 2.0 * t));
        }
    return weights;
}

// Corners of the steps in world units (one a sample): anywhere, the map's
// edges included, with a fraction the conversion to samples drops.
std::vector<Vec2> places()
{
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> where(0, c_side - 1);
    std::vector<Vec2> out;
    for (int i = 0; i < c_steps; ++i)
        out.emplace_back(float(where(random)) + 0.3f, float(where(random)) + 0.6f);
    return out;
}

uint16_t saturated(double value)
{
    if (!(value > 0.0))
        return 0;
    return value >= 65535.0 ? 65535 : static_cast<uint16_t>(value);
}

// The peer: the same arithmetic over a plain array.
class PlainMap {
public:
    explicit PlainMap(const std::vector<uint16_t>& samples) : m_samples(samples) {}

    void paint(float x, float z, const std::vector<uint16_t>& brush, float scale)
    {
        const int ix = int(x), iz = int(z);
        for (int i = 0; i < c_brushSide; ++i) {
            uint16_t* row = &m_samples[size_t((iz + i) & c_mask) << c_shift];
            for (int j = 0; j < c_brushSide; ++j) {
                uint16_t& s = row[(ix + j) & c_mask];
                s = saturated(double(s) + saturated(double(scale) * brush[i * c_brushSide + j]));
            }
        }
    }

    void smooth(float x, float z, const std::vector<uint16_t>& brush, float strength)
    {
        const int ix = int(x), iz = int(z), side = c_brushSide + 2;
        // The neighbourhood before the pass, its border included.
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j)
                m_copy[i * side + j] = m_samples[(size_t((iz + i - 1) & c_mask) << c_shift) + size_t((ix + j - 1) & c_mask)];
        for (int i = 0; i < c_brushSide; ++i)
            for (int j = 0; j < c_brushSide; ++j) {
                const uint16_t b = brush[i * c_brushSide + j];
                if (b == 0)
                    continue;
                uint32_t sum = 0;
                for (int dz = 0; dz < 3; ++dz)
                    for (int dx = 0; dx < 3; ++dx)
                        sum += m_copy[(i + dz) * side + j + dx];
                const double mean = static_cast<uint16_t>(sum / 9);
                uint16_t& s = m_samples[(size_t((iz + i) & c_mask) << c_shift) + size_t((ix + j) & c_mask)];
                s = saturated((mean - s) * strength * b * 65537.0 / 4294967296.0 + s);
            }
    }

    const std::vector<uint16_t>& samples() const { return m_samples; }

private:
    std::vector<uint16_t> m_samples;
    uint16_t m_copy[(c_brushSide + 2) * (c_brushSide + 2)] = {};
};

class Level {
public:
    Level() : original(c_side * c_side), weights(softBrush()), steps(places())
    {
        for (int z = 0; z < c_side; ++z)
            for (int x = 0; x < c_side; ++x)
                original[size_t(z) * c_side + x] = generatedSample(x, z);
        disk.reset(new halvo::test::MemoryFileSystem());
        std::vector<uint8_t> bytes = littleEndian(original);
        disk->putBytes("hm.raw", bytes.data(), bytes.size());
        bytes = littleEndian(weights);
        disk->putBytes("brush.raw", bytes.data(), bytes.size());
        files.reset(new FileManager());
        files->setBaseSystem(disk.get());
        io::fileManager = files.get();
        map.reset(new geom::HeightMap());
        geom::heightMap = map.get();
        brush.reset(new geom::HeightMap());
        brush->load("brush");
        settings.reset(new geom::RoamTerrainTemplate());
        settings->setFile("hm");
        settings->setWorldSize(float(c_side));
        settings->setYScale(0.6f);
        geometry.reset(settings->createGeometry());
        editing = queryInterfaceAs<geom::IHeightMapFile>(geom::terrainBase);
    }

    geom::RoamTerrain* terrain() { return static_cast<geom::RoamTerrain*>(geom::terrainBase); }

    void paint(size_t step) { editing->addBrushScaled(steps[step].x, steps[step].y, brush.get(), c_strength / 256.0f); }
    void smooth(size_t step) { editing->smoothBrush(steps[step].x, steps[step].y, brush.get(), c_strength); }

    // Both sides' 2,000 steps from the map, the samples compared.
    bool sameAsPlain()
    {
        map->load("hm");
        PlainMap plain(original);
        for (size_t i = 0; i < steps.size(); ++i) {
            paint(i);
            plain.paint(steps[i].x, steps[i].y, weights, c_strength / 256.0f);
        }
        for (size_t i = 0; i < steps.size(); ++i) {
            smooth(i);
            plain.smooth(steps[i].x, steps[i].y, weights, c_strength);
        }
        size_t differ = 0;
        for (size_t i = 0; i < original.size(); ++i)
            differ += map->getSamples()[i] != plain.samples()[i];
        std::printf("%zu of %zu samples differ from the plain array's after 1,000 Paint and 1,000 Smooth steps\n",
                    differ, original.size());
        map->load("hm");
        return differ == 0;
    }

    std::vector<uint16_t> original;
    std::vector<uint16_t> weights;
    std::vector<Vec2> steps;
    RefPtr<halvo::test::MemoryFileSystem> disk;
    RefPtr<FileManager> files;
    RefPtr<geom::HeightMap> map;
    RefPtr<geom::HeightMap> brush;
    RefPtr<geom::RoamTerrainTemplate> settings;
    RefPtr<geom::IGeometryInstance> geometry;
    geom::IHeightMapFile* editing = nullptr;
};

Level& level()
{
    static Level l;
    return l;
}

void Paint(benchmark::State& state)
{
    Level& l = level();
    for (auto _ : state) {
        for (size_t i = 0; i < l.steps.size(); ++i)
            l.paint(i);
        l.terrain()->rebuildMarkedVariance();
    }
}

void PaintPlain(benchmark::State& state)
{
    Level& l = level();
    PlainMap plain(l.original);
    for (auto _ : state)
        for (const Vec2& p : l.steps)
            plain.paint(p.x, p.y, l.weights, c_strength / 256.0f);
    benchmark::DoNotOptimize(plain.samples().data());
}

void Smooth(benchmark::State& state)
{
    Level& l = level();
    for (auto _ : state) {
        for (size_t i = 0; i < l.steps.size(); ++i)
            l.smooth(i);
        l.terrain()->rebuildMarkedVariance();
    }
}

void SmoothPlain(benchmark::State& state)
{
    Level& l = level();
    PlainMap plain(l.original);
    for (auto _ : state)
        for (const Vec2& p : l.steps)
            plain.smooth(p.x, p.y, l.weights, c_strength);
    benchmark::DoNotOptimize(plain.samples().data());
}

// What the runs above spend on the rebuild: every patch of the map marked and rebuilt.
void RebuildAll(benchmark::State& state)
{
    Level& l = level();
    for (auto _ : state) {
        l.terrain()->markVariance(0, 0, c_side, c_side);
        l.terrain()->rebuildMarkedVariance();
    }
}

BENCHMARK(Paint)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PaintPlain)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Smooth)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SmoothPlain)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RebuildAll)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (level().editing == nullptr || level().brush->getWidth() != c_brushSide) {
        std::printf("the ROAM terrain or the brush did not load\n");
        return 1;
    }
    if (!level().sameAsPlain())
        return 1;
    // The editor's time may be at most twice the plain array's: a ratio of 0.5.
    return halvo::bench::runWithRatios(argc, argv,
                                       {{"Paint, 1,000 steps (patches rebuilt)", "Paint", "PaintPlain", 0.5},
                                        {"Smooth, 1,000 steps (patches rebuilt)", "Smooth", "SmoothPlain", 0.5}});
}
