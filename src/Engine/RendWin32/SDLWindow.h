/*
 * The window class "tovi.kov2.rend.Window.SDL" (IWindow.h). With the window
 * system started it opens an SDL window and turns its events into listener
 * messages; without it the window is the headless stand-in: open from open
 * to close without a native window, and always focused so that start-up
 * never waits for it.
 */
#pragma once

#include <list>
#include <string>

#include "Engine/RendWin32/IWindow.h"

namespace tovi::platform {
struct NativeWindow;
struct VideoEvent;
} // namespace tovi::platform

namespace tovi::kov2::rend {

class SDLWindow final : public RefCounted<IWin32Window> {
public:
    SDLWindow() = default;
    ~SDLWindow() override;
    SDLWindow(const SDLWindow&) = delete;
    SDLWindow& operator=(const SDLWindow&) = delete;

    bool open(const std::string& title, int32_t width, int32_t height, bool fullScreen, bool hideCursor,
              int32_t iconId) override;
    bool isOpen() override { return m_open; }
    bool hasFocus() override { return m_native == nullptr || m_hasFocus; }
    std::string getTitle() override { return m_title; }
    int32_t getStoredValue1() override { return m_storedValue1; }
    int32_t getStoredValue2() override { return m_storedValue2; }
    bool isAvailable() override { return true; }
    void close() override;
    void setVisible(bool visible) override;
    bool isVisible() override { return m_visible; }
    void setHideCursor(bool hide) override;
    bool getHideCursor() override { return m_hideCursor; }
    void* getHandle() override { return m_native; }
    void addListener(WindowListener listener) override { m_listeners.push_back(listener); }
    void removeListener(WindowListener listener) override;

    // Calls every listener in the order added with the message.
    void dispatchMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Live entries only: those removed during a walk are gone already.
    size_t getListenerCount() const;

private:
    static void onVideoEvent(const platform::VideoEvent& event, void* user);
    void handleVideoEvent(const platform::VideoEvent& event);

    // Entries removed while listeners run are nulled and erased after the
    // walk, so that a listener may remove itself or another one.
    std::list<WindowListener> m_listeners;
    int m_walkDepth = 0;
    platform::NativeWindow* m_native = nullptr;
    bool m_open = false;
    std::string m_title;
    int32_t m_storedValue1 = 0;
    int32_t m_storedValue2 = 0;
    bool m_hasFocus = false;
    bool m_visible = true;
    bool m_hideCursor = false;
};

} // namespace tovi::kov2::rend
