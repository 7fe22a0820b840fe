/*
 * Animated bundles (template class 38044, class name "AnimatedBundle"):
 * bundles that carry a skeleton and an animation state. Parts follow bones
 * they are bound to, parts declared as bones drive the skeleton, bones of
 * the operating soldier can be pinned to points of the parts (inverse
 * kinematics), and a texture can scroll with the speed of the engine the
 * bundle hangs on. Fire arms and control points derive from it. A script
 * builds the template part by part; "last part" is the child added last:
 *
 *     ObjectTemplate.create AnimatedBundle Rig
 *     ObjectTemplate.createSkeleton objects/rig.ske
 *     ObjectTemplate.addTemplate RigArm
 *     ObjectTemplate.bindToSkeletonPart Bip01_Spine      ("_" for a blank)
 *     ObjectTemplate.useAsBone 0/1/0
 *
 * Two authoring commands write content files from the bones: buildSkeleton
 * a ".ske" skeleton, buildSkin a skin that binds an animated mesh's
 * vertices to the nearest bone. Both write only below the working folder.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/BoneAnimation/AnimationStateInstance.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/ObjectRef.h"
#include "Engine/WorldObjTemplBase/Bundle.h"
#include "Engine/WorldObjTemplBase/BundleTemplate.h"

namespace tovi::kov2::world {

class AnimatedBundle;

class AnimatedBundleTemplate : public BundleTemplate {
public:
    static constexpr uint32_t c_classId = 38044;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.AnimatedBundle";
    static constexpr const char* c_className = "AnimatedBundle";

    // A bone of the operating soldier pinned to a point of a part.
    struct IkEntry {
        uint16_t boneName;
        // -1 the bundle itself, else the child at which the entry was added.
        int32_t childIndex;
        // In the soldier's skeleton: -1 not looked up yet, -2 not found (given up).
        int32_t resolvedBone;
        Vec3 offset;
        Mat4 rotation;
    };
    // A child that acts as a bone; the list order is the bone order.
    struct BoneRecord {
        int32_t childIndex;
        int32_t boneIndex;
        Vec3 vector;
        Vec3 originOffset;
    };
    struct SkeletonPart {
        int32_t childIndex;
        int32_t boneIndex;
    };

    AnimatedBundleTemplate();

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    // The bundle's own lines, the skeleton and texture speed, then the
    // children between "rem" lines, each followed by its bones' lines.
    bool save(IStream* stream) override;

    // ---- the console commands ----
    // A file that does not load leaves no skeleton (Warning); the name stays.
    void createSkeleton(const std::string& fileName);
    void bindToSkeletonPart(const std::string& boneName);
    void useSkeletonPartAsMain() { m_useSkeletonPartAsMain = true; }
    void useAsBone(const Vec3& vector);
    void setBoneOriginOffset(const Vec3& offset);
    void addSkeletonIK(const std::string& boneName, const Vec3& offset, const Vec3& yawPitchRoll);
    // Writes the bones as a skeleton file; a refused name writes nothing.
    void buildSkeleton(const std::string& fileName);
    // Writes the skin of the animated mesh template; a refused name writes nothing.
    void buildSkin(const std::string& meshName, const std::string& fileName);

    // The file contents the two tools write.
    std::string skeletonFileBytes();
    // Also gives the number of skinned vertices.
    std::string skinFileBytes(const std::vector<Vec3>& vertices, int32_t& skinned);

    geom::Skeleton* getSkeleton() const { return m_skeleton; }
    const std::vector<IkEntry>& getIkEntries() const { return m_ikEntries; }
    std::vector<IkEntry>& ikEntries() { return m_ikEntries; }
    const std::vector<BoneRecord>& getBones() const { return m_bones; }
    const std::vector<SkeletonPart>& getSkeletonParts() const { return m_skeletonParts; }
    const std::string& getSkeletonName() const { return m_skeletonName; }
    bool getUseSkeletonPartAsMain() const { return m_useSkeletonPartAsMain; }

    std::string m_animationState;
    float m_checkBoneDistance = 0.5f;
    Vec2 m_animatedTextureSpeed;

protected:
    ~AnimatedBundleTemplate() override;

private:
    int32_t lastChild() { return getTemplateCount() - 1; }
    // The placement of a bone's part in the bundle; the identity before any part.
    const Mat4& boneMatrix(const BoneRecord& bone);

    std::vector<IkEntry> m_ikEntries;
    std::vector<BoneRecord> m_bones;
    // Kept in the template, not in the animation module's pool, which
    // templates left to the modules' shutdown outlast.
    geom::Skeleton m_skeletonStorage;
    geom::Skeleton* m_skeleton = nullptr;
    std::vector<SkeletonPart> m_skeletonParts;
    std::string m_skeletonName;
    bool m_useSkeletonPartAsMain = false;
};

// The animated bundle's own operations (interface 50334).
class IAnimatedBundle : public IBase {
public:
    static constexpr uint32_t c_iid = 50334;

    virtual void setBoneMatrix(int32_t bone, const Mat4& matrix) = 0;
    // A target for the skeleton's two-bone limb solver.
    virtual void setBoneTarget(int32_t bone, const Mat4& matrix) = 0;
    virtual void setAnimationState(int32_t state) = 0;
    virtual void setAnimationStateByName(const std::string& name) = 0;
    // Empty: hidden; else the geometry, bound to the skeleton.
    virtual void setGeometry(const std::string& name) = 0;

protected:
    ~IAnimatedBundle() = default;
};

class AnimatedBundle : public Bundle, public IAnimatedBundle {
public:
    explicit AnimatedBundle(AnimatedBundleTemplate* objectTemplate);

    int addRef() override { return Bundle::addRef(); }
    int release() override { return Bundle::release(); }
    // The object's answers and 50334.
    IBase* queryInterface(uint32_t iid) override;

    // The animation update: state, first grandchild, IK, skeleton and parts.
    void updateVisual(float dt, float distanceToCamera) override;
    // Fire arms fill it.
    virtual void handleFrameUpdate() {}

    void setBoneMatrix(int32_t bone, const Mat4& matrix) override;
    void setBoneTarget(int32_t bone, const Mat4& matrix) override;
    void setAnimationState(int32_t state) override;
    void setAnimationStateByName(const std::string& name) override;
    void setGeometry(const std::string& name) override;

    geom::Skeleton* getSkeleton() const { return m_skeleton ? &m_skeleton->skeleton : nullptr; }
    geom::AnimationStateInstance* getAnimationState() const { return m_animationState.get(); }
    // The parts bound to bones: {child, bone}; a child deleted on its own reads as null.
    struct BoundPart {
        ObjectRef part;
        int32_t bone;
    };
    const std::vector<BoundPart>& getBoundParts() const { return m_boundParts; }
    const Mat4& getTextureMatrix() const { return m_textureMatrix; }
    AnimatedBundleTemplate* animatedTemplate() const { return static_cast<AnimatedBundleTemplate*>(m_template); }

protected:
    ~AnimatedBundle() override;

private:
    void bindParts();
    // The mesh instances of the bundle's levels follow its skeleton.
    void bindMeshes();
    void updateSkeletonIK();
    void updateSkeletonAndParts();
    void scrollTexture();
    void updateBoneChildren(geom::Skeleton& skeleton);
    IObject* firstGrandchild();

    struct SkeletonHolder {
        geom::Skeleton skeleton;
    };
    std::unique_ptr<geom::AnimationStateInstance> m_animationState;
    std::unique_ptr<SkeletonHolder> m_skeleton;
    std::vector<BoundPart> m_boundParts;
    Mat4 m_textureMatrix = Mat4::identity();
    // "updateAnimations:" logged once per bundle.
    bool m_reportedBoneCount = false;
};
static_assert(fitsObjectPool<AnimatedBundle>, "AnimatedBundle is larger than an object pool element");

// The fixed half turn about the up axis.
const Mat4& halfTurnMatrix();

} // namespace tovi::kov2::world
