#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Rend/ViewPass.h"

using namespace tovi::kov2::rend;

namespace {

// Writes its name down when drawn.
class NamedPass : public IViewPass {
public:
    NamedPass(std::string name, std::vector<std::string>& drawn) : m_name(std::move(name)), m_drawn(drawn) {}
    void draw(const ViewPassFrame&) override { m_drawn.push_back(m_name); }

private:
    std::string m_name;
    std::vector<std::string>& m_drawn;
};

struct Registered {
    ViewSlot slot;
    const char* name;
};

// Registered out of the frame's order; two share the opaque slot.
const Registered c_shuffled[] = {
    {ViewSlot::FirstPerson, "fov"},          {ViewSlot::Trees, "trees"},
    {ViewSlot::OpaqueMeshes, "opaque"},      {ViewSlot::Sky, "sky"},
    {ViewSlot::TerrainLand, "land"},         {ViewSlot::OpaqueMeshes, "opaque2"},
    {ViewSlot::LensFlares, "flares"},        {ViewSlot::ObjectDrawer, "drawer"},
    {ViewSlot::Weather, "weather"},          {ViewSlot::Fog, "fog"},
};

class ViewPassTest : public ::testing::Test {
protected:
    void registerAll()
    {
        for (const Registered& each : c_shuffled) {
            m_passes.push_back(std::make_unique<NamedPass>(each.name, m_drawn));
            m_registrations.emplace_back(each.slot, *m_passes.back(), m_registry);
        }
    }
    std::vector<std::string> drawOnce(const ViewPassFrame& frame = {})
    {
        m_drawn.clear();
        m_registry.draw(frame);
        return m_drawn;
    }

    ViewPassRegistry m_registry;
    std::vector<std::string> m_drawn;
    std::vector<std::unique_ptr<NamedPass>> m_passes;
    std::vector<ViewPassRegistration> m_registrations;
};

using Names = std::vector<std::string>;

TEST_F(ViewPassTest, PassesDrawInSlotOrderWhateverTheOrderOfRegistration)
{
    registerAll();
    EXPECT_EQ(drawOnce(),
              (Names{"fog", "drawer", "opaque", "opaque2", "land", "sky", "trees", "weather", "flares", "fov"}));
    EXPECT_EQ(m_registry.size(), 10u);

    // Removed passes leave every slot they were in; the rest keep their order.
    m_registrations[2].reset(); // opaque
    m_registry.remove(*m_passes[3]); // sky, behind its registration's back
    m_registrations[3].reset();      // gone already: nothing more happens
    m_registrations.erase(m_registrations.begin()); // fov, by its registration's end
    EXPECT_EQ(drawOnce(), (Names{"fog", "drawer", "opaque2", "land", "trees", "weather", "flares"}));
    m_registrations.clear();
    EXPECT_TRUE(drawOnce().empty());
    EXPECT_EQ(m_registry.size(), 0u);
}

TEST_F(ViewPassTest, ObjectSlotsDrawOnlyWhileObjectsAreDrawn)
{
    registerAll();
    ViewPassFrame frame;
    frame.drawObjects = false;
    // Neither the sky between them nor the first-person slot is an object
    // slot: their passes read the switches themselves.
    EXPECT_EQ(drawOnce(frame), (Names{"fog", "sky", "weather", "flares", "fov"}));
}

TEST_F(ViewPassTest, PassesThatComeOrGoWhileDrawingTakeEffectAfterTheDraw)
{
    registerAll();
    ViewPassRegistration late;
    ViewPassRegistration whileDrawing(ViewSlot::AIDebug, [&](const ViewPassFrame&) {
        m_drawn.push_back("ai");
        m_registrations[1].reset(); // trees, later in this draw
        if (!late.registered())
            late = ViewPassRegistration(ViewSlot::Sky, [&](const ViewPassFrame&) { m_drawn.push_back("late"); },
                                        m_registry);
    }, m_registry);
    EXPECT_EQ(drawOnce(), (Names{"fog", "ai", "drawer", "opaque", "opaque2", "land", "sky", "weather", "flares", "fov"}));
    EXPECT_EQ(drawOnce(),
              (Names{"fog", "ai", "drawer", "opaque", "opaque2", "land", "sky", "late", "weather", "flares", "fov"}));
}

} // namespace
