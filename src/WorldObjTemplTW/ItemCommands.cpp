// The item and kit templates' "ObjectTemplate" commands, in registration
// order: the item commands (any template answering the item class, so kits
// and flags too), then the kit commands.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/World/WorldLookup.h"
#include "WorldObjTemplTW/GameObjectConsole.h"
#include "WorldObjTemplTW/Item.h"

namespace tovi::kov2 {

ConsoleMethodList& itemTemplateCommands()
{
    static ConsoleMethodList list;
    return list;
}

namespace {

using world::ItemTemplate;

ItemTemplate* activeItemTemplate()
{
    return dynamic_cast<ItemTemplate*>(world::getActiveTemplate(ItemTemplate::c_classId));
}

ConsoleMethodList& templates() { return itemTemplateCommands(); }

ConsoleObjectScope s_templateScope("ObjectTemplate", c_fullAccess);

// ---- items ----
auto s_itemType = consoleInstanceProperty(
    templates(), "itemType", &activeItemTemplate, [](ItemTemplate& t) { return t.getItemType(); },
    [](ItemTemplate& t, int type) { t.setItemType(type); });
auto s_yawSpeed = consoleInstanceVariable(templates(), "yawSpeed", &activeItemTemplate, &ItemTemplate::m_yawSpeed);
auto s_team = consoleInstanceProperty(
    templates(), "team", &activeItemTemplate, [](ItemTemplate& t) { return t.getTeam(); },
    [](ItemTemplate& t, int team) { t.setTeam(team); });
auto s_teamChange = consoleInstanceProperty(
    templates(), "teamChange", &activeItemTemplate, [](ItemTemplate& t) { return t.getTeamChange(); },
    [](ItemTemplate& t, bool on) { t.setTeamChange(on); });

} // namespace

} // namespace tovi::kov2
