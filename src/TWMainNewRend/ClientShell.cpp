#include "TWMainNewRend/ClientShell.h"

#include "TWMainNewRend/NameTagDrawer.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/SoundSetup.h"

namespace tovi::tw {

ClientShell::ClientShell(bool headless)
    : m_renderSetup(std::make_unique<RenderSetup>(headless)), m_sound(std::make_unique<SoundSetup>())
{
}

// The drawer goes first, then the sound and the render set-up.
ClientShell::~ClientShell() = default;

void ClientShell::makeNameTagDrawer()
{
    m_nameTagDrawer = std::make_unique<NameTagDrawer>(m_nameTagDistance, m_nameTagScope);
}

void ClientShell::dropNameTagDrawer() { m_nameTagDrawer.reset(); }

bool ClientShell::initMenuState()
{
    m_menuShown = false;
    return true;
}

} // namespace tovi::tw
