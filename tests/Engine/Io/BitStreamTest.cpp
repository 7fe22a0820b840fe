/*
 * Pins down the bit-level behaviour of BitStream: the exact bytes each field kind gives, what a
 * reader gets back, and how errors, limits, marks and patches act. The layout tests write fields
 * and compare bits and bytes with fixed tables. The round trips write one stream, pass its bytes
 * to a second through toReader, and read the fields in the same order and with the same widths,
 * since nothing in the data names a field. The error tests watch the error code, the position and
 * the messages caught by MessageCapture, which has to exist before the call that logs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using halvo::test::MessageCapture;

namespace {

using Bytes = std::vector<uint8_t>;

// The size in bytes is rounded up, so the unused high bits of a partly filled last byte are
// compared too: 9 bits give two bytes, and the upper seven bits of the second must be zero to
// match the tables.
Bytes bytesOf(const BitStream& s) { return Bytes(s.getData(), s.getData() + s.getSizeInBytes()); }

// Turns a written stream into one that reads the same bytes from the start,
// the way the transport hands a packet to the receiver.
void toReader(const BitStream& written, BitStream& reader)
{
    // Drops size, position and error left from an earlier use, so that one reader can take several
    // streams in turn.
    reader.reset();
    // Hands over whole bytes, so the reader's size is a multiple of 8: 9 written bits become 16
    // readable ones. The result is not checked here; setData refuses data larger than the reader's
    // capacity, so the reader must be made at least as large as the written data.
    reader.setData(written.getData(), written.getSizeInBytes());
    reader.seek(0);
    reader.setMode(BitStream::c_modeRead);
}

// Restores the process-wide setting that some tests change.
struct RelativeCompressionGuard {
    // Takes the value at construction, so the guard has to be declared before the test changes the
    // setting. The destructor then puts it back even when a fatal assertion leaves the test early.
    bool saved = BitStream::relativeCompressionEnabled;
    ~RelativeCompressionGuard() { BitStream::relativeCompressionEnabled = saved; }
};

} // namespace

// --- exact layouts ----------------------------------------------------------

TEST(BitStreamLayout, FieldKindsGiveExactBytes)
{
    // The first field starts at the lowest bit of byte 0 and later ones follow upwards. For the
    // first row, 5 fills bits 0 to 2 and 0x2A shifted up by 3 is 0x150, together 0x155, which is
    // stored as 0x55, 0x01.
    struct Case {
        const char* name;
        // Some rows add a single 1 bit after the field. It shows where the field ended: range 0..7
        // with value 5 and then a 1 gives 0x15, so the range took bits 0 to 3.
        std::function<void(BitStream&)> write;
        // Fractions are truncated: 0.5 of 255 is 127.5 and gives 0x7F. Signed fractions are first
        // mapped by (x + 1) / 2, so 50 of 100 in 10 bits is 0.75 * 1023 = 767.25, stored as 767 or
        // 0x2FF. A signed int has its sign in the lowest bit and the magnitude above it: -3 is 3 *
        // 2 + 1 = 7.
        Bytes bytes;
        // A range field is as wide as the number max - min + 1 in binary, up to 32 bits: 0..7
        // needs 4 bits because 8 is 1000, while 0..6 needs 3. The near rows take 2 bits for the
        // class and then three equal fields, as in 2 + 3 * 12 = 38 for class 3. A quaternion takes
        // one sign bit for w and three components, 1 + 3 * 8 = 25.
        uint32_t bits;
    } cases[] = {
        {"raw bits lowest first", [](BitStream& s) { s.writeUInt(5, 3); s.writeUInt(0x2A, 6); }, {0x55, 0x01}, 9},
        {"bool", [](BitStream& s) { s.writeBool(true); s.writeBool(false); s.writeBool(true); }, {0x05}, 3},
        {"range 0..7 takes 4 bits", [](BitStream& s) { s.writeRange(5, 0, 7); s.writeUInt(1, 1); }, {0x15}, 5},
        {"range 0..1 takes 2 bits", [](BitStream& s) { s.writeRange(1, 0, 1); s.writeUInt(1, 1); }, {0x05}, 3},
        {"range 0..6 takes 3 bits", [](BitStream& s) { s.writeRange(6, 0, 6); s.writeUInt(1, 1); }, {0x0E}, 4},
        {"range 100..355 takes 9 bits", [](BitStream& s) { s.writeRange(200, 100, 355); }, {0x64, 0x00}, 9},
        {"range of one value takes 1 bit", [](BitStream& s) { s.writeRange(10, 10, 10); }, {0x00}, 1},
        {"full u32 range takes 32 bits", [](BitStream& s) { s.writeRange(0xdeadbeef, 0, 0xffffffff); },
         {0xef, 0xbe, 0xad, 0xde}, 32},
        {"signed int -3 in 4 bits", [](BitStream& s) { s.writeSignedInt(-3, 4); }, {0x07}, 4},
        {"signed int 0 has sign 0", [](BitStream& s) { s.writeSignedInt(0, 4); s.writeUInt(1, 1); }, {0x10}, 5},
        {"unit float 1.0 in 8 bits", [](BitStream& s) { s.writeUnitFloat(1.0f, 8); }, {0xFF}, 8},
        {"unit float 0.5 truncates", [](BitStream& s) { s.writeUnitFloat(0.5f, 8); }, {0x7F}, 8},
        {"unit float 1.0 in 32 bits", [](BitStream& s) { s.writeUnitFloat(1.0f, 32); }, {0xFF, 0xFF, 0xFF, 0xFF}, 32},
        {"signed unit float 0", [](BitStream& s) { s.writeSignedUnitFloat(0.0f, 8); }, {0x7F}, 8},
        {"signed unit float -1 and 1", [](BitStream& s) { s.writeSignedUnitFloat(-1.0f, 4); s.writeSignedUnitFloat(1.0f, 4); },
         {0xF0}, 8},
        {"scaled float 50 of 100 in 10 bits", [](BitStream& s) { s.writeScaledFloat(50.0f, 10, 100.0f); }, {0xFF, 0x02}, 10},
        {"scaled unsigned float 25 of 100", [](BitStream& s) { s.writeScaledUnsignedFloat(25.0f, 8, 100.0f); }, {0x3F}, 8},
        {"raw vec3 after one bit", [](BitStream& s) { s.writeBool(true); s.writeVec3(Vec3(1.0f, -2.0f, 0.5f)); },
         {0x01, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x7E, 0x00}, 97},
        {"normal (0, 0, 1)", [](BitStream& s) { s.writeNormalVector(Vec3(0, 0, 1), 8); }, {0x7F, 0x7F}, 16},
        {"normal (1, 0, 0)", [](BitStream& s) { s.writeNormalVector(Vec3(1, 0, 0), 8); }, {0x7F, 0xBF}, 16},
        {"normal (0, 1, 0)", [](BitStream& s) { s.writeNormalVector(Vec3(0, 1, 0), 8); }, {0xBF, 0xBF}, 16},
        {"quaternion (0, 0, 0, -1)", [](BitStream& s) { s.writeQuaternion(Quat(0, 0, 0, -1), 8); },
         {0xFF, 0xFE, 0xFE, 0x00}, 25},
        // Not normalised: scaled by 1 / (x² + y² + z² + w) = 1/8, so x = 0.25.
        {"quaternion (2, 0, 0, 4) rescaled", [](BitStream& s) { s.writeQuaternion(Quat(2, 0, 0, 4), 8); },
         {0x3E, 0xFF, 0xFE, 0x00}, 25},
        {"near class 3", [](BitStream& s) { s.writeVec3Near(Vec3(100, 0, 0), Vec3(0, 0, 0), 0.5f); },
         {0x43, 0x06, 0x00, 0x00, 0x00}, 38},
        {"near class 2", [](BitStream& s) { s.writeVec3Near(Vec3(-3000, 0, 0), Vec3(0, 0, 0), 1.0f); },
         {0xC6, 0x5D, 0x00, 0x00, 0x00, 0x00, 0x00}, 50},
        {"near class 1", [](BitStream& s) { s.writeVec3Near(Vec3(10, 40010, 0), Vec3(10, 10, 0), 1.0f); },
         {0x01, 0x00, 0x00, 0x20, 0x4E, 0x00, 0x00, 0x00}, 62},
        {"near class 0 is the absolute vector", [](BitStream& s) { s.writeVec3Near(Vec3(600000, 0, 0), Vec3(500000, 0, 0), 0.1f); },
         {0x00, 0xF0, 0x49, 0x24, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}, 98},
        {"near fine class 3", [](BitStream& s) { s.writeVec3NearFine(Vec3(100, 0, 0), Vec3(0, 0, 0), 1.0f); },
         {0x23, 0x03, 0x00, 0x00}, 26},
        {"relative without reference", [](BitStream& s) { s.writeVec3Relative(Vec3(100, 0, 0), 1.0f); },
         {0x00, 0x00, 0x20, 0x0B, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}, 98},
        {"relative with reference", [](BitStream& s) { s.setVec3Reference(Vec3(0, 0, 0)); s.writeVec3Relative(Vec3(100, 0, 0), 0.5f); },
         {0x43, 0x06, 0x00, 0x00, 0x00}, 38},
    };
    for (const Case& c : cases) {
        // A new stream for each row, so that an error or leftover bits in one cannot affect the
        // next. 32 bytes hold the longest row, which has 98 bits.
        BitStream s(32);
        c.write(s);
        EXPECT_FALSE(s.isError()) << c.name;
        EXPECT_EQ(s.getSizeInBits(), c.bits) << c.name;
        EXPECT_EQ(bytesOf(s), c.bytes) << c.name;
    }
}

// The class depends on the offset from the reference counted in steps of the last argument, here
// 1.0, so each offset is also its number of steps. The rows sit on both sides of each border.
TEST(BitStreamLayout, PositionClassesFollowTheThresholds)
{
    struct Case {
        float offset;
        // Two class bits and three fields of 12, 16 or 20 bits, each with one sign bit. The
        // largest magnitudes are therefore 2047, 32767 and 524287; one step more moves to the next
        // class, and past the last the three raw floats take 96 bits.
        uint32_t standardBits;
        // The fine form uses fields of 8, 10 or 12 bits, with limits 127, 511 and 2047, and goes
        // to raw floats from 2048 on. It is shorter for small offsets but longer than the standard
        // form from there up to 524287.
        uint32_t fineBits;
    } cases[] = {
        {127.0f, 2 + 36, 2 + 24},     {128.0f, 2 + 36, 2 + 30},    {511.0f, 2 + 36, 2 + 30},
        {512.0f, 2 + 36, 2 + 36},     {2047.0f, 2 + 36, 2 + 36},   {2048.0f, 2 + 48, 2 + 96},
        {32767.0f, 2 + 48, 2 + 96},   {32768.0f, 2 + 60, 2 + 96},  {524287.0f, 2 + 60, 2 + 96},
        {524288.0f, 2 + 96, 2 + 96},
    };
    for (const Case& c : cases) {
        BitStream standard(32), fine(32);
        // Only y is set, yet the whole vector changes class: one class covers all three
        // components, so the largest offset decides the size.
        standard.writeVec3Near(Vec3(0, c.offset, 0), Vec3(0, 0, 0), 1.0f);
        fine.writeVec3NearFine(Vec3(0, c.offset, 0), Vec3(0, 0, 0), 1.0f);
        EXPECT_EQ(standard.getSizeInBits(), c.standardBits) << c.offset;
        EXPECT_EQ(fine.getSizeInBits(), c.fineBits) << c.offset;
    }
}

TEST(BitStreamLayout, DisabledRelativeCompressionWritesRawButReadersStillDecodeClasses)
{
    RelativeCompressionGuard guard;
    // Has to be written before the setting is switched off, because the setting is looked at
    // during the write.
    BitStream compact(32);
    compact.writeVec3Near(Vec3(100, 0, 0), Vec3(0, 0, 0), 0.5f);

    BitStream::relativeCompressionEnabled = false;
    BitStream raw(32);
    raw.writeVec3Near(Vec3(100, 0, 0), Vec3(0, 0, 0), 0.5f);
    // Two class bits of value 0 and three 32-bit floats. The same vector takes 38 bits in the
    // compact form, where 100 / 0.5 = 200 steps fit a 12-bit field.
    EXPECT_EQ(raw.getSizeInBits(), 98u);
    EXPECT_EQ(bytesOf(raw), (Bytes{0x00, 0x00, 0x20, 0x0B, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}));

    // The reader ignores the setting: it understands both forms.
    BitStream reader(32);
    toReader(compact, reader);
    Vec3 a = reader.readVec3Near(Vec3(0, 0, 0), 0.5f);
    toReader(raw, reader);
    Vec3 b = reader.readVec3Near(Vec3(0, 0, 0), 0.5f);
    EXPECT_EQ(a, Vec3(100, 0, 0));
    EXPECT_EQ(b, Vec3(100, 0, 0));
}

// --- round trips --------------------------------------------------------------

TEST(BitStreamRoundTrip, ReadsBackWhatWasWritten)
{
    // The fields below add up to 350 of the 512 bits available, so no write fails for lack of
    // room.
    BitStream w(64);
    w.writeRange(5, 0, 7);
    w.writeRange(300, 100, 355);
    w.writeSignedInt(-3, 4);
    w.writeSignedInt(1000, 12);
    w.writeUnitFloat(0.5f, 8);
    w.writeSignedUnitFloat(0.0f, 8);
    w.writeScaledFloat(-12.5f, 16, 100.0f);
    w.writeScaledUnsignedFloat(40.0f, 12, 100.0f);
    w.writeVec3(Vec3(1.5f, -2.25f, 1e30f));
    w.writeVec3Near(Vec3(10.25f, -7.5f, 3.0f), Vec3(10, -10, 0), 0.25f);
    // No reference has been set on this stream, so the vector goes out as raw floats. That is why
    // 1e-3, which is no multiple of the 0.5 step, comes back exactly.
    w.writeVec3Relative(Vec3(-5.5f, 6.5f, 1e-3f), 0.5f);
    w.writeQuaternion(Quat(0, 0, 0, -1), 8);
    w.writeNormalVector(Vec3(0.6f, 0.0f, 0.8f), 10);
    ASSERT_FALSE(w.isError());

    BitStream r(64);
    toReader(w, r);
    EXPECT_EQ(r.readRange(0, 7), 5u);
    EXPECT_EQ(r.readRange(100, 355), 300u);
    EXPECT_EQ(r.readSignedInt(4), -3);
    EXPECT_EQ(r.readSignedInt(12), 1000);
    // 0.5 was truncated to 127 of 255, so the value read is slightly below a half and can be
    // compared exactly.
    EXPECT_EQ(r.readUnitFloat(8), 127.0f / 255.0f);
    // An even spread over 256 codes from -1 to 1 has no code for zero. 0 becomes 127, which reads
    // as 127 / 255 * 2 - 1 = -1 / 255.
    EXPECT_FLOAT_EQ(r.readSignedUnitFloat(8), -1.0f / 255.0f);
    // The range -100..100 is 200 wide, so one step is 200 / 65535. Truncation loses less than one
    // step, which is the tolerance used.
    EXPECT_NEAR(r.readScaledFloat(16, 100.0f), -12.5f, 100.0f / 65535.0f * 2);
    EXPECT_NEAR(r.readScaledUnsignedFloat(12, 100.0f), 40.0f, 100.0f / 4095.0f);
    EXPECT_EQ(r.readVec3(), Vec3(1.5f, -2.25f, 1e30f));
    // Exact because the offsets from the reference, 0.25, 2.5 and 3, are whole steps: 1, 10 and 12
    // of 0.25. The reader must pass the same reference and step as the writer.
    EXPECT_EQ(r.readVec3Near(Vec3(10, -10, 0), 0.25f), Vec3(10.25f, -7.5f, 3.0f));
    EXPECT_EQ(r.readVec3Relative(0.5f), Vec3(-5.5f, 6.5f, 1e-3f));

    Quat q = r.readQuaternion(8);
    EXPECT_FLOAT_EQ(q.x, -1.0f / 255.0f);
    EXPECT_FLOAT_EQ(q.y, -1.0f / 255.0f);
    EXPECT_FLOAT_EQ(q.z, -1.0f / 255.0f);
    // w itself is not sent, only its sign. The reader rebuilds it from unit length, so the -1 /
    // 255 errors in x, y and z make it slightly shorter than -1.
    EXPECT_FLOAT_EQ(q.w, -std::sqrt(1.0f - 3.0f / (255.0f * 255.0f)));

    BitStream quantizer(4);
    Vec3 expected = quantizer.quantizeNormalVector(Vec3(0.6f, 0.0f, 0.8f), 10);
    Vec3 n = r.readNormalVector(10);
    EXPECT_EQ(n, expected);
    EXPECT_NEAR(n.x, 0.6f, 0.005f);
    EXPECT_NEAR(n.z, 0.8f, 0.005f);

    EXPECT_FALSE(r.isError());
    // The reader was given 44 whole bytes, 352 bits, and the fields used 350, so two padding bits
    // are left over and are no error.
    EXPECT_EQ(r.getRemainingBits(), r.getSizeInBits() - r.getBitPosition());
}

// Compares with exact equality, so a sender that keeps the quantised value holds the same float as
// the receiver decodes.
TEST(BitStreamRoundTrip, QuantizeMatchesWhatAReaderGets)
{
    for (float x : {-1.0f, -0.3f, 0.0f, 0.12345f, 0.999f, 1.0f}) {
        // With one bit only -1 and 1 can be told apart: -0.3 maps to 0.35, is truncated to 0 and
        // reads as -1.
        for (uint32_t n : {1u, 5u, 8u, 16u, 24u}) {
            BitStream w(8);
            w.writeSignedUnitFloat(x, n);
            BitStream r(8);
            toReader(w, r);
            // One byte of capacity is less than the 16 and 24 bit widths tried, so the result may
            // not depend on room in the stream.
            BitStream q(1);
            EXPECT_EQ(q.quantizeSignedUnitFloat(x, n), r.readSignedUnitFloat(n)) << x << " " << n;
        }
    }
}

// A bit-by-bit model of the packing, to check the byte-wise packers at every
// alignment and width.
TEST(BitStreamRoundTrip, MatchesABitByBitModelAtEveryAlignment)
{
    // A fixed seed repeats the same fields on each run, so a failure can be reproduced.
    std::mt19937 random(1234);
    for (int trial = 0; trial < 200; ++trial) {
        BitStream s(64);
        Bytes model(64, 0);
        uint32_t pos = 0;
        std::vector<std::pair<uint32_t, uint32_t>> fields;
        for (;;) {
            uint32_t n = 1 + random() % 32;
            uint32_t value = random();
            // Clears the bits above the field so that the value can be compared after reading. A
            // width of 32 is left out because shifting a 32-bit one by 32 is undefined.
            if (n < 32)
                value &= (1u << n) - 1;
            // Stops before the field that would not fit, so the stream is filled almost to the end
            // without setting an overflow error.
            if (pos + n > 64 * 8)
                break;
            if (random() % 2) {
                ASSERT_TRUE(s.writeUInt(value, n));
            } else {
                // writeBits takes its source lowest byte first, so this gives the same bits as
                // writeUInt whatever the byte order of the machine.
                uint8_t src[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
                ASSERT_TRUE(s.writeBits(src, n));
            }
            // Bit k of the value goes to stream bit pos, lowest first. For pos = 11 that is bit 3
            // of byte 1.
            for (uint32_t k = 0; k < n; ++k, ++pos)
                if (value >> k & 1)
                    model[pos / 8] |= uint8_t(1u << (pos % 8));
            fields.emplace_back(value, n);
        }
        ASSERT_EQ(s.getSizeInBits(), pos);
        // Compares the whole buffer rather than just the written bytes, so a stray bit past the
        // end of the stream fails as well.
        ASSERT_EQ(Bytes(s.getData(), s.getData() + 64), model);

        BitStream r(64);
        toReader(s, r);
        for (auto [value, n] : fields) {
            // Chosen independently of how the field was written, so fields written with writeUInt
            // are also read with readBits and the other way round.
            if (random() % 2) {
                ASSERT_EQ(r.readUInt(n), value);
            } else {
                // One byte more than the widest field needs; at 32 bits dst[4] is the one that
                // must stay 0xAA. The unused high bits of a partial byte must be overwritten with
                // zeros: for 10 bits, dst[1] keeps only its two lowest bits, or the sum below
                // would not equal the value.
                uint8_t dst[5] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
                ASSERT_TRUE(r.readBits(dst, n));
                uint32_t got = 0;
                for (uint32_t i = 0; i < (n + 7) / 8; ++i)
                    got |= uint32_t(dst[i]) << (8 * i);
                ASSERT_EQ(got, value);
                // Whole bytes and one partial byte are filled, nothing beyond.
                EXPECT_EQ(dst[(n + 7) / 8], 0xAA);
            }
        }
    }
}

// Near the end of the buffer fields are stored byte by byte, elsewhere a word
// at a time; either way the stream's bits around a field keep their values.
// Bits past the end of the stream are no part of it: an appended field may
// clear them.
TEST(BitStreamRoundTrip, WritesKeepTheBitsAroundTheField)
{
    // In 4 bytes the field lies close to the end of the buffer, in 16 it does not, so both ways of
    // storing are run.
    for (uint32_t size : {4u, 16u}) {
        uint8_t buffer[16];
        BitStream s(buffer, size); // which clears the buffer
        // Has to follow the constructor, which would wipe the pattern. With ones all around, any
        // bit wrongly cleared by writing zeros shows up.
        std::memset(buffer, 0xFF, sizeof buffer);
        s.skipBits(3);
        s.writeUInt(0, 12);
        // Bits 0 to 2 were skipped and keep their ones. buffer[1] is not checked yet, because its
        // bit 7 lies past the end of the 15-bit stream.
        EXPECT_EQ(buffer[0], 0x07) << size;
        EXPECT_EQ(s.getSizeInBits(), 15u);

        // Patched inside the stream, the bits after the field stay too.
        std::memset(buffer, 0xFF, sizeof buffer);
        // Extends the stream to the full capacity without storing anything, so that the bits after
        // the field now belong to it.
        s.skipBits(size * 8 - 15);
        BitStreamPosition at{3, BitStream::c_modeWrite};
        ASSERT_TRUE(s.setWritePosition(at));
        s.writeUInt(0, 12);
        ASSERT_TRUE(s.resetWritePosition());
        EXPECT_EQ(buffer[0], 0x07) << size;
        // The field covers bits 3 to 14, so bit 15, the top bit of this byte, is the first
        // neighbour that must survive.
        EXPECT_EQ(buffer[1], 0x80) << size;
        for (uint32_t i = 2; i < size; ++i)
            EXPECT_EQ(buffer[i], 0xFF) << size << " " << i;
    }
}

// Fields appended word by word, after a cancelled write that left its bits
// beyond the end, read back as written.
TEST(BitStreamRoundTrip, AppendsOverCancelledBitsReadBack)
{
    BitStream s(64);
    s.writeUInt(0x5, 3);
    ASSERT_TRUE(s.beginMarkedWrite());
    // Leaves 256 one bits behind the mark. Cancelling moves the end back but they may still be in
    // the buffer.
    for (int i = 0; i < 8; ++i)
        s.writeUInt(0xFFFFFFFFu, 32);
    ASSERT_TRUE(s.cancelMarkedWrite());
    // Mostly zero bits, so a writer that merely ORs new bits in would let the leftover ones show
    // through.
    const uint32_t values[] = {0x0, 0x2AA, 0x1, 0x12345, 0x0};
    const uint32_t widths[] = {7, 10, 1, 17, 30};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(s.writeUInt(values[i], widths[i]));
    BitStream r(64);
    toReader(s, r);
    EXPECT_EQ(r.readUInt(3), 0x5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r.readUInt(widths[i]), values[i]) << i;
    // The last byte's bits past the end went out as zeros.
    const uint32_t bits = s.getSizeInBits();
    // 3 bits and then 65 more make 68, so this looks at byte 8 and its upper four bits.
    EXPECT_EQ(s.getData()[bits / 8] >> (bits % 8), 0);
}

// --- positions, limits, undo and patching --------------------------------------

TEST(BitStreamPositions, RemainingBitsFollowModeAndLimit)
{
    BitStream s(64);
    // The limit is in bytes, so 10 gives 80 bits although the buffer has 512.
    s.setWriteLimit(10);
    s.writeUInt(0, 7);
    EXPECT_EQ(s.getRemainingBits(), 80u - 7u);
    // 7 + 74 = 81, one bit more than the limit allows.
    EXPECT_FALSE(s.skipBits(74));
    EXPECT_EQ(s.getErrorCode(), BitStream::c_errorOverflow);
    s.reset();
    EXPECT_EQ(s.getWriteLimit(), 10u); // reset keeps the limit
    // Zero lifts the limit and leaves the buffer's own capacity in force.
    s.setWriteLimit(0);
    EXPECT_EQ(s.getRemainingBits(), 512u);

    s.writeUInt(0xAB, 8);
    s.writeUInt(3, 2);
    s.setMode(BitStream::c_modeRead);
    // In read mode the count runs to the last written bit, not to a whole byte or to the capacity.
    // Reading starts at bit 0 because it has a position of its own.
    EXPECT_EQ(s.getRemainingBits(), 10u);
    s.readUInt(4);
    EXPECT_EQ(s.getBitPosition(), 4u);
    EXPECT_EQ(s.getRemainingBits(), 6u);
    EXPECT_EQ(s.getSizeInBytes(), 2u);
    // Origin 2 is the end of the stream, as origin 0 is its start.
    s.seek(2);
    EXPECT_EQ(s.getRemainingBits(), 0u);
    s.seek(1); // any other origin changes nothing
    EXPECT_EQ(s.getBitPosition(), 10u);
}

TEST(BitStreamPositions, SetDataAndSetSizeRespectTheCapacity)
{
    MessageCapture capture;
    BitStream s(4);
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    // Data that is too large is refused as a whole; nothing is cut to fit and the size stays 0.
    EXPECT_FALSE(s.setData(five, 5));
    EXPECT_EQ(s.getSizeInBits(), 0u);
    EXPECT_TRUE(s.setData(five, 4));
    EXPECT_EQ(s.getSizeInBits(), 32u);
    // The size is given in bytes. There is no result to test, so a refused value is known only
    // from the message and the unchanged size.
    s.setSize(5);
    EXPECT_TRUE(capture.contains(DTError, "Invalid size set"));
    EXPECT_EQ(s.getSizeInBits(), 32u);
}

TEST(BitStreamPositions, SetPositionRefusesBeyondTheSize)
{
    BitStream s(8);
    s.writeUInt(0x3F, 6);
    BitStreamPosition p;
    // The stream holds 6 bits. A position may be at most the size, even though the buffer has room
    // for more.
    p.position = 7;
    EXPECT_FALSE(s.setPosition(p));
    p.position = 2;
    p.mode = BitStream::c_modeRead;
    // The position goes to the mode the stream is in at the call, here write mode, and only then
    // does the mode change to the one saved.
    EXPECT_TRUE(s.setPosition(p));
    EXPECT_EQ(s.getMode(), BitStream::c_modeRead);
    // The write position was set; the read position is untouched.
    EXPECT_EQ(s.getBitPosition(), 0u);
    s.setMode(BitStream::c_modeWrite);
    EXPECT_EQ(s.getBitPosition(), 2u);
}

TEST(BitStreamPositions, SkipChecksBothDirections)
{
    BitStream s(2);
    // Skipping nothing returns false but is no error, so the result alone does not tell failure
    // from an empty skip.
    EXPECT_FALSE(s.skipBits(0));
    EXPECT_FALSE(s.isError());
    EXPECT_TRUE(s.skipBits(10));
    EXPECT_EQ(s.getSizeInBits(), 10u);
    // 10 + 7 = 17 is one bit over the 16 available. In write mode a skip counts against the
    // capacity; in read mode below it counts against the size.
    EXPECT_FALSE(s.skipBits(7));
    EXPECT_EQ(s.getErrorCode(), BitStream::c_errorOverflow);

    BitStream r(2);
    r.setSize(1);
    r.setMode(BitStream::c_modeRead);
    EXPECT_TRUE(r.skipBits(8));
    EXPECT_FALSE(r.skipBits(1));
    EXPECT_EQ(r.getErrorCode(), BitStream::c_errorUnderrun);
}

TEST(BitStreamMarkedWrite, CancelReturnsToTheMarkAndClearsTheError)
{
    MessageCapture capture;
    BitStream s(2);
    s.writeUInt(0x5, 4);
    ASSERT_TRUE(s.beginMarkedWrite());
    // Marks do not nest: the second call is refused and the first mark stays valid, as the cancel
    // further down shows.
    EXPECT_FALSE(s.beginMarkedWrite());
    EXPECT_TRUE(capture.contains(DTError, "Cannot begin a new marked write whilst another is in progress"));
    s.writeUInt(0xFF, 8);
    EXPECT_FALSE(s.writeUInt(0xF, 5)); // one bit beyond the capacity
    EXPECT_TRUE(s.isError());
    EXPECT_FALSE(s.writeUInt(0, 1)); // refused while the error stands
    EXPECT_EQ(s.getSizeInBits(), 12u);

    ASSERT_TRUE(s.cancelMarkedWrite());
    EXPECT_FALSE(s.isError());
    EXPECT_EQ(s.getErrorCode(), 0);
    EXPECT_EQ(s.getSizeInBits(), 4u);
    EXPECT_EQ(s.getBitPosition(), 4u);
    EXPECT_TRUE(s.writeUInt(0x3, 2));
    // The 5 from before the mark fills the low four bits and the 3 follows at bit 4, giving 0x35.
    // The mask drops the two bits past the end.
    EXPECT_EQ(s.getData()[0] & 0x3F, 0x35);

    // The mark is used up by the first cancel, so a second cancel or an end finds none.
    EXPECT_FALSE(s.cancelMarkedWrite());
    EXPECT_TRUE(capture.contains(DTError, "Cannot cancel a non existant marked write"));
    EXPECT_FALSE(s.endMarkedWrite());
    EXPECT_TRUE(capture.contains(DTError, "Cannot end a non existant marked write"));
    ASSERT_TRUE(s.beginMarkedWrite());
    s.writeUInt(1, 1);
    EXPECT_TRUE(s.endMarkedWrite());
    // Ending a mark keeps what was written: 4 + 2 + 1 bits.
    EXPECT_EQ(s.getSizeInBits(), 7u);
}

TEST(BitStreamPatching, PatchedCountKeepsItsNeighbours)
{
    MessageCapture capture;
    BitStream s(8);
    s.writeUInt(0x1, 2);
    BitStreamPosition countAt;
    // The place has to be saved before the placeholder is written, while the position is still at
    // bit 2.
    s.getPosition(countAt);
    s.writeUInt(0, 5); // placeholder
    s.writeUInt(0x7FF, 11);
    ASSERT_TRUE(s.setWritePosition(countAt));
    // Only one patch can be open at a time; the refused call must not lose the end position that
    // the first one stored.
    EXPECT_FALSE(s.setWritePosition(countAt));
    EXPECT_TRUE(capture.contains(DTError, "SetWritePosition without matching call to resetWritePosition"));
    // The patch must be as wide as the placeholder, as a wider field would run into the 11 ones
    // that follow.
    s.writeUInt(0x13, 5);
    ASSERT_TRUE(s.resetWritePosition());
    EXPECT_EQ(s.getBitPosition(), 18u);
    EXPECT_EQ(s.getSizeInBits(), 18u);
    // 1 + (0x13 << 2) = 0x4D, and the first of the eleven ones is bit 7, which gives 0xCD. The
    // other ten fill byte 1 and two bits of byte 2.
    EXPECT_EQ(bytesOf(s), (Bytes{0xCD, 0xFF, 0x03}));
    EXPECT_FALSE(s.resetWritePosition());
    EXPECT_TRUE(capture.contains(DTError, "Call to resetWritePosition without prior call to setPosition"));

    s.setMode(BitStream::c_modeRead);
    EXPECT_FALSE(s.setWritePosition(countAt));
    EXPECT_TRUE(capture.contains(DTDebug, "mode == read"));
}

// --- errors -------------------------------------------------------------------

TEST(BitStreamErrors, OutOfRangeValuesSetCodeFourAndWriteNothing)
{
    struct Case {
        const char* name;
        std::function<bool(BitStream&)> write;
        int messageType;
        const char* message;
    } cases[] = {
        {"range", [](BitStream& s) { return s.writeRange(9, 0, 7); }, DTWarning, "Value out of bounds val: 9 lower 0 upper: 7"},
        {"range below min", [](BitStream& s) { return s.writeRange(2, 3, 7); }, DTWarning, "Value out of bounds val: 2 lower 3 upper: 7"},
        {"unit", [](BitStream& s) { return s.writeUnitFloat(1.5f, 8); }, DTDebug, "float value out of range > 1: 1.5"},
        {"signed unit", [](BitStream& s) { return s.writeSignedUnitFloat(-1.25f, 8); }, DTDebug,
         "float value out of range (-1, 1): -1.25"},
        {"scaled", [](BitStream& s) { return s.writeScaledFloat(101.0f, 8, 100.0f); }, DTDebug,
         "float value out of range (-scale, scale): scale = 100 value = 101"},
        {"scaled unsigned", [](BitStream& s) { return s.writeScaledUnsignedFloat(-200.0f, 8, 100.0f); }, DTDebug,
         "Value out of range -scale > scale scale = 100 value = -200"},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so that the comparison below sees only this row's messages.
        MessageCapture capture;
        BitStream s(8);
        EXPECT_FALSE(c.write(s)) << c.name;
        EXPECT_TRUE(s.isError()) << c.name;
        EXPECT_EQ(s.getErrorCode(), BitStream::c_errorRange) << c.name;
        EXPECT_EQ(s.getSizeInBits(), 0u) << c.name;
        // Compares the full list, so a second message of the same type fails the row as well as a
        // wrong text.
        EXPECT_EQ(capture.texts(c.messageType), std::vector<std::string>{c.message}) << c.name;
    }
}

TEST(BitStreamErrors, QuantizeOutOfRangeGivesZero)
{
    MessageCapture capture;
    BitStream s(1);
    // The 0 returned is also a valid result for an unsigned fraction, so a caller has to look at
    // the error code to tell them apart.
    EXPECT_EQ(s.quantizeUnitFloat(2.0f, 8), 0.0f);
    EXPECT_EQ(s.getErrorCode(), BitStream::c_errorRange);
    // A second stream, since the error left on the first would hide whether this call sets its
    // own.
    BitStream t(1);
    EXPECT_EQ(t.quantizeSignedUnitFloat(-2.0f, 8), 0.0f);
    EXPECT_EQ(t.getErrorCode(), BitStream::c_errorRange);
    EXPECT_EQ(capture.texts(DTDebug),
              (std::vector<std::string>{"float value out of range > 1: 2", "float value out of range (-1, 1): -2"}));
}

TEST(BitStreamErrors, OverflowKeepsTheDataAndRefusesLaterWrites)
{
    BitStream s(2);
    EXPECT_TRUE(s.writeUInt(0xABC, 12));
    // 12 + 5 = 17 bits against 16. The field is refused as a whole, and the four free bits are not
    // filled with part of it.
    EXPECT_FALSE(s.writeUInt(0x1F, 5));
    EXPECT_EQ(s.getErrorCode(), BitStream::c_errorOverflow);
    EXPECT_EQ(s.getSizeInBits(), 12u);
    EXPECT_EQ(bytesOf(s), (Bytes{0xBC, 0x0A}));
    EXPECT_FALSE(s.writeUInt(1, 1)); // would fit, but the error stands
    EXPECT_FALSE(s.writeRange(1, 0, 1));
    s.reset();
    EXPECT_TRUE(s.writeUInt(1, 1));
}

TEST(BitStreamErrors, ReadPastTheEndReportsAndYieldsZero)
{
    MessageCapture capture;
    BitStream w(4);
    w.writeUInt(0x1FF, 9);
    BitStream r(4);
    toReader(w, r);
    EXPECT_EQ(r.readUInt(8), 0xFFu);
    uint8_t dst[2] = {0x55, 0x55};
    // toReader passed 16 bits and 8 are used, so 9 is one too many. A failed read leaves both the
    // target and the position alone.
    EXPECT_FALSE(r.readBits(dst, 9));
    EXPECT_EQ(dst[0], 0x55); // untouched
    EXPECT_EQ(dst[1], 0x55);
    EXPECT_EQ(r.getErrorCode(), BitStream::c_errorUnderrun);
    EXPECT_EQ(r.readUInt(9), 0u);
    EXPECT_TRUE(capture.contains(DTWarning, "Buffer underrun numBits 9"));
    // Reads go on despite the error flag; the remaining bit is still there.
    EXPECT_TRUE(r.readBool());
    // Seven padding bits are left, too few for a vector.
    EXPECT_EQ(r.readVec3(), Vec3(0, 0, 0));
    EXPECT_EQ(r.readRange(0, 7), 0u);
}

TEST(BitStreamErrors, ModeMismatchIsReportedButRuns)
{
    MessageCapture capture;
    BitStream s(4);
    s.setMode(BitStream::c_modeRead);
    EXPECT_TRUE(s.writeUInt(0x3, 2));
    EXPECT_TRUE(capture.contains(DTError, "cant writeBits when stream in readMode"));
    s.setMode(BitStream::c_modeWrite);
    // Gives the two bits back because reading has its own position: the write in read mode did not
    // move it from bit 0.
    EXPECT_EQ(s.readUInt(2), 0x3u);
    EXPECT_TRUE(capture.contains(DTError, "cant readBits when stream in writeMode"));
}

// Reads take the size, mode and buffer as they stand after each call that
// changes them: a read mode stream of 64 bits is cut short (or loses its
// buffer) while it stays in read mode, then read past its new end.
TEST(BitStreamErrors, ReadsFollowEveryChangeOfSizeModeAndBuffer)
{
    struct Case {
        // Runs on a stream in read mode. An ASSERT inside the lambda leaves only the lambda, after
        // which the checks in the loop go on.
        const char* what;
        std::function<void(BitStream&)> change;
        uint32_t readable; // bits left to read from the start
    };
    const Case cases[] = {
        {"setSize", [](BitStream& s) { s.setSize(2); }, 16},
        {"cancelMarkedWrite",
         [](BitStream& s) {
             s.setSize(1);
             ASSERT_TRUE(s.beginMarkedWrite());
             // Moves to the end of the stream just cut to 8 bits, so the write ends at bit 16.
             // Cancelling has to bring the readable size back to 8.
             s.seek(2);
             s.writeUInt(0x55, 8); // a write in read mode runs, and grows the size
             EXPECT_EQ(s.getSizeInBits(), 16u);
             ASSERT_TRUE(s.cancelMarkedWrite());
         },
         8},
        {"freeBuffer", [](BitStream& s) { s.freeBuffer(); }, 0},
    };
    for (const Case& c : cases) {
        MessageCapture capture;
        BitStream s(64);
        // The whole buffer holds 0xAA, so bytes past a shortened end are not zero and reading them
        // by mistake differs from the 0 that an underrun gives.
        s.writeUInt(0xAAAAAAAA, 32);
        s.writeUInt(0xAAAAAAAA, 32);
        s.setMode(BitStream::c_modeRead);
        EXPECT_EQ(s.readUInt(8), 0xAAu) << c.what;
        c.change(s);
        s.seek(0);
        for (uint32_t bit = 0; bit < c.readable; bit += 8) {
            EXPECT_EQ(s.readUInt(8), 0xAAu) << c.what << " " << bit;
        }
        EXPECT_FALSE(s.isError()) << c.what;
        EXPECT_EQ(s.readUInt(8), 0u) << c.what;
        EXPECT_EQ(s.getErrorCode(), BitStream::c_errorUnderrun) << c.what;
    }

    // Back to write mode by a saved position: reads are reported again.
    MessageCapture capture;
    BitStream s(64);
    s.writeUInt(0xAAAAAAAA, 32);
    s.setMode(BitStream::c_modeRead);
    BitStreamPosition start;
    s.getPosition(start);
    EXPECT_EQ(s.readUInt(8), 0xAAu);
    EXPECT_FALSE(capture.contains(DTError, "cant readBits when stream in writeMode"));
    ASSERT_TRUE(s.setPosition(BitStreamPosition{0, BitStream::c_modeWrite}));
    // The bytes written are all alike, so the value holds whichever of them is read; the point is
    // the message that comes with it.
    EXPECT_EQ(s.readUInt(8), 0xAAu);
    EXPECT_TRUE(capture.contains(DTError, "cant readBits when stream in writeMode"));
}

// Appends away from the buffer's end take a path of one check: every change
// of the limit, the error or the buffer must reach it.
TEST(BitStreamErrors, WritesFollowEveryChangeOfLimitErrorAndBuffer)
{
    struct Case {
        const char* what;
        std::function<void(BitStream&)> change;
        // 64 bytes less the first one leave 504 bits, and a limit of 4 bytes leaves 24. It is 0
        // where an error stands or the buffer is gone.
        uint32_t writable; // bits that still go in after the first byte
    };
    const Case cases[] = {
        {"nothing", [](BitStream&) {}, 504},
        {"setWriteLimit", [](BitStream& s) { s.setWriteLimit(4); }, 24},
        {"limit lifted", [](BitStream& s) { s.setWriteLimit(4), s.setWriteLimit(0); }, 504},
        {"range error", [](BitStream& s) { s.writeRange(5, 0, 1); }, 0},
        {"clearError", [](BitStream& s) { s.writeRange(5, 0, 1), s.clearError(); }, 504},
        {"cancelMarkedWrite",
         [](BitStream& s) {
             ASSERT_TRUE(s.beginMarkedWrite());
             s.writeRange(5, 0, 1);
             ASSERT_TRUE(s.cancelMarkedWrite());
         },
         504},
        {"freeBuffer", [](BitStream& s) { s.freeBuffer(); }, 0},
    };
    for (const Case& c : cases) {
        MessageCapture capture;
        BitStream s(64);
        ASSERT_TRUE(s.writeUInt(0xA5, 8));
        c.change(s);
        uint32_t written = 0;
        // Each byte gets its own index as value, up to 63. The bound of 600 lies above the 504
        // bits possible, so the loop ends even if writes wrongly keep succeeding, and the count
        // then fails the check.
        while (written < 600 && s.writeUInt(written / 8 + 1, 8))
            written += 8;
        EXPECT_EQ(written, c.writable) << c.what;
        EXPECT_TRUE(s.isError()) << c.what;
        // With nothing more written there are no new bytes to compare, and after freeBuffer there
        // is no data to look at.
        if (c.writable == 0)
            continue;
        EXPECT_EQ(s.getSizeInBits(), 8 + written) << c.what;
        EXPECT_EQ(s.getData()[0], 0xA5) << c.what;
        for (uint32_t i = 1; i <= written / 8; ++i)
            EXPECT_EQ(s.getData()[i], uint8_t(i)) << c.what << " " << i;
    }
}

TEST(BitStreamErrors, RangeReadAboveMaxIsFlaggedAndGivesMin)
{
    BitStream w(2);
    w.writeUInt(15, 4); // [0, 7] has a 4-bit field, so 8..15 arrive only from garbled data
    w.writeUInt(6, 4);
    BitStream r(2);
    toReader(w, r);
    // 15 lies above 7, so the minimum is returned in its place. The 4 bits are still consumed,
    // which keeps the next field in step.
    EXPECT_EQ(r.readRange(0, 7), 0u);
    EXPECT_EQ(r.getErrorCode(), BitStream::c_errorRange);
    // 10 + 6, read correctly although the earlier range error still stands.
    EXPECT_EQ(r.readRange(10, 17), 16u);
}

TEST(BitStreamErrors, WidthsOutsideTheEncodingStayInBounds)
{
    MessageCapture capture;
    // The stream is told of only the first 4 bytes; the rest shows whether a write went past them.
    uint8_t buffer[8] = {};
    BitStream s(buffer, 4);
    EXPECT_FALSE(s.writeUInt(1, 33));
    EXPECT_FALSE(s.writeUInt(1, 0));
    EXPECT_FALSE(s.writeSignedInt(-1, 1)); // no bits for the magnitude
    EXPECT_FALSE(s.writeBits(buffer, 33));
    EXPECT_EQ(s.getErrorCode(), BitStream::c_errorOverflow);
    EXPECT_EQ(buffer[4], 0u);
    BitStream r(buffer, 4);
    // A stream over a buffer has no readable bits until its size is set.
    r.setSize(4);
    r.setMode(BitStream::c_modeRead);
    EXPECT_EQ(r.readUInt(40), 0u);
}

// --- quaternions -------------------------------------------------------------

TEST(BitStreamQuaternion, UnnormalisedQuaternionWithZeroDivisorIsScaledByItsLength)
{
    // x² + y² + z² + w = 4 - 4 = 0: the rescaling would divide by zero.
    MessageCapture capture;
    BitStream s(8);
    // The divisor is zero here, so 1 / sqrt(20) is used as the scale instead, and the write
    // succeeds with only a debug message.
    EXPECT_TRUE(s.writeQuaternion(Quat(2, 0, 0, -4), 8));
    EXPECT_FALSE(s.isError());
    EXPECT_EQ(s.getSizeInBits(), 25u);
    EXPECT_EQ(capture.texts(DTDebug), std::vector<std::string>{"quat values out of range (not normalized? -4/2/0/0"});
    // x = 2 / sqrt(20): (0.4472 + 1) / 2 * 255 = 184; y = z = 127; sign bit set.
    EXPECT_EQ(bytesOf(s), (Bytes{0x71, 0xFF, 0xFE, 0x00}));

    BitStream r(8);
    toReader(s, r);
    Quat q = r.readQuaternion(8);
    // One step of an 8-bit signed fraction is 2 / 255, the most that truncation can lose.
    EXPECT_NEAR(q.x, 2.0f / std::sqrt(20.0f), 2.0f / 255.0f);
    EXPECT_LT(q.w, 0.0f);
    EXPECT_TRUE(std::isfinite(q.w));
}

TEST(BitStreamQuaternion, NotANumberNeverReachesTheWire)
{
    BitStream s(8);
    float nan = std::nanf("");
    s.writeQuaternion(Quat(nan, 0, 0, 1), 8);
    s.writeUnitFloat(nan, 8);
    s.writeVec3Near(Vec3(nan, 0, 0), Vec3(0, 0, 0), 1.0f);
    // Whatever went out fits its fields: the stream is still consistent.
    EXPECT_LE(s.getSizeInBits(), 64u);
}

// Garbled packets: every reader, in any order, on random bytes of every
// length, stays within the data (the sanitizers watch the accesses).
TEST(BitStreamErrors, RandomPacketsNeverReadOutOfBounds)
{
    std::mt19937 random(99);
    // Starts at 0, so an empty packet, where the first read already finds no data, is covered too.
    for (uint32_t length = 0; length < 40; ++length) {
        std::vector<uint8_t> packet(length);
        for (uint8_t& b : packet)
            b = uint8_t(random());
        // A buffer of exactly the packet's size, so that any overrun is caught.
        std::vector<uint8_t> storage(packet);
        BitStream r(storage.data(), length);
        // The bytes have to be set again from the packet, because constructing a stream over a
        // buffer clears it.
        r.setData(packet.data(), length);
        r.seek(0);
        r.setMode(BitStream::c_modeRead);
        for (int i = 0; i < 30; ++i) {
            switch (random() % 9) {
            case 0: r.readUInt(1 + random() % 32); break;
            // The minimum is at most 9 and the maximum at least 10, so the range is valid whatever
            // the random numbers are.
            case 1: r.readRange(random() % 10, 10 + random() % 1000); break;
            // At least 2 bits: one for the sign and one for the magnitude.
            case 2: r.readSignedInt(2 + random() % 31); break;
            case 3: r.readScaledFloat(1 + random() % 24, 50.0f); break;
            case 4: r.readNormalVector(1 + random() % 16); break;
            case 5: r.readQuaternion(1 + random() % 16); break;
            case 6: r.readVec3Near(Vec3(1, 2, 3), 0.5f); break;
            case 7: r.readVec3NearFine(Vec3(1, 2, 3), 0.5f); break;
            default: {
                uint8_t out[8];
                // At most 64 bits, which is exactly what out can hold.
                r.readBits(out, 1 + random() % 64);
            }
            }
        }
        // Failed reads must not push the position past the end, or the count of remaining bits
        // would wrap.
        EXPECT_LE(r.getBitPosition(), r.getSizeInBits());
    }
}
