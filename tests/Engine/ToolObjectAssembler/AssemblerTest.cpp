// The object assembler on the hosted demo level with a small composite
// template written by the test into "Objects/Vehicles/Land/Rover/": Rover
// (a bundle of mobile physics) holds a SimpleObject seat, an arm saved in a
// file of its own and a mast with a lamp below it. The routines find the
// folder, run its scripts in order, spare the seat and the arm, and put
// three Rovers back where they stood; the tool's modes move and turn parts
// within their parent and write the template lines; its function keys
// reload and save; the tree list shows, hovers and expands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/Input.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/ToolObject/Editor.h"
#include "Engine/ToolObject/ObjectTemplateAdm.h"
#include "Engine/ToolObjectAssembler/AssemblerModifiers.h"
#include "Engine/ToolObjectAssembler/AssemblerRoutines.h"
#include "Engine/ToolObjectAssembler/ObjectAssembler.h"
#include "Engine/ToolObjectEditor/EditorRoutines.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/BundleTemplate.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/Io/FakeInput.h"
#include "support/DemoLevel.h"
#include "support/RecordingDraws.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"
#include "support/TypedKeys.h"
#include "support/FolderEnvironment.h"

using namespace tovi::kov2;
using halvo::test::DemoLevel;
using halvo::test::MessageCapture;
using halvo::test::runConsole;
using world::IObject;
using world::IObjectTemplate;

namespace {

[[maybe_unused]] const bool g_assemblerEngine = halvo::test::addFolderEnvironment<halvo::test::StartedEngine>(__FILE__);

const char* const c_folder = "Objects/Vehicles/Land/Rover/";

// The scripts of the Rover folder; each names itself, so that their order shows.
std::vector<std::pair<std::string, std::string>> roverScripts()
{
    return {
        {"Geometries.con", "rem geometries\n"},
        {"Network.con", "rem network\n"},
        {"Effects.con", "rem effects\n"},
        {"Physics.con", "rem physics\n"},
        {"Weapons.con", "rem weapons\n"},
        {"Objects.con", "ObjectTemplate.create SimpleObject RoverSeat\n"
                        "ObjectTemplate.create Bundle RoverArm\n"
                        "ObjectTemplate.saveInSeparateFile 1\n"
                        "ObjectTemplate.create Bundle RoverLamp\n"
                        "ObjectTemplate.create Bundle RoverMast\n"
                        "ObjectTemplate.addTemplate RoverLamp\n"
                        "ObjectTemplate.setPosition 0/2/0\n"
                        "ObjectTemplate.create Bundle Rover\n"
                        "ObjectTemplate.hasMobilePhysics 1\n"
                        "ObjectTemplate.addTemplate RoverSeat\n"
                        "ObjectTemplate.setPosition 0/1/0\n"
                        "ObjectTemplate.addTemplate RoverArm\n"
                        "ObjectTemplate.setPosition -1/0/0\n"
                        "ObjectTemplate.addTemplate RoverMast\n"
                        "ObjectTemplate.setPosition 0/0/1\n"},
    };
}

IObjectTemplate* templateNamed(const std::string& name)
{
    return world::objectTemplateManager->getTemplateByName(name);
}

world::BundleTemplate* bundleNamed(const std::string& name)
{
    return dynamic_cast<world::BundleTemplate*>(templateNamed(name));
}

std::vector<IObject*> objectsOf(const std::string& name)
{
    std::vector<IObject*> found;
    IObjectTemplate* objectTemplate = templateNamed(name);
    for (const auto& [id, object] : world::objectManager->getAllObjects())
        if (object->getTemplate() == objectTemplate && objectTemplate != nullptr && !object->isRemoved())
            found.push_back(object);
    return found;
}

IObject* childOf(IObject* parent, const std::string& templateName)
{
    for (IObject* child = parent->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (world::templateNameOf(child) == templateName)
            return child;
    return nullptr;
}

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

class AssemblerOnDemo : public ::testing::Test {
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
        writeFolder(roverScripts());
        runConsole(std::string("run ") + c_folder + "Objects.con");
        ASSERT_NE(templateNamed("Rover"), nullptr);
        auto* tool =
            static_cast<ITool*>(classManager->createInstance(c_classIdObjectAssembler, ITool::c_iid, nullptr));
        m_assembler.reset(dynamic_cast<ObjectAssembler*>(tool));
        ASSERT_NE(m_assembler.get(), nullptr);
        m_assembler->setActive(true);
        setObjectAssemblerTool(m_assembler.get());
        m_keptRenderer = rend::renderer;
        rend::renderer = m_recording.get();
        toolHooks().readTypedChar = &halvo::test::readTypedKey;
        m_camera = world::objectManager->getCamera();
        Mat4 look;
        look.setLookAt(Vec3(150.0f, 60.0f, 130.0f), Vec3(150.0f, 60.0f, 150.0f), Vec3(0.0f, 1.0f, 0.0f));
        m_camera->setAbsoluteMatrix(look);
    }

    void TearDown() override
    {
        toolHooks().readTypedChar = nullptr;
        halvo::test::typedKeys().clear();
        rend::renderer = m_keptRenderer;
        setObjectAssemblerTool(nullptr);
        m_assembler.reset();
    }

    void writeFolder(const std::vector<std::pair<std::string, std::string>>& scripts, const char* folder = c_folder)
    {
        const std::filesystem::path dir = std::filesystem::path(s_demo->root()) / folder;
        std::filesystem::create_directories(dir);
        for (const auto& [name, text] : scripts)
            std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << text;
    }

    static IObject* place(const std::string& name, const Vec3& position)
    {
        return world::createObjectAt(templateNamed(name), position, Vec3(0.0f, 0.0f, 0.0f));
    }

    // One update of the tool with what the fake devices hold, then one with
    // the same state, so that what was held counts as released when let go.
    io::PlayerInput frame(float dt = 0.1f)
    {
        io::PlayerInput playerInput;
        playerInput.inputMask = 1;
        io::GameInput gameInput;
        m_devices.manager->update(dt);
        m_assembler->handleInput(dt, playerInput, gameInput, m_camera);
        return playerInput;
    }
    void type(const std::string& keys)
    {
        halvo::test::typedKeys() += keys;
        frame();
    }
    // A function key pressed and let go over two updates.
    void press(uint32_t key)
    {
        m_devices.keyboard.holdKey(key);
        frame();
        m_devices.keyboard.holdKey(key, false);
        frame();
    }
    // The cursor moved by the motion over one update of dt (the step is the
    // motion over the sensitivity 10 times dt).
    void moveMouse(float dx, float dy, float dt = 0.1f)
    {
        m_devices.mouse.setAxis(0, dx);
        m_devices.mouse.setAxis(1, dy);
        frame(dt);
        m_devices.mouse.setAxis(0, 0.0f);
        m_devices.mouse.setAxis(1, 0.0f);
    }
    void holdRight(bool held)
    {
        m_devices.mouse.holdButtons(held ? uint32_t(io::IDButton_1) : 0u);
        frame();
    }

    std::vector<halvo::test::RecordingFont::Line> drawnLines()
    {
        RefPtr<halvo::test::RecordingFont> font(new halvo::test::RecordingFont());
        m_assembler->render(font.get(), m_assembler->getView());
        return font->lines;
    }
    std::string lineAt(float x, float y)
    {
        for (const auto& line : drawnLines())
            if (line.x == x && line.y == y)
                return line.text;
        return "(none)";
    }

    static DemoLevel* s_demo;
    RefPtr<ObjectAssembler> m_assembler;
    RefPtr<halvo::test::DrawRecordingRenderer> m_recording{new halvo::test::DrawRecordingRenderer()};
    rend::IRenderer* m_keptRenderer = nullptr;
    halvo::test::FakeDevices m_devices;
    IObject* m_camera = nullptr;
};

DemoLevel* AssemblerOnDemo::s_demo = nullptr;

// ---- The routines ----

// The Land folder is found after both tests under the Assembly folder (the
// full name, then the name less three characters); a name with more to it
// finds the folder of its shortened form; a name of three characters or
// fewer is never cut (it would name the content folder itself), and names
// that cannot name a folder below the working folder are refused.
TEST_F(AssemblerOnDemo, FindsTheFolderInTheContentFoldersOrder)
{
    MessageCapture capture;
    std::string folder;
    ASSERT_TRUE(findTemplateFolder(templateNamed("Rover"), folder));
    EXPECT_EQ(folder, c_folder);
    const std::vector<std::string> expected = {
        "Testing path Objects/Vehicles/Assembly/Rover/", "Testing path Objects/Vehicles/Assembly/Ro/",
        "Testing path Objects/Vehicles/Land/Rover/", "Found coresponding Object-file"};
    EXPECT_EQ(capture.texts(DTDebug), expected);

    writeFolder({{"Objects.con", "rem a folder named by three letters\n"}}, "Objects/MOVE_FILES/");
    struct Case {
        const char* name;
        bool found;
        const char* folder;
    };
    for (const Case& c : std::vector<Case>{{"RoverMk2", true, c_folder},
                                           {"Car", false, ""},
                                           {"Ro", false, ""},
                                           {"../Rover", false, ""},
                                           {"Big Rover", false, ""},
                                           {"", false, ""}}) {
        SCOPED_TRACE(c.name);
        IObjectTemplate* probe = world::objectTemplateManager->createTemplate(world::SimpleObjectTemplate::c_classId,
                                                                             c.name);
        capture.clear();
        folder.clear();
        EXPECT_EQ(findTemplateFolder(probe, folder), c.found);
        EXPECT_EQ(folder, c.folder);
        for (const std::string& text : capture.texts(DTDebug))
            EXPECT_NE(text, "Testing path Objects/MOVE_FILES//") << "an empty short name";
        if (probe != nullptr)
            world::objectTemplateManager->deleteTemplate(probe);
    }
    IObjectTemplate* longName =
        world::objectTemplateManager->createTemplate(world::SimpleObjectTemplate::c_classId, std::string(300, 'r'));
    ASSERT_NE(longName, nullptr);
    EXPECT_FALSE(findTemplateFolder(longName, folder));
}

// The six scripts run in their fixed order; removing the tree spares the
// SimpleObject seat and the arm saved on its own, removes the lamp before
// the mast above it (depth first), and keeps Rover itself.
TEST_F(AssemblerOnDemo, RunsTheScriptsInOrderAndRemovesTheTreeButTheSparedTemplates)
{
    MessageCapture capture;
    runTemplateScripts(c_folder);
    std::vector<std::string> ran;
    for (const std::string& text : capture.texts(DTDebug))
        if (text.rfind("Running: ", 0) == 0)
            ran.push_back(text);
    std::vector<std::string> expected;
    for (const char* script : c_templateScripts)
        expected.push_back(std::string("Running: run ") + c_folder + script);
    EXPECT_EQ(ran, expected);

    capture.clear();
    removeTemplateTree(templateNamed("Rover"));
    std::vector<std::string> removed;
    for (const std::string& text : capture.texts(DTDebug))
        if (text.rfind("Removed template: ", 0) == 0)
            removed.push_back(text);
    EXPECT_EQ(removed, (std::vector<std::string>{"Removed template: RoverLamp", "Removed template: RoverMast"}));
    for (const char* kept : {"Rover", "RoverSeat", "RoverArm"})
        EXPECT_NE(templateNamed(kept), nullptr) << kept;
    for (const char* gone : {"RoverMast", "RoverLamp"})
        EXPECT_EQ(templateNamed(gone), nullptr) << gone;
}

// Three Rovers come back where they stood, each a new object of the new
// template, without physics (their nodes stand still); with physics they
// come back 4 above the ground under them, their physics on.
TEST_F(AssemblerOnDemo, QuickReloadPutsNewObjectsWhereTheOldOnesStood)
{
    const std::vector<Vec3> places = {{140.0f, 80.0f, 150.0f}, {150.0f, 80.0f, 160.0f}, {160.0f, 80.0f, 150.0f}};
    std::vector<uint32_t> oldIds;
    for (const Vec3& p : places)
        oldIds.push_back(place("Rover", p)->getId());
    IObjectTemplate* oldTemplate = templateNamed("Rover");
    IObjectTemplate* seat = templateNamed("RoverSeat");
    IObjectTemplate* arm = templateNamed("RoverArm");

    quickReload(oldTemplate, true);
    std::vector<IObject*> rovers = objectsOf("Rover");
    ASSERT_EQ(rovers.size(), places.size());
    EXPECT_EQ(templateNamed("RoverSeat"), seat);
    EXPECT_EQ(templateNamed("RoverArm"), arm);
    for (size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(i);
        expectNear(rovers[i]->getAbsolutePosition(), places[i]);
        EXPECT_EQ(std::find(oldIds.begin(), oldIds.end(), rovers[i]->getId()), oldIds.end());
        EXPECT_NE(childOf(rovers[i], "RoverMast"), nullptr);
        world::IPhysicsNode* node = world::physicsNodeOf(rovers[i]);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->isDisabled());
    }
    EXPECT_EQ(world::objectTemplateManager->getActiveTemplate(), templateNamed("Rover"));

    quickReload(templateNamed("Rover"), false);
    rovers = objectsOf("Rover");
    ASSERT_EQ(rovers.size(), places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(i);
        Vec3 ground;
        ASSERT_TRUE(intersectRayTerrain(places[i] + Vec3(0.0f, 1000.0f, 0.0f), Vec3(0.0f, -2000.0f, 0.0f), ground));
        expectNear(rovers[i]->getAbsolutePosition(), ground + Vec3(0.0f, 4.0f, 0.0f), 1e-3f);
        EXPECT_FALSE(world::physicsNodeOf(rovers[i])->isDisabled());
    }
}

// Scripts that no longer define the template: the objects cannot come back,
// an Error names the template, and nothing refers to the freed template (the
// manager's active template, the object editor's current one). A child
// template that an object outside the tree still uses is kept, with a
// Warning, rather than freed under that object.
TEST_F(AssemblerOnDemo, AReloadThatLosesTheTemplateSaysSoAndLeavesNothingDangling)
{
    place("Rover", Vec3(150.0f, 80.0f, 150.0f));
    IObject* lamp = place("RoverLamp", Vec3(170.0f, 80.0f, 150.0f));
    const uint32_t lampId = lamp->getId();
    objectTemplateAdm().setActiveTemplate(templateNamed("Rover"));
    writeFolder({{"Objects.con", "rem Rover is gone, and this line is broken:\nObjectTemplate.create Bundle\n"}});

    MessageCapture capture;
    quickReload(templateNamed("Rover"), true);
    EXPECT_EQ(templateNamed("Rover"), nullptr);
    EXPECT_TRUE(objectsOf("Rover").empty());
    EXPECT_TRUE(capture.contains(DTError, "Quick reload: the scripts of Objects/Vehicles/Land/Rover/ did not define "
                                          "\"Rover\" again; its 1 objects are gone"));
    EXPECT_TRUE(capture.contains(DTWarning, "Template \"RoverLamp\" is kept: live objects use it"));
    EXPECT_EQ(world::objectTemplateManager->getActiveTemplate(), nullptr);
    EXPECT_EQ(Editor::getInstance().getCurrentTemplate(), nullptr);
    IObject* kept = world::objectManager->getRegisteredObject(lampId);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(world::templateNameOf(kept), "RoverLamp");

    capture.clear();
    quickReload(nullptr, true);
    EXPECT_EQ(capture.texts(DTDebug),
              (std::vector<std::string>{"Quick reload failed: no active objecttemplate", "Failed reload"}));
}

// ---- The tool ----

// Move: 'x' takes the parent's x axis; each right-button drag to the right
// is one snap step forwards whatever its length, written to the parent's
// template with the part's index and recorded as modified. '-' and '+' walk
// the snap table and stop at its ends.
TEST_F(AssemblerOnDemo, MoveStepsASnapAlongTheParentsAxisAndWritesTheTemplate)
{
    IObject* rover = place("Rover", Vec3(150.0f, 60.0f, 150.0f));
    IObject* mast = childOf(rover, "RoverMast");
    ASSERT_NE(mast, nullptr);
    m_assembler->setSelection({mast});
    type(" 2x");
    ASSERT_EQ(m_assembler->getModeName(), "Move");
    EXPECT_FALSE(m_assembler->isCameraMode());
    holdRight(true);

    auto stepOnce = [&](float dx) {
        const float before = mast->getPosition().x;
        moveMouse(dx, 0.0f);
        return mast->getPosition().x - before;
    };
    EXPECT_NEAR(stepOnce(1.0f), 0.1f, 1e-6f);
    EXPECT_NEAR(stepOnce(30.0f), 0.1f, 1e-6f);
    EXPECT_NEAR(stepOnce(-5.0f), -0.1f, 1e-6f);
    expectNear(bundleNamed("Rover")->getChildPosition(2), Vec3(0.1f, 0.0f, 1.0f));
    EXPECT_EQ(m_assembler->getModifiedTemplates(), std::vector<std::string>{"Rover"});

    struct Case {
        char key;
        float snap;
    };
    for (const Case& c : std::vector<Case>{{'-', 0.05f},
                                           {'-', 0.01f},
                                           {'-', 0.005f},
                                           {'-', 0.005f},
                                           {'+', 0.01f},
                                           {'+', 0.05f},
                                           {'+', 0.1f},
                                           {'+', 0.2f},
                                           {'+', 0.5f},
                                           {'+', 0.5f}}) {
        SCOPED_TRACE(std::string(1, c.key) + " to " + std::to_string(c.snap));
        type(std::string(1, c.key));
        EXPECT_NEAR(stepOnce(2.0f), c.snap, 1e-6f);
    }
}

// A move of the cursor straight up is a step of 0: the part stays, but both
// lines are written (the template takes the part's place again, the parent
// is recorded). Without a parent nothing is written.
TEST_F(AssemblerOnDemo, AMoveUpOnlyIsAZeroStepThatStillWritesBothLines)
{
    IObject* rover = place("Rover", Vec3(150.0f, 60.0f, 150.0f));
    IObject* seat = childOf(rover, "RoverSeat");
    ASSERT_NE(seat, nullptr);
    world::BundleTemplate* parent = bundleNamed("Rover");
    parent->setChildPosition(Vec3(5.0f, 5.0f, 5.0f), 0);
    m_assembler->setSelection({seat});
    type(" 2x");
    holdRight(true);
    moveMouse(0.0f, 3.0f);
    expectNear(seat->getPosition(), Vec3(0.0f, 1.0f, 0.0f));
    expectNear(parent->getChildPosition(0), Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(m_assembler->getModifiedTemplates(), std::vector<std::string>{"Rover"});

    m_assembler->setSelection({rover});
    moveMouse(4.0f, 0.0f);
    expectNear(rover->getAbsolutePosition(), Vec3(150.0f, 60.0f, 150.0f));
    EXPECT_EQ(m_assembler->getModifiedTemplates().size(), 1u);
}

// Rotate turns the first selected part alone, in whole degrees, and writes
// the turned rotation to its parent's template.
TEST_F(AssemblerOnDemo, RotateTurnsThePartInWholeDegrees)
{
    IObject* rover = place("Rover", Vec3(150.0f, 60.0f, 150.0f));
    IObject* arm = childOf(rover, "RoverArm");
    IObject* mast = childOf(rover, "RoverMast");
    m_assembler->setSelection({arm, mast});
    type(" 3y");
    ASSERT_EQ(m_assembler->getModeName(), "Rotate");
    holdRight(true);
    // The cursor moves 2.7 / 360 to the left: a turn of 2.7 degrees, made 2.
    moveMouse(-2.7f / 360.0f / 0.01f, 0.0f);
    expectNear(getRotationFromMatrix(arm->getMatrix()), Vec3(2.0f, 0.0f, 0.0f), 1e-3f);
    expectNear(bundleNamed("Rover")->getChildRotation(1), Vec3(2.0f, 0.0f, 0.0f), 1e-3f);
    expectNear(getRotationFromMatrix(mast->getMatrix()), Vec3(0.0f, 0.0f, 0.0f));
}

TEST(AssemblerNumbers, WholeDegreesAndThousandths)
{
    struct Degrees {
        float turn, made;
    };
    for (const Degrees& c : std::vector<Degrees>{{2.7f, 2.0f}, {-2.3f, -2.0f}, {-3.0f, -2.0f}, {0.4f, 0.0f}, {5.0f, 5.0f}})
        EXPECT_EQ(wholeDegrees(c.turn), c.made) << c.turn;
    struct Thousandths {
        float value;
        const char* text;
    };
    // Halves go away from zero on both sides: -0.9 stays -0.9.
    for (const Thousandths& c : std::vector<Thousandths>{{0.9f, "0.9"},
                                                         {-0.9f, "-0.9"},
                                                         {1.23449f, "1.234"},
                                                         {1.2345f, "1.235"},
                                                         {-1.2345f, "-1.235"},
                                                         {-0.0004f, "0"}})
        EXPECT_EQ(thousandthsText(Vec3(c.value, 0.0f, 0.0f)), std::string(c.text) + "/0/0") << c.value;
}

// F5 reloads without physics whatever the flag shows ("Enabled" at first);
// the first F11 then reloads with physics and shows "Disabled", the next
// without. Both empty the selection and the modified list.
TEST_F(AssemblerOnDemo, FunctionKeysReloadWithThePhysicsTheFlagSays)
{
    IObject* rover = place("Rover", Vec3(150.0f, 80.0f, 150.0f));
    m_assembler->setSelection({childOf(rover, "RoverSeat")});
    type(" ");
    m_assembler->addModifiedTemplate("Rover");
    EXPECT_EQ(lineAt(258.0f, 24.0f), "Physics: Enabled");
    EXPECT_EQ(lineAt(8.0f, 38.0f), "Active Template: Rover");

    press(io::IDKey_F5);
    EXPECT_TRUE(m_assembler->getSelection().empty());
    EXPECT_TRUE(m_assembler->getModifiedTemplates().empty());
    ASSERT_EQ(objectsOf("Rover").size(), 1u);
    EXPECT_TRUE(world::physicsNodeOf(objectsOf("Rover")[0])->isDisabled());
    EXPECT_EQ(lineAt(258.0f, 24.0f), "Physics: Enabled");

    press(io::IDKey_F11);
    ASSERT_EQ(objectsOf("Rover").size(), 1u);
    EXPECT_FALSE(world::physicsNodeOf(objectsOf("Rover")[0])->isDisabled());
    EXPECT_EQ(lineAt(258.0f, 24.0f), "Physics: Disabled");
    press(io::IDKey_F11);
    EXPECT_TRUE(world::physicsNodeOf(objectsOf("Rover")[0])->isDisabled());
    EXPECT_EQ(lineAt(258.0f, 24.0f), "Physics: Enabled");
}

// F7 marks the active template to be saved in a file of its own, which F9
// needs: the temporary file then holds Rover's lines and those of its
// children but the one saved apart (the arm). F8 hides the list.
TEST_F(AssemblerOnDemo, F7AndF9SaveTheActiveTemplateToItsTemporaryFile)
{
    IObject* rover = place("Rover", Vec3(150.0f, 60.0f, 150.0f));
    m_assembler->setSelection({childOf(rover, "RoverMast")});
    type(" ");
    const std::filesystem::path file = std::filesystem::path(s_demo->root()) / "Objects/Assembly/Rover/Temporary.txt";
    std::filesystem::remove(file);
    press(io::IDKey_F9);
    EXPECT_FALSE(std::filesystem::exists(file)) << "not saved apart yet";
    EXPECT_EQ(lineAt(258.0f, 38.0f), "SaveInSeperateFile: OFF");

    press(io::IDKey_F7);
    EXPECT_EQ(lineAt(258.0f, 38.0f), "SaveInSeperateFile: ON");
    press(io::IDKey_F9);
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* block : {"rem *** Rover ***", "rem *** RoverSeat ***", "rem *** RoverMast ***",
                              "rem *** RoverLamp ***", "ObjectTemplate.addTemplate RoverArm"})
        EXPECT_NE(text.find(block), std::string::npos) << block << "\n" << text;
    EXPECT_EQ(text.find("rem *** RoverArm ***"), std::string::npos) << text;

    EXPECT_NE(lineAt(8.0f, 58.0f), "(none)");
    press(io::IDKey_F8);
    EXPECT_FALSE(m_assembler->isTreeView());
    EXPECT_EQ(lineAt(8.0f, 58.0f), "(none)");
}

// The tree from the focus's root, its ancestors expanded, the focus bright;
// in Select mode a click on a line selects that part (and expands it) without
// the mode seeing the click; in Move mode no line is hovered. A reload forgets
// the lines of the objects it replaced.
TEST_F(AssemblerOnDemo, TheTreeListShowsExpandsAndSelectsParts)
{
    IObject* rover = place("Rover", Vec3(150.0f, 60.0f, 150.0f));
    IObject* mast = childOf(rover, "RoverMast");
    m_assembler->setSelection({mast});
    type(" ");
    struct Expected {
        float x, y;
        std::string text;
        uint32_t colour;
    };
    const std::vector<Expected> expected = {{8, 58, "-Rover", 0xFF00AA00u},
                                            {13, 70, "RoverSeat", 0xFF00AA00u},
                                            {13, 82, "RoverArm", 0xFF00AA00u},
                                            {13, 94, "+RoverMast", 0xFF00FF00u}};
    std::vector<halvo::test::RecordingFont::Line> lines = drawnLines();
    ASSERT_GE(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(lines[i].x, expected[i].x);
        EXPECT_EQ(lines[i].y, expected[i].y);
        EXPECT_EQ(lines[i].text, expected[i].text);
        EXPECT_EQ(lines[i].colour, expected[i].colour);
    }

    // The cursor to the middle of the arm's line (x 13 to 123, y 83 to 93
    // of 800 x 600; a cursor step is the motion / 10 x 0.1, upwards for a
    // motion up), which then shows hovered; then one line down to the mast.
    IObject* arm = childOf(rover, "RoverArm");
    moveMouse((60.0f / 400.0f - 1.0f) / 0.01f, -(1.0f - 88.0f / 300.0f) / 0.01f);
    EXPECT_EQ(m_assembler->getHovered(), arm);
    EXPECT_EQ(drawnLines()[2].colour, 0xCC00FF00u);
    moveMouse(0.0f, 12.0f / 300.0f / 0.01f);
    EXPECT_EQ(m_assembler->getHovered(), mast);
    m_devices.mouse.holdButtons(io::IDButton_0);
    frame();
    m_devices.mouse.holdButtons(0);
    frame();
    EXPECT_EQ(m_assembler->getSelection(), Selection{mast});
    EXPECT_TRUE(m_assembler->isExpanded(mast->getId()));
    lines = drawnLines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[3].text, "-RoverMast");
    EXPECT_EQ(lines[4].text, "RoverLamp");

    type("2");
    EXPECT_EQ(m_assembler->getHovered(), nullptr);

    const size_t before = m_assembler->getExpandedCount();
    ASSERT_GE(before, 2u);
    runConsole("Editor.quickReloadTemplate Rover");
    EXPECT_TRUE(m_assembler->getSelection().empty());
    EXPECT_EQ(m_assembler->getExpandedCount(), 0u);
    EXPECT_EQ(objectsOf("Rover").size(), 1u);
}

// In Test mode the active template is the selected part's own, and is kept
// when no object uses it; outside Test mode a template no object uses is
// let go.
TEST_F(AssemblerOnDemo, TestModeChoosesThePartsOwnTemplate)
{
    IObject* rover = place("Rover", Vec3(150.0f, 60.0f, 150.0f));
    m_assembler->setSelection({childOf(rover, "RoverMast")});
    type(" 4");
    frame();
    EXPECT_EQ(m_assembler->getModeName(), "Test");
    EXPECT_EQ(world::objectTemplateManager->getActiveTemplate(), templateNamed("RoverMast"));
    m_assembler->setSelection({});
    IObjectTemplate* unused = world::objectTemplateManager->createTemplate(world::SimpleObjectTemplate::c_classId, "Spare");
    world::objectTemplateManager->setActiveTemplate(unused);
    frame();
    EXPECT_EQ(world::objectTemplateManager->getActiveTemplate(), unused);
    type("1");
    frame();
    EXPECT_EQ(world::objectTemplateManager->getActiveTemplate(), nullptr);
}

// The console's list of modified templates keeps each name once (exact
// comparison); without an assembler the command does nothing.
TEST_F(AssemblerOnDemo, AddModifiedTemplateKeepsNamesOnce)
{
    runConsole("ObjectAssembler.addModifiedTemplate Rover\nObjectAssembler.addModifiedTemplate Arm\n"
               "ObjectAssembler.addModifiedTemplate Rover\nObjectAssembler.addModifiedTemplate rover");
    EXPECT_EQ(m_assembler->getModifiedTemplates(), (std::vector<std::string>{"Rover", "Arm", "rover"}));
    setObjectAssemblerTool(nullptr);
    runConsole("ObjectAssembler.addModifiedTemplate Other");
    EXPECT_EQ(m_assembler->getModifiedTemplates().size(), 3u);
}

// Editor.quickReloadActiveTemplate reloads the active template without physics.
TEST_F(AssemblerOnDemo, EditorCommandsReloadWithoutPhysics)
{
    place("Rover", Vec3(150.0f, 80.0f, 150.0f));
    world::objectTemplateManager->setActiveTemplate(templateNamed("Rover"));
    MessageCapture capture;
    runConsole("Editor.quickReloadActiveTemplate");
    EXPECT_TRUE(capture.contains(DTDebug, "Quick reload: Rover"));
    ASSERT_EQ(objectsOf("Rover").size(), 1u);
    expectNear(objectsOf("Rover")[0]->getAbsolutePosition(), Vec3(150.0f, 80.0f, 150.0f));
    EXPECT_TRUE(world::physicsNodeOf(objectsOf("Rover")[0])->isDisabled());
}
