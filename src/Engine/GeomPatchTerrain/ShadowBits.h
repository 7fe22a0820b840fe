// The shadow bits of one terrain patch: for each texel row of the patch's
// colour texture, run-length coded runs of lit (0) and shadowed (1) texels.
// A run is 16 bits: the length (1-8191) in bits 0-12, the value in bit 13.
// Rows run along x, the row index along z.
//
// "LightmapShadowBits.lsb" holds one record per textured patch, little-endian:
//   int32 bitsPerRow (0: no shadow bits, the record ends), int32 rowCount,
//   int32 extraRuns[rowCount] (runs per row minus one), then the runs of
//   row 0, row 1, ... as uint16.
//
//     ShadowBits bits;
//     size_t at = 0;
//     std::string why;
//     if (!bits.read(data, size, at, why)) ... refused, why says what was wrong
//     bool shadowed = bits.lookup(0.25f, 0.5f);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovi::kov2::geom {

class ShadowBits {
public:
    static constexpr uint16_t c_lengthMask = 0x1FFF;
    static constexpr uint16_t c_valueBit = 0x2000;

    // bitsPerRow texels in rowCount rows, each row one empty run.
    void reset(int32_t bitsPerRow, int32_t rowCount);
    // Appends a texel to the row: the first extends the row's first run, a
    // texel of another value (or a full run) starts a new one.
    void append(int32_t row, bool shadowed);
    // The bit under (fx, fz), fractions 0-1 across the patch; false without bits.
    bool lookup(float fx, float fz) const;
    bool empty() const { return m_bitsPerRow == 0; }
    void clear();

    // Reads one record from data at `at`, moving past it. A record that is
    // damaged (counts that pass the data, runs that pass their row or do
    // not fill it, bad run words) is refused with why set; nothing past
    // size is read and the bits are left empty.
    bool read(const uint8_t* data, size_t size, size_t& at, std::string& why);
    // Appends the record to out.
    void write(std::vector<uint8_t>& out) const;

    int32_t getBitsPerRow() const { return m_bitsPerRow; }
    int32_t getRowCount() const { return static_cast<int32_t>(m_rows.size()); }
    const std::vector<uint16_t>& getRuns(int32_t row) const { return m_rows[static_cast<size_t>(row)]; }

private:
    int32_t m_bitsPerRow = 0;
    std::vector<std::vector<uint16_t>> m_rows;
};

// The four colours (red, green, blue) of a DXT1 block with end points c0
// and c1 (5:6:5), always taken as a four-colour block; expanded by shifts.
void uncompressColors(uint16_t c0, uint16_t c1, uint8_t colours[4][3]);
// The brightness of an 8-byte DXT1 block: 0.3 red + 0.59 green + 0.11 blue
// of its 16 texels' mean colour.
float blockBrightness(const uint8_t block[8]);

} // namespace tovi::kov2::geom
