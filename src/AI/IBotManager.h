/*
 * How the AI and the game reach the bots: the singleton interface
 * IBotManager, which the bot manager implements, and Bot, the interface of
 * one bot. The instance pointer is null while no bot manager exists:
 *
 *     if (IBotManager* bots = IBotManager::getInstance())
 *         for (uint32_t i = 0; i < bots->getBotCount(); ++i) ...
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AIKnowledge/BotMemoryRecords.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::world {
class IObject;
class IPlayer;
} // namespace tovi::kov2::world
namespace tovi::kov2::io {
class PlayerInput;
} // namespace tovi::kov2::io

namespace tovi::tw {

class BAPStatement;
class BotPathPlanner;
class IAIObject;
class Waypoint;
class IPlanInterpreter;

// What a bot is told of a shot that hit it, passed close or was heard.
struct ThreatRecord {
    // 1 for a hit, 0 for a shot that passed or was heard.
    int32_t hit = 0;
    std::array<float, 6> categories{};
    kov2::Vec3 from;
    kov2::Vec3 to;
    float time = 0.0f;
    float weight = 1.0f;
};

class BotScriptDebugger;

// One bot, as the bot manager hands it out.
class Bot {
public:
    virtual ~Bot() = default;

    // Deactivated bots keep their row while no player needs them.
    virtual bool isDeactivated() const = 0;
    virtual void setViewDistance(float distance) = 0;
    virtual float getViewDistance() const { return 0.0f; }
    // Renames the bot's player.
    virtual void setPlayerName(const std::string& name) = 0;
    virtual int32_t getTeam() const { return 0; }
    virtual int32_t getPlayerId() const { return -1; }
    // The handle of the bot's own information record; 0 for none.
    virtual uint32_t getInformation() const { return 0; }

    // What the bot manager's frame asks of a bot. A stand-in bot answers
    // as one without plan that decides nothing.
    // The information handle of the bot's current vehicle; 0 for none.
    virtual uint32_t getCurrentEquipment() const { return 0; }
    virtual void setCurrentEquipment(uint32_t) {}
    // 0 Full, 1 Medium, 2 Light.
    virtual int32_t getLodLevel() const { return 0; }
    // Set by the level-of-detail manager; a stand-in bot stays at Full.
    virtual void setLodLevel(int32_t) {}
    virtual bool isDead() const { return false; }
    virtual bool hasPlan() const { return false; }
    virtual bool isPlanFinished() const { return true; }
    virtual void executePlanStep() {}
    // Hands the control values to the bot's player; a bot not stepped this
    // frame releases its inputs first.
    virtual void outputControls(bool /*skipped*/) {}
    virtual int32_t makeDecision(double /*share*/) { return 0; }
    // True while the search goes on or ended well.
    virtual bool updatePathfinding(double /*share*/, bool& running, bool& waiting)
    {
        running = false;
        waiting = false;
        return false;
    }
    virtual void sense(double /*share*/) {}
    virtual void updateMemory(double /*share*/) {}
    virtual void hear(uint32_t /*information*/) {}
    virtual void resetState() {}
    virtual std::string getPlayerName() const { return std::string(); }
    // The roster's changes: a reused bot plays another player on a side.
    virtual void setDeactivated(bool) {}
    // A threat with the shooter's information handle (-1 for a shot that
    // only passed or was heard).
    virtual void addThreat(const ThreatRecord&, int32_t /*information*/) {}
    virtual void setPlayerId(int32_t) {}
    virtual void setSide(int32_t) {}
    virtual void setKitName(const std::string&) {}
    // True once an aircraft's take-off is over: its throttle is not let go.
    virtual bool getKeepThrottle() const { return false; }
    // Ends the take-off once the bot's vehicle is an aircraft.
    virtual void updateThrottleFlag() {}
    // The moral admin (by name) and personality an add-bot command chose;
    // an empty name or set keeps the side's standard one.
    virtual void setCharacter(const std::string& /*moralAdmin*/, std::vector<float> /*personality*/) {}
    // False once the bot's game player is gone (kicked, balanced away):
    // the manager then stops the bot instead of stepping it.
    virtual bool hasPlayer() const { return true; }
    // The AI object of the bot's current vehicle, looked up now; null for none.
    virtual IAIObject* getVehicleAIObject() const { return nullptr; }

    // The game's reports: death, spawn and vehicle changes.
    virtual bool isWaitingForSpawn() const { return false; }
    virtual void setWaitingForSpawn(bool) {}
    virtual void onEquipmentChanged() {}
    // False when the equipment's record is missing or is no unit.
    virtual bool setupForEquipment() { return false; }
    virtual void requestDecision() {}
    // Makes the bot's plan debugger (true) or deletes it (false).
    virtual void enableScriptDebugger(bool) {}
    // The bot's plan debugger; null while it has none.
    virtual BotScriptDebugger* getDebugger() const { return nullptr; }
    // The information handle of the vehicle the bot wants to enter, 0 for none.
    virtual uint32_t getWantedVehicle() const { return 0; }
    // A teammate entered a vehicle the bot may have wanted.
    virtual void onTeammateUsedVehicle(kov2::world::IPlayer* /*player*/) {}

    // What the collision handler tells a bot of its shots.
    // True when the bot wants the shot followed; target is where it aimed.
    virtual bool requestShotTracking(int32_t /*shotId*/, const kov2::Vec3& /*position*/, kov2::Vec3& /*target*/)
    {
        return false;
    }
    virtual void onShotHit(int32_t /*shotId*/, kov2::world::IObject* /*hit*/, int32_t /*argument*/) {}
    virtual void onShotRemoved(int32_t /*shotId*/) {}
    virtual void onShotImpact(int32_t /*shotId*/, const kov2::Vec3& /*position*/) {}
    // The per-target statistics of the object behind the information
    // handle (c_targetRecordSize entries), null for none.
    virtual float* getTargetRecord(uint32_t /*information*/) { return nullptr; }
    // The armament slot of the weapon in hand, -1 for none.
    virtual int32_t getCurrentWeaponSlot() const { return -1; }
    // The information handle of the bot's current target, 0 for none.
    virtual uint32_t getCurrentTarget() const { return 0; }

    // Per-target statistics: entry 0 counts hits, 13 + w the damage that
    // the shots of weapon slot w could have done, 21 + w what they did.
    static constexpr int32_t c_targetHits = 0;
    static constexpr int32_t c_targetPossibleDamage = 13;
    static constexpr int32_t c_targetDoneDamage = 21;
    static constexpr int32_t c_targetRecordSize = 29;

    // What action plans ask of the bot that runs them.
    enum BotType { BotMain = 0, BotOther = 1 };
    virtual BotType getBotType() const { return BotMain; }
    // The bot's number in the roster (its index); -1 for none.
    virtual int32_t getBotNumber() const { return -1; }
    // The bot manager numbers a bot as it takes it into the roster.
    virtual void setBotNumber(int32_t) {}
    // True while the bot's player is not alive or on the first step since it came alive again.
    virtual bool checkRespawn() { return false; }
    // The interpreter of the vehicle type the bot uses; null for none.
    virtual IPlanInterpreter* getPlanInterpreter() const { return nullptr; }
    // The input record the bot hands to its player; null for none.
    virtual kov2::io::PlayerInput* getPlayerInput() { return nullptr; }
    // Keeps the current plan when the bot decides again (cleared when a plan ends).
    virtual void setPlanKept(bool) {}
    virtual bool isPlanKept() const { return false; }
    // The plan the bot runs (null for none); patterns drop it with setPlan(nullptr)
    // after destroying it.
    virtual BAPStatement* getPlan() const { return nullptr; }
    virtual void setPlan(BAPStatement*) {}
    // False while the bot needs a new plan.
    virtual bool isPlanValid() const { return false; }
    // The information handle of the object the bot wants to reach.
    virtual void setTarget(uint32_t) {}
    virtual void markUsed() {}
    // An order: weights per behaviour id and the ordered behaviour; false
    // while the bot takes no orders.
    virtual bool receiveOrder(const std::vector<float>& /*weights*/, int32_t /*behaviourId*/) { return false; }
    // Asks the bot to look at its vehicle again at its next step.
    virtual void requestEquipmentCheck() {}
    // The AI time at which the bot last aimed well enough to fire.
    virtual void setEngageTime(float) {}
    // The fire records of the bot's memory, oldest first.
    virtual const std::vector<FireRecord>& getFireRecords() const;
    // The bot's sight record of the target; false without one.
    virtual bool getSighting(uint32_t /*target*/, SightRecord& /*record*/) { return false; }
    // The view of the bot's player (eye position in row 3, forward in row 2); false without a player.
    virtual bool getViewTransform(kov2::Mat4& /*view*/) { return false; }
    // Adds to the shot count of the bot's sight record of the target; false without such a record.
    virtual bool addShotsToSighting(uint32_t /*target*/, int32_t /*amount*/) { return false; }
    // A simulated shot at the target with the weapon slot that could do the
    // damage, and a simulated hit that did it, kept in the bot's sight
    // record of the target; false without such a record.
    virtual bool recordShotAtSighting(uint32_t /*target*/, int32_t /*slot*/, float /*damage*/) { return false; }
    virtual bool recordHitOnSighting(uint32_t /*target*/, int32_t /*slot*/, float /*damage*/) { return false; }

    // Where the bot has been told to go: one waypoint, replaced whole (null for none).
    virtual Waypoint* getWaypoint() const { return nullptr; }
    // A bot without a slot drops the waypoint.
    virtual void setWaypoint(std::unique_ptr<Waypoint> waypoint);
    // The bot's path caches, for the move actions; null for a bot without.
    virtual BotPathPlanner* getPathPlanner() { return nullptr; }
    // True while the bot walks the last leg of its path (or has none).
    virtual bool isOnLastLeg() const { return true; }
    // How much danger the bot's attackers pose now; 0 for none.
    virtual float getAttackerDanger() const { return 0.0f; }
    // The pose a soldier bot wants: 1 standing, 2 crouching, 3 lying.
    virtual void setWantedPose(int32_t) {}
    // The goal of the bot's current waypoint; false without a waypoint or a goal.
    virtual bool getWaypointGoal(kov2::Vec3& /*goal*/) const { return false; }
    // Collects anew the information handles of the objects without Mobile
    // plug-in within the bot's radius (its side's grids, then side 0's).
    virtual const std::vector<uint32_t>& collectNearbyStaticObjects();
};

class IBotManager {
public:
    IBotManager();
    virtual ~IBotManager();
    IBotManager(const IBotManager&) = delete;
    IBotManager& operator=(const IBotManager&) = delete;

    static IBotManager* getInstance() { return s_instance; }

    virtual uint32_t getBotCount() = 0;
    // The bot count less the deactivated bots.
    virtual uint32_t getNumberOfActiveBots() = 0;
    virtual uint32_t getNumberOfDeactivatedBots() = 0;
    // The living bot whose vehicle is that AI object, or null.
    virtual Bot* getBotOfObject(IAIObject* object) = 0;
    // The index must be below the bot count.
    virtual Bot* getBot(uint32_t index) = 0;
    virtual Bot* getBotOrNull(uint32_t index) = 0;
    virtual Bot* getBotOfPlayerId(int32_t playerId) = 0;
    virtual Bot* findBotByName(const std::string& name) = 0;
    virtual Bot* getLastAddedBot() = 0;
    virtual void onEquipmentChanged(int32_t playerId, IAIObject* vehicle) = 0;
    virtual void onBotKilled(int32_t playerId) = 0;
    virtual void onBotSpawned(int32_t playerId) = 0;
    virtual void addDamage(float amount, uint32_t targetIndex, uint32_t sourceIndex) = 0;
    // The vehicle a bot player wants to enter, or null.
    virtual kov2::world::IObject* getVehicleWantedBy(kov2::world::IPlayer* player) = 0;
    virtual void onPlayerUsedBotVehicle(kov2::world::IPlayer* player, kov2::world::IPlayer* botPlayer) = 0;
    // Deletes all bots.
    virtual bool reset() = 0;
    virtual void setShowBotSense(bool on) = 0;
    virtual bool getShowBotSense() = 0;
    // The sum of a bot's decision results; 0 (reported) outside the roster.
    virtual int32_t getDecisionResultTotal(uint32_t /*index*/) { return 0; }

private:
    static IBotManager* s_instance;
};

} // namespace tovi::tw
