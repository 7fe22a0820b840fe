// The commands that tune the picture: view distance and fog, colours of the
// sun and the sky, the draw switches, the shadow count and the gamma. They live on the
// render set-up and exist while the application object does.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/GeomBase/AnimatedMeshInstance.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/ShadowManager.h"
#include "TWMainNewRend/TWMainConsole.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/OptionsPages.h"

namespace tovi::tw {

namespace {
namespace gameConsoleRendererLocal {

using namespace kov2;

// Registers console rows as static objects: constructing s_viewDistance and its siblings ties a
// command name to code that finds an object and then reads, writes or calls it. The finders, such
// as renderSetup(), are passed by address and not called here, so registration does not need the
// application object. Statics in one source are constructed from top to bottom, and a
// ConsoleObjectScope stands ahead of the rows it names and gives an access level, so moving a row
// across a scope changes how it is reached.
RenderSetup* renderSetup() { return theSetup != nullptr ? theSetup->getRenderSetup() : nullptr; }
ShadowManager* shadowManager()
{
    // Goes through renderSetup() so that a missing application object and a missing render set-up
    // both end as null here, and the shadow rows need a single check.
    RenderSetup* render = renderSetup();
    return render != nullptr ? render->getShadowManager() : nullptr;
}

// A getter and setter of one render set-up member.
template <class T>
auto renderFlag(GameConsoleGroup group, const char* name, T RenderSetup::*member)
{
    // T is deduced from the member pointer, so the row takes the member's own type. A member
    // pointer cannot run a setter; a value whose change needs further work has to use
    // consoleInstanceProperty with an accessor instead.
    return consoleInstanceVariable(twMainConsoleMethods(group), name, &renderSetup, member);
}

// Shared by Renderer and Shadow: a negative count keeps the old one.
auto numberOfShadows(GameConsoleGroup group)
{
    // The group is the one thing that differs between the two callers. Both rows reach the same
    // RenderSetup, so a count set through Renderer is also the one that Shadow reads back.
    return consoleInstanceProperty(
        twMainConsoleMethods(group), "numberOfActiveShadows", &renderSetup,
        [](RenderSetup& r) { return r.getNumberOfShadows(); }, [](RenderSetup& r, int n) { r.setNumberOfShadows(n); });
}

// This scope covers viewDistance alone; the next scope follows directly after that row.
ConsoleObjectScope s_gameScope("Game", c_viewAccess);

// The getter reads the render set-up, while the setter prefers theSetup. Writing straight to the
// render set-up would change the distance without the application remembering a maximum.
auto s_viewDistance = consoleInstanceProperty(
    twMainConsoleMethods(GCGGameView), "viewDistance", &renderSetup,
    [](RenderSetup& r) { return r.getViewDistance(); }, [](RenderSetup& r, float d) {
        // Through the application: the first distance is remembered as the level's maximum.
        if (theSetup != nullptr)
            theSetup->setViewDistance(d);
        else
            r.setViewDistance(d);
    });

ConsoleObjectScope s_viewScope("Renderer", c_viewAccess);

// The fog switch is a bare flag, unlike the distances and the colour below, which pass through the
// accessors of RenderSetup.
auto s_vertexFogEnable = renderFlag(GCGRendererView, "vertexFogEnable", &RenderSetup::m_vertexFogEnable);
auto s_fogStart = consoleInstanceProperty(
    twMainConsoleMethods(GCGRendererView), "fogStart", &renderSetup, [](RenderSetup& r) { return r.getFogStart(); },
    [](RenderSetup& r, float v) { r.setFogStart(v); });
auto s_fogEnd = consoleInstanceProperty(
    twMainConsoleMethods(GCGRendererView), "fogEnd", &renderSetup, [](RenderSetup& r) { return r.getFogEnd(); },
    [](RenderSetup& r, float v) { r.setFogEnd(v); });
auto s_fogColorVec = consoleInstanceProperty(
    twMainConsoleMethods(GCGRendererView), "fogColorVec", &renderSetup,
    [](RenderSetup& r) { return r.getFogColor(); }, [](RenderSetup& r, const Vec3& c) { r.setFogColor(c); });
// From here to wireframe the rows are independent flags. Setting one leaves the others as they
// were, so turning drawObjects off does not alter the stored drawTrees or drawSky.
auto s_drawObjects = renderFlag(GCGRendererView, "drawObjects", &RenderSetup::m_drawObjects);
auto s_drawTransparent = renderFlag(GCGRendererView, "drawTransparentObjects", &RenderSetup::m_drawTransparentObjects);
auto s_drawOpaque = renderFlag(GCGRendererView, "drawOpaqueObjects", &RenderSetup::m_drawOpaqueObjects);
auto s_drawTrees = renderFlag(GCGRendererView, "drawTrees", &RenderSetup::m_drawTrees);
auto s_drawTerrain = renderFlag(GCGRendererView, "drawTerrain", &RenderSetup::m_drawTerrain);
auto s_drawTranslucent = renderFlag(GCGRendererView, "drawTranslucent", &RenderSetup::m_drawTranslucent);
auto s_drawSky = renderFlag(GCGRendererView, "drawSky", &RenderSetup::m_drawSky);
auto s_wireframe = renderFlag(GCGRendererView, "wireframe", &RenderSetup::m_wireframe);

// Takes the object name Renderer a second time, now with full access. The rows that follow also
// move to the group GCGRendererFull, so access level and group change together at this point.
ConsoleObjectScope s_fullScope("Renderer", c_fullAccess);

// The command raises a request flag and returns. No image exists yet when it is done, so a script
// cannot count on the picture in its next line.
auto s_createBackBufferImage = consoleInstanceCommand(twMainConsoleMethods(GCGRendererFull), "createBackBufferImage",
                                                      &renderSetup,
                                                      [](RenderSetup& r) { r.screenshots().m_request = true; });
// The refresh-rate choice is the display set-up's; every system here keeps it.
auto s_allowAllRefreshRates = consoleInstanceVariable(twMainConsoleMethods(GCGRendererFull), "allowAllRefreshRates",
                                                      &consoleClientShell, &ClientShell::m_allowAllRefreshRates);
// Uses the accessors and not a member pointer, so that RenderSetup learns of the change when it is
// made.
auto s_fullScreen = consoleInstanceProperty(
    twMainConsoleMethods(GCGRendererFull), "fullScreen", &renderSetup,
    [](RenderSetup& r) { return r.getFullScreen(); }, [](RenderSetup& r, bool on) { r.setFullScreen(on); });
// This flag belongs to the ClientShell, so its finder is consoleClientShell, which is null without
// theSetup.
auto s_useFrustumClipping = consoleInstanceVariable(twMainConsoleMethods(GCGRendererFull), "useFrustumClipping",
                                                    &consoleClientShell, &ClientShell::m_useFrustumClipping);
auto s_sunColor = renderFlag(GCGRendererFull, "sunColor", &RenderSetup::m_sunColor);
auto s_sunSpecColor = renderFlag(GCGRendererFull, "sunSpecColor", &RenderSetup::m_sunSpecColor);
auto s_skyColor = renderFlag(GCGRendererFull, "skyColor", &RenderSetup::m_skyColor);
// Despite its name this row works on the ambient colour. It is separate from skyColor above, which
// writes m_skyColor, and setting one does not set the other.
auto s_globalSkyColor = consoleInstanceProperty(
    twMainConsoleMethods(GCGRendererFull), "globalSkyColor", &renderSetup,
    [](RenderSetup& r) { return r.getAmbientColor(); }, [](RenderSetup& r, const Vec3& c) { r.setAmbientColor(c); });
auto s_useDynamicEnvmap = renderFlag(GCGRendererFull, "useDynamicEnvmap", &RenderSetup::m_useDynamicEnvmap);
// The member is unsigned but the console shows and takes an int. The casts carry the bits across:
// -1 is stored as 4294967295 and is read back as -1.
auto s_coverPlaneRemovalHeight = consoleInstanceProperty(
    twMainConsoleMethods(GCGRendererFull), "coverPlaneRemovalHeight", &renderSetup,
    [](RenderSetup& r) { return int(r.m_coverPlaneRemovalHeight); },
    [](RenderSetup& r, int h) { r.m_coverPlaneRemovalHeight = uint32_t(h); });
// First of the two registrations of numberOfActiveShadows; the other is s_shadowShadows under
// Shadow.
auto s_rendererShadows = numberOfShadows(GCGRendererFull);
auto s_useTrilinearFiltering =
    renderFlag(GCGRendererFull, "useTrilinearFiltering", &RenderSetup::m_useTrilinearFiltering);
auto s_playBink = consoleInstanceCommand(twMainConsoleMethods(GCGRendererFull), "playBink", &renderSetup,
                                         [](RenderSetup& r, const std::string& fileName, float seconds) {
                                             // The lambda's parameter types give the command its
                                             // arguments: a file name, then a number of seconds.
                                             r.playBink(fileName, seconds);
                                         });
// The hardware-skinned meshes' lighting: whether or not the application exists.
auto s_animatedMeshSunFactor = consoleCommand(twMainConsoleMethods(GCGRendererFull), "animatedMeshSunFactor",
                                              [](float factor) { geom::animatedMeshSunFactor = factor; });
// Needs no finder because the target is a global in geom. The value is therefore one setting for
// the whole program and not one per mesh.
auto s_animatedMeshSkyColor = consoleCommand(twMainConsoleMethods(GCGRendererFull), "animatedMeshSkyColor",
                                             [](const Vec3& colour) { geom::animatedMeshSkyColor = colour; });

ConsoleObjectScope s_shadowScope("Shadow", c_fullAccess);

// The colour has four components here, where the sky and fog rows take three. The finder is
// shadowManager, so this row depends on the shadow manager as well as on the render set-up.
auto s_shadowColor = consoleInstanceProperty(
    twMainConsoleMethods(GCGShadow), "shadowColor", &shadowManager,
    [](ShadowManager& m) { return m.getShadowColor(); }, [](ShadowManager& m, const Vec4& c) { m.setShadowColor(c); });
auto s_shadowShadows = numberOfShadows(GCGShadow);
auto s_cullEpsilon =
    consoleInstanceVariable(twMainConsoleMethods(GCGShadow), "cullEpsilon", &shadowManager, &ShadowManager::m_cullEpsilon);
// Shadows are always generated the fixed-function way here.
auto s_useFFPShadowGen = consoleInstanceProperty(
    twMainConsoleMethods(GCGShadow), "useFFPShadowGen", &renderSetup, [](RenderSetup&) { return true; },
    [](RenderSetup&, bool) {});
auto s_showBoundingVolumes = consoleInstanceVariable(twMainConsoleMethods(GCGShadow), "showBoundingVolumes",
                                                     &shadowManager, &ShadowManager::m_showBoundingVolumes);

// Third use of the name Renderer, this time for end users. A row placed below this line becomes
// open to them.
ConsoleObjectScope s_endUserScope("Renderer", c_endUserAccess);

auto s_extrapolateFrame = renderFlag(GCGRendererEndUser, "extrapolateFrame", &RenderSetup::m_extrapolateFrame);
// The console name and the member differ: lockFps reads and writes the frame rate limit of the
// ClientShell.
auto s_lockFps = consoleInstanceVariable(twMainConsoleMethods(GCGRendererEndUser), "lockFps", &consoleClientShell,
                                         &ClientShell::m_frameRateLimit);
auto s_mipMapBias = renderFlag(GCGRendererEndUser, "mipMapBias", &RenderSetup::m_mipMapBias);
// The menus' video options keep the gamma factor and hand it to the renderer.
VideoOptions* videoOptions()
{
    // Two links can be missing, the application object and the menus. Both are tested before use,
    // and a null result leaves gammaFactor with nothing to act on.
    MenuComponents* menus = theSetup != nullptr ? theSetup->clientShell().getMenuComponents() : nullptr;
    return menus != nullptr ? menus->videoOptions() : nullptr;
}
// Goes to the video options and not to RenderSetup, so that the value in the menus and the one in
// the renderer stay the same.
auto s_gammaFactor = consoleInstanceProperty(
    twMainConsoleMethods(GCGRendererEndUser), "gammaFactor", &videoOptions,
    [](VideoOptions& video) { return video.getGammaFactor(); },
    [](VideoOptions& video, float factor) { video.setGammaFactor(factor); });

} // namespace gameConsoleRendererLocal
} // namespace

} // namespace tovi::tw
