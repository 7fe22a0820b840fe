// The GeometryTemplate commands of standard mesh templates.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/GeomBase/GeomBaseConsole.h"
#include "Engine/GeomBase/IStandardMeshTemplate.h"
#include "Engine/Math/MathConsoleTypes.h"

namespace tovi::kov2 {

ConsoleMethodList& geomBaseConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

namespace geom {

namespace {

ConsoleMethodList& methods() { return geomBaseConsoleMethods(); }

IStandardMeshTemplate* activeStandardMesh()
{
    return geometryTemplateManager != nullptr
               ? queryInterfaceAs<IStandardMeshTemplate>(geometryTemplateManager->getActiveTemplate())
               : nullptr;
}

// setLodRange is always available and looks for the template itself.
void setLodRange(int lod1, float distance1, int lod2, float distance2, int lod3, float distance3)
{
    IStandardMeshTemplate* meshTemplate = activeStandardMesh();
    if (meshTemplate == nullptr)
        return;
    meshTemplate->setLodDistance(static_cast<uint32_t>(lod1), distance1);
    meshTemplate->setLodDistance(static_cast<uint32_t>(lod2), distance2);
    meshTemplate->setLodDistance(static_cast<uint32_t>(lod3), distance3);
}

template <class Get, class Set>
auto meshProperty(const char* name, Get get, Set set)
{
    return consoleInstanceProperty(methods(), name, &activeStandardMesh, get, set);
}

ConsoleObjectScope s_templateScope("GeometryTemplate", c_fullAccess);
auto s_file = meshProperty("file", &IStandardMeshTemplate::getFile, &IStandardMeshTemplate::setFile);
auto s_lods = consoleInstanceReadOnlyProperty(methods(), "lods", &activeStandardMesh, &IStandardMeshTemplate::lods);
auto s_setLodRange = consoleCommand(methods(), "setLodRange", &setLodRange);
auto s_setLodDistance =
    consoleInstanceCommand(methods(), "setLodDistance", &activeStandardMesh, &IStandardMeshTemplate::setLodDistance);
auto s_getLodDistance =
    consoleInstanceCommand(methods(), "getLodDistance", &activeStandardMesh, &IStandardMeshTemplate::getLodDistance);
auto s_reload = consoleInstanceCommand(methods(), "reload", &activeStandardMesh, &IStandardMeshTemplate::reload);
auto s_textureFadeMaxDist = meshProperty("textureFadeMaxDist", &IStandardMeshTemplate::getTextureFadeMaxDist,
                                         &IStandardMeshTemplate::setTextureFadeMaxDist);
auto s_alphaLodDistance = meshProperty("alphaLodDistance", &IStandardMeshTemplate::getAlphaLodDistance,
                                       &IStandardMeshTemplate::setAlphaLodDistance);
auto s_alphaTestValue =
    meshProperty("alphaTestValue", &IStandardMeshTemplate::getAlphaTestValue, &IStandardMeshTemplate::setAlphaTestValue);
auto s_triangleSortLodDistance =
    meshProperty("triangleSortLodDistance", &IStandardMeshTemplate::getTriangleSortLodDistance,
                 &IStandardMeshTemplate::setTriangleSortLodDistance);
auto s_hasDynamicShadow = meshProperty("hasDynamicShadow", &IStandardMeshTemplate::getHasDynamicShadow,
                                       &IStandardMeshTemplate::setHasDynamicShadow);
auto s_shadowAmbient =
    meshProperty("shadowAmbient", &IStandardMeshTemplate::getShadowAmbient, &IStandardMeshTemplate::setShadowAmbient);
auto s_cullFactor =
    meshProperty("cullFactor", &IStandardMeshTemplate::getCullFactor, &IStandardMeshTemplate::setCullFactor);

} // namespace

} // namespace geom

} // namespace tovi::kov2
