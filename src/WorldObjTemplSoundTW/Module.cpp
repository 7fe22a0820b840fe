#include "Engine/Core/IModule.h"
#include "WorldObjTemplSoundTW/SoundObject.h"

namespace tovi::kov2 {

namespace {

// The world's sound: the sound object pool, kept for the rest of the run,
// and the makers through which the ambient sound and speech get theirs.
class WorldObjTemplSoundTWModule : public Module {
public:
    WorldObjTemplSoundTWModule() : Module("WorldObjTemplSoundTW") {}

    bool init() override
    {
        tw::sound::createSoundObjectPool();
        tw::sound::installSoundObjectMakers();
        return true;
    }

    bool shutdown() override
    {
        tw::sound::removeSoundObjectMakers();
        return true;
    }
};

} // namespace

IModule* createModule_WorldObjTemplSoundTW() { return new WorldObjTemplSoundTWModule(); }

} // namespace tovi::kov2
