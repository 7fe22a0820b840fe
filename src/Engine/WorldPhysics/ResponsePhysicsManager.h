/*
 * The collision pass (class 50271, singleton "ResponsePhysicsManager").
 * Rigid and point responses of root objects are listed here; each tick the
 * pass finds the candidates near every moving object through the object
 * manager's culler queries, decides which object's vertices are swept
 * against which object's faces and with what weight, runs the terrain and
 * water tests, and lets every response apply its corrections and friction.
 * Children are reached through their root's chain of collidable
 * descendants. Pairs are tested once per pass through the check id, and two
 * resting or static bodies never.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/World/IResponsePhysics.h"

namespace tovi::kov2::world {

class IObject;

// A list of responses linked through their own list links; a response is in
// at most one list, and only a member can be removed.
class ResponseList {
public:
    // Appends at the tail; refused for a response already in a list.
    void append(IResponsePhysics* response);
    void remove(IResponsePhysics* response);
    IResponsePhysics* first() const { return m_head; }
    IResponsePhysics* last() const { return m_tail; }

private:
    IResponsePhysics* m_head = nullptr;
    IResponsePhysics* m_tail = nullptr;
};

class ResponsePhysicsManager : public RefCounted<IResponsePhysicsManager> {
public:
    static constexpr uint32_t c_classId = c_classIdResponsePhysicsManager;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ResponsePhysicsManager.Basic";

    ResponsePhysicsManager() = default;

    void addObject(IObject* object) override;
    void removeObject(IObject* object) override;
    void update(float dt, IObject* object) override;
    void newCheckRound() override;
    void requestNewQuery() override { m_newQuery = true; }
    geom::IVectorCollider* getTerrainCollision() override;

    const ResponseList& rigidList() const { return m_rigid; }
    const ResponseList& pointList() const { return m_points; }
    // The program-wide id of the current pass.
    static int32_t getCheckId();
    // The object's sweep against the objects near it, without the terrain
    // and without handing the hit over (the sweep benchmark reads it).
    void testAgainstObjects(IObject* object, float dt);

protected:
    ~ResponsePhysicsManager() override = default;

private:
    // The list of the class of the object's response; null without one, and
    // with a message for an unknown class.
    ResponseList* listOf(IObject* object);
    void wholePass(float dt);
    // Tests a moving object against objects, then the terrain, unless its
    // node is disabled (or, with skipResting, asleep).
    void testMoving(IResponsePhysics* response, float dt, bool skipResting);
    void singleObjectPass(float dt, IObject* object);
    void testPointAgainstObjects(IObject* object, IResponsePhysics* response, uint32_t groups, float dt);
    void testBodyAgainstObjects(IObject* object, IResponsePhysics* response, uint32_t groups, float dt);
    // Appends the candidates near the object to the pass's candidate list.
    void query(IObject* object, float radius, float dt, bool alongSegment);

    ResponseList m_rigid;
    ResponseList m_points;
    bool m_newQuery = false;
};

} // namespace tovi::kov2::world
