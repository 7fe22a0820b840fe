/*
 * SpawnInterface: the spawn screen, shown before spawning and after dying.
 * It offers the five kits of the player's team (icon, name, the number of
 * team-mates carrying each), a team change in multiplayer games, suicide
 * and the ways to the scoreboard and the map vote; the spawn point is
 * picked on the in-game map, which confirms the spawn through the game.
 * The menu file lays the screen out over the data under "Kit",
 * "ChangeTeam" and the root, and calls the actions under "Kit",
 * "ChangeTeam" and "Suicide".
 *
 *     SpawnInterface spawn(game, hooks);
 *     spawn.attach(system, menu); spawn.registerData(); spawn.registerActions();
 *     spawn.show(true);                    // the start of a game, a death
 *     ... every frame: spawn.update(dt); spawn.updateSpawnState(dt);
 *
 * What belongs to other HUD parts (the element displays, tool tips, radio,
 * the scoreboard, the map vote, the map node, the input hold-off) is
 * reached through the hooks; an absent hook does nothing, and an absent
 * panel's action answers false. Main thread only.
 */
#pragma once

#include <array>
#include <functional>
#include <string>

#include "TWMenu/MenuComponent.h"
#include "TWMenu/SpawnKits.h"

namespace tovi::tw {

class IMenuGame;

// The local player stands within reach of a supply depot that has
// supplies, or controls an armoured personnel carrier: where the kit may change.
bool isLocalPlayerAtSupplyPoint(IMenuGame& game);

struct SpawnHooks {
    // Menu sound n of the menu set.
    std::function<void(int)> playSound;
    // The game kind (StartingGame) of the menu host: 0 skirmish, 1 campaign, 2 joined, 3 hosted, 4.
    std::function<int()> startingGame;
    // The in-game chat flag of the host ("Chat/ShowIngameChat").
    std::function<void(bool)> setIngameChat;
    // The application's game-input hold-off (five frames).
    std::function<void()> holdOffInput;
    // Opening (true) and closing (false) the screen: the vehicle HUD, the
    // tool tips and the radio save or restore their state.
    std::function<void(bool)> spawnScreenShown;
    // While shown: the weapon, status and radio displays hidden; while
    // hidden with a living player: shown (onFoot picks the weapon display).
    std::function<void(bool shown, bool alive, bool onFoot)> elementDisplays;
    // The map node: its visibility factor, its selected spawn group, its
    // clearing, and the confirmation of the spawn point.
    std::function<float()> mapVisibility;
    std::function<int()> mapSelectedGroup;
    std::function<void()> clearMapSelection;
    std::function<void()> confirmSpawn;
    // The scoreboard and the map vote (their panels): each answers false while absent.
    std::function<bool()> scoreboardOpenByKey;
    std::function<bool()> mapVoteOpenByKey;
    std::function<bool()> openScoreboard;
    std::function<bool()> doneScoreboard;
    std::function<bool()> openMapVote;
    std::function<bool()> doneMapVote;
    // The host's in-game states 1 or 3.
    std::function<bool()> hostInGameState;
};

class SpawnInterface : public MenuComponent {
public:
    static constexpr int c_kitCount = SpawnKits::c_kitCount;
    static constexpr float c_respawnCountdown = 5.0f;
    static constexpr int c_soundKitOver = 3;
    static constexpr int c_soundKitSelect = 4;
    static constexpr int c_soundOk = 5;
    static constexpr int c_soundSpawnOver = 8;
    static constexpr int c_soundKitStep = 1;

    // Both outlive the component.
    SpawnInterface(IMenuGame& game, SpawnHooks hooks) : m_game(game), m_hooks(std::move(hooks)) {}

    bool registerData() override;
    bool registerActions() override;

    // Opens or closes the screen; opening is refused while the scoreboard
    // or the map vote is open by key.
    void show(bool on);
    bool isShown() const { return m_shown; }
    // Every frame (dt unused).
    void update(float dt);
    // Every frame with the local player (the HUD update).
    void updateSpawnState(float dt);
    // The frame is cleared to black instead of drawing the world behind:
    // shown, the video option "RenderWhenSpawnMenu" off, the host in game.
    bool coversWorld(bool renderWhenSpawnMenu) const;

    // Kit choice at a supply point (only while ShowChangeKit).
    void nextKit();
    void previousKit();
    void changeKit();
    void hideKitChange() { m_kits.m_showChangeKit = false; }
    // The HUD's check: the offer goes once the player has left the supply point.
    void checkKitChange()
    {
        if (m_kits.m_showChangeKit && !isLocalPlayerAtSupplyPoint(m_game))
            hideKitChange();
    }

    // The HUD update's part: the player died (the countdown starts at 5 s).
    void startCountdown() { m_countdown = c_respawnCountdown, m_countdownActive = true; }
    // The first HUD frame after spawning: no countdown, no team change counted.
    void stopCountdown() { m_countdownActive = false; }
    void clearAllowTeamChange() { m_allowTeamChange = 0; }
    void setAlive(bool alive) { m_isAlive = alive; }
    bool getIsAlive() const { return m_isAlive; }
    void clearClosedByUser() { m_closedByUser = false; }
    bool isClosedByUser() const { return m_closedByUser; }
    void setReopenAfterMessage(bool on) { m_reopenAfterMessage = on; }
    bool getReopenAfterMessage() const { return m_reopenAfterMessage; }
    // The map's spawn confirmation: GameKit from SelectedKit and the group.
    void applySelection(int group);
    int getSelectedSpawnGroup() const { return m_selectedSpawnGroup; }
    void setSelectedSpawnGroup(int group) { m_selectedSpawnGroup = group; }

    SpawnKits& kits() { return m_kits; }
    int getKitCount(int kit) const { return kit >= 0 && kit < c_kitCount ? m_kitCounts[kit] : 0; }
    int getShowKit() const { return m_showKit; }
    bool getShowChangeTeam() const { return m_showChangeTeam; }
    int getAllowTeamChange() const { return m_allowTeamChange; }
    void setNewTeam(int team) { m_newTeam = team; }
    // The debriefing clears the spawn text.
    void hideSpawnText() { m_showSpawnText = false; }
    bool getShowLostSpawnPoint() const { return m_showLostSpawnPoint; }
    bool isCountdownActive() const { return m_countdownActive; }
    float getCountdown() const { return m_countdown; }

    // Actions.
    bool onKitMouseOver() { return sound(c_soundKitOver); }
    bool onKitSelect() { return sound(c_soundKitSelect); }
    bool onSpawnButtonMouseOver() { return sound(c_soundSpawnOver); }
    bool changeTeam();
    bool done();
    bool close();
    bool scoreboard();
    bool doneScoreboard() { return okWhen(m_hooks.doneScoreboard); }
    bool mapVote();
    bool doneMapVote() { return okWhen(m_hooks.doneMapVote); }
    bool suicide();

private:
    bool sound(int n);
    void leave(bool byUser);
    bool okWhen(const std::function<bool()>& hook);
    static bool call(const std::function<bool()>& hook) { return hook && hook(); }
    void writeKits(int team);
    void setSpawnText(const char* key);

    IMenuGame& m_game;
    SpawnHooks m_hooks;
    SpawnKits m_kits;
    bool m_shown = false;
    bool m_showChangeTeam = false;
    int m_allowTeamChange = 0;
    int m_newTeam = 0;
    bool m_isAlive = false;
    int m_showKit = 0;
    std::array<int, c_kitCount> m_kitCounts{};
    bool m_showSpawnText = true;
    bool m_showLostSpawnPoint = false;
    int m_selectedSpawnGroup = 0;
    bool m_countdownActive = false;
    float m_countdown = 0.0f;
    bool m_closedByUser = false;
    bool m_reopenAfterMessage = false;
    std::string m_spawnTextKey;
    std::array<lumo::Data*, 3 * c_kitCount> m_kitTexts{};
    lumo::Data* m_spawnText = nullptr;
};

} // namespace tovi::tw
