/*
 * Lets drawing code fill vertex and index blocks and brings the data into the range a mapper
 * assigned, in a device buffer or in plain memory. lock() refuses while the cluster is still being
 * built, then hands out either the range itself or a copy; unlock() moves a copy into its range
 * and marks the block filled. A block that has no buffer yet asks its mapper to make one, and
 * expects the mapper to store it through the block's setters. Mapper and manager are held without
 * a reference, and setMapper(nullptr) cuts a mapped block off from both.
 */
#include "Engine/RendPCDX8/DX8Blocks.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/RendPCDX8/DX8BlockCluster.h"
#include "Engine/RendPCDX8/DX8BlockManager.h"
#include "Platform/GraphicsDevice.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_vertexBlockSource = "Engine\\RendPCDX8\\PCDX8VertexBlock";
const char* const c_sysMemVertexSource = "Engine/RendDX8/DX8SysmemVertexBlock";
const char* const c_indexBlockSource = "Engine\\RendPCDX8\\PCDX8IndexBlock";
const char* const c_sysMemIndexSource = "Engine/RendDX8/DX8SysmemIndexBlock";

bool isStaticBlock(uint32_t flags) { return (flags & (BLStatic | BLSeparate)) != 0; }

// The statistics slot for a block's kind. The tests run in order, so a block with both BLStatic
// and BLDynamic counts as static. 0 means the block isn't counted, and the constructor and
// destructor both skip it so that the additions and subtractions match.
int vertexBlockCounter(uint32_t flags)
{
    if (flags & BLStatic)
        return 9;
    if (flags & BLSeparate)
        return 10;
    if (flags & BLDynamic)
        return 11;
    return 0;
}

// The sum is made in 64 bits because a 32-bit one could wrap: offset 0xFFFFFFF0 with size 0x20
// would come out as 0x10 and seem to fit.
bool fits(uint32_t offset, uint32_t size, uint32_t total) { return uint64_t(offset) + size <= total; }

} // namespace

// ---- vertex blocks -------------------------------------------------------

PCDX8VertexBlock::PCDX8VertexBlock(DX8BlockManager* manager, uint32_t flags, uint32_t vertexFormat,
                                   uint32_t vertexCount)
    : m_manager(manager), m_vertexCount(vertexCount), m_vertexFormat(vertexFormat), m_flags(flags)
{
    VertexFormatInfo info = getVertexFormatInfo(vertexFormat);
    m_engineStride = info.engineStride;
    m_deviceStride = info.deviceStride;
    m_fvf = info.fvf;
    // A product beyond 32 bits is held at the largest value instead of wrapping to a small one.
    // With a stride of 32, 0x08000001 vertices would otherwise wrap to a size of 32 bytes.
    m_engineSize = uint32_t(std::min<uint64_t>(uint64_t(vertexCount) * m_engineStride, 0xFFFFFFFFu));
    m_deviceSize = uint32_t(std::min<uint64_t>(uint64_t(vertexCount) * m_deviceStride, 0xFFFFFFFFu));
    if (!isSysMem() && m_manager != nullptr && vertexBlockCounter(flags) != 0)
        m_manager->getStatistics().add(vertexBlockCounter(flags), 1);
}

PCDX8VertexBlock::~PCDX8VertexBlock()
{
    // A block whose mapper went first (its cluster was released) has no
    // manager left either.
    if (m_mapper != nullptr)
        m_mapper->releaseVertexBlock(this);
    if (!isSysMem() && m_manager != nullptr && vertexBlockCounter(m_flags) != 0)
        m_manager->getStatistics().add(vertexBlockCounter(m_flags), -1);
}

// Losing a mapper also drops the manager, so every later lock fails at its null checks and the
// destructor leaves the statistics alone. Passing nullptr to a block that was never mapped keeps
// the manager.
void PCDX8VertexBlock::setMapper(IDX8VertexBlockMapper* mapper)
{
    if (mapper == nullptr && m_mapper != nullptr)
        m_manager = nullptr;
    m_mapper = mapper;
}

bool PCDX8VertexBlock::isSysMem() const { return (m_flags & BLSysMem) != 0; }

bool PCDX8VertexBlock::rangeFits(uint32_t offset, uint32_t size) const
{
    if (fits(offset, size, m_deviceSize))
        return true;
    DebugMessage(DTError, c_vertexBlockSource, __LINE__) << "vertex block lock of " << size << " bytes at " << offset
                                                    << " passes the block's end at " << m_deviceSize;
    return false;
}

// On failure *data is null, so a caller can test either the result or the pointer. The pointer
// handed out leads to the device range, to plain memory or to the engine copy, depending on the
// flags and the format.
bool PCDX8VertexBlock::lock(void** data, uint32_t offset, uint32_t size)
{
    if (data == nullptr)
        return false;
    *data = nullptr;
    if (!m_lockable)
        return false;
    if (m_mapper == nullptr || m_manager == nullptr)
        return false;
    // A system-memory block asks the manager whether a cluster is open, while a device block looks
    // at the cluster of its own mapper.
    bool building = isSysMem() ? m_manager->isInCluster()
                               : (m_mapper->getCluster() != nullptr && m_mapper->getCluster()->isBuilding());
    if (building) {
        DebugMessage(DTDebug, isSysMem() ? c_sysMemVertexSource : c_vertexBlockSource, __LINE__)
            << "Cannot lock vertex block before cluster is ended!";
        return false;
    }
    // lockDevice divides byte positions by the device stride, so a stride of 0 has to be turned
    // away before it gets there.
    if (m_deviceStride == 0) {
        DebugMessage(DTError, c_vertexBlockSource, __LINE__) << "vertex format " << m_vertexFormat << " has no components";
        return false;
    }
    if (DX8BlockManager::isDirectFormat(m_vertexFormat))
        return lockDevice(data, offset, size);
    return lockEngineCopy(data, offset, size);
}

// Hands out the engine-format copy, which unlock() later converts. The mapper's buffer isn't
// needed yet, so this works before one has been made.
bool PCDX8VertexBlock::lockEngineCopy(void** data, uint32_t offset, uint32_t size)
{
    // Size 0 stands for the whole block, not for the rest after the offset. On a 1024-byte block,
    // offset 16 with size 0 becomes 16 + 1024 and is refused below.
    if (size == 0)
        size = m_engineSize;
    if (!fits(offset, size, m_engineSize) || m_engineSize == 0) {
        DebugMessage(DTError, c_vertexBlockSource, __LINE__) << "vertex block lock of " << size << " bytes at " << offset
                                                        << " passes the block's end at " << m_engineSize;
        return false;
    }
    if (m_engineCopy == nullptr) {
        // The trailing parentheses zero the memory, so vertices the caller leaves out are
        // converted as zeros. The nothrow form gives null when memory runs out, which the next
        // test relies on.
        m_engineCopy.reset(new (std::nothrow) uint8_t[m_engineSize]());
        if (m_engineCopy == nullptr)
            return false;
    } else {
        DebugMessage(DTDebug, isSysMem() ? c_sysMemVertexSource : c_vertexBlockSource, __LINE__)
            << (isSysMem() ? "Engine format vertices already exists..........\n" : "Engine format vertices already exists");
    }
    // A second lock is handed the copy as it stands.
    *data = m_engineCopy.get() + offset;
    return true;
}

bool PCDX8VertexBlock::lockMemory(void** data, uint32_t offset, uint32_t size)
{
    // m_sysMem is filled in by the mapper through setSysMemBuffer, so it is tested again after the
    // call instead of trusting the call's result.
    if (m_sysMem == nullptr && m_mapper != nullptr)
        m_mapper->createVertexBuffer();
    if (m_sysMem == nullptr)
        return false; // never a pointer into a buffer that isn't there
    if (size == 0)
        size = m_deviceSize;
    if (!rangeFits(offset, size))
        return false;
    *data = m_sysMem + size_t(m_firstVertex) * m_deviceStride + offset;
    return true;
}

// Locks the block's own range for writing. Static blocks lock the place they were mapped to;
// dynamic blocks receive a new place from the mapper, so their vertex range changes with each
// successful lock and must be read after it.
bool PCDX8VertexBlock::lockDevice(void** data, uint32_t offset, uint32_t size)
{
    *data = nullptr;
    if (isSysMem())
        return lockMemory(data, offset, size);
    if (m_buffer == 0) {
        // The mapper may report success without having given this block a buffer, hence the second
        // look at m_buffer.
        if (m_mapper == nullptr || !m_mapper->createVertexBuffer() || m_buffer == 0)
            return false;
    }
    if (size == 0)
        size = m_deviceSize;
    platform::IGraphicsDevice* device = m_manager != nullptr ? m_manager->getDevice() : nullptr;
    if (device == nullptr)
        return false;
    void* locked = nullptr;
    if (isStaticBlock(m_flags)) {
        if (!rangeFits(offset, size))
            return false;
        // The block's start is kept in vertices and the device wants bytes: first vertex 100 with
        // a stride of 32 and an offset of 64 locks at byte 3264.
        locked = device->lockBuffer(m_buffer, uint32_t(m_firstVertex) * m_deviceStride + offset, size, 0);
        if (locked == nullptr) {
            DebugMessage(DTDebug, c_vertexBlockSource, __LINE__) << "Lock of the vertex buffer failed";
            return false;
        }
    } else if (m_flags & BLDynamic) {
        uint32_t start = 0, end = 0;
        if (!m_mapper->lockDynamic(&locked, size, start, end))
            return false;
        // The block now describes just what was locked, and the offset plays no part. With a
        // stride of 32, a range from byte 6400 to 9600 gives first vertex 200, last vertex 299 and
        // a count of 100. A later lock with size 0 asks for this size again, not for the size the
        // block was created with.
        m_deviceSize = size;
        m_firstVertex = int32_t(start / m_deviceStride);
        m_lastVertex = int32_t(end / m_deviceStride) - 1;
        m_vertexCount = size / m_deviceStride;
    } else {
        // Neither static nor dynamic: there is no range to hand out.
        DebugMessage(DTDebug, c_vertexBlockSource, __LINE__) << "vertex block without a buffer kind can't be locked";
        return false;
    }
    m_deviceLocked = true;
    *data = locked;
    return true;
}

bool PCDX8VertexBlock::unlockDevice()
{
    if (isSysMem())
        return true;
    platform::IGraphicsDevice* device = m_manager != nullptr ? m_manager->getDevice() : nullptr;
    bool ok = m_deviceLocked && device != nullptr && device->unlockBuffer(m_buffer);
    m_deviceLocked = false;
    if (!ok)
        DebugMessage(DTDebug, c_vertexBlockSource, __LINE__) << "Unlock of the vertex buffer failed";
    return ok;
}

// Without an engine copy the caller wrote straight into the range, and only the device lock has to
// be closed. With a copy, the buffer must exist before convertVertices runs, and a failure up to
// that point leaves the copy and the block's lockable state as they were, so the unlock can be
// tried again.
bool PCDX8VertexBlock::unlock(bool freeCopy)
{
    bool converted = false;
    if (m_engineCopy != nullptr) {
        if (m_manager == nullptr)
            return false;
        if (isSysMem()) {
            if (m_sysMem == nullptr && m_mapper != nullptr)
                m_mapper->createVertexBuffer();
            if (m_sysMem == nullptr) {
                DebugMessage(DTAssert, c_sysMemVertexSource, __LINE__, "m_pSysMemVertexBuffer!=0");
                return false;
            }
        } else {
            if (m_buffer == 0 && (m_mapper == nullptr || !m_mapper->createVertexBuffer()))
                return false;
            if (m_buffer == 0) {
                DebugMessage(DTAssert, c_vertexBlockSource, __LINE__, "m_pDX8VertexBuffer != 0");
                return false;
            }
        }
        if (!m_manager->convertVertices(this))
            return false;
        converted = true;
    }
    // From here on a static device block refuses further locks, even if the device unlock below
    // fails.
    if ((m_flags & BLStatic) && !isSysMem())
        m_lockable = false;
    // A copy that is kept still holds the written vertices, and the next lock hands them out
    // again.
    if (freeCopy)
        m_engineCopy.reset();
    // After a conversion there may be no device lock left to close, so unlockDevice is called only
    // if one is still open. Without a conversion it is called regardless, which makes an unlock
    // with no lock before it fail.
    if (!isSysMem() && (m_deviceLocked || !converted) && !unlockDevice())
        return false;
    m_filled = true;
    return true;
}

bool PCDX8VertexBlock::write(const void* source, uint32_t offset, uint32_t size)
{
    if (source == nullptr)
        return false;
    // Here size 0 means the rest of the block, unlike in lock(): offset 1024 in a block of 4096
    // bytes writes 3072. The total comes from the layout lock() will hand out, the device one for
    // direct formats and the engine one otherwise. An offset at or past the end leaves 0 and the
    // write fails.
    if (size == 0) {
        uint32_t whole = DX8BlockManager::isDirectFormat(m_vertexFormat) ? m_deviceSize : m_engineSize;
        size = whole > offset ? whole - offset : 0;
    }
    void* data = nullptr;
    if (size == 0 || !lock(&data, offset, size))
        return false;
    if (data != nullptr)
        std::memcpy(data, source, size);
    return unlock(true);
}

IBase* DX8SysmemVertexBlock::queryInterface(uint32_t iid)
{
    if (iid == c_iidSysMem)
        return static_cast<IDX8VertexBlock*>(this);
    return PCDX8VertexBlock::queryInterface(iid);
}

// The data lives in plain memory, so a device buffer handle has no meaning here: setting one is
// logged and dropped, and the getter returns 0, the value for no buffer.
void DX8SysmemVertexBlock::setVertexBuffer(uint32_t)
{
    DebugMessage(DTError, c_sysMemVertexSource, __LINE__) << "cannot set vertexbuffer on sysmem";
}

uint32_t DX8SysmemVertexBlock::getVertexBuffer()
{
    DebugMessage(DTError, c_sysMemVertexSource, __LINE__) << "cannot get vertexbuffer on sysmem";
    return 0;
}

// ---- index blocks --------------------------------------------------------

PCDX8IndexBlock::PCDX8IndexBlock(DX8BlockManager* manager, uint32_t flags, bool is32Bit, uint32_t indexCount)
    : m_manager(manager), m_indexCount(indexCount), m_stride(is32Bit ? 4 : 2), m_is32Bit(is32Bit), m_flags(flags)
{
    m_sizeBytes = uint32_t(std::min<uint64_t>(uint64_t(indexCount) * m_stride, 0xFFFFFFFFu));
    if (flags == BLStatic && m_sizeBytes == 0)
        DebugMessage(DTAssert, c_indexBlockSource, __LINE__, "m_unSizeBytes != 0");
}

PCDX8IndexBlock::~PCDX8IndexBlock()
{
    if (m_mapper != nullptr)
        m_mapper->releaseIndexBlock(this);
}

void PCDX8IndexBlock::setMapper(IDX8IndexBlockMapper* mapper)
{
    if (mapper == nullptr && m_mapper != nullptr)
        m_manager = nullptr;
    m_mapper = mapper;
}

bool PCDX8IndexBlock::isSysMem() const { return (m_flags & BLSysMem) != 0; }

namespace {

// The memcpy reads each index without asking for aligned data. An empty range gives -1, which
// can't be confused with a range whose largest index is 0; the indices 0, 5, 3 give 5.
template <class Index>
int64_t largestOf(const uint8_t* data, uint32_t count)
{
    // Plain loads into a max the compiler can vectorise.
    Index largest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        Index value;
        std::memcpy(&value, data + size_t(i) * sizeof(Index), sizeof(Index));
        largest = value > largest ? value : largest;
    }
    return count == 0 ? -1 : int64_t(largest);
}

} // namespace

int64_t PCDX8IndexBlock::largestIndex(const uint8_t* data, uint32_t bytes) const
{
    return m_is32Bit ? largestOf<uint32_t>(data, bytes / 4) : largestOf<uint16_t>(data, bytes / 2);
}

// A device block hands out m_copy, and its device range isn't touched until unlock(). A
// system-memory block hands out its range directly.
bool PCDX8IndexBlock::lock(void** data, uint32_t offset, uint32_t size)
{
    if (data == nullptr)
        return false;
    *data = nullptr;
    if (!m_lockable || m_mapper == nullptr || m_manager == nullptr)
        return false;
    bool building = isSysMem() ? m_manager->isInCluster()
                               : (m_mapper->getCluster() != nullptr && m_mapper->getCluster()->isBuilding());
    if (building) {
        DebugMessage(DTDebug, isSysMem() ? c_sysMemIndexSource : c_indexBlockSource, __LINE__)
            << "Cannot lock index block before cluster is ended!";
        return false;
    }
    if (isSysMem())
        return lockMemory(data, offset, size);
    if (m_buffer == 0 && (!m_mapper->createIndexBuffer() || m_buffer == 0)) {
        DebugMessage(DTAssert, c_indexBlockSource, __LINE__, "m_pDX8IndexBuffer!=0");
        return false;
    }
    if (size == 0)
        size = m_sizeBytes;
    // The limit for a dynamic block is the whole ring, not the block's own size, because each lock
    // may ask for a different amount.
    if (m_flags & BLDynamic) {
        uint32_t capacity = m_mapper->getBufferSize();
        if (size > capacity || size == 0) {
            DebugMessage(DTDebug, c_indexBlockSource, __LINE__)
                << "Index block: specified lock size " << size << " bytes exceeded size of buffer = " << capacity
                << " bytes";
            return false;
        }
        // The copy keeps its memory from lock to lock; only the range
        // locked is cleared.
        m_copy.resize(std::max<size_t>(m_copy.size(), size));
        std::memset(m_copy.data(), 0, size);
        // A dynamic lock begins at the start of the copy whatever offset was passed; unlock()
        // copies from 0 as well.
        offset = 0;
    } else if (isStaticBlock(m_flags)) {
        if (!fits(offset, size, m_sizeBytes) || size == 0) {
            DebugMessage(DTError, c_indexBlockSource, __LINE__) << "index block lock of " << size << " bytes at " << offset
                                                           << " passes the block's end at " << m_sizeBytes;
            return false;
        }
        // The copy is rebuilt only if its size is wrong. A BLSeparate block keeps it after
        // unlock(), so a partial lock still finds the indices written earlier around it.
        if (m_copy.size() != m_sizeBytes)
            m_copy.assign(m_sizeBytes, 0);
    } else {
        DebugMessage(DTDebug, c_indexBlockSource, __LINE__) << "index block without a buffer kind can't be locked";
        return false;
    }
    // unlock() takes no arguments, so the range is remembered here for it.
    m_lockOffset = offset;
    m_lockSize = size;
    m_locked = true;
    *data = m_copy.data() + offset;
    return true;
}

bool PCDX8IndexBlock::lockMemory(void** data, uint32_t offset, uint32_t size)
{
    if (m_sysMem == nullptr && m_mapper != nullptr)
        m_mapper->createIndexBuffer();
    if (m_sysMem == nullptr) {
        DebugMessage(DTError, c_sysMemIndexSource, __LINE__) << "m_pDX8SysmemIndexBuffer is NULL";
        return false;
    }
    if (size == 0)
        size = m_sizeBytes;
    if (!fits(offset, size, m_sizeBytes)) {
        DebugMessage(DTError, c_sysMemIndexSource, __LINE__) << "index block lock of " << size << " bytes at "
                                                             << offset << " passes the block's end at " << m_sizeBytes;
        return false;
    }
    *data = m_sysMem + size_t(m_firstIndex) * m_stride + offset;
    return true;
}

// Takes the device range for a copy that is ready to go. The static path does no range check of
// its own: unlock() passes the range that lock() has already checked against the block's size.
bool PCDX8IndexBlock::lockDevice(void** data, uint32_t offset, uint32_t size)
{
    *data = nullptr;
    if (m_buffer == 0 && (m_mapper == nullptr || !m_mapper->createIndexBuffer() || m_buffer == 0))
        return false;
    platform::IGraphicsDevice* device = m_manager != nullptr ? m_manager->getDevice() : nullptr;
    if (device == nullptr)
        return false;
    if (size == 0)
        size = m_sizeBytes;
    void* locked = nullptr;
    if (isStaticBlock(m_flags)) {
        locked = device->lockBuffer(m_buffer, offset + uint32_t(m_firstIndex) * m_stride, size, 0);
    } else if (m_flags & BLDynamic) {
        uint32_t position = m_mapper->getUsage();
        uint32_t capacity = m_mapper->getBufferSize();
        if (size > capacity) {
            DebugMessage(DTDebug, c_indexBlockSource, __LINE__)
                << "Index block: specified lock size " << size << " bytes exceeded size of buffer = " << capacity
                << " bytes";
            return false;
        }
        m_sizeBytes = size;
        m_indexCount = size / m_stride;
        // A range ending exactly at the capacity still fits. In a ring of 0x100000 bytes, position
        // 0xFFF00 with size 0x200 would end at 0x100100, so the lock starts again at 0 and
        // discards the old contents, which lets the device go on drawing from them.
        if (uint64_t(position) + size > capacity) {
            locked = device->lockBuffer(m_buffer, 0, size, platform::DLDiscard);
            m_firstIndex = 0;
            m_lastIndex = int32_t(m_indexCount) - 1;
            m_mapper->setUsage(size);
        } else {
            locked = device->lockBuffer(m_buffer, position, size, platform::DLNoOverwrite);
            // With 2-byte indices, position 600 and size 120 give first index 300 and last index
            // 359; the next lock starts at byte 720.
            m_firstIndex = int32_t(position / m_stride);
            m_lastIndex = int32_t((position + size) / m_stride) - 1;
            m_mapper->setUsage(position + size);
        }
    } else {
        // Success with *data still null, which is why unlock() tests the pointer as well as the
        // result.
        return true;
    }
    if (locked == nullptr) {
        DebugMessage(DTDebug, c_indexBlockSource, __LINE__) << "Lock of the index buffer failed";
        return false;
    }
    *data = locked;
    return true;
}

bool PCDX8IndexBlock::unlockDevice()
{
    platform::IGraphicsDevice* device = m_manager != nullptr ? m_manager->getDevice() : nullptr;
    if (device == nullptr || !device->unlockBuffer(m_buffer))
        DebugMessage(DTDebug, c_indexBlockSource, __LINE__) << "Unlock of the index buffer failed";
    return true;
}

bool PCDX8IndexBlock::unlock()
{
    bool ok = true;
    if (!isSysMem() && m_locked) {
        m_locked = false;
        void* data = nullptr;
        bool dynamic = (m_flags & BLDynamic) != 0;
        // The copy goes to the device range now; a dynamic block takes its
        // range of the ring here.
        if (lockDevice(&data, dynamic ? 0 : m_lockOffset, m_lockSize) && data != nullptr) {
            std::memcpy(data, m_copy.data() + (dynamic ? 0 : m_lockOffset), m_lockSize);
            unlockDevice();
            // A dynamic copy can be longer than this lock and hold older indices behind it, so
            // only the locked part is scanned. For the other kinds the whole copy counts, since
            // indices from earlier locks are still part of the block.
            m_maxIndex = largestIndex(m_copy.data(), dynamic ? m_lockSize : m_sizeBytes);
        } else {
            ok = false;
        }
        // Swapping with an empty vector really frees the memory, which clear() need not do.
        // BLSeparate and BLDynamic blocks keep theirs for the next lock.
        if (!(m_flags & (BLSeparate | BLDynamic)))
            std::vector<uint8_t>().swap(m_copy);
    }
    if (m_flags & BLStatic)
        m_lockable = false;
    if (!ok)
        return false;
    m_filled = true;
    return true;
}

bool PCDX8IndexBlock::write(const void* source, uint32_t offset, uint32_t size)
{
    if (isSysMem())
        DebugMessage(DTError, c_sysMemIndexSource, __LINE__) << "Update called Why??";
    if (source == nullptr)
        return false;
    // Size 0 means the rest after the offset, worked out before lock(), which would take 0 as the
    // whole block.
    if (size == 0)
        size = m_sizeBytes > offset ? m_sizeBytes - offset : 0;
    void* data = nullptr;
    if (size == 0 || !lock(&data, offset, size))
        return false;
    std::memcpy(data, source, size);
    return unlock();
}

IBase* DX8SysmemIndexBlock::queryInterface(uint32_t iid)
{
    if (iid == c_iidSysMem)
        return static_cast<IDX8IndexBlock*>(this);
    return PCDX8IndexBlock::queryInterface(iid);
}

void DX8SysmemIndexBlock::setIndexBuffer(uint32_t)
{
    DebugMessage(DTError, c_sysMemIndexSource, __LINE__) << "cannot set indexbuffer on sysmem";
}

uint32_t DX8SysmemIndexBlock::getIndexBuffer()
{
    DebugMessage(DTError, c_sysMemIndexSource, __LINE__) << "cannot get indexbuffer on sysmem";
    return 0;
}

} // namespace tovi::kov2::rend
