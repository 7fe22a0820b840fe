#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"
#include "TWScoreSystem/ScoreConsole.h"
#include "TWScoreSystem/ScoreManager.h"

namespace tovi::kov2 {

// The score system: the score manager's class and the commands of the
// console object "ScoreManager". Start-up creates the manager
// (world::createScoreManager) after the modules' init.
IModule* createModule_TWScoreSystem()
{
    return new ClassListModule<world::ScoreManager>("TWScoreSystem", &scoreConsoleMethods);
}

} // namespace tovi::kov2
