// Generated tones and measurements of rendered 16-bit stereo sound.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovi::test {

// A mono 16-bit sine tone.
inline std::vector<int16_t> makeTone(int rate, double frequency, double seconds, double amplitude = 0.5)
{
    const size_t count = static_cast<size_t>(rate * seconds);
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * double(i) / rate)));
    return samples;
}

// One channel (0 left, 1 right) of interleaved stereo frames [first, first + count).
inline std::vector<double> channelOf(const std::vector<int16_t>& stereo, int channel, size_t first, size_t count)
{
    std::vector<double> out;
    for (size_t i = first; i < first + count && 2 * i + 1 < stereo.size(); ++i)
        out.push_back(stereo[2 * i + channel] / 32768.0);
    return out;
}

inline double rmsOf(const std::vector<double>& values)
{
    double sum = 0.0;
    for (double v : values)
        sum += v * v;
    return values.empty() ? 0.0 : std::sqrt(sum / double(values.size()));
}

// Frequency by upward zero crossings over the run. A crossing counts only
// after the signal went below -threshold, so the mixer's dither near zero
// adds none.
inline double zeroCrossingFrequency(const std::vector<double>& values, int rate, double threshold = 0.01)
{
    int crossings = 0;
    size_t firstCrossing = 0, lastCrossing = 0;
    bool armed = false;
    for (size_t i = 1; i < values.size(); ++i) {
        if (values[i] < -threshold)
            armed = true;
        if (armed && values[i - 1] < 0.0 && values[i] >= 0.0) {
            if (crossings == 0)
                firstCrossing = i;
            lastCrossing = i;
            ++crossings;
            armed = false;
        }
    }
    if (crossings < 2)
        return 0.0;
    return double(crossings - 1) * rate / double(lastCrossing - firstCrossing);
}

inline double decibels(double ratio) { return 20.0 * std::log10(ratio); }

} // namespace tovi::test
