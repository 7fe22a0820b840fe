/*
 * The bot manager's tuning and per-bot statistics, as the AIBotManager
 * console object and the statistics display reach them: how bots of each
 * level of detail (Full, Medium, Light) gain priority and weight, when they
 * are due a decision, and how the manager's share splits between
 * decisions, path searches and sensing. The bot manager is the one
 * instance; null while none exists:
 *
 *     if (IBotManagerModifier* modifier = IBotManagerModifier::getInstance())
 *         modifier->setSystemQuotient(1, 1, 2);   // 0.25, 0.25, 0.5
 */
#pragma once

#include <cstdint>

namespace tovi::tw {

class IBotManagerModifier {
public:
    IBotManagerModifier();
    virtual ~IBotManagerModifier();
    IBotManagerModifier(const IBotManagerModifier&) = delete;
    IBotManagerModifier& operator=(const IBotManagerModifier&) = delete;

    static IBotManagerModifier* getInstance() { return s_instance; }

    virtual void setLodLevelTicks(uint32_t full, uint32_t medium, uint32_t light) = 0;
    virtual void setLodLevelPriority(uint32_t full, uint32_t medium, uint32_t light) = 0;
    virtual void setPlannedDecisionMakingThreshold(double full, double medium, double light) = 0;
    virtual void setUnplannedDecisionMakingThreshold(double full, double medium, double light) = 0;
    virtual void setDecisionMakingInterleave(uint32_t planned, uint32_t unplanned) = 0;
    // Shares of their total; a total of 0 is refused with a warning.
    virtual void setSensingQuotient(uint32_t sensing, uint32_t memory) = 0;
    virtual void setSystemQuotient(uint32_t decisions, uint32_t pathfinding, uint32_t sensing) = 0;
    virtual uint32_t getLodLevelFullTicks() = 0;
    virtual uint32_t getLodLevelMediumTicks() = 0;
    virtual uint32_t getLodLevelLightTicks() = 0;
    virtual uint32_t getLodLevelFullPriority() = 0;
    virtual uint32_t getLodLevelMediumPriority() = 0;
    virtual uint32_t getLodLevelLightPriority() = 0;
    virtual double getPlannedDecisionMakingThresholdFull() = 0;
    virtual double getPlannedDecisionMakingThresholdMedium() = 0;
    virtual double getPlannedDecisionMakingThresholdLight() = 0;
    virtual double getUnplannedDecisionMakingThresholdFull() = 0;
    virtual double getUnplannedDecisionMakingThresholdMedium() = 0;
    virtual double getUnplannedDecisionMakingThresholdLight() = 0;
    virtual uint32_t getPlannedDecisionMakingInterleave() = 0;
    virtual uint32_t getUnplannedDecisionMakingInterleave() = 0;
    virtual double getSensingQuotient() = 0;
    virtual double getMemoryUpdateQuotient() = 0;
    virtual double getSystemDecisionMakingQuotient() = 0;
    virtual double getSystemPathfindingQuotient() = 0;
    // 1 - the decision-making and pathfinding quotients.
    virtual double getSystemSensingQuotient() = 0;
    virtual uint32_t getBotCount() = 0;
    // A statistics period starts again; an index outside the roster is reported.
    virtual void resetBotStatistics(uint32_t index) = 0;
    virtual void resetAllBotStatistics() = 0;
    // A bot's statistics; an index outside the roster is reported and reads 0.
    virtual int32_t getPlanExecutionCount(uint32_t index) = 0;
    virtual int32_t getDecisionCount(uint32_t index) = 0;
    virtual int32_t getSensingCount(uint32_t index) = 0;
    virtual double getPlanExecutionTime(uint32_t index) = 0;
    virtual double getDecisionTime(uint32_t index) = 0;
    virtual double getSensingTime(uint32_t index) = 0;
    virtual bool getPathfindingActive(uint32_t index) = 0;
    virtual bool getLastSearchSucceeded(uint32_t index) = 0;
    virtual bool getWaitingForPathfinding(uint32_t index) = 0;
    virtual double getPathfindingTime(uint32_t index) = 0;
    // Deletes every bot.
    virtual bool reset() = 0;
    virtual void enableBotScriptDebugger(bool on) = 0;

private:
    static IBotManagerModifier* s_instance;
};

} // namespace tovi::tw
