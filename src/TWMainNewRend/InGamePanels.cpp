// The in-game panels of a windowed client: what the scoreboard, the map
// vote, the vote feedback and the radio ask of the running game, their keys
// and their part of the frame.
#include <map>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/Io/System.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/Game.h"
#include "TWGame/TWPlayer.h"
#include "TWMainNewRend/InGamePanels.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/ClientShell.h"
#include "TWMainNewRend/Setup.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/BriefingMenu.h"
#include "TWMenu/Debriefing.h"
#include "TWMenu/LevelManager.h"
#include "TWMenu/LoadMenu.h"
#include "TWMenu/MenuBinding.h"
#include "TWMenu/PanelGame.h"
#include "TWMenu/Radio.h"
#include "TWMenu/TWMenu.h"
#include "TWMenu/VoteFeedback.h"
#include "TWMultiPlayer/ClientViews.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerAdministration.h"
#include "TWMultiPlayer/ServerChat.h"
#include "WorldObjTemplTW/Projectile.h"

namespace tovi::tw {

using namespace kov2;

// The running game as the panels see it, and the panels' frame state.
class PanelGameView final : public IPanelGame {
public:
    // The game announces the local player's placed camera through the menu host.
    explicit PanelGameView(Setup& setup) : m_setup(setup)
    {
        setArtilleryCallHandler([] {
            if (TWMenu* menu = MenuBinding::boundMenu())
                menu->playerCalledForArtillery();
        });
    }
    ~PanelGameView() override { setArtilleryCallHandler(nullptr); }
    PanelGameView(const PanelGameView&) = delete;
    PanelGameView& operator=(const PanelGameView&) = delete;

    bool hasScores() override { return world::playerManager != nullptr && world::getCurrentGame() != nullptr; }
    std::vector<PanelPlayer> rankedPlayers() override
    {
        std::vector<PanelPlayer> out;
        if (world::playerManager == nullptr)
            return out;
        for (world::IPlayer* player : world::playerManager->getRankedPlayers())
            if (player != nullptr)
                out.push_back(describe(*player));
        return out;
    }
    bool findPanelPlayer(int id, PanelPlayer& out) override
    {
        world::IPlayer* player = world::playerManager != nullptr ? world::playerManager->getPlayerById(id) : nullptr;
        if (player == nullptr)
            return false;
        out = describe(*player);
        return true;
    }
    // The team's players and the sums of their scores, kills and deaths.
    PanelTeamRecord teamRecord(int team) override
    {
        PanelTeamRecord record;
        for (const PanelPlayer& player : rankedPlayers())
            if (player.team == team) {
                ++record.players;
                record.score += player.score, record.kills += player.kills, record.deaths += player.deaths;
            }
        return record;
    }
    bool localPlayer(int& id, int& team) override
    {
        world::IPlayer* local = world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr;
        TWPlayer* player = TWPlayer::from(local);
        if (player == nullptr)
            return false;
        id = local->getId();
        team = player->getTeam();
        return true;
    }
    std::vector<PanelCamera> cameras() override
    {
        std::vector<PanelCamera> out;
        auto* game = dynamic_cast<Game*>(world::getCurrentGame());
        if (game == nullptr)
            return out;
        for (world::IObject* camera : game->getCameras())
            if (auto* placed = dynamic_cast<world::Projectile*>(camera))
                out.push_back({int(camera->getId()), placed->getShooterTeam(), placed->getOwnerPlayer(),
                               placed->getTimeLeft()});
        return out;
    }
    // Only a controlled object with a camera of its own can be steered to a placed camera.
    bool setCameraTarget(int cameraId) override
    {
        auto* game = dynamic_cast<Game*>(world::getCurrentGame());
        world::IPlayer* local = world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr;
        world::IObject* controlled = local != nullptr ? local->getVehicle() : nullptr;
        auto* control = static_cast<world::IPlayerControlObject*>(
            controlled != nullptr ? world::findPlayerControlObject(controlled) : nullptr);
        if (game == nullptr || control == nullptr || control->getCurrentCamera() == nullptr)
            return false;
        game->setCameraTarget(cameraId);
        return true;
    }
    bool isLocalPlayerAlive() override
    {
        TWPlayer* player = TWPlayer::from(world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr);
        return player != nullptr && player->isAlive();
    }
    bool isSinglePlayerGame() override
    {
        TWMenu* menu = m_setup.clientShell().getMenuHost();
        const int kind = menu != nullptr ? menu->getStartingGame() : SGNone;
        return kind == SGSkirmish || kind == SGCampaign || kind == SGCampaign2;
    }
    bool voteKick(int id) override { return vote(&ServerAdministration::voteKickPlayer, &ClientRequests::voteKickPlayer, id); }
    bool voteKickTeam(int id) override
    {
        return vote(&ServerAdministration::voteKickTeamPlayer, &ClientRequests::voteKickTeamPlayer, id);
    }
    bool voteMap(int index) override { return vote(&ServerAdministration::voteMap, &ClientRequests::voteMap, index); }
    std::vector<PanelMapEntry> mapList() override
    {
        std::vector<PanelMapEntry> out;
        // A client keeps the names the server sent; the mod is the one it runs.
        if (auto* client = dynamic_cast<GameClient*>(world::getCurrentGame())) {
            for (const std::string& map : client->session().getMapList())
                out.push_back({map, m_setup.getCurrentModName(), GPM_CQ});
            return out;
        }
        for (const LevelRecord& level : m_setup.getMapList())
            if (out.size() < 256)
                out.push_back({level.map, level.mod, level.gamePlayMode});
        return out;
    }
    bool hasMod(const std::string& mod) override { return m_setup.mods().isModAvailable(mod, mod); }
    void serverMessage(const std::string& text) override
    {
        DebugMessage(DTDebug, "TWMainNewRend\\PanelGameView", __LINE__) << text;
    }
    double gameTime() override { return io::getTime(); }
    std::string currentMapName() override { return m_setup.getCurrentLevel().map; }
    std::string serverName() override { return m_setup.getServerSettings().serverName; }
    std::string serverAddress() override
    {
        auto* client = dynamic_cast<GameClient*>(world::getCurrentGame());
        return client != nullptr ? client->session().getServerAddress() : std::string();
    }
    bool sendRadio(int id, bool team) override
    {
        world::IGame* game = world::getCurrentGame();
        if (auto* client = dynamic_cast<GameClient*>(game))
            return client->requests().sendRadioMessage(id, team);
        if (auto* server = dynamic_cast<GameServer*>(game)) {
            server->chat().relayRadioMessage(-1, uint16_t(id), team);
            return true;
        }
        return false;
    }
    // The briefing: a level still loading waits; a server in this process tells its settings.
    bool isLoading() override
    {
        return m_setup.getRenderSetup() != nullptr && m_setup.getRenderSetup()->loadProgress().isLoading();
    }
    bool serverSettings(PanelServerSettings& out) override
    {
        auto* server = dynamic_cast<GameServer*>(world::getCurrentGame());
        if (server == nullptr)
            return false;
        out.friendlyFire = server->round().soldierFriendlyFire;
        out.scoreLimit = server->round().scoreLimit;
        out.ticketRatio = server->round().ticketRatio;
        out.allowNoseCam = server->getAllowNoseCam();
        return true;
    }
    int gamePlayMode() override
    {
        auto* game = dynamic_cast<Game*>(world::getCurrentGame());
        return game != nullptr ? game->getGamePlayMode() : 0;
    }
    int vehicleCategory(int id) override
    {
        TWPlayer* player = TWPlayer::from(world::playerManager != nullptr ? world::playerManager->getPlayerById(id) : nullptr);
        return player != nullptr && player->getVehicle() != nullptr ? 0 : -1;
    }
    std::u16string lexiconText(const std::string& key) override { return lexiconTextOf(key); }
    // The game gives the radio no voices, grid texts, control points, kit,
    // marks or camera view yet: the panels hear the answers of no game.
    std::u16string keyName(int) override { return {}; }
    std::string gridTextOfPlayer(int) override { return {}; }
    void playRadioVoice(int) override {}
    void playSoldierRadio(int, int, int, const std::string&) override {}
    std::string teamSkinName(int) override { return {}; }
    std::vector<PanelControlPoint> controlPoints() override { return {}; }
    std::string gridTextOfControlPoint(int) override { return {}; }
    int nearestControlPoint() override { return -1; }
    int localKit() override { return -1; }
    void markPlayerNeeds(int, bool) override {}
    void blinkPlayer(int) override {}
    bool ignoreRadioText() override { return false; }
    bool ignoreRadioAudio() override { return false; }
    bool hasCameraView() override { return false; }

    // The frame: vote messages the client received since the last frame,
    // the radio's limiter and the feedback's 0.2 s refresh.
    void update(InGameComponents& panels, float frameTime)
    {
        if (auto* client = dynamic_cast<GameClient*>(world::getCurrentGame())) {
            const ClientViews& views = client->view().views();
            takeNew(views.voteRecords, views.voteRecordCount, m_votesTaken, [&](const ClientViews::VoteRecord& r) {
                panels.handleVote({r.initiator, r.item, r.cast, r.duration, r.status, r.type, r.needed},
                                  std::vector<int>(r.counts.begin(), r.counts.end()));
            });
            takeNew(views.radioRecords, views.radioRecordCount, m_radioTaken, [&](const ClientViews::RadioRecord& r) {
                if (r.team)
                    panels.radio().showRadioMessage(r.sender, r.id);
                else
                    panels.radio().showLocalRadioMessage(r.sender, r.id);
            });
            // The server's settings and welcome lines are the briefing's (a comment index past ten is ignored there).
            if (views.roundStatusCount != m_roundStatusTaken) {
                m_roundStatusTaken = views.roundStatusCount;
                const ClientViews::RoundStatus& round = views.roundStatus;
                const int mode = gamePlayMode();
                // The server sends a ticket ratio as a factor, a score limit as it is.
                const int score = mode == GPM_CQ || mode == GPM_COOP ? int(round.ratioValue * 100.0f) : int(round.ratioValue);
                panels.briefing().setGeneralInfo(round.friendlyFire, score, !round.allowNoseCam, false, mode);
            }
            if (views.welcomeLines != m_welcomeLines) {
                m_welcomeLines = views.welcomeLines;
                for (const auto& [index, text] : m_welcomeLines)
                    panels.briefing().setComment(index, text);
            }
        }
        // A briefing that waited for its level shows once the level is loaded.
        if (LoadMenu* load = m_setup.clientShell().getLoadMenu();
            load != nullptr && load->loadState == BriefingMenu::c_loadStateWaiting && !isLoading())
            m_setup.panels().activateBriefing();
        // The radio shows messages once the level's control points are known.
        if (world::getCurrentGame() != nullptr)
            panels.radio().buildControlPointList();
        panels.radio().updateRateLimit(frameTime);
        m_refreshTimer += frameTime;
        if (m_refreshTimer >= 0.2f) {
            m_refreshTimer = 0.0f;
            panels.voteFeedback().refresh();
        }
    }

    // Scoreboard and map vote keys are held; vote, radio and tool-tip keys fire once a press.
    void handleKeys(InGameComponents& panels, const io::GameInput& input)
    {
        // Once a press: a key the control maps bind twice is active in two samples.
        const bool toolTip = input.isActive(io::GIToolTip);
        if (TWMenu* menu = m_setup.clientShell().getMenuHost(); toolTip && !m_toolTipHeld && menu != nullptr)
            menu->pressToolTipKey();
        m_toolTipHeld = toolTip;
        const bool scoreboard = input.isActive(io::GIShowScoreBoard);
        const bool mapVote = input.isActive(io::GIShowMapVote);
        if (scoreboard || m_scoreboardHeld)
            panels.showScoreboard(1, scoreboard ? 1 : 0);
        if (mapVote || m_mapVoteHeld)
            panels.showMapVote(1, mapVote ? 1 : 0);
        // Both panels are clicked (the map list and "Vote", the player rows,
        // the kick votes and buddies): their keys open them with the cursor.
        if (scoreboard && !m_scoreboardHeld)
            panels.showScoreboard(1, 2);
        if (mapVote && !m_mapVoteHeld)
            panels.showMapVote(1, 2);
        m_scoreboardHeld = scoreboard;
        m_mapVoteHeld = mapVote;
    }
    void handlePlayerKeys(InGameComponents& panels, io::PlayerInput& input)
    {
        // With a camera view the item keys step through the team's cameras
        // instead of the weapons, and a press of alternate fire toggles the view.
        TWMenu* menu = m_setup.clientShell().getMenuHost();
        const bool altFire = input.isActive(io::PIAltFire);
        if (menu != nullptr && menu->isCameraViewAvailable()) {
            if (input.isActive(io::PINextItem))
                menu->nextCamera();
            if (input.isActive(io::PIPrevItem))
                menu->previousCamera();
            if (altFire && !m_altFireHeld)
                menu->toggleCamera();
            for (int item : {io::PINextItem, io::PIPrevItem, io::PIAltFire})
                input.setInput(item, false);
        }
        m_altFireHeld = altFire;
        VoteFeedback& feedback = panels.voteFeedback();
        if (feedback.anyVoteOpen() && input.isActive(io::PIVoteYes))
            feedback.answer(false);
        else if (feedback.anyVoteOpen() && input.isActive(io::PIVoteNo))
            feedback.answer(true);
        for (int key = 0; key < 8; ++key)
            if (input.isActive(io::PIRadio1 + key))
                panels.radio().handleRadioKey(key + 1);
    }

private:
    // The records kept since the last frame (of the last ones the views keep), oldest first.
    template <class Record, class Take>
    static void takeNew(const std::vector<Record>& records, int64_t count, int64_t& taken, Take take)
    {
        const int64_t fresh = count - taken;
        const size_t kept = records.size();
        for (size_t i = fresh >= int64_t(kept) ? 0 : kept - size_t(fresh); i < kept; ++i)
            take(records[i]);
        taken = count;
    }
    static PanelPlayer describe(world::IPlayer& player)
    {
        PanelPlayer out;
        out.id = player.getId();
        out.name = player.getName();
        out.ai = player.testFlags(world::c_playerIsAi);
        if (TWPlayer* game = TWPlayer::from(&player)) {
            int32_t score = 0, kills = 0, deaths = 0;
            float start = 0.0f;
            game->getRankingKeys(score, kills, deaths, start);
            out.team = game->getTeam();
            out.score = score, out.kills = kills, out.deaths = deaths;
            out.ping = game->getPing();
            out.alive = game->isAlive();
            out.kit = game->getKit();
        }
        return out;
    }
    template <class ServerVote, class ClientVote>
    bool vote(ServerVote server, ClientVote client, int target)
    {
        world::IGame* game = world::getCurrentGame();
        if (auto* hosted = dynamic_cast<GameServer*>(game))
            return (hosted->administration().*server)(target);
        auto* joined = dynamic_cast<GameClient*>(game);
        return joined != nullptr && (joined->requests().*client)(target);
    }

    Setup& m_setup;
    int64_t m_votesTaken = 0;
    int64_t m_radioTaken = 0;
    int64_t m_roundStatusTaken = 0;
    std::map<int32_t, std::string> m_welcomeLines;
    float m_refreshTimer = 0.0f;
    bool m_scoreboardHeld = false;
    bool m_mapVoteHeld = false;
    bool m_toolTipHeld = false;
    bool m_altFireHeld = false;
};

InGamePanels::InGamePanels(Setup& app) : m_app(app) {}

InGamePanels::~InGamePanels() = default;

IPanelGame* InGamePanels::panelGame()
{
    if (!m_view)
        m_view = std::make_unique<PanelGameView>(m_app);
    return m_view.get();
}

void InGamePanels::activateBriefing()
{
    TWMenu* menu = m_app.clientShell().getMenuHost();
    if (menu == nullptr || menu->inGameComponents() == nullptr)
        return;
    // The level being played is the one the briefing tells of (a joined
    // client's level manager still points at the last level it listed).
    world::IGame* game = world::getCurrentGame();
    if (LevelManager* levels = menu->levels(); levels != nullptr && game != nullptr) {
        std::string folder = game->getGameLevelPath();
        while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
            folder.pop_back();
        folder = folder.substr(folder.find_last_of("/\\") + 1);
        if (MenuLevelRecord* level = levels->findLevel(folder))
            levels->setCurrentLevel(level);
    }
    menu->inGameComponents()->briefing().activate();
}

void InGamePanels::update(float frameTime)
{
    TWMenu* menu = m_app.clientShell().getMenuHost();
    if (menu != nullptr && menu->inGameComponents() != nullptr && m_view)
        m_view->update(*menu->inGameComponents(), frameTime);
}

void InGamePanels::handleKeys(const io::GameInput& input)
{
    TWMenu* menu = m_app.clientShell().getMenuHost();
    if (menu != nullptr && menu->inGameComponents() != nullptr && m_view)
        m_view->handleKeys(*menu->inGameComponents(), input);
}

void InGamePanels::handlePlayerKeys(io::PlayerInput& input)
{
    TWMenu* menu = m_app.clientShell().getMenuHost();
    if (menu != nullptr && menu->inGameComponents() != nullptr && m_view)
        m_view->handlePlayerKeys(*menu->inGameComponents(), input);
}


void InGamePanels::showRoundEndDebriefing()
{
    TWMenu* menu = m_app.clientShell().getMenuHost();
    auto* game = dynamic_cast<Game*>(m_app.getGame());
    if (menu == nullptr || menu->inGameComponents() == nullptr || game == nullptr || world::scoreManager == nullptr ||
        game->getState() != 2)
        return;
    Debriefing& debriefing = menu->inGameComponents()->debriefing();
    // Filled once a round: the HUD's update takes it on from there.
    if (debriefing.getState() != 0)
        return;
    m_app.setConsoleShown(false);
    debriefing.fill(world::scoreManager->getWinningTeam());
}

} // namespace tovi::tw
