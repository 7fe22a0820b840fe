#include "TWSoundEngine/GroupVolumeManager.h"

#include <map>
#include <memory>

namespace tovi::tw::sound {

namespace {

// Each volume on its own allocation: its address outlives map changes.
std::map<std::string, std::unique_ptr<float>>& groups()
{
    static std::map<std::string, std::unique_ptr<float>> s_groups;
    return s_groups;
}

} // namespace

void GroupVolumeManager::addGroup(const std::string& name)
{
    auto& slot = groups()[name];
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

float* GroupVolumeManager::getVolume(const std::string& name)
{
    auto found = groups().find(name);
    return found != groups().end() ? found->second.get() : nullptr;
}

void GroupVolumeManager::clear() { groups().clear(); }

} // namespace tovi::tw::sound
