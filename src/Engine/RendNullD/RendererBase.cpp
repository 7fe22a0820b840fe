/*
 * Carries the device-free half of a renderer. Block and shader calls are forwarded to two managers
 * that exist only once createManagers has run, and each forwarder tests its manager first.
 * Viewport, depth range and level of detail are plain stored values. A global cluster lasts from
 * beginGlobalCluster, which reads two buffer sizes from a file, to endGlobalCluster, which zeroes
 * them.
 */
#include "Engine/RendNullD/RendererBase.h"

#include "Engine/Core/ByteOrder.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/RendPCDX8/DX8BlockManager.h"
#include "Engine/RendPCDX8/DX8ShaderManager.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_rendererBaseSource = "Engine\\RendNullD\\RendererBase";
const char* const c_allocationFile = "allocationdata.dat";

} // namespace

RendererBase::RendererBase() = default;

// Defined here, where both manager types are complete; the header only declares them, and a
// unique_ptr cannot delete an incomplete type.
RendererBase::~RendererBase() = default;

void RendererBase::createManagers()
{
    // Both managers get this renderer as their owner argument. A second call would replace them
    // and destroy the earlier pair.
    m_blockManager = std::make_unique<DX8BlockManager>(this);
    m_shaderManager = std::make_unique<DX8ShaderManager>(this);
}

void RendererBase::beginBlockCluster(const std::string& name, int32_t staticVertexBytes, int32_t staticIndexBytes,
                                     const std::string& second)
{
    // The sizes turn unsigned here, so they must not be negative: -1 would arrive as 4294967295.
    if (m_blockManager != nullptr)
        m_blockManager->beginBlockCluster(name, static_cast<uint32_t>(staticVertexBytes),
                                          static_cast<uint32_t>(staticIndexBytes), second);
}

int RendererBase::endBlockCluster() { return m_blockManager != nullptr ? m_blockManager->endBlockCluster() : 0; }

VertexBlock* RendererBase::createVertexBlock(uint32_t flags, uint32_t vertexFormat, uint32_t vertexCount)
{
    return m_blockManager != nullptr ? m_blockManager->createVertexBlock(flags, vertexFormat, vertexCount) : nullptr;
}

IndexBlock* RendererBase::CreateIndexBlock(uint32_t flags, bool is32Bit, uint32_t indexCount)
{
    return m_blockManager != nullptr ? m_blockManager->CreateIndexBlock(flags, is32Bit, indexCount) : nullptr;
}

IVertexShader* RendererBase::loadVertexShader(const std::string& name, const std::vector<uint32_t>& vertexFormats)
{
    return m_shaderManager != nullptr ? m_shaderManager->getVertexShader(name, vertexFormats) : nullptr;
}

IPixelShader* RendererBase::loadPixelShader(const std::string& name)
{
    return m_shaderManager != nullptr ? m_shaderManager->getPixelShader(name) : nullptr;
}

void RendererBase::setViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Stored as given, with no range check, in the order x, y, width, height that getViewport
    // reads back.
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = width;
    m_viewport[3] = height;
}

void RendererBase::getViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height)
{
    *x = m_viewport[0];
    *y = m_viewport[1];
    *width = m_viewport[2];
    *height = m_viewport[3];
}

void RendererBase::setDepthRange(float minZ, float maxZ)
{
    m_minZ = minZ;
    m_maxZ = maxZ;
}

// Takes the maximum first, the reverse of setDepthRange. Both are float pointers, so swapped
// arguments still compile. Neither may be null.
void RendererBase::getDepthRange(float* maxZ, float* minZ)
{
    *maxZ = m_maxZ;
    *minZ = m_minZ;
}

// Clears only the frame's own counters; those read through blockCounter belong to the block
// manager and are untouched.
void RendererBase::resetFrameStatistics()
{
    m_drawCalls = 0;
    m_primitives = 0;
    m_spareFrameCounter = 0;
    m_textureBytes = 0;
    m_textureSwitches = 0;
}

IBase* RendererBase::createPalette(int32_t)
{
    DebugMessage(DTDebug, c_rendererBaseSource, __LINE__) << "Palettes not implemented on PC DX8!!!!";
    return nullptr;
}

void RendererBase::setMultiSampleMode(int32_t)
{
    // Nothing is stored, so getMultiSampleMode keeps its earlier answer.
    DebugMessage(DTWarning, c_rendererBaseSource, __LINE__) << "Setting multisample mode is not supported!!!!";
}

void RendererBase::setMultiSamplePrefilter(int32_t)
{
    DebugMessage(DTWarning, c_rendererBaseSource, __LINE__) << "Setting multisample prefilter is not supported!!!!";
}

int32_t RendererBase::getMultiSamplePrefilter()
{
    // Warns but still returns the field, which the setter above leaves unchanged.
    DebugMessage(DTWarning, c_rendererBaseSource, __LINE__) << "Getting Multisampling prefilters not supported!!!!";
    return m_multiSamplePrefilter;
}

// Both ends are allowed: 0 and 1 are stored, while 1.01 is refused with an error message.
void RendererBase::setGlobalLodPercent(float percent)
{
    // Refused values leave the percent as it was.
    if (percent < 0.0f || percent > 1.0f) {
        DebugMessage(DTError, c_rendererBaseSource, __LINE__) << "Cannot set lod percent above 1 or below 0";
        return;
    }
    m_globalLodPercent = percent;
}

void RendererBase::beginGlobalCluster(const std::string& name)
{
    m_globalClusterName = name;
    // Zeroed before the first early return, so a cluster whose file is absent or too short reports
    // 0 and not the sizes of the cluster before it.
    m_globalStaticVertexBufferNumBytes = 0;
    m_globalStaticIndexBufferNumBytes = 0;
    std::string folder = extractFilePath(io::mainConsole->getCurrentScript(), '/');
    DebugMessage(DTDebug, c_rendererBaseSource, __LINE__) << name << " " << folder;
    if (io::fileManager == nullptr) {
        DebugMessage(DTAssert, c_rendererBaseSource, __LINE__, "io::fileManager") << "Filemanager not created";
        return;
    }
    // Joined without a separator, so the folder has to end in one already.
    std::string fileName = folder + c_allocationFile;
    // A level without the file is an ordinary case and returns without a message, unlike a file
    // that exists but fails to open.
    if (!io::fileManager->exists(fileName))
        return;
    INonlinearStream* stream = io::fileManager->open(fileName, OMOpenExisting, OARead, 0);
    if (stream == nullptr) {
        DebugMessage(DTAssert, c_rendererBaseSource, __LINE__, "stream") << "Stream not created";
        return;
    }
    uint8_t bytes[8];
    uint32_t got = stream->read(bytes, sizeof bytes);
    // Released before the length check, so the short-read return does not leak the stream.
    stream->release();
    if (got != sizeof bytes) {
        DebugMessage(DTDebug, c_rendererBaseSource, __LINE__)
            << fileName << " holds " << got << " bytes, not the 8 of both sizes; both are 0";
        return;
    }
    // Vertex size first, index size second, both little-endian whatever the host's byte order: the
    // bytes 00 10 00 00 give 4096.
    m_globalStaticVertexBufferNumBytes = readLE32(bytes);
    m_globalStaticIndexBufferNumBytes = readLE32(bytes + 4);
    DebugMessage(DTDebug, c_rendererBaseSource, __LINE__)
        << "m_globalStaticVertexBufferNumBytes " << m_globalStaticVertexBufferNumBytes;
    DebugMessage(DTDebug, c_rendererBaseSource, __LINE__)
        << "m_globalStaticIndexBufferNumBytes " << m_globalStaticIndexBufferNumBytes;
}

void RendererBase::endGlobalCluster()
{
    m_globalClusterName.clear();
    m_globalStaticVertexBufferNumBytes = 0;
    m_globalStaticIndexBufferNumBytes = 0;
}

// Types 2 to 6 pass through unchanged and the rest become 1: 4 stays 4, while 0, 7 and -3 all give
// 1.
int32_t RendererBase::toDevicePrimitiveType(int32_t type) { return type >= 2 && type <= 6 ? type : 1; }

int32_t RendererBase::addTextureBytes(int32_t bytes)
{
    // The return value is the amount just added, not the total: with 100 counted, adding 50
    // returns 50 and leaves 150.
    m_textureBytes += bytes;
    return bytes;
}

int32_t RendererBase::blockCounter(int counter) const
{
    // The number is passed to the block manager's statistics unchecked; without a manager every
    // counter reads 0.
    return m_blockManager != nullptr ? m_blockManager->getStatistics().get(counter) : 0;
}

} // namespace tovi::kov2::rend
