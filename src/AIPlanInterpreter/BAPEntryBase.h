/*
 * What every interpreter entry shares: one stateless object per entry class
 * serves every bot, so per-bot state lives in the bot, the statement or the
 * bot's information record. The helpers here are the entries' common
 * checks: the bot's kind, the record of the vehicle it uses, a physical
 * object. An entry's execute follows the plan protocol (the caller passes
 * success true and finished false).
 */
#pragma once

#include "AI/IPlanInterpreter.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIUtils/AIEnums.h"

namespace tovi::kov2 {
struct Vec3;
namespace io {
class PlayerInput;
}
} // namespace tovi::kov2

namespace tovi::tw {

class BAPCondition;
class BAPMoveToAccess;
class Information;
class MobileInformation;

class BAPEntryBase : public BAPEntry {
public:
    explicit BAPEntryBase(ai::BAPStatementType type) : m_type(type) {}
    ai::BAPStatementType getStatementId() const override { return m_type; }

protected:
    // Reports a bot that is not a BotMain; true when it is one.
    static bool checkBotMain(Bot* bot, const char* source, int line);
    // Ends the step as failed; true, the answer execute then gives.
    static bool failStep(bool& success, bool& finished)
    {
        success = false;
        finished = true;
        return true;
    }
    // Ends the step as succeeded; true, the answer execute then gives.
    static bool succeedStep(bool& success, bool& finished)
    {
        success = true;
        finished = true;
        return true;
    }
    // Whether the object a move follows is gone: no handle, or no record of it.
    static bool followedObjectGone(const BAPMoveToAccess& move);
    // Reports a statement of another kind than the entry's and ends the step
    // as failed; true, the answer execute then gives.
    static bool wrongStatement(const char* source, int line, bool& success, bool& finished);
    // Checks the bot's kind and gives the statement as the entry's kind; null,
    // reported and the step failed, when it is another.
    template <class Step>
    static Step* stepOf(BAPStatement* statement, Bot* bot, const char* source, int line, bool& success,
                        bool& finished)
    {
        checkBotMain(bot, source, line);
        auto* step = statement != nullptr ? statement->template as<Step>() : nullptr;
        if (step == nullptr)
            wrongStatement(source, line, success, finished);
        return step;
    }
    // Whether a statement's end condition holds for the bot: the step then
    // succeeded and is finished.
    static bool endConditionMet(BAPCondition* end, Bot* bot, bool& success, bool& finished);
    // A move step's start: the statement as a move whose end condition does
    // not hold yet, the step not finished; null when the step already has its
    // answer (a wrong statement or the end condition met).
    static BAPMoveToAccess* startMove(BAPStatement* statement, Bot* bot, const char* source, int line, bool& success,
                                      bool& finished);
    // The record of the bot's current equipment; null when it does not resolve.
    static Information* getBotInformation(Bot* bot);
    // Reports a record whose object is not physical; true when it is.
    static bool checkPhysical(const Information& info, const char* source, int line);
    // Seconds of AI time; 0 without a clock.
    static float aiTime();
    // The stance of the soldier behind the record; 0 when it is none.
    static int32_t soldierStance(const Information& info);
    // Full detail drives the object through its physics: a node held at
    // rest by the reduced-detail entries runs again.
    static void wakePhysics(const Information& info);
    // A moving step's record (with its mobile plug-in) and channels, the
    // physical check done and the physics woken; false, the step failed,
    // without them.
    static bool movingStepParts(Bot* bot, const char* source, int line, Information*& info,
                                const MobileInformation*& mobile, kov2::io::PlayerInput*& input, bool& success,
                                bool& finished);
    // Reduced detail places the object itself: its node is held at rest.
    // True when the node still runs afterwards.
    static bool holdPhysics(const Information& info);

    // Where a move's step stands after updating the move from the bot's position.
    enum class MoveLeg {
        Go,       // the unit horizontal direction to the next way point is given
        NoPoint,  // the move has no next point: success false, finished
        Arrived,  // within the arrival radius or on the point itself: the step ends
    };
    using ReleaseControls = bool (*)(kov2::io::PlayerInput& input, bool movement, bool look, bool actions);
    // On arrival the movement channels are released (their answer is the
    // success) and a plain move finishes on the bot's last leg; a move that
    // follows an object never finishes by itself.
    static MoveLeg nextMoveLeg(BAPMoveToAccess& move, Bot* bot, kov2::io::PlayerInput& input,
                               const kov2::Vec3& position, bool followObject, ReleaseControls release,
                               kov2::Vec3& direction, bool& success, bool& finished);

private:
    ai::BAPStatementType m_type;
};

} // namespace tovi::tw
