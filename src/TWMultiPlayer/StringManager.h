/*
 * Chat text between server and clients: every connection owns one string
 * manager. Outgoing messages wait in a short queue (4 for a client, 16 for
 * the server's messages) and leave as GEChatFragment events of at most 15
 * bytes, one every half second; incoming fragments are joined and the
 * finished message goes to the game's chat handler (Game::chatMessage):
 *
 *     connection.getStringManager().queueChat("hello", true);   // say all
 *     if (GEChatFragment* fragment = strings.nextFragment())     // after each packet
 *         { events.sendEvent(fragment); delete fragment; }
 *     strings.receiveFragment(*fragment, senderPlayerId);        // -1 on a client
 *
 * A client whose queue overflowed is choked for 10 seconds (isChoked).
 * Times come from the engine clock.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "TWMultiPlayer/GameEvents.h"

namespace tovi::tw {

class StringManager {
public:
    static constexpr size_t c_clientQueue = 4;
    static constexpr size_t c_serverQueue = 16;
    static constexpr double c_fragmentInterval = 0.5;
    static constexpr double c_chokeSeconds = 10.0;
    static constexpr double c_never = -100.0;
    static constexpr int32_t c_receiveBytes = 65;

    // False (and choked) when the queue is full; a text above 63 characters is cut.
    bool queueMessage(const std::string& text, bool toAll, int32_t senderId, bool fromServer, bool broadcast);
    // A player's say (toAll) or team say.
    bool queueChat(const std::string& text, bool toAll);
    // The next fragment to send, the caller's to delete; null when the queue
    // is empty or the last fragment left less than half a second ago.
    GEChatFragment* nextFragment();
    // Joins a received fragment; a sender id other than -1 names the player
    // of a completed message. False, logged, for a fragment out of place and
    // for one whose bytes do not fit its message's total (a total above 63,
    // or more bytes than the total); the next message then goes through.
    bool receiveFragment(const GEChatFragment& fragment, int32_t senderPlayerId);
    // Never on a server; on a client for 10 s after its queue overflowed.
    bool isChoked();

    size_t getQueuedMessages() const { return m_queue.size(); }
    bool isReceiving() const { return m_receiving; }

private:
    bool takeFragment(const GEChatFragment& fragment);

    std::deque<ChatMessage> m_queue;
    // The message being joined.
    bool m_receiving = false;
    bool m_toAll = false;
    char m_text[c_receiveBytes] = {};
    int32_t m_totalLength = 0;
    int32_t m_senderId = -1;
    bool m_fromServer = false;
    bool m_broadcast = false;
    int32_t m_received = 0;
    double m_lastFragmentTime = c_never;
    bool m_choked = false;
    double m_chokedTime = c_never;
};

} // namespace tovi::tw
