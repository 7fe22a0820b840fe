// Ogg Theora films made in memory for tests, benchmarks and fuzz seeds.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace halvo::test {

struct TestFilmShape {
    uint32_t width = 32;
    uint32_t height = 32;
    uint32_t frames = 4;
    uint32_t fpsNumerator = 25;
    uint32_t fpsDenominator = 1;
    // x r g b of a pixel of a frame (0-based); black when empty.
    std::function<uint32_t(uint32_t frame, uint32_t x, uint32_t y)> colour;
    // A Vorbis sound track of a sine tone over the film's length; none at 0 Hz.
    double toneHz = 0.0;
    double toneAmplitude = 0.5;
    uint32_t audioRate = 44100;
    uint32_t audioChannels = 1;
};

// The whole file; empty when the encoder refuses the shape.
std::vector<uint8_t> writeTestFilm(const TestFilmShape& shape);

} // namespace halvo::test
