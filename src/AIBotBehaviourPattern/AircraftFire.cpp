/*
 * Picks a target for a bot in an aircraft or a fixed gun, builds the plan that attacks it, and
 * lets an aircraft break away sideways when threats add up. BBFire3d scores remembered enemies
 * first and nearby unremembered ones second, then commits one target with a weapon; BBPFire3d
 * holds target and weapon per bot and turns them into a tree of statements. BBTakeCover3d sums
 * recent fire and visible threats into an urgency and initiates BBPTakeCover3d, whose plan is a
 * roll followed by a move. In both pairs the pattern has to be initiated for the bot before
 * createPlan yields anything. The functions in namespace AI hold the arithmetic and keep no state.
 */
#include "AIBotBehaviourPattern/AircraftFire.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AIRadio.h"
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
#include "AIBotBehaviourPattern/BBPIdleAndBailOut.h"
#include "AIBotBehaviourPattern/FireTargets.h"
#include "AIBotBehaviourPattern/PatternSupport.h"
#include "AIBotBehaviourPattern/VehicleFirePlans.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/CheckPointer.h"
#include "AIUtils/Curves.h"
#include "AIUtils/InstallAtStart.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Random.h"

namespace tovi::tw {

using kov2::Vec3;

namespace {

constexpr const char* c_fire3dSource = "AIBotBehaviourPattern\\BBFire3d";
constexpr const char* c_cover3dSource = "AIBotBehaviourPattern\\BBTakeCover3d";
constexpr uint32_t c_airNone = pattern::c_noTarget;

template <class T>
T* air_made(T* node)
{
    // Node allocations in these plans all pass through here, so one check covers them and the
    // typed pointer can be used inside a larger expression.
    return AI::checkPointer(node);
}

// Row 2 of the transform is taken as the nose direction; the dot products below treat it as a unit
// vector.
Vec3 air_forwardOf(const Information& info) { return info.getTransform().getRow(2); }

Vec3 air_extentsOf(const Information& info)
{
    const auto* physical = pattern::plugInOf<AIObjectPhysical>(&info, PKPhysical);
    kov2::BoundingBox box;
    if (physical != nullptr && physical->getBox(box))
        return box.max - box.min;
    // Without a usable box the target becomes a cube with its estimated size as edge, so
    // aircraftAttack still gets three extents to work with.
    const float size = fireplan::targetSize(info);
    return Vec3(size, size, size);
}

float air_objectRadius(const Information& info)
{
    const auto* physical = dynamic_cast<const PhysicalInformation*>(info.getPlugIn(IPIIndexPhysical));
    // A record without the physical plug-in adds 0, which simply drops it from the safety
    // distance.
    return physical != nullptr ? physical->getBoundingRadius() : 0.0f;
}

const AITemplateMobile* air_mobileTemplateOf(const Information& info)
{
    const auto* mobile = pattern::plugInOf<AIObjectMobile>(&info, PKMobile);
    return mobile != nullptr ? mobile->getTemplate() : nullptr;
}

// A vehicle counts as occupied when its own record has a unit value or when one of its secondary
// records has. The iterator is shared by the first and next calls, and -1 ends the walk.
bool air_occupied(const Information& info)
{
    if (AI::getUnitValue(info))
        return true;
    int32_t iterator = 0;
    for (int32_t part = AI::getFirstSecondaryInfo(info, iterator, info.getOwnerSide()); part != -1;
         part = AI::getNextSecondaryInfo(info, iterator, info.getOwnerSide()))
        if (Information* occupant = pattern::targetRecordOf(uint32_t(part));
            occupant != nullptr && AI::getUnitValue(*occupant))
            return true;
    return false;
}

// The two behaviour names match the class names their constructors hand to the base, so a rename
// has to touch both places.
const AI::InstallAtStart s_installAircraft([] {
    AI::installBehaviourClass<BBFire3d>("BBFire3d");
    AI::installBehaviourClass<BBTakeCover3d>("BBTakeCover3d");
    AI::installPatternClass<BBPFire3d>("BBPFire3d");
    AI::installPatternClass<BBPTakeCover3d>("BBPTakeCover3d");
});

// Whether something besides the two blocks the line from own's position to the enemy's.
bool air_lineBlocked(const Information& own, const Information& enemy, const Vec3& from, const Vec3& to)
{
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    // The line starts inside one object and ends inside the other, so both are ignored; otherwise
    // they would block it themselves. A record with no engine object adds nothing to the list.
    std::vector<kov2::world::IObject*> ignored;
    for (const Information* info : {&own, &enemy})
        if (AIObject* object = info->getAIObject(); object != nullptr && object->getObject() != nullptr)
            ignored.push_back(object->getObject());
    // Without an environment the line counts as free.
    return environment != nullptr && environment->isLineBlocked(from, to, ignored, false, 0.0f, false);
}

} // namespace

namespace AI {

float aircraftFacing(const Vec3& towardsTarget, const Vec3& forward)
{
    // The dot product plus 1 runs from 0 (behind) to 2 (dead ahead). The floor of 0.5 keeps a
    // target behind the craft in the contest at a quarter of the weight of one ahead; one abeam
    // gets 1.
    return std::max(0.5f, dot(towardsTarget, forward) + 1.0f);
}

float aircraftDistanceTerm(float distance, float maxRange, bool airTarget)
{
    // Written as a negation so that NaN is turned away along with 0 and negative ranges before the
    // division.
    if (!(maxRange > 0.0f))
        return 0.0f;
    // Air targets lose value with distance, ground targets gain it. With a range of 1000, an air
    // target at 750 gets 0.5 and one at 1500 gets 0; a ground target at 1500 gets 0.5 and reaches
    // 1 at 3000.
    if (airTarget)
        return std::max(0.0f, 1.0f - distance / (1.5f * maxRange));
    return std::min(1.0f, distance / (3.0f * maxRange));
}

void aircraftAttack(bool mobile, bool groundTarget, bool bombs, const Vec3& extents, int32_t& mode, float& radius)
{
    radius = 0.0f;
    // Tested first, so a craft that cannot move gets AAMStatic whatever the target or weapon, with
    // a radius of 0.
    if (!mobile) {
        mode = AAMStatic;
        return;
    }
    if (groundTarget) {
        mode = bombs ? AAMBombing : AAMGround;
        // Mean edge length with a floor: a 6 by 3 by 9 target has a mean of 6, which stands for
        // guns but is raised to 10 for bombs. Air targets below use 0.8 of the longest edge
        // instead, so 10 gives 8.
        radius = std::max(bombs ? 10.0f : 5.0f, (extents.x + extents.y + extents.z) / 3.0f);
        return;
    }
    mode = AAMAir;
    radius = std::max(0.5f, 0.8f * std::max({extents.x, extents.y, extents.z}));
}

float aircraftThreatTerm(float threat, const Vec3& towardsEnemy, const Vec3& forward)
{
    // For unit vectors the factor lies between 0 and 2, so a threat that is not negative can never
    // pull down the sum BBTakeCover3d builds from these terms.
    return threat * (dot(towardsEnemy, forward) + 1.0f);
}

Vec3 aircraftRunOutPoint(const Vec3& position, const Vec3& forward, float reach, float width, float depth)
{
    // A craft already outside the map is treated as standing on the nearest border, so the run-out
    // starts from a valid point. Height is carried through unchanged.
    const float x0 = std::clamp(position.x, 0.0f, width);
    const float z0 = std::clamp(position.z, 0.0f, depth);
    Vec3 point(x0 + forward.x * reach, position.y, z0 + forward.z * reach);
    auto inside = [&](const Vec3& p) { return p.x >= 0.0f && p.x <= width && p.z >= 0.0f && p.z <= depth; };
    auto sign = [](float v) { return v < 0.0f ? -1.0f : 1.0f; };
    // When the straight point crosses an x border, the target slides along that border to where a
    // circle of radius reach meets it. With width 1000, x0 900 and reach 500, the root is 250000 -
    // 10000 = 240000, so z moves by about 490 in the direction of forward.z, and the distance
    // flown stays 500.
    if (!inside(point) && (point.x < 0.0f || point.x > width)) {
        const float b = point.x < 0.0f ? 0.0f : width;
        const float root = reach * reach - (x0 - b) * (x0 - b);
        point = root >= 0.0f ? Vec3(b, position.y, z0 + sign(forward.z) * std::sqrt(root)) : Vec3(x0, position.y, z0);
    }
    // The slide along x may have pushed z over its own border, so z is tested afterwards. It is
    // solved from the start position again, not from the slid point, and may in turn leave the x
    // range; the last test catches that.
    if (!inside(point) && (point.z < 0.0f || point.z > depth)) {
        const float b = point.z < 0.0f ? 0.0f : depth;
        const float root = reach * reach - (z0 - b) * (z0 - b);
        point = root >= 0.0f ? Vec3(x0 + sign(forward.x) * std::sqrt(root), position.y, b) : Vec3(x0, position.y, z0);
    }
    // The circle does not reach the crossed border: any point inside serves.
    if (!inside(point))
        point = Vec3(x0, position.y, z0);
    return point;
}

} // namespace AI

// ---- aircraft fire pattern ----

void BBPFire3d::setTarget(int32_t bot, uint32_t target, int32_t weapon, int32_t a, int32_t b)
{
    if (bot < 0)
        return;
    // The target is stored before the bot is initiated, so that an initiated bot already has one
    // for createPlan to read.
    store(bot, target, weapon);
    // Only the low eight bits survive. createPlan uses this value twice: non-zero as a switch and,
    // converted to float, as a number.
    m_fireOption1 = uint8_t(a);
    m_fireOption2 = uint8_t(b);
    initiate(bot);
}

uint32_t BBPFire3d::equipmentOf(const BotMain& bot) const { return bot.getCurrentEquipment(); }

namespace {

// The fire part every attack mode shares: the weapon readied (and reloaded
// when it has more than one magazine), the aim at the target and the
// trigger, pulled once the aim is precise enough.
BAPStatement* air_firePart(BotMain& bot, uint32_t equipment, uint32_t targetHandle, int32_t weaponIndex,
                           const WeaponFireArm& weapon, int32_t mode, float radius, uint64_t aimMask)
{
    Bot* raw = &bot;
    // The template is dereferenced unchecked; createPlan has already turned away a weapon without
    // one.
    const WeaponTemplate& data = *weapon.getTemplate();
    const int32_t fireInput = int32_t(data.m_weaponFire);
    auto* serial = air_made(new BAPCombinerSerial(raw));
    auto* start = air_made(new BAPCombinerParallel(raw));
    start->add(air_made(new BAPAResetControls(false, true, true, raw)));
    // A weapon with no activation input gets only the control reset in this first step. Otherwise
    // the activation press runs in parallel with the reset, and both come before reload and fire.
    if (data.m_weaponActivate != kov2::io::PINone)
        start->add(air_made(new BAPATrigger(int32_t(data.m_weaponActivate), air_made(new BAPConTrue()),
                                            air_made(new BAPConFalse()), AI::inputBit(int32_t(data.m_weaponActivate)),
                                            raw)));
    serial->add(start);
    if (weapon.getMagazineCount() != 1) {
        // The condition reads weapon and round count through holders kept with the bot rather than
        // through locals, which would be gone by the time the plan runs.
        BAPValueHolder<BAPWeaponRef>* weaponHolder = pattern::keep(bot, BAPWeaponRef{equipment, weaponIndex});
        BAPValueHolder<int32_t>* noRounds = pattern::keep(bot, int32_t(0));
        serial->add(air_made(new BAPFlowCIf(
            air_made(new BAPConWeaponMagAmmo(weaponHolder, noRounds, false)),
            air_made(new BAPATrigger(kov2::io::PIReload, air_made(new BAPConTrue()), air_made(new BAPConFalse()),
                                     AI::inputBit(kov2::io::PIReload), raw)),
            nullptr, raw, false)));
    }
    // This one aim statement has two users: it is a child of the parallel below, and the precision
    // condition reads it. They belong to the same step, so the trigger is judged by the aim that
    // is running.
    auto* aim = air_made(new BAPAAimAtObject3d(raw, targetHandle, mode == AI::AAMGround ? 50.0f : 75.0f, 150.0f,
                                               air_made(new BAPConFalse()), aimMask, raw));
    auto* when = air_made(new BAPConAnd());
    // Bombing leaves out the range test, so its release depends on the precision condition alone.
    if (mode != AI::AAMBombing)
        when->add(air_made(new BAPConObjectDistance(targetHandle, data.m_maxRange, true, false)));
    // Against air targets and from fixed guns, precision is measured at the target object; ground
    // and bombing runs use the bomb condition, whose flag tells the two apart. The radius is the
    // one aircraftAttack derived.
    if (mode == AI::AAMAir || mode == AI::AAMStatic)
        when->add(air_made(new BAPCConPrecision3d(targetHandle, aim, radius, !data.m_burst)));
    else
        when->add(air_made(new BAPCConBombPrecision3d(aim, radius, mode == AI::AAMBombing)));
    auto* pull = air_made(new BAPCombinerParallel(raw));
    pull->add(aim);
    // Burst weapons get the continuous trigger, others the single one; both wait for the same
    // start condition.
    if (data.m_burst)
        pull->add(air_made(new BAPATriggerContinously(fireInput, when, air_made(new BAPConFalse()),
                                                      AI::inputBit(fireInput), raw)));
    else
        pull->add(air_made(new BAPATrigger(fireInput, when, air_made(new BAPConFalse()), AI::inputBit(fireInput), raw)));
    serial->add(pull);
    return serial;
}

} // namespace

// Offers the current plan for keeping first, then drops it and builds a new tree: a bare fire part
// for a fixed gun, or a loop of manoeuvres around the fire part for a moving craft. Null means no
// plan, and by the later exits the old one has already been dropped.
BAPStatement* BBPFire3d::createPlan(Bot* rawBot)
{
    if (!preparePlan(*this, rawBot))
        return nullptr;
    auto& bot = static_cast<BotMain&>(*rawBot);
    const int32_t index = bot.getBotNumber();
    // This reset comes before the decision to keep the plan, so the controls named by the flags
    // are cleared in either case.
    bot.resetControls(false, true, true);
    const uint32_t targetHandle = getTarget(index);
    // Has to come before dropPlanOf: once the old plan is dropped there is nothing left to
    // continue, and each call would start the attack anew.
    if (BAPStatement* kept = fireplan::keepPlan(*this, bot, targetHandle, float(m_fireOption1)))
        return kept;
    dropPlanOf(*this, bot);
    Information* own = pattern::targetRecordOf(equipmentOf(bot));
    Information* target = pattern::targetRecordOf(targetHandle);
    // The code below dereferences the armament and the control info without further tests, so
    // everything it relies on is checked here in one place.
    if (own == nullptr || target == nullptr || target->getPlugIn(IPIIndexPhysical) == nullptr ||
        AI::armamentOf(own) == nullptr || pattern::controlsOf(own) == nullptr ||
        own->getPlugIn(IPIIndexPhysical) == nullptr)
        return nullptr;
    AIObjectArmament& armament = *AI::armamentOf(own);
    const float distance = (target->getPosition() - own->getPosition()).length();
    const auto kind = ai::CombatStrengthType(AI::combatStrengthType(*target));
    // The stored weapon is only an input: the choice is made again for the present distance and
    // target type. A negative index means no weapon and ends in the branch below.
    const int32_t weaponIndex = AI::chooseWeapon(pattern::slotsOf(armament), getWeapon(index), distance, kind, false,
                                                 false);
    WeaponFireArm* weapon = weaponIndex >= 0 ? armament.getWeapon(weaponIndex) : nullptr;
    if (weapon == nullptr || weapon->getTemplate() == nullptr) {
        kov2::DebugMessage(kov2::DTDebug, c_fire3dSource, __LINE__, "botWeapon") << "botWeapon";
        bot.resetControls(true, true, true);
        return nullptr;
    }
    const WeaponTemplate& data = *weapon->getTemplate();
    const bool mobile = own->getPlugIn(IPIIndexMobile) != nullptr;
    m_context.weapon = weaponIndex;
    // Twice the sum of the radii, with a target that cannot move counting as 0. A craft of radius
    // 8 gives 26 against a moving target of radius 5, but 16 against a building.
    m_context.safetyDistance =
        2.0f * (air_objectRadius(*own) + (target->getPlugIn(IPIIndexMobile) != nullptr ? air_objectRadius(*target) : 0.0f));
    // An indirect weapon is what makes a ground attack a bombing run.
    AI::aircraftAttack(mobile, pattern::hasType(*target, ai::ITGround), data.m_indirect, air_extentsOf(*target),
                       m_context.mode, m_context.precisionRadius);
    // Ranges in the tree are fractions or multiples of this value, so without a positive one no
    // tree is built.
    if (!(data.m_maxRange > 0.0f))
        return nullptr;

    Bot* raw = &bot;
    const AITemplateControlInfo* controls = pattern::controlsOf(own);
    // Going through uint32_t keeps a set bit 31 from spreading into the upper half of the mask,
    // should the value be signed.
    const uint64_t aimMask = uint64_t(uint32_t(controls->getAimControls()));
    const uint64_t drive = pattern::driveMaskOf(own);
    const AITemplateMobile* mobileTemplate = air_mobileTemplateOf(*own);
    const float speed = mobileTemplate != nullptr ? mobileTemplate->m_maxSpeed : 0.0f;
    const int32_t mode = m_context.mode;
    const float radius = m_context.precisionRadius;

    // A fixed gun has nothing to steer, so the fire part becomes the whole body, with neither loop
    // nor zone test.
    if (mode == AI::AAMStatic)
        return fireplan::wrap({bot, *this, equipmentOf(bot), *own, *target, targetHandle, weaponIndex, *weapon},
                              air_firePart(bot, equipmentOf(bot), targetHandle, weaponIndex, *weapon, mode, radius, aimMask),
                              m_fireOption1 != 0, float(m_fireOption1));

    IAISettings* settings = IAISettings::getInstance();
    // Without settings the map is 0 by 0 and the centre below falls on the origin.
    const float width = settings != nullptr ? settings->getWorldMapSizeX() : 0.0f;
    const float depth = settings != nullptr ? settings->getWorldMapSizeZ() : 0.0f;
    auto backToCentre = [&]() -> BAPStatement* {
        // This move is tied to the zone test at 200, whereas the loop below chooses it by the test
        // at 150. The two figures form a pair: made equal, leaving and resuming the attack would
        // switch at the same line.
        return air_made(new BAPAMoveTo3d(raw, Vec3(0.5f * width, 200.0f, 0.5f * depth), speed, speed,
                                     air_made(new BAPConInsideBattleZone(200.0f)), drive, 200.0f, raw));
    };
    auto* keepOn = air_made(new BAPConAnd());
    keepOn->add(air_made(new BAPConObjectExists(targetHandle)));
    // Asked only if somebody is aboard while the plan is built. fullUpdate may also choose an
    // empty vehicle, and for that one the condition would end the loop at once.
    if (target->getPlugIn(IPIIndexUnit) != nullptr && air_occupied(*target))
        keepOn->add(air_made(new BAPConObjectOccupied(targetHandle)));
    keepOn->add(air_made(new BAPConNot(air_made(new BAPConObjectHealth(targetHandle, 0.0f)))));
    // A weapon that heats up keeps the run going only while it has cooled enough.
    if (!data.m_isThrown) {
        // The cooling threshold depends on the mode: 0.5 in air combat, 0.8 for the other moving
        // modes.
        BAPValueHolder<BAPWeaponRef>* heatOf = pattern::keep(bot, BAPWeaponRef{equipmentOf(bot), weaponIndex});
        keepOn->add(air_made(new BAPConHysteresis(heatOf, mode == AI::AAMAir ? 0.5f : 0.8f)));
    }

    BAPStatement* inZone = nullptr;
    if (mode == AI::AAMAir) {
        // Firing starts inside 0.9 of the range, but an approach lasts until 0.8, both with a
        // clear line of fire. With a range of 1000 the craft closes in to 800 and may drift back
        // out to 900 before it has to chase again.
        auto* ready = air_made(new BAPConAnd());
        ready->add(air_made(new BAPConObjectDistance(targetHandle, 0.9f * data.m_maxRange, true, false)));
        ready->add(air_made(new BAPConObjectLineOfFire(targetHandle)));
        auto* close = air_made(new BAPConAnd());
        close->add(air_made(new BAPConObjectDistance(targetHandle, 0.8f * data.m_maxRange, true, false)));
        close->add(air_made(new BAPConObjectLineOfFire(targetHandle)));
        inZone = air_made(new BAPFlowCIf(
            ready, air_firePart(bot, equipmentOf(bot), targetHandle, weaponIndex, *weapon, mode, radius, aimMask),
            air_made(new BAPAMoveTo3dObject(raw, targetHandle, speed, 0.5f * speed, close, drive, 50.0f, raw)), raw, true));
    } else {
        const bool bombing = mode == AI::AAMBombing;
        const float height = bombing ? 100.0f : 200.0f;
        // How far the craft runs out before it turns back: 1.3 turn radii for bombs, so 390 for a
        // radius of 300, or 1.5 weapon ranges otherwise. Bombers without a mobile template fall
        // back to the range as well.
        const float reach = bombing && mobileTemplate != nullptr ? 1.3f * mobileTemplate->m_turnRadius
                                                                 : 1.5f * data.m_maxRange;
        auto* gone = air_made(new BAPConNot(air_made(new BAPConObjectDistance(targetHandle, reach, true, false))));
        const Vec3 position = own->getPosition();
        const Vec3 forward = air_forwardOf(*own);
        // Height is left at 0 because only x and z are compared with the map.
        const Vec3 ahead(position.x + forward.x * reach, 0.0f, position.z + forward.z * reach);
        BAPStatement* runOut = nullptr;
        // A bomber whose run-out would leave the map gets a fixed point at the border instead of a
        // direction. Other ground attacks keep the direction even near the edge, where the zone
        // test in the loop takes over.
        if (!bombing || (ahead.x >= 0.0f && ahead.x <= width && ahead.z >= 0.0f && ahead.z <= depth))
            runOut = air_made(new BAPAMoveTo3dDirection(1.5f * data.m_maxRange, speed, speed, gone, drive, height, raw));
        else
            runOut = air_made(new BAPAMoveTo3d(raw, AI::aircraftRunOutPoint(position, forward, reach, width, depth), speed,
                                           speed, gone, drive, height, raw));
        auto* turnIn = air_made(new BAPAMoveTo3dObject(raw, targetHandle, speed, 0.5f * speed,
                                                   air_made(new BAPConObjectInFront(targetHandle, 0.0f)), drive, height,
                                                   raw));
        // The pass and the repositioning set the turn lock to opposite values, 1 while attacking
        // and 0 while flying away and turning in, so each branch has to carry its own setting.
        auto* attack = air_made(new BAPCombinerParallel(raw));
        attack->add(air_made(new BAPICTurnLock(1, raw)));
        attack->add(air_firePart(bot, equipmentOf(bot), targetHandle, weaponIndex, *weapon, mode, radius, aimMask));
        // Serial, because the craft first has to gain the distance and only then turns until the
        // target lies in front, which makes the attack branch eligible again.
        auto* reposition = air_made(new BAPCombinerSerial(raw));
        reposition->add(runOut);
        reposition->add(turnIn);
        auto* away = air_made(new BAPCombinerParallel(raw));
        away->add(air_made(new BAPICTurnLock(0, raw)));
        away->add(reposition);
        inZone = air_made(new BAPFlowCIf(air_made(new BAPConObjectInFront(targetHandle, 10.0f)), attack, away, raw, true));
    }
    // The zone test wraps the whole manoeuvre, so outside the zone the craft heads for the centre
    // whatever the attack was doing, while keepOn decides whether there is still a target worth
    // the loop.
    auto* loop = air_made(new BAPFlowCWhile(
        keepOn, air_made(new BAPFlowCIf(air_made(new BAPConInsideBattleZone(150.0f)), inZone, backToCentre(), raw, true)),
        raw));
    BAPStatement* body = loop;
    // The loop can end in the middle of a pass with the lock at 1, so a last step sets it to 0.
    // Air combat never touches the lock and needs no such step.
    if (mode != AI::AAMAir) {
        auto* serial = air_made(new BAPCombinerSerial(raw));
        serial->add(loop);
        serial->add(air_made(new BAPICTurnLock(0, raw)));
        body = serial;
    }
    return fireplan::wrap({bot, *this, equipmentOf(bot), *own, *target, targetHandle, weaponIndex, *weapon}, body,
                          m_fireOption1 != 0, float(m_fireOption1));
}

// ---- aircraft fire behaviour ----

BBFire3d::BBFire3d(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                   std::vector<uint8_t> bitPositions, const UrgencyCurve* curve, const float* modifiers)
    : VehicleFireBehaviour("BBFire3d", id, level, std::move(pattern), std::move(bitPositions), curve, modifiers)
{
}

float BBFire3d::computeUrgency(int32_t index, bool full, float weight)
{
    // The scan goes to the base's urgencyOf as a callback along with the full flag, so the costly
    // part runs only if the base calls it.
    return urgencyOf(index, full, c_fire3dSource, __LINE__,
                     [&](BotMain& bot) { return fullUpdate(bot, index, weight); });
}

// Scores enemies in two passes through one lambda, then commits in strict order of rank: the best
// primary target, else the best secondary, else the best ground target, else none.
float BBFire3d::fullUpdate(BotMain& bot, int32_t index, float weight)
{
    Information* own = pattern::targetRecordOf(equipmentOf(bot));
    if (own == nullptr) {
        kov2::DebugMessage(kov2::DTError, c_fire3dSource, __LINE__, "botEquipment") << "Bot equipment missing";
        return dropTarget(&bot, index);
    }
    AIObjectArmament* armament = AI::armamentOf(own);
    if (own->getPlugIn(IPIIndexUnit) == nullptr || own->getPlugIn(IPIIndexPhysical) == nullptr || armament == nullptr) {
        AIObject* object = own->getAIObject();
        kov2::DebugMessage(kov2::DTError, c_fire3dSource, __LINE__, "botUnit && botPhysical && botArmament")
            << "Bot equipment missing necessary plugins: " << (object != nullptr ? object->getObjectTemplateName() : "")
            << " UnitType: " << AI::getUnitVehicleType(*own);
        return dropTarget(&bot, index);
    }
    const float now = AI::aiTimeNow();
    const Vec3 position = own->getPosition();
    const Vec3 forward = air_forwardOf(*own);
    const bool mobile = own->getPlugIn(IPIIndexMobile) != nullptr;
    const bool antiAircraft = armament->getTemplate() != nullptr && armament->getTemplate()->m_isAntiAircraft;
    const int32_t ownType = AI::combatStrengthType(*own);
    // Fixed at 0, so the comparisons with threat below hold only for crews whose strength against
    // this craft adds up to nothing.
    const float level = 0.0f;
    Scan scan = startScan(index);
    // Structures and empty vehicles are tallied apart from the scan, since they matter only when
    // it finds nothing.
    float groundSum = 0.0f;
    float groundBest = 0.0f;
    uint32_t groundHandle = c_airNone;
    int32_t groundWeapon = -1;

    // Scores one enemy. In the first pass it comes from sight memory, with a faded time factor;
    // pass2 marks a nearby unit the bot has no sight entry for, and is stricter on range.
    auto consider = [&](uint32_t handle, const Information& enemy, const Vec3& at, float time, bool pass2) {
        if (enemy.getOwnerSide() == own->getOwnerSide()) {
            AIObject* object = enemy.getAIObject();
            kov2::DebugMessage(kov2::DTWarning, c_fire3dSource, __LINE__)
                << "Object " << (object != nullptr ? object->getObjectTemplateName() : "") << " has same side as "
                << bot.getPlayerName() << " " << bot.getBotNumber();
            return;
        }
        if (enemy.getPlugIn(IPIIndexPhysical) == nullptr || AI::isIgnoredTarget(enemy) || !AI::isAliveTarget(enemy))
            return;
        float fresh = 1.0f;
        float fired = 0.0f;
        // An enemy that has just fired on the bot weighs 1.5 times as much, falling evenly to 1
        // after 30 seconds; at 15 seconds it is 1.25. One with no recorded fire stays at 1.
        if (bot.getFireMemory().getLastFireTimeFrom(int32_t(handle), fired))
            fresh = 1.5f - 0.5f * std::clamp((now - fired) / 30.0f, 0.0f, 1.0f);
        const Vec3 offset = at - position;
        const float length = offset.length();
        // The floor of 0.5 serves the range terms only. The direction divides by the true length,
        // and at length 0 it stays a zero vector, which aircraftFacing turns into 1.
        const float distance = std::max(length, 0.5f);
        const Vec3 towards = length > 0.0f ? offset * (1.0f / length) : offset;
        const int32_t enemyType = AI::combatStrengthType(enemy);
        // Both passes value weapons by their rounds; the sight record's per-weapon times are not kept.
        const AI::WeaponChoice choice = AI::scoreWeapons(*armament, enemyType, nullptr, distance);
        const float value = choice.value;
        const int32_t weapon = choice.weapon;
        const float maxRange = choice.maxRange;
        if (!(value > 0.0f) || !(maxRange > 0.0f))
            return;
        const float hit = AI::guidedHitFactor(AI::hitInputs(*own, enemy, *armament, distance, maxRange, towards));
        // With a range of 1000 the limit is 890. The second pass drops what lies beyond it; the
        // first keeps it, as the craft can still close in. The costly line test is left to fixed
        // guns with the enemy in range, since a moving craft can find another angle.
        if (pass2) {
            if (!(distance <= 0.89f * maxRange))
                return;
        } else if (distance <= 0.89f * maxRange && !mobile && air_lineBlocked(*own, enemy, position, at)) {
            return;
        }
        const float facing = AI::aircraftFacing(towards, forward);
        const bool air = pattern::hasType(enemy, ai::ITAir);
        const float fade = AI::aircraftDistanceTerm(distance, maxRange, air);
        const float doubling = air && antiAircraft ? 2.0f : 1.0f;
        // Heat targets are valued by their temperature and return here, so one that is also a
        // vehicle is not scored a second time.
        if (pattern::hasType(enemy, ai::ITTargetTemperature)) {
            const float heatValue = AI::battleStrengthAgainst(*own, enemyType) *
                                    pattern::combatStrengthWeight(enemyType) * enemy.getTemperature() * doubling;
            scan.primary(handle, facing * fade * 0.5f * heatValue * hit * time * value * fresh, weapon, 0);
            return;
        }
        const bool unit = enemy.getPlugIn(IPIIndexUnit) != nullptr;
        // The records aboard are summed twice: threat is their strength against this craft, crew
        // is the value of hitting them. The second pass merely counts heads for crew, while the
        // first adds strengths and temperature.
        if (unit && air_occupied(enemy)) {
            float threat = 0.0f;
            float crew = 0.0f;
            int32_t iterator = 0;
            for (int32_t part = AI::getFirstSecondaryInfo(enemy, iterator, own->getOwnerSide()); part != -1;
                 part = AI::getNextSecondaryInfo(enemy, iterator, own->getOwnerSide())) {
                Information* occupant = pattern::targetRecordOf(uint32_t(part));
                if (occupant == nullptr)
                    continue;
                const float against = AI::battleStrengthAgainst(*occupant, ownType);
                threat += against;
                if (pass2)
                    crew += 1.0f;
                else
                    crew += (AI::battleStrengthAgainst(*own, enemyType) + against + occupant->getTemperature()) *
                         pattern::combatStrengthWeight(enemyType);
            }
            float score = facing * fade * 0.5f * crew * doubling * hit * time * value * fresh;
            // A crew that cannot hurt this craft is worth a third in the first pass, so 12 becomes
            // 3.96, and in the second it drops to the secondary rank, behind every primary target.
            if (!pass2 && level >= threat)
                score *= 0.33f;
            if (pass2 && level >= threat)
                scan.second(handle, score, weapon, 0);
            else
                scan.primary(handle, score, weapon, 0);
            return;
        }
        // Reached by targets without a crew. They count only in the second pass, and the ground
        // form of the distance term is used even for a parked aircraft.
        if (pass2 && (pattern::hasType(enemy, ai::ITStructure) || unit)) {
            const float term = AI::aircraftDistanceTerm(distance, maxRange, false) * facing * 0.5f *
                               enemy.getTemperature() * value;
            groundSum += term;
            if (term > groundBest) {
                groundBest = term;
                groundHandle = handle;
                groundWeapon = weapon;
            }
        }
    };

    for (uint32_t handle : bot.getSightMemory().getEnemies()) {
        Information* enemy = pattern::targetRecordOf(handle);
        const SightEntry* entry = bot.getSightMemory().find(handle);
        if (enemy == nullptr || entry == nullptr)
            continue;
        // Knowledge fades from the moment the enemy left sight.
        const float time = entry->record.outOfSight ? 1.0f / ((now - entry->outOfSightTime) * 0.05f + 1.0f) : 1.0f;
        // An enemy out of sight for 20 seconds arrives with a time factor of 1 / (20 * 0.05 + 1) =
        // 0.5 and is scored at its remembered position, not its present one.
        consider(handle, *enemy, AI::rememberedPosition(*enemy, *entry), time, false);
    }
    if (IAIEnvironment* environment = IAIEnvironment::getInstance(); environment != nullptr && own->getAIObject()) {
        std::vector<uint32_t> nearby;
        environment->findEnemyUnitsNear(nearby, own->getAIObject(), -1.0f);
        for (uint32_t handle : nearby) {
            // Handles with a sight entry were the first pass's business; letting them in again
            // would score them twice.
            if (bot.getSightMemory().find(handle) != nullptr)
                continue;
            if (Information* enemy = pattern::targetRecordOf(handle))
                consider(handle, *enemy, enemy->getPosition(), 1.0f, true);
        }
    }
    if (scan.best > 0.0f)
        return commitPrimary(bot, index, weight, scan);
    // Set only past the primary exit, so it covers the weaker choices and the case of no target.
    setReselectable(index, true);
    const float sum = scan.secondary + groundSum;
    if (scan.secondary > 0.0f)
        return commitSecondary(bot, index, scan.secondaryHandle, scan.secondaryWeapon, 0, 0, sum, scan.secondary);
    // A positive sum needs at least one positive term, so groundHandle and groundWeapon are set by
    // now. The option 1 marks this case off from the secondary commit above.
    if (groundSum > 0.0f)
        return commitSecondary(bot, index, groundHandle, groundWeapon, 1, 0, sum, groundSum);
    return dropTarget(&bot, index);
}

// ---- aircraft take cover ----

BBTakeCover3d::BBTakeCover3d(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                             std::vector<uint8_t> bitPositions, const UrgencyCurve* curve, const float* modifiers)
    : BotBehaviour("BBTakeCover3d", BIFull, id, level, std::move(pattern), std::move(bitPositions), curve, modifiers)
{
}

BotMain* BBTakeCover3d::botAt(int32_t index) const
{
    IBotManager* manager = IBotManager::getInstance();
    // Null for a missing manager, an empty slot or a bot of another class, since the cast passes
    // null through.
    return dynamic_cast<BotMain*>(manager != nullptr ? manager->getBotOrNull(uint32_t(index)) : nullptr);
}

uint32_t BBTakeCover3d::equipmentOf(const BotMain& bot) const { return bot.getCurrentEquipment(); }

float BBTakeCover3d::computeUrgency(int32_t index, bool full, float weight)
{
    if (index < 0)
        return 0.0f;
    BotBehaviourPattern* pattern = getPattern();
    // No later path here turns this back on, so this update leaves the bot unable to pass
    // wantsReselection on this behaviour.
    setReselectable(index, false);
    // A cheap update does no summing: an initiated bot keeps its last urgency, any other gets 0.
    if (!full) {
        if (pattern != nullptr && pattern->isInitiated(index))
            return getUrgency(index);
        setUrgency(index, 0.0f);
        return 0.0f;
    }
    BotMain* bot = botAt(index);
    Information* own = bot != nullptr ? pattern::targetRecordOf(equipmentOf(*bot)) : nullptr;
    // Shared exit for the cases with no reason to evade. The pattern is withdrawn together with
    // the urgency, so that later cheap updates answer 0 as well.
    auto withdrawn = [&] {
        if (pattern != nullptr)
            pattern->withdraw(index);
        setUrgency(index, 0.0f);
        return 0.0f;
    };
    if (own == nullptr)
        return withdrawn();
    const std::vector<uint32_t>& enemies = bot->getSightMemory().getEnemies();
    const std::vector<FireRecord>& fire = bot->getFireMemory().getRecords();
    if (enemies.empty() && fire.empty())
        return withdrawn();
    const float now = AI::aiTimeNow();
    const int32_t ownType = AI::combatStrengthType(*own);
    const Vec3 position = own->getPosition();
    const Vec3 forward = air_forwardOf(*own);
    float sum = 0.0f;
    auto checkSum = [&] {
        if (sum < 0.0f)
            kov2::DebugMessage(kov2::DTAssert, c_cover3dSource, __LINE__, "fUrgSum >= 0.f")
                << "Negative urgency not alowed.";
    };
    for (size_t k = 0; k < fire.size(); ++k) {
        const FireRecord& record = fire[k];
        // Each record adds its threat against this craft's type, decayed to the present time. A
        // type outside the record's table adds 0 instead of reading past its end.
        sum += ownType >= 0 && size_t(ownType) < record.threat.size()
                   ? FireMemory::decayed(record, size_t(ownType), now)
                   : 0.0f;
        checkSum();
    }
    for (uint32_t handle : enemies) {
        Information* enemy = pattern::targetRecordOf(handle);
        // Only enemies that are units with an armament can threaten the craft; stale records and
        // those on its own side are passed over.
        if (enemy == nullptr || enemy->getOwnerSide() == own->getOwnerSide() ||
            enemy->getPlugIn(IPIIndexUnit) == nullptr || AI::armamentOf(enemy) == nullptr)
            continue;
        Vec3 u = enemy->getPosition() - position;
        const float length = u.length();
        u = length > 0.0f ? u * (1.0f / length) : u;
        sum += AI::aircraftThreatTerm(AI::battleStrengthAgainst(*enemy, ownType), u, forward);
        checkSum();
    }
    if (!(sum > 0.0f))
        return withdrawn();
    if (bot->isOrderedBehaviour(getId()) && bot->acceptsOrders())
        sum *= bot->getCurrentBehaviourFactor();
    // A radio call raises the urgency in proportion: a sum of 40, a radio level of 0.5 and a
    // weight of 2 give 40 * 1.5 * 2 = 120.
    const float urgency = sum * (1.0f + AI::fireRadioLevel(ai::RMLocalCheckYourSix, index)) * weight;
    setUrgency(index, urgency);
    if (pattern != nullptr)
        pattern->initiate(index);
    return urgency;
}

BAPStatement* BBPTakeCover3d::createPlan(Bot* rawBot)
{
    if (!preparePlan(*this, rawBot))
        return nullptr;
    auto& bot = static_cast<BotMain&>(*rawBot);
    // A running evasion is recognised by its creator id and continued. Without this test each call
    // would draw a new side and start the roll again.
    if (BAPStatement* current = bot.getPlan(); current != nullptr && current->getCreatorId() == int32_t(getBehaviourId()))
        return current;
    dropPlanOf(*this, bot);
    Information* own = pattern::equipmentOf(&bot);
    const AITemplateMobile* mobile = own != nullptr ? air_mobileTemplateOf(*own) : nullptr;
    if (own == nullptr || mobile == nullptr)
        return nullptr;
    const Vec3 forward = air_forwardOf(*own);
    // The horizontal right angle to the nose: forward (0, 0, 1) gives (1, 0, 0). The random draw
    // below flips it about half the time, and flag hands the choice to the roll so that roll and
    // move agree.
    Vec3 side(forward.z, 0.0f, -forward.x);
    int32_t flag = 0;
    if (kov2::sharedRandom.nextFloat() > 0.5f) {
        side = side * -1.0f;
        flag = 1;
        m_side = 0;
    } else {
        m_side = 1;
    }
    // A climbing or diving nose shortens the horizontal part, so the side is scaled back to length
    // 1: forward (0, 0.6, 0.8) gives 0.8 before scaling. A vertical nose leaves it zero, and the
    // break point is then the craft's own position.
    const float length = side.length();
    side = length > 0.0f ? side * (1.0f / length) : side;
    // With a turn radius of 300 the craft breaks 600 to the side.
    const Vec3 breakPoint = own->getPosition() + side * (2.0f * mobile->m_turnRadius);
    Bot* raw = &bot;
    const uint64_t drive = pattern::driveMaskOf(own);
    auto* plan = air_made(new BAPCombinerSerial(raw));
    if (plan == nullptr)
        return nullptr;
    plan->add(air_made(new BAPAResetControls(false, true, true, raw)));
    plan->add(air_made(new BAPARoll3d(raw, float(flag), 4.712389f, mobile->m_maxSpeed, air_made(new BAPConFalse()), drive, raw)));
    // The tolerance around the break point grows with speed, a quarter of the maximum: 50 for a
    // craft that does 200. The statements run in the order added, so the move follows the roll.
    plan->add(air_made(new BAPAMoveTo3d(raw, breakPoint, mobile->m_maxSpeed, mobile->m_maxSpeed,
                                    air_made(new BAPConPosition(breakPoint, 0.25f * mobile->m_maxSpeed)), drive, 100.0f,
                                    raw)));
    // This id is what the test at the top of the method looks for on the next call.
    plan->setCreatorId(getBehaviourId());
    plan->setOwner(this);
    return plan;
}

} // namespace tovi::tw
