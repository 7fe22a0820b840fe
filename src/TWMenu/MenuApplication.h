/*
 * What the menu host asks of the application that runs it: quitting and
 * restarting the program, the mod, films, the running game and the sound
 * volumes. The application implements it and hands it to the host; tests
 * hand in their own. Every answer has a neutral default, so a stand-in
 * overrides only what it watches:
 *
 *     class App : public IMenuApplication { void quit() override { quitAsked = true; } bool quitAsked = false; };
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
    virtual void quit() {}
    // Restarts the program with the extra "+option value" text, in the mod
    // (empty: the running one).
    virtual void restart(const std::string& /*arguments*/, const std::string& /*mod*/) {}
    // The program's build stamp ("Halvo (Ver: <date> <time>)").
    virtual std::string getBuildStamp() { return "Halvo"; }
    // "mods/<mod>/".
    virtual std::string getModPath() { return {}; }
    // "English" and the others of the settings.
    virtual std::string getLanguage() { return "English"; }
    // The intro film stored for the mod (Menu.setIntroMoviePath); empty for none.
    virtual std::string getIntroMoviePath() { return {}; }
    // False without a render set-up (no picture).
    virtual bool hasRenderSetup() { return false; }
    virtual void playFilm(const std::string& /*file*/, float /*volume*/) {}
    virtual int getFilmCount() { return 0; }
    // The running game, as the console's menu rows print it.
    virtual bool hasLocalPlayer() { return false; }
    virtual std::string getServerAddress() { return {}; }
    virtual std::string getLevelName() { return {}; }
    virtual std::string getServerName() { return {}; }
    // The local player's id, name and team (1 or 2, 0 for none); false without one.
    virtual bool getLocalPlayer(int& /*id*/, std::string& /*name*/, int& /*team*/) { return false; }
    // A player of the running game by id, and the id of a name (any case).
    virtual bool getPlayerName(int /*id*/, std::string& /*name*/) { return false; }
    virtual bool findPlayer(const std::string& /*name*/, int& /*id*/) { return false; }
    virtual bool isAiPlayer(int /*id*/) { return false; }
    // Sends the local player's chat line to all or to the team through the
    // running game; false when nothing was sent. echoHere is set when the
    // game does not show the line itself (a client: the server sends its
    // own lines back to nobody but the others).
    virtual bool sendChat(const std::string& /*text*/, bool /*team*/, bool& /*echoHere*/) { return false; }
    // A file of the current profile's folder ("BuddyList.con"); false when
    // there is none or it cannot be read or written.
    virtual bool readProfileFile(const std::string& /*name*/, std::string& /*text*/) { return false; }
    virtual bool writeProfileFile(const std::string& /*name*/, const std::string& /*text*/) { return false; }
    // Tells a joined game to leave the server (reason 1); false without one.
    virtual bool disconnectGame() { return false; }
    // The application's menu-active flag (the menus take the keys).
    virtual void setMenuActive(bool /*active*/) {}
    // A volume group of the sound set-up ("Default", "Menu", "Music").
    virtual void setGroupVolume(const std::string& /*group*/, float /*volume*/) {}
    // The sound options' volume in percent.
    virtual float getSoundOptionsVolume() { return 100.0f; }
    // The web address of "RentAServer" and of the splash screen; empty by default.
    virtual std::string getRentServerAddress() { return {}; }
    virtual std::string getPublisherAddress() { return {}; }
    // Opens a web page outside the program (nothing for an empty address).
    virtual void openWebPage(const std::string& /*address*/) {}
    // The soldier template that dresses a team (1 or 2).
    virtual std::string getTeamSkinName(int /*team*/) { return {}; }
    // The running mod's folder name, and the installed custom games in the
    // order found.
    virtual std::string getCurrentModName() { return {}; }
    virtual std::vector<MenuCustomGame> getCustomGames() { return {}; }
    // The characters typed since the last frame, oldest first.
    virtual std::string takeTypedCharacters() { return {}; }

    // The join screens: the lobby fills the browser's lists from its join
    // front object (made on first need); null without one.
    virtual matchmaking::JoinMatchmaking* initJoinServices(matchmaking::ServerBrowser* /*browser*/) { return nullptr; }
    // Joins "<host>:<port>" in the next frame, outside the menus' update.
    virtual void requestJoin(const std::string& /*address*/, const std::string& /*password*/) {}
    // A game object exists (a game runs or is being left).
    virtual bool hasGame() { return false; }
    // Writes the map list and server settings and starts hosting; false when refused.
    virtual bool hostGame(const HostGameRequest& /*request*/) { return false; }
    // The saved server settings as the create-game screen edits them (no password).
    virtual void loadHostSettings(HostGameRequest& /*out*/) {}

    // The spawn screen, debriefing and map: the running game; null answers as no game.
    virtual IMenuGame* getMenuGame() { return nullptr; }
    // In-game panels: what the scoreboard, map vote, radio and cameras ask of the game; null for none.
    virtual IPanelGame* panelGame() { return nullptr; }
    // Single-player screens: a file through the read path ("Common/CampaignMapList.con",
    // "save/<profile>/<id>/campaign.con"); false when it cannot be read. The current profile's folder name.
    virtual bool readGameFile(const std::string& /*path*/, std::string& /*text*/) { return false; }
    virtual std::string getProfileName() { return "Custom"; }
    // Runs one checked console line ("game.setCampaignScores 12").
    virtual void runConsoleLine(const std::string& /*line*/) {}
    // Starts the single-player game in the next frame, outside the menus' update; false when refused.
    virtual bool startSinglePlayer(const SinglePlayerStart& /*start*/) { return false; }
    // The campaign's maps as the game's map list (conquest, the running mod).
    virtual void setCampaignMapList(const std::vector<std::string>& /*maps*/) {}
    // Deletes the files of a folder below the write path ("save/<profile>/<id>/").
    virtual void removeGameFiles(const std::string& /*folder*/) {}
    // The game server of this process writes the profile's campaign file; false without one.
    virtual bool saveCampaign(const std::string& /*profile*/) { return false; }
    // The game server of this process starts the map again; false without one.
    virtual bool restartMap() { return false; }
    // Options, profiles and controls: the option records, the settings
    // paths and the engine values the pages apply; null without them.
    virtual IOptionsHost* optionsHost() { return nullptr; }
    // The running game's local player takes the name (a client asks its
    // server); false without a game or for the name it has.
    virtual bool renameLocalPlayer(const std::string& /*name*/) { return false; }
};

} // namespace tovi::tw
