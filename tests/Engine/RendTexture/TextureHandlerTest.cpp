/*
 * Feeds hand-made file bytes to the Targa, BMP, cube, DDS and RTX handlers and compares the texels
 * they give. The usual path is a file from TextureFiles.h, streamOf, getInfo through describe, a
 * memory texture of the described size and format, then load and levelBytes. Files meant to be
 * refused go to getInfo, to load, or to both, since a load can be called without a description.
 * The DDS tests also need a ScopedTextureManager, because that reader takes its skip level and
 * mipmap filter from the global textureManager. Textures with padded rows show where a handler
 * must step by the locked pitch.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Crc32.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/Rend/TextureUtil.h"
#include "Engine/RendTexture/MemTexture.h"
#include "Engine/RendTexture/ScaleFilterSimple.h"
#include "Engine/RendTexture/TextureHandlerBMP.h"
#include "Engine/RendTexture/TextureHandlerCube.h"
#include "Engine/RendTexture/TextureHandlerDDS.h"
#include "Engine/RendTexture/TextureHandlerRTX.h"
#include "Engine/RendTexture/TextureHandlerTarga.h"
#include "Engine/RendTexture/TextureManager.h"
#include "Engine/RendTexture/MemCubeTexture.h"
#include "Engine/RendTexture/TextureFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using halvo::test::Bytes;
using halvo::test::MessageCapture;
using halvo::test::streamOf;
using halvo::test::TargaFile;

namespace {

// A texture manager installed as rend::textureManager with the average
// filter, for the readers that ask it for their skip level and filter.
class ScopedTextureManager {
public:
    // Notes the former global before replacing it. The local filter reference ends with the
    // constructor, so from then on the filter lives through the manager.
    ScopedTextureManager() : m_previous(textureManager)
    {
        m_manager = static_cast<ITextureManager*>(createClassInstance<TextureManager>(ITextureManager::c_iid, nullptr));
        RefPtr<ScaleFilterSimple> filter(new ScaleFilterSimple());
        m_manager->setMipmapFilter(filter.get());
        textureManager = m_manager;
    }
    // The global is put back before the release, so it does not point at a manager that may be
    // gone.
    ~ScopedTextureManager()
    {
        textureManager = m_previous;
        m_manager->release();
    }
    ITextureManager* operator->() const { return m_manager; }

private:
    ITextureManager* m_previous;
    ITextureManager* m_manager;
};

// EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns void. A
// failed create is thus recorded and the texture still returned.
RefPtr<MemTexture> memTexture(int32_t width, int32_t height, int32_t levels, int32_t format)
{
    RefPtr<MemTexture> texture(new MemTexture());
    EXPECT_TRUE(texture->create(width, height, levels, format));
    return texture;
}

// Copies one level out, locked in the texture's own format so that nothing is converted. The bytes
// are taken as one run, which holds for MemTexture because its rows lie without padding.
Bytes levelBytes(MemTexture* texture, int32_t level)
{
    TextureLock lock;
    EXPECT_TRUE(texture->lock(nullptr, texture->getFormat(), level, lock, TLRead));
    auto* data = static_cast<uint8_t*>(lock.data);
    // Halved sides stop at 1: level 3 of an 8 x 2 texture counts as 1 x 1.
    size_t size = size_t(getLevelByteSize(texture->getFormat(), std::max(1u, texture->getWidth() >> level),
                                          std::max(1u, texture->getHeight() >> level)));
    return Bytes(data, data + size);
}

// Asks the handler for a description and returns it as Desc. Null means that the file was refused
// or that its description is of another kind.
template <class Desc>
RefPtr<Desc> describe(ITextureStreamHandler& handler, const Bytes& file)
{
    ITextureDesc* desc = handler.getInfo(streamOf(file).get());
    Desc* typed = queryInterfaceAs<Desc>(desc);
    // The cast adds no reference. On success the one from getInfo passes to the RefPtr; when the
    // kind does not match nobody would hold it, so it is released here.
    if (typed == nullptr && desc != nullptr)
        desc->release();
    return RefPtr<Desc>(typed);
}

// Loads a 2D file into a memory texture made from its description.
RefPtr<MemTexture> load2D(ITextureStreamHandler& handler, const Bytes& file, int32_t levels = 1)
{
    // The description and the load each get a stream of their own, as getInfo has already read
    // from the first.
    RefPtr<ITextureDesc2D> desc = describe<ITextureDesc2D>(handler, file);
    if (!desc)
        return RefPtr<MemTexture>();
    // Size and format come from the description but the level count from the caller, since a
    // description may say 0 levels, as Targa's does.
    RefPtr<MemTexture> texture = memTexture(desc->getWidth(), desc->getHeight(), levels, desc->getFormat());
    if (!handler.load(streamOf(file).get(), texture.get()))
        return RefPtr<MemTexture>();
    return texture;
}

// A 3 x 2 picture, top row first, 24 bits (blue, green, red).
const Bytes c_top = {1, 2, 3, 4, 5, 6, 7, 8, 9};
const Bytes c_bottom = {11, 12, 13, 14, 15, 16, 17, 18, 19};

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

} // namespace

// Four ways of storing the same 3 x 2 picture must give the same 18 bytes. Bit 0x20 of the
// descriptor marks rows stored from the top; without it an uncompressed file starts with its
// bottom row.
TEST(TextureHandlerTarga, BottomUpTopDownAndRunLengthFilesLoadAlike)
{
    TextureHandlerTarga handler;
    TargaFile bottomUp{2, 24, 3, 2, 0, "", 0, {}, cat({c_bottom, c_top})};
    TargaFile topDown{2, 24, 3, 2, 0x20, "", 0, {}, cat({c_top, c_bottom})};
    // A raw packet that runs across the row end, then a repeat packet of
    // one pixel and a raw one; always filled from the top row.
    TargaFile runLength{10, 24, 3, 2, 0, "", 0, {}, cat({{3}, c_top, {11, 12, 13}, {0x80, 14, 15, 16}, {0, 17, 18, 19}})};
    // The 14 characters of the id lie between the header and the pixels. A reader that did not
    // skip them would take them for texels.
    TargaFile withId = bottomUp;
    withId.id = "made by a test";
    const Bytes expected = cat({c_top, c_bottom});
    const TargaFile* files[] = {&bottomUp, &topDown, &runLength, &withId};
    for (size_t i = 0; i < 4; ++i) {
        const TargaFile* file = files[i];
        SCOPED_TRACE(i);
        RefPtr<ITextureDesc2D> desc = describe<ITextureDesc2D>(handler, file->bytes());
        ASSERT_TRUE(desc);
        EXPECT_EQ(desc->getFormat(), TF_RGB_888);
        // 0 rather than 1: the Targa description leaves the number of levels open.
        EXPECT_EQ(desc->getMipLevels(), 0);
        EXPECT_EQ(desc->getWidth(), 3);
        EXPECT_EQ(desc->getHeight(), 2);
        RefPtr<MemTexture> texture = load2D(handler, file->bytes());
        ASSERT_TRUE(texture);
        EXPECT_EQ(levelBytes(texture.get(), 0), expected);
    }
}

TEST(TextureHandlerTarga, FormatsByDepthAndType)
{
    TextureHandlerTarga handler;
    struct Case {
        uint8_t type, depth;
        int32_t format;
    };
    // The pixel type does not decide alone: type 2 with 8 bits gives the same grey format as type
    // 3. Two pixels take 2 * depth / 8 bytes, so 4, 8 and 2 for depths 16, 32 and 8.
    for (const Case& c : {Case{2, 16, TF_RGB_555}, Case{2, 32, TF_ARGB_8888}, Case{3, 8, TF_L_8}, Case{2, 8, TF_L_8}}) {
        TargaFile file{c.type, c.depth, 2, 1, 0x20, "", 0, {}, Bytes(2 * c.depth / 8)};
        // Bytes from 0x81 up differ from each other and have their top bit set, so swapped bytes
        // or a lost high bit would show.
        for (size_t i = 0; i < file.pixels.size(); ++i)
            file.pixels[i] = uint8_t(0x81 + i);
        RefPtr<MemTexture> texture = load2D(handler, file.bytes());
        ASSERT_TRUE(texture) << int(c.depth);
        EXPECT_EQ(texture->getFormat(), c.format);
        EXPECT_EQ(levelBytes(texture.get(), 0), file.pixels);
    }
    // Grey levels into an alpha texture become alpha.
    TargaFile grey{3, 8, 2, 1, 0x20, "", 0, {}, {7, 9}};
    RefPtr<MemTexture> alpha = memTexture(2, 1, 1, TF_A_8);
    EXPECT_TRUE(handler.load(streamOf(grey.bytes()).get(), alpha.get()));
    EXPECT_EQ(levelBytes(alpha.get(), 0), (Bytes{7, 9}));
    // A depth of 15 fills no whole number of bytes and 0 none at all; both are refused at the
    // description.
    for (uint8_t depth : {uint8_t(15), uint8_t(0)}) {
        TargaFile odd{2, depth, 2, 1, 0, "", 0, {}, Bytes(8)};
        EXPECT_FALSE(describe<ITextureDesc2D>(handler, odd.bytes()));
    }
}

namespace {

// A 2 x 2 colour-mapped file, top row first, with the indexes 0, 1, 2 and 255. Byte i of the map
// is i * 5 cut to 8 bits, so entry n holds 15n, 15n + 5 and 15n + 10. Index 255 lies inside the
// map only when mapLength is 256.
TargaFile mappedFile(uint16_t mapLength)
{
    TargaFile file{1, 8, 2, 2, 0x20, "", mapLength, Bytes(size_t(mapLength) * 3), {0, 1, 2, 255}};
    for (size_t i = 0; i < file.map.size(); ++i)
        file.map[i] = uint8_t(i * 5);
    return file;
}

} // namespace

// The colour-mapped path writes each row at the locked pitch, so a texture
// whose rows lie apart reads right.
TEST(TextureHandlerTarga, ColourMappedFilesHonourTheLockedPitch)
{
    TextureHandlerTarga handler;
    TargaFile file = mappedFile(256);
    // Rows of 6 bytes with 4 bytes of padding behind them: the second row starts at byte 10.
    halvo::test::FakeTexture2D padded(2, 2, TF_RGB_888, 24, 4);
    ASSERT_TRUE(handler.load(streamOf(file.bytes()).get(), &padded));
    // The cast to 8 bits wraps as the map does: entry 255 is 241, 246, 251.
    auto entry = [&](int i) { return Bytes{uint8_t(i * 15), uint8_t(i * 15 + 5), uint8_t(i * 15 + 10)}; };
    Bytes row0 = cat({entry(0), entry(1)}), row1 = cat({entry(2), entry(255)});
    const Bytes& bytes = padded.bytes();
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), row0);
    EXPECT_EQ(Bytes(bytes.begin() + 10, bytes.begin() + 16), row1);

    // Into RGB 565 through the map; into P 8 the raw indexes.
    RefPtr<MemTexture> wide = memTexture(2, 2, 1, TF_RGB_565);
    ASSERT_TRUE(handler.load(streamOf(file.bytes()).get(), wide.get()));
    uint16_t texel = uint16_t(levelBytes(wide.get(), 0)[2] | levelBytes(wide.get(), 0)[3] << 8);
    // Entry 1 is blue 15, green 20, red 25. Cut to 5, 6 and 5 bits they are 1, 5 and 3, which
    // makes 3 * 2048 + 5 * 32 + 1 = 6305. Bytes 2 and 3 of the level are this second texel, low
    // byte first.
    EXPECT_EQ(texel, (25 >> 3) << 11 | (20 >> 2) << 5 | 15 >> 3);
    RefPtr<MemTexture> indexes = memTexture(2, 2, 1, TF_P_8);
    ASSERT_TRUE(handler.load(streamOf(file.bytes()).get(), indexes.get()));
    EXPECT_EQ(levelBytes(indexes.get(), 0), (Bytes{0, 1, 2, 255}));
    // A palette given to the handler replaces the file's map.
    Bytes palette(768, 0x42);
    handler.setPalette(palette.data());
    ASSERT_TRUE(handler.load(streamOf(file.bytes()).get(), wide.get()));
    handler.setPalette(nullptr);
    // 0x42 is 66. Green gives 16 << 5 = 512, which lies wholly in the high byte, so the low byte
    // is just the blue, 66 >> 3 = 8. The file's own entry 0 would give another value.
    EXPECT_EQ(levelBytes(wide.get(), 0)[0], uint8_t((0x42 >> 2) << 5 | 0x42 >> 3));
    // Another size than the file's fails.
    RefPtr<MemTexture> other = memTexture(4, 2, 1, TF_RGB_565);
    EXPECT_FALSE(handler.load(streamOf(file.bytes()).get(), other.get()));
}

// Colour maps other than 256 entries of 24 bits would be misread: refused.
TEST(TextureHandlerTarga, OtherColourMapsAreRefused)
{
    TextureHandlerTarga handler;
    // With 16 entries the file's index 255 would point far behind the map.
    TargaFile file = mappedFile(16);
    EXPECT_FALSE(describe<ITextureDesc2D>(handler, file.bytes()));
    RefPtr<MemTexture> texture = memTexture(2, 2, 1, TF_RGB_888);
    // The load checks the map itself and does not count on getInfo having been called.
    EXPECT_FALSE(handler.load(streamOf(file.bytes()).get(), texture.get()));
}

TEST(TextureHandlerTarga, BadFilesAreRefusedWithoutReadingPastTheirEnd)
{
    TextureHandlerTarga handler;
    // 17 bytes where 3 x 2 pixels of 3 bytes need 18.
    TargaFile truncated{2, 24, 3, 2, 0, "", 0, {}, Bytes(17)};
    TargaFile overrun{10, 24, 3, 2, 0, "", 0, {}, {0xFF, 1, 2, 3}}; // 128 pixels of 6
    // Too wide, with no pixels behind the header: the description must be refused on the header
    // alone.
    TargaFile huge{2, 8, 8192, 1, 0, "", 0, {}, {}};
    TargaFile type9{9, 8, 2, 1, 0, "", 0, {}, Bytes(2)};
    RefPtr<MemTexture> texture = memTexture(3, 2, 1, TF_RGB_888);
    EXPECT_FALSE(handler.load(streamOf(truncated.bytes()).get(), texture.get()));
    EXPECT_FALSE(handler.load(streamOf(overrun.bytes()).get(), texture.get()));
    EXPECT_FALSE(describe<ITextureDesc2D>(handler, huge.bytes()));
    EXPECT_FALSE(describe<ITextureDesc2D>(handler, type9.bytes()));
    // Shorter than the 18-byte header.
    EXPECT_FALSE(describe<ITextureDesc2D>(handler, Bytes(10)));
    // Larger than the texture: refused rather than written past it.
    TargaFile big{2, 24, 4, 4, 0, "", 0, {}, Bytes(48)};
    // This file is complete, 4 * 4 * 3 = 48 bytes, so it is the 3 x 2 texture that causes the
    // refusal.
    EXPECT_FALSE(handler.load(streamOf(big.bytes()).get(), texture.get()));
}

// Saving writes rows bottom first, taken at the locked pitch.
TEST(TextureHandlerTarga, SaveWritesBottomUpAtTheLockedPitch)
{
    TextureHandlerTarga handler;
    // 9 bytes of texels and 3 of padding make a pitch of 12. A writer that took the rows as one
    // run would put padding into the file.
    halvo::test::FakeTexture2D padded(3, 2, TF_RGB_888, 24, 3);
    TextureLock lock;
    ASSERT_TRUE(padded.lock(nullptr, TF_RGB_888, 0, lock, TLWrite));
    std::memcpy(lock.data, c_top.data(), 9);
    std::memcpy(static_cast<uint8_t*>(lock.data) + lock.pitch, c_bottom.data(), 9);
    RefPtr<IMemStream> out = halvo::test::newStream();
    ASSERT_TRUE(handler.save(out.get(), &padded));
    // The whole file is compared, header included: no id, no map and a descriptor of 0 for rows
    // stored from the bottom.
    TargaFile expected{2, 24, 3, 2, 0, "", 0, {}, cat({c_bottom, c_top})};
    EXPECT_EQ(Bytes(out->getBuffer(), out->getBuffer() + out->getSize()), expected.bytes());

    // RGB 565 becomes 24 bits; P 8 gets a grey map; ARGB 4444 is refused.
    RefPtr<MemTexture> wide = memTexture(1, 1, 1, TF_RGB_565);
    // The texel 0xF443, low byte first: red 30, green 34, blue 3. Saving shifts them up to 8 bits
    // and leaves the low bits 0, giving 240, 136 and 24, written blue first.
    wide->getData()[0] = 0x43, wide->getData()[1] = 0xF4;
    out = halvo::test::newStream();
    ASSERT_TRUE(handler.save(out.get(), wide.get()));
    EXPECT_EQ(out->getSize(), 21u);
    EXPECT_EQ(Bytes(out->getBuffer() + 18, out->getBuffer() + 21), (Bytes{0x18, 0x88, 0xF0}));
    RefPtr<MemTexture> mapped = memTexture(1, 1, 1, TF_P_8);
    out = halvo::test::newStream();
    ASSERT_TRUE(handler.save(out.get(), mapped.get()));
    // Header, 256 map entries of 3 bytes, one index. Entry n of the grey map starts with n itself,
    // as checked for 200.
    EXPECT_EQ(out->getSize(), 18u + 768u + 1u);
    EXPECT_EQ(out->getBuffer()[18 + 3 * 200], 200);
    MessageCapture capture;
    RefPtr<MemTexture> unsupported = memTexture(1, 1, 1, TF_ARGB_4444);
    EXPECT_FALSE(handler.save(out.get(), unsupported.get()));
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"Format not supported!"});
}

// Rows are padded to four bytes in the file and stored blue, green, red,
// the memory order of RGB 888.
TEST(TextureHandlerBMP, ReadsPaddedRowsBottomUpInTheirColours)
{
    TextureHandlerBMP handler;
    Bytes file = halvo::test::bmpFile(3, {c_top, c_bottom});
    RefPtr<MemTexture> texture = load2D(handler, file);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getFormat(), TF_RGB_888);
    EXPECT_EQ(levelBytes(texture.get(), 0), cat({c_top, c_bottom}));
    EXPECT_FALSE(handler.canSave());
    Bytes eightBit = file;
    // The low byte of the bit count: 14 bytes of file header and 14 into the next one.
    eightBit[28] = 8;
    EXPECT_FALSE(describe<ITextureDesc2D>(handler, eightBit));
    // The file has 54 + 2 * 12 = 78 bytes. Without the last 8, the row stored last, which is the
    // top one, keeps 4 of its 9 texel bytes.
    Bytes truncated(file.begin(), file.end() - 8);
    texture = memTexture(3, 2, 1, TF_RGB_888);
    EXPECT_FALSE(handler.load(streamOf(truncated).get(), texture.get()));
}

namespace {

// Makes six face lines that end in the digits 0 to 5, so a test can tell which line went to which
// face. The first line ends in CR LF and the others in LF, so the reader meets both.
Bytes cubeText(const std::string& firstLine, const std::string& faceLine)
{
    std::string text = firstLine + "\r\n";
    for (int i = 0; i < 6; ++i)
        text += faceLine + std::to_string(i) + "\n";
    return halvo::test::textBytes(text);
}

} // namespace

TEST(TextureHandlerCube, ParsesSixFaceNames)
{
    std::array<std::string, 6> faces;
    EXPECT_TRUE(TextureHandlerCube::parse(streamOf(cubeText("[CubeMap]", "east face =   sky/face")).get(), faces));
    // What stands before the equals sign is not looked at, and the blanks after it are dropped.
    EXPECT_EQ(faces[0], "sky/face0");
    EXPECT_EQ(faces[5], "sky/face5");
    MessageCapture capture;
    // Three refusals, each with the same warning: the first line in the wrong case, face lines
    // without an equals sign, and one face line instead of six.
    EXPECT_FALSE(TextureHandlerCube::parse(streamOf(cubeText("[cubemap]", "a=b")).get(), faces));
    EXPECT_FALSE(TextureHandlerCube::parse(streamOf(cubeText("[CubeMap]", "no equals")).get(), faces));
    EXPECT_FALSE(TextureHandlerCube::parse(streamOf(halvo::test::textBytes("[CubeMap]\na=b\n")).get(), faces));
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>(3, "Error parsing stream"));
}

// A line over 4095 characters is refused, not cut or run past a buffer.
TEST(TextureHandlerCube, LinesOverTheLimitAreRefused)
{
    std::array<std::string, 6> faces;
    // 4095 characters before cubeText adds its digit. Cut to 4094 the line comes to exactly 4095
    // and passes, its value being the 4093 characters after "a="; uncut it comes to 4096 and is
    // refused.
    std::string longest = "a=" + std::string(4093, 'x');
    EXPECT_TRUE(TextureHandlerCube::parse(streamOf(cubeText("[CubeMap]", longest.substr(0, 4094))).get(), faces));
    EXPECT_EQ(faces[0].size(), 4093u);
    MessageCapture capture;
    EXPECT_FALSE(TextureHandlerCube::parse(streamOf(cubeText("[CubeMap]", longest)).get(), faces));
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"Error parsing stream"});
}

namespace {

// A DDS file whose level n is filled with the byte n + 1.
Bytes ddsWithLevels(uint32_t width, uint32_t height, uint32_t levels, int32_t format)
{
    Bytes file = halvo::test::ddsHeader(width, height, levels, format);
    // The differing fill bytes let a test see from one texel which level of the file it was read
    // from.
    for (uint32_t n = 0; n < levels; ++n) {
        uint32_t w = std::max(1u, width >> n), h = std::max(1u, height >> n);
        file.resize(file.size() + getLevelByteSize(format, w, h), uint8_t(n + 1));
    }
    return file;
}

} // namespace

TEST(TextureHandlerDDS, SkipLevelsShrinkTheDescriptionAndTheRead)
{
    ScopedTextureManager manager;
    TextureHandlerDDS handler;
    struct Case {
        uint32_t width, height, levels;
        int32_t format;
        int32_t skip;
        int32_t wantWidth, wantHeight, wantLevels;
    };
    const Case cases[] = {
        {256, 256, 9, TF_ARGB_8888, 2, 64, 64, 7},
        {64, 64, 7, TF_ARGB_8888, 2, 64, 64, 7},   // 64 or smaller keeps everything
        {256, 8, 9, TF_S3TC1, 5, 128, 4, 8},       // the height reaches 4 after one halving
        {256, 256, 3, TF_RGB_565, 5, 64, 64, 1},   // at most the levels less one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " skip " << c.skip);
        // Set before getInfo, because the description must already have the reduced size. With a
        // skip of 2, the 256 x 256 file becomes 64 x 64 with 9 - 2 = 7 levels.
        manager->setSkipMipmaps(c.skip);
        Bytes file = ddsWithLevels(c.width, c.height, c.levels, c.format);
        RefPtr<ITextureDesc2D> desc = describe<ITextureDesc2D>(handler, file);
        ASSERT_TRUE(desc);
        EXPECT_EQ(desc->getFormat(), c.format);
        EXPECT_EQ(desc->getWidth(), c.wantWidth);
        EXPECT_EQ(desc->getHeight(), c.wantHeight);
        EXPECT_EQ(desc->getMipLevels(), c.wantLevels);
    }
    // The 256 x 256 file reads from its third level on.
    manager->setSkipMipmaps(2);
    // The load must skip the same levels as the description did. Texture level 0 is file level 2,
    // 64 * 64 * 4 = 16384 bytes of value 3; texture level 6 is the last one, 4 bytes of value 9.
    RefPtr<MemTexture> texture = load2D(handler, ddsWithLevels(256, 256, 9, TF_ARGB_8888), 7);
    ASSERT_TRUE(texture);
    for (int32_t level = 0; level < 7; ++level)
        EXPECT_EQ(levelBytes(texture.get(), level), Bytes(size_t(4) << (2 * (6 - level)), uint8_t(level + 3))) << level;
}

TEST(TextureHandlerDDS, ReadsEveryFormatAndBuildsTheChainOfOneLevel)
{
    ScopedTextureManager manager;
    TextureHandlerDDS handler;
    for (int32_t format : {TF_S3TC1, TF_S3TC3, TF_S3TC5, TF_ARGB_4444, TF_ARGB_1555, TF_RGB_565, TF_RGB_888, TF_ARGB_8888}) {
        RefPtr<MemTexture> texture = load2D(handler, ddsWithLevels(8, 8, 4, format), 4);
        ASSERT_TRUE(texture) << format;
        EXPECT_EQ(texture->getFormat(), format);
        // Level 3 is 1 x 1, and a block format still stores a whole block for it. Its byte 4 shows
        // that the larger levels before it were read at their right sizes.
        EXPECT_EQ(levelBytes(texture.get(), 3)[0], 4) << format;
    }
    MessageCapture capture;
    RefPtr<MemTexture> texture = memTexture(8, 8, 1, TF_S3TC2);
    EXPECT_FALSE(handler.load(streamOf(ddsWithLevels(8, 8, 1, TF_S3TC2)).get(), texture.get()));
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"DXT2 and DXT4 is not supported!"});
    // One level: the filter makes the rest.
    Bytes one = halvo::test::ddsHeader(2, 2, 1, TF_ARGB_8888);
    // Four grey texels whose average is 240 / 4 = 60, the value expected in level 1. The texture
    // has two levels and the file one, so the second must come from the manager's filter.
    for (uint8_t v : {0, 40, 80, 120})
        one.insert(one.end(), {v, v, v, v});
    texture = memTexture(2, 2, 2, TF_ARGB_8888);
    ASSERT_TRUE(handler.load(streamOf(one).get(), texture.get()));
    EXPECT_EQ(levelBytes(texture.get(), 1), (Bytes{60, 60, 60, 60}));
}

TEST(TextureHandlerDDS, VolumeFilesAndTheContentCheck)
{
    ScopedTextureManager manager;
    TextureHandlerDDS handler;
    Bytes file = halvo::test::ddsHeader(2, 2, 1, TF_ARGB_8888, 2);
    for (uint8_t i = 0; i < 32; ++i)
        file.push_back(i);
    // Not through describe, so the release below is done by hand: one release, as the cast to the
    // volume type adds no reference.
    ITextureDesc* desc = handler.getInfo(streamOf(file).get());
    auto* volumeDesc = queryInterfaceAs<ITextureDescVolume>(desc);
    ASSERT_NE(volumeDesc, nullptr);
    EXPECT_EQ(volumeDesc->getDepth(), 2);
    desc->release();
    RefPtr<MemTexture3D> volume(new MemTexture3D());
    ASSERT_TRUE(volume->create(2, 2, 2, 1, TF_ARGB_8888));
    ASSERT_TRUE(handler.load(streamOf(file).get(), volume.get()));
    // 2 x 2 x 2 texels of 4 bytes are 32, so byte 31 is the last of the second slice.
    EXPECT_EQ(volume->getData()[31], 31);

    // While the check is on, the last level read goes into the checksum.
    Bytes flat = ddsWithLevels(4, 4, 3, TF_ARGB_8888);
    uint32_t expected = 0;
    // Level 2 of the 4 x 4 file is a single texel filled with 3.
    const uint8_t last[4] = {3, 3, 3, 3};
    updateCrc32(expected, last, 4);
    // The checksum and the switch are globals. The sum is cleared before the load so that it
    // starts from the same 0 as expected, and afterwards so that nothing is left for other tests.
    textureContentCrc = 0;
    textureContentCheck = true;
    RefPtr<MemTexture> texture = load2D(handler, flat, 3);
    textureContentCheck = false;
    ASSERT_TRUE(texture);
    EXPECT_EQ(textureContentCrc, expected);
    textureContentCrc = 0;
}

TEST(TextureHandlerDDS, BadHeadersAndShortDataAreRefused)
{
    ScopedTextureManager manager;
    TextureHandlerDDS handler;
    // Offsets count within the description, as in ddsHeader; the 4 added here steps over the "DDS
    // " mark. The file is taken by value, so good stays as it is.
    auto withField = [](Bytes file, size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[4 + offset + size_t(i)] = uint8_t(value >> (8 * i));
        return file;
    };
    Bytes good = ddsWithLevels(8, 8, 4, TF_ARGB_8888);
    // One field is spoilt at a time, except for the pitch, where flag 8 must be set too for the
    // value to count: 12 is given where a row of 8 texels has 32 bytes.
    const Bytes bad[] = {
        withField(good, 24, 5),                           // more levels than 8 x 8 has
        withField(good, 12, 8192),                        // too wide
        withField(good, 0, 100),                          // description size
        withField(withField(good, 4, 0x100F), 16, 12),    // a pitch that is not the row's
        withField(good, 84, 8),                           // 8 bits
        halvo::test::ddsHeader(4, 4, 1, TF_ARGB_8888, 600), // volume too deep
    };
    MessageCapture capture;
    for (const Bytes& file : bad)
        EXPECT_EQ(handler.getInfo(streamOf(file).get()), nullptr);
    // Six files but seven messages: the first one reports its 5 levels, where 8 x 8 has 4, before
    // the general refusal.
    std::vector<std::string> refusals(6, "Not a DDS file this reader takes");
    refusals.insert(refusals.begin(), "More mipmaps than the size has: 5");
    EXPECT_EQ(capture.texts(DTDebug), refusals);
    capture.clear();
    // The levels take 256, 64, 16 and 4 bytes. Cutting 20 removes levels 2 and 3 entirely, so the
    // read fails at mipmap 2 after two good levels.
    Bytes truncated(good.begin(), good.end() - 20);
    RefPtr<MemTexture> texture = memTexture(8, 8, 4, TF_ARGB_8888);
    EXPECT_FALSE(handler.load(streamOf(truncated).get(), texture.get()));
    EXPECT_TRUE(capture.contains(DTDebug, "Error reading mipmap 2 from stream"));
}

// RTX blocks beyond level 0 are larger than the level: the writer fills
// the surplus with zeros, the reader skips it.
TEST(TextureHandlerRTX, VolumeAndCubeFilesRoundTripWithTheirBlockSurplus)
{
    TextureHandlerRTX handler;
    RefPtr<MemTexture3D> volume(new MemTexture3D());
    ASSERT_TRUE(volume->create(4, 4, 4, 3, TF_ARGB_8888));
    // Values run from 1 to 251 and so are not 0, which keeps texels apart from the zeros of the
    // surplus.
    for (uint64_t i = 0; i < volume->getSize(); ++i)
        volume->getData()[i] = uint8_t(i % 251 + 1);
    RefPtr<IMemStream> out = halvo::test::newStream();
    ASSERT_TRUE(handler.save(out.get(), volume.get()));
    Bytes file(out->getBuffer(), out->getBuffer() + out->getSize());
    // The blocks halve, 256, 128, 64, while the levels shrink to an eighth: 256, 32 and 4 bytes.
    // That leaves 96 bytes of surplus behind level 1 and 60 behind level 2.
    ASSERT_EQ(file.size(), 24u + 256u + 128u + 64u);
    EXPECT_EQ(Bytes(file.begin() + 24 + 256 + 32, file.begin() + 24 + 256 + 128), Bytes(96, 0));
    EXPECT_EQ(Bytes(file.begin() + 24 + 384 + 4, file.end()), Bytes(60, 0));
    // A surplus that holds anything is skipped all the same.
    std::fill(file.begin() + 24 + 256 + 32, file.begin() + 24 + 384, 0x77);
    RefPtr<MemTexture3D> back(new MemTexture3D());
    ASSERT_TRUE(back->create(4, 4, 4, 3, TF_ARGB_8888));
    ASSERT_TRUE(handler.load(streamOf(file).get(), back.get()));
    // The texture read back is compared whole, so a surplus byte taken for a texel would show up
    // in level 1 or 2.
    EXPECT_EQ(Bytes(back->getData(), back->getData() + back->getSize()),
              Bytes(volume->getData(), volume->getData() + volume->getSize()));
    RefPtr<ITextureDescVolume> desc = describe<ITextureDescVolume>(handler, file);
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->getMipLevels(), 3);

    RefPtr<halvo::test::MemCubeTexture> cube(new halvo::test::MemCubeTexture(4, 2, TF_L_8));
    // A face is 16 + 4 = 20 bytes, filled with its number plus one, so faces stored or read in the
    // wrong order would be seen.
    for (int32_t face = 0; face < 6; ++face)
        std::fill(cube->face(face)->getData(), cube->face(face)->getData() + 20, uint8_t(face + 1));
    out = halvo::test::newStream();
    ASSERT_TRUE(handler.save(out.get(), cube.get()));
    Bytes cubeFile(out->getBuffer(), out->getBuffer() + out->getSize());
    // Here too the blocks halve: 16 bytes and then 8 for a level of 4, for each of six faces, 160
    // bytes in all.
    EXPECT_EQ(cubeFile.size(), 16u + 6u * (16u + 8u));
    RefPtr<halvo::test::MemCubeTexture> cubeBack(new halvo::test::MemCubeTexture(4, 2, TF_L_8));
    ASSERT_TRUE(handler.load(streamOf(cubeFile).get(), cubeBack.get()));
    // The last byte of the last face is right only if the surplus of the blocks before it was
    // skipped.
    EXPECT_EQ(cubeBack->face(5)->getData()[19], 6);

    // Kind 500005 (2D) is not stored in RTX files.
    Bytes flat;
    halvo::test::put32(flat, 500005);
    halvo::test::put32(flat, TF_L_8);
    EXPECT_EQ(handler.getInfo(streamOf(flat).get()), nullptr);
    EXPECT_FALSE(handler.load(streamOf(flat).get(), back.get()));
    // Of 472 bytes 402 remain, which loses the whole block of level 2 and the last 6 surplus bytes
    // of level 1.
    Bytes truncated(file.begin(), file.end() - 70);
    EXPECT_FALSE(handler.load(streamOf(truncated).get(), back.get()));
}
