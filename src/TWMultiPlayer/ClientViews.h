/*
 * ClientViews: what the game client shows. Every part of the client writes
 * here through the client's views; the record below is always kept (a
 * headless client, tests and the console read it), and a windowed client
 * installs a sink that hands each notice to its HUD in the frame it
 * arrives:
 *
 *     client.views().chatAreaLines.back();   // the last line of the chat area
 *     client.views().setSink(&hudSink);      // the HUD hears every later notice
 *
 * The sink's texts are as the peers sent them: the HUD cuts and cleans them.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tovi::tw {

// The HUD's side of the client's notices. Teams are 1 (Axis) and 2 (Allied),
// 0 for none; players are ids. Every notice has an empty default.
class IClientViewSink {
public:
    virtual ~IClientViewSink() = default;
    // A chat line of a player (-1 or fromServer: the server's own text).
    virtual void chatLine(const std::string& /*text*/, int32_t /*sender*/, bool /*toAll*/, bool /*fromServer*/) {}
    // A broadcast of the server's console ("admin.serverMessage").
    virtual void serverMessage(const std::string& /*text*/) {}
    // The single game message's lexicon key ("" clears it).
    virtual void gameMessage(const std::string& /*key*/) {}
    // A player joined a team.
    virtual void playerJoinedTeam(int32_t /*player*/, int32_t /*team*/) {}
    // A player entered (or left) the local player's vehicle.
    virtual void vehicleShared(int32_t /*player*/, bool /*entered*/) {}
    // A kill line: killer, weapon template name ("" for none), victim (-1 for none), kind of the
    // score message (3 kill, 4 death, 6 team kill); personal when the local player is concerned.
    virtual void killLine(int32_t /*killer*/, const std::string& /*weapon*/, int32_t /*victim*/, int32_t /*kind*/,
                          bool /*personal*/) {}
    virtual void radioLine(int32_t /*sender*/, int32_t /*messageType*/, bool /*broadcast*/) {}
    // A hit from a screen sector (1 based) with a strength 0..1.
    virtual void hitDirection(int32_t /*sector*/, float /*strength*/) {}
    virtual void vote(int32_t /*type*/, int32_t /*item*/, bool /*withBuffer*/) {}
    // A flag's message (type 0..7 as the ticket display numbers them) about a player.
    virtual void flagMessage(int32_t /*type*/, int32_t /*player*/) {}
    // A game event's icon beside a player.
    virtual void gameEventIcon(int32_t /*player*/, int32_t /*kind*/) {}
    // The sniper scope on or off.
    virtual void scope(bool /*on*/) {}
    // The local player died: the spawn screen opens.
    virtual void spawnScreenOpened() {}
    // The HUD is reset (a disconnection).
    virtual void hudReset() {}
    // A player left the game (a client learnt of it, or the server destroyed him).
    virtual void playerLeft(int32_t /*player*/) {}
};

// The sink of this process's own HUD, for what a listen server tells it
// directly; null without menus.
inline IClientViewSink*& localViewSink()
{
    static IClientViewSink* sink = nullptr;
    return sink;
}

struct ClientViews {
    // A server decides how many lines it sends: each list keeps its most recent c_linesKept.
    static constexpr size_t c_linesKept = 64;
    template <class T>
    static void keep(std::vector<T>& lines, std::type_identity_t<T> line)
    {
        if (lines.size() >= c_linesKept)
            lines.erase(lines.begin(), lines.end() - (c_linesKept - 1));
        lines.push_back(std::move(line));
    }

    // The HUD's game message ("" when cleared) and the lines of its chat area.
    std::string gameMessage;
    std::vector<std::string> chatAreaLines;
    // The loading menu: a cancelled join (reason, text), a join again, the wait shown.
    bool joinCancelled = false;
    int32_t cancelReason = 0;
    std::string cancelText;
    std::vector<std::string> joinsAgain;
    int32_t waitShown = 0;
    // Set by the menu while it waits on its own: the client then shows no messages.
    bool loadingMenuWaiting = false;
    int32_t hudResets = 0;
    // The HUD's message lines and server messages; the menus' server name.
    std::vector<std::string> messageLines;
    std::vector<std::string> serverMessages;
    std::string serverName;
    // The installed mod the program must restart into to join this server.
    std::string restartMod;
    // The briefing screen's welcome lines by index.
    std::map<int32_t, std::string> welcomeLines;
    // The briefing's server settings, counted as they arrive: friendly fire
    // and the score or ticket value as the server sent them.
    struct RoundStatus {
        float friendlyFire = 1.0f;
        float ratioValue = 0.0f;
        bool allowNoseCam = true;
    };
    RoundStatus roundStatus;
    int64_t roundStatusCount = 0;
    // The HUD's game-event icons (player, kind), kill lines, personal line,
    // radio lines, hit directions (index, strength) and vote displays; the
    // spawn screen's openings.
    std::vector<std::pair<std::string, int32_t>> gameEventIcons;
    std::vector<std::string> killLines;
    std::string personalLine;
    std::vector<std::string> radioMessages;
    std::vector<std::pair<int32_t, float>> hitDirections;
    struct VoteShown {
        int32_t type;
        int32_t item;
        bool withBuffer;
    };
    std::vector<VoteShown> votes;
    // In-game panels: every vote message as it came (the map votes with the
    // counts by map at that moment), counted so that a reader takes each once.
    struct VoteRecord {
        int32_t initiator, item, cast, duration, status, type, needed;
        std::vector<int32_t> counts;
    };
    std::vector<VoteRecord> voteRecords;
    int64_t voteRecordCount = 0;
    // In-game panels: radio messages as they came (sender, message id, to
    // the team rather than those in range), counted alike.
    struct RadioRecord {
        int32_t sender, id;
        bool team;
    };
    std::vector<RadioRecord> radioRecords;
    int64_t radioRecordCount = 0;
    int32_t spawnScreenOpened = 0;
    // The vehicle HUD's control map switches ("vehicle" or "default"), the
    // scope overlay, and the impact effects started (template name).
    std::vector<std::string> controlMaps;
    bool scopeOverlay = false;
    std::vector<std::string> impactEffects;

    // Null: only the record. The sink outlives the client or is set back to null first.
    void setSink(IClientViewSink* sink) { m_sink = sink; }
    IClientViewSink* sink() const { return m_sink; }
    // The game message; the sink hears of a change only.
    void setGameMessage(const std::string& key)
    {
        if (key == gameMessage)
            return;
        gameMessage = key;
        notify(&IClientViewSink::gameMessage, key);
    }
    // Calls the sink's notice when one is installed.
    template <class Member, class... Args>
    void notify(Member member, Args&&... args)
    {
        if (m_sink != nullptr)
            (m_sink->*member)(std::forward<Args>(args)...);
    }

private:
    IClientViewSink* m_sink = nullptr;
};

// A prediction marker the client would draw: "-=P=-" at a screen pixel in a colour.
struct PredictionMarker {
    int32_t x;
    int32_t y;
    uint32_t colour;
};

} // namespace tovi::tw
