/*
 * What the in-game panels (scoreboard, map vote, vote feedback, radio,
 * cameras, briefing) ask of the running game: its players in ranking
 * order, the team records, the map list, the vote commands, the radio's
 * sending and the clock. The application implements it and hands it to
 * InGameComponents; tests hand in their own. Every operation is pure, so
 * an implementer answers each; NoPanelGame answers as no game, and a
 * stand-in derives from it and overrides only what it watches:
 *
 *     struct Game : NoPanelGame { bool voteMap(int index) override { sent.push_back(index); return true; } };
 *
 * Players and cameras are named by id; nothing here keeps a pointer into
 * the world. Main thread only.
 */
#pragma once

#include <string>
#include <vector>

namespace tovi::tw {

// One player as the scoreboard lists him.
struct PanelPlayer {
    int id = 0;
    std::string name;
    int team = 0;
    int score = 0;
    int kills = 0;
    int deaths = 0;
    int ping = 0;
    bool alive = false;
    bool ai = false;
    // The kit index of a living player's soldier; -1 without a soldier.
    int kit = -1;
    // Joined but not yet playing (the flag the server also sets for bots): a human is then not listed.
    bool waiting = false;
    int gold = 0;
    int silver = 0;
    int bronze = 0;
    // Tagged by the console's "tagPlayerId".
    bool tagged = false;
};

// A team's record of the score manager and the player manager's count.
struct PanelTeamRecord {
    int players = 0;
    int score = 0;
    int kills = 0;
    int deaths = 0;
};

// One entry of the server's map list as the client keeps it.
struct PanelMapEntry {
    std::string map;
    std::string mod;
    // The game play mode: 1 CTF, 2 CQ, 3 TDM, 4 COOP, 5 objective mode.
    int mode = 2;
};

// A vote message of the game (kick and team kick, or map): who started
// it, its subject (player id or map-list index), votes cast and needed,
// the value handed on to the vote feedback (its duration in seconds), the
// status (0 new, 1 not conclusive, 2 passed, 3 vote cast) and the type
// (0 map, 1 kick, 2 team kick).
struct PanelVoteRecord {
    int initiator = 0;
    int target = 0;
    int cast = 0;
    int duration = 0;
    int status = 0;
    int type = 0;
    int needed = 0;
};

// A named control point of the level, in the object manager's order.
struct PanelControlPoint {
    std::string name;
    int team = 0;
};

// A placed camera of the game's list.
struct PanelCamera {
    int id = 0;
    int team = 0;
    int owner = 0;
    float timeLeft = 0.0f;
};

// The settings of a game server in this process, as the briefing shows
// them: friendly fire and the ticket ratio as factors (1.0 is 100 %).
struct PanelServerSettings {
    float friendlyFire = 1.0f;
    int scoreLimit = 0;
    float ticketRatio = 1.0f;
    bool allowNoseCam = true;
};

class IPanelGame {
public:
    virtual ~IPanelGame() = default;

    // A score manager exists (a round can be listed).
    virtual bool hasScores() = 0;
    // The player manager's ranking order.
    virtual std::vector<PanelPlayer> rankedPlayers() = 0;
    virtual bool findPanelPlayer(int id, PanelPlayer& out) = 0;
    virtual PanelTeamRecord teamRecord(int team) = 0;
    // The local player's id and team; false without one.
    virtual bool localPlayer(int& id, int& team) = 0;
    // Skirmish, campaign or game kind 4.
    virtual bool isSinglePlayerGame() = 0;
    virtual bool isLocalPlayerAlive() = 0;

    // Start or join a vote through the game's command interface; false when nothing was sent.
    virtual bool voteKick(int playerId) = 0;
    virtual bool voteKickTeam(int playerId) = 0;
    virtual bool voteMap(int mapIndex) = 0;

    // The server's map list (its first 256 maps) and whether a mod is installed.
    virtual std::vector<PanelMapEntry> mapList() = 0;
    virtual bool hasMod(const std::string& mod) = 0;
    // The menu host's server message line.
    virtual void serverMessage(const std::string& text) = 0;
    // The game clock in seconds.
    virtual double gameTime() = 0;
    // The name of the key bound to a game input ("" when none).
    virtual std::u16string keyName(int input) = 0;
    // The running map's name, the server's name and address.
    virtual std::string currentMapName() = 0;
    virtual std::string serverName() = 0;
    virtual std::string serverAddress() = 0;

    // The radio: a team or local message through the game (a client's
    // requests, a listen server's own); false when nothing was sent.
    virtual bool sendRadio(int id, bool team) = 0;
    // The map grid text of a player's position ("" when unknown).
    virtual std::string gridTextOfPlayer(int playerId) = 0;
    // The radio sound set's voice, and the sender's soldier's voice, hand sign and mouth shapes.
    virtual void playRadioVoice(int voice) = 0;
    virtual void playSoldierRadio(int playerId, int voice, int handSign, const std::string& visemes) = 0;
    // The team skin name of a team ("UsEnglish", "German" ...).
    virtual std::string teamSkinName(int team) = 0;
    // The level's named control points that can change team, and the
    // grid text of one; the index of the one nearest the local player's
    // controlled object (-1 without one).
    virtual std::vector<PanelControlPoint> controlPoints() = 0;
    virtual std::string gridTextOfControlPoint(int index) = 0;
    virtual int nearestControlPoint() = 0;
    // -1 when the player is on foot, else his vehicle's category (0 land, 1 sea, 2 air).
    virtual int vehicleCategory(int playerId) = 0;
    // The spawn screen's kit of the local player (3 medic, 4 engineer).
    virtual int localKit() = 0;
    // A player asks for a medic (or for repairs): the HUD marks him.
    virtual void markPlayerNeeds(int playerId, bool medic) = 0;
    // The player's map icon blinks for the radio's blink time.
    virtual void blinkPlayer(int playerId) = 0;
    // The game settings "ignoreRadioText" and "ignoreRadioAudio".
    virtual bool ignoreRadioText() = 0;
    virtual bool ignoreRadioAudio() = 0;
    // The loading menu is up (the radio keys are ignored, the briefing waits).
    virtual bool isLoading() = 0;
    // The game server's settings; false without a server in this process.
    virtual bool serverSettings(PanelServerSettings& out) = 0;
    // The running game's play mode (1 CTF, 2 CQ, 3 TDM, 4 COOP, 5 objective mode); 0 without a game.
    virtual int gamePlayMode() = 0;

    // The lexicon's text of a key (the key itself when missing).
    virtual std::u16string lexiconText(const std::string& key) = 0;

    // The game's placed cameras, in the order added.
    virtual std::vector<PanelCamera> cameras() = 0;
    // The local player's controlled object may look through placed cameras.
    virtual bool hasCameraView() = 0;
    // Tells the game which camera to view from (-1 none); false when the
    // controlled object has no camera to steer.
    virtual bool setCameraTarget(int cameraId) = 0;
};

// The lexicon's text of a key (the key itself when missing), as a game answers lexiconText.
std::u16string lexiconTextOf(const std::string& key);

// The panels' game of none: no players, no scores, nothing sent. The
// panels' stand-in while no game runs; a test's stand-in derives from it.
class NoPanelGame : public IPanelGame {
public:
    bool hasScores() override { return false; }
    std::vector<PanelPlayer> rankedPlayers() override { return {}; }
    bool findPanelPlayer(int /*id*/, PanelPlayer& /*out*/) override { return false; }
    PanelTeamRecord teamRecord(int /*team*/) override { return {}; }
    bool localPlayer(int& /*id*/, int& /*team*/) override { return false; }
    bool isSinglePlayerGame() override { return false; }
    bool isLocalPlayerAlive() override { return false; }
    bool voteKick(int /*playerId*/) override { return false; }
    bool voteKickTeam(int /*playerId*/) override { return false; }
    bool voteMap(int /*mapIndex*/) override { return false; }
    std::vector<PanelMapEntry> mapList() override { return {}; }
    bool hasMod(const std::string& /*mod*/) override { return true; }
    void serverMessage(const std::string& /*text*/) override {}
    double gameTime() override { return 0.0; }
    std::u16string keyName(int /*input*/) override { return {}; }
    std::string currentMapName() override { return {}; }
    std::string serverName() override { return {}; }
    std::string serverAddress() override { return {}; }
    bool sendRadio(int /*id*/, bool /*team*/) override { return false; }
    std::string gridTextOfPlayer(int /*playerId*/) override { return {}; }
    void playRadioVoice(int /*voice*/) override {}
    void playSoldierRadio(int /*playerId*/, int /*voice*/, int /*handSign*/, const std::string& /*visemes*/) override {}
    std::string teamSkinName(int /*team*/) override { return {}; }
    std::vector<PanelControlPoint> controlPoints() override { return {}; }
    std::string gridTextOfControlPoint(int /*index*/) override { return {}; }
    int nearestControlPoint() override { return -1; }
    int vehicleCategory(int /*playerId*/) override { return -1; }
    int localKit() override { return -1; }
    void markPlayerNeeds(int /*playerId*/, bool /*medic*/) override {}
    void blinkPlayer(int /*playerId*/) override {}
    bool ignoreRadioText() override { return false; }
    bool ignoreRadioAudio() override { return false; }
    bool isLoading() override { return false; }
    bool serverSettings(PanelServerSettings& /*out*/) override { return false; }
    int gamePlayMode() override { return 0; }
    std::u16string lexiconText(const std::string& key) override { return lexiconTextOf(key); }
    std::vector<PanelCamera> cameras() override { return {}; }
    bool hasCameraView() override { return false; }
    bool setCameraTarget(int /*cameraId*/) override { return false; }
};

} // namespace tovi::tw
