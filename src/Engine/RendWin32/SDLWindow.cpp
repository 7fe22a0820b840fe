#include "Engine/RendWin32/SDLWindow.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Platform/PlatformEvents.h"
#include "Platform/Video/PlatformVideo.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_sdlWindowSource = "Engine\\RendWin32\\SDLWindow";

} // namespace

// Destroying an open window closes it, which also posts the quit event and unregisters the handler
// that holds this pointer.
SDLWindow::~SDLWindow()
{
    if (m_open) {
        setVisible(false);
        close();
    }
}

// On failure the window stays closed and returns false, but the title and cursor flag already hold
// the new values.
bool SDLWindow::open(const std::string& title, int32_t width, int32_t height, bool fullScreen, bool hideCursor,
                     int32_t)
{
    if (m_open)
        close();
    m_hideCursor = hideCursor;
    m_title = title;
    if (platform::isVideoStarted()) {
        std::string error;
        m_native = platform::createWindow(title, width, height, fullScreen, error);
        if (m_native == nullptr) {
            DebugMessage(DTDebug, c_sdlWindowSource, __LINE__) << "SDLWindow::open(): Error creating window: " << error;
            return false;
        }
        platform::setVideoEventHandler(platform::VHWindow, &SDLWindow::onVideoEvent, this);
        platform::setCursorHidden(hideCursor);
        platform::focusWindow(m_native);
        m_visible = true;
    }
    // Without the window system size, full screen and icon shape nothing.
    m_open = true;
    return true;
}

void SDLWindow::close()
{
    // A second close does nothing, so one opening posts at most one quit from here.
    if (!m_open)
        return;
    // Closing the window is what ends the application's frame loop.
    platform::postQuitEvent(0);
    if (m_native != nullptr) {
        platform::setVideoEventHandler(platform::VHWindow, nullptr, nullptr);
        platform::destroyWindow(m_native);
        m_native = nullptr;
    }
    m_hasFocus = false;
    m_open = false;
}

void SDLWindow::setVisible(bool visible)
{
    m_visible = visible;
    if (m_native == nullptr)
        return;
    platform::showWindow(m_native, visible);
    if (visible)
        platform::focusWindow(m_native);
}

void SDLWindow::setHideCursor(bool hide)
{
    m_hideCursor = hide;
    if (m_native != nullptr)
        platform::setCursorHidden(hide);
}

void SDLWindow::removeListener(WindowListener listener)
{
    if (m_walkDepth == 0) {
        m_listeners.remove(listener);
        return;
    }
    // Erasing here could invalidate the iterator a running dispatchMessage stands on, so the entry
    // is only nulled.
    std::replace(m_listeners.begin(), m_listeners.end(), listener, WindowListener(nullptr));
}

size_t SDLWindow::getListenerCount() const
{
    return size_t(std::count_if(m_listeners.begin(), m_listeners.end(), [](WindowListener l) { return l != nullptr; }));
}

void SDLWindow::dispatchMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // A depth rather than a flag, because a listener may dispatch again; only the outermost walk
    // erases nulled entries.
    ++m_walkDepth;
    // Entries appended by a listener are reached in this walk too; list
    // iterators stay valid across push_back.
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
        if (*it != nullptr)
            (*it)(m_native, message, wParam, lParam);
    if (--m_walkDepth == 0)
        m_listeners.remove(WindowListener(nullptr));
}

void SDLWindow::onVideoEvent(const platform::VideoEvent& event, void* user)
{
    static_cast<SDLWindow*>(user)->handleVideoEvent(event);
}

void SDLWindow::handleVideoEvent(const platform::VideoEvent& event)
{
    switch (event.type) {
    case platform::VEClose:
        // The close button ends the game as the system close command does.
        platform::postQuitEvent(0);
        dispatchMessage(WMClose, 0, 0);
        break;
    case platform::VEFocusGained:
        m_hasFocus = true;
        dispatchMessage(WMSetFocus, 0, 0);
        break;
    case platform::VEFocusLost:
        m_hasFocus = false;
        dispatchMessage(WMKillFocus, 0, 0);
        break;
    case platform::VEExpose: dispatchMessage(WMPaint, 0, 0); break;
    // The low 16 bits carry x and the next 16 carry y: 800 by 600 gives 600 * 65536 + 800 =
    // 39322400.
    case platform::VEResized: dispatchMessage(WMSize, 0, intptr_t(event.x) | intptr_t(event.y) << 16); break;
    case platform::VEMinimized: dispatchMessage(WMSize, c_sizeMinimized, 0); break;
    case platform::VEKeyDown: dispatchMessage(WMKeyDown, uintptr_t(event.code), event.repeat ? 1 : 0); break;
    // The cast to unsigned char keeps bytes above 127 positive: 0xE9 arrives as 233, not as a
    // sign-extended value.
    case platform::VEText:
        // Typed characters reach the console one byte at a time, as typed.
        for (const char* c = event.text; *c != '\0'; ++c)
            dispatchMessage(WMChar, uintptr_t(static_cast<unsigned char>(*c)), 0);
        break;
    default: break;
    }
}

} // namespace tovi::kov2::rend
