// A side's strategic AI: bot records, the staged cycle, the strategy choice
// and the distribution of the side's bots over the strategic areas.
#include "AIStrategicEntity/SideSAI.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "AI/AIStrategicObjectManager.h"
#include "AI/BotBehaviourManager.h"
#include "AI/IAISettings.h"
#include "AI/IBotManager.h"
#include "AIBot/Waypoint.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIStrategic/IStrategicAreaView.h"
#include "AIStrategic/SAIDistribution.h"
#include "AIStrategic/SituationValues.h"
#include "AIStrategic/Strategy.h"
#include "AIStrategic/StrategyManager.h"
#include "AIStrategicEntity/AIStrategicArea.h"
#include "AIStrategicEntity/StrategicAreaWorld.h"
#include "AIStrategicMap/BotSpawner.h"
#include "AIUtils/ReportLimiter.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Random.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::DTAssert;
using kov2::DTDebug;
using kov2::DTWarning;

namespace {

constexpr const char* c_saiSource = "AIStrategic\\SAI";
// Both waits are compared with the now() clock in updateBotPos. A bot whose vehicle type is 0 must
// have gone more than 20 since its last order before it gets a new position, any other bot more
// than 35.
constexpr float c_footReorderTime = 20.0f;
constexpr float c_vehicleReorderTime = 35.0f;

// Whatever the bot manager holds at the index, or null.
Bot* botAt(int32_t botId)
{
    // The sign test comes before the cast to an unsigned index, so the -1 used for "none" never
    // turns into a huge index.
    IBotManager* bots = IBotManager::getInstance();
    return bots != nullptr && botId >= 0 ? bots->getBotOrNull(uint32_t(botId)) : nullptr;
}

std::string botName(int32_t botId)
{
    Bot* bot = botAt(botId);
    return std::to_string(botId) + " " + (bot != nullptr ? bot->getPlayerName() : std::string());
}

// The map has no object source of its own yet: its unit entries stay 0 and
// its tables carry the areas' and the round's values.
class NoMapObjects final : public ISAIMapSource {
public:
    // Both calls empty the caller's vector instead of leaving it alone, so entries from an earlier
    // use cannot reach the map as units.
    void collectHandles(int32_t, std::vector<int32_t>& handles) override { handles.clear(); }
    void describe(int32_t, int32_t, std::vector<SAIMapObject>& objects) override { objects.clear(); }
};

NoMapObjects s_noMapObjects;

} // namespace

// Sizes that are not above 0 become 1, which keeps the map's extent positive. m_map is built from
// m_sizeX and m_sizeZ, so the class must declare those two before it: members are initialised in
// order of declaration, not in the order written here.
SideSAI::SideSAI(int32_t side, float sizeX, float sizeZ)
    : m_side(side), m_sizeX(sizeX > 0.0f ? sizeX : 1.0f), m_sizeZ(sizeZ > 0.0f ? sizeZ : 1.0f),
      m_map(side, 1, 1, 0.0f, 0.0f, m_sizeX, m_sizeZ)
{
    DebugMessage(DTDebug, c_saiSource, __LINE__) << "SAI being created.";
    BotBehaviourManager* behaviours = BotBehaviourManager::getInstance();
    bool missing = behaviours == nullptr;
    // Once missing is true the right-hand side is no longer evaluated. That is what keeps a null
    // behaviour manager from being used here.
    for (const char* name : {"Idle", "MoveTo", "Avoid", "Fire"})
        missing = missing || behaviours->getBehaviourId(name) == -1;
    uint32_t times = 0;
    // The report is filed under the negated side, -1 or -2, so it cannot meet the reports that
    // placeBot files under bot ids, which are 0 or more. A side created with all behaviours
    // present clears it again.
    if (!missing)
        AI::reportLimiter().clear(-side, RCBehaviourMissing);
    else if (AI::reportLimiter().raise(-side, RCBehaviourMissing, times))
        DebugMessage(DTAssert, c_saiSource, __LINE__,
                     "m_idleBehaviourId!=-1 && m_moveToBehaviourId!=-1 && m_avoidBehaviourId!=-1 && "
                     "m_fireBehaviourId!=-1")
            << "Behaviour missing";
    const IAISettings* settings = IAISettings::getInstance();
    if (settings != nullptr && settings->isGraphicsEnabled())
        makeMapRenderers();
    // The index in m_bots is the bot id and an empty slot means no record. The size is only a
    // start: updateBots grows the vector for a higher id, and without settings it begins empty.
    m_bots.resize(size_t(std::max(0, settings != nullptr ? settings->getMaxBotCount() : 0)));
    DebugMessage(DTDebug, c_saiSource, __LINE__) << "SAI created.";
}

void SideSAI::makeMapRenderers()
{
    struct Placement {
        int32_t kind;
        std::pair<float, float> position, size;
    };
    // The first is off the screen.
    static const Placement c_placements[] = {
        {SAIMapRenderUtil::KindTemperature, {-1.0f, -1.0f}, {0.0f, 0.0f}},
        {SAIMapRenderUtil::KindTemperature, {0.1f, 0.8f}, {0.2f, 0.2f}},
        {SAIMapRenderUtil::KindOwnership, {0.31f, 0.8f}, {0.2f, 0.2f}},
        {SAIMapRenderUtil::KindUnitMix, {0.52f, 0.8f}, {0.2f, 0.2f}},
        {SAIMapRenderUtil::KindValueProduct, {0.8f, 0.5f}, {0.2f, 0.2f}},
    };
    for (const Placement& placement : c_placements) {
        // A kind for which no picture can be made is left out, so m_mapRenderers may be shorter
        // than the table and its indices need not match the rows above.
        std::unique_ptr<SAIMapRenderUtil> picture = SAIMapRenderUtil::create(m_map, placement.kind);
        if (picture == nullptr)
            continue;
        picture->place(placement.position, placement.size);
        m_mapRenderers.push_back(std::move(picture));
    }
}

// As long as no strategy is current the base class answers, so the out values then follow its
// rules.
bool SideSAI::getCurrentStrategyInfo(std::string& name, float& previous, float& heat, float& startTime) const
{
    const SAIStrategy* entry = m_strategies.current();
    if (entry == nullptr)
        return SAI::getCurrentStrategyInfo(name, previous, heat, startTime);
    name = entry->name;
    previous = entry->previousHeat;
    heat = entry->heat;
    startTime = entry->startTime;
    return true;
}

void SideSAI::debugRender()
{
    const IAISettings* settings = IAISettings::getInstance();
    const bool graphics = settings != nullptr && settings->isGraphicsEnabled();
    // A repaint draws the picture too: drawn twice, its alpha would make it
    // flash brighter at every map update.
    const bool repainted = m_mapUpdated && graphics;
    // The flag is cleared with or without graphics, so the hot cells are searched once for a
    // finished map update and not on each frame.
    if (m_mapUpdated) {
        if (graphics)
            for (auto& picture : m_mapRenderers)
                picture->refresh();
        m_mapUpdated = false;
        m_map.getTemperatureMap().findLargest(int32_t(m_hotCells.size()), m_hotCells.data());
    }
    if (graphics && !repainted)
        for (auto& picture : m_mapRenderers)
            picture->draw();
}

// A replaced or restarted side leaves no bookings in the areas.
SideSAI::~SideSAI()
{
    // Each bot that still has a record is taken out of the areas' sets. The areas are found
    // through the strategic object manager, so it has to be there still for the bookings to be
    // erased.
    for (size_t id = 0; id < m_bots.size(); ++id)
        if (m_bots[id] != nullptr)
            removeFromStrategy(int32_t(id), *m_bots[id]);
}

// Only writes the report and returns. The callers carry on afterwards, so each of them must itself
// bring the record and the sets back to a usable state. The expression text tells the reports
// apart, since __LINE__ is the same for all of them.
void SideSAI::assertion(const char* expression, const std::string& text) const
{
    DebugMessage(DTAssert, c_saiSource, __LINE__, expression) << text;
}

// Game time for order times, strategy ages and waits. The time budget in update() uses
// getElapsedTime() instead, and the two must not be mixed.
float SideSAI::now() const
{
    IAITimer* timer = IAITimer::getInstance();
    return timer != nullptr ? timer->getTime() : 0.0f;
}

// Gives null for a negative id, an id beyond the vector and an empty slot. The records are held by
// pointer, so a returned one survives a resize of m_bots, but not removeBot or a new record made
// for the same id.
SAIBot* SideSAI::record(int32_t botId)
{
    return botId >= 0 && size_t(botId) < m_bots.size() ? m_bots[size_t(botId)].get() : nullptr;
}

const SAIBot* SideSAI::getRecord(int32_t botId) const
{
    return botId >= 0 && size_t(botId) < m_bots.size() ? m_bots[size_t(botId)].get() : nullptr;
}

// Null without a manager, and also when the object found is not an AIStrategicArea. Callers have
// to test the result.
AIStrategicArea* SideSAI::area(int32_t index) const
{
    AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    return manager != nullptr ? dynamic_cast<AIStrategicArea*>(manager->getArea(index)) : nullptr;
}

std::vector<AIStrategicArea*> SideSAI::allAreas() const
{
    std::vector<AIStrategicArea*> areas;
    if (AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance())
        for (IAIStrategicArea* entry : manager->getAreas())
            if (auto* found = dynamic_cast<AIStrategicArea*>(entry))
                areas.push_back(found);
    return areas;
}

// The distribution steps handle each category by itself, with its own candidates and limits.
// Without categories all areas form a single one, which may be empty, so callers still have to
// cope with an empty list.
std::vector<std::vector<AIStrategicArea*>> SideSAI::categories() const
{
    AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    if (manager == nullptr || manager->getCategoryCount() == 0)
        return {allAreas()};
    std::vector<std::vector<AIStrategicArea*>> result;
    for (int32_t category = 0; category < manager->getCategoryCount(); ++category) {
        std::vector<AIStrategicArea*> areas;
        for (IAIStrategicArea* entry : manager->getCategoryAreas(category))
            if (auto* found = dynamic_cast<AIStrategicArea*>(entry))
                areas.push_back(found);
        result.push_back(std::move(areas));
    }
    return result;
}

// The world fills a pair: index 0 is attack, index 1 defence. On false both out values are left as
// they were, which is why callers set them to 0 first or skip the bot.
bool SideSAI::strengths(int32_t botId, float& attack, float& defence) const
{
    std::array<float, 2> unit{};
    if (!AI::strategicAreaWorld().getBotStrengths(botId, unit))
        return false;
    attack = unit[0];
    defence = unit[1];
    return true;
}

// Null when the bot has no usable unit or the manager finds nothing. The vehicle is passed only
// for a mobile unit; any other unit is looked up with -1 in its place.
AIStrategicArea* SideSAI::mostAttractiveArea(int32_t botId) const
{
    StrategicUnit unit;
    AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    if (manager == nullptr || !AI::strategicAreaWorld().getBotUnit(botId, unit) || !unit.isUnit)
        return nullptr;
    return dynamic_cast<AIStrategicArea*>(
        manager->getMostAttractiveArea(unit.position, unit.vehicleType, unit.isMobile ? unit.vehicle : -1, m_side));
}

// ---- the SAI's own operations --------------------------------------------------------

void SideSAI::addStrategy(Strategy* strategy)
{
    if (strategy == nullptr)
        return;
    m_strategies.add(strategy->getName());
    // Re-arms the warning in chooseStrategy, which is given once for each stretch of time without
    // strategies.
    m_warnedNoStrategy = false;
    DebugMessage(DTDebug, c_saiSource, __LINE__) << "Added strategy " << strategy->getName() << " to side " << m_side;
}

void SideSAI::setMapDimensions(int32_t, int32_t)
{
    DebugMessage(DTWarning, c_saiSource, __LINE__) << "Changing size of SAI map while SAI is running isn't supported yet.";
}

// An unknown bot reads as -22, so it can be told from a known bot that occupies no area, which
// reads as -1. getOrderedArea does the same with -44, whereas getLastOrderedArea gives -1 in both
// cases.
int32_t SideSAI::getOccupiedArea(int32_t botId) const
{
    const SAIBot* bot = getRecord(botId);
    return bot != nullptr ? bot->currentlyOccupiedSquare : -22;
}

int32_t SideSAI::getOrderedArea(int32_t botId) const
{
    const SAIBot* bot = getRecord(botId);
    return bot != nullptr ? bot->currentlyOrderedSquare : -44;
}

int32_t SideSAI::getLastOrderedArea(int32_t botId) const
{
    const SAIBot* bot = getRecord(botId);
    return bot != nullptr ? bot->lastOrderedSquare : -1;
}

int32_t SideSAI::getRequestCount(int32_t group) const
{
    const auto found = m_requestCounts.find(group);
    return found != m_requestCounts.end() ? found->second : 0;
}

// Only notes the id. The record is made in updateBots when the cycle reaches StageBots, so until
// then getRecord gives null for a new bot. Adding an id twice before that keeps one entry.
void SideSAI::addBot(int32_t botId)
{
    Bot* bot = botAt(botId);
    if (bot == nullptr)
        return;
    DebugMessage(DTDebug, c_saiSource, __LINE__)
        << "NEW BOT ADDED: " << botId << " " << bot->getPlayerName() << " on side " << m_side;
    if (std::find(m_newBots.begin(), m_newBots.end(), botId) == m_newBots.end())
        m_newBots.push_back(botId);
}

void SideSAI::removeBot(int32_t botId)
{
    const auto pending = std::remove(m_newBots.begin(), m_newBots.end(), botId);
    // This must be read before the erase, which invalidates the iterator.
    const bool wasPending = pending != m_newBots.end();
    m_newBots.erase(pending, m_newBots.end());
    SAIBot* bot = record(botId);
    // Added and gone again before the bookkeeping made its record: nothing to undo.
    if (bot == nullptr && wasPending)
        return;
    if (bot == nullptr) {
        assertion("m_bots[botId] != 0", "Trying to remove bot that is not present.");
        return;
    }
    const auto queued = std::find_if(m_respawnQueue.begin(), m_respawnQueue.end(),
                                     [botId](const RespawnEntry& e) { return e.botId == botId; });
    // A queued bot is dead and already out of the strategy, since takeOutDeadBot removed it or
    // updateBots never placed it. Only its queue entry has to go; any other bot is taken out of
    // the areas first.
    if (queued != m_respawnQueue.end())
        m_respawnQueue.erase(queued);
    else
        removeFromStrategy(botId, *bot);
    // Whatever a half-done transition left behind, no booking outlives the record.
    m_freeBots.erase(botId);
    m_assignedBots.erase(botId);
    for (AIStrategicArea* entry : allAreas()) {
        entry->getAvailableAttackers(m_side).erase(botId);
        entry->getAvailableDefenders(m_side).erase(botId);
        entry->getAssignedUnits(m_side).erase(botId);
        entry->getPresentUnits(m_side).erase(botId);
    }
    m_bots[size_t(botId)].reset();
}

// Restarts the cycle and the strategy heats but leaves the bot records, the free and assigned sets
// and the respawn queue as they are. The update time is set far into the past, so the wait in
// StageBots does not hold up a freshly reset side at the usual frequency.
bool SideSAI::reset()
{
    DebugMessage(DTDebug, c_saiSource, __LINE__) << "SAI being reseted.";
    m_strategies.resetHeats();
    m_enemyStrengths.fill(0.0f);
    m_enemyUnitCounts.fill(0.0f);
    m_mapUpdated = false;
    m_attackResources = m_defenceResources = 0;
    m_lastStrategicUpdate = -1000.0f;
    m_stage = StageStart;
    m_redistribute = true;
    DebugMessage(DTDebug, c_saiSource, __LINE__) << "SAI reseted.";
    return true;
}

// The map gets this object as its source in StageMap and asks it here for the round's values.
// Without an environment the tickets keep the defaults of SituationInputs, and without a current
// strategy so does the strategy age.
void SideSAI::computeStrategicValues(SituationTable& friendly, SituationTable& enemy)
{
    SituationInputs inputs;
    if (IAIEnvironment* environment = IAIEnvironment::getInstance()) {
        inputs.ownTickets = float(environment->getTeamTickets(m_side));
        inputs.otherTickets = float(environment->getTeamTickets(m_side == 1 ? 2 : 1));
    }
    inputs.time = now();
    if (const SAIStrategy* entry = m_strategies.current())
        inputs.strategyAge = inputs.time - entry->startTime;
    AI::computeStrategicValues(AI::getStrategicAreaView(), m_side, inputs, friendly, enemy);
}

// ---- the staged cycle ----------------------------------------------------------------

void SideSAI::update(float share)
{
    // The cycle is a state machine spread over many calls. m_stage says where the next call goes
    // on, and a call runs stage after stage until its time is used up, a stage has to wait, or the
    // cycle ends. The order matters: forces come before the strategy choice, the strategy before
    // the temperatures, and the count of resources before their distribution.
    IAITimer* timer = IAITimer::getInstance();
    if (timer == nullptr)
        return;
    const double start = timer->getElapsedTime();
    // 5 percent of the share is kept in reserve: a share of 0.004 leaves 0.0038. The limit is
    // tested between stages and between areas, so a single long stage can still overrun it.
    const double limit = double(share) * 0.95;
    auto late = [&] { return timer->getElapsedTime() - start > limit; };
    for (auto& bot : m_bots)
        if (bot != nullptr)
            bot->idleTime += timer->getFrameTime();
    for (;;) {
        switch (m_stage) {
        case StageStart: m_stage = StageNothing; break;
        case StageNothing: m_stage = StageStrengths; break;
        case StageStrengths:
            updateStrengths();
            m_stage = StageMap;
            break;
        case StageMap:
            // An unfinished map returns with the stage unchanged, so the next call continues with
            // the map. debugRender reads the same flag to see whether a repaint is due.
            m_mapUpdated = m_map.update(s_noMapObjects, *this, float(limit));
            if (!m_mapUpdated)
                return;
            m_stage = StageBots;
            break;
        case StageBots: {
            const IAISettings* settings = IAISettings::getInstance();
            const float frequency = settings != nullptr ? settings->getSAIUpdateFrequency() : 35.0f;
            if (!(frequency < now() - m_lastStrategicUpdate))
                return;
            updateBots();
            m_stage = StageAreas;
            break;
        }
        case StageAreas:
            // Each call of updateStrategicObjects handles one area, so the work can stop between
            // any two. The break leaves only this loop, not the switch.
            while (start + limit >= timer->getElapsedTime())
                if (updateStrategicObjects()) {
                    m_stage = StageStrategy;
                    break;
                }
            // The stage is still the same only when time ran out before the pass was complete. The
            // next call then goes on at the saved area cursor.
            if (m_stage == StageAreas)
                return;
            break;
        case StageStrategy:
            chooseStrategy();
            m_stage = StageTemperatures;
            break;
        case StageTemperatures:
            modifyStrategicObjectsTemperatures();
            m_stage = StageBotPositions;
            break;
        case StageBotPositions:
            updateBotPos();
            m_stage = StageBooked;
            break;
        case StageBooked:
            updateDistr();
            m_stage = StageResources;
            break;
        case StageResources: {
            distributeResources();
            // The number of own areas picks the branch. With at least one, defence is distributed
            // before attack; with none, distributeWNA sends out whatever is booked.
            const float owned = m_map.getFriendlyTable()[size_t(ai::Conditional::NumberOfFriendlyAreas)];
            m_stage = owned != 0.0f ? StageDefence : StageWithoutAreas;
            break;
        }
        case StageDefence:
            distributeDefence();
            m_stage = StageAttack;
            break;
        case StageAttack:
            distributeAttack();
            m_stage = StageArtillery;
            break;
        // The end of the cycle returns even when time is left, so one call never starts a second
        // cycle.
        case StageArtillery: m_stage = StageStart; return;
        case StageWithoutAreas:
            distributeWNA();
            m_stage = StageStart;
            return;
        default: m_stage = StageStart; return;
        }
        if (late())
            return;
    }
}

void SideSAI::updateStrengths()
{
    // The enemy units the side knows of, weighted; half the old value plus
    // half the new sum, so that the values follow the battle smoothly.
    std::vector<StrategicObjectFacts> objects;
    AI::strategicAreaWorld().collectObjects(m_side, kov2::Vec2(0.0f, 0.0f), kov2::Vec2(m_sizeX, m_sizeZ), objects);
    for (const StrategicObjectFacts& object : objects) {
        if (!object.isUnit || !object.unitCheck || !isEnemySide(object.team))
            continue;
        for (size_t i = 0; i < 6; ++i)
            m_enemyStrengths[i] += object.weight * object.battleStrengths[i];
        // The combat type is an index into six counters, so a unit with a type outside 0 to 5 adds
        // its strengths but no count.
        if (object.combatType >= 0 && object.combatType < 6)
            m_enemyUnitCounts[size_t(object.combatType)] += object.weight;
    }
    for (size_t i = 0; i < 6; ++i) {
        // The sum was added on top of the old value, so halving now gives the mean of both. With
        // an old value of 8 and a new sum of 4 the result is 6; if nothing is seen next time it
        // falls to 3.
        m_enemyStrengths[i] *= 0.5f;
        m_enemyUnitCounts[i] *= 0.5f;
    }
}

// Turns the ids noted by addBot into records and then walks the respawn queue. It runs before the
// areas, the strategy and the distribution, so a new living bot can be booked in the same cycle.
void SideSAI::updateBots()
{
    for (int32_t botId : m_newBots) {
        Bot* bot = botAt(botId);
        if (bot == nullptr)
            continue;
        if (m_assignedBots.count(botId) != 0)
            assertion("assignedIter == m_assignedBots.end()", std::to_string(botId) + " already assiged.");
        if (bot->getTeam() != m_side)
            assertion("bot->getSide() == m_side", "Illegal bot " + std::to_string(botId) + " on side " +
                                                       std::to_string(bot->getTeam()) + " used by side " +
                                                       std::to_string(m_side));
        // The id cannot be negative here, because botAt gives null for those and the loop has
        // already skipped them.
        if (size_t(botId) >= m_bots.size())
            m_bots.resize(size_t(botId) + 1);
        m_bots[size_t(botId)] = std::make_unique<SAIBot>();
        // A dead bot waits in the queue without an area, marked by -1. A living one is put into an
        // area and into the free set at once.
        if (bot->isDead()) {
            m_respawnQueue.push_back({botId, -1});
            bot->setWaitingForSpawn(true);
            DebugMessage(DTDebug, c_saiSource, __LINE__) << "Dead.";
        }
        else {
            placeBot(botId);
            DebugMessage(DTDebug, c_saiSource, __LINE__) << "Alive.";
        }
        DebugMessage(DTDebug, c_saiSource, __LINE__) << m_side << " Bot added, id = " << botId;
    }
    m_newBots.clear();
    // The counters go back to 0 before the queue is walked, so counts from an earlier pass do not
    // add up with those of this one. The keys stay, which reads the same as a group never counted.
    for (auto& counter : m_requestCounts)
        counter.second = 0;
    const IAISettings* settings = IAISettings::getInstance();
    // An entry stays queued after its kit has been chosen, so a bot that remains dead is
    // considered again in the next pass. It leaves when placeBot finds the bot alive, when
    // removeBot drops it, or here when its record is gone.
    for (auto it = m_respawnQueue.begin(); it != m_respawnQueue.end();) {
        if (record(it->botId) == nullptr) {
            it = m_respawnQueue.erase(it);
            continue;
        }
        if (settings != nullptr && settings->isRespawnAllowed())
            BotSpawner::chooseKit(m_enemyUnitCounts.data(), it->area, it->botId);
        ++it;
    }
}

void SideSAI::takeOutDeadBot(int32_t botId)
{
    SAIBot* bot = record(botId);
    if (bot == nullptr)
        return;
    DebugMessage(DTDebug, c_saiSource, __LINE__) << "Dead";
    // The ordered area has to be read first, because removeFromStrategy sets it to -1. It goes
    // into the queue entry and is handed to the kit choice later.
    const int32_t ordered = bot->currentlyOrderedSquare;
    removeFromStrategy(botId, *bot);
    m_respawnQueue.push_back({botId, ordered});
    // Without this the record would still name the old area, and placeBot would take the respawned
    // bot for one already placed.
    resetRecord(*bot);
}

// Puts a living bot into the most attractive area for its unit and makes it free. If the bot has
// no unit yet or no area is found, it keeps its queue entry, so a later call can still place it.
void SideSAI::placeBot(int32_t botId)
{
    SAIBot* bot = record(botId);
    Bot* player = botAt(botId);
    if (bot == nullptr || player == nullptr)
        return;
    uint32_t times = 0;
    if (player->isDead()) {
        if (AI::reportLimiter().raise(botId, RCPlaceDeadBot, times))
            DebugMessage(DTAssert, c_saiSource, __LINE__, "false") << botName(botId);
        return;
    }
    // A living bot closes the report, so that the next call for a dead one counts as a new
    // occurrence.
    AI::reportLimiter().clear(botId, RCPlaceDeadBot);
    StrategicUnit unit;
    if (!AI::strategicAreaWorld().getBotUnit(botId, unit) || !unit.isUnit)
        return;
    // Placed already (a spawn report after the bookkeeping placed it): nothing to do.
    if (bot->currentlyOccupiedSquare != -1)
        return;
    AIStrategicArea* target = mostAttractiveArea(botId);
    if (target == nullptr) {
        std::ostringstream text;
        text << "Bot " << botName(botId) << " at " << unit.position.x << "/" << unit.position.z
             << " has no closest strategic area.";
        assertion("sob != 0", text.str());
        return;
    }
    occupy(botId, *bot, *target);
    // The entry is dropped only after the bot has been placed. Each earlier return leaves it in
    // the queue.
    const auto queued = std::find_if(m_respawnQueue.begin(), m_respawnQueue.end(),
                                     [botId](const RespawnEntry& e) { return e.botId == botId; });
    if (queued != m_respawnQueue.end()) {
        m_respawnQueue.erase(queued);
        DebugMessage(DTDebug, c_saiSource, __LINE__) << "Dead is alive";
    }
}

bool SideSAI::updateStrategicObjects()
{
    const std::vector<AIStrategicArea*> areas = allAreas();
    // The first step of a pass resets the cursor and the change flag. Both live in members because
    // a pass may stretch over several update() calls.
    if (m_passStart) {
        m_areasChanged = false;
        m_passStart = false;
        m_areaCursor = 0;
    }
    // One area per call, with its result added to the pass's flag. An empty list, or one that has
    // become shorter than the cursor, skips this and ends the pass.
    if (m_areaCursor < areas.size()) {
        bool changed = false;
        areas[m_areaCursor]->updateForces(m_side, changed);
        m_areasChanged = m_areasChanged || changed;
        ++m_areaCursor;
    }
    if (m_areaCursor < areas.size())
        return false;
    // A change in one area affects the whole side: every area's routes are dropped and every
    // ordered bot becomes free again. This waits for the last area so that it happens once per
    // pass. Booked bots keep their booking.
    if (m_areasChanged)
        for (AIStrategicArea* entry : areas) {
            entry->invalidateRoutes(m_side);
            releaseAreaBots(entry->getIndex());
        }
    m_passStart = true;
    return true;
}

// ---- strategies ----------------------------------------------------------------------

void SideSAI::chooseStrategy()
{
    StrategyManager* manager = StrategyManager::getInstance();
    if (m_strategies.empty()) {
        if (!m_warnedNoStrategy)
            DebugMessage(DTWarning, c_saiSource, __LINE__)
                << "Side " << m_side << " has no strategy: its bots are not distributed";
        m_warnedNoStrategy = true;
        return;
    }
    const SituationTable& friendly = m_map.getFriendlyTable();
    const SituationTable& enemy = m_map.getEnemyTable();
    const Strategy* current = m_strategies.getCurrentStrategy();
    auto evaluate = [&](Strategy* strategy) { return strategy->evaluate(friendly, enemy, current, m_side); };
    // A forced strategy takes the place of scoring and drawing. It has to be one of the side's
    // own; otherwise it is reported and the current strategy stays.
    if (Strategy* forced = manager != nullptr ? manager->getForcedStrategy(m_side) : nullptr) {
        evaluate(forced);
        const int32_t index = m_strategies.find(forced);
        if (index >= 0)
            setStrategy(index);
        else
            assertion("member", "Strategy " + forced->getName() + " does not belong to SAI " + std::to_string(m_side) + ".");
        return;
    }
    // Without a usable score the current strategy simply goes on, and no random number is used.
    if (!m_strategies.score(evaluate, now()))
        return;
    // One shared random number decides the draw among the scored strategies, so the choice can
    // differ between cycles with equal values.
    const int32_t chosen = m_strategies.draw(kov2::sharedRandom.nextFloat());
    Strategy* strategy = m_strategies.strategyAt(chosen);
    if (strategy == nullptr)
        assertion("stratIter->strategy != 0", "SAI on side " + std::to_string(m_side) + " has no valid strategy.");
    else if (manager != nullptr && manager->isDebugEnabled())
        DebugMessage(DTDebug, c_saiSource, __LINE__) << strategy->getName() << " was chosen as active strategy.";
    setStrategy(chosen);
}

void SideSAI::setStrategy(int32_t index)
{
    // When makeCurrent refuses the index nothing below runs, so the bots keep their orders and
    // bookings. Past this line the old distribution is undone as a whole and the bots end up in
    // the free set.
    if (!m_strategies.makeCurrent(index, now()))
        return;
    Strategy* strategy = m_strategies.getCurrentStrategy();
    m_map.setModifierTable(strategy != nullptr ? strategy->getTreeModifiers() : nullptr);
    for (AIStrategicArea* entry : allAreas()) {
        releaseAreaBots(entry->getIndex());
        for (bool attack : {true, false}) {
            // A copy is needed, because unbook erases from the very set the ids come from.
            const std::vector<int32_t> ids(entry->getAvailableUnits(attack, m_side).begin(),
                                           entry->getAvailableUnits(attack, m_side).end());
            for (int32_t botId : ids)
                unbook(botId, *entry, attack);
        }
    }
    DebugMessage(DTDebug, c_saiSource, __LINE__) << "STRATEGY CHANGED! Side: " << m_side << " New: "
                                                 << (strategy != nullptr ? strategy->getName() : std::string())
                                                 << " at " << now();
}

// ---- record transitions --------------------------------------------------------------

void SideSAI::resetRecord(SAIBot& bot)
{
    bot.idleTime = 0.0f;
    bot.currentlyOrderedSquare = bot.lastOrderedSquare = bot.currentlyOccupiedSquare = -1;
}

// A placed bot is in one of three states. Free: in m_freeBots. Booked: in an available set of the
// area it occupies and in m_assignedBots. Ordered: in the assigned set of its target area, also in
// m_assignedBots, with currentlyOrderedSquare set. In each state it is also in the present set of
// its occupied area. This method creates the free state.
void SideSAI::occupy(int32_t botId, SAIBot& bot, AIStrategicArea& target)
{
    if (bot.currentlyOrderedSquare != -1)
        assertion("m_currentlyOrderedSquare == -1",
                  "Bot " + botName(botId) + " is ordered to " + std::to_string(bot.currentlyOrderedSquare));
    bot.currentlyOrderedSquare = -1;
    bot.currentlyOccupiedSquare = target.getIndex();
    target.addPresentUnit(botId, m_side);
    if (m_assignedBots.count(botId) != 0)
        assertion("assignedIter == m_assignedBots.end()", std::to_string(botId) + " already assiged.");
    m_freeBots.insert(botId);
}

// Changes only where the bot stands. A booking moves along, since bookings belong to the occupied
// area. An order stays with its target, and m_freeBots and m_assignedBots are left alone.
void SideSAI::moveOccupation(int32_t botId, SAIBot& bot, AIStrategicArea& from, AIStrategicArea& to)
{
    if (bot.currentlyOccupiedSquare != from.getIndex())
        assertion("m_currentlyOccupiedSquare == oldSob->getId()",
                  "Bot " + botName(botId) + " is occupying " + std::to_string(bot.currentlyOccupiedSquare) + " not " +
                      std::to_string(from.getIndex()));
    to.addPresentUnit(botId, m_side);
    // A bot is booked as attacker or defender, not both, so the search stops at the first set that
    // held it. A free or ordered bot is in neither, and nothing is moved.
    for (bool attack : {true, false})
        if (from.getAvailableUnits(attack, m_side).erase(botId) != 0) {
            to.getAvailableUnits(attack, m_side).insert(botId);
            if (m_assignedBots.count(botId) == 0)
                assertion("assignedIter != m_assignedBots.end()", std::to_string(botId) + " is not assiged.");
            break;
        }
    from.removePresentUnit(botId, m_side);
    bot.currentlyOccupiedSquare = to.getIndex();
}

// Takes a bot from free to booked in the area it occupies. Without such an area it stays free,
// because a booking that no area holds could not be found again.
void SideSAI::book(int32_t botId, SAIBot& bot, bool attack)
{
    AIStrategicArea* where = area(bot.currentlyOccupiedSquare);
    if (where == nullptr) {
        assertion("position != 0", "Bot " + botName(botId) + " occupies no area.");
        return;
    }
    if (attack)
        where->registerAttacker(botId, m_side);
    else
        where->registerDefender(botId, m_side);
    m_freeBots.erase(botId);
    m_assignedBots.insert(botId);
}

// Takes a bot from booked to ordered: out of the source's available set and into the target's
// assigned set. It stays in m_assignedBots throughout. The result is the area it occupies, or -1
// for a bot without a record; an unknown target changes nothing.
int32_t SideSAI::orderBot(int32_t sourceArea, int32_t targetArea, int32_t botId, bool attack)
{
    SAIBot* bot = record(botId);
    if (bot == nullptr) {
        assertion("m_bots[botId] != 0", std::to_string(botId) + " is an unregistrered bot.");
        return -1;
    }
    AIStrategicArea* owner = area(targetArea);
    if (owner == nullptr) {
        assertion("sob != 0",
                  "Bot " + std::to_string(botId) + " ordered to unknown strategic object " + std::to_string(targetArea));
        return bot->currentlyOccupiedSquare;
    }
    if (bot->currentlyOrderedSquare != -1)
        assertion("m_currentlyOrderedSquare == -1",
                  "Bot " + botName(botId) + " is ordered to " + std::to_string(bot->currentlyOrderedSquare));
    bot->currentlyOrderedSquare = bot->lastOrderedSquare = targetArea;
    bot->lastOrderTime = now();
    AIStrategicArea* source = area(sourceArea);
    // The erase is the actual work and runs inside the condition. A failure is reported, but the
    // order still stands.
    if (source == nullptr || source->getAvailableUnits(attack, m_side).erase(botId) == 0)
        assertion("worked", "Bot " + botName(botId) + " could not be unregistrered as an available " +
                                (attack ? "attacker" : "defender") + " in " + std::to_string(sourceArea));
    owner->getAssignedUnits(m_side).insert(botId);
    return bot->currentlyOccupiedSquare;
}

// Ends an order. With drop the bot also leaves m_assignedBots and is in no state until the caller
// calls free() or forgets it. Without drop it is booked again in the area it occupies, as attacker
// or defender by the mode of the area that held the order.
void SideSAI::releaseOrder(int32_t botId, SAIBot& bot, AIStrategicArea& owner, bool drop)
{
    if (bot.currentlyOrderedSquare != owner.getIndex())
        assertion("m_currentlyOrderedSquare == owner->getId()", std::to_string(botId) + " " +
                                                                    std::to_string(bot.currentlyOrderedSquare) + " " +
                                                                    std::to_string(owner.getIndex()));
    if (owner.getAssignedUnits(m_side).erase(botId) == 0)
        assertion("assignedIter != owner->getAssignedUnits(sai->m_side).end()",
                  std::to_string(botId) + " is not assigned to " + std::to_string(owner.getIndex()));
    if (drop) {
        if (m_assignedBots.erase(botId) == 0)
            assertion("assIter != sai->m_assignedBots.end()", std::to_string(botId) + " not assiged.");
    }
    else if (AIStrategicArea* where = area(bot.currentlyOccupiedSquare)) {
        if (owner.isAttackMode(m_side))
            where->registerAttacker(botId, m_side);
        else
            where->registerDefender(botId, m_side);
    }
    else
        assertion("sob != 0", "Bot " + botName(botId) + " occupies no area.");
    bot.currentlyOrderedSquare = -1;
    // An order time of 0 lies far back for most of the game, so the reorder wait in updateBotPos
    // does not hold the bot up.
    bot.lastOrderTime = 0.0f;
}

// Takes a bot to free. wasBooked says where it comes from: true for a booked bot, whose available
// entry and assigned mark are erased here, false after releaseOrder with drop, which has already
// erased both. The wrong value leaves an entry behind or reports one that is not there.
void SideSAI::free(int32_t botId, SAIBot& bot, bool wasBooked)
{
    bot.currentlyOrderedSquare = -1;
    AIStrategicArea* where = area(bot.currentlyOccupiedSquare);
    if (where == nullptr)
        assertion("owner != 0", "Bot " + botName(botId) + " occupies no area.");
    if (wasBooked) {
        // The defenders are tried only when the bot was not among the attackers, since it can be
        // booked in one of the two at most.
        const bool removed = where != nullptr && (where->getAvailableAttackers(m_side).erase(botId) != 0 ||
                                                  where->getAvailableDefenders(m_side).erase(botId) != 0);
        if (!removed)
            assertion("worked", std::to_string(botId));
        if (m_assignedBots.erase(botId) == 0)
            assertion("assignedIter != m_assignedBots.end()", std::to_string(botId) + " not assigned.");
    }
    m_freeBots.insert(botId);
}

// Like free() for a booked bot, but with the area and the kind already known. It needs no record,
// so an id whose record is gone also leaves the set.
void SideSAI::unbook(int32_t botId, AIStrategicArea& where, bool attack)
{
    where.getAvailableUnits(attack, m_side).erase(botId);
    if (m_assignedBots.erase(botId) == 0)
        assertion("assignedIter != m_assignedBots.end()", std::to_string(botId) + " not assigned.");
    m_freeBots.insert(botId);
}

// Takes a bot out of every set, whatever its state. The occupied area stays in the record, so a
// caller that keeps the record has to reset it, as takeOutDeadBot does.
void SideSAI::removeFromStrategy(int32_t botId, SAIBot& bot)
{
    DebugMessage(DTDebug, c_saiSource, __LINE__) << "Remove";
    AIStrategicArea* occupied = area(bot.currentlyOccupiedSquare);
    if (bot.currentlyOrderedSquare != -1) {
        if (AIStrategicArea* owner = area(bot.currentlyOrderedSquare))
            releaseOrder(botId, bot, *owner, true);
        // releaseOrder has normally done this. The line matters when the ordered area no longer
        // exists and the call was skipped.
        m_assignedBots.erase(botId);
    }
    else if (bot.currentlyOccupiedSquare != -1) {
        // free() puts the bot into the free set for a moment; the erase at the end takes it out
        // again.
        if (m_assignedBots.count(botId) != 0 && occupied != nullptr)
            free(botId, bot, true);
    }
    if (occupied != nullptr)
        occupied->removePresentUnit(botId, m_side);
    else if (bot.currentlyOccupiedSquare != -1)
        assertion("sob != 0", "Bot " + botName(botId) + " occupies no area.");
    m_freeBots.erase(botId);
}

int32_t SideSAI::releaseAreaBots(int32_t areaIndex)
{
    AIStrategicArea* owner = area(areaIndex);
    if (owner == nullptr)
        return 0;
    // releaseOrder erases from this set, so the loop runs over a copy.
    const std::vector<int32_t> ids(owner->getAssignedUnits(m_side).begin(), owner->getAssignedUnits(m_side).end());
    int32_t released = 0;
    for (int32_t botId : ids) {
        SAIBot* bot = record(botId);
        if (bot == nullptr) {
            // An id without a record cannot be freed. It is erased so that the area does not count
            // it any longer, and it is not part of the returned number.
            owner->getAssignedUnits(m_side).erase(botId);
            continue;
        }
        // The two calls belong together: the first ends the order and the assigned mark, the
        // second makes the bot free. Without the second the bot would be in no set that the
        // distribution reads.
        releaseOrder(botId, *bot, *owner, true);
        free(botId, *bot, false);
        ++released;
    }
    return released;
}

void SideSAI::dropAssignedBot(int32_t areaIndex, int32_t botId)
{
    SAIBot* bot = record(botId);
    AIStrategicArea* owner = area(areaIndex);
    if (bot == nullptr || owner == nullptr)
        return;
    // The same pair as in releaseAreaBots, for a single bot. It is free afterwards and can be
    // booked again in the next StageResources.
    releaseOrder(botId, *bot, *owner, true);
    free(botId, *bot, false);
    DebugMessage(DTDebug, c_saiSource, __LINE__)
        << areaIndex << " " << owner->getName() << " dropped  bot: " << botId << " @ " << now();
}

void SideSAI::registerChanged(int32_t botId)
{
    DebugMessage(DTDebug, c_saiSource, __LINE__) << "Change. " << botId;
    SAIBot* bot = record(botId);
    if (bot == nullptr)
        return;
    // Whatever the bot was doing, it ends up free: an order is dropped, a booking undone. A bot
    // that is not placed yet is only logged.
    if (m_freeBots.count(botId) == 0) {
        if (bot->currentlyOrderedSquare != -1) {
            if (AIStrategicArea* owner = area(bot->currentlyOrderedSquare))
                releaseOrder(botId, *bot, *owner, true);
            free(botId, *bot, false);
            DebugMessage(DTDebug, c_saiSource, __LINE__) << "Was ordered " << botName(botId);
        }
        else if (bot->currentlyOccupiedSquare == -1)
            DebugMessage(DTDebug, c_saiSource, __LINE__) << "Otherwise " << botName(botId);
        else {
            free(botId, *bot, true);
            DebugMessage(DTDebug, c_saiSource, __LINE__) << "Not ordered " << botName(botId);
        }
    }
    else
        DebugMessage(DTDebug, c_saiSource, __LINE__) << "Free Changed " << botName(botId);
    // A bot without an area is left to placeBot, which also adds it to the free set.
    if (bot->currentlyOccupiedSquare == -1)
        return;
    // The best area is looked up with the bot's present unit, so it may differ from the one the
    // bot was placed in. The bot is already free here, and only its presence moves.
    AIStrategicArea* closest = mostAttractiveArea(botId);
    if (closest == nullptr || closest->getIndex() == bot->currentlyOccupiedSquare)
        return;
    if (AIStrategicArea* present = area(bot->currentlyOccupiedSquare)) {
        const int32_t old = bot->currentlyOccupiedSquare;
        moveOccupation(botId, *bot, *present, *closest);
        DebugMessage(DTDebug, c_saiSource, __LINE__) << "Occupy " << old << " -> " << closest->getIndex();
    }
}

// ---- distribution --------------------------------------------------------------------

void SideSAI::modifyStrategicObjectsTemperatures()
{
    Strategy* strategy = m_strategies.getCurrentStrategy();
    if (strategy == nullptr)
        return;
    // The modifiers are picked by the area's status for this side, so this has to follow both
    // updateForces and the strategy choice. The pointer is used within one expression, so even a
    // temporary table lives until applyStrategy returns.
    for (AIStrategicArea* entry : allAreas())
        entry->applyStrategy(strategy->getStatusModifiers(int32_t(entry->getStatus(m_side))).data(),
                             strategy->getSpecificObjectModifier(entry->getIndex()), m_side);
}

void SideSAI::updateBotPos()
{
    const float time = now();
    const IAISettings* settings = IAISettings::getInstance();
    for (AIStrategicArea* entry : allAreas()) {
        // moveOccupation changes the present sets, so the loop needs a copy. A bot moved to an
        // area further on in the list is looked at again there and may move once more in the same
        // pass.
        const std::vector<int32_t> present(entry->getPresentUnits(m_side).begin(), entry->getPresentUnits(m_side).end());
        for (int32_t botId : present) {
            StrategicUnit unit;
            SAIBot* bot = record(botId);
            if (bot == nullptr || !AI::strategicAreaWorld().getBotUnit(botId, unit) || !unit.isUnit)
                continue;
            const int32_t group = settings != nullptr ? settings->getVehicleGroup(unit.vehicleType) : 0;
            AIStrategicArea* best = entry;
            float bestValue = entry->getAttraction(unit.position, m_side);
            for (AIStrategicArea* neighbour : entry->getNeighbourOf()) {
                // A neighbour is considered only if it admits the bot's vehicle group and has not
                // ruled out its vehicle type. The present area is not tested, so a bot can stay
                // where it could not have gone.
                if (!neighbour->isAllowedVehicleGroup(group) || neighbour->isExpelledUnit(unit.vehicleType) ||
                    neighbour->isLandingZoneUnit(unit.vehicleType))
                    continue;
                const float value = neighbour->getAttraction(unit.position, m_side);
                // Only a strictly higher value wins. On a tie the bot stays, which keeps it from
                // hopping between two equal areas.
                if (value > bestValue) {
                    best = neighbour;
                    bestValue = value;
                }
            }
            if (best != entry)
                moveOccupation(botId, *bot, *entry, *best);
        }
        // Idle bots whose route is done get a new position in their area.
        std::vector<int32_t> idle(entry->getAssignedUnits(m_side).begin(), entry->getAssignedUnits(m_side).end());
        idle.insert(idle.end(), entry->getAvailableAttackers(m_side).begin(), entry->getAvailableAttackers(m_side).end());
        idle.insert(idle.end(), entry->getAvailableDefenders(m_side).begin(), entry->getAvailableDefenders(m_side).end());
        // The list holds the area's ordered bots and both kinds of booked ones. An ordered bot may
        // still be on its way, hence the presence test before a new position is given.
        for (int32_t botId : idle) {
            SAIBot* bot = record(botId);
            Bot* player = botAt(botId);
            StrategicUnit unit;
            if (bot == nullptr || player == nullptr || !AI::strategicAreaWorld().getBotUnit(botId, unit))
                continue;
            const float limit = unit.vehicleType == 0 ? c_footReorderTime : c_vehicleReorderTime;
            Waypoint* waypoint = player->getWaypoint();
            // Only a finished area route counts. A bot with no waypoint, or with one of another
            // kind, is left alone.
            const bool done = waypoint != nullptr && waypoint->isFinished() && waypoint->getKind() == Waypoint::KAreaRoute;
            if (done && time - bot->lastOrderTime > limit && entry->isPresent(botId, m_side)) {
                entry->reorderPresentBot(m_side, botId);
                // Starts the wait anew, so the bot is not moved again in the next cycle.
                bot->lastOrderTime = time;
            }
        }
    }
}

// Counts the strength bound to attack and defence before free bots are shared out. Attack sums use
// the attack value and defence sums the defence value, while rA and rD add the mean of both, the
// same measure as the presence sum x, so that they can be subtracted from it.
void SideSAI::updateDistr()
{
    m_redistribute = false;
    int32_t a = 0;
    int32_t d = 0;
    int32_t x = 0;
    float rA = 0.0f;
    float rD = 0.0f;
    for (AIStrategicArea* entry : allAreas()) {
        for (bool attack : {true, false}) {
            // The flags were set by distributeResources in the previous cycle. A surplus frees all
            // booked bots of that kind in every area, and the coming distributeResources divides
            // them again.
            const bool tooMany = attack ? m_tooManyAttackers : m_tooManyDefenders;
            const std::vector<int32_t> ids(entry->getAvailableUnits(attack, m_side).begin(),
                                           entry->getAvailableUnits(attack, m_side).end());
            for (int32_t botId : ids) {
                float attackStrength = 0.0f;
                float defenceStrength = 0.0f;
                if (tooMany) {
                    // Bots freed here are left out of the attack and defence sums but still count
                    // as present, so their strength shows up as free.
                    if (SAIBot* bot = record(botId))
                        free(botId, *bot, true);
                    m_redistribute = true;
                }
                else if (strengths(botId, attackStrength, defenceStrength)) {
                    // The sum is cut to a whole number after each bot, not at the end: two bots of
                    // 1.6 give 1 and then 2, not 3. The order of the bots can therefore change the
                    // result slightly.
                    if (attack)
                        a = int32_t(float(a) + attackStrength);
                    else
                        d = int32_t(float(d) + defenceStrength);
                    (attack ? rA : rD) += (attackStrength + defenceStrength) / 2.0f;
                }
            }
        }
        for (int32_t botId : entry->getPresentUnits(m_side)) {
            float attackStrength = 0.0f;
            float defenceStrength = 0.0f;
            if (strengths(botId, attackStrength, defenceStrength))
                x = int32_t(float(x) + (attackStrength + defenceStrength) / 2.0f);
        }
        for (int32_t botId : entry->getAssignedUnits(m_side)) {
            float attackStrength = 0.0f;
            float defenceStrength = 0.0f;
            if (!strengths(botId, attackStrength, defenceStrength))
                continue;
            if (entry->isAttackMode(m_side)) {
                a = int32_t(float(a) + attackStrength);
                rA += (attackStrength + defenceStrength) / 2.0f;
            }
            else {
                d = int32_t(float(d) + defenceStrength);
                rD += (attackStrength + defenceStrength) / 2.0f;
            }
        }
    }
    m_attackResources = a;
    m_defenceResources = d;
    // What is present but neither booked nor ordered. With 10 present, 4 in attack and 3 in
    // defence, 3 remain.
    m_freeResources = int32_t(float(x) - (rD + rA));
}

// Books each free bot as attacker or defender so that the sums approach the strategy's shares.
// Each booking is added to the sums at once, and the next bot is decided on the new balance.
// Without a strategy the aggression is 0.5.
void SideSAI::distributeResources()
{
    const SituationTable& table = m_map.getFriendlyTable();
    Strategy* strategy = m_strategies.getCurrentStrategy();
    const AI::SAIShares shares =
        AI::distributionShares(table[size_t(ai::Conditional::NumberOfFriendlyAreas)],
                               table[size_t(ai::Conditional::NumberOfNeutralAreas)],
                               table[size_t(ai::Conditional::NumberOfHostileAreas)],
                               strategy != nullptr ? strategy->getAggression() : 0.5f);
    // Remembers the side of the last booking for the surplus tests at the end. It starts as true,
    // so when no bot is booked only a surplus of defenders can be found.
    bool lastWasDefence = true;
    // A copy, since book() and the relocation below both change m_freeBots.
    const std::vector<int32_t> free(m_freeBots.begin(), m_freeBots.end());
    for (int32_t botId : free) {
        SAIBot* bot = record(botId);
        float attackStrength = 0.0f;
        float defenceStrength = 0.0f;
        if (bot == nullptr || !strengths(botId, attackStrength, defenceStrength))
            continue;
        AIStrategicArea* where = area(bot->currentlyOccupiedSquare);
        if (where != nullptr)
            where->addPresentUnit(botId, m_side);
        else {
            where = mostAttractiveArea(botId);
            if (where == nullptr)
                continue;
            // A free bot keeps its set; only its area is new.
            m_freeBots.erase(botId);
            occupy(botId, *bot, *where);
        }
        // A position is given only when the area differs from the last one the bot was sent to.
        // Otherwise it would be sent off again in each cycle in which it is free.
        if (where->getIndex() != bot->lastOrderedSquare) {
            where->reorderPresentBot(m_side, botId);
            bot->lastOrderedSquare = where->getIndex();
            bot->lastOrderTime = now();
        }
        const bool attack = AI::chooseAttack(m_attackResources, m_defenceResources, shares);
        if (attack)
            m_attackResources = int32_t(float(m_attackResources) + attackStrength);
        else
            m_defenceResources = int32_t(float(m_defenceResources) + defenceStrength);
        // The free sum falls by the mean of both values, as it was built. A bot with attack 3 and
        // defence 1 booked as attacker adds 3 to attack and takes 2 from free.
        m_freeResources = int32_t(float(m_freeResources) - (attackStrength + defenceStrength) / 2.0f);
        lastWasDefence = !attack;
        book(botId, *bot, attack);
    }
    const int32_t total = m_freeResources + m_attackResources + m_defenceResources;
    // Guards the divisions below. Without any strength there is no surplus either.
    if (total == 0) {
        m_tooManyAttackers = m_tooManyDefenders = false;
        return;
    }
    // A kind is in surplus when it exceeds its share by more than a fifth and also got the last
    // bot. With a share of 0.5 the limit is 0.6, so 7 of 10 in attack is too many. The last
    // booking can only be of one kind, so both flags are never set together.
    m_tooManyAttackers = shares.attack * 1.2f < float(m_attackResources) / float(total) && !lastWasDefence;
    m_tooManyDefenders = shares.defence * 1.2f < float(m_defenceResources) / float(total) && lastWasDefence;
    if (m_tooManyAttackers || m_tooManyDefenders)
        m_redistribute = true;
}

namespace {

// Gives each area in turn, lowest strength ratio first, one more bot while any books one.
int32_t gatherByRatio(std::vector<AIStrategicArea*> heap, int32_t side)
{
    // The list is a private copy, so areas can be taken out freely. An area that gets a bot goes
    // back to the end, one that gets none is out for the rest of the call, and the loop ends when
    // all are out.
    int32_t booked = 0;
    while (!heap.empty()) {
        // The ratio is a whole-number quotient: 3 assigned of 4 required gives 0, 8 of 4 gives 2,
        // no requirement gives 1. The area with 3 of 4 is served first. Among equals the earliest
        // wins, and since served areas go to the end, they take turns.
        const auto lowest = std::min_element(heap.begin(), heap.end(), [side](AIStrategicArea* a, AIStrategicArea* b) {
            return a->getStrengthRatio(side) < b->getStrengthRatio(side);
        });
        AIStrategicArea* target = *lowest;
        heap.erase(lowest);
        if (target->gatherUnits(1, side) > 0) {
            heap.push_back(target);
            ++booked;
        }
    }
    return booked;
}

} // namespace

// In each category, picks the areas to defend, releases the ordered bots of those that dropped
// out, and spreads the booked defenders over the picked ones. It runs before distributeAttack, so
// the modes set here are what that step finds.
void SideSAI::distributeDefence()
{
    Strategy* strategy = m_strategies.getCurrentStrategy();
    const int32_t defences = strategy != nullptr ? strategy->getNumberOfDefences() : 0;
    if (defences == 0)
        return;
    for (const std::vector<AIStrategicArea*>& category : categories()) {
        int32_t released = 0;
        std::vector<AI::AreaValue> list;
        for (AIStrategicArea* entry : category) {
            const float value = entry->getDefenceValue(m_side);
            // Three bands: above 0.1 the area is a candidate, at 0 or below a defended area loses
            // its bots, and between the two it is neither. An area at 0.05 keeps its bots but gets
            // no more, which avoids releasing them over a small dip.
            if (value > 0.1f)
                list.push_back({entry->getIndex(), value});
            else if (value <= 0.0f && !entry->isAttackMode(m_side))
                released += releaseAreaBots(entry->getIndex());
        }
        AI::sortCandidates(list);
        // Areas cut from the candidates give back their bots only if they are in defence mode.
        // Bots ordered to an attack there are not touched.
        for (const AI::AreaValue& cut : AI::cutDefenceCandidates(list, defences))
            if (AIStrategicArea* entry = area(cut.index); entry != nullptr && !entry->isAttackMode(m_side))
                released += releaseAreaBots(cut.index);
        if (list.empty())
            continue;
        if (m_tooManyDefenders && !m_redistribute && released == 0) {
            for (auto it = list.rbegin(); it != list.rend() && released == 0; ++it)
                if (AIStrategicArea* entry = area(it->index); entry != nullptr && !entry->isAttackMode(m_side)) {
                    DebugMessage(DTDebug, c_saiSource, __LINE__) << "OF from " << it->index;
                    released += releaseAreaBots(it->index);
                }
            continue;
        }
        std::vector<AIStrategicArea*> heap;
        for (const AI::AreaValue& entry : list) {
            if (AIStrategicArea* target = area(entry.index)) {
                // The mode has to be set before the gathering, because it is what marks the area's
                // orders as defence in updateDistr and releaseOrder.
                target->setAttackMode(m_side, false);
                heap.push_back(target);
            }
            if (int32_t(heap.size()) >= defences)
                break;
        }
        gatherByRatio(heap, m_side);
    }
}

// The counterpart of distributeDefence for attacks. Besides picking targets it keeps count of the
// category's booked attackers, so that those left over can be sent to further candidates at the
// end.
void SideSAI::distributeAttack()
{
    Strategy* strategy = m_strategies.getCurrentStrategy();
    const int32_t attacks = strategy != nullptr ? strategy->getNumberOfAttacks() : 0;
    if (attacks == 0)
        return;
    for (const std::vector<AIStrategicArea*>& category : categories()) {
        int32_t released = 0;
        int32_t booked = 0;
        std::vector<AI::AreaValue> list;
        for (AIStrategicArea* entry : category) {
            const float value = entry->getAttackValue(m_side);
            // Counted over all areas of the category, candidates or not, because a booked attacker
            // may stand in an area that is no target itself.
            booked += entry->getNumberOfAvailableAttackers(m_side);
            if (value > 0.1f)
                list.push_back({entry->getIndex(), value});
            else if (value <= 0.0f && entry->isAttackMode(m_side))
                released += releaseAreaBots(entry->getIndex());
        }
        AI::sortCandidates(list);
        for (const AI::AreaValue& cut : AI::cutAttackCandidates(list, attacks))
            if (AIStrategicArea* entry = area(cut.index); entry != nullptr && entry->isAttackMode(m_side))
                released += releaseAreaBots(cut.index);
        const bool overSupplied = m_tooManyAttackers && !m_redistribute && released == 0;
        if (overSupplied && !list.empty())
            list.pop_back();
        if (list.empty())
            continue;
        if (overSupplied) {
            for (auto it = list.rbegin(); it != list.rend() && released == 0; ++it)
                if (AIStrategicArea* entry = area(it->index); entry != nullptr && entry->isAttackMode(m_side))
                    released += releaseAreaBots(it->index);
            continue;
        }
        std::vector<AI::AreaValue> targets;
        // Candidates already in attack mode are taken first, in their sorted order. A running
        // attack thus comes before a better valued area that would have to be started from
        // nothing.
        for (auto it = list.begin(); it != list.end() && int32_t(targets.size()) <= attacks;) {
            AIStrategicArea* entry = area(it->index);
            if (entry != nullptr && entry->isAttackMode(m_side)) {
                targets.push_back(*it);
                it = list.erase(it);
            }
            else
                ++it;
        }
        for (auto it = list.begin(); it != list.end() && int32_t(targets.size()) <= attacks; ++it)
            targets.push_back(*it);
        std::vector<AIStrategicArea*> heap;
        // The loop goes by index because targets can grow inside it, which would invalidate an
        // iterator. It still ends: each addition takes one entry from list.
        for (size_t i = 0; i < targets.size(); ++i) {
            AIStrategicArea* entry = area(targets[i].index);
            if (entry == nullptr)
                continue;
            entry->setAttackMode(m_side, true);
            int32_t count = 0;
            // The ratio is a whole-number quotient, so above 0.1 means at least 1: the requirement
            // is met or there is none. Such a target stays in even if it gathers nobody now.
            if (entry->gatherForces(m_side, count) || entry->getStrengthRatio(m_side) > 0.1f) {
                booked -= count;
                heap.push_back(entry);
            }
            else if (!list.empty()) {
                // A target that cannot gather at all gives way to the next candidate.
                targets.push_back(list.front());
                list.erase(list.begin());
            }
        }
        // The targets that stayed in share the remaining attackers one at a time, and each bot
        // gathered lowers the count of those still waiting.
        booked -= gatherByRatio(heap, m_side);
        // Attackers still booked go to the remaining candidates in order, beyond the targets
        // chosen above. Each round removes one candidate, so the loop ends even if nobody can be
        // gathered.
        while (booked > 0 && !list.empty()) {
            if (AIStrategicArea* entry = area(list.front().index)) {
                entry->setAttackMode(m_side, true);
                int32_t count = 0;
                entry->gatherForces(m_side, count);
                booked -= count;
            }
            list.erase(list.begin());
        }
    }
}

// Used while the side owns no area. There is no ranking or limit here: each area in turn asks for
// as many bots as it has booked itself.
void SideSAI::distributeWNA()
{
    for (const std::vector<AIStrategicArea*>& category : categories()) {
        if (category.empty()) {
            DebugMessage(DTDebug, c_saiSource, __LINE__) << "No attack!";
            continue;
        }
        for (AIStrategicArea* entry : category) {
            // Defenders and attackers are gathered under their own mode, so the mode has to be
            // switched between the two requests. Every area is left in attack mode.
            entry->setAttackMode(m_side, false);
            if (const int32_t n = entry->getNumberOfAvailableDefenders(m_side); n > 0)
                entry->gatherUnits(n, m_side);
            entry->setAttackMode(m_side, true);
            if (const int32_t n = entry->getNumberOfAvailableAttackers(m_side); n > 0)
                entry->gatherUnits(n, m_side);
        }
    }
}

// The two unnamed integers are ignored; the side's map always starts as a single cell grid in the
// constructor.
std::unique_ptr<SAI> AI::makeSideSAI(int32_t side, int32_t, int32_t, float sizeX, float sizeZ)
{
    return std::make_unique<SideSAI>(side, sizeX, sizeZ);
}

} // namespace tovi::tw
