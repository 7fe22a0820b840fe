/*
 * Bone names shared by the whole process. Skeletons, skins and bone
 * animations store a bone's name as its 16-bit index in this one list, so
 * that a clip or skin binds to any skeleton whose bones carry the same
 * names:
 *
 *     uint16_t pelvis = getBoneManager().getBoneNameIndex("Bip01 Pelvis");
 *     int16_t bone = skeleton->findBone(pelvis);     // -1 when it has none
 *
 * Names compare without regard to case; the list only grows. The index
 * 0xFFFF (c_noBoneName) means no name wherever an index is stored.
 */
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tovi::kov2::geom {

constexpr uint16_t c_noBoneName = 0xFFFF;

class BoneManager {
public:
    // The first entry equal to name (any case), or c_noBoneName.
    uint16_t getBoneNameIndex(const std::string& name) const;
    // The existing entry's index, else name appended as it is. The list
    // holds at most 65535 names: beyond that the name is refused with a
    // Warning and c_noBoneName returned.
    uint16_t addBoneName(const std::string& name);
    // The entry, or "Invalid bone name index" for an index not in the list.
    const std::string& getBoneName(uint16_t index) const;
    // One Debug message per entry.
    void logBoneNames() const;

    size_t getCount() const { return m_names.size(); }

private:
    std::vector<std::string> m_names;
    // Lower-case name -> index, so that look-ups need not walk the list.
    std::unordered_map<std::string, uint16_t> m_indexes;
};

// The one manager, made on the first call.
BoneManager& getBoneManager();

// A name as skeleton and clip files store it (length bytes, ending early at
// a zero byte) in the form the readers register: trailing spaces removed,
// though the first character stays even when it is one, and lower case.
std::string boneNameFromFile(const char* bytes, size_t length);

} // namespace tovi::kov2::geom
