// The physics and material globals and the component lookups that engine
// folders below the physics share.
#include "Engine/Core/ClassManager.h"
#include "Engine/World/IMaterialManager.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/World/IResponsePhysics.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2::world {

namespace {

constexpr float c_defaultGravity = -14.73f;

} // namespace

IMaterialManager* materialManager = nullptr;

IMaterialManager* createMaterialManager(uint32_t classId)
{
    if (IMaterialManager* old = materialManager) {
        materialManager = nullptr;
        old->release();
    }
    if (classManager != nullptr)
        materialManager =
            static_cast<IMaterialManager*>(classManager->createInstance(classId, IMaterialManager::c_iid, nullptr));
    return materialManager;
}

// Components are stored as the IBase of the interface they were asked for,
// which for these single-chain interfaces is the interface itself.
IPhysicsNode* physicsNodeOf(IObject* object)
{
    if (object == nullptr)
        return nullptr;
    return static_cast<IPhysicsNode*>(object->getComponent(c_iidPhysicsNode, c_iidPhysicsNode));
}

IResponsePhysics* responseOf(IObject* object)
{
    if (object == nullptr)
        return nullptr;
    return static_cast<IResponsePhysics*>(object->getComponent(c_iidResponsePhysics, c_iidResponsePhysics));
}

float worldGravity() { return physicsSystem != nullptr ? physicsSystem->getGravity() : c_defaultGravity; }

Vec3 worldWind()
{
    Vec3 wind;
    if (physicsSystem != nullptr)
        physicsSystem->getWind(wind);
    return wind;
}

} // namespace tovi::kov2::world
