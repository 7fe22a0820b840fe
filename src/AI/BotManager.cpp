/*
 * Keeps the roster of bots and divides each frame's time share among them. A bot is named by its
 * index in m_bots; the alive, dead and deactivated lists hold such indexes, and m_playerToBot
 * leads from a player id to one. update first moves bots between the lists, then rebuilds the
 * queues and deals the damage, and last runs plans, decisions, path searches, hearing and sight,
 * each against a deadline of its own. Waiting bots gain priority by level of detail, and the
 * queues serve the highest first. Records point at bots that m_ownedBots owns, so both must be
 * emptied together.
 */
#include "AI/BotManager.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "AI/AIMain.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotMain.h"
#include "AI/IAISettings.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AI/SAI.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIUtils/ReportLimiter.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::tw {

using kov2::DebugMessage;

namespace {

constexpr const char* c_botManagerSource = "AI\\BotManager";

// The result indexes the three-entry tuning tables and counters, so a level set outside 0 to 2 is
// pulled in: -1 counts as 0 and 7 as 2.
int32_t levelOf(const Bot& bot) { return std::clamp(bot.getLodLevel(), 0, 2); }

// Priorities grow every frame a bot waits; a script's huge priority must
// not wrap them round.
void grow(int32_t& priority, int32_t by)
{
    // Added in 64 bits and then clamped: 2147483600 plus 100 stays at 2147483647 instead of
    // turning negative, which would send the longest-waiting bot to the back.
    const int64_t sum = int64_t(priority) + int64_t(by);
    priority = int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// The strategic AI of a side while the strategic AI runs, else null.
SAI* runningSAI(int32_t side)
{
    AIMain* main = AIMain::getInstance();
    return main != nullptr && main->isSAIEnabled() ? main->getSAI(side) : nullptr;
}

// A weapon fired this long ago still makes its noise.
constexpr float c_weaponNoiseTime = 3.0f;

} // namespace

BotManager* BotManager::s_manager = nullptr;

// The pool of spare bots is filled here, at most 256 of them and none without settings. Each
// starts with player id -1 and side 0, so whoever takes one must give it a player.
BotManager::BotManager()
{
    s_manager = this;
    const IAISettings* settings = IAISettings::getInstance();
    const int32_t count = settings != nullptr ? std::min(settings->getMaxBotCount(), 256) : 0;
    for (int32_t i = 0; i < count; ++i)
        m_spareBots.push_back(std::make_unique<BotMain>(-1, 0, std::string(), std::string()));
}

std::unique_ptr<Bot> BotManager::takeSpareBot()
{
    // Ownership passes to the caller, and the pool is not refilled here; once it runs dry the
    // result is null.
    if (m_spareBots.empty())
        return nullptr;
    std::unique_ptr<Bot> bot = std::move(m_spareBots.front());
    m_spareBots.pop_front();
    return bot;
}

BotManager::~BotManager()
{
    // A newer manager may have registered itself before this one goes; its pointer must then stay.
    if (s_manager == this)
        s_manager = nullptr;
}

// ---- the queues ----

void BotManager::Queue::push(Record* record)
{
    // push_heap orders by the record's priority as it is now. A priority must therefore not change
    // while its record waits in a queue: the passes grow it before the push and reset it after the
    // pop.
    m_heap.push_back(record);
    std::push_heap(m_heap.begin(), m_heap.end(), [this](const Record* a, const Record* b) { return less(a, b); });
}

BotManager::Record* BotManager::Queue::pop()
{
    // An empty queue gives null, and the loops that drain the queues end on it.
    if (m_heap.empty())
        return nullptr;
    // pop_heap only moves the greatest record to the back of the vector; it still has to be taken
    // off there.
    std::pop_heap(m_heap.begin(), m_heap.end(), [this](const Record* a, const Record* b) { return less(a, b); });
    Record* top = m_heap.back();
    m_heap.pop_back();
    return top;
}

// ---- the roster ----

int32_t BotManager::createBot(std::unique_ptr<Bot> bot)
{
    // Cleared first, so that after a refused bot it reads null and not the bot added before.
    m_lastAddedBot = nullptr;
    if (bot == nullptr)
        return -1;
    // Must come before mapPlayer overwrites the entry: the old bot can be found only while the
    // player id still leads to it.
    releaseStaleBot(bot->getPlayerId());
    // A bot made after the view distance was set sees as far as the others.
    if (IAISettings* settings = IAISettings::getInstance())
        bot->setViewDistance(settings->getViewDistance());
    Record record;
    record.bot = bot.get();
    // The index is the position the record is about to take. Records are not removed singly, so it
    // stays valid until reset.
    record.index = int32_t(m_bots.size());
    bot->setBotNumber(record.index);
    // State 2 goes with the dead list and 0 with the living one. A new bot starts as dead, and
    // revive brings it to life once its player's soldier lives.
    record.state = 2;
    m_deadBots.push_back(record.index);
    m_bots.push_back(record);
    mapPlayer(bot->getPlayerId(), record.index);
    m_lastAddedBot = bot.get();
    // Moving the unique_ptr leaves the bot at its address, so the raw pointers in the record and
    // in m_lastAddedBot stay good.
    m_ownedBots.push_back(std::move(bot));
    return record.index;
}

void BotManager::mapPlayer(int32_t playerId, int32_t index)
{
    if (playerId < 0)
        return;
    // The table grows to reach the id and fills the gap with -1, meaning no bot: id 300 in a table
    // of 256 entries makes it 301 long, with 256 to 299 at -1.
    if (size_t(playerId) >= m_playerToBot.size())
        m_playerToBot.resize(size_t(playerId) + 1, -1);
    m_playerToBot[size_t(playerId)] = index;
}

void BotManager::releaseStaleBot(int32_t playerId)
{
    // Deactivation sets the entry to -1, so a bot already deactivated is not found here and cannot
    // enter the deactivated list a second time.
    if (playerId < 0 || size_t(playerId) >= m_playerToBot.size() || m_playerToBot[size_t(playerId)] < 0)
        return;
    // The game destroyed that bot's player and gave its id to a new player
    // before the bot noticed: the old bot would drive the new player too.
    const int32_t index = m_playerToBot[size_t(playerId)];
    Record& record = m_bots[size_t(index)];
    DebugMessage(kov2::DTDebug, c_botManagerSource, __LINE__)
        << "Bot " << index << " lost its player id " << playerId << " to a new player";
    // The index may be in either list, so it is taken from both; remove does nothing where it is
    // absent. After that deactivate puts it in its new list.
    m_aliveBots.remove(index);
    m_deadBots.remove(index);
    m_pathfindingActive.remove(index);
    record.state = 2;
    record.pathfindingActive = false;
    record.bot->resetState();
    record.bot->setCurrentEquipment(0);
    deactivate(record);
}

bool BotManager::reactivateBot(int32_t playerId, int32_t side)
{
    // If the id still led to an old bot, that bot now joins the deactivated list, and with the
    // list otherwise empty it is the very one reused below.
    releaseStaleBot(playerId);
    if (m_deactivatedBots.empty())
        return false;
    const int32_t index = m_deactivatedBots.front();
    Bot& bot = *m_bots[size_t(index)].bot;
    // Read before setSide overwrites it; the debug line shows both sides.
    const int32_t oldSide = bot.getTeam();
    bot.setPlayerId(playerId);
    bot.setSide(side);
    bot.setDeactivated(false);
    mapPlayer(playerId, index);
    // It joins the dead list even if the new player already lives; the next revive finds that out
    // and sets up the record for a new life.
    m_deadBots.push_back(index);
    DebugMessage(kov2::DTDebug, c_botManagerSource, __LINE__) << oldSide << " " << side << " " << bot.getPlayerName();
    // The bot is registered with its side's strategic AI even while that is switched off, unlike
    // the events sent through runningSAI.
    if (AIMain* main = AIMain::getInstance())
        if (SAI* sai = main->getSAI(side))
            sai->addBot(index);
    m_deactivatedBots.pop_front();
    return true;
}

// Parts a bot from its player and puts it up for reuse by reactivateBot. The caller takes the
// index off the alive or dead list itself, and must not pass a bot that is already deactivated, or
// it would be listed twice.
void BotManager::deactivate(Record& record)
{
    // Kept before setPlayerId(-1) below, as it is needed to clear the table entry.
    const int32_t playerId = record.bot->getPlayerId();
    record.bot->setDeactivated(true);
    record.bot->setPlayerId(-1);
    record.hasSpawnPosition = false;
    if (playerId >= 0 && size_t(playerId) < m_playerToBot.size())
        m_playerToBot[size_t(playerId)] = -1;
    m_deactivatedBots.push_back(record.index);
}

// Takes the first bot of the side in the dead list, which is the one longest in it. Without a
// match the result is -1 and playerId is left as it was.
int32_t BotManager::deactivateDeadBotOfSide(int32_t side, int32_t* playerId)
{
    for (auto it = m_deadBots.begin(); it != m_deadBots.end(); ++it) {
        Record& record = m_bots[size_t(*it)];
        if (record.bot->getTeam() != side)
            continue;
        // Must be read before deactivate, which sets the bot's player id to -1.
        if (playerId != nullptr)
            *playerId = record.bot->getPlayerId();
        // The iterator is spent after this, but record refers into m_bots and stays usable.
        m_deadBots.erase(it);
        deactivate(record);
        DebugMessage(kov2::DTDebug, c_botManagerSource, __LINE__) << "Grunlik: deactivating " << record.index;
        return record.index;
    }
    return -1;
}

// Gives the bot's index, or -1 when the player has no bot or the bot lives. A bot can be dead and
// still be in the alive list, because it is buried only in update; that case is handled last.
int32_t BotManager::deactivateBotOfPlayer(int32_t playerId)
{
    if (playerId < 0 || size_t(playerId) >= m_playerToBot.size() || m_playerToBot[size_t(playerId)] < 0)
        return -1;
    const int32_t index = m_playerToBot[size_t(playerId)];
    Record& record = m_bots[size_t(index)];
    auto dead = std::find(m_deadBots.begin(), m_deadBots.end(), index);
    if (dead != m_deadBots.end()) {
        m_deadBots.erase(dead);
        deactivate(record);
        DebugMessage(kov2::DTDebug, c_botManagerSource, __LINE__) << "Grunlik: deactivating " << playerId;
        return index;
    }
    // A living bot cannot be taken from its player.
    if (!record.bot->isDead())
        return -1;
    auto alive = std::find(m_aliveBots.begin(), m_aliveBots.end(), index);
    if (alive == m_aliveBots.end()) {
        DebugMessage(kov2::DTAssert, c_botManagerSource, __LINE__,
                     "std::find(m_aliveBots.begin(), m_aliveBots.end(), deacId) != m_aliveBots.end()")
            << "Grunlik: deactivating " << playerId;
        return -1;
    }
    m_aliveBots.erase(alive);
    // Logged before deactivate, while the bot still has its player.
    DebugMessage(kov2::DTDebug, c_botManagerSource, __LINE__)
        << "Grunlik: deactivating " << playerId << " " << record.bot->getPlayerName();
    deactivate(record);
    return index;
}

// Takes a bot whose player already sits in a vehicle straight into the alive list, without passing
// through revive. Unlike createBot it refuses a player who already has a bot instead of releasing
// the old one; a refused bot is destroyed with the argument.
int32_t BotManager::addBotForPlayer(std::unique_ptr<Bot> bot)
{
    m_lastAddedBot = nullptr;
    if (bot == nullptr || getBotOfPlayerId(bot->getPlayerId()) != nullptr)
        return -1;
    IAIObject* vehicle = bot->getVehicleAIObject();
    if (vehicle == nullptr) {
        DebugMessage(kov2::DTAssert, c_botManagerSource, __LINE__, "pNewObject != 0")
            << "Bot " << bot->getPlayerName() << " assigned to an unknown object type: no AI object";
        return -1;
    }
    // The number is given before the setup, so the bot already knows its index while it is set up;
    // the record pushed below takes the same position.
    bot->setBotNumber(int32_t(m_bots.size()));
    bot->onEquipmentChanged();
    bot->setupForEquipment();
    if (equipmentOf(*bot) == nullptr)
        DebugMessage(kov2::DTDebug, c_botManagerSource, __LINE__) << "No information!";
    Record record;
    record.bot = bot.get();
    record.index = int32_t(m_bots.size());
    m_aliveBots.push_back(record.index);
    m_bots.push_back(record);
    mapPlayer(bot->getPlayerId(), record.index);
    m_lastAddedBot = bot.get();
    m_ownedBots.push_back(std::move(bot));
    return record.index;
}

void BotManager::enableBotScriptDebugger(bool on)
{
    for (Record& record : m_bots)
        record.bot->enableScriptDebugger(on);
}

// True means the bot was deactivated and the caller must erase it from the list it is walking. The
// index is not removed from the alive or dead list here, since that would break the caller's
// iterator.
bool BotManager::dropIfPlayerless(Record& record)
{
    Bot& bot = *record.bot;
    // A bot already deactivated has no player either and is left alone, or it would be listed for
    // reuse twice.
    if (bot.hasPlayer() || bot.isDeactivated())
        return false;
    // The game destroyed the player (a kick, a team balance) without
    // removing its bot first: the bot must not go on playing nobody.
    DebugMessage(kov2::DTDebug, c_botManagerSource, __LINE__)
        << "Bot " << record.index << " lost its player '" << bot.getPlayerName() << "'";
    record.state = 2;
    record.pathfindingActive = false;
    m_pathfindingActive.remove(record.index);
    bot.resetState();
    bot.setCurrentEquipment(0);
    const int32_t side = bot.getTeam();
    deactivate(record);
    if (AIMain* main = AIMain::getInstance())
        if (SAI* sai = main->getSAI(side))
            sai->removeBot(record.index);
    return true;
}

Bot* BotManager::getBotOfObject(IAIObject* object)
{
    if (object == nullptr) {
        DebugMessage(kov2::DTAssert, c_botManagerSource, __LINE__, "object");
        return nullptr;
    }
    // The map is filled anew by rebuild at each update, so a bot that changed vehicles since then
    // is still found under the old one.
    auto it = m_objectToBot.find(object);
    return it != m_objectToBot.end() ? getBotOrNull(uint32_t(it->second)) : nullptr;
}

void BotManager::onEquipmentChanged(int32_t playerId, IAIObject*)
{
    if (playerId < 0 || size_t(playerId) >= m_playerToBot.size() || m_playerToBot[size_t(playerId)] < 0)
        return;
    const int32_t index = m_playerToBot[size_t(playerId)];
    Bot& bot = *m_bots[size_t(index)].bot;
    // Changes between death and spawn are ignored; onBotSpawned does the same setup once the bot
    // has its new vehicle.
    if (bot.isWaitingForSpawn())
        return;
    if (bot.isDead())
        DebugMessage(kov2::DTDebug, c_botManagerSource, __LINE__) << "Bot dead: " << bot.getPlayerName();
    // The old plan is given up before the behaviours of the new vehicle type are set up, and the
    // decision asked for then chooses among the new ones.
    bot.onEquipmentChanged();
    bot.setupForEquipment();
    bot.requestDecision();
    if (SAI* sai = runningSAI(bot.getTeam()))
        sai->onBotChangedEquipment(index);
    DebugMessage(kov2::DTDebug, c_botManagerSource, __LINE__)
        << "Bot Changed equipment: " << index << " " << bot.getPlayerName();
}

void BotManager::onBotKilled(int32_t playerId)
{
    Bot* bot = getBotOfPlayerId(playerId);
    if (bot == nullptr)
        return;
    bot->setWaitingForSpawn(true);
    Record& record = m_bots[size_t(m_playerToBot[size_t(playerId)])];
    // Remembers the death for buryKilled. A bot that dies and spawns again between two updates
    // looks alive in the next one, and without this flag it would carry its old state into the new
    // life. Bots in the dead list need no flag.
    record.killed = record.state == 0;
    if (SAI* sai = runningSAI(bot->getTeam()))
        sai->onBotDied(m_playerToBot[size_t(playerId)]);
}

void BotManager::onBotSpawned(int32_t playerId)
{
    Bot* bot = getBotOfPlayerId(playerId);
    // Only a bot marked as waiting is set up, so a second spawn message for the same life does
    // nothing.
    if (bot == nullptr || !bot->isWaitingForSpawn())
        return;
    bot->setWaitingForSpawn(false);
    bot->onEquipmentChanged();
    bot->setupForEquipment();
    // Where it came to life, for the spawn line of the debug display.
    kov2::world::IPlayer* player =
        kov2::world::playerManager != nullptr ? kov2::world::playerManager->getPlayerById(playerId) : nullptr;
    if (kov2::world::IObject* vehicle = player != nullptr ? player->getVehicle() : nullptr) {
        Record& record = m_bots[size_t(m_playerToBot[size_t(playerId)])];
        record.spawnPosition = vehicle->getAbsolutePosition();
        record.hasSpawnPosition = true;
    }
    if (SAI* sai = runningSAI(bot->getTeam()))
        sai->onBotSpawned(m_playerToBot[size_t(playerId)]);
}

Bot* BotManager::livingBotOf(kov2::world::IPlayer* player)
{
    // The player must be flagged as AI, and the record must be in state 0; a bot not yet revived
    // or already buried gives null.
    if (player == nullptr || !player->testFlags(kov2::world::c_playerIsAi))
        return nullptr;
    const int32_t id = player->getId();
    if (id < 0 || size_t(id) >= m_playerToBot.size() || m_playerToBot[size_t(id)] < 0)
        return nullptr;
    const Record& record = m_bots[size_t(m_playerToBot[size_t(id)])];
    return record.state == 0 && !record.bot->isDeactivated() ? record.bot : nullptr;
}

kov2::world::IObject* BotManager::getVehicleWantedBy(kov2::world::IPlayer* player)
{
    Bot* bot = livingBotOf(player);
    // Null at any step, from no living bot to a vehicle whose object is gone, ends in a null
    // result.
    Information* wanted =
        bot != nullptr && informationManager != nullptr ? informationManager->getInformation(bot->getWantedVehicle())
                                                        : nullptr;
    AIObject* object = wanted != nullptr ? wanted->getAIObject() : nullptr;
    return object != nullptr ? object->getObject() : nullptr;
}

void BotManager::onPlayerUsedBotVehicle(kov2::world::IPlayer* player, kov2::world::IPlayer* botPlayer)
{
    IAIGameQueries* queries = AI::gameQueries();
    Bot* bot = livingBotOf(botPlayer);
    // The test for bot comes first: livingBotOf gives null for a null player, so botPlayer is
    // known to be valid when its team is asked for.
    if (bot == nullptr || player == nullptr || queries == nullptr ||
        queries->getPlayerTeam(player) != queries->getPlayerTeam(botPlayer))
        return;
    bot->onTeammateUsedVehicle(player);
}

int32_t BotManager::getDecisionResultTotal(uint32_t index)
{
    const Record* record = getRecord(index);
    return record != nullptr ? record->decisionResultTotal : 0;
}

void BotManager::setSensingQuotient(uint32_t sensing, uint32_t memory)
{
    // Summed as doubles, so two large counts cannot wrap round to 0. Only the proportion matters:
    // 3 and 1 give 0.75 and 0.25. Two zeros leave the old quotients in place.
    const double total = double(sensing) + double(memory);
    if (total == 0.0) {
        DebugMessage(kov2::DTWarning, c_botManagerSource, __LINE__) << "Total quotient cant be zero";
        return;
    }
    m_tuning.sensingQuotient = double(sensing) / total;
    m_tuning.memoryQuotient = 1.0 - m_tuning.sensingQuotient;
}

void BotManager::setSystemQuotient(uint32_t decisions, uint32_t pathfinding, uint32_t sensing)
{
    const double total = double(decisions) + double(pathfinding) + double(sensing);
    if (total == 0.0) {
        DebugMessage(kov2::DTWarning, c_botManagerSource, __LINE__) << "Total quotient cant be zero";
        return;
    }
    // Sensing has no quotient stored; update gives it what the other two leave. With 2, 1 and 1
    // decisions get 0.5, pathfinding 0.25, and 0.25 remains for hearing and sight.
    m_tuning.decisionQuotient = double(decisions) / total;
    m_tuning.pathfindingQuotient = double(pathfinding) / total;
}

// The checked lookup: an index outside the roster is reported and gives null. getBotOrNull is the
// silent one, for callers that expect misses.
const BotManager::Record* BotManager::getRecord(uint32_t index) const
{
    if (index >= m_bots.size()) {
        DebugMessage(kov2::DTAssert, c_botManagerSource, __LINE__, "index < m_bots.size()")
            << "Bot index " << index << " is outside the " << m_bots.size() << " bots";
        return nullptr;
    }
    return &m_bots[index];
}

Bot* BotManager::getBot(uint32_t index)
{
    const Record* record = getRecord(index);
    return record != nullptr ? record->bot : nullptr;
}

Bot* BotManager::getBotOrNull(uint32_t index) { return index < m_bots.size() ? m_bots[index].bot : nullptr; }

Bot* BotManager::getBotOfPlayerId(int32_t playerId)
{
    if (playerId < 0 || size_t(playerId) >= m_playerToBot.size() || m_playerToBot[size_t(playerId)] < 0)
        return nullptr;
    return getBotOrNull(uint32_t(m_playerToBot[size_t(playerId)]));
}

Bot* BotManager::findBotByName(const std::string& name)
{
    // Searches the whole roster, dead and deactivated bots included; with equal names the lowest
    // index wins.
    for (Record& record : m_bots)
        if (record.bot->getPlayerName() == name)
            return record.bot;
    return nullptr;
}

void BotManager::addDamage(float amount, uint32_t targetIndex, uint32_t sourceIndex)
{
    // Both must be bots of the roster: damage is never booked outside it.
    if (targetIndex >= m_bots.size() || sourceIndex >= m_bots.size()) {
        DebugMessage(kov2::DTAssert, c_botManagerSource, __LINE__, "targetIndex < m_bots.size()")
            << "Damage between bots " << sourceIndex << " and " << targetIndex << " outside the " << m_bots.size()
            << " bots";
        return;
    }
    // Amounts add up until applyDamage, but only the last source is kept, and it is credited with
    // the sum: 10 from bot 1 and then 5 from bot 2 are dealt as 15 by bot 2.
    m_bots[targetIndex].pendingDamage += amount;
    m_bots[targetIndex].damageSource = int32_t(sourceIndex);
}

bool BotManager::reset()
{
    // The queues hold pointers to records, so they are emptied before the records go.
    m_planned.clear();
    m_unplanned.clear();
    m_sensingQueue.clear();
    m_pathfindingInactiveQueue.clear();
    m_pathfindingActive.clear();
    m_objectToBot.clear();
    m_hearingCursor = 0;
    m_aliveBots.clear();
    m_deadBots.clear();
    m_deactivatedBots.clear();
    // The records go before the bots they point at.
    m_bots.clear();
    m_ownedBots.clear();
    m_lastAddedBot = nullptr;
    // The deactivated bots and the player table go with their records:
    // indexes kept past them would name bots that are gone.
    m_playerToBot.assign(256, -1);
    m_tuning = Tuning();
    AI::reportLimiter().clearAll();
    return true;
}

// ---- the frame ----

double BotManager::elapsed()
{
    // Without a timer the time stands at 0: a deadline then equals the share and is never passed,
    // so the passes run through all they have selected.
    IAITimer* timer = IAITimer::getInstance();
    return timer != nullptr ? timer->getElapsedTime() : 0.0;
}

Information* BotManager::equipmentOf(const Bot& bot)
{
    return informationManager != nullptr ? informationManager->getInformation(bot.getCurrentEquipment()) : nullptr;
}

void BotManager::update(double share)
{
    // The order matters: a bot killed and spawned again since the last update is buried here and
    // revived on the next line, with its state reset in between. rebuild follows so that it sees
    // the final alive list.
    buryKilled();
    revive();
    rebuild();
    applyDamage();
    // With a share of 0.010 the plans get 0.004 and 0.006 is left. Quotients of 0.5 for decisions
    // and 0.25 for pathfinding turn that into 0.003 and 0.0015, then 0.00015 for hearing and
    // 0.00135 for sight. Each pass counts from its own start, so time one pass saves or overruns
    // does not change the share of the next.
    executePlans(share * 0.4);
    const double rest = share * 0.6;
    const double remainder = 1.0 - m_tuning.pathfindingQuotient - m_tuning.decisionQuotient;
    m_passTimes.planningShare = rest * m_tuning.decisionQuotient;
    double start = elapsed();
    makeDecisions(m_passTimes.planningShare);
    m_passTimes.planning = elapsed() - start;
    m_passTimes.pathfindingShare = rest * m_tuning.pathfindingQuotient;
    start = elapsed();
    updatePathfinding(m_passTimes.pathfindingShare);
    m_passTimes.pathfinding = elapsed() - start;
    updateHearing(rest * remainder * 0.1);
    m_passTimes.sensingShare = rest * remainder * 0.9;
    start = elapsed();
    sense(m_passTimes.sensingShare);
    m_passTimes.sensing = elapsed() - start;
}

// Resets a bot for its next life and adds it to the dead list. The caller erases it from the alive
// list, because it is iterating over that list.
void BotManager::bury(Record& record)
{
    Bot& bot = *record.bot;
    DebugMessage(kov2::DTDebug, c_botManagerSource, __LINE__)
        << "Bot " << record.index << " dead '" << bot.getPlayerName() << "'";
    record.state = 2;
    record.killed = false;
    record.pathfindingActive = false;
    m_pathfindingActive.remove(record.index);
    bot.resetState();
    bot.setCurrentEquipment(0);
    m_deadBots.push_back(record.index);
}

void BotManager::buryKilled()
{
    for (auto it = m_aliveBots.begin(); it != m_aliveBots.end();) {
        Record& record = m_bots[size_t(*it)];
        if (!record.killed) {
            ++it;
            continue;
        }
        bury(record);
        it = m_aliveBots.erase(it);
    }
}

void BotManager::revive()
{
    for (auto it = m_deadBots.begin(); it != m_deadBots.end();) {
        if (size_t(*it) >= m_bots.size()) {
            DebugMessage(kov2::DTAssert, c_botManagerSource, __LINE__, "*deadIt < m_bots.size()");
            it = m_deadBots.erase(it);
            continue;
        }
        Record& record = m_bots[size_t(*it)];
        // Tested before isDead, since a bot whose player is gone also reads as dead and would wait
        // in this list for good.
        if (dropIfPlayerless(record)) {
            it = m_deadBots.erase(it);
            continue;
        }
        if (record.bot->isDead() || record.bot->isDeactivated()) {
            ++it;
            continue;
        }
        // Only reported: the bot joins the living all the same, and executePlans passes over it
        // until it has equipment.
        if (equipmentOf(*record.bot) == nullptr)
            DebugMessage(kov2::DTAssert, c_botManagerSource, __LINE__,
                         "informationManager->getInformation(botInfo->m_bot->getCurrentEquipment()) != 0")
                << "No equipment found.";
        DebugMessage(kov2::DTDebug, c_botManagerSource, __LINE__)
            << "Bot " << record.index << " alive '" << record.bot->getPlayerName() << "'";
        // A fresh life starts with no waiting time, so the first decision comes once the threshold
        // of the bot's level is exceeded.
        record.timeSinceDecision = 0.0;
        record.priority = 0;
        record.state = 0;
        record.killed = false;
        record.pathfindingActive = false;
        m_aliveBots.push_back(record.index);
        it = m_deadBots.erase(it);
    }
}

void BotManager::rebuild()
{
    // The queue and the map are made anew every update, as bots die, spawn and change vehicles in
    // between.
    m_pathfindingInactiveQueue.clear();
    m_objectToBot.clear();
    for (int32_t index : m_aliveBots) {
        Record& record = m_bots[size_t(index)];
        if (const IAIObject* vehicle = record.bot->getVehicleAIObject())
            m_objectToBot[vehicle] = index;
        // Bots with a running search are served from m_pathfindingActive instead; being in both
        // would step their search twice.
        Information* equipment = equipmentOf(*record.bot);
        // Flag value 4: the equipment is mobile.
        if (!record.pathfindingActive && equipment != nullptr && (equipment->getFlags() & 4u) != 0)
            m_pathfindingInactiveQueue.push(&record);
    }
}

void BotManager::applyDamage()
{
    // The game environment deals what one bot did to another since the last
    // frame, to the target's vehicle (or soldier).
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    for (Record& record : m_bots) {
        const float amount = record.pendingDamage;
        // Cleared before the tests below, so damage that cannot be dealt now is dropped and does
        // not hit the bot in its next life.
        record.pendingDamage = 0.0f;
        // A dead target takes no more damage.
        if (amount <= 0.0f || environment == nullptr || record.bot == nullptr || record.bot->isDead())
            continue;
        Information* target = equipmentOf(*record.bot);
        AIObject* targetObject = target != nullptr ? target->getAIObject() : nullptr;
        // A negative source becomes a huge size_t, fails the range test and leaves the attacker
        // null.
        const size_t source = size_t(record.damageSource);
        Bot* attacker = source < m_bots.size() ? m_bots[source].bot : nullptr;
        environment->giveDamage(targetObject != nullptr ? targetObject->getObject() : nullptr, attacker, amount);
    }
}

// Steps plans until the deadline and queues the bots for the later passes. Stepped bots move to
// the end of the alive list, so those left out come first next time. With A B C D and time for
// two, the list ends as C D A B.
void BotManager::executePlans(double share)
{
    const double deadline = elapsed() + share;
    m_planned.clear();
    m_unplanned.clear();
    m_sensingQueue.clear();
    m_lodCount = {0, 0, 0};
    IAITimer* timer = IAITimer::getInstance();
    const double step = timer != nullptr ? double(timer->getFrameTime()) : 0.0;
    // Fixed before the loop, because stepped bots are appended to the same list and would
    // otherwise be visited again.
    size_t count = m_aliveBots.size();
    auto it = m_aliveBots.begin();
    for (size_t visited = 0; visited < count && it != m_aliveBots.end(); ++visited) {
        Record& record = m_bots[size_t(*it)];
        Bot& bot = *record.bot;
        if (dropIfPlayerless(record)) {
            it = m_aliveBots.erase(it);
            continue;
        }
        if (bot.isDead()) {
            bury(record);
            it = m_aliveBots.erase(it);
            continue;
        }
        if (equipmentOf(bot) == nullptr) {
            // Every frame until the bot has its vehicle: reported once a coming.
            uint32_t times = 0;
            if (AI::reportLimiter().raise(record.index, RCNoEquipment, times))
                DebugMessage(kov2::DTWarning, c_botManagerSource, __LINE__)
                    << "Bot is alive and has no equipment '" << bot.getPlayerName() << ", skipping update. (" << times
                    << (times == 1 ? " time)" : " times)");
            // A bot without equipment is neither stepped nor queued, and its waiting time and
            // priorities stand still.
            ++it;
            continue;
        }
        AI::reportLimiter().clear(record.index, RCNoEquipment);
        record.timeSinceDecision += step;
        bool stepped = false;
        const double start = elapsed();
        if (start < deadline) {
            bot.executePlanStep();
            record.planExecutionTime += elapsed() - start;
            ++record.planExecutionCount;
            stepped = true;
        }
        const int32_t level = levelOf(bot);
        // Grown before the pushes below, since the queues order by these values.
        grow(record.priority, m_tuning.lodPriority[size_t(level)]);
        grow(record.sensingPriority, m_tuning.lodPriority[size_t(level)]);
        ++m_lodCount[size_t(level)];
        // A bot with a plan under way and one without wait for different times and in different
        // queues; makeDecisions gives each kind its own number of places.
        const bool running = bot.hasPlan() && !bot.isPlanFinished();
        if (running && record.timeSinceDecision > m_tuning.plannedThreshold[size_t(level)])
            m_planned.push(&record);
        else if (!running && record.timeSinceDecision > m_tuning.unplannedThreshold[size_t(level)])
            m_unplanned.push(&record);
        m_sensingQueue.push(&record);
        // Called for every bot that gets this far, stepped or not; one that was not stepped lets
        // go of fire and similar buttons instead of holding them down.
        bot.outputControls(!stepped);
        if (stepped) {
            // Appended before the erase, which ends the life of the element the iterator points
            // at.
            m_aliveBots.push_back(*it);
            it = m_aliveBots.erase(it);
        }
        else
            ++it;
    }
}

// Moves the top record of the queue into m_selected and counts its level, which makeDecisions
// needs to weigh the shares. False once the queue is empty.
bool BotManager::select(Queue& queue, std::array<uint32_t, 3>& counts, const char* expression)
{
    Record* record = queue.pop();
    if (record == nullptr)
        return false;
    if (!queue.empty() && queue.top()->priority > record->priority)
        DebugMessage(kov2::DTAssert, c_botManagerSource, __LINE__, expression);
    m_selected.push_back(record->index);
    ++counts[size_t(levelOf(*record->bot))];
    return true;
}

void BotManager::makeDecisions(double share)
{
    const double deadline = elapsed() + share;
    std::array<uint32_t, 3> counts{0, 0, 0};
    m_selected.clear();
    const size_t plannedWaiting = m_planned.size();
    // Places the planned bots cannot fill go to those without a plan. With 2 unplanned and 3
    // planned places and a single planned bot waiting, the limit is 2 + 2 = 4. The comparison also
    // keeps the unsigned difference from wrapping.
    const size_t unplannedLimit =
        m_tuning.unplannedInterleave +
        (m_tuning.plannedInterleave > plannedWaiting ? m_tuning.plannedInterleave - plannedWaiting : 0);
    while (m_selected.size() < unplannedLimit &&
           select(m_unplanned, counts, "m_unplanned->empty() || m_unplanned->top()->m_priority <= botInfo->m_priority"))
        ;
    for (uint32_t i = 0; i < m_tuning.plannedInterleave &&
                         select(m_planned, counts, "m_planned->empty() || m_planned->top()->m_priority <= botInfo->m_priority");
         ++i)
        ;
    // Time is shared by ticks per level. With ticks of 4, 2 and 1, one bot of level 0 and two of
    // level 2 weigh 6; a share of 0.006 then gives 0.004 to the first and 0.001 to each of the
    // others.
    double weight = 0.0;
    for (size_t level = 0; level < 3; ++level)
        weight += double(m_tuning.lodTicks[level]) * double(counts[level]);
    if (m_selected.empty() || weight == 0.0)
        return;
    const double perTick = share / weight;
    for (int32_t index : m_selected) {
        Record& record = m_bots[size_t(index)];
        if (equipmentOf(*record.bot) == nullptr)
            DebugMessage(kov2::DTAssert, c_botManagerSource, __LINE__,
                         "informationManager->getInformation(botInfo->m_bot->getCurrentEquipment())")
                << "Bot has no information, contact ai-team asap";
        const double botShare = perTick * double(m_tuning.lodTicks[size_t(levelOf(*record.bot))]);
        if (botShare > 0.0) {
            const double start = elapsed();
            record.decisionResultTotal += record.bot->makeDecision(botShare);
            ++record.decisionCount;
            record.decisionTime += elapsed() - start;
            record.timeSinceDecision = 0.0;
        }
        // Reset only for bots that had their turn. When the deadline ends the loop early, the rest
        // keep their priority and rank higher in the next frame.
        record.priority = 0;
        if (elapsed() > deadline)
            return;
    }
}

void BotManager::updatePathfinding(double share)
{
    const double deadline = elapsed() + share;
    // First every idle bot is asked, with a budget of 0, whether it has a search to run. This loop
    // has no deadline; the time goes to the second one.
    while (Record* record = m_pathfindingInactiveQueue.pop()) {
        Information* equipment = equipmentOf(*record->bot);
        // Asked again, because the plans and decisions run since rebuild may have changed the
        // equipment.
        if (equipment == nullptr || (equipment->getFlags() & 4u) == 0)
            continue;
        bool running = false;
        bool waiting = false;
        const double start = elapsed();
        const bool ok = record->bot->updatePathfinding(0.0, running, waiting);
        if (ok && running) {
            // Assigned and not added: a new search begins its own count, which the second loop
            // then adds to.
            record->pathfindingTime = elapsed() - start;
            record->pathfindingActive = true;
            m_pathfindingActive.push_back(record->index);
            record->pathfindingPriority = 0;
        }
        else if (ok && waiting) {
            record->waitingForPathfinding = true;
            grow(record->pathfindingPriority, m_tuning.lodPriority[size_t(levelOf(*record->bot))]);
        }
        else {
            record->pathfindingPriority = 0;
            record->pathfindingActive = false;
        }
    }
    if (m_pathfindingActive.empty() || elapsed() > deadline)
        return;
    // Searches are served in the order they started, each offered all the time that is left. One
    // still running keeps its place in front, so it is continued first next time.
    double left = deadline - elapsed();
    for (auto it = m_pathfindingActive.begin(); it != m_pathfindingActive.end();) {
        Record& record = m_bots[size_t(*it)];
        if (record.bot->isDead()) {
            record.pathfindingActive = false;
            record.pathfindingPriority = 0;
            it = m_pathfindingActive.erase(it);
        }
        else {
            bool running = false;
            bool waiting = false;
            const double start = elapsed();
            const bool ok = record.bot->updatePathfinding(left, running, waiting);
            record.pathfindingTime += elapsed() - start;
            if (ok && running) {
                ++it;
                continue;
            }
            // Reached when the search has ended or failed; ok tells which. The record goes back to
            // idle, and rebuild queues it again in the next update.
            record.lastSearchSucceeded = ok;
            record.pathfindingPriority = 0;
            record.pathfindingActive = false;
            it = m_pathfindingActive.erase(it);
        }
        if (elapsed() > deadline)
            return;
        left = deadline - elapsed();
    }
}

// Lets the bots hear the noises of the players' vehicles. The cursor carries over between calls,
// so a pass cut short by its deadline goes on with the next player, and no player is visited twice
// in one call.
void BotManager::updateHearing(double share)
{
    const double deadline = elapsed() + share;
    if (kov2::world::playerManager == nullptr || informationManager == nullptr)
        return;
    kov2::world::PlayerList& players = kov2::world::playerManager->getPlayers();
    const size_t count = players.size();
    // The player list may have shrunk since the last call. With no players the cursor is 0 and the
    // loop below does not run.
    if (m_hearingCursor >= count)
        m_hearingCursor = 0;
    auto it = std::next(players.begin(), std::ptrdiff_t(m_hearingCursor));
    IAITimer* timer = IAITimer::getInstance();
    const float now = timer != nullptr ? timer->getTime() : 0.0f;
    // Who listens, and where, found once for all the noises: hearing moves
    // no one and changes no one's equipment or team.
    m_listeners.clear();
    for (int32_t index : m_aliveBots) {
        Bot& bot = *m_bots[size_t(index)].bot;
        if (const Information* equipment = equipmentOf(bot))
            m_listeners.push_back({&bot, bot.getTeam(), equipment->getPosition()});
    }
    for (size_t visited = 0; visited < count; ++visited) {
        if (it == players.end())
            it = players.begin();
        kov2::world::IPlayer* player = *it++;
        // Advanced before any continue or return, so the next call starts behind this player
        // however this turn ends.
        m_hearingCursor = m_hearingCursor + 1 >= count ? 0 : m_hearingCursor + 1;
        kov2::world::IObject* vehicle = player != nullptr ? player->getVehicle() : nullptr;
        AIObject* ai = vehicle != nullptr ? AI::aiObjectOf(kov2::world::getRootParent(vehicle)) : nullptr;
        // Objects of side 0 make no noise for anyone.
        if (ai == nullptr || ai->getSide() == 0 || ai->getObject() == nullptr)
            continue;
        auto* armament = static_cast<AIObjectArmament*>(ai->getPlugIn(PKArmament));
        auto* mobile = static_cast<AIObjectMobile*>(ai->getPlugIn(PKMobile));
        if (armament == nullptr && mobile == nullptr)
            continue;
        float weaponNoise = 0.0f;
        if (armament != nullptr)
            if (WeaponFireArm* weapon = armament->getLastUsedWeapon())
                if (now - weapon->getLastUseTime() < c_weaponNoiseTime && weapon->getTemplate() != nullptr)
                    weaponNoise = weapon->getTemplate()->m_soundSphereRadius;
        const float moveNoise = mobile != nullptr ? mobile->getSoundRadius() : 0.0f;
        // The louder noise counts, not the sum: moving at radius 20 while a shot carries 150 is
        // heard within 150.
        const float radius = std::max(moveNoise, weaponNoise);
        if (radius * radius == 0.0f)
            continue;
        const kov2::Vec3 at = ai->getObject()->getAbsolutePosition();
        for (const Listener& listener : m_listeners) {
            if (listener.team == ai->getSide())
                continue;
            const kov2::Vec3 d = listener.position - at;
            // Squares are compared, which saves the root: at radius 30 a listener 20 away along
            // both x and z has 800 against 900 and hears it. The bot gets the record its own team
            // keeps of the object.
            if (d.x * d.x + d.y * d.y + d.z * d.z <= radius * radius)
                listener.bot->hear(ai->getInformation(listener.team));
        }
        // Silent players skip this test through the continues above, so only those making a noise
        // can end the pass.
        if (elapsed() > deadline)
            return;
    }
}

void BotManager::sense(double share)
{
    const double deadline = elapsed() + share;
    m_selected.clear();
    // At most two bots sense per update. Those without equipment are dropped from the queue
    // without taking a place.
    while (m_selected.size() < 2 && !m_sensingQueue.empty()) {
        Record* record = m_sensingQueue.pop();
        if (equipmentOf(*record->bot) == nullptr)
            continue;
        if (!m_sensingQueue.empty() && m_sensingQueue.top()->sensingPriority > record->sensingPriority)
            DebugMessage(kov2::DTAssert, c_botManagerSource, __LINE__,
                         "m_sensingQueue->empty() || m_sensingQueue->top()->m_sensingPriority <= "
                         "botInfo->m_sensingPriority");
        m_selected.push_back(record->index);
    }
    const double weight = double(m_selected.size()) * double(m_tuning.lodTicks[0]);
    if (weight == 0.0)
        return;
    // The ticks cancel out, so each selected bot gets an equal part of the share: half of it with
    // two. Ticks of 0 have already ended the pass above, before the division.
    const double botShare = double(m_tuning.lodTicks[0]) * (share / weight);
    for (int32_t index : m_selected) {
        Record& record = m_bots[size_t(index)];
        if (botShare > 0.0) {
            const double start = elapsed();
            // The bot's part is split between looking and remembering: at quotients of 0.75 and
            // 0.25 a part of 0.0008 gives 0.0006 and 0.0002.
            record.bot->sense(botShare * m_tuning.sensingQuotient);
            record.bot->updateMemory(botShare * m_tuning.memoryQuotient);
            ++record.sensingCount;
            // Bots the deadline cuts off do not get here and keep their priority for the next
            // update.
            record.sensingPriority = 0;
            record.sensingTime += elapsed() - start;
        }
        if (elapsed() > deadline)
            return;
    }
}

namespace {

// The statistics of a period; the search time is kept.
void clearStatistics(BotManager::Record& record)
{
    record.decisionResultTotal = 0;
    record.planExecutionCount = 0;
    record.decisionCount = 0;
    record.sensingCount = 0;
    record.planExecutionTime = 0.0;
    record.decisionTime = 0.0;
    record.sensingTime = 0.0;
}

} // namespace

void BotManager::resetAllBotStatistics()
{
    for (Record& record : m_bots)
        clearStatistics(record);
}

void BotManager::resetBotStatistics(uint32_t index)
{
    // getRecord reports an index outside the roster, and nothing is cleared then.
    if (getRecord(index) != nullptr)
        clearStatistics(m_bots[index]);
}

} // namespace tovi::tw
