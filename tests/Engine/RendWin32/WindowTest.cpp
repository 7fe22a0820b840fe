/*
 * Exercises the SDL window first without a video system, where it has no native handle, and then
 * on SDL's offscreen driver with a real one. Video events pushed by a test reach the window when
 * they are pumped; the window turns them into messages for its listeners, which write to a shared
 * log that the tests compare. Quit events go through a separate platform queue that the fixture
 * empties around each test. Once video has started it stays up, so the case without a native
 * window has to come before the offscreen ones.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/RendWin32/SDLWindow.h"
#include "Platform/PlatformEvents.h"
#include "Platform/Video/PlatformVideo.h"
#include "support/TestSupport.h"

namespace tovi::kov2 {
IModule* createModule_Engine_RendWin32();
}

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using tovi::platform::Event;
using halvo::test::MessageCapture;

namespace {

// Takes every waiting event, not just quits; some tests call it merely to empty the queue and
// ignore the result.
int countQuitEvents()
{
    int quits = 0;
    Event event;
    while (tovi::platform::takeEvent(event))
        quits += event.type == tovi::platform::ETQuit ? 1 : 0;
    return quits;
}

int firstListener(void*, uint32_t, uintptr_t, intptr_t) { return 0; }
int secondListener(void*, uint32_t, uintptr_t, intptr_t) { return 0; }

class WindowTest : public ::testing::Test {
protected:
    WindowTest() { tovi::platform::clearEvents(); }
    ~WindowTest() override { tovi::platform::clearEvents(); }
};

} // namespace

TEST_F(WindowTest, RegisteredUnderItsClassAndAnsweringBothInterfaces)
{
    IModule* module = createModule_Engine_RendWin32();
    std::vector<ClassInfo> classes;
    module->getClasses(classes);
    // The class entries are used after this release, so they may not depend on the caller's module
    // reference.
    module->release();
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].classId, 1196119294u);
    EXPECT_EQ(classes[0].classIdentifier, "tovi.kov2.rend.Window.SDL");

    IBase* object = classes[0].factory(IWindow::c_iid, nullptr);
    ASSERT_NE(object, nullptr);
    auto* window = static_cast<IWindow*>(object);
    EXPECT_EQ(window->queryInterface(1), object);
    EXPECT_EQ(window->queryInterface(500025), object);
    EXPECT_EQ(window->queryInterface(0x8c32c2fd), object);
    EXPECT_EQ(window->queryInterface(500000), nullptr);
    EXPECT_EQ(classes[0].factory(500000, nullptr), nullptr);
    // A result of 0 after three successful queries shows that queryInterface hands out the pointer
    // without adding a reference.
    EXPECT_EQ(window->release(), 0);
}

TEST_F(WindowTest, HeadlessWindowOpensWithoutANativeOneAndQuitsOnClose)
{
    // With video running, open would create a native window and the null handle expected below
    // would fail, so the case is skipped rather than reported as broken.
    if (tovi::platform::isVideoStarted())
        GTEST_SKIP() << "video runs in this process already";
    RefPtr<SDLWindow> window(new SDLWindow());
    EXPECT_FALSE(window->isOpen());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->hasFocus());
    ASSERT_TRUE(window->open("Halvo (Ver: test)", 800, 600, true, true, -1));
    EXPECT_TRUE(window->isOpen());
    EXPECT_TRUE(window->hasFocus());
    EXPECT_EQ(window->getTitle(), "Halvo (Ver: test)");
    EXPECT_TRUE(window->getHideCursor());
    EXPECT_EQ(window->getHandle(), nullptr);
    EXPECT_EQ(window->getStoredValue1(), 0);
    EXPECT_EQ(window->getStoredValue2(), 0);
    EXPECT_TRUE(window->isAvailable());
    window->setVisible(false);
    EXPECT_FALSE(window->isVisible());
    window->setHideCursor(false);
    EXPECT_FALSE(window->getHideCursor());
    EXPECT_EQ(countQuitEvents(), 0);

    // A listener added twice is kept twice; removing it takes both.
    window->addListener(&firstListener);
    window->addListener(&secondListener);
    window->addListener(&firstListener);
    EXPECT_EQ(window->getListenerCount(), 3u);
    window->removeListener(&firstListener);
    EXPECT_EQ(window->getListenerCount(), 1u);

    window->close();
    EXPECT_FALSE(window->isOpen());
    // close posts its quit only when a window was open, so the second close below adds none.
    EXPECT_EQ(countQuitEvents(), 1);
    window->close(); // nothing left to close
    EXPECT_EQ(countQuitEvents(), 0);

    // Opening an open window closes it first; the last reference closes it too.
    ASSERT_TRUE(window->open("a", 640, 480, false, false, 101));
    ASSERT_TRUE(window->open("b", 640, 480, false, false, 101));
    EXPECT_EQ(window->getTitle(), "b");
    EXPECT_EQ(countQuitEvents(), 1);
    window.reset();
    EXPECT_EQ(countQuitEvents(), 1);
}

namespace {

// What the listeners saw, in order: "<listener>:<message>".
std::vector<std::string> g_calls;
// removesItselfAndA dereferences this without a check, so a test sets it before dispatching to
// that listener and clears it afterwards.
SDLWindow* g_window = nullptr;

int recordA(void*, uint32_t message, uintptr_t, intptr_t)
{
    g_calls.push_back("a:" + std::to_string(message));
    return 0;
}
int recordC(void*, uint32_t message, uintptr_t, intptr_t)
{
    g_calls.push_back("c:" + std::to_string(message));
    return 0;
}
// Removes itself and the listener after it while the window walks the list.
int removesItselfAndA(void*, uint32_t message, uintptr_t, intptr_t)
{
    g_calls.push_back("b:" + std::to_string(message));
    g_window->removeListener(&removesItselfAndA);
    // Both recordA entries go at once, the one already called and the one still to come, so the
    // list changes on both sides of the walk's current place.
    g_window->removeListener(&recordA);
    return 0;
}

} // namespace

TEST_F(WindowTest, ListenerRemovedDuringTheWalkIsSkippedAndTheWalkGoesOn)
{
    RefPtr<SDLWindow> window(new SDLWindow());
    g_window = window.get();
    g_calls.clear();
    window->addListener(&recordA);
    window->addListener(&removesItselfAndA);
    window->addListener(&recordA);
    window->addListener(&recordC);
    window->dispatchMessage(WMSetFocus, 0, 0);
    // The list was recordA, removesItselfAndA, recordA, recordC. The second call takes out three
    // of the four, and recordC must still get the message exactly once.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:2", "b:2", "c:2"}));
    EXPECT_EQ(window->getListenerCount(), 1u);
    g_calls.clear();
    window->dispatchMessage(WMKillFocus, 0, 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:3"}));
    g_window = nullptr;
}

// An SDL window on the offscreen driver: no display needed.
class SdlWindowTest : public WindowTest {
protected:
    // An assertion that returns early can't be used in a constructor, so the outcome is kept in
    // m_started and each test asserts it first.
    SdlWindowTest()
    {
        // SDL picks its driver when video starts, so this has to come before startVideo; the 1
        // replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        m_started = tovi::platform::startVideo(error);
        EXPECT_TRUE(m_started) << error;
    }
    // Video stays up for the process (see the GL renderer's tests); the
    // stand-in cases above run first.
    bool m_started = false;
};

TEST_F(SdlWindowTest, OpensANativeWindowAndTurnsItsEventsIntoMessages)
{
    ASSERT_TRUE(m_started);
    RefPtr<SDLWindow> window(new SDLWindow());
    g_calls.clear();
    ASSERT_TRUE(window->open("Halvo (Ver: test)", 800, 600, false, false, 101));
    ASSERT_NE(window->getHandle(), nullptr);
    int32_t width = 0, height = 0;
    tovi::platform::getWindowClientSize(static_cast<tovi::platform::NativeWindow*>(window->getHandle()), width,
                                        height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // Listening starts before the pump, so whatever creation queued lands in the log and is
    // cleared with it instead of mixing with the events pushed below.
    window->addListener(&recordA);
    tovi::platform::pumpVideoEvents(); // what SDL queued at creation
    countQuitEvents();
    g_calls.clear();

    using tovi::platform::VideoEvent;
    auto push = [](tovi::platform::VideoEventType type, int32_t code = 0) {
        VideoEvent event;
        event.type = type;
        event.code = code;
        tovi::platform::pushVideoEvent(event);
    };
    push(tovi::platform::VEFocusGained);
    push(tovi::platform::VEKeyDown, 67);
    push(tovi::platform::VEExpose);
    push(tovi::platform::VEFocusLost);
    tovi::platform::pumpVideoEvents();
    // One message per event, in the order pushed: focus gained gives 2, key down 4, expose 8,
    // focus lost 3.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:2", "a:4", "a:8", "a:3"}));
    EXPECT_FALSE(window->hasFocus());
    EXPECT_EQ(countQuitEvents(), 0);

    // The close button posts the quit; the window stays until closed.
    g_calls.clear();
    push(tovi::platform::VEClose);
    tovi::platform::pumpVideoEvents();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:7"}));
    // This quit belongs to the close button. The close call further down posts one of its own, so
    // a window shut this way yields two in all.
    EXPECT_EQ(countQuitEvents(), 1);
    EXPECT_TRUE(window->isOpen());

    window->close();
    EXPECT_EQ(window->getHandle(), nullptr);
    EXPECT_EQ(countQuitEvents(), 1);
    // A closed window hears nothing more.
    g_calls.clear();
    push(tovi::platform::VEFocusGained);
    tovi::platform::pumpVideoEvents();
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(SdlWindowTest, RefusesSizesNoWindowCanHave)
{
    ASSERT_TRUE(m_started);
    RefPtr<SDLWindow> window(new SDLWindow());
    MessageCapture capture;
    EXPECT_FALSE(window->open("t", 0, 600, false, false, -1));
    EXPECT_FALSE(window->open("t", 800, -1, false, false, -1));
    EXPECT_FALSE(window->isOpen());
    // One debug message for each refused open: zero width first, then negative height.
    EXPECT_EQ(capture.texts(DTDebug).size(), 2u);
}

TEST_F(SdlWindowTest, FullScreenIsADesktopSizeWindow)
{
    ASSERT_TRUE(m_started);
    tovi::platform::VideoMode desktop;
    ASSERT_TRUE(tovi::platform::getDesktopMode(desktop));
    RefPtr<SDLWindow> window(new SDLWindow());
    ASSERT_TRUE(window->open("t", 640, 480, true, true, -1));
    int32_t width = 0, height = 0;
    tovi::platform::getWindowClientSize(static_cast<tovi::platform::NativeWindow*>(window->getHandle()), width,
                                        height);
    // The 640 x 480 passed to open gives way to the desktop's size.
    EXPECT_EQ(width, desktop.width);
    EXPECT_EQ(height, desktop.height);
    EXPECT_TRUE(window->getHideCursor());
    window->close();
    countQuitEvents();
}

// A framed window switched to full screen covers the desktop and says so;
// switched back it has its frame and its size again.
TEST_F(SdlWindowTest, AFramedWindowSwitchesToFullScreenAndBack)
{
    ASSERT_TRUE(m_started);
    tovi::platform::VideoMode desktop;
    ASSERT_TRUE(tovi::platform::getDesktopMode(desktop));
    RefPtr<SDLWindow> window(new SDLWindow());
    ASSERT_TRUE(window->open("t", 640, 480, false, false, -1));
    // Fetched once and used through both switches, so the native window has to stay the same
    // object when its mode changes.
    auto* native = static_cast<tovi::platform::NativeWindow*>(window->getHandle());
    auto size = [native] {
        int32_t width = 0, height = 0;
        tovi::platform::getWindowClientSize(native, width, height);
        return std::to_string(width) + "x" + std::to_string(height);
    };
    EXPECT_FALSE(tovi::platform::isWindowFullScreen(native));
    ASSERT_TRUE(tovi::platform::setWindowFullScreen(native, true));
    EXPECT_TRUE(tovi::platform::isWindowFullScreen(native));
    EXPECT_EQ(size(), std::to_string(desktop.width) + "x" + std::to_string(desktop.height));
    EXPECT_FALSE(tovi::platform::setWindowClientSize(native, 800, 600)) << "a full-screen window keeps the desktop's";
    ASSERT_TRUE(tovi::platform::setWindowFullScreen(native, false));
    EXPECT_FALSE(tovi::platform::isWindowFullScreen(native));
    // The refused 800 x 600 leaves no trace: the size is the one from before the switch.
    EXPECT_EQ(size(), "640x480");
    // Both calls take a null window and answer false.
    EXPECT_FALSE(tovi::platform::setWindowFullScreen(nullptr, true));
    EXPECT_FALSE(tovi::platform::isWindowFullScreen(nullptr));
    window->close();
    countQuitEvents();
}
