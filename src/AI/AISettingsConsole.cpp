// The aiSettings commands, in the console object's command order: those
// whose target is the AI settings or the behaviour manager, and among them
// those of the AI console (behaviours, behaviour-modifier sets,
// personalities and the vehicle types' plan interpreter entries), found only
// while the AI console exists.
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AI/AIConsole.h"
#include "AI/AIConsoleMethods.h"
#include "AI/AIStreamOperators.h"
#include "AI/AILODManager.h"
#include "AI/BotBehaviourManager.h"
#include "AI/BotMain.h"
#include "AI/IBotManager.h"
#include "AI/IAISettings.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw::AI {

namespace {
namespace aISettingsConsoleLocal {

using namespace tovi::kov2;

// The registrations below all pass this list as their first argument, so it is fetched by a call
// instead of being kept in a variable of this file.
ConsoleMethodList& methods() { return aiConsoleMethods(ACOSettings); }

// The commands are registered with the addresses of these finders, not with object pointers.
// Registration runs during static initialisation, and the settings can be deleted and made again
// while the program runs, so a pointer taken once could go stale. A finder may return null, hence
// the tests in the helpers below.
IAISettingsModifier* modifier() { return IAISettingsModifier::getInstance(); }
IAISettings* settings() { return IAISettings::getInstance(); }
BotBehaviourManager* behaviours() { return BotBehaviourManager::getInstance(); }
// Commands that need nothing from the AI console, such as getBehaviour and showAISettings, still
// use it as their target. That ties them to its existence, and their handlers leave the parameter
// unnamed.
AIConsole* console() { return AIConsole::getInstance(); }
AILODManager* lodManager() { return AILODManager::getInstance(); }

// Messages are reported under this source name, not under the path of this file.
constexpr const char* c_aiConsoleSource = "AI\\AIConsole";

// __LINE__ is expanded inside the helper, so the number sent with a message is the same for every
// caller. The text alone has to tell which check failed and for which name.
void warn(const std::string& text) { DebugMessage(DTWarning, c_aiConsoleSource, __LINE__) << text; }
void report(const std::string& text) { DebugMessage(DTDebug, c_aiConsoleSource, __LINE__) << text; }

// The behaviour count, or false after "Error: Number of behaviours must be set first".
bool behaviourCountSet()
{
    // The settings start with a behaviour count of -1, so 0 or more means that it has been set.
    // Having no settings object counts as unset and gives the same warning. A true result also
    // tells the caller that settings() was not null.
    IAISettings* s = settings();
    if (s != nullptr && s->getBehaviourCount() >= 0)
        return true;
    warn("Error: Number of behaviours must be set first");
    return false;
}

// The vehicle type's id, or -1 after the console's warning (the settings warn first).
int32_t vehicleId(const std::string& name)
{
    // Without a settings object the name counts as unknown, so callers have one failure value to
    // test, any negative id.
    const int32_t id = settings() != nullptr ? settings()->getVehicleId(name) : -1;
    if (id < 0)
        warn("Error: Vehicle '" + name + "' doesn't exist");
    return id;
}

// Gate for the two commands that give vehicle types their behaviours. The bot count starts at -1
// in the settings, so 0 or more means set. Both commands call modifier() without a null test later
// on and rely on this check having found the settings object.
bool maxBotsSet()
{
    if (settings() != nullptr && settings()->getMaxBotCount() >= 0)
        return true;
    warn("Error: MaxNBots must be set before adding behaviours");
    return false;
}

// Resolves every name before it builds anything: bot count, vehicle type, inhibitor set, then the
// behaviour itself. Each failed step warns and returns, so the settings are changed by the last
// statement or not at all.
void setVehicleBehaviour(AIConsole& c, const std::string& vehicle, const std::string& behaviour,
                         const std::string& className, const std::string& pattern, int number, int mask,
                         const std::string& curve, const std::string& inhibitors)
{
    if (!maxBotsSet())
        return;
    const int32_t vehicleTypeId = vehicleId(vehicle);
    if (vehicleTypeId < 0)
        return;
    // The inhibitors are a behaviour-modifier set, found by name among the same sets that
    // createBehaviourModifiers makes. The set must exist even when the behaviour is "NULL",
    // because this test comes before that case is looked at.
    float* weights = c.getBehaviourModifiers(inhibitors);
    if (weights == nullptr) {
        warn("Error: Inhibitors '" + inhibitors + "' doesn't exist");
        return;
    }
    BotBehaviourManager* manager = behaviours();
    std::unique_ptr<BotBehaviour> made;
    // The name "NULL" skips construction and leaves the pointer empty, so the settings receive a
    // null behaviour for that id.
    if (behaviour != "NULL") {
        // The text is prepared in advance because two failures share the warning below. With no
        // manager it is printed as it stands; otherwise constructBehaviour is handed the string as
        // well, and whatever it holds afterwards is printed.
        std::string error = "Error: Behaviour '" + behaviour + "' doesn't exist";
        if (manager != nullptr)
            made.reset(manager->constructBehaviour(behaviour, className, pattern, number, mask, curve, weights, error));
        if (made == nullptr) {
            warn(error);
            return;
        }
    }
    // "NULL" without a behaviour of that name reaches the settings as -1, which they refuse.
    const int32_t behaviourId = manager != nullptr ? manager->getBehaviourId(behaviour) : -1;
    // Ownership goes to the settings with this call, as the parameter is a unique_ptr taken by
    // value. The local pointer is empty afterwards and must not be used again.
    modifier()->setBehaviour(vehicleTypeId, behaviourId, std::move(made));
}

// Passes on just the id of a behaviour and builds nothing. Unlike setVehicleBehaviour, it stops at
// a name the manager doesn't know, so -1 doesn't reach the settings from here.
void setVehicleDefaultBehaviour(AIConsole&, const std::string& vehicle, const std::string& behaviour)
{
    if (!maxBotsSet())
        return;
    const int32_t vehicleTypeId = vehicleId(vehicle);
    if (vehicleTypeId < 0)
        return;
    // No manager and an unknown name both end as a negative id and share one warning.
    const int32_t behaviourId = behaviours() != nullptr ? behaviours()->getBehaviourId(behaviour) : -1;
    if (behaviourId < 0) {
        warn("Error: Setting default behaviour " + behaviour + " for vehicle " + vehicle);
        return;
    }
    modifier()->setDefaultBehaviour(vehicleTypeId, behaviourId);
}

// The named set's weights, or null after "Error: Personality '<name>' doesn't exist".
// A set made for fewer behaviours than there are now is refused: bots read
// one weight per behaviour.
const float* personality(AIConsole& c, const std::string& name)
{
    // This is a pointer to the console's own weights, not a copy. Callers hand it on as it is, so
    // the set has to outlive whoever keeps it.
    const float* weights = c.getBehaviourModifiers(name);
    if (weights == nullptr) {
        warn("Error: Personality '" + name + "' doesn't exist");
        return nullptr;
    }
    const IAISettings* s = IAISettings::getInstance();
    const int32_t count = s != nullptr ? s->getBehaviourCount() : 0;
    // The comparison is signed on purpose of the unset count: -1 lets every set through, where an
    // unsigned comparison would turn it into a huge number. With 10 behaviours a set of 8 weights
    // is refused, while one of 10 or 12 passes, since surplus weights are simply not needed.
    if (int32_t(c.getBehaviourModifierCount(name)) < count) {
        warn("Error: Personality '" + name + "' has " + std::to_string(c.getBehaviourModifierCount(name)) +
             " weights for " + std::to_string(count) + " behaviours");
        return nullptr;
    }
    return weights;
}

// The active set's weight of the behaviour, or null after the warning.
float* activeWeight(AIConsole& c, const std::string& behaviour)
{
    // The result points into the active set itself, which lets setBehaviourModifier write through
    // it and getBehaviourModifier read the same element. The checks go from the general to the
    // particular: count set, a set active, then the behaviour's name.
    if (!behaviourCountSet())
        return nullptr;
    const std::string& active = c.getActiveBehaviourModifiersName();
    // An empty name stands for no active set, so it has to be ruled out before the name is used
    // for a lookup.
    if (active.empty()) {
        warn("Error: No active behaviour modifiers set");
        return nullptr;
    }
    const int32_t id = behaviours() != nullptr ? behaviours()->getBehaviourId(behaviour) : -1;
    // The id is tested against the length of the set, not against the current behaviour count. A
    // set made for 4 behaviours has weights 0 to 3, so a behaviour with id 5 is refused even if
    // the manager knows it; without the test the pointer would lie beyond the end.
    if (id < 0 || size_t(id) >= c.getBehaviourModifierCount(active)) {
        warn("Error: " + behaviour + " is not the name of a behaviour");
        return nullptr;
    }
    // The behaviour id is the index of its weight, so id 2 gives the address of the third one.
    return c.getBehaviourModifiers(active) + id;
}

// Returns one "name = value" line for each weight of the active set, in id order. When the count
// is unset or no set is active, it warns and returns an empty string.
std::string listBehaviourModifiers(AIConsole& c)
{
    if (!behaviourCountSet())
        return std::string();
    const std::string& active = c.getActiveBehaviourModifiersName();
    if (active.empty()) {
        warn("Error: No active behaviour modifiers set");
        return std::string();
    }
    const float* weights = c.getBehaviourModifiers(active);
    std::string out;
    // The loop is bounded by the length of the set, which may differ from the current behaviour
    // count, so it stays inside the weights.
    for (size_t id = 0; id < c.getBehaviourModifierCount(active); ++id) {
        // "%f" writes six decimals, so 0.5 becomes 0.500000. The longest finite float needs a
        // sign, 39 digits, the point and 6 decimals, 47 characters and the terminator, which fits
        // in 64.
        char value[64];
        std::snprintf(value, sizeof(value), "%f", double(weights[id]));
        const std::string name = behaviours() != nullptr ? behaviours()->getBehaviourName(int32_t(id)) : std::string();
        out += name + " = " + value + "\n";
    }
    return out;
}

// Builds the whole report as one string for the command to return. A null settings object gives an
// empty string without a warning.
std::string showAISettings(AIConsole&)
{
    IAISettings* s = settings();
    if (s == nullptr)
        return std::string();
    std::ostringstream out;
    // These counts are printed as stored, so one that hasn't been set yet shows as -1.
    out << "Number of vehicle types: " << s->getVehicleCount() << "\n";
    out << "Maximum number of bots: " << s->getMaxBotCount() << "\n";
    out << "Number of behaviours: " << s->getBehaviourCount() << "\n";
    const float x = s->getWorldMapSizeX();
    const float z = s->getWorldMapSizeZ();
    out << "World size (x,z): (" << x << ", " << z << ")\n";
    // With the vehicle count still at -1 the loop body doesn't run, and the report ends after the
    // world size. The same holds for the inner loop and the behaviour count, which leaves an empty
    // pair of braces for each vehicle type.
    for (int32_t v = 0; v < s->getVehicleCount(); ++v) {
        out << "Vehicle '" << s->getVehicleName(v) << "'\n{\n";
        for (int32_t b = 0; b < s->getBehaviourCount(); ++b) {
            const std::string name = behaviours() != nullptr ? behaviours()->getBehaviourName(b) : std::string();
            // The flag tells whether the settings hold a plan generator for this pair of vehicle
            // type and behaviour. It says nothing about whether a behaviour object has been set
            // for the pair.
            out << "  " << name << ", "
                << (s->getPlanGenerator(v, b) != nullptr ? "HasGenerator=TRUE" : "HasGenerator=FALSE") << "\n";
        }
    }
    return out.str();
}

// Marks a level argument left out.
constexpr ai::BotLodLevel c_noLevel = ai::BotLodLevel(-1);

// The entry of the name, or null after its warning.
BAPEntry* entryNamed(AIConsole& aiConsole, const std::string& name)
{
    BAPEntry* entry = aiConsole.getInterpreterEntry(name);
    if (entry == nullptr)
        warn("Error: BAPEntry '" + name + "' doesn't exist");
    return entry;
}

// The named entry and the vehicle type's id, each reported when unknown;
// false when either is missing or the settings cannot be changed.
bool entryAndVehicle(AIConsole& aiConsole, const std::string& vehicle, const std::string& name, BAPEntry*& entry,
                     int32_t& id)
{
    // The entry is looked up first and ends the check when unknown, so if both names are wrong
    // just the entry is reported. Both outputs are meaningful to the caller only after a true
    // result.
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
    // The marker is no real level and must not reach the overload that takes one. Leaving the
    // level out selects the overload without it, and that path writes no debug message.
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

// Needs no named entry, because the statement type and the level identify the default to activate.
// Only the vehicle type has to be resolved here.
void activateDefault(AIConsole&, const std::string& vehicle, ai::BAPStatementType type, ai::BotLodLevel level)
{
    const int32_t id = vehicleId(vehicle);
    if (id < 0 || modifier() == nullptr)
        return;
    modifier()->activateDefaultInterpreter(id, type, level);
    report("Successfully activated interpreter");
}

const AIConsoleObjectInfo& c_object = c_aiConsoleObjects[ACOSettings];
// Objects at namespace scope in one file are initialised in the order of their definitions. The
// scope is therefore constructed before the first command, and the commands register from top to
// bottom; moving a row changes its place in the order.
ConsoleObjectScope s_scope(c_object.name, c_object.access);

auto s_setNVehiclesTypes = consoleInstanceCommand(methods(), "setNVehiclesTypes", &modifier,
                                                  &IAISettingsModifier::setVehicleCount);
// Until this has been accepted, setVehicleBehaviour and setVehicleDefaultBehaviour stop at
// maxBotsSet().
auto s_setMaxNBots = consoleInstanceCommand(methods(), "setMaxNBots", &modifier, &IAISettingsModifier::setMaxBotCount);
// Opens the commands guarded by behaviourCountSet(). It also fixes the length of sets made
// afterwards, so it belongs before createBehaviourModifiers in a script.
auto s_setNBehaviours = consoleInstanceCommand(methods(), "setNBehaviours", &modifier,
                                               &IAISettingsModifier::setBehaviourCount);
// The command reads whole numbers and the settings take floats, so the handler converts. Every
// whole size in the accepted range of 64 to 65536 is exact in a float.
auto s_setWorldMapSize = consoleInstanceCommand(methods(), "setWorldMapSize", &modifier,
                                                [](IAISettingsModifier& m, int x, int z) {
                                                    m.setWorldMapSize(float(x), float(z));
                                                });
auto s_setViewDistance = consoleInstanceCommand(methods(), "setViewDistance", &modifier,
                                                &IAISettingsModifier::setViewDistance);
auto s_setStatsViewDistance = consoleInstanceCommand(methods(), "setStatsViewDistance", &modifier,
                                                     &IAISettingsModifier::setStatsViewDistance);
auto s_setInformationGridDimension = consoleInstanceCommand(methods(), "setInformationGridDimension", &modifier,
                                                            &IAISettingsModifier::setInformationGridDimension);
// Getters are members of IAISettings and setters of IAISettingsModifier, so the finder given with
// a row has to be the one that returns the matching interface.
auto s_getInformationGridDimension = consoleInstanceCommand(methods(), "getInformationGridDimension", &settings,
                                                            &IAISettings::getInformationGridDimension);
auto s_getViewDistance = consoleInstanceCommand(methods(), "getViewDistance", &settings,
                                                &IAISettings::getViewDistance);
auto s_getStatsViewDistance = consoleInstanceCommand(methods(), "getStatsViewDistance", &settings,
                                                     &IAISettings::getStatsViewDistance);
auto s_setVehicleBehaviour = consoleInstanceCommand(methods(), "setVehicleBehaviour", &console, &setVehicleBehaviour);
auto s_setVehicleDefaultBehaviour =
    consoleInstanceCommand(methods(), "setVehicleDefaultBehaviour", &console, &setVehicleDefaultBehaviour);
auto s_setBasicBotWeights =
    consoleInstanceCommand(methods(), "setBasicBotWeights", &console, [](AIConsole& c, const std::string& name) {
        // A null result has already been reported by personality(), and then neither the settings
        // nor the bots are touched.
        if (const float* weights = personality(c, name)) {
            modifier()->setBasicBotWeights(weights);
            // The settings have just stored the bare pointer, whereas this vector is a copy of all
            // the set's weights. It has to be handed over before the loop that recomputes the
            // bots. The loop skips empty slots and tests the bot type first, since the static_cast
            // is valid for bots of that type alone.
            BotMain::setGlobalWeights(std::vector<float>(weights, weights + c.getBehaviourModifierCount(name)));
            // The bots' effective weights follow at once.
            if (IBotManager* bots = IBotManager::getInstance())
                for (uint32_t i = 0; i < bots->getBotCount(); ++i)
                    if (Bot* bot = bots->getBotOrNull(i); bot != nullptr && bot->getBotType() == Bot::BotMain)
                        static_cast<BotMain*>(bot)->computeEffectiveWeights();
        }
    });
auto s_setVehicle = consoleInstanceCommand(methods(), "setVehicle", &modifier,
                                           [](IAISettingsModifier& m, int id, const std::string& name) {
                                               m.setVehicle(id, name);
                                           });
// Gives a behaviour id its name in the behaviour manager, and doesn't touch the settings' tables.
// When there is no manager nothing happens and nothing is reported.
auto s_setBehaviour =
    consoleInstanceCommand(methods(), "setBehaviour", &console, [](AIConsole&, int id, const std::string& name) {
        if (behaviourCountSet() && behaviours() != nullptr)
            behaviours()->setBehaviour(id, name);
    });
// The lambda's deduced return type drops the reference, so the command gets its own copy of the
// name and not a reference into the settings.
auto s_getVehicle = consoleInstanceCommand(methods(), "getVehicle", &settings,
                                           [](IAISettings& s, int id) { return s.getVehicleName(id); });
auto s_getBehaviour = consoleInstanceCommand(methods(), "getBehaviour", &console, [](AIConsole&, int id) {
    // Both returns must have the same type for the lambda's result to be deduced, hence the
    // explicit empty string.
    if (!behaviourCountSet() || behaviours() == nullptr)
        return std::string();
    return behaviours()->getBehaviourName(id);
});
auto s_createBehaviourModifiers =
    consoleInstanceCommand(methods(), "createBehaviourModifiers", &console, [](AIConsole& c, const std::string& name) {
        // The order of the operands matters: behaviourCountSet() returns true only with a settings
        // object present, which makes the settings() call after it valid, and an unset count isn't
        // reported as a duplicate name. The set gets as many weights as there are behaviours now;
        // if the count grows later, personality() refuses the set as too short.
        if (behaviourCountSet() && !c.createBehaviourModifiers(name, settings()->getBehaviourCount()))
            warn("Error: behaviour modifier '" + name + "' already exists");
    });
// Reading gives an empty string both when no set is active and when the behaviour count is unset;
// the second case also warns.
auto s_activeBehaviourModifiers = consoleInstanceProperty(
    methods(), "activeBehaviourModifiers", &console,
    [](AIConsole& c) { return behaviourCountSet() ? c.getActiveBehaviourModifiersName() : std::string(); },
    [](AIConsole& c, const std::string& name) {
        if (behaviourCountSet() && !c.setActiveBehaviourModifiers(name))
            warn("Error: behaviour modifier '" + name + "' doesn't exists");
    });
auto s_setBehaviourModifier = consoleInstanceCommand(
    methods(), "setBehaviourModifier", &console, [](AIConsole& c, const std::string& behaviour, float value) {
        // Changes the set in place. If the set was given to setBasicBotWeights, the settings see
        // the new value through their pointer, but the vector handed to BotMain was a copy, so
        // that command has to run again to pass the change on.
        if (float* weight = activeWeight(c, behaviour))
            *weight = value;
    });
auto s_getBehaviourModifier =
    consoleInstanceCommand(methods(), "getBehaviourModifier", &console, [](AIConsole& c, const std::string& behaviour) {
        const float* weight = activeWeight(c, behaviour);
        // A result of 0 can be a real weight or a failed lookup; the warning from activeWeight()
        // tells them apart.
        return weight != nullptr ? *weight : 0.0f;
    });
auto s_listBehaviourModifiers =
    consoleInstanceCommand(methods(), "listBehaviourModifiers", &console, &listBehaviourModifiers);
auto s_showAISettings = consoleInstanceCommand(methods(), "showAISettings", &console, &showAISettings);
// This row and the next two have the behaviour manager as their target, so they don't depend on
// the AI console. Their handlers return nothing to the caller.
auto s_createUCConstant = consoleInstanceCommand(methods(), "createUCConstant", &behaviours,
                                                 [](BotBehaviourManager& b, const std::string& name, float c) {
                                                     b.createUCConstant(name, c);
                                                 });
auto s_createUCLinear = consoleInstanceCommand(methods(), "createUCLinear", &behaviours,
                                               [](BotBehaviourManager& b, const std::string& name, float a, float c) {
                                                   b.createUCLinear(name, a, c);
                                               });
auto s_createUCXInverse = consoleInstanceCommand(
    methods(), "createUCXInverse", &behaviours,
    [](BotBehaviourManager& b, const std::string& name, float a, float c, float d, float e) {
        b.createUCXInverse(name, a, c, d, e);
    });
// The target is the AI console because the LOD manager doesn't exist yet when this is first
// called. The two rows after it look up the LOD manager itself and so need this one to have run.
auto s_createLODManager =
    consoleInstanceCommand(methods(), "createLODManager", &console, [](AIConsole&, float distance, float factor) {
        return std::string(AILODManager::create(distance, factor) ? "LODManager created."
                                                                  : "LODManager already created.");
    });
auto s_lodEnable = consoleInstanceCommand(methods(), "lodEnable", &lodManager,
                                          [](AILODManager& lod, bool on) { return lod.setEnabled(on); });
auto s_setBasicLODDistance = consoleInstanceCommand(methods(), "setBasicLODDistance", &lodManager,
                                                    &AILODManager::setBasicLODDistance);
auto s_setNSides = consoleInstanceCommand(methods(), "setNSides", &modifier, &IAISettingsModifier::setNSides);
auto s_getNSides = consoleInstanceCommand(methods(), "getNSides", &settings, &IAISettings::getNSides);
auto s_setBotSkill = consoleInstanceCommand(methods(), "setBotSkill", &modifier, &IAISettingsModifier::setBotSkill);
auto s_getBotSkill = consoleInstanceCommand(methods(), "getBotSkill", &settings, &IAISettings::getBotSkill);
auto s_getNumberOfVehicleGroups = consoleInstanceCommand(methods(), "getNumberOfVehicleGroups", &settings,
                                                         &IAISettings::getNumberOfVehicleGroups);
auto s_getVehicleGroup = consoleInstanceCommand(methods(), "getVehicleGroup", &settings,
                                                &IAISettings::getVehicleGroup);
// Takes a group id, such as getVehicleGroup returns for a vehicle type, and returns a copy of the
// name.
auto s_getVehicleGroupName = consoleInstanceCommand(methods(), "getVehicleGroupName", &settings,
                                                    [](IAISettings& s, int group) { return s.getVehicleGroupName(group); });
auto s_createVehicleGroup = consoleInstanceCommand(methods(), "createVehicleGroup", &modifier,
                                                   [](IAISettingsModifier& m, const std::string& name) {
                                                       m.createVehicleGroup(name);
                                                   });
// Names the group but takes the vehicle type by number, unlike setVehicleBehaviour, which takes
// the type's name.
auto s_addVehicleToVehicleGroup = consoleInstanceCommand(
    methods(), "addVehicleToVehicleGroup", &modifier,
    [](IAISettingsModifier& m, int vehicle, const std::string& group) { m.addVehicleToVehicleGroup(vehicle, group); });
auto s_getSAIUpdateFrequency = consoleInstanceCommand(methods(), "getSAIUpdateFrequency", &settings,
                                                      &IAISettings::getSAIUpdateFrequency);
auto s_setSAIUpdateFrequency = consoleInstanceCommand(methods(), "setSAIUpdateFrequency", &modifier,
                                                      &IAISettingsModifier::setSAIUpdateFrequency);
auto s_setStandardPersonality = consoleInstanceCommand(
    methods(), "setStandardPersonality", &console, [](AIConsole& c, const std::string& name, int side) {
        // Goes through the same length check as setBasicBotWeights, so a set that is too short
        // isn't passed to the settings. The side is passed on unchecked here, as the settings
        // refuse wrong ones.
        if (const float* weights = personality(c, name))
            modifier()->setStandardPersonality(weights, side);
    });
auto s_setStandardMoralAdmin = consoleInstanceCommand(
    methods(), "setStandardMoralAdmin", &console, [](AIConsole& c, const std::string& name, int side) {
        const IAISettings* s = IAISettings::getInstance();
        // The lookup takes the behaviour count along with the name, and 0 stands in when there are
        // no settings.
        BotMoralAdmin* admin = c.getMoralAdmin(name, s != nullptr ? s->getBehaviourCount() : 0);
        if (admin == nullptr)
            warn("Error: BotMoralAdmin '" + name + "' doesn't exist");
        else
            modifier()->setStandardMoralAdmin(admin, side);
    });
auto s_setRespawnAllowed = consoleInstanceCommand(methods(), "setRespawnAllowed", &modifier,
                                                  &IAISettingsModifier::setRespawnAllowed);
auto s_isRespawnAllowed = consoleInstanceCommand(methods(), "isRespawnAllowed", &settings,
                                                 &IAISettings::isRespawnAllowed);
// The plan interpreter rows close the list: one file keeps the whole order,
// however the files are compiled and linked.
auto s_addInterpreterEntry = consoleInstanceCommand(
    methods(), "addInterpreterEntry", &console,
    [](AIConsole& c, const std::string& vehicle, const std::string& name, ai::BotLodLevel level) {
        // An omitted level arrives as c_noLevel, the default given below, and addEntry() then
        // picks the overload without a level.
        addEntry(c, vehicle, name, level);
    },
    consoleDefaults(c_noLevel));
// No default is given here, so the level has to be written out: an entry is removed from one named
// level at a time.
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

} // namespace aISettingsConsoleLocal
} // namespace

} // namespace tovi::tw::AI
