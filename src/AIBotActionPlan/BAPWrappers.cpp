/*
 * Steps plan statements that either wrap another statement or publish a value for their
 * neighbours. The info and finished wrappers own their child: the constructor claims it, execute
 * steps it through AI::interpret and the destructor destroys it. The aiming and weapon wrappers
 * have no child; they write each step's result into holders that belong to the pattern, so those
 * holders must outlive the statement.
 */
#include "AIBotActionPlan/BAPWrappers.h"

#include "AI/AIObjectPlugIns.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

namespace {
constexpr const char* c_wrapperSource = "AIBotActionPlan\\BAPInfoWrapper";
} // namespace

HALVO_BAP_POOL(BAPInfoWrapper, 64)
HALVO_BAP_POOL(BAPWrapperFinished, 32)
HALVO_BAP_POOL(BAPWrapperAiming, 32)
HALVO_BAP_POOL(BAPWrapperWeapon, 32)

BAPInfoWrapper::BAPInfoWrapper(Kind kind, BAPStatement* wrapped, Bot* bot)
    : BAPStatement(bot), m_kind(kind), m_wrapped(wrapped)
{
    // Ownership is claimed in this constructor, to which the others delegate, so that the
    // destructor's release is accepted; a null child is skipped both times.
    own(m_wrapped);
}

BAPInfoWrapper::BAPInfoWrapper(BAPStatement* wrapped, Bot* bot) : BAPInfoWrapper(Plain, wrapped, bot) {}

BAPInfoWrapper::BAPInfoWrapper(Kind kind, const kov2::Vec3& vector, BAPStatement* wrapped, Bot* bot)
    : BAPInfoWrapper(kind, wrapped, bot)
{
    m_vector = vector;
}

BAPInfoWrapper::BAPInfoWrapper(Kind kind, int32_t value, BAPStatement* wrapped, Bot* bot)
    : BAPInfoWrapper(kind, wrapped, bot)
{
    m_value = value;
}

BAPInfoWrapper::BAPInfoWrapper(uint32_t target, bool flag1, bool flag2, float value1, float value2,
                               BAPStatement* wrapped, Bot* bot)
    : BAPInfoWrapper(Target, wrapped, bot)
{
    m_target = target;
    m_flag1 = flag1;
    m_flag2 = flag2;
    m_value1 = value1;
    m_value2 = value2;
}

BAPInfoWrapper::BAPInfoWrapper(uint32_t coverTarget, BAPStatement* wrapped, Bot* bot)
    : BAPInfoWrapper(Cover, wrapped, bot)
{
    m_target = coverTarget;
    m_targetForm = true;
    // The position is written to m_vector once, so getVector does not follow a target that moves
    // later.
    AI::informationPosition(coverTarget, m_vector);
}

BAPInfoWrapper::~BAPInfoWrapper() { release(m_wrapped); }

bool BAPInfoWrapper::execute(Bot* bot, bool& success, bool& finished)
{
    // The result is ignored: a wrong bot kind is reported and the step goes on.
    checkBotKind(bot, c_wrapperSource, __LINE__);
    return AI::interpret(m_wrapped, bot, success, finished);
}

BAPWrapperFinished::BAPWrapperFinished(BAPStatement* wrapped, bool finishedValue, Bot* bot)
    : BAPStatement(bot), m_wrapped(wrapped), m_finishedValue(finishedValue)
{
    own(m_wrapped);
}

BAPWrapperFinished::~BAPWrapperFinished() { release(m_wrapped); }

bool BAPWrapperFinished::execute(Bot* bot, bool& success, bool& finished)
{
    // With a null child, success keeps the value the caller set; calling interpret would have
    // cleared it.
    if (m_wrapped != nullptr)
        AI::interpret(m_wrapped, bot, success, finished);
    // Written after the child's step so that it replaces the child's answer, while success still
    // comes from the child. With m_finishedValue false, a child that finishes does not end the
    // wrapper, and the next step runs it again.
    finished = m_finishedValue;
    return true;
}

// ---- value statements ----

BAPWrapperAiming::BAPWrapperAiming(uint32_t aimingObject, uint32_t target, BAPValueHolder<kov2::Vec3>* direction,
                                   BAPValueHolder<bool>* valid, bool keepRunning, Bot* bot)
    : BAPStatement(bot), m_aimingObject(aimingObject), m_target(target), m_direction(direction), m_valid(valid),
      m_keepRunning(keepRunning)
{
}

bool BAPWrapperAiming::execute(Bot* bot, bool& success, bool& finished)
{
    // This ends the wrapper even with m_keepRunning set, and both holders keep the values of the
    // step before.
    if (!AI::canAim(m_aimingObject, m_target)) {
        success = false;
        finished = true;
        return true;
    }
    kov2::Vec3 direction;
    const bool solved = AI::solveAim(m_aimer, bot, m_aimingObject, m_target, direction);
    if (m_direction != nullptr)
        m_direction->value = direction;
    if (m_valid != nullptr)
        m_valid->value = solved;
    // A step without a solution still succeeds, so readers must look at the valid holder.
    success = true;
    finished = !m_keepRunning;
    return true;
}

BAPWrapperWeapon::BAPWrapperWeapon(int32_t valueId, BAPValueHolder<int32_t>* rounds,
                                   const BAPValueHolder<BAPWeaponRef>* weapon, bool keepRunning, Bot* bot)
    : BAPStatement(bot), m_valueId(valueId), m_rounds(rounds), m_weapon(weapon), m_keepRunning(keepRunning)
{
    // The check only logs. With Heat given here, execute finds m_heat null and publishes nothing.
    if (valueId != Rounds)
        kov2::DebugMessage(kov2::DTError, c_wrapperSource, __LINE__) << "Unknown integer valueId";
}

BAPWrapperWeapon::BAPWrapperWeapon(int32_t valueId, BAPValueHolder<float>* heat,
                                   const BAPValueHolder<BAPWeaponRef>* weapon, bool keepRunning, Bot* bot)
    : BAPStatement(bot), m_valueId(valueId), m_heat(heat), m_weapon(weapon), m_keepRunning(keepRunning)
{
    if (valueId != Heat)
        kov2::DebugMessage(kov2::DTError, c_wrapperSource, __LINE__) << "Unknown float valueId";
}

bool BAPWrapperWeapon::execute(Bot*, bool& success, bool& finished)
{
    // A weapon gone since the plan was made leaves the holder as it was.
    const WeaponFireArm* weapon = AI::weaponOf(m_weapon);
    if (m_valueId == Rounds) {
        if (weapon != nullptr && m_rounds != nullptr) {
            const std::vector<int32_t> magazines = weapon->getMagazines();
            // Without a magazine the holder keeps its old count rather than dropping to 0.
            if (!magazines.empty())
                m_rounds->value = magazines.front();
        }
    } else if (m_valueId == Heat) {
        if (weapon != nullptr && m_heat != nullptr)
            m_heat->value = weapon->getFireArmFloat();
    } else {
        kov2::DebugMessage(kov2::DTError, c_wrapperSource, __LINE__) << "Unknown valueId";
    }
    success = true;
    finished = !m_keepRunning;
    return true;
}

} // namespace tovi::tw
