/*
 * Named volume groups: each patch slot plays in a group ("Default" when its
 * group is unknown) and multiplies its volume by the group's. A player keeps
 * the address of its group's volume, which stays valid while the group
 * exists, so a volume change reaches every playing sound at its next update:
 *
 *     GroupVolumeManager::addGroup("Menu");
 *     const float* menu = GroupVolumeManager::getVolume("Menu");
 *     GroupVolumeManager::setVolume("Menu", 0.5f);   // *menu is 0.5 now
 *
 * Main thread only.
 */
#pragma once

#include <string>

namespace tovi::tw::sound {

class GroupVolumeManager {
public:
    // A new group at volume 1; an existing group keeps its volume.
    static void addGroup(const std::string& name);
    // Unclamped; false for an unknown group.
    static bool setVolume(const std::string& name, float volume);
    // Null for an unknown group.
    static float* getVolume(const std::string& name);
    static void clear();
};

} // namespace tovi::tw::sound
