/*
 * What the pathfinding asks of the AI above it, declared here so that the
 * AI can answer without the pathfinding knowing its classes: the AI's clock
 * (IAITimer), the pathfinding facade's query side (IAIPathfinding), the AI
 * mesh loader (IAIMeshLoader) and, on a world object, its AI object
 * (component 9990001) with its information types and plug-ins.
 *
 * Each singleton interface names its one instance while it lives (the
 * constructor installs it, reporting a second one, the destructor takes it
 * out); getInstance() is null while none exists, and the pathfinding then
 * does without:
 *
 *     if (IAIPathfinding* facade = IAIPathfinding::getInstance())
 *         logging = facade->getPathfindingDebugLevel() != 0;
 *
 * A search through the facade borrows an A* engine by handle, runs within a
 * budget and is continued in later frames while it is pending:
 *
 *     int32_t handle = -1;
 *     if (facade->acquireResource(handle)) {
 *         bool pending = false;
 *         facade->localSearch(handle, vehicle, from, to, 0.0f, 0.002, receiver, pending, false);
 *         ...                                  // later frames: continue = true while pending
 *         facade->releaseResource(handle);     // handle becomes -1
 *     }
 *
 * An object's AI object is its component c_iidAIObject asked for
 * IAIObject::c_iid (aiObjectOf below).
 */
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "AIPathFinding/MapGeometry.h"
#include "Engine/Core/IBase.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IObject.h"

namespace tovi::tw {

class PathVisitor;
class Vehicle;

// The AI's clock. Its time is the sum of the AI's steps; budgets are
// measured in real seconds since the current AI frame began.
class IAITimer {
public:
    IAITimer();
    virtual ~IAITimer();
    IAITimer(const IAITimer&) = delete;
    IAITimer& operator=(const IAITimer&) = delete;

    static IAITimer* getInstance() { return s_instance; }

    // Seconds of AI time.
    virtual float getTime() = 0;
    // The last step given to the AI.
    virtual float getFrameTime() = 0;
    // Real seconds since the current AI frame began.
    virtual double getElapsedTime() = 0;
    // Rebuilds the AI's parts; true.
    virtual bool restart() = 0;

private:
    static IAITimer* s_instance;
};

// The pathfinding facade's queries and searches. Vehicles are vehicle ids
// (-1 none); positions are map cells, or world (x, z) where the argument
// is a Vec3 named so. Operations on a vehicle that is not used, or an id
// outside the list, report it and answer false, 0 or an empty text.
class IAIPathfinding {
public:
    IAIPathfinding();
    virtual ~IAIPathfinding();
    IAIPathfinding(const IAIPathfinding&) = delete;
    IAIPathfinding& operator=(const IAIPathfinding&) = delete;

    static IAIPathfinding* getInstance() { return s_instance; }

    virtual int32_t getNSearchMaps() = 0;
    virtual int32_t getNSearchTypes() = 0;
    virtual int32_t getNVehicles() = 0;
    // -1 is used; otherwise whether the vehicle has a search type.
    virtual bool isVehicleUsed(int32_t vehicle) = 0;
    virtual int32_t getNAStarResources() = 0;
    virtual std::string getVehicleName(int32_t vehicle) = 0;
    // The first vehicle of that name; -1 when none.
    virtual int32_t getVehicleId(const std::string& name) = 0;
    virtual std::string getVehicleLocalMapName(int32_t vehicle) = 0;
    virtual std::string getVehicleStrategicMapName(int32_t vehicle) = 0;
    virtual int32_t getSmoothing(int32_t vehicle) = 0;
    virtual uint32_t getSmoothingLevel(int32_t vehicle) = 0;
    // Whether to lies in the local search window around from.
    virtual bool isInLocalSearchRange(int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to) = 0;
    virtual bool isInLocalSearchRange(int32_t vehicle, const kov2::Vec3& worldFrom, const kov2::Vec3& worldTo) = 0;
    // The local search window for the pair (world x, z in, map cells out);
    // false, and every output the world from, when either is not usable.
    virtual bool getLocalSearchArea(int32_t vehicle, const kov2::Vec2& worldFrom, const kov2::Vec2& worldTo,
                                    kov2::Vec2& min, kov2::Vec2& max, kov2::Vec2& centre) = 0;
    virtual bool getLocalSearchArea(int32_t vehicle, const kov2::Vec2& worldPos, kov2::Vec2& min, kov2::Vec2& max,
                                    kov2::Vec2& centre) = 0;
    virtual uint32_t getVehicleMinLevel(int32_t vehicle) = 0;
    virtual uint32_t getVehicleMaxLevel(int32_t vehicle) = 0;
    // Walks the cells from from to to: true when all are valid at the level;
    // lastValid (when given) the last valid cell met (world x, z).
    virtual bool traceValidLine(int32_t vehicle, const kov2::Vec2& worldFrom, const kov2::Vec2& worldTo,
                                uint32_t level, kov2::Vec2* lastValid) = 0;
    virtual bool traceValidLine(int32_t vehicle, const kov2::Vec2& worldFrom, const kov2::Vec2& worldTo,
                                kov2::Vec2* lastValid) = 0;
    // The first valid cell on the walk, from itself on.
    virtual bool findValidOnLine(int32_t vehicle, const kov2::Vec2& worldFrom, const kov2::Vec2& worldTo,
                                 uint32_t level, kov2::Vec2& found) = 0;
    virtual bool findValidOnLine(int32_t vehicle, const kov2::Vec2& worldFrom, const kov2::Vec2& worldTo,
                                 kov2::Vec2& found) = 0;
    // A free A* engine's handle; false when none is free.
    virtual bool acquireResource(int32_t& handle) = 0;
    // Gives the engine back; the handle becomes -1.
    virtual void releaseResource(int32_t& handle) = 0;
    // The old searches that run to the end whatever the frame's budget.
    virtual bool localSearchBlockingByPoints(int32_t handle, int32_t vehicle, const ai::MapPos& from,
                                             const ai::MapPos& to, float goalRadius, int32_t maxPoints,
                                             ai::MapPos* points, int16_t& count, bool& done) = 0;
    virtual bool localSearchBlocking(int32_t handle, int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to,
                                     float goalRadius, int32_t maxPoints, ai::MapPos* points, int16_t& count) = 0;
    virtual bool localSearchBlocking(int32_t handle, int32_t vehicle, const kov2::Vec3& worldFrom,
                                     const kov2::Vec3& worldTo, float goalRadius, int32_t maxPoints,
                                     ai::MapPos* points, int16_t& count) = 0;
    // A budgeted search: pending tells that the budget ran out (call again
    // with continueSearch); once done the receiver gets the path, start first.
    // Obstacles ({x, z, radius} in map cells) keep a new search out of their
    // circles: false when the goal lies in one; a start in one moves out
    // first, and the path begins there.
    virtual bool localSearch(int32_t handle, int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to,
                             float goalRadius, double budget, PathVisitor& receiver, bool& pending,
                             bool continueSearch, const std::vector<kov2::Vec3>* obstacles = nullptr) = 0;
    virtual bool strategicSearchBlocking(int32_t handle, int32_t vehicle, const ai::MapPos& from,
                                         const ai::MapPos& to, int32_t maxPoints, ai::MapPos* points,
                                         int16_t& count, float goalRadius) = 0;
    virtual bool strategicSearchBlocking(int32_t handle, int32_t vehicle, const kov2::Vec3& from,
                                         const kov2::Vec3& to, int32_t maxPoints, ai::MapPos* points,
                                         int16_t& count, float goalRadius) = 0;
    virtual bool strategicSearch(int32_t handle, int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to,
                                 float goalRadius, double budget, PathVisitor& receiver, bool& pending,
                                 bool continueSearch) = 0;
    virtual bool isSameStrategicArea(int32_t vehicle, const ai::MapPos& a, const ai::MapPos& b) = 0;
    virtual bool isValidPosition(int32_t vehicle, const kov2::Vec2& worldPos, uint32_t level) = 0;
    virtual bool isValidPosition(int32_t vehicle, const kov2::Vec2& worldPos) = 0;
    virtual bool isValidPosition(int32_t vehicle, const ai::MapPos& pos, uint32_t level) = 0;
    virtual bool isValidPosition(int32_t vehicle, const ai::MapPos& pos) = 0;
    // Used area slots of the position's strategic cell; cellFlag its overflow flag.
    virtual int32_t getStrategicAreaCount(int32_t vehicle, const ai::MapPos& pos, bool& cellFlag) = 0;
    virtual int32_t getStrategicAreaSlot(int32_t vehicle, int32_t areaIndex, const ai::MapPos& pos) = 0;
    // The area position of the area that holds pos (y its slot).
    virtual bool getStrategicPosition(int32_t vehicle, const ai::MapPos& pos, ai::MapPos& out) = 0;
    virtual ai::MapPos getStrategicAreaPosition(int32_t vehicle, const ai::MapPos& pos, int32_t slot) = 0;
    // pos with y the slot of the area that holds it.
    virtual bool getStrategicArea(int32_t vehicle, const ai::MapPos& pos, ai::MapPos& out) = 0;
    virtual bool checkStrategicPositionForAll(const ai::MapPos& pos) = 0;
    // The area position of the slot that pos carries in y.
    virtual void getAreaPositionOfSlot(int32_t vehicle, const ai::MapPos& pos, ai::MapPos& out) = 0;
    virtual bool getClosestStrategicPosition(int32_t vehicle, const ai::MapPos& pos, ai::MapPos& out) = 0;
    virtual bool collectStrategicPositions(int32_t vehicle, const ai::MapPos& pos, float radius,
                                           std::list<ai::MapPos>& out) = 0;
    // Copies up to maxPoints points of the engine's current result.
    virtual int32_t getPartialPath(int32_t handle, int32_t maxPoints, ai::MapPos* points, int32_t& count) = 0;
    virtual void getLocalSearchBounds(int32_t vehicle, const ai::MapPos& pos, ai::MapPos& max, ai::MapPos& min) = 0;
    virtual Vehicle* getVehicle(int32_t vehicle) = 0;
    // The coarsest free level at pos, pos moved to that cell's centre; -1 when none.
    virtual int32_t getFreeLevel(int32_t vehicle, ai::MapPos& pos) = 0;
    virtual int32_t getFreeLevel(int32_t vehicle, const kov2::Vec3& worldPos) = 0;
    // Back to the empty configuration without resources.
    virtual bool reset() = 0;
    // Non-zero: the searches log how many nodes they used and why they failed.
    virtual uint32_t getPathfindingDebugLevel() = 0;

private:
    static IAIPathfinding* s_instance;
};

// Loads the AI's meshes ("AIMeshes/<name>.sm") on demand and keeps them
// until released. An AI mesh is the shape the AI cuts an object with
// instead of slicing its collision mesh; it is read through its collision
// levels' vertices and faces.
class IAIMeshLoader {
public:
    IAIMeshLoader();
    virtual ~IAIMeshLoader();
    IAIMeshLoader(const IAIMeshLoader&) = delete;
    IAIMeshLoader& operator=(const IAIMeshLoader&) = delete;

    static IAIMeshLoader* getInstance() { return s_instance; }

    // The mesh of that name, loaded once; null when it cannot be (then on every later request).
    virtual kov2::geom::ICollisionLods* loadMesh(const std::string& name) = 0;
    // The AI mesh of an object's standard mesh ("<mesh up to its last _>_a1"), or null.
    virtual kov2::geom::ICollisionLods* getMeshForObject(kov2::world::IObject* object) = 0;
    // Unloads every mesh.
    virtual bool releaseAll() = 0;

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
