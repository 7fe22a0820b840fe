/*
 * Runs the terrain editor's per-sample step, its keys and its console settings, all on one static
 * state object that the helpers fetch for themselves instead of passing it around. An update
 * stores the input in that state, derives the speed, then moves either the camera or the cursor.
 * In edit mode the cursor position becomes the corner of the brush, and the handler of the current
 * mode changes the height map or records road points according to the mouse buttons. Enabling must
 * come first: it arms a first update that saves a backup of the height map before an edit can
 * happen and takes over the game's camera.
 */
#include "Engine/ToolTerrain/TerrainEditor.h"

#include <cmath>
#include <cstdio>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Io/InputDevice.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/ToolTerrain/TerrainEditorState.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2::tool {

// The object is never replaced, only assigned to, so a reference taken from here stays valid
// across reset and simply shows the new values.
TerrainEditorState& terrainEditorState()
{
    static TerrainEditorState state;
    return state;
}

namespace {

// A brush of this many samples lies this far before the camera when the
// cursor is placed.
constexpr float c_cursorDistance = 150.0f;
// Walking and flying exclude each other, while running multiplies either: 2 or 20 units per unit
// of tickLength, 20 or 200 with the run key.
constexpr float c_walkSpeed = 2.0f;
constexpr float c_flySpeed = 20.0f;
constexpr float c_runFactor = 10.0f;

float snapToCellCentre(float value) { return std::floor(value) + 0.5f; }

// Dropping y before normalizing keeps the cursor's ground speed the same whether the camera looks
// ahead or steeply down.
Vec3 horizontal(const Vec3& v)
{
    Vec3 flat(v.x, 0.0f, v.z);
    flat.normalize();
    return flat;
}

// Row 3 of a matrix holds the position; the movement code uses rows 0, 1 and 2 as the sideways, up
// and forward axes.
Vec3 position(const Mat4& m) { return m.getTranslation(); }
void setPosition(Mat4& m, const Vec3& p) { m.setRow(3, p); }

// The cursor, an identity matrix this far before the camera.
void placeCursorBeforeCamera()
{
    Mat4 cursor = Mat4::identity();
    setPosition(cursor, position(terrainEditorState().camera) + terrainEditorState().camera.getRow(2) * c_cursorDistance);
    terrainEditorState().cursor = cursor;
}

// floor(log2(size)) of the level's world size; 0 for none.
int32_t mapLevelOfWorld()
{
    // Only the x size is read, and enable uses the result for both axes. 1024 gives 10 and 1000
    // gives 9, since 1000 lies between 512 and 1024. A size that is not finite or is below 1
    // counts as 0, which skips the loop and gives 0.
    world::IGameSetup* setup = world::getGameSetup();
    const float size = setup != nullptr ? setup->getWorldSize().x : 0.0f;
    // The cap is the largest float below 2^31, so the result never exceeds 30. The 64-bit type
    // lets the loop compare with 2^31 without overflow.
    const int64_t whole = std::isfinite(size) && size >= 1.0f ? int64_t(std::min(size, 2147483520.0f)) : 0;
    int32_t n = 0;
    while (whole >= (int64_t(2) << n))
        ++n;
    return n;
}

// Null without a device manager or when the device does not answer the interface; buttonDown takes
// that null as no button pressed.
io::IAnalogInputDevice* mouse()
{
    if (io::inputDeviceManager == nullptr)
        return nullptr;
    return queryInterfaceAs<io::IAnalogInputDevice>(io::inputDeviceManager->getDevice(io::IDFMouse));
}

bool buttonDown(io::IAnalogInputDevice* device, uint32_t button)
{
    return device != nullptr && device->isButtonDown(button);
}

// Turns first and moves afterwards, so throttle and strafing follow the axes as they stand after
// this sample's rotation.
void moveCamera()
{
    TerrainEditorState& s = terrainEditorState();
    const float dt = s.tickLength;
    const float yaw = s.input.getInput(io::PIYaw);
    const float mx = s.input.getInput(io::PIMouseLookX);
    const float my = s.input.getInput(io::PIMouseLookY);
    Mat4& camera = s.camera;
    // The yaw input has two meanings: without strafing it rolls the camera about its forward axis,
    // with strafing it slides it sideways further down. Here speed counts as degrees: speed 20, dt
    // 0.05 and yaw 1 roll by one degree.
    if (yaw != 0.0f && !s.strafing)
        camera.rotateAroundAxis(camera.getRow(2), -(s.speed * dt * yaw) * c_degToRad);
    if (mx != 0.0f)
        camera.rotateAroundAxis(camera.getRow(1), s.mouseTurnRate * dt * mx * c_degToRad);
    if (my != 0.0f)
        camera.rotateAroundAxis(camera.getRow(0), s.mouseTurnRate * dt * my * c_degToRad);
    const float throttle = s.input.getInput(io::PIThrottle);
    if (throttle != 0.0f)
        setPosition(camera, position(camera) + camera.getRow(2) * (throttle * s.speed * dt));
    if (!s.strafing)
        return;
    if (yaw != 0.0f)
        setPosition(camera, position(camera) + camera.getRow(0) * (s.speed * dt * yaw));
    // Strafing keeps the camera level: no roll builds up.
    camera.removeRoll();
}

// The mouse-look inputs that turn the camera in the other mode push the cursor here, along the
// camera's forward and sideways axes flattened to the ground.
void moveCursor()
{
    TerrainEditorState& s = terrainEditorState();
    const float step = s.speed * s.tickLength;
    const float a = s.input.getInput(io::PIMouseLookX);
    const float b = -s.input.getInput(io::PIMouseLookY);
    Vec3 p = position(s.cursor);
    if (b != 0.0f)
        p += horizontal(s.camera.getRow(2)) * (step * b);
    if (a != 0.0f)
        p += horizontal(s.camera.getRow(0)) * (step * a);
    const float throttle = s.input.getInput(io::PIThrottle);
    if (throttle != 0.0f) {
        // After normalizing, only the sign of the camera's up axis is left, so throttle moves the
        // cursor the opposite way when the camera hangs upside down.
        Vec3 vertical(0.0f, s.camera.m[1][1], 0.0f);
        vertical.normalize();
        p += vertical * (throttle * step);
    }
    // Comes last because the height depends on the final x and z; it overrides the vertical
    // throttle step.
    if (s.fixToGround)
        p.y = groundHeight(p.x, p.z);
    setPosition(s.cursor, p);
}

// The centre of the brush whose corner lies at (x, z).
Vec3 brushCentre(float x, float z)
{
    // The span is one cell less than the sample count: 5 samples with cells of 2 units span 8, so
    // the centre lies 4 from the corner.
    const float cs = terrainEditorState().cellSize;
    return Vec3(x + float(brushWidth() - 1) * cs * 0.5f, 0.0f, z + float(brushHeight() - 1) * cs * 0.5f);
}

// Works once per update for as long as a button is held, without regard to tickLength. Smoothing
// takes the strength as it is, while painting divides it by 256, so a strength of 128 scales the
// brush by 0.5.
void paintOrSmooth(geom::IHeightMapFile& e, io::IAnalogInputDevice* device, float x, float z, bool smooth)
{
    TerrainEditorState& s = terrainEditorState();
    geom::IHeightMap* brush = s.brush.get();
    if (smooth) {
        if (buttonDown(device, 1))
            e.smoothBrush(x, z, brush, s.brushStrength);
        return;
    }
    if (buttonDown(device, 1))
        e.addBrushScaled(x, z, brush, s.brushStrength / 256.0f);
    if (buttonDown(device, 2))
        e.subtractBrushScaled(x, z, brush, s.brushStrength / 256.0f);
}

// Button 1 pulls the samples toward brushLevel and button 2 picks a new level from the ground.
// With both down, the pull still uses the old level.
void level(geom::IHeightMapFile& e, io::IAnalogInputDevice* device, float x, float z)
{
    TerrainEditorState& s = terrainEditorState();
    if (buttonDown(device, 1))
        e.lerpBrush(x, z, s.brush.get(), s.brushLevel);
    if (buttonDown(device, 2)) {
        // The sample under the brush's middle (rounded toward its corner).
        const float cs = s.cellSize;
        // Integer division picks a real sample where the exact middle would fall between two: for
        // a width of 4 it is sample 1, not 1.5.
        s.brushLevel = groundHeight(x + float((brushWidth() - 1) / 2) * cs, z + float((brushHeight() - 1) / 2) * cs);
    }
}

// Button 2 records a point in each update while it is held, and button 1 then levels the ground at
// every recorded point, each toward its own height.
void road(geom::IHeightMapFile& e, io::IAnalogInputDevice* device, float x, float z)
{
    TerrainEditorState& s = terrainEditorState();
    if (s.gameInput.isActive(io::GIEscape)) {
        s.roadPoints.clear();
        clearRoadMarkers();
    }
    if (buttonDown(device, 2)) {
        Vec3 c = brushCentre(x, z);
        c.y = groundHeight(c.x, c.z);
        s.brushLevel = c.y;
        // Stores the brush's corner with the height of its centre: lerpBrush wants the corner as
        // its position, and y is the level it pulls toward.
        s.roadPoints.emplace_back(x, c.y, z);
        addRoadMarker(c);
    }
    if (buttonDown(device, 1))
        for (const Vec3& p : s.roadPoints)
            e.lerpBrush(p.x, p.z, s.brush.get(), p.y);
}

// Takes no height map because it shapes no ground: it records points, sets markers and marks one
// cell per update in the road map.
void road2(io::IAnalogInputDevice* device, float x, float z)
{
    TerrainEditorState& s = terrainEditorState();
    if (s.gameInput.isActive(io::GIEscape)) {
        s.road2Points.clear();
        clearRoadMarkers();
    }
    if (!buttonDown(device, 2))
        return;
    const Vec3 c = brushCentre(x, z);
    const float h = groundHeight(c.x, c.z);
    s.brushLevel = h;
    if (s.roadMap.get() != nullptr && s.roadMap->exists()) {
        // Blocks must have memory of their own before a pixel is written, so this has to stay
        // ahead of setPixel.
        s.roadMap->unshareAll();
        // The map ignores a cell outside it.
        s.roadMap->setPixel(truncateToInt32(x), truncateToInt32(z), 1);
    }
    s.road2Points.emplace_back(x, h, z);
    addRoad2Marker(Vec3(x, h, z));
}

// The edit step of edit mode: the brush at the cursor, snapped when asked;
// the cursor keeps its own position.
void editStep(io::IAnalogInputDevice* device)
{
    TerrainEditorState& s = terrainEditorState();
    const Vec3 kept = position(s.cursor);
    float x = kept.x;
    float z = kept.z;
    // With cells of 2 units, x = 7.3 becomes 3.65 cells, snaps to 3.5 and goes back to 7.
    if (s.snapToGrid) {
        x = snapToCellCentre(x / s.cellSize) * s.cellSize;
        z = snapToCellCentre(z / s.cellSize) * s.cellSize;
    }
    // The snapped position sits in the shared cursor only while the markers and the mode handler
    // run.
    setPosition(s.cursor, Vec3(x, kept.y, z));
    placeMarkers();
    auto* e = queryInterfaceAs<geom::IHeightMapFile>(geom::terrainBase);
    // The flag keeps this warning from repeating with every input sample; enable clears it.
    if (e == nullptr && !s.uneditableReported) {
        s.uneditableReported = true;
        DebugMessage(DTWarning, c_terrainEditorSource, __LINE__)
            << "The live terrain cannot be edited; rebuild it with TerrainEditor.initRoamTerrain <height map>";
    }
    // Without a mouse no button is down; the escape key still clears the roads.
    if (e != nullptr) {
        switch (s.editMode) {
        case TerrainEditor::EMPaint: paintOrSmooth(*e, device, x, z, false); break;
        case TerrainEditor::EMLevel: level(*e, device, x, z); break;
        case TerrainEditor::EMRoad: road(*e, device, x, z); break;
        case TerrainEditor::EMRoad2: road2(device, x, z); break;
        case TerrainEditor::EMSmooth: paintOrSmooth(*e, device, x, z, true); break;
        default: break;
        }
    }
    // Without this, small mouse movements would be lost to snapping each time and the cursor could
    // stick in its cell.
    setPosition(s.cursor, kept);
}

const char* modeName(int32_t mode)
{
    switch (mode) {
    case TerrainEditor::EMPaint: return "Paint Mode";
    case TerrainEditor::EMLevel: return "Level Mode";
    case TerrainEditor::EMRoad: return "Road Mode";
    case TerrainEditor::EMRoad2: return "Road2 Mode";
    case TerrainEditor::EMSmooth: return "Smooth Mode";
    default: return "Invalid Mode";
    }
}

std::string printed(float value)
{
    // Large enough for any float: the longest finite one prints as a sign, 39 digits, a point and
    // 6 decimals, 47 characters in all.
    char text[64];
    std::snprintf(text, sizeof(text), "%f", double(value));
    return text;
}

// '1' steps through the modes; leaving a road mode clears its markers.
void nextEditMode()
{
    // The order is Paint, Level, Road, Road2, Smooth and back to Paint. It differs from the
    // console's numbering, which cannot select Road2.
    TerrainEditorState& s = terrainEditorState();
    switch (s.editMode) {
    case TerrainEditor::EMPaint: s.editMode = TerrainEditor::EMLevel; break;
    case TerrainEditor::EMLevel: s.editMode = TerrainEditor::EMRoad; break;
    case TerrainEditor::EMRoad:
        clearRoadMarkers();
        s.editMode = TerrainEditor::EMRoad2;
        break;
    case TerrainEditor::EMRoad2:
        TerrainEditor::optimizeRoad2Markers();
        clearRoadMarkers();
        s.editMode = TerrainEditor::EMSmooth;
        break;
    default: s.editMode = TerrainEditor::EMPaint; break;
    }
}

// A value from a console line that every later step computes with.
bool finiteSetting(float value, const char* name)
{
    // Callers store the value only on true. A NaN or infinity let in here would spread into camera
    // positions or terrain heights.
    if (std::isfinite(value))
        return true;
    DebugMessage(DTWarning, c_terrainEditorSource, __LINE__) << "TerrainEditor." << name << ": " << value
                                                              << " is no number; the value stays";
    return false;
}

} // namespace

float groundHeight(float x, float z) { return geom::terrainBase != nullptr ? geom::terrainBase->getHeight(x, z) : 0.0f; }

// 0 means that no brush is loaded; update relies on this to decide whether to load one.
int32_t brushWidth()
{
    geom::IHeightMap* brush = terrainEditorState().brush.get();
    return brush != nullptr ? brush->getWidth() : 0;
}

int32_t brushHeight()
{
    geom::IHeightMap* brush = terrainEditorState().brush.get();
    return brush != nullptr ? brush->getHeight() : 0;
}

// ---- the game loop ----

void TerrainEditor::update(const io::PlayerInput& input, const io::GameInput& gameInput, float tickLength)
{
    TerrainEditorState& s = terrainEditorState();
    if (!s.enabled)
        return;
    // A terrain without samples (the null terrain) leaves the cell as it was.
    const float spacing = geom::terrainBase != nullptr ? geom::terrainBase->getSampleSpacing() : 0.0f;
    // The comparison also guards later divisions by cellSize in editStep, which need a positive
    // value.
    if (std::isfinite(spacing) && spacing > 0.0f)
        s.cellSize = spacing;
    // Saving comes before any editing, so the 'u' key can bring back the terrain as it was when
    // the editor was switched on. Taking the game camera's matrix lets the view start from where
    // the player was looking.
    if (s.firstUpdatePending) {
        DebugMessage(DTDebug, c_terrainEditorSource, __LINE__) << "save current map";
        saveHeightMapAs(s.backupName);
        world::IObject* camera = world::objectManager != nullptr ? world::objectManager->getCamera() : nullptr;
        if (camera != nullptr)
            s.camera = camera->getAbsoluteMatrix();
    }
    // The brush is loaded here, not in enable, which also covers the first update after disable
    // has dropped it. Without a brush the editor switches itself off.
    if (brushWidth() == 0 && !loadNewBrush(s.brushName)) {
        DebugMessage(DTDebug, c_terrainEditorSource, __LINE__) << "Failed to load default brush";
        s.enabled = false;
        return;
    }
    // Copied into the state because the movement and edit helpers read their input, tick length
    // and speed from there; these lines must precede them.
    s.input = input;
    s.gameInput = gameInput;
    s.tickLength = tickLength;
    io::IAnalogInputDevice* device = mouse();
    if (device == nullptr && !s.mouseMissingReported) {
        s.mouseMissingReported = true;
        DebugMessage(DTError, c_terrainEditorSource, __LINE__) << "Failed to get mouse device";
    }
    s.speed = input.isActive(io::PIWalk) ? c_walkSpeed : c_flySpeed;
    if (input.isActive(io::PIRun))
        s.speed *= c_runFactor;
    if (s.cameraMode == CMMoveCamera) {
        moveCamera();
        s.statusText = "MoveCamera";
    } else if (s.cameraMode == CMEdit) {
        moveCursor();
        s.statusText = "Edit";
        editStep(device);
    }
    // Done after the movement, so the height belongs to the camera's new x and z.
    if (s.forceCameraToGround) {
        Vec3 p = position(s.camera);
        p.y = groundHeight(p.x, p.z) + s.cameraHeight;
        setPosition(s.camera, p);
    }
    s.firstUpdatePending = false;
}

void TerrainEditor::handleKeys(char (*readTypedChar)())
{
    TerrainEditorState& s = terrainEditorState();
    if (!s.enabled)
        return;
    // Read once per call and only past the enabled check, so typed characters are left to others
    // while the editor is off.
    const char key = readTypedChar != nullptr ? readTypedChar() : 0;
    switch (key) {
    case ' ':
        if (s.cameraMode == CMMoveCamera) {
            s.cameraMode = CMEdit;
            // The cursor jumps before the camera only after an enable or a new brush. Otherwise,
            // returning to edit mode finds it where it was left; 'B' fetches it on demand.
            if (s.cursorResetPending) {
                placeCursorBeforeCamera();
                s.cursorResetPending = false;
            }
        } else {
            s.cameraMode = CMMoveCamera;
        }
        break;
    case 'B':
    case 'b':
        if (s.cameraMode == CMEdit)
            placeCursorBeforeCamera();
        break;
    // Capital 'U' overwrites the backup written by the first update, so a later 'u' returns to
    // this newer state.
    case 'U': saveHeightMapAs(s.backupName); break;
    case 'u': rebuildRoamTerrain(s.backupName); break;
    case '1': nextEditMode(); break;
    default: break;
    }
    // Set after the key is handled, so the texts already show a mode change made in this call.
    s.modeText = modeName(s.editMode);
    if (s.editMode == EMPaint)
        s.valueText = printed(s.brushStrength);
    else if (s.editMode == EMLevel)
        s.valueText = printed(s.brushLevel);
    else
        s.valueText.clear();
}

bool TerrainEditor::isEnabled() { return terrainEditorState().enabled; }
const Mat4& TerrainEditor::getCameraMatrix() { return terrainEditorState().camera; }
const std::string& TerrainEditor::getStatusText() { return terrainEditorState().statusText; }
const std::string& TerrainEditor::getModeText() { return terrainEditorState().modeText; }
const std::string& TerrainEditor::getValueText() { return terrainEditorState().valueText; }

// ---- the console ----

void TerrainEditor::enable()
{
    TerrainEditorState& s = terrainEditorState();
    // Must read enabled before the next line sets it. Enabling an editor that is already on thus
    // makes no new backup over the old one.
    s.firstUpdatePending = !s.enabled;
    s.enabled = true;
    s.cursorResetPending = true;
    s.mouseMissingReported = false;
    s.uneditableReported = false;
    DebugMessage(DTDebug, c_terrainEditorSource, __LINE__) << "Terrain editor Enable()";
    const int32_t n = mapLevelOfWorld();
    if (s.roadMap.get() == nullptr)
        makeRoadMap();
    if (s.roadMap.get() == nullptr)
        return;
    // The levels have to be set before create, which sizes the map from them. A map that already
    // exists is kept, with the cells marked in it.
    s.roadMap->setMapLevels(n, 0, n);
    if (!s.roadMap->exists())
        s.roadMap->create("roadMap", 0, 0, 6);
}

// The markers go before the brush they were laid out for. brushName stays, so the next enabled
// update loads the same brush again; settings and the road map stay too.
void TerrainEditor::disable()
{
    TerrainEditorState& s = terrainEditorState();
    clearRoadMarkers();
    destroyMarkers();
    s.brush.reset();
    s.enabled = false;
}

bool TerrainEditor::isStrafing() { return terrainEditorState().strafing; }
void TerrainEditor::setStrafing(bool strafing) { terrainEditorState().strafing = strafing; }
void TerrainEditor::setForceCameraToGround(bool force) { terrainEditorState().forceCameraToGround = force; }
void TerrainEditor::setCameraHeight(float height)
{
    if (finiteSetting(height, "setCameraHeight"))
        terrainEditorState().cameraHeight = height;
}
bool TerrainEditor::getFixToGround() { return terrainEditorState().fixToGround; }
void TerrainEditor::setFixToGround(bool fix) { terrainEditorState().fixToGround = fix; }
void TerrainEditor::setSnapToGrid(bool snap) { terrainEditorState().snapToGrid = snap; }
void TerrainEditor::setBrushStrength(float strength)
{
    if (finiteSetting(strength, "setBrushStrength"))
        terrainEditorState().brushStrength = strength;
}
void TerrainEditor::setBrushLevel(float level)
{
    if (finiteSetting(level, "setBrushLevel"))
        terrainEditorState().brushLevel = level;
}

void TerrainEditor::setEditMode(int32_t mode)
{
    // The console's numbers: Smooth is 3, Road2 has none.
    static const int32_t modes[] = {EMPaint, EMLevel, EMRoad, EMSmooth};
    // The range check guards the table lookup below, and a refused number leaves the current mode
    // in place.
    if (mode < 0 || mode > 3) {
        DebugMessage(DTWarning, c_terrainEditorSource, __LINE__) << "Invalid TerrainEditor Mode";
        return;
    }
    terrainEditorState().editMode = modes[mode];
}

// ---- state ----

int32_t TerrainEditor::getCameraMode() { return terrainEditorState().cameraMode; }
int32_t TerrainEditor::getEditMode() { return terrainEditorState().editMode; }
float TerrainEditor::getBrushStrength() { return terrainEditorState().brushStrength; }
float TerrainEditor::getBrushLevel() { return terrainEditorState().brushLevel; }
float TerrainEditor::getCameraHeight() { return terrainEditorState().cameraHeight; }
bool TerrainEditor::getSnapToGrid() { return terrainEditorState().snapToGrid; }
const Mat4& TerrainEditor::getCursorMatrix() { return terrainEditorState().cursor; }
void TerrainEditor::setCursorMatrix(const Mat4& cursor) { terrainEditorState().cursor = cursor; }
void TerrainEditor::setCameraMatrix(const Mat4& camera) { terrainEditorState().camera = camera; }
// The state keeps ownership. Loading another brush, disable and reset drop its hold on this one,
// so do not store the pointer.
geom::IHeightMap* TerrainEditor::getBrush() { return terrainEditorState().brush.get(); }
const std::string& TerrainEditor::getBrushName() { return terrainEditorState().brushName; }
const std::vector<world::ObjectRef>& TerrainEditor::getMarkers() { return terrainEditorState().markers; }
const std::vector<world::ObjectRef>& TerrainEditor::getRoadMarkers() { return terrainEditorState().roadMarkers; }
const std::vector<world::ObjectRef>& TerrainEditor::getRoad2Markers() { return terrainEditorState().road2Markers; }
const std::vector<Vec3>& TerrainEditor::getRoadPoints() { return terrainEditorState().roadPoints; }
const std::vector<Vec3>& TerrainEditor::getRoad2Points() { return terrainEditorState().road2Points; }
IRoadMap* TerrainEditor::getRoadMap() { return terrainEditorState().roadMap.get(); }

// Assigns into the same object, so references handed out by the getters remain valid and show the
// starting values.
void TerrainEditor::reset() { terrainEditorState() = TerrainEditorState(); }

} // namespace tovi::kov2::tool
