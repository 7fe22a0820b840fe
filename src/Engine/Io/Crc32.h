/*
 * CRC-32 as the engine uses it to recognise content (files, texture data,
 * executed console lines): CRC-32/BZIP2, polynomial 0x04C11DB7 taken most
 * significant bit first, initial register and final XOR 0xFFFFFFFF. The
 * check value of "123456789" is 0xFC891918. A CRC value is kept in its final
 * form; passing it back in continues it. zlib's crc32 does the work, over
 * bit-mirrored bytes (Crc32.cpp).
 */
#pragma once

#include <cstdint>
#include <string>

namespace tovi::kov2 {

// Continues crc over length bytes (start with 0). length <= 0 changes nothing.
void updateCrc32(uint32_t& crc, const void* bytes, int32_t length);
// The CRC, from 0, of a then b, each as 4 little-endian bytes.
uint32_t crc32OfIntPair(int32_t a, int32_t b);
// The CRC of length bytes of the file from offset, or to the end when length
// is 0; false (crc untouched) when the file cannot be opened.
bool computeFileCrc32(const std::string& fileName, uint32_t& crc, uint16_t offset, uint16_t length);

} // namespace tovi::kov2
