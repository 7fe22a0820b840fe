/*
 * The ToolObject tests' world: the template test world with the ToolObject
 * module, a temporary working folder with the file manager over it, and a
 * geometry stand-in that answers the scale, colour and collider interfaces
 * the editor uses (its collider is the plane y = groundY of its object's
 * frame).
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../WorldObjTemplBase/TemplateTestWorld.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Math/Mat4.h"
#include "Engine/ToolObject/ObjectTemplateAdm.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

namespace tovi::kov2 {
IModule* createModule_Engine_ToolObject();
IModule* createModule_Engine_WorldObjTemplLod();
} // namespace tovi::kov2

namespace halvo::test {

class EditableGeometry : public UndrawnGeometry<geom::IScalable, geom::IColorable, geom::IVectorCollider> {
public:
    explicit EditableGeometry(float r = 1.0f) : radius(r) {}

    const BoundingBox* getBoundingBox() override { return &box; }
    float getRadius() override { return radius; }
    void setTransform(const Mat4*) override {}
    void setScale(const Vec3& s) override { scale = s; }
    const Vec3& getScale() override { return scale; }
    void setColor(const Vec3& c) override { color = c; }
    const Vec3& getColor() override { return color; }
    bool collide(int32_t, const Mat4& world, const Vec3& start, const Vec3& direction, Vec3&, Vec3& position, float&,
                 float&, float&, int32_t*) override
    {
        if (!solid || direction.y == 0.0f)
            return false;
        float plane = world.getTranslation().y + groundY;
        float t = (plane - start.y) / direction.y;
        if (t < 0.0f || t > 1.0f)
            return false;
        position = start + direction * t;
        return true;
    }

    float radius;
    BoundingBox box;
    Vec3 scale{1.0f, 1.0f, 1.0f};
    Vec3 color{1.0f, 1.0f, 1.0f};
    bool solid = false;
    float groundY = 0.0f;
};

class AdminWorld {
public:
    // Extra modules register after the ToolObject module, as the program's
    // editor modules do.
    explicit AdminWorld(std::vector<IModule*> extraModules = {})
        : m_world(withToolObject(std::move(extraModules))), m_folder(m_dir.path())
    {
    }

    ObjectTemplateAdm& adm() { return objectTemplateAdm(); }
    const TempDir& dir() const { return m_dir; }
    std::string file(const std::string& name) const { return m_dir.readFile(name); }

    // An initialised, saveable object of the template at a position.
    static IObject* place(IObjectTemplate* objectTemplate, const Vec3& position, const std::string& name = "")
    {
        IObject* object = objectTemplate->createObject();
        object->setAbsolutePosition(position);
        if (!name.empty())
            object->setName(name);
        object->setFlags(OFSaveable, 0);
        object->init();
        return object;
    }

    // The object manager's camera, turned about y by the angle and standing at the position.
    static IObject* placeCamera(float yaw, const Vec3& position)
    {
        IObject* camera = objectManager->getCamera();
        Mat4 view;
        view.setIdentity();
        view.setRotationY(yaw);
        view.setRow(3, position);
        camera->setAbsoluteMatrix(view);
        return camera;
    }

    static std::string run(const std::string& line) { return TemplateTestWorld::run(line); }
    // The console lines an object or a template writes about itself.
    static std::string lines(IObjectTemplate* objectTemplate) { return TemplateTestWorld::saved(objectTemplate); }
    static std::string lines(IObject* thing)
    {
        auto* saver = static_cast<ObjectSaver*>(thing->queryInterface(ObjectSaver::c_iid));
        RefPtr<MemStream> stream(new MemStream());
        saver->save(static_cast<IMemStream*>(stream.get()));
        return std::string(reinterpret_cast<const char*>(stream->getBuffer()), stream->getSize());
    }

private:
    static std::vector<IModule*> withToolObject(std::vector<IModule*> extraModules)
    {
        std::vector<IModule*> modules = {createModule_Engine_ToolObject(), createModule_Engine_WorldObjTemplLod()};
        modules.insert(modules.end(), extraModules.begin(), extraModules.end());
        return modules;
    }

    TemplateTestWorld m_world;
    TempDir m_dir;
    WorkingFolder m_folder;
    DiskFileManager m_files;
};

} // namespace halvo::test
