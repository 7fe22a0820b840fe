// The AI module's class: DummyObject templates made by the template
// manager under the registered class name, answering only their own class,
// and their objects answering only as objects.
#include <gtest/gtest.h>

#include <vector>

#include "../Engine/WorldObjTemplBase/TemplateTestWorld.h"
#include "AI/AIManagers.h"
#include "AI/DummyObject.h"
#include "Engine/Core/ClassManager.h"

namespace tovi::kov2 {
IModule* createModule_AI();
} // namespace tovi::kov2

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace tovi::tw;
using halvo::test::TemplateTestWorld;

namespace {

TEST(DummyObject, TheModuleRegistersTheClassAndItsTemplateName)
{
    // The module makes the AI's managers; this test's world starts without them.
    tovi::tw::AI::kill();
    {
        TemplateTestWorld world({createModule_AI()});
        std::string result = TemplateTestWorld::run("ObjectTemplate.create DummyObject DemoDummy");
        IObjectTemplate* dummy = objectTemplateManager->getTemplateByName("DemoDummy");
        ASSERT_NE(dummy, nullptr) << result;
        EXPECT_EQ(dummy->getClassId(), DummyObjectTemplate::c_classId);
        EXPECT_EQ(dummy->queryImplementation(DummyObjectTemplate::c_classId), dummy);
        EXPECT_EQ(dummy->queryImplementation(SimpleObjectTemplate::c_classId), nullptr);
        EXPECT_NE(dummy->queryInterface(ObjectSaver::c_iid), nullptr);

        IObject* object = dummy->createObject();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->queryInterface(IObject::c_iid), object);
        EXPECT_EQ(object->queryInterface(IBase::c_iid), object);
        EXPECT_EQ(object->queryInterface(ObjectSaver::c_iid), nullptr);
        object->release();
    }
    tovi::tw::AI::kill();
}

TEST(DummyObject, TheFactoryRefusesAnOuterObjectAndUnknownInterfaces)
{
    IModule* module = createModule_AI();
    std::vector<ClassInfo> classes;
    module->getClasses(classes);
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].classId, 9990003u);
    EXPECT_EQ(classes[0].classIdentifier, "tovi.tw.ai.DummyObject");
    IBase* outer = module;
    EXPECT_EQ(classes[0].factory(IObjectTemplate::c_iid, outer), nullptr);
    EXPECT_EQ(classes[0].factory(IObject::c_iid, nullptr), nullptr);
    IBase* made = classes[0].factory(IObjectTemplate::c_iid, nullptr);
    ASSERT_NE(made, nullptr);
    made->release();
    module->release();
    tovi::tw::AI::kill();
}

} // namespace
