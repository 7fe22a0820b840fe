/*
 * Builds and generates an infantry map over geom::terrainBase and reads the steady clock for
 * timing searches. The level must be hosted first, since the map takes the terrain pointer when it
 * is made. makeDemoInfantryMap also sets the AI's global geometry, which has to precede the map's
 * construction.
 */
#include "DemoInfantryMap.h"

#include <chrono>

#include "AIPathFinding/BitImage.h"
#include "AIPathFinding/MapGeometry.h"
#include "Engine/Geom/ITerrain.h"

namespace halvo::test {

using namespace tovi::kov2;
using tovi::tw::LocalMap;

std::unique_ptr<LocalMap> makeDemoInfantryMap()
{
    tovi::tw::AI::setMapLevels(9, 32, 9);
    tovi::tw::AI::setMapScale(1.0f, 1.0f, 1.0f);
    return std::make_unique<LocalMap>("InfantryMap", geom::terrainBase, false, 1.2f, 40.0f, 0, 2, 9, 9);
}

void generateDemoInfantryMap(LocalMap& map)
{
    const float slices[2] = {0.5f, 1.5f};
    map.generate(tovi::tw::makeDiscFootprint(1.0f), {Vec2(100.0f, 100.0f), Vec2(400.0f, 400.0f)}, slices, 2,
                 tovi::tw::c_defaultGenerationFlags, true);
}

double SteadyAITimer::getElapsedTime()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace halvo::test
