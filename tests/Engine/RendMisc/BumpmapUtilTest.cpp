#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/RendMisc/BumpmapUtil.h"
#include "Engine/RendTexture/MemTexture.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;

namespace {

// A cube of six memory faces (the null renderer makes none).
class MemCube final : public RefCounted<ITextureCube> {
public:
    explicit MemCube(int32_t edge) : m_edge(edge)
    {
        for (auto& face : m_faces) {
            face.reset(new MemTexture());
            face->create(edge, edge, 1, TF_ARGB_8888);
        }
    }
    uint32_t getKind() override { return ITextureCube::c_iid; }
    int32_t getFormat() override { return TF_ARGB_8888; }
    uint32_t getFlags() override { return 0; }
    int32_t getUserValue() override { return 0; }
    void setUserValue(int32_t) override {}
    int32_t getMipLevels() override { return 1; }
    int32_t updateLod() override { return -1; }
    ITexture2D* getFace(int32_t index) override { return index >= 0 && index < 6 ? m_faces[index].get() : nullptr; }
    uint32_t getSize() override { return static_cast<uint32_t>(m_edge); }
    void setFace(int32_t, ITexture2D*) override {}

private:
    int32_t m_edge;
    RefPtr<MemTexture> m_faces[6];
};

uint32_t texel(ITexture2D* texture, int32_t level, int32_t s, int32_t t)
{
    TextureLock lock;
    EXPECT_TRUE(texture->lock(nullptr, texture->getFormat(), level, lock, TLRead));
    uint32_t v = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lock.data) + t * lock.pitch)[s];
    texture->unlock(level);
    return v;
}

} // namespace

TEST(BumpmapUtil, CubeMapTexelsByLookupType)
{
    struct Case {
        int32_t type;
        Vec3 light;
        int32_t face, s, t;
        uint32_t expected;
    };
    const Case cases[] = {
        // Normalisation: the centre of face 4 looks along +z.
        {CMLNormalization, Vec3(0.0f, 0.0f, 1.0f), 4, 32, 32, 0xFF8080FFu},
        {CMLNormalization, Vec3(0.0f, 0.0f, 1.0f), 0, 32, 32, 0xFFFF8080u},
        // Face 2's corner (0, 0): (-1, 1, -1) normalised.
        {CMLNormalization, Vec3(0.0f, 0.0f, 1.0f), 2, 0, 0, 0xFF36C936u},
        // Half vector of +x with +z: (1, 0, 1) normalised; the light's length does not count.
        {CMLHalfVector, Vec3(0.0f, 0.0f, 2.0f), 0, 32, 32, 0xFFD980D9u},
        {CMLHalfVector, Vec3(0.0f, 0.0f, 2.0f), 4, 32, 32, 0xFF8080FFu},
        // Dot product: 1 along the light, 0 across it, -1 against it.
        {CMLDotProduct, Vec3(0.0f, 0.0f, 1.0f), 4, 32, 32, 0xFFFFFFFFu},
        {CMLDotProduct, Vec3(0.0f, 0.0f, 1.0f), 0, 32, 32, 0xFF808080u},
        {CMLDotProduct, Vec3(0.0f, 0.0f, 1.0f), 5, 32, 32, 0xFF010101u},
    };
    for (const Case& c : cases) {
        RefPtr<MemCube> cube(new MemCube(65));
        Vec3 light = c.light;
        ASSERT_TRUE(calcCubeMap(cube.get(), 65, light, false, c.type));
        EXPECT_FLOAT_EQ(light.length(), 1.0f); // normalised in place
        EXPECT_EQ(texel(cube->getFace(c.face), 0, c.s, c.t), c.expected)
            << "type " << c.type << " face " << c.face << " at " << c.s << "," << c.t;
    }
}

TEST(BumpmapUtil, DotProductTexelsAreGrey)
{
    RefPtr<MemCube> cube(new MemCube(9));
    Vec3 light(0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(calcCubeMap(cube.get(), 9, light, false, CMLDotProduct));
    for (int32_t face = 0; face < 6; ++face)
        for (int32_t t = 0; t < 9; ++t)
            for (int32_t s = 0; s < 9; ++s) {
                uint32_t v = texel(cube->getFace(face), 0, s, t);
                EXPECT_EQ((v >> 16) & 0xFF, v & 0xFF);
                EXPECT_EQ((v >> 8) & 0xFF, v & 0xFF);
            }
}

TEST(BumpmapUtil, FaceOfAnotherDepthOrMissingIsRefused)
{
    RefPtr<MemCube> cube(new MemCube(4));
    Vec3 light(1.0f, 0.0f, 0.0f);
    EXPECT_FALSE(calcCubeMap(nullptr, 4, light, false, CMLHalfVector));
    static_cast<MemTexture*>(cube->getFace(3))->create(4, 4, 1, TF_RGB_565);
    EXPECT_FALSE(calcCubeMap(cube.get(), 4, light, false, CMLHalfVector));
}

TEST(BumpmapUtil, HeightsBecomeNormalsAndMipmapsAverageThem)
{
    // Flat ground: straight up everywhere, on every level.
    RefPtr<MemTexture> flat(new MemTexture());
    ASSERT_TRUE(flat->create(8, 8, 0, TF_ARGB_8888));
    std::fill_n(reinterpret_cast<uint32_t*>(flat->getData()), 64, 0x40123456u);
    heightToNormalMap(flat.get());
    EXPECT_EQ(texel(flat.get(), 0, 5, 7), 0xFF80FF80u);
    // The decoded "up" is off by half a step: the lower levels keep it within one.
    ASSERT_EQ(flat->getMipLevels(), 4);
    for (int32_t level = 1; level < 4; ++level)
        EXPECT_EQ(texel(flat.get(), level, 0, 0), 0xFF80FE80u) << "level " << level;

    // A ramp rising by 30 a column: dx = 30 gives normalise(-900, 900, 0),
    // except at the last column, which wraps down to the first.
    RefPtr<MemTexture> ramp(new MemTexture());
    ASSERT_TRUE(ramp->create(4, 4, 2, TF_ARGB_8888));
    auto* data = reinterpret_cast<uint32_t*>(ramp->getData());
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            data[y * 4 + x] = static_cast<uint32_t>(x * 30) << 24;
    heightToNormalMap(ramp.get());
    EXPECT_EQ(texel(ramp.get(), 0, 0, 1), 0xFF26D980u);
    EXPECT_EQ(texel(ramp.get(), 0, 3, 1), 0xFFF8A880u); // dx = -90
    // Level 1 texel (0, 0) averages level-0 columns 0 and 2 (both the ramp's slope).
    EXPECT_EQ(texel(ramp.get(), 1, 0, 0), 0xFF26D980u);

    // Not 32 bits a texel: left alone.
    RefPtr<MemTexture> narrow(new MemTexture());
    ASSERT_TRUE(narrow->create(4, 4, 1, TF_RGB_565));
    std::fill_n(narrow->getData(), 32, uint8_t(7));
    heightToNormalMap(narrow.get());
    EXPECT_EQ(narrow->getData()[0], 7);
}
