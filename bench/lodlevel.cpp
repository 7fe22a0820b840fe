// The current level of 10,000 LOD objects with distance selectors (five
// levels) and the camera moving among them: getFirstChild of each object,
// which walks the selector's path, measures the squared camera distance with
// the factor and picks the level, beside the ceiling, std::lower_bound of the
// same squared distance over the same squared thresholds from positions kept
// in an array. Goal: ours at most 3 times the ceiling (ratio >= 0.33).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "Engine/WorldObjTemplLod/LodObject.h"
#include "Engine/WorldObjTemplLod/LodSelectorTemplate.h"
#include "tests/Engine/WorldObjTemplBase/TemplateTestWorld.h"

namespace tovi::kov2 {
IModule* createModule_Engine_WorldObjTemplLod();
} // namespace tovi::kov2

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::TemplateTestWorld;

namespace {

constexpr int c_objects = 10000;
const float c_distances[] = {50.0f, 100.0f, 200.0f, 400.0f};

struct Forest {
    TemplateTestWorld world{{createModule_Engine_WorldObjTemplLod()}};
    std::vector<IObject*> trees;
    std::vector<Vec3> positions;
    std::vector<float> squared;

    Forest()
    {
        ILodSelectorTemplate* selector =
            lodSelectorTemplateManager->createTemplate(DistanceSelectorTemplate::c_classId, "Near");
        for (float d : c_distances) {
            selector->addLodDistance(d);
            squared.push_back(d * d);
        }
        auto* t = static_cast<LodObjectTemplate*>(objectTemplateManager->createTemplateByClassName("LodObject", "Tree"));
        for (int level = 0; level < 5; ++level) {
            std::string name = "Level" + std::to_string(level);
            TemplateTestWorld::probe(name);
            t->addTemplate(name);
        }
        t->setLodSelector("Near");
        for (int i = 0; i < c_objects; ++i) {
            IObject* tree = t->createObject();
            Vec3 position(static_cast<float>(i % 100) * 10.0f, 0.0f, static_cast<float>(i / 100) * 10.0f);
            tree->setAbsolutePosition(position);
            tree->init();
            trees.push_back(tree);
            positions.push_back(position);
        }
    }
};

Forest& forest()
{
    static Forest f;
    return f;
}

Vec3 cameraAt(int64_t step) { return Vec3(static_cast<float>(step % 1000), 2.0f, static_cast<float>(step % 700)); }

void LodObjects(benchmark::State& state)
{
    Forest& f = forest();
    IObject* camera = objectManager->getCamera();
    int64_t step = 0;
    for (auto _ : state) {
        camera->setAbsolutePosition(cameraAt(step++));
        for (IObject* tree : f.trees)
            benchmark::DoNotOptimize(tree->getFirstChild());
    }
}

void LowerBound(benchmark::State& state)
{
    Forest& f = forest();
    int64_t step = 0;
    for (auto _ : state) {
        Vec3 camera = cameraAt(step++);
        for (const Vec3& position : f.positions) {
            float m = (camera - position).lengthSquared() * lodObjectDistanceLodFactor;
            benchmark::DoNotOptimize(std::lower_bound(f.squared.begin(), f.squared.end(), m) - f.squared.begin());
        }
    }
}

BENCHMARK(LodObjects)->UseRealTime();
BENCHMARK(LowerBound)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return halvo::bench::runWithRatios(argc, argv, {{"level of 10,000 LOD objects", "LodObjects", "LowerBound", 0.33}});
}
