#include "AI/AIConsole.h"

#include "AI/IAISettings.h"
#include "AIUtils/AISingleton.h"
#include "Engine/World/IGame.h"

namespace tovi::tw {

AIConsole* AIConsole::s_instance = nullptr;
SmartFunctionContainer* SmartFunctionContainer::s_instance = nullptr;

AIConsole::AIConsole()
{
    AI::becomeInstance(s_instance, this, "AI\\AIConsole", "m_instance == 0",
                       "Singleton can't be initialied more than one time");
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
    }
    m_modifiers.clear();
    m_activeModifiers.clear();
    return true;
}

bool AIConsole::createBehaviourModifiers(const std::string& name, int32_t count)
{
    if (m_modifiers.count(name) != 0)
        return false;
    m_modifiers[name] = std::make_unique<std::vector<float>>(size_t(count > 0 ? count : 0), 0.0f);
    m_activeModifiers = name;
    return true;
}

float* AIConsole::getBehaviourModifiers(const std::string& name)
{
    auto it = m_modifiers.find(name);
    return it != m_modifiers.end() ? it->second->data() : nullptr;
}

size_t AIConsole::getBehaviourModifierCount(const std::string& name) const
{
    auto it = m_modifiers.find(name);
    return it != m_modifiers.end() ? it->second->size() : 0;
}

bool AIConsole::setActiveBehaviourModifiers(const std::string& name)
{
    if (m_modifiers.count(name) == 0)
        return false;
    m_activeModifiers = name;
    return true;
}

} // namespace tovi::tw
