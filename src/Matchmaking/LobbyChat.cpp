#include "Matchmaking/LobbyChat.h"

#include <algorithm>
#include <strings.h>
#include <utility>

#include "Engine/Core/StringUtil.h"

namespace tovi::matchmaking {

namespace {

bool sameNick(const std::string& a, const char* b) { return b != nullptr && strcasecmp(a.c_str(), b) == 0; }

bool nickBefore(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

// What the server names and says, as the menus may show it.
std::string shown(const char* text, size_t maxBytes = ChatClient::c_maxName)
{
    return kov2::cutUtf8(kov2::cleanShownText(text != nullptr ? text : ""), maxBytes);
}

const char* enterFailure(int result)
{
    switch (result) {
    case CERNoSuchChannel: return "there is no such channel";
    case CERChannelFull: return "the channel is full";
    case CERInviteOnly: return "the channel takes invited users only";
    case CERBanned: return "we are banned from it";
    case CERBadPassword: return "it asks for a password";
    case CERTooManyChannels: return "we are in too many channels";
    case CERTimedOut: return "the server did not answer in 30 s";
    case CERBadChannelMask: return "the server does not take its name";
    default: return "the server refused";
    }
}

} // namespace

ChatSessionCallbacks LobbyChat::callbacks()
{
    ChatSessionCallbacks c;
    c.global.disconnected = &onDisconnected;
    c.nickError = &onNickError;
    c.connected = &onConnected;
    c.channel.channelMessage = &onMessage;
    c.channel.userJoined = &onJoined;
    c.channel.userParted = &onParted;
    c.channel.userChangedNick = &onNick;
    c.channel.kicked = &onKicked;
    c.entered = &onEntered;
    c.users = &onUsers;
    return c;
}

LobbyChat::LobbyChat() : m_session(callbacks(), this) {}

LobbyChat::~LobbyChat()
{
    m_state = LCSOff;
    m_session.disconnect();
}

bool LobbyChat::start(const std::string& server, int port, const std::string& nick, const std::string& channel)
{
    stop();
    m_channel = channel;
    m_server = server + ":" + std::to_string(port);
    if (nick.empty() || channel.empty() || server.empty()) {
        tell("No chat: a chat server, a player name and a channel are needed");
        return false;
    }
    if (!m_session.connect(server, port, nick, nick, nick)) {
        fail("The chat server " + shown(m_server.c_str()) + " cannot be reached");
        return false;
    }
    m_state = LCSConnecting;
    return true;
}

void LobbyChat::stop()
{
    m_state = LCSOff;
    m_session.disconnect();
    leftChannel();
}

void LobbyChat::think() { m_session.think(); }

bool LobbyChat::say(const std::string& text)
{
    if (!inChannel())
        return false;
    const size_t room = c_maxServerLine - std::string("PRIVMSG " + m_channel + " :").size();
    const std::string clean = kov2::cutUtf8(kov2::cleanShownText(text), std::min(room, c_maxShownText));
    if (clean.find_first_not_of(' ') == std::string::npos)
        return false;
    m_session.sendChannelMessage(m_channel, clean);
    return true;
}

void LobbyChat::tell(const std::string& text) { addLine("* " + text); }

void LobbyChat::fail(const std::string& why)
{
    m_state = LCSClosed;
    tell(why);
    leftChannel();
    m_session.disconnect();
}

bool LobbyChat::ours(const char* channel) const { return channel != nullptr && sameNick(m_channel, channel); }

void LobbyChat::addLine(std::string line)
{
    m_lines.push_back(std::move(line));
    if (m_lines.size() > c_maxLines)
        m_lines.erase(m_lines.begin(), m_lines.end() - c_maxLines);
    ++m_revision;
}

void LobbyChat::removeUser(const std::string& nick)
{
    auto it = std::find_if(m_users.begin(), m_users.end(), [&](const std::string& u) { return sameNick(u, nick.c_str()); });
    if (it != m_users.end()) {
        m_users.erase(it);
        ++m_revision;
    }
}

void LobbyChat::insertUser(const std::string& nick)
{
    if (nick.empty() || m_users.size() >= c_maxUsers)
        return;
    m_users.insert(std::upper_bound(m_users.begin(), m_users.end(), nick, nickBefore), nick);
    ++m_revision;
}

void LobbyChat::leftChannel()
{
    if (!m_users.empty())
        ++m_revision;
    if (m_state == LCSInChannel || m_state == LCSEntering)
        m_state = LCSClosed;
    m_users.clear();
}

void LobbyChat::onConnected(ChatClient*, int success, void* param)
{
    LobbyChat& chat = of(param);
    if (chat.m_state != LCSConnecting)
        return;
    if (!success) {
        chat.fail("The chat server " + shown(chat.m_server.c_str()) + " did not let us in");
        return;
    }
    chat.m_state = LCSEntering;
    chat.m_session.enterChannel(chat.m_channel, "");
}

void LobbyChat::onNickError(ChatClient*, int type, const char* nick, void* param)
{
    LobbyChat& chat = of(param);
    if (chat.m_state != LCSConnecting)
        return;
    chat.fail("The chat server refused the nick " + shown(nick) +
              (type == CNENickInUse ? ": it is in use" : ": it is not a valid nick"));
}

void LobbyChat::onDisconnected(ChatClient*, const char* reason, void* param)
{
    LobbyChat& chat = of(param);
    if (chat.m_state == LCSOff || chat.m_state == LCSClosed)
        return;
    // The client's own word for a closed socket says nothing more.
    const std::string why = shown(reason, c_maxShownText);
    const bool said = !why.empty() && why != "Disconnected";
    chat.fail("The chat server closed the connection" + (said ? ": " + why : std::string()));
}

void LobbyChat::onEntered(ChatClient*, int success, int result, const char* channel, void* param)
{
    LobbyChat& chat = of(param);
    if (!chat.ours(channel) || chat.m_state != LCSEntering)
        return;
    if (!success) {
        chat.fail("Could not enter " + shown(channel) + ": " + enterFailure(result));
        return;
    }
    chat.m_state = LCSInChannel;
    chat.m_session.enumUsers(chat.m_channel);
}

void LobbyChat::onUsers(ChatClient*, int success, const char* channel, int count, ChatTexts nicks, const int*,
                        void* param)
{
    LobbyChat& chat = of(param);
    if (!success || !chat.ours(channel) || nicks == nullptr || !chat.inChannel())
        return;
    chat.m_users.clear();
    for (int i = 0; i < count; ++i)
        if (nicks[i] != nullptr)
            if (std::string nick = shown(nicks[i]); !nick.empty())
                chat.m_users.push_back(std::move(nick));
    std::sort(chat.m_users.begin(), chat.m_users.end(), nickBefore);
    if (chat.m_users.size() > c_maxUsers)
        chat.m_users.resize(c_maxUsers);
    ++chat.m_revision;
}

void LobbyChat::onMessage(ChatClient*, const char* channel, const char* user, const char* message, int, void* param)
{
    LobbyChat& chat = of(param);
    if (chat.ours(channel) && user != nullptr && message != nullptr)
        chat.addLine(shown(user) + ": " + shown(message, c_maxShownText));
}

void LobbyChat::onJoined(ChatClient*, const char* channel, const char* user, int, void* param)
{
    LobbyChat& chat = of(param);
    if (!chat.ours(channel) || user == nullptr)
        return;
    const std::string nick = shown(user);
    chat.removeUser(nick);
    chat.insertUser(nick);
}

void LobbyChat::onParted(ChatClient*, const char* channel, const char* user, int, const char*, const char*,
                         void* param)
{
    LobbyChat& chat = of(param);
    if (chat.ours(channel) && user != nullptr)
        chat.removeUser(shown(user));
}

void LobbyChat::onNick(ChatClient*, const char* channel, const char* oldNick, const char* newNick, void* param)
{
    LobbyChat& chat = of(param);
    if (!chat.ours(channel) || oldNick == nullptr || newNick == nullptr)
        return;
    const std::string old = shown(oldNick);
    auto it = std::find_if(chat.m_users.begin(), chat.m_users.end(),
                           [&](const std::string& u) { return sameNick(u, old.c_str()); });
    if (it == chat.m_users.end())
        return;
    chat.m_users.erase(it);
    ++chat.m_revision;
    chat.insertUser(shown(newNick));
}

void LobbyChat::onKicked(ChatClient*, const char* channel, const char* user, const char*, void* param)
{
    LobbyChat& chat = of(param);
    if (chat.ours(channel))
        chat.fail("Kicked from " + shown(channel) + " by " + shown(user));
}

} // namespace tovi::matchmaking
