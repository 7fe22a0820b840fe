/*
 * Predicts collisions between a bot's vehicle or soldier and the moving bodies around it and plans
 * a short evasive move. A full computeUrgency collects nearby bodies, lets AI::judgeBody rate each
 * one, hands slow or touching ones to the path planner as obstacles and sums the danger of the
 * moving ones into the urgency. The worst threat goes to the pattern through setAvoidTarget, which
 * also initiates it; createPlan later reads that stored threat, so it yields a plan only after an
 * evaluation has found one. Soldiers side-step within their free map cell, while vehicles swerve
 * 30 degrees and drive to the cell's edge. Threats are stored per bot number and refer to bodies
 * by handle, which is looked up again at planning time because the record may be gone by then.
 */
#include "AIBotBehaviourPattern/BBAvoid.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <new>
#include <utility>

#include "AI/AIInformationGrid.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotBehaviourManager.h"
#include "AI/BotMain.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBot/BotPathPlanner.h"
#include "AIBot/FacadePathQueries.h"
#include "AIBot/Waypoint.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotBehaviourPattern/BBPIdleAndBailOut.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIPathFinding/MapGeometry.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/AIVector.h"
#include "AIUtils/CheckPointer.h"
#include "AIUtils/InstallAtStart.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/BoundingBox.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::Vec2;
using kov2::Vec3;

namespace bbAvoidLocal {

const char* const c_avoidSource = "AIBotBehaviour\\BBAvoid";
const char* const c_avoid2dSource = "AIBotBehaviourPattern\\BBPAvoidCollision2d";
constexpr float c_oneDegree = 3.14159265f / 180.0f;
constexpr float c_swerveAngle = 30.0f * c_oneDegree;
// A moving object slower than this counts as standing: it is an obstacle
// for the path caches rather than a danger. The pathfinding's configuration
// carries no such value; this matches the obstacle speed the caches use.
constexpr float c_movingObjectSpeed = 2.0f;

// Handle 0 stands for no object. Callers must expect null for other handles too and check before
// using the record.
Information* recordOf(uint32_t handle)
{
    return handle != 0 && informationManager != nullptr ? informationManager->getInformation(handle) : nullptr;
}

Information* equipmentOf(const Bot* bot) { return bot != nullptr ? recordOf(bot->getCurrentEquipment()) : nullptr; }

// The type is a bit number, not a mask: type 3 tests the bit of value 8.
bool hasType(const Information& info, int32_t type) { return (info.getTypes() & (1 << type)) != 0; }

// Works on the AI object's plug-ins (PK keys), which are separate from the record's own plug-ins
// (IPIIndex keys) that velocityOf and sizeOf read. The cast relies on the key matching the class.
const AIObjectPhysical* physicalObjectOf(const Information& info)
{
    AIObject* object = info.getAIObject();
    return object != nullptr ? static_cast<const AIObjectPhysical*>(object->getPlugIn(PKPhysical)) : nullptr;
}

const AITemplateMobile* mobileTemplateOf(const Information& info)
{
    AIObject* object = info.getAIObject();
    const auto* mobile = object != nullptr ? static_cast<const AIObjectMobile*>(object->getPlugIn(PKMobile)) : nullptr;
    return mobile != nullptr ? mobile->getTemplate() : nullptr;
}

// A body without the mobile plug-in gets zero velocity, so it counts as standing and can become an
// obstacle but not a danger.
Vec3 velocityOf(const Information& info)
{
    const auto* mobile = static_cast<const MobileInformation*>(info.getPlugIn(IPIIndexMobile));
    return mobile != nullptr ? mobile->getVelocity() : Vec3(0.0f, 0.0f, 0.0f);
}

// The body's size: the bounding radius of its physical plug-in.
float sizeOf(const Information& info)
{
    const auto* physical = static_cast<const PhysicalInformation*>(info.getPlugIn(IPIIndexPhysical));
    return physical != nullptr ? physical->getBoundingRadius() : 0.0f;
}

// Without a template the mass is 0, which makes the danger in judgeBody 0 as well: such a body can
// be an obstacle but never the threat.
float massOf(const Information& info)
{
    const AIObjectPhysical* physical = physicalObjectOf(info);
    return physical != nullptr && physical->getTemplate() != nullptr ? physical->getTemplate()->m_mass : 0.0f;
}

// The position plus the geometry box's centre turned by the transform.
Vec3 centreOf(const Information& info)
{
    Vec3 centre = info.getPosition();
    kov2::BoundingBox box;
    // Without a box the plain position serves as the centre.
    if (const AIObjectPhysical* physical = physicalObjectOf(info); physical != nullptr && physical->getBox(box)) {
        const Vec3 local((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                         (box.min.z + box.max.z) * 0.5f);
        centre += info.getTransform().transformVector(local);
    }
    return centre;
}

// The primary AI object a record belongs to: the vehicle it is part of.
AIObject* vehicleOf(const Information& info)
{
    AIObject* object = info.getAIObject();
    if (object == nullptr || object->isPrimary())
        return object;
    // Falls back to the part itself, so the result is null only for a record without an AI object.
    AIObject* primary = object->getPrimary();
    return primary != nullptr ? primary : object;
}

std::string nameOf(const Information& info)
{
    AIObject* object = info.getAIObject();
    return object != nullptr ? object->getObjectTemplateName() : std::string();
}

// What the avoid queries take: mobile or naval primaries that are no soldiers.
class AvoidFilter final : public AIInformationFilter {
public:
    bool accept(const Information& info) const override
    {
        AIObject* object = info.getAIObject();
        return object != nullptr && !hasType(info, ai::ITSoldier) && object->isPrimary() &&
               (object->getPlugIn(PKMobile) != nullptr || hasType(info, ai::ITNaval));
    }
};

// The unit grid of the bot's side, then the grids of side 0 (where
// unmanned vehicles are filed).
void collectNear(const Vec3& centre, float radius, int32_t side, std::vector<uint32_t>& out)
{
    const AvoidFilter filter;
    const auto collect = [&](AIInformationGrid* grid) {
        if (grid != nullptr)
            grid->collectInRadius(centre.x, centre.z, radius, out, &filter);
    };
    // Side 0 is covered by the unconditional queries below; asking here as well would search the
    // same grid twice and could count a body's danger double.
    if (side != 0)
        collect(AI::informationGrid(side, true));
    collect(AI::informationGrid(0, true));
    collect(AI::informationGrid(0, false));
}

// Zero counts as positive, so a side is chosen even when a cross or dot product vanishes.
float signOf(float value) { return value < 0.0f ? -1.0f : 1.0f; }

// A zero vector stays zero instead of dividing by zero. The plan builders test for that result and
// then take the body's forward direction as heading.
Vec2 normalised2d(const Vec2& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? Vec2(v.x / length, v.y / length) : Vec2(0.0f, 0.0f);
}

float dot2d(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }

// The rectangle of the coarsest free cell of the vehicle's map around m;
// false without a pathfinding, or where m lies on no free cell.
bool freeCellRect(int32_t vehicle, const Vec2& m, Vec2& min, Vec2& max)
{
    IAIPathfinding* facade = IAIPathfinding::getInstance();
    if (facade == nullptr || vehicle < 0 || !facade->isValidPosition(vehicle, m))
        return false;
    ai::MapPos cell = AI::worldToMapCell(Vec3(m.x, 0.0f, m.y));
    const int32_t level = facade->getFreeLevel(vehicle, cell);
    // A negative level means there is no free cell here; the upper bound keeps the shift below
    // inside a signed 32-bit integer.
    if (level < 0 || level > 30)
        return false;
    const float half = float(1 << level) * 0.5f;
    const float sx = AI::getMapAxisX().scale;
    const float sz = AI::getMapAxisZ().scale;
    // The added 0.5 moves from the cell's corner to its middle. At level 0 with a scale of 4, cell
    // 10 has its centre at 42 and spans 40 to 44.
    const Vec2 centre((float(cell.x) + 0.5f) * sx, (float(cell.z) + 0.5f) * sz);
    min = Vec2(centre.x - half * sx, centre.y - half * sz);
    max = Vec2(centre.x + half * sx, centre.y + half * sz);
    return true;
}

bool inRect(const Vec2& p, const Vec2& min, const Vec2& max)
{
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

uint64_t driveMaskOf(const Information& info)
{
    AIObject* object = info.getAIObject();
    const auto* control =
        object != nullptr ? static_cast<const AIObjectControlInfo*>(object->getPlugIn(PKControlInfo)) : nullptr;
    // The step through uint32_t keeps the upper 32 bits of the mask clear, where a negative signed
    // value would otherwise be sign-extended. Without control info the mask is 0.
    return control != nullptr && control->getTemplate() != nullptr
               ? uint64_t(uint32_t(control->getTemplate()->getDriveControls()))
               : 0;
}

// A move straight at the point with both speeds, owned by its caller.
BAPAMoveToDirect* moveDirect(Bot* bot, const Vec2& point, float speed, BAPCondition* end, uint64_t mask,
                             bool special)
{
    return AI::checkPointer(
        new BAPAMoveToDirect(Vec3(point.x, 0.0f, point.y), speed, speed, end, mask, bot, special));
}

// Ends by time or by reaching the point.
BAPCondition* timeOrPosition(float seconds, const Vec2& point, float radius)
{
    auto* either = AI::checkPointer(new BAPConOr);
    if (either == nullptr)
        return nullptr;
    either->add(AI::checkPointer(new BAPConTime(seconds, false, false)));
    either->add(AI::checkPointer(new BAPConPosition(point, radius)));
    return either;
}

} // namespace bbAvoidLocal

namespace AI {

// Treats the other body as a point moving on a straight line past a sphere of radius R around the
// origin; p and v are relative to the bot. Returns 1 with time and point if the line enters the
// sphere within T, else 0 with both outputs untouched. With p = (10,0,0), v = (-5,0,0) and R = 2,
// the closest approach is at t = 2, and going back 2/5 gives contact at 1.6 in (2,0,0).
float predictContact(const Vec3& p, const Vec3& v, int32_t /*mode*/, float T, float R, Vec3& contactPoint,
                     float& contactTime)
{
    // Bodies that already overlap are in contact now, whatever their speed. judgeBody recognises
    // this case by the time of exactly 0.
    if (p.lengthSquared() < R * R) {
        contactTime = 0.0f;
        contactPoint = p;
        return 1.0f;
    }
    const float speedSquared = v.lengthSquared();
    // Tested before the division by speedSquared further down.
    if (speedSquared < 0.000001f)
        return 0.0f;
    const float speed = std::sqrt(speedSquared);
    if (speed < 0.2f)
        return 0.0f;
    // The time of closest approach, then back along the line to where the
    // distance first equals R.
    float t = -(p.x * v.x + p.y * v.y + p.z * v.z) / speedSquared;
    // The closest approach lies in the past, so the bodies are moving apart.
    if (t < 0.0f)
        return 0.0f;
    const Vec3 closest(p.x + t * v.x, p.y + t * v.y, p.z + t * v.z);
    const float missSquared = closest.lengthSquared();
    // This test also keeps the square root below from taking a negative argument.
    if (missSquared >= R * R)
        return 0.0f;
    t -= std::sqrt(R * R - missSquared) / speed;
    if (t > T || t < 0.0f)
        return 0.0f;
    contactTime = t;
    contactPoint = Vec3(p.x + t * v.x, p.y + t * v.y, p.z + t * v.z);
    return 1.0f;
}

// Picks the signed 30 degree turn from the own heading h and the threat's heading k. The sign of
// their cross product chooses the side: h = (0,1) and k = (1,0) give a cross of 1 and so +30
// degrees. A threat without heading (k zero) also ends at +30.
float swerveAngle(const Vec2& h, const Vec2& k, const Vec2& toThreat)
{
    using namespace bbAvoidLocal;
    const float dot = dot2d(h, k);
    if (dot <= -0.2588f)  // more than 105 degrees apart
        return c_swerveAngle;
    const float cross = k.x * h.y - k.y * h.x;
    // With equal headings the cross product is about zero and cannot choose a side, so the sign
    // depends on whether the threat is ahead (+30) or behind (-30).
    const float s = dot >= 1.0f ? signOf(dot2d(toThreat, h)) * c_swerveAngle : c_swerveAngle;
    return signOf(cross) * s;
}

// Offers the two diagonals 45 degrees to either side of the heading u and returns the point one
// unit along the chosen one. For u = (0,1) they are (-0.7071, 0.7071) and (0.7071, 0.7071).
Vec2 evasionPoint(const Vec2& m, const Vec2& u, const Vec2& toThreat, bool& behind)
{
    using namespace bbAvoidLocal;
    constexpr float c = 0.7071f;
    const Vec2 d1(u.x * c - u.y * c, u.x * c + u.y * c);
    const Vec2 d2(u.x * c + u.y * c, u.y * c - u.x * c);
    // True only if the threat lies at least 90 degrees from both diagonals, which is the quarter
    // directly behind the heading. The soldier then runs at full speed instead of slowing down.
    behind = dot2d(toThreat, d1) <= 0.0f && dot2d(toThreat, d2) <= 0.0f;
    const Vec2 d = dot2d(toThreat, perpendicular2d(u)) > 0.0f ? d1 : d2;
    return Vec2(m.x + d.x, m.y + d.y);
}

// Rates one body against the bot. Without a predicted contact the default verdict is returned. A
// slow body on collision course becomes an obstacle only, a fast one a danger, and a fast one
// already in contact is both.
AvoidVerdict judgeBody(const AvoidBody& own, const AvoidBody& other, int32_t mode, float lookAhead,
                       float movingSpeed)
{
    AvoidVerdict verdict;
    const Vec3 p = own.centre.vectorTo(other.centre);
    const Vec3 v(other.velocity.x - own.velocity.x, other.velocity.y - own.velocity.y,
                 other.velocity.z - own.velocity.z);
    Vec3 contact;
    if (predictContact(p, v, mode, lookAhead, other.size + own.size, contact, verdict.contactTime) == 0.0f)
        return verdict;
    const float otherSpeed = other.velocity.length();
    // Uses the other body's own speed, not the relative one: driving fast towards a parked vehicle
    // is a matter for the path planner, not for an evasive move. A speed equal to the limit counts
    // as fast.
    const bool fast = !(movingSpeed > otherSpeed);
    verdict.obstacle = verdict.contactTime == 0.0f || !fast;
    if (!fast)
        return verdict;
    // Two centres in one point still make a danger: as if one unit apart.
    const float distance = p.length();
    // Heavy, fast and near bodies weigh most: mass 1000 at relative speed 10 and distance 20 gives
    // 500.
    verdict.danger = other.mass * v.length() / (distance > 0.0f ? distance : 1.0f);
    // The predicted point is relative to the own centre, so the centre is added to get map
    // coordinates.
    verdict.contactPoint = Vec3(own.centre.x + contact.x, own.centre.y + contact.y, own.centre.z + contact.z);
    verdict.relativeVelocity = v;
    return verdict;
}

} // namespace AI

// ---- the behaviour ----

BBAvoid::BBAvoid(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern, std::vector<uint8_t> bits,
                 const UrgencyCurve* curve, const float* inhibitors)
    : BotBehaviour("BBAvoid", BIFull, id, level, std::move(pattern), std::move(bits), curve, inhibitors)
{
}

// Returns 0 for a bot that was never evaluated or for which no threat has been found since its
// last reset.
uint32_t BBAvoid::getTarget(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_targets.size() ? m_targets[size_t(bot)] : 0;
}

void BBAvoid::resetBot(int32_t bot)
{
    BotBehaviour::resetBot(bot);
    if (bot >= 0 && size_t(bot) < m_targets.size())
        m_targets[size_t(bot)] = 0;
}

float BBAvoid::computeUrgency(int32_t botIndex, bool full, float weight)
{
    using namespace bbAvoidLocal;
    if (botIndex < 0)
        return 0.0f;
    if (m_targets.size() <= size_t(botIndex))
        m_targets.resize(size_t(botIndex) + 1, 0);
    auto* pattern = dynamic_cast<BBPAvoid*>(getPattern());
    // Shared exit for an evaluation without danger. Callers pass isInitiated as the argument,
    // which is read before withdraw runs, so the flag tells whether the pattern was active up to
    // now.
    const auto noDanger = [&](bool reselectable) {
        setReselectable(botIndex, reselectable);
        if (pattern != nullptr)
            pattern->withdraw(botIndex);
        setUrgency(botIndex, 0.0f);
        return 0.0f;
    };
    // The cheap update does no search: while the pattern is initiated it repeats the stored
    // urgency, otherwise it reports no danger.
    if (!full) {
        if (pattern != nullptr && pattern->isInitiated(botIndex)) {
            setReselectable(botIndex, false);
            return getUrgency(botIndex);
        }
        return noDanger(false);
    }
    IBotManager* manager = IBotManager::getInstance();
    Bot* bot = manager != nullptr ? manager->getBotOrNull(uint32_t(botIndex)) : nullptr;
    Information* own = equipmentOf(bot);
    // Without a pattern there is no evasive move to make.
    if (pattern == nullptr || own == nullptr)
        return noDanger(pattern != nullptr && pattern->isInitiated(botIndex));

    // Should the evaluation go on after this report, the helpers below treat the missing plug-in
    // as zero velocity or zero size.
    if (own->getPlugIn(IPIIndexMobile) == nullptr)
        DebugMessage(kov2::DTAssert, c_avoidSource, __LINE__, "pTempMobile != 0")
            << nameOf(*own) << " lacks mobile plugin.";
    if (own->getPlugIn(IPIIndexPhysical) == nullptr)
        DebugMessage(kov2::DTAssert, c_avoidSource, __LINE__, "botPhysical")
            << nameOf(*own) << " lacks physical plugin";
    AIObject* vehicle = vehicleOf(*own);
    const AI::AvoidBody self{centreOf(*own), velocityOf(*own), sizeOf(*own), massOf(*own)};
    const AITemplateMobile* mobile = mobileTemplateOf(*own);
    // A look-ahead of 0 leaves only bodies already in contact.
    const float lookAhead = mobile != nullptr ? mobile->m_avoidCollisionLookAhead : 0.0f;

    m_scratch.clear();
    // The radius is the way covered during the look-ahead plus the own size: 3 seconds at speed 20
    // with size 4 searches 64 units.
    collectNear(self.centre, lookAhead * self.velocity.length() + self.size, bot->getTeam(), m_scratch);
    const int32_t mode = hasType(*own, ai::ITAir) ? 3 : 2;
    uint32_t target = bot->getCurrentTarget();
    if (Information* targetInfo = recordOf(target); targetInfo != nullptr) {
        // The target may be a part of a vehicle, while the search returns primaries only. Its
        // vehicle's handle, as known to the bot's side, is what the loop can compare, so that the
        // bot does not shy away from the target it is attacking.
        if (AIObject* targetVehicle = vehicleOf(*targetInfo); targetVehicle != nullptr)
            target = targetVehicle->getInformation(bot->getTeam());
    }
    float total = 0.0f;
    float greatest = 0.0f;
    for (const uint32_t handle : m_scratch) {
        Information* other = recordOf(handle);
        if (other == nullptr || other->getPlugIn(IPIIndexPhysical) == nullptr || handle == target)
            continue;
        // The search area contains the bot's own vehicle, which would otherwise overlap itself and
        // count as a contact.
        if ((vehicle != nullptr && vehicleOf(*other) == vehicle) ||
            (hasType(*own, ai::ITSoldier) && hasType(*other, ai::ITSoldier)))
            continue;
        const AI::AvoidBody body{centreOf(*other), velocityOf(*other), sizeOf(*other), massOf(*other)};
        const AI::AvoidVerdict verdict = AI::judgeBody(self, body, mode, lookAhead, c_movingObjectSpeed);
        if (verdict.obstacle)
            addObstacleCluster(bot, handle);
        // Written as a negation so that a NaN danger is skipped too and cannot spoil the sum.
        if (!(verdict.danger > 0.0f))
            continue;
        total += verdict.danger;
        // The urgency grows with the sum, but the evasion is aimed at the single worst body.
        // Dangers of 40, 90 and 20 give a total of 150, and the second body replaces the first as
        // the threat handed to the pattern.
        if (verdict.danger > greatest) {
            greatest = verdict.danger;
            m_targets[size_t(botIndex)] = handle;
            pattern->setAvoidTarget(botIndex, verdict.contactPoint, handle, verdict.relativeVelocity,
                                    verdict.contactTime);
        }
    }
    // Only positive values were added, so an exact comparison with zero is enough.
    if (total == 0.0f)
        return noDanger(pattern->isInitiated(botIndex));
    auto* main = dynamic_cast<BotMain*>(bot);
    // An order for this behaviour scales the urgency by the bot's current factor, but only while
    // the bot accepts orders.
    if (main != nullptr && main->isOrderedBehaviour(getId()) && main->acceptsOrders())
        total *= main->getCurrentBehaviourFactor();
    const float urgency = total * weight;
    setUrgency(botIndex, urgency);
    setReselectable(botIndex, m_targets[size_t(botIndex)] == 0);
    return urgency;
}

// Reports an obstacle to the bot's path planner together with the slow bodies around it, so that a
// new path does not lead from one standing vehicle straight into its neighbour.
void BBAvoid::addObstacleCluster(Bot* bot, uint32_t obstacle)
{
    using namespace bbAvoidLocal;
    Information* own = equipmentOf(bot);
    Information* info = recordOf(obstacle);
    BotPathPlanner* planner = bot != nullptr ? bot->getPathPlanner() : nullptr;
    if (own == nullptr || own->getPlugIn(IPIIndexMobile) == nullptr || info == nullptr ||
        info->getPlugIn(IPIIndexPhysical) == nullptr || planner == nullptr)
        return;
    const int32_t side = bot->getTeam();
    // Checked before anything is registered: without the side's grid not even the obstacle itself
    // reaches the planner.
    if (AI::informationGrid(side, true) == nullptr) {
        DebugMessage(kov2::DTAssert, c_avoidSource, __LINE__, "infoGrid") << "Grid missing for bot side: " << side;
        return;
    }
    planner->addPotentialObstacle(obstacle);
    const AITemplateMobile* mobile = mobileTemplateOf(*own);
    // With a top speed of 12 and an obstacle of size 4 the neighbourhood reaches 64 units. Without
    // a mobile template only the obstacle's size remains.
    const float radius = 5.0f * (mobile != nullptr ? mobile->m_maxSpeed : 0.0f) + sizeOf(*info);
    // Needs its own list: computeUrgency is still looping over m_scratch when it calls this
    // method.
    std::vector<uint32_t> near;
    collectNear(info->getPosition(), radius, side, near);
    AIObject* vehicle = vehicleOf(*own);
    for (const uint32_t handle : near) {
        Information* other = recordOf(handle);
        AIObject* otherObject = other != nullptr ? other->getAIObject() : nullptr;
        if (handle == obstacle || otherObject == nullptr || otherObject == vehicle ||
            (vehicle != nullptr && vehicle->getObject() != nullptr && otherObject->getObject() != nullptr &&
             vehicle->isSameObject(otherObject)))
            continue;
        // Same limit and same strict comparison as in judgeBody, so a body at exactly this speed
        // counts as moving in both places.
        if (velocityOf(*other).length() < c_movingObjectSpeed)
            planner->addPotentialObstacle(handle);
    }
}

// ---- the patterns ----

void BBPAvoid::setAvoidTarget(int32_t bot, const Vec3& contactPoint, uint32_t target, const Vec3& relativeVelocity,
                              float contactTime)
{
    if (bot < 0)
        return;
    if (m_threats.size() <= size_t(bot))
        m_threats.resize(size_t(bot) + 1);
    // Overwrites the bot's former threat, since computeUrgency calls this again for each worse
    // body it meets. The data is stored before initiate, so an initiated pattern has its threat
    // ready.
    m_threats[size_t(bot)] = Threat{contactPoint, target, relativeVelocity, contactTime};
    initiate(bot);
}

// The pointer leads into m_threats and is valid only until setAvoidTarget enlarges that vector;
// buildPlan works on it and must not trigger such a call.
const BBPAvoid::Threat* BBPAvoid::getThreat(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_threats.size() ? &m_threats[size_t(bot)] : nullptr;
}

// Does the steps common to both patterns and leaves the move itself to buildPlan. Null means that
// no evasion is possible.
BAPStatement* BBPAvoid::createPlan(Bot* bot)
{
    using namespace bbAvoidLocal;
    if (!preparePlan(*this, bot))
        return nullptr;
    // The old plan is removed before the new one is attempted, so the bot is left without a plan
    // if building fails.
    if (BAPStatement* plan = bot->getPlan()) {
        plan->destroy(this);
        bot->setPlan(nullptr);
    }
    if (auto* main = dynamic_cast<BotMain*>(bot))
        clearPlanState(*main);
    const Threat* threat = getThreat(bot->getBotNumber());
    // The threat dates from the last evaluation that found one; its record may have vanished
    // since.
    if (threat == nullptr || recordOf(threat->target) == nullptr)
        return nullptr;
    BAPStatement* plan = buildPlan(bot, *threat);
    if (plan != nullptr)
        plan->setOwner(this);
    return plan;
}

namespace bbAvoidLocal {

// The soldier's move when the side step leaves the free cell (min null
// without one): one step further sideways decides whether he keeps to his
// waypoint's goal or waits and passes behind the threat.
BAPStatement* blockedStep(Bot* bot, const Information& own, const Information& danger, const Vec2& m, const Vec2& u,
                          const Vec2& a, const Vec2& evasion, bool behind, const Vec2* min, const Vec2* max,
                          float speed, float t, int32_t vehicle, uint64_t mask)
{
    const Vec2 side = AI::perpendicular2d(u);
    const uint32_t level = std::min(FacadePathQueries::instance().getSearchLevel(vehicle), 16u);
    // The sign makes the further step lead away from the threat, whichever way the perpendicular
    // points. At search level 2 it is 12 units long; the cap of 16 above keeps the shift within 32
    // bits.
    const float shift = 3.0f * float(1u << level) * signOf(dot2d(a, side));
    const Vec2 further(evasion.x - side.x * shift, evasion.y - side.y * shift);
    const float reached = 2.0f * sizeOf(own);
    Vec3 goal;
    Waypoint* waypoint = bot->getWaypoint();
    const bool hasGoal = waypoint != nullptr && waypoint->getGoal(goal);
    // Without a goal the move ends by time only, where the bot stands.
    const Vec2 w = hasGoal ? Vec2(goal.x, goal.z) : m;
    // No room sideways: the soldier heads for his waypoint's goal, at full speed if the threat
    // comes from behind, otherwise at speed 0 to let it pass. The time limit leaves a tenth in
    // reserve, 2.2 seconds for a contact in 2.
    if (min == nullptr || !inRect(further, *min, *max)) {
        BAPCondition* end = hasGoal ? timeOrPosition(1.1f * t, w, reached)
                                    : AI::checkPointer(new BAPConTime(1.1f * t, false, false));
        return moveDirect(bot, w, behind ? speed : 0.0f, end, mask, false);
    }
    const Vec3 forward = danger.getForward();
    const Vec2 threatAt = AI::projectXZ(danger.getPosition());
    // Two forward vectors behind the threat: one at (50,80) facing along x gives (48,80).
    const Vec2 rear(threatAt.x - 2.0f * forward.x, threatAt.y - 2.0f * forward.z);
    const auto toRear = [&] {
        return moveDirect(bot, rear, 0.5f * speed, AI::checkPointer(new BAPConPosition(rear, reached)), mask, false);
    };
    if (!hasGoal)
        return toRear();
    // The point behind the threat must lie in the free cell as well; otherwise the waypoint's goal
    // is used, here without a time limit.
    if (!inRect(rear, *min, *max))
        return moveDirect(bot, w, behind ? speed : 0.0f, AI::checkPointer(new BAPConPosition(w, reached)), mask,
                          false);
    // Stand still until pushed into motion, then round the threat's rear.
    auto* still = AI::checkPointer(new BAPConNot(
        AI::checkPointer(new BAPConObjectSpeed(bot->getCurrentEquipment(), 0.1f))));
    BAPAMoveToDirect* hold = moveDirect(bot, w, 0.0f, still, mask, false);
    BAPAMoveToDirect* round = toRear();
    auto* both = AI::checkPointer(new BAPCombinerSerial(bot));
    if (!AI::allMade(hold, round, both))
        return nullptr;
    both->add(hold);
    both->add(round);
    return both;
}

} // namespace bbAvoidLocal

BAPStatement* BBPAvoidCollisionInfantery::buildPlan(Bot* bot, const Threat& threat)
{
    using namespace bbAvoidLocal;
    Information* own = equipmentOf(bot);
    Information* danger = recordOf(threat.target);
    if (own == nullptr || danger == nullptr)
        return nullptr;
    const AITemplateMobile* mobile = mobileTemplateOf(*own);
    const float speed = mobile != nullptr ? mobile->m_maxSpeed : 0.0f;
    // The number -1 makes freeCellRect fail, which sends the soldier to blockedStep without a
    // rectangle.
    const int32_t vehicle = mobile != nullptr ? mobile->m_vehicleNumber : -1;
    const uint64_t mask = driveMaskOf(*own);
    const Vec2 m = AI::projectXZ(own->getPosition());
    Vec2 u = normalised2d(AI::projectXZ(velocityOf(*own)));
    // A standing soldier has no direction of movement, so the way he faces is used.
    if (u.x == 0.0f && u.y == 0.0f)
        u = normalised2d(AI::projectXZ(own->getForward()));
    const Vec2 threatAt = AI::projectXZ(danger->getPosition());
    const Vec2 a(threatAt.x - m.x, threatAt.y - m.y);
    bool behind = false;
    const Vec2 evasion = AI::evasionPoint(m, u, a, behind);
    const float t = threat.contactTime;

    Vec2 min, max;
    const bool hasRect = freeCellRect(vehicle, m, min, max);
    BAPStatement* move = nullptr;
    // The side step is taken only if it stays inside the free cell. Unless the threat is behind,
    // the soldier slows to 0.3 of his top speed, for example from 5 to 1.5.
    if (hasRect && inRect(evasion, min, max)) {
        move = moveDirect(bot, evasion, behind ? speed : 0.3f * speed, timeOrPosition(1.1f * t, evasion, 5.0f), mask,
                          false);
    } else {
        // A null min tells that there is no rectangle. The max passed along is then not filled in,
        // so blockedStep must test min before it reads max.
        move = blockedStep(bot, *own, *danger, m, u, a, evasion, behind, hasRect ? &min : nullptr, &max, speed, t,
                           vehicle, mask);
    }
    if (move == nullptr)
        return nullptr;
    auto* steps = AI::checkPointer(new BAPCombinerSerial(bot));
    auto* stand = AI::checkPointer(new BAPASoldierPose(1, AI::checkPointer(new BAPConTrue), bot));
    if (!AI::allMade(steps, stand, move))
        return nullptr;
    // The pose is added first because the combiner works through its steps in order.
    steps->add(stand);
    steps->add(move);
    return steps;
}

// Turns the vehicle's heading by the swerve angle and drives straight to where that line leaves
// the free cell. Null if a needed plug-in or template is missing or the vehicle stands on no free
// cell.
BAPStatement* BBPAvoidCollision2d::buildPlan(Bot* bot, const Threat& threat)
{
    using namespace bbAvoidLocal;
    Information* own = equipmentOf(bot);
    if (own == nullptr) {
        DebugMessage(kov2::DTAssert, c_avoid2dSource, __LINE__, "botInfo");
        return nullptr;
    }
    AIObject* object = own->getAIObject();
    if (own->getPlugIn(IPIIndexMobile) == nullptr || mobileTemplateOf(*own) == nullptr) {
        DebugMessage(kov2::DTAssert, c_avoid2dSource, __LINE__, "botMobile");
        return nullptr;
    }
    if (object == nullptr || object->getPlugIn(PKControlInfo) == nullptr) {
        DebugMessage(kov2::DTAssert, c_avoid2dSource, __LINE__, "botControl");
        return nullptr;
    }
    Information* danger = recordOf(threat.target);
    // The swerve needs the threat's heading, which comes from its mobile plug-in.
    if (danger == nullptr || danger->getPlugIn(IPIIndexMobile) == nullptr)
        return nullptr;
    const AITemplateMobile* mobile = mobileTemplateOf(*own);
    const Vec2 m = AI::projectXZ(own->getPosition());
    Vec2 h = normalised2d(AI::projectXZ(velocityOf(*own)));
    if (h.x == 0.0f && h.y == 0.0f)
        h = normalised2d(AI::projectXZ(own->getForward()));
    const Vec2 k = normalised2d(AI::projectXZ(velocityOf(*danger)));
    const Vec2 threatAt = AI::projectXZ(danger->getPosition());
    // The sign is flipped for the rotation below. With heading (0,1) and a threat moving along
    // (1,0) the angle is -30 degrees and the new direction (0.5, 0.866).
    const float angle = -AI::swerveAngle(h, k, Vec2(threatAt.x - m.x, threatAt.y - m.y));
    const Vec2 direction(h.x * std::cos(angle) - std::sin(angle) * h.y, h.y * std::cos(angle) + std::sin(angle) * h.x);
    Vec2 min, max, exit;
    // The order matters: rayExitPoint reads min and max, which are filled in only when
    // freeCellRect succeeds.
    if (!freeCellRect(mobile->m_vehicleNumber, m, min, max) || !AI::rayExitPoint(min, max, direction, m, exit))
        return nullptr;
    // Drives at top speed until the exit is within one unit or half as much time again as the
    // predicted contact has passed: 3 seconds for a contact in 2.
    return moveDirect(bot, exit, mobile->m_maxSpeed, timeOrPosition(1.5f * threat.contactTime, exit, 1.0f),
                      driveMaskOf(*own), true);
}

namespace {

// Linking this library installs the behaviour class and its patterns.
const AI::InstallAtStart s_installAvoid([] {
    // Runs during static initialisation. The two concrete patterns are installed by name, their
    // shared base BBPAvoid is not.
    AI::installBehaviourClass<BBAvoid>("BBAvoid");
    AI::installPatternClass<BBPAvoidCollisionInfantery>("BBPAvoidCollisionInfantery");
    AI::installPatternClass<BBPAvoidCollision2d>("BBPAvoidCollision2d");
});

} // namespace

} // namespace tovi::tw
