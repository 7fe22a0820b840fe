/*
 * A world for the tests of bundles, cameras, entry and spawn points: the
 * template test world with the physics module (objects get physics nodes),
 * the material system (objects get armors) and a culler that answers sphere
 * queries, a flat terrain with water, and stand-ins for what the game brings
 * later:
 *   - StandInVehicle, a player object that answers IPlayerControlObject
 *     with an occupied flag and a field of view the test sets (template
 *     class "Vehicle");
 *   - objects that are no player objects (template class "Plain");
 *   - a player input record built from (input, value) pairs.
 * Templates are made by script lines, as the console makes them.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../WorldPhysics/PhysicsWorld.h"
#include "Engine/Io/Input.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "TemplateTestWorld.h"
#include "support/PlayerControlObjectStub.h"

namespace tovi::kov2 {
IModule* createModule_TWMaterialSystem();
}

namespace halvo::test {

// A vehicle position as the game will make it, reduced to what the engine asks.
class StandInVehicle final : public PlayerObject, public PlayerControlObjectStub {
public:
    using PlayerObject::PlayerObject;

    int addRef() override { return PlayerObject::addRef(); }
    int release() override { return PlayerObject::release(); }
    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == IPlayerControlObject::c_iid)
            return static_cast<IPlayerControlObject*>(this);
        return PlayerObject::queryInterface(iid);
    }

    bool isOccupied() override { return occupied; }
    const Vec3& getNameTagOffset() override { return cameraOffset; }
    const Vec3& getCameraOffset() override { return cameraOffset; }
    float getCameraDistanceFactor() override { return distanceFactor; }
    float getVehicleFov() override { return fov; }

    bool occupied = false;
    float fov = 0.0f;
    Vec3 cameraOffset;
    float distanceFactor = 1.0f;

protected:
    ~StandInVehicle() override = default;
};

// A SimpleObject template class whose objects are stand-in vehicles.
class VehicleTemplate final : public SimpleObjectTemplate {
public:
    static constexpr uint32_t c_classId = 38097;

    IObject* createObject() override { return new StandInVehicle(this); }
    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override
    {
        return classId == c_classId ? this : SimpleObjectTemplate::queryImplementation(classId);
    }
};

// A template class whose objects are plain childless objects.
class PlainTemplate final : public SimpleObjectTemplate {
public:
    static constexpr uint32_t c_classId = 38096;

    IObject* createObject() override { return new Object(this); }
    uint32_t getClassId() override { return c_classId; }
};

class PartTemplatesModule : public Module {
public:
    PartTemplatesModule() : Module("TestPartTemplates") {}
    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(VehicleTemplate::c_classId, "test.VehicleTemplate", createClassInstance<VehicleTemplate>);
        classes.emplace_back(PlainTemplate::c_classId, "test.PlainTemplate", createClassInstance<PlainTemplate>);
    }
};

class PartsTestWorld {
public:
    // Further modules (the world takes their references) join after the part templates.
    explicit PartsTestWorld(std::vector<IModule*> extraModules = {})
        : m_world(withPartModules(std::move(extraModules)), new ScanningCullerModule())
    {
        objectTemplateManager->registerTemplateClass(VehicleTemplate::c_classId, "Vehicle");
        objectTemplateManager->registerTemplateClass(PlainTemplate::c_classId, "Plain");
    }
    ~PartsTestWorld() { halvo::test::setTestTerrain(nullptr); }
    PartsTestWorld(const PartsTestWorld&) = delete;
    PartsTestWorld& operator=(const PartsTestWorld&) = delete;

    // Runs the lines in the console; each must succeed silently.
    static void script(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines) {
            LineOutcome outcome;
            std::string result = TemplateTestWorld::run(line, &outcome);
            EXPECT_NE(outcome, LOError) << line << ": " << result;
        }
    }

    // The template created by "ObjectTemplate.create <className> <name>",
    // then the lines run on it, as its class.
    template <class T>
    static T* make(const std::string& className, const std::string& name, const std::vector<std::string>& lines = {})
    {
        script({"ObjectTemplate.create " + className + " " + name});
        script(lines);
        return dynamic_cast<T*>(objectTemplateManager->getTemplateByName(name));
    }

    // A new object of the template, placed and initialised, as its class.
    template <class T = IObject>
    static T* place(IObjectTemplate* objectTemplate, const Vec3& position = Vec3())
    {
        IObject* object = objectTemplate->createObject();
        if (object == nullptr)
            return nullptr;
        object->setAbsolutePosition(position);
        object->init();
        return dynamic_cast<T*>(object);
    }

    static FlatTerrain* setFlatTerrain(float height, float water)
    {
        auto* terrain = new FlatTerrain(height, 0, water);
        halvo::test::setTestTerrain(terrain);
        return terrain;
    }

private:
    static std::vector<IModule*> withPartModules(std::vector<IModule*> extra)
    {
        std::vector<IModule*> modules{createModule_Engine_WorldPhysics(), createModule_TWMaterialSystem(),
                                      new PartTemplatesModule()};
        modules.insert(modules.end(), extra.begin(), extra.end());
        return modules;
    }

    TemplateTestWorld m_world;
};

// A player input record with the inputs set (and marked in use).
inline io::PlayerInput inputOf(const std::vector<std::pair<int, float>>& values)
{
    io::PlayerInput input;
    for (const auto& [index, value] : values) {
        input.setInputBit(static_cast<uint32_t>(index), true);
        input.setInput(index, value);
    }
    return input;
}

// Each component within the tolerance.
inline void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The lines of a text, without their line feeds.
inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t begin = 0; begin < text.size();) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

// The console text of a vector.
inline std::string text(const Vec3& v)
{
    std::string out;
    ConsoleType<Vec3>::format(out, v);
    return out;
}

} // namespace halvo::test
