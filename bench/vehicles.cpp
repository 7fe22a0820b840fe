// World ticks with vehicles against the same number of colliding bodies as
// crates, one core, headless, on the flat terrain stand-in with the real
// cullers. Both sides are built from templates the same way (box meshes
// stand in for geometry) and kept awake:
//
//  - Cars: 200 cars at full throttle, each a box body with an engine and four
//    sprung wheels (1,000 colliding bodies).
//  - Crates: 1,000 crates on the ground, woken every tick.
//
// Goal: a cars' tick takes at most 1.25 times a crates' tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "Engine/WorldObjTemplBase/BundleTemplate.h"
#include "Engine/WorldObjTemplVehicle/Engine.h"
#include "Engine/WorldObjTemplVehicle/Spring.h"
#include "tests/Engine/WorldPhysics/PhysicsWorld.h"

namespace tovi::kov2 {
IModule* createModule_Engine_WorldObjTemplBase();
IModule* createModule_Engine_WorldObjTemplVehicle();
} // namespace tovi::kov2

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace halvo::test;

namespace {

// A car is five colliding bodies, its box and four wheels, so 200 cars match the 1,000 crates. The
// engine gets no collision feature and is not counted. Change both constants together.
constexpr int c_cars = 200;
constexpr int c_crates = 1000;
constexpr float c_spacing = 20.0f;

// Base of both sides: one world with terrain and material. It works through the global object and
// template managers, so one scene must be destroyed before the next is built, as the functions
// below do.
class Scene {
public:
    Scene()
        : m_world(Cullers::Real, {createModule_Engine_WorldObjTemplBase(), createModule_Engine_WorldPhysics(),
                                  createModule_Engine_WorldObjTemplVehicle()})
    {
        objectManager->initGrid(Vec2(0.0f, 0.0f), Vec2(2048.0f, 2048.0f), 0, Vec3());
    }
    ~Scene()
    {
        // Objects go before the templates they were made from. The terrain pointer is cleared here
        // because m_terrain is destroyed right after this body.
        objectManager->clearWorld();
        objectTemplateManager->removeAllTemplates();
        geom::setTerrain(nullptr);
    }
    // A copy would clear the shared world a second time.
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // A box mesh on the object and on everything below it.
    static void giveBoxes(IObject* object, const Vec3& rootHalf, const Vec3& partHalf)
    {
        // An object without a parent gets the root size and everything below it the part size, so
        // in a car the engine gets a wheel-sized box too.
        Vec3 half = object->getParent() == nullptr ? rootHalf : partHalf;
        auto* geometry = new BoxGeometry(-half, half);
        object->setComponent(c_iidGeometry, geometry->asComponent());
        // Gives up the reference held since new, leaving the mesh to the object's component.
        geometry->release();
        for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
            giveBoxes(child, rootHalf, partHalf);
    }

    static Vec3 gridPosition(int i, float y)
    {
        // Rows of 40 along x: i = 41 lands at x = 40, z = 40, and the last crate, i = 999, at x =
        // 800, z = 500. The spacing of 20 keeps even the 4 unit long cars apart.
        return Vec3(20.0f + c_spacing * float(i % 40), y, 20.0f + c_spacing * float(i / 40));
    }

    static void settle(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            PhysicsWorld::tick();
    }

protected:
    // Creates a named template with both mobile and collision physics switched on, which is what
    // makes its objects count as colliding bodies.
    static SimpleObjectTemplate* body(const std::string& className, const std::string& name, float mass)
    {
        auto* t = dynamic_cast<SimpleObjectTemplate*>(objectTemplateManager->createTemplateByClassName(className, name));
        t->setFeature(SOFHasMobilePhysics, true);
        t->setFeature(SOFHasCollisionPhysics, true);
        t->m_mass = mass;
        return t;
    }

    // Declared first and so destroyed last, after the terrain and the material.
    TestWorld m_world;
    LiveTerrain m_terrain{0.0f, 0, -100.0f};
    OneMaterial m_material{1.0f, 0.0f, 0.0f};
};

// Each car is a tree: the Car bundle holds the Motor, and the Motor holds four Wheels.
class Cars : public Scene {
public:
    Cars()
    {
        auto* wheel = body("Spring", "Wheel", 1.0f);
        wheel->m_grip = PGFEngineGrip;
        auto* motor = dynamic_cast<EngineTemplate*>(objectTemplateManager->createTemplateByClassName("Engine", "Motor"));
        motor->setEngineType(c_ETCar);
        // Z is the one axis with a range, and it is the axis tick() feeds.
        motor->m_maxRotation = Vec3(0.0f, 0.0f, 1.0f);
        motor->m_maxSpeed = Vec3(0.0f, 0.0f, 1.0f);
        motor->m_acceleration = Vec3(0.0f, 0.0f, 10.0f);
        motor->m_automaticReset = true;
        const Vec3 wheels[4] = {{-1.0f, -0.6f, 1.5f}, {1.0f, -0.6f, 1.5f}, {-1.0f, -0.6f, -1.5f}, {1.0f, -0.6f, -1.5f}};
        // addTemplate's result tells setChildPosition which child to place, so one Wheel template
        // serves all four corners.
        for (const Vec3& at : wheels)
            motor->setChildPosition(at, motor->addTemplate("Wheel"));
        auto* car = dynamic_cast<BundleTemplate*>(body("Bundle", "Car", 10.0f));
        car->addTemplate("Motor");
        for (int i = 0; i < c_cars; ++i) {
            IObject* object = car->createObject();
            object->setAbsolutePosition(gridPosition(i, 1.2f));
            object->init();
            giveBoxes(object, Vec3(1.2f, 0.4f, 2.0f), Vec3(0.3f, 0.3f, 0.3f));
            // The Motor is the only template added to the car, so the first child is the engine.
            auto* engine = dynamic_cast<Engine*>(object->getFirstChild());
            engine->handleEvent(c_eventEngineStart, nullptr);
            m_engines.push_back(engine);
        }
        // Lets the cars drop onto their springs before anything is timed. This steps the world
        // directly, so no throttle is given yet.
        settle(30);
    }

    void tick()
    {
        // Set before the step, so each tick runs with full throttle on every car.
        for (Engine* engine : m_engines)
            engine->rotationState().input.z = 1.0f;
        PhysicsWorld::tick();
    }

private:
    // Not owned: the objects belong to the world, which ~Scene clears after this vector is gone.
    std::vector<Engine*> m_engines;
};

class Crates : public Scene {
public:
    Crates()
    {
        SimpleObjectTemplate* crate = body("SimpleObject", "Crate", 1.0f);
        for (int i = 0; i < c_crates; ++i) {
            IObject* object = crate->createObject();
            // With a half height of 0.5 the crate's underside starts at y = 0.
            object->setAbsolutePosition(gridPosition(i, 0.5f));
            object->init();
            // Crates have no children, so the part size is not used.
            giveBoxes(object, Vec3(0.5f, 0.5f, 0.5f), Vec3());
            m_crates.push_back(object);
        }
        settle(30);
    }

    void tick()
    {
        // Resting crates could fall asleep and cost almost nothing, which would make the
        // comparison unfair. The waking is part of the timed tick.
        for (IObject* crate : m_crates)
            physicsNodeOf(crate)->wakeUp();
        PhysicsWorld::tick();
    }

private:
    std::vector<IObject*> m_crates;
};

template <class S>
void BM_Tick(benchmark::State& state)
{
    // Built and settled before the loop starts, so the setup is not in the measured time.
    S scene;
    for (auto _ : state)
        scene.tick();
}

BENCHMARK_TEMPLATE(BM_Tick, Cars)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Tick, Crates)->Unit(benchmark::kMillisecond)->UseRealTime();

// The median wall time of single ticks, in milliseconds.
template <class S>
double medianTickMilliseconds(int ticks)
{
    S scene;
    std::vector<double> times;
    for (int i = 0; i < ticks; ++i) {
        auto start = std::chrono::steady_clock::now();
        scene.tick();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // The median keeps a few interrupted ticks from shifting the result. For 200 ticks this is
    // index 100, the upper of the two middle values; ticks must be at least 1.
    return times[times.size() / 2];
}

int summary()
{
    // Measured separately from the registered benchmarks, with a fresh scene each; the cars' scene
    // is destroyed before the crates' is built.
    double cars = medianTickMilliseconds<Cars>(200);
    double crates = medianTickMilliseconds<Crates>(200);
    double ratio = cars / crates;
    // A ratio of exactly 1.25 still counts as met. A missed goal shows in the text alone, since
    // the function returns 0 either way.
    std::printf("\n%d cars (%d colliding bodies): %.3f ms a tick; %d crates: %.3f ms a tick; ratio %.2f "
                "(goal <= 1.25): %s\n",
                c_cars, 5 * c_cars, cars, c_crates, crates, ratio, ratio <= 1.25 ? "met" : "MISSED");
    return 0;
}

} // namespace

int main(int argc, char** argv) { return halvo::bench::runThenSummarise(argc, argv, summary); }
