/*
 * ChatSession: the lobby's chat connection. It holds one ChatClient (none
 * until connect succeeds), the lobby's user data and the callbacks the
 * lobby supplies, and hands them to the client: the connection's callbacks
 * to connect, the channel's to channel entry, the user list's to the user
 * listing. Every call but connect does nothing without a client; each
 * goes out without waiting, and results arrive from think():
 *
 *     ChatSessionCallbacks callbacks;                  // connected, entered, users ...
 *     ChatSession chat(callbacks, this);
 *     std::string host; int port;
 *     if (splitChatEndpoint(readListingSettings().chat, host, port))
 *         chat.connect(host, port, "Ann", "ann", "Ann A.");
 *     chat.think();                                    // once a frame
 *     chat.enterChannel("#halvo", "");                 // after the connected callback
 *
 * The user data is the param of every callback the session hands on.
 */
#pragma once

#include <string>

#include "Matchmaking/ChatClient.h"

namespace tovi::matchmaking {

struct ChatSessionCallbacks {
    ChatGlobalCallbacks global;
    ChatNickErrorFn nickError = nullptr;
    ChatConnectFn connected = nullptr;
    ChatChannelCallbacks channel;
    ChatEnterChannelFn entered = nullptr;
    ChatEnumUsersFn users = nullptr;
};

class ChatSession {
public:
    ChatSession(const ChatSessionCallbacks& callbacks, void* userData);
    ~ChatSession();
    ChatSession(const ChatSession&) = delete;
    ChatSession& operator=(const ChatSession&) = delete;

    // A connection made before is closed first. False when none could be
    // started (no server given, it does not resolve or refuses).
    bool connect(const std::string& server, int port, const std::string& nick, const std::string& user,
                 const std::string& name);
    void enterChannel(const std::string& channel, const std::string& password);
    void enumUsers(const std::string& channel);
    void disconnect();
    void think();
    void leaveChannel(const std::string& channel, const std::string& reason);
    void sendChannelMessage(const std::string& channel, const std::string& text);
    void sendUserMessage(const std::string& user, const std::string& text);

    // Null until connect succeeded and after disconnect.
    ChatClient* client() const { return m_client; }

private:
    ChatClient* m_client = nullptr;
    void* m_userData;
    ChatSessionCallbacks m_callbacks;
};

} // namespace tovi::matchmaking
