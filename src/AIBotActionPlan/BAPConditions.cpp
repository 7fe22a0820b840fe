#include "AIBotActionPlan/BAPConditions.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "AI/AIObjectPlugIns.h"
#include "AI/IAISettings.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIUtils/CheckPointer.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

using kov2::Vec3;

namespace {
constexpr const char* c_conditionSource = "AIBotActionPlan\\BAPConditions";

Information* informationOf(uint32_t handle)
{
    return informationManager != nullptr ? informationManager->getInformation(handle) : nullptr;
}

float squared(float value) { return value * value; }

float distanceSquared(const Vec3& a, const Vec3& b, bool flat)
{
    const float dx = a.x - b.x;
    const float dy = flat ? 0.0f : a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

HALVO_BAP_POOL(BAPConTrue, 32)
HALVO_BAP_POOL(BAPConFalse, 32)
HALVO_BAP_POOL(BAPConAnd, 64)
HALVO_BAP_POOL(BAPConOr, 64)
HALVO_BAP_POOL(BAPConNot, 64)
HALVO_BAP_POOL(BAPConTime, 64)
HALVO_BAP_POOL(BAPConSharedCondition, 64)
HALVO_BAP_POOL(BAPConPosition, 64)
HALVO_BAP_POOL(BAPConObjectExists, 64)
HALVO_BAP_POOL(BAPConObjectDistance, 64)
HALVO_BAP_POOL(BAPConObjectDistanceToPoint, 32)
HALVO_BAP_POOL(BAPConObjectBehind, 32)
HALVO_BAP_POOL(BAPConObjectInFront, 32)
HALVO_BAP_POOL(BAPConDistanceTo, 32)
HALVO_BAP_POOL(BAPConInsideBattleZone, 32)
HALVO_BAP_POOL(BAPConObjectHealth, 32)
HALVO_BAP_POOL(BAPConObjectSpeed, 32)

namespace AI {

bool informationPosition(uint32_t handle, Vec3& out)
{
    Information* info = informationOf(handle);
    if (info == nullptr)
        return false;
    out = info->getPosition();
    return true;
}

bool botPosition(Bot* bot, Vec3& out) { return bot != nullptr && informationPosition(bot->getCurrentEquipment(), out); }

} // namespace AI

// ---- logical ----

BAPConList::BAPConList(const std::list<BAPCondition*>& conditions)
{
    for (BAPCondition* condition : conditions)
        BAPConList::add(condition);
}

BAPConList::~BAPConList()
{
    for (BAPCondition* condition : m_conditions)
        condition->destroy(this);
}

void BAPConList::add(BAPCondition* condition)
{
    if (condition == nullptr)
        return;
    condition->setOwner(this);
    m_conditions.push_back(condition);
}

bool BAPConAnd::test(Bot* bot)
{
    for (BAPCondition* condition : m_conditions)
        if (!condition->test(bot))
            return false;
    return true;
}

bool BAPConOr::test(Bot* bot)
{
    for (BAPCondition* condition : m_conditions)
        if (condition->test(bot))
            return true;
    return false;
}

BAPConNot::BAPConNot(BAPCondition* condition) { BAPConNot::add(condition); }

BAPConNot::BAPConNot(const std::list<BAPCondition*>& conditions)
{
    if (!conditions.empty())
        BAPConNot::add(conditions.front());
}

void BAPConNot::add(BAPCondition* condition)
{
    if (m_conditions.empty())
        BAPConList::add(condition);
}

bool BAPConNot::test(Bot* bot) { return m_conditions.empty() || !m_conditions.front()->test(bot); }

// ---- time ----

BAPConTime::BAPConTime(float duration, bool fixedRate, bool started)
    : m_duration(duration), m_deadline(AI::aiTimeNow() + duration), m_fixedRate(fixedRate), m_started(started)
{
}

bool BAPConTime::test(Bot*)
{
    const float now = AI::aiTimeNow();
    if (!m_started) {
        m_deadline = now + m_duration;
        m_started = true;
    }
    if (now < m_deadline)
        return false;
    m_deadline = m_fixedRate ? m_deadline + m_duration : now + m_duration;
    return true;
}

// ---- shared ----

BAPConSharedCondition::BAPConSharedCondition(BAPCondition* condition) : m_condition(condition)
{
    if (m_condition == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_conditionSource, __LINE__, "condition") << "condition";
        return;
    }
    m_condition->setOwner(this);
    m_shared = AI::checkPointer(new (std::nothrow) Shared);
}

BAPConSharedCondition::BAPConSharedCondition(Shared* shared) : m_shared(shared)
{
    if (m_shared == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_conditionSource, __LINE__, "m_shared") << "m_shared";
    else
        ++m_shared->references;
}

BAPConSharedCondition::~BAPConSharedCondition()
{
    if (m_condition != nullptr)
        m_condition->destroy(this);
    if (m_shared != nullptr && --m_shared->references == 0)
        delete m_shared;
}

BAPConSharedCondition* BAPConSharedCondition::share() const
{
    return AI::checkPointer(new BAPConSharedCondition(m_shared));
}

bool BAPConSharedCondition::test(Bot* bot)
{
    if (m_shared == nullptr)
        return false;
    if (m_condition != nullptr)
        m_shared->last = m_condition->test(bot);
    return m_shared->last;
}

// ---- positions ----

BAPConPosition::BAPConPosition(const Vec3& point, float radius)
    : m_point(point), m_radiusSquared(squared(radius)), m_flat(false)
{
}

BAPConPosition::BAPConPosition(const kov2::Vec2& point, float radius)
    : m_point(point.x, 0.0f, point.y), m_radiusSquared(squared(radius)), m_flat(true)
{
}

bool BAPConPosition::test(Bot* bot)
{
    Vec3 position;
    if (!AI::botPosition(bot, position))
        return true;
    return distanceSquared(position, m_point, m_flat) <= m_radiusSquared;
}

bool BAPConObjectExists::test(Bot*) { return informationOf(m_target) != nullptr; }

BAPConObjectDistance::BAPConObjectDistance(uint32_t target, float maximum, bool useMobilePosition, bool flat)
    : m_target(target), m_minimumSquared(-1e20f), m_maximumSquared(squared(maximum)),
      m_useMobilePosition(useMobilePosition), m_flat(flat)
{
}

BAPConObjectDistance::BAPConObjectDistance(uint32_t target, float minimum, float maximum, bool useMobilePosition,
                                           bool flat)
    : m_target(target), m_minimumSquared(squared(minimum)), m_maximumSquared(squared(maximum)),
      m_useMobilePosition(useMobilePosition), m_flat(flat)
{
}

bool BAPConObjectDistance::test(Bot* bot)
{
    Vec3 target;
    if (!AI::informationPosition(m_target, target))
        return true;
    Vec3 position;
    if (!AI::botPosition(bot, position)) {
        kov2::DebugMessage(kov2::DTAssert, c_conditionSource, __LINE__, "equipment") << "Bot has no equipment";
        return true;
    }
    const float d = distanceSquared(position, target, m_flat);
    return m_minimumSquared <= d && d <= m_maximumSquared;
}

BAPConObjectDistanceToPoint::BAPConObjectDistanceToPoint(const Vec3& point, uint32_t target, float maximum,
                                                         bool useMobilePosition, bool flat)
    : m_point(point), m_target(target), m_minimumSquared(-1e20f), m_maximumSquared(squared(maximum)),
      m_useMobilePosition(useMobilePosition), m_flat(flat)
{
}

BAPConObjectDistanceToPoint::BAPConObjectDistanceToPoint(const Vec3& point, uint32_t target, float minimum,
                                                         float maximum, bool useMobilePosition, bool flat)
    : m_point(point), m_target(target), m_minimumSquared(squared(minimum)), m_maximumSquared(squared(maximum)),
      m_useMobilePosition(useMobilePosition), m_flat(flat)
{
}

bool BAPConObjectDistanceToPoint::test(Bot*)
{
    Vec3 target;
    if (!AI::informationPosition(m_target, target))
        return true;
    const float d = distanceSquared(m_point, target, m_flat);
    return m_minimumSquared <= d && d <= m_maximumSquared;
}

namespace {

// The (x, z) direction, normalised; false when it is too short to have one.
bool groundDirection(const Vec3& v, float& x, float& z)
{
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    if (length < 0.0001f)
        return false;
    x = v.x / length;
    z = v.z / length;
    return true;
}

} // namespace

BAPConObjectBehind::BAPConObjectBehind(uint32_t target, float cosineLimit, bool useMobilePosition)
    : m_target(target), m_cosineLimit(cosineLimit), m_useMobilePosition(useMobilePosition)
{
}

bool BAPConObjectBehind::test(Bot* bot)
{
    Information* target = informationOf(m_target);
    if (target == nullptr)
        return true;
    Vec3 position;
    if (!AI::botPosition(bot, position)) {
        kov2::DebugMessage(kov2::DTAssert, c_conditionSource, __LINE__, "equipment") << "Bot has no equipment";
        return true;
    }
    const Vec3 from = target->getPosition();
    float dx = 0.0f, dz = 0.0f, fx = 0.0f, fz = 0.0f;
    if (!groundDirection(Vec3(position.x - from.x, 0.0f, position.z - from.z), dx, dz) ||
        !groundDirection(target->getForward(), fx, fz))
        return true;
    return dx * fx + dz * fz <= m_cosineLimit;
}

bool BAPConObjectInFront::test(Bot* bot)
{
    Information* target = informationOf(m_target);
    Information* own = bot != nullptr ? informationOf(bot->getCurrentEquipment()) : nullptr;
    if (target == nullptr || own == nullptr)
        return false;
    const Vec3 f = own->getForward();
    const Vec3 b = own->getPosition();
    const Vec3 p(b.x + m_distance * f.x, b.y + m_distance * f.y, b.z + m_distance * f.z);
    const Vec3 t = target->getPosition();
    return (t.x - p.x) * f.x + (t.y - p.y) * f.y + (t.z - p.z) * f.z > 0.0f;
}

BAPConDistanceTo::BAPConDistanceTo(uint32_t target, float radius)
    : m_target(target), m_radiusSquared(squared(radius)), m_last(0.0f, 0.0f, 0.0f)
{
}

bool BAPConDistanceTo::test(Bot*)
{
    Vec3 position;
    if (!AI::informationPosition(m_target, position))
        return false;
    if (distanceSquared(position, m_last, false) <= m_radiusSquared)
        return false;
    m_last = position;
    return true;
}

bool BAPConInsideBattleZone::test(Bot* bot)
{
    Vec3 p;
    if (!AI::botPosition(bot, p)) {
        kov2::DebugMessage(kov2::DTAssert, c_conditionSource, __LINE__, "botInfo") << "botInfo";
        return false;
    }
    const IAISettings* settings = IAISettings::getInstance();
    const float width = settings != nullptr ? settings->getWorldMapSizeX() : 0.0f;
    const float depth = settings != nullptr ? settings->getWorldMapSizeZ() : 0.0f;
    return p.x >= m_margin && width - m_margin > p.x && p.z >= m_margin && depth - m_margin > p.z;
}

bool BAPConObjectHealth::test(Bot*)
{
    Information* target = informationOf(m_target);
    if (target == nullptr) {
        kov2::DebugMessage(kov2::DTDebug, c_conditionSource, __LINE__) << "No target";
        return false;
    }
    const auto* physical = dynamic_cast<const PhysicalInformation*>(target->getPlugIn(IPIIndexPhysical));
    return physical != nullptr && physical->getHealthFraction() <= m_limit;
}

bool BAPConObjectSpeed::test(Bot*)
{
    Information* target = informationOf(m_target);
    if (target == nullptr)
        return false;
    const auto* mobile = dynamic_cast<const MobileInformation*>(target->getPlugIn(IPIIndexMobile));
    if (mobile == nullptr)
        return true;
    const float speed = mobile->getSpeed();
    kov2::DebugMessage(kov2::DTDebug, c_conditionSource, __LINE__) << "Speed: " << speed;
    return speed < m_limit;
}

} // namespace tovi::tw
