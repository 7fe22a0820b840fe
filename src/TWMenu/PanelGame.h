/*
 * What the in-game panels (scoreboard, map vote, vote feedback, radio,
 * cameras, briefing) ask of the running game: its players in ranking
 * order, the team records, the map list, the vote commands, the radio's
 * sending and the clock. The application implements it and hands it to
 * InGameComponents; tests hand in their own. Every answer has a neutral
 * default (no game), so a stand-in overrides only what it watches:
 *
 *     struct Game : IPanelGame { bool voteMap(int index) override { sent.push_back(index); return true; } };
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
    virtual bool hasScores() { return false; }
    // The player manager's ranking order.
    virtual std::vector<PanelPlayer> rankedPlayers() { return {}; }
    virtual bool findPanelPlayer(int /*id*/, PanelPlayer& /*out*/) { return false; }
    virtual PanelTeamRecord teamRecord(int /*team*/) { return {}; }
    // The local player's id and team; false without one.
    virtual bool localPlayer(int& /*id*/, int& /*team*/) { return false; }
    // Skirmish, campaign or game kind 4.
    virtual bool isSinglePlayerGame() { return false; }
    virtual bool isLocalPlayerAlive() { return false; }

    // Start or join a vote through the game's command interface; false when nothing was sent.
    virtual bool voteKick(int /*playerId*/) { return false; }
    virtual bool voteKickTeam(int /*playerId*/) { return false; }
    virtual bool voteMap(int /*mapIndex*/) { return false; }

    // The server's map list (its first 256 maps) and whether a mod is installed.
    virtual std::vector<PanelMapEntry> mapList() { return {}; }
    virtual bool hasMod(const std::string& /*mod*/) { return true; }
    // The menu host's server message line.
    virtual void serverMessage(const std::string& /*text*/) {}
    // The game clock in seconds.
    virtual double gameTime() { return 0.0; }
    // The name of the key bound to a game input ("" when none).
    virtual std::u16string keyName(int /*input*/) { return {}; }
    // The running map's name, the server's name and address.
    virtual std::string currentMapName() { return {}; }
    virtual std::string serverName() { return {}; }
    virtual std::string serverAddress() { return {}; }

    // The radio: a team or local message through the game (a client's
    // requests, a listen server's own); false when nothing was sent.
    virtual bool sendRadio(int /*id*/, bool /*team*/) { return false; }
    // The map grid text of a player's position ("" when unknown).
    virtual std::string gridTextOfPlayer(int /*playerId*/) { return {}; }
    // The radio sound set's voice, and the sender's soldier's voice, hand sign and mouth shapes.
    virtual void playRadioVoice(int /*voice*/) {}
    virtual void playSoldierRadio(int /*playerId*/, int /*voice*/, int /*handSign*/, const std::string& /*visemes*/) {}
    // The team skin name of a team ("UsEnglish", "German" ...).
    virtual std::string teamSkinName(int /*team*/) { return {}; }
    // The level's named control points that can change team, and the
    // grid text of one; the index of the one nearest the local player's
    // controlled object (-1 without one).
    virtual std::vector<PanelControlPoint> controlPoints() { return {}; }
    virtual std::string gridTextOfControlPoint(int /*index*/) { return {}; }
    virtual int nearestControlPoint() { return -1; }
    // -1 when the player is on foot, else his vehicle's category (0 land, 1 sea, 2 air).
    virtual int vehicleCategory(int /*playerId*/) { return -1; }
    // The spawn screen's kit of the local player (3 medic, 4 engineer).
    virtual int localKit() { return -1; }
    // A player asks for a medic (or for repairs): the HUD marks him.
    virtual void markPlayerNeeds(int /*playerId*/, bool /*medic*/) {}
    // The player's map icon blinks for the radio's blink time.
    virtual void blinkPlayer(int /*playerId*/) {}
    // The game settings "ignoreRadioText" and "ignoreRadioAudio".
    virtual bool ignoreRadioText() { return false; }
    virtual bool ignoreRadioAudio() { return false; }
    // The loading menu is up (the radio keys are ignored, the briefing waits).
    virtual bool isLoading() { return false; }
    // The game server's settings; false without a server in this process.
    virtual bool serverSettings(PanelServerSettings& /*out*/) { return false; }
    // The running game's play mode (1 CTF, 2 CQ, 3 TDM, 4 COOP, 5 objective mode); 0 without a game.
    virtual int gamePlayMode() { return 0; }

    // The lexicon's text of a key (the key itself when missing).
    virtual std::u16string lexiconText(const std::string& key);

    // The game's placed cameras, in the order added.
    virtual std::vector<PanelCamera> cameras() { return {}; }
    // The local player's controlled object may look through placed cameras.
    virtual bool hasCameraView() { return false; }
    // Tells the game which camera to view from (-1 none); false when the
    // controlled object has no camera to steer.
    virtual bool setCameraTarget(int /*cameraId*/) { return false; }
};

} // namespace tovi::tw
