/*
 * A small world for tests: a registry of its own with the pool classes, the
 * world and world object modules and, unless told otherwise, recording
 * cullers under the culler class ids; the singletons created and both
 * modules initialised. Stand-ins: a template, a geometry and the cullers.
 */
#pragma once

#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ICuller.h"
#include "Engine/WorldObject/PlayerObject.h"

namespace tovi::kov2 {
IModule* createModule_Engine_Core();
IModule* createModule_Engine_World();
IModule* createModule_Engine_WorldObject();
} // namespace tovi::kov2

namespace halvo::test {

using namespace tovi::kov2;
using namespace tovi::kov2::world;

// Calls of every recording culler, in order: "<culler> <operation> [id]".
inline std::vector<std::string>& cullerCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Names itself after the manager's creation order of its four cullers.
class RecordingCuller : public RefCounted<ICuller> {
public:
    RecordingCuller()
    {
        static const char* const names[] = {"dynamic", "static", "noCollision", "dynamicNoCollision"};
        static int created = 0;
        m_name = names[created++ % 4];
        live().push_back(this);
    }
    ~RecordingCuller() override { std::erase(live(), this); }

    // The culler of that name the manager made last.
    static RecordingCuller* named(const std::string& name)
    {
        for (auto it = live().rbegin(); it != live().rend(); ++it)
            if ((*it)->m_name == name)
                return *it;
        return nullptr;
    }

    uint32_t getClassId() override { return 0; }
    CullerId addObject(const Vec3&, float, IObject*) override { return log("addObject"), 1; }
    void init(const Vec3& center, float hint, float minNodeRadius, float radius) override
    {
        log("init");
        initCenter = center;
        initSizes = Vec3(hint, minNodeRadius, radius);
    }
    void removeObject(CullerId id) override { log("removeObject " + std::to_string(id)); }
    CullerId updateObject(CullerId, const Vec3&, float) override { return log("updateObject"), c_cullerIdUnchanged; }
    void balanceTree() override { log("balanceTree"); }
    void clear() override { log("clear"); }
    void getAllObjects(ObjectList&) override {}
    void getObjectsInFrustum(const Frustum&, ObjectList&, ObjectList&, ObjectFlagFilter*) override {}
    void getObjectsInSphere(const Vec3&, float, ObjectList& out, ObjectFlagFilter*) override
    {
        out.insert(out.end(), sphereResult.begin(), sphereResult.end());
    }
    void getObjectsAlongSegment(const Vec3&, const Vec3&, std::vector<ObjectDistance>&) override {}
    void beginQuery() override { log("beginQuery"); }
    void getObjectsInSphereKeepStamp(const Vec3& c, float r, ObjectList& out, ObjectFlagFilter* f) override
    {
        getObjectsInSphere(c, r, out, f);
    }

    ObjectList sphereResult;
    Vec3 initCenter;
    Vec3 initSizes; // hint, minimum node radius, radius

private:
    static std::vector<RecordingCuller*>& live()
    {
        static std::vector<RecordingCuller*> cullers;
        return cullers;
    }
    void log(const std::string& call) { cullerCalls().push_back(m_name + " " + call); }
    std::string m_name;
};

class CullerModule : public Module {
public:
    CullerModule() : Module("TestCullers") {}
    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(c_classIdQuadTreeCuller, "test.QuadTreeCuller", createClassInstance<RecordingCuller>);
        classes.emplace_back(c_classIdBinTreeCuller, "test.BinTreeCuller", createClassInstance<RecordingCuller>);
    }
};

// A template of the given name and class id whose objects are player objects.
class TestTemplate : public RefCounted<IObjectTemplate> {
public:
    explicit TestTemplate(std::string name, uint32_t classId = 38014) : m_name(std::move(name)), m_classId(classId) {}

    uint32_t getClassId() override { return m_classId; }
    void setName(const std::string& name) override { m_name = name; }
    const std::string& getName() const override { return m_name; }
    void setId(int32_t id) override { m_id = id; }
    int32_t getId() override { return m_id; }
    uint32_t getFlags() override { return flags; }
    void setFlags(uint32_t set, uint32_t clear) override { flags = (flags | set) & ~clear; }
    IObjectTemplate* queryImplementation(uint32_t classId) override { return classId == m_classId ? this : nullptr; }
    IObject* createObject() override { return new PlayerObject(this); }
    void setComponent(int32_t, IBase*) override {}
    IBase* getComponent(int32_t, uint32_t) override { return nullptr; }
    void precache() override {}
    void setCullRadiusScale(float) override {}
    float getCullRadiusScale() override { return 1.0f; }
    void setNetworkableInfo(const std::string&) override {}
    const std::string& getNetworkableInfo() override { return m_name; }

    uint32_t flags = 0;

private:
    std::string m_name;
    uint32_t m_classId;
    int32_t m_id = 0;
};

// The operations of a geometry that tests never draw; the geometry answers
// IGeometryInstance and the further interfaces given.
template <class... Interfaces>
class UndrawnGeometry : public RefCounted<geom::IGeometryInstance, Interfaces...> {
public:
    // As an object takes it; the creation reference stays the caller's.
    IBase* asComponent() { return static_cast<geom::IGeometryInstance*>(this); }

    void render(rend::RenderView*, geom::IDrawContext*) override {}
    int32_t getRenderType() override { return 1; }
    bool acceptsContext(geom::IDrawContext*) override { return true; }
    geom::IGeometryTemplate* getTemplate() override { return nullptr; }
    void setFrozen(int32_t) override {}
    void fadeBrightness(float, float) override {}
    void reload() override {}
    void setAlpha(uint8_t) override {}
    uint8_t getAlpha() override { return 255; }
    void loadLightmap() override {}
    void unloadLightmap() override {}
};

// A geometry with a radius and a box that saves one line and takes priorities.
class TestGeometry : public UndrawnGeometry<ObjectSaver, geom::IGeometryPriority> {
public:
    explicit TestGeometry(float r = 1.0f) : radius(r) {}

    const BoundingBox* getBoundingBox() override { return &box; }
    float getRadius() override { return radius; }
    void setTransform(const Mat4* matrix) override { transform = *matrix; }
    bool save(IStream* stream) override
    {
        const char line[] = "Geometry.line\n";
        return stream->write(line, sizeof(line) - 1) == sizeof(line) - 1;
    }
    void setPriority(float priority) override { priorities.push_back(priority); }

    float radius;
    BoundingBox box;
    Mat4 transform;
    std::vector<float> priorities;
};

// A new geometry of the radius, attached to the object, which holds the only reference.
inline TestGeometry* attachGeometry(IObject* object, float radius = 1.0f)
{
    auto* geometry = new TestGeometry(radius);
    object->setComponent(c_iidGeometry, geometry->asComponent());
    geometry->release();
    return geometry;
}

class TestWorld {
public:
    // Further modules (the world takes their references) are registered
    // after the world modules, initialised after them and shut down first.
    explicit TestWorld(bool withCullers = true, std::vector<IModule*> extraModules = {})
        : m_saved(classManager), m_world(createModule_Engine_World()), m_worldObject(createModule_Engine_WorldObject()),
          m_extraModules(std::move(extraModules))
    {
        cullerCalls().clear();
        classManager = m_registry;
        IModule* core = createModule_Engine_Core();
        m_registry->registerModule(core);
        core->release();
        m_registry->registerModule(m_world);
        m_registry->registerModule(m_worldObject);
        if (withCullers) {
            IModule* cullers = new CullerModule();
            m_registry->registerModule(cullers);
            cullers->release();
        }
        for (IModule* module : m_extraModules)
            m_registry->registerModule(module);
        m_registry->createSingletons();
        m_world->init();
        m_worldObject->init();
        for (IModule* module : m_extraModules)
            module->init();
    }

    ~TestWorld()
    {
        for (auto it = m_extraModules.rbegin(); it != m_extraModules.rend(); ++it)
            (*it)->shutdown();
        m_worldObject->shutdown();
        m_world->shutdown();
        m_worldObject->release();
        m_world->release();
        for (IModule* module : m_extraModules)
            module->release();
        classManager = m_saved;
        m_registry->release();
    }

    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    IModule* worldObjectModule() { return m_worldObject; }

    // A new object of the class, as the registry makes it (null without memory).
    static IObject* create(uint32_t classId = PlayerObject::c_classId)
    {
        return static_cast<IObject*>(classManager->createInstance(classId, IObject::c_iid, nullptr));
    }

private:
    IClassManager* m_saved;
    ClassManager* m_registry = new ClassManager();
    IModule* m_world;
    IModule* m_worldObject;
    std::vector<IModule*> m_extraModules;
};

} // namespace halvo::test
