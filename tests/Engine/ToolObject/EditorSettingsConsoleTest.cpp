// The object editor's commands of the console object "Editor": each is
// bound at the end of the module's list, prints or changes what it names,
// and refuses a wrong number of arguments.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "AdminWorld.h"
#include "Engine/Core/ConsoleMethod.h"
#include "Engine/ToolObject/Editor.h"
#include "Engine/ToolObject/ToolObjectConsole.h"
#include "Engine/World/EditorState.h"

using namespace halvo::test;

namespace {

// Runs the editor's console commands as lines of text and checks both the text each gives back and
// the setting it leaves on the one Editor instance. The fixture copies that instance before a test
// and assigns the copy back afterwards, so a test may change settings freely. One test reads the
// registered methods from the end of the module's list; another runs a long script in which later
// lines build on what earlier ones left behind. The remaining two cover viewMesh and lines with a
// wrong number of arguments.
Editor& editor() { return Editor::getInstance(); }

// The crate's geometry, for the checks of the table's rows.
EditableGeometry* s_geometry = nullptr;

// Gives a test a world with one named crate and an inactive editor. The world is a member, so it
// is constructed before SetUp and still exists in TearDown.
class EditorSettingsConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy made next is therefore of an inactive editor, the same state TearDown brings
        // about before it assigns the copy back.
        editor().deactivate();
        m_saved = new Editor(editor());
        TemplateTestWorld::simple("Crate");
        // The name and the position are relied on below: "Object.active Crate1" finds the crate by
        // name, and moving it by 0/10/0 must give (1, 12, 3).
        m_crate = AdminWorld::place(objectTemplateManager->getTemplateByName("Crate"), Vec3(1, 2, 3), "Crate1");
        RefPtr<EditableGeometry> geometry(new EditableGeometry());
        m_crate->setComponent(c_iidGeometry, geometry->asComponent());
        m_geometry = geometry;
        // The checks in the command table are lambdas without captures, held as plain function
        // pointers. They cannot reach the fixture's members, so the geometry is also published
        // through this file-level pointer.
        s_geometry = geometry.get();
        // Both must be empty at the start: the first "setState ROTATE" is expected to fall back to
        // SELECT, and the first "randAllObjectsOfTemplate" to find no template to scatter.
        objectManager->setActiveObject(nullptr);
        objectTemplateManager->setActiveTemplate(nullptr);
    }
    // The editor is the process's one instance: the next test finds it as it was.
    void TearDown() override
    {
        // Turns off the world's active flag together with the editor's, so a test that ends with
        // the editor enabled does not pass that flag on to the next one.
        editor().deactivate();
        editor() = *m_saved;
        delete m_saved;
        // The fixture's reference to the geometry goes away with the fixture, so the file-level
        // pointer must not outlive this test.
        s_geometry = nullptr;
    }

    AdminWorld m_world;
    Editor* m_saved = nullptr;
    IObject* m_crate = nullptr;
    // Holds a reference for the whole test, which keeps the raw s_geometry usable even if the
    // crate drops its component.
    RefPtr<EditableGeometry> m_geometry;
};

// The 35 names in the order the list must hold them.
const char* const c_commands[] = {
    "ShowEntryPoints", "fixToGround", "fixToGroundHeight", "isStrafing", "enable", "disable", "enableChildEditing",
    "disableChildEditing", "setStrafing", "setForceCameraToGround", "setCameraHeight", "showObjectEditorObjects",
    "viewMesh", "setRotatingAxisYPR", "setPositionAxisDUR", "getRotatingAxisYPR", "getPositionAxisDUR", "setState",
    "getState", "setCameraPosition", "moveAllObjects", "enableRandScale", "enableRandRotation", "enableRandPosition",
    "enableRandOffset", "enableRandTilt", "enableRandColor", "randScaleHeight", "randScaleWidth", "randPosVariance",
    "randTilt", "randOffset", "randColorMin", "randColorMax", "randAllObjectsOfTemplate"};

// Other commands may stand earlier in the list; just the last 35 entries are compared, in order. A
// command added after them, or inserted among them, shifts the comparison and fails here.
TEST_F(EditorSettingsConsoleTest, TheCommandsCloseTheModulesListAtFullAccess)
{
    const std::vector<ConsoleMethod*>& list = toolObjectConsoleMethods().methods();
    constexpr size_t count = std::size(c_commands);
    // The subtraction below is unsigned: with a list shorter than the table it would wrap round to
    // a huge index, so the test has to stop here instead of carrying on.
    ASSERT_GE(list.size(), count);
    for (size_t i = 0; i < count; ++i) {
        // Counts from the end: in a list of 40 methods, i = 0 reads index 5 and i = 34 reads index
        // 39.
        const ConsoleMethod* method = list[list.size() - count + i];
        // Compares text, with case. The console itself is more lenient, as the line
        // "Editor.showentrypoints" in the next test shows.
        EXPECT_STREQ(method->getName(), c_commands[i]);
        EXPECT_STREQ(method->getObjectName(), "Editor") << c_commands[i];
        EXPECT_EQ(method->getAccess(), c_fullAccess) << c_commands[i];
    }
}

// Run in order: each line gives its text, and its check sees what it changed.
TEST_F(EditorSettingsConsoleTest, EveryCommandPrintsOrChangesItsSetting)
{
    // One console line, the exact text it must give, and an optional check of the state
    // afterwards; a null check means that the text alone is compared.
    struct Case {
        const char* line;
        const char* result;
        bool (*effect)();
    };
    // The order matters. The scatter near the end gives an exact scale because its ranges were
    // closed to single values before: height 2/2 and width 0.5/0.5 give y = 2 and x = z = 2 * 0.5
    // = 1. After "randScaleHeight 4/4" the same width gives 4 * 0.5 = 2. Scale and colour were
    // switched off on the way and must be switched on again before that scatter.
    const Case cases[] = {
        // Setting the entry points' show runs it, but what is read back never changes.
        {"Editor.ShowEntryPoints", "0", nullptr},
        {"Editor.ShowEntryPoints 1", "", nullptr},
        {"Editor.showentrypoints", "0", nullptr},
        // No argument and no active template, or a name of none: nothing is scattered.
        {"Editor.randAllObjectsOfTemplate", "", [] { return s_geometry->scale == Vec3(1, 1, 1); }},
        {"Editor.randAllObjectsOfTemplate Nothing", "", [] { return s_geometry->scale == Vec3(1, 1, 1); }},
        {"Editor.fixToGround 1", "", [] { return editor().fixToGround; }},
        {"Editor.fixToGround", "1", nullptr},
        {"Editor.fixToGroundHeight 0.25", "", [] { return editor().fixToGroundHeight == 0.25f; }},
        {"Editor.fixToGroundHeight", "0.25", nullptr},
        // With random offsets on, the drawn sinking is read instead.
        {"Editor.enableRandOffset 1", "", [] { return editor().enableRandOffset; }},
        {"Editor.fixToGroundHeight", "-0.125", nullptr},
        {"Editor.enableRandOffset 0", "", [] { return !editor().enableRandOffset; }},
        {"Editor.isStrafing", "1", nullptr},
        {"Editor.setStrafing 0", "", [] { return !editor().strafing; }},
        {"Editor.isStrafing", "0", nullptr},
        {"Editor.enable", "", [] { return editor().isActive() && world::isObjectEditorActive(); }},
        {"Editor.disable", "", [] { return !editor().isActive() && !world::isObjectEditorActive(); }},
        {"Editor.enableChildEditing", "", [] { return editor().childEditing; }},
        {"Editor.disableChildEditing", "", [] { return !editor().childEditing; }},
        {"Editor.setForceCameraToGround 1", "", [] { return editor().forceCameraToGround; }},
        {"Editor.setCameraHeight 3.5", "", [] { return editor().cameraHeight == 3.5f; }},
        {"Editor.showObjectEditorObjects 1", "", [] { return editor().showObjectEditorObjects; }},
        {"Editor.setRotatingAxisYPR 1 0 1", "", [] { return !editor().rotatingAxisYPR[1]; }},
        {"Editor.getRotatingAxisYPR", "1 0 1 ", nullptr},
        {"Editor.setPositionAxisDUR 0 1 1", "", [] { return !editor().positionAxisDUR[0]; }},
        {"Editor.getPositionAxisDUR", "0 1 1 ", nullptr},
        // No active object: any state falls back to SELECT.
        {"Editor.setState ROTATE", "", nullptr},
        {"Editor.getState", "SELECT", nullptr},
        {"Object.active Crate1", "", nullptr},
        {"Editor.setState ROTATE", "", [] { return editor().getState() == OES_ROTATE; }},
        {"Editor.getState", "ROTATE", nullptr},
        {"Editor.setState rotate", "", nullptr},
        {"Editor.getState", "SELECT", nullptr},
        {"Editor.setState SCALE", "", nullptr},
        {"Editor.getState", "SCALE", nullptr},
        {"Editor.setCameraPosition 1/2/3", "",
         [] { return editor().cameraPosition == Vec3(1, 2, 3) && editor().cameraPositionPending; }},
        {"Editor.moveAllObjects 0/10/0", "",
         [] { return objectManager->getObjectByName("Crate1")->getAbsolutePosition() == Vec3(1, 12, 3); }},
        {"Editor.enableRandScale 0", "", [] { return !editor().enableRandScale; }},
        {"Editor.enableRandScale", "0", nullptr},
        {"Editor.enableRandRotation 0", "", [] { return !editor().enableRandRotation; }},
        {"Editor.enableRandRotation", "0", nullptr},
        {"Editor.enableRandPosition", "0", nullptr},
        {"Editor.enableRandPosition 1", "", [] { return editor().enableRandPosition; }},
        {"Editor.enableRandTilt 0", "", [] { return !editor().enableRandTilt; }},
        {"Editor.enableRandTilt", "0", nullptr},
        {"Editor.enableRandColor 0", "", [] { return !editor().enableRandColor; }},
        {"Editor.enableRandColor", "0", nullptr},
        {"Editor.randScaleHeight", "0.8/1.2", nullptr},
        {"Editor.randScaleHeight 2/2", "", [] { return editor().randScaleHeight == Vec2(2, 2); }},
        {"Editor.randScaleWidth 0.5/0.5", "", [] { return editor().randScaleWidth == Vec2(0.5f, 0.5f); }},
        {"Editor.randScaleWidth", "0.5/0.5", nullptr},
        {"Editor.randPosVariance", "7", nullptr},
        {"Editor.randPosVariance 0", "", [] { return editor().randPosVariance == 0.0f; }},
        {"Editor.randTilt 2.5", "", [] { return editor().randTilt == 2.5f; }},
        {"Editor.randTilt", "2.5", nullptr},
        {"Editor.randOffset -1", "", [] { return editor().randOffset == -1.0f; }},
        {"Editor.randOffset", "-1", nullptr},
        {"Editor.randColorMin", "0.45/0.45/0.45", nullptr},
        {"Editor.randColorMin 0.1/0.2/0.3", "", [] { return editor().randColorMin == Vec3(0.1f, 0.2f, 0.3f); }},
        {"Editor.randColorMax 0.1/0.2/0.3", "", [] { return editor().randColorMax == Vec3(0.1f, 0.2f, 0.3f); }},
        {"Editor.randColorMax", "0.1/0.2/0.3", nullptr},
        {"Editor.enableRandScale 1", "", nullptr},
        {"Editor.enableRandColor 1", "", nullptr},
        // Height 2, width 0.5 of it, the one colour the range leaves.
        {"Editor.randAllObjectsOfTemplate Crate", "",
         [] { return s_geometry->scale == Vec3(1, 2, 1) && s_geometry->color == Vec3(0.1f, 0.2f, 0.3f); }},
        {"Editor.randScaleHeight 4/4", "", nullptr},
        {"ObjectTemplate.active Crate", "", nullptr},
        {"Editor.randAllObjectsOfTemplate", "", [] { return s_geometry->scale == Vec3(2, 4, 2); }},
    };
    // Set directly, since no line in the table sets it. It is read back while random offsets are
    // on; the two scatter lines before that read find no template, so no new offset is drawn over
    // it.
    editor().currentOffset = -0.125f;
    for (const Case& c : cases) {
        LineOutcome outcome = LOResult;
        std::string result = TemplateTestWorld::run(c.line, &outcome);
        // The outcome is tested apart from the text, because an error also comes with a text. That
        // text goes into the failure message.
        EXPECT_NE(outcome, LOError) << c.line << ": " << result;
        EXPECT_EQ(result, c.result) << c.line;
        // An expectation, not an assertion, so the loop runs on after a failure; the first line
        // reported is then the one to look at, as later lines may fail because of it.
        if (c.effect != nullptr) {
            EXPECT_TRUE(c.effect()) << c.line;
        }
    }
}

// Its lines make a template and an object of it, and place the object in
// front of the camera.
TEST_F(EditorSettingsConsoleTest, ViewMeshShowsTheFileAsTheActiveObject)
{
    EXPECT_EQ(TemplateTestWorld::run("Editor.viewMesh StandardMesh Rock"), "");
    IObjectTemplate* rock = objectTemplateManager->getTemplateByName("Rock");
    ASSERT_NE(rock, nullptr);
    IObject* active = objectManager->getActiveObject();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->getTemplate(), rock);
    // The placement is computed afresh and compared exactly, which holds as long as neither the
    // camera nor the object has changed since the command ran.
    EXPECT_EQ(active->getAbsolutePosition(), m_world.adm().placementInFrontOfCamera(active).getTranslation());
}

// Covers both directions: too many arguments for commands that take none or an optional one, and
// too few for those that need some. viewMesh is tried with one and with three, on either side of
// its two.
TEST_F(EditorSettingsConsoleTest, WrongArgumentCountsAreRefused)
{
    const char* const refused[] = {
        "Editor.ShowEntryPoints 1 1",      "Editor.fixToGround 1 0",           "Editor.isStrafing 1",
        "Editor.enable 1",                 "Editor.disable 0",                 "Editor.enableChildEditing 1",
        "Editor.setStrafing",              "Editor.setCameraHeight",           "Editor.viewMesh StandardMesh",
        "Editor.viewMesh A B C",           "Editor.setRotatingAxisYPR 1 1",    "Editor.setPositionAxisDUR 1 1 1 1",
        "Editor.getRotatingAxisYPR 1",     "Editor.setState",                  "Editor.getState MOVE",
        "Editor.setCameraPosition",        "Editor.moveAllObjects",            "Editor.randScaleHeight 1/2 3/4",
        "Editor.randAllObjectsOfTemplate Crate Crate",
    };
    for (const char* line : refused) {
        // Starts as a non-error, so a line passes only if running it really sets LOError.
        LineOutcome outcome = LOResult;
        std::string result = TemplateTestWorld::run(line, &outcome);
        EXPECT_EQ(outcome, LOError) << line << ": " << result;
    }
    // A refused line must also have no effect: "setStrafing" without a value does not read as
    // false, and "moveAllObjects" without an offset leaves the crate where SetUp placed it.
    EXPECT_FALSE(editor().isActive());
    EXPECT_TRUE(editor().strafing);
    EXPECT_EQ(m_crate->getAbsolutePosition(), Vec3(1, 2, 3));
}

} // namespace
