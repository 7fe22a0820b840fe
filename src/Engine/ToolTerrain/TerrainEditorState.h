// The terrain editor's one state, shared by the folder's files.
#pragma once

#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IHeightMap.h"
#include "Engine/GeomPatchTerrain/ITerrainTemplate.h"
#include "Engine/Io/Input.h"
#include "Engine/Math/Mat4.h"
#include "Engine/ToolTerrain/IRoadMap.h"
#include "Engine/ToolTerrain/TerrainEditor.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/ObjectRef.h"

namespace tovi::kov2::tool {

inline constexpr const char* c_terrainEditorSource = "Engine\\ToolTerrain\\Editor";
inline constexpr const char* c_markerTemplate = "terrainMarker";

struct TerrainEditorState {
    bool enabled = false;
    bool firstUpdatePending = false;
    bool cursorResetPending = false;
    int32_t cameraMode = TerrainEditor::CMMoveCamera;
    int32_t editMode = TerrainEditor::EMPaint;
    bool strafing = true;
    bool forceCameraToGround = false;
    float cameraHeight = 2.0f;
    bool fixToGround = true;
    bool snapToGrid = false;
    float brushStrength = 1.0f;
    float brushLevel = 50.0f;
    float mouseTurnRate = 100.0f;
    float speed = 20.0f;
    float cellSize = 1.0f;
    float tickLength = 0.0f;
    Mat4 cursor = Mat4::identity();
    Mat4 camera = Mat4::identity();
    RefPtr<geom::IHeightMap> brush;
    std::string brushName = "level/brush8";
    // markerWidth x markerWidth slots, made for the brush of that width.
    int32_t markerWidth = 0;
    std::vector<world::ObjectRef> markers;
    std::vector<world::ObjectRef> roadMarkers;
    std::vector<world::ObjectRef> road2Markers;
    std::vector<Vec3> roadPoints;
    std::vector<Vec3> road2Points;
    RefPtr<IRoadMap> roadMap;
    std::string backupName = "teqsave";
    std::string statusText;
    std::string modeText;
    std::string valueText;
    io::PlayerInput input;
    io::GameInput gameInput;
    // Said once per enable: no mouse, a terrain without editing.
    bool mouseMissingReported = false;
    bool uneditableReported = false;
    // The terrain initRoamTerrain built last (the live one until something
    // replaces it), and the ROAM template made for a level of another kind.
    RefPtr<geom::IGeometryInstance> builtTerrain;
    RefPtr<geom::ITerrainTemplate> madeTemplate;
};

TerrainEditorState& terrainEditorState();

// Ground height at a world point; 0 without a terrain.
float groundHeight(float x, float z);
// The brush's width and height in samples; 0 without one.
int32_t brushWidth();
int32_t brushHeight();

// Markers (TerrainEditorMarkers.cpp).
bool createMarkers(int32_t width);
void placeMarkers();
void destroyMarkers();
void addRoadMarker(const Vec3& position);
void addRoad2Marker(const Vec3& position);
void clearRoadMarkers();
void clearRoad2Markers();

// Files (TerrainEditorFiles.cpp): the backup's save skips the name check.
void saveHeightMapAs(const std::string& name);
void rebuildRoamTerrain(const std::string& name);
// The road map "roadMap" made anew over the map levels last set.
void makeRoadMap();

} // namespace tovi::kov2::tool
