#include "Engine/Math/OverTimeDistribution.h"

namespace tovi::kov2 {

namespace {

bool isIndex(int32_t index) { return index >= 0 && index <= OverTimeDistribution::c_lastIndex; }

} // namespace

OverTimeDistribution::OverTimeDistribution(float value) : m_base(value) { reset(); }

void OverTimeDistribution::reset()
{
    for (float& sample : m_samples)
        sample = m_base;
    for (uint32_t& word : m_keys)
        word = 0;
}

bool OverTimeDistribution::isKey(int32_t index) const
{
    return isIndex(index) && (m_keys[index / 32] & (1u << (index % 32))) != 0;
}

float OverTimeDistribution::getSample(int32_t index) const { return isIndex(index) ? m_samples[index] : 0.0f; }

void OverTimeDistribution::setKey(int32_t index, float value)
{
    if (!isIndex(index))
        return;
    m_samples[index] = value;
    m_keys[index / 32] |= 1u << (index % 32);
    interpolate();
}

void OverTimeDistribution::removeKey(int32_t index)
{
    if (!isIndex(index))
        return;
    m_samples[index] = m_base;
    m_keys[index / 32] &= ~(1u << (index % 32));
    interpolate();
}

void OverTimeDistribution::interpolate()
{
    int32_t j = 0;
    while (j < c_lastIndex) {
        int32_t i = j + 1;
        while (i <= c_lastIndex && !isKey(i))
            ++i;
        if (i > c_lastIndex) {
            i = c_lastIndex;
            m_samples[i] = m_samples[j];
        }
        long double a = m_samples[j];
        long double b = m_samples[i];
        for (int32_t k = j; k <= i; ++k)
            m_samples[k] = static_cast<float>(((i - k) * a + (k - j) * b) / (i - j));
        j = i;
    }
}

void OverTimeDistribution::splitTime(float t, int32_t& index, float& fraction)
{
    float scaled = t * 100.0f;
    index = static_cast<int32_t>(scaled);
    fraction = scaled - static_cast<float>(index);
}

float OverTimeDistribution::getValueAt(int32_t index, float fraction) const
{
    // t = 1 lands on the last sample, which has no successor.
    if (index >= c_lastIndex)
        return m_samples[c_lastIndex];
    if (index < 0)
        return m_samples[0];
    return (1.0f - fraction) * m_samples[index] + fraction * m_samples[index + 1];
}

float OverTimeDistribution::getValue(float t) const
{
    if (!(t > 0.0f))
        return m_samples[0];
    if (t >= 1.0f)
        return m_samples[c_lastIndex];
    int32_t index = 0;
    float fraction = 0.0f;
    splitTime(t, index, fraction);
    return getValueAt(index, fraction);
}

} // namespace tovi::kov2
