// Writes a one-colour Ogg Theora film for the end-to-end tests, with a
// Vorbis sine tone of the given frequency (mono, 44100 Hz) when one is named:
//
//   write_test_film <file> <width> <height> <frames> <frames a second> <RRGGBB> [<tone Hz>]
//
// Exit 0 when the file is written, 1 with a line on standard error otherwise.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/TestFilm.h"

namespace {

bool readNumber(const char* text, int base, unsigned long maximum, uint32_t& value)
{
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text, &end, base);
    if (end == text || *end != '\0' || (parsed == 0 && base == 10) || parsed > maximum)
        return false;
    value = uint32_t(parsed);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    halvo::test::TestFilmShape shape;
    uint32_t colour = 0;
    uint32_t toneHz = 0;
    if ((argc != 7 && argc != 8) || !readNumber(argv[2], 10, 4096, shape.width) ||
        !readNumber(argv[3], 10, 4096, shape.height) || !readNumber(argv[4], 10, 100000, shape.frames) ||
        !readNumber(argv[5], 10, 1000, shape.fpsNumerator) || !readNumber(argv[6], 16, 0xffffff, colour) ||
        (argc == 8 && !readNumber(argv[7], 10, 20000, toneHz))) {
        std::fprintf(stderr,
                     "usage: write_test_film <file> <width> <height> <frames> <frames a second> <RRGGBB> [<tone Hz>]\n");
        return 1;
    }
    shape.toneHz = toneHz;
    shape.colour = [colour](uint32_t, uint32_t, uint32_t) { return colour; };
    const std::vector<uint8_t> bytes = halvo::test::writeTestFilm(shape);
    std::ofstream out(argv[1], std::ios::binary);
    if (bytes.empty() || !out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()))) {
        std::fprintf(stderr, "write_test_film: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
