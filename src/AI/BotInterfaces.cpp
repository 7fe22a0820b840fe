/*
 * Supplies the shared instance pointers of three interfaces and the empty defaults of Bot. Each
 * interface's constructor registers the object through AI::becomeInstance and its destructor gives
 * the place up through AI::leaveInstance, so a pointer follows the lifetime of the object that
 * implements the interface, and one such object is expected at a time.
 */
#include "AIUtils/AISingleton.h"
#include "AI/IAICollisionHandler.h"
#include "AI/IBotManager.h"
#include "AI/IBotManagerModifier.h"
#include "AIBot/Waypoint.h"

namespace tovi::tw {

void Bot::setWaypoint(std::unique_ptr<Waypoint>) {}

IBotManager* IBotManager::s_instance = nullptr;

const std::vector<FireRecord>& Bot::getFireRecords() const
{
    // Returned by reference, so the empty list is static and outlives the call.
    static const std::vector<FireRecord> none;
    return none;
}

const std::vector<uint32_t>& Bot::collectNearbyStaticObjects()
{
    static const std::vector<uint32_t> none;
    return none;
}

IAICollisionHandler* IAICollisionHandler::s_instance = nullptr;

IBotManager::IBotManager()
{
    AI::becomeInstance(s_instance, this, "AI\\IBotManager", "instance == 0", "IBotManager is a singleton interface");
}

IBotManager::~IBotManager() { AI::leaveInstance(s_instance, this); }

IBotManagerModifier* IBotManagerModifier::s_instance = nullptr;

IBotManagerModifier::IBotManagerModifier()
{
    AI::becomeInstance(s_instance, this, "AI\\IBotManagerModifier", "instance == 0", "IBotManagerModifier is singleton");
}

IBotManagerModifier::~IBotManagerModifier() { AI::leaveInstance(s_instance, this); }

IAICollisionHandler::IAICollisionHandler()
{
    AI::becomeInstance(s_instance, this, "AI\\IAICollisionHandler", "!instance", "Singleton already created");
}

IAICollisionHandler::~IAICollisionHandler() { AI::leaveInstance(s_instance, this); }

} // namespace tovi::tw
