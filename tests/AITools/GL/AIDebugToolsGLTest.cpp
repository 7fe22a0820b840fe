// The AI's debug tools on the OpenGL device, seen from 5 units above the
// origin looking down (+z at the top): the pathfinding tool's path and
// picked points, the sensing tool's ray, its circles around AI objects and
// its lines from bots to the enemies they remember.
#include <gtest/gtest.h>

#include "Engine/RendPCOpenGL/GLWindowFixture.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "../../AI/AITestSupport.h"
#include "../../AIPathFinding/PathfindingTestSupport.h"
#include "../../AI/GL/TopView.h"
#include "../DebugToolWorld.h"
#include "AI/AIDebugRenderer.h"
#include "AI/AIMain.h"
#include "AI/AIObject.h"
#include "AI/AITemplateManagers.h"
#include "AI/BotMain.h"
#include "AI/BotManager.h"
#include "AI/BotMemory.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIPathFinding/AStar.h"
#include "AITools/ToolDebugPathfinding.h"
#include "AITools/ToolDebugSensing.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/IRenderer.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::c_diagonal;
using halvo::test::DebugToolWorld;
using halvo::test::RecordingFont;

namespace ai_debug_tools_gl {

// Every position valid; searches go from their start through the origin's
// cell to their end.
class Facade final : public halvo::test::NullPathfinding {
public:
    int32_t getNVehicles() override { return 1; }
    bool isValidPosition(int32_t, const Vec2&) override { return true; }
    bool acquireResource(int32_t& handle) override
    {
        handle = 0;
        return true;
    }
    bool localSearch(int32_t, int32_t, const ai::MapPos& from, const ai::MapPos& to, float, double,
                     PathVisitor& receiver, bool& pending, bool, const std::vector<Vec3>*) override
    {
        pending = false;
        for (const ai::MapPos& p : {from, ai::MapPos(0, 0, 0), to})
            receiver.visit(p);
        return true;
    }
};

class AIDebugToolsGLTest : public halvo::test::GLWindowFixture {
protected:
    AIDebugToolsGLTest()
    {
        openWindow(true);
        AI::registerAIConsoleMethods();
        AI::reset();
        halvo::test::runAI("aiSettings.setViewDistance 100");
        halvo::test::lookDownOnOrigin();
        m_renderer->clear(rend::CFTarget | rend::CFDepth, 0xff000000u, 1.0f, 0);
    }
    ~AIDebugToolsGLTest() override
    {
        for (world::IObject* object : m_objects)
            object->destroy();
        AI::kill();
    }

    // Pixels of the whole window near the colour.
    int pixelsOf(uint32_t rgb)
    {
        std::vector<uint32_t> argb(800 * 600);
        EXPECT_TRUE(m_renderer->getDevice()->readWindowBuffer(0, 0, 800, 600, argb.data(), 800 * 4));
        auto near = [rgb](uint32_t value) {
            for (int shift = 0; shift < 24; shift += 8) {
                const int a = int((value >> shift) & 0xff), b = int((rgb >> shift) & 0xff);
                if (a - b > 8 || b - a > 8)
                    return false;
            }
            return true;
        };
        return int(std::count_if(argb.begin(), argb.end(), near));
    }

    DebugToolWorld world;
    std::vector<world::IObject*> m_objects;
};

} // namespace ai_debug_tools_gl

using ai_debug_tools_gl::AIDebugToolsGLTest;

// The local path from (-3, 0, 0) to (3, 0, 0) lies a unit above the ground
// as a magenta band across the middle; each picked point has a white ring
// over its cell.
TEST_F(AIDebugToolsGLTest, ThePathfindingToolDrawsItsPathAndItsPoints)
{
    ASSERT_TRUE(m_ready);
    ai_debug_tools_gl::Facade facade;
    AIDebugRenderer debug;
    RefPtr<ToolDebugPathfinding> tool(new ToolDebugPathfinding());
    tool->setActive(true);
    tool->trigger(Vec3(-3, 0, 0), Vec3(3, 0, 0));
    tool->update(0.03f);
    ASSERT_TRUE(tool->lastSearchSucceeded());
    EXPECT_EQ(pixelsOf(0xff00ffu), 0);
    RecordingFont font;
    tool->draw(&font, nullptr);
    EXPECT_TRUE(halvo::test::nearColour(pixel(400, 300), 0xff00ffu)) << "the band under the eye";
    EXPECT_GT(pixelsOf(0xff00ffu), 2000);
    EXPECT_GT(pixelsOf(0xffffffu), 50) << "the two rings";
    EXPECT_EQ(font.lines[200], "Localsearch: Not implemented");
}

// The ray from a host eye at (-3, 1, 0) along +x shows as a white line
// through the middle; in the frustum mode an AI object ahead of the eye
// gets a cyan circle of its radius.
TEST_F(AIDebugToolsGLTest, TheSensingToolDrawsItsRayAndCirclesItsAIObjects)
{
    ASSERT_TRUE(m_ready);
    RefPtr<ToolDebugSensing> tool(new ToolDebugSensing());
    tool->setActive(true);
    tool->setPlayer(world.host);
    world.look(Vec3(-3, 1, 0), Vec3(1, 0, 0));
    for (bool down : {false, true}) {
        tool->handleInput(0.03f, world.fire(down), world.gameInput, nullptr);
        tool->update(0.03f);
    }
    RecordingFont font;
    tool->draw(&font, nullptr);
    EXPECT_TRUE(halvo::test::nearColour(pixel(400, 300), 0xffffffu)) << "the ray under the eye";
    EXPECT_GT(pixelsOf(0xffffffu), 300);
    EXPECT_EQ(font.lines[210], "No intersection");

    halvo::test::runAI("AITemplate.create Sensed");
    halvo::test::Placed placed = halvo::test::placeObject(Vec3(1, 1, 0), 1.0f);
    AIObject* made = AI::createAIObject(*AITemplateManager::getInstance()->getTemplate("Sensed"), placed.object);
    placed.object->setComponent(world::c_iidAIObject, static_cast<IAIObject*>(made));
    made->release();
    m_objects.push_back(placed.object);
    world::objectManager->updateCullers();
    tool->setMode(ToolDebugSensing::FrustumQuery);
    tool->update(0.03f);
    ASSERT_EQ(tool->getFoundObjects().size(), 1u);
    m_renderer->clear(rend::CFTarget | rend::CFDepth, 0xff000000u, 1.0f, 0);
    tool->draw(&font, nullptr);
    EXPECT_GT(pixelsOf(0x00ffffu), 30) << "the circle, seen edge on";
    EXPECT_EQ(pixelsOf(0xffffffu), 0) << "the ray is the ray test's";
}

// In the bot mode a side-1 bot at (-3, 1, 0) that remembers a side-2 enemy
// at (3, 1, 0) gets a red line to it across the middle and a blue ring
// where it saw it; forgotten, the enemy gets neither.
TEST_F(AIDebugToolsGLTest, TheSensingToolsBotModeLinksABotToTheEnemyItRemembers)
{
    ASSERT_TRUE(m_ready);
    for (const char* line : {"aiSettings.setMaxNBots 4", "aiSettings.setNSides 2", "AITemplate.create Sensed"})
        halvo::test::runAI(line);
    auto main = std::make_unique<AIMain>();
    main->init();
    auto soldier = [&](const Vec3& at, int32_t side) {
        halvo::test::Placed placed = halvo::test::placeObject(at, 0.5f);
        AIObject* made = AI::createAIObject(*AITemplateManager::getInstance()->getTemplate("Sensed"), placed.object);
        placed.object->setComponent(world::c_iidAIObject, static_cast<IAIObject*>(made));
        made->release();
        made->setSide(side);
        m_objects.push_back(placed.object);
        return placed.object;
    };
    auto* player = static_cast<halvo::test::StandInPlayer*>(
        world.m_players.manager.createPlayerByClassName("Player", "Bot", -1));
    player->vehicle = soldier(Vec3(-3, 1, 0), 1);
    player->alive = true;
    world::IObject* enemy = soldier(Vec3(3, 1, 0), 2);
    auto made = std::make_unique<BotMain>(player->getId(), 1, "default", "Bot");
    BotMain* bot = made.get();
    main->getBotManager()->createBot(std::move(made));
    ASSERT_NE(informationManager->getInformation(bot->getCurrentEquipment()), nullptr);
    const uint32_t seen = AI::aiObjectOf(enemy)->getInformation(1);
    SightMemory& sight = bot->getSightMemory();
    auto sideOf = [](uint32_t handle, int32_t& side) {
        Information* info = informationManager->getInformation(handle);
        side = info != nullptr && info->getAIObject() != nullptr ? info->getAIObject()->getSide() : 0;
        return info != nullptr;
    };
    sight.recordSighting(seen, Vec3(0, 0, 0), -1, Vec3(3, 1, 0), 0.0f);
    sight.rebuildLists(1, sideOf);
    ASSERT_EQ(sight.getEnemies().size(), 1u);

    RefPtr<ToolDebugSensing> tool(new ToolDebugSensing());
    tool->setActive(true);
    tool->setPlayer(world.host);
    tool->setMode(ToolDebugSensing::BotSensing);
    world.look(Vec3(0, 5, -1), Vec3(0, -c_diagonal, c_diagonal));
    RecordingFont font;
    tool->draw(&font, nullptr);
    EXPECT_TRUE(halvo::test::nearColour(pixel(400, 300), 0xff0000u)) << "the line under the eye";
    EXPECT_GT(pixelsOf(0xff0000u), 300);
    EXPECT_GT(pixelsOf(0x0000ffu), 5) << "the ring where the enemy was seen";

    sight.forget(seen);
    sight.rebuildLists(1, sideOf);
    m_renderer->clear(rend::CFTarget | rend::CFDepth, 0xff000000u, 1.0f, 0);
    tool->draw(&font, nullptr);
    EXPECT_EQ(pixelsOf(0xff0000u), 0);
    EXPECT_EQ(pixelsOf(0x0000ffu), 0);
    main.reset();
}
