/*
 * SingleplayerMenu: the front end's single-player screens. The skirmish
 * part lists the levels that offer single play, keeps the choices (AI
 * skill, bot ratio, lives, difficulty) and stores them with the campaign's
 * in the profile's "SinglePlayerSettings.con"; the campaign part reads the
 * campaign's map list and its slot's "campaign.con" (through the filter of
 * CampaignFiles) and lists the levels played so far:
 *
 *     SingleplayerMenu singlePlayer;
 *     singlePlayer.setSystem(system); singlePlayer.registerData(); singlePlayer.registerActions();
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

class IMenuApplication;

class SingleplayerMenu : public MenuComponent {
public:
    // The application is the menu host's (a neutral one without a host), asked at use.
    SingleplayerMenu() = default;
    explicit SingleplayerMenu(IMenuApplication* application) : m_fixedApp(application) {}

    void setSystem(lumo::System* system) override { m_system = system; }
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

    // The campaign's map list and the slot's saved progress (id 1 Axis, 2 Allied).
    bool initCampaign();
    bool selectCampaign();
    const std::vector<std::string>& campaignMaps() const { return m_campaignMaps; }
    int campaignId = 2;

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

    IMenuApplication* m_fixedApp = nullptr;
    SinglePlayerChoices m_choices;
    lumo::TwListBoxData* m_levels = nullptr;
    lumo::TwListBoxData* m_campaignLevels = nullptr;
    lumo::Data* m_skirmishMap = nullptr;
    lumo::Data* m_campaignMap = nullptr;
    std::vector<std::string> m_campaignMaps;
};

} // namespace tovi::tw
