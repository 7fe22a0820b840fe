/*
 * CellMap: the grid behind every pathfinding map, a small unsigned value
 * (1 to 32 bits) per cell of one level, over the whole map geometry
 * (MapGeometry.h). The grid is cut into square blocks; a block that holds one
 * repeated word is not stored but points at a shared block of that word, and
 * gets memory of its own only when a writer unshares it. So a writer
 * unshares a region before it writes there, and a saver compacts:
 *
 *     CellMap map("InfantryMapLevel0", 0, 0, 6, 9, 9);   // 1-bit cells, 64 x 64 a block
 *     map.unshareBlocks(MapPos(0, 0, 0), MapPos(0, 0, 0)); // the whole map
 *     map.setPixel(10, 20, 1);
 *     map.saveAIMaps("Levels/Demo/Pathfinding/");          // "InfantryMapLevel0.raw"
 *
 * Positions must be valid (MapPos::isValid) and values fit the cell width:
 * the per-cell accessors do not check, they are the searches' inner loop.
 *
 * Files (a directory ending with a separator, then the name):
 * "<name>.raw" holds the exact block image, "<name>8Bit.raw" a byte picture
 * of the cells, one row of (size X >> level) bytes per cell row. A file
 * whose header is not this map's geometry or whose content is inconsistent
 * is refused, and the map is then as freshly constructed, ready to be
 * generated. Main thread only.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AIPathFinding/MapGeometry.h"

namespace tovi::kov2 {
class IMemoryPool;
}

namespace tovi::tw {

class BitImage;

class CellMap {
public:
    // name: the file names' base; level L; cells of 2^cellWidthLog bits; blocks
    // of 2^blockLog map units a side; the map 2^log2X by 2^log2Z map units.
    CellMap(const std::string& name, int32_t level, int32_t cellWidthLog, int32_t blockLog, int32_t log2X,
            int32_t log2Z);
    virtual ~CellMap();
    CellMap(const CellMap&) = delete;
    CellMap& operator=(const CellMap&) = delete;

    virtual void setPixel(const ai::MapPos& pos, uint32_t value) { setPixel(pos.x, pos.z, value); }
    // Writes only when the cell holds less (unsigned).
    virtual void setPixelMax(const ai::MapPos& pos, uint32_t value) { setPixelMax(pos.x, pos.z, value); }
    virtual uint32_t getPixel(const ai::MapPos& pos) const { return getPixel(pos.x, pos.z); }

    uint32_t getPixel(int32_t x, int32_t z) const
    {
        const Address a = address(x, z);
        return (a.block[a.word] >> a.shift) & m_cellMask;
    }
    void setPixel(int32_t x, int32_t z, uint32_t value)
    {
        const Address a = address(x, z);
        a.block[a.word] = (a.block[a.word] & ~(m_cellMask << a.shift)) | (value << a.shift);
    }
    void setPixelMax(int32_t x, int32_t z, uint32_t value)
    {
        if (getPixel(x, z) < value)
            setPixel(x, z, value);
    }

    // Writes value into every valid cell under a set pixel of the picture,
    // its pixel (sizeX / 2, sizeZ / 2) on (centreX, centreZ).
    void drawImage(int32_t centreX, int32_t centreZ, uint32_t value, const BitImage& picture);

    // Every block of the rectangle of blocks from min to max (wrapping around
    // the map's edges; equal corners mean the whole map) gets a private copy.
    void unshareBlocks(const ai::MapPos& min, const ai::MapPos& max);
    // Every block of that rectangle that equals a shared block points at it again.
    void compactBlocks(const ai::MapPos& min, const ai::MapPos& max);
    // Appends a shared block of fill words; false when no block could be had.
    bool addSharedBlock(uint32_t fill);
    // The place of that very block in the shared list, or -1.
    int32_t findSharedBlock(const uint32_t* block) const;

    bool saveAIMaps(const std::string& directory);
    bool loadAIMaps(const std::string& directory);
    bool saveAIMap(const std::string& directory);
    bool load8BitRawFile(const std::string& directory);

    const std::string& getName() const { return m_name; }
    int32_t getLevel() const { return m_level; }
    int32_t getCellWidth() const { return m_cellWidth; }
    // Blocks are 2^getBlockLog() map units a side.
    int32_t getBlockLog() const { return m_blockLog; }
    int32_t getBlocksX() const { return m_blocksX; }
    int32_t getBlocksZ() const { return m_blocksZ; }
    int32_t getWordsPerBlock() const { return m_wordsPerBlock; }
    int32_t getSharedBlockCount() const { return int32_t(m_sharedBlocks.size()); }
    const uint32_t* getSharedBlock(int32_t index) const { return m_sharedBlocks[size_t(index)]; }
    // The block of block column bx and row bz.
    const uint32_t* getBlock(int32_t bx, int32_t bz) const { return m_blockTable[size_t(bz) * m_blocksX + bx]; }
    // Cells per row and per column at this level over the whole block grid.
    int32_t getCellsX() const { return (m_blocksX * m_blockSide) >> m_level; }
    int32_t getCellsZ() const { return (m_blocksZ * m_blockSide) >> m_level; }

private:
    struct Address {
        uint32_t* block;
        uint32_t word;
        uint32_t shift;
    };
    Address address(int32_t x, int32_t z) const
    {
        const uint32_t cx = uint32_t(x & (m_blockSide - 1)) >> m_level;
        const uint32_t cz = uint32_t(z & (m_blockSide - 1)) >> m_level;
        const uint32_t cell = (cz << m_cellsPerBlockRowLog) + cx;
        uint32_t* block = m_blockTable[(size_t(uint32_t(z) >> m_blockLog) << m_blocksXLog) + (uint32_t(x) >> m_blockLog)];
        return {block, cell >> m_cellsPerWordLog, (cell & ((1u << m_cellsPerWordLog) - 1)) << m_cellWidthLog};
    }

    uint32_t* newBlock();
    void freeBlock(uint32_t* block);
    bool isShared(const uint32_t* block) const { return findSharedBlock(block) >= 0; }
    // Calls visit(entry) for every table entry of the block rectangle.
    template <class Visit>
    void forBlocks(const ai::MapPos& min, const ai::MapPos& max, Visit visit);
    // Every block back to the pool; the shared list [zero, ones] and every entry on the zero block.
    void resetToFresh();
    void releaseAllBlocks();
    // Reads a whole "<name>.raw" body after its header into the map; false
    // (the map fresh again) on inconsistent content.
    bool loadBlocks(const std::vector<uint8_t>& body, const std::string& fileName);
    uint32_t cellToByte(uint32_t value) const;
    uint32_t byteToCell(uint8_t value) const;

    int32_t m_wordsPerBlock = 0;
    int32_t m_wordsPerBlockLog = 0;
    int32_t m_blockSide = 0;
    int32_t m_blockLog = 0;
    int32_t m_blocksX = 0;
    int32_t m_blocksXLog = 0;
    int32_t m_blocksZ = 0;
    int32_t m_blocksZLog = 0;
    int32_t m_cellWidthLog = 0;
    int32_t m_cellWidth = 0;
    int32_t m_level = 0;
    int32_t m_rowLog = 0;
    std::vector<uint32_t*> m_blockTable;
    std::vector<uint32_t*> m_sharedBlocks;
    std::string m_name;
    kov2::IMemoryPool* m_blockPool = nullptr;
    // Derived for the accessors.
    uint32_t m_cellMask = 0;
    int32_t m_cellsPerBlockRowLog = 0;
    int32_t m_cellsPerWordLog = 0;
};

} // namespace tovi::tw
