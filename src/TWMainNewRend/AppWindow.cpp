// The application's window, the message pump and the typed characters.
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/Input.h"
#include "Engine/Io/InputDevice.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/ToolRayTracer/RayTracer.h"
#include "Platform/PlatformEvents.h"
#include "Platform/PlatformProcess.h"
#include "Platform/Video/PlatformInput.h"
#include "TWMainNewRend/AppWindow.h"
#include "TWMainNewRend/LogHandler.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TextConsole.h"
#include "TWMenu/MenuApplication.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_appWindowSource = "TWMainNewRend\\AppWindow";
constexpr int32_t c_iconResource = 101;

// Set when a full-screen display may have been lost; the pump clears it.
int g_restoreRequest = 0;
// Every key press; film playback reads and clears it.
bool g_keyPressed = false;

// Typed characters: a ring whose count restarts at 256, so a full ring
// reads as empty until more is typed.
struct TypedCharRing {
    static constexpr int c_size = 256;
    char characters[c_size] = {};
    int writeIndex = 0;
    int readIndex = 0;
    int count = 0;
};
TypedCharRing g_typed;

// The editing keys the window types for the menus' text fields.
char typedKeyOf(int32_t engineScanCode)
{
    switch (engineScanCode) {
    case io::IDKey_Backspace: return TKBackspace;
    case io::IDKey_Home: return TKHome;
    case io::IDKey_End: return TKEnd;
    default: return 0;
    }
}

int windowListener(void*, uint32_t message, uintptr_t wParam, intptr_t)
{
    return theSetup != nullptr ? theSetup->window().onWindowMessage(message, wParam) : 0;
}

} // namespace

void writeTypedChar(char character)
{
    if (g_typed.writeIndex > TypedCharRing::c_size - 1)
        g_typed.writeIndex = 0;
    g_typed.characters[g_typed.writeIndex++] = character;
    if (++g_typed.count == TypedCharRing::c_size)
        g_typed.count = 0;
}

char readTypedChar()
{
    if (g_typed.count == 0 && g_typed.readIndex == g_typed.writeIndex)
        return 0;
    if (g_typed.readIndex > TypedCharRing::c_size - 1)
        g_typed.readIndex = 0;
    char c = g_typed.characters[g_typed.readIndex++];
    if (g_typed.count > 0)
        --g_typed.count;
    return c;
}

bool takeKeyPressed()
{
    bool pressed = g_keyPressed;
    g_keyPressed = false;
    return pressed;
}

void discardTypedChars()
{
    g_typed.readIndex = g_typed.writeIndex;
    g_typed.count = 0;
}

bool AppWindow::openWindow(int32_t width, int32_t height, bool fullScreen)
{
    m_window.assign(static_cast<rend::IWindow*>(
        classManager->createInstanceByName(rend::c_classIdentifierWindow, rend::IWindow::c_iid, nullptr)));
    // A dedicated server keeps its cursor: it has no view to hide it over.
    if (!m_window ||
        !m_window->open(getBuildStamp(), width, height, fullScreen, !m_app.launchOptions().m_dedicated, c_iconResource)) {
        DebugMessage(DTError, c_appWindowSource, __LINE__) << "Error opening window";
        return false;
    }
    m_window->addListener(&windowListener);
    // A trace pumps the game's messages between its batches; a key typed
    // into the window stops it.
    if (rayTracer != nullptr)
        rayTracer->setWindow(m_window.get(), [this] { pumpMessages(); });
    return true;
}

bool AppWindow::waitForWindowFocus()
{
    while (m_window && !m_window->hasFocus()) {
        pumpMessages();
        if (m_app.getQuit())
            return false;
    }
    return true;
}

void AppWindow::pumpMessages()
{
    pumpWindowSystem();
    platform::Event event;
    while (platform::takeEvent(event)) {
        if (event.type == platform::ETQuit) {
            m_app.setQuit();
            return;
        }
    }
    // The server manager's quit request acts as the quit event, dedicated or not.
    if (platform::quitSignalReceived()) {
        m_app.setQuit();
        return;
    }
    // Without a display there is no device to restore.
    g_restoreRequest = 0;
}

int AppWindow::onWindowMessage(uint32_t message, uintptr_t wParam)
{
    switch (message) {
    case rend::WMSize:
        if (wParam != rend::c_sizeMinimized && wParam != rend::c_sizeMaxHide)
            g_restoreRequest |= 1;
        break;
    case rend::WMSetFocus:
        g_restoreRequest |= 1;
        break;
    case rend::WMInputLanguageChangeRequest:
        return 1; // the keyboard layout stays
    case rend::WMKeyDown:
        g_keyPressed = true;
        // Held, a key comes down again: Backspace deletes on.
        if (const char key = typedKeyOf(platform::toEngineScanCode(int32_t(wParam))); key != 0)
            writeTypedChar(key);
        break;
    case rend::WMChar:
        writeTypedChar(static_cast<char>(static_cast<signed char>(wParam & 0xff)));
        break;
    default:
        break;
    }
    return 0;
}

void AppWindow::serviceWindow()
{
    if (!m_window)
        return;
    pumpMessages();
    if (m_app.getQuit()) {
        // A quit asked for during a load is still a normal quit.
        m_app.shutdown(true);
        m_app.textConsole().stop();
        m_app.logHandler().closeLogFiles();
        platform::exitProcess(0);
    }
    if (io::inputDeviceManager != nullptr) {
        const io::InputDeviceFlags devices = io::inputDeviceManager->getDevices();
        if (m_window->hasFocus())
            io::inputDeviceManager->acquire(devices);
        else
            io::inputDeviceManager->unacquire(devices);
    }
}

} // namespace tovi::tw
