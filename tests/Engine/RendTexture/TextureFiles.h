// Small texture files made by the tests (and seeds of the fuzz targets):
// Targa, BMP, DDS and RCM bytes, and memory streams over them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/Rend/ITexture.h"

namespace halvo::test {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

inline void put32(Bytes& out, uint32_t value)
{
    put16(out, value);
    put16(out, value >> 16);
}

// An empty memory stream, seen through its one IStream.
inline tovi::kov2::RefPtr<tovi::kov2::IMemStream> newStream()
{
    return tovi::kov2::RefPtr<tovi::kov2::IMemStream>(static_cast<tovi::kov2::IMemStream*>(new tovi::kov2::MemStream()));
}

inline tovi::kov2::RefPtr<tovi::kov2::IMemStream> streamOf(const Bytes& bytes)
{
    tovi::kov2::RefPtr<tovi::kov2::IMemStream> stream = newStream();
    if (!bytes.empty())
        stream->write(bytes.data(), uint32_t(bytes.size()));
    stream->seek(tovi::kov2::SOBegin, 0);
    return stream;
}

struct TargaFile {
    uint8_t type = 2;
    uint8_t depth = 24;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t descriptor = 0;
    std::string id;
    uint16_t mapLength = 0; // colour-mapped files: entries of 24 bits
    Bytes map;
    Bytes pixels; // as stored

    Bytes bytes() const
    {
        Bytes out;
        out.push_back(uint8_t(id.size()));
        out.push_back(type == 1 ? 1 : 0);
        out.push_back(type);
        put16(out, 0);
        put16(out, mapLength);
        out.push_back(type == 1 ? 24 : 0);
        put16(out, 0);
        put16(out, 0);
        put16(out, width);
        put16(out, height);
        out.push_back(depth);
        out.push_back(descriptor);
        out.insert(out.end(), id.begin(), id.end());
        out.insert(out.end(), map.begin(), map.end());
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
};

// A 24-bit BMP of rows given top row first (width x 3 bytes each, blue,
// green, red), stored bottom-up with each row padded to four bytes.
inline Bytes bmpFile(uint32_t width, const std::vector<Bytes>& rows)
{
    uint32_t stride = (width * 3 + 3) / 4 * 4;
    Bytes out = {'B', 'M'};
    put32(out, 54 + stride * uint32_t(rows.size()));
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, width);
    put32(out, uint32_t(rows.size()));
    put16(out, 1);
    put16(out, 24);
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
    for (size_t r = rows.size(); r-- > 0;) {
        out.insert(out.end(), rows[r].begin(), rows[r].end());
        out.resize(out.size() + (stride - width * 3), 0);
    }
    return out;
}

// A DDS header: fourCC "DXTn" for n 1-5, else the bit count with its green
// mask; flags get the depth bit for a volume.
inline Bytes ddsHeader(uint32_t width, uint32_t height, uint32_t mipCount, int32_t format, uint32_t depth = 0)
{
    using namespace tovi::kov2::rend;
    Bytes out = {'D', 'D', 'S', ' '};
    Bytes description(124, 0);
    auto set = [&](size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            description[offset + size_t(i)] = uint8_t(value >> (8 * i));
    };
    set(0, 124);
    set(4, 0x1007 | 0x20000 | (depth != 0 ? 0x800000 : 0));
    set(8, height);
    set(12, width);
    set(20, depth);
    set(24, mipCount);
    set(72, 32);
    if (format >= TF_S3TC1 && format <= TF_S3TC5) {
        set(76, 4);
        set(80, 0x00545844u | uint32_t('1' + format - TF_S3TC1) << 24);
    } else {
        set(76, 0x40);
        uint32_t bits = format == TF_RGB_888 ? 24 : format == TF_ARGB_8888 ? 32 : 16;
        set(84, bits);
        set(92, format == TF_ARGB_4444 ? 0xF0 : format == TF_ARGB_1555 ? 0x3E0 : format == TF_RGB_565 ? 0x7E0 : 0xFF00);
    }
    out.insert(out.end(), description.begin(), description.end());
    return out;
}

inline Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

} // namespace halvo::test
