/*
 * The window class "tovi.kov2.rend.Window.Win32" (IWindow.h). This build
 * has no display: the window is open from open to close without a native
 * window, and is always focused so that start-up never waits for it.
 */
#pragma once

#include <list>
#include <string>

#include "Engine/RendWin32/IWindow.h"

namespace tovi::kov2::rend {

class Win32Window final : public RefCounted<IWin32Window> {
public:
    Win32Window() = default;
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    bool open(const std::string& title, int32_t width, int32_t height, bool fullScreen, bool hideCursor,
              int32_t iconId) override;
    bool isOpen() override { return m_open; }
    bool hasFocus() override { return true; }
    std::string getTitle() override { return m_title; }
    int32_t getStoredValue1() override { return m_storedValue1; }
    int32_t getStoredValue2() override { return m_storedValue2; }
    bool isAvailable() override { return true; }
    void close() override;
    void setVisible(bool visible) override { m_visible = visible; }
    bool isVisible() override { return m_visible; }
    void setHideCursor(bool hide) override { m_hideCursor = hide; }
    bool getHideCursor() override { return m_hideCursor; }
    void* getHandle() override { return nullptr; }
    void addListener(WindowListener listener) override { m_listeners.push_back(listener); }
    void removeListener(WindowListener listener) override { m_listeners.remove(listener); }

    size_t getListenerCount() const { return m_listeners.size(); }

private:
    std::list<WindowListener> m_listeners;
    // Stands for the native window's handle: set by open, cleared by close.
    bool m_open = false;
    std::string m_title;
    int32_t m_storedValue1 = 0;
    int32_t m_storedValue2 = 0;
    bool m_visible = true;
    bool m_hideCursor = false;
};

} // namespace tovi::kov2::rend
