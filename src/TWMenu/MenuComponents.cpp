#include "TWMenu/MenuComponents.h"

#include <string>
#include <vector>

#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "TWMenu/BuddyList.h"
#include "TWMenu/CreateGameMenu.h"
#include "TWMenu/CustomGamesMenu.h"
#include "TWMenu/Filter.h"
#include "TWMenu/HudChat.h"
#include "TWMenu/HudElementData.h"
#include "TWMenu/HudScoreData.h"
#include "TWMenu/HudMessages.h"
#include "TWMenu/JoinMenus.h"
#include "TWMenu/LoadMenu.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuGame.h"
#include "TWMenu/MenuHost.h"
#include "TWMenu/MenuSounds.h"
#include "TWMenu/SpawnInterface.h"
#include "TWMenu/Debriefing.h"
#include "TWMenu/InGameMap.h"
#include "TWMenu/LevelManager.h"
// Single-player screens.
#include "TWMenu/SingleplayerMenu.h"
// In-game panels.
#include "TWMenu/BriefingMenu.h"
#include "TWMenu/CameraSelection.h"
#include "TWMenu/MapVote.h"
#include "TWMenu/PanelGame.h"
#include "TWMenu/PanelSwitches.h"
#include "TWMenu/Radio.h"
#include "TWMenu/Scoreboard.h"
#include "TWMenu/VoteFeedback.h"
// Options, profiles and controls.
#include "TWMenu/ControlsMenu.h"
#include "TWMenu/OptionsPages.h"
#include "TWMenu/ProfileMenu.h"

namespace tovi::tw {

namespace {
namespace menuComponentsLocal {

void printToConsole(const std::string& line) { kov2::io::mainConsole->print(line); }

} // namespace menuComponentsLocal
} // namespace

using namespace menuComponentsLocal;

template <class C, class... Args>
C* ComponentHolder::add(Args&&... args)
{
    auto component = std::make_unique<C>(std::forward<Args>(args)...);
    C* made = component.get();
    m_order.push_back(made);
    m_components.push_back(std::move(component));
    return made;
}

void ComponentHolder::attach(lumo::System* system, MenuHost* menu)
{
    MenuComponent::attach(system, menu);
    for (MenuComponent* component : m_order)
        component->attach(system, menu);
}

bool ComponentHolder::registerData()
{
    for (MenuComponent* component : m_order)
        component->registerData();
    return true;
}

bool ComponentHolder::registerActions()
{
    for (MenuComponent* component : m_order)
        component->registerActions();
    return true;
}

// The profile, options, controls, create-game, server and single-player
// components come before the custom games and after them the filter and
// the load menu, as they are built.
MenuComponents::MenuComponents(InGameComponents* inGame)
{
    // Options, profiles and controls.
    m_profile = add<Profile>();
    m_generalOptions = add<GeneralOptions>();
    m_videoOptions = add<VideoOptions>();
    m_soundOptions = add<SoundOptions>();
    m_controls = add<Controls>();
    m_createGame = add<CreateGameMenu>();
    m_serverInfo = add<ServerInfo>();
    m_lanMenu = add<LanMenu>(m_serverInfo);
    m_internetMenu = add<InternetMenu>(m_serverInfo);
    // Single-player screens.
    m_singlePlayer = add<SingleplayerMenu>();
    m_customGames = add<CustomGamesMenu>();
    // Join screens: the internet screen's filter fields.
    m_filter = add<Filter>(m_serverInfo, m_internetMenu);
    m_internetMenu->setFilterHooks([this] { m_filter->loadFilter(); }, [this] { m_filter->saveFilter(); });
    m_internetMenu->setFilterEnterHooks([this] { return m_filter->isEditing(); }, [this] { m_filter->applyFilter(); });
    m_loadMenu = add<LoadMenu>();
    m_loadMenu->setInternetJoin([this] { return m_serverInfo->currentJoinScreen == ServerInfo::JSInternet; });
    m_profile->setLinks({m_generalOptions, m_soundOptions, m_videoOptions, m_singlePlayer, m_internetMenu,
                         [this](bool atStart) { reloadProfileOptions(atStart); }});
    if (inGame != nullptr)
        linkInGame(*inGame);
}

// The in-game parts the front end's pages call, and the front end's parts
// the in-game screens ask.
void MenuComponents::linkInGame(InGameComponents& inGame)
{
    // The chat settings live in the general options' file: a change while a game runs saves it.
    inGame.hudMessages().setOptionsSaver([this] {
        if (m_menu != nullptr && m_menu->application().hasGame())
            m_generalOptions->saveSettings();
    });
    m_generalOptions->setHudMessages(&inGame.hudMessages());
    m_singlePlayer->setInGame({&inGame.briefing(), &inGame.spawnInterface(), &inGame.hudMessages(), &inGame.debriefing()});
    inGame.briefing().setSkirmishLives([this] { return m_singlePlayer->choices().skirmish.lives; });
    inGame.debriefing().setCampaignHooks(
        [this] {
            const std::vector<std::string>& maps = m_singlePlayer->campaignMaps();
            return m_menu != nullptr && !maps.empty() && kov2::equalsNoCase(maps.back(), m_menu->application().getLevelName());
        },
        [this](int code) { m_singlePlayer->campaignVictory = code; });
}

MenuComponents::~MenuComponents()
{
    // Member order, one at a time, so that a later one's destructor still
    // finds the earlier ones gone as it always did.
    for (auto& component : m_components)
        component.reset();
}

// The server details component comes with the join menus.
void MenuComponents::linkComponents() {}

// The sound and video options' updates come with those pages.
void MenuComponents::update(float dt)
{
    m_lanMenu->update(dt);
    m_internetMenu->update(dt);
    // Options, profiles and controls.
    m_videoOptions->update();
    m_soundOptions->update();
    // Single-player screens.
    m_singlePlayer->updateOverallDifficulties();
}

// Options, profiles and controls.
void MenuComponents::reloadProfileOptions(bool atStart)
{
    if (!atStart)
        m_profile->rememberApplied();
    m_generalOptions->loadGeneralOptions();
    m_soundOptions->loadSoundOptions();
    m_soundOptions->applySoundOptions();
    m_videoOptions->loadVideoOptions();
    if (atStart)
        m_videoOptions->applyAndMark();
    else
        m_videoOptions->applyVideoOptions();
    if (atStart)
        m_controls->loadTabs();
    else
        m_controls->loadAllControls();
    m_controls->refreshTabSensitivities();
}

InGameComponents::InGameComponents(IMenuApplication* application)
    : m_noApplication(application == nullptr ? std::make_unique<NoMenuApplication>() : nullptr),
      m_app(application != nullptr ? *application : *m_noApplication),
      m_noPanelGame(m_app.panelGame() == nullptr ? std::make_unique<NoPanelGame>() : nullptr),
      m_panelGame(m_app.panelGame() != nullptr ? *m_app.panelGame() : *m_noPanelGame)
{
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
    // In-game panels: the radio and the briefing, then the feedback, to
    // which the two panels hand their votes.
    m_radio = add<Radio>(m_panelGame, m_hudMessages);
    m_briefing = add<BriefingMenu>(&m_panelGame);
    m_briefing->setCloser([this] { closeBriefing(); });
    m_voteFeedback = add<VoteFeedback>(m_panelGame);
    m_scoreboard = add<Scoreboard>(m_panelGame, *m_voteFeedback, [this] { return &buddyList(); });
    m_mapVote = add<MapVoteInterface>(m_panelGame, *m_voteFeedback);
    m_switches = std::make_unique<PanelSwitches>(m_panelStates, *m_scoreboard, *m_mapVote,
                                                 [this] { return m_panelGame.isSinglePlayerGame(); });
    m_cameras = std::make_unique<CameraSelection>(m_panelGame, [this](const std::u16string& text, int seconds) {
        if (m_cameraTimerText)
            m_cameraTimerText(text, seconds);
    });
    addSpawnComponents();
}

// In-game panels.
void InGameComponents::setSpawnScreen(ISpawnScreen* spawn)
{
    m_spawnScreen = spawn;
    m_switches->setSpawnScreen(spawn);
}

// The briefing closes into the game: the host in game, the loading menu
// done, the spawn screen open.
void InGameComponents::closeBriefing()
{
    if (m_menu != nullptr) {
        m_menu->setRequestedMenuState(1);
        if (LoadMenu* load = m_menu->loadMenu())
            load->loadState = 3;
    }
    if (m_spawnScreen != nullptr)
        m_spawnScreen->showSpawnScreen(true);
    // The round's first opening of the spawn screen was this one.
    m_spawnOpenedThisRound = true;
}
void InGameComponents::showScoreboard(int source, int mode) { m_switches->showScoreboard(source, mode); }
void InGameComponents::showMapVote(int source, int mode) { m_switches->showMapVote(source, mode); }
void InGameComponents::paintPanels()
{
    if (m_scoreboard->isShown())
        m_scoreboard->paint();
    if (m_mapVote->active)
        m_mapVote->paint();
}

bool InGameComponents::isScoreboardShown() const { return m_scoreboard->isShown(); }
bool InGameComponents::isMapVoteShown() const { return m_mapVote->active; }
bool InGameComponents::isScoreboardShownByKey() const { return m_scoreboard->isShown() && !m_scoreboard->forced; }
bool InGameComponents::isMapVoteShownByKey() const { return m_mapVote->active && !m_mapVote->forced; }

void InGameComponents::handleVote(const PanelVoteRecord& vote, const std::vector<int>& counts)
{
    if (vote.type != 0)
        m_scoreboard->handleKickVote(vote);
    else
        m_mapVote->handleMapVote(vote, counts);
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
// What the panel switches open and close.
class InGameComponents::SpawnScreenLink : public ISpawnScreen {
public:
    explicit SpawnScreenLink(SpawnInterface& spawn) : m_spawn(spawn) {}
    bool isSpawnScreenOpen() const override { return m_spawn.isShown(); }
    void showSpawnScreen(bool show) override { m_spawn.show(show); }

private:
    SpawnInterface& m_spawn;
};

void InGameComponents::addSpawnComponents()
{
    m_game = m_app.getMenuGame();
    if (m_game == nullptr) {
        m_noGame = std::make_unique<NoMenuGame>();
        m_game = m_noGame.get();
    }
    auto startingGame = [this] { return m_menu != nullptr ? m_menu->getStartingGame() : -1; };
    SpawnHooks hooks;
    hooks.playSound = [this](int n) {
        if (m_menu != nullptr)
            m_menu->sounds().playMenuSound(n);
    };
    hooks.startingGame = startingGame;
    hooks.setIngameChat = [this](bool on) {
        if (m_menu != nullptr)
            m_menu->setDataText("Chat/ShowIngameChat", on ? "1" : "0");
    };
    hooks.hostInGameState = [this] {
        const int state = m_menu != nullptr ? m_menu->getRequestedMenuState() : 0;
        return state == 1 || state == 3;
    };
    hooks.mapVisibility = [this] { return mapNode().getVisibility(); };
    hooks.mapSelectedGroup = [this] { return mapNode().getSelectedSpawnGroup(); };
    hooks.clearMapSelection = [this] { mapNode().clearSelectedSpawnGroup(); };
    hooks.confirmSpawn = [this] { mapNode().applySpawnSelection(); };
    // The panels: the scoreboard forced open from the screen (game logic, mode 1), the
    // map vote over a forced scoreboard (mode 2) or as by its key (mode 3).
    hooks.scoreboardOpenByKey = [this] { return isScoreboardShownByKey(); };
    hooks.mapVoteOpenByKey = [this] { return isMapVoteShownByKey(); };
    hooks.openScoreboard = [this] {
        showScoreboard(0, 1);
        return true;
    };
    hooks.openMapVote = [this] {
        if (isScoreboardShown() && !isScoreboardShownByKey()) {
            showScoreboard(0, 0);
            showMapVote(0, 2);
        } else {
            showMapVote(1, 3);
        }
        return true;
    };
    m_spawnInterface = add<SpawnInterface>(*m_game, std::move(hooks));
    m_spawnLink = std::make_unique<SpawnScreenLink>(*m_spawnInterface);
    setSpawnScreen(m_spawnLink.get());

    MapNodeHooks map;
    map.selectedKit = [this] { return m_spawnInterface->kits().m_selectedKit; };
    map.setSpawnSelection = [this](int group) { m_spawnInterface->setSelectedSpawnGroup(group); };
    map.applySpawnSelection = [this](int group) { m_spawnInterface->applySelection(group); };
    map.isBuddy = [this](int id) { return buddyList().isBuddy(id); };
    // HUD: the map's tool tips, indicators and calls.
    map.tooltipsOn = [this] { return m_toolTip != nullptr && m_toolTip->tips().isEnabled(); };
    map.showTooltip = [this](int id, const char* key, float seconds) {
        m_toolTip->request({id, key, 2, false, false, seconds, 0});
    };
    map.hideTooltip = [this](int id) { m_toolTip->close(id); };
    map.nearFlag = [this](bool near) {
        if (m_score != nullptr)
            m_score->m_showFlagIcon = near;
    };
    map.depotIndicators = [this](bool repair, bool reload, bool heal) {
        if (m_score != nullptr)
            m_score->m_showRepairIcon = repair, m_score->m_showReloadIcon = reload, m_score->m_showHealIcon = heal;
    };
    map.callsShown = [this](bool medic, bool repair) {
        if (m_score != nullptr) {
            m_score->setMedicNeeded(medic);
            m_score->setEngineerNeeded(repair);
        }
    };
    map.showMessage = [this](const std::u16string& text, int team) { m_hudMessages->gameInfoMessage(text, team); };
    map.artilleryIndicator = [this](bool on) {
        if (m_score != nullptr)
            m_score->m_artilleryFlag = on;
    };
    map.setArtilleryCountdown = [this](int seconds) {
        if (m_score != nullptr)
            m_score->m_artilleryCountdown = seconds;
    };
    // The host's desertion warning; none without a host.
    map.setDesertionSeconds = [this](int seconds) {
        if (m_menu != nullptr)
            m_menu->setDesertionSeconds(seconds);
    };
    map.desertionScreenArmed = [this] { return m_menu != nullptr && m_menu->desertionScreenFlag(); };
    map.armDesertionScreen = [this](bool on) {
        if (m_menu != nullptr)
            m_menu->desertionScreenFlag() = on;
    };
    map.openDesertionScreen = [this] {
        if (m_menu != nullptr)
            m_menu->openDesertionScreen();
    };
    map.setDesertionMessage = [this](const std::u16string& text, int seconds) {
        if (m_menu != nullptr)
            m_menu->setDesertionMessage(text, seconds);
    };
    m_map = add<InGameMap>(*m_game, std::move(map));

    DebriefingHooks debriefing;
    debriefing.startingGame = startingGame;
    debriefing.currentLevel = [this]() -> const MenuLevelRecord* {
        LevelManager* levels = m_menu != nullptr ? m_menu->levels() : nullptr;
        return levels != nullptr ? levels->getCurrentLevel() : nullptr;
    };
    debriefing.playMusic = [this](int kind) {
        if (m_menu != nullptr)
            m_menu->sounds().playMusic(kind);
    };
    debriefing.setMenuContext = [this](int context) {
        if (m_menu != nullptr)
            m_menu->setRequestedMenuState(context);
    };
    debriefing.refreshHud = [this] {
        if (m_menu != nullptr)
            m_menu->sounds().updateMusicVolume();
    };
    // The round's end closes the panels a player latched open,
    // so the debriefing shows; its end-of-round scoreboard comes forced.
    debriefing.hideDisplays = [this] {
        showScoreboard(0, 0);
        showMapVote(0, 0);
        // The HUD feeds the map no more while the round is over: the spawn
        // screen's map stops taking clicks now, or it takes the result's.
        m_map->node().setInteractive(false);
        if (m_score != nullptr)
            m_score->m_mapVisible = false;
    };
    debriefing.showScoreboard = [this] { forceScoreboard(4); };
    m_debriefing = add<Debriefing>(*m_game, *m_spawnInterface, std::move(debriefing));
}

MenuMapNode& InGameComponents::mapNode() const { return m_map->node(); }

InGameComponents::~InGameComponents()
{
    for (auto& component : m_components)
        component.reset();
    m_hudElements.reset();
}

void InGameComponents::update(float dt)
{
    m_hudMessages->update(dt);
    m_toolTip->advance(dt);
    m_spawnInterface->update(dt);   // spawn screen
}

} // namespace tovi::tw
