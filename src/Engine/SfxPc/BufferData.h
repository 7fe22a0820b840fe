/*
 * Sample buffers: the playing side of one tone. A buffer refers to one
 * shared sample of the sample table and, while its tone holds a voice,
 * streams the sample through the voice's ring: a source with four queued
 * device buffers (the ring in quarters) that streamUpdate takes back as they
 * are played, refills from the sample and queues again. Volume, pitch and
 * pan changes are queued by id and sent in one commit per sound update.
 *
 *     Buffer2dData buffer;
 *     buffer.loadSample("sound/shot_22kHz.wav");
 *     std::lock_guard lock(buffer.getMutex());
 *     buffer.attachVoice(&voice);                 // primes the ring and plays
 *     buffer.setVolume(0.5f); buffer.commitSettings();
 *     buffer.streamUpdate();                      // the sound thread, ~20 times a second
 *
 * Every caller holds the buffer's mutex around its calls.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/Math/Vector.h"
#include "Engine/SfxPc/Sample.h"

namespace tovi::kov2::sfx {

// What a buffer needs of a voice (the voice layer implements it): the
// device source, its ring of buffers and the loop flag of the request.
class IVoiceRing {
public:
    virtual ~IVoiceRing() = default;
    virtual uint32_t getSource() const = 0;
    // The ring's device buffers, all of ringSize / count bytes.
    virtual const std::vector<uint32_t>& getRingBuffers() const = 0;
    virtual int getRingSize() const = 0;
    virtual int getChannels() const = 0;
    virtual int getRate() const = 0;
    virtual bool getLoop() const = 0;
};

// A voice's start: stops its source, fills each buffer of its ring by fill
// (into scratch), queues them all and plays. False, doing nothing, without a
// sound device. Device errors are logged under source.
bool primeRing(const IVoiceRing& voice, std::vector<uint8_t>& scratch,
               const std::function<void(std::vector<uint8_t>&)>& fill, const char* source);

enum BufferChange : int {
    BCVolume = 0,
    BCPitchFrequency = 1,
    BCFrequency = 2,
    BCPan = 3,
    BCPosition = 4,
    BCVelocity = 5,
    BCMaxDistance = 6,
    BCMinDistance = 7,
    BCConeAngles = 8,
    BCConeOrientation = 9,
    BCConeOutsideVolume = 10,
};

// The bytes of the samples that 2D and that 3D buffers hold, each sample
// counted once per kind (the sound info view's memory line).
void getSampleMemory(int& bytes2d, int& bytes3d);

// Millibels of a linear gain: ln g x 865.617 truncated, -10000..0.
int gainToMillibels(float gain);
// The device gain of millibels: 10^(mB / 2000).
float millibelsToGain(int millibels);

class BufferData {
public:
    BufferData();
    virtual ~BufferData();
    BufferData(const BufferData&) = delete;
    BufferData& operator=(const BufferData&) = delete;

    virtual bool loadSample(const std::string& name);
    // Null asks a playing buffer to stop at the end of its current pass.
    virtual bool attachVoice(IVoiceRing* voice);
    virtual bool stop();
    virtual bool isPlaying() const { return m_active; }
    virtual bool isPlayingLooped() const { return m_active && m_loop; }
    // The sound thread's refill of the ring.
    virtual void streamUpdate();
    virtual void setVolume(float volume);
    virtual void setPitch(float pitch);
    virtual void setFrequency(float hz);
    virtual float getVolume() const { return m_volume; }
    virtual float getPitch() const;
    virtual float getPitchExponent() const { return m_pitchExponent; }
    virtual int getFrequency() const { return m_frequencyHz; }
    virtual void commitSettings();
    std::recursive_mutex& getMutex() { return m_mutex; }
    virtual void applyAllSettings();

    int getMillibels() const { return m_millibels; }
    const std::list<int>& getPendingChanges() const { return m_pendingChanges; }
    int getBytesPlayed() const { return m_bytesPlayed; }

    // Every living buffer, for the rate change after a reload.
    static std::vector<BufferData*>& allBuffers();

    SampleTable::iterator m_bufferIterator;
    std::string m_sampleName;
    // The rate the buffer's samples are at (set by a reload).
    uint32_t m_frequency = 0;

protected:
    // Applies the base changes; the kinds add theirs.
    void commitBase();
    uint32_t source() const { return m_voice ? m_voice->getSource() : 0; }

    std::recursive_mutex m_mutex;
    IVoiceRing* m_voice = nullptr;
    bool m_loop = false;
    bool m_active = false;
    int m_sampleCursor = 0;
    int m_writeCursor = 0;
    float m_volume = 1.0f;
    int m_millibels = 0;
    float m_pitch = 1.0f;
    float m_pitchExponent = 0.0f;
    int m_frequencyHz = 0;
    int m_ringSize = 0;
    int m_bytesPlayed = 0;
    bool m_stopping = false;
    bool m_stopRequested = false;
    int m_endPosition = 0;
    bool m_endWritten = false;
    int m_totalWritten = 0;
    std::list<int> m_pendingChanges;

private:
    // Writes the next quarter of the ring into out.
    void fillQuarter(std::vector<uint8_t>& out);
    void fillLooping(uint8_t* out, int count);
    void fillOnce(uint8_t* out, int count);
    int sampleSize() const;
    const uint8_t* sampleBytes() const;
    float devicePitch() const;

    int m_processedBytes = 0;
    std::vector<uint8_t> m_scratch;
};

class Buffer2dData : public BufferData {
public:
    // -10000 (left only) .. 10000 (right only), in millibels of the other side.
    virtual void setPan(float pan);
    virtual float getPan() const { return m_pan; }
    virtual bool isStereo() const;
    void commitSettings() override;
    void applyAllSettings() override;

private:
    void sendPan();
    float m_pan = 0.0f;
};

// A buffer placed in the world: inverse distance from the minimum distance,
// silent beyond the maximum; 3D changes wait for the listener's commit.
class Buffer3dData : public BufferData {
public:
    virtual void setPosition(const Vec3& position);
    virtual void setVelocity(const Vec3& velocity);
    virtual Vec3 getPosition() const { return m_position; }
    virtual Vec3 getVelocity() const { return m_velocity; }
    virtual void setMaxDistance(float distance);
    virtual float getMaxDistance() const { return m_maxDistance; }
    virtual void setMinDistance(float distance);
    virtual float getMinDistance() const { return m_minDistance; }
    virtual void setConeAngles(unsigned inside, unsigned outside);
    // False while no sample data is loaded.
    virtual bool getConeAngles(unsigned& inside, unsigned& outside) const;
    virtual void setConeOrientation(const Vec3& orientation);
    virtual Vec3 getConeOrientation() const { return m_coneOrientation; }
    virtual void setConeOutsideVolume(float volume);
    virtual float getConeOutsideVolume() const { return m_coneOutsideVolume; }
    void commitSettings() override;
    void applyAllSettings() override;

private:
    void send(int change);
    // Beyond the maximum distance from the listener the buffer is silent.
    void updateMute();

    Vec3 m_position;
    Vec3 m_velocity;
    float m_maxDistance = 60.0f;
    float m_minDistance = 10.0f;
    unsigned m_coneInside = 360;
    unsigned m_coneOutside = 360;
    Vec3 m_coneOrientation{0.1f, 0.0f, 0.0f};
    float m_coneOutsideVolume = 1.0f;
    int m_coneOutsideMillibels = 0;
    float m_appliedRolloff = -1.0f;
    bool m_muted = false;
};

} // namespace tovi::kov2::sfx
