#include "Engine/Core/ClassManager.h"
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "TWScoreSystem/ScoreConsole.h"
#include "TWScoreSystem/ScoreManager.h"

namespace tovi::kov2 {

namespace {

// The score system: the score manager's class and the commands of the
// console object "ScoreManager". Start-up creates the manager
// (world::createScoreManager) after the modules' init.
class ScoreSystemModule : public Module {
public:
    ScoreSystemModule() : Module("TWScoreSystem") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        using world::ScoreManager;
        classes.emplace_back(ScoreManager::c_classId, ScoreManager::c_classIdentifier,
                             createClassInstance<ScoreManager>);
    }

    bool init() override
    {
        ConsoleMethodRegistry::instance().registerMethods(scoreConsoleMethods());
        return true;
    }

    bool shutdown() override
    {
        ConsoleMethodRegistry::instance().unregisterMethods(scoreConsoleMethods());
        return true;
    }
};

} // namespace

IModule* createModule_TWScoreSystem() { return new ScoreSystemModule(); }

} // namespace tovi::kov2
