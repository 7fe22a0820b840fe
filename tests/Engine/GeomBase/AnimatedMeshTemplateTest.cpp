// Animated mesh templates: the skin loaded with the file, vertex matching
// through the bucket hash, and the preparation for software and hardware
// skinning (with the refusals that fall back to software); their instances'
// skeletons and software-skinned vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>
#include <string>
#include <vector>

#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/GeomBase/AnimatedMeshInstance.h"
#include "Engine/GeomBase/AnimatedMeshTemplate.h"
#include "Engine/GeomBase/GeomBaseSettings.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendMisc/MemBlocks.h"
#include "../BoneAnimation/AnimationFiles.h"
#include "GeomBaseTestSupport.h"
#include "MeshFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using namespace halvo::test;

namespace {

// A program that is only a name: hardware preparation needs the skinning program.
class NamedVertexShader final : public RefCounted<rend::IVertexShader> {
public:
    uint32_t getHandle() override { return 0; }
    const std::vector<uint32_t>& getCode() override { return m_none; }
    const std::vector<uint32_t>& getDeclaration() override { return m_none; }
    uint32_t* getHandleAddress() override { return &m_handle; }

private:
    // Empty and shared: getCode and getDeclaration both return a reference to it, so the reference
    // is good only while the shader object lives.
    std::vector<uint32_t> m_none;
    uint32_t m_handle = 0;
};

// Plain-memory blocks and, when asked, vertex program support.
class SkinningRenderer final : public TestRenderer {
public:
    // The version decides what the renderer offers: zero makes loadVertexShader return null, and a
    // nonzero value makes it hand out a NamedVertexShader whatever program is asked for.
    explicit SkinningRenderer(uint32_t shaderVersion) : m_shaderVersion(shaderVersion) {}
    rend::VertexBlock* createVertexBlock(uint32_t flags, uint32_t format, uint32_t count) override
    {
        auto* block = new rend::MemVertexBlock();
        // A dynamic block takes fresh room at each lock: here room for a few.
        block->init(flags, format, (flags & 2) != 0 && count == 0 ? 64 : count);
        return block;
    }
    rend::IndexBlock* CreateIndexBlock(uint32_t flags, bool is32Bit, uint32_t count) override
    {
        auto* block = new rend::MemIndexBlock();
        // Bit 2 is masked off, so an index block keeps exactly the count asked for, without the
        // spare room a dynamic vertex block gets above. indexValues can then compare the whole
        // block with a list.
        block->init(flags & ~2u, is32Bit ? 1 : 0, count);
        return block;
    }
    uint32_t getVertexShaderVersion() override { return m_shaderVersion; }
    rend::IVertexShader* loadVertexShader(const std::string&, const std::vector<uint32_t>&) override
    {
        // The name and declaration are ignored; a test sees just whether a program exists, which
        // is what separates a renderer that can skin in hardware from one that cannot.
        return m_shaderVersion != 0 ? new NamedVertexShader() : nullptr;
    }

private:
    uint32_t m_shaderVersion;
};

// One skin vertex as animatedSkinFile writes it. The bone number points into the name list at the
// end of that file, not into a skeleton, and the weights go out as given, with no scaling to a sum
// of 1.
struct SkinRecord {
    Vec3 position;
    // (skin bone, weight, offset)
    std::vector<std::tuple<uint16_t, float, Vec3>> influences;
};

// Builds the bytes of a skin file: version and vertex count as 32-bit values, then the vertices,
// then the bone names. A vertex takes 12 bytes of position, 1 byte of influence count and 18 bytes
// for each influence (2 for the bone, 4 for the weight, 12 for the offset), so a vertex on one
// bone is 31 bytes.
std::string animatedSkinFile(const std::vector<SkinRecord>& vertices, const std::vector<std::string>& bones,
                             int32_t version = 2)
{
    MeshByteWriter w;
    w.value<int32_t>(version).value<int32_t>(static_cast<int32_t>(vertices.size()));
    for (const SkinRecord& v : vertices) {
        w.value(v.position.x).value(v.position.y).value(v.position.z);
        // The count is a single byte, so a record may have at most 255 influences; 256 would be
        // written as 0 and the influence data after it would be taken for the next vertex.
        w.value<uint8_t>(static_cast<uint8_t>(v.influences.size()));
        for (const auto& [bone, weight, offset] : v.influences)
            w.value(bone).value(weight).value(offset.x).value(offset.y).value(offset.z);
    }
    w.value<uint16_t>(static_cast<uint16_t>(bones.size()));
    for (const std::string& name : bones) {
        // Names are stored by length with no ending zero, so the length must match the bytes that
        // follow or the next name starts in the wrong place.
        w.value<uint16_t>(static_cast<uint16_t>(name.size()));
        w.out += name;
    }
    return w.out;
}

// 32-byte vertices: position, normal (0, 0, 1) and texture coordinate (u, 0.5).
MeshFileBlock vertexBlock(const std::vector<Vec3>& positions, const std::vector<uint16_t>& indexes)
{
    // The texture coordinate u is the vertex's own number within the block. This lets a test tell
    // which vertex it is looking at after the preparation or the skinning has moved the data: u =
    // 3 is vertex 3.
    MeshFileBlock block;
    block.vertexCount = static_cast<uint32_t>(positions.size());
    block.indexCount = static_cast<uint32_t>(indexes.size());
    block.indexes = indexes;
    MeshByteWriter w;
    for (size_t i = 0; i < positions.size(); ++i)
        w.value(positions[i].x).value(positions[i].y).value(positions[i].z).value(0.0f).value(0.0f).value(1.0f)
            .value(float(i)).value(0.5f);
    block.vertexData = w.out;
    return block;
}

// Skin vertex i lies at (i, 0.5, 0), on bone i % bones.
std::vector<SkinRecord> lineOfSkinVertices(int count, int bones)
{
    // The offset (0, 0, i) differs from the stored position on purpose of telling them apart: with
    // loadChain's bones, skin vertex 7 of 3 bones is on bone 1 and poses to (0, 2, 7), while its
    // stored position is (7, 0.5, 0).
    std::vector<SkinRecord> out;
    for (int i = 0; i < count; ++i)
        out.push_back({Vec3(float(i), 0.5f, 0), {{uint16_t(i % bones), 1.0f, Vec3(0, 0, float(i))}}});
    return out;
}

// Bones "b0", "b1"... each one unit above its parent, none turned.
void loadChain(Skeleton& skeleton, int count)
{
    // The root has 0xFFFF in place of a parent; the others name the bone before them. The steps of
    // one unit add up, so bone i stands i + 1 units above the origin. The final ASSERT_TRUE leaves
    // this helper alone: after a failed load the calling test still goes on.
    std::vector<SkeletonBone> bones;
    for (int i = 0; i < count; ++i)
        bones.push_back({"b" + std::to_string(i), uint16_t(i == 0 ? 0xFFFF : i - 1), Quat(), Vec3(0, 1, 0)});
    bool ok = false;
    skeleton.load("chain.ske", ok, memoryStream(skeletonFile(2, bones)).get());
    ASSERT_TRUE(ok);
}

// Must give the same names as loadChain, since a skin file refers to its bones by name.
std::vector<std::string> boneNames(int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back("b" + std::to_string(i));
    return out;
}

// Puts the files on the test disk and sets up a template that is not built yet, so the caller can
// load a skeleton, change the skin or start a message capture before build reads anything. With an
// empty skin text no skin file is written, yet the template still names one.
RefPtr<AnimatedMeshTemplate> animatedMesh(const std::string& name, const MeshFile& file, const std::string& skin)
{
    meshDisk().put("StandardMesh/" + name + ".sm", file.bytes());
    if (!skin.empty())
        meshDisk().put("Skins/" + name + ".skn", skin);
    RefPtr<AnimatedMeshTemplate> t(new AnimatedMeshTemplate());
    t->setName(name);
    t->setFile(name);
    t->setSkin("Skins/" + name + ".skn");
    return t;
}

// Copies the indexes out as 16-bit values, two bytes each, so it fits blocks made with 16-bit
// indexes and no others.
std::vector<uint16_t> indexValues(rend::IndexBlock* block)
{
    std::vector<uint16_t> out(block->getIndexCount());
    void* data = nullptr;
    EXPECT_TRUE(block->lock(&data, 0, 0));
    std::memcpy(out.data(), data, out.size() * 2);
    block->unlock();
    return out;
}

// Returns the whole block as floats, whatever its vertex layout: the callers step by 8 floats for
// software-skinned vertices and by 16 for hardware ones. A field that holds packed integers must
// be copied back to an integer before it is compared.
std::vector<float> vertexFloats(rend::VertexBlock* block)
{
    std::vector<float> out(block->getSizeBytes() / 4);
    void* data = nullptr;
    EXPECT_TRUE(block->lock(&data, 0, 0));
    std::memcpy(out.data(), data, out.size() * 4);
    block->unlock(false);
    return out;
}

// Sets the global skinning switch for a scope. The destructor puts the old value back even when a
// failed ASSERT leaves the test early, so the setting does not leak into the next test.
class ForceSoftware {
public:
    explicit ForceSoftware(bool on) : m_saved(forceSwSkinning) { forceSwSkinning = on; }
    ~ForceSoftware() { forceSwSkinning = m_saved; }

private:
    bool m_saved;
};

} // namespace

TEST(AnimatedMeshTemplate, MatchesVerticesThroughNeighbouringBuckets)
{
    // With y and z near zero the bucket follows x: 0.05 gives 0, 0.15 gives 1 and -0.15 gives
    // 4095, which is -1 kept to 12 bits. Buckets below zero thus wrap to the top end, and 4095 and
    // 0 are neighbours.
    EXPECT_EQ(SkinVertexHash::bucketOf(Vec3(0.05f, 0.05f, 0.05f)), 0u);
    EXPECT_EQ(SkinVertexHash::bucketOf(Vec3(-0.15f, 0, 0)), 4095u);
    EXPECT_EQ(SkinVertexHash::bucketOf(Vec3(0.15f, 0, 0)), 1u);
    // A huge value or a NaN has no defined conversion to an integer in C++, so bucketOf has to
    // settle on a bucket itself; here that is 0.
    EXPECT_EQ(SkinVertexHash::bucketOf(Vec3(1e30f, std::nanf(""), 0)), 0u);

    // The place in this vector is what match returns. The far vertex comes first, so a correct
    // answer near the origin is 1 or 2 and cannot be mistaken for a default 0.
    std::vector<SkinVertex> skin(3);
    skin[0].position = Vec3(5, 5, 5);
    skin[1].position = Vec3(0.05f, 0.05f, 0.05f);
    skin[2].position = Vec3(-0.1f, 0, 0);
    SkinVertexHash hash(skin);
    // The cases close in on the tolerance: a point 0.00005 away still matches, one 0.0002 away
    // does not. No match is -1, which the preparation stores as the skin index of a vertex without
    // a skin vertex.
    const struct {
        Vec3 at;
        int32_t expected;
    } cases[] = {
        {Vec3(0.05f, 0.05f, 0.05f), 1},
        {Vec3(0.05f + 0.00005f, 0.05f, 0.05f), 1},
        {Vec3(0.05f, 0.05f, 0.05f - 0.00005f), 1},
        {Vec3(0.05f + 0.0002f, 0.05f, 0.05f), -1},
        // Across a bucket edge: 0.1 falls in bucket 4095 or 0, either way a neighbour.
        {Vec3(-0.1f + 0.00005f, 0, 0), 2},
        {Vec3(-0.09999f, 0, 0), 2},
        {Vec3(7, 7, 7), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hash.match(c.at), c.expected) << c.at.x << "," << c.at.y << "," << c.at.z;
}

TEST(AnimatedMeshTemplate, SoftwarePreparationListsSkinVerticesInOrderOfFirstUse)
{
    ScopedRenderer renderer(new SkinningRenderer(0x101));
    ForceSoftware software(true);
    // Geometry vertices at skin vertices 7, 3, 7 and 9; then 1, 2, 3 and
    // one that no skin vertex is near.
    MeshFile file;
    file.lods = {{vertexBlock({Vec3(7, 0.5f, 0), Vec3(3, 0.5f, 0), Vec3(7, 0.5f, 0), Vec3(9, 0.5f, 0)},
                              {0, 1, 2, 2, 1, 3}),
                  vertexBlock({Vec3(1, 0.5f, 0), Vec3(2, 0.5f, 0), Vec3(3, 0.5f, 0), Vec3(40, 0, 0)},
                              {0, 1, 2, 3, 2, 1})}};
    RefPtr<AnimatedMeshTemplate> mesh = animatedMesh("swskin", file, animatedSkinFile(lineOfSkinVertices(12, 3),
                                                                                       boneNames(3)));
    // The skeleton's bone names are known when the skin is read.
    Skeleton skeleton;
    loadChain(skeleton, 3);
    // Started before build, so that a warning given while the mesh or its skin is read would be
    // caught too.
    MessageCapture capture;
    ASSERT_TRUE(mesh->build(false));
    ASSERT_NE(mesh->getSkin(), nullptr);
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>());
    BoundingBox box;
    float radius = 0;
    EXPECT_EQ(mesh->prepareSkinning(skeleton, box, radius), SkinningMethod::SMSoftware);
    EXPECT_TRUE(mesh->isPrepared());
    EXPECT_FALSE(mesh->usesHardwareSkinning());

    // The list belongs to the LOD, not to a block. The first block enters 7, 3 and 9 as entries 0,
    // 1 and 2, its second use of 7 going back to entry 0. The second block adds 1 and 2 as entries
    // 3 and 4, and finds 3 already there as entry 1. The vertex at x = 40 gets -1 and no entry.
    EXPECT_EQ(mesh->getSkinVertexList(0), (std::vector<int32_t>{7, 3, 9, 1, 2}));
    EXPECT_EQ(mesh->getBlockData(0, 0)->skinIndexes, (std::vector<int32_t>{0, 1, 0, 2}));
    EXPECT_EQ(mesh->getBlockData(0, 1)->skinIndexes, (std::vector<int32_t>{3, 4, 1, -1}));
    // Four vertices from each block at 32 bytes: the room is counted by geometry vertices, so
    // repeated skin vertices and the unmatched one take their own space.
    EXPECT_EQ(mesh->getSkinnedVertexBytes(0), 8u * 32);
    // Normals in the skeleton's axes: (0, 0, 1) becomes (0, 1, 0).
    const Vec3& normal = mesh->getBlockData(0, 1)->normals[2];
    EXPECT_EQ(normal.x, 0.0f);
    EXPECT_EQ(normal.y, 1.0f);
    EXPECT_EQ(normal.z, 0.0f);
    EXPECT_EQ(mesh->getBlockData(0, 1)->texCoords[3].x, 3.0f);

    // One vertex range: the second block's indexes follow the first's vertices.
    const MeshLod& lod = mesh->getLodBlocks()[0];
    EXPECT_EQ(indexValues(lod[0].indexBlock.get()), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    // Each index is raised by 4, the first block's vertex count and not its 3 distinct skin
    // vertices: 0 becomes 4 and 3 becomes 7. The shadow indexes below are raised the same way, as
    // they address the same range.
    EXPECT_EQ(indexValues(lod[1].indexBlock.get()), (std::vector<uint16_t>{4, 5, 6, 7, 6, 5}));
    EXPECT_EQ(indexValues(mesh->getBlockData(0, 1)->shadowIndexBlock.get()), (std::vector<uint16_t>{4, 5, 6, 7, 6, 5}));
    // Every block draws from the one dynamic block; no hardware block was made.
    ASSERT_NE(mesh->getSkinnedVertexBlock(), nullptr);
    EXPECT_NE(mesh->getShadowVertexBlock(), nullptr);
    EXPECT_EQ(mesh->getSkinnedVertexBlock()->getFlags() & rend::BLDynamic, rend::BLDynamic);
    for (uint32_t b = 0; b < 2; ++b) {
        EXPECT_EQ(lod[b].vertexBlock.get(), mesh->getSkinnedVertexBlock());
        EXPECT_EQ(mesh->getBlockData(0, b)->hardwareVertexBlock.get(), nullptr);
    }
    // Prepared once: a second skeleton changes nothing.
    EXPECT_EQ(mesh->prepareSkinning(skeleton, box, radius), SkinningMethod::SMSoftware);
    EXPECT_EQ(mesh->getSkinVertexList(0).size(), 5u);
}

TEST(AnimatedMeshTemplate, HardwarePreparationPacksBonesWeightsAndOffsets)
{
    ScopedRenderer renderer(new SkinningRenderer(0x101));
    ForceSoftware software(false);
    MeshFile file;
    // The vertices are out of skin order and one is a stray, so slot numbers, bone numbers and
    // vertex numbers all differ and a mix-up between them would show.
    file.lods = {{vertexBlock({Vec3(2, 0.5f, 0), Vec3(1, 0.5f, 0), Vec3(40, 0, 0), Vec3(0, 0.5f, 0)}, {0, 1, 2, 1, 2, 3})}};
    std::vector<SkinRecord> skin = lineOfSkinVertices(3, 3);
    // Bone 2 comes first here although bone 0 has the lower number; the order of influences must
    // carry through to weights, packed slots and offsets alike.
    skin[1].influences = {{2, 0.75f, Vec3(1, 2, 3)}, {0, 0.25f, Vec3(4, 5, 6)}};
    RefPtr<AnimatedMeshTemplate> mesh = animatedMesh("hwskin", file, animatedSkinFile(skin, boneNames(3)));
    Skeleton skeleton;
    loadChain(skeleton, 3);
    ASSERT_TRUE(mesh->build(false));
    BoundingBox box;
    float radius = 0;
    MessageCapture capture;
    ASSERT_EQ(mesh->prepareSkinning(skeleton, box, radius), SkinningMethod::SMHardware);
    EXPECT_TRUE(mesh->usesHardwareSkinning());
    EXPECT_EQ(mesh->getSkinnedVertexBlock(), nullptr);
    // Slots in the order of first use: bone 2 (vertex 0), then bone 0 (vertex 1).
    EXPECT_EQ(mesh->getBonePalette(0), (std::vector<uint32_t>{2, 0}));

    rend::VertexBlock* block = mesh->getLodBlocks()[0][0].vertexBlock.get();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->getVertexFormat(), AnimatedMeshTemplate::c_skinnedVertexFormat);
    std::vector<float> f = vertexFloats(block);
    // A vertex is 16 floats, 64 bytes: position from float 0, weights from 3, normal from 6, the
    // packed bone registers at 9 and two offsets from 10 and 13.
    ASSERT_EQ(f.size(), 4u * 16);
    // Float 9 holds integer bits, not a number, so they are copied rather than converted. The
    // lowest byte is the register of the first influence and the next byte that of the second.
    auto packed = [&f](int v) {
        uint32_t p = 0;
        std::memcpy(&p, &f[size_t(v) * 16 + 9], 4);
        return p;
    };
    // Vertex 1: two influences, slots 0 (bone 2) and 1 (bone 0): registers 3 and 6.
    const float* v1 = &f[16];
    EXPECT_EQ(v1[0], 1.0f);
    EXPECT_EQ(v1[1], 0.5f);
    EXPECT_EQ(v1[3], 0.75f);
    EXPECT_EQ(v1[4], 0.25f);
    // A bone takes three registers and the palette begins at register 3, so slot s starts at 3 + 3
    // * s: slot 0 gives 3 and slot 1 gives 6, shifted up one byte for the second influence.
    EXPECT_EQ(packed(1), 3u | (6u << 8));
    EXPECT_EQ(std::vector<float>(v1 + 10, v1 + 16), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    // Version 2 keeps the normal as stored.
    EXPECT_EQ(std::vector<float>(v1 + 6, v1 + 9), (std::vector<float>{0, 0, 1}));
    // Vertex 2 has no skin vertex: weight 1 on offset 0 at its own position.
    const float* v2 = &f[32];
    EXPECT_EQ(std::vector<float>(v2 + 3, v2 + 6), (std::vector<float>{1, 0, 0}));
    // Register 0 lies below the first palette slot, so the stray vertex follows none of the
    // palette's bones.
    EXPECT_EQ(packed(2), 0u);
    EXPECT_EQ(std::vector<float>(v2 + 10, v2 + 16), (std::vector<float>{40, 0, 0, 0, 0, 0}));
    // Vertex 3 (skin vertex 0, bone 0): one influence in slot 1.
    EXPECT_EQ(packed(3), 6u);
    // The box holds the bind poses (the stray vertex turned into the
    // skeleton's axes) with 0.2 to spare.
    EXPECT_FLOAT_EQ(box.min.x, -40.2f);
    // The turn negates x: the stray vertex at 40 counts as -40, and 0.2 more gives -40.2. On the
    // other side the farthest skin vertex is at x = 2, which gives 2.2.
    EXPECT_FLOAT_EQ(box.max.x, 2.2f);
    EXPECT_FLOAT_EQ(radius, box.radius);
    EXPECT_GT(radius, 40.0f);
}

TEST(AnimatedMeshTemplate, RefusedPalettesAndLodsFallBackToSoftware)
{
    ScopedRenderer renderer(new SkinningRenderer(0x101));
    ForceSoftware software(false);
    // 30 vertices on 30 different bones.
    std::vector<Vec3> positions;
    std::vector<uint16_t> indexes;
    // No two vertices share a bone, so the palette needs one new slot per vertex and runs over its
    // limit of 28 at the 29th.
    for (int i = 0; i < 30; ++i) {
        positions.push_back(Vec3(float(i), 0.5f, 0));
        indexes.push_back(uint16_t(i));
    }
    MeshFile file;
    file.lods = {{vertexBlock(positions, indexes)}};
    RefPtr<AnimatedMeshTemplate> mesh =
        animatedMesh("manybones", file, animatedSkinFile(lineOfSkinVertices(30, 30), boneNames(30)));
    Skeleton skeleton;
    loadChain(skeleton, 30);
    ASSERT_TRUE(mesh->build(false));
    BoundingBox box;
    float radius = 0;
    MessageCapture capture;
    EXPECT_EQ(mesh->prepareSkinning(skeleton, box, radius), SkinningMethod::SMSoftware);
    // The message says 29 although the mesh uses 30 bones: the count reported is the one that
    // first went over the limit.
    EXPECT_TRUE(capture.contains(DTError, "lod = 0 :29 is not supported in vertex shader! max is = 28"));
    EXPECT_FALSE(mesh->usesHardwareSkinning());
    // The refused attempt must leave no palette behind, and the LOD's blocks must draw from the
    // dynamic block. The skin vertex list holds all 30 entries, as the software path has no such
    // bone limit.
    EXPECT_EQ(mesh->getBonePalette(0).size(), 0u);
    ASSERT_NE(mesh->getSkinnedVertexBlock(), nullptr);
    EXPECT_EQ(mesh->getLodBlocks()[0][0].vertexBlock.get(), mesh->getSkinnedVertexBlock());
    EXPECT_EQ(mesh->getSkinVertexList(0).size(), 30u);

    // A LOD past the tenth is refused by both preparations.
    MeshLod extra;
    int32_t matched = 0;
    // Drops the palette error from above, since the comparison below expects exactly one message
    // from each preparation.
    capture.clear();
    // LOD numbers count from 0, so 10 is the eleventh. The LOD passed in is empty: the number
    // alone brings the refusal.
    EXPECT_FALSE(mesh->prepareLodForSoftwareSkinning(extra, 10, matched));
    EXPECT_FALSE(mesh->prepareLodForHardwareSkinning(extra, 10, skeleton, matched, box));
    EXPECT_EQ(capture.texts(DTError), (std::vector<std::string>{"SUPPORT MAX 10 lods", "SUPPORT MAX 10 lods"}));
}

TEST(AnimatedMeshTemplate, LoadsItsSkinAndRefusesOtherVertexLayouts)
{
    ScopedRenderer renderer(new SkinningRenderer(0));
    MeshFile file;
    file.lods = {{vertexBlock({Vec3(0, 0.5f, 0), Vec3(1, 0.5f, 0), Vec3(2, 0.5f, 0)}, {0, 1, 2})},
                 {vertexBlock({Vec3(0, 0.5f, 0), Vec3(1, 0.5f, 0), Vec3(2, 0.5f, 0)}, {0, 1, 2})}};
    {
        // No skin name, then a skin that is not there: each LOD tries again.
        RefPtr<AnimatedMeshTemplate> mesh = animatedMesh("noskin", file, "");
        // Takes back the name animatedMesh has set, so that build meets a template with no skin
        // name at all.
        mesh->setSkin("");
        MessageCapture capture;
        ASSERT_TRUE(mesh->build(false));
        EXPECT_EQ(mesh->getSkin(), nullptr);
        // Two equal messages, one for each of the file's two LODs.
        EXPECT_EQ(capture.texts(DTError), (std::vector<std::string>(2, "setSkin not used on geometrytemplate noskin")));
        mesh->setSkin("Skins/absent.skn");
        capture.clear();
        mesh->reload();
        EXPECT_TRUE(capture.contains(DTWarning, "Skin file \"Skins/absent.skn\" not found"));
        // Without a skin the tools can read its positions.
        std::vector<Vec3> positions;
        ASSERT_TRUE(mesh->getVertexData(positions));
        // Three positions from each of the two LODs.
        ASSERT_EQ(positions.size(), 6u);
        EXPECT_EQ(positions[2].x, 2.0f);
        Skeleton skeleton;
        BoundingBox box;
        float radius = 0;
        // Without a skin the preparation answers SMNone before the bones matter; the skeleton here
        // was not even loaded.
        EXPECT_EQ(mesh->prepareSkinning(skeleton, box, radius), SkinningMethod::SMNone);
    }
    RefPtr<AnimatedMeshTemplate> mesh =
        animatedMesh("withskin", file, animatedSkinFile(lineOfSkinVertices(3, 1), boneNames(1)));
    ASSERT_TRUE(mesh->build(false));
    ASSERT_NE(mesh->getSkin(), nullptr);
    std::vector<Vec3> positions;
    // The same call that worked without a skin is refused once one is loaded.
    EXPECT_FALSE(mesh->getVertexData(positions));
    EXPECT_EQ(mesh->getClassId(), 0x870ca650u);
    EXPECT_TRUE(mesh->isAnimated());
    EXPECT_EQ(mesh->getLodBlocks()[0][0].vertexBlock->getFlags(), 12u);
    EXPECT_NE(mesh->queryInterface(ISkinnedMeshTemplate::c_iid), nullptr);

    // Skinning reads 32-byte vertices only.
    MeshFile wide;
    wide.lods = {{MeshFileBlock{}}};
    wide.lods[0][0].stride = 40;
    RefPtr<AnimatedMeshTemplate> refused = animatedMesh("wide", wide, "");
    MessageCapture capture;
    EXPECT_FALSE(refused->build(false));
    // An ASSERT, because the next line reads the first message and must not run on an empty list.
    ASSERT_EQ(capture.texts(DTWarning).size(), 1u);
    EXPECT_NE(capture.texts(DTWarning)[0].find("vertex stride 40 in an animated mesh"), std::string::npos);
}

TEST(AnimatedMeshTemplate, ConsoleCreatesItAndSetsItsSkin)
{
    runMeshConsole("GeometryTemplate.create AnimatedMesh ConsoleSoldier\n"
                   "GeometryTemplate.setSkin objects/demo/soldier.skn\n"
                   "GeometryTemplate.setSkin ../outside.skn\n");
    auto* found = dynamic_cast<AnimatedMeshTemplate*>(geometryTemplateManager->getTemplate("ConsoleSoldier"));
    ASSERT_NE(found, nullptr);
    // The commands after create name no template: they act on the one just created. The last path
    // climbs out of its folder with ".." and is refused, so the name set before it stays.
    EXPECT_EQ(found->getSkinName(), "objects/demo/soldier.skn");
    // The tools find it as an animated mesh.
    EXPECT_NE(dynamic_cast<IAnimatedMesh*>(geometryTemplateManager->getTemplate("ConsoleSoldier")), nullptr);
}

// Posed in software: every vertex of the LOD from the skin's blend (or its
// stored position), u moved back by the texture scroll, and the box the
// cube of the grown radius about the origin, which holds every vertex.
TEST(AnimatedMeshInstance, SoftwareSkinningWritesPosedVerticesAndGrowsTheBoxToACube)
{
    ScopedRenderer renderer(new SkinningRenderer(0x101));
    ForceSoftware software(true);
    MeshFile file;
    file.lods = {{vertexBlock({Vec3(7, 0.5f, 0), Vec3(3, 0.5f, 0), Vec3(9, 0.5f, 0), Vec3(0.5f, 0.25f, 0)},
                              {0, 1, 2, 1, 2, 3})}};
    RefPtr<AnimatedMeshTemplate> mesh =
        animatedMesh("posed", file, animatedSkinFile(lineOfSkinVertices(12, 3), boneNames(3)));
    Skeleton skeleton;
    loadChain(skeleton, 3);
    // Gives the bones their poses, with the identity as the parent of the root; the draw below
    // blends from these.
    skeleton.updateBones(&Mat4::identity(), -1);
    RefPtr<AnimatedMeshInstance> instance(static_cast<AnimatedMeshInstance*>(mesh->createGeometry()));
    ASSERT_NE(instance.get(), nullptr);
    // Read before the skeleton is set and the mesh drawn, to show later that the radius has grown
    // from it.
    const float unposedRadius = instance->getRadius();
    // Setting the skeleton is what prepares the template; the test makes no call to
    // prepareSkinning itself.
    instance->setSkeleton(&skeleton);
    ASSERT_TRUE(mesh->isPrepared());
    Mat4 scroll = Mat4::identity();
    // Row 3, column 0 is the shift of u. It is taken off in the result: vertex 3, stored with u =
    // 3, comes out at 2.75.
    scroll.m[3][0] = 0.25f;
    instance->setTextureMatrix(scroll);
    MessageCapture capture;
    instance->draw(nullptr, nullptr);
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>());
    EXPECT_EQ(instance->getLastLod(), 0);

    // Skin vertex i sits on bone i % 3 (i + 1 units up) at depth i.
    std::vector<float> f = vertexFloats(mesh->getSkinnedVertexBlock());
    // At least four vertices and not exactly four, as a dynamic block may have more room than the
    // LOD fills.
    ASSERT_GE(f.size(), 4u * 8);
    // Vertex 0 is skin vertex 7 on bone 7 % 3 = 1, two units up, giving (0, 2, 7). Skin vertices 3
    // and 9 are both on bone 0, one unit up. The last vertex is near no skin vertex and keeps its
    // stored position.
    const Vec3 expected[] = {Vec3(0, 2, 7), Vec3(0, 1, 3), Vec3(0, 1, 9), Vec3(0.5f, 0.25f, 0)};
    for (size_t v = 0; v < 4; ++v) {
        EXPECT_EQ(Vec3(f[v * 8], f[v * 8 + 1], f[v * 8 + 2]), expected[v]) << v;
        EXPECT_FLOAT_EQ(f[v * 8 + 6], float(v) - 0.25f) << v;
    }
    // The farthest posed vertex is (0, 1, 9), at the square root of 1 + 81 from the origin, about
    // 9.06; (0, 2, 7) reaches only the root of 53.
    const float r = std::sqrt(82.0f);
    EXPECT_GT(r, unposedRadius);
    EXPECT_FLOAT_EQ(instance->getRadius(), r);
    const BoundingBox* box = instance->getBoundingBox();
    EXPECT_EQ(box->min, Vec3(-r, -r, -r));
    EXPECT_EQ(box->max, Vec3(r, r, r));
}

// Software skinning draws a LOD's blocks from one vertex range with 16-bit
// indexes: 65536 vertices fit, one more is refused with a Warning (its
// indexes would wrap round) and the LOD is not drawn, quietly.
TEST(AnimatedMeshInstance, ASoftwareSkinnedLodBeyondSixteenBitIndexesIsRefused)
{
    ScopedRenderer renderer(new SkinningRenderer(0x101));
    ForceSoftware software(true);
    struct Case {
        uint32_t secondBlock;
        bool refused;
    };
    // 40000 + 25536 = 65536 vertices have 65535 as their last index, the largest 16 bits can hold.
    // With one more the last index would be 65536, which wraps to 0.
    for (const Case& c : {Case{25536, false}, Case{25537, true}}) {
        SCOPED_TRACE(c.secondBlock);
        MeshFile file;
        std::vector<Vec3> first(40000, Vec3(50, 50, 50)), second(c.secondBlock, Vec3(50, 50, 50));
        first[0] = Vec3(0, 0.5f, 0); // skin vertex 0
        // Both blocks use just their first three vertices, so even the larger case has no index
        // above 40002. The refusal goes by the number of vertices, not by the indexes in use.
        file.lods = {{vertexBlock(first, {0, 1, 2}), vertexBlock(second, {0, 1, 2})}};
        const std::string name = c.refused ? "huge" : "large";
        RefPtr<AnimatedMeshTemplate> mesh =
            animatedMesh(name, file, animatedSkinFile(lineOfSkinVertices(1, 1), boneNames(1)));
        Skeleton skeleton;
        loadChain(skeleton, 1);
        skeleton.updateBones(&Mat4::identity(), -1);
        RefPtr<AnimatedMeshInstance> instance(static_cast<AnimatedMeshInstance*>(mesh->createGeometry()));
        ASSERT_NE(instance.get(), nullptr);
        // Started before setSkeleton because that call runs the preparation, which is where the
        // warning is given.
        MessageCapture prepared;
        instance->setSkeleton(&skeleton);
        // Holds in both cases: a refused LOD does not leave the template unprepared, and
        // isLodRefused tells the two apart.
        ASSERT_TRUE(mesh->isPrepared());
        EXPECT_EQ(mesh->isLodRefused(0), c.refused);
        const MeshLod& lod = mesh->getLodBlocks()[0];
        if (c.refused) {
            EXPECT_EQ(prepared.texts(DTWarning),
                      std::vector<std::string>{"huge lod 0 has 65537 vertices, more than 16-bit indexes reach: it is "
                                               "not drawn"});
            EXPECT_EQ(lod[1].indexBlock.get(), nullptr);
            MessageCapture drawn;
            instance->draw(nullptr, nullptr);
            EXPECT_EQ(drawn.texts(DTWarning), std::vector<std::string>()) << "no frame tries to fill its vertices";
        } else {
            EXPECT_EQ(prepared.texts(DTWarning), std::vector<std::string>());
            EXPECT_EQ(indexValues(lod[1].indexBlock.get()), (std::vector<uint16_t>{40000, 40001, 40002}));
        }
    }
}

TEST(AnimatedMeshInstance, KeepsItsSkeletonUnlessTheNextHasAsManyBones)
{
    ScopedRenderer renderer(new SkinningRenderer(0x101));
    ForceSoftware software(true);
    MeshFile file;
    file.lods = {{vertexBlock({Vec3(0, 0.5f, 0), Vec3(1, 0.5f, 0), Vec3(2, 0.5f, 0)}, {0, 1, 2})}};
    RefPtr<AnimatedMeshTemplate> mesh =
        animatedMesh("rebound", file, animatedSkinFile(lineOfSkinVertices(3, 3), boneNames(3)));
    // Declared before the instance and so destroyed after it, which keeps the skeleton it points
    // to alive for its whole life.
    Skeleton first, shorter, same;
    loadChain(first, 3);
    loadChain(shorter, 2);
    loadChain(same, 3);
    RefPtr<AnimatedMeshInstance> instance(static_cast<AnimatedMeshInstance*>(mesh->createGeometry()));
    ASSERT_NE(instance.get(), nullptr);
    instance->setSkeleton(nullptr);
    EXPECT_EQ(instance->getSkeleton(), nullptr);
    EXPECT_FALSE(mesh->isPrepared());
    instance->setSkeleton(&first);
    EXPECT_TRUE(mesh->isPrepared());
    // Two bones against the three of the current skeleton: the call is ignored and the first one
    // stays. The next has three again and takes its place.
    instance->setSkeleton(&shorter);
    EXPECT_EQ(instance->getSkeleton(), &first);
    instance->setSkeleton(&same);
    EXPECT_EQ(instance->getSkeleton(), &same);
    // The geometry answers the skinning interface the owners look for.
    EXPECT_NE(instance->queryInterface(ISkinnedGeometry::c_iid), nullptr);
}
