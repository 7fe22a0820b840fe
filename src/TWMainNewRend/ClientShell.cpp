/*
 * Owns the client's set-ups and menus and publishes its sound engine and sound services through
 * process-wide pointers. The constructor and installSoundServices fill a pointer only while it is
 * null, and the destructor clears one only if it still holds this shell's object, so another
 * owner's entry survives. The menu host is put in from outside the class, so the menu getters cope
 * with its absence.
 */
#include "TWMainNewRend/ClientShell.h"

#include "TWMainNewRend/MenuPreview.h"
#include "TWMainNewRend/NameTagDrawer.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/SoundServices.h"
#include "TWMainNewRend/SoundSetup.h"
#include "TWMenu/LoadMenu.h"
#include "TWMenu/MenuBinding.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/TWMenu.h"
#include "TWSoundEngine/SoundEngine.h"

namespace tovi::tw {

ClientShell::ClientShell(bool headless)
    : m_menuPreview(std::make_unique<MenuPreview>()), m_renderSetup(std::make_unique<RenderSetup>(headless)),
      m_sound(std::make_unique<SoundSetup>())
{
    // The menus and the world's sound makers reach the engine by this.
    if (sound::getSoundEngine() == nullptr)
        sound::setSoundEngine(&m_sound->soundEngine());
}

// The preview and the drawer go first, then the sound and the render set-up.
ClientShell::~ClientShell()
{
    m_menuBinding.reset();
    m_menuHost.reset();
    m_menuApplication.reset();
    m_menuPreview.reset();
    m_nameTagDrawer.reset();
    if (sound::getSoundEngine() == &m_sound->soundEngine())
        sound::setSoundEngine(nullptr);
    // The services stay registered while the sound set-up shuts down, since its shutdown calls
    // them; the global pointer is cleared afterwards.
    m_sound.reset();
    if (m_soundServices && getSoundServices() == m_soundServices.get())
        setSoundServices(nullptr);
}

LoadMenu* ClientShell::getLoadMenu() const { return m_menuHost ? m_menuHost->loadMenu() : nullptr; }

MenuComponents* ClientShell::getMenuComponents() const { return m_menuHost ? m_menuHost->menuComponents() : nullptr; }

void ClientShell::installSoundServices()
{
    if (m_soundServices || getSoundServices() != nullptr)
        return;
    m_soundServices = std::make_unique<SoundServices>(*m_sound);
    setSoundServices(m_soundServices.get());
}

void ClientShell::makeNameTagDrawer()
{
    m_nameTagDrawer = std::make_unique<NameTagDrawer>(m_nameTagDistance, m_nameTagScope);
}

void ClientShell::dropNameTagDrawer() { m_nameTagDrawer.reset(); }

bool ClientShell::initMenuState()
{
    // Needs the host in place beforehand: without one the menu counts as hidden even with
    // m_showMenu on.
    m_menuShown = m_menuHost != nullptr && m_showMenu;
    return true;
}

} // namespace tovi::tw
