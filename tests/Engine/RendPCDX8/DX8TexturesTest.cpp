// The device texture manager and its textures against a device that offers
// a chosen set of formats and keeps uploaded levels in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoResource/CacheManager.h"
#include "Engine/IoResource/ResourceManager.h"
#include "Engine/Rend/IDeviceTexture.h"
#include "Engine/Rend/States.h"
#include "Engine/RendPCDX8/DX8BlockRenderer.h"
#include "Engine/RendPCDX8/DX8Textures.h"
#include "Engine/RendTexture/TextureConverter.h"
#include "Platform/GraphicsDevice.h"
#include "support/RecordingDevice.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using namespace tovi::platform;
using halvo::test::MessageCapture;

namespace dx8texturestest {

// Every format GL 3.3 core offers, without the compressed ones.
const std::set<int32_t> c_coreFormats = {DTFR8G8B8,   DTFA8R8G8B8, DTFX8R8G8B8, DTFR5G6B5, DTFX1R5G5B5,
                                         DTFA1R5G5B5, DTFA4R4G4B4, DTFA8,       DTFL8,     DTFD24S8, DTFD16};

// Stands in for the graphics device. It accepts the formats in its set, keeps level 0 of each
// written texture so it can be read back, and records creations, uploads and releases. Tests
// change formats, failReads and reuseHandles to steer it.
class TextureDevice : public halvo::test::RecordingDevice {
public:
    bool supportsTextureFormat(int32_t format) override { return formats.count(format) != 0; }
    uint32_t createTexture(uint32_t, int32_t format, uint32_t, uint32_t height, uint32_t depth,
                           uint32_t levelCount) override
    {
        // Handle 0 means failure, so a refused format leaves no trace in createdLevels or live.
        if (formats.count(format) == 0)
            return 0;
        // One entry per successful creation, so with reuseHandles off the size of this list plus
        // one is the next handle.
        createdLevels.push_back(levelCount);
        // As GL does with its names, a released handle may be given out again.
        uint32_t handle = ++m_next;
        // Takes the lowest handle not in live: with 1, 2 and 3 live and 2 released, the next
        // texture gets 2. Otherwise handles just count up and none comes back.
        if (reuseHandles)
            for (handle = 1; live.count(handle) != 0; ++handle) {
            }
        live.insert(handle);
        // Rows in the whole of level 0, used to work out its byte size from the pitch. A 4x4x2
        // volume counts 8 rows, so at a pitch of 16 it holds 128 bytes.
        heights[handle] = height * (depth != 0 ? depth : 1); // a volume's slices one after the other
        return handle;
    }
    // Level 0 only: enough for the cache tests.
    bool readTextureLevel(uint32_t texture, uint32_t, uint32_t level, void* data, uint32_t pitch) override
    {
        auto it = levels.find(texture);
        // The size must match exactly, so a read with a pitch other than the one the level was
        // written with fails instead of copying too much or too little. A texture nobody wrote has
        // no entry and fails too.
        if (failReads || level != 0 || it == levels.end() || it->second.size() != size_t(pitch) * heights[texture])
            return false;
        std::memcpy(data, it->second.data(), it->second.size());
        return true;
    }
    void releaseTexture(uint32_t texture) override
    {
        releasedTextures.push_back(texture);
        // The contents go with the handle, so a later texture given the same handle doesn't
        // inherit them.
        levels.erase(texture);
        live.erase(texture);
    }
    bool writeTextureLevel(uint32_t texture, uint32_t, uint32_t level, const void* data, uint32_t pitch) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Keeps a copy of the first row, since the caller's memory need not outlast the call.
        uploads.push_back({texture, level, pitch, std::vector<uint8_t>(bytes, bytes + pitch)});
        // heights describes level 0, so the smaller levels are recorded in uploads but not stored
        // here.
        if (level == 0)
            levels[texture].assign(bytes, bytes + size_t(pitch) * heights[texture]);
        return true;
    }
    bool failReads = false;
    bool reuseHandles = false;
    // Handles created and not yet released; the search for a reusable handle relies on it.
    std::set<uint32_t> live;

    struct Upload {
        uint32_t texture, level, pitch;
        std::vector<uint8_t> firstRow;
    };
    std::set<int32_t> formats = c_coreFormats;
    std::vector<uint32_t> createdLevels;
    std::vector<uint32_t> releasedTextures;
    std::vector<Upload> uploads;
    std::map<uint32_t, uint32_t> heights;
    std::map<uint32_t, std::vector<uint8_t>> levels;

private:
    uint32_t m_next = 0;
};

using TextureRenderer = DX8BlockRenderer<TextureDevice>;

class DX8TexturesTest : public ::testing::Test {
protected:
    // Done in the constructor, so a derived fixture's constructor finds a renderer that is already
    // running. Destruction goes the other way: the derived fixture cleans up before the renderer
    // is shut down.
    DX8TexturesTest() { m_renderer->init(nullptr, nullptr); }
    ~DX8TexturesTest() override
    {
        m_renderer->shutdown();
        m_renderer->release();
    }
    TextureDevice& device() { return m_renderer->device; }

    TextureRenderer* m_renderer = new TextureRenderer();
};

TEST_F(DX8TexturesTest, FallbackChainsFollowTheDeviceAndTheTwoOptions)
{
    // The expected format is the first of a fallback chain that the device offers and the two
    // options permit. For TF_S3TC1 the cases walk down that chain: DXT1, then R8G8B8, then
    // A8R8G8B8, then R5G6B5.
    struct Case {
        const char* what;
        std::set<int32_t> formats;
        bool only16Bit, compressed;
        int32_t engine, expected;
    };
    std::set<int32_t> withDxt = c_coreFormats;
    // DXT2 is left out on purpose, so that TF_S3TC2 has to fall back even with compression
    // permitted.
    withDxt.insert({DTFDXT1, DTFDXT3, DTFDXT5});
    const Case cases[] = {
        {"S3TC present", withDxt, false, true, TF_S3TC1, DTFDXT1},
        {"S3TC absent: R8G8B8 first", c_coreFormats, false, true, TF_S3TC1, DTFR8G8B8},
        {"S3TC absent, no R8G8B8", {DTFA8R8G8B8, DTFR5G6B5}, false, true, TF_S3TC1, DTFA8R8G8B8},
        {"S3TC absent, 16-bit only device", {DTFR5G6B5, DTFX1R5G5B5}, false, true, TF_S3TC1, DTFR5G6B5},
        {"compression not permitted", withDxt, false, false, TF_S3TC1, DTFR8G8B8},
        {"DXT2 has no GL format", withDxt, false, true, TF_S3TC2, DTFR8G8B8},
        {"DXT5 without S3TC keeps alpha", c_coreFormats, false, true, TF_S3TC5, DTFA8R8G8B8},
        {"16-bit textures forced", c_coreFormats, true, true, TF_ARGB_8888, DTFA4R4G4B4},
        {"16-bit textures forced, RGB", c_coreFormats, true, true, TF_RGB_888, DTFR5G6B5},
        {"P8 falls back", c_coreFormats, false, true, TF_P_8, DTFR8G8B8},
        {"one-channel alpha", c_coreFormats, false, true, TF_A_8, DTFA8},
    };
    for (const Case& c : cases) {
        device().formats = c.formats;
        m_renderer->setPrefer16BitTextures(c.only16Bit);
        m_renderer->setUseCompressedTextures(c.compressed);
        // The manager picks its formats when it is constructed, so the device and both options
        // have to be set before this line, and each case needs a manager of its own.
        PCDX8TextureManager manager(m_renderer);
        EXPECT_EQ(manager.getDeviceFormat(c.engine), c.expected) << c.what;
    }
}

TEST_F(DX8TexturesTest, AFormatWithoutSupportIsWarnedOnceAndLeftUnmapped)
{
    device().formats = {DTFA8};
    MessageCapture capture;
    PCDX8TextureManager manager(m_renderer);
    // Copied before the first query, which shows that the warning comes from construction and not
    // from getDeviceFormat.
    const std::vector<std::string> warnings = capture.texts(DTWarning);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "No rendering support for TF_P_8 texture engine format"), 1);
    // 0 marks an engine format without a device format; a caller can ask hasDeviceFormat first.
    EXPECT_EQ(manager.getDeviceFormat(TF_P_8), 0);
    EXPECT_EQ(manager.getDeviceFormat(TF_A_8), DTFA8);
    EXPECT_TRUE(manager.hasDeviceFormat(TF_A_8));
    EXPECT_FALSE(manager.hasDeviceFormat(TF_L_8));
}

TEST_F(DX8TexturesTest, DimensionsMustBePowersOfTwoUnlessTheFlagsSayOtherwise)
{
    PCDX8TextureManager manager(m_renderer);
    {
        MessageCapture capture;
        // Neither 640 nor 480 is a power of two, and without flags that is refused with null and a
        // warning.
        EXPECT_EQ(manager.createTexture2D(640, 480, 1, TF_ARGB_8888, 0, "", nullptr), nullptr);
        EXPECT_TRUE(capture.contains(DTWarning, "Invalid texture dimensions: 640x480"));
    }
    struct Case {
        uint32_t width, height, flags;
        bool made;
    };
    // The same 640x480 passes as a render target or in system memory. A long, thin 4096x1 is fine,
    // 8192 a side is too large, and a side of 0 is refused even where the power-of-two rule
    // doesn't apply.
    const Case cases[] = {{640, 480, TXFRenderTarget, true},
                          {640, 480, TXFSystemMemory, true},
                          {4096, 1, 0, true},
                          {8192, 8192, 0, false},
                          {0, 4, TXFSystemMemory, false}};
    for (const Case& c : cases) {
        ITexture2D* texture = manager.createTexture2D(c.width, c.height, 1, TF_ARGB_8888, c.flags, "", nullptr);
        EXPECT_EQ(texture != nullptr, c.made) << c.width << "x" << c.height << " flags " << c.flags;
        if (texture != nullptr) {
            texture->release();
        }
    }
    // Volumes have a lower limit: 1024 is refused here although a 2D texture may be 4096 wide.
    EXPECT_EQ(manager.createTexture3D(1024, 4, 4, 1, TF_ARGB_8888, 0, ""), nullptr);
    // A level count of 0 asks for the full chain: 64, 32, 16, 8, 4, 2, 1 makes 7 levels.
    ITextureVolume* volume = manager.createTexture3D(64, 64, 64, 0, TF_ARGB_8888, 0, "");
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->getMipLevels(), 7);
    volume->release();
}

TEST_F(DX8TexturesTest, ALockInAnotherFormatIsConvertedIntoTheDeviceLevelAtTheLastUnlock)
{
    device().formats = {DTFA8R8G8B8};
    PCDX8TextureManager manager(m_renderer);
    RefPtr<ITextureConverter> converter(new TextureConverter());
    manager.setConverter(converter.get());
    // The test needs the two formats to differ; if the device format were the locked one, no
    // conversion would take place.
    ASSERT_EQ(manager.getDeviceFormat(TF_RGB_888), DTFA8R8G8B8);
    ITexture2D* texture = manager.createTexture2D(4, 4, 1, TF_RGB_888, 0, "", nullptr);
    ASSERT_NE(texture, nullptr);
    TextureLock first, second;
    ASSERT_TRUE(texture->lock(nullptr, TF_RGB_888, 0, first, TLWrite));
    // The pitch is that of the format asked for, 3 bytes a pixel, and not the 16 bytes a row of
    // the device format.
    EXPECT_EQ(first.pitch, 4 * 3);
    // A second lock of the same level returns the same memory and has to be matched by its own
    // unlock.
    ASSERT_TRUE(texture->lock(nullptr, TF_RGB_888, 0, second, TLWrite));
    EXPECT_EQ(second.data, first.data);
    auto* row = static_cast<uint8_t*>(first.data);
    row[0] = 0x10, row[1] = 0x20, row[2] = 0x30; // blue, green, red
    EXPECT_TRUE(texture->unlock(0));
    // After the first unlock the level is still locked once, so nothing may be converted or
    // uploaded yet.
    EXPECT_TRUE(device().uploads.empty()) << "only the outer unlock reaches the device";
    EXPECT_TRUE(texture->unlock(0));
    ASSERT_EQ(device().uploads.size(), 1u);
    EXPECT_EQ(device().uploads[0].pitch, 16u);
    // The colour bytes keep their order, and the alpha that the source format lacks is filled with
    // 0xff.
    const std::vector<uint8_t> expected = {0x10, 0x20, 0x30, 0xff};
    EXPECT_EQ(std::vector<uint8_t>(device().uploads[0].firstRow.begin(), device().uploads[0].firstRow.begin() + 4),
              expected);
    texture->release();
}

// A render target is drawn by the device, never written through a lock: its
// first read fetches what the device holds. A plain texture never written
// has nothing there to fetch.
TEST_F(DX8TexturesTest, TheFirstReadOfARenderTargetFetchesWhatTheDeviceDrew)
{
    device().formats = {DTFA8R8G8B8};
    PCDX8TextureManager manager(m_renderer);
    // Runs the same steps for a render target, which must show the device's green of 0xff, and for
    // a plain texture, which must read 0 although the device would have had bytes to give.
    for (auto [flags, green] : {std::pair{uint32_t(TXFRenderTarget), 0xff}, std::pair{0u, 0}}) {
        SCOPED_TRACE(flags);
        // What the device will hold for the next texture: 2 x 2 opaque green.
        std::vector<uint8_t>& drawn = device().levels[uint32_t(device().createdLevels.size() + 1)];
        for (int i = 0; i < 4; ++i)
            drawn.insert(drawn.end(), {0x00, 0xff, 0x00, 0xff});
        RefPtr<ITexture2D> texture(manager.createTexture2D(2, 2, 1, TF_ARGB_8888, flags, "", nullptr));
        ASSERT_TRUE(texture);
        TextureLock read;
        ASSERT_TRUE(texture->lock(nullptr, TF_ARGB_8888, 0, read, TLRead));
        EXPECT_EQ(static_cast<uint8_t*>(read.data)[1], green);
        // One row down plus 5 bytes is the green of the second pixel in the second row, so the
        // check covers both ends of the level.
        EXPECT_EQ(static_cast<uint8_t*>(read.data)[read.pitch + 5], green);
        texture->unlock(0);
    }
}

TEST_F(DX8TexturesTest, TheMemoryTotalFollowsAChainMadeByTheDevice)
{
    // The total is static and shared between managers, so the test compares differences and not
    // absolute values.
    const uint32_t before = PCDX8TextureManager::getTextureMemoryTotal();
    PCDX8TextureManager manager(m_renderer);
    // Level count 0 leaves the length of the chain open, so the total can be right only once it
    // takes in the levels made with the device texture.
    ITexture2D* texture = manager.createTexture2D(8, 8, 0, TF_ARGB_8888, 0, "", nullptr);
    ASSERT_NE(texture, nullptr);
    TextureLock lock;
    ASSERT_TRUE(texture->lock(nullptr, TF_ARGB_8888, 0, lock, TLWrite)); // the device texture is made now
    EXPECT_EQ(texture->getMipLevels(), 4);
    // The levels of 8x8, 4x4, 2x2 and 1x1 add up to 85 texels of 4 bytes, which is 340 bytes.
    EXPECT_EQ(PCDX8TextureManager::getTextureMemoryTotal() - before, (64u + 16u + 4u + 1u) * 4u);
    texture->unlock(0);
    texture->release();
    EXPECT_EQ(PCDX8TextureManager::getTextureMemoryTotal(), before);
}

TEST_F(DX8TexturesTest, TexturesOutlivingTheirManagerLetGoOfIt)
{
    auto manager = std::make_unique<PCDX8TextureManager>(m_renderer);
    // TXFCreateNow makes the device texture at once, so there is one to part with when the manager
    // goes.
    ITexture2D* texture = manager->createTexture2D(4, 4, 1, TF_ARGB_8888, TXFCreateNow, "", nullptr);
    ITextureCube* cube = manager->createTextureCube(4, 1, TF_ARGB_8888, TXFRenderTarget, "");
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(cube, nullptr);
    manager.reset();
    TextureLock lock;
    // A lock needs the manager, so it fails cleanly by returning false, while plain facts such as
    // a face's width can still be read.
    EXPECT_FALSE(texture->lock(nullptr, TF_ARGB_8888, 0, lock, TLWrite));
    EXPECT_EQ(cube->getFace(0)->getWidth(), 4u);
    texture->release();
    cube->release();
}

TEST_F(DX8TexturesTest, StatisticsListEqualSizesInListOrder)
{
    PCDX8TextureManager manager(m_renderer);
    // Both textures take 4 x 4 x 4 = 64 bytes, shown as 0k, so size can't decide the order; the
    // depth texture was made first and is listed first.
    ITexture2D* depth = manager.createDepthTexture(4, 4, TF_D24S8, 1, 0, nullptr);
    ITexture2D* flat = manager.createTexture2D(4, 4, 1, TF_ARGB_8888, 0, "flat", nullptr);
    MessageCapture capture;
    manager.logTextureStatistics();
    const std::vector<std::string> lines = capture.texts(DTInfo);
    ASSERT_EQ(lines.size(), 3u);
    // rfind with position 0 tests for a prefix, so the rest of the line may vary.
    EXPECT_EQ(lines[0].rfind("Texture Depth: 4x4, 0k, ", 0), 0u) << lines[0];
    // The flat texture hasn't been locked, so it has no device texture yet and is listed as LOST.
    EXPECT_EQ(lines[1].rfind("Texture 2D: 4x4, 0k, LOST, ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "Total textures: 2, 0k");
    flat->release();
    depth->release();
}

TEST_F(DX8TexturesTest, ANamedTextureWrittenWholeIsCachedAndComesBackFromItsCacheFile)
{
    halvo::test::TempDir dir;
    halvo::test::WorkingFolder folder(dir.path());
    halvo::test::DiskFileManager files;
    // Writing a file is a simple way to have the Cache folder exist before the cache manager needs
    // it.
    dir.writeFile("Cache/keep", "");
    RefPtr<ICacheManager> cache(new CacheManager());
    RefPtr<IResourceManager> resources(new NullResourceManager());
    // The managers are reached through globals, so the old ones are kept here and put back at the
    // end for the tests that follow.
    ICacheManager* previousCache = io::cacheManager;
    IResourceManager* previousResources = io::resourceManager;
    io::cacheManager = cache.get();
    io::resourceManager = resources.get();
    {
        // Lives in an inner scope, so the texture manager is gone before the globals change back.
        PCDX8TextureManager manager(m_renderer);
        ITexture2D* texture = manager.createTexture2D(4, 4, 1, TF_ARGB_8888, 0, "tex", nullptr);
        ASSERT_NE(texture, nullptr);
        TextureLock lock;
        ASSERT_TRUE(texture->lock(nullptr, TF_ARGB_8888, 0, lock, TLWrite));
        for (int i = 0; i < 64; ++i)
            static_cast<uint8_t*>(lock.data)[i] = uint8_t(i);
        // The unlock of a level written whole uploads it and also writes the cache file.
        ASSERT_TRUE(texture->unlock(0));
        EXPECT_TRUE(cache->cacheFileExists("tex"));
        texture->release();

        IAsyncStream* stream = cache->openCacheFile("tex");
        ASSERT_NE(stream, nullptr);
        ITexture2D* cached = manager.createTextureFromStream(stream, "tex");
        stream->release();
        ASSERT_NE(cached, nullptr);
        EXPECT_EQ(cached->getWidth(), 4u);
        ASSERT_FALSE(device().uploads.empty());
        // Byte 5 was filled with 5, so the upload made from the stream carries the bytes of the
        // first texture.
        EXPECT_EQ(device().uploads.back().firstRow[5], 5);
        cached->release();

        // A texture of the name with other flags finds the file stale.
        ITexture2D* other = manager.createTexture2D(4, 4, 1, TF_ARGB_8888, TXFDynamic, "tex", nullptr);
        EXPECT_FALSE(cache->cacheFileExists("tex"));
        other->release();
    }
    io::cacheManager = previousCache;
    io::resourceManager = previousResources;
}

// A working folder with a cache folder, and the cache and resource
// managers installed for the test's length.
class DX8TextureCacheTest : public DX8TexturesTest {
protected:
    DX8TextureCacheTest()
    {
        m_dir.writeFile("Cache/keep", "");
        m_previousCache = io::cacheManager;
        m_previousResources = io::resourceManager;
        // The members are constructed before this body runs, so both managers exist when the
        // globals start to point at them.
        io::cacheManager = m_cache.get();
        io::resourceManager = m_resources.get();
    }
    ~DX8TextureCacheTest() override
    {
        // Runs before the members are destroyed, so the globals don't point at managers that are
        // gone.
        io::cacheManager = m_previousCache;
        io::resourceManager = m_previousResources;
    }
    uint32_t registered()
    {
        return queryInterfaceAs<IResourceStatistics>(m_resources.get())->getResourceCount();
    }
    // Reads the file as raw bytes, header included, so tests can check its exact size and layout.
    std::string cacheFile(const std::string& name) { return m_dir.readFile("Cache/" + name + ".cache"); }
    // Every byte of level 0 from 0 up.
    template <class Texture>
    void fill(Texture* texture, size_t bytes)
    {
        // The caller gives the size of the whole level: 64 for 4x4 and 256 for 4x4x4, at 4 bytes a
        // texel. The final unlock is what uploads the level and caches it. A failed ASSERT here
        // leaves the helper but not the test that called it.
        TextureLock lock;
        ASSERT_TRUE(texture->lock(nullptr, TF_ARGB_8888, 0, lock, TLWrite));
        for (size_t i = 0; i < bytes; ++i)
            static_cast<uint8_t*>(lock.data)[i] = uint8_t(i);
        ASSERT_TRUE(texture->unlock(0));
    }
    // What the resource manager does with a lost texture: an asynchronous
    // load from its cache file, waited for.
    static void reload(IResource* resource)
    {
        ASSERT_TRUE(resource->canLoad());
        IAsyncRequest* request = resource->startLoad();
        ASSERT_NE(request, nullptr);
        // The result is ignored for that reason; a load that really failed shows up in the checks
        // after finishLoad.
        request->wait(5000); // false for a read that finished at once
        resource->finishLoad(request);
        request->release();
    }

    halvo::test::TempDir m_dir;
    halvo::test::WorkingFolder m_folder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
    RefPtr<ICacheManager> m_cache{new CacheManager()};
    // A real resource manager, unlike the null one in the test above, so registrations can be
    // counted and priorities printed.
    RefPtr<IResourceManager> m_resources{new ResourceManager()};
    ICacheManager* m_previousCache = nullptr;
    IResourceManager* m_previousResources = nullptr;
};

// A texture unloaded while a stage shows it gives its handle back; the next
// texture the device hands that handle is still bound when a stage asks for
// it, and so is the first one back from its cache under a new handle.
TEST_F(DX8TextureCacheTest, AStageShowsATextureGivenTheHandleOfOneUnloaded)
{
    // Makes the handle clash certain: the handle freed by unload is the lowest one free and goes
    // to the next texture.
    device().reuseHandles = true;
    IRenderer* previous = rend::renderer;
    rend::renderer = m_renderer;
    // States works through the global renderer, so it is set first and then bound; after that,
    // texture changes show up in this device's calls.
    States::bindDevice();
    {
        PCDX8TextureManager manager(m_renderer);
        RefPtr<ITexture2D> first(manager.createTexture2D(4, 4, 1, TF_ARGB_8888, 0, "first", nullptr));
        ASSERT_NE(first.get(), nullptr);
        // Writing the texture whole gives it a cache file, and without one the unload below would
        // be refused.
        fill(first.get(), 64);
        const uint32_t handle = *queryInterfaceAs<IDeviceTexture>(first.get())->getDeviceTextureAddress();
        States::setTexture(0, first.get());
        ASSERT_EQ(States::getCurrentTexture(0), handle);
        ASSERT_TRUE(queryInterfaceAs<IResource>(first.get())->unload());
        // If the stage still remembered the old handle, binding the second texture under the same
        // number would look like no change and be skipped.
        EXPECT_EQ(States::getCurrentTexture(0), 0u) << "the stage lets the handle go";

        RefPtr<ITexture2D> second(manager.createTexture2D(4, 4, 1, TF_ARGB_8888, TXFCreateNow, "", nullptr));
        ASSERT_NE(second.get(), nullptr);
        ASSERT_EQ(*queryInterfaceAs<IDeviceTexture>(second.get())->getDeviceTextureAddress(), handle);
        // Cleared so that the expected list holds just the one bind made by the next line.
        device().calls.clear();
        States::setTexture(0, second.get());
        EXPECT_EQ(device().calls, std::vector<std::string>{"texture 0=" + std::to_string(handle)});

        reload(queryInterfaceAs<IResource>(first.get()));
        const uint32_t reloaded = *queryInterfaceAs<IDeviceTexture>(first.get())->getDeviceTextureAddress();
        // The second texture still owns the old handle, so the reload has to be given another.
        EXPECT_NE(reloaded, handle);
        device().calls.clear();
        States::setTexture(0, first.get());
        EXPECT_EQ(device().calls, std::vector<std::string>{"texture 0=" + std::to_string(reloaded)});
        // Unbinds the texture before the references in this scope are dropped.
        States::setTexture(0, nullptr);
    }
    rend::renderer = previous;
}

TEST_F(DX8TextureCacheTest, AVolumeWrittenWholeIsCachedUnderItsSevenWordHeaderAndAFailedFileIsDeleted)
{
    PCDX8TextureManager manager(m_renderer);
    ITextureVolume* volume = manager.createTexture3D(4, 4, 2, 1, TF_ARGB_8888, 0, "vol");
    ASSERT_NE(volume, nullptr);
    // 4 x 4 x 2 texels of 4 bytes, 128 in all.
    fill(volume, 4 * 4 * 2 * 4);
    const std::string file = cacheFile("vol");
    // Seven words of 4 bytes make the 28 of the header, and the level's bytes follow directly.
    ASSERT_EQ(file.size(), 28u + 128u);
    int32_t header[7];
    std::memcpy(header, file.data(), sizeof header);
    // After the interface id come the values the volume was created with, in order: width, height,
    // depth, levels, engine format and flags. A change to this layout makes existing cache files
    // unreadable.
    const int32_t wanted[7] = {int32_t(ITextureVolume::c_iid), 4, 4, 2, 1, TF_ARGB_8888, 0};
    EXPECT_EQ(std::memcmp(header, wanted, sizeof header), 0);
    // The last byte of the level was filled with 127, so the data is neither shifted nor cut
    // short.
    EXPECT_EQ(uint8_t(file[28 + 127]), 127);
    volume->release();

    // Another shape of the name finds the file stale and deletes it.
    ITextureVolume* other = manager.createTexture3D(4, 4, 4, 1, TF_ARGB_8888, 0, "vol");
    EXPECT_FALSE(m_cache->cacheFileExists("vol"));

    // A file that fails partway (the level cannot be read back) is deleted.
    device().failReads = true;
    MessageCapture capture;
    fill(other, 4 * 4 * 4 * 4);
    EXPECT_FALSE(m_cache->cacheFileExists("vol"));
    EXPECT_TRUE(capture.contains(DTDebug, "Failed to cache texture."));
    other->release();
    // So is a 2D texture's.
    ITexture2D* flat = manager.createTexture2D(4, 4, 1, TF_ARGB_8888, 0, "flat", nullptr);
    fill(flat, 64);
    EXPECT_FALSE(m_cache->cacheFileExists("flat"));
    flat->release();
}

// A driver takes a compressed level as whole 4 x 4 blocks, also where a side
// is not a multiple of 4: 6 x 6 and 6 x 1 DXT1 levels hold four and two
// blocks, which the lock hands out and the cache file keeps.
TEST_F(DX8TextureCacheTest, CompressedLevelsOfSidesNotMultiplesOfFourHoldWholeBlocks)
{
    device().formats.insert(DTFDXT1);
    m_renderer->setUseCompressedTextures(true);
    PCDX8TextureManager manager(m_renderer);
    struct Case {
        // Each side is rounded up to whole blocks: 6x6 gives 2 x 2 = 4 blocks and 6x1 gives 2 x 1
        // = 2.
        uint32_t width, height, blocks;
    };
    for (const Case& c : {Case{6, 6, 4}, Case{6, 1, 2}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // TXFSystemMemory is what permits sides that aren't powers of two.
        ITexture2D* texture = manager.createTexture2D(c.width, c.height, 1, TF_S3TC1, TXFSystemMemory, "dxt", nullptr);
        ASSERT_NE(texture, nullptr);
        // Guards the test itself: after a fallback to an uncompressed format the block counts
        // would mean nothing.
        ASSERT_EQ(static_cast<PCDX8Texture2D*>(texture)->getDeviceFormat(), DTFDXT1);
        TextureLock lock;
        ASSERT_TRUE(texture->lock(nullptr, TF_S3TC1, 0, lock, TLWrite));
        // A DXT1 block takes 8 bytes, so 32 and 16 bytes are written. Counting texels at half a
        // byte would give 18 and 3 and miss the edge blocks.
        std::memset(lock.data, 0x5a, c.blocks * 8);
        ASSERT_TRUE(texture->unlock(0));
        // 24 bytes of header come before the blocks, so the files are 56 and 40 bytes long.
        EXPECT_EQ(cacheFile("dxt").size(), 24u + c.blocks * 8);
        texture->release();
    }
}

TEST_F(DX8TextureCacheTest, NamedTexturesRegisterAndUnloadOnlyOnceTheirCacheFileExists)
{
    PCDX8TextureManager manager(m_renderer);
    ITexture2D* named = manager.createTexture2D(4, 4, 1, TF_ARGB_8888, 0, "tex", nullptr);
    ITextureVolume* volume = manager.createTexture3D(2, 2, 2, 1, TF_ARGB_8888, 0, "vol");
    ITexture2D* unnamed = manager.createTexture2D(4, 4, 1, TF_ARGB_8888, 0, "", nullptr);
    ITextureCube* cube = manager.createTextureCube(4, 1, TF_ARGB_8888, 0, "cube");
    ASSERT_TRUE(named != nullptr && volume != nullptr && unnamed != nullptr && cube != nullptr);
    // Registering is for textures that can be unloaded and brought back, which takes a name and a
    // cache file; a name alone doesn't register the cube.
    EXPECT_EQ(registered(), 2u) << "named 2D and volume textures; not unnamed ones, cubes or faces";

    auto* resource2D = queryInterfaceAs<IResource>(named);
    auto* resource3D = queryInterfaceAs<IResource>(volume);
    ASSERT_TRUE(resource2D != nullptr && resource3D != nullptr);
    // Unloading now would lose the contents for good, so it is refused until there is a file to
    // load them from.
    EXPECT_FALSE(resource2D->unload()) << "nothing cached yet";
    EXPECT_FALSE(resource2D->canLoad());

    // 4 x 4 x 4 = 64 bytes for the 2D texture and 2 x 2 x 2 x 4 = 32 for the volume; the unlock
    // inside writes both cache files.
    fill(named, 64);
    fill(volume, 32);
    struct Case {
        const char* what;
        IResource* resource;
        uint32_t handle;
    };
    // The handles are read after the fills, because the device texture is made no later than the
    // first lock.
    const Case cases[] = {{"2D", resource2D, *static_cast<PCDX8Texture2D*>(named)->getDeviceTextureAddress()},
                          {"volume", resource3D, static_cast<PCDX8Texture3D*>(volume)->getDeviceTexture()}};
    for (const Case& c : cases) {
        // A copy and not a reference, since unload releases the device texture and its bytes are
        // erased with it.
        const std::vector<uint8_t> before = device().levels[c.handle];
        ASSERT_FALSE(before.empty()) << c.what;
        EXPECT_FALSE(c.resource->isLost()) << c.what;
        EXPECT_TRUE(c.resource->unload()) << c.what;
        EXPECT_TRUE(c.resource->isLost()) << c.what;
        reload(c.resource);
        EXPECT_FALSE(c.resource->isLost()) << c.what;
        // Asked for again, as the reload makes a new device texture and c.handle names the one
        // released.
        const uint32_t handle = c.resource == resource2D
                                    ? *static_cast<PCDX8Texture2D*>(named)->getDeviceTextureAddress()
                                    : static_cast<PCDX8Texture3D*>(volume)->getDeviceTexture();
        EXPECT_EQ(device().levels[handle], before) << c.what << ": the same bytes come back";
    }

    // A priority handed over shows in the manager's list.
    static_cast<PCDX8Texture2D*>(named)->touch(0.75f);
    MessageCapture capture;
    m_resources->printPriorityList();
    const std::vector<std::string> lines = capture.texts(DTInfo);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Resource: \"tex\", lastUsed: 0, priority: 0.75, size: 64"),
              lines.end());

    named->release();
    volume->release();
    // The last release takes a texture off the resource manager's list, so nothing stays
    // registered.
    EXPECT_EQ(registered(), 0u);
    unnamed->release();
    cube->release();
}

TEST(DX8TextureFormatsTest, MultisampleTypesConvertBothWays)
{
    EXPECT_EQ(PCDX8TextureManager::fromD3DMultiSampleType(4), 32u);
    EXPECT_EQ(PCDX8TextureManager::toD3DMultiSampleType(32), 4);
    MessageCapture capture;
    // A type with no counterpart gives 0 and an error message, so the caller gets a usable value
    // and not a failure.
    EXPECT_EQ(PCDX8TextureManager::toD3DMultiSampleType(64), 0);
    EXPECT_TRUE(capture.contains(DTError, "MSM4SamplesMultiSampleGaussian Not supported"));
    EXPECT_STREQ(PCDX8TextureManager::getFormatName(11), "TF_NOT_SUPPORTED");
    // Converting to the device's numbering and back must return the same engine format.
    EXPECT_EQ(PCDX8TextureManager::fromD3DFormat(PCDX8TextureManager::toD3DFormat(TF_L_8)), TF_L_8);
}

} // namespace dx8texturestest
