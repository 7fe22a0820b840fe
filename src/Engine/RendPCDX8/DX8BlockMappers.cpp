/*
 * Packs vertex and index blocks into shared memory: mapping gives a block a range of elements
 * counted from the mapper's used bytes, and creation makes the memory and gives its handle or
 * pointer to the blocks on the list. The mapper's flags choose between a static device buffer, a
 * dynamic one and a zeroed system-memory array. A static buffer without a cluster size is as large
 * as the bytes mapped so far, so mapping comes before creation. Dynamic buffers have no fixed
 * ranges; lockDynamic moves through the vertex one with m_usedBytes as write position, and a
 * device reset may drop and remake them.
 */
#include "Engine/RendPCDX8/DX8BlockMappers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendPCDX8/DX8BlockCluster.h"
#include "Engine/RendPCDX8/DX8BlockManager.h"
#include "Platform/GraphicsDevice.h"

namespace tovi::kov2::rend {

// Both counts span all mappers: they go up after a successful createBuffer and down in
// releaseDeviceBuffer, so they give the device buffers held at the moment. System-memory arrays
// are not counted.
int32_t g_d3dVertexBufferCount = 0;
int32_t g_d3dIndexBufferCount = 0;

namespace {

const char* const c_vertexSource = "Engine\\RendPCDX8\\PCDX8VertexBlockMapper";
const char* const c_indexSource = "Engine\\RendPCDX8\\PCDX8IndexBlockMapper";
const char* const c_dynamicPrefix = "Dynamic:";
// Cluster names may ask for dynamic buffers up to this size.
constexpr double c_maxDynamicBytes = 64.0 * 1024 * 1024;

// Separate blocks are given ranges like static ones. They differ in that a cluster's static size
// does not bind them and that the vertex mapper counts their bytes in counter 2 instead of 1.
bool isStatic(uint32_t flags) { return (flags & (BLStatic | BLSeparate)) != 0; }

// Where the next range starts: after the last live block's range, so a
// block mapped later never overlaps one that is still alive.
template <class Block, class End>
uint32_t endOfLiveRanges(const std::vector<Block*>& blocks, End end)
{
    // The callback gives the end of a block's range in bytes. With no blocks left the result is 0,
    // so an emptied mapper starts again at the front.
    uint32_t top = 0;
    for (Block* block : blocks)
        top = std::max(top, end(block));
    return top;
}

// Gives a device buffer back and counts it gone.
void releaseDeviceBuffer(platform::IGraphicsDevice* device, uint32_t& buffer, int32_t& count)
{
    // Call this only with a buffer that is not 0, because the count drops on each call. Handle and
    // count are settled even without a device, so a second release is kept out by the callers'
    // test for 0.
    if (device != nullptr)
        device->releaseBuffer(buffer);
    buffer = 0;
    --count;
}

// The part of a device reset both mappers share. A dynamic buffer in device
// memory is lost at a reset: before it (restore false) the blocks drop it and
// it is released; after it a buffer still held is released. True when the
// mapper has nothing more to do; false when it must make the buffer anew.
template <class Block, class SetBuffer>
bool releaseForReset(bool restore, uint32_t flags, const std::vector<Block*>& blocks, SetBuffer setBuffer,
                     platform::IGraphicsDevice* device, uint32_t& buffer, int32_t& count, DX8BlockCluster* cluster,
                     const char* source)
{
    // Nothing is held before the reset, so there is nothing to drop.
    if (!restore && buffer == 0)
        return true;
    // Only dynamic buffers outside the system pool take part in a reset. Static, separate and
    // system-memory mappers keep what they have and report success.
    if (!(flags & BLDynamic) || (flags & BLSystemPool))
        return true;
    if (!restore) {
        // The blocks are cleared before the release, so none of them still holds the handle once
        // the device has taken it back.
        for (Block* block : blocks)
            setBuffer(block, 0);
        releaseDeviceBuffer(device, buffer, count);
        return true;
    }
    // The call before the reset normally leaves 0 here. A buffer still held is reported and
    // released, since creating over it would lose the handle and leave the count one too high.
    if (buffer != 0) {
        DebugMessage(DTError, source, __LINE__) << "cluster already created:"
                                                << (cluster != nullptr ? cluster->getName() : "");
        releaseDeviceBuffer(device, buffer, count);
    }
    return false;
}

// Blocks lose the memory their mapper released: the system-memory copy or
// the device buffer.
template <class Block, class SetBuffer>
void detachBlocks(uint32_t flags, const std::vector<Block*>& blocks, SetBuffer setBuffer)
{
    // The mapper's flags decide which pointer is cleared, the same choice that decided which one
    // was handed out. The blocks stay on the list and keep their ranges, so a later creation can
    // serve them again.
    for (Block* block : blocks) {
        if (flags & BLSysMem)
            block->setSysMemBuffer(nullptr);
        else
            setBuffer(block, 0);
    }
}

// Takes a block off its mapper's list; false when it was not on it.
template <class Block>
bool removeBlock(std::vector<Block*>& blocks, Block* block)
{
    // Callers take false as a sign to stop, so releasing a block twice, or one from another
    // mapper, changes no usage.
    auto it = std::find(blocks.begin(), blocks.end(), block);
    if (it == blocks.end())
        return false;
    blocks.erase(it);
    return true;
}

} // namespace

// ---- vertex mapper -------------------------------------------------------

PCDX8VertexBlockMapper::PCDX8VertexBlockMapper(DX8BlockManager* manager, DX8BlockCluster* cluster,
                                               platform::IGraphicsDevice* device, uint32_t vertexFormat,
                                               uint32_t flags)
    : m_manager(manager), m_cluster(cluster), m_device(device), m_vertexFormat(vertexFormat), m_flags(flags)
{
}

// The blocks on the list are not deleted here. They first lose their memory through releaseBuffers
// and then their pointer to this mapper.
PCDX8VertexBlockMapper::~PCDX8VertexBlockMapper()
{
    releaseBuffers();
    // Blocks that outlive their cluster no longer have a mapper to leave.
    for (IDX8VertexBlock* block : m_blocks)
        block->setMapper(nullptr);
}

// Reserves a range at the end of the used bytes and puts the block on the list. Every refusal
// comes before the usage, the counters or the list change, so a refused block leaves the mapper as
// it was. The device buffer itself is not touched; createVertexBuffer hands it out.
bool PCDX8VertexBlockMapper::mapVertexBlock(IDX8VertexBlock* block)
{
    if (block == nullptr) {
        DebugMessage(DTDebug, c_vertexSource, __LINE__) << "mapVertexBlock: invalid param.";
        return false;
    }
    uint32_t size = block->getDeviceSize();
    uint32_t stride = block->getDeviceStride();
    // The range follows the block's own flags, while creation, release and reset follow m_flags. A
    // block therefore belongs only in a mapper whose flags agree with its own.
    uint32_t flags = block->getFlags();
    // The ranges below are divided by the stride, so 0 must be refused first. Dynamic blocks get
    // no range here and pass without the test.
    if ((isStatic(flags) || (flags & BLSysMem)) && stride == 0) {
        DebugMessage(DTError, c_vertexSource, __LINE__) << "mapVertexBlock: vertex format " << block->getVertexFormat()
                                                        << " has no components.";
        return false;
    }
    if (isStatic(flags)) {
        uint32_t clusterSize = m_cluster != nullptr ? m_cluster->getStaticVertexBufferSize() : 0;
        // The sum is taken in 64 bits, since a 32-bit one could wrap to a small number and slip
        // under the limit.
        uint64_t used = uint64_t(m_usedBytes) + size;
        // A range past the end of the cluster's buffer would be written
        // past it: refused.
        if (clusterSize != 0 && (flags & BLStatic) && clusterSize < used) {
            DebugMessage(DTError, c_vertexSource, __LINE__) << "m_unVertexBufferUsageBytes " << used
                                                            << " > StaticVertexBufferSize " << clusterSize;
            return false;
        }
        // Ranges count vertices and the last one is included. With 9600 bytes used, a stride of 32
        // and 6400 new bytes, the block gets vertices 300 to 499. An empty block ends one before
        // its start, so its range end still comes out right.
        block->setFirstVertex(int32_t(m_usedBytes / stride));
        block->setLastVertex(int32_t((size + m_usedBytes) / stride) - 1);
        m_usedBytes = uint32_t(used);
        if (m_manager != nullptr)
            m_manager->getStatistics().add((flags & BLStatic) ? 1 : 2, int32_t(size));
    } else if (flags & BLSysMem) {
        uint64_t used = uint64_t(m_sysMemUsedBytes) + size;
        if (used > c_sysMemBufferSize) {
            DebugMessage(DTError, c_vertexSource, __LINE__) << "m_unSysMemVertexBufferUsageBytes " << used
                                                            << " > m_sysMemBufferAllocationSize " << c_sysMemBufferSize;
            return false;
        }
        block->setFirstVertex(int32_t(m_sysMemUsedBytes / stride));
        block->setLastVertex(int32_t((size + m_sysMemUsedBytes) / stride) - 1);
        m_sysMemUsedBytes = uint32_t(used);
        // When the array already exists a late block gets it at once; otherwise createVertexBuffer
        // hands it to the whole list.
        if (m_sysMem != nullptr)
            block->setSysMemBuffer(m_sysMem.get());
    }
    block->setMapper(this);
    m_blocks.push_back(block);
    return true;
}

// Tells whether the mapper can take no more blocks. System memory and static buffers of a declared
// cluster size stay open, because their size does not depend on what was mapped. Any other mapper
// closes once its buffer exists; a static one was made just large enough for the ranges known
// then.
bool PCDX8VertexBlockMapper::isClosed()
{
    if (m_flags & BLSysMem)
        return false;
    uint32_t clusterSize = m_cluster != nullptr ? m_cluster->getStaticVertexBufferSize() : 0;
    if (clusterSize != 0 && (m_flags & BLStatic)) {
        if (m_usedBytes > clusterSize)
            DebugMessage(DTError, c_vertexSource, __LINE__) << "m_unVertexBufferUsageBytes " << m_usedBytes
                                                            << " > StaticVertexBufferSize " << clusterSize;
        return false;
    }
    return m_buffer != 0;
}

uint32_t PCDX8VertexBlockMapper::getFreeBytes()
{
    if (m_flags & BLDynamic) {
        DebugMessage(DTDebug, c_vertexSource, __LINE__) << "A dynamic buffer doesnt know how many bytes are available!!";
        return 0;
    }
    if (m_flags & BLSysMem)
        return m_sysMemUsedBytes >= c_sysMemBufferSize ? 0 : c_sysMemBufferSize - m_sysMemUsedBytes;
    if (m_usedBytes > c_staticBufferSize)
        return 0;
    uint32_t clusterSize = m_cluster != nullptr ? m_cluster->getStaticVertexBufferSize() : 0;
    // The cluster's declared size binds static blocks only; separate ones are measured against the
    // default size.
    uint32_t limit = clusterSize != 0 && (m_flags & BLStatic) ? clusterSize : c_staticBufferSize;
    return m_usedBytes >= limit ? 0 : limit - m_usedBytes;
}

// This also runs after a failed creation. The blocks then get 0 instead of keeping a handle from
// before.
void PCDX8VertexBlockMapper::handOutBuffer()
{
    for (IDX8VertexBlock* block : m_blocks)
        block->setVertexBuffer(m_buffer);
}

// Lets the cluster name set the dynamic size. After resizeVertexBuffers the size asked for there
// stands, and the name is no longer read.
void PCDX8VertexBlockMapper::readClusterDynamicSize()
{
    if (m_resizing || m_cluster == nullptr)
        return;
    const std::string& name = m_cluster->getName();
    size_t at = name.find(c_dynamicPrefix);
    if (at == std::string::npos)
        return;
    // "Dynamic:128" asks for 128 KB; the text after the prefix is a decimal number.
    const char* text = name.c_str() + std::strlen(c_dynamicPrefix);
    // The range is tested while the value is still a double, because infinity or a huge number
    // can't be converted to uint32_t. 128 gives 131072 bytes and 65536 is the largest number
    // accepted; anything refused leaves m_dynamicSize as it was.
    double kilobytes = std::floor(std::strtod(text, nullptr));
    if (std::isfinite(kilobytes) && kilobytes >= 0 && kilobytes * 1024 <= c_maxDynamicBytes)
        m_dynamicSize = uint32_t(kilobytes) * 1024;
    else
        DebugMessage(DTError, c_vertexSource, __LINE__) << "dynamic buffer size out of range in cluster " << name;
}

// Makes the memory the flags ask for and gives it to the blocks on the list. An existing buffer or
// array is kept, so a repeated call only hands it out again and moves no counter.
bool PCDX8VertexBlockMapper::createVertexBuffer()
{
    if (m_manager == nullptr || m_manager->getRenderer() == nullptr) {
        DebugMessage(DTAssert, c_vertexSource, __LINE__, "renderer!=0") << "No renderer exists!!!";
        return false;
    }
    if (m_flags & BLSysMem) {
        if (m_sysMem == nullptr) {
            // The nothrow form answers null instead of throwing, which the test below relies on.
            // The trailing parentheses zero the array.
            m_sysMem.reset(new (std::nothrow) uint8_t[c_sysMemBufferSize]());
            if (m_sysMem == nullptr) {
                DebugMessage(DTDebug, c_vertexSource, __LINE__)
                    << "createVertexBuffer: failed to create sysmem vertex buffer.";
                return false;
            }
            m_sysMemAllocationSize = c_sysMemBufferSize;
        }
        for (IDX8VertexBlock* block : m_blocks)
            block->setSysMemBuffer(m_sysMem.get());
        return true;
    }
    BlockStatistics& statistics = m_manager->getStatistics();
    if (isStatic(m_flags)) {
        if (m_usedBytes > c_staticBufferSize)
            DebugMessage(DTError, c_vertexSource, __LINE__) << "vertexBuffer to large: " << m_usedBytes;
        uint32_t clusterSize = m_cluster != nullptr ? m_cluster->getStaticVertexBufferSize() : 0;
        // A declared cluster size is allocated whole, which leaves room for blocks mapped after
        // creation. Without one the buffer holds exactly the bytes mapped so far.
        uint32_t bytes = clusterSize != 0 && (m_flags & BLStatic) ? clusterSize : m_usedBytes;
        if (m_buffer == 0 && m_device != nullptr) {
            m_buffer = m_device->createBuffer(platform::DBVertex, bytes, false);
            if (m_buffer != 0) {
                ++g_d3dVertexBufferCount;
                statistics.add(12, 1);
            } else {
                DebugMessage(DTDebug, c_vertexSource, __LINE__) << "CreateVertexBuffer failed for " << bytes << " bytes";
            }
        }
    } else if (m_flags & BLDynamic) {
        // The size is counted only after the creation, because createDynamicVertexBuffer may first
        // change m_dynamicSize from the cluster name.
        if (m_buffer == 0 && createDynamicVertexBuffer()) {
            statistics.add(13, 1);
            statistics.add(3, int32_t(m_dynamicSize));
        }
    }
    if (m_buffer == 0) {
        DebugMessage(DTDebug, c_vertexSource, __LINE__) << "createVertexBuffer: failed to create vertex buffer.";
        handOutBuffer();
        return false;
    }
    handOutBuffer();
    return true;
}

// Makes the dynamic buffer but leaves counters 13 and 3 to the caller. onDeviceReset calls it
// without touching them, and releaseForReset does not lower them either, so they keep their values
// over a successful reset.
bool PCDX8VertexBlockMapper::createDynamicVertexBuffer()
{
    if (!(m_flags & BLDynamic))
        return m_buffer != 0;
    readClusterDynamicSize();
    if (m_device != nullptr)
        m_buffer = m_device->createBuffer(platform::DBVertex, m_dynamicSize, true);
    if (m_buffer == 0) {
        DebugMessage(DTDebug, c_vertexSource, __LINE__) << "CreateVertexBuffer failed for " << m_dynamicSize << " bytes";
        return false;
    }
    ++g_d3dVertexBufferCount;
    // The new buffer holds nothing yet, so the write position of lockDynamic goes back to the
    // front.
    m_usedBytes = 0;
    return true;
}

// Replaces the dynamic buffer by one of another size; its old contents are gone. True means only
// that the size was already right. False follows every change of size, whether or not the new
// buffer could be made.
bool PCDX8VertexBlockMapper::resizeVertexBuffers(uint32_t newSize)
{
    if (newSize == m_dynamicSize)
        return true;
    if (m_buffer != 0) {
        releaseDeviceBuffer(m_device, m_buffer, g_d3dVertexBufferCount);
        if (m_manager != nullptr) {
            m_manager->getStatistics().add(13, -1);
            // The old size must be subtracted before m_dynamicSize is overwritten, or counter 3
            // would lose the wrong amount.
            m_manager->getStatistics().add(3, -int32_t(m_dynamicSize));
        }
    }
    if (newSize < m_dynamicSize)
        DebugMessage(DTError, c_vertexSource, __LINE__) << "tries to shrink the dynamicVB. oldSz:" << m_dynamicSize
                                                        << " newSz:" << newSize;
    m_dynamicSize = newSize;
    // Set before the creation, which would otherwise read the size from the cluster name again and
    // undo newSize.
    m_resizing = true;
    createVertexBuffer();
    return false;
}

void PCDX8VertexBlockMapper::releaseBuffers()
{
    // The counters are lowered only while a buffer is held, so a second call leaves them alone.
    if (m_buffer != 0) {
        if (m_manager != nullptr) {
            BlockStatistics& statistics = m_manager->getStatistics();
            if (m_flags & BLStatic) {
                statistics.add(12, -1);
                statistics.add(1, -int32_t(m_usedBytes));
            } else if (m_flags & BLSeparate) {
                statistics.add(12, -1);
                statistics.add(2, -int32_t(m_usedBytes));
            } else if (m_flags & BLDynamic) {
                statistics.add(13, -1);
                statistics.add(3, -int32_t(m_dynamicSize));
            }
        }
        releaseDeviceBuffer(m_device, m_buffer, g_d3dVertexBufferCount);
    }
    m_sysMem.reset();
    m_sysMemAllocationSize = 0;
    detachBlocks(m_flags, m_blocks, [](IDX8VertexBlock* block, uint32_t buffer) { block->setVertexBuffer(buffer); });
}

// Takes a block out and gives back the room above the highest range still in use.
void PCDX8VertexBlockMapper::releaseVertexBlock(IDX8VertexBlock* block)
{
    if (block == nullptr) {
        DebugMessage(DTDebug, c_vertexSource, __LINE__) << "releaseVertexBlock: null param.";
        return;
    }
    // The block leaves the list first; otherwise its own range would still count as live below.
    if (!removeBlock(m_blocks, block))
        return;
    auto end = [](IDX8VertexBlock* live) {
        return uint32_t(live->getLastVertex() + 1) * live->getDeviceStride();
    };
    // The freed room is taken again only when no live range lies above it.
    if (isStatic(m_flags)) {
        // With block A at vertices 0 to 299 and B at 300 to 499, stride 32, releasing A leaves the
        // top at 16000 bytes and frees nothing. Releasing B instead lowers it to 9600, and the
        // next block starts at vertex 300.
        uint32_t top = endOfLiveRanges(m_blocks, end);
        if (top < m_usedBytes && m_manager != nullptr)
            m_manager->getStatistics().add((m_flags & BLStatic) ? 1 : 2, -int32_t(m_usedBytes - top));
        m_usedBytes = std::min(m_usedBytes, top);
    } else if (m_flags & BLSysMem) {
        m_sysMemUsedBytes = std::min(m_sysMemUsedBytes, endOfLiveRanges(m_blocks, end));
    }
    // Last: the cluster may go, and this mapper with it.
    if (m_cluster != nullptr)
        m_cluster->removeVertexBlock(block);
}

uint32_t PCDX8VertexBlockMapper::getUsage() { return (m_flags & BLSysMem) ? m_sysMemUsedBytes : m_usedBytes; }

void PCDX8VertexBlockMapper::setUsage(uint32_t bytes)
{
    m_usedBytes = bytes;
    if (m_flags & BLSysMem)
        m_sysMemUsedBytes = bytes;
}

// For static and separate mappers this is the number of bytes mapped, which can be less than a
// buffer made with the cluster's declared size.
uint32_t PCDX8VertexBlockMapper::getBufferSize()
{
    if (m_flags & BLDynamic)
        return m_dynamicSize;
    if (m_flags & BLSysMem)
        return c_sysMemBufferSize;
    return m_usedBytes;
}

// Locks size bytes for writing and reports their place as byte offsets, with end just past the
// last byte. On failure data is null, and start, end and the write position stay unchanged.
bool PCDX8VertexBlockMapper::lockDynamic(void** data, uint32_t size, uint32_t& start, uint32_t& end)
{
    *data = nullptr;
    if (m_buffer == 0 || m_device == nullptr)
        return false;
    if (size == 0 || size > m_dynamicSize) {
        DebugMessage(DTError, c_vertexSource, __LINE__) << "dynamic vertex lock of " << size
                                                        << " bytes does not fit a buffer of " << m_dynamicSize;
        return false;
    }
    int32_t frame = m_manager != nullptr && m_manager->getRenderer() != nullptr
                        ? m_manager->getRenderer()->getFrameNumber()
                        : 0;
    uint64_t wanted = uint64_t(m_usedBytes) + size;
    uint32_t first = 0;
    void* locked = nullptr;
    // Data is appended only while it fits and the buffer was already discarded in this frame. In a
    // buffer of 1000 bytes with 600 used, 300 more go to 600; the next 200 would reach 1100, so
    // they discard and start at 0. An exact fit discards as well.
    if (wanted < m_dynamicSize && frame <= m_lastDiscardFrame) {
        first = m_usedBytes;
        // This mode promises the device that data written earlier is left alone, so it need not
        // wait for draws still reading it. That holds because first lies past everything written
        // since the last discard.
        locked = m_device->lockBuffer(m_buffer, first, size, platform::DLNoOverwrite);
    } else {
        m_lastDiscardFrame = std::max(m_lastDiscardFrame, frame);
        // A discard gives up the old contents, so writing may start at 0 while earlier draws still
        // use them.
        locked = m_device->lockBuffer(m_buffer, 0, size, platform::DLDiscard);
    }
    if (locked == nullptr) {
        DebugMessage(DTDebug, c_vertexSource, __LINE__) << "Lock of the dynamic vertex buffer failed";
        return false;
    }
    *data = locked;
    start = first;
    end = first + size;
    // Moved only after a successful lock, so a failed one does not use up room.
    m_usedBytes = end;
    return true;
}

bool PCDX8VertexBlockMapper::onDeviceReset(bool restore, IStream*)
{
    auto setBuffer = [](IDX8VertexBlock* block, uint32_t buffer) { block->setVertexBuffer(buffer); };
    if (releaseForReset(restore, m_flags, m_blocks, setBuffer, m_device, m_buffer, g_d3dVertexBufferCount, m_cluster,
                        c_vertexSource))
        return true;
    // Reached only after the reset, with no buffer held. A failure leaves the handle 0, and the
    // blocks are given that.
    bool ok = createDynamicVertexBuffer();
    if (!ok)
        DebugMessage(DTError, c_vertexSource, __LINE__) << "validate can't recreate vertexBuffer";
    handOutBuffer();
    return ok;
}

// ---- index mapper --------------------------------------------------------

PCDX8IndexBlockMapper::PCDX8IndexBlockMapper(DX8BlockManager*, DX8BlockCluster* cluster,
                                             platform::IGraphicsDevice* device, bool is32Bit, uint32_t flags)
    : m_cluster(cluster), m_device(device), m_is32Bit(is32Bit), m_flags(flags)
{
}

PCDX8IndexBlockMapper::~PCDX8IndexBlockMapper()
{
    releaseBuffers();
    for (IDX8IndexBlock* block : m_blocks)
        block->setMapper(nullptr);
}

// Works like mapVertexBlock, but with no declared cluster size to keep to and no statistics to
// update. Dynamic blocks join the list without a range.
bool PCDX8IndexBlockMapper::mapIndexBlock(IDX8IndexBlock* block)
{
    if (block == nullptr) {
        DebugMessage(DTDebug, c_indexSource, __LINE__) << "mapIndexBlock: invalid param.";
        return false;
    }
    uint32_t size = block->getSizeBytes();
    uint32_t stride = block->getStride();
    uint32_t flags = block->getFlags();
    if (isStatic(flags)) {
        // With 600 bytes used, a stride of 2 and 300 new bytes, the block gets indices 300 to 449.
        block->setFirstIndex(int32_t(m_usedBytes / stride));
        block->setLastIndex(int32_t((size + m_usedBytes) / stride) - 1);
        m_usedBytes += size;
    } else if (flags & BLSysMem) {
        uint64_t used = uint64_t(m_sysMemUsedBytes) + size;
        if (used > c_sysMemBufferSize) {
            DebugMessage(DTError, c_indexSource, __LINE__) << "sysmem index range " << used << " > "
                                                           << c_sysMemBufferSize;
            return false;
        }
        block->setFirstIndex(int32_t(m_sysMemUsedBytes / stride));
        block->setLastIndex(int32_t((size + m_sysMemUsedBytes) / stride) - 1);
        m_sysMemUsedBytes = uint32_t(used);
        if (m_sysMem != nullptr)
            block->setSysMemBuffer(m_sysMem.get());
    }
    block->setMapper(this);
    m_blocks.push_back(block);
    return true;
}

bool PCDX8IndexBlockMapper::createIndexBuffer()
{
    if (m_flags & BLSysMem) {
        if (m_sysMem == nullptr) {
            m_sysMem.reset(new (std::nothrow) uint8_t[c_sysMemBufferSize]());
            if (m_sysMem == nullptr) {
                DebugMessage(DTWarning, c_indexSource, __LINE__) << "Cannot create Memory";
                DebugMessage(DTAssert, c_indexSource, __LINE__, "m_pDX8SysmemIndexBuffer != 0")
                    << "Failed to create sysmem index buffer";
                return false;
            }
            DebugMessage(DTDebug, c_indexSource, __LINE__)
                << "Creating sysmem indexBuffer " << static_cast<void*>(m_sysMem.get());
        }
        for (IDX8IndexBlock* block : m_blocks)
            if (block->getSysMemBuffer() != m_sysMem.get())
                block->setSysMemBuffer(m_sysMem.get());
        return true;
    }
    if (m_buffer == 0 && m_device != nullptr) {
        // A static index buffer is exactly as large as the bytes mapped so far, so its blocks must
        // be mapped before this runs. A dynamic one has a fixed size whatever was mapped.
        if (isStatic(m_flags))
            m_buffer = m_device->createBuffer(platform::DBIndex, m_usedBytes, false);
        else if (m_flags & BLDynamic)
            m_buffer = m_device->createBuffer(platform::DBIndex, c_dynamicBufferSize, true);
        if (m_buffer != 0)
            ++g_d3dIndexBufferCount;
        else
            DebugMessage(DTDebug, c_indexSource, __LINE__) << "CreateIndexBuffer failed";
    }
    // This also catches a missing device and flags that ask for no kind of buffer. The blocks are
    // left untouched here, whereas the vertex mapper hands them 0.
    if (m_buffer == 0) {
        DebugMessage(DTAssert, c_indexSource, __LINE__, "m_pDX8IndexBuffer != 0") << "Failed to create index buffer";
        return false;
    }
    for (IDX8IndexBlock* block : m_blocks)
        block->setIndexBuffer(m_buffer);
    return true;
}

bool PCDX8IndexBlockMapper::resize(uint32_t)
{
    DebugMessage(DTAssert, c_indexSource, __LINE__, "0") << "resizing index buffers not implemented!";
    return false;
}

uint32_t PCDX8IndexBlockMapper::getFreeBytes()
{
    // Static and separate mappers have no limit of their own, so they report what is left of the
    // 32-bit range.
    uint32_t limit = (m_flags & BLDynamic) ? c_dynamicBufferSize
                     : (m_flags & BLSysMem) ? c_sysMemBufferSize
                                            : 0xFFFFFFFFu;
    uint32_t used = (m_flags & BLSysMem) ? m_sysMemUsedBytes : m_usedBytes;
    return used >= limit ? 0 : limit - used;
}

void PCDX8IndexBlockMapper::releaseBuffers()
{
    if (m_buffer != 0) {
        releaseDeviceBuffer(m_device, m_buffer, g_d3dIndexBufferCount);
    }
    m_sysMem.reset();
    detachBlocks(m_flags, m_blocks, [](IDX8IndexBlock* block, uint32_t buffer) { block->setIndexBuffer(buffer); });
}

void PCDX8IndexBlockMapper::releaseIndexBlock(IDX8IndexBlock* block)
{
    if (block == nullptr) {
        DebugMessage(DTDebug, c_indexSource, __LINE__) << "releaseIndexBlock: null param.";
        return;
    }
    if (!removeBlock(m_blocks, block))
        return;
    auto end = [](IDX8IndexBlock* live) { return uint32_t(live->getLastIndex() + 1) * live->getStride(); };
    // As for vertices, only room above the last live range comes back; a gap between live blocks
    // stays unused until those above it go.
    if (isStatic(m_flags))
        m_usedBytes = std::min(m_usedBytes, endOfLiveRanges(m_blocks, end));
    else if (m_flags & BLSysMem)
        m_sysMemUsedBytes = std::min(m_sysMemUsedBytes, endOfLiveRanges(m_blocks, end));
    // This stays the last step, since losing its last block can end the cluster and this mapper
    // with it; no member may be read afterwards.
    if (m_cluster != nullptr)
        m_cluster->removeIndexBlock(block);
}

uint32_t PCDX8IndexBlockMapper::getUsage()
{
    if (m_flags & BLSysMem) {
        DebugMessage(DTWarning, c_indexSource, __LINE__) << "This operation is not supported on SysMem memory";
        return 0;
    }
    return m_usedBytes;
}

// The largest 32-bit number stands for no fixed size, and system-memory mappers answer it too.
uint32_t PCDX8IndexBlockMapper::getBufferSize() { return (m_flags & BLDynamic) ? c_dynamicBufferSize : 0xFFFFFFFFu; }

void PCDX8IndexBlockMapper::setUsage(uint32_t bytes)
{
    if (m_flags & BLSysMem) {
        DebugMessage(DTWarning, c_indexSource, __LINE__) << "This operation is not supported on SysMem memory";
        return;
    }
    m_usedBytes = bytes;
}

bool PCDX8IndexBlockMapper::onDeviceReset(bool restore, IStream*)
{
    auto setBuffer = [](IDX8IndexBlock* block, uint32_t buffer) { block->setIndexBuffer(buffer); };
    if (releaseForReset(restore, m_flags, m_blocks, setBuffer, m_device, m_buffer, g_d3dIndexBufferCount, m_cluster,
                        c_indexSource))
        return true;
    // releaseForReset has already released any old buffer, so this assignment overwrites no live
    // handle.
    if (m_device != nullptr)
        m_buffer = m_device->createBuffer(platform::DBIndex, c_dynamicBufferSize, true);
    if (m_buffer == 0) {
        DebugMessage(DTDebug, c_indexSource, __LINE__) << "CreateIndexBuffer failed";
        return false;
    }
    ++g_d3dIndexBufferCount;
    // The new buffer is empty, so usage counted against the old one no longer applies.
    m_usedBytes = 0;
    for (IDX8IndexBlock* block : m_blocks)
        block->setIndexBuffer(m_buffer);
    return true;
}

} // namespace tovi::kov2::rend
