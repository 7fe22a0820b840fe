/*
 * Moves typed values, counted texts and raw blocks between memory and a stream, raising a debug
 * assertion on a short transfer and then going on. The public calls pass through put and get, with
 * small templates adding the size check and, for texts, the leading count. Nothing in the stream
 * tells one value from the next, so a reader must make its calls in the order and with the types
 * the writer used. The seek arithmetic at the top stands apart and touches no stream.
 */
#include "Engine/Io/StreamUtil.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2 {

// Computes in 64 bits so that neither a negative result nor a large sum wraps: position 10 with
// offset -20 gives -10 and is refused. With size 100, offset -4 from the end gives 96. The
// incoming position matters only for SOCurrent.
bool resolveSeekPosition(int origin, int32_t offset, uint32_t size, uint32_t& position)
{
    int64_t target;
    switch (origin) {
    case SOBegin:
        target = offset;
        break;
    case SOCurrent:
        target = int64_t(position) + offset;
        break;
    case SOEnd:
        if (offset > 0)
            return false;
        target = int64_t(size) + offset;
        break;
    default:
        return false;
    }
    // The size itself is allowed: it is the position just behind the last byte.
    if (target < 0 || target > int64_t(size))
        return false;
    position = uint32_t(target);
    return true;
}

namespace StreamUtil {

namespace {

const char* const c_streamUtilSource = "Engine\\Io\\StreamUtil";

// The stream is the caller's; a null one transfers nothing.
uint32_t put(IStream* stream, const void* data, uint32_t size)
{
    return stream != nullptr ? stream->write(data, size) : 0;
}

uint32_t get(IStream* stream, void* data, uint32_t size)
{
    return stream != nullptr ? stream->read(data, size) : 0;
}

// The type of the argument decides how many bytes go out, so changing a variable's type at a call
// changes the stored format.
template <class T>
void writeValue(IStream* stream, T value)
{
    uint32_t bytesWritten = put(stream, &value, sizeof(value));
    if (bytesWritten != sizeof(value))
        DebugMessage(DTAssert, c_streamUtilSource, __LINE__, "bytesWritten == sizeof(value)");
}

// A short read is reported but the value is not reset; a caller that wants a default must set it
// beforehand.
template <class T>
void readValue(IStream* stream, T& value)
{
    uint32_t bytesRead = get(stream, &value, sizeof(value));
    if (bytesRead != sizeof(value))
        DebugMessage(DTAssert, c_streamUtilSource, __LINE__, "bytesRead == sizeof(value)");
}

// Reads a length prefix; 0 when it cannot be read.
int32_t readLength(IStream* stream)
{
    int32_t length = 0;
    // A partly read count is dropped rather than used. No assertion is raised here, so a stream
    // that ends before the count quietly gives an empty text.
    if (get(stream, &length, sizeof(length)) != sizeof(length))
        return 0;
    return length;
}

} // namespace

void write(IStream* s, bool v) { writeValue(s, v); }
void write(IStream* s, int8_t v) { writeValue(s, v); }
void write(IStream* s, uint8_t v) { writeValue(s, v); }
void write(IStream* s, int16_t v) { writeValue(s, v); }
void write(IStream* s, uint16_t v) { writeValue(s, v); }
void write(IStream* s, int32_t v) { writeValue(s, v); }
void write(IStream* s, uint32_t v) { writeValue(s, v); }
void write(IStream* s, float v) { writeValue(s, v); }
void write(IStream* s, double v) { writeValue(s, v); }
void write(IStream* s, int64_t v) { writeValue(s, v); }
void write(IStream* s, uint64_t v) { writeValue(s, v); }

void read(IStream* s, bool& v)
{
    // A bool is read as its byte so that a stored value other than 0 or 1
    // never produces an invalid bool.
    uint8_t byte = v ? 1 : 0;
    // The byte starts out as v, so a read that delivers nothing leaves v as it was.
    readValue(s, byte);
    v = byte != 0;
}
void read(IStream* s, int8_t& v) { readValue(s, v); }
void read(IStream* s, uint8_t& v) { readValue(s, v); }
void read(IStream* s, int16_t& v) { readValue(s, v); }
void read(IStream* s, uint16_t& v) { readValue(s, v); }
void read(IStream* s, int32_t& v) { readValue(s, v); }
void read(IStream* s, uint32_t& v) { readValue(s, v); }
void read(IStream* s, float& v) { readValue(s, v); }
void read(IStream* s, double& v) { readValue(s, v); }
void read(IStream* s, int64_t& v) { readValue(s, v); }
void read(IStream* s, uint64_t& v) { readValue(s, v); }

namespace {

// A text as its character count (int32) and its characters; an incomplete
// write is an assertion with the given expression. The bytes written.
template <class Char>
uint32_t writeText(IStream* stream, const std::basic_string<Char>& text, const char* writtenCheck)
{
    // The count goes through write and has its own assertion there; the result covers the
    // characters alone, without the four bytes of the count.
    int32_t length = int32_t(text.size());
    write(stream, length);
    uint32_t bytes = uint32_t(length) * sizeof(Char);
    // An empty text is just its count; both byte numbers are then 0 and the check below stays
    // quiet. Three UTF-16 characters make 6 bytes.
    uint32_t bytesWritten = length > 0 ? put(stream, text.data(), bytes) : 0;
    if (bytesWritten != bytes)
        DebugMessage(DTAssert, c_streamUtilSource, __LINE__, writtenCheck);
    return bytesWritten;
}

// The reading side: a count outside 0 .. limit - 1 is an assertion (the
// limit's expression) and gives the empty text, as does a count of 0.
template <class Char>
void readText(IStream* stream, std::basic_string<Char>& text, int32_t limit, const char* limitCheck,
              const char* readCheck)
{
    int32_t length = readLength(stream);
    // On a refused count the stream stays right behind it, with the characters unread, so values
    // read afterwards start at that place.
    if (length < 0 || length >= limit) {
        DebugMessage(DTAssert, c_streamUtilSource, __LINE__, limitCheck) << "Invalid string length in stream";
        text.clear();
        return;
    }
    if (length < 1) {
        text.clear();
        return;
    }
    // The text keeps the announced length even after a short read; its tail then holds earlier
    // characters or the zeros that resize added.
    text.resize(size_t(length));
    uint32_t bytes = uint32_t(length) * sizeof(Char);
    uint32_t bytesRead = get(stream, text.data(), bytes);
    if (bytesRead != bytes)
        DebugMessage(DTAssert, c_streamUtilSource, __LINE__, readCheck);
}

} // namespace

uint32_t writeString(IStream* stream, const std::string& text)
{
    return writeText(stream, text, "bytesWritten == length");
}

void readString(IStream* stream, std::string& text)
{
    readText(stream, text, 1000000, "length >= 0 && length < 1000000", "bytesRead == length");
}

uint32_t writeWString(IStream* stream, const std::u16string& text)
{
    return writeText(stream, text, "bytesWritten == length*sizeof(std::wstring::value_type)");
}

void readWString(IStream* stream, std::u16string& text)
{
    // Half the limit of readString, since each character takes two bytes: at most 499,999
    // characters, or 999,998 bytes.
    readText(stream, text, 500000, "length >= 0 && length < 500000",
             "bytesRead == length*sizeof(std::wstring::value_type)");
}

// Stored as an ordinary counted string, so readString reads it back.
void writeStringStream(IStream* stream, const std::ostringstream& text) { writeString(stream, text.str()); }

// The size is not stored; the reader has to know it from elsewhere.
void writeBytes(IStream* stream, const void* data, uint32_t size)
{
    uint32_t bytesWritten = put(stream, data, size);
    if (bytesWritten != size)
        DebugMessage(DTAssert, c_streamUtilSource, __LINE__, "bytesWritten == size");
}

// After a short read the block is left as it is, neither cleared nor marked.
void readBytes(IStream* stream, void* data, uint32_t size)
{
    uint32_t bytesRead = get(stream, data, size);
    if (bytesRead != size)
        DebugMessage(DTAssert, c_streamUtilSource, __LINE__, "bytesRead == size");
}

void writeVec3PairBytes(IStream* stream, const void* firstTwoVec3)
{
    // Two Vec3 of 12 bytes each; the pointer must have at least 24 bytes behind it.
    uint32_t bytesWritten = put(stream, firstTwoVec3, 24);
    if (bytesWritten != 24)
        DebugMessage(DTAssert, c_streamUtilSource, __LINE__, "bytesWritten == 2*sizeof(Vec3)");
}

// Overwrites just those 24 bytes. Values derived from them are stale until recomputed, which
// readVec3Pair does through updateRadius.
void readVec3PairBytes(IStream* stream, void* firstTwoVec3)
{
    uint32_t bytesRead = get(stream, firstTwoVec3, 24);
    if (bytesRead != 24)
        DebugMessage(DTAssert, c_streamUtilSource, __LINE__, "bytesRead == 2*sizeof(Vec3)");
}

} // namespace StreamUtil
} // namespace tovi::kov2
