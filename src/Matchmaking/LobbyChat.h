/*
 * LobbyChat: what the multiplayer lobby keeps of its chat channel. It
 * connects through a ChatSession, enters the one channel once the server
 * welcomed it, asks for the channel's users once inside, and then follows
 * joins, parts, nick changes and messages. The menus read the lines and
 * the users and refill their lists when the revision moved:
 *
 *     LobbyChat chat;
 *     chat.start("chat.example", 6667, "Ann", "#halvo");
 *     chat.think();                                    // once a frame
 *     if (chat.revision() != shown) { ...lines(), users()... }
 */
#pragma once

#include <string>
#include <vector>

#include "Matchmaking/ChatSession.h"

namespace tovi::matchmaking {

class LobbyChat {
public:
    // The oldest lines go first beyond this many.
    static constexpr size_t c_maxLines = 100;

    LobbyChat();
    // The session reports its closing to the members, so it closes while they live.
    ~LobbyChat();
    LobbyChat(const LobbyChat&) = delete;
    LobbyChat& operator=(const LobbyChat&) = delete;

    // False when no connection could be started; a running one is closed first.
    bool start(const std::string& server, int port, const std::string& nick, const std::string& channel);
    void stop();
    void think();

    bool inChannel() const { return m_inChannel; }
    const std::string& channel() const { return m_channel; }
    // "<nick>: <text>", oldest first.
    const std::vector<std::string>& lines() const { return m_lines; }
    // The channel's nicks, sorted without regard to case.
    const std::vector<std::string>& users() const { return m_users; }
    // Moves on every change of the lines or the users.
    int revision() const { return m_revision; }

private:
    static LobbyChat& of(void* param) { return *static_cast<LobbyChat*>(param); }
    static void onConnected(ChatClient*, int success, void* param);
    static void onDisconnected(ChatClient*, const char* reason, void* param);
    static void onEntered(ChatClient*, int success, int result, const char* channel, void* param);
    static void onUsers(ChatClient*, int success, const char* channel, int count, ChatTexts nicks, const int* modes,
                        void* param);
    static void onMessage(ChatClient*, const char* channel, const char* user, const char* message, int type,
                          void* param);
    static void onJoined(ChatClient*, const char* channel, const char* user, int mode, void* param);
    static void onParted(ChatClient*, const char* channel, const char* user, int why, const char* reason,
                         const char* kicker, void* param);
    static void onNick(ChatClient*, const char* channel, const char* oldNick, const char* newNick, void* param);
    static void onKicked(ChatClient*, const char* channel, const char* user, const char* reason, void* param);
    static ChatSessionCallbacks callbacks();

    bool ours(const char* channel) const;
    void addLine(std::string line);
    void removeUser(const std::string& nick);
    void insertUser(const std::string& nick);
    void leftChannel();

    ChatSession m_session;
    std::string m_channel;
    bool m_inChannel = false;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_users;
    int m_revision = 0;
};

} // namespace tovi::matchmaking
