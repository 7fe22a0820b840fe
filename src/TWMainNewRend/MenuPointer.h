/*
 * MenuPointer: the desktop's pointer and the menus' one. While the mouse
 * turns the player's view the window keeps it; otherwise the desktop's
 * pointer is free and kept under the menus' pointer. While the menu shows,
 * the pointer moves by the common tab's sensitivity:
 *
 *     app.pointer().update();   // once a frame, after the HUD's update
 */
#pragma once

namespace tovi::tw {

class Setup;

class MenuPointer {
public:
    explicit MenuPointer(Setup& app) : m_app(app) {}

    // The menus' mouse settings, then the window's hold on the mouse.
    void update();
    // A living local player's view follows the mouse: no menu, panel,
    // console or editor takes it.
    bool mouseTurnsView();
    // The menus' pointer is on the picture (a menu or an in-game panel wants it).
    bool menuPointerShown();

private:
    void updateMenuMouse();
    void updatePointerCapture();

    Setup& m_app;
    // The menu showed in the last frame, with the common tab's sensitivity then.
    bool m_menuMouseShown = false;
    float m_menuMouseSensitivity = -1.0f;
    // The window holds the mouse in relative mode.
    bool m_mouseKept = false;
};

} // namespace tovi::tw
