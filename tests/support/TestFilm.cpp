/*
 * Encodes a film into one byte vector: Theora pictures and, when the shape asks for it, a Vorbis
 * sine tone, both wrapped in Ogg pages. Each codec fills an Ogg stream of its own, and finished
 * pages are appended to the shared output, so the order of the calls is the order of the pages in
 * the file. Headers of both tracks come first; then each frame is converted to planes, the tone is
 * carried up to that frame's end, and the picture follows. A set-up that fails gives an empty
 * vector, while a frame refused later ends the loop and keeps the pages made so far.
 */
#include "support/TestFilm.h"

#include <algorithm>
#include <cmath>

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

namespace halvo::test {

namespace {

// The page's header and body point into memory the Ogg stream owns and reuses, so they are copied
// here before the next call on that stream.
void appendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Rounds to nearest before clamping, so a sum that strays just past either end saturates instead
// of wrapping in the cast.
uint8_t toByte(double value) { return uint8_t(std::clamp(std::lround(value), 0L, 255L)); }

// The tone's encoder and its Ogg stream; each step adds the tone up to a time
// and writes the pages it made.
class ToneTrack {
public:
    // The two flags record how far set-up got, so the destructor clears just what was initialised.
    // When this returns false the object may be destroyed but not written to.
    bool open(const TestFilmShape& shape)
    {
        m_shape = shape;
        vorbis_info_init(&m_info);
        vorbis_comment_init(&m_comment);
        m_open = true;
        if (vorbis_encode_init_vbr(&m_info, long(shape.audioChannels), long(shape.audioRate), 0.4f) != 0 ||
            vorbis_analysis_init(&m_dsp, &m_info) != 0)
            return false;
        vorbis_block_init(&m_dsp, &m_block);
        m_started = true;
        ogg_stream_init(&m_stream, 0x5657);
        return true;
    }
    // Tears down in the reverse of set-up: the block and the analysis state refer to the info, so
    // the info goes last.
    ~ToneTrack()
    {
        if (m_started) {
            ogg_stream_clear(&m_stream);
            vorbis_block_clear(&m_block);
            vorbis_dsp_clear(&m_dsp);
        }
        if (m_open) {
            vorbis_comment_clear(&m_comment);
            vorbis_info_clear(&m_info);
        }
    }
    // The identification header on its own page, then the other two.
    void writeFirstHeader(std::vector<uint8_t>& out)
    {
        ogg_packet id, comment, code;
        vorbis_analysis_headerout(&m_dsp, &m_comment, &id, &comment, &code);
        ogg_stream_packetin(&m_stream, &id);
        // Flushing ends the page although it is nearly empty, which keeps the identification
        // header alone on it. The other two packets stay in the stream until the caller flushes
        // after the picture headers.
        flush(out);
        ogg_stream_packetin(&m_stream, &comment);
        ogg_stream_packetin(&m_stream, &code);
    }
    void flush(std::vector<uint8_t>& out)
    {
        ogg_page page;
        while (ogg_stream_flush(&m_stream, &page) > 0)
            appendPage(out, page);
    }
    // The tone up to the time (the end at a negative time), its pages flushed.
    void addUntil(double seconds, std::vector<uint8_t>& out)
    {
        if (seconds < 0.0) {
            // Zero samples tells the encoder that the sound has ended, so the blocks drained below
            // include the last one. No samples may be added after this.
            vorbis_analysis_wrote(&m_dsp, 0);
        } else {
            // The target is counted from the film's start rather than per frame, so rounding never
            // adds up. At 25 frames a second and 44100 Hz the first call gets 0.04 s, giving 1764
            // samples.
            const uint64_t until = uint64_t(seconds * m_shape.audioRate);
            const int count = int(until - m_written);
            if (count > 0) {
                float** buffer = vorbis_analysis_buffer(&m_dsp, count);
                for (int i = 0; i < count; ++i) {
                    // The time comes from the absolute sample index, which keeps the sine's phase
                    // unbroken from one call to the next.
                    const double t = double(m_written + uint64_t(i)) / m_shape.audioRate;
                    const float value = float(m_shape.toneAmplitude * std::sin(2.0 * M_PI * m_shape.toneHz * t));
                    for (uint32_t channel = 0; channel < m_shape.audioChannels; ++channel)
                        buffer[channel][i] = value;
                }
                vorbis_analysis_wrote(&m_dsp, count);
                m_written = until;
            }
        }
        ogg_packet packet;
        // The encoder holds samples back until a block is complete, so a call may yield no packet,
        // or several.
        while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1) {
            vorbis_analysis(&m_block, nullptr);
            vorbis_bitrate_addblock(&m_block);
            while (vorbis_bitrate_flushpacket(&m_dsp, &packet) == 1)
                ogg_stream_packetin(&m_stream, &packet);
        }
        flush(out);
    }

private:
    TestFilmShape m_shape;
    vorbis_info m_info;
    vorbis_comment m_comment;
    vorbis_dsp_state m_dsp{};
    vorbis_block m_block{};
    ogg_stream_state m_stream{};
    bool m_open = false;
    bool m_started = false;
    uint64_t m_written = 0;
};

} // namespace

std::vector<uint8_t> writeTestFilm(const TestFilmShape& shape)
{
    th_info info;
    th_info_init(&info);
    // Theora codes whole 16-pixel blocks, so the coded size is rounded up and the picture size
    // keeps the real one: a width of 33 gives a frame of 48, and 32 stays 32.
    info.frame_width = (shape.width + 15) & ~15u;
    info.frame_height = (shape.height + 15) & ~15u;
    info.pic_width = shape.width;
    info.pic_height = shape.height;
    info.pic_x = 0;
    info.pic_y = 0;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    // A zero bitrate makes the encoder go by quality, whose scale runs from 0 to 63.
    info.target_bitrate = 0;
    info.quality = 56;
    info.fps_numerator = shape.fpsNumerator;
    info.fps_denominator = shape.fpsDenominator;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    std::vector<uint8_t> out;
    if (encoder == nullptr)
        return out;

    ogg_stream_state stream;
    // The serial number must differ from the tone's, because a reader tells the interleaved tracks
    // apart by it.
    ogg_stream_init(&stream, 0x4856);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    ogg_page page;
    ToneTrack tone;
    const bool withTone = shape.toneHz > 0.0;
    if (withTone && !tone.open(shape)) {
        th_comment_clear(&comment);
        ogg_stream_clear(&stream);
        th_encode_free(encoder);
        return out;
    }
    // The identification headers alone on the first pages, pictures first.
    bool first = true;
    // All header packets have to be drained before the encoder accepts a frame. Ogg wants the
    // first page of each track ahead of any other page, hence the tone's first header inside the
    // loop.
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        if (first) {
            while (ogg_stream_flush(&stream, &page) > 0)
                appendPage(out, page);
            if (withTone)
                tone.writeFirstHeader(out);
            first = false;
        }
    }
    while (ogg_stream_flush(&stream, &page) > 0)
        appendPage(out, page);
    if (withTone)
        tone.flush(out);
    th_comment_clear(&comment);

    const uint32_t frameWidth = (shape.width + 15) & ~15u;
    const uint32_t frameHeight = (shape.height + 15) & ~15u;
    std::vector<uint8_t> luma(size_t(frameWidth) * frameHeight, 16);
    std::vector<uint8_t> blue(size_t(frameWidth / 2) * (frameHeight / 2), 128);
    std::vector<uint8_t> red(blue.size(), 128);
    for (uint32_t frame = 0; frame < shape.frames; ++frame) {
        std::vector<double> sumBlue(blue.size(), 0.0), sumRed(red.size(), 0.0);
        for (uint32_t y = 0; y < frameHeight; ++y) {
            for (uint32_t x = 0; x < frameWidth; ++x) {
                // Padding outside the picture, and everything when no colour function is set, is
                // coded as black.
                uint32_t c = shape.colour && x < shape.width && y < shape.height ? shape.colour(frame, x, y) : 0;
                double r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
                // Video-range conversion: black gives 16, and white gives 16 + 219.859 * 255 /
                // 256, which rounds to 235.
                luma[size_t(y) * frameWidth + x] = toByte(16 + (65.738 * r + 129.057 * g + 25.064 * b) / 256);
                // Four pixels of a 2 by 2 square share one chroma sample. Their values are summed
                // here and divided by 4 below; a pure blue square sums to about 960 and stores
                // 240.
                size_t chroma = size_t(y / 2) * (frameWidth / 2) + x / 2;
                sumBlue[chroma] += 128 + (-37.945 * r - 74.494 * g + 112.439 * b) / 256;
                sumRed[chroma] += 128 + (112.439 * r - 94.154 * g - 18.285 * b) / 256;
            }
        }
        for (size_t i = 0; i < blue.size(); ++i) {
            blue[i] = toByte(sumBlue[i] / 4);
            red[i] = toByte(sumRed[i] / 4);
        }
        th_ycbcr_buffer planes;
        planes[0] = {int(frameWidth), int(frameHeight), int(frameWidth), luma.data()};
        planes[1] = {int(frameWidth / 2), int(frameHeight / 2), int(frameWidth / 2), blue.data()};
        planes[2] = {int(frameWidth / 2), int(frameHeight / 2), int(frameWidth / 2), red.data()};
        if (th_encode_ycbcr_in(encoder, planes) != 0)
            break;
        // Marks the final packet as the end of the stream; it also closes the tone below.
        const int last = frame + 1 == shape.frames ? 1 : 0;
        // Each frame's sound before its picture, so a reader has it in time.
        if (withTone) {
            tone.addUntil(double(frame + 1) * shape.fpsDenominator / shape.fpsNumerator, out);
            if (last)
                tone.addUntil(-1.0, out);
        }
        while (th_encode_packetout(encoder, last, &packet) > 0)
            ogg_stream_packetin(&stream, &packet);
        // With sound each picture gets its page, so sound and pictures interleave.
        while ((withTone ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) > 0)
            appendPage(out, page);
    }
    // Page-out leaves a partly filled page behind, so the remaining packets are forced out here.
    while (ogg_stream_flush(&stream, &page) > 0)
        appendPage(out, page);
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    return out;
}

} // namespace halvo::test
