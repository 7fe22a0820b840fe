// The terrain editor's module: the console object "TerrainEditor" and the
// constants that name its edit modes. It registers no classes; the editor's
// state is static and goes back to its start at shutdown.
#include <string>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/IModule.h"
#include "Engine/Io/Console.h"
#include "Engine/ToolTerrain/TerrainEditor.h"

namespace tovi::kov2 {

namespace {

using tool::TerrainEditor;

// The list is built on the first call rather than at a fixed point of start-up. The command
// objects below call this while they are being initialised, so a plain file-level list would work
// only if it stood before them.
ConsoleMethodList& methods()
{
    static ConsoleMethodList list;
    return list;
}

// Objects at file level are initialised in the order they are written, so this scope exists before
// the first consoleCommand call below. Keep it above them.
ConsoleObjectScope s_scope("TerrainEditor", c_fullAccess);
auto s_enable = consoleCommand(methods(), "enable", &TerrainEditor::enable);
auto s_disable = consoleCommand(methods(), "disable", &TerrainEditor::disable);
auto s_isStrafing = consoleCommand(methods(), "isStrafing", &TerrainEditor::isStrafing);
auto s_setStrafing = consoleCommand(methods(), "setStrafing", &TerrainEditor::setStrafing);
auto s_setForceCameraToGround = consoleCommand(methods(), "setForceCameraToGround", &TerrainEditor::setForceCameraToGround);
auto s_setCameraHeight = consoleCommand(methods(), "setCameraHeight", &TerrainEditor::setCameraHeight);
auto s_getFixToGround = consoleCommand(methods(), "getFixToGround", &TerrainEditor::getFixToGround);
auto s_setFixToGround = consoleCommand(methods(), "setFixToGround", &TerrainEditor::setFixToGround);
auto s_setSnapToGrid = consoleCommand(methods(), "setSnapToGrid", &TerrainEditor::setSnapToGrid);
auto s_setBrushStrength = consoleCommand(methods(), "setBrushStrength", &TerrainEditor::setBrushStrength);
auto s_setBrushLevel = consoleCommand(methods(), "setBrushLevel", &TerrainEditor::setBrushLevel);
auto s_setEditMode = consoleCommand(methods(), "setEditMode", &TerrainEditor::setEditMode);
auto s_loadNewBrush = consoleCommand(methods(), "loadNewBrush", &TerrainEditor::loadNewBrush);
auto s_getNoBrushes = consoleCommand(methods(), "getNoBrushes", &TerrainEditor::getNoBrushes);
auto s_saveHeightMap = consoleCommand(methods(), "saveHeightMap", &TerrainEditor::saveHeightMap);
auto s_exportHeightMap = consoleCommand(methods(), "exportHeightMap", &TerrainEditor::exportHeightMap);
auto s_initRoamTerrain = consoleCommand(methods(), "initRoamTerrain", &TerrainEditor::initRoamTerrain);
auto s_saveRoadMap = consoleCommand(methods(), "saveRoadMap", &TerrainEditor::saveRoadMap);
auto s_clearRoadMap = consoleCommand(methods(), "clearRoadMap", &TerrainEditor::clearRoadMap);
auto s_optimizeRoad2Markers = consoleCommand(methods(), "optimizeRoad2Markers", &TerrainEditor::optimizeRoad2Markers);

// The values of setEditMode: Smooth is 3, and Road2 has no constant.
constexpr struct {
    // Both fields are text because defineConsoleConstant is given text. The numbers are the
    // console's, not those of EditMode: "3" reaches setEditMode, which turns index 3 into
    // EMSmooth, whose enum value is 4.
    const char* name;
    const char* value;
} c_editModes[] = {{"c_EM_PAINT", "0"}, {"c_EM_LEVEL", "1"}, {"c_EM_ROAD", "2"}, {"c_EM_SMOOTH", "3"}};

class ToolTerrainModule : public Module {
public:
    ToolTerrainModule() : Module("ToolTerrain", &methods) {}

    bool init() override
    {
        registerConsoleMethods();
        for (const auto& mode : c_editModes)
            Console::defineConsoleConstant(mode.name, mode.value);
        return true;
    }

    bool shutdown() override
    {
        unregisterConsoleMethods();
        // Follows the unregistering of the commands. A fresh state is assigned over the old one,
        // which releases the brush, the road map and the other held objects now instead of at the
        // static's destruction when the program exits.
        TerrainEditor::reset();
        return true;
    }
};

} // namespace

// Each call makes a new module and this function keeps no pointer to it, so its release is up to
// the receiver.
IModule* createModule_Engine_ToolTerrain() { return new ToolTerrainModule(); }

} // namespace tovi::kov2
