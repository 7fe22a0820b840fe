// The text fields of game events and download items on the bit stream:
// fixed fields of N bytes and counted texts (an 8-bit length, then the
// bytes). Readers never store past the field and always leave it
// NUL-terminated. Used only inside the multiplayer library.
#pragma once

#include <cstdint>

namespace tovi::kov2 {
class BitStream;
}

namespace tovi::tw::eventfields {

void writeFixedText(kov2::BitStream& stream, const char* field, uint32_t bytes);
// The last byte of the field becomes NUL whatever was sent.
void readFixedText(kov2::BitStream& stream, char* field, uint32_t bytes);
void writeCountedText(kov2::BitStream& stream, const char* text, uint32_t length);
// False (the field empty) when the stream runs dry or the length is above
// maxLength, which must not exceed fieldBytes; the length read goes to
// *length when asked for.
bool readCountedText(kov2::BitStream& stream, char* field, uint32_t fieldBytes, uint32_t maxLength,
                     uint8_t* length = nullptr);
void writeFloat(kov2::BitStream& stream, float value);
float readFloat(kov2::BitStream& stream);

} // namespace tovi::tw::eventfields
