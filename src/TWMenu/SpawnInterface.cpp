/*
 * Runs the spawn screen from two per-frame calls plus the menu's button actions. Registration
 * binds the members to named menu data and the methods to named actions; update then refreshes kit
 * counts, kit texts and the surrounding HUD, while updateSpawnState picks the spawn message,
 * watches for a lost spawn group and runs the respawn countdown. Opening and closing go through
 * show, so the screen hook fires only on a real change. The button actions that close the screen
 * share leave, which also sets the flags that decide whether it may open again by itself.
 */
#include "TWMenu/SpawnInterface.h"

#include <cstdio>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "TWMenu/MenuGame.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace spawnInterfaceLocal {

constexpr const char* c_spawnSource = "TWMenu\\SpawnInterface";
constexpr const char* c_kitPath = "Kit";
constexpr const char* c_teamPath = "ChangeTeam";
// Indexed by kit number, so the order has to match soldierKit: a team-mate with kit 2 is counted
// under "NrOfAT".
const char* const c_countNames[SpawnInterface::c_kitCount] = {"NrOfScout", "NrOfAssault", "NrOfAT", "NrOfMedic",
                                                              "NrOfEngineer"};

// Kit indexes start at 0; the data names count from 1.
std::string kitDataName(const char* stem, int kit) { return stem + std::to_string(kit + 1); }

} // namespace spawnInterfaceLocal
} // namespace

using namespace spawnInterfaceLocal;

bool isLocalPlayerAtSupplyPoint(IMenuGame& game)
{
    MenuPlayer local;
    if (!game.getLocalPlayer(local))
        return false;
    // Distance is measured on the ground plane only, height is ignored, and the edge counts as
    // inside: with radius 5, an offset of 3 and 4 gives 25 <= 25. A depot with reloads unset is
    // passed over however near it is.
    for (const MenuSupplyDepot& depot : game.getSupplyDepots()) {
        const float dx = local.x - depot.x, dz = local.z - depot.z;
        if (depot.reloads && dx * dx + dz * dz <= depot.radius * depot.radius)
            return true;
    }
    return local.inApc;
}

bool SpawnInterface::registerData()
{
    lumo::System* s = m_system;
    registerBoolData(s, &m_showChangeTeam, "ShowChangeTeam", c_teamPath);
    registerIntData(s, &m_allowTeamChange, "AllowTeamChange", c_teamPath);
    registerIntData(s, &m_newTeam, "NewTeam", c_teamPath);
    registerBoolData(s, &m_isAlive, "IsAlive", c_kitPath);
    registerIntData(s, &m_kits.m_selectedKit, "SelectedKit", c_kitPath);
    registerIntData(s, &m_kits.m_gameKit, "GameKit", c_kitPath);
    registerIntData(s, &m_showKit, "ShowKit", c_kitPath);
    for (int kit = 0; kit < c_kitCount; ++kit)
        registerIntData(s, &m_kitCounts[kit], c_countNames[kit], c_kitPath);
    registerBoolData(s, &m_kits.m_showChangeKit, "ShowChangeKit", c_kitPath);
    // The text slots lie in three blocks of five: icons 0-4, names 5-9, active names 10-14.
    // writeKits relies on the same layout.
    for (int kit = 0; kit < c_kitCount; ++kit) {
        m_kitTexts[kit] = registerStringData(s, "", kitDataName("KitIcon", kit).c_str(), "Kit/Icons");
        m_kitTexts[c_kitCount + kit] = registerStringData(s, "", kitDataName("KitName", kit).c_str(), "Kit/Strings");
        m_kitTexts[2 * c_kitCount + kit] =
            registerStringData(s, "", kitDataName("ActiveKitName", kit).c_str(), "Kit/Strings");
    }
    registerBoolData(s, &m_showSpawnText, "ShowSpawnText", "");
    m_spawnText = registerWideStringData(s, u"", "SpawnText", "");
    registerBoolData(s, &m_showLostSpawnPoint, "ShowLostSpawnPoint", "");
    return true;
}

bool SpawnInterface::registerActions()
{
    lumo::System* s = m_system;
    registerAction(s, this, &SpawnInterface::onKitMouseOver, "OnKitMouseOver", c_kitPath);
    registerAction(s, this, &SpawnInterface::onKitSelect, "OnKitSelect", c_kitPath);
    registerAction(s, this, &SpawnInterface::onSpawnButtonMouseOver, "OnSpawnButtonMouseOver", c_kitPath);
    registerAction(s, this, &SpawnInterface::changeTeam, "ChangeTeam", c_teamPath);
    registerAction(s, this, &SpawnInterface::done, "DoneSpawnInterface", c_kitPath);
    registerAction(s, this, &SpawnInterface::close, "CloseSpawnInterface", c_kitPath);
    registerAction(s, this, &SpawnInterface::scoreboard, "ScoreboardSpawnInterface", c_kitPath);
    registerAction(s, this, &SpawnInterface::doneScoreboard, "DoneSpawnScoreboard", c_kitPath);
    registerAction(s, this, &SpawnInterface::mapVote, "MapVotingInterface", c_kitPath);
    registerAction(s, this, &SpawnInterface::doneMapVote, "DoneMapVoteInterface", c_kitPath);
    registerAction(s, this, &SpawnInterface::suicide, "Suicide", "Suicide");
    return true;
}

bool SpawnInterface::sound(int n)
{
    if (m_hooks.playSound)
        m_hooks.playSound(n);
    return true;
}

// A repeated call with the current state returns before the hook, so listeners that save and
// restore HUD state see strictly alternating opens and closes. A refused opening leaves m_shown
// false, and nothing queues it for later.
void SpawnInterface::show(bool on)
{
    if (on == m_shown)
        return;
    if (on && (call(m_hooks.scoreboardOpenByKey) || call(m_hooks.mapVoteOpenByKey)))
        return;
    m_shown = on;
    // The kit panel goes at once: at a round's end no update follows that
    // would take it away, and it would lie under the result's buttons.
    if (!on)
        m_showKit = 0;
    if (m_hooks.spawnScreenShown)
        m_hooks.spawnScreenShown(on);
}

bool SpawnInterface::coversWorld(bool renderWhenSpawnMenu) const
{
    return m_shown && !renderWhenSpawnMenu && call(m_hooks.hostInGameState);
}

// Takes one of three paths: hidden, still fading in, or fully up. Just the last one refreshes the
// kit counts and texts and turns the in-game chat off.
void SpawnInterface::update(float)
{
    MenuPlayer local;
    const bool hasLocal = m_game.getLocalPlayer(local);
    if (!m_shown) {
        m_showKit = 0;
        if (m_hooks.elementDisplays && hasLocal && local.alive)
            m_hooks.elementDisplays(false, true, local.onFoot);
        if (m_hooks.setIngameChat)
            m_hooks.setIngameChat(true);
        return;
    }
    // While the map fades in the screen is not up yet: the chat stays.
    if (m_hooks.mapVisibility && m_hooks.mapVisibility() <= 0.8f) {
        if (m_hooks.setIngameChat)
            m_hooks.setIngameChat(true);
        return;
    }
    if (hasLocal)
        m_showKit = local.team;
    // Without the hook the kind is -1, which keeps the team change hidden; it is offered for
    // joined (2) and hosted (3) games.
    const int kind = m_hooks.startingGame ? m_hooks.startingGame() : -1;
    m_showChangeTeam = kind == 2 || kind == 3;
    if (m_hooks.elementDisplays)
        m_hooks.elementDisplays(true, hasLocal && local.alive, hasLocal && local.onFoot);
    if (m_hooks.setIngameChat)
        m_hooks.setIngameChat(false);
    // Cleared before the check for a local player, so without one the counts read zero instead of
    // keeping the last team's numbers.
    m_kitCounts.fill(0);
    if (!hasLocal)
        return;
    // The local player is left out, and a kit outside 0-4 is skipped because it would index past
    // the array.
    for (const MenuPlayer& player : m_game.getPlayers())
        if (player.team == local.team && player.id != local.id && player.soldierKit >= 0 &&
            player.soldierKit < c_kitCount)
            ++m_kitCounts[player.soldierKit];
    writeKits(local.team);
}

void SpawnInterface::writeKits(int team)
{
    if (m_system == nullptr)
        return;
    for (int kit = 0; kit < c_kitCount; ++kit) {
        MenuKitTexts texts;
        // A kit without texts for this team keeps whatever was written to its slots before.
        if (!m_game.getKitTexts(team, kit, texts))
            continue;
        const std::string* values[3] = {&texts.icon, &texts.name, &texts.activeName};
        for (int k = 0; k < 3; ++k)
            if (lumo::Data* data = m_kitTexts[k * c_kitCount + kit])
                setDataText(m_system, data, *values[k]);
    }
}

void SpawnInterface::setSpawnText(const char* key)
{
    // Called every frame, so the locale lookup and the data write are done only when the key
    // changes.
    if (m_spawnTextKey == key)
        return;
    m_spawnTextKey = key;
    if (m_system != nullptr && m_spawnText != nullptr)
        setWideDataText(m_system, m_spawnText, Locale::instance().getWString(key));
}

void SpawnInterface::updateSpawnState(float dt)
{
    MenuPlayer local;
    if (!m_game.getLocalPlayer(local))
        return;
    m_showSpawnText = !m_showLostSpawnPoint;
    // Out of lives, the dead player waits for the round's end.
    if (!local.alive && local.livesLeft == 0)
        setSpawnText("RESPAWN_NO_LIVES_LEFT");
    else
        setSpawnText(local.pendingSpawnGroup != 0 && m_selectedSpawnGroup != 0 ? "RESPAWN_SPAWN_POINT_SELECTED"
                                                                               : "RESPAWN_SPAWN_POINT_NOT_SELECTED");
    int groupTeam = 0;
    // The map's own selection wins when its hook is present; the stored group is the fallback.
    const int mapGroup = m_hooks.mapSelectedGroup ? m_hooks.mapSelectedGroup() : m_selectedSpawnGroup;
    // The chosen group now belongs to another team, so the screen comes back for a new choice. The
    // lost flag keeps this from repeating each frame, and a player who closed the screen himself
    // is not interrupted.
    if (m_game.getSpawnGroupTeam(mapGroup, groupTeam) && groupTeam != local.team && !m_showLostSpawnPoint &&
        !m_closedByUser) {
        show(true);
        m_showLostSpawnPoint = true;
        m_selectedSpawnGroup = 0;
    }
    // The count has to fall below zero first. From 5 s with steps of 0.5 it reaches 0 on the tenth
    // call and -0.5 on the eleventh, and the twelfth opens the screen. While a spawn group is
    // pending the expired countdown stays active, so the screen opens if that group drops back to
    // 0.
    if (m_countdownActive && m_countdown < 0.0f && local.pendingSpawnGroup == 0) {
        m_countdown = 0.0f;
        m_countdownActive = false;
        show(true);
    } else if (m_countdown >= 0.0f && m_game.getGameState() >= 0 && m_game.getGameState() != 4) {
        // A negative game state or state 4 freezes the countdown where it stands.
        m_countdown -= dt;
    }
}

void SpawnInterface::nextKit()
{
    if (m_kits.nextKit())
        sound(c_soundKitStep);
}

void SpawnInterface::previousKit()
{
    if (m_kits.previousKit())
        sound(c_soundKitStep);
}

// Withdraws the offer and sends the selected kit to the game; m_gameKit is left alone here, unlike
// in applySelection.
void SpawnInterface::changeKit()
{
    m_kits.m_showChangeKit = false;
    DebugMessage(DTDebug, c_spawnSource, __LINE__) << "<Client> Setting kit: " << m_kits.m_selectedKit;
    m_game.setKit(m_kits.m_selectedKit);
    sound(c_soundKitSelect);
}

void SpawnInterface::applySelection(int group)
{
    m_kits.m_gameKit = m_kits.m_selectedKit;
    m_selectedSpawnGroup = group;
}

// Choosing the current team answers false and is not counted. Otherwise the request is counted
// even if the game refuses it, but the spawn selection is dropped only once it is accepted, since
// the old group belongs to the team being left.
bool SpawnInterface::changeTeam()
{
    MenuPlayer local;
    if (m_game.getLocalPlayer(local) && local.team == m_newTeam)
        return false;
    ++m_allowTeamChange;
    if (!m_game.requestTeam(m_newTeam))
        return true;
    DebugMessage(DTDebug, c_spawnSource, __LINE__) << "<Client> Setting team: " << m_newTeam;
    m_selectedSpawnGroup = 0;
    if (m_hooks.clearMapSelection)
        m_hooks.clearMapSelection();
    return true;
}

// The screen closes through its buttons: sound, hidden, input held off.
void SpawnInterface::leave(bool byUser)
{
    sound(c_soundOk);
    // Set on each close, so leaving by Done or the scoreboard also clears an earlier close by the
    // user.
    m_closedByUser = byUser;
    show(false);
    if (m_hooks.holdOffInput)
        m_hooks.holdOffInput();
    m_reopenAfterMessage = false;
}

bool SpawnInterface::done()
{
    MenuPlayer local;
    // Read before the screen closes; a living player, or none at all, closes it without confirming
    // a spawn.
    const bool dead = m_game.getLocalPlayer(local) && !local.alive;
    leave(false);
    if (dead && m_hooks.confirmSpawn)
        m_hooks.confirmSpawn();
    return true;
}

bool SpawnInterface::close()
{
    leave(true);
    // A running countdown would otherwise expire and open the screen the player has just closed.
    m_countdownActive = false;
    return true;
}

// The scoreboard and the map vote are their panels' to open; without them
// the actions answer false and the screen stays.
bool SpawnInterface::scoreboard()
{
    if (!m_hooks.openScoreboard)
        return false;
    leave(false);
    return m_hooks.openScoreboard();
}

// Calls the hook first and plays the sound only if it answered true; an absent hook counts as
// false.
bool SpawnInterface::okWhen(const std::function<bool()>& hook)
{
    if (!call(hook))
        return false;
    sound(c_soundOk);
    return true;
}

// Unlike scoreboard, this does not close the spawn screen itself, and the sound plays whatever the
// panel answers.
bool SpawnInterface::mapVote()
{
    if (!m_hooks.openMapVote)
        return false;
    sound(c_soundOk);
    DebugMessage(DTDebug, c_spawnSource, __LINE__) << "MAP VOTE";
    return m_hooks.openMapVote();
}

bool SpawnInterface::suicide()
{
    DebugMessage(DTWarning, c_spawnSource, __LINE__) << "Suicide";
    m_game.commitSuicide();
    sound(c_soundOk);
    return true;
}

} // namespace tovi::tw
