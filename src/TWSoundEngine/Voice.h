/*
 * Voices: the preallocated rings the voice manager lends to tones. A voice
 * is one device source with a ring of four device buffers, sized from the
 * sound options' buffer cache (milliseconds) at the quality's rate; a sample
 * buffer streams into it while a tone holds it. Voices are made in a batch
 * by the voice manager and destroyed only when the pool is rebuilt. Main
 * thread only.
 *
 *     Voice voice(Voice::c_2dMono, options);
 *     if (voice.hasBuffer()) buffer.attachVoice(&voice);
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/SfxPc/BufferData.h"

namespace tovi::tw::sound {

// The sound options the voices are made by (the game's settings).
struct VoiceOptions {
    int quality = 1;        // 0, 1 or 2
    int cacheSizeMs = 100;  // the buffer cache
    bool hardware = false;  // place voices on the device's own sources
};

class Voice final : public kov2::sfx::IVoiceRing {
public:
    static constexpr int c_3d = 1;
    static constexpr int c_2dMono = 2;
    static constexpr int c_2dStereo = 4;
    static constexpr int c_forceSoftware = 8;
    static constexpr int c_ringBuffers = 4;

    Voice(int flags, const VoiceOptions& options);
    ~Voice() override;
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    void release();
    void silence();
    bool hasBuffer() const { return m_source != 0; }

    // 1 = 3D, 2 = 2D mono, 4 = 2D stereo.
    int getType() const { return m_type; }
    bool isInHardware() const { return m_inHardware; }
    // Bytes by the cache size, even, whole frames.
    int getSize() const { return m_size; }
    static int rateOfQuality(int quality);
    static int sizeFor(int cacheSizeMs, int channels, int rate);

    void* m_owner = nullptr;
    bool m_loop = false;
    bool m_started = false;

    uint32_t getSource() const override { return m_source; }
    const std::vector<uint32_t>& getRingBuffers() const override { return m_buffers; }
    int getRingSize() const override { return m_ringSize; }
    int getChannels() const override { return m_channels; }
    int getRate() const override { return m_rate; }
    bool getLoop() const override { return m_loop; }

    // Voices living in hardware (the device's mono sources).
    static int hardwareVoices();

private:
    int m_type = 0;
    bool m_inHardware = false;
    int m_channels = 0;
    int m_rate = 0;
    int m_size = 0;
    int m_ringSize = 0;
    uint32_t m_source = 0;
    std::vector<uint32_t> m_buffers;
};

} // namespace tovi::tw::sound
