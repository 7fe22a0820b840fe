/*
 * Registers the vehicle part templates and their console support with the engine. The factory
 * function at the end creates the module, and init() then does the work: console methods and
 * engine type constants first, template classes after them. The console half does not depend on
 * the object template manager, so it is set up even when that manager is absent.
 */
#include "Engine/Core/IModule.h"
#include "Engine/Io/Console.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/BundleTemplate.h"
#include "Engine/WorldObjTemplVehicle/Engine.h"
#include "Engine/WorldObjTemplVehicle/FloatingBundle.h"
#include "Engine/WorldObjTemplVehicle/LandingGear.h"
#include "Engine/WorldObjTemplVehicle/Spring.h"
#include "Engine/WorldObjTemplVehicle/VehicleConsoleMethods.h"
#include "Engine/WorldObjTemplVehicle/Wing.h"

namespace tovi::kov2 {

namespace {

// Pairs the name a script uses with the number behind it, so init() can define the constants in
// one loop.
struct EngineTypeConstant {
    const char* name;
    int32_t value;
};
constexpr EngineTypeConstant c_engineTypes[] = {
    {"c_ETPlane", world::c_ETPlane}, {"c_ETCar", world::c_ETCar},       {"c_ETTank", world::c_ETTank},
    {"c_ETShip", world::c_ETShip},   {"c_ETRocket", world::c_ETRocket}, {"c_ETTorpedo", world::c_ETTorpedo},
};

// The vehicle module: the templates of the parts that move vehicles
// (engine, floating bundle, spring, wing, landing gear), their
// ObjectTemplate commands, the engine type constants and Sound.startEngines.
class WorldObjTemplVehicleModule : public ClassListModule<world::EngineTemplate, world::FloatingBundleTemplate,
                                                          world::SpringTemplate, world::WingTemplate,
                                                          world::LandingGearTemplate> {
public:
    // Passes the function itself, not its result, so the constructor does not need the binding
    // list to be built yet.
    WorldObjTemplVehicleModule() : ClassListModule("WorldObjTemplVehicle", &vehicleConsoleMethods) {}

    bool init() override
    {
        registerConsoleMethods();
        for (const EngineTypeConstant& c : c_engineTypes)
            Console::defineIntConstant(c.name, static_cast<uint32_t>(c.value));
        // A missing manager is not an error: init() still reports success, with the console names
        // defined and no template class registered.
        if (world::objectTemplateManager == nullptr)
            return true;
        using namespace world;
        // BundleTemplate is registered here as well, although it is not in the class list of the
        // module's base.
        registerTemplateClass<BundleTemplate>();
        registerTemplateClass<EngineTemplate>();
        registerTemplateClass<FloatingBundleTemplate>();
        registerTemplateClass<SpringTemplate>();
        registerTemplateClass<WingTemplate>();
        registerTemplateClass<LandingGearTemplate>();
        return true;
    }
};

} // namespace

IModule* createModule_Engine_WorldObjTemplVehicle() { return new WorldObjTemplVehicleModule(); }

} // namespace tovi::kov2
