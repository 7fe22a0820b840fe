/*
 * FramePass: one step of drawing over the whole screen after the players'
 * views, in a list in drawing order:
 *
 *     FramePassList passes;
 *     addScreenPasses(passes);          // name tags, menu, console, ...
 *     passes.draw({view, render});
 *
 * The views' passes are the subsystems' own, in the engine's registry
 * (Engine/Rend/ViewPass.h); registerViewPasses adds the application's.
 */
#pragma once

#include <memory>
#include <vector>

#include "Engine/Rend/ViewPass.h"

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

// The application's own passes of each view (fog, the object drawer, the
// restored states, the sorted translucent pass, the first-person depth
// clear), registered while the result lives; each draws only the views of
// the render set-up that made it.
std::vector<kov2::rend::ViewPassRegistration> registerViewPasses(RenderSetup& render);
// The passes over the whole screen after the views, in drawing order.
void addScreenPasses(FramePassList& passes);

} // namespace tovi::tw
