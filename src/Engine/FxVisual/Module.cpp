#include "Engine/Core/IModule.h"
#include "Engine/FxVisual/FxVisualConsole.h"
#include "Engine/FxVisual/NewRendFont.h"
#include "Engine/FxVisual/NewSky.h"
#include "Engine/FxVisual/NewWeather.h"

namespace tovi::kov2 {

namespace {

// The visual environment module: the sky and the weather store with their
// Sky, Cloud, Weather and WPart commands, and the renderer's bitmap font.
class FxVisualModule : public ClassListModule<fx::NewRendFont> {
public:
    FxVisualModule() : ClassListModule("FxVisual", &fxVisualConsoleMethods)
    {
        // Both exist before the engine starts, as the commands expect.
        fx::sky();
        fx::weather();
    }
};

} // namespace

IModule* createModule_Engine_FxVisual() { return new FxVisualModule(); }

} // namespace tovi::kov2
