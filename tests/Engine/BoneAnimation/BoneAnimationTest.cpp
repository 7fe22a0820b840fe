/*
 * Builds clip files in memory, loads them through BoneAnimation and checks each stage: decoding
 * the runs, refusing malformed files, choosing frames for a time and writing poses into a
 * Skeleton. A bone has seven tracks, 0 to 3 for the rotation with w last and 4 to 6 for the
 * position. Loading records bone names, and sampling turns them into indices of the skeleton at
 * hand. Most pose checks use a bone whose x grows by 100 per frame, so a pose can be read back as
 * a frame number.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/BoneAnimation/BoneAnimation.h"
#include "Engine/BoneAnimation/BoneManager.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/DebugMessage.h"
#include "AnimationFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using halvo::test::ClipBone;
using halvo::test::MessageCapture;
using halvo::test::constantRun;
using halvo::test::frameRun;
using halvo::test::join;

namespace {

// Every track of the bone one constant run of value v over frames.
ClipBone constantBone(const std::string& name, int16_t v, int frames)
{
    ClipBone bone{name, {}};
    for (auto& track : bone.tracks)
        track = constantRun(v, frames);
    return bone;
}

struct Fixture : ::testing::Test {
    halvo::test::MemoryFiles files;

    // Loads the clip from "clip.baf" holding bytes.
    bool load(BoneAnimation& clip, const std::string& bytes, const std::string& name = "clip.baf")
    {
        files.put(name, bytes);
        bool ok = false;
        clip.load(name, ok);
        return ok;
    }

    // A skeleton of the bones root - a - b - c - d (each the child of the last).
    Skeleton chain(const std::vector<std::string>& names = {"Root", "A", "B", "C", "D", "E"})
    {
        // A parent of 0xFFFF marks the root, and any other bone hangs on the one before it, so a
        // bone's index is also its depth. Each starts at x = 1, which is how the tests recognise a
        // bone that sampling left alone.
        std::vector<halvo::test::SkeletonBone> bones;
        for (size_t i = 0; i < names.size(); ++i)
            bones.push_back({names[i], static_cast<uint16_t>(i == 0 ? 0xFFFF : i - 1), Quat(), Vec3(1, 0, 0)});
        Skeleton s;
        bool ok = false;
        s.load("chain.ske", ok, halvo::test::memoryStream(halvo::test::skeletonFile(2, bones)).get());
        EXPECT_TRUE(ok);
        return s;
    }
};

// Position x of a bone runs 0, 100, 200 ... per frame (precision 15).
ClipBone countingBone(const std::string& name, int frames)
{
    ClipBone bone = constantBone(name, 0, frames);
    // The other rotation tracks are 0, so w = 1 makes the rotation the identity and only x changes
    // with the frame.
    bone.tracks[3] = constantRun(32767, frames); // w = 1
    std::vector<int16_t> xs;
    for (int f = 0; f < frames; ++f)
        xs.push_back(static_cast<int16_t>(100 * f));
    bone.tracks[4] = frameRun(xs);
    return bone;
}

// Turns x back into a frame number. Halfway between frames 4 and 5 the stored value is 450, which
// decodes to 450 / 32767 and comes out here as 4.5.
float frameX(const Skeleton& s, int bone) { return s.getLocalMatrix(bone).getTranslation().x * 32767.0f / 100.0f; }

} // namespace

using BoneAnimationFile = Fixture;

TEST_F(BoneAnimationFile, ConstantRunDecodesAtEveryFrame)
{
    ClipBone bone = constantBone("bip01", 16383, 10);
    // The low seven bits of a header are the frame count, 0x80 marks a constant run and the high
    // byte is the distance in words to the next header. 0x028A is thus a constant run of 10 frames
    // that takes 2 words.
    ASSERT_EQ(static_cast<uint16_t>(bone.tracks[0][0]), 0x028A);
    BoneAnimation clip;
    ASSERT_TRUE(load(clip, halvo::test::clipFile({bone}, 10, 15)));
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_FLOAT_EQ(clip.getFrames().decode(0, frame, 0), 16383.0f / 32767.0f) << frame;
    EXPECT_EQ(clip.getBoneNames(), std::vector<uint16_t>{getBoneManager().getBoneNameIndex("bip01")});
}

TEST_F(BoneAnimationFile, FrameIsFoundByWalkingTheRuns)
{
    ClipBone bone = constantBone("walk", 0, 5);
    // A run of 3 frames with its values, then a constant run of 2.
    bone.tracks[5] = join(frameRun({10, 20, 30}), constantRun(77, 2));
    // Three frames without the constant bit, and 4 words to the next header: the header itself and
    // three values. Frame 3 lies past this run, so decoding jumps to word 4 and takes frame 0 of
    // the run found there.
    ASSERT_EQ(static_cast<uint16_t>(bone.tracks[5][0]), 0x0403);
    ASSERT_EQ(static_cast<uint16_t>(bone.tracks[5][4]), 0x0282);
    BoneAnimation clip;
    ASSERT_TRUE(load(clip, halvo::test::clipFile({bone}, 5, 3)));
    const int16_t expected[] = {10, 20, 30, 77, 77};
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_FLOAT_EQ(clip.getFrames().decode(0, frame, 5), expected[frame] / 7.0f) << frame;
    float position[3];
    clip.getFrames().getPosition(0, 4, position);
    EXPECT_FLOAT_EQ(position[1], 11.0f);
}

TEST_F(BoneAnimationFile, FrameOutOfRangeIsAnAssert)
{
    BoneAnimation clip;
    ASSERT_TRUE(load(clip, halvo::test::clipFile({constantBone("x", 1, 10)}, 10, 15)));
    MessageCapture capture;
    float rotation[4];
    clip.getFrames().getRotation(0, 10, rotation);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].type, DTAssert);
    EXPECT_EQ(capture.messages()[0].expression, "frame < mNoFrames");
    EXPECT_EQ(capture.messages()[0].text, "Trying to play frame number 10 of an animation with 10");
    // The stored w is 1 / 32767, so 1.0 here is not clip data: after the assert the rotation falls
    // back to a w of 1.
    EXPECT_EQ(rotation[3], 1.0f);
}

TEST_F(BoneAnimationFile, WrongVersionMissingFileAndStream)
{
    MessageCapture capture;
    BoneAnimation clip;
    EXPECT_FALSE(load(clip, halvo::test::clipFile({}, 0, 15, 2), "x"));
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"BoneAnimation file x wrong file version 2\n"});

    capture.clear();
    // Starts as true so that the check below proves that load itself clears it.
    bool ok = true;
    clip.load("Animations/none.baf", ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(capture.messages().empty()); // the caller reports it

    // No file of this name exists, so the stream passed in is what gets read. An empty one counts
    // as success and gives a clip without frames or bones.
    clip.load("cached.baf", ok, halvo::test::memoryStream("").get());
    EXPECT_TRUE(ok);
    EXPECT_EQ(clip.getFrames().getFrameCount(), 0);
    EXPECT_TRUE(clip.getSkeletonBones().empty());
}

TEST_F(BoneAnimationFile, BadClipsAreRefusedWithAWarning)
{
    const ClipBone good = countingBone("refused clip bone", 4);
    auto withTrack = [&](int k, std::vector<int16_t> track) {
        ClipBone b = good;
        b.tracks[k] = std::move(track);
        return halvo::test::clipFile({b}, 4, 15);
    };
    std::string valid = halvo::test::clipFile({good}, 4, 15);
    std::string wrongCount = valid;
    // The 17 is the length of "refused clip bone", so this offset has to change along with that
    // name.
    wrongCount[4 + 2 + 2 + 17 + 4 + 1] += 1; // the bone's value count
    std::vector<ClipBone> many(256, constantBone("m", 0, 1));
    // The track cases break one header rule each. 0x0202 has two frames but puts the next header 2
    // words on, inside its own values. 0x0582 points 5 words ahead in a track of 2. 0x0504 needs a
    // header and 4 values where only 3 words exist.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"256 bones", halvo::test::clipFile(many, 1, 15)},
        {"name of 65 bytes", halvo::test::clipFile({constantBone(std::string(65, 'n'), 0, 1)}, 1, 15)},
        {"65536 frames", halvo::test::clipFile({}, 65536, 15)},
        {"negative frames", halvo::test::clipFile({}, -1, 15)},
        {"precision 0", halvo::test::clipFile({}, 1, 0)},
        {"precision 16", halvo::test::clipFile({}, 1, 16)},
        {"value count off", wrongCount},
        {"run of no frames", withTrack(0, join({static_cast<int16_t>(0x0280), 5}, constantRun(5, 4)))},
        {"next header inside its values", withTrack(4, join({0x0202, 1, 2}, constantRun(5, 2)))},
        {"next header past the track", withTrack(4, {0x0582, 1})},
        {"values past the track", withTrack(4, {0x0504, 1, 2})},
        {"runs short of the frames", withTrack(4, constantRun(5, 3))},
        {"empty track", withTrack(6, {})},
        {"cut in the data", valid.substr(0, valid.size() - 1)},
        {"cut in the names", valid.substr(0, 10)},
    };
    for (const auto& c : cases) {
        MessageCapture capture;
        BoneAnimation clip;
        EXPECT_FALSE(load(clip, c.bytes)) << c.what;
        EXPECT_EQ(capture.texts(DTWarning).size(), 1u) << c.what;
        EXPECT_EQ(clip.getFrames().getFrameCount(), 0) << c.what;
    }
    // A refused clip must not leave its bone name behind in the shared bone manager. This has to
    // be checked before the valid clip is loaded, and with a name that no other test uses.
    EXPECT_EQ(getBoneManager().getBoneNameIndex("refused clip bone"), c_noBoneName);
    BoneAnimation clip;
    EXPECT_TRUE(load(clip, valid));
}

TEST(BoneAnimationFrames, LoopingAndClampedChoices)
{
    // Looping wraps the time and multiplies by the frame count: 0.95 * 10 = 9.5 blends frame 9
    // towards 0, and -0.25 wraps to 0.75. Otherwise the time is clamped to 0..1 and multiplied by
    // one less: 0.5 * 9 = 4.5. The end gives frames 8 and 9 with a factor of 1, so b stays in
    // range. NaN and infinity give the start.
    const struct {
        int frames;
        bool looping;
        float time;
        int a, b;
        float f;
    } cases[] = {
        {10, true, 0.95f, 9, 0, 0.5f},   {10, true, 0.0f, 0, 1, 0.0f},  {10, true, 2.25f, 2, 3, 0.5f},
        {10, true, -0.25f, 7, 8, 0.5f},  {10, false, 1.0f, 8, 9, 1.0f}, {10, false, 7.0f, 8, 9, 1.0f},
        {10, false, 0.5f, 4, 5, 0.5f},   {10, false, -0.5f, 0, 1, 0.0f}, {1, false, 2.0f, 0, 0, 0.0f},
        {1, true, 0.5f, 0, 0, 0.5f},     {10, true, NAN, 0, 1, 0.0f},    {10, false, INFINITY, 0, 1, 0.0f},
    };
    for (const auto& c : cases) {
        int a = -1, b = -1;
        float f = -1.0f;
        chooseAnimationFrames(c.frames, c.looping, c.time, a, b, f);
        EXPECT_EQ(a, c.a) << c.frames << " " << c.looping << " " << c.time;
        EXPECT_EQ(b, c.b) << c.frames << " " << c.looping << " " << c.time;
        EXPECT_NEAR(f, c.f, 1e-5f) << c.frames << " " << c.looping << " " << c.time;
    }
}

using BoneAnimationSample = Fixture;

TEST_F(BoneAnimationSample, WeightOneReplacesWeightZeroKeeps)
{
    BoneAnimation clip;
    ASSERT_TRUE(load(clip, halvo::test::clipFile({countingBone("b", 10)}, 10, 15)));
    Skeleton s = chain();
    clip.sample(s, 0.5f, 0.0f, -1);
    EXPECT_FLOAT_EQ(s.getLocalMatrix(2).getTranslation().x, 1.0f);
    clip.sample(s, 0.5f, 1.0f, -1);
    EXPECT_NEAR(frameX(s, 2), 4.5f, 1e-3f);
    // The clip's "b" matched the skeleton's "B", index 2. Once bound, the clip holds skeleton
    // indices and its list of names is empty.
    EXPECT_EQ(clip.getSkeletonBones(), std::vector<uint16_t>{2});
    EXPECT_TRUE(clip.getBoneNames().empty());
    clip.setLooping(true);
    clip.sample(s, 0.95f, 1.0f, -1); // frame 9 towards frame 0
    // The result is again 4.5 but for another reason: halfway between 900 at frame 9 and 0 at
    // frame 0 is 450.
    EXPECT_NEAR(frameX(s, 2), 4.5f, 1e-3f);
}

TEST_F(BoneAnimationSample, MissingBonesAreSkipped)
{
    BoneAnimation clip;
    ASSERT_TRUE(load(clip, halvo::test::clipFile({countingBone("not in the chain", 4), countingBone("c", 4)}, 4, 15)));
    Skeleton s = chain();
    clip.sample(s, 1.0f, 1.0f, -1);
    // A bone that isn't found keeps its place with a marker, so the entries still line up with the
    // clip's tracks.
    EXPECT_EQ(clip.getSkeletonBones(), (std::vector<uint16_t>{BoneAnimation::c_missingBone, 3}));
    EXPECT_NEAR(frameX(s, 3), 3.0f, 1e-3f);
    // A smaller skeleton than the one the clip was bound to keeps its bones.
    Skeleton small = chain({"Root", "A"});
    // The clip stays bound to index 3, which this skeleton of two bones doesn't have, so that
    // entry is skipped and not looked up again.
    clip.sample(small, 1.0f, 1.0f, -1);
    EXPECT_FLOAT_EQ(small.getLocalMatrix(1).getTranslation().x, 1.0f);
}

TEST_F(BoneAnimationSample, SnapModePosesShallowBonesFromFrameA)
{
    std::vector<ClipBone> bones;
    for (const char* name : {"Root", "A", "B", "C", "D", "E"})
        bones.push_back(countingBone(name, 10));
    BoneAnimation clip;
    ASSERT_TRUE(load(clip, halvo::test::clipFile(bones, 10, 15)));
    Skeleton s = chain();
    // Snap mode with a depth of 4 sets the bones down to that depth to frame A, ignoring both the
    // weight of 0.3 and the blend factor. Time 0.5 falls at 4.5, so frame A is 4.
    clip.sample(s, 0.5f, 0.3f, BoneAnimation::c_snapMode + 4);
    for (int i = 0; i <= 4; ++i)
        EXPECT_NEAR(frameX(s, i), 4.0f, 1e-3f) << i; // frame A alone, unblended
    EXPECT_FLOAT_EQ(s.getLocalMatrix(5).getTranslation().x, 1.0f); // depth 5: untouched
    // Without snap mode the number is only a depth limit. Bone 1 is blended to 4.5, while bone 2
    // lies deeper and keeps the 4.0 from the call before. The -1 in the other tests sets no such
    // limit for the bones they check.
    clip.sample(s, 0.5f, 1.0f, 1);
    EXPECT_NEAR(frameX(s, 1), 4.5f, 1e-3f);
    EXPECT_NEAR(frameX(s, 2), 4.0f, 1e-3f);
}
