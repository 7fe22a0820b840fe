// The console object "Editor": every command is bound, repeats its "Object"
// or "ObjectTemplate" twin, and keeps console paths below the working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AdminWorld.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FlatArchive.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Io/Console.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"
#include "Engine/ToolObject/Editor.h"

namespace tovi::kov2 {
// Runs lines of the "Editor" console object as text and checks what they print, what they leave on
// disk and what the managers hold afterwards. The fixture gives each test a world with the
// template "Crate" and its object "id1", both of which many lines name directly. Lines go through
// TemplateTestWorld::run where the outcome code matters and through AdminWorld::run where the
// printed text is enough. Some state outlives a test because the process holds it, such as the
// vehicles switch and the default templates file, so it has to be put back.
IModule* createModule_Engine_ToolObjectAssembler();
} // namespace tovi::kov2

using namespace halvo::test;

namespace {

class EditorConsoleTest : public ::testing::Test {
protected:
    // The template comes before Object.create, which names it. Failing the id1 assertion keeps the
    // test body from running, since the tests rely on that name. Pack/a.con serves twice: as
    // content for the archive row, and as a plain file that cannot act as a folder in the combined
    // save test.
    void SetUp() override
    {
        TemplateTestWorld::simple("Crate");
        m_world.dir().writeFile("Pack/a.con", "a");
        RefPtr<FlatArchiveHandler> flat(new FlatArchiveHandler());
        io::fileManager->addArchiveHandler(flat.get());
        ASSERT_EQ(AdminWorld::run("Object.create Crate"), "id1");
    }
    // The vehicles switch belongs to the process's one administration.
    void TearDown() override { m_world.adm().setSaveVehicles(false); }

    // The name is appended to the world's folder, so even an absolute path would be looked up
    // below it. Checks outside the folder therefore call std::filesystem directly.
    bool exists(const std::string& name) const { return std::filesystem::exists(m_world.dir().path() + "/" + name); }

    // With the assembler's module, which binds the two quick reloads.
    AdminWorld m_world{{createModule_Engine_ToolObjectAssembler()}};
};

// Every command of "Editor", in declaration order. A twin line must give the
// same text; a null result is only checked to run without an error.
TEST_F(EditorConsoleTest, EveryCommandIsBoundAndMatchesItsTwin)
{
    // The two checks are independent: a row with a null result and a twin, such as
    // Editor.listObjects, still has its text compared with the twin's.
    struct Case {
        const char* line;
        const char* twin;
        const char* result;
    };
    // The rows share one world and run from top to bottom, so a row sees what earlier ones did.
    // Editor.getActiveObject gives "id1" near the top and "NoObject" after the loads, and the
    // final listing lacks Crate because the row before deletes it. A new row that needs Crate or
    // id1 belongs above the reloads.
    const Case cases[] = {
        {"Editor.saveAllUsedTemplates temp/Used.con", nullptr, nullptr},
        {"Editor.listObjects", "Object.list", nullptr},
        {"Editor.getActiveObjectTemplate", "ObjectTemplate.active", "Crate"},
        {"Editor.getActiveObject", "Object.active", "id1"},
        {"Editor.saveAllTemplates", "ObjectTemplate.saveAll", "1"},
        {"Editor.saveAllObjects", "Object.saveAll", "1"},
        {"Editor.saveAllSpawners", nullptr, "1"},
        {"Editor.saveSpawners 1 1 1", nullptr, ""},
        {"Editor.saveAllTemplatesAndObjects", nullptr, "1"},
        {"Editor.listAllVehicles", nullptr, ""},
        {"Editor.listTemplates", "ObjectTemplate.list", "Crate\nObjectManagerCamera\n"},
        {"Editor.listTemplates X", "ObjectTemplate.list X", ""},
        {"Editor.setActiveObject", nullptr, ""},
        {"Editor.setActiveObject id1", nullptr, ""},
        {"Editor.setActiveObjectTemplate", nullptr, ""},
        {"Editor.setActiveObjectTemplate Crate", nullptr, ""},
        {"Editor.moveActiveObjectToCamera", nullptr, ""},
        {"Editor.moveCameraToActiveObject", nullptr, ""},
        {"Editor.updateTemplate", nullptr, ""},
        {"Editor.updateAllTemplates", nullptr, ""},
        {"Editor.printTemplateCreationScript", "ObjectTemplate.printScript", nullptr},
        {"Editor.printTemplateCreationScript Crate", "ObjectTemplate.printScript Crate", nullptr},
        {"Editor.printObjectCreationScript", "Object.printScript", nullptr},
        {"Editor.listObjectsOfTemplate", "Object.listObjectsOfTemplate", nullptr},
        {"Editor.start", nullptr, ""},
        {"Editor.stop", nullptr, ""},
        {"Editor.saveTemplateToFile Crate unused", nullptr, ""},
        {"Editor.saveAllEffects", nullptr, ""},
        {"Editor.saveFolderToArchive Pack 0 0", nullptr, "1"},
        {"Editor.saveVehicles", nullptr, "0"},
        {"Editor.saveTemplateTreeStructure Crate temp/Tree.txt", nullptr, "1"},
        {"Editor.listMeshes", nullptr, ""},
        {"Editor.listTextures", nullptr, ""},
        // Console paths stay below the working folder.
        {"Editor.saveAllUsedTemplates ../Used.con", nullptr, "0"},
        {"Editor.saveAllObjects ../Objects.con", "Object.saveAll ../Objects.con", "0"},
        {"Editor.loadAllObjects ../../x.con", "Object.loadAll ../../x.con", "0"},
        {"Editor.saveFolderToArchive ../temp 0 0", nullptr, "0"},
        {"Editor.saveTemplateTreeStructure Crate /tmp/halvo-tree.txt", nullptr, "0"},
        {"Editor.saveTemplateTreeStructure Nothing temp/None.txt", nullptr, "0"},
        // The ones that take the world apart last.
        {"Editor.quickReloadTemplate Crate", nullptr, ""},
        {"Editor.quickReloadActiveTemplate", nullptr, ""},
        {"Editor.loadAllObjects", "Object.loadAll", "1"},
        {"Editor.loadAllTemplatesAndObjects", nullptr, "1"},
        {"Editor.getActiveObject", nullptr, "NoObject"},
        {"Editor.deleteObject id1", nullptr, ""},
        {"Editor.deleteAllObjects", nullptr, ""},
        {"Editor.deleteTemplate Crate", nullptr, ""},
        {"Editor.listTemplates", nullptr, "ObjectManagerCamera\n"},
    };
    for (const Case& c : cases) {
        // Reset for each row, so an error from one line cannot be counted against the next.
        LineOutcome outcome = LOResult;
        std::string result = TemplateTestWorld::run(c.line, &outcome);
        EXPECT_NE(outcome, LOError) << c.line << ": " << result;
        // A null pointer must not reach the comparison, because a std::string cannot be compared
        // with one.
        if (c.result != nullptr) {
            EXPECT_EQ(result, c.result) << c.line;
        }
        // The twin runs second, on the state the Editor line left, and its own effects stay: for
        // the loadAllObjects row the objects are loaded twice before the next row.
        if (c.twin != nullptr) {
            EXPECT_EQ(result, AdminWorld::run(c.twin)) << c.line;
        }
    }
    // Printed results alone would not show where a file went, so the disk is checked too. The
    // refused paths must have left nothing outside the folder, and the unknown template "Nothing"
    // no empty temp/None.txt.
    EXPECT_TRUE(exists("temp/Used.con"));
    EXPECT_TRUE(exists("temp/Tree.txt"));
    EXPECT_TRUE(exists("Pack.rfa"));
    EXPECT_FALSE(exists("temp/None.txt"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/halvo-tree.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_world.dir().path() + "/../Used.con"));
}

TEST_F(EditorConsoleTest, ArgumentCountsAreTheConsoles)
{
    struct Case {
        const char* line;
        bool refused;
    };
    // An unknown template name with the right number of arguments is accepted and prints nothing,
    // while a missing or extra argument is an error. The row with "Nothing unused" keeps these two
    // cases apart.
    const Case cases[] = {
        {"Editor.noSuchCommand", true},
        {"Editor.saveTemplateToFile Crate", true},
        {"Editor.saveTemplateToFile Nothing unused", false},
        {"Editor.saveSpawners 1 1", true},
        {"Editor.saveFolderToArchive temp", true},
        {"Editor.saveAllUsedTemplates", true},
        {"Editor.quickReloadTemplate", true},
        {"Editor.listObjects extra", true},
        {"Editor.start id1 extra", true},
    };
    for (const Case& c : cases) {
        LineOutcome outcome = LOResult;
        std::string result = TemplateTestWorld::run(c.line, &outcome);
        // Comparing two booleans catches both directions: a line wrongly accepted and a line
        // wrongly refused. The text of a refused line is shown on failure but not compared.
        EXPECT_EQ(outcome == LOError, c.refused) << c.line << ": " << result;
        if (!c.refused) {
            EXPECT_EQ(result, "") << c.line;
        }
    }
}

TEST_F(EditorConsoleTest, SaveSpawnersWritesOnlyTheSelectedGroups)
{
    // Only the third flag is set, and it selects the control points. A group consists of two
    // files, the objects and their templates, so the four files of the other two groups must be
    // absent.
    EXPECT_EQ(AdminWorld::run("Editor.saveSpawners 0 0 1"), "");
    EXPECT_TRUE(exists("temp/ControlPoints.con"));
    EXPECT_TRUE(exists("temp/ControlPointTemplates.con"));
    for (const char* file : {"temp/SoldierSpawns.con", "temp/SoldierSpawnTemplates.con", "temp/ObjectSpawns.con",
                             "temp/ObjectSpawnTemplates.con"})
        EXPECT_FALSE(exists(file)) << file;
}

TEST_F(EditorConsoleTest, SaveVehiclesReadsAndSetsTheAdministrationsSwitch)
{
    // The first read expects "0", which holds only if earlier tests put the switch back, as
    // TearDown does. With an argument the command sets the value and prints nothing.
    EXPECT_EQ(AdminWorld::run("Editor.saveVehicles"), "0");
    EXPECT_EQ(AdminWorld::run("Editor.saveVehicles 1"), "");
    EXPECT_EQ(AdminWorld::run("Editor.saveVehicles"), "1");
    // Reading through the administration shows that the command changed the shared switch and not
    // a copy of its own.
    EXPECT_TRUE(m_world.adm().getSaveVehicles());
}

// The combined save stops at the templates: a templates file that cannot be
// written leaves the objects unsaved.
TEST_F(EditorConsoleTest, CombinedSaveWritesNoObjectsAfterAFailedTemplatesSave)
{
    // The two paths fail for different reasons: Pack/a.con is a file, so nothing can be created
    // below it, and ../T.con leaves the working folder. Setting either one as default is accepted,
    // and the failure appears only when saving.
    for (const char* templatesFile : {"Pack/a.con/T.con", "../T.con"}) {
        ASSERT_EQ(AdminWorld::run(std::string("ObjectTemplate.defaultSaveFile ") + templatesFile), "");
        EXPECT_EQ(AdminWorld::run("Editor.saveAllTemplatesAndObjects"), "0") << templatesFile;
        EXPECT_FALSE(exists("level/Objects.con")) << templatesFile;
    }
    // The default lives for the process: put it back.
    AdminWorld::run("ObjectTemplate.defaultSaveFile object/ObjectTemplates.con");
    // With a writable default the same command does write the objects, so their absence above came
    // from the failed templates save.
    EXPECT_EQ(AdminWorld::run("Editor.saveAllTemplatesAndObjects"), "1");
    EXPECT_TRUE(exists("level/Objects.con"));
}

// The combined load leaves neither the selection of the templates script
// nor that of the objects script.
TEST_F(EditorConsoleTest, CombinedLoadReplacesTemplatesAndObjects)
{
    // The script ends by selecting Loaded, so the "NoObjectTemplate" below proves that the command
    // clears the selection afterwards.
    m_world.dir().writeFile("object/ObjectTemplates.con",
                            "ObjectTemplate.create SimpleObject Loaded\nObjectTemplate.active Loaded\n");
    EXPECT_EQ(AdminWorld::run("Editor.loadAllTemplatesAndObjects"), "1");
    EXPECT_EQ(AdminWorld::run("Editor.getActiveObjectTemplate"), "NoObjectTemplate");

    // The object is created from Loaded, so the templates have to be loaded before the objects.
    // This second load also meets a Loaded template that already exists from the first.
    m_world.dir().writeFile("level/Objects.con", "Object.create Loaded\nObject.name LoadedOne\n");
    EXPECT_EQ(AdminWorld::run("Editor.loadAllTemplatesAndObjects"), "1");
    EXPECT_EQ(AdminWorld::run("Editor.getActiveObject"), "NoObject");
    // A find result of 0 means the listing begins with the quoted name; whatever follows it is
    // left open.
    EXPECT_EQ(AdminWorld::run("Editor.listObjectsOfTemplate Loaded").find("\"LoadedOne\""), 0u);
}

// The camera keeps its orientation and ends three radii behind the active
// object along its forward axis; with no active object it stays put.
TEST_F(EditorConsoleTest, CameraMovesToTheActiveObjectOnly)
{
    IObject* camera = AdminWorld::placeCamera(90.0f, Vec3(10, 2, 3));
    // Copied before any move, so the last check compares with the original orientation.
    const Vec3 forward = camera->getAbsoluteMatrix().getRow(2);

    // Fetched before the selection is dropped, because the manager could not hand it out as the
    // active object afterwards.
    IObject* crate = objectManager->getActiveObject();
    ASSERT_NE(crate, nullptr);
    ASSERT_EQ(AdminWorld::run("Object.active Nothing"), "");
    EXPECT_EQ(AdminWorld::run("Editor.moveCameraToActiveObject"), "");
    EXPECT_EQ(camera->getAbsolutePosition(), Vec3(10, 2, 3));

    RefPtr<EditableGeometry> geometry(new EditableGeometry(2.0f));
    crate->setComponent(c_iidGeometry, geometry->asComponent());
    crate->setFlags(OFRadiusDirty, 0);
    crate->setAbsolutePosition(Vec3(40, 5, -7));
    crate->setName("Box");
    ASSERT_EQ(AdminWorld::run("Editor.setActiveObject Box"), "");
    EXPECT_EQ(AdminWorld::run("Editor.moveCameraToActiveObject"), "");
    // Three times the geometry's radius of 2 gives the distance 6. With a forward axis of (1, 0,
    // 0), for example, the camera would end at (34, 5, -7).
    const Vec3 expected = Vec3(40, 5, -7) - forward * 6.0f;
    const Vec3 at = camera->getAbsolutePosition();
    EXPECT_NEAR(at.x, expected.x, 1e-4f);
    EXPECT_NEAR(at.y, expected.y, 1e-4f);
    EXPECT_NEAR(at.z, expected.z, 1e-4f);
    EXPECT_EQ(camera->getAbsoluteMatrix().getRow(2), forward);
}

// Without an argument the selections take the active object or template
// again: the object's template becomes active, the template becomes the
// editor's current one.
TEST_F(EditorConsoleTest, SelectionsWithoutArgumentSelectAgain)
{
    IObjectTemplate* barrel = TemplateTestWorld::simple("Barrel");
    ASSERT_EQ(AdminWorld::run("ObjectTemplate.active Barrel"), "");
    // Selecting through ObjectTemplate.active also sets the editor's current template, which gives
    // the next steps a known start.
    ASSERT_EQ(Editor::getInstance().getCurrentTemplate(), barrel);
    EXPECT_EQ(AdminWorld::run("Editor.setActiveObject"), "");
    EXPECT_EQ(AdminWorld::run("Editor.getActiveObject"), "id1");
    EXPECT_EQ(AdminWorld::run("Editor.getActiveObjectTemplate"), "Crate");
    // Selecting the object again moves the active template to Crate but leaves the editor's
    // current one at Barrel. The two differ here until setActiveObjectTemplate brings them
    // together.
    EXPECT_EQ(Editor::getInstance().getCurrentTemplate(), barrel);

    EXPECT_EQ(AdminWorld::run("Editor.setActiveObjectTemplate"), "");
    EXPECT_EQ(AdminWorld::run("Editor.getActiveObjectTemplate"), "Crate");
    EXPECT_EQ(Editor::getInstance().getCurrentTemplate(), objectTemplateManager->getTemplateByName("Crate"));
}

} // namespace
