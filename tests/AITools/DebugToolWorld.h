/*
 * What the AI's debug tools look at in a test: the object manager with its
 * templates, flat ground at height 0, and a host player whose camera is a
 * plain object a test places and turns; and the font that records the
 * lines drawn with it.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "../Engine/Geom/FlatTerrain.h"
#include "../Engine/World/TestPlayers.h"
#include "../Engine/WorldObjTemplBase/TemplateTestWorld.h"
#include "../AI/RecordingFont.h"
#include "Engine/Io/Input.h"
#include "Engine/Math/Mat4.h"
#include "Engine/World/ICamera.h"
#include "Engine/WorldObject/ICuller.h"

namespace halvo::test {

// The components of a unit vector at 45 degrees between two axes.
constexpr float c_diagonal = 0.70710678f;

// A camera that answers for the object it looks through.
class StandInCamera final : public world::ICamera {
public:
    int addRef() override { return 1; }
    int release() override { return 1; }
    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == world::IObject::c_iid)
            return object;
        return iid == IBase::c_iid || iid == world::ICamera::c_iid ? this : nullptr;
    }
    bool computeCameraMatrix(float, Mat4& out) override
    {
        out = object->getAbsoluteMatrix();
        return true;
    }
    bool setViewMode(int32_t, int32_t, int32_t) override { return false; }
    int32_t getViewMode() override { return 0; }
    bool getUseHudOffset() override { return false; }
    void setUseHudOffset(bool) override {}
    bool getUserFlag() override { return false; }
    void setUserFlag(bool) override {}
    int32_t getCameraId() override { return 0; }
    bool restorePreviousViewMode() override { return false; }
    void setTargetObjectId(int32_t) override {}
    int32_t getTargetObjectId() override { return 0; }
    void setExternMatrix(const Mat4&) override {}
    const Mat4* getExternMatrix() override { return nullptr; }
    bool getToggleMouseLook() override { return false; }
    void setDriverAnimationValue(int32_t) override {}
    void updateZoom(rend::IRenderView*) override {}
    void showExternalView(const Mat4&, float) override {}

    world::IObject* object = nullptr;
};

// A culler that lists the objects entered into it: segment queries give
// each with its distance along the segment, frustum queries those whose
// sphere the frustum holds.
class ListingCuller final : public RefCounted<world::ICuller> {
public:
    uint32_t getClassId() override { return c_classIdQuadTreeCuller; }
    CullerId addObject(const Vec3&, float, IObject* object) override
    {
        m_entries[++m_next] = object;
        return m_next;
    }
    void init(const Vec3&, float, float, float) override {}
    void removeObject(CullerId id) override { m_entries.erase(id); }
    CullerId updateObject(CullerId, const Vec3&, float) override { return world::c_cullerIdUnchanged; }
    void balanceTree() override {}
    void clear() override { m_entries.clear(); }
    void getAllObjects(ObjectList& objects) override
    {
        for (const auto& entry : m_entries)
            objects.push_back(entry.second);
    }
    void getObjectsInFrustum(const Frustum& frustum, ObjectList& inside, ObjectList&, ObjectFlagFilter* filter) override
    {
        for (const auto& [id, object] : m_entries)
            if ((filter == nullptr || filter->accept(object)) &&
                frustum.isSphereInside(object->getAbsolutePosition(), object->getBoundingRadius()))
                inside.push_back(object);
    }
    void getObjectsInSphere(const Vec3&, float, ObjectList&, ObjectFlagFilter*) override {}
    void getObjectsAlongSegment(const Vec3& start, const Vec3& delta, std::vector<ObjectDistance>& objects) override
    {
        const float length = delta.length();
        for (const auto& [id, object] : m_entries)
            objects.push_back({length > 0.0f ? dot(object->getAbsolutePosition() - start, delta) / length : 0.0f,
                               object});
    }
    void beginQuery() override {}
    void getObjectsInSphereKeepStamp(const Vec3&, float, ObjectList&, ObjectFlagFilter*) override {}

private:
    std::map<CullerId, IObject*> m_entries;
    CullerId m_next = 0;
};

class ListingCullerModule final : public Module {
public:
    ListingCullerModule() : Module("TestListingCuller") {}
    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(c_classIdQuadTreeCuller, "test.ListingCuller", createClassInstance<ListingCuller>);
        classes.emplace_back(c_classIdBinTreeCuller, "test.ListingStaticCuller", createClassInstance<ListingCuller>);
    }
};

class DebugToolWorld {
public:
    DebugToolWorld() : m_world({}, new ListingCullerModule())
    {
        world::objectManager->initGrid(Vec2(0, 0), Vec2(2048, 2048), 0, Vec3());
        TemplateTestWorld::run("ObjectTemplate.create SimpleObject Eye");
        m_eye = world::objectTemplateManager->getTemplateByName("Eye")->createObject();
        camera.object = m_eye;
        m_players.manager.registerPlayerClass(50151, "Player");
        host = static_cast<StandInPlayer*>(m_players.manager.createPlayerByClassName("Player", "Host", -1));
        host->camera = &camera;
    }
    ~DebugToolWorld() { m_eye->release(); }
    DebugToolWorld(const DebugToolWorld&) = delete;
    DebugToolWorld& operator=(const DebugToolWorld&) = delete;

    // The host's camera at the eye, its third axis along forward (a unit
    // vector not straight up or down) and its second axis up.
    void look(const Vec3& eye, const Vec3& forward)
    {
        Vec3 right = tovi::kov2::cross(Vec3(0.0f, 1.0f, 0.0f), forward);
        right.normalize();
        Mat4 matrix = Mat4::identity();
        matrix.setRow(0, right);
        matrix.setRow(1, tovi::kov2::cross(forward, right));
        matrix.setRow(2, forward);
        matrix.setRow(3, eye);
        m_eye->setAbsoluteMatrix(matrix);
    }

    // A player input with the fire button down or up.
    io::PlayerInput& fire(bool down)
    {
        playerInput.setInputBit(io::PIFire, true);
        playerInput.setInput(io::PIFire, down);
        return playerInput;
    }

    TemplateTestWorld m_world;
    LiveTerrain ground;
    InstalledPlayerManager m_players;
    StandInCamera camera;
    StandInPlayer* host = nullptr;
    io::PlayerInput playerInput;
    io::GameInput gameInput;

private:
    // Made by the fixture and released by its destructor: the fixture holds its reference.
    world::IObject* m_eye = nullptr;
};

} // namespace halvo::test
