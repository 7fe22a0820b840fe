// Trees: the ".tm" reader and its refusals, lazy loading, the collider slot,
// the instances' scale shrink and view fraction, the renderer's fade curves,
// queue and billboard batches, and the tree console commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/GeomBase/TreeMesh.h"
#include "Engine/GeomBase/TreeMeshTemplate.h"
#include "Engine/GeomBase/TreeRenderer.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/IoFile/MemoryFileSystem.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/MemBlocks.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/RendTexture/TextureHandlerTarga.h"
#include "Engine/Rend/RendTestSupport.h"
#include "GeomBaseTestSupport.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using namespace halvo::test;

namespace {

// A batch as the file stores it: the first index, the number of triangles, then the texture name
// with its length in front. First 0 with 2 triangles covers indexes 0 to 5.
struct TreeBatchRecord {
    int32_t first;
    int32_t triangles;
    std::string texture;
};

// A ".tm" file: a quad of four vertices, its two triangles as the trunk.
struct TreeFileBytes {
    // The defaults describe a file the reader accepts. Each test changes single fields before
    // calling bytes(), which writes them without checking them.
    int32_t version = 3;
    // Foliage is stored once for each sort direction, so this multiplies the indexes that a
    // foliage batch needs. It must be at least 1.
    int32_t sortDirections = 1;
    // Minimum corner, then maximum corner: 2 wide, 4 high and 2 deep. The billboard's half size of
    // 1 and 2 follows from this.
    float bounds[6] = {-1, 0, -1, 1, 4, 1};
    float crown[6] = {-1, 2, -1, 1, 4, 1};
    // Lists in file order. Index 0 is the foliage and index 1 the trunk, which by default has the
    // only batch.
    std::vector<TreeBatchRecord> lists[4] = {{}, {{0, 2, "bark"}}, {}, {}};
    uint32_t colliderClass = 0;
    // Written as it stands, whether or not that many vertices follow.
    int32_t vertexCount = 4;
    std::vector<uint16_t> indexes{0, 1, 2, 0, 2, 3};
    // Overrides the first batch name's length field.
    int32_t nameLength = -1;

    std::string bytes() const
    {
        std::string out;
        // Appends the raw bytes of a value in the machine's own byte order, without padding
        // between fields.
        auto put = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
        auto i32 = [&put](int32_t v) { put(&v, 4); };
        i32(version);
        i32(0);
        i32(sortDirections);
        put(bounds, 24);
        put(crown, 24);
        bool first = true;
        for (const auto& list : lists) {
            i32(static_cast<int32_t>(list.size()));
            for (const TreeBatchRecord& b : list) {
                i32(b.first);
                i32(b.triangles);
                // The override applies to the first batch of the whole file only. `first` is
                // cleared after that, so later names keep their real lengths.
                i32(first && nameLength >= 0 ? nameLength : static_cast<int32_t>(b.texture.size()));
                first = false;
                out += b.texture;
            }
        }
        // Class id 0 stands for no collider, and no collider data follows it.
        put(&colliderClass, 4);
        i32(vertexCount);
        // Stops at 100 vertices. A count of 200 therefore announces 8800 bytes of vertices where
        // 4400 are written, which is what the refusal test needs.
        for (int v = 0; v < vertexCount && v < 100; ++v) {
            // Eleven floats are the 44 bytes of a vertex. The position comes from the bits of v: 0
            // to 3 give (0,0), (1,0), (0,1) and (1,1).
            float vertex[11] = {float(v & 1), float(v >> 1), 0, 0, 0, 1, 0, 0, 0, 0, 0};
            uint32_t white = 0xFFFFFFFF;
            // The colour is copied as bits. Assigning it to the float would convert the number and
            // store a different pattern.
            std::memcpy(&vertex[6], &white, 4);
            put(vertex, 44);
        }
        i32(static_cast<int32_t>(indexes.size()));
        // Indexes are 16 bits wide, hence two bytes each.
        put(indexes.data(), indexes.size() * 2);
        return out;
    }
};

RefPtr<TreeMeshTemplate> treeTemplate(const std::string& name, const TreeFileBytes& file = TreeFileBytes())
{
    // Stores the file at the path the template will look for. The template itself stays unloaded
    // until its first createGeometry().
    meshDisk().put("TreeMesh/" + name + ".tm", file.bytes());
    RefPtr<TreeMeshTemplate> t(new TreeMeshTemplate());
    t->setName(name);
    t->setFile(name);
    return t;
}

bool reads(const std::string& bytes)
{
    RefPtr<TreeMeshTemplate> t(new TreeMeshTemplate());
    // The bytes come from the stream and not from disk, so this name only serves the messages.
    t->setFile("fuzzed");
    RefPtr<IMemStream> stream(new MemStream());
    stream->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Writing leaves the position at the end; without going back, the reader would find nothing.
    stream->seek(0, 0);
    // Success takes both a true result and a template that calls itself loaded, so a half-read
    // file does not count.
    return t->readStream(stream.get()) && t->isLoaded();
}

// The cast is unchecked, so it may only be given geometry created by a TreeMeshTemplate.
TreeMesh* asTree(IGeometryInstance* g) { return static_cast<TreeMesh*>(g); }

RefPtr<rend::IRenderView> treeViewFrom(const Vec3& position)
{
    RefPtr<rend::IRenderView> view(new rend::RenderView());
    Mat4 camera;
    camera.setIdentity();
    // Row 3 of the matrix holds the position; the rotation stays the identity.
    camera.setRow(3, position);
    view->setCameraMatrix(camera);
    return view;
}

// Records draws; its dynamic blocks hold enough for a few billboards.
class TreeRecordingRenderer final : public TestRenderer {
public:
    // Textures must be made as well, because the billboard test compares texture handles.
    TreeRecordingRenderer() { makeTextures = true; }
    void beginBlockCluster(const std::string&, int32_t, int32_t, const std::string&) override {}
    int endBlockCluster() override { return 0; }
    // Fails its first lock when asked to, as a lost device does.
    class BillboardBlock final : public rend::MemVertexBlock {
    public:
        // A one-shot failure: the flag is cleared as it is used, so the next lock on the same
        // block works again.
        bool lock(void** data, uint32_t offset, uint32_t size) override
        {
            if (failNext) {
                failNext = false;
                return false;
            }
            return MemVertexBlock::lock(data, offset, size);
        }
        bool failNext = false;
    };

    rend::VertexBlock* createVertexBlock(uint32_t flags, uint32_t format, uint32_t count) override
    {
        // A request for 0 vertices is taken as the one for the billboard block. It gets room for
        // 600, and the pointer is kept so a test can make its lock fail.
        if (count == 0) {
            billboardBlock = new BillboardBlock();
            billboardBlock->init(flags, format, 600);
            return billboardBlock;
        }
        // Other blocks, such as those of a tree mesh, keep the count they were asked for.
        auto* block = new rend::MemVertexBlock();
        block->init(flags, format, count);
        return block;
    }
    rend::IndexBlock* CreateIndexBlock(uint32_t flags, bool is32Bit, uint32_t count) override
    {
        auto* block = new rend::MemIndexBlock();
        block->init(flags, is32Bit ? 1 : 0, count);
        return block;
    }
    // Notes the triangle count and the texture bound to stage 0 at the moment of the draw, so a
    // batch drawn with its neighbour's texture would show. Each billboard is two triangles.
    void drawPrimitive(int32_t, int32_t, int32_t count) override
    {
        calls.push_back("billboards " + std::to_string(count) + " texture " +
                        std::to_string(rend::States::getCurrentTexture(0)));
    }
    BillboardBlock* billboardBlock = nullptr;
    // Recorded as "mesh", first index, triangle count. The default trunk gives "mesh 0 2".
    void drawIndexedPrimitive(int32_t, int32_t first, int32_t count) override
    {
        calls.push_back("mesh " + std::to_string(first) + " " + std::to_string(count));
    }
    std::vector<std::string> calls;
};

std::string targa(uint8_t r, uint8_t g, uint8_t b)
{
    // An 18 byte TGA header: type 2 is uncompressed true colour, the size is 2 x 1 pixels, with 32
    // bits a pixel of which 8 are alpha.
    std::string t(18, '\0');
    t[2] = 2;
    t[12] = 2;
    t[14] = 1;
    t[16] = 32;
    t[17] = 8;
    // TGA keeps its pixels as blue, green, red, alpha, so the arguments are written in reverse.
    for (int i = 0; i < 2; ++i)
        t += std::string{static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), static_cast<char>(255)};
    return t;
}

} // namespace

TEST(TreeMeshTemplate, LoadsAtTheFirstTreeAndUnloadsAfterTheLast)
{
    RefPtr<TreeMeshTemplate> t = treeTemplate("lazytree");
    // Setting the file does not load it: vertices and batches are empty until a tree is wanted.
    EXPECT_FALSE(t->isLoaded());
    EXPECT_TRUE(t->getVertexBytes().empty());
    EXPECT_TRUE(t->getBatches(TreeMeshTemplate::TLTrunk).empty());

    IGeometryInstance* first = t->createGeometry();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(t->isLoaded());
    // Four vertices of 44 bytes, 176 in all.
    EXPECT_EQ(t->getVertexBytes().size(), 4u * 44u);
    EXPECT_EQ(t->getIndexes().size(), 6u);
    ASSERT_EQ(t->getBatches(TreeMeshTemplate::TLTrunk).size(), 1u);
    EXPECT_EQ(t->getBatches(TreeMeshTemplate::TLTrunk)[0].textureName, "bark");
    // Horizontal half size from the largest |x| or |z|, half the height.
    EXPECT_EQ(t->getBillboardHalfSize(), Vec3(1, 2, 0));
    // A second tree shares the data. Releasing the first must keep it, since only the count
    // falling to zero unloads the template.
    IGeometryInstance* second = t->createGeometry();
    first->release();
    EXPECT_TRUE(t->isLoaded());
    second->release();
    // The last tree is gone, so the data goes too, while the template itself lives on in t.
    EXPECT_FALSE(t->isLoaded());
    EXPECT_TRUE(t->getVertexBytes().empty());
    EXPECT_EQ(t->getInstanceCount(), 0u);

    // A missing file: a Warning and no tree; the next createGeometry tries again.
    RefPtr<TreeMeshTemplate> missing(new TreeMeshTemplate());
    missing->setFile("nosuchtree");
    MessageCapture capture;
    EXPECT_EQ(missing->createGeometry(), nullptr);
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"Couldn't open TreeMesh file \"nosuchtree.tm\""});
}

TEST(TreeMeshTemplate, ColliderClassZeroLeavesOneEmptySlot)
{
    RefPtr<TreeMeshTemplate> t = treeTemplate("nocollider");
    IGeometryInstance* g = t->createGeometry();
    ASSERT_NE(g, nullptr);
    TreeMesh* tree = asTree(g);
    // The slot is counted although it is empty. Code that walks the collision LODs must therefore
    // cope with a null collider; the tree itself answers with 0 vertices and null faces.
    EXPECT_EQ(tree->getCollisionLodCount(), 1);
    EXPECT_EQ(t->getCollider(0), nullptr);
    EXPECT_EQ(tree->getVertexCount(), 0u);
    EXPECT_EQ(tree->getFaces(), nullptr);
    Vec3 normal, position;
    float aux = 0, depth = 0, distance = 0;
    // The line starts at z -5 and heads through the middle of the tree's bounds, so it misses only
    // because the slot is empty.
    EXPECT_FALSE(tree->collide(0, Mat4::identity(), Vec3(0, 1, -5), Vec3(0, 0, 10), normal, position, aux, depth,
                               distance, nullptr));
    MessageCapture capture;
    // With one slot only LOD 0 is valid. LOD 1 reports an Error but is stored all the same, and
    // asking for vertices then gives 0 instead of reading past the slots.
    tree->setCollisionLod(1);
    EXPECT_EQ(capture.texts(DTError),
              std::vector<std::string>{"Cannot set lod 1 that exceeds the total number of lods 1"});
    EXPECT_EQ(tree->getCollisionLod(), 1);
    EXPECT_EQ(tree->getVertexCount(), 0u);
    tree->setCollisionLod(0);
    g->release();
}

TEST(TreeMeshTemplate, RefusesBadFiles)
{
    // The unchanged file must be accepted, otherwise the refusals below could have some other
    // cause.
    EXPECT_TRUE(reads(TreeFileBytes().bytes()));
    // Each entry spoils one thing in a good file of 4 vertices and 6 indexes. Index 4 is one past
    // vertices 0 to 3. A trunk batch starting at 3 with two triangles ends at 3 + 6 = 9. Two
    // foliage triangles in two sort directions need 2 x 3 x 2 = 12 indexes. The entry for list 2
    // is a batch that starts at -1.
    struct Case {
        const char* what;
        void (*change)(TreeFileBytes&);
    } cases[] = {
        {"version 2", [](TreeFileBytes& f) { f.version = 2; }},
        {"name length past the limit", [](TreeFileBytes& f) { f.nameLength = 1000000; }},
        {"name length past the bytes left", [](TreeFileBytes& f) { f.nameLength = 5000; }},
        {"index past the vertices", [](TreeFileBytes& f) { f.indexes[2] = 4; }},
        {"trunk range past the indexes", [](TreeFileBytes& f) { f.lists[1][0].first = 3; }},
        {"foliage copies past the indexes",
         [](TreeFileBytes& f) {
             f.sortDirections = 2;
             f.lists[0] = {{0, 2, "leaves"}};
         }},
        {"negative batch count", [](TreeFileBytes& f) { f.lists[2] = {{-1, 1, ""}}; }},
        {"bounds not finite", [](TreeFileBytes& f) { f.bounds[4] = std::numeric_limits<float>::infinity(); }},
        {"crown not finite", [](TreeFileBytes& f) { f.crown[0] = std::numeric_limits<float>::quiet_NaN(); }},
        {"unknown collider class", [](TreeFileBytes& f) { f.colliderClass = 0x7E57C0DE; }},
        {"vertex count past the bytes left", [](TreeFileBytes& f) { f.vertexCount = 200; }},
        {"sort directions 0", [](TreeFileBytes& f) { f.sortDirections = 0; }},
    };
    for (const Case& c : cases) {
        // A new file for each case, so the changes do not add up.
        TreeFileBytes file;
        c.change(file);
        MessageCapture capture;
        EXPECT_FALSE(reads(file.bytes())) << c.what;
    }
    // Cut anywhere, the file is refused without reading past its end.
    std::string whole = TreeFileBytes().bytes();
    // Every seventh length is tried, starting with the empty file.
    for (size_t n = 0; n < whole.size(); n += 7) {
        MessageCapture capture;
        EXPECT_FALSE(reads(whole.substr(0, n))) << n;
    }
    // No triangles: loaded, without blocks, with an Error.
    TreeFileBytes empty;
    empty.indexes.clear();
    // The trunk batch has to go along with the indexes; left in, it would point past the empty
    // list and the file would be refused for that.
    empty.lists[1].clear();
    MessageCapture capture;
    // A tree without triangles is reported and still counts as loaded, unlike the broken files
    // above.
    EXPECT_TRUE(reads(empty.bytes()));
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"TreeMesh file \"fuzzed\" contains 0 triangles!"});
}

TEST(TreeMeshTemplate, ReadsTheGeneratedTrees)
{
    const auto& files = generatedTreeFiles();
    // Asserted first because files[0] is used by position further down.
    ASSERT_EQ(files.size(), 3u);
    for (const auto& [name, bytes] : files) {
        MessageCapture capture;
        EXPECT_TRUE(reads(bytes)) << name;
        // Only warnings that mention TreeMesh count against the file; those of other parts of the
        // engine are let through.
        for (const std::string& text : capture.texts(DTWarning))
            EXPECT_EQ(text.find("TreeMesh"), std::string::npos) << name << ": " << text;
    }
    // The demo tree: a trunk of twelve triangles, a crown of four, one collider slot.
    meshDisk().put("TreeMesh/demotreetest.tm", files[0].second);
    RefPtr<TreeMeshTemplate> t(new TreeMeshTemplate());
    t->setFile("demotreetest");
    // Creating a tree is what loads the file, so the batches can be looked at only after this.
    IGeometryInstance* g = t->createGeometry();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(t->getBatches(TreeMeshTemplate::TLTrunk)[0].triangleCount, 12);
    EXPECT_EQ(t->getBatches(TreeMeshTemplate::TLFoliage)[0].triangleCount, 4);
    EXPECT_EQ(t->getCollisionLodCount(), 1);
    g->release();
}

TEST(TreeMesh, ScaleShrinksEachAxisOnItsOwn)
{
    RefPtr<TreeMeshTemplate> t = treeTemplate("scaletree");
    std::vector<IGeometryInstance*> trees;
    bool axesDiffer = false;
    // The scale varies from tree to tree, and a single one might have equal axes by chance. Forty
    // make the check on differing axes dependable, while the range must hold for each.
    for (int i = 0; i < 40; ++i) {
        trees.push_back(t->createGeometry());
        Vec3 s = asTree(trees.back())->getScale();
        for (float c : {s.x, s.y, s.z}) {
            EXPECT_GE(c, 0.8207f);
            EXPECT_LE(c, 1.0f);
        }
        // Set as soon as one tree has two unequal axes; a single factor shared by x, y and z would
        // leave it false.
        axesDiffer |= s.x != s.y || s.y != s.z;
        // The largest axis, which has to be picked after the three are chosen.
        EXPECT_EQ(asTree(trees.back())->getMaxScale(), std::max({s.x, s.y, s.z}));
    }
    EXPECT_TRUE(axesDiffer);
    for (IGeometryInstance* g : trees)
        g->release();
}

TEST(TreeMesh, ViewFractionGoesAroundTheTree)
{
    RefPtr<TreeMeshTemplate> t = treeTemplate("viewtree");
    IGeometryInstance* g = t->createGeometry();
    TreeMesh* tree = asTree(g);
    // With the identity the tree stands at the origin unrotated, so the eye positions below are
    // also the directions seen from the tree.
    tree->setTransform(&Mat4::identity());
    // A full turn runs from 0 to 1: +z is about 0, +x a quarter, -z about a half and -x three
    // quarters. The height of the eye has no influence, as the first case with y 5 shows. The
    // tolerance of 1e-6 is finer than the 0.000025 by which the two z cases differ from 0 and 0.5,
    // so those small offsets are tested too.
    struct {
        Vec3 eye;
        float fraction;
    } cases[] = {
        {{0, 5, 10}, 0.000025f},
        {{0, 0, -10}, 0.499975f},
        {{10, 0, 0}, 0.25f},
        {{-10, 0, 0}, 0.75f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(tree->viewFraction(c.eye), c.fraction, 1e-6f) << c.eye.x << " " << c.eye.z;
    // One sort direction: every view uses copy 0.
    EXPECT_EQ(tree->sortDirection(Vec3(-10, 0, 0)), 0);
    g->release();
}

TEST(TreeMesh, SavesScaleAndColourOnlyWhenSet)
{
    RefPtr<TreeMeshTemplate> t = treeTemplate("savetree");
    IGeometryInstance* g = t->createGeometry();
    TreeMesh* tree = asTree(g);
    RefPtr<IMemStream> stream(new MemStream());
    // A new tree has a scale of its own, so it is set to 1 here. A scale of exactly 1 on all axes
    // is not written, nor is a colour that was never set.
    tree->setScale(Vec3(1, 1, 1));
    EXPECT_TRUE(tree->save(stream.get()));
    EXPECT_EQ(stream->getSize(), 0u);
    tree->setScale(Vec3(2, 1, 1));
    tree->setColor(Vec3(1, 0, 1));
    // The same stream is used again. As the first save wrote nothing, it now holds the output of
    // this one alone.
    EXPECT_TRUE(tree->save(stream.get()));
    // The length is passed explicitly, because the buffer need not end in a zero.
    std::string text(reinterpret_cast<const char*>(stream->getBuffer()), stream->getSize());
    EXPECT_EQ(text, "Object.geometry.scale 2/1/1\nObject.geometry.color 1/0/1\n");
    g->release();
}

TEST(TreeRenderer, FadeCurves)
{
    // The fades are tried between 50 and 100 units. With the new curve, 75 is halfway and gives a
    // quarter turn: cosine for the mesh, sine for the billboard, about 0.707 each. The old curve
    // has 0.875 and 0.5 at the same distance.
    const float D = 100.0f;
    const float F = 50.0f;
    // The edges matter. At 50 the mesh is still full and the billboard is already drawn with alpha
    // 0; at 100 the mesh is gone and the billboard is full. Below 50 there is only the mesh.
    struct {
        float e;
        bool newCurve;
        bool mesh;
        float meshAlpha;
        bool billboard;
        float billboardAlpha;
    } cases[] = {
        {40.0f, true, true, 1.0f, false, 0.0f},
        {50.0f, true, true, 1.0f, true, 0.0f},
        {75.0f, true, true, std::cos(3.14159265f / 4), true, std::sin(3.14159265f / 4)},
        {100.0f, true, false, 0.0f, true, 1.0f},
        {75.0f, false, true, 1.0f - 0.125f, true, 0.5f},
        {150.0f, false, false, 0.0f, true, 1.0f},
    };
    for (const auto& c : cases) {
        TreeDrawChoice choice = chooseTreeDraw(c.e, D, F, c.newCurve);
        EXPECT_EQ(choice.mesh, c.mesh) << c.e << " " << c.newCurve;
        // The mesh's alpha is compared only if a mesh is drawn; the billboard's is fixed as 0 even
        // when there is none.
        if (c.mesh) {
            EXPECT_NEAR(choice.meshAlpha, c.meshAlpha, 1e-5f) << c.e;
        }
        EXPECT_EQ(choice.billboard, c.billboard) << c.e;
        EXPECT_NEAR(choice.billboardAlpha, c.billboardAlpha, 1e-5f) << c.e;
    }
    // Distance 0: always a full billboard, never a mesh.
    TreeDrawChoice zero = chooseTreeDraw(1.0f, 0.0f, 0.0f, true);
    EXPECT_FALSE(zero.mesh);
    EXPECT_EQ(zero.billboardAlpha, 1.0f);
}

TEST(TreeRenderer, RenderFalseDropsTheQueueWithoutDrawing)
{
    // The raw pointer is kept to read the recorded calls and is used only while `scoped` is alive.
    auto* recording = new TreeRecordingRenderer();
    ScopedRenderer scoped(recording);
    RefPtr<TreeRenderer> trees(new TreeRenderer());
    RefPtr<TreeMeshTemplate> t = treeTemplate("droptree");
    IGeometryInstance* g = t->createGeometry();
    RefPtr<rend::IRenderView> view = treeViewFrom(Vec3(0, 0, 10));
    trees->queueTreeMesh(asTree(g), view.get(), nullptr);
    ASSERT_EQ(trees->getMeshQueue().size(), 1u);
    // Taken before render(false): dropping the queue must leave the render state stack as deep as
    // it was.
    uint32_t depth = rend::States::getStackDepth();
    trees->render(false);
    EXPECT_TRUE(trees->getMeshQueue().empty());
    EXPECT_TRUE(recording->calls.empty());
    EXPECT_EQ(rend::States::getStackDepth(), depth);
    // render(true) draws the trunk batch.
    trees->queueTreeMesh(asTree(g), view.get(), nullptr);
    trees->render(true);
    // The trunk's first index 0 and its 2 triangles. With the camera 10 units away the tree is
    // drawn as a mesh, not a billboard.
    EXPECT_EQ(recording->calls, std::vector<std::string>{"mesh 0 2"});
    // A disabled renderer ignores the call, so nothing is left over to be drawn once it is enabled
    // again.
    trees->setEnable(false);
    trees->queueTreeMesh(asTree(g), view.get(), nullptr);
    EXPECT_TRUE(trees->getMeshQueue().empty());
    g->release();
}

TEST(TreeRenderer, BillboardsDrawInBatchesOfOneTexture)
{
    auto* recording = new TreeRecordingRenderer();
    ScopedRenderer scoped(recording);
    RefPtr<rend::TextureHandlerTarga> handler(new rend::TextureHandlerTarga());
    // Registered so that the ".TGA" files below can be decoded; it is taken out again at the end
    // because the texture manager is shared.
    rend::textureManager->addHandler(handler.get());
    ITreeRenderer* trees = theTreeRenderer();
    ASSERT_NE(trees, nullptr);
    // The path belongs to the global tree renderer, so the old value is kept and restored for the
    // tests that follow.
    std::string savedPath = trees->getBillboardPath();
    trees->setBillboardPath("BillboardTest");
    // A renderer of its own: its billboard block comes from the recording renderer.
    RefPtr<TreeRenderer> drawing(new TreeRenderer());
    // init() asks for the billboard block, so the recording renderer has to be in place by now.
    // The check after it confirms that the block was the one requested with count 0.
    drawing->init();
    ASSERT_NE(recording->billboardBlock, nullptr);
    // The images have the names of the two templates and are stored before the first tree is
    // created.
    meshDisk().put("BillboardTest/treea.TGA", targa(0, 200, 0));
    meshDisk().put("BillboardTest/treeb.TGA", targa(0, 100, 0));
    RefPtr<TreeMeshTemplate> a = treeTemplate("treea");
    RefPtr<TreeMeshTemplate> b = treeTemplate("treeb");
    for (TreeMeshTemplate* t : {a.get(), b.get()}) {
        t->setBillboard(true);
        // Distance 0 means a billboard at any range, so no "mesh" line appears among the recorded
        // draws.
        t->setBillboardDistance(0.0f);
    }
    IGeometryInstance* ta = a->createGeometry();
    IGeometryInstance* tb = b->createGeometry();
    // A second tree of the first template, sharing its texture with `ta`.
    IGeometryInstance* ta2 = a->createGeometry();
    ASSERT_NE(a->getBillboardTexture(), nullptr);
    ASSERT_NE(b->getBillboardTexture(), nullptr);
    RefPtr<rend::IRenderView> view = treeViewFrom(Vec3(0, 0, 10));
    // Neighbours in the queue with the same texture share a draw: two trees make 4 triangles. In
    // a, b, a the texture changes twice and there are three draws, so the queue is not sorted by
    // texture.
    struct {
        std::vector<IGeometryInstance*> order;
        std::vector<std::string> draws;
    } cases[] = {
        {{ta, ta2}, {"billboards 4"}},
        {{ta, tb}, {"billboards 2", "billboards 2"}},
        {{ta, tb, ta2}, {"billboards 2", "billboards 2", "billboards 2"}},
    };
    // Queues the trees in the given order, draws once and returns the calls without their texture
    // part, since handles are not fixed numbers. The calls are cleared first because they pile up
    // over the cases.
    auto draws = [&](const std::vector<IGeometryInstance*>& order) {
        recording->calls.clear();
        for (IGeometryInstance* g : order)
            drawing->queueTreeMesh(asTree(g), view.get(), nullptr);
        drawing->render(true);
        std::vector<std::string> counts;
        for (const std::string& call : recording->calls)
            counts.push_back(call.substr(0, call.find(" texture")));
        return counts;
    };
    for (const auto& c : cases)
        EXPECT_EQ(draws(c.order), c.draws);
    // A failed lock skips that batch alone; the next batch binds its own texture.
    recording->billboardBlock->failNext = true;
    MessageCapture capture;
    recording->calls.clear();
    // The failing lock is the first one, which belongs to the batch of `ta`.
    drawing->queueTreeMesh(asTree(ta), view.get(), nullptr);
    drawing->queueTreeMesh(asTree(tb), view.get(), nullptr);
    drawing->render(true);
    EXPECT_EQ(capture.texts(DTError),
              std::vector<std::string>{"Failed to lock billboard vertex buffer -- DirectX problem"});
    // Two trees were queued and one was drawn. Its texture must be that of `tb`: a batch skipped
    // before its draw must not leave its own texture bound for the next.
    ASSERT_EQ(recording->calls.size(), 1u);
    EXPECT_EQ(recording->calls[0],
              "billboards 2 texture " + std::to_string(rend::States::resolveTextureHandle(b->getBillboardTexture())));
    // The trees go before the handler is removed.
    ta->release();
    tb->release();
    ta2->release();
    trees->setBillboardPath(savedPath);
    rend::textureManager->removeHandler(handler.get());
}

// A replacement shader's passes around each batch; a context of the
// replace-shader type without its interface is asserted and the batch drawn
// plainly.
class PassRecordingContext final : public RefCounted<IReplaceShaderContext, rend::IShader> {
public:
    // The calls go into the renderer's own list, so passes and draws appear there in the order
    // they really happened.
    explicit PassRecordingContext(std::vector<std::string>& calls) : m_calls(calls) {}
    uint32_t getType() override { return IReplaceShaderContext::c_iid; }
    // Answers with itself for any block, so the pass methods here are the ones the tree calls.
    rend::IShader* getReplacementShader(IBase*, const std::string&, int32_t) override { return this; }
    int getNumPasses() override { return 2; }
    void beginPass(int pass) override { m_calls.push_back("begin " + std::to_string(pass)); }
    void endPass(int pass) override { m_calls.push_back("end " + std::to_string(pass)); }
    bool isTransparent() override { return false; }

private:
    // A reference, so the renderer that owns the list must outlive this context.
    std::vector<std::string>& m_calls;
};

class TypeOnlyContext final : public RefCounted<IDrawContext> {
public:
    // Claims the type without offering the interface. Code that trusts the type alone would cast
    // to something this object is not.
    uint32_t getType() override { return IReplaceShaderContext::c_iid; }
};

TEST(TreeMesh, AReplaceShaderContextWrapsEachBatchInItsPasses)
{
    auto* recording = new TreeRecordingRenderer();
    ScopedRenderer scoped(recording);
    RefPtr<TreeMeshTemplate> t = treeTemplate("passtree");
    IGeometryInstance* g = t->createGeometry();
    RefPtr<rend::IRenderView> view = treeViewFrom(Vec3(0, 0, 10));
    RefPtr<PassRecordingContext> passes(new PassRecordingContext(recording->calls));
    RefPtr<TypeOnlyContext> typeOnly(new TypeOnlyContext());
    // The tree has one batch, so two passes draw it twice, each time between its own begin and
    // end. The second context gives one plain draw and one assertion.
    struct {
        IDrawContext* context;
        std::vector<std::string> calls;
        size_t asserted;
    } cases[] = {
        {passes.get(), {"begin 0", "mesh 0 2", "end 0", "begin 1", "mesh 0 2", "end 1"}, 0},
        {typeOnly.get(), {"mesh 0 2"}, 1},
    };
    for (const auto& c : cases) {
        recording->calls.clear();
        MessageCapture capture;
        // Draws the tree directly, without the tree renderer and its queue.
        asTree(g)->draw(view.get(), c.context, true);
        EXPECT_EQ(recording->calls, c.calls);
        const auto& messages = capture.messages();
        // Counts only assertions with this expression, so unrelated messages do not matter. The
        // cast makes the signed count comparable with `asserted`.
        EXPECT_EQ(size_t(std::count_if(messages.begin(), messages.end(),
                                       [](const CapturedMessage& m) {
                                           return m.type == DTAssert && m.expression == "replaceShaderContext != 0";
                                       })),
                  c.asserted);
    }
    g->release();
}

TEST(TreeConsole, TemplateRowsAndObjectCommands)
{
    // Stored before the commands run, because creating the object below needs the mesh file.
    meshDisk().put("TreeMesh/consoletree.tm", TreeFileBytes().bytes());
    // The lines form one session and depend on their order: each acts on the template or object
    // that was created last. A setter answers with an empty string, and the line after it reads
    // the value back. The sway direction is normalised on the way: 3/4 has length 5 and comes back
    // as 0.6/0.8.
    struct Line {
        const char* line;
        const char* answer;
    } lines[] = {
        {"GeometryTemplate.create TreeMesh consoletree", "consoletree"},
        {"GeometryTemplate.file consoletree", ""},
        {"GeometryTemplate.file", "consoletree"},
        {"GeometryTemplate.swayDirection 3/4", ""},
        {"GeometryTemplate.swayDirection", "0.6/0.8"},
        {"GeometryTemplate.billboardResolution", "128/128/8"},
        {"GeometryTemplate.billboardResolution 64/32/4", ""},
        {"GeometryTemplate.billboardResolution", "64/32/4"},
        {"GeometryTemplate.billboardDistance 120", ""},
        {"GeometryTemplate.billboardDistance", "120"},
        {"GeometryTemplate.shadowColor", "0.3/0.3/0.3"},
        {"GeometryTemplate.swayPeriodSeconds 3", ""},
        {"GeometryTemplate.swayPeriodSeconds", "3"},
        {"GeometryTemplate.swayEnable", "0"},
        {"GeometryTemplate.alphaTestDistance", "10000"},
        {"treeRenderer.billboardFadeScale", "0.5"},
        {"treeRenderer.textureLodBias", "1.9"},
        {"treeRenderer.billboardLightScale", "0.5/0.5/0.5"},
        {"treeRenderer.useNewBillboardFadeFunc", "1"},
        {"ObjectTemplate.create SimpleObject ConsoleTree", "ConsoleTree"},
        {"ObjectTemplate.geometry consoletree", ""},
        {"Object.create ConsoleTree", nullptr},
        {"Object.geometry.color 1/0/1", ""},
        {"Object.geometry.color", "1/0/1"},
        {"Object.geometry.applySwayForce 2", ""},
    };
    for (const Line& l : lines) {
        std::string answer = runMeshConsole(l.line);
        // A null answer means the line is run for its effect and its reply is not compared.
        if (l.answer != nullptr) {
            EXPECT_EQ(answer, l.answer) << l.line;
        }
    }
    // The object's geometry is no tree: the command is ignored with one Warning.
    runMeshConsole("ObjectTemplate.create SimpleObject NoTree");
    // This object becomes the current one. Its template was given no geometry, so the tree command
    // finds nothing to act on.
    runMeshConsole("Object.create NoTree");
    MessageCapture capture;
    runMeshConsole("Object.geometry.applySway 1/0 2");
    EXPECT_EQ(capture.texts(DTWarning),
              std::vector<std::string>{"Object.geometry.applySway: the object is no tree"});
}
