// The render set-up's settings, the video profile, the text-mode overlays
// and load progress, read back through the main console where a command
// exists.
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/LoadStat.h"
#include "Engine/Core/MemoryTracking.h"
#include "Engine/GeomBase/AnimatedMeshInstance.h"
#include "Engine/WorldPhysics/ResponsePhysics.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/ITextureManager.h"
#include "TWMainNewRend/WindowRenderer.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMainNewRend/RenderSetup.h"
#include "support/SetupFixture.h"

using namespace tovi::kov2;
using tovi::tw::DisplayMode;
using tovi::tw::RenderSetup;
using halvo::test::MessageCapture;

namespace {

using halvo::test::runQuiet;

// std::stof throws when the reply does not begin with a number, so a console error text fails the
// calling test instead of passing as a value.
float runFloat(const std::string& line) { return std::stof(runQuiet(line)); }

TEST(RenderSetupMachineClass, FollowsClockAndMemory)
{
    // The type is 64 bits wide because the 4096 MB row is 2^32 bytes, which would wrap to 0 in 32
    // bits.
    constexpr uint64_t mb = 1u << 20;
    // The rows sit on both sides of the limits. At 1381 MHz, 250 MB or more gives class 3, while
    // 249 MB gives class 1 even at 3000 MHz. With enough memory, 780 MHz is class 1, 781 to 1380
    // is class 2 and 1381 is class 3. A false first field gives class 1 whatever the other two
    // say.
    struct Case {
        bool valid;
        uint64_t memory;
        uint32_t mhz;
        int expected;
    } cases[] = {
        {true, 249 * mb, 3000, 1}, {true, 256 * mb, 780, 1},   {true, 256 * mb, 781, 2},
        {true, 256 * mb, 1380, 2}, {true, 256 * mb, 1381, 3},  {false, 4096 * mb, 3000, 1},
        {true, 250 * mb, 1381, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tovi::tw::machineClassFor(c.valid, c.memory, c.mhz), c.expected) << c.memory / mb << " MB, " << c.mhz;
}

TEST(RenderSetupVideoProfile, ParsesProfileAndModeLines)
{
    std::string name;
    // Lines that hold other commands are passed over, and quotes are dropped wherever they stand,
    // so "De"fault" comes out as Default.
    EXPECT_TRUE(tovi::tw::findProfileName("rem x\ngame.setProfile \"De\"fault\"\n", name));
    EXPECT_EQ(name, "Default");
    // The command must match in full: setProfil, one letter short, is not taken for setProfile.
    EXPECT_FALSE(tovi::tw::findProfileName("game.setProfil x\n\n", name));

    // A line counts only if all three numbers are there and in range. Width is accepted up to
    // 16384 and refused at 16385, 0 and below, or when it has too many digits for an int. Text
    // after the third number is ignored, and a bad line does not end the search: "a b c" is
    // skipped and the 320 200 8 below it is found.
    struct Case {
        const char* text;
        bool found;
        int width, height, bits;
    } cases[] = {
        {"game.setDisplayMode 1024 768 16\r\n", true, 1024, 768, 16},
        {"x\n  game.setDisplayMode 640 480 32 extra\n", true, 640, 480, 32},
        {"game.setDisplayMode 1024 768\n", false, 800, 600, 32},
        {"game.setDisplayMode a b c\ngame.setDisplayMode 320 200 8\n", true, 320, 200, 8},
        {"game.setDisplayMode 0 600 32\n", false, 800, 600, 32},
        {"game.setDisplayMode -5 600 32\n", false, 800, 600, 32},
        {"game.setDisplayMode 16385 600 32\n", false, 800, 600, 32},
        {"game.setDisplayMode 99999999999999 600 32\n", false, 800, 600, 32},
        {"game.setDisplayMode 16384 16384 32\n", true, 16384, 16384, 32},
    };
    for (const Case& c : cases) {
        // A new mode for each row starts at 800 x 600 x 32, so the rows that find nothing also
        // prove that a failed search leaves the caller's defaults untouched.
        DisplayMode mode;
        EXPECT_EQ(tovi::tw::findDisplayMode(c.text, mode), c.found) << c.text;
        EXPECT_EQ(mode.width, c.width) << c.text;
        EXPECT_EQ(mode.height, c.height) << c.text;
        EXPECT_EQ(mode.bits, c.bits) << c.text;
    }
}

TEST(RenderSetupLoadCounter, NeedsFourBytes)
{
    // The counter is little-endian: 0x78 comes first and lands in the lowest byte. The fifth byte,
    // 0xff, shows that anything after the first four is ignored.
    const uint8_t bytes[] = {0x78, 0x56, 0x34, 0x12, 0xff};
    EXPECT_EQ(tovi::tw::parseLoadCounter(bytes, 5), 0x12345678u);
    EXPECT_EQ(tovi::tw::parseLoadCounter(bytes, 4), 0x12345678u);
    // Too few bytes give 0, not a number made from the part that is there.
    EXPECT_EQ(tovi::tw::parseLoadCounter(bytes, 3), 0u);
    // The null pointer is checked apart from the length, which claims four bytes here.
    EXPECT_EQ(tovi::tw::parseLoadCounter(nullptr, 4), 0u);
}

TEST(RenderSetupView, ViewDistanceSetsFog)
{
    RenderSetup render(true);
    // The fog end is not simply the view distance: 200 gives fog from 50 to 200, but 400 gives 50
    // to 350.
    render.setViewDistance(200.0f);
    EXPECT_FLOAT_EQ(render.getFogStart(), 50.0f);
    EXPECT_FLOAT_EQ(render.getFogEnd(), 200.0f);
    render.setViewDistance(400.0f);
    EXPECT_FLOAT_EQ(render.getFogStart(), 50.0f);
    EXPECT_FLOAT_EQ(render.getFogEnd(), 350.0f);
}

TEST(RenderSetupText, FrameRateLinesInTextMode)
{
    RenderSetup render(true);
    // Fills all but one slot of the ring. The frame time given to drawFrameRate takes the last
    // one, so the average comes from 0.02 s samples alone: 1 / 0.02 = 50 frames a second, or 20 ms
    // a frame.
    for (int i = 0; i < RenderSetup::c_frameRingSize - 1; ++i)
        render.getAverageFrameRate(0.02f);
    render.drawFrameRate(0.02f);
    const tovi::tw::TextScreen& screen = render.textScreen();
    // (4, 4) lands at (17, 34), (4, 24) at (17, 54).
    std::string fps = screen.row(34 / tovi::tw::TextScreen::c_rowHeight);
    std::string msf = screen.row(54 / tovi::tw::TextScreen::c_rowHeight);
    EXPECT_NE(fps.find("FPS: 50.0"), std::string::npos) << fps;
    // Since the samples are all equal, both bracketed values match the average and the percentage
    // is 0.
    EXPECT_NE(fps.find("(50.0, 50.0, 0.0%)"), std::string::npos) << fps;
    // A character cell is 7 pixels wide, so x = 17 falls in column 17 / 7 = 2 by whole-number
    // division.
    EXPECT_EQ(fps.find("FPS"), size_t(17 / 7));
    EXPECT_NE(msf.find("MSF: 20.0"), std::string::npos) << msf;
    EXPECT_NE(msf.find("(20.0, 20.0, 0.0%)"), std::string::npos) << msf;
}

TEST(RenderSetupText, StatisticsCountWhatHappenedSinceTheLastDrawing)
{
    RenderSetup render(true);
    // The three values differ so that a mix-up would show. The members are not in the order of the
    // rows: the second, 3, is printed as CheckVecs and the third, 11, as CheckObjects.
    world::collisionStatistics = {7, 3, 11};
    // Five allocation calls before the first drawing, none after.
    for (int i = 0; i < 5; ++i)
        countedFree(countedMalloc(16));
    // Adds the same 30 pixels that move y = 4 to 34 in the frame rate test, then turns pixels into
    // a text row.
    auto row = [&render](int y) { return render.textScreen().row((y + 30) / tovi::tw::TextScreen::c_rowHeight); };
    // The screen is cleared first so that a row holds only the latest drawing, with no characters
    // left from a longer line before it.
    auto draw = [&render] {
        render.textScreen().clear();
        render.drawRenderStatistics(0.02f);
    };
    draw();
    EXPECT_NE(row(4).find("CollFaces: 7"), std::string::npos) << row(4);
    EXPECT_NE(row(40).find("CheckObjects: 11"), std::string::npos) << row(40);
    EXPECT_NE(row(60).find("CheckVecs: 3"), std::string::npos) << row(60);
    EXPECT_NE(row(4).find("Particles: "), std::string::npos) << row(4);
    EXPECT_NE(row(100).find("memPools:"), std::string::npos) << row(100);
    const std::string first = row(124);
    // This has to be an ASSERT, because the next check cuts the text at a fixed place. The label
    // starts at column 3 and is 13 characters long, so the number begins at 16. A shorter row
    // would make substr throw.
    ASSERT_EQ(first.find("Calls/frame: "), 3u) << first;
    // Takes the digits from column 16 up to the next space and looks for the same digits after
    // "Max: ".
    EXPECT_NE(first.find("Max: " + first.substr(16, first.find(' ', 16) - 16)), std::string::npos)
        << "the first drawing sets the maximum: " << first;
    draw();
    EXPECT_NE(row(4).find("CollFaces: 0"), std::string::npos) << "the counters start again: " << row(4);
    EXPECT_NE(row(124).find("Calls/frame: 0 Max: "), std::string::npos) << row(124);
    // No counted allocation happened between the two drawings, so the second one lowers the
    // minimum to 0 while the maximum stays.
    EXPECT_NE(row(124).find(" Min: 0"), std::string::npos) << row(124);
    // The window forgets its extremes after 101 drawings.
    for (int i = 2; i < 101; ++i)
        draw();
    // Two drawings came before the loop and it adds 99, which makes 101. The next one, the 102nd,
    // is the first to start from new extremes.
    EXPECT_EQ(row(124).find("Max: 0"), std::string::npos) << "the 101st still shows the first frame's: " << row(124);
    draw();
    EXPECT_NE(row(124).find("Calls/frame: 0 Max: 0 Min: 0"), std::string::npos) << row(124);
}

TEST(RenderSetupText, AMissingFontLogsOneErrorPerKindOfText)
{
    RenderSetup render(false);
    // The capture has to exist before the first drawing, since each message is logged only once
    // and would otherwise be missed.
    MessageCapture capture;
    // Three frames with two kinds of text would give six errors if the failure were not remembered
    // for each kind.
    for (int frame = 0; frame < 3; ++frame) {
        render.drawFrameRate(0.02f);
        EXPECT_FALSE(render.fonts().canDraw(tovi::tw::OverlayFonts::OTConsole));
    }
    EXPECT_EQ(render.textScreen().text(), "");
    // The whole list is compared, so a repeated message, a further one or a changed order fails
    // too.
    EXPECT_EQ(capture.texts(DTError), (std::vector<std::string>{"No text font: the frame rate is not drawn",
                                                                "No text font: the console is not drawn"}));
    // Text mode needs no font.
    render.setHeadless(true);
    EXPECT_TRUE(render.fonts().canDraw(tovi::tw::OverlayFonts::OTStatistics));
}

TEST(RenderSetupText, ScreenIgnoresPositionsOffIt)
{
    tovi::tw::TextScreen screen;
    // Positions left of the screen or far below it are dropped, not moved to the nearest cell. In
    // the last call x = 7 is column 1, which gives the one leading space in the result.
    screen.drawText(-1, 0, "a");
    screen.drawText(0, 1 << 30, "b");
    screen.drawText(7, 14, "cd");
    EXPECT_EQ(screen.text(), " cd\n");
}

// Adds a file system and a full set-up to the base fixture. m_files is declared before m_setup, so
// it is built first and destroyed last, and file access is in place for the whole life of the
// set-up.
class RenderSetupAppTest : public SetupTest {
protected:
    FileManagerScope m_files{new Win32FileSystem};
    AppSetup m_setup;
    RenderSetup& render() { return *m_setup.getRenderSetup(); }
};

// A process without rendering draws its statistics as text; a dedicated
// server's text reaches no window, so it is not formatted, while the frame
// times still feed the lobby's average frame rate.
TEST_F(RenderSetupAppTest, TextModeStatisticsOnlyWhereShown)
{
    render().setHeadless(true);
    m_setup.clientShell().m_showFPS = true;
    // Both passes share one set-up, so the ring and the text screen carry over from the first pass
    // to the second.
    for (bool dedicated : {false, true}) {
        m_setup.launchOptions().m_dedicated = dedicated;
        // Overwrites the ring with 0.1 s samples. Without this the second pass would still hold
        // the 0.02 s samples of the first, and the average would look right even if a dedicated
        // server had stopped feeding it.
        for (int i = 0; i < RenderSetup::c_frameRingSize; ++i)
            render().getAverageFrameRate(0.1f);
        // Removes the text of the first pass, which would otherwise be found in the dedicated one,
        // where none may appear.
        render().textScreen().clear();
        for (int i = 0; i < RenderSetup::c_frameRingSize - 1; ++i)
            m_setup.windowRenderer().drawTextModeStatistics(0.02f);
        const std::string text = render().textScreen().text();
        // Only the text depends on the dedicated switch. The average below must be 50 in both
        // passes, and a single 0.1 s sample left in the ring would already pull it outside the
        // 0.01 tolerance.
        EXPECT_EQ(text.find("FPS: 50.0") != std::string::npos, !dedicated) << dedicated << text;
        // The 199 frames and this one fill the ring, replacing every 0.1 s.
        EXPECT_NEAR(render().getAverageFrameRate(0.02f), 50.0f, 0.01f) << dedicated;
    }
}

TEST_F(RenderSetupAppTest, VideoProfileOrDefaultMode)
{
    // The mode is found in two steps: Profile.con names a profile, and that name picks the folder
    // under Settings/Profiles whose Video.con holds the display mode. The callback places both
    // names under the mod's folder.
    auto inMod = [](const std::string& name) { return "mods/Halvo/" + name; };
    m_dir.writeFile("mods/Halvo/Settings/Profile.con", "game.setProfile \"Player\"\n");
    m_dir.writeFile("mods/Halvo/Settings/Profiles/Player/Video.con", "game.setDisplayMode 1280 1024 16\n");
    render().setHeadless(true);
    DisplayMode mode = render().chooseDisplayMode(inMod);
    EXPECT_EQ(mode.width, 1280);
    EXPECT_EQ(mode.height, 1024);
    EXPECT_EQ(mode.bits, 16);
    EXPECT_TRUE(mode.windowed);

    // Each pair breaks one link of that chain: no profile name, a mode line without its bits, a
    // width over the 16384 limit, and a profile name with folder steps in it. The answer is the
    // complete default mode, never a mix of parsed and default numbers.
    struct Case {
        const char* profile;
        const char* video;
    } fallbacks[] = {
        {"nothing here\n", "game.setDisplayMode 1280 1024 16\n"},
        {"game.setProfile Player\n", "game.setDisplayMode 1280 1024\n"},
        {"game.setProfile Player\n", "game.setDisplayMode 100000 1024 16\n"},
        {"game.setProfile ../../Player\n", "game.setDisplayMode 1280 1024 16\n"},
    };
    for (const Case& c : fallbacks) {
        m_dir.writeFile("mods/Halvo/Settings/Profile.con", c.profile);
        m_dir.writeFile("mods/Halvo/Settings/Profiles/Player/Video.con", c.video);
        mode = render().chooseDisplayMode(inMod);
        EXPECT_EQ(mode.width, 800) << c.profile << c.video;
        EXPECT_EQ(mode.height, 600);
        EXPECT_EQ(mode.bits, 32);
    }
    // A mod folder without any settings files ends at the same default.
    mode = render().chooseDisplayMode([](const std::string& name) { return "mods/None/" + name; });
    EXPECT_EQ(mode.width, 800);
}

// The engine started again as a dedicated server starts it, with the null
// renderer as its renderer, for one test.
class HeadlessEngineScope {
public:
    HeadlessEngineScope()
    {
        // The modules must be down while the switch changes, because registering them again is
        // what brings the engine up with the chosen renderer. This expects the modules to be
        // registered already.
        tovi::kov2::shutdownEngineModules();
        rend::setHeadless(true);
        tovi::kov2::registerEngineModules();
    }
    // Goes through the same three steps with the switch off, so that the tests that follow find
    // the normal engine again.
    ~HeadlessEngineScope()
    {
        tovi::kov2::shutdownEngineModules();
        rend::setHeadless(false);
        tovi::kov2::registerEngineModules();
    }
};

// Uses no fixture, because a fixture's AppSetup would be built before the engine is restarted. The
// locals are destroyed in reverse order, so the set-up goes before the engine modules, and the
// working folder is left before the temporary directory is removed.
TEST(RenderSetupStartUp, RunsOnTheNullRenderer)
{
    halvo::test::TempDir dir;
    halvo::test::WorkingFolder folder(dir.path());
    HeadlessEngineScope engine;
    FileManagerScope files{new Win32FileSystem};
    AppSetup setup;
    MessageCapture capture;
    auto render = [&]() -> RenderSetup& { return *setup.getRenderSetup(); };
    setup.launchOptions().m_dedicated = true;
    render().setHeadless(true);
    // The steps below need a renderer, so a failure stops the test here. The first captured error
    // is printed as the reason, and the list is checked for being empty before it is indexed.
    ASSERT_TRUE(setup.windowRenderer().initRenderer()) << (capture.texts(DTError).empty() ? "" : capture.texts(DTError)[0]);
    render().createShadowManager();
    EXPECT_TRUE(render().createDecalManager());
    EXPECT_TRUE(render().createPatchShaderBuilder());
    render().createObjectDrawer();
    EXPECT_TRUE(capture.texts(DTError).empty());
    EXPECT_TRUE(capture.texts(DTAssert).empty());
    EXPECT_NE(render().getObjectDrawer(), nullptr);
    ASSERT_NE(render().getPatchShaderBuilder(), nullptr);
    EXPECT_EQ(render().getPatchShaderBuilder()->getName(), "PatchTerrain");
    ASSERT_NE(rend::shaderManager, nullptr);
    rend::ISubShaderBuilder* builder = rend::shaderManager->getBuilder("StandardMesh");
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->getName(), "StandardMesh");
    // It builds a material shader of any block.
    EXPECT_TRUE(builder->beginSubShader("a", "b"));
    RefPtr<rend::IShader> shader(builder->endSubShader());
    ASSERT_NE(shader.get(), nullptr);
    EXPECT_FALSE(shader->isTransparent());
    // Drops the shader now, well before the renderer is shut down at the end of the test.
    shader.reset();
    // The default sun vector (0, 0.707, 0.707), negated and normalised.
    EXPECT_NEAR(render().getSunDirection().y, -0.70710677f, 1e-6f);
    // The length of (0, 0.707, 0.707) is slightly under 1, so normalising gives 0.70710677 and not
    // 0.707. The tolerance of 1e-6 is fine enough to tell the two apart.
    EXPECT_NEAR(render().getSunDirection().z, -0.70710677f, 1e-6f);

    // The shadow manager starts transparent and keeps its colour across a lost device.
    EXPECT_EQ(runQuiet("shadow.shadowColor"), "0/0/0/0");
    EXPECT_EQ(runQuiet("shadow.cullEpsilon"), "0");
    EXPECT_EQ(runQuiet("shadow.showBoundingVolumes"), "1");
    // These values differ from the starting ones, so the readings after the lost device show which
    // were carried over and which began again.
    runQuiet("shadow.shadowColor 0.5/0.5/0.5/1");
    runQuiet("shadow.cullEpsilon 2");
    runQuiet("shadow.numberOfActiveShadows 3");
    // Losing the device destroys the shadow manager, and its console commands go with it, which is
    // why cullEpsilon is an unknown name until the device is back.
    render().setDeviceLost(true);
    EXPECT_EQ(render().getShadowManager(), nullptr);
    EXPECT_EQ(runQuiet("shadow.cullEpsilon"), "Unknown object or method!");
    render().setDeviceLost(false);
    // The manager is a new one that was given the old colour. The cull epsilon is not carried
    // over: it was set to 2 and is back at 0.
    EXPECT_EQ(runQuiet("shadow.shadowColor"), "0.5/0.5/0.5/1");
    EXPECT_EQ(runQuiet("shadow.cullEpsilon"), "0");
    // The set-up gives up what it holds while the renderer is still running; only then is the
    // renderer shut down.
    render().release();
    rend::renderer->shutdown();
}

TEST_F(RenderSetupAppTest, ScreenshotsStartAtTheFirstFreeNumber)
{
    for (int n = 0; n < 5; ++n)
        m_dir.writeFile("ScreenShots/ScreenShot" + std::to_string(n) + ".tga", "x");
    // Leaves 5 as a gap between 4 and 6. The search stops at the first gap and does not go on to
    // one past the highest number.
    m_dir.writeFile("ScreenShots/ScreenShot6.tga", "x");
    render().screenshots().findFirstFree();
    EXPECT_EQ(render().screenshots().m_number, 5);
    // Without a device renderer the request is skipped and the number kept.
    EXPECT_FALSE(render().screenshots().take());
    EXPECT_EQ(render().screenshots().m_number, 5);
}

TEST_F(RenderSetupAppTest, FontsLoadOnlyWhenRenderingAndSayWhatFailed)
{
    MessageCapture capture;
    render().setHeadless(true);
    // Having nothing to load counts as success, so callers must still expect a null font when
    // headless.
    EXPECT_TRUE(render().fonts().load());
    EXPECT_EQ(render().fonts().text(), nullptr);
    render().setHeadless(false);
    ASSERT_NE(rend::textureManager, nullptr);
    // Sets a known state before loading, so the check further down can show that mipmaps are on
    // again, or still on, after the fonts are made.
    rend::textureManager->setMipmaps(true);
    // No font file in this folder: both fonts exist, unloaded, an Error each.
    EXPECT_TRUE(render().fonts().load());
    // A missing font file does not make load() fail. The result is two separate font objects, and
    // because both use the same file name the same error appears twice.
    EXPECT_NE(render().fonts().text(), nullptr);
    EXPECT_NE(render().fonts().second(), nullptr);
    EXPECT_NE(render().fonts().text(), render().fonts().second());
    EXPECT_EQ(capture.texts(DTError), (std::vector<std::string>{"Failed to load font \"font/Halvo.font\", aborting.",
                                                                "Failed to load font \"font/Halvo.font\", aborting."}));
    EXPECT_TRUE(rend::textureManager->getMipmaps());
    render().release();
    EXPECT_EQ(render().fonts().text(), nullptr);
}

TEST_F(RenderSetupAppTest, FogCommandsKeepTheirOrder)
{
    EXPECT_FLOAT_EQ(runFloat("game.viewDistance"), 500.0f);
    EXPECT_FLOAT_EQ(runFloat("renderer.fogStart"), 75.0f);
    EXPECT_FLOAT_EQ(runFloat("renderer.fogEnd"), 500.0f);
    // A start at or past the end is refused and the old value kept: with the end at 500, both 600
    // and 500 leave the start at 75.
    runQuiet("renderer.fogStart 600");
    EXPECT_FLOAT_EQ(runFloat("renderer.fogStart"), 75.0f);
    runQuiet("renderer.fogStart 500");
    EXPECT_FLOAT_EQ(runFloat("renderer.fogStart"), 75.0f);
    // Once the end is 400, a start of 450 is refused, though it would have passed against the
    // earlier 500. The check uses the current end.
    runQuiet("renderer.fogEnd 400");
    runQuiet("renderer.fogStart 450");
    EXPECT_FLOAT_EQ(runFloat("renderer.fogStart"), 75.0f);
    runQuiet("renderer.fogStart 100");
    // Setting the end is not checked against the start: 50 is taken while the start stays at 100.
    runQuiet("renderer.fogEnd 50");
    EXPECT_FLOAT_EQ(runFloat("renderer.fogStart"), 100.0f);
    EXPECT_FLOAT_EQ(runFloat("renderer.fogEnd"), 50.0f);
    // A new view distance replaces both fog values, whatever was set by hand before.
    runQuiet("game.viewDistance 400");
    EXPECT_FLOAT_EQ(runFloat("renderer.fogStart"), 50.0f);
    EXPECT_FLOAT_EQ(runFloat("renderer.fogEnd"), 350.0f);
}

TEST_F(RenderSetupAppTest, ColoursPackToBytes)
{
    // 0.5 x 255 = 127.5 is cut to 127, which is 0x7f. The colour is read back as 127/255, about
    // 0.498, so the stored colour is the rounded one and not the 0.5 that was given.
    runQuiet("renderer.fogColorVec 0.5/0.5/0.5");
    EXPECT_EQ(render().getFogColorPacked(), 0x007f7f7fu);
    EXPECT_FLOAT_EQ(render().getFogColor().x, 127.0f / 255.0f);
    EXPECT_EQ(runQuiet("renderer.fogColorVec"), runQuiet("renderer.fogColorVec"));
    render().setAmbientColor(Vec3(1.0f, 0.0f, 2.0f));
    // 2 × 255 = 510 keeps its low byte.
    EXPECT_EQ(RenderSetup::packColor(Vec3(1.0f, 0.0f, 2.0f)), 0x00ff00feu);
    // Only the z byte is compared: values far outside the range of an int in x and y must not
    // spill into it.
    EXPECT_EQ(RenderSetup::packColor(Vec3(1e30f, -1e30f, 0.0f)) & 0xff, 0u);
}

// The skinned meshes' sun factor and sky colour are the drawing's own values.
TEST_F(RenderSetupAppTest, AnimatedMeshLightingRowsSetTheSkinnedMeshesValues)
{
    // These are globals that the drawing shares with other tests, so they are saved here and put
    // back at the end. The checks between are EXPECTs, which carry on after a failure, so the
    // restoring lines are still reached.
    const float factor = geom::animatedMeshSunFactor;
    const Vec3 sky = geom::animatedMeshSkyColor;
    EXPECT_EQ(runQuiet("renderer.animatedMeshSunFactor 0.25"), "");
    runQuiet("renderer.animatedMeshSkyColor 0.5/0.25/1");
    EXPECT_FLOAT_EQ(geom::animatedMeshSunFactor, 0.25f);
    EXPECT_FLOAT_EQ(geom::animatedMeshSkyColor.x, 0.5f);
    EXPECT_FLOAT_EQ(geom::animatedMeshSkyColor.y, 0.25f);
    EXPECT_FLOAT_EQ(geom::animatedMeshSkyColor.z, 1.0f);
    geom::animatedMeshSunFactor = factor;
    geom::animatedMeshSkyColor = sky;
}

TEST_F(RenderSetupAppTest, NegativeShadowCountKeepsTheOld)
{
    MessageCapture capture;
    EXPECT_EQ(runQuiet("renderer.numberOfActiveShadows"), "10");
    // The shadow and renderer commands reach the same count: what is set through one is read
    // through the other.
    runQuiet("shadow.numberOfActiveShadows 3");
    EXPECT_EQ(runQuiet("renderer.numberOfActiveShadows"), "3");
    runQuiet("renderer.numberOfActiveShadows -1");
    EXPECT_EQ(runQuiet("shadow.numberOfActiveShadows"), "3");
    EXPECT_TRUE(capture.contains(DTWarning, "Cannot set negative number of shadows"));
    // The write has no effect and the switch still reads 1.
    runQuiet("shadow.useFFPShadowGen 0");
    EXPECT_EQ(runQuiet("shadow.useFFPShadowGen"), "1");
}

TEST_F(RenderSetupAppTest, SwitchesReadBack)
{
    // Every new value differs from the initial one, so reading it back proves that the write
    // arrived. The initial values hold because each test gets a freshly built set-up.
    struct Case {
        const char* command;
        const char* initial;
        const char* set;
    } cases[] = {
        {"renderer.drawObjects", "1", "0"},     {"renderer.drawSky", "1", "0"},
        {"renderer.wireframe", "0", "1"},       {"renderer.useTrilinearFiltering", "1", "0"},
        {"renderer.extrapolateFrame", "1", "0"}, {"renderer.coverPlaneRemovalHeight", "150", "20"},
        {"renderer.useDynamicEnvmap", "1", "0"}, {"game.worldBorderFog", "0", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runQuiet(c.command), c.initial) << c.command;
        runQuiet(std::string(c.command) + " " + c.set);
        EXPECT_EQ(runQuiet(c.command), c.set) << c.command;
    }
    // Without rendering, a request for full screen is not taken up and reads back as 0.
    render().setHeadless(true);
    runQuiet("renderer.fullScreen 1");
    EXPECT_EQ(runQuiet("renderer.fullScreen"), "0");
}

TEST_F(RenderSetupAppTest, LoadCounterAndRedrawRate)
{
    // Little-endian again: 0x10 + 0x27 x 256 = 16 + 9984 = 10000.
    uint8_t bytes[4] = {0x10, 0x27, 0, 0};
    // The length is given explicitly because a plain C string would end at the first zero byte.
    // The file for level b has only two bytes, too few for a counter, so its expected size is 0,
    // as for a level with no file.
    m_dir.writeFile("Levels/a/loadcounter.dat", std::string(reinterpret_cast<char*>(bytes), 4));
    m_dir.writeFile("Levels/b/loadcounter.dat", "ab");
    render().loadProgress().setLoading(true, "Levels/a/");
    EXPECT_TRUE(render().loadProgress().isLoading());
    EXPECT_EQ(render().loadProgress().getExpectedBytes(), 10000u);
    int draws = 0;
    // Asks for a redraw at every millisecond of one second. draw() returns true only when enough
    // time has passed, about 30 times a second, and 29 is allowed for rounding.
    for (int ms = 0; ms < 1000; ++ms)
        draws += render().loadProgress().draw(ms / 1000.0) ? 1 : 0;
    EXPECT_LE(draws, 30);
    EXPECT_GE(draws, 29);
    render().loadProgress().setLoading(false, "Levels/a/");
    // After loading has ended, draw() refuses even though four seconds have passed since the last
    // request.
    EXPECT_FALSE(render().loadProgress().draw(5.0));
    render().loadProgress().setLoading(true, "Levels/b/");
    EXPECT_EQ(render().loadProgress().getExpectedBytes(), 0u);
    render().loadProgress().setLoading(false, "Levels/b/");
    render().loadProgress().setLoading(true, "Levels/none/");
    EXPECT_EQ(render().loadProgress().getExpectedBytes(), 0u);
    render().loadProgress().setLoading(false, "Levels/none/");
}

TEST_F(RenderSetupAppTest, FirstLoadWritesTheCounterAndShowsProgress)
{
    render().setHeadless(true);
    render().loadProgress().setLoading(true, "Levels/c/");
    ASSERT_NE(loadStat, nullptr);
    // There is no call to draw() here: reports to loadStat are enough to bring the progress text
    // onto the screen.
    loadStat->open("Levels/c/a.con");
    loadStat->addBytesRead(5000);
    const std::string screen = render().textScreen().text();
    EXPECT_NE(screen.find("Loaded:"), std::string::npos) << screen;
    // 5000 / 1024 is 4 in whole kilobytes. The bracket holds the expected size, 0 because this
    // level has no counter file yet.
    EXPECT_NE(screen.find(" 4KB(0KB)"), std::string::npos) << screen;
    EXPECT_NE(screen.find("CurrentFile:Levels/c/a.con"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Time:0 seconds"), std::string::npos) << screen;
    render().loadProgress().setLoading(false, "Levels/c/");
    // 5000 is 0x1388, stored as 88 13 00 00. The explicit length of 4 keeps the two zero bytes in
    // the compared string.
    EXPECT_EQ(m_dir.readFile("Levels/c/loadcounter.dat"), std::string("\x88\x13\0\0", 4));

    // Later loads read it and leave it as it is.
    render().loadProgress().setLoading(true, "Levels/c/");
    EXPECT_EQ(render().loadProgress().getExpectedBytes(), 5000u);
    // Reads a different amount this time, so a counter that was written again would no longer hold
    // 5000.
    loadStat->addBytesRead(7000);
    render().loadProgress().setLoading(false, "Levels/c/");
    EXPECT_EQ(m_dir.readFile("Levels/c/loadcounter.dat"), std::string("\x88\x13\0\0", 4));
}

} // namespace
