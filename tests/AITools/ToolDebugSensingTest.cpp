// The sensing debug tool: the ray test from the active player's camera at
// the ground and the objects, the frustum query for AI objects, and the
// overlay's texts for both.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../AI/AITestSupport.h"
#include "AI/AIObject.h"
#include "AI/AITemplateManagers.h"
#include "AITools/ToolDebugSensing.h"
#include "DebugToolWorld.h"
#include "Engine/Core/RefPtr.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace tovi::tw;
using halvo::test::c_diagonal;
using halvo::test::DebugToolWorld;
using halvo::test::RecordingFont;
using halvo::test::runAI;

namespace {

// The AI's settings (a view distance of 100) and an AI template for the
// objects a test gives AI objects.
class ToolDebugSensingTest : public ::testing::Test {
protected:
    ToolDebugSensingTest()
    {
        AI::registerAIConsoleMethods();
        AI::reset();
        runAI("aiSettings.setViewDistance 100");
        runAI("AITemplate.create Sensed");
        tool->setActive(true);
        tool->setPlayer(world.host);
    }
    // The objects go before the AI their AI objects belong to.
    ~ToolDebugSensingTest() override
    {
        for (IObject* object : m_objects)
            object->destroy();
        AI::kill();
    }

    // A collidable root object with a solid sphere of the radius; with an AI
    // object when asked.
    IObject* place(const Vec3& position, float radius, bool ai)
    {
        halvo::test::Placed placed = halvo::test::placeObject(position, radius);
        placed.geometry->solidRadius = radius;
        placed.object->setName("Thing");
        if (ai) {
            AIObject* made = AI::createAIObject(*AITemplateManager::getInstance()->getTemplate("Sensed"), placed.object);
            placed.object->setComponent(c_iidAIObject, static_cast<IAIObject*>(made));
            made->release();
        }
        objectManager->updateCullers();
        m_objects.push_back(placed.object);
        return placed.object;
    }

    void press()
    {
        for (bool down : {false, true}) {
            tool->handleInput(0.03f, world.fire(down), world.gameInput, nullptr);
            tool->update(0.03f);
        }
    }

    DebugToolWorld world;
    RefPtr<ToolDebugSensing> tool{new ToolDebugSensing()};
    std::vector<IObject*> m_objects;
};

// The ray runs from near the eye as far as the AI sees, or to the ground
// where it meets it first; an object on it is named with where it was hit.
TEST_F(ToolDebugSensingTest, TheRayTestStopsAtTheGroundAndNamesWhatItHits)
{
    world.look(Vec3(0, 20, 0), Vec3(0, 0, 1));
    press();
    ASSERT_EQ(tool->getRayLine().size(), 2u);
    EXPECT_NEAR(tool->getRayLine()[0].z, 0.2f, 1e-5f);
    EXPECT_NEAR(tool->getRayLine()[1].z, 100.0f, 1e-3f) << "the view distance: no ground ahead";
    EXPECT_FALSE(tool->hasHit());
    RecordingFont font;
    tool->draw(&font, nullptr);
    EXPECT_EQ(font.lines[210], "No intersection");
    EXPECT_EQ(font.lines[190].rfind("Query time terrain: ", 0), 0u) << font.lines[190];
    EXPECT_NE(font.lines[200].find(" microseconds"), std::string::npos) << font.lines[200];

    // Down at 45 degrees the ground is 20 ahead; a sphere of radius 1 at 10
    // ahead sits on the ray.
    IObject* thing = place(Vec3(0, 10, 10), 1.0f, false);
    world.look(Vec3(0, 20, 0), Vec3(0, -c_diagonal, c_diagonal));
    press();
    EXPECT_NEAR(tool->getRayLine()[1].z, 20.0f, 1e-3f);
    EXPECT_NEAR(tool->getRayLine()[1].y, 0.0f, 1e-3f);
    ASSERT_TRUE(tool->hasHit());
    EXPECT_EQ(tool->getHitObject(), thing);
    EXPECT_NEAR(tool->getHitPosition().z, 10.0f - c_diagonal, 1e-3f);
    font.lines.clear();
    tool->draw(&font, nullptr);
    EXPECT_EQ(font.lines[210], "Intersected object: 'Thing' of template ''");
    EXPECT_EQ(font.lines[220].rfind("Intersection position: 0/", 0), 0u) << font.lines[220];

    // Without a fire press nothing is cast again; an object gone is no hit.
    thing->destroy();
    m_objects.clear();
    tool->update(0.03f);
    font.lines.clear();
    tool->draw(&font, nullptr);
    EXPECT_EQ(font.lines[210], "No intersection");
}

// Each update the frustum query finds the AI objects in a narrow view out
// to 300: not those without an AI object, beside the view or beyond it.
TEST_F(ToolDebugSensingTest, TheFrustumQueryFindsTheAIObjectsInANarrowView)
{
    tool->setMode(ToolDebugSensing::FrustumQuery);
    world.look(Vec3(0, 20, 0), Vec3(0, 0, 1));
    IObject* ahead = place(Vec3(0, 20, 100), 1.0f, true);
    place(Vec3(0, 20, 50), 1.0f, false);
    place(Vec3(60, 20, 100), 1.0f, true);
    place(Vec3(0, 20, 400), 1.0f, true);
    tool->update(0.03f);
    EXPECT_EQ(tool->getFoundObjects(), std::vector<IObject*>{ahead});
    RecordingFont font;
    tool->draw(&font, nullptr);
    EXPECT_EQ(font.lines[200], "Objects in query: 1");
    EXPECT_EQ(font.lines[190].rfind("Frustum query time: ", 0), 0u) << font.lines[190];
}

} // namespace
