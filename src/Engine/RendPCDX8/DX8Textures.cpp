/*
 * Holds textures for a Direct3D 8 style device whose levels are edited in memory buffers and moved
 * with explicit read and write calls. A lock creates the device texture on demand, fills a buffer
 * where old contents are needed and, if the caller wants another format, puts a converted staging
 * buffer in front. The unlock runs the same path backwards: convert, upload, then refresh the
 * device texture from its source copy if there is one. Once all levels of a named texture are
 * written they go to a cache file, from which an asynchronous load can bring them back after an
 * unload. Cube faces are 2D textures that borrow the cube's device texture and keep out of caching
 * and size accounting. Level locks, the cache header and the load all rely on the same level size
 * calculation, so a change to it affects all three.
 */
#include "Engine/RendPCDX8/DX8Textures.h"

#include <algorithm>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/IoResource/ICacheManager.h"
#include "Engine/IoResource/IResourceManager.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/RendConsole.h"
#include "Engine/Rend/TextureUtil.h"
#include "Platform/GraphicsDevice.h"

namespace tovi::kov2::rend {

namespace dx8textures {

const char* const c_dx8TexturesSource = "Engine\\RendPCDX8\\PCDX8Texture2D";

// An unsupported format counts as 0 bits, so sizes derived from it become 0 and lock() can refuse
// it.
uint32_t bitsOf(int32_t format) { return format != TF_NOT_SUPPORTED ? getBitsPerPixel(format) : 0; }

// Bytes of one level of a 2D texture in a format, as the device transfers,
// the cache file and the locks hold it. A driver takes a compressed level as
// whole 4 x 4 blocks, also where a side is not a multiple of 4.
uint32_t levelBytes(int32_t engineFormat, uint32_t width, uint32_t height)
{
    // A block has 16 texels, so it takes bits * 16 / 8 = bits * 2 bytes. A 10 x 6 level at 4 bits
    // per pixel has 3 * 2 blocks of 8 bytes, 48 in all.
    if (isCompressedFormat(engineFormat))
        return ((width + 3) / 4) * ((height + 3) / 4) * getBitsPerPixel(engineFormat) * 2;
    return uint32_t(getLevelByteSize(engineFormat, width, height));
}

} // namespace dx8textures

using namespace dx8textures;

// Checks the header with a blocking read, then starts the asynchronous read of the bytes behind
// it. Null means that nothing was started and nothing is held. Otherwise the stream, the request
// and the buffer stay with this object until finish() or cancel().
IAsyncRequest* TextureCacheLoad::start(const std::string& name, const int32_t* header, uint32_t words, uint32_t bytes)
{
    // An earlier transfer may still be writing into m_bytes, which is reassigned below, so it has
    // to end first.
    cancel();
    if (io::cacheManager == nullptr || bytes == 0)
        return nullptr;
    IAsyncStream* stream = io::cacheManager->openCacheFile(name);
    if (stream == nullptr)
        return nullptr;
    // Every word must match: a file that no longer fits the texture would
    // otherwise fill it with another shape's bytes.
    std::vector<int32_t> read(words, 0);
    const uint32_t headerBytes = words * uint32_t(sizeof(int32_t));
    if (stream->read(read.data(), headerBytes) != headerBytes ||
        std::memcmp(read.data(), header, headerBytes) != 0) {
        stream->release();
        return nullptr;
    }
    // The buffer gets its full size before the read begins, because the transfer writes straight
    // into it. It must not be resized or freed until endRead() has returned.
    m_bytes.assign(bytes, 0);
    IAsyncRequest* request = stream->beginRead(m_bytes.data(), headerBytes, bytes);
    if (request == nullptr) {
        stream->release();
        m_bytes.clear();
        return nullptr;
    }
    // This reference is given back in finish() or cancel(), so m_request stays usable for the
    // endRead() call there.
    request->addRef();
    m_stream = stream;
    m_request = request;
    return request;
}

// Ends the transfer and hands over the loaded bytes. A request other than the one held gives an
// empty result and leaves the running load alone; a short transfer also gives an empty result, but
// the load is over.
std::vector<uint8_t> TextureCacheLoad::finish(IAsyncRequest* request)
{
    std::vector<uint8_t> bytes;
    if (m_stream == nullptr || request == nullptr || request != m_request)
        return bytes;
    const uint32_t moved = m_stream->endRead(request);
    // Swapping passes the buffer on without a copy. With fewer bytes than asked for, the result
    // stays empty, so the caller never sees part of a file.
    if (moved == m_bytes.size())
        bytes.swap(m_bytes);
    m_request->release();
    m_request = nullptr;
    m_stream->release();
    m_stream = nullptr;
    m_bytes.clear();
    return bytes;
}

void TextureCacheLoad::cancel()
{
    if (m_stream == nullptr)
        return;
    m_stream->endRead(m_request); // the transfer writes into m_bytes until it ends
    m_request->release();
    m_request = nullptr;
    m_stream->release();
    m_stream = nullptr;
    m_bytes.clear();
}

void TextureRegistration::add(IResource* resource, const std::string& name)
{
    if (name.empty() || io::resourceManager == nullptr)
        return;
    io::resourceManager->addRef();
    // Keeping the manager makes remove() and touch() go to the one the resource was added to, even
    // if the global pointer changes later. An unnamed resource never gets here, which turns both
    // into no-ops for it.
    manager = RefPtr<IResourceManager>(io::resourceManager);
    manager->addResource(resource, 0);
}

void TextureRegistration::remove(IResource* resource)
{
    if (manager)
        manager->removeResource(resource);
    manager = RefPtr<IResourceManager>();
}

void TextureRegistration::touch(IResource* resource, float priority) const
{
    if (manager)
        manager->updatePriority(resource, priority);
}

PCDX8Texture2D::PCDX8Texture2D(PCDX8TextureManager* manager, uint32_t width, uint32_t height, uint32_t levels,
                               int32_t format, uint32_t flags, const std::string& name)
    : m_manager(manager), m_name(name)
{
    // reinit() reads m_manager and m_name, so both are set in the initialiser list. Registration
    // follows last, when the sizes and the format are already known.
    reinit(width, height, levels, format, flags);
    m_registration.add(this, m_name);
}

// Takes its shape and format from the cube. The name stays empty, which keeps a face out of the
// cache and the resource manager.
PCDX8Texture2D::PCDX8Texture2D(PCDX8TextureCube* cube, uint32_t index)
    : m_manager(cube->getManager()), m_parent(cube), m_faceIndex(index)
{
    reinit(cube->getSize(), cube->getSize(), uint32_t(cube->getMipLevels()), cube->getFormat(), cube->getFlags());
}

PCDX8Texture2D::~PCDX8Texture2D()
{
    // The order matters: the texture leaves the resource manager first, and the load is ended
    // while its buffer still exists. The device handles go while m_manager is still set. A face is
    // not reported to the manager.
    m_registration.remove(this);
    m_load.cancel();
    releaseSourceTexture();
    releaseNativeTexture();
    if (m_manager != nullptr && m_parent == nullptr)
        m_manager->removeTexture2D(this);
}

// Forgets the device handles without releasing them and cuts the link to the manager. The object
// may live on through other references, but lock() and canLoad() refuse from here on because
// m_valid is false.
void PCDX8Texture2D::detach()
{
    m_deviceTexture = 0;
    m_sourceTexture = 0;
    m_manager = nullptr;
    m_valid = false;
}

// Gives the texture a new shape and drops its device objects, lock records and contents. No device
// texture is made here; the first level lock does that. Pointers handed out by earlier locks are
// invalid afterwards.
void PCDX8Texture2D::reinit(uint32_t width, uint32_t height, uint32_t levels, int32_t format, uint32_t flags)
{
    releaseSourceTexture();
    releaseNativeTexture();
    m_locks.clear();
    m_width = width;
    m_height = height;
    m_numLods = levels;
    m_format = format;
    m_flags = flags;
    m_deviceFormat = m_manager != nullptr ? m_manager->getDeviceFormat(format) : 0;
    m_deviceBits = bitsOf(PCDX8TextureManager::fromD3DFormat(m_deviceFormat));
    m_engineBits = bitsOf(format);
    m_valid = true;
    m_currentSkip = 0;
    // updateLod() keeps the smallest skip requested, so the starting value must lie above any real
    // one; the first request then replaces it.
    m_minimumRequested = 100;
    m_nextDecisionFrame = 0;
    m_cachingEnabled = !m_name.empty() && io::resourceManager != nullptr && io::cacheManager != nullptr;
    computeSizes();
    validateCache();
}

// Adds up the bytes of all levels in the engine's and in the device's format. A 64 x 64 level at
// 16 bits adds 8192 bytes, a 32 x 32 level below it 2048. A face counts as 0, since the cube
// accounts for its own size.
void PCDX8Texture2D::computeSizes()
{
    m_engineSize = m_deviceSize = 0;
    if (m_parent != nullptr)
        return;
    for (uint32_t level = 0; level < m_numLods; ++level) {
        // The texel count is 64 bits wide so that multiplying by the bit count does not overflow
        // before the division by 8.
        const uint64_t texels = uint64_t(levelWidth(level)) * levelHeight(level);
        m_engineSize += uint32_t(texels * m_engineBits / 8);
        m_deviceSize += uint32_t(texels * m_deviceBits / 8);
    }
}

// Deletes a cache file that cannot be read or whose size, level count, device format or flags
// differ from this texture. canLoad() later asks only whether the file exists, so a stale one has
// to go here.
void PCDX8Texture2D::validateCache()
{
    if (m_name.empty() || io::cacheManager == nullptr || !io::cacheManager->cacheFileExists(m_name))
        return;
    IAsyncStream* stream = io::cacheManager->openCacheFile(m_name);
    int32_t header[6] = {};
    bool read = stream != nullptr && stream->read(header, sizeof header) == sizeof header;
    // The stream is released before the file it reads may be deleted.
    if (stream != nullptr)
        stream->release();
    const int32_t format = PCDX8TextureManager::fromD3DFormat(m_deviceFormat);
    if (!read || uint32_t(header[5]) != m_flags || header[4] != format || uint32_t(header[1]) != m_width ||
        uint32_t(header[2]) != m_height || uint32_t(header[3]) != m_numLods)
        io::cacheManager->deleteCacheFile(m_name);
}

// A face only takes over the number, as it has no size of its own to correct.
void PCDX8Texture2D::setMipCount(uint32_t count)
{
    if (m_parent == nullptr && count != m_numLods) {
        const uint32_t before = m_deviceSize;
        m_numLods = count;
        computeSizes();
        // The list's total counted the old size; it follows the new one.
        if (m_manager != nullptr)
            PCDX8TextureManager::addMemory(int64_t(m_deviceSize) - int64_t(before));
    }
    m_numLods = count;
}

void PCDX8Texture2D::setDeviceTexture(uint32_t texture)
{
    releaseNativeTexture();
    m_deviceTexture = texture;
}

void PCDX8Texture2D::releaseNativeTexture() { PCDX8TextureManager::releaseCounted(m_manager, m_deviceTexture); }

void PCDX8Texture2D::setSourceTexture(uint32_t texture)
{
    if (m_sourceTexture != 0) {
        DebugMessage(DTDebug, c_dx8TexturesSource, __LINE__) << "m_pDX8SourceTexture  already set";
        releaseSourceTexture();
    }
    m_sourceTexture = texture;
}

void PCDX8Texture2D::releaseSourceTexture() { PCDX8TextureManager::releaseCounted(m_manager, m_sourceTexture); }

bool PCDX8Texture2D::hasDeviceObject() const
{
    return m_parent != nullptr ? m_parent->getDeviceTexture() != 0 : m_deviceTexture != 0;
}

// A face hands out the address of the cube's handle, so all faces of a cube share one device
// texture.
uint32_t* PCDX8Texture2D::getDeviceTextureAddress()
{
    return m_parent != nullptr ? m_parent->getDeviceTextureAddress() : &m_deviceTexture;
}

// Picks how many of the largest levels to skip, from the manager's distance factor. Returns the
// new skip, or -1 if nothing changes. Requests between two decisions are folded into their
// minimum, so the nearest use, which needs the most detail, wins.
int32_t PCDX8Texture2D::updateLod()
{
    IRendererImpl* owner = m_manager != nullptr ? m_manager->getRenderer() : nullptr;
    if (owner == nullptr)
        return -1;
    const float factor = m_manager->getCurrentDistanceFactor();
    // A negative factor turns skipping off. The full texture comes back at once, without waiting
    // for the next decision frame.
    if (factor < 0.0f) {
        if (m_currentSkip != 0) {
            m_currentSkip = 0;
            return 0;
        }
        return -1;
    }
    const int32_t last = int32_t(m_numLods) - 1;
    // With 9 levels, last is 8, so a factor of 0.5 requests skip 4. Factors above 1 are held at
    // the last level.
    const int32_t requested = factor <= 1.0f ? int32_t(factor * float(last)) : last;
    m_minimumRequested = int16_t(std::min<int32_t>(m_minimumRequested, requested));
    const uint32_t frame = uint32_t(owner->getFrameNumber());
    if (frame < m_nextDecisionFrame)
        return -1;
    // After a decision at frame 100, calls up to frame 129 only lower the minimum, which keeps the
    // skip from flickering.
    m_nextDecisionFrame = frame + 30;
    if (m_minimumRequested == m_currentSkip) {
        m_minimumRequested = 100;
        return -1;
    }
    // At least five levels must remain: of 9 levels, skip 4 leaves 5 and is taken, while skip 5
    // leaves 4 and is refused.
    if (int32_t(m_numLods) - m_minimumRequested < 5)
        return -1;
    m_currentSkip = m_minimumRequested;
    m_minimumRequested = 100;
    return m_currentSkip;
}

// Gives the caller memory for one whole level in the format asked for; area must be null, as
// partial locks are not supported. The pointer stays valid until the matching unlock(). If the
// device holds another format, the caller gets a staging buffer and the conversion happens here
// for reads and in unlock() for writes.
bool PCDX8Texture2D::lock(const void* area, int32_t format, int32_t level, TextureLock& lock, int32_t mode)
{
    if (area != nullptr) {
        DebugMessage(DTAssert, c_dx8TexturesSource, __LINE__, "lockArea==0");
        return false;
    }
    if (!m_valid || level < 0)
        return false;
    // A level already locked returns the same memory and counts the nesting, so each lock needs
    // its own unlock. The format and mode of the inner call are not looked at; those of the
    // outermost lock apply.
    if (size_t(level) < m_locks.size()) {
        LockRecord& held = m_locks[size_t(level)];
        if (!held.staging.empty()) {
            lock.data = held.staging.data();
            lock.pitch = held.stagingPitch;
            ++held.nested;
            return true;
        }
        if (held.deviceLocked) {
            lock.data = held.device.data();
            lock.pitch = held.devicePitch;
            ++held.nested;
            return true;
        }
    }
    m_lockFormat = format;
    if (m_manager != nullptr)
        m_deviceFormat = m_manager->getDeviceFormat(m_format);
    TextureLock deviceLock;
    if (!lockDeviceLevel(uint32_t(level), deviceLock, mode))
        return false;
    const int32_t deviceEngineFormat = PCDX8TextureManager::fromD3DFormat(m_deviceFormat);
    // With equal formats the caller works directly in the device buffer and staging stays empty,
    // which is how unlock() knows there is nothing to convert.
    if (format == deviceEngineFormat) {
        lock = deviceLock;
        return true;
    }
    // The index is valid because lockDeviceLevel() has checked the level and sized m_locks to the
    // level count.
    LockRecord& record = m_locks[size_t(level)];
    ITextureConverter* converter = m_manager->getConverter();
    if ((m_flags & TXFDynamic) != 0 && record.nested != 0) {
        DebugMessage(DTWarning, c_dx8TexturesSource, __LINE__)
            << "dynamic texture update not supported if conversion needed between formats.";
        unlockDeviceLevel(uint32_t(level));
        return false;
    }
    // This direction is needed for writing back. A read lock checks the opposite one as well, so
    // it needs both.
    if (converter == nullptr || !converter->canConvert(format, deviceEngineFormat)) {
        DebugMessage(DTDebug, c_dx8TexturesSource, __LINE__)
            << "PCDX8Texture2D: Conversion from " << PCDX8TextureManager::getFormatName(format) << " to "
            << PCDX8TextureManager::getFormatName(deviceEngineFormat) << " was not supported by texture converter";
        unlockDeviceLevel(uint32_t(level));
        return false;
    }
    uint32_t width = levelWidth(uint32_t(level)), height = levelHeight(uint32_t(level));
    // A compressed level has at least one 4 x 4 block, so a 2 x 1 level is laid out as 4 x 4.
    if (isCompressedFormat(format)) {
        width = std::max(width, 4u);
        height = std::max(height, 4u);
    }
    const uint32_t bits = bitsOf(format);
    if (bits == 0) {
        unlockDeviceLevel(uint32_t(level));
        return false;
    }
    // The pitch counts bytes per row of texels, also for compressed formats, not bytes per row of
    // blocks.
    record.stagingPitch = int32_t(width * bits / 8);
    record.stagingFormat = format;
    // Pitch times height falls short when a compressed side is not a multiple of 4. At 10 x 6 and
    // 4 bits the pitch is 5, which gives 30 bytes, but the blocks need 48, so the larger value is
    // used.
    record.staging.assign(std::max<size_t>(size_t(record.stagingPitch) * height,
                                           size_t(levelBytes(format, width, height))),
                          0);
    // Only TLRead fills the staging buffer from the device. In other modes it starts as zeros and
    // is converted back as a whole, so the caller has to write the complete level.
    if (mode == TLRead) {
        if (!converter->canConvert(deviceEngineFormat, format)) {
            DebugMessage(DTWarning, c_dx8TexturesSource, __LINE__)
                << "Unable to return readable texture format. SrcFmt: " << textureFormatName(format)
                << " DstFmt: " << textureFormatName(deviceEngineFormat);
            record.staging.clear();
            unlockDeviceLevel(uint32_t(level));
            return false;
        }
        TextureConversion job;
        job.width = int32_t(levelWidth(uint32_t(level)));
        job.height = int32_t(levelHeight(uint32_t(level)));
        job.sourceFormat = deviceEngineFormat;
        job.sourcePitch = record.devicePitch;
        job.sourceData = record.device.data();
        job.destFormat = format;
        job.destPitch = record.stagingPitch;
        job.destData = record.staging.data();
        converter->convert(job);
    }
    lock.data = record.staging.data();
    lock.pitch = record.stagingPitch;
    return true;
}

// Ends one lock. Only the outermost unlock converts, uploads and marks the level as written; inner
// ones just lower the count.
bool PCDX8Texture2D::unlock(int32_t level)
{
    if (level < 0 || uint32_t(level) >= m_numLods || size_t(level) >= m_locks.size()) {
        DebugMessage(DTAssert, c_dx8TexturesSource, __LINE__, "lodLevel < m_unNumLods");
        return false;
    }
    LockRecord& record = m_locks[size_t(level)];
    if (!record.deviceLocked && record.staging.empty())
        return false;
    if (!record.staging.empty() && record.nested == 0) {
        // The device texture may have been released between lock and unlock. There is then no
        // target to convert for, so the staged texels are dropped.
        if (!hasDeviceObject() || m_manager == nullptr) {
            record.staging.clear();
            return false;
        }
        // The staged texels go back into the device buffer, which unlockDeviceLevel() then
        // uploads, so the conversion has to come first. A read lock changed nothing and skips it.
        if (record.deviceMode != TLRead) {
            TextureConversion job;
            job.width = int32_t(levelWidth(uint32_t(level)));
            job.height = int32_t(levelHeight(uint32_t(level)));
            job.sourceFormat = record.stagingFormat;
            job.sourcePitch = record.stagingPitch;
            job.sourceData = record.staging.data();
            job.destFormat = PCDX8TextureManager::fromD3DFormat(m_deviceFormat);
            job.destPitch = record.devicePitch;
            job.destData = record.device.data();
            m_manager->getConverter()->convert(job);
        }
        // A non-empty staging buffer marks a converted lock as held, so it must be emptied here or
        // the next lock() would take the level for still locked.
        record.staging.clear();
        record.staging.shrink_to_fit();
    }
    if (record.nested > 0) {
        --record.nested;
        return true;
    }
    if (!unlockDeviceLevel(uint32_t(level)))
        return false;
    record.written = true;
    // The size check keeps a texture from counting as complete when the level count has changed
    // since the records were made.
    const bool allWritten =
        std::all_of(m_locks.begin(), m_locks.end(), [](const LockRecord& r) { return r.written; }) &&
        m_locks.size() == m_numLods;
    // Writing the last outstanding level saves the texture. The written marks stay set, so each
    // later TLWrite unlock saves it again.
    if (allWritten && io::cacheManager != nullptr && record.deviceMode == TLWrite)
        save();
    return true;
}

// Provides a buffer in the device format and creates the device texture if it is missing. lock()
// builds on it, while serialise() and finishLoad() call it directly to move device bytes without
// conversion.
bool PCDX8Texture2D::lockDeviceLevel(uint32_t level, TextureLock& lock, int32_t mode)
{
    if (m_manager == nullptr || level >= 16)
        return false;
    if (m_parent != nullptr) {
        if (!m_parent->ensureDeviceTexture())
            return false;
    } else if (m_deviceTexture == 0 && !m_manager->createNativeTexture2D(this)) {
        return false;
    }
    // Without its copy (the device makes none) a dynamic texture locks the
    // device texture itself.
    if (m_parent == nullptr && (m_flags & TXFDynamic) != 0 && m_sourceTexture == 0)
        m_manager->createSourceTexture(this);
    if (level >= m_numLods)
        return false;
    // Records are made for all levels at once, so unlock() can tell whether any of them is still
    // unwritten.
    if (m_locks.size() < m_numLods)
        m_locks.resize(m_numLods);
    LockRecord& record = m_locks[level];
    const int32_t engineFormat = PCDX8TextureManager::fromD3DFormat(m_deviceFormat);
    const uint32_t width = levelWidth(level), height = levelHeight(level);
    record.devicePitch = int32_t(width * m_deviceBits / 8);
    record.device.assign(std::max<size_t>(levelBytes(engineFormat, width, height),
                                          size_t(record.devicePitch) * height),
                         0);
    // The device keeps no copy the engine can write into: a read fetches it,
    // from the source texture where there is one. A render target holds
    // what the device drew into it from the start, though no lock ever
    // wrote it.
    if (mode != TLWrite && (m_sourceTexture != 0 || record.written || (m_flags & TXFRenderTarget) != 0)) {
        // For a face this is the cube's texture, and m_faceIndex in the call below selects the
        // side.
        const uint32_t texture = m_sourceTexture != 0 ? m_sourceTexture
                                 : m_parent != nullptr ? m_parent->getDeviceTexture()
                                                       : m_deviceTexture;
        // The pitch can round down to 0 on the smallest levels: one texel at 4 bits gives 4 / 8 =
        // 0. The device call gets at least 1.
        if (!m_manager->getDevice()->readTextureLevel(texture, m_faceIndex, level, record.device.data(),
                                                      uint32_t(std::max(record.devicePitch, 1)))) {
            DebugMessage(DTDebug, c_dx8TexturesSource, __LINE__) << "reading texture level " << level << " failed";
            record.device.clear();
            return false;
        }
    }
    record.deviceLocked = true;
    // The mode is kept for the unlock, which decides by it whether to upload. serialise() changes
    // it in between.
    record.deviceMode = mode;
    lock.data = record.device.data();
    lock.pitch = record.devicePitch;
    return true;
}

// Uploads the buffer unless the lock was for reading, then frees it. The write goes to the source
// texture where there is one, otherwise directly to the device texture.
bool PCDX8Texture2D::unlockDeviceLevel(uint32_t level)
{
    if (level >= m_locks.size() || !m_locks[level].deviceLocked)
        return false;
    LockRecord& record = m_locks[level];
    // The lock ends here whatever happens to the upload: on failure the result is false, but the
    // level can be locked again and its buffer is freed.
    record.deviceLocked = false;
    bool result = true;
    const uint32_t texture = m_parent != nullptr ? m_parent->getDeviceTexture() : m_deviceTexture;
    const uint32_t written = m_sourceTexture != 0 ? m_sourceTexture : texture;
    if (record.deviceMode != TLRead && written != 0 && m_manager != nullptr &&
        !m_manager->getDevice()->writeTextureLevel(written, m_faceIndex, level, record.device.data(),
                                                   uint32_t(std::max(record.devicePitch, 1)))) {
        DebugMessage(DTDebug, c_dx8TexturesSource, __LINE__) << "uploading texture level " << level << " failed";
        result = false;
    }
    // Every unlock brings the device texture up to its copy: after a device
    // reset even a read gives the new device texture its levels back.
    if ((record.deviceMode != TLRead || m_sourceTexture != 0) && (texture == 0 || m_manager == nullptr)) {
        DebugMessage(DTDebug, c_dx8TexturesSource, __LINE__)
            << "No destination texture exists for dynamic texture update().";
        result = false;
    } else if (m_sourceTexture != 0 && result && !m_manager->updateTexture(m_sourceTexture, texture)) {
        result = false;
    }
    record.device.clear();
    record.device.shrink_to_fit();
    record.devicePitch = 0;
    return result;
}

// Writes all levels to the cache file, replacing nothing on the device. Faces and textures without
// caching return false.
bool PCDX8Texture2D::save()
{
    if (!m_cachingEnabled || io::cacheManager == nullptr || m_parent != nullptr)
        return false;
    INonlinearStream* stream = io::cacheManager->createCacheFile(m_name);
    if (stream == nullptr)
        return false;
    bool saved = serialise(stream, false);
    // The stream is released before a failed file is deleted.
    stream->release();
    // Half a file would pass the header check and reload short.
    if (!saved)
        io::cacheManager->deleteCacheFile(m_name);
    return saved;
}

bool PCDX8Texture2D::canLoad()
{
    return m_valid && m_parent == nullptr && m_manager != nullptr && m_cachingEnabled && io::cacheManager != nullptr &&
           io::cacheManager->cacheFileExists(m_name);
}

// Starts reading the levels back from the cache file. The header must have the same six words in
// the same order as serialise() writes, since start() compares all of them. A non-null request has
// to come back through finishLoad().
IAsyncRequest* PCDX8Texture2D::startLoad()
{
    if (!canLoad())
        return nullptr;
    const int32_t format = PCDX8TextureManager::fromD3DFormat(m_deviceFormat);
    const int32_t header[6] = {int32_t(ITexture2D::c_iid), int32_t(m_width), int32_t(m_height),
                               int32_t(m_numLods),         format,            int32_t(m_flags)};
    // The sum is 64 bits wide so that the check below can catch totals the 32-bit read length
    // cannot hold. Compressed levels of 8 x 8 and 4 x 4 at 4 bits give 32 + 8 = 40 bytes.
    uint64_t bytes = 0;
    for (uint32_t level = 0; level < m_numLods; ++level)
        bytes += levelBytes(format, levelWidth(level), levelHeight(level));
    if (bytes == 0 || bytes > UINT32_MAX)
        return nullptr;
    return m_load.start(m_name, header, 6, uint32_t(bytes));
}

// Takes the loaded bytes and uploads them level by level, creating the device texture with the
// first lock. An incomplete load uploads nothing.
void PCDX8Texture2D::finishLoad(IAsyncRequest* request)
{
    const std::vector<uint8_t> bytes = m_load.finish(request);
    if (bytes.empty() || m_manager == nullptr) {
        DebugMessage(DTDebug, c_dx8TexturesSource, __LINE__) << "Failed to load texture \"" << m_name << "\" from its cache";
        return;
    }
    const int32_t format = PCDX8TextureManager::fromD3DFormat(m_deviceFormat);
    size_t offset = 0;
    for (uint32_t level = 0; level < m_numLods; ++level) {
        const uint32_t size = levelBytes(format, levelWidth(level), levelHeight(level));
        TextureLock lock;
        // The bounds check stops the copy if the levels now need more bytes than were loaded.
        if (offset + size > bytes.size() || !lockDeviceLevel(level, lock, TLWrite))
            return;
        // The file holds the levels back to back, largest first and without padding, so the offset
        // grows by exactly levelBytes().
        std::memcpy(lock.data, bytes.data() + offset, size);
        offset += size;
        if (!unlockDeviceLevel(level))
            return;
        // Marking the level lets later reads fetch it from the device instead of getting a zeroed
        // buffer.
        m_locks[level].written = true;
    }
}

// Frees the device texture when the cache file can restore it. A locked level prevents this,
// because clearing the records would free the buffer its caller still uses.
bool PCDX8Texture2D::unload()
{
    // Only what the cache file holds whole may go: texels never written
    // there would be lost.
    if (!canLoad() || m_deviceTexture == 0 ||
        std::any_of(m_locks.begin(), m_locks.end(), [](const LockRecord& r) { return r.deviceLocked; }))
        return false;
    releaseNativeTexture();
    m_locks.clear(); // the levels come back written by the reload
    return true;
}

// Writes the header and all levels, or reads the levels only. For reading, the stream must already
// stand behind the header.
bool PCDX8Texture2D::serialise(IStream* stream, bool read)
{
    const int32_t format = PCDX8TextureManager::fromD3DFormat(m_deviceFormat);
    int32_t header[6] = {int32_t(ITexture2D::c_iid), int32_t(m_width), int32_t(m_height),
                         int32_t(m_numLods),         format,            int32_t(m_flags)};
    if (!read && stream->write(header, sizeof header) != sizeof header)
        return false;
    // Levels go through the device lock without conversion.
    for (uint32_t level = 0; level < m_numLods; ++level) {
        TextureLock lock;
        // TLReadWriteRaw makes lockDeviceLevel() fetch the present contents, which TLWrite would
        // not do.
        if (!lockDeviceLevel(level, lock, read ? TLWrite : TLReadWriteRaw))
            return false;
        const uint32_t bytes = levelBytes(format, levelWidth(level), levelHeight(level));
        const uint32_t moved = read ? stream->read(lock.data, bytes) : stream->write(lock.data, bytes);
        if (!read)
            m_locks[level].deviceMode = TLRead; // nothing to send back
        // The unlock comes before the byte count is checked, so a failed transfer does not leave
        // the level locked.
        bool unlocked = unlockDeviceLevel(level);
        if (moved != bytes || !unlocked)
            return false;
        m_locks[level].written = true;
    }
    return true;
}

// The manager must not be null, as it is asked for the device format here. The device texture
// itself waits for ensureDeviceTexture().
PCDX8TextureCube::PCDX8TextureCube(PCDX8TextureManager* manager, uint32_t edge, uint32_t levels, int32_t format,
                                   uint32_t flags, const std::string& name)
    : m_manager(manager), m_format(format), m_flags(flags), m_numLods(levels), m_edge(edge), m_name(name)
{
    m_deviceFormat = manager->getDeviceFormat(format);
    const uint32_t bits = bitsOf(PCDX8TextureManager::fromD3DFormat(m_deviceFormat));
    // Six faces of the top level: an edge of 64 at 16 bits gives 64 * 64 * 2 * 6 = 49152 bytes.
    m_deviceSize = uint32_t(uint64_t(edge) * edge * bits / 8 * 6);
}

// The cube leaves the manager's list first and lets go of its faces before the texture they draw
// on is released.
PCDX8TextureCube::~PCDX8TextureCube()
{
    if (m_manager != nullptr)
        m_manager->removeTextureCube(this);
    for (RefPtr<PCDX8Texture2D>& face : m_faces)
        face = RefPtr<PCDX8Texture2D>();
    releaseNativeTexture();
}

// Passes the detachment on to the faces, so that a face still held elsewhere refuses locks instead
// of reaching for the manager.
void PCDX8TextureCube::detach()
{
    m_cubeTexture = 0;
    m_manager = nullptr;
    for (RefPtr<PCDX8Texture2D>& face : m_faces)
        if (face)
            face->detach();
}

ITexture2D* PCDX8TextureCube::getFace(int32_t index)
{
    if (index < 0 || index >= 6)
        return nullptr;
    // The device texture is created before the slot is read. The returned pointer carries no
    // reference of its own, and it is null if the slot is empty.
    ensureDeviceTexture();
    return m_faces[index].get();
}

void PCDX8TextureCube::setFace(int32_t index, ITexture2D* face)
{
    if (face == nullptr || index < 0 || index >= 6) {
        DebugMessage(DTDebug, c_dx8TexturesSource, __LINE__) << "PCDX8TextureCube: face not set...NULL pointer.";
        return;
    }
    // Only this renderer's own texture class fits a slot; a face of another class is ignored and
    // the slot keeps what it had.
    auto* own = dynamic_cast<PCDX8Texture2D*>(face);
    if (own == nullptr)
        return;
    own->addRef();
    m_faces[index] = RefPtr<PCDX8Texture2D>(own);
}

// Creates the cube's texture on first need, for getFace() and for level locks of the faces. A
// detached cube without a handle returns false.
bool PCDX8TextureCube::ensureDeviceTexture()
{
    if (m_cubeTexture != 0)
        return true;
    return m_manager != nullptr && m_manager->createNativeTextureCube(this);
}

void PCDX8TextureCube::releaseNativeTexture() { PCDX8TextureManager::releaseCounted(m_manager, m_cubeTexture); }

} // namespace tovi::kov2::rend
