/*
 * The default shader: what the shader manager hands out for a name no
 * handler loads. It draws geometry in one solid colour, held in a
 * 128 x 128 texture that setColour fills; its passes come with the
 * render-state cache.
 */
#pragma once

#include <cstdint>

#include "Engine/Rend/IShader.h"

namespace tovi::kov2::rend {

class ITexture2D;

class DefaultShader : public RefCounted<IShader> {
public:
    static constexpr int32_t c_textureSize = 128;

    DefaultShader();

    int getNumPasses() override { return 1; }
    // The texture's colour on both sides, whatever the geometry's vertex colours.
    void beginPass(int pass) override;
    void endPass(int pass) override;
    bool isTransparent() override { return false; }

    // Fills the texture with the colour (ARGB); false when the renderer
    // can't make or lock it.
    bool setColour(uint32_t colour);
    ITexture2D* getTexture() const { return m_texture; }

private:
    ~DefaultShader() override;

    ITexture2D* m_texture = nullptr;
};

} // namespace tovi::kov2::rend
