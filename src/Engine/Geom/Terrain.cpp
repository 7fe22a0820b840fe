#include "Engine/Geom/ITerrain.h"

namespace tovi::kov2::geom {

namespace {

// Stands in while no terrain is loaded; it lives as long as the program.
class NullTerrain final : public ITerrain {
public:
    int addRef() override { return 1; }
    int release() override { return 1; }
    IBase* queryInterface(uint32_t iid) override
    {
        return iid == IBase::c_iid || iid == ITerrain::c_iid ? this : nullptr;
    }
    float getHeight(float, float, Vec3& normal) override
    {
        normal = Vec3();
        return 10.0f;
    }
    float getHeightAt(float, float) override { return 10.0f; }
    float getWaterHeight(float, float) override { return 70.0f; }
    int32_t getMaterial(float, float) override { return 0; }
    float getLevel() override { return -1.0f; }
    float getLightIntensity(const Vec3&) override { return 0.0f; }
    Vec3 getSamplingExtent() override { return Vec3(); }
};

NullTerrain s_nullTerrain;
ITerrain* s_terrain = nullptr;

} // namespace

ITerrain* terrain() { return s_terrain != nullptr ? s_terrain : &s_nullTerrain; }

void setTerrain(ITerrain* live) { s_terrain = live; }

} // namespace tovi::kov2::geom
