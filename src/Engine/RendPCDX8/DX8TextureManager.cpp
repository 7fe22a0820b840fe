/*
 * Creates and tracks the 2D, volume, cube and depth textures of the renderer, and maps engine
 * texture formats to formats the device can make. At construction it asks the device which formats
 * it supports and settles one device format per engine format through ordered fallback chains. The
 * create methods enter a texture in a list and in the running totals. The native methods then ask
 * the device for the real object, either at once or when called later. The remove methods undo the
 * list entry and the totals, while device handles are counted apart and given back through
 * releaseCounted.
 */
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/IoResource/ICacheManager.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/RendConsole.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/TextureUtil.h"
#include "Engine/RendPCDX8/DX8Textures.h"
#include "Platform/GraphicsDevice.h"

namespace tovi::kov2::rend {

namespace dx8texturemanager {

const char* const c_dx8TextureManagerSource = "Engine\\RendPCDX8\\PCDX8TextureManager";

using namespace platform;

// One row ties an engine format to its log name and its device format, so the same table serves
// lookups in both directions.
struct FormatEntry {
    int32_t format;
    const char* name;
    int32_t device;
};
// Lookups scan from the top and take the first match, so order matters if a value is ever entered
// twice. The three depth rows have device formats, but they share the name that getFormatName
// gives for unknown formats.
constexpr FormatEntry c_formatTable[] = {
    {TF_RGB_888, "TF_RGB_888", DTFR8G8B8},     {TF_ARGB_8888, "TF_ARGB_8888", DTFA8R8G8B8},
    {TF_XRGB_8888, "TF_XRGB_8888", DTFX8R8G8B8}, {TF_ARGB_4444, "TF_ARGB_4444", DTFA4R4G4B4},
    {TF_ARGB_1555, "TF_ARGB_1555", DTFA1R5G5B5}, {TF_RGB_565, "TF_RGB_565", DTFR5G6B5},
    {TF_RGB_555, "TF_RGB_555", DTFX1R5G5B5},   {TF_A_8, "TF_A_8", DTFA8},
    {TF_L_8, "TF_L_8", DTFL8},                 {TF_P_8, "TF_P_8", DTFP8},
    {TF_S3TC1, "TF_S3TC1", DTFDXT1},           {TF_S3TC2, "TF_S3TC2", DTFDXT2},
    {TF_S3TC3, "TF_S3TC3", DTFDXT3},           {TF_S3TC4, "TF_S3TC4", DTFDXT4},
    {TF_S3TC5, "TF_S3TC5", DTFDXT5},           {TF_D24S8, "TF_NOT_SUPPORTED", DTFD24S8},
    {TF_D16, "TF_NOT_SUPPORTED", DTFD16},      {TF_D32, "TF_NOT_SUPPORTED", DTFD32},
};

// The formats the adapter is asked about, in this order.
constexpr int32_t c_probeFormats[] = {
    DTFR8G8B8, DTFA8R8G8B8, DTFX8R8G8B8, DTFR5G6B5,   DTFX1R5G5B5, DTFA1R5G5B5, DTFA4R4G4B4, DTFR3G3B2,
    DTFA8,     DTFA8R3G3B2, DTFX4R4G4B4, DTFA8P8,     DTFP8,       DTFL8,       DTFA8L8,     DTFA4L4,
    DTFV8U8,   DTFL6V5U5,   DTFX8L8V8U8, DTFQ8W8V8U8, DTFV16U16,   DTFW11V11U10, DTFUYVY,   DTFYUY2,
    DTFDXT1,   DTFDXT2,     DTFDXT3,     DTFDXT4,     DTFDXT5,     DTFD24S8,    DTFD16,
};

// One step of a fallback chain: skipped while textures are held to 16 bits
// (Wide), or taken only while compressed formats are permitted (Compressed).
enum StepKind : uint8_t { SKAlways, SKWide, SKCompressed };
// A chain is tried from front to back and the first step that is both permitted and supported
// wins, so the order of steps is the order of preference.
struct ChainStep {
    StepKind kind;
    int32_t device;
};
using Chain = std::initializer_list<ChainStep>;

// The 16-bit steps that most chains end in: opaque formats here, formats with alpha below. They
// are marked SKAlways because they already meet the limit to 16 bits.
constexpr ChainStep c_o16a{SKAlways, DTFR5G6B5}, c_o16b{SKAlways, DTFX1R5G5B5};
constexpr ChainStep c_a16a{SKAlways, DTFA4R4G4B4}, c_a16b{SKAlways, DTFA1R5G5B5};

// Gives the fallback chain of an engine format. The chains must stay static: an initializer_list
// only points at its elements, so the copy returned here would dangle if the list were local. An
// unknown format gives an empty chain, which the caller's loop passes through without a step.
Chain chainOf(int32_t format)
{
    static const Chain rgb888 = {{SKWide, DTFR8G8B8}, {SKWide, DTFA8R8G8B8}, c_o16a, c_o16b};
    // With 16-bit textures preferred, both SKWide steps drop out and the order becomes A4R4G4B4,
    // A1R5G5B5, R5G6B5, X1R5G5B5. Alpha is given up only after both 16-bit alpha formats have
    // failed.
    static const Chain argb8888 = {{SKWide, DTFA8R8G8B8}, c_a16a, c_a16b, {SKWide, DTFR8G8B8}, c_o16a, c_o16b};
    static const Chain xrgb8888 = {{SKWide, DTFX8R8G8B8}, {SKWide, DTFA8R8G8B8}, c_a16a, c_a16b,
                                   {SKWide, DTFR8G8B8},   c_o16a,                c_o16b};
    static const Chain argb4444 = {c_a16a, c_a16b, c_o16a, c_o16b};
    // A1R5G5B5 comes first here and again inside c_a16b. The repeat changes nothing, since it is
    // reached only when the device has already lacked that format.
    static const Chain argb1555 = {{SKAlways, DTFA1R5G5B5}, c_a16a, c_a16b, c_o16a, c_o16b};
    static const Chain rgb565 = {c_o16a, c_o16b};
    static const Chain rgb555 = {{SKAlways, DTFX1R5G5B5}, c_o16a, c_o16b};
    // There is no opaque format in this chain, so an alpha-only texture ends up unsupported rather
    // than losing its only channel.
    static const Chain a8 = {{SKAlways, DTFA8}, {SKWide, DTFA8R8G8B8}, c_a16a, c_a16b};
    // The 8-bit format is SKAlways, so it is still the first choice when textures are held to 16
    // bits.
    static const Chain l8 = {{SKAlways, DTFL8}, {SKWide, DTFA8R8G8B8}, c_o16a, c_o16b};
    static const Chain p8 = {{SKAlways, DTFP8}, {SKWide, DTFR8G8B8}, {SKWide, DTFA8R8G8B8}, c_o16a, c_o16b};
    // With compression off and wide formats allowed, this gives R8G8B8 if the device has it. With
    // 16 bits preferred as well, the first step left is R5G6B5.
    static const Chain dxt1 = {{SKCompressed, DTFDXT1}, {SKWide, DTFR8G8B8}, {SKWide, DTFA8R8G8B8}, c_o16a, c_o16b};
    static const Chain dxt2 = {{SKCompressed, DTFDXT2}, {SKWide, DTFR8G8B8}, {SKWide, DTFA8R8G8B8}, c_o16a, c_o16b};
    static const Chain dxt4 = {{SKCompressed, DTFDXT4}, {SKWide, DTFR8G8B8}, {SKWide, DTFA8R8G8B8}, c_o16a, c_o16b};
    // Unlike the DXT1 chain, the formats with alpha are all tried before the opaque ones.
    static const Chain dxt3 = {{SKCompressed, DTFDXT3}, {SKWide, DTFA8R8G8B8}, c_a16a, c_a16b,
                               {SKWide, DTFR8G8B8},     c_o16a,                c_o16b};
    static const Chain dxt5 = {{SKCompressed, DTFDXT5}, {SKWide, DTFA8R8G8B8}, c_a16a, c_a16b,
                               {SKWide, DTFR8G8B8},     c_o16a,                c_o16b};
    switch (format) {
    case TF_RGB_888: return rgb888;
    case TF_ARGB_8888: return argb8888;
    case TF_XRGB_8888: return xrgb8888;
    case TF_ARGB_4444: return argb4444;
    case TF_ARGB_1555: return argb1555;
    case TF_RGB_565: return rgb565;
    case TF_RGB_555: return rgb555;
    case TF_A_8: return a8;
    case TF_L_8: return l8;
    case TF_P_8: return p8;
    case TF_S3TC1: return dxt1;
    case TF_S3TC2: return dxt2;
    case TF_S3TC3: return dxt3;
    case TF_S3TC4: return dxt4;
    case TF_S3TC5: return dxt5;
    default: return Chain();
    }
}

// Accepts powers of two from 1 to the limit. A power of two shares no bit with the number below
// it: 256 & 255 is 0, while 300 & 299 is 296 and is refused. Zero would pass the bit test, hence
// the lower bound.
bool validDimension(uint32_t size, uint32_t largest) { return size >= 1 && size <= largest && (size & (size - 1)) == 0; }

// These totals belong to the process, not to one manager, so several managers add to the same
// numbers. The first is in bytes, the second counts texture objects and the third counts objects
// made on the device, including system-memory sources.
uint32_t g_textureMemoryTotal = 0;
int32_t g_textureCount = 0;
int32_t g_d3dTextureCount = 0;

// Removes one entry and keeps the order of the rest. The result tells the remove methods whether
// the texture was listed, and so whether it was ever counted.
template <class T>
bool eraseFrom(std::vector<T*>& list, T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// Full chain length of a size: halvings until the largest side is 1.
uint32_t fullChain(uint32_t largest)
{
    // Counts the full size itself, so 256 gives 9 levels (256 down to 1) and 1 gives 1. Odd sizes
    // round down: 300 goes 150, 75, 37, 18, 9, 4, 2, 1 and also gives 9.
    uint32_t levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

// A 2D texture's level count; 0 stands for the full chain.
uint32_t levelCount(PCDX8Texture2D& texture)
{
    // The larger side decides, so a 256x16 texture gets 9 levels; the short side simply reaches 1
    // earlier.
    return texture.getMipLevels() != 0 ? uint32_t(texture.getMipLevels())
                                       : fullChain(std::max(texture.getWidth(), texture.getHeight()));
}

} // namespace dx8texturemanager

using namespace dx8texturemanager;

// The renderer's device and its two format preferences must be read before
// determineSupportedFormats runs, because the format map is built from them. A change of
// preference after that has no effect until the map is built again.
PCDX8TextureManager::PCDX8TextureManager(IRendererImpl* owner) : m_renderer(owner)
{
    if (m_renderer != nullptr) {
        m_device = m_renderer->getDevice();
        m_only16Bit = m_renderer->getPrefer16BitTextures();
        m_compressedAllowed = m_renderer->getUseCompressedTextures();
    }
    IBase* made = classManager != nullptr
                      ? classManager->createInstance(c_classIdTextureConverter, ITextureConverter::c_iid, nullptr)
                      : nullptr;
    // Without a class manager, or when it makes no instance, the converter is left null.
    m_converter = RefPtr<ITextureConverter>(static_cast<ITextureConverter*>(made));
    determineSupportedFormats();
}

// The lists are walked while each texture detaches, so detach must not call back into a remove
// method, which would erase from the list being walked.
PCDX8TextureManager::~PCDX8TextureManager()
{
    // Textures the engine still holds lose their device objects with the
    // device and stop reporting to this manager.
    for (PCDX8Texture2D* texture : m_textures2D)
        texture->detach();
    for (PCDX8TextureCube* texture : m_cubeTextures)
        texture->detach();
    for (PCDX8Texture3D* texture : m_volumeTextures)
        texture->detach();
    for (PCDX8TextureDepth2D* texture : m_depthTextures)
        texture->detach();
}

// The manager takes a reference of its own, so the caller keeps the one it had. Null is accepted
// and clears the converter.
void PCDX8TextureManager::setConverter(ITextureConverter* converter)
{
    if (converter != nullptr)
        converter->addRef();
    m_converter = RefPtr<ITextureConverter>(converter);
}

// Gives the exact counterpart of an engine format, with no fallback and no question to the device;
// 0 means there is none. getDeviceFormat gives the format that textures really get.
int32_t PCDX8TextureManager::toD3DFormat(int32_t format)
{
    for (const FormatEntry& entry : c_formatTable)
        if (entry.format == format)
            return entry.device;
    return 0;
}

// The reverse lookup. It does not undo a fallback: an ARGB_8888 texture that was mapped to
// A4R4G4B4 comes back as ARGB_4444.
int32_t PCDX8TextureManager::fromD3DFormat(int32_t deviceFormat)
{
    for (const FormatEntry& entry : c_formatTable)
        if (entry.device == deviceFormat && deviceFormat != 0)
            return entry.format;
    return 0;
}

const char* PCDX8TextureManager::getFormatName(int32_t format)
{
    for (const FormatEntry& entry : c_formatTable)
        if (entry.format == format)
            return entry.name;
    return "TF_NOT_SUPPORTED";
}

// Reads the map settled by determineSupportedFormats, so the answer may be a substitute format. A
// format outside the map, or one whose whole chain failed, gives 0.
int32_t PCDX8TextureManager::getDeviceFormat(int32_t format) const
{
    return format >= 0 && format < int32_t(std::size(m_formatMap)) ? m_formatMap[format] : 0;
}

// True only when the exact counterpart was found by the probe at startup; a format that works
// merely through a fallback gives false.
bool PCDX8TextureManager::hasDeviceFormat(int32_t format) const
{
    int32_t device = toD3DFormat(format);
    return device != 0 && std::find(m_supportedFormats.begin(), m_supportedFormats.end(), device) !=
                              m_supportedFormats.end();
}

bool PCDX8TextureManager::isFormatSupported(int32_t format, uint32_t) const
{
    // Every format the device makes textures of can also be drawn into.
    int32_t device = toD3DFormat(format);
    // Asks the device at the time of the call instead of using the probed list, and without a
    // device nothing is supported. The second argument is ignored.
    return device != 0 && m_device != nullptr && m_device->supportsTextureFormat(device);
}

// Turns the engine's mode bits into a device type. Bits combine: 2 with 32 gives 2 | 4 = 6, and
// 512 alone gives 9. The modes in the table only log an error and add nothing, so mode 4 alone
// returns 0.
int32_t PCDX8TextureManager::toD3DMultiSampleType(uint32_t mode)
{
    static const struct {
        uint32_t bit;
        const char* text;
    } c_unsupported[] = {
        {4, "MSM2SamplesMultiSampleLinearQuinCunx Not supported"},
        {8, "MSM2SamplesSuperSampleHorizontalLinear Not supported"},
        {16, "MSM2SamplesSuperSampleVerticalLinear Not supported"},
        {64, "MSM4SamplesMultiSampleGaussian Not supported"},
        {128, "MSM4SamplesSuperSampleLinear Not supported"},
        {256, "MSM4SamplesSuperSampleGaussian Not supported"},
    };
    int32_t type = 0;
    if (mode & 2)
        type = 2;
    if (mode & 32)
        type |= 4;
    if (mode & 512)
        type |= 9;
    for (const auto& entry : c_unsupported)
        if (mode & entry.bit)
            DebugMessage(DTError, c_dx8TextureManagerSource, __LINE__) << entry.text;
    return type;
}

uint32_t PCDX8TextureManager::fromD3DMultiSampleType(int32_t type)
{
    uint32_t t = uint32_t(type);
    // Undoes the mapping above: 6 gives 2 | 32 = 34 again, and 9 gives 512. Either bit of 9 is
    // enough to set 512.
    uint32_t mode = (t & 4) ? ((t & 2) | 32) : (t & 2);
    return mode | ((t & 9) != 0 ? 512 : 0);
}

// Probes the device, then picks one device format for each engine format. It can be run again,
// since the list and the map entries it covers are reset first. Without a device the list stays
// empty, so each of those formats maps to 0 and logs a warning.
void PCDX8TextureManager::determineSupportedFormats()
{
    m_supportedFormats.clear();
    if (m_device != nullptr)
        for (int32_t format : c_probeFormats)
            if (m_device->supportsTextureFormat(format))
                m_supportedFormats.push_back(format);
    auto supported = [this](int32_t device) {
        return std::find(m_supportedFormats.begin(), m_supportedFormats.end(), device) != m_supportedFormats.end();
    };
    for (int32_t format = TF_RGB_888; format <= TF_S3TC5; ++format) {
        // The value 11 is passed over: its map entry is not written here and no warning is logged
        // for it.
        if (format == 11)
            continue;
        m_formatMap[format] = 0;
        for (const ChainStep& step : chainOf(format)) {
            // A step that the preferences forbid is skipped even if the device supports it.
            if ((step.kind == SKWide && m_only16Bit) || (step.kind == SKCompressed && !m_compressedAllowed))
                continue;
            if (supported(step.device)) {
                m_formatMap[format] = step.device;
                break;
            }
        }
        if (m_formatMap[format] == 0)
            DebugMessage(DTWarning, c_dx8TextureManagerSource, __LINE__)
                << "No rendering support for " << getFormatName(format) << " texture engine format";
    }
}

// Makes a 2D texture or refits the one passed as reuse. Sizes are checked before reuse is touched,
// so a refused size leaves that texture as it was.
ITexture2D* PCDX8TextureManager::createTexture2D(uint32_t width, uint32_t height, uint32_t levels, int32_t format,
                                                 uint32_t flags, const std::string& name, ITexture2D* reuse)
{
    // Ordinary textures must have power-of-two sides. Render targets and system-memory textures
    // may have others: 640x480 passes as a render target but is refused without either flag,
    // because 640 & 639 is 512.
    if ((flags & (TXFRenderTarget | TXFSystemMemory)) == 0 &&
        (!validDimension(width, 4096) || !validDimension(height, 4096))) {
        DebugMessage(DTWarning, c_dx8TextureManagerSource, __LINE__)
            << "Invalid texture dimensions: " << width << "x" << height;
        return nullptr;
    }
    // Textures the flags let through still need a size the device can hold.
    if (width == 0 || height == 0 || width > 4096 || height > 4096) {
        DebugMessage(DTWarning, c_dx8TextureManagerSource, __LINE__)
            << "Invalid texture dimensions: " << width << "x" << height;
        return nullptr;
    }
    PCDX8Texture2D* texture = nullptr;
    auto* reused = reuse != nullptr ? dynamic_cast<PCDX8Texture2D*>(reuse) : nullptr;
    // A texture is refitted only if it is in this manager's list. Anything else, such as a cube
    // face, is left alone and a new texture is made instead.
    if (reused != nullptr && std::find(m_textures2D.begin(), m_textures2D.end(), reused) != m_textures2D.end()) {
        // The old size is taken off before reinit changes it and the new size is added afterwards,
        // so the total follows the refit. The object count stays, and the name argument is not
        // applied to a reused texture.
        addMemory(-int64_t(reused->getDeviceMemorySize()));
        reused->reinit(width, height, levels, format, flags);
        addMemory(reused->getDeviceMemorySize());
        texture = reused;
    } else {
        texture = new PCDX8Texture2D(this, width, height, levels, format, flags, name);
        m_textures2D.push_back(texture);
        addMemory(texture->getDeviceMemorySize());
        ++g_textureCount;
    }
    // Other textures are returned without a device object being made here.
    if ((flags & (TXFRenderTarget | TXFDepthStencil | TXFCreateNow)) == 0)
        return texture;
    if (createNativeTexture2D(texture))
        return texture;
    // Only a texture made by this call is released on failure. A reused one still belongs to the
    // caller, who gets null but keeps the reference.
    if (texture != reused)
        texture->release();
    return nullptr;
}

// Each side, depth included, must be a power of two up to 512. No device object is made here,
// whatever the flags; createNativeTexture3D does that.
ITextureVolume* PCDX8TextureManager::createTexture3D(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                                     int32_t format, uint32_t flags, const std::string& name)
{
    if (!validDimension(width, 512) || !validDimension(height, 512) || !validDimension(depth, 512)) {
        DebugMessage(DTDebug, c_dx8TextureManagerSource, __LINE__)
            << "Invalid texture dimensions: " << width << "x" << height;
        return nullptr;
    }
    auto* texture = new PCDX8Texture3D(this, width, height, depth, levels, format, flags, name);
    m_volumeTextures.push_back(texture);
    addMemory(texture->getDeviceMemorySize());
    ++g_textureCount;
    return texture;
}

ITextureCube* PCDX8TextureManager::createTextureCube(uint32_t edge, uint32_t levels, int32_t format, uint32_t flags,
                                                     const std::string& name)
{
    if (!validDimension(edge, 4096)) {
        DebugMessage(DTDebug, c_dx8TextureManagerSource, __LINE__) << "Invalid cube texture dimension: " << edge;
        return nullptr;
    }
    auto* cube = new PCDX8TextureCube(this, edge, levels, format, flags, name);
    for (uint32_t face = 0; face < 6; ++face) {
        auto* made = new PCDX8Texture2D(cube, face);
        // The cube must have the face before the creation reference is dropped, so that the cube's
        // hold alone keeps the face alive. Faces do not enter m_textures2D and are not counted as
        // textures of their own.
        cube->setFace(int32_t(face), made);
        made->release();
    }
    // The result is not passed on: if the device cannot make the cube, the caller still gets the
    // object, without a device texture.
    if ((flags & (TXFRenderTarget | TXFDepthStencil)) != 0)
        createNativeTextureCube(cube);
    m_cubeTextures.push_back(cube);
    addMemory(cube->getDeviceMemorySize());
    ++g_textureCount;
    return cube;
}

ITexture2D* PCDX8TextureManager::createDepthTexture(uint32_t width, uint32_t height, int32_t format,
                                                    uint32_t multiSampleMode, uint32_t flags, ITexture2D* reuse)
{
    PCDX8TextureDepth2D* texture = nullptr;
    auto* reused = reuse != nullptr ? dynamic_cast<PCDX8TextureDepth2D*>(reuse) : nullptr;
    // Reuse follows the same rule as for 2D textures: the object must be in this manager's list,
    // and its size is taken off and added again around reinit.
    if (reused != nullptr &&
        std::find(m_depthTextures.begin(), m_depthTextures.end(), reused) != m_depthTextures.end()) {
        addMemory(-int64_t(reused->getDeviceMemorySize()));
        reused->reinit(width, height, format, multiSampleMode, flags);
        addMemory(reused->getDeviceMemorySize());
        texture = reused;
    } else {
        texture = new PCDX8TextureDepth2D(this, width, height, format, multiSampleMode, flags);
        m_depthTextures.push_back(texture);
        addMemory(texture->getDeviceMemorySize());
        ++g_textureCount;
    }
    // The depth surface is made at once only with the render target flag.
    if ((flags & TXFRenderTarget) != 0)
        createDepthSurface(texture);
    return texture;
}

// Restores a texture from a cache stream. The six header values are an interface id as a check
// mark, width, height, level count, format and flags; serialise then reads on from behind them.
// Null is returned when any part fails.
ITexture2D* PCDX8TextureManager::createTextureFromStream(IStream* stream, const std::string& name)
{
    if (stream == nullptr) {
        DebugMessage(DTAssert, c_dx8TextureManagerSource, __LINE__, "pStream!=0");
        return nullptr;
    }
    int32_t header[6] = {};
    if (stream->read(header, sizeof header) != sizeof header || header[0] != int32_t(ITexture2D::c_iid))
        return nullptr;
    // A cache file is ours, but a damaged one must not make a huge texture.
    if (header[1] <= 0 || header[2] <= 0 || header[3] < 0 || header[3] > 13)
        return nullptr;
    ITexture2D* made = createTexture2D(uint32_t(header[1]), uint32_t(header[2]), uint32_t(header[3]), header[4],
                                       uint32_t(header[5]), name, nullptr);
    // The plain cast holds because createTexture2D returns only PCDX8Texture2D objects or null.
    auto* texture = static_cast<PCDX8Texture2D*>(made);
    if (texture == nullptr)
        return nullptr;
    if (io::cacheManager == nullptr || !io::cacheManager->cacheFileExists(name) ||
        !texture->serialise(stream, true)) {
        // The texture is already listed and counted by now, so it must be released and not just
        // dropped.
        texture->release();
        return nullptr;
    }
    return texture;
}

// Makes the device object for a texture that is already set up. A missing device is handled like a
// refused creation: handle 0, a message and false, with the texture and the device count
// unchanged.
bool PCDX8TextureManager::createNativeTexture2D(PCDX8Texture2D* texture)
{
    if (texture == nullptr) {
        DebugMessage(DTAssert, c_dx8TextureManagerSource, __LINE__, "pTex != 0");
        return false;
    }
    const uint32_t levels = levelCount(*texture);
    uint32_t made = m_device != nullptr ? m_device->createTexture(DTKTexture2D, texture->getDeviceFormat(),
                                                                  texture->getWidth(), texture->getHeight(), 1, levels)
                                        : 0;
    if (made == 0) {
        DebugMessage(DTDebug, c_dx8TextureManagerSource, __LINE__) << "Failed to create a DX8 2D texture";
        return false;
    }
    texture->setDeviceTexture(made);
    ++g_d3dTextureCount;
    // A level count of 0 is replaced by the real one, here only once the device has made that many
    // levels.
    if (texture->getMipLevels() == 0)
        texture->setMipCount(levels);
    return true;
}

// Makes the system-memory copy that updateTexture can take as its source. It uses the same format,
// size and level rule as createNativeTexture2D, so the two match level for level. It counts as a
// device texture too.
bool PCDX8TextureManager::createSourceTexture(PCDX8Texture2D* texture)
{
    if (texture == nullptr) {
        DebugMessage(DTAssert, c_dx8TextureManagerSource, __LINE__, "pTex != 0");
        return false;
    }
    const uint32_t levels = levelCount(*texture);
    const uint32_t made = m_device != nullptr ? m_device->createSystemTexture(texture->getDeviceFormat(), texture->getWidth(),
                                                                              texture->getHeight(), levels)
                                              : 0;
    if (made == 0) {
        DebugMessage(DTAssert, c_dx8TextureManagerSource, __LINE__, "pDX8BaseTexture != 0")
            << "Failed to create a DX8 base texture";
        return false;
    }
    texture->setSourceTexture(made);
    ++g_d3dTextureCount;
    return true;
}

bool PCDX8TextureManager::updateTexture(uint32_t source, uint32_t destination)
{
    if (m_device != nullptr && m_device->updateTexture(source, destination))
        return true;
    DebugMessage(DTDebug, c_dx8TextureManagerSource, __LINE__) << "UpdateTexture failed";
    return false;
}

bool PCDX8TextureManager::createNativeTextureCube(PCDX8TextureCube* texture)
{
    if (texture == nullptr) {
        DebugMessage(DTAssert, c_dx8TextureManagerSource, __LINE__, "pTex != 0");
        return false;
    }
    // A renderer without cube support is a plain false with no message, unlike a creation that
    // fails.
    if (m_renderer != nullptr && !m_renderer->supportsCubeTextures())
        return false;
    uint32_t levels = texture->getMipLevels() != 0 ? uint32_t(texture->getMipLevels()) : fullChain(texture->getSize());
    uint32_t made = m_device != nullptr ? m_device->createTexture(DTKTextureCube, texture->getDeviceFormat(),
                                                                  texture->getSize(), texture->getSize(), 1, levels)
                                        : 0;
    if (made == 0) {
        DebugMessage(DTDebug, c_dx8TextureManagerSource, __LINE__) << "TexMan: Failed to create DX8 cube texture.";
        return false;
    }
    texture->setDeviceTexture(made);
    ++g_d3dTextureCount;
    if (texture->getMipLevels() == 0) {
        // The faces are textures in their own right, so they must learn the derived count as well
        // as the cube. The cast relies on createTextureCube having filled each face with a
        // PCDX8Texture2D.
        for (int32_t face = 0; face < 6; ++face)
            static_cast<PCDX8Texture2D*>(texture->getFace(face))->setMipCount(levels);
        texture->setMipCount(levels);
    }
    return true;
}

bool PCDX8TextureManager::createNativeTexture3D(PCDX8Texture3D* texture)
{
    if (texture == nullptr) {
        DebugMessage(DTAssert, c_dx8TextureManagerSource, __LINE__, "pTex != 0");
        return false;
    }
    // Here 0 levels does not stand for the full chain; it counts as a failure and the device is
    // not asked.
    uint32_t levels = uint32_t(texture->getMipLevels());
    uint32_t made = m_device != nullptr && levels != 0
                        ? m_device->createTexture(DTKTexture3D, texture->getDeviceFormat(), texture->getWidth(),
                                                  texture->getHeight(), texture->getDepth(), levels)
                        : 0;
    if (made == 0) {
        DebugMessage(DTAssert, c_dx8TextureManagerSource, __LINE__, "pDX8Texture3D != 0")
            << "Failed to create a PC DX8 3D texture (width: " << texture->getWidth()
            << ", height: " << texture->getHeight() << ", depth: " << texture->getDepth() << ", mipmaps: " << levels
            << ")";
        return false;
    }
    texture->setDeviceTexture(made);
    ++g_d3dTextureCount;
    return true;
}

bool PCDX8TextureManager::createDepthSurface(PCDX8TextureDepth2D* texture)
{
    if (texture == nullptr) {
        DebugMessage(DTAssert, c_dx8TextureManagerSource, __LINE__, "pTex != 0");
        return false;
    }
    // A depth surface has a single level. The multisample mode is not passed to the device here.
    uint32_t made = m_device != nullptr ? m_device->createTexture(DTKDepth, texture->getDeviceFormat(),
                                                                  texture->getWidth(), texture->getHeight(), 1, 1)
                                        : 0;
    if (made == 0) {
        DebugMessage(DTAssert, c_dx8TextureManagerSource, __LINE__, "pDX8DepthSurface != 0")
            << "Failed to create a DX8 depth surface";
        return false;
    }
    texture->setSurface(made);
    ++g_d3dTextureCount;
    return true;
}

void PCDX8TextureManager::removeTexture2D(PCDX8Texture2D* texture)
{
    // A cube face is in no list.
    if (!eraseFrom(m_textures2D, texture))
        return;
    // Subtracts the size the texture reports at this moment, so it must still be able to give its
    // size when it is removed.
    addMemory(-int64_t(texture->getDeviceMemorySize()));
    --g_textureCount;
}

void PCDX8TextureManager::removeTexture3D(PCDX8Texture3D* texture)
{
    // These textures are listed when they are created, so a missing one is logged as an error, and
    // the totals are left alone.
    if (!eraseFrom(m_volumeTextures, texture)) {
        DebugMessage(DTError, c_dx8TextureManagerSource, __LINE__) << "Texture not found in list";
        return;
    }
    addMemory(-int64_t(texture->getDeviceMemorySize()));
    --g_textureCount;
}

void PCDX8TextureManager::removeTextureCube(PCDX8TextureCube* texture)
{
    if (!eraseFrom(m_cubeTextures, texture)) {
        DebugMessage(DTError, c_dx8TextureManagerSource, __LINE__) << "Texture not found in list";
        return;
    }
    addMemory(-int64_t(texture->getDeviceMemorySize()));
    --g_textureCount;
}

void PCDX8TextureManager::removeDepthTexture(PCDX8TextureDepth2D* texture)
{
    if (!eraseFrom(m_depthTextures, texture)) {
        DebugMessage(DTError, c_dx8TextureManagerSource, __LINE__) << "Texture not found in list";
        return;
    }
    addMemory(-int64_t(texture->getDeviceMemorySize()));
    --g_textureCount;
}

// Only the device objects are given up: the textures stay listed and counted. The walk needs
// releaseNativeTexture to leave m_textures2D unchanged.
void PCDX8TextureManager::releaseDynamicTextures()
{
    for (PCDX8Texture2D* texture : m_textures2D)
        if ((texture->getFlags() & TXFDynamic) != 0)
            texture->releaseNativeTexture();
}

uint32_t PCDX8TextureManager::getTextureMemoryTotal() { return g_textureMemoryTotal; }
int32_t PCDX8TextureManager::getTextureCount() { return g_textureCount; }
int32_t PCDX8TextureManager::getDeviceTextureCount() { return g_d3dTextureCount; }
// The sum is formed in signed 64 bits so that negative amounts work, then stored in 32 bits; a
// total past 4 GiB wraps around.
void PCDX8TextureManager::addMemory(int64_t bytes) { g_textureMemoryTotal = uint32_t(int64_t(g_textureMemoryTotal) + bytes); }
void PCDX8TextureManager::addDeviceTextures(int32_t count) { g_d3dTextureCount += count; }

// Gives a handle back without touching the device count; releaseCounted pairs the two. States
// drops the handle first, so it does not go on naming a texture the device has released.
void PCDX8TextureManager::releaseDeviceTexture(uint32_t handle)
{
    if (m_device == nullptr || handle == 0)
        return;
    States::forgetDeviceTexture(handle);
    m_device->releaseTexture(handle);
}

// Ends one counted device object. The handle is zeroed through the reference, so a second call
// does nothing and the count falls only once. With a null manager, as for a detached texture, only
// the count and the handle are settled.
void PCDX8TextureManager::releaseCounted(PCDX8TextureManager* manager, uint32_t& handle)
{
    if (handle == 0)
        return;
    if (manager != nullptr)
        manager->releaseDeviceTexture(handle);
    addDeviceTextures(-1);
    handle = 0;
}

// Logs one line per texture and a total. LOST marks a texture that has no device object at the
// moment.
void PCDX8TextureManager::logTextureStatistics()
{
    struct Line {
        uint32_t size;
        std::string text;
    };
    std::vector<Line> lines;
    auto nameOf = [](const std::string& name) { return name.empty() ? std::string("Unknown") : name; };
    auto add = [&lines](uint32_t size, const std::string& text) { lines.push_back({size, text}); };
    for (PCDX8TextureDepth2D* t : m_depthTextures)
        add(t->getDeviceMemorySize(), "Texture Depth: " + std::to_string(t->getWidth()) + "x" +
                                          std::to_string(t->getHeight()) + ", " +
                                          std::to_string(t->getDeviceMemorySize() / 1024) + "k, " +
                                          textureFormatName(t->getFormat()) + ", \"Unknown\"");
    for (PCDX8Texture2D* t : m_textures2D)
        add(t->getDeviceMemorySize(), "Texture 2D: " + std::to_string(t->getWidth()) + "x" +
                                          std::to_string(t->getHeight()) + ", " +
                                          std::to_string(t->getDeviceMemorySize() / 1024) + "k, " +
                                          (t->hasDeviceObject() ? "" : "LOST, ") + textureFormatName(t->getFormat()) +
                                          ", \"" + nameOf(t->getName()) + "\"");
    for (PCDX8Texture3D* t : m_volumeTextures)
        add(t->getDeviceMemorySize(), "Texture 3D: " + std::to_string(t->getWidth()) + "x" +
                                          std::to_string(t->getHeight()) + "x" + std::to_string(t->getDepth()) + ", " +
                                          std::to_string(t->getDeviceMemorySize() / 1024) + "k, " +
                                          (t->getDeviceTexture() != 0 ? "" : "LOST, ") +
                                          textureFormatName(t->getFormat()) + ", \"" + nameOf(t->getName()) + "\"");
    for (PCDX8TextureCube* t : m_cubeTextures)
        add(t->getDeviceMemorySize(), "Texture Cube: " + std::to_string(t->getSize()) + "x" +
                                          std::to_string(t->getSize()) + "x6, " +
                                          std::to_string(t->getDeviceMemorySize() / 1024) + "k, " +
                                          (t->getDeviceTexture() != 0 ? "" : "LOST, ") +
                                          textureFormatName(t->getFormat()) + ", \"" + nameOf(t->getName()) + "\"");
    // Sorting by size puts the largest textures last, next to the total. Equal sizes keep the
    // order they were gathered in: depth, 2D, 3D, cube.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.size < b.size; });
    uint64_t total = 0;
    for (const Line& line : lines) {
        DebugMessage(DTInfo, c_dx8TextureManagerSource, __LINE__) << line.text;
        // Bytes are summed before dividing, so the total can exceed the sum of the printed lines:
        // three textures of 1536 bytes print 1k each but total 4k.
        total += line.size;
    }
    DebugMessage(DTInfo, c_dx8TextureManagerSource, __LINE__)
        << "Total textures: " << lines.size() << ", " << (total / 1024) << "k";
}

} // namespace tovi::kov2::rend
