#include "Engine/RendWin32/Win32Window.h"

#include "Platform/PlatformEvents.h"

namespace tovi::kov2::rend {

Win32Window::~Win32Window()
{
    if (m_open) {
        m_visible = false;
        close();
    }
}

bool Win32Window::open(const std::string& title, int32_t, int32_t, bool, bool hideCursor, int32_t)
{
    if (m_open)
        close();
    // Size, full screen and icon only shape a native window; there is none.
    m_hideCursor = hideCursor;
    m_title = title;
    m_open = true;
    return true;
}

void Win32Window::close()
{
    if (!m_open)
        return;
    // Destroying the window is what ends the application's frame loop.
    platform::postQuitEvent(0);
    m_open = false;
}

} // namespace tovi::kov2::rend
