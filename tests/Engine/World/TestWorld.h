/*
 * A small world for tests: a registry of its own with the pool classes, the
 * world and world object modules and, under the culler class ids, recording
 * cullers, the real ones or none; further modules a test names; the
 * singletons created and the modules initialised. Stand-ins: a template, a
 * geometry and the cullers.
 */
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Geom/PlainGeometryInstance.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ICuller.h"
#include "Engine/WorldObject/PlayerObject.h"
#include "Engine/WorldObject/WorldServices.h"

namespace tovi::kov2 {
IModule* createModule_Engine_Core();
IModule* createModule_Engine_World();
IModule* createModule_Engine_WorldObject();
} // namespace tovi::kov2

namespace halvo::test {

// One world tick: the game ticks 30 times a second.
inline constexpr float c_dt = 1.0f / 30.0f;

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

enum class Cullers { Recording, Real, None };

// The world object module with its cullers kept, left out or replaced by
// recording ones.
class WorldObjectModuleStandIn : public Module {
public:
    explicit WorldObjectModuleStandIn(Cullers cullers)
        : Module("WorldObject"), m_module(createModule_Engine_WorldObject()), m_cullers(cullers)
    {
    }
    ~WorldObjectModuleStandIn() override { m_module->release(); }

    IModule* module() { return m_module; }

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        std::vector<ClassInfo> own;
        m_module->getClasses(own);
        for (ClassInfo& info : own) {
            bool culler = info.classId == c_classIdQuadTreeCuller || info.classId == c_classIdBinTreeCuller;
            if (!culler || m_cullers == Cullers::Real)
                classes.push_back(std::move(info));
        }
        if (m_cullers == Cullers::Recording) {
            classes.emplace_back(c_classIdQuadTreeCuller, "test.QuadTreeCuller", createClassInstance<RecordingCuller>);
            classes.emplace_back(c_classIdBinTreeCuller, "test.BinTreeCuller", createClassInstance<RecordingCuller>);
        }
    }
    void getSingletons(std::vector<SingletonInfo>& singletons) override { m_module->getSingletons(singletons); }
    bool init() override { return m_module->init(); }
    bool shutdown() override { return m_module->shutdown(); }

private:
    IModule* m_module;
    Cullers m_cullers;
};

// A template of the given name and class id whose objects are player
// objects; as an effect bundle template it answers its cull distance.
class TestTemplate : public RefCounted<IObjectTemplate, IEffectBundleCulling> {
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
    void setCullRadiusScale(float scale) override { cullRadiusScale = scale; }
    float getCullRadiusScale() override { return cullRadiusScale; }
    void setNetworkableInfo(const std::string&) override {}
    const std::string& getNetworkableInfo() override { return m_name; }
    float getCullDistance() override { return cullDistance; }

    uint32_t flags = 0;
    float cullRadiusScale = 1.0f;
    float cullDistance = 501.0f;

private:
    std::string m_name;
    uint32_t m_classId;
    int32_t m_id = 0;
};

// Labels of the geometries drawn, in drawing order.
inline std::vector<std::string>& drawnGeometries()
{
    static std::vector<std::string> drawn;
    return drawn;
}

// The operations of a geometry that tests never draw; the geometry answers
// IGeometryInstance and the further interfaces given.
template <class... Interfaces>
class UndrawnGeometry : public RefCounted<geom::PlainGeometryInstance, Interfaces...> {
public:
    // As an object takes it; the creation reference stays the caller's.
    IBase* asComponent() { return static_cast<geom::IGeometryInstance*>(this); }

    void render(rend::IRenderView*, geom::IDrawContext*) override {}
    int32_t getRenderType() override { return 1; }
    bool acceptsContext(geom::IDrawContext*) override { return true; }
    geom::IGeometryTemplate* getTemplate() override { return nullptr; }
};

// A geometry with a radius and a box that saves one line, takes priorities,
// records what it is handed and, when given a solid radius, answers a
// collider: a sphere of that radius about its object's position, with
// collision levels of detail.
class TestGeometry : public UndrawnGeometry<ObjectSaver, geom::IGeometryPriority, geom::IVectorCollider,
                                            geom::ICollisionLods> {
public:
    explicit TestGeometry(float r = 1.0f) : radius(r) {}

    IBase* queryInterface(uint32_t iid) override
    {
        bool collider = iid == geom::IVectorCollider::c_iid || iid == geom::ICollisionLods::c_iid;
        if (collider && solidRadius < 0.0f)
            return nullptr;
        if (iid == geom::c_iidStandardMeshInstance)
            return standardMesh ? asComponent() : nullptr;
        return UndrawnGeometry::queryInterface(iid);
    }

    void render(rend::IRenderView* view, geom::IDrawContext* context) override
    {
        drawnGeometries().push_back(label);
        drawnWith = view;
        drawnInto = context;
    }
    int32_t getRenderType() override { return sortMode; }
    const BoundingBox* getBoundingBox() override { return &box; }
    float getRadius() override { return radius; }
    void setTransform(const Mat4* matrix) override { transform = *matrix; }
    void fadeBrightness(float target, float time) override { brightness.emplace_back(target, time); }
    bool save(IStream* stream) override
    {
        const char line[] = "Geometry.line\n";
        return stream->write(line, sizeof(line) - 1) == sizeof(line) - 1;
    }
    void setPriority(float priority) override { priorities.push_back(priority); }

    struct Test {
        Vec3 start;
        Vec3 direction;
        int32_t level;
    };
    bool collide(int32_t, const Mat4& world, const Vec3& start, const Vec3& direction, Vec3& normal,
                 Vec3& position, float&, float&, float& distance, int32_t*) override
    {
        tests.push_back({start, direction, level});
        if (!hits)
            return false;
        // Entry of the segment into the solid sphere.
        Vec3 centre = world.getTranslation();
        Vec3 offset = start - centre;
        float a = direction.lengthSquared();
        float b = dot(offset, direction);
        float c = offset.lengthSquared() - solidRadius * solidRadius;
        float inside = b * b - a * c;
        if (a == 0.0f || inside < 0.0f)
            return false;
        float t = (-b - std::sqrt(inside)) / a;
        if (t < 0.0f || t > 1.0f)
            return false;
        position = start + direction * t;
        normal = position - centre;
        normal.normalize();
        distance = (t - 1.0f) * std::sqrt(a);
        return true;
    }
    void setCollisionLod(int32_t lod) override { level = lod; }
    int32_t getCollisionLod() override { return level; }
    int32_t getCollisionLodCount() override { return levels; }
    uint32_t getVertexCount() override { return 0; }
    const geom::BspVertex* getVertices() override { return nullptr; }
    uint32_t getFaceCount() override { return 0; }
    const geom::CollisionFace* getFaces() override { return nullptr; }

    float radius;
    // Negative: no collider.
    float solidRadius = -1.0f;
    // False: the collider records its tests and never hits.
    bool hits = true;
    int32_t levels = 0;
    int32_t level = 0;
    int32_t sortMode = 1;
    bool standardMesh = false;
    std::string label;
    BoundingBox box;
    Mat4 transform;
    std::vector<float> priorities;
    std::vector<std::pair<float, float>> brightness;
    std::vector<Test> tests;
    rend::IRenderView* drawnWith = nullptr;
    geom::IDrawContext* drawnInto = nullptr;
};

// A new geometry of the radius, attached to the object, which holds the only reference.
inline TestGeometry* attachGeometry(IObject* object, float radius = 1.0f)
{
    auto* geometry = new TestGeometry(radius);
    object->setComponent(c_iidGeometry, geometry->asComponent());
    geometry->release();
    return geometry;
}

struct Placed {
    IObject* object;
    TestGeometry* geometry;
};

// A new root object with a geometry of the radius, the flags set (OFInGrid
// last), then moved to the position (which queues a static object for the
// culler update).
inline Placed placeObject(const Vec3& position, float radius = 1.0f, uint32_t flags = OFInGrid | OFCollidable | OFVisible)
{
    auto* object = static_cast<IObject*>(classManager->createInstance(PlayerObject::c_classId, IObject::c_iid, nullptr));
    TestGeometry* geometry = attachGeometry(object, radius);
    // The grid files an object by the flags it has when it enters.
    object->setFlags(flags & ~OFInGrid, 0);
    object->setFlags(flags & OFInGrid, 0);
    object->setAbsolutePosition(position);
    return {object, geometry};
}

// The frustum of a camera at the eye looking along +z: 60 degrees, aspect 0.75.
inline Frustum viewFrom(const Vec3& eye, float farDistance = 1000.0f)
{
    Mat4 camera;
    camera.setIdentity();
    camera.setRow(3, eye);
    Frustum frustum;
    frustum.setPerspective(60.0f * 3.14159265f / 180.0f, 0.75f, 0.1f, farDistance);
    frustum.transform(camera);
    return frustum;
}

// A 2048 x 2048 level and, as the "RenderView" singleton, a view (far
// 1000, 60 degrees) at the eye looking along +z; for a TestWorld's lifetime.
class ViewedLevel {
public:
    explicit ViewedLevel(const Vec3& eye)
    {
        objectManager->initGrid(Vec2(0, 0), Vec2(2048, 2048), 0, Vec3());
        Mat4 camera;
        camera.setIdentity();
        camera.setRow(3, eye);
        view->setCameraMatrix(camera);
        rend::renderView = view;
    }
    ~ViewedLevel()
    {
        rend::renderView = nullptr;
        view->release();
    }
    ViewedLevel(const ViewedLevel&) = delete;
    ViewedLevel& operator=(const ViewedLevel&) = delete;

    rend::RenderView* view = new rend::RenderView();
};

class TestWorld {
public:
    // Further modules (the world takes their references) are registered
    // after the world modules, initialised after them and shut down first.
    explicit TestWorld(Cullers cullers = Cullers::Recording, std::vector<IModule*> extraModules = {})
        : m_saved(classManager), m_world(createModule_Engine_World()), m_extraModules(std::move(extraModules))
    {
        cullerCalls().clear();
        classManager = m_registry;
        IModule* core = createModule_Engine_Core();
        m_registry->registerModule(core);
        core->release();
        m_registry->registerModule(m_world);
        auto* standIn = new WorldObjectModuleStandIn(cullers);
        m_worldObject = standIn->module();
        m_worldObject->addRef();
        m_registry->registerModule(standIn);
        standIn->release();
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
    IModule* m_worldObject = nullptr;
    std::vector<IModule*> m_extraModules;
};

} // namespace halvo::test
