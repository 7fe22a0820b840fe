/*
 * Objective mode (GPM_OBJECTIVEMODE): goals placed in a level as objective
 * objects, each made by an object spawner so that it comes back with the
 * round. Three kinds share one base (template class 38069):
 *
 *   DestroyTargetObjective (38070, "DestroyTargetObjectiveTemplate"): done when
 *       the current object of the spawner named by targetName is destroyed;
 *   ANDCompositeObjective (38072, "ANDCompositeObjectiveTemplate"): done when
 *       the objectives of all listed spawners are; its completion wins the round;
 *   TimerCompositeObjective (38075, "TimerObjectiveTemplate"): done when its
 *       time (timeLimit x objectiveAttackerTicketsMod %) has run out; wins too.
 *
 * An objective waits, is achieved when its test first passes (its delay
 * starts), and completes once objectiveDelay has passed. The server decides;
 * a client completes an objective when its replicated progress reaches 1.
 * Level loading creates the one ObjectiveManager in objective mode; level
 * scripts fill it through the console object "objectiveManager":
 *
 *     objectiveManager.registerObjectSpawner Bridge
 *     objectiveManager.setRootObjectSpawner 2 AllBridges
 *     objectiveManager.setDefender 1
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"

namespace tovi::kov2::world {

class ObjectSpawner;

class ObjectiveTemplate : public SimpleObjectTemplate {
public:
    static constexpr uint32_t c_classId = 38069;

    IObjectTemplate* queryImplementation(uint32_t classId) override;
    // The HUD's message key of the kind for a team (1 or 2); empty for another team.
    virtual std::string getCompletionText(int32_t team) = 0;

    float m_objectiveDelay = 0.0f;
    int32_t m_team = 1;
    std::string m_objectiveName;

protected:
    ~ObjectiveTemplate() override = default;
};

class DestroyTargetObjectiveTemplate : public ObjectiveTemplate {
public:
    static constexpr uint32_t c_classId = 38070;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.DestroyTargetObjective";
    static constexpr const char* c_className = "DestroyTargetObjectiveTemplate";

    DestroyTargetObjectiveTemplate();
    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    std::string getCompletionText(int32_t team) override;

    std::string m_targetName;

protected:
    ~DestroyTargetObjectiveTemplate() override = default;
};

class CompositeObjectiveTemplate : public ObjectiveTemplate {
public:
    static constexpr uint32_t c_classId = 38077;

    IObjectTemplate* queryImplementation(uint32_t classId) override;

protected:
    ~CompositeObjectiveTemplate() override = default;
};

class ANDCompositeObjectiveTemplate : public CompositeObjectiveTemplate {
public:
    static constexpr uint32_t c_classId = 38072;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.ANDCompositeObjective";
    static constexpr const char* c_className = "ANDCompositeObjectiveTemplate";

    ANDCompositeObjectiveTemplate();
    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    std::string getCompletionText(int32_t team) override;
    void addObjectiveSpawnerToComposite(const std::string& name) { m_partSpawners.push_back(name); }

    std::vector<std::string> m_partSpawners;

protected:
    ~ANDCompositeObjectiveTemplate() override = default;
};

class TimerCompositeObjectiveTemplate : public CompositeObjectiveTemplate {
public:
    static constexpr uint32_t c_classId = 38075;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.TimerCompositeObjective";
    static constexpr const char* c_className = "TimerObjectiveTemplate";

    TimerCompositeObjectiveTemplate();
    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    std::string getCompletionText(int32_t team) override;
    // Replaces the timed objectives' text of team 1 or 2 (any other team is ignored).
    static void setCompletionText(const std::string& text, int32_t team);

    float m_timeLimit = 0.0f;

protected:
    ~TimerCompositeObjectiveTemplate() override = default;
};

class Objective : public SimpleObject {
public:
    explicit Objective(ObjectiveTemplate* objectTemplate);

    void init() override;
    // The object's update, then the objective's while the round runs.
    void updateInGroup(float dt, uint32_t updateFlags) override;
    void createNetworkable() override;

    virtual void reset();
    virtual bool checkAchieved(float dt) = 0;
    virtual void onAchieved() {}
    virtual void onCompleted() {}
    virtual bool isDestroyTarget() const { return false; }
    virtual float getProgress() = 0;
    bool isFinished() const { return m_timeSinceAchieved > m_objectiveDelay; }

    // -1 (with an assertion) while no team is set.
    int32_t getTeam32() const;
    bool isCompleted() const { return m_completed; }
    float getTimeSinceAchieved() const { return m_timeSinceAchieved; }
    // The replicated completion (the networkable's reader stores it on a client).
    float getReplicatedProgress() const { return m_progress; }
    void setReplicatedProgress(float progress) { m_progress = progress; }
    ObjectiveTemplate* objectiveTemplate() const { return static_cast<ObjectiveTemplate*>(m_template); }

protected:
    ~Objective() override;

    // The award calls: the HUD's message, and on the server the score or the win.
    void announce();
    void rewardPlayer(int32_t playerId, bool ownTeam);
    void rewardTeam();

    float m_progress = 0.0f;
    float m_objectiveDelay;
    float m_timeSinceAchieved = 0.0f;
    int32_t m_team;
    bool m_completed = false;
    bool m_targetPending = true;

private:
    void updateServer(float dt);
};

class DestroyTargetObjective : public Objective {
public:
    explicit DestroyTargetObjective(DestroyTargetObjectiveTemplate* objectTemplate);

    void reset() override;
    bool checkAchieved(float dt) override;
    void onAchieved() override;
    bool isDestroyTarget() const override { return true; }
    float getProgress() override;
    // The current object of the named spawner; null while it has none.
    IObject* getTarget();
    // The target's position while it exists, else the objective's own.
    const Vec3& getAbsolutePosition() override;
    int32_t getDestroyingPlayer() const { return m_destroyingPlayer; }

protected:
    ~DestroyTargetObjective() override = default;

private:
    int32_t m_destroyingPlayer = -1;
    std::string m_targetName;
};

class ANDCompositeObjective : public Objective {
public:
    explicit ANDCompositeObjective(ANDCompositeObjectiveTemplate* objectTemplate);

    void reset() override;
    bool checkAchieved(float dt) override;
    void onAchieved() override { announce(); }
    void onCompleted() override { rewardTeam(); }
    float getProgress() override;

protected:
    ~ANDCompositeObjective() override = default;

private:
    // The objective of each listed spawner, null where none is found, in list order.
    std::vector<Objective*> parts();
};

class TimerCompositeObjective : public Objective {
public:
    explicit TimerCompositeObjective(TimerCompositeObjectiveTemplate* objectTemplate);

    bool checkAchieved(float dt) override;
    void onAchieved() override { announce(); }
    void onCompleted() override { rewardTeam(); }
    float getProgress() override;
    float getElapsed() const { return m_elapsed; }
    // The seconds a timer runs: timeLimit scaled by the tickets setting (a percentage).
    static float runTime(float timeLimit, int32_t ticketsMod) { return timeLimit * float(ticketsMod) * 0.01f; }

protected:
    ~TimerCompositeObjective() override = default;

private:
    float limit() const;

    float m_elapsed = 0.0f;
};

class ObjectiveManager {
public:
    // Objectives register on clients (the server asks the spawners).
    void registerObjective(Objective* objective);
    void unregisterObjective(Objective* objective);
    // The objective that the spawner object holds now; null when it holds none.
    Objective* getObjectiveOf(IObject* spawner);
    // The object spawner of that name; null (an assertion) for another object.
    ObjectSpawner* getSpawner(const std::string& name);
    Objective* getObjectiveBySpawnerName(const std::string& name);
    // The objective of the team's root spawner; null without one.
    Objective* getRootObjective(int32_t team);
    // Client: the registered objectives; server: those of the registered spawners, in name order.
    std::vector<Objective*> collectObjectives();
    bool isClient();

    // The console settings.
    void registerObjectSpawner(const std::string& name) { m_spawnerNames.emplace(name, 0); }
    void setRootObjectSpawner(int32_t team, const std::string& name) { m_rootSpawners.emplace(team, name); }
    void setDefender(int32_t team) { m_defender = team; }
    int32_t getDefender() const { return m_defender; }

    bool m_defenderLoseTicketsOnDeath = false;
    bool m_attackerLoseTicketsOnDeath = true;

private:
    std::vector<Objective*> m_objectives;
    std::map<int32_t, std::string> m_rootSpawners;
    std::map<std::string, int32_t> m_spawnerNames;
    int32_t m_defender = 0;
};

// The objective manager of the level; null outside objective mode.
extern ObjectiveManager* objectiveManager;
// Level loading: a new manager in objective mode, none otherwise.
void makeObjectiveManager(bool objectiveMode);

// A round restart's goals: every control point, supply depot and object
// spawner back to its template's state, and in objective mode every objective.
void resetRoundGoals();

// The start of an objective round: every object spawner is reset; in
// objective mode the defender's tickets become 100 ("Defender has to be
// set for objective mode" without one). tickets[0] and [1] are teams 1 and 2.
void startObjectiveRound(bool objectiveMode, int32_t tickets[2]);

} // namespace tovi::kov2::world
