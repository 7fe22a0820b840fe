// The AI's debug tools: the module makes the pathfinding tool's one
// instance and gives the console object AITools its commands; it also
// registers the terrain editor's road map class.
#include <memory>
#include <sstream>
#include <string>

#include "AITools/RoadMap.h"
#include "AITools/ToolDebugPathfinding.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Math/MathConsoleTypes.h"

namespace tovi::kov2 {

// The mode's words: local, strategic, full.
template <>
struct ConsoleType<tw::ToolDebugPathfinding::Mode> {
    static const char* name() { return "ToolDebugPathfinding::Mode"; }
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
        static const char* const words[] = {"local", "strategic", "full"};
        if (value >= 0 && value < 3)
            out += words[value];
        else
            DebugMessage(DTWarning, "AITools\\Module", __LINE__) << "Error: Unknown pathfinding mode";
    }
};

namespace {

ConsoleMethodList& methods()
{
    static ConsoleMethodList list;
    return list;
}

tw::ToolDebugPathfinding* tool() { return tw::ToolDebugPathfinding::getInstance(); }

ConsoleObjectScope s_scope("AITools", c_fullAccess);

auto s_localSearch = consoleInstanceCommand(
    methods(), "pathfinding_localSearch", &tool,
    [](tw::ToolDebugPathfinding& t, int vehicle, float, const Vec3& from, const Vec3& to) {
        t.localSearch(vehicle, from, to);
    });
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

class AIToolsModule : public Module {
public:
    AIToolsModule() : Module("AITools", &methods) {}

    // The terrain editor's road map, which the engine makes by class id.
    void getClasses(std::vector<ClassInfo>& classes) override { addClasses<tw::RoadMap>(classes); }

    bool init() override
    {
        if (m_pathfinding == nullptr) {
            m_pathfinding = std::make_unique<tw::ToolDebugPathfinding>();
            registerConsoleMethods();
        }
        return true;
    }

    bool shutdown() override
    {
        if (m_pathfinding != nullptr) {
            unregisterConsoleMethods();
            m_pathfinding.reset();
        }
        return true;
    }

private:
    std::unique_ptr<tw::ToolDebugPathfinding> m_pathfinding;
};

} // namespace

IModule* createModule_AITools() { return new AIToolsModule(); }

} // namespace tovi::kov2
