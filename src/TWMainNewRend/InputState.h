/*
 * InputState: what the application keeps of its input between frames: the
 * text console's line reader of a process without a window, the console's
 * shown flag and pending remote line, the threaded input with its sample
 * count and tick, the local players it samples and the key suppression
 * after a chat line. The application object owns one; its pump
 * (SetupPump.cpp) and input (SetupInput.cpp) operations work on it.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovi::platform {
class LineReader;
}
namespace tovi::kov2::io {
class PlayerInput;
}

namespace tovi::tw {

class ThreadedInput;

struct InputState {
    // Input samples a second.
    static constexpr int c_sampleRate = 30;

    std::unique_ptr<platform::LineReader> m_input;
    bool m_inputEnded = false;
    bool m_consoleShown = false;
    bool m_consoleLinePending = false;
    std::string m_pendingConsoleLine;
    std::unique_ptr<ThreadedInput> m_threadedInput;
    float m_tickLength = 1.0f / c_sampleRate;
    int m_sampleCount = 0;
    std::vector<int> m_localPlayerIds;
    // While above 0 each sample's inputs are dropped (the key that ended a
    // chat line must not act again).
    int m_suppressionCounter = 0;
    // A mouse button went down on a panel that showed the menus' pointer
    // and is still held.
    bool m_panelClickHeld = false;
    void (*m_inputRetrySleep)(uint32_t milliseconds) = nullptr;
};

// The sample's fire and alt fire: off while a panel shows the menus'
// pointer, and after it closes until both are let go, so that the click on
// a button that closes the panel (the spawn screen's "Done") fires nothing.
void filterPanelClicks(kov2::io::PlayerInput& input, bool pointerShown, bool& held);

} // namespace tovi::tw
