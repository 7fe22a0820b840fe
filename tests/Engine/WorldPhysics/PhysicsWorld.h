/*
 * A small physics world for tests: the test world with the physics module
 * and either the world's own cullers over a 2048 x 2048 grid or a culler
 * that answers sphere queries by scanning the collidable grid; stand-ins for
 * what comes later: a box geometry (8 collision vertices and a box
 * collider), a material manager of one material and bodies built as
 * templates will build them. The flat terrain is FlatTerrain.h's.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../Geom/FlatTerrain.h"
#include "../World/TestWorld.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/World/IMaterialManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/World/IResponsePhysics.h"
#include "Engine/WorldPhysics/PointPhysicsNode.h"
#include "Engine/WorldPhysics/PointResponse.h"
#include "Engine/WorldPhysics/StaticPhysicsNode.h"
#include "Engine/WorldPhysics/StaticResponse.h"

namespace tovi::kov2 {
IModule* createModule_Engine_WorldPhysics();
}

namespace halvo::test {

using namespace tovi::kov2;
using namespace tovi::kov2::world;

constexpr float c_tick = 1.0f / 30.0f;

// An axis-aligned box in the object's frame: its corners are the collision
// vertices, its faces the collider (hit from outside only, as mesh faces are).
class BoxGeometry : public UndrawnGeometry<geom::ICollisionLods, geom::IVectorCollider> {
public:
    BoxGeometry(const Vec3& min, const Vec3& max) { setBox(min, max); }

    void setBox(const Vec3& min, const Vec3& max)
    {
        box.min = min;
        box.max = max;
        box.changed = true;
        vertices.clear();
        for (int i = 0; i < 8; ++i) {
            geom::BspVertex v;
            v.position = Vec3((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
            vertices.push_back(v);
        }
    }

    const BoundingBox* getBoundingBox() override { return &box; }
    float getRadius() override { return std::max(box.min.length(), box.max.length()); }
    void setTransform(const Mat4*) override {}

    void setCollisionLod(int32_t lod) override { selectedLod = lod; }
    int32_t getCollisionLod() override { return selectedLod; }
    int32_t getCollisionLodCount() override { return lodCount; }
    uint32_t getVertexCount() override { return static_cast<uint32_t>(vertices.size()); }
    const geom::BspVertex* getVertices() override { return vertices.empty() ? nullptr : vertices.data(); }
    uint32_t getFaceCount() override { return 0; }
    const geom::CollisionFace* getFaces() override { return nullptr; }

    bool collide(int32_t, const Mat4& world, const Vec3& start, const Vec3& direction, Vec3& normal, Vec3& position,
                 float&, float& penetration, float& distance, int32_t* material) override
    {
        if (material != nullptr && *material == 0 && faceMaterial == geom::c_materialSeeThrough)
            return false;
        Mat4 inverse;
        inverse.setInverseOrthonormal(world);
        Vec3 s = inverse.transformPoint(start);
        Vec3 d = inverse.transformVector(direction);
        Vec3 e = s + d;
        bool hit = false;
        float best = 1e9f;
        for (int axis = 0; axis < 3; ++axis) {
            for (int side = 0; side < 2; ++side) {
                float plane = side ? at(box.max, axis) : at(box.min, axis);
                float sign = side ? 1.0f : -1.0f;
                // In front of the face at the start, on or behind it at the end.
                float front = (at(s, axis) - plane) * sign;
                float back = (at(e, axis) - plane) * sign;
                if (!(front > 0.0f && back <= 0.0f))
                    continue;
                float t = front / (front - back);
                Vec3 p = s + d * t;
                if (!inside(p, axis))
                    continue;
                float value = (t - 1.0f) * d.length();
                if (value < best) {
                    best = value;
                    hit = true;
                    Vec3 n;
                    set(n, axis, sign);
                    normal = world.transformVector(n);
                    position = world.transformPoint(p);
                    penetration = back;
                }
            }
        }
        if (hit) {
            distance = best;
            if (material != nullptr)
                *material = faceMaterial;
        }
        return hit;
    }

    BoundingBox box;
    std::vector<geom::BspVertex> vertices;
    int32_t faceMaterial = 0;
    int32_t lodCount = 0;
    int32_t selectedLod = -1;

private:
    static float at(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
    static void set(Vec3& v, int axis, float value) { (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value; }
    bool inside(const Vec3& p, int axis) const
    {
        for (int other = 0; other < 3; ++other)
            if (other != axis && (at(p, other) < at(box.min, other) || at(p, other) > at(box.max, other)))
                return false;
        return true;
    }
};

// One material for every id; installed as the material manager while it lives.
class OneMaterial : public RefCounted<IMaterialManager> {
public:
    OneMaterial(float friction, float elasticity, float resistance)
        : m_friction(friction), m_elasticity(elasticity), m_resistance(resistance)
    {
        m_saved = materialManager;
        materialManager = this;
    }
    ~OneMaterial() override { materialManager = m_saved; }

    void selectMaterial(uint32_t) override {}
    uint32_t getCurrentMaterialId() override { return 0; }
    Material* getCurrentMaterial() override { return nullptr; }
    Material* findMaterial(uint32_t) override { return nullptr; }
    void setSecondDefault(float) override {}
    float getSecondDefault() override { return 0.0f; }
    void setDefaultDamageMod(float) override {}
    float getDefaultDamageMod() override { return 0.0f; }
    void setCurrentAttGroup(uint32_t) override {}
    uint32_t getCurrentAttGroup() override { return c_materialNone; }
    void setCurrentDefGroup(uint32_t) override {}
    uint32_t getCurrentDefGroup() override { return c_materialNone; }
    MaterialCell* getCurrentCell() override { return nullptr; }
    MaterialCell* getOrCreateCell(uint32_t, uint32_t) override { return nullptr; }
    MaterialCell* findCurrentCell() override { return nullptr; }
    MaterialCell* findCell(uint32_t, uint32_t) override { return nullptr; }
    float getDamageMod(uint32_t, uint32_t) override { return 0.0f; }
    IObjectTemplate* getEffectTemplate(uint32_t, uint32_t, float) override { return nullptr; }
    float getMaterialDamage(uint32_t) override { return 0.0f; }
    float getMaterialFriction(uint32_t) override { return m_friction; }
    float getMaterialElasticity(uint32_t) override { return m_elasticity; }
    float getMaterialResistance(uint32_t) override { return m_resistance; }
    void setCellWithEffect(uint32_t, float, const std::string&) override {}
    void setCell(uint32_t, float) override {}
    void unused() override {}
    void dumpMaterialList() override {}

private:
    float m_friction;
    float m_elasticity;
    float m_resistance;
    IMaterialManager* m_saved;
};

// Answers sphere queries with every collidable root object of the grid whose
// bounding sphere meets the sphere.
class ScanningCuller : public RefCounted<ICuller> {
public:
    uint32_t getClassId() override { return c_classIdQuadTreeCuller; }
    CullerId addObject(const Vec3&, float, IObject*) override { return 0; }
    void init(const Vec3&, float, float, float) override {}
    void removeObject(CullerId) override {}
    CullerId updateObject(CullerId, const Vec3&, float) override { return c_cullerIdUnchanged; }
    void balanceTree() override {}
    void clear() override {}
    void getAllObjects(ObjectList&) override {}
    void getObjectsInFrustum(const Frustum&, ObjectList&, ObjectList&, ObjectFlagFilter*) override {}
    void getObjectsInSphere(const Vec3& center, float radius, ObjectList& objects, ObjectFlagFilter* filter) override
    {
        ++sphereQueries();
        for (auto& [id, object] : objectManager->getCollidableObjects()) {
            float reach = radius + object->getBoundingRadius();
            if ((filter == nullptr || filter->accept(object)) &&
                distanceSquared(center, object->getAbsolutePosition()) <= reach * reach)
                objects.push_back(object);
        }
    }
    void getObjectsAlongSegment(const Vec3&, const Vec3&, std::vector<ObjectDistance>&) override {}
    void beginQuery() override {}
    void getObjectsInSphereKeepStamp(const Vec3& c, float r, ObjectList& out, ObjectFlagFilter* f) override
    {
        getObjectsInSphere(c, r, out, f);
    }

    static int& sphereQueries()
    {
        static int count = 0;
        return count;
    }
};

class ScanningCullerModule : public Module {
public:
    ScanningCullerModule() : Module("TestScanningCuller") {}
    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(c_classIdQuadTreeCuller, "test.ScanningCuller", createClassInstance<ScanningCuller>);
    }
};

// An object that keeps every contact reported to it.
struct ReportedHit {
    IObject* other;
    Vec3 velocity;
    Vec3 normal;
    Vec3 relativePosition;
    int32_t ownMaterial;
    int32_t otherMaterial;
};

class HitRecorder : public PlayerObject {
public:
    using PlayerObject::PlayerObject;
    bool handleCollision(IObject* other, const Vec3* velocity, const Vec3* normal, const Vec3* relativePosition,
                         int32_t ownMaterial, int32_t otherMaterial) override
    {
        hits.push_back({other, *velocity, *normal, *relativePosition, ownMaterial, otherMaterial});
        return true;
    }
    std::vector<ReportedHit> hits;

protected:
    ~HitRecorder() override = default;
};

class HitRecorderTemplate : public TestTemplate {
public:
    using TestTemplate::TestTemplate;
    IObject* createObject() override { return new HitRecorder(this); }
};

enum class BodyKind { Rigid, Point, Static };

class PhysicsWorld {
public:
    // With real cullers the grid lies over (0, 0) - (2048, 2048); without,
    // the scanning culler answers.
    explicit PhysicsWorld(bool realCullers = false)
        : m_world(realCullers ? Cullers::Real : Cullers::None, modules(realCullers))
    {
        if (realCullers)
            objectManager->initGrid(Vec2(0.0f, 0.0f), Vec2(2048.0f, 2048.0f), 0, Vec3());
    }

    ~PhysicsWorld()
    {
        // Managers hold no references: take every body out before the world goes.
        for (IObject* body : m_bodies) {
            if (physicsNodeManager != nullptr)
                physicsNodeManager->removeNode(physicsNodeOf(body));
            if (responsePhysicsManager != nullptr)
                responsePhysicsManager->removeObject(body);
        }
        halvo::test::setTestTerrain(nullptr);
    }

    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Takes a body out of the managers and the world's list, as before it is freed.
    void forget(IObject* body)
    {
        if (physicsNodeManager != nullptr)
            physicsNodeManager->removeNode(physicsNodeOf(body));
        if (responsePhysicsManager != nullptr)
            responsePhysicsManager->removeObject(body);
        std::erase(m_bodies, body);
    }

    // A template of the class; the world keeps it.
    TestTemplate* makeTemplate(const std::string& name, uint32_t classId = 38014)
    {
        return keep(new TestTemplate(name, classId));
    }
    // A template whose objects are hit recorders.
    TestTemplate* makeRecorderTemplate(const std::string& name, uint32_t classId = 38014)
    {
        return keep(new HitRecorderTemplate(name, classId));
    }

    // A collidable object in the grid with a box geometry from min to max,
    // the node and response of its kind, listed as a template lists them.
    IObject* createBody(BodyKind kind, const Vec3& position, const Vec3& min = Vec3(-0.5f, -0.5f, -0.5f),
                        const Vec3& max = Vec3(0.5f, 0.5f, 0.5f), IObjectTemplate* objectTemplate = nullptr)
    {
        if (objectTemplate == nullptr)
            objectTemplate = m_defaultTemplate != nullptr ? m_defaultTemplate : (m_defaultTemplate = makeTemplate("Crate"));
        IObject* object = objectTemplate->createObject();
        auto* geometry = new BoxGeometry(min, max);
        object->setComponent(c_iidGeometry, geometry->asComponent());
        geometry->release();
        IPhysicsNode* node = nullptr;
        IResponsePhysics* response = nullptr;
        switch (kind) {
        case BodyKind::Rigid:
            node = static_cast<IPhysicsNode*>(classManager->createInstance(50211, IPhysicsNode::c_iid, nullptr));
            response = static_cast<IResponsePhysics*>(classManager->createInstance(50221, IResponsePhysics::c_iid, nullptr));
            break;
        case BodyKind::Point:
            node = new PointPhysicsNode();
            response = new PointResponse();
            break;
        case BodyKind::Static:
            node = new StaticPhysicsNode();
            response = new StaticResponse();
            break;
        }
        node->setObject(object);
        object->setComponent(c_iidPhysicsNode, node);
        node->release();
        response->setObject(object);
        object->setComponent(c_iidResponsePhysics, response);
        response->release();
        physicsNodeManager->addNode(node);
        responsePhysicsManager->addObject(object);
        // As templates mark their mobile bodies.
        object->setFlags(kind == BodyKind::Static ? OFCollidable : OFCollidable | OFDynamic, 0);
        object->setAbsolutePosition(position);
        object->init();
        m_bodies.push_back(object);
        return object;
    }

    static BoxGeometry* boxOf(IObject* object)
    {
        return static_cast<BoxGeometry*>(
            static_cast<geom::IGeometryInstance*>(object->getComponent(c_iidGeometry, c_iidGeometry)));
    }

    // Flat ground; the world holds it as the live terrain.
    FlatTerrain* setFlatTerrain(float height, int32_t material, float water)
    {
        auto* terrain = new FlatTerrain(height, material, water);
        halvo::test::setTestTerrain(terrain);
        return terrain;
    }

    // One world tick as the game runs it: objects, nodes, then the collision
    // pass with the cullers brought up to date before it.
    static void tick(float dt = c_tick)
    {
        objectManager->updateGroup(dt, 0, 3);
        physicsNodeManager->update(dt, nullptr, nullptr);
        responsePhysicsManager->requestNewQuery();
        objectManager->updateCullers();
        responsePhysicsManager->newCheckRound();
        responsePhysicsManager->update(dt, nullptr);
    }

private:
    static std::vector<IModule*> modules(bool realCullers)
    {
        std::vector<IModule*> list{createModule_Engine_WorldPhysics()};
        if (!realCullers)
            list.push_back(new ScanningCullerModule());
        return list;
    }

    struct TemplateHolder {
        explicit TemplateHolder(TestTemplate* created) : object(created) {}
        ~TemplateHolder() { object->release(); }
        TemplateHolder(const TemplateHolder&) = delete;
        TemplateHolder& operator=(const TemplateHolder&) = delete;
        TestTemplate* object;
    };

    TestTemplate* keep(TestTemplate* created)
    {
        m_templates.push_back(std::make_unique<TemplateHolder>(created));
        return created;
    }

    // Templates outlive the world's objects.
    std::vector<std::unique_ptr<TemplateHolder>> m_templates;
    TestWorld m_world;
    std::vector<IObject*> m_bodies;
    TestTemplate* m_defaultTemplate = nullptr;
};

// The lowest y of the box's corners in the world.
inline float lowestCorner(IObject* object)
{
    BoxGeometry* box = PhysicsWorld::boxOf(object);
    float lowest = 1e30f;
    for (const geom::BspVertex& v : box->vertices)
        lowest = std::min(lowest, object->getAbsoluteMatrix().transformPoint(v.position).y);
    return lowest;
}

} // namespace halvo::test
