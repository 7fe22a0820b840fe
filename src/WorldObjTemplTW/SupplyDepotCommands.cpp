// The supply depot template's "ObjectTemplate" properties, in registration order.
#include "Engine/Core/ConsoleBinding.h"
#include "WorldObjTemplTW/GameObjectConsole.h"
#include "WorldObjTemplTW/TemplateBindings.h"
#include "WorldObjTemplTW/SupplyDepot.h"

namespace tovi::kov2 {

// Ties console names to members of SupplyDepotTemplate through objects that are constructed during
// static initialization. The list is a function-local static, so it exists from the first call on,
// whichever initializer asks first.
ConsoleMethodList& supplyDepotTemplateCommands()
{
    static ConsoleMethodList list;
    return list;
}

namespace {
namespace supplyDepotCommandsLocal {

using world::SupplyDepotTemplate;

constexpr TemplateField<SupplyDepotTemplate, supplyDepotTemplateCommands> field{};
constexpr TemplateCommand<SupplyDepotTemplate, supplyDepotTemplateCommands> command{};

// Objects at namespace scope in one file are initialized from top to bottom: the scope must stay
// above the entries, and moving an entry changes the registration order.
ConsoleObjectScope s_templateScope("ObjectTemplate", c_fullAccess);
auto s_radius = field("radius", &SupplyDepotTemplate::m_radius);
auto s_team = field("team", &SupplyDepotTemplate::m_team);
auto s_addAmmoType = command("addAmmoType", &SupplyDepotTemplate::addAmmoType);
auto s_addVehicleType = command("addVehicleType", &SupplyDepotTemplate::addVehicleType);
auto s_setHealth = command("setHealth", &SupplyDepotTemplate::setHealth);
auto s_workOnVehicles = field("workOnVehicles", &SupplyDepotTemplate::m_workOnVehicles);
auto s_workOnSoldiers = field("workOnSoldiers", &SupplyDepotTemplate::m_workOnSoldiers);

} // namespace supplyDepotCommandsLocal
} // namespace

} // namespace tovi::kov2
