#include "AIPathFinding/AIInterfaces.h"

#include "AIUtils/AISingleton.h"

namespace tovi::tw {

IAITimer* IAITimer::s_instance = nullptr;
IAIPathfinding* IAIPathfinding::s_instance = nullptr;
IAIMeshLoader* IAIMeshLoader::s_instance = nullptr;

IAITimer::IAITimer() { AI::becomeInstance(s_instance, this, "AI\\IAITimer", "!instance", "Singleton already created"); }
IAITimer::~IAITimer() { AI::leaveInstance(s_instance, this); }

IAIPathfinding::IAIPathfinding()
{
    AI::becomeInstance(s_instance, this, "AI\\IAIPathfinding", "!instance", "Singleton already created");
}
IAIPathfinding::~IAIPathfinding() { AI::leaveInstance(s_instance, this); }

IAIMeshLoader::IAIMeshLoader()
{
    AI::becomeInstance(s_instance, this, "AI\\IAIMeshLoader", "instance == 0", "IAIMeshLoader is already instanced");
}
IAIMeshLoader::~IAIMeshLoader() { AI::leaveInstance(s_instance, this); }

} // namespace tovi::tw
