#include "Engine/Core/IModule.h"
#include "Engine/FxVisual/FxVisualConsole.h"
#include "Engine/FxVisual/NewRendFont.h"
#include "Engine/FxVisual/NewSky.h"
#include "Engine/FxVisual/NewWeather.h"
#include "Engine/Rend/ViewPass.h"

namespace tovi::kov2 {

namespace {

// The visual environment module: the sky and the weather store with their
// Sky, Cloud, Weather and WPart commands, and the renderer's bitmap font;
// the sky and the weather draw in each view from init to shutdown.
class FxVisualModule : public ClassListModule<fx::NewRendFont> {
public:
    FxVisualModule() : ClassListModule("FxVisual", &fxVisualConsoleMethods)
    {
        // Both exist before the engine starts, as the commands expect.
        fx::sky();
        fx::weather();
    }

    bool init() override
    {
        m_skyPass = rend::ViewPassRegistration(rend::ViewSlot::Sky, [](const rend::ViewPassFrame& frame) {
            fx::NewSky* sky = fx::sky();
            if (sky == nullptr || !frame.drawSky)
                return;
            sky->moveClouds(frame.tickLength);
            sky->render(frame.view);
        });
        m_weatherPass = rend::ViewPassRegistration(rend::ViewSlot::Weather, [](const rend::ViewPassFrame& frame) {
            fx::NewWeather* weather = frame.drawTranslucent ? fx::weather() : nullptr;
            if (weather != nullptr)
                weather->render(frame.view, frame.tickLength);
        });
        return ClassListModule::init();
    }
    bool shutdown() override
    {
        m_skyPass.reset();
        m_weatherPass.reset();
        return ClassListModule::shutdown();
    }

private:
    rend::ViewPassRegistration m_skyPass;
    rend::ViewPassRegistration m_weatherPass;
};

} // namespace

IModule* createModule_Engine_FxVisual() { return new FxVisualModule(); }

} // namespace tovi::kov2
