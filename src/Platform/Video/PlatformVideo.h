/*
 * The window system: SDL video, its windows and its one event queue. The
 * program starts it only when it will show a window; a dedicated server
 * and a client without a display never call startVideo, and everything here
 * then answers "no video" (null windows, no events, no modes).
 *
 *     if (platform::isDisplayAvailable() && platform::startVideo()) {
 *         NativeWindow* w = platform::createWindow("Halvo", 800, 600, false, error);
 *         platform::setVideoEventHandler(VHWindow, &onWindowEvent, self);
 *         ...
 *         platform::pumpVideoEvents();     // once per frame, main thread
 *     }
 *
 * Events are handed out as small records of our own, to one handler for
 * window events and one for input events; the window and the input devices
 * install them. Main thread only.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovi::platform {

// An SDL window; opaque to callers.
struct NativeWindow;

// True when the environment names a display or a video driver
// (DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER).
bool isDisplayAvailable();
// Starts SDL video, events and joysticks; true when running (also when
// started before). The reason of a failure goes into error.
bool startVideo(std::string& error);
bool isVideoStarted();
// Stops what startVideo started; windows must be destroyed first.
void stopVideo();

// Framed windows are placed at (50, 50) with the given client size; a
// full-screen window covers the desktop. Null on failure, with the reason.
NativeWindow* createWindow(const std::string& title, int32_t width, int32_t height, bool fullScreen,
                           std::string& error);
void destroyWindow(NativeWindow* window);
void showWindow(NativeWindow* window, bool show);
// Raises the window and gives it the keyboard focus.
void focusWindow(NativeWindow* window);
void setCursorHidden(bool hidden);
// Relative mode: the window keeps the mouse, hides the desktop's pointer and
// reports motion however far the mouse goes; off, the pointer is free again.
// False when the window system refuses it.
bool setRelativeMouseMode(bool on);
// The desktop's pointer in the window's client area; false while it is
// elsewhere (over another window, or no video).
bool getMouseInWindow(NativeWindow* window, int32_t& x, int32_t& y);
// Puts the desktop's pointer there; the motion this makes is not reported.
void warpMouseInWindow(NativeWindow* window, int32_t x, int32_t y);
// A modal error box with an OK button, once video runs; false otherwise.
bool showErrorBox(const std::string& title, const std::string& text);
void getWindowClientSize(NativeWindow* window, int32_t& width, int32_t& height);
// A framed window takes the client size (its frame stays); false for a
// full-screen window, which keeps covering the desktop, and for a bad size.
bool setWindowClientSize(NativeWindow* window, int32_t width, int32_t height);
// The window covers the desktop (on) or goes back to its frame at its last
// framed size; false when the window system refuses. isWindowFullScreen
// reports what the window system says the window is.
bool setWindowFullScreen(NativeWindow* window, bool on);
bool isWindowFullScreen(NativeWindow* window);
// The SDL_Window behind the record, for the graphics device.
void* getSdlWindow(NativeWindow* window);
// Called by destroyWindow while the window still exists, so that a device
// drawing into it lets go first; null removes it.
using WindowDestroyHook = void (*)(void* user);
void setWindowDestroyHook(NativeWindow* window, WindowDestroyHook hook, void* user);

struct VideoMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t refreshRate = 0; // Hz, 0 when the display does not say
};
// The modes of the primary display, as SDL lists them; empty without video.
std::vector<VideoMode> getDisplayModes();
// The desktop's mode of the primary display; false without video.
bool getDesktopMode(VideoMode& mode);

enum VideoEventType : uint32_t {
    VEClose = 1,       // the window's close button
    VEFocusGained,
    VEFocusLost,
    VEExpose,          // the window must be drawn again
    VEResized,         // x, y: the new client size
    VEMinimized,
    VEKeyDown,         // code: SDL scancode; repeat
    VEKeyUp,           // code: SDL scancode
    VEText,            // text: UTF-8 of what was typed
    VEMouseMotion,     // x, y: relative motion
    VEMouseButtonDown, // code: button 1..
    VEMouseButtonUp,
    VEMouseWheel,      // y: wheel steps
    VEJoyAxis,         // device, code: axis, value -32768..32767
    VEJoyHat,          // device, code: hat, value: SDL hat bits
    VEJoyButtonDown,   // device, code: button
    VEJoyButtonUp,
    VEJoyAdded,        // device: the index to open it by
    VEJoyRemoved,      // device: instance id
};

// One window-system event. device is a joystick's instance id.
struct VideoEvent {
    VideoEventType type = VEClose;
    int32_t code = 0;
    int32_t value = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t device = 0;
    bool repeat = false;
    char text[32] = {};
};

enum VideoHandlerKind { VHWindow = 0, VHInput = 1 };
using VideoEventHandler = void (*)(const VideoEvent& event, void* user);
// One handler per kind; null removes it. Without a handler events of that
// kind are dropped.
void setVideoEventHandler(VideoHandlerKind kind, VideoEventHandler handler, void* user);
// Takes every queued SDL event and hands it to its handler. Never waits.
void pumpVideoEvents();
// Queues an event as if SDL had reported it (tests and scripted runs).
void pushVideoEvent(const VideoEvent& event);

} // namespace tovi::platform
