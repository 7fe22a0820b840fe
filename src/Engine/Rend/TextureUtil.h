/*
 * Sizes of the texture formats: bits a texel takes in memory, bytes a pixel
 * takes in a Targa file written from a format, and the bytes one mipmap
 * level of a given size holds (S3TC levels count whole 4 x 4 blocks).
 *
 *     uint32_t rowBytes = getBitsPerPixel(TF_RGB_565) * width / 8;
 */
#pragma once

#include <cstdint>

namespace tovi::kov2::rend {

// 0 for a format without a size, after an Error line "Unknown format: <n>".
uint32_t getBitsPerPixel(int32_t format);
// 3, 4 or 1 by the format; 0 for a format a Targa file cannot hold.
int32_t getTargaBytesPerPixel(int32_t format);
// DXT1 to DXT5.
bool isCompressedFormat(int32_t format);
// Bytes of a level of width x height texels (0 for an unknown format). A
// compressed level below 4 texels on a side still takes one block on that
// side.
uint64_t getLevelByteSize(int32_t format, uint32_t width, uint32_t height);

} // namespace tovi::kov2::rend
