/*
 * Owns the players and keeps them in a list, with lookups by id and by name that must change
 * together with it. createPlayer checks id and name, makes the instance through the class manager
 * and files it with addPlayer. Parking moves a player from the list and the id lookup into a
 * separate map but leaves his name entry, so both his name and his id stay taken. Counting,
 * ranking, saving and input walk the list only and so pass over parked players. Pointers are held
 * raw, and the references are released in the destructor.
 */
#include "Engine/WorldPlayer/PlayerManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/IFileSystem.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::world {

namespace {

const char* const c_playerManagerSource = "Engine\\WorldPlayer\\PlayerManager";

std::string hexPointer(const void* pointer)
{
    // Room for "0x", the 16 hex digits of a 64-bit pointer and the terminating zero.
    char text[2 + 16 + 1];
    std::snprintf(text, sizeof(text), "0x%llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
    return text;
}

int32_t gameTeamOf(IPlayer* player)
{
    IGamePlayer* game = asGamePlayer(player);
    // A player whose class is not a game class reports team -1, so he counts for neither team 1
    // nor team 2.
    return game != nullptr ? game->getGameTeam() : -1;
}

bool flagCOf(IPlayer* player)
{
    IGamePlayer* game = asGamePlayer(player);
    return game != nullptr && game->getFlagC();
}

struct RankingKeys {
    int32_t key1;
    int32_t key2;
    int32_t key3;
    float key4;
};

// The bounds a player must beat to be ranked at all; a player of a class
// without keys sits on them and is never ranked.
constexpr RankingKeys c_rankingBounds = {-999999, -999999, 999999, 999999.0f};

RankingKeys rankingKeysOf(IPlayer* player)
{
    RankingKeys keys = c_rankingBounds;
    if (IGamePlayer* game = asGamePlayer(player))
        game->getRankingKeys(keys.key1, keys.key2, keys.key3, keys.key4);
    return keys;
}

bool ranksBefore(const RankingKeys& a, const RankingKeys& b)
{
    // The first key that differs decides: higher wins for key1, key2 and key4, lower for key3.
    // Keys 5, 2, 7 thus rank before 5, 2, 9. Equal keys give false both ways.
    if (a.key1 != b.key1)
        return a.key1 > b.key1;
    if (a.key2 != b.key2)
        return a.key2 > b.key2;
    if (a.key3 != b.key3)
        return a.key3 < b.key3;
    return a.key4 > b.key4;
}

// A player counts as playing unless flag B is set or flag A is set without flag C.
bool isPlaying(IPlayer* player) { return !player->getFlagB() && (!player->getFlagA() || flagCOf(player)); }

} // namespace

PlayerManager::~PlayerManager()
{
    // The manager owns its players: the creation reference of each is ours.
    PlayerList players;
    // All containers are emptied before the first release, so code run by a dying player that asks
    // the manager for players finds none instead of a dangling pointer.
    players.swap(m_players);
    for (auto& [id, player] : m_parked)
        players.push_back(player);
    m_parked.clear();
    m_byId.clear();
    std::fill(m_byIndex.begin(), m_byIndex.end(), nullptr);
    m_names.clear();
    m_rankedPlayers.clear();
    m_activePlayer = nullptr;
    m_localPlayer = nullptr;
    for (IPlayer* player : players)
        player->release();
}

void PlayerManager::addPlayer(IPlayer* player)
{
    m_players.push_back(player);
    setById(player->getId(), player);
    // One counter serves all ids, so reusing an id gives a new generation. If id 3 is added first
    // it gets 1; removed and added again as the fifth player it gets 5, and a holder of the pair 3
    // and 1 can tell that its player is gone.
    m_generations[player->getId()] = ++m_lastGeneration;
    m_names.insert(player->getName(), player);
    m_activePlayer = player;
}

uint32_t PlayerManager::getPlayerGeneration(int32_t id)
{
    auto entry = m_generations.find(id);
    // Entries outlive their players. 0 means that no player was ever added under the id, since the
    // counter is raised before its first use.
    return entry != m_generations.end() ? entry->second : 0;
}

void PlayerManager::removePlayer(IPlayer* player)
{
    if (player == nullptr)
        return;
    DebugMessage(DTDebug, c_playerManagerSource, __LINE__)
        << "Removing player " << hexPointer(player) << " localPlayer " << hexPointer(m_localPlayer);
    // Only the entries that name this player: another one may hold the name or id.
    if (m_names.find(player->getName()) == player)
        m_names.erase(player->getName());
    m_players.remove(player);
    auto entry = m_byId.find(player->getId());
    if (entry != m_byId.end() && entry->second == player)
        eraseById(player->getId());
    // The active player is cleared whoever is removed; the local one only if it is this player or
    // nobody is left in the list.
    m_activePlayer = nullptr;
    if (m_localPlayer == player || m_players.empty())
        m_localPlayer = nullptr;
}

void PlayerManager::setById(int32_t id, IPlayer* player)
{
    // Ids 0 to 255 live in both the map and the array, others such as 300 in the map alone.
    // getPlayerById reads only the array for low ids, so the two must never differ.
    m_byId[id] = player;
    if (id >= 0 && id < c_indexedIds)
        m_byIndex[size_t(id)] = player;
}

void PlayerManager::eraseById(int32_t id)
{
    m_byId.erase(id);
    if (id >= 0 && id < c_indexedIds)
        m_byIndex[size_t(id)] = nullptr;
}

IPlayer* PlayerManager::getPlayerById(int32_t id)
{
    if (id >= 0 && id < c_indexedIds)
        return m_byIndex[size_t(id)];
    auto entry = m_byId.find(id);
    return entry != m_byId.end() ? entry->second : nullptr;
}

IPlayer* PlayerManager::getNextPlayerById(int32_t id)
{
    // The map is sorted by id and the search wraps round: with ids 0, 2 and 5, the next after 2 is
    // 5 and after 5 is 0. A lone player follows himself. An id that is not in the map gives null,
    // not the next higher one.
    auto entry = m_byId.find(id);
    if (entry == m_byId.end())
        return nullptr;
    ++entry;
    return entry != m_byId.end() ? entry->second : m_byId.begin()->second;
}

int32_t PlayerManager::setLocalPlayerById(int32_t id)
{
    // An unknown id also clears the local player, and the result is then 0.
    m_localPlayer = getPlayerById(id);
    return m_localPlayer != nullptr ? 1 : 0;
}

PlayerList& PlayerManager::getRankedPlayers()
{
    m_rankedPlayers.clear();
    // Each pass picks the best of the remaining players and moves him to the result. The
    // comparison is strict, so of two equal players the one earlier in the list comes first. The
    // returned list is a member that the next call rebuilds, so callers must not hold on to its
    // iterators.
    std::vector<IPlayer*> remaining(m_players.begin(), m_players.end());
    while (m_rankedPlayers.size() < m_players.size()) {
        size_t best = remaining.size();
        RankingKeys bound = c_rankingBounds;
        for (size_t i = 0; i < remaining.size(); ++i) {
            RankingKeys keys = rankingKeysOf(remaining[i]);
            if (ranksBefore(keys, bound)) {
                best = i;
                bound = keys;
            }
        }
        // The index still stands past the end when nobody beat the bounds. The rest stay unranked,
        // so the result can be shorter than the player list.
        if (best == remaining.size()) {
            DebugMessage(DTWarning, c_playerManagerSource, __LINE__) << "QXV: Did't fint any player!";
            break;
        }
        m_rankedPlayers.push_back(remaining[best]);
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(best));
    }
    return m_rankedPlayers;
}

void PlayerManager::dispatchControlInput(float value, int32_t inputId, int32_t input)
{
    // Several players may share an input id and each of them gets the input. The loop walks the
    // live list, so a handler must not remove its player.
    for (IPlayer* player : m_players)
        if (player->getInputId() == inputId)
            player->handleControlInput(value, input);
}

void PlayerManager::listPlayerClasses(PlayerClassList& classes)
{
    for (const auto& [classId, name] : m_classes)
        classes.emplace_back(classId, name);
}

const std::string& PlayerManager::getPlayerClassName(int32_t classId)
{
    // Static, because the method returns a reference that has to outlive the call.
    static const std::string unknown = "UnknownPlayerClass";
    auto entry = m_classes.find(classId);
    return entry != m_classes.end() ? entry->second : unknown;
}

IPlayer* PlayerManager::createPlayerByClassName(const std::string& className, const std::string& name, int32_t id)
{
    // Classes are tried in ascending class id, so a name that fits two of them creates the one
    // with the lower id.
    for (const auto& [classId, registered] : m_classes)
        if (startsWithNoCase(registered, className))
            return createPlayer(classId, name, id);
    return nullptr;
}

int32_t PlayerManager::firstFreeId()
{
    int32_t id = 0;
    // Parked ids are skipped too: with 0 and 1 in play and 2 parked, the answer is 3. The id of a
    // removed player is free again.
    while (m_byId.count(id) != 0 || m_parked.count(id) != 0)
        ++id;
    return id;
}

IPlayer* PlayerManager::createPlayer(int32_t classId, const std::string& name, int32_t id)
{
    if (id < 0) {
        id = firstFreeId();
    } else if (m_byId.count(id) != 0 || m_parked.count(id) != 0) {
        // A parked player keeps its id: it comes back under it.
        DebugMessage(DTWarning, c_playerManagerSource, __LINE__) << "player id already exists";
        return nullptr;
    }
    // This finds the names of parked players as well, since parking keeps their entries.
    if (m_names.find(name) != nullptr) {
        DebugMessage(DTWarning, c_playerManagerSource, __LINE__) << "player name already exists";
        m_activePlayer = nullptr;
        return nullptr;
    }
    auto* player = static_cast<IPlayer*>(
        classManager != nullptr ? classManager->createInstance(static_cast<uint32_t>(classId), IPlayer::c_iid, nullptr)
                                : nullptr);
    if (player == nullptr) {
        m_activePlayer = nullptr;
        return nullptr;
    }
    // Name and id must be set before addPlayer, which reads both from the player to file him. The
    // reference from createInstance passes to the manager here.
    player->setName(name);
    player->setId(id);
    addPlayer(player);
    return player;
}

bool PlayerManager::saveAll(const std::string& fileName)
{
    if (io::fileManager == nullptr)
        return false;
    InterfacePtr<INonlinearStream> file(io::fileManager->open(fileName, OMCreate, OAWrite, 0));
    if (file.get() == nullptr)
        return false;
    for (IPlayer* player : m_players) {
        // A player that cannot save itself fails the whole call. Those before it in the list have
        // already been written by then.
        auto* saver = static_cast<ObjectSaver*>(player->queryInterface(ObjectSaver::c_iid));
        if (saver == nullptr || !saver->save(file.get()))
            return false;
    }
    return true;
}

template <class Test>
int32_t PlayerManager::countPlayers(Test test)
{
    int32_t count = 0;
    for (IPlayer* player : m_players)
        if (test(player))
            ++count;
    return count;
}

int32_t PlayerManager::countPlayersInTeam(int32_t team)
{
    // Asking for team -1 counts, among others, the players whose class gives no team.
    return countPlayers([team](IPlayer* p) { return gameTeamOf(p) == team; });
}

int32_t PlayerManager::chooseTeam(float share1, float share2)
{
    float n1 = static_cast<float>(countPlayersInTeam(1));
    float n2 = static_cast<float>(countPlayersInTeam(2));
    float t = n1 + n2;
    // The shares become fractions of their sum, which must not be zero. Each team's surplus is its
    // present fraction minus that: with shares 1 and 1 and teams of 3 and 2, the surpluses are 0.1
    // and -0.1, so the newcomer goes to team 2.
    float w1 = share1 / (share1 + share2);
    float w2 = share2 / (share1 + share2);
    if (t > 0.0f) {
        float e1 = n1 / t - w1;
        float e2 = n2 / t - w2;
        if (e1 > e2)
            return 2;
        if (e1 < e2)
            return 1;
    }
    // As balanced as can be now: the team that stays closer to its share after joining.
    float u = t + 1.0f;
    // Tries the newcomer in each team and compares the gap between the surpluses. With shares 2
    // and 1 and no players yet, joining team 1 leaves a gap of 2/3 and joining team 2 one of 4/3,
    // so team 1 is chosen. Equal shares and empty teams tie at 1, and chance decides.
    float a = std::fabs((n1 + 1.0f) / u - w1 - (n2 / u - w2));
    float b = std::fabs(n1 / u - w1 - ((n2 + 1.0f) / u - w2));
    if (b < a)
        return 2;
    if (b > a)
        return 1;
    return (std::rand() & 1) != 0 ? 2 : 1;
}

bool PlayerManager::parkPlayer(int32_t id)
{
    IPlayer* player = getPlayerById(id);
    if (player == nullptr)
        return false;
    // Only the list, the id lookup and the local player let go of him. His name, his generation
    // and the manager's reference stay, so getPlayerByName still finds him.
    m_players.remove(player);
    eraseById(id);
    if (m_localPlayer == player)
        m_localPlayer = nullptr;
    return m_parked.emplace(id, player).second;
}

bool PlayerManager::unparkPlayer(int32_t id)
{
    auto entry = m_parked.find(id);
    if (entry == m_parked.end())
        return false;
    // The pointer is copied out first, because erasing the entry makes the iterator invalid.
    IPlayer* player = entry->second;
    m_parked.erase(entry);
    m_players.push_back(player);
    setById(id, player);
    // Parking cleared the local player if it was this one. On return, a player with neither flag A
    // nor flag B becomes local, even in place of another who has become so meanwhile.
    if (!player->getFlagA() && !player->getFlagB())
        m_localPlayer = player;
    return true;
}

bool PlayerManager::renamePlayer(IPlayer* player, const std::string& name)
{
    // The player must be the one filed under his present name. A new name that differs from it
    // only in letter case is refused, because the lookup finds the player himself.
    if (player == nullptr || m_names.find(name) != nullptr || m_names.find(player->getName()) != player)
        return false;
    // The old entry has to go before setName, since its key is read from the player and would be
    // lost afterwards.
    m_names.erase(player->getName());
    player->setName(name);
    m_names.insert(name, player);
    return true;
}

int32_t PlayerManager::countPlayersWithoutFlagB()
{
    // Flag A has no say here: a player with flag A but neither B nor C counts here and not in
    // countPlayingPlayers.
    return countPlayers([](IPlayer* p) { return !p->getFlagB(); });
}

int32_t PlayerManager::countPlayersInTeamWithoutFlagB(int32_t team)
{
    return countPlayers([team](IPlayer* p) { return !p->getFlagB() && gameTeamOf(p) == team; });
}

int32_t PlayerManager::countPlayingPlayers() { return countPlayers(isPlaying); }

int32_t PlayerManager::countPlayingPlayersInTeam(int32_t team)
{
    // The team is asked only of players who pass isPlaying, so one with flags A and C still counts
    // for his team.
    return countPlayers([team](IPlayer* p) { return isPlaying(p) && gameTeamOf(p) == team; });
}

} // namespace tovi::kov2::world
