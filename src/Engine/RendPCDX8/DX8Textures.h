/*
 * Device textures: the texture manager of a renderer with a device
 * (`PCDX8TextureManager`) and the textures it makes: 2D textures (also the
 * faces of cube textures), cube, volume and depth textures. The renderer
 * owns the manager and forwards every texture creation to it; the manager
 * maps each engine TextureFormat onto a format the device offers (with
 * fallbacks), creates device objects lazily and keeps the texture lists,
 * the memory total and the statistics report.
 *
 * A texture keeps each locked level in a buffer of the device format and
 * sends it to the device at unlock; a lock in another format gets a staging
 * buffer that the texture converter turns into the device format at unlock.
 *
 *     ITexture2D* t = manager.createTexture2D(64, 64, 0, TF_ARGB_8888, 0, "name", nullptr);
 *     TextureLock lock;
 *     if (t->lock(nullptr, TF_RGB_888, 0, lock, TLWrite)) { ...; t->unlock(0); }
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoResource/IResourceManager.h"
#include "Engine/Rend/IDeviceTexture.h"
#include "Engine/Rend/ITexture.h"

namespace tovi::platform {
class IGraphicsDevice;
}

namespace tovi::kov2 {
class IStream;
class IAsyncStream;
class IAsyncRequest;
}

namespace tovi::kov2::rend {

class IRendererImpl;
class ITextureConverter;
class PCDX8TextureManager;
class PCDX8TextureCube;

// Creation flags the device textures read.
enum DX8TextureFlags : uint32_t {
    TXFDynamic = 2,
    TXFSystemMemory = 4,
    TXFRenderTarget = 8,
    TXFDepthStencil = 16,
    TXFCreateNow = 64,
};

// A reload from a texture's cache file: the header is read and checked at
// once, the levels' bytes after it in one asynchronous transfer.
class TextureCacheLoad {
public:
    TextureCacheLoad() = default;
    TextureCacheLoad(const TextureCacheLoad&) = delete;
    TextureCacheLoad& operator=(const TextureCacheLoad&) = delete;
    ~TextureCacheLoad() { cancel(); }
    // Null when the file is missing, its header differs from the one given
    // in any word, or the transfer does not start.
    IAsyncRequest* start(const std::string& name, const int32_t* header, uint32_t words, uint32_t bytes);
    // The levels' bytes when the request brought them whole; else empty.
    std::vector<uint8_t> finish(IAsyncRequest* request);
    // Waits for a transfer still running into the buffer, then lets go.
    void cancel();

private:
    IAsyncStream* m_stream = nullptr;
    IAsyncRequest* m_request = nullptr;
    std::vector<uint8_t> m_bytes;
};

// The resource manager a named texture registered with (kept, so it leaves
// the same one), and the registration's two ends.
struct TextureRegistration {
    void add(IResource* resource, const std::string& name);
    void remove(IResource* resource);
    void touch(IResource* resource, float priority) const;
    RefPtr<IResourceManager> manager;
};

// A 2D texture, or one face of a cube texture. A named one (not a face)
// registers with the resource manager, which may unload it once its cache
// file exists and reload it from there.
class PCDX8Texture2D final : public RefCounted<ITexture2D, IDeviceTexture, IResource> {
public:
    PCDX8Texture2D(PCDX8TextureManager* manager, uint32_t width, uint32_t height, uint32_t levels, int32_t format,
                   uint32_t flags, const std::string& name);
    // Face index of a cube texture.
    PCDX8Texture2D(PCDX8TextureCube* cube, uint32_t index);

    uint32_t getKind() override { return ITexture2D::c_iid; }
    int32_t getFormat() override { return m_format; }
    uint32_t getFlags() override { return m_flags; }
    int32_t getUserValue() override { return m_userValue; }
    void setUserValue(int32_t value) override { m_userValue = value; }
    int32_t getMipLevels() override { return int32_t(m_numLods); }
    int32_t updateLod() override;
    bool lock(const void* area, int32_t format, int32_t level, TextureLock& lock, int32_t mode) override;
    bool unlock(int32_t level) override;
    uint32_t getWidth() override { return m_width; }
    uint32_t getHeight() override { return m_height; }
    uint32_t getBitsPerPixel() override { return m_engineBits; }
    uint32_t* getDeviceTextureAddress() override;

    // Device side.
    bool lockDeviceLevel(uint32_t level, TextureLock& lock, int32_t mode);
    bool unlockDeviceLevel(uint32_t level);
    void reinit(uint32_t width, uint32_t height, uint32_t levels, int32_t format, uint32_t flags);
    void setMipCount(uint32_t count);
    uint32_t getDeviceMemorySize() const { return m_deviceSize; }
    int32_t getDeviceFormat() const { return m_deviceFormat; }
    uint32_t getDeviceTexture() const { return m_deviceTexture; }
    void setDeviceTexture(uint32_t texture);
    void releaseNativeTexture();
    // A dynamic texture's system-memory copy: its locks go there, and each
    // unlock copies it into the device texture, so its levels outlive a
    // device reset. 0 for none.
    uint32_t getSourceTexture() const { return m_sourceTexture; }
    void setSourceTexture(uint32_t texture);
    void releaseSourceTexture();
    bool isFace() const { return m_parent != nullptr; }
    // False without a device object (a face asks its cube).
    bool hasDeviceObject() const;
    // How urgently the texture is wanted, for the resource manager; a face
    // hands on nothing.
    void touch(float priority) { m_registration.touch(this, priority); }

    // The resource manager's side.
    IAsyncRequest* startLoad() override;
    void finishLoad(IAsyncRequest* request) override;
    bool unload() override;
    std::string getName() override { return m_name; }
    uint32_t getSize() override { return m_engineSize; }
    bool canLoad() override;
    bool isLost() override { return !hasDeviceObject(); }
    // Writes the cache file; false when caching is off or the write fails.
    bool save();
    // Reads (read true) or writes the header and every level.
    bool serialise(IStream* stream, bool read);
    // The manager goes away first: no device calls from here on.
    void detach();

private:
    ~PCDX8Texture2D() override;

    struct LockRecord {
        std::vector<uint8_t> device; // the level in the device format
        int32_t devicePitch = 0;
        bool deviceLocked = false;
        int32_t deviceMode = TLWrite;
        std::vector<uint8_t> staging; // the level in the lock format
        int32_t stagingPitch = 0;
        int32_t stagingFormat = TF_NOT_SUPPORTED;
        int32_t nested = 0;
        bool written = false;
    };
    void computeSizes();
    void validateCache();
    uint32_t levelWidth(uint32_t level) const { return m_width >> level != 0 ? m_width >> level : 1; }
    uint32_t levelHeight(uint32_t level) const { return m_height >> level != 0 ? m_height >> level : 1; }

    PCDX8TextureManager* m_manager;
    PCDX8TextureCube* m_parent = nullptr;
    uint32_t m_faceIndex = 0;
    uint32_t m_deviceTexture = 0;
    uint32_t m_sourceTexture = 0;
    int32_t m_format = TF_NOT_SUPPORTED;
    int32_t m_lockFormat = TF_NOT_SUPPORTED;
    int32_t m_deviceFormat = 0;
    uint32_t m_flags = 0;
    int32_t m_userValue = 0;
    uint32_t m_numLods = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_deviceBits = 0;
    uint32_t m_engineBits = 0;
    uint32_t m_engineSize = 0;
    uint32_t m_deviceSize = 0;
    int16_t m_currentSkip = 0;
    int16_t m_minimumRequested = 100;
    uint32_t m_nextDecisionFrame = 0;
    bool m_valid = true;
    bool m_cachingEnabled = false;
    std::string m_name;
    std::vector<LockRecord> m_locks;
    TextureRegistration m_registration;
    TextureCacheLoad m_load;
};

class PCDX8TextureCube final : public RefCounted<ITextureCube, IDeviceTexture> {
public:
    PCDX8TextureCube(PCDX8TextureManager* manager, uint32_t edge, uint32_t levels, int32_t format, uint32_t flags,
                     const std::string& name);

    uint32_t getKind() override { return ITextureCube::c_iid; }
    int32_t getFormat() override { return m_format; }
    uint32_t getFlags() override { return m_flags; }
    int32_t getUserValue() override { return m_userValue; }
    void setUserValue(int32_t value) override { m_userValue = value; }
    int32_t getMipLevels() override { return int32_t(m_numLods); }
    int32_t updateLod() override { return -1; }
    ITexture2D* getFace(int32_t index) override;
    uint32_t getSize() override { return m_edge; }
    void setFace(int32_t index, ITexture2D* face) override;
    uint32_t* getDeviceTextureAddress() override { return &m_cubeTexture; }

    PCDX8TextureManager* getManager() const { return m_manager; }
    // Creates the device cube when there is none; false when that fails.
    bool ensureDeviceTexture();
    uint32_t getDeviceTexture() const { return m_cubeTexture; }
    void setDeviceTexture(uint32_t texture) { m_cubeTexture = texture; }
    void releaseNativeTexture();
    void setMipCount(uint32_t count) { m_numLods = count; }
    uint32_t getDeviceMemorySize() const { return m_deviceSize; }
    int32_t getDeviceFormat() const { return m_deviceFormat; }
    const std::string& getName() const { return m_name; }
    void detach();

private:
    ~PCDX8TextureCube() override;

    PCDX8TextureManager* m_manager;
    uint32_t m_cubeTexture = 0;
    RefPtr<PCDX8Texture2D> m_faces[6];
    int32_t m_format;
    uint32_t m_flags;
    int32_t m_userValue = 0;
    uint32_t m_numLods;
    uint32_t m_edge;
    uint32_t m_deviceSize = 0;
    int32_t m_deviceFormat = 0;
    std::string m_name;
};

// A volume texture; a named one is cached and registered like a 2D texture.
class PCDX8Texture3D final : public RefCounted<ITextureVolume, IDeviceTexture, IResource> {
public:
    PCDX8Texture3D(PCDX8TextureManager* manager, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                   int32_t format, uint32_t flags, const std::string& name);

    uint32_t getKind() override { return ITextureVolume::c_iid; }
    int32_t getFormat() override { return m_format; }
    uint32_t getFlags() override { return m_flags; }
    int32_t getUserValue() override { return m_userValue; }
    void setUserValue(int32_t value) override { m_userValue = value; }
    int32_t getMipLevels() override { return int32_t(m_numLods); }
    int32_t updateLod() override { return -1; }
    bool lock(const void* area, int32_t format, int32_t level, TextureLock& lock, int32_t mode) override;
    bool unlock(int32_t level) override;
    uint32_t getWidth() override { return m_width; }
    uint32_t getHeight() override { return m_height; }
    uint32_t getDepth() override { return m_depth; }
    uint32_t getBitsPerPixel() override { return m_engineBits; }
    uint32_t* getDeviceTextureAddress() override { return &m_volumeTexture; }

    uint32_t getDeviceMemorySize() const { return m_memorySize; }
    int32_t getDeviceFormat() const { return m_deviceFormat; }
    uint32_t getDeviceTexture() const { return m_volumeTexture; }
    void setDeviceTexture(uint32_t texture) { m_volumeTexture = texture; }
    void setMipCount(uint32_t count) { m_numLods = count; }
    void releaseNativeTexture();
    void detach();
    // Writes the cache file (the header of seven words, then every level);
    // false when caching is off or the write fails, and a file that failed
    // partway is deleted.
    bool save();
    bool serialise(IStream* stream, bool read);
    void touch(float priority) { m_registration.touch(this, priority); }

    // The resource manager's side.
    IAsyncRequest* startLoad() override;
    void finishLoad(IAsyncRequest* request) override;
    bool unload() override;
    std::string getName() override { return m_name; }
    uint32_t getSize() override { return m_memorySize; }
    bool canLoad() override;
    bool isLost() override { return m_volumeTexture == 0; }

private:
    ~PCDX8Texture3D() override;
    void validateCache();
    void header(int32_t* words) const;
    // Bytes of a level in the device format, as the cache file holds it.
    uint32_t levelBytes(uint32_t level) const;

    struct LockRecord {
        std::vector<uint8_t> staging;
        int32_t rowPitch = 0;
        int32_t slicePitch = 0;
        int32_t format = TF_NOT_SUPPORTED;
        int32_t nested = 0;
        bool written = false;
    };
    uint32_t levelSize(uint32_t size, uint32_t level) const { return size >> level != 0 ? size >> level : 1; }

    PCDX8TextureManager* m_manager;
    uint32_t m_volumeTexture = 0;
    int32_t m_format;
    int32_t m_deviceFormat = 0;
    uint32_t m_flags;
    int32_t m_userValue = 0;
    uint32_t m_numLods;
    uint32_t m_width, m_height, m_depth;
    uint32_t m_deviceBits = 0;
    uint32_t m_engineBits = 0;
    uint32_t m_memorySize = 0;
    bool m_valid = true;
    bool m_cachingEnabled = false;
    std::string m_name;
    std::vector<LockRecord> m_locks;
    TextureRegistration m_registration;
    TextureCacheLoad m_load;
};

// A depth buffer: the window's own (no device object, flags without 8) or
// a depth texture a render target draws with.
class PCDX8TextureDepth2D final : public RefCounted<ITexture2D, IDeviceTexture> {
public:
    PCDX8TextureDepth2D(PCDX8TextureManager* manager, uint32_t width, uint32_t height, int32_t format,
                        uint32_t multiSampleMode, uint32_t flags);

    uint32_t getKind() override { return ITexture2D::c_iid; }
    int32_t getFormat() override { return m_format; }
    uint32_t getFlags() override { return m_flags; }
    int32_t getUserValue() override { return 0; }
    void setUserValue(int32_t) override {}
    int32_t getMipLevels() override { return 1; }
    int32_t updateLod() override { return -1; }
    bool lock(const void* area, int32_t format, int32_t level, TextureLock& lock, int32_t mode) override;
    bool unlock(int32_t level) override;
    uint32_t getWidth() override { return m_width; }
    uint32_t getHeight() override { return m_height; }
    uint32_t getBitsPerPixel() override { return m_engineBits; }
    uint32_t* getDeviceTextureAddress() override { return &m_surface; }

    void reinit(uint32_t width, uint32_t height, int32_t format, uint32_t multiSampleMode, uint32_t flags);
    uint32_t getDeviceMemorySize() const { return m_memorySize; }
    int32_t getDeviceFormat() const { return m_deviceFormat; }
    uint32_t getSurface() const { return m_surface; }
    void setSurface(uint32_t surface) { m_surface = surface; }
    int32_t getMultiSampleType() const { return m_multiSampleType; }
    void releaseNativeTexture();
    void detach();

private:
    ~PCDX8TextureDepth2D() override;

    PCDX8TextureManager* m_manager;
    uint32_t m_surface = 0;
    int32_t m_format = TF_NOT_SUPPORTED;
    int32_t m_deviceFormat = 0;
    int32_t m_multiSampleType = 0;
    uint32_t m_flags = 0;
    uint32_t m_width = 0, m_height = 0;
    uint32_t m_engineBits = 0;
    uint32_t m_memorySize = 0;
    std::vector<uint8_t> m_lockBuffer;
    int32_t m_nested = 0;
    bool m_locked = false;
};

class PCDX8TextureManager {
public:
    // The renderer's device and its two texture options are read now: a
    // later change of the options takes effect with the next manager.
    explicit PCDX8TextureManager(IRendererImpl* owner);
    ~PCDX8TextureManager();
    PCDX8TextureManager(const PCDX8TextureManager&) = delete;
    PCDX8TextureManager& operator=(const PCDX8TextureManager&) = delete;

    // Format services.
    static int32_t toD3DFormat(int32_t format);
    static int32_t fromD3DFormat(int32_t deviceFormat);
    static const char* getFormatName(int32_t format);
    static bool isSameFormat(int32_t format, int32_t deviceFormat) { return format == fromD3DFormat(deviceFormat); }
    // The mapped device format, 0 when the format has none.
    int32_t getDeviceFormat(int32_t format) const;
    bool hasDeviceFormat(int32_t format) const;
    bool isFormatSupported(int32_t format, uint32_t flags) const;
    static int32_t toD3DMultiSampleType(uint32_t mode);
    static uint32_t fromD3DMultiSampleType(int32_t type);

    // Creations: one reference for the caller, or null.
    ITexture2D* createTexture2D(uint32_t width, uint32_t height, uint32_t levels, int32_t format, uint32_t flags,
                                const std::string& name, ITexture2D* reuse);
    ITextureVolume* createTexture3D(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, int32_t format,
                                    uint32_t flags, const std::string& name);
    ITextureCube* createTextureCube(uint32_t edge, uint32_t levels, int32_t format, uint32_t flags,
                                    const std::string& name);
    ITexture2D* createDepthTexture(uint32_t width, uint32_t height, int32_t format, uint32_t multiSampleMode,
                                   uint32_t flags, ITexture2D* reuse);
    // A cached 2D texture: its header and levels from the stream.
    ITexture2D* createTextureFromStream(IStream* stream, const std::string& name);

    // Device objects for a texture.
    bool createNativeTexture2D(PCDX8Texture2D* texture);
    // The system-memory copy of a dynamic 2D texture.
    bool createSourceTexture(PCDX8Texture2D* texture);
    // Copies a source texture into a device texture (the device's update).
    bool updateTexture(uint32_t source, uint32_t destination);
    bool createNativeTextureCube(PCDX8TextureCube* texture);
    bool createNativeTexture3D(PCDX8Texture3D* texture);
    bool createDepthSurface(PCDX8TextureDepth2D* texture);
    void preloadTexture(ITexture*) {}

    void removeTexture2D(PCDX8Texture2D* texture);
    void removeTexture3D(PCDX8Texture3D* texture);
    void removeTextureCube(PCDX8TextureCube* texture);
    void removeDepthTexture(PCDX8TextureDepth2D* texture);
    // At a device reset: dynamic 2D textures lose their device textures.
    void releaseDynamicTextures();

    static uint32_t getTextureMemoryTotal();
    static int32_t getTextureCount();
    static int32_t getDeviceTextureCount();
    // Adjusts the process-wide counters (the textures report their changes).
    static void addMemory(int64_t bytes);
    static void addDeviceTextures(int32_t count);
    // Gives a device texture back to the device; the render states forget
    // it first, as the device may hand its handle out again.
    void releaseDeviceTexture(uint32_t handle);
    // A texture's counted device object: given back (when the manager still
    // has a device), uncounted, and the handle cleared; nothing for 0.
    static void releaseCounted(PCDX8TextureManager* manager, uint32_t& handle);
    void logTextureStatistics();

    // The distance factor of the object being drawn (0-1; -1 between
    // objects), which the textures' mip-skip decision reads.
    void setCurrentDistanceFactor(float factor) { m_distanceFactor = factor; }
    float getCurrentDistanceFactor() const { return m_distanceFactor; }

    platform::IGraphicsDevice* getDevice() const { return m_device; }
    IRendererImpl* getRenderer() const { return m_renderer; }
    ITextureConverter* getConverter() const { return m_converter.get(); }
    // Replaces the converter the class registry gave (one reference added).
    void setConverter(ITextureConverter* converter);
    const std::vector<int32_t>& getSupportedFormats() const { return m_supportedFormats; }

private:
    void determineSupportedFormats();

    platform::IGraphicsDevice* m_device = nullptr;
    IRendererImpl* m_renderer;
    RefPtr<ITextureConverter> m_converter;
    bool m_only16Bit = false;
    bool m_compressedAllowed = true;
    float m_distanceFactor = -1.0f;
    std::vector<PCDX8Texture3D*> m_volumeTextures;
    std::vector<PCDX8TextureCube*> m_cubeTextures;
    std::vector<PCDX8TextureDepth2D*> m_depthTextures;
    int32_t m_formatMap[20] = {};
    std::vector<int32_t> m_supportedFormats;
    std::vector<PCDX8Texture2D*> m_textures2D;
};

} // namespace tovi::kov2::rend
