/*
 * Forwards the lobby's calls to a single ChatClient, adding the stored callbacks and user data
 * where the client asks for them. connect() replaces the client and disconnect() gives it up; the
 * other calls check the pointer and do nothing while it is null. Results come back through
 * think(), so it has to be called regularly.
 */
#include "Matchmaking/ChatSession.h"

namespace tovi::matchmaking {

ChatSession::ChatSession(const ChatSessionCallbacks& callbacks, void* userData)
    : m_userData(userData), m_callbacks(callbacks)
{
    // The session works on its own copy of the callbacks, where any param the caller had set is
    // replaced.
    m_callbacks.global.param = userData;
    m_callbacks.channel.param = userData;
}

ChatSession::~ChatSession() { disconnect(); }

bool ChatSession::connect(const std::string& server, int port, const std::string& nick, const std::string& user,
                          const std::string& name)
{
    disconnect();
    m_client = ChatClient::connect(server.c_str(), port, nick.c_str(), user.c_str(), name.c_str(), m_callbacks.global,
                                   m_callbacks.nickError, nullptr, m_callbacks.connected, m_userData, false);
    return m_client != nullptr;
}

void ChatSession::enterChannel(const std::string& channel, const std::string& password)
{
    if (m_client != nullptr)
        m_client->enterChannel(channel.c_str(), password.c_str(), m_callbacks.channel, m_callbacks.entered, m_userData,
                               false);
}

void ChatSession::enumUsers(const std::string& channel)
{
    if (m_client != nullptr)
        m_client->enumUsers(channel.c_str(), m_callbacks.users, m_userData, false);
}

void ChatSession::disconnect()
{
    ChatClient* client = m_client;
    // The member is cleared before the client is closed, so a callback that runs during the close
    // and calls the session finds no client instead of one being torn down.
    m_client = nullptr;
    ChatClient::disconnect(client);
}

void ChatSession::think()
{
    if (m_client != nullptr)
        m_client->think();
}

void ChatSession::leaveChannel(const std::string& channel, const std::string& reason)
{
    if (m_client != nullptr)
        m_client->leaveChannel(channel.c_str(), reason.c_str());
}

void ChatSession::sendChannelMessage(const std::string& channel, const std::string& text)
{
    if (m_client != nullptr)
        m_client->sendChannelMessage(channel.c_str(), text.c_str(), CMTNormal);
}

void ChatSession::sendUserMessage(const std::string& user, const std::string& text)
{
    if (m_client != nullptr)
        m_client->sendUserMessage(user.c_str(), text.c_str(), CMTNormal);
}

} // namespace tovi::matchmaking
