/*
 * Named volume groups: each patch slot plays in a group ("Default" when its
 * group is unknown) and multiplies its volume by the group's. A player keeps
 * the address of its group's volume, which stays valid while the group
 * exists, so a volume change reaches every playing sound at its next update.
 * The sound engine owns one:
 *
 *     GroupVolumeManager& groups = engine.groups();
 *     groups.addGroup("Menu");
 *     const float* menu = groups.getVolume("Menu");
 *     groups.setVolume("Menu", 0.5f);   // *menu is 0.5 now
 *
 * Main thread only.
 */
#pragma once

#include <map>
#include <memory>
#include <string>

namespace tovi::tw::sound {

class GroupVolumeManager {
public:
    // A new group at volume 1; an existing group keeps its volume.
    void addGroup(const std::string& name);
    // Unclamped; false for an unknown group.
    bool setVolume(const std::string& name, float volume);
    // Null for an unknown group.
    float* getVolume(const std::string& name) const;
    void clear() { m_groups.clear(); }

private:
    // Each volume on its own allocation: its address outlives map changes.
    std::map<std::string, std::unique_ptr<float>> m_groups;
};

} // namespace tovi::tw::sound
