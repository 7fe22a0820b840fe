/*
 * Skeletons: the posable bone hierarchy of soldiers and animated bundles,
 * loaded from ".SKE" files. Bones lie in one array, each parent before its
 * children. Animations write the local matrices (relative to the parent);
 * updateBones then computes the world matrices in one pass down the array,
 * applying on the way the extra rotations ("targets") and the two-bone limb
 * overrides the game sets:
 *
 *     bool ok = false;
 *     Skeleton* s = new Skeleton();
 *     s->load("objects/soldier/soldier.ske", ok);     // ok false: empty skeleton
 *     s->setBonePose(i, rotation, position);           // or a clip's sample
 *     s->updateBones(&objectMatrix, -1);
 *     const Mat4& hand = s->getWorldMatrix(s->findBone(handName));
 *
 * Bones carry their names as BoneManager indexes. A skeleton holds at most
 * 80 bones. Skeleton objects and bone arrays come from the animation
 * module's three pools (made at its start); without them the heap serves.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/BoneAnimation/BoneManager.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Quat.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2 {
class IMemoryPool;
class IStream;
} // namespace tovi::kov2

namespace tovi::kov2::geom {

// What updateBones reads of every bone comes first and the target's storage
// last, so that the pass over a skeleton's bones touches fewer cache lines.
struct Bone {
    Bone* parent = nullptr;
    // The extra rotation applied after the parent, or null; it points at
    // targetStorage once set.
    Mat4* target = nullptr;
    // Number of ancestors.
    int32_t depth = 0;
    // The bone whose world matrix this one copies (setRootBone), or -1.
    int32_t rootBoneIndex = -1;
    int32_t overrideIndex = -1;
    uint16_t nameIndex = c_noBoneName;
    Mat4 localMatrix;
    Mat4 worldMatrix;
    // Shifts the collision capsule along the bone by this share of its
    // length (0: not at all).
    float collisionExtension = 0.0f;
    float collisionRadius = -1.0f;
    int32_t collisionMaterial = 0;
    Mat4 targetStorage;
};

// A limb whose end bone is placed on a world position.
struct BoneOverride {
    Vec3 targetPosition;
    // Rows 0 to 2 become the end bone's axes.
    Mat4 orientation;
    int32_t boneIndex = -1;
};

class Skeleton {
public:
    static constexpr int32_t c_maxBones = 80;
    // Arrays up to this many bones come from the small-array pool.
    static constexpr int32_t c_smallArrayBones = 10;
    static constexpr int32_t c_skeletonsPerBlock = 256;
    static constexpr int32_t c_smallArraysPerBlock = 1024;
    static constexpr int32_t c_largeArraysPerBlock = 256;

    Skeleton() { touchPose(); }
    ~Skeleton();
    Skeleton(const Skeleton& other)
    {
        touchPose();
        *this = other;
    }
    // Copies bones (parents re-linked to the copy), collision bones, file
    // name and root bone; the copy has no overrides and no targets.
    Skeleton& operator=(const Skeleton& other);

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* memory);

    // Replaces the skeleton by the file's (read from stream when given). ok
    // is true only when the whole file was read; otherwise the skeleton is
    // empty and the cause logged.
    void load(const std::string& fileName, bool& ok, IStream* stream = nullptr);

    int32_t getBoneCount() const { return m_boneCount; }
    const Bone& getBone(int32_t i) const { return m_bones[i]; }
    // The first bone carrying the name index, or -1.
    int16_t findBone(uint16_t nameIndex) const;
    const std::string& getFileName() const { return m_fileName; }

    const Mat4& getLocalMatrix(int32_t i) const { return m_bones[i].localMatrix; }
    const Mat4& getWorldMatrix(int32_t i) const { return m_bones[i].worldMatrix; }
    void setLocalMatrix(int32_t i, const Mat4& m) { m_bones[i].localMatrix = m; }
    void setWorldMatrix(int32_t i, const Mat4& m)
    {
        touchPose();
        m_bones[i].worldMatrix = m;
    }
    // Taken anew whenever a world matrix or a collision bone may change, and
    // never shared by two skeletons: what was worked out from the pose holds
    // while the stamp stays.
    uint64_t getPoseStamp() const { return m_poseStamp; }

    void setBoneTarget(int32_t i, const Mat4& m);
    const Mat4* getBoneTarget(int32_t i) const { return m_bones[i].target; }
    void clearBoneTargets();

    // Collapses the named bone's subtree onto it; ignored while one is set.
    void setRootBone(uint16_t nameIndex);
    void clearRootBone();
    int32_t getRootBone() const { return m_rootBone; }

    // Ignored for a bone that is missing or has no parent.
    void addCollisionBone(uint16_t nameIndex, float radius, float extension, int32_t material);
    const std::vector<int32_t>& getCollisionBones() const { return m_collisionBones; }

    // Bone i becomes the end of a limb whose middle and upper bones are
    // i - 1 and i - 2; refused (Warning) for i below 2 or past the bones.
    void setOverride(int32_t i, const Vec3& targetPosition, const Mat4& orientation);
    void clearOverrides();
    const std::vector<BoneOverride>& getOverrides() const { return m_overrides; }

    // World matrices from the local ones; root (optional) places the bones
    // without a parent. Bones deeper than a depthLimit of 0 or more only
    // follow their parent's position. -1: no limit.
    void updateBones(const Mat4* root, int32_t depthLimit);

    // Local matrix = rotation with position as row 3.
    void setBonePose(int32_t i, const Quat& rotation, const Vec3& position);
    // Towards the pose by weight (1 or more replaces it); a null position
    // keeps the bone's own.
    void blendBonePose(int32_t i, const Quat& rotation, const Vec3* position, float weight);

private:
    void touchPose();
    void makeEmpty();
    void allocateBones(int32_t count);
    void releaseBones();
    void solveLimb(int32_t i);

    Bone* m_bones = nullptr;
    int32_t m_boneCount = 0;
    // The pool the bone array came from; null for the heap.
    IMemoryPool* m_bonePool = nullptr;
    std::vector<BoneOverride> m_overrides;
    std::vector<int32_t> m_collisionBones;
    std::string m_fileName;
    int32_t m_rootBone = -1;
    uint64_t m_poseStamp = 0;
};

// The pools of skeleton objects and of small and large bone arrays; null
// outside the animation module's life.
extern IMemoryPool* skeletonPool;
extern IMemoryPool* smallBoneArrayPool;
extern IMemoryPool* largeBoneArrayPool;

void createBoneAnimationPools();
// Releases each pool that exists.
void releaseBoneAnimationPools();

} // namespace tovi::kov2::geom
