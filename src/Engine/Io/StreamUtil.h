/*
 * Typed values on streams. Every value is its raw little-endian memory image
 * with no tag or padding; a string is an int32 length and its bytes, a wide
 * string an int32 character count and two bytes per character.
 *
 * StreamUtil reports every short transfer as an assertion and goes on;
 * SafeStreamUtil (SafeStreamUtil.h) returns false instead. Reading a string
 * refuses lengths of 1,000,000 or more (500,000 wide characters) before
 * allocating anything. Wide strings are UTF-16 (std::u16string): the
 * stream format has two bytes per character whatever wchar_t is here.
 */
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "Engine/IoFile/IStream.h"

namespace tovi::kov2 {

// The seek rule shared by the memory, buffered and archive streams: origin 0
// from the start, 1 from the position, 2 from the end (offset <= 0); the
// result must lie in [0, size]. Refused: false, position unchanged.
bool resolveSeekPosition(int origin, int32_t offset, uint32_t size, uint32_t& position);

namespace StreamUtil {

void write(IStream* stream, bool value);
void write(IStream* stream, int8_t value);
void write(IStream* stream, uint8_t value);
void write(IStream* stream, int16_t value);
void write(IStream* stream, uint16_t value);
void write(IStream* stream, int32_t value);
void write(IStream* stream, uint32_t value);
void write(IStream* stream, float value);
void write(IStream* stream, double value);
void write(IStream* stream, int64_t value);
void write(IStream* stream, uint64_t value);

// Bytes not read keep what the caller put in value.
void read(IStream* stream, bool& value);
void read(IStream* stream, int8_t& value);
void read(IStream* stream, uint8_t& value);
void read(IStream* stream, int16_t& value);
void read(IStream* stream, uint16_t& value);
void read(IStream* stream, int32_t& value);
void read(IStream* stream, uint32_t& value);
void read(IStream* stream, float& value);
void read(IStream* stream, double& value);
void read(IStream* stream, int64_t& value);
void read(IStream* stream, uint64_t& value);

// Returns the number of characters written.
uint32_t writeString(IStream* stream, const std::string& text);
void readString(IStream* stream, std::string& text);
uint32_t writeWString(IStream* stream, const std::u16string& text);
void readWString(IStream* stream, std::u16string& text);
void writeStringStream(IStream* stream, const std::ostringstream& text);
void writeBytes(IStream* stream, const void* data, uint32_t size);
void readBytes(IStream* stream, void* data, uint32_t size);

// The first two Vec3 (24 bytes) of a box as they lie in memory.
void writeVec3PairBytes(IStream* stream, const void* firstTwoVec3);
void readVec3PairBytes(IStream* stream, void* firstTwoVec3);

// A box whose first members are its minimum and maximum Vec3; reading
// recomputes its radii whatever the read gave.
template <class Box>
void writeVec3Pair(IStream* stream, const Box& box)
{
    writeVec3PairBytes(stream, &box);
}
template <class Box>
void readVec3Pair(IStream* stream, Box& box)
{
    readVec3PairBytes(stream, &box);
    box.updateRadius();
}

} // namespace StreamUtil
} // namespace tovi::kov2
