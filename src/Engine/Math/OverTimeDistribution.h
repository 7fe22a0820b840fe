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
 */
#pragma once

#include <cstdint>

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
    float getSample(int32_t index) const;
    float getBaseValue() const { return m_base; }

    // index = t x 100 truncated, fraction the rest.
    static void splitTime(float t, int32_t& index, float& fraction);
    // Linear between sample index and the next; index 100 and beyond read
    // sample 100, below 0 sample 0.
    float getValueAt(int32_t index, float fraction) const;
    float getValue(float t) const;

private:
    void interpolate();

    float m_base;
    float m_samples[c_lastIndex + 1];
    uint32_t m_keys[4];
};

} // namespace tovi::kov2
