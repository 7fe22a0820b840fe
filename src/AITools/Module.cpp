// The AI's debug tools: the module registers both tool classes and the
// terrain editor's road map class, makes the one instance of each tool
// that the console object AITools and the game use, and gives AITools its
// commands.
#include <string>

#include "AITools/IAIDebugTool.h"
#include "AITools/RoadMap.h"
#include "AITools/ToolDebugPathfinding.h"
#include "AITools/ToolDebugSensing.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Math/MathConsoleTypes.h"

namespace tovi::kov2 {

// The mode's words: local, strategic, full.
template <>
struct ConsoleType<tw::ToolDebugPathfinding::Mode> {
    static const char* name() { return "ToolDebugPathfinding::Mode"; }
    // The match is exact, including case, and the word's index is the mode's number: "full" gives
    // Mode(2). An unknown word leaves value untouched.
    static bool parse(const std::string& text, tw::ToolDebugPathfinding::Mode& value)
    {
        static const char* const words[] = {"local", "strategic", "full"};
        for (int mode = 0; mode < 3; ++mode)
            if (text == words[mode]) {
                value = tw::ToolDebugPathfinding::Mode(mode);
                return true;
            }
        DebugMessage(DTWarning, "AITools\\Module", __LINE__) << "Error: Unknown pathfinding mode";
        return false;
    }
    static void format(std::string& out, tw::ToolDebugPathfinding::Mode value)
    {
        // The words must stand in the same order as in parse, or a mode written out would read
        // back as another one.
        static const char* const words[] = {"local", "strategic", "full"};
        if (value >= 0 && value < 3)
            out += words[value];
        else
            DebugMessage(DTWarning, "AITools\\Module", __LINE__) << "Error: Unknown pathfinding mode";
    }
};

namespace {

// The list is built on the first call, so it exists by the time the bindings below, which are
// initialised at namespace scope, ask for it.
ConsoleMethodList& methods()
{
    static ConsoleMethodList list;
    return list;
}

// The module's instances, made at its start and released at its shutdown.
tw::ToolDebugPathfinding* s_pathfinding = nullptr;
tw::ToolDebugSensing* s_sensing = nullptr;

// The bindings get this function rather than the pointer, because s_pathfinding is still null when
// they are set up and changes at init and shutdown.
tw::ToolDebugPathfinding* tool() { return s_pathfinding; }
tw::ToolDebugSensing* sensingTool() { return s_sensing; }

ConsoleObjectScope s_scope("AITools", c_fullAccess);

// The command takes a float between the vehicle and the two positions, but the handler does not
// pass it on to localSearch.
auto s_localSearch = consoleInstanceCommand(
    methods(), "pathfinding_localSearch", &tool,
    [](tw::ToolDebugPathfinding& t, int vehicle, float, const Vec3& from, const Vec3& to) {
        t.localSearch(vehicle, from, to);
    });
// Mode values pass through the ConsoleType specialisation above, so the console shows and takes
// the words instead of numbers.
auto s_mode = consoleInstanceProperty(
    methods(), "pathfindingMode", &tool, [](tw::ToolDebugPathfinding& t) { return t.getMode(); },
    [](tw::ToolDebugPathfinding& t, tw::ToolDebugPathfinding::Mode mode) { t.setMode(mode); });
auto s_vehicle = consoleInstanceProperty(
    methods(), "pathfindingVehicle", &tool, [](tw::ToolDebugPathfinding& t) { return t.getVehicle(); },
    [](tw::ToolDebugPathfinding& t, int vehicle) { t.setVehicle(vehicle); });
auto s_goalRadius = consoleInstanceProperty(
    methods(), "pathfindingGoalRadius", &tool, [](tw::ToolDebugPathfinding& t) { return t.getGoalRadius(); },
    [](tw::ToolDebugPathfinding& t, float radius) { t.setGoalRadius(radius); });
auto s_trigger = consoleInstanceCommand(methods(), "pathfindingTrigger", &tool,
                                        [](tw::ToolDebugPathfinding& t, const Vec3& from, const Vec3& to) {
                                            t.trigger(from, to);
                                        });
// Unlike pathfindingMode, this mode is a plain int, so the console takes a number here.
auto s_sensingMode = consoleInstanceProperty(
    methods(), "sensingMode", &sensingTool, [](tw::ToolDebugSensing& t) { return t.getMode(); },
    [](tw::ToolDebugSensing& t, int mode) { t.setMode(mode); });

class AIToolsModule : public Module {
public:
    AIToolsModule() : Module("AITools", &methods) {}

    // The road map is the terrain editor's, which the engine makes by class id.
    void getClasses(std::vector<ClassInfo>& classes) override
    {
        addClasses<tw::ToolDebugPathfinding, tw::ToolDebugSensing, tw::RoadMap>(classes);
    }

    // Calling it again while the tools exist changes nothing. The one pointer tested stands for
    // both tools, as they are made and dropped together.
    bool init() override
    {
        if (s_pathfinding == nullptr) {
            s_pathfinding = new tw::ToolDebugPathfinding();
            s_sensing = new tw::ToolDebugSensing();
            // Registered after both tools are made, so a command finds its instance from the
            // start.
            registerConsoleMethods();
        }
        return true;
    }

    bool shutdown() override
    {
        if (s_pathfinding != nullptr) {
            // The commands go first, while the tools they act on still exist.
            unregisterConsoleMethods();
            s_pathfinding->release();
            s_sensing->release();
            // With the pointers cleared, a second shutdown does nothing, a later init makes new
            // tools, and the two getters at the end of the file return null instead of a released
            // tool.
            s_pathfinding = nullptr;
            s_sensing = nullptr;
        }
        return true;
    }
};

} // namespace

IModule* createModule_AITools() { return new AIToolsModule(); }

} // namespace tovi::kov2

namespace tovi::tw {

// These are the same instances that the console bindings act on, so a mode or vehicle set from the
// console applies to the tool the game drives.
IAIDebugTool* AI::getPathfindingDebugTool() { return kov2::s_pathfinding; }
IAIDebugTool* AI::getSensingDebugTool() { return kov2::s_sensing; }

} // namespace tovi::tw
