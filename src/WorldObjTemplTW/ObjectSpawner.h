/*
 * Object spawners (template class 38049, class name "ObjectSpawner"):
 * invisible objects of a level that keep vehicles (or any objects) coming
 * for their team. The server's spawner keeps up to maxNrOfObjectSpawned of
 * its objects alive, waits a delay that shrinks as the server fills, clears
 * wrecks from its pad, may hold a fresh vehicle until its engine runs, and
 * hands each vehicle its abandon time. Control points switch the spawners of
 * their objectSpawnerId between teams; clients never spawn:
 *
 *     ObjectTemplate.create ObjectSpawner CarSpawner
 *     ObjectTemplate.setObjectTemplate 2 DemoCar
 *     Object.create CarSpawner
 *     Object.setOSId 6                       // control points address group 6
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"

namespace tovi::kov2::world {

class ObjectSpawnerTemplate : public SimpleObjectTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassObjectSpawner;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.ObjectSpawner";
    static constexpr const char* c_className = "ObjectSpawner";

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    // The simple object's lines, then each property that differs from its default.
    bool save(IStream* stream) override;

    // The first template given for a team stays.
    void setObjectTemplate(int32_t team, const std::string& name) { m_objectTemplates.emplace(team, name); }
    // Every template name in team order, each followed by a line break.
    std::string objectTemplateNames() const;
    void setSpawnDelay(float delay) { m_minSpawnDelay = m_maxSpawnDelay = delay; }

    std::string m_effectOnSpawn;
    std::map<int32_t, std::string> m_objectTemplates;
    float m_minSpawnDelay = 30.0f;
    float m_maxSpawnDelay = 60.0f;
    float m_timeToLive = 30.0f;
    float m_distance = 100.0f;
    uint32_t m_team = 0;
    bool m_spawnDelayAtStart = false;
    int32_t m_nrOfObjectToSpawn = -1;
    uint32_t m_maxNrOfObjectSpawned = 1;
    float m_radius = 5.0f;
    float m_useButtonRadius = 0.0f;
    Vec3 m_spawnOffset;
    float m_damageWhenLost = 1.0f;
    bool m_holdObject = false;
    bool m_teamOnVehicle = false;
    bool m_activeAtStart = true;

protected:
    ~ObjectSpawnerTemplate() override = default;
};

class ObjectSpawner : public SimpleObject {
public:
    explicit ObjectSpawner(ObjectSpawnerTemplate* objectTemplate);

    // The base init, then the object manager files the spawner.
    void init() override;
    // The manager and the spawn point manager forget the spawner first.
    void removeFromWorld() override;
    // The spawn cycle, on the server.
    void update(float dt) override;
    bool save(IStream* stream) override;

    // Files the spawner under the id (above 0) with the spawn point manager.
    void setOSId(int32_t id);
    int32_t getOSId() const { return m_osId; }
    // In the pre-game state also the restart team, and the next spawn comes at once.
    void setSpawnerTeam(int32_t team);
    int32_t getSpawnerTeam() const { return m_team; }
    // The team that a round restart brings back; also the current team.
    void setRestartTeam(int32_t team);
    int32_t getRestartTeam() const { return m_initialTeam; }
    // Unless the spawn is due at once, the timer restarts with the current delay.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Round restart: the template's state again, except that a live object
    // it made that still stands on the pad stays its first.
    void reset();

    int32_t getLastSpawnedId() const { return m_lastSpawnedId; }
    // The last id while holding, else -1.
    int32_t getHeldObjectId() const { return m_holding ? m_lastSpawnedId : -1; }
    void stopHolding() { m_holding = false; }
    float getUseButtonRadius() const { return spawnerTemplate()->m_useButtonRadius; }
    // Set by the server when a player uses the spawner within its use-button range.
    void trigger() { m_triggered = true; }
    void playSpawnEffect();

    // minimum + (maximum - minimum) x (1 - players / maximum players); no
    // maximum counts as an empty server.
    static float spawnDelay(float minimum, float maximum, int32_t players, int32_t maxPlayers);
    // The delay for the game's players now.
    float currentSpawnDelay() const;
    float getSpawnTimer() const { return m_spawnTimer; }
    const std::vector<int32_t>& getSlots() const { return m_slots; }
    int32_t getObjectsToSpawn() const { return m_objectsToSpawn; }
    const Vec3& getSpawnOffset() const { return m_spawnOffset; }
    void setSpawnOffset(const Vec3& offset) { m_spawnOffset = offset; }
    // Spawns now; the new object's id, -1 when none was made.
    int32_t spawn();

    ObjectSpawnerTemplate* spawnerTemplate() const { return static_cast<ObjectSpawnerTemplate*>(m_template); }

protected:
    ~ObjectSpawner() override;

private:
    void resolveTemplates();
    void startTimer();
    void freeGoneSlots();
    void handleFreeSlot(int32_t& slot, float dt);
    void runTimer(float dt);
    // Takes a live object made before a reset as if spawned just now.
    void keepSpawned(int32_t id);
    void updateHolding();
    void releaseHeld(IObject* object);
    void prepareSpawned(IObject* object);
    bool onPad(IObject* object);
    int32_t teamAtRoot();

    int32_t m_osId = -1;
    std::vector<int32_t> m_slots;
    int32_t m_lastSpawnedId = -1;
    float m_spawnTimer = -1.0f;
    bool m_active;
    int32_t m_team;
    int32_t m_initialTeam;
    std::map<int32_t, IObjectTemplate*> m_templates;
    int32_t m_objectsToSpawn;
    bool m_triggered = false;
    Vec3 m_spawnOffset;
    IObjectTemplate* m_effect = nullptr;
    bool m_holding;
};
static_assert(fitsObjectPool<ObjectSpawner>, "ObjectSpawner is larger than an object pool element");

// A player's use at the position: every registered spawner whose
// useButtonRadius exceeds the squared distance to it is triggered.
void triggerObjectSpawnersNear(const Vec3& position);
// The object manager's spawner at that place of its list (server and clients
// list the level's spawners alike) is triggered; false when there is none.
bool triggerObjectSpawnerByIndex(int32_t index);

} // namespace tovi::kov2::world
