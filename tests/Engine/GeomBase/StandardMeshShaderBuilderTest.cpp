// The "StandardMesh" builder: what a block's keys make of a shader, and the
// materials the shaders share.
#include <gtest/gtest.h>

#include <functional>

#include "Engine/Core/ClassManager.h"
#include "Engine/GeomBase/StandardMeshShaderBuilder.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

namespace {

// Each test gets its own builder, fetched by class and interface id. build() runs one begin, set
// keys, end cycle on it and stores the resulting shader, so a test can compare several shaders
// made by the same builder.
class StandardMeshShaderBuilderTest : public ::testing::Test {
protected:
    StandardMeshShaderBuilderTest()
        : m_builder(static_cast<StandardMeshShaderBuilder*>(static_cast<rend::ISubShaderBuilder*>(
              createClassInstance<StandardMeshShaderBuilder>(rend::ISubShaderBuilder::c_iid, nullptr))))
    {
    }
    ~StandardMeshShaderBuilderTest() override
    {
        // Shaders go first: as a member, m_shaders would otherwise be destroyed only after this
        // body, when the builder has already been released.
        m_shaders.clear();
        m_builder->release();
    }

    StandardMeshShader* build(const std::function<void(rend::ISubShaderBuilder&)>& keys)
    {
        // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
        // a function that returns a pointer.
        EXPECT_TRUE(m_builder->beginSubShader("block", "Default"));
        keys(*m_builder);
        // The list holds the reference, so the raw pointer handed back stays valid until the entry
        // is popped or the list is cleared.
        m_shaders.emplace_back(m_builder->endSubShader());
        return static_cast<StandardMeshShader*>(m_shaders.back().get());
    }

    StandardMeshShaderBuilder* m_builder;
    std::vector<RefPtr<rend::IShader>> m_shaders;
};

TEST_F(StandardMeshShaderBuilderTest, KeysAndTheirValueTypes)
{
    StandardMeshShader* plain = build([](auto&) {});
    EXPECT_FALSE(plain->isTransparent());
    EXPECT_TRUE(plain->isLit());
    EXPECT_TRUE(plain->writesDepth());
    EXPECT_EQ(plain->getSourceBlend(), 5u);
    EXPECT_EQ(plain->getDestinationBlend(), 6u);
    EXPECT_EQ(plain->getMaterialIndex(), 0);

    // A number 1 is true, 2 leaves the default; keys match without case.
    EXPECT_TRUE(build([](auto& b) { b.setFloat("Transparent", 1.0f); })->isTransparent());
    EXPECT_FALSE(build([](auto& b) { b.setFloat("transparent", 2.0f); })->isTransparent());
    EXPECT_FALSE(build([](auto& b) { b.setString("transparent", "yes"); })->isTransparent());
    EXPECT_TRUE(build([](auto& b) { b.setInteger("twosided", 1); })->isTwoSided());
    EXPECT_TRUE(build([](auto& b) { b.setBool("envmap", true); })->hasEnvironmentMap());

    struct Ref {
        float value;
        int32_t wanted;
    };
    // The factor is 255 and the result is rounded: 0.5 gives 127.5 and so 128. Nothing caps it, as
    // 2.0 gives 510.
    for (const Ref& r : {Ref{0.5f, 128}, Ref{1.0f, 255}, Ref{2.0f, 510}})
        EXPECT_EQ(build([&r](auto& b) { b.setFloat("alphaTestRef", r.value); })->getAlphaRef(), r.wanted) << r.value;

    StandardMeshShader* blended = build([](auto& b) {
        b.setString("blendSrc", "SOURCEALPHA");
        b.setString("blendDest", "one");
    });
    EXPECT_EQ(blended->getSourceBlend(), 5u);
    EXPECT_EQ(blended->getDestinationBlend(), 2u);
    // An unknown blend name leaves the default 6 in place, whereas "one" above turned it into 2.
    EXPECT_EQ(build([](auto& b) { b.setString("blendDest", "nothing"); })->getDestinationBlend(), 6u);
}

TEST_F(StandardMeshShaderBuilderTest, EqualMaterialsShareOneEntry)
{
    const Vec4 red(1.0f, 0.0f, 0.0f, 1.0f);
    StandardMeshShader* a = build([&](auto& b) { b.setVector("materialDiffuse", red); });
    StandardMeshShader* b2 = build([&](auto& b) { b.setVector("materialDiffuse", red); });
    // Same diffuse, but power 10 in place of the default 20, which is enough to need a second
    // entry.
    StandardMeshShader* c = build([&](auto& b) {
        b.setVector("materialDiffuse", red);
        b.setFloat("materialSpecularPower", 10.0f);
    });
    // An unlit shader takes no material: its index is -1 and the list stays at two entries.
    StandardMeshShader* unlit = build([](auto& b) { b.setBool("lighting", false); });
    EXPECT_EQ(a->getMaterialIndex(), b2->getMaterialIndex());
    EXPECT_NE(a->getMaterialIndex(), c->getMaterialIndex());
    EXPECT_EQ(unlit->getMaterialIndex(), -1);
    ASSERT_EQ(m_builder->getMaterials().size(), 2u);
    // Entry 0 came from the first shader. Only the diffuse was set, so ambient, emissive and power
    // show the defaults.
    const tovi::platform::DeviceMaterial& material = m_builder->getMaterials()[0];
    EXPECT_EQ(material.diffuse[0], 1.0f);
    EXPECT_EQ(material.diffuse[1], 0.0f);
    EXPECT_EQ(material.ambient[1], 1.0f);
    EXPECT_EQ(material.emissive[0], 0.0f);
    EXPECT_EQ(material.power, 20.0f);
    // Shaders leave the builder's list as they go.
    EXPECT_EQ(m_builder->getShaderCount(), 4u);
    m_shaders.pop_back();
    EXPECT_EQ(m_builder->getShaderCount(), 3u);
}

} // namespace
