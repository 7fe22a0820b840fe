/*
 * Turns a fire decision that is already made into a tree of plan statements for the bot to run,
 * with separate trees for approaching, shooting, backing off and holding still. The builders read
 * the same context of bot, vehicle, target and weapon, and the weapon must have a template where
 * ranges or inputs are read from it. Nodes are freshly allocated and handed to their parent, while
 * values that change during the run sit in holders several nodes point to. A finished body is
 * wrapped with target, creator and state, and the next request compares these to decide whether
 * the running plan stays. Otherwise the old plan is dropped first.
 */
#include "AIBotBehaviourPattern/VehicleFirePlans.h"

#include <algorithm>
#include <memory>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotMain.h"
#include "AI/BotMemory.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPAim.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotBehaviourPattern/BBPIdleAndBailOut.h"
#include "AIBotBehaviourPattern/PatternSupport.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIUtils/CheckPointer.h"
#include "Engine/Io/Input.h"
#include "Engine/Math/BoundingBox.h"

namespace tovi::tw {

using kov2::Vec2;
using kov2::Vec3;

namespace {

// Passes the new node through the pointer check and keeps its concrete type, so callers can still
// call add or a setter on the result.
template <class T>
T* plan_made(T* node)
{
    return AI::checkPointer(node);
}

// Goes through uint32_t so that a mask with bit 31 set is not sign-extended: -1 becomes
// 0x00000000FFFFFFFF, where a direct cast would also set the upper 32 bits.
uint64_t plan_maskOf(int32_t controls) { return uint64_t(uint32_t(controls)); }

// The heat rest of a weapon that cannot fire on: thrown weapons only here.
bool plan_isReady(const WeaponFireArm& weapon) { return weapon.getTemplate() != nullptr && !weapon.getTemplate()->m_isThrown; }

// A weapon whose magazine count is exactly 1 gets no reload loop at the start of each round; any
// other count, 0 included, does.
bool plan_reloads(const WeaponFireArm& weapon) { return weapon.getMagazineCount() != 1; }

// True while the holder's value is above the limit.
class plan_HolderAbove final : public BAPCondition {
public:
    // The holder is borrowed, not owned, so it has to outlive the condition.
    plan_HolderAbove(const BAPValueHolder<float>* holder, float limit) : m_holder(holder), m_limit(limit) {}
    // The comparison is strict: with a limit of 0.5 a value of exactly 0.5 is still false.
    bool test(Bot*) override { return m_limit < m_holder->value; }
    int32_t getType() const override { return 100; }

private:
    const BAPValueHolder<float>* m_holder;
    float m_limit;
};

} // namespace

namespace fireplan {

// The longest side of the physical box, so 3 x 2.5 x 7 gives 7. Without a box it falls back to the
// diameter of the bounding sphere in the target's record, and to 0 when that is missing too.
float targetSize(const Information& target)
{
    const auto* physical = pattern::plugInOf<AIObjectPhysical>(&target, PKPhysical);
    kov2::BoundingBox box;
    if (physical != nullptr && physical->getBox(box)) {
        const Vec3 extent = box.max - box.min;
        return std::max({extent.x, extent.y, extent.z});
    }
    const auto* info = dynamic_cast<const PhysicalInformation*>(target.getPlugIn(IPIIndexPhysical));
    return info != nullptr ? 2.0f * info->getBoundingRadius() : 0.0f;
}

// Drives towards the target while looking at it. The distance is the one measured when the plan is
// built; it only sets how near the vehicle should come and is not updated as it drives.
BAPStatement* closeIn(const Context& c, float distance, bool withDistanceCheck)
{
    Bot* raw = &c.bot;
    const WeaponTemplate& data = *c.weapon.getTemplate();
    const float speed = pattern::maxSpeedOf(&c.vehicle);
    const uint64_t drive = pattern::driveMaskOf(&c.vehicle);
    const AITemplateControlInfo* controls = pattern::controlsOf(&c.vehicle);
    const uint64_t look = controls != nullptr ? plan_maskOf(controls->getLookControls()) : 0;
    const Vec3 at = c.target.getPosition();
    const Vec3 own = c.vehicle.getPosition();
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    const int32_t vehicleNumber = AI::getMobileVehicleNumber(c.vehicle);
    BAPStatement* move = nullptr;
    // Pathfinding works on the ground plane, so a Vec2 carries world x and z, and its y is put
    // back as z below.
    if (pathfinding != nullptr && vehicleNumber >= 0 && pathfinding->isValidPosition(vehicleNumber, Vec2(at.x, at.z))) {
        BAPCondition* replan = withDistanceCheck ? plan_made(new BAPConDistanceTo(c.targetHandle, 10.0f)) : nullptr;
        // The stopping distance is the smaller of three quarters of the present distance and 0.95
        // of the range. With a range of 300, a target at 400 gives min(300, 285) = 285, and one at
        // 200 gives 150.
        move = plan_made(new BAPAMoveToObjectFinding(raw, c.targetHandle, std::min(0.75f * distance, 0.95f * data.m_maxRange),
                                                speed, speed, plan_made(new BAPConFalse()), drive, raw, false, replan, 0.0f));
    } else {
        // Without a valid point on the line the goal stays where the target stands.
        Vec2 found(at.x, at.z);
        // The search runs from the target back towards the vehicle. Its return value is not
        // needed, because the goal already holds the target's position.
        if (pathfinding != nullptr && vehicleNumber >= 0)
            pathfinding->findValidOnLine(vehicleNumber, Vec2(at.x, at.z), Vec2(own.x, own.z), found);
        // This goal is a fixed point and does not follow the target. The last argument lies a
        // tenth of the way into the weapon's span: ranges 20 to 320 give 20 + 0.1 * 300 = 50.
        move = plan_made(new BAPAMoveToFinding(raw, Vec3(found.x, 0.0f, found.y), speed, speed, plan_made(new BAPConFalse()),
                                          drive, raw, false,
                                          data.m_minRange + 0.1f * (data.m_maxRange - data.m_minRange)));
    }
    auto* plan = plan_made(new BAPCombinerParallel(raw));
    plan->add(move);
    plan->add(plan_made(new BAPALookAtObject(raw, c.targetHandle, 2.0f * kov2::c_pi / 180.0f, plan_made(new BAPConFalse()), look,
                                        raw)));
    return plan;
}

// Builds a loop of rounds, each made of reload, rest, shooting and a notification, which runs
// until the target or the ammunition is gone. Without aim the plan only looks at the target and
// the trigger has no precision test, so radius and strong have no effect.
BAPStatement* fire(const Context& c, float radius, bool strong, bool parallelRoot, bool aim)
{
    Bot* raw = &c.bot;
    const WeaponTemplate& data = *c.weapon.getTemplate();
    const AITemplateControlInfo* controls = pattern::controlsOf(&c.vehicle);
    const uint64_t aimMask = controls != nullptr ? plan_maskOf(controls->getAimControls()) : 0;
    const uint64_t lookMask = controls != nullptr ? plan_maskOf(controls->getLookControls()) : 0;
    // The nodes below share these holders by pointer: what a wrapper writes during the run is what
    // the stop conditions read.
    BAPValueHolder<BAPWeaponRef>* weapon = pattern::keep(c.bot, BAPWeaponRef{c.equipment, c.weaponIndex});
    BAPValueHolder<int32_t>* none = pattern::keep(c.bot, int32_t(0));
    BAPValueHolder<int32_t>* rounds = pattern::keep(c.bot, int32_t(0));
    BAPValueHolder<float>* heat = pattern::keep(c.bot, 0.0f);
    BAPValueHolder<uint32_t>* target = pattern::keep(c.bot, c.targetHandle);
    BAPValueHolder<int32_t>* kind = pattern::keep(c.bot, int32_t(0));
    BAPValueHolder<int32_t>* one = pattern::keep(c.bot, int32_t(1));
    // Makes a new condition at each use, since every parent needs a node of its own; only the
    // holders are shared.
    auto empty = [&] { return plan_made(new BAPConWeaponMagAmmo(weapon, none, false)); };
    auto reload = [&] {
        return plan_made(new BAPATrigger(kov2::io::PIReload, plan_made(new BAPConTrue()), plan_made(new BAPConFalse()),
                                    AI::inputBit(kov2::io::PIReload), raw));
    };
    const int32_t fireInput = int32_t(data.m_weaponFire);

    auto* round = plan_made(new BAPCombinerSerial(raw));
    if (plan_reloads(c.weapon))
        round->add(plan_made(new BAPFlowCWhile(empty(), reload(), raw)));
    if (!plan_isReady(c.weapon)) {
        // Resting is entered on a test at 0.8 but its look ends on one at 0.7. The gap keeps the
        // weapon from switching between rest and fire around a single value.
        auto* rest = plan_made(new BAPCombinerSerial(raw));
        rest->add(plan_made(new BAPALookAtObject(raw, c.targetHandle, 0.1f, plan_made(new BAPConHysteresis(weapon, 0.7f)),
                                            lookMask, raw)));
        rest->add(plan_made(new BAPAResetControls(false, false, true, raw)));
        round->add(plan_made(new BAPFlowCIf(plan_made(new BAPConHysteresis(weapon, 0.8f)), rest, nullptr, raw, false)));
    }
    // Has to come after the reload: the stop condition compares the magazine with this count,
    // which would otherwise date from before the reload.
    round->add(plan_made(new BAPWrapperWeapon(BAPWrapperWeapon::Rounds, rounds, weapon, false, raw)));
    auto* stop = plan_made(new BAPConOr());
    stop->add(plan_made(new BAPConWeaponMagAmmo(weapon, rounds, true)));
    stop->add(plan_made(new plan_HolderAbove(heat, 0.5f)));
    // In Any mode the end of one child ends the group. Aim and look have a stop condition that is
    // never true, so the trigger part is what finishes the round.
    auto* pull = plan_made(new BAPCombinerParallel(raw, BAPCombinerParallel::Any));
    BAPCondition* precise = nullptr;
    if (aim) {
        auto* aimAt = plan_made(new BAPAAimAtObject(raw, c.targetHandle, Vec3(), plan_made(new BAPConFalse()), aimMask, strong,
                                               raw));
        pull->add(aimAt);
        // Reads the aim statement added just above, so both must stay in the same tree and live
        // equally long.
        precise = plan_made(new BAPCConPrecision(c.targetHandle, aimAt, radius, !data.m_burst));
    } else {
        pull->add(plan_made(new BAPALookAtObject(raw, c.targetHandle, 2.0f * kov2::c_pi / 180.0f, plan_made(new BAPConFalse()),
                                            lookMask, raw)));
        precise = plan_made(new BAPConTrue());
    }
    pull->add(plan_made(new BAPWrapperWeapon(BAPWrapperWeapon::Heat, heat, weapon, true, raw)));
    // A burst weapon gets one continuous trigger that takes the stop condition itself. Others get
    // single pulls, repeated by a loop that tests the same condition.
    if (data.m_burst)
        pull->add(plan_made(new BAPATriggerContinously(fireInput, precise, stop, AI::inputBit(fireInput), raw)));
    else
        pull->add(plan_made(new BAPFlowCWhile(
            plan_made(new BAPConNot(stop)),
            plan_made(new BAPATrigger(fireInput, precise, plan_made(new BAPConFalse()), AI::inputBit(fireInput), raw)), raw)));
    round->add(pull);
    round->add(plan_made(new BAPANotifyBot(kind, one, target, raw)));

    // A target whose record is gone ends the round too: it is looked up by handle at each step.
    auto* going = plan_made(new BAPConOr());
    going->add(plan_made(new BAPConObjectHealth(c.targetHandle, 0.0f)));
    going->add(empty());
    going->add(plan_made(new BAPConNot(plan_made(new BAPConObjectExists(c.targetHandle)))));
    auto* serial = plan_made(new BAPCombinerSerial(raw));
    if (data.m_weaponActivate != kov2::io::PINone)
        serial->add(plan_made(new BAPAChangeWeapon(raw, c.weaponIndex, raw)));
    // An empty magazine counts as an end of the loop below, so without this first reload a weapon
    // that starts empty would never fire a round.
    serial->add(plan_made(new BAPFlowCIf(empty(), reload(), nullptr, raw, false)));
    serial->add(plan_made(new BAPFlowCWhile(plan_made(new BAPConNot(going)), round, raw)));

    BAPCombiner* root = nullptr;
    // A parallel root starts the control reset together with the firing sequence, a serial one
    // finishes the reset first.
    if (parallelRoot)
        root = plan_made(new BAPCombinerParallel(raw));
    else
        root = plan_made(new BAPCombinerSerial(raw));
    root->add(plan_made(new BAPAResetControls(true, false, false, raw)));
    root->add(serial);
    return root;
}

BAPStatement* retreat(const Context& c, const Vec3& point, float distance)
{
    Bot* raw = &c.bot;
    const float speed = pattern::maxSpeedOf(&c.vehicle);
    // The drive ends once the target is no longer within the distance, even if the point has not
    // been reached.
    auto* stop = plan_made(new BAPConNot(plan_made(new BAPConObjectDistance(c.targetHandle, distance, true, true))));
    return plan_made(new BAPAMoveToFinding(raw, point, speed, speed, stop, pattern::driveMaskOf(&c.vehicle), raw, false,
                                      0.0f));
}

// The vehicle's part while another crew member aims the gun: nothing when the target is too close,
// an approach when it is out of reach, otherwise standing still. The conditions are tested during
// the run, but the distance given to the approach is measured here once.
BAPStatement* holdForGunner(const Context& c, uint32_t gun)
{
    Bot* raw = &c.bot;
    const WeaponTemplate& data = *c.weapon.getTemplate();
    // The aiming wrapper and the valid-aiming conditions share these two holders, and valid starts
    // false so that no direction counts before one is found.
    BAPValueHolder<Vec3>* direction = pattern::keep(c.bot, Vec3(0.0f, 1.0f, 0.0f));
    BAPValueHolder<bool>* valid = pattern::keep(c.bot, false);
    const float distance = (c.target.getPosition() - c.vehicle.getPosition()).length();
    auto* tooClose = plan_made(new BAPConObjectDistance(c.targetHandle, data.m_minRange + 0.5f, true, true));
    auto* outOfReach = plan_made(new BAPConOr());
    outOfReach->add(plan_made(new BAPConNot(plan_made(new BAPConObjectDistance(c.targetHandle, 0.9f * data.m_maxRange, true, true)))));
    outOfReach->add(plan_made(new BAPConNot(plan_made(new BAPConObjectValidAiming(c.targetHandle, gun, valid, direction)))));
    // Holding lasts while the target lives, the gun is manned and the target stays outside the
    // minimum range plus half a metre, for example 40.5 for a minimum of 40.
    auto* holding = plan_made(new BAPConAnd());
    holding->add(plan_made(new BAPConNot(plan_made(new BAPConObjectHealth(c.targetHandle, 0.0f)))));
    holding->add(plan_made(new BAPConObjectOccupied(gun)));
    holding->add(plan_made(new BAPConNot(plan_made(new BAPConObjectDistance(c.targetHandle, data.m_minRange + 0.5f, true, true)))));
    BAPStatement* hold = plan_made(new BAPFlowCWhile(holding, plan_made(new BAPAResetControls(true, true, true, raw)), raw));
    const AITemplateMobile* mobile = nullptr;
    if (const auto* plugIn = pattern::plugInOf<AIObjectMobile>(&c.vehicle, PKMobile))
        mobile = plugIn->getTemplate();
    if (mobile != nullptr && mobile->m_isTurnable) {
        const AITemplateControlInfo* controls = pattern::controlsOf(&c.vehicle);
        const uint64_t turn = controls != nullptr ? AI::inputBit(controls->m_driveTurnControl) : 0;
        hold = plan_made(new BAPFlowCIf(
            plan_made(new BAPConObjectValidAiming(c.targetHandle, gun, valid, direction)), hold,
            plan_made(new BAPATurnTowardsObject(raw, c.targetHandle, 5.0f * kov2::c_pi / 180.0f, plan_made(new BAPConFalse()),
                                           turn, raw)),
            raw, false));
    }
    auto* plan = plan_made(new BAPCombinerParallel(raw));
    plan->add(plan_made(new BAPWrapperAiming(gun, c.targetHandle, direction, valid, true, raw)));
    plan->add(plan_made(new BAPFlowCIf(tooClose, nullptr,
                                  plan_made(new BAPFlowCIf(outOfReach, closeIn(c, distance, false), hold, raw, false)), raw,
                                  false)));
    return plan;
}

BAPStatement* wrap(const Context& c, BAPStatement* body, bool flag, float state)
{
    // A null body gives no plan, so a builder's result can be passed in unchecked.
    if (body == nullptr)
        return nullptr;
    auto* plan = plan_made(new BAPInfoWrapper(c.targetHandle, flag, false, float(c.weaponIndex), -1.0f, body, &c.bot));
    if (plan == nullptr)
        return nullptr;
    // State and creator id are what keepPlan compares later; without them the plan would not be
    // recognised and would be rebuilt on each request.
    plan->setLastValue(state);
    plan->setCreatorId(c.pattern.getBehaviourId());
    plan->setOwner(&c.pattern);
    return plan;
}

// Returns the running plan if it is valid and this pattern made it for the same target and state,
// else null, meaning a new one is needed. The weapon is not compared, so a different weapon alone
// does not replace the plan.
BAPStatement* keepPlan(BotBehaviourPattern& pattern, BotMain& bot, uint32_t target, float state)
{
    BAPStatement* current = bot.getPlan();
    if (current == nullptr || !bot.isPlanValid() || current->getId() != ai::BAPSTInfoWrapper ||
        current->getCreatorId() != int32_t(pattern.getBehaviourId()))
        return nullptr;
    // The cast relies on the id test above. Comparing the state as a float is exact because states
    // are small whole numbers.
    const auto* wrapper = static_cast<const BAPInfoWrapper*>(current);
    if (wrapper->getInfoKind() != BAPInfoWrapper::Target || wrapper->getTarget() != target ||
        wrapper->getLastValue() != state)
        return nullptr;
    return current;
}

} // namespace fireplan

void dropPlanOf(BotBehaviourPattern& pattern, BotMain& bot)
{
    clearPlanState(bot);
    if (BAPStatement* plan = bot.getPlan())
        plan->destroy(&pattern);
    // Clears the bot's pointer after the destroy call, so the bot does not keep a plan that was
    // given up.
    bot.setPlan(nullptr);
}

// Marks the target in the bot's sight memory. A sighting is created only when none exists, so a
// real one keeps its data, and the marks are skipped if there is still no entry.
void giveUpTarget(BotMain& bot, uint32_t handle, const Information& target)
{
    SightRecord record;
    if (!bot.getSighting(handle, record))
        bot.recordSighting(handle, Vec3(0.0f, 0.0f, 0.0f), -1, target.getPosition());
    if (SightEntry* entry = bot.getSightMemory().find(handle)) {
        entry->record.firedAt = true;
        entry->record.fireCounter = -100;
    }
}

} // namespace tovi::tw
