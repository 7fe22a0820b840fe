/*
 * Checks the window class through its module's class list and then through direct calls. The first
 * test takes the factory from that list and asks the new object for its interfaces; the second
 * drives one window through open, listeners, close, reopen and release. Closing shows from outside
 * as quit events in the platform queue, so the fixture empties that shared queue around each test,
 * and each count covers just what happened since the last one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/RendWin32/Win32Window.h"
#include "Platform/PlatformEvents.h"

namespace tovi::kov2 {
IModule* createModule_Engine_RendWin32();
}

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using tovi::platform::Event;

namespace {

// Empties the queue while counting, dropping events of other types too, so a second call right
// after it returns 0.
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
    // The module reference goes before the factory is used, so the class list has to work without
    // it.
    module->release();
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].classId, 1196119294u);
    EXPECT_EQ(classes[0].classIdentifier, "tovi.kov2.rend.Window.Win32");

    IBase* object = classes[0].factory(IWindow::c_iid, nullptr);
    ASSERT_NE(object, nullptr);
    auto* window = static_cast<IWindow*>(object);
    EXPECT_EQ(window->queryInterface(1), object);
    EXPECT_EQ(window->queryInterface(500025), object);
    EXPECT_EQ(window->queryInterface(0x8c32c2fd), object);
    EXPECT_EQ(window->queryInterface(500000), nullptr);
    EXPECT_EQ(classes[0].factory(500000, nullptr), nullptr);
    // Three successful queries came before this, yet one release reaches 0: queryInterface adds no
    // reference.
    EXPECT_EQ(window->release(), 0);
}

TEST_F(WindowTest, HeadlessWindowOpensWithoutANativeOneAndQuitsOnClose)
{
    RefPtr<Win32Window> window(new Win32Window());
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
    EXPECT_EQ(countQuitEvents(), 1);
    window->close(); // nothing left to close
    EXPECT_EQ(countQuitEvents(), 0);

    // Opening an open window closes it first; the last reference closes it too.
    ASSERT_TRUE(window->open("a", 640, 480, false, false, 101));
    ASSERT_TRUE(window->open("b", 640, 480, false, false, 101));
    EXPECT_EQ(window->getTitle(), "b");
    // This one quit comes from closing "a"; opening "b" adds none.
    EXPECT_EQ(countQuitEvents(), 1);
    // Dropping the pointer closes "b" without a close call, which is why one more quit is waiting.
    window.reset();
    EXPECT_EQ(countQuitEvents(), 1);
}
