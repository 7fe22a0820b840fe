/*
 * A bot: it follows its player's life and vehicle, and at its turn to
 * decide lets the behaviours of its vehicle type compute urgencies, level
 * by level within its share of the frame, and selects the most urgent
 * through its urgency merger, keeping its choice while the urgency stays
 * within the commitment band. The player is held by id and looked up at
 * every use: a player destroyed under a living bot reads as dead, and the
 * bot manager deactivates it.
 *
 *     botManager->createBot(std::make_unique<BotMain>(playerId, side, kit, name));
 *
 * Behaviours are not owned: the AI settings keep them per vehicle type.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AI/IBotManager.h"
#include "AI/BotMemory.h"
#include "AI/IPlanInterpreter.h"
#include "AI/UrgencyMerger.h"
#include "AIBot/BotCollisionQuery.h"
#include "Engine/Io/Input.h"

namespace tovi::kov2 {
class Frustum;
}

namespace tovi::tw {

class BotBehaviour;
class BotMoralAdmin;
class Information;
class BotPathBody;
class Information;

namespace AI {
// Builds the plan a bot without usable equipment runs (it presses the first
// menu key), owned by nobody yet; the plan classes install it.
using FallbackPlanMaker = BAPStatement* (*)(Bot* bot);
void setFallbackPlanMaker(FallbackPlanMaker maker);
} // namespace AI

class BotMain final : public Bot {
public:
    BotMain(int32_t playerId, int32_t side, std::string kit, std::string name);

    bool isDeactivated() const override { return m_deactivated; }
    // A deactivated bot gives its path search back.
    void setDeactivated(bool on) override;
    void setViewDistance(float distance) override { m_viewDistance = distance; }
    float getViewDistance() const override { return m_viewDistance; }
    int32_t getLodLevel() const override { return m_lodLevel; }
    void setLodLevel(int32_t level) override { m_lodLevel = level; }
    void setPlayerName(const std::string& name) override { m_name = name; }
    std::string getPlayerName() const override;
    int32_t getTeam() const override { return m_side; }
    void setSide(int32_t side) override { m_side = side; }
    int32_t getPlayerId() const override { return m_playerId; }
    void setPlayerId(int32_t id) override
    {
        m_playerId = id;
        m_hadPlayer = false;
    }
    // Dead while its player is gone or its soldier does not live.
    bool isDead() const override;
    // The record of its player's vehicle for its side; 0 without one.
    uint32_t getCurrentEquipment() const override;
    // False once the player, found before, is gone; a player not yet in the
    // game's list does not count as gone.
    bool hasPlayer() const override;
    IAIObject* getVehicleAIObject() const override;
    bool isWaitingForSpawn() const override { return m_waitingForSpawn; }
    void setWaitingForSpawn(bool on) override { m_waitingForSpawn = on; }
    void setKitName(const std::string& kit) override { m_kit = kit; }
    const std::string& getKit() const { return m_kit; }

    // ---- behaviour selection ----
    void setBotNumber(int32_t index) override
    {
        m_botNumber = index;
        m_collisionQuery.attachLookup(index, &BotMain::collisionRecords);
    }
    int32_t getBotNumber() const override { return m_botNumber; }
    IPlanInterpreter* getPlanInterpreter() const override { return m_interpreter; }
    // setupForEquipment takes the vehicle type's; a bot may be given one.
    void setPlanInterpreter(IPlanInterpreter* interpreter) { m_interpreter = interpreter; }

    // Sizes the tables for the count of behaviour ids; the behaviours,
    // queues and the choice are dropped, the weights set to 1.
    void setBehaviourCount(int32_t count);
    int32_t getBehaviourCount() const { return int32_t(m_behaviours.size()); }
    // The behaviour serving the id; null for none or an id outside.
    BotBehaviour* getBehaviour(int32_t id) const
    {
        return id >= 0 && size_t(id) < m_behaviours.size() ? m_behaviours[size_t(id)] : nullptr;
    }
    // Serves behaviour id with the behaviour (null for none); a behaviour
    // new to the bot joins the queue of its level.
    void setBehaviour(BotBehaviour* behaviour, int32_t id);
    void removeBehaviour(const BotBehaviour* behaviour);
    // The behaviours of the equipment's vehicle type and its interpreter.
    bool setupForEquipment() override;
    // Evaluates behaviours within the share (real seconds) and selects one;
    // the count of behaviours evaluated in full with a positive weight.
    int32_t makeDecision(double share) override;
    void requestDecision() override { m_forceReplan = true; }
    void resetState() override;
    // The next decision compares the bot's vehicle with the one its
    // behaviours serve first.
    void requestEquipmentCheck() override { m_equipmentCheck = true; }
    // The equipment the behaviours were set up for; 0 for none.
    uint32_t getSetUpEquipment() const { return m_equipment; }
    bool isFallbackPlanActive() const { return m_fallbackPlanActive; }

    // ---- damage ----
    // Summed between decisions; each decision smooths them (0.2 new, 0.8 old).
    void addDamageA(float amount) { m_damage[0] += amount; }
    void addDamageB(float amount) { m_damage[1] += amount; }
    float getSmoothedA() const { return m_smoothedDamage[0]; }
    float getSmoothedB() const { return m_smoothedDamage[1]; }

    // ---- vehicles ----
    // The vehicle the bot's change behaviour chose to enter (0 for none);
    // the game lets the bot's use reach only that one.
    uint32_t getWantedVehicle() const override { return m_wantedVehicle; }
    void setWantedVehicle(uint32_t information) { m_wantedVehicle = information; }
    // A teammate asked for the bot's vehicle: the bot remembers it and when,
    // unless it is on foot.
    void onTeammateUsedVehicle(kov2::world::IPlayer* player) override;
    void onTeammateContact(uint32_t vehicle, float time);
    uint32_t getTeammateContact() const { return m_teammateContact; }
    float getTeammateContactTime() const { return m_teammateContactTime; }
    void clearTeammateContact();
    // The AI time the bot last changed its equipment.
    double getEquipmentTime() const { return m_equipmentTime; }

    // ---- plan debugging ----
    void enableScriptDebugger(bool on) override;
    BotScriptDebugger* getDebugger() const override { return m_debugger.get(); }
    // Small values a pattern keeps for the plan it built; emptied when the plan is rebuilt.
    std::vector<std::shared_ptr<void>>& getOwnedList() { return m_ownedList; }
    // The float of the current-behaviour record that scales ordered urgencies.
    float getCurrentBehaviourFactor() const { return 1.0f; }

    // The weight of behaviour i for the coming pass.
    float getDecisionWeight(int32_t id) const;
    // The behaviour the last pass selected; null before any.
    BotBehaviour* getActiveBehaviour() const;
    // The id the last pass selected (-1 while none) and the AI time it did.
    int32_t getCurrentBehaviourId() const { return m_currentBehaviourId; }
    double getCurrentBehaviourTime() const { return m_currentBehaviourTime; }
    // The ids waiting in a level's queue, front first.
    std::vector<uint16_t> getLevelQueue(size_t level) const;
    bool needsNewPlan() const { return m_needNewPlan; }
    void invalidatePlan() { m_needNewPlan = true; }

    // ---- the plan ----
    ~BotMain() override;
    // One step of the plan through the vehicle type's interpreter; without
    // a plan, the vehicle type's default behaviour gives one.
    void executePlanStep() override;
    bool hasPlan() const override { return m_plan != nullptr; }
    bool isPlanFinished() const override { return m_needNewPlan; }
    bool isPlanValid() const override { return !m_needNewPlan; }
    bool isDefaultPlan() const { return m_planFromDefault; }
    BAPStatement* getPlan() const override { return m_plan; }
    void setPlan(BAPStatement* plan) override { m_plan = plan; }
    void setPlanKept(bool on) override { m_planKept = on; }
    bool isPlanKept() const override { return m_planKept; }
    // The bot's vehicle changed: the plan goes at the next step, the next decision re-plans.
    void onEquipmentChanged() override;

    // ---- controls ----
    kov2::io::PlayerInput* getPlayerInput() override { return &m_input; }
    bool getViewTransform(kov2::Mat4& view) override;
    // Sets the channels of each group asked for to 0: axes (the throttle
    // stays in an aircraft), look, buttons (crouch and lie stay with a
    // living soldier).
    void resetControls(bool axes, bool look, bool buttons);
    // Set while the bot's equipment is an aircraft; a change of equipment clears it.
    void updateThrottleFlag() override;
    bool getKeepThrottle() const override { return m_keepThrottle; }
    // Hands the input record to the player; a bot not stepped this frame
    // first lets go of lie, fire, alternative fire and reload.
    void outputControls(bool skipped) override;
    // 1 standing, 2 crouching, 3 lying; kept while a change is pending.
    void setWantedPose(int32_t pose) override;
    int32_t getWantedPose() const { return m_wantedPose; }
    bool isPoseChangePending() const { return m_posePending; }
    // Turns the wanted pose into crouch and lie presses for the soldier's
    // stance now; run at the end of every plan step.
    void updatePose();
    // The same for a known stance (0: not a soldier).
    void updatePose(int32_t stance);

    // ---- weights and orders ----
    // Weights of count entries (shorter input is refused with a Warning).
    bool setPersonalityWeights(const float* weights, int32_t count);
    bool setPersonalWeights(const float* weights, int32_t count);
    static void setGlobalWeights(std::vector<float> weights) { s_globalWeights = std::move(weights); }
    void setAcceptsOrders(bool on) { m_acceptsOrders = on; }
    bool acceptsOrders() const { return m_acceptsOrders; }
    // False, changing nothing, while orders are not accepted.
    bool receiveOrder(const std::vector<float>& weights, int32_t behaviourId) override;
    bool isOrderedBehaviour(int32_t id) const { return id == m_orderedBehaviour; }
    void computeEffectiveWeights();
    const std::vector<float>& getEffectiveWeights() const { return m_effectiveWeights; }

    // ---- morale ----
    float getMorale() const { return m_morale; }
    void setMorale(float morale) { m_morale = morale; }
    // -1 before the admin chose one.
    int32_t getMoraleLevel() const { return m_moraleLevel; }
    void setMoraleLevel(int32_t level) { m_moraleLevel = level; }
    // Without one of its own the bot uses its side's standard admin, looked up at use.
    // Not owned: it must outlive the bot.
    void setMoralAdmin(BotMoralAdmin* admin) { m_moralAdmin = admin; }
    // The admin is kept by name and looked up in the AI console at use (the
    // console may be made anew); the personality is copied and replaces the
    // side's standard one at once when the bot is set up, else at its setup.
    void setCharacter(const std::string& moralAdmin, std::vector<float> personality) override;
    const std::string& getMoralAdminName() const { return m_moralAdminName; }
    // Adds to the morale and lets the admin re-evaluate the level; true when it changed.
    bool addMorale(float amount);

    // ---- waypoint and paths ----
    Waypoint* getWaypoint() const override { return m_waypoint.get(); }
    void setWaypoint(std::unique_ptr<Waypoint> waypoint) override;
    BotPathPlanner* getPathPlanner() override { return m_pathPlanner.get(); }
    bool isOnLastLeg() const override;
    bool getWaypointGoal(kov2::Vec3& goal) const override;
    // The bot's collision query; its answers come from the collision handler.
    BotCollisionQuery& getCollisionQuery() { return m_collisionQuery; }
    // A shot fired while a collision query waits is followed towards the query's point.
    bool requestShotTracking(int32_t shotId, const kov2::Vec3& position, kov2::Vec3& target) override;
    // The tracked shot gone: the handler's record of the bot is cleared.
    void onShotRemoved(int32_t shotId) override;
    int32_t getTrackedShot() const { return m_trackedShot; }
    // One budgeted step of the active path's search; a dead bot gives its search back.
    bool updatePathfinding(double share, bool& running, bool& waiting) override;

    // ---- senses and memories ----
    // One continuation of the sight cycle within the budget (real seconds).
    void sense(double share) override;
    // Hearing, the sight refresh, the enemy lists and the danger sums.
    void updateMemory(double share) override;
    void hear(uint32_t information) override;
    void addThreat(const ThreatRecord& threat, int32_t information) override;
    const std::vector<FireRecord>& getFireRecords() const override { return m_fireMemory.getRecords(); }
    bool getSighting(uint32_t target, SightRecord& record) override;
    bool addShotsToSighting(uint32_t target, int32_t amount) override;
    bool recordShotAtSighting(uint32_t target, int32_t slot, float damage) override
    {
        return m_sightMemory.noteShot(target, slot, damage);
    }
    bool recordHitOnSighting(uint32_t target, int32_t slot, float damage) override
    {
        return m_sightMemory.noteHit(target, slot, damage);
    }
    float getAttackerDanger() const override { return m_fireMemory.getAttackerDanger(); }
    // A sighting found by this bot or one sharing its vehicle.
    void recordSighting(uint32_t target, const kov2::Vec3& local, int32_t partIndex, const kov2::Vec3& world);
    SightMemory& getSightMemory() { return m_sightMemory; }
    FireMemory& getFireMemory() { return m_fireMemory; }
    int32_t getSightCone() const { return m_coneCycle.getCone(); }
    // The frustum of the cone the sight looks through now, in world space;
    // false without equipment or a view.
    bool getSensingFrustum(kov2::Frustum& frustum);
    // The heard objects, oldest check first (quiet ones are forgotten after 30 s).
    const std::list<HearingRecord>& getHeard() const { return m_hearing.getRecords(); }
    // The chance test of the noise the object behind the information makes now.
    bool canHear(Information& enemy);
    // How much the scout behaviour counts; the sense entry drops it once the bot sensed what it waited for.
    float getScoutWeight() const { return m_scoutWeight; }
    void setScoutWeight(float weight) { m_scoutWeight = weight; }
    float getDirectionTimer(uint32_t index) const { return m_directionTimers.get(index); }
    void resetDirectionTimer(uint32_t index) { m_directionTimers.reset(index); }
    const std::vector<uint32_t>& collectNearbyStaticObjects() override;
    // Appends the records without mobile information within the record's
    // physical radius: the side's unit and other grids, then side 0's.
    static void collectStaticObjectsNear(const Information& info, int32_t side, std::vector<uint32_t>& out);
    // The AI time of the last collectNearbyStaticObjects.
    float getNearbyStaticTime() const { return m_nearbyStaticTime; }

private:
    kov2::world::IPlayer* player() const;
    // The running collision handler's per-bot records; null without one.
    static ICollisionRecordSource* collisionRecords();
    static double aiTime();
    static double realTime();
    // Hearing is muted for 3 s after a collision query.
    bool isHearingMuted(float now) const;
    // Checks the heard objects again until the real-time deadline.
    void updateHearing(float now, double deadline);
    bool hasBehaviour(int32_t id) const;
    // The planning pass's look at the vehicle: true when the pass ends with the fallback plan.
    bool checkEquipment();
    // Sets the height channel from the soldier's height above the terrain.
    void updateHeightChannel();
    // The behaviour's plan for the bot, the bot's current plan being the
    // behaviour's while it decides; the result is the behaviour's.
    BAPStatement* planOf(BotBehaviour* behaviour);
    void dropPlan();

    int32_t m_playerId;
    int32_t m_side;
    std::string m_kit;
    std::string m_name;
    float m_viewDistance = 0.0f;
    int32_t m_lodLevel = 0;
    bool m_deactivated = false;
    bool m_waitingForSpawn = false;
    mutable bool m_hadPlayer = false;

    int32_t m_botNumber = -1;
    IPlanInterpreter* m_interpreter = nullptr;
    std::vector<BotBehaviour*> m_behaviours;
    // The merger's generator list: the same behaviours.
    std::vector<UrgencyGenerator*> m_behaviourTable;
    std::unique_ptr<UrgencyMerger> m_merger;
    std::vector<std::deque<uint16_t>> m_levelQueues;
    int32_t m_currentBehaviourId = -1;
    double m_currentBehaviourTime = 0.0;
    bool m_needNewPlan = true;
    bool m_forceReplan = false;
    BAPStatement* m_plan = nullptr;
    bool m_planFromDefault = false;
    bool m_planKept = false;
    kov2::io::PlayerInput m_input;
    int32_t m_wantedPose = 1;
    bool m_posePending = false;
    double m_lastPosePress = -1.0e30;

    std::vector<float> m_personalWeights;
    std::vector<float> m_personalityWeights;
    std::vector<float> m_orderWeights;
    std::vector<float> m_effectiveWeights;
    bool m_acceptsOrders = false;
    int32_t m_orderedBehaviour = 255;
    static std::vector<float> s_globalWeights;
    float m_morale = 0.5f;
    int32_t m_moraleLevel = -1;
    BotMoralAdmin* m_moralAdmin = nullptr;
    std::string m_moralAdminName;
    bool m_keepThrottle = false;
    std::vector<float> m_chosenPersonality;

    std::unique_ptr<Waypoint> m_waypoint;
    std::unique_ptr<BotPathBody> m_pathBody;
    std::unique_ptr<BotPathPlanner> m_pathPlanner;
    BotCollisionQuery m_collisionQuery{-1, nullptr};
    int32_t m_trackedShot = -1;
    uint32_t m_equipment = 0;
    bool m_equipmentCheck = false;
    bool m_fallbackPlanActive = false;
    float m_damage[2] = {1.0f, 1.0f};
    float m_smoothedDamage[2] = {0.0f, 0.0f};
    uint32_t m_wantedVehicle = 0;
    uint32_t m_teammateContact = 0;
    float m_teammateContactTime = -1.0e30f;
    double m_equipmentTime = 0.0;
    std::unique_ptr<BotScriptDebugger> m_debugger;
    std::vector<std::shared_ptr<void>> m_ownedList;

    SightConeCycle m_coneCycle;
    DirectionTimers m_directionTimers;
    SightMemory m_sightMemory;
    FireMemory m_fireMemory;
    HearingMemory m_hearing;
    float m_scoutWeight = 0.0f;
    int32_t m_senseStage = 0;
    size_t m_senseCursor = 0;
    kov2::Vec3 m_coneForward{0.0f, 0.0f, 1.0f};
    // {squared distance, information handle}
    std::vector<std::pair<float, uint32_t>> m_senseCandidates;
    std::vector<uint32_t> m_nearbyStatic;
    float m_nearbyStaticTime = 0.0f;
};

} // namespace tovi::tw
