/*
 * The game's spawn point manager (class 50312), which start-up puts in
 * world::spawnPointManager in place of the engine's register. Spawn points
 * are filed into numbered spawn groups (0 to 127); a group has an owning
 * team, a map position, an icon and flags that open or close it to human and
 * AI players. The server's game logic, the bots and the spawn screen ask a
 * group whether it is usable and let it choose a spawn point:
 *
 *     TWSpawnPointManager* manager = getSpawnPointManager();
 *     SpawnGroup* group = manager ? manager->getGroup(3) : nullptr;
 *     if (group != nullptr && group->isUsable(isAI))
 *         if (ISpawnPoint* point = group->chooseSpawnPoint(isAI))
 *             point->spawn(soldier, time);
 *
 * The manager is networked (its Networkable, 0x58165FFE): the server sends
 * each group's team, usability and rough position; a client takes them into
 * its groups. Server and client run the same level, so group index i (the
 * i-th group by ascending number) is the same group on both sides. The state
 * covers group indexes 0 to 31.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/IoNetwork/SnapshotRing.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/ISpawnPoint.h"
#include "Engine/World/Networkable.h"

namespace tovi::kov2::rend {
class LineRenderer;
}

namespace tovi::kov2::world {

class TWSpawnPoint;

class SpawnGroup {
public:
    // A player of the kind may spawn here now. On a client: whether the server said it is usable.
    bool isUsable(bool isAI);
    // The group's position; on the server worked out again from its points when stale.
    const Vec3& getPosition();
    // A random spawn point among those that pass the spawn test; null for none.
    ISpawnPoint* chooseSpawnPoint(bool isAI);
    bool holds(ISpawnPoint* point) const;

    int32_t team = -1;
    Vec3 position;
    std::string icon;
    bool active = true;
    bool enableToChangeTeam = true;
    std::vector<ISpawnPoint*> points;
    bool positionDirty = true;
    bool onlyForAI = false;
    bool onlyForHuman = false;
};

using ObjectSpawnerList = std::vector<IObject*>;

class TWSpawnPointManager : public ISpawnPointManager, public Networkable {
public:
    static constexpr uint32_t c_classId = c_classIdGameSpawnPointManager;
    static constexpr const char* c_classIdentifier = "tovi.tw.TWSpawnPointManager";
    static constexpr int32_t c_maxGroup = 127;
    // Snapshots of the state history and groups one snapshot holds.
    static constexpr int c_snapshots = 16;
    static constexpr int c_stateGroups = 32;
    static constexpr int32_t c_minimumBitSize = 40;
    static constexpr uint32_t c_lineCapacity = 2000;
    static constexpr uint32_t c_lineColour = 0xFF0000;

    TWSpawnPointManager();
    ~TWSpawnPointManager() override;

    int addRef() override { return ++m_refCount; }
    int release() override;
    // 1 and 50310: the manager; 0x58165FFE: its networkable.
    IBase* queryInterface(uint32_t iid) override;

    // Files the point into the current group; false for no object or no current group.
    bool addSpawnPoint(ISpawnPoint* point) override;
    // Takes the point out of its template's group and the list; null when it was not filed.
    ISpawnPoint* removeSpawnPoint(ISpawnPoint* point) override;
    // Destroys every group; the spawn points and the current group number stay.
    void clear() override;

    SpawnGroup* getGroup(int32_t number);
    // The group marked stale; null when absent.
    SpawnGroup* touchGroup(int32_t number);
    // -1 while no group was selected.
    int32_t getCurrentGroupId() const { return m_hasCurrentGroup ? m_currentGroup : -1; }
    SpawnGroup* getCurrentGroup();
    // The group, made when missing, as the current one. Numbers outside 0-127 are reported and kept.
    SpawnGroup* getOrCreateGroup(int32_t number);
    // Ascending numbers of the team's groups that hold a spawn point.
    const std::vector<int32_t>& getGroupIdsOfTeam(int32_t team);
    bool anyChangeableGroupOfOtherTeam(int32_t team);
    void removeGroup(int32_t number);
    const std::map<int32_t, std::unique_ptr<SpawnGroup>>& getGroups() const { return m_groups; }
    const std::vector<ISpawnPoint*>& getSpawnPoints() const { return m_spawnPoints; }

    void registerObjectSpawner(int32_t id, IObject* spawner);
    // Null when none was registered under the id.
    ObjectSpawnerList* getObjectSpawners(int32_t id);
    void unregisterObjectSpawner(IObject* spawner);

    void showDummy(bool show);
    bool isShowingDummies() const { return m_dummiesShown; }
    // Appends a line from each control point to each point of its team-1 group.
    void createLines();
    void drawDebug() override;
    // Whether createLines has built the debug lines.
    bool areLinesBuilt() const { return m_linesBuilt; }
    size_t getDebugLineCount() const { return m_debugLines.size(); }

    std::string listSpawnPoints();
    std::string listControlPoints();
    std::string listObjectSpawners();

    // The network state.
    bool initNetworkState(int32_t frame);
    // Samples the groups into the next snapshot and sets the bits of changed groups.
    void updateStateMask(uint32_t& mask);
    bool writeState(BitStream* stream, uint32_t mask);
    void readState(BitStream* stream, bool full);

    bool setObject(IObject*) override { return initNetworkState(0); }
    void sampleState(uint32_t* mask) override;
    bool writeState(BitStream* stream, BaselineRecord*, uint32_t stateMask, int32_t, bool) override
    {
        return writeState(stream, stateMask);
    }
    // applyNow asks for a full read.
    void readState(BitStream* stream, float, bool applyNow, BaselineRecord*, bool) override
    {
        readState(stream, applyNow);
    }
    int32_t getMinimumBitSize() override { return c_minimumBitSize; }

    // One group's entry of a snapshot.
    struct StateEntry {
        int32_t team;
        uint8_t usable;
        uint8_t x;
        uint8_t z;
    };
    using Snapshot = StateEntry[c_stateGroups];
    const Snapshot* currentSnapshot() const { return m_stateHistory.current(); }

    static uint8_t quantize(float v, float extent);

private:
    struct DebugLine {
        // Object ids: a line whose object has gone is not drawn.
        uint32_t from;
        uint32_t to;
        uint32_t colour;
    };

    // Groups the state covers; warns once per level when there are more.
    int stateGroupCount();
    void showDummyOn(IObject* object, const char* geometry, bool show);

    int m_refCount = 1;
    std::vector<ISpawnPoint*> m_spawnPoints;
    std::map<int32_t, ObjectSpawnerList> m_objectSpawners;
    std::map<int32_t, std::unique_ptr<SpawnGroup>> m_groups;
    int32_t m_currentGroup = -1;
    bool m_hasCurrentGroup = false;
    std::vector<int32_t> m_groupIdsResult;
    bool m_dummiesShown = false;
    std::unique_ptr<rend::LineRenderer> m_lineRenderer;
    std::vector<DebugLine> m_debugLines;
    bool m_linesBuilt = false;
    io::SnapshotRing<Snapshot, c_snapshots> m_stateHistory;
    bool m_stateOverflowReported = false;
};

// The game's spawn point manager: world::spawnPointManager when it holds one, else null.
TWSpawnPointManager* getSpawnPointManager();

} // namespace tovi::kov2::world
