/*
 * Runs the texture manager through its interface against a fake stream cache, a recording test
 * renderer and real files in a temporary folder. A requested name becomes a texture either from a
 * cached stream or from a file that a registered handler describes and fills, and when neither
 * works the manager tries texture/defaultTexture. The tests judge this from outside, by the
 * captured messages, the renderer's record lists, the bytes on disk and the reference counts. The
 * fixture replaces the global cache manager and puts the old one back, so the order of its setup
 * and teardown matters. The last test works without the fixture and checks the module's class
 * table and factories.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/IoResource/ICacheManager.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendTexture/MemCubeTexture.h"
#include "Engine/RendTexture/TextureHandlerBMP.h"
#include "Engine/RendTexture/TextureHandlerCube.h"
#include "Engine/RendTexture/TextureHandlerDDS.h"
#include "Engine/RendTexture/TextureHandlerRTX.h"
#include "Engine/RendTexture/TextureHandlerTarga.h"
#include "Engine/RendTexture/TextureManager.h"
#include "Engine/RendTexture/TextureFiles.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using halvo::test::MessageCapture;
using halvo::test::ScopedRenderer;
using halvo::test::TestRenderer;

namespace tovi::kov2 {
// Declared by hand, so the name, namespace and return type must match the module's definition or
// the test won't link.
IModule* createModule_Engine_RendTexture();
}

namespace {

// Serves a cached stream for the names it holds; the renderer then builds
// the texture from it.
class FakeCacheManager : public RefCounted<ICacheManager> {
public:
    INonlinearStream* createCacheFile(const std::string&) override { return nullptr; }
    IAsyncStream* openCacheFile(const std::string& name) override
    {
        if (names.count(name) == 0)
            return nullptr;
        // The stream is empty. The tests check which name the renderer recorded, not any content,
        // so a non-null stream is enough.
        return queryInterfaceAs<IAsyncStream>(static_cast<IMemStream*>(new MemStream()));
    }
    bool cacheFileExists(const std::string& name) override { return names.count(name) != 0; }
    void deleteCacheFile(const std::string&) override {}
    void clearCache() override {}
    void setFileSystem(IFileSystem*) override {}

    // Matched exactly, case included, so entries are written in the form the manager asks for:
    // forward slashes and no extension, as in "texture/tank".
    std::set<std::string> names;
};

// Has no image behind it. It serves the tests of lookup by extension, of file existence and of
// reference counts, which need no loading.
class FakeHandler : public RefCounted<ITextureHandler> {
public:
    explicit FakeHandler(std::string extension) : m_extension(std::move(extension)) {}
    const std::string& getExtension() override { return m_extension; }
    bool canLoad() override { return true; }
    bool canSave() override { return false; }

private:
    std::string m_extension;
};

// Touches no pixels. It exists so that the references the manager takes and gives back can be
// counted.
class FakeFilter : public RefCounted<IScaleFilter> {
public:
    bool scale(ITexture2D*, int32_t, ITexture2D*, int32_t) override { return true; }
    bool generateMipmaps(ITexture2D*) override { return true; }
};

// The leading space belongs to the text, since this is appended right after the closing quote of
// the texture name. The warning about the default texture itself comes without it, as there is
// nothing further to fall back to.
const std::string c_fallbackWarning = " Loading defaultTexture instead";

// Cube textures in memory, the rest as the test renderer makes them.
class CubeRenderer : public TestRenderer {
public:
    ITextureCube* createCubeTexture(int32_t edge, int32_t levels, int32_t format, uint32_t flags,
                                    const std::string& name) override
    {
        // Called so that the base class handles the request as usual; its result is dropped in
        // favour of the memory texture made below.
        TestRenderer::createCubeTexture(edge, levels, format, flags, name);
        return makeTextures ? new halvo::test::MemCubeTexture(edge, levels, format) : nullptr;
    }
};

// Members are built in declaration order, and some need the ones before them: the working folder
// takes its path from m_dir, and the scope takes m_renderer. They are destroyed in reverse after
// the destructor's body has run, so the manager goes while the renderer scope and the folder are
// still in place.
class TextureManagerTest : public ::testing::Test {
protected:
    TextureManagerTest()
    {
        m_renderer->makeTextures = true;
        // Saved before the global is overwritten, since the destructor restores it from here.
        m_previousCache = io::cacheManager;
        io::cacheManager = m_cache;
        // The interface id asked for and the type cast to must name the same interface, because
        // the cast itself checks nothing.
        m_manager = static_cast<ITextureManager*>(
            createClassInstance<TextureManager>(ITextureManager::c_iid, nullptr));
    }
    ~TextureManagerTest() override
    {
        // Null when a test has already released the manager itself, as HandlersByExtension does.
        if (m_manager != nullptr)
            m_manager->release();
        // The manager is gone by now, and the global is restored before our cache reference is
        // dropped, so it doesn't point at a deleted object in between.
        io::cacheManager = m_previousCache;
        m_cache->release();
    }

    halvo::test::TempDir m_dir;
    // Relative names used by the manager, such as "texturePreCache.dat", resolve inside m_dir,
    // where the tests write and read them.
    halvo::test::WorkingFolder m_workingFolder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
    CubeRenderer* m_renderer = new CubeRenderer();
    ScopedRenderer m_scope{m_renderer};
    FakeCacheManager* m_cache = new FakeCacheManager();
    ICacheManager* m_previousCache;
    ITextureManager* m_manager;
};

} // namespace

TEST_F(TextureManagerTest, DisabledLoadsNothingAndTouchesNoPrecacheFile)
{
    // The cache could serve this name, so the null result below comes from the disabled state and
    // not from a missing texture.
    m_cache->names = {"texture/tank"};
    m_manager->setDisabled(true);
    EXPECT_TRUE(m_manager->getDisabled());
    // Reading this would report a wrong version, so the empty message list also shows that the
    // file was left alone.
    m_dir.writeFile("texturePreCache.dat", "garbage");
    MessageCapture capture;
    EXPECT_EQ(m_manager->getTexture("texture/tank.dds"), nullptr);
    m_manager->preload("texture/tank.dds");
    m_manager->readPrecache();
    m_manager->setPrecacheFolder("out/");
    m_manager->writePrecache();
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_TRUE(m_renderer->loadedTextures.empty());
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() + "/out/texturePreCache.dat"));
}

TEST_F(TextureManagerTest, WithoutHandlersAMissingTextureWarnsTwiceAndIsNull)
{
    MessageCapture capture;
    EXPECT_EQ(m_manager->getTexture("texture/foo.tga"), nullptr);
    // The extension is cut from the name in the message. The second warning comes from the attempt
    // at the default texture, which is missing too.
    EXPECT_EQ(capture.texts(DTWarning),
              (std::vector<std::string>{"Error loading texture: \"texture/foo\"" + c_fallbackWarning,
                                        "Error loading texture: \"texture/defaultTexture\""}));
    capture.clear();
    // An empty name gives null without a message and without trying the default texture.
    EXPECT_EQ(m_manager->getTexture(""), nullptr);
    EXPECT_TRUE(capture.messages().empty());
}

TEST_F(TextureManagerTest, OneTexturePerNameFromTheCache)
{
    m_cache->names = {"texture/tank"};
    MessageCapture capture;
    // Backslashes become slashes and the extension is cut, so this request and the later one for
    // "texture/tank.tga" lead to the same table entry.
    ITexture* texture = m_manager->getTexture("texture\\tank.dds");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(m_renderer->loadedTextures, std::vector<std::string>{"texture/tank"});
    EXPECT_EQ(capture.texts(DTDebug), std::vector<std::string>{"Texture is cached: \"texture/tank\""});
    capture.clear();
    ITexture* again = m_manager->getTexture("texture/tank.tga");
    EXPECT_EQ(again, texture);
    EXPECT_TRUE(capture.messages().empty());
    // One reference for the manager's table and one for each of the two getTexture calls. A caller
    // must therefore release every texture it gets, even one that was already loaded.
    EXPECT_EQ(static_cast<halvo::test::FakeTexture2D*>(texture)->getRefCount(), 3);
    std::string name;
    EXPECT_TRUE(m_manager->getName(texture, name));
    EXPECT_EQ(name, "texture/tank");
    again->release();

    // Finds the entry in spite of the different case. Only the table's reference is dropped, so
    // the texture lives on through ours and the pointer can still be passed to getName.
    m_manager->unload("TEXTURE/Tank.dds");
    EXPECT_FALSE(m_manager->getName(texture, name));
    // The count has gone from 3 to 2 with again->release(), to 1 with unload, and reaches 0 here.
    EXPECT_EQ(texture->release(), 0);
    capture.clear();
    m_manager->unload("texture/tank");
    EXPECT_EQ(capture.texts(DTDebug), std::vector<std::string>{"failed, texture not found:texture/tank"});
}

TEST_F(TextureManagerTest, MissingTexturesShareTheRegisteredDefaultTexture)
{
    m_cache->names = {"texture/defaultTexture"};
    MessageCapture capture;
    ITexture* first = m_manager->getTexture("texture/missing.dds");
    ASSERT_NE(first, nullptr);
    std::string name;
    EXPECT_TRUE(m_manager->getName(first, name));
    // The texture is known under the default's name; the missing name gets no entry of its own,
    // which is why the next request tries and warns again.
    EXPECT_EQ(name, "texture/defaultTexture");
    EXPECT_EQ(capture.texts(DTWarning),
              std::vector<std::string>{"Error loading texture: \"texture/missing\"" + c_fallbackWarning});
    capture.clear();
    ITexture* second = m_manager->getTexture("texture/missing.dds"); // tried again, warned again
    EXPECT_EQ(second, first);
    EXPECT_EQ(capture.texts(DTWarning),
              std::vector<std::string>{"Error loading texture: \"texture/missing\"" + c_fallbackWarning});
    // Both requests were answered with the default texture, yet the renderer built it once.
    EXPECT_EQ(m_renderer->loadedTextures.size(), 1u);
    first->release();
    second->release();
}

// Others may still hold textures when unloadAll runs (mesh instances keep
// their light maps): the manager gives up only its own references.
TEST_F(TextureManagerTest, UnloadAllReleasesOnlyTheManagersReferences)
{
    m_cache->names = {"texture/a", "texture/b"};
    ITexture* held = m_manager->getTexture("texture/a.dds");
    // Released at once, so the table holds the last reference to this one while "texture/a" has
    // ours as well.
    m_manager->getTexture("texture/b.dds")->release();
    MessageCapture capture;
    m_manager->unloadAll();
    // Two entries were dropped but one texture was destroyed: "texture/b" fell to zero,
    // "texture/a" went from 2 to 1.
    EXPECT_EQ(capture.texts(DTDebug),
              (std::vector<std::string>{"Unloading all textures.", "Textures deleted: 1 of 2"}));
    EXPECT_EQ(static_cast<halvo::test::FakeTexture2D*>(held)->getRefCount(), 1);
    EXPECT_EQ(held->getFormat(), TF_ARGB_8888);
    std::string name;
    EXPECT_FALSE(m_manager->getName(held, name));
    // A new request loads anew.
    ITexture* fresh = m_manager->getTexture("texture/a.dds");
    // Comparing addresses is meaningful because held is still alive, so its memory can't have been
    // reused for the new texture.
    EXPECT_NE(fresh, held);
    fresh->release();
    EXPECT_EQ(held->release(), 0);
}

TEST_F(TextureManagerTest, ReloadOfAnUnknownNameFails)
{
    MessageCapture capture;
    EXPECT_FALSE(m_manager->reload("texture/never.dds"));
    // Here the name appears as it was given, extension included, unlike in the loading messages.
    EXPECT_EQ(capture.texts(DTDebug),
              std::vector<std::string>{"Can't reload texture \"texture/never.dds\" since it haven't been loaded"});
    // Made outside the manager, so it has no table entry and no name to reload from.
    auto texture = new halvo::test::FakeTexture2D(2, 2, TF_ARGB_8888, 32);
    EXPECT_FALSE(m_manager->reloadTexture(texture));
    texture->release();
    capture.clear();
    static_cast<TextureManager*>(m_manager)->fileChanged("texture/never.dds");
    // Just the first message is compared, so whatever the reload attempt reports after it doesn't
    // matter here.
    EXPECT_EQ(capture.texts(DTDebug).front(), "Texture file \"texture/never.dds\" was changed, reloading..");
}

TEST_F(TextureManagerTest, PrecacheFileListsLoadedTexturesWithTheirFlags)
{
    m_cache->names = {"texture/a", "texture/b"};
    // Loaded before "texture/a" but listed after it in the file, which shows that the entries are
    // written in name order and not in load order.
    m_manager->getTexture("texture/b.dds")->release();
    // The flags are those in force when a texture is loaded, not when the file is written:
    // "texture/a" is stored with 2 and "texture/b" with 3, although mipmaps are on again by the
    // time of writing.
    m_manager->setMipmaps(false);
    m_manager->getTexture("texture/a.dds")->release();
    m_manager->setMipmaps(true);
    m_manager->setPrecacheFolder("cache/");
    std::filesystem::create_directories(m_dir.path() + "/cache");
    m_manager->writePrecache();
    // Little-endian 32-bit numbers: version 1 and count 2, then for each entry the name's length
    // (9 for "texture/a"), the name without a terminator, and the flags. The explicit lengths are
    // needed because a string built from the literal alone would end at its first zero byte.
    const std::string expected = std::string("\x01\x00\x00\x00\x02\x00\x00\x00", 8) +
                                 std::string("\x09\x00\x00\x00", 4) + "texture/a" + std::string("\x02\x00\x00\x00", 4) +
                                 std::string("\x09\x00\x00\x00", 4) + "texture/b" + std::string("\x03\x00\x00\x00", 4);
    EXPECT_EQ(m_dir.readFile("cache/texturePreCache.dat"), expected);
}

TEST_F(TextureManagerTest, ReadingThePrecacheKeepsAFurtherReference)
{
    // No handler reads files yet, so every entry falls back to the default
    // texture, which the cache serves.
    m_cache->names = {"texture/defaultTexture"};
    // Two entries, "x" with flags 1 and a three-byte name with a line feed in the middle. The line
    // feed must not reach the message as it is and is shown there as a question mark.
    m_dir.writeFile("texturePreCache.dat", std::string("\x01\x00\x00\x00\x02\x00\x00\x00", 8) +
                                               std::string("\x01\x00\x00\x00", 4) + "x" +
                                               std::string("\x01\x00\x00\x00", 4) + std::string("\x03\x00\x00\x00", 4) +
                                               "y\nZ" + std::string("\x03\x00\x00\x00", 4));
    MessageCapture capture;
    m_manager->readPrecache();
    EXPECT_EQ(capture.texts(DTWarning),
              (std::vector<std::string>{"Error loading texture: \"x\"" + c_fallbackWarning,
                                        "Error loading texture: \"y?Z\"" + c_fallbackWarning})); // a name from the file
    ITexture* texture = m_manager->getTexture("texture/defaultTexture.dds");
    ASSERT_NE(texture, nullptr);
    // The table's, one further per entry, and ours.
    EXPECT_EQ(static_cast<halvo::test::FakeTexture2D*>(texture)->getRefCount(), 4);
    EXPECT_TRUE(m_manager->getMipmaps());
    texture->release();
    // Drops the table's reference but not those kept for the two precache entries. The count goes
    // from 4 to 3 with our release and to 2 here, so the two releases below stand in for the
    // entries.
    m_manager->unloadAll();
    EXPECT_EQ(texture->release(), 1);
    EXPECT_EQ(texture->release(), 0);
}

TEST_F(TextureManagerTest, BadPrecacheFilesStopQuietly)
{
    m_cache->names = {"texture/defaultTexture"};
    // The two-byte file is too short for a version number, which then counts as 0. The third case
    // promises a name of 3 bytes and holds 2, the fourth a name of 0x7FFFFFFF bytes and holds
    // none; both must stop at entry 0 although the count says 5. The literal before "ab" is split
    // because a hex escape takes in every hex digit that follows, so an unbroken "\x00ab" would be
    // read as one escape.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {std::string("\x02\x00\x00\x00\x01\x00\x00\x00", 8), {"Precache file has wrong version (2 != 1"}},
        {std::string("\x01\x00", 2), {"Precache file has wrong version (0 != 1"}},
        {std::string("\x01\x00\x00\x00\x05\x00\x00\x00\x03\x00\x00\x00" "ab", 14),
         {"\"texturePreCache.dat\" ends inside entry 0"}},
        {std::string("\x01\x00\x00\x00\x05\x00\x00\x00\xFF\xFF\xFF\x7F", 12),
         {"\"texturePreCache.dat\" ends inside entry 0"}},
    };
    for (const auto& [bytes, messages] : cases) {
        m_dir.writeFile("texturePreCache.dat", bytes);
        MessageCapture capture;
        m_manager->readPrecache();
        std::vector<std::string> texts = capture.texts(DTDebug);
        // Looked up among the debug messages instead of compared with the whole list, so other
        // messages may appear beside it.
        for (const std::string& m : messages)
            EXPECT_NE(std::find(texts.begin(), texts.end(), m), texts.end()) << m;
        // The cache holds the default texture, so an entry that got as far as being loaded would
        // have left its mark here.
        EXPECT_TRUE(m_renderer->loadedTextures.empty());
    }
}

TEST_F(TextureManagerTest, SettingsAndTheirEffectiveValues)
{
    EXPECT_EQ(m_manager->getSkipMipmaps(), 0);
    m_manager->setSkipMipmaps(2);
    EXPECT_EQ(m_manager->getSkipMipmaps(), 2);
    // -1 stands for no override, and the plain setting of 2 applies. Once an override is set it
    // wins, so 1 is returned below.
    EXPECT_EQ(m_manager->getSkipMipmapsOverride(), -1);
    m_manager->setSkipMipmapsOverride(1);
    EXPECT_EQ(m_manager->getSkipMipmaps(), 1);
    // Returns the previous state, so a caller can restore it later. While skipping is not allowed,
    // both the setting and the override read as 0, whatever was stored.
    EXPECT_TRUE(m_manager->setSkippingAllowed(false));
    EXPECT_EQ(m_manager->getSkipMipmaps(), 0);
    EXPECT_EQ(m_manager->getSkipMipmapsOverride(), 0);
    EXPECT_FALSE(m_manager->setSkippingAllowed(true));
    // Also answers with the previous state: true at the start, then the false just set.
    EXPECT_TRUE(m_manager->setRecordFlags(false));
    EXPECT_FALSE(m_manager->setRecordFlags(true));
    EXPECT_EQ(m_manager->getNonPow2Mode(), 0);
    m_manager->setNonPow2Mode(4);
    EXPECT_EQ(m_manager->getNonPow2Mode(), 4);

    // Matters only after a call that returned true, so it isn't checked after the failed lookups.
    int32_t replacement = 0;
    EXPECT_FALSE(m_manager->getFormatOverride(TF_S3TC1, replacement));
    m_manager->setFormatOverride(TF_S3TC1, TF_ARGB_8888);
    EXPECT_TRUE(m_manager->getFormatOverride(TF_S3TC1, replacement));
    EXPECT_EQ(replacement, TF_ARGB_8888);
    m_manager->clearFormatOverrides();
    EXPECT_FALSE(m_manager->getFormatOverride(TF_S3TC1, replacement));

    m_manager->addAlternativePath("mods/a/");
    EXPECT_TRUE(m_manager->getAlternativePaths().empty()); // locked at start
    m_manager->setAlternativePathLock(false);
    m_manager->setAlternativePath("mods/a/");
    m_manager->addAlternativePath("mods/b/");
    EXPECT_EQ(m_manager->getAlternativePaths(), (std::vector<std::string>{"mods/a/", "mods/b/"}));

    EXPECT_EQ(m_manager->getMipmapFilter(), nullptr); // no filter class registered here
    auto* filter = new FakeFilter();
    m_manager->setMipmapFilter(filter);
    EXPECT_EQ(m_manager->getMipmapFilter(), filter);
    // Ours and the manager's. getMipmapFilter was called just before, so it adds no reference,
    // unlike getTexture.
    EXPECT_EQ(filter->getRefCount(), 2);
    // Setting null gives the manager's reference back, which leaves ours as the last.
    m_manager->setMipmapFilter(nullptr);
    EXPECT_EQ(filter->release(), 0);
}

TEST_F(TextureManagerTest, HandlersByExtension)
{
    auto* targa = new FakeHandler("TGA");
    auto* dds = new FakeHandler("DDS");
    m_manager->addHandler(targa);
    m_manager->addHandler(dds);
    // Case is ignored, and no reference is added: the release of targa further down reaches 0 with
    // nothing else given back.
    EXPECT_EQ(m_manager->findHandler("tga"), targa);
    EXPECT_EQ(m_manager->findHandler("Dds"), dds);
    EXPECT_EQ(m_manager->findHandler("bmp"), nullptr);
    m_dir.writeFile("texture/rock.tga", "x");
    // The extension asked for doesn't count. "rock.dds" exists because "rock.tga" is on disk and a
    // TGA handler is registered.
    EXPECT_TRUE(m_manager->exists("texture/rock.dds"));
    EXPECT_FALSE(m_manager->exists("texture/sand"));
    m_manager->removeHandler(targa);
    EXPECT_EQ(m_manager->findHandler("tga"), nullptr);
    EXPECT_FALSE(m_manager->exists("texture/rock")); // no handler for its extension now
    EXPECT_EQ(targa->release(), 0);
    m_manager->release();
    // Keeps the fixture's destructor from releasing the manager a second time.
    m_manager = nullptr;
    EXPECT_EQ(dds->release(), 0); // the manager gave its reference back
}

TEST_F(TextureManagerTest, PreloadAllAsksTheRendererInNameOrder)
{
    m_cache->names = {"texture/a", "texture/b"};
    // Fetched in the order b, a, so the expected order a, b can't come from the order of loading.
    ITexture* b = m_manager->getTexture("texture/b.dds");
    ITexture* a = m_manager->getTexture("texture/a.dds");
    m_manager->preloadAll();
    EXPECT_EQ(m_renderer->preloaded, (std::vector<ITexture*>{a, b}));
    a->release();
    b->release();
}

// A file goes through its handler's description to a renderer texture the
// handler fills; sizes that are not powers of two follow the mode.
TEST_F(TextureManagerTest, LoadsThroughTheHandlerByTheNonPowerOfTwoMode)
{
    // 24 bits per pixel and 300 by 200 pixels, all bytes 0x40. Neither side is a power of two, and
    // the non-zero filling can be told from cleared padding.
    halvo::test::TargaFile wide{2, 24, 300, 200, 0x20, "", 0, {}, halvo::test::Bytes(300 * 200 * 3, 0x40)};
    halvo::test::Bytes bytes = wide.bytes();
    m_dir.writeFile("texture/wide.tga", std::string(bytes.begin(), bytes.end()));
    ITextureHandler* targa = new TextureHandlerTarga();
    m_manager->addHandler(targa);
    targa->release();

    MessageCapture capture;
    // In the initial mode, 0, such a size is refused, and with no default texture to be found the
    // result is null.
    EXPECT_EQ(m_manager->getTexture("texture/wide.tga"), nullptr);
    EXPECT_TRUE(capture.contains(DTDebug, "Ignoring non-pow2 texture \"texture/wide\""));
    EXPECT_TRUE(capture.contains(DTDebug, "Error creating render texture for file: \"texture/wide.TGA\""));
    capture.clear();
    m_manager->setNonPow2Mode(4);
    ITexture* texture = m_manager->getTexture("texture/wide.tga");
    ASSERT_NE(texture, nullptr);
    auto* fake = static_cast<halvo::test::FakeTexture2D*>(texture);
    // Mode 4 takes the next power of two for each side, 300 to 512 and 200 to 256. At 3 bytes per
    // pixel that makes 393216 bytes, the 384k in the message below.
    EXPECT_EQ(fake->getWidth(), 512u);
    EXPECT_EQ(fake->getHeight(), 256u);
    EXPECT_EQ(fake->bytes()[0], 0x40);
    // The last pixel of the first row, at byte 897. The next one, at 900, is already padding, so
    // the image is copied into the corner and not stretched.
    EXPECT_EQ(fake->bytes()[299 * 3], 0x40);
    EXPECT_EQ(fake->bytes()[300 * 3], 0x00); // cleared beyond the file's rows
    EXPECT_TRUE(capture.contains(DTDebug, "Texture loaded: \"texture/wide\" (\"TGA\", RGB 888, 512x256, 384k, 1 mipmaps)"));
    EXPECT_TRUE(capture.texts(DTWarning).empty());
    texture->release();
}

namespace {

// The manager takes the handler's only reference.
void giveHandler(ITextureManager* manager, ITextureHandler* handler)
{
    // Must come before the release; the other way round the handler would be destroyed before the
    // manager took its reference.
    manager->addHandler(handler);
    handler->release();
}

halvo::test::Bytes withBody(halvo::test::Bytes header, size_t bodyBytes)
{
    // The header is a copy, so it can grow in place. The filling has no meaning, since these cases
    // turn on the length.
    header.resize(header.size() + bodyBytes, 0x11);
    return header;
}

halvo::test::Bytes rtxHeader(std::initializer_list<uint32_t> fields)
{
    halvo::test::Bytes out;
    for (uint32_t field : fields)
        halvo::test::put32(out, field);
    return out;
}

} // namespace

// A header that claims more than its file holds makes no texture of the
// claimed size: one byte short is refused, the exact body is made.
TEST_F(TextureManagerTest, AFileShorterThanItsHeaderMakesNoTexture)
{
    using halvo::test::Bytes;
    for (ITextureHandler* handler : std::initializer_list<ITextureHandler*>{
             new TextureHandlerTarga(), new TextureHandlerBMP(), new TextureHandlerDDS(), new TextureHandlerRTX()})
        giveHandler(m_manager, handler);
    const Bytes rgb4x4(48, 0x22);
    // Run-length packets: 0xFF is a run of 128 pixels, followed by one 4-byte pixel. Two of them
    // fill 16 by 16, so ten bytes describe 256 pixels and the file can't be judged by its unpacked
    // size.
    const Bytes twoRuns = {0xFF, 1, 2, 3, 4, 0xFF, 1, 2, 3, 4};
    // Two pixels take 6 bytes and a row is padded to 8. The case below cuts the last 2 bytes,
    // which are padding, and that file must still load; one byte less loses part of a pixel.
    const Bytes bmp = halvo::test::bmpFile(2, {Bytes(6, 1), Bytes(6, 2)});
    struct Case {
        const char* what;
        std::string extension;
        Bytes file; // exactly as long as its header needs
        // In the form the renderer records it: "4x4", "4x4x4" for a volume, "cube 4" for a cube
        // map.
        std::string size;
    };
    // The body sizes are the sums of the levels. ARGB at 8x8 takes 256 + 64 + 16 + 4 bytes for
    // four levels; the block format takes 8 bytes per 4x4 block, so 32 + 8 for two. In the RTX
    // cases each further level is half the one before: 256 + 128 + 64 for the volume, and 16 + 8
    // for each of the six cube faces.
    const Case cases[] = {
        {"Targa rows", "tga", halvo::test::TargaFile{2, 24, 4, 4, 0, "", 0, {}, rgb4x4}.bytes(), "4x4"},
        {"Targa after its ID", "tga", halvo::test::TargaFile{3, 8, 4, 4, 0, "id", 0, {}, Bytes(16, 3)}.bytes(), "4x4"},
        {"Targa colour map", "tga",
         halvo::test::TargaFile{1, 8, 4, 4, 0, "", 256, Bytes(768, 5), Bytes(16, 7)}.bytes(), "4x4"},
        {"Targa run-length packets", "tga", halvo::test::TargaFile{10, 32, 16, 16, 0, "", 0, {}, twoRuns}.bytes(),
         "16x16"},
        {"BMP without the last row's padding", "bmp", Bytes(bmp.begin(), bmp.end() - 2), "2x2"},
        {"DDS levels", "dds", withBody(halvo::test::ddsHeader(8, 8, 4, TF_ARGB_8888), 256 + 64 + 16 + 4), "8x8"},
        {"DDS blocks", "dds", withBody(halvo::test::ddsHeader(8, 8, 2, TF_S3TC1), 32 + 8), "8x8"},
        {"DDS volume", "dds", withBody(halvo::test::ddsHeader(4, 4, 1, TF_ARGB_8888, 4), 256), "4x4x4"},
        {"RTX volume", "rtx", withBody(rtxHeader({ITextureVolume::c_iid, TF_ARGB_8888, 4, 4, 4, 3}), 256 + 128 + 64),
         "4x4x4"},
        {"RTX cube", "rtx", withBody(rtxHeader({ITextureCube::c_iid, TF_L_8, 4, 2}), 6 * (16 + 8)), "cube 4"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A number per case keeps the names apart. The manager drops the extension, so cases that
        // share one, and the short and exact files of a case, must differ before the dot.
        const std::string name = "texture/case" + std::to_string(n++);
        m_dir.writeFile(name + "_exact." + c.extension, std::string(c.file.begin(), c.file.end()));
        m_dir.writeFile(name + "_short." + c.extension, std::string(c.file.begin(), c.file.end() - 1));
        MessageCapture capture;
        if (ITexture* texture = m_manager->getTexture(name + "_short." + c.extension))
            texture->release();
        // Empty means the file was refused before the renderer was asked for a texture, not after
        // one had been made.
        EXPECT_EQ(m_renderer->createdSizes, std::vector<std::string>{});
        EXPECT_EQ(capture.texts(DTWarning).size(), 3u); // the refusal, then the two of the missing default
        // rfind with position 0 looks at the start alone, so this tests the prefix and leaves the
        // rest of the message open.
        EXPECT_EQ(capture.texts(DTWarning).at(0).rfind("File shorter than its header describes: ", 0), 0u);
        if (ITexture* texture = m_manager->getTexture(name + "_exact." + c.extension))
            texture->release();
        EXPECT_EQ(m_renderer->createdSizes, std::vector<std::string>{c.size});
        // The next case expects an empty list after its short file.
        m_renderer->createdSizes.clear();
    }
}

// A cube map's faces are flat textures: a face that is a cube map, its own
// or one naming it back, is refused and the default texture stands in.
TEST_F(TextureManagerTest, CubeMapFacesThatAreCubeMapsAreRefused)
{
    giveHandler(m_manager, new TextureHandlerTarga());
    giveHandler(m_manager, new TextureHandlerCube());
    // The faces are looked up through the installed manager.
    struct Installed {
        // Read when the object is built, so this has to happen before textureManager is assigned
        // below. The destructor also runs when an ASSERT leaves the test early, and before the
        // fixture releases the manager.
        ITextureManager* previous = textureManager;
        ~Installed() { textureManager = previous; }
    } installed;
    textureManager = m_manager;
    // All six faces name the same file, so one bad name spoils the whole cube map.
    auto cubeFile = [](const std::string& face) {
        std::string text = "[CubeMap]\n";
        for (int i = 0; i < 6; ++i)
            text += "face" + std::to_string(i) + " = " + face + "\n";
        return text;
    };
    auto targa = [](uint16_t side) {
        halvo::test::Bytes bytes =
            halvo::test::TargaFile{2, 24, side, side, 0, "", 0, {}, halvo::test::Bytes(size_t(side) * side * 3, 9)}
                .bytes();
        return std::string(bytes.begin(), bytes.end());
    };
    m_dir.writeFile("texture/defaultTexture.tga", targa(2));
    m_dir.writeFile("texture/face.tga", targa(4));
    m_dir.writeFile("texture/good.rcm", cubeFile("texture/face.tga"));
    m_dir.writeFile("texture/self.rcm", cubeFile("texture/self.rcm"));
    // These two name each other. Loading has to end with a refusal and not follow the faces round
    // in a circle.
    m_dir.writeFile("texture/ping.rcm", cubeFile("texture/pong.rcm"));
    m_dir.writeFile("texture/pong.rcm", cubeFile("texture/ping.rcm"));
    m_dir.writeFile("texture/lost.rcm", cubeFile("texture/nothing.tga"));
    const std::string refusal = "A cube map face must be a flat texture, not a cube map";
    struct Case {
        std::string file;
        std::string loadedAs;
        std::string warning;
    };
    const Case cases[] = {
        {"texture/good.rcm", "texture/good", ""},
        {"texture/self.rcm", "texture/defaultTexture", refusal},
        {"texture/ping.rcm", "texture/defaultTexture", refusal},
        {"texture/lost.rcm", "texture/defaultTexture",
         "Couldn't retrive info about the \"texture/nothing.tga\" texture!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MessageCapture capture;
        ITexture* texture = m_manager->getTexture(c.file);
        ASSERT_NE(texture, nullptr);
        std::string name;
        EXPECT_TRUE(m_manager->getName(texture, name));
        EXPECT_EQ(name, c.loadedAs);
        // A case without a warning must give a real cube map, and the others the flat default
        // texture, which doesn't answer to the cube interface.
        EXPECT_EQ(queryInterfaceAs<ITextureCube>(texture) != nullptr, c.warning.empty());
        if (c.warning.empty()) {
            EXPECT_TRUE(capture.texts(DTWarning).empty());
        }
        else {
            // Searched for and not compared as a whole, because falling back to the default
            // texture brings a warning of its own.
            EXPECT_TRUE(capture.contains(DTWarning, c.warning));
        }
        texture->release();
    }
}

TEST(RendTextureModule, RegistersTheManagerHandlersConverterMemoryTexturesAndFilter)
{
    std::vector<ClassInfo> classes = halvo::test::moduleClasses(
        createModule_Engine_RendTexture(), {{510003u, "tovi.kov2.rend.TextureManager.Standard"},
                                            {510004u, "tovi.kov2.rend.TextureHandler.Targa"},
                                            {510005u, "tovi.kov2.rend.TextureHandler.DDS"},
                                            {510006u, "tovi.kov2.rend.TextureHandler.BMP"},
                                            {510007u, "tovi.kov2.rend.TextureHandler.Cube"},
                                            {0x636A6AFEu, "tovi.kov2.rend.TextureHandler.RTX"},
                                            {510012u, "tovi.kov2.rend.TextureConverter.Standard"},
                                            {510013u, "tovi.kov2.rend.Texture.Memory.2D"},
                                            {0x4E01C2FEu, "tovi.kov2.rend.Texture.Memory.3D"},
                                            {0xCD3279FBu, "tovi.kov2.rend.ScaleFilter.AverageMipmap"}});
    // An ASSERT, because the code below indexes the list: entry 0 is the manager and entries 1 to
    // 5 are the handlers.
    ASSERT_EQ(classes.size(), 10u);
    IBase* manager = classes[0].factory(ITextureManager::c_iid, nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->queryInterface(1), manager);
    manager->release();
    // The handlers answer the stream access and say what they can do.
    const char* extensions[] = {"TGA", "DDS", "BMP", "RCM", "RTX"};
    const bool saves[] = {true, false, false, false, true};
    for (size_t i = 0; i < 5; ++i) {
        IBase* made = classes[i + 1].factory(ITextureStreamHandler::c_iid, nullptr);
        // Casting a null pointer gives null again, so the check on the next line still catches a
        // factory that made nothing.
        auto* handler = static_cast<ITextureStreamHandler*>(made);
        ASSERT_NE(handler, nullptr) << i;
        EXPECT_EQ(handler->getExtension(), extensions[i]);
        EXPECT_TRUE(handler->canLoad());
        EXPECT_EQ(handler->canSave(), saves[i]);
        EXPECT_NE(handler->queryInterface(ITextureHandler::c_iid), nullptr);
        handler->release();
    }
}
