/*
 * A film shown as a texture (the film handler makes them): its length,
 * picture size and progress, music playback and one control call whose value
 * is a volume (0-1), the pause request 8711 or the stall report 4711. The
 * film advances whenever its forwarding interface (ITextureProxy) is asked
 * for the texture to draw.
 */
#pragma once

#include <cstdint>

#include "Engine/Rend/ITexture.h"

namespace tovi::kov2::rend {

class IBinkTexture : public ITexture2D {
public:
    static constexpr uint32_t c_iid = 500023;
    using ParentInterface = ITexture2D;

    // Control values besides volumes.
    static constexpr float c_controlStall = 4711.0f;
    static constexpr float c_controlPause = 8711.0f;

    // Frame count / frame rate (whole seconds) x 1000.
    virtual int32_t getLength() = 0;
    virtual uint32_t getFilmWidth() = 0;
    virtual uint32_t getFilmHeight() = 0;
    // The number of the frame on show / frame count: 1 while the last shows.
    virtual float getProgress() = 0;
    virtual void playMusic(bool on) = 0;
    virtual void control(float value) = 0;

protected:
    ~IBinkTexture() = default;
};

} // namespace tovi::kov2::rend
