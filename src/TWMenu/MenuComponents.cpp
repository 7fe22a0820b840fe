#include "TWMenu/MenuComponents.h"

#include "Engine/Io/Console.h"
#include "TWMenu/BuddyList.h"
#include "TWMenu/CreateGameMenu.h"
#include "TWMenu/CustomGamesMenu.h"
#include "TWMenu/HudChat.h"
#include "TWMenu/HudElementData.h"
#include "TWMenu/HudScoreData.h"
#include "TWMenu/HudMessages.h"
#include "TWMenu/JoinMenus.h"
#include "TWMenu/LoadMenu.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuGame.h"
#include "TWMenu/SpawnInterface.h"
#include "TWMenu/Debriefing.h"
#include "TWMenu/InGameMap.h"
#include "TWMenu/LevelManager.h"
#include "TWMenu/TWMenu.h"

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

void printToConsole(const std::string& line) { kov2::io::mainConsole->print(line); }

template <class C, class... Args>
C* addTo(std::vector<std::unique_ptr<MenuComponent>>& components, std::vector<MenuComponent*>& order, Args&&... args)
{
    auto component = std::make_unique<C>(std::forward<Args>(args)...);
    C* made = component.get();
    order.push_back(made);
    components.push_back(std::move(component));
    return made;
}

} // namespace menuComponentsLocal
} // namespace

using namespace menuComponentsLocal;

template <class C, class... Args>
C* MenuComponents::add(Args&&... args)
{
    return addTo<C>(m_components, m_order, std::forward<Args>(args)...);
}

template <class C, class... Args>
C* InGameComponents::add(Args&&... args)
{
    return addTo<C>(m_components, m_order, std::forward<Args>(args)...);
}

// The profile, options, controls, create-game, server and single-player
// components come before the custom games and after them the filter and
// the load menu, as they are built.
MenuComponents::MenuComponents()
{
    g_menuComponents = this;
    m_createGame = add<CreateGameMenu>();
    m_serverInfo = add<ServerInfo>();
    m_lanMenu = add<LanMenu>(m_serverInfo);
    m_internetMenu = add<InternetMenu>(m_serverInfo);
    m_customGames = add<CustomGamesMenu>();
    m_loadMenu = add<LoadMenu>();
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

InGameComponents::InGameComponents(IMenuApplication* application)
    : m_noApplication(application == nullptr ? std::make_unique<IMenuApplication>() : nullptr),
      m_app(application != nullptr ? *application : *m_noApplication)
{
    g_inGameComponents = this;
    m_hudMessages = add<HudMessages>();
    m_hudMessages->setConsole(&printToConsole);
    m_hudMessages->setPlayerName([this](int id, std::string& name) { return m_app.getPlayerName(id, name); });
    m_hudMessages->setBuddyTest([this](int id) { return buddyList().isBuddy(id); });
    m_hudChat = add<HudChat>(m_app, *m_hudMessages);
    // HUD (element data, score, game-play messages, tool tips): the elements
    // live in one set that shares its crosshair, ammunition and overheat.
    m_hudElements = std::make_unique<HudElementSet>();
    for (HudElement* element : m_hudElements->all())
        m_order.push_back(element);
    m_score = add<Score>();
    m_gamePlay = add<GamePlay>();
    m_gamePlay->setWriter([this](const std::u16string& text, int type) { m_hudMessages->gameInfoMessage(text, type); });
    m_toolTip = add<ToolTipDisplay>();
    m_score->setToolTipRequest([this] { m_toolTip->request({29, "TOOLTIP_TICKETLOW", 2, false, false, 15.0f, 0}); });
    addSpawnComponents();
}

void InGameComponents::setScopeIndex(int index) { m_hudElements->crossHair.m_scopeIndex = index; }
int InGameComponents::getScopeIndex() const { return m_hudElements->crossHair.m_scopeIndex; }

BuddyList& InGameComponents::buddyList()
{
    if (!m_buddyList) {
        BuddyList::Players players;
        players.nameOf = [this](int id, std::string& name) { return m_app.getPlayerName(id, name); };
        players.idOf = [this](const std::string& name, int& id) { return m_app.findPlayer(name, id); };
        players.isAi = [this](int id) { return m_app.isAiPlayer(id); };
        m_buddyList = std::make_unique<BuddyList>(std::move(players), &printToConsole);
        std::string text;
        if (m_app.readProfileFile(BuddyList::c_fileName, text))
            m_buddyList->load(text);
        m_buddyList->setSaver([this](const std::string& fileText) { m_app.writeProfileFile(BuddyList::c_fileName, fileText); });
    }
    return *m_buddyList;
}

// ---- Spawn screen, debriefing and map ----
void InGameComponents::addSpawnComponents()
{
    m_game = m_app.getMenuGame();
    if (m_game == nullptr) {
        m_noGame = std::make_unique<IMenuGame>();
        m_game = m_noGame.get();
    }
    auto startingGame = [] { return TWMenu::instance() != nullptr ? TWMenu::instance()->getStartingGame() : -1; };
    SpawnHooks hooks;
    hooks.playSound = [](int n) {
        if (TWMenu* menu = TWMenu::instance())
            menu->sounds().playMenuSound(n);
    };
    hooks.startingGame = startingGame;
    hooks.setIngameChat = [](bool on) {
        if (TWMenu* menu = TWMenu::instance())
            menu->setDataText("Chat/ShowIngameChat", on ? "1" : "0");
    };
    hooks.hostInGameState = [] {
        const int state = TWMenu::instance() != nullptr ? TWMenu::instance()->getRequestedMenuState() : 0;
        return state == 1 || state == 3;
    };
    hooks.mapVisibility = [this] { return mapNode().getVisibility(); };
    hooks.mapSelectedGroup = [this] { return mapNode().getSelectedSpawnGroup(); };
    hooks.clearMapSelection = [this] { mapNode().clearSelectedSpawnGroup(); };
    hooks.confirmSpawn = [this] { mapNode().applySpawnSelection(); };
    m_spawnInterface = add<SpawnInterface>(*m_game, std::move(hooks));

    MapNodeHooks map;
    map.selectedKit = [this] { return m_spawnInterface->kits().m_selectedKit; };
    map.setSpawnSelection = [this](int group) { m_spawnInterface->setSelectedSpawnGroup(group); };
    map.applySpawnSelection = [this](int group) { m_spawnInterface->applySelection(group); };
    map.isBuddy = [this](int id) { return buddyList().isBuddy(id); };
    m_map = add<InGameMap>(*m_game, std::move(map));

    DebriefingHooks debriefing;
    debriefing.startingGame = startingGame;
    debriefing.currentLevel = []() -> const MenuLevelRecord* {
        return LevelManager::instance() != nullptr ? LevelManager::instance()->getCurrentLevel() : nullptr;
    };
    debriefing.playMusic = [](int kind) {
        if (TWMenu* menu = TWMenu::instance())
            menu->sounds().playMusic(kind);
    };
    debriefing.setMenuContext = [](int context) {
        if (TWMenu* menu = TWMenu::instance())
            menu->setRequestedMenuState(context);
    };
    debriefing.refreshHud = [] {
        if (TWMenu* menu = TWMenu::instance())
            menu->sounds().updateMusicVolume();
    };
    m_debriefing = add<Debriefing>(*m_game, *m_spawnInterface, std::move(debriefing));
}

MenuMapNode& InGameComponents::mapNode() const { return m_map->node(); }

InGameComponents::~InGameComponents()
{
    for (auto& component : m_components)
        component.reset();
    m_hudElements.reset();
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

void InGameComponents::update(float dt)
{
    m_hudMessages->update(dt);
    m_toolTip->advance(dt);
    m_spawnInterface->update(dt);   // spawn screen
}

} // namespace tovi::tw
