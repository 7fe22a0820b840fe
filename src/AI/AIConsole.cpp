#include "AI/AIConsole.h"

#include "AI/AISingleton.h"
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

} // namespace tovi::tw
