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
#include "TWMainNewRend/InputSetup.h"
#include "TWMainNewRend/MenuOptions.h"
#include "TWMainNewRend/MenuPointer.h"
#include "TWMainNewRend/MenuPreview.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/ToolManager.h"
#include "TWMenu/ControlsMenu.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/TWMenu.h"

namespace tovi::tw {

using namespace kov2;

namespace {
constexpr const char* c_menuPointerSource = "TWMainNewRend\\MenuPointer";
}

bool MenuPointer::menuPointerShown()
{
    // The in-game screens off the picture (game.useHud 0) show no panel to point at.
    const TWMenu* menu = m_app.clientShell().getMenuHost();
    return menu != nullptr && menu->hasPointer() && m_app.clientShell().m_rendering && m_app.getRenderSetup() != nullptr &&
           m_app.getRenderSetup()->frameInputs().useHud;
}

bool MenuPointer::mouseTurnsView()
{
    if (m_app.getWindow() == nullptr || !m_app.getWindow()->hasFocus() || m_app.isConsoleShown() || m_app.clientShell().isMenuShown() || menuPointerShown())
        return false;
    // Editors drive their own cursor with the desktop's pointer.
    if (toolManager().isAnyToolActive() || tool::TerrainEditor::isEnabled() || m_app.clientShell().menuPreview().isOpen())
        return false;
    if (!m_app.input().hasLocalPlayer())
        return false;
    TWPlayer* player = TWPlayer::from(world::playerManager->getPlayerById(m_app.localPlayerIds().front()));
    return player != nullptr && player->isAlive();
}

void MenuPointer::updatePointerCapture()
{
    auto* window = m_app.getWindow() != nullptr ? static_cast<platform::NativeWindow*>(m_app.getWindow()->getHandle()) : nullptr;
    if (window == nullptr)
        return;
    const bool keep = mouseTurnsView();
    if (keep != m_mouseKept) {
        if (!platform::setRelativeMouseMode(keep) && keep)
            DebugMessage(DTWarning, c_menuPointerSource, __LINE__) << "The window cannot keep the mouse";
        DebugMessage(DTDebug, c_menuPointerSource, __LINE__) << (keep ? "The mouse turns the view" : "The mouse is free");
        m_mouseKept = keep;
    }
    TWMenu* menu = m_app.clientShell().getMenuHost();
    if (keep || !menuPointerShown() || !m_app.getWindow()->hasFocus() || m_app.isConsoleShown())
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

// After the frame's HUD update: while the menu shows, the pointer moves by
// the common tab's sensitivity, given to the mouse when the menu opens
// (after a reset) and when the sensitivity changes; a scale set through the
// console in between stays.
void MenuPointer::updateMenuMouse()
{
    MenuComponents* menus = m_app.clientShell().getMenuComponents();
    Controls* controls = menus != nullptr ? menus->controls() : nullptr;
    const bool shown = m_app.clientShell().isMenuShown();
    const float sensitivity = m_app.menuOptions().values.controls.common.mouseSensitivitySaved;
    if (controls != nullptr && shown) {
        if (!m_menuMouseShown)
            controls->resetMenuMouse();
        if (!m_menuMouseShown || sensitivity != m_menuMouseSensitivity)
            controls->applyMenuMouse();
    }
    m_menuMouseShown = shown;
    m_menuMouseSensitivity = sensitivity;
}

void MenuPointer::update()
{
    updateMenuMouse();
    updatePointerCapture();
}

} // namespace tovi::tw
