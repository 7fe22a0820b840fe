#include "TWMenu/MenuComponents.h"

#include "TWMenu/CreateGameMenu.h"
#include "TWMenu/JoinMenus.h"
#include "TWMenu/LoadMenu.h"

namespace tovi::tw {

namespace {
namespace menuComponentsLocal {

MenuComponents* g_menuComponents = nullptr;
InGameComponents* g_inGameComponents = nullptr;

void setAll(const std::vector<MenuComponent*>& components, lumo::System* system)
{
    for (MenuComponent* component : components)
        component->setSystem(system);
}

void registerAllData(const std::vector<MenuComponent*>& components)
{
    for (MenuComponent* component : components)
        component->registerData();
}

void registerAllActions(const std::vector<MenuComponent*>& components)
{
    for (MenuComponent* component : components)
        component->registerActions();
}

} // namespace menuComponentsLocal
} // namespace

using namespace menuComponentsLocal;

MenuComponents::MenuComponents()
{
    g_menuComponents = this;
    auto add = [this](MenuComponent* component) {
        m_components.emplace_back(component);
        m_order.push_back(component);
        return component;
    };
    auto* info = static_cast<ServerInfo*>(add(new ServerInfo));
    m_lanMenu = static_cast<LanMenu*>(add(new LanMenu(info)));
    m_internetMenu = static_cast<InternetMenu*>(add(new InternetMenu(info)));
    m_serverInfo = info;
    m_createGame = static_cast<CreateGameMenu*>(add(new CreateGameMenu));
    m_loadMenu = static_cast<LoadMenu*>(add(new LoadMenu));
}

MenuComponents::~MenuComponents()
{
    // Member order, one at a time, so that a later one's destructor still
    // finds the earlier ones gone as it always did.
    for (auto& component : m_components)
        component.reset();
    if (g_menuComponents == this)
        g_menuComponents = nullptr;
}

MenuComponents* MenuComponents::instance() { return g_menuComponents; }

void MenuComponents::setSystem(lumo::System* system)
{
    m_system = system;
    setAll(m_order, system);
}

bool MenuComponents::registerData()
{
    registerAllData(m_order);
    return true;
}

bool MenuComponents::registerActions()
{
    registerAllActions(m_order);
    return true;
}

// The server details component comes with the join menus.
void MenuComponents::linkComponents() {}

// The sound and video options' updates come with those pages.
void MenuComponents::update(float dt)
{
    m_lanMenu->update(dt);
    m_internetMenu->update(dt);
}

InGameComponents::InGameComponents() { g_inGameComponents = this; }

InGameComponents::~InGameComponents()
{
    for (auto& component : m_components)
        component.reset();
    if (g_inGameComponents == this)
        g_inGameComponents = nullptr;
}

InGameComponents* InGameComponents::instance() { return g_inGameComponents; }

void InGameComponents::setSystem(lumo::System* system)
{
    m_system = system;
    setAll(m_order, system);
}

bool InGameComponents::registerData()
{
    registerAllData(m_order);
    return true;
}

bool InGameComponents::registerActions()
{
    registerAllActions(m_order);
    return true;
}

void InGameComponents::update(float) {}

} // namespace tovi::tw
