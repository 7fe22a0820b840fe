/*
 * Bone animations: one clip of rotations and positions for a set of named
 * bones, read from a version 3 clip file and kept compressed in memory
 * (CompressedAnimation). A clip binds to the bone order of the first
 * skeleton it poses; every skeleton that plays it must share that order:
 *
 *     BoneAnimation* clip = new BoneAnimation();
 *     bool ok = false;
 *     clip->load("Animations/soldier/run.baf", ok);
 *     clip->setLooping(true);
 *     clip->sample(*skeleton, time, weight, -1);     // time 0..1 over the clip
 *     skeleton->updateBones(&matrix, -1);
 *
 * The depth argument of sample is a depth limit (-1: none); 0x10000 added
 * to a positive value asks for snap mode: frame A alone, no interpolation
 * and no blending, as distant objects use it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/BoneAnimation/CompressedAnimation.h"

namespace tovi::kov2 {
class IStream;
}

namespace tovi::kov2::geom {

class Skeleton;

class BoneAnimation {
public:
    static constexpr int32_t c_fileVersion = 3;
    static constexpr int32_t c_maxBones = 255;
    static constexpr int32_t c_maxFrames = 65535;
    static constexpr int32_t c_snapMode = 0x10000;
    // Skeleton bone of an animation bone not bound yet, or missing.
    static constexpr uint16_t c_unbound = 0xFFFF;
    static constexpr uint16_t c_missingBone = 0xFFFE;

    // Reads the clip from the file; ok is true only when the whole file was
    // read. With a stream nothing is read: the clip stays empty and ok is
    // true (the animation cache fills such clips itself).
    void load(const std::string& fileName, bool& ok, IStream* stream = nullptr);
    // Poses the skeleton's bones from the clip at time (see above).
    void sample(Skeleton& skeleton, float time, float weight, int32_t depth);

    void setLooping(bool looping) { m_looping = looping; }
    bool isLooping() const { return m_looping; }
    // Copied from the animation state that added the clip.
    void setRemoveFlags(uint8_t x, uint8_t y, uint8_t z)
    {
        m_removeX = x;
        m_removeY = y;
        m_removeZ = z;
    }
    const std::string& getFileName() const { return m_fileName; }
    const CompressedAnimation& getFrames() const { return m_frames; }
    // The skeleton bone of each animation bone (c_unbound before the first sample).
    const std::vector<uint16_t>& getSkeletonBones() const { return m_skeletonBones; }
    // Name indexes; released once the clip is bound.
    const std::vector<uint16_t>& getBoneNames() const { return m_boneNames; }

private:
    void makeEmpty();
    void bind(const Skeleton& skeleton);

    uint8_t m_removeX = 0;
    uint8_t m_removeY = 0;
    uint8_t m_removeZ = 0;
    bool m_bonesResolved = false;
    std::vector<uint16_t> m_skeletonBones;
    std::string m_fileName;
    std::vector<uint16_t> m_boneNames;
    CompressedAnimation m_frames;
    bool m_looping = false;
};

// The two frames a sample at time blends between and the fraction f from
// a to b, for a clip of frameCount (at least 1) frames.
void chooseAnimationFrames(int32_t frameCount, bool looping, float time, int32_t& a, int32_t& b, float& f);

} // namespace tovi::kov2::geom
