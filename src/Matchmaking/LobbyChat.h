/*
 * LobbyChat: what the multiplayer lobby keeps of its chat channel. It
 * connects through a ChatSession, enters the one channel once the server
 * welcomed it, asks for the channel's users once inside, and then follows
 * joins, parts, nick changes and messages. The menus read the lines and
 * the users and refill their lists when the revision moved; what the
 * player types goes out with say():
 *
 *     LobbyChat chat;
 *     chat.start("chat.example", 6667, "Ann", "#halvo");
 *     chat.think();                                    // once a frame
 *     if (chat.revision() != shown) { ...lines(), users()... }
 *     chat.say("hello");                               // once in the channel
 *
 * Everything the server sends is shown cleaned (no control or reordering
 * characters, well-formed UTF-8) and within bounds. What happens to the
 * connection (a refusal, a nick the server will not take, a channel it will
 * not let us into, its closing) is told once as a line of its own,
 * starting with "* ", among the channel's lines.
 */
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Matchmaking/ChatSession.h"

namespace tovi::matchmaking {

class LobbyChat {
public:
    enum State {
        LCSOff = 0,        // not started, or stopped
        LCSConnecting = 1, // waiting for the server's welcome
        LCSEntering = 2,   // welcomed, the channel's entry asked
        LCSInChannel = 3,
        LCSClosed = 4, // refused, failed or closed; told in the lines
    };

    // The oldest lines go first beyond this many.
    static constexpr size_t c_maxLines = 100;
    // The user list shows at most this many nicks.
    static constexpr size_t c_maxUsers = 1000;
    // A shown line's text (after "<nick>: ") holds at most this many bytes.
    static constexpr size_t c_maxShownText = 400;
    // A server takes lines of 512 bytes with their line end.
    static constexpr size_t c_maxServerLine = 510;

    LobbyChat();
    // The session reports its closing to the members, so it closes while they live.
    ~LobbyChat();
    LobbyChat(const LobbyChat&) = delete;
    LobbyChat& operator=(const LobbyChat&) = delete;

    // False when no connection could be started (told in the lines); a
    // running one is closed first.
    bool start(const std::string& server, int port, const std::string& nick, const std::string& channel);
    void stop();
    void think();
    // Says the text on the channel, cleaned and cut to what one line may
    // carry; false when not in the channel or nothing is left to say. The
    // line comes back among the lines from a later think().
    bool say(const std::string& text);
    // A line of the lobby's own ("* " and the text).
    void tell(const std::string& text);

    State state() const { return m_state; }
    bool inChannel() const { return m_state == LCSInChannel; }
    const std::string& channel() const { return m_channel; }
    // "<nick>: <text>" and the lobby's "* " lines, oldest first.
    const std::vector<std::string>& lines() const { return m_lines; }
    // The channel's nicks, sorted without regard to case.
    const std::vector<std::string>& users() const { return m_users; }
    // Moves on every change of the lines or the users.
    int revision() const { return m_revision; }

private:
    static LobbyChat& of(void* param) { return *static_cast<LobbyChat*>(param); }
    static void onConnected(ChatClient*, int success, void* param);
    static void onNickError(ChatClient*, int type, const char* nick, void* param);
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
    // Tells why and closes the connection; the state becomes LCSClosed.
    void fail(const std::string& why);

    ChatSession m_session;
    std::string m_channel;
    std::string m_server;
    State m_state = LCSOff;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_users;
    int m_revision = 0;
};

} // namespace tovi::matchmaking
