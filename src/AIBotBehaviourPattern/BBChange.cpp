/*
 * Moves a bot between the seats of its vehicle, other vehicles and its own feet. At an update a
 * behaviour scores what the bot sits in against the alternatives, stores the winner per bot and
 * hands it to its pattern, which then builds a plan of key presses, with a walk first where the
 * target is far. The base pair also searches the surroundings, the teleport pair stays within one
 * vehicle, and the landing craft pair adds leaving on landing or tipping over. The chosen target
 * is held in both behaviour and pattern, so changes go through helpers such as choose and
 * commitChange. A running plan is kept while its wrapper names the same target.
 */
#include "AIBotBehaviourPattern/BBChange.h"

#include <algorithm>
#include <new>
#include <utility>

#include "AI/AIInformationGrid.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AILandingZone.h"
#include "AI/AIRadio.h"
#include "AI/BotBehaviourManager.h"
#include "AI/BotMain.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotBehaviourPattern/BBPIdleAndBailOut.h"
#include "AIBotBehaviourPattern/PatternSupport.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/CheckPointer.h"
#include "AIUtils/Curves.h"
#include "AIUtils/InstallAtStart.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::tw {

using kov2::Vec3;
namespace vuc = VehicleUrgencyCalculator;

namespace {

// Source name shown with the debug messages and asserts below.
constexpr const char* c_changeSource = "AIBotBehaviourPattern\\BBChange";
// Within this distance use reaches the vehicle; farther the bot walks first.
constexpr float c_useDistance = 12.375f;
// 12.5 squared, just above the use distance. It is compared with a squared distance, so no root is
// needed.
constexpr float c_walkDistanceSquared = 156.25f;

// Null for handle 0, for a missing manager and for whatever the manager answers with null. Handles
// are stored across updates, so callers test the result each time before using it.
Information* changeRecordOf(uint32_t handle)
{
    return handle != 0 && informationManager != nullptr ? informationManager->getInformation(handle) : nullptr;
}

// Sends each allocation through checkPointer. The plan builders still test the combiners they call
// add on, so a null result drops that part of the plan instead of being dereferenced.
template <class T, class... Args>
T* makeStatement(Args&&... args)
{
    return AI::checkPointer(new T(std::forward<Args>(args)...));
}

// Stamps the statement with the behaviour's id and passes null through. keepChangeTo compares this
// id on the running plan; an unstamped wrapper would not be recognised and the change would start
// again at each plan request.
template <class T>
T* withCreator(T* statement, int32_t creator)
{
    if (statement != nullptr)
        statement->setCreatorId(creator);
    return statement;
}

// Behaviours and patterns belong in pairs. Each computeUrgency casts its pattern to the matching
// class and answers 0 when the cast fails, so a behaviour set up with the pattern of another pair
// does nothing.
const AI::InstallAtStart s_installChange([] {
    AI::installBehaviourClass<BBChange>("BBChange");
    AI::installPatternClass<BBPChange>("BBPChange");
    AI::installBehaviourClass<BBChangeTeleport>("BBChangeTeleport");
    AI::installPatternClass<BBPChangeTeleport>("BBPChangeTeleport");
    AI::installBehaviourClass<BBChangeLandingCraft>("BBChangeLandingCraft");
    AI::installPatternClass<BBPChangeLandingCraft>("BBPChangeLandingCraft");
});

} // namespace

// ---- the runway ----

namespace AI {

// Builds the box in the aircraft's own axes. Its x extent comes from the box's z size, its z
// extent from the x size, and z starts slightly behind the origin. A box centred on the origin
// with sizes x 10, y 4, z 12 gives x from -9 to 9, y from -2.6 to 2.6 and z from -6 to 120.
RunwayBox runwayBox(const kov2::BoundingBox& box, const kov2::Mat4& transform)
{
    const Vec3 size = box.max - box.min;
    const Vec3 centre = (box.max + box.min) * 0.5f;
    RunwayBox runway;
    runway.transform = transform;
    runway.min = Vec3(centre.x - size.z * 0.75f, centre.y - size.y * 0.65f, -0.6f * size.x);
    runway.max = Vec3(centre.x + size.z * 0.75f, centre.y + size.y * 0.65f, 12.0f * size.x);
    return runway;
}

// Brings the world point into the runway's axes and compares it with the limits there. Points
// exactly on a limit count as inside.
bool isOnRunway(const RunwayBox& runway, const Vec3& point)
{
    // The transform is a rotation and a translation: its rows are the axes.
    const Vec3 offset = point - runway.transform.getTranslation();
    // Dotting with the rows undoes the rotation, which holds for unit axes at right angles. With a
    // scaled transform the local values would no longer match the limits.
    const Vec3 local(kov2::dot(offset, runway.transform.getRow(0)), kov2::dot(offset, runway.transform.getRow(1)),
                     kov2::dot(offset, runway.transform.getRow(2)));
    return local.x >= runway.min.x && local.x <= runway.max.x && local.y >= runway.min.y &&
           local.y <= runway.max.y && local.z >= runway.min.z && local.z <= runway.max.z;
}

// Gives the upright ground rectangle around the turned box, where the y of each Vec2 carries world
// z. For a runway at an angle it covers more ground than the runway itself, so it can narrow a
// search but not decide it.
void runwayExtent(const RunwayBox& runway, kov2::Vec2& min, kov2::Vec2& max)
{
    // Starting inside out lets the first corner replace both limits.
    min = kov2::Vec2(1e30f, 1e30f);
    max = kov2::Vec2(-1e30f, -1e30f);
    // The three bits of corner choose max or min for x, y and z. Corner 5, binary 101, is max x,
    // min y, max z.
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 local((corner & 4) != 0 ? runway.max.x : runway.min.x, (corner & 2) != 0 ? runway.max.y : runway.min.y,
                         (corner & 1) != 0 ? runway.max.z : runway.min.z);
        const Vec3 p = runway.transform.transformPoint(local);
        min = kov2::Vec2(std::min(min.x, p.x), std::min(min.y, p.z));
        max = kov2::Vec2(std::max(max.x, p.x), std::max(max.y, p.z));
    }
}

} // namespace AI

namespace {

// What stands in an aircraft's way: anything else that moves, but soldiers
// (who step aside) and ships.
class RunwayFilter final : public AIInformationFilter {
public:
    // Keeps the aircraft pointer without owning it, so the filter is meant for one search while
    // that object exists. The runway is copied.
    RunwayFilter(const AIObject* aircraft, const AI::RunwayBox& runway) : m_aircraft(aircraft), m_runway(runway) {}
    bool accept(const Information& info) const override
    {
        const AIObject* object = info.getAIObject();
        // The null test has to stand first, as the later terms call the object. The aircraft's own
        // position normally lies in its runway box, so without the identity test it would block
        // itself.
        const bool blocks = object != nullptr && object != m_aircraft && object->hasType(ai::ITMobile) &&
                            !object->hasType(ai::ITSoldier) && !object->hasType(ai::ITNaval) &&
                            AI::isOnRunway(m_runway, info.getPosition());
        kov2::DebugMessage(kov2::DTDebug, c_changeSource, __LINE__)
            << "Runway object " << (object != nullptr ? object->getObjectTemplateName() : std::string()) << ": "
            << (blocks ? 1 : 0);
        return blocks;
    }

private:
    const AIObject* m_aircraft;
    AI::RunwayBox m_runway;
};

} // namespace

// Searches the ground rectangle around the runway and lets the filter test each find against the
// exact box. The side chooses whose knowledge is asked, so an object that side has no record of
// does not block.
bool BBChange::isRunwayClear(uint32_t aircraft, int32_t side) const
{
    const Information* info = changeRecordOf(aircraft);
    AIObject* object = info != nullptr ? info->getAIObject() : nullptr;
    const auto* physical = object != nullptr ? static_cast<const AIObjectPhysical*>(object->getPlugIn(PKPhysical))
                                             : nullptr;
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    kov2::BoundingBox box;
    // An aircraft that cannot be measured counts as blocked, so fullUpdate does not choose it.
    if (physical == nullptr || environment == nullptr || !physical->getBox(box))
        return false;
    const Vec3 at = info->getPosition();
    kov2::DebugMessage(kov2::DTDebug, c_changeSource, __LINE__)
        << "EquipmentPos = " << at.x << ", " << at.y << ", " << at.z << ") AircraftLength:" << box.max.x - box.min.x;
    const AI::RunwayBox runway = AI::runwayBox(box, info->getTransform());
    kov2::Vec2 min, max;
    AI::runwayExtent(runway, min, max);
    const RunwayFilter filter(object, runway);
    std::vector<uint32_t> found;
    // findInBox takes the unit flag as a choice of one kind, so both kinds need a search of their
    // own with the same filter.
    for (bool unit : {true, false})
        environment->findInBox(found, min, max, side, unit, &filter);
    return found.empty();
}

// ---- the behaviour ----

BBChange::BBChange(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                   const UrgencyCurve* curve, const float* modifiers)
    : BBChange("BBChange", id, level, std::move(pattern), curve, modifiers)
{
}

// Derived behaviours come through here to pass their own class name. The base class gets an empty
// bit list.
BBChange::BBChange(const char* className, int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                   const UrgencyCurve* curve, const float* modifiers)
    : BotBehaviour(className, BINoBits, id, level, std::move(pattern), {}, curve, modifiers)
{
}

vuc::Weights BBChange::weightsOf(const BotMain& bot) const
{
    return vuc::chooseWeights(bot.getSmoothedA(), bot.getSmoothedB());
}

// Grows the list on demand with zeros, which stand for no handle. The bot number must not be
// negative, because the cast would make it a huge index. The reference holds until a later call
// makes the same list grow.
uint32_t& BBChange::entry(std::vector<uint32_t>& values, int32_t bot) const
{
    if (size_t(bot) >= values.size())
        values.resize(size_t(bot) + 1, 0);
    return values[size_t(bot)];
}

// Reads without growing the list, so an unknown or negative bot number simply gives 0.
uint32_t BBChange::getTarget(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_targets.size() ? m_targets[size_t(bot)] : 0;
}

// Null when the behaviour holds a pattern of another kind. computeUrgency tests for that once,
// which is why cheapUpdate and fullUpdate use the result without a test.
BBPChange* BBChange::changePattern() const { return dynamic_cast<BBPChange*>(getPattern()); }

// The type test guards the static cast. A bot of another type is answered with null, just like a
// missing one.
BotMain* BBChange::botOf(int32_t bot) const
{
    IBotManager* manager = IBotManager::getInstance();
    Bot* found = manager != nullptr ? manager->getBotOrNull(uint32_t(bot)) : nullptr;
    return found != nullptr && found->getBotType() == Bot::BotMain ? static_cast<BotMain*>(found) : nullptr;
}

double BBChange::now() const { return double(AI::aiTimeNow()); }

uint32_t BBChange::equipmentOf(const BotMain& bot) const { return bot.getCurrentEquipment(); }

// Takes one reading of a vehicle, seat or soldier as the given side knows it. False means the
// handle has no object. True may still come with primaryHandle 0, no seats and tilted unset when
// the primary has no record, so callers must cope with a partial answer.
bool BBChange::describe(uint32_t handle, int32_t side, Equipment& out) const
{
    const Information* info = changeRecordOf(handle);
    AIObject* object = info != nullptr ? info->getAIObject() : nullptr;
    if (object == nullptr)
        return false;
    // Callers may pass a used struct. Without the reset, seats pushed in an earlier call would
    // stay in the list.
    out = Equipment{};
    out.soldier = object->hasType(ai::ITSoldier);
    out.aircraft = object->hasType(ai::ITAir);
    out.naval = object->hasType(ai::ITNaval);
    out.ground = object->hasType(ai::ITGround);
    out.primary = object->isPrimary();
    out.ownerSide = info->getOwnerSide();
    out.position = info->getPosition();
    // getUnitValue is asked only after the unit plug-in is known to exist. A record without one
    // counts as free.
    out.occupied = info->getPlugIn(IPIIndexUnit) != nullptr && AI::getUnitValue(*info);
    AIObject* primary = out.primary ? object : object->getPrimary();
    // A seat's primary is looked up through the asking side, since handles belong to a side's
    // information. A primary is its own root and keeps the handle it came with.
    out.primaryHandle = out.primary ? handle : (primary != nullptr ? primary->getInformation(side) : 0);
    const Information* primaryInfo = out.primary ? info : changeRecordOf(out.primaryHandle);
    out.mobile = primaryInfo != nullptr && primaryInfo->getAIObject()->isMobile();
    // Tilt and seats are both read from the primary, so without its record the description ends
    // here.
    if (primaryInfo == nullptr)
        return true;
    // Row 1 is the vehicle's up axis, and its dot product with the ground normal is the cosine of
    // the angle between them. A vehicle standing flat on a steep slope therefore does not count as
    // tilted. Aircraft and soldiers are left out.
    if (out.mobile && !out.aircraft && !out.soldier)
        if (IAIEnvironment* environment = IAIEnvironment::getInstance()) {
            Vec3 normal(0.0f, 1.0f, 0.0f);
            environment->getTerrainNormal(out.position.x, out.position.z, normal);
            out.tilted = vuc::isTilted(kov2::dot(normal, primaryInfo->getTransform().getRow(1)));
        }
    // Only seats and weapons that are units can be scored.
    int32_t iterator = -1;
    // The loop ends on iterator -1, not on seat -1. A seat value of -1 only means there is no
    // handle at this place, and the walk goes on.
    for (int32_t seat = AI::getFirstSecondaryInfo(*primaryInfo, iterator, side); iterator != -1;
         seat = AI::getNextSecondaryInfo(*primaryInfo, iterator, side)) {
        const Information* seatInfo = seat != -1 ? changeRecordOf(uint32_t(seat)) : nullptr;
        if (seatInfo != nullptr && seatInfo->getPlugIn(IPIIndexUnit) != nullptr &&
            seatInfo->getPlugIn(IPIIndexPhysical) != nullptr)
            out.seats.push_back(uint32_t(seat));
    }
    return true;
}

// A result of 0 cannot win, since the comparisons of candidates ask for strictly more than the
// best so far. The guard must come before the calculation, which needs both plug-ins.
float BBChange::score(uint32_t vehicle, bool otherVehicle, const vuc::Context& context) const
{
    const Information* info = changeRecordOf(vehicle);
    // Records without the plug-ins a score needs are not candidates.
    if (info == nullptr || info->getPlugIn(IPIIndexUnit) == nullptr || info->getPlugIn(IPIIndexPhysical) == nullptr)
        return 0.0f;
    return vuc::computeVehicleUrgency(vehicle, otherVehicle, context);
}

// Clears the list first, because the scratch list is reused from update to update. Without an
// environment it stays empty.
void BBChange::findVehicles(const Vec3& position, int32_t side, std::vector<uint32_t>& out) const
{
    out.clear();
    if (IAIEnvironment* environment = IAIEnvironment::getInstance())
        environment->findUnitsNear(out, position, c_searchRange, side, nullptr);
}

// Without a radio the level is 0, which makes every factor built from it neutral.
float BBChange::radioLevel(int32_t kind, int32_t bot) const
{
    const AIRadio* radio = AIRadio::getInstance();
    return radio != nullptr ? radio->getMessageLevel(kind, bot) : 0.0f;
}

float BBChange::radioFactor(const Equipment& equipment, int32_t bot) const
{
    if (equipment.soldier)
        return 1.0f;
    const int32_t leave = equipment.naval ? ai::RMLocalAbandonShip : ai::RMLocalBailOut;
    return (1.0f + radioLevel(ai::RMLocalGetIn, bot)) * (1.0f - radioLevel(leave, bot));
}

// Lowers the worth of side seats while nobody holds the primary: a seat scored 10 counts 7.7 in an
// empty ground vehicle and 5 in an empty aircraft. With flag set, occupancy is ignored; fullUpdate
// sets it when the bot itself holds the primary, which would be empty once it moved. Ships and
// immobile objects keep their full score.
float BBChange::classFactor(const Equipment& equipment, bool flag)
{
    if (!flag && equipment.occupied)
        return 1.0f;
    if (!equipment.mobile)
        return 1.0f;
    if (equipment.naval)
        return 1.0f;
    if (equipment.ground)
        return 0.77f;
    return equipment.aircraft ? 0.5f : 1.0f;
}

// Weights, time and contact are read once per update, so every candidate of that update is scored
// on the same basis.
vuc::Context BBChange::contextFor(int32_t botIndex, BotMain& bot, uint32_t equipment) const
{
    vuc::Context context;
    context.side = bot.getTeam();
    context.botIndex = botIndex;
    context.currentEquipment = equipment;
    context.weights = weightsOf(bot);
    context.now = float(now());
    context.contactVehicle = bot.getTeammateContact();
    context.contactTime = bot.getTeammateContactTime();
    return context;
}

// Ends the change on all sides: the pattern is withdrawn, target and wanted vehicle go back to 0,
// and the urgency becomes 0. Both updates come here when there is nothing to change to.
float BBChange::giveUp(int32_t botIndex, BotMain* bot)
{
    BotBehaviourPattern* pattern = getPattern();
    // Has to be read before withdraw, which ends the initiated state this asks about.
    setReselectable(botIndex, pattern != nullptr && pattern->isInitiated(botIndex));
    if (pattern != nullptr)
        pattern->withdraw(botIndex);
    entry(m_targets, botIndex) = 0;
    if (bot != nullptr)
        bot->setWantedVehicle(0);
    setUrgency(botIndex, 0.0f);
    return 0.0f;
}

// Records the winner in behaviour, pattern and bot together. The wanted vehicle is the root of the
// chosen seat, or 0 when the bot is to walk.
float BBChange::choose(int32_t botIndex, BotMain& bot, uint32_t best, bool sameVehicle, float urgency)
{
    uint32_t& target = entry(m_targets, botIndex);
    // Compared before the next line overwrites the old target. A repeated choice of the same
    // target is not marked reselectable, so it does not count as something new.
    setReselectable(botIndex, target != best);
    target = best;
    if (BBPChange* pattern = changePattern())
        pattern->setChangeTarget(best, sameVehicle, botIndex);
    Equipment chosen;
    const bool known = describe(best, bot.getTeam(), chosen);
    // Use reaches a vehicle by its root; the soldier is left by using the vehicle.
    bot.setWantedVehicle(known && !chosen.soldier ? chosen.primaryHandle : 0);
    setUrgency(botIndex, urgency);
    return urgency;
}

// A full update searches the surroundings. A cheap one only asks whether to get out and otherwise
// holds or drops the earlier choice.
float BBChange::computeUrgency(int32_t botIndex, bool full, float weight)
{
    BotMain* bot = botIndex >= 0 ? botOf(botIndex) : nullptr;
    if (bot == nullptr || changePattern() == nullptr) {
        setUrgency(botIndex, 0.0f);
        return 0.0f;
    }
    return full ? fullUpdate(botIndex, *bot, weight) : cheapUpdate(botIndex, *bot, weight);
}

void BBChange::resetBot(int32_t bot)
{
    BotBehaviour::resetBot(bot);
    if (bot >= 0 && size_t(bot) < m_targets.size())
        m_targets[size_t(bot)] = 0;
}

// Runs without any search. It can choose the soldier when walking is worth at least as much as the
// seat; otherwise it keeps the last target while that is still free and being worked on, and gives
// up in all other cases.
float BBChange::cheapUpdate(int32_t botIndex, BotMain& bot, float weight)
{
    const int32_t side = bot.getTeam();
    const uint32_t equipment = equipmentOf(bot);
    Equipment current;
    const bool known = equipment != 0 && describe(equipment, side, current);
    // The soldier's handle has to be remembered while the bot is on foot, because in a vehicle the
    // current equipment names the vehicle or seat instead.
    if (known && current.soldier)
        entry(m_soldiers, botIndex) = equipment;
    const uint32_t soldier = entry(m_soldiers, botIndex);
    Equipment walker;
    if (known && !current.soldier && soldier != 0 && describe(soldier, side, walker)) {
        const vuc::Context context = contextFor(botIndex, bot, equipment);
        // The quarter on top favours staying. A seat scored 4 counts 5, so walking must score at
        // least 5 before the bot gets out.
        float vehicle = 1.25f * score(equipment, false, context);
        if (!current.primary) {
            Equipment primary;
            if (describe(current.primaryHandle, side, primary))
                vehicle *= classFactor(primary, false);
        }
        const float onFoot = score(soldier, false, context);
        // The context is local to this update, so the wish to forget the contact must be passed on
        // to the bot. It is read after the scores, which work on that context.
        if (context.forgetContact)
            bot.clearTeammateContact();
        // Equal scores also lead out of the vehicle, including 0 against 0.
        if (!(vehicle > onFoot)) {
            kov2::DebugMessage(kov2::DTDebug, c_changeSource, __LINE__) << "No calculation is done - Bail out: " << equipment
                                                                  << " - " << soldier;
            // A worthless vehicle would divide by zero, so the walking score itself serves as the
            // ratio. With 6 on foot against 5 in the vehicle the ratio is 1.2, and the curve is
            // read at 0.6.
            const float ratio = vehicle == 0.0f ? onFoot : onFoot / vehicle;
            return choose(botIndex, bot, soldier, false, weight * AI::curveLookup(ratio * 0.5f) * 4.0f);
        }
    }
    const uint32_t previous = entry(m_targets, botIndex);
    Equipment old;
    BBPChange* pattern = changePattern();
    // The earlier choice stands while its target still exists, is free, has an initiated pattern
    // and has not left the use key unanswered too long. The urgency of the last update is then
    // returned unchanged.
    if (previous != 0 && describe(previous, side, old) && !old.occupied && pattern->isInitiated(botIndex) &&
        !pattern->hasGivenUp(botIndex, now())) {
        setReselectable(botIndex, false);
        return getUrgency(botIndex);
    }
    return giveUp(botIndex, &bot);
}

// Goes through the candidates in a fixed order: the bot's own vehicle and its seats, the soldier,
// then the surroundings. Each must score strictly more than the best so far, so on a tie the
// earlier one stays. When the present seat wins, the change is given up.
float BBChange::fullUpdate(int32_t botIndex, BotMain& bot, float weight)
{
    const int32_t side = bot.getTeam();
    const uint32_t equipment = equipmentOf(bot);
    Equipment current;
    if (equipment == 0 || !describe(equipment, side, current))
        return giveUp(botIndex, &bot);
    if (current.soldier)
        entry(m_soldiers, botIndex) = equipment;
    uint32_t soldier = entry(m_soldiers, botIndex);
    Equipment walker;
    // A soldier remembered from earlier may no longer have an object, and 0 then takes walking out
    // of the comparison.
    if (soldier != 0 && !describe(soldier, side, walker))
        soldier = 0;
    BBPChange* pattern = changePattern();
    // A target whose use went unanswered for its whole time is given up.
    const uint32_t refused = pattern->hasGivenUp(botIndex, now()) ? pattern->getChangeTarget(botIndex) : 0;
    vuc::Context context = contextFor(botIndex, bot, equipment);

    // When the primary is unknown or cannot be described, the present equipment takes its place,
    // so best always starts with a usable handle.
    const uint32_t primaryHandle = current.primaryHandle != 0 ? current.primaryHandle : equipment;
    Equipment primary = current;
    if (primaryHandle != equipment && !describe(primaryHandle, side, primary))
        primary = current;
    uint32_t best = primaryHandle;
    float currentScore = 0.0f;
    float primaryScore = 0.0f;
    // In the primary the bot's own score is known at once. In a side seat the primary is scored as
    // another vehicle, and currentScore is filled in when the seat loop reaches the bot's own
    // seat.
    if (primaryHandle == equipment) {
        currentScore = 1.25f * score(primaryHandle, false, context);
        primaryScore = currentScore;
    } else {
        primaryScore = score(primaryHandle, true, context);
    }
    // A tilted vehicle starts at 0 and its seats are skipped, so walking or another vehicle wins
    // with any score above 0.
    const bool tilted = !(primary.aircraft || current.soldier) && primary.tilted;
    float bestScore = tilted ? 0.0f : radioFactor(primary, botIndex) * primaryScore;
    if (!tilted)
        for (uint32_t seat : primary.seats) {
            const float k = classFactor(primary, primaryHandle == equipment);
            const float radio = radioFactor(primary, botIndex);
            float value = 0.0f;
            if (seat == equipment) {
                value = radio * k * 1.25f * score(seat, false, context);
                currentScore = value;
            } else {
                value = radio * k * score(seat, true, context);
            }
            // The refused seat is passed over here, so an unanswered key does not make the bot try
            // the same seat again straight away.
            if (value > bestScore && seat != refused) {
                best = seat;
                bestScore = value;
            }
        }
    bool bailOut = false;
    // A bot already on foot has the soldier as its equipment, so leaving is considered only for a
    // bot in a vehicle.
    if (soldier != 0 && soldier != equipment) {
        const float onFoot = score(soldier, false, context);
        if (onFoot > bestScore) {
            best = soldier;
            bestScore = onFoot;
            bailOut = true;
        }
    }
    // An ordered behaviour weighs more or less by the bot's current factor, provided the bot
    // accepts orders. It scales the final urgency, not the choice between candidates.
    const float order = bot.isOrderedBehaviour(getId()) && bot.acceptsOrders() ? bot.getCurrentBehaviourFactor() : 1.0f;

    // When walking already beats the own vehicle, the surroundings are not searched in this
    // update.
    if (!bailOut) {
        findVehicles(current.position, side, m_scratch);
        // Vehicles of no side are in no side's grid: those the bot saw count too.
        for (uint32_t seen : bot.getSightMemory().getNeutrals())
            if (std::find(m_scratch.begin(), m_scratch.end(), seen) == m_scratch.end())
                m_scratch.push_back(seen);
        const float range2 = c_searchRange * c_searchRange;
        for (uint32_t vehicle : m_scratch) {
            Equipment other;
            // Skips what was scored above or refused, and lets in primaries only, as their seats
            // are visited further down. The describe call stands in the middle because the terms
            // after it read its result.
            if (vehicle == equipment || vehicle == primaryHandle || vehicle == soldier || vehicle == refused ||
                !describe(vehicle, side, other) || !other.primary || other.soldier)
                continue;
            // Enemy-held vehicles and tipped-over ones are not for taking.
            if ((other.ownerSide != side && other.occupied) || (other.mobile && !other.aircraft && other.tilted))
                continue;
            const Vec3 d = other.position - current.position;
            const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
            // Needed for the vehicles added from sight, which did not come from the range search.
            if (d2 > range2)
                continue;
            // Distance counts from 1 down to 0.5. Up to half the squared range, about 71 percent
            // of the distance, the factor stays 1; at three quarters of the squared range it is
            // 0.25 + 0.5 = 0.75, and at the edge 0.5.
            const float f = std::min((range2 - d2) / range2, 0.5f) + 0.5f;
            const float radio = radioFactor(other, botIndex);
            const float value = score(vehicle, true, context) * f * radio;
            // An aircraft only with its runway clear, asked only when it would win.
            if (value > bestScore && (!other.aircraft || isRunwayClear(vehicle, side))) {
                best = vehicle;
                bestScore = value;
            }
            // Seats share the distance and radio factors of their vehicle. In an empty ground
            // vehicle a seat also takes 0.77, so at equal scores the primary wins.
            for (uint32_t seat : other.seats) {
                const float seatValue = score(seat, true, context) * f * radio * classFactor(other, false);
                if (seatValue > bestScore && seat != refused) {
                    best = seat;
                    bestScore = seatValue;
                }
            }
        }
    }
    if (context.forgetContact)
        bot.clearTeammateContact();
    // Staying where it is needs no plan, so a running change is withdrawn too.
    if (best == equipment)
        return giveUp(botIndex, &bot);
    const double held = now() - bot.getEquipmentTime();
    // Damps changes soon after the last one: a seat held for 4 gives 0.4, and from 10 on the ramp
    // is 1. Without it a bot could hop between two vehicles of nearly equal worth.
    const float ramp = float(std::clamp(held * 0.1, 0.0, 1.0));
    const float ratio = currentScore != 0.0f ? bestScore / currentScore : bestScore;
    // A best score of 6 against a present 4 gives the ratio 1.5, so the curve is read at 0.75.
    // When the present score is 0 the ratio is the best score itself, which avoids a division by
    // zero.
    float urgency = AI::curveLookup(ratio * 0.5f) * ramp * order * weight * 4.0f;
    if (bailOut)
        urgency *= 2.0f;
    Equipment chosen;
    // Equal roots mean the change is made from inside with a select key. Otherwise the pattern has
    // the bot walk, or press use to get out.
    const bool sameVehicle = describe(best, side, chosen) && chosen.primaryHandle == primaryHandle;
    return choose(botIndex, bot, best, sameVehicle, urgency);
}

// ---- the pattern ----

void BBPChange::setChangeTarget(uint32_t target, bool sameVehicle, int32_t bot)
{
    if (bot < 0)
        return;
    if (size_t(bot) >= m_perBot.size())
        m_perBot.resize(size_t(bot) + 1);
    PerBot& entry = m_perBot[size_t(bot)];
    // Only a new target resets the clock. This method runs at each update that chooses, so
    // clearing firstUse for the same target would keep a refusal from ever being noticed.
    if (entry.target != target)
        entry.firstUse = -1.0;
    entry.target = target;
    entry.sameVehicle = sameVehicle;
    // Comes after the entry is filled, so the pattern is initiated with its target in place.
    initiate(bot);
}

uint32_t BBPChange::getChangeTarget(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_perBot.size() ? m_perBot[size_t(bot)].target : 0;
}

bool BBPChange::isSameVehicle(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_perBot.size() && m_perBot[size_t(bot)].sameVehicle;
}

// True in the window after c_useSeconds and up to c_retrySeconds from the first key press. A
// negative firstUse means no press yet. Once the window is over the target may be tried again.
bool BBPChange::hasGivenUp(int32_t bot, double now) const
{
    if (bot < 0 || size_t(bot) >= m_perBot.size())
        return false;
    const PerBot& entry = m_perBot[size_t(bot)];
    return entry.firstUse >= 0.0 && now - entry.firstUse > c_useSeconds && now - entry.firstUse <= c_retrySeconds;
}

// Records the first press only. Later presses within c_retrySeconds leave the time alone, since
// moving it would postpone the giving up each time a plan is built. The limit is the one
// hasGivenUp uses, so a new try begins just where the old refusal ends.
void BBPChange::noteUse(int32_t bot, double now)
{
    if (bot < 0 || size_t(bot) >= m_perBot.size())
        return;
    double& first = m_perBot[size_t(bot)].firstUse;
    if (first < 0.0 || now - first > c_retrySeconds)
        first = now;
}

namespace {

// The bot's running plan while it still changes to the target; otherwise
// the old plan goes (destroyed by its owner) and the answer is null.
BAPStatement* keepChangeTo(BotBehaviourPattern& owner, BotMain& bot, uint32_t target)
{
    BAPStatement* running = bot.getPlan();
    // Valid and made by this behaviour is not enough, as the plan may lead to an older target. The
    // handle in the wrapper settles that; it is stored signed and cast back for the comparison.
    if (running != nullptr && bot.isPlanValid() && running->getCreatorId() == owner.getBehaviourId()) {
        const auto* wrapper = dynamic_cast<const BAPInfoWrapper*>(running);
        if (wrapper != nullptr && wrapper->getInfoKind() == BAPInfoWrapper::Vehicle &&
            uint32_t(wrapper->getValue()) == target)
            return running;
    }
    clearPlanState(bot);
    // The owner destroys the plan, and the bot's pointer is cleared right after so that it does
    // not point at a destroyed statement.
    if (running != nullptr) {
        running->destroy(&owner);
        bot.setPlan(nullptr);
    }
    return nullptr;
}

} // namespace

// Builds one of three plans: walk up and press use when on foot, press a select key for a seat of
// the same vehicle, or press use to get out. Each runs beside a change statement and is wrapped
// with the target handle, by which the next call recognises it. Null means no plan.
BAPStatement* BBPChange::createPlan(Bot* rawBot)
{
    if (!preparePlan(*this, rawBot))
        return nullptr;
    auto& bot = static_cast<BotMain&>(*rawBot);
    const int32_t index = bot.getBotNumber();
    const uint32_t target = getChangeTarget(index);
    const int32_t id = getBehaviourId();
    if (BAPStatement* running = keepChangeTo(*this, bot, target))
        return running;
    // Comes after the test for a running plan, whose inputs would otherwise be released halfway
    // through.
    bot.resetControls(true, true, true);
    const Information* botInfo = pattern::equipmentOf(&bot);
    const Information* vehicle = changeRecordOf(target);
    if (botInfo == nullptr || vehicle == nullptr || vehicle->getAIObject() == nullptr) {
        kov2::DebugMessage(kov2::DTDebug, c_changeSource, __LINE__) << "Vehicle information missing";
        return nullptr;
    }
    const float speed = pattern::maxSpeedOf(botInfo);
    const uint64_t mask = pattern::driveMaskOf(botInfo);
    const uint64_t useBit = AI::inputBit(kov2::io::PIUse);
    AIObject* botObject = botInfo->getAIObject();
    // Decides which branch runs. A soldier must reach the vehicle first, while a seated bot can
    // act on the spot.
    const bool onFoot = botObject != nullptr && botObject->hasType(ai::ITSoldier);
    const Vec3 offset = vehicle->getPosition() - botInfo->getPosition();
    const float distance2 = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;

    auto* child = withCreator(makeStatement<BAPCombinerParallel>(rawBot), id);
    if (child == nullptr)
        return nullptr;
    child->add(withCreator(makeStatement<BAPICChangeVehicle>(target, rawBot), id));
    if (onFoot) {
        // Ends once the vehicle is gone or taken, or once the bot pressed use beside it.
        auto* steps = withCreator(makeStatement<BAPCombinerSerial>(rawBot), id);
        // Walking and pressing use run side by side, and with Any the first to finish ends the
        // group. A serial order would not let the key act as soon as the bot is close enough.
        auto* reach = withCreator(makeStatement<BAPCombinerParallel>(rawBot, BAPCombinerParallel::Any), id);
        if (steps != nullptr && reach != nullptr) {
            if (distance2 > c_walkDistanceSquared) {
                auto* abort = makeStatement<BAPConOr>();
                if (abort != nullptr) {
                    // The walk is broken off when the target is taken by either side or no longer
                    // exists.
                    abort->add(makeStatement<BAPConObjectOccupied>(target));
                    abort->add(makeStatement<BAPConObjectEnemyOccupied>(target));
                    abort->add(makeStatement<BAPConNot>(makeStatement<BAPConObjectExists>(target)));
                }
                reach->add(withCreator(makeStatement<BAPAMoveToObjectFinding>(
                                       rawBot, target, 6.25f, speed, 0.5f * speed, abort, mask, rawBot, false,
                                       makeStatement<BAPConDistanceTo>(target, 5.0f), 0.0f),
                                   id));
            } else {
                // The clock starts only when the bot is already beside the vehicle. Starting it
                // before the walk would count the walking time as refusal.
                noteUse(index, double(AI::aiTimeNow()));
            }
            auto* start = makeStatement<BAPConAnd>();
            if (start != nullptr) {
                start->add(makeStatement<BAPConObjectExists>(target));
                start->add(makeStatement<BAPConObjectDistance>(target, c_useDistance, false, false));
            }
            auto* stop = makeStatement<BAPConOr>();
            if (stop != nullptr) {
                stop->add(makeStatement<BAPConObjectOccupied>(target));
                stop->add(makeStatement<BAPConNot>(makeStatement<BAPConObjectExists>(target)));
            }
            // The key waits for the start condition, so it is not pressed on the way. The stop
            // condition lets it go when the vehicle is taken or gone.
            reach->add(withCreator(makeStatement<BAPATrigger>(kov2::io::PIUse, start, stop, useBit, rawBot), id));
            steps->add(reach);
            // Runs after the key press and looks again at what the bot now sits in, which the
            // press may have changed.
            steps->add(withCreator(makeStatement<BAPAUpdateVehicle>(rawBot), id));
            child->add(steps);
        } else {
            // Neither statement has been handed to child yet, so they are deleted here. Deleting
            // the one that is null does nothing.
            delete steps;
            delete reach;
        }
    } else if (isSameVehicle(index)) {
        // Another seat of the same vehicle: its select key.
        const auto* unit = pattern::plugInOf<AIObjectUnit>(vehicle, PKUnit);
        // The seat's template names the key that selects it. Without a unit or template the first
        // select key is used.
        const int32_t key = unit != nullptr && unit->getTemplate() != nullptr ? int32_t(unit->getTemplate()->m_selectKey)
                                                                              : int32_t(kov2::io::PIMenuSelect1);
        // True and False as conditions press the key at once and give it no stop condition of its
        // own.
        child->add(withCreator(makeStatement<BAPATrigger>(key, makeStatement<BAPConTrue>(),
                                                          makeStatement<BAPConFalse>(), AI::inputBit(key), rawBot),
                           id));
        noteUse(index, double(AI::aiTimeNow()));
    } else {
        // Out of this vehicle (towards the soldier or another vehicle): use, then look again.
        auto* steps = withCreator(makeStatement<BAPCombinerSerial>(rawBot), id);
        if (steps != nullptr) {
            steps->add(withCreator(makeStatement<BAPATrigger>(kov2::io::PIUse, makeStatement<BAPConTrue>(),
                                                              makeStatement<BAPConFalse>(), useBit, rawBot),
                               id));
            steps->add(withCreator(makeStatement<BAPAUpdateVehicle>(rawBot), id));
            child->add(steps);
        }
        noteUse(index, double(AI::aiTimeNow()));
    }
    // The wrapper carries the target handle that keepChangeTo reads on the next request.
    auto* plan = withCreator(makeStatement<BAPInfoWrapper>(BAPInfoWrapper::Vehicle, int32_t(target), child, rawBot), id);
    if (plan == nullptr) {
        // Without a wrapper nobody owns the child. It is given to this pattern first, because
        // destroy is called with the owner.
        child->setOwner(this);
        child->destroy(this);
        return nullptr;
    }
    plan->setOwner(this);
    return plan;
}

// ---- changing seats without walking ----

BBChangeTeleport::BBChangeTeleport(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                                   const UrgencyCurve* curve, const float* modifiers)
    : BBChange("BBChangeTeleport", id, level, std::move(pattern), curve, modifiers)
{
}

// The seat behaviours' way of giving up. Unlike giveUp it accepts a missing pattern and a negative
// bot number, and leaves the bot's wanted vehicle alone.
float BBChange::stopSeatChange(int32_t botIndex, BotBehaviourPattern* pattern)
{
    setReselectable(botIndex, pattern != nullptr && pattern->isInitiated(botIndex));
    if (pattern != nullptr)
        pattern->withdraw(botIndex);
    if (botIndex >= 0)
        entry(m_targets, botIndex) = 0;
    setUrgency(botIndex, 0.0f);
    return 0.0f;
}

// Gathers what both seat behaviours need before scoring. On false the struct may be partly filled,
// even with a valid bot, so callers must stop at once.
bool BBChange::startSeatChange(int32_t botIndex, SeatChange& out) const
{
    out.bot = botIndex >= 0 ? botOf(botIndex) : nullptr;
    if (out.bot == nullptr)
        return false;
    const int32_t side = out.bot->getTeam();
    out.equipment = equipmentOf(*out.bot);
    if (out.equipment == 0)
        return false;
    if (!describe(out.equipment, side, out.seat)) {
        kov2::DebugMessage(kov2::DTAssert, c_changeSource, __LINE__, "pOwnInfo") << "Information missing about bot equipment";
        return false;
    }
    // vehicle is the root of the whole vehicle, while equipment is the seat the bot holds. They
    // are equal when the bot sits in the primary, and the description is then copied instead of
    // read again.
    out.vehicle = out.seat.primary ? out.equipment : out.seat.primaryHandle;
    if (out.seat.primary) {
        out.primary = out.seat;
    } else if (out.vehicle == 0 || !describe(out.vehicle, side, out.primary)) {
        kov2::DebugMessage(kov2::DTAssert, c_changeSource, __LINE__, "primary != 0")
            << "No valid primary information found.";
        return false;
    }
    // Calls to leave lower every seat alike: a level of 0.3 leaves 0.7. There is no get-in part
    // here, as the bot is already inside.
    out.radio = 1.0f - radioLevel(out.seat.naval ? ai::RMLocalAbandonShip : ai::RMLocalBailOut, botIndex);
    out.order = out.bot->isOrderedBehaviour(getId()) && out.bot->acceptsOrders() ? out.bot->getCurrentBehaviourFactor()
                                                                                 : 1.0f;
    return true;
}

float BBChange::commitChange(int32_t botIndex, BBPChangeSeat& pattern, uint32_t handle, bool sameVehicle,
                             float urgency)
{
    uint32_t& target = entry(m_targets, botIndex);
    // The behaviour remembers a real seat only. A wait or an exit is stored as 0 while the pattern
    // still gets the handle, so getTarget does not report it as a seat.
    const uint32_t next = sameVehicle ? handle : 0;
    setReselectable(botIndex, next != target);
    target = next;
    pattern.setChangeTarget(handle, sameVehicle, botIndex);
    setUrgency(botIndex, urgency);
    return urgency;
}

// Scores the seats of the bot's own vehicle. A cheap update withdraws the pattern and answers 0
// instead of holding the earlier choice, and the weight passed in is not used.
float BBChangeTeleport::computeUrgency(int32_t botIndex, bool full, float)
{
    auto* pattern = dynamic_cast<BBPChangeTeleport*>(getPattern());
    SeatChange change;
    if (!full || pattern == nullptr || !startSeatChange(botIndex, change))
        return stopSeatChange(botIndex, pattern);
    const auto& [bot, equipment, vehicle, current, primary, radio, order] = change;
    // The factors of the own seat, the primary and the other seats.
    float own = 1.0f, primaryFactor = 1.0f, others = 0.5f;
    // In the primary the bot favours staying, 1 against 0.5. In a side seat with the primary taken
    // this remains so; with it empty the own seat falls to 0.5 and the primary gets 1, or 1.5 in
    // an aircraft, which draws the bot towards it.
    if (!current.primary) {
        if (primary.occupied) {
            own = 1.0f, primaryFactor = 0.5f, others = 0.5f;
        } else if (current.naval) {
            own = 0.5f, primaryFactor = 1.0f, others = 0.65f;
        } else if (current.aircraft) {
            own = 0.5f, primaryFactor = 1.5f, others = 0.5f;
        } else {
            own = 0.5f, primaryFactor = 1.0f, others = 0.7f;
        }
    }
    vuc::Context context = contextFor(botIndex, *bot, equipment);
    // Every seat is worth the vehicle's score with its own factor.
    uint32_t best = vehicle;
    float ownScore = 0.0f;
    // The order factor is applied to the seats the bot could move to and not to its own, so an
    // order above 1 favours a change and one below 1 favours staying.
    float bestScore = score(vehicle, vehicle != equipment, context) * (vehicle == equipment ? own : primaryFactor) * radio;
    if (vehicle == equipment)
        ownScore = bestScore;
    else
        bestScore *= order;
    for (uint32_t seat : primary.seats) {
        float value = score(vehicle, seat != equipment, context) * (seat == equipment ? own : others) * radio;
        if (seat == equipment)
            ownScore = value;
        else
            value *= order;
        // Strictly more is needed, so at equal values the primary keeps its place, being scored
        // first.
        if (value > bestScore) {
            best = seat;
            bestScore = value;
        }
    }
    if (context.forgetContact)
        bot->clearTeammateContact();
    if (best == equipment) {
        // Staying can be a choice of its own. With false for the same vehicle the pattern presses
        // no key and waits, and the high urgency holds off weaker behaviours meanwhile.
        if (bot->getTeammateContact() != 0 && bot->getTeammateContact() == equipment)
            return commitChange(botIndex, *pattern, equipment, false, 6.0f);
        // A bot with hardly any combat weight and a level of detail other than 0 waits in its seat
        // too, with less urgency.
        if (context.weights.combat < 0.05f && bot->getLodLevel() != 0)
            return commitChange(botIndex, *pattern, equipment, false, 2.0f);
        return stopSeatChange(botIndex, pattern);
    }
    // With 3 for the best seat and 2 for the own one the ratio is 1.5 and the curve is read at
    // 0.75. An own score of 0 is not divided by.
    return commitChange(botIndex, *pattern, best, true,
                      AI::curveLookup((ownScore > 0.0f ? bestScore / ownScore : bestScore) * 0.5f) * 4.0f);
}

// Keeps target and flag only. There is no record of the first key press as in BBPChange, so seats
// are not refused after an unanswered one.
void BBPChangeSeat::setChangeTarget(uint32_t target, bool sameVehicle, int32_t bot)
{
    if (bot < 0)
        return;
    if (size_t(bot) >= m_perBot.size())
        m_perBot.resize(size_t(bot) + 1, {0u, false});
    m_perBot[size_t(bot)] = {target, sameVehicle};
    initiate(bot);
}

uint32_t BBPChangeSeat::getChangeTarget(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_perBot.size() ? m_perBot[size_t(bot)].first : 0;
}

bool BBPChangeSeat::isSameVehicle(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_perBot.size() && m_perBot[size_t(bot)].second;
}

BAPStatement* BBPChangeSeat::keepRunningChange(BotMain& bot, uint32_t target)
{
    return keepChangeTo(*this, bot, target);
}

// Null when the target has no record or no unit plug-in, which is also reported. requestOf passes
// the null on, and the plan builders then stop.
const AIObjectUnit* BBPChangeSeat::targetUnit(uint32_t target)
{
    const auto* unit = pattern::plugInOf<AIObjectUnit>(changeRecordOf(target), PKUnit);
    if (unit == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_changeSource, __LINE__, "vehicleUnit") << "Vehicle plugins missing";
    return unit;
}

// Takes the child over in any case: it ends up inside the returned plan, or is destroyed when the
// wrapper cannot be made. The caller must not touch it afterwards.
BAPStatement* BBPChangeSeat::wrapChange(BAPStatement* child, uint32_t target, Bot* rawBot)
{
    const int32_t id = getBehaviourId();
    auto* plan = withCreator(makeStatement<BAPInfoWrapper>(BAPInfoWrapper::Vehicle, int32_t(target), child, rawBot), id);
    if (plan == nullptr) {
        child->setOwner(this);
        child->destroy(this);
        return nullptr;
    }
    plan->setOwner(this);
    return plan;
}

// Three outcomes are possible. With unit set, a new plan is to be built; with answer set, the
// running plan goes on; with both null there is no plan. The builders need to test unit only and
// can return answer as it is.
BBPChangeSeat::ChangeRequest BBPChangeSeat::requestOf(Bot* rawBot)
{
    ChangeRequest request;
    if (!preparePlan(*this, rawBot))
        return request;
    request.bot = static_cast<BotMain*>(rawBot);
    request.index = request.bot->getBotNumber();
    request.target = getChangeTarget(request.index);
    // When the target has changed, this call also destroys the old plan, so it must come before a
    // new one is built.
    request.answer = keepRunningChange(*request.bot, request.target);
    if (request.answer == nullptr)
        request.unit = targetUnit(request.target);
    return request;
}

BAPStatement* BBPChangeTeleport::createPlan(Bot* rawBot)
{
    const ChangeRequest request = requestOf(rawBot);
    if (request.unit == nullptr)
        return request.answer;
    const auto& [bot, index, target, unit, answer] = request;
    const int32_t id = getBehaviourId();
    // Reached only for a new plan, so a kept plan does not set the bot's target again.
    bot->setTarget(target);
    auto* child = withCreator(makeStatement<BAPCombinerParallel>(rawBot), id);
    if (child == nullptr)
        return nullptr;
    child->add(withCreator(makeStatement<BAPICChangeVehicle>(target, rawBot), id));
    if (isSameVehicle(index)) {
        const int32_t key = unit->getTemplate() != nullptr ? int32_t(unit->getTemplate()->m_selectKey)
                                                           : int32_t(kov2::io::PIMenuSelect1);
        child->add(withCreator(makeStatement<BAPATrigger>(key, makeStatement<BAPConTrue>(), makeStatement<BAPConFalse>(),
                                                          AI::inputBit(key), rawBot),
                               id));
    } else {
        // Reached when the behaviour chose to stay. The bot presses nothing and the plan lasts for
        // a time of 2.
        child->add(withCreator(makeStatement<BAPFlowCWait>(makeStatement<BAPConTime>(2.0f, false, false), rawBot), id));
    }
    return wrapChange(child, target, rawBot);
}

// ---- leaving a landing craft ----

BBChangeLandingCraft::BBChangeLandingCraft(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                                           const UrgencyCurve* curve, const float* modifiers)
    : BBChange("BBChangeLandingCraft", id, level, std::move(pattern), curve, modifiers)
{
}

// Takes the readings that decide whether to leave. False leaves out untouched. Without an
// environment the heights and the slope value keep their defaults.
bool BBChangeLandingCraft::readLanding(uint32_t vehicle, Landing& out) const
{
    const Information* info = changeRecordOf(vehicle);
    if (info == nullptr)
        return false;
    out = Landing{};
    const Vec3 position = info->getPosition();
    AILandingZone* zone = nullptr;
    if (AILandingZoneManager* zones = AILandingZoneManager::getInstance())
        out.inZone = zones->findZoneContaining(position, zone);
    // Resting on the ground: a body with its bottom within a metre of it.
    out.grounded = info->getPlugIn(IPIIndexPhysical) != nullptr && info->getAltitude() < 1.0f;
    out.speed = pattern::currentSpeedOf(info);
    const Vec3 up = info->getTransform().getRow(1);
    // The y part of the up axis is the cosine of the lean from the vertical: 1 upright, 0 on its
    // side. The value against the ground normal is kept separately, since the two differ on a
    // slope.
    out.upVertical = up.y;
    if (IAIEnvironment* environment = IAIEnvironment::getInstance()) {
        Vec3 normal(0.0f, 1.0f, 0.0f);
        out.terrainHeight = environment->getTerrainHeightAndNormal(position.x, position.z, normal);
        out.waterHeight = environment->getWaterLevel(position.x, position.z);
        out.upOnNormal = kov2::dot(normal, up);
    }
    return true;
}

// Scores the seats first and then lets the landing overrule the result. Only a full update does
// this; a cheap one withdraws the pattern. Each seat has its own score here, where the teleport
// behaviour uses the vehicle's score for all.
float BBChangeLandingCraft::computeUrgency(int32_t botIndex, bool full, float)
{
    auto* pattern = dynamic_cast<BBPChangeLandingCraft*>(getPattern());
    SeatChange change;
    if (!full || pattern == nullptr || !startSeatChange(botIndex, change))
        return stopSeatChange(botIndex, pattern);
    const auto& [bot, equipment, vehicle, current, craft, radio, order] = change;
    // These stay at 1 for a bot in the primary, where the other seats take 0.25. An empty primary
    // draws a bot from a side seat, most strongly in an aircraft with 1.5 against 0.25.
    float own = 1.0f, primaryFactor = 1.0f;
    if (!current.primary) {
        if (craft.occupied)
            primaryFactor = 0.25f;
        else if (current.naval)
            own = 0.5f;
        else if (current.aircraft)
            own = 0.25f, primaryFactor = 1.5f;
        else
            own = 0.25f;
    }
    vuc::Context context = contextFor(botIndex, *bot, equipment);
    uint32_t best = 0;
    float bestScore = 0.0f;
    float ownScore = 0.0f;
    // The primary goes first, so it wins a tie against a side seat.
    std::vector<uint32_t> candidates{vehicle};
    candidates.insert(candidates.end(), craft.seats.begin(), craft.seats.end());
    for (uint32_t seat : candidates) {
        const float factor = seat == equipment ? own : (seat == vehicle ? primaryFactor : 0.25f);
        // The order factor is on the own seat too, so it cancels out of the ratio below and
        // changes neither the choice nor the urgency while it is above 0.
        const float value = score(seat, seat != equipment, context) * factor * order * radio;
        if (seat == equipment)
            ownScore = value;
        if (value > bestScore) {
            best = seat;
            bestScore = value;
        }
    }
    if (context.forgetContact)
        bot->clearTeammateContact();

    Landing landing;
    bool leaveNow = false;
    if (readLanding(vehicle, landing)) {
        bool landed = landing.inZone;
        // An aircraft has landed for this purpose as soon as it is in the zone. Other craft must
        // also rest on the ground and move slower than 2, so the bot does not step off while still
        // approaching.
        if (landed && !craft.aircraft)
            landed = landing.grounded && landing.speed < 2.0f;
        // 0.7071 is the cosine of 45 degrees. With ground at 10 and water at 13, 12 is below 13
        // and the water counts as deep, so the lean is measured from the vertical; in shallower
        // water or on land it is measured from the slope. An upVertical of 0.6, a lean of about 53
        // degrees, sends the bot out.
        if (!craft.aircraft && !craft.soldier) {
            // In deep water only tipping over gets the bot out.
            if (landing.terrainHeight + 2.0f < landing.waterHeight)
                leaveNow = landed || landing.upVertical < 0.7071f;
            else
                leaveNow = landed || landing.upOnNormal < 0.7071f;
        } else {
            leaveNow = landed;
        }
    }
    // Leaving goes before any seat comparison. With false for the same vehicle the pattern presses
    // use instead of a select key. The handle then only serves to identify the plan, so the own
    // equipment will do when no seat scored.
    if (leaveNow) {
        // Releases what the bot was steering with, so held inputs do not carry over into the exit.
        bot->resetControls(true, true, true);
        return commitChange(botIndex, *pattern, best != 0 ? best : equipment, false, 4.0f);
    }
    if (best == 0 || best == equipment)
        return stopSeatChange(botIndex, pattern);
    // A contact reported for the bot's own seat makes the change urgent with a fixed 6. Otherwise
    // the curve decides, as in the other behaviours.
    return commitChange(botIndex, *pattern, best, true,
                      bot->getTeammateContact() != 0 && bot->getTeammateContact() == equipment
                          ? 6.0f
                          : AI::curveLookup((ownScore > 0.0f ? bestScore / ownScore : bestScore) * 0.5f) * 4.0f);
}

// Both uses of this pattern come down to one key press beside the change statement: the select key
// to move to another seat, the use key to get out.
BAPStatement* BBPChangeLandingCraft::createPlan(Bot* rawBot)
{
    const ChangeRequest request = requestOf(rawBot);
    if (request.unit == nullptr)
        return request.answer;
    const auto& [bot, index, target, unit, answer] = request;
    const int32_t id = getBehaviourId();
    // A seat without a template has no select key to read, so it falls back to use as well.
    const int32_t key = isSameVehicle(index) && unit->getTemplate() != nullptr
                            ? int32_t(unit->getTemplate()->m_selectKey)
                            : int32_t(kov2::io::PIUse);
    auto* child = withCreator(makeStatement<BAPCombinerParallel>(rawBot), id);
    if (child == nullptr)
        return nullptr;
    child->add(withCreator(makeStatement<BAPICChangeVehicle>(target, rawBot), id));
    child->add(withCreator(makeStatement<BAPATrigger>(key, makeStatement<BAPConTrue>(), makeStatement<BAPConFalse>(),
                                                      AI::inputBit(key), rawBot),
                           id));
    return wrapChange(child, target, rawBot);
}

} // namespace tovi::tw
