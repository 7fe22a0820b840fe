/*
 * Tone streams: one playable instance of a sample line. A tone owns a
 * sample buffer (2D or 3D), keeps the playback values its patch player sets
 * (volume, pitch source, random start pitch, position, distances, priority,
 * stop mode) and turns them into buffer settings once per sound update. It
 * borrows a voice from its engine's voice manager to sound and reads the
 * engine-wide values of its context. Main thread only; every buffer call
 * holds the buffer's mutex, which the sound thread streams under.
 *
 *     ToneContext context(voices);
 *     ToneStream* tone = ToneStream::create(context);
 *     if (tone->load("shot.wav", true, false)) {
 *         tone->setPosition(where);
 *         voices.requestVoice(tone, false);   // play() follows
 *     }
 */
#pragma once

#include <memory>
#include <string>

#include "Engine/Math/Vector.h"
#include "TWSoundEngine/VoiceManager.h"

namespace tovi::kov2::sfx {
class BufferData;
}

namespace tovi::tw::sound {

// What sets a tone's pitch: it receives the pitch and changes it.
class ISoundPitchSource {
public:
    virtual ~ISoundPitchSource() = default;
    virtual void writePitch(float& pitch) = 0;
};

// What the tones of one sound engine share: the voice manager they borrow
// voices from and give them back to, and the engine-wide values each tone
// reads at its update. It outlives its tones.
struct ToneContext {
    explicit ToneContext(VoiceManager& voiceManager) : voices(voiceManager) {}
    VoiceManager& voices;
    // How often a pitch source is applied (seconds; 1 / the pitch change
    // rate); the sound settings files set 15 updates a second.
    float pitchChangeInterval = 1.0f / 15.0f;
    // What every tone volume is multiplied by (the master volume).
    float volumeFactor = 1.0f;
};

class ToneStream final : public IVoiceTone {
public:
    // A blank tone of the context's engine; null when out of memory.
    static ToneStream* create(ToneContext& context);
    ~ToneStream() override;
    ToneStream(const ToneStream&) = delete;
    ToneStream& operator=(const ToneStream&) = delete;

    // Binds the tone to a sample once; the same sample again is true at once.
    bool load(const std::string& name, bool is3d, bool streaming);

    void setVolume(float volume); // clamped to 0..1
    float getVolume() const { return m_volume; }
    void setRandomStartPitch(float low, float high);
    // Applied at the next update, then cleared.
    void setPitchSource(ISoundPitchSource* source) { m_pitchSource = source; }
    void setFrequency(unsigned hz);
    unsigned getFrequency() const;
    // 0, 1: stop at once; 2: a looping tone ends its pass; others: nothing.
    void setStopMode(int mode) { m_stopMode = mode; }
    // Handed to a 2D buffer at the next update, so a script's pan is heard;
    // 3D tones are placed by their position instead.
    void setPan(float pan) { m_pan = pan; }
    float getPan() const { return m_pan; }
    // The volume group the tone's player plays it in, for the sound listing.
    void setGroup(const std::string& group) { m_group = group; }
    const std::string& getGroup() const { return m_group; }
    // The sample the tone is bound to; empty before load.
    const std::string& getName() const { return m_name; }
    void setPosition(const kov2::Vec3& position) { m_position = position; }
    kov2::Vec3 getPosition() const { return m_position; }
    void setVelocity(const kov2::Vec3& velocity) { m_velocity = velocity; }
    // 3D tones only; 2D tones ignore them and answer 0.
    void setMinDistance(float distance);
    float getMinDistance() const;
    void setMaxDistance(float distance);
    float getMaxDistance() const;
    void setPriority(int priority) { m_priority = priority; }
    void setFlags(int flags);
    int getFlags() const { return m_flags; }
    void setLocation(int location);
    int getLocation() const { return m_location; }
    void setDistance(float distance) { m_distance = distance; }
    float getPitch() const { return m_pitch; }
    float getRandomPitchOffset() const { return m_randomPitchOffset; }

    // IVoiceTone
    bool is3d() const override { return m_is3d; }
    bool isStereo() const override { return m_stereo; }
    int getPriority() const override { return m_priority; }
    float getDistance() const override { return m_distance; }
    bool isPlaying() const override;
    void stop() override;
    void update(float dt) override;
    void play(Voice* voice) override;
    kov2::sfx::BufferData* getSampleBuffer() override { return m_buffer.get(); }

private:
    explicit ToneStream(ToneContext& context) : m_context(context) {}
    void calcPitch(float dt);

    ToneContext& m_context;
    float m_volume = 1.0f;
    ISoundPitchSource* m_pitchSource = nullptr;
    float m_pitchTimer = 3.4028235e38f;
    float m_randomLow = 0.0f;
    float m_randomHigh = 0.0f;
    float m_randomPitchOffset = 0.0f;
    float m_randomPitchDrawn = 0.0f;
    float m_pitch = 1.0f;
    int m_stopMode = 1;
    bool m_is3d = false;
    float m_distance = 0.0f;
    bool m_stereo = false;
    kov2::Vec3 m_position;
    kov2::Vec3 m_velocity;
    int m_priority = 0;
    int m_flags = 0;
    int m_location = 0;
    std::unique_ptr<kov2::sfx::BufferData> m_buffer;
    std::string m_name;
    std::string m_group = "Default";
    float m_pan = 0.0f;
    bool m_streaming = false;
};

} // namespace tovi::tw::sound
