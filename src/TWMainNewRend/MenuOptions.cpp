/*
 * Connects the profile code to the running application. Path, language and restart requests are
 * passed on to the application's own services, while the player's name is kept here in the option
 * values. Calls that touch menu controls look the menus up each time, because they may not exist.
 */
#include "TWMainNewRend/MenuOptions.h"

#include "TWMainNewRend/Installation.h"
#include "TWMainNewRend/ProcessRestart.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuHost.h"
#include "TWMenu/OptionsPages.h"
#include "TWMenu/TWMenu.h"

#include "Engine/Core/Locale.h"
#include "TWMainNewRend/ClientShell.h"
#include "TWMainNewRend/Setup.h"

namespace tovi::tw {

std::string MenuOptions::getReadPath(const std::string& name) { return m_setup.getReadPath(name); }

std::string MenuOptions::getWritePath(const std::string& name) { return m_setup.getWritePath(name); }

std::string MenuOptions::getSettingsRoot() { return m_setup.installation().getWritableSettingsFolder(); }

std::string MenuOptions::localize(const std::string& key) { return kov2::Locale::instance().getString(key); }

// At the end of the frame: the script that named the missing profile is still running.
void MenuOptions::restartProgram()
{
    m_setup.processRestart().request(std::string(), m_setup.getCurrentModName());
}

// The value is stored before the menus are looked up, so the name is kept even when there is no
// page to show it.
void MenuOptions::setPlayerName(const std::string& name)
{
    values.general.playerName = name;
    MenuComponents* menus = m_setup.clientShell().getMenuComponents();
    if (menus != nullptr && menus->generalOptions() != nullptr)
        menus->generalOptions()->setPlayerName(name);
}

// Without menus this does nothing.
void MenuOptions::reloadProfileOptions()
{
    if (MenuComponents* menus = m_setup.clientShell().getMenuComponents())
        menus->reloadProfileOptions();
}

void MenuOptions::saveGeneralOptions() { saveGeneralSettings(m_setup.clientShell().getMenuHost()); }

} // namespace tovi::tw
