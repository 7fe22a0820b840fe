/*
 * LoadProgress: the screen shown while a level loads. The expected size
 * comes from the level's loadcounter.dat, which the first load of a level
 * writes. While loading, the file layer's reads redraw the progress.
 *
 *     render.loadProgress().setLoading(true, "Levels/a/");
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tovi::tw {

class RenderSetup;

class LoadProgress {
public:
    explicit LoadProgress(RenderSetup& render) : m_render(render) {}
    ~LoadProgress();
    LoadProgress(const LoadProgress&) = delete;
    LoadProgress& operator=(const LoadProgress&) = delete;

    void setLoading(bool loading, const std::string& levelFolder);
    // Ends a load still running (the first frame after it).
    void finish()
    {
        if (m_loading)
            setLoading(false, m_folder);
    }
    bool isLoading() const { return m_loading; }
    uint32_t getExpectedBytes() const { return m_expectedBytes; }
    // Redraws at most 30 times a second; true when it drew. now in seconds.
    // Text mode shows the loaded share, the current file and the time.
    bool draw(double now);
    // What blocks (false) or gives back (true) the system keys around a
    // load; the application sets it.
    std::function<void(bool restore)> m_blockSystemKeys;

private:
    // One frame of load progress: three white lines on black.
    void drawFrame(double now);

    RenderSetup& m_render;
    std::string m_folder;
    bool m_loading = false;
    bool m_inRedraw = false;
    double m_nextRedraw = 0.0;
    uint32_t m_expectedBytes = 0;
};

} // namespace tovi::tw
