/*
 * ClientViews: what the game client shows, as the stand-ins of the HUD, the
 * loading menu, the briefing and the spawn screen record it (this build
 * draws no menus). Every part of the client writes here through the
 * client's views; tests and the console read it:
 *
 *     client.views().chatAreaLines.back();   // the last line of the chat area
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tovi::tw {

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
};

// A prediction marker the client would draw: "-=P=-" at a screen pixel in a colour.
struct PredictionMarker {
    int32_t x;
    int32_t y;
    uint32_t colour;
};

} // namespace tovi::tw
