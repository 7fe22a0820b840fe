/*
 * Named sets of weights live in heap-allocated records, so making another set leaves the weights
 * already pointed at where they are. The constructor claims the singleton and tries to build the
 * interpreter entries; a lookup tries again while the map is still empty. Teardown depends on its
 * order: the settings and BotMain drop their weights first, then the sets are freed, and the
 * destructor gives up the instance last.
 */
#include "AI/AIConsole.h"

#include <algorithm>

#include "AI/AISettings.h"
#include "AI/BotMain.h"
#include "AIUtils/AISingleton.h"
#include "Engine/World/IGame.h"

namespace tovi::tw {

AIConsole* AIConsole::s_instance = nullptr;
SmartFunctionContainer* SmartFunctionContainer::s_instance = nullptr;

AIConsole::AIConsole()
{
    AI::becomeInstance(s_instance, this, "AI\\AIConsole", "m_instance == 0",
                       "Singleton can't be initialied more than one time");
    makeInterpreterEntries();
}

void AIConsole::makeInterpreterEntries() const
{
    if (!m_interpreterEntries.empty())
        return;
    if (AI::InterpreterEntryFactory factory = AI::getInterpreterEntryFactory()) {
        for (auto& [name, entry] : factory())
            if (entry != nullptr)
                m_interpreterEntries.emplace(name, std::move(entry));
    }
}

BAPEntry* AIConsole::getInterpreterEntry(const std::string& name) const
{
    // The console made at start-up may come before the entries' factory is installed.
    makeInterpreterEntries();
    auto found = m_interpreterEntries.find(name);
    return found != m_interpreterEntries.end() ? found->second.get() : nullptr;
}

BotMoralAdmin* AIConsole::getMoralAdmin(const std::string& name, int32_t behaviourCount)
{
    if (!hasMoralAdmin(name))
        return nullptr;
    // The behaviour count counts for the call that builds the admin; later calls get the same
    // object whatever count they pass, until clearAll drops it.
    if (m_defaultMoralAdmin == nullptr)
        m_defaultMoralAdmin = std::make_unique<BotMoralAdmin>(BotMoralAdmin::makeDefault(behaviourCount));
    return m_defaultMoralAdmin.get();
}

AIConsole::~AIConsole()
{
    clearAll();
    AI::leaveInstance(s_instance, this);
    if (kov2::world::IGame* game = kov2::world::getCurrentGame())
        game->setIsAiLevel(false);
}

bool AIConsole::clearAll()
{
    // The settings may outlive this console: they must not keep weights freed here.
    if (IAISettingsModifier* modifier = IAISettingsModifier::getInstance()) {
        modifier->setBasicBotWeights(nullptr);
        modifier->setStandardPersonality(nullptr, 1);
        modifier->setStandardPersonality(nullptr, 2);
        modifier->setStandardMoralAdmin(nullptr, 1);
        modifier->setStandardMoralAdmin(nullptr, 2);
    }
    BotMain::setGlobalWeights({});
    m_defaultMoralAdmin.reset();
    m_modifiers.clear();
    m_activeModifiers.clear();
    return true;
}

bool AIConsole::createBehaviourModifiers(const std::string& name, int32_t count)
{
    if (m_modifiers.count(name) != 0)
        return false;
    auto set = std::make_unique<ModifierSet>();
    set->weights.assign(size_t(AISettings::c_maxBehaviours), 0.0f);
    // The count is limited while the storage keeps its full length: a request for 12 records 12,
    // one for -3 records 0, and one above c_maxBehaviours records c_maxBehaviours.
    set->count = size_t(std::clamp(count, 0, AISettings::c_maxBehaviours));
    m_modifiers[name] = std::move(set);
    m_activeModifiers = name;
    return true;
}

float* AIConsole::getBehaviourModifiers(const std::string& name)
{
    auto it = m_modifiers.find(name);
    return it != m_modifiers.end() ? it->second->weights.data() : nullptr;
}

size_t AIConsole::getBehaviourModifierCount(const std::string& name) const
{
    auto it = m_modifiers.find(name);
    return it != m_modifiers.end() ? it->second->count : 0;
}

bool AIConsole::setActiveBehaviourModifiers(const std::string& name)
{
    // An unknown name leaves the set that was active before in place.
    if (m_modifiers.count(name) == 0)
        return false;
    m_activeModifiers = name;
    return true;
}

} // namespace tovi::tw
