// Skins: the two-influence reduction, binding by bone name, deformed
// positions (with the vertices that keep their bind pose) and the files the
// reader refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Engine/BoneAnimation/BoneManager.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/BoneAnimation/Skin.h"
#include "Engine/Core/DebugMessage.h"
#include "AnimationFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using halvo::test::ByteWriter;
using halvo::test::MessageCapture;

namespace {

// One bone's pull on a vertex. The bone is an index into the skin's own name list, not into a
// skeleton, and the offset is the vertex position in that bone's space.
struct InfluenceRecord {
    uint16_t bone;
    float weight;
    Vec3 offset;
};

struct VertexRecord {
    Vec3 position;
    std::vector<InfluenceRecord> influences;
};

// Writes the layout the reader expects: version, vertex count, the vertices, then the bone names.
// Each vertex is a position, a one-byte influence count and 18 bytes per influence. The names come
// last, so bone indices appear before the number of bones is known. Nothing is validated, which
// lets cases write broken files.
std::string skinFile(const std::vector<VertexRecord>& vertices, const std::vector<std::string>& bones,
                     int32_t version = 2)
{
    ByteWriter w;
    w.i32(version).i32(static_cast<int32_t>(vertices.size()));
    for (const VertexRecord& v : vertices) {
        w.f32(v.position.x).f32(v.position.y).f32(v.position.z).u8(static_cast<uint32_t>(v.influences.size()));
        for (const InfluenceRecord& i : v.influences)
            w.u16(i.bone).f32(i.weight).f32(i.offset.x).f32(i.offset.y).f32(i.offset.z);
    }
    w.u16(static_cast<uint32_t>(bones.size()));
    for (const std::string& name : bones)
        w.name(name);
    return w.str();
}

bool loadSkinBytes(Skin& skin, const std::string& bytes)
{
    bool ok = false;
    skin.load("test.skn", ok, halvo::test::memoryStream(bytes).get());
    return ok;
}

// Returns the weights in stored order, so a comparison also checks that the heavier influence
// comes first.
std::vector<float> skinWeights(const SkinVertex& v)
{
    std::vector<float> out;
    for (const SkinInfluence& i : v.influences)
        out.push_back(i.weight);
    return out;
}

// Root at the origin, Arm one unit along x, both unturned.
void loadArmSkeleton(Skeleton& skeleton)
{
    // A failed assertion below leaves only this helper, not the case that called it.
    std::string bytes = halvo::test::skeletonFile(
        2, {{"Root", 0xFFFF, Quat(), Vec3(0, 0, 0)}, {"Arm", 0, Quat(), Vec3(1, 0, 0)}});
    bool ok = false;
    skeleton.load("test.ske", ok, halvo::test::memoryStream(bytes).get());
    ASSERT_TRUE(ok);
}

void skinNear(const Vec3& a, const Vec3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

} // namespace

TEST(Skin, KeepsTheTwoHeaviestInfluencesRenormalised)
{
    // The heavier influence takes up what the dropped ones leave: of 0.5, 0.3 and 0.2 the last
    // goes and the first becomes 1 - 0.3 = 0.7. Two very light weights are split evenly, and 0.9
    // with a negligible 0.005 keeps the single weight 0.9, unscaled. Four or five influences give
    // a warning.
    const struct {
        std::vector<float> read;
        std::vector<float> kept;
        size_t warnings;
    } cases[] = {
        {{0.5f, 0.3f, 0.2f}, {0.7f, 0.3f}, 0},
        {{0.3f, 0.7f}, {0.7f, 0.3f}, 0},
        {{0.005f, 0.004f}, {0.5f, 0.5f}, 0},
        {{0.2f, 0.2f, 0.2f, 0.2f}, {0.8f, 0.2f}, 1},
        {{0.2f, 0.2f, 0.2f, 0.2f, 0.2f}, {0.8f, 0.2f}, 1},
        {{0.9f, 0.005f}, {0.9f}, 0},
    };
    for (const auto& c : cases) {
        VertexRecord v;
        for (float w : c.read)
            v.influences.push_back({0, w, Vec3()});
        MessageCapture capture;
        Skin skin;
        // The same vertex is written twice, so influences that are dropped must still be consumed
        // for the second one to read correctly.
        ASSERT_TRUE(loadSkinBytes(skin, skinFile({v, v}, {"root"})));
        ASSERT_EQ(skin.getVertices().size(), 2u);
        std::vector<float> kept = skinWeights(skin.getVertices()[0]);
        ASSERT_EQ(kept.size(), c.kept.size()) << c.read.size();
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_NEAR(kept[i], c.kept[i], 1e-6f);
        // The record after the vertex was read from the right place.
        EXPECT_EQ(skinWeights(skin.getVertices()[1]).size(), c.kept.size());
        // The warning comes once per vertex, hence twice the number in the table.
        EXPECT_EQ(capture.texts(DTWarning).size(), 2 * c.warnings) << c.read.size();
    }
    MessageCapture capture;
    Skin skin;
    ASSERT_TRUE(loadSkinBytes(skin, skinFile({{Vec3(), {{0, 0.2f, Vec3()}, {0, 0.2f, Vec3()}, {0, 0.2f, Vec3()},
                                                    {0, 0.2f, Vec3()}, {0, 0.2f, Vec3()}}}},
                                         {"root"})));
    EXPECT_TRUE(capture.contains(DTWarning, "test.skn, max 4 bones per vertex in skin, this skin=5"));
}

TEST(Skin, BindsByNameAndDeformsWithTheSkeleton)
{
    Skeleton skeleton;
    loadArmSkeleton(skeleton);
    // Skin bones: ARM (any case), root, and two the skeleton lacks (one
    // the bone manager knows, one it does not).
    getBoneManager().addBoneName("skintest tail");
    // Bone numbers follow the name list passed below: 0 is ARM, 1 root, 2 the tail and 3 the wing.
    // The stored positions differ from what the bones would give, so it shows which of the two was
    // used.
    std::vector<VertexRecord> vertices = {
        {Vec3(9, 9, 9), {{0, 1.0f, Vec3(0, 1, 0)}}},
        {Vec3(9, 9, 9), {{1, 0.6f, Vec3(0, 0, 1)}, {0, 0.4f, Vec3(0, 0, 0)}}},
        {Vec3(5, 6, 7), {{2, 0.5f, Vec3(0, 1, 0)}, {0, 0.5f, Vec3(0, 1, 0)}}},
        {Vec3(1, 2, 3), {}},
        {Vec3(4, 4, 4), {{3, 1.0f, Vec3(0, 1, 0)}}},
        {Vec3(3, 3, 3), {{2, 1.0f, Vec3(0, 1, 0)}}},
    };
    MessageCapture capture;
    Skin skin;
    ASSERT_TRUE(loadSkinBytes(skin, skinFile(vertices, {"ARM", "root", "SkinTest Tail", "SkinTest Wing"})));
    // A vertex with no influence is reported as an error, yet the file still loads.
    EXPECT_TRUE(capture.contains(DTError, "Skin test.skn contains a vertex that doesn't connect to any bone."));
    skin.bind(&skeleton);
    EXPECT_TRUE(skin.isBound());
    // One Warning per missing skin bone, however many influences name it.
    std::vector<std::string> warnings = capture.texts(DTWarning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "bone not found: \"skintest tail\" in skinfile:test.skn skeletonfile:test.ske");
    // Loading the skin does not register its names. The wing is unknown to the bone manager, so
    // the warning carries the manager's text for an invalid index instead.
    EXPECT_EQ(warnings[1], "bone not found: \"Invalid bone name index\" in skinfile:test.skn skeletonfile:test.ske");
    // One entry per skin bone, in the skin's order: ARM is skeleton bone 1 and root is 0, so the
    // two orders need not agree.
    EXPECT_EQ(skin.getSkeletonBones(), (std::vector<int16_t>{1, 0, Skin::c_missingBone, Skin::c_missingBone}));

    skeleton.setBonePose(1, Quat(), Vec3(2, 0, 0));
    // Deforming uses world matrices, so the arm's new position counts only after this update.
    skeleton.updateBones(nullptr, -1);
    std::vector<int32_t> all = {0, 1, 2, 3, 4, 5};
    std::vector<Vec3> positions;
    ASSERT_TRUE(skin.deform(&skeleton, positions, &all, false));
    ASSERT_EQ(positions.size(), 6u);
    // The arm now stands at (2, 0, 0), and the offset (0, 1, 0) is added to it.
    skinNear(positions[0], Vec3(2, 1, 0));
    // The root gives 0.6 of (0, 0, 1) and the arm 0.4 of (2, 0, 0), together (0.8, 0, 0.6).
    skinNear(positions[1], Vec3(0.8f, 0, 0.6f));
    // A missing bone or no influence: the bind pose.
    skinNear(positions[2], Vec3(5, 6, 7));
    skinNear(positions[3], Vec3(1, 2, 3));
    skinNear(positions[4], Vec3(4, 4, 4));
    skinNear(positions[5], Vec3(3, 3, 3));

    std::vector<int32_t> some = {1};
    // With the flag set, only the heaviest influence counts, at full weight: the root's (0, 0, 1)
    // without the arm's share. The output shrinks to the list's length and follows its order, so
    // vertex 1 is at position 0.
    ASSERT_TRUE(skin.deform(&skeleton, positions, &some, true));
    ASSERT_EQ(positions.size(), 1u);
    skinNear(positions[0], Vec3(0, 0, 1));
    std::vector<int32_t> none;
    // Neither an empty list nor a null one means "all vertices"; both fail.
    EXPECT_FALSE(skin.deform(&skeleton, positions, &none, false));
    EXPECT_FALSE(skin.deform(&skeleton, positions, nullptr, false));
    EXPECT_TRUE(capture.contains(DTError, "not supported"));

    // Bound once: another skeleton changes nothing.
    Skeleton other;
    // This skeleton has the tail bone that was missing before, so a second binding that took
    // effect would show in entry 2.
    std::string bytes = halvo::test::skeletonFile(2, {{"skintest tail", 0xFFFF, Quat(), Vec3()}});
    bool ok = false;
    other.load("other.ske", ok, halvo::test::memoryStream(bytes).get());
    skin.bind(&other);
    EXPECT_EQ(skin.getSkeletonBones()[2], Skin::c_missingBone);

    // An unbound skin without a skeleton gives nothing.
    Skin plain;
    ASSERT_TRUE(loadSkinBytes(plain, skinFile({vertices[0]}, {"arm"})));
    EXPECT_FALSE(plain.deform(nullptr, positions, &some, false));
    EXPECT_FALSE(plain.isBound());
}

TEST(Skin, RefusesBadFiles)
{
    VertexRecord good{Vec3(1, 2, 3), {{0, 1.0f, Vec3()}}};
    std::string valid = skinFile({good}, {"root"});
    // Each vertex needs at least 13 bytes, so this count would take about 13 GiB, and nothing
    // follows it.
    ByteWriter hugeCount;
    hugeCount.i32(2).i32(1 << 30);
    ByteWriter manyInfluences;
    // Claims 200 influences with only 6 bytes behind them, not even one full influence.
    manyInfluences.i32(1).i32(1).f32(0).f32(0).f32(0).u8(200).u16(0).f32(1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The level tells the kinds of refusal apart: a wrong version is an error, damaged content a
    // warning. Even an influence of weight 0.001 has its bone index checked. The truncated file
    // loses the end of its last bone name.
    const struct {
        const char* what;
        std::string bytes;
        int level;
    } cases[] = {
        {"version 3", skinFile({good}, {"root"}, 3), DTError},
        {"version 0", skinFile({good}, {"root"}, 0), DTError},
        {"vertex count past the bytes", hugeCount.str(), DTWarning},
        {"negative vertex count", ByteWriter().i32(1).i32(-1).str(), DTWarning},
        {"influences past the bytes", manyInfluences.str(), DTWarning},
        {"weight NaN", skinFile({{Vec3(), {{0, nan, Vec3()}}}}, {"root"}), DTWarning},
        {"weight infinite", skinFile({{Vec3(), {{0, inf, Vec3()}}}}, {"root"}), DTWarning},
        {"bone name of 65 bytes", skinFile({good}, {std::string(65, 'a')}), DTWarning},
        {"skin bone past the count", skinFile({{Vec3(), {{1, 1.0f, Vec3()}}}}, {"root"}), DTWarning},
        {"light skin bone past the count", skinFile({{Vec3(), {{0, 0.5f, Vec3()}, {7, 0.001f, Vec3()}}}}, {"root"}),
         DTWarning},
        {"truncated", valid.substr(0, valid.size() - 2), DTWarning},
        {"empty", "", DTWarning},
    };
    for (const auto& c : cases) {
        MessageCapture capture;
        Skin skin;
        EXPECT_FALSE(loadSkinBytes(skin, c.bytes)) << c.what;
        // A refusal late in the file, such as a bad name after valid vertices, must not leave
        // those vertices behind.
        EXPECT_TRUE(skin.getVertices().empty()) << c.what;
        EXPECT_FALSE(capture.texts(c.level).empty()) << c.what;
    }
    MessageCapture capture;
    Skin skin;
    EXPECT_FALSE(loadSkinBytes(skin, skinFile({good}, {"root"}, 3)));
    EXPECT_TRUE(capture.contains(DTError, "Skin file test.sknwrong file version 3\n"));
    // A 64-byte name is still read.
    EXPECT_TRUE(loadSkinBytes(skin, skinFile({good}, {std::string(64, 'b')})));
    EXPECT_TRUE(loadSkinBytes(skin, valid));

    halvo::test::MemoryFiles files;
    // Starts true, so the missing file has to clear it; the load after put() then has to set it
    // again on the same skin.
    bool ok = true;
    skin.load("absent.skn", ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(capture.contains(DTWarning, "skin file not found\"absent.skn\""));
    files.put("here.skn", valid);
    skin.load("here.skn", ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(skin.getFileName(), "here.skn");
}
