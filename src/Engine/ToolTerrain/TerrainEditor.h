/*
 * The terrain editor: reshapes the live terrain's height map while the game
 * runs. A free camera flies over the ground; in edit mode a cursor, shown by
 * a grid of "terrainMarker" objects, marks where the brush (a small height
 * map of weights) lies, and the mouse buttons raise, lower, level or smooth
 * the samples under it. Two road tools record points and a one-bit road map.
 * The map is saved into the level folder, exported as two 8-bit planes, or
 * used to rebuild the terrain as a ROAM terrain.
 *
 * There is one editor for the whole run; its state is static. The console
 * object "TerrainEditor" switches and configures it; the game loop drives it:
 *
 *     TerrainEditor::handleKeys(&readTypedChar);            // once a frame
 *     if (TerrainEditor::isEnabled()) {                      // per input sample
 *         TerrainEditor::update(playerInput, gameInput, tickLength);
 *         camera->setAbsoluteMatrix(TerrainEditor::getCameraMatrix());
 *     }
 *
 * Only a terrain that answers geom::IHeightMapFile (the ROAM terrain) can be
 * edited; on any other the camera, cursor and markers work and the buttons
 * change nothing. Main thread only.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/ObjectRef.h"

namespace tovi::kov2::io {
class GameInput;
class PlayerInput;
} // namespace tovi::kov2::io

namespace tovi::kov2::geom {
class IHeightMap;
}

namespace tovi::kov2::tool {

class IRoadMap;

class TerrainEditor {
public:
    enum EditMode : int32_t { EMPaint = 0, EMLevel = 1, EMRoad = 2, EMRoad2 = 3, EMSmooth = 4 };
    enum CameraMode : int32_t { CMMoveCamera = 0, CMEdit = 1 };

    // ---- the game loop ----
    // One input sample; nothing while disabled.
    static void update(const io::PlayerInput& input, const io::GameInput& gameInput, float tickLength);
    // The keys of one frame: one character from the reader (0 when none),
    // read only while enabled.
    static void handleKeys(char (*readTypedChar)());
    static bool isEnabled();
    static const Mat4& getCameraMatrix();
    // "MoveCamera" or "Edit"; the edit mode's name; the strength or level of Paint and Level.
    static const std::string& getStatusText();
    static const std::string& getModeText();
    static const std::string& getValueText();

    // ---- the console ----
    static void enable();
    static void disable();
    static bool isStrafing();
    static void setStrafing(bool strafing);
    static void setForceCameraToGround(bool force);
    static void setCameraHeight(float height);
    static bool getFixToGround();
    static void setFixToGround(bool fix);
    static void setSnapToGrid(bool snap);
    static void setBrushStrength(float strength);
    static void setBrushLevel(float level);
    // 0 Paint, 1 Level, 2 Road, 3 Smooth; Road2 only through the '1' key.
    static void setEditMode(int32_t mode);
    // The height map name + ".raw" as the brush; false (the brush as before)
    // when it does not load, is not square or is larger than the terrain.
    static bool loadNewBrush(const std::string& name);
    // Loads "brush1", "brush2", ... until one is missing; how many loaded.
    static float getNoBrushes();
    // Plain file names in the level folder (names with separators are refused).
    static void saveHeightMap(const std::string& name);
    static void exportHeightMap(const std::string& name);
    static void initRoamTerrain(const std::string& name);
    static bool saveRoadMap();
    static void clearRoadMap();
    // Drops the Road2 markers within the square root of 2 of the last one kept.
    static void optimizeRoad2Markers();

    // ---- state, for the frame and tests ----
    static int32_t getCameraMode();
    static int32_t getEditMode();
    static float getBrushStrength();
    static float getBrushLevel();
    static float getCameraHeight();
    static bool getSnapToGrid();
    static const Mat4& getCursorMatrix();
    static void setCursorMatrix(const Mat4& cursor);
    static void setCameraMatrix(const Mat4& camera);
    // The current brush; null or empty when none is loaded.
    static geom::IHeightMap* getBrush();
    static const std::string& getBrushName();
    // Width x width marker slots, row-major; unset where the brush sample is 0.
    static const std::vector<world::ObjectRef>& getMarkers();
    static const std::vector<world::ObjectRef>& getRoadMarkers();
    static const std::vector<world::ObjectRef>& getRoad2Markers();
    static const std::vector<Vec3>& getRoadPoints();
    static const std::vector<Vec3>& getRoad2Points();
    // Null until the first enable (or without the road map's class).
    static IRoadMap* getRoadMap();
    // Back to the state of program start, every held object released
    // (markers are not removed: the world goes with them). Module shutdown.
    static void reset();
};

} // namespace tovi::kov2::tool
