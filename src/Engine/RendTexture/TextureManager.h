/*
 * The standard texture manager ("tovi.kov2.rend.TextureManager.Standard"),
 * made as the singleton "TextureManager". It keeps loaded textures in a
 * name table (exact names), their precache flags (bit 0 mipmaps, bit 1
 * mipmap skipping allowed) and the settings each was loaded with, the
 * handlers in the order they were added, and the load settings.
 *
 * A name is looked up, then the texture cache is asked, then the file is
 * loaded with the handlers of the registered extensions in sorted order
 * ("BIK", "BMP", "DDS", "RCM", "RTX", "TGA"); the extension asked for is
 * only a hint. What fails falls back to "texture/defaultTexture".
 * A stream handler describes the file, the renderer creates a texture of
 * that description (createRenderTexture) and the handler fills it.
 *
 * "texturePreCache.dat" (little-endian): uint32 version 1, uint32 count,
 * then per texture its name (int32 length and the bytes) and uint32 flags.
 */
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Rend/ITextureManager.h"

namespace tovi::kov2::rend {

class FileChangeForwarder;
class ITextureDesc;

class TextureManager : public RefCounted<ITextureManager> {
public:
    static constexpr uint32_t c_classId = c_classIdTextureManager;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.TextureManager.Standard";
    static constexpr const char* c_defaultTextureName = "texture/defaultTexture";

    TextureManager();

    bool loadInto(const std::string& fileName, ITexture* texture) override;
    ITexture* getTexture(const std::string& fileName) override;
    bool save(const std::string& fileName, ITexture* texture) override;
    ITextureDesc* getInfo(const std::string& fileName) override;
    bool reload(const std::string& name) override;
    bool reloadTexture(ITexture* texture) override;
    void reloadAll() override;
    void unload(const std::string& name) override;
    void unloadAll() override;
    bool exists(const std::string& name) override;
    bool getName(ITexture* texture, std::string& name) override;
    void addHandler(ITextureHandler* handler) override;
    void removeHandler(ITextureHandler* handler) override;
    ITextureHandler* findHandler(const std::string& extension) override;
    void setSkipMipmaps(int32_t levels) override { m_skipMipmaps = levels; }
    int32_t getSkipMipmaps() override;
    void setSkipMipmapsOverride(int32_t levels) override { m_skipOverride = levels; }
    int32_t getSkipMipmapsOverride() override { return m_skippingAllowed ? m_skipOverride : 0; }
    void setMipmaps(bool mipmaps) override { m_mipmaps = mipmaps; }
    bool getMipmaps() override { return m_mipmaps; }
    void setMipmapFilter(IScaleFilter* filter) override;
    IScaleFilter* getMipmapFilter() override { return m_mipmapFilter.get(); }
    void setNonPow2Mode(int32_t mode) override { m_nonPow2Mode = mode; }
    int32_t getNonPow2Mode() override { return m_nonPow2Mode; }
    void writePrecache() override;
    void readPrecache() override;
    void setAlternativePath(const std::string& folder) override { addAlternativePath(folder); }
    void addAlternativePath(const std::string& folder) override;
    const std::vector<std::string>& getAlternativePaths() override { return m_alternativePaths; }
    void setAlternativePathLock(bool locked) override { m_alternativePathLock = locked; }
    void preloadAll() override;
    void setPrecacheFolder(const std::string& folder) override { m_precacheFolder = folder; }
    bool getDisabled() override { return m_disabled; }
    void setDisabled(bool disabled) override { m_disabled = disabled; }
    void setFormatOverride(int32_t format, int32_t replacement) override { m_formatOverrides[format] = replacement; }
    bool getFormatOverride(int32_t format, int32_t& replacement) override;
    void clearFormatOverrides() override { m_formatOverrides.clear(); }
    bool setSkippingAllowed(bool allowed) override;
    bool setRecordFlags(bool record) override;
    void preload(const std::string& fileName) override;

    // A watched texture file changed: reload it.
    void fileChanged(const std::string& fileName);

protected:
    ~TextureManager() override;

private:
    // What a texture was loaded with, read back by reloadAll.
    struct Entry {
        RefPtr<ITexture> texture;
        int32_t skipOverride;
        bool mipmaps;
        int32_t nonPow2Mode;
    };

    ITexture* loadFromCache(const std::string& name, bool& cached);
    ITexture* loadFromFile(const std::string& name, const std::string& extension, ITexture* reuse);
    ITexture* load(const std::string& name, const std::string& extension, ITexture* reuse);
    // A renderer texture for a description, by the mipmap, format override
    // and non-power-of-two settings; null when refused.
    ITexture* createRenderTexture(const std::string& name, ITextureDesc* desc, ITexture* reuse);
    // The file, tried first in each alternative folder; null when none opens.
    INonlinearStream* openForLoading(const std::string& fileName);
    void logLoaded(const std::string& name, const std::string& extension, ITexture* texture);
    // The default texture in place of one that failed. alreadyRegistered
    // tells that it came from the name table with a reference added.
    ITexture* loadFallback(const std::string& name, bool& alreadyRegistered);
    // First handler whose extension holds the given one (upper case).
    ITextureHandler* handlerFor(const std::string& extension, bool forLoading, bool forSaving);
    void registerTexture(const std::string& name, ITexture* texture, int32_t skipOverride);
    void rebuildExtensions();

    std::vector<RefPtr<ITextureHandler>> m_handlers;
    std::set<std::string> m_extensions;
    std::map<std::string, Entry> m_textures;
    std::map<ITexture*, uint32_t> m_flags;
    std::map<int32_t, int32_t> m_formatOverrides;
    std::vector<std::string> m_alternativePaths;
    bool m_alternativePathLock = true;
    int32_t m_skipMipmaps = 0;
    int32_t m_skipOverride = -1;
    bool m_skippingAllowed = true;
    bool m_mipmaps = true;
    bool m_disabled = false;
    int32_t m_nonPow2Mode = 0;
    bool m_recordFlags = true;
    RefPtr<IScaleFilter> m_mipmapFilter;
    std::string m_precacheFolder;
    RefPtr<FileChangeForwarder> m_listener;
};

} // namespace tovi::kov2::rend
