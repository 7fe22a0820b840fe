/*
 * Fills the data items of the briefing screen with the level's heading, game type and objectives,
 * the server's general settings and the comment lines. registerData creates the items; until then
 * the setters leave the screen alone. activate either sends the host to the load menu while the
 * game is loading, or fills in the settings and the level and marks the screen shown.
 * deActivateInfoMenu, also reachable as a menu action, ends both the waiting and the shown state.
 */
#include "TWMenu/BriefingMenu.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "TWMenu/LevelManager.h"
#include "TWMenu/LoadMenu.h"
#include "TWMenu/MenuHost.h"
#include "TWMenu/PanelGame.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace briefingLocal {

constexpr const char* c_briefingSource = "TWMenu\\BriefingMenu";
constexpr const char* c_infoPath = "InfoMenu";

std::u16string briefingText(const std::string& key) { return Locale::instance().getWString(key); }

} // namespace briefingLocal
} // namespace

using namespace briefingLocal;

// Without a game a NoPanelGame takes its place, so the other methods use m_game with no null
// check. m_noGame has to be initialised before m_game, which refers to it. A game passed in is not
// owned and must outlive the menu.
BriefingMenu::BriefingMenu(IPanelGame* game)
    : m_noGame(game == nullptr ? std::make_unique<NoPanelGame>() : nullptr), m_game(game != nullptr ? *game : *m_noGame)
{
}

BriefingMenu::~BriefingMenu() = default;

bool BriefingMenu::registerData()
{
    m_heading = registerWideStringData(m_system, u"", "InfoMenuHeading", c_infoPath);
    m_gameType = registerWideStringData(m_system, u"", "InfoMenuGameType", c_infoPath);
    m_objectives = registerWideStringData(m_system, u"", "InfoMenuObjectives", c_infoPath);
    for (int i = 0; i < c_commentLines; ++i) {
        // The item names count from 1 and the arrays from 0: index 0 belongs to
        // InfoMenuGeneralInfo1 and InfoMenuComments1.
        const std::string n = std::to_string(i + 1);
        m_generalInfo[size_t(i)] = registerWideStringData(m_system, u"", ("InfoMenuGeneralInfo" + n).c_str(), c_infoPath);
        m_commentData[size_t(i)] = registerStringData(m_system, "", ("InfoMenuComments" + n).c_str(), c_infoPath);
    }
    m_briefing = registerWideStringData(m_system, u"", "BriefingText", "Briefing");
    m_objectivesText = registerWideStringData(m_system, u"", "ObjectivesText", "Briefing");
    m_hints = registerWideStringData(m_system, u"", "HintsText", "Briefing");
    m_picture = registerStringData(m_system, "", "BriefingPicture", "Briefing");
    return true;
}

bool BriefingMenu::registerActions()
{
    registerAction(m_system, this, &BriefingMenu::deActivateInfoMenu, "DeActivateInfoMenu", c_infoPath);
    return true;
}

void BriefingMenu::setWide(lumo::Data* data, const std::u16string& text)
{
    // Does nothing before registration; showLevel and setGeneralInfo keep their texts in members
    // as well.
    if (m_system != nullptr && data != nullptr)
        setWideDataText(m_system, data, text);
}

void BriefingMenu::setComment(int index, const std::string& text)
{
    if (index < 0 || index >= c_commentLines)
        return;
    // Stored before the check for a registered item, so getComment returns the text even when no
    // screen shows it.
    m_comments[size_t(index)] = text;
    if (m_system != nullptr && m_commentData[size_t(index)] != nullptr)
        setDataText(m_system, m_commentData[size_t(index)], text);
}

std::string BriefingMenu::getComment(int index) const
{
    return index >= 0 && index < c_commentLines ? m_comments[size_t(index)] : std::string();
}

void BriefingMenu::setBriefingPicture(const std::string& picture)
{
    if (m_system != nullptr && m_picture != nullptr)
        setDataText(m_system, m_picture, picture);
}

void BriefingMenu::setGeneralInfo(float friendlyFire, int score, bool noseCameraOff, bool skirmish, int mode)
{
    // A fraction becomes a whole percentage: 0.5 gives 50 and is shown as 50%. The conversion cuts
    // off decimals and does not round.
    const int ff = int(friendlyFire * 100.0f);
    DebugMessage(DTDebug, c_briefingSource, __LINE__)
        << "ff: " << ff << " score: " << score << " nosecam: " << noseCameraOff;
    m_generalInfoText[0] = widenString(std::to_string(ff) + "%");
    // The flag says that the camera is off, so true selects the OFF text; showGeneralInfo negates
    // allowNoseCam to match.
    m_generalInfoText[1] = briefingText(noseCameraOff ? "INFO_MENU_OFF" : "INFO_MENU_ON");
    // Skirmish is tested first and shows a plain number in every mode, because its score is a
    // count of lives. Otherwise modes 1 and 3 show a score limit and modes 2 and 4 a percentage.
    if (skirmish || mode == 1 || mode == 3)
        m_generalInfoText[2] = widenString(std::to_string(score));
    else if (mode == 2 || mode == 4)
        m_generalInfoText[2] = widenString(std::to_string(score) + "%");
    for (size_t i = 0; i < 3; ++i)
        setWide(m_generalInfo[i], m_generalInfoText[i]);
}

void BriefingMenu::showLevel(const MenuLevelRecord* level, int mode)
{
    if (level == nullptr)
        return;
    // A localized level stores text keys that have to be looked up, any other level the text
    // itself. The display name below is looked up in both cases.
    auto text = [&](const std::string& value) { return level->localized ? briefingText(value) : widenString(value); };
    m_headingText = briefingText(level->displayName);
    switch (mode) {
    case 1:
        m_objectivesShown = briefingText("MULTIPLAYER_BRIEFING_CAPTURE_THE_FLAG");
        m_gameTypeText = briefingText("CTF");
        break;
    case 3:
        m_objectivesShown = briefingText("MULTIPLAYER_BRIEFING_TEAM_DEATH_MATCH");
        m_gameTypeText = briefingText("TDM");
        break;
    case 2:
    case 4:
        m_objectivesShown = text(level->multiplayerBriefing.objectives);
        // The game type line repeats the objectives after a dash, so m_objectivesShown has to be
        // set before it.
        m_gameTypeText = briefingText(mode == 2 ? "CONQUEST" : "COOP") + u" - " + m_objectivesShown;
        break;
    case 5:
        m_gameTypeText = briefingText("OBJECTIVEMODE");
        m_objectivesShown = text(level->objective.briefing);
        break;
    default: break;
    }
    setWide(m_heading, m_headingText);
    setWide(m_gameType, m_gameTypeText);
    setWide(m_objectives, m_objectivesShown);
}

bool BriefingMenu::activate()
{
    MenuHost* host = m_menu;
    // No host counts as no starting game, so past the SGNone check host is known not to be null.
    const int kind = host != nullptr ? host->getStartingGame() : SGNone;
    DebugMessage(DTDebug, c_briefingSource, __LINE__) << "activateInfoMenu: " << kind;
    if (kind == SGNone)
        return false;
    LoadMenu* load = host->loadMenu();
    if (m_game.isLoading()) {
        // Returns false here too, although the briefing is only postponed: m_waiting tells this
        // apart from having nothing to start, and an activate after loading goes on to show the
        // screen.
        m_waiting = true;
        host->setRequestedMenuState(MSLoadMenu);
        if (load != nullptr)
            load->loadState = c_loadStateWaiting;
        return false;
    }
    showGeneralInfo(kind);
    m_shown = true;
    m_waiting = false;
    if (load != nullptr)
        load->loadState = c_loadStateShown;
    LevelManager* levels = m_menu != nullptr ? m_menu->levels() : nullptr;
    // A null level is accepted and leaves the level texts as they are.
    showLevel(levels != nullptr ? levels->getCurrentLevel() : nullptr, m_game.gamePlayMode());
    return true;
}

// Only a server in this process tells its settings here; a joined game's
// arrive with the server's round status.
void BriefingMenu::showGeneralInfo(int kind)
{
    PanelServerSettings server;
    // The settings are asked for only when the kind is hosted or skirmish; if none are delivered,
    // the general lines stay untouched.
    if ((kind != SGHosted && kind != SGSkirmish) || !m_game.serverSettings(server))
        return;
    const int mode = m_game.gamePlayMode();
    int score = 0;
    if (kind == SGSkirmish) {
        // The lives come from an optional callback and count as 0 when none is set.
        score = m_skirmishLives ? m_skirmishLives() : 0;
    } else if (mode == 1 || mode == 3) {
        score = server.scoreLimit;
    } else if (mode == 2 || mode == 4) {
        // The ratio becomes a percentage, so 1.5 gives 150 and setGeneralInfo adds the percent
        // sign.
        score = int(server.ticketRatio * 100.0f);
    }
    setGeneralInfo(server.friendlyFire, score, !server.allowNoseCam, kind == SGSkirmish, mode);
}

bool BriefingMenu::deActivateInfoMenu()
{
    DebugMessage(DTDebug, c_briefingSource, __LINE__) << "deActivateInfoMenu";
    // Both flags are cleared before the closer runs, so code called from it already finds the menu
    // closed.
    m_shown = m_waiting = false;
    if (m_closer)
        m_closer();
    return true;
}

} // namespace tovi::tw
