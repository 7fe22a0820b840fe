/*
 * Offers the SDL window to the engine as a creatable class: the module hands out its id,
 * identifier and factory, and the function at the end allocates the module.
 */
#include "Engine/Core/IModule.h"
#include "Engine/RendWin32/SDLWindow.h"

namespace tovi::kov2 {

namespace {

class RendWin32Module : public Module {
public:
    RendWin32Module() : Module("RendWin32") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(rend::c_classIdWindow, rend::c_classIdentifierWindow,
                             &createClassInstance<rend::SDLWindow>);
    }
};

} // namespace

IModule* createModule_Engine_RendWin32() { return new RendWin32Module(); }

} // namespace tovi::kov2
