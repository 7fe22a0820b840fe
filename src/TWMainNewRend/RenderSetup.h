/*
 * RenderSetup: the render side of the application object. Setup owns one
 * and reaches it through getRenderSetup(); the renderer.*, shadow.* and
 * game.viewDistance console commands read and write its settings:
 *
 *     RenderSetup& render = *theSetup->getRenderSetup();
 *     render.setViewDistance(400.0f);   // fog now 50..350
 *
 * A process that does not render draws its diagnostic texts into an
 * in-memory character screen (the headless window's text context) instead
 * of through a font.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"
#include "Engine/Rend/IBinkTexture.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/States.h"
#include "TWMainNewRend/BenchStats.h"
#include "TWMainNewRend/ConsoleBand.h"
#include "TWMainNewRend/FilmPlayer.h"
#include "TWMainNewRend/FrameInterpolation.h"
#include "TWMainNewRend/FramePass.h"
#include "TWMainNewRend/LoadProgress.h"
#include "TWMainNewRend/OverlayFonts.h"
#include "TWMainNewRend/OverlayState.h"
#include "TWMainNewRend/Screenshots.h"
#include "TWMainNewRend/VideoProfile.h"

namespace tovi::kov2::rend {
class CircleRenderer;
class IRenderView;
class LineRenderer;
class OverlayTexture;
class SimpleLineGraphD3D;
class VertexBlock;
} // namespace tovi::kov2::rend

namespace tovi::kov2::world {
class ICamera;
class IGame;
class IObject;
class IPlayer;
} // namespace tovi::kov2::world

namespace tovi::tw {

class GameStatistics;
class TWMenu;
class MenuPreview;
class NameTagDrawer;
class ShadowManager;
class SoundSetup;
class TWPlayer;

// What the application tells the frame about itself before each draw.
struct FrameInputs {
    // The game object of this frame; null between games.
    kov2::world::IGame* game = nullptr;
    std::vector<int> localPlayerIds;
    bool menuActive = false;
    // The menu file Menu.preview shows, drawn in the menu section; null for none.
    MenuPreview* menuPreview = nullptr;
    // The menu host, painted in the menu sections; null without menus.
    TWMenu* menuHost = nullptr;
    bool useMenu = true;
    bool spawnScreenUp = false;
    bool dedicatedServer = false;
    bool useHud = true;
    bool consoleShown = false;
    bool showFPS = false;
    bool showStats = false;
    bool showNetGraph = false;
    // game.showAIStats: the AI's debug drawing in each player's view.
    bool showAIStats = false;
    // The AI's debug tools' switches (Game.aiPathfindingDebuggingActive, aiSensingDebuggingActive).
    bool aiPathfindingDebugging = false;
    bool aiSensingDebugging = false;
    bool terrainEditorEnabled = false;
    // The terrain editor's status, mode and value texts; each shows only
    // while the editor marks it present.
    struct EditorText {
        std::string text;
        bool present = false;
    };
    EditorText editorStatus[3];
    // The terrain editor's camera, which the first local player's view takes while it runs.
    kov2::Mat4 editorCamera = kov2::Mat4::identity();
    bool shadowsOn = false;
    float tickLength = 1.0f / 30.0f;
    int inputTicks = 0;
    float inputTickRate = 30.0f;
    // The duration of the frame's game update, in seconds.
    float gameUpdateTime = 0.0f;
    // Seconds since the previous frame.
    float frameTime = 0.0f;
    // renderer.lockFps, which vertical sync changes in full screen.
    float* frameRateLimit = nullptr;
    // The sound options' volume in percent: films play at it.
    float soundVolume = 100.0f;
    // The application's name-tag drawer; null for none.
    NameTagDrawer* nameTags = nullptr;
    // The sound set-up whose debug views the frame draws; null for none.
    SoundSetup* sound = nullptr;
};

// The window system of a client that shows a window. Starts it when the
// environment names a display; false, after one Info line, when it names
// none or video does not start: the client then runs headless. A started
// client is full screen when the player last left the video page so (the
// registry value below is "1"), else windowed unless its video profile
// says otherwise.
bool startWindowSystem(class RenderSetup& render);
constexpr const char* c_fullScreenRegistryValue = "FullScreen";
// Hands the window system's events to the window and the input devices.
void pumpWindowSystem();
// The camera a player looks through: the one of his position, else his own
// free camera's or his vehicle's; null for none.
kov2::world::ICamera* viewCameraOf(kov2::world::IPlayer* player);
// That camera as a world object (what the editor tools are handed).
kov2::world::IObject* viewCameraObjectOf(kov2::world::IPlayer* player);

// The character screen of a process that does not render: rows 10 pixels
// apart, the closest the statistics' lines come, so that no two lines share
// a row; each character 7 pixels wide.
class TextScreen {
public:
    static constexpr int c_rowHeight = 10;
    static constexpr int c_charWidth = 7;

    void clear() { m_rows.clear(); }
    // Writes the text with its top-left corner at the pixel position.
    void drawText(int x, int y, const std::string& text);
    // The characters of one row ("" when nothing was drawn there).
    std::string row(int index) const;
    int rowCount() const { return int(m_rows.size()); }
    // Every non-empty row, trailing blanks removed, joined by line feeds.
    std::string text() const;

private:
    std::vector<std::string> m_rows;
};

// Two counters for ad-hoc debugging that the statistics show as
// "QXVtest1" and "QXVtest2"; no code keeps them.
extern int32_t qxvTest1;
extern int32_t qxvTest2;

class RenderSetup {
public:
    static constexpr int c_frameRingSize = FrameTimeRing::c_size;

    static constexpr uint32_t c_decalManagerClassId = kov2::world::c_classIdDecalManager;
    static constexpr uint32_t c_decalManagerIid = kov2::world::c_iidDecalManager;
    static constexpr uint32_t c_objectDrawerClassId = kov2::world::c_classIdObjectDrawer;

    explicit RenderSetup(bool headless);
    ~RenderSetup();
    RenderSetup(const RenderSetup&) = delete;
    RenderSetup& operator=(const RenderSetup&) = delete;
    // A process without graphics is never full screen and draws text-mode.
    void setHeadless(bool headless)
    {
        m_headless = headless;
        m_fullScreen = !headless;
    }
    bool isHeadless() const { return m_headless; }

    // Machine class and the video profile.
    int getMachineClass() const { return m_machineClass; }
    // Memory and clock of this machine, and the class they give.
    void detectMachineClass();
    // Turns a settings name ("Settings/Profile.con") into the file to read.
    using PathResolver = std::function<std::string(const std::string&)>;
    // Fills the mode from "Settings/Profile.con" and the Video.con of the
    // profile it names; false when either line is missing or bad.
    bool loadVideoProfile(const PathResolver& resolve, DisplayMode& mode);
    // The profile's mode, else 800 x 600 x 32 windowed unless full screen.
    DisplayMode chooseDisplayMode(const PathResolver& resolve);

    // The sky's sun vector (none yet: (0, 0.707, 0.707)) gives the sun
    // light's direction, negated and normalised.
    void setSunVector(const kov2::Vec3& sun);
    const kov2::Vec3& getSunDirection() const { return m_sunDirection; }
    // Light 0 of every lit pass: directional, white, along the sun direction.
    const kov2::rend::LightDesc& getSunLight() const { return m_sunLight; }
    // The default texture stages' mip filter: 0 (none) without a hardware
    // renderer, 2 (linear) with trilinear filtering on where the renderer
    // filters between levels, else 1 (point).
    uint32_t getMipFilter() const;

    // Engine objects made at start-up. The shadow manager keeps the colour
    // of the one it replaces.
    bool createShadowManager();
    ShadowManager* getShadowManager() const { return m_shadowManager.get(); }
    // True when the class registry made one.
    bool createDecalManager();
    kov2::IBase* getDecalManager() const { return m_decalManager.get(); }
    // Clears the live terrain, registers the patch terrain's sub-shader
    // builder and keeps the shader manager's "PatchTerrain" builder. True.
    bool createPatchShaderBuilder();
    kov2::rend::ISubShaderBuilder* getPatchShaderBuilder() const { return m_patchShaderBuilder.get(); }
    // Logs an Error when the class is missing; true either way.
    bool createObjectDrawer();
    kov2::IBase* getObjectDrawer() const { return m_objectDrawer.get(); }
    // While the device is lost no shadow manager exists.
    void setDeviceLost(bool lost);
    // Shutdown: the managers, the drawer and the fonts go.
    void release();

    // The fonts, the console's band and the load progress screen.
    OverlayFonts& fonts() { return m_fonts; }
    ConsoleBand& consoleBand() { return m_consoleBand; }
    LoadProgress& loadProgress() { return m_loadProgress; }
    // Films (see RenderFilm.cpp), played whole-screen one after the other:
    //
    //     render.playBink("Movies/intro.bik", 2.0f);  // keys end it after 2 s
    //
    // A ".bik" name is found through the ".ogv" file of the same base name.
    // Ignored without graphics and when the first queued film has the name.
    void playBink(const std::string& fileName, float minimumTime);
    // The film step at the start of each frame: true when it took the frame.
    bool drawBinkFrame();
    bool isPlayingBink() const;
    // The names queued, the playing film first.
    std::vector<std::string> getBinkQueue() const;
    // The whole-screen quad films are drawn with; null until the first film
    // frame, and again after a device loss or shutdown.
    kov2::rend::VertexBlock* getBinkVertexBlock() const;
    // Takes the window's key-pressed flag (tests set their own).
    std::function<bool()> m_takeKeyPressed;

    // Draws one frame (see RenderFrame.cpp); false only when the device was
    // found lost at its start.
    bool renderFrame();
    // Before a game update that consumes input ticks: the step's times and
    // every drawn object's matrix, which the next frames interpolate from.
    void saveStep();
    // The world as the player's camera sees it, in the player's viewport.
    void renderPlayerView(kov2::world::IPlayer* player, kov2::rend::IRenderView* mainView);
    // Every local player in list order; only while objects are drawn.
    void renderLocalPlayers(kov2::rend::IRenderView* mainView);
    // The first local player only (terrain editor).
    void renderEditorView(kov2::rend::IRenderView* mainView);
    // The step times, the objects moved for the view being drawn, and the
    // camera of the last view.
    FrameInterpolation& interpolation() { return m_interpolation; }
    // The player's camera view (made when missing) with its viewport and
    // camera matrix set; null without a renderer or a view. interpolate: the
    // view drawn this frame (objects move to the step, the camera advances);
    // otherwise a second look that repeats the camera.
    // The player's render view, made when it has none yet.
    kov2::rend::IRenderView* ownRenderView(TWPlayer* game);
    kov2::rend::IRenderView* preparePlayerView(kov2::world::IPlayer* player, kov2::rend::IRenderView* mainView,
                                               bool interpolate);
    // The current area object's outline while Object.renderLines is on.
    void drawAreaLines();
    // The active editor tools, with the first local player's camera.
    void drawTools();
    // The sound objects' debug circles in the world's space.
    void drawSoundObjects();
    FrameInputs& frameInputs() { return m_frameInputs; }
    // Where the frame reads the time (seconds); tests set their own.
    std::function<double()> m_clock;
    double now() const;
    // What the passes of the view read: the sky's sun taken, the switches,
    // the lighting and the frame's inputs.
    kov2::rend::ViewPassFrame viewPassFrame(kov2::rend::IRenderView* view);
    // The frame is the one this set-up is drawing its view with.
    bool drawsFrame(const kov2::rend::ViewPassFrame& frame) const { return m_drawnFrame == &frame; }

    // View settings.
    void setViewDistance(float distance);
    float getViewDistance() const { return m_viewDistance; }
    void setFogStart(float start);
    void setFogEnd(float end);
    float getFogStart() const { return m_fogStart; }
    float getFogEnd() const { return m_fogEnd; }
    void setFogColor(const kov2::Vec3& colour) { m_fogColor = packColor(colour); }
    kov2::Vec3 getFogColor() const { return unpackColor(m_fogColor); }
    uint32_t getFogColorPacked() const { return m_fogColor; }
    void setAmbientColor(const kov2::Vec3& colour) { m_ambientColor = packColor(colour); }
    kov2::Vec3 getAmbientColor() const { return unpackColor(m_ambientColor); }
    // A negative count is refused with a Warning and the old count kept.
    void setNumberOfShadows(int count);
    int getNumberOfShadows() const { return m_numberOfShadows; }
    void setFullScreen(bool fullScreen) { m_fullScreen = fullScreen && !m_headless; }
    bool getFullScreen() const { return m_fullScreen; }

    static uint32_t packColor(const kov2::Vec3& colour);
    static kov2::Vec3 unpackColor(uint32_t packed);

    // Texts: through the font when rendering, else onto the text screen at
    // (x + 13, y + 30).
    void drawText(int x, int y, const std::string& text);
    // A text of the statistics overlay at the place its line asks for.
    struct PlacedText {
        int x;
        int y;
        std::string text;
    };
    // Moves columns of texts (texts that share an x) right, keeping each
    // column's texts aligned, until no text runs into one to its right on
    // the same line; a column never moves left.
    static void layOutColumns(std::vector<PlacedText>& texts, const std::function<int(const std::string&)>& width,
                              int lineHeight);
    TextScreen& textScreen() { return m_textScreen; }
    // Appends the frame time to the ring and draws the six frame-rate texts.
    void drawFrameRate(float frameTime);
    // What drawFrameRate keeps of a frame when nothing shows its lines.
    void recordFrameTime(float frameTime);
    // The console's last 20 lines at x 8, y 30, 44, ... of the text screen.
    void drawTextModeConsole(const std::deque<std::string>& lines);
    // Rendering only (see RenderOverlays.cpp): the renderer's counters, the
    // process's memory, interpolation and file counts; the console's last
    // 20 lines, a line height apart; the frame-rate graph of
    // console.drawFpsGraph.
    void drawRenderStatistics(float frameTime);
    // The transport's rates: one line per connected player on a server, the
    // client's own lines and graphs on a client.
    void drawNetworkStatistics();
    // What the living local player's soldier stands on, when it is an object.
    static kov2::world::IObject* contactObject();
    // The game time line: a server counts down while time remains, else
    // shows the elapsed time against its limit; a client its game time.
    static std::string gameTimeText(bool server, double time, double limit);
    void drawConsole();
    // The statistics and frame rate, the network, sound, benchmark and AI
    // texts, and the host's debug lines, in that order.
    void drawStatistics();
    // In world space: each AI debug tool whose switch is on, given the first
    // local player and switched on, then the AI's statistics when shown.
    void drawAIDebugging();
    // While the terrain editor is on: its status at the bottom left, its
    // mode and value texts at the bottom right.
    void drawEditorStatus();
    void drawFrameRateGraph(float frameTime);
    kov2::rend::SimpleLineGraphD3D* getFrameRateGraph() const { return m_fpsGraph.get(); }
    // Appends the frame time and gives 1 / the ring's mean.
    float getAverageFrameRate(float frameTime);

    // What a redraw pumps; the application sets it.
    std::function<void()> m_pumpMessages;

    // Settings the console commands store and report.
    kov2::Vec3 m_sunColor{1.0f, 1.0f, 1.0f};
    kov2::Vec3 m_sunSpecColor{1.0f, 1.0f, 1.0f};
    kov2::Vec3 m_skyColor;
    bool m_vertexFogEnable = false;
    bool m_worldBorderFog = false;
    float m_mipMapBias = 0.0f;
    bool m_extrapolateFrame = true;
    bool m_drawObjects = true;
    bool m_drawTransparentObjects = true;
    bool m_drawOpaqueObjects = true;
    bool m_drawTrees = true;
    bool m_drawTerrain = true;
    bool m_drawTranslucent = true;
    bool m_drawSky = true;
    bool m_wireframe = false;
    bool m_useTrilinearFiltering = true;
    bool m_useDynamicEnvmap = true;
    uint32_t m_coverPlaneRemovalHeight = 150;
    // HALVO_BENCH_STATS set: a log line a second of the frames' counts.
    BenchStats m_benchStats;
    // The screenshot key's request and the running file number.
    Screenshots& screenshots() { return m_screenshots; }
    bool m_deviceLost = false;
    bool m_showClientPredictionStatus = false;
    bool m_drawFpsGraph = false;

private:
    void applyVerticalSync();
    void renderWorld();
    // While set, drawText collects the overlay's texts for layOutColumns.
    std::vector<PlacedText>* m_collectedTexts = nullptr;
    // Pieces of the render statistics: the allocation counts with their
    // window, and the local player's object and the physics averages.
    void drawAllocationStatistics();
    void drawServerConnections(GameStatistics& server);
    void drawPlayerStatistics(float frameTime);
    // The game's time, its players and the two debug counters.
    void drawGameStatistics();
    void finishFrame();
    void interpolatePlayerObjects(kov2::world::IPlayer* player, kov2::rend::IRenderView* view, float t);
    template <class Draw>
    void inWorldSpace(Draw draw);
    FrameInputs m_frameInputs;
    // The application's own passes of each player's view, in the registry.
    std::vector<kov2::rend::ViewPassRegistration> m_viewPasses;
    const kov2::rend::ViewPassFrame* m_drawnFrame = nullptr;
    // The passes over the whole screen after the views, in drawing order.
    FramePassList m_screenPasses;
    FrameInterpolation m_interpolation;
    int m_cachedVSync = 4711;
    std::unique_ptr<kov2::rend::LineRenderer> m_areaLines;
    std::unique_ptr<kov2::rend::CircleRenderer> m_soundCircles;

    bool m_headless;
    bool m_fullScreen;
    int m_machineClass = 1;
    float m_viewDistance = 500.0f;
    float m_fogStart = 75.0f;
    float m_fogEnd = 500.0f;
    uint32_t m_ambientColor = 0x00ffffff;
    uint32_t m_fogColor = 0x00ffffff;
    int m_numberOfShadows = 10;
    kov2::Vec3 m_sunDirection{0.0f, -0.70710677f, -0.70710677f};
    kov2::rend::LightDesc m_sunLight;

    std::unique_ptr<ShadowManager> m_shadowManager;
    kov2::Vec4 m_savedShadowColor;
    kov2::InterfacePtr<kov2::IBase> m_decalManager;
    kov2::InterfacePtr<kov2::IBase> m_objectDrawer;
    kov2::InterfacePtr<kov2::rend::ISubShaderBuilder> m_patchShaderBuilder;

    TextScreen m_textScreen;
    OverlayFonts m_fonts{*this};
    ConsoleBand m_consoleBand;
    std::unique_ptr<kov2::rend::SimpleLineGraphD3D> m_fpsGraph;
    FrameTimeRing m_frameTimes;
    OverlayCounters m_counters;

    Screenshots m_screenshots;
    FilmPlayer m_filmPlayer{*this};
    LoadProgress m_loadProgress{*this};
};

} // namespace tovi::tw
