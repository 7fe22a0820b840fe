// The menu host of a windowed client and what it asks of the application.
#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/World/IGame.h"
#include "Platform/PlatformProcess.h"
#include "Platform/Video/PlatformVideo.h"
#include "TWGame/Profiles.h"
#include "TWMainNewRend/GameSession.h"
#include "TWMainNewRend/Installation.h"
#include "TWMainNewRend/MenuOptions.h"
#include "TWMainNewRend/MenuPreview.h"
#include "TWMainNewRend/ProcessInfo.h"
#include "TWMainNewRend/ProcessRestart.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/ServerShell.h"
#include "TWMainNewRend/SetupOptionsHost.h"
#include "TWMainNewRend/HostStart.h"
#include "TWMainNewRend/InGamePanels.h"
#include "TWMainNewRend/InputSetup.h"
#include "TWMainNewRend/MenuHostSetup.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/SinglePlayerGames.h"
#include "TWMainNewRend/SetupMenuGame.h"
#include "TWMainNewRend/SoundSetup.h"
#include "TWMainNewRend/TWMultiplayerLobby.h"
#include "TWMainNewRend/TypedChars.h"
#include "TWGame/MenuOptionValues.h"
#include "TWMenu/CampaignFiles.h"
#include "TWMenu/HudViewSink.h"
#include "TWMenu/JoinMenus.h"
#include "TWMenu/LoadMenu.h"
#include "TWMenu/MenuComponent.h"
#include "TWMenu/MenuBinding.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/TWMenu.h"
#include "TWGame/Game.h"
#include "TWGame/GameApplication.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerChat.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace setupMenuLocal {

constexpr const char* c_setupMenuSource = "TWMainNewRend\\SetupMenu";

// A scripted run has nobody to press OK: the Error line says it all.
void showRegisterFailure(const std::string& caption, const std::string& text)
{
    if (platform::environmentValue("HALVO_INPUT_SCRIPT").empty())
        platform::showErrorBox(caption, text);
}

// Answers the menus' questions by passing them on to Setup, the session, the current game or the
// player manager. Game, players, client and sound are looked up anew on each call, because they
// may be absent; the methods then return false, an empty text or another neutral value. It keeps a
// reference to Setup, which must outlive it, and owns the options host and the menu game.
class SetupMenuApplication final : public IMenuApplication {
public:
    explicit SetupMenuApplication(Setup& setup)
        : m_setup(setup), m_options(makeOptionsHost(setup)), m_game(makeSetupMenuGame())
    {
    }

    void quit() override { m_setup.setQuit(); }
    void restart(const std::string& arguments, const std::string& mod) override
    {
        m_setup.processRestart().request(arguments, mod);
    }
    std::string getBuildStamp() override { return tw::getBuildStamp(); }
    std::string getModPath() override { return "mods/" + m_setup.getCurrentModName() + "/"; }
    std::string getLanguage() override { return m_setup.installation().getLanguage(); }
    std::string getIntroMoviePath() override
    {
        return m_setup.mods().getIntroMoviePath(m_setup.getCurrentModName());
    }
    // Both are needed: a render setup that exists, and a client that is rendering.
    bool hasRenderSetup() override { return m_setup.getRenderSetup() != nullptr && m_setup.clientShell().m_rendering; }
    // Needs a render setup, which hasRenderSetup() can confirm beforehand.
    void playFilm(const std::string& file, float minimumTime) override
    {
        m_setup.getRenderSetup()->playBink(file, minimumTime);
    }
    // Not a real count: 1 while a film is playing, 0 when none is or there is no render setup.
    int getFilmCount() override
    {
        return m_setup.getRenderSetup() != nullptr && m_setup.getRenderSetup()->isPlayingBink() ? 1 : 0;
    }
    bool hasLocalPlayer() override { return m_setup.input().hasLocalPlayer(); }
    std::string getServerAddress() override
    {
        IGameClient* client = gameClient();
        return client != nullptr ? client->getServerAddress() : std::string();
    }
    std::string getLevelName() override { return m_setup.getCurrentLevel().map; }
    std::string getServerName() override { return m_setup.getServerSettings().serverName; }
    // HUD: the game's team skin (the soldier template the team's pictures and voices come from).
    std::string getTeamSkinName(int team) override
    {
        // Team skins belong to Game, so another kind of game gives an empty name, as does a team
        // without an entry.
        auto* game = dynamic_cast<Game*>(world::getCurrentGame());
        if (game == nullptr)
            return {};
        const auto skin = game->getTeamSkins().find(team);
        return skin != game->getTeamSkins().end() ? skin->second : std::string();
    }
    // On false the three outputs keep their old values. A local player that isn't a TWPlayer is
    // still reported, with team 0.
    bool getLocalPlayer(int& id, std::string& name, int& team) override
    {
        world::IPlayer* local = world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr;
        if (local == nullptr)
            return false;
        id = local->getId();
        name = local->getName();
        TWPlayer* player = TWPlayer::from(local);
        team = player != nullptr ? player->getTeam() : 0;
        return true;
    }
    // The name is written only when the id is found, so a caller can preset a fallback.
    bool getPlayerName(int id, std::string& name) override
    {
        world::IPlayer* player = world::playerManager != nullptr ? world::playerManager->getPlayerById(id) : nullptr;
        if (player != nullptr)
            name = player->getName();
        return player != nullptr;
    }
    bool findPlayer(const std::string& name, int& id) override
    {
        world::IPlayer* player = world::playerManager != nullptr ? world::playerManager->getPlayerByName(name) : nullptr;
        if (player != nullptr)
            id = player->getId();
        return player != nullptr;
    }
    bool isAiPlayer(int id) override
    {
        world::IPlayer* player = world::playerManager != nullptr ? world::playerManager->getPlayerById(id) : nullptr;
        return player != nullptr && player->testFlags(world::c_playerIsAi);
    }
    // On a client the text goes out as a request and echoHere is set, whether or not the request
    // succeeds. When this process runs the server, the text goes straight to the server's chat and
    // echoHere stays false. With any other game, or none, nothing is sent.
    bool sendChat(const std::string& text, bool team, bool& echoHere) override
    {
        echoHere = false;
        world::IGame* game = world::getCurrentGame();
        if (auto* client = dynamic_cast<GameClient*>(game)) {
            echoHere = true;
            return team ? client->requests().sayTeam(text) : client->requests().say(text);
        }
        world::IPlayer* local = world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr;
        auto* server = dynamic_cast<GameServer*>(game);
        // Team chat needs a local player to speak for. Chat to everyone works without one and then
        // uses the sender id -1.
        if (server == nullptr || (team && local == nullptr))
            return false;
        return server->chat().say(local != nullptr ? local->getId() : -1, text, team, false);
    }
    bool readProfileFile(const std::string& name, std::string& text) override
    {
        return readWholeFile(m_setup.getReadPath(profileFile(name)), text);
    }
    bool writeProfileFile(const std::string& name, const std::string& text) override
    {
        // Octal 0600 lets only the file's owner read and write it. Reading goes through
        // getReadPath and writing through getWritePath, so the two may name different places.
        return writeWholeFile(m_setup.getWritePath(profileFile(name)), text, 0600);
    }
    // False means that the current game is no client, or that there is no game; nothing was
    // disconnected then.
    bool disconnectGame() override
    {
        IGameClient* client = gameClient();
        if (client == nullptr)
            return false;
        client->disconnect(1);
        return true;
    }
    void setMenuActive(bool active) override { m_setup.clientShell().setMenuShown(active); }
    // Without a sound setup the volume is dropped, not kept for later.
    void setGroupVolume(const std::string& group, float volume) override
    {
        if (SoundSetup* sound = m_setup.getSoundSetup())
            sound->setGroupVolume(group, volume);
    }
    float getSoundOptionsVolume() override { return m_setup.clientShell().m_soundOptionsVolume; }
    std::string getRentServerAddress() override { return m_setup.clientShell().m_rentServerAddress; }
    std::string getPublisherAddress() override { return m_setup.clientShell().m_publisherAddress; }
    void openWebPage(const std::string& address) override
    {
        if (!platform::openWebPage(address))
            DebugMessage(DTWarning, c_setupMenuSource, __LINE__) << "Cannot open the web page";
    }
    // This program has no update service; the log says so.
    void startVersionUpdate() override
    {
        DebugMessage(DTWarning, c_setupMenuSource, __LINE__) << "No version update is available";
    }
    std::string getCurrentModName() override { return m_setup.getCurrentModName(); }
    std::vector<MenuCustomGame> getCustomGames() override
    {
        std::vector<MenuCustomGame> games;
        // The values are matched to MenuCustomGame by position, so their order here must follow
        // the order of its fields.
        for (const CustomGameRecord& record : m_setup.mods().m_customGames)
            games.push_back({record.modName, record.name, record.serverInfoIcon, record.version, record.url,
                             record.info});
        return games;
    }
    matchmaking::JoinMatchmaking* initJoinServices(matchmaking::ServerBrowser* browser) override
    {
        return m_setup.session().makeJoinLobby(browser);
    }
    void requestJoin(const std::string& address, const std::string& password) override
    {
        m_setup.menuHostSetup().requestMenuJoin(address, password);
    }
    // Without a lobby the menus see empty lists, not a lobby made for them.
    int getLobbyChatRevision() override
    {
        // A result of -1 stands for no lobby.
        const TWMultiplayerLobby* lobby = m_setup.session().getLobby();
        return lobby != nullptr ? lobby->chat().revision() : -1;
    }
    void getLobbyChat(std::vector<std::string>& lines, std::vector<std::string>& users) override
    {
        // Cleared before the lobby is looked up, so a caller that reuses its vectors doesn't keep
        // showing the chat of a lobby that is gone.
        lines.clear();
        users.clear();
        if (const TWMultiplayerLobby* lobby = m_setup.session().getLobby()) {
            lines = lobby->chat().lines();
            users = lobby->chat().users();
        }
    }
    bool sayInLobbyChat(const std::string& text) override
    {
        TWMultiplayerLobby* lobby = m_setup.session().getLobby();
        return lobby != nullptr && lobby->sayInChat(text);
    }
    bool hasGame() override { return world::getCurrentGame() != nullptr; }
    bool renameLocalPlayer(const std::string& name) override
    {
        auto* game = dynamic_cast<Game*>(world::getCurrentGame());
        return game != nullptr && game->changePlayerName(name);
    }
    bool hostGame(const HostGameRequest& request) override { return m_setup.hostStart().hostFromMenus(request); }
    void loadHostSettings(HostGameRequest& out) override { m_setup.hostStart().fillHostRequest(out); }
    void startHostListing(const std::string& serverAddress, int gamePort, bool internet) override
    {
        m_setup.session().startHostListing(serverAddress, gamePort, internet);
    }
    void stopHostListing() override { m_setup.session().stopHostListing(); }
    // Spawn screen, debriefing and map.
    IMenuGame* getMenuGame() override { return m_game.get(); }
    IPanelGame* panelGame() override { return m_setup.panels().panelGame(); }
    // The saved files come through the read path; the content ("Common/CampaignMapList.con")
    // through the file manager, loose or in the mod's archives.
    bool readGameFile(const std::string& path, std::string& text) override
    {
        // A file on the read path wins over content of the same name; the file manager is asked
        // only when this read fails.
        if (readWholeFile(m_setup.getReadPath(path), text))
            return true;
        // Opened as a stream: the file manager's whole-file read knows the disk only.
        if (io::fileManager == nullptr)
            return false;
        RefPtr<INonlinearStream> stream(io::fileManager->open(path, OMOpenExisting, OARead, 0));
        // The size is checked before the text is allocated. A stream of exactly
        // c_maxScriptFileSize is still accepted, a larger one is refused.
        if (stream.get() == nullptr || stream->getSize() > kov2::Console::c_maxScriptFileSize)
            return false;
        text.assign(stream->getSize(), '\0');
        // An empty file counts as read without touching the stream. A short read returns false,
        // but text has already been resized by then, so callers must not use it after a failure.
        return text.empty() || stream->read(text.data(), uint32_t(text.size())) == text.size();
    }
    std::string getProfileName() override { return m_setup.menuOptions().profiles.getProfileName(); }
    // Applies only what the progress carries: an empty nextLevel leaves the current level alone,
    // and a missing score, mission number or percentage keeps the value already stored.
    void applyCampaignProgress(const CampaignProgress& progress) override
    {
        if (!progress.nextLevel.empty())
            m_setup.serverShell().setCurrentLevel(progress.nextLevel, "GPM_CQ", m_setup.mods().m_currentModName);
        GameSession& session = m_setup.session();
        session.m_campaignScore = progress.score.value_or(session.m_campaignScore);
        // The clamp must come before the conversion: -1 becomes 0 here, while a direct cast to
        // uint32_t would give 4294967295.
        if (progress.missionNr)
            session.m_missionNr = uint32_t(std::max(*progress.missionNr, 0));
        GeneralOptionValues& general = m_setup.menuOptions().values.general;
        general.campaignPercentageOfBots = progress.percentageOfBots.value_or(general.campaignPercentageOfBots);
        general.campaignPercentageOfCpu = progress.percentageOfCpu.value_or(general.campaignPercentageOfCpu);
    }
    IOptionsHost* optionsHost() override { return m_options.get(); }
    bool startSinglePlayer(const SinglePlayerStart& start) override { return m_setup.singlePlayer().request(start); }
    void setCampaignMapList(const std::vector<std::string>& maps) override { m_setup.singlePlayer().setCampaignMapList(maps); }
    void removeGameFiles(const std::string& folder) override { m_setup.singlePlayer().removeGameFiles(folder); }
    bool saveCampaign(const std::string& profile) override { return m_setup.singlePlayer().saveCampaign(profile); }
    bool restartMap() override { return m_setup.singlePlayer().restartMap(); }
    std::string takeTypedCharacters() override
    {
        std::string typed;
        // The console and a previewed menu file take them first.
        if (m_setup.isConsoleShown() || m_setup.clientShell().menuPreview().isOpen())
            return typed;
        // A zero from readTypedChar() ends the loop, so one call takes all the characters waiting.
        for (char c = readTypedChar(); c != 0; c = readTypedChar())
            typed += c;
        return typed;
    }

private:
    std::string profileFile(const std::string& name)
    {
        return profileFilePath(m_setup.menuOptions().profiles.getProfileName(), name);
    }
    // Asks for the client interface instead of a concrete class. Null covers both no game and a
    // game that isn't a client, and the callers test for it.
    IGameClient* gameClient()
    {
        world::IGame* game = world::getCurrentGame();
        return game != nullptr ? queryInterfaceAs<IGameClient>(game) : nullptr;
    }

    Setup& m_setup;
    std::unique_ptr<IOptionsHost> m_options;
    std::unique_ptr<IMenuGame> m_game;
};

} // namespace setupMenuLocal
} // namespace

using namespace setupMenuLocal;

// Builds a chain in which each part holds on to the one before: the application is given to the
// menu, and the menu to the binding. The order can't be changed, and destroyMenuHost takes the
// parts down in reverse. In the cases skipped below none of them is made, so the other methods
// here test for a missing menu.
void MenuHostSetup::createMenuHost()
{
    // A dedicated server and a client without a display have no menus:
    // what they would show goes to their console and views as before.
    if (m_app.launchOptions().m_dedicated || m_app.clientShell().m_headlessClient || !m_app.clientShell().m_rendering)
        return;
    setRegisterFailureBox(&showRegisterFailure);
    m_app.clientShell().m_menuApplication = std::make_unique<SetupMenuApplication>(m_app);
    m_app.clientShell().m_menuHost = std::make_unique<TWMenu>(*m_app.clientShell().m_menuApplication);
    m_app.clientShell().m_menuBinding = std::make_unique<MenuBinding>(*m_app.clientShell().m_menuHost);
    installHudObjectHooks();
}

// The menus are started and loaded before sound is considered, so the early return for missing
// sound costs only the sounds and the music.
void MenuHostSetup::startMenuHost()
{
    TWMenu* menu = m_app.clientShell().getMenuHost();
    if (menu == nullptr)
        return;
    menu->start();
    menu->loadMenus(1);
    // Without a sound driver the menus run silent, as the game does.
    if (m_app.getSoundSetup() == nullptr || !m_app.getSoundSetup()->isStarted())
        return;
    MenuSounds& sounds = menu->sounds();
    sounds.loadSoundSets();
    // Walks the music kinds by number, so those from MKMenu to MKDebriefing must be consecutive.
    // MKMenu reads entry 0 of m_musicFileNames, the next kind entry 1, and the array needs an
    // entry for each.
    for (int kind = MKMenu; kind <= MKDebriefing; ++kind)
        sounds.setMusicFileName(MusicKind(kind), m_app.clientShell().m_musicFileNames[size_t(kind - MKMenu)]);
    // Comes after the loop because loading needs the file names. The ready and allowed marks are
    // both set before the first playMusic().
    sounds.loadMusic();
    sounds.setMusicReady();
    sounds.setMusicAllowed();
    sounds.playMusic(MKMenu);
}

// Only records the wish to join; no connection is made here. The address and password are stored
// before m_joinPending is raised, and m_menuJoin marks the join as coming from the menus.
void MenuHostSetup::requestMenuJoin(const std::string& address, const std::string& password)
{
    m_app.launchOptions().m_start.joinAddress = address;
    m_app.launchOptions().m_start.joinPassword = password;
    m_app.launchOptions().m_joinPending = true;
    m_app.launchOptions().m_menuJoin = true;
}

// Every menu on the way is checked before anything changes, so false means that no join was begun
// and no password was stored.
bool MenuHostSetup::joinThroughMenus(const std::string& address, const std::string& password)
{
    TWMenu* menu = m_app.clientShell().getMenuHost();
    MenuComponents* components = menu != nullptr ? menu->menuComponents() : nullptr;
    LanMenu* lan = components != nullptr ? components->lanMenu() : nullptr;
    LoadMenu* load = m_app.clientShell().getLoadMenu();
    if (lan == nullptr || load == nullptr)
        return false;
    // The password goes to the load menu first, since continueLanJoin() is given only the address
    // and may carry on with the join at once.
    load->setPassword(password);
    lan->continueLanJoin(address);
    return true;
}

// Carries news both ways between the load menu and the game: a join pending in the menu becomes a
// new request, and a join cancelled on the client is reported back to the menu. Without a load
// menu neither happens.
void MenuHostSetup::forwardJoinReports()
{
    LoadMenu* load = m_app.clientShell().getLoadMenu();
    if (load == nullptr)
        return;
    // takeJoinPending() stands first and is therefore called even when no address is stored; in
    // that case no request follows. The address is the one from the last request, while the
    // password is read from the menu.
    if (load->takeJoinPending() && !m_app.launchOptions().m_start.joinAddress.empty())
        requestMenuJoin(m_app.launchOptions().m_start.joinAddress, load->getPassword());
    auto* client = dynamic_cast<GameClient*>(m_app.getGame());
    if (client == nullptr || !client->view().views().joinCancelled)
        return;
    ClientViews& views = client->view().views();
    // Cleared before the menu is told, so one cancelled join is reported once and not again on the
    // next call.
    views.joinCancelled = false;
    load->cancelMultiplayer(views.cancelReason, views.cancelText);
}

// Reverse order of createMenuHost: the binding refers to the menu, and the menu to the
// application, so each goes before what it depends on. The failure box is unhooked last. Calling
// this when no menu host was made does no harm, as resetting an empty pointer does nothing.
void MenuHostSetup::destroyMenuHost()
{
    m_app.clientShell().m_menuBinding.reset();
    m_app.clientShell().m_menuHost.reset();
    m_app.clientShell().m_menuApplication.reset();
    setRegisterFailureBox(nullptr);
}

} // namespace tovi::tw
