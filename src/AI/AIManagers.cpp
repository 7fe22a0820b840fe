/*
 * Builds the AI's managers, keeps the pointers that own them and takes them down again. Start-up
 * and reset fill one static set of holders through the same helpers. kill works in two passes: it
 * first empties the managers through their getInstance, then deletes the held ones and nulls their
 * holders. Managers without a holder outlive a kill, emptied or untouched. The global
 * informationManager mirrors one holder and has to change with it.
 */
#include "AI/AIManagers.h"

#include <memory>
#include <new>

#include "AI/AIConsole.h"
#include "AI/AILODManager.h"
#include "AI/AILandingZone.h"
#include "AI/AISettings.h"
#include "AI/AIStrategicObjectManager.h"
#include "AI/AITemplateManagers.h"
#include "AI/BotBehaviourManager.h"
#include "AI/BotPlacementManager.h"
#include "AI/InformationManager.h"
#include "AIStrategic/StrategyManager.h"
#include "AIUtils/CheckPointer.h"
#include "Engine/World/IGame.h"

namespace tovi::tw::AI {

namespace {

constexpr int32_t c_weaponStrengthCount = 6;

// The holders: what start-up and reset made, deleted by kill.
struct Holders {
    InformationManager* information = nullptr;
    AIConsole* console = nullptr;
    AITemplateManager* templates = nullptr;
    AITemplatePlugInManager* plugIns = nullptr;
    WeaponTemplateManager* weapons = nullptr;
    KitTemplateManager* kits = nullptr;
    BotBehaviourManager* behaviours = nullptr;
    AISettings* settings = nullptr;
    SmartFunctionContainer* queries = nullptr;
};

Holders& holders()
{
    static Holders held;
    return held;
}

// Uses the non-throwing new, so a failed allocation reaches checkPointer as null and not as an
// exception.
template <class T, class... A>
T* make(A&&... arguments)
{
    return checkPointer(new (std::nothrow) T(std::forward<A>(arguments)...));
}

// Takes the holder by reference and nulls it, so a second kill deletes a null pointer, which does
// nothing.
template <class T>
void destroy(T*& held)
{
    delete held;
    held = nullptr;
}

void makeInformationManager()
{
    holders().information = make<InformationManager>();
    informationManager = holders().information;
}

void makeTemplateManagers()
{
    Holders& held = holders();
    held.templates = make<AITemplateManager>();
    held.plugIns = make<AITemplatePlugInManager>();
    held.weapons = make<WeaponTemplateManager>(c_weaponStrengthCount);
    held.kits = make<KitTemplateManager>();
}

template <class T>
void clear(T* manager)
{
    if (manager != nullptr)
        manager->clearAll();
}

} // namespace

void createStartupManagers()
{
    Holders& held = holders();
    makeInformationManager();
    held.console = make<AIConsole>();
    makeTemplateManagers();
    held.behaviours = make<BotBehaviourManager>();
    held.settings = make<AISettings>();
    // kill leaves the query container alone, so it is made only while its holder is empty.
    if (held.queries == nullptr)
        held.queries = make<SmartFunctionContainer>();
    if (BotPlacementManager::getInstance() == nullptr)
        make<BotPlacementManager>();
    // Made once a process; AI.kill empties them.
    if (AIStrategicObjectManager::getInstance() == nullptr)
        make<AIStrategicObjectManager>();
    if (AILandingZoneManager::getInstance() == nullptr)
        make<AILandingZoneManager>();
}

std::string kill()
{
    if (AILODManager* lod = AILODManager::getInstance())
        lod->clearAll();
    if (IAISettings* settings = IAISettings::getInstance())
        settings->reset();
    clear(AITemplateManager::getInstance());
    clear(AITemplatePlugInManager::getInstance());
    clear(BotBehaviourManager::getInstance());
    clear(KitTemplateManager::getInstance());
    clear(WeaponTemplateManager::getInstance());
    StrategyManager::getInstance()->clearAll();
    if (AIStrategicObjectManager* areas = AIStrategicObjectManager::getInstance())
        areas->clear();
    clear(AILandingZoneManager::getInstance());

    // All emptying is done before the first delete, so no clear above runs with some of the held
    // managers already gone.
    Holders& held = holders();
    destroy(held.templates);
    destroy(held.plugIns);
    destroy(held.weapons);
    destroy(held.kits);
    destroy(held.behaviours);
    destroy(held.settings);
    destroy(held.information);
    // AIObject's resolve tests this global for null before using it; a pointer left here after the
    // delete would pass that test.
    informationManager = nullptr;
    destroy(held.console);
    return "AI shut down.";
}

std::string reset()
{
    // The make helpers overwrite the holders without deleting what is in them, so kill has to
    // empty them first.
    kill();
    Holders& held = holders();
    makeInformationManager();
    makeTemplateManagers();
    held.behaviours = make<BotBehaviourManager>();
    held.settings = make<AISettings>();
    held.console = make<AIConsole>();
    if (kov2::world::IGame* game = kov2::world::getCurrentGame())
        game->setIsAiLevel(false);
    return "AI reseted.";
}

} // namespace tovi::tw::AI
