/*
 * WindowRenderer: the renderer's start-up on the application's window, the
 * text-mode statistics of a process that does not render and the network
 * graphs' rates:
 *
 *     app.windowRenderer().initRenderer();              // start-up; false ends it
 *     app.windowRenderer().updateNetworkGraphs();       // once a frame
 */
#pragma once

namespace tovi::tw {

class Setup;

class WindowRenderer {
public:
    explicit WindowRenderer(Setup& app) : m_app(app) {}

    bool registerTextureHandlers();
    bool registerShaderHandler();
    // Opens the window when there is none yet; false ends start-up.
    bool initRenderer();
    // Text-mode statistics of a process that does not render: frame rate
    // (console.showFPS) or all statistics (console.showStats).
    void drawTextModeStatistics(float frameTime);
    // While console.showNetGraph is on, a joined client's transport rates
    // go to the network graphs once a frame.
    void updateNetworkGraphs();

private:
    Setup& m_app;
};

} // namespace tovi::tw
