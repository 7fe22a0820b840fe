/*
 * A value over a normalised argument t in 0 .. 1: 101 samples at steps of
 * 0.01, some of them keys, the samples between keys on the straight line
 * between them. Vehicle engines keep their torque and gear ratio curves in
 * it, effects their values over a particle's life:
 *
 *     OverTimeDistribution curve(1.0f);
 *     curve.setKey(0, 0.7f);
 *     curve.setKey(100, 0.7f);
 *     float value = curve.getValue(0.35f);
 *
 * Sample 0 anchors the interpolation whether or not it is a key; the samples
 * after the last key equal it.
 *
 * Text form (console arguments and saved scripts): the keys in ascending
 * order as index "/" value pairs separated by "|", e.g. 0/1|50/0.5|100/0; no
 * keys write nothing. OverTimeVec4Distribution keys four such curves together
 * and writes index/x/y/z/w groups.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Math/Vector.h"

namespace tovi::kov2 {

class OverTimeDistribution {
public:
    static constexpr int32_t c_lastIndex = 100;

    explicit OverTimeDistribution(float value = 1.0f);

    // No keys; every sample the base value.
    void reset();
    // Index 0 .. 100; others are ignored.
    void setKey(int32_t index, float value);
    void removeKey(int32_t index);
    bool isKey(int32_t index) const;
    bool hasKeys() const { return (m_keys[0] | m_keys[1] | m_keys[2] | m_keys[3]) != 0; }
    float getSample(int32_t index) const;
    float getBaseValue() const { return m_base; }

    // index = t x 100 truncated, fraction the rest. t at or below 0 (and NaN)
    // gives sample 0, t at or above 1 sample 100, both with fraction 0.
    static void splitTime(float t, int32_t& index, float& fraction);
    // Linear between sample index and the next; index 100 and beyond read
    // sample 100, below 0 sample 0.
    float getValueAt(int32_t index, float fraction) const;
    float getValue(float t) const;

    // Appends the text form.
    void writeText(std::string& out) const;
    // Resets, then reads pairs while each value is followed at once by "|".
    // A pair whose fields do not parse ends the reading and sets no key; the
    // keys read before it stay. Indexes outside 0 .. 100 set no key.
    void readText(const std::string& text);

private:
    void interpolate();

    float m_base;
    float m_samples[c_lastIndex + 1];
    uint32_t m_keys[4];
};

// Four curves keyed together: a colour's red, green, blue and alpha.
class OverTimeVec4Distribution {
public:
    OverTimeVec4Distribution(float x = 1.0f, float y = 1.0f, float z = 1.0f, float w = 1.0f);

    void reset();
    void setKey(int32_t index, const Vec4& value);
    // A key in any channel.
    bool isKey(int32_t index) const;
    bool hasKeys() const;
    Vec4 getSample(int32_t index) const;
    const OverTimeDistribution& channel(int i) const { return m_channels[i]; }

    void writeText(std::string& out) const;
    // As OverTimeDistribution::readText, with index/x/y/z/w groups.
    void readText(const std::string& text);

private:
    OverTimeDistribution m_channels[4];
};

} // namespace tovi::kov2
