// Ogg Theora films: the Ogg pages are taken from the source a block at a
// time, only the first Theora stream's packets are decoded, and the picture
// is kept as x r g b words, so copies into a locked texture need no decoder.
// The first Vorbis stream's packets are decoded as their pages arrive.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "Platform/Film/PlatformFilm.h"
#include "Platform/PlatformTime.h"

namespace tovi::platform {

namespace {

constexpr size_t c_readBlock = 4096;
// The frame count comes from the last page's granule position: the tail is
// searched in growing pieces, up to the whole file.
constexpr uint64_t c_firstTail = 64 * 1024;
// Sound is decoded at least this far past the picture on show, so a voice
// never waits on the next picture's pages; at most this many pages are read
// ahead for it in one step.
constexpr double c_audioLead = 0.25;
constexpr int c_audioLeadPages = 64;
// Samples nobody takes are dropped beyond this many seconds.
constexpr uint32_t c_audioKeptSeconds = 4;
constexpr long c_minAudioRate = 1000;
constexpr long c_maxAudioRate = 192000;

inline uint32_t toXrgb(int luma, int32_t red, int32_t green, int32_t blue)
{
    const int c = 298 * (luma - 16) + 128;
    return uint32_t(std::clamp((c + red) >> 8, 0, 255)) << 16 | uint32_t(std::clamp((c + green) >> 8, 0, 255)) << 8 |
           uint32_t(std::clamp((c + blue) >> 8, 0, 255));
}

// A row of halved chroma samples widened to one per column.
void widenChroma(const unsigned char* __restrict samples, unsigned char* __restrict columns, uint32_t width)
{
    uint32_t column = 0;
#if defined(__SSE2__)
    // Each byte doubled in place: 16 samples make 32 columns.
    for (; column + 32 <= width; column += 32) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + column / 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(columns + column), _mm_unpacklo_epi8(sixteen, sixteen));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(columns + column + 16), _mm_unpackhi_epi8(sixteen, sixteen));
    }
#endif
    for (; column < width; ++column)
        columns[column] = samples[column >> 1];
}

// The conversion is most of a film frame's cost. The vector form computes
// exactly what toXrgb does: each channel is one or two 16-bit multiply-adds
// of (luma - 16, chroma - 128) pairs into 32 bits, plus 128, shifted right
// by 8; the saturating packs to 16 and then 8 bits are the clamp to 0-255.
// Processors without it take the plain loop, which the compiler vectorises
// for the baseline.
#if defined(__x86_64__) && defined(__GNUC__)
#define HALVO_FILM_AVX2 1
#define HALVO_AVX2_TARGET __attribute__((target("avx2")))

HALVO_AVX2_TARGET inline __m256i pairOf(short a, short b)
{
    return _mm256_set1_epi32(int(uint32_t(uint16_t(a)) | uint32_t(uint16_t(b)) << 16));
}

// One channel from the multiply-add sums of two halves of eight pixels.
HALVO_AVX2_TARGET inline __m256i channelOf(__m256i low, __m256i high)
{
    return _mm256_packs_epi32(_mm256_srai_epi32(low, 8), _mm256_srai_epi32(high, 8));
}

// 16 bytes from p as 16-bit values less the bias.
HALVO_AVX2_TARGET inline __m256i widened(const unsigned char* p, short bias)
{
    return _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                            _mm256_set1_epi16(bias));
}

// 16 pixels a step. The 256-bit operations work on two 128-bit halves (8
// pixels each), so the result's halves are put back in pixel order before
// the stores.
HALVO_AVX2_TARGET
size_t convertAvx2(const unsigned char* luma, const unsigned char* blue, const unsigned char* red, uint32_t* out,
                   size_t width)
{
    const __m256i redFactors = pairOf(298, 409), greenFactors = pairOf(298, -100), greenRest = pairOf(-208, 128),
                  blueFactors = pairOf(298, 516), half = _mm256_set1_epi32(128), one = _mm256_set1_epi16(1),
                  zero = _mm256_setzero_si256();
    size_t column = 0;
    for (; column + 16 <= width; column += 16) {
        const __m256i y = widened(luma + column, 16), d = widened(blue + column, 128), e = widened(red + column, 128);
        const __m256i ye0 = _mm256_unpacklo_epi16(y, e), ye1 = _mm256_unpackhi_epi16(y, e);
        const __m256i yd0 = _mm256_unpacklo_epi16(y, d), yd1 = _mm256_unpackhi_epi16(y, d);
        const __m256i e0 = _mm256_unpacklo_epi16(e, one), e1 = _mm256_unpackhi_epi16(e, one);
        const __m256i r = channelOf(_mm256_add_epi32(_mm256_madd_epi16(ye0, redFactors), half),
                                    _mm256_add_epi32(_mm256_madd_epi16(ye1, redFactors), half));
        const __m256i g = channelOf(_mm256_add_epi32(_mm256_madd_epi16(yd0, greenFactors), _mm256_madd_epi16(e0, greenRest)),
                                    _mm256_add_epi32(_mm256_madd_epi16(yd1, greenFactors), _mm256_madd_epi16(e1, greenRest)));
        const __m256i b = channelOf(_mm256_add_epi32(_mm256_madd_epi16(yd0, blueFactors), half),
                                    _mm256_add_epi32(_mm256_madd_epi16(yd1, blueFactors), half));
        // Bytes b g r 0 per pixel: the little-endian x r g b word.
        const __m256i bg = _mm256_unpacklo_epi8(_mm256_packus_epi16(b, b), _mm256_packus_epi16(g, g));
        const __m256i r0 = _mm256_unpacklo_epi8(_mm256_packus_epi16(r, r), zero);
        const __m256i low = _mm256_unpacklo_epi16(bg, r0), high = _mm256_unpackhi_epi16(bg, r0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + column), _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + column + 8), _mm256_permute2x128_si256(low, high, 0x31));
    }
    return column;
}
#endif

} // namespace

// Rec. 601 video range to full range x r g b, in 8.8 fixed point, from the
// luma and one chroma sample per column.
void convertFilmPixels(const unsigned char* luma, const unsigned char* blue, const unsigned char* red, uint32_t* out,
                       size_t width)
{
    size_t column = 0;
#if defined(HALVO_FILM_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        column = convertAvx2(luma, blue, red, out, width);
#endif
    for (; column < width; ++column) {
        const int d = int(blue[column]) - 128, e = int(red[column]) - 128;
        out[column] = toXrgb(luma[column], 409 * e, -100 * d - 208 * e, 516 * d);
    }
}

namespace {

class TheoraFilm final : public Film {
public:
    explicit TheoraFilm(std::unique_ptr<FilmSource> source) : m_source(std::move(source))
    {
        ogg_sync_init(&m_sync);
        th_info_init(&m_info);
        th_comment_init(&m_comment);
        vorbis_info_init(&m_audioInfo);
        vorbis_comment_init(&m_audioComment);
    }

    ~TheoraFilm() override
    {
        closeDecoder();
        vorbis_comment_clear(&m_audioComment);
        vorbis_info_clear(&m_audioInfo);
        th_comment_clear(&m_comment);
        th_info_clear(&m_info);
        ogg_sync_clear(&m_sync);
    }

    bool start(std::string& error);

    uint32_t getWidth() const override { return m_info.pic_width; }
    uint32_t getHeight() const override { return m_info.pic_height; }
    uint32_t getFrameCount() const override { return m_frameCount; }
    uint32_t getCurrentFrame() const override { return m_current; }
    double getFrameRate() const override { return m_frameRate; }

    bool wait() override { return m_paused || performanceCounter() < m_due; }
    void doFrame() override;
    bool copyToBuffer(void* destination, uint32_t pitch, uint32_t height, uint32_t surface) const override;
    void nextFrame() override;

    void pause(bool paused) override
    {
        if (paused == m_paused)
            return;
        if (paused)
            m_pausedAt = performanceCounter();
        else
            m_due += performanceCounter() - m_pausedAt;
        m_paused = paused;
    }

    void setVolume(uint32_t volume) override { m_volume = volume; }
    uint32_t getVolume() const override { return m_volume; }
    void setSoundOn(bool on) override { m_soundOn = on; }
    void setVideoOn(bool on) override { m_videoOn = on; }

    uint32_t getAudioChannels() const override { return m_audioReady ? m_audioChannels : 0; }
    uint32_t getAudioRate() const override { return m_audioReady ? uint32_t(m_audioInfo.rate) : 0; }
    const std::string& getAudioError() const override { return m_audioError; }
    void takeAudio(std::vector<int16_t>& out) override
    {
        out.insert(out.end(), m_audio.begin(), m_audio.end());
        m_audio.clear();
    }

private:
    bool readPage(ogg_page& page);
    bool readHeaders(std::string& error);
    bool takeFirstPacket(ogg_page& page, th_setup_info** setup, int& headers);
    void routePage(ogg_page& page);
    bool audioHeadersDue() const { return m_haveAudioStream && !m_audioReady && m_audioHeaders < 3; }
    void startAudio();
    void dropAudio(const char* reason);
    void closeAudio();
    void decodeAudio();
    void readAudioAhead();
    bool countFrames();
    bool rewind();
    void closeDecoder();
    void convertRow(uint32_t row, uint32_t* out) const;

    std::unique_ptr<FilmSource> m_source;
    uint64_t m_position = 0; // of the source, after the bytes handed to the sync state
    ogg_sync_state m_sync;
    ogg_stream_state m_stream{};
    bool m_haveStream = false;
    th_info m_info;
    th_comment m_comment;
    th_dec_ctx* m_decoder = nullptr;

    uint32_t m_frameCount = 0;
    uint32_t m_current = 1;
    double m_frameRate = 1.0;
    uint64_t m_period = 1; // counter ticks a frame
    uint64_t m_due = 0;
    uint64_t m_pausedAt = 0;
    bool m_paused = false;
    uint32_t m_volume = 0;
    bool m_soundOn = true;
    bool m_videoOn = true;
    // The decoder's last picture (valid until its next packet); black
    // before the first one.
    th_ycbcr_buffer m_planes{};
    bool m_havePicture = false;
    bool m_rewindDue = false; // the last frame was shown: start again at the next decode
    mutable std::vector<uint32_t> m_row; // a converted row for the 16-bit copy
    mutable std::vector<unsigned char> m_wideChroma; // a row's chroma, one sample per column

    // The sound stream: found, its headers read, then its decoder made.
    ogg_stream_state m_audioStream{};
    bool m_haveAudioStream = false;
    int m_audioHeaders = 0;
    vorbis_info m_audioInfo;
    vorbis_comment m_audioComment;
    vorbis_dsp_state m_audioDsp{};
    vorbis_block m_audioBlock{};
    bool m_audioReady = false;
    bool m_audioRefused = false; // a broken sound stream stays refused after a rewind
    uint32_t m_audioChannels = 0;
    uint64_t m_audioFrames = 0; // decoded since the film (re)started
    std::vector<int16_t> m_audio;
    std::string m_audioError;
};

bool TheoraFilm::readPage(ogg_page& page)
{
    for (;;) {
        int result = ogg_sync_pageout(&m_sync, &page);
        if (result == 1)
            return true;
        if (result < 0)
            continue; // bytes skipped to the next page boundary
        char* buffer = ogg_sync_buffer(&m_sync, long(c_readBlock));
        if (buffer == nullptr)
            return false;
        size_t got = m_source->read(buffer, c_readBlock);
        if (got == 0)
            return false;
        ogg_sync_wrote(&m_sync, long(got));
        m_position += got;
    }
}

// A beginning-of-stream page: the first Theora stream is the pictures, the
// first Vorbis stream the sound; others are skipped.
bool TheoraFilm::takeFirstPacket(ogg_page& page, th_setup_info** setup, int& headers)
{
    ogg_stream_state candidate;
    ogg_stream_init(&candidate, ogg_page_serialno(&page));
    ogg_stream_pagein(&candidate, &page);
    ogg_packet packet;
    const bool havePacket = ogg_stream_packetout(&candidate, &packet) == 1;
    if (havePacket && !m_haveStream && th_decode_headerin(&m_info, &m_comment, setup, &packet) > 0) {
        m_stream = candidate;
        m_haveStream = true;
        headers = 1;
        return true;
    }
    if (havePacket && !m_haveAudioStream && !m_audioRefused && vorbis_synthesis_idheader(&packet) == 1) {
        m_audioStream = candidate;
        m_haveAudioStream = true;
        m_audioHeaders = 0;
        if (vorbis_synthesis_headerin(&m_audioInfo, &m_audioComment, &packet) != 0)
            dropAudio("broken Vorbis headers");
        else
            m_audioHeaders = 1;
        return true;
    }
    ogg_stream_clear(&candidate);
    return false;
}

bool TheoraFilm::readHeaders(std::string& error)
{
    th_setup_info* setup = nullptr;
    int headers = 0;
    ogg_page page;
    ogg_packet packet;
    // Beginning-of-stream pages come first.
    bool pending = false;
    while (readPage(page)) {
        if (!ogg_page_bos(&page)) {
            pending = true;
            break;
        }
        takeFirstPacket(page, &setup, headers);
    }
    if (!m_haveStream) {
        error = "no Theora video stream";
        return false;
    }
    if (pending)
        routePage(page);
    while (headers < 3 || audioHeadersDue()) {
        if (headers < 3) {
            int result = ogg_stream_packetout(&m_stream, &packet);
            if (result < 0)
                continue;
            if (result > 0) {
                if (th_decode_headerin(&m_info, &m_comment, &setup, &packet) <= 0) {
                    th_setup_free(setup);
                    error = "broken Theora headers";
                    return false;
                }
                ++headers;
                continue;
            }
        }
        if (audioHeadersDue()) {
            int result = ogg_stream_packetout(&m_audioStream, &packet);
            if (result < 0)
                continue;
            if (result > 0) {
                if (vorbis_synthesis_headerin(&m_audioInfo, &m_audioComment, &packet) != 0)
                    dropAudio("broken Vorbis headers");
                else
                    ++m_audioHeaders;
                continue;
            }
        }
        if (!readPage(page)) {
            if (headers < 3) {
                th_setup_free(setup);
                error = "the file ends within the Theora headers";
                return false;
            }
            dropAudio("the file ends within the Vorbis headers");
            break;
        }
        routePage(page);
    }
    bool sizes = m_info.pic_width > 0 && m_info.pic_height > 0 && m_info.frame_width <= c_maxSide &&
                 m_info.frame_height <= c_maxSide && m_info.pic_x + m_info.pic_width <= m_info.frame_width &&
                 m_info.pic_y + m_info.pic_height <= m_info.frame_height;
    bool layout = m_info.pixel_fmt == TH_PF_420 || m_info.pixel_fmt == TH_PF_422 || m_info.pixel_fmt == TH_PF_444;
    if (!sizes || !layout || m_info.fps_numerator == 0 || m_info.fps_denominator == 0) {
        th_setup_free(setup);
        error = sizes ? "unsupported Theora picture layout or frame rate" : "Theora picture size out of range";
        return false;
    }
    m_decoder = th_decode_alloc(&m_info, setup);
    th_setup_free(setup);
    if (m_decoder == nullptr) {
        error = "the Theora decoder refused the headers";
        return false;
    }
    if (m_haveAudioStream && m_audioHeaders == 3)
        startAudio();
    return true;
}

// Pages go to the stream they belong to; sound is decoded at once.
void TheoraFilm::routePage(ogg_page& page)
{
    const int serial = ogg_page_serialno(&page);
    if (m_haveStream && serial == m_stream.serialno) {
        ogg_stream_pagein(&m_stream, &page);
        return;
    }
    if (m_haveAudioStream && serial == m_audioStream.serialno) {
        ogg_stream_pagein(&m_audioStream, &page);
        if (m_audioReady)
            decodeAudio();
    }
}

void TheoraFilm::startAudio()
{
    const int channels = m_audioInfo.channels;
    if (channels < 1 || m_audioInfo.rate < c_minAudioRate || m_audioInfo.rate > c_maxAudioRate) {
        dropAudio("unsupported Vorbis channels or rate");
        return;
    }
    if (vorbis_synthesis_init(&m_audioDsp, &m_audioInfo) != 0) {
        dropAudio("the Vorbis decoder refused the headers");
        return;
    }
    if (vorbis_block_init(&m_audioDsp, &m_audioBlock) != 0) {
        vorbis_dsp_clear(&m_audioDsp);
        dropAudio("the Vorbis decoder refused the headers");
        return;
    }
    m_audioReady = true;
    m_audioChannels = channels == 1 ? 1 : 2;
    m_audioFrames = 0;
    // Packets that came with the header pages.
    decodeAudio();
}

// The film plays on without sound; the reason stays for the caller.
void TheoraFilm::dropAudio(const char* reason)
{
    closeAudio();
    m_audioRefused = true;
    m_audioError = reason;
}

void TheoraFilm::closeAudio()
{
    if (m_audioReady) {
        vorbis_block_clear(&m_audioBlock);
        vorbis_dsp_clear(&m_audioDsp);
    }
    m_audioReady = false;
    if (m_haveAudioStream)
        ogg_stream_clear(&m_audioStream);
    m_haveAudioStream = false;
    m_audioHeaders = 0;
    vorbis_comment_clear(&m_audioComment);
    vorbis_info_clear(&m_audioInfo);
    vorbis_info_init(&m_audioInfo);
    vorbis_comment_init(&m_audioComment);
}

// Float samples to 16 bits; more than two channels are mixed down, the
// even ones to the left and the odd ones to the right.
void TheoraFilm::decodeAudio()
{
    ogg_packet packet;
    for (;;) {
        int result = ogg_stream_packetout(&m_audioStream, &packet);
        if (result == 0)
            break;
        if (result < 0)
            continue; // a gap: take the next whole packet
        if (vorbis_synthesis(&m_audioBlock, &packet) == 0)
            vorbis_synthesis_blockin(&m_audioDsp, &m_audioBlock);
        float** pcm = nullptr;
        int frames = 0;
        while ((frames = vorbis_synthesis_pcmout(&m_audioDsp, &pcm)) > 0) {
            if (m_soundOn) {
                const int channels = m_audioInfo.channels;
                const uint32_t out = m_audioChannels;
                for (int frame = 0; frame < frames; ++frame) {
                    for (uint32_t side = 0; side < out; ++side) {
                        float sum = 0.0f;
                        int count = 0;
                        for (int channel = int(side); channel < channels; channel += int(out), ++count)
                            sum += pcm[channel][frame];
                        const float value = count > 0 ? sum / float(count) : 0.0f;
                        // Not-a-number from a damaged packet counts as silence.
                        const float clamped = value >= -1.0f ? std::min(value, 1.0f) : -1.0f;
                        m_audio.push_back(int16_t(std::lrint(value == value ? clamped * 32767.0f : 0.0f)));
                    }
                }
            }
            vorbis_synthesis_read(&m_audioDsp, frames);
            m_audioFrames += uint64_t(frames);
        }
    }
    const size_t kept = size_t(c_audioKeptSeconds) * size_t(m_audioInfo.rate) * m_audioChannels;
    if (m_audio.size() > kept)
        m_audio.erase(m_audio.begin(), m_audio.end() - ptrdiff_t(kept));
}

// Sound up to a little past the picture on show; the pages read on the way
// keep their pictures for the next steps.
void TheoraFilm::readAudioAhead()
{
    if (!m_audioReady)
        return;
    const double until = (double(m_current) / m_frameRate + c_audioLead) * double(m_audioInfo.rate);
    for (int pages = 0; pages < c_audioLeadPages && double(m_audioFrames) < until; ++pages) {
        ogg_page page;
        if (!readPage(page))
            return;
        routePage(page);
    }
}

// The last granule position of our stream names the last frame.
bool TheoraFilm::countFrames()
{
    uint64_t size = m_source->size();
    uint64_t resume = m_position;
    ogg_int64_t last = -1;
    for (uint64_t tail = c_firstTail; last < 0; tail *= 2) {
        uint64_t from = size > tail ? size - tail : 0;
        if (!m_source->seek(from))
            break;
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        ogg_page page;
        for (;;) {
            int result = ogg_sync_pageout(&sync, &page);
            if (result == 1) {
                if (ogg_page_serialno(&page) == m_stream.serialno && ogg_page_granulepos(&page) >= 0)
                    last = ogg_page_granulepos(&page);
                continue;
            }
            if (result < 0)
                continue;
            char* buffer = ogg_sync_buffer(&sync, long(c_readBlock));
            size_t got = buffer != nullptr ? m_source->read(buffer, c_readBlock) : 0;
            if (got == 0)
                break;
            ogg_sync_wrote(&sync, long(got));
        }
        ogg_sync_clear(&sync);
        if (from == 0)
            break;
    }
    if (!m_source->seek(resume))
        return false;
    if (last < 0)
        return false;
    ogg_int64_t frame = th_granule_frame(m_decoder, last);
    if (frame < 0 || frame >= ogg_int64_t(UINT32_MAX))
        return false;
    m_frameCount = uint32_t(frame + 1);
    return true;
}

bool TheoraFilm::start(std::string& error)
{
    if (!readHeaders(error))
        return false;
    if (!countFrames()) {
        error = "no Theora frames";
        return false;
    }
    m_frameRate = double(m_info.fps_numerator) / double(m_info.fps_denominator);
    m_period = std::max<uint64_t>(1, uint64_t(double(performanceFrequency()) / m_frameRate));
    m_row.resize(m_info.pic_width);
    m_due = performanceCounter();
    return true;
}

void TheoraFilm::closeDecoder()
{
    closeAudio();
    m_havePicture = false;
    if (m_decoder != nullptr)
        th_decode_free(m_decoder);
    m_decoder = nullptr;
    if (m_haveStream)
        ogg_stream_clear(&m_stream);
    m_haveStream = false;
}

// After the last frame the film starts again from its headers.
bool TheoraFilm::rewind()
{
    closeDecoder();
    th_comment_clear(&m_comment);
    th_info_clear(&m_info);
    th_info_init(&m_info);
    th_comment_init(&m_comment);
    ogg_sync_reset(&m_sync);
    m_position = 0;
    std::string ignored;
    return m_source->seek(0) && readHeaders(ignored);
}

void TheoraFilm::doFrame()
{
    if (m_rewindDue) {
        m_rewindDue = false;
        rewind();
    }
    if (m_decoder == nullptr)
        return;
    ogg_packet packet;
    for (;;) {
        int result = ogg_stream_packetout(&m_stream, &packet);
        if (result > 0)
            break;
        if (result < 0)
            continue; // a gap in the stream: take the next whole packet
        ogg_page page;
        if (!readPage(page))
            return; // the stream ended early: the last picture stays
        routePage(page);
    }
    ogg_int64_t granule = 0;
    const bool decoded = th_decode_packetin(m_decoder, &packet, &granule) == 0;
    // Pictures read on for the sound come later; the packet's planes stay
    // valid until the decoder's next packet.
    readAudioAhead();
    if (!decoded || !m_videoOn)
        return; // a repeated frame, a damaged packet or music
    m_havePicture = th_decode_ycbcr_out(m_decoder, m_planes) == 0;
}

// One picture row as x r g b. Two pixels share a chroma sample in the
// usual layouts, so pairs are converted together.
void TheoraFilm::convertRow(uint32_t row, uint32_t* out) const
{
    const int xShift = m_info.pixel_fmt == TH_PF_444 ? 0 : 1;
    const int yShift = m_info.pixel_fmt == TH_PF_420 ? 1 : 0;
    const uint32_t width = m_info.pic_width;
    const uint32_t y = m_info.pic_y + row;
    const unsigned char* luma = m_planes[0].data + ptrdiff_t(y) * m_planes[0].stride + m_info.pic_x;
    const unsigned char* blue = m_planes[1].data + ptrdiff_t(y >> yShift) * m_planes[1].stride;
    const unsigned char* red = m_planes[2].data + ptrdiff_t(y >> yShift) * m_planes[2].stride;
    // Plain loops the compiler runs on vector registers: the chroma is
    // widened to a sample per column, then the pixels are converted.
    m_wideChroma.resize(size_t(width) * 2);
    unsigned char* wideBlue = m_wideChroma.data();
    unsigned char* wideRed = wideBlue + width;
    if (xShift == 1 && m_info.pic_x % 2 == 0) {
        widenChroma(blue + m_info.pic_x / 2, wideBlue, width);
        widenChroma(red + m_info.pic_x / 2, wideRed, width);
    } else {
        for (uint32_t column = 0; column < width; ++column) {
            const uint32_t x = (m_info.pic_x + column) >> xShift;
            wideBlue[column] = blue[x];
            wideRed[column] = red[x];
        }
    }
    convertFilmPixels(luma, wideBlue, wideRed, out, width);
}

bool TheoraFilm::copyToBuffer(void* destination, uint32_t pitch, uint32_t height, uint32_t surface) const
{
    const uint32_t width = m_info.pic_width;
    const uint32_t bytes = surface == FSXrgb8888 ? 4 : surface == FSRgb565 ? 2 : 0;
    if (destination == nullptr || bytes == 0 || pitch < width * bytes)
        return false;
    const uint32_t rows = std::min(height, m_info.pic_height);
    for (uint32_t row = 0; row < rows; ++row) {
        uint8_t* out = static_cast<uint8_t*>(destination) + size_t(row) * pitch;
        if (!m_havePicture) {
            std::memset(out, 0, size_t(width) * bytes);
            continue;
        }
        if (bytes == 4) {
            // The pitch keeps rows 4-byte aligned in every texture we lock.
            if (reinterpret_cast<uintptr_t>(out) % alignof(uint32_t) == 0) {
                convertRow(row, reinterpret_cast<uint32_t*>(out));
            } else {
                convertRow(row, m_row.data());
                std::memcpy(out, m_row.data(), size_t(width) * 4);
            }
            continue;
        }
        convertRow(row, m_row.data());
        for (uint32_t column = 0; column < width; ++column) {
            uint32_t p = m_row[column];
            uint16_t packed = uint16_t((p >> 8 & 0xf800) | (p >> 5 & 0x07e0) | (p >> 3 & 0x001f));
            std::memcpy(out + size_t(column) * 2, &packed, 2);
        }
    }
    return true;
}

void TheoraFilm::nextFrame()
{
    uint64_t now = performanceCounter();
    m_due += m_period;
    // Far behind (a long stall): show the next frames at their pace from now.
    if (m_due + m_period < now)
        m_due = now;
    if (m_current < m_frameCount) {
        ++m_current;
        return;
    }
    // Started again when the next frame is decoded.
    m_current = 1;
    m_rewindDue = true;
}

} // namespace

std::unique_ptr<Film> Film::open(std::unique_ptr<FilmSource> source, std::string& error)
{
    if (source == nullptr) {
        error = "no source";
        return nullptr;
    }
    auto film = std::make_unique<TheoraFilm>(std::move(source));
    if (!film->start(error))
        return nullptr;
    return film;
}

} // namespace tovi::platform
