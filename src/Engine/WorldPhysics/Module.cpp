#include "Engine/Core/IModule.h"
#include "Engine/Io/Console.h"
#include "Engine/WorldObject/Object.h"
#include "Engine/WorldPhysics/PhysicsNode.h"
#include "Engine/WorldPhysics/PhysicsNodeManager.h"
#include "Engine/WorldPhysics/PhysicsPools.h"
#include "Engine/WorldPhysics/PhysicsSystem.h"
#include "Engine/WorldPhysics/ResponsePhysics.h"
#include "Engine/WorldPhysics/ResponsePhysicsManager.h"

namespace tovi::kov2 {

namespace {

template <class T>
void addClass(std::vector<ClassInfo>& classes, ClassFactory factory)
{
    classes.emplace_back(T::c_classId, T::c_classIdentifier, factory);
}

// The grip flags scripts name; static friction is only written by name.
struct GripConstant {
    const char* name;
    int value;
};
constexpr GripConstant c_gripConstants[] = {
    {"c_PGFNoGrip", 0},          {"c_PGFContactGrip", 1}, {"c_PGFRollGrip", 2},        {"c_PGFEngineGrip", 4},
    {"c_PGFRollGripWhenOccupied", 8}, {"c_PGFDummyGrip", 32}, {"c_PGFEngineDummyGrip", 36},
};

// The physics module: the physics system, node and response classes and
// their managers, the pools of nodes and responses, the grip constants.
class WorldPhysicsModule : public Module {
public:
    WorldPhysicsModule() : Module("WorldPhysics") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        using namespace world;
        addClass<PhysicsSystem>(classes, createClassInstance<PhysicsSystem>);
        addClass<PhysicsNode>(classes, createObjectInstance<PhysicsNode>);
        addClass<PhysicsNodeManager>(classes, createClassInstance<PhysicsNodeManager>);
        addClass<ResponsePhysics>(classes, createObjectInstance<ResponsePhysics>);
        addClass<ResponsePhysicsManager>(classes, createClassInstance<ResponsePhysicsManager>);
    }

    bool init() override
    {
        world::createPhysicsPools();
        for (const GripConstant& constant : c_gripConstants)
            Console::defineConsoleConstant(constant.name, std::to_string(constant.value));
        return true;
    }

    // Nodes and responses outlive the module (objects release them later):
    // the pools stay.
    bool shutdown() override { return true; }
};

} // namespace

IModule* createModule_Engine_WorldPhysics() { return new WorldPhysicsModule(); }

} // namespace tovi::kov2
