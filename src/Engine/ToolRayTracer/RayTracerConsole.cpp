/*
 * Binds console commands and properties to the ray tracer through objects built during static
 * initialisation, which are all handed one shared method list. Two kinds of binding are used: the
 * generic instance helpers, which get the tracer through an accessor function, and a template for
 * the settings of the last light. The tracer, and for the light settings the light as well, is
 * looked up afresh on a call, so nothing here holds on to either. Range checks are left to the
 * tracer's setters; the bindings forward the value and drop the setter's answer.
 */
#include "Engine/ToolRayTracer/RayTracerConsole.h"

#include <string>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/ToolRayTracer/RayTracer.h"

namespace tovi::kov2 {

// A local static is built on the first ask. The bindings below ask during static initialisation,
// when the order between source files is not fixed, so a plain global list could be used before it
// exists.
ConsoleMethodList& rayTracerConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

namespace {

const char* const c_rayTracerConsoleSource = "Engine\\ToolRayTracer\\RayTracerConsole";

ConsoleMethodList& methods() { return rayTracerConsoleMethods(); }
// Handed to the bindings as a function, not as a value: they are built before engine start sets
// rayTracer, and a pointer read that early would stay null.
RayTracer* tracer() { return rayTracer; }

// A property of the last light. The binding is there while the tracer is;
// with no light it reads and sets nothing and says why.
template <class T>
class LightPropertyBinding final : public ConsoleCallBase<T, T> {
public:
    using Get = T (*)(const RayTracerLight&);
    using Set = void (*)(RayTracerLight&, const T&);

    LightPropertyBinding(const char* name, Get get, Set set)
        : ConsoleCallBase<T, T>(methods(), name, CMKProperty, true, 0), m_get(get), m_set(set)
    {
    }

private:
    bool checkActive() override { return rayTracer != nullptr; }

    // Serves both directions: an argument makes the call a set, none makes it a read. Null comes
    // back after a set and after a refusal; a read returns what storeResult gives.
    const void* invoke() override
    {
        this->m_hasResult = false;
        // Asked for on each call because light.create can move the vector's storage and changes
        // which light is last. After a second light.create these properties address the second
        // light and no longer the first.
        RayTracerLight* light = rayTracer != nullptr ? rayTracer->getLastLight() : nullptr;
        if (light == nullptr) {
            const std::string text =
                std::string("RayTracer.") + this->m_name + ": there is no light; RayTracer.light.create makes one";
            showConsoleError(text);
            DebugMessage(DTWarning, c_rayTracerConsoleSource, __LINE__) << text;
            return nullptr;
        }
        // "RayTracer.light.fov 5" arrives with one argument and ends here; "RayTracer.light.fov"
        // alone falls through to the read.
        if (this->m_argumentCount > 0) {
            m_set(*light, this->template arg<0>());
            return nullptr;
        }
        return this->storeResult([&] { return m_get(*light); });
    }

    // Plain function pointers, so the lambdas passed below must not capture anything.
    Get m_get;
    Set m_set;
};

// Stays above the bindings: objects of one source file are built from top to bottom, and the names
// below are given without the "RayTracer" part.
ConsoleObjectScope s_rayTracerScope("RayTracer", c_endUserAccess);

auto s_traceAllObjects =
    consoleInstanceCommand(methods(), "traceAllObjects", &tracer, [](RayTracer& t) { return t.traceAllObjects(); });
auto s_traceActiveObject =
    consoleInstanceCommand(methods(), "traceActiveObject", &tracer, [](RayTracer& t) { return t.traceActiveObject(); });
auto s_traceObject = consoleInstanceCommand(methods(), "traceObject", &tracer,
                                            [](RayTracer& t, const std::string& name) { return t.traceObject(name); });
auto s_addIgnoreObject = consoleInstanceCommand(methods(), "addIgnoreObject", &tracer,
                                                [](RayTracer& t, const std::string& name) { t.addIgnoreObject(name); });
// Unlike adding, removing hands an answer to the console: false means the name was not in the set.
auto s_removeIgnoreObject =
    consoleInstanceCommand(methods(), "removeIgnoreObject", &tracer,
                           [](RayTracer& t, const std::string& name) { return t.removeIgnoreObject(name); });
auto s_addIgnoreObjectTemplate =
    consoleInstanceCommand(methods(), "addIgnoreObjectTemplate", &tracer,
                           [](RayTracer& t, const std::string& name) { t.addIgnoreObjectTemplate(name); });
auto s_removeIgnoreObjectTemplate =
    consoleInstanceCommand(methods(), "removeIgnoreObjectTemplate", &tracer,
                           [](RayTracer& t, const std::string& name) { return t.removeIgnoreObjectTemplate(name); });
// init empties the lights, so light.create has to follow before the light.* properties work again.
auto s_init = consoleInstanceCommand(methods(), "init", &tracer, [](RayTracer& t) { t.init(); });
auto s_createLight = consoleInstanceCommand(methods(), "light.create", &tracer, [](RayTracer& t) { t.createLight(); });

// The lambda ignores the setter's bool. A refused value has already been reported by the setter
// and leaves the old one in place, which a read then shows.
auto s_ambientIntensity =
    consoleInstanceProperty(methods(), "ambientIntensity", &tracer, [](RayTracer& t) { return t.getAmbientIntensity(); },
                            [](RayTracer& t, float v) { t.setAmbientIntensity(v); });
auto s_onlyNearest = consoleInstanceProperty(methods(), "onlyNearest", &tracer,
                                             [](RayTracer& t) { return t.getOnlyNearest(); },
                                             [](RayTracer& t, bool v) { t.setOnlyNearest(v); });
auto s_startLightmap = consoleInstanceProperty(methods(), "startLightmap", &tracer,
                                               [](RayTracer& t) { return t.getStartLightmap(); },
                                               [](RayTracer& t, uint32_t v) { t.setStartLightmap(v); });
auto s_blockSize =
    consoleInstanceProperty(methods(), "blockSize", &tracer, [](RayTracer& t) { return t.getBlockSize(); },
                            [](RayTracer& t, uint32_t v) { t.setBlockSize(v); });
auto s_sampleOffset =
    consoleInstanceProperty(methods(), "sampleOffset", &tracer, [](RayTracer& t) { return t.getSampleOffset(); },
                            [](RayTracer& t, float v) { t.setSampleOffset(v); });
auto s_shadowsNearCamera = consoleInstanceProperty(methods(), "shadowsNearCamera", &tracer,
                                                   [](RayTracer& t) { return t.getShadowsNearCamera(); },
                                                   [](RayTracer& t, float v) { t.setShadowsNearCamera(v); });

LightPropertyBinding<Vec3> s_lightDirection(
    "light.direction", [](const RayTracerLight& l) { return l.direction; },
    [](RayTracerLight& l, const Vec3& v) { RayTracer::setLightDirection(l, v); });
LightPropertyBinding<float> s_lightIntensity(
    "light.intensity", [](const RayTracerLight& l) { return l.intensity; },
    [](RayTracerLight& l, const float& v) { RayTracer::setLightIntensity(l, v); });
LightPropertyBinding<float> s_lightShadowIntensity(
    "light.shadowIntensity", [](const RayTracerLight& l) { return l.shadowIntensity; },
    [](RayTracerLight& l, const float& v) { RayTracer::setLightShadowIntensity(l, v); });
// Both values of a bool are valid, so this setter and the next write the field directly instead of
// going through a checking function.
LightPropertyBinding<bool> s_lightSelfShadowing(
    "light.selfShadowing", [](const RayTracerLight& l) { return l.selfShadowing; },
    [](RayTracerLight& l, const bool& v) { l.selfShadowing = v; });
LightPropertyBinding<bool> s_lightObjectShadows(
    "light.objectShadows", [](const RayTracerLight& l) { return l.objectShadows; },
    [](RayTracerLight& l, const bool& v) { l.objectShadows = v; });
LightPropertyBinding<float> s_lightFov(
    "light.fov", [](const RayTracerLight& l) { return l.fov; },
    [](RayTracerLight& l, const float& v) { RayTracer::setLightFov(l, v); });
LightPropertyBinding<float> s_lightViewDistance(
    "light.viewDistance", [](const RayTracerLight& l) { return l.viewDistance; },
    [](RayTracerLight& l, const float& v) { RayTracer::setLightViewDistance(l, v); });
LightPropertyBinding<float> s_lightSoftness(
    "light.softness", [](const RayTracerLight& l) { return l.softness; },
    [](RayTracerLight& l, const float& v) { RayTracer::setLightSoftness(l, v); });

} // namespace

} // namespace tovi::kov2
