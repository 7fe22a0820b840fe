// The Sky, Cloud, Weather and WPart commands. Every binding of the module
// lives in this one file: their construction order is the order of the
// module's binding list.
#include "Engine/FxVisual/FxVisualConsole.h"

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/FxVisual/NewSky.h"
#include "Engine/FxVisual/NewWeather.h"
#include "Engine/Math/MathConsoleTypes.h"

namespace tovi::kov2 {

// The list is a function-local static, so it is built on the first call. The bindings below are
// constructed during static initialisation and each reaches the list through this function, so the
// first of them finds it ready. A plain global in another source file could still be unconstructed
// at that point.
ConsoleMethodList& fxVisualConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

namespace {

using fx::CloudLayer;
using fx::NewSky;
using fx::NewWeather;
using fx::WeatherEffect;

// Goes with refusal messages as the place they come from.
const char* const c_fxVisualConsoleSource = "Engine\\FxVisual\\FxVisualConsole";

ConsoleMethodList& methods() { return fxVisualConsoleMethods(); }

// The bindings are given this function and not a pointer, because they are constructed before
// anything here has asked for the sky. The three target functions below are handed over in the
// same way.
NewSky* skyTarget() { return fx::sky(); }
// Null both without a sky and when the sky has no current layer. The sky is tested first because
// getCurrentLayer is called through it.
CloudLayer* cloudTarget() { return fx::sky() != nullptr ? fx::sky()->getCurrentLayer() : nullptr; }
NewWeather* weatherTarget() { return fx::weather(); }
WeatherEffect* partTarget() { return fx::weather() != nullptr ? fx::weather()->current() : nullptr; }

// The lambda's first parameter is the target and the parameters after it are the command's
// arguments, so a command's signature is changed in its lambda alone. The return type is auto
// because it depends on the lambda's type.
template <class F>
auto skyCommand(const char* name, F fn)
{
    return consoleInstanceCommand(methods(), name, &skyTarget, fn);
}

template <class F>
auto cloudCommand(const char* name, F fn)
{
    return consoleInstanceCommand(methods(), name, &cloudTarget, fn);
}

// For values that must pass through the effect's own getter and setter. Use it rather than
// partField when a write has to run code in WeatherEffect.
template <class Get, class Set>
auto partProperty(const char* name, Get get, Set set)
{
    return consoleInstanceProperty(methods(), name, &partTarget, get, set);
}

// Binds the member itself: only a member pointer is passed, so no WeatherEffect setter runs on a
// write. The value type V is deduced from the member.
template <class V>
auto partField(const char* name, V WeatherEffect::*field)
{
    return consoleInstanceVariable(methods(), name, &partTarget, field);
}

// File names come from console lines: they stay in the working folder.
bool checkedPath(const char* command, const std::string& fileName)
{
    // An accepted path ends the test at once; otherwise refuseConsolePath runs and its result
    // becomes the answer. The __LINE__ is this line for every caller, so the command text is what
    // tells the refusals apart.
    return isConsoleSafePath(fileName) || refuseConsolePath(command, fileName, c_fxVisualConsoleSource, __LINE__);
}

// Values outside the blend factors become BMZero.
rend::BlendMode layerBlend(rend::BlendMode mode) { return rend::isBlendMode(mode) ? mode : rend::BMZero; }

// ---- Sky ----

ConsoleObjectScope s_skyScope("Sky", c_fullAccess);
// No binding names its console object: it belongs to the ConsoleObjectScope constructed last
// before it. Objects in one source file are constructed from top to bottom, so moving a line past
// a scope line moves the command to another object.
auto s_initSky = skyCommand("initSky", [](NewSky& s) { s.initSky(); });
auto s_addCloud = skyCommand("addCloud", [](NewSky& s) { s.addCloud(); });
auto s_getNClouds = skyCommand("getNClouds", [](NewSky& s) { return s.getCloudCount(); });
auto s_removeCloud = skyCommand("removeCloud", [](NewSky& s) { s.removeCloud(); });
auto s_removeAll = skyCommand("removeAll", [](NewSky& s) { s.removeAll(); });
auto s_closeSky = skyCommand("closeSky", [](NewSky& s) { s.closeSky(); });
auto s_setCloudFog = skyCommand("setCloudFog", [](NewSky& s, int fog) { s.setCloudFog(fog); });
auto s_changeOfsSkyHeight = skyCommand("changeOfsSkyHeight", [](NewSky& s, float v) { s.setSkyHeightOffset(v); });
auto s_changeOfsCloudDist = skyCommand("changeOfsCloudDist", [](NewSky& s, float v) { s.setCloudLayerDistance(v); });
auto s_changeOfsCloudHeight = skyCommand("changeOfsCloudHeight", [](NewSky& s, float v) { s.setTopCloudHeight(v); });
auto s_changeOfsRndTexPos =
    skyCommand("changeOfsRndTexPos", [](NewSky& s, float v) { s.setRandomTexturePositions(v); });
auto s_setRotAngle = skyCommand("setRotAngle", [](NewSky& s, float degrees) { s.setRotationAngle(degrees); });
// Returns nothing to the console in spite of its name: it asks the sky to select a layer.
auto s_getCloudbyName =
    skyCommand("getCloudbyName", [](NewSky& s, const std::string& name) { s.selectCloudByName(name); });
// The variable is not called s_setTexture because Cloud and WPart bind a "setTexture" too, and the
// C++ names share one namespace while the console names are kept apart by object.
auto s_setSkyTexture = skyCommand("setTexture", [](NewSky& s, const std::string& name) { s.setTextureName(name); });
auto s_skySaveAll = skyCommand("saveAll", [](NewSky& s, const std::string& fileName) {
    // The path is checked first, and the && keeps a refused name from reaching saveAll. The
    // command yields false if either step fails.
    return checkedPath("Sky.saveAll", fileName) && s.saveAll(fileName);
});
auto s_setSun = skyCommand("setSun", [](NewSky& s, const std::string& name) { s.setSun(name); });
auto s_setSunLightDirection =
    skyCommand("setSunLightDirection", [](NewSky& s) { s.setSunLightDirectionFromCamera(); });
// A property, so one console name both reads and writes the direction; setSunLightDirection above
// takes no argument.
auto s_sunLightDirectionVec = consoleInstanceProperty(
    methods(), "sunLightDirectionVec", &skyTarget, [](NewSky& s) { return s.getSunLightDirection(); },
    [](NewSky& s, const Vec3& direction) { s.setSunLightDirection(direction); });
auto s_setSkyTextures = skyCommand(
    "setSkyTextures", [](NewSky& s, const std::string& up, const std::string& down, const std::string& front,
                         const std::string& back, const std::string& left, const std::string& right) {
        // The order is up, down, front, back, left, right. All six are strings, so the compiler
        // would not notice two of them swapped.
        s.setSkyTextures({up, down, front, back, left, right});
    });

// ---- Cloud ----

ConsoleObjectScope s_cloudScope("Cloud", c_fullAccess);
// The name is stored as given; an empty or repeated one is not turned away here.
auto s_setName = cloudCommand("setName", [](CloudLayer& c, const std::string& name) { c.name = name; });
auto s_setSrcBlend =
    cloudCommand("setSrcBlend", [](CloudLayer& c, rend::BlendMode mode) { c.sourceBlend = layerBlend(mode); });
auto s_setDstBlend =
    cloudCommand("setDstBlend", [](CloudLayer& c, rend::BlendMode mode) { c.destinationBlend = layerBlend(mode); });
auto s_setTexScale = cloudCommand("setTexScale", [](CloudLayer& c, float scale) { c.setTextureScale(scale); });
// The speed is a Vec3 but only u and v come from the console: setSpeed with 0.1 and 0.05 stores
// (0.1, 0.05, 0), replacing whatever the third component held.
auto s_setSpeed = cloudCommand("setSpeed", [](CloudLayer& c, float u, float v) { c.speed = Vec3(u, v, 0.0f); });
auto s_setTexPos = cloudCommand("setTexPos", [](CloudLayer& c, float u, float v) { c.setTexturePosition(u, v); });
// A layer's look comes from the "Cloud" geometry template.
auto s_setCloudTexture = cloudCommand("setTexture", [](CloudLayer&, const std::string&) {});
auto s_setHeight = cloudCommand("setHeight", [](CloudLayer& c, float height) { c.height = height; });
// Reads the field directly, while setTexScale goes through setTextureScale.
auto s_getTexScale = cloudCommand("getTexScale", [](CloudLayer& c) { return c.textureScale; });

// ---- Weather ----

ConsoleObjectScope s_weatherScope("Weather", c_fullAccess);
// The Weather bindings have no helper of their own, so each passes the list and weatherTarget
// itself.
auto s_initWeather =
    consoleInstanceCommand(methods(), "initWeather", &weatherTarget, [](NewWeather& w) { w.initWeather(); });
auto s_removeLastWeather =
    consoleInstanceCommand(methods(), "removeLastWeather", &weatherTarget,
                           [](NewWeather& w) { w.removeLastWeather(); });
auto s_removeAllWeather =
    consoleInstanceCommand(methods(), "removeAllWeather", &weatherTarget, [](NewWeather& w) { w.removeAllWeather(); });
auto s_weatherSaveAll =
    consoleInstanceCommand(methods(), "saveAll", &weatherTarget, [](NewWeather& w, const std::string& fileName) {
        return checkedPath("Weather.saveAll", fileName) && w.saveAll(fileName);
    });
// Source and destination are both ints, so their order matters: the arguments 0, 1, 2.5 mean
// source 0, destination 1 and 2.5 seconds.
auto s_crossFade = consoleInstanceCommand(methods(), "crossFade", &weatherTarget,
                                          [](NewWeather& w, int source, int destination, float seconds) {
                                              w.crossFade(source, destination, seconds);
                                          });

// ---- WPart ----

ConsoleObjectScope s_partScope("WPart", c_fullAccess);
// The WPart bindings name no effect: they work on the one that is current in the weather store.
auto s_close = consoleInstanceCommand(methods(), "close", &partTarget, [](WeatherEffect& e) { e.close(); });
auto s_partRemoveAll =
    consoleInstanceCommand(methods(), "removeAll", &partTarget, [](WeatherEffect& e) { e.removeAll(); });
auto s_partSetTexture = consoleInstanceCommand(
    methods(), "setTexture", &partTarget,
    [](WeatherEffect& e, uint32_t slot, const std::string& name) { e.setTexture(slot, name); });
auto s_getTexture = consoleInstanceCommand(methods(), "getTexture", &partTarget,
                                           [](WeatherEffect& e, uint32_t slot) { return e.getTexture(slot); });
auto s_type = partProperty(
    "type", [](WeatherEffect& e) { return e.getType(); }, [](WeatherEffect& e, int type) { e.setType(type); });
auto s_radius = partProperty(
    "radius", [](WeatherEffect& e) { return e.getRadius(); }, [](WeatherEffect& e, float r) { e.setRadius(r); });
auto s_partSize = partField("partSize", &WeatherEffect::m_particleSize);
auto s_speed = partField("speed", &WeatherEffect::m_speed);
auto s_scale = partProperty(
    "scale", [](WeatherEffect& e) { return e.getScale(); }, [](WeatherEffect& e, const Vec3& s) { e.setScale(s); });
// Console names and member names are independent: fadeZ is m_fadeDepth, partSize is m_particleSize
// and centerAroundObject is m_objectToFollow. A member can be renamed without touching console
// lines, but a changed string breaks the lines that use it.
auto s_fadeZ = partField("fadeZ", &WeatherEffect::m_fadeDepth);
auto s_color = partProperty(
    "color", [](WeatherEffect& e) { return e.getColor(); }, [](WeatherEffect& e, const Vec4& c) { e.setColor(c); });
auto s_numParticles = partProperty(
    "numParticles", [](WeatherEffect& e) { return e.getParticleCount(); },
    [](WeatherEffect& e, int count) { e.setParticleCount(count); });
auto s_active = partField("active", &WeatherEffect::m_active);
auto s_random = partField("random", &WeatherEffect::m_random);
auto s_displacement = partField("displacement", &WeatherEffect::m_displacement);
auto s_acceleration = partField("acceleration", &WeatherEffect::m_acceleration);
auto s_fadeInValue = partProperty(
    "fadeInValue", [](WeatherEffect& e) { return e.getFadeInValue(); },
    [](WeatherEffect& e, float v) { e.setFadeInValue(v); });
auto s_pointSpriteMinSize = partProperty(
    "pointSpriteMinSize", [](WeatherEffect& e) { return e.getPointSpriteMinSize(); },
    [](WeatherEffect& e, float v) { e.setPointSpriteMinSize(v); });
auto s_pointSpriteMaxSize = partProperty(
    "pointSpriteMaxSize", [](WeatherEffect& e) { return e.getPointSpriteMaxSize(); },
    [](WeatherEffect& e, float v) { e.setPointSpriteMaxSize(v); });
auto s_centerAroundObject = partField("centerAroundObject", &WeatherEffect::m_objectToFollow);

} // namespace

} // namespace tovi::kov2
