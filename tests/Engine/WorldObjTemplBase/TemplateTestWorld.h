/*
 * A world with the template module for the template tests: a registry of its
 * own with the core, world, world object and template modules, recording
 * cullers and a "Probe" template class (class id 38099) whose objects are
 * player objects; the singletons created and the modules initialised. The
 * makers of TemplateComponents.h are cleared on both ends.
 *
 * Stand-ins: a physics that records what the template asks of it, an armor
 * that records the setters it receives, and a template class that answers
 * only for the template base class.
 *
 * Further modules (physics, the material system) join on request.
 */
#pragma once

#include <string>
#include <vector>

#include "../World/TestWorld.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/WorldObjTemplBase/ObjectTemplateManager.h"
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"

namespace tovi::kov2 {
IModule* createModule_Engine_WorldObjTemplBase();
} // namespace tovi::kov2

namespace halvo::test {

using namespace tovi::kov2;
using namespace tovi::kov2::world;

// A SimpleObject template whose objects are player objects, counting what it makes.
class ProbeTemplate : public SimpleObjectTemplate {
public:
    static constexpr uint32_t c_classId = 38099;

    IObject* createObject() override
    {
        ++created;
        return new PlayerObject(this);
    }
    IObjectTemplate* queryImplementation(uint32_t classId) override
    {
        return classId == c_classId ? this : SimpleObjectTemplate::queryImplementation(classId);
    }
    uint32_t getClassId() override { return c_classId; }

    int created = 0;
};

// A template of the base class alone, living on the stack.
class BaseOnlyTemplate final : public ObjectTemplate {
public:
    int addRef() override { return ++refs; }
    int release() override { return --refs; }
    IBase* queryInterface(uint32_t iid) override
    {
        return iid == IBase::c_iid || iid == IObjectTemplate::c_iid ? static_cast<IObjectTemplate*>(this) : nullptr;
    }
    IObject* createObject() override { return nullptr; }

    int refs = 1;
};

class ProbeTemplateModule : public Module {
public:
    ProbeTemplateModule() : Module("TestProbeTemplate") {}
    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(ProbeTemplate::c_classId, "test.ProbeTemplate", createClassInstance<ProbeTemplate>);
    }
};

class TemplateTestWorld {
public:
    // Further modules (the world takes their references) are registered and
    // initialised after the template module; cullers default to recording ones.
    explicit TemplateTestWorld(std::vector<IModule*> extraModules = {}, IModule* cullers = nullptr)
        : m_saved(classManager)
    {
        clearMakers();
        classManager = m_registry;
        // The core module only for its pool classes: its init would set up the process's allocator.
        m_registry->registerModule(m_core);
        // A given culler module registers after the stand-in so that its classes win.
        std::vector<IModule*> modules = {createModule_Engine_World(),
                                         new WorldObjectModuleStandIn(cullers != nullptr ? Cullers::None
                                                                                         : Cullers::Recording),
                                         createModule_Engine_WorldObjTemplBase(), new ProbeTemplateModule()};
        if (cullers != nullptr)
            modules.push_back(cullers);
        modules.insert(modules.end(), extraModules.begin(), extraModules.end());
        for (IModule* module : modules) {
            m_registry->registerModule(module);
            m_modules.push_back(module);
        }
        m_registry->createSingletons();
        for (IModule* module : m_modules)
            module->init();
        objectTemplateManager->registerTemplateClass(ProbeTemplate::c_classId, "Probe");
    }

    ~TemplateTestWorld()
    {
        // The game's unload: the objects, then the templates they were made from.
        if (objectManager != nullptr)
            objectManager->clearWorld();
        if (objectTemplateManager != nullptr)
            objectTemplateManager->removeAllTemplates();
        for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
            (*it)->shutdown();
            (*it)->release();
        }
        m_core->release();
        classManager = m_saved;
        m_registry->release();
        clearMakers();
    }

    TemplateTestWorld(const TemplateTestWorld&) = delete;
    TemplateTestWorld& operator=(const TemplateTestWorld&) = delete;

    static SimpleObjectTemplate* simple(const std::string& name)
    {
        return dynamic_cast<SimpleObjectTemplate*>(objectTemplateManager->createTemplateByClassName("SimpleObject", name));
    }
    static ProbeTemplate* probe(const std::string& name)
    {
        return dynamic_cast<ProbeTemplate*>(objectTemplateManager->createTemplate(ProbeTemplate::c_classId, name));
    }

    // The console lines the template writes.
    static std::string saved(IObjectTemplate* objectTemplate)
    {
        auto* saver = static_cast<ObjectSaver*>(objectTemplate->queryInterface(ObjectSaver::c_iid));
        RefPtr<MemStream> stream(new MemStream());
        if (!saver->save(static_cast<IMemStream*>(stream.get())))
            return "save failed";
        return std::string(reinterpret_cast<const char*>(stream->getBuffer()), stream->getSize());
    }

    // One line in the main console with full rights; the result or error text.
    static std::string run(const std::string& line, LineOutcome* outcome = nullptr)
    {
        std::string result;
        LineOutcome o = io::mainConsole->executeLine(line, result, c_totalAccess);
        if (outcome != nullptr)
            *outcome = o;
        return result;
    }

private:
    static void clearMakers()
    {
        setTemplatePhysics(nullptr);
        setArmorMaker(nullptr);
        setSoundScriptLoader(nullptr);
        setSoundObjectMaker(nullptr);
    }

    IClassManager* m_saved;
    ClassManager* m_registry = new ClassManager();
    IModule* m_core = createModule_Engine_Core();
    std::vector<IModule*> m_modules;
};

// TemplateTestWorld::run for the tests that run many lines.
inline std::string run(const std::string& line, LineOutcome* outcome = nullptr)
{
    return TemplateTestWorld::run(line, outcome);
}

} // namespace halvo::test
