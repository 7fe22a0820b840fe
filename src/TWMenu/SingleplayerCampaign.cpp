// The campaign's course through the program's restarts: starting it (a
// fresh slot or the saved one), the levels played with their statistics,
// the end of a map (on, back, again) and the final result, and the
// single-player actions of the loading screen.
#include <cstdint>
#include <utility>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "TWMenu/BriefingMenu.h"
#include "TWMenu/CampaignFiles.h"
#include "TWMenu/Debriefing.h"
#include "TWMenu/HudMessages.h"
#include "TWMenu/LevelManager.h"
#include "TWMenu/LoadMenu.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/OptionsPages.h"
#include "TWMenu/SingleplayerMenu.h"
#include "TWMenu/SpawnInterface.h"
#include "TWMenu/MenuHost.h"
#include "TWMenu/MenuSounds.h"
#include "TwLumo/ListBox.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace campaignLocal {

constexpr const char* c_campaignMenuSource = "TWMenu\\CampaignMenu";
constexpr int c_campaignSoundOk = 5;
constexpr int c_campaignSoundCancel = 6;
// The column in which selectCampaign puts a map's name with blanks for underscores; column 0 holds
// the translated text, which could not be compared with a level's display name.
constexpr int c_campaignLevelColumn = 2;
// The debriefing's campaign states: a result to show, the result shown.
constexpr int c_debriefingResult = 2;
constexpr int c_debriefingFinal = 3;
// Result codes 1-6 are victories, 7-12 defeats.
constexpr int c_firstDefeat = 7;


// The result texts by code (1-12): Allied total, major, minor victory, the
// Axis' victories, then the Allied and the Axis defeats.
std::string campaignResultKey(int code)
{
    static const char* const sides[] = {"ALLIED", "AXIS"};
    static const char* const grades[] = {"TOTAL", "MAJOR", "MINOR"};
    // The index counts from 0: its remainder by 6 picks the side, by 3 the grade. Code 5 is index
    // 4, so side 1 and grade 1: DEBRIEFING_AXIS_MAJOR_VICTORY. Code 9 is index 8, so side 0 and
    // grade 2: DEBRIEFING_ALLIED_MINOR_DEFEAT. Callers must keep the code within 1..12, as
    // showFinalResult does; code 0 would index before the arrays.
    const int index = code - 1;
    const bool defeat = index >= 6;
    return std::string("DEBRIEFING_") + sides[(index % 6) / 3] + "_" + grades[index % 3] +
           (defeat ? "_DEFEAT" : "_VICTORY");
}

// The same split without the grade: code 9 gives DEBRIEFING_ALLIED_DEFEAT.
std::string campaignResultHeading(int code)
{
    const int index = code - 1;
    return std::string("DEBRIEFING_") + ((index % 6) / 3 == 0 ? "ALLIED" : "AXIS") +
           (index >= 6 ? "_DEFEAT" : "_VICTORY");
}

// For a localized level the text is a key to look up; otherwise it is the wording itself and is
// only widened.
std::u16string campaignLevelText(const MenuLevelRecord& level, const std::string& text)
{
    return level.localized ? Locale::instance().getWString(text) : widenString(text);
}

} // namespace campaignLocal
} // namespace

using namespace campaignLocal;

void SingleplayerMenu::campaignSound(int n)
{
    if (m_menu != nullptr)
        m_menu->sounds().playMenuSound(n);
}

// The profile handed to startCampaign goes before the application's own, so a campaign started for
// a named profile keeps reading and saving under that name.
std::string SingleplayerMenu::campaignProfile()
{
    return m_campaignProfile.empty() ? app().getProfileName() : m_campaignProfile;
}

// Makes the level of the selected row current and shows its picture and statistics. False means
// that the list or the level manager is absent; a row that matches no level answers true and
// leaves the current level as it was, which startCampaign relies on after selectCampaign has set
// one.
bool SingleplayerMenu::selectCampaignLevel()
{
    LevelManager* levels = m_menu != nullptr ? m_menu->levels() : nullptr;
    if (m_campaignLevels == nullptr || levels == nullptr)
        return false;
    const std::string shown = m_campaignLevels->getSelectedString(c_campaignLevelColumn);
    MenuLevelRecord* found = nullptr;
    // The loop has no break, so of several levels with the same display name the last one is
    // taken. An empty selection matches none.
    for (const auto& level : levels->getLevels())
        if (!shown.empty() && equalsNoCase(level->displayName, shown))
            found = level.get();
    if (found == nullptr)
        return true;
    levels->setCurrentLevel(found);
    if (m_system != nullptr)
        setDataText(m_system, m_campaignMap, found->thumbnail);
    if (m_campaignStatistics == nullptr)
        return true;
    // Cleared before the checks below, so that a level without saved statistics shows an empty
    // list and not the figures of the row selected before.
    m_campaignStatistics->clear();
    // A level played before (not the one to play next) lists its saved statistics.
    std::string path, text;
    if (!levelStatisticsPath(campaignProfile(), campaignId, found->folderName, path) ||
        equalsNoCase(found->folderName, app().getLevelName()))
        return true;
    if (m_menu != nullptr) {
        if (m_menu->loadStatistics(campaignProfile(), campaignId, found->folderName))
            showLevelStatistics(m_menu->getStatistics());
        return true;
    }
    if (!app().readGameFile(path, text))
        return true;
    showLevelStatistics(readLevelStatistics(text));
    return true;
}

// The caller must have checked that the statistics list exists and must have cleared it: the
// result is written to row 0 outright, while the other rows are appended.
void SingleplayerMenu::showLevelStatistics(const CampaignLevelStatistics& stats)
{
    static const char* const won[] = {"DEBRIEFING_DRAW", "DEBRIEFING_MINOR_VICTORY", "DEBRIEFING_MAJOR_VICTORY",
                                      "DEBRIEFING_TOTAL_VICTORY"};
    static const char* const lost[] = {"DEBRIEFING_DRAW", "DEBRIEFING_MINOR_DEFEAT", "DEBRIEFING_MAJOR_DEFEAT",
                                       "DEBRIEFING_TOTAL_DEFEAT"};
    Locale& locale = Locale::instance();
    lumo::TwListBoxData& list = *m_campaignStatistics;
    // The result stands alone on its row (a cell in each column keeps the rows together).
    if (stats.victoryType >= 0 && stats.victoryType <= 3) {
        // victoryType is the index into either table, which is why it is checked for 0..3 first.
        // Type 2 reads as a major victory when the winner is this campaign's side and as a major
        // defeat otherwise; type 0 is a draw in both.
        list.setWideString(0, 0, locale.getWString((stats.winner == campaignId ? won : lost)[stats.victoryType]), 1, 1, 1, 1);
        list.setString(1, 0, "", 1, 1, 1, 1);
    }
    // The product is formed in 64 bits because hits times 100 could overflow an int. The division
    // truncates, so 3 hits of 8 shots show 37%, and no shots show 0%.
    const int ratio = stats.shotsFired > 0 ? int(int64_t(stats.hits) * 100 / stats.shotsFired) : 0;
    const std::pair<const char*, std::string> rows[] = {
        {"STATISTICS_SCORE", std::to_string(stats.score)},
        {"STATISTICS_KILLS", std::to_string(stats.kills)},
        {"STATISTICS_DEATHS", std::to_string(stats.deaths)},
        {"STATISTICS_SHOTS_FIRD", std::to_string(stats.shotsFired)},
        {"STATISTICS_HITS", std::to_string(stats.hits)},
        {"STATISTICS_HITRATIO", std::to_string(ratio) + "%"},
        {"STATISTICS_VEHICLES_DESTROYED", std::to_string(stats.vehiclesDestroyed)}};
    for (const auto& [label, value] : rows) {
        // The row number is taken once, before the label is written, so that label and value share
        // a row.
        const int row = list.getRowCount();
        list.setWideString(0, row, locale.getWString(label), 1, 1, 1, 1);
        list.setString(1, row, value, 1, 1, 1, 1);
    }
}

// Empties the slot and prepares it for a new start. A slot with a saved file needs two calls: the
// first sets showCampaignConfirm to 1 and returns, the second finds the 1 and deletes. A slot
// without a file goes straight on.
bool SingleplayerMenu::newCampaign()
{
    DebugMessage(DTDebug, c_campaignMenuSource, __LINE__) << "newCampaign: " << showCampaignConfirm;
    std::string path, folder, text;
    if (!campaignFilePath(campaignProfile(), campaignId, path) || !campaignFolder(campaignProfile(), campaignId, folder))
        return false;
    // The file is read only to learn whether it exists; its text is not used.
    if (app().readGameFile(path, text) && showCampaignConfirm != 1) {
        showCampaignConfirm = 1;
        DebugMessage(DTDebug, c_campaignMenuSource, __LINE__) << "m_showCampaignConfirm = 1";
        return true;
    }
    DebugMessage(DTDebug, c_campaignMenuSource, __LINE__) << "m_showCampaignConfirm = 0";
    showCampaignConfirm = 0;
    // Remembered here because selectCampaign below sets finishedCampaign anew.
    const bool wasFinished = finishedCampaign;
    app().removeGameFiles(folder);
    // Back to the campaign defaults: skill 2, ratio 2, lives 1, difficulty level 1.
    m_choices.campaign = SinglePlayerChoices().campaign;
    saveGeneralSettings(m_menu);
    selectCampaign();
    // A finished campaign is asked about by startCampaignAction, which sets the confirmation to 1
    // and stops. The confirmed call to newCampaign therefore also has to carry out that start.
    if (wasFinished)
        startCampaignAction();
    return true;
}

// True when the request stops to ask first (confirm 0 becomes 1); a confirmed 2 becomes 0.
bool SingleplayerMenu::leaveRunningGame(int& confirm)
{
    LoadMenu* load = m_menu != nullptr ? m_menu->loadMenu() : nullptr;
    // A game the application holds is asked about only when the loading screen has left state 0,
    // which startCampaign sets and loadSinglePlayer raises to 1. The confirm value belongs to the
    // caller, so each question keeps its own.
    if (app().hasGame() && load != nullptr && load->loadState != 0 && confirm == 0) {
        confirm = 1;
        campaignSound(c_campaignSoundCancel);
        return true;
    }
    if (confirm == 2)
        confirm = 0;
    return false;
}

// For profile Demo, slot 2 and a fresh start the text is "+continueCampaign 1 +campaignProfile
// Demo +campaignId 2 +newCampaign 1". The name is inserted without quotes.
std::string SingleplayerMenu::continueArguments(bool fresh)
{
    return formatString("+continueCampaign 1 +campaignProfile %s +campaignId %d +newCampaign %d",
                        campaignProfile().c_str(), campaignId, fresh ? 1 : 0);
}

// Checks first, then saves, then starts. True also covers the cases where it only put up a
// question; the player's answer has to trigger the action again.
bool SingleplayerMenu::startCampaignAction()
{
    LevelManager* levels = m_menu != nullptr ? m_menu->levels() : nullptr;
    if (levels == nullptr || levels->getCurrentLevel() == nullptr)
        return false;
    if (leaveRunningGame(showCampaignDisconnectConfirm))
        return true;
    // A finished campaign has no next map, so the question about a new campaign is raised instead.
    // Its 1 is the value newCampaign takes as confirmed.
    if (finishedCampaign) {
        showCampaignConfirm = 1;
        campaignSound(c_campaignSoundCancel);
        return true;
    }
    updateOverallDifficulties();
    // Both saves must come before the restart below, since a new process knows the choices only
    // from the files.
    saveSinglePlayerSettings();
    saveGeneralSettings(m_menu);
    campaignSound(c_campaignSoundOk);
    // The profile's name goes on the command line only as a checked name.
    if (!isSafeCampaignName(campaignProfile()))
        return false;
    if (app().hasGame()) {
        app().restart(continueArguments(true), "");
        return true;
    }
    // The flag comes from selectCampaign, which sets it when the slot has no saved file.
    return startCampaign(campaignProfile(), campaignId, newCampaignFlag);
}

// Sets profile and slot, rebuilds the campaign list for them, makes the next map current, fills
// loading screen and briefing, and asks for the game. When no level can be found it answers false,
// with the new profile, slot and team already in place.
bool SingleplayerMenu::startCampaign(const std::string& profile, int id, bool fresh)
{
    DebugMessage(DTDebug, c_campaignMenuSource, __LINE__) << "tempStartCampaign: " << id << " new: " << fresh;
    if (!isSafeCampaignName(profile) || (id != 1 && id != 2)) {
        DebugMessage(DTWarning, c_campaignMenuSource, __LINE__) << "campaign refused: profile or slot unusable";
        return false;
    }
    MenuHost* menu = m_menu;
    m_campaignProfile = profile;
    campaignId = id;
    // selectCampaign takes the slot from the team, so without this line it would replace the id
    // with the side chosen earlier.
    m_choices.team = id;
    newCampaignFlag = fresh;
    selectCampaign();
    if (fresh) {
        // initCampaign reads the map list and then calls selectCampaign again, this time with maps
        // to choose from; a fresh slot needs them to find its first map.
        initCampaign();
        saveGeneralSettings(m_menu);
    }
    // selectCampaign ends the list at the map to play next, so the last row is the one to select.
    if (m_campaignLevels != nullptr && m_campaignLevels->getRowCount() > 0)
        m_campaignLevels->setSelectedRowQuiet(m_campaignLevels->getRowCount() - 1);
    selectCampaignLevel();
    LevelManager* levels = m_menu != nullptr ? m_menu->levels() : nullptr;
    MenuLevelRecord* level = levels != nullptr ? levels->getCurrentLevel() : nullptr;
    if (level == nullptr)
        return false;
    DebugMessage(DTDebug, c_campaignMenuSource, __LINE__) << "startCampaign: " << level->displayName;
    if (menu != nullptr) {
        menu->sounds().playMusic(MKLoading);
        menu->setRequestedMenuState(MSLoadMenu);
        menu->setStartingGame(SGCampaign);
    }
    if (m_inGame.briefing != nullptr) {
        // Slot 2 gets the Allied briefing, slot 1 the Axis one, matching the team that
        // loadSinglePlayer sends.
        const SideBriefing& side = id == 2 ? level->allied : level->axis;
        BriefingMenu& briefing = *m_inGame.briefing;
        briefing.setBriefingText(campaignLevelText(*level, side.campaign));
        briefing.setObjectivesText(campaignLevelText(*level, side.objectives));
        briefing.setHintsText(campaignLevelText(*level, side.hints));
        briefing.setBriefingPicture(level->briefingPicture);
    }
    if (LoadMenu* load = m_menu != nullptr ? m_menu->loadMenu() : nullptr) {
        load->startHostLoading(level->folderName);
        load->loadState = 0;
        // loadSinglePlayer starts a game only when it finds a campaign kind here, so this has to
        // be set before the call.
        if (menu != nullptr)
            menu->setStartingGame(SGCampaign);
    }
    // The loading screen's own step: the game starts now.
    return loadSinglePlayer();
}

// Serves both as the last step of startCampaign and as the "LoadSinglePlayer" action. It updates
// the loading screen for whatever is starting, but sends a start request only for a campaign;
// startSkirmishGame sends its own, so a second one here would be too many.
bool SingleplayerMenu::loadSinglePlayer()
{
    LevelManager* levels = m_menu != nullptr ? m_menu->levels() : nullptr;
    MenuLevelRecord* level = levels != nullptr ? levels->getCurrentLevel() : nullptr;
    MenuHost* menu = m_menu;
    if (level == nullptr || menu == nullptr)
        return false;
    if (LoadMenu* load = m_menu != nullptr ? m_menu->loadMenu() : nullptr) {
        load->loadState = 1;
        load->setLevelName(Locale::instance().getWString("BRIEFING_LOADING") + u" " +
                           Locale::instance().getWString(level->displayName));
        load->setLoadPicture(level->loadPicture);
    }
    const int kind = menu->getStartingGame();
    if (kind != SGCampaign && kind != SGCampaign2)
        return true;
    const GameSettings game = getGameSettings(true);
    SinglePlayerStart start;
    start.levelPath = level->root + level->folderName + "/";
    start.levelName = level->folderName;
    start.kind = 2;
    start.team = campaignId == 2 ? 2 : 1;
    botRatioForTeam(game, start.team, start.ratioA, start.ratioB);
    start.lives = game.lives;
    start.aiSkill = game.aiSkill;
    start.campaignId = campaignId;
    // The raw choices go along with the derived values, because the campaign's file stores the
    // choices and not the factors made from them.
    start.choices = m_choices.campaign;
    return app().startSinglePlayer(start);
}

// Requests no game from the application: it only switches from the menus to play by turning the
// menu off and showing the spawn interface. Load state 3 is not 0, so leaveRunningGame treats the
// game as one to ask about.
bool SingleplayerMenu::startSinglePlayerAction()
{
    DebugMessage(DTDebug, c_campaignMenuSource, __LINE__) << "Starting singleplayer...";
    if (MenuHost* menu = m_menu) {
        menu->setRequestedMenuState(MSInGame);
        menu->sounds().playMenuStartGame();
    }
    app().setMenuActive(false);
    if (m_inGame.spawn != nullptr)
        m_inGame.spawn->show(true);
    if (LoadMenu* load = m_menu != nullptr ? m_menu->loadMenu() : nullptr)
        load->loadState = 3;
    return true;
}

// Returns to the main menu. SGNone matters beyond the display: startSkirmish asks before leaving a
// game only while another kind is set.
bool SingleplayerMenu::cancelSinglePlayer()
{
    if (MenuHost* menu = m_menu) {
        menu->setDataText("Join/Disconnect/ShowDisconnect", "0");
        menu->setStartingGame(SGNone);
        menu->setRequestedMenuState(MSMainMenu);
        menu->sounds().playMusic(MKMenu);
    }
    app().setMenuActive(true);
    return true;
}

// The final result over the debriefing: its music once, texts and state.
void SingleplayerMenu::showFinalResult()
{
    const int code = campaignVictory;
    Debriefing* screen = m_inGame.debriefing;
    // The range is checked here because the text tables are indexed with the code.
    if (screen == nullptr || code < 1 || code > 12)
        return;
    if (MenuHost* menu = m_menu)
        menu->sounds().playMusic(code >= c_firstDefeat ? MKCampaignLost : MKVictory);
    screen->setText(Locale::instance().getWString(campaignResultKey(code)));
    screen->setHeading(Locale::instance().getWString(campaignResultHeading(code)));
    DebugMessage(DTDebug, c_campaignMenuSource, __LINE__) << "Show splash screen!";
    // The new state lets the next press of "Done" or "Next" go on instead of showing the result
    // again, and so also keeps the music from restarting.
    screen->setState(c_debriefingFinal);
}

// The save has to come first, since the restarted program picks the campaign up from its file.
bool SingleplayerMenu::saveCampaignAndRestart(const std::string& arguments, bool save)
{
    if (save)
        app().saveCampaign(campaignProfile());
    app().restart(arguments, "");
    return true;
}

// In state 2 the press only brings up the final result, and a second press leaves. Code 8 in state
// 3 restarts without saving; in the ordinary state 0 the campaign is saved whatever the code, as
// it is still going on.
bool SingleplayerMenu::doneCampaign()
{
    DebugMessage(DTDebug, c_campaignMenuSource, __LINE__) << "doneCampaign";
    Debriefing* screen = m_inGame.debriefing;
    // A missing debriefing screen counts as state 0, the plain end of a map.
    const int state = screen != nullptr ? screen->getState() : 0;
    if (state == c_debriefingResult) {
        showFinalResult();
        return true;
    }
    // After the final result only a victory is kept.
    const bool save = state != c_debriefingFinal || campaignVictory < c_firstDefeat;
    return saveCampaignAndRestart("+goToInterface 1", save);
}

bool SingleplayerMenu::nextCampaign()
{
    LevelManager* levels = m_menu != nullptr ? m_menu->levels() : nullptr;
    if (levels == nullptr || levels->getCurrentLevel() == nullptr)
        return false;
    Debriefing* screen = m_inGame.debriefing;
    const int state = screen != nullptr ? screen->getState() : 0;
    if (state == c_debriefingFinal) {
        // The campaign is over: back to the menus. A won campaign is kept, as
        // "Done" keeps it, so that its file says it is over.
        if (campaignVictory >= 1 && campaignVictory < c_firstDefeat)
            app().saveCampaign(campaignProfile());
        if (MenuHost* menu = m_menu) {
            menu->setRequestedMenuState(MSMainMenu);
            menu->setStartingGame(SGNone);
            menu->sounds().playMusic(MKMenu);
        }
        // selectCampaign clears finishedCampaign unless the slot's file shows the end, and after a
        // defeat nothing was saved. The flag is therefore set after the call, not before.
        selectCampaign();
        finishedCampaign = true;
        return true;
    }
    if (state == c_debriefingResult) {
        showFinalResult();
        return true;
    }
    // The plain end of a map: progress is saved and the program restarts into the same slot, with
    // newCampaign 0 so that it is continued.
    return saveCampaignAndRestart(continueArguments(false), true);
}

bool SingleplayerMenu::replaySkirmish()
{
    app().restartMap();
    if (m_inGame.messages != nullptr)
        m_inGame.messages->reset();
    if (m_inGame.spawn != nullptr)
        m_inGame.spawn->show(true);
    return true;
}

// The debriefing goes back to state 0 first; left in a result state, it would make the next "Done"
// or "Next" act on the earlier result. The rest is the same as for a skirmish.
bool SingleplayerMenu::replayCampaign()
{
    if (Debriefing* screen = m_inGame.debriefing)
        screen->setState(0);
    return replaySkirmish();
}

} // namespace tovi::tw
