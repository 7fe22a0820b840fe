/*
 * Keeps textures in plain memory, the mip levels of each in a single block, and gives callers
 * pointers to the texels. A lock in the texture's own format points straight at the level. For
 * another format MemTexture converts the level into a staging buffer, and unlock converts that
 * back unless the lock was for reading; MemTexture3D refuses other formats. create has to succeed
 * before a level can be locked.
 */
#include "Engine/RendTexture/MemTexture.h"

#include <algorithm>
#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/TextureUtil.h"
#include "Engine/RendTexture/TextureConverter.h"
#include "Engine/RendTexture/TextureHandlerBase.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_source2D = "Engine\\RendTexture\\MemTexture";
const char* const c_source3D = "Engine\\RendTexture\\MemTexture3D";

// Each level halves the one before, rounded down but never below 1: a size of 5 gives 5, 2, 1, 1.
uint32_t atLevel(int32_t size, int32_t level) { return std::max(1u, uint32_t(size) >> level); }

} // namespace

// The old contents go first and the new ones are stored only at the end, so a failed create leaves
// an empty storage rather than the earlier texture or half of a new one.
bool MemTextureStorage::create(int32_t width, int32_t height, int32_t depth, int32_t levels, int32_t format,
                               const char* source)
{
    m_data.reset();
    m_offsets.clear();
    m_width = m_height = m_depth = m_levels = 0;
    m_size = 0;
    // The limit of 32 levels keeps the shift in atLevel at 31 or less; shifting a 32-bit value by
    // 32 is undefined.
    if (width <= 0 || height <= 0 || depth <= 0 || levels < 0 || levels > 32) {
        DebugMessage(DTError, source, __LINE__)
            << "Invalid texture size " << width << "x" << height << "x" << depth << ", " << levels << " levels";
        return false;
    }
    uint32_t bits = getBitsPerPixel(format);
    if (bits == 0)
        return false;
    if (levels == 0)
        levels = int32_t(TextureIo::fullChain(uint32_t(width), uint32_t(height), uint32_t(depth)));
    std::vector<uint64_t> offsets;
    uint64_t total = 0;
    // Levels lie one after another: 4 x 4 x 1 at 4 bytes a texel with three levels has sizes 64,
    // 16 and 4, so offsets 0, 64 and 80 and a total of 84.
    for (int32_t level = 0; level < levels; ++level) {
        offsets.push_back(total);
        total += getLevelByteSize(format, atLevel(width, level), atLevel(height, level)) * atLevel(depth, level);
        if (total > c_maxBytes)
            break;
    }
    // The empty parentheses zero the block. A total over the limit and a failed allocation both
    // come out as null and share the error below.
    uint8_t* block = total <= c_maxBytes ? new (std::nothrow) uint8_t[size_t(total)]() : nullptr;
    if (block == nullptr) {
        DebugMessage(DTError, source, __LINE__) << "Unable to allocate " << total << " bytes for a " << width << "x"
                                                << height << "x" << depth << " texture";
        return false;
    }
    m_data.reset(block);
    m_offsets = std::move(offsets);
    m_format = format;
    m_width = width;
    m_height = height;
    m_depth = depth;
    m_levels = levels;
    m_size = total;
    return true;
}

int32_t MemTextureStorage::levelPitch(int32_t level) const
{
    // Multiplied before the division so that formats under 8 bits a texel keep their share: 8
    // texels of 4 bits are 32 bits, 4 bytes.
    return int32_t(getBitsPerPixel(m_format) * levelWidth(level) / 8);
}

int32_t MemTextureStorage::levelSlicePitch(int32_t level) const
{
    return int32_t(getLevelByteSize(m_format, levelWidth(level), levelHeight(level)));
}

uint32_t MemTextureStorage::levelWidth(int32_t level) const { return atLevel(m_width, level); }
uint32_t MemTextureStorage::levelHeight(int32_t level) const { return atLevel(m_height, level); }
uint32_t MemTextureStorage::levelDepth(int32_t level) const { return atLevel(m_depth, level); }

MemTexture::MemTexture() = default;
MemTexture::~MemTexture() = default;

bool MemTexture::create(int32_t width, int32_t height, int32_t levels, int32_t format)
{
    // Open converted locks lose their buffers, so a later unlock writes nothing into the new
    // storage.
    m_staging.clear();
    return m_storage.create(width, height, 1, levels, format, c_source2D);
}

bool MemTexture::lock(const void*, int32_t format, int32_t level, TextureLock& lock, int32_t mode)
{
    lock = TextureLock();
    if (!m_storage.hasLevel(level))
        return false;
    if (format != m_storage.m_format)
        return lockConverted(format, level, lock, mode);
    // The caller works on the stored bytes themselves, so the mode plays no part and unlock has
    // nothing to write back.
    lock.data = m_storage.levelData(level);
    lock.pitch = m_storage.levelPitch(level);
    return true;
}

bool MemTexture::lockConverted(int32_t format, int32_t level, TextureLock& lock, int32_t mode)
{
    if (!m_converter)
        m_converter = RefPtr<ITextureConverter>(createTextureConverter());
    // Tested at the lock, so that a caller who means to write learns beforehand that unlock could
    // not store the result.
    if (mode != TLRead && !m_converter->canConvert(format, m_storage.m_format)) {
        DebugMessage(DTDebug, c_source2D, __LINE__)
            << "Can't convert " << format << " to the texture's format " << m_storage.m_format;
        return false;
    }
    uint32_t width = m_storage.levelWidth(level), height = m_storage.levelHeight(level);
    uint32_t bits = rend::getBitsPerPixel(format);
    if (bits == 0)
        return false;
    Staging staging{format, int32_t(bits * width / 8), mode,
                    std::vector<uint8_t>(size_t(getLevelByteSize(format, width, height)))};
    // What the level holds now, where the converter knows the way.
    TextureConversion job;
    job.width = int32_t(width);
    job.height = int32_t(height);
    job.sourceFormat = m_storage.m_format;
    job.sourcePitch = m_storage.levelPitch(level);
    job.sourceData = m_storage.levelData(level);
    job.destFormat = format;
    job.destPitch = staging.pitch;
    job.destData = staging.bytes.data();
    // Only reading depends on the old texels; a write lock goes on when they can't be converted,
    // with a buffer that started as zeroes.
    if (!staging.bytes.empty() && !m_converter->convert(job) && mode == TLRead) {
        DebugMessage(DTDebug, c_source2D, __LINE__)
            << "Can't convert the texture's format " << m_storage.m_format << " to " << format;
        return false;
    }
    // One buffer per level: a second converted lock of the same level frees the first one's
    // buffer, and the pointer given out for it goes stale.
    Staging& held = m_staging[level] = std::move(staging);
    lock.data = held.bytes.data();
    lock.pitch = held.pitch;
    return true;
}

bool MemTexture::unlock(int32_t level)
{
    auto it = m_staging.find(level);
    // No buffer means that the level was locked directly or not at all.
    if (it == m_staging.end())
        return true;
    // Taken out of the map first, so the buffer is gone even when the write-back fails.
    Staging staging = std::move(it->second);
    m_staging.erase(it);
    if (staging.mode == TLRead || staging.bytes.empty() || !m_storage.hasLevel(level))
        return true;
    TextureConversion job;
    job.width = int32_t(m_storage.levelWidth(level));
    job.height = int32_t(m_storage.levelHeight(level));
    job.sourceFormat = staging.format;
    job.sourcePitch = staging.pitch;
    job.sourceData = staging.bytes.data();
    job.destFormat = m_storage.m_format;
    job.destPitch = m_storage.levelPitch(level);
    job.destData = m_storage.levelData(level);
    // The converter exists here, because only lockConverted adds buffers and it makes the
    // converter first.
    if (!m_converter->convert(job)) {
        DebugMessage(DTDebug, c_source2D, __LINE__) << "Can't write back mipmap " << level;
        return false;
    }
    return true;
}

bool MemTexture3D::create(int32_t width, int32_t height, int32_t depth, int32_t levels, int32_t format)
{
    return m_storage.create(width, height, depth, levels, format, c_source3D);
}

// The caller gets one pointer and two steps: pitch from row to row and slicePitch from one depth
// slice to the next. The pointer leads into the storage itself, so the mode is ignored.
bool MemTexture3D::lock(const void*, int32_t format, int32_t level, TextureLock& lock, int32_t)
{
    lock = TextureLock();
    if (!m_storage.hasLevel(level))
        return false;
    if (format != m_storage.m_format) {
        DebugMessage(DTDebug, c_source3D, __LINE__) << "MemTexture3D doesn't implement format conversion yet";
        return false;
    }
    lock.data = m_storage.levelData(level);
    lock.pitch = m_storage.levelPitch(level);
    lock.slicePitch = m_storage.levelSlicePitch(level);
    return true;
}

} // namespace tovi::kov2::rend
