// An 800 x 600 window on the offscreen driver with the GL renderer on it,
// installed as the renderer singleton (before its init, which some parts
// need), the states bound to it and, when asked, inside an open frame. A
// fixture opens it in its constructor, after its own members (a working
// folder, a file manager) are in place.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/States.h"
#include "Engine/RendPCOpenGL/GLRenderer.h"
#include "Engine/RendWin32/SDLWindow.h"
#include "Platform/PlatformEvents.h"
#include "Platform/Video/GLDeviceImpl.h"
#include "Platform/Video/PlatformVideo.h"

namespace halvo::test {

// Every channel of an RGB colour within tolerance of the wanted one
// (rasterizers round differently).
inline ::testing::AssertionResult nearColour(uint32_t rgb, uint32_t wanted, int tolerance = 2)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int((rgb >> shift) & 0xff), b = int((wanted >> shift) & 0xff);
        if (a - b > tolerance || b - a > tolerance)
            return ::testing::AssertionFailure() << std::hex << rgb << " is not near " << wanted;
    }
    return ::testing::AssertionSuccess();
}

class GLWindowFixture : public ::testing::Test {
protected:
    void openWindow(bool openFrame)
    {
        m_frameOpen = openFrame;
        using namespace tovi::kov2::rend;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        const bool started = tovi::platform::startVideo(error);
        EXPECT_TRUE(started) << error;
        m_window.reset(new tovi::kov2::rend::SDLWindow());
        m_renderer = createRenderer();
        DisplayMode mode;
        mode.width = 800;
        mode.height = 600;
        mode.bitsPerPixel = 32;
        mode.flags = c_displayModeWindowed;
        m_previous = renderer;
        renderer = m_renderer;
        m_ready = started && m_window->open("Halvo (Ver: test)", 800, 600, false, false, -1) &&
                  m_renderer->init(&mode, m_window.get());
        if (m_ready) {
            States::bindDevice();
            if (m_frameOpen)
                m_renderer->beginFrame();
        }
    }
    ~GLWindowFixture() override { closeWindow(); }

    // The GL renderer the window gets; a fixture may give one of its own kind.
    virtual tovi::kov2::rend::IRendererImpl* createRenderer()
    {
        using namespace tovi::kov2::rend;
        return static_cast<IRendererImpl*>(tovi::kov2::createClassInstance<GLRenderer>(IRendererImpl::c_iid, nullptr));
    }

    // Ends the frame, puts the previous renderer back and closes the window;
    // a fixture that must act after that calls it first.
    void closeWindow()
    {
        if (m_renderer == nullptr)
            return;
        if (m_ready && m_frameOpen)
            m_renderer->endFrame();
        tovi::kov2::rend::renderer = m_previous;
        m_renderer->release();
        m_renderer = nullptr;
        m_window.reset();
        tovi::platform::clearEvents();
    }

    // The colour at a window pixel, without alpha.
    uint32_t pixel(int32_t x = 400, int32_t y = 300)
    {
        uint32_t argb = 0;
        EXPECT_TRUE(m_renderer->getDevice()->readPixel(x, y, argb));
        return argb & 0x00ffffffu;
    }
    tovi::kov2::rend::GLRenderer* glRenderer()
    {
        return static_cast<tovi::kov2::rend::GLRenderer*>(m_renderer);
    }
    tovi::platform::GLDevice* device() { return static_cast<tovi::platform::GLDevice*>(m_renderer->getDevice()); }

    bool m_ready = false;
    bool m_frameOpen = false;
    tovi::kov2::RefPtr<tovi::kov2::rend::SDLWindow> m_window;
    tovi::kov2::rend::IRendererImpl* m_renderer = nullptr;
    tovi::kov2::rend::IRenderer* m_previous = nullptr;
};

} // namespace halvo::test
