/*
 * Runs SDL's video side: starts and stops it, creates and changes windows, lists display modes and
 * delivers events. startVideo must succeed before a window can be created, and g_started guards
 * the calls that need SDL running. pumpVideoEvents first hands out the events queued by
 * pushVideoEvent, then polls SDL; translate turns each SDL event into a VideoEvent or drops it,
 * and dispatchEvent picks which of the two registered handlers receive it. Handlers run inside the
 * pump, on the caller's thread.
 */
#include "Platform/Video/PlatformVideo.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "Platform/PlatformSystem.h"

namespace tovi::platform {

// Created by createWindow and freed by destroyWindow, which also destroys the SDL window it holds.
struct NativeWindow {
    SDL_Window* window = nullptr;
    WindowDestroyHook destroyHook = nullptr;
    void* destroyHookUser = nullptr;
    // The client size it had framed, which it takes again when it leaves full screen.
    int32_t framedWidth = 0;
    // Both sizes stay 0 until the window first goes from framed to full screen, and 0 means there
    // is no size to restore.
    int32_t framedHeight = 0;
};

namespace {

// The same mask is used to start and to quit, because SDL counts each subsystem's users and the
// two calls must balance.
constexpr uint32_t c_subsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_JOYSTICK;
constexpr int c_framedPosition = 50;

bool g_started = false;

struct Handler {
    VideoEventHandler function = nullptr;
    void* user = nullptr;
};
// Indexed by VideoHandlerKind. A null function means nobody listens, and events for that kind are
// dropped.
Handler g_handlers[2];
// Events pushed by our own code, handed out before SDL's.
std::deque<VideoEvent> g_pushed;

// A variable that is set but empty counts as missing.
bool hasValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

void dispatch(VideoHandlerKind kind, const VideoEvent& event)
{
    const Handler& handler = g_handlers[kind];
    if (handler.function != nullptr)
        handler.function(event, handler.user);
}

// Keys and typed text reach the window's listeners and the input devices.
void dispatchEvent(const VideoEvent& event)
{
    // The routing rests on the numeric order of the event types. Types up to VEMinimized go to the
    // window handler alone; later ones go to the input handler, and key presses and text to both,
    // window first. A new type must be placed on the right side of VEMinimized.
    if (event.type <= VEMinimized || event.type == VEKeyDown || event.type == VEText)
        dispatch(VHWindow, event);
    if (event.type > VEMinimized)
        dispatch(VHInput, event);
}

// False for SDL events nobody here listens to.
bool translateWindowEvent(const SDL_WindowEvent& in, VideoEvent& out)
{
    // The SDL window id is not carried over, so a handler cannot tell from the event which window
    // it concerns.
    switch (in.event) {
    case SDL_WINDOWEVENT_CLOSE: out.type = VEClose; return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED: out.type = VEFocusGained; return true;
    case SDL_WINDOWEVENT_FOCUS_LOST: out.type = VEFocusLost; return true;
    case SDL_WINDOWEVENT_EXPOSED: out.type = VEExpose; return true;
    case SDL_WINDOWEVENT_MINIMIZED: out.type = VEMinimized; return true;
    // SDL sends this for every size change, including those made by our own SDL_SetWindowSize
    // calls. SDL_WINDOWEVENT_RESIZED covers only outside changes and comes along with this one, so
    // handling it too would report a resize twice.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.type = VEResized;
        out.x = in.data1;
        out.y = in.data2;
        return true;
    default: return false;
    }
}

// Fills only the fields its event type uses; the rest keep the values the caller's VideoEvent
// started with, so pass a fresh one for each event.
bool translate(const SDL_Event& in, VideoEvent& out)
{
    switch (in.type) {
    case SDL_WINDOWEVENT: return translateWindowEvent(in.window, out);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.type = in.type == SDL_KEYDOWN ? VEKeyDown : VEKeyUp;
        // The scancode names the physical key whatever the layout, and is what toEngineScanCode
        // expects.
        out.code = int32_t(in.key.keysym.scancode);
        out.repeat = in.key.repeat != 0;
        return true;
    case SDL_TEXTINPUT: {
        out.type = VEText;
        // SDL's text record is as long as ours; the copy always ends in 0.
        size_t length = strnlen(in.text.text, sizeof out.text - 1);
        std::memcpy(out.text, in.text.text, length);
        out.text[length] = '\0';
        return true;
    }
    case SDL_MOUSEMOTION:
        out.type = VEMouseMotion;
        // Movement since the last event, not a position, so it keeps flowing in relative mouse
        // mode, where the cursor stands still.
        out.x = in.motion.xrel;
        out.y = in.motion.yrel;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out.type = in.type == SDL_MOUSEBUTTONDOWN ? VEMouseButtonDown : VEMouseButtonUp;
        out.code = in.button.button;
        return true;
    case SDL_MOUSEWHEEL:
        out.type = VEMouseWheel;
        // With flipped ("natural") scrolling SDL reports the opposite sign. Undoing it makes -1
        // flipped and 1 normal the same step.
        out.y = in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -in.wheel.y : in.wheel.y;
        return true;
    case SDL_JOYAXISMOTION:
        out.type = VEJoyAxis;
        out.device = in.jaxis.which;
        out.code = in.jaxis.axis;
        out.value = in.jaxis.value;
        return true;
    case SDL_JOYHATMOTION:
        out.type = VEJoyHat;
        out.device = in.jhat.which;
        out.code = in.jhat.hat;
        out.value = in.jhat.value;
        return true;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        out.type = in.type == SDL_JOYBUTTONDOWN ? VEJoyButtonDown : VEJoyButtonUp;
        out.device = in.jbutton.which;
        out.code = in.jbutton.button;
        return true;
    case SDL_JOYDEVICEADDED:
        out.type = VEJoyAdded;
        // For an added joystick SDL gives the device index, which is what openJoystick takes. In
        // the other joystick events, removal included, this field is the instance id.
        out.device = in.jdevice.which;
        return true;
    case SDL_JOYDEVICEREMOVED:
        out.type = VEJoyRemoved;
        out.device = in.jdevice.which;
        return true;
    default: return false;
    }
}

} // namespace

// Looks only at the environment and connects to nothing. SDL_VIDEODRIVER counts as well, because a
// driver chosen there, such as SDL's dummy one, may need no display server.
bool isDisplayAvailable()
{
    return hasValue("DISPLAY") || hasValue("WAYLAND_DISPLAY") || hasValue("SDL_VIDEODRIVER");
}

namespace {

// Text copied in other programs, for pasting.
std::string sdlClipboardText()
{
    if (!SDL_HasClipboardText())
        return std::string();
    // SDL allocates this text, so it is copied into the string before SDL_free releases it.
    char* text = SDL_GetClipboardText();
    std::string copied = text != nullptr ? text : "";
    SDL_free(text);
    return copied;
}

} // namespace

// A second call while running succeeds and does nothing. On failure error holds SDL's message and
// nothing stays started, so the call can be tried again.
bool startVideo(std::string& error)
{
    if (g_started)
        return true;
    // F10 and Alt+F4 stay the game's: the window manager never sees them as
    // menu keys, and closing still arrives as the window's close event.
    SDL_SetHint(SDL_HINT_WINDOWS_NO_CLOSE_ON_ALT_F4, "1");
    // A full-screen window stays up when another window takes the focus, instead of being
    // minimized.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(c_subsystems) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Held until stopVideo: SDL would otherwise unload the GL driver with
    // each last window, and load it again with the next.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        error = SDL_GetError();
        // Undoes the successful init above, since stopVideo does nothing while g_started is false.
        SDL_QuitSubSystem(c_subsystems);
        return false;
    }
    g_started = true;
    setSystemClipboardReader(&sdlClipboardText);
    return true;
}

bool isVideoStarted() { return g_started; }

// Takes down in reverse what startVideo set up. The clipboard reader goes first, as it calls into
// SDL, and the GL library is released while the video subsystem that loaded it still runs. Pushed
// events not yet delivered are lost, but the registered handlers stay for a later start. Destroy
// windows before this call: destroyWindow still needs their SDL windows.
void stopVideo()
{
    if (!g_started)
        return;
    setSystemClipboardReader(nullptr);
    g_pushed.clear();
    SDL_GL_UnloadLibrary();
    SDL_QuitSubSystem(c_subsystems);
    SDL_Quit();
    g_started = false;
}

// Answers null with the reason in error on failure; a width of 0 and height of 480 gives "bad
// window size 0x480". On success the caller owns the window and ends it with destroyWindow.
NativeWindow* createWindow(const std::string& title, int32_t width, int32_t height, bool fullScreen,
                           std::string& error)
{
    if (!g_started) {
        error = "video not started";
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        error = "bad window size " + std::to_string(width) + "x" + std::to_string(height);
        return nullptr;
    }
    // The graphics device asks for a 3.3 core context on this window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // All these attributes have to be set before SDL_CreateWindow, which picks the window's pixel
    // format from them. Changing them later does not affect an existing window.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    int x = c_framedPosition, y = c_framedPosition;
    if (fullScreen) {
        // Takes over the desktop at its current resolution without a mode switch, so the requested
        // width and height do not set the display's mode.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        x = y = int(SDL_WINDOWPOS_UNDEFINED);
    }
    SDL_Window* sdlWindow = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (sdlWindow == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    auto* window = new NativeWindow;
    window->window = sdlWindow;
    return window;
}

void destroyWindow(NativeWindow* window)
{
    if (window == nullptr)
        return;
    // The hook runs while the SDL window still exists, so its owner can release what depends on
    // it, such as a GL context.
    if (window->destroyHook != nullptr)
        window->destroyHook(window->destroyHookUser);
    SDL_DestroyWindow(window->window);
    delete window;
}

void showWindow(NativeWindow* window, bool show)
{
    if (window == nullptr)
        return;
    if (show)
        SDL_ShowWindow(window->window);
    else
        SDL_HideWindow(window->window);
}

void focusWindow(NativeWindow* window)
{
    if (window != nullptr)
        SDL_RaiseWindow(window->window);
}

// Blocks until the user closes the box. False means no box was shown, so the caller has to report
// the error some other way.
bool showErrorBox(const std::string& title, const std::string& text)
{
    return isVideoStarted() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

void setCursorHidden(bool hidden)
{
    if (g_started)
        SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
}

bool setRelativeMouseMode(bool on)
{
    return g_started && SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0;
}

// The position is relative to the window that has the mouse focus, hence the check that it is this
// one. Otherwise the answer is false with both coordinates 0.
bool getMouseInWindow(NativeWindow* window, int32_t& x, int32_t& y)
{
    x = y = 0;
    if (!g_started || window == nullptr || SDL_GetMouseFocus() != window->window)
        return false;
    SDL_GetMouseState(&x, &y);
    return true;
}

// Outside relative mode SDL reports the jump as mouse motion, so it can come back as a
// VEMouseMotion event.
void warpMouseInWindow(NativeWindow* window, int32_t x, int32_t y)
{
    if (g_started && window != nullptr)
        SDL_WarpMouseInWindow(window->window, x, y);
}

void getWindowClientSize(NativeWindow* window, int32_t& width, int32_t& height)
{
    width = height = 0;
    if (window != nullptr)
        SDL_GetWindowSize(window->window, &width, &height);
}

// Refused in full screen, where the size belongs to the desktop.
bool setWindowClientSize(NativeWindow* window, int32_t width, int32_t height)
{
    if (window == nullptr || width <= 0 || height <= 0 ||
        (SDL_GetWindowFlags(window->window) & SDL_WINDOW_FULLSCREEN) != 0)
        return false;
    SDL_SetWindowSize(window->window, width, height);
    return true;
}

// A 1024x768 window going full screen records that size, and gets it back on return. A window
// created full screen has nothing recorded and keeps the size the window system gives it.
bool setWindowFullScreen(NativeWindow* window, bool on)
{
    if (window == nullptr)
        return false;
    // More than a shortcut: a second "on" would otherwise record the desktop's size as the framed
    // one.
    if (on == isWindowFullScreen(window))
        return true;
    // Must be read before the switch, after which the window reports its full-screen size.
    if (on)
        SDL_GetWindowSize(window->window, &window->framedWidth, &window->framedHeight);
    if (SDL_SetWindowFullscreen(window->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return false;
    // Not every window system gives the frame its old size back.
    if (!on && window->framedWidth > 0 && window->framedHeight > 0)
        SDL_SetWindowSize(window->window, window->framedWidth, window->framedHeight);
    return true;
}

bool isWindowFullScreen(NativeWindow* window)
{
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this one test
    // covers both kinds of full screen.
    return window != nullptr && (SDL_GetWindowFlags(window->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void* getSdlWindow(NativeWindow* window) { return window != nullptr ? window->window : nullptr; }

// A window has one hook: setting another replaces it, and a null hook removes it.
void setWindowDestroyHook(NativeWindow* window, WindowDestroyHook hook, void* user)
{
    if (window == nullptr)
        return;
    window->destroyHook = hook;
    window->destroyHookUser = user;
}

// Lists the first display only. One size can appear several times with different refresh rates or
// depths. If SDL fails, the count is negative, the loop does not run and the list is empty.
std::vector<VideoMode> getDisplayModes()
{
    std::vector<VideoMode> modes;
    if (!g_started)
        return modes;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            continue;
        // The depth counts only the bits in use: a 32-bit pixel without alpha, such as
        // SDL_PIXELFORMAT_RGB888, is listed as 24.
        modes.push_back({mode.w, mode.h, int32_t(SDL_BITSPERPIXEL(mode.format)), mode.refresh_rate});
    }
    return modes;
}

// Also describes the first display. On failure out is not touched.
bool getDesktopMode(VideoMode& out)
{
    SDL_DisplayMode mode;
    if (!g_started || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    out = {mode.w, mode.h, int32_t(SDL_BITSPERPIXEL(mode.format)), mode.refresh_rate};
    return true;
}

// Replaces the earlier handler of that kind; a null function removes it. The user pointer is only
// stored and must stay valid for as long as the handler may be called.
void setVideoEventHandler(VideoHandlerKind kind, VideoEventHandler handler, void* user)
{
    g_handlers[kind] = {handler, user};
}

// Keeps a copy until the next pumpVideoEvents. This works without video started, because the pump
// empties this queue before it checks g_started.
void pushVideoEvent(const VideoEvent& event) { g_pushed.push_back(event); }

void pumpVideoEvents()
{
    while (!g_pushed.empty()) {
        // Copied out and removed before the handlers run, since they may push events or call
        // stopVideo, which clears the queue. Events pushed from this loop still go out in this
        // call; those pushed while SDL's are being polled wait for the next.
        VideoEvent event = g_pushed.front();
        g_pushed.pop_front();
        dispatchEvent(event);
    }
    if (!g_started)
        return;
    SDL_Event in;
    while (SDL_PollEvent(&in) != 0) {
        // A new event each time round, so no field of the previous one leaks into the next.
        VideoEvent out;
        if (translate(in, out))
            dispatchEvent(out);
    }
}

} // namespace tovi::platform

#if defined(HALVO_SANITIZE)
// The desktop bus connection SDL opens and the GL driver's own tables live
// as long as the process; the leak check looks at our code, not theirs.
extern "C" const char* __lsan_default_suppressions()
{
    // The leak checker looks this function up by name and reads one pattern per line. A leak is
    // ignored when a frame of its allocation stack matches, so a pattern must not fit our own
    // modules or functions.
    return "leak:libdbus-1.so\nleak:libEGL_mesa.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libgallium\n"
           "leak:libLLVM\nleak:libX11.so\nleak:libSDL2-2.0.so\n";
}
#endif
