/*
 * Cuts queued chat messages into timed fragments on the sending side and joins them again on the
 * receiving side. queueMessage fills the queue and nextFragment drains it from the front, so
 * messages leave whole and in order. receiveFragment passes each fragment to takeFragment, which
 * checks it against the message being joined, and hands the text to the game once the received
 * count equals the total. The two directions share no state, and one message is joined at a time,
 * so fragments must arrive in the order they were sent.
 */
#include "TWMultiPlayer/StringManager.h"

#include <algorithm>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/System.h"
#include "Engine/World/IGame.h"
#include "TWGame/Game.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::DTDebug;
using kov2::DTWarning;

namespace {

constexpr const char* c_stringManagerSource = "TWMultiPlayer\\StringManager";
constexpr const char* c_tooMuchData = "vuq: corrupted chat fragment state; too much data for buffer";

// The constant false lets a caller log and reject in one return statement. The logged line number
// is the one in this function, so the message text is what tells the cases apart.
bool refuse(const char* message)
{
    DebugMessage(DTWarning, c_stringManagerSource, __LINE__) << message;
    return false;
}

} // namespace

bool StringManager::queueMessage(const std::string& text, bool toAll, int32_t senderId, bool fromServer,
                                 bool broadcast)
{
    // The limit depends on the new message, but the count covers the whole queue: with four
    // messages waiting, a client's fifth is refused while a server message still fits.
    const size_t limit = fromServer ? c_serverQueue : c_clientQueue;
    if (m_queue.size() >= limit) {
        DebugMessage(DTWarning, c_stringManagerSource, __LINE__) << "chat queue choked; not sending message";
        // Each refused message restarts the choke period from the current time.
        m_choked = true;
        m_chokedTime = kov2::io::getTime();
        return false;
    }
    ChatMessage message;
    message.toAll = toAll ? 1 : 0;
    message.length = int32_t(copyEventText(message.text, sizeof message.text, text, c_chatMessageChars));
    message.senderId = senderId;
    message.fromServer = fromServer;
    message.broadcast = broadcast;
    m_queue.push_back(message);
    return true;
}

// The sender stays -1 here; the receiving side puts in the player id it knows for the connection.
bool StringManager::queueChat(const std::string& text, bool toAll) { return queueMessage(text, toAll, -1, false, false); }

GEChatFragment* StringManager::nextFragment()
{
    // An empty queue returns before the clock is read, so waiting without messages does not push
    // back the next fragment.
    if (m_queue.empty())
        return nullptr;
    const double now = kov2::io::getTime();
    if (now - m_lastFragmentTime < c_fragmentInterval)
        return nullptr;
    m_lastFragmentTime = now;
    ChatMessage& message = m_queue.front();
    const int32_t available = message.length - message.sent;
    // A message of 40 bytes leaves as 15, 15 and 10. One of length 0 still sends a single empty
    // first fragment, which the receiver completes at once.
    const int32_t size = std::min(available, int32_t(c_chatFragmentBytes));
    DebugMessage(DTDebug, c_stringManagerSource, __LINE__) << "vuq: streaming " << size << " of " << available << " available";
    auto* fragment = new GEChatFragment(message, message.sent, size, message.sent == 0);
    // Without memory the same bytes go with the next fragment.
    if (fragment == nullptr)
        return nullptr;
    message.sent += size;
    if (message.sent >= message.length) {
        DebugMessage(DTDebug, c_stringManagerSource, __LINE__) << "vuq: streaming finished";
        // Popped only after the last use of message, which is a reference into the queue.
        m_queue.pop_front();
    }
    return fragment;
}

// A message completes when exactly its total has arrived: bytes past the
// total would leave it open for good, and with it the connection's chat.
bool StringManager::takeFragment(const GEChatFragment& fragment)
{
    if (m_receiving) {
        if (fragment.first)
            return refuse("vuq: corrupted chat fragment state; attempt to stream several messages at once");
        // With 60 of 63 bytes joined, a fragment of 15 would make 75 and is refused.
        if (m_received + fragment.length > m_totalLength) {
            // The message can never complete: the next one starts afresh.
            m_receiving = false;
            return refuse(c_tooMuchData);
        }
        std::memcpy(m_text + m_received, fragment.text, fragment.length);
        m_received += fragment.length;
        return true;
    }
    if (!fragment.first)
        return refuse("vuq: expected new chat message fragment");
    // A peer could otherwise make the receiver gather without end.
    if (fragment.totalLength > c_chatMessageChars)
        return refuse(c_tooMuchData);
    // Equality passes: a first fragment that holds its whole message completes it immediately.
    if (fragment.length > fragment.totalLength)
        return refuse("vuq: corrupted chat fragment state; fragment longer than its message");
    m_receiving = true;
    m_toAll = fragment.toAll;
    m_fromServer = fragment.fromServer;
    m_broadcast = fragment.broadcast;
    m_totalLength = fragment.totalLength;
    m_senderId = fragment.fromServer ? -1 : fragment.senderId;
    std::memset(m_text, 0, sizeof m_text);
    std::memcpy(m_text, fragment.text, fragment.length);
    m_received = fragment.length;
    return true;
}

// True means the fragment was accepted, not that a message is complete or was delivered.
bool StringManager::receiveFragment(const GEChatFragment& fragment, int32_t senderPlayerId)
{
    if (!takeFragment(fragment))
        return false;
    if (m_received != m_totalLength)
        return true;
    // The state is closed before the handler runs, so the next fragment must start a new message.
    m_receiving = false;
    // The id known for the connection replaces the one the fragment carried; with -1 the
    // fragment's own id stands.
    if (senderPlayerId != -1)
        m_senderId = senderPlayerId;
    // Without a game that takes chat messages the finished text is dropped, and the result is
    // still true.
    if (auto* chat = kov2::queryInterfaceAs<kov2::world::IChatMessages>(kov2::world::getCurrentGame()))
        chat->chatMessage(m_toAll, std::string(m_text, size_t(m_received)), m_totalLength, m_senderId, m_fromServer,
                          m_broadcast);
    return true;
}

// The choke ends lazily, in the first call after the period: an overflow at 100 s reads as choked
// until just before 110 s. queueMessage does not ask, so the caller has to.
bool StringManager::isChoked()
{
    if (kov2::world::getGameServer() != nullptr || !m_choked)
        return false;
    if (kov2::io::getTime() - m_chokedTime < c_chokeSeconds)
        return true;
    m_choked = false;
    m_chokedTime = c_never;
    return false;
}

} // namespace tovi::tw
