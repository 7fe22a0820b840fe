/*
 * Records the latest instance of each singleton interface on construction and clears the record on
 * destruction.
 */
#include "AIPathFinding/AIInterfaces.h"

namespace tovi::tw {

namespace {

// The newest instance is the one; its end leaves none.
template <class T>
void uninstall(T*& slot, T* self)
{
    // If a newer instance has taken the slot, destroying the older one must leave that pointer
    // alone.
    if (slot == self)
        slot = nullptr;
}

} // namespace

IAITimer* IAITimer::s_instance = nullptr;
IAIPathfinding* IAIPathfinding::s_instance = nullptr;
IAIMeshLoader* IAIMeshLoader::s_instance = nullptr;

IAITimer::IAITimer() { s_instance = this; }
IAITimer::~IAITimer() { uninstall(s_instance, this); }
IAIPathfinding::IAIPathfinding() { s_instance = this; }
IAIPathfinding::~IAIPathfinding() { uninstall(s_instance, this); }
IAIMeshLoader::IAIMeshLoader() { s_instance = this; }
IAIMeshLoader::~IAIMeshLoader() { uninstall(s_instance, this); }

} // namespace tovi::tw
