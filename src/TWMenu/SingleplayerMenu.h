/*
 * SingleplayerMenu: the front end's single-player screens. The skirmish
 * part lists the levels that offer single play, keeps the choices (AI
 * skill, bot ratio, lives, difficulty) and stores them with the campaign's
 * in the profile's "SinglePlayerSettings.con"; the campaign part reads the
 * campaign's map list and its slot's "campaign.con" (through the filter of
 * CampaignFiles) and lists the levels played so far:
 *
 *     SingleplayerMenu singlePlayer;
 *     singlePlayer.attach(system, menu); singlePlayer.registerData(); singlePlayer.registerActions();
 *     singlePlayer.initSkirmish();                 // the level list, the profile's choices
 *     singlePlayer.updateOverallDifficulties();    // every front-end frame
 *
 * Main thread only.
 */
#pragma once

#include <string>
#include <vector>

#include "TWMenu/MenuComponent.h"
#include "TWMenu/SinglePlayerSettings.h"

namespace tovi::lumo {
class TwListBoxData;
}

namespace tovi::tw {

class BriefingMenu;
class Debriefing;
class HudMessages;
class IMenuApplication;
class SpawnInterface;
struct CampaignLevelStatistics;

// The in-game screens a single-player start and replay call, handed over by
// the holders; a null one is skipped.
struct SinglePlayerInGame {
    BriefingMenu* briefing = nullptr;
    SpawnInterface* spawn = nullptr;
    HudMessages* messages = nullptr;
    Debriefing* debriefing = nullptr;
};

class SingleplayerMenu : public MenuComponent {
public:
    // The application is the menu host's (a neutral one without a host), asked at use.
    SingleplayerMenu() = default;
    explicit SingleplayerMenu(IMenuApplication* application) : m_fixedApp(application) {}
    void setInGame(const SinglePlayerInGame& inGame) { m_inGame = inGame; }

    bool registerData() override;
    bool registerActions() override;

    void updateOverallDifficulties();
    void loadSinglePlayerSettings();
    void saveSinglePlayerSettings();
    GameSettings getGameSettings(bool campaign) const { return gameSettings(campaign ? m_choices.campaign : m_choices.skirmish); }
    SinglePlayerChoices& choices() { return m_choices; }

    bool initSkirmish();
    bool selectSkirmishLevel();
    // "StartSkirmish": asks to confirm leaving a running game first, saves
    // the choices and starts the skirmish, in this process or, with a game
    // object, by restarting the program ("+continueSkirmish 1").
    bool startSkirmish();
    // The start itself (also the restarted program's): the saved skirmish
    // map's level behind the loading screen, the application asked to start
    // it with the choices. False when the saved map names no level.
    bool startSkirmishGame();
    // The application's single-player values of the skirmish.
    SinglePlayerStart skirmishStart(const std::string& levelPath) const;
    // "DoneSkirmish" and "NextSkirmish": back to the skirmish screen by a restart.
    bool doneSkirmish();
    bool scrollUpLevels();
    bool scrollDownLevels();
    bool scrollUpCampaignLevels();
    bool scrollDownCampaignLevels();
    bool scrollUpCampaignStatistics();
    bool scrollDownCampaignStatistics();

    // The campaign's map list and the slot's saved progress (id 1 Axis, 2 Allied).
    bool initCampaign();
    bool selectCampaign();
    const std::vector<std::string>& campaignMaps() const { return m_campaignMaps; }
    int campaignId = 2;
    // The selected row's level, its picture and its statistics list.
    bool selectCampaignLevel();
    // "NewCampaign": asks first when the slot holds a saved campaign, then
    // deletes the slot's files and starts over (at once when it had finished).
    bool newCampaign();
    // "StartCampaign": asks to confirm leaving a running game or a finished
    // campaign first; starts in this process or, with a game object, by a
    // restart ("+continueCampaign 1 +campaignProfile <p> +campaignId <id> +newCampaign 1").
    bool startCampaignAction();
    // The start itself (also the restarted program's): the slot's file, the
    // level's briefing of the side, the loading screen and the game. False
    // for a refused profile name or without a level.
    bool startCampaign(const std::string& profile, int id, bool fresh);
    // The end of a map: "DoneCampaign" back to the campaign screen, "NextCampaign"
    // on to the next map (both by a restart, after the server wrote the slot's
    // file; a final result shows first), "ReplayCampaign" the same map again.
    bool doneCampaign();
    bool nextCampaign();
    bool replayCampaign();
    // "ReplaySkirmish": the server starts the map again, the spawn screen opens.
    bool replaySkirmish();
    // "LoadSinglePlayer": a campaign's game starts through the application;
    // "StartSinglePlayer": the loaded game's spawn screen; "CancelSinglePlayer": back to the menus.
    bool loadSinglePlayer();
    bool startSinglePlayerAction();
    bool cancelSinglePlayer();
    int showCampaignConfirm = 0;
    int showCampaignDisconnectConfirm = 0;
    int campaignTicketRatio = 2;
    // The result code (1-12) the debriefing set.
    int campaignVictory = 0;
    lumo::TwListBoxData* campaignStatistics() const { return m_campaignStatistics; }

    // Data objects.
    int skirmishOverallDifficulty = 0;
    bool skirmishCustom = false;
    int showSkirmishDisconnectConfirm = 0;
    int campaignOverallDifficulty = 0;
    bool campaignCustom = false;
    bool newCampaignFlag = true;
    bool disableContinueCampaign = false;
    bool finishedCampaign = false;
    lumo::TwListBoxData* levels() const { return m_levels; }
    lumo::TwListBoxData* campaignLevels() const { return m_campaignLevels; }

private:
    IMenuApplication& app();

    void campaignSound(int n);

    IMenuApplication* m_fixedApp = nullptr;
    SinglePlayerInGame m_inGame;
    SinglePlayerChoices m_choices;
    lumo::TwListBoxData* m_levels = nullptr;
    lumo::TwListBoxData* m_campaignLevels = nullptr;
    lumo::Data* m_skirmishMap = nullptr;
    lumo::Data* m_campaignMap = nullptr;
    std::vector<std::string> m_campaignMaps;
    // The campaign's side (its id), the profile it belongs to (empty: the current one).
    lumo::TwListBoxData* m_campaignStatistics = nullptr;
    std::string m_campaignProfile;
    std::string campaignProfile();
    void showFinalResult();
    void showLevelStatistics(const CampaignLevelStatistics& stats);
    bool saveCampaignAndRestart(const std::string& arguments, bool save);
    bool leaveRunningGame(int& confirm);
    std::string continueArguments(bool fresh);
};

} // namespace tovi::tw
