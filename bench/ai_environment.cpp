// The AI's game environment on the hosted demo level with 64 soldiers of two
// sides spread over the 512 x 512 map. Searches: per tick one radius-75
// enemy search around each soldier; Lines: per tick one line test from each
// soldier's eyes to a point 50 to 150 m away over the ground; Tick: both.
// Beside Budget, a spin of the AI's whole budget (a 1/30 s tick x 0.2).
// Goal: a tick within 0.25 of the budget; the line tests' share is printed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AI/AIMain.h"
#include "AI/AIObject.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AI/AITemplateManagers.h"
#include "AIKnowledge/AITemplate.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "BenchRatio.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Io/Console.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWMainNewRend/EngineStart.h"
#include "support/DemoLevel.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace tovi::tw;

namespace {

constexpr int c_soldiers = 64;
constexpr float c_tick = 1.0f / 30.0f;

void quietMessages(int, const std::string&, const std::string&, int, const std::string&, const std::string&,
                   const std::string&)
{
}

struct Line {
    Vec3 from;
    Vec3 to;
};

struct Field {
    std::unique_ptr<halvo::test::DemoLevel> demo;
    std::vector<AIObject*> soldiers;
    std::vector<Line> lines;
    IAIEnvironment* environment = nullptr;
};

Field* g_field = nullptr;

float ground(float x, float z) { return geom::terrainBase != nullptr ? geom::terrainBase->getHeight(x, z) : 0.0f; }

bool makeField(Field& field)
{
    // The demo is hosted without its AI; it starts as the level's set-up script starts it.
    std::string result;
    for (const char* line : {"aiSettings.setNVehiclesTypes 2", "aiSettings.setMaxNBots 64", "aiSettings.setNBehaviours 6",
                             "aiSettings.setNSides 2", "aiSettings.setWorldMapSize 512 512", "AI.init 0"})
        io::mainConsole->executeLine(line, result, c_totalAccess);
    field.environment = IAIEnvironment::getInstance();
    if (field.environment == nullptr || geom::terrainBase == nullptr) {
        std::fprintf(stderr, "AI %p, environment %p, terrain %p\n", static_cast<void*>(AIMain::getInstance()), static_cast<void*>(field.environment),
                     static_cast<void*>(geom::terrainBase));
        return false;
    }
    for (const char* line : {"AITemplatePlugIn.create Unit BenchUnit", "AITemplate.create BenchSoldier",
                             "AITemplate.addPlugIn BenchUnit", "ObjectTemplate.create SimpleObject BenchBox"})
        io::mainConsole->executeLine(line, result, c_totalAccess);
    AITemplate* soldier = AITemplateManager::getInstance()->getTemplate("BenchSoldier");
    IObjectTemplate* box = objectTemplateManager->getTemplateByName("BenchBox");
    if (soldier == nullptr || box == nullptr)
        return false;
    for (int i = 0; i < c_soldiers; ++i) {
        const float a = float(i) * 2.39996f;
        const float x = 256.0f + std::cos(a) * float(20 + i * 3 % 200);
        const float z = 256.0f + std::sin(a) * float(20 + i * 7 % 200);
        IObject* object = box->createObject();
        object->setAbsolutePosition(Vec3(x, ground(x, z), z));
        AIObject* ai = AI::createAIObject(*soldier, object);
        object->setComponent(c_iidAIObject, static_cast<IAIObject*>(ai));
        ai->release();
        ai->setSide(1 + i % 2);
        field.soldiers.push_back(ai);
        // 50 to 150 m away in a direction of its own, both ends at eye height.
        const float d = 50.0f + float(i * 37 % 101);
        const float tx = x + std::cos(a * 5.0f) * d;
        const float tz = z + std::sin(a * 5.0f) * d;
        field.lines.push_back({Vec3(x, ground(x, z) + 1.6f, z), Vec3(tx, ground(tx, tz) + 1.6f, tz)});
    }
    // Each side has seen the other's soldiers: their known records enter its grids.
    for (AIObject* ai : field.soldiers) {
        const int32_t other = 3 - ai->getSide();
        if (Information* known = informationManager->getInformation(ai->getInformation(other)))
            known->update(known->getLastUpdateTime() + known->getAllowedTimeDiff() + 1.0f);
    }
    return true;
}

size_t searches()
{
    std::vector<uint32_t> found;
    size_t total = 0;
    for (AIObject* soldier : g_field->soldiers) {
        found.clear();
        g_field->environment->findEnemyUnitsNear(found, soldier, 75.0f);
        total += found.size();
    }
    return total;
}

int lineTests()
{
    const std::vector<IObject*> ignored;
    int blocked = 0;
    for (const Line& line : g_field->lines)
        blocked += g_field->environment->isLineBlocked(line.from, line.to, ignored, false, 0.0f, false) ? 1 : 0;
    return blocked;
}

void Searches(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(searches());
    state.counters["found"] = double(searches());
}

void Lines(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(lineTests());
    state.counters["blocked"] = double(lineTests());
}

void Tick(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(searches());
        benchmark::DoNotOptimize(lineTests());
    }
}

// The environment may take a quarter of this.
void Budget(benchmark::State& state)
{
    const auto share = std::chrono::duration<double>(double(c_tick) * 0.2 * 0.25);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < share) {
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerEngineModules();
    Field field;
    g_field = &field;
    field.demo = std::make_unique<halvo::test::DemoLevel>(HALVO_SOURCE_DIR);
    if (!field.demo->ok() || !field.demo->host() || !makeField(field)) {
        std::fprintf(stderr, "the demo level or its AI environment could not be set up\n");
        return 1;
    }
    for (int type : {DTDebug, DTInfo, DTWarning})
        setDebugHandler(type, &quietMessages);
    benchmark::RegisterBenchmark("Searches", Searches)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Lines", Lines)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Tick", Tick)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Budget", Budget)->UseRealTime()->Unit(benchmark::kMicrosecond);
    return halvo::bench::runWithRatios(argc, argv,
                                       {{"environment tick against a quarter of the AI budget", "Tick", "Budget", 1.0},
                                        {"line tests against the whole tick (their share is 1/ratio)", "Lines",
                                         "Tick", 1.0}});
}
