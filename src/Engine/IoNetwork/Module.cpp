#include "Engine/Core/IModule.h"
#include "Engine/Core/MemoryPool.h"
#include "Engine/IoNetwork/NetworkMemoryPool.h"

namespace tovi::kov2 {

IMemoryPool* networkMemoryPool = nullptr;

namespace {

class IoNetworkModule : public Module {
public:
    IoNetworkModule() : Module("IoNetwork") {}

    bool init() override
    {
        if (networkMemoryPool == nullptr)
            networkMemoryPool = createMemoryPool(c_networkPoolElementSize, c_networkPoolBytes, 0, 0);
        return true;
    }

    // The pool goes with the module, so a restarted engine does not leak it.
    bool shutdown() override
    {
        if (networkMemoryPool != nullptr) {
            IMemoryPool* pool = networkMemoryPool;
            networkMemoryPool = nullptr;
            pool->release();
        }
        return true;
    }
};

} // namespace

IModule* createModule_Engine_IoNetwork() { return new IoNetworkModule(); }

} // namespace tovi::kov2
