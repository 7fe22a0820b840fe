/*
 * The capture file: what the mixer of a loopback device puts out, written as
 * a 16-bit stereo PCM WAVE so that sound can be checked without a sound
 * card. The file keeps the rate it was opened at; frames mixed at another
 * rate (after a quality change) are converted on the way. The sizes in the
 * header are written when the file is closed, and again every second so
 * that a process that dies still leaves a readable file. A process that a
 * restart re-executed resumes the file the one before it wrote, so one file
 * holds the whole session.
 *
 *     SoundCapture capture;
 *     capture.open("out.wav", 22050);        // or resume("out.wav", 22050)
 *     capture.write(frames, count, 22050);   // interleaved left, right
 *     capture.close();
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovi::kov2::sfx {

class SoundCapture {
public:
    SoundCapture() = default;
    ~SoundCapture() { close(); }
    SoundCapture(const SoundCapture&) = delete;
    SoundCapture& operator=(const SoundCapture&) = delete;

    // Creates or truncates the file; false (and logged) when it cannot.
    bool open(const std::string& path, int rate);
    // Appends to a capture file of this kind, at its own rate, after every
    // whole frame it holds (its header may lag behind them); a missing file
    // or one of another kind is opened as open does (a Warning says so).
    bool resume(const std::string& path, int rate);
    bool isOpen() const;
    // Appends stereo frames mixed at the rate.
    void write(const int16_t* frames, size_t count, int rate);
    // Appends silent frames at the file's rate.
    void writeSilence(size_t count);
    void close();

    int getRate() const { return m_rate; }
    uint64_t getFrames() const { return m_dataBytes / 4; }

    // The 44 bytes of a 16-bit stereo PCM WAVE header.
    static void makeHeader(uint8_t header[44], int rate, uint32_t dataBytes);
    // The rate of a header that makeHeader could have made, whatever its
    // sizes; 0 for any other.
    static int captureRate(const uint8_t header[44]);

private:
    void start(int file, int rate, uint64_t dataBytes);
    void append(const int16_t* frames, size_t count);
    void writeHeader();

    int m_file = -1;
    int m_rate = 0;
    uint64_t m_dataBytes = 0;
    uint64_t m_headerAt = 0;
    // Where the conversion from another rate stands, in source frames.
    double m_convertPosition = 0.0;
};

} // namespace tovi::kov2::sfx
