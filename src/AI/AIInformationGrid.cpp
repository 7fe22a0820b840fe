/*
 * Files information records by position in a grid of cells, so that area queries look only at
 * nearby cells. Each record has one element, owned by m_infoMap, and every cell its bounding
 * square touches holds a pointer to it. Adding, moving and removing keep the map and the cells in
 * step. The area queries share visit, which uses marks on the elements to report a record once.
 * The grids themselves sit in one list, two for each side, reached through informationGrid.
 */
#include "AI/AIInformationGrid.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "AI/AIObjectPlugIns.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIUtils/CheckPointer.h"
#include "AIUtils/MemoryPool.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

namespace {

const char* const c_informationGridSource = "AIKnowledge\\AIInformationGrid";

AI::MemoryPool s_gridElementPool(sizeof(AIInformationGrid::Element), 512, -1);

// Declared after the pool so that it is destroyed first at exit: the grids' destructors still hand
// their elements back to the pool.
std::vector<std::unique_ptr<AIInformationGrid>> s_grids;

Information* liveRecord(uint32_t handle)
{
    return informationManager != nullptr ? informationManager->getInformation(handle) : nullptr;
}

float radiusOf(const Information& info)
{
    // A record without a physical plug-in counts as a point and is filed in a single cell.
    auto* physical = static_cast<const PhysicalInformation*>(info.getPlugIn(IPIIndexPhysical));
    return physical != nullptr ? physical->getBoundingRadius() : 0.0f;
}

bool accepted(const AIInformationFilter* filter, const Information& info)
{
    return filter == nullptr || filter->accept(info);
}

void warnDead()
{
    kov2::DebugMessage(kov2::DTWarning, c_informationGridSource, __LINE__)
        << "Invalid information found in AIInformationGrid!";
}

} // namespace

// Being noexcept, a null from the pool makes the new expression yield null without constructing
// anything, which addOrUpdate tests for.
void* AIInformationGrid::Element::operator new(size_t size) noexcept { return s_gridElementPool.allocate(size); }
void AIInformationGrid::Element::operator delete(void* block, size_t size)
{
    s_gridElementPool.deallocate(block, size);
}

// At least one cell each way and positive sizes are forced here, so column and row never divide by
// zero. The cell list is sized from m_nx and m_nz, which must therefore be declared before it.
AIInformationGrid::AIInformationGrid(int32_t side, int32_t nx, int32_t nz, float x0, float z0, float sizeX,
                                     float sizeZ)
    : m_side(side), m_nx(std::max(nx, 1)), m_nz(std::max(nz, 1)), m_x0(x0), m_z0(z0),
      m_sizeX(sizeX > 0.0f ? sizeX : 1.0f), m_sizeZ(sizeZ > 0.0f ? sizeZ : 1.0f),
      m_grid(size_t(m_nx) * size_t(m_nz) + 1)
{
}

AIInformationGrid::~AIInformationGrid()
{
    // The cells hold plain pointers to the same elements, so deletion goes through the map, where
    // each appears once.
    for (auto& [handle, element] : m_infoMap)
        delete element;
}

int32_t AIInformationGrid::column(float x) const
{
    // With 4 columns over 200 units from -100, x = 10 gives 2.2 and so column 2, while x = 150
    // gives 5 and is held to column 3. Records and queries beyond the edge are clamped alike, so
    // they still meet in the border cells.
    const float c = (x - m_x0) * float(m_nx) / m_sizeX;
    if (!(c > 0.0f))
        return 0;
    // The upper bound is tested on the float, before the conversion, because a value too large for
    // an int must not be converted.
    return c >= float(m_nx) ? m_nx - 1 : std::min(int32_t(c), m_nx - 1);
}

int32_t AIInformationGrid::row(float z) const
{
    const float r = (z - m_z0) * float(m_nz) / m_sizeZ;
    if (!(r > 0.0f))
        return 0;
    return r >= float(m_nz) ? m_nz - 1 : std::min(int32_t(r), m_nz - 1);
}

AIInformationGrid::CellRect AIInformationGrid::rectOf(float x, float z, float r) const
{
    // Both ends are inclusive. In the example of column, x = 10 with radius 30 runs from -20 to 40
    // and covers columns 1 to 2.
    return CellRect{column(x - r), row(z - r), column(x + r), row(z + r)};
}

void AIInformationGrid::file(uint32_t handle, Element* element, const CellRect& rect)
{
    for (int32_t r = rect.row0; r <= rect.row1; ++r)
        for (int32_t c = rect.col0; c <= rect.col1; ++c)
            m_grid[size_t(r) * size_t(m_nx) + size_t(c)].emplace_front(handle, element);
}

void AIInformationGrid::unfile(uint32_t handle, const CellRect& rect, const char* text)
{
    // The rectangle must be the one the element was filed under. A cell without the handle is
    // reported and passed over, so the remaining cells are still cleaned out.
    for (int32_t r = rect.row0; r <= rect.row1; ++r)
        for (int32_t c = rect.col0; c <= rect.col1; ++c) {
            Cell& cell = m_grid[size_t(r) * size_t(m_nx) + size_t(c)];
            auto it = std::find_if(cell.begin(), cell.end(), [handle](const auto& p) { return p.first == handle; });
            if (it == cell.end()) {
                kov2::DebugMessage(kov2::DTAssert, c_informationGridSource, __LINE__,
                                   "removeIt != m_grid[cellId].elements.end()")
                    << text << m_side;
                continue;
            }
            cell.erase(it);
        }
}

void AIInformationGrid::addOrUpdate(uint32_t handle)
{
    Information* info = liveRecord(handle);
    if (info == nullptr)
        return;
    const kov2::Vec3 position = info->getPosition();
    auto it = m_infoMap.find(handle);
    // A record already filed is only moved. Its radius stays as read at first filing, which lets
    // moveTo and erase work out the old cells again.
    if (it != m_infoMap.end()) {
        moveTo(handle, it->second, position.x, position.z);
        return;
    }
    auto* element = AI::checkPointer(new Element{position.x, position.z, radiusOf(*info), false});
    if (element == nullptr)
        return;
    file(handle, element, rectOf(element->x, element->z, element->radius));
    m_infoMap.emplace(handle, element);
}

void AIInformationGrid::moveTo(uint32_t handle, Element* element, float x, float z)
{
    // The old cells are derived from the stored position, so they must be worked out before x and
    // z are overwritten.
    const CellRect before = rectOf(element->x, element->z, element->radius);
    element->x = x;
    element->z = z;
    const CellRect after = rectOf(x, z, element->radius);
    // The new position is stored even when the cells stay the same, since queries test against it.
    // Only the refiling is saved.
    if (before == after)
        return;
    unfile(handle, before, "Internal error, update element, remove part. ");
    file(handle, element, after);
}

void AIInformationGrid::update(uint32_t handle)
{
    Information* info = liveRecord(handle);
    if (info == nullptr)
        return;
    auto it = m_infoMap.find(handle);
    // Unlike addOrUpdate, this never files a new record: an unknown handle is reported and
    // ignored.
    if (it == m_infoMap.end()) {
        kov2::DebugMessage(kov2::DTAssert, c_informationGridSource, __LINE__, "mapIt != m_infoMap.end()")
            << "infoHandle not found in infoMap" << m_side;
        return;
    }
    const kov2::Vec3 position = info->getPosition();
    moveTo(handle, it->second, position.x, position.z);
}

void AIInformationGrid::erase(std::map<uint32_t, Element*>::iterator it)
{
    Element* element = it->second;
    // Must come before the delete, as it reads the element's position and radius and removes the
    // pointers the cells hold.
    unfile(it->first, rectOf(element->x, element->z, element->radius), "Internal error, remove element. ");
    // A query's visited list may still name it only while a query runs,
    // which never removes through this path.
    delete element;
    m_infoMap.erase(it);
}

void AIInformationGrid::remove(uint32_t handle)
{
    auto it = m_infoMap.find(handle);
    if (it == m_infoMap.end()) {
        kov2::DebugMessage(kov2::DTAssert, c_informationGridSource, __LINE__, "mapIt != m_infoMap.end()")
            << handle << " is not a member of grid";
        return;
    }
    erase(it);
}

bool AIInformationGrid::removeIf(uint32_t handle, const AIInformationFilter* filter)
{
    auto it = m_infoMap.find(handle);
    // True means the handle is not in the grid afterwards, so an absent one counts as success.
    // Only a live record the filter refuses gives false; a dead record goes whatever the filter
    // says.
    if (it == m_infoMap.end())
        return true;
    Information* info = liveRecord(handle);
    if (info != nullptr && filter != nullptr && !filter->accept(*info))
        return false;
    erase(it);
    return true;
}

// Runs the filter and test once for each live element in the rectangle, however many of its cells
// hold it. The marks and m_visited belong to the grid, so a filter must neither start another area
// query on the same grid nor add, move or remove its records.
template <class Test>
void AIInformationGrid::visit(const CellRect& rect, std::vector<uint32_t>& out, const AIInformationFilter* filter,
                              Test test)
{
    for (int32_t r = rect.row0; r <= rect.row1; ++r)
        for (int32_t c = rect.col0; c <= rect.col1; ++c)
            for (auto& [handle, element] : m_grid[size_t(r) * size_t(m_nx) + size_t(c)]) {
                if (element->visited)
                    continue;
                // Marked before the record is looked up, so a dead one filed in several cells is
                // warned about once a query. It stays filed.
                element->visited = true;
                m_visited.push_back(element);
                Information* info = liveRecord(handle);
                if (info == nullptr) {
                    warnDead();
                    continue;
                }
                if (accepted(filter, *info) && test(*element, *info))
                    out.push_back(handle);
            }
    // Marks left set would hide these elements from the next query.
    for (Element* element : m_visited)
        element->visited = false;
    m_visited.clear();
}

void AIInformationGrid::collectInRadius(float x, float z, float radius, std::vector<uint32_t>& out,
                                        const AIInformationFilter* filter)
{
    visit(CellRect{column(x - radius), row(z - radius), column(x + radius), row(z + radius)}, out, filter,
          [x, z, radius](const Element& e, const Information&) {
              const float reach = radius + e.radius;
              // Compares squares to avoid a root. Circles that merely touch don't count: radius 10
              // and element radius 2 at distance 12 give 144 > 144, which is false.
              return reach * reach > (x - e.x) * (x - e.x) + (z - e.z) * (z - e.z);
          });
}

void AIInformationGrid::collectInFrustum(const AIFrustum& frustum, std::vector<uint32_t>& out,
                                         const AIInformationFilter* filter)
{
    // The corners' bounds on the ground choose the cells. They need no widening by the radius,
    // because elements are filed in every cell they reach.
    float minX = frustum.corners[0].x, maxX = minX, minZ = frustum.corners[0].z, maxZ = minZ;
    for (const kov2::Vec3& corner : frustum.corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minZ = std::min(minZ, corner.z);
        maxZ = std::max(maxZ, corner.z);
    }
    visit(CellRect{column(minX), row(minZ), column(maxX), row(maxZ)}, out, filter,
          [&frustum](const Element& e, const Information& info) {
              // Read from the record, as the plane test needs the height and the element stores
              // only x and z.
              const kov2::Vec3 p = info.getPosition();
              for (int i = 0; i < 6; ++i) {
                  const kov2::Vec3& n = frustum.normals[i];
                  // The normals point outwards: a sphere lying wholly on the outer side of one
                  // plane is out. One near an edge can pass all six without touching the frustum.
                  if (n.x * p.x + n.y * p.y + n.z * p.z + frustum.offsets[i] > e.radius)
                      return false;
              }
              return true;
          });
}

void AIInformationGrid::collectInBox(float minX, float minZ, float maxX, float maxZ, std::vector<uint32_t>& out,
                                     const AIInformationFilter* filter)
{
    visit(CellRect{column(minX), row(minZ), column(maxX), row(maxZ)}, out, filter,
          [=](const Element& e, const Information&) {
              // Compares the element's bounding square with the box, and touching edges count,
              // unlike in collectInRadius.
              return !(e.x - e.radius > maxX || e.x + e.radius < minX || e.z - e.radius > maxZ ||
                       e.z + e.radius < minZ);
          });
}

void AIInformationGrid::collectAll(std::vector<uint32_t>& out, const AIInformationFilter* accept,
                                   const AIInformationFilter* purge)
{
    // Without filters the handles are copied with no record looked up, so dead ones are returned
    // as well.
    if (accept == nullptr && purge == nullptr) {
        for (const auto& entry : m_infoMap)
            out.push_back(entry.first);
        return;
    }
    for (auto it = m_infoMap.begin(); it != m_infoMap.end();) {
        // Steps on before the entry is handled, because erase invalidates the iterator it is
        // given.
        auto current = it++;
        Information* info = liveRecord(current->first);
        if (info == nullptr) {
            warnDead();
            erase(current);
        } else if (purge != nullptr && purge->accept(*info)) {
            erase(current);
        } else if (accepted(accept, *info)) {
            out.push_back(current->first);
        }
    }
}

size_t AIInformationGrid::cellCountOf(uint32_t handle) const
{
    // Searches every cell instead of using the element's rectangle, so it reports what is really
    // filed; 0 means nowhere.
    size_t count = 0;
    for (const Cell& cell : m_grid)
        count += size_t(std::count_if(cell.begin(), cell.end(), [handle](const auto& p) { return p.first == handle; }));
    return count;
}

AIInformationGrid* AI::informationGrid(int32_t side, bool unit)
{
    // Each side has its unit grid first and the other second: side 1 has indices 2 and 3. The
    // 64-bit index keeps a large side from overflowing. The pointer returned belongs to s_grids
    // and ends with the next create or destroy.
    const int64_t index = int64_t(side) * 2 + (unit ? 0 : 1);
    if (side < 0 || index >= int64_t(s_grids.size()))
        return nullptr;
    return s_grids[size_t(index)].get();
}

void AI::createInformationGrids(int32_t sides, int32_t dimension, float x0, float z0, float sizeX, float sizeZ)
{
    s_grids.clear();
    // The bound is inclusive because side 0 has grids too: 2 sides make 6 grids. The order of
    // creation must match the index in informationGrid.
    for (int32_t side = 0; side <= sides; ++side)
        for (int k = 0; k < 2; ++k)
            s_grids.emplace_back(
                AI::checkPointer(new (std::nothrow) AIInformationGrid(side, dimension, dimension, x0, z0, sizeX, sizeZ)));
}

void AI::destroyInformationGrids() { s_grids.clear(); }

} // namespace tovi::tw
