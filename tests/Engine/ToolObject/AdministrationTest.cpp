// The administration's selections, creation, deletion, script files and
// console commands, in a template test world over a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AdminWorld.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/WorldObjTemplBase/BundleTemplate.h"
#include "Engine/WorldObjTemplLod/LodObject.h"
#include "Engine/WorldObjTemplLod/LodSelectorTemplate.h"
#include "Engine/WorldObject/ILodObject.h"

using namespace halvo::test;

namespace {

// The child is passed by name rather than as a pointer, so a bundle can list itself:
// bundle("Loop", "Loop") below builds such a cycle. The cast gives access to addTemplate, which
// the factory's return type is not relied on for.
BundleTemplate* bundle(const std::string& name, const std::string& child)
{
    auto* t = dynamic_cast<BundleTemplate*>(objectTemplateManager->createTemplateByClassName("Bundle", name));
    t->addTemplate(child);
    return t;
}

// The block one object takes in an objects file: a three-line rem heading, then the lines the
// object writes about itself. Template blocks use another heading, two newlines and a single rem
// line, so the two forms must not be mixed in expected texts.
std::string objectBlock(IObject* object)
{
    return "rem\nrem *** " + object->getName() + " ***\nrem\n" + AdminWorld::lines(object);
}

// GoogleTest constructs the fixture anew for each test, so each starts with its own world and
// temporary folder. Values kept for the whole process, such as the default save files, outlive it
// and must be put back by the test that changes them.
class AdministrationTest : public ::testing::Test {
protected:
    AdminWorld m_world;
    // Must stay declared after m_world: members initialise in declaration order, and this
    // reference is taken from the world.
    ObjectTemplateAdm& m_adm = m_world.adm();
};

TEST_F(AdministrationTest, DescriptionsAndSelection)
{
    SimpleObjectTemplate* crate = TemplateTestWorld::simple("Crate");
    IObject* named = AdminWorld::place(crate, Vec3(0, 0, 0), "Crate1");
    IObject* unnamed = AdminWorld::place(crate, Vec3(5, 0, 0));
    EXPECT_EQ(m_adm.objectInfo(named),
              "\"Crate1\" with ID " + std::to_string(named->getId()) + " of template \"Crate\" of primitive SimpleObject");
    // The ID varies, so just the fixed start is compared: "Untitled" in its quotes is 10
    // characters and " with ID" adds 8, giving 18.
    EXPECT_EQ(m_adm.objectInfo(unnamed).substr(0, 18), "\"Untitled\" with ID");
    EXPECT_EQ(m_adm.objectInfo(nullptr), "No object");
    EXPECT_EQ(m_adm.templateInfo(nullptr), "No object template");
    EXPECT_EQ(m_adm.templateType(crate), "SimpleObject");

    // Cleared first, so that finding crate active afterwards can be put down to setActiveObject
    // and not to the setup above.
    objectTemplateManager->setActiveTemplate(nullptr);
    EXPECT_TRUE(m_adm.setActiveObject(named, false));
    EXPECT_EQ(objectManager->getActiveObject(), named);
    EXPECT_EQ(objectTemplateManager->getActiveTemplate(), crate);
    // With true as second argument, selecting the object that is already active deselects it. The
    // call still returns true, so the result does not tell selecting from deselecting.
    EXPECT_TRUE(m_adm.setActiveObject(named, true)); // toggled off
    EXPECT_EQ(objectManager->getActiveObject(), nullptr);
    // The listing is one objectInfo text per object, each ended by a newline, here in the order
    // the objects were placed.
    EXPECT_EQ(m_adm.listObjectsOfTemplate(crate), m_adm.objectInfo(named) + "\n" + m_adm.objectInfo(unnamed) + "\n");
}

TEST_F(AdministrationTest, CreatedObjectsStandUnrotatedInFrontOfTheCamera)
{
    // Kept as a copy, so the expected position further down is worked out from the camera frame as
    // it was set here.
    const Mat4 view = AdminWorld::placeCamera(90.0f, Vec3(10, 2, 3))->getAbsoluteMatrix();

    SimpleObjectTemplate* crate = TemplateTestWorld::simple("Crate");
    objectTemplateManager->setActiveTemplate(nullptr);
    // Both vectors are deliberately far from the expected result: neither the position (100, 100,
    // 100) nor the rotation (45, 10, 0) may show up in the placed object.
    IObject* object = m_adm.createObject(crate, Vec3(100, 100, 100), Vec3(45, 10, 0));
    ASSERT_NE(object, nullptr);
    const Mat4& placed = object->getAbsoluteMatrix();
    EXPECT_EQ(placed.getTranslation(), Vec3(10, 2, 3)); // no radius yet: at the camera
    // Rows 0 and 2 of an identity rotation: the object takes over neither the camera's 90 degree
    // turn nor the rotation passed in.
    EXPECT_EQ(placed.getRow(0), Vec3(1, 0, 0));
    EXPECT_EQ(placed.getRow(2), Vec3(0, 0, 1));
    EXPECT_TRUE(object->hasFlags(OFSaveable));
    EXPECT_EQ(objectManager->getActiveObject(), object);
    EXPECT_EQ(objectTemplateManager->getActiveTemplate(), crate);

    RefPtr<EditableGeometry> geometry(new EditableGeometry(2.0f));
    object->setComponent(c_iidGeometry, geometry->asComponent());
    // The object was placed while it had no geometry. Marking the radius dirty makes the next
    // placement take it from the new component, which reports 2.
    object->setFlags(OFRadiusDirty, 0);
    m_adm.moveActiveObjectToCamera();
    // Row 2 of the camera's matrix is its look direction. A radius of 2 puts the object 6 units
    // along it from the camera at (10, 2, 3).
    Vec3 expected = Vec3(10, 2, 3) + view.getRow(2) * 6.0f;
    Vec3 at = object->getAbsolutePosition();
    // Compared with a tolerance because the yaw goes through sine and cosine, so the row is not
    // exactly axis-aligned.
    EXPECT_NEAR(at.x, expected.x, 1e-4f);
    EXPECT_NEAR(at.z, expected.z, 1e-4f);

    MessageCapture capture;
    // A null template is reported and gives a null object. It also drops the selection: the object
    // made above was active until this call.
    EXPECT_EQ(m_adm.createObject(nullptr, Vec3(), Vec3()), nullptr);
    EXPECT_TRUE(capture.contains(DTInfo, "createObject failed, objectTemplate NULL"));
    EXPECT_EQ(objectManager->getActiveObject(), nullptr);
}

// A LOD object has no geometry of its own: its full-detail level's radius keeps it off the camera.
TEST_F(AdministrationTest, LodObjectsArePlacedByTheirFullDetailLevel)
{
    IObject* camera = objectManager->getCamera();
    // An unturned camera looks exactly along +z, which lets the final position be compared without
    // a tolerance.
    Mat4 view = Mat4::identity();
    view.setRow(3, Vec3(10, 2, 3));
    camera->setAbsoluteMatrix(view);
    TemplateTestWorld::probe("Near");
    TemplateTestWorld::probe("Far");
    auto* tree = dynamic_cast<BundleTemplate*>(objectTemplateManager->createTemplateByClassName("LodObject", "Tree"));
    ASSERT_NE(tree, nullptr);
    tree->addTemplate("Near");
    tree->addTemplate("Far");
    IObject* object = m_adm.createObject(tree, Vec3(), Vec3());
    ASSERT_NE(object, nullptr);
    // Near was added first and so is the first level. It alone receives the geometry with radius
    // 2, so the distance has to come from this level and not from the LOD object or from Far.
    IObject* nearLevel = firstLodLevel(object);
    RefPtr<EditableGeometry> geometry(new EditableGeometry(2.0f));
    nearLevel->setComponent(c_iidGeometry, geometry->asComponent());
    m_adm.moveActiveObjectToCamera();
    // The same 6 units for a radius of 2 as with a plain object: z goes from 3 to 9, while x and y
    // stay the camera's.
    EXPECT_EQ(object->getAbsolutePosition(), Vec3(10, 2, 9));
}

// The manager hands its camera out for the whole run: deleting it would
// leave it handing out a destroyed object.
TEST_F(AdministrationTest, TheManagersCameraIsNeverDeleted)
{
    IObject* camera = objectManager->getCamera();
    IObject* crate = AdminWorld::place(TemplateTestWorld::simple("Crate"), Vec3(1, 0, 0));
    // Taken while the crate exists: once the removal list has been processed the pointer may no
    // longer be used, but the ID can still be looked up.
    uint32_t crateId = crate->getId();
    m_adm.deleteObject(camera);
    m_adm.deleteAllObjects();
    // Deleting objects just queues them. The list has to be processed before the crate leaves the
    // manager's map, and the camera must come through that step too.
    objectManager->processRemovalList();
    EXPECT_EQ(objectManager->getAllObjects().count(crateId), 0u);
    EXPECT_EQ(objectManager->getCamera(), camera);
    EXPECT_FALSE(camera->isRemoved());
    EXPECT_EQ(objectManager->getAllObjects().count(camera->getId()), 1u);

    // Its template outlives a load of all templates, and is never written.
    m_adm.destroyAllTemplates();
    EXPECT_EQ(objectTemplateManager->getTemplates().size(), 1u);
    EXPECT_EQ(camera->getTemplate()->getName(), "ObjectManagerCamera");
    EXPECT_TRUE(m_adm.saveAllTemplates("object/T.con"));
    EXPECT_EQ(m_world.file("object/T.con"), "rem\nrem *** Templates in separate files ***\nrem\n");
}

TEST_F(AdministrationTest, TemplatesFileWritesASharedChildOnce)
{
    SimpleObjectTemplate* child = TemplateTestWorld::simple("Child");
    // First and Second share one child. First goes to its own file, Second into the common one, so
    // a child written once per call can appear in just one of the two.
    BundleTemplate* first = bundle("First", "Child");
    first->setFlags(OTFSaveInSeparateFile, 0);
    BundleTemplate* second = bundle("Second", "Child");
    SimpleObjectTemplate* broken = TemplateTestWorld::simple("Broken");
    broken->setFlags(OTFSaveInSeparateFile, 0);
    TemplateTestWorld::simple("Hidden")->setFlags(OTFIsNotSaveable, 0);
    // A folder with the name of Broken's file makes opening that file for writing fail, without
    // relying on access rights.
    std::filesystem::create_directories(m_world.dir().path() + "/object/Broken.con");

    MessageCapture capture;
    ASSERT_TRUE(m_adm.saveAllTemplates("object/All.con"));
    // First's file carries the shared child as well, right after its parent. That uses up the
    // child for this call.
    EXPECT_EQ(m_world.file("object/First.con"), "\n\nrem *** First ***\n" + AdminWorld::lines(first) +
                                                    "\n\nrem *** Child ***\n" + AdminWorld::lines(child));
    // The broken separate file gets no run line and no block.
    EXPECT_EQ(m_world.file("object/All.con"), "rem\nrem *** Templates in separate files ***\nrem\n"
                                              "run object/First.con\n"
                                              "rem\nrem *** Second ***\nrem\n" +
                                                  AdminWorld::lines(second));
    EXPECT_TRUE(capture.contains(DTWarning, "Failed to create objecttemplate file \"object/Broken.con\""));

    // Each call has its own set: a single save writes the child again.
    ASSERT_TRUE(m_adm.saveTemplate(first));
    // A single save goes below Objects/, not next to the file given to saveAllTemplates. Equal
    // contents show that Child was written again.
    EXPECT_EQ(m_world.file("Objects/First.con"), m_world.file("object/First.con"));
    // Second lacks OTFSaveInSeparateFile, which First has; the single save then returns false and
    // warns.
    EXPECT_FALSE(m_adm.saveTemplate(second));
    EXPECT_TRUE(capture.contains(DTWarning, "saveTemplate fails"));
}

TEST_F(AdministrationTest, TreeStructureAndSplitFiles)
{
    SimpleObjectTemplate* child = TemplateTestWorld::simple("Child");
    BundleTemplate* top = bundle("Top", "Child");
    top->addTemplate("Child");
    // OTFIsNotSaveable keeps Top's own block out of the saved files, while its children are still
    // visited.
    top->setFlags(OTFSaveInSeparateFile | OTFIsNotSaveable, 0);
    ASSERT_TRUE(m_adm.saveTemplateTreeStructure("Top", "tree.txt"));
    // The tree lists entries, not distinct templates: Child was added twice and appears twice,
    // indented by four spaces per level. The file saved next holds its block once.
    EXPECT_EQ(m_world.file("tree.txt"), "Bundle : Top\n    SimpleObject : Child\n    SimpleObject : Child\n");

    // A template that is not saveable itself still brings its children.
    ASSERT_TRUE(m_adm.saveTemplateToFile("Top"));
    EXPECT_EQ(m_world.file("SavedObjects/Top/Objects.con"), "\n\nrem *** Child ***\n" + AdminWorld::lines(child));
    EXPECT_EQ(m_world.file("SavedObjects/Top/Physics.con"), "");
    MessageCapture capture;
    EXPECT_FALSE(m_adm.saveTemplateToFile("Nothing"));
    EXPECT_TRUE(capture.contains(DTWarning, "Template not found: Nothing"));

    // A child list that names its own ancestor ends.
    bundle("Loop", "Loop");
    // What matters is that the call returns: Loop is its own child, and a walk without a stop
    // would recurse until the stack ran out. The file's text is not compared.
    EXPECT_TRUE(m_adm.saveTemplateTreeStructure("Loop", "loop.txt"));
}

// LOD objects keep their levels out of the child list; the writers still
// reach them, skip empty and unknown entries, and writer B brings each
// selector once. The assembler tree stops at a LOD object.
TEST_F(AdministrationTest, WritersFollowTheLevelsOfLodObjects)
{
    AdminWorld::run("LodSelectorTemplate.create DistanceSelector Tree");
    // Works on the selector that the line before created, so the order of these two lines matters.
    AdminWorld::run("LodSelectorTemplate.addLodDistance 40");
    // Builds a LOD template whose levels are given by name and in order. Names that are empty or
    // match no template are accepted here and have to be dealt with by the writers.
    auto lod = [](const std::string& name, const std::vector<std::string>& levels) {
        auto* t = dynamic_cast<LodObjectTemplate*>(objectTemplateManager->createTemplateByClassName("LodObject", name));
        for (const std::string& level : levels)
            t->addTemplate(level);
        // The selector shares the first LOD object's name: it must still be written.
        t->setLodSelector("Tree");
        return t;
    };
    SimpleObjectTemplate* high = TemplateTestWorld::simple("High");
    SimpleObjectTemplate* low = TemplateTestWorld::simple("Low");
    SimpleObjectTemplate* bushLow = TemplateTestWorld::simple("BushLow");
    LodObjectTemplate* tree = lod("Tree", {"High", "Low"});
    // Covers the awkward entries in one list: an empty name, a name without a template, a level of
    // its own, and High, which Tree also uses.
    LodObjectTemplate* bush = lod("Bush", {"", "Missing", "BushLow", "High"});
    BundleTemplate* park = bundle("Park", "Tree");
    park->addTemplate("Bush");
    park->setFlags(OTFSaveInSeparateFile, 0);
    // Builds the expected block at the moment of the call, so it reflects the flags and selector
    // the template has then. Build it after the last change to the template, not before.
    auto header = [](IObjectTemplate* t) { return "\n\nrem *** " + t->getName() + " ***\n" + AdminWorld::lines(t); };
    // Selector lines end in CR LF, whereas the rem headings around them end in a bare LF. The
    // comparison is byte for byte.
    const std::string selectorLines = "LodSelectorTemplate.create DistanceSelector Tree\r\n"
                                      "LodSelectorTemplate.addLodDistance 40\r\n";

    // A: the tree of templates.
    ASSERT_TRUE(m_adm.saveTemplate(park));
    // Depth first, parent before children. High stands under Tree and is not repeated under Bush,
    // whose empty and missing levels leave no trace. Selector lines are absent from this format.
    EXPECT_EQ(m_world.file("Objects/Park.con"),
              header(park) + header(tree) + header(high) + header(low) + header(bush) + header(bushLow));

    // B: the selector after its LOD object's levels, once.
    ASSERT_TRUE(m_adm.saveTemplateToFile("Park"));
    // Tree and Bush name the same selector, so its lines follow Tree's levels and are left out
    // after Bush. Sharing the name Tree with a template must not make the selector count as
    // already written.
    EXPECT_EQ(m_world.file("SavedObjects/Park/Objects.con"), header(park) + header(tree) + header(high) + header(low) +
                                                                 selectorLines + header(bush) + header(bushLow));
    EXPECT_EQ(m_world.file("SavedObjects/Park/Physics.con"), "");
    // A selector named like a kind that does not exist is not made by the save.
    LodObjectTemplate* rock = lod("Rock", {"Low"});
    // Replaces the selector name the helper set. No selector of this name was created, so the save
    // has nothing to write for it.
    rock->setLodSelector("CompareSelector");
    rock->setFlags(OTFSaveInSeparateFile, 0);
    ASSERT_TRUE(m_adm.saveTemplateToFile("Rock"));
    EXPECT_EQ(m_world.file("SavedObjects/Rock/Objects.con"), header(rock) + header(low));
    // Guards against a lookup that creates what it does not find: saving must leave the set of
    // selectors as it was.
    EXPECT_EQ(lodSelectorTemplateManager->findTemplate("CompareSelector"), nullptr);

    // C: every level, High twice.
    ASSERT_TRUE(m_adm.saveTemplateTreeStructure("Park", "tree.txt"));
    EXPECT_EQ(m_world.file("tree.txt"), "Bundle : Park\n"
                                        "    LodObject : Tree\n"
                                        "        SimpleObject : High\n"
                                        "        SimpleObject : Low\n"
                                        "    LodObject : Bush\n"
                                        "        SimpleObject : BushLow\n"
                                        "        SimpleObject : High\n");

    // D: the LOD object alone.
    tree->setFlags(OTFSaveInSeparateFile, 0);
    ASSERT_TRUE(m_adm.saveAssemblyTemporary(tree));
    // This writer uses the three-line heading, and the blocks of High and Low do not follow.
    EXPECT_EQ(m_world.file("Objects/Assembly/Tree/Temporary.txt"),
              "rem\nrem *** Tree ***\nrem\n" + AdminWorld::lines(tree));
}

TEST_F(AdministrationTest, ObjectsFileDuplicatesAndOneBlockPerObject)
{
    SimpleObjectTemplate* crate = TemplateTestWorld::simple("Crate");
    IObject* origin = AdminWorld::place(crate, Vec3(0, 0, 0));
    // 0.29 from the object at the origin is close enough to count as a duplicate; A and B further
    // down are about 0.3 apart and both stay. The two pairs enclose the limit from either side.
    IObject* tooClose = AdminWorld::place(crate, Vec3(0.29f, 0, 0));
    // Taken before the save, which removes this object; the pointer must not be used after that.
    uint32_t tooCloseId = tooClose->getId();
    IObject* a = AdminWorld::place(crate, Vec3(10, 0, 0), "A");
    IObject* b = AdminWorld::place(crate, Vec3(10.3f, 0, 0), "B");
    IObject* notSaveable = AdminWorld::place(crate, Vec3(50, 0, 0));
    // Clears OFSaveable. This object and the pooled one share a position, yet the duplicate search
    // has to pass them by because neither is saved.
    notSaveable->setFlags(0, OFSaveable);
    // Pooled like a weapon's projectiles: unsaved objects waiting at one place stay.
    IObject* pooled = AdminWorld::place(crate, Vec3(50, 0, 0));
    pooled->setFlags(0, OFSaveable);
    const uint32_t pooledId = pooled->getId();
    // Makes sure the camera is there during the save; the expected file has no block for it.
    objectManager->getCamera();
    // Objects without collision are in both of the manager's maps; each is written once.
    ASSERT_EQ(objectManager->getNonCollidableObjects().count(a->getId()), 1u);

    MessageCapture capture;
    ASSERT_TRUE(m_adm.saveAllObjects("level/Objects.con", false, false, false));
    // Saving changes the world, not just the file: the later of two duplicates is taken out of the
    // manager's map at once, without a call to processRemovalList.
    EXPECT_EQ(objectManager->getAllObjects().count(tooCloseId), 0u);
    EXPECT_EQ(objectManager->getAllObjects().count(pooledId), 1u);
    std::string text = "remove duplicate:Crate Pos1:0/0/0 Pos2:";
    // The second position goes through the console's own formatter, so the expected digits of
    // 0.29f match the logged ones whatever its rounding.
    ConsoleType<Vec3>::format(text, Vec3(0.29f, 0, 0));
    EXPECT_TRUE(capture.contains(DTInfo, text));
    // An unnamed object writes no name line. The blank after the template's name belongs to the
    // format.
    EXPECT_EQ(AdminWorld::lines(origin), "Object.create Crate \nObject.absolutePosition 0/0/0\n");
    EXPECT_EQ(m_world.file("level/Objects.con"), objectBlock(origin) + objectBlock(a) + objectBlock(b));
    // Objects.con is a file by now, so it cannot serve as a folder for sub.con and the save has to
    // fail.
    EXPECT_FALSE(m_adm.saveAllObjects("level/Objects.con/sub.con", false, false, false));
}

TEST_F(AdministrationTest, SpawnerFilesHoldTheirCategoryOnly)
{
    SimpleObjectTemplate* crate = TemplateTestWorld::simple("Crate");
    IObjectTemplate* spawn = objectTemplateManager->createTemplateByClassName("SpawnPoint", "Base1");
    IObject* point = AdminWorld::place(spawn, Vec3(1, 0, 0), "P1");
    AdminWorld::place(crate, Vec3(5, 0, 0), "C1");
    // The first switch alone is on: it yields the two soldier spawn files, and the file of object
    // spawns is not even created.
    ASSERT_TRUE(m_adm.saveSpawners(true, false, false));
    EXPECT_EQ(m_world.file("temp/SoldierSpawns.con"), objectBlock(point));
    EXPECT_EQ(m_world.file("temp/SoldierSpawnTemplates.con"), "\n\nrem *** Base1 ***\n" + AdminWorld::lines(spawn));
    EXPECT_FALSE(std::filesystem::exists(m_world.dir().path() + "/temp/ObjectSpawns.con"));
    ASSERT_TRUE(m_adm.saveAllObjects("level/Objects.con", false, false, false));
    // The ordinary objects file leaves spawn points out, so P1 is found in the spawner file alone.
    EXPECT_EQ(m_world.file("level/Objects.con").find("P1"), std::string::npos);
    EXPECT_TRUE(m_adm.saveAllSpawners());
    EXPECT_EQ(m_world.file("temp/ControlPoints.con"), "");
}

TEST_F(AdministrationTest, EntryPointsGrowAndShow)
{
    IObjectTemplate* door = objectTemplateManager->createTemplateByClassName("EntryPoint", "Door");
    IObject* entry = AdminWorld::place(door, Vec3(0, 0, 0));
    // Hidden beforehand, so that the visible flag checked at the end must have been set by the
    // call.
    entry->setFlags(0, OFVisible);
    RefPtr<EditableGeometry> geometry(new EditableGeometry());
    geometry->scale = Vec3(1.0f, 2.0f, 0.0f);
    entry->setComponent(c_iidGeometry, geometry->asComponent());
    // The argument does not hold back the work: with false the geometry still grows and the object
    // becomes visible, while getShowEntryPoints reports false afterwards.
    m_adm.setShowEntryPoints(false);
    // Default entry radius 3: every axis grows by 5.4; an empty axis stays.
    EXPECT_NEAR(geometry->scale.x, 6.4f, 1e-5f);
    EXPECT_NEAR(geometry->scale.y, 7.4f, 1e-5f);
    EXPECT_EQ(geometry->scale.z, 0.0f);
    EXPECT_TRUE(entry->hasFlags(OFVisible));
    EXPECT_FALSE(m_adm.getShowEntryPoints());
}

TEST_F(AdministrationTest, MeshAndTextureListings)
{
    m_world.dir().writeFile("mesh/Rock.sm", "x");
    m_world.dir().writeFile("mesh/Trees/Pine.sm", "x");
    m_world.dir().writeFile("texture/Rock.dds", "x");
    std::string meshes = m_adm.listMeshes();
    // Searches for single lines, so the listing's order and further entries do not matter. Meshes
    // lose their extension and are found in subfolders too; textures keep theirs.
    EXPECT_NE(meshes.find("Rock\n"), std::string::npos) << meshes;
    EXPECT_NE(meshes.find("Pine\n"), std::string::npos) << meshes;
    EXPECT_EQ(meshes.find(".sm"), std::string::npos) << meshes;
    EXPECT_NE(m_adm.listTextures().find("Rock.dds\n"), std::string::npos);
}

// An object destroyed but still registered (another holder keeps it) is no
// longer live: deleting all objects or re-running a template's objects
// passes it by, as every other lookup by id does.
TEST_F(AdministrationTest, DestroyedObjectsStillRegisteredAreLeftAlone)
{
    SimpleObjectTemplate* crate = TemplateTestWorld::simple("Crate");
    IObject* destroyed = AdminWorld::place(crate, Vec3(1, 0, 0));
    IObject* live = AdminWorld::place(crate, Vec3(2, 0, 0));
    // Clearing OFIsActive puts the object in the destroyed state while the manager's map still
    // holds it.
    destroyed->setFlags(0, OFIsActive);
    m_adm.updateTemplate(crate);
    size_t made = 0;
    for (const auto& [id, object] : objectManager->getAllObjects())
        made += object->getTemplate() == crate ? 1 : 0;
    // Two crates were placed and one was re-created, 2 + 1 = 3. Running the destroyed one's lines
    // as well would give 4.
    EXPECT_EQ(made, 3u); // the live crate's lines ran once; the destroyed one's did not
    m_adm.deleteAllObjects();
    // Read before the removal list is processed, after which the live crate's pointer may no
    // longer be used.
    EXPECT_TRUE(live->isRemoved());
    EXPECT_FALSE(destroyed->isRemoved());
    objectManager->processRemovalList();
    destroyed->setFlags(OFIsActive, 0); // the world's teardown destroys it as usual
}

TEST_F(AdministrationTest, DeletingATemplateTakesItsObjects)
{
    SimpleObjectTemplate* crate = TemplateTestWorld::simple("Crate");
    // Just the ID is kept, since the object goes away together with its template.
    uint32_t id = AdminWorld::place(crate, Vec3(0, 0, 0))->getId();
    // The delete command below names no template and acts on the active one.
    objectTemplateManager->setActiveTemplate(crate);
    EXPECT_EQ(AdminWorld::run("ObjectTemplate.delete"), "");
    // The object is gone without processRemovalList being called here: none may remain that still
    // refers to the deleted template.
    EXPECT_EQ(objectManager->getAllObjects().count(id), 0u);
    EXPECT_EQ(objectTemplateManager->getTemplateByName("Crate"), nullptr);
    EXPECT_EQ(AdminWorld::run("ObjectTemplate.active"), "NoObjectTemplate");
}

TEST_F(AdministrationTest, UpdatingATemplateRunsItsObjectsLinesOnce)
{
    SimpleObjectTemplate* crate = TemplateTestWorld::simple("Crate");
    AdminWorld::place(crate, Vec3(1, 0, 0));
    AdminWorld::place(crate, Vec3(2, 0, 0));
    AdminWorld::place(TemplateTestWorld::simple("Other"), Vec3(3, 0, 0));
    // Counts through the manager's map, so objects created by the update are included without the
    // test knowing their pointers.
    auto count = [](IObjectTemplate* t) {
        size_t n = 0;
        for (const auto& [id, object] : objectManager->getAllObjects())
            n += object->getTemplate() == t ? 1 : 0;
        return n;
    };
    m_adm.updateTemplate(crate);
    // Each of the two crates runs its own lines once and creates one more, 2 + 2 = 4. The new
    // crates must not be picked up in the same pass, or the number would keep growing.
    EXPECT_EQ(count(crate), 4u);
    EXPECT_EQ(count(objectTemplateManager->getTemplateByName("Other")), 1u);
    // The lines create and select objects as they run; the update must not leave the last of them
    // selected.
    EXPECT_EQ(objectManager->getActiveObject(), nullptr);
}

TEST_F(AdministrationTest, ConsoleCommands)
{
    struct Case {
        const char* line;
        const char* result;
    };
    // The rows run in order in one world and build on each other. Clearing the active template
    // with an unknown name is why the next save gives 0, and Object.create Crate makes Crate
    // active again. The filter CR matches both Crate and crane, so it ignores case. Paths that
    // leave the working folder or are absolute give 0.
    const Case cases[] = {
        {"Object.create", "NoObject"},
        {"ObjectTemplate.create SimpleObject Crate", "Crate"},
        {"ObjectTemplate.create SimpleObject crane", "crane"},
        {"ObjectTemplate.list CR", "Crate\ncrane\n"},
        {"ObjectTemplate.active Nothing", ""},
        {"ObjectTemplate.active", "NoObjectTemplate"},
        {"ObjectTemplate.save", "0"},
        {"ObjectTemplate.info Crate", "\"Crate\" of primitive SimpleObject"},
        {"ObjectTemplate.type", "No object template"},
        {"Object.create Crate", "id1"},
        {"ObjectTemplate.active", "Crate"},
        {"Object.printScript Nothing", ""},
        {"Object.setObjectToGround Nothing", "0/0/0"},
        {"Object.getGroundPos 1/2/3", "1/2/3"},
        {"Object.active Nothing", ""},
        {"Object.active", "NoObject"},
        {"Object.deleteAll", ""},
        {"Object.defaultSaveFile", "level/Objects.con"},
        {"Object.defaultSaveFile level/Other.con", ""},
        {"Object.saveAll", "1"},
        {"Object.loadAll", "1"},
        {"Object.saveAll ../x.con", "0"},
        {"Object.loadAll ../../x.con", "0"},
        {"ObjectTemplate.defaultSaveFile /tmp/halvo-refused.con", ""},
        {"ObjectTemplate.saveAll", "0"},
        {"ObjectTemplate.create SimpleObject ../Escaped", "../Escaped"},
        {"ObjectTemplate.saveInSeparateFile 1", ""},
        {"ObjectTemplate.save", "0"},
        // The defaults live for the process: put them back.
        {"Object.defaultSaveFile level/Objects.con", ""},
        {"ObjectTemplate.defaultSaveFile object/ObjectTemplates.con", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdminWorld::run(c.line), c.result) << c.line;
    // Object.saveAll was run without a name, so the file shows that the changed default was used.
    EXPECT_TRUE(std::filesystem::exists(m_world.dir().path() + "/level/Other.con"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/halvo-refused.con"));
    // Single templates are saved below Objects/, where the name ../Escaped would lead to
    // Escaped.con in the working folder itself. The template may have that name, but its save is
    // refused.
    EXPECT_FALSE(std::filesystem::exists(m_world.dir().path() + "/Escaped.con"));
}

TEST_F(AdministrationTest, LoadsLeaveNothingActive)
{
    // Both scripts lie at the default file names, because the load commands below are given none.
    m_world.dir().writeFile("object/ObjectTemplates.con", "ObjectTemplate.create SimpleObject Crate\n");
    m_world.dir().writeFile("level/Objects.con", "Object.create Crate\nObject.name Loaded\n");
    TemplateTestWorld::simple("Old");
    EXPECT_EQ(AdminWorld::run("ObjectTemplate.loadAll"), "1");
    // Old is missing from the list: loading replaces the existing templates instead of adding to
    // them.
    EXPECT_EQ(AdminWorld::run("ObjectTemplate.list"), "Crate\n");
    EXPECT_EQ(AdminWorld::run("ObjectTemplate.active"), "NoObjectTemplate");
    EXPECT_EQ(AdminWorld::run("Object.loadAll"), "1");
    EXPECT_EQ(AdminWorld::run("Object.active"), "NoObject");
    // The name line in the script acts on the object just created, so that object was selected
    // during the load and deselected at its end.
    EXPECT_NE(objectManager->getObjectByName("Loaded"), nullptr);
}

// The objects a load replaces are gone before the script names their
// successors: a name they still held would keep the new object out of the
// name index, and their later removal would take the name from both.
TEST_F(AdministrationTest, ObjectsLoadedOverTheirNamesakesAreFoundByName)
{
    m_world.dir().writeFile("level/Objects.con", "Object.create Crate\nObject.name Crate1\n");
    // The ID is what tells the old object from its successor, as both carry the name Crate1.
    const uint32_t old = AdminWorld::place(TemplateTestWorld::simple("Crate"), Vec3(), "Crate1")->getId();
    EXPECT_EQ(AdminWorld::run("Object.loadAll"), "1");
    // Lets any outstanding removal take effect before the lookup, so a late removal that also took
    // the name away would show.
    objectManager->processRemovalList();
    IObject* loaded = objectManager->getObjectByName("Crate1");
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->getId(), old);
    EXPECT_EQ(loaded->getName(), "Crate1");
}

TEST_F(AdministrationTest, AddFileCopiesScriptsWithTheirIncludes)
{
    // Holds one of each line kind: rem in lower and upper case and an empty line, which are
    // dropped, an include, and text with CR LF ends.
    m_world.dir().writeFile("Objects/a.con", "rem header\r\nline1\r\n\r\ninclude b.con\r\nREM x\r\nline2\r\n");
    // The run of five empty lines ends the copy, so the last line must not appear; the single
    // empty line in a.con is merely skipped.
    m_world.dir().writeFile("Objects/b.con", "bline\n\n\n\n\n\nnever copied\n");
    std::string out;
    m_adm.addFile("Objects/a.con", out);
    const std::string path = "console.workingPath Objects/\r\n";
    // Lines are split at LF and written with CR LF. A line from a CR LF file keeps its own CR and
    // gets a second one, as line1 does, while bline gets one. The working path is repeated after
    // the include, since the included script set its own.
    EXPECT_EQ(out, path + "line1\r\r\n" + path + "bline\r\n" + path + "line2\r\r\n");

    // A script that includes itself ends at the nesting limit.
    m_world.dir().writeFile("Objects/self.con", "x\ninclude self.con\n");
    MessageCapture capture;
    out.clear();
    m_adm.addFile("Objects/self.con", out);
    // Each nested copy contributes one x line, so counting them gives the depth reached.
    size_t copies = 0;
    for (size_t at = out.find("x\r\n"); at != std::string::npos; at = out.find("x\r\n", at + 1))
        ++copies;
    EXPECT_EQ(copies, size_t(Console::c_maxScriptNesting));
    // A match of rfind at position 0 means that the last warning starts with this text.
    EXPECT_EQ(capture.texts(DTWarning).back().rfind("Done: ", 0), 0u);

    out.clear();
    m_adm.addFile("Objects/missing.con", out);
    EXPECT_EQ(out, "");
    // A missing script leaves the output empty and is reported, together with whether the file
    // exists.
    EXPECT_TRUE(capture.contains(DTWarning, "addFile could not open:Objects/missing.con exists: 0"));
}

TEST_F(AdministrationTest, UsedTemplatesBundle)
{
    m_world.dir().writeFile("Objects/crate.con", "ObjectTemplate.create SimpleObject Crate\r\n");
    // The upper-case name must be kept as it is: on a case-sensitive disk the script could not be
    // opened again under a lower-case one.
    m_world.dir().writeFile("Objects/CRATE2.con", "ObjectTemplate.create SimpleObject Crate2\n");
    std::string result;
    // Run as scripts rather than created in code, so that each template can be traced back to the
    // file that made it; the bundle copies those files.
    io::mainConsole->run("Objects/crate.con", {}, result);
    io::mainConsole->run("Objects/CRATE2.con", {}, result);
    // No object uses this template, so it must stay out of the bundle.
    TemplateTestWorld::simple("Unused");
    AdminWorld::place(objectTemplateManager->getTemplateByName("Crate"), Vec3());
    AdminWorld::place(objectTemplateManager->getTemplateByName("Crate2"), Vec3());
    ASSERT_TRUE(m_adm.saveAllUsedTemplates("used.con"));
    // Both scripts are copied in full, each after its working path line, and the last line sets
    // the path back to empty. The doubled CR after Crate comes from that script's CR LF end; the
    // second script ends in LF.
    EXPECT_EQ(m_world.file("used.con"), "console.workingPath Objects/\r\nObjectTemplate.create SimpleObject Crate\r\r\n"
                                        "console.workingPath Objects/\r\nObjectTemplate.create SimpleObject Crate2\r\n"
                                        "console.workingPath \"\"\r\n");
}

} // namespace
