// The desktop's pointer and the game's: while the mouse turns the player's
// view the window keeps it (relative motion, no pointer shown), so turning
// never stops at the window's edge; otherwise the desktop's pointer is free
// and is kept under the menus' pointer, so that both meet the window's edge
// together and a move of the desktop's pointer lands the menus' one there.
#include "Engine/Core/DebugMessage.h"
#include "Engine/ToolTerrain/TerrainEditor.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "Platform/Video/PlatformVideo.h"
#include "TWGame/TWPlayer.h"
#include "TWMainNewRend/MenuPreview.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/ToolManager.h"
#include "TWMenu/TWMenu.h"

namespace tovi::tw {

using namespace kov2;

namespace {
constexpr const char* c_setupPointerSource = "TWMainNewRend\\SetupPointer";
}

bool Setup::menuPointerShown()
{
    // The in-game screens off the picture (game.useHud 0) show no panel to point at.
    const TWMenu* menu = m_clientShell.getMenuHost();
    return menu != nullptr && menu->hasPointer() && m_clientShell.m_rendering && getRenderSetup() != nullptr &&
           getRenderSetup()->frameInputs().useHud;
}

bool Setup::mouseTurnsView()
{
    if (!m_window || !m_window->hasFocus() || isConsoleShown() || m_clientShell.isMenuShown() || menuPointerShown())
        return false;
    // Editors drive their own cursor with the desktop's pointer.
    if (toolManager().isAnyToolActive() || tool::TerrainEditor::isEnabled() || m_clientShell.menuPreview().isOpen())
        return false;
    if (!hasLocalPlayer())
        return false;
    TWPlayer* player = TWPlayer::from(world::playerManager->getPlayerById(m_inputState.m_localPlayerIds.front()));
    return player != nullptr && player->isAlive();
}

void Setup::updatePointerCapture()
{
    auto* window = m_window ? static_cast<platform::NativeWindow*>(m_window->getHandle()) : nullptr;
    if (window == nullptr)
        return;
    const bool keep = mouseTurnsView();
    if (keep != m_mouseKept) {
        if (!platform::setRelativeMouseMode(keep) && keep)
            DebugMessage(DTWarning, c_setupPointerSource, __LINE__) << "The window cannot keep the mouse";
        DebugMessage(DTDebug, c_setupPointerSource, __LINE__) << (keep ? "The mouse turns the view" : "The mouse is free");
        m_mouseKept = keep;
    }
    TWMenu* menu = m_clientShell.getMenuHost();
    if (keep || !menuPointerShown() || !m_window->hasFocus() || isConsoleShown())
        return;
    // Only a pointer over the window is moved: one that left it stays with
    // the desktop (the menus' pointer then stands at the window's edge).
    int32_t x = 0, y = 0;
    if (!platform::getMouseInWindow(window, x, y))
        return;
    int32_t width = 0, height = 0;
    platform::getWindowClientSize(window, width, height);
    int32_t px = 0, py = 0;
    if (menu->pointerPixel(width, height, px, py) && (px != x || py != y))
        platform::warpMouseInWindow(window, px, py);
}

} // namespace tovi::tw
