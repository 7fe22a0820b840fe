// Writers of skeleton (".SKE") and bone animation files for the tests and the
// benchmark, byte for byte as the readers expect them, and a file manager
// over memory that the readers open them from.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Quat.h"
#include "Engine/Math/Vector.h"
#include "../IoFile/MemoryFileSystem.h"

namespace halvo::test {

// Each writer appends to m_bytes and returns *this, so a record is written as one chain in field
// order.
class ByteWriter {
public:
    // Keeps the low 16 bits of v, so a count or length passed here must stay below 65536. The low
    // byte goes first.
    ByteWriter& u16(uint32_t v)
    {
        m_bytes += static_cast<char>(v & 0xFF);
        m_bytes += static_cast<char>((v >> 8) & 0xFF);
        return *this;
    }
    // Splits through uint32_t so that the shift of a negative value is well defined: -1 writes
    // four FF bytes.
    ByteWriter& i32(int32_t v)
    {
        uint32_t u = static_cast<uint32_t>(v);
        u16(u & 0xFFFF);
        return u16(u >> 16);
    }
    ByteWriter& u8(uint32_t v)
    {
        m_bytes += static_cast<char>(v & 0xFF);
        return *this;
    }
    ByteWriter& f32(float v)
    {
        char raw[4];
        std::memcpy(raw, &v, 4);
        m_bytes.append(raw, 4);
        return *this;
    }
    ByteWriter& bytes(const std::string& s)
    {
        m_bytes += s;
        return *this;
    }
    // A 16-bit length, then the characters without a terminator: "ab" gives 02 00 61 62.
    ByteWriter& name(const std::string& s) { return u16(static_cast<uint32_t>(s.size())).bytes(s); }
    const std::string& str() const { return m_bytes; }

private:
    std::string m_bytes;
};

struct SkeletonBone {
    std::string name;
    uint16_t parent = 0xFFFF;
    tovi::kov2::Quat rotation;
    tovi::kov2::Vec3 position;
};

// Version 2 stores the quaternion and position; version 1 the transposed
// 3x4 matrix of the same pose.
inline std::string skeletonFile(int32_t version, const std::vector<SkeletonBone>& bones)
{
    ByteWriter w;
    w.i32(version).i32(static_cast<int32_t>(bones.size()));
    for (const SkeletonBone& b : bones) {
        w.name(b.name).u16(b.parent);
        if (version == 1) {
            tovi::kov2::Mat4 m;
            b.rotation.toMatrix(m);
            // Row 3 is the translation. The loop swaps the indices, so it ends each written row:
            // row 0 writes m[0][0], m[1][0], m[2][0] and m[3][0], the last being position.x.
            m.setRow(3, b.position);
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 4; ++col)
                    w.f32(m.m[col][row]);
        } else {
            w.f32(b.rotation.x).f32(b.rotation.y).f32(b.rotation.z).f32(b.rotation.w);
            w.f32(b.position.x).f32(b.position.y).f32(b.position.z);
        }
    }
    return w.str();
}

// Run headers: length in bits 0-6, constant flag in bit 7, distance to the
// next header in the high byte.
inline std::vector<int16_t> constantRun(int16_t value, int frames)
{
    // Four frames give 0x0284: length 4, flag 0x80 and distance 2, for the header and its one
    // value. More than 127 frames would spill into the flag bit.
    return {static_cast<int16_t>(frames | 0x80 | (2 << 8)), value};
}

inline std::vector<int16_t> frameRun(const std::vector<int16_t>& values)
{
    // Four values give 0x0504: length 4, and the next header 5 words on. At most 127 values fit;
    // at 127 the header turns negative, but clipFile writes it through uint16_t, which keeps the
    // bits.
    std::vector<int16_t> run{static_cast<int16_t>(values.size() | ((values.size() + 1) << 8))};
    run.insert(run.end(), values.begin(), values.end());
    return run;
}

// Runs can be joined unchanged because each header holds a distance, not a position.
inline std::vector<int16_t> join(std::vector<int16_t> a, const std::vector<int16_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Precision 15 maps 1.0 to 32767, so inputs must stay within -1 to 1. Precision 14 maps it to
// 16383 and leaves room up to 2.
inline int16_t quantize(float v, int precision)
{
    return static_cast<int16_t>(std::lround(v * static_cast<float>((1 << precision) - 1)));
}

// Track order is rotation x, y, z, w, then position x, y, z, as sampledBone fills them.
struct ClipBone {
    std::string name;
    std::vector<int16_t> tracks[7];
};

inline std::string clipFile(const std::vector<ClipBone>& bones, int32_t frames, uint32_t precision,
                            int32_t version = 3)
{
    ByteWriter w;
    w.i32(version).u16(static_cast<uint32_t>(bones.size()));
    for (const ClipBone& b : bones)
        w.name(b.name);
    w.i32(frames).u8(precision);
    for (const ClipBone& b : bones) {
        size_t total = 0;
        for (const auto& t : b.tracks)
            total += t.size();
        // The total counts track words without the seven length words: seven four-frame runs of 5
        // words give 35.
        w.u16(static_cast<uint32_t>(total));
        for (const auto& t : b.tracks) {
            w.u16(static_cast<uint32_t>(t.size()));
            for (int16_t v : t)
                w.u16(static_cast<uint16_t>(v));
        }
    }
    return w.str();
}

// Quaternions and positions per frame for one bone, as per-frame runs.
inline ClipBone sampledBone(const std::string& name, const std::vector<tovi::kov2::Quat>& rotations,
                            const std::vector<tovi::kov2::Vec3>& positions, int precision)
{
    ClipBone bone{name, {}};
    std::vector<int16_t> values[7];
    // positions needs at least as many entries as rotations, whose size sets the frame count.
    for (size_t f = 0; f < rotations.size(); ++f) {
        const float c[7] = {rotations[f].x, rotations[f].y, rotations[f].z, rotations[f].w,
                            positions[f].x, positions[f].y, positions[f].z};
        for (int k = 0; k < 7; ++k)
            values[k].push_back(quantize(c[k], precision));
    }
    for (int k = 0; k < 7; ++k)
        bone.tracks[k] = frameRun(values[k]);
    return bone;
}

// A stream over the bytes, at their start.
inline tovi::kov2::RefPtr<tovi::kov2::IMemStream> memoryStream(const std::string& bytes)
{
    tovi::kov2::RefPtr<tovi::kov2::IMemStream> stream(new tovi::kov2::MemStream());
    stream->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream->seek(tovi::kov2::SOBegin, 0);
    return stream;
}

// The file manager over memory files, installed as io::fileManager while it lives.
class MemoryFiles {
public:
    MemoryFiles() : m_disk(new MemoryFileSystem()), m_files(new tovi::kov2::FileManager())
    {
        m_files->setBaseSystem(m_disk.get());
        m_previous = tovi::kov2::io::fileManager;
        tovi::kov2::io::fileManager = m_files.get();
    }
    // Runs before the members are released, so the global pointer is switched back while m_files
    // still exists. Nested instances must end in reverse order of creation.
    ~MemoryFiles() { tovi::kov2::io::fileManager = m_previous; }
    void put(const std::string& name, const std::string& bytes)
    {
        m_disk->putBytes(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::string get(const std::string& name) const { return m_disk->get(name); }
    bool has(const std::string& name) const { return m_disk->has(name); }

private:
    // Declared before m_files, so it is built first and released last; the manager is given a
    // pointer to it.
    tovi::kov2::RefPtr<MemoryFileSystem> m_disk;
    tovi::kov2::RefPtr<tovi::kov2::FileManager> m_files;
    tovi::kov2::IFileManager* m_previous = nullptr;
};

} // namespace halvo::test
