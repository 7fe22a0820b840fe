// The object editor: its settings, ground probe, scattering and state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AdminWorld.h"
#include "Engine/Math/Random.h"
#include "Engine/ToolObject/Editor.h"
#include "Engine/World/EditorState.h"
#include "Engine/WorldObjTemplBase/BundleTemplate.h"

using namespace halvo::test;

namespace {

constexpr float c_radiansToDegrees = 180.0f / 3.14159265358979f;

// Only the settings named in the constructor are reset. A test that changes another one has to put
// it back itself, or StartsWithItsSettings may find it changed.
class EditorTest : public ::testing::Test {
protected:
    EditorTest()
    {
        m_editor.deactivate();
        // With ground fixing, random offset and random position off, randomize() leaves an
        // object's position alone and makes exactly the seven draws that one test counts.
        m_editor.setFixToGround(false);
        m_editor.enableRandOffset = false;
        m_editor.enableRandPosition = false;
    }
    ~EditorTest() override { m_editor.deactivate(); }

    // A saveable object with the editable geometry stand-in.
    IObject* editable(const Vec3& position, const std::string& name = "")
    {
        IObject* object = AdminWorld::place(m_crate, position, name);
        RefPtr<EditableGeometry> geometry(new EditableGeometry());
        object->setComponent(c_iidGeometry, geometry->asComponent());
        // Objects are made one at a time, so back() is the geometry of the latest; the tests use
        // this to make that one solid.
        m_geometries.push_back(geometry);
        return object;
    }

    AdminWorld m_world;
    Editor& m_editor = Editor::getInstance();
    // Declared after m_world, because members are initialised in order of declaration and the
    // template is made in that world.
    SimpleObjectTemplate* m_crate = TemplateTestWorld::simple("Crate");
    std::vector<RefPtr<EditableGeometry>> m_geometries;
};

TEST_F(EditorTest, StartsWithItsSettings)
{
    EXPECT_FALSE(m_editor.isActive());
    // Each axis is written as a digit followed by a space, so the text ends in a space.
    EXPECT_EQ(m_editor.getRotatingAxisYPR(), "1 1 1 ");
    EXPECT_EQ(m_editor.getPositionAxisDUR(), "1 1 1 ");
    EXPECT_TRUE(m_editor.strafing);
    EXPECT_EQ(m_editor.cameraHeight, 2.0f);
    EXPECT_EQ(m_editor.randPosVariance, 7.0f);
    EXPECT_EQ(m_editor.randOffset, -0.5f);
    EXPECT_EQ(m_editor.randColorMin, Vec3(0.45f, 0.45f, 0.45f));
    EXPECT_EQ(parseObjectEditorState("ROTATE"), OES_ROTATE);
    EXPECT_EQ(parseObjectEditorState("rotate"), OES_SELECT);
}

TEST_F(EditorTest, ActiveStateIsSharedWithTheWorld)
{
    m_editor.activate();
    EXPECT_TRUE(m_editor.isActive());
    EXPECT_TRUE(world::isObjectEditorActive());
    // Activation is not counted: a single deactivate() ends two activate() calls.
    m_editor.activate();
    m_editor.deactivate();
    EXPECT_FALSE(world::isObjectEditorActive());
}

TEST_F(EditorTest, StateNeedsAnActiveObject)
{
    objectManager->setActiveObject(nullptr);
    m_editor.setState(OES_MOVE);
    // Wrapped in std::string so that the text is compared, not two pointers.
    EXPECT_EQ(objectEditorStateName(m_editor.getState()), std::string("SELECT"));
    objectManager->setActiveObject(editable(Vec3()));
    m_editor.setState(OES_MOVE);
    EXPECT_EQ(m_editor.getState(), OES_MOVE);
}

TEST_F(EditorTest, ClearSelectionMakesTheActiveChildARoot)
{
    auto* tower = dynamic_cast<BundleTemplate*>(objectTemplateManager->createTemplateByClassName("Bundle", "Tower"));
    tower->addTemplate("Crate");
    IObject* bundle = AdminWorld::place(tower, Vec3(0, 0, 0));
    IObject* child = bundle->getFirstChild();
    ASSERT_NE(child, nullptr);
    objectManager->setActiveObject(child);
    m_editor.clearSelection();
    // The link must be cut at both ends: the child has no parent, and the bundle no longer lists
    // its one child.
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(bundle->getFirstChild(), nullptr);
}

TEST_F(EditorTest, GroundHeightFromTrackThenWorldElseTheLastHit)
{
    IObject* world = editable(Vec3(0, 3, 0), "world");
    // Only a solid geometry stops the probe; the height found is that object's own y, 3 here and 7
    // for the track.
    m_geometries.back()->solid = true;
    EXPECT_FLOAT_EQ(m_editor.groundHeight(Vec3(1, 0, 1)), 3.0f);
    IObject* track = editable(Vec3(0, 7, 0), "track");
    m_geometries.back()->solid = true;
    EXPECT_FLOAT_EQ(m_editor.groundHeight(Vec3(1, 0, 1)), 7.0f);
    // Both are looked up by name, so renaming them leaves the probe without ground. It then
    // repeats the last height, 7, instead of falling to 0.
    track->setName("gone");
    world->setName("gone2");
    EXPECT_FLOAT_EQ(m_editor.groundHeight(Vec3(1, 0, 1)), 7.0f);
}

TEST_F(EditorTest, RandomizeDrawsItsRangesInOrder)
{
    IObject* object = editable(Vec3(4, 5, 6));
    EditableGeometry& geometry = *m_geometries.back();
    for (int round = 0; round < 40; ++round) {
        // A copy of the shared generator, taken before the call, foretells each draw randomize()
        // will make.
        Random expected = sharedRandom;
        m_editor.randomize(object);
        float h = 0.8f + expected.nextFloat() * 0.4f;
        // The width is a factor of the drawn height, not a size of its own: height 1.2 with factor
        // 0.8 gives 0.96. Depth copies the width and costs no draw.
        float w = (0.8f + expected.nextFloat() * 0.4f) * h;
        EXPECT_FLOAT_EQ(geometry.scale.y, h);
        EXPECT_FLOAT_EQ(geometry.scale.x, w);
        EXPECT_EQ(geometry.scale.z, geometry.scale.x);
        EXPECT_GE(w / h, 0.8f - 1e-5f);
        EXPECT_LE(w / h, 1.2f + 1e-5f);
        expected.nextFloat(); // tilt
        expected.nextFloat(); // heading
        // The green part is drawn before the other two, so its value comes from the fifth draw.
        float y = 0.45f + expected.nextFloat() * 0.1f;
        EXPECT_FLOAT_EQ(geometry.color.y, y);
        expected.nextFloat();
        expected.nextFloat();
        // Two draws for scale, one for tilt, one for heading and three for colour; one draw more
        // or fewer leaves the states unequal.
        EXPECT_EQ(sharedRandom.getState(), expected.getState()); // seven draws, nothing else
        for (float c : {geometry.color.x, geometry.color.y, geometry.color.z}) {
            EXPECT_GE(c, 0.45f);
            EXPECT_LE(c, 0.55f + 1e-6f);
        }
        const Mat4& m = object->getAbsoluteMatrix();
        EXPECT_EQ(m.getTranslation(), Vec3(4, 5, 6));
        // The up axis leans at most the tilt from the vertical.
        float lean = std::acos(std::min(1.0f, m.getRow(1).y / m.getRow(1).length())) * c_radiansToDegrees;
        // The row is divided by its length because it also carries the scale, and the cosine is
        // capped at 1 because rounding above it would make acos return NaN.
        EXPECT_LE(lean, 5.0f + 1e-3f);
    }
}

TEST_F(EditorTest, FixedToTheGroundWithARandomSinking)
{
    editable(Vec3(0, 2, 0), "world");
    m_geometries.back()->solid = true;
    IObject* object = editable(Vec3(10, 50, 10));
    m_editor.setFixToGround(true);
    m_editor.enableRandOffset = true;
    for (int round = 0; round < 20; ++round) {
        m_editor.randomize(object);
        float y = object->getAbsolutePosition().y;
        EXPECT_GE(y, 1.5f - 1e-5f);
        EXPECT_LE(y, 2.0f + 1e-5f);
        // With random offsets on, getFixToGroundHeight() returns the offset just drawn, between
        // -0.5 and 0: an offset of -0.3 puts the object at 1.7 on ground of height 2.
        EXPECT_NEAR(y, 2.0f + m_editor.getFixToGroundHeight(), 1e-4f);
    }
}

// Lines of commands that are not there yet fail on their own; the others run.
TEST_F(EditorTest, ViewMeshRunsItsLinesAsTyped)
{
    m_editor.viewMesh("StandardMesh", "Rock");
    IObjectTemplate* rock = objectTemplateManager->getTemplateByName("Rock");
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(objectTemplateManager->getTemplateClassName(rock->getClassId()), "SimpleObject");
    IObject* active = objectManager->getActiveObject();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->getTemplate(), rock);
}

TEST_F(EditorTest, MoveAllObjectsMovesSaveableRootsOnly)
{
    IObject* root = editable(Vec3(1, 0, 0));
    IObject* unsaved = editable(Vec3(2, 0, 0));
    // Both objects are roots, so the missing flag is the only reason for the second to stay
    // behind.
    unsaved->setFlags(0, OFSaveable);
    m_editor.moveAllObjects(Vec3(0, 10, 0));
    EXPECT_EQ(root->getAbsolutePosition(), Vec3(1, 10, 0));
    EXPECT_EQ(unsaved->getAbsolutePosition(), Vec3(2, 0, 0));
}

} // namespace

// The source object may be freed by anything, not only the console's deletes
// that tell the editor to forget it.
TEST_F(EditorTest, SourceObjectFreedElsewhereReadsAsNone)
{
    IObject* crate = editable(Vec3(1, 0, 0));
    m_editor.setSourceObject(crate);
    EXPECT_EQ(m_editor.getSourceObject(), crate);
    crate->removeFromWorld();
    objectManager->processRemovalList();
    EXPECT_EQ(m_editor.getSourceObject(), nullptr);
    // Forgetting must also work when the source is already gone.
    m_editor.forgetSourceObject();
}
