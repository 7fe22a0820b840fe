/*
 * Stores which texels of a patch are in shadow as runs per row, and turns them to and from a byte
 * record; two helpers measure the brightness of a compressed colour block. reset sizes the rows,
 * append fills them from left to right, and lookup then walks a row's runs. Every row holds at
 * least one run, which append and write depend on.
 */
#include "Engine/GeomPatchTerrain/ShadowBits.h"

#include <algorithm>

#include "Engine/Core/Profiler.h"

namespace tovi::kov2::geom {

namespace {

// Lowest byte first. The top byte is widened to unsigned before the shift, since 128 or more would
// reach the sign bit of an int.
uint32_t readU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

void ShadowBits::clear()
{
    m_bitsPerRow = 0;
    m_rows.clear();
}

void ShadowBits::reset(int32_t bitsPerRow, int32_t rowCount)
{
    clear();
    if (bitsPerRow <= 0 || rowCount <= 0)
        return;
    m_bitsPerRow = bitsPerRow;
    // Each row starts with one run of length 0, which the first append turns into a real one.
    m_rows.assign(static_cast<size_t>(rowCount), std::vector<uint16_t>(1, 0));
}

// Adds one texel at the end of the row: shadowed, shadowed, lit gives a shadowed run of 2 and a
// lit run of 1. A row outside the range is ignored.
void ShadowBits::append(int32_t row, bool shadowed)
{
    if (row < 0 || row >= getRowCount())
        return;
    std::vector<uint16_t>& runs = m_rows[static_cast<size_t>(row)];
    const uint16_t value = shadowed ? c_valueBit : 0;
    uint16_t& last = runs.back();
    const uint16_t length = last & c_lengthMask;
    // A run holds at most 8191 texels: a longer stretch goes on in a new run.
    if (length != 0 && ((last & c_valueBit) != value || length == c_lengthMask)) {
        // This may move the vector's storage, so last must not be used after it.
        runs.push_back(static_cast<uint16_t>(value | 1));
        return;
    }
    last = static_cast<uint16_t>(value | (length + 1));
}

bool ShadowBits::lookup(float fx, float fz) const
{
    // Written as a negated >= so that NaN is refused along with negative values.
    if (m_rows.empty() || !(fx >= 0.0f) || !(fz >= 0.0f))
        return false;
    // A point on the patch's far edge reads the last row or column.
    const int32_t row = std::min(static_cast<int32_t>(std::min(fz, 1.0f) * static_cast<float>(m_rows.size())),
                                 getRowCount() - 1);
    // With 256 columns, 0.5 reads column 128, and 1.0 gives 256, which is brought back to 255.
    const int32_t column =
        std::min(static_cast<int32_t>(std::min(fx, 1.0f) * static_cast<float>(m_bitsPerRow)), m_bitsPerRow - 1);
    int32_t end = 0;
    for (uint16_t run : m_rows[static_cast<size_t>(row)]) {
        // end is the first column after the run: with runs of 100 and 156, column 128 falls in the
        // second.
        end += run & c_lengthMask;
        if (column < end)
            return (run & c_valueBit) != 0;
    }
    return false;
}

// Reads one record from at and moves at past it. The rows are built aside and stored only when the
// whole record holds up, so a failure leaves the object empty, with the reason in why and at
// somewhere inside the record.
bool ShadowBits::read(const uint8_t* data, size_t size, size_t& at, std::string& why)
{
    clear();
    const auto remaining = [&] { return at <= size ? size - at : 0; };
    if (remaining() < 4) {
        why = "the record ends before its row length";
        return false;
    }
    const int32_t bitsPerRow = static_cast<int32_t>(readU32(data + at));
    at += 4;
    // A row length of 0 is a whole record: no row count follows.
    if (bitsPerRow == 0)
        return true;
    if (bitsPerRow < 0) {
        why = "row length " + std::to_string(bitsPerRow) + " is negative";
        return false;
    }
    if (remaining() < 4) {
        why = "the record ends before its row count";
        return false;
    }
    const int32_t rowCount = static_cast<int32_t>(readU32(data + at));
    at += 4;
    if (rowCount <= 0) {
        why = "row count " + std::to_string(rowCount) + " is not positive";
        return false;
    }
    // Checked before the allocation, so the file's size limits the memory taken. In 32 bits, a
    // count of 0x40000000 times 4 would wrap to 0 and pass.
    if (static_cast<uint64_t>(rowCount) * 4 > remaining()) {
        why = "row count " + std::to_string(rowCount) + " passes the end of the file";
        return false;
    }
    std::vector<uint32_t> extra(static_cast<size_t>(rowCount));
    uint64_t runCount = 0;
    for (uint32_t& e : extra) {
        e = readU32(data + at);
        at += 4;
        // The file stores one less than the number of runs, so 0 means one run. The sum is 64-bit
        // because a single count can reach 2^32.
        runCount += static_cast<uint64_t>(e) + 1;
    }
    if (runCount * 2 > remaining()) {
        why = "its " + std::to_string(runCount) + " runs pass the end of the file";
        return false;
    }
    std::vector<std::vector<uint16_t>> rows(static_cast<size_t>(rowCount));
    for (int32_t r = 0; r < rowCount; ++r) {
        std::vector<uint16_t>& runs = rows[static_cast<size_t>(r)];
        runs.resize(static_cast<size_t>(extra[static_cast<size_t>(r)]) + 1);
        int64_t covered = 0;
        for (uint16_t& run : runs) {
            run = static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
            at += 2;
            // Stray bits and empty runs are refused; the lengths must then add up to the row
            // exactly.
            if ((run & ~(c_lengthMask | c_valueBit)) != 0 || (run & c_lengthMask) == 0) {
                why = "row " + std::to_string(r) + " has a bad run word " + std::to_string(run);
                return false;
            }
            covered += run & c_lengthMask;
        }
        if (covered != bitsPerRow) {
            why = "the runs of row " + std::to_string(r) + " cover " + std::to_string(covered) + " of its " +
                  std::to_string(bitsPerRow) + " texels";
            return false;
        }
    }
    m_bitsPerRow = bitsPerRow;
    m_rows = std::move(rows);
    return true;
}

// Appends to out without clearing it. Fill every row to its full length first, because read
// refuses one that falls short.
void ShadowBits::write(std::vector<uint8_t>& out) const
{
    putU32(out, static_cast<uint32_t>(m_bitsPerRow));
    // Empty bits are written as four zero bytes, which read accepts.
    if (m_bitsPerRow == 0)
        return;
    putU32(out, static_cast<uint32_t>(m_rows.size()));
    for (const auto& runs : m_rows)
        putU32(out, static_cast<uint32_t>(runs.size() - 1));
    for (const auto& runs : m_rows)
        for (uint16_t run : runs) {
            out.push_back(static_cast<uint8_t>(run & 0xFF));
            out.push_back(static_cast<uint8_t>(run >> 8));
        }
}

// Expands two 5-6-5 colours and two blends between them. The low bits stay 0, so full red is 248
// and full green 252. Red values 248 and 0 blend to 165 and 82.
void uncompressColors(uint16_t c0, uint16_t c1, uint8_t colours[4][3])
{
    KOV2_PROFILE_SCOPE("PatchTerrain__uncompressColors");
    const auto expand = [](uint16_t c, uint8_t out[3]) {
        out[0] = static_cast<uint8_t>(((c >> 11) & 31) << 3);
        out[1] = static_cast<uint8_t>(((c >> 5) & 63) << 2);
        out[2] = static_cast<uint8_t>((c & 31) << 3);
    };
    expand(c0, colours[0]);
    expand(c1, colours[1]);
    for (int i = 0; i < 3; ++i) {
        colours[2][i] = static_cast<uint8_t>((2 * colours[0][i] + colours[1][i]) / 3);
        colours[3][i] = static_cast<uint8_t>((colours[0][i] + 2 * colours[1][i]) / 3);
    }
}

float blockBrightness(const uint8_t block[8])
{
    uint8_t colours[4][3];
    uncompressColors(static_cast<uint16_t>(block[0] | (block[1] << 8)), static_cast<uint16_t>(block[2] | (block[3] << 8)),
                     colours);
    const uint32_t indexes = readU32(block + 4);
    float sum[3] = {0.0f, 0.0f, 0.0f};
    // Each texel takes two index bits, lowest first.
    for (int t = 0; t < 16; ++t)
        for (int c = 0; c < 3; ++c)
            sum[c] += colours[(indexes >> (2 * t)) & 3][c];
    // The mean on the 0 to 255 scale, weighted by channel; a block at full value gives about 250.
    return (sum[0] * 0.3f + sum[1] * 0.59f + sum[2] * 0.11f) / 16.0f;
}

} // namespace tovi::kov2::geom
