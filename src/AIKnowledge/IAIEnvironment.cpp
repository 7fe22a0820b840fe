/*
 * Keeps the pointer to the current environment and the function that makes one, and supplies the
 * answers a derived environment inherits for questions it does not override. Construction
 * registers an object as the instance and destruction withdraws it, so callers of getInstance must
 * allow for null before and after.
 */
#include "AIKnowledge/IAIEnvironment.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

IAIEnvironment* IAIEnvironment::s_instance = nullptr;

namespace {
AI::EnvironmentFactory s_environmentFactory = nullptr;
} // namespace

void AI::setEnvironmentFactory(EnvironmentFactory factory) { s_environmentFactory = factory; }
AI::EnvironmentFactory AI::getEnvironmentFactory() { return s_environmentFactory; }

IAIEnvironment::IAIEnvironment()
{
    if (s_instance != nullptr)
        kov2::DebugMessage(kov2::DTAssert, "AIKnowledge\\IAIEnvironment", __LINE__, "!instance")
            << "Only one instance allowed";
    s_instance = this;
}

IAIEnvironment::~IAIEnvironment()
{
    // An environment that was replaced must not clear the pointer: if B was made while A lived,
    // destroying A leaves B registered.
    if (s_instance == this)
        s_instance = nullptr;
}

// ---- the answers of a world without them ----

const std::vector<FireRecord>& IAIEnvironment::getBotFireRecords(Bot*)
{
    // Static because the caller gets a reference, which has to outlive the call.
    static const std::vector<FireRecord> none;
    return none;
}

const SAIStrategicMap* IAIEnvironment::getFriendlyStrategicMap(Bot*) { return nullptr; }
const SAIStrategicMap* IAIEnvironment::getEnemyStrategicMap(Bot*) { return nullptr; }

bool IAIEnvironment::isBallisticPathClear(kov2::world::IObject*, const kov2::Vec3&, const kov2::Vec3&,
                                          const std::vector<kov2::world::IObject*>&)
{
    return false;
}

void IAIEnvironment::getRandomSurfacePoint(kov2::Vec3& world, kov2::Vec3& local, AIObject*)
{
    world = kov2::Vec3(0.0f, 0.0f, 0.0f);
    local = kov2::Vec3(0.0f, 0.0f, 0.0f);
}

// The points and the index are left unwritten, so they hold an answer only after true.
bool IAIEnvironment::getRandomBodyPoint(kov2::Vec3&, kov2::Vec3&, AIObject*, int32_t&) { return false; }
bool IAIEnvironment::getBodyPoint(kov2::Vec3&, kov2::Vec3&, AIObject*, int32_t) { return false; }

float IAIEnvironment::getAreaFigure(int32_t figure, int32_t, int32_t) { return figure == 2 ? 1.0f : 0.0f; }
// Goes through the virtual call, so an override of getAreaFigure also answers here, with area -1
// and side 0.
float IAIEnvironment::getAreaFigureOfBot(int32_t figure, Bot*) { return getAreaFigure(figure, -1, 0); }

bool IAIEnvironment::isSpawnGroupVehicleSpawn(int32_t) { return false; }
uint32_t IAIEnvironment::getSpawnVehicleHandle(int32_t, int32_t) { return 0; }
void IAIEnvironment::spawnBot(Bot*) {}
kov2::geom::IGeometryInstance* IAIEnvironment::getFirstGeometry(kov2::world::IObject*) { return nullptr; }
void IAIEnvironment::findCoverInRange(AIObject*, std::vector<uint32_t>&) {}
void IAIEnvironment::findAIObjectsNear(std::vector<AIObject*>&, const kov2::Frustum&, const AIObjectFilter*) {}

bool IAIEnvironment::getSurfaceHeight(Bot*, float, float, float& height, kov2::Vec3& normal, float& boxSize)
{
    // The outputs are filled even though the answer is false: level ground at height 0.
    height = 0.0f;
    normal = kov2::Vec3(0.0f, 1.0f, 0.0f);
    boxSize = 0.0f;
    return false;
}

void IAIEnvironment::addAIEvent(const AIEvent&) {}

} // namespace tovi::tw
