// The three aiSettings commands that fill the vehicle types' plan
// interpreters; their target is the AI console, which owns the named entries.
#include <string>

#include "AI/AIConsole.h"
#include "AI/AIConsoleMethods.h"
#include "AI/AIStreamOperators.h"
#include "AI/IAISettings.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw::AI {

namespace {
namespace aIInterpreterConsoleLocal {

using namespace tovi::kov2;

constexpr const char* c_source = "AI\\AIConsole";
// Marks a level argument left out.
constexpr ai::BotLodLevel c_noLevel = ai::BotLodLevel(-1);

ConsoleMethodList& methods() { return aiConsoleMethods(ACOSettings); }
const AIConsoleObjectInfo& c_object = c_aiConsoleObjects[ACOSettings];
ConsoleObjectScope s_scope(c_object.name, c_object.access);
AIConsole* console() { return AIConsole::getInstance(); }

void warn(const std::string& text) { DebugMessage(DTWarning, c_source, __LINE__) << text; }
void report(const std::string& text) { DebugMessage(DTDebug, c_source, __LINE__) << text; }

// The vehicle type id of the name, or -1 after its warning.
int32_t vehicleId(const std::string& vehicle)
{
    IAISettings* settings = IAISettings::getInstance();
    const int32_t id = settings != nullptr ? settings->getVehicleId(vehicle) : -1;
    if (id < 0)
        warn("Error: Vehicle '" + vehicle + "' doesn't exist");
    return id;
}

// The entry of the name, or null after its warning.
BAPEntry* entryNamed(AIConsole& aiConsole, const std::string& name)
{
    BAPEntry* entry = aiConsole.getInterpreterEntry(name);
    if (entry == nullptr)
        warn("Error: BAPEntry '" + name + "' doesn't exist");
    return entry;
}

IAISettingsModifier* modifier() { return IAISettingsModifier::getInstance(); }

// The named entry and the vehicle type's id, each reported when unknown;
// false when either is missing or the settings cannot be changed.
bool entryAndVehicle(AIConsole& aiConsole, const std::string& vehicle, const std::string& name, BAPEntry*& entry,
                     int32_t& id)
{
    entry = entryNamed(aiConsole, name);
    if (entry == nullptr)
        return false;
    id = vehicleId(vehicle);
    return id >= 0 && modifier() != nullptr;
}

void addEntry(AIConsole& aiConsole, const std::string& vehicle, const std::string& name, ai::BotLodLevel level)
{
    BAPEntry* entry = nullptr;
    int32_t id = -1;
    if (!entryAndVehicle(aiConsole, vehicle, name, entry, id))
        return;
    if (level == c_noLevel) {
        modifier()->addInterpreterEntry(id, entry);
        return;
    }
    modifier()->addInterpreterEntry(id, level, entry);
    report("Successfully added interpreter");
}

void removeEntry(AIConsole& aiConsole, const std::string& vehicle, const std::string& name, ai::BotLodLevel level)
{
    BAPEntry* entry = nullptr;
    int32_t id = -1;
    if (!entryAndVehicle(aiConsole, vehicle, name, entry, id))
        return;
    modifier()->removeInterpreterEntry(id, level, entry);
    report("Successfully added interpreter");
}

void activateDefault(AIConsole&, const std::string& vehicle, ai::BAPStatementType type, ai::BotLodLevel level)
{
    const int32_t id = vehicleId(vehicle);
    if (id < 0 || modifier() == nullptr)
        return;
    modifier()->activateDefaultInterpreter(id, type, level);
    report("Successfully activated interpreter");
}

auto s_addInterpreterEntry = consoleInstanceCommand(
    methods(), "addInterpreterEntry", &console,
    [](AIConsole& c, const std::string& vehicle, const std::string& name, ai::BotLodLevel level) {
        addEntry(c, vehicle, name, level);
    },
    consoleDefaults(c_noLevel));
auto s_removeInterpreterEntry = consoleInstanceCommand(
    methods(), "removeInterpreterEntry", &console,
    [](AIConsole& c, const std::string& vehicle, const std::string& name, ai::BotLodLevel level) {
        removeEntry(c, vehicle, name, level);
    });
auto s_activateDefaultInterpreter = consoleInstanceCommand(
    methods(), "activateDefaultInterpreter", &console,
    [](AIConsole& c, const std::string& vehicle, ai::BAPStatementType type, ai::BotLodLevel level) {
        activateDefault(c, vehicle, type, level);
    });

} // namespace aIInterpreterConsoleLocal
} // namespace

} // namespace tovi::tw::AI
