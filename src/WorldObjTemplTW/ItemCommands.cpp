// The item and kit templates' "ObjectTemplate" commands, in registration
// order: the item commands (any template answering the item class, so kits
// and flags too), then the kit commands.
#include "Engine/Core/ConsoleBinding.h"
#include "WorldObjTemplTW/GameObjectConsole.h"
#include "WorldObjTemplTW/TemplateBindings.h"
#include "TWGame/GameEnums.h"
#include "WorldObjTemplTW/Kit.h"

namespace tovi::kov2 {

ConsoleMethodList& itemTemplateCommands()
{
    // A function-local static is built on the first call, so the list exists before any command
    // object that registers through it, whatever the order in which source files are initialised.
    static ConsoleMethodList list;
    return list;
}

namespace {
namespace itemCommandsLocal {

using world::ItemTemplate;
using world::KitTemplate;

// All five helpers name the same list function, so item and kit commands share one list.
constexpr TemplateField<ItemTemplate, itemTemplateCommands> itemField{};
constexpr TemplateProperty<ItemTemplate, itemTemplateCommands> itemProperty{};
constexpr TemplateField<KitTemplate, itemTemplateCommands> kitField{};
constexpr TemplateCommand<KitTemplate, itemTemplateCommands> kitCommand{};
constexpr TemplateProperty<KitTemplate, itemTemplateCommands> kitProperty{};

// Must stay above the commands: namespace-scope objects in one file are initialised from top to
// bottom, which also fixes the registration order.
ConsoleObjectScope s_templateScope("ObjectTemplate", c_fullAccess);

// ---- items ----
auto s_itemType = itemProperty("itemType", [](ItemTemplate& t) { return t.getItemType(); },
    [](ItemTemplate& t, int type) { t.setItemType(type); });
// Kit templates start at 0, so a kit turns only when a script sets this.
auto s_yawSpeed = itemField("yawSpeed", &ItemTemplate::m_yawSpeed);
// Read when an item is built; existing items keep their team.
auto s_team = itemProperty("team", [](ItemTemplate& t) { return t.getTeam(); },
    [](ItemTemplate& t, int team) { t.setTeam(team); });
// Read at each team change, so it also affects existing items.
auto s_teamChange = itemProperty("teamChange", [](ItemTemplate& t) { return t.getTeamChange(); },
    [](ItemTemplate& t, bool on) { t.setTeamChange(on); });

// ---- kits ----
auto s_timeToLiveAftherDeath = kitField("timeToLiveAftherDeath", &KitTemplate::m_timeToLiveAftherDeath);
auto s_type = kitProperty("type", [](KitTemplate& t) { return tw::KitType(t.m_type); },
    [](KitTemplate& t, tw::KitType type) { t.m_type = type; });
// Writes m_kitTeam only; the team a new kit object starts with comes from "team".
auto s_kitTeam = kitField("kitTeam", &KitTemplate::m_kitTeam);
auto s_healthBarIcon = kitField("healthBarIcon", &KitTemplate::m_healthBarIcon);
auto s_healthBarFullIcon = kitField("healthBarFullIcon", &KitTemplate::m_healthBarFullIcon);
// Each call appends, so icons keep script order and repeats are kept.
auto s_addWeaponIcon =
    kitCommand("addWeaponIcon", [](KitTemplate& t, const std::string& icon) { t.m_weaponIcons.push_back(icon); });
auto s_setKitIcon = kitCommand("setKitIcon", &KitTemplate::setKitIcon);
auto s_setKitName = kitCommand("setKitName", &KitTemplate::setKitName);
auto s_setKitActiveName = kitCommand("setKitActiveName", &KitTemplate::setKitActiveName);

} // namespace itemCommandsLocal
} // namespace

} // namespace tovi::kov2
