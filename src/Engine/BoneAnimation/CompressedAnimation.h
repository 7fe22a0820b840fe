/*
 * The frames of a bone animation, kept compressed: per bone seven tracks
 * (rotation x, y, z, w, position x, y, z) of run-length coded, quantised
 * 16-bit values. A run starts with a header whose low byte holds the run
 * length in frames (bits 0-6) and a constant flag (bit 7) and whose high
 * byte is the distance in values to the next run's header; a constant run
 * is followed by one value, any other run by one value per frame. A value v
 * decodes to v / (2^precision - 1).
 *
 * BoneAnimation fills it from a file after checking every run; the frame
 * getters then decode only the values they need, walking the runs of a
 * track from its start.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace tovi::kov2::geom {

// The data of one bone: all seven tracks one after the other.
struct BoneTracks {
    // Entry k is where track k + 1 begins (in values from the start of data).
    uint16_t trackEnds[6] = {0, 0, 0, 0, 0, 0};
    std::vector<int16_t> data;
};

class CompressedAnimation {
public:
    static constexpr int32_t c_trackCount = 7;
    static constexpr int32_t c_defaultPrecision = 15;

    // Quaternion x, y, z, w of the frame; an Assert for a frame out of range
    // (the identity is returned then).
    void getRotation(int32_t bone, int32_t frame, float out[4]) const;
    // Position x, y, z of the frame; the same Assert (zero returned).
    void getPosition(int32_t bone, int32_t frame, float out[3]) const;
    // One decoded value; the frame must be covered by the track's runs.
    float decode(int32_t bone, int32_t frame, int32_t track) const;

    // Where track k of a bone begins and ends in its data.
    uint32_t trackBegin(int32_t bone, int32_t track) const;
    uint32_t trackEnd(int32_t bone, int32_t track) const;

    int32_t getFrameCount() const { return m_frameCount; }
    int32_t getBoneCount() const { return m_boneCount; }
    int32_t getPrecision() const { return m_precision; }

private:
    friend class BoneAnimation;

    bool checkFrame(int32_t bone, int32_t frame) const;

    uint16_t m_frameCount = 0;
    uint8_t m_boneCount = 0;
    uint8_t m_precision = c_defaultPrecision;
    std::vector<BoneTracks> m_tracks;
};

} // namespace tovi::kov2::geom
