/*
 * Control points (template class 38053, class name "ControlPoint"; also an
 * animated bundle template): capturable places. Soldiers of one team inside
 * the radius take a neutral point after timeToGetControl; enemies make an
 * owned point neutral after timeToLoseControl. While the point is held its
 * spawn group(s) (marked groupEnableToChangeTeam) and the object spawners
 * filed under objectSpawnerId belong to the owner; otherwise the groups go
 * back to team 0 and the spawners are switched off. The server decides in
 * the frame update; clients take the owner from the point's networkable:
 *
 *     ObjectTemplate.create ControlPoint CP1
 *     ObjectTemplate.team 1
 *     ObjectTemplate.spawnGroupId 6
 *     ...
 *     point->update(dt);                    // the capture rules, server only
 *     int32_t value = point->getAreaValueTeam1();
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "WorldObjTemplTW/AnimatedBundle.h"

namespace tovi::kov2::world {

class ControlPointTemplate : public AnimatedBundleTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassControlPoint;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.ControlPoint";
    static constexpr const char* c_className = "ControlPoint";

    uint32_t getClassId() override { return c_classId; }
    // 38053 and the animated bundle's answers.
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    // The bundle's lines, then the control point's (not the animated bundle's).
    bool save(IStream* stream) override;

    void setAreaValue(uint32_t value) { m_areaValueTeam1 = m_areaValueTeam2 = value; }
    // The first geometry given for a team stays.
    void setTeamGeometry(int32_t team, const std::string& geometry) { m_teamGeometries.emplace(team, geometry); }
    // The team's geometry; empty for a team without one.
    std::string teamGeometry(int32_t team) const;

    float m_radius = 10.0f;
    int32_t m_team = 0;
    std::string m_controlPointName;
    std::map<int32_t, std::string> m_teamGeometries;
    float m_timeToGetControl = 5.0f;
    float m_timeToLoseControl = 5.0f;
    bool m_disableIfEnemyInsideRadius = false;
    bool m_disableWhenLosingControl = false;
    bool m_loseControlWhenEnemyClose = true;
    bool m_loseControlWhenNotClose = false;
    bool m_unableToChangeTeam = false;
    uint32_t m_minNrToTakeControl = 1;
    int32_t m_spawnGroupId = -1;
    int32_t m_secondSpawnGroupId = -1;
    int32_t m_objectSpawnerId = -1;
    uint32_t m_onlyTakeableByTeam = 0;
    uint32_t m_areaValueTeam1 = 0;
    uint32_t m_areaValueTeam2 = 0;

protected:
    ~ControlPointTemplate() override = default;
};

class ControlPoint : public AnimatedBundle {
public:
    enum Status : int32_t {
        CPSNeutral = 1,
        CPSBeingLost = 2,
        CPSBeingTaken = 3,
        CPSHeld = 4,
    };

    explicit ControlPoint(ControlPointTemplate* objectTemplate);

    // Stores the object manager's index, shows the team geometry; on the
    // server an owned point is held with its groups on.
    void init() override;
    // The capture rules, on the server while the round runs.
    void update(float dt) override;
    void createNetworkable() override;

    // The template's values while the groups are on, else 0.
    int32_t getAreaValueTeam1() const;
    int32_t getAreaValueTeam2() const;
    // Ignored with unableToChangeTeam; tells the game on the server.
    void setControlTeam(int32_t team);
    // Round restart: back to the template's owner.
    void reset();

    int32_t getControlTeam() const { return m_ownerTeam; }
    int32_t getStatus() const { return m_status; }
    bool getGroupsOn() const { return m_groupsOn != 0; }
    // The networkable's held flag.
    void setGroupsOnFlag(bool on) { m_groupsOn = on ? 1 : 0; }
    int32_t getTakingTeam() const { return m_takingTeam; }
    float getGetControlTimer() const { return m_getControlTimer; }
    float getLoseControlTimer() const { return m_loseControlTimer; }
    int32_t getControlPointIndex() const { return m_controlPointIndex; }
    ControlPointTemplate* controlPointTemplate() const { return static_cast<ControlPointTemplate*>(m_template); }

    // The team-1 spawn group of a control point object; -1 for anything else.
    static int32_t spawnGroupOf(IObject* object);

protected:
    ~ControlPoint() override = default;

private:
    struct Presence {
        int32_t defenders = 0;
        int32_t attackers = 0;
        int32_t attackerTeam = 0;
        bool twoAttackingTeams = false;
    };
    Presence countPresence();
    void updateWithDefenders(const Presence& presence, float dt);
    void updateWithAttackers(const Presence& presence, float dt);
    void updateEmpty(float dt);
    void creditCapture(int32_t team);

    bool ignoresTeam(int32_t team) const;
    void held(bool enemyInside);
    void take(int32_t team, float dt);
    void lose(int32_t team, float dt);
    void captured(int32_t team);
    void neutralised(int32_t team);
    void restart();
    void fillTimers();

    void switchGroupsOn();
    void switchGroupsOff();
    void setSpawnGroupTeam(int32_t group, int32_t team);
    void switchObjectSpawners(bool on);
    void refreshTeamGeometry();
    void report();

    float m_loseControlTimer;
    float m_getControlTimer;
    int32_t m_takingTeam = 0;
    int32_t m_ownerTeam;
    int32_t m_groupsOn = 0;
    int32_t m_status = CPSNeutral;
    int32_t m_controlPointIndex = -1;
    int32_t m_reportedTeam = -100;
    int32_t m_reportedStatus = -100;
};
static_assert(fitsObjectPool<ControlPoint>, "ControlPoint is larger than an object pool element");

} // namespace tovi::kov2::world
