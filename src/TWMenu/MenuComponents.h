/*
 * The two component holders. MenuComponents owns the front end's
 * components (profiles, options, controls, server lists, hosting, the
 * loading screen), InGameComponents those of the HUD and the in-game
 * screens. Each is a component itself: the menu host attaches it with the
 * System and itself and lets it register, and it passes each step on to its
 * components in member order. The in-game holder comes first: the front
 * end's holder hands its pages the in-game parts they call.
 *
 *     auto inGame = std::make_unique<InGameComponents>(&application);
 *     inGame->attach(system, &host); inGame->registerData(); inGame->registerActions();
 *     auto menus = std::make_unique<MenuComponents>(inGame.get());
 *     menus->attach(system, &host); menus->registerData(); menus->registerActions(); menus->linkComponents();
 *
 * The holders include every page; a page never includes them, it reaches
 * another page through the pointer or the hook its holder hands it.
 * A holder holds only the components built so far; the others are absent
 * (null) and skipped. Main thread only.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TWMenu/MenuComponent.h"

namespace tovi::tw {

class BuddyList;
class CreateGameMenu;
class GamePlay;
class Score;
class ToolTipDisplay;
struct HudElementSet;
class HudChat;
class HudMessages;
class IMenuApplication;
class InGameComponents;
class CustomGamesMenu;
class Filter;
class InternetMenu;
class LanMenu;
class LoadMenu;
class ServerInfo;
// Spawn screen, debriefing and map.
class IMenuGame;
class SpawnInterface;
class Debriefing;
class InGameMap;
struct HudScreenHooks;
class MenuMapNode;
// Single-player screens.
class SingleplayerMenu;
// In-game panels.
class IPanelGame;
class ISpawnScreen;
class BriefingMenu;
class CameraSelection;
class MapVoteInterface;
class PanelSwitches;
class Radio;
class Scoreboard;
class VoteFeedback;
struct PanelVoteRecord;
// Options, profiles and controls.
class Controls;
class GeneralOptions;
class Profile;
class SoundOptions;
class VideoOptions;

// What both holders share: the components they own, in member order, and
// each step passed on to every one of them.
class ComponentHolder : public MenuComponent {
public:
    void attach(lumo::System* system, MenuHost* menu) override;
    // Each component's; the results are ignored.
    bool registerData() override;
    bool registerActions() override;

    // In member order, absent ones left out.
    const std::vector<MenuComponent*>& components() const { return m_order; }

protected:
    template <class C, class... Args>
    C* add(Args&&... args);

    std::vector<std::unique_ptr<MenuComponent>> m_components;
    std::vector<MenuComponent*> m_order;
};

class MenuComponents : public ComponentHolder {
public:
    // The in-game holder (null: none) outlives this one; its parts reach the front end's pages.
    explicit MenuComponents(InGameComponents* inGame = nullptr);
    // Deletes its components in member order.
    ~MenuComponents() override;

    // Hands the join menus' server lists to the server details.
    void linkComponents();
    void update(float dt);

    CreateGameMenu* createGameMenu() const { return m_createGame; }
    ServerInfo* serverInfo() const { return m_serverInfo; }
    LanMenu* lanMenu() const { return m_lanMenu; }
    InternetMenu* internetMenu() const { return m_internetMenu; }
    CustomGamesMenu* customGames() const { return m_customGames; }
    LoadMenu* loadMenu() const { return m_loadMenu; }
    // Single-player screens.
    SingleplayerMenu* singlePlayer() const { return m_singlePlayer; }
    Filter* filter() const { return m_filter; }
    // Options, profiles and controls.
    Profile* profile() const { return m_profile; }
    GeneralOptions* generalOptions() const { return m_generalOptions; }
    VideoOptions* videoOptions() const { return m_videoOptions; }
    SoundOptions* soundOptions() const { return m_soundOptions; }
    Controls* controls() const { return m_controls; }
    // After a profile switch: every page and the controls from the current
    // profile. At the start the control maps the start-up script made stay
    // under the profile's lines; a switch empties them first.
    void reloadProfileOptions(bool atStart = false);

private:
    void linkInGame(InGameComponents& inGame);

    CreateGameMenu* m_createGame = nullptr;
    ServerInfo* m_serverInfo = nullptr;
    LanMenu* m_lanMenu = nullptr;
    InternetMenu* m_internetMenu = nullptr;
    CustomGamesMenu* m_customGames = nullptr;
    LoadMenu* m_loadMenu = nullptr;
    // Single-player screens.
    SingleplayerMenu* m_singlePlayer = nullptr;
    Filter* m_filter = nullptr;
    // Options, profiles and controls.
    Profile* m_profile = nullptr;
    GeneralOptions* m_generalOptions = nullptr;
    VideoOptions* m_videoOptions = nullptr;
    SoundOptions* m_soundOptions = nullptr;
    Controls* m_controls = nullptr;
};

// The HUD's message area, its chat box and the buddy list ask the
// application for the game's players, the chat's sending and the profile's
// files; without one (tests of other parts) they see no game.
class InGameComponents : public ComponentHolder {
public:
    explicit InGameComponents(IMenuApplication* application = nullptr);
    ~InGameComponents() override;

    virtual void showElement() {}
    virtual void hideElement() {}
    // The message area's expiry and the tool tip's time.
    virtual void update(float dt);

    HudMessages& hudMessages() const { return *m_hudMessages; }
    HudChat& hudChat() const { return *m_hudChat; }
    // Loaded from the profile's "BuddyList.con" on first use; saved there on every change.
    BuddyList& buddyList();
    // Spawn screen, debriefing and map.
    SpawnInterface& spawnInterface() const { return *m_spawnInterface; }
    Debriefing& debriefing() const { return *m_debriefing; }
    MenuMapNode& mapNode() const;
    InGameMap& inGameMap() const { return *m_map; }
    // The host's HUD update reaches the spawn screen, the debriefing and the map through these.
    void linkSpawnScreens(HudScreenHooks& hooks);
    IMenuGame& menuGame() const { return *m_game; }

    // In-game panels: the scoreboard, the map vote and the vote feedback,
    // and the switches that open them (sources and modes as PanelSwitches
    // takes them); the spawn screen plugs in through ISpawnScreen.
    Scoreboard& scoreboard() const { return *m_scoreboard; }
    MapVoteInterface& mapVote() const { return *m_mapVote; }
    VoteFeedback& voteFeedback() const { return *m_voteFeedback; }
    Radio& radio() const { return *m_radio; }
    BriefingMenu& briefing() const { return *m_briefing; }
    CameraSelection& cameras() const { return *m_cameras; }
    // Where the cameras' timer text goes (the host's HUD); none by default.
    void setCameraTimerWriter(std::function<void(const std::u16string&, int)> writer)
    {
        m_cameraTimerText = std::move(writer);
    }
    // The host's paint while in game: the open panels.
    void paintPanels();
    void closeBriefing();
    void setSpawnScreen(ISpawnScreen* spawn);
    void showScoreboard(int source, int mode);
    void forceScoreboard(int mode) { showScoreboard(0, mode); }
    void showMapVote(int source, int mode);
    bool isScoreboardShown() const;
    bool isMapVoteShown() const;
    bool isScoreboardShownByKey() const;
    bool isMapVoteShownByKey() const;
    // Kick and team-kick votes to the scoreboard, map votes (with the counts by map) to the map vote.
    void handleVote(const PanelVoteRecord& vote, const std::vector<int>& counts);

    // The scoreboard's panel (the first four) and the map vote's.
    unsigned char m_panelStates[8] = {0, 0, 1, 0, 0, 1, 0, 0};

    // HUD (element data, score, game-play messages, tool tips).
    HudElementSet& hudElements() const { return *m_hudElements; }
    Score& score() const { return *m_score; }
    GamePlay& gamePlay() const { return *m_gamePlay; }
    ToolTipDisplay& toolTip() const { return *m_toolTip; }
    // One crosshair for both displays: the scope index, and the scope on (1) or off (0).
    void setScopeIndex(int index);
    int getScopeIndex() const;
    void setScope(bool on) { setScopeIndex(on ? 1 : 0); }

private:
    std::unique_ptr<IMenuApplication> m_noApplication;
    IMenuApplication& m_app;
    HudMessages* m_hudMessages = nullptr;
    HudChat* m_hudChat = nullptr;
    std::unique_ptr<BuddyList> m_buddyList;
    // Spawn screen, debriefing and map.
    std::unique_ptr<IMenuGame> m_noGame;
    IMenuGame* m_game = nullptr;
    SpawnInterface* m_spawnInterface = nullptr;
    Debriefing* m_debriefing = nullptr;
    InGameMap* m_map = nullptr;
    bool m_spawnOpenedThisRound = false;
    class SpawnScreenLink;
    std::unique_ptr<SpawnScreenLink> m_spawnLink;
    void addSpawnComponents();
    // HUD (element data, score, game-play messages, tool tips).
    std::unique_ptr<HudElementSet> m_hudElements;
    Score* m_score = nullptr;
    GamePlay* m_gamePlay = nullptr;
    ToolTipDisplay* m_toolTip = nullptr;
    // In-game panels.
    std::unique_ptr<IPanelGame> m_noPanelGame;
    IPanelGame& m_panelGame;
    VoteFeedback* m_voteFeedback = nullptr;
    Radio* m_radio = nullptr;
    BriefingMenu* m_briefing = nullptr;
    Scoreboard* m_scoreboard = nullptr;
    MapVoteInterface* m_mapVote = nullptr;
    std::unique_ptr<PanelSwitches> m_switches;
    std::unique_ptr<CameraSelection> m_cameras;
    ISpawnScreen* m_spawnScreen = nullptr;
    std::function<void(const std::u16string&, int)> m_cameraTimerText;
};

} // namespace tovi::tw
