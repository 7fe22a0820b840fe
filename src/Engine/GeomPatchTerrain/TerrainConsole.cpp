/*
 * Registers the console names that read and change the terrain template, the live terrain and its
 * water. The work happens during static initialisation: the objects at the bottom put their
 * entries in one shared list, and a scope object stands ahead of the names that belong to it, so
 * their order matters. An entry holds a finder function instead of an object, because templates,
 * terrain and water come and go while the entries stay. The finders give null when their target is
 * absent. Settings baked into the water's vertex colours also rebuild those colours, while
 * settings of the shader builder are stored in the builder.
 */
#include "Engine/GeomPatchTerrain/TerrainConsole.h"

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomPatchTerrain/ITerrainTemplate.h"
#include "Engine/GeomPatchTerrain/PatchShaderBuilder.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/GeomPatchTerrain/WaterPatch.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/Rend/IShader.h"

namespace tovi::kov2 {

// The list is a function-local static, so it is built on the first call. Registrations that run
// during static initialisation therefore find it ready, whichever source file is initialised
// first, which a plain global could not promise.
ConsoleMethodList& patchTerrainConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

namespace geom {

namespace {

ConsoleMethodList& methods() { return patchTerrainConsoleMethods(); }

// Passed by address as the finder of the template properties, so the active template is looked up
// through the manager and not fixed at registration. Without a manager the result is null.
ITerrainTemplate* activeTerrainTemplate()
{
    return geometryTemplateManager != nullptr
               ? queryInterfaceAs<ITerrainTemplate>(geometryTemplateManager->getActiveTemplate())
               : nullptr;
}

// Narrows the active template to the patch terrain's own class. The class id is compared before
// the static_cast, because the cast itself checks nothing and another terrain template would be
// read with the wrong layout. Null means no template or one of another class.
PatchTerrainTemplate* activePatchTemplate()
{
    ITerrainTemplate* t = activeTerrainTemplate();
    return t != nullptr && t->getClassId() == PatchTerrainTemplate::c_classId ? static_cast<PatchTerrainTemplate*>(t)
                                                                               : nullptr;
}

ITerrain* liveTerrain()
{
    // The message does not replace the result: the null pointer is still returned after it, so
    // callers have to test it as liveWater does.
    if (terrainBase == nullptr)
        DebugMessage(DTAssert, "Engine\\GeomPatchTerrain\\Module", 59, "terrainBase") << "terrainBase is NULL!";
    return terrainBase;
}

// Goes through liveTerrain, so using a water setting with no terrain gives the same assert
// message. A terrain may also return null here, which leaves the setting without a target.
WaterPatch* liveWater()
{
    ITerrain* terrain = liveTerrain();
    return terrain != nullptr ? terrain->getWater() : nullptr;
}

// Finds the builder by its registered name and asks it for the settings interface. This path does
// not touch terrainBase, so the builder's settings under "Water" can be reached with no terrain
// alive, unlike those that use liveWater.
PatchShaderBuilder* waterBuilder()
{
    rend::ISubShaderBuilder* builder =
        rend::shaderManager != nullptr ? rend::shaderManager->getBuilder("PatchTerrain") : nullptr;
    return builder != nullptr
               ? static_cast<PatchShaderBuilder*>(static_cast<rend::ISubShaderBuilder*>(
                     builder->queryInterface(PatchShaderBuilder::c_iidSettings)))
               : nullptr;
}

// The height map is read from this name later: a line may not point it outside the working folder.
void setTerrainFile(ITerrainTemplate& terrainTemplate, const std::string& file)
{
    // An empty name is let through because it points at no file, so a line can clear the setting.
    // A refused path leaves the earlier file name in place.
    if (file.empty() || isConsoleSafePath(file))
        terrainTemplate.setFile(file);
    else
        refuseConsolePath("GeometryTemplate.file", file, "Engine\\GeomPatchTerrain\\TerrainConsole", __LINE__);
}

// Get and Set may be member functions of ITerrainTemplate or free functions that take the template
// first, which is how "file" can route its writes through setTerrainFile.
template <class Get, class Set>
auto templateProperty(const char* name, Get get, Set set)
{
    return consoleInstanceProperty(methods(), name, &activeTerrainTemplate, get, set);
}

// A water colour setting: stored, then every wet block is coloured again.
template <class T>
auto waterSetting(const char* name, T WaterPatch::*field)
{
    // Both lambdas capture the member pointer by value, since they are kept by the console
    // property after this function has returned.
    auto get = [field](WaterPatch& w) -> T { return w.*field; };
    auto set = [field](WaterPatch& w, const T& value) {
        // The field has to be stored before recolour runs, because the rebuild reads it again
        // through WaterPatch::vertexColour. In the other order the blocks would show the previous
        // value until the next change.
        w.*field = value;
        w.recolour();
    };
    return consoleInstanceProperty(methods(), name, &liveWater, get, set);
}

// Exposes the builder's field directly, with nothing run after a write. A field that needs a
// rebuild or a conversion when it changes must use a property with a setter instead.
template <class T>
auto builderVariable(const char* name, T PatchShaderBuilder::*field)
{
    return consoleInstanceVariable(methods(), name, &waterBuilder, field);
}

// Writes pass through normalisedDirection, so a later read gives the converted vector and not
// necessarily the numbers typed on the line.
auto builderDirection(const char* name, Vec2 PatchShaderBuilder::*field)
{
    auto get = [field](PatchShaderBuilder& b) { return b.*field; };
    auto set = [field](PatchShaderBuilder& b, const Vec2& v) { b.*field = PatchShaderBuilder::normalisedDirection(v); };
    return consoleInstanceProperty(methods(), name, &waterBuilder, get, set);
}

// The registrations below name only the property, not its object, so the scope has to be
// constructed first. Objects in one source file are initialised from top to bottom; an entry moved
// above its scope or below the next one would change owner.
ConsoleObjectScope s_templateScope("GeometryTemplate", c_fullAccess);
// The lambda has no explicit return type, so it returns a copy of the name although getName gives
// a reference.
auto s_name = consoleInstanceReadOnlyProperty(methods(), "name", &activeTerrainTemplate,
                                              [](ITerrainTemplate& t) { return t.getName(); });
// Uses setTerrainFile in place of the template's own setFile, so that the path check cannot be
// passed over from the console.
auto s_file = templateProperty("file", &ITerrainTemplate::getFile, &setTerrainFile);
auto s_materialMap = templateProperty("materialMap", &ITerrainTemplate::getMaterialMap, &ITerrainTemplate::setMaterialMap);
auto s_materialSize = templateProperty("materialSize", &ITerrainTemplate::getMaterialSize,
                                       &ITerrainTemplate::setMaterialSize);
auto s_texBaseName = templateProperty("texBaseName", &ITerrainTemplate::getTexBaseName, &ITerrainTemplate::setTexBaseName);
auto s_detailTexName = templateProperty("detailTexName", &ITerrainTemplate::getDetailTexName,
                                        &ITerrainTemplate::setDetailTexName);
auto s_detailTexScale = templateProperty("detailTexScale", &ITerrainTemplate::getDetailTexScale,
                                         &ITerrainTemplate::setDetailTexScale);
auto s_texOffsetX = templateProperty("texOffsetX", &ITerrainTemplate::getTexOffsetX, &ITerrainTemplate::setTexOffsetX);
auto s_texOffsetY = templateProperty("texOffsetY", &ITerrainTemplate::getTexOffsetY, &ITerrainTemplate::setTexOffsetY);
auto s_targetTriCount = templateProperty("targetTriCount", &ITerrainTemplate::getTargetTriCount,
                                         &ITerrainTemplate::setTargetTriCount);
auto s_worldSize = templateProperty("worldSize", &ITerrainTemplate::getWorldSize, &ITerrainTemplate::setWorldSize);
auto s_yScale = templateProperty("yScale", &ITerrainTemplate::getYScale, &ITerrainTemplate::setYScale);
auto s_waterLevel = templateProperty("waterLevel", &ITerrainTemplate::getWaterLevel, &ITerrainTemplate::setWaterLevel);
auto s_waveHeight = templateProperty("waveHeight", &ITerrainTemplate::getWaveHeight, &ITerrainTemplate::setWaveHeight);
auto s_waterTexName = templateProperty("waterTexName", &ITerrainTemplate::getWaterTexName,
                                       &ITerrainTemplate::setWaterTexName);
auto s_waterTexScale = templateProperty("waterTexScale", &ITerrainTemplate::getWaterTexScale,
                                        &ITerrainTemplate::setWaterTexScale);
auto s_seaFloorLevel = templateProperty("seaFloorLevel", &ITerrainTemplate::getSeaFloorLevel,
                                        &ITerrainTemplate::setSeaFloorLevel);
auto s_shadowPrecision = templateProperty("shadowPrecision", &ITerrainTemplate::getShadowPrecision,
                                          &ITerrainTemplate::setShadowPrecision);
// These two settings belong to PatchTerrainTemplate and not to the common interface, so they use
// the narrower finder and have no target while another kind of template is active.
auto s_lodDistance = consoleInstanceProperty(methods(), "lodDistance", &activePatchTemplate,
                                             &PatchTerrainTemplate::getLodDistance,
                                             &PatchTerrainTemplate::setLodDistance);
auto s_cullBackFaces = consoleInstanceProperty(methods(), "cullBackFaces", &activePatchTemplate,
                                               &PatchTerrainTemplate::getCullBackFaces,
                                               &PatchTerrainTemplate::setCullBackFaces);
// A command and not a property: it has no stored value, and calling it runs mergeLightmaps on the
// active template.
auto s_mergeLightmaps = consoleInstanceCommand(methods(), "mergeLightmaps", &activeTerrainTemplate,
                                               &ITerrainTemplate::mergeLightmaps);

ConsoleObjectScope s_terrainScope("Terrain", c_fullAccess);
// The terrain keeps a number while the console shows a bool. A stored 2 reads as true, and writing
// true stores 1, so reading and writing back does not keep the exact number.
auto s_debugRLEenabled = consoleInstanceProperty(
    methods(), "debugRLEenabled", &liveTerrain, [](ITerrain& t) { return t.getDebugRLEenabled() != 0; },
    [](ITerrain& t, bool on) { t.setDebugRLEenabled(on ? 1 : 0); });
// getShadowAmbient returns a pointer, so the getter dereferences it and hands the console a copy.
// Changes reach the terrain just through setShadowAmbient.
auto s_shadowAmbient = consoleInstanceProperty(
    methods(), "shadowAmbient", &liveTerrain, [](ITerrain& t) { return *t.getShadowAmbient(); },
    [](ITerrain& t, const Vec3& v) { t.setShadowAmbient(v); });
auto s_shadowBorderFadeTime = consoleInstanceProperty(methods(), "shadowBorderFadeTime", &liveTerrain,
                                                      &ITerrain::getShadowBorderFadeTime,
                                                      &ITerrain::setShadowBorderFadeTime);
auto s_shadowSamplingCullY = consoleInstanceProperty(methods(), "shadowSamplingCullY", &liveTerrain,
                                                     &ITerrain::getShadowSamplingCullY,
                                                     &ITerrain::setShadowSamplingCullY);
auto s_shadowStaticObjectsCullBox = consoleInstanceProperty(methods(), "shadowStaticObjectsCullBox", &liveTerrain,
                                                            &ITerrain::getShadowStaticObjectsCullBox,
                                                            &ITerrain::setShadowStaticObjectsCullBox);
auto s_textureLodFactor = consoleInstanceProperty(methods(), "textureLodFactor", &liveTerrain,
                                                  &ITerrain::getTextureLodFactor, &ITerrain::setTextureLodFactor);

// The names in this scope are spread over two targets: the first group acts on the live
// WaterPatch, the later ones on the shader builder. The finder given to an entry decides which.
ConsoleObjectScope s_waterScope("Water", c_fullAccess);
auto s_deepColor = waterSetting("deepColor", &WaterPatch::deepColor);
auto s_shallowColor = waterSetting("shallowColor", &WaterPatch::shallowColor);
// A second name for the field behind "shallowColor". Both read and write the same value, so when a
// script sets both, the later line wins.
auto s_color = waterSetting("Color", &WaterPatch::shallowColor);
auto s_waterAlphaDepth = waterSetting("waterAlphaDepth", &WaterPatch::waterAlphaDepth);
auto s_waterShallowAlpha = consoleInstanceProperty(
    methods(), "waterShallowAlpha", &liveWater,
    [](WaterPatch& w) { return static_cast<float>(w.waterShallowAlpha) / 255.0f; },
    [](WaterPatch& w, float v) {
        float scaled = v * 255.0f;
        // The negated comparison also catches NaN, which becomes 0 like negative input. Limiting
        // the value before the cast matters, because converting a float outside the integer's
        // range is undefined.
        w.waterShallowAlpha = !(scaled > 0.0f) ? 0 : scaled >= 255.0f ? 255 : static_cast<int32_t>(scaled);
        w.recolour();
    });
auto s_waterColorDepth = waterSetting("waterColorDepth", &WaterPatch::waterColorDepth);
// Needs no recolour: the flag is not part of the vertex colours, and WaterPatch::draw passes it to
// the builder each time it draws.
auto s_useATIWin98Fix = consoleInstanceVariable(methods(), "useATIWin98Fix", &liveWater, &WaterPatch::useATIWin98Fix);

auto s_specularStreakFactor = consoleInstanceProperty(methods(), "specularStreakFactor", &waterBuilder,
                                                      &PatchShaderBuilder::getSpecularStreakFactor,
                                                      &PatchShaderBuilder::setSpecularStreakFactor);
auto s_lightDirection = consoleInstanceProperty(methods(), "lightDirection", &waterBuilder,
                                                &PatchShaderBuilder::getLightDirection,
                                                &PatchShaderBuilder::setLightDirection);
auto s_tileLayer1 = builderVariable("tileLayer1", &PatchShaderBuilder::tileLayer1);
auto s_tileLayer2 = builderVariable("tileLayer2", &PatchShaderBuilder::tileLayer2);
auto s_tileNormalmap = builderVariable("tileNormalmap", &PatchShaderBuilder::tileNormalmap);
auto s_scrollLayer1 = builderVariable("scrollLayer1", &PatchShaderBuilder::scrollLayer1);
auto s_scrollLayer2 = builderVariable("scrollLayer2", &PatchShaderBuilder::scrollLayer2);
auto s_scrollNormalmap = builderVariable("scrollNormalmap", &PatchShaderBuilder::scrollNormalmap);
auto s_scrollDirection1 = builderDirection("scrollDirection1", &PatchShaderBuilder::scrollDirection1);
auto s_scrollDirection2 = builderDirection("scrollDirection2", &PatchShaderBuilder::scrollDirection2);
auto s_scrollDirectionNormalmap = builderDirection("scrollDirectionNormalmap",
                                                   &PatchShaderBuilder::scrollDirectionNormalmap);
auto s_specularEnable = consoleInstanceProperty(methods(), "specularEnable", &waterBuilder,
                                                &PatchShaderBuilder::getSpecularEnable,
                                                &PatchShaderBuilder::setSpecularEnable);
auto s_envMapEnable = builderVariable("envMapEnable", &PatchShaderBuilder::envMapEnable);
auto s_addBlendEnable = builderVariable("addBlendEnable", &PatchShaderBuilder::addBlendEnable);
auto s_sunSpecColor = builderVariable("sunSpecColor", &PatchShaderBuilder::sunSpecColor);
auto s_envmapColor = builderVariable("envmapColor", &PatchShaderBuilder::envmapColor);
// For the three texture names a read takes the field directly, but a write goes through the
// builder's set method, so these cannot be turned into plain builderVariable entries without
// dropping that call.
auto s_texLayer1 = consoleInstanceProperty(
    methods(), "texLayer1", &waterBuilder, [](PatchShaderBuilder& b) { return b.texLayer1; },
    [](PatchShaderBuilder& b, const std::string& name) { b.setTexLayer1(name); });
auto s_texLayer2 = consoleInstanceProperty(
    methods(), "texLayer2", &waterBuilder, [](PatchShaderBuilder& b) { return b.texLayer2; },
    [](PatchShaderBuilder& b, const std::string& name) { b.setTexLayer2(name); });
auto s_normalmap = consoleInstanceProperty(
    methods(), "normalmap", &waterBuilder, [](PatchShaderBuilder& b) { return b.normalmap; },
    [](PatchShaderBuilder& b, const std::string& name) { b.setNormalmap(name); });
auto s_renderMethod = consoleInstanceProperty(methods(), "renderMethod", &waterBuilder,
                                              &PatchShaderBuilder::getRenderMethod,
                                              &PatchShaderBuilder::setRenderMethod);

} // namespace

} // namespace geom

} // namespace tovi::kov2
