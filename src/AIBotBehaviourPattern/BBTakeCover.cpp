/*
 * Finds a bot something to hide behind and builds the plan that takes it there, with one behaviour
 * and pattern for vehicles and another for soldiers. A full computeUrgency gathers dangers into
 * eight sectors, takes the strongest source of the heaviest sector, searches for cover against it
 * and passes danger, cover and point to the pattern, which initiates it. createPlan then works
 * from that stored danger alone, keeping the running plan while the danger has hardly moved. A
 * vehicle without a cover gives up, while a soldier goes on with its own place as the goal. Cover
 * choice, danger source and pattern data are held per bot in vectors reached through slot.
 */
#include "AIBotBehaviourPattern/BBTakeCover.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <new>
#include <utility>
#include <vector>

#include "AI/AIRadio.h"
#include "AI/BotBehaviourManager.h"
#include "AI/BotMemory.h"
#include "AI/InformationAccessors.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotBehaviourPattern/BBRoam.h"
#include "AIBotBehaviourPattern/BehaviourFacts.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIUtils/CheckPointer.h"
#include "AIUtils/Curves.h"
#include "AIUtils/InstallAtStart.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Mat4.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::Mat4;
using kov2::Vec2;
using kov2::Vec3;

namespace {

const char* const c_coverSource = "AIBotBehaviourPattern\\BBTakeCover";
// Marks the absence of a cover, so that BestCover, m_targets and the patterns can pass it along
// like any handle.
constexpr uint32_t c_noCover = 0xffffffffu;
// Heights above an object's position of the eye that looks for the soldier
// and of the body it looks at.
constexpr float c_eyeHeight = 1.5f;
// Added to the soldier's position in urgencyWithDanger, so the sight line ends at the body and not
// at the ground under it.
constexpr float c_bodyHeight = 1.0f;

float aiNow()
{
    IAITimer* timer = IAITimer::getInstance();
    return timer != nullptr ? timer->getTime() : 0.0f;
}

float coverRadio(int32_t kind, int32_t bot)
{
    const AIRadio* radio = AIRadio::getInstance();
    return radio != nullptr ? radio->getMessageLevel(kind, bot) : 0.0f;
}

float coverFlatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The y of the result holds the world's z, which is why later code reads found.y and end.y back
// into z.
Vec2 flat(const Vec3& v) { return {v.x, v.z}; }

// The unit vector from a to b in (x, z); zero when they meet.
Vec3 flatDirection(const Vec3& a, const Vec3& b)
{
    Vec3 d(b.x - a.x, 0.0f, b.z - a.z);
    const float length = d.length();
    return length > 0.0f ? d * (1.0f / length) : Vec3(0.0f, 0.0f, 0.0f);
}

// The environment's records go first, and the bot's own are used only when there is no
// environment. Either way the caller gets a reference, not a copy.
const std::vector<FireRecord>& fireRecordsOf(Bot* bot)
{
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    return environment != nullptr ? environment->getBotFireRecords(bot) : bot->getFireRecords();
}

std::vector<uint32_t> seenEnemiesOf(Bot* bot)
{
    auto* main = dynamic_cast<BotMain*>(bot);
    return main != nullptr ? main->getSightMemory().getEnemies() : std::vector<uint32_t>{};
}

// Whether the enemy, its primary or one of its secondaries is a unit a player occupies.
bool isOccupied(uint32_t handle, int32_t side) { return AI::findVehicle(handle, side); }

// The sum over the object and its secondaries of f(record).
template <class F>
float overOccupants(const Information& enemy, int32_t side, F f)
{
    float sum = f(enemy);
    int32_t iterator = -1;
    for (int32_t handle = AI::getFirstSecondaryInfo(enemy, iterator, side); iterator != -1;
         handle = AI::getNextSecondaryInfo(enemy, iterator, side))
        if (Information* secondary = handle != -1 ? AI::informationOf(uint32_t(handle)) : nullptr)
            sum += f(*secondary);
    return sum;
}

// The range of the weapon the object holds; 0 when it holds none we know.
float weaponRangeOf(const Information* info)
{
    const auto* armament = AI::objectPlugIn<AIObjectArmament>(info, PKArmament);
    const WeaponFireArm* weapon = armament != nullptr ? armament->getWeapon(armament->getActiveWeaponIndex()) : nullptr;
    return weapon != nullptr && weapon->getTemplate() != nullptr ? weapon->getTemplate()->m_maxRange : 0.0f;
}

// An object without a value scores 0 in the searches, and BestCover.offer does not accept a score
// of 0.
float coverValueOf(const Information* info)
{
    const auto* cover = AI::objectPlugIn<AIObjectCover>(info, PKCover);
    return cover != nullptr && cover->getTemplate() != nullptr ? cover->getTemplate()->m_coverValue : 0.0f;
}

int32_t portalCountOf(const Information* info)
{
    const auto* cover = AI::objectPlugIn<AIObjectCover>(info, PKCover);
    return cover != nullptr ? cover->getPortalMesh() : 0;
}

// How well the object's box hides the bot: 0.75 of its relative height and
// 0.25 of its relative width, each capped at 1.
float shelterOf(const Information* object, float ownWidth, float ownHeight)
{
    float width = 0.0f;
    float height = 0.0f;
    AI::extentsOf(object, width, height);
    // An object as high and as wide as the bot gives 0.5 and 0.2, so 0.75 x 0.5 + 0.25 x 0.2 =
    // 0.425. The full 1 needs twice the height and five times the width. A bot without a known
    // size counts as fully hidden.
    const float h = ownHeight > 0.0f ? std::clamp(height / ownHeight * 0.5f, 0.0f, 1.0f) : 1.0f;
    const float b = ownWidth > 0.0f ? std::clamp(width / ownWidth * 0.2f, 0.0f, 1.0f) : 1.0f;
    return 0.75f * h + 0.25f * b;
}

// The amplifier rule of the cover searches: a new best multiplies it by
// 1.3, a lesser positive score by 1 + 0.3 x its share of the best.
struct BestCover {
    float best = 0.0f;
    float amplifier = 1.0f;
    uint32_t cover = c_noCover;
    Vec3 point{0.0f, 0.0f, 0.0f};

    // Scores of 2, 1 and 4 in this order give 1.3 x 1.15 x 1.3, about 1.94, while 4, 2 and 1 give
    // 1.3 x 1.15 x 1.075, about 1.61. The amplifier therefore depends on the order of the
    // candidates, though the best cover does so only for equal scores, where the first one stays.
    void offer(float score, uint32_t handle, const Vec3& at)
    {
        if (score > best) {
            best = score;
            cover = handle;
            point = at;
            amplifier *= 1.3f;
        } else if (score > 0.0f && best > 0.0f) {
            amplifier *= 1.0f + 0.3f * score / best;
        }
    }
};

void coverCandidates(Bot* bot, const Information& self, std::vector<uint32_t>& out)
{
    // Cleared first, so without an environment the caller sees an empty list and not an older
    // result.
    out.clear();
    if (IAIEnvironment* environment = IAIEnvironment::getInstance())
        environment->findCoverInRange(self.getAIObject(), out);
    (void)bot;
}

void dropPlanOf(Bot* bot, const void* owner)
{
    if (BAPStatement* plan = bot->getPlan()) {
        // The owner goes along with the call, and the bot's pointer is cleared right after it, so
        // the bot does not hold on to a plan that has been given up.
        plan->destroy(owner);
        bot->setPlan(nullptr);
    }
}

void resetCoverDebugger(Bot* bot)
{
    if (BotScriptDebugger* debugger = bot->getDebugger())
        debugger->reset();
}

// The cover object a source's enemy sits in: its Mobile reference, not
// kept by our records, so none.
uint32_t dangerVehicleOf(const DangerSource&) { return c_noCover; }

// Grows the vector with copies of fresh up to the wanted bot; a negative number uses slot 0. The
// reference is good only until a higher bot number makes the same vector grow, so keep it across
// calls for the same bot only.
template <class T>
T& slot(std::vector<T>& values, int32_t bot, const T& fresh)
{
    const size_t index = bot >= 0 ? size_t(bot) : 0;
    if (values.size() <= index)
        values.resize(index + 1, fresh);
    return values[index];
}

} // namespace

HALVO_BAP_POOL(BAPConPathEnd, 32)

bool DangerSource::getPosition(Vec3& out) const
{
    // A shot keeps the place it came from, while an object is asked for its place now, so a moving
    // enemy is followed. When the object is gone, or no source was set, out stays untouched and
    // the answer is false.
    if (kind == Record) {
        out = position;
        return true;
    }
    if (kind == Object)
        if (Information* info = AI::informationOf(handle)) {
            out = info->getPosition();
            return true;
        }
    return false;
}

// Keeps two things per sector: the sums that choose compares, and the greatest single danger,
// whose source stands for the sector. Many weak dangers can thus win a sector while the strongest
// of them becomes the one to hide from. The total is not touched, so callers add to it once with
// addTotal although the danger lies in two sectors.
void DangerSectors::add(int32_t a, int32_t b, float sumA, float sumB, float single, const DangerSource& source)
{
    m_sums[size_t(a)] += sumA;
    m_sums[size_t(b)] += sumB;
    for (int32_t s : {a, b})
        if (single > m_greatest[size_t(s)]) {
            m_greatest[size_t(s)] = single;
            m_sources[size_t(s)] = source;
        }
}

int32_t DangerSectors::choose() const
{
    int32_t chosen = 0;
    // The strict comparison gives ties to the lower index, and sector 0 is the answer when all
    // sums are 0. Callers rule that last case out by testing the total first.
    for (int32_t s = 1; s < 8; ++s)
        if (m_sums[size_t(s)] > m_sums[size_t(chosen)])
            chosen = s;
    return chosen;
}

// The signs of x + z and x - z pick the first sector, the signs of x and z the second. An offset
// of (-2, 5) gives p above 0 and q below 0, so sector 0, and then sector 7. Zero counts as
// positive, which puts an enemy at the bot's own place into 2 and 4.
void AI::infantryCoverSectors(float x, float z, int32_t& first, int32_t& second)
{
    const float p = 0.70710677f * (x + z);
    const float q = 0.70710677f * (x - z);
    if (p >= 0.0f)
        first = q < 0.0f ? 0 : 2;
    else
        first = q >= 0.0f ? 1 : 3;
    if (x >= 0.0f)
        second = z >= 0.0f ? 4 : 6;
    else
        second = z < 0.0f ? 5 : 7;
}

// Joined with the distance test in moveToGoal, it keeps a winding path that passes close to the
// goal early from counting as arrival.
bool BAPConPathEnd::test(Bot* bot) { return bot != nullptr && bot->isOnLastLeg(); }

// ---- the patterns' common part ----

const BBPTakeCoverBase::Danger& BBPTakeCoverBase::getDanger(int32_t bot) { return slot(m_dangers, bot, Danger{}); }

void BBPTakeCoverBase::setDangerPosition(int32_t bot, const Vec3& danger, const Vec3& coverPoint, uint32_t cover)
{
    if (bot < 0)
        return;
    // Replaces the whole entry, so nothing of an earlier object danger remains, and initiate lets
    // createPlan build from it.
    slot(m_dangers, bot, Danger{}) = {cover, coverPoint, danger, 0, false};
    initiate(bot);
}

void BBPTakeCoverBase::setDangerObject(int32_t bot, uint32_t danger, const Vec3& coverPoint, uint32_t cover)
{
    if (bot < 0)
        return;
    Danger& d = slot(m_dangers, bot, Danger{});
    // The old position is carried over and replaced only if the object still exists. If it does
    // not, the pattern is withdrawn, and the next createPlan drops its plan.
    d = {cover, coverPoint, d.dangerPosition, danger, true};
    if (Information* info = AI::informationOf(danger)) {
        d.dangerPosition = info->getPosition();
        initiate(bot);
    } else {
        withdraw(bot);
    }
}

// Prefers where the danger object is now and falls back on the position stored with it, so a plan
// can still be made after the object has vanished.
Vec3 BBPTakeCoverBase::dangerPositionOf(int32_t bot)
{
    const Danger& d = getDanger(bot);
    if (d.isObject)
        if (Information* info = AI::informationOf(d.dangerObject))
            return info->getPosition();
    return d.dangerPosition;
}

// Returns the running plan if it may go on, else drops it and returns null, after which the caller
// builds a new one. Only the danger is compared: another cover against an unmoved danger does not
// interrupt a bot already on its way.
BAPStatement* BBPTakeCoverBase::keepOrDrop(Bot* bot)
{
    const Danger& d = getDanger(bot->getBotNumber());
    auto* running = dynamic_cast<BAPInfoWrapper*>(bot->getPlan());
    if (running != nullptr && running->getOwner() == this && running->getInfoKind() == BAPInfoWrapper::Cover) {
        // An object danger has to be the same object and within 1 of the place held by the
        // wrapper; a mere position may shift by up to 3, as successive shots from one shooter
        // vary.
        if (d.isObject && running->isTargetForm() && running->getTarget() == d.dangerObject) {
            Information* info = AI::informationOf(d.dangerObject);
            if (info != nullptr && info->getPosition().distance(running->getVector()) < 1.0f)
                return running;
        } else if (!d.isObject && !running->isTargetForm() &&
                   running->getVector().distance(d.dangerPosition) < 3.0f) {
            return running;
        }
    }
    dropPlanOf(bot, this);
    resetCoverDebugger(bot);
    return nullptr;
}

namespace {

// The wrapper that names the danger of a cover plan.
BAPStatement* wrapDanger(const BBPTakeCoverBase::Danger& d, const Vec3& danger, BAPStatement* plan, Bot* bot)
{
    if (plan == nullptr)
        return nullptr;
    BAPStatement* wrapper = d.isObject ? AI::checkPointer(new BAPInfoWrapper(d.dangerObject, plan, bot))
                                       : AI::checkPointer(new BAPInfoWrapper(BAPInfoWrapper::Cover, danger, plan, bot));
    if (wrapper == nullptr)
        delete plan;
    return wrapper;
}

// Looking at the danger: the object itself, or the direction to its position.
BAPALook* lookAtDanger(const BBPTakeCoverBase::Danger& d, const Vec3& danger, const Vec3& from, float angle,
                       BAPCondition* end, uint64_t mask, Bot* bot)
{
    // Lets callers nest the allocation of the end condition in the call: if that failed, no look
    // is made around it.
    if (end == nullptr)
        return nullptr;
    if (d.isObject)
        return AI::checkPointer(new BAPALookAtObject(bot, d.dangerObject, angle, end, mask, bot));
    // This direction is fixed when the plan is built, from where the bot stands then.
    return AI::checkPointer(new BAPALookAtPosition(danger - from, angle, end, mask, bot));
}

// Arrival within 4, or half the top speed for faster vehicles.
float arrivalRadius(float speed) { return speed < 4.0f ? 4.0f : 0.5f * speed; }

// The move to the goal, ending on the path's last leg within the radius.
BAPAMoveToFinding* moveToGoal(const Vec3& goal, float speed, float radius, uint64_t mask, Bot* bot)
{
    auto* end = AI::checkPointer(new BAPConAnd);
    auto* last = AI::checkPointer(new BAPConPathEnd);
    auto* near = AI::checkPointer(new BAPConPosition(Vec2(goal.x, goal.z), radius));
    if (!AI::allMade(end, last, near))
        return nullptr;
    end->add(last);
    end->add(near);
    // The same radius goes to the end condition and to the move itself, so both agree on what
    // arrival means.
    return AI::checkPointer(new BAPAMoveToFinding(bot, goal, speed, speed, end, mask, bot, false, radius));
}

// Where the bot stops: the end of the passable line from the cover point
// towards a random point on the cover object.
Vec3 goalBehind(const BBPTakeCoverBase::Danger& d, Information* cover, int32_t vehicle)
{
    // The cover point is the answer whenever the cover, the environment or the pathfinding is
    // missing.
    Vec3 goal = d.coverPoint;
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    if (cover == nullptr || environment == nullptr || pathfinding == nullptr)
        return goal;
    Vec3 surface;
    Vec3 local;
    // Drawn at random for each new plan, so several bots using one cover do not all head for the
    // same spot.
    environment->getRandomSurfacePoint(surface, local, cover->getAIObject());
    // Starts at the cover point, so that point stays the goal if the trace does not move the end.
    Vec2 end = flat(d.coverPoint);
    pathfinding->traceValidLine(vehicle, flat(d.coverPoint), flat(surface), &end);
    goal.x = end.x;
    goal.z = end.y;
    return goal;
}

} // namespace

// Drops the plan of a bot that is no longer initiated, keeps a fitting one, and otherwise builds
// one that resets the controls and then drives to the cover while looking at the danger.
BAPStatement* BBPTakeCover::createPlan(Bot* bot)
{
    if (bot == nullptr)
        return nullptr;
    const int32_t index = bot->getBotNumber();
    if (!isInitiated(index)) {
        DebugMessage(kov2::DTDebug, c_coverSource, __LINE__) << "Is not initiated";
        resetCoverDebugger(bot);
        dropPlanOf(bot, this);
        return nullptr;
    }
    if (bot->getBotType() != Bot::BotMain) {
        DebugMessage(kov2::DTAssert, c_coverSource, __LINE__, "false") << "Bot has not BotMain implementation";
        return nullptr;
    }
    if (BAPStatement* kept = keepOrDrop(bot))
        return kept;
    // The reference stays good through this function, since the later call for the same bot finds
    // its slot already there.
    const Danger& d = getDanger(index);
    Information* self = AI::equipmentOf(bot);
    Information* cover = AI::informationOf(d.cover);
    // The order matters: self and cover are each tested for null before their plug-ins are asked
    // for.
    const char* missing = self == nullptr                                        ? "No info"
                          : self->getPlugIn(IPIIndexControlInfo) == nullptr      ? "No control info"
                          : self->getPlugIn(IPIIndexMobile) == nullptr           ? "No mobile"
                          : cover == nullptr                                     ? "No cover info"
                          : cover->getPlugIn(IPIIndexPhysical) == nullptr        ? "No physical plugin"
                                                                                 : nullptr;
    if (missing != nullptr) {
        DebugMessage(kov2::DTDebug, c_coverSource, __LINE__) << missing;
        return nullptr;
    }
    // Only reported, not refused: the goal is taken from the object itself and needs no cover
    // plug-in.
    if (AI::objectPlugIn<AIObjectCover>(cover, PKCover) == nullptr)
        DebugMessage(kov2::DTDebug, c_coverSource, __LINE__) << "No cover plugin";
    const Vec3 danger = dangerPositionOf(index);
    const Vec3 goal = goalBehind(d, cover, AI::vehicleNumberOf(self));
    const float speed = AI::maxSpeedOf(self);
    auto* steps = AI::checkPointer(new BAPCombinerSerial(bot));
    auto* reset = AI::checkPointer(new BAPAResetControls(true, false, false, bot));
    // The look's end condition is constantly false, so under Any it is the arrival of the move
    // that ends the pair.
    auto* both = AI::checkPointer(new BAPCombinerParallel(bot, BAPCombinerParallel::Any));
    // The look below gets an angle of 0.314 radians, about 18 degrees.
    BAPAMoveToFinding* move = moveToGoal(goal, speed, arrivalRadius(speed), AI::driveMaskOf(self), bot);
    BAPALook* look = lookAtDanger(d, danger, self->getPosition(), 0.314f, AI::checkPointer(new BAPConFalse),
                                  AI::lookMaskOf(self), bot);
    if (!AI::allMade(steps, reset, both, move, look))
        return nullptr;
    both->add(move);
    both->add(look);
    steps->add(reset);
    steps->add(both);
    BAPStatement* plan = wrapDanger(d, danger, steps, bot);
    if (plan != nullptr)
        plan->setOwner(this);
    return plan;
}

// ---- the vehicle behaviour ----

BBTakeCoverBehaviour::BBTakeCoverBehaviour(const char* className, int32_t id, int32_t level,
                                           std::unique_ptr<BotBehaviourPattern> pattern, std::vector<uint8_t> bits,
                                           const UrgencyCurve* curve, const float* modifiers)
    : BotBehaviour(className, BIFull, id, level, std::move(pattern), std::move(bits), curve, modifiers)
{
    setFreshState(0.0f, true);
}

// Does not use slot, which would grow the vector: a bot never updated simply has no cover.
uint32_t BBTakeCoverBehaviour::getCover(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_targets.size() ? m_targets[size_t(bot)] : c_noCover;
}

DangerSource& BBTakeCoverBehaviour::dangerOf(int32_t bot) { return slot(m_dangers, bot, DangerSource{}); }

void BBTakeCoverBehaviour::resetBot(int32_t bot)
{
    BotBehaviour::resetBot(bot);
    // With the source forgotten, the next danger found counts as a change and makes the bot
    // reselectable.
    if (bot >= 0)
        dangerOf(bot) = DangerSource{};
}

// Gives up on the bot: the withdrawn pattern drops its plan at the next createPlan. The 0 is
// returned so that callers can leave with this call as their answer.
float BBTakeCoverBehaviour::dropBot(int32_t bot)
{
    if (BotBehaviourPattern* pattern = getPattern())
        pattern->withdraw(bot);
    setReselectable(bot, false);
    setUrgency(bot, 0.0f);
    dangerOf(bot) = DangerSource{};
    return 0.0f;
}

// The common start of both computeUrgency methods. A null result means the decision has been made
// and answer is to be returned as it stands; otherwise bot and the returned information are both
// usable, with the physical and mobile plug-ins present.
Information* BBTakeCoverBehaviour::updatedSelf(int32_t botIndex, bool full, Bot*& bot, float& answer)
{
    answer = 0.0f;
    bot = nullptr;
    if (botIndex < 0)
        return nullptr;
    BotBehaviourPattern* pattern = getPattern();
    if (!full) {
        // A partial update examines no dangers: an initiated pattern keeps its last urgency, and
        // the rest fall to 0.
        setReselectable(botIndex, false);
        if (pattern != nullptr && pattern->isInitiated(botIndex))
            answer = getUrgency(botIndex);
        else
            setUrgency(botIndex, 0.0f);
        return nullptr;
    }
    // Without a pattern (its name was refused) the behaviour can never plan.
    if (pattern == nullptr) {
        dropBot(botIndex);
        return nullptr;
    }
    bot = AI::botOf(botIndex);
    Information* self = AI::equipmentOf(bot);
    if (self == nullptr || self->getPlugIn(IPIIndexPhysical) == nullptr) {
        DebugMessage(kov2::DTDebug, c_coverSource, __LINE__) << "Bot has no physical";
        dropBot(botIndex);
        return nullptr;
    }
    if (self->getPlugIn(IPIIndexMobile) == nullptr) {
        DebugMessage(kov2::DTDebug, c_coverSource, __LINE__) << "No Mobile plugin in bot";
        dropBot(botIndex);
        return nullptr;
    }
    return self;
}

BBTakeCover::BBTakeCover(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                         std::vector<uint8_t> bits, const UrgencyCurve* curve, const float* modifiers)
    : BBTakeCoverBehaviour("BBTakeCover", id, level, std::move(pattern), std::move(bits), curve, modifiers)
{
}

// Distances below 10 count as 10, so 3 and 10 give the same urgency. The 0.19 is a threshold: when
// the product of the two curves is smaller, the bracket turns negative and so does the urgency. A
// radio call at level 0.5 raises the result by half.
float BBTakeCover::urgencyFor(float total, float distance, float level, float weight)
{
    const float e = std::max(10.0f, distance);
    return (AI::curveLookup(total) * AI::curveSmoothStep(0.1f * e) - 0.19f) * (1.0f + level) * weight;
}

// Needs both a danger and a reachable cover: if either is missing the bot is dropped and the
// urgency is 0.
float BBTakeCover::computeUrgency(int32_t botIndex, bool full, float weight)
{
    Bot* bot = nullptr;
    float answer = 0.0f;
    Information* self = updatedSelf(botIndex, full, bot, answer);
    if (self == nullptr)
        return answer;
    BotBehaviourPattern* pattern = getPattern();
    const int32_t cls = AI::physicalClassOf(self);
    const Vec3 here = self->getPosition();
    const std::vector<FireRecord>& records = fireRecordsOf(bot);
    const std::vector<uint32_t> enemies = seenEnemiesOf(bot);
    if (records.empty() && enemies.empty())
        return dropBot(botIndex);

    DangerSectors sectors;
    const float now = aiNow();
    for (const FireRecord& record : records) {
        // The class indexes the threat values, so one outside them gives no danger instead of a
        // read past the end.
        float j = cls >= 0 && size_t(cls) < record.threat.size() ? FireMemory::decayed(record, size_t(cls), now) : 0.0f;
        if (!record.direct)
            j *= 0.8f;
        int32_t a = 0;
        int32_t b = 0;
        AI::roamSectors(record.shooterPosition.x - here.x, record.shooterPosition.z - here.z, a, b);
        sectors.add(a, b, j, j, j, DangerSource::record(record));
        // Added once per record, though the line above put it into two sectors.
        sectors.addTotal(j);
    }
    const int32_t side = self->getOwnerSide();
    for (uint32_t handle : enemies) {
        Information* enemy = AI::informationOf(handle);
        // Passes over records that are gone, the bot's own side, things that are not units, and
        // units nobody occupies.
        if (enemy == nullptr || enemy->getOwnerSide() == side || enemy->getPlugIn(IPIIndexUnit) == nullptr ||
            !isOccupied(handle, side))
            continue;
        // Nearer than 5 counts as 5, which bounds the danger of an enemy at the bot's side. At
        // distance 50, a vehicle of strength 10 with one secondary of 5 gives 0.2 + 0.1 = 0.3.
        const float w = std::max(5.0f, enemy->getPosition().distance(here));
        const float d = overOccupants(*enemy, side, [&](const Information& o) { return AI::unitStrengthOf(&o, cls) / w; });
        int32_t a = 0;
        int32_t b = 0;
        AI::roamSectors(enemy->getPosition().x - here.x, enemy->getPosition().z - here.z, a, b);
        // Stored as an object and not as a position, so the danger is followed as the enemy moves.
        sectors.add(a, b, d, d, d, DangerSource::object(handle));
        sectors.addTotal(d);
    }
    float total = sectors.getTotal();
    // Written as a negation so that a total that is not a number also drops the bot.
    if (!(total > 0.0f))
        return dropBot(botIndex);

    // Copied, not referenced, because the slot is overwritten below and the comparison for
    // reselection still needs the old source.
    const DangerSource previous = dangerOf(botIndex);
    const DangerSource source = sectors.getSource(sectors.choose());
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    if (pathfinding == nullptr)
        DebugMessage(kov2::DTDebug, c_coverSource, __LINE__) << "pathfinding";
    Vec3 danger;
    BestCover best;
    // Without pathfinding the search is left out, no cover is found, and the bot is dropped
    // further down.
    if (pathfinding != nullptr && source.getPosition(danger)) {
        float ownWidth = 0.0f;
        float ownHeight = 0.0f;
        AI::extentsOf(self, ownWidth, ownHeight);
        const int32_t vehicle = AI::vehicleNumberOf(self);
        std::vector<uint32_t> candidates;
        coverCandidates(bot, *self, candidates);
        for (uint32_t handle : candidates) {
            Information* object = AI::informationOf(handle);
            if (object == nullptr || object->getPlugIn(IPIIndexPhysical) == nullptr ||
                AI::objectPlugIn<AIObjectCover>(object, PKCover) == nullptr || handle == dangerVehicleOf(source))
                continue;
            const Vec3 at = object->getPosition();
            // Points from the danger through the object and out behind it, so the search runs on
            // the sheltered side. For a radius of 4 it covers 3 to 12 beyond the centre; an object
            // with no valid place there is skipped.
            const Vec3 u = flatDirection(danger, at);
            const float r = AI::radiusOf(object);
            Vec2 found;
            if (!pathfinding->findValidOnLine(vehicle, flat(at + u * (0.75f * r)), flat(at + u * (3.0f * r)), found))
                continue;
            const Vec3 point(found.x, 0.0f, found.y);
            float q = coverFlatDistance(here, point) * shelterOf(object, ownWidth, ownHeight);
            // An object with portals has its score raised about tenfold: a value of 2 over a q of
            // 5 gives 0.4, and over 0.5 it gives 4.
            if (portalCountOf(object) > 0)
                q *= 0.1f;
            // Standing on the cover point: the best a cover can be, not a division by 0.
            best.offer(coverValueOf(object) / std::max(q, 1.0e-3f), handle, point);
        }
    }
    slot(m_targets, botIndex, c_noCover) = best.cover;
    // Several good covers raise the danger total through the amplifier, making it more urgent to
    // use them. No cover sets it to 0, which drops the bot on the next test.
    total = best.cover != c_noCover ? best.amplifier * total : 0.0f;
    if (!(total > 0.0f))
        return dropBot(botIndex);

    setReselectable(botIndex, source != previous);
    dangerOf(botIndex) = source;
    // The danger goes to the pattern in the same form the source has, because keepOrDrop treats
    // objects and positions differently.
    if (auto* cover = dynamic_cast<BBPTakeCoverBase*>(pattern)) {
        if (source.isObject())
            cover->setDangerObject(botIndex, source.handle, best.point, best.cover);
        else
            cover->setDangerPosition(botIndex, danger, best.point, best.cover);
    }
    const float urgency =
        urgencyFor(total, here.distance(danger), coverRadio(ai::RMLocalTakeCover, botIndex), weight);
    setUrgency(botIndex, urgency);
    return urgency;
}

// ---- the soldier's behaviour ----

BBTakeCoverInfantry::BBTakeCoverInfantry(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                                         std::vector<uint8_t> bits, const UrgencyCurve* curve, const float* modifiers)
    : BBTakeCoverBehaviour("BBTakeCoverInfantry", id, level, std::move(pattern), std::move(bits), curve, modifiers)
{
}

// Freshness runs out linearly over 3 s and comes on top of the record's own decay. A direct shot
// 1.5 s old with a decayed threat of 0.8 gives 0.5 x 0.8 x 2 = 0.8; after 3 s nothing is left.
float BBTakeCoverInfantry::recordDanger(const FireRecord& record, int32_t cls, float now)
{
    if (cls < 0 || size_t(cls) >= record.threat.size())
        return 0.0f;
    const float fresh = std::clamp(1.0f - (now - record.time) / 3.0f, 0.0f, 1.0f);
    const float w = fresh * FireMemory::decayed(record, size_t(cls), now);
    return record.direct ? 2.0f * w : w;
}

// Falls from 1 at no distance to 0 at the weapon's range, so an enemy that cannot reach the
// soldier is no danger. An unknown range leaves the danger whole.
float BBTakeCoverInfantry::rangeFactor(float d, float range)
{
    if (!(range > 0.0f))
        return 1.0f;
    return d >= range ? 0.0f : 1.0f - AI::curveSmoothStep(d / range);
}

// Tries each candidate first by its portals and then by the place behind it, and keeps the best. A
// false answer leaves cover at c_noCover and coverPoint as the caller had set it.
bool BBTakeCoverInfantry::findCover(Bot* bot, const Information& self, const Vec3& danger, uint32_t dangerVehicle,
                                    uint32_t& cover, Vec3& coverPoint)
{
    cover = c_noCover;
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    if (pathfinding == nullptr)
        return false;
    float ownWidth = 0.0f;
    float ownHeight = 0.0f;
    AI::extentsOf(&self, ownWidth, ownHeight);
    const int32_t vehicle = AI::vehicleNumberOf(&self);
    const Vec3 here = self.getPosition();
    const float orderFactor = 1.0f;
    BestCover best;
    std::vector<uint32_t> candidates;
    coverCandidates(bot, self, candidates);
    for (uint32_t handle : candidates) {
        Information* object = AI::informationOf(handle);
        const auto* plugIn = AI::objectPlugIn<AIObjectCover>(object, PKCover);
        if (object == nullptr || object->getPlugIn(IPIIndexPhysical) == nullptr || plugIn == nullptr ||
            handle == dangerVehicle)
            continue;
        const Vec3 at = object->getPosition();
        // The cover must not lie beyond half the way to the danger.
        const Vec3 a = at - here;
        const Vec3 b = danger - here;
        const float reach = a.length();
        // The quotient is the distance to the danger times the cosine of the angle between the two
        // directions, so the test skips covers lying within 60 degrees of the danger's direction.
        // A cover at the soldier's own place has no direction and is let through.
        if (reach > 0.0f && kov2::dot(a, b) / reach > 0.5f * b.length())
            continue;
        Vec3 point;
        bool placed = false;
        float f = 0.0f;
        const int32_t portals = plugIn->getPortalMesh();
        if (portals > 0 && plugIn->getTemplate() != nullptr && plugIn->getTemplate()->hasPortals()) {
            const Mat4 m = object->getTransform();
            for (int32_t i = 0; i < portals && !placed; ++i) {
                const Vec3 c = m.transformPoint(plugIn->getPortalPosition(i));
                const Vec3 n = m.transformVector(plugIn->getPortalNormal(i));
                // Runs against the portal's normal, flattened to the ground. A normal that points
                // straight up or down leaves nothing to normalise, and that portal is skipped.
                Vec3 d(-n.x, 0.0f, -n.z);
                if (d.normalize() != 0)
                    continue;
                Vec2 found;
                // Looks from 0.5 to 2 behind the opening. The first portal with a valid place is
                // taken, not the best one; which opening to use is decided later by portalGoal.
                if (pathfinding->findValidOnLine(vehicle, flat(c + d * 0.5f), flat(c + d * 2.0f), found)) {
                    point = Vec3(found.x, 0.0f, found.y);
                    placed = true;
                }
            }
            // Three portals give 4, while shelterOf reaches at most 1, so something to go into is
            // preferred. If no portal had room, the value is replaced in the fallback below.
            f = float(portals) + 1.0f;
        }
        if (!placed) {
            const Vec3 u = flatDirection(danger, at);
            const float r = AI::radiusOf(object);
            Vec2 found;
            // The same search behind the object as for vehicles, but only out to twice its radius,
            // which keeps the soldier closer to it.
            if (!pathfinding->findValidOnLine(vehicle, flat(at + u * (0.75f * r)), flat(at + u * (2.0f * r)), found))
                continue;
            point = Vec3(found.x, 0.0f, found.y);
            f = shelterOf(object, ownWidth, ownHeight);
        }
        // A cover at the bot's own place: the nearest there is, not a division by 0.
        const float score = coverValueOf(object) / std::max(here.distance(at), 1.0e-3f) * f * orderFactor;
        best.offer(score, handle, point);
    }
    cover = best.cover;
    // Without a cover the caller's point stands: the search sets none.
    if (cover != c_noCover)
        coverPoint = best.point;
    return cover != c_noCover;
}

// Second half of the soldier's update: decides whether danger and cover are still the same,
// whether he is hidden already, and how urgent the move is.
float BBTakeCoverInfantry::urgencyWithDanger(int32_t botIndex, const Information& self, const DangerSource& source,
                                             bool changed, uint32_t cover, const Vec3& coverPoint, float total,
                                             float weight)
{
    uint32_t& target = slot(m_targets, botIndex, c_noCover);
    // Without a cover the bot is reselectable on each update. The comparison has to precede the
    // assignment to target below.
    const bool reselect = changed || cover == c_noCover || cover != target;
    setReselectable(botIndex, reselect);
    target = cover;
    Vec3 danger;
    if (!source.getPosition(danger) || !(total > 0.0f))
        return dropBot(botIndex);
    // The sight test is made for object dangers only; for a remembered shot the soldier is taken
    // to be exposed.
    if (source.isObject()) {
        Information* enemy = AI::informationOf(source.handle);
        IAIEnvironment* environment = IAIEnvironment::getInstance();
        if (enemy != nullptr && environment != nullptr) {
            std::vector<kov2::world::IObject*> ignored;
            // Both bodies are left out of the test, or the line, which starts and ends inside
            // them, could be blocked by the very objects it connects.
            for (const Information* info : {static_cast<const Information*>(enemy), &self})
                if (AIObject* object = info->getAIObject(); object != nullptr && object->getObject() != nullptr)
                    ignored.push_back(object->getObject());
            const Vec3 eye = enemy->getPosition() + Vec3(0.0f, c_eyeHeight, 0.0f);
            const Vec3 body = self.getPosition() + Vec3(0.0f, c_bodyHeight, 0.0f);
            if (environment->isLineBlocked(eye, body, ignored, false, 0.0f, true)) {
                // Already hidden from it.
                setUrgency(botIndex, 0.0f);
                // The pattern is not withdrawn here, unlike in dropBot, so a plan that is already
                // running is not dropped by this.
                return 0.0f;
            }
        }
    }
    auto* pattern = dynamic_cast<BBPTakeCoverBase*>(getPattern());
    // With danger and cover unchanged the earlier urgency stands and the pattern's stored data is
    // left alone. An urgency of 0, as set for a hidden soldier, is not kept but worked out again.
    if (!reselect && pattern != nullptr && pattern->isInitiated(botIndex) && getUrgency(botIndex) > 0.0f)
        return getUrgency(botIndex);
    if (pattern != nullptr) {
        if (source.isObject())
            pattern->setDangerObject(botIndex, source.handle, coverPoint, cover);
        else
            pattern->setDangerPosition(botIndex, danger, coverPoint, cover);
    }
    // Limits the second curve's argument to between 0.02 and 1: a danger 50 away asks for 0.5, and
    // beyond 100 nothing changes any more.
    const float d = std::clamp(self.getPosition().distance(danger), 2.0f, 100.0f);
    const float urgency = AI::curveLookup(total) * AI::curveLookup(0.01f * d) *
                          (1.0f + coverRadio(ai::RMLocalTakeCover, botIndex)) * weight;
    setUrgency(botIndex, urgency);
    return urgency;
}

// Adds up three kinds of danger, namely shots, heard enemies and seen ones, and goes on even when
// no cover is found. The lists are not matched against each other, so an enemy both heard and seen
// counts in both.
float BBTakeCoverInfantry::computeUrgency(int32_t botIndex, bool full, float weight)
{
    Bot* bot = nullptr;
    float answer = 0.0f;
    Information* self = updatedSelf(botIndex, full, bot, answer);
    if (self == nullptr)
        return answer;
    const int32_t cls = AI::physicalClassOf(self);
    const Vec3 here = self->getPosition();
    const int32_t side = self->getOwnerSide();
    const float now = aiNow();
    DangerSectors sectors;
    auto sectorsOf = [&](const Vec3& at, int32_t& a, int32_t& b) {
        AI::infantryCoverSectors(at.x - here.x, at.z - here.z, a, b);
    };

    for (const FireRecord& record : fireRecordsOf(bot)) {
        const float w = recordDanger(record, cls, now);
        int32_t a = 0;
        int32_t b = 0;
        sectorsOf(record.shooterPosition, a, b);
        sectors.add(a, b, w, w, w, DangerSource::record(record));
        sectors.addTotal(w);
    }
    if (auto* main = dynamic_cast<BotMain*>(bot)) {
        for (const HearingRecord& record : main->getHeard()) {
            const uint32_t handle = record.handle;
            Information* heard = AI::informationOf(handle);
            if (heard == nullptr || heard->getOwnerSide() == side || heard->getPlugIn(IPIIndexUnit) == nullptr)
                continue;
            // The minimum of 2 keeps a neighbouring enemy from growing without bound in the
            // division below.
            const float d = std::max(2.0f, heard->getPosition().distance(here));
            const auto* physical = AI::objectPlugIn<AIObjectPhysical>(heard, PKPhysical);
            const float hitPoints = physical != nullptr ? physical->getHealthMargin() : 1.0f;
            const float reach = rangeFactor(d, weaponRangeOf(heard));
            if (!(reach > 0.0f))
                continue;
            // A heard enemy counts by its health margin and its strength over the distance, and
            // only its own strength is taken, not that of its secondaries.
            const float x = hitPoints * AI::unitStrengthOf(heard, cls) / d * reach;
            int32_t a = 0;
            int32_t b = 0;
            sectorsOf(heard->getPosition(), a, b);
            sectors.add(a, b, x, x, x, DangerSource::object(handle));
            sectors.addTotal(x);
        }
    }
    for (uint32_t handle : seenEnemiesOf(bot)) {
        Information* enemy = AI::informationOf(handle);
        if (enemy == nullptr || enemy->getOwnerSide() == side)
            continue;
        // Only units have to be occupied; a seen enemy object without a unit plug-in is let
        // through.
        if (enemy->getPlugIn(IPIIndexUnit) != nullptr && !isOccupied(handle, side))
            continue;
        const float d = std::max(2.0f, enemy->getPosition().distance(here));
        const float reach = rangeFactor(d, weaponRangeOf(enemy));
        if (!(reach > 0.0f))
            continue;
        const float s = reach * overOccupants(*enemy, side, [&](const Information& o) {
            const float threat = AI::unitStrengthOf(&o, cls);
            // Strength enters squared, so strong enemies stand out: at distance 12, strength 6
            // gives 3, while strength 3 gives only 0.75.
            return threat * threat / d;
        });
        int32_t a = 0;
        int32_t b = 0;
        sectorsOf(enemy->getPosition(), a, b);
        // The whole double weight goes to the first sector and none to the second, yet the single
        // value is offered to both. A seen enemy can thus become the source of its second sector
        // without helping that sector to be chosen.
        sectors.add(a, b, 2.0f * s, 0.0f, s, DangerSource::object(handle));
        sectors.addTotal(s);
    }

    const float total = sectors.getTotal();
    if (!(total > 0.0f))
        return dropBot(botIndex);
    // Only reported: findCover then finds nothing, and the soldier goes on with his own place.
    if (IAIPathfinding::getInstance() == nullptr)
        DebugMessage(kov2::DTDebug, c_coverSource, __LINE__) << "pathfinding";
    const DangerSource source = sectors.getSource(sectors.choose());
    DangerSource& kept = dangerOf(botIndex);
    // Compared before the slot is overwritten, since kept refers to the slot itself.
    const bool changed = source != kept;
    kept = source;
    Vec3 danger;
    if (!source.getPosition(danger))
        return dropBot(botIndex);
    uint32_t cover = c_noCover;
    // Preset to the soldier's own place, which remains when findCover sets none; the result of the
    // call needs no test because cover says the same.
    Vec3 coverPoint = here;
    findCover(bot, *self, danger, dangerVehicleOf(source), cover, coverPoint);
    return urgencyWithDanger(botIndex, *self, source, changed, cover, coverPoint, total, weight);
}

// ---- the soldier's pattern ----

namespace {

// The goal by a portal of the cover object: just inside the opening that
// faces away from the danger most, at its far side from the danger.
bool portalGoal(const Information& cover, const AIObjectCover& plugIn, const Vec3& danger, int32_t vehicle,
                IAIPathfinding& pathfinding, Vec3& goal)
{
    const int32_t portals = plugIn.getPortalMesh();
    if (portals <= 0 || plugIn.getTemplate() == nullptr || !plugIn.getTemplate()->hasPortals())
        return false;
    // The danger is taken into the object's own frame, where the portal positions and normals are
    // given, so the loop need not transform each portal. This inverse holds only for a transform
    // without scaling.
    Mat4 m = cover.getTransform();
    Mat4 inverse;
    inverse.setInverseOrthonormal(m);
    const Vec3 local = inverse.transformPoint(danger);
    int32_t chosen = 0;
    // Lies below any possible cosine, so the first portal that can be measured replaces it. A
    // portal whose normal points straight at the danger scores 1, one pointing straight away -1.
    // If none can be measured, portal 0 is used.
    float bestDot = -2.0f;
    for (int32_t i = 0; i < portals; ++i) {
        Vec3 toDanger = local - plugIn.getPortalPosition(i);
        if (toDanger.normalize() != 0)
            continue;
        const float along = kov2::dot(toDanger, plugIn.getPortalNormal(i));
        if (along > bestDot) {
            bestDot = along;
            chosen = i;
        }
    }
    const Vec3 c = m.transformPoint(plugIn.getPortalPosition(chosen));
    const Vec3 n = m.transformVector(plugIn.getPortalNormal(chosen));
    Vec2 inside;
    // The place has to lie within 2 behind the opening; without one the caller falls back on
    // goalBehind.
    if (!pathfinding.findValidOnLine(vehicle, flat(c), flat(c - n * 2.0f), inside))
        return false;
    // The normal turned by a quarter in the ground plane: (0, 0, 1) becomes (1, 0, 0). The sign of
    // the danger's offset along it selects which extent is used.
    const Vec3 side(n.z, 0.0f, -n.x);
    const float extent = kov2::dot(danger - c, side) > 0.0f ? plugIn.getPortalRightExtent(chosen)
                                                            : plugIn.getPortalLeftExtent(chosen);
    const Vec2 sidePoint(c.x + extent * 2.0f * n.z, c.z - extent * 2.0f * n.x);
    Vec2 end = inside;
    // Traced from the inner place and not from the opening, so the line begins on ground already
    // found valid. The end starts there too, so the goal is that place if the trace does not move
    // it.
    pathfinding.traceValidLine(vehicle, inside, sidePoint, &end);
    goal = Vec3(end.x, c.y, end.y);
    return true;
}

// Whether the danger has a line of fire to the soldier in a pose: the line
// from his eye in that pose to the danger (its standing eye when it is an
// object whose record lives, else the danger's position) is clear.
class DangerSeesPose final : public BAPCondition {
public:
    DangerSeesPose(int32_t pose, uint32_t dangerObject, const Vec3& danger)
        : m_pose(pose), m_dangerObject(dangerObject), m_danger(danger)
    {
    }
    // Looks up both positions each time it is tested, so the answer fits where soldier and enemy
    // are then and not where they were when the plan was built. Without a vehicle or an
    // environment it answers false, which poseAgainst takes as not seen.
    bool test(Bot* bot) override
    {
        const Information* self = AI::equipmentOf(bot);
        IAIEnvironment* environment = IAIEnvironment::getInstance();
        if (self == nullptr || environment == nullptr)
            return false;
        std::vector<kov2::world::IObject*> ignored;
        if (AIObject* own = self->getAIObject())
            ignored.push_back(own->getObject());
        Vec3 at = m_danger;
        // For a mere position the handle is all ones and serves as no object, which leaves the
        // stored danger as the end of the line.
        if (const Information* danger = AI::informationOf(m_dangerObject)) {
            at = AI::poseViewPoint(*danger, 1);
            if (AIObject* object = danger->getAIObject())
                ignored.push_back(object->getObject());
        }
        return !environment->isLineBlocked(AI::poseViewPoint(*self, m_pose), at, ignored, false, 0.75f, true);
    }
    int32_t getType() const override { return 100; }

private:
    int32_t m_pose;
    uint32_t m_dangerObject;
    Vec3 m_danger;
};

// The pose the danger sees least: lie when it can see the soldier standing
// and crouching, crouch when only standing, stand when not even then.
BAPStatement* poseAgainst(const BBPTakeCoverBase::Danger& d, const Vec3& danger, Bot* bot)
{
    auto lineOfFire = [&](int32_t stance) -> BAPCondition* {
        return AI::checkPointer(new DangerSeesPose(stance, d.isObject ? d.dangerObject : uint32_t(-1), danger));
    };
    auto pose = [&](int32_t p) -> BAPStatement* {
        return AI::checkPointer(new BAPASoldierPose(p, AI::checkPointer(new BAPConTrue), bot));
    };
    // Reached only when standing is seen: a line of fire to the crouching pose 2 leads to pose 3,
    // otherwise 2 is enough.
    BAPStatement* crouchedChoice = AI::checkPointer(new BAPFlowCIf(lineOfFire(2), pose(3), pose(2), bot, false));
    return AI::checkPointer(new BAPFlowCIf(lineOfFire(1), crouchedChoice, pose(1), bot, false));
}

} // namespace

// Builds five steps in a row: turn to the danger, release the controls, walk to the goal, take a
// pose, and watch while hidden. A running plan against nearly the same danger is kept instead.
BAPStatement* BBPTakeCoverInfantry::createPlan(Bot* bot)
{
    if (bot == nullptr)
        return nullptr;
    const int32_t index = bot->getBotNumber();
    if (!isInitiated(index)) {
        resetCoverDebugger(bot);
        dropPlanOf(bot, this);
        return nullptr;
    }
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    if (pathfinding == nullptr) {
        DebugMessage(kov2::DTDebug, c_coverSource, __LINE__) << "pathfinding";
        return nullptr;
    }
    if (bot->getBotType() != Bot::BotMain) {
        DebugMessage(kov2::DTAssert, c_coverSource, __LINE__, "false") << "Bot has not BotMain implementation";
        return nullptr;
    }
    if (BAPStatement* kept = keepOrDrop(bot))
        return kept;
    const Danger& d = getDanger(index);
    Information* self = AI::equipmentOf(bot);
    if (self == nullptr || self->getPlugIn(IPIIndexControlInfo) == nullptr || self->getPlugIn(IPIIndexMobile) == nullptr) {
        DebugMessage(kov2::DTDebug, c_coverSource, __LINE__) << (self == nullptr ? "No info" : "No mobile");
        return nullptr;
    }
    Information* cover = AI::informationOf(d.cover);
    const auto* plugIn = AI::objectPlugIn<AIObjectCover>(cover, PKCover);
    // A missing cover is allowed and means holding the cover point. An object that is there has to
    // have both plug-ins, and this is what permits plugIn to be dereferenced for portalGoal below.
    if (cover != nullptr && (cover->getPlugIn(IPIIndexPhysical) == nullptr || plugIn == nullptr)) {
        DebugMessage(kov2::DTDebug, c_coverSource, __LINE__) << "No physical plugin";
        return nullptr;
    }
    const Vec3 danger = dangerPositionOf(index);
    const int32_t vehicle = AI::vehicleNumberOf(self);
    // Without a cover object (or a portal with room behind it) the soldier
    // holds the cover point, which is its own place when no cover was found.
    Vec3 goal = d.coverPoint;
    if (cover != nullptr && !portalGoal(*cover, *plugIn, danger, vehicle, *pathfinding, goal))
        goal = goalBehind(d, cover, vehicle);
    const float speed = AI::maxSpeedOf(self);
    const uint64_t lookMask = AI::lookMaskOf(self);
    const Vec3 here = self->getPosition();

    auto* steps = AI::checkPointer(new BAPCombinerSerial(bot));
    if (steps == nullptr)
        return nullptr;
    // (a) Turn to the danger first.
    BAPALook* turning = lookAtDanger(d, danger, here, 12.5f * 3.14159265f / 180.0f, AI::checkPointer(new BAPConTrue),
                                     lookMask, bot);
    BAPStatement* turn = nullptr;
    // The look ends at once by its own condition, and the loop repeats it until the view is within
    // 12.5 degrees of a position, or 15 of an object, which may be moving. Condition and loop work
    // on the same look, so it is deleted here only if neither could be completed.
    if (turning != nullptr) {
        const float within = (d.isObject ? 15.0f : 12.5f) * 3.14159265f / 180.0f;
        auto* aligned = AI::checkPointer(new BAPCConLookDeviation(turning, within, true));
        auto* notAligned = aligned != nullptr ? AI::checkPointer(new BAPConNot(aligned)) : nullptr;
        if (notAligned != nullptr)
            turn = AI::checkPointer(new BAPFlowCWhile(notAligned, turning, bot));
        else
            delete turning;
    }
    // (b) Let go, (c) move, (d) take the pose, (e) keep watching while hidden.
    auto* reset = AI::checkPointer(new BAPAResetControls(true, false, true, bot));
    BAPAMoveToFinding* walk = moveToGoal(goal, speed, arrivalRadius(speed), AI::driveMaskOf(self), bot);
    // On the way the pose follows the danger the soldier is under.
    auto* choosing = AI::checkPointer(new BAPASoldierPose(1, 3, 5.0f, 2, 0.0f, AI::checkPointer(new BAPConTrue),
                                                          AI::checkPointer(new BAPConTrue), bot));
    BAPCombinerParallel* move = nullptr;
    if (walk != nullptr && choosing != nullptr)
        move = AI::checkPointer(new BAPCombinerParallel(std::list<BAPStatement*>{choosing, walk}, bot));
    // Without the group nobody owns the two parts, so they are freed here. With it they are the
    // group's, and the cleanup further down deletes only the group.
    if (move == nullptr) {
        delete walk;
        delete choosing;
    }
    BAPStatement* pose = poseAgainst(d, danger, bot);
    BAPCondition* seesIt = d.isObject
                               ? static_cast<BAPCondition*>(AI::checkPointer(new BAPConObjectLineOfFire(d.dangerObject)))
                               : AI::checkPointer(new BAPConLineOfFire(danger));
    // Watching goes on only while the danger has no line of fire; once it has, the loop and with
    // it the last step of the plan ends.
    auto* hidden = seesIt != nullptr ? AI::checkPointer(new BAPConNot(seesIt)) : nullptr;
    BAPALook* watching = lookAtDanger(d, danger, here, 0.01f, AI::checkPointer(new BAPConFalse), lookMask, bot);
    BAPStatement* watch = nullptr;
    if (hidden != nullptr && watching != nullptr) {
        watch = AI::checkPointer(new BAPFlowCWhile(hidden, watching, bot));
    } else {
        delete hidden;
        delete watching;
    }
    // All five steps are checked before the first is added, so at this point none belongs to steps
    // yet and each can be deleted without being freed twice. Deleting a null one does nothing.
    if (turn == nullptr || reset == nullptr || move == nullptr || pose == nullptr || watch == nullptr) {
        for (BAPStatement* s : {turn, static_cast<BAPStatement*>(reset), static_cast<BAPStatement*>(move), pose, watch})
            delete s;
        delete steps;
        return nullptr;
    }
    steps->add(turn);
    steps->add(reset);
    steps->add(move);
    steps->add(pose);
    steps->add(watch);
    // From here on the wrapper is responsible for the steps; if it cannot be made, wrapDanger
    // deletes them and null is returned.
    BAPStatement* plan = wrapDanger(d, danger, steps, bot);
    if (plan != nullptr)
        plan->setOwner(this);
    return plan;
}

namespace {

// Behaviours and patterns are registered separately and by name, so settings can pair them. The
// strings have to remain as they are even if a class is renamed.
const AI::InstallAtStart s_installTakeCover([] {
    AI::installBehaviourClass<BBTakeCover>("BBTakeCover");
    AI::installBehaviourClass<BBTakeCoverInfantry>("BBTakeCoverInfantry");
    AI::installPatternClass<BBPTakeCover>("BBPTakeCover");
    AI::installPatternClass<BBPTakeCoverInfantry>("BBPTakeCoverInfantry");
});

} // namespace

} // namespace tovi::tw
