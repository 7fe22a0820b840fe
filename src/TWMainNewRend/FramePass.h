/*
 * FramePass: one step of drawing the frame. The frame keeps its passes in
 * two lists, in the order they draw: the view passes run for each player's
 * view, the screen passes once over the whole window after the views:
 *
 *     FramePassList passes;
 *     addViewPasses(passes);            // sky, objects, terrain, ... in order
 *     passes.draw({view, render});
 */
#pragma once

#include <memory>
#include <vector>

namespace tovi::kov2::rend {
class IRenderView;
} // namespace tovi::kov2::rend

namespace tovi::tw {

class RenderSetup;

// What a pass draws with: the view, and the render set-up whose switches,
// lighting and frame inputs hold for the frame.
struct PassContext {
    kov2::rend::IRenderView* view;
    RenderSetup& render;
};

class FramePass {
public:
    virtual ~FramePass() = default;
    virtual void draw(const PassContext& pass) = 0;
    // The device goes (lost or shut down): whatever the pass made on it goes too.
    virtual void releaseDeviceObjects() {}
};

class FramePassList {
public:
    void add(std::unique_ptr<FramePass> pass) { m_passes.push_back(std::move(pass)); }
    void draw(const PassContext& pass) const
    {
        for (const std::unique_ptr<FramePass>& each : m_passes)
            each->draw(pass);
    }
    void releaseDeviceObjects()
    {
        for (const std::unique_ptr<FramePass>& each : m_passes)
            each->releaseDeviceObjects();
    }
    size_t size() const { return m_passes.size(); }

private:
    std::vector<std::unique_ptr<FramePass>> m_passes;
};

// The passes of one player's view, in the order the frame draws them.
void addViewPasses(FramePassList& passes);
// The passes over the whole screen after the views, in drawing order.
void addScreenPasses(FramePassList& passes);

} // namespace tovi::tw
