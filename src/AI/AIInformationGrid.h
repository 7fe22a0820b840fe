/*
 * A uniform bucket grid over the level's ground plane in which information
 * handles are filed by where their objects stand, answering "which handles
 * are near here" for circles, view frusta, rectangles and everything. Each
 * side has two, one for units and one for the rest (AI::informationGrid);
 * an AI object files its own side's handle there and takes it out again:
 *
 *     grid.addOrUpdate(handle);                      // filed at its record's position
 *     std::vector<uint32_t> near;
 *     grid.collectInRadius(100.0f, 200.0f, 75.0f, near, nullptr);
 *
 * An element is filed in every cell its circle (x, z, bounding radius)
 * covers; positions outside the grid go to the border cells. Queries test
 * each element once (visited flags) and skip, with a warning, handles whose
 * records are gone. Main thread only; a filter must not query the grid it
 * filters.
 */
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "Engine/Math/Vector.h"

namespace tovi::tw {

class Information;

class AIInformationFilter {
public:
    virtual ~AIInformationFilter() = default;
    virtual bool accept(const Information& info) const = 0;
};

// Eight corners and six planes (unit normal pointing out, offset d).
struct AIFrustum {
    kov2::Vec3 corners[8];
    kov2::Vec3 normals[6];
    float offsets[6];
};

class AIInformationGrid {
public:
    AIInformationGrid(int32_t side, int32_t nx, int32_t nz, float x0, float z0, float sizeX, float sizeZ);
    ~AIInformationGrid();
    AIInformationGrid(const AIInformationGrid&) = delete;
    AIInformationGrid& operator=(const AIInformationGrid&) = delete;

    void addOrUpdate(uint32_t handle);
    void remove(uint32_t handle);
    // False (nothing removed) only for a live record the filter rejects.
    bool removeIf(uint32_t handle, const AIInformationFilter* filter);
    void update(uint32_t handle);
    void insertOrUpdate(uint32_t handle) { addOrUpdate(handle); }
    void collectInRadius(float x, float z, float radius, std::vector<uint32_t>& out,
                         const AIInformationFilter* filter);
    void collectInFrustum(const AIFrustum& frustum, std::vector<uint32_t>& out, const AIInformationFilter* filter);
    void collectInBox(float minX, float minZ, float maxX, float maxZ, std::vector<uint32_t>& out,
                      const AIInformationFilter* filter);
    void collectAll(std::vector<uint32_t>& out, const AIInformationFilter* accept, const AIInformationFilter* purge);

    bool contains(uint32_t handle) const { return m_infoMap.count(handle) != 0; }
    size_t size() const { return m_infoMap.size(); }
    // The cells an element is filed in, for tests.
    size_t cellCountOf(uint32_t handle) const;

    struct Element {
        float x;
        float z;
        float radius;
        bool visited;
        static void* operator new(size_t size) noexcept;
        static void operator delete(void* block, size_t size);
    };

private:
    struct CellRect {
        int32_t col0, row0, col1, row1;
        bool operator==(const CellRect& o) const
        {
            return col0 == o.col0 && row0 == o.row0 && col1 == o.col1 && row1 == o.row1;
        }
    };
    using Cell = std::list<std::pair<uint32_t, Element*>>;

    int32_t column(float x) const;
    int32_t row(float z) const;
    CellRect rectOf(float x, float z, float r) const;
    void file(uint32_t handle, Element* element, const CellRect& rect);
    void unfile(uint32_t handle, const CellRect& rect, const char* text);
    void erase(std::map<uint32_t, Element*>::iterator it);
    void moveTo(uint32_t handle, Element* element, float x, float z);
    // Visits each element of the rectangle once; test gets live records.
    template <class Test>
    void visit(const CellRect& rect, std::vector<uint32_t>& out, const AIInformationFilter* filter, Test test);

    int32_t m_side;
    int32_t m_nx;
    int32_t m_nz;
    float m_x0;
    float m_z0;
    float m_sizeX;
    float m_sizeZ;
    std::vector<Cell> m_grid;
    std::map<uint32_t, Element*> m_infoMap;
    std::vector<Element*> m_visited;
};

namespace AI {

// The grid of a side (0 to nSides): its unit grid or its other grid; null
// while the AI has none or for a side outside.
AIInformationGrid* informationGrid(int32_t side, bool unit);
// Two grids per side 0 to nSides, of dimension x dimension cells over
// [x0, x0 + sizeX) x [z0, z0 + sizeZ); replaces the ones there.
void createInformationGrids(int32_t sides, int32_t dimension, float x0, float z0, float sizeX, float sizeZ);
void destroyInformationGrids();

} // namespace AI

} // namespace tovi::tw
