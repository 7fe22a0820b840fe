/*
 * Runs one bot from choosing what to do to pressing its controls. makeDecision measures urgencies
 * within a time share, lets the merger select a behaviour and takes a plan from its pattern;
 * executePlanStep has the interpreter run that plan, or one from the vehicle type's default
 * behaviour; outputControls hands the gathered input to the player. A change of vehicle goes
 * through checkEquipment and setupForEquipment, which refill the behaviour tables. Weights from
 * personality, orders and the bot itself meet in computeEffectiveWeights. Plans are raw pointers
 * whose owner is tracked by explicit hand-overs between bot, behaviour and pattern.
 */
#include "AI/BotMain.h"

#include <algorithm>
#include <utility>

#include "AI/AIConsole.h"
#include "AI/AIMain.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AIPlayer.h"
#include "AI/BotMoralAdmin.h"
#include "AI/IAICollisionHandler.h"
#include "AI/BotPathBody.h"
#include "AI/IAISettings.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AI/InformationManager.h"
#include "AI/SAI.h"
#include "AIBotBehaviour/BotBehaviour.h"
#include "AIBotBehaviour/UrgencyCurve.h"
#include "AIBot/BotPathPlanner.h"
#include "AIBot/FacadePathQueries.h"
#include "AIBot/Waypoint.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/ReportLimiter.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Random.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::tw {

BotMain::BotMain(int32_t playerId, int32_t side, std::string kit, std::string name)
    : m_playerId(playerId), m_side(side), m_kit(std::move(kit)), m_name(std::move(name)),
      m_pathBody(std::make_unique<BotPathBody>(*this)),
      m_pathPlanner(std::make_unique<BotPathPlanner>(*m_pathBody, FacadePathQueries::instance()))
{
    using namespace kov2::io;
    // The mask starts empty and gets a bit for each listed channel; the values then start at 0, so
    // a bot that has not run a plan yet sends released controls.
    m_input.inputMask = 0;
    for (int index : {PIYaw, PIPitch, PIRoll, PIThrottle, PIUse, PIMouseLookX, PIMouseLookY, PIFire, PIAltFire,
                      PIMenuSelect1, PIMenuSelect2, PIMenuSelect3, PIMenuSelect4, PIMenuSelect5, PIMenuSelect6,
                      PIMenuSelect7, PIMenuSelect8, PIMenuSelect9, PICrouch, PILie, PIReload})
        m_input.setInputBit(uint32_t(index), true);
    for (float& value : m_input.values)
        value = 0.0f;
}

kov2::world::IPlayer* BotMain::player() const
{
    if (m_playerId < 0 || kov2::world::playerManager == nullptr)
        return nullptr;
    return kov2::world::playerManager->getPlayerById(m_playerId);
}

bool BotMain::getViewTransform(kov2::Mat4& view)
{
    kov2::world::IPlayer* own = player();
    if (own == nullptr)
        return false;
    AIPlayer(own).copyCameraTransform(view);
    return true;
}

std::string BotMain::getPlayerName() const
{
    kov2::world::IPlayer* p = player();
    return p != nullptr ? p->getName() : m_name;
}

// A bot without a player, or without the game's queries, counts as dead.
bool BotMain::isDead() const
{
    kov2::world::IPlayer* p = player();
    IAIGameQueries* queries = AI::gameQueries();
    return p == nullptr || queries == nullptr || !queries->isPlayerAlive(p);
}

// Remembers in m_hadPlayer that a player was seen once. Until then a missing player still counts
// as present, so a bot waiting for its player is not taken for one that lost it: no player yet
// gives true, a player gives true, the player gone again gives false.
bool BotMain::hasPlayer() const
{
    const bool present = player() != nullptr;
    m_hadPlayer = m_hadPlayer || present;
    return present || !m_hadPlayer;
}

// The root parent is looked up, so a bot sitting in a child part gets the AI object of the whole
// vehicle.
IAIObject* BotMain::getVehicleAIObject() const
{
    kov2::world::IPlayer* p = player();
    kov2::world::IObject* vehicle = p != nullptr ? p->getVehicle() : nullptr;
    return vehicle != nullptr ? AI::aiObjectOf(kov2::world::getRootParent(vehicle)) : nullptr;
}

// The record handle as the bot's own side knows it; 0 stands for no vehicle and makes
// checkEquipment fall back.
uint32_t BotMain::getCurrentEquipment() const
{
    auto* ai = static_cast<AIObject*>(getVehicleAIObject());
    return ai != nullptr ? ai->getInformation(m_side) : 0;
}

// ---- behaviour selection ----

namespace {

const char* const c_botSource = "AIBot\\BotMain";
// A choice stands while the urgency stays within this band of the committed one.
constexpr float c_bandLow = 0.87f;
// Both limits are factors: around a committed urgency of 100 they give 87 to 115.
constexpr float c_bandHigh = 1.15f;

// The vehicle type of a unit's record; -1, quietly, for any other record.
int32_t unitVehicleType(const Information* info)
{
    AIObject* object = info != nullptr ? info->getAIObject() : nullptr;
    if (object == nullptr || object->getPlugIn(PKUnit) == nullptr)
        return -1;
    return AI::getUnitVehicleType(*info);
}

} // namespace

// Shared by all bots. An index past its end counts as weight 1, and a change reaches a bot when
// its computeEffectiveWeights next runs.
std::vector<float> BotMain::s_globalWeights;

namespace AI {

namespace {
// Holds the hooks through which plans change hands and are destroyed; while a hook is null the
// matching call below does nothing.
PlanOwnership s_planOwnership;
} // namespace

void setPlanOwnership(const PlanOwnership& ownership) { s_planOwnership = ownership; }

namespace {
FallbackPlanMaker s_fallbackPlanMaker = nullptr;
ScriptDebuggerFactory s_scriptDebuggerFactory = nullptr;
} // namespace

void setFallbackPlanMaker(FallbackPlanMaker maker) { s_fallbackPlanMaker = maker; }
void setScriptDebuggerFactory(ScriptDebuggerFactory factory) { s_scriptDebuggerFactory = factory; }
ScriptDebuggerFactory getScriptDebuggerFactory() { return s_scriptDebuggerFactory; }

// Callers name both sides of a hand-over, so each step has to continue where the last one ended:
// bot to behaviour, behaviour to pattern, then back the same way.
void changePlanOwner(BAPStatement* plan, const void* oldOwner, const void* newOwner)
{
    if (plan != nullptr && s_planOwnership.changeOwner != nullptr)
        s_planOwnership.changeOwner(plan, oldOwner, newOwner);
}

void destroyPlan(BAPStatement* plan, const void* destroyer)
{
    if (plan != nullptr && s_planOwnership.destroy != nullptr)
        s_planOwnership.destroy(plan, destroyer);
}

namespace {
PlanTextWriter s_planTextWriter = nullptr;
} // namespace

void setPlanTextWriter(PlanTextWriter writer) { s_planTextWriter = writer; }

void writePlanText(BAPStatement* plan, Bot* bot, std::vector<std::string>& lines)
{
    if (plan != nullptr && s_planTextWriter != nullptr)
        s_planTextWriter(plan, bot, lines);
}

} // namespace AI

// The clock for behaviours, contacts and poses; makeDecision spends its share against realTime
// instead. Without a timer both stand at 0, so time limits measured with them never run out.
double BotMain::aiTime()
{
    IAITimer* timer = IAITimer::getInstance();
    return timer != nullptr ? double(timer->getTime()) : 0.0;
}

double BotMain::realTime()
{
    IAITimer* timer = IAITimer::getInstance();
    return timer != nullptr ? timer->getElapsedTime() : 0.0;
}

// Starts the bot over for a new number of behaviours: empty slots, empty queues, no active
// behaviour and all weights at 1. The merger is given the raw pointer of m_behaviourTable, so the
// table gets its size first and is later changed slot by slot, without resizing. A negative count
// is taken as 0.
void BotMain::setBehaviourCount(int32_t count)
{
    const size_t n = count > 0 ? size_t(count) : 0;
    m_behaviours.assign(n, nullptr);
    m_behaviourTable.assign(n, nullptr);
    m_merger = std::make_unique<UrgencyMerger>(int32_t(n), m_behaviourTable.data());
    m_levelQueues.clear();
    m_currentBehaviourId = -1;
    m_personalWeights.assign(n, 1.0f);
    m_personalityWeights.assign(n, 1.0f);
    m_orderWeights.assign(n, 1.0f);
    computeEffectiveWeights();
}

bool BotMain::hasBehaviour(int32_t id) const
{
    return id >= 0 && size_t(id) < m_behaviours.size() && m_behaviours[size_t(id)] != nullptr;
}

void BotMain::setBehaviour(BotBehaviour* behaviour, int32_t id)
{
    if (id < 0 || size_t(id) >= m_behaviours.size())
        return;
    if (behaviour != nullptr) {
        const size_t level = behaviour->getLevel();
        if (level >= m_levelQueues.size())
            m_levelQueues.resize(level + 1);
        // An id already served sits in a queue; a second entry would evaluate it twice.
        const int32_t ownId = behaviour->getId();
        if (size_t(ownId) < m_behaviours.size() && m_behaviours[size_t(ownId)] == nullptr)
            m_levelQueues[level].push_back(uint16_t(ownId));
    }
    // Written only after the queue test above, which reads the old content of the slot: with the
    // new pointer already in place the id would look queued and never be evaluated.
    m_behaviours[size_t(id)] = behaviour;
    m_behaviourTable[size_t(id)] = behaviour;
}

// Clears both tables but leaves the id in its level queue; makeDecision discards it there once
// hasBehaviour says no.
void BotMain::removeBehaviour(const BotBehaviour* behaviour)
{
    if (behaviour == nullptr || !hasBehaviour(behaviour->getId()))
        return;
    m_behaviours[behaviour->getId()] = nullptr;
    m_behaviourTable[behaviour->getId()] = nullptr;
}

BotBehaviour* BotMain::getActiveBehaviour() const
{
    return hasBehaviour(m_currentBehaviourId) ? m_behaviours[size_t(m_currentBehaviourId)] : nullptr;
}

std::vector<uint16_t> BotMain::getLevelQueue(size_t level) const
{
    if (level >= m_levelQueues.size())
        return {};
    return {m_levelQueues[level].begin(), m_levelQueues[level].end()};
}

// Fills the tables with the behaviours of the current vehicle type and fetches its interpreter.
// False means there are no settings or the equipment has no unit record; the behaviours of the
// previous vehicle then stay in place.
bool BotMain::setupForEquipment()
{
    IAISettings* settings = IAISettings::getInstance();
    const uint32_t equipment = getCurrentEquipment();
    Information* info = informationManager != nullptr ? informationManager->getInformation(equipment) : nullptr;
    const int32_t type = unitVehicleType(info);
    // Recorded even when the setup fails just below, so checkEquipment does not take the same
    // vehicle for a change at the next decision.
    m_equipment = equipment;
    if (settings == nullptr || type < 0)
        return false;
    m_interpreter = settings->getInterpreter(type);
    const int32_t count = settings->getBehaviourCount();
    // Tables and weights are rebuilt only when the count differs; otherwise orders and personality
    // carry over from one vehicle to the next.
    if (count != getBehaviourCount()) {
        setBehaviourCount(count);
        // The side's standard personality gives the bot's own weights (the
        // console takes only sets of the full behaviour count).
        if (!m_chosenPersonality.empty())
            setPersonalWeights(m_chosenPersonality.data(), int32_t(m_chosenPersonality.size()));
        else if (const float* personality = settings->getStandardPersonality(m_side))
            setPersonalWeights(personality, count);
        // The side's admin gives the personality of the bot's morale level.
        m_moraleLevel = -1;
        addMorale(0.0f);
    }
    for (int32_t i = 0; i < count; ++i) {
        // A behaviour that does not apply to this equipment becomes a null slot, which also clears
        // what the previous vehicle had there.
        BotBehaviour* b = settings->getBehaviour(type, i);
        if (b != nullptr && !b->isApplicable(equipment))
            b = nullptr;
        if (b != nullptr)
            b->resetBot(m_botNumber);
        setBehaviour(b, i);
        if (b != nullptr && b->getPattern() != nullptr)
            b->getPattern()->withdraw(m_botNumber);
    }
    // Commits after the resets, so the next comparison does not start from urgencies of the
    // previous vehicle.
    if (count > 0)
        m_merger->commitUrgency(m_botNumber);
    m_currentBehaviourId = 0;
    return true;
}

// The factor makeDecision passes to computeUrgency. While a new plan is needed it is the plain
// effective weight, as no running behaviour should hold others back. Otherwise an effective weight
// of 2 under an inhibitor of 0.5 gives 1. An id out of range gives 0, which keeps it from being
// measured.
float BotMain::getDecisionWeight(int32_t id) const
{
    if (id < 0 || size_t(id) >= m_effectiveWeights.size())
        return 0.0f;
    const float weight = m_effectiveWeights[size_t(id)];
    if (m_needNewPlan)
        return weight;
    // The active behaviour inhibits the others; its own curve makes it persist or fade.
    float inhibitor = 1.0f;
    float factor = 1.0f;
    if (const BotBehaviour* active = getActiveBehaviour()) {
        if (const float* inhibitors = active->getInhibitors())
            inhibitor = inhibitors[id];
        const BotBehaviour* b = hasBehaviour(id) ? m_behaviours[size_t(id)] : nullptr;
        // The curve takes the time since the choice, so it applies to the active behaviour alone;
        // the others keep a factor of 1.
        if (b != nullptr && b->getId() == uint8_t(m_currentBehaviourId) && b->getUrgencyCurve() != nullptr)
            factor = b->getUrgencyCurve()->evaluate(float(aiTime() - m_currentBehaviourTime));
    }
    return factor * inhibitor * weight;
}

// Measures behaviours level by level until share is used up, gives the rest a cheap update, then
// reselects if needed and takes over the selected behaviour's plan. Returns how many behaviours
// got a full measurement, which is 0 when checkEquipment has put the bot on its fallback. A plan
// that still serves is lent to the selected behaviour, so its pattern can continue it.
int32_t BotMain::makeDecision(double share)
{
    for (int i = 0; i < 2; ++i) {
        // Each decision takes in a fifth of the new damage and keeps four fifths of the old value:
        // damage of 10 gives 2, then 1.6 if nothing more comes in. The raw sum restarts at 0 for
        // the next round.
        m_smoothedDamage[i] = 0.2f * m_damage[i] + 0.8f * m_smoothedDamage[i];
        m_damage[i] = 0.0f;
    }
    // A bot whose vehicle came without a report is set up for it here.
    if (checkEquipment() || m_merger == nullptr)
        return 0;
    const double start = realTime();
    if (m_forceReplan) {
        m_forceReplan = false;
        m_needNewPlan = true;
    }
    const int32_t lastChoice = m_currentBehaviourId;
    const double lastChoiceTime = m_currentBehaviourTime;
    if (m_needNewPlan) {
        // Nothing is active while all choices are open. The old id and time are kept aside and put
        // back if the merger selects nothing.
        m_currentBehaviourId = -1;
        m_currentBehaviourTime = aiTime();
    }
    int32_t counted = 0;
    std::vector<uint16_t> evaluated;
    size_t spillLevel = m_levelQueues.size();
    for (size_t level = 0; level < m_levelQueues.size() && spillLevel == m_levelQueues.size(); ++level) {
        std::deque<uint16_t>& queue = m_levelQueues[level];
        while (!queue.empty()) {
            const uint16_t id = queue.front();
            queue.pop_front();
            if (!hasBehaviour(id))
                continue;
            const float w = getDecisionWeight(id);
            // A weight of 0 or less skips the measurement and the count, but the id still goes
            // back to its queue afterwards.
            if (w > 0.0f) {
                ++counted;
                m_behaviours[id]->computeUrgency(m_botNumber, true, w);
            }
            evaluated.push_back(id);
            // Tested after the work, so even a share of 0 gets one behaviour through and the
            // queues keep moving.
            if (realTime() > start + share) {
                // Level 0 has no level below it, so its unserved ids simply stay queued and the
                // move starts at level 1. If time runs out in level 2 with ids 7 and 9 left, these
                // join level 1 and the ids of level 3 join level 2.
                spillLevel = level == 0 ? 1 : level;
                break;
            }
        }
    }
    // Out of time: the rest get the cheap update and move one level down.
    for (size_t level = spillLevel; level < m_levelQueues.size(); ++level) {
        std::deque<uint16_t>& queue = m_levelQueues[level];
        std::deque<uint16_t> kept;
        for (uint16_t id : queue) {
            if (!hasBehaviour(id))
                continue;
            const float w = getDecisionWeight(id);
            if (w > 0.0f)
                m_behaviours[id]->computeUrgency(m_botNumber, false, w);
            kept.push_back(id);
        }
        queue.clear();
        // Going upwards, each queue is emptied before the next one pours into it, so an id moves
        // down one level per decision and not straight to the bottom. Waiting ids thus gain rank
        // until they are served.
        std::deque<uint16_t>& lower = m_levelQueues[level - 1];
        lower.insert(lower.end(), kept.begin(), kept.end());
    }
    // A needed plan forces a commit; otherwise the old selection holds while its urgency stays in
    // the band.
    if (m_needNewPlan || m_merger->wantsReselection(m_botNumber, c_bandLow, c_bandHigh))
        m_merger->commitUrgency(m_botNumber);
    // Nothing above 0 (reported by the merger): the last choice and its plan stand.
    if (auto* selected = static_cast<BotBehaviour*>(m_merger->getSelected())) {
        m_currentBehaviourId = selected->getId();
        m_currentBehaviourTime = aiTime();
        // An unwanted plan is destroyed before a pattern can see it; a running one passes to the
        // selected behaviour for the length of planOf.
        if (m_plan != nullptr) {
            if (m_needNewPlan)
                dropPlan();
            else
                AI::changePlanOwner(m_plan, this, selected);
        }
        // Kept for comparison, because planOf can clear or replace what m_plan points to.
        BAPStatement* const lent = m_plan;
        BAPStatement* plan = planOf(selected);
        if (plan != lent) {
            // The pattern may have destroyed the lent plan already (it then dropped it from the bot).
            if (m_plan != nullptr) {
                // The bot takes the old plan back first, since destroyPlan names the bot as
                // destroyer.
                AI::changePlanOwner(m_plan, selected, this);
                AI::destroyPlan(m_plan, this);
            }
            // Another plan, or none, must not inherit keys the old one held down; a continued plan
            // keeps its controls.
            resetControls(true, true, true);
        }
        m_plan = plan;
        if (plan != nullptr) {
            m_needNewPlan = false;
            m_planFromDefault = false;
            AI::changePlanOwner(plan, selected, this);
        }
        else
            m_needNewPlan = true;
    }
    else {
        m_currentBehaviourId = lastChoice;
        m_currentBehaviourTime = lastChoiceTime;
    }
    for (uint16_t id : evaluated)
        if (hasBehaviour(id)) {
            // Served ids return to the level their behaviour asks for, whatever level they had
            // sunk to, and go to the back, behind those still waiting.
            const size_t level = m_behaviours[id]->getLevel();
            if (level >= m_levelQueues.size())
                m_levelQueues.resize(level + 1);
            m_levelQueues[level].push_back(id);
        }
    return counted;
}

// Notices a change of vehicle and prepares the bot for it. Returns true only when the live
// equipment has no record: the bot then runs the fallback plan and makeDecision stops. After a
// successful setup it returns false, so the same decision goes on to choose with the new
// behaviours. m_equipmentCheck can also be set elsewhere to ask for the check, as executePlanStep
// does.
bool BotMain::checkEquipment()
{
    const uint32_t live = getCurrentEquipment();
    if (!m_equipmentCheck)
        m_equipmentCheck = live != m_equipment;
    if (!m_equipmentCheck)
        return false;
    m_equipmentCheck = false;
    Information* info = live != 0 && informationManager != nullptr ? informationManager->getInformation(live) : nullptr;
    if (live == 0 || live != m_equipment) {
        onEquipmentChanged();
        // Comes after onEquipmentChanged, which still reports whether there was a plan.
        dropPlan();
        m_needNewPlan = true;
        if (info == nullptr) {
            // Nothing to set the behaviours up for: the bot presses the first menu key until it has.
            m_equipment = 0;
            m_fallbackPlanActive = true;
            if (AI::s_fallbackPlanMaker != nullptr)
                if (BAPStatement* plan = AI::s_fallbackPlanMaker(this)) {
                    m_plan = plan;
                    m_needNewPlan = false;
                    // onEquipmentChanged has just set this flag; left on, it would make the next
                    // decision throw the fallback plan away.
                    m_forceReplan = false;
                }
            return true;
        }
    }
    else if (!m_fallbackPlanActive)
        return false;
    // Also reached with unchanged equipment while the fallback is active, which is how a bot
    // leaves it once a record turns up.
    setupForEquipment();
    m_fallbackPlanActive = false;
    // The side's strategic AI hears of the bot's new equipment.
    AIMain* main = AIMain::getInstance();
    if (SAI* sai = main != nullptr && main->isSAIEnabled() ? main->getSAI(m_side) : nullptr)
        sai->onBotChangedEquipment(m_botNumber);
    return false;
}

// Switching on twice keeps the existing debugger; without a factory the call changes nothing.
void BotMain::enableScriptDebugger(bool on)
{
    if (!on)
        m_debugger.reset();
    else if (m_debugger == nullptr && AI::s_scriptDebuggerFactory != nullptr)
        m_debugger = AI::s_scriptDebuggerFactory();
}

// Gets the behaviour's plan and leaves it with the behaviour, from which the caller takes it over.
// A kept plan is returned as it is. Otherwise an initiated pattern is lent the current plan and
// may return that one or another; if they differ, the old one goes back to the behaviour. Without
// an initiated pattern the lent plan is destroyed, m_plan is cleared and the result is null.
BAPStatement* BotMain::planOf(BotBehaviour* behaviour)
{
    if (m_planKept)
        return m_plan;
    BotBehaviourPattern* pattern = behaviour->getPattern();
    if (pattern != nullptr && pattern->isInitiated(m_botNumber)) {
        if (m_plan != nullptr)
            AI::changePlanOwner(m_plan, behaviour, pattern);
        BAPStatement* plan = pattern->createPlan(this);
        // m_plan is read again because createPlan is given the bot and may have cleared it.
        if (m_plan != nullptr && m_plan != plan)
            AI::changePlanOwner(m_plan, pattern, behaviour);
        if (plan != nullptr)
            AI::changePlanOwner(plan, pattern, behaviour);
        return plan;
    }
    if (pattern != nullptr)
        kov2::DebugMessage(kov2::DTWarning, c_botSource, __LINE__)
            << "Plan generator is not initiated: " << int32_t(pattern->getBehaviourId()) << " " << getPlayerName();
    if (m_plan != nullptr) {
        AI::destroyPlan(m_plan, behaviour);
        m_plan = nullptr;
    }
    return nullptr;
}

void BotMain::dropPlan()
{
    if (m_plan != nullptr)
        AI::destroyPlan(m_plan, this);
    m_plan = nullptr;
}

BotMain::~BotMain()
{
    dropPlan();
    // The planner reads the body as it gives its search back.
    m_pathPlanner.reset();
}

// Switching off drops the cached paths, as the bot may be somewhere else when it is switched on
// again.
void BotMain::setDeactivated(bool on)
{
    m_deactivated = on;
    if (on)
        m_pathPlanner->resetPathCaches();
}

void BotMain::setWaypoint(std::unique_ptr<Waypoint> waypoint) { m_waypoint = std::move(waypoint); }

bool BotMain::isOnLastLeg() const { return m_pathPlanner == nullptr || m_pathPlanner->isOnLastLeg(); }

bool BotMain::getWaypointGoal(kov2::Vec3& goal) const { return m_waypoint != nullptr && m_waypoint->getGoal(goal); }

// Both flags are cleared first, so a dead bot reports neither; it also gives its search back
// instead of holding it until it lives again.
bool BotMain::updatePathfinding(double share, bool& running, bool& waiting)
{
    running = false;
    waiting = false;
    if (isDead()) {
        m_pathPlanner->releaseSearch();
        return false;
    }
    return m_pathPlanner->updatePath(share, running, waiting);
}

// Clears what belonged to the old vehicle: cached paths, arrival radius, throttle hold and wanted
// vehicle. It only flags the plan as outdated; dropping it is left to the caller.
void BotMain::onEquipmentChanged()
{
    m_pathPlanner->resetPathCaches();
    m_pathPlanner->forgetArrivalRadius();
    kov2::DebugMessage(kov2::DTInfo, c_botSource, __LINE__)
        << m_botNumber << " " << getPlayerName() << " has changed equipment.";
    if (m_plan != nullptr)
        kov2::DebugMessage(kov2::DTInfo, c_botSource, __LINE__) << "And has plan.";
    m_planFromDefault = false;
    m_forceReplan = true;
    m_needNewPlan = true;
    m_keepThrottle = false;
    m_equipmentTime = aiTime();
    m_wantedVehicle = 0;
}

// Notes this bot's own vehicle, with the time, when the player is on its side. A soldier object
// means the bot is on foot, so there is no vehicle to note.
void BotMain::onTeammateUsedVehicle(kov2::world::IPlayer* player)
{
    IAIGameQueries* queries = AI::gameQueries();
    if (player == nullptr || queries == nullptr || queries->getPlayerTeam(player) != m_side)
        return;
    auto* vehicle = static_cast<AIObject*>(getVehicleAIObject());
    if (vehicle == nullptr || vehicle->hasType(ai::ITSoldier))
        return;
    onTeammateContact(vehicle->getInformation(m_side), float(aiTime()));
}

void BotMain::onTeammateContact(uint32_t vehicle, float time)
{
    m_teammateContact = vehicle;
    m_teammateContactTime = time;
}

void BotMain::clearTeammateContact()
{
    m_teammateContact = 0;
    // Lies 1000 s before the clock's zero, so a cleared contact looks old even at the start.
    m_teammateContactTime = -1000.0f;
}

void BotMain::updateThrottleFlag()
{
    const Information* info =
        informationManager != nullptr ? informationManager->getInformation(getCurrentEquipment()) : nullptr;
    m_keepThrottle = info != nullptr && (info->getTypes() & (1 << ai::ITAir)) != 0;
}

ICollisionRecordSource* BotMain::collisionRecords()
{
    IAICollisionHandler* handler = IAICollisionHandler::getInstance();
    return handler != nullptr ? handler->getRecordSource() : nullptr;
}

// Accepts a shot only while a collision query is active and unanswered, and then sets target to
// the query's point; on refusal target is untouched. A later accepted shot replaces the tracked
// one.
bool BotMain::requestShotTracking(int32_t shotId, const kov2::Vec3&, kov2::Vec3& target)
{
    const BotCollisionQuery::Result& query = m_collisionQuery.getResult();
    if (!query.active || query.answered)
        return false;
    m_trackedShot = shotId;
    target = query.queryPoint;
    return true;
}

void BotMain::onShotRemoved(int32_t shotId)
{
    // -1 also stands for no tracked shot, so without the second test a removal with id -1 would
    // match and clear the record.
    if (shotId != m_trackedShot || shotId == -1)
        return;
    m_trackedShot = -1;
    if (ICollisionRecordSource* records = collisionRecords())
        records->clearRecord(m_botNumber);
}

// Carries the bot's plan one step further, finding a default plan first if there is none. The
// height key and the pose come last, so they are laid over whatever the plan or resetControls left
// in the input.
void BotMain::executePlanStep()
{
    // A shot the handler finished following reaches the collision record.
    m_collisionQuery.takeHandlerRecord();
    // A plan made for another vehicle is not stepped for this one.
    if (!m_fallbackPlanActive && getCurrentEquipment() != m_equipment) {
        m_needNewPlan = true;
        m_equipmentCheck = true;
    }
    if (m_needNewPlan || m_plan == nullptr) {
        // Dropped before the default behaviour is asked, so planOf has no old plan to lend out.
        dropPlan();
        IAISettings* settings = IAISettings::getInstance();
        Information* info =
            informationManager != nullptr ? informationManager->getInformation(getCurrentEquipment()) : nullptr;
        const int32_t type = settings != nullptr ? unitVehicleType(info) : -1;
        // A vehicle type without behaviours has nothing to plan with: its bots stand by.
        const bool anyBehaviour =
            std::any_of(m_behaviours.begin(), m_behaviours.end(), [](const BotBehaviour* b) { return b != nullptr; });
        if (type >= 0 && anyBehaviour) {
            uint32_t times = 0;
            if (BotBehaviour* fallback = settings->getDefaultBehaviour(type)) {
                AI::reportLimiter().clear(m_botNumber, RCNoDefaultBehaviour);
                // planOf takes plans only from an initiated pattern, and the default behaviour has
                // not gone through a full computeUrgency here.
                if (BotBehaviourPattern* pattern = fallback->getPattern())
                    pattern->initiate(m_botNumber);
                if (BAPStatement* plan = planOf(fallback)) {
                    AI::changePlanOwner(plan, fallback, this);
                    m_plan = plan;
                    m_needNewPlan = false;
                    m_planFromDefault = true;
                }
            }
            else if (AI::reportLimiter().raise(m_botNumber, RCNoDefaultBehaviour, times))
                kov2::DebugMessage(kov2::DTAssert, c_botSource, __LINE__, "defaultBehaviour")
                    << "No default behaviour for vehicle type " << type;
        }
    }
    if (!m_needNewPlan && m_plan != nullptr) {
        bool success = true;
        bool finished = false;
        if (m_interpreter != nullptr)
            m_interpreter->interpret(m_plan, this, success, finished);
        else
            success = false;
        // The step itself may have dropped the plan (a death, another vehicle).
        m_needNewPlan = m_needNewPlan || finished || !success;
        // A finished or failed plan stays in m_plan for now; m_needNewPlan makes the next step or
        // decision drop it. Its keys are released at once, and it can no longer be kept.
        if (m_needNewPlan) {
            m_planKept = false;
            resetControls(true, true, true);
        }
    }
    updateHeightChannel();
    updatePose();
}

void BotMain::updateHeightChannel()
{
    // Without the AI's records (a bot outside a running AI) there is nothing to look at.
    if (informationManager == nullptr)
        return;
    const Information* info = informationManager->getInformation(getCurrentEquipment());
    if (info == nullptr) {
        uint32_t times = 0;
        if (AI::reportLimiter().raise(m_botNumber, RCEquipmentMissing, times))
            kov2::DebugMessage(kov2::DTAssert, c_botSource, __LINE__, "botEquipment") << "Equipment missing";
        return;
    }
    AI::reportLimiter().clear(m_botNumber, RCEquipmentMissing);
    if ((info->getTypes() & (1 << ai::ITSoldier)) == 0) {
        m_input.setInput(kov2::io::PIMenuSelect9, 0.0f);
        return;
    }
    // High above the ground a soldier holds the key (at exactly 5 it keeps its value).
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    if (environment != nullptr && environment->getHeightAboveTerrain(info->getPosition()) > 5.0f)
        m_input.setInput(kov2::io::PIMenuSelect9, 1.0f);
}

// Puts the bot back to a fresh start: no plan, no cached paths, empty memories and sensing from
// its first stage. Behaviours and weights stay set up, but their patterns are withdrawn and need
// initiating before planOf uses them.
void BotMain::resetState()
{
    dropPlan();
    m_pathPlanner->resetPathCaches();
    m_needNewPlan = true;
    m_orderedBehaviour = 255;
    m_sightMemory.clear();
    m_fireMemory.clear();
    m_senseStage = 0;
    m_senseCursor = 0;
    m_senseCandidates.clear();
    for (BotBehaviour* b : m_behaviours)
        if (b != nullptr && b->getPattern() != nullptr)
            b->getPattern()->withdraw(m_botNumber);
}

// ---- controls ----

void BotMain::resetControls(bool axes, bool look, bool buttons)
{
    using namespace kov2::io;
    const Information* info =
        informationManager != nullptr ? informationManager->getInformation(getCurrentEquipment()) : nullptr;
    const int32_t types = info != nullptr ? info->getTypes() : 0;
    if (axes) {
        m_input.setInput(PIYaw, 0.0f);
        m_input.setInput(PIPitch, 0.0f);
        m_input.setInput(PIRoll, 0.0f);
        // Aircraft keep their throttle, since cutting it between two plans would let them lose
        // speed. Without a record the types are 0 and the throttle is released.
        if ((types & (1 << ai::ITAir)) == 0)
            m_input.setInput(PIThrottle, 0.0f);
    }
    if (look) {
        m_input.setInput(PIMouseLookX, 0.0f);
        m_input.setInput(PIMouseLookY, 0.0f);
    }
    if (buttons) {
        // PIMenuSelect9 is missing on purpose of this list's scope: updateHeightChannel sets it.
        for (int index : {PIFire, PIAltFire, PIMenuSelect1, PIMenuSelect2, PIMenuSelect3, PIMenuSelect4,
                          PIMenuSelect5, PIMenuSelect6})
            m_input.setInput(index, 0.0f);
        // A living soldier's stance is held through these two.
        if (isDead() || (types & (1 << ai::ITSoldier)) == 0) {
            m_input.setInput(PICrouch, 0.0f);
            m_input.setInput(PILie, 0.0f);
        }
        m_input.setInput(PIUse, 0.0f);
        m_input.setInput(PIReload, 0.0f);
    }
}

void BotMain::outputControls(bool skipped)
{
    using namespace kov2::io;
    // A skipped turn releases lie, fire and reload before sending, so they do not stay pressed;
    // steering and crouch go out with their last values.
    if (skipped)
        for (int index : {PILie, PIFire, PIAltFire, PIReload})
            m_input.setInput(index, 0.0f);
    kov2::world::IPlayer* p = player();
    IAIGameQueries* queries = AI::gameQueries();
    if (p != nullptr && queries != nullptr)
        queries->setPlayerInput(p, m_input);
}

void BotMain::setWantedPose(int32_t pose)
{
    // While a press waits for its stance the wish is locked, so a change of mind cannot break off
    // a half-made movement.
    if (!m_posePending)
        m_wantedPose = pose;
}

void BotMain::updatePose()
{
    // Within 10 s of a press a bot that does not want to lie only keeps lie released.
    if (m_wantedPose != 3 && !m_posePending && aiTime() < m_lastPosePress + 10.0) {
        m_input.setInput(kov2::io::PILie, 0.0f);
        return;
    }
    kov2::world::IPlayer* p = player();
    kov2::world::IObject* vehicle = p != nullptr ? p->getVehicle() : nullptr;
    IAIGameQueries* queries = AI::gameQueries();
    if (vehicle == nullptr || queries == nullptr)
        return;
    updatePose(queries->getSoldierStance(kov2::world::getRootParent(vehicle)));
}

// Presses the keys that lead from the current stance to the wanted one, where 1 is standing, 2
// crouching and 3 lying. Stance 0 means there is none to control and resets the wish to standing.
void BotMain::updatePose(int32_t stance)
{
    using namespace kov2::io;
    if (stance == 0) {
        m_wantedPose = 1;
        m_posePending = false;
        return;
    }
    if (m_wantedPose < 1 || m_wantedPose > 3 || stance < 1 || stance > 3) {
        kov2::DebugMessage(stance == 1 ? kov2::DTAssert : kov2::DTError, c_botSource, __LINE__, "false")
            << "Internal error, unknown pose.";
        return;
    }
    if (stance == m_wantedPose) {
        // Crouch is held while crouching is wanted; lie is only pressed to change.
        m_input.setInput(PICrouch, stance == 2 ? 1.0f : 0.0f);
        m_input.setInput(PILie, 0.0f);
        m_posePending = false;
        return;
    }
    // Into crouching: crouch; into or out of lying: lie; crouching to standing: release both.
    const bool crouch = m_wantedPose == 2;
    // The condition covers both tests before the question mark. Lying to standing presses lie;
    // lying to crouching presses crouch alone, as crouch rules lie out.
    const bool lie = m_wantedPose == 3 || stance == 3 ? !crouch : false;
    m_input.setInput(PICrouch, crouch ? 1.0f : 0.0f);
    m_input.setInput(PILie, lie ? 1.0f : 0.0f);
    m_lastPosePress = aiTime();
    // Stays set until the stance matches, and each call until then renews the press time, so the
    // 10 s count from the last press.
    m_posePending = true;
}

// ---- weights and orders ----

namespace {

bool copyWeights(std::vector<float>& into, const float* weights, int32_t count, const char* what)
{
    // The target's size is the number needed: with 12 slots, 15 weights are cut to the first 12
    // and 10 are refused. A refusal leaves the old weights unchanged.
    if (weights == nullptr || count < int32_t(into.size())) {
        kov2::DebugMessage(kov2::DTWarning, c_botSource, __LINE__)
            << what << " weights for " << (weights == nullptr ? 0 : count) << " behaviours, " << into.size()
            << " needed: ignored";
        return false;
    }
    into.assign(weights, weights + into.size());
    return true;
}

} // namespace

bool BotMain::setPersonalityWeights(const float* weights, int32_t count)
{
    if (!copyWeights(m_personalityWeights, weights, count, "Personality"))
        return false;
    computeEffectiveWeights();
    return true;
}

bool BotMain::setPersonalWeights(const float* weights, int32_t count)
{
    if (!copyWeights(m_personalWeights, weights, count, "Personal"))
        return false;
    computeEffectiveWeights();
    return true;
}

void BotMain::setCharacter(const std::string& moralAdmin, std::vector<float> personality)
{
    m_moralAdminName = moralAdmin;
    m_chosenPersonality = std::move(personality);
    // Before the first setup there are no slots to fill, so the choice is only stored and
    // setupForEquipment applies it.
    if (getBehaviourCount() <= 0)
        return;
    if (!m_chosenPersonality.empty())
        setPersonalWeights(m_chosenPersonality.data(), int32_t(m_chosenPersonality.size()));
    // The chosen admin draws the personality of the bot's level afresh.
    m_moraleLevel = -1;
    addMorale(0.0f);
}

// Takes over an order's weights and the behaviour it names. It is all or nothing: a bot that takes
// no orders, or a list that is too short, leaves the previous order standing.
bool BotMain::receiveOrder(const std::vector<float>& weights, int32_t behaviourId)
{
    if (!m_acceptsOrders)
        return false;
    if (weights.size() < m_orderWeights.size()) {
        kov2::DebugMessage(kov2::DTWarning, c_botSource, __LINE__)
            << "Order weights for " << weights.size() << " behaviours, " << m_orderWeights.size() << " needed: ignored";
        return false;
    }
    m_orderWeights.assign(weights.begin(), weights.begin() + std::ptrdiff_t(m_orderWeights.size()));
    m_orderedBehaviour = behaviourId;
    computeEffectiveWeights();
    kov2::DebugMessage(kov2::DTDebug, c_botSource, __LINE__)
        << "Bot " << m_botNumber << " recieved new order for behaviour " << behaviourId << ".";
    return true;
}

// The amount counts even if no admin is found and the result is false. The bot's own admin goes
// first, then the one named in setCharacter, then the side's standard one. An amount of 0 after
// setting m_moraleLevel to -1 has the admin judge the level again.
bool BotMain::addMorale(float amount)
{
    m_morale += amount;
    // The side's admin is looked up at use: the console may replace it.
    BotMoralAdmin* admin = m_moralAdmin;
    if (admin == nullptr && !m_moralAdminName.empty())
        if (AIConsole* console = AIConsole::getInstance())
            admin = console->getMoralAdmin(m_moralAdminName, getBehaviourCount());
    if (admin == nullptr)
        if (const IAISettings* settings = IAISettings::getInstance())
            admin = settings->getStandardMoralAdmin(m_side);
    return admin != nullptr && admin->update(*this, kov2::sharedRandom.nextFloat());
}

// Multiplies the four sources per behaviour: personality 0.5, order 2, no global entry and
// personal 1.5 give 1.5. A single 0 silences a behaviour, as makeDecision does not measure it. The
// result is stored, so it has to be computed again whenever a source changes.
void BotMain::computeEffectiveWeights()
{
    const size_t n = m_personalityWeights.size();
    m_effectiveWeights.assign(n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const float order = m_acceptsOrders ? m_orderWeights[i] : 1.0f;
        const float global = i < s_globalWeights.size() ? s_globalWeights[i] : 1.0f;
        m_effectiveWeights[i] = m_personalityWeights[i] * order * global * m_personalWeights[i];
    }
}

} // namespace tovi::tw
