/*
 * Registers three console properties that read and write settings of whichever terrain is current.
 * Each is given a lookup function instead of a template, so nothing here holds a template pointer
 * and the target is found through terrainBase.
 */
#include "Engine/GeomRoamTerrain/RoamConsole.h"

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomPatchTerrain/ITerrainTemplate.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/IGeometryInstance.h"

namespace tovi::kov2 {

ConsoleMethodList& roamTerrainConsoleMethods()
{
    // Built on the first call, so registrations that run during static initialisation find it
    // ready, in whatever order the source files are initialised.
    static ConsoleMethodList list;
    return list;
}

namespace geom {

namespace {

ConsoleMethodList& methods() { return roamTerrainConsoleMethods(); }

// The live terrain's own template, patch or ROAM; the null terrain has none.
ITerrainTemplate* liveTerrainTemplate()
{
    auto* geometry = queryInterfaceAs<IGeometryInstance>(terrainBase);
    return geometry != nullptr ? queryInterfaceAs<ITerrainTemplate>(geometry->getTemplate()) : nullptr;
}

// Defined ahead of the properties because statics within one source file initialise from top to
// bottom.
ConsoleObjectScope s_terrainScope("Terrain", c_fullAccess);
auto s_detailTexName = consoleInstanceProperty(methods(), "detailTexName", &liveTerrainTemplate,
                                               &ITerrainTemplate::getDetailTexName, &ITerrainTemplate::setDetailTexName);
auto s_detailTexScale = consoleInstanceProperty(methods(), "detailTexScale", &liveTerrainTemplate,
                                                &ITerrainTemplate::getDetailTexScale,
                                                &ITerrainTemplate::setDetailTexScale);
auto s_waterTexScale = consoleInstanceProperty(methods(), "waterTexScale", &liveTerrainTemplate,
                                               &ITerrainTemplate::getWaterTexScale, &ITerrainTemplate::setWaterTexScale);

} // namespace

} // namespace geom

} // namespace tovi::kov2
