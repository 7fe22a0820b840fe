#include "Matchmaking/LobbyChat.h"

#include <algorithm>
#include <strings.h>
#include <utility>

namespace tovi::matchmaking {

namespace {

bool sameNick(const std::string& a, const char* b) { return b != nullptr && strcasecmp(a.c_str(), b) == 0; }

bool nickBefore(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

} // namespace

ChatSessionCallbacks LobbyChat::callbacks()
{
    ChatSessionCallbacks c;
    c.global.disconnected = &onDisconnected;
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

LobbyChat::~LobbyChat() { m_session.disconnect(); }

bool LobbyChat::start(const std::string& server, int port, const std::string& nick, const std::string& channel)
{
    stop();
    m_channel = channel;
    return !nick.empty() && !channel.empty() && m_session.connect(server, port, nick, nick, nick);
}

void LobbyChat::stop()
{
    m_session.disconnect();
    leftChannel();
}

void LobbyChat::think() { m_session.think(); }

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
    m_users.insert(std::upper_bound(m_users.begin(), m_users.end(), nick, nickBefore), nick);
    ++m_revision;
}

void LobbyChat::leftChannel()
{
    if (m_inChannel || !m_users.empty())
        ++m_revision;
    m_inChannel = false;
    m_users.clear();
}

void LobbyChat::onConnected(ChatClient*, int success, void* param)
{
    LobbyChat& chat = of(param);
    if (success)
        chat.m_session.enterChannel(chat.m_channel, "");
}

void LobbyChat::onDisconnected(ChatClient*, const char*, void* param) { of(param).leftChannel(); }

void LobbyChat::onEntered(ChatClient*, int success, int, const char* channel, void* param)
{
    LobbyChat& chat = of(param);
    if (!success || !chat.ours(channel))
        return;
    chat.m_inChannel = true;
    chat.m_session.enumUsers(chat.m_channel);
}

void LobbyChat::onUsers(ChatClient*, int success, const char* channel, int count, ChatTexts nicks, const int*,
                        void* param)
{
    LobbyChat& chat = of(param);
    if (!success || !chat.ours(channel) || nicks == nullptr)
        return;
    chat.m_users.clear();
    for (int i = 0; i < count; ++i)
        if (nicks[i] != nullptr)
            chat.m_users.emplace_back(nicks[i]);
    std::sort(chat.m_users.begin(), chat.m_users.end(), nickBefore);
    ++chat.m_revision;
}

void LobbyChat::onMessage(ChatClient*, const char* channel, const char* user, const char* message, int, void* param)
{
    LobbyChat& chat = of(param);
    if (chat.ours(channel) && user != nullptr && message != nullptr)
        chat.addLine(std::string(user) + ": " + message);
}

void LobbyChat::onJoined(ChatClient*, const char* channel, const char* user, int, void* param)
{
    LobbyChat& chat = of(param);
    if (!chat.ours(channel) || user == nullptr)
        return;
    chat.removeUser(user);
    chat.insertUser(user);
}

void LobbyChat::onParted(ChatClient*, const char* channel, const char* user, int, const char*, const char*,
                         void* param)
{
    LobbyChat& chat = of(param);
    if (chat.ours(channel) && user != nullptr)
        chat.removeUser(user);
}

void LobbyChat::onNick(ChatClient*, const char* channel, const char* oldNick, const char* newNick, void* param)
{
    LobbyChat& chat = of(param);
    if (!chat.ours(channel) || oldNick == nullptr || newNick == nullptr)
        return;
    auto it = std::find_if(chat.m_users.begin(), chat.m_users.end(),
                           [&](const std::string& u) { return sameNick(u, oldNick); });
    if (it == chat.m_users.end())
        return;
    chat.m_users.erase(it);
    chat.insertUser(newNick);
}

void LobbyChat::onKicked(ChatClient*, const char* channel, const char*, const char*, void* param)
{
    LobbyChat& chat = of(param);
    if (chat.ours(channel))
        chat.leftChannel();
}

} // namespace tovi::matchmaking
