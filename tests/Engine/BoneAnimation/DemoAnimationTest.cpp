// The generator's skeleton and clips (scripts/make_demo.py, and its writers'
// samples that seed the fuzz targets) load and pose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "AnimationFiles.h"
#include "Engine/BoneAnimation/BoneAnimation.h"
#include "Engine/BoneAnimation/BoneManager.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

namespace {

// A file that cannot be opened gives an empty string rather than an error, so a missing output
// shows up later as a failed load.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The demo mod and the writers' samples, written once for all cases.
struct DemoFiles : ::testing::Test {
    // Runs once before the first case. Both scripts must exit with 0; if the first fails, the
    // second is not started and s_made stays false.
    static void SetUpTestSuite()
    {
        s_dir = new halvo::test::TempDir();
        std::string source = HALVO_SOURCE_DIR;
        std::string demo = "python3 '" + source + "/scripts/make_demo.py' '" + s_dir->path() + "/demo'";
        std::string samples = "python3 '" + source + "/fuzz/animation_seeds.py' '" + s_dir->path() + "/samples'";
        s_made = std::system(demo.c_str()) == 0 && std::system(samples.c_str()) == 0;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    // A fatal failure here keeps the case's body from running, so no case reads files that were
    // never written.
    void SetUp() override { ASSERT_TRUE(s_made) << "the generator failed"; }

    // Copies the generated file into the in-memory files under the same relative name, then loads
    // it by that name. The check is not fatal because ASSERT macros need a function that returns
    // void; a failed load is reported and the skeleton is still returned.
    Skeleton skeleton(const std::string& relative)
    {
        files.put(relative, readFile(s_dir->path() + "/" + relative));
        Skeleton s;
        bool ok = false;
        s.load(relative, ok);
        EXPECT_TRUE(ok) << relative;
        return s;
    }
    // Returns the load result instead of checking it, so that the caller can stop with ASSERT_TRUE
    // before it samples the clip.
    bool clip(BoneAnimation& clip, const std::string& relative)
    {
        files.put(relative, readFile(s_dir->path() + "/" + relative));
        bool ok = false;
        clip.load(relative, ok);
        return ok;
    }

    halvo::test::MemoryFiles files;
    static halvo::test::TempDir* s_dir;
    static bool s_made;
};

halvo::test::TempDir* DemoFiles::s_dir = nullptr;
bool DemoFiles::s_made = false;

// The position in this list is the bone index the cases below rely on: 7 is the head, 12 and 13
// the left and right thigh, 14 the left calf.
const char* const c_boneNames[] = {"bip01",          "bip01 pelvis",   "bip01 spine",      "bip01 spine1",
                                   "bip01 spine2",   "bip01 spine3",   "bip01 neck",       "bip01 head",
                                   "bip01 r clavicle", "bip01 r upperarm", "bip01 r forearm", "bip01 r hand",
                                   "bip01 l thigh",  "bip01 r thigh",  "bip01 l calf",     "bip01 r calf"};

} // namespace

TEST_F(DemoFiles, SoldierSkeletonHasItsSixteenBonesInOrder)
{
    Skeleton s = skeleton("demo/objects/demo/demosoldier.ske");
    ASSERT_EQ(s.getBoneCount(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(getBoneManager().getBoneName(s.getBone(i).nameIndex), c_boneNames[i]) << i;
    // The lookups use mixed case on purpose. Spine is bone 2 and Head bone 7, hence the 5; two
    // failed lookups would both give -1 and not satisfy this.
    EXPECT_EQ(s.findBone(getBoneManager().getBoneNameIndex("Bip01 Head")),
              s.findBone(getBoneManager().getBoneNameIndex("Bip01 Spine")) + 5);
    EXPECT_EQ(s.getBone(0).parent, nullptr);
    EXPECT_EQ(s.getBone(11).parent, &s.getBone(10));
}

TEST_F(DemoFiles, BothSkeletonVersionsGiveTheSameWorldMatrices)
{
    Skeleton v1 = skeleton("samples/skeleton/demosoldier_v1.ske");
    Skeleton v2 = skeleton("samples/skeleton/demosoldier_v2.ske");
    ASSERT_EQ(v1.getBoneCount(), 16);
    ASSERT_EQ(v2.getBoneCount(), 16);
    for (int i = 0; i < 16; ++i)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(v1.getWorldMatrix(i).m[r][c], v2.getWorldMatrix(i).m[r][c], 1e-5f) << i;
}

TEST_F(DemoFiles, ClipsLoadAndPoseTheSoldier)
{
    Skeleton s = skeleton("demo/objects/demo/demosoldier.ske");
    // Copied before any sampling, because sample() writes its pose into the skeleton it is given.
    // The copy keeps the loaded pose to compare with.
    Skeleton bind = s;
    BoneAnimation stand;
    ASSERT_TRUE(clip(stand, "demo/Animations/demo/stand.baf"));
    EXPECT_EQ(stand.getFrames().getFrameCount(), 10);
    // The standing clip has to reproduce the loaded pose, within a tolerance wider than the one
    // used between the two skeleton versions.
    stand.sample(s, 0.3f, 1.0f, -1);
    for (int i = 0; i < 16; ++i)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(s.getLocalMatrix(i).m[r][c], bind.getLocalMatrix(i).m[r][c], 2e-4f) << i;

    BoneAnimation run;
    ASSERT_TRUE(clip(run, "demo/Animations/demo/run.baf"));
    ASSERT_EQ(run.getFrames().getFrameCount(), 10);
    run.setLooping(true);
    float a[4], b[4];
    // Frame 2 has the thighs in opposite swing, so the first rotation components must be equal in
    // size and opposite in sign.
    run.getFrames().getRotation(12, 2, a); // left thigh forward, right back
    run.getFrames().getRotation(13, 2, b);
    EXPECT_GT(a[0], 0.2f);
    EXPECT_NEAR(b[0], -a[0], 1e-4f);
    // Sampling changes the local matrices; updateBones() then carries them down to the world
    // matrices. Without it the calf would still be where loading put it.
    run.sample(s, 0.25f, 1.0f, -1);
    s.updateBones(nullptr, -1);
    // The calves swing with the thighs.
    EXPECT_GT((s.getWorldMatrix(14).getTranslation() - bind.getWorldMatrix(14).getTranslation()).length(), 0.1f);

    for (const char* name : {"samples/bone_animation/stand.baf", "samples/bone_animation/run.baf"}) {
        BoneAnimation sample;
        EXPECT_TRUE(clip(sample, name)) << name;
    }
}
