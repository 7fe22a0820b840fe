// The OpenGL device's vertex and index buffers and the draws from them.
#include "Platform/Video/GLDeviceImpl.h"

#include <cstddef>
#include <cstring>

namespace tovi::platform {

namespace {

// GL_POINTS is 0, which GL_NONE is too: a primitive the device has no mode for is this instead.
constexpr GLenum c_noPrimitive = ~GLenum(0);

// Both draw paths test the result against c_noPrimitive before they touch GL. Zero can't mark
// failure here, because it is the valid mode of a point list.
GLenum glPrimitive(int32_t primitive)
{
    switch (primitive) {
    case DPPointList: return GL_POINTS;
    case DPLineList: return GL_LINES;
    case DPLineStrip: return GL_LINE_STRIP;
    case DPTriangleList: return GL_TRIANGLES;
    case DPTriangleStrip: return GL_TRIANGLE_STRIP;
    case DPTriangleFan: return GL_TRIANGLE_FAN;
    default: return c_noPrimitive;
    }
}

// Turns a count of primitives into the count of vertices or indices a draw reads: 3 triangles take
// 9 as a list but 5 as a strip or fan, and 4 joined lines take 5. A kind without a case falls to
// the default with the points, so callers rely on glPrimitive to refuse it.
uint32_t verticesOf(int32_t primitive, uint32_t count)
{
    // Without this a strip of no triangles would come out as 2 vertices and get past the callers'
    // test for a zero count.
    if (count == 0)
        return 0;
    switch (primitive) {
    case DPLineList: return count * 2;
    case DPLineStrip: return count + 1;
    case DPTriangleList: return count * 3;
    case DPTriangleStrip:
    case DPTriangleFan: return count + 2;
    default: return count;
    }
}

// Tells whether attribute pointers set for one layout also serve the other. The fvf is left out
// because it picks the program, which each draw binds anyway. Elements are compared in order, so
// the same set listed differently counts as another layout and merely costs a new setup.
bool sameLayout(const DeviceVertexLayout& a, const DeviceVertexLayout& b)
{
    if (a.stride != b.stride || a.transformed != b.transformed || a.elementCount != b.elementCount)
        return false;
    for (uint8_t i = 0; i < a.elementCount; ++i) {
        const DeviceVertexElement& x = a.elements[i];
        const DeviceVertexElement& y = b.elements[i];
        if (x.slot != y.slot || x.components != y.components || x.type != y.type || x.offset != y.offset)
            return false;
    }
    return true;
}

// Every element inside the vertex, on a slot of its own.
bool layoutFits(const DeviceVertexLayout& layout, uint32_t stride)
{
    // The count is checked first, since it bounds the walk over the elements below. The stream's
    // stride may be larger than the layout's, which leaves unread bytes between vertices, but
    // never smaller.
    if (layout.elementCount > DAAttributeCount || layout.stride == 0 || stride < layout.stride)
        return false;
    bool used[DAAttributeCount] = {};
    for (uint8_t i = 0; i < layout.elementCount; ++i) {
        const DeviceVertexElement& e = layout.elements[i];
        // A colour is four bytes in all, any other element four bytes per component: three floats
        // at offset 12 end at 24 and just fit a 24-byte vertex.
        uint32_t bytes = e.type == DVColour ? 4u : 4u * e.components;
        if (e.slot >= DAAttributeCount || used[e.slot] || e.components < 1 || e.components > 4 ||
            (e.type == DVColour && e.components != 4) || e.type > DVColour || e.offset + bytes > layout.stride)
            return false;
        used[e.slot] = true;
    }
    return true;
}

} // namespace

// The cached name holds only while every bind goes through here or is undone afterwards, as
// applyGamma does by binding m_boundVertexArray again.
void GLDevice::bindVertexArray(GLuint array)
{
    if (m_boundVertexArray == array)
        return;
    glBindVertexArray(array);
    m_boundVertexArray = array;
}

// GL_ARRAY_BUFFER belongs to the context and not to the vertex array, so one cached name serves
// the block and the user-primitive draws alike.
void GLDevice::bindArrayBuffer(GLuint buffer)
{
    if (m_boundArrayBuffer == buffer)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    m_boundArrayBuffer = buffer;
}

void GLDevice::forgetArrayBuffer(GLuint buffer)
{
    // Deleting a bound buffer unbinds it, and its name may come back.
    if (m_boundArrayBuffer == buffer)
        m_boundArrayBuffer = 0;
}

// The pointer leads into a map node: it stays good while other buffers come and go, and ends when
// this handle is erased. Handle 0 is never given out, so an unset source yields null here.
GLDevice::GLBufferObject* GLDevice::findBuffer(uint32_t handle)
{
    auto it = m_buffers.find(handle);
    return it != m_buffers.end() ? &it->second : nullptr;
}

// Returns a handle of the device's own rather than the GL name, or 0 on failure. The storage
// starts with undefined contents, to be filled through lockBuffer.
uint32_t GLDevice::createBuffer(uint32_t kind, uint32_t bytes, bool dynamic)
{
    if (!alive() || bytes == 0 || (kind != DBVertex && kind != DBIndex))
        return 0;
    GLBufferObject buffer;
    glGenBuffers(1, &buffer.name);
    // The copy target: binding an element buffer would change whichever
    // vertex array is bound.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer.name);
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(bytes), nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    // Storage that could not be had shows only as a GL error. The name is deleted again, so a
    // failed call leaves no entry behind.
    if (glGetError() != GL_NO_ERROR) {
        forgetArrayBuffer(buffer.name);
        glDeleteBuffers(1, &buffer.name);
        return 0;
    }
    buffer.size = bytes;
    buffer.dynamic = dynamic;
    uint32_t handle = m_nextBuffer++;
    // Zero means no buffer, so the counter skips it when it wraps.
    if (m_nextBuffer == 0)
        m_nextBuffer = 1;
    m_buffers.emplace(handle, std::move(buffer));
    return handle;
}

// Works without a context too: the GL calls are left out, but the handle and what refers to it
// still go.
void GLDevice::releaseBuffer(uint32_t handle)
{
    GLBufferObject* buffer = findBuffer(handle);
    if (buffer == nullptr)
        return;
    if (alive()) {
        if (buffer->locks > 0) {
            glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->name);
            glUnmapBuffer(GL_COPY_WRITE_BUFFER);
        }
        forgetArrayBuffer(buffer->name);
        glDeleteBuffers(1, &buffer->name);
    }
    // A draw after this finds no source and returns false until another buffer is set.
    if (m_vertexSource == handle)
        m_vertexSource = 0;
    if (m_indexSource == handle)
        m_indexSource = 0;
    // GL may hand the same name to a later buffer, and prepareBlockDraw compares names. Left
    // valid, the array would pass for set up while its pointers still belonged to the deleted
    // storage.
    if (m_arrayBuffer == buffer->name || m_arrayIndexBuffer == buffer->name)
        m_blockArrayValid = false;
    // Erased last, because the lines above still read the name through the pointer.
    m_buffers.erase(handle);
}

void* GLDevice::lockBuffer(uint32_t handle, uint32_t offset, uint32_t size, uint32_t flags)
{
    GLBufferObject* buffer = findBuffer(handle);
    // The size is compared with what remains after the offset, so a large sum can't wrap: in a
    // 100-byte buffer, 8 bytes at offset 96 are refused, as only 4 remain.
    if (!alive() || buffer == nullptr || size == 0 || offset > buffer->size || size > buffer->size - offset)
        return nullptr;
    if (buffer->locks > 0) {
        // One mapping per buffer: a further lock writes into memory of its
        // own, sent when the last lock ends.
        buffer->staged.push_back({offset, std::vector<uint8_t>(size)});
        // The pointer returned below outlasts further locks: when the list grows its entries are
        // moved, and a moved vector keeps its heap block.
        ++buffer->locks;
        return buffer->staged.back().bytes.data();
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->name);
    GLbitfield access = GL_MAP_WRITE_BIT;
    if (flags & DLDiscard) {
        // The whole buffer's contents go: the driver gives new storage when
        // draws still read the old (no fresh allocation of our own).
        access |= GL_MAP_INVALIDATE_BUFFER_BIT;
    } else if (flags & DLNoOverwrite) {
        // The caller promises not to touch bytes that queued draws read, so GL doesn't wait for
        // them. The old contents of the locked range are given up, the rest of the buffer stays.
        // With both flags set, discard wins.
        access |= GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT;
    }
    void* data = glMapBufferRange(GL_COPY_WRITE_BUFFER, GLintptr(offset), GLsizeiptr(size), access);
    if (data == nullptr) {
        // Takes the error off GL's queue, so that the check in a later createBuffer or
        // unlockBuffer doesn't blame its own call for it.
        glGetError();
        return nullptr;
    }
    buffer->locks = 1;
    return data;
}

// Locks are only counted, not matched to their pointers. With two open, the first unlock just
// lowers the count and the second does the unmapping and sends the staged bytes, whichever lock it
// was meant for.
bool GLDevice::unlockBuffer(uint32_t handle)
{
    GLBufferObject* buffer = findBuffer(handle);
    if (!alive() || buffer == nullptr || buffer->locks == 0)
        return false;
    if (--buffer->locks > 0)
        return true;
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->name);
    // GL answers false when the contents were lost while mapped. The staged writes are still sent
    // and cleared, and the caller gets the failure in the result.
    bool ok = glUnmapBuffer(GL_COPY_WRITE_BUFFER) == GL_TRUE;
    // This has to follow the unmapping, as GL refuses glBufferSubData on a buffer mapped this way.
    // The pieces go in lock order, so where two overlap the later lock wins.
    for (const GLBufferObject::Staged& staged : buffer->staged)
        glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(staged.offset), GLsizeiptr(staged.bytes.size()),
                        staged.bytes.data());
    buffer->staged.clear();
    // The error is read before ok is looked at, so the queue is emptied even when the unmapping
    // failed.
    return glGetError() == GL_NO_ERROR && ok;
}

// Only stored: prepareBlockDraw checks the layout against the stride at each draw, so layout and
// stream may be set in either order.
void GLDevice::setVertexLayout(const DeviceVertexLayout& layout)
{
    m_blockLayout = layout;
    m_haveBlockLayout = true;
}

void GLDevice::setStreamSource(uint32_t buffer, uint32_t stride)
{
    m_vertexSource = buffer;
    m_vertexSourceStride = stride;
}

// Nothing is checked here. The indexed draw refuses a size other than 2 or 4 bytes and a negative
// base vertex.
void GLDevice::setIndices(uint32_t buffer, uint32_t indexSize, int32_t baseVertex)
{
    m_indexSource = buffer;
    m_indexSize = indexSize;
    m_baseVertex = baseVertex;
}

void GLDevice::countDraw()
{
    // A software rasterizer bins a frame's draws and shades them at the
    // flush, on its own threads: flushed every so many draws, it shades the
    // frame's first part while the rest is still being drawn.
    constexpr uint32_t c_drawsPerFlush = 64;
    if (m_softwareRasterizer && ++m_drawsSinceFlush >= c_drawsPerFlush) {
        glFlush();
        m_drawsSinceFlush = 0;
    }
}

// Needs the target vertex array and the vertex buffer bound first: glVertexAttribPointer records
// the buffer bound at that moment. Slots must have passed layoutFits, as they are used as bit
// numbers.
void GLDevice::setAttributes(const DeviceVertexLayout& layout, uint32_t stride)
{
    // Which arrays are enabled is state of each vertex array, so each has its own mask. The
    // constant values belong to the context, so both share m_attributeValuesSet.
    uint32_t& on = m_boundVertexArray == m_blockVertexArray ? m_blockArraysOn : m_userArraysOn;
    uint32_t present = 0;
    for (uint8_t i = 0; i < layout.elementCount; ++i) {
        const DeviceVertexElement& e = layout.elements[i];
        const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(e.offset));
        const uint32_t bit = 1u << e.slot;
        if ((on & bit) == 0)
            glEnableVertexAttribArray(e.slot);
        // Colour bytes are normalized, so 255 reaches the program as 1.0, while floats pass
        // unchanged.
        if (e.type == DVColour)
            glVertexAttribPointer(e.slot, 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), offset);
        else
            glVertexAttribPointer(e.slot, e.components, GL_FLOAT, GL_FALSE, GLsizei(stride), offset);
        present |= bit;
    }
    // A slot drawn from an array may lose its constant value.
    m_attributeValuesSet &= ~present;
    for (GLuint slot = 0; slot < DAAttributeCount; ++slot) {
        const uint32_t bit = 1u << slot;
        if ((present & bit) != 0)
            continue;
        if ((on & bit) != 0)
            glDisableVertexAttribArray(slot);
        if ((m_attributeValuesSet & bit) != 0)
            continue;
        // Without a diffuse colour a vertex is white, the other parts 0.
        if (slot == DADiffuse)
            glVertexAttrib4f(slot, 1.0f, 1.0f, 1.0f, 1.0f);
        else
            glVertexAttrib4f(slot, 0.0f, 0.0f, 0.0f, slot == DAPosition ? 1.0f : 0.0f);
        m_attributeValuesSet |= bit;
    }
    on = present;
}

// Brings program, vertex array and attributes in line with the state set earlier, and returns
// false if a draw can't go ahead. It runs last in the callers' checks, so a draw they refuse
// changes no binding.
bool GLDevice::prepareBlockDraw(bool points)
{
    GLBufferObject* vertices = findBuffer(m_vertexSource);
    if (!alive() || vertices == nullptr || vertices->locks > 0 || !m_haveBlockLayout ||
        !layoutFits(m_blockLayout, m_vertexSourceStride))
        return false;
    if (!bindDrawProgram(m_blockLayout.fvf, points))
        return false;
    // The program is made for this format (pre-transformed or not) and
    // keeps its own viewport uniform current.
    if (m_blockVertexArray == 0)
        glGenVertexArrays(1, &m_blockVertexArray);
    bindVertexArray(m_blockVertexArray);
    // The program was bound above regardless, since the fvf or the point flag may differ while the
    // pointers stay right.
    if (m_blockArrayValid && m_arrayBuffer == vertices->name && m_arrayStride == m_vertexSourceStride &&
        sameLayout(m_arrayLayout, m_blockLayout))
        return true;
    bindArrayBuffer(vertices->name);
    setAttributes(m_blockLayout, m_vertexSourceStride);
    m_arrayBuffer = vertices->name;
    m_arrayStride = m_vertexSourceStride;
    m_arrayLayout = m_blockLayout;
    // Makes the next indexed draw bind its index buffer again, whatever the vertex array held.
    m_arrayIndexBuffer = 0;
    m_blockArrayValid = true;
    return true;
}

// The range is measured in whole vertices: a 100-byte buffer with stride 24 holds 4, so 3 vertices
// from the 2nd index on (2 + 3 = 5) are refused. The 64-bit sum can't wrap, and the zero stride is
// ruled out before the division.
bool GLDevice::drawPrimitives(int32_t primitive, uint32_t firstVertex, uint32_t primitiveCount)
{
    GLenum mode = glPrimitive(primitive);
    uint32_t count = verticesOf(primitive, primitiveCount);
    GLBufferObject* vertices = findBuffer(m_vertexSource);
    if (mode == c_noPrimitive || count == 0 || vertices == nullptr || m_vertexSourceStride == 0 ||
        uint64_t(firstVertex) + count > vertices->size / m_vertexSourceStride || !prepareBlockDraw(primitive == DPPointList))
        return false;
    glDrawArrays(mode, GLint(firstVertex), GLsizei(count));
    countDraw();
    return true;
}

bool GLDevice::drawIndexedPrimitives(int32_t primitive, uint32_t minIndex, uint32_t vertexCount,
                                     uint32_t firstIndex, uint32_t primitiveCount)
{
    GLenum mode = glPrimitive(primitive);
    uint32_t count = verticesOf(primitive, primitiveCount);
    GLBufferObject* indices = findBuffer(m_indexSource);
    GLBufferObject* vertices = findBuffer(m_vertexSource);
    if (mode == c_noPrimitive || count == 0 || indices == nullptr || indices->locks > 0 || vertices == nullptr ||
        (m_indexSize != 2 && m_indexSize != 4) || m_vertexSourceStride == 0 || m_baseVertex < 0 ||
        uint64_t(firstIndex + uint64_t(count)) * m_indexSize > indices->size ||
        uint64_t(m_baseVertex) + minIndex + vertexCount > vertices->size / m_vertexSourceStride ||
        !prepareBlockDraw(primitive == DPPointList))
        return false;
    // The element buffer binding is part of the vertex array, so this must come after
    // prepareBlockDraw has bound the block array.
    if (m_arrayIndexBuffer != indices->name) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->name);
        m_arrayIndexBuffer = indices->name;
    }
    // With an element buffer bound, GL takes this pointer as a byte offset: first index 300 with
    // 16-bit indices gives 600.
    const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(size_t(firstIndex) * m_indexSize));
    GLenum type = m_indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // The range is inclusive and counts index values before the base vertex is added: minIndex 4
    // with 8 vertices gives 4 to 11. With no vertices the end stays at minIndex instead of falling
    // below it.
    glDrawRangeElementsBaseVertex(mode, minIndex, minIndex + vertexCount - (vertexCount > 0 ? 1 : 0), GLsizei(count),
                                  type, offset, m_baseVertex);
    countDraw();
    return true;
}

bool GLDevice::drawUserPrimitives(int32_t primitive, uint32_t primitiveCount, const DeviceVertexLayout& layout,
                                  uint32_t stride, const void* vertices)
{
    GLenum mode = glPrimitive(primitive);
    uint32_t count = verticesOf(primitive, primitiveCount);
    if (!alive() || mode == c_noPrimitive || count == 0 || vertices == nullptr)
        return false;
    // A layout already given to the array was checked when it was given.
    const bool sameArray =
        m_userArrayValid && m_userArrayStride == stride && sameLayout(m_userArrayLayout, layout);
    if ((!sameArray && !layoutFits(layout, stride)) || !bindDrawProgram(layout.fvf, primitive == DPPointList))
        return false;
    bindVertexArray(m_vertexArray);
    bindArrayBuffer(m_streamBuffer);
    // The stride is not zero here: layoutFits has passed it, either now or when the array was set
    // up.
    const size_t bytes = size_t(count) * stride;
    const size_t first = appendStream(vertices, bytes, stride);
    if (first == c_noStreamSpace)
        return false;
    // The attribute pointers start at offset 0 and the draw's place in the ring goes into the
    // first vertex, so they needn't change per draw. New storage for the ring keeps its buffer
    // name, so they survive that as well.
    if (!sameArray) {
        setAttributes(layout, stride);
        m_userArrayStride = stride;
        m_userArrayLayout = layout;
        m_userArrayValid = true;
    }
    // Exact, since appendStream places the data at a multiple of the stride.
    glDrawArrays(mode, GLint(first / stride), GLsizei(count));
    countDraw();
    return true;
}

size_t GLDevice::appendStream(const void* data, size_t bytes, uint32_t stride)
{
    // Appends go where no queued draw reads: past the frame's first append
    // in this lap, or before it once the previous frames are done (their
    // fence). Otherwise, or for a frame larger than the ring, the ring gets
    // new storage (the driver keeps the old while draws read it) and grows.
    size_t at = (m_streamHead + stride - 1) / stride * stride;
    // Before going back to the start, the room runs to the end of the storage. Afterwards it ends
    // at this frame's first append.
    const size_t limit = m_streamWrapped ? m_streamFrameStart : m_streamCapacity;
    if (at > limit || bytes > limit - at) {
        if (!m_streamWrapped && bytes <= m_streamFrameStart && m_streamFence != nullptr) {
            // The flush bit sends the fence to the driver if it is still queued, as otherwise the
            // wait might never see it signal. The limit is in nanoseconds, so one second.
            glClientWaitSync(m_streamFence, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1000000000));
            glDeleteSync(m_streamFence);
            // With the fence gone, a second shortage in the same frame takes the new storage below
            // instead.
            m_streamFence = nullptr;
            m_streamWrapped = true;
            at = 0;
        } else {
            size_t capacity = m_streamCapacity;
            // Aims at twice what the frame has used: with 1 MiB of storage, 900 KiB used and 200
            // KiB to come, 2200 KiB are wanted and doubling stops at 4 MiB. Past the growth limit,
            // only a single append larger than the storage makes it double further.
            while (capacity < bytes || (capacity < c_streamGrowLimit && capacity < 2 * (m_streamUsed + bytes)))
                capacity *= 2;
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
            if (glGetError() != GL_NO_ERROR) {
                // Storage of the old size again, so that smaller draws go on.
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_streamCapacity), nullptr, GL_STREAM_DRAW);
                m_streamHead = m_streamFrameStart = 0;
                m_streamWrapped = false;
                return c_noStreamSpace;
            }
            m_streamCapacity = capacity;
            m_streamFrameStart = 0;
            m_streamWrapped = false;
            at = 0;
        }
    }
    void* target = glMapBufferRange(GL_ARRAY_BUFFER, GLintptr(at), GLsizeiptr(bytes),
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (target == nullptr) {
        glGetError();
        return c_noStreamSpace;
    }
    std::memcpy(target, data, bytes);
    glUnmapBuffer(GL_ARRAY_BUFFER);
    m_streamHead = at + bytes;
    // Counts across wraps and new storage, unlike the head, so growth follows what the whole frame
    // needs.
    m_streamUsed += bytes;
    return at;
}

void GLDevice::fenceStream()
{
    // One fence a frame: once it signals, nothing drawn before it reads the
    // ring any more.
    if (m_streamFence != nullptr)
        glDeleteSync(m_streamFence);
    // A newer fence also covers all that came before the older one, so the old one is dropped
    // without a wait.
    m_streamFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    m_streamFrameStart = m_streamHead;
    m_streamWrapped = false;
    m_streamUsed = 0;
}

} // namespace tovi::platform
