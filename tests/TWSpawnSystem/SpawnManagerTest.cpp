// The spawn point manager: groups and their selection, team queries, object
// spawners, usability and choice, the group position on server and client,
// dummies, debug lines and the listings.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../Engine/Geom/FlatTerrain.h"
#include "../Engine/Rend/RendTestSupport.h"
#include "../Engine/WorldObjTemplBase/StandInGame.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/RendMisc/LineRenderer.h"
#include "Engine/RendMisc/MemBlocks.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/World/IArmor.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "SpawnTestWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::LiveTerrain;
using halvo::test::MessageCapture;
using halvo::test::SpawnTestWorld;
using halvo::test::StandInGame;
using halvo::test::TemplateTestWorld;

namespace {

const Vec3 c_inside(100.0f, 10.0f, 100.0f);
// The negative x lies before the terrain's edge, so a point here fails the spawn test where a live
// terrain is set up.
const Vec3 c_outside(-10.0f, 10.0f, 100.0f);

// A renderer whose vertex blocks are memory blocks; it records each line
// strip drawn from them, as the world-space points the line renderer wrote.
class LineRecordingRenderer : public halvo::test::TestRenderer {
public:
    rend::VertexBlock* createVertexBlock(uint32_t flags, uint32_t format, uint32_t count) override
    {
        // The new block is handed to the caller and no pointer to it is kept here; only its vertex
        // count is noted.
        auto* block = new rend::MemVertexBlock();
        block->init(flags, format, count);
        created.push_back(count);
        return block;
    }
    void setVertexBlock(rend::VertexBlock* block, int32_t) override { m_block = block; }
    // Reads the vertices back from the block set last, so a strip is recorded as it was at the
    // time of the draw, even if the block is later filled again.
    void drawPrimitive(int32_t type, int32_t first, int32_t count) override
    {
        void* data = nullptr;
        // Without a block, or when it cannot be locked, the draw leaves no record.
        if (m_block == nullptr || !m_block->lock(&data, 0, 0))
            return;
        // The offset is added after the cast, so first counts vertices and not bytes.
        const auto* v = static_cast<const rend::WorldLineVertex*>(data) + first;
        // One colour stands for the whole strip: that of its first vertex.
        Strip strip{type, {}, v[0].colour};
        // count is the number of lines, and a strip of n lines has n + 1 vertices. Two lines, for
        // example, read v[0] to v[2].
        for (int32_t i = 0; i <= count; ++i)
            strip.points.emplace_back(v[i].x, v[i].y, v[i].z);
        m_block->unlock(false);
        strips.push_back(strip);
    }

    struct Strip {
        int32_t type;
        std::vector<Vec3> points;
        uint32_t colour;
    };
    std::vector<uint32_t> created;
    std::vector<Strip> strips;

private:
    // A bare pointer to the block set last; this class does not release it.
    rend::VertexBlock* m_block = nullptr;
};

TEST(SpawnPointManager, GroupsAreMadeOnSelectionAndOutOfRangeNumbersAreReported)
{
    SpawnTestWorld world;
    TWSpawnPointManager& m = SpawnTestWorld::manager();
    EXPECT_EQ(m.getCurrentGroup(), nullptr);
    EXPECT_EQ(m.getCurrentGroupId(), -1);
    MessageCapture capture;
    // An out-of-range number is reported, but the group is made all the same and becomes the
    // current one.
    SpawnGroup* g = m.getOrCreateGroup(200);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"QXV: group nr out of range!"});
    EXPECT_EQ(m.getCurrentGroupId(), 200);
    // Made first, then looked up: the two calls are not arguments of one
    // call, whose order of evaluation is the compiler's.
    SpawnGroup* made = m.getOrCreateGroup(5);
    EXPECT_EQ(m.getGroup(5), made);
    EXPECT_EQ(m.getOrCreateGroup(200), g); // an existing group is kept
    // The second error comes from asking for 200 again: the range is checked on each call, even
    // when the group exists. Number 5 adds none.
    EXPECT_EQ(capture.texts(DTError).size(), 2u);
    // A new group has no team, written -1, and its position counts as stale, so the first query
    // works it out.
    EXPECT_EQ(g->team, -1);
    EXPECT_TRUE(g->active && g->enableToChangeTeam && g->positionDirty);

    // A point files into the current group; without one nothing is filed.
    m.clear();
    // Clearing drops the groups and the selection together; a number left selected would point at
    // a group that is gone.
    EXPECT_EQ(m.getCurrentGroup(), nullptr);
    EXPECT_TRUE(m.getGroups().empty());
    auto* t = SpawnTestWorld::spawnTemplate("SP", 1);
    // Creating the object does not file its point yet; that happens in init. Until then removal
    // finds nothing and returns null, and adding by hand fails for want of a current group.
    IObject* object = t->createObject();
    auto* point = static_cast<ISpawnPoint*>(object->queryInterface(ISpawnPoint::c_iid));
    EXPECT_FALSE(m.addSpawnPoint(point));
    EXPECT_FALSE(m.addSpawnPoint(nullptr));
    EXPECT_EQ(m.removeSpawnPoint(point), nullptr);
    object->init();
    // After init the point is in the group its template names, and removal returns the point it
    // took out.
    EXPECT_EQ(m.removeSpawnPoint(point), point);
}

TEST(SpawnPointManager, TeamQueriesCountGroupsWithSpawnPoints)
{
    SpawnTestWorld world;
    TWSpawnPointManager& m = SpawnTestWorld::manager();
    // The numbers are out of order on purpose: the query below must answer in ascending order,
    // whatever the order of creation.
    for (int32_t n : {7, 2, 9})
        SpawnTestWorld::placePoint(SpawnTestWorld::spawnTemplate("SP" + std::to_string(n), n), c_inside);
    m.getOrCreateGroup(4)->team = 1; // without points
    m.getGroup(9)->team = 1;
    m.getGroup(2)->team = 1;
    m.getGroup(7)->team = 2;
    // Groups 2, 4 and 9 have team 1, but 4 has no points and is left out.
    EXPECT_EQ(m.getGroupIdsOfTeam(1), (std::vector<int32_t>{2, 9}));
    EXPECT_EQ(m.getGroupIdsOfTeam(3), std::vector<int32_t>{});
    // Group 7 of team 2 is the only group of another team with points. Once it may not change its
    // team, the answer for team 1 turns false, while team 2 still has groups 2 and 9 to look at.
    EXPECT_TRUE(m.anyChangeableGroupOfOtherTeam(1));
    m.getGroup(7)->enableToChangeTeam = false;
    EXPECT_FALSE(m.anyChangeableGroupOfOtherTeam(1));
    EXPECT_TRUE(m.anyChangeableGroupOfOtherTeam(2));
    m.removeGroup(9);
    EXPECT_EQ(m.getGroupIdsOfTeam(1), std::vector<int32_t>{2});
}

TEST(SpawnPointManager, ObjectSpawnersAreKeptById)
{
    SpawnTestWorld world;
    TWSpawnPointManager& m = SpawnTestWorld::manager();
    IObject* a = SpawnTestWorld::place(TemplateTestWorld::probe("A"), c_inside);
    IObject* b = SpawnTestWorld::place(TemplateTestWorld::probe("B"), c_inside);
    // An id that was never registered gives null, unlike the list emptied further down, which
    // stays in place. Callers have to handle both.
    EXPECT_EQ(m.getObjectSpawners(3), nullptr);
    m.registerObjectSpawner(3, a);
    m.registerObjectSpawner(3, b);
    m.registerObjectSpawner(5, b);
    ASSERT_NE(m.getObjectSpawners(3), nullptr);
    EXPECT_EQ(*m.getObjectSpawners(3), (ObjectSpawnerList{a, b}));
    m.unregisterObjectSpawner(a);
    EXPECT_EQ(*m.getObjectSpawners(3), ObjectSpawnerList{b});
    // b is registered under 3 and 5. This call takes it out of the list of 3, and the list of 5
    // still holds it.
    m.unregisterObjectSpawner(b);
    EXPECT_TRUE(m.getObjectSpawners(3)->empty());
    EXPECT_EQ(*m.getObjectSpawners(5), ObjectSpawnerList{b});
}

TEST(SpawnGroup, UsabilityOnServerAndClient)
{
    SpawnTestWorld world;
    LiveTerrain terrain;
    StandInGame game;
    game->materialToGiveDamage = 9; // not the ground's
    TWSpawnPointManager& m = SpawnTestWorld::manager();
    TWSpawnPoint* outside = SpawnTestWorld::placePoint(SpawnTestWorld::spawnTemplate("Out", 1), c_outside);
    SpawnGroup& g = *m.getGroup(1);
    EXPECT_FALSE(g.isUsable(false)); // every point fails the test
    // With no passing point the choice is null, so a caller must check it before use.
    EXPECT_EQ(g.chooseSpawnPoint(false), nullptr);
    // The console command acts on the current group, which is 1 because the point was just filed
    // there. It answers with the result of the spawn tests, as the group's own flag is still on.
    EXPECT_EQ(TemplateTestWorld::run("SpawnPointManager.groupActive"), "0");
    TWSpawnPoint* inside = SpawnTestWorld::placePoint(SpawnTestWorld::spawnTemplate("In", 1), c_inside);
    // One passing point is enough, even though the other still fails.
    EXPECT_TRUE(g.isUsable(false));
    // The choice is random, so it is repeated: the failing point must not turn up in any of the 20
    // draws.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(g.chooseSpawnPoint(true), static_cast<ISpawnPoint*>(inside));
    g.onlyForAI = true;
    EXPECT_FALSE(g.isUsable(false));
    EXPECT_TRUE(g.isUsable(true));
    EXPECT_NE(g.chooseSpawnPoint(false), nullptr); // the choice ignores the group's flags
    // An inactive group is closed to AI as well, whatever onlyForAI says.
    g.active = false;
    EXPECT_FALSE(g.isUsable(true));

    game->server = false;
    g.active = true;
    inside->destroy();
    // The one point left would fail the test on a server, and onlyForAI is still set from above.
    // The client looks at neither and goes by the active flag.
    EXPECT_TRUE(g.isUsable(false)); // a client answers what the server sent
    EXPECT_NE(outside, nullptr);
}

TEST(SpawnGroup, ChoiceIsUniformOverPassingPoints)
{
    SpawnTestWorld world;
    LiveTerrain terrain;
    StandInGame game;
    game->materialToGiveDamage = 9; // not the ground's
    std::vector<ISpawnPoint*> passing;
    for (int i = 0; i < 3; ++i) {
        // Failing and passing points alternate in the group, so an index into all its points would
        // give a different answer from an index into the passing ones.
        SpawnTestWorld::placePoint(SpawnTestWorld::spawnTemplate("Out" + std::to_string(i), 1), c_outside);
        passing.push_back(
            SpawnTestWorld::placePoint(SpawnTestWorld::spawnTemplate("In" + std::to_string(i), 1), c_inside));
    }
    SpawnGroup& g = *SpawnTestWorld::manager().getGroup(1);
    for (int r = 0; r < 3; ++r) {
        std::srand(17 + r);
        int expected = std::rand() % 3;
        // Seeding again replays the number just drawn. The choice must therefore use a single
        // rand() call, taken modulo the count of passing points: a draw of 4 gives 4 % 3 = 1, the
        // second passing point. An extra draw anywhere in between would break the match.
        std::srand(17 + r);
        EXPECT_EQ(g.chooseSpawnPoint(false), passing[expected]);
    }
}

TEST(SpawnGroup, PositionIsTheMeanOfItsPointsOnTheServerAndTheLastValueOnAClient)
{
    SpawnTestWorld world;
    StandInGame game;
    TWSpawnPointManager& m = SpawnTestWorld::manager();
    TWSpawnPointTemplate* t = SpawnTestWorld::spawnTemplate("SP", 1);
    SpawnTestWorld::placePoint(t, Vec3(100.0f, 60.0f, 100.0f));
    TWSpawnPoint* second = SpawnTestWorld::placePoint(t, Vec3(100.0f, 60.0f, 110.0f));
    // The mean of z 100 and 110 is 105.
    EXPECT_EQ(TemplateTestWorld::run("SpawnPointManager.groupPos"), "100/60/105");

    // A set value lasts until the group is stale again.
    TemplateTestWorld::run("SpawnPointManager.groupPos 1/2/3");
    EXPECT_EQ(m.getGroup(1)->getPosition(), Vec3(1.0f, 2.0f, 3.0f));
    // Moving a point makes the group stale, which discards the value set by hand: the next query
    // gives z (100 + 120) / 2 = 110.
    second->setAbsolutePosition(Vec3(100.0f, 60.0f, 120.0f));
    EXPECT_EQ(m.getGroup(1)->getPosition(), Vec3(100.0f, 60.0f, 110.0f));
    m.getOrCreateGroup(2);
    // A group without points answers the zero vector; there is nothing to divide by.
    EXPECT_EQ(m.getGroup(2)->getPosition(), Vec3());

    game->server = false;
    // Making group 2 selected it, and groupPos works on the current group, so group 1 has to be
    // selected again.
    TemplateTestWorld::run("SpawnPointManager.group 1");
    TemplateTestWorld::run("SpawnPointManager.groupPos 7/8/9");
    // On a server this move would give the mean 50/30/50; a client keeps what it was last given.
    second->setAbsolutePosition(Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(TemplateTestWorld::run("SpawnPointManager.groupPos"), "7/8/9");
}

TEST(SpawnGroup, PointsOnDestroyedCarriersLeaveThePosition)
{
    SpawnTestWorld world;
    StandInGame game;
    TWSpawnPointTemplate* armored = SpawnTestWorld::spawnTemplate("Armored", 1);
    armored->m_hasArmor = true;
    TWSpawnPoint* point = SpawnTestWorld::placePoint(armored, Vec3(10.0f, 0.0f, 10.0f));
    static_cast<IArmor*>(findArmor(static_cast<IObject*>(point)))->takeDamage(1000.0f);
    SpawnGroup& g = *SpawnTestWorld::manager().getGroup(1);
    // Set by hand so that the next query works the mean out anew and cannot return a stored value.
    g.positionDirty = true;
    // The only point is skipped, which leaves the same zero vector as an empty group.
    EXPECT_EQ(g.getPosition(), Vec3());
}

TEST(SpawnPointManager, DummiesMarkSpawnPointsAndSpawnersVisible)
{
    SpawnTestWorld world;
    TWSpawnPointManager& m = SpawnTestWorld::manager();
    TWSpawnPoint* point = SpawnTestWorld::placePoint(SpawnTestWorld::spawnTemplate("SP", 1), c_inside);
    IObject* plain = SpawnTestWorld::place(TemplateTestWorld::probe("Plain"), c_inside);
    // The first argument of setFlags names the flags to set and the second those to clear, so both
    // objects start hidden.
    point->setFlags(0, OFVisible);
    plain->setFlags(0, OFVisible);
    MessageCapture capture;
    m.showDummy(true);
    EXPECT_TRUE(point->hasFlags(OFVisible));
    EXPECT_FALSE(plain->hasFlags(OFVisible));
    EXPECT_EQ(capture.texts(DTDebug), std::vector<std::string>{"Setting geometry to spawnpoint"});
    m.showDummy(false);
    EXPECT_FALSE(point->hasFlags(OFVisible));
}

TEST(SpawnPointManager, DebugLinesRunFromControlPointsToTheirGroupsPoints)
{
    SpawnTestWorld world;
    TWSpawnPointManager& m = SpawnTestWorld::manager();
    TWSpawnPointTemplate* t = SpawnTestWorld::spawnTemplate("SP", 1);
    TWSpawnPoint* a = SpawnTestWorld::placePoint(t, Vec3(1.0f, 0.0f, 0.0f));
    TWSpawnPoint* b = SpawnTestWorld::placePoint(t, Vec3(2.0f, 0.0f, 0.0f));
    IObject* controlPoint = SpawnTestWorld::place(TemplateTestWorld::probe("CP"), Vec3(0.0f, 5.0f, 0.0f));
    objectManager->addControlPoint(controlPoint);
    // Tells the test world that this control point belongs to group 1, the group of both spawn
    // points; the lines are found through this link.
    halvo::test::controlPointGroup()[controlPoint->getId()] = 1;

    halvo::test::ScopedRenderer scoped(new LineRecordingRenderer());
    // The cast gives access to the recorded strips through the global renderer that the scope has
    // put in place.
    auto* renderer = static_cast<LineRecordingRenderer*>(rend::renderer);
    // No lines have been built yet, so this first draw builds them itself.
    m.drawDebug();
    // One block of 2000 vertices serves all lines.
    EXPECT_EQ(renderer->created, std::vector<uint32_t>{2000});
    ASSERT_EQ(renderer->strips.size(), 2u);
    EXPECT_EQ(renderer->strips[0].type, rend::PTLineStrip);
    EXPECT_EQ(renderer->strips[0].points, (std::vector<Vec3>{Vec3(0.0f, 5.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f)}));
    EXPECT_EQ(renderer->strips[1].colour, 0xFF0000u);

    // The lines follow their objects, and twice built they are drawn twice.
    a->setAbsolutePosition(Vec3(3.0f, 0.0f, 0.0f));
    m.createLines();
    // Building again adds to the lines already there: 2 + 2 = 4.
    EXPECT_EQ(m.getDebugLineCount(), 4u);
    renderer->strips.clear();
    m.drawDebug();
    ASSERT_EQ(renderer->strips.size(), 4u);
    // End points are looked up at each draw, so even a line built before the move ends at the new
    // place.
    EXPECT_EQ(renderer->strips[0].points, (std::vector<Vec3>{Vec3(0.0f, 5.0f, 0.0f), Vec3(3.0f, 0.0f, 0.0f)}));

    // A line whose spawn point has gone is left out.
    b->destroy();
    renderer->strips.clear();
    m.drawDebug();
    // Each spawn point has two of the four lines, so two remain.
    EXPECT_EQ(renderer->strips.size(), 2u);
}

TEST(LineRenderer, StripsFitTheBlockAndNothingIsDrawnWithoutARenderer)
{
    {
        MessageCapture capture;
        rend::LineRenderer lines(10, false);
        // Without a renderer the constructor reports the error and the object can still be called;
        // drawLine then does nothing.
        EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"Renderer not initialized"});
        lines.drawLine(Vec3(), Vec3(1.0f, 1.0f, 1.0f), 0xFFFFFFFF);
    }
    {
        // The null renderer gives no block: nothing is drawn.
        halvo::test::ScopedRenderer null(new halvo::test::TestRenderer());
        rend::LineRenderer lines(3, false);
        lines.drawLine(Vec3(), Vec3(1.0f, 1.0f, 1.0f), 0xFFFFFFFF);
    }
    halvo::test::ScopedRenderer scoped(new LineRecordingRenderer());
    auto* renderer = static_cast<LineRecordingRenderer*>(rend::renderer);
    // Three vertices hold at most two joined lines. The object is declared after the renderer's
    // scope and so is destroyed while that renderer is still in place.
    rend::LineRenderer lines(3, false);
    std::vector<Vec3> three = {Vec3(), Vec3(1.0f, 0.0f, 0.0f), Vec3(1.0f, 1.0f, 0.0f)};
    lines.drawLineStrip(three, 0xFF00FF00);
    lines.drawLineStrip(std::vector<Vec3>(4), 0xFF00FF00); // more than the block holds
    lines.drawLineStrip(std::vector<Vec3>(1), 0xFF00FF00);
    // Only the three-point strip is drawn. Four points are refused whole and not cut to fit, and a
    // single point makes no line.
    ASSERT_EQ(renderer->strips.size(), 1u);
    EXPECT_EQ(renderer->strips[0].points, three); // two lines
    EXPECT_EQ(renderer->strips[0].colour, 0xFF00FF00u);
}

} // namespace
