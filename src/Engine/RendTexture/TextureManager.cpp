/*
 * Keeps a table of loaded textures by name without extension, and loads, saves, reloads and
 * releases them. getTexture looks in the table, the cache, the plain files and at last takes the
 * default texture. For plain files loadFromFile picks one by the handlers' extensions, load lets
 * the matching handler describe and fill it, and createRenderTexture has the renderer make the
 * texture. Mipmap, skip and size settings are members read inside that path, so several methods
 * set them before a load and put them back afterwards. Each table entry owns one reference;
 * m_flags is looked up by texture pointer and has to follow the table.
 */
#include "Engine/RendTexture/TextureManager.h"

#include <algorithm>
#include <cstdio>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/SafeStreamUtil.h"
#include "Engine/Io/StreamUtil.h"
#include "Engine/IoFile/IFileChangeManager.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoResource/ICacheManager.h"
#include "Engine/Rend/FileChangeForwarder.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/RendConsole.h"
#include "Engine/Rend/TextureUtil.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_textureManagerSource = "Engine\\RendTexture\\TextureManager";
// Appended straight to m_precacheFolder, so the folder has to bring its own closing separator.
const char* const c_precacheFile = "texturePreCache.dat";
const char* const c_averageMipmapFilter = "tovi.kov2.rend.ScaleFilter.AverageMipmap";
// readPrecache refuses a file with any other number, so a change to the layout or to the flag bits
// below needs a new one.
constexpr uint32_t c_precacheVersion = 1;
constexpr uint32_t c_flagMipmaps = 1;
constexpr uint32_t c_flagSkippingAllowed = 2;

// Names come from files too (the precache list): shown printable.
std::string quoted(const std::string& text)
{
    // Appended in steps: g++ 12 at -O3 takes '"' + string for an overflow.
    std::string out = "\"";
    out += printableText(text);
    out += '"';
    return out;
}

// The name without its extension, separators left as they are.
std::string withoutExtension(const std::string& name)
{
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The default class for the interface goes first; only without one is the averaging filter created
// by name.
IScaleFilter* createMipmapFilter()
{
    IBase* filter = classManager->createDefaultInstance(IScaleFilter::c_iid, nullptr);
    if (filter == nullptr)
        filter = classManager->createInstanceByName(c_averageMipmapFilter, IScaleFilter::c_iid, nullptr);
    return static_cast<IScaleFilter*>(filter);
}

bool fileExists(const std::string& name) { return io::fileManager != nullptr && io::fileManager->exists(name); }

} // namespace

// The forwarder calls back into this object through the captured pointer, which is why the
// destructor has to detach it.
TextureManager::TextureManager()
    : m_mipmapFilter(createMipmapFilter()),
      m_listener(new FileChangeForwarder([this](const std::string& fileName) { fileChanged(fileName); }))
{
}

TextureManager::~TextureManager()
{
    unloadAll();
    // A file change manager may still hold the forwarder.
    m_listener->detach();
}

// The extension is dropped for the lookup, so wall.tga and wall.dds share one entry and the first
// one loaded serves both. The caller gets a reference of its own next to the table's and must
// release it. Null comes back when the manager is disabled, the name is empty or not even the
// default texture loads.
ITexture* TextureManager::getTexture(const std::string& fileName)
{
    if (m_disabled || fileName.empty())
        return nullptr;
    std::string name = stripFileExtension(fileName);
    auto it = m_textures.find(name);
    if (it != m_textures.end()) {
        it->second.texture->addRef();
        return it->second.texture.get();
    }

    bool cached = false;
    ITexture* texture = loadFromCache(name, cached);
    // cached tells whether the cache has the name, not whether a texture came out: a cached one
    // that fails goes on to the default texture, and the plain files are not tried.
    if (!cached) {
        // Cube maps load without mipmaps and outside the content check.
        std::string extension = extractFileExtension(fileName);
        bool cubeMap = equalsNoCase(extension, "rcm");
        bool mipmaps = m_mipmaps;
        bool contentCheck = textureContentCheck;
        if (cubeMap)
            m_mipmaps = textureContentCheck = false;
        if (textureContentCheck)
            DebugMessage(DTDebug, c_textureManagerSource, __LINE__) << "CRC32: (texture) " << name;
        texture = loadFromFile(name, extension, nullptr);
        if (cubeMap) {
            m_mipmaps = mipmaps;
            textureContentCheck = contentCheck;
        }
    }

    // When the default texture steps in, the table gets it under the default's name. The name
    // asked for stays out, so the next request for it tries to load it again.
    std::string loadedName = name;
    if (texture == nullptr) {
        bool alreadyRegistered = false;
        texture = loadFallback(name, alreadyRegistered);
        if (texture == nullptr || alreadyRegistered)
            return texture;
        loadedName = c_defaultTextureName;
    }
    registerTexture(loadedName, texture, m_skipOverride);
    // The loader's reference went to the table; this one is the caller's. Without it the caller's
    // release would take the table's away.
    texture->addRef();
    return texture;
}

ITexture* TextureManager::loadFromCache(const std::string& name, bool& cached)
{
    cached = false;
    if (io::cacheManager == nullptr)
        return nullptr;
    IAsyncStream* stream = io::cacheManager->openCacheFile(name);
    if (stream == nullptr)
        return nullptr;
    cached = true;
    // Without a renderer the result is null although cached is true; the stream is released either
    // way.
    ITexture* texture = renderer != nullptr ? renderer->loadTexture(stream, name) : nullptr;
    stream->release();
    DebugMessage(DTDebug, c_textureManagerSource, __LINE__) << "Texture is cached: " << quoted(name);
    return texture;
}

// A file that its handler cannot load does not end the search. With DDS and TGA handlers, an
// unreadable wall.DDS is followed by an attempt at wall.TGA, if that exists.
ITexture* TextureManager::loadFromFile(const std::string& name, const std::string& extension, ITexture* reuse)
{
    if (extension == "rcm") {
        if (ITexture* texture = load(name, "rcm", nullptr))
            return texture;
    }
    // The extension asked for is not used: the handlers' extensions are
    // tried in sorted order.
    for (const std::string& candidate : m_extensions) {
        std::string file = name + "." + candidate;
        if (!fileExists(file))
            continue;
        if (ITexture* texture = load(name, candidate, reuse)) {
            // From now on a change notice for this very file comes back through the forwarder to
            // fileChanged.
            if (io::fileChangeManager != nullptr)
                io::fileChangeManager->addListener(m_listener.get(), file, 0);
            return texture;
        }
    }
    return nullptr;
}

// The handler's interface decides the way. A making handler builds the texture itself, a stream
// handler describes and then fills one created here, and a by-name handler does the same but is
// given the file name instead of a stream. Only the stream way passes reuse on.
ITexture* TextureManager::load(const std::string& name, const std::string& extension, ITexture* reuse)
{
    static unsigned s_profileSlot = Profiler::NoTimerId;
    ProfileScope profile("TextureManager_load", &s_profileSlot);
    if (m_disabled)
        return nullptr;
    ITextureHandler* handler = handlerFor(extension, true, false);
    std::string file = name + "." + extension;
    if (handler == nullptr) {
        DebugMessage(DTDebug, c_textureManagerSource, __LINE__)
            << "Couldn't find a compatible texture handler for texture: " << quoted(file);
        return nullptr;
    }
    ITexture* texture = nullptr;
    if (auto* making = queryInterfaceAs<ITextureMakingHandler>(handler)) {
        texture = making->createTexture(file);
    } else if (auto* streaming = queryInterfaceAs<ITextureStreamHandler>(handler)) {
        INonlinearStream* stream = openForLoading(file);
        if (stream == nullptr)
            return nullptr;
        ITextureDesc* desc = streaming->getInfo(stream);
        // getInfo has moved the stream, and load reads the file from its header again, so the
        // position must go back to the beginning.
        stream->seek(SOBegin, 0);
        // A null description gives a null texture here, so load is not called for a file whose
        // getInfo failed.
        texture = createRenderTexture(name, desc, reuse);
        if (texture == nullptr)
            DebugMessage(DTDebug, c_textureManagerSource, __LINE__) << "Error creating render texture for file: " << quoted(file);
        else if (!streaming->load(stream, texture)) {
            texture->release();
            texture = nullptr;
        }
        if (desc != nullptr)
            desc->release();
        stream->release();
    } else if (auto* byName = queryInterfaceAs<ITextureFileHandler>(handler)) {
        ITextureDesc* desc = byName->getInfo(file);
        texture = createRenderTexture(name, desc, nullptr);
        if (texture != nullptr && !byName->load(file, texture)) {
            DebugMessage(DTDebug, c_textureManagerSource, __LINE__) << "Error loading texture: " << quoted(file);
            texture->release();
            texture = nullptr;
        }
        if (desc != nullptr)
            desc->release();
    }
    if (texture != nullptr)
        logLoaded(name, extension, texture);
    return texture;
}

INonlinearStream* TextureManager::openForLoading(const std::string& fileName)
{
    if (io::fileManager == nullptr)
        return nullptr;
    size_t separator = fileName.find_last_of("\\/");
    // The separator stays with the name: textures\wall.tga and the alternative folder hd give
    // hd\wall.tga. The folders of the path asked for are dropped.
    std::string namePart = separator == std::string::npos ? fileName : fileName.substr(separator);
    // The first folder that has the file wins, also over the file at its own path, which is opened
    // only when none of them does.
    for (const std::string& folder : m_alternativePaths)
        if (INonlinearStream* stream = io::fileManager->open(folder + namePart, OMOpenExisting, OARead, 0))
            return stream;
    return io::fileManager->open(fileName, OMOpenExisting, OARead, 0);
}

namespace {

// A power of two has a single bit set, which size - 1 lacks: 256 & 255 is 0, while 300 & 299 is
// 296. Above 4096 the answer is false even for a power of two.
bool isPowerOfTwo(int32_t size) { return size >= 1 && size <= 4096 && (size & (size - 1)) == 0; }

int32_t nextPowerOfTwo(int32_t size)
{
    int32_t power = 1;
    // A power of two stays as it is, 300 becomes 512, and 1 or less gives 1. The second test stops
    // at 2 to the 30th, since another doubling would not fit an int32_t.
    while (power < size && power < (1 << 30))
        power <<= 1;
    return power;
}

} // namespace

// Turns a description into a renderer call for a flat, volume or cube texture. The result is null
// without a description or renderer, or for another kind of description. Only flat textures can
// reuse an existing object.
ITexture* TextureManager::createRenderTexture(const std::string& name, ITextureDesc* desc, ITexture* reuse)
{
    if (desc == nullptr || renderer == nullptr)
        return nullptr;
    // With mipmaps off one level is asked for, whatever the file holds. With them on, a file's
    // single level is passed as 0 and other counts go through unchanged, so 5 stays 5.
    auto levelsOf = [this](int32_t levels) { return !m_mipmaps ? 1 : levels == 1 ? 0 : levels; };
    auto formatOf = [this](int32_t format) {
        int32_t replacement = format;
        return getFormatOverride(format, replacement) ? replacement : format;
    };
    if (auto* flat = queryInterfaceAs<ITextureDesc2D>(desc)) {
        int32_t width = flat->getWidth(), height = flat->getHeight(), levels = levelsOf(flat->getMipLevels());
        uint32_t flags = 1;
        if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
            // Mode 5 keeps the size but gives up the mip chain; mode 4 rounds each side up, so 300
            // x 200 becomes 512 x 256; other modes refuse the texture.
            if (m_nonPow2Mode == 5) {
                levels = 1;
                flags = 0x21;
            } else if (m_nonPow2Mode == 4) {
                width = nextPowerOfTwo(width);
                height = nextPowerOfTwo(height);
            } else {
                DebugMessage(DTDebug, c_textureManagerSource, __LINE__) << "Ignoring non-pow2 texture " << quoted(name);
                return nullptr;
            }
        }
        return renderer->createTexture(width, height, levels, formatOf(flat->getFormat()), flags, name,
                                       queryInterfaceAs<ITexture2D>(reuse));
    }
    // The file's level count is used as it is: levelsOf, and with it m_mipmaps, has no say for
    // volumes.
    if (auto* volume = queryInterfaceAs<ITextureDescVolume>(desc))
        return renderer->createVolumeTexture(volume->getWidth(), volume->getHeight(), volume->getDepth(),
                                             volume->getMipLevels(), formatOf(volume->getFormat()), 1, name);
    if (auto* cube = queryInterfaceAs<ITextureDescCube>(desc))
        return renderer->createCubeTexture(cube->getSize(), levelsOf(cube->getMipLevels()), formatOf(cube->getFormat()),
                                           1, name);
    return nullptr;
}

void TextureManager::logLoaded(const std::string& name, const std::string& extension, ITexture* texture)
{
    // Three 32-bit numbers take at most 11 characters each; with two separators and the closing
    // zero that is 36, so 64 is enough.
    char size[64] = "";
    uint64_t bytes = 0;
    int32_t format = texture->getFormat();
    if (auto* flat = queryInterfaceAs<ITexture2D>(texture)) {
        std::snprintf(size, sizeof(size), "%dx%d", int(flat->getWidth()), int(flat->getHeight()));
        // Counts level 0 alone, although the message also gives the number of levels. 256 x 256
        // texels of 32 bits are 262144 bytes, which the shift by 10 shows as 256k.
        bytes = getLevelByteSize(format, flat->getWidth(), flat->getHeight());
    } else if (auto* volume = queryInterfaceAs<ITextureVolume>(texture)) {
        std::snprintf(size, sizeof(size), "%dx%dx%d", int(volume->getWidth()), int(volume->getHeight()),
                      int(volume->getDepth()));
        bytes = getLevelByteSize(format, volume->getWidth(), volume->getHeight()) * volume->getDepth();
    } else if (auto* cube = queryInterfaceAs<ITextureCube>(texture)) {
        std::snprintf(size, sizeof(size), "%dx%dx6", int(cube->getSize()), int(cube->getSize()));
        bytes = getLevelByteSize(format, cube->getSize(), cube->getSize()) * 6;
    }
    DebugMessage(DTDebug, c_textureManagerSource, __LINE__)
        << "Texture loaded: " << quoted(name) << " (" << quoted(extension) << ", " << textureFormatName(format)
        << ((texture->getFlags() & 0x20) != 0 ? " linear" : "") << ", " << size << ", " << (bytes >> 10) << "k, "
        << texture->getMipLevels() << " mipmaps)";
}

// Gives the default texture in one of two states the caller must tell apart. With
// alreadyRegistered true, the reference returned is ready for the caller to keep. With false, the
// texture is new and still has to be registered.
ITexture* TextureManager::loadFallback(const std::string& name, bool& alreadyRegistered)
{
    DebugMessage(DTWarning, c_textureManagerSource, __LINE__)
        << "Error loading texture: " << quoted(name) << " Loading defaultTexture instead";
    auto it = m_textures.find(c_defaultTextureName);
    if (it != m_textures.end()) {
        alreadyRegistered = true;
        it->second.texture->addRef();
        return it->second.texture.get();
    }
    alreadyRegistered = false;
    bool mipmaps = m_mipmaps;
    // The default texture is loaded with mipmaps even if the one it replaces was wanted without
    // them. The old setting returns after the load.
    m_mipmaps = true;
    bool cached = false;
    ITexture* texture = loadFromCache(c_defaultTextureName, cached);
    if (!cached)
        texture = loadFromFile(c_defaultTextureName, "dds", nullptr);
    if (texture == nullptr)
        DebugMessage(DTWarning, c_textureManagerSource, __LINE__) << "Error loading texture: " << quoted(c_defaultTextureName);
    m_mipmaps = mipmaps;
    return texture;
}

// Stores the settings in force along with the texture, so that reloadAll can load it again under
// them. A skipOverride of -1 stands for none.
void TextureManager::registerTexture(const std::string& name, ITexture* texture, int32_t skipOverride)
{
    // The table keeps the reference it is given.
    m_textures[name] = Entry{RefPtr<ITexture>(texture), skipOverride, m_mipmaps, m_nonPow2Mode};
    // Noted only while recording is on, and writePrecache leaves out textures without flags. Both
    // settings on give 2 | 1 = 3.
    if (m_recordFlags)
        m_flags[texture] = (m_skippingAllowed ? c_flagSkippingAllowed : 0) | (m_mipmaps ? c_flagMipmaps : 0);
}

// A handler fits if the wanted text occurs anywhere in its extension string, so TG also finds TGA.
// The wanted text is in capitals, so the handlers' strings must be too. The first handler added
// wins, and the pointer returned carries no reference for the caller.
ITextureHandler* TextureManager::handlerFor(const std::string& extension, bool forLoading, bool forSaving)
{
    std::string wanted = toUpperCopy(extension);
    for (const RefPtr<ITextureHandler>& handler : m_handlers) {
        if (handler->getExtension().find(wanted) == std::string::npos)
            continue;
        if ((forLoading && !handler->canLoad()) || (forSaving && !handler->canSave()))
            continue;
        return handler.get();
    }
    return nullptr;
}

// Fills a texture the caller already has. It is not entered in the table, and the alternative
// folders are not searched.
bool TextureManager::loadInto(const std::string& fileName, ITexture* texture)
{
    std::string name = stripFileExtension(fileName);
    std::string extension = extractFileExtension(fileName);
    // An existing file under a handler's extension goes before the extension asked for, which
    // serves only if none is found.
    for (const std::string& candidate : m_extensions) {
        if (fileExists(name + "." + candidate)) {
            extension = candidate;
            break;
        }
    }
    ITextureHandler* handler = handlerFor(extension, true, false);
    if (handler == nullptr) {
        DebugMessage(DTDebug, c_textureManagerSource, __LINE__) << "not found:" << fileName;
        return false;
    }
    std::string file = name + "." + extension;
    if (auto* byName = queryInterfaceAs<ITextureFileHandler>(handler))
        return byName->load(file, texture);
    auto* streaming = queryInterfaceAs<ITextureStreamHandler>(handler);
    // A handler that only makes its own textures cannot fill a given one: streaming is null for it
    // and the load ends as failed.
    INonlinearStream* stream = io::fileManager != nullptr && streaming != nullptr
                                   ? io::fileManager->open(file, OMOpenExisting, OARead, 0)
                                   : nullptr;
    if (stream == nullptr)
        return false;
    bool loaded = streaming->load(stream, texture);
    stream->release();
    return loaded;
}

bool TextureManager::save(const std::string& fileName, ITexture* texture)
{
    if (texture == nullptr) {
        DebugMessage(DTAssert, c_textureManagerSource, __LINE__, "texture != 0");
        return false;
    }
    ITextureHandler* handler = handlerFor(extractFileExtension(fileName), false, true);
    if (auto* byName = queryInterfaceAs<ITextureFileHandler>(handler))
        return byName->save(fileName, texture);
    auto* streaming = queryInterfaceAs<ITextureStreamHandler>(handler);
    if (streaming == nullptr || io::fileManager == nullptr)
        return false;
    // Opened only after a handler that can save was found, so an unknown extension does not create
    // a file.
    INonlinearStream* stream = io::fileManager->open(fileName, OMCreate, OAWrite, 0);
    if (stream == nullptr)
        return false;
    bool saved = streaming->save(stream, texture);
    stream->release();
    return saved;
}

// The file name is used as given, without a search through the extensions, and a handler counts
// even if it can neither load nor save. The description goes to the caller, who releases it as
// load does.
ITextureDesc* TextureManager::getInfo(const std::string& fileName)
{
    ITextureHandler* handler = handlerFor(extractFileExtension(fileName), false, false);
    if (auto* byName = queryInterfaceAs<ITextureFileHandler>(handler))
        return byName->getInfo(fileName);
    if (auto* making = queryInterfaceAs<ITextureMakingHandler>(handler))
        return making->getInfo(fileName);
    auto* streaming = queryInterfaceAs<ITextureStreamHandler>(handler);
    INonlinearStream* stream = streaming != nullptr && io::fileManager != nullptr
                                   ? io::fileManager->open(fileName, OMOpenExisting, OARead, 0)
                                   : nullptr;
    if (stream == nullptr)
        return nullptr;
    ITextureDesc* desc = streaming->getInfo(stream);
    stream->release();
    return desc;
}

bool TextureManager::reload(const std::string& name)
{
    std::string key = withoutExtension(name);
    auto it = m_textures.find(key);
    // The separators in the name need not match those in the table, so the key is tried as given,
    // then with backslashes, then with slashes.
    if (it == m_textures.end())
        it = m_textures.find(replaceSeparatorsCopy(key, '\\'));
    if (it == m_textures.end())
        it = m_textures.find(replaceSeparatorsCopy(key, '/'));
    if (it == m_textures.end()) {
        DebugMessage(DTDebug, c_textureManagerSource, __LINE__)
            << "Can't reload texture " << quoted(name) << " since it haven't been loaded";
        return false;
    }
    // The renderer recreates the texture in place.
    ITexture* texture = it->second.texture.get();
    ITexture* result = loadFromFile(it->first, std::string(), texture);
    // Success means that the same object came back. A different one would leave the holders of the
    // old texture behind, so it is given back and the table stays as it was.
    if (result != texture) {
        if (result != nullptr)
            result->release();
        DebugMessage(DTDebug, c_textureManagerSource, __LINE__) << "Error reloading texture " << quoted(name);
        return false;
    }
    return true;
}

bool TextureManager::reloadTexture(ITexture* texture)
{
    std::string name;
    return getName(texture, name) && reload(name);
}

void TextureManager::reloadAll()
{
    bool mipmaps = m_mipmaps;
    int32_t skipMipmaps = m_skipMipmaps;
    int32_t nonPow2Mode = m_nonPow2Mode;
    // The loop walks a copy, so it does not depend on the table while the reloads run.
    std::vector<std::pair<std::string, Entry>> entries(m_textures.begin(), m_textures.end());
    for (const auto& [name, entry] : entries) {
        // Passed over are textures registered without mipmaps, names that begin with menu in upper
        // or lower case, and names holding ObjectLightmaps in this exact spelling.
        if (!entry.mipmaps || startsWithNoCase(name, "menu") || name.find("ObjectLightmaps") != std::string::npos)
            continue;
        // The load path reads these settings from the members, so each entry's own values are put
        // there before its reload. An entry with -1 has no skip value and takes the manager's.
        m_skipMipmaps = entry.skipOverride != -1 ? entry.skipOverride : skipMipmaps;
        m_mipmaps = entry.mipmaps;
        m_nonPow2Mode = entry.nonPow2Mode;
        reload(name);
    }
    m_mipmaps = mipmaps;
    m_skipMipmaps = skipMipmaps;
    m_nonPow2Mode = nonPow2Mode;
}

// Walks the whole table to compare names without regard to case. Whoever still holds a reference
// keeps the texture, but the next getTexture loads it anew.
void TextureManager::unload(const std::string& name)
{
    std::string key = stripFileExtension(name);
    auto it = std::find_if(m_textures.begin(), m_textures.end(),
                           [&](const auto& entry) { return equalsNoCase(entry.first, key); });
    if (it == m_textures.end()) {
        DebugMessage(DTDebug, c_textureManagerSource, __LINE__) << "failed, texture not found:" << name;
        return;
    }
    // The flags go first, while the entry still yields the pointer. Left behind, they could pass
    // to a new texture at the same address.
    m_flags.erase(it->second.texture.get());
    m_textures.erase(it);
}

void TextureManager::unloadAll()
{
    DebugMessage(DTDebug, c_textureManagerSource, __LINE__) << "Unloading all textures.";
    // Only the table's own reference goes: a texture others still hold
    // lives on with them.
    size_t deleted = 0;
    // release returns the number of references left, so 0 means that the table held the last one.
    for (auto& [name, entry] : m_textures)
        if (entry.texture.release() == 0)
            ++deleted;
    DebugMessage(DTDebug, c_textureManagerSource, __LINE__) << "Textures deleted: " << deleted << " of " << m_textures.size();
    m_textures.clear();
    m_flags.clear();
}

// Looks for files, not table entries, and only under the handlers' extensions; the extension in
// the name is ignored.
bool TextureManager::exists(const std::string& name)
{
    std::string base = stripFileExtension(name);
    for (const std::string& extension : m_extensions)
        if (fileExists(base + "." + extension))
            return true;
    return false;
}

// The table is keyed by name, so finding a texture takes a walk through it. When it is not there,
// name is left as it was.
bool TextureManager::getName(ITexture* texture, std::string& name)
{
    for (const auto& [key, entry] : m_textures) {
        if (entry.texture.get() == texture) {
            name = key;
            return true;
        }
    }
    return false;
}

void TextureManager::addHandler(ITextureHandler* handler)
{
    if (handler == nullptr) {
        DebugMessage(DTAssert, c_textureManagerSource, __LINE__, "handler != 0");
        return;
    }
    // The order of adding is the order of choice in handlerFor. The manager takes a reference of
    // its own, so the caller keeps the one it has.
    m_handlers.push_back(RefPtr<ITextureHandler>::share(handler));
    m_extensions.insert(handler->getExtension());
}

void TextureManager::removeHandler(ITextureHandler* handler)
{
    auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                           [handler](const RefPtr<ITextureHandler>& held) { return held.get() == handler; });
    if (it == m_handlers.end())
        return;
    m_handlers.erase(it);
    // The set is built anew because another handler may share the extension; erasing the string
    // alone would hide that handler's files from the search.
    rebuildExtensions();
}

void TextureManager::rebuildExtensions()
{
    m_extensions.clear();
    for (const RefPtr<ITextureHandler>& handler : m_handlers)
        m_extensions.insert(handler->getExtension());
}

// Compares whole strings, where handlerFor is content with a part, and does not ask whether the
// handler can load or save.
ITextureHandler* TextureManager::findHandler(const std::string& extension)
{
    for (const RefPtr<ITextureHandler>& handler : m_handlers)
        if (equalsNoCase(handler->getExtension(), extension))
            return handler.get();
    return nullptr;
}

// The answer is 0 while skipping is not allowed, whatever else is set. Otherwise the override goes
// before the general value: with 2 in general and an override of 0 the answer is 0, since only -1
// means unset.
int32_t TextureManager::getSkipMipmaps()
{
    if (!m_skippingAllowed)
        return 0;
    return m_skipOverride != -1 ? m_skipOverride : m_skipMipmaps;
}

void TextureManager::setMipmapFilter(IScaleFilter* filter)
{
    m_mipmapFilter = RefPtr<IScaleFilter>::share(filter);
}

void TextureManager::writePrecache()
{
    if (m_disabled || io::fileManager == nullptr)
        return;
    std::string fileName = m_precacheFolder + c_precacheFile;
    INonlinearStream* stream = io::fileManager->open(fileName, OMCreate, OAWrite, 0);
    if (stream == nullptr) {
        DebugMessage(DTDebug, c_textureManagerSource, __LINE__) << "Couldn't write " << quoted(fileName);
        return;
    }
    // The count is that of the entries written, so that a reader never runs
    // past them.
    std::vector<std::pair<const std::string*, uint32_t>> entries;
    // Textures without recorded flags are left out. Pointers to the names are enough, as the table
    // does not change before they are written.
    for (const auto& [name, entry] : m_textures) {
        auto flags = m_flags.find(entry.texture.get());
        if (flags != m_flags.end())
            entries.emplace_back(&name, flags->second);
    }
    // Version, count, then name and flags of each texture: readPrecache takes them in this same
    // order.
    StreamUtil::write(stream, c_precacheVersion);
    StreamUtil::write(stream, static_cast<uint32_t>(entries.size()));
    for (const auto& [name, flags] : entries) {
        StreamUtil::writeString(stream, *name);
        StreamUtil::write(stream, flags);
    }
    stream->release();
}

void TextureManager::readPrecache()
{
    std::string fileName = m_precacheFolder + c_precacheFile;
    if (m_disabled || !fileExists(fileName))
        return;
    // fileExists answers false without a file manager, so the pointer needs no further test here.
    INonlinearStream* stream = io::fileManager->open(fileName, OMOpenExisting, OARead, 0);
    if (stream == nullptr)
        return;
    uint32_t version = 0;
    uint32_t count = 0;
    if (!SafeStreamUtil::safeRead(stream, version))
        version = 0; // too short to hold one
    if (version != c_precacheVersion) {
        DebugMessage(DTDebug, c_textureManagerSource, __LINE__)
            << "Precache file has wrong version (" << version << " != " << c_precacheVersion;
        stream->release();
        return;
    }
    // Each entry loaded below changes both members, so the caller's values are kept here and put
    // back after the loop, also when it ends early.
    bool mipmaps = m_mipmaps;
    bool skippingAllowed = m_skippingAllowed;
    m_skippingAllowed = true;
    SafeStreamUtil::safeRead(stream, count);
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        uint32_t flags = 0;
        // A file that is cut off keeps the textures loaded so far; only the incomplete entry is
        // dropped.
        if (!SafeStreamUtil::safeReadString(stream, name) || !SafeStreamUtil::safeRead(stream, flags)) {
            DebugMessage(DTDebug, c_textureManagerSource, __LINE__) << quoted(fileName) << " ends inside entry " << i;
            break;
        }
        // A second load would replace the table's texture while others may hold the first.
        if (m_textures.count(name) != 0)
            continue;
        // Flags of 3 load the texture with mipmaps and with skipping allowed, flags of 1 with
        // mipmaps alone, just as registerTexture noted them.
        m_mipmaps = (flags & c_flagMipmaps) != 0;
        m_skippingAllowed = (flags & c_flagSkippingAllowed) != 0;
        std::string loadedName = name;
        ITexture* texture = loadFromFile(name, std::string(), nullptr);
        if (texture == nullptr) {
            bool alreadyRegistered = false;
            texture = loadFallback(name, alreadyRegistered);
            // The fallback's reference is the further one the precache keeps.
            if (texture == nullptr || alreadyRegistered)
                continue;
            loadedName = c_defaultTextureName;
        }
        // The skip value in force now is stored in place of -1, so a later reloadAll uses it even
        // if the general value has changed.
        registerTexture(loadedName, texture, m_skipOverride != -1 ? m_skipOverride : m_skipMipmaps);
        // Set even with recording off, so that the next writePrecache lists the texture again.
        m_flags[texture] = flags;
        // A further reference that nothing gives back before unloadAll.
        texture->addRef();
    }
    stream->release();
    m_mipmaps = mipmaps;
    m_skippingAllowed = skippingAllowed;
}

void TextureManager::addAlternativePath(const std::string& folder)
{
    // While the lock is set, a new folder is dropped without a message.
    if (!m_alternativePathLock)
        m_alternativePaths.push_back(folder);
}

void TextureManager::preloadAll()
{
    if (renderer == nullptr)
        return;
    for (const auto& [name, entry] : m_textures)
        renderer->preloadTexture(entry.texture.get());
}

// replacement is written only when an override exists, so a caller can put its own default there
// first.
bool TextureManager::getFormatOverride(int32_t format, int32_t& replacement)
{
    auto it = m_formatOverrides.find(format);
    if (it == m_formatOverrides.end())
        return false;
    replacement = it->second;
    return true;
}

// The old value goes back to the caller, who can restore it after a load.
bool TextureManager::setSkippingAllowed(bool allowed)
{
    bool previous = m_skippingAllowed;
    m_skippingAllowed = allowed;
    return previous;
}

// Counts for textures registered from now on; turning it off clears no flags already noted.
bool TextureManager::setRecordFlags(bool record)
{
    bool previous = m_recordFlags;
    m_recordFlags = record;
    return previous;
}

// Gives back only the caller's reference. The table's remains, which keeps the texture loaded for
// the next request.
void TextureManager::preload(const std::string& fileName)
{
    if (ITexture* texture = getTexture(fileName))
        texture->release();
}

// Reached through the forwarder made in the constructor. The name arrives with its extension,
// which reload takes off before it looks in the table.
void TextureManager::fileChanged(const std::string& fileName)
{
    DebugMessage(DTDebug, c_textureManagerSource, __LINE__) << "Texture file " << quoted(fileName) << " was changed, reloading..";
    reload(fileName);
}

} // namespace tovi::kov2::rend
