/*
 * Evaluates the conditions that bot plans branch and wait on, from boolean combinations and timers
 * to distances, aim precision, sight and weapon state. A test usually resolves an information
 * handle through the information manager, reads a position or a plug-in from the record, and
 * compares it with limits fixed at construction. The logical conditions own their children and
 * pass the bot down to them. Several conditions keep state between tests (deadlines, closest
 * misses, a heat flag, a last position), so calling test can change later answers, and how often
 * and in which order it is called matters. The precision tests read the solution of an aim action
 * elsewhere in the plan and stamp the bot's engage time when the shot is good.
 */
#include "AIBotActionPlan/BAPConditions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>
#include <new>

#include "AI/AIDebugRenderer.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/IAISettings.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPAimInterfaces.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIUtils/CheckPointer.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathUtil.h"

namespace tovi::tw {

using kov2::Vec3;

namespace {
constexpr const char* c_conditionSource = "AIBotActionPlan\\BAPConditions";

// Null stands both for a handle that no longer resolves and for a manager that does not exist yet,
// so callers need one check for the two cases.
Information* informationOf(uint32_t handle)
{
    return informationManager != nullptr ? informationManager->getInformation(handle) : nullptr;
}

// The sign is lost: a radius of -3 acts like 3.
float squared(float value) { return value * value; }

// The result stays squared to avoid a root, so it must be compared with squared limits. Flat
// leaves the height out: (0, 10, 0) against (3, 0, 4) gives 125 in 3-d and 25 flat.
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

// On failure out is left as it was, so callers must look at the result before they use the
// position.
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

// Children are released through destroy with this list as the owner, matching the setOwner call in
// add; they are not deleted directly.
BAPConList::~BAPConList()
{
    for (BAPCondition* condition : m_conditions)
        condition->destroy(this);
}

// Null is dropped here, which lets the test loops call their entries without a check. Duplicates
// are not detected: a condition added twice would be tested twice and get destroy twice, so add it
// once.
void BAPConList::add(BAPCondition* condition)
{
    if (condition == nullptr)
        return;
    condition->setOwner(this);
    m_conditions.push_back(condition);
}

// Children behind the first false one are not tested in that step. Order therefore matters for
// children with state: an unstarted BAPConTime placed after a false condition does not begin its
// period until the conditions before it hold.
bool BAPConAnd::test(Bot* bot)
{
    for (BAPCondition* condition : m_conditions)
        if (!condition->test(bot))
            return false;
    return true;
}

// Stops at the first true child, so a BAPConSharedCondition owner further down the list is not
// re-evaluated in that step and its views keep the older value.
bool BAPConOr::test(Bot* bot)
{
    for (BAPCondition* condition : m_conditions)
        if (condition->test(bot))
            return true;
    return false;
}

BAPConNot::BAPConNot(BAPCondition* condition) { BAPConNot::add(condition); }

// Elements after the first are not taken over and stay with the caller. An empty list gives an
// empty Not, which tests true.
BAPConNot::BAPConNot(const std::list<BAPCondition*>& conditions)
{
    if (!conditions.empty())
        BAPConNot::add(conditions.front());
}

// The base add ignores null, so a null first add leaves the single slot free for a later
// condition.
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

// With a duration of 2 and a deadline of 12, a test at 12.5 holds and moves the deadline to 14 at
// fixed rate, or to 14.5 otherwise. A duration of 0 holds at every test.
bool BAPConTime::test(Bot*)
{
    const float now = AI::aiTimeNow();
    // The deadline set by the constructor is discarded here, so time spent between building the
    // plan and its first test does not count towards the period.
    if (!m_started) {
        m_deadline = now + m_duration;
        m_started = true;
    }
    if (now < m_deadline)
        return false;
    // At fixed rate missed periods are caught up one per test: with a duration of 2 and a deadline
    // of 12, tests at 17 hold three times in a row (deadlines 14, 16, 18) before one fails.
    m_deadline = m_fixedRate ? m_deadline + m_duration : now + m_duration;
    return true;
}

// ---- shared ----

BAPConSharedCondition::BAPConSharedCondition(BAPCondition* condition) : m_condition(condition)
{
    // Without a condition no record is allocated, so this object and any view made from it test
    // false.
    if (m_condition == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_conditionSource, __LINE__, "condition") << "condition";
        return;
    }
    m_condition->setOwner(this);
    // The record starts with a count of 1, which stands for this owner; views add their own.
    m_shared = AI::checkPointer(new (std::nothrow) Shared);
}

// m_condition stays null in a view. That is how test tells a reader from the owner, and why
// destroying a view does not touch the condition.
BAPConSharedCondition::BAPConSharedCondition(Shared* shared) : m_shared(shared)
{
    if (m_shared == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_conditionSource, __LINE__, "m_shared") << "m_shared";
    else
        ++m_shared->references;
}

// The condition goes with its owner, but the record lives until the last holder leaves, so a view
// may outlive the owner and then keeps returning the last stored value. The count is a plain
// integer, so holders must not be created or destroyed concurrently.
BAPConSharedCondition::~BAPConSharedCondition()
{
    if (m_condition != nullptr)
        m_condition->destroy(this);
    if (m_shared != nullptr && --m_shared->references == 0)
        delete m_shared;
}

// The caller receives a new object and has to hand it to a container. Sharing a view works too:
// the result reads the same record and depends on the original owner for updates.
BAPConSharedCondition* BAPConSharedCondition::share() const
{
    return AI::checkPointer(new BAPConSharedCondition(m_shared));
}

// The owner has to be tested before its views in a step for them to see the fresh value; a view
// tested earlier returns the previous one, or false if the owner has not been tested yet.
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

// The 2-d point's y is the world's z. The height stored as 0 has no effect because m_flat drops it
// from the distance.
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

// A squared distance is not negative, so the minimum of -1e20 lets the lower bound pass at any
// distance and leaves just the maximum in force.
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

// The target is looked up first, so a vanished target ends the test quietly as true, while a bot
// without a position is reported before it also counts as true.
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
    // Both bounds are inclusive. With limits 5 and 10, a distance of 7 compares as 25 <= 49 <= 100
    // and holds.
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

// The bot is not consulted, so the answer depends on the target and the fixed point alone.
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
    // Height is ignored, so a vector pointing straight up or down has no ground direction. The
    // length check also guards the divisions below; x and z keep their old values on false.
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    if (length < 0.0001f)
        return false;
    x = v.x / length;
    z = v.z / length;
    return true;
}

} // namespace

// The limit is a cosine, stored as given, unlike BAPCConLookDeviation, which takes an angle and
// converts it.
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
    // A bot directly above, below or on the target, or a target facing straight up or down, has no
    // usable ground direction and counts as behind.
    if (!groundDirection(Vec3(position.x - from.x, 0.0f, position.z - from.z), dx, dz) ||
        !groundDirection(target->getForward(), fx, fz))
        return true;
    // The product is 1 with the bot straight ahead of the target, 0 at its side and -1 straight
    // behind. A limit of -0.5 therefore accepts bots at least 120 degrees off the target's forward
    // direction, which is within 60 degrees of directly behind.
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
    // p lies m_distance along the bot's forward direction, and the test asks on which side of the
    // plane through p the target lies; sideways offset does not count. For a bot at the origin
    // facing +z with distance 10, a target at z = 12 gives 2 and holds, while one at z = 10 gives
    // 0 and does not.
    const Vec3 p(b.x + m_distance * f.x, b.y + m_distance * f.y, b.z + m_distance * f.z);
    const Vec3 t = target->getPosition();
    return (t.x - p.x) * f.x + (t.y - p.y) * f.y + (t.z - p.z) * f.z > 0.0f;
}

BAPConDistanceTo::BAPConDistanceTo(uint32_t target, float radius)
    : m_target(target), m_radiusSquared(squared(radius)), m_last(0.0f, 0.0f, 0.0f)
{
}

// The reference point moves on a true result alone, so slow movement adds up: with radius 5, a
// target that goes 3 units and then 3 more in the same direction fails the first test and passes
// the second at distance 6.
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
    // The lower edge is inclusive and the upper one exclusive: with width 1000 and margin 50, x
    // passes from 50 up to but not including 950. Without settings both sizes are 0, so no
    // position passes for a margin of 0 or more.
    return p.x >= m_margin && width - m_margin > p.x && p.z >= m_margin && depth - m_margin > p.z;
}

bool BAPConObjectHealth::test(Bot*)
{
    Information* target = informationOf(m_target);
    if (target == nullptr) {
        kov2::DebugMessage(kov2::DTDebug, c_conditionSource, __LINE__) << "No target";
        return false;
    }
    // dynamic_cast turns a null plug-in into a null result, so the check below covers both a
    // missing plug-in and one of another type.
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

namespace tovi::tw {

namespace {

constexpr const char* c_aimSource = "AIBotActionPlan\\BAPConditions";
constexpr float c_largest = std::numeric_limits<float>::max();
// Where a bomb released now would land, from the shooter: green.
constexpr uint32_t c_bombLineColour = 65280u;
constexpr float c_aimLineLifetime = 0.05f;

// The record of the object's primary for the side; the record itself for a primary.
Information* primaryInformation(Information* info, int32_t side)
{
    AIObject* object = info != nullptr ? info->getAIObject() : nullptr;
    if (object == nullptr || object->isPrimary())
        return info;
    AIObject* primary = object->getPrimary();
    return primary != nullptr ? informationOf(primary->getInformation(side)) : nullptr;
}

// A missing record or a target that cannot move reads as standing still, which lets solveAim go on
// when a primary is missing.
Vec3 velocityOf(const Information* info)
{
    const auto* mobile =
        info != nullptr ? dynamic_cast<const MobileInformation*>(info->getPlugIn(IPIIndexMobile)) : nullptr;
    return mobile != nullptr ? mobile->getVelocity() : Vec3(0.0f, 0.0f, 0.0f);
}

// Where the bot aims on the target: the point its sight memory spotted, in
// world space, while the target is in sight; else the target's position.
Vec3 aimPointOf(Bot* bot, uint32_t target, const Information& info)
{
    SightRecord record;
    // The spotted point is kept in the target's own frame, so applying the current transform
    // carries it along as the target moves and turns.
    if (bot != nullptr && bot->getSighting(target, record) && !record.outOfSight)
        return info.getTransform().transformPoint(record.aimPoint);
    return info.getPosition();
}

WeaponFireArm* weaponInHand(const Information* info)
{
    AIObjectArmament* armament = AI::armamentOf(info);
    return armament != nullptr ? armament->getWeapon(armament->getActiveWeaponIndex()) : nullptr;
}

const AIObjectControlInfo* controlInfoOf(const Information* info)
{
    AIObject* object = info != nullptr ? info->getAIObject() : nullptr;
    return object != nullptr ? dynamic_cast<const AIObjectControlInfo*>(object->getPlugIn(PKControlInfo)) : nullptr;
}

// Also called on steps where the waiting tests still answer false, so the engage time is refreshed
// while the miss is already inside the radius, before the condition holds.
void markPrecise(Bot* bot)
{
    if (bot != nullptr)
        bot->setEngageTime(AI::aiTimeNow());
}

// The wait-for-closest rule of the precision tests: false while the miss
// shrinks; once it grows again, whether the closest miss was within the
// radius (and the watch starts over).
bool closestWithin(float miss, float radiusSquared, float& best, Bot* bot)
{
    // Misses are squared. With a radius of 2 (limit 4), misses of 25, 9 and 1 each become the new
    // best and give false; a following 3 is larger than 1, so the watch ends and 1 <= 4 gives
    // true. An equal miss counts as still closing. Once best is 0.01 or less it cannot usefully
    // improve, and the next call ends the watch whatever its miss.
    if (best > 0.01f && miss <= best) {
        best = miss;
        if (miss <= radiusSquared)
            markPrecise(bot);
        return false;
    }
    const bool result = best <= radiusSquared;
    // Resetting after a pass, good or bad, lets the next approach be judged on its own. If the
    // closest miss was 9 against a limit of 4, this call gives false and the next one starts
    // afresh.
    best = c_largest;
    if (result)
        markPrecise(bot);
    return result;
}

// How far the target's predicted position at impact lies from the solved
// shot; with waitForClosest the test passes only once the miss stops shrinking.
template <class Aim>
bool predictedMissWithin(const Aim& aim, float radiusSquared, bool waitForClosest, float& best, Bot* bot)
{
    float impact = 0.0f;
    Vec3 predicted;
    aim.getImpactTime(impact);
    aim.getPredictedPosition(predicted);
    // The impact time is a moment on the AI clock; subtracting the present turns it into the
    // flight time that the pointed shot is followed for. The miss thus compares where the barrel
    // points now with where the target will be.
    const Vec3 miss = predicted - aim.getPointedShotPosition(impact - AI::aiTimeNow());
    const float missSquared = dot(miss, miss);
    if (waitForClosest)
        return closestWithin(missSquared, radiusSquared, best, bot);
    // A miss exactly on the radius fails here but passes in closestWithin, which compares with <=.
    if (missSquared >= radiusSquared)
        return false;
    markPrecise(bot);
    return true;
}

} // namespace

HALVO_BAP_POOL(BAPCConLookDeviation, 32)
HALVO_BAP_POOL(BAPCConPrecision, 32)
HALVO_BAP_POOL(BAPCConPrecision3d, 16)
HALVO_BAP_POOL(BAPCConBombPrecision3d, 16)
HALVO_BAP_POOL(BAPConLineOfFire, 32)
HALVO_BAP_POOL(BAPConObjectEnemyOccupied, 32)
HALVO_BAP_POOL(BAPConObjectInsideFrustum, 32)
HALVO_BAP_POOL(BAPConObjectLineOfFire, 32)
HALVO_BAP_POOL(BAPConObjectOccupied, 32)
HALVO_BAP_POOL(BAPConObjectValidAiming, 32)
HALVO_BAP_POOL(BAPConObjectVisible, 32)
HALVO_BAP_POOL(BAPConWeaponMagAmmo, 32)
HALVO_BAP_POOL(BAPConHysteresis, 32)

namespace AI {

// Covers the record, plug-in and weapon checks of solveAim but neither the muzzle lookup nor the
// solution, so solveAim can still fail after this returns true.
bool canAim(uint32_t shooter, uint32_t target)
{
    Information* shooterInfo = informationOf(shooter);
    const WeaponFireArm* weapon = weaponInHand(shooterInfo);
    return informationOf(target) != nullptr && controlInfoOf(shooterInfo) != nullptr && weapon != nullptr &&
           weapon->getTemplate() != nullptr;
}

bool solveAim(Aimer& aimer, Bot* bot, uint32_t shooter, uint32_t target, Vec3& direction)
{
    // Cleared before the first early return, so callers do not read an old direction when the
    // preparation fails.
    direction = Vec3(0.0f, 0.0f, 0.0f);
    Information* shooterInfo = informationOf(shooter);
    Information* targetInfo = informationOf(target);
    WeaponFireArm* weapon = weaponInHand(shooterInfo);
    if (targetInfo == nullptr || controlInfoOf(shooterInfo) == nullptr || weapon == nullptr ||
        weapon->getTemplate() == nullptr)
        return false;
    Vec3 muzzle;
    if (!weapon->getMuzzlePosition(muzzle))
        return false;
    // shooterInfo cannot be null here: controlInfoOf gives null for a null record, and that case
    // has already returned.
    const int32_t side = shooterInfo->getOwnerSide();
    // Velocities come from the primaries, while the muzzle and the aim point come from the weapon
    // and the target itself. A missing primary is reported and then treated as having zero
    // velocity.
    Information* shooterPrimary = primaryInformation(shooterInfo, side);
    Information* targetPrimary = primaryInformation(targetInfo, side);
    if (shooterPrimary == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_aimSource, __LINE__, "botPrimInfo") << "botPrimInfo";
    if (targetPrimary == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_aimSource, __LINE__, "primaryTarget") << "primaryTarget";
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    // The fallback is ordinary Earth gravity, negative because it pulls down the y axis. The
    // weapon's factor then scales it for its projectile.
    const float gravity = environment != nullptr ? environment->getGravity() : -9.81f;
    aimer.setDrag(weapon->getTemplate()->m_drag);
    aimer.setMuzzleSpeed(weapon->getMuzzleSpeed());
    aimer.setGravity(gravity * weapon->getGravityFactor());
    const float now = aiTimeNow();
    // Position and velocity are relative to the muzzle and to the shooter's primary, so the aimer
    // works in the shooter's moving frame. The ballistic values are set before the sample, and
    // solve comes last.
    aimer.addSample(aimPointOf(bot, target, *targetInfo) - muzzle, velocityOf(targetPrimary) - velocityOf(shooterPrimary),
                    now);
    Vec3 predicted;
    float impact = 0.0f;
    return aimer.solve(now + 0.1f, 0.5f, weapon->getTemplate()->m_indirect, direction, predicted, impact);
}

} // namespace AI

// ---- look and precision ----

BAPCConLookDeviation::BAPCConLookDeviation(BAPALook* look, float angle, bool flat)
    : m_look(look), m_cosine(std::cos(std::clamp(angle, 0.0f, kov2::c_pi))), m_flat(flat)
{
}

bool BAPCConLookDeviation::test(Bot* bot)
{
    if (AI::botInformation(bot) == nullptr || m_look == nullptr)
        return false;
    Vec3 direction;
    bool valid = false;
    m_look->getTargetDirection(direction, valid);
    if (!valid)
        return false;
    kov2::Mat4 view;
    if (!bot->getViewTransform(view))
        return false;
    Vec3 forward = view.getRow(2);
    // Flat mode compares headings alone. Dropping y shortens both vectors, so forward is scaled
    // back to unit length here and direction further down; otherwise a steep pitch would lower the
    // product and look like a deviation in yaw.
    if (m_flat) {
        direction.y = 0.0f;
        forward.y = 0.0f;
        if (direction.length() < 0.0001f || forward.length() < 0.0001f)
            return false;
        forward = forward * (1.0f / forward.length());
    } else if (direction.length() < 0.001f) {
        return false;
    }
    direction = direction * (1.0f / direction.length());
    // Cosine falls steadily from 0 to pi, so "at least the cosine" means "at most the angle": for
    // a limit of 60 degrees the product must be 0.5 or more.
    return dot(direction, forward) >= m_cosine;
}

// The squared radius is at least 0.01, the same value at which closestWithin stops waiting, so a
// watch that ends for that reason counts as a hit even with a radius of 0. Starting at c_largest
// lets the first finite miss become the best.
BAPCConPrecision::BAPCConPrecision(uint32_t target, const BAPAAimAt* aim, float radius, bool waitForClosest)
    : m_target(target), m_aim(aim), m_radiusSquared(std::max(radius * radius, 0.01f)), m_wait(waitForClosest),
      m_best(c_largest)
{
}

bool BAPCConPrecision::test(Bot* bot)
{
    // Without a solution or a target the test fails and m_best is kept, so an interrupted watch
    // resumes from its earlier closest miss.
    if (m_aim == nullptr || !m_aim->hasSolution() || informationOf(m_target) == nullptr)
        return false;
    Vec3 direction;
    m_aim->getAimDirection(direction);
    const WeaponFireArm* weapon = weaponInHand(AI::botInformation(bot));
    if (AI::armamentOf(AI::botInformation(bot)) == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_aimSource, __LINE__, "arms != 0") << "arms != 0";
    // Weapons that only the aimer can point hit when the muzzle lies along the solution.
    if (weapon != nullptr && weapon->getTemplate() != nullptr && weapon->getTemplate()->m_useAimerOnly &&
        dot(direction, m_aim->getMatrix().getRow(2)) >= 1.0f) {
        // This path answers at once even with the wait flag, and it leaves m_best unchanged.
        markPrecise(bot);
        return true;
    }
    return predictedMissWithin(*m_aim, m_radiusSquared, m_wait, m_best, bot);
}

BAPCConPrecision3d::BAPCConPrecision3d(uint32_t target, const BAPAAimAt3d* aim, float radius, bool waitForClosest)
    : m_target(target), m_aim(aim), m_radiusSquared(std::max(radius * radius, 0.01f)), m_wait(waitForClosest),
      m_best(c_largest)
{
}

// Same rule as BAPCConPrecision, without the shortcut for weapons that depend on the aimer; the
// miss alone decides.
bool BAPCConPrecision3d::test(Bot* bot)
{
    if (m_aim == nullptr || !m_aim->hasSolution() || informationOf(m_target) == nullptr)
        return false;
    return predictedMissWithin(*m_aim, m_radiusSquared, m_wait, m_best, bot);
}

// The shot and the bomb each have their own closest miss, because both are tracked over the same
// steps and reach their nearest points at different times.
BAPCConBombPrecision3d::BAPCConBombPrecision3d(const BAPAAimAt3d* aim, float radius, bool waitForClosest)
    : m_aim(aim), m_radiusSquared(std::max(radius * radius, 0.01f)), m_wait(waitForClosest), m_bestShot(c_largest),
      m_bestBomb(c_largest)
{
}

bool BAPCConBombPrecision3d::test(Bot* bot)
{
    if (bot == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_aimSource, __LINE__, "botMain") << "botMain";
    if (m_aim == nullptr || !m_aim->hasSolution() || AI::botInformation(bot) == nullptr)
        return false;
    // The shot first.
    float impact = 0.0f;
    m_aim->getImpactTime(impact);
    const Vec3 shotMiss = m_aim->getProjectilePosition(impact) - m_aim->getPredictedTarget(impact);
    const float shot = dot(shotMiss, shotMiss);
    // Without the wait flag a shot inside the radius settles the test; otherwise control goes on
    // to the bomb.
    if (!m_wait) {
        if (shot <= m_radiusSquared) {
            markPrecise(bot);
            return true;
        }
    } else if (m_bestShot > 0.01f && shot <= m_bestShot) {
        m_bestShot = shot;
        if (shot <= m_radiusSquared)
            markPrecise(bot);
    } else if (m_bestShot <= m_radiusSquared && m_bestBomb > m_radiusSquared) {
        markPrecise(bot);
        m_bestShot = c_largest;
        return true;
    }
    // Then the bomb released now.
    Vec3 point;
    float time = 0.0f;
    // A step without a bomb impact ends as false, but the shot's closest miss has already been
    // updated above.
    if (!m_aim->getBombImpact(point, time))
        return false;
    if (IAIDebugRenderer* debug = IAIDebugRenderer::getInstance())
        debug->addLine(m_aim->getMatrix().getRow(3), point, c_bombLineColour, c_aimLineLifetime);
    // The target is predicted for the bomb's own impact time, which can differ from the shot's.
    const Vec3 bombMiss = point - m_aim->getPredictedTarget(time);
    const float bomb = dot(bombMiss, bombMiss);
    if (!m_wait) {
        if (bomb > m_radiusSquared)
            return false;
        markPrecise(bot);
        return true;
    }
    // The same closing-in rule as closestWithin: false while the miss shrinks or stays equal, with
    // the engage time refreshed once it is inside the radius.
    if (m_bestBomb > 0.01f && bomb <= m_bestBomb) {
        m_bestBomb = bomb;
        if (bomb <= m_radiusSquared)
            markPrecise(bot);
        return false;
    }
    if (m_bestBomb > m_radiusSquared)
        return false;
    markPrecise(bot);
    m_bestBomb = c_largest;
    return true;
}

// ---- lines of fire and sight ----

bool BAPConLineOfFire::test(Bot* bot)
{
    if (bot == nullptr || bot->getBotType() != Bot::BotMain)
        kov2::DebugMessage(kov2::DTAssert, c_aimSource, __LINE__, "rawBot->getBotType() == Bot::BotMain")
            << "rawBot->getBotType() == Bot::BotMain";
    Information* info = AI::botInformation(bot);
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    if (info == nullptr || environment == nullptr)
        return false;
    Vec3 start;
    if (m_fromEye) {
        kov2::Mat4 view;
        // Without a view transform the line starts at the equipment's position, so the eye form
        // still gives an answer; the muzzle form below fails instead when it has no start point.
        start = bot->getViewTransform(view) ? view.getTranslation() : info->getPosition();
    } else {
        AIObjectArmament* armament = AI::armamentOf(info);
        WeaponFireArm* weapon = armament != nullptr ? armament->getWeapon(m_weaponIndex) : nullptr;
        if (weapon == nullptr || !weapon->getMuzzlePosition(start))
            return false;
    }
    // The bot's own object is ignored, since the line starts at or inside it and would otherwise
    // be blocked at once.
    std::vector<kov2::world::IObject*> ignored;
    if (AIObject* object = info->getAIObject(); object != nullptr && object->getObject() != nullptr)
        ignored.push_back(object->getObject());
    // Bots at full detail sweep a thick line; the others test a ray.
    return !environment->isLineBlocked(start, m_point, ignored, bot->getLodLevel() == 0, 0.75f, true);
}

bool BAPConObjectEnemyOccupied::test(Bot* bot)
{
    Information* botInfo = AI::botInformation(bot);
    Information* target = informationOf(m_target);
    if (botInfo == nullptr || target == nullptr)
        return false;
    const int32_t side = botInfo->getOwnerSide();
    // The side comparison drops units that belong to the bot's own side, even when findVehicle
    // finds one.
    return BAPAUpdateVehicle::findVehicle(m_target, side) && target->getOwnerSide() != side;
}

bool BAPConObjectInsideFrustum::test(Bot* bot)
{
    Information* target = informationOf(m_target);
    Information* info = AI::botInformation(bot);
    if (target == nullptr || info == nullptr || m_disabled)
        return false;
    kov2::Mat4 view;
    if (!bot->getViewTransform(view))
        return false;
    // The frustum's shape is built on the first test that gets this far and then kept, so a later
    // change of the bot's view distance or obstructed-view type does not alter it. The view
    // transform is applied anew at each test.
    if (!m_built) {
        const bool obstructed = (info->getTypes() & (1 << ai::ITObstructedView)) != 0;
        m_frustum.setPerspective((obstructed ? 90.0f : 120.0f) * kov2::c_degToRad, 1.0f, 0.01f,
                                 bot->getViewDistance());
        m_built = true;
    }
    m_frustum.transform(view);
    const auto* physical = dynamic_cast<const PhysicalInformation*>(target->getPlugIn(IPIIndexPhysical));
    // A target without a physical plug-in has radius 0 and is tested as a single point.
    return m_frustum.isSphereInside(target->getPosition(), physical != nullptr ? physical->getBoundingRadius() : 0.0f);
}

// Relies on the sight memory and casts no ray itself, unlike BAPConLineOfFire. The record must
// exist and must not be marked out of sight.
bool BAPConObjectLineOfFire::test(Bot* bot)
{
    if (bot == nullptr || bot->getBotType() != Bot::BotMain)
        kov2::DebugMessage(kov2::DTAssert, c_aimSource, __LINE__, "rawBot->getBotType() == Bot::BotMain")
            << "rawBot->getBotType() == Bot::BotMain";
    if (AI::botInformation(bot) == nullptr || informationOf(m_target) == nullptr)
        return false;
    SightRecord record;
    return bot->getSighting(m_target, record) && !record.outOfSight;
}

bool BAPConObjectOccupied::test(Bot*)
{
    Information* target = informationOf(m_target);
    // The unit plug-in is checked first, so getUnitValue is not asked about a target that is no
    // unit.
    return target != nullptr && target->getPlugIn(IPIIndexUnit) != nullptr && AI::getUnitValue(*target);
}

// A record marked out of sight still counts, so this can hold for a remembered target while
// BAPConObjectLineOfFire is false.
bool BAPConObjectVisible::test(Bot* bot)
{
    SightRecord record;
    return bot != nullptr && bot->getSighting(m_target, record);
}

// ---- aiming ----

BAPConObjectValidAiming::BAPConObjectValidAiming(uint32_t target, uint32_t aimingObject,
                                                 const BAPValueHolder<bool>* valid,
                                                 const BAPValueHolder<Vec3>* direction, Limits limits)
    : m_target(target), m_aimingObject(aimingObject), m_valid(valid), m_direction(direction), m_limits(limits)
{
}

bool BAPConObjectValidAiming::test(Bot* bot)
{
    const uint32_t shooter = m_aimingObject != 0 ? m_aimingObject : (bot != nullptr ? bot->getCurrentEquipment() : 0);
    Information* info = informationOf(shooter);
    const AIObjectControlInfo* control = controlInfoOf(info);
    if (control == nullptr)
        return false;
    Vec3 direction;
    bool solved;
    // Both holders are needed; with just one, the aimer solves as if neither were given. The
    // values are read at test time, so whatever fills the holders has to run before this
    // condition.
    if (m_valid != nullptr && m_direction != nullptr) {
        direction = m_direction->value;
        solved = m_valid->value;
    } else {
        solved = AI::solveAim(m_aimer, bot, shooter, m_target, direction);
    }
    if (!solved)
        return false;
    // The limits are in the aiming object's own frame.
    const kov2::Mat4 transform = info->getTransform();
    // Dot products with the rows turn the world direction into the object's frame, given
    // unit-length, perpendicular axes. If the object's row 2 is (1, 0, 0), a world direction of
    // (1, 0, 0) becomes local z = 1, straight ahead.
    const Vec3 local(dot(direction, transform.getRow(0)), dot(direction, transform.getRow(1)),
                     dot(direction, transform.getRow(2)));
    switch (m_limits) {
    case Pitch:
        return control->isPitchInLimits(local);
    case Yaw:
        return control->isYawInLimits(local);
    default:
        return control->isDirectionInLimits(local);
    }
}

// ---- weapons ----

bool BAPConWeaponMagAmmo::test(Bot*)
{
    const WeaponFireArm* weapon = AI::weaponOf(m_weapon);
    // A missing weapon reads as no magazines and a missing rounds holder as 0, so without the flag
    // a missing weapon holds, and with it the answer is whether the wanted count is non-zero.
    const int32_t count = weapon != nullptr ? weapon->getMagazineCount() : 0;
    const std::vector<int32_t> magazines = weapon != nullptr ? weapon->getMagazines() : std::vector<int32_t>();
    const int32_t first = magazines.empty() ? 0 : magazines.front();
    const int32_t wanted = m_rounds != nullptr ? m_rounds->value : 0;
    // With a front magazine of 12 and 5 wanted, the flag form holds because 12 differs from 5,
    // while the other form fails because 12 is more than 5. A negative magazine count is false in
    // both forms.
    if (m_flag) {
        if (count == 0)
            return wanted != 0;
        return count > 0 && first != wanted;
    }
    if (count < 0)
        return false;
    if (count == 0)
        return true;
    return first >= 0 && first <= wanted;
}

// With upper 0.8 and lower 0.3, a value of 0.5 is true at first; 0.8 sets the flag and gives
// false; 0.5 is then still false because it is above 0.3; 0.3 clears the flag and gives true. The
// same value can thus give either answer, depending on which limit was reached last.
bool BAPConHysteresis::test(Bot*)
{
    const WeaponFireArm* weapon = AI::weaponOf(m_weapon);
    const float value = weapon != nullptr ? weapon->getFireArmFloat() : 0.0f;
    if (!m_high) {
        m_high = value >= m_upper;
        return !m_high;
    }
    m_high = value > m_lower;
    return !m_high;
}

} // namespace tovi::tw
