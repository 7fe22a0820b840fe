// The AI's statistics display: the strategy lines of both sides, and that
// showing it keeps the debug renderer collecting.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AI/AIDebugRenderer.h"
#include "AI/AIMain.h"
#include "AI/BotBehaviourManager.h"
#include "AI/BotMain.h"
#include "AI/IAISettings.h"
#include "AI/BotManager.h"
#include "AITestSupport.h"
#include "Engine/FxVisual/IFont.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

// A font that draws nothing and keeps every line with its position and the colour set at that
// moment, so a test can read the display back as data. It lives on the stack, which is why addRef
// and release keep no count and release never deletes.
class LineRecorder final : public fx::IFont {
public:
    int addRef() override { return 1; }
    int release() override { return 1; }
    IBase* queryInterface(uint32_t) override { return nullptr; }
    bool load(const std::string&) override { return true; }
    void draw(float x, float y, const std::string& text) override { drawn.push_back({x, y, text, colour}); }
    int32_t getHeight() override { return 12; }
    int32_t getCharWidth(char) override { return 8; }
    int32_t getTextWidth(const std::string& text) override { return int32_t(text.size()) * 8; }
    void setScale(float, float) override {}
    void getScale(float& x, float& y) override { x = y = 1.0f; }
    void setColor(uint32_t value) override { colour = value; }
    uint32_t getColor() override { return colour; }

    struct Drawn {
        float x, y;
        std::string text;
        uint32_t colour;
    };
    std::vector<Drawn> drawn;
    uint32_t colour = 0xFFFFFFFFu;
};

class AIStatisticsTest : public halvo::test::AIConsoleTestBase {};

// Drawing the statistics marks them as recently shown, and update() goes by that mark to switch
// the debug renderer on or off. The test moves time itself with addTime, so it decides what counts
// as recent.
TEST_F(AIStatisticsTest, StrategyLinesAndTheDebugRendererFollowTheDisplay)
{
    AIMain main;
    main.init();
    ASSERT_NE(main.getDebugRenderer(), nullptr);
    // Never shown: the debug renderer is switched off by the next update.
    main.addTime(0.1f);
    main.update();
    EXPECT_FALSE(main.getDebugRenderer()->isEnabled());

    LineRecorder font;
    main.setSAIEnabled(true);
    main.setShowStrategies(true);
    main.renderStatistics(font, 0);
    ASSERT_EQ(font.drawn.size(), 2u);
    for (size_t side = 0; side < 2; ++side) {
        EXPECT_EQ(font.drawn[side].text, "*** No choosen strategy ***");
        // Lines stand 10 apart whatever the font's height of 12: index 0 at y 0, index 1 at y 10.
        EXPECT_EQ(font.drawn[side].y, 10.0f * float(side));
        EXPECT_EQ(font.drawn[side].colour, 0xFF000000u);
    }
    EXPECT_EQ(font.colour, 0xFFFFFFFFu) << "the drawer's colour comes back";
    EXPECT_TRUE(main.wereStatisticsRenderedRecently());
    // 0.1 s after the drawing is well inside the second, so this update switches the renderer on
    // again after the earlier one switched it off.
    main.addTime(0.1f);
    main.update();
    EXPECT_TRUE(main.getDebugRenderer()->isEnabled()) << "shown within the last second";

    // Strategies hidden: nothing but the bots' blocks (none here).
    font.drawn.clear();
    main.setShowStrategies(false);
    main.renderStatistics(font, 0);
    EXPECT_TRUE(font.drawn.empty());
}

// Shapes 7 and 8 are recorded at 0 s and 8 is renewed at 5 s. At 9.5 s both remain, at 10.5 s
// shape 7 is too old and goes, and at 15.5 s shape 8, renewed 10.5 s earlier, goes too. Each count
// is read after a renderStatistics call.
TEST_F(AIStatisticsTest, DebugShapesLastTenSecondsWithoutAnUpdate)
{
    AIMain main;
    main.init();
    LineRecorder font;
    AIMain::DebugShape first{};
    first.fill(Vec3(1.0f, 2.0f, 3.0f));
    main.recordDebugShape(7, first);
    main.recordDebugShape(8, first);
    main.addTime(5.0f);
    AIMain::DebugShape moved{};
    // Different points from the first recording, so a strip starting at x 9 instead of x 1 would
    // show that the renewal had replaced them.
    moved.fill(Vec3(9.0f, 9.0f, 9.0f));
    main.recordDebugShape(8, moved);  // renews the time only

    main.addTime(4.5f);  // shape 7 was updated 9.5 s ago
    main.renderStatistics(font, 0);
    EXPECT_EQ(main.getDebugShapeCount(), 2u);
    const auto& paths = main.getDebugRenderer()->getPaths();
    ASSERT_EQ(paths.size(), 4u);  // two strips each
    EXPECT_EQ(paths.back().points.front().x, 1.0f) << "a renewed shape keeps its points";
    EXPECT_EQ(paths.back().points.size(), 7u);

    main.addTime(1.0f);  // 10.5 s
    main.renderStatistics(font, 0);
    EXPECT_EQ(main.getDebugShapeCount(), 1u);
    main.addTime(5.0f);
    main.renderStatistics(font, 0);
    EXPECT_EQ(main.getDebugShapeCount(), 0u);
}

// Switching the urgencies on adds one line per behaviour, here two, just above the plan line,
// which stays last.
TEST_F(AIStatisticsTest, ABotsBlockListsTheBehavioursUrgenciesWhenAsked)
{
    AIMain main;
    main.init();
    ASSERT_GE(main.getBotManager()->createBot(std::make_unique<BotMain>(240, 1, "default", "Bot0")), 0);
    auto* bot = dynamic_cast<BotMain*>(main.getBotManager()->getBotOrNull(0));
    ASSERT_NE(bot, nullptr);
    ASSERT_NE(IAISettingsModifier::getInstance(), nullptr);
    // The number of behaviours is set both in the AI settings and on the bot, and both are 2 here
    // to match the two names registered.
    IAISettingsModifier::getInstance()->setBehaviourCount(2);
    BotBehaviourManager::getInstance()->setBehaviour(0, "Idle");
    BotBehaviourManager::getInstance()->setBehaviour(1, "Fire");
    bot->setBehaviourCount(2);
    // Taken before the urgencies are switched on, so the later block can be compared with it
    // instead of with a fixed number of lines.
    const std::vector<std::string> plain = main.botBlockLines(0);
    EXPECT_NE(std::find(plain.begin(), plain.end(), "Behaviour: None"), plain.end());
    main.setShowBotUrgencies(true);
    std::vector<std::string> lines = main.botBlockLines(0);
    ASSERT_EQ(lines.size(), plain.size() + 2);
    // Without generators: a dash for the urgency, then each weight; the
    // plan's place (none) stays on top.
    EXPECT_EQ(lines[lines.size() - 3], "Idle: - (1)");
    EXPECT_EQ(lines[lines.size() - 2], "Fire: - (1)");
    EXPECT_EQ(lines.back(), "***NO PLAN***");
}

// Attaching fails without a bot, cycling does nothing until the camera is attached, and after the
// last bot the cycle wraps to the first.
TEST_F(AIStatisticsTest, TheAttachedCameraNeedsABotAndCyclesThroughThem)
{
    AIMain main;
    main.init();
    EXPECT_FALSE(main.setAttachCamera(true)) << "no bots";
    EXPECT_FALSE(main.isCameraAttached());
    BotManager* bots = main.getBotManager();
    ASSERT_NE(bots, nullptr);
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_GE(bots->createBot(std::make_unique<BotMain>(240 + i, 1, "default", "Bot" + std::to_string(i))), 0);
    main.attachCameraCycle();
    EXPECT_EQ(main.getAttachedBotIndex(), 0) << "not attached: no cycling";
    ASSERT_TRUE(main.setAttachCamera(true));
    std::vector<int32_t> walked;
    // One step more than there are bots: 0, 1 and 2 are visited, and the fourth reading shows the
    // return to 0.
    for (int i = 0; i < 4; ++i) {
        walked.push_back(main.getAttachedBotIndex());
        main.attachCameraCycle();
    }
    EXPECT_EQ(walked, (std::vector<int32_t>{0, 1, 2, 0}));
    main.setAttachCamera(false);
    EXPECT_FALSE(main.isCameraAttached());
}

} // namespace
