/*
 * Exercises bone names, skeleton loading and posing, and the pools that skeletons take memory
 * from. Most cases build a small file in memory, load it, change local matrices or settings and
 * call updateBones() before reading world matrices, because the changes reach those only through
 * the update. Names go through the bone manager shared by the whole process, so a name resolves
 * only after a file with it has been loaded, and cases that care about registration use names of
 * their own or compare counts. The last case sets up the pools and releases them again, leaving a
 * skeleton alive in between to check that order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/BoneAnimation/BoneManager.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/MemoryPool.h"
#include "Engine/Math/MathUtil.h"
#include "AnimationFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using halvo::test::MessageCapture;
using halvo::test::SkeletonBone;

namespace {

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A skeleton read from the bytes through a memory stream.
bool loadBytes(Skeleton& skeleton, const std::string& bytes, const std::string& name = "test.ske")
{
    // Starts false, so a loader that never sets it counts as a failure. The stream is a temporary
    // that lives until the load call has finished.
    bool ok = false;
    skeleton.load(name, ok, halvo::test::memoryStream(bytes).get());
    return ok;
}

// root - a - b - c along x (one unit each) and root - d.
std::vector<SkeletonBone> chain()
{
    // The number after the name is the parent's index, 0xFFFF for none, and a parent comes before
    // its children. Positions are relative to the parent, so C, with three steps of 1, stands at x
    // = 3 in the world.
    return {{"Root", 0xFFFF, Quat(), Vec3(0, 0, 0)},
            {"A", 0, Quat(), Vec3(1, 0, 0)},
            {"B", 1, Quat(), Vec3(1, 0, 0)},
            {"C", 2, Quat(), Vec3(1, 0, 0)},
            {"D", 0, Quat(), Vec3(0, 1, 0)}};
}

// Only looks the name up and adds nothing, so it gives c_noBoneName until some load has registered
// the name.
uint16_t nameIndex(const char* name) { return getBoneManager().getBoneNameIndex(name); }

} // namespace

TEST(BoneManager, NamesAreSharedWithoutRegardToCase)
{
    // A manager of its own, so names registered by other cases cannot change the indices.
    BoneManager names;
    uint16_t spine = names.addBoneName("bip01 spine");
    EXPECT_EQ(names.addBoneName("BIP01 Spine"), spine);
    EXPECT_EQ(names.getBoneNameIndex("Bip01 SPINE"), spine);
    EXPECT_EQ(names.getBoneName(spine), "bip01 spine");
    EXPECT_EQ(names.getBoneNameIndex("bip01 head"), c_noBoneName);
    EXPECT_EQ(names.getBoneName(0xFFFF), "Invalid bone name index");
    // Just one name was added, so the next index is the first one past the end.
    EXPECT_EQ(names.getBoneName(static_cast<uint16_t>(spine + 1)), "Invalid bone name index");
}

TEST(BoneManager, FullListRefusesWithWarningAndKeepsNoneFree)
{
    // 65535 names take the indices 0 to 0xFFFE. That leaves 0xFFFF unused as an index, and files
    // can use it to mean no parent.
    BoneManager names;
    for (uint32_t i = 0; i < 0xFFFF; ++i)
        ASSERT_EQ(names.addBoneName("b" + std::to_string(i)), i);
    // Begins after the filling, so the single warning counted below belongs to the refused name.
    MessageCapture capture;
    EXPECT_EQ(names.addBoneName("one more"), c_noBoneName);
    EXPECT_EQ(names.getCount(), 0xFFFFu);
    EXPECT_EQ(capture.texts(DTWarning).size(), 1u);
    EXPECT_EQ(names.addBoneName("b7"), 7); // existing names still resolve
}

TEST(BoneManager, FileNamesAreTrimmedAndLowerCased)
{
    // Trailing spaces are dropped and leading ones kept, so " X " becomes " x". The first
    // character survives even if it is a space: three spaces become one.
    const struct {
        std::string stored;
        std::string registered;
    } cases[] = {{"Bip01 Spine  ", "bip01 spine"}, {"   ", " "}, {"Hand\0junk", "hand"}, {"", ""}, {" X ", " x"}};
    for (const auto& c : cases)
        EXPECT_EQ(boneNameFromFile(c.stored.data(), c.stored.size()), c.registered) << c.stored;
}

TEST(Skeleton, VersionOneTranslationGivesIdentityRows)
{
    halvo::test::ByteWriter w;
    w.i32(1).i32(1).name("Only").u16(0xFFFF);
    // Version 1 stores three groups of four floats with the translation last in each: 4, 5 and 6
    // here. The loaded matrix has them together in its fourth row.
    const float stored[12] = {1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6};
    for (float f : stored)
        w.f32(f);
    Skeleton s;
    ASSERT_TRUE(loadBytes(s, w.str()));
    const Mat4& m = s.getLocalMatrix(0);
    const float expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {4, 5, 6, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(m.m[i][j], expected[i][j]) << i << "," << j;
}

TEST(Skeleton, LoadRegistersNamesOnceAndComputesDepthAndWorld)
{
    std::vector<SkeletonBone> bones = chain();
    // The trailing spaces and capitals are in the file only; the lookup below uses the cleaned
    // name.
    bones[1].name = "Bip01 Spine  ";
    std::string bytes = halvo::test::skeletonFile(2, bones);
    Skeleton s;
    ASSERT_TRUE(loadBytes(s, bytes, "first.ske"));
    // The shared manager may already hold names from other cases, so the count is compared before
    // and after the second load rather than with a fixed number.
    size_t names = getBoneManager().getCount();
    Skeleton again;
    ASSERT_TRUE(loadBytes(again, bytes, "second.ske"));
    EXPECT_EQ(getBoneManager().getCount(), names);
    EXPECT_EQ(s.findBone(nameIndex("bip01 spine")), 1);
    EXPECT_EQ(s.findBone(nameIndex("nothing such")), -1);
    EXPECT_EQ(s.getFileName(), "first.ske");
    const int depths[] = {0, 1, 2, 3, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.getBone(i).depth, depths[i]) << i;
    // The load computes world matrices by itself; updateBones() has not been called here.
    expectNear(s.getWorldMatrix(3).getTranslation(), Vec3(3, 0, 0));
}

TEST(Skeleton, WrongVersionAndMissingFileLeaveAnEmptySkeleton)
{
    MessageCapture capture;
    Skeleton s;
    EXPECT_FALSE(loadBytes(s, halvo::test::ByteWriter().i32(3).i32(0).str(), "x"));
    EXPECT_EQ(s.getBoneCount(), 0);
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"Skeleton file x wrong file version 3\n"});

    halvo::test::MemoryFiles files;
    // Starts true, to show that a missing file sets it to false.
    bool ok = true;
    s.load("objects/none.ske", ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(capture.contains(DTWarning, "Skeleton (.SKE) file not found \"objects/none.ske\""));
    EXPECT_EQ(s.getFileName(), "");
}

TEST(Skeleton, BadFilesAreRefusedWithAWarning)
{
    // Writes two bones whatever count the header claims, so the count can be made to disagree with
    // the data. The pose is seven floats, a quaternion with w last and then the position; the 1 at
    // place 3 makes it unturned at the origin.
    auto file = [](int32_t count, const std::string& name, uint16_t parent) {
        halvo::test::ByteWriter w;
        w.i32(2).i32(count).name("refused root").u16(0xFFFF);
        for (int i = 0; i < 7; ++i)
            w.f32(i == 3 ? 1.0f : 0.0f);
        w.name(name).u16(parent);
        for (int i = 0; i < 7; ++i)
            w.f32(i == 3 ? 1.0f : 0.0f);
        return w.str();
    };
    std::string good = file(2, "refused child", 0);
    // 81 is one more than the 80 bones of the large bone array. In "parent after it" the count of
    // 3 makes index 2 a declared bone, so the parent is not simply out of range. Six bytes end
    // halfway through the four-byte count.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"81 bones", halvo::test::ByteWriter().i32(2).i32(81).str()},
        {"negative count", halvo::test::ByteWriter().i32(2).i32(-1).str()},
        {"name of 65 bytes", file(2, std::string(65, 'n'), 0)},
        {"parent is itself", file(2, "refused child", 1)},
        {"parent after it", file(3, "refused child", 2)},
        {"more bones than written", file(3, "refused child", 0)},
        {"cut in the pose", good.substr(0, good.size() - 1)},
        {"cut in the name", good.substr(0, 50)},
        {"cut in the count", good.substr(0, 6)},
    };
    for (const auto& c : cases) {
        MessageCapture capture;
        Skeleton s;
        EXPECT_FALSE(loadBytes(s, c.bytes)) << c.what;
        EXPECT_EQ(s.getBoneCount(), 0) << c.what;
        // Exactly one warning: loading stops at the first problem and reports it once.
        EXPECT_EQ(capture.texts(DTWarning).size(), 1u) << c.what;
    }
    // Names of a refused file are not registered.
    EXPECT_EQ(nameIndex("refused root"), c_noBoneName);
    // The valid file has to come last. It uses the names of the refused ones, and loading it
    // registers them, which would spoil the check just above.
    Skeleton s;
    EXPECT_TRUE(loadBytes(s, good));
    EXPECT_EQ(s.findBone(nameIndex("refused child")), 1);
}

TEST(Skeleton, DepthLimitMovesDeepBonesToTheirParentKeepingRotation)
{
    Skeleton s;
    ASSERT_TRUE(loadBytes(s, halvo::test::skeletonFile(2, chain())));
    Mat4 turned;
    turned.setIdentity();
    turned.setRotationY(90.0f);
    // Changed locally but not updated yet, so B's world matrix still has the unturned axes from
    // the load.
    s.setLocalMatrix(2, turned);
    Mat4 root;
    root.setIdentity();
    root.setRow(3, Vec3(0, 10, 0));
    // With a limit of 0 only the root, at depth 0, gets a full update. Each deeper bone takes its
    // parent's world position, so the whole chain ends at (0, 10, 0).
    s.updateBones(&root, 0);
    expectNear(s.getWorldMatrix(0).getTranslation(), Vec3(0, 10, 0));
    for (int i = 1; i < 5; ++i)
        expectNear(s.getWorldMatrix(i).getTranslation(), s.getBone(i).parent->worldMatrix.getTranslation());
    // Rotation rows kept from the full update at load.
    expectNear(s.getWorldMatrix(2).getRow(0), Vec3(1, 0, 0));
}

TEST(Skeleton, RootBoneCollapsesItsSubtreeOnce)
{
    std::vector<SkeletonBone> bones = chain();
    bones[3].parent = 1; // a has two children, b and c
    Skeleton s;
    ASSERT_TRUE(loadBytes(s, halvo::test::skeletonFile(2, bones)));
    // The first call wins until clearRootBone(); the later request for the root is dropped without
    // replacing it.
    s.setRootBone(nameIndex("a"));
    s.setRootBone(nameIndex("root")); // ignored while one is set
    EXPECT_EQ(s.getRootBone(), 1);
    s.updateBones(nullptr, -1);
    // Both children of A fall onto it, while D, outside its subtree, keeps its place.
    for (int child : {2, 3})
        expectNear(s.getWorldMatrix(child).getTranslation(), s.getWorldMatrix(1).getTranslation());
    expectNear(s.getWorldMatrix(4).getTranslation(), Vec3(0, 1, 0));
    // Clearing alone moves nothing; the next update puts B back at x = 2.
    s.clearRootBone();
    s.updateBones(nullptr, -1);
    expectNear(s.getWorldMatrix(2).getTranslation(), Vec3(2, 0, 0));
    s.setRootBone(nameIndex("root"));
    // Index 0 is a valid choice here and must not be mistaken for "none set".
    EXPECT_EQ(s.getRootBone(), 0);
}

TEST(Skeleton, CollisionBonesNeedAParent)
{
    Skeleton s;
    ASSERT_TRUE(loadBytes(s, halvo::test::skeletonFile(2, chain())));
    // Neither the parentless root nor an unknown name is added.
    s.addCollisionBone(nameIndex("root"), 0.3f, 0.0f, 5);
    s.addCollisionBone(nameIndex("no bone of that name"), 0.3f, 0.0f, 5);
    EXPECT_TRUE(s.getCollisionBones().empty());
    s.addCollisionBone(nameIndex("b"), 0.3f, 0.5f, 7);
    // Repeating a bone is not filtered out: the list holds its index twice.
    s.addCollisionBone(nameIndex("b"), 0.3f, 0.5f, 7);
    EXPECT_EQ(s.getCollisionBones(), (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(s.getBone(2).collisionMaterial, 7);
    EXPECT_FLOAT_EQ(s.getBone(2).collisionExtension, 0.5f);
    // A bone that was never added keeps a radius of -1, which tells it from one with a real
    // radius.
    EXPECT_FLOAT_EQ(s.getBone(1).collisionRadius, -1.0f);
}

TEST(Skeleton, OverrideInReachPutsTheEndOnTheTarget)
{
    // The limb a - b - c bends at b (a straight limb cannot bend).
    std::vector<SkeletonBone> bones = chain();
    // The bones are now about 1.04 and 1 long, so from A's joint at (1,0,0) the end can reach
    // about 2.04. The targets are about 1.32, 1.22 and 1.2 away.
    bones[2].position = Vec3(1, 0.3f, 0);
    Skeleton s;
    ASSERT_TRUE(loadBytes(s, halvo::test::skeletonFile(2, bones)));
    Mat4 orientation;
    orientation.setIdentity();
    orientation.setRotationY(30.0f);
    const Vec3 targets[] = {Vec3(2.0f, 0.8f, 0.3f), Vec3(1.5f, -0.5f, 1.0f), Vec3(2.2f, 0.0f, 0.0f)};
    for (const Vec3& target : targets) {
        // Setting the same bone again replaces its override, so three rounds leave one entry.
        // Position and orientation are both met in world space, and the update has to follow
        // before they show.
        s.setOverride(3, target, orientation);
        s.updateBones(nullptr, -1);
        expectNear(s.getWorldMatrix(3).getTranslation(), target, 1e-4f);
        for (int row = 0; row < 3; ++row)
            expectNear(s.getWorldMatrix(3).getRow(row), orientation.getRow(row));
        // The upper bone turned about its own joint.
        expectNear(s.getWorldMatrix(1).getTranslation(), Vec3(1, 0, 0));
    }
    EXPECT_EQ(s.getOverrides().size(), 1u);
    s.clearOverrides();
    EXPECT_EQ(s.getBone(3).overrideIndex, -1);
    // The end returns to its loaded place, (3, 0.3, 0), so solving the limb must not have altered
    // the stored local matrices.
    s.updateBones(nullptr, -1);
    expectNear(s.getWorldMatrix(3).getTranslation(), Vec3(3, 0.3f, 0));
}

TEST(Skeleton, OverrideWithoutTwoBonesBeforeItIsRefused)
{
    Skeleton s;
    ASSERT_TRUE(loadBytes(s, halvo::test::skeletonFile(2, chain())));
    // -1 and 5 are outside the five bones, 0 is the root and 1 has just the root above it. An
    // override needs a parent and a grandparent to bend.
    for (int32_t bad : {-1, 0, 1, 5}) {
        MessageCapture capture;
        s.setOverride(bad, Vec3(1, 1, 1), Mat4::identity());
        EXPECT_EQ(capture.texts(DTWarning).size(), 1u) << bad;
    }
    EXPECT_TRUE(s.getOverrides().empty());
    // Updating after the refusals must still work, with no half-made override left behind.
    s.updateBones(nullptr, -1);
}

TEST(Skeleton, CopyRelinksParentsAndDropsOverridesAndTargets)
{
    Skeleton s;
    ASSERT_TRUE(loadBytes(s, halvo::test::skeletonFile(2, chain()), "orig.ske"));
    // Sets one of everything a copy may or may not take: the override and the bone target are
    // dropped, the collision bone and the root bone are kept.
    s.setOverride(3, Vec3(2, 1, 0), Mat4::identity());
    Mat4 turn;
    turn.setIdentity();
    turn.setRotationY(90.0f);
    s.setBoneTarget(1, turn);
    s.addCollisionBone(nameIndex("c"), 0.1f, 0.0f, 1);
    s.setRootBone(nameIndex("d"));

    Skeleton copy;
    copy = s;
    EXPECT_EQ(copy.getBoneCount(), 5);
    // Parent links are pointers into the bone array, so the copy has to point into its own. Links
    // into the source would follow its poses and dangle once it is gone.
    EXPECT_EQ(copy.getBone(3).parent, &copy.getBone(2));
    EXPECT_EQ(copy.getBoneTarget(1), nullptr);
    EXPECT_EQ(copy.getBone(3).overrideIndex, -1);
    EXPECT_TRUE(copy.getOverrides().empty());
    EXPECT_EQ(copy.getCollisionBones(), s.getCollisionBones());
    EXPECT_EQ(copy.getFileName(), "orig.ske");
    EXPECT_EQ(copy.getRootBone(), 4);
    copy.updateBones(nullptr, -1);
    // C stands straight at x = 3, which also shows that neither the override nor the turn on A
    // came along. The copied root bone is D, which has no children to collapse.
    expectNear(copy.getWorldMatrix(3).getTranslation(), Vec3(3, 0, 0));
}

TEST(Skeleton, TargetsTurnAfterTheParent)
{
    Skeleton s;
    ASSERT_TRUE(loadBytes(s, halvo::test::skeletonFile(2, chain())));
    Mat4 turn;
    turn.setIdentity();
    turn.setRotationY(90.0f);
    s.setBoneTarget(2, turn);
    // The returned pointer refers to storage inside the bone itself, so the caller must not free
    // it.
    EXPECT_EQ(s.getBoneTarget(2), &s.getBone(2).targetStorage);
    s.updateBones(nullptr, -1);
    // b keeps its position, turns its axes; c follows the turned axes.
    expectNear(s.getWorldMatrix(2).getTranslation(), Vec3(2, 0, 0));
    expectNear(s.getWorldMatrix(2).getRow(0), turn.getRow(0));
    expectNear(s.getWorldMatrix(3).getTranslation(), Vec3(2, 0, 0) + turn.getRow(0));
    s.clearBoneTargets();
    EXPECT_EQ(s.getBoneTarget(2), nullptr);
}

TEST(Skeleton, BlendBonePoseByWeight)
{
    Skeleton s;
    ASSERT_TRUE(loadBytes(s, halvo::test::skeletonFile(2, chain())));
    const float half = std::sqrt(0.5f);
    // The quaternion holds the sine and cosine of half the angle, both 0.7071 for 90 degrees.
    Quat quarter(0, half, 0, half); // 90 degrees about y
    Vec3 to(3, 0, 0);
    // A weight of 0 leaves rotation and position as they were, so the next blend still starts from
    // the loaded pose.
    s.blendBonePose(1, quarter, &to, 0.0f);
    expectNear(s.getLocalMatrix(1).getTranslation(), Vec3(1, 0, 0));
    expectNear(s.getLocalMatrix(1).getRow(0), Vec3(1, 0, 0));
    // Halfway from x = 1 to x = 3 is 2, and halfway to 90 degrees is 45, for which the quaternion
    // uses pi / 8.
    s.blendBonePose(1, quarter, &to, 0.5f);
    expectNear(s.getLocalMatrix(1).getTranslation(), Vec3(2, 0, 0));
    Mat4 eighth;
    Quat(0, std::sin(c_pi / 8), 0, std::cos(c_pi / 8)).toMatrix(eighth);
    expectNear(s.getLocalMatrix(1).getRow(0), eighth.getRow(0));
    // Without a position only the rotation is blended: x stays at 2 even at full weight.
    s.blendBonePose(1, quarter, nullptr, 1.0f);
    expectNear(s.getLocalMatrix(1).getTranslation(), Vec3(2, 0, 0));
    Mat4 full;
    quarter.toMatrix(full);
    expectNear(s.getLocalMatrix(1).getRow(2), full.getRow(2));
}

namespace tovi::kov2 {
IModule* createModule_Engine_Core();
}

TEST(BoneAnimationPools, ElementsSizedFromTheRecordsAndReleased)
{
    IModule* core = createModule_Engine_Core();
    // The standard memory pool has to be registered and made the default before the pools are
    // created, because they are cast to MemoryPool below to read their sizes.
    classManager->registerModule(core);
    core->release();
    classManager->setDefaultClass(IMemoryPool::c_iid, c_classIdMemoryPoolStandard);

    createBoneAnimationPools();
    const struct {
        IMemoryPool* pool;
        size_t element;
        int32_t count;
    } cases[] = {{skeletonPool, sizeof(Skeleton), 256},
                 {smallBoneArrayPool, sizeof(Bone) * 10, 1024},
                 {largeBoneArrayPool, sizeof(Bone) * 80, 256}};
    for (const auto& c : cases) {
        auto* pool = dynamic_cast<MemoryPool*>(c.pool);
        ASSERT_NE(pool, nullptr) << c.element;
        // The element size is rounded up to a multiple of 4, so 10 bytes would become 12.
        EXPECT_EQ(pool->getMaxAllocSize(), (c.element + 3) / 4 * 4);
        EXPECT_EQ(pool->getMaxNumAllocs(), c.count);
    }
    // Skeletons and both sizes of bone array come from the pools and go back.
    std::vector<SkeletonBone> many;
    // Eleven bones are one too many for the small array of 10, so this skeleton needs the large
    // one, while the five-bone chain fits the small one. Assigning it to the smaller skeleton
    // makes that one change array size too.
    for (int i = 0; i < 11; ++i)
        many.push_back({"pooled " + std::to_string(i), static_cast<uint16_t>(i == 0 ? 0xFFFF : i - 1), Quat(), Vec3()});
    auto* large = new Skeleton();
    ASSERT_TRUE(loadBytes(*large, halvo::test::skeletonFile(2, many)));
    auto* small = new Skeleton();
    ASSERT_TRUE(loadBytes(*small, halvo::test::skeletonFile(2, chain())));
    *small = *large;
    EXPECT_EQ(small->getBoneCount(), 11);
    // Both are deleted while the pools still exist, so their memory can go back there.
    delete large;
    delete small;

    // Obvious fault: a skeleton that outlives the pools (a world left to the
    // modules' shutdown) must not give its bones back to a released pool.
    Skeleton survivor;
    ASSERT_TRUE(loadBytes(survivor, halvo::test::skeletonFile(2, many)));
    releaseBoneAnimationPools();
    EXPECT_EQ(skeletonPool, nullptr);
    EXPECT_EQ(smallBoneArrayPool, nullptr);
    EXPECT_EQ(largeBoneArrayPool, nullptr);
    // The pointers are null by now, and a second release has to accept that.
    releaseBoneAnimationPools(); // nothing left to release
    bool ok = false;
    // A failed load still clears the skeleton first, which here means letting go of bones
    // allocated before the pools were released.
    survivor.load("missing.ske", ok); // drops its bones
    EXPECT_EQ(survivor.getBoneCount(), 0);
    // With the pools gone, loading falls back to the heap. These bones are freed when survivor
    // goes out of scope at the end of the case.
    ASSERT_TRUE(loadBytes(survivor, halvo::test::skeletonFile(2, many))); // from the heap now
    EXPECT_EQ(survivor.getBoneCount(), 11);
}
