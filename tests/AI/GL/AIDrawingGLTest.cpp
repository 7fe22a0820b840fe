// The AI's debug drawing on the OpenGL device: a strategic map picture shows
// its cells in their scale's colours where its overlay lies, and the debug
// renderer's ribbons and lines land in the view.
#include <gtest/gtest.h>

#include "Engine/RendPCOpenGL/GLWindowFixture.h"

#include <list>

#include "AI/AIDebugRenderer.h"
#include "AI/AIMain.h"
#include "AI/AIStrategicObjectManager.h"
#include "AI/AITestSupport.h"
#include "AI/GL/TopView.h"
#include "AI/RecordingFont.h"
#include "AIStrategicEntity/SideSAI.h"
#include "AIStrategicMap/SAIMap.h"
#include "AIStrategicMap/SAIMapRenderUtil.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/OverlayTexture.h"

using namespace tovi::kov2;
using tovi::tw::SAIMap;
using tovi::tw::SAIMapObject;
using tovi::tw::SAIMapRenderUtil;

namespace ai_drawing_gl {

// Side 1 owns the map; nobody is its enemy.
class SideOne final : public tovi::tw::ISAIMapOwner {
public:
    bool isOwnSide(int32_t side) const override { return side == 1; }
    bool isEnemySide(int32_t) const override { return false; }
    void computeStrategicValues(tovi::tw::SituationTable&, tovi::tw::SituationTable&) override {}
};

// A unit of side 1 at (x, z) whose battle strengths add up to strength.
SAIMapObject unit(float x, float z, float strength)
{
    SAIMapObject object;
    object.x = x;
    object.z = z;
    object.side = 1;
    object.hasUnit = true;
    object.unitCheck = true;
    object.battle[0] = strength;
    return object;
}

class AIDrawingGLTest : public halvo::test::GLWindowFixture {
protected:
    AIDrawingGLTest() { openWindow(true); }
    ~AIDrawingGLTest() override { closeWindow(); }

    // Every channel within 2 (rasterizers round differently).
    static ::testing::AssertionResult near(uint32_t rgb, uint32_t wanted)
    {
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = int((rgb >> shift) & 0xff), b = int((wanted >> shift) & 0xff);
            if (a - b > 2 || b - a > 2)
                return ::testing::AssertionFailure() << std::hex << rgb << " is not near " << wanted;
        }
        return ::testing::AssertionSuccess();
    }

    // Pixels of the window's middle column with that colour.
    int middleColumnPixels(uint32_t rgb)
    {
        int count = 0;
        for (int32_t y = 0; y < 600; ++y)
            count += near(pixel(400, y), rgb) ? 1 : 0;
        return count;
    }
};

} // namespace ai_drawing_gl

using ai_drawing_gl::AIDrawingGLTest;

TEST_F(AIDrawingGLTest, AMapPictureShowsItsCellsInTheirScaleColours)
{
    ASSERT_TRUE(m_ready);
    // 4 x 4 cells of 100 x 100; friendly forces 1 in cell (0, 0), 3 in (3, 0)
    // and 6 in (1, 2).
    SAIMap map(1, 4, 4, 0.0f, 0.0f, 400.0f, 400.0f);
    ai_drawing_gl::SideOne owner;
    map.addObject(ai_drawing_gl::unit(50.0f, 50.0f, 1.0f), owner, 0);
    map.addObject(ai_drawing_gl::unit(350.0f, 50.0f, 3.0f), owner, 0);
    map.addObject(ai_drawing_gl::unit(150.0f, 250.0f, 6.0f), owner, 0);
    auto picture = SAIMapRenderUtil::create(map, SAIMapRenderUtil::KindFriendlyForces);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->getOverlay(), nullptr);
    EXPECT_EQ(picture->getOverlay()->getAlpha(), 0.8f);
    EXPECT_EQ(picture->getOverlay()->getSize(), (rend::OverlayTexture::Pair{0.5f, 0.5f}));

    // Over the whole window, opaque: each cell is 200 x 150 pixels.
    picture->place({0.0f, 0.0f}, {1.0f, 1.0f});
    picture->getOverlay()->setAlpha(1.0f);
    m_renderer->clear(rend::CFTarget | rend::CFDepth, 0xff000000u, 1.0f, 0);
    picture->refresh();
    EXPECT_TRUE(near(pixel(100, 75), 0x7f0000u));   // heat 1: red 127
    EXPECT_TRUE(near(pixel(700, 75), 0xff7f00u));   // heat 3: (255, 127, 0)
    EXPECT_TRUE(near(pixel(300, 375), 0xffffffu));  // heat 6: white
    EXPECT_TRUE(near(pixel(500, 525), 0x000000u));  // no forces: black

    // At its own alpha the picture lets a fifth of the view through.
    picture->getOverlay()->setAlpha(0.8f);
    m_renderer->clear(rend::CFTarget | rend::CFDepth, 0xff0000ffu, 1.0f, 0);
    picture->draw();
    EXPECT_TRUE(near(pixel(700, 75), 0xcc6633u));
}

TEST_F(AIDrawingGLTest, AMapThatGrewGetsATextureOfItsNewSize)
{
    ASSERT_TRUE(m_ready);
    SAIMap map(1, 2, 2, 0.0f, 0.0f, 200.0f, 200.0f);
    auto picture = SAIMapRenderUtil::create(map, SAIMapRenderUtil::KindOwnership);
    ASSERT_NE(picture, nullptr);
    map = SAIMap(1, 8, 8, 0.0f, 0.0f, 800.0f, 800.0f);
    picture->place({0.0f, 0.0f}, {1.0f, 1.0f});
    picture->getOverlay()->setAlpha(1.0f);
    picture->refresh();
    ASSERT_NE(picture->getTexture(), nullptr);
    EXPECT_EQ(picture->getTexture()->getWidth(), 8u);
    EXPECT_EQ(picture->getTexture()->getHeight(), 8u);
    // Every cell is neutral until the map learns otherwise: blue.
    EXPECT_TRUE(near(pixel(750, 560), 0x0000ffu));
}

TEST_F(AIDrawingGLTest, TheDebugRendererDrawsRibbonsAndLinesInTheView)
{
    ASSERT_TRUE(m_ready);
    tovi::tw::AIDebugRenderer debug;
    halvo::test::lookDownOnOrigin();
    m_renderer->clear(rend::CFTarget | rend::CFDepth, 0xff000000u, 1.0f, 0);
    // A green band across the middle, half a unit to each side, and a red
    // line across above it (at z = 1).
    debug.addPath({Vec3(-3, 0, 0), Vec3(3, 0, 0)}, 0xff00ff00u, 0.5f, 0.0f);
    debug.addLine(Vec3(-3, 0, 1), Vec3(3, 0, 1), 0xffff0000u, 10.0f);
    debug.render();
    EXPECT_TRUE(near(pixel(400, 300), 0x00ff00u));
    EXPECT_GT(middleColumnPixels(0x00ff00u), 20);
    EXPECT_GE(middleColumnPixels(0xff0000u), 1);
    // Posted for one frame: the band is gone once the renderer updated.
    debug.update();
    m_renderer->clear(rend::CFTarget | rend::CFDepth, 0xff000000u, 1.0f, 0);
    debug.render();
    EXPECT_EQ(middleColumnPixels(0x00ff00u), 0);
    EXPECT_GE(middleColumnPixels(0xff0000u), 1);
    // The strategic areas' bands draw at once and stay out of the lists.
    debug.drawPathNow({Vec3(-3, 0, 0), Vec3(3, 0, 0)}, 0xff0000ffu, 0.5f);
    EXPECT_TRUE(near(pixel(400, 300), 0x0000ffu));
    EXPECT_TRUE(debug.getPaths().empty());
}

TEST_F(AIDrawingGLTest, TheRenderSidesMapPicturesShowInTheStatisticsDisplay)
{
    ASSERT_TRUE(m_ready);
    using namespace tovi::tw;
    AI::registerAIConsoleMethods();
    AI::reset();
    for (const char* line : {"aiSettings.setMaxNBots 4", "aiSettings.setNSides 2", "aiSettings.setWorldMapSize 512 512"})
        halvo::test::runAI(line);
    {
        AIMain main;
        main.init();
        std::unique_ptr<AIStrategicObjectManager> areas;
        if (AIStrategicObjectManager::getInstance() == nullptr)
            areas = std::make_unique<AIStrategicObjectManager>();
        auto side = std::make_unique<SideSAI>(1, 512.0f, 512.0f);
        SideSAI* sai = side.get();
        ASSERT_EQ(sai->getMapRenderers().size(), 5u) << "the game has graphics";
        main.setSAI(1, std::move(side));
        main.setSAIEnabled(true);
        main.setShowSAIStats(true);
        // Past the map stage: the map is updated, so the next display repaints.
        bool passedMap = false;
        for (int call = 0; call < 200 && !passedMap; ++call) {
            sai->update(1.0f);
            passedMap = sai->getStage() > SideSAI::StageMap;
        }
        m_renderer->clear(rend::CFTarget | rend::CFDepth, 0xff000000u, 1.0f, 0);
        halvo::test::RecordingFont font;
        main.renderStatistics(font, 0);
        // Repainted and drawn once: the map's one cell neutral (blue) at
        // (0.31, 0.8), and a value product of 1 (white) at (0.8, 0.5), each
        // at alpha 0.8 over black.
        EXPECT_TRUE(near(pixel(328, 540), 0x0000ccu));
        EXPECT_TRUE(near(pixel(720, 360), 0xccccccu));
        EXPECT_TRUE(near(pixel(400, 300), 0x000000u)) << "the view's middle stays clear";
        // The next display draws the pictures as they are, just as bright.
        m_renderer->clear(rend::CFTarget | rend::CFDepth, 0xff000000u, 1.0f, 0);
        main.renderStatistics(font, 0);
        EXPECT_TRUE(near(pixel(328, 540), 0x0000ccu));
        // Another render side: its strategic AI does not draw here.
        main.setRenderSide(2);
        m_renderer->clear(rend::CFTarget | rend::CFDepth, 0xff000000u, 1.0f, 0);
        main.renderStatistics(font, 0);
        EXPECT_TRUE(near(pixel(328, 540), 0x000000u));
        main.setSAI(1, nullptr);
        if (areas != nullptr)
            areas->clear();
    }
    AI::kill();
}

TEST_F(AIDrawingGLTest, TheStrategicAreasEdgesShowOnTheGroundInTheDebugPass)
{
    ASSERT_TRUE(m_ready);
    using namespace tovi::tw;
    AI::registerAIConsoleMethods();
    AI::reset();
    {
        AIMain main;
        main.init();
        std::unique_ptr<AIStrategicObjectManager> own;
        if (AIStrategicObjectManager::getInstance() == nullptr)
            own = std::make_unique<AIStrategicObjectManager>();
        AIStrategicObjectManager& areas = *AIStrategicObjectManager::getInstance();
        // A 4 x 4 area around the origin on flat ground at height 0.
        ASSERT_TRUE(areas.create("Mid", Vec2(-2, -2), Vec2(0, 0), 10.0f, ""));
        halvo::test::lookDownOnOrigin();
        m_renderer->clear(rend::CFTarget | rend::CFDepth, 0xff000000u, 1.0f, 0);
        main.debugRender(0);
        EXPECT_EQ(middleColumnPixels(0x0099ffu), 0) << "shown only while the strategic AI runs";
        main.setSAIEnabled(true);
        main.debugRender(0);
        // The edges at z = -2 and z = 2 cross the middle column; the middle
        // of the area stays clear.
        EXPECT_GE(middleColumnPixels(0x0099ffu), 4);
        EXPECT_TRUE(near(pixel(400, 300), 0x000000u));
        EXPECT_TRUE(main.getDebugRenderer()->getPaths().empty()) << "drawn at once, not posted";
        areas.clear();
    }
    AI::kill();
}
