/*
 * AppWindow: the application's window and the message pump. The window
 * listener types the characters the consoles and the menus read; a quit
 * event, SIGINT or SIGTERM sets the application's quit flag:
 *
 *     app.window().openWindow(800, 600, false);
 *     app.window().pumpMessages();   // during long operations too
 */
#pragma once

#include <cstdint>

#include "Engine/Core/RefPtr.h"
#include "Engine/RendWin32/IWindow.h"

namespace tovi::tw {

class Setup;

class AppWindow {
public:
    explicit AppWindow(Setup& app) : m_app(app) {}

    // Null until openWindow.
    kov2::rend::IWindow* get() const { return m_window.get(); }
    // Creates and opens the window with the client size of the chosen
    // display mode and adds the message listener.
    bool openWindow(int32_t width, int32_t height, bool fullScreen);
    // Pumps messages until the window has the focus; false once the quit
    // flag is set. A process without a window does not wait.
    bool waitForWindowFocus();
    // Drains the platform's event queue without waiting. Lines typed on
    // standard input stay queued for the text console.
    void pumpMessages();
    // The window listener's work; 1 when the message was handled.
    int onWindowMessage(uint32_t message, uintptr_t wParam);
    // Pumps messages during long operations; a quit request ends the process.
    void serviceWindow();

private:
    Setup& m_app;
    kov2::InterfacePtr<kov2::rend::IWindow> m_window;
};

} // namespace tovi::tw
