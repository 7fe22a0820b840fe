// The GeometryTemplate commands of tree templates, the Object.geometry
// commands of trees and the treeRenderer settings.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomBase/GeomBaseConsole.h"
#include "Engine/GeomBase/TreeMesh.h"
#include "Engine/GeomBase/TreeRenderer.h"
#include "Engine/Math/MathConsoleTypes.h"

namespace tovi::kov2::geom {

namespace {
namespace treeConsoleLocal {

const char* const c_treeConsoleSource = "Engine\\GeomBase\\TreeConsole";

// The bindings below call this from their own initialisers, so geomBaseConsoleMethods has to work
// during static initialisation.
ConsoleMethodList& methods() { return geomBaseConsoleMethods(); }

// Passed to the bindings by address, so they get a way to look up the current template and not a
// pointer fixed at start-up.
ITreeMeshTemplate* activeTree() { return activeTemplateAs<ITreeMeshTemplate>(); }

ITreeRenderer* trees() { return theTreeRenderer(); }

using T = ITreeMeshTemplate;
using R = ITreeRenderer;

// Get and Set are left open because a setter may be a method of the template or a free function
// that takes the template first, as setTreeFile does.
template <class Get, class Set>
auto treeProperty(const char* name, Get get, Set set)
{
    return consoleInstanceProperty(methods(), name, &activeTree, get, set);
}

template <class Get, class Set>
auto rendererProperty(const char* name, Get get, Set set)
{
    return consoleInstanceProperty(methods(), name, &trees, get, set);
}

// The mesh is read from this name later: a line may not point it outside the working folder.
void setTreeFile(T& treeTemplate, const std::string& file)
{
    // An empty name skips the path check and goes to setFile as it is. A refused path never
    // reaches the template, which keeps the name it had.
    if (file.empty() || isConsoleSafePath(file))
        treeTemplate.setFile(file);
    else
        refuseConsolePath("GeometryTemplate.file", file, c_treeConsoleSource, __LINE__);
}

// The current object's tree; a Warning naming the command when it has none.
ITreeMesh* objectTree(const char* command)
{
    ITreeMesh* tree = activeObjectGeometryAs<ITreeMesh>();
    if (tree == nullptr)
        DebugMessage(DTWarning, c_treeConsoleSource, __LINE__) << "Object." << command << ": the object is no tree";
    // Null is passed on after the warning, so callers must test the result before they use it.
    return tree;
}

void applySwayForce(float amount)
{
    if (ITreeMesh* tree = objectTree("geometry.applySwayForce"))
        tree->applySwayForce(amount);
}

// The two components of direction are world x and z (TreeMesh::push puts them there). A tree whose
// force is still running ignores this call, whereas geometry.applySwayForce starts the force
// again.
void applySway(const Vec2& direction, float amount)
{
    if (ITreeMesh* tree = objectTree("geometry.applySway"))
        tree->applySway(direction, amount);
}

// The bindings carry no object name; the scope defined before them supplies it. Static objects in
// one file are initialised in the order they are defined, so a binding moved past another scope
// would land under that object. swayEnable shows why this matters: it is bound under two scopes.
ConsoleObjectScope s_templateScope("GeometryTemplate", c_fullAccess);
auto s_file = treeProperty("file", &T::getFile, &setTreeFile);
auto s_alphaTestDistance = treeProperty("alphaTestDistance", &T::getAlphaTestDistance, &T::setAlphaTestDistance);
auto s_billboard = treeProperty("billboard", &T::getBillboard, &T::setBillboard);
auto s_billboardResolution =
    treeProperty("billboardResolution", &T::getBillboardResolution, &T::setBillboardResolution);
auto s_billboardDistance = treeProperty("billboardDistance", &T::getBillboardDistance, &T::setBillboardDistance);
auto s_color = treeProperty("color", &T::getColor, &T::setColor);
auto s_lightColor = treeProperty("lightColor", &T::getLightColor, &T::setLightColor);
auto s_shadowColor = treeProperty("shadowColor", &T::getShadowColor, &T::setShadowColor);
auto s_sunSpecColor = treeProperty("sunSpecColor", &T::getSunSpecColor, &T::setSunSpecColor);
auto s_specularPower = treeProperty("specularPower", &T::getSpecularPower, &T::setSpecularPower);
// Scripts must use this spelling. TreeMesh::updateLightGradient multiplies the crown radius by the
// factor, so a larger value stretches the light-to-shadow gradient.
auto s_gradiantFactor = treeProperty("gradiantFactor", &T::getGradiantFactor, &T::setGradiantFactor);
auto s_reload = consoleInstanceCommand(methods(), "reload", &activeTree, &T::reload);
auto s_swayDirection = treeProperty("swayDirection", &T::getSwayDirection, &T::setSwayDirection);
auto s_mergeable = treeProperty("mergeable", &T::getMergeable, &T::setMergeable);
auto s_shadowAmbient = treeProperty("shadowAmbient", &T::getShadowAmbient, &T::setShadowAmbient);
auto s_swayWindFactor = treeProperty("swayWindFactor", &T::getSwayWindFactor, &T::setSwayWindFactor);
// The script names carry the unit, the methods do not. Sway angles stay in degrees until
// TreeMesh::draw turns them into radians.
auto s_swayRange = treeProperty("swayRangeDegrees", &T::getSwayRange, &T::setSwayRange);
auto s_swayPeriod = treeProperty("swayPeriodSeconds", &T::getSwayPeriod, &T::setSwayPeriod);
auto s_swayForceRange = treeProperty("swayForceRangeDegrees", &T::getSwayForceRange, &T::setSwayForceRange);
auto s_swayForcePeriod = treeProperty("swayForcePeriodSeconds", &T::getSwayForcePeriod, &T::setSwayForcePeriod);
auto s_swayForceLength = treeProperty("swayForceLengthSeconds", &T::getSwayForceLength, &T::setSwayForceLength);
auto s_swayEnable = treeProperty("swayEnable", &T::getSwayEnable, &T::setSwayEnable);

ConsoleObjectScope s_objectScope("Object", c_fullAccess);
// Looks the tree up directly and not through objectTree, so that function's warning is not given
// here. The colour is held as bytes: 0.5 is stored as 127 and reads back as about 0.498.
auto s_geometryColor = consoleInstanceProperty(methods(), "geometry.color", &activeObjectGeometryAs<ITreeMesh>,
                                               &ITreeMesh::getColor, &ITreeMesh::setColor);
auto s_applySwayForce = consoleCommand(methods(), "geometry.applySwayForce", &applySwayForce);
auto s_applySway = consoleCommand(methods(), "geometry.applySway", &applySway);

ConsoleObjectScope s_rendererScope("TreeRenderer", c_fullAccess);
auto s_enable = rendererProperty("enable", &R::getEnable, &R::setEnable);
// Turns off just the sprite batches; TreeMesh::draw still draws trunk and foliage.
auto s_spritesEnable = rendererProperty("spritesEnable", &R::getSpritesEnable, &R::setSpritesEnable);
// A tree sways in the wind when both this switch and its template's swayEnable are on.
auto s_rendererSwayEnable = rendererProperty("swayEnable", &R::getSwayEnable, &R::setSwayEnable);
auto s_billboardDistanceScale =
    rendererProperty("billboardDistanceScale", &R::getBillboardDistanceScale, &R::setBillboardDistanceScale);
auto s_billboardFadeScale = rendererProperty("billboardFadeScale", &R::getBillboardFadeScale, &R::setBillboardFadeScale);
auto s_billboardPath = rendererProperty("billboardPath", &R::getBillboardPath, &R::setBillboardPath);
// TreeMesh::updateBillboardColor multiplies this in and stores the result, so an existing tree
// takes up a new value when that method next runs.
auto s_billboardLightScale =
    rendererProperty("billboardLightScale", &R::getBillboardLightScale, &R::setBillboardLightScale);
auto s_useNewBillboardFadeFunc =
    rendererProperty("useNewBillboardFadeFunc", &R::getUseNewBillboardFadeFunc, &R::setUseNewBillboardFadeFunc);
auto s_mipmapBias = rendererProperty("mipmapBias", &R::getMipmapBias, &R::setMipmapBias);
auto s_textureLodBias = rendererProperty("textureLodBias", &R::getTextureLodBias, &R::setTextureLodBias);

} // namespace treeConsoleLocal
} // namespace

} // namespace tovi::kov2::geom
