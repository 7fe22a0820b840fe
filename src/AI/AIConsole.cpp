#include "AI/AIConsole.h"

#include "AIUtils/AISingleton.h"
#include "Engine/World/IGame.h"

namespace tovi::tw {

AIConsole* AIConsole::s_instance = nullptr;
SmartFunctionContainer* SmartFunctionContainer::s_instance = nullptr;

AIConsole::AIConsole()
{
    AI::becomeInstance(s_instance, this, "AI\\AIConsole", "m_instance == 0",
                       "Singleton can't be initialied more than one time");
    if (AI::InterpreterEntryFactory factory = AI::getInterpreterEntryFactory()) {
        for (auto& [name, entry] : factory())
            if (entry != nullptr)
                m_interpreterEntries.emplace(name, std::move(entry));
    }
}

BAPEntry* AIConsole::getInterpreterEntry(const std::string& name) const
{
    auto found = m_interpreterEntries.find(name);
    return found != m_interpreterEntries.end() ? found->second.get() : nullptr;
}

AIConsole::~AIConsole()
{
    clearAll();
    AI::leaveInstance(s_instance, this);
    if (kov2::world::IGame* game = kov2::world::getCurrentGame())
        game->setIsAiLevel(false);
}

} // namespace tovi::tw
