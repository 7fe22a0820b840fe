// Sampling a bone animation: a 16-bone, 60-frame clip kept compressed
// (BoneAnimation::sample at weight 0.5: two frames decoded from the runs,
// slerp, position blend into the skeleton) beside the same clip held
// uncompressed in arrays of quaternions and positions, sampled with the same
// frame choice, the same slerp and the same blend. Goal: ours at most 3
// times the arrays (ratio >= 0.33). Snap mode (0x10000 + 4: frame A alone,
// no blending, bones of depth 4 or less) is reported beside.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "BenchRatio.h"
#include "Engine/BoneAnimation/BoneAnimation.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "tests/Engine/BoneAnimation/AnimationFiles.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

namespace {

constexpr int c_bones = 16;
constexpr int c_frames = 60;
constexpr int c_precision = 14;
constexpr float c_timeStep = 0.0137f;

// The clip, a skeleton of its bones (a chain) and the clip's frames decoded
// into plain arrays.
struct Setup {
    halvo::test::MemoryFiles files;
    BoneAnimation clip;
    Skeleton skeleton;
    std::vector<Quat> rotations;   // [bone * c_frames + frame]
    std::vector<Vec3> positions;

    Setup()
    {
        std::vector<halvo::test::ClipBone> bones;
        std::vector<halvo::test::SkeletonBone> skeletonBones;
        for (int b = 0; b < c_bones; ++b) {
            std::string name = "bench bone " + std::to_string(b);
            std::vector<Quat> r;
            std::vector<Vec3> p;
            for (int f = 0; f < c_frames; ++f) {
                float a = 0.3f * std::sin(0.1f * f + b);
                r.emplace_back(std::sin(a), 0.0f, 0.0f, std::cos(a));
                p.emplace_back(0.1f * b, 0.5f + 0.2f * std::cos(0.2f * f), 0.0f);
            }
            bones.push_back(halvo::test::sampledBone(name, r, p, c_precision));
            skeletonBones.push_back({name, static_cast<uint16_t>(b == 0 ? 0xFFFF : b - 1), Quat(), Vec3(0, 1, 0)});
        }
        files.put("bench.baf", halvo::test::clipFile(bones, c_frames, c_precision));
        bool ok = false;
        clip.load("bench.baf", ok);
        skeleton.load("bench.ske", ok, halvo::test::memoryStream(halvo::test::skeletonFile(2, skeletonBones)).get());
        clip.setLooping(true);
        const CompressedAnimation& frames = clip.getFrames();
        for (int b = 0; b < c_bones; ++b)
            for (int f = 0; f < c_frames; ++f) {
                float q[4], v[3];
                frames.getRotation(b, f, q);
                frames.getPosition(b, f, v);
                rotations.emplace_back(q[0], q[1], q[2], q[3]);
                positions.emplace_back(v[0], v[1], v[2]);
            }
    }

    // The peer: the same frame choice, slerp and blend over the arrays.
    void sampleArrays(float time, float weight)
    {
        int32_t a = 0, b = 0;
        float f = 0.0f;
        chooseAnimationFrames(c_frames, true, time, a, b, f);
        for (int bone = 0; bone < c_bones; ++bone) {
            const Quat* r = &rotations[static_cast<size_t>(bone) * c_frames];
            const Vec3* p = &positions[static_cast<size_t>(bone) * c_frames];
            Quat rotation;
            rotation.slerp(r[a], r[b], f);
            Vec3 position = p[a];
            if (!(p[a] == p[b]))
                position.lerpTo(p[b], f);
            skeleton.blendBonePose(bone, rotation, &position, weight);
        }
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// The clip sampled at weight 0.5 with the depth argument.
void sampleClip(benchmark::State& state, int32_t depth)
{
    Setup& s = setup();
    float time = 0.0f;
    for (auto _ : state) {
        s.clip.sample(s.skeleton, time, 0.5f, depth);
        time += c_timeStep;
    }
    benchmark::DoNotOptimize(s.skeleton.getLocalMatrix(0));
}

void Compressed(benchmark::State& state) { sampleClip(state, -1); }

void Arrays(benchmark::State& state)
{
    Setup& s = setup();
    float time = 0.0f;
    for (auto _ : state) {
        s.sampleArrays(time, 0.5f);
        time += c_timeStep;
    }
    benchmark::DoNotOptimize(s.skeleton.getLocalMatrix(c_bones - 1));
}

void CompressedSnap(benchmark::State& state) { sampleClip(state, BoneAnimation::c_snapMode + 4); }

BENCHMARK(Compressed)->UseRealTime();
BENCHMARK(Arrays)->UseRealTime();
BENCHMARK(CompressedSnap)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return halvo::bench::runWithRatios(argc, argv, {{"sample, compressed against arrays", "Compressed", "Arrays", 0.33}});
}
