/*
 * Decides how much detail each bot runs at from its distance to human players. Player passes turn
 * each player's speed and view into a distance unit kept in a record by id, and bot passes divide
 * a bot's distance to those records by that unit to pick a level. The two passes share only the
 * records, so bots are measured against whatever the last player passes stored. World access goes
 * through one interface, whose default reads the player manager and the bot manager afresh on each
 * call.
 */
#include "AI/AILODManager.h"

#include <algorithm>
#include <array>

#include "AI/AIPlayer.h"
#include "AI/IBotManager.h"
#include "AIUtils/ReportLimiter.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Mat4.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::tw {

namespace {

const char* const c_lodSource = "AI\\AILODManager";

// The light-detail move reports once per bot and level: a new level may
// report again.
void noteLevelChange(Bot& bot, int32_t before)
{
    if (bot.getLodLevel() != before)
        AI::reportLimiter().clear(bot.getBotNumber(), RCLightDetailMove);
}

// Reads the game's player manager and the bot manager.
class GameLODWorld final : public ILODWorld {
public:
    void listPlayers(std::vector<int32_t>& ids) override
    {
        ids.clear();
        if (kov2::world::playerManager == nullptr)
            return;
        for (kov2::world::IPlayer* player : kov2::world::playerManager->getPlayers())
            if (player != nullptr)
                ids.push_back(player->getId());
    }

    bool readPlayer(int32_t id, PlayerState& state) override
    {
        kov2::world::IPlayer* player =
            kov2::world::playerManager != nullptr ? kov2::world::playerManager->getPlayerById(id) : nullptr;
        if (player == nullptr)
            return false;
        // A class mismatch is reported before the player is viewed through AIPlayer below.
        if (player->getClassId() != AILODPlayer::c_gamePlayerClassId)
            kov2::DebugMessage(kov2::DTAssert, c_lodSource, __LINE__, "player->getClassID() == world::CID_TWPlayer")
                << "Tried to lod against a player that does not support TWPlayer.";
        if (player->testFlags(kov2::world::c_playerIsAi))
            return false;
        AIPlayer view(player);
        state.position = view.getCameraTransform().getTranslation();
        state.speed = 0.0f;
        state.viewFactor = 1.0f;
        return true;
    }

    uint32_t getBotCount() override
    {
        IBotManager* bots = IBotManager::getInstance();
        return bots != nullptr ? bots->getBotCount() : 0;
    }

    Bot* getBot(uint32_t index) override
    {
        IBotManager* bots = IBotManager::getInstance();
        return bots != nullptr ? bots->getBotOrNull(index) : nullptr;
    }

    bool readBot(Bot& bot, kov2::Vec3& position, float& speed) override
    {
        // Returning false here leaves the bot at Light, since measureBot sets that level before it
        // reads, and the bot uses up none of the pass's quota.
        if (bot.isDeactivated() || bot.isDead() || bot.getInformation() == 0)
            return false;
        kov2::Mat4 view;
        if (!bot.getViewTransform(view))
            return false;
        position = view.getTranslation();
        speed = 0.0f;
        return true;
    }
};

// Full and medium thresholds by the bot's old level.
struct Thresholds {
    float full;
    float medium;
};
constexpr std::array<Thresholds, 4> c_thresholds{{{1.05f, 1.5f}, {0.95f, 1.575f}, {1.0f, 1.425f}, {1.0f, 1.425f}}};

constexpr int32_t c_playersPerPass = 3;
constexpr int32_t c_botsPerPass = 4;

} // namespace

AILODManager* AILODManager::s_instance = nullptr;

namespace {
// Owns only the manager made by create; one constructed elsewhere registers as the instance but is
// never held here.
std::unique_ptr<AILODManager>& created()
{
    static std::unique_ptr<AILODManager> held;
    return held;
}
} // namespace

bool AILODManager::create(float basicDistance, float speedFactor)
{
    if (s_instance != nullptr)
        return false;
    created() = std::make_unique<AILODManager>(basicDistance, speedFactor);
    return true;
}

void AILODManager::destroyCreated() { created().reset(); }

AILODManager::LodStats::LodStats(int32_t id) : playerId(id) {}

AILODManager::LodStats::~LodStats() { kov2::DebugMessage(kov2::DTDebug, c_lodSource, __LINE__) << "destroying lodStats"; }

AILODManager::AILODManager(float basicDistance, float speedFactor, ILODWorld* world)
    : m_world(world), m_basicDistance(basicDistance), m_maxDistance(basicDistance), m_speedFactor(speedFactor)
{
    // A world passed in is only pointed to, so its owner must keep it alive as long as passes run.
    // m_world has to be set before updateAllPlayers reads through it.
    if (m_world == nullptr) {
        m_ownWorld = std::make_unique<GameLODWorld>();
        m_world = m_ownWorld.get();
    }
    if (s_instance == nullptr)
        s_instance = this;
    updateAllPlayers();
}

AILODManager::~AILODManager()
{
    if (s_instance == this)
        s_instance = nullptr;
}

float AILODManager::getPlayerLODDistance(int32_t id) const
{
    auto found = m_players.find(id);
    return found != m_players.end() ? found->second->lodDistance : 0.0f;
}

bool AILODManager::updatePlayer(int32_t id)
{
    // While disabled, the player counts towards the pass but is neither read nor marked seen, so a
    // cycle that ends in this state drops its record.
    if (!m_enabled)
        return true;
    ILODWorld::PlayerState state;
    if (!m_world->readPlayer(id, state))
        return false;
    auto found = m_players.find(id);
    if (found == m_players.end())
        found = m_players.emplace(id, std::make_unique<LodStats>(id)).first;
    LodStats& stats = *found->second;
    stats.position = state.position;
    // With basic distance 100, speed factor 2, speed 10 and view factor 1.5, the unit is (10 * 2 +
    // 100) * 1.5 = 180.
    stats.lodDistance = (state.speed * m_speedFactor + m_basicDistance) * state.viewFactor;
    m_seen.insert(id);
    return true;
}

// Removes the records of players not measured since the last call, then empties the set for the
// next cycle. It belongs at the end of a full cycle: called halfway, it would delete players whose
// turn had not come yet.
void AILODManager::dropUnseen()
{
    for (auto it = m_players.begin(); it != m_players.end();)
        it = m_seen.count(it->first) != 0 ? std::next(it) : m_players.erase(it);
    m_seen.clear();
}

void AILODManager::updateAllPlayers()
{
    if (!m_enabled)
        return;
    m_seen.clear();
    std::vector<int32_t> ids;
    m_world->listPlayers(ids);
    for (int32_t id : ids)
        updatePlayer(id);
    dropUnseen();
}

void AILODManager::updatePlayers()
{
    std::vector<int32_t> ids;
    m_world->listPlayers(ids);
    if (ids.empty()) {
        // Nobody left to measure against: no record may outlive its player.
        m_seen.clear();
        m_players.clear();
        m_playerCursor = -1;
        return;
    }
    size_t index = 0;
    // The cursor holds an id rather than an index, so players joining or leaving between passes do
    // not shift the place. If that id has gone from the list, the walk restarts at the front and
    // keeps the marks already in m_seen.
    if (m_playerCursor >= 0) {
        auto at = std::find(ids.begin(), ids.end(), m_playerCursor);
        if (at != ids.end())
            index = size_t(at - ids.begin());
    }
    int32_t counted = 0;
    while (index < ids.size() && counted < c_playersPerPass) {
        // Players that cannot be read, such as AI players, are stepped over without using the
        // quota, so one pass may walk more than three ids.
        if (updatePlayer(ids[index]))
            ++counted;
        ++index;
    }
    if (index < ids.size()) {
        m_playerCursor = ids[index];
        return;
    }
    // The list ended: a cycle is complete.
    dropUnseen();
    m_playerCursor = -1;
}

bool AILODManager::checkBot(Bot& bot)
{
    // Taken before measureBot, which sets Light for a moment; comparing only the start and end
    // levels keeps that step from looking like a change.
    const int32_t before = bot.getLodLevel();
    const bool counted = measureBot(bot);
    noteLevelChange(bot, before);
    return counted;
}

bool AILODManager::measureBot(Bot& bot)
{
    // The clamp keeps the index into the four threshold rows valid whatever level the bot carries.
    const int32_t oldLevel = std::clamp(bot.getLodLevel(), int32_t(Full), int32_t(None));
    bot.setLodLevel(Light);
    kov2::Vec3 position;
    float speed = 0.0f;
    if (!m_world->readBot(bot, position, speed))
        return false;
    const Thresholds& limits = c_thresholds[size_t(oldLevel)];
    int32_t level = Light;
    for (const auto& [id, stats] : m_players) {
        (void)id;
        // Written as a negated comparison so that zero, negative and NaN units are all skipped
        // before the division.
        if (!(stats->lodDistance > 0.0f))
            continue;
        const float distance = position.distance(stats->position);
        const float e = (distance - speed * m_speedFactor) / stats->lodDistance;
        // Full is the best level, so no further player can improve it. Medium keeps looking,
        // because a later player may be closer in units; without any usable record the bot ends at
        // Light.
        if (e < limits.full) {
            level = Full;
            break;
        }
        if (level > Medium && e < limits.medium)
            level = Medium;
    }
    bot.setLodLevel(level);
    return true;
}

void AILODManager::updateBots()
{
    const uint32_t count = m_world->getBotCount();
    if (count == 0)
        return;
    // The bot count may have shrunk since the last pass, leaving the cursor beyond the end.
    if (m_botCursor >= count)
        m_botCursor = 0;
    Bot* first = m_world->getBot(m_botCursor++);
    if (m_enabled) {
        int32_t counted = 0;
        if (first != nullptr && checkBot(*first))
            ++counted;
        // A pass stops at the last bot instead of wrapping, so no bot is checked twice in it. With
        // six live bots, one pass checks 0 to 3, the next 4 and 5, and the one after starts at 0
        // again.
        while (counted < c_botsPerPass && m_botCursor < count) {
            Bot* bot = m_world->getBot(m_botCursor++);
            if (bot != nullptr && checkBot(*bot))
                ++counted;
        }
    } else if (first != nullptr) {
        // While disabled, each pass raises just one bot to Full, so reaching them all takes as
        // many passes as there are bots.
        const int32_t before = first->getLodLevel();
        first->setLodLevel(Full);
        noteLevelChange(*first, before);
    }
    if (m_botCursor >= count)
        m_botCursor = 0;
}

void AILODManager::removePlayer(kov2::world::IPlayer* player)
{
    if (player != nullptr)
        removePlayerId(player->getId());
}

void AILODManager::removePlayerId(int32_t id)
{
    // Without a cursor, the next player pass starts at the front of the list.
    if (m_playerCursor == id)
        m_playerCursor = -1;
    m_players.erase(id);
    m_seen.erase(id);
}

bool AILODManager::clearAll()
{
    updatePlayers();
    m_players.clear();
    m_seen.clear();
    m_enabled = true;
    return true;
}

} // namespace tovi::tw
