/*
 * The plans of the idle and bail-out behaviours. The idle plans of soldiers
 * and ground vehicles release every control, step after step, for ever; the
 * bail-out plan presses use once and asks the bot to look at its vehicle
 * again. Each pattern stamps its statements with its behaviour's id and
 * hands a bot back the plan it still runs:
 *
 *     BBPIdleInfantery idle(behaviourId);
 *     idle.initiate(bot->getBotNumber());
 *     BAPStatement* plan = idle.createPlan(bot);   // owned by the pattern
 *
 * Linking this folder installs the patterns in the behaviour manager.
 */
#pragma once

#include <cstdint>

#include "AIBotBehaviour/BotBehaviour.h"

namespace tovi::tw {

class BotMain;

// What every pattern of this folder does before it builds: a bot not
// initiated loses its plan; true when the pattern may go on. The pattern
// owns the bot's plan while it decides.
bool preparePlan(BotBehaviourPattern& pattern, Bot* bot);
// The bot's current plan when it is valid and was built by that behaviour;
// any other plan is destroyed (the pattern owning it) and dropped.
BAPStatement* keepOwnPlan(BotBehaviourPattern& pattern, BotMain& bot);
// The bot's debugger reset and its owned list emptied.
void clearPlanState(BotMain& bot);

class BBPIdleGround : public BBPIdle {
public:
    BBPIdleGround(const char* className, int32_t behaviourId, int32_t kind)
        : BBPIdle(className, behaviourId), m_kind(kind)
    {
    }
    int32_t getIdleKind() const override { return m_kind; }
    BAPStatement* createPlan(Bot* bot) override;

private:
    int32_t m_kind;
};

class BBPIdleInfantery final : public BBPIdleGround {
public:
    explicit BBPIdleInfantery(int32_t behaviourId) : BBPIdleGround("BBPIdleInfantery", behaviourId, Infantry) {}
};

class BBPIdle2d final : public BBPIdleGround {
public:
    explicit BBPIdle2d(int32_t behaviourId) : BBPIdleGround("BBPIdle2d", behaviourId, Ground) {}
};

class BBPBailOut final : public BotBehaviourPattern {
public:
    explicit BBPBailOut(int32_t behaviourId) : BotBehaviourPattern("BBPBailOut", behaviourId) {}
    BAPStatement* createPlan(Bot* bot) override;
};

} // namespace tovi::tw
