/*
 * What the pathfinding asks of the AI above it, declared here so that the
 * AI can answer without the pathfinding knowing its classes: the AI's clock
 * (IAITimer), the pathfinding facade's search-log switch (IAIPathfinding),
 * the AI mesh loader (IAIMeshLoader) and, on a world object, its AI object
 * (component 9990001) with its information types and plug-ins.
 *
 * Each singleton interface names its one instance while it lives (the
 * constructor installs it, the destructor takes it out); getInstance() is
 * null while none exists, and the pathfinding then does without:
 *
 *     if (IAIPathfinding* facade = IAIPathfinding::getInstance())
 *         logging = facade->isSearchLogOn() != 0;
 *
 * An object's AI object is its component c_iidAIObject asked for
 * IAIObject::c_iid (aiObjectOf below).
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IObject.h"

namespace tovi::tw {

// The AI's clock: seconds on its performance-counter timer.
class IAITimer {
public:
    IAITimer();
    virtual ~IAITimer();
    IAITimer(const IAITimer&) = delete;
    IAITimer& operator=(const IAITimer&) = delete;

    static IAITimer* getInstance() { return s_instance; }

    virtual double getTime() = 0;

private:
    static IAITimer* s_instance;
};

// The pathfinding facade as the search engine sees it.
class IAIPathfinding {
public:
    IAIPathfinding();
    virtual ~IAIPathfinding();
    IAIPathfinding(const IAIPathfinding&) = delete;
    IAIPathfinding& operator=(const IAIPathfinding&) = delete;

    static IAIPathfinding* getInstance() { return s_instance; }

    // Non-zero: the searches log how many nodes they used and why they failed.
    virtual int32_t isSearchLogOn() = 0;

private:
    static IAIPathfinding* s_instance;
};

// An AI mesh: the shape the AI cuts an object with instead of slicing its
// collision mesh. Vertices and triangles have the collision mesh's layouts.
struct AIMesh {
    uint32_t vertexCount = 0;
    const kov2::geom::BspVertex* vertices = nullptr;
    uint32_t triangleCount = 0;
    const kov2::geom::CollisionFace* triangles = nullptr;
};

class IAIMeshLoader {
public:
    IAIMeshLoader();
    virtual ~IAIMeshLoader();
    IAIMeshLoader(const IAIMeshLoader&) = delete;
    IAIMeshLoader& operator=(const IAIMeshLoader&) = delete;

    static IAIMeshLoader* getInstance() { return s_instance; }

    // The AI mesh of the object's geometry owner, or null.
    virtual const AIMesh* getAIMesh(kov2::world::IObject* object) = 0;

private:
    static IAIMeshLoader* s_instance;
};

// The Cover plug-in of an AI object: polygons through which a structure's
// own cuts are opened again.
class IPICover {
public:
    virtual ~IPICover() = default;

    virtual int32_t getPolygonCount() = 0;
    virtual int32_t getVertexCount(int32_t polygon) = 0;
    virtual kov2::Vec3 getVertex(int32_t polygon, int32_t vertex) = 0;
    virtual kov2::Vec3 getNormal(int32_t polygon) = 0;
    virtual kov2::Vec3 getReferencePoint(int32_t polygon) = 0;
};

// Plug-in slots of an AI object.
enum AIPlugInSlot : int32_t {
    PSCover = 0,
    PSMobile = 2,
};

// An object's AI part: what its AI template says about it.
class IAIObject : public kov2::IBase {
public:
    static constexpr uint32_t c_iid = kov2::world::c_iidAIObject;

    // Whether the template's type set holds the information type (ai::InformationType).
    virtual bool hasInformationType(int32_t type) = 0;
    // Whether the template has a plug-in in the slot (AIPlugInSlot).
    virtual bool hasPlugIn(int32_t slot) = 0;
    // The Cover plug-in, or null.
    virtual IPICover* getCoverPlugIn() = 0;

protected:
    ~IAIObject() = default;
};

inline IAIObject* aiObjectOf(kov2::world::IObject* object)
{
    return static_cast<IAIObject*>(object->getComponent(kov2::world::c_iidAIObject, IAIObject::c_iid));
}

} // namespace tovi::tw
