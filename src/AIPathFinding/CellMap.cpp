/*
 * Stores a level's cells in square blocks reached through a table of pointers, so that large
 * uniform regions cost one pointer per block. Uniform blocks sit in m_sharedBlocks and many
 * entries may point at them; any other block belongs to its single table entry. unshareBlocks
 * gives entries private copies to write into, and compactBlocks turns those that equal a shared
 * block back into it. The raw file mirrors this structure and is checked whole before the table is
 * rebuilt, while the 8-bit file holds plain cell values.
 */
#include "AIPathFinding/CellMap.h"

#include <algorithm>
#include <cstring>

#include "AIPathFinding/BitImage.h"
#include "AIPathFinding/MapFile.h"
#include "AIUtils/CheckPointer.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/MemoryPool.h"
#include "Engine/Io/FileUtil.h"

namespace tovi::tw {

using kov2::DebugMessage;

namespace {

constexpr const char* c_cellMapSource = "AIPathFinding\\CellMap";
constexpr int32_t c_headerFields = 5;

int32_t nonNegative(int32_t value) { return value < 0 ? 0 : value; }

uint32_t readWord(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void refuse(const std::string& fileName, const char* why)
{
    DebugMessage(kov2::DTWarning, c_cellMapSource, __LINE__) << "Refused CellMap file " << fileName << ": " << why;
}

} // namespace

CellMap::CellMap(const std::string& name, int32_t level, int32_t cellWidthLog, int32_t blockLog, int32_t log2X,
                 int32_t log2Z)
    : m_name(name)
{
    // The system's maps keep 0 <= level <= blockLog and cells of at most 32
    // bits; other arguments are brought into range rather than trusted.
    m_level = std::clamp(level, 0, 24);
    m_cellWidthLog = std::clamp(cellWidthLog, 0, 5);
    m_cellWidth = 1 << m_cellWidthLog;
    // A block is at least one cell and at most 1024 cells a side.
    m_blockLog = std::clamp(blockLog, m_level, m_level + 10);
    m_blockSide = 1 << m_blockLog;
    // A map smaller than a block still gets one block: log2X 5 with blockLog 6 gives -1, raised to
    // 0. With log2X 11 it is 5, so 32 blocks.
    m_blocksXLog = std::min(nonNegative(log2X - m_blockLog), 15);
    m_blocksZLog = std::min(nonNegative(log2Z - m_blockLog), 15);
    m_blocksX = 1 << m_blocksXLog;
    m_blocksZ = 1 << m_blocksZLog;
    m_rowLog = m_cellWidthLog + m_blockLog - m_level;
    // Log of the bits in a block less 5 for 32-bit words: 1-bit cells at level 0 with blockLog 6
    // give 0 + 12 - 5 = 7, or 128 words. The minimum of 1 keeps tiny blocks at two words.
    m_wordsPerBlockLog = std::max(m_cellWidthLog + 2 * (m_blockLog - m_level) - 5, 1);
    m_wordsPerBlock = 1 << m_wordsPerBlockLog;
    // Shifting a 32-bit one by 32 is undefined, so full-width cells get their mask directly.
    m_cellMask = m_cellWidth == 32 ? 0xFFFFFFFFu : (1u << m_cellWidth) - 1;
    m_cellsPerBlockRowLog = m_blockLog - m_level;
    m_cellsPerWordLog = 5 - m_cellWidthLog;

    const uint32_t blockBytes = uint32_t(m_wordsPerBlock) * 4u;
    m_blockPool = kov2::createMemoryPool(blockBytes, 4096, 0, 0);
    if (m_blockPool == nullptr) // no class registry yet: the plain allocator serves
        m_blockPool = new kov2::NullMemoryPool;
    // The null entries matter: resetToFresh first releases whatever the table holds.
    m_blockTable.assign(size_t(m_blocksX) * size_t(m_blocksZ), nullptr);
    resetToFresh();
}

CellMap::~CellMap()
{
    releaseAllBlocks();
    m_blockPool->release();
}

uint32_t* CellMap::newBlock()
{
    return AI::checkPointer(static_cast<uint32_t*>(m_blockPool->alloc(size_t(m_wordsPerBlock) * 4u)));
}

void CellMap::freeBlock(uint32_t* block) { m_blockPool->free(block); }

void CellMap::releaseAllBlocks()
{
    // Shared blocks are skipped here, since many entries can name the same one and it would be
    // freed repeatedly. They must stay listed until this loop ends, or they would pass for private
    // blocks. Null entries occur after a load that ran out of memory.
    for (uint32_t*& entry : m_blockTable) {
        if (entry != nullptr && !isShared(entry))
            freeBlock(entry);
        entry = nullptr;
    }
    for (uint32_t* shared : m_sharedBlocks)
        freeBlock(shared);
    m_sharedBlocks.clear();
}

void CellMap::resetToFresh()
{
    releaseAllBlocks();
    addSharedBlock(0u);
    addSharedBlock(0xFFFFFFFFu);
    uint32_t* zero = nullptr;
    for (uint32_t* shared : m_sharedBlocks)
        if (shared[0] == 0u) {
            zero = shared;
            break;
        }
    std::fill(m_blockTable.begin(), m_blockTable.end(), zero);
}

bool CellMap::addSharedBlock(uint32_t fill)
{
    uint32_t* block = newBlock();
    if (block == nullptr)
        return false;
    std::fill(block, block + m_wordsPerBlock, fill);
    m_sharedBlocks.push_back(block);
    return true;
}

int32_t CellMap::findSharedBlock(const uint32_t* block) const
{
    for (size_t i = 0; i < m_sharedBlocks.size(); ++i)
        if (m_sharedBlocks[i] == block)
            return int32_t(i);
    return -1;
}

// Passes entries by reference so that visit can replace them. Coordinates wrap round the map, and
// a block may be visited twice, so visit has to tolerate a repeat.
template <class Visit>
void CellMap::forBlocks(const ai::MapPos& min, const ai::MapPos& max, Visit visit)
{
    int64_t x0 = min.x >> m_blockLog;
    int64_t x1 = max.x >> m_blockLog;
    // An end not beyond the start means wrapping: with 8 columns, 6 to 1 becomes 6 to 9 and visits
    // 6, 7, 0, 1. Ends in the same block cover the full width, which is how (0, 0, 0) twice
    // selects the whole map.
    if (x1 <= x0)
        x1 += m_blocksX;
    int64_t z0 = min.z >> m_blockLog;
    int64_t z1 = max.z >> m_blockLog;
    if (z1 <= z0)
        z1 += m_blocksZ;
    // A rectangle wider than the map visits each block once more at most.
    x1 = std::min(x1, x0 + m_blocksX);
    z1 = std::min(z1, z0 + m_blocksZ);
    for (int64_t bz = z0; bz <= z1; ++bz) {
        const int64_t row = ((bz % m_blocksZ) + m_blocksZ) % m_blocksZ;
        for (int64_t bx = x0; bx <= x1; ++bx) {
            const int64_t column = ((bx % m_blocksX) + m_blocksX) % m_blocksX;
            visit(m_blockTable[size_t(row * m_blocksX + column)]);
        }
    }
}

void CellMap::unshareBlocks(const ai::MapPos& min, const ai::MapPos& max)
{
    forBlocks(min, max, [this](uint32_t*& entry) {
        // Also ends the second visit to a block, whose entry is private by then.
        if (!isShared(entry))
            return;
        uint32_t* copy = newBlock();
        if (copy == nullptr)
            return; // reported; the entry stays shared
        std::memcpy(copy, entry, size_t(m_wordsPerBlock) * 4u);
        entry = copy;
    });
}

void CellMap::compactBlocks(const ai::MapPos& min, const ai::MapPos& max)
{
    const size_t bytes = size_t(m_wordsPerBlock) * 4u;
    forBlocks(min, max, [this, bytes](uint32_t*& entry) {
        // Compares full contents, since a private block may match in its first word only. Blocks
        // that match no shared one stay private.
        for (uint32_t* shared : m_sharedBlocks) {
            if (std::memcmp(shared, entry, bytes) != 0)
                continue;
            if (shared != entry) {
                // A loaded shared list may repeat a fill: only a private block
                // is ours to give back.
                if (!isShared(entry))
                    freeBlock(entry);
                entry = shared;
            }
            return;
        }
    });
}

void CellMap::drawImage(int32_t centreX, int32_t centreZ, uint32_t value, const BitImage& picture)
{
    // Coordinates are map positions, not cell numbers. A picture 3 wide centred on 10 covers 9 to
    // 11, and what leaves the map is dropped, not wrapped as in forBlocks.
    const int64_t left = int64_t(centreX) - picture.getSizeX() / 2;
    const int64_t top = int64_t(centreZ) - picture.getSizeZ() / 2;
    for (uint32_t j = 0; j < picture.getSizeZ(); ++j)
        for (uint32_t i = 0; i < picture.getSizeX(); ++i) {
            if (!picture.get(i, j))
                continue;
            const int64_t x = left + i;
            const int64_t z = top + j;
            if (x < 0 || z < 0 || x >= int64_t(m_blocksX) << m_blockLog || z >= int64_t(m_blocksZ) << m_blockLog)
                continue;
            if (ai::MapPos(int32_t(x), 0, int32_t(z)).isValid())
                setPixel(int32_t(x), int32_t(z), value);
        }
}

// --- "<name>.raw" ------------------------------------------------------------

bool CellMap::saveAIMaps(const std::string& directory)
{
    const std::string fileName = m_name + ".raw";
    DebugMessage(kov2::DTDebug, c_cellMapSource, __LINE__) << "saveAIMaps " << fileName;
    // Compacting first lets blocks that have come to equal a shared one be written as a number
    // instead of raw words; equal corners select the whole map.
    compactBlocks(ai::MapPos(0, 0, 0), ai::MapPos(0, 0, 0));
    kov2::File file;
    if (!openMapForWriting(file, directory + fileName, c_cellMapSource, __LINE__))
        return false;
    for (int32_t field : {m_blocksXLog, m_blocksZLog, m_blockLog, m_level, m_cellWidthLog})
        file.writeInt32(field);
    file.writeInt32(int32_t(m_sharedBlocks.size()));
    // One word describes a shared block, because addSharedBlock fills it with a single value.
    for (const uint32_t* shared : m_sharedBlocks)
        file.writeInt32(int32_t(shared[0]));
    for (const uint32_t* entry : m_blockTable) {
        // A record is the shared number, or -1 followed by the block's words. A fresh map of 4
        // blocks writes 4 + 2 * 4 + 4 * 4 = 28 bytes after its header.
        const int32_t shared = findSharedBlock(entry);
        file.writeInt32(shared);
        if (shared < 0)
            file.write(entry, uint32_t(m_wordsPerBlock) * 4u);
    }
    return true;
}

bool CellMap::loadAIMaps(const std::string& directory)
{
    const std::string fileName = m_name + ".raw";
    DebugMessage(kov2::DTDebug, c_cellMapSource, __LINE__) << "loadAIMaps " << fileName << "\n";
    kov2::File file;
    // A file that cannot be opened leaves the map as it was; the later failures reset it to fresh.
    if (!file.open(directory + fileName, 2, 0)) {
        DebugMessage(kov2::DTDebug, c_cellMapSource, __LINE__) << "Failed to open file: " << fileName;
        return false;
    }
    int32_t header[c_headerFields] = {};
    bool complete = true;
    for (int32_t& field : header)
        complete = complete && file.readInt32(field);
    if (!complete) {
        refuse(fileName, "the header is cut short");
        resetToFresh();
        return false;
    }
    const int32_t own[c_headerFields] = {m_blocksXLog, m_blocksZLog, m_blockLog, m_level, m_cellWidthLog};
    // The map never takes its geometry from the file: table and block size were fixed by the
    // constructor, so a differing header is refused.
    if (!std::equal(header, header + c_headerFields, own)) {
        DebugMessage(kov2::DTAssert, c_cellMapSource, __LINE__, "false")
            << "Wrong CellMap format: " << m_name << ". Must generate new map. Press ignore!!!";
        resetToFresh();
        return false;
    }
    // The largest body the geometry allows: N (at most one fill per block and
    // the two of a fresh map), its fills, and every block raw.
    const uint64_t blocks = m_blockTable.size();
    // With 4 blocks of 128 words this is 4 + 24 + 4 * 516 = 2092 bytes. It is tested before the
    // body's buffer is allocated, so the file length cannot demand more memory than that.
    const uint64_t largest = 4 + 4 * (blocks + 2) + blocks * (4 + uint64_t(m_wordsPerBlock) * 4);
    const uint64_t left = file.getBytesLeft();
    if (left > largest) {
        refuse(fileName, "longer than its geometry allows");
        resetToFresh();
        return false;
    }
    std::vector<uint8_t> body(size_t(left), 0);
    if (left > 0 && file.read(body.data(), uint32_t(left)) != left) {
        refuse(fileName, "the file could not be read");
        resetToFresh();
        return false;
    }
    return loadBlocks(body, fileName);
}

bool CellMap::loadBlocks(const std::vector<uint8_t>& body, const std::string& fileName)
{
    // Checked whole before the map changes: counts against what the geometry
    // allows, block numbers against the list, records against the length.
    const size_t blockBytes = size_t(m_wordsPerBlock) * 4u;
    size_t at = 0;
    auto word = [&body, &at](uint32_t& out) {
        if (body.size() - at < 4)
            return false;
        out = readWord(body.data() + at);
        at += 4;
        return true;
    };
    uint32_t count = 0;
    if (!word(count) || count > m_blockTable.size() + 2 || body.size() - at < size_t(count) * 4u) {
        refuse(fileName, "bad number of shared blocks");
        resetToFresh();
        return false;
    }
    std::vector<uint32_t> fills(count);
    for (uint32_t& fill : fills)
        word(fill);
    std::vector<int64_t> records(m_blockTable.size()); // shared number, or -(offset + 1) of raw words
    for (int64_t& record : records) {
        uint32_t s = 0;
        if (!word(s)) {
            refuse(fileName, "block records are missing");
            resetToFresh();
            return false;
        }
        if (int32_t(s) >= 0) {
            if (s >= count) {
                refuse(fileName, "a block names no shared block");
                resetToFresh();
                return false;
            }
            record = s;
            continue;
        }
        if (body.size() - at < blockBytes) {
            refuse(fileName, "a block's words are cut short");
            resetToFresh();
            return false;
        }
        // Offset 40 is kept as -41, negative so that the rebuild can tell it from a shared number.
        record = -int64_t(at) - 1;
        at += blockBytes;
    }
    if (at != body.size()) {
        refuse(fileName, "bytes follow the last block");
        resetToFresh();
        return false;
    }

    // From here the old content is gone. The table is all null and the shared list empty, so the
    // fills go in from index 0 in file order, as the records' numbers expect.
    releaseAllBlocks();
    bool allocated = true;
    for (uint32_t fill : fills)
        allocated = allocated && addSharedBlock(fill);
    for (size_t i = 0; allocated && i < records.size(); ++i) {
        if (records[i] >= 0) {
            m_blockTable[i] = m_sharedBlocks[size_t(records[i])];
            continue;
        }
        uint32_t* block = newBlock();
        allocated = block != nullptr;
        if (!allocated)
            break;
        const uint8_t* raw = body.data() + size_t(-records[i] - 1);
        for (int32_t w = 0; w < m_wordsPerBlock; ++w)
            block[w] = readWord(raw + 4 * size_t(w));
        m_blockTable[i] = block;
    }
    if (!allocated) {
        // Entries not reached are still null: only what was taken goes back.
        resetToFresh();
        return false;
    }
    return true;
}

// --- "<name>8Bit.raw" --------------------------------------------------------

uint32_t CellMap::cellToByte(uint32_t value) const
{
    const uint64_t top = m_cellWidth == 32 ? 0xFFFFFFFFull : (uint64_t(1) << m_cellWidth) - 1;
    // Spreads the cell's range over a byte: for 4-bit cells 255 / 15 = 17, so 9 becomes 153.
    return uint32_t((uint64_t(value) * (255 / top)) & 0xFFu);
}

uint32_t CellMap::byteToCell(uint8_t value) const
{
    // Keeps the upper bits of the byte, which undoes cellToByte for narrow cells: 153 >> 4 is 9
    // again.
    switch (m_cellWidth) {
    case 1: return value >> 7;
    case 2: return value >> 6;
    case 4: return value >> 4;
    case 8: return value;
    case 16: return uint32_t(value) << 4;
    default: return uint32_t(value) << 24;
    }
}

bool CellMap::saveAIMap(const std::string& directory)
{
    const std::string fileName = m_name + "8Bit.raw";
    DebugMessage(kov2::DTDebug, c_cellMapSource, __LINE__) << "saveAIMap " << fileName;
    kov2::File file;
    if (!openMapForWriting(file, directory + fileName, c_cellMapSource, __LINE__))
        return false;
    std::vector<uint8_t> row(static_cast<size_t>(getCellsX()));
    for (int32_t r = 0; r < getCellsZ(); ++r) {
        // getPixel takes positions, so the cell number is shifted up by the level: at level 2,
        // cell 3 is read at 12.
        for (int32_t c = 0; c < getCellsX(); ++c)
            row[size_t(c)] = uint8_t(cellToByte(getPixel(c << m_level, r << m_level)));
        file.write(row.data(), uint32_t(row.size()));
    }
    return true;
}

bool CellMap::load8BitRawFile(const std::string& directory)
{
    const std::string fileName = m_name + "8Bit.raw";
    DebugMessage(kov2::DTDebug, c_cellMapSource, __LINE__) << "load8BitRawFile " << fileName;
    kov2::File file;
    if (!file.open(directory + fileName, 2, 0))
        return false;
    const uint64_t expected = uint64_t(getCellsX()) * uint64_t(getCellsZ());
    if (file.getBytesLeft() != expected) {
        refuse(fileName, "its size is not the map's");
        return false;
    }
    // Gives the entries their own blocks first, so that writing one cannot alter others; they stay
    // private until compactBlocks runs, as it does in saveAIMaps.
    unshareBlocks(ai::MapPos(0, 0, 0), ai::MapPos(0, 0, 0));
    std::vector<uint8_t> row(static_cast<size_t>(getCellsX()));
    for (int32_t r = 0; r < getCellsZ(); ++r) {
        if (file.read(row.data(), uint32_t(row.size())) != row.size()) {
            refuse(fileName, "a row is cut short");
            return false;
        }
        for (int32_t c = 0; c < getCellsX(); ++c)
            setPixel(c << m_level, r << m_level, byteToCell(row[size_t(c)]));
    }
    return true;
}

} // namespace tovi::tw
