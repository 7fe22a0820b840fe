/*
 * The texture manager, the singleton rend::textureManager: the one place
 * where textures are named, found, loaded, held, reloaded and dropped. A
 * texture's name is its file name without extension with "/" separators;
 * the manager keeps one texture per name, so a second request returns the
 * same object with one more reference:
 *
 *     ITexture* tex = textureManager->getTexture("texture/tanks/m1.dds");
 *     ... tex->release();
 *
 * It reads no file format itself: texture handlers, one per file type
 * (found by extension, upper case: "TGA", "DDS", "RCM", "BMP", "RTX",
 * "BIK"), describe and fill the textures the renderer creates. A missing
 * texture falls back to "texture/defaultTexture". While disabled (a
 * dedicated server) the manager loads nothing and touches no precache file.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"

namespace tovi::kov2::rend {

class ITexture;
class IScaleFilter;
class ITextureDesc;
}

namespace tovi::kov2 {
class IStream;
}

namespace tovi::kov2::rend {

// One handler per file type; its access interface (by stream, by file name,
// or making its own textures) comes after these slots.
class ITextureHandler : public IBase {
public:
    static constexpr uint32_t c_iid = 500009;

    // A fixed upper-case extension, e.g. "TGA".
    virtual const std::string& getExtension() = 0;
    virtual bool canLoad() = 0;
    virtual bool canSave() = 0;

protected:
    ~ITextureHandler() = default;
};

// A handler that reads and writes through streams (every file handler of
// the engine). A description carries one reference for the caller.
class ITextureStreamHandler : public ITextureHandler {
public:
    static constexpr uint32_t c_iid = 500012;
    using ParentInterface = ITextureHandler;

    virtual bool load(IStream* stream, ITexture* texture) = 0;
    virtual bool save(IStream* stream, ITexture* texture) = 0;
    virtual ITextureDesc* getInfo(IStream* stream) = 0;

protected:
    ~ITextureStreamHandler() = default;
};

// A handler that opens files itself by name.
class ITextureFileHandler : public ITextureHandler {
public:
    static constexpr uint32_t c_iid = 500011;
    using ParentInterface = ITextureHandler;

    virtual bool load(const std::string& fileName, ITexture* texture) = 0;
    virtual bool save(const std::string& fileName, ITexture* texture) = 0;
    virtual ITextureDesc* getInfo(const std::string& fileName) = 0;

protected:
    ~ITextureFileHandler() = default;
};

// A handler that makes its own textures (films).
class ITextureMakingHandler : public ITextureHandler {
public:
    static constexpr uint32_t c_iid = 500010;
    using ParentInterface = ITextureHandler;

    virtual ITexture* createTexture(const std::string& fileName) = 0;
    virtual ITextureDesc* getInfo(const std::string& fileName) = 0;

protected:
    ~ITextureMakingHandler() = default;
};

class ITextureManager : public IBase {
public:
    static constexpr uint32_t c_iid = 500018;

    // Fills an existing texture from a file.
    virtual bool loadInto(const std::string& fileName, ITexture* texture) = 0;
    // The caller owns one reference; null when disabled or nothing loads.
    virtual ITexture* getTexture(const std::string& fileName) = 0;
    virtual bool save(const std::string& fileName, ITexture* texture) = 0;
    // Describes a file without loading it.
    virtual ITextureDesc* getInfo(const std::string& fileName) = 0;
    virtual bool reload(const std::string& name) = 0;
    virtual bool reloadTexture(ITexture* texture) = 0;
    // Reloads every texture with the settings it was loaded with.
    virtual void reloadAll() = 0;
    virtual void unload(const std::string& name) = 0;
    virtual void unloadAll() = 0;
    // Whether a file of the name exists with any registered extension.
    virtual bool exists(const std::string& name) = 0;
    virtual bool getName(ITexture* texture, std::string& name) = 0;
    virtual void addHandler(ITextureHandler* handler) = 0;
    virtual void removeHandler(ITextureHandler* handler) = 0;
    // First handler of that extension, ignoring case; no reference added.
    virtual ITextureHandler* findHandler(const std::string& extension) = 0;
    virtual void setSkipMipmaps(int32_t levels) = 0;
    // The effective skip level.
    virtual int32_t getSkipMipmaps() = 0;
    virtual void setSkipMipmapsOverride(int32_t levels) = 0;
    virtual int32_t getSkipMipmapsOverride() = 0;
    virtual void setMipmaps(bool mipmaps) = 0;
    virtual bool getMipmaps() = 0;
    virtual void setMipmapFilter(IScaleFilter* filter) = 0;
    // No reference added.
    virtual IScaleFilter* getMipmapFilter() = 0;
    virtual void setNonPow2Mode(int32_t mode) = 0;
    virtual int32_t getNonPow2Mode() = 0;
    virtual void writePrecache() = 0;
    virtual void readPrecache() = 0;
    // Both ignored while the alternative paths are locked.
    virtual void setAlternativePath(const std::string& folder) = 0;
    virtual void addAlternativePath(const std::string& folder) = 0;
    virtual const std::vector<std::string>& getAlternativePaths() = 0;
    virtual void setAlternativePathLock(bool locked) = 0;
    virtual void preloadAll() = 0;
    // Put in front of "texturePreCache.dat".
    virtual void setPrecacheFolder(const std::string& folder) = 0;
    virtual bool getDisabled() = 0;
    virtual void setDisabled(bool disabled) = 0;
    virtual void setFormatOverride(int32_t format, int32_t replacement) = 0;
    // False when the format has no override.
    virtual bool getFormatOverride(int32_t format, int32_t& replacement) = 0;
    virtual void clearFormatOverrides() = 0;
    // Both return the previous value.
    virtual bool setSkippingAllowed(bool allowed) = 0;
    virtual bool setRecordFlags(bool record) = 0;
    // getTexture and release the result.
    virtual void preload(const std::string& fileName) = 0;

protected:
    ~ITextureManager() = default;
};

// The singleton "TextureManager".
extern ITextureManager* textureManager;
// The level loader's content check: while set, texture loads are logged
// (and the readers feed the content checksum).
extern bool textureContentCheck;
// The content checksum of the texture data read while the check is on (the
// DDS reader adds the last level of each file).
extern uint32_t textureContentCrc;

} // namespace tovi::kov2::rend
