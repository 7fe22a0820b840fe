// What the AI's debug display shows of a bot: its statistics block line by
// line, the line back to where it spawned and its waypoint route, both drawn
// on a renderer that records its ribbons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "../AIBotBehaviourPattern/FireTestWorld.h"
#include "../Engine/World/TestPlayers.h"
#include "../Engine/WorldObjTemplBase/TemplateTestWorld.h"
#include "AI/AIDebugRenderer.h"
#include "AI/AIMain.h"
#include "AI/AIObject.h"
#include "AI/AITemplateManagers.h"
#include "AI/BotMain.h"
#include "AI/BotManager.h"
#include "AIBot/BotPathPlanner.h"
#include "AIBot/Waypoint.h"
#include "AITestSupport.h"
#include "Engine/FxVisual/IFont.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendMisc/LineRenderer.h"
#include "Engine/RendMisc/MemBlocks.h"
#include "Engine/World/ICamera.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace tovi::tw;
using halvo::test::StandInPlayer;
using halvo::test::TemplateTestWorld;

namespace botDebugDisplayTest {
namespace {

// Each triangle list and line strip drawn, with its vertices.
class RibbonRecorder : public halvo::test::TestRenderer {
public:
    struct Draw {
        int32_t type;
        std::vector<rend::WorldLineVertex> vertices;
    };
    // Hands out blocks in main memory, so that drawPrimitive can read back the vertices written to
    // them.
    rend::VertexBlock* createVertexBlock(uint32_t flags, uint32_t format, uint32_t count) override
    {
        auto* block = new rend::MemVertexBlock();
        block->init(flags, format, count);
        return block;
    }
    void setVertexBlock(rend::VertexBlock* block, int32_t) override { m_bound = block; }
    void drawPrimitive(int32_t type, int32_t, int32_t count) override
    {
        // Draws without a bound block, without primitives or of another type are skipped. A
        // recorded draw therefore has at least two vertices, which is what lets find read the
        // front one.
        if (m_bound == nullptr || count <= 0 || (type != rend::PTTriangleList && type != rend::PTLineStrip))
            return;
        // The cast relies on the bound block coming from createVertexBlock above. Reading starts
        // at the first vertex of the block, as the start argument is ignored.
        const auto* first = static_cast<const rend::WorldLineVertex*>(static_cast<rend::MemVertexBlock*>(m_bound)->getData());
        // A list uses three vertices a triangle, a strip one more than its lines: 2 triangles make
        // 6 vertices, 16 lines make 17.
        const size_t vertices = type == rend::PTTriangleList ? size_t(count) * 3 : size_t(count) + 1;
        // The vertices are copied, so a block may be refilled for the next draw without changing
        // what was recorded.
        draws.push_back({type, std::vector<rend::WorldLineVertex>(first, first + vertices)});
    }
    // The first draw of that type and colour, or null.
    const Draw* find(int32_t type, uint32_t colour) const
    {
        auto it = std::find_if(draws.begin(), draws.end(), [&](const Draw& d) {
            return d.type == type && d.vertices.front().colour == colour;
        });
        // The pointer leads into draws, so it goes stale when another draw is recorded or the list
        // is cleared. Tests read from it before they render again.
        return it != draws.end() ? &*it : nullptr;
    }
    // The first corner of the first ribbon of that colour, or null.
    const rend::WorldLineVertex* ribbon(uint32_t colour) const
    {
        const Draw* draw = find(rend::PTTriangleList, colour);
        return draw != nullptr ? &draw->vertices.front() : nullptr;
    }
    std::vector<Draw> draws;

private:
    rend::VertexBlock* m_bound = nullptr;
};

// Keeps the drawn texts and ignores where they go. It lives on the test's stack, so addRef and
// release count nothing and delete nothing. Text is measured as 8 units a character, so "FTS: 2.5"
// is 64 wide.
class NoFont final : public fx::IFont {
public:
    int addRef() override { return 1; }
    int release() override { return 1; }
    IBase* queryInterface(uint32_t) override { return nullptr; }
    bool load(const std::string&) override { return true; }
    void draw(float, float, const std::string& text) override { drawn.push_back(text); }
    int32_t getHeight() override { return 12; }
    int32_t getCharWidth(char) override { return 8; }
    int32_t getTextWidth(const std::string& text) override { return int32_t(text.size()) * 8; }
    void setScale(float, float) override {}
    void getScale(float& x, float& y) override { x = y = 1.0f; }
    void setColor(uint32_t) override {}
    uint32_t getColor() override { return 0; }
    std::vector<std::string> drawn;
};

// The line of the block that starts with the prefix; its position, or -1.
int lineIndex(const std::vector<std::string>& lines, const std::string& prefix)
{
    // rfind with position 0 can only match at the start of the line, so a prefix that occurs
    // further in does not count. The first matching line wins.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0)
            return int(i);
    return -1;
}

class BotDebugDisplayTest : public ::testing::Test {
protected:
    // Sets up in order of dependence: console methods, a reset AI, settings and templates by
    // script, then AIMain, then players and objects, and the bot last. The bot's player id 5 has
    // to match the player made here.
    BotDebugDisplayTest()
    {
        AI::registerAIConsoleMethods();
        AI::reset();
        // The order of the lines matters, as property lines apply to the plug-in or template
        // created just before them. Two values return in the tests: maxSpeed 7 as the top speed of
        // the "Sp: " line, and the rotation limits, in degrees here, as the radians of the "Ctrl:
        // " line.
        for (const char* line :
             {"aiSettings.setMaxNBots 4", "aiSettings.setNSides 2", "aiSettings.setWorldMapSize 512 512",
              "AITemplatePlugIn.create Mobile Legs", "AITemplatePlugIn.maxSpeed 7", "AITemplatePlugIn.create ControlInfo Hands",
              "AITemplatePlugIn.setCameraRelativeMinRotationDeg -90/-45/0",
              "AITemplatePlugIn.setCameraRelativeMaxRotationDeg 90/45/0", "AITemplate.create Trooper",
              "AITemplate.active Trooper", "AITemplate.addPlugIn Legs", "AITemplate.addPlugIn Hands"})
            halvo::test::runAI(line);
        TemplateTestWorld::run("ObjectTemplate.create SimpleObject Box");
        TemplateTestWorld::run("ObjectTemplate.create Camera Eye");
        m_main = std::make_unique<AIMain>();
        m_main->init();
        // The bot's player, its soldier at (10, 0, 20), and the local
        // player's camera at the origin.
        m_player = player("Bot", 5);
        m_local = player("Me", 6);
        m_soldier = object("Box", Vec3(10, 0, 20));
        AIObject* ai = AI::createAIObject(*AITemplateManager::getInstance()->getTemplate("Trooper"), m_soldier);
        // The component is what keeps the AI object reachable from the soldier after the local
        // reference is released on the next line.
        m_soldier->setComponent(c_iidAIObject, static_cast<IAIObject*>(ai));
        ai->release();
        ai->setSide(1);
        m_player->vehicle = m_soldier;
        m_player->alive = true;
        IObject* eye = object("Eye", Vec3(0, 0, 0));
        m_local->camera = static_cast<ICamera*>(eye->queryInterface(ICamera::c_iid));
        m_installed.manager.local = m_local;
        auto made = std::make_unique<BotMain>(5, 1, "default", "Bot");
        // Kept before the move, since createBot takes the ownership. The pointer is good until
        // m_main goes.
        m_bot = made.get();
        m_main->getBotManager()->createBot(std::move(made));
    }
    ~BotDebugDisplayTest() override
    {
        // The AI goes first, while the objects and players its bots refer to still exist. Objects
        // are then released newest first, and each player is taken out of the player manager
        // before it is deleted. AI::kill comes last.
        m_main.reset();
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            (*it)->release();
        for (StandInPlayer* p : m_players) {
            m_installed.manager.removePlayer(p);
            delete p;
        }
        m_installed.manager.local = nullptr;
        AI::kill();
    }

    // Makes a player that the player manager knows by its id. The fixture keeps the ownership
    // through m_players and deletes it in the destructor.
    StandInPlayer* player(const std::string& name, int32_t id)
    {
        auto* made = new StandInPlayer(name);
        made->setId(id);
        m_installed.manager.addPlayer(made);
        m_players.push_back(made);
        return made;
    }
    // Creates from a template that must already exist, which is why the constructor runs the two
    // ObjectTemplate lines first. The reference is kept in m_objects for the destructor to
    // release.
    IObject* object(const char* name, const Vec3& position)
    {
        IObject* made = objectTemplateManager->getTemplateByName(name)->createObject();
        made->setAbsolutePosition(position);
        m_objects.push_back(made);
        return made;
    }
    // The game spawns the bot where its soldier stands now.
    void spawn()
    {
        // The bot manager takes up a spawn only for a bot that waits for one, so the flag has to
        // be set before the call.
        m_bot->setWaitingForSpawn(true);
        m_main->getBotManager()->onBotSpawned(5);
    }

    TemplateTestWorld m_world;
    halvo::test::InstalledPlayerManager m_installed;
    std::vector<IObject*> m_objects;
    std::vector<StandInPlayer*> m_players;
    std::unique_ptr<AIMain> m_main;
    StandInPlayer* m_player = nullptr;
    StandInPlayer* m_local = nullptr;
    IObject* m_soldier = nullptr;
    BotMain* m_bot = nullptr;
};

TEST_F(BotDebugDisplayTest, ABotsBlockShowsItsLinesInOrderAndTheSpeedOnlyWhenAttached)
{
    spawn();
    // The only time that passes in this test; with no decision made yet it is also the value of
    // the "FTS: " line.
    m_main->addTime(2.5f);
    std::vector<std::string> lines = m_main->botBlockLines(0);
    EXPECT_EQ(lineIndex(lines, "Sp: "), -1) << "only the attached bot's block";
    EXPECT_EQ(lines[size_t(lineIndex(lines, "FTS: "))], "FTS: 2.5") << "no decision yet: since AI time 0";
    EXPECT_EQ(lines[size_t(lineIndex(lines, "[F: "))], "[F: 0/0, S: 0(0), H: 0]");
    // The scripted limits in radians: 90 degrees is 1.5708 and 45 degrees is 0.785398, the minimum
    // first and then the maximum.
    EXPECT_EQ(lines[size_t(lineIndex(lines, "Ctrl: "))], "Ctrl: -1.5708/-0.785398/0 1.5708/0.785398/0");
    EXPECT_NE(lines[size_t(lineIndex(lines, "Pathf: "))].find("us LTP ----- 0"), std::string::npos);
    // A box without a physics node, no path to follow and in no area.
    EXPECT_EQ(lines[size_t(lineIndex(lines, "LodLevel: "))], "LodLevel: Full   / Physics disabled");
    EXPECT_EQ(lines[size_t(lineIndex(lines, "Pos: "))], "Pos: 10.0/0.0/20.0");
    EXPECT_EQ(lines.back(), "***NO PLAN***") << "on top";
    // Bottom line first, in the display's order.
    std::vector<int> order;
    // A prefix that is not found gives -1. That breaks the ascending order when an earlier line
    // was found, and fails the check on the front entry otherwise, so a missing line cannot slip
    // through.
    for (const char* prefix : {"FTS: ", "Pathf: ", "Sensing: ", "DecisionM: ", "PlanExec: ", "Behaviour: ", "[F: ",
                               "LodLevel: ", "Ctrl: ", "Pos: "})
        order.push_back(lineIndex(lines, prefix));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << ::testing::PrintToString(order);
    EXPECT_EQ(order.front(), 0);

    // Attaching puts the speed line at index 0, so the line indexes found earlier no longer hold
    // and the block has to be fetched again.
    ASSERT_TRUE(m_main->setAttachCamera(true));
    lines = m_main->botBlockLines(0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Sp: 0.0/7.0") << "standing still; the template's top speed";
}

TEST_F(BotDebugDisplayTest, TheSpawnLineRunsFromTheBotToWhereItSpawnedWhileShown)
{
    auto* recorder = new RibbonRecorder();
    halvo::test::ScopedRenderer scope(recorder);
    constexpr uint32_t c_spawnColour = 2004287743u;
    NoFont font;
    ASSERT_TRUE(m_main->setAttachCamera(true));
    spawn();
    // Moved after the spawn, so the line has a length to draw: from x 40 back to the spawn place
    // at x 10. Without the move both ends would coincide.
    m_soldier->setAbsolutePosition(Vec3(40, 0, 20));
    m_main->renderStatistics(font, 0);
    EXPECT_EQ(recorder->ribbon(c_spawnColour), nullptr) << "the switch is off by default";
    EXPECT_FALSE(font.drawn.empty()) << "the attached bot's block is drawn";

    m_main->setShowBotSpawnCoord(true);
    m_main->renderStatistics(font, 0);
    const rend::WorldLineVertex* line = recorder->ribbon(c_spawnColour);
    // Fatal, since the corner is read below.
    ASSERT_NE(line, nullptr);
    // Along -x from the bot at x 40, its first corner 0.25 to the side.
    EXPECT_FLOAT_EQ(line->x, 40.0f);
    // Either side of the line may come first, so only the distance from z 20 is checked.
    EXPECT_NEAR(std::abs(line->z - 20.0f), 0.25f, 1e-5f);
    EXPECT_TRUE(m_main->getDebugRenderer()->getPaths().empty()) << "drawn at once, not posted";

    // A bot that stops playing forgets the place: taken up again, it has
    // not spawned yet.
    recorder->draws.clear();
    // The recorder is emptied beforehand, so a ribbon found after this round trip could only come
    // from the new render call. The switch is still on, which leaves the forgotten spawn place as
    // the reason for no line.
    BotManager& bots = *m_main->getBotManager();
    ASSERT_EQ(bots.deactivateBotOfPlayer(5), 0);
    ASSERT_TRUE(bots.reactivateBot(5, 1));
    m_main->renderStatistics(font, 0);
    EXPECT_EQ(recorder->ribbon(c_spawnColour), nullptr);
}

TEST_F(BotDebugDisplayTest, TheDebugPassDrawsTheWaypointRouteFromTheBotsSoldier)
{
    auto* recorder = new RibbonRecorder();
    halvo::test::ScopedRenderer scope(recorder);
    constexpr uint32_t c_waypointColour = 0xffff0000u;
    // The same render call is made with a waypoint that yields no points, so that the ribbon
    // further down is known to come from the route.
    m_bot->setWaypoint(std::make_unique<WPPosition>(Vec3(0, 0, 0)));
    m_main->debugRender(0);
    EXPECT_EQ(recorder->ribbon(c_waypointColour), nullptr) << "a position waypoint lists no points";

    // One route point at z 60 is enough for a ribbon, as the soldier's own position at z 20 serves
    // as the start.
    m_bot->setWaypoint(std::make_unique<WPAreaRoute>(5.0f, 0, std::deque<RoutePoint>{{Vec3(10, 0, 60), -1}}));
    m_main->setShowBotStats(false);
    m_main->debugRender(0);
    EXPECT_EQ(recorder->ribbon(c_waypointColour), nullptr) << "shown with the bot statistics";
    m_main->setShowBotStats(true);
    m_main->debugRender(0);
    const rend::WorldLineVertex* route = recorder->ribbon(c_waypointColour);
    ASSERT_NE(route, nullptr);
    // Along +z from the soldier at (10, 0, 20), 0.2 to the side.
    EXPECT_FLOAT_EQ(route->z, 20.0f);
    EXPECT_NEAR(std::abs(route->x - 10.0f), 0.2f, 1e-5f);
}

// The planner's paths and points, in map cells (a map unit a cell).
struct PathCase {
    // One set of paths with what it should leave on the renderer. An empty expected vector means
    // that no draw of that colour may appear.
    const char* name;
    std::deque<ai::MapPos> strategic, local;
    int32_t aiming;
    float goalX, goalZ;
    // What the pass draws: the two ribbons' first corners (or none), the
    // circle centres at the next local point's cell and the goal's cell (or
    // none), each cell's centre.
    std::vector<Vec3> strategicRibbon, localRibbon, nextCircle, goalCircle;
};

TEST_F(BotDebugDisplayTest, TheDebugPassDrawsTheBotsPathsAndCirclesAUnitAboveGroundOrWater)
{
    constexpr uint32_t c_strategic = 0xffffff00u, c_local = 0xffff8800u, c_next = 0xffff00ffu, c_goal = 0xff00ffffu;
    // Water at 3 over ground at 0: everything is drawn at height 4.
    fireTestWorld::QuietWorld world;
    // The height is the higher of ground and water plus one unit: max(0, 3) + 1 = 4. Taking the
    // ground alone would give 1.
    world.water = 3.0f;
    // Worked through for the first case: aiming position 1 picks the local point (20, 0, 20),
    // whose cell centre is (20.5, 20.5). The goal (30.7, 20.2) falls in cell (30, 20), so its
    // circle sits at (30.5, 20.5). The strategic ribbon starts at the centre (10.5, 20.5) with its
    // corner 0.2 aside, at x 10.3.
    const PathCase cases[] = {
        {"both paths, aiming at the second local point",
         {{10, 0, 20}, {10, 0, 40}},
         {{10, 0, 20}, {20, 0, 20}, {30, 0, 20}},
         1, 30.7f, 20.2f,
         // Strategic along +z (side offset in x), local along +x (offset in -z).
         {Vec3(10.3f, 4, 20.5f)}, {Vec3(10.5f, 4, 20.7f)}, {Vec3(20.5f, 4, 20.5f)}, {Vec3(30.5f, 4, 20.5f)}},
        {"a strategic path alone: no local point to mark",
         {{10, 0, 20}, {10, 0, 40}}, {}, 0, 10.9f, 40.1f,
         {Vec3(10.3f, 4, 20.5f)}, {}, {}, {Vec3(10.5f, 4, 40.5f)}},
        {"no path at all: nothing, not even the goal", {}, {}, 0, 5.0f, 5.0f, {}, {}, {}, {}},
    };
    auto* recorder = new RibbonRecorder();
    halvo::test::ScopedRenderer scope(recorder);
    BotPathPlanner* planner = m_bot->getPathPlanner();
    ASSERT_NE(planner, nullptr);
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A reference into the planner, so the fields are changed in place. The loop sets all five
        // for each case, which keeps values of the case before from leaking in.
        PathCache& path = planner->cache(BotPathPlanner::PCStrategic);
        path.mStrategic = c.strategic;
        path.mLocal = c.local;
        path.mAimingPos = c.aiming;
        path.goalX = c.goalX;
        path.goalZ = c.goalZ;
        // Needed because find returns the first match, which could otherwise be a ribbon of the
        // previous case.
        recorder->draws.clear();
        m_main->debugRender(0);

        struct Drawn {
            int32_t type;
            uint32_t colour;
            const std::vector<Vec3>& expected;
        };
        const Drawn drawn[] = {{rend::PTTriangleList, c_strategic, c.strategicRibbon},
                               {rend::PTTriangleList, c_local, c.localRibbon},
                               {rend::PTLineStrip, c_next, c.nextCircle},
                               {rend::PTLineStrip, c_goal, c.goalCircle}};
        for (const Drawn& d : drawn) {
            const RibbonRecorder::Draw* draw = recorder->find(d.type, d.colour);
            // Checks presence both ways: an expected draw must be there and an unexpected one must
            // not. It is fatal, so past this point a non-null draw implies a filled expected
            // vector and front has something to read.
            ASSERT_EQ(draw != nullptr, !d.expected.empty()) << std::hex << d.colour;
            if (draw == nullptr)
                continue;
            const Vec3 at = d.expected.front();
            for (const rend::WorldLineVertex& v : draw->vertices)
                EXPECT_FLOAT_EQ(v.y, 4.0f) << std::hex << d.colour;
            if (d.type == rend::PTTriangleList) {
                // For ribbons the first corner is enough, as it shows both the starting cell and
                // the side offset.
                EXPECT_NEAR(draw->vertices[0].x, at.x, 1e-4f);
                EXPECT_NEAR(draw->vertices[0].z, at.z, 1e-4f);
                continue;
            }
            // A flat circle of radius 0.5 round the cell's centre.
            for (const rend::WorldLineVertex& v : draw->vertices)
                EXPECT_NEAR(std::hypot(v.x - at.x, v.z - at.z), 0.5f, 1e-4f) << std::hex << d.colour;
        }
    }
}

} // namespace
} // namespace botDebugDisplayTest
