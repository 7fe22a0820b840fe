/*
 * The plans of the idle and bail-out behaviours. The idle plans of soldiers
 * and ground vehicles release every control, step after step, for ever; the
 * bail-out plan presses use once and asks the bot to look at its vehicle
 * again. An aircraft idles on a holding course: it lets go of look and
 * buttons, and once moving (or past its take-off) flies on where it is. Each pattern stamps its statements with its behaviour's id and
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
#include <vector>

#include "AIBotBehaviour/BotBehaviour.h"
#include "Engine/Math/Vector.h"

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

// The aircraft's idle plan. The altitude the idle behaviour gives (100
// before it does) is the lowest clearance of the holding course.
class BBPIdle3d : public BBPIdle {
public:
    explicit BBPIdle3d(int32_t behaviourId) : BBPIdle("BBPIdle3d", behaviourId) {}
    int32_t getIdleKind() const override { return Air; }
    void initiateWithAltitude(float altitude, int32_t bot) override;
    float getAltitude(int32_t bot) const;
    BAPStatement* createPlan(Bot* bot) override;

    // What the plan needs of the aircraft; false without its record.
    struct Aircraft {
        kov2::Vec3 position;
        float speed = 0.0f;
        float maxSpeed = 0.0f;
        uint64_t driveMask = 0;
    };

protected:
    virtual bool readAircraft(Bot* bot, Aircraft& aircraft) const;

private:
    std::vector<float> m_altitudes;
};

class BBPBailOut final : public BotBehaviourPattern {
public:
    explicit BBPBailOut(int32_t behaviourId) : BotBehaviourPattern("BBPBailOut", behaviourId) {}
    BAPStatement* createPlan(Bot* bot) override;
};

} // namespace tovi::tw
