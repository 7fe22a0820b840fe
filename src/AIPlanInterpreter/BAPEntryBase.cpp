/*
 * Supplies the checks and shared steps that interpreter entries are built from. The helpers that
 * can end a step write the outcome to success and finished, while their return value tells the
 * caller whether or how to go on. A move can pass through startMove for its statement,
 * movingStepParts for the bot's record and input, and nextMoveLeg for a direction or an arrival.
 * Nothing is kept between calls: state is read from the bot, the statement and the information
 * manager each time.
 */
#include "AIPlanInterpreter/BAPEntryBase.h"

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPMovementAccess.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIPlanInterpreter/ControlFunctions.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::tw {

bool BAPEntryBase::endConditionMet(BAPCondition* end, Bot* bot, bool& success, bool& finished)
{
    // The order matters: succeedStep runs only after the test has passed, so a null or unmet
    // condition leaves both flags as they were.
    return end != nullptr && end->test(bot) && succeedStep(success, finished);
}

bool BAPEntryBase::followedObjectGone(const BAPMoveToAccess& move)
{
    const uint32_t target = move.getTargetHandle();
    // A missing information manager also counts as gone, since the handle cannot be resolved
    // without it.
    return target == 0 || informationManager == nullptr || informationManager->getInformation(target) == nullptr;
}

// On null the flags already hold the answer, failed for a wrong statement or succeeded for a met
// end condition, so the caller should return without changing them. A bot of the wrong kind is
// only reported and does not stop the move.
BAPMoveToAccess* BAPEntryBase::startMove(BAPStatement* statement, Bot* bot, const char* source, int line,
                                         bool& success, bool& finished)
{
    auto* move = stepOf<BAPMoveToAccess>(statement, bot, source, line, success, finished);
    if (move == nullptr || endConditionMet(move->getEndCondition(), bot, success, finished))
        return nullptr;
    finished = false;
    return move;
}

bool BAPEntryBase::checkBotMain(Bot* bot, const char* source, int line)
{
    // A null bot is reported like one of the wrong kind.
    if (bot != nullptr && bot->getBotType() == Bot::BotMain)
        return true;
    kov2::DebugMessage(kov2::DTAssert, source, line, "pRawBot->getBotType() == Bot::BotMain")
        << "Bot has not BotMain implementation";
    return false;
}

bool BAPEntryBase::wrongStatement(const char* source, int line, bool& success, bool& finished)
{
    kov2::DebugMessage(kov2::DTAssert, source, line, "statement type") << "Wrong type of BAPStatement";
    return failStep(success, finished);
}

Information* BAPEntryBase::getBotInformation(Bot* bot)
{
    if (bot == nullptr || informationManager == nullptr)
        return nullptr;
    const uint32_t handle = bot->getCurrentEquipment();
    return handle != 0 ? informationManager->getInformation(handle) : nullptr;
}

bool BAPEntryBase::checkPhysical(const Information& info, const char* source, int line)
{
    if (info.getAIObject() != nullptr && info.getAIObject()->isPhysical())
        return true;
    kov2::DebugMessage(kov2::DTAssert, source, line, "pInfo->getObject()->isPhysical()") << "Object is not physical.";
    return false;
}

float BAPEntryBase::aiTime()
{
    IAITimer* timer = IAITimer::getInstance();
    return timer != nullptr ? timer->getTime() : 0.0f;
}

int32_t BAPEntryBase::soldierStance(const Information& info)
{
    IAIGameQueries* queries = AI::gameQueries();
    AIObject* object = info.getAIObject();
    kov2::world::IObject* soldier = object != nullptr ? object->getObject() : nullptr;
    if (queries == nullptr || soldier == nullptr)
        return 0;
    // The stance is asked of the topmost parent, because the recorded object may be a part
    // attached below the soldier.
    return queries->getSoldierStance(kov2::world::getRootParent(soldier));
}

namespace {

kov2::world::IPhysicsNode* physicsNodeOfRecord(const Information& info)
{
    AIObject* object = info.getAIObject();
    kov2::world::IObject* body = object != nullptr ? object->getObject() : nullptr;
    return body != nullptr ? kov2::world::physicsNodeOf(body) : nullptr;
}

} // namespace

// The output pointers are set before the check, so after a false return some may be null and
// others not; use them only after true.
bool BAPEntryBase::movingStepParts(Bot* bot, const char* source, int line, Information*& info,
                                   const MobileInformation*& mobile, kov2::io::PlayerInput*& input, bool& success,
                                   bool& finished)
{
    info = getBotInformation(bot);
    input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    mobile = info != nullptr ? static_cast<const MobileInformation*>(info->getPlugIn(IPIIndexMobile)) : nullptr;
    // failStep returns true, hence the negation: the step is marked failed and the caller gets
    // false.
    if (mobile == nullptr || input == nullptr)
        return !failStep(success, finished);
    // The result is ignored on purpose of flow: an object that is not physical is reported, yet
    // the step continues.
    checkPhysical(*info, source, line);
    wakePhysics(*info);
    return true;
}

void BAPEntryBase::wakePhysics(const Information& info)
{
    kov2::world::IPhysicsNode* node = physicsNodeOfRecord(info);
    // A negative rest count holds the node; plain sleep wakes by itself.
    if (node != nullptr && node->getRestCounter() < 0)
        node->wakeUp();
}

bool BAPEntryBase::holdPhysics(const Information& info)
{
    kov2::world::IPhysicsNode* node = physicsNodeOfRecord(info);
    if (node == nullptr)
        return false;
    // A node already held is left alone, so repeated calls do not reset its motion again.
    if (node->getRestCounter() >= 0) {
        node->resetMotion();
        node->setRestCounter(-1);
    }
    // The counter is read back rather than assumed, so true means that the hold did not take
    // effect. A missing node gave false above.
    return node->getRestCounter() >= 0;
}

// Needs a bot that is not null. Direction is written only for Go, and finished is left untouched
// in that case.
BAPEntryBase::MoveLeg BAPEntryBase::nextMoveLeg(BAPMoveToAccess& move, Bot* bot, kov2::io::PlayerInput& input,
                                                const kov2::Vec3& position, bool followObject, ReleaseControls release,
                                                kov2::Vec3& direction, bool& success, bool& finished)
{
    move.update(bot);
    const kov2::Vec2 waypoint = move.getNextWaypoint(success);
    if (!success) {
        finished = true;
        return MoveLeg::NoPoint;
    }
    // The way point is two-dimensional and its y is the world z. Height is left out, so a point
    // straight above or below counts as reached.
    const kov2::Vec3 d(waypoint.x - position.x, 0.0f, waypoint.y - position.z);
    const float r = AI::lengthXZ(d);
    // Standing on the way point counts as arrived even with a zero radius: there is no direction to go.
    if (move.getArrivalRadius() > r || r <= 0.0f) {
        success = release(input, true, false, false);
        finished = followObject ? false : bot->isOnLastLeg();
        return MoveLeg::Arrived;
    }
    // The arrival branch has already taken r of zero or less, so the division is defined. An
    // offset of (3, 0, 4) has r = 5 and gives (0.6, 0, 0.8).
    direction = kov2::Vec3(d.x / r, 0.0f, d.z / r);
    return MoveLeg::Go;
}

} // namespace tovi::tw
