/*
 * Connects the single-player screens to the menu system and prepares skirmish and campaign games
 * from them. registerData must run first, as it creates the lists and text fields the other
 * methods fill; registerActions ties the screens' commands to the methods. A skirmish goes from
 * initSkirmish through selectSkirmishLevel to startSkirmish, while initCampaign reads the map list
 * and selectCampaign works out from the slot's file which map comes next. Both share m_choices and
 * the level manager's current level, which is what a start and a save go by. Most methods check
 * for an absent menu or list and then do less or answer false.
 */
#include "TWMenu/SingleplayerMenu.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "TWMenu/CampaignFiles.h"
#include "TWMenu/JoinMenus.h"
#include "TWMenu/LevelManager.h"
#include "TWMenu/LoadMenu.h"
#include "TWMenu/OptionsPages.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuHost.h"
#include "TWMenu/MenuSounds.h"
#include "TwLumo/ListBox.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace singleplayerMenuLocal {

constexpr const char* c_singleplayerSource = "TWMenu\\SingleplayerMenu";
// The skirmish list's column with the untranslated display name. selectSkirmishLevel finds the
// level by it, since the text in column 1 is translated.
constexpr int c_nameColumn = 3;
// The menu sounds of a confirmation and of a start.
constexpr int c_soundOk = 5;
constexpr int c_soundCancel = 6;

// Takes the text by value and changes that copy: "Demo_Map" comes back as "Demo Map".
std::u16string blanksForUnderscores(std::u16string text)
{
    for (char16_t& c : text)
        if (c == u'_')
            c = u' ';
    return text;
}

} // namespace singleplayerMenuLocal
} // namespace

using namespace singleplayerMenuLocal;

IMenuApplication& SingleplayerMenu::app()
{
    static NoMenuApplication none;
    if (m_fixedApp != nullptr)
        return *m_fixedApp;
    return m_menu != nullptr ? m_menu->application() : none;
}

// Hands the menu system the addresses of this object's members, so a screen's control and the code
// here work on the same value. The fields must therefore stay in place as long as the system uses
// them.
bool SingleplayerMenu::registerData()
{
    SinglePlayerSkill& campaign = m_choices.campaign;
    m_campaignMap = registerStringData(m_system, "", "CampaignMap", "Campaign");
    registerIntData(m_system, &campaign.aiSkill, "CampaignAiSkill", "Campaign");
    registerIntData(m_system, &campaign.botRatio, "CampaignBotRatio", "Campaign");
    registerIntData(m_system, &campaign.lives, "CampaignNrOfLives", "Campaign");
    registerIntData(m_system, &campaignOverallDifficulty, "CampaignOverallDifficulty", "Campaign");
    registerIntData(m_system, &campaign.difficultyLevel, "CampaignDifficultyLevel", "Campaign");
    registerBoolData(m_system, &campaignCustom, "CampaignCustom", "Campaign");
    // This pointer and those of the other lists stay null if nothing is registered, which is why
    // the methods using them test for null.
    m_campaignLevels = registerListBox(m_system, "CampaignLevelsList", "Campaign", {200}, 1);
    registerBoolData(m_system, &newCampaignFlag, "NewCampaignFlag", "Campaign");
    registerBoolData(m_system, &disableContinueCampaign, "DisableContinueCampaign", "Campaign");
    registerBoolData(m_system, &finishedCampaign, "FinishedCampaign", "Campaign");
    registerIntData(m_system, &campaignTicketRatio, "CampaignTicketRatio", "Campaign");
    registerIntData(m_system, &showCampaignDisconnectConfirm, "ShowCampaignDisconnectConfirm", "Campaign");
    registerIntData(m_system, &showCampaignConfirm, "ShowCampaignConfirm", "Campaign");
    m_campaignStatistics = registerListBox(m_system, "CampaignStatisticsList", "Campaign", {120, 300}, 0);
    registerIntData(m_system, &campaignVictory, "CampaignVictory", "");

    SinglePlayerSkill& skirmish = m_choices.skirmish;
    m_skirmishMap = registerStringData(m_system, "", "SkirmishMap", "Skirmish");
    registerIntData(m_system, &skirmish.aiSkill, "SkirmishAiSkill", "Skirmish");
    registerIntData(m_system, &skirmish.botRatio, "SkirmishBotRatio", "Skirmish");
    registerIntData(m_system, &m_choices.skirmishTicketRatio, "SkirmishTicketRatio", "Skirmish");
    registerIntData(m_system, &skirmish.lives, "SkirmishNrOfLives", "Skirmish");
    registerIntData(m_system, &skirmishOverallDifficulty, "SkirmishOverallDifficulty", "Skirmish");
    registerIntData(m_system, &skirmish.difficultyLevel, "SkirmishDifficultyLevel", "Skirmish");
    registerBoolData(m_system, &skirmishCustom, "SkirmishCustom", "Skirmish");
    registerIntData(m_system, &showSkirmishDisconnectConfirm, "ShowSkirmishDisconnectConfirm", "Skirmish");
    m_levels = registerListBox(m_system, "SkirmishLevelsList", "Skirmish", {8, 200}, 1);
    // Registered under "Campaign" only, yet the skirmish reads the same field: skirmishStart takes
    // its team from it, and selectCampaign its slot.
    registerIntData(m_system, &m_choices.team, "Team", "Campaign");
    return true;
}

// Binds command names to methods, several of which are also called directly from other methods.
// The bool they return is thus both the action's answer and a result inside the code.
bool SingleplayerMenu::registerActions()
{
    registerAction(m_system, this, &SingleplayerMenu::initCampaign, "InitCampaign", "Campaign");
    registerAction(m_system, this, &SingleplayerMenu::selectCampaign, "SelectCampaign", "Campaign");
    // Continuing is the same work as selecting: selectCampaign reads the slot's file and offers
    // the map it names.
    registerAction(m_system, this, &SingleplayerMenu::selectCampaign, "ContinueCampaign", "Campaign");
    registerAction(m_system, this, &SingleplayerMenu::selectCampaignLevel, "SelectCampaignLevel", "Campaign");
    registerAction(m_system, this, &SingleplayerMenu::newCampaign, "NewCampaign", "Campaign");
    registerAction(m_system, this, &SingleplayerMenu::startCampaignAction, "StartCampaign", "Campaign");
    registerAction(m_system, this, &SingleplayerMenu::doneCampaign, "DoneCampaign", "");
    registerAction(m_system, this, &SingleplayerMenu::nextCampaign, "NextCampaign", "");
    registerAction(m_system, this, &SingleplayerMenu::replayCampaign, "ReplayCampaign", "");
    registerAction(m_system, this, &SingleplayerMenu::loadSinglePlayer, "LoadSinglePlayer", "");
    registerAction(m_system, this, &SingleplayerMenu::startSinglePlayerAction, "StartSinglePlayer", "");
    registerAction(m_system, this, &SingleplayerMenu::cancelSinglePlayer, "CancelSinglePlayer", "");
    registerAction(m_system, this, &SingleplayerMenu::scrollUpCampaignLevels, "ScrollUpCampaignLevelsList", "Campaign");
    registerAction(m_system, this, &SingleplayerMenu::scrollDownCampaignLevels, "ScrollDownCampaignLevelsList",
                   "Campaign");
    registerAction(m_system, this, &SingleplayerMenu::scrollUpCampaignStatistics, "ScrollUpCampaignStatisticsList",
                   "Campaign");
    registerAction(m_system, this, &SingleplayerMenu::scrollDownCampaignStatistics, "ScrollDownCampaignStatisticsList",
                   "Campaign");
    registerAction(m_system, this, &SingleplayerMenu::scrollUpLevels, "ScrollUpSkirmishLevelsList", "Skirmish");
    registerAction(m_system, this, &SingleplayerMenu::scrollDownLevels, "ScrollDownSkirmishLevelsList", "Skirmish");
    registerAction(m_system, this, &SingleplayerMenu::initSkirmish, "InitSkirmish", "Skirmish");
    registerAction(m_system, this, &SingleplayerMenu::startSkirmish, "StartSkirmish", "Skirmish");
    registerAction(m_system, this, &SingleplayerMenu::selectSkirmishLevel, "SelectSkirmishLevel", "Skirmish");
    registerAction(m_system, this, &SingleplayerMenu::doneSkirmish, "DoneSkirmish", "Skirmish");
    // A skirmish has no following map, so "Next" does the same as "Done".
    registerAction(m_system, this, &SingleplayerMenu::doneSkirmish, "NextSkirmish", "Skirmish");
    registerAction(m_system, this, &SingleplayerMenu::replaySkirmish, "ReplaySkirmish", "Skirmish");
    return true;
}

// Recomputes both figures from the choices. They are not part of the settings file, so they have
// to be refreshed after the choices change.
void SingleplayerMenu::updateOverallDifficulties()
{
    skirmishOverallDifficulty = overallDifficulty(m_choices.skirmish);
    campaignOverallDifficulty = overallDifficulty(m_choices.campaign);
}

// Reads the profile's file over the present choices, then puts the skirmish part back if the
// player has already picked a level in this run. The campaign choices and the saved map name are
// taken from the file either way, and a file that cannot be read changes nothing.
void SingleplayerMenu::loadSinglePlayerSettings()
{
    // Choices made during this run outlast the file.
    LevelManager* levels = m_menu != nullptr ? m_menu->levels() : nullptr;
    const bool keep = levels != nullptr && levels->getChosenSkirmishLevel() != nullptr;
    // The copy has to be made before the read, which overwrites m_choices in place.
    const SinglePlayerChoices kept = m_choices;
    std::string text;
    if (app().readProfileFile(SinglePlayerChoices::c_fileName, text))
        readSinglePlayerSettings(text, m_choices);
    // Difficulty level 1, also the default, is the one that counts as custom. The flags are
    // derived here because the file holds only the level.
    skirmishCustom = m_choices.skirmish.difficultyLevel == 1;
    campaignCustom = m_choices.campaign.difficultyLevel == 1;
    if (keep) {
        m_choices.team = kept.team;
        m_choices.skirmish = kept.skirmish;
        m_choices.skirmishTicketRatio = kept.skirmishTicketRatio;
    }
}

// Also moves the current level's folder name into the choices, which is where startSkirmishGame
// looks for the map. With no current level the remembered name stays in memory, but the file is
// written without a map line.
void SingleplayerMenu::saveSinglePlayerSettings()
{
    LevelManager* levels = m_menu != nullptr ? m_menu->levels() : nullptr;
    const MenuLevelRecord* current = levels != nullptr ? levels->getCurrentLevel() : nullptr;
    if (current != nullptr)
        m_choices.savedSkirmishMap = current->folderName;
    // An unwritable file leaves the choices in memory.
    app().writeProfileFile(SinglePlayerChoices::c_fileName,
                           writeSinglePlayerSettings(m_choices, current != nullptr ? current->folderName : std::string()));
}

// Rebuilds the skirmish list from the levels that offer single player for at least one side, and
// selects the chosen one again. It can be called repeatedly, since the list is cleared each time
// and the choice is kept by the level manager.
bool SingleplayerMenu::initSkirmish()
{
    DebugMessage(DTDebug, c_singleplayerSource, __LINE__) << "initSkirmish";
    // Must come before the loop: loading keeps the choices in memory once a level is chosen, and
    // the loop chooses one. In the other order the file's skirmish settings would be dropped on
    // the first visit.
    loadSinglePlayerSettings();
    LevelManager* levels = m_menu != nullptr ? m_menu->levels() : nullptr;
    if (m_levels == nullptr || levels == nullptr)
        return false;
    m_levels->clear();
    int chosenRow = -1;
    for (const auto& level : levels->getLevels()) {
        if (!level->alliedSinglePlayer && !level->axisSinglePlayer)
            continue;
        // On a first visit the first level that qualifies becomes the chosen one, so the screen
        // opens with a selection.
        if (levels->getChosenSkirmishLevel() == nullptr)
            levels->setChosenSkirmishLevel(level.get());
        // The row count before anything is added is the index of the new row; all four cells below
        // use it.
        const int row = m_levels->getRowCount();
        if (levels->getChosenSkirmishLevel() == level.get())
            chosenRow = row;
        // A level without an icon gets an empty cell instead, so that column 0 is filled in each
        // row.
        if (!level->serverInfoIcon.empty() && m_system != nullptr)
            m_levels->setPicture(0, row, m_system->getPicture(level->serverInfoIcon.c_str()), 16, 16, -5, 14);
        else
            m_levels->setString(0, row, "", 1, 1, 1, 1);
        m_levels->setWideString(1, row, Locale::instance().getWString(level->displayName), 1, 1, 1, 1);
        m_levels->setString(2, row, "", 1, 1, 1, 1);
        m_levels->setString(c_nameColumn, row, level->displayName, 1, 1, 1, 1);
    }
    MenuLevelRecord* chosen = levels->getChosenSkirmishLevel();
    // The row stays -1 when the chosen level is not among those listed, or when the list is empty;
    // then neither the current level nor the picture is changed.
    if (chosen != nullptr && chosenRow >= 0) {
        levels->setCurrentLevel(chosen);
        if (m_system != nullptr)
            setDataText(m_system, m_skirmishMap, chosen->thumbnail);
        m_levels->setSelectedRowQuiet(chosenRow);
        DebugMessage(DTDebug, c_singleplayerSource, __LINE__) << "m_skirmishMap: " << chosen->thumbnail;
    }
    return true;
}

// Finds the level of the selected row by name, ignoring case, and stops at the first match.
// Without a match nothing changes and the answer is still true.
bool SingleplayerMenu::selectSkirmishLevel()
{
    LevelManager* levels = m_menu != nullptr ? m_menu->levels() : nullptr;
    if (m_levels == nullptr || levels == nullptr)
        return false;
    const std::string name = m_levels->getSelectedString(c_nameColumn);
    for (const auto& level : levels->getLevels())
        if (!name.empty() && equalsNoCase(level->displayName, name)) {
            levels->setCurrentLevel(level.get());
            // Both are set because they serve different steps: the current level is what gets
            // saved and started, the chosen one is what initSkirmish selects again when the screen
            // is reopened.
            levels->setChosenSkirmishLevel(level.get());
            DebugMessage(DTDebug, c_singleplayerSource, __LINE__) << "Setting currentlevel to: " << level->displayName;
            if (m_system != nullptr)
                setDataText(m_system, m_skirmishMap, level->thumbnail);
            break;
        }
    return true;
}

// The confirmation value runs from 0 (not asked) to 1 (asking) and 2 (agreed). At 0 with a game
// running it only puts up the question; at 2 it is set back to 0, so that the next start asks
// again.
bool SingleplayerMenu::startSkirmish()
{
    LevelManager* levels = m_menu != nullptr ? m_menu->levels() : nullptr;
    if (levels == nullptr || levels->getCurrentLevel() == nullptr)
        return false;
    MenuHost* menu = m_menu;
    // A running single-player game is left only once the player confirmed.
    if (menu != nullptr && menu->getStartingGame() != SGNone && app().hasGame() && showSkirmishDisconnectConfirm == 0) {
        showSkirmishDisconnectConfirm = 1;
        menu->sounds().playMenuSound(c_soundCancel);
        return true;
    }
    if (showSkirmishDisconnectConfirm == 2)
        showSkirmishDisconnectConfirm = 0;
    // Needed before either way of starting: it stores the current level's folder name, by which
    // startSkirmishGame finds the map, and it writes the file from which a new process gets the
    // same name.
    saveSinglePlayerSettings();
    saveGeneralSettings(m_menu);
    if (menu != nullptr)
        menu->sounds().playMenuSound(c_soundOk);
    // The running game holds the level's world: a new process starts the skirmish.
    if (app().hasGame()) {
        app().restart("+continueSkirmish 1", "");
        return true;
    }
    return startSkirmishGame();
}

// Goes by the saved map name and not by the current level, so it does not depend on a selection in
// the list. It fails, without starting anything, when that name leads to no level.
bool SingleplayerMenu::startSkirmishGame()
{
    loadGeneralSettings(m_menu);
    LevelManager* levels = m_menu != nullptr ? m_menu->levels() : nullptr;
    MenuLevelRecord* level = levels != nullptr ? levels->findLevel(m_choices.savedSkirmishMap) : nullptr;
    // The folder name is compared again, so that a start goes ahead only for the saved map itself,
    // whatever level findLevel answers.
    if (level == nullptr || !equalsNoCase(level->folderName, m_choices.savedSkirmishMap))
        return false;
    levels->setCurrentLevel(level);
    DebugMessage(DTDebug, c_singleplayerSource, __LINE__) << "startSkirmish: " << level->displayName;
    if (LoadMenu* load = m_menu != nullptr ? m_menu->loadMenu() : nullptr)
        load->startHostLoading(level->folderName);
    // Set before the start so that the menu knows a skirmish is running; startSkirmish reads this
    // value to decide whether to ask first.
    if (MenuHost* menu = m_menu)
        menu->setStartingGame(SGSkirmish);
    return app().startSinglePlayer(skirmishStart(level->root + level->folderName + "/"));
}

// Builds the request without changing anything. The level name, campaign slot and choices keep
// their defaults, as they concern only a campaign.
SinglePlayerStart SingleplayerMenu::skirmishStart(const std::string& levelPath) const
{
    const GameSettings game = getGameSettings(false);
    SinglePlayerStart start;
    start.levelPath = levelPath;
    start.kind = 1;
    start.team = m_choices.team;
    // The ratio depends on the player's side, so the same choice is sent in swapped order for team
    // 2.
    botRatioForTeam(game, m_choices.team, start.ratioA, start.ratioB);
    start.lives = game.lives;
    start.aiSkill = game.aiSkill;
    return start;
}

// Saves nothing: the settings were written when the skirmish was started. The argument is 0 here,
// where doneCampaign passes 1.
bool SingleplayerMenu::doneSkirmish()
{
    app().restart("+goToInterface 0", "");
    return true;
}

// In this and the scrolling methods below the null test comes first, so an unregistered list
// answers false; otherwise the answer is the list's own.
bool SingleplayerMenu::scrollUpLevels() { return m_levels != nullptr && m_levels->scrollUp(); }
bool SingleplayerMenu::scrollDownLevels() { return m_levels != nullptr && m_levels->scrollDown(); }
bool SingleplayerMenu::scrollUpCampaignLevels() { return m_campaignLevels != nullptr && m_campaignLevels->scrollUp(); }
bool SingleplayerMenu::scrollDownCampaignLevels()
{
    return m_campaignLevels != nullptr && m_campaignLevels->scrollDown();
}
bool SingleplayerMenu::scrollUpCampaignStatistics()
{
    return m_campaignStatistics != nullptr && m_campaignStatistics->scrollUp();
}
bool SingleplayerMenu::scrollDownCampaignStatistics()
{
    return m_campaignStatistics != nullptr && m_campaignStatistics->scrollDown();
}

// Reads the campaign's map list, passes it to the application and then builds the screen through
// selectCampaign. If the file cannot be read it returns before clearing anything, so the maps of
// an earlier call remain.
bool SingleplayerMenu::initCampaign()
{
    DebugMessage(DTDebug, c_singleplayerSource, __LINE__) << "initCampaign";
    std::string text;
    if (!app().readGameFile(c_campaignMapListFile, text)) {
        DebugMessage(DTWarning, c_singleplayerSource, __LINE__) << c_campaignMapListFile << " not found: no campaign";
        return false;
    }
    m_campaignMaps.clear();
    LevelManager* levels = m_menu != nullptr ? m_menu->levels() : nullptr;
    // The check against known levels is made only when the manager has some. With no manager or an
    // empty level list every map is kept, as there is nothing to judge it by.
    for (const std::string& map : readCampaignMapList(text)) {
        // A map the mod has no level of could never be played: the campaign goes on without it.
        if (levels != nullptr && !levels->getLevels().empty() && levels->findLevel(map) == nullptr) {
            DebugMessage(DTWarning, c_singleplayerSource, __LINE__)
                << c_campaignMapListFile << ": no level '" << map << "', left out of the campaign";
            continue;
        }
        DebugMessage(DTDebug, c_singleplayerSource, __LINE__)
            << "vuq: hack-adding map '" << map << "' to maplist for campaign";
        m_campaignMaps.push_back(map);
    }
    app().setCampaignMapList(m_campaignMaps);
    // Comes after the maps are stored, because selectCampaign takes the first or last of them when
    // the slot's file names no next level.
    selectCampaign();
    // The rows end at the map to play next, so a single row means the first map is the one on
    // offer.
    disableContinueCampaign = m_campaignLevels != nullptr && m_campaignLevels->getRowCount() == 1;
    return true;
}

// Reads the slot's file, applies its progress and lists the maps up to the next one. With maps A,
// B and C and B next, the rows are A and B. Without a file only A is listed; with a file that
// names no next map the campaign is finished, and all three are listed at half opacity.
bool SingleplayerMenu::selectCampaign()
{
    // The side chosen on the campaign screen is the slot.
    if (m_choices.team == 1 || m_choices.team == 2)
        campaignId = m_choices.team;
    std::string path, text;
    // When no path can be formed for the profile and slot, the slot is treated like one without a
    // file.
    const bool named = campaignFilePath(campaignProfile(), campaignId, path);
    DebugMessage(DTDebug, c_singleplayerSource, __LINE__) << "loading campaign: " << path;
    const bool ran = named && app().readGameFile(path, text);
    std::string campaignMap;
    if (ran) {
        // Read as data: the file's setters reach the game and the choices, nothing runs.
        const CampaignProgress progress = readCampaignProgress(text);
        campaignMap = progress.nextLevel;
        SinglePlayerSkill& choices = m_choices.campaign;
        // A setting the file does not give keeps its present value, here and in the three lines
        // below.
        choices.aiSkill = progress.aiSkill.value_or(choices.aiSkill);
        choices.botRatio = progress.botRatio.value_or(choices.botRatio);
        choices.lives = progress.lives.value_or(choices.lives);
        choices.difficultyLevel = progress.difficulty.value_or(choices.difficultyLevel);
        app().applyCampaignProgress(progress);
    } else {
        // A fresh slot carries nothing on from a slot read before.
        CampaignProgress fresh;
        fresh.score = fresh.missionNr = 0;
        app().applyCampaignProgress(fresh);
    }
    // startCampaignAction hands this flag on to startCampaign, where it decides whether the map
    // list is read anew.
    newCampaignFlag = !ran;
    finishedCampaign = false;
    // Reached with no next map, either because there is no file or because the file names none.
    // The flag just set tells the two apart: the first begins at the front of the list, the second
    // is over and shows the last map. With no maps read, the campaign is not marked finished.
    if (campaignMap.empty() && !m_campaignMaps.empty()) {
        if (newCampaignFlag) {
            campaignMap = m_campaignMaps.front();
        } else {
            finishedCampaign = true;
            campaignMap = m_campaignMaps.back();
        }
    }
    // Without the list, progress and flags are already in place, but the current level is left
    // unchanged.
    if (m_campaignLevels == nullptr)
        return true;
    m_campaignLevels->clear();
    const float alpha = finishedCampaign ? 0.5f : 1.0f;
    for (const std::string& map : m_campaignMaps) {
        const std::u16string shown = blanksForUnderscores(Locale::instance().getWString(map));
        const int row = m_campaignLevels->getRowCount();
        // The hidden column names the level (blanks for its underscores, as its display name reads).
        m_campaignLevels->setWideString(0, row, shown, 1, 1, 1, alpha);
        std::string name = map;
        // Only the copy is altered; the loop still compares the original map name, underscores
        // included, with the next map.
        std::replace(name.begin(), name.end(), '_', ' ');
        m_campaignLevels->setString(2, row, name, 1, 1, 1, alpha);
        // Stopping after the row is added makes the next map the last row, which startCampaign and
        // the selection below count on. A next map that is not in the list is never met, and then
        // all maps are shown.
        if (equalsNoCase(map, campaignMap))
            break;
    }
    LevelManager* levels = m_menu != nullptr ? m_menu->levels() : nullptr;
    // The level is looked up by the map name and not through the selected row, so the current
    // level is right even before a row is selected.
    if (MenuLevelRecord* level = levels != nullptr ? levels->findLevel(campaignMap) : nullptr) {
        levels->setCurrentLevel(level);
        if (m_system != nullptr)
            setDataText(m_system, m_campaignMap, level->thumbnail);
    } else if (levels != nullptr) {
        // Nothing to play: no level is current, so "StartCampaign" starts none.
        if (!campaignMap.empty())
            DebugMessage(DTWarning, c_singleplayerSource, __LINE__)
                << "campaign: no level '" << campaignMap << "' to play";
        levels->setCurrentLevel(nullptr);
        // The list is emptied as well, so that no row is left to select while nothing can be
        // played.
        m_campaignLevels->clear();
    }
    m_campaignLevels->setSelectedRowQuiet(m_campaignLevels->getRowCount() - 1);
    // Scrolls to the selected map, which may be far down once several have been played.
    m_campaignLevels->setTopRow(m_campaignLevels->getRowCount() - 1);
    // For a slot without a file the row is handled as if the player had picked it. When it matches
    // a level, this clears the statistics list, so figures from another slot do not stay on the
    // screen.
    if (!ran)
        selectCampaignLevel();
    return true;
}

} // namespace tovi::tw
