// The terrain editor from arbitrary bytes: brushes come as files and its
// commands as console lines. Each input is the layout of the ROAM terrain
// target (RoamTerrainInput.h): the lines, then the bytes of the brush, which
// is every brush the editor may load ("lvl/b", "brush1", "level/brush8").
// The editor works on a 64 x 64 ROAM terrain in a template test world with
// a mouse whose buttons the lines hold. No line may make it read or write
// past a height map, and the map keeps its side. Brushes are cut to 32 x 32
// samples, a marker object each.
//
//   "<command> <argument>"          a TerrainEditor command, its argument as
//                                   the console hands it on (text, a float
//                                   or an int from the text, a bool from 0/1)
//   "#u <buttons> <mx> <my> <t> <yaw> <walk> <run> <escape>"
//                                   one update with those inputs
//   "#k <characters>"               one frame's keys for each character
//   "#c <x> <y> <z>", "#m <x> <y> <z>"   the cursor, the camera
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "AITools/RoadMap.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IHeightMap.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomBase/HeightMap.h"
#include "Engine/GeomRoamTerrain/RoamTerrainTemplate.h"
#include "Engine/Io/Input.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/ToolTerrain/TerrainEditor.h"
#include "FuzzSupport.h"
#include "RoamTerrainInput.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "tests/Engine/WorldObjTemplBase/TemplateTestWorld.h"
#include "tests/support/TerrainEditorDoubles.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using tool::TerrainEditor;

namespace {

constexpr int c_side = 64;
constexpr size_t c_maxLines = 200;
constexpr size_t c_maxBrushBytes = 2 * 32 * 32;

using halvo::fuzz::require;

// Refused names and brushes are expected here, by the thousand; shown with
// HALVO_FUZZ_VERBOSE set.
using halvo::fuzz::quiet;

void shown(int type, const std::string&, const std::string&, int, const std::string&, const std::string& text,
           const std::string&)
{
    std::fprintf(stderr, "%d %s\n", type, text.c_str());
}

class EditorFuzzModule : public Module {
public:
    EditorFuzzModule() : Module("TerrainEditorFuzz") {}
    void getClasses(std::vector<ClassInfo>& classes) override
    {
        addClasses<geom::HeightMap, tovi::tw::RoadMap>(classes);
    }
};

// The world, the marker template and the stand-ins, for the whole run.
void startOnce()
{
    static bool done = [] {
        // Kept to the end of the process: the world's teardown would meet
        // statics that exit has already destroyed.
        static auto* world = new halvo::test::TemplateTestWorld({new EditorFuzzModule()});
        (void)world;
        require(halvo::test::TemplateTestWorld::simple("terrainMarker") != nullptr, "marker template");
        static halvo::test::TerrainEditorLevel level("lvl/", float(c_side));
        world::setGameSetup(&level);
        static halvo::test::MouseDevices devices;
        devices.addRef(); // a static: never released
        io::inputDeviceManager = &devices;
        return true;
    }();
    (void)done;
}

halvo::test::MouseDevices& devices() { return *static_cast<halvo::test::MouseDevices*>(io::inputDeviceManager); }

float number(std::istringstream& in)
{
    std::string word;
    in >> word;
    return std::strtof(word.c_str(), nullptr);
}

void setInput(io::PlayerInput& input, int channel, float value)
{
    input.setInputBit(uint32_t(channel), true);
    input.setInput(channel, value);
}

char g_key = 0;
char typed()
{
    const char key = g_key;
    g_key = 0;
    return key;
}

void runTestLine(const std::string& line)
{
    std::istringstream in(line.substr(2));
    const char kind = line[1];
    if (kind == 'u') {
        const float buttons = number(in);
        io::PlayerInput input;
        for (int channel : {io::PIMouseLookX, io::PIMouseLookY, io::PIThrottle, io::PIYaw, io::PIWalk, io::PIRun})
            setInput(input, channel, number(in));
        io::GameInput gameInput;
        gameInput.setInputBit(io::GIEscape, true);
        gameInput.setInput(io::GIEscape, number(in));
        devices().mouse.held = std::isfinite(buttons) ? uint32_t(int(buttons) & 3) : 0;
        TerrainEditor::update(input, gameInput, 1.0f / 30.0f);
    } else if (kind == 'k') {
        // The characters after the one space that follows "#k".
        const std::string keys = line.size() > 3 ? line.substr(3) : std::string();
        for (char key : keys) {
            g_key = key;
            TerrainEditor::handleKeys(&typed);
        }
    } else if (kind == 'c' || kind == 'm') {
        Mat4 m = Mat4::identity();
        const float x = number(in), y = number(in), z = number(in);
        m.setRow(3, Vec3(x, y, z));
        (kind == 'c' ? TerrainEditor::setCursorMatrix : TerrainEditor::setCameraMatrix)(m);
    }
}

void runCommand(const std::string& line)
{
    std::istringstream in(line);
    std::string command, text;
    in >> command;
    std::getline(in >> std::ws, text);
    const float f = std::strtof(text.c_str(), nullptr);
    const int32_t i = int32_t(std::strtol(text.c_str(), nullptr, 10));
    const bool b = i != 0;
    if (command == "enable")
        TerrainEditor::enable();
    else if (command == "disable")
        TerrainEditor::disable();
    else if (command == "setStrafing")
        TerrainEditor::setStrafing(b);
    else if (command == "setForceCameraToGround")
        TerrainEditor::setForceCameraToGround(b);
    else if (command == "setCameraHeight")
        TerrainEditor::setCameraHeight(f);
    else if (command == "setFixToGround")
        TerrainEditor::setFixToGround(b);
    else if (command == "setSnapToGrid")
        TerrainEditor::setSnapToGrid(b);
    else if (command == "setBrushStrength")
        TerrainEditor::setBrushStrength(f);
    else if (command == "setBrushLevel")
        TerrainEditor::setBrushLevel(f);
    else if (command == "setEditMode")
        TerrainEditor::setEditMode(i);
    else if (command == "loadNewBrush")
        TerrainEditor::loadNewBrush(text);
    else if (command == "getNoBrushes")
        TerrainEditor::getNoBrushes();
    else if (command == "saveHeightMap")
        TerrainEditor::saveHeightMap(text);
    else if (command == "exportHeightMap")
        TerrainEditor::exportHeightMap(text);
    else if (command == "initRoamTerrain")
        TerrainEditor::initRoamTerrain(text);
    else if (command == "saveRoadMap")
        TerrainEditor::saveRoadMap();
    else if (command == "clearRoadMap")
        TerrainEditor::clearRoadMap();
    else if (command == "optimizeRoad2Markers")
        TerrainEditor::optimizeRoad2Markers();
}

std::string mapBytes()
{
    std::string bytes(size_t(c_side) * c_side * 2, '\0');
    for (int k = 0; k < c_side * c_side; ++k) {
        const uint16_t v = uint16_t(((k % c_side) * 7919 + (k / c_side) * 104729) % 61 * 1000);
        bytes[2 * size_t(k)] = char(v & 0xFF);
        bytes[2 * size_t(k) + 1] = char(v >> 8);
    }
    return bytes;
}

} // namespace

HALVO_FUZZ_TARGET(terrain_editor)(const uint8_t* data, size_t size)
{
    for (int type = 0; type < c_debugTypeCount; ++type)
        setDebugHandler(type, std::getenv("HALVO_FUZZ_VERBOSE") != nullptr ? &shown : &quiet);
    startOnce();
    halvo::fuzz::registerStreamClasses();
    halvo::fuzz::RoamTerrainInput input = halvo::fuzz::splitRoamTerrainInput(data, size);
    // A marker object a brush sample: wider brushes only make the runs slow.
    input.heightMap.resize(std::min(input.heightMap.size(), c_maxBrushBytes));

    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    const std::string map = mapBytes();
    disk->putBytes("lvl/map.raw", reinterpret_cast<const uint8_t*>(map.data()), map.size());
    for (const char* brush : {"lvl/b.raw", "brush1.raw", "level/brush8.raw"})
        disk->putBytes(brush, reinterpret_cast<const uint8_t*>(input.heightMap.data()), input.heightMap.size());
    RefPtr<FileManager> files(new FileManager());
    files->setBaseSystem(disk.get());
    io::fileManager = files.get();
    RefPtr<geom::HeightMap> heights(new geom::HeightMap());
    geom::heightMap = heights.get();

    RefPtr<geom::RoamTerrainTemplate> settings(new geom::RoamTerrainTemplate());
    settings->setFile("lvl/map");
    settings->setTargetTriCount(500);
    settings->setWorldSize(float(c_side));
    RefPtr<geom::IGeometryInstance> terrain(settings->createGeometry());
    require(heights->getWidth() == c_side, "the terrain's map");

    std::istringstream lines(input.lines);
    size_t count = 0;
    for (std::string line; count < c_maxLines && std::getline(lines, line); ++count) {
        if (line.size() >= 2 && line[0] == '#')
            runTestLine(line);
        else
            runCommand(line);
        // No brush is a map a terrain can be built from.
        require(heights->getWidth() == c_side, "the map keeps its side");
    }

    if (std::getenv("HALVO_FUZZ_VERBOSE") != nullptr) {
        uint64_t sum = 0;
        for (int32_t k = 0; k < heights->getWidth() * heights->getHeight(); ++k)
            sum += heights->getSamples()[k];
        std::fprintf(stderr, "samples %lld, markers %zu, road points %zu\n", static_cast<long long>(sum),
                     TerrainEditor::getMarkers().size(), TerrainEditor::getRoadPoints().size());
    }
    TerrainEditor::disable();
    TerrainEditor::clearRoadMap();
    TerrainEditor::reset();
    world::objectManager->clearWorld();
    terrain.reset();
    geom::setTerrain(nullptr);
    geom::heightMap = nullptr;
    io::fileManager = nullptr;
    return 0;
}
