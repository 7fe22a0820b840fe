// The aiSettings commands whose target is the AI settings or the behaviour
// manager, in the console object's command order; the AI console's
// commands take their places among them when it exists.
#include "AI/AIConsoleMethods.h"
#include "AI/BotBehaviourManager.h"
#include "AI/IAISettings.h"
#include "Engine/Core/ConsoleBinding.h"

namespace tovi::tw::AI {

namespace {
namespace aISettingsConsoleLocal {

using namespace tovi::kov2;

ConsoleMethodList& methods() { return aiConsoleMethods(ACOSettings); }

IAISettingsModifier* modifier() { return IAISettingsModifier::getInstance(); }
IAISettings* settings() { return IAISettings::getInstance(); }
BotBehaviourManager* behaviours() { return BotBehaviourManager::getInstance(); }

const AIConsoleObjectInfo& c_object = c_aiConsoleObjects[ACOSettings];
ConsoleObjectScope s_scope(c_object.name, c_object.access);

auto s_setNVehiclesTypes = consoleInstanceCommand(methods(), "setNVehiclesTypes", &modifier,
                                                  &IAISettingsModifier::setVehicleCount);
auto s_setMaxNBots = consoleInstanceCommand(methods(), "setMaxNBots", &modifier, &IAISettingsModifier::setMaxBotCount);
auto s_setNBehaviours = consoleInstanceCommand(methods(), "setNBehaviours", &modifier,
                                               &IAISettingsModifier::setBehaviourCount);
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
auto s_getInformationGridDimension = consoleInstanceCommand(methods(), "getInformationGridDimension", &settings,
                                                            &IAISettings::getInformationGridDimension);
auto s_getViewDistance = consoleInstanceCommand(methods(), "getViewDistance", &settings,
                                                &IAISettings::getViewDistance);
auto s_getStatsViewDistance = consoleInstanceCommand(methods(), "getStatsViewDistance", &settings,
                                                     &IAISettings::getStatsViewDistance);
auto s_setVehicle = consoleInstanceCommand(methods(), "setVehicle", &modifier,
                                           [](IAISettingsModifier& m, int id, const std::string& name) {
                                               m.setVehicle(id, name);
                                           });
auto s_getVehicle = consoleInstanceCommand(methods(), "getVehicle", &settings,
                                           [](IAISettings& s, int id) { return s.getVehicleName(id); });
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
auto s_setNSides = consoleInstanceCommand(methods(), "setNSides", &modifier, &IAISettingsModifier::setNSides);
auto s_getNSides = consoleInstanceCommand(methods(), "getNSides", &settings, &IAISettings::getNSides);
auto s_setBotSkill = consoleInstanceCommand(methods(), "setBotSkill", &modifier, &IAISettingsModifier::setBotSkill);
auto s_getBotSkill = consoleInstanceCommand(methods(), "getBotSkill", &settings, &IAISettings::getBotSkill);
auto s_getNumberOfVehicleGroups = consoleInstanceCommand(methods(), "getNumberOfVehicleGroups", &settings,
                                                         &IAISettings::getNumberOfVehicleGroups);
auto s_getVehicleGroup = consoleInstanceCommand(methods(), "getVehicleGroup", &settings,
                                                &IAISettings::getVehicleGroup);
auto s_getVehicleGroupName = consoleInstanceCommand(methods(), "getVehicleGroupName", &settings,
                                                    [](IAISettings& s, int group) { return s.getVehicleGroupName(group); });
auto s_createVehicleGroup = consoleInstanceCommand(methods(), "createVehicleGroup", &modifier,
                                                   [](IAISettingsModifier& m, const std::string& name) {
                                                       m.createVehicleGroup(name);
                                                   });
auto s_addVehicleToVehicleGroup = consoleInstanceCommand(
    methods(), "addVehicleToVehicleGroup", &modifier,
    [](IAISettingsModifier& m, int vehicle, const std::string& group) { m.addVehicleToVehicleGroup(vehicle, group); });
auto s_getSAIUpdateFrequency = consoleInstanceCommand(methods(), "getSAIUpdateFrequency", &settings,
                                                      &IAISettings::getSAIUpdateFrequency);
auto s_setSAIUpdateFrequency = consoleInstanceCommand(methods(), "setSAIUpdateFrequency", &modifier,
                                                      &IAISettingsModifier::setSAIUpdateFrequency);
auto s_setRespawnAllowed = consoleInstanceCommand(methods(), "setRespawnAllowed", &modifier,
                                                  &IAISettingsModifier::setRespawnAllowed);
auto s_isRespawnAllowed = consoleInstanceCommand(methods(), "isRespawnAllowed", &settings,
                                                 &IAISettings::isRespawnAllowed);

} // namespace aISettingsConsoleLocal
} // namespace

} // namespace tovi::tw::AI
