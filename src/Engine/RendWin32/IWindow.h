/*
 * The game's one top-level window: the renderer draws into it and it holds
 * the keyboard focus. The application creates it by class identifier, opens
 * it before the renderer starts and adds a listener for its messages:
 *
 *     window->open(getBuildStamp(), 800, 600, false, true, 101);
 *     window->addListener(&onWindowMessage);
 *     ...
 *     window->close();      // posts the quit event that ends the frame loop
 *
 * With the window system started (platform::startVideo) the window is an
 * SDL window and its listeners receive the window system's events (close,
 * focus, key down, typed text, expose, size) as messages below; the close
 * button posts the quit. Without it the window is a stand-in: it opens
 * without a native window (getHandle is null), always has the focus and
 * never calls its listeners, but keeps title, flags and listeners as a real
 * one would. IWindow and IWin32Window (the native-window interface the
 * renderer asks for) share one table of operations.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/IBase.h"

namespace tovi::kov2::rend {

// The messages a window hands its listeners.
enum WindowMessage : uint32_t {
    WMSize = 1,                    // wParam: how the size changed (c_size...)
    WMSetFocus,
    WMKillFocus,
    WMKeyDown,                     // wParam: the key
    WMChar,                        // wParam: the typed character in its low byte
    WMInputLanguageChangeRequest,  // the user asks for another keyboard layout
    WMClose,                       // the close button; the window has posted the quit
    WMPaint,                       // the window must be drawn again
};
constexpr uintptr_t c_sizeMinimized = 1;
constexpr uintptr_t c_sizeMaxHide = 4; // hidden behind a maximised window

// A window message: native handle, message, first and second parameter.
// The result is ignored.
using WindowListener = int (*)(void* handle, uint32_t message, uintptr_t wParam, intptr_t lParam);

class IWindow : public IBase {
public:
    static constexpr uint32_t c_iid = 500025;

    // Client size in pixels; iconId -1 for the default application icon.
    virtual bool open(const std::string& title, int32_t width, int32_t height, bool fullScreen, bool hideCursor,
                      int32_t iconId) = 0;
    virtual bool isOpen() = 0;
    virtual bool hasFocus() = 0;
    virtual std::string getTitle() = 0;
    // Two values nothing in the window changes (0).
    virtual int32_t getStoredValue1() = 0;
    virtual int32_t getStoredValue2() = 0;
    virtual bool isAvailable() = 0;
    // Posts the quit event and forgets the native window.
    virtual void close() = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() = 0;
    virtual void setHideCursor(bool hide) = 0;
    virtual bool getHideCursor() = 0;
    // The native window (a platform::NativeWindow), null while closed or
    // without a display.
    virtual void* getHandle() = 0;
    // Appends the listener; one added twice is called twice.
    virtual void addListener(WindowListener listener) = 0;
    // Removes every entry of the listener; safe from inside a listener call.
    virtual void removeListener(WindowListener listener) = 0;

protected:
    ~IWindow() = default;
};

class IWin32Window : public IWindow {
public:
    using ParentInterface = IWindow;
    static constexpr uint32_t c_iid = 0x8c32c2fd;

protected:
    ~IWin32Window() = default;
};

constexpr uint32_t c_classIdWindow = 1196119294;
constexpr const char* c_classIdentifierWindow = "tovi.kov2.rend.Window.SDL";

} // namespace tovi::kov2::rend
