/*
 * Links responses into one list per class and runs the collision work in phases: the tests of
 * points, the tests of rigid bodies, then the corrections. An update either walks both lists or
 * handles one object alone, and both ways lead through testAgainstObjects, which stamps the object
 * with the check id, fills a shared candidate list and walks the chain of each candidate. The list
 * and the id are program-wide and outlive a call, so passes must not overlap. A round needs a new
 * id first, or bodies stamped earlier are passed over as partners.
 */
#include "Engine/WorldPhysics/ResponsePhysicsManager.h"

#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldPhysics/PhysicsUtil.h"
#include "Engine/WorldPhysics/ResponsePhysics.h"

namespace tovi::kov2::world {

namespace {

const char* const c_responsePhysicsManagerSource = "Engine\\WorldPhysics\\ResponsePhysicsManager";

// Below both of these radii two bodies are too small to test.
constexpr float c_tinyRadius = 0.45f;
// Beyond this radius ratio the smaller body provides the vertices.
constexpr float c_sizeRatio = 0.25f;

// Program-wide: the id of the current pass and the candidates of the last query.
int32_t s_checkId = 0;

// Built on first use and shared by all manager instances. The content stays after a test, which is
// what lets a child reuse the query of its root.
ObjectList& candidates()
{
    static ObjectList list;
    return list;
}

bool isLiveCollidable(IObject* object)
{
    return object != nullptr && (object->getFlags() & OFRemoved) == 0 && (object->getFlags() & OFCollidable) != 0;
}

bool isSoldierObject(IObject* object) { return hasTemplateClass(object, c_templateClassSoldier); }

// Squared speed times a quarter tick: a loose margin on the bounding spheres.
float speedMargin(IPhysicsNode* node, float dt)
{
    // At speed 20 and a tick of 0.04 the margin is 400 * 0.04 * 0.25 = 4. A missing node counts as
    // standing still.
    return node != nullptr ? node->getVelocity().lengthSquared() * dt * 0.25f : 0.0f;
}

// Two meshes of at most three vertices each are not worth a sweep. A missing geometry gives false,
// so such a pair goes on to the test.
bool pointLike(geom::ICollisionLods* a, geom::ICollisionLods* b)
{
    return a != nullptr && b != nullptr && a->getVertexCount() <= 3 && b->getVertexCount() <= 3;
}

// Calls visit (object, its response) for a candidate and the collidable
// descendants its chain links; a member without a response ends the chain.
template <class Visit>
void forEachInChain(IObject* candidate, Visit visit)
{
    IObject* object = candidate;
    while (object != nullptr) {
        IResponsePhysics* response = responseOf(object);
        if (response == nullptr) {
            DebugMessage(DTError, c_responsePhysicsManagerSource, __LINE__) << "No response!";
            return;
        }
        visit(object, response);
        // Read after the visit, so a return inside the visit skips one member only and the walk
        // goes on to its descendants.
        IResponsePhysics* next = response->getNextToCheck();
        object = next != nullptr ? next->getObject() : nullptr;
    }
}

// Calls visit (response) for every element of a list in order; the next
// element is taken first, so the visit may take its own element out.
template <class Visit>
void forEachListed(const ResponseList& list, Visit visit)
{
    for (IResponsePhysics* response = list.first(); response != nullptr;) {
        IResponsePhysics* next = response->m_listLinks.next;
        visit(response);
        response = next;
    }
}

// A rigid response and the collidable descendants of its chain.
template <class Visit>
void forEachChainElement(IResponsePhysics* root, Visit visit)
{
    for (IResponsePhysics* element = root; element != nullptr; element = element->getNextToCheck())
        visit(element);
}

} // namespace

void ResponseList::append(IResponsePhysics* response)
{
    // The list pointer alone decides membership; the neighbour links may be left over from an
    // earlier list.
    ResponseListLinks& links = response->m_listLinks;
    if (links.list != nullptr)
        return;
    if (m_head == nullptr) {
        m_head = m_tail = response;
        links = ResponseListLinks{nullptr, nullptr, this};
    } else if (m_tail->m_listLinks.next == nullptr) {
        links = ResponseListLinks{m_tail, nullptr, this};
        m_tail->m_listLinks.next = response;
        m_tail = response;
    } else {
        links = ResponseListLinks{};
    }
}

void ResponseList::remove(IResponsePhysics* response)
{
    ResponseListLinks& links = response->m_listLinks;
    // A response in no list (or another one) keeps stale links: leave them unused.
    if (links.list != this)
        return;
    // With A, B, C linked, taking out B joins A and C; taking out A or C moves the head or the
    // tail instead, and a sole element leaves both null.
    if (links.previous != nullptr)
        links.previous->m_listLinks.next = links.next;
    else
        m_head = links.next;
    if (links.next != nullptr)
        links.next->m_listLinks.previous = links.previous;
    else
        m_tail = links.previous;
    // Clearing the owner makes a second remove do nothing and allows a new append, which
    // overwrites both neighbour links.
    links.list = nullptr;
}

int32_t ResponsePhysicsManager::getCheckId() { return s_checkId; }

void ResponsePhysicsManager::newCheckRound() { ++s_checkId; }

geom::IVectorCollider* ResponsePhysicsManager::getTerrainCollision() { return terrainCollider(); }

ResponseList* ResponsePhysicsManager::listOf(IObject* object)
{
    IResponsePhysics* response = responseOf(object);
    if (response == nullptr)
        return nullptr;
    switch (response->getClassId()) {
    case c_classIdResponsePhysics:
        return &m_rigid;
    case c_classIdPointResponse:
        return &m_points;
    // A static response is in no list, so it starts no test from the whole pass by itself; moving
    // bodies find it as a candidate.
    case c_classIdStaticResponse:
        return nullptr;
    default:
        DebugMessage(DTDebug, c_responsePhysicsManagerSource, __LINE__) << "Unknown ClassID in addObject()";
        return nullptr;
    }
}

void ResponsePhysicsManager::addObject(IObject* object)
{
    if (ResponseList* list = listOf(object))
        list->append(responseOf(object));
}

// The list is looked up from the response the object has now, so the object must still carry the
// one it was added with, or that one stays linked.
void ResponsePhysicsManager::removeObject(IObject* object)
{
    if (ResponseList* list = listOf(object))
        list->remove(responseOf(object));
}

void ResponsePhysicsManager::update(float dt, IObject* object)
{
    if (object == nullptr)
        wholePass(dt);
    else
        singleObjectPass(dt, object);
}

void ResponsePhysicsManager::testMoving(IResponsePhysics* response, float dt, bool skipResting)
{
    IObject* object = response->getObject();
    if (!isLiveCollidable(object))
        return;
    IPhysicsNode* node = physicsNodeOf(object);
    if (node == nullptr) {
        DebugMessage(DTError, c_responsePhysicsManagerSource, __LINE__) << "no physicsNode!";
        return;
    }
    if (node->isDisabled() || (skipResting && node->isAtRest()))
        return;
    // Both tests run before any correction of this object, on the position it came in with.
    testAgainstObjects(object, dt);
    response->collisionTestVsTerrain(dt);
}

void ResponsePhysicsManager::wholePass(float dt)
{
    // Points are tested even when at rest, while rigid bodies are skipped. Coming first, the
    // points are already stamped when a body finds them, so the body does not test the pair again.
    forEachListed(m_points, [&](IResponsePhysics* response) { testMoving(response, dt, false); });
    forEachListed(m_rigid, [&](IResponsePhysics* response) {
        if (isLiveCollidable(response->getObject()))
            forEachChainElement(response, [&](IResponsePhysics* element) { testMoving(element, dt, true); });
    });
    // Corrections wait until the tests are done, because the turn of one body also runs
    // collisionTest on the responses of its partners. Correcting earlier would miss those contacts
    // and move bodies between tests.
    forEachListed(m_points, [&](IResponsePhysics* response) {
        IObject* object = response->getObject();
        if (isLiveCollidable(object))
            response->applyCorrection(physicsNodeOf(object));
    });
    forEachListed(m_rigid, [&](IResponsePhysics* response) {
        forEachChainElement(response, [&](IResponsePhysics* element) {
            IObject* object = element->getObject();
            IPhysicsNode* node = physicsNodeOf(object);
            // Rest is not checked here: a sleeping body runs no test of its own, but a moving one
            // may have hit it.
            if (!isLiveCollidable(object) || node == nullptr || node->isDisabled())
                return;
            element->applyCorrection(node);
            element->frictionUpdate(node, 0.45f, 0.9f, 0.45f, 2.0f, 0, 0);
        });
    });
}

// Handles the object alone, not its chain. A child tested this way uses the candidates left by the
// last query unless requestNewQuery was called before.
void ResponsePhysicsManager::singleObjectPass(float dt, IObject* object)
{
    if (!isLiveCollidable(object))
        return;
    IPhysicsNode* node = physicsNodeOf(object);
    if (node == nullptr) {
        DebugMessage(DTWarning, c_responsePhysicsManagerSource, __LINE__)
            << "Making a seprarate collisionDetection test for not physicsNode object; only resetting.";
        return;
    }
    IResponsePhysics* response = responseOf(object);
    if (response == nullptr) {
        DebugMessage(DTError, c_responsePhysicsManagerSource, __LINE__) << "No response component!";
        return;
    }
    // Marks the object as not yet tested in this round. A moving one is stamped with the current
    // id right below; a resting one keeps the older id, so others can still test against it.
    response->setLastCheckId(s_checkId - 1);
    if (!node->isAtRest()) {
        {
            KOV2_PROFILE_SCOPE("singleObject_checkVsObjects");
            testAgainstObjects(object, dt);
        }
        KOV2_PROFILE_SCOPE("singleObject_checkVsTerrain");
        response->collisionTestVsTerrain(dt);
    }
    response->applyCorrection(node);
    response->frictionUpdate(node, 0.45f, 0.9f, 0.45f, 2.0f, 0, 0);
}

void ResponsePhysicsManager::testAgainstObjects(IObject* object, float dt)
{
    IResponsePhysics* response = responseOf(object);
    if (response == nullptr) {
        DebugMessage(DTError, c_responsePhysicsManagerSource, __LINE__) << "No response component!";
        return;
    }
    uint32_t groups = response->getCollisionGroups();
    // Stamped before its partners are looked at. With id 7, A takes 7 and tests B; when the turn
    // of B comes, it finds A at 7 and leaves the pair alone.
    response->setLastCheckId(s_checkId);
    if (response->getClassId() == c_classIdPointResponse)
        testPointAgainstObjects(object, response, groups, dt);
    else
        testBodyAgainstObjects(object, response, groups, dt);
}

void ResponsePhysicsManager::testPointAgainstObjects(IObject* object, IResponsePhysics* response, uint32_t groups,
                                                     float dt)
{
    candidates().clear();
    query(object, 0.0f, dt, true);
    for (IObject* candidate : candidates()) {
        if (candidate == object)
            continue;
        forEachInChain(candidate, [&](IObject* other, IResponsePhysics* otherResponse) {
            // Groups exclude: one shared bit, as in 6 and 2, drops the pair, and a value of 0
            // excludes nobody. The check id of the other is not read here.
            if (getRootParent(other) == object || (otherResponse->getCollisionGroups() & groups) != 0 ||
                (other->getFlags() & OFRemoved) != 0)
                return;
            response->collisionTest(object, other, dt, 1.0f);
        });
    }
}

void ResponsePhysicsManager::testBodyAgainstObjects(IObject* object, IResponsePhysics* response, uint32_t groups,
                                                    float dt)
{
    IObject* root = getRootParent(object);
    float rootRadius = root->getBoundingRadius();
    float radius = object->getBoundingRadius();
    // A child reuses the candidates of its root, tested just before it.
    if (object->getParent() == nullptr || m_newQuery) {
        // A request serves one query; the next child reuses the list again.
        m_newQuery = false;
        candidates().clear();
        query(object, radius, dt, false);
    }
    IPhysicsNode* rootNode = physicsNodeOf(root);
    // Rest is judged by the root, so a child of a sleeping root counts as resting too. The pair is
    // dropped only if both sides rest.
    bool restingSide = rootNode == nullptr || !rootNode->isMobile() || rootNode->isAtRest();
    bool staticObject = response->getClassId() == c_classIdStaticResponse;
    float margin = speedMargin(rootNode, dt);
    bool rootIsSoldier = isSoldierObject(root);
    Vec3 position = object->getAbsolutePosition();

    for (IObject* candidate : candidates()) {
        forEachInChain(candidate, [&](IObject* other, IResponsePhysics* otherResponse) {
            IObject* otherRoot = getRootParent(other);
            if (other == object || otherRoot == root)
                return;
            IPhysicsNode* otherRootNode = physicsNodeOf(otherRoot);
            if (restingSide && (otherRootNode == nullptr || !otherRootNode->isMobile() || otherRootNode->isAtRest()))
                return;
            if ((other->getFlags() & OFRemoved) != 0 || otherResponse->getLastCheckId() == s_checkId)
                return;
            if ((otherResponse->getCollisionGroups() & groups) != 0)
                return;
            // Children are tested against roots only.
            if (object->getParent() != nullptr && other->getParent() != nullptr)
                return;
            float otherRadius = other->getBoundingRadius();
            if (radius < c_tinyRadius && otherRadius < c_tinyRadius)
                return;
            // Radii 2 and 1 with margins 4 and 0 reach 7, so centres 6.5 apart pass, as 42.25 is
            // not above 49. Comparing squares saves the root.
            float reach = radius + otherRadius + margin + speedMargin(otherRootNode, dt);
            if (distanceSquared(position, other->getAbsolutePosition()) > reach * reach)
                return;
            if (pointLike(response->getGeometryInstance(0), otherResponse->getGeometryInstance(0)))
                return;

            // The first object gives the vertices, the second the faces, and the response called
            // belongs to the vertex side. The weights of a pair add up to 1: one direction at 1,
            // or both at 0.5.
            auto objectAgainstOther = [&](float weight) { response->collisionTest(object, other, dt, weight); };
            auto otherAgainstObject = [&](float weight) { otherResponse->collisionTest(other, object, dt, weight); };
            float otherRootRadius = otherRoot->getBoundingRadius();
            bool otherIsSoldier = isSoldierObject(otherRoot);
            // Static responses are settled first. Otherwise a lone soldier gives the vertices
            // whatever the sizes, and of two soldiers the larger does, with a tie going to the
            // tested object. Without soldiers the root radii decide: 4 against 1.5 is tested both
            // ways, since 1.5 is above 0.25 * 4, while 4 against 0.8 sweeps only the vertices of
            // the smaller one.
            if (otherResponse->getClassId() == c_classIdStaticResponse) {
                objectAgainstOther(1.0f);
            } else if (staticObject) {
                otherAgainstObject(1.0f);
            } else if (rootRadius >= otherRootRadius) {
                if (otherRootRadius > c_sizeRatio * rootRadius && !otherIsSoldier) {
                    if (rootIsSoldier) {
                        objectAgainstOther(1.0f);
                    } else {
                        otherAgainstObject(0.5f);
                        objectAgainstOther(0.5f);
                    }
                } else if (rootIsSoldier) {
                    objectAgainstOther(1.0f);
                } else {
                    otherAgainstObject(1.0f);
                }
            } else if (rootRadius <= c_sizeRatio * otherRootRadius || rootIsSoldier) {
                if (otherIsSoldier)
                    otherAgainstObject(1.0f);
                else
                    objectAgainstOther(1.0f);
            } else if (otherIsSoldier) {
                otherAgainstObject(1.0f);
            } else {
                objectAgainstOther(0.5f);
                otherAgainstObject(0.5f);
            }
        });
    }
}

void ResponsePhysicsManager::query(IObject* object, float radius, float dt, bool alongSegment)
{
    IPhysicsNode* node = rootNodeOf(object);
    if (node == nullptr) {
        DebugMessage(DTError, c_responsePhysicsManagerSource, __LINE__) << "No physicsNodeComp!";
        return;
    }
    if (objectManager == nullptr)
        return;
    // The velocity is that of the root, also for a child. The position is taken as the end of the
    // step, so the search reaches back along the path just travelled.
    Vec3 step = node->getVelocity() * dt;
    Vec3 position = object->getAbsolutePosition();
    // Roots are asked for; their descendants come in through the chain walk.
    ObjectFlagFilter filter(OFCollidable | OFIsRoot);
    static ObjectList found;
    if (alongSegment)
        objectManager->getObjectsAlongSegment(position - step, step, found, &filter, false);
    else
        // The radius grows with the squared half step, not its length.
        objectManager->getObjectsInSphere(position - step * 0.5f, step.lengthSquared() / 4.0f + 1.0f + radius, found,
                                          &filter);
    candidates().insert(candidates().end(), found.begin(), found.end());
    collisionStatistics.candidatesExamined += static_cast<uint32_t>(found.size());
    // The list is static and keeps its elements after the call, so it is emptied here for the next
    // query.
    found.clear();
}

} // namespace tovi::kov2::world
