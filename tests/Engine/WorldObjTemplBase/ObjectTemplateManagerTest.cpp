// The object template manager: ids, names, class names, the active template,
// removal, precache, source files and searches of object hierarchies; the
// template module's classes and registrations.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/WorldLookup.h"
#include "Engine/World/WorldManagers.h"
#include "TemplateTestWorld.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::ProbeTemplate;
using halvo::test::TemplateTestWorld;
using halvo::test::TestTemplate;

namespace {

// Creates templates from script lines, standing in for the creation command
// of the world's console objects.
ConsoleMethodList& testMethods()
{
    // Built on first use, so the list exists by the time the command below adds itself during
    // static initialization.
    static ConsoleMethodList list;
    return list;
}
// Must stand before the command: the initializers of one file run from top to bottom, and this
// scope gives the scripts their "TemplateTest." prefix.
ConsoleObjectScope s_testScope("TemplateTest", c_fullAccess);
// The manager is looked up when the command runs, not when it is defined, because it only exists
// while a test world is set up.
auto s_create = consoleCommand(testMethods(), "create", [](const std::string& className, const std::string& name) {
    return objectTemplateManager->createTemplateByClassName(className, name) != nullptr;
});

void registerTestMethods()
{
    // The registry is shared by the whole process while fixtures come and go, so the flag keeps a
    // second call from registering the same methods again.
    static bool registered = false;
    if (!registered)
        ConsoleMethodRegistry::instance().registerMethods(testMethods());
    registered = true;
}

class ObjectTemplateManagerTest : public ::testing::Test {
protected:
    IObjectTemplateManager& manager() { return *objectTemplateManager; }

    // The test framework builds a new fixture for each test, so every test starts with its own
    // world, with no templates and with ids at zero.
    TemplateTestWorld world;
};

TEST_F(ObjectTemplateManagerTest, ModuleRegistersTheManagerAndTheTemplateClasses)
{
    // Asks a separately created module what it offers. The manager used further down is the one
    // that the test world has set up.
    IModule* module = createModule_Engine_WorldObjTemplBase();
    std::vector<ClassInfo> classes;
    module->getClasses(classes);
    std::vector<SingletonInfo> singletons;
    module->getSingletons(singletons);
    module->release();
    // Compared by index, so the order in which the module lists its classes is part of the check,
    // with the manager first.
    const std::pair<uint32_t, const char*> expected[] = {
        {50031, "tovi.kov2.world.ObjectTemplateManager.Standard"},
        {38001, "tovi.kov2.world.ObjectTemplate.Bundle"},
        {38002, "tovi.kov2.world.ObjectTemplate.Camera"},
        {38007, "tovi.kov2.world.ObjectTemplate.EntryPoint"},
        {38013, "tovi.kov2.world.ObjectTemplate.RotationalBundle"},
        {38014, "tovi.kov2.world.ObjectTemplate.SimpleObject"},
        {38026, "tovi.kov2.world.ObjectTemplate.SpawnPoint"},
        {38027, "tovi.kov2.world.ObjectTemplate.FreeCamera"},
    };
    // Has to stop the test on a mismatch, because the loop below indexes expected by the size of
    // classes.
    ASSERT_EQ(classes.size(), std::size(expected));
    for (size_t i = 0; i < classes.size(); ++i) {
        EXPECT_EQ(classes[i].classId, expected[i].first);
        EXPECT_EQ(classes[i].classIdentifier, expected[i].second);
    }
    EXPECT_TRUE(singletons.empty());

    // The singleton is the manager, and init named the classes.
    ASSERT_NE(objectTemplateManager, nullptr);
    EXPECT_EQ(manager().getClassId(), 50031u);
    // Only the first element spells out its type; the list's element type is deduced from it, and
    // the other braces convert to it.
    for (const auto& [classId, name] : {std::pair<uint32_t, const char*>{38001, "Bundle"}, {38002, "Camera"},
                                        {38007, "EntryPoint"}, {38013, "RotationalBundle"}, {38014, "SimpleObject"},
                                        {38026, "SpawnPoint"}, {38027, "FreeCamera"}})
        EXPECT_EQ(manager().getTemplateClassName(classId), name);
    // The manager answers interface 50030 with its own pointer and does not know 50020. The
    // factory checks below use the same two numbers.
    EXPECT_EQ(manager().queryInterface(50030), static_cast<IBase*>(objectTemplateManager));
    EXPECT_EQ(manager().queryInterface(50020), nullptr);

    // Factories refuse an outer object and leave nothing alive for an interface they do not answer.
    IBase* outer = objectTemplateManager;
    // The first call fails for its outer object. The other two pass none and fail for the
    // interface: a template does not answer 50030, nor the manager 50020.
    EXPECT_EQ(classManager->createInstance(38014, 50020, outer), nullptr);
    EXPECT_EQ(classManager->createInstance(38014, 50030, nullptr), nullptr);
    EXPECT_EQ(classManager->createInstance(50031, 50020, nullptr), nullptr);
}

TEST_F(ObjectTemplateManagerTest, IdsCountFromZeroAndStartAgainAfterRemovingAll)
{
    IObjectTemplate* a = manager().createTemplateByClassName("SimpleObject", "A");
    IObjectTemplate* b = manager().createTemplateByClassName("SimpleObject", "B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getId(), 0);
    EXPECT_EQ(b->getId(), 1);
    EXPECT_EQ(manager().getTemplateById(1), b);
    EXPECT_EQ(manager().getActiveTemplate(), b);
    // The list keeps the order of creation, and the template created last is the active one.
    std::list<IObjectTemplate*> order = {a, b};
    EXPECT_EQ(manager().getTemplates(), order);
    // A single deletion leaves the counter alone.
    manager().deleteTemplate(b);
    // B returns under its old name but with id 2; the id 1 of the deleted template is not given
    // out again.
    EXPECT_EQ(manager().createTemplateByClassName("SimpleObject", "B")->getId(), 2);

    // Clears the active template and the lookups by name and by id together, so none of them can
    // return a template that is gone.
    manager().removeAllTemplates();
    EXPECT_EQ(manager().getActiveTemplate(), nullptr);
    EXPECT_EQ(manager().getTemplateByName("A"), nullptr);
    EXPECT_EQ(manager().getTemplateById(0), nullptr);
    EXPECT_TRUE(manager().getTemplates().empty());
    // The next level's templates are numbered as in a fresh process.
    IObjectTemplate* c = manager().createTemplateByClassName("SimpleObject", "C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getId(), 0);
    // The name A is free again, and its id now depends on the new order: C took 0, so A gets 1.
    EXPECT_EQ(manager().createTemplateByClassName("SimpleObject", "A")->getId(), 1);
}

TEST_F(ObjectTemplateManagerTest, NamesIgnoreCaseAndADuplicateFails)
{
    IObjectTemplate* tank = manager().createTemplateByClassName("SimpleObject", "tank");
    EXPECT_EQ(manager().getTemplateByName("Tank"), tank);
    EXPECT_EQ(manager().getTemplateByName(""), nullptr);
    EXPECT_EQ(findObjectTemplate("TANK"), tank); // the console's lookup

    MessageCapture capture;
    // The name clashes with "tank" despite its case. The failed creation also clears the active
    // template, so script lines that follow do not change the older one by mistake.
    EXPECT_EQ(manager().createTemplate(38014, "TANK"), nullptr);
    EXPECT_EQ(manager().getActiveTemplate(), nullptr);
    // The warning shows the name as it was asked for, while the existing template keeps its own
    // spelling, "tank".
    std::vector<std::string> warnings = {"------------- objecttemplate:TANK found. create fails. "};
    EXPECT_EQ(capture.texts(DTWarning), warnings);
    EXPECT_EQ(manager().getTemplateByName("tank"), tank);
    EXPECT_EQ(tank->getName(), "tank");
    EXPECT_EQ(manager().getTemplates().size(), 1u);
}

TEST_F(ObjectTemplateManagerTest, UnknownClassFailsSilentlyAndClearsTheActiveTemplate)
{
    manager().createTemplateByClassName("SimpleObject", "A");
    MessageCapture capture;
    // Neither an unknown class name nor an unknown class id leaves a message, unlike a name that
    // is already taken. A caller learns of it only from the null result.
    EXPECT_EQ(manager().createTemplateByClassName("NoSuchClass", "B"), nullptr);
    EXPECT_EQ(manager().getActiveTemplate(), nullptr);
    EXPECT_EQ(manager().createTemplate(12345, "C"), nullptr);
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_EQ(manager().getTemplateByName("B"), nullptr);
    // The failures used no id.
    EXPECT_EQ(manager().createTemplateByClassName("SimpleObject", "D")->getId(), 1);
}

TEST_F(ObjectTemplateManagerTest, ClassNamesByIdAndByPrefix)
{
    // This name differs from that of 38001 only in case, and id 50000 ends up with no entry: it is
    // missing from the list below, and its name reads as unknown.
    manager().registerTemplateClass(50000, "bundle");
    manager().registerTemplateClass(38001, "Bundle");
    manager().registerTemplateClass(38013, "RotationalBundle");
    manager().registerTemplateClass(38050, "Rotor");
    manager().registerTemplateClass(38002, "Camera");
    manager().registerTemplateClass(38002, "Cam"); // a new name for the id
    std::list<std::pair<uint32_t, std::string>> classes;
    manager().getTemplateClasses(classes);
    // Sorted by id, not by the order of registration. Most entries come from the set-up of the
    // world; the calls above add only 38050 and rename 38002.
    std::list<std::pair<uint32_t, std::string>> expected = {
        {38001, "Bundle"},     {38002, "Cam"},        {38007, "EntryPoint"}, {38013, "RotationalBundle"},
        {38014, "SimpleObject"}, {38026, "SpawnPoint"}, {38027, "FreeCamera"}, {38050, "Rotor"},
        {38099, "Probe"}};
    EXPECT_EQ(classes, expected);
    EXPECT_EQ(manager().getTemplateClassName(50000), "UnknownTemplateClass");
    // The text asked for must be the start of a class name, in any case. "Rot" fits both
    // RotationalBundle and Rotor, and the lower id, 38013, is returned.
    EXPECT_EQ(manager().getTemplateClassId("Rot"), 38013u);
    EXPECT_EQ(manager().getTemplateClassId("rotor"), 38050u);
    EXPECT_EQ(manager().getTemplateClassId("simple"), 38014u);
    // After the renaming, "Camera" is longer than "Cam" and stands at the end of FreeCamera, not
    // at its start, so nothing matches and the result is 0.
    EXPECT_EQ(manager().getTemplateClassId("Camera"), 0u);
    EXPECT_EQ(manager().getTemplateClassId("Xyz"), 0u);
}

TEST_F(ObjectTemplateManagerTest, ClassLookupsCompareTheExactClass)
{
    IObjectTemplate* simple = manager().createTemplateByClassName("SimpleObject", "Crate");
    ProbeTemplate* probe = TemplateTestWorld::probe("Probe1");
    EXPECT_EQ(manager().asTemplateOfClass(simple, 38014), simple);
    EXPECT_EQ(manager().asTemplateOfClass(probe, 38014), nullptr); // derived does not count
    EXPECT_EQ(manager().asTemplateOfClass(nullptr, 38014), nullptr);
    // Both the name and the class must fit: the name is found in any case, but with the class of
    // the probe the result is null.
    EXPECT_EQ(manager().getTemplateOfClass("crate", 38014), simple);
    EXPECT_EQ(manager().getTemplateOfClass("crate", 38099), nullptr);
    IObject* object = probe->createObject();
    // Goes from an object to the template that created it and applies the same exact comparison; a
    // null object gives null.
    EXPECT_EQ(manager().getObjectTemplateOfClass(object, 38099), probe);
    EXPECT_EQ(manager().getObjectTemplateOfClass(nullptr, 38099), nullptr);

    // The console's active template answers by class and base class.
    manager().setActiveTemplate(probe);
    // The same probe is refused for 38014 by asTemplateOfClass above. Here its base classes count,
    // so a script command written for a base class also works on a derived template.
    EXPECT_EQ(getActiveTemplate(38014), probe);
    EXPECT_EQ(getActiveTemplate(37999), probe);
    EXPECT_EQ(getActiveTemplate(38001), nullptr);
}

TEST_F(ObjectTemplateManagerTest, DeleteReleasesTheManagersReferenceOnce)
{
    IObjectTemplate* a = manager().createTemplateByClassName("SimpleObject", "A");
    IObjectTemplate* b = manager().createTemplateByClassName("SimpleObject", "B");
    // The test's own reference keeps the template alive past its deletion, so the count can be
    // read. It goes 1, then 2 here, back to 1 with the first deletion, and stays 1 with the
    // second. If the second released again, the test would be left holding a dead pointer.
    a->addRef();
    manager().deleteTemplate(a);
    manager().deleteTemplate(a); // not the manager's any more
    manager().deleteTemplate(nullptr);
    EXPECT_EQ(manager().getTemplateByName("A"), nullptr);
    EXPECT_EQ(manager().getTemplateById(0), nullptr);
    EXPECT_EQ(manager().getActiveTemplate(), b); // another one was active
    // Reaching 0 here proves that the manager let go exactly once.
    EXPECT_EQ(a->release(), 0);

    // Deletion by name ignores case as well. B was the active template, so this time the active
    // one is cleared.
    manager().deleteTemplateByName("b");
    EXPECT_EQ(manager().getActiveTemplate(), nullptr);
    EXPECT_TRUE(manager().getTemplates().empty());
    // The name is free again.
    EXPECT_NE(manager().createTemplateByClassName("SimpleObject", "A"), nullptr);
}

TEST_F(ObjectTemplateManagerTest, PrecacheSkipsUnmarkedAndUsedTemplates)
{
    ProbeTemplate* marked = TemplateTestWorld::probe("Marked");
    ProbeTemplate* used = TemplateTestWorld::probe("Used");
    ProbeTemplate* plain = TemplateTestWorld::probe("Plain");
    // A template is precached only if it carries the precache flag and has not been used yet. The
    // three probes cover the flag alone, both flags and neither.
    marked->setFlags(OTFPreCacheObject, 0);
    used->setFlags(OTFPreCacheObject | OTFTemplateHasBeenUsed, 0);
    MessageCapture capture;
    manager().precacheTemplates();
    // The probe counts the objects created from it, so 1 means that precaching really made one.
    EXPECT_EQ(marked->created, 1);
    EXPECT_EQ(used->created, 0);
    EXPECT_EQ(plain->created, 0);
    std::vector<std::string> debug = {"PreCaching template: Marked"};
    EXPECT_EQ(capture.texts(DTDebug), debug);
    std::vector<IObjectTemplate*> usedTemplates;
    manager().getUsedTemplates(usedTemplates);
    // Marked is listed although its used flag was never set here: creating the precached object
    // set it. That is also why the second run below skips it.
    std::vector<IObjectTemplate*> expected = {marked, used};
    EXPECT_EQ(usedTemplates, expected);
    manager().precacheTemplates(); // now used: nothing more
    EXPECT_EQ(marked->created, 1);
}

TEST_F(ObjectTemplateManagerTest, RemembersTheScriptThatCreatedATemplate)
{
    // The script below needs the create command, because it makes its template through the console
    // and not by a direct call.
    registerTestMethods();
    // Declared before the file manager and the working folder, so it is destroyed after them and
    // the folder is not removed while they still rely on it.
    halvo::test::TempDir dir;
    dir.writeFile("objects/jeep.con", "TemplateTest.create SimpleObject Jeep\n"
                                      "ObjectTemplate.loadSoundScript engine.ssc\n"
                                      "ObjectTemplate.loadSoundScript ../common/horn.ssc\n");
    halvo::test::DiskFileManager files;
    halvo::test::WorkingFolder folder(dir.path());
    // The console outlives this test, so the setting is switched back after the run. The second
    // script further down depends on it being off.
    io::mainConsole->setUseRelativePaths(true);
    std::string result;
    ASSERT_TRUE(io::mainConsole->run("objects/jeep.con", {}, result)) << result;
    io::mainConsole->setUseRelativePaths(false);
    // Created by a direct call while no script runs, so it has no source file. The lookup gives an
    // empty string for it, just as for a name that does not exist.
    TemplateTestWorld::simple("Outside");

    EXPECT_EQ(manager().getTemplateFileName("jeep"), "objects/jeep.con");
    EXPECT_EQ(manager().getTemplateFileName("Outside"), "");
    EXPECT_EQ(manager().getTemplateFileName("Nobody"), "");

    // Sound script paths are kept with the script's folder and saved without it.
    auto* jeep = dynamic_cast<SimpleObjectTemplate*>(manager().getTemplateByName("Jeep"));
    ASSERT_NE(jeep, nullptr);
    // The script's folder is simply put in front: "objects/" and "../common/horn.ssc" are joined
    // without resolving the "..". Saving can therefore cut off the same prefix and give back the
    // text the script had.
    std::vector<std::string> paths = {"objects/engine.ssc", "objects/../common/horn.ssc"};
    EXPECT_EQ(jeep->m_soundSettings.paths, paths);
    EXPECT_EQ(TemplateTestWorld::saved(jeep), "ObjectTemplate.create SimpleObject Jeep\n"
                                              "ObjectTemplate.loadSoundScript engine.ssc\n"
                                              "ObjectTemplate.loadSoundScript ../common/horn.ssc\n");

    // The folder is the running script's even when the console does not
    // resolve names against it (a level hosted without relative paths).
    dir.writeFile("objects/car/car.con", "TemplateTest.create SimpleObject Car\nObjectTemplate.loadSoundScript engine.ssc\n");
    ASSERT_TRUE(io::mainConsole->run("objects/car/car.con", {}, result)) << result;
    auto* car = dynamic_cast<SimpleObjectTemplate*>(manager().getTemplateByName("Car"));
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->m_soundSettings.paths, std::vector<std::string>{"objects/car/engine.ssc"});
}

TEST_F(ObjectTemplateManagerTest, SearchesHierarchiesDepthFirstForClassAndTeam)
{
    // These templates live on the stack, and objects created from them refer to them, which sets
    // the order at the end of the test.
    TestTemplate rootKind("Root", 100), partKind("Part", 200), gunKind("Gun", 300);
    auto make = [](TestTemplate& kind, uint8_t team) {
        IObject* object = kind.createObject();
        object->setTeam(team);
        return object;
    };
    IObject* root = make(rootKind, 0);
    IObject* part = make(partKind, 1);
    IObject* innerGun = make(gunKind, 2);
    IObject* outerGun = make(gunKind, 1);
    // The tree is root (class 100, team 0) with part (200, team 1) and outerGun (300, team 1)
    // below it, and innerGun (300, team 2) below part.
    root->addChild(part);
    part->addChild(innerGun);
    root->addChild(outerGun);

    // The search meets innerGun first, since it goes down into part before it looks at outerGun.
    // The class fits but the team does not, so it goes on instead of giving up.
    EXPECT_EQ(manager().findObjectWithTemplateClass(root, 300, 1), outerGun);
    EXPECT_EQ(manager().findObjectWithTemplateClass(root, 300, 2), innerGun);
    // The object the search starts from is a candidate itself, not only its children.
    EXPECT_EQ(manager().findObjectWithTemplateClass(root, 100, 0), root);
    EXPECT_EQ(manager().findObjectWithTemplateClass(root, 300, 5), nullptr);
    EXPECT_EQ(manager().findObjectWithTemplateClass(nullptr, 300, 1), nullptr);
    // Team 255 as a signed byte is -1.
    outerGun->setTeam(255);
    EXPECT_EQ(manager().findObjectWithTemplateClass(root, 300, -1), outerGun);

    // The search by interface goes by team in the same way. Since outerGun now has team 255, part
    // is the only object of team 1.
    EXPECT_EQ(manager().findObjectWithInterface(root, ObjectSaver::c_iid, 1), part);
    EXPECT_EQ(manager().findObjectWithInterface(root, ObjectSaver::c_iid, 2), innerGun);
    EXPECT_EQ(manager().findObjectWithInterface(root, 50020, 0), nullptr);
    // Locals are destroyed when the test body ends, before the fixture's world. Without this call
    // the objects would outlive the templates they were made from.
    objectManager->clearWorld(); // before the stand-in templates go
}

} // namespace
