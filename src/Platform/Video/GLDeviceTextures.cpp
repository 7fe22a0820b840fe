// Textures on the GL device: the device formats GL 3.3 core offers (plus
// S3TC where the driver has the extension), their uploads and reads in the
// engine's byte layouts, system-memory textures in host memory and their
// copies into drawn ones, framebuffer objects for render targets, and reads
// of the back buffer.
#include "Platform/Video/GLDeviceImpl.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tovi::platform {

namespace gldevicetextures {

// How one device format lies in GL: the engine's layouts are little-endian
// words with blue in the lowest bits, which GL's BGRA orders and reversed
// packed types describe as they stand.
struct GLFormat {
    // Key that glFormatOf searches by; the fields after it are what GL is told for that format.
    int32_t format;
    GLenum internal;
    // The layout and type describe the caller's bytes in uploads and reads, while internal is what
    // GL stores. For DTFX8R8G8B8 the caller's texel has four bytes although GL keeps three
    // channels.
    GLenum layout;
    GLenum type;
    // Zero doubles as the test for a compressed format throughout, so a new uncompressed entry
    // needs its true size here.
    uint32_t bytes;      // per texel; 0 for block-compressed formats
    uint32_t blockBytes; // per 4 x 4 block of a compressed format
    // Sources for red, green, blue and alpha when a shader samples, in the order
    // GL_TEXTURE_SWIZZLE_RGBA takes them. GL_ONE as the last makes a format without alpha read as
    // opaque.
    GLint swizzle[4];
};

constexpr GLFormat c_glFormats[] = {
    {DTFR8G8B8, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {DTFA8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {DTFX8R8G8B8, GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {DTFR5G6B5, GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {DTFX1R5G5B5, GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {DTFA1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {DTFA4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    // One channel: alpha alone reads black with that alpha, luminance grey.
    {DTFA8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, 0, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
    {DTFL8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, 0, {GL_RED, GL_RED, GL_RED, GL_ONE}},
    // Signed bump offsets: u in red, v in green; no luminance of their own (1).
    {DTFV8U8, GL_RG8_SNORM, GL_RG, GL_BYTE, 2, 0, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}},
    {DTFDXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 0, 8, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {DTFDXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 0, 16, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {DTFDXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 0, 16, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {DTFD24S8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {DTFD16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
};

// Returns null for a format not in the table. Textures are made only after this lookup succeeds,
// so later methods dereference the result for a stored format without testing it.
const GLFormat* glFormatOf(int32_t format)
{
    for (const GLFormat& entry : c_glFormats)
        if (entry.format == format)
            return &entry;
    return nullptr;
}

// Halves once per level and stops at 1, so a width of 5 gives 5, 2, 1, 1. The level must stay
// below 32 for the shift to be defined; the limit of 16 levels at creation sees to that.
uint32_t levelSize(uint32_t size, uint32_t level) { return size >> level != 0 ? size >> level : 1; }

// Bytes of one level's slice: compressed levels take whole 4 x 4 blocks.
uint32_t sliceBytes(const GLFormat& format, uint32_t width, uint32_t height)
{
    // Partial blocks count as whole ones: a 5 x 5 DXT1 level takes 2 x 2 blocks of 8 bytes, 32 in
    // all, and a 1 x 1 level still takes 8.
    if (format.bytes == 0)
        return ((width + 3) / 4) * ((height + 3) / 4) * format.blockBytes;
    return width * height * format.bytes;
}

// Low byte first whatever the host's order: bytes 0x34, 0x12 give 0x1234.
uint16_t read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// A 5:6:5 colour in 8-bit channels, the top bits repeated in the low ones.
void expand565(uint16_t c, uint8_t* rgb)
{
    // Repeating the top bits makes the full range reach 255: red 31 becomes 248 + 7 = 255, where
    // the shift alone would stop at 248. Red 16 becomes 128 + 4 = 132.
    const uint32_t r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
    rgb[0] = uint8_t(r << 3 | r >> 2);
    rgb[1] = uint8_t(g << 2 | g >> 4);
    rgb[2] = uint8_t(b << 3 | b >> 2);
}

// A colour block's 16 texels (RGBA, rows of 4) as S3TC gives them: the two
// end colours and two between them, or (DXT1 with the first end not the
// greater) the middle and transparent black.
void decodeColourBlock(const uint8_t* block, bool threeColours, uint8_t* texels)
{
    // The order of the two ends is itself a flag in DXT1, so they are compared below as raw 16-bit
    // values, not as expanded colours.
    const uint16_t c0 = read16(block), c1 = read16(block + 2);
    // Zeroed because the three-colour case never writes entry 3's colour and relies on it being
    // black.
    uint8_t palette[4][4] = {};
    expand565(c0, palette[0]);
    expand565(c1, palette[1]);
    palette[0][3] = palette[1][3] = palette[2][3] = palette[3][3] = 255;
    for (int i = 0; i < 3; ++i) {
        const uint32_t a = palette[0][i], b = palette[1][i];
        // With channel ends 90 and 30, the three-colour case gives 60 in between, and the
        // four-colour case gives 70 and 50. DXT3 and DXT5 pass false, since their colour blocks
        // have four colours whichever end is greater.
        if (threeColours && c0 <= c1) {
            palette[2][i] = uint8_t((a + b) / 2);
        } else {
            palette[2][i] = uint8_t((2 * a + b) / 3);
            palette[3][i] = uint8_t((a + 2 * b) / 3);
        }
    }
    if (threeColours && c0 <= c1)
        palette[3][3] = 0;
    // Two bits a texel, the first texel in the lowest bits, so texel 5 (second row, second column)
    // uses bits 10 and 11.
    const uint32_t codes = uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 |
                           uint32_t(block[7]) << 24;
    for (int t = 0; t < 16; ++t)
        std::memcpy(texels + 4 * t, palette[codes >> (2 * t) & 3], 4);
}

// The alpha half of a DXT3 (four bits a texel) or DXT5 (two ends and six
// or four steps between them) block over the texels' alpha.
void decodeAlphaBlock(const uint8_t* block, bool interpolated, uint8_t* texels)
{
    if (!interpolated) {
        // Two texels share a byte, the earlier in the low half. Multiplying by 17 spreads 0 to 15
        // over 0 to 255 exactly: 8 becomes 136 and 15 becomes 255.
        for (int t = 0; t < 16; ++t)
            texels[4 * t + 3] = uint8_t(((block[t / 2] >> (4 * (t % 2))) & 0xF) * 17);
        return;
    }
    const uint32_t a0 = block[0], a1 = block[1];
    uint8_t steps[8] = {uint8_t(a0), uint8_t(a1)};
    // The order of the ends picks the palette. Ends 240 and 30 give six steps from 210 down to 60
    // in entries 2 to 7; ends 50 and 100 give four, 60 to 90, in entries 2 to 5, followed by the
    // fixed 0 and 255. Equal ends take the second form.
    if (a0 > a1) {
        for (uint32_t i = 1; i < 7; ++i)
            steps[i + 1] = uint8_t(((7 - i) * a0 + i * a1) / 7);
    } else {
        for (uint32_t i = 1; i < 5; ++i)
            steps[i + 1] = uint8_t(((5 - i) * a0 + i * a1) / 5);
        steps[6] = 0;
        steps[7] = 255;
    }
    // Sixteen codes of three bits make 48 bits, which a 32-bit word cannot hold. They are joined
    // first because codes cross byte borders: texel 5 uses bits 15 to 17.
    uint64_t codes = 0;
    for (int i = 0; i < 6; ++i)
        codes |= uint64_t(block[2 + i]) << (8 * i);
    for (int t = 0; t < 16; ++t)
        texels[4 * t + 3] = steps[codes >> (3 * t) & 7];
}

// One level of S3TC blocks as RGBA rows of width texels; texels of edge
// blocks past the level's size are dropped.
std::vector<uint8_t> decodeBlocks(int32_t format, const uint8_t* blocks, uint32_t width, uint32_t height)
{
    // The size is worked out in size_t, and the rows are packed with no padding, which the upload
    // with an unpack alignment of 1 counts on.
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    const uint32_t blockBytes = format == DTFDXT1 ? 8 : 16;
    uint8_t texels[64];
    // Blocks are read left to right, then top to bottom, and the pointer advances with each one,
    // so blocks must hold as many bytes as sliceBytes gives for this level.
    for (uint32_t by = 0; by < (height + 3) / 4; ++by)
        for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx, blocks += blockBytes) {
            if (format == DTFDXT1) {
                decodeColourBlock(blocks, true, texels);
            } else {
                // The alpha half comes first in the 16 bytes and the colours after it. Colours
                // must be decoded first, because that step sets alpha to 255, which
                // decodeAlphaBlock then replaces.
                decodeColourBlock(blocks + 8, false, texels);
                decodeAlphaBlock(blocks, format == DTFDXT5, texels);
            }
            // For a width of 6 there are two blocks a row, and the second gives only its columns 0
            // and 1. Without these bounds the copy would run into the next row or past the end of
            // the vector.
            for (uint32_t y = 0; y < 4 && 4 * by + y < height; ++y)
                for (uint32_t x = 0; x < 4 && 4 * bx + x < width; ++x)
                    std::memcpy(&rgba[(size_t(4 * by + y) * width + 4 * bx + x) * 4], texels + 4 * (4 * y + x), 4);
        }
    return rgba;
}

// Target for image calls, where a cube is addressed face by face; GL numbers the six face targets
// in sequence, so adding the face works. Depth textures fall to the default and are plain 2D ones.
GLenum faceTarget(uint32_t kind, uint32_t face)
{
    switch (kind) {
    case DTKTextureCube: return GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
    case DTKTexture3D: return GL_TEXTURE_3D;
    default: return GL_TEXTURE_2D;
    }
}

// Target for binding and parameters, where a cube is one object. Passing a face target to
// glBindTexture would be a GL error, hence two functions.
GLenum bindTarget(uint32_t kind)
{
    switch (kind) {
    case DTKTextureCube: return GL_TEXTURE_CUBE_MAP;
    case DTKTexture3D: return GL_TEXTURE_3D;
    default: return GL_TEXTURE_2D;
    }
}

} // namespace gldevicetextures

using namespace gldevicetextures;

// Compressed formats are the only ones that depend on the driver. The extension query needs a live
// context, so the alive test comes first.
bool GLDevice::supportsTextureFormat(int32_t format)
{
    const GLFormat* entry = glFormatOf(format);
    if (entry == nullptr || !alive())
        return false;
    if (entry->bytes == 0)
        return epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    return true;
}

// The pointer leads into m_textures and must not be kept past the release of that texture.
// System-memory handles live in their own map and give null here.
GLDevice::GLTextureObject* GLDevice::findTexture(uint32_t texture)
{
    auto it = m_textures.find(texture);
    return it != m_textures.end() ? &it->second : nullptr;
}

// An unknown name, 0 included, counts as 2D, which lets restoreStageZero ask about an empty stage.
GLenum GLDevice::textureTarget(uint32_t texture) const
{
    auto it = m_textures.find(texture);
    return it != m_textures.end() ? bindTarget(it->second.kind) : GL_TEXTURE_2D;
}

// Transfers borrow texture unit 0 and leave it active, so what the engine had bound there is
// displaced until restoreStageZero runs. Pair the two on each path that goes on to return.
void GLDevice::bindForTransfer(const GLTextureObject& object, uint32_t texture)
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(bindTarget(object.kind), texture);
}

// Only the borrowed target needs putting back, as each unit keeps one binding per target. If stage
// 0 holds a cube and a 2D texture was uploaded, the 2D target goes back to 0 and the cube's
// binding was never disturbed.
void GLDevice::restoreStageZero(const GLTextureObject& object)
{
    const GLenum target = bindTarget(object.kind);
    glBindTexture(target, textureTarget(m_states.textures[0]) == target ? m_states.textures[0] : 0);
}

// Returns the GL name as the handle, or 0 on failure. Storage for each level and face is allocated
// here without contents, so that later writes can use the glTexSubImage calls.
uint32_t GLDevice::createTexture(uint32_t kind, int32_t format, uint32_t width, uint32_t height, uint32_t depth,
                                 uint32_t levels)
{
    const GLFormat* entry = glFormatOf(format);
    if (!alive() || entry == nullptr || !supportsTextureFormat(format) || width == 0 || height == 0 || levels == 0 ||
        levels > 16 || kind < DTKTexture2D || kind > DTKDepth)
        return 0;
    if (kind != DTKTexture3D)
        depth = 1;
    // Depth formats only make depth textures, and depth textures only them.
    const bool depthFormat = entry->layout == GL_DEPTH_STENCIL || entry->layout == GL_DEPTH_COMPONENT;
    // Also refuses a 3D texture of depth 0 and compressed 3D textures, for which the upload path
    // has no branch.
    if (depthFormat != (kind == DTKDepth) || depth == 0 || (entry->bytes == 0 && kind == DTKTexture3D))
        return 0;
    GLTextureObject object;
    object.kind = kind;
    object.format = format;
    object.width = width;
    object.height = height;
    object.depth = depth;
    object.levels = kind == DTKDepth ? 1 : levels;
    // GL may hand out a deleted name again, so the name alone cannot tell an old texture from a
    // new one. updateTexture compares this serial instead.
    object.serial = ++m_textureSerial;
    // Clears errors left by earlier calls, so the check after the work reports on this work alone.
    // The other transfer methods do the same.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    bindForTransfer(object, name);
    const GLenum target = bindTarget(kind);
    const uint32_t faces = kind == DTKTextureCube ? 6 : 1;
    // With m_softwareRasterizer set, S3TC textures are stored in GL as RGBA8 and their blocks are
    // also kept in host memory, for reads to give back.
    const bool decoded = entry->bytes == 0 && m_softwareRasterizer;
    for (uint32_t level = 0; level < object.levels; ++level) {
        const uint32_t w = levelSize(width, level), h = levelSize(height, level), d = levelSize(depth, level);
        for (uint32_t face = 0; face < faces; ++face) {
            const GLenum at = faceTarget(kind, face);
            if (kind == DTKTexture3D)
                glTexImage3D(at, GLint(level), GLint(entry->internal), GLsizei(w), GLsizei(h), GLsizei(d), 0,
                             entry->layout, entry->type, nullptr);
            else if (decoded)
                glTexImage2D(at, GLint(level), GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            else if (entry->bytes == 0)
                glCompressedTexImage2D(at, GLint(level), entry->internal, GLsizei(w), GLsizei(h), 0,
                                       GLsizei(sliceBytes(*entry, w, h)), nullptr);
            else
                glTexImage2D(at, GLint(level), GLint(entry->internal), GLsizei(w), GLsizei(h), 0, entry->layout,
                             entry->type, nullptr);
            // Added level by level and face by face, so the index is level * faces + face: face 3
            // of a cube's level 2 is entry 15. The write and read methods compute the same index,
            // so this loop order must not change alone.
            if (decoded)
                object.blocks.emplace_back(sliceBytes(*entry, w, h), 0);
        }
    }
    // A chain shorter than the full one is complete only with its end named.
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, GLint(object.levels - 1));
    if (!depthFormat)
        glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, entry->swizzle);
    restoreStageZero(object);
    // The texture enters m_textures only after GL has accepted everything; on failure the name is
    // deleted and no trace stays in the device.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return 0;
    }
    m_textures[name] = object;
    return name;
}

// Clears each use of the texture before deleting it; unknown handles are ignored.
void GLDevice::releaseTexture(uint32_t texture)
{
    // Host-memory textures own no GL objects, so they can go even when the device is not alive.
    if (m_systemTextures.erase(texture) != 0)
        return;
    auto it = m_textures.find(texture);
    if (it == m_textures.end() || !alive())
        return;
    // Cached framebuffers that use the texture must go with it. If GL gave the name out again,
    // setRenderTarget would find the old entry under the same key and skip attaching the new
    // texture.
    for (auto fb = m_framebuffers.begin(); fb != m_framebuffers.end();) {
        if (fb->first.first == texture || fb->first.second == texture) {
            GLint bound = 0;
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
            // Goes back to the window before the bound framebuffer is deleted, so m_targetWidth
            // and m_targetHeight do not go on describing it. The call with two zeros does not
            // touch m_framebuffers, so the iterator stays valid.
            if (GLuint(bound) == fb->second)
                setRenderTarget(0, 0);
            glDeleteFramebuffers(1, &fb->second);
            fb = m_framebuffers.erase(fb);
        } else {
            ++fb;
        }
    }
    for (uint32_t stage = 0; stage < c_ffStages; ++stage)
        if (m_states.textures[stage] == texture)
            setTexture(stage, 0);
    GLuint name = texture;
    glDeleteTextures(1, &name);
    m_textures.erase(it);
}

void GLDevice::releaseTextures()
{
    for (auto& fb : m_framebuffers)
        glDeleteFramebuffers(1, &fb.second);
    m_framebuffers.clear();
    for (auto& texture : m_textures) {
        GLuint name = texture.first;
        glDeleteTextures(1, &name);
    }
    m_textures.clear();
    m_systemTextures.clear();
}

GLDevice::SystemTexture* GLDevice::findSystemTexture(uint32_t texture)
{
    auto it = m_systemTextures.find(texture);
    return it != m_systemTextures.end() ? &it->second : nullptr;
}

// Zero for compressed formats, since their table entry has no bytes per texel. The system read and
// write methods take that as a sign to copy the level as one packed run.
uint32_t GLDevice::systemRowBytes(const SystemTexture& texture, uint32_t level)
{
    return levelSize(texture.shape.width, level) * glFormatOf(texture.shape.format)->bytes;
}

uint32_t GLDevice::createSystemTexture(int32_t format, uint32_t width, uint32_t height, uint32_t levels)
{
    const GLFormat* entry = glFormatOf(format);
    // The size limit keeps the 32-bit arithmetic of sliceBytes in range: 8192 x 8192 at 4 bytes is
    // 268,435,456.
    if (entry == nullptr || !supportsTextureFormat(format) || entry->layout == GL_DEPTH_STENCIL ||
        entry->layout == GL_DEPTH_COMPONENT || width == 0 || height == 0 || levels == 0 || levels > 16 ||
        width > 8192 || height > 8192)
        return 0;
    SystemTexture texture;
    texture.shape.kind = DTKTexture2D;
    texture.shape.format = format;
    texture.shape.width = width;
    texture.shape.height = height;
    texture.shape.levels = levels;
    for (uint32_t level = 0; level < levels; ++level)
        texture.levels.emplace_back(sliceBytes(*entry, levelSize(width, level), levelSize(height, level)), 0);
    uint32_t handle = 0;
    // The system bit marks the handle, and the rest is a running number. The loop skips number 0
    // and handles still in use, which matters once the counter has wrapped round.
    do {
        m_nextSystemTexture = (m_nextSystemTexture + 1) & ~c_systemTextureBit;
        handle = c_systemTextureBit | m_nextSystemTexture;
    } while (m_nextSystemTexture == 0 || m_systemTextures.count(handle) != 0);
    m_systemTextures[handle] = std::move(texture);
    return handle;
}

// The caller checks the level and the data pointer. Rows are stored packed, whatever pitch they
// arrive with, and the pitch is not used for compressed levels.
bool GLDevice::writeSystemLevel(SystemTexture& texture, uint32_t level, const void* data, uint32_t pitch)
{
    std::vector<uint8_t>& bytes = texture.levels[level];
    const uint32_t row = systemRowBytes(texture, level);
    if (row == 0) {
        std::memcpy(bytes.data(), data, bytes.size());
    } else {
        if (pitch < row)
            return false;
        // The level holds whole rows, so dividing gives its height: 16 x 8 texels of 4 bytes are
        // 512 bytes, in rows of 64, hence 8.
        const uint32_t rows = uint32_t(bytes.size() / row);
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(bytes.data() + size_t(y) * row, static_cast<const uint8_t*>(data) + size_t(y) * pitch, row);
    }
    // Marks the level for the next updateTexture. A write refused for its pitch returns earlier
    // and marks nothing.
    texture.dirtyLevels |= 1u << level;
    return true;
}

// The reverse of writeSystemLevel. When the pitch exceeds the row, the caller's bytes between rows
// are left as they were.
bool GLDevice::readSystemLevel(const SystemTexture& texture, uint32_t level, void* data, uint32_t pitch) const
{
    const std::vector<uint8_t>& bytes = texture.levels[level];
    const uint32_t row = systemRowBytes(texture, level);
    if (row == 0) {
        std::memcpy(data, bytes.data(), bytes.size());
        return true;
    }
    if (pitch < row)
        return false;
    const uint32_t rows = uint32_t(bytes.size() / row);
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(static_cast<uint8_t*>(data) + size_t(y) * pitch, bytes.data() + size_t(y) * row, row);
    return true;
}

// Copies a system texture into a drawn one of the same format and size. The destination may have
// fewer levels but not more, so each of its levels has a source.
bool GLDevice::updateTexture(uint32_t source, uint32_t destination)
{
    SystemTexture* from = findSystemTexture(source);
    GLTextureObject* to = findTexture(destination);
    if (!alive() || from == nullptr || to == nullptr || to->kind != DTKTexture2D ||
        to->format != from->shape.format || to->width != from->shape.width || to->height != from->shape.height ||
        to->levels > from->shape.levels)
        return false;
    // A texture this source has not written into yet gets every level.
    const bool whole = from->lastDestination != to->serial;
    bool written = true;
    for (uint32_t level = 0; level < to->levels; ++level)
        if (whole || (from->dirtyLevels & (1u << level)) != 0)
            written = writeTextureLevel(destination, 0, level, from->levels[level].data(),
                                        std::max(systemRowBytes(*from, level), 1u)) &&
                      written;
    // The dirty bits and last destination stay as they were, so a retry sends the same levels
    // again.
    if (!written)
        return false;
    from->dirtyLevels = 0;
    from->lastDestination = to->serial;
    return true;
}

// Replaces a whole level of one face. System handles are tried first and need no live context. For
// a 3D texture the data holds all slices of the level, one after another, each pitch * h bytes.
bool GLDevice::writeTextureLevel(uint32_t texture, uint32_t face, uint32_t level, const void* data, uint32_t pitch)
{
    if (SystemTexture* system = findSystemTexture(texture))
        return data != nullptr && face == 0 && level < system->shape.levels &&
               writeSystemLevel(*system, level, data, pitch);
    GLTextureObject* object = findTexture(texture);
    if (!alive() || object == nullptr || data == nullptr || level >= object->levels ||
        face >= (object->kind == DTKTextureCube ? 6u : 1u))
        return false;
    const GLFormat& entry = *glFormatOf(object->format);
    const uint32_t w = levelSize(object->width, level), h = levelSize(object->height, level);
    const uint32_t d = levelSize(object->depth, level);
    // GL takes the row length in texels, so the pitch must be a multiple of the texel size: for
    // 100 texels of 3 bytes, a pitch of 300 or 303 works and 304 is refused.
    if (entry.bytes != 0 && (pitch < w * entry.bytes || pitch % entry.bytes != 0))
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    bindForTransfer(*object, texture);
    // GL's default of 4 would round rows up: 5 texels of 3 bytes are 15 bytes, and GL would look
    // for the next row at 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum at = faceTarget(object->kind, face);
    if (!object->blocks.empty()) {
        std::vector<uint8_t>& blocks = object->blocks[level * (object->kind == DTKTextureCube ? 6 : 1) + face];
        // The blocks are kept as given because the decoded texels in GL cannot return them;
        // readTextureLevel copies from here.
        std::memcpy(blocks.data(), data, blocks.size());
        const std::vector<uint8_t> rgba = decodeBlocks(object->format, blocks.data(), w, h);
        glTexSubImage2D(at, GLint(level), 0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    } else if (entry.bytes == 0) {
        // Compressed rows of blocks lie one after another.
        glCompressedTexSubImage2D(at, GLint(level), 0, 0, GLsizei(w), GLsizei(h), entry.internal,
                                  GLsizei(sliceBytes(entry, w, h)), data);
    } else {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pitch / entry.bytes));
        if (object->kind == DTKTexture3D) {
            glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, GLint(h));
            glTexSubImage3D(at, GLint(level), 0, 0, 0, GLsizei(w), GLsizei(h), GLsizei(d), entry.layout, entry.type,
                            data);
            glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
        } else {
            glTexSubImage2D(at, GLint(level), 0, 0, GLsizei(w), GLsizei(h), entry.layout, entry.type, data);
        }
        // Unpack settings are context state, not texture state, so they go back to GL's defaults
        // here and just below, lest a later upload inherit them.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    restoreStageZero(*object);
    return glGetError() == GL_NO_ERROR;
}

// Applies the same checks and pitch rule as writeTextureLevel. The caller's buffer must have room
// for the full level, including all slices of a 3D one; compressed levels come back packed,
// without regard to the pitch.
bool GLDevice::readTextureLevel(uint32_t texture, uint32_t face, uint32_t level, void* data, uint32_t pitch)
{
    if (const SystemTexture* system = findSystemTexture(texture))
        return data != nullptr && face == 0 && level < system->shape.levels &&
               readSystemLevel(*system, level, data, pitch);
    GLTextureObject* object = findTexture(texture);
    if (!alive() || object == nullptr || data == nullptr || level >= object->levels ||
        face >= (object->kind == DTKTextureCube ? 6u : 1u))
        return false;
    const GLFormat& entry = *glFormatOf(object->format);
    const uint32_t w = levelSize(object->width, level);
    if (entry.bytes != 0 && (pitch < w * entry.bytes || pitch % entry.bytes != 0))
        return false;
    // Decoded textures are answered from the kept blocks with no GL call, so there is no binding
    // or pack state to restore.
    if (!object->blocks.empty()) {
        const std::vector<uint8_t>& blocks = object->blocks[level * (object->kind == DTKTextureCube ? 6 : 1) + face];
        std::memcpy(data, blocks.data(), blocks.size());
        return true;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    bindForTransfer(*object, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const GLenum at = faceTarget(object->kind, face);
    if (entry.bytes == 0) {
        glGetCompressedTexImage(at, GLint(level), data);
    } else {
        glPixelStorei(GL_PACK_ROW_LENGTH, GLint(pitch / entry.bytes));
        glGetTexImage(at, GLint(level), entry.layout, entry.type, data);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    restoreStageZero(*object);
    return glGetError() == GL_NO_ERROR;
}

// Reads whatever is being drawn into: a target height of 0 means that no texture target is set and
// the window is current.
bool GLDevice::readBackBuffer(int32_t x, int32_t y, int32_t width, int32_t height, void* argb, uint32_t pitch)
{
    return readRectangle(m_targetHeight == 0, x, y, width, height, argb, pitch);
}

bool GLDevice::readWindowBuffer(int32_t x, int32_t y, int32_t width, int32_t height, void* argb, uint32_t pitch)
{
    return readRectangle(true, x, y, width, height, argb, pitch);
}

// Coordinates count from the top row for both sources, and the result is 4 bytes a texel with blue
// first. A rectangle reaching outside the source is refused, not clipped.
bool GLDevice::readRectangle(bool window, int32_t x, int32_t y, int32_t width, int32_t height, void* argb,
                             uint32_t pitch)
{
    if (!alive() || argb == nullptr || width <= 0 || height <= 0 || pitch < uint32_t(width) * 4)
        return false;
    int32_t targetWidth = 0, targetHeight = 0;
    if (window)
        getBackBufferSize(targetWidth, targetHeight);
    else
        targetWidth = m_targetWidth, targetHeight = m_targetHeight;
    if (x < 0 || y < 0 || x + width > targetWidth || y + height > targetHeight)
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    // The window is read past a bound target, which stays bound for drawing.
    GLint target = 0;
    // Only the read binding is moved and put back, so the draw binding is never changed.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &target);
    const bool aside = window && target != 0;
    if (aside)
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The window's rows run from the bottom: read them whole, then turn
    // them over. A target is drawn the other way up, its rows as a texture's.
    std::vector<uint8_t> rows(size_t(width) * size_t(height) * 4);
    glReadBuffer(window ? GL_BACK : GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // For a window 600 high, y = 10 and height = 100 start the read at GL row 490. The lowest of
    // these rows arrives first, so the copy below takes output row 0 from row 99.
    glReadPixels(x, window ? targetHeight - (y + height) : y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 rows.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (aside) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(target));
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    if (glGetError() != GL_NO_ERROR)
        return false;
    auto* out = static_cast<uint8_t*>(argb);
    // The caller's memory is written only after the read has succeeded, and padding between rows
    // is left alone.
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(out + size_t(row) * pitch,
                    rows.data() + size_t(window ? height - 1 - row : row) * size_t(width) * 4, size_t(width) * 4);
    return true;
}

// Two zeros select the window. Otherwise the colour must be a 2D texture and the depth, if given,
// a depth texture; wrong handles are refused before any state changes.
bool GLDevice::setRenderTarget(uint32_t colour, uint32_t depth)
{
    if (!alive())
        return false;
    int32_t width = 0, height = 0;
    if (colour == 0 && depth == 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Height 0 is the mark for the window that readBackBuffer and the winding choice below
        // test.
        m_targetWidth = m_targetHeight = 0;
        getBackBufferSize(width, height);
    } else {
        GLTextureObject* colourObject = findTexture(colour);
        GLTextureObject* depthObject = depth != 0 ? findTexture(depth) : nullptr;
        // The window's own buffers cannot be mixed with textures.
        if (colourObject == nullptr || colourObject->kind != DTKTexture2D ||
            (depth != 0 && (depthObject == nullptr || depthObject->kind != DTKDepth)))
            return false;
        // Framebuffers are cached per pair of textures. Looking up a new pair inserts 0, which is
        // how the code knows to create and attach; a known pair is just bound.
        GLuint& framebuffer = m_framebuffers[{colour, depth}];
        bool made = framebuffer == 0;
        if (made)
            glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        if (made) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
            // DTFD24S8 needs the combined attachment point, or its stencil part would not be
            // attached. The textures' level 0 is the one drawn into.
            if (depthObject != nullptr)
                glFramebufferTexture2D(GL_FRAMEBUFFER,
                                       depthObject->format == DTFD24S8 ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                       : GL_DEPTH_ATTACHMENT,
                                       GL_TEXTURE_2D, depth, 0);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &framebuffer);
            // The entry must go too, or the next call would find the deleted name and take it for
            // a finished framebuffer. The reference above is dead from here on.
            m_framebuffers.erase({colour, depth});
            m_targetWidth = m_targetHeight = 0;
            return false;
        }
        width = int32_t(colourObject->width);
        height = int32_t(colourObject->height);
        m_targetWidth = width;
        m_targetHeight = height;
    }
    // Turned over in clip space, a target's faces wind the other way, and
    // a point sprite's top is nearer GL's row 0.
    glFrontFace(m_targetHeight != 0 ? GL_CCW : GL_CW);
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, m_targetHeight != 0 ? GL_LOWER_LEFT : GL_UPPER_LEFT);
    // A new target is drawn whole, as a viewport of its size.
    glViewport(0, 0, width, height);
    // Keeps the device's own record equal to the glViewport call just made; change the two
    // together.
    m_viewport[0] = m_viewport[1] = 0;
    m_viewport[2] = width;
    m_viewport[3] = height;
    return true;
}

} // namespace tovi::platform
