// Animated bundles: the template's commands and saved lines, the skeleton
// and skin files its tools write, and the objects' part binding, bone
// children and animation states.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "SoldierTestWorld.h"

#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/BoneAnimation/BoneManager.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IAnimatedMesh.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/WorldObjTemplVehicle/Engine.h"
#include "WorldObjTemplTW/AnimatedBundle.h"
#include "support/PlayerControlObjectStub.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::runConsole;

namespace {

// An animated mesh with the vertices a test gives it.
class MeshDouble : public RefCounted<geom::IAnimatedMesh> {
public:
    explicit MeshDouble(std::vector<Vec3> vertices) : m_vertices(std::move(vertices)) {}
    uint32_t getClassId() override { return c_classId; }
    void setName(const std::string& name) override { m_name = name; }
    const std::string& getName() override { return m_name; }
    // The double exists only for its vertices, so a test that asked it for a geometry instance
    // would get null.
    geom::IGeometryInstance* createGeometry() override { return nullptr; }
    // Appends to positions without clearing them first, and answers false for a mesh that has no
    // vertices.
    bool getVertexData(std::vector<Vec3>& positions) override
    {
        positions.insert(positions.end(), m_vertices.begin(), m_vertices.end());
        return !m_vertices.empty();
    }

private:
    std::vector<Vec3> m_vertices;
    std::string m_name;
};

// Binary mode keeps the bytes as they lie on disk. A file that cannot be opened gives an empty
// string, so the size checks in the tests fail instead of reading past the end.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Shared ground for the tests: make runs console lines against a new template, create turns a
// template into an initialised object, and written notes files for deletion. Cleaning up in the
// destructor means it also happens when an ASSERT leaves a test early.
class AnimatedBundleTest : public halvo::test::SoldierWorld {
protected:
    ~AnimatedBundleTest() override
    {
        // Removing a file that was never written is no error, so a name may be registered before
        // the tool runs.
        for (const std::string& file : m_written)
            std::filesystem::remove(file);
    }

    // A fresh animated bundle template, active, with the lines run on it.
    AnimatedBundleTemplate* make(const std::string& name, const std::vector<std::string>& lines = {})
    {
        // Creating the template makes it the active one, so the lines that follow, and later
        // console lines in the test, act on it until another template is created.
        runConsole("ObjectTemplate.create AnimatedBundle " + name);
        for (const std::string& line : lines)
            runConsole(line);
        // Null when no such template exists or it is of another class; callers assert on the
        // result before they use it.
        return dynamic_cast<AnimatedBundleTemplate*>(objectTemplateManager->getTemplateByName(name));
    }

    // Takes a template that must not be null. The object is initialised before it goes on
    // m_objects, always as the last entry, so a test that hands the bundle to another owner can
    // take it off again with pop_back.
    AnimatedBundle* create(AnimatedBundleTemplate* t)
    {
        auto* bundle = dynamic_cast<AnimatedBundle*>(t->createObject());
        if (bundle != nullptr) {
            bundle->init();
            m_objects.push_back(bundle);
        }
        return bundle;
    }

    // Returns the console lines the template saves. A failure comes back as a text that matches no
    // expected script, so the comparison in the test fails and shows it.
    static std::string saved(IObjectTemplate* t)
    {
        RefPtr<MemStream> stream(new MemStream());
        if (!t->queryImplementation(AnimatedBundleTemplate::c_classId) ||
            !dynamic_cast<AnimatedBundleTemplate*>(t)->save(static_cast<IMemStream*>(stream.get())))
            return "save failed";
        // The size is passed along because the stream's buffer need not end in a zero byte.
        return std::string(reinterpret_cast<const char*>(stream->getBuffer()), stream->getSize());
    }

    // A file the test writes in the demo folder, removed afterwards.
    const std::string& written(const std::string& name) { return m_written.emplace_back(name); }

    // written hands out a reference to an element of this vector. A second call in the same test
    // may reallocate it and leave the first reference dangling, so copy the name if a test needs
    // two files.
    std::vector<std::string> m_written;
};

} // namespace

TEST_F(AnimatedBundleTest, TheClassAnswersForFireArmsKinAndItsCommandsNeedOne)
{
    AnimatedBundleTemplate* t = make("Answers");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getClassId(), 38044u);
    EXPECT_NE(t->queryImplementation(38001), nullptr); // a bundle template too
    // Without a skeleton a binding is refused.
    MessageCapture capture;
    runConsole("ObjectTemplate.bindToSkeletonPart Bip01_Spine");
    EXPECT_TRUE(capture.contains(DTWarning, "Skeleton not loaded"));
    EXPECT_TRUE(t->getSkeletonParts().empty());
    // The new SimpleObject template becomes the active one, so the same kind of command now meets
    // a template that is no animated bundle and is answered as unknown.
    runConsole("ObjectTemplate.create SimpleObject Plain");
    EXPECT_EQ(runConsole("ObjectTemplate.useAsBone 0/1/0"), "Unknown object or method!");
}

// Commands for bones and IK act on the part added last, so the order of the lines is what is
// tested. The first offset comes before any bone and is dropped; the second lands on the bone made
// from part 0.
TEST_F(AnimatedBundleTest, BonesAndIkEntriesFollowTheLastPart)
{
    AnimatedBundleTemplate* t = make("Rigging", {"ObjectTemplate.setBoneOriginOffset 1/2/3",
                                                 "ObjectTemplate.addTemplate Rock", "ObjectTemplate.useAsBone 0/1/0",
                                                 "ObjectTemplate.setBoneOriginOffset 0/0.5/0",
                                                 "ObjectTemplate.addSkeletonIK Bip01_R_Hand 1/0/0 0/0/0",
                                                 "ObjectTemplate.addTemplate Rock",
                                                 "ObjectTemplate.addSkeletonIK Bip01_R_Hand 2/0/0 90/0/0",
                                                 "ObjectTemplate.addSkeletonIK Bip01_L_Hand 3/0/0 0/0/0"});
    ASSERT_NE(t, nullptr);
    // The offset before any bone changed nothing.
    ASSERT_EQ(t->getBones().size(), 1u);
    EXPECT_EQ(t->getBones()[0].childIndex, 0);
    EXPECT_EQ(t->getBones()[0].vector, Vec3(0, 1, 0));
    EXPECT_EQ(t->getBones()[0].originOffset, Vec3(0, 0.5f, 0));
    // One entry per bone: the last offset, the first part.
    ASSERT_EQ(t->getIkEntries().size(), 2u);
    // The right hand is named twice: first after part 0 with offset 1/0/0, then after part 1 with
    // offset 2/0/0 and a turn. The second line updates the existing entry but leaves its part at
    // 0; the left hand, new after part 1, gets index 1.
    const auto& hand = t->getIkEntries()[0];
    // Underscores in the console argument stand for spaces in the bone name, since a space would
    // end the argument.
    EXPECT_EQ(hand.boneName, geom::getBoneManager().getBoneNameIndex("Bip01 R Hand"));
    EXPECT_EQ(hand.offset, Vec3(2, 0, 0));
    EXPECT_EQ(hand.childIndex, 0);
    // The cosine of 90 degrees is 0, while the first line's unturned matrix would have 1 here, so
    // this shows that the rotation was replaced too. Float rounding calls for the tolerance.
    EXPECT_NEAR(hand.rotation.m[0][0], 0.0f, 1e-6f);
    EXPECT_EQ(t->getIkEntries()[1].childIndex, 1);
}

TEST_F(AnimatedBundleTest, SavesTheSkeletonTextureSpeedAndEachPartsBones)
{
    // With no parts the saved script has no rem lines; they frame the part list only when there is
    // one, as the next template shows.
    AnimatedBundleTemplate* bare = make("Bare", {"ObjectTemplate.createSkeleton objects/demo/demosoldier.ske",
                                                 "ObjectTemplate.setAnimatedTextureSpeed 0.5/-1"});
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(bare->getSkeleton(), nullptr);
    EXPECT_EQ(saved(bare), "ObjectTemplate.create AnimatedBundle Bare\n"
                           "ObjectTemplate.createSkeleton objects/demo/demosoldier.ske\n"
                           "ObjectTemplate.setAnimatedTextureSpeed 0.5/-1\n");

    AnimatedBundleTemplate* t = make("Parts", {"ObjectTemplate.addTemplate Rock", "ObjectTemplate.useAsBone 0/1/0",
                                               "ObjectTemplate.setBoneOriginOffset 0/0.5/0",
                                               "ObjectTemplate.addTemplate Crate", "ObjectTemplate.setPosition 1/2/3"});
    ASSERT_NE(t, nullptr);
    // Bone lines must directly follow the addTemplate of their own part, because on loading they
    // apply to the part added last. Crate is no bone and gets only its position.
    EXPECT_EQ(saved(t), "ObjectTemplate.create AnimatedBundle Parts\n"
                        "rem -------------------------------------\n"
                        "ObjectTemplate.addTemplate Rock\n"
                        "ObjectTemplate.useAsBone 0/1/0\n"
                        "ObjectTemplate.setBoneOriginOffset 0/0.5/0\n"
                        "ObjectTemplate.addTemplate Crate\n"
                        "ObjectTemplate.setPosition 1/2/3\n"
                        "rem -------------------------------------\n");

    // A missing file leaves no skeleton and nothing to save.
    MessageCapture capture;
    // Parts is still the active template, so the failed load happens there. The name is kept
    // although the skeleton is null, so a set name does not prove that a skeleton was loaded.
    runConsole("ObjectTemplate.createSkeleton objects/demo/none.ske");
    EXPECT_TRUE(capture.contains(DTWarning, "Skeleton objects/demo/none.ske not found\n"));
    EXPECT_EQ(t->getSkeleton(), nullptr);
    EXPECT_EQ(t->getSkeletonName(), "objects/demo/none.ske");
}

TEST_F(AnimatedBundleTest, BuildSkeletonWritesBonesThatLoadBack)
{
    // The first useAsBone has no part, so bone 0 belongs to none and the later bones run one ahead
    // of the parts: bone 1 comes from part 0 and bone 2 from part 1.
    AnimatedBundleTemplate* t = make("Arm", {"ObjectTemplate.useAsBone 0/0/0", // before any part: the identity
                                             "ObjectTemplate.addTemplate Rock", "ObjectTemplate.setPosition 1/2/3",
                                             "ObjectTemplate.useAsBone 0/1/0", "ObjectTemplate.addTemplate Rock",
                                             "ObjectTemplate.setRotation 90/0/0", "ObjectTemplate.useAsBone 0/1/0"});
    ASSERT_NE(t, nullptr);
    const std::string& file = written("built_arm.ske");
    MessageCapture capture;
    runConsole("ObjectTemplate.buildSkeleton " + file);
    EXPECT_TRUE(capture.contains(DTWarning, "buildSkeleton. nBones=3"));
    std::string bytes = fileBytes(file);
    // The 8 leading bytes are followed by 58 for each of the three bones: 8 + 3 * 58 = 182. The
    // names bone0 to bone2 are equally long, so the records are too; a longer name would change
    // the sum.
    ASSERT_EQ(bytes.size(), 182u);
    // The explicit lengths matter here: the literals hold zero bytes, and a string built without a
    // length would stop at the first one.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x01\0\0\0\x03\0\0\0", 8));
    EXPECT_EQ(bytes.substr(8, 10), std::string("\x06\0bone0\0\xff\xff", 10));

    // Reading the file with the engine's own loader checks that writer and reader agree, which the
    // byte checks alone would not.
    geom::Skeleton skeleton;
    bool ok = false;
    skeleton.load(file, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(skeleton.getBoneCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(geom::getBoneManager().getBoneName(skeleton.getBone(i).nameIndex), "bone" + std::to_string(i));
    EXPECT_EQ(skeleton.getLocalMatrix(0).getTranslation(), Vec3(0, 0, 0));
    EXPECT_EQ(skeleton.getLocalMatrix(1).getTranslation(), Vec3(1, 2, 3));
    const Mat4& turned = skeleton.getLocalMatrix(2);
    // Child 1 is the part behind bone 2, as bone 0 has no part. Only the 3 by 3 rotation is
    // compared, within a tolerance for rounding.
    const Mat4& placed = t->getChildMatrix(1);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(turned.m[r][c], placed.m[r][c], 1e-6f) << r << "," << c;
}

// A console line writes only below the working folder.
TEST_F(AnimatedBundleTest, TheToolsRefuseNamesOutsideTheWorkingFolder)
{
    // The template has a part and a bone, so the file name is the only thing left to refuse.
    make("Outside", {"ObjectTemplate.addTemplate Rock", "ObjectTemplate.useAsBone 0/1/0"});
    std::string outside = std::filesystem::temp_directory_path() / "halvo_outside.ske";
    // A file left by an earlier run would make the check for its absence fail for the wrong
    // reason.
    std::filesystem::remove(outside);
    MessageCapture capture;
    runConsole("ObjectTemplate.buildSkeleton " + outside);
    runConsole("ObjectTemplate.buildSkeleton ../escaped.ske");
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists("../escaped.ske"));
    // The bone count would be reported for an accepted build, here with one bone; its absence
    // shows that the refusal comes before that. Two refused names must give at least two Warnings.
    EXPECT_FALSE(capture.contains(DTWarning, "buildSkeleton. nBones=1"));
    EXPECT_GE(capture.texts(DTWarning).size(), 2u);
}

TEST_F(AnimatedBundleTest, BuildSkinBindsVerticesNearerThanTheCheckDistance)
{
    make("Skinned", {"ObjectTemplate.addTemplate Rock", "ObjectTemplate.setPosition 0/1/0",
                     "ObjectTemplate.useAsBone 0/0.25/0", "ObjectTemplate.addTemplate Rock",
                     "ObjectTemplate.setPosition 0/2/0", "ObjectTemplate.useAsBone 0/0.25/0"});
    MessageCapture capture;
    runConsole("ObjectTemplate.buildSkin NoSuchMesh skin.skn");
    EXPECT_TRUE(capture.contains(DTWarning, "buildSkin, template not found: NoSuchMesh"));

    // Above the first bone, below the second, exactly at the distance, far.
    auto* mesh = new MeshDouble({Vec3(0, 1.25f, 0), Vec3(0, 1.75f, 0), Vec3(0.5f, 1, 0), Vec3(5, 5, 5)});
    geom::geometryTemplateManager->addTemplate(mesh, "RigMesh");
    // The test gives up its own reference here and from now on reaches the mesh only by its name.
    mesh->release();
    const std::string& file = written("rig.skn");
    // Drops the message about the missing mesh, so the checks below see only the second run.
    capture.clear();
    runConsole("ObjectTemplate.buildSkin RigMesh " + file);
    for (const char* text : {"numVers:4", "nSkinnedVers:2", "NumB=2", "SkinFile create ok:rig.skn"})
        EXPECT_TRUE(capture.contains(DTWarning, text)) << text;
    std::string bytes = fileBytes(file);
    // 8 leading bytes, two records of 31, a two-byte bone count, then two names of 8 bytes each: a
    // two-byte length and six characters including the closing zero.
    ASSERT_EQ(bytes.size(), 8u + 2 * 31 + 2 + 2 * 8);
    // Copies the bytes out because fields such as the one at 8 + 15 are not aligned for a float,
    // so reading through a cast pointer would be undefined.
    auto floatAt = [&bytes](size_t offset) {
        float value;
        std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    };
    // Record 0: above bone 0, the bone vector taken off; record 1: below bone 1, added.
    EXPECT_EQ(floatAt(8 + 4), 1.25f);
    EXPECT_EQ(uint8_t(bytes[8 + 12]), 1u);
    EXPECT_EQ(bytes.substr(8 + 13, 2), std::string("\0\0", 2));
    EXPECT_EQ(floatAt(8 + 15), 1.0f);
    // Height in the bone's space: 1.25 - 1 = 0.25, less the vector's 0.25 gives 0. In the second
    // record 1.75 - 2 = -0.25, plus 0.25, gives 0 as well.
    EXPECT_EQ(floatAt(8 + 23), 0.0f);
    EXPECT_EQ(bytes.substr(8 + 31 + 13, 2), std::string("\x01\0", 2));
    EXPECT_EQ(floatAt(8 + 31 + 23), 0.0f);
    EXPECT_EQ(bytes.substr(8 + 62), std::string("\x02\0\x06\0bone0\0\x06\0bone1\0", 18));
}

// The third part has no template and no binding, so its absence does not disturb the two bound
// ones. Each object works on a skeleton of its own, not on the template's.
TEST_F(AnimatedBundleTest, ObjectsBindTheListedPartsAndReportMissingOnes)
{
    AnimatedBundleTemplate* t =
        make("Bound", {"ObjectTemplate.createSkeleton objects/demo/demosoldier.ske", "ObjectTemplate.addTemplate Rock",
                       "ObjectTemplate.bindToSkeletonPart Bip01_Spine", "ObjectTemplate.addTemplate Rock",
                       "ObjectTemplate.bindToSkeletonPart Bip01_Pelvis", "ObjectTemplate.addTemplate NoSuchPart"});
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->getSkeletonParts().size(), 2u);
    MessageCapture capture;
    AnimatedBundle* whole = create(t);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getBoundParts().size(), 2u);
    ASSERT_NE(whole->getSkeleton(), nullptr);
    EXPECT_NE(whole->getSkeleton(), t->getSkeleton());
    EXPECT_NE(whole->queryInterface(IAnimatedBundle::c_iid), nullptr);
    // A bound part deleted on its own is passed by as the skeleton moves the others.
    IObject* spine = whole->getBoundParts()[0].part.get();
    ASSERT_NE(spine, nullptr);
    spine->removeFromWorld();
    // removeFromWorld alone does not finish the deletion; the list has to be processed. The entry
    // then stays in the bound parts with a null pointer, so code that walks them must check each
    // one.
    objectManager->processRemovalList();
    EXPECT_EQ(whole->getBoundParts()[0].part.get(), nullptr);
    whole->updateVisual(0.1f, 0.0f);

    // The part bound second made from a template that is gone: one of two.
    t->removeTemplate(1);
    t->addTemplate("NoSuchPart");
    capture.clear();
    AnimatedBundle* partial = create(t);
    ASSERT_NE(partial, nullptr);
    // The object is still created when a binding fails; it keeps the one part found, and the Error
    // gives 1 found against the 2 the template lists.
    EXPECT_EQ(partial->getBoundParts().size(), 1u);
    EXPECT_TRUE(capture.contains(DTError, "animatedBundle() bindToSkeleton, all parts not found. sz=1 != 2"));
}

TEST_F(AnimatedBundleTest, BoneChildrenLogAMissingBoneOnce)
{
    AnimatedBundleTemplate* t = make("Bones", {"ObjectTemplate.addTemplate Rock", "ObjectTemplate.useAsBone 0/1/0",
                                               "ObjectTemplate.addTemplate NoSuchPart", "ObjectTemplate.useAsBone 0/1/0"});
    const std::string& file = written("bones_rig.ske");
    // The file must be built before createSkeleton can load it; both lines act on the same active
    // template, so the skeleton has exactly its two bones.
    runConsole("ObjectTemplate.buildSkeleton " + file);
    runConsole("ObjectTemplate.createSkeleton " + file);
    ASSERT_NE(t->getSkeleton(), nullptr);
    MessageCapture capture;
    AnimatedBundle* bundle = create(t);
    ASSERT_NE(bundle, nullptr);
    // Several frames are run because the mismatch, one child for two bones, lasts for the object's
    // whole life; without a guard the Error would come with each frame.
    for (int frame = 0; frame < 3; ++frame)
        bundle->updateVisual(0.1f, 0.0f);
    auto errors = capture.texts(DTError);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "updateAnimations:1!=2"), 1);
}

TEST_F(AnimatedBundleTest, AnAnimationStateStartsWithTheObject)
{
    geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
    ASSERT_NE(machine, nullptr);
    // Looked up by name, as the index depends on the states that are loaded. A negative result
    // stops the test, since the later comparison would then prove nothing.
    int32_t stand = machine->findState("Lb_Stand", false);
    ASSERT_GE(stand, 0);
    AnimatedBundleTemplate* t = make("Posed", {"ObjectTemplate.setAnimationState Lb_Stand"});
    AnimatedBundle* bundle = create(t);
    ASSERT_NE(bundle, nullptr);
    ASSERT_NE(bundle->getAnimationState(), nullptr);
    EXPECT_EQ(bundle->getAnimationState()->getCurrentState(), stand);
    // The test sets neither the state nor this flag on the object; both come from creating and
    // initialising it.
    EXPECT_TRUE(bundle->hasFlags(OFVisualUpdate));
}

namespace {

// A seat that a player operates with the soldier: the carrier IK looks for.
class SeatDouble final : public Bundle, public halvo::test::PlayerControlObjectStub {
public:
    SeatDouble(BundleTemplate* t, IPlayer* player, IObject* soldier) : Bundle(t), m_player(player), m_soldier(soldier)
    {
    }
    // Both bases bring these methods along; sending them to Bundle keeps a single reference count
    // for the whole object.
    int addRef() override { return Bundle::addRef(); }
    int release() override { return Bundle::release(); }
    IBase* queryInterface(uint32_t iid) override
    {
        // The cast picks the control-object base, so the caller gets a pointer it can use as that
        // interface. No reference is added on this path.
        if (iid == IPlayerControlObject::c_iid)
            return static_cast<IPlayerControlObject*>(this);
        return Bundle::queryInterface(iid);
    }
    IPlayer* getPlayer() override { return m_player; }
    IObject* getSoldier() override { return m_soldier; }

private:
    // Private, so that the object can end only through its own destroy or release, not by delete
    // or as a local variable.
    ~SeatDouble() override = default;

    // Plain pointers that hold no reference: the player and the soldier must outlive the seat.
    IPlayer* m_player;
    IObject* m_soldier;
};

} // namespace

TEST_F(AnimatedBundleTest, InverseKinematicsPinsTheOperatorsBonesToTheParts)
{
    AnimatedBundleTemplate* t = make("Gunner", {"ObjectTemplate.addTemplate Rock", "ObjectTemplate.setPosition 0/1/0",
                                                "ObjectTemplate.addSkeletonIK Bip01_R_Hand 0/0/0.5 0/0/0",
                                                "ObjectTemplate.addSkeletonIK No_Such_Bone 0/0/0 0/0/0"});
    runConsole("ObjectTemplate.create Bundle GunnerSeat");
    auto* seatTemplate = dynamic_cast<BundleTemplate*>(objectTemplateManager->getTemplateByName("GunnerSeat"));
    ASSERT_NE(seatTemplate, nullptr);
    // Placed well away from the origin, so a target left in world space could not pass for one in
    // the soldier's space.
    TWSoldier* soldier = createSoldier(Vec3(10, 50, 10));
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(soldier->getSkeleton(), nullptr);
    IPlayer* pilot = playerManager->createPlayerByClassName("Player", "IkPilot", -1);
    ASSERT_NE(pilot, nullptr);
    auto* seat = new SeatDouble(seatTemplate, pilot, soldier);
    seat->init();
    AnimatedBundle* bundle = create(t);
    ASSERT_NE(bundle, nullptr);
    // create put the bundle last on the list, so pop_back removes exactly this one; left there, it
    // would have two owners.
    m_objects.pop_back(); // the seat destroys it
    seat->addChild(bundle);

    MessageCapture capture;
    // Two frames show that the override is renewed instead of piling up, and that the unknown bone
    // is not reported again.
    bundle->updateVisual(0.1f, 0.0f);
    bundle->updateVisual(0.1f, 0.0f);
    const auto& overrides = soldier->getSkeleton()->getOverrides();
    ASSERT_EQ(overrides.size(), 1u);
    int16_t hand = soldier->getSkeleton()->findBone(geom::getBoneManager().getBoneNameIndex("Bip01 R Hand"));
    EXPECT_EQ(overrides[0].boneIndex, hand);
    // Targets are kept in the soldier's space. The part at (0, 1, 0) plus the entry's offset (0,
    // 0, 0.5) gives (0, 1, 0.5) in the world, which the inverse of the soldier's matrix carries
    // over. This inverse holds only for a matrix without scale.
    Mat4 inverse;
    inverse.setInverseOrthonormal(getWorldMatrix(soldier));
    Vec3 expected = inverse.transformPoint(Vec3(0, 1, 0.5f));
    EXPECT_NEAR(overrides[0].targetPosition.distance(expected), 0.0f, 1e-4f);
    // An unknown bone is given up after one Warning.
    int notFound = 0;
    // rfind with start 0 can match only at the front, so it tests the prefix without searching the
    // whole text.
    for (const std::string& text : capture.texts(DTWarning))
        notFound += text.rfind("addSkeletonIK, bone not found: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(notFound, 1);
    // The mark for a bone that was given up sits in the template's entry, so it is shared by the
    // objects made from that template.
    EXPECT_EQ(t->getIkEntries()[1].resolvedBone, -2);

    // The seat goes first, as it points to the player without a reference; only then is the player
    // removed and the test's reference released.
    seat->destroy();
    playerManager->removePlayer(pilot);
    pilot->release();
}

// Tank tracks: the texture scrolls with the drive of the engine the bundle hangs on.
TEST_F(AnimatedBundleTest, TheTextureScrollsOnlyWithAnEngineParent)
{
    make("Track", {"ObjectTemplate.setAnimatedTextureSpeed 0.5/0.25"});
    AnimatedBundle* alone = create(dynamic_cast<AnimatedBundleTemplate*>(objectTemplateManager->getTemplateByName("Track")));
    ASSERT_NE(alone, nullptr);
    // Without a parent there is no drive to follow, so the matrix keeps no shift although a speed
    // is set.
    alone->updateVisual(0.1f, 0.0f);
    EXPECT_EQ(alone->getTextureMatrix().getTranslation(), Vec3(0, 0, 0));

    runConsole("ObjectTemplate.create Engine TrackDrive\nObjectTemplate.addTemplate Track\n"
               "ObjectTemplate.setPosition 1.5/0/0");
    // Made without the create helper, which accepts only animated bundles, so init and the entry
    // on m_objects are done by hand.
    IObject* engine = objectTemplateManager->getTemplateByName("TrackDrive")->createObject();
    ASSERT_NE(engine, nullptr);
    engine->init();
    m_objects.push_back(engine);
    auto* track = dynamic_cast<AnimatedBundle*>(engine->getFirstChild());
    ASSERT_NE(track, nullptr);
    auto* drive = dynamic_cast<EnginePhysicsNode*>(physicsNodeOf(engine));
    ASSERT_NE(drive, nullptr);
    drive->m_rpm = 0.5f;
    // The drive is asked for at 1.5, the track's x position in the engine. A factor of 0 would let
    // the checks pass for a texture that never moved, hence the assert.
    float factor = drive->getDrive(1.5f) * drive->getGearFactor();
    ASSERT_NE(factor, 0.0f);
    track->updateVisual(0.1f, 0.0f);
    track->updateVisual(0.1f, 0.0f);
    // Each update adds factor times speed, and the frame time of 0.1 does not enter: after two
    // updates the shift is 2 * 0.5 = 1 factor in u and 2 * 0.25 = 0.5 factor in v.
    EXPECT_NEAR(track->getTextureMatrix().m[3][0], 2.0f * factor * 0.5f, 1e-5f);
    EXPECT_NEAR(track->getTextureMatrix().m[3][1], 2.0f * factor * 0.25f, 1e-5f);
}

TEST_F(AnimatedBundleTest, ASkeletonPartAsMainTakesTheStatesAndPlacesTheBundle)
{
    geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
    ASSERT_NE(machine, nullptr);
    int32_t stand = machine->findState("Lb_Stand", false);
    make("MainInner");
    runConsole("ObjectTemplate.create Bundle MainHolder\nObjectTemplate.addTemplate MainInner");
    AnimatedBundleTemplate* t =
        make("MainOuter", {"ObjectTemplate.createSkeleton objects/demo/demosoldier.ske",
                           "ObjectTemplate.useSkeletonPartAsMain any", "ObjectTemplate.addTemplate MainHolder"});
    AnimatedBundle* outer = create(t);
    ASSERT_NE(outer, nullptr);
    // The inner bundle is a grandchild, below a plain bundle, so the search for the main part has
    // to look deeper than the direct children.
    auto* inner = dynamic_cast<AnimatedBundle*>(outer->getFirstChild()->getFirstChild());
    ASSERT_NE(inner, nullptr);
    // The state is set on the outer bundle but handed on: the outer one keeps none of its own, and
    // the inner one runs it.
    outer->setAnimationState(stand);
    EXPECT_EQ(outer->getAnimationState(), nullptr);
    ASSERT_NE(inner->getAnimationState(), nullptr);
    EXPECT_EQ(inner->getAnimationState()->getCurrentState(), stand);

    // The bundle stands where its first two bones put it, turned half round.
    outer->updateVisual(0.0f, 0.0f);
    const geom::Skeleton& bones = *outer->getSkeleton();
    Mat4 product;
    // The order counts, as translations lie in row 3 and the left matrix applies first: bone 1 is
    // placed within bone 0, and the half turn then goes on the left of the result.
    product.setProduct(bones.getLocalMatrix(1), bones.getLocalMatrix(0));
    Mat4 expected;
    expected.setProduct(halfTurnMatrix(), product);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(getWorldMatrix(outer).m[r][c], expected.m[r][c], 1e-5f) << r << "," << c;
    // x and z change sign, which makes this a half turn about the y axis.
    EXPECT_EQ(halfTurnMatrix().getRow(0), Vec3(-1, 0, 0));
    EXPECT_EQ(halfTurnMatrix().getRow(2), Vec3(0, 0, -1));
}
