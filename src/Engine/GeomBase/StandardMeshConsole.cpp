// The geometry module's console commands: the GeometryTemplate commands of
// standard mesh templates and the template scale, the Object.geometry
// commands of mesh instances, and the ParticleSystem, StandardMesh and
// Renderer settings.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Geom/IStandardMeshRenderer.h"
#include "Engine/GeomBase/GeomBaseConsole.h"
#include "Engine/GeomBase/GeomBaseSettings.h"
#include "Engine/GeomBase/IStandardMeshTemplate.h"
#include "Engine/GeomBase/StandardMeshShaderBuilder.h"
#include "Engine/Math/MathConsoleTypes.h"

namespace tovi::kov2 {

// The list is a local static, built on the first call, so the file-scope bindings below can
// register into it while globals are still being initialised, whatever order the source files come
// in.
ConsoleMethodList& geomBaseConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

namespace geom {

// Off while negative. A value n from 0 up makes StandardMeshInstance::chooseDraw pick collision
// level n for meshes that have collision levels: with 2 levels, 0 and 1 draw a level and 2 draws
// nothing. Meshes without collision levels keep their normal LODs.
int32_t drawCollisionLods = -1;
int32_t simplifyMeshes = 0;
bool forceSwSkinning = false;
float particleCullFactorScale = 1.0f;

namespace {
namespace standardMeshConsoleLocal {

ConsoleMethodList& methods() { return geomBaseConsoleMethods(); }


// The global is read when a command runs, not when the binding is built, so a renderer set after
// start-up is still found.
IStandardMeshRenderer* meshRenderer() { return standardMeshRenderer; }

// Looked up anew on each use, so a command acts on the template that is active when its line runs.
IStandardMeshTemplate* activeStandardMesh() { return activeTemplateAs<IStandardMeshTemplate>(); }

// setLodRange is always available and looks for the template itself.
void setLodRange(int lod1, float distance1, int lod2, float distance2, int lod3, float distance3)
{
    IStandardMeshTemplate* meshTemplate = activeStandardMesh();
    if (meshTemplate == nullptr)
        return;
    // The pairs are applied in the order given: if two of them name the same level, the later call
    // has the last word.
    meshTemplate->setLodDistance(static_cast<uint32_t>(lod1), distance1);
    meshTemplate->setLodDistance(static_cast<uint32_t>(lod2), distance2);
    meshTemplate->setLodDistance(static_cast<uint32_t>(lod3), distance3);
}

// Fixes the command list and the finder, so that a property needs just its name and accessors. The
// accessors may be member functions or, as with setMeshFile, free functions that take the template
// by reference.
template <class Get, class Set>
auto meshProperty(const char* name, Get get, Set set)
{
    return consoleInstanceProperty(methods(), name, &activeStandardMesh, get, set);
}

// The mesh is read from this name later: a line may not point it outside the working folder.
void setMeshFile(IStandardMeshTemplate& meshTemplate, const std::string& file)
{
    // An empty name skips the path check and is passed on as it is. A refused name never reaches
    // setFile, so the template keeps the file it had.
    if (file.empty() || isConsoleSafePath(file))
        meshTemplate.setFile(file);
    else
        refuseConsolePath("GeometryTemplate.file", file, "Engine\\GeomBase\\StandardMeshConsole", __LINE__);
}

// The skin is read from this name at the next load: the same rule as the mesh file.
void setSkinFile(ISkinnedMeshTemplate& meshTemplate, const std::string& name)
{
    // As in setMeshFile, a refusal leaves the template's current skin in place.
    if (name.empty() || isConsoleSafePath(name))
        meshTemplate.setSkin(name);
    else
        refuseConsolePath("GeometryTemplate.setSkin", name, "Engine\\GeomBase\\StandardMeshConsole", __LINE__);
}

// The bindings below carry no object name of their own; they belong to the scope object built
// before them. Globals in one file are built from top to bottom, so moving a binding past another
// ConsoleObjectScope line would change the object it is typed under.
ConsoleObjectScope s_templateScope("GeometryTemplate", c_fullAccess);
auto s_file = meshProperty("file", &IStandardMeshTemplate::getFile, &setMeshFile);
// The finder asks for ISkinnedMeshTemplate instead of the standard mesh interface, so this command
// depends on a different cast of the active template than its neighbours.
auto s_setSkin =
    consoleInstanceCommand(methods(), "setSkin", &activeTemplateAs<ISkinnedMeshTemplate>, &setSkinFile);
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
// Bound through IScalable, not IStandardMeshTemplate. StandardMeshInstance takes over its
// template's scale in its constructor.
auto s_templateScale =
    consoleInstanceProperty(methods(), "scale", &activeTemplateAs<IScalable>, &IScalable::getScale, &IScalable::setScale);

ConsoleObjectScope s_objectScope("Object", c_fullAccess);
auto s_geometryReload = consoleInstanceCommand(methods(), "geometry.reload",
                                               &activeObjectGeometryAs<IStandardMeshGeometry>,
                                               &IStandardMeshGeometry::reload);
// StandardMeshInstance::save writes lines that begin with Object.geometry.scale, so the scope name
// and this name must stay in step with that text.
auto s_geometryScale = consoleInstanceProperty(methods(), "geometry.scale", &activeObjectGeometryAs<IScalable>,
                                               &IScalable::getScale, &IScalable::setScale);

ConsoleObjectScope s_particleScope("ParticleSystem", c_fullAccess);
// Bound straight to the variable's address: the console reads and writes the global without an
// accessor in between.
auto s_cullFactorScale = consoleVariable(methods(), "cullFactorScale", &particleCullFactorScale);

ConsoleObjectScope s_standardMeshScope("StandardMesh", c_fullAccess);
auto s_lightmapEnable =
    consoleInstanceProperty(methods(), "lightmapEnable", &findStandardMeshShaderBuilder,
                            &IStandardMeshShaderBuilder::getLightmapEnabled, &IStandardMeshShaderBuilder::setLightmapEnabled);
auto s_loadLightmapPalette = consoleInstanceCommand(methods(), "loadLightmapPalette", &meshRenderer,
                                                    &IStandardMeshRenderer::loadLightmapPalette);
auto s_reloadLightmaps =
    consoleInstanceCommand(methods(), "reloadLightmaps", &meshRenderer, &IStandardMeshRenderer::reloadLightmaps);
auto s_enable = consoleInstanceProperty(methods(), "enable", &meshRenderer, &IStandardMeshRenderer::isEnabled,
                                        &IStandardMeshRenderer::setEnabled);
auto s_drawCollisionLods = consoleVariable(methods(), "drawCollisionLods", &drawCollisionLods);

// The one scope here opened with c_endUserAccess; a binding added under it gets a different access
// level from the others.
ConsoleObjectScope s_rendererScope("Renderer", c_endUserAccess);
auto s_simplifyMeshes = consoleVariable(methods(), "simplifyMeshes", &simplifyMeshes);
auto s_forceSwSkinning = consoleVariable(methods(), "forceSwSkinning", &forceSwSkinning);

} // namespace standardMeshConsoleLocal
} // namespace

} // namespace geom

} // namespace tovi::kov2
