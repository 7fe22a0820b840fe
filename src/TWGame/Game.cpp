/*
 * Keeps the game's own state: skins, kits and names of the teams, votes, input queues, the active
 * combat area and the lists of projectiles and cameras. Players, templates and the application are
 * fetched through global access points at each call and tested for null, since they may be absent.
 * Creating players, simulating frames and spawning only log an error here and return a fixed
 * value; their messages point to the client and server versions. Beside the class stand a checksum
 * over the template names, the hook for artillery calls and the writer of a level's precache
 * script.
 */
#include "TWGame/Game.h"

#include <algorithm>
#include <cstdlib>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/World/IItem.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/GameApplication.h"
#include "TWGame/GameEnums.h"
#include "TWGame/TWPlayer.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_gameSource = "TWMainNewRend\\game";
constexpr int c_randomNameAttempts = 20;

// The caller passes its own line, so the message points to the method that was called and not to
// this helper.
void notInUse(int line, const char* text) { DebugMessage(DTError, c_gameSource, line) << text; }

// Teams 1 and 2 lie at index 0 and 1 of the per-team arrays. Code that uses team - 1 tests this
// first or relies on a caller that did.
bool validTeam(int32_t team) { return team == 1 || team == 2; }

} // namespace

// Adds the characters to the seed modulo 255, so that one name's result can seed the next. From
// seed 250, "A" (65) gives 315 % 255 = 60; an empty name gives the seed back.
uint8_t templateNameChecksum(uint8_t seed, const std::string& name)
{
    int32_t sum = seed;
    // The cast fixes the sign on every platform. Byte 233 counts as -23, so a sum of 50 becomes
    // 27; taken as unsigned it would become 28, and two builds could disagree about the same name.
    for (char c : name)
        sum = static_cast<uint8_t>((sum + static_cast<int8_t>(c)) % 255);
    return static_cast<uint8_t>(sum);
}

uint8_t templateChecksum()
{
    uint8_t checksum = 0;
    if (world::objectTemplateManager == nullptr)
        return checksum;
    const auto& templates = world::objectTemplateManager->getTemplates();
    for (world::IObjectTemplate* objectTemplate : templates) {
        DebugMessage(DTDebug, c_gameSource, __LINE__)
            << "Template id: " << objectTemplate->getId() << " named " << objectTemplate->getName();
        // The running sum is the seed for the next name, so one byte covers the whole template
        // list.
        checksum = templateNameChecksum(checksum, objectTemplate->getName());
    }
    DebugMessage(DTDebug, c_gameSource, __LINE__)
        << "NumTemplates loaded " << templates.size() << " check sum is " << unsigned(checksum);
    return checksum;
}

Game::Game() { DebugMessage(DTWarning, c_gameSource, __LINE__) << "called Game() constructor"; }

Game::~Game() = default;

bool Game::init()
{
    if (IGameApplication* app = getGameApplication())
        app->loadAdminSettings();
    return true;
}

bool Game::stop()
{
    // Only the players' vehicles are unset: the players stay in the manager, and the game's own
    // lists are not touched.
    if (world::playerManager != nullptr)
        for (IPlayer* player : world::playerManager->getPlayers())
            player->setVehicle(nullptr, -1);
    return true;
}

int32_t Game::createPlayer()
{
    notInUse(__LINE__, "createPlayer in Game are not in use any more, use client or Server version!");
    return -1;
}

Game::IPlayer* Game::getPlayer(int32_t playerId)
{
    return world::playerManager != nullptr ? world::playerManager->getPlayerById(playerId) : nullptr;
}

void Game::update(int32_t, float) { notInUse(__LINE__, "Game::update should NOT be called!"); }

void Game::addPlayerInput(int32_t playerId, const io::PlayerInput& input)
{
    // Input for a player without a queue is dropped. The index operator in place of find would
    // quietly create a queue for any id.
    auto queue = m_playerInputs.find(playerId);
    if (queue != m_playerInputs.end())
        queue->second.push_back(input);
}

const std::list<io::PlayerInput>* Game::getInputQueue(int32_t playerId) const
{
    auto queue = m_playerInputs.find(playerId);
    // This points at the stored queue and is no copy: inputs added later show up in it, and it is
    // valid only while the queue exists.
    return queue != m_playerInputs.end() ? &queue->second : nullptr;
}

void Game::setSpawnGroup(IPlayer* player, int32_t group)
{
    if (group >= 128 && player != nullptr)
        DebugMessage(DTWarning, c_gameSource, __LINE__) << "Invalid spawngroup for player " << player->getName();
    if (TWPlayer* gamePlayer = TWPlayer::from(player))
        gamePlayer->setSpawnGroup(group);
}

// emplace does not overwrite: a skin already stored for the team stays.
void Game::setTeamSkin(int32_t team, const std::string& templateName) { m_teamSkins.emplace(team, templateName); }

std::string Game::getTeamSkin(int32_t team)
{
    auto skin = m_teamSkins.find(team);
    if (skin == m_teamSkins.end()) {
        DebugMessage(DTWarning, c_gameSource, __LINE__) << "getTeamSkin - couldn't find team!";
        return std::string();
    }
    DebugMessage(DTDebug, c_gameSource, __LINE__) << "getTeamSkin - returning: " << skin->second;
    return skin->second;
}

namespace {

// Null until a handler is set, and null again when null is set, so announceCallOf tests it each
// time.
ArtilleryCallHandler s_artilleryCall = nullptr;

// Drops the entries of freed objects and of the object given (null: none).
void dropFromList(std::list<world::ObjectRef>& list, world::IObject* object)
{
    // get() gives null once an object is freed, so removing one object also sweeps out the dead
    // entries.
    list.remove_if([object](const world::ObjectRef& entry) {
        world::IObject* live = entry.get();
        return live == nullptr || live == object;
    });
}

// Hands out plain pointers for use right away: unlike the references in the list, they do not
// notice when an object is freed.
std::list<world::IObject*> liveObjects(const std::list<world::ObjectRef>& list)
{
    std::list<world::IObject*> live;
    for (const world::ObjectRef& entry : list)
        if (world::IObject* object = entry.get())
            live.push_back(object);
    return live;
}

} // namespace

void setArtilleryCallHandler(ArtilleryCallHandler handler) { s_artilleryCall = handler; }

namespace {

void announceCallOf(int32_t playerId)
{
    // The handler runs only where the local player is the one who fired or placed something. A
    // process without a local player stays silent.
    world::IPlayer* local = world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr;
    if (local != nullptr && local->getId() == playerId && s_artilleryCall != nullptr)
        s_artilleryCall();
}

} // namespace

void Game::addProjectile(IObject* projectile, int32_t firingPlayerId)
{
    // Removed first, so a projectile is listed once however often it is added. It then goes to the
    // front, which keeps the newest first.
    removeProjectile(projectile);
    m_projectiles.push_front(projectile);
    announceCallOf(firingPlayerId);
}

// Entries of freed projectiles go too.
void Game::removeProjectile(IObject* projectile) { dropFromList(m_projectiles, projectile); }

// Freed projectiles are left out of the result but stay in m_projectiles until the next add or
// remove.
std::list<Game::IObject*> Game::getProjectiles() { return liveObjects(m_projectiles); }

void Game::addCamera(IObject* camera, int32_t ownerPlayerId)
{
    const world::ObjectRef entry(camera);
    auto listed = [camera](const world::ObjectRef& e) { return e.refersTo(camera); };
    // One not in the world is no camera; one already listed is no new placement.
    if (entry.get() == nullptr || std::any_of(m_cameras.begin(), m_cameras.end(), listed))
        return;
    // From here on it is a new placement: dead entries go, the camera is added at the back and the
    // handler may run. A repeated call for the same camera has already returned, so it is
    // announced once.
    dropFromList(m_cameras, nullptr);
    m_cameras.push_back(entry);
    announceCallOf(ownerPlayerId);
}

std::list<Game::IObject*> Game::getCameras()
{
    // liveObjects alone would give the same result; this call also shrinks the stored list.
    dropFromList(m_cameras, nullptr);
    return liveObjects(m_cameras);
}

std::string Game::listPlayers()
{
    std::string text;
    if (world::playerManager == nullptr)
        return text;
    IPlayer* local = world::playerManager->getLocalPlayer();
    for (IPlayer* player : world::playerManager->getPlayers()) {
        // A full line reads "id:3 Bot is remote  is ai  NumVotes:2"; the last two parts appear
        // only for an AI player and for votes above zero. With no local player everyone is listed
        // as remote.
        text += formatString("id:%d ", player->getId()) + player->getName();
        text += player == local ? " is local " : " is remote ";
        if (player->testFlags(world::c_playerIsAi))
            text += " is ai ";
        if (int32_t votes = getPlayerVotes(player->getId()))
            text += formatString(" NumVotes:%d", votes);
        text += "\n";
    }
    return text;
}

void Game::enableScope(int32_t) { notInUse(__LINE__, "QXV: Not in use any more!"); }

void Game::setActiveCombatArea(float x1, float y1, float x2, float y2)
{
    // The corners are kept in the order given, and the overload with four references returns them
    // that way. The one returning a CombatArea sorts them.
    m_activeCombatArea[0] = x1;
    m_activeCombatArea[1] = y1;
    m_activeCombatArea[2] = x2;
    m_activeCombatArea[3] = y2;
    m_useActiveCombatArea = true;
}

void Game::getActiveCombatArea(float& x1, float& y1, float& x2, float& y2)
{
    x1 = m_activeCombatArea[0];
    y1 = m_activeCombatArea[1];
    x2 = m_activeCombatArea[2];
    y2 = m_activeCombatArea[3];
}

world::CombatArea Game::getActiveCombatArea()
{
    // Turns any two opposite corners into the lower corner and a size: (100, 50) and (20, 80) give
    // the corner (20, 50), 80 wide and 30 deep. Without the sorting, swapped corners would give
    // negative sizes.
    const float minX = std::min(m_activeCombatArea[0], m_activeCombatArea[2]);
    const float minZ = std::min(m_activeCombatArea[1], m_activeCombatArea[3]);
    return {minX, minZ, std::max(m_activeCombatArea[0], m_activeCombatArea[2]) - minX,
            std::max(m_activeCombatArea[1], m_activeCombatArea[3]) - minZ};
}

bool Game::enableRemoteAdmin(const std::string& password)
{
    // Refused before anything changes, so an earlier password and the enabled state stay. A
    // password of exactly c_maxRemoteAdminPassword characters still passes.
    if (password.size() > c_maxRemoteAdminPassword)
        return false;
    m_remoteAdminPassword = password;
    m_remoteAdminEnabled = true;
    // Told last, so that the application finds the game's state already updated.
    if (IGameApplication* app = getGameApplication())
        app->onRemoteAdminEnabled(password);
    return true;
}

void Game::disableRemoteAdmin()
{
    m_remoteAdminEnabled = false;
    if (IGameApplication* app = getGameApplication())
        app->onRemoteAdminDisabled();
}

std::string Game::listMaps()
{
    std::string text;
    IGameApplication* app = getGameApplication();
    if (app == nullptr)
        return text;
    // The number printed is also the index into the votes, so it has to count every entry of the
    // map list, with or without votes.
    int32_t index = 0;
    for (const LevelRecord& level : app->getMapList()) {
        // The string from gamePlayModeName is a temporary, but it lives until the whole statement
        // ends, so its c_str() stays valid for the call.
        text += formatString("Map:%d '%s' Mod:%s GPM:%s", index, level.map.c_str(), level.mod.c_str(),
                             gamePlayModeName(level.gamePlayMode).c_str());
        if (uint8_t votes = getMapVotes(index))
            text += formatString(" NumVotes:%d", votes);
        text += "\n";
        ++index;
    }
    return text;
}

void Game::selectKit(int32_t, int32_t)
{
    DebugMessage(DTError, "TWMainNewRend\\game.h", __LINE__) << "QXV: Not in use!";
}

void Game::addFirstNameOnTeam(int32_t team, const std::string& name)
{
    // Names for other team numbers are dropped without a message.
    if (validTeam(team))
        m_firstNames[team - 1].push_back(name);
}

void Game::addSecondNameOnTeam(int32_t team, const std::string& name)
{
    if (validTeam(team))
        m_secondNames[team - 1].push_back(name);
}

bool Game::isPlayerNameUsed(const std::string& name)
{
    if (world::playerManager == nullptr)
        return false;
    // The comparison is exact: names that differ only in case count as different.
    for (IPlayer* player : world::playerManager->getPlayers())
        if (player->getName() == name)
            return true;
    return false;
}

// The team's lists are both non-empty here.
std::string Game::pickListedName(int32_t team)
{
    // getRandomName has tested both lists: an empty one would make the remainders below divide by
    // zero.
    const std::vector<std::string>& first = m_firstNames[team - 1];
    const std::vector<std::string>& second = m_secondNames[team - 1];
    // Pairs reach only as far as the shorter list. With first names A, B and second names X, Y, Z,
    // paired mode knows "A X" and "B Y" and never uses Z, while random mode can form all six
    // combinations.
    size_t n = std::min(first.size(), second.size());
    if (!m_randomNames && first.size() != second.size())
        DebugMessage(DTWarning, c_gameSource, __LINE__)
            << "QXV: Not equal amout of first and second names on team " << team;
    std::string candidate;
    // Random draws find a free name quickly while few are taken; the limit ends the search when
    // most or all are in use.
    for (int attempt = 0; attempt < c_randomNameAttempts; ++attempt) {
        size_t i, j;
        if (m_randomNames) {
            i = size_t(std::rand()) % first.size();
            j = size_t(std::rand()) % second.size();
        } else {
            i = j = size_t(std::rand()) % n;
        }
        candidate = first[i] + " " + second[j];
        if (!isPlayerNameUsed(candidate))
            return candidate;
    }
    // The draws may have missed a free pair, so paired mode now tries all n in order. Random mode
    // goes straight on to numbering.
    if (!m_randomNames)
        for (size_t k = 0; k < n; ++k)
            if (!isPlayerNameUsed(first[k] + " " + second[k]))
                return first[k] + " " + second[k];
    // Numbers the last name drawn: "A X" becomes "A X1", then "A X2". The loop ends because only
    // finitely many players can hold such names.
    for (int suffix = 1;; ++suffix) {
        std::string numbered = formatString("%s%d", candidate.c_str(), suffix);
        if (!isPlayerNameUsed(numbered))
            return numbered;
    }
}

std::string Game::getRandomName(int32_t team)
{
    if (validTeam(team) && !m_firstNames[team - 1].empty() && !m_secondNames[team - 1].empty())
        return pickListedName(team);
    // Reached for an invalid team or one that lacks first or second names. The plain "Player"
    // counts as the first, so numbering starts with "Player2".
    if (!isPlayerNameUsed("Player"))
        return "Player";
    for (int suffix = 2;; ++suffix) {
        std::string numbered = formatString("Player%d", suffix);
        if (!isPlayerNameUsed(numbered))
            return numbered;
    }
}

int32_t Game::getTeamStartValue(int32_t team) { return validTeam(team) ? m_teamStartValues[team - 1] : 0; }

int32_t Game::createAIPlayer()
{
    notInUse(__LINE__, "This function is outdated, look in GameServer instead.");
    return -1;
}

int32_t Game::createUnspawnedAIPlayer()
{
    notInUse(__LINE__, "This function is outdated, look in GameServer instead.");
    return -1;
}

bool Game::simulateFrame(float)
{
    notInUse(__LINE__, "simulateFram in Game are not in use any more, use client or Server version!");
    return true;
}

bool Game::spawnPlayer(IPlayer*)
{
    notInUse(__LINE__, "spawnPlayer in Game are not in use any more, use client or Server version!");
    return false;
}

bool Game::spawnPlayerById(int32_t playerId)
{
    IPlayer* player = getPlayer(playerId);
    if (player == nullptr)
        return false;
    // The result of spawnPlayer is not passed on: true means that the id belongs to a player.
    spawnPlayer(player);
    return true;
}

bool Game::spawnTemplateName(int32_t playerId, const std::string& templateName)
{
    TWPlayer* player = TWPlayer::from(getPlayer(playerId));
    if (player == nullptr)
        return false;
    player->setSpawnTemplateName(templateName);
    return true;
}

uint32_t Game::kitKey(int32_t team, int32_t kit)
{
    // The kit takes the low eight bits and the team the 24 above: team 2 with kit 3 gives 512 + 3
    // = 515. Keys stay distinct only for kits 0 to 255; kit 256 of team 0 would meet kit 0 of team
    // 1.
    return uint32_t(kit) + 256u * (uint32_t(team) & 0xFFFFFFu);
}

void Game::setKit(int32_t team, int32_t kit, const std::string& templateName)
{
    // As with the team skins, a template already stored for this team and kit is not overwritten.
    m_kits.emplace(kitKey(team, kit), templateName);
}

void Game::addMapVote(int32_t entry)
{
    // The entry is a position in the map list, the same number that listMaps prints. One outside
    // the vote table is ignored.
    if (validVoteIndex(entry))
        ++m_mapVotes[size_t(entry)];
}

uint8_t Game::getMapVotes(int32_t entry) const { return validVoteIndex(entry) ? m_mapVotes[size_t(entry)] : 0; }

void Game::setPlayerVotes(int32_t playerId, uint8_t first, uint8_t second)
{
    if (!validVoteIndex(playerId))
        return;
    // Both values are replaced, not added to; getPlayerVotes forms their sum.
    m_playerVotesA[size_t(playerId)] = first;
    m_playerVotesB[size_t(playerId)] = second;
}

int32_t Game::getPlayerVotes(int32_t playerId) const
{
    if (!validVoteIndex(playerId))
        return 0;
    // Summed as int32_t: 200 and 100 give 300, which a byte could not hold.
    return int32_t(m_playerVotesA[size_t(playerId)]) + m_playerVotesB[size_t(playerId)];
}

// ---- objects ----

int32_t Game::pickUp(IObject* item, IPlayer* player, IObject* soldier)
{
    // An object that does not answer to IItem gives 0; otherwise the item's own result is passed
    // on unchanged.
    auto* asItem = queryInterfaceAs<world::IItem>(item);
    return asItem != nullptr ? asItem->pickUp(player, soldier) : 0;
}

int32_t Game::drop(IObject* item, IPlayer* player, IObject* soldier)
{
    auto* asItem = queryInterfaceAs<world::IItem>(item);
    return asItem != nullptr ? asItem->drop(player, soldier) : 0;
}

Game::IObject* Game::createObject(world::IObjectTemplate* objectTemplate, const Vec3& position, const Vec3& rotation)
{
    return world::createObjectAt(objectTemplate, position, rotation);
}

bool Game::spawnObjectAt(const std::string& templateName, const Vec3& position, const Vec3& rotation)
{
    if (world::objectTemplateManager == nullptr)
        return false;
    world::IObjectTemplate* objectTemplate = world::objectTemplateManager->getTemplateByName(templateName);
    // True means an object was really made: an unknown template name and a failed creation both
    // give false.
    return objectTemplate != nullptr && createObject(objectTemplate, position, rotation) != nullptr;
}

std::list<Game::IObject*>& Game::createObjects(world::IObjectTemplate* objectTemplate, int32_t count)
{
    // The list is a member handed out by reference, so the next call empties what an earlier
    // caller still looks at. Copy it to keep it.
    m_createdObjects.clear();
    world::createInitialisedObjects(objectTemplate, count, m_createdObjects);
    return m_createdObjects;
}

Game::IObject* Game::createLocalObject(const Vec3& position, world::IObjectTemplate* objectTemplate,
                                       const Vec3& direction)
{
    IGameApplication* app = getGameApplication();
    // A dedicated server makes no local objects, so callers must expect null. Without an
    // application the object is made.
    if ((app != nullptr && app->isDedicatedServer()) || objectTemplate == nullptr)
        return nullptr;
    IObject* object = objectTemplate->createObject();
    if (object == nullptr)
        return nullptr;
    // Set before the matrix is read, so that the matrix written back below carries the position.
    object->setAbsolutePosition(position);
    Mat4 matrix = world::getWorldMatrix(object);
    // The direction becomes the object's up axis; right and forward start from the axes it has
    // now.
    Vec3 right = matrix.getRow(0), up = direction, forward = matrix.getRow(2);
    // A direction along the forward axis leaves the old axes in place.
    if (orthonormalizeBasis(right, up, forward) == c_mathOk) {
        matrix.setRow(0, right);
        matrix.setRow(1, up);
        matrix.setRow(2, forward);
    }
    // The matrix is a copy, so new axes reach the object only through this call. It stands before
    // init so that the object enters the grid with its final placement.
    world::setWorldMatrix(object, matrix);
    // init puts a root object into the grid: our objects have no separate attach step.
    object->init();
    return object;
}

// ---- the precache script ----

bool writePrecache(const std::string& levelPath)
{
    // The file name is appended to levelPath directly, so the path has to end with a separator.
    if (io::fileManager == nullptr)
        return false;
    std::string text = "Rem\nRem PreCache Objects\nRem\n\nObject.active __TW_NONE__\n";
    // Without either manager the script is still written, with only its head and tail. An id with
    // no template is skipped; for the others an object is created and deleted at once.
    if (io::networkManager != nullptr && world::objectTemplateManager != nullptr)
        for (int32_t id : io::networkManager->getPreCacheTemplates())
            if (world::IObjectTemplate* objectTemplate = world::objectTemplateManager->getTemplateById(id))
                text += "Object.create " + objectTemplate->getName() + "\nObject.delete\n";
    text += "Object.active __TW_NONE__\n";

    // Never through a link planted in the level's folder.
    INonlinearStream* stream = io::fileManager->open(levelPath + "PreCache.con", OMCreate, OAWrite, OONoFollow);
    if (stream == nullptr)
        return false;
    // The count is kept so that the stream can be released before the check. A short write gives
    // false, though a partial file may then be left.
    uint32_t written = stream->write(text.data(), uint32_t(text.size()));
    stream->release();
    return written == text.size();
}

} // namespace tovi::tw
