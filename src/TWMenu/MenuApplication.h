/*
 * What the menu host asks of the application that runs it: quitting and
 * restarting the program, the mod, films, the running game and the sound
 * volumes. The application implements it and hands it to the host; tests
 * hand in their own. Every operation is pure, so the application answers
 * each; NoMenuApplication gives the neutral answers, and a stand-in derives
 * from it and overrides only what it watches:
 *
 *     class App : public NoMenuApplication { void quit() override { quitAsked = true; } bool quitAsked = false; };
 *     TWMenu menu(app);
 *
 * Main thread only.
 */
#pragma once

#include <string>
#include <vector>

namespace tovi::matchmaking {
class JoinMatchmaking;
struct ServerBrowser;
} // namespace tovi::matchmaking

namespace tovi::tw {

struct HostGameRequest;
struct SinglePlayerStart;
struct CampaignProgress;
class IMenuGame;
class IPanelGame;
class IOptionsHost;

// The editing keys that type no character (Backspace, Home, End): the
// application puts them among the typed characters, in the order pressed,
// as these codes, which no typed character has. The console and the chat
// line pass them over; the menus' text fields take them as their buttons.
enum TypedKey : char { TKBackspace = 0x11, TKHome = 0x12, TKEnd = 0x13 };
// The menu button of a typed editing key; 0 for any other character.
int typedKeyButton(char character);

// A custom game (a mod under "Mods/") as its "init.con" describes it.
struct MenuCustomGame {
    std::string folder;
    std::string nameKey;
    std::string picture;
    std::string version;
    std::string url;
    std::string infoKey;
};

class IMenuApplication {
public:
    // The error the menus show for an internet game, which this program refuses.
    static constexpr const char* c_internetGamesError = "ERROR_INTERNET_GAMES";

    virtual ~IMenuApplication() = default;

    // Sets the quit flag: the frame loop ends the program.
    virtual void quit() = 0;
    // Restarts the program with the extra "+option value" text, in the mod
    // (empty: the running one).
    virtual void restart(const std::string& arguments, const std::string& mod) = 0;
    // The program's build stamp ("Halvo (Ver: <date> <time>)").
    virtual std::string getBuildStamp() = 0;
    // "mods/<mod>/".
    virtual std::string getModPath() = 0;
    // "English" and the others of the settings.
    virtual std::string getLanguage() = 0;
    // The intro film stored for the mod (Menu.setIntroMoviePath); empty for none.
    virtual std::string getIntroMoviePath() = 0;
    // False without a render set-up (no picture).
    virtual bool hasRenderSetup() = 0;
    virtual void playFilm(const std::string& file, float volume) = 0;
    virtual int getFilmCount() = 0;
    // The running game, as the console's menu rows print it.
    virtual bool hasLocalPlayer() = 0;
    virtual std::string getServerAddress() = 0;
    virtual std::string getLevelName() = 0;
    virtual std::string getServerName() = 0;
    // The local player's id, name and team (1 or 2, 0 for none); false without one.
    virtual bool getLocalPlayer(int& id, std::string& name, int& team) = 0;
    // A player of the running game by id, and the id of a name (any case).
    virtual bool getPlayerName(int id, std::string& name) = 0;
    virtual bool findPlayer(const std::string& name, int& id) = 0;
    virtual bool isAiPlayer(int id) = 0;
    // Sends the local player's chat line to all or to the team through the
    // running game; false when nothing was sent. echoHere is set when the
    // game does not show the line itself (a client: the server sends its
    // own lines back to nobody but the others).
    virtual bool sendChat(const std::string& text, bool team, bool& echoHere) = 0;
    // A file of the current profile's folder ("BuddyList.con"); false when
    // there is none or it cannot be read or written.
    virtual bool readProfileFile(const std::string& name, std::string& text) = 0;
    virtual bool writeProfileFile(const std::string& name, const std::string& text) = 0;
    // Tells a joined game to leave the server (reason 1); false without one.
    virtual bool disconnectGame() = 0;
    // The application's menu-active flag (the menus take the keys).
    virtual void setMenuActive(bool active) = 0;
    // A volume group of the sound set-up ("Default", "Menu", "Music").
    virtual void setGroupVolume(const std::string& group, float volume) = 0;
    // The sound options' volume in percent.
    virtual float getSoundOptionsVolume() = 0;
    // The web address of "RentAServer" and of the splash screen; empty by default.
    virtual std::string getRentServerAddress() = 0;
    virtual std::string getPublisherAddress() = 0;
    // Opens a web page outside the program (nothing for an empty address).
    virtual void openWebPage(const std::string& address) = 0;
    // Starts the program's version update (a server refused an older version).
    virtual void startVersionUpdate() = 0;
    // The soldier template that dresses a team (1 or 2).
    virtual std::string getTeamSkinName(int team) = 0;
    // The running mod's folder name, and the installed custom games in the
    // order found.
    virtual std::string getCurrentModName() = 0;
    virtual std::vector<MenuCustomGame> getCustomGames() = 0;
    // The characters typed since the last frame, oldest first.
    virtual std::string takeTypedCharacters() = 0;

    // The join screens: the lobby fills the browser's lists from its join
    // front object (made on first need); null without one.
    virtual matchmaking::JoinMatchmaking* initJoinServices(matchmaking::ServerBrowser* browser) = 0;
    // Joins "<host>:<port>" in the next frame, outside the menus' update.
    virtual void requestJoin(const std::string& address, const std::string& password) = 0;
    // The lobby's chat channel: a count that moves whenever its lines or
    // users change, and the two lists ("<nick>: <text>" oldest first; nicks).
    virtual int getLobbyChatRevision() = 0;
    virtual void getLobbyChat(std::vector<std::string>& lines, std::vector<std::string>& users) = 0;
    // The player's line said on the lobby's channel; false when not in it.
    virtual bool sayInLobbyChat(const std::string& text) = 0;
    // A game object exists (a game runs or is being left).
    virtual bool hasGame() = 0;
    // Writes the map list and server settings and starts hosting; false when refused.
    virtual bool hostGame(const HostGameRequest& request) = 0;
    // The saved server settings as the create-game screen edits them (no password).
    virtual void loadHostSettings(HostGameRequest& out) = 0;
    // The running hosted game's listing: announced on the internet or on the
    // LAN (the other one stopped) from the server's address and game port, or stopped.
    virtual void startHostListing(const std::string& serverAddress, int gamePort, bool internet) = 0;
    virtual void stopHostListing() = 0;

    // The spawn screen, debriefing and map: the running game; null answers as no game.
    virtual IMenuGame* getMenuGame() = 0;
    // In-game panels: what the scoreboard, map vote, radio and cameras ask of the game; null for none.
    virtual IPanelGame* panelGame() = 0;
    // Single-player screens: a file through the read path ("Common/CampaignMapList.con",
    // "save/<profile>/<id>/campaign.con"); false when it cannot be read. The current profile's folder name.
    virtual bool readGameFile(const std::string& path, std::string& text) = 0;
    virtual std::string getProfileName() = 0;
    // A campaign file's progress as the game's: its next map as the current
    // level, the score and mission carried on, the shares of bots and CPU.
    virtual void applyCampaignProgress(const CampaignProgress& progress) = 0;
    // Starts the single-player game in the next frame, outside the menus' update; false when refused.
    virtual bool startSinglePlayer(const SinglePlayerStart& start) = 0;
    // The campaign's maps as the game's map list (conquest, the running mod).
    virtual void setCampaignMapList(const std::vector<std::string>& maps) = 0;
    // Deletes the files of a folder below the write path ("save/<profile>/<id>/").
    virtual void removeGameFiles(const std::string& folder) = 0;
    // The game server of this process writes the profile's campaign file; false without one.
    virtual bool saveCampaign(const std::string& profile) = 0;
    // The game server of this process starts the map again; false without one.
    virtual bool restartMap() = 0;
    // Options, profiles and controls: the option records, the settings
    // paths and the engine values the pages apply; null without them.
    virtual IOptionsHost* optionsHost() = 0;
    // The running game's local player takes the name (a client asks its
    // server); false without a game or for the name it has.
    virtual bool renameLocalPlayer(const std::string& name) = 0;
};

// The application of none: every answer neutral (no game, no files, no
// film, nothing sent or started). The host's stand-in when it is given
// none; a test's stand-in derives from it and overrides what it watches.
class NoMenuApplication : public IMenuApplication {
public:
    void quit() override {}
    void restart(const std::string& /*arguments*/, const std::string& /*mod*/) override {}
    std::string getBuildStamp() override { return "Halvo"; }
    std::string getModPath() override { return {}; }
    std::string getLanguage() override { return "English"; }
    std::string getIntroMoviePath() override { return {}; }
    bool hasRenderSetup() override { return false; }
    void playFilm(const std::string& /*file*/, float /*volume*/) override {}
    int getFilmCount() override { return 0; }
    bool hasLocalPlayer() override { return false; }
    std::string getServerAddress() override { return {}; }
    std::string getLevelName() override { return {}; }
    std::string getServerName() override { return {}; }
    bool getLocalPlayer(int& /*id*/, std::string& /*name*/, int& /*team*/) override { return false; }
    bool getPlayerName(int /*id*/, std::string& /*name*/) override { return false; }
    bool findPlayer(const std::string& /*name*/, int& /*id*/) override { return false; }
    bool isAiPlayer(int /*id*/) override { return false; }
    bool sendChat(const std::string& /*text*/, bool /*team*/, bool& /*echoHere*/) override { return false; }
    bool readProfileFile(const std::string& /*name*/, std::string& /*text*/) override { return false; }
    bool writeProfileFile(const std::string& /*name*/, const std::string& /*text*/) override { return false; }
    bool disconnectGame() override { return false; }
    void setMenuActive(bool /*active*/) override {}
    void setGroupVolume(const std::string& /*group*/, float /*volume*/) override {}
    float getSoundOptionsVolume() override { return 100.0f; }
    std::string getRentServerAddress() override { return {}; }
    std::string getPublisherAddress() override { return {}; }
    void openWebPage(const std::string& /*address*/) override {}
    void startVersionUpdate() override {}
    std::string getTeamSkinName(int /*team*/) override { return {}; }
    std::string getCurrentModName() override { return {}; }
    std::vector<MenuCustomGame> getCustomGames() override { return {}; }
    std::string takeTypedCharacters() override { return {}; }
    matchmaking::JoinMatchmaking* initJoinServices(matchmaking::ServerBrowser* /*browser*/) override { return nullptr; }
    void requestJoin(const std::string& /*address*/, const std::string& /*password*/) override {}
    int getLobbyChatRevision() override { return 0; }
    void getLobbyChat(std::vector<std::string>& lines, std::vector<std::string>& users) override
    {
        lines.clear();
        users.clear();
    }
    bool sayInLobbyChat(const std::string& /*text*/) override { return false; }
    bool hasGame() override { return false; }
    bool hostGame(const HostGameRequest& /*request*/) override { return false; }
    void loadHostSettings(HostGameRequest& /*out*/) override {}
    void startHostListing(const std::string& /*serverAddress*/, int /*gamePort*/, bool /*internet*/) override {}
    void stopHostListing() override {}
    IMenuGame* getMenuGame() override { return nullptr; }
    IPanelGame* panelGame() override { return nullptr; }
    bool readGameFile(const std::string& /*path*/, std::string& /*text*/) override { return false; }
    std::string getProfileName() override { return "Custom"; }
    void applyCampaignProgress(const CampaignProgress& /*progress*/) override {}
    bool startSinglePlayer(const SinglePlayerStart& /*start*/) override { return false; }
    void setCampaignMapList(const std::vector<std::string>& /*maps*/) override {}
    void removeGameFiles(const std::string& /*folder*/) override {}
    bool saveCampaign(const std::string& /*profile*/) override { return false; }
    bool restartMap() override { return false; }
    IOptionsHost* optionsHost() override { return nullptr; }
    bool renameLocalPlayer(const std::string& /*name*/) override { return false; }
};

} // namespace tovi::tw
