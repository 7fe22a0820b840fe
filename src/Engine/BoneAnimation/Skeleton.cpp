/*
 * Loads skeleton files into one flat bone array and turns the bones' local matrices into world
 * matrices. load first gathers the records through SkeletonFileReader, then allocates, links and
 * poses the bones, so a file refused halfway leaves none. Changes to local matrices, targets,
 * overrides or the root bone do not show in the world matrices until updateBones runs its pass.
 * That pass relies on parents standing before their children, an order the reader enforces and
 * copying keeps. Skeleton objects and bone arrays are drawn from three global pools, or from the
 * heap while those are null.
 */
#include "Engine/BoneAnimation/Skeleton.h"

#include <atomic>
#include <new>

#include "Engine/BoneAnimation/LimbSolver.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Memory.h"
#include "Engine/Core/MemoryPool.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/SafeStreamUtil.h"
#include "Engine/IoFile/IFileManager.h"

namespace tovi::kov2::geom {

IMemoryPool* skeletonPool = nullptr;
IMemoryPool* smallBoneArrayPool = nullptr;
IMemoryPool* largeBoneArrayPool = nullptr;

void createBoneAnimationPools()
{
    skeletonPool = createMemoryPool(sizeof(Skeleton), sizeof(Skeleton) * Skeleton::c_skeletonsPerBlock, 0, 0);
    // Two array sizes serve all skeletons: one of 3 bones takes room for 10, one of 11 takes room
    // for 80.
    constexpr uint32_t smallArray = sizeof(Bone) * Skeleton::c_smallArrayBones;
    constexpr uint32_t largeArray = sizeof(Bone) * Skeleton::c_maxBones;
    smallBoneArrayPool = createMemoryPool(smallArray, smallArray * Skeleton::c_smallArraysPerBlock, 0, 0);
    largeBoneArrayPool = createMemoryPool(largeArray, largeArray * Skeleton::c_largeArraysPerBlock, 0, 0);
}

void releaseBoneAnimationPools()
{
    for (IMemoryPool** pool : {&skeletonPool, &smallBoneArrayPool, &largeBoneArrayPool}) {
        if (*pool != nullptr) {
            // The global is cleared before its pool goes, so releaseBones, which compares
            // m_bonePool with the globals, no longer takes a released pool for a live one. A
            // second call finds nulls and does nothing.
            IMemoryPool* p = *pool;
            *pool = nullptr;
            p->release();
        }
    }
}

namespace {

const char* const c_skeletonSource = "Engine\\BoneAnimation\\Skeleton";
constexpr uint16_t c_noParent = 0xFFFF;
constexpr uint16_t c_maxSkeletonNameLength = 64;

void* poolAllocate(IMemoryPool* pool, size_t size)
{
    return pool != nullptr ? pool->alloc(size) : engineMalloc(size);
}

// A pool hands back to the heap what it does not hold itself.
void poolFree(IMemoryPool* pool, void* memory)
{
    if (memory == nullptr)
        return;
    if (pool != nullptr)
        pool->free(memory);
    else
        engineFree(memory);
}

// One bone as the file gives it, kept until the whole file has been read.
struct BoneRecord {
    std::string name;
    uint16_t parent = c_noParent;
    Mat4 local;
};

// The stored 3x4 matrix (rows of axis components and position) transposed.
void readPoseVersion1(const float a[12], Mat4& local)
{
    // The position sits in every fourth float: a[3] = 5, a[7] = 6, a[11] = 7 give row 3 = (5, 6,
    // 7, 1).
    local.setRows(Vec4(a[0], a[4], a[8], 0.0f), Vec4(a[1], a[5], a[9], 0.0f), Vec4(a[2], a[6], a[10], 0.0f),
                  Vec4(a[3], a[7], a[11], 1.0f));
}

void readPoseVersion2(const float a[7], Mat4& local)
{
    // Four quaternion components, then the position, which is written second so that it stands
    // whatever toMatrix leaves in row 3.
    Quat(a[0], a[1], a[2], a[3]).toMatrix(local);
    local.setRow(3, Vec3(a[4], a[5], a[6]));
}

// Reads the bone records of a file of the given version; false after the
// Warning that names what is wrong.
class SkeletonFileReader {
public:
    // Only a reference to the file name is kept, so the string must outlive the reader.
    SkeletonFileReader(IStream* stream, const std::string& fileName) : m_stream(stream), m_fileName(fileName) {}

    bool readBones(int32_t version, std::vector<BoneRecord>& bones)
    {
        int32_t count = 0;
        if (!SafeStreamUtil::safeRead(m_stream, count))
            return refuse("file ends in the header");
        // Tested before the resize, so a negative or huge count never sizes the vector. Zero is
        // valid and gives a skeleton without bones.
        if (count < 0 || count > Skeleton::c_maxBones)
            return refuse("bone count " + std::to_string(count) + " outside 0 to 80");
        bones.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            if (!readBone(version, i, bones[static_cast<size_t>(i)]))
                return false;
        return true;
    }

    // Returns false so that a reading method can log the cause and fail in one statement.
    bool refuse(const std::string& why)
    {
        DebugMessage(DTWarning, c_skeletonSource, __LINE__) << "Skeleton file " << m_fileName << " refused: " << why;
        return false;
    }

private:
    bool readBone(int32_t version, int32_t index, BoneRecord& bone)
    {
        std::string where = "bone " + std::to_string(index);
        uint16_t length = 0;
        char name[c_maxSkeletonNameLength];
        if (!SafeStreamUtil::safeRead(m_stream, length))
            return refuse("file ends in " + where);
        // The name goes into a fixed buffer of 64 bytes, so its length has to be tested before the
        // bytes are read.
        if (length > c_maxSkeletonNameLength)
            return refuse(where + " has a name of " + std::to_string(length) + " bytes (64 at most)");
        if (!SafeStreamUtil::safeReadBytes(m_stream, name, length) || !SafeStreamUtil::safeRead(m_stream, bone.parent))
            return refuse("file ends in " + where);
        // Bone 5 may name parents 0 to 4, and bone 0 can only have none. load depends on this when
        // it takes the parent's address and depth, and so does every single pass down the array.
        if (bone.parent != c_noParent && bone.parent >= index)
            return refuse(where + " names parent " + std::to_string(bone.parent) + ", not an earlier bone");
        float pose[12];
        // Version 1 stores 48 bytes of pose and version 2 stores 28; the buffer has room for the
        // larger.
        uint32_t floats = version == 1 ? 12 : 7;
        if (!SafeStreamUtil::safeReadBytes(m_stream, pose, floats * sizeof(float)))
            return refuse("file ends in " + where);
        bone.name = boneNameFromFile(name, length);
        if (version == 1)
            readPoseVersion1(pose, bone.local);
        else
            readPoseVersion2(pose, bone.local);
        return true;
    }

    IStream* m_stream;
    const std::string& m_fileName;
};

} // namespace

// Being noexcept, this may return null, and the new expression then yields null without running
// the constructor. Something larger than a Skeleton, such as a derived class, does not fit a pool
// element and goes to the heap.
void* Skeleton::operator new(size_t size) noexcept
{
    return size <= sizeof(Skeleton) ? poolAllocate(skeletonPool, size) : engineMalloc(size);
}

void Skeleton::operator delete(void* memory) { poolFree(skeletonPool, memory); }

Skeleton::~Skeleton() { releaseBones(); }

void Skeleton::touchPose()
{
    // One counter serves all skeletons, which keeps stamps unique between them. Relaxed order is
    // enough because only the number matters, not the visibility of other data. The first stamp is
    // 1, so 0 never stands for a pose.
    static std::atomic<uint64_t> s_stamps{0};
    m_poseStamp = s_stamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Drops the present array first. With a count of zero or a failed allocation the skeleton is left
// with no array and a bone count of 0, so loops over m_boneCount do nothing.
void Skeleton::allocateBones(int32_t count)
{
    releaseBones();
    if (count <= 0)
        return;
    // Remembered because the array must go back to the pool it came from, which the bone count
    // alone would not tell once the globals change.
    m_bonePool = count <= c_smallArrayBones ? smallBoneArrayPool : largeBoneArrayPool;
    void* memory = poolAllocate(m_bonePool, sizeof(Bone) * static_cast<size_t>(count));
    if (memory == nullptr)
        return;
    m_bones = static_cast<Bone*>(memory);
    // The memory is raw, so each bone is constructed in place to get its defaults, such as -1 for
    // no root bone and no override.
    for (int32_t i = 0; i < count; ++i)
        new (&m_bones[i]) Bone();
    m_boneCount = count;
}

void Skeleton::releaseBones()
{
    // Bones hold nothing that needs destroying. A pool released while this
    // skeleton held its array (a world left to the modules' shutdown) took
    // the memory with it: there is nothing to give back.
    if (m_bonePool == nullptr || m_bonePool == smallBoneArrayPool || m_bonePool == largeBoneArrayPool)
        poolFree(m_bonePool, m_bones);
    m_bones = nullptr;
    m_boneCount = 0;
    m_bonePool = nullptr;
}

void Skeleton::makeEmpty()
{
    releaseBones();
    m_overrides.clear();
    m_collisionBones.clear();
    m_fileName.clear();
    m_rootBone = -1;
}

Skeleton& Skeleton::operator=(const Skeleton& other)
{
    if (this == &other)
        return *this;
    touchPose();
    allocateBones(other.m_boneCount);
    for (int32_t i = 0; i < m_boneCount; ++i) {
        Bone& bone = m_bones[i];
        bone = other.m_bones[i];
        // The plain copy still points into the other array. The pointer difference is the parent's
        // index there: a parent at other.m_bones + 3 becomes &m_bones[3].
        bone.parent = other.m_bones[i].parent != nullptr ? &m_bones[other.m_bones[i].parent - other.m_bones] : nullptr;
        // The copied pointer would lead to the other skeleton's targetStorage, which may change or
        // vanish.
        bone.target = nullptr;
        // Overrides stay with the original, so the index would point nowhere.
        bone.overrideIndex = -1;
    }
    m_overrides.clear();
    m_collisionBones = other.m_collisionBones;
    m_fileName = other.m_fileName;
    m_rootBone = other.m_rootBone;
    return *this;
}

void Skeleton::load(const std::string& fileName, bool& ok, IStream* stream)
{
    // The old pose is gone whether or not the file can be read, so the stamp changes and the bones
    // are dropped before the first possible failure.
    touchPose();
    makeEmpty();
    ok = false;
    RefPtr<IStream> opened;
    stream = io::givenOrOpened(stream, fileName, opened);
    if (stream == nullptr) {
        DebugMessage(DTWarning, c_skeletonSource, __LINE__) << "Skeleton (.SKE) file not found \"" << fileName << "\"";
        return;
    }
    m_fileName = fileName;

    SkeletonFileReader reader(stream, fileName);
    int32_t version = 0;
    if (!SafeStreamUtil::safeRead(stream, version)) {
        reader.refuse("file ends in the header");
        return;
    }
    if (version != 1 && version != 2) {
        DebugMessage(DTError, c_skeletonSource, __LINE__)
            << "Skeleton file " << fileName << " wrong file version " << version << "\n";
        return;
    }
    // Bones are built only from a complete set of records, so names of a file refused halfway are
    // never passed to addBoneName.
    std::vector<BoneRecord> records;
    if (!reader.readBones(version, records))
        return;

    allocateBones(static_cast<int32_t>(records.size()));
    for (int32_t i = 0; i < m_boneCount; ++i) {
        const BoneRecord& record = records[static_cast<size_t>(i)];
        Bone& bone = m_bones[i];
        bone.nameIndex = getBoneManager().addBoneName(record.name);
        bone.parent = record.parent != c_noParent ? &m_bones[record.parent] : nullptr;
        bone.localMatrix = record.local;
        // The parent's depth is already final here, since parents come first: a root has 0, its
        // child 1, its grandchild 2.
        bone.depth = bone.parent != nullptr ? bone.parent->depth + 1 : 0;
    }
    // Gives the world matrices their values for the file's own pose, so they can be read straight
    // after loading.
    updateBones(nullptr, -1);
    ok = true;
}

int16_t Skeleton::findBone(uint16_t nameIndex) const
{
    for (int32_t i = 0; i < m_boneCount; ++i)
        if (m_bones[i].nameIndex == nameIndex)
            return static_cast<int16_t>(i);
    return -1;
}

// The matrix is copied into the bone's own storage, so the caller need not keep m. It takes effect
// at the next updateBones.
void Skeleton::setBoneTarget(int32_t i, const Mat4& m)
{
    Bone& bone = m_bones[i];
    if (bone.target == nullptr)
        bone.target = &bone.targetStorage;
    *bone.target = m;
}

void Skeleton::clearBoneTargets()
{
    for (int32_t i = 0; i < m_boneCount; ++i)
        m_bones[i].target = nullptr;
}

void Skeleton::setRootBone(uint16_t nameIndex)
{
    if (m_rootBone >= 0)
        return;
    int16_t root = findBone(nameIndex);
    if (root < 0)
        return;
    m_rootBone = root;
    // The root points at itself only during the pass, so that its children have an index to
    // inherit. With root 4, bone 5 under 4 and bone 6 under 5 both get 4. Afterwards the root
    // returns to -1, or updateBones would copy its matrix onto itself instead of computing it.
    m_bones[root].rootBoneIndex = root;
    // Parents come first, so one pass reaches every descendant.
    for (int32_t i = 0; i < m_boneCount; ++i) {
        const Bone* parent = m_bones[i].parent;
        if (parent != nullptr && parent->rootBoneIndex >= 0)
            m_bones[i].rootBoneIndex = parent->rootBoneIndex;
    }
    m_bones[root].rootBoneIndex = -1;
}

void Skeleton::clearRootBone()
{
    if (m_rootBone < 0)
        return;
    // The world matrices stay collapsed until the next updateBones.
    m_rootBone = -1;
    for (int32_t i = 0; i < m_boneCount; ++i)
        m_bones[i].rootBoneIndex = -1;
}

void Skeleton::addCollisionBone(uint16_t nameIndex, float radius, float extension, int32_t material)
{
    // Taken even when the bone is then ignored; a holder of the old stamp merely works its data
    // out again.
    touchPose();
    int16_t i = findBone(nameIndex);
    if (i < 0 || m_bones[i].parent == nullptr)
        return;
    Bone& bone = m_bones[i];
    bone.collisionRadius = radius;
    bone.collisionExtension = extension;
    bone.collisionMaterial = material;
    m_collisionBones.push_back(i);
}

void Skeleton::setOverride(int32_t i, const Vec3& targetPosition, const Mat4& orientation)
{
    // The limb step reads bones i - 1 and i - 2.
    if (i < 2 || i >= m_boneCount) {
        DebugMessage(DTWarning, c_skeletonSource, __LINE__)
            << "Skeleton " << m_fileName << ": no limb ends at bone " << i << " of " << m_boneCount
            << " (an override needs two bones before its end bone); override ignored";
        return;
    }
    Bone& bone = m_bones[i];
    // A bone's first override appends an entry, and later ones rewrite it, so moving a target
    // repeatedly does not grow the list. With two entries present, a new one gets index 2.
    if (bone.overrideIndex < 0) {
        bone.overrideIndex = static_cast<int32_t>(m_overrides.size());
        m_overrides.emplace_back();
        m_overrides.back().boneIndex = i;
    }
    BoneOverride& entry = m_overrides[static_cast<size_t>(bone.overrideIndex)];
    entry.targetPosition = targetPosition;
    entry.orientation = orientation;
}

void Skeleton::clearOverrides()
{
    // The bones are reset while the entries still exist, because the entries tell which bones hold
    // an index into the list.
    for (const BoneOverride& entry : m_overrides)
        m_bones[entry.boneIndex].overrideIndex = -1;
    m_overrides.clear();
}

// Bends the limb ending at bone i by rewriting the world matrices of bones i - 1 and i - 2, which
// this pass has already computed. Local matrices stay untouched, so the next pass starts again
// from the animated pose.
void Skeleton::solveLimb(int32_t i)
{
    Bone& end = m_bones[i];
    Bone& middle = m_bones[i - 1];
    Bone& upper = m_bones[i - 2];
    const BoneOverride& entry = m_overrides[static_cast<size_t>(end.overrideIndex)];

    // The solver needs to know where the end would lie without the override, and updateBones has
    // not reached that bone yet.
    end.worldMatrix.setProduct(end.localMatrix, middle.worldMatrix);
    Mat4 upperRotation;
    Mat4 middleRotation;
    solveTwoBoneLimb(Vec3(), upper.worldMatrix.getTranslation(), middle.worldMatrix.getTranslation(),
                     end.worldMatrix.getTranslation(), entry.targetPosition, upperRotation, middleRotation);

    // The upper bone turns about its own joint.
    Vec3 upperPosition = upper.worldMatrix.getTranslation();
    upper.worldMatrix *= upperRotation;
    // The rotation turns about the world origin and so moves the joint as well; restoring row 3
    // leaves only the turn.
    upper.worldMatrix.setRow(3, upperPosition);

    // The middle joint is carried along by the turned upper bone. middleRotation is not used: the
    // middle bone's axes are built from the direction to the target instead.
    Vec3 middlePosition = upper.worldMatrix.transformPoint(middle.localMatrix.getTranslation());
    middle.worldMatrix.setRow(3, middlePosition);
    // The middle bone aims straight at the target.
    Vec3 axis0 = middlePosition.vectorTo(entry.targetPosition);
    Vec3 axis1(0.0f, -1.0f, 0.0f);
    Vec3 axis2;
    orthonormalizeBasis(axis2, axis0, axis1);
    middle.worldMatrix.setRow(0, axis0);
    middle.worldMatrix.setRow(1, axis1);
    middle.worldMatrix.setRow(2, axis2);
}

// Visits each bone once, in array order. A collapsed bone and one beyond the depth limit leave the
// loop early, so their targets and overrides have no effect in that pass.
void Skeleton::updateBones(const Mat4* root, int32_t depthLimit)
{
    touchPose();
    for (int32_t i = 0; i < m_boneCount; ++i) {
        Bone& bone = m_bones[i];
        if (bone.rootBoneIndex >= 0) {
            // The root bone stands before its descendants, so its matrix is already this pass's.
            bone.worldMatrix = m_bones[bone.rootBoneIndex].worldMatrix;
            continue;
        }
        // With a limit of 2, depths 0 to 2 are computed in full. A bone of depth 3 takes its
        // parent's position, and one of depth 4 takes that same position from it, so the whole
        // branch gathers at one point.
        if (depthLimit >= 0 && bone.depth > depthLimit) {
            // Deep bones only follow; their rotation stays from the last update.
            if (bone.parent != nullptr)
                bone.worldMatrix.setRow(3, bone.parent->worldMatrix.getTranslation());
            continue;
        }
        // Runs before the end bone's own matrix is computed below, so that the end is placed from
        // the bent middle bone.
        if (bone.overrideIndex >= 0)
            solveLimb(i);
        if (bone.parent == nullptr) {
            if (root != nullptr)
                bone.worldMatrix.setProduct(bone.localMatrix, *root);
            else
                bone.worldMatrix = bone.localMatrix;
            // A bone without a parent is multiplied by the whole target, position included, unlike
            // the bones below it.
            if (bone.target != nullptr)
                bone.worldMatrix *= *bone.target;
        } else if (bone.target != nullptr) {
            Mat4 t;
            t.setProduct(bone.localMatrix, bone.parent->worldMatrix);
            // Only the rotation is combined with the target; the position comes from t, so the
            // bone turns about its own joint and stays attached to its parent.
            bone.worldMatrix.setRotationProduct(t, *bone.target);
            bone.worldMatrix.setRow(3, t.getTranslation());
        } else {
            bone.worldMatrix.setProduct(bone.localMatrix, bone.parent->worldMatrix);
        }
        // Comes last, so the override's axes replace whatever rotation the bone got above, while
        // row 3 keeps the position reached by the limb.
        if (bone.overrideIndex >= 0) {
            const Mat4& orientation = m_overrides[static_cast<size_t>(bone.overrideIndex)].orientation;
            for (int row = 0; row < 3; ++row)
                bone.worldMatrix.setRow(row, orientation.getRow(row));
        }
    }
}

void Skeleton::setBonePose(int32_t i, const Quat& rotation, const Vec3& position)
{
    Mat4& local = m_bones[i].localMatrix;
    rotation.toMatrix(local);
    local.setRow(3, position);
}

void Skeleton::blendBonePose(int32_t i, const Quat& rotation, const Vec3* position, float weight)
{
    Mat4& local = m_bones[i].localMatrix;
    // Read before toMatrix rewrites the matrix, since a null position means the bone keeps this
    // one.
    Vec3 current = local.getTranslation();
    if (weight >= 1.0f) {
        rotation.toMatrix(local);
        local.setRow(3, position != nullptr ? *position : current);
        return;
    }
    // The present rotation is recovered from the matrix, so successive calls build on each other:
    // a second blend starts from the result of the first.
    Quat from;
    from.fromMatrix(local);
    Quat blended;
    blended.slerp(from, rotation, weight);
    blended.toMatrix(local);
    if (position != nullptr)
        current.lerpTo(*position, weight);
    local.setRow(3, current);
}

} // namespace tovi::kov2::geom
