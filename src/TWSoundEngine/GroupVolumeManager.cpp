/*
 * Keeps one volume per group name and hands out its address, so setVolume changes the very float
 * that players read.
 */
#include "TWSoundEngine/GroupVolumeManager.h"

namespace tovi::tw::sound {

void GroupVolumeManager::addGroup(const std::string& name)
{
    // The lookup inserts a null pointer for a new name, which tells it from an existing group.
    auto& slot = m_groups[name];
    if (!slot)
        slot = std::make_unique<float>(1.0f);
}

bool GroupVolumeManager::setVolume(const std::string& name, float volume)
{
    float* group = getVolume(name);
    if (group == nullptr)
        return false;
    *group = volume;
    return true;
}

float* GroupVolumeManager::getVolume(const std::string& name) const
{
    auto found = m_groups.find(name);
    return found != m_groups.end() ? found->second.get() : nullptr;
}

} // namespace tovi::tw::sound
