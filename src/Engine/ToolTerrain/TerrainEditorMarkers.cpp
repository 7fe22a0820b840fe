// The marker objects: a grid over the brush's non-zero samples that follows
// the cursor, and one marker per recorded road point. They are plain world
// objects, held by reference only, so the world may delete them at any time.
#include "Engine/Core/DebugMessage.h"
#include "Engine/ToolTerrain/TerrainEditorState.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2::tool {

namespace {

// Keeps two kinds of marker in the shared editor state: a square grid of slots over the brush, and
// two growing lists for the road points. createMarkers fills the grid at a parking position,
// placeMarkers then moves it to the cursor, and destroyMarkers empties it. The template is looked
// up anew for each grid or road marker, so without a template manager nothing is made.
world::IObjectTemplate* markerTemplate()
{
    return world::objectTemplateManager != nullptr ? world::objectTemplateManager->getTemplateByName(c_markerTemplate)
                                                   : nullptr;
}

// Made at the matrix and put into the world; null when none could be made.
world::IObject* makeMarker(world::IObjectTemplate* from, const Mat4& matrix)
{
    world::IObject* marker = from != nullptr ? from->createObject() : nullptr;
    if (marker == nullptr)
        return nullptr;
    marker->setAbsoluteMatrix(matrix);
    marker->init();
    return marker;
}

void removeAll(std::vector<world::ObjectRef>& markers)
{
    for (const world::ObjectRef& marker : markers)
        if (world::IObject* object = marker.get())
            object->removeFromWorld();
    markers.clear();
}

// The marker takes its orientation from the shared cursor matrix, and the cursor itself stays at
// the position afterwards.
void addMarker(std::vector<world::ObjectRef>& list, const Vec3& position)
{
    world::IObjectTemplate* from = markerTemplate();
    if (from == nullptr)
        return;
    TerrainEditorState& s = terrainEditorState();
    s.cursor.setRow(3, position);
    if (world::IObject* marker = makeMarker(from, s.cursor))
        list.emplace_back(marker);
}

} // namespace

bool createMarkers(int32_t width)
{
    world::IObjectTemplate* from = markerTemplate();
    // Leaving here keeps the previous grid and its width untouched.
    if (from == nullptr) {
        DebugMessage(DTError, c_terrainEditorSource, __LINE__) << "terrainMarker.con Template not found";
        return false;
    }
    TerrainEditorState& s = terrainEditorState();
    geom::IHeightMap* brush = s.brush.get();
    s.markerWidth = width;
    // Overwriting the slots drops the old references but leaves their objects in the world, so
    // destroyMarkers has to run before a new grid is made.
    s.markers.assign(size_t(width) * size_t(width), world::ObjectRef());
    Mat4 parked = Mat4::identity();
    parked.setRow(3, Vec3(2048.0f, 100.0f, 2048.0f));
    // Slots run row by row: at width 8, row 2 and column 3 give slot 19. A zero sample leaves its
    // slot empty, which placeMarkers skips.
    for (int32_t i = 0; i < width; ++i)
        for (int32_t j = 0; j < width; ++j)
            if (brush != nullptr && brush->getSample(j, i) > 0)
                s.markers[size_t(i) * size_t(width) + size_t(j)] = makeMarker(from, parked);
    return true;
}

void placeMarkers()
{
    TerrainEditorState& s = terrainEditorState();
    const Vec3 cursor = s.cursor.getTranslation();
    const float cs = s.cellSize;
    for (int32_t i = 0; i < s.markerWidth; ++i) {
        const float z = cursor.z - cs * 0.5f + float(i) * cs;
        for (int32_t j = 0; j < s.markerWidth; ++j) {
            world::IObject* marker = s.markers[size_t(i) * size_t(s.markerWidth) + size_t(j)].get();
            if (marker == nullptr)
                continue;
            // With a cell size of 2 and the cursor at x 10, columns 0, 1 and 2 land at 9, 11 and
            // 13.
            const float x = cursor.x - cs * 0.5f + float(j) * cs;
            marker->setAbsolutePosition(Vec3(x, groundHeight(x, z), z));
        }
    }
}

void destroyMarkers()
{
    TerrainEditorState& s = terrainEditorState();
    removeAll(s.markers);
    // A width of 0 keeps placeMarkers from indexing the emptied list.
    s.markerWidth = 0;
}

void addRoadMarker(const Vec3& position) { addMarker(terrainEditorState().roadMarkers, position); }
void addRoad2Marker(const Vec3& position) { addMarker(terrainEditorState().road2Markers, position); }
void clearRoadMarkers() { removeAll(terrainEditorState().roadMarkers); }
void clearRoad2Markers() { removeAll(terrainEditorState().road2Markers); }

void TerrainEditor::optimizeRoad2Markers()
{
    std::vector<world::ObjectRef>& list = terrainEditorState().road2Markers;
    Vec3 previous;
    for (size_t i = 0; i < list.size();) {
        world::IObject* marker = list[i].get();
        // A marker that is gone ends the pass, leaving the rest of the list as it is.
        if (marker == nullptr)
            break;
        const Vec3 p = marker->getAbsolutePosition();
        // The distance is squared and measured from the last kept marker: after one kept at x 10,
        // one at 11 goes (1) and one at 12 stays (4).
        if ((p - previous).lengthSquared() <= 2.0f) {
            marker->removeFromWorld();
            // Erasing shifts the next marker into this index, so i must not advance.
            list.erase(list.begin() + ptrdiff_t(i));
        } else {
            previous = p;
            ++i;
        }
    }
    DebugMessage(DTDebug, c_terrainEditorSource, __LINE__) << "Done optimizing roadMarkers";
}

} // namespace tovi::kov2::tool
