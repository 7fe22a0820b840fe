// Depth textures (the window's depth buffer, or depth targets of render
// targets) and volume textures.
#include <algorithm>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/IoResource/ICacheManager.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/TextureUtil.h"
#include "Engine/RendPCDX8/DX8Textures.h"
#include "Platform/GraphicsDevice.h"

namespace tovi::kov2::rend {

namespace dx8texturesdepthvolume {

// Depth textures pass this same string with their debug messages, so a message that names the
// volume texture may also come from the depth code.
const char* const c_dx8TexturesDepthVolumeSource = "Engine\\RendPCDX8\\PCDX8Texture3D";

// Gives 0 bits for TF_NOT_SUPPORTED without asking getBitsPerPixel. Sizes computed from it then
// come out as 0, and the volume lock refuses such a format.
uint32_t formatBits(int32_t format) { return format != TF_NOT_SUPPORTED ? getBitsPerPixel(format) : 0; }

} // namespace dx8texturesdepthvolume

using namespace dx8texturesdepthvolume;

// Creates no device object: the surface handle stays 0 until it is set from outside or the first
// lock of a texture with TXFRenderTarget asks the manager for one.
PCDX8TextureDepth2D::PCDX8TextureDepth2D(PCDX8TextureManager* manager, uint32_t width, uint32_t height,
                                         int32_t format, uint32_t multiSampleMode, uint32_t flags)
    : m_manager(manager)
{
    reinit(width, height, format, multiSampleMode, flags);
}

PCDX8TextureDepth2D::~PCDX8TextureDepth2D()
{
    releaseNativeTexture();
    if (m_manager != nullptr)
        m_manager->removeDepthTexture(this);
}

void PCDX8TextureDepth2D::reinit(uint32_t width, uint32_t height, int32_t format, uint32_t multiSampleMode,
                                 uint32_t flags)
{
    // Must run before m_flags changes, because the release looks at the old flags to decide
    // whether the old surface is given back and counted.
    releaseNativeTexture();
    m_width = width;
    m_height = height;
    m_format = format;
    m_flags = flags;
    m_deviceFormat = PCDX8TextureManager::toD3DFormat(format);
    m_multiSampleType = PCDX8TextureManager::toD3DMultiSampleType(multiSampleMode);
    m_engineBits = formatBits(format);
    // The size of the single level in bytes: 256 x 256 at 16 bits gives 2 * 256 * 256 = 131072.
    m_memorySize = m_engineBits / 8 * width * height;
    // A lock still open ends here, as its buffer has the old size. An unlock that follows returns
    // false.
    m_lockBuffer.clear();
    m_nested = 0;
    m_locked = false;
}

void PCDX8TextureDepth2D::releaseNativeTexture()
{
    if (m_surface == 0)
        return;
    // The window's own depth buffer is not ours to release or count.
    if ((m_flags & TXFRenderTarget) != 0) {
        if (m_manager != nullptr)
            m_manager->releaseDeviceTexture(m_surface);
        PCDX8TextureManager::addDeviceTextures(-1);
    }
    // The handle is cleared for the window's own buffer too, so a second release returns at once.
    m_surface = 0;
}

// With the handle and the manager cleared, the destructor makes no device call and does not try to
// leave the manager's list.
void PCDX8TextureDepth2D::detach()
{
    m_surface = 0;
    m_manager = nullptr;
}

bool PCDX8TextureDepth2D::lock(const void* area, int32_t format, int32_t, TextureLock& lock, int32_t mode)
{
    if (area != nullptr) {
        DebugMessage(DTAssert, c_dx8TexturesDepthVolumeSource, __LINE__, "lockArea==0");
        return false;
    }
    // A lock inside a lock gets the buffer already open; its format and mode are not looked at. It
    // only raises the count that unlock has to work off.
    if (m_locked) {
        lock.data = m_lockBuffer.data();
        lock.pitch = int32_t(m_width * m_engineBits / 8);
        ++m_nested;
        return true;
    }
    if (format != m_format && (m_flags & TXFDynamic) != 0) {
        DebugMessage(DTWarning, c_dx8TexturesDepthVolumeSource, __LINE__)
            << "Dynamic texture could not be locked, format conversion not supported.";
        return false;
    }
    // Only depth textures of our own have a level the device can read.
    if (m_surface == 0 && (m_flags & TXFRenderTarget) != 0 && m_manager != nullptr)
        m_manager->createDepthSurface(this);
    // Reached when creation failed, when the manager is detached, or when a texture without
    // TXFRenderTarget has no surface set.
    if (m_surface == 0 || m_manager == nullptr) {
        DebugMessage(DTDebug, c_dx8TexturesDepthVolumeSource, __LINE__) << "LockRect of the depth surface failed";
        return false;
    }
    // Only a read in another format can widen the rows, and they never get narrower than the
    // texture's own format. At width 64 a 16-bit texture read as 32 bits gets a pitch of 256, and
    // a 32-bit one read as 16 bits also keeps 256.
    const uint32_t bits = mode == TLRead && format != m_format ? formatBits(format) : m_engineBits;
    const uint32_t pitch = std::max(1u, m_width * std::max(bits, m_engineBits) / 8);
    // TLWrite skips the read from the device, so its caller sees zeros instead of the current
    // depth values.
    m_lockBuffer.assign(size_t(pitch) * m_height, 0);
    if (mode != TLWrite && !m_manager->getDevice()->readTextureLevel(m_surface, 0, 0, m_lockBuffer.data(), pitch)) {
        DebugMessage(DTDebug, c_dx8TexturesDepthVolumeSource, __LINE__) << "LockRect of the depth surface failed";
        m_lockBuffer.clear();
        return false;
    }
    m_locked = true;
    lock.data = m_lockBuffer.data();
    lock.pitch = int32_t(pitch);
    return true;
}

bool PCDX8TextureDepth2D::unlock(int32_t)
{
    if (!m_locked)
        return false;
    // The first lock is not counted in m_nested. After three locks it is 2, so two unlocks count
    // down and the third closes the buffer.
    if (m_nested > 0) {
        --m_nested;
        return true;
    }
    m_locked = false;
    // The surface can go away while the level is locked, through a release or detach. The lock
    // still ends, but the caller is told it failed.
    if (m_surface == 0) {
        m_lockBuffer.clear();
        return false;
    }
    m_lockBuffer.clear();
    return true;
}

// The manager must not be null, as the constructor asks it for the device format. The device
// volume itself is made later, by the first lock or by a reload from the cache file.
PCDX8Texture3D::PCDX8Texture3D(PCDX8TextureManager* manager, uint32_t width, uint32_t height, uint32_t depth,
                               uint32_t levels, int32_t format, uint32_t flags, const std::string& name)
    : m_manager(manager), m_format(format), m_flags(flags), m_numLods(levels), m_width(width), m_height(height),
      m_depth(depth), m_name(name)
{
    if (m_numLods == 0) {
        // Halvings until one side reaches 0: 256 x 256 x 16 gives 5.
        uint32_t smallest = std::min({width, height, depth});
        while (smallest > 0) {
            smallest >>= 1;
            ++m_numLods;
        }
    }
    m_deviceFormat = manager->getDeviceFormat(format);
    // Two bit depths are kept: this one for the format the device really stores, used for memory
    // and cache sizes, and m_engineBits for the format that was asked for.
    m_deviceBits = formatBits(PCDX8TextureManager::fromD3DFormat(m_deviceFormat));
    m_engineBits = formatBits(format);
    // Sums all levels, each side stopping at 1. With 4 x 4 x 4 at 32 bits and 3 levels that is 256
    // + 32 + 4 = 292 bytes. The products are taken in 64 bits before the division by 8.
    for (uint32_t level = 0; level < m_numLods; ++level)
        m_memorySize += uint32_t(uint64_t(levelSize(width, level)) * levelSize(height, level) *
                                 levelSize(depth, level) * m_deviceBits / 8);
    m_cachingEnabled = !m_name.empty() && io::resourceManager != nullptr && io::cacheManager != nullptr;
    // Runs before the registration, so a cache file left from a texture with other properties is
    // gone before the resource manager can ask canLoad.
    validateCache();
    m_registration.add(this, m_name);
}

void PCDX8Texture3D::header(int32_t* words) const
{
    words[0] = int32_t(ITextureVolume::c_iid);
    words[1] = int32_t(m_width);
    words[2] = int32_t(m_height);
    words[3] = int32_t(m_depth);
    words[4] = int32_t(m_numLods);
    // Stores the engine name of the device format, not m_format, since the cached bytes are in the
    // device's layout. If the same request maps to another device format, the old file no longer
    // matches.
    words[5] = PCDX8TextureManager::fromD3DFormat(m_deviceFormat);
    words[6] = int32_t(m_flags);
}

// Rows and slices are packed without gaps: level 1 of an 8 x 8 x 4 texture at 16 bits is 4 * 4 * 2
// * 2 = 64 bytes. Save and reload both rely on this size, so they must change together. Compressed
// formats give 0.
uint32_t PCDX8Texture3D::levelBytes(uint32_t level) const
{
    const int32_t format = PCDX8TextureManager::fromD3DFormat(m_deviceFormat);
    if (isCompressedFormat(format))
        return 0;
    return uint32_t(uint64_t(levelSize(m_width, level)) * levelSize(m_height, level) * levelSize(m_depth, level) *
                    formatBits(format) / 8);
}

void PCDX8Texture3D::validateCache()
{
    if (m_name.empty() || io::cacheManager == nullptr || !io::cacheManager->cacheFileExists(m_name))
        return;
    IAsyncStream* stream = io::cacheManager->openCacheFile(m_name);
    int32_t words[7] = {};
    const bool read = stream != nullptr && stream->read(words, sizeof words) == sizeof words;
    // The stream is let go before the file may be deleted below.
    if (stream != nullptr)
        stream->release();
    int32_t own[7];
    header(own);
    // The kind is not compared; every other word is.
    if (!read || std::memcmp(words + 1, own + 1, sizeof own - sizeof own[0]) != 0)
        io::cacheManager->deleteCacheFile(m_name);
}

bool PCDX8Texture3D::save()
{
    if (!m_cachingEnabled || io::cacheManager == nullptr)
        return false;
    INonlinearStream* stream = io::cacheManager->createCacheFile(m_name);
    if (stream == nullptr) {
        DebugMessage(DTDebug, c_dx8TexturesDepthVolumeSource, __LINE__)
            << "Can't save 3d texture cache, unable to create cache stream";
        return false;
    }
    const bool saved = serialise(stream, false);
    stream->release();
    // Half a file would pass the header check and reload short.
    if (!saved)
        io::cacheManager->deleteCacheFile(m_name);
    return saved;
}

// Only writing is carried through. The read branch consumes the header and then returns false,
// whatever it holds.
bool PCDX8Texture3D::serialise(IStream* stream, bool read)
{
    if (stream == nullptr || m_manager == nullptr)
        return false;
    int32_t words[7];
    if (read) {
        // Loads go through the resource manager's asynchronous reload.
        if (stream->read(words, sizeof words) != sizeof words)
            return false;
        DebugMessage(DTAssert, c_dx8TexturesDepthVolumeSource, __LINE__, "") << "use doCaching() instead to load!!!!!";
        return false;
    }
    header(words);
    if (stream->write(words, sizeof words) != sizeof words)
        return false;
    // For a compressed format the file ends after the header and still counts as written. canLoad
    // refuses these formats, so no reload is started from such a file.
    if (isCompressedFormat(words[5])) {
        DebugMessage(DTAssert, c_dx8TexturesDepthVolumeSource, __LINE__, "")
            << "No cache support for compressed 3D textures!!!";
        return true;
    }
    // The levels are read back from the device object, as the staging buffers are already cleared
    // by the time unlock saves.
    if (m_volumeTexture == 0)
        return false;
    std::vector<uint8_t> bytes;
    for (uint32_t level = 0; level < m_numLods; ++level) {
        const uint32_t size = levelBytes(level);
        bytes.assign(size, 0);
        const uint32_t pitch = std::max(levelSize(m_width, level) * m_deviceBits / 8, 1u);
        if (!m_manager->getDevice()->readTextureLevel(m_volumeTexture, 0, level, bytes.data(), pitch) ||
            stream->write(bytes.data(), size) != size)
            return false;
    }
    return true;
}

// Also the test for unload: a texture may only give up its device object while this says it can
// come back from the cache file.
bool PCDX8Texture3D::canLoad()
{
    return m_valid && m_manager != nullptr && m_cachingEnabled && io::cacheManager != nullptr &&
           io::cacheManager->cacheFileExists(m_name) && !isCompressedFormat(PCDX8TextureManager::fromD3DFormat(m_deviceFormat));
}

IAsyncRequest* PCDX8Texture3D::startLoad()
{
    if (!canLoad())
        return nullptr;
    int32_t words[7];
    header(words);
    uint64_t bytes = 0;
    for (uint32_t level = 0; level < m_numLods; ++level)
        bytes += levelBytes(level);
    // The transfer size is passed on in 32 bits, so a larger sum is refused instead of being cut
    // short.
    if (bytes == 0 || bytes > UINT32_MAX)
        return nullptr;
    // All seven words are handed over here, and the loader compares the kind as well, which
    // validateCache leaves out.
    return m_load.start(m_name, words, 7, uint32_t(bytes));
}

void PCDX8Texture3D::finishLoad(IAsyncRequest* request)
{
    const std::vector<uint8_t> bytes = m_load.finish(request);
    // An empty buffer means the transfer did not bring all the bytes. The device volume is created
    // again only after that check, as unload has released it.
    if (bytes.empty() || m_manager == nullptr ||
        (m_volumeTexture == 0 && !m_manager->createNativeTexture3D(this))) {
        DebugMessage(DTDebug, c_dx8TexturesDepthVolumeSource, __LINE__)
            << "Failed to load 3d texture \"" << m_name << "\" from its cache";
        return;
    }
    if (m_locks.size() < m_numLods)
        m_locks.resize(m_numLods);
    size_t offset = 0;
    for (uint32_t level = 0; level < m_numLods; ++level) {
        const uint32_t size = levelBytes(level);
        const uint32_t pitch = std::max(levelSize(m_width, level) * m_deviceBits / 8, 1u);
        // The levels lie one after another in the order serialise wrote them, largest first, so
        // the offset grows by exactly levelBytes each time.
        if (offset + size > bytes.size() ||
            !m_manager->getDevice()->writeTextureLevel(m_volumeTexture, 0, level, bytes.data() + offset, pitch))
            return;
        offset += size;
        // A reloaded level counts as written. Otherwise, after an unload cleared the records,
        // changing one level would not refresh the cache file until all the others had been locked
        // again too.
        m_locks[level].written = true;
    }
}

// A level with a filled staging buffer is still locked, and its caller holds a pointer into that
// buffer, so the texture stays loaded until the unlock.
bool PCDX8Texture3D::unload()
{
    // As a 2D texture: only once the cache file holds every level.
    if (!canLoad() || m_volumeTexture == 0 ||
        std::any_of(m_locks.begin(), m_locks.end(), [](const LockRecord& r) { return !r.staging.empty(); }))
        return false;
    releaseNativeTexture();
    m_locks.clear();
    return true;
}

PCDX8Texture3D::~PCDX8Texture3D()
{
    // Leaves the resource manager first, then waits for a running transfer, since that transfer
    // writes into a buffer this object owns.
    m_registration.remove(this);
    m_load.cancel();
    releaseNativeTexture();
    DebugMessage(DTDebug, c_dx8TexturesDepthVolumeSource, __LINE__) << "3D Texture released";
    if (m_manager != nullptr)
        m_manager->removeTexture3D(this);
}

void PCDX8Texture3D::releaseNativeTexture() { PCDX8TextureManager::releaseCounted(m_manager, m_volumeTexture); }

void PCDX8Texture3D::detach()
{
    m_volumeTexture = 0;
    m_manager = nullptr;
    // Makes lock and canLoad refuse from now on, so neither reaches for the missing manager.
    m_valid = false;
}

bool PCDX8Texture3D::lock(const void* area, int32_t format, int32_t level, TextureLock& lock, int32_t mode)
{
    if (mode != TLWrite) {
        DebugMessage(DTAssert, c_dx8TexturesDepthVolumeSource, __LINE__, "")
            << "Reading texture data currently not supported!!";
        return false;
    }
    if (area != nullptr) {
        DebugMessage(DTAssert, c_dx8TexturesDepthVolumeSource, __LINE__, "lockVolume==0");
        return false;
    }
    if (!m_valid || m_manager == nullptr || level < 0 || uint32_t(level) >= m_numLods)
        return false;
    if (m_locks.size() < m_numLods)
        m_locks.resize(m_numLods);
    LockRecord& record = m_locks[size_t(level)];
    // A filled staging buffer is what marks a level as locked. Further locks share it with its
    // first pitches, and the format they ask for is not compared.
    if (!record.staging.empty()) {
        lock.data = record.staging.data();
        lock.pitch = record.rowPitch;
        lock.slicePitch = record.slicePitch;
        ++record.nested;
        return true;
    }
    const int32_t deviceEngineFormat = PCDX8TextureManager::fromD3DFormat(m_deviceFormat);
    // Formats are compared with what the device stores, not with m_format. Asking for the
    // texture's own format can therefore still need the converter when the manager mapped it to
    // another one.
    if (format != deviceEngineFormat) {
        ITextureConverter* converter = m_manager->getConverter();
        if (converter == nullptr || !converter->canConvert(format, deviceEngineFormat)) {
            DebugMessage(DTWarning, c_dx8TexturesDepthVolumeSource, __LINE__)
                << "Texture could not be locked, format conversion not supported.";
            return false;
        }
        // Dynamic textures are refused even when the converter knows the pair; they must be locked
        // in the device's format.
        if ((m_flags & TXFDynamic) != 0) {
            DebugMessage(DTWarning, c_dx8TexturesDepthVolumeSource, __LINE__)
                << "Dynamic texture could not be locked, format conversion not supported.";
            return false;
        }
    }
    if (m_volumeTexture == 0 && !m_manager->createNativeTexture3D(this))
        return false;
    const uint32_t bits = formatBits(format);
    const uint32_t w = levelSize(m_width, uint32_t(level)), h = levelSize(m_height, uint32_t(level));
    const uint32_t d = levelSize(m_depth, uint32_t(level));
    if (bits == 0 || isCompressedFormat(format))
        return false;
    // Example: a 16 x 8 x 4 level at 16 bits has a row pitch of 32, a slice pitch of 256 and 1024
    // bytes of staging.
    record.rowPitch = int32_t(w * bits / 8);
    record.slicePitch = int32_t(h) * record.rowPitch;
    record.format = format;
    // The buffer starts as zeros, not as the level's old contents, and unlock sends all of it. A
    // caller must fill the whole level, or the rest becomes zero on the device.
    record.staging.assign(size_t(record.slicePitch) * d, 0);
    lock.data = record.staging.data();
    lock.pitch = record.rowPitch;
    lock.slicePitch = record.slicePitch;
    return true;
}

bool PCDX8Texture3D::unlock(int32_t level)
{
    if (level < 0 || uint32_t(level) >= m_numLods || size_t(level) >= m_locks.size()) {
        DebugMessage(DTAssert, c_dx8TexturesDepthVolumeSource, __LINE__, "lodLevel < m_unNumLods");
        return false;
    }
    LockRecord& record = m_locks[size_t(level)];
    // When the device object is gone there is nowhere to send the data, so it is dropped. Clearing
    // the staging buffer also ends the lock.
    if (m_volumeTexture == 0 || m_manager == nullptr) {
        record.staging.clear();
        return false;
    }
    if (record.staging.empty())
        return false;
    if (record.nested > 0) {
        --record.nested;
        return true;
    }
    // The staging buffer reaches the device here, converted slice by slice
    // when the lock format differs from the device's.
    const int32_t deviceEngineFormat = PCDX8TextureManager::fromD3DFormat(m_deviceFormat);
    const uint32_t w = levelSize(m_width, uint32_t(level)), h = levelSize(m_height, uint32_t(level));
    const uint32_t d = levelSize(m_depth, uint32_t(level));
    // The row pitch on the device side can differ from the locked one: 16 texels locked at 24 bits
    // have 48 bytes a row, but 64 in a 32-bit device format.
    const uint32_t rowPitch = w * m_deviceBits / 8;
    std::vector<uint8_t> converted;
    const uint8_t* data = record.staging.data();
    if (record.format != deviceEngineFormat) {
        converted.assign(size_t(rowPitch) * h * d, 0);
        // A conversion job describes one 2D image, so each slice gets its own job, with both data
        // pointers moved on by whole slices of their own format.
        for (uint32_t slice = 0; slice < d; ++slice) {
            TextureConversion job;
            job.width = int32_t(w);
            job.height = int32_t(h);
            job.sourceFormat = record.format;
            job.sourcePitch = record.rowPitch;
            job.sourceData = record.staging.data() + size_t(slice) * size_t(record.slicePitch);
            job.destFormat = deviceEngineFormat;
            job.destPitch = int32_t(rowPitch);
            job.destData = converted.data() + size_t(slice) * rowPitch * h;
            m_manager->getConverter()->convert(job);
        }
        data = converted.data();
    }
    const bool sent = m_manager->getDevice()->writeTextureLevel(m_volumeTexture, 0, uint32_t(level), data,
                                                                std::max(rowPitch, 1u));
    // Only after the upload, because data points into this buffer when no conversion was needed.
    record.staging.clear();
    record.written = sent;
    if (!sent) {
        DebugMessage(DTDebug, c_dx8TexturesDepthVolumeSource, __LINE__) << "uploading volume level " << level << " failed";
        return false;
    }
    // The cache file is written once every level has reached the device: with 5 levels, at the
    // unlock of the last one missing. From then on each further successful upload writes the file
    // again.
    const bool allWritten = m_locks.size() == m_numLods &&
                            std::all_of(m_locks.begin(), m_locks.end(), [](const LockRecord& r) { return r.written; });
    if (allWritten && io::cacheManager != nullptr && m_cachingEnabled && !save())
        DebugMessage(DTDebug, c_dx8TexturesDepthVolumeSource, __LINE__) << "Failed to cache texture.";
    // A failed save is only logged. The level is on the device, so the unlock still succeeds.
    return true;
}

} // namespace tovi::kov2::rend
