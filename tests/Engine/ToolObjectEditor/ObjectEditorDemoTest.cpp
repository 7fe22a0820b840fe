// The object editor on the hosted demo level, driven by "ObjectEditor" console
// lines through the view placed at a camera object, as a client without a
// window drives it: picking Crate1 at its projected centre, moving by nudge
// codes and drags, turning about the camera axis, scaling a group, creating
// on the terrain with the randomization, deleting, replacing and linking,
// the mode hotkeys, objects deleted by other means, the duplicate key on a
// parent and its child, and the argument forms of the commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Io/Input.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/ToolObjectEditor/ObjectEditor2.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/Io/FakeInput.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMainNewRend/ToolManager.h"
#include "support/DemoLevel.h"
#include "support/RecordingDraws.h"
#include "support/StartedEngine.h"
#include "EditorTestSupport.h"
#include "support/TestSupport.h"
#include "support/TypedKeys.h"

using namespace tovi::kov2;
using editortest::expectNear;
using halvo::test::DemoLevel;
using halvo::test::MessageCapture;
using halvo::test::runConsole;
using world::IObject;

namespace {

std::string line(const char* command, float x, float y, const char* modifier = "")
{
    return std::string("ObjectEditor.") + command + " " + std::to_string(x) + " " + std::to_string(y) + " " +
           modifier;
}

geom::IScalable* scaleOf(IObject* object)
{
    return static_cast<geom::IScalable*>(object->getComponent(world::c_iidGeometry, geom::IScalable::c_iid));
}

size_t objectCount() { return world::objectManager->getAllObjects().size(); }

} // namespace

class EditorOnDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_demo = new DemoLevel(HALVO_SOURCE_DIR); }
    static void TearDownTestSuite()
    {
        delete s_demo;
        s_demo = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_demo->ok());
        ASSERT_TRUE(s_demo->host());
        auto* tool = static_cast<ITool*>(classManager->createInstance(c_classIdObjectEditor, ITool::c_iid, nullptr));
        m_editor.reset(dynamic_cast<ObjectEditor2*>(tool));
        ASSERT_NE(m_editor.get(), nullptr);
        m_editor->setActive(true);
        m_camera = world::objectManager->getCamera();
        ASSERT_NE(m_camera, nullptr);
        m_crate1 = world::objectManager->getObjectByName("Crate1");
        m_crate2 = world::objectManager->getObjectByName("Crate2");
        ASSERT_NE(m_crate1, nullptr);
        ASSERT_NE(m_crate2, nullptr);
        // Crate2 beside Crate1, both upright, where they wait to fall from
        // until a tick runs.
        m_crate2->setAbsolutePosition(Vec3(259.0f, 200.0f, 256.0f));
        for (IObject* crate : {m_crate1, m_crate2})
            world::setObjectRotation(crate, Vec3(0.0f, 0.0f, 0.0f));
        lookAt(Vec3(257.5f, 200.0f, 246.0f), Vec3(257.5f, 200.0f, 256.0f));
    }

    void TearDown() override
    {
        if (m_editor)
            m_editor->setActive(false);
        m_editor.reset();
    }

    // Places the camera object and hands it to the editor as a frame's input.
    void lookAt(const Vec3& eye, const Vec3& target)
    {
        Mat4 matrix;
        matrix.setLookAt(eye, target, Vec3(0.0f, 1.0f, 0.0f));
        m_camera->setAbsoluteMatrix(matrix);
        io::PlayerInput playerInput;
        io::GameInput gameInput;
        m_editor->handleInput(0.02f, playerInput, gameInput, m_camera);
        ASSERT_NE(m_editor->getView(), nullptr);
    }

    // The cursor position at which the point shows.
    Vec2 cursorAt(const Vec3& world)
    {
        rend::IRenderView& view = *m_editor->getView();
        const Vec3 p = view.getViewMatrix()->transformPoint(world);
        const float halfHeight = std::tan(view.getFov() * 0.5f);
        return Vec2(p.x / p.z * view.getAspect() / halfHeight, p.y / p.z / halfHeight);
    }

    // A click on the point, after the world's cullers took in what moved
    // (as a tick between frames does).
    void clickAt(const Vec3& world, const char* modifier = "")
    {
        world::objectManager->updateCullers();
        const Vec2 at = cursorAt(world);
        runConsole(line("addMousePos", at.x, at.y, modifier) + "\nObjectEditor.addMouseLeft 1 " + modifier +
                   "\nObjectEditor.addMouseLeft 0");
    }

    static std::string key(uint32_t code) { return "ObjectEditor.addKeyUp " + std::to_string(code); }

    static DemoLevel* s_demo;
    RefPtr<ObjectEditor2> m_editor;
    IObject* m_camera = nullptr;
    IObject* m_crate1 = nullptr;
    IObject* m_crate2 = nullptr;
};

DemoLevel* EditorOnDemo::s_demo = nullptr;

TEST_F(EditorOnDemo, ClickSelectsCrateThenNudgesAndDragsMoveIt)
{
    clickAt(m_crate1->getAbsolutePosition());
    EXPECT_EQ(m_editor->getSelection(), Selection{m_crate1});
    EXPECT_EQ(world::objectManager->getActiveObject(), m_crate1);

    const Vec3 start = m_crate1->getAbsolutePosition();
    runConsole(key('2') + "\n" + key(1015) + "\nObjectEditor.setToolSensitivity 2.5\n" + key(1016) + "\n" + key(1017));
    EXPECT_EQ(m_editor->getModeName(), "Move");
    expectNear(m_crate1->getAbsolutePosition(), start + Vec3(1.0f - 2.5f, 0.0f, 2.5f));

    // 'x' takes the crate's own x axis; a drag with the right button held
    // moves it 40 x the sensitivity per unit, the negative way to the right.
    const Vec3 before = m_crate1->getAbsolutePosition();
    const Vec3 axis = m_crate1->getAbsoluteMatrix().getRow(0);
    runConsole(key('x') + "\nObjectEditor.addMouseRight\n" + line("addMousePos", 0.1f, 0.0f));
    expectNear(m_crate1->getAbsolutePosition(), before - axis * (0.1f * 2.5f * 40.0f));
    const Vec3 released = m_crate1->getAbsolutePosition();
    runConsole("ObjectEditor.addMouseRight 0\n" + line("addMousePos", 0.5f, 0.0f));
    expectNear(m_crate1->getAbsolutePosition(), released);
}

// 'c' only chooses the camera's forward axis; the turn comes with the next
// move while the right button is held, and the selection turns rigidly about
// the first selected object.
TEST_F(EditorOnDemo, RotateTurnsTheSelectionAboutTheCameraAxis)
{
    m_editor->setSelection({m_crate1, m_crate2});
    const Mat4 first = m_crate1->getAbsoluteMatrix();
    const Vec3 offset = m_crate2->getAbsolutePosition() - m_crate1->getAbsolutePosition();
    runConsole(key('3') + "\n" + key('c') + "\nObjectEditor.addMouseRight");
    expectNear(m_crate1->getAbsoluteMatrix().getRow(0), first.getRow(0));
    // From 0 to -0.25: a quarter turn.
    runConsole(line("addMousePos", -0.25f, 0.0f));
    const Mat4& turned = m_crate1->getAbsoluteMatrix();
    expectNear(turned.getRow(2), first.getRow(2));
    EXPECT_NEAR(dot(turned.getRow(0), first.getRow(0)), 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(dot(turned.getRow(0), first.getRow(1))), 1.0f, 1e-4f);
    expectNear(m_crate1->getAbsolutePosition(), first.getTranslation());
    // Crate2's offset turned as the crate's axes did.
    Mat4 undo;
    undo.setInverseOrthonormal(first);
    const Vec3 local = undo.transformVector(offset);
    expectNear(m_crate2->getAbsolutePosition() - m_crate1->getAbsolutePosition(), turned.transformVector(local));
}

TEST_F(EditorOnDemo, ScaleStepsKeepGroupPositionsAndAFloor)
{
    IObject* slab = world::objectManager->getObjectByName("Slab1");
    ASSERT_NE(slab, nullptr);
    ASSERT_NE(scaleOf(m_crate1), nullptr);
    ASSERT_NE(scaleOf(slab), nullptr);
    // A rock has no geometry scale: it neither scales nor moves.
    IObject* rock = world::objectTemplateManager->getTemplateByName("Rock")->createObject();
    rock->setAbsolutePosition(Vec3(250.0f, 200.0f, 256.0f));
    rock->init();
    m_editor->setSelection({m_crate1, slab, rock});
    const Vec3 pivot = m_crate1->getAbsolutePosition();
    const Vec3 slabOffset = slab->getAbsolutePosition() - pivot;
    const Vec3 slabScale = scaleOf(slab)->getScale();

    runConsole(key('4') + "\n" + key(1015));
    EXPECT_EQ(m_editor->getModeName(), "Scale (group)");
    expectNear(scaleOf(m_crate1)->getScale(), Vec3(2.0f, 1.0f, 1.0f));
    expectNear(scaleOf(slab)->getScale(), Vec3(slabScale.x * 2.0f, slabScale.y, slabScale.z));
    expectNear(slab->getAbsolutePosition(), pivot + Vec3(slabOffset.x * 2.0f, slabOffset.y, slabOffset.z), 1e-3f);
    expectNear(rock->getAbsolutePosition(), Vec3(250.0f, 200.0f, 256.0f));

    // One step down by the whole scale: the factor stops at 0.05. Individual
    // scaling leaves the positions.
    const Vec3 slabAt = slab->getAbsolutePosition();
    runConsole(key('g') + "\n" + key(1014));
    EXPECT_EQ(m_editor->getModeName(), "Scale (individual)");
    EXPECT_NEAR(scaleOf(m_crate1)->getScale().y, 0.05f, 1e-6f);
    EXPECT_NEAR(scaleOf(slab)->getScale().y, slabScale.y * 0.05f, 1e-5f);
    expectNear(slab->getAbsolutePosition(), slabAt);

    // A scale of 0 (a tree's geometry takes one) grows again: its factor
    // would divide by it.
    IObject* tree = world::objectManager->getObjectByName("DemoTree1");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(scaleOf(tree), nullptr);
    scaleOf(tree)->setScale(Vec3(0.0f, 0.0f, 0.0f));
    m_editor->setSelection({tree});
    runConsole(key(1013));
    const Vec3 once = scaleOf(tree)->getScale();
    runConsole(key(1013));
    const Vec3 twice = scaleOf(tree)->getScale();
    for (const Vec3& scale : {once, twice}) {
        EXPECT_TRUE(std::isfinite(scale.x) && std::isfinite(scale.y) && std::isfinite(scale.z));
        EXPECT_GE(std::fmin(scale.x, std::fmin(scale.y, scale.z)), 0.05f);
    }
    EXPECT_GT(twice.y, once.y);
}

// Shift-click places the active template on the ground under the cursor,
// standing on it (the crate's box reaches 0.5 below its origin), with the
// randomization; a plain click places it at the cursor's point in the air.
TEST_F(EditorOnDemo, CreatePlacesTheTemplateOnTheTerrainUnderTheCursor)
{
    ASSERT_NE(geom::terrainBase, nullptr);
    world::IObjectTemplate* crate = world::objectTemplateManager->getTemplateByName("Crate");
    ASSERT_NE(crate, nullptr);
    world::objectTemplateManager->setActiveTemplate(crate);
    lookAt(Vec3(200.0f, 70.0f, 200.0f), Vec3(230.0f, 33.0f, 230.0f));
    const size_t before = objectCount();
    runConsole(key('5') + "\nObjectEditor.enableRandScale 1\nObjectEditor.setRandMinScale 2/3/4\n"
                          "ObjectEditor.setRandMaxScale 2/3/4\n" +
               key('R') + "\n" + line("addMousePos", 0.1f, -0.1f) + "\nObjectEditor.addMouseLeft 1 Shift");
    EXPECT_EQ(m_editor->getModeName(), "Create");
    ASSERT_EQ(objectCount(), before + 1);
    const Selection made = m_editor->getSelection();
    ASSERT_EQ(made.size(), 1u);
    IObject* placed = made.front();
    EXPECT_EQ(placed->getTemplate(), crate);
    EXPECT_TRUE(placed->hasFlags(world::OFSaveable));
    expectNear(scaleOf(placed)->getScale(), Vec3(2.0f, 3.0f, 4.0f));
    expectNear(placed->getAbsoluteMatrix().getRow(1), Vec3(0.0f, 1.0f, 0.0f));
    const Vec3 p = placed->getAbsolutePosition();
    EXPECT_NEAR(p.y - geom::terrainBase->getHeight(p.x, p.z), 0.5f, 1e-2f);
    // Where the cursor's ray meets the ground.
    const CursorRay ray = cursorRay(*m_editor->getView(), 0.1f, -0.1f);
    Vec3 along = ray.direction();
    along.normalize();
    const Vec3 ground(p.x, p.y - 0.5f, p.z);
    const Vec3 off = (ground - ray.start) - along * dot(ground - ray.start, along);
    EXPECT_LT(off.length(), 0.05f);

    runConsole("ObjectEditor.addMouseLeft");
    ASSERT_EQ(objectCount(), before + 2);
    expectNear(m_editor->getSelection().front()->getAbsolutePosition(), ray.end, 1e-3f);
}

TEST_F(EditorOnDemo, DeleteAndReplaceActOnTheObjectUnderTheCursor)
{
    const Vec3 at = m_crate1->getAbsolutePosition();
    m_editor->setSelection({m_crate2, m_crate1});
    world::ObjectRef first(m_crate1);
    runConsole(key('6'));
    clickAt(Vec3(257.5f, 230.0f, 256.0f)); // the sky: nothing
    EXPECT_EQ(m_editor->getSelection().size(), 2u);
    clickAt(at);
    EXPECT_TRUE(m_crate1->isRemoved());
    EXPECT_EQ(m_editor->getSelection(), Selection{m_crate2});
    world::objectManager->processRemovalList();
    EXPECT_EQ(first.get(), nullptr);

    // Replace: a slab takes Crate2's place and the front of the selection.
    world::IObjectTemplate* slab = world::objectTemplateManager->getTemplateByName("Slab");
    world::objectTemplateManager->setActiveTemplate(slab);
    const Mat4 where = m_crate2->getAbsoluteMatrix();
    runConsole(key('7'));
    clickAt(m_crate2->getAbsolutePosition());
    EXPECT_TRUE(m_crate2->isRemoved());
    const Selection selection = m_editor->getSelection();
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_EQ(selection.front()->getTemplate(), slab);
    expectNear(selection.front()->getAbsolutePosition(), where.getTranslation());
    EXPECT_TRUE(selection.front()->hasFlags(world::OFSaveable));
}

// The first click names the child, the next the parent; the same object
// twice keeps the child waiting and empty space clears only the parent.
// The child keeps its place; a parent below the child is refused.
TEST_F(EditorOnDemo, LinkPutsTheFirstClickBelowTheSecond)
{
    const Vec3 childAt = m_crate1->getAbsolutePosition();
    runConsole(key('9'));
    clickAt(childAt);
    clickAt(childAt);
    clickAt(Vec3(257.5f, 230.0f, 256.0f));
    EXPECT_EQ(m_crate1->getParent(), nullptr);
    clickAt(m_crate2->getAbsolutePosition());
    EXPECT_EQ(m_crate1->getParent(), m_crate2);
    expectNear(m_crate1->getAbsolutePosition(), childAt);

    MessageCapture log;
    clickAt(m_crate2->getAbsolutePosition());
    clickAt(m_crate1->getAbsolutePosition());
    EXPECT_EQ(m_crate2->getParent(), nullptr);
    EXPECT_EQ(m_crate1->getParent(), m_crate2);
    EXPECT_TRUE(log.contains(DTWarning, "Not linked: Crate1 lies below Crate2"));
}

// Each hotkey picks its mode, also before any frame is drawn; '8' is no
// mode's. A mode's hotkey resets it: the axis 'x' chose is gone.
TEST_F(EditorOnDemo, HotkeysSwitchModesAndResetThem)
{
    const std::map<char, std::string> modes = {{'1', "Select"},  {'2', "Move"},   {'3', "Rotate"}, {'4', "Scale (group)"},
                                               {'5', "Create"},  {'6', "Delete"}, {'7', "Replace"}, {'9', "Link"}};
    for (const auto& [hotkey, name] : modes) {
        runConsole(key(uint32_t(hotkey)));
        EXPECT_EQ(m_editor->getModeName(), name);
    }
    runConsole(key('8'));
    EXPECT_EQ(m_editor->getModeName(), "Link");

    m_editor->setSelection({m_crate1});
    const Vec3 start = m_crate1->getAbsolutePosition();
    runConsole(key('2') + "\n" + key('x') + "\n" + key('2') + "\nObjectEditor.addMouseRight\n" +
               line("addMousePos", 0.3f, 0.0f));
    expectNear(m_crate1->getAbsolutePosition(), start);
}

// An object deleted by a console line drops out of the selection at the
// editor's next call; no mode touches it after.
TEST_F(EditorOnDemo, ObjectsDeletedElsewhereLeaveTheSelection)
{
    m_editor->setSelection({m_crate1, m_crate2});
    runConsole("Object.delete Crate1");
    world::objectManager->processRemovalList();
    const Vec3 start = m_crate2->getAbsolutePosition();
    std::string lines;
    for (char hotkey : {'1', '2', '3', '4', '5', '6', '7', '9'}) {
        lines += key(uint32_t(hotkey)) + "\n";
        for (uint32_t code : {uint32_t('x'), uint32_t('y'), uint32_t('z'), uint32_t('c'), uint32_t('v'), uint32_t('g'), 1013u,
                              1016u, 1001u, uint32_t('0')})
            lines += key(code) + "\n";
        lines += "ObjectEditor.addMouseRight\n" + line("addMousePos", 0.2f, 0.1f) + "\nObjectEditor.addMouseRight 0\n";
    }
    runConsole(lines);
    EXPECT_EQ(m_editor->getSelection(), Selection{m_crate2});
    EXPECT_NE(m_crate2->getAbsolutePosition().x, start.x);
}

// A parent and its child selected together: the parent's copy brings the
// child, which is not copied a second time.
TEST_F(EditorOnDemo, DuplicateCopiesAParentAndItsChildOnce)
{
    IObject* car = world::objectManager->getObjectByName("DemoCar1");
    ASSERT_NE(car, nullptr);
    IObject* wheel = car->getFirstChild();
    ASSERT_NE(wheel, nullptr);
    auto countOf = [](world::IObjectTemplate* objectTemplate) {
        int n = 0;
        for (const auto& [id, object] : world::objectManager->getAllObjects())
            n += object->getTemplate() == objectTemplate && !object->isRemoved() ? 1 : 0;
        return n;
    };
    int wheelsOfOneCar = 0;
    for (IObject* child = car->getFirstChild(); child != nullptr; child = child->getNextSibling())
        wheelsOfOneCar += child->getTemplate() == wheel->getTemplate() ? 1 : 0;
    const int cars = countOf(car->getTemplate());
    const int wheels = countOf(wheel->getTemplate());
    m_editor->setSelection({car, wheel});
    runConsole(key('8'));
    EXPECT_EQ(countOf(car->getTemplate()), cars + 1);
    EXPECT_EQ(countOf(wheel->getTemplate()), wheels + wheelsOfOneCar);
    EXPECT_EQ(m_editor->getSelection(), (Selection{car, wheel}));
}

// The commands' argument forms: a left-out press is a press, a release
// needs 0; x and y are two floats (one vector is refused) which the editor
// clamps while the mode sees them as given; no number is taken as a
// position; key-down and limits change nothing; the switches read back.
TEST_F(EditorOnDemo, CommandArgumentForms)
{
    world::objectManager->updateCullers();
    runConsole(line("addMousePos", cursorAt(m_crate1->getAbsolutePosition()).x, 0.0f) + "\nObjectEditor.addMouseLeft 0");
    EXPECT_TRUE(m_editor->getSelection().empty());
    runConsole("ObjectEditor.addMouseLeft");
    EXPECT_EQ(m_editor->getSelection(), Selection{m_crate1});
    clickAt(m_crate1->getAbsolutePosition(), "Ctrl");
    EXPECT_TRUE(m_editor->getSelection().empty());
    m_editor->setSelection({m_crate1});

    runConsole(key('2') + "\n" + key('x') + "\nObjectEditor.addMouseRight\n" + line("addMousePos", 0.0f, 0.0f));
    const Vec3 start = m_crate1->getAbsolutePosition();
    for (const char* refused : {"ObjectEditor.addMousePos 0.5/0.5", "ObjectEditor.addMousePos nan 0",
                                "ObjectEditor.addMousePos 0 inf", "ObjectEditor.addMousePos 1e39 0",
                                "ObjectEditor.addKeyUp 99999999999", "ObjectEditor.addKeyUp -3",
                                "ObjectEditor.addKeyDown 51", "ObjectEditor.setLimits 1 2 3",
                                "ObjectEditor.addKeyUp 4294967295"}) {
        SCOPED_TRACE(refused);
        runConsole(refused);
        expectNear(m_crate1->getAbsolutePosition(), start);
        EXPECT_EQ(m_editor->getModeName(), "Move");
        EXPECT_EQ(m_editor->getCursorX(), 0.0f);
    }
    runConsole(line("addMousePos", -3.0f, 7.0f));
    EXPECT_EQ(m_editor->getCursorX(), -1.0f);
    EXPECT_EQ(m_editor->getCursorY(), 1.0f);
    expectNear(m_crate1->getAbsolutePosition(), start + m_crate1->getAbsoluteMatrix().getRow(0) * 120.0f, 1e-3f);

    // Numbers from scripts that overflow what they scale: the move that
    // would leave the numbers is not made, and a tilt drawn from a huge range
    // still gives a rotation of numbers.
    const Vec3 before = m_crate1->getAbsolutePosition();
    runConsole("ObjectEditor.setToolSensitivity 3e38\n" + key(1015) + "\n" + key(1015) +
               "\nObjectEditor.enableRandTilt 1\nObjectEditor.setRandMaxTilt 3e38\n" + key('0'));
    const Mat4& after = m_crate1->getAbsoluteMatrix();
    expectNear(after.getTranslation(), before + Vec3(3e38f, 0.0f, 0.0f), 1e33f);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(isFinite(after.getRow(row)));

    EXPECT_EQ(runConsole("ObjectEditor.enableRandScale"), "0");
    EXPECT_EQ(runConsole("ObjectEditor.enableRandScale 1"), "");
    EXPECT_EQ(runConsole("ObjectEditor.enableRandScale"), "1");
    EXPECT_TRUE(m_editor->settings().randScale);
    runConsole("ObjectEditor.invertMouse");
    EXPECT_TRUE(m_editor->isMouseInverted());
    runConsole("ObjectEditor.invertMouse");
    EXPECT_FALSE(m_editor->isMouseInverted());
    runConsole("ObjectEditor.setMouseSensitivity 5\nObjectEditor.setMouseSensitivitySlow 7\nObjectEditor.setRandMaxTilt 12");
    EXPECT_EQ(m_editor->getMouseSensitivity(), 5.0f);
    EXPECT_EQ(m_editor->getMouseSensitivitySlow(), 7.0f);
    EXPECT_EQ(m_editor->settings().maxTilt, 12.0f);

    // Before the tool manager's first switch there is no editor to reach.
    setObjectEditorTool(nullptr);
    runConsole("ObjectEditor.setMouseSensitivity 9");
    EXPECT_EQ(m_editor->getMouseSensitivity(), 5.0f);
}

// Drawn with two objects selected: the first one's box-corner marker in
// 0xFF80FF00, the second's in 0xFFFF8000 (24 lines each), the template
// names listed from (8, 40) a line every 12 pixels, the crosshair (two green
// lines) and the status lines. With the cursor on the second list line in
// Select mode that line is hovered, and a click selects its object alone.
TEST_F(EditorOnDemo, DrawsMarkersAndTheListAndHoversIt)
{
    RefPtr<halvo::test::DrawRecordingRenderer> recording(new halvo::test::DrawRecordingRenderer());
    rend::IRenderer* keptRenderer = rend::renderer;
    rend::IRenderView* keptView = rend::renderView;
    rend::renderer = recording.get();
    rend::renderView = m_editor->getView();
    RefPtr<halvo::test::RecordingFont> font(new halvo::test::RecordingFont());
    IObject* slab = world::objectManager->getObjectByName("Slab1");
    m_editor->setSelection({m_crate1, slab});

    m_editor->draw(font.get(), nullptr);
    std::vector<uint32_t> markers;
    int crosshairs = 0;
    for (const auto& d : recording->draws) {
        if (d.type == rend::PTLineList && d.count == 24)
            markers.push_back(d.colour);
        crosshairs += d.type == rend::PTLineList && d.count == 2 && d.colour == 0xFF00FF00u ? 1 : 0;
    }
    EXPECT_EQ(markers, (std::vector<uint32_t>{0xFF80FF00u, 0xFFFF8000u}));
    EXPECT_EQ(crosshairs, 1);
    struct Expected {
        float x, y;
        std::string text;
        uint32_t colour;
    };
    const std::vector<Expected> expected = {{8, 40, "Crate", 0xFF00AA00u},
                                            {8, 52, "Slab", 0xFF00AA00u},
                                            {8, 24, "Edit mode: Select", 0xFF00AA00u},
                                            {300, 24, "Randomize: off", 0xFF00AA00u}};
    ASSERT_EQ(font->lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(font->lines[i].x, expected[i].x);
        EXPECT_EQ(font->lines[i].y, expected[i].y);
        EXPECT_EQ(font->lines[i].text, expected[i].text);
        EXPECT_EQ(font->lines[i].colour, expected[i].colour);
    }

    // The second line's middle in pixels, as a cursor position.
    const rend::DisplayMode* mode = rend::renderer->getDisplayMode();
    ASSERT_GT(mode->width, 0);
    const float halfWidth = float(mode->width) / 2.0f, halfHeight = float(mode->height) / 2.0f;
    runConsole(line("addMousePos", 60.0f / halfWidth - 1.0f, 1.0f - 57.0f / halfHeight));
    EXPECT_EQ(m_editor->getHovered(), slab);
    font->lines.clear();
    m_editor->draw(font.get(), nullptr);
    ASSERT_GE(font->lines.size(), 2u);
    EXPECT_EQ(font->lines[0].colour, 0xFF00AA00u);
    EXPECT_EQ(font->lines[1].colour, 0xCC00FF00u);
    runConsole("ObjectEditor.addMouseLeft");
    EXPECT_EQ(m_editor->getSelection(), Selection{slab});

    rend::renderer = keptRenderer;
    rend::renderView = keptView;
}

// The frame's input: in camera mode (at first) the mouse leaves the cursor
// and the records pass on; a typed space hands the mouse to the cursor, whose
// step is the motion over the sensitivity (Shift slow, Ctrl fast, Ctrl
// winning), and the records are cleared. A left button held for 0.2 s of
// updates drags a box, whose release selects the root objects in it; let go
// sooner, it was a click.
TEST_F(EditorOnDemo, FrameInputMovesTheCursorAndAHeldButtonDragsABox)
{
    halvo::test::FakeDevices devices;
    toolHooks().readTypedChar = &halvo::test::readTypedKey;
    auto frame = [&](float dt) {
        io::PlayerInput playerInput;
        playerInput.inputMask = 1;
        playerInput.values[0] = 1.0f;
        io::GameInput gameInput;
        devices.manager->update(dt);
        m_editor->handleInput(dt, playerInput, gameInput, m_camera);
        return playerInput;
    };
    devices.mouse.setAxis(0, 10.0f);
    EXPECT_EQ(frame(0.1f).values[0], 1.0f);
    EXPECT_EQ(m_editor->getCursorX(), 0.0f);
    EXPECT_TRUE(m_editor->isCameraMode());

    halvo::test::typedKeys() = " ";
    const io::PlayerInput cleared = frame(0.1f);
    EXPECT_FALSE(m_editor->isCameraMode());
    EXPECT_EQ(cleared.values[0], 0.0f);
    EXPECT_EQ(cleared.inputMask, 0u);
    EXPECT_NEAR(m_editor->getCursorX(), 10.0f / 25.0f * 0.1f, 1e-6f);
    struct Case {
        const char* name;
        std::vector<uint32_t> keys;
        float step;
    };
    for (const Case& c : std::vector<Case>{{"Shift: slow", {io::IDKey_LeftShift}, 10.0f / 100.0f * 0.1f},
                                           {"Ctrl: fast", {io::IDKey_RightCtrl}, 10.0f / 10.0f * 0.1f},
                                           {"both: fast", {io::IDKey_LeftCtrl, io::IDKey_RightShift}, 0.1f}}) {
        SCOPED_TRACE(c.name);
        for (uint32_t key : c.keys)
            devices.keyboard.holdKey(key);
        const float before = m_editor->getCursorX();
        frame(0.1f);
        EXPECT_NEAR(m_editor->getCursorX() - before, c.step, 1e-6f);
        for (uint32_t key : c.keys)
            devices.keyboard.holdKey(key, false);
    }
    devices.mouse.setAxis(0, 0.0f);
    devices.mouse.setAxis(1, 10.0f);
    const float y = m_editor->getCursorY();
    frame(0.1f);
    EXPECT_NEAR(m_editor->getCursorY() - y, -0.04f, 1e-6f);
    devices.mouse.setAxis(1, 0.0f);

    world::objectManager->updateCullers();
    const Vec2 first = cursorAt(m_crate1->getAbsolutePosition());
    const Vec2 second = cursorAt(m_crate2->getAbsolutePosition());
    runConsole(line("addMousePos", first.x, first.y));
    devices.mouse.holdButtons(io::IDButton_0);
    frame(0.1f);
    frame(0.1f);
    devices.mouse.holdButtons(0);
    frame(0.1f);
    EXPECT_EQ(m_editor->getSelection(), Selection{m_crate1});

    runConsole(line("addMousePos", first.x, first.y));
    devices.mouse.holdButtons(io::IDButton_0);
    for (int i = 0; i < 3; ++i)
        frame(0.1f);
    runConsole(line("addMousePos", second.x, second.y));
    devices.mouse.holdButtons(0);
    frame(0.1f);
    Selection boxed = m_editor->getSelection();
    std::sort(boxed.begin(), boxed.end());
    Selection both{m_crate1, m_crate2};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(boxed, both);
    toolHooks().readTypedChar = nullptr;
}

// A pick from inside an object's bounding sphere passes through it to the
// object behind.
TEST_F(EditorOnDemo, APickFromInsideAnObjectIgnoresIt)
{
    m_crate2->setAbsolutePosition(m_crate1->getAbsolutePosition() + Vec3(0.0f, 0.0f, 5.0f));
    lookAt(m_crate1->getAbsolutePosition() - Vec3(0.0f, 0.0f, 0.2f), m_crate1->getAbsolutePosition());
    clickAt(m_crate2->getAbsolutePosition());
    EXPECT_EQ(m_editor->getSelection(), Selection{m_crate2});
}

// The lines about the first selected object from (8, 324), 20 pixels apart,
// by its template's class: a control point's template settings, a spawn
// point's template group and id, an object spawner's own team and id.
TEST_F(EditorOnDemo, InformationLinesOfTheFirstSelectedObject)
{
    ASSERT_TRUE(tovi::tw::createEditorTools());
    RefPtr<halvo::test::DrawRecordingRenderer> recording(new halvo::test::DrawRecordingRenderer());
    rend::IRenderer* keptRenderer = rend::renderer;
    rend::renderer = recording.get();
    rend::IRenderView* keptView = rend::renderView;
    rend::renderView = m_editor->getView();
    auto objectOf = [](const char* templateName) -> IObject* {
        for (const auto& [id, object] : world::objectManager->getAllObjects())
            if (object->getTemplate() != nullptr && object->getTemplate()->getName() == templateName)
                return object;
        return nullptr;
    };
    auto linesAbout = [&](IObject* object) {
        m_editor->setSelection({object, m_crate1});
        RefPtr<halvo::test::RecordingFont> font(new halvo::test::RecordingFont());
        m_editor->draw(font.get(), nullptr);
        std::vector<std::string> lines;
        for (const auto& l : font->lines)
            if (l.x == 8.0f && l.y >= 324.0f) {
                EXPECT_EQ(l.y, 324.0f + 20.0f * float(lines.size()));
                lines.push_back(l.text);
            }
        return lines;
    };
    EXPECT_EQ(linesAbout(objectOf("DemoBase1")),
              (std::vector<std::string>{"ControlPoint: DemoBase1", "Team: 1", "ObjectSpawnerId: 1", "SpawnGroupId: 1"}));
    const std::vector<std::string> spawn = linesAbout(objectOf("SP1"));
    ASSERT_EQ(spawn.size(), 3u);
    EXPECT_EQ(spawn[0], "SpawnPoint: SP1");
    EXPECT_EQ(spawn[1], "Group: 1");
    EXPECT_EQ(spawn[2].rfind("SpawnId: ", 0), 0u);
    const std::vector<std::string> spawner = linesAbout(world::objectManager->getObjectByName("DemoBaseCarSpawner1"));
    ASSERT_EQ(spawner.size(), 3u);
    EXPECT_EQ(spawner[0], "ObjectSpawner: DemoBaseCarSpawner");
    EXPECT_EQ(spawner[1].rfind("Team: ", 0), 0u);
    EXPECT_EQ(spawner[2], "OSId: 1");
    EXPECT_TRUE(linesAbout(m_crate1).empty());

    rend::renderer = keptRenderer;
    rend::renderView = keptView;
    tovi::tw::toolManager().clear();
    m_editor->setActive(true);
}
