/*
 * The infantry map as the AI would make it on the demo level (hosted with
 * support/DemoLevel.h): the AI's map geometry, "InfantryMap" with levels 0
 * to 2, the folder its files go to, and a clock for the searches. For the
 * pathfinding's demo test and its benchmark.
 */
#pragma once

#include <memory>

#include "AIPathFinding/AIInterfaces.h"
#include "AIPathFinding/LocalMap.h"

namespace halvo::test {

constexpr const char* c_demoPathfindingFolder = "Levels/Demo/Pathfinding/";

// The AI's geometry for the demo (512 x 512 map units, unit scale) and a
// fresh infantry map on the live terrain: land, water depth 1.2, 40
// degrees, levels 0 to 2.
std::unique_ptr<tovi::tw::LocalMap> makeDemoInfantryMap();
// Generates it as the AI does: the disc footprint of brush radius 1, the
// spawn points 100/100 and 400/400, slices 0.5 and 1.5, flags 15,
// obstacles counted.
void generateDemoInfantryMap(tovi::tw::LocalMap& map);

// The AI's clock whose real time is the steady clock, in seconds.
class SteadyAITimer : public tovi::tw::IAITimer {
public:
    float getTime() override { return 0.0f; }
    float getFrameTime() override { return 0.0f; }
    double getElapsedTime() override;
    bool restart() override { return true; }
};

} // namespace halvo::test
