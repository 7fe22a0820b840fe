// The sky and the weather store through their console commands: cloud
// layers and their heights, blend values, texture positions and scrolling,
// the saved scripts, the sun light direction the world takes over, weather
// particles and their placement, the values refused on the way in, and the
// sky drawn from a view: its own near and far planes and the sun it places.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../WorldObjTemplBase/TemplateTestWorld.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/FxVisual/NewSky.h"
#include "Engine/FxVisual/NewWeather.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/WorldObject/WorldServices.h"
#include "support/TestSupport.h"

namespace tovi::kov2 {
IModule* createModule_Engine_FxVisual();
}

using namespace tovi::kov2;
using namespace tovi::kov2::fx;
using halvo::test::MessageCapture;
using halvo::test::TemplateTestWorld;

namespace {

// The console's answer to Cloud and WPart commands while there is no current layer or effect for
// them to act on.
constexpr const char* c_unknown = "Unknown object or method!";

class SkyAndWeatherTest : public ::testing::Test {
protected:
    // sky() and weather() are reached through global functions, so they are emptied here as well
    // as in the destructor, and the tests start without layers or effects.
    SkyAndWeatherTest() : world({createModule_Engine_FxVisual()})
    {
        sky()->closeSky();
        weather()->removeAllWeather();
        rend::setHeadless(true);
    }
    ~SkyAndWeatherTest() override
    {
        sky()->closeSky();
        weather()->removeAllWeather();
        rend::setHeadless(false);
    }

    // Returns the console's answer to one command; run() below throws the answers away, so a
    // refused command there shows only in what a test checks afterwards.
    static std::string ask(const std::string& line) { return TemplateTestWorld::run(line); }
    static void run(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            TemplateTestWorld::run(line);
    }

    TemplateTestWorld world;
};

TEST_F(SkyAndWeatherTest, LayersStackDownFromTheTopHeight)
{
    EXPECT_EQ(ask("Cloud.setName x"), c_unknown) << "no layer yet";
    run({"Sky.initSky", "Sky.addCloud", "Sky.addCloud", "Sky.addCloud"});
    EXPECT_EQ(ask("Sky.getNClouds"), "3");
    const auto& layers = sky()->layers();
    ASSERT_EQ(layers.size(), 3u);
    // New layers go to the front of the list, so index 2 is the oldest and highest. Each newer one
    // lies 333 lower: 2500, 2167, 1834.
    EXPECT_EQ(layers[2]->height, 2500.0f);
    EXPECT_EQ(layers[1]->height, 2167.0f);
    EXPECT_EQ(layers[0]->height, 1834.0f);
    // The layer added last is the current one, and its name carries the number of layers that
    // existed before it.
    EXPECT_EQ(sky()->getCurrentLayer()->name, "cloud_2");

    // Renames cloud_2 and then cloud_0 to the same name. The search runs into the newer one first,
    // because that stands at the front.
    run({"Cloud.setName twin", "Sky.getCloudbyName cloud_0", "Cloud.setName twin", "Sky.getCloudbyName twin"});
    EXPECT_EQ(sky()->getCurrentLayer(), layers[0].get()) << "the newer of two layers of one name";
    // Removes the current layer, which is the twin just found; the next in the list becomes
    // current.
    run({"Sky.removeCloud"});
    EXPECT_EQ(sky()->getCloudCount(), 2);
    EXPECT_EQ(sky()->getCurrentLayer()->name, "cloud_1");
    run({"Sky.changeOfsCloudDist 100"});
    // The new distance applies to existing layers as well: one step below the top is 2500 - 100 =
    // 2400.
    EXPECT_EQ(sky()->layers()[0]->height, 2400.0f);
    // The extra removeCloud runs on an empty list and must do nothing.
    run({"Sky.removeAll", "Sky.removeCloud"});
    EXPECT_EQ(sky()->getCloudCount(), 0);
}

TEST_F(SkyAndWeatherTest, CloudCommandsActOnTheCurrentLayer)
{
    // Blend values may be given as a number or by name. The scale has to come after the position
    // here, since the test is about the scale discarding it.
    run({"Sky.addCloud", "Cloud.setSrcBlend 0", "Cloud.setDstBlend BMOne", "Cloud.setTexPos 0.5 0.5",
         "Cloud.setTexScale 2", "Cloud.setSpeed 0.1 0.2"});
    CloudLayer* layer = sky()->getCurrentLayer();
    EXPECT_EQ(layer->sourceBlend, rend::BMZero);
    EXPECT_EQ(layer->destinationBlend, rend::BMOne);
    // Row 2 of the texture matrix holds the position and the diagonal holds the scale.
    EXPECT_EQ(layer->textureMatrix.m[2][0], 0.0f) << "a new scale puts the texture back";
    EXPECT_EQ(layer->textureMatrix.m[0][0], 2.0f);
    EXPECT_EQ(ask("Cloud.getTexScale"), "2");
    sky()->moveClouds(2.0f);
    // Speed times seconds: 0.1 * 2 = 0.2 and 0.2 * 2 = 0.4. The texture scale of 2 has no part in
    // it.
    EXPECT_FLOAT_EQ(layer->textureMatrix.m[2][0], 0.2f);
    EXPECT_FLOAT_EQ(layer->textureMatrix.m[2][1], 0.4f);
}

TEST_F(SkyAndWeatherTest, TheSkyScriptRebuildsTheSky)
{
    std::string text;
    EXPECT_FALSE(sky()->buildScript(text)) << "not initialised";
    EXPECT_EQ(ask("Sky.saveAll sky.con"), "0");
    run({"Sky.initSky", "Sky.setRotAngle 30", "Sky.changeOfsSkyHeight 5"});
    ASSERT_TRUE(sky()->buildScript(text));
    // The sky height was changed to 5, yet it is missing from this text: the offsets are written
    // only when there is a layer.
    EXPECT_EQ(text, "rem\nrem *** Sky ***\nrem\nSky.initSky\nSky.setRotAngle 30\n") << "no layer, no offsets";
    run({"Sky.addCloud", "Cloud.setSpeed 0.5 0"});
    ASSERT_TRUE(sky()->buildScript(text));
    // The text is compared as a whole, down to the tab after Cloud.setTexScale. The sky height of
    // 5 set earlier appears now that a layer exists.
    EXPECT_EQ(text, "rem\nrem *** Sky ***\nrem\nSky.initSky\nSky.setRotAngle 30\nSky.addCloud\nrem\n"
                    "rem *** 0.Cloud 'cloud_0' ***\nrem\nCloud.setName cloud_0\nCloud.setSrcBlend BMSourceAlpha\n"
                    "Cloud.setDstBlend BMInvSourceAlpha\nCloud.setTexScale\t1\nCloud.setSpeed 0.5 0\n"
                    "Cloud.setHeight 2500\nSky.changeOfsCloudHeight 2500\nSky.changeOfsCloudDist 333\n"
                    "Sky.setCloudFog 0\nSky.changeOfsSkyHeight 5\n");
    MessageCapture capture;
    // A path that climbs out with .. is answered with 0 and a warning.
    EXPECT_EQ(ask("Sky.saveAll ../outside.con"), "0");
    EXPECT_FALSE(capture.texts(DTWarning).empty());
    run({"Sky.closeSky"});
    // Closing makes the sky uninitialised again, so saving is refused as it was at the start of
    // the test.
    EXPECT_EQ(ask("Sky.saveAll sky.con"), "0");
    EXPECT_EQ(sky()->getRotationAngle(), 30.0f) << "closing keeps the offsets";
}

TEST_F(SkyAndWeatherTest, TheSunDirectionIsKeptAsGivenAndNormalisedForTheWorld)
{
    run({"Sky.sunLightDirectionVec 0/2/0"});
    EXPECT_EQ(ask("Sky.sunLightDirectionVec"), "0/2/0");
    // The command's own value stays 0/2/0, while the world gets it divided by its length of 2.
    EXPECT_EQ(world::getSunDirection().y, 1.0f);
    run({"Sky.setSunLightDirectionVec 0/0/0"});
    // Dividing by a length of 0 is avoided by leaving the world's direction as it was, here the y
    // of 1 from before.
    EXPECT_EQ(world::getSunDirection().y, 1.0f) << "a zero vector has no direction";
    MessageCapture capture;
    run({"Sky.setSun Nowhere"});
    EXPECT_TRUE(capture.contains(DTWarning, "WARNING:could't find object 'Nowhere'"));
    run({"Sky.sunLightDirectionVec 0/0.707/0.707"});
}

TEST_F(SkyAndWeatherTest, WeatherEffectsPlaceTheirParticles)
{
    EXPECT_EQ(ask("WPart.radius"), c_unknown) << "no effect yet";
    run({"Weather.initWeather", "WPart.numParticles 0"});
    WeatherEffect* effect = weather()->current();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->m_active);
    // With no particles there is nothing to put into a vertex block, so none exists.
    EXPECT_EQ(effect->getVertexBlock(), nullptr);

    run({"WPart.scale 1/0.5/1", "WPart.numParticles 200", "WPart.radius 10"});
    EXPECT_EQ(effect->particles().size(), 200u);
    for (const auto& p : effect->particles()) {
        // The y scale of 0.5 flattens the sphere of radius 10, so heights stay within 10 * 0.5 =
        // 5.
        EXPECT_LE(std::fabs(p->position.y), 5.0f);
        // Undoes the scale by doubling y, after which the particle must lie in the plain sphere.
        // The small addition to the radius allows for float rounding.
        Vec3 unscaled(p->position.x, p->position.y * 2.0f, p->position.z);
        EXPECT_LE(unscaled.length(), 10.0f + 1e-4f);
    }
    run({"WPart.random 0", "WPart.radius 5"});
    for (const auto& p : effect->particles())
        EXPECT_EQ(p->direction, Vec3());
    run({"WPart.random 1", "WPart.type 1", "WPart.radius 6"});
    // Particles of type 1 get directions that do not point downwards.
    for (const auto& p : effect->particles())
        EXPECT_GE(p->direction.y, 0.0f);
}

TEST_F(SkyAndWeatherTest, WeatherPropertiesPrintWhatTheyKeep)
{
    run({"Weather.initWeather", "WPart.color 1/0.5/0/1", "WPart.pointSpriteMaxSize 100",
         "WPart.pointSpriteMinSize 1", "WPart.setTexture 2 rain", "WPart.setTexture 8 snow"});
    // Colours are kept in steps of 1/255 and rounded down: 0.5 * 255 = 127.5 becomes 127, and 127
    // / 255 prints as 0.498039.
    EXPECT_EQ(ask("WPart.color"), "1/0.498039/0/1");
    // The requested 100 is cut to 64 instead of being refused.
    EXPECT_EQ(ask("WPart.pointSpriteMaxSize"), "64");
    // The value before it is set: tiny but not zero.
    EXPECT_EQ(ask("WPart.fadeInValue"), "1e-08");
    run({"WPart.fadeInValue 2"});
    EXPECT_EQ(ask("WPart.fadeInValue"), "2");
    EXPECT_EQ(ask("WPart.getTexture 2"), "rain") << "the name stays without a texture";
    // Slots run from 0 to 7, so the earlier setTexture 8 had no effect either.
    EXPECT_EQ(ask("WPart.getTexture 8"), "Wrong index!");
    // Counts up to the highest slot in use: only slot 2 was filled, which gives 3.
    EXPECT_EQ(weather()->current()->getTexturesUsed(), 3);
    run({"Weather.crossFade 0 1 5", "Weather.crossFade 1 0 7"});
    // The second crossFade came while the first was still running and was ignored, so source 0 and
    // 5 seconds remain.
    EXPECT_EQ(weather()->getFadeSource(), 0);
    EXPECT_EQ(weather()->getFadeTimeLeft(), 5.0f);
}

TEST_F(SkyAndWeatherTest, BadWeatherValuesAreRefused)
{
    MessageCapture capture;
    // Five of these are refused: radius -1, counts -1 and 70000, count 20000 once the type is 1,
    // and type 7. Each leaves the last good value and one warning.
    run({"Weather.initWeather", "WPart.numParticles 10", "WPart.radius 3", "WPart.radius -1", "WPart.numParticles -1",
         "WPart.numParticles 70000", "WPart.type 1", "WPart.numParticles 20000", "WPart.type 7"});
    EXPECT_EQ(ask("WPart.radius"), "3");
    EXPECT_EQ(ask("WPart.numParticles"), "10");
    EXPECT_EQ(ask("WPart.type"), "1");
    EXPECT_EQ(capture.texts(DTWarning).size(), 5u);
    EXPECT_TRUE(capture.contains(DTWarning, "Unknown weather type!"));
    // A huge radius still places its particles.
    run({"WPart.radius 3e38"});
    // 3e38 still fits into a float but its square does not, so placing must finish without relying
    // on a finite squared radius.
    EXPECT_EQ(weather()->current()->particles().size(), 10u);
}

TEST_F(SkyAndWeatherTest, WeatherParticlesFallStayInsideTheRadiusAndStayPutInTheWorld)
{
    run({"Weather.initWeather", "WPart.random 0", "WPart.speed 0/-5/0", "WPart.acceleration 2", "WPart.radius 10",
         "WPart.fadeInValue 2", "WPart.numParticles 200"});
    WeatherEffect* effect = weather()->current();
    ASSERT_NE(effect, nullptr);
    // Copies the positions, because the steps below change the particles in place.
    std::vector<Vec3> before;
    for (const auto& p : effect->particles())
        before.push_back(p->position);
    // The first step only gives the new particles their centre; fading in at 1/2 per second.
    const Vec3 centre(100.0f, 20.0f, -50.0f);
    effect->step(0.5f, centre);
    // A fade-in value of 2 means two seconds to full strength: 0.5 / 2 = 0.25.
    EXPECT_FLOAT_EQ(effect->m_fade, 0.25f);
    effect->step(0.1f, centre);
    // Speed times acceleration: 1 unit down in 0.1 s, unless the particle left the sphere.
    int moved = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        const Vec3& p = effect->particles()[i]->position;
        // Falls at 5 * 2 = 10 units a second, and both steps count: 0.5 s and 0.1 s make 5 + 1 = 6
        // units. Positions are relative to the centre, so the centre does not enter here.
        const Vec3 expected = before[i] + Vec3(0.0f, -6.0f, 0.0f);
        // A start and an end inside the sphere mean that the straight path stayed inside too, so
        // such a particle was not wrapped on the way.
        if (dot(expected, expected) <= 100.0f) {
            EXPECT_NEAR(p.y, expected.y, 1e-4f) << i;
            ++moved;
        } else {
            EXPECT_LE(dot(p, p), 100.0f + 1e-3f) << "wrapped to the other side " << i;
            EXPECT_GT(p.y, 0.0f) << i;
        }
    }
    // Makes sure that more than half of the 200 particles went through the exact comparison and
    // not the looser one.
    EXPECT_GT(moved, 100);
    // The camera moves 4 along x: the particles keep their place in the world.
    const Vec3 p0 = effect->particles()[0]->position;
    // No time passes, so the change in position comes from the centre alone. Moving it by +4
    // lowers the relative x by 4.
    effect->step(0.0f, centre + Vec3(4.0f, 0.0f, 0.0f));
    // Checked only if the particle is still inside the radius after the shift; otherwise it would
    // have been wrapped.
    if (dot(p0 - Vec3(4.0f, 0.0f, 0.0f), p0 - Vec3(4.0f, 0.0f, 0.0f)) <= 100.0f) {
        EXPECT_NEAR(effect->particles()[0]->position.x, p0.x - 4.0f, 1e-4f);
    }
    // However long it rains, every particle stays within the radius.
    for (int i = 0; i < 200; ++i)
        effect->step(0.05f, centre + Vec3(float(i) * 0.3f, 0.0f, 0.0f));
    for (const auto& p : effect->particles())
        EXPECT_LE(dot(p->position, p->position), 100.0f + 1e-3f);
    // The loop adds 200 * 0.05 = 10 seconds, far more than the fade needs, so the value has to
    // stop at 1.
    EXPECT_FLOAT_EQ(effect->m_fade, 1.0f);
}

TEST_F(SkyAndWeatherTest, CrossFadeMovesAlphaFromSourceToDestination)
{
    // Three effects, numbered 0 to 2: two for the fade and one that stays out of it.
    run({"Weather.initWeather", "Weather.initWeather", "Weather.initWeather"});
    NewWeather& w = *weather();
    EXPECT_EQ(w.crossFadeAlpha(0), 1.0f) << "no fade recorded";
    MessageCapture capture;
    run({"Weather.crossFade 0 1 -3"});
    EXPECT_EQ(w.getFadeTimeLeft(), 0.0f) << "a negative time is refused";
    EXPECT_EQ(capture.texts(DTWarning).size(), 1u);
    run({"Weather.crossFade 0 1 2"});
    w.advanceFade(0.5f);
    // After 0.5 of 2 seconds the source has lost a quarter and the destination has gained it.
    EXPECT_FLOAT_EQ(w.crossFadeAlpha(0), 0.75f);
    EXPECT_FLOAT_EQ(w.crossFadeAlpha(1), 0.25f);
    EXPECT_FLOAT_EQ(w.crossFadeAlpha(2), 1.0f) << "neither side of the fade";
    run({"Weather.crossFade 2 0 9"});
    EXPECT_EQ(w.getFadeDestination(), 1) << "ignored while the fade runs";
    // Longer than the 1.5 seconds left, so the fade must stop at its end values instead of running
    // past them.
    w.advanceFade(5.0f);
    EXPECT_EQ(w.crossFadeAlpha(0), 0.0f) << "the source stays out";
    EXPECT_EQ(w.crossFadeAlpha(1), 1.0f);
    run({"Weather.crossFade 1 2 4"});
    EXPECT_EQ(w.getFadeSource(), 1) << "a new fade once the last one ran out";
    // The new destination starts from 0, although effect 2 was fully visible before this fade.
    EXPECT_EQ(w.crossFadeAlpha(2), 0.0f);
}

TEST_F(SkyAndWeatherTest, TheWeatherScriptHoldsTheFirstEffect)
{
    std::string text;
    // The second initWeather makes a new current effect, so the radius of 99 belongs to that one
    // and must not appear in the script.
    run({"Weather.initWeather", "WPart.radius 20", "WPart.setTexture 0 drop", "Weather.initWeather",
         "WPart.radius 99"});
    ASSERT_TRUE(weather()->buildScript(text));
    // All eight texture slots are written, the unused ones with an empty name after the blank.
    EXPECT_EQ(text, "rem\nrem *** Weather Data Base  ***\nrem\nWeather.initWeather\nWPart.type 0\nWPart.radius 20\n"
                    "WPart.partSize 0/0\nWPart.speed 0/-5/0\nWPart.numParticles 0\nWPart.setTexture 0 drop\n"
                    "WPart.setTexture 1 \nWPart.setTexture 2 \nWPart.setTexture 3 \nWPart.setTexture 4 \n"
                    "WPart.setTexture 5 \nWPart.setTexture 6 \nWPart.setTexture 7 \nWPart.random 1\n"
                    "WPart.displacement 0/0/0\n");
    // An absolute path is answered with 0, as a path with .. is for the sky script.
    EXPECT_EQ(ask("Weather.saveAll /etc/weather.con"), "0");
}

} // namespace

namespace tovi::kov2 {
IModule* createModule_Engine_Geom();
IModule* createModule_Engine_GeomBase();
IModule* createModule_Engine_RendMisc();
}

namespace {

// The sky drawn from a view: with its sky box it follows the view's camera
// and places the sun along the sun light direction; without one it does nothing.
class SkyRenderTest : public ::testing::Test {
protected:
    // More modules than in the fixture above, because these tests create a sky box geometry and an
    // object for the sun.
    SkyRenderTest()
        : world({createModule_Engine_FxVisual(), createModule_Engine_Geom(), createModule_Engine_GeomBase(),
                 createModule_Engine_RendMisc()})
    {
        sky()->closeSky();
        rend::setHeadless(true);
    }
    ~SkyRenderTest() override
    {
        sky()->closeSky();
        rend::setHeadless(false);
    }

    TemplateTestWorld world;
};

TEST_F(SkyRenderTest, TheSunFollowsTheCameraOnlyWithASkyBox)
{
    world::IObject* ball = TemplateTestWorld::simple("SunBall")->createObject();
    ASSERT_NE(ball, nullptr);
    ball->setAbsolutePosition(Vec3(1.0f, 2.0f, 3.0f));
    ball->init();
    // Named before Sky.setSun, which looks the object up by its name.
    ball->setName("Sun");
    TemplateTestWorld::run("Sky.setSun Sun");
    TemplateTestWorld::run("Sky.sunLightDirectionVec 0/0.6/0.8");
    world::IObject* sun = sky()->getSunObject();
    ASSERT_NE(sun, nullptr);
    // The view is null, which works because without a sky box render() does nothing.
    sky()->render(nullptr);
    EXPECT_EQ(sun->getAbsolutePosition(), Vec3(1.0f, 2.0f, 3.0f)) << "no sky box: nothing moves";

    // The SkyBox template has to exist before Sky.initSky, or there would be no sky box to find.
    TemplateTestWorld::run("GeometryTemplate.create SimpleGeom SkyBox");
    TemplateTestWorld::run("Sky.initSky");
    ASSERT_NE(sky()->getSkyBox(), nullptr);
    rend::IRenderView* view = sky()->getSkyView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getNear(), 0.1f);
    EXPECT_EQ(view->getFar(), 40000.0f);
    Mat4 camera = Mat4::identity();
    // Row 3 of the camera matrix is its position.
    camera.setRow(3, Vec3(10.0f, 20.0f, 30.0f));
    view->setCameraMatrix(camera);
    sky()->render(view);
    const Vec3 placed = sun->getAbsolutePosition();
    // The sun is placed at the camera plus 4096 times the direction. 0/0.6/0.8 has length 1, so it
    // arrives unchanged: y is 20 + 2457.6 and z is 30 + 3276.8.
    EXPECT_FLOAT_EQ(placed.x, 10.0f);
    EXPECT_FLOAT_EQ(placed.y, 20.0f + 0.6f * 4096.0f);
    EXPECT_FLOAT_EQ(placed.z, 30.0f + 0.8f * 4096.0f);
    TemplateTestWorld::run("Sky.sunLightDirectionVec 0/0.707/0.707");
}

} // namespace
