// The console object "ScoreManager": the points of each kind of scoring
// event. Without an argument a command prints the setting, with one it sets
// it; every command is available while a score manager exists.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/World/IScoreManager.h"
#include "TWScoreSystem/ScoreConsole.h"

namespace tovi::kov2 {

ConsoleMethodList& scoreConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

namespace {

using world::IScoreManager;

IScoreManager* activeScoreManager() { return world::scoreManager; }

auto points(const char* name, int32_t (IScoreManager::*get)(), void (IScoreManager::*set)(int32_t))
{
    return consoleInstanceProperty(scoreConsoleMethods(), name, &activeScoreManager, get, set);
}

ConsoleObjectScope s_scope("ScoreManager", c_fullAccess);

auto s_death = points("death", &IScoreManager::getDeath, &IScoreManager::setDeath);
auto s_kill = points("kill", &IScoreManager::getKill, &IScoreManager::setKill);
auto s_tk = points("TK", &IScoreManager::getTK, &IScoreManager::setTK);
auto s_attack = points("attack", &IScoreManager::getAttack, &IScoreManager::setAttack);
auto s_defence = points("defence", &IScoreManager::getDefence, &IScoreManager::setDefence);
auto s_capture = points("capture", &IScoreManager::getCapture, &IScoreManager::setCapture);
auto s_objective = points("Objective", &IScoreManager::getObjective, &IScoreManager::setObjective);
auto s_objectiveTK = points("ObjectiveTK", &IScoreManager::getObjectiveTK, &IScoreManager::setObjectiveTK);

} // namespace

} // namespace tovi::kov2
