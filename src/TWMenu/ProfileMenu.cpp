/*
 * Shows the player's profiles as a list and two text fields, and passes new, use, select and
 * delete on to the profiles owned by the options host. attach has to run before registerData,
 * which binds menu data to the host's fields, and loadProfile then fills the screen. The list rows
 * stand in the same order as the profiles' rows, so a row index is also the profile focus; each
 * action that may change the rows refills the list. Option values in effect are kept across a
 * switch, so that the running program's real state is not lost.
 */
#include "TWMenu/ProfileMenu.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "TWGame/Profiles.h"
#include "TWMenu/ControlsMenu.h"
#include "TWMenu/JoinMenus.h"
#include "TWMenu/OptionsHost.h"
#include "TWMenu/OptionsPages.h"
#include "TWMenu/SingleplayerMenu.h"
#include "TWMenu/MenuHost.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuSounds.h"
#include "TwLumo/ListBox.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace profileMenuLocal {

constexpr const char* c_profileSource = "TWMenu\\Profile";

} // namespace profileMenuLocal
} // namespace

using namespace profileMenuLocal;

void Profile::attach(lumo::System* system, MenuHost* menu)
{
    MenuComponent::attach(system, menu);
    // The host stays null without a menu, and the methods that need it return early in that case.
    m_host = menu != nullptr ? menu->application().optionsHost() : nullptr;
}

bool Profile::gameInProgress() const { return m_menu != nullptr && m_menu->application().hasGame(); }

// Taking the sound as a pointer to member lets one null check of the menu serve each caller.
void Profile::playSound(bool (MenuSounds::*sound)())
{
    if (m_menu != nullptr)
        (m_menu->sounds().*sound)();
}

void Profile::clearConfirmText()
{
    if (m_menu != nullptr)
        m_menu->setDataText("Options/ShowConfirmText", "0");
}

bool Profile::registerData()
{
    lumo::System* s = m_system;
    // The menu data is bound to the address of these fields, so the host's profiles have to
    // outlive the registration. Without a host the members of this class are bound instead.
    Profiles* p = m_host != nullptr ? &m_host->profiles() : nullptr;
    m_current = registerStringData(s, p != nullptr ? p->getProfileName() : Profiles::c_custom, "Profile", "Options");
    m_nameField = registerStringData(s, "", "ProfileName", "Profile");
    registerIntData(s, p != nullptr ? &p->m_showProfileError : &m_showProfileError, "ShowProfileError", "Profile");
    registerBoolData(s, p != nullptr ? &p->m_showProfile : &m_showProfile, "ShowProfile", "Profile");
    registerIntData(s, p != nullptr ? &p->m_showMainProfile : &m_showMainProfile, "ShowMainProfile", "Profile");
    m_list = registerListBox(s, "ProfileList", "Profile", {250, 400}, 0);
    return m_current != nullptr && m_nameField != nullptr && m_list != nullptr;
}

bool Profile::registerActions()
{
    const char* path = "Profile";
    registerAction(m_system, this, &Profile::initProfile, "InitProfile", path);
    registerAction(m_system, this, &Profile::newProfile, "NewProfile", path);
    registerAction(m_system, this, &Profile::useProfile, "UseProfile", path);
    registerAction(m_system, this, &Profile::selectProfile, "SelectProfile", path);
    registerAction(m_system, this, &Profile::deleteProfile, "DeleteProfile", path);
    registerAction(m_system, this, &Profile::scrollUp, "ScrollUpProfileList", path);
    return registerAction(m_system, this, &Profile::scrollDown, "ScrollDownProfileList", path);
}

void Profile::showCurrent()
{
    if (m_host == nullptr)
        return;
    Profiles& p = m_host->profiles();
    if (m_current != nullptr)
        setDataText(m_system, m_current, p.getProfileName());
    // This overwrites whatever the player has typed, so a caller that needs the typed name has to
    // read it first, as useProfile does.
    if (m_nameField != nullptr)
        setDataText(m_system, m_nameField, profileDisplayName(p.getNameField()));
    if (GeneralOptions* options = m_links.general)
        options->setPlayerName(m_host->optionValues().general.playerName);
}

void Profile::fillList()
{
    if (m_list == nullptr || m_host == nullptr)
        return;
    Profiles& p = m_host->profiles();
    m_list->clear();
    for (const ProfileRow& row : p.rows()) {
        m_list->addString(0, row.playerName, 1, 1, 1, 1);
        m_list->addString(1, row.shownName, 1, 1, 1, 1);
    }
    // A focus of -1 or one past the last row selects nothing; with three rows only 0 to 2 are
    // accepted.
    if (p.getFocus() >= 0 && p.getFocus() < m_list->getRowCount())
        m_list->setSelectedRowQuiet(p.getFocus());
}

void Profile::takeFocus()
{
    // The selected row's index becomes the focus. That is right only while the list still matches
    // the profiles' rows as fillList added them.
    if (m_list != nullptr && m_host != nullptr)
        m_host->profiles().setFocus(m_list->getSelectedRow());
}

void Profile::loadProfile()
{
    if (m_loaded || m_host == nullptr)
        return;
    // Set before the script runs, so a failed load is not tried a second time.
    m_loaded = true;
    if (!m_host->runSettingsScript("Settings/Profile.con")) {
        DebugMessage(DTError, c_profileSource, __LINE__) << "Failed to load profile";
        if (MenuHost* menu = m_menu)
            menu->application().quit();
        return;
    }
    // The options are reloaded before initProfile, whose showCurrent copies the player name from
    // the option values to the general page.
    if (m_links.reloadOptions)
        m_links.reloadOptions(true);
    initProfile();
}

void Profile::rememberApplied()
{
    if (m_links.sound == nullptr || m_links.video == nullptr)
        return;
    SoundOptionValues& sound = m_links.sound->sound();
    // The order must match m_applied, which restoreApplied reads by index. Without a host the last
    // entry is -1, which leaves its slot empty.
    const int inEffect[4] = {sound.soundDetailInEffect, sound.qualityInEffect,
                             m_links.video->lightmapsInEffect() ? 1 : 0,
                             m_host != nullptr ? m_host->optionValues().video.detailTextureInEffect : -1};
    for (size_t i = 0; i < m_applied.size(); ++i)
        if (m_applied[i] == -1)
            m_applied[i] = inEffect[i];
}

void Profile::restoreApplied()
{
    if (m_links.sound == nullptr || m_links.video == nullptr || m_host == nullptr)
        return;
    SoundOptionValues& sound = m_links.sound->sound();
    if (m_applied[0] != -1)
        sound.soundDetailInEffect = m_applied[0];
    if (m_applied[1] != -1)
        sound.qualityInEffect = m_applied[1];
    // lightmapsInEffect gives a reference, so the assignment changes the page's own value; 0 and 1
    // turn back into a bool here.
    if (m_applied[2] != -1)
        m_links.video->lightmapsInEffect() = m_applied[2] != 0;
    if (m_applied[3] != -1)
        m_host->optionValues().video.detailTextureInEffect = m_applied[3];
}

bool Profile::initProfile()
{
    if (m_host == nullptr)
        return true;
    // Values kept for an earlier switch are dropped, since the screen starts afresh from the
    // current profile.
    m_applied.fill(-1);
    m_host->profiles().initProfile();
    fillList();
    showCurrent();
    return true;
}

bool Profile::newProfile()
{
    if (gameInProgress() || m_host == nullptr)
        return true;
    // Only the profile's name is asked for: the new profile starts from the
    // current player name (an emptied one would be saved as the default).
    m_host->profiles().setProfileName(std::string());
    if (m_nameField != nullptr)
        setDataText(m_system, m_nameField, std::string());
    return true;
}

bool Profile::useProfile()
{
    if (gameInProgress() || m_host == nullptr)
        return true;
    if (GeneralOptions* options = m_links.general)
        options->getPlayerName();
    // Read before the switch, because showCurrent replaces the field's text below.
    const std::string typed = m_nameField != nullptr ? getDataText(m_system, m_nameField) : std::string();
    // A refused name leaves the list, the texts and the kept values as they were, and no sound is
    // played.
    if (!m_host->profiles().useProfile(typed))
        return true;
    // The kept values go back before the pages are saved below. Emptying the slots afterwards lets
    // the next switch keep its own set.
    restoreApplied();
    m_applied.fill(-1);
    fillList();
    showCurrent();
    // Here reloadOptions is only tested, not called; it decides whether the dependent pages are
    // saved and refreshed.
    if (m_links.reloadOptions) {
        if (m_links.sound != nullptr)
            m_links.sound->saveSoundOptions();
        // Cleared after each of the two saves, so a confirm text raised by one does not stay on
        // the screen.
        clearConfirmText();
        if (m_links.video != nullptr)
            m_links.video->saveVideoOptions();
        clearConfirmText();
        // The campaign and the server lists of the new profile.
        if (SingleplayerMenu* single = m_links.singlePlayer) {
            single->initCampaign();
            single->selectCampaign();
        }
        // An internet page that was not started has no server lists to renew.
        if (m_links.internet != nullptr && m_links.internet->isStarted())
            m_links.internet->reloadServers();
    }
    playSound(&MenuSounds::playMenuOk);
    return true;
}

bool Profile::selectProfile()
{
    if (gameInProgress() || m_host == nullptr)
        return true;
    takeFocus();
    Profiles& p = m_host->profiles();
    // Tested before selectProfile, which may change the focus or the rows. With no valid row the
    // texts stay and no sound is played.
    const bool inList = p.getFocus() >= 0 && size_t(p.getFocus()) < p.rows().size();
    p.selectProfile();
    if (inList) {
        showCurrent();
        playSound(&MenuSounds::playMenuHighLight);
    }
    fillList();
    return true;
}

bool Profile::deleteProfile()
{
    if (gameInProgress() || m_host == nullptr)
        return true;
    takeFocus();
    Profiles& p = m_host->profiles();
    p.deleteProfile();
    if (!p.lastError().empty()) {
        if (MenuHost* menu = m_menu)
            menu->showErrorText(p.lastError());
        playSound(&MenuSounds::playMenuInvalid);
    }
    // The list and the texts are refreshed after a failed deletion as well, so they show what the
    // profiles really hold.
    fillList();
    showCurrent();
    playSound(&MenuSounds::playMenuCancel);
    return true;
}

bool Profile::scrollUp() { return scrollListBox(m_list, true); }

bool Profile::scrollDown() { return scrollListBox(m_list, false); }

} // namespace tovi::tw
