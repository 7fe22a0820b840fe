/*
 * Answers the renderer interface without a graphics device. From init to shutdown the texture,
 * block and shader managers exist. Texture requests check for the texture manager and go on to it,
 * and its factories answer null, so a caller gets null in either state. The destructor runs
 * shutdown itself, so managers still held are dropped in the same order.
 */
#include "Engine/RendNullD/NullDRenderer.h"

#include "Engine/Rend/States.h"
#include "Engine/RendNullD/NullDTextureManager.h"
#include "Engine/RendPCDX8/DX8BlockManager.h"
#include "Engine/RendPCDX8/DX8ShaderManager.h"

namespace tovi::kov2::rend {

NullDRenderer::NullDRenderer() = default;

NullDRenderer::~NullDRenderer()
{
    // Done while the managers still exist; shutdown drops them next.
    States::unbindRenderer(this);
    shutdown();
}

IBase* NullDRenderer::queryInterface(uint32_t iid)
{
    // The cast names one base because the class also inherits IRendererStatistics, whose pointer
    // can differ.
    if (iid == c_iidNullDevice)
        return static_cast<IRendererImpl*>(this);
    return RefCounted<IRendererImpl, IRendererStatistics>::queryInterface(iid);
}

bool NullDRenderer::init(const DisplayMode*, IBase*)
{
    // No window handle is needed: nothing is shown.
    m_textureManager = std::make_unique<NullDTextureManager>(this);
    // Neither argument of init is read, so the viewport starts at 800 by 600 whatever mode is
    // passed.
    setViewport(0, 0, 800, 600);
    setDepthRange(0.0f, 1.0f);
    createManagers();
    return true;
}

bool NullDRenderer::shutdown()
{
    // There is no device, back or depth buffer whose count to log.
    m_shaderManager.reset();
    // Managers go in the reverse of the order init made them. Resetting an empty pointer does
    // nothing, so the destructor's call after an explicit shutdown changes nothing.
    m_blockManager.reset();
    m_textureManager.reset();
    return true;
}

void NullDRenderer::getRenderTarget(ITexture** colour, ITexture** depth)
{
    // Each output is optional; one that is given is overwritten, so no old pointer stays in it.
    if (colour != nullptr)
        *colour = nullptr;
    if (depth != nullptr)
        *depth = nullptr;
}

ITexture2D* NullDRenderer::loadTexture(IStream* stream, const std::string& name)
{
    return m_textureManager != nullptr ? m_textureManager->createTextureFromStream(stream, name) : nullptr;
}

ITexture2D* NullDRenderer::createDepthTexture(int32_t width, int32_t height, int32_t format, int32_t multiSampleMode,
                                              uint32_t flags, ITexture2D* existing)
{
    if (m_textureManager == nullptr)
        return nullptr;
    return m_textureManager->createDepthTexture(width, height, format, multiSampleMode, flags, existing);
}

ITexture2D* NullDRenderer::createTexture(int32_t width, int32_t height, int32_t mipLevels, int32_t format,
                                         uint32_t flags, const std::string& name, ITexture2D* existing)
{
    if (m_textureManager == nullptr)
        return nullptr;
    return m_textureManager->createTexture2D(width, height, mipLevels, format, flags, name, existing);
}

ITextureVolume* NullDRenderer::createVolumeTexture(int32_t width, int32_t height, int32_t depth, int32_t mipLevels,
                                                   int32_t format, uint32_t flags, const std::string& name)
{
    if (m_textureManager == nullptr)
        return nullptr;
    return m_textureManager->createTexture3D(width, height, depth, mipLevels, format, flags, name);
}

ITextureCube* NullDRenderer::createCubeTexture(int32_t edge, int32_t mipLevels, int32_t format, uint32_t flags,
                                               const std::string& name)
{
    if (m_textureManager == nullptr)
        return nullptr;
    return m_textureManager->createTextureCube(edge, mipLevels, format, flags, name);
}

int32_t NullDRenderer::getBackBufferTextureFormat()
{
    // Both branches come to 0, since the manager maps every format to 0.
    return m_textureManager != nullptr ? m_textureManager->toTextureFormat(m_backBufferFormat) : 0;
}

} // namespace tovi::kov2::rend
