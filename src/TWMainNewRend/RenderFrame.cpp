// The frame: its order of steps, the local players' views (each drawn by the
// registry of view passes) with frame interpolation between game steps, the
// world-space overlays and the screen passes.
#include <algorithm>
#include <cmath>

#include "AI/AIDebugRenderer.h"
#include "AI/AIMain.h"
#include "AITools/IAIDebugTool.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/FxVisual/NewSky.h"
#include "Engine/GeomBase/TreeRenderer.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetwork/NetworkStats.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/FrameScopes.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/ViewPass.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/IoFile/IFileManager.h"
#include "Platform/Platform.h"
#include "Platform/PlatformFile.h"
#include "Engine/RendMisc/LineRenderer.h"
#include "Engine/Tool/IToolBenchmark.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IPortalManager.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/FreeCamera.h"
#include "TWGame/Game.h"
#include "TWGame/TWPlayer.h"
#include "TWMenu/TWMenu.h"
#include "TWMainNewRend/MenuPreview.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/SoundSetup.h"
#include "TWMainNewRend/ToolManager.h"
#include "TWSpawnSystem/TWSpawnPointManager.h"
#include "WorldObjTemplTW/AreaObject.h"

namespace tovi::tw {

using namespace kov2;
using world::IObject;
using world::IObjectTemplate;
using world::IPlayer;
using world::ObjectFlagFilter;
using world::ObjectList;
using rend::FrameStateScope;
using rend::frameStatesBound;
using rend::States;

namespace {

constexpr const char* c_renderFrameSource = "TWMainNewRend\\RenderSetup";
// A value outside 0 and 1, the two states applyVerticalSync stores, so that its first call can
// tell "not read yet" from "off".
constexpr int c_vsyncUnread = 4711;
// Objects frame interpolation moves: both flags set, and found in the view.
constexpr uint32_t c_interpolatedFlags = 0x2000000 | 0x8;
// Shares the bit 0x2000000 with c_interpolatedFlags but lacks its 0x8, so saveStep and
// interpolatePlayerObjects test each object the query finds once more with hasFlags.
constexpr uint32_t c_viewQueryMask = 0x2000002;
constexpr uint32_t c_areaLineColour = 0xffff00;
// Bounds three things in drawAreaLines at once: the point count it accepts, the stack array it
// fills and the capacity its LineRenderer is made with.
constexpr uint32_t c_areaLineCapacity = 100;
constexpr uint32_t c_soundCircleSegments = 10;
constexpr const char* c_renderViewClass = "tovi.kov2.rend.RenderView.Standard";
// Direct3D values the frame's states take.
constexpr uint32_t c_frameFillWireframe = 2;
constexpr int32_t c_pausedGameState = 4;

// Gives null when there is no class manager or the view can't be created. Without a display mode
// the view keeps the aspect it was created with.
rend::IRenderView* makeRenderView(float viewDistance)
{
    if (classManager == nullptr)
        return nullptr;
    auto* view = static_cast<rend::IRenderView*>(
        classManager->createInstanceByName(c_renderViewClass, rend::IRenderView::c_iid, nullptr));
    if (view == nullptr)
        return nullptr;
    const rend::DisplayMode* mode = rend::renderer != nullptr ? rend::renderer->getDisplayMode() : nullptr;
    // The aspect is height over width, so 1024 x 768 gives 0.75 and not 1.33. The width test keeps
    // the division from running on zero.
    if (mode != nullptr && mode->width > 0)
        view->setAspect(float(mode->height) / float(mode->width));
    view->setFar(viewDistance);
    return view;
}

// The player's own object frame interpolation moves: the free camera's
// camera object, else the root of what it controls.
IObject* playerInterpolationRoot(IPlayer* player)
{
    IObject* vehicle = player->getVehicle();
    if (vehicle == nullptr)
        return nullptr;
    // For a free camera the object behind the player's camera is taken, not the root of the
    // vehicle. If the camera is missing or is no world object, an error is logged and the result
    // is null, which saveStep and interpolatePlayerObjects take as "no own object".
    if (!world::hasTemplateClass(vehicle, world::FreeCameraTemplate::c_classId))
        return getRootParent(vehicle);
    world::ICamera* camera = player->getCamera();
    IObject* object = camera != nullptr ? static_cast<IObject*>(camera->queryInterface(world::c_iidObject)) : nullptr;
    if (object == nullptr)
        DebugMessage(DTError, c_renderFrameSource, __LINE__) << "no comp for camera";
    return object;
}

// Null also when there is no player manager, so callers need a single test.
IPlayer* playerById(int id) { return world::playerManager != nullptr ? world::playerManager->getPlayerById(id) : nullptr; }

} // namespace

// The seat's camera, else the player's own free camera.
world::ICamera* viewCameraOf(IPlayer* player)
{
    if (player == nullptr)
        return nullptr;
    TWPlayer* game = TWPlayer::from(player);
    world::ICamera* source = player->getCamera();
    // A candidate is tried only while source is still null, so the first camera found wins: the
    // player's, then the camera object's, then the vehicle's. An object that does not answer
    // ICamera leaves source null and the next one gets its turn.
    for (IObject* object : {game != nullptr ? game->getCameraObject() : nullptr, player->getVehicle()})
        if (source == nullptr && object != nullptr)
            source = static_cast<world::ICamera*>(object->queryInterface(world::ICamera::c_iid));
    return source;
}

// Goes from the camera interface back to the object that carries it. Null when there is no player
// or no camera, or when the camera is not a world object.
IObject* viewCameraObjectOf(IPlayer* player)
{
    world::ICamera* camera = viewCameraOf(player);
    return camera != nullptr ? static_cast<IObject*>(camera->queryInterface(world::c_iidObject)) : nullptr;
}

namespace {

// While the fly-through benchmark runs, it has moved the world's camera
// object this frame, and the first local player's view is drawn from it
// rather than from the player's camera (which the server keeps placing).
IObject* toolBenchmarkCamera(IPlayer* player, const std::vector<int>& localPlayerIds)
{
    // Only the first id in localPlayerIds is flown; on a split screen the other players keep their
    // own cameras. A null result tells preparePlayerView to go on to the player's camera.
    if (toolBenchmark == nullptr || !toolBenchmark->isRunning() || world::objectManager == nullptr ||
        localPlayerIds.empty() || player->getId() != localPlayerIds.front())
        return nullptr;
    return world::objectManager->getCamera();
}

} // namespace

// Step times, step fractions, lateness and the time given to the view passes are all read through
// here. They have to come from one clock, or the fraction between two steps would compare
// unrelated times.
double RenderSetup::now() const { return m_clock ? m_clock() : io::getTime(); }

// ---- interpolation ----

void RenderSetup::saveStep()
{
    // Nothing is drawn headless, so there is nothing to interpolate.
    if (m_headless || !m_extrapolateFrame || m_frameInputs.localPlayerIds.empty())
        return;
    const double start = now();
    const float rate = m_frameInputs.inputTickRate > 0.0f ? m_frameInputs.inputTickRate : 30.0f;
    // With 2 input ticks at 30 per second the step ends 2/30, about 0.067 s, after start. A rate
    // of zero or below has been replaced by 30, which also keeps the division finite. The times
    // are set before the view is looked up, so they move on even when that fails.
    m_interpolation.setStepTimes(start, start + double(m_frameInputs.inputTicks) / double(rate));
    FRAME_SECTION(scope, "frameInterpolation_SaveStep");
    IPlayer* player = playerById(m_frameInputs.localPlayerIds.front());
    TWPlayer* game = player != nullptr ? TWPlayer::from(player) : nullptr;
    // The step before the first drawn frame makes the player's view as the
    // frame would.
    rend::IRenderView* view = game != nullptr ? ownRenderView(game) : nullptr;
    if (view == nullptr) {
        DebugMessage(DTError, c_renderFrameSource, __LINE__) << "no renderview";
        return;
    }
    // The query below should see what the frame will see, so the current view's field of view is
    // taken over as preparePlayerView does it, unless this view's is locked.
    if (rend::renderView != nullptr && !view->isFovLocked())
        view->setFov(rend::renderView->getFov());
    // The player's own object is left out of the loop and saved after it. That way it is saved
    // once, and also when it lies outside the frustum or lacks the flags.
    IObject* own = playerInterpolationRoot(player);
    if (world::objectManager != nullptr) {
        ObjectList objects;
        ObjectFlagFilter filter(c_viewQueryMask);
        world::objectManager->getVisibleObjects(*view->getFrustum(), objects, &filter, true, 0.0f);
        for (IObject* object : objects)
            if (object != own && object->hasFlags(c_interpolatedFlags))
                FrameInterpolation::saveObjectStep(object);
    }
    if (own != nullptr)
        FrameInterpolation::saveObjectStep(own);
}

// Picks its objects with the same query, filter and flags as saveStep, so a change to one
// selection belongs in the other too. t is the fraction of the step that has passed. Without a
// vehicle nothing is interpolated, not even the other objects in view.
void RenderSetup::interpolatePlayerObjects(IPlayer* player, rend::IRenderView* view, float t)
{
    if (player->getVehicle() == nullptr)
        return;
    FRAME_SECTION(scope, "frameInterpolation");
    IObject* own = playerInterpolationRoot(player);
    if (world::objectManager != nullptr) {
        ObjectList objects;
        ObjectFlagFilter filter(c_viewQueryMask);
        world::objectManager->getVisibleObjects(*view->getFrustum(), objects, &filter, true, 0.0f);
        for (IObject* object : objects)
            if (object != own && object->hasFlags(c_interpolatedFlags))
                m_interpolation.interpolateObject(object, t);
    }
    if (own != nullptr)
        m_interpolation.interpolateObject(own, t);
}

// ---- one player's view ----

rend::IRenderView* RenderSetup::ownRenderView(TWPlayer* game)
{
    // A view that could not be made leaves the player without one, so the next call tries again.
    // The local RefPtr ends with the block, which is why the view is read back from the player
    // afterwards.
    if (game->getRenderView() == nullptr && rend::renderer != nullptr) {
        RefPtr<rend::IRenderView> made(makeRenderView(m_viewDistance));
        game->setRenderView(made.get());
    }
    return game->getRenderView();
}

// Sets up the player's view in order: field of view, viewport, interpolated objects, camera, then
// the matrices of the render states. It leaves rend::renderView pointing at this view, so the
// caller has to put the former one back. The null returns come before any object is moved, so a
// failed call leaves no interpolation to undo.
rend::IRenderView* RenderSetup::preparePlayerView(IPlayer* player, rend::IRenderView* mainView, bool interpolate)
{
    TWPlayer* game = player != nullptr ? TWPlayer::from(player) : nullptr;
    if (game == nullptr || rend::renderer == nullptr)
        return nullptr;
    rend::IRenderView* view = ownRenderView(game);
    if (view == nullptr)
        return nullptr;
    rend::renderView = view;
    if (mainView != nullptr && mainView != view && !view->isFovLocked())
        view->setFov(mainView->getFov());
    const rend::DisplayMode* mode = rend::renderer->getDisplayMode();
    const float* rect = game->getViewportRect();
    // The rectangle holds fractions of the screen: x, y, width, height. On 1024 x 768, {0, 0.5, 1,
    // 0.5} gives 0, 384, 1024, 384, the lower half. The casts cut off parts of a pixel.
    const int32_t x = int32_t(rect[0] * float(mode->width)), y = int32_t(rect[1] * float(mode->height));
    const int32_t w = int32_t(rect[2] * float(mode->width)), h = int32_t(rect[3] * float(mode->height));
    view->setViewport(x, y, w, h);
    rend::renderer->setViewport(x, y, w, h);
    view->getFrustum();
    // Objects are moved before the camera is computed, so a camera that depends on one of them can
    // follow its interpolated place. The new camera is set further down, so the frustum that picks
    // the objects still rests on the view's previous camera matrix.
    if (interpolate && m_extrapolateFrame && !m_frameInputs.terrainEditorEnabled) {
        interpolatePlayerObjects(player, view, m_interpolation.stepFraction(now()));
    }
    // Starting from the view's present matrix means that a player without any camera source keeps
    // looking from where the view was.
    Mat4 camera = *view->getCameraMatrix();
    // A second look in one frame (dt 0) repeats the matrix of the first.
    world::ICamera* source = viewCameraOf(player);
    // The editor's camera comes before the benchmark's, and the benchmark's before the player's
    // own.
    if (m_frameInputs.terrainEditorEnabled) {
        camera = m_frameInputs.editorCamera;
    } else if (IObject* flown = toolBenchmarkCamera(player, m_frameInputs.localPlayerIds)) {
        camera = flown->getAbsoluteMatrix();
    } else if (source != nullptr &&
               source->computeCameraMatrix(interpolate ? m_frameInputs.tickLength : 0.0f, camera)) {
        // Only the player's camera is copied to the world's camera object. The benchmark's view is
        // read from that object, and the editor's camera leaves it alone.
        if (world::objectManager != nullptr && world::objectManager->getCamera() != nullptr)
            world::objectManager->getCamera()->setMatrix(camera);
    }
    view->setCameraMatrix(camera);
    if (frameStatesBound()) {
        States::setViewMatrix(*view->getViewMatrix());
        States::setProjectionMatrix(*view->getProjectionMatrix());
    }
    return view;
}

rend::ViewPassFrame RenderSetup::viewPassFrame(rend::IRenderView* view)
{
    // The sky's sun lights the view.
    if (fx::NewSky* sky = fx::sky())
        setSunVector(sky->getSunLightDirection());
    rend::ViewPassFrame frame;
    frame.view = view;
    frame.tickLength = m_frameInputs.tickLength;
    frame.now = now();
    // Copied after setSunVector has run, so the passes get this frame's sun and not the last
    // one's.
    frame.sunDirection = m_sunDirection;
    frame.ambientColor = m_ambientColor;
    frame.sunLight = m_sunLight;
    frame.drawSky = m_drawSky;
    frame.drawObjects = m_drawObjects;
    frame.drawOpaqueObjects = m_drawOpaqueObjects;
    frame.drawTransparentObjects = m_drawTransparentObjects;
    frame.drawTrees = m_drawTrees;
    frame.drawTerrain = m_drawTerrain;
    frame.drawTranslucent = m_drawTranslucent;
    frame.shadowsOn = m_frameInputs.shadowsOn;
    frame.showAIStats = m_frameInputs.showAIStats;
    world::IGame* game = m_frameInputs.game;
    frame.paused = game != nullptr && game->getGameState() == c_pausedGameState;
    return frame;
}

void RenderSetup::renderPlayerView(IPlayer* player, rend::IRenderView* mainView)
{
    rend::IRenderView* view = preparePlayerView(player, mainView, true);
    if (view == nullptr)
        return;
    const rend::ViewPassFrame frame = viewPassFrame(view);
    // The frame lives on this function's stack, so m_drawnFrame must not keep its address after
    // the draw. The former pointer is put back rather than null, so a view drawn from within
    // another view's passes leaves the outer frame in place.
    const rend::ViewPassFrame* outer = m_drawnFrame;
    m_drawnFrame = &frame;
    rend::viewPasses().draw(frame);
    m_drawnFrame = outer;
    // Undoes interpolatePlayerObjects. It has to run before the next player's view interpolates
    // the same objects, and before the game steps on from their positions.
    m_interpolation.restore();
}

void RenderSetup::renderLocalPlayers(rend::IRenderView* mainView)
{
    // The registry of passes is run from these views, so with m_drawObjects off no view is drawn
    // at all, sky and terrain included.
    if (!m_drawObjects)
        return;
    // Views are drawn in the order of the ids, and the last one stays in rend::renderView, where
    // renderWorld picks up the world camera.
    for (int id : m_frameInputs.localPlayerIds) {
        IPlayer* player = playerById(id);
        if (player == nullptr)
            break;
        renderPlayerView(player, mainView);
    }
}

// The editor draws one view whatever the number of local players. It borrows the first player's,
// and preparePlayerView puts editorCamera into it because terrainEditorEnabled is set.
void RenderSetup::renderEditorView(rend::IRenderView* mainView)
{
    if (!m_drawObjects || m_frameInputs.localPlayerIds.empty())
        return;
    if (IPlayer* player = playerById(m_frameInputs.localPlayerIds.front()))
        renderPlayerView(player, mainView);
}

// ---- debug lines ----

void RenderSetup::drawAreaLines()
{
    world::AreaObject* area = world::areaRenderLines() ? world::currentAreaObject() : nullptr;
    if (area == nullptr || rend::renderer == nullptr || m_frameInputs.localPlayerIds.empty())
        return;
    const std::vector<Vec2>& offsets = area->areaTemplate()->getLinePoints();
    // A line needs two points at least. The upper limit protects the fixed array below, so this
    // test must stay ahead of the copying loop.
    if (offsets.size() < 2 || offsets.size() > c_areaLineCapacity)
        return;
    // The outline is drawn as the first local player sees it, whether or not objects are drawn.
    rend::IRenderView* kept = rend::renderView;
    // With interpolate false no object is moved and the camera gets a time step of 0, so this
    // extra look neither needs a restore nor advances the camera a second time.
    if (preparePlayerView(playerById(m_frameInputs.localPlayerIds.front()), kept, false) == nullptr) {
        rend::renderView = kept;
        return;
    }
    if (!m_areaLines)
        m_areaLines = std::make_unique<rend::LineRenderer>(c_areaLineCapacity, false);
    const Vec3 origin = area->getAbsolutePosition();
    Vec3 points[c_areaLineCapacity];
    // The template's points are flat offsets whose second coordinate runs along world z. An area
    // at (10, 5, 20) with the offset (3, -2) gives (13, 5, 18); the height is the area's own for
    // the whole outline.
    for (size_t i = 0; i < offsets.size(); ++i)
        points[i] = Vec3(origin.x + offsets[i].x, origin.y, origin.z + offsets[i].y);
    m_areaLines->drawLineStrip(uint32_t(offsets.size()), points, c_areaLineColour);
    // Only the pointer goes back. The viewport and matrices preparePlayerView set stay in force
    // for what renderWorld draws next.
    rend::renderView = kept;
}

// Without a local player the tools are still drawn, with a null camera object.
void RenderSetup::drawTools()
{
    IPlayer* first = m_frameInputs.localPlayerIds.empty() ? nullptr : playerById(m_frameInputs.localPlayerIds.front());
    toolManager().draw(m_fonts.text(), viewCameraObjectOf(first));
}

void RenderSetup::drawAIDebugging()
{
    if (m_headless)
        return;
    IPlayer* first = m_frameInputs.localPlayerIds.empty() ? nullptr : playerById(m_frameInputs.localPlayerIds.front());
    // The two arrays belong together by index, so another tool needs an entry in both and a higher
    // loop bound.
    const bool on[] = {m_frameInputs.aiPathfindingDebugging, m_frameInputs.aiSensingDebugging};
    IAIDebugTool* const tools[] = {AI::getPathfindingDebugTool(), AI::getSensingDebugTool()};
    for (int i = 0; i < 2; ++i)
        if (on[i] && tools[i] != nullptr)
            inWorldSpace([&] {
                tools[i]->setPlayer(first);
                tools[i]->setActive(true);
                tools[i]->draw(m_fonts.text(), viewCameraObjectOf(first));
            });
    // The AI's debug texts, where the world camera sees their positions.
    AIMain* ai = m_frameInputs.showAIStats ? AIMain::getInstance() : nullptr;
    if (ai != nullptr && m_fonts.canDraw(OverlayFonts::OTAIStats))
        inWorldSpace([&] { ai->renderStatistics(*m_fonts.text(), 0); });
}

void RenderSetup::drawSoundObjects()
{
    if (m_frameInputs.sound == nullptr || rend::renderer == nullptr || m_headless)
        return;
    // The callback makes the circle renderer when the first circle arrives, so nothing is created
    // while no sound object is drawn.
    m_frameInputs.sound->drawSoundObjects([this](const Vec3& centre, float radius, uint32_t colour) {
        if (!m_soundCircles)
            m_soundCircles = std::make_unique<rend::CircleRenderer>(c_soundCircleSegments, true);
        m_soundCircles->drawCircle(Vec3(0.0f, 1.0f, 0.0f), centre, radius, colour);
    });
}

// Runs draw with the camera renderWorld saved last, so that positions in the world land where the
// finished picture shows them, although rend::renderView is the main view again by then. Without a
// view, draw still runs, with the states as they are. The view's own camera is put back
// afterwards.
template <class Draw>
void RenderSetup::inWorldSpace(Draw draw)
{
    if (rend::renderView == nullptr) {
        draw();
        return;
    }
    rend::IRenderView* view = rend::renderView;
    // Held by value, because setCameraMatrix on the next line replaces the matrix the view hands
    // out.
    const Mat4 kept = *view->getCameraMatrix();
    view->setCameraMatrix(m_interpolation.getWorldCamera());
    {
        FrameStateScope frame;
        if (frameStatesBound()) {
            States::setProjectionMatrix(*view->getProjectionMatrix());
            States::setViewMatrix(*view->getViewMatrix());
            States::setWorldMatrix(Mat4::identity());
        }
        draw();
    }
    view->setCameraMatrix(kept);
}

// ---- the frame ----

void RenderSetup::applyVerticalSync()
{
    // The first call only records the present state and so never changes the frame rate limit;
    // that takes a later switch.
    if (m_cachedVSync == c_vsyncUnread)
        m_cachedVSync = rend::renderer->getVSyncEnabled() ? 1 : 0;
    // In a window the cached state is left alone, so a switch made there is noticed on the first
    // full-screen frame.
    if (!m_fullScreen)
        return;
    const int current = rend::renderer->getVSyncEnabled() ? 1 : 0;
    if (current == m_cachedVSync)
        return;
    m_cachedVSync = current;
    // The limit belongs to the caller and may be absent. It is written only when the state
    // changes, so a value set elsewhere lasts until the next switch.
    if (m_frameInputs.frameRateLimit != nullptr)
        *m_frameInputs.frameRateLimit = current != 0 ? 60.0f : 100.0f;
}

void RenderSetup::renderWorld()
{
    // Kept because drawing a player's view replaces rend::renderView.
    rend::IRenderView* mainView = rend::renderView;
    // The sway clock runs with the rendered frames.
    if (geom::ITreeRenderer* trees = geom::theTreeRenderer())
        trees->addTime(m_frameInputs.frameTime);
    {
        FrameStateScope worldFrame;
        if (frameStatesBound()) {
            if (mainView != nullptr) {
                States::setProjectionMatrix(*mainView->getProjectionMatrix());
                States::setViewMatrix(*mainView->getViewMatrix());
            }
            for (uint32_t stage = 0; stage < rend::c_stateStages; ++stage)
                States::setTextureMipmapBias(stage, m_mipMapBias);
            if (m_wireframe)
                States::setFillMode(c_frameFillWireframe);
        }
        if (m_frameInputs.terrainEditorEnabled)
            renderEditorView(mainView);
        else
            renderLocalPlayers(mainView);
        // Fog goes off ahead of the tool, portal, area and sound drawings, so that distance does
        // not tint them.
        if (frameStatesBound())
            States::setFogEnable(false);
        drawTools();
        if (world::portalManager != nullptr)
            world::portalManager->drawDebug();
        drawAreaLines();
        drawSoundObjects();
        // rend::renderView is now the last player's view drawn, or still the main view if there
        // was none. Its camera serves inWorldSpace until the next call of renderWorld.
        if (rend::renderView != nullptr)
            m_interpolation.setWorldCamera(*rend::renderView->getCameraMatrix());
    }
    // renderFrame hands rend::renderView to the screen passes next, so it has to be the main view
    // again.
    rend::renderView = mainView;
}

void RenderSetup::drawStatistics()
{
    FRAME_SECTION(stats, "Stats");
    std::vector<PlacedText> texts;
    // While this is set, the texts of the two calls below are gathered in the local vector, so
    // that the columns can be laid out with all widths known.
    m_collectedTexts = &texts;
    if (m_frameInputs.showStats)
        drawRenderStatistics(m_frameInputs.frameTime);
    if (m_frameInputs.showStats || m_frameInputs.showFPS)
        drawFrameRate(m_frameInputs.frameTime);
    // Cleared before the loop below sends the same texts through drawText again, and before the
    // vector it points at goes away. The network and sound texts further down are therefore not
    // part of the column layout.
    m_collectedTexts = nullptr;
    if (fx::IFont* font = m_fonts.text(); font != nullptr && !texts.empty()) {
        layOutColumns(texts, [font](const std::string& text) { return int(font->getTextWidth(text)); },
                      int(font->getHeight()));
        for (const PlacedText& placed : texts)
            drawText(placed.x, placed.y, placed.text);
    }
    if (m_frameInputs.showNetGraph || m_frameInputs.showStats || m_showClientPredictionStatus)
        inWorldSpace([this] { drawNetworkStatistics(); });
    if (m_frameInputs.sound != nullptr)
        m_frameInputs.sound->drawSoundInfo([this](int x, int y, const std::string& text) { drawText(x, y, text); });
    // The fly-through benchmark's progress line and path, while it is active.
    if (toolBenchmark != nullptr && !m_headless)
        inWorldSpace([this] { toolBenchmark->draw(m_fonts.text(), nullptr); });
    drawAIDebugging();
    world::IGame* game = m_frameInputs.game;
    GameStatistics* server = statisticsOf(game);
    // What follows is for a hosting game only; a client or a missing game ends here.
    if (server == nullptr || !server->isHost())
        return;
    inWorldSpace([&] {
        server->drawDebugLines();
        // The spawn lines show once SpawnPointManager.createLines built them.
        if (world::TWSpawnPointManager* spawns = world::getSpawnPointManager(); spawns != nullptr && spawns->areLinesBuilt())
            spawns->drawDebug();
    });
}

void RenderSetup::finishFrame()
{
    FRAME_SECTION(end, "d3dStuffEnd");
    {
        FRAME_SECTION(endFrame, "d3dStuffEnd_EndFrame");
        rend::renderer->endFrame();
    }
    FRAME_SECTION(update, "d3dStuffEnd_Update");
    // The picture is taken after endFrame, when drawing is complete, and before present, after
    // which Direct3D need not keep the back buffer's content.
    m_screenshots.takeRequested();
    if (m_pumpMessages)
        m_pumpMessages();
    if (m_benchStats.enabled)
        m_benchStats.countFrame();
    // Tested last, so a device loss noted during any step above skips the present.
    if (!m_deviceLost)
        rend::renderer->present();
}

// Draws one frame, or returns true without drawing when there is nothing to show: headless, a
// movie frame drawn instead, a lost device, or a dedicated server without a menu. False is
// returned only when the device is found lost at beginFrame; endFrame and present are then
// skipped.
bool RenderSetup::renderFrame()
{
    m_loadProgress.finish();
    if (m_headless || rend::renderer == nullptr)
        return true;
    if (drawBinkFrame() || m_deviceLost)
        return true;
    if (m_frameInputs.dedicatedServer && !m_frameInputs.menuActive)
        return true;
    applyVerticalSync();
    if (m_extrapolateFrame)
        m_interpolation.noteLateness(now(), m_frameInputs.gameUpdateTime);

    const rend::DisplayMode* mode = rend::renderer->getDisplayMode();
    // The last frame may have left a single player's viewport, and a Direct3D clear reaches no
    // further than the viewport, so the whole screen is set first.
    rend::renderer->setViewport(0, 0, mode->width, mode->height);
    const bool spawnScreen = m_frameInputs.spawnScreenUp;
    // Alpha is forced to full: a fog colour of 0x336699 clears to 0xff336699. Behind the spawn
    // screen the clear is black.
    rend::renderer->clear(rend::CFTarget | rend::CFDepth, spawnScreen ? 0xff000000u : 0xff000000u | m_fogColor, 1.0f,
                          0);
    rend::renderer->beginFrame();
    if (m_deviceLost) {
        DebugMessage(DTError, c_renderFrameSource, __LINE__) << "lost at beginFrame, don't do any more renderingen, just return";
        return false;
    }
    // A menu frame replaces the world and its screen passes. The preview goes before the menu
    // host, and with useMenu off and no preview just the cleared screen is presented.
    if (m_frameInputs.menuActive || spawnScreen || m_frameInputs.menuPreview != nullptr) {
        FRAME_SECTION(menu, "Menu");
        if (m_frameInputs.menuPreview != nullptr)
            m_frameInputs.menuPreview->draw();
        else if (m_frameInputs.menuHost != nullptr && m_frameInputs.useMenu)
            m_frameInputs.menuHost->paint();
    } else {
        renderWorld();
        m_screenPasses.draw({rend::renderView, *this});
    }
    finishFrame();
    return true;
}

} // namespace tovi::tw
