#include "Engine/Core/IModule.h"
#include "Engine/RendWin32/Win32Window.h"

namespace tovi::kov2 {

namespace {

class RendWin32Module : public Module {
public:
    RendWin32Module() : Module("RendWin32") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(rend::c_classIdWin32Window, rend::c_classIdentifierWin32Window,
                             &createClassInstance<rend::Win32Window>);
    }
};

} // namespace

IModule* createModule_Engine_RendWin32() { return new RendWin32Module(); }

} // namespace tovi::kov2
