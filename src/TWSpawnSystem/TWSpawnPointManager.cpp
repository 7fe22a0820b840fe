/*
 * Files spawn points into groups through a current group that getOrCreateGroup selects and
 * addSpawnPoint uses, and mirrors the groups' condition over the network. On the server
 * updateStateMask samples the groups into a snapshot, and writeState then sends the entries whose
 * mask bits are set. On the client readState decodes them and writes team, active and position
 * back into the groups, which answer from those values. Sampling, writing and reading all walk
 * m_groups in ascending number, so both sides must hold the same groups. The rest draws debug
 * dummies and lines and lists object ids.
 */
#include "TWSpawnSystem/TWSpawnPointManager.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "Engine/IoNetwork/NetworkStats.h"
#include "Engine/RendMisc/LineRenderer.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IGame.h"
#include "Engine/World/ObjectLookup.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWSpawnSystem/SpawnServices.h"
#include "TWSpawnSystem/TWSpawnPoint.h"

namespace tovi::kov2::world {

namespace {

const char* const c_twSpawnPointManagerSource = "TWSpawnSystem\\TWSpawnPointManager";

// Bits of one group's entry on the wire: team 4, usable 1, x 8, z 8.
constexpr uint32_t c_entryBits = 21;
// 1/255 as the receiver scales a quantised coordinate.
constexpr float c_inverse255 = 0.003921569f;
constexpr uint32_t c_dummyFlag = OFVisible;

TWSpawnPoint* asGamePoint(ISpawnPoint* point) { return dynamic_cast<TWSpawnPoint*>(point); }

IObject* objectOf(ISpawnPoint* point)
{
    return point != nullptr ? static_cast<IObject*>(point->queryInterface(IObject::c_iid)) : nullptr;
}

// An object without armor counts as not destroyed, so its position still enters the group average.
bool isArmorDestroyed(IObject* object)
{
    auto* armor = static_cast<IArmor*>(findArmor(object));
    return armor != nullptr && armor->isDestroyed();
}

bool canSpawnAt(ISpawnPoint* point, bool isAI, int32_t team)
{
    // Only the game's spawn points know the spawn test.
    TWSpawnPoint* gamePoint = asGamePoint(point);
    return gamePoint != nullptr && gamePoint->canSpawn(isAI, team);
}

// The case for 32 is needed because shifting a 32-bit value by 32 is undefined in C++. For 5
// groups the result is 31, the five lowest bits.
uint32_t lowBits(int n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u; }

bool isRootOfClass(IObject* object, uint32_t classId)
{
    return object != nullptr && object->getParent() == nullptr && hasTemplateClass(object, classId);
}

void appendId(std::string& text, const IObject* object) { text += "id" + std::to_string(object->getId()) + "\n"; }

} // namespace

// ---- SpawnGroup ----

bool SpawnGroup::isUsable(bool isAI)
{
    if (!active)
        return false;
    // Without a game server the group knows only what readState stored in active, so neither isAI
    // nor the points are consulted.
    if (getGameServer() == nullptr)
        return true;
    if ((isAI && onlyForHuman) || (!isAI && onlyForAI))
        return false;
    return std::any_of(points.begin(), points.end(), [&](ISpawnPoint* p) { return canSpawnAt(p, isAI, team); });
}

// Looks at the points alone, not at active or the human and AI flags, so callers ask isUsable
// first. Passing points are collected before the draw: with 3 of them and a rand of 7, index 1 is
// chosen.
ISpawnPoint* SpawnGroup::chooseSpawnPoint(bool isAI)
{
    std::vector<ISpawnPoint*> passing;
    for (ISpawnPoint* point : points)
        if (canSpawnAt(point, isAI, team))
            passing.push_back(point);
    if (passing.empty())
        return nullptr;
    return passing[static_cast<unsigned>(std::rand()) % passing.size()];
}

const Vec3& SpawnGroup::getPosition()
{
    // The average is cached until positionDirty is set, as addSpawnPoint, removeSpawnPoint and
    // touchGroup do. Without a game server the value from readState is returned as it is.
    if (getGameServer() != nullptr && positionDirty) {
        Vec3 sum;
        int count = 0;
        for (ISpawnPoint* point : points) {
            IObject* object = objectOf(point);
            if (object == nullptr || isArmorDestroyed(object))
                continue;
            sum = sum + object->getAbsoluteMatrix().getTranslation();
            ++count;
        }
        // A single point needs no scaling. Two points at x 100 and 300 sum to 400 and give 200.
        if (count > 1)
            sum = sum * (1.0f / static_cast<float>(count));
        position = sum;
        positionDirty = false;
    }
    return position;
}

bool SpawnGroup::holds(ISpawnPoint* point) const { return std::find(points.begin(), points.end(), point) != points.end(); }

// ---- TWSpawnPointManager ----

TWSpawnPointManager* getSpawnPointManager() { return dynamic_cast<TWSpawnPointManager*>(spawnPointManager); }

TWSpawnPointManager::TWSpawnPointManager() = default;

// Defined here, where LineRenderer is a complete type, because unique_ptr needs the full type to
// delete it and the header only forward-declares it.
TWSpawnPointManager::~TWSpawnPointManager() = default;

int TWSpawnPointManager::release()
{
    // The count starts at 1 for the creator. It is copied to a local because no member may be
    // touched after the delete.
    int count = --m_refCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

IBase* TWSpawnPointManager::queryInterface(uint32_t iid)
{
    if (iid == IBase::c_iid || iid == c_iidSpawnPointManager)
        return static_cast<ISpawnPointManager*>(this);
    if (iid == Networkable::c_iid)
        return static_cast<Networkable*>(this);
    return nullptr;
}

bool TWSpawnPointManager::addSpawnPoint(ISpawnPoint* point)
{
    if (objectOf(point) == nullptr)
        return false;
    // A group must have been selected with getOrCreateGroup and still exist. Both lists are filled
    // only after these checks, so a refused point is added to neither.
    SpawnGroup* group = getCurrentGroup();
    if (group == nullptr)
        return false;
    m_spawnPoints.push_back(point);
    group->points.push_back(point);
    group->positionDirty = true;
    return true;
}

ISpawnPoint* TWSpawnPointManager::removeSpawnPoint(ISpawnPoint* point)
{
    if (point == nullptr)
        return nullptr;
    if (TWSpawnPoint* gamePoint = asGamePoint(point)) {
        // The point's own number decides, not the current group, since another group may be
        // selected by now.
        SpawnGroup* group = getGroup(gamePoint->getGroupNumber());
        if (group != nullptr) {
            auto it = std::find(group->points.begin(), group->points.end(), point);
            if (it != group->points.end()) {
                group->points.erase(it);
                group->positionDirty = true;
            }
        }
    }
    // Only the first match is erased, so a point added twice needs two removals.
    auto it = std::find(m_spawnPoints.begin(), m_spawnPoints.end(), point);
    if (it == m_spawnPoints.end())
        return nullptr;
    m_spawnPoints.erase(it);
    return point;
}

void TWSpawnPointManager::clear()
{
    // Pointers from getGroup become invalid here. The remembered current number finds nothing
    // until its group is made again or another is selected, and addSpawnPoint refuses points
    // meanwhile.
    m_groups.clear();
    // A new level may hold more groups than the state carries: tell again.
    m_stateOverflowReported = false;
}

SpawnGroup* TWSpawnPointManager::getGroup(int32_t number)
{
    auto it = m_groups.find(number);
    return it != m_groups.end() ? it->second.get() : nullptr;
}

SpawnGroup* TWSpawnPointManager::touchGroup(int32_t number)
{
    SpawnGroup* group = getGroup(number);
    if (group != nullptr)
        group->positionDirty = true;
    return group;
}

// Looked up by number each time rather than held as a pointer, so a group erased by removeGroup or
// clear yields null.
SpawnGroup* TWSpawnPointManager::getCurrentGroup() { return m_hasCurrentGroup ? getGroup(m_currentGroup) : nullptr; }

SpawnGroup* TWSpawnPointManager::getOrCreateGroup(int32_t number)
{
    // The unsigned comparison catches negative numbers as well: -1 becomes 4294967295, which is
    // above 127.
    if (static_cast<uint32_t>(number) > static_cast<uint32_t>(c_maxGroup))
        DebugMessage(DTError, c_twSpawnPointManagerSource, __LINE__) << "QXV: group nr out of range!";
    // For a new number this inserts an empty pointer, which the next step fills. The group lives
    // on the heap, so its address stays the same when others are added.
    std::unique_ptr<SpawnGroup>& group = m_groups[number];
    if (group == nullptr)
        group = std::make_unique<SpawnGroup>();
    m_currentGroup = number;
    m_hasCurrentGroup = true;
    return group.get();
}

// The result is a buffer shared by all calls. The next call overwrites it, so copy it to hold the
// lists of two teams at once.
const std::vector<int32_t>& TWSpawnPointManager::getGroupIdsOfTeam(int32_t team)
{
    m_groupIdsResult.clear();
    for (const auto& [number, group] : m_groups)
        if (group->team == team && !group->points.empty())
            m_groupIdsResult.push_back(number);
    return m_groupIdsResult;
}

bool TWSpawnPointManager::anyChangeableGroupOfOtherTeam(int32_t team)
{
    return std::any_of(m_groups.begin(), m_groups.end(), [team](const auto& entry) {
        const SpawnGroup& group = *entry.second;
        return group.team != team && !group.points.empty() && group.enableToChangeTeam;
    });
}

// Later groups move down one state index, so the removal has to happen on both sides to keep the
// mask bits aligned. With groups 2, 5 and 9, removing 5 moves 9 from index 2 to 1.
void TWSpawnPointManager::removeGroup(int32_t number) { m_groups.erase(number); }

void TWSpawnPointManager::registerObjectSpawner(int32_t id, IObject* spawner) { m_objectSpawners[id].push_back(spawner); }

ObjectSpawnerList* TWSpawnPointManager::getObjectSpawners(int32_t id)
{
    auto it = m_objectSpawners.find(id);
    return it != m_objectSpawners.end() ? &it->second : nullptr;
}

// Matching by object id calls getId on registered spawners, so a spawner must be unregistered
// before it is destroyed. An emptied list stays in the map, and getObjectSpawners then returns it
// rather than null.
void TWSpawnPointManager::unregisterObjectSpawner(IObject* spawner)
{
    if (spawner == nullptr)
        return;
    // The spawner was registered under one id: the list that holds its object id.
    for (auto& [id, list] : m_objectSpawners) {
        auto it = std::find_if(list.begin(), list.end(),
                               [spawner](IObject* o) { return o->getId() == spawner->getId(); });
        if (it != list.end()) {
            list.erase(it);
            return;
        }
    }
}

// ---- Dummies, debug lines, listings ----

void TWSpawnPointManager::showDummyOn(IObject* object, const char* geometry, bool show)
{
    if (show) {
        setObjectGeometry(object, geometry);
        object->setFlags(c_dummyFlag, 0);
    } else {
        object->setFlags(0, c_dummyFlag);
    }
}

void TWSpawnPointManager::showDummy(bool show)
{
    m_dummiesShown = show;
    if (objectManager != nullptr) {
        // A copy: showing may change what the manager files where.
        ObjectMap objects = objectManager->getNonCollidableObjects();
        for (const auto& [id, object] : objects)
            if (isRootOfClass(object, c_templateClassObjectSpawner))
                showDummyOn(object, "vehicle_spawn", show);
    }
    for (ISpawnPoint* point : m_spawnPoints) {
        IObject* object = objectOf(point);
        if (object == nullptr)
            continue;
        if (show)
            DebugMessage(DTDebug, c_twSpawnPointManagerSource, __LINE__) << "Setting geometry to spawnpoint";
        showDummyOn(object, "soldier_spawn", show);
    }
}

// Appends without clearing, so a second call would double the lines.
void TWSpawnPointManager::createLines()
{
    if (objectManager != nullptr) {
        for (IObject* controlPoint : objectManager->getControlPoints()) {
            SpawnGroup* group = getGroup(controlPointSpawnGroup(controlPoint));
            if (group == nullptr)
                continue;
            for (ISpawnPoint* point : group->points)
                if (IObject* object = objectOf(point))
                    m_debugLines.push_back({controlPoint->getId(), object->getId(), c_lineColour});
        }
    }
    // Set even when no line came out, so drawDebug does not search the control points again on
    // every call.
    m_linesBuilt = true;
}

void TWSpawnPointManager::drawDebug()
{
    if (m_lineRenderer == nullptr)
        m_lineRenderer = std::make_unique<rend::LineRenderer>(c_lineCapacity, false);
    if (!m_linesBuilt)
        createLines();
    for (const DebugLine& line : m_debugLines) {
        IObject* from = liveObject(line.from);
        IObject* to = liveObject(line.to);
        if (from != nullptr && to != nullptr)
            m_lineRenderer->drawLine(from->getAbsolutePosition(), to->getAbsolutePosition(), line.colour);
    }
}

std::string TWSpawnPointManager::listSpawnPoints()
{
    std::string text;
    for (ISpawnPoint* point : m_spawnPoints)
        if (IObject* object = objectOf(point))
            appendId(text, object);
    return text;
}

std::string TWSpawnPointManager::listControlPoints()
{
    std::string text;
    if (objectManager != nullptr)
        for (const auto& [id, object] : objectManager->getCollidableObjects())
            if (isRootOfClass(object, c_templateClassControlPoint))
                appendId(text, object);
    return text;
}

std::string TWSpawnPointManager::listObjectSpawners()
{
    std::string text;
    if (objectManager != nullptr)
        for (const auto& [id, object] : objectManager->getNonCollidableObjects())
            if (isRootOfClass(object, c_templateClassObjectSpawner))
                appendId(text, object);
    return text;
}

// ---- Network state ----

uint8_t TWSpawnPointManager::quantize(float v, float extent)
{
    if (extent < v)
        return 255;
    if (v < 0.0f)
        return 0;
    // The fraction is cut off. With an extent of 1024, v = 512 gives 127.5, stored as 127, which
    // the receiver turns back into about 510; the error stays within one step of extent / 255,
    // here about 4.
    return static_cast<uint8_t>(static_cast<int32_t>(v / extent * 255.0f));
}

// The frame argument is ignored. Sampling, writing and reading call this on demand, so setObject
// need not have run first.
bool TWSpawnPointManager::initNetworkState(int32_t)
{
    return m_stateHistory.allocate();
}

// Both sides take the width of the mask from this number, so with unequal group counts the reader
// would look for the entries at the wrong bit. A level with 40 groups gives 32.
int TWSpawnPointManager::stateGroupCount()
{
    int count = static_cast<int>(m_groups.size());
    if (count <= c_stateGroups)
        return count;
    if (!m_stateOverflowReported) {
        m_stateOverflowReported = true;
        DebugMessage(DTWarning, c_twSpawnPointManagerSource, __LINE__)
            << "The level has " << count << " spawn groups; only the first " << c_stateGroups << " are sent";
    }
    return c_stateGroups;
}

void TWSpawnPointManager::sampleState(uint32_t* mask)
{
    if (mask != nullptr)
        updateStateMask(*mask);
}

// Must run before writeState, which sends the snapshot filled here. Bits are only added, so marks
// already in the mask survive.
void TWSpawnPointManager::updateStateMask(uint32_t& mask)
{
    if (!m_stateHistory.isAllocated() && !initNetworkState(0))
        return;
    Snapshot& now = m_stateHistory.advance();
    const Snapshot& before = m_stateHistory.previous();
    float sizeX = terrainSizeX();
    float sizeZ = terrainSizeZ();
    int count = stateGroupCount();
    int i = 0;
    for (auto it = m_groups.begin(); i < count; ++it, ++i) {
        SpawnGroup& group = *it->second;
        const Vec3& position = group.getPosition();
        StateEntry& entry = now[i];
        // Usability is sampled for human players, so a group open only to AI is sent as unusable.
        entry = {group.team, static_cast<uint8_t>(group.isUsable(false) ? 1 : 0), quantize(position.x, sizeX),
                 quantize(position.z, sizeZ)};
        // The quantised values are compared, so a move too small to change a byte sends nothing.
        const StateEntry& old = before[i];
        if (entry.team != old.team || entry.usable != old.usable || entry.x != old.x || entry.z != old.z)
            mask |= 1u << (i % 32);
    }
}

bool TWSpawnPointManager::writeState(BitStream* stream, uint32_t mask)
{
    if (stream == nullptr || (!m_stateHistory.isAllocated() && !initNetworkState(0)))
        return false;
    int count = stateGroupCount();
    mask &= lowBits(count);
    // With 10 groups and 3 changed, 10 + 21 * 3 = 73 bits are needed. Checking first means nothing
    // is written when they do not fit; an empty mask skips the check and relies on the stream's
    // error state.
    uint32_t needed = static_cast<uint32_t>(count) + c_entryBits * static_cast<uint32_t>(std::popcount(mask));
    if (mask != 0 && stream->getRemainingBits() < needed)
        return false;
    uint32_t start = stream->getBitPosition();
    if (count > 0)
        stream->writeUInt(mask, static_cast<uint32_t>(count));
    const Snapshot& now = *m_stateHistory.current();
    for (int i = 0; i < count; ++i) {
        if ((mask & (1u << i)) == 0)
            continue;
        const StateEntry& entry = now[i];
        stream->writeUInt(static_cast<uint32_t>(entry.team) & 0xF, 4);
        stream->writeUInt(entry.usable, 1);
        stream->writeUInt(entry.x, 8);
        stream->writeUInt(entry.z, 8);
    }
    if (stream->isError()) {
        stream->clearError();
        return false;
    }
    io::NetworkStats::addWritten(io::NSSpawnPointManager, stream->getBitPosition() - start);
    return true;
}

void TWSpawnPointManager::readState(BitStream* stream, bool full)
{
    if (stream == nullptr || (!m_stateHistory.isAllocated() && !initNetworkState(0)))
        return;
    uint32_t start = stream->getBitPosition();
    Snapshot& now = m_stateHistory.advanceForRead(full || m_awaitingFirstRead);
    m_awaitingFirstRead = false;
    int count = stateGroupCount();
    // Entries are taken whole: a packet that ends inside one applies those before it.
    bool truncated = count > 0 && stream->getRemainingBits() < static_cast<uint32_t>(count);
    uint32_t mask = count > 0 && !truncated ? stream->readUInt(static_cast<uint32_t>(count)) : 0;
    // Records the entries read whole, apart from the mask the sender announced. With two bits set
    // and 30 bits left after the mask, the first entry takes 21, the second finds 9, and only the
    // first reaches its group.
    uint32_t applied = 0;
    for (int i = 0; i < count && !truncated && !stream->isError(); ++i) {
        if ((mask & (1u << i)) == 0)
            continue;
        if (stream->getRemainingBits() < c_entryBits) {
            truncated = true;
            break;
        }
        StateEntry& entry = now[i];
        entry.team = static_cast<int32_t>(stream->readUInt(4));
        entry.usable = static_cast<uint8_t>(stream->readUInt(1));
        entry.x = static_cast<uint8_t>(stream->readUInt(8));
        entry.z = static_cast<uint8_t>(stream->readUInt(8));
        applied |= 1u << i;
    }
    if (truncated || stream->isError()) {
        DebugMessage(DTWarning, c_twSpawnPointManagerSource, __LINE__) << "read error";
        stream->clearError();
    }
    io::NetworkStats::addRead(io::NSSpawnPointManager, stream->getBitPosition() - start);
    if (applied == 0)
        return;
    float sizeX = terrainSizeX();
    float sizeZ = terrainSizeZ();
    int i = 0;
    for (auto it = m_groups.begin(); i < count; ++it, ++i) {
        if ((applied & (1u << i)) == 0)
            continue;
        SpawnGroup& group = *it->second;
        const StateEntry& entry = now[i];
        // A group closed to team changes keeps its own team, while its usability and position are
        // still taken.
        if (group.enableToChangeTeam)
            group.team = entry.team;
        group.active = entry.usable != 0;
        // The height is not sent and becomes 0, so only x and z carry meaning on a client.
        group.position = Vec3(sizeX * static_cast<float>(entry.x) * c_inverse255, 0.0f,
                              sizeZ * static_cast<float>(entry.z) * c_inverse255);
    }
}

} // namespace tovi::kov2::world
