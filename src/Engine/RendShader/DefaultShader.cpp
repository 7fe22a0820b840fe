/*
 * Draws in one flat colour by way of a small texture filled with it. setColour creates the texture
 * on first use and refills it later; beginPass binds it on saved states and endPass restores them,
 * so the two must be paired.
 */
#include "Engine/RendShader/DefaultShader.h"

#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/StageValues.h"
#include "Engine/Rend/States.h"

namespace tovi::kov2::rend {

using namespace stage;

namespace {
const char* const c_defaultShaderSource = "Engine\\RendShader\\DefaultShader";
}

DefaultShader::DefaultShader() { DebugMessage(DTDebug, c_defaultShaderSource, __LINE__) << "DefaultShader constructor"; }

DefaultShader::~DefaultShader()
{
    // The count left after this release goes to the log; above 0 means something else still holds
    // the texture.
    int left = m_texture != nullptr ? m_texture->release() : 0;
    DebugMessage(DTDebug, c_defaultShaderSource, __LINE__) << "DefaultShader destructor. m_texture refCnt:" << left;
}

void DefaultShader::beginPass(int)
{
    States::pushStates();
    States::setPixelShader(nullptr);
    States::setCullMode(c_cullNone);
    States::setTexture(0, m_texture);
    // Selecting the first argument outputs the texel alone, so vertex colour does not tint the
    // result.
    States::setColorCombine(0, c_opSelectArg1, c_argTexture, c_argTexture);
}

void DefaultShader::endPass(int) { States::popStates(); }

bool DefaultShader::setColour(uint32_t colour)
{
    // Without a renderer no texture is made and the call returns false.
    if (m_texture == nullptr && renderer != nullptr)
        m_texture = renderer->createTexture(c_textureSize, c_textureSize, 1, TF_RGB_888, 0, std::string(), nullptr);
    if (m_texture == nullptr)
        return false;
    TextureLock lock;
    if (!m_texture->lock(nullptr, TF_RGB_888, 0, lock, TLWrite) || lock.data == nullptr)
        return false;
    // RGB 888 texels lie in memory as blue, green, red.
    const uint8_t texel[3] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)};
    // Colour 0x00FF8040 is written as bytes 40, 80, FF; the top byte is ignored. Rows advance by
    // the lock's pitch, which may exceed three bytes per texel.
    auto* row = static_cast<uint8_t*>(lock.data);
    for (int32_t y = 0; y < c_textureSize; ++y, row += lock.pitch)
        for (int32_t x = 0; x < c_textureSize; ++x)
            std::memcpy(row + 3 * x, texel, sizeof texel);
    m_texture->unlock(0);
    return true;
}

} // namespace tovi::kov2::rend
