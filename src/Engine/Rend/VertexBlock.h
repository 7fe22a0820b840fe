/*
 * Vertex and index blocks: counted runs of vertices or index values that the
 * renderer draws from. Device blocks are made by the renderer between
 * beginBlockCluster and endBlockCluster and filled after the cluster has
 * ended; plain-memory blocks come from the class registry:
 *
 *     renderer->beginBlockCluster("", 0, 0, "");
 *     VertexBlock* vb = renderer->createVertexBlock(BLStatic, 0x41, 300);
 *     renderer->endBlockCluster();
 *     vb->write(vertices, 0, 0);          // size 0: the whole block
 *     renderer->setVertexBlock(vb, 0);
 *
 * A vertex format is a word of component bits; each vertex is the selected
 * components in this order: position (0x1, 12 bytes) or transformed
 * position (0x4, 16), blend weights (0x200000, 0x400000, 0x800000,
 * 0x1000000: 1-4 floats; 0x20000000: one more), normal (0x10, 12), diffuse
 * (0x40, 4), specular (0x100, 4), then up to four texture coordinate sets of
 * 1-4 floats each (set 0: 0x200, 0x400, 0x800, 0x2000000; set 1: 0x1000,
 * 0x2000, 0x4000, 0x4000000; set 2: 0x8000, 0x10000, 0x20000, 0x8000000;
 * set 3: 0x40000, 0x80000, 0x100000, 0x10000000).
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"

namespace tovi::kov2::rend {

enum BlockFlags : uint32_t {
    BLStatic = 0x1,     // filled once, may share its cluster's static buffer
    BLDynamic = 0x2,    // every lock takes fresh room
    BLSeparate = 0x4,   // static, always in a buffer of its own
    BLSystemPool = 0x8, // device buffer in system memory
    BLNoFVF = 0x10,     // drawn through vertex shaders only
    BLSysMem = 0x20,    // plain memory, no device buffer
};

// What a vertex format means to the device: its fixed-function format code
// and the bytes per vertex (device and engine strides are always equal).
struct VertexFormatInfo {
    uint32_t fvf = 0;
    uint32_t deviceStride = 0;
    uint32_t engineStride = 0;
};

VertexFormatInfo getVertexFormatInfo(uint32_t vertexFormat);
// The floats (1 to 4) of texture coordinate set 0 to 3 in an engine vertex
// format; 0 when the format has no such set.
uint32_t texCoordFloats(uint32_t vertexFormat, uint32_t set);
// Bits 0x2 and 0x8 mark components the device can't take as they are.
inline bool isDirectFormat(uint32_t vertexFormat) { return (vertexFormat & (0x2 | 0x8)) == 0; }

class VertexBlock : public IBase {
public:
    static constexpr uint32_t c_iid = 500001;

    // A writable pointer to the vertices from the byte offset on; size 0
    // asks for the rest of the block.
    virtual bool lock(void** data, uint32_t offset, uint32_t size) = 0;
    // True also lets the block drop a copy it kept for conversion.
    virtual bool unlock(bool freeEngineCopy) = 0;
    // lock, copy, unlock(true); size 0 copies the whole block.
    virtual bool write(const void* source, uint32_t offset, uint32_t size) = 0;
    virtual uint32_t getVertexFormat() = 0;
    virtual uint32_t getFlags() = 0;
    virtual uint32_t getStride() = 0;
    virtual uint32_t getSizeBytes() = 0;
    virtual uint32_t getVertexCount() = 0;

protected:
    ~VertexBlock() = default;
};

class IndexBlock : public IBase {
public:
    static constexpr uint32_t c_iid = 500002;

    virtual bool lock(void** data, uint32_t offset, uint32_t size) = 0;
    virtual bool unlock() = 0;
    // lock, copy, unlock; size 0 copies the whole block.
    virtual bool write(const void* source, uint32_t offset, uint32_t size) = 0;
    virtual uint32_t getIndexCount() = 0;
    // Index count times the index size.
    virtual uint32_t getSizeBytes() = 0;
    // 2 or 4.
    virtual uint32_t getStride() = 0;
    virtual uint32_t getFlags() = 0;
    // Non-zero for 32-bit index values.
    virtual int is32Bit() = 0;

protected:
    ~IndexBlock() = default;
};

} // namespace tovi::kov2::rend
