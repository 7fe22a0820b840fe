// The standard mesh template and its ".sm" reader: the generated files, the
// LOD rules, the reader's messages and the files it refuses.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/StandardMeshTemplate.h"
#include "Engine/GeomCollision/SimpleCollisionMesh.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendMisc/MemBlocks.h"
#include "Engine/RendNullD/NullDRenderer.h"
#include "GeomBaseTestSupport.h"
#include "MeshFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using namespace halvo::test;

namespace {

// A template named after its file, whose file holds the bytes.
RefPtr<StandardMeshTemplate> meshTemplate(const std::string& file, const std::string& bytes)
{
    // The bytes go to the path that build() will derive from setFile(), so "crate" is stored as
    // "StandardMesh/crate.sm". Nothing is parsed until the caller calls build().
    meshDisk().put("StandardMesh/" + file + ".sm", bytes);
    RefPtr<StandardMeshTemplate> t(new StandardMeshTemplate());
    t->setName(file);
    t->setFile(file);
    return t;
}

bool builds(const std::string& file, const std::string& bytes)
{
    return meshTemplate(file, bytes)->build(false);
}

std::string savedCollider(StandardMeshTemplate& t)
{
    // Collider 0 is written through its streamable interface. An empty string stands for both a
    // collider without that interface and a failed save, so callers check for it before comparing.
    auto* data = queryInterfaceAs<IStreamable>(t.getCollider(0));
    // The stream writes into this shared vector, which is how the bytes can be read once the save
    // is done.
    auto out = std::make_shared<std::vector<uint8_t>>();
    RefPtr<MemoryFileStream> stream(new MemoryFileStream(out, OAWrite));
    if (data == nullptr || !data->save(stream.get()))
        return "";
    return std::string(out->begin(), out->end());
}

MeshFileBlock blockOf(uint32_t vertices)
{
    MeshFileBlock b;
    b.vertexCount = vertices;
    return b;
}

// Failures the reader reports, in any level at or above Warning.
std::vector<std::string> complaints(const MessageCapture& capture)
{
    std::vector<std::string> out;
    // The result is grouped by type, with warnings first and errors last, and not in the order the
    // messages arrived.
    for (int type : {DTWarning, DTAssert, DTError})
        for (const std::string& text : capture.texts(type))
            out.push_back(text);
    return out;
}

} // namespace

TEST(StandardMeshTemplate, EveryGeneratedFileLoads)
{
    const auto& files = generatedMeshFiles();
    // Without this an empty set of files would pass, as the loop below would never run.
    ASSERT_GE(files.size(), 6u);
    for (const auto& [name, bytes] : files) {
        // Drops the three characters of ".sm", so "crate.sm" becomes "generated_crate". The prefix
        // keeps these entries apart from the "crate" file another test stores on the same disk.
        std::string file = "generated_" + name.substr(0, name.size() - 3);
        // One capture for each file, so a complaint is charged to the file that caused it.
        MessageCapture capture;
        RefPtr<StandardMeshTemplate> t = meshTemplate(file, bytes);
        ASSERT_TRUE(t->build(false)) << name;
        EXPECT_EQ(complaints(capture), std::vector<std::string>()) << name;
        EXPECT_GE(t->lods(), 1u) << name;
        RefPtr<IGeometryInstance> instance(t->createGeometry());
        EXPECT_NE(instance.get(), nullptr) << name;
    }
}

TEST(StandardMeshTemplate, CrateCollisionMeshSavesTheGeneratorsBytes)
{
    std::string crate;
    for (const auto& [name, bytes] : generatedMeshFiles())
        if (name == "crate.sm")
            crate = bytes;
    // Stops here if the generator no longer makes a "crate.sm", since the offsets below need real
    // bytes.
    ASSERT_FALSE(crate.empty());
    RefPtr<StandardMeshTemplate> t = meshTemplate("crate", crate);
    ASSERT_TRUE(t->build(false));
    EXPECT_EQ(t->getVersion(), 9u);
    EXPECT_EQ(t->lods(), 1u);
    // Its four sides are portals (the bots' cover openings).
    ASSERT_NE(t->getPortalMesh(), nullptr);
    EXPECT_EQ(t->getPortalMesh()->getPortalCount(), 4);
    ASSERT_EQ(t->getCollisionLodCount(), 1u);
    // The collision entry follows the header (32 bytes), the count and the
    // entry's flag and class id.
    std::string saved = savedCollider(*t);
    // An empty result has to stop the test: the comparison below cuts the file to the saved
    // length, and two empty strings would match.
    ASSERT_FALSE(saved.empty());
    // 44 is 32 + 4 + 4 + 4. Only as many bytes as were saved are compared, because the rest of the
    // mesh file follows the collision data.
    EXPECT_EQ(saved, crate.substr(44, saved.size()));

    // The engine builds the same tree from the same triangles.
    ICollisionLods* mesh = t->getCollisionMesh(0);
    // Both counts are asserted because the copying loops below run to a fixed 8 and 12.
    ASSERT_EQ(mesh->getVertexCount(), 8u);
    ASSERT_EQ(mesh->getFaceCount(), 12u);
    RefPtr<SimpleCollisionMesh> rebuilt(new SimpleCollisionMesh());
    // Vertices are added in their original order, so the vertex numbers in the faces can be copied
    // unchanged.
    for (uint32_t i = 0; i < 8; ++i)
        rebuilt->addVertex(mesh->getVertices()[i].position);
    for (uint32_t i = 0; i < 12; ++i) {
        const CollisionFace& f = mesh->getFaces()[i];
        rebuilt->addFace(f.vertices[0], f.vertices[1], f.vertices[2], f.material);
    }
    // Comes after the last vertex and face and before the save, so that the tree covers the whole
    // mesh and is part of the bytes compared.
    rebuilt->build();
    auto out = std::make_shared<std::vector<uint8_t>>();
    RefPtr<MemoryFileStream> stream(new MemoryFileStream(out, OAWrite));
    ASSERT_TRUE(rebuilt->save(stream.get()));
    EXPECT_EQ(std::string(out->begin(), out->end()), saved);
}

TEST(StandardMeshTemplate, LodDroppingRules)
{
    // A light-mapped version 10 file keeps LOD 0 alone.
    MeshFile lit;
    lit.version = 10;
    lit.lightmap = 1;
    // Three LODs of one block each, with 300, 200 and 150 vertices. The light map alone is under
    // test here, not the small block rule used further down.
    lit.lods = {{blockOf(300)}, {blockOf(200)}, {blockOf(150)}};
    RefPtr<StandardMeshTemplate> a = meshTemplate("lit", lit.bytes());
    ASSERT_TRUE(a->build(false));
    EXPECT_EQ(a->lods(), 1u);
    EXPECT_TRUE(a->hasLightmap());

    // LOD 1 ends in a block of 80 vertices: LODs 0 and 1 stay, and LOD 1
    // switches at the file's last LOD distance (3 x 150).
    MeshFile small;
    // The LODs have one, two, one and one blocks. In LOD 1 the first block has 120 vertices and
    // the last has 80, so the case depends on the last block being the one looked at.
    small.lods = {{blockOf(300)}, {blockOf(120), blockOf(80)}, {blockOf(60)}, {blockOf(30)}};
    RefPtr<StandardMeshTemplate> b = meshTemplate("small", small.bytes());
    ASSERT_TRUE(b->build(false));
    EXPECT_EQ(b->lods(), 2u);
    EXPECT_EQ(b->getLodDistance(1), 450.0f);
    // LOD 2 was dropped, and its distance reads as 0 instead of keeping a value from the file.
    EXPECT_EQ(b->getLodDistance(2), 0.0f);
}

TEST(StandardMeshTemplate, VersionsAndOptionalSections)
{
    // Version 9: two shadow lists, the first in the file stored last.
    MeshFile shadowed;
    shadowed.version = 9;
    shadowed.shadow = true;
    // The lists differ in length, one block and two, so a wrong order shows: the one-block list is
    // first in the file and ends up at index 1.
    shadowed.shadowLods = {{blockOf(3)}, {blockOf(3), blockOf(6)}};
    RefPtr<StandardMeshTemplate> t = meshTemplate("shadowed", shadowed.bytes());
    ASSERT_TRUE(t->build(false));
    ASSERT_EQ(t->getShadowLods().size(), 2u);
    EXPECT_EQ(t->getShadowLods()[1].size(), 1u);
    EXPECT_EQ(t->getShadowLods()[0].size(), 2u);

    // A shadow asked for that the file does not have.
    MeshFile plain;
    plain.version = 9;
    RefPtr<StandardMeshTemplate> u = meshTemplate("plain", plain.bytes());
    // Has to be set before build(), which compares the request with what the file offers. A
    // mismatch gives a warning and the mesh still loads.
    u->setHasDynamicShadow(true);
    MessageCapture capture;
    ASSERT_TRUE(u->build(false));
    EXPECT_TRUE(capture.contains(
        DTWarning, "Shadow has been set by plain GeometryTemplate but .sm file doesn't support it "));

    // Outside 8 to 10.
    for (uint32_t version : {7u, 11u}) {
        MeshFile other;
        other.version = version;
        // A sub-version other than zero shows that both parts reach the message, as in "7.3".
        other.subVersion = 3;
        MessageCapture refused;
        EXPECT_FALSE(builds("other", other.bytes()));
        EXPECT_TRUE(refused.contains(DTWarning, "Invalid StandardMesh version " + std::to_string(version) +
                                                    ".3 in file \"other\", expected 8->10.x"));
    }
}

TEST(StandardMeshTemplate, ShaderNames)
{
    MeshFile f;
    MeshFileBlock absolute;
    // The leading slash makes the name absolute: it is looked up as "Shaders/plain". The plain
    // name "glass" below is looked up under the mesh's own folder, "StandardMesh/tank/".
    absolute.material = "/Shaders/plain";
    MeshFileBlock fading;
    fading.material = "glass";
    fading.flags = c_meshBlockFading;
    f.lods = {{absolute, fading}};
    MessageCapture capture;
    RefPtr<StandardMeshTemplate> t = meshTemplate("tank", f.bytes());
    ASSERT_TRUE(t->build(false));
    // Neither shader exists. That is reported at debug level only and does not fail the build,
    // because a default shader takes the place of each.
    EXPECT_TRUE(capture.contains(DTDebug, "Couldn't load shader \"Shaders/plain\", loading default shader instead"));
    EXPECT_TRUE(
        capture.contains(DTDebug, "Couldn't load shader \"StandardMesh/tank/glass\", loading default shader instead"));
    // A fading block makes the mesh translucent.
    EXPECT_EQ(t->getRenderType(), StandardMeshTemplate::c_translucent);
    // The block that asked for a missing shader still has one, so drawing code finds no null
    // there.
    EXPECT_NE(t->getLodBlocks()[0][0].shader.get(), nullptr);
    EXPECT_NE(t->getShaderBuilder(), nullptr);
}

TEST(StandardMeshTemplate, MissingFile)
{
    RefPtr<StandardMeshTemplate> t(new StandardMeshTemplate());
    // No file of this name is put on the disk, and the template gets no name, so the message can
    // only quote the file.
    t->setFile("nothing");
    MessageCapture capture;
    EXPECT_FALSE(t->build(false));
    // With build(false) a missing file raises an assertion, with build(true) further down only a
    // warning. Both return false.
    ASSERT_EQ(capture.texts(DTAssert), std::vector<std::string>{"StandardMesh file not found: \"StandardMesh/nothing.sm\""});
    EXPECT_EQ(capture.messages().back().expression, "0");
    EXPECT_FALSE(t->isBuilt());
    // A template that failed to build hands out no geometry.
    EXPECT_EQ(t->createGeometry(), nullptr);
    // Emptied so that the warning looked for below can only come from the second build.
    capture.clear();
    EXPECT_FALSE(t->build(true));
    EXPECT_TRUE(capture.contains(DTWarning, "StandardMesh file not found: \"StandardMesh/nothing.sm\""));
}

TEST(StandardMeshTemplate, BlockCountLimit)
{
    MeshFile many;
    // 9999 is the highest count that passes, as the reader demands a count below 10000.
    many.lods = {MeshFileLod(9999, blockOf(3))};
    MessageCapture capture;
    EXPECT_TRUE(builds("many", many.bytes()));
    EXPECT_TRUE(capture.texts(DTAssert).empty());

    // 10000: the assertion, then the load fails instead of reading on.
    MeshFile tooMany;
    MeshByteWriter count;
    count.value<uint32_t>(10000);
    // A valid default file is written first and then only its count is changed, so nothing else in
    // it can cause the refusal.
    std::string bytes = tooMany.bytes();
    // The block count sits at 40: header 32, collision count 4, LOD count 4. Four bytes replace
    // four, so everything after it keeps its place.
    bytes.replace(36 + 4, 4, count.out);
    capture.clear();
    EXPECT_FALSE(builds("toomany", bytes));
    ASSERT_EQ(capture.texts(DTAssert),
              std::vector<std::string>{"Invalid StandardMesh file \"toomany\", blockCount: 10000"});
    EXPECT_EQ(capture.messages().back().expression, "blockCount < 10000");
}

TEST(StandardMeshTemplate, CollisionEntries)
{
    // An unregistered class: the assertion, then the load fails.
    MeshFile unknown;
    MeshByteWriter entry;
    // The entry is a flag of 1, meaning a collider follows, and then its class id. 0x12345678 is
    // the 305419896 of the message.
    entry.value<uint32_t>(1).value<uint32_t>(0x12345678);
    unknown.collision = {entry.out};
    MessageCapture capture;
    EXPECT_FALSE(builds("unknown", unknown.bytes()));
    ASSERT_EQ(capture.texts(DTAssert), std::vector<std::string>{"Unable to create collider with class id 305419896"});
    EXPECT_EQ(capture.messages().back().expression, "m_collider[i] != 0");

    // A collision mesh that refuses its data fails the mesh.
    MeshFile old;
    MeshByteWriter version4;
    // The collision data consists of its version alone. 4 is refused before anything more would be
    // read.
    version4.value<uint32_t>(4);
    old.collision = {simpleCollisionEntry(version4.out)};
    capture.clear();
    EXPECT_FALSE(builds("old", old.bytes()));
    // Two warnings in a fixed order: first the collision mesh says what is wrong, then the
    // template names the file it was loading.
    EXPECT_EQ(capture.texts(DTWarning),
              (std::vector<std::string>{"Invalid version 4 in SimpleCollisionMesh, expected: 5",
                                        "Error loading collision mesh in StandardMesh \"old\""}));

    // An empty entry stays empty.
    MeshFile empty;
    // Four zero bytes are a flag of 0: no class id and no data follow. The entry still counts as a
    // collision LOD, with a null collider.
    empty.collision = {std::string(4, '\0')};
    RefPtr<StandardMeshTemplate> t = meshTemplate("empty", empty.bytes());
    ASSERT_TRUE(t->build(false));
    EXPECT_EQ(t->getCollisionLodCount(), 1u);
    EXPECT_EQ(t->getCollider(0), nullptr);
}

TEST(StandardMeshTemplate, LodDistancesBeyondTenAreRefused)
{
    RefPtr<StandardMeshTemplate> t(new StandardMeshTemplate());
    MessageCapture capture;
    // Distances are kept for LODs 0 to 9, so 10 is the first index refused, with a single warning.
    t->setLodDistance(10, 5.0f);
    EXPECT_EQ(capture.texts(DTWarning).size(), 1u);
    MeshFile eleven;
    // One LOD more than the limit. Each has a large block of 300 vertices, and the file is refused
    // as a whole instead of being cut to ten LODs.
    eleven.lods = std::vector<MeshFileLod>(11, MeshFileLod{blockOf(300)});
    capture.clear();
    EXPECT_FALSE(builds("eleven", eleven.bytes()));
    EXPECT_TRUE(capture.contains(DTWarning, "Invalid StandardMesh file \"eleven\": 11 LODs, a mesh has at most 10"));
}

namespace {

// A renderer that makes memory blocks, so the reader keeps block data.
class BlockRenderer final : public rend::NullDRenderer {
public:
    rend::VertexBlock* createVertexBlock(uint32_t flags, uint32_t format, uint32_t count) override
    {
        // A block in plain memory, whose contents the tests can read back through getData().
        auto* block = new rend::MemVertexBlock();
        block->init(flags, format, count);
        return block;
    }
    rend::IndexBlock* CreateIndexBlock(uint32_t flags, bool is32Bit, uint32_t count) override
    {
        auto* block = new rend::MemIndexBlock();
        // The bit of value 2 is taken out of the flags, so 3 arrives as 1, and the width is passed
        // on as 1 or 0.
        block->init(flags & ~2u, is32Bit ? 1 : 0, count);
        return block;
    }
};

class WithBlocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The renderer is a global shared with the other tests. It is saved here and put back in
        // TearDown(), while m_renderer still keeps the temporary one alive.
        m_saved = rend::renderer;
        rend::renderer = m_renderer.get();
    }
    void TearDown() override { rend::renderer = m_saved; }

    RefPtr<BlockRenderer> m_renderer{new BlockRenderer()};
    rend::IRenderer* m_saved = nullptr;
};

} // namespace

TEST_F(WithBlocks, BlockDataGoesIntoTheBlocksAndNoFurther)
{
    MeshFile f;
    MeshFileBlock wide = blockOf(4);
    // More bytes a vertex than the format's blocks hold.
    wide.stride = 40;
    wide.indexCount = 6;
    f.lods = {{wide}};
    RefPtr<StandardMeshTemplate> t = meshTemplate("wide", f.bytes());
    ASSERT_TRUE(t->build(false));
    const MeshBlock& block = t->getLodBlocks()[0][0];
    auto* vertices = static_cast<rend::MemVertexBlock*>(block.vertexBlock.get());
    ASSERT_NE(vertices, nullptr);
    ASSERT_EQ(vertices->getSizeBytes(), 4u * 32u);
    const auto* data = static_cast<const uint8_t*>(vertices->getData());
    // Byte i holds the value i over all 128 bytes. The file's data is therefore copied as one run;
    // cutting each vertex to 32 bytes would put 40 at position 32.
    for (uint32_t i = 0; i < vertices->getSizeBytes(); ++i)
        ASSERT_EQ(data[i], static_cast<uint8_t>(i)) << i;
    auto* indexes = static_cast<rend::MemIndexBlock*>(block.indexBlock.get());
    ASSERT_NE(indexes, nullptr);
    // The sixth of the file's indexes, read as 16 bits wide. It lies within the four vertices of
    // the block.
    EXPECT_EQ(static_cast<const uint16_t*>(indexes->getData())[5], 1);
    // Once the data is in the blocks, no copy of it is left waiting.
    EXPECT_TRUE(block.pendingVertices.empty());
}

TEST_F(WithBlocks, RefusedFiles)
{
    struct Case {
        const char* what;
        MeshFileBlock block;
        const char* reason;
    };
    // Starts from a default block and applies one change, so each case differs from a good file in
    // the named field only.
    auto with = [](auto change) {
        MeshFileBlock b;
        change(b);
        return b;
    };
    // The stride case matters for its arithmetic: 0x10000 x 0x10000 is 2 to the power 32, which is
    // 0 in 32 bits and would look like no data at all. The case of 65537 vertices has a stride of
    // 0, so it is refused for its count and not for missing bytes.
    Case cases[] = {
        {"primitive 0", with([](MeshFileBlock& b) { b.primitive = 0; }), "primitive type 0"},
        {"primitive 7", with([](MeshFileBlock& b) { b.primitive = 7; }), "primitive type 7"},
        {"too many vertices", with([](MeshFileBlock& b) { b.vertexCount = 65537; b.stride = 0; }),
         "65537 vertices in a block"},
        {"stride times count", with([](MeshFileBlock& b) { b.stride = 0x10000; b.vertexCount = 0x10000; }),
         "more block data than the file holds"},
        {"stride below the format's", with([](MeshFileBlock& b) { b.stride = 31; }),
         "vertex stride 31 is below the format's 32"},
        {"index past the vertices", with([](MeshFileBlock& b) { b.indexes = {0, 1, 3}; }),
         "an index names a vertex the block does not have"},
    };
    for (const Case& c : cases) {
        MeshFile f;
        f.lods = {{c.block}};
        std::string bytes = f.bytes();
        // A fixed size of 200 bytes, far short of the 2 to the power 32 that this block announces.
        if (std::string(c.what) == "stride times count")
            bytes.resize(200);
        MessageCapture capture;
        EXPECT_FALSE(builds("bad", bytes)) << c.what;
        EXPECT_TRUE(capture.contains(DTWarning, std::string("Invalid StandardMesh file \"bad\": ") + c.reason))
            << c.what;
    }
    // Material names: negative, too long, longer than the file.
    for (int32_t length : {-1, 1000000, 5000}) {
        MeshFile f;
        // Only the length field of a default file is changed. The length is read as signed, which
        // is why -1 appears as such in the message.
        std::string bytes = f.bytes();
        MeshByteWriter w;
        w.value(length);
        // The first block's name follows the header (32 bytes), the
        // collision count, the LOD count and the block count.
        bytes.replace(32 + 4 + 4 + 4, 4, w.out);
        MessageCapture capture;
        EXPECT_FALSE(builds("bad", bytes)) << length;
        EXPECT_TRUE(capture.contains(DTWarning, "Invalid StandardMesh file \"bad\": a material name of " +
                                                    std::to_string(length) + " bytes"));
    }
}

TEST_F(WithBlocks, CutFilesAreRefused)
{
    MeshFile f;
    // Version 9 with a collision entry, a shadow list and two LODs, so the cuts below fall into
    // each of these sections.
    f.version = 9;
    f.collision = {std::string(4, '\0')};
    f.shadow = true;
    f.shadowLods = {{blockOf(3)}};
    f.lods = {{blockOf(3), blockOf(6)}, {blockOf(3)}};
    const std::string whole = f.bytes();
    // The uncut file must load, or the refusals below would prove nothing.
    ASSERT_TRUE(builds("whole", whole));
    // Tries each length from 0 to one byte short of the whole. Even the last byte is required, so
    // no section may be treated as optional merely because the file ends.
    for (size_t size = 0; size < whole.size(); ++size) {
        MessageCapture capture;
        EXPECT_FALSE(builds("cut", whole.substr(0, size))) << size;
    }
}

TEST_F(WithBlocks, SimplifiedMeshesMergeEachLod)
{
    // LOD 0: two blocks and a fading one; LOD 1 one block of wider vertices
    // (each LOD merges with its own blocks' stride).
    MeshFile f;
    MeshFileBlock first = blockOf(120);
    first.material = "small";
    first.indexCount = 6;
    MeshFileBlock second = blockOf(200);
    second.material = "large";
    second.indexCount = 9;
    MeshFileBlock fading = blockOf(150);
    fading.flags = c_meshBlockFading;
    MeshFileBlock wide = blockOf(300);
    wide.stride = 40;
    f.lods = {{first, second, fading}, {wide}};
    // Built while simplifying is still off. It serves as the comparison: three blocks, and
    // translucent because of the fading one.
    RefPtr<StandardMeshTemplate> loaded = meshTemplate("simplified", f.bytes());
    ASSERT_TRUE(loaded->build(false));
    ASSERT_EQ(loaded->getLodBlocks()[0].size(), 3u);
    EXPECT_EQ(loaded->getRenderType(), StandardMeshTemplate::c_translucent);

    // Switching it on leaves the meshes already loaded alone.
    EXPECT_EQ(runMeshConsole("Renderer.simplifyMeshes 1"), "");
    EXPECT_EQ(loaded->getLodBlocks()[0].size(), 3u);

    // The same bytes under the same name, so any difference from the first template comes from the
    // setting.
    RefPtr<StandardMeshTemplate> merged = meshTemplate("simplified", f.bytes());
    MessageCapture capture;
    ASSERT_TRUE(merged->build(false));
    // Switched off again before the checks, since a failing ASSERT below would leave it on for
    // later tests.
    runMeshConsole("Renderer.simplifyMeshes 0");
    EXPECT_EQ(complaints(capture), std::vector<std::string>());
    ASSERT_EQ(merged->lods(), 2u);
    ASSERT_EQ(merged->getLodBlocks()[0].size(), 1u);
    const MeshBlock& block = merged->getLodBlocks()[0][0];
    // The fading block is left out; fewer than 5 blocks: the largest names the material.
    EXPECT_EQ(block.materialName, "large");
    EXPECT_EQ(block.flags, 0u);
    // 6 + 9 indexes. The vertices below add up likewise, 120 + 200 = 320, without the 150 of the
    // fading block.
    EXPECT_EQ(block.indexCount, 15u);
    ASSERT_NE(block.vertexBlock.get(), nullptr);
    EXPECT_EQ(block.vertexBlock->getVertexCount(), 320u);
    ASSERT_NE(block.indexBlock.get(), nullptr);
    EXPECT_EQ(block.indexBlock->getIndexCount(), 15u);
    // The second block's indexes follow the first block's 120 vertices.
    const auto* indexes = static_cast<const uint16_t*>(static_cast<rend::MemIndexBlock*>(block.indexBlock.get())->getData());
    // Index 5 is the last of the first block and keeps its value. Index 6 was 0 in the second
    // block and becomes 0 + 120; index 14 was 8 and becomes 128. Without the shift the second
    // block would draw the first one's vertices.
    EXPECT_EQ(indexes[5], 5u);
    EXPECT_EQ(indexes[6], 120u);
    EXPECT_EQ(indexes[14], 128u);
    // A simplified mesh is opaque: its merged block's shader decides nothing.
    EXPECT_EQ(merged->getRenderType(), StandardMeshTemplate::c_opaque);
    ASSERT_EQ(merged->getLodBlocks()[1].size(), 1u);
    // LOD 1 has a single block, so merging keeps its 300 vertices, although they are 40 bytes
    // wide.
    EXPECT_EQ(merged->getLodBlocks()[1][0].vertexBlock->getVertexCount(), 300u);
}
