// Films: Ogg pages, Theora and Vorbis headers, frames and sound, opened and
// stepped 30 times with each picture copied into a buffer of its size in both
// layouts and the sound taken: never a crash, a hang or a read or write
// outside a buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Film/PlatformFilm.h"
#include "FuzzTarget.h"

namespace {

class BytesSource final : public tovi::platform::FilmSource {
public:
    BytesSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    size_t read(void* buffer, size_t count) override
    {
        size_t n = count < m_size - m_position ? count : m_size - m_position;
        if (n > 0)
            std::memcpy(buffer, m_data + m_position, n);
        m_position += n;
        return n;
    }
    bool seek(uint64_t position) override
    {
        if (position > m_size)
            return false;
        m_position = size_t(position);
        return true;
    }
    uint64_t size() override { return m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

} // namespace

HALVO_FUZZ_TARGET(theora_film)(const uint8_t* data, size_t size)
{
    std::string error;
    auto film = tovi::platform::Film::open(std::make_unique<BytesSource>(data, size), error);
    if (film == nullptr)
        return 0;
    std::vector<uint8_t> picture(size_t(film->getWidth()) * film->getHeight() * 4);
    std::vector<int16_t> sound;
    for (int step = 0; step < 30; ++step) {
        film->doFrame();
        film->copyToBuffer(picture.data(), film->getWidth() * 4, film->getHeight(), tovi::platform::FSXrgb8888);
        film->copyToBuffer(picture.data(), film->getWidth() * 2, film->getHeight(), tovi::platform::FSRgb565);
        sound.clear();
        film->takeAudio(sound);
        if (film->getAudioChannels() == 0 && !sound.empty())
            __builtin_trap(); // a silent film hands out no sound
        film->nextFrame();
    }
    return 0;
}
