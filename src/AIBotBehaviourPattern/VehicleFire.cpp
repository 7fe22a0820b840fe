/*
 * Scores enemies for vehicle weapons, settles on one target per bot and builds the plan that
 * fights it. On a full update a behaviour filters and scores the enemies, collects the results in
 * a Scan and commits the winner, which passes target and weapon to its fire pattern; a partial
 * update only checks that the target's record still exists. A pattern's createPlan then runs in a
 * fixed order: beginRequest, chooseWeapon, a state from range or line of fire, settlePlan, and
 * only then a new body for wrap. Per-bot data sits in vectors that grow on demand, so ensure must
 * run before a behaviour indexes them. The artillery driver lends its pattern to a large bore
 * gunner and mirrors the target that the gunner picks.
 */
#include "AIBotBehaviourPattern/VehicleFire.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <new>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotBehaviourManager.h"
#include "AI/BotMain.h"
#include "AI/BotMemory.h"
#include "AI/IAISettings.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPAim.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotBehaviourPattern/BBFireUnarmed.h"
#include "AIBotBehaviourPattern/BBPIdleAndBailOut.h"
#include "AIBotBehaviourPattern/FireTargets.h"
#include "AIBotBehaviourPattern/PatternSupport.h"
#include "AIBotBehaviourPattern/VehicleFirePlans.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/CheckPointer.h"
#include "AIUtils/Curves.h"
#include "AIUtils/InstallAtStart.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::tw {

using kov2::Vec2;
using kov2::Vec3;

namespace {

constexpr const char* c_groundSource = "AIBotBehaviourPattern\\BBPFire2d";
constexpr const char* c_guidedPatternSource = "AIBotBehaviourPattern\\BBPFireGuided";
constexpr const char* c_driverPatternSource = "AIBotBehaviourPattern\\BBPFire2dDriver";
constexpr const char* c_largeBoreSource = "AIBotBehaviourPattern\\BBFireLargeBore";
constexpr const char* c_guidedSource = "AIBotBehaviourPattern\\BBFireGuided";
constexpr const char* c_driverSource = "AIBotBehaviourPattern\\BBFireArtilleryDriver";
constexpr uint32_t c_vfNone = pattern::c_noTarget;

// An object without the Mobile plug-in counts as standing still, so the hit factors see speed 0
// for it.
Vec3 vf_velocityOf(const Information& info)
{
    const auto* mobile = dynamic_cast<const MobileInformation*>(info.getPlugIn(IPIIndexMobile));
    return mobile != nullptr ? mobile->getVelocity() : Vec3(0.0f, 0.0f, 0.0f);
}

// The answer is false for a place the vehicle cannot use, but also when there is no pathfinding or
// the record has no vehicle number; callers cannot tell these cases apart.
bool vf_validForVehicle(const Information& own, const Vec3& at)
{
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    const int32_t vehicle = AI::getMobileVehicleNumber(own);
    return pathfinding != nullptr && vehicle >= 0 && pathfinding->isValidPosition(vehicle, Vec2(at.x, at.z));
}

// Leaves out null records and records whose game object is gone, so the list given to the
// ballistic check holds no null and may be shorter than the input.
std::vector<kov2::world::IObject*> vf_objectsOf(std::initializer_list<const Information*> infos)
{
    std::vector<kov2::world::IObject*> out;
    for (const Information* info : infos)
        if (AIObject* object = info != nullptr ? info->getAIObject() : nullptr)
            if (object->getObject() != nullptr)
                out.push_back(object->getObject());
    return out;
}

// The first secondary object of the record for the side: the gun of an artillery piece.
Information* vf_firstSecondary(const Information& info, int32_t side)
{
    // Only the first secondary is wanted, so the iterator that a longer walk would carry on with
    // is thrown away.
    int32_t iterator = 0;
    const int32_t handle = AI::getFirstSecondaryInfo(info, iterator, side);
    return handle != -1 ? pattern::targetRecordOf(uint32_t(handle)) : nullptr;
}

// Value and threat of a vehicle's crew against the bot: the vehicle and its occupants.
struct vf_CrewValue {
    float value = 0.0f;
    float threat = 0.0f;
};

// The vehicle and each of its secondaries add to both sums, and the bot's own strength against the
// vehicle is counted again for each part. With own strength 4, a part's strength 2 against the
// bot, temperature 1, area 1 and weight 1, that part adds 4 + 2 + 1 = 7 to the value and 2 to the
// threat. The threat is not scaled by area or weight.
vf_CrewValue vf_crewValue(const Information& own, const Information& vehicle, float area)
{
    vf_CrewValue out;
    const int32_t ownType = AI::combatStrengthType(own);
    const int32_t vehicleType = AI::combatStrengthType(vehicle);
    auto occupant = [&](const Information& part) {
        const float against = AI::battleStrengthAgainst(part, ownType);
        out.threat += against;
        out.value += (AI::battleStrengthAgainst(own, vehicleType) + against + part.getTemperature()) * area *
                     pattern::combatStrengthWeight(vehicleType);
    };
    occupant(vehicle);
    // The first and next calls share this iterator, which holds the place in the walk. A secondary
    // whose record is gone is passed over without ending the walk.
    int32_t iterator = 0;
    for (int32_t part = AI::getFirstSecondaryInfo(vehicle, iterator, own.getOwnerSide()); part != -1;
         part = AI::getNextSecondaryInfo(vehicle, iterator, own.getOwnerSide()))
        if (Information* info = pattern::targetRecordOf(uint32_t(part)))
            occupant(*info);
    return out;
}

// Source and line come from the caller, so the message points at the scan that met the object
// rather than at this helper.
void vf_reportSameSide(const Information& enemy, BotMain& bot, const char* source, int line)
{
    AIObject* object = enemy.getAIObject();
    kov2::DebugMessage(kov2::DTWarning, source, line)
        << "Object " << (object != nullptr ? object->getObjectTemplateName() : "") << " has same side as "
        << bot.getPlayerName() << " " << bot.getBotNumber();
}

// The armament is tested only on request. The large bore behaviour passes false because its
// weapons may belong to the gun, a different record, and tests that armament itself.
bool vf_checkPlugIns(const Information& own, bool needArmament, const char* source, int line)
{
    if (own.getPlugIn(IPIIndexUnit) != nullptr && own.getPlugIn(IPIIndexPhysical) != nullptr &&
        (!needArmament || AI::armamentOf(&own) != nullptr))
        return true;
    AIObject* object = own.getAIObject();
    kov2::DebugMessage(kov2::DTError, source, line, "botUnit && botPhysical && botArmament")
        << "Bot equipment missing necessary plugins: " << (object != nullptr ? object->getObjectTemplateName() : "")
        << " UnitType: " << AI::getUnitVehicleType(own);
    return false;
}

// Needs both an order for this behaviour and a bot that accepts orders; otherwise the value stays
// as it was.
void vf_orderFactorInPlace(const BotBehaviour& behaviour, BotMain& bot, float& value)
{
    if (bot.isOrderedBehaviour(behaviour.getId()) && bot.acceptsOrders())
        value *= bot.getCurrentBehaviourFactor();
}

// The constructor of this static object runs the registrations during static initialisation, so
// nothing in this code calls them. The artillery behaviour is registered as BBFireDriver, the name
// its constructor also passes to its base.
const AI::InstallAtStart s_installVehicleFire([] {
    AI::installBehaviourClass<BBFireLargeBore>("BBFireLargeBore");
    AI::installBehaviourClass<BBFireGuided>("BBFireGuided");
    AI::installBehaviourClass<BBFireArtilleryDriver>("BBFireDriver");
    AI::installPatternClass<BBPFire2d>("BBPFire2d");
    AI::installPatternClass<BBPFireGuided>("BBPFireGuided");
    AI::installPatternClass<BBPFire2dDriver>("BBPFire2dDriver");
});

} // namespace

// ---- scoring rules ----

namespace AI {

// Picks the slot with the highest value, the lower slot winning a tie. maxRange is the longest
// range among all slots with a template, even one without rounds, so it need not belong to the
// chosen weapon. minRangeFrom is only a switch: any record turns the minimum range test on, null
// turns it off.
WeaponChoice scoreWeapons(const AIObjectArmament& armament, int32_t enemyType, const Information* minRangeFrom,
                          float distance)
{
    WeaponChoice out;
    const size_t slots = std::min(armament.getWeaponCount(), AIObjectArmament::c_slotCount);
    for (size_t j = 0; j < slots; ++j) {
        const WeaponFireArm* weapon = armament.getWeapon(int32_t(j));
        if (weapon == nullptr || weapon->getTemplate() == nullptr)
            continue;
        const WeaponTemplate& data = *weapon->getTemplate();
        out.maxRange = std::max(out.maxRange, data.m_maxRange);
        float value = AI::guidedWeaponValue(float(data.getStrength(ai::CombatStrengthType(enemyType))),
                                            weapon->getRounds());
        // Comes after the range was noted: a weapon the enemy is too near for cannot win, yet it
        // still counts towards maxRange.
        if (minRangeFrom != nullptr && data.m_minRange > distance)
            value = 0.0f;
        if (value > out.value) {
            out.value = value;
            out.weapon = int32_t(j);
        }
    }
    return out;
}

HitFactorInputs hitInputs(const Information& own, const Information& enemy, const AIObjectArmament& armament,
                          float distance, float maxRange, const Vec3& direction)
{
    HitFactorInputs in;
    in.ownAir = pattern::hasType(own, ai::ITAir);
    in.targetAir = pattern::hasType(enemy, ai::ITAir);
    in.antiAircraft = armament.getTemplate() != nullptr && armament.getTemplate()->m_isAntiAircraft;
    in.targetMobile = enemy.getPlugIn(IPIIndexMobile) != nullptr;
    in.distance = distance;
    in.maxRange = maxRange;
    in.targetVelocity = vf_velocityOf(enemy);
    in.ownVelocity = vf_velocityOf(own);
    // Taken from the velocity filled in just above, so it has to stay below that line.
    in.targetSpeed = in.targetVelocity.length();
    in.targetMaxSpeed = pattern::maxSpeedOf(&enemy);
    in.ownMaxSpeed = pattern::maxSpeedOf(&own);
    in.direction = direction;
    return in;
}

// The range test comes first, so sight does not help beyond 95 percent of the range. With a range
// of 100, a visible target at 97 makes a mobile vehicle close in and a fixed one give up; at 90 it
// gives GFSVisible. A hidden target at 90 gives GFSBallistic if the path is clear, otherwise the
// same answer as at 97.
int32_t groundFireState(float distance, float maxRange, bool mobile, bool visible, bool ballisticClear)
{
    const int32_t away = mobile ? GFSCloseIn : GFSGiveUp;
    if (distance > 0.95f * maxRange)
        return away;
    if (visible)
        return GFSVisible;
    return ballisticClear ? GFSBallistic : away;
}

float vehicleMissRadius(float distance, float minRange, float maxRange, float targetSize, bool airTarget,
                        bool strongTarget)
{
    // A weapon whose range has no span gives no measure: no shot rather than a division by zero.
    if (!(maxRange - minRange > 0.0f))
        return 0.0f;
    // t runs from 0 at the minimum range to 1 at the maximum, and the base from 0.1 to 5. Ranges 0
    // to 100, distance 50 and target size 4 give base 2.55 and factor 6 for an ordinary ground
    // target, so 15.3; a strong target gets factor 10 and 25.5, an aircraft 3.2 and 8.16. Inside
    // the minimum range t is negative: ranges 20 to 120 at distance 15 give base -0.145, and the
    // ground pattern builds no fire plan for a radius that is not above 0.
    const float t = (distance - minRange) / (maxRange - minRange);
    const float base = (1.0f - t) * 0.1f + t * 5.0f;
    float factor = 0.0f;
    if (airTarget)
        factor = std::max(0.5f, 0.8f * targetSize);
    else if (strongTarget)
        factor = std::max(10.0f, 2.5f * targetSize);
    else
        factor = std::max(5.0f, 1.5f * targetSize);
    return base * factor;
}

// Fades with distance, at most 0.9 and at 0 from two thirds of the range. For a range of 100,
// distance 5 gives 0.9, 20 gives 0.7 and 70 gives 0.
float largeBoreSightedFactor(float distance, float maxRange)
{
    if (!(maxRange > 0.0f))
        return 0.0f;
    return 1.0f - std::min(1.0f, std::max(0.1f, 1.5f * distance / maxRange));
}

// A slower fade than for sighted enemies: for a range of 100, distance 15 or less gives 0.9, 75
// gives 0.5 and 150 or more gives 0.
float largeBoreNearbyFactor(float distance, float maxRange)
{
    if (!(maxRange > 0.0f))
        return 0.0f;
    return 1.0f - std::min(1.0f, std::max(0.1f, distance / (1.5f * maxRange)));
}

// Few rounds discount the weapon: with effectiveness 22, one round gives 22 / 11 = 2 and ten
// rounds give 11. Unlimited rounds, counted as 65,536, leave almost the full 22, and no rounds
// give 0, which also avoids dividing by zero.
float guidedWeaponValue(float effectiveness, int32_t rounds)
{
    const int32_t counted = countedRounds(rounds);
    if (counted < 1)
        return 0.0f;
    return effectiveness / (10.0f / float(counted) + 1.0f);
}

float guidedHitFactor(const HitFactorInputs& in)
{
    // Ground against air is settled first. Anti-aircraft weapons count fully within 90 percent of
    // the range; other weapons score nothing beyond half the range or against a target faster than
    // 15. What is left, such as a slow helicopter close by, falls through to the general rules
    // below.
    if (!in.ownAir && in.targetAir) {
        if (in.antiAircraft) {
            if (0.9f * in.maxRange > in.distance)
                return 1.0f;
        } else if (0.5f * in.maxRange < in.distance || in.targetSpeed > 15.0f) {
            return 0.0f;
        }
    }
    if (!in.targetMobile)
        return 1.0f;
    // Within range only the target's speed matters: standing still gives 1, speed 2 gives 0.5 and
    // speed 10 gives about 0.17.
    if (in.distance <= in.maxRange)
        return 1.0f / (0.5f * in.targetSpeed + 1.0f);
    // Out of range, what counts is whether the bot can catch up. A target whose top speed is at
    // most 5 above the bot's gets a flat 0.25, whatever it is doing now.
    if (in.targetMaxSpeed - in.ownMaxSpeed <= 5.0f)
        return 0.25f;
    Vec3 side;
    side.cross(Vec3(0.0f, 1.0f, 0.0f), in.direction);
    // The direction runs from the bot to the target, so this value is positive when the target
    // pulls away and 0 when the gap shrinks. A target at speed 20 that gains 5 on the bot, with no
    // sideways part, gets 0.25 / (10 + 10 + 1), about 0.012.
    const float closing = std::max(0.0f, dot(in.direction, in.targetVelocity) - dot(in.direction, in.ownVelocity));
    const float lateral = std::max(0.0f, dot(side, in.targetVelocity) - dot(side, in.ownVelocity));
    return 0.25f / (0.5f * in.targetSpeed + 2.0f * (closing + lateral) + 1.0f);
}

// Takes no account of sight: GFSVisible here only means near enough to fire. Without movement a
// target beyond 95 percent of the range is given up.
int32_t guidedFireState(float distance, float maxRange, bool mobile)
{
    if (distance <= 0.95f * maxRange)
        return GFSVisible;
    return mobile ? GFSCloseIn : GFSGiveUp;
}

// The half unit is a margin above the weapon's limit: with a minimum range of 50, a distance of
// 50.4 is still too close and 50.5 is not. The driver's pattern hands its retreat plan 51 for the
// same weapon.
bool artilleryTooClose(float distance, float minRange) { return distance < minRange + 0.5f; }

// Looks for a place to back off to on a circle around the target, of radius 2 * minRange + 5, so
// 105 for a minimum range of 50. It probes from the bot towards points on that circle, first
// straight away from the target and then turned further to either side, and keeps the end point
// farthest from the target. Heights are ignored and the result has y 0. If no probe succeeds, the
// bot's own place comes back.
Vec3 artilleryRetreatPoint(const Vec3& bot, const Vec3& target, float minRange, RetreatProbe probe, void* context)
{
    const float reach = 2.0f * minRange + 5.0f;
    Vec2 u(bot.x - target.x, bot.z - target.z);
    const float squared = u.x * u.x + u.y * u.y;
    // A bot almost on top of the target, within about 0.32, has no usable direction away from it;
    // the x axis is taken instead of dividing by a length near zero.
    if (squared > 0.1f) {
        const float length = std::sqrt(squared);
        u = Vec2(u.x / length, u.y / length);
    } else {
        u = Vec2(1.0f, 0.0f);
    }
    Vec3 best(bot.x, 0.0f, bot.z);
    float bestSquared = 0.0f;
    constexpr float c_step = 15.0f * kov2::c_pi / 180.0f;
    float angle = 0.0f;
    // Stops early once an end point lies within one unit of the full reach. The small slack on the
    // limit keeps rounding in the summed steps from losing the 90 degree probes.
    while (bestSquared <= (reach - 1.0f) * (reach - 1.0f) && angle <= 0.5f * kov2::c_pi + 1.0e-4f) {
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        // The unit vector u turned by the angle and stretched to the reach, then set off from the
        // target, not from the bot.
        const Vec3 towards(target.x + reach * (u.x * c - u.y * s), 0.0f, target.z + reach * (u.x * s + u.y * c));
        Vec3 end;
        if (probe != nullptr && probe(Vec3(bot.x, 0.0f, bot.z), towards, end, context)) {
            const float dx = end.x - target.x;
            const float dz = end.z - target.z;
            // Strictly greater, so among equal distances the earlier probe wins, which is the one
            // with the smaller turn.
            if (dx * dx + dz * dz > bestSquared) {
                bestSquared = dx * dx + dz * dz;
                best = Vec3(end.x, 0.0f, end.z);
            }
        }
        // Flips the side, and steps outwards whenever the flipped angle is not negative. The first
        // 0 becomes -0, which still compares as >= 0, so the order is 0, 15, -15, 30, -30 and so
        // on to -90 degrees; the next angle, 105, ends the loop.
        angle = -angle;
        if (angle >= 0.0f)
            angle += c_step;
        if (std::fabs(angle) > 0.5f * kov2::c_pi + 1.0e-4f)
            break;
    }
    return best;
}

} // namespace AI

// ---- ground pattern ----

void BBPFire2d::setTarget(int32_t bot, uint32_t target, int32_t weapon, int32_t a, int32_t b)
{
    setTargetWithFlag(bot, target, weapon, a, b, 0);
}

void BBPFire2d::setTargetWithFlag(int32_t bot, uint32_t target, int32_t weapon, int32_t a, int32_t b, uint8_t strong)
{
    if (bot < 0)
        return;
    // Target, weapon and flag are stored before initiate is called, so that whatever it sets going
    // finds this call's values.
    store(bot, target, weapon);
    if (m_strongTarget.size() <= size_t(bot))
        m_strongTarget.resize(size_t(bot) + 1, 0);
    m_strongTarget[size_t(bot)] = strong;
    m_fireOption1 = uint8_t(a);
    m_fireOption2 = uint8_t(b);
    initiate(bot);
}

bool BBPFire2d::isStrongTarget(int32_t bot) const
{
    // A bot for which no flag was stored reads as not strong; the size test is needed because the
    // vector grows only when a target is set.
    return bot >= 0 && size_t(bot) < m_strongTarget.size() && m_strongTarget[size_t(bot)] != 0;
}

int32_t BBPFire2d::getLastState(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_lastState.size() ? m_lastState[size_t(bot)] : -1;
}

void BBPFire2d::remember(int32_t bot, int32_t state)
{
    // New entries get -1, the same answer getLastState gives for a bot beyond the end, so a bot
    // without a state looks alike in both cases.
    if (m_lastState.size() <= size_t(bot))
        m_lastState.resize(size_t(bot) + 1, -1);
    m_lastState[size_t(bot)] = state;
}

uint32_t BBPFire2d::equipmentOf(const BotMain& bot) const { return bot.getCurrentEquipment(); }

// Fills the request that the rest of createPlan relies on: after true, the bot, vehicle and target
// are all set. After false the request may be half filled and the bot's controls may already have
// been reset, so callers just return null.
bool BBPFire2d::beginRequest(Bot* rawBot, bool releaseLook, const char* source, Request& out)
{
    if (!preparePlan(*this, rawBot))
        return false;
    // The cast is unchecked: a bot that gets past preparePlan has to be a BotMain.
    out.bot = static_cast<BotMain*>(rawBot);
    out.index = out.bot->getBotNumber();
    out.bot->resetControls(true, releaseLook, true);
    out.targetHandle = getTarget(out.index);
    out.vehicle = pattern::targetRecordOf(equipmentOf(*out.bot));
    out.target = pattern::targetRecordOf(out.targetHandle);
    if (out.target == nullptr || out.vehicle == nullptr) {
        kov2::DebugMessage(kov2::DTDebug, source, __LINE__) << "No target";
        return false;
    }
    return true;
}

// Judges by the pointer, not the index: weaponIndex may hold a slot number even when null is
// returned for a weapon without a template. The weapon the behaviour stored for the bot goes in as
// the choice's second argument, so the final pick can differ from it.
WeaponFireArm* BBPFire2d::chooseWeapon(const Request& request, AIObjectArmament& armament, const Information& holder,
                                       float distance, bool select, const char* source, int32_t& weaponIndex)
{
    const auto kind = ai::CombatStrengthType(AI::combatStrengthType(*request.target));
    weaponIndex = AI::chooseWeapon(pattern::slotsOf(armament), getWeapon(request.index), distance, kind, false, false);
    WeaponFireArm* weapon = weaponIndex >= 0 ? armament.getWeapon(weaponIndex) : nullptr;
    if (weapon == nullptr || weapon->getTemplate() == nullptr) {
        kov2::DebugMessage(kov2::DTDebug, source, __LINE__) << "No adequate weapon!";
        return nullptr;
    }
    if (select)
        armament.selectWeapon(weaponIndex, holder.getOwnerSide());
    return weapon;
}

// False means createPlan is finished and must return kept, which is either the running plan or
// null after giving up the target. True means the old plan is gone and a new one is due. The state
// is remembered in each case.
bool BBPFire2d::settlePlan(const Request& request, int32_t state, bool mayKeep, BAPStatement*& kept)
{
    remember(request.index, state);
    // The state passed here as a float is the same number createPlan later gives to wrap, so the
    // two calls have to agree on it.
    kept = mayKeep ? fireplan::keepPlan(*this, *request.bot, request.targetHandle, float(state)) : nullptr;
    if (kept != nullptr)
        return false;
    // The old plan goes before the target is given up, and also before a new one is built, so the
    // bot does not hold two plans from this pattern.
    dropPlanOf(*this, *request.bot);
    if (state == AI::GFSGiveUp) {
        giveUpTarget(*request.bot, request.targetHandle, *request.target);
        return false;
    }
    return true;
}

fireplan::Context BBPFire2d::contextOf(const Request& request, int32_t weaponIndex, WeaponFireArm& weapon)
{
    // Dereferences the request's pointers, so it may only be called after beginRequest has
    // returned true.
    return fireplan::Context{*request.bot,    *this,         equipmentOf(*request.bot), *request.vehicle,
                             *request.target, request.targetHandle, weaponIndex,              weapon};
}

BAPStatement* BBPFire2d::createPlan(Bot* rawBot)
{
    Request request;
    if (!beginRequest(rawBot, false, c_groundSource, request))
        return nullptr;
    BotMain& bot = *request.bot;
    const int32_t index = request.index;
    Information* vehicle = request.vehicle;
    Information* target = request.target;
    AIObjectArmament* armament = AI::armamentOf(vehicle);
    const AITemplateControlInfo* controls = pattern::controlsOf(vehicle);
    if (armament == nullptr || controls == nullptr)
        return nullptr;
    const bool mobile = vehicle->getPlugIn(IPIIndexMobile) != nullptr;
    float distance = (target->getPosition() - vehicle->getPosition()).length();
    int32_t weaponIndex = -1;
    WeaponFireArm* weapon = chooseWeapon(request, *armament, *vehicle, distance, true, c_groundSource, weaponIndex);
    if (weapon == nullptr) {
        if (AIObject* object = vehicle->getAIObject())
            object->refreshPlugIns();
        return nullptr;
    }
    const WeaponTemplate& data = *weapon->getTemplate();
    distance = (target->getPosition() - vehicle->getPosition()).length();

    SightRecord sighting;
    const bool remembered = bot.getSighting(request.targetHandle, sighting);
    bool ballistic = false;
    // The ballistic path is checked only when its result can matter: for a target in sight or
    // beyond 95 percent of the range, groundFireState decides without it.
    if (!(remembered && !sighting.outOfSight) && !(distance > 0.95f * data.m_maxRange)) {
        // The remembered aim point is relative to the target, so passing it through the target's
        // transform makes it follow the target as it moves and turns. Without a sighting the
        // target's position has to do.
        const Vec3 aimPoint =
            remembered ? target->getTransform().transformPoint(sighting.aimPoint) : target->getPosition();
        // Starts as the vehicle's position so that the check has a usable origin if the weapon
        // does not supply a muzzle.
        Vec3 muzzle = vehicle->getPosition();
        weapon->getMuzzlePosition(muzzle);
        if (IAIEnvironment* environment = IAIEnvironment::getInstance())
            ballistic = environment->isBallisticPathClear(weapon->getFireArm(), muzzle, aimPoint,
                                                          vf_objectsOf({vehicle, target}));
    }
    const int32_t state =
        AI::groundFireState(distance, data.m_maxRange, mobile, remembered && !sighting.outOfSight, ballistic);
    BAPStatement* kept = nullptr;
    if (!settlePlan(request, state, true, kept))
        return kept;
    const fireplan::Context context = contextOf(request, weaponIndex, *weapon);
    BAPStatement* body = nullptr;
    if (state == AI::GFSCloseIn) {
        body = fireplan::closeIn(context, distance, true);
    } else {
        const float radius = AI::vehicleMissRadius(distance, data.m_minRange, data.m_maxRange,
                                                   fireplan::targetSize(*target), pattern::hasType(*target, ai::ITAir),
                                                   isStrongTarget(index));
        // Reached for a target nearer than the minimum range or a weapon without a span between
        // its ranges. By now the old plan has been dropped, so the bot is left without one.
        if (!(radius > 0.0f)) {
            kov2::DebugMessage(kov2::DTDebug, c_groundSource, __LINE__) << "No adequate weapon!";
            return nullptr;
        }
        // Compares control bits: masks 6 and 4 share bit 4, so aiming and driving would use the
        // same control. The fire plan is told the opposite, that the two are separate.
        const bool overlap = (uint32_t(controls->getAimControls()) & uint32_t(controls->getDriveControls())) != 0;
        body = fireplan::fire(context, radius, isStrongTarget(index), !overlap, true);
    }
    return fireplan::wrap(context, body, m_fireOption1 != 0, float(state));
}

// ---- guided pattern ----

BAPStatement* BBPFireGuided::createPlan(Bot* rawBot)
{
    Request request;
    // Unlike the ground pattern, this one passes true for releaseLook, so the look controls are
    // released as well.
    if (!beginRequest(rawBot, true, c_guidedPatternSource, request))
        return nullptr;
    Information* vehicle = request.vehicle;
    Information* target = request.target;
    AIObjectArmament* armament = AI::armamentOf(vehicle);
    if (armament == nullptr)
        return nullptr;
    const float distance = (target->getPosition() - vehicle->getPosition()).length();
    int32_t weaponIndex = -1;
    WeaponFireArm* weapon = chooseWeapon(request, *armament, *vehicle, distance, true, c_guidedPatternSource, weaponIndex);
    if (weapon == nullptr) {
        request.bot->resetControls(true, true, true);
        return nullptr;
    }
    const int32_t state =
        AI::guidedFireState(distance, weapon->getTemplate()->m_maxRange, vehicle->getPlugIn(IPIIndexMobile) != nullptr);
    BAPStatement* kept = nullptr;
    // Covers both endings of settlePlan: a plan to go on with, or null once a fixed launcher has
    // given up a target out of range.
    if (!settlePlan(request, state, true, kept))
        return kept;
    const fireplan::Context context = contextOf(request, weaponIndex, *weapon);
    BAPStatement* body = state == AI::GFSCloseIn ? fireplan::closeIn(context, distance, false)
                                                  : fireplan::fire(context, 0.0f, false, false, false);
    return fireplan::wrap(context, body, m_fireOption1 != 0, float(state));
}

// ---- artillery driver's pattern ----

bool BBPFire2dDriver::getTooClose(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_tooClose.size() && m_tooClose[size_t(bot)] != 0;
}

namespace {

// Carries the vehicle number through the probe's untyped context pointer. It lives on createPlan's
// stack, which is enough because the search calls the probe only before it returns.
struct vf_ProbeContext {
    int32_t vehicle;
};

// True says that a trace was made, not that the wanted point was reached. The end is the last
// point the trace reports, with the map's second coordinate as z, and artilleryRetreatPoint judges
// it by its distance from the target.
bool vf_probeOnMap(const Vec3& from, const Vec3& towards, Vec3& end, void* raw)
{
    const auto* context = static_cast<const vf_ProbeContext*>(raw);
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    if (pathfinding == nullptr || context->vehicle < 0)
        return false;
    Vec2 last;
    pathfinding->traceValidLine(context->vehicle, Vec2(from.x, from.z), Vec2(towards.x, towards.z), &last);
    end = Vec3(last.x, 0.0f, last.y);
    return true;
}

} // namespace

BAPStatement* BBPFire2dDriver::createPlan(Bot* rawBot)
{
    Request request;
    if (!beginRequest(rawBot, true, c_driverPatternSource, request))
        return nullptr;
    BotMain& bot = *request.bot;
    const int32_t index = request.index;
    const uint32_t targetHandle = request.targetHandle;
    Information* vehicle = request.vehicle;
    Information* target = request.target;
    // The weapons belong to the gun, a secondary object of the driven vehicle. Without a gun or
    // its armament there is nothing to place for firing, so no plan is made.
    Information* gun = vf_firstSecondary(*vehicle, vehicle->getOwnerSide());
    AIObjectArmament* armament = gun != nullptr ? AI::armamentOf(gun) : nullptr;
    if (armament == nullptr)
        return nullptr;
    const Vec3 own = vehicle->getPosition();
    const Vec3 aim = target->getPosition();
    // Measured in the ground plane, as in artilleryRetreatPoint, so height does not affect whether
    // the target is too close.
    const float distance = std::sqrt((aim.x - own.x) * (aim.x - own.x) + (aim.z - own.z) * (aim.z - own.z));
    int32_t weaponIndex = -1;
    // The gun's own crew chooses what it fires: the driver only reads the choice.
    WeaponFireArm* weapon = chooseWeapon(request, *armament, *gun, distance, false, c_driverPatternSource, weaponIndex);
    if (weapon == nullptr)
        return nullptr;
    const WeaponTemplate& data = *weapon->getTemplate();
    const bool tooClose = AI::artilleryTooClose(distance, data.m_minRange);
    if (m_tooClose.size() <= size_t(index))
        m_tooClose.resize(size_t(index) + 1, 0);

    SightRecord sighting;
    const bool remembered = bot.getSighting(targetHandle, sighting);
    int32_t state = AI::GFSVisible;
    // A target in sight needs no ballistic check. Otherwise a clear path gives GFSBallistic, and a
    // blocked path or no environment gives GFSCloseIn. GFSGiveUp cannot arise here, so this
    // pattern does not give up a target through settlePlan.
    if (!(remembered && !sighting.outOfSight)) {
        const Vec3 point = remembered ? target->getTransform().transformPoint(sighting.aimPoint) : aim;
        Vec3 muzzle = gun->getPosition();
        weapon->getMuzzlePosition(muzzle);
        IAIEnvironment* environment = IAIEnvironment::getInstance();
        const bool clear = environment != nullptr &&
                           environment->isBallisticPathClear(weapon->getFireArm(), muzzle, point,
                                                             vf_objectsOf({vehicle, gun}));
        state = clear ? AI::GFSBallistic : AI::GFSCloseIn;
    }
    // A change of the too-close flag alone asks for a new plan.
    const bool sameClose = (m_tooClose[size_t(index)] != 0) == tooClose;
    // Written only after the old flag was compared. The other way round the two would always
    // match, and a bot that had just come too close would keep its holding plan: old 0 and new 1
    // must give sameClose false.
    m_tooClose[size_t(index)] = tooClose ? 1 : 0;
    BAPStatement* kept = nullptr;
    if (!settlePlan(request, state, sameClose, kept))
        return kept;
    const fireplan::Context context = contextOf(request, weaponIndex, *weapon);
    BAPStatement* body = nullptr;
    // The line of fire is looked at before the distance: tooClose leads to a retreat only when the
    // target is in sight or the ballistic path is clear.
    if (state == AI::GFSCloseIn) {
        body = fireplan::closeIn(context, distance, false);
    } else if (tooClose) {
        // The retreat search tests its points with the driven vehicle's number, since it is the
        // vehicle, not the gun, that has to get there.
        vf_ProbeContext probe{AI::getMobileVehicleNumber(*vehicle)};
        const Vec3 point = AI::artilleryRetreatPoint(own, aim, data.m_minRange, &vf_probeOnMap, &probe);
        body = fireplan::retreat(context, point, data.m_minRange + 1.0f);
    } else {
        // The handle cannot be -1 here: the same lookup found the gun at the start of this method.
        int32_t iterator = 0;
        body = fireplan::holdForGunner(context,
                                       uint32_t(AI::getFirstSecondaryInfo(*vehicle, iterator, vehicle->getOwnerSide())));
    }
    return fireplan::wrap(context, body, tooClose, float(state));
}

// ---- behaviours ----

VehicleFireBehaviour::VehicleFireBehaviour(const char* className, int32_t id, int32_t level,
                                           std::unique_ptr<BotBehaviourPattern> pattern,
                                           std::vector<uint8_t> bitPositions, const UrgencyCurve* curve,
                                           const float* modifiers)
    : BotBehaviour(className, BIFull, id, level, std::move(pattern), std::move(bitPositions), curve, modifiers)
{
    // A behaviour built without a pattern, as the artillery driver's gunner is, skips this step
    // and has to be given one afterwards.
    if (BBPFireBase* fire = dynamic_cast<BBPFireBase*>(getPattern()))
        fire->setBehaviour(this);
}

BBPFireBase* VehicleFireBehaviour::firePattern() const
{
    // A shared pattern comes before the behaviour's own, which lets the gunner report to the
    // driver's pattern.
    return m_sharedPattern != nullptr ? m_sharedPattern : dynamic_cast<BBPFireBase*>(getPattern());
}

BotMain* VehicleFireBehaviour::botAt(int32_t index) const
{
    IBotManager* manager = IBotManager::getInstance();
    return dynamic_cast<BotMain*>(manager != nullptr ? manager->getBotOrNull(uint32_t(index)) : nullptr);
}

uint32_t VehicleFireBehaviour::equipmentOf(const BotMain& bot) const { return bot.getCurrentEquipment(); }

// Both vectors grow together because only the first one's size is tested. The drop, scan and
// commit methods index them without a check, so this must have run for the bot before them, with
// an index that is not negative.
void VehicleFireBehaviour::ensure(int32_t index)
{
    if (m_targets.size() <= size_t(index)) {
        m_targets.resize(size_t(index) + 1, c_vfNone);
        m_weapons.resize(size_t(index) + 1, -1);
    }
}

BotMain* VehicleFireBehaviour::mainBotAt(int32_t index, const char* source, int line)
{
    // Runs before the lookup, so the bot's entries exist even when null is returned.
    ensure(index);
    BotMain* bot = botAt(index);
    if (bot == nullptr)
        kov2::DebugMessage(kov2::DTError, source, line, "pRawBot->getBotType() == Bot::BotMain")
            << "Bot has not BotMain implementation";
    return bot;
}

uint32_t VehicleFireBehaviour::getTarget(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_targets.size() ? m_targets[size_t(bot)] : c_vfNone;
}

int32_t VehicleFireBehaviour::getWeapon(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_weapons.size() ? m_weapons[size_t(bot)] : -1;
}

void VehicleFireBehaviour::resetBot(int32_t bot)
{
    BotBehaviour::resetBot(bot);
    if (bot >= 0 && size_t(bot) < m_targets.size())
        m_targets[size_t(bot)] = c_vfNone;
}

// The single way to end up without a target: it clears the collision query, withdraws the pattern,
// forgets the handle and sets the urgency to 0. It returns that 0 so callers can leave in one
// statement. The bot may be null; the index must already have an entry.
float VehicleFireBehaviour::dropTarget(BotMain* bot, int32_t index)
{
    if (bot != nullptr)
        AI::setCollisionTarget(*bot, c_vfNone);
    if (BBPFireBase* fire = firePattern())
        fire->withdraw(index);
    m_targets[size_t(index)] = c_vfNone;
    setUrgency(index, 0.0f);
    return 0.0f;
}

// Scores no enemy. While the pattern is initiated and the target's record exists, the last urgency
// stands and is reported to the bot again; if the record has gone, the target is dropped and the
// behaviour becomes reselectable. A pattern that is not initiated gives urgency 0.
float VehicleFireBehaviour::cheapUpdate(BotMain& bot, int32_t index)
{
    BBPFireBase* fire = firePattern();
    if (fire != nullptr && fire->isInitiated(index)) {
        if (pattern::targetRecordOf(m_targets[size_t(index)]) != nullptr) {
            setReselectable(index, false);
            const float urgency = getUrgency(index);
            bot.addDamageB(urgency);
            return urgency;
        }
        setReselectable(index, true);
        return dropTarget(&bot, index);
    }
    setReselectable(index, false);
    setUrgency(index, 0.0f);
    return 0.0f;
}

void VehicleFireBehaviour::commitTarget(BotMain& bot, int32_t index, int32_t weapon, int32_t a, int32_t b,
                                        uint8_t strong)
{
    // Set first, so the collision query follows the stored target even when there is no pattern to
    // tell.
    AI::setCollisionTarget(bot, m_targets[size_t(index)]);
    BBPFireBase* fire = firePattern();
    if (fire == nullptr)
        return;
    // Only BBPFire2d has a setter for the strong flag; for the other patterns the flag goes no
    // further than this method.
    if (fire->getFireKind() == 2)
        if (auto* ground = dynamic_cast<BBPFire2d*>(fire)) {
            ground->setTargetWithFlag(index, m_targets[size_t(index)], weapon, a, b, strong);
            return;
        }
    fire->setTarget(index, m_targets[size_t(index)], weapon, a, b);
}

void VehicleFireBehaviour::Scan::primary(uint32_t handle, float score, int32_t weapon, uint8_t strong)
{
    // Noted whether or not the enemy wins, because commitPrimary needs the old target's present
    // score to decide whether a switch is worth it.
    if (handle == previous) {
        previousSeen = true;
        previousScore = score;
    }
    if (score > best) {
        best = score;
        bestHandle = handle;
        bestWeapon = weapon;
        bestStrong = strong;
    }
}

void VehicleFireBehaviour::Scan::second(uint32_t handle, float score, int32_t weapon, uint8_t strong)
{
    // Does not look for the previous target: an old target that now ranks only as secondary leaves
    // previousSeen unset and gets no preference.
    if (score > secondary) {
        secondary = score;
        secondaryHandle = handle;
        secondaryWeapon = weapon;
        secondaryStrong = strong;
    }
}

VehicleFireBehaviour::Scan VehicleFireBehaviour::startScan(int32_t index) const
{
    Scan scan;
    scan.previous = m_targets[size_t(index)];
    scan.previousWeapon = m_weapons[size_t(index)];
    return scan;
}

float VehicleFireBehaviour::commitPrimary(BotMain& bot, int32_t index, float weight, Scan& scan)
{
    // Holds on to the old target unless a rival is at least 20 percent better, so two similar
    // enemies do not make the bot swing between them. With an old score of 10, a best of 11 keeps
    // the old target and 13 replaces it.
    if (scan.previousSeen && scan.best < 1.2f * scan.previousScore) {
        m_targets[size_t(index)] = scan.previous;
        m_weapons[size_t(index)] = scan.previousWeapon;
    } else {
        m_targets[size_t(index)] = scan.bestHandle;
        m_weapons[size_t(index)] = scan.bestWeapon;
        // After a switch this flag stands for having kept the old target: cleared here, it makes
        // the behaviour reselectable below.
        scan.previousSeen = false;
    }
    commitTarget(bot, index, m_weapons[size_t(index)], 0, 0, scan.bestStrong);
    float best = scan.best;
    // The order factor scales the score before the curve lookup, whereas commitSecondary applies
    // it to the finished urgency.
    if (bot.isOrderedBehaviour(getId()) && bot.acceptsOrders())
        best *= bot.getCurrentBehaviourFactor();
    setReselectable(index, !scan.previousSeen);
    // The score is doubled, put through the curve and then scaled by the radio factor and the
    // weight. A full hold-fire level therefore brings the urgency to 0, though the target stays
    // committed.
    const float urgency = AI::curveLookup(2.0f * best) * AI::fireRadioFactor(index) * weight;
    setUrgency(index, urgency);
    bot.addDamageB(urgency);
    return urgency;
}

float VehicleFireBehaviour::commitSecondary(BotMain& bot, int32_t index, uint32_t handle, int32_t weapon,
                                            int32_t option, uint8_t strong, float sum, float value)
{
    m_targets[size_t(index)] = handle;
    m_weapons[size_t(index)] = weapon;
    commitTarget(bot, index, weapon, option, option, strong);
    // Callers pass the same score as sum and value, so it counts twice, once through the curve and
    // once directly, and a weak secondary target falls off quickly.
    float urgency = AI::curveLookup(2.0f * sum) * value * AI::fireRadioFactor(index);
    // The bot is told the urgency before the order factor is applied; the stored and returned
    // value includes it.
    bot.addDamageB(urgency);
    vf_orderFactorInPlace(*this, bot, urgency);
    setUrgency(index, urgency);
    return urgency;
}

// ---- large bore ----

BBFireLargeBore::BBFireLargeBore(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                                 std::vector<uint8_t> bitPositions, const UrgencyCurve* curve, const float* modifiers,
                                 bool useSecondaryArmament)
    : VehicleFireBehaviour("BBFireLargeBore", id, level, std::move(pattern), std::move(bitPositions), curve,
                           modifiers),
      m_useSecondaryArmament(useSecondaryArmament)
{
}

float BBFireLargeBore::computeUrgency(int32_t index, bool full, float weight)
{
    return urgencyOf(index, full, c_largeBoreSource, __LINE__, [&](BotMain& bot) {
        Information* vehicle = pattern::targetRecordOf(equipmentOf(bot));
        return evaluate(bot, index, weight, vehicle, vehicle != nullptr && vehicle->getPlugIn(IPIIndexMobile) != nullptr);
    });
}

float BBFireLargeBore::evaluate(BotMain& bot, int32_t index, float weight, const Information* vehicle, bool mobile)
{
    // Needed here because the artillery driver calls this method directly on its gunner, whose own
    // vectors may not have an entry for the bot yet.
    ensure(index);
    const float now = AI::aiTimeNow();
    // About once a minute, marks for objects whose record is gone are removed, so the table does
    // not keep growing with dead handles.
    if (now - m_lastCleanUpTime > 60.0f) {
        std::erase_if(m_objectTimes, [](const auto& entry) { return pattern::targetRecordOf(entry.first) == nullptr; });
        m_lastCleanUpTime = now;
    }
    if (vehicle == nullptr) {
        kov2::DebugMessage(kov2::DTError, c_largeBoreSource, __LINE__, "botEquipment") << "Bot equipment missing";
        setReselectable(index, true);
        return dropTarget(&bot, index);
    }
    // Only the weapons come from the gun in that case. Position, side and aiming limits are still
    // those of the vehicle.
    const Information* armed =
        m_useSecondaryArmament ? vf_firstSecondary(*vehicle, vehicle->getOwnerSide()) : vehicle;
    AIObjectArmament* armament = armed != nullptr ? AI::armamentOf(armed) : nullptr;
    if (!vf_checkPlugIns(*vehicle, false, c_largeBoreSource, __LINE__) || armament == nullptr) {
        setReselectable(index, true);
        return dropTarget(&bot, index);
    }
    const Vec3 position = vehicle->getPosition();
    const bool ownAir = pattern::hasType(*vehicle, ai::ITAir);
    const AIObjectControlInfo* control = pattern::plugInOf<AIObjectControlInfo>(vehicle, PKControlInfo);
    Scan scan = startScan(index);
    // An object is skipped for 20 seconds after its stored time. An older mark no longer matters,
    // although it stays in the table while the object's record exists.
    auto marked = [&](uint32_t handle) {
        auto found = m_objectTimes.find(handle);
        return found != m_objectTimes.end() && now - found->second < 20.0f;
    };
    // Filters both phases share; the distance factor and the weight differ.
    auto score = [&](uint32_t handle, const Information& enemy, const Vec3& at, bool sighted,
                     int32_t& weaponOut, float& threatOut) -> float {
        const Vec3 offset = at - position;
        const float length = offset.length();
        // The lower bound keeps the distance above zero for an enemy at the bot's own position;
        // the direction is then left as the zero vector, which avoids a division by zero.
        const float distance = std::max(length, 0.5f);
        const Vec3 direction = length > 0.0f ? offset * (1.0f / length) : offset;
        // The vehicle is passed only for sighted enemies, which turns on the minimum range test;
        // an enemy known just from the area search is scored without it.
        const AI::WeaponChoice choice =
            AI::scoreWeapons(*armament, AI::combatStrengthType(enemy), sighted ? vehicle : nullptr, distance);
        if (!(choice.value > 0.0f) || !(choice.maxRange > 0.0f))
            return 0.0f;
        AI::HitFactorInputs in = AI::hitInputs(*vehicle, enemy, *armament, distance, choice.maxRange, direction);
        float hit = 0.0f;
        if (!ownAir && in.targetAir && !in.antiAircraft && (0.5f * choice.maxRange < distance || in.targetSpeed > 15.0f))
            hit = 0.0f;
        else
            hit = AI::guidedHitFactor(in);
        if (distance > 0.89f * choice.maxRange && (!mobile || vf_validForVehicle(*vehicle, at)))
            return 0.0f;
        const float fade = sighted ? AI::largeBoreSightedFactor(distance, choice.maxRange)
                                   : AI::largeBoreNearbyFactor(distance, choice.maxRange);
        float fresh = 1.0f;
        float fired = 0.0f;
        // An enemy with a fire record gets up to half as much again: 1.5 for a shot just now, 1.25
        // after 15 seconds, 1 from 30 seconds on. Without a record the factor is 1 too.
        if (bot.getFireMemory().getLastFireTimeFrom(int32_t(handle), fired))
            fresh = 1.5f - 0.5f * std::clamp((now - fired) / 30.0f, 0.0f, 1.0f);
        weaponOut = choice.weapon;
        // Targets of this type are scored by the bot's own strength and their temperature, and
        // only when sighted. They leave threatOut untouched, at the 0 the caller set.
        if (pattern::hasType(enemy, ai::ITTargetTemperature)) {
            if (!sighted)
                return 0.0f;
            const int32_t type = AI::combatStrengthType(enemy);
            return fade * AI::battleStrengthAgainst(*vehicle, type) * pattern::combatStrengthWeight(type) *
                   enemy.getTemperature() * hit * choice.value * fresh;
        }
        if (enemy.getPlugIn(IPIIndexUnit) == nullptr || !AI::findVehicle(handle, vehicle->getOwnerSide()))
            return 0.0f;
        const vf_CrewValue crew = vf_crewValue(*vehicle, enemy, 1.0f);
        threatOut = crew.threat;
        float s = fade * crew.value * hit * choice.value * fresh;
        // Being known only from the area search costs a quarter of the score.
        if (!sighted)
            s *= 0.75f;
        return s;
    };
    // Bots are made at level 0.
    const float level = 0.0f;
    // First phase: enemies in the bot's sight memory. They go to the scan as secondary targets
    // without the strong flag, so one with the best score here still yields to a primary target
    // from the second phase.
    for (uint32_t handle : bot.getSightMemory().getEnemies()) {
        Information* enemy = pattern::targetRecordOf(handle);
        const SightEntry* entry = bot.getSightMemory().find(handle);
        if (enemy == nullptr || entry == nullptr)
            continue;
        if (enemy->getOwnerSide() == vehicle->getOwnerSide()) {
            vf_reportSameSide(*enemy, bot, c_largeBoreSource, __LINE__);
            continue;
        }
        if (marked(handle) || enemy->getPlugIn(IPIIndexPhysical) == nullptr || AI::isIgnoredTarget(*enemy) ||
            !AI::isAliveTarget(*enemy) || entry->record.fireCounter < 0)
            continue;
        // A fixed weapon cannot move to regain sight, so it passes over enemies it no longer sees;
        // a mobile vehicle keeps them.
        if (entry->record.outOfSight && !mobile)
            continue;
        // A fixed weapon has to reach the enemy by turning alone, so the direction to the aim
        // point must lie within the control limits. A mobile vehicle can turn as a whole and is
        // not tested.
        if (!mobile && !entry->record.outOfSight && control != nullptr &&
            !control->isDirectionInLimits(enemy->getTransform().transformPoint(entry->record.aimPoint) - position))
            continue;
        int32_t weapon = -1;
        float threat = 0.0f;
        float s = score(handle, *enemy, AI::rememberedPosition(*enemy, *entry), true, weapon, threat);
        // An enemy with a crew value but no threat to the bot keeps about a third of its score:
        // 0.9 becomes roughly 0.3.
        if (!pattern::hasType(*enemy, ai::ITTargetTemperature) && level >= threat)
            s *= 0.33f;
        scan.second(handle, s, weapon, 0);
    }
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    const bool antiAircraft = armament->getTemplate() != nullptr && armament->getTemplate()->m_isAntiAircraft;
    // Second phase: enemy units within 850 of the vehicle, seen or not. A vehicle with
    // anti-aircraft armament leaves it out and relies on its sight memory.
    if (!antiAircraft && environment != nullptr && vehicle->getAIObject() != nullptr) {
        std::vector<uint32_t> nearby;
        environment->findEnemyUnitsNear(nearby, vehicle->getAIObject(), 850.0f);
        for (uint32_t handle : nearby) {
            Information* enemy = pattern::targetRecordOf(handle);
            if (enemy == nullptr)
                continue;
            if (enemy->getOwnerSide() == vehicle->getOwnerSide()) {
                vf_reportSameSide(*enemy, bot, c_largeBoreSource, __LINE__);
                continue;
            }
            if (marked(handle) || enemy->getPlugIn(IPIIndexPhysical) == nullptr || AI::isIgnoredTarget(*enemy) ||
                !AI::isAliveTarget(*enemy))
                continue;
            if (!mobile && control != nullptr && !control->isDirectionInLimits(enemy->getPosition() - position))
                continue;
            int32_t weapon = -1;
            float threat = 0.0f;
            const float s = score(handle, *enemy, enemy->getPosition(), false, weapon, threat);
            if (!(s > 0.0f))
                continue;
            // With level 0, any enemy that threatens the bot at all becomes a primary target and
            // the rest stay secondary. Both carry the strong flag, which the sighted phase does
            // not give.
            if (threat > level)
                scan.primary(handle, s, weapon, 1);
            else
                scan.second(handle, s, weapon, 1);
        }
    }
    // Primary targets come first whatever the secondary scores are: a primary score of 0.1 beats a
    // secondary one of 5.
    if (scan.best > 0.0f)
        return commitPrimary(bot, index, weight, scan);
    setReselectable(index, !scan.previousSeen);
    if (scan.secondary > 0.0f)
        return commitSecondary(bot, index, scan.secondaryHandle, scan.secondaryWeapon, 0, scan.secondaryStrong,
                               scan.secondary, scan.secondary);
    return dropTarget(&bot, index);
}

// ---- guided ----

BBFireGuided::BBFireGuided(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                           std::vector<uint8_t> bitPositions, const UrgencyCurve* curve, const float* modifiers)
    : VehicleFireBehaviour("BBFireGuided", id, level, std::move(pattern), std::move(bitPositions), curve, modifiers)
{
}

float BBFireGuided::computeUrgency(int32_t index, bool full, float weight)
{
    return urgencyOf(index, full, c_guidedSource, __LINE__,
                     [&](BotMain& bot) { return fullUpdate(bot, index, weight); });
}

// Scores the units the area search finds and does not consult the sight memory, in keeping with a
// guided fire state that asks only for range.
float BBFireGuided::fullUpdate(BotMain& bot, int32_t index, float weight)
{
    Information* own = pattern::targetRecordOf(equipmentOf(bot));
    if (own == nullptr) {
        kov2::DebugMessage(kov2::DTError, c_guidedSource, __LINE__, "botEquipment") << "Bot equipment missing";
        return dropTarget(&bot, index);
    }
    if (!vf_checkPlugIns(*own, true, c_guidedSource, __LINE__))
        return dropTarget(&bot, index);
    // The dereference relies on the check just above, which was told to require an armament.
    AIObjectArmament& armament = *AI::armamentOf(own);
    const bool mobile = own->getPlugIn(IPIIndexMobile) != nullptr;
    const Vec3 position = own->getPosition();
    const float now = AI::aiTimeNow();
    std::vector<uint32_t> nearby;
    if (IAIEnvironment* environment = IAIEnvironment::getInstance(); environment != nullptr && own->getAIObject())
        environment->findEnemyUnitsNear(nearby, own->getAIObject(), 850.0f);
    Scan scan = startScan(index);
    const float level = 0.0f;
    for (uint32_t handle : nearby) {
        Information* enemy = pattern::targetRecordOf(handle);
        if (enemy == nullptr)
            continue;
        if (enemy->getOwnerSide() == own->getOwnerSide()) {
            vf_reportSameSide(*enemy, bot, c_guidedSource, __LINE__);
            continue;
        }
        if (enemy->getPlugIn(IPIIndexPhysical) == nullptr || AI::isIgnoredTarget(*enemy) || !AI::isAliveTarget(*enemy))
            continue;
        float fresh = 1.0f;
        float fired = 0.0f;
        if (bot.getFireMemory().getLastFireTimeFrom(int32_t(handle), fired))
            fresh = 1.5f - 0.5f * std::clamp((now - fired) / 30.0f, 0.0f, 1.0f);
        const Vec3 at = enemy->getPosition();
        const Vec3 offset = at - position;
        const float length = offset.length();
        const float distance = std::max(length, 0.5f);
        const Vec3 direction = length > 0.0f ? offset * (1.0f / length) : offset;
        // Null switches the minimum range test off, so a weapon can be chosen for an enemy nearer
        // than its minimum range.
        const AI::WeaponChoice choice = AI::scoreWeapons(armament, AI::combatStrengthType(*enemy), nullptr, distance);
        if (!(choice.value > 0.0f) || !(choice.maxRange > 0.0f))
            continue;
        const float hit = AI::guidedHitFactor(AI::hitInputs(*own, *enemy, armament, distance, choice.maxRange, direction));
        if (!(distance <= 0.89f * choice.maxRange || (mobile && !vf_validForVehicle(*own, at))))
            continue;
        // Same fade as for unsighted large bore targets: with a range of 100, an enemy at 60 gets
        // 1 - 60 / 150 = 0.6.
        const float fade = 1.0f - std::min(1.0f, std::max(0.1f, distance / (1.5f * choice.maxRange)));
        float s = 0.0f;
        // Targets scored by temperature stay primary without a threat test. Crewed ones are
        // primary only when their summed threat is above 0.
        bool primary = true;
        if (pattern::hasType(*enemy, ai::ITTargetTemperature)) {
            const int32_t type = AI::combatStrengthType(*enemy);
            s = fade * AI::battleStrengthAgainst(*own, type) * pattern::combatStrengthWeight(type) *
                enemy->getTemperature() * hit * choice.value * fresh * 0.75f;
        } else if (enemy->getPlugIn(IPIIndexUnit) != nullptr && AI::getUnitValue(*enemy)) {
            const vf_CrewValue crew = vf_crewValue(*own, *enemy, 1.0f);
            s = fade * crew.value * hit * choice.value * fresh * 0.75f;
            primary = level < crew.threat;
        } else {
            continue;
        }
        if (primary)
            scan.primary(handle, s, choice.weapon, 0);
        else
            scan.second(handle, s, choice.weapon, 0);
    }
    if (scan.best > 0.0f)
        return commitPrimary(bot, index, weight, scan);
    if (scan.secondary > 0.0f)
        return commitSecondary(bot, index, scan.secondaryHandle, scan.secondaryWeapon, 0, 0, scan.secondary,
                               scan.secondary);
    return dropTarget(&bot, index);
}

// ---- artillery driver ----

BBFireArtilleryDriver::BBFireArtilleryDriver(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                                             std::vector<uint8_t> bitPositions, const UrgencyCurve* curve,
                                             const float* modifiers)
    : VehicleFireBehaviour("BBFireDriver", id, level, std::move(pattern), bitPositions, curve, modifiers),
      m_fallback(std::make_unique<BBFireUnarmed>(id, level)),
      m_gunner(std::make_unique<BBFireLargeBore>(id, level, nullptr, bitPositions, curve, modifiers, true))
{
    // The gunner reports through the driver's pattern, and the pattern to the driver.
    if (BBPFireBase* fire = dynamic_cast<BBPFireBase*>(getPattern())) {
        m_gunner->useFirePattern(fire);
        fire->setBehaviour(this);
    }
}

// Defined here, where the included header makes BBFireUnarmed complete, as the unique_ptr member
// needs to destroy it.
BBFireArtilleryDriver::~BBFireArtilleryDriver() = default;

// Chooses between two helpers at each update: the gunner when the gun has a unit value, the
// unarmed behaviour otherwise. The chosen helper's urgency is then stored as the driver's own.
float BBFireArtilleryDriver::computeUrgency(int32_t index, bool full, float weight)
{
    if (index < 0)
        return 0.0f;
    ensure(index);
    BotMain* bot = botAt(index);
    Information* info = bot != nullptr ? pattern::targetRecordOf(equipmentOf(*bot)) : nullptr;
    if (info == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_driverSource, __LINE__, "botInfo")
            << "No info, shouldn't be calculating urgencies.";
        setUrgency(index, 0.0f);
        return 0.0f;
    }
    AIObject* object = info->getAIObject();
    const std::string name = object != nullptr ? object->getObjectTemplateName() : std::string();
    Information* gun = vf_firstSecondary(*info, info->getOwnerSide());
    // These messages only report. A vehicle without a gun goes on to the unarmed fallback below.
    if (gun == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_driverSource, __LINE__, "secondary")
            << "No secondary object, " << name << " should not have BBFireArtilleryDriver.";
    else if (gun->getPlugIn(IPIIndexUnit) == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_driverSource, __LINE__, "secondaryUnit")
            << "No secondary object has no unit, " << name << " should not have BBFireArtilleryDriver.";
    float urgency = 0.0f;
    if (gun != nullptr && AI::getUnitValue(*gun)) {
        // A full update calls evaluate directly, since bot and record are already at hand; a
        // partial one goes through the gunner's computeUrgency, which works from the gunner's own
        // stored target.
        urgency = full ? m_gunner->evaluate(*bot, index, weight, info, info->getPlugIn(IPIIndexMobile) != nullptr)
                       : m_gunner->computeUrgency(index, false, weight);
        // Copied after each gunner update so that questions put to the driver's behaviour give the
        // gunner's target and reselectable state.
        m_targets[size_t(index)] = m_gunner->getTarget(index);
        setReselectable(index, m_gunner->isReselectable(index));
    } else {
        setReselectable(index, false);
        urgency = m_fallback->computeUrgency(index, full, weight);
    }
    setUrgency(index, urgency);
    return urgency;
}

} // namespace tovi::tw
