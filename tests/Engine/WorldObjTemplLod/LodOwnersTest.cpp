// Code written before LOD objects existed meets real ones: the camera's
// interior model and the terrain sampling of static objects.
#include <gtest/gtest.h>

#include "../Geom/FlatTerrain.h"
#include "../WorldObjTemplBase/PartsTestWorld.h"
#include "Engine/World/ICamera.h"
#include "Engine/WorldObjTemplBase/Camera.h"
#include "Engine/WorldObjTemplLod/LodObject.h"
#include "Engine/WorldObjTemplLod/LodSelectorTemplate.h"

namespace tovi::kov2 {
IModule* createModule_Engine_WorldObjTemplLod();
} // namespace tovi::kov2

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::LiveTerrain;
using halvo::test::PartsTestWorld;
using halvo::test::StandInVehicle;
using halvo::test::TemplateTestWorld;

namespace {

class LodOwnersTest : public ::testing::Test {
protected:
    // Makes a LodObject template with one level for each name. Names without a template get a
    // probe; an existing template is used as it is, so a test can prepare a level beforehand.
    static LodObjectTemplate* lodTemplate(const std::string& name, const std::vector<std::string>& levels,
                                          const std::string& selector)
    {
        auto* t = PartsTestWorld::make<LodObjectTemplate>("LodObject", name, {"ObjectTemplate.lodSelector " + selector});
        for (const std::string& level : levels) {
            if (objectTemplateManager->getTemplateByName(level) == nullptr)
                TemplateTestWorld::probe(level);
            // Entries are added through the pointer and not by script, so it does not matter which
            // template is active after the probes are made.
            t->addTemplate(level);
        }
        return t;
    }

    // Each add line goes to the selector created just before it, so the order counts. Interior
    // changes level at a compare value of 0.5, Far at a distance of 10.
    static void selectors()
    {
        PartsTestWorld::script({"LodSelectorTemplate.create DistCompareSelector Interior",
                                "LodSelectorTemplate.addLodComparison 0.5",
                                "LodSelectorTemplate.create DistanceSelector Far", "LodSelectorTemplate.addLodDistance 10"});
    }

    // Loads the LOD module into the parts world, which the LodObject templates and the selector
    // commands depend on.
    PartsTestWorld world{{createModule_Engine_WorldObjTemplLod()}};
};

TEST_F(LodOwnersTest, CameraSwitchesTheInteriorBelowOtherLodObjects)
{
    selectors();
    auto* jeepTemplate = PartsTestWorld::make<SimpleObjectTemplate>("Vehicle", "Jeep");
    auto* jeep = PartsTestWorld::place<StandInVehicle>(jeepTemplate);
    // The hull's level of detail comes first; the cockpit sits in its full-detail level.
    auto* hull = static_cast<LodObject*>(lodTemplate("Hull", {"HullHigh"}, "Far")->createObject());
    jeep->addChild(hull);
    auto* cockpit = static_cast<LodObject*>(lodTemplate("Cockpit", {"Outside", "Inside"}, "Interior")->createObject());
    // The cockpit hangs below a level of another LOD object, so the camera has to search on
    // through the hull and cannot stop at the first LOD object it meets.
    hull->getLodChildren()[0]->addChild(cockpit);
    auto* eye = PartsTestWorld::make<CameraTemplate>("Camera", "Eye", {"ObjectTemplate.CVMTrace 1"});
    IObject* camera = eye->createObject();
    jeep->addChild(camera);
    camera->init();
    auto* view = dynamic_cast<Camera*>(camera);
    ASSERT_NE(view, nullptr);

    ASSERT_TRUE(view->setViewMode(ICamera::c_viewInside, 0, 0));
    // The inside view sets the value to 1, above the comparison of 0.5, which selects level 1,
    // Inside. The trace view below brings back level 0, Outside.
    EXPECT_EQ(cockpit->getLodSelector()->getCompareValue(), 1.0f);
    EXPECT_EQ(cockpit->getFirstChild()->getTemplate()->getName(), "Inside");
    ASSERT_TRUE(view->setViewMode(ICamera::c_viewTrace, 0, 0));
    EXPECT_EQ(cockpit->getFirstChild()->getTemplate()->getName(), "Outside");
    EXPECT_EQ(hull->getLodSelector()->getCompareValue(), 0.0f) << "a distance selector is passed by";
}

TEST_F(LodOwnersTest, TerrainSamplingLightsEveryLevelOfAStaticObject)
{
    selectors();
    LiveTerrain terrain;
    // The same light everywhere, so the expected brightness does not depend on where the house or
    // its levels stand.
    terrain->light = [](const Vec3&) { return 90.0f; };
    terrain->cullBox = Vec3(50, 50, 50);
    IObject* house = TemplateTestWorld::probe("House")->createObject();
    house->setAbsolutePosition(Vec3(500, 10, 500));
    house->init();
    auto* lod = static_cast<LodObject*>(lodTemplate("HouseLod", {"Near", "Away"}, "Far")->createObject());
    house->addChild(lod);
    auto* nearGeometry = halvo::test::attachGeometry(lod->getLodChildren()[0]);
    // Both levels get geometry although one at a time is current: the refresh must go through all
    // levels, or the house would change brightness when it switches.
    auto* awayGeometry = halvo::test::attachGeometry(lod->getLodChildren()[1]);
    objectManager->refreshTerrainSampling();
    using Handed = std::vector<std::pair<float, float>>;
    // A list of exactly one pair, so a level that was handed its light twice would fail as well.
    EXPECT_EQ(nearGeometry->brightness, (Handed{{90.0f, -1.0f}}));
    EXPECT_EQ(awayGeometry->brightness, (Handed{{90.0f, -1.0f}}));
}

} // namespace
