/*
 * Turns a target and weapon chosen for a bot into the plan a soldier fights by, and decides on
 * later calls whether the running plan still serves. setTarget stores the choice; createPlan
 * checks the records, lets updateTactics follow, choose and start a tactic, and has buildPlan
 * assemble the nodes when the plan must change. Tactics and plan parameters stay in per-bot tables
 * between calls, which lets one tactic pass through several steps and plans. The shot counter
 * links the two sides: the running plan raises it, and followTactic reads it to see the burst
 * fired.
 */
#include "AIBotBehaviourPattern/BBPFire.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <new>
#include <utility>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotBehaviourManager.h"
#include "AI/BotMain.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPAim.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotBehaviourPattern/BBPIdleAndBailOut.h"
#include "AIBotBehaviourPattern/BehaviourFacts.h"
#include "AIBotBehaviourPattern/FireTargets.h"
#include "AIBotBehaviourPattern/PatternSupport.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/CheckPointer.h"
#include "AIUtils/InstallAtStart.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Random.h"
#include "Engine/World/IPortalManager.h"

namespace tovi::tw {

using kov2::Vec3;

namespace {

constexpr const char* c_firePatternSource = "AIBotBehaviourPattern\\BBPFireInfantery";
constexpr uint32_t c_noPatternTarget = uint32_t(-1);

template <class T>
T* made(T* node)
{
    return AI::checkPointer(node);
}

// Null when the record has no AI object or the object no such plug-in. createPlan tests for that
// once; startTactic, buildPlan and buildFirePart then use the result untested and check just its
// template.
const AIObjectControlInfo* patternControl(const Information& info)
{
    AIObject* object = info.getAIObject();
    return object != nullptr ? dynamic_cast<const AIObjectControlInfo*>(object->getPlugIn(PKControlInfo)) : nullptr;
}

const AITemplateMobile* mobileTemplate(const Information& info)
{
    AIObject* object = info.getAIObject();
    const auto* mobile = object != nullptr ? static_cast<const AIObjectMobile*>(object->getPlugIn(PKMobile)) : nullptr;
    return mobile != nullptr ? mobile->getTemplate() : nullptr;
}

// Height is left out because spots taken from path finding are stored with y at 0; a soldier on a
// hill would otherwise seem far from a spot it stands on.
float flatDistance(const Vec3& a, const Vec3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The C < burst test of the fire part.
class ShotsBelow final : public BAPCondition {
public:
    ShotsBelow(const BAPValueHolder<int32_t>* shots, int32_t limit) : m_shots(shots), m_limit(limit) {}
    bool test(Bot*) override { return m_shots->value < m_limit; }
    int32_t getType() const override { return 100; }

private:
    // Borrowed: buildFirePart puts the shared holder in the bot's owned list, so the counter stays
    // alive for the plan even when the tactic has moved on to a new one.
    const BAPValueHolder<int32_t>* m_shots;
    int32_t m_limit;
};

// C := C + 1 once a round has left.
class CountShot final : public BAPExpression {
public:
    explicit CountShot(BAPValueHolder<int32_t>* shots) : m_shots(shots) {}
    void evaluate() override { ++m_shots->value; }

private:
    BAPValueHolder<int32_t>* m_shots;
};

using pattern::slotsOf;

// The objects a line test from the soldier to its target passes through.
std::vector<kov2::world::IObject*> ignoredObjects(const Information& soldier, const Information& target)
{
    std::vector<kov2::world::IObject*> ignored;
    for (const Information* info : {&soldier, &target})
        if (AIObject* object = info->getAIObject())
            ignored.push_back(object->getObject());
    return ignored;
}

// The soldier's eye in each pose, index pose - 1.
std::array<Vec3, 3> poseViewPoints(const Information& soldier)
{
    return {AI::poseViewPoint(soldier, 1), AI::poseViewPoint(soldier, 2), AI::poseViewPoint(soldier, 3)};
}

// A magazine count of exactly 1 switches off the reload steps of the plan: the one before the
// fight, the clearing of the reload input during the shot, and the pause on an empty magazine.
bool reloads(const WeaponFireArm& weapon) { return weapon.getMagazineCount() != 1; }

const AI::InstallAtStart s_installFirePatterns([] {
    AI::installPatternClass<BBPFireInfantery>("BBPFireInfantery");
});

} // namespace

namespace {

// Kinds 3 and 6 need the target's building: its portal of least cost for the
// weapon becomes the tactic's; false (the tactic dropped) without one.
bool choosePortalOf(BBPFireInfantery::Tactics& tactics, const BBPFireInfantery::Building& building, bool inBuilding,
                    const Vec3& own, const Vec3& target, const WeaponTemplate& weapon)
{
    if (!inBuilding) {
        kov2::DebugMessage(kov2::DTError, c_firePatternSource, __LINE__, "sector && sectorCover");
        tactics.kind = BBPFireInfantery::None;
        tactics.step = BBPFireInfantery::Start;
        return false;
    }
    const int32_t portal =
        BBPFireInfantery::choosePortal(building.portals, own, target, weapon.m_minRange, weapon.m_maxRange);
    if (portal < 0)
        return false;
    const BBPFireInfantery::Portal& chosen = building.portals[size_t(portal)];
    tactics.building = building.handle;
    tactics.portal = portal;
    tactics.portalCentre = chosen.centre;
    // Points against the portal's normal, from the side the soldier fires from through the
    // opening, and is flattened to compare with level directions. A normal of (0, 0.6, 0.8) gives
    // (0, 0, -0.8), then (0, 0, -1) after scaling.
    tactics.direction = Vec3(-chosen.normal.x, 0.0f, -chosen.normal.z);
    tactics.direction.normalize();
    return true;
}

} // namespace

// ---- base ----

uint32_t BBPFireBase::getTarget(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_targets.size() ? m_targets[size_t(bot)] : c_noPatternTarget;
}

int32_t BBPFireBase::getWeapon(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_weapons.size() ? m_weapons[size_t(bot)] : -1;
}

void BBPFireBase::store(int32_t bot, uint32_t target, int32_t weapon)
{
    if (m_targets.size() <= size_t(bot)) {
        m_targets.resize(size_t(bot) + 1, c_noPatternTarget);
        m_weapons.resize(size_t(bot) + 1, -1);
    }
    m_targets[size_t(bot)] = target;
    m_weapons[size_t(bot)] = weapon;
}

// ---- infantry: tactics ----

float BBPFireInfantery::tacticChance(int32_t kind, const Situation& s, const Tactics& tactics)
{
    // Answers with a chance to be compared with a random number, or -1 for a kind that may not
    // start now. The difference matters to chooseTactic: a kind at 0 loses its draw but can still
    // be the fallback, while one at -1 is passed over.
    const int32_t current = tactics.kind;
    auto count = [&](int32_t k) { return int32_t(std::count(tactics.history.begin(), tactics.history.end(), k)); };
    // This range test and the one in fireKind rest on the numeric order of the kinds, so a kind
    // added or renumbered inside those ranges changes which tactics count as moves or as fire with
    // the second weapon.
    const bool moving = current >= SearchLastPosition && current <= MoveFromBuilding;
    auto fireKind = [](int32_t k) { return k >= FireSecondary && k <= CloseIn; };
    // Secondary fire starts only from rest (or a move) and not right after another such tactic.
    int32_t recent = 0;
    for (int32_t k : tactics.history)
        recent += fireKind(k) ? 1 : 0;
    // With a first weapon at hand the history may hold at most one second-weapon tactic, and not
    // as its latest entry: one followed by another kind passes, two do not. Without a first weapon
    // the history does not hold the soldier back.
    const bool fresh = (current == None || (moving && s.mobile)) &&
                       (!s.primary || (recent <= 1 && (tactics.history.empty() || !fireKind(tactics.history.back()))));
    switch (kind) {
    case FireHere: {
        if (!s.primary || current == FireHere)
            return -1.0f;
        const int32_t n = count(FireHere);
        // The history holds up to eight entries, so even eight repeats give 1 / 0.8 = 1.25, which
        // wins the draw. For a soldier on the move the cut by 0.2 brings that case to 0.25.
        float p = n < 1 ? 1.0f : 1.0f / (0.1f * float(n));
        if (moving && s.mobile)
            p *= 0.2f;
        if (fireKind(current) && tactics.step == Firing)
            p = 0.0f;
        return p;
    }
    case FireSecondary:
        if (!s.secondary || s.coolDown || !fresh)
            return -1.0f;
        return s.targetVisible || s.secondaryPathClear ? 0.5f : 0.05f;
    case FirePortal:
        if (!s.secondary || s.coolDown || !s.building || !fresh)
            return -1.0f;
        // More portals make this tactic likelier: none gives 0, one gives 1 - 1/3 = 0.67, two give
        // 1 - 1/9 = 0.89.
        return 1.0f - 1.0f / (2.0f * float(s.portals * s.portals) + 1.0f);
    case CloseIn:
        if (!s.secondary || s.coolDown || !fresh || !(s.targetVisible || s.closeInPathClear))
            return -1.0f;
        return 0.5f;
    case SearchLastPosition:
        if (!s.mobile || s.inView || current != None || !(s.rememberedDistance > 1.0f))
            return -1.0f;
        return count(SearchLastPosition) > 0 ? 0.3f / float(count(SearchLastPosition)) : 0.3f;
    case MoveToPortal:
        if (!s.mobile || !s.building || current != None)
            return -1.0f;
        return count(MoveToPortal) > 0 ? 0.4f / float(count(MoveToPortal)) : 0.4f;
    case MoveFromBuilding: {
        if (!s.mobile || !s.building || current != None)
            return -1.0f;
        const float p = 1.0f - 1.0f / (s.coverValue * s.coverValue + 1.0f);
        return count(MoveFromBuilding) > 0 ? p / float(count(MoveFromBuilding)) : p;
    }
    default:
        return -1.0f;
    }
}

int32_t BBPFireInfantery::chooseTactic(const Situation& situation, const Tactics& tactics, kov2::Random& random)
{
    // The kinds are tried in a fixed order and each that may start gets its own draw, so a later
    // kind wins less often than its chance says: after one at 0.5, a chance of 0.3 comes to 0.5 *
    // 0.3 = 0.15. When no draw wins, the running tactic goes on; the fallback, the first kind that
    // may start, serves a soldier with no tactic. None comes back when nothing may start and
    // nothing runs.
    int32_t fallback = None;
    for (int32_t kind : c_tacticOrder) {
        const float chance = tacticChance(kind, situation, tactics);
        if (chance < 0.0f)
            continue;
        if (fallback == None)
            fallback = kind;
        if (random.nextFloat() < chance)
            return kind;
    }
    return tactics.kind != None ? tactics.kind : fallback;
}

bool BBPFireInfantery::resetIfStale(Tactics& tactics, uint32_t previousTarget, uint32_t target, float now)
{
    // A change of target is seen against the target of the plan stored last, and a gap of over 5
    // seconds between updates counts as a new fight. updateTactics renews lastPlanTime whenever it
    // gets as far as choosing a tactic, so a tactic that is followed regularly is not reset.
    if (previousTarget == target && now - tactics.lastPlanTime <= 5.0f)
        return false;
    tactics.kind = None;
    tactics.step = Start;
    tactics.building = uint32_t(-1);
    tactics.portal = -1;
    tactics.coolDownStart = 0.0f;
    tactics.history.clear();
    return true;
}

void BBPFireInfantery::remember(Tactics& tactics, int32_t kind)
{
    // The oldest entries fall off beyond eight, so a tactic used long ago slowly regains its
    // chance.
    tactics.history.push_back(kind);
    while (tactics.history.size() > 8)
        tactics.history.pop_front();
}

int32_t BBPFireInfantery::choosePortal(const std::vector<Portal>& portals, const Vec3& bot, const Vec3& target,
                                       float minRange, float maxRange)
{
    const float h = 0.5f * (minRange + maxRange);
    int32_t best = -1;
    float bestCost = 0.0f;
    for (size_t k = 0; k < portals.size(); ++k) {
        const Portal& p = portals[k];
        // Narrow portals near the bot's side, facing the target, cost least.
        const float cost = p.right + p.left + 0.3f * (bot - (p.centre + p.normal * h)).length() +
                           ((p.centre - p.normal * 5.0f) - target).length();
        // An equal cost keeps the earlier portal; no portals at all leave -1. A portal 2 wide in
        // total, with the bot 10 from its ideal spot and the target 8 from the point 5 behind the
        // opening, costs 2 + 3 + 8 = 13.
        if (best < 0 || cost < bestCost) {
            best = int32_t(k);
            bestCost = cost;
        }
    }
    return best;
}

bool BBPFireInfantery::firingPosition(const Portal& portal, float minRange, float maxRange, int32_t vehicle,
                                      Vec3& position)
{
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    if (pathfinding == nullptr)
        return false;
    // The line is handed over from the weapon's least range outwards along the portal's normal.
    // The flat vectors hold x and z, so found.y goes back into z and the height is left at 0.
    const Vec3 near = portal.centre + portal.normal * minRange;
    const Vec3 far = portal.centre + portal.normal * maxRange;
    kov2::Vec2 found;
    if (!pathfinding->findValidOnLine(vehicle, kov2::Vec2(near.x, near.z), kov2::Vec2(far.x, far.z), found))
        return false;
    position = Vec3(found.x, 0.0f, found.y);
    return true;
}

int32_t BBPFireInfantery::choosePose(const std::array<Vec3, 3>& viewPoints, const Vec3& aimPoint,
                                     const std::vector<kov2::world::IObject*>& ignored)
{
    // Pose 3 is tried first and pose 1 last, so the highest number with a clear line wins. 0 means
    // that no pose sees the aim point, or that there is no environment to ask, and the caller then
    // sets no stance.
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    if (environment == nullptr)
        return 0;
    for (int32_t pose = 3; pose >= 1; --pose)
        if (!environment->isLineBlocked(viewPoints[size_t(pose - 1)], aimPoint, ignored, false, 0.75f, true))
            return pose;
    return 0;
}

bool BBPFireInfantery::backOffPosition(const Vec3& bot, const Vec3& target, float radius, int32_t vehicle,
                                       Vec3& position)
{
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    if (pathfinding == nullptr)
        return false;
    kov2::Vec2 away(bot.x - target.x, bot.z - target.z);
    const float length = std::sqrt(away.x * away.x + away.y * away.y);
    // A soldier within about 0.32 of the target has no usable way back, and at zero length the
    // division would fail; the search then starts from the x direction.
    away = length * length < 0.1f ? kov2::Vec2(1.0f, 0.0f) : kov2::Vec2(away.x / length, away.y / length);
    const kov2::Vec2 from(bot.x, bot.z);
    bool found = false;
    float farthest = 0.0f;
    // 0, +15, -15, +30, -30 ... up to 90 degrees off the way back.
    for (int32_t i = 0; i <= 12; ++i) {
        const float angle = float((i + 1) / 2) * (i % 2 == 1 ? 1.0f : -1.0f) * 15.0f * kov2::c_pi / 180.0f;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const kov2::Vec2 candidate(from.x + radius * (away.x * c - away.y * s),
                                   from.y + radius * (away.x * s + away.y * c));
        kov2::Vec2 valid;
        if (!pathfinding->findValidOnLine(vehicle, candidate, from, valid))
            continue;
        const float dx = valid.x - target.x;
        const float dz = valid.y - target.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (!found || d > farthest) {
            found = true;
            farthest = d;
            position = Vec3(valid.x, 0.0f, valid.y);
        }
        // Distance is measured from the target, so a free way straight back is taken at once: with
        // a radius of 25 and the soldier 3 from the target the first try gives 28, above 24, and
        // the search stops. Otherwise the farthest of the thirteen tries is kept.
        if (d > radius - 1.0f)
            break;
    }
    return found;
}

// Walks from the target's game object to the sector it is in, then to the AI object of that sector
// and its cover plug-in; a gap anywhere along the way means the target is in no usable building.
// The output is changed only on success, and a building without portals is still a success with an
// empty list.
bool BBPFireInfantery::buildingOf(const Information& target, int32_t side, Building& building) const
{
    AIObject* object = target.getAIObject();
    kov2::world::IObject* game = object != nullptr ? object->getObject() : nullptr;
    auto* passing = game != nullptr ? static_cast<kov2::world::IPortalPassingComponent*>(game->getComponent(
                                          kov2::world::c_iidPortalPassingComponent,
                                          kov2::world::c_iidPortalPassingComponent))
                                    : nullptr;
    kov2::world::IObject* sector = passing != nullptr ? passing->getCurrentSector() : nullptr;
    AIObject* house = sector != nullptr ? AI::aiObjectOf(sector) : nullptr;
    const auto* cover = house != nullptr ? static_cast<const AIObjectCover*>(house->getPlugIn(PKCover)) : nullptr;
    if (cover == nullptr || cover->getTemplate() == nullptr)
        return false;
    building = Building{};
    building.handle = house->getInformation(side);
    building.coverValue = cover->getTemplate()->m_coverValue;
    const int32_t count = cover->getTemplate()->hasPortals() ? cover->getPortalMesh() : 0;
    const kov2::Mat4 m = house->getTransform();
    for (int32_t k = 0; k < count; ++k) {
        Portal portal;
        portal.centre = m.transformPoint(cover->getPortalPosition(k));
        portal.normal = m.transformVector(cover->getPortalNormal(k));
        portal.right = cover->getPortalRightExtent(k);
        portal.left = cover->getPortalLeftExtent(k);
        building.portals.push_back(portal);
    }
    return true;
}

// Brings the four per-bot tables to the bot's index before createPlan takes references into them;
// createPlan grows none of them afterwards, which keeps those references valid. The index must not
// be negative.
void BBPFireInfantery::ensure(int32_t bot)
{
    if (m_tactics.size() <= size_t(bot)) {
        m_tactics.resize(size_t(bot) + 1);
        m_planParameters.resize(size_t(bot) + 1);
    }
    if (m_targets.size() <= size_t(bot)) {
        m_targets.resize(size_t(bot) + 1, c_noPatternTarget);
        m_weapons.resize(size_t(bot) + 1, -1);
    }
}

const BBPFireInfantery::Tactics* BBPFireInfantery::getTactics(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_tactics.size() ? &m_tactics[size_t(bot)] : nullptr;
}

const BBPFireInfantery::PlanParameters* BBPFireInfantery::getParameters(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_planParameters.size() ? &m_planParameters[size_t(bot)] : nullptr;
}

uint32_t BBPFireInfantery::equipmentOf(const BotMain& bot) const { return bot.getCurrentEquipment(); }

int32_t BBPFireInfantery::chooseKind(const Situation& situation, const Tactics& tactics) const
{
    return chooseTactic(situation, tactics, kov2::sharedRandom);
}

void BBPFireInfantery::setTarget(int32_t bot, uint32_t target, int32_t weapon, int32_t, int32_t)
{
    if (bot < 0)
        return;
    ensure(bot);
    store(bot, target, weapon);
    // A bot that is already under way keeps its tactic when a target is set again; updateTactics
    // notices a different target through the stored parameters. For a fresh start the stored
    // target is wiped as well, so that the next update resets the tactic and an old plan does not
    // count as built for the same parameters.
    if (!isInitiated(bot)) {
        Tactics& tactics = m_tactics[size_t(bot)];
        tactics.kind = None;
        tactics.step = Start;
        tactics.coolDownStart = 0.0f;
        tactics.coolDownLength = 10.0f;
        m_planParameters[size_t(bot)].target = c_noPatternTarget;
    }
    initiate(bot);
}

void BBPFireInfantery::dropPlan(BotMain& bot)
{
    clearPlanState(bot);
    // The bot's pointer is cleared after the plan is destroyed, so it is not left on a dead plan.
    // Without a plan the call still clears the plan state.
    if (BAPStatement* plan = bot.getPlan())
        plan->destroy(this);
    bot.setPlan(nullptr);
}

BAPStatement* BBPFireInfantery::createPlan(Bot* rawBot)
{
    if (!preparePlan(*this, rawBot))
        return nullptr;
    auto& bot = static_cast<BotMain&>(*rawBot);
    const int32_t index = bot.getBotNumber();
    ensure(index);
    Information* soldier = pattern::targetRecordOf(equipmentOf(bot));
    if (soldier == nullptr) {
        kov2::DebugMessage(kov2::DTError, c_firePatternSource, __LINE__, "botEquipment") << "No equipment available";
        withdraw(index);
        return bot.getPlan();
    }
    Information* target = pattern::targetRecordOf(m_targets[size_t(index)]);
    SightRecord sighting;
    // These tests cover what the later steps take for granted: updateTactics dereferences the
    // armament, startTactic the control plug-in, and both use the sighting. On failure the pattern
    // withdraws and leaves the bot's present plan standing, unlike a failed tactic below, which
    // drops it.
    if (AI::armamentOf(soldier) == nullptr || soldier->getPlugIn(IPIIndexPhysical) == nullptr ||
        patternControl(*soldier) == nullptr || target == nullptr || target->getPlugIn(IPIIndexPhysical) == nullptr ||
        !bot.getSighting(m_targets[size_t(index)], sighting)) {
        withdraw(index);
        return bot.getPlan();
    }
    PlanParameters parameters;
    if (!updateTactics(bot, index, *soldier, *target, parameters)) {
        dropPlan(bot);
        return nullptr;
    }
    // The running plan is kept while it was built for the same parameters
    // and the bot is still away from where it was to go.
    PlanParameters& stored = m_planParameters[size_t(index)];
    BAPStatement* current = bot.getPlan();
    // The limits are squared, so a point may drift 0.5 before the plan is rebuilt. A burst that
    // changes from 3 to 4 rounds does not count as a difference, but one that changes from 0 does,
    // because a plan built for 0 has no fire part.
    const bool same =
        stored.target == parameters.target && stored.weapon == parameters.weapon &&
        (stored.burst != 0 || parameters.burst == 0) && stored.moveAndFire == parameters.moveAndFire &&
        stored.aimAtPoint == parameters.aimAtPoint &&
        (!stored.aimAtPoint || (stored.aimPoint - parameters.aimPoint).lengthSquared() <= 0.25f) &&
        stored.moveToPosition == parameters.moveToPosition &&
        (!stored.moveToPosition || (stored.position - parameters.position).lengthSquared() <= 0.25f) &&
        stored.wrapper == parameters.wrapper;
    if (current != nullptr && bot.isPlanValid() && current->getCreatorId() == int32_t(getBehaviourId()) && same) {
        AIObjectArmament* armament = AI::armamentOf(soldier);
        const WeaponFireArm* weapon = armament->getWeapon(parameters.weapon);
        if (weapon == nullptr || weapon->getTemplate() == nullptr)
            return current;
        const Vec3 wanted = parameters.moveToPosition ? parameters.position : soldier->getPosition();
        if ((stored.position - wanted).lengthSquared() >= 1.55f * weapon->getTemplate()->m_minRange + 1.0f)
            return current;
    }
    // A spot the pathfinding refuses gives way to the first one it takes on the way back to the bot.
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    if (parameters.moveToPosition && pathfinding != nullptr) {
        const int32_t vehicle = AI::vehicleNumberOf(soldier);
        const kov2::Vec2 spot(parameters.position.x, parameters.position.z);
        const Vec3 own = soldier->getPosition();
        kov2::Vec2 found;
        if (!pathfinding->isValidPosition(vehicle, spot) &&
            pathfinding->findValidOnLine(vehicle, spot, kov2::Vec2(own.x, own.z), found))
            parameters.position = Vec3(found.x, 0.0f, found.y);
    }
    stored = parameters;
    return buildPlan(bot, index, *soldier, parameters);
}

// What one tactics update reads of the soldier, the target and the plan
// built last.
struct BBPFireInfantery::TacticsRead {
    // Lives for one update and is passed as const, yet tactics and armament refer to live objects:
    // followTactic and startTactic write the tactic through it.
    Tactics& tactics;
    const PlanParameters& stored;
    const Information& soldier;
    const Information& target;
    AIObjectArmament& armament;
    uint32_t targetHandle;
    float now;
    Vec3 own;
    float distance;
    // The distance to where the bot last saw the target.
    float remembered;
    SightRecord sighting;
    // May be null when the sight memory has no entry; followTactic then treats the target as seen
    // lately.
    const SightEntry* entry;
    // The weapons for the target, first and second choice; -1 for none.
    int32_t first;
    int32_t second;
    // The target's aim point is not hidden from the soldier.
    bool inView;
    Building building;
    bool inBuilding;
};

bool BBPFireInfantery::updateTactics(BotMain& bot, int32_t index, const Information& soldier,
                                     const Information& target, PlanParameters& parameters)
{
    Tactics& tactics = m_tactics[size_t(index)];
    const PlanParameters& stored = m_planParameters[size_t(index)];
    const float now = AI::aiTimeNow();
    const uint32_t targetHandle = m_targets[size_t(index)];
    const Vec3 own = soldier.getPosition();
    const float distance = (target.getPosition() - own).length();
    SightRecord sighting;
    bot.getSighting(targetHandle, sighting);
    const SightEntry* entry = bot.getSightMemory().find(targetHandle);
    const float remembered = entry != nullptr ? (entry->worldPosition - own).length() : distance;

    AIObjectArmament* armament = AI::armamentOf(&soldier);
    std::vector<WeaponSlot> slots = slotsOf(*armament);
    // An empty magazine with more to come is no reason to give the target up: the plan reloads.
    for (size_t j = 0; j < slots.size(); ++j)
        if (const WeaponFireArm* weapon = armament->getWeapon(int32_t(j)))
            slots[j].rounds = AI::roundsForFight(*weapon);
    const auto type = ai::CombatStrengthType(AI::combatStrengthType(target));
    const int32_t first = AI::chooseWeapon(slots, m_weapons[size_t(index)], distance, type, false, false);
    // The chosen slot is emptied before the second call, so the second choice falls on another
    // weapon; the two together decide which tactics may start.
    if (first >= 0)
        slots[size_t(first)] = WeaponSlot{};
    const int32_t second = AI::chooseWeapon(slots, -1, distance, type, false, false);
    if (first < 0 && second < 0) {
        // No weapon of the soldier can engage it: the fire behaviours leave it while the counter is negative.
        if (SightEntry* record = bot.getSightMemory().find(targetHandle))
            record->record.fireCounter = -100;
        return false;
    }
    // The sight memory alone is not enough: the line to the aim point must be free now as well.
    // The aim point is kept in the target's space and is brought into the world with the target's
    // transform.
    bool inView = !sighting.outOfSight;
    if (inView)
        if (IAIEnvironment* environment = IAIEnvironment::getInstance()) {
            std::vector<kov2::world::IObject*> ignored;
            for (const Information* info : {&soldier, &target})
                if (AIObject* object = info->getAIObject())
                    ignored.push_back(object->getObject());
            const Vec3 aimPoint = target.getTransform().transformPoint(sighting.aimPoint);
            inView = !environment->isLineBlocked(own, aimPoint, ignored, false, 0.75f, true);
        }

    Building building;
    const bool inBuilding = buildingOf(target, bot.getTeam(), building);

    // Comes before the tactic is followed, so that progress against an old target is not judged
    // against a new one.
    resetIfStale(tactics, stored.target, targetHandle, now);
    // The members are filled by position, so this list must follow the order of their declaration
    // in TacticsRead; several neighbours share a type and a swap would compile unnoticed.
    const TacticsRead read{tactics,  stored, soldier, target, *armament, targetHandle, now,
                           own,      distance, remembered, sighting, entry, first, second,
                           inView,   std::move(building), inBuilding};
    // Must run before the choice: it sets a finished tactic to None, and several kinds can start
    // only from None.
    bool restart = followTactic(read);
    const Situation situation = situationOf(read);
    const int32_t chosen = chooseKind(situation, tactics);
    if (chosen != tactics.kind) {
        tactics.kind = chosen;
        tactics.step = Start;
        restart = true;
    }
    tactics.lastPlanTime = now;
    if (!restart) {
        parameters = stored;
        return parameters.weapon >= 0 || parameters.burst == 0;
    }
    return startTactic(read, situation.mobile, parameters);
}

// The progress of the running tactic: the burst fired, the target out of
// reach, or the place reached; true when the tactic starts (again). A tactic
// at its start runs its start again.
bool BBPFireInfantery::followTactic(const TacticsRead& read)
{
    Tactics& tactics = read.tactics;
    const PlanParameters& stored = read.stored;
    const Information& soldier = read.soldier;
    const SightEntry* entry = read.entry;
    const float now = read.now;
    const float distance = read.distance;
    const bool inView = read.inView;
    const Vec3 own = read.own;
    bool restart = tactics.kind == None || tactics.step == Start;
    if (tactics.kind != None) {
        const WeaponFireArm* weapon = read.armament.getWeapon(stored.weapon);
        const WeaponTemplate* data = weapon != nullptr ? weapon->getTemplate() : nullptr;
        const bool mobile = soldier.getPlugIn(IPIIndexMobile) != nullptr;
        // The flat way still to go to the stored spot, not the way covered; 0 when the plan has no
        // spot.
        const float moved = stored.moveToPosition ? flatDistance(own, stored.position) : 0.0f;
        bool ended = false;
        bool done = false;
        if (tactics.step == Firing) {
            const int32_t shots = tactics.shots != nullptr ? tactics.shots->value : 0;
            bool inReach = data != nullptr;
            // The time allowed out of sight is drawn anew at each update, so the longer the target
            // is hidden the likelier the end: after 12 seconds the draw must reach 7 / 15, about
            // 0.47, for the fire to go on. A mobile soldier may be nearer than the least range,
            // because startTactic then backs it off.
            if (inReach && tactics.kind == FireHere) {
                // Fire on at a target lost from view only for a while (5 to 20 s).
                const bool lately = inView || entry == nullptr || !entry->record.outOfSight ||
                                    now - entry->outOfSightTime <= 5.0f + 15.0f * kov2::sharedRandom.nextFloat();
                inReach = (mobile || distance > data->m_minRange) && distance < data->m_maxRange && lately;
            } else if (inReach && tactics.kind == FireSecondary) {
                inReach = mobile || (data->m_minRange < distance && distance < data->m_maxRange);
            }
            // A burst of -1 means firing until the magazine is empty; otherwise the shared counter
            // decides. The weapon may be used here because inReach is false without its template.
            if (!inReach)
                ended = true;
            else if (stored.burst == -1 ? AI::countedRounds(weapon->getRounds()) <= 0 : shots >= stored.burst)
                done = true;
        } else if (tactics.step == BackingOff && tactics.kind == FireHere && mobile) {
            if (data == nullptr || (stored.move && distance > data->m_minRange + 1.0f))
                restart = true;
            else if (!stored.move)
                ended = true;
        } else if (tactics.step == Moving) {
            if (tactics.kind == SearchLastPosition)
                done = moved < (inView ? 1.0f : 2.0f) * stored.arrivalRadius;
            else if (tactics.kind == MoveToPortal || tactics.kind == MoveFromBuilding)
                done = moved < stored.arrivalRadius;
            else if (tactics.kind == CloseIn && mobile && moved < stored.arrivalRadius)
                restart = true;
            else if (tactics.kind == FirePortal && mobile) {
                // On the way while short of the spot, or not yet facing into the portal.
                Vec3 into = tactics.portalCentre - own;
                into.y = 0.0f;
                if (into.normalize() != 0)
                    into = Vec3(0.0f, 0.0f, 0.0f);
                // True while the soldier is badly placed. It is well placed when the portal lies
                // within about 20 degrees of the tactic's direction (a cosine above 0.94), the
                // target is beyond the least range and nearer than the spot is to the portal;
                // firing can then start before the spot is reached. On the portal itself the zero
                // vector gives 0, which counts as badly placed.
                const bool aside = kov2::dot(into, tactics.direction) <= 0.94f ||
                                   (data != nullptr && distance <= data->m_minRange) ||
                                   distance >= (stored.position - tactics.portalCentre).length();
                if (data == nullptr || !(moved >= stored.arrivalRadius && aside))
                    restart = true;
            }
        }
        // A tactic broken off is not remembered, so its later chances do not shrink. With the kind
        // at None, updateTactics chooses the next tactic in the same call.
        if (ended || done) {
            if (done)
                remember(tactics, tactics.kind);
            tactics.kind = None;
            tactics.step = Start;
            restart = true;
        }
    }
    return restart;
}

// What the tactic choice looks at.
BBPFireInfantery::Situation BBPFireInfantery::situationOf(const TacticsRead& read)
{
    const Tactics& tactics = read.tactics;
    const Information& soldier = read.soldier;
    const Information& target = read.target;
    const Vec3 own = read.own;
    const int32_t second = read.second;
    Situation situation;
    situation.primary = read.first >= 0;
    situation.secondary = second >= 0;
    situation.mobile = soldier.getPlugIn(IPIIndexMobile) != nullptr;
    situation.inView = read.inView;
    situation.targetVisible = read.inView;
    situation.rememberedDistance = read.remembered;
    situation.coolDown = read.now - tactics.coolDownStart < tactics.coolDownLength;
    // Whether the second weapon's shot would clear what lies between, asked
    // only while a tactic of the second weapon may start.
    const bool secondaryMayStart = second >= 0 && !situation.coolDown &&
                                   (tactics.kind == None || (tactics.kind >= SearchLastPosition && situation.mobile));
    if (IAIEnvironment* environment = IAIEnvironment::getInstance(); environment != nullptr && secondaryMayStart) {
        const WeaponFireArm* weapon = read.armament.getWeapon(second);
        kov2::world::IObject* fireArm = weapon != nullptr ? weapon->getFireArm() : nullptr;
        Vec3 muzzle = own;
        if (fireArm != nullptr && !weapon->getMuzzlePosition(muzzle))
            muzzle = own;
        const std::vector<kov2::world::IObject*> ignored = ignoredObjects(soldier, target);
        Vec3 towards = target.getPosition() - own;
        if (towards.normalize() != 0)
            towards = Vec3(1.0f, 0.0f, 0.0f);
        situation.secondaryPathClear =
            fireArm != nullptr && environment->isBallisticPathClear(fireArm, muzzle, target.getPosition(), ignored);
        situation.closeInPathClear =
            fireArm != nullptr &&
            environment->isBallisticPathClear(fireArm, muzzle, target.getPosition() - towards * 5.0f, ignored);
    }
    situation.building = read.inBuilding;
    situation.portals = int32_t(read.building.portals.size());
    situation.coverValue = read.building.coverValue;
    return situation;
}

// The parameters of the tactic's start, or of its next phase; false: no plan now.
bool BBPFireInfantery::startTactic(const TacticsRead& read, bool mobile, PlanParameters& parameters)
{
    Tactics& tactics = read.tactics;
    const PlanParameters& stored = read.stored;
    const Information& soldier = read.soldier;
    const Information& target = read.target;
    AIObjectArmament* armament = &read.armament;
    const float now = read.now;
    const float distance = read.distance;
    const Vec3 own = read.own;
    const int32_t first = read.first;
    const int32_t second = read.second;
    const Building& building = read.building;
    const bool inBuilding = read.inBuilding;
    // Read before the switch changes the step: it tells the cases whether the tactic begins or
    // comes back from Moving or BackingOff.
    const int32_t from = tactics.step;
    parameters = PlanParameters{};
    parameters.target = read.targetHandle;
    const AITemplateControlInfo* control = patternControl(soldier)->getTemplate();
    // True when the low eight aim bits and the drive bits do not overlap, so the soldier can walk
    // and aim at once: aim 0x0c with drive 0x03 gives 0, with drive 0x06 the bit 0x04 is shared.
    const bool moveAndAim =
        control != nullptr && ((control->getAimControls() & 0xff) & control->getDriveControls()) == 0;
    tactics.startPosition = target.getPosition();
    auto startFire = [&](int32_t weapon, int32_t burst) {
        parameters.weapon = weapon;
        parameters.burst = burst;
        tactics.step = Firing;
        // A new holder instead of a reset one, because the old plan may still run and its
        // CountShot still points at the old holder.
        tactics.shots = std::make_shared<BAPValueHolder<int32_t>>();
        tactics.fireStart = now;
    };
    const float r = kov2::sharedRandom.nextFloat();
    switch (tactics.kind) {
    case FireHere: {
        const WeaponFireArm* weapon = armament->getWeapon(first);
        // One draw sets the length, cut to a whole number: with r = 0.5 a weapon with m_burst
        // fires int(5.5) = 5 rounds, another int(3.5) = 3. The latter lies between 2 and 4 for a
        // draw below 1.
        const bool burst = weapon != nullptr && weapon->getTemplate() != nullptr && weapon->getTemplate()->m_burst;
        // The templates carry no burst length: bursts of up to 10.
        startFire(first, burst ? int32_t(1.0f + r * 9.0f) : int32_t(2.0f + 3.0f * r));
        parameters.move = mobile;
        parameters.moveAndFire = moveAndAim;
        parameters.lineOfFire = true;
        if ((soldier.getTypes() & (1u << ai::ITSoldier)) != 0) {
            const Vec3 aimPoint = target.getTransform().transformPoint(read.sighting.aimPoint);
            parameters.stance = choosePose(poseViewPoints(soldier), aimPoint, ignoredObjects(soldier, target));
            parameters.stanceFlag = parameters.stance != 0;
        }
        // Too close for the weapon: back off first, to a spot kept while it is still far enough from the target.
        const WeaponTemplate* data = weapon != nullptr ? weapon->getTemplate() : nullptr;
        // For a least range of 10 the soldier backs off when nearer than 11 and looks for a spot
        // within a radius of 25. The old spot is kept if its squared distance from the target is
        // above 0.75 * 25 = 18.75, a distance of about 4.3. If the search finds nothing, the
        // position stays the soldier's own.
        if (mobile && data != nullptr && distance < data->m_minRange + 1.0f) {
            const float radius = 2.0f * data->m_minRange + 5.0f;
            parameters.position = own;
            if (from == BackingOff && (stored.position - target.getPosition()).lengthSquared() > 0.75f * radius)
                parameters.position = stored.position;
            else
                backOffPosition(own, target.getPosition(), radius, AI::vehicleNumberOf(&soldier), parameters.position);
            parameters.wrapper = true;
            tactics.step = BackingOff;
        } else if (from == BackingOff) {
            // Coming back from backing off takes two updates: the step goes to Start and the false
            // result makes createPlan drop the plan that walks away, then the next update can
            // start the firing.
            tactics.step = Start;
            return false;
        }
        break;
    }
    case FireSecondary:
        // One round, and the cool-down is counted from the start of the tactic: a draw of 0.5
        // makes it 7.5 seconds, during which tacticChance turns down the kinds that use the second
        // weapon.
        startFire(second, 1);
        parameters.move = mobile;
        parameters.moveAndFire = moveAndAim;
        tactics.coolDownStart = now;
        tactics.coolDownLength = 5.0f * (1.0f + r);
        break;
    case CloseIn: {
        const WeaponFireArm* weapon = armament->getWeapon(second);
        const WeaponTemplate* data = weapon != nullptr ? weapon->getTemplate() : nullptr;
        Vec3 towards = target.getPosition() - own;
        const float length = towards.length();
        towards = length > 0.0f ? towards * (1.0f / length) : Vec3(1.0f, 0.0f, 0.0f);
        parameters.aimPoint = target.getPosition() - towards * 10.0f;
        parameters.aimAtPoint = true;
        // The distance to the aim point, which lies 10 short of the target. With a least range of
        // 20 and the target at 25 this is 15, so the soldier steps back 20 + 3 - 15 = 8 and ends
        // 23 from the aim point.
        const float c = distance - 10.0f;
        if (data != nullptr && c < data->m_minRange) {
            parameters.position = own - towards * (data->m_minRange + 3.0f - c);
        } else if (data != nullptr && c > data->m_maxRange) {
            parameters.position = own + towards * (c + 3.0f - data->m_minRange);
        } else {
            startFire(second, 1);
            tactics.coolDownStart = now;
            tactics.coolDownLength = 5.0f * (1.0f + r);
            break;
        }
        parameters.weapon = second;
        parameters.burst = 1;
        parameters.moveToPosition = true;
        parameters.arrivalRadius = 2.0f;
        tactics.step = Moving;
        break;
    }
    case SearchLastPosition:
        if (!mobile)
            return false;
        parameters.weapon = first >= 0 ? first : second;
        // A burst of 0 makes buildPlan leave out the fire part, so the plan only moves.
        parameters.burst = 0;
        parameters.move = true;
        parameters.moveAndFire = moveAndAim;
        parameters.lineOfFire = true;
        tactics.step = Moving;
        break;
    case FirePortal: {
        const WeaponFireArm* weapon = armament->getWeapon(second);
        const WeaponTemplate* data = weapon != nullptr ? weapon->getTemplate() : nullptr;
        if (data == nullptr)
            return false;
        // A mobile soldier goes through this case twice: from Start it picks the portal and walks,
        // then followTactic restarts it with the step at Moving and it goes on to fire. One that
        // cannot move skips the walk and fires from its place in the same call.
        if (from == Start) {
            if (!choosePortalOf(tactics, building, inBuilding, own, target.getPosition(), *data))
                return false;
            if (mobile) {
                parameters.weapon = second;
                parameters.moveToPosition = true;
                if (!firingPosition(building.portals[size_t(tactics.portal)], data->m_minRange, data->m_maxRange,
                                    AI::vehicleNumberOf(&soldier), parameters.position)) {
                    tactics.step = Start;
                    return false;
                }
                parameters.arrivalRadius = 2.0f;
                tactics.step = Moving;
                break;
            }
        }
        // At the portal (or unable to move): fire into it.
        startFire(second, 1);
        parameters.moveToPosition = true;
        parameters.position = from == Moving ? stored.position : own;
        parameters.arrivalRadius = from == Moving ? stored.arrivalRadius : 2.0f;
        parameters.aimAtPoint = true;
        parameters.aimPoint = tactics.portalCentre;
        tactics.coolDownStart = now;
        tactics.coolDownLength = 5.0f * (1.0f + r);
        break;
    }
    case MoveToPortal: {
        const WeaponFireArm* weapon = armament->getWeapon(first >= 0 ? first : second);
        const WeaponTemplate* data = weapon != nullptr ? weapon->getTemplate() : nullptr;
        tactics.step = Start;
        if (!mobile || from != Start || data == nullptr ||
            !choosePortalOf(tactics, building, inBuilding, own, target.getPosition(), *data))
            return false;
        parameters.weapon = second >= 0 ? second : first;
        parameters.burst = 0;
        parameters.moveToPosition = true;
        if (!firingPosition(building.portals[size_t(tactics.portal)], data->m_minRange, data->m_maxRange,
                            AI::vehicleNumberOf(&soldier), parameters.position))
            return false;
        parameters.arrivalRadius = 2.0f;
        tactics.step = Moving;
        break;
    }
    case MoveFromBuilding: {
        IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
        tactics.step = Start;
        tactics.portal = inBuilding ? 0 : -1;
        // The list is empty both for a target outside and for a building without portals, so this
        // one test covers the two before front is read.
        if (!mobile || building.portals.empty() || pathfinding == nullptr)
            return false;
        const Portal& portal = building.portals.front();
        // The line starts 100 from the first portal, against its normal, and runs to the soldier,
        // so it looks for a spot far out before a near one.
        const Vec3 away = portal.centre - portal.normal * 100.0f;
        kov2::Vec2 found;
        if (!pathfinding->findValidOnLine(AI::vehicleNumberOf(&soldier), kov2::Vec2(away.x, away.z),
                                          kov2::Vec2(own.x, own.z), found))
            return false;
        parameters.weapon = second >= 0 ? second : first;
        parameters.burst = 0;
        parameters.moveToPosition = true;
        parameters.position = Vec3(found.x, 0.0f, found.y);
        parameters.arrivalRadius = 2.0f;
        tactics.step = Moving;
        break;
    }
    default:
        // No tactic: no weapon for one.
        return false;
    }
    return true;
}

BAPStatement* BBPFireInfantery::buildPlan(BotMain& bot, int32_t index, const Information& soldier,
                                          const PlanParameters& parameters)
{
    // The old plan goes before anything is built, so a null return from here on leaves the bot
    // without a plan.
    dropPlan(bot);
    bot.setEngageTime(AI::aiTimeNow());
    Information* target = pattern::targetRecordOf(parameters.target);
    AIObjectArmament* armament = AI::armamentOf(&soldier);
    WeaponFireArm* weapon = armament != nullptr ? armament->getWeapon(parameters.weapon) : nullptr;
    if (target == nullptr || weapon == nullptr || weapon->getTemplate() == nullptr)
        return nullptr;
    const WeaponTemplate& data = *weapon->getTemplate();
    const AITemplateMobile* mobile = mobileTemplate(soldier);
    const float maxSpeed = mobile != nullptr ? mobile->m_maxSpeed : 0.0f;
    const AITemplateControlInfo* control = patternControl(soldier)->getTemplate();
    // The step through an unsigned 32-bit value keeps a mask with its top bit set from being
    // widened with ones: 0x80000000 stays as it is instead of becoming 0xffffffff80000000.
    const uint64_t driveMask = control != nullptr ? uint64_t(uint32_t(control->getDriveControls())) : 0;
    Bot* raw = &bot;
    const uint32_t soldierHandle = equipmentOf(bot);
    BAPValueHolder<BAPWeaponRef>* weaponHolder = pattern::keep(bot, BAPWeaponRef{soldierHandle, parameters.weapon});
    BAPValueHolder<int32_t>* noRounds = pattern::keep(bot, int32_t(0));
    auto emptyMagazine = [&] { return made(new BAPConWeaponMagAmmo(weaponHolder, noRounds, false)); };
    auto reloadTrigger = [&] {
        return made(new BAPATrigger(kov2::io::PIReload, made(new BAPConTrue()), made(new BAPConFalse()),
                                    AI::inputBit(kov2::io::PIReload), raw));
    };

    // The children run in this order: let go of the controls, take the weapon up, reload if the
    // magazine is empty, then move and fire. A reload placed before the change would reach the
    // wrong weapon.
    auto* serial = made(new BAPCombinerSerial(raw));
    serial->add(made(new BAPAResetControls(true, false, true, raw)));
    if (data.m_weaponActivate != kov2::io::PINone)
        serial->add(made(new BAPAChangeWeapon(raw, parameters.weapon, raw)));
    if (reloads(*weapon))
        serial->add(made(new BAPFlowCIf(emptyMagazine(), reloadTrigger(), nullptr, raw, false)));
    BAPStatement* fire =
        parameters.burst != 0 ? buildFirePart(bot, index, soldier, parameters, *weapon) : nullptr;
    const bool moves = soldier.getPlugIn(IPIIndexMobile) != nullptr;
    const float minRange = data.m_minRange;
    const float maxRange = data.m_maxRange;
    if (moves && parameters.move) {
        // Within range and with a line of fire the soldier stops and fires; otherwise it closes in.
        auto* ready = made(new BAPConAnd());
        // The upper limit is 0.9 of the weapon's range, the same figure the approach below gets,
        // so a target drifting at the edge does not put the soldier out of range at once. Ranges
        // of 5 and 100 give 5 to 90.
        ready->add(made(new BAPConObjectDistance(parameters.target, minRange, 0.9f * maxRange, true, false)));
        if (parameters.lineOfFire)
            ready->add(made(new BAPConObjectLineOfFire(parameters.target)));
        // Backing off goes to the spot the tactic found, else the soldier closes in.
        BAPStatement* approach =
            parameters.wrapper
                ? static_cast<BAPStatement*>(made(new BAPAMoveToFinding(raw, parameters.position, maxSpeed, maxSpeed,
                                                                        made(new BAPConFalse()), driveMask, raw, true,
                                                                        0.0f)))
                : made(new BAPAMoveToObjectFinding(raw, parameters.target, 0.9f * maxRange, maxSpeed, 0.5f * maxSpeed,
                                                   made(new BAPConFalse()), driveMask, raw, false, nullptr,
                                                   1.1f * minRange));
        BAPStatement* engage = nullptr;
        if (fire != nullptr)
            engage = made(new BAPCombinerParallel(
                std::list<BAPStatement*>{made(new BAPAResetControls(true, false, false, raw)), fire}, raw));
        serial->add(made(new BAPFlowCIf(made(new BAPConNot(ready)), approach, engage, raw, true)));
    } else if (moves && parameters.moveToPosition) {
        // Half the radius that followTactic tests, 1 for a radius of 2, so the walk does not stop
        // short of what the tactic counts as arrived.
        auto* arrived = made(new BAPConPosition(kov2::Vec2(parameters.position.x, parameters.position.z),
                                                0.5f * parameters.arrivalRadius));
        serial->add(made(new BAPAMoveToFinding(raw, parameters.position, maxSpeed, 0.5f * maxSpeed, arrived, driveMask,
                                               raw, true, 0.0f)));
        if (fire != nullptr)
            serial->add(fire);
    } else if (fire != nullptr) {
        serial->add(fire);
    } else {
        serial->destroy(nullptr);
        return nullptr;
    }
    auto* plan = made(new BAPInfoWrapper(parameters.target, m_fireOption1 != 0, parameters.wrapper,
                                         float(weapon->getWeaponKind()), -1.0f, serial, raw));
    if (plan == nullptr)
        return nullptr;
    // createPlan compares this id before it keeps a running plan, so that one left by another
    // behaviour is not taken for its own.
    plan->setCreatorId(getBehaviourId());
    plan->setOwner(this);
    return plan;
}

BAPStatement* BBPFireInfantery::buildFirePart(BotMain& bot, int32_t index, const Information& soldier,
                                              const PlanParameters& parameters, WeaponFireArm& weapon)
{
    Bot* raw = &bot;
    const WeaponTemplate& data = *weapon.getTemplate();
    const uint32_t target = parameters.target;
    const AITemplateControlInfo* control = patternControl(soldier)->getTemplate();
    const uint64_t aimMask = control != nullptr ? uint64_t(uint32_t(control->getAimControls())) : 0;
    const uint64_t lookMask = control != nullptr ? uint64_t(uint32_t(control->getLookControls())) : 0;
    Tactics& tactics = m_tactics[size_t(index)];
    // Normally startFire has made the counter; the tactic and the plan must share one holder, or
    // followTactic would not see the rounds fired.
    if (tactics.shots == nullptr)
        tactics.shots = std::make_shared<BAPValueHolder<int32_t>>();
    bot.getOwnedList().push_back(tactics.shots);
    BAPValueHolder<int32_t>* shots = tactics.shots.get();
    BAPValueHolder<BAPWeaponRef>* weaponHolder = pattern::keep(bot, BAPWeaponRef{equipmentOf(bot), parameters.weapon});
    BAPValueHolder<uint32_t>* targetHolder = pattern::keep(bot, target);
    BAPValueHolder<int32_t>* noRounds = pattern::keep(bot, int32_t(0));
    BAPValueHolder<int32_t>* roundsBefore = pattern::keep(bot, int32_t(0));
    BAPValueHolder<int32_t>* kind = pattern::keep(bot, int32_t(0));
    BAPValueHolder<int32_t>* one = pattern::keep(bot, int32_t(1));
    auto emptyMagazine = [&] { return made(new BAPConWeaponMagAmmo(weaponHolder, noRounds, false)); };
    const int32_t fireInput = int32_t(data.m_weaponFire);

    // The aim and the trigger, pulled when the solved shot passes within the target's size.
    BAPAAimAt* aim = nullptr;
    if (parameters.aimAtPoint)
        aim = made(new BAPAAimAtPoint(parameters.aimPoint, Vec3(), made(new BAPConFalse()), aimMask, raw));
    else
        aim = made(new BAPAAimAtObject(raw, target, Vec3(), made(new BAPConFalse()), aimMask, false, raw));
    // Half the target's bounding radius, but at least 0.4: a radius of 0.6 gives 0.4, one of 2
    // gives 1. The target's record is used untested because buildPlan has checked it.
    float radius = 0.4f;
    if (const auto* physical = dynamic_cast<const PhysicalInformation*>(
            pattern::targetRecordOf(target)->getPlugIn(IPIIndexPhysical)))
        radius = std::max(0.4f, physical->getBoundingRadius() * 0.5f);
    auto* precise = made(new BAPCConPrecision(target, aim, radius, !data.m_burst));
    auto* stop = made(new BAPConOr());
    stop->add(made(new BAPConWeaponMagAmmo(weaponHolder, roundsBefore, true)));
    stop->add(emptyMagazine());
    BAPStatement* trigger = nullptr;
    if (data.m_burst)
        trigger = made(new BAPATriggerContinously(fireInput, precise, stop, AI::inputBit(fireInput), raw));
    else
        trigger = made(new BAPATrigger(fireInput, precise, stop, AI::inputBit(fireInput), raw));
    // Ends as soon as one child does. The aim's own end condition is false, which leaves the
    // trigger to end the pull.
    auto* pull = made(new BAPCombinerParallel(raw, BAPCombinerParallel::Any));
    if (reloads(weapon))
        pull->add(made(new BAPWrapperFinished(made(new BAPAResetControls(kov2::io::PIReload, raw)), false, raw)));
    pull->add(aim);
    pull->add(trigger);
    auto* counted = made(new BAPCombinerParallel(
        std::list<BAPStatement*>{made(new BAPANotifyBot(kind, one, targetHolder, raw)),
                                 made(new BAPAEvaluate(std::make_unique<CountShot>(shots), raw))},
        raw));
    auto* after = made(new BAPCombinerParallel(raw, BAPCombinerParallel::Any));
    after->add(made(new BAPFlowCIf(made(new BAPConNot(emptyMagazine())), counted, nullptr, raw, false)));
    after->add(made(new BAPAResetControls(false, true, true, raw)));
    auto* shot = made(new BAPCombinerSerial(raw));
    // The rounds are noted first, since the trigger's stop condition compares against them; a late
    // reading would let it miss the round that left.
    shot->add(made(new BAPWrapperWeapon(BAPWrapperWeapon::Rounds, roundsBefore, weaponHolder, false, raw)));
    shot->add(pull);
    shot->add(after);

    // A pause to reload or cool down instead of the shot.
    auto* pause = made(new BAPConOr());
    if (reloads(weapon))
        pause->add(emptyMagazine());
    auto* rest = made(new BAPCombinerParallel(raw));
    if (reloads(weapon))
        rest->add(made(new BAPFlowCIf(emptyMagazine(),
                                      made(new BAPATrigger(kov2::io::PIReload, made(new BAPConTrue()),
                                                           made(new BAPConFalse()), AI::inputBit(kov2::io::PIReload),
                                                           raw)),
                                      nullptr, raw, false)));
    rest->add(made(new BAPAResetControls(fireInput, raw)));
    rest->add(made(new BAPALookAtObject(raw, target, 0.0f, made(new BAPConFalse()), lookMask, raw)));
    BAPStatement* body = made(new BAPFlowCIf(pause, rest, shot, raw, true));

    // A turnable body turns towards the target while it fires; the turn
    // drives the turn control's own bit (the template holds its input number).
    const AITemplateMobile* mobile = mobileTemplate(soldier);
    AIObject* object = soldier.getAIObject();
    // The test of the control template matters here, as the turn control is read from it. The turn
    // runs beside the shooting, with a tolerance of 5 degrees, about 0.087 radians.
    if (mobile != nullptr && mobile->m_isTurnable && object != nullptr && object->isPrimary() && control != nullptr)
        body = made(new BAPCombinerParallel(
            std::list<BAPStatement*>{made(new BAPATurnTowardsObject(raw, target, 5.0f * kov2::c_pi / 180.0f,
                                                                    made(new BAPConFalse()),
                                                                    AI::inputBit(control->m_driveTurnControl), raw)),
                                     body},
            raw));

    // Once the burst is fired, or the target is dead or gone, the part ends.
    auto* going = made(new BAPConAnd());
    // A negative burst has no limit of its own: the largest int stands for it, and the part ends
    // with the target or when followTactic finds the magazine empty.
    going->add(made(new ShotsBelow(shots, parameters.burst < 0 ? 0x7fffffff : parameters.burst)));
    going->add(made(new BAPConObjectExists(target)));
    going->add(made(new BAPConNot(made(new BAPConObjectHealth(target, 0.0f)))));
    // With Any, the end of the firing branch is enough to end the part, although the pose is held
    // without end.
    auto* part = made(new BAPCombinerParallel(raw, BAPCombinerParallel::Any));
    if (parameters.stanceFlag)
        // Held for the whole part: a pose reached must not end the firing.
        part->add(made(new BAPASoldierPose(parameters.stance, made(new BAPConTrue()), made(new BAPConFalse()), raw)));
    part->add(made(new BAPFlowCIf(going, body, made(new BAPFlowCEnd(raw, BAPFlowCEnd::FailOn, nullptr)), raw, true)));
    return part;
}

} // namespace tovi::tw
