/*
 * The physics node manager (class 50241, singleton "PhysicsNodeManager"):
 * the list of the world's mobile nodes and their step once per physics
 * tick, most recently added first. Each node keeps its own list element, so
 * adding and removing take constant time; the list holds no references.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/World/IPhysicsNode.h"

namespace tovi::kov2::world {

struct PhysicsNodeListElement {
    IPhysicsNode* node = nullptr;
    PhysicsNodeListElement* previous = nullptr;
    PhysicsNodeListElement* next = nullptr;
};

class PhysicsNodeManager : public RefCounted<IPhysicsNodeManager> {
public:
    static constexpr uint32_t c_classId = c_classIdPhysicsNodeManager;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.PhysicsNodeManager.Basic";

    PhysicsNodeManager() = default;
    PhysicsNodeManager(const PhysicsNodeManager&) = delete;
    PhysicsNodeManager& operator=(const PhysicsNodeManager&) = delete;

    // A node already listed stays where it is.
    void addNode(IPhysicsNode* node) override;
    void removeNode(IPhysicsNode* node) override;
    void update(float dt, void* unused, IPhysicsNode* node) override;
    std::string& listProperties(std::string& out) override;

protected:
    ~PhysicsNodeManager() override;

private:
    PhysicsNodeListElement* m_first = nullptr;
};

} // namespace tovi::kov2::world
