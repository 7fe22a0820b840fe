#include "Engine/Core/IModule.h"
#include "Engine/IoInputDX8/SDLInputDevices.h"

namespace tovi::kov2 {

namespace {

class IoInputDX8Module : public Module {
public:
    IoInputDX8Module() : Module("IoInputDX8") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(io::SDLInputDeviceManager::c_classId, io::SDLInputDeviceManager::c_classIdentifier,
                             &createClassInstance<io::SDLInputDeviceManager>);
    }
};

} // namespace

IModule* createModule_Engine_IoInputDX8() { return new IoInputDX8Module(); }

} // namespace tovi::kov2
