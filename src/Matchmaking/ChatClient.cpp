// The chat client's life (connect, think, disconnect) and the operations
// the caller sees. The server's lines are handled in ChatHandlers.cpp, the
// tables and queues live in ChatRequests.cpp.
#include "Matchmaking/ChatClient.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Matchmaking/ChatInternals.h"
#include "Matchmaking/ListingKit.h"

namespace tovi::matchmaking {

namespace {

// The set holds for a whole nick; that a digit may not come first is a separate rule, kept in
// isValidNick() and fixNick().
constexpr const char* c_nickCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789[]\\`_^{|}-";
constexpr uint32_t c_blockingSleep = 10;
// IRC marks a CTCP request inside an ordinary message by enclosing it in this byte; messageLine()
// needs it for actions.
constexpr char c_ctcpMark = '\x01';

// Counts bytes without the terminator. Null does not fit, so a caller with an optional text has to
// test for null first, as connect() does for the user.
bool fitsChatName(const char* text) { return text != nullptr && std::strlen(text) <= ChatClient::c_maxName; }

// strchr also finds the terminating zero of the set, so without the first test '\0' would pass as
// a nick character.
bool isNickCharacter(char c) { return c != '\0' && std::strchr(c_nickCharacters, c) != nullptr; }

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

bool hasText(const char* text) { return text != nullptr && *text != '\0'; }

// The line that carries a message of a type, or "" for a type there is none for.
std::string messageLine(const char* target, const char* message, int type)
{
    const std::string to(target);
    switch (type) {
    case CMTNormal: return "PRIVMSG " + to + " :" + message;
    // The action "waves" to #a becomes "PRIVMSG #a :" followed by the mark, "ACTION waves" and the
    // mark again.
    case CMTAction: return "PRIVMSG " + to + " :" + c_ctcpMark + "ACTION " + message + c_ctcpMark;
    case CMTNotice: return "NOTICE " + to + " :" + message;
    case CMTUtm: return "UTM " + to + " :" + message;
    case CMTAtm: return "ATM " + to + " :" + message;
    // Both senders take the empty line as the sign to send nothing.
    default: return "";
    }
}

// The key commands' "\key\value" pairs; a backslash inside a key would start a pair of its own.
std::string keyName(const char* key)
{
    std::string name(key);
    // A key a\b is asked for as a/b. The replacement keeps the length, so it does not change
    // whether a line fits.
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// "\key\value" (an absent value is empty).
void appendKeyPair(std::string& line, const char* key, const char* value)
{
    // The key "score" with a null value gives "\score\". The second backslash has to stay, or the
    // next key in the line would be read as this one's value.
    line += '\\';
    line += orEmpty(key);
    line += '\\';
    line += orEmpty(value);
}

// Shared by the clients of the process, and not set back when one of them connects or goes.
int g_keyCookie = 0;

std::string nextCookie()
{
    // The counter stays within 0 to 999, so the text is three digits and a terminator: 7 gives
    // "007", and after "999" comes "000" again. A cookie is therefore unique only among the last
    // thousand key requests.
    char text[8];
    std::snprintf(text, sizeof text, "%03d", g_keyCookie);
    g_keyCookie = (g_keyCookie + 1) % 1000;
    return text;
}

char modeSign(bool on) { return on ? '+' : '-'; }

} // namespace

// Keeps the client while a call into it runs: a callback may disconnect
// it, and the client is freed when the outermost call returns.
class ChatClient::Guard {
public:
    explicit Guard(ChatClient& client) : m_client(client) { ++m_client.m_depth; }
    ~Guard()
    {
        // Guards nest when a callback calls back into the client. Ending an inner one takes the
        // depth from 2 to 1 and leaves the client alone; the outermost brings it to 0 and frees it
        // if shutDown() asked for that. A function that holds a Guard must not touch the client
        // once the Guard has ended.
        if (--m_client.m_depth == 0 && m_client.m_freeRequested)
            delete &m_client;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    ChatClient& m_client;
};

ChatClient::ChatClient() = default;

// Frees only what the members do not free themselves, and runs no callback; the farewell to the
// caller and the server is shutDown()'s work. The socket cleanup pairs with the startup in
// connect(), which creates a client only after the startup succeeded.
ChatClient::~ChatClient()
{
    tableFree(m_channels);
    arrayFree(m_entering);
    kitSocketCleanup();
}

// Tests the characters and the first place, not the length. "a1" passes, while "1a" and the empty
// nick fail.
bool ChatClient::isValidNick(const std::string& nick)
{
    if (nick.empty() || (nick[0] >= '0' && nick[0] <= '9'))
        return false;
    return std::all_of(nick.begin(), nick.end(), isNickCharacter);
}

// Replaces characters outside the set one for one and puts '_' before a leading digit or '-', so
// the result can be one character longer than the input: "1 a" becomes "_1_a". An empty nick stays
// empty.
std::string ChatClient::fixNick(const std::string& nick)
{
    std::string fixed;
    if (!nick.empty() && ((nick[0] >= '0' && nick[0] <= '9') || nick[0] == '-'))
        fixed = "_";
    for (char c : nick)
        fixed += isNickCharacter(c) ? c : '_';
    return fixed;
}

ChatClient* ChatClient::connect(const char* server, int port, const char* nick, const char* user, const char* name,
                                const ChatGlobalCallbacks& callbacks, ChatNickErrorFn nickErrorCallback,
                                ChatFillInUserFn fillInUserCallback, ChatConnectFn connectCallback, void* connectParam,
                                bool blocking)
{
    // The user alone may be null and is then stored as empty text. Server, nick and name have to
    // be present, because they are assigned to strings below.
    if (!fitsChatName(server) || !fitsChatName(nick) || !fitsChatName(name) || (user != nullptr && !fitsChatName(user)))
        return nullptr;
    if (!kitSocketStartup())
        return nullptr;
    auto* client = new ChatClient();
    client->m_nick = nick;
    client->m_user = orEmpty(user);
    client->m_name = name;
    client->m_server = server;
    client->m_port = port;
    // m_connecting means that the caller is still owed a connect result. It is cleared wherever
    // that result is given here, which keeps the result from being given twice.
    client->m_connecting = 1;
    client->m_channels = makeChatChannelTable();
    client->m_entering = arrayNew(sizeof(char*), 0, &freeTextElement);
    client->m_callbackQueue = std::make_unique<ChatCallbackQueue>();
    // On failure the client is deleted directly and not through disconnect(), so the null return
    // is the only report and no callback runs.
    if (!client->m_socket.connect(server, port)) {
        delete client;
        return nullptr;
    }
    client->m_globalCallbacks = callbacks;
    client->m_nickErrorCallback = nickErrorCallback;
    client->m_fillInUserCallback = fillInUserCallback;
    client->m_connectCallback = connectCallback;
    client->m_connectParam = connectParam;
    client->m_registrationExpiry = kitTicks() + c_requestTimeout;
    // With this callback set, the user name depends on the address the server reports, so
    // registration is held back and USRIP goes out first. Without it, registration can start at
    // once.
    if (fillInUserCallback != nullptr) {
        client->m_awaitingUserAddress = true;
        client->send("USRIP");
    } else {
        client->sendRegistration();
    }
    if (!blocking)
        return client;

    // A server that never welcomes nor refuses ends the wait after the
    // request time-out.
    const uint32_t start = kitTicks();
    {
        // The Guard keeps the client alive through callbacks that call disconnect(), so the loop
        // and the tests after it can still read its members. think(int) holds no Guard of its own
        // and relies on this one.
        Guard guard(*client);
        // The elapsed time is an unsigned difference, so it stays right when the tick counter
        // wraps during the wait.
        while (client->m_connecting && !client->m_freeRequested && kitTicks() - start < c_requestTimeout) {
            client->think(0);
            if (client->m_connecting)
                kitSleep(c_blockingSleep);
        }
        // The end of m_connecting does not tell success from failure; only m_connected does. The
        // client is returned only if no callback has asked for its end meanwhile.
        if (client->m_connected && !client->m_freeRequested)
            return client;
        // At this depth disconnect() only shuts the client down, or does nothing if a callback has
        // already done so. The Guard frees it at the closing brace, which is why nothing below
        // uses the pointer.
        disconnect(client);
    }
    return nullptr;
}

// A nick that fails isValidNick() goes out as "1", which fails the same test, while m_nick keeps
// the caller's text. The name comes last, behind a colon, because only the last IRC parameter may
// contain spaces.
void ChatClient::sendRegistration()
{
    send("NICK " + (isValidNick(m_nick) ? m_nick : std::string("1")));
    send("USER " + m_user + " 127.0.0.1 " + m_server + " :" + m_name);
}

// A server that takes the connection and then says nothing would leave the
// caller waiting for its connect result for ever.
void ChatClient::expireRegistration(uint32_t now)
{
    // The signed difference orders ticks across the wrap: with an expiry of 5 and a current tick
    // of 0xFFFFFFF0 it is -21, so the time is not yet up. This holds while the two are less than
    // half the counter's range apart.
    if (!m_connecting || m_connected || int32_t(now - m_registrationExpiry) <= 0)
        return;
    // Cleared before the callback, so that a think() made from inside it does not report the
    // failure again.
    m_connecting = 0;
    if (m_connectCallback != nullptr)
        m_connectCallback(this, 0, m_connectParam);
}

// Takes null, and ignores a second call for a client that is already ending, such as one made from
// its own disconnected callback. With a call into the client still running, the outermost Guard
// does the deleting instead.
void ChatClient::disconnect(ChatClient* client)
{
    if (client == nullptr || client->m_freeRequested)
        return;
    client->shutDown();
    if (client->m_depth == 0)
        delete client;
}

// Ends the session without freeing the object. The flags change before the caller's callback runs,
// so operations called from it find m_connected at 0 and return before creating a Guard. At depth
// 0 such a Guard would delete the client in the middle of this function.
void ChatClient::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_freeRequested = true;
    // Requests end with their failure results, which are never delivered.
    m_requests.clear();
    if (m_callbackQueue != nullptr)
        m_callbackQueue->clear();
    // Kept aside because the flag is cleared before the callback, while the QUIT below must go
    // only to a server that had welcomed the client.
    const bool wasConnected = m_connected != 0;
    m_connected = 0;
    m_connecting = 0;
    // m_disconnected is also set by reportDisconnected(), so a connection the server has already
    // closed is not reported a second time. This call is direct and not queued, since the queue is
    // not delivered any more.
    if (!m_disconnected && m_globalCallbacks.disconnected != nullptr) {
        m_disconnected = 1;
        m_globalCallbacks.disconnected(this, "", m_globalCallbacks.param);
    }
    if (wasConnected) {
        m_socket.queueLine("QUIT :Later!");
        // queueLine() alone only stores the line; this one pump is its chance to leave before the
        // socket closes.
        m_socket.pump();
    }
    m_socket.close();
    if (m_channels != nullptr)
        for (ChatChannel* channel : channelList())
            removeChannel(channel->name);
    if (m_entering != nullptr)
        arrayRemoveAll(m_entering);
    // Cleared a second time, because the disconnected callback and the removal of the channels
    // have run since the first.
    if (m_callbackQueue != nullptr)
        m_callbackQueue->clear();
}

void ChatClient::think()
{
    // Tested before the Guard is made: for a client in the middle of shutDown() at depth 0, the
    // end of that Guard would free it too early.
    if (m_freeRequested)
        return;
    Guard guard(*this);
    think(0);
}

// One round of work: exchange data, handle complete lines, notice a closed socket, end what has
// timed out, then deliver results. The caller's callbacks may run along the way and disconnect the
// client, hence the repeated tests of m_freeRequested. The caller must hold a Guard, or those
// tests could read a freed client.
void ChatClient::think(int operationId)
{
    if (m_freeRequested)
        return;
    // A closed socket skips only the network part. Time-outs and delivery go on, so results queued
    // before the connection ended, and the report of its end, still reach the caller.
    if (m_socket.state() == ChatSocket::CSConnected) {
        m_socket.pump();
        handleLines();
        if (m_freeRequested)
            return;
        if (m_socket.state() == ChatSocket::CSClosed)
            reportDisconnected("Disconnected");
    }
    expireRegistration(kitTicks());
    if (m_freeRequested)
        return;
    expireRequests(kitTicks());
    if (!m_freeRequested)
        m_callbackQueue->deliver(*this, operationId);
}

// Lines that arrived before the server closed are still handled: the last
// of them often says why (an ERROR).
void ChatClient::handleLines()
{
    ChatServerMessage message;
    while (!m_freeRequested && m_socket.nextMessage(message)) {
        // Queued before the line is handled, so the raw text is in the queue ahead of the results
        // this line adds. The lambda owns a copy of the text, because the message is reused for
        // the next line.
        if (m_globalCallbacks.raw != nullptr) {
            const ChatRawFn raw = m_globalCallbacks.raw;
            void* param = m_globalCallbacks.param;
            m_callbackQueue->add([raw, param, line = message.raw](ChatClient* c) { raw(c, line.c_str(), param); }, 0,
                                 std::nullopt);
        }
        handleMessage(message);
    }
}

void ChatClient::reportDisconnected(const std::string& reason)
{
    if (m_disconnected)
        return;
    // Kept aside because the flags are cleared before the callback runs; the callback then sees a
    // client that is neither connecting nor connected.
    const bool wasConnecting = m_connecting != 0;
    m_connected = 0;
    m_connecting = 0;
    m_disconnected = 1;
    // A connection attempt always gets its answer, also when the server
    // hangs up before welcoming or refusing.
    if (wasConnecting && m_connectCallback != nullptr)
        m_connectCallback(this, 0, m_connectParam);
    // The connect callback may have called disconnect(), and shutDown() has then cleared the
    // queue, so nothing more may be added.
    if (m_freeRequested || m_globalCallbacks.disconnected == nullptr)
        return;
    const ChatDisconnectedFn disconnected = m_globalCallbacks.disconnected;
    void* param = m_globalCallbacks.param;
    m_callbackQueue->add([disconnected, param, reason](ChatClient* c) { disconnected(c, reason.c_str(), param); }, 0,
                         std::nullopt);
}

bool ChatClient::send(const std::string& line) { return m_socket.queueLine(line); }

// Polls until neither a request nor a queued result of the operation is
// left. Results that cannot be delivered (bound to a channel whose join
// result waits behind them) end the wait once no request is pending for
// the request time-out; they stay queued for a later think.
void ChatClient::waitFor(int operationId)
{
    uint32_t lastRequest = kitTicks();
    // The caller must hold a Guard, since a callback run by think() may end the client and the
    // loop reads its members afterwards. An operation that failed at once has no request but a
    // queued result, and the loop stays until that is delivered.
    while (!m_freeRequested) {
        const bool pending = hasRequest(operationId);
        if (!pending && !m_callbackQueue->hasOperation(operationId))
            return;
        // The time-out counts from the last moment a request was pending, so a slow answer from
        // the server does not use up the time allowed for delivery.
        if (pending)
            lastRequest = kitTicks();
        else if (kitTicks() - lastRequest > c_requestTimeout)
            return;
        think(operationId);
        if (!m_freeRequested)
            kitSleep(c_blockingSleep);
    }
}

// Records the request before the line goes out, so an answer always finds it. If the line cannot
// be queued the request remains, and ends by its time-out like one the server ignores.
ChatRequest& ChatClient::ask(int kind, OptText name, OptText name2, int operationId, ChatAnyFn callback, void* param,
                             const std::string& line)
{
    ChatRequest& request = addRequest(kind, std::move(name), std::move(name2), operationId);
    request.callback = callback;
    request.param = param;
    send(line);
    return request;
}

// Last step of the operations that give a result. A non-blocking call returns its id at once; a
// blocking one returns 0 after the wait. As 0 also stands for an operation that never started, a
// blocking caller learns the outcome from its callback.
int ChatClient::finishOperation(int operationId, bool blocking)
{
    if (!blocking)
        return operationId;
    waitFor(operationId);
    return 0;
}

// Operations.

void ChatClient::sendRaw(const char* line)
{
    if (m_connected && line != nullptr)
        send(line);
}

int ChatClient::changeNick(const char* newNick, ChatChangeNickFn callback, void* param, bool blocking)
{
    if (!m_connected)
        return 0;
    Guard guard(*this);
    const int id = takeOperationId();
    const std::string nick = orEmpty(newNick);
    // A nick that cannot be asked for fails without a line to the server. The failure is queued
    // under the operation's id and not called directly, so it arrives from think() as a server's
    // answer would, and a blocking call still waits for it.
    if (nick.empty() || nick.size() > c_maxName || sameText(nick, m_nick)) {
        if (callback != nullptr)
            m_callbackQueue->add([callback, param, old = m_nick,
                                  nick](ChatClient* c) { callback(c, 0, old.c_str(), nick.c_str(), param); },
                                 id, std::nullopt);
    } else {
        ask(CRKNickChange, m_nick, nick, id, anyFn(callback), param, "NICK :" + nick);
    }
    return finishOperation(id, blocking);
}

// The pointer leads into m_nick and holds only until the nick changes or the client is freed.
// Before the welcome the result is "", even though a nick has been chosen.
const char* ChatClient::getNick() const { return m_connected ? m_nick.c_str() : ""; }

void ChatClient::retryWithNick(const char* nick)
{
    if (m_connected || m_freeRequested)
        return;
    // Without a usable nick the caller is giving up, which is answered with a failed connect
    // result. The Guard lets that callback disconnect the client safely before the return.
    if (!hasText(nick) || std::strlen(nick) > c_maxName) {
        if (m_connectCallback != nullptr) {
            Guard guard(*this);
            m_connectCallback(this, 0, m_connectParam);
        }
        return;
    }
    m_nick = nick;
    // The new nick gets the full time-out again, not what the refused one left over.
    m_registrationExpiry = kitTicks() + c_requestTimeout;
    send("NICK :" + m_nick);
}

void ChatClient::setQuietMode(bool on)
{
    // Asking for the mode already set sends nothing, so the user lists below are cleared only on a
    // real change from on to off.
    if (!m_connected || int(on) == m_quietMode)
        return;
    m_quietMode = on ? 1 : 0;
    send("MODE " + m_nick + (on ? " +q" : " -q"));
    if (on)
        return;
    // The lists held while quiet are dropped and collected anew, as they need not match who is in
    // the channel now. Callers with a userListUpdated callback are told of the emptied list at
    // once, through the queue.
    for (ChatChannel* channel : channelList()) {
        channel->clearUsers();
        if (auto fn = channel->callbacks.userListUpdated)
            queueBound(*channel, [fn, param = channel->callbacks.param, name = channel->name](ChatClient* c) {
                fn(c, name.c_str(), param);
            });
        if (channel->callbacks.newUserList != nullptr)
            addRequest(CRKNewUserList, channel->name, std::nullopt, takeOperationId());
    }
}

int ChatClient::enumChannels(const char* filter, ChatEnumChannelsEachFn each, ChatEnumChannelsAllFn all, void* param,
                             bool blocking)
{
    if (!m_connected)
        return 0;
    Guard guard(*this);
    const int id = takeOperationId();
    ChatRequest& request = addRequest(CRKChannelList, std::nullopt, std::nullopt, id);
    // The request carries two callbacks, one for a single channel and one for the whole list,
    // sharing one parameter. A null filter sends LIST with nothing behind it.
    request.callback = anyFn(each);
    request.callback2 = anyFn(all);
    request.param = param;
    send(std::string("LIST ") + orEmpty(filter));
    return finishOperation(id, blocking);
}

int ChatClient::enterChannel(const char* channel, const char* password, const ChatChannelCallbacks& callbacks,
                             ChatEnterChannelFn callback, void* param, bool blocking)
{
    if (!m_connected || channel == nullptr)
        return 0;
    Guard guard(*this);
    const int id = takeOperationId();
    const std::string name(channel);
    // A space would split the name into two parameters: "JOIN a b" asks for channel a with the
    // password b. Such a name, like an empty or overlong one, ends in a queued CERBadChannelMask
    // result.
    if (name.empty() || name.size() > c_maxName || name.find(' ') != std::string::npos) {
        if (callback != nullptr)
            m_callbackQueue->add(
                [callback, param, name](ChatClient* c) { callback(c, 0, CERBadChannelMask, name.c_str(), param); }, id,
                std::nullopt);
        return finishOperation(id, blocking);
    }
    ChatRequest& request = addRequest(CRKJoin, name, std::nullopt, id);
    request.callback = anyFn(callback);
    request.param = param;
    // The callbacks and the password travel with the request, as no channel record is made here;
    // they are needed once the server confirms the join.
    request.channelCallbacks = callbacks;
    request.password = cutText(orEmpty(password), c_maxPassword);
    // A second attempt while the first is still open adds a request but no second name, so the
    // name stands in the list once. arrayAppend() takes the address of the element, here the
    // pointer itself and not the text.
    if (!isEntering(name)) {
        char* copy = copyText(name.c_str());
        arrayAppend(m_entering, &copy);
    }
    // The cut password is sent, not the caller's, so that the request and the server have the same
    // one.
    send("JOIN " + name + " " + request.password);
    return finishOperation(id, blocking);
}

void ChatClient::leaveChannel(const char* channel, const char* reason)
{
    if (!m_connected || channel == nullptr)
        return;
    send(std::string("PART ") + channel + " :" + orEmpty(reason));
    // A channel still being entered has its name in the entering list and is taken from there;
    // otherwise the joined channel's record goes. This happens at once, without waiting for the
    // server to confirm the PART.
    if (isEntering(channel))
        removeEntering(channel);
    else
        removeChannel(channel);
}

void ChatClient::sendChannelMessage(const char* channel, const char* message, int type)
{
    if (!m_connected || channel == nullptr || !hasText(message))
        return;
    const std::string line = messageLine(channel, message, type);
    if (line.empty() || !send(line))
        return;
    // An IRC server does not send a channel message back to its sender, so the client's own
    // message is reported from here, under its own nick. This is done only if the line was queued
    // and the channel is joined. The lambda copies the texts because the caller's pointers may be
    // gone by the time of delivery.
    ChatChannel* record = findChannel(channel);
    if (record == nullptr || record->callbacks.channelMessage == nullptr)
        return;
    m_callbackQueue->add([fn = record->callbacks.channelMessage, param = record->callbacks.param, name = record->name,
                          nick = m_nick, text = std::string(message),
                          type](ChatClient* c) { fn(c, name.c_str(), nick.c_str(), text.c_str(), type, param); },
                         0, record->name);
}

void ChatClient::setChannelTopic(const char* channel, const char* topic)
{
    if (m_connected && channel != nullptr)
        send(std::string("TOPIC ") + channel + " :" + orEmpty(topic));
}

int ChatClient::getChannelTopic(const char* channel, ChatGetChannelTopicFn callback, void* param, bool blocking)
{
    if (!m_connected || channel == nullptr)
        return 0;
    Guard guard(*this);
    const int id = takeOperationId();
    // For a joined channel the topic on record is the answer and the server is not asked; other
    // channels need a request.
    if (ChatChannel* record = findChannel(channel)) {
        if (callback != nullptr)
            m_callbackQueue->add([callback, param, name = record->name, topic = record->topic](
                                     ChatClient* c) { callback(c, 1, name.c_str(), topic.c_str(), param); },
                                 id, record->name);
    } else {
        ask(CRKTopic, std::string(channel), std::nullopt, id, anyFn(callback), param, std::string("TOPIC ") + channel);
    }
    return finishOperation(id, blocking);
}

void ChatClient::setChannelMode(const char* channel, const ChatChannelMode& mode)
{
    if (!m_connected || channel == nullptr)
        return;
    std::string text;
    // Sets the complete mode, not a change to it: a flag that is off is sent with a minus, so it
    // is taken away if it was on. Moderated, topic for operators and a limit of 10 give
    // "-i-p-s+m-n+t+l 10".
    const std::pair<int, char> flags[] = {
        {mode.inviteOnly, 'i'},         {mode.privateChannel, 'p'},     {mode.secret, 's'},   {mode.moderated, 'm'},
        {mode.noExternalMessages, 'n'}, {mode.onlyOpsChangeTopic, 't'}, {mode.limit > 0, 'l'}};
    for (const auto& [on, letter] : flags) {
        text += modeSign(on != 0);
        text += letter;
    }
    // Only +l takes a number. A limit of 0 or less is sent as -l and stands for no limit.
    if (mode.limit > 0)
        text += " " + std::to_string(mode.limit);
    send(std::string("MODE ") + channel + " " + text);
}

int ChatClient::getChannelMode(const char* channel, ChatGetChannelModeFn callback, void* param, bool blocking)
{
    if (!m_connected || channel == nullptr)
        return 0;
    Guard guard(*this);
    const int id = takeOperationId();
    ChatChannel* record = findChannel(channel);
    // Being in the channel is not enough, as its mode may not have arrived yet; until modeKnown is
    // set the server is asked.
    if (record != nullptr && record->modeKnown) {
        if (callback != nullptr)
            m_callbackQueue->add([callback, param, name = record->name,
                                  mode = record->mode](ChatClient* c) { callback(c, 1, name.c_str(), &mode, param); },
                                 id, std::nullopt);
    } else {
        ask(CRKMode, std::string(channel), std::nullopt, id, anyFn(callback), param, std::string("MODE ") + channel);
    }
    return finishOperation(id, blocking);
}

void ChatClient::setChannelPassword(const char* channel, bool enable, const char* password)
{
    // The password goes along when the key is removed too, since IRC's -k also takes a parameter.
    if (m_connected && channel != nullptr)
        send(std::string("MODE ") + channel + (enable ? " +k " : " -k ") + orEmpty(password));
}

int ChatClient::getChannelPassword(const char* channel, ChatGetChannelPasswordFn callback, void* param, bool blocking)
{
    if (!m_connected || channel == nullptr)
        return 0;
    ChatChannel* record = findChannel(channel);
    // The password is answered from the channel's record alone. For a channel not joined the call
    // returns 0, and the callback is not called.
    if (record == nullptr)
        return 0;
    Guard guard(*this);
    const int id = takeOperationId();
    if (callback != nullptr)
        m_callbackQueue->add([callback, param, name = record->name, password = record->password](
                                 ChatClient* c) { callback(c, 1, name.c_str(), 1, password.c_str(), param); },
                             id, std::nullopt);
    return finishOperation(id, blocking);
}

int ChatClient::enumChannelBans(const char* channel, ChatEnumChannelBansFn callback, void* param, bool blocking)
{
    if (!m_connected || channel == nullptr)
        return 0;
    Guard guard(*this);
    const int id = takeOperationId();
    // +b without a mask does not change anything; in IRC it asks for the list of bans.
    ask(CRKBanList, std::string(channel), std::nullopt, id, anyFn(callback), param,
        std::string("MODE ") + channel + " +b");
    return finishOperation(id, blocking);
}

void ChatClient::addChannelBan(const char* channel, const char* mask)
{
    if (m_connected && channel != nullptr && mask != nullptr)
        send(std::string("MODE ") + channel + " +b " + mask);
}

void ChatClient::removeChannelBan(const char* channel, const char* mask)
{
    if (m_connected && channel != nullptr && mask != nullptr)
        send(std::string("MODE ") + channel + " -b " + mask);
}

void ChatClient::setChannelGroup(const char* channel, const char* group)
{
    if (m_connected && channel != nullptr && hasText(group))
        send(std::string("SETGROUP ") + channel + " " + group);
}

// Returns -1 both when not connected and for a channel not joined, which keeps these apart from a
// count of 0.
int ChatClient::getChannelNumUsers(const char* channel)
{
    if (!m_connected || !hasText(channel))
        return -1;
    ChatChannel* record = findChannel(channel);
    return record != nullptr ? record->userCount() : -1;
}

int ChatClient::enumUsers(const char* channel, ChatEnumUsersFn callback, void* param, bool blocking)
{
    if (!m_connected)
        return 0;
    Guard guard(*this);
    const int id = takeOperationId();
    ChatChannel* record = channel != nullptr ? findChannel(channel) : nullptr;
    // For a joined channel the callback runs inside this call, before the id is returned, so a
    // caller must not rely on having the id first. For other channels the answer comes later,
    // through the request.
    if (record != nullptr) {
        if (callback != nullptr) {
            // The nicks and modes are copied first, because the callback may change the channel or
            // leave it, and the arrays it was given must outlive that.
            std::vector<std::string> nicks;
            std::vector<int> modes;
            for (const ChatChannelUser* user : record->users()) {
                nicks.push_back(user->nick);
                modes.push_back(user->mode);
            }
            // Taken only when the vector is complete: growing it could move the strings and leave
            // earlier pointers dangling.
            const std::vector<const char*> pointers = textPointers(nicks);
            const std::string name = record->name;
            callback(this, 1, name.c_str(), int(nicks.size()), pointers.data(), modes.data(), param);
        }
        return blocking ? 0 : id;
    }
    // A null channel sends NAMES without a parameter, which in IRC asks for the users of the
    // channels the server lets the client see.
    ask(CRKUserList, optText(channel), std::nullopt, id, anyFn(callback), param,
        channel != nullptr ? std::string("NAMES ") + channel : std::string("NAMES"));
    return finishOperation(id, blocking);
}

void ChatClient::enumJoinedChannels(ChatEnumJoinedChannelsFn function, void* param)
{
    if (!m_connected || function == nullptr)
        return;
    Guard guard(*this);
    // The names are copied before the first callback, since a callback may leave a channel. The
    // index counts in this copy, and a channel left during the loop is still reported. The loop
    // ends early if a callback disconnects the client.
    std::vector<std::string> names;
    for (const ChatChannel* channel : channelList())
        names.push_back(channel->name);
    for (size_t i = 0; i < names.size() && !m_freeRequested; ++i)
        function(this, int(i), names[i].c_str(), param);
}

void ChatClient::sendUserMessage(const char* user, const char* message, int type)
{
    if (!m_connected || user == nullptr || !hasText(message))
        return;
    const std::string line = messageLine(user, message, type);
    if (!line.empty())
        send(line);
}

int ChatClient::getUserInfo(const char* user, ChatGetUserInfoFn callback, void* param, bool blocking)
{
    if (!m_connected || user == nullptr)
        return 0;
    Guard guard(*this);
    const int id = takeOperationId();
    ask(CRKUserInfo, std::string(user), std::nullopt, id, anyFn(callback), param, std::string("WHOIS ") + user);
    return finishOperation(id, blocking);
}

bool ChatClient::getBasicUserInfoNoWait(const char* user, std::string& userName, std::string& address)
{
    if (!m_connected || user == nullptr)
        return false;
    // The same user may be known in several channels but with the address in only some, so a
    // record without hasInfo does not end the search. When none has it, both outputs keep their
    // old values.
    for (const ChatChannel* channel : channelList())
        if (const ChatChannelUser* record = channel->findUser(user); record != nullptr && record->hasInfo) {
            userName = record->user;
            address = record->address;
            return true;
        }
    return false;
}

int ChatClient::getBasicUserInfo(const char* user, ChatGetBasicUserInfoFn callback, void* param, bool blocking)
{
    if (!m_connected || user == nullptr)
        return 0;
    Guard guard(*this);
    const int id = takeOperationId();
    std::string userName, address;
    // Details known from a joined channel are queued as a result without asking the server.
    // Otherwise a WHO goes out and the request waits for its answer.
    if (getBasicUserInfoNoWait(user, userName, address)) {
        if (callback != nullptr)
            m_callbackQueue->add(
                [callback, param, nick = std::string(user), userName, address](ChatClient* c) {
                    callback(c, 1, nick.c_str(), userName.c_str(), address.c_str(), param);
                },
                id, std::nullopt);
    } else {
        ask(CRKBasicInfo, std::string(user), std::nullopt, id, anyFn(callback), param, std::string("WHO ") + user);
    }
    return finishOperation(id, blocking);
}

int ChatClient::getChannelBasicUserInfo(const char* channel, ChatGetChannelBasicUserInfoFn callback, void* param,
                                        bool blocking)
{
    if (!m_connected || channel == nullptr)
        return 0;
    Guard guard(*this);
    const int id = takeOperationId();
    // Unlike getBasicUserInfo(), this does not look at the records it has; WHO on the channel asks
    // the server afresh.
    ask(CRKChannelBasicInfo, std::string(channel), std::nullopt, id, anyFn(callback), param,
        std::string("WHO ") + channel);
    return finishOperation(id, blocking);
}

void ChatClient::inviteUser(const char* channel, const char* user)
{
    if (m_connected && channel != nullptr && user != nullptr)
        send(std::string("INVITE ") + user + " " + channel);
}

void ChatClient::kickUser(const char* channel, const char* user, const char* reason)
{
    if (m_connected && channel != nullptr && user != nullptr)
        send(std::string("KICK ") + channel + " " + user + " :" + orEmpty(reason));
}

void ChatClient::banUser(const char* channel, const char* user)
{
    if (!m_connected || channel == nullptr || user == nullptr)
        return;
    // No ban goes out yet. The WHOIS is asked first, and the request carries the channel so that
    // it is still known when the answer arrives. The call has no callback, so the caller gets
    // neither an id nor a result.
    ChatRequest& request = addRequest(CRKBan, std::string(user), std::nullopt, takeOperationId());
    request.channel = channel;
    send(std::string("WHOIS ") + user);
}

void ChatClient::setUserMode(const char* channel, const char* user, int mode)
{
    if (!m_connected || channel == nullptr || user == nullptr)
        return;
    // Two lines go out whatever the user has now, so a bit missing from the mode takes that right
    // away. A mode of CUMVoice alone sends "-o" and then "+v".
    send(std::string("MODE ") + channel + " " + modeSign((mode & CUMOperator) != 0) + "o " + user);
    send(std::string("MODE ") + channel + " " + modeSign((mode & CUMVoice) != 0) + "v " + user);
}

bool ChatClient::getUserModeNoWait(const char* channel, const char* user, int& mode)
{
    if (!m_connected || channel == nullptr || user == nullptr)
        return false;
    const ChatChannel* record = findChannel(channel);
    // Looks only at the records of joined channels. Returning false leaves the caller's mode
    // untouched.
    const ChatChannelUser* known = record != nullptr ? record->findUser(user) : nullptr;
    if (known == nullptr)
        return false;
    mode = known->mode;
    return true;
}

int ChatClient::getUserMode(const char* channel, const char* user, ChatGetUserModeFn callback, void* param,
                            bool blocking)
{
    if (!m_connected || channel == nullptr || user == nullptr)
        return 0;
    Guard guard(*this);
    const int id = takeOperationId();
    int mode = 0;
    if (getUserModeNoWait(channel, user, mode) && callback != nullptr) {
        m_callbackQueue->add([callback, param, name = std::string(channel), nick = std::string(user),
                              mode](ChatClient* c) { callback(c, 1, name.c_str(), nick.c_str(), mode, param); },
                             id, std::nullopt);
        if (blocking)
            waitFor(id);
        if (m_freeRequested || !m_connected)
            return 0;
    }
    ask(CRKUserMode, std::string(user), std::string(channel), id, anyFn(callback), param, std::string("WHO ") + user);
    return finishOperation(id, blocking);
}

void ChatClient::setGlobalKeys(int count, ChatTexts keys, ChatTexts values)
{
    if (!m_connected || count < 0 || (count > 0 && keys == nullptr))
        return;
    std::string line = "SETKEY :";
    for (int i = 0; i < count; ++i) {
        // One empty or null key drops the whole set, as nothing has been sent yet. Values may be
        // null, as a whole or singly, and then go out empty: the keys a and b with only "1" for a
        // give "SETKEY :\a\1\b\".
        if (!hasText(keys[i]))
            return;
        appendKeyPair(line, keys[i], values != nullptr ? values[i] : nullptr);
    }
    // An overlong line is dropped whole and not cut, as a cut could end inside a pair and set a
    // wrong value.
    if (line.size() <= c_maxKeyLine)
        send(line);
}

void ChatClient::setChannelKeys(const char* channel, const char* user, int count, ChatTexts keys, ChatTexts values)
{
    if (!m_connected || channel == nullptr || count < 0 || (count > 0 && keys == nullptr))
        return;
    // With a user the keys belong to that user in the channel; a null or empty user sets the keys
    // of the channel itself.
    std::string line = hasText(user) ? std::string("SETCKEY ") + channel + " " + user + " :"
                                     : std::string("SETCHANKEY ") + channel + " :";
    for (int i = 0; i < count; ++i)
        appendKeyPair(line, keys[i], values != nullptr ? values[i] : nullptr);
    if (line.size() <= c_maxKeyLine)
        send(line);
}

// The keys asked, in the line's order ("b_*", which asks for every
// broadcast key, last) and as the results name them.
static void appendAskedKeys(std::string& line, int count, ChatTexts keys, ChatRequest& request)
{
    for (int i = 0; keys != nullptr && i < count; ++i) {
        if (!hasText(keys[i]))
            continue;
        // Asked for "b_*" and "score", the line gets "\score\b_*", request.keys holds only
        // "score", and broadcastKeys is set. Moving it to the end keeps the named keys in one
        // unbroken run, and asking for it twice still adds it once.
        if (std::strcmp(keys[i], "b_*") == 0) {
            request.broadcastKeys = true;
            continue;
        }
        // The request keeps the caller's spelling while the line gets the one from keyName(), so
        // results can name a key as it was asked for. Skipped empty keys enter neither, which
        // keeps the two in the same order.
        request.keys.emplace_back(keys[i]);
        line += '\\';
        line += keyName(keys[i]);
    }
    if (request.broadcastKeys)
        line += "\\b_*";
}

int ChatClient::getGlobalKeys(const char* target, int count, ChatTexts keys, ChatGetGlobalKeysFn callback, void* param,
                              bool blocking)
{
    if (!m_connected || count < 0)
        return 0;
    Guard guard(*this);
    const int id = takeOperationId();
    // Without a target the client asks about itself.
    const std::string who = hasText(target) ? std::string(target) : m_nick;
    const std::string cookie = nextCookie();
    // The cookie is the request's name. It goes out in the line too, so an answer that repeats it
    // can be matched even when several key requests are open.
    ChatRequest& request = addRequest(CRKGlobalKeys, cookie, std::nullopt, id);
    request.callback = anyFn(callback);
    request.param = param;
    // A target beginning with # or & is an IRC channel, so one request may bring answers about
    // several users.
    request.wide = !who.empty() && (who[0] == '#' || who[0] == '&');
    std::string line = "GETKEY " + who + " " + cookie + " 0 :";
    appendAskedKeys(line, count, keys, request);
    // A line too long is not sent: the request then ends at its time-out.
    if (line.size() <= c_maxKeyLine)
        send(line);
    return finishOperation(id, blocking);
}

int ChatClient::getChannelKeys(const char* channel, const char* user, int count, ChatTexts keys,
                               ChatGetChannelKeysFn callback, void* param, bool blocking)
{
    if (!m_connected || channel == nullptr || count < 0)
        return 0;
    Guard guard(*this);
    const int id = takeOperationId();
    const std::string cookie = nextCookie();
    const bool forUser = hasText(user);
    // The kind of request follows the command sent below: GETCKEY for a user's keys in the
    // channel, GETCHANKEY for the channel's own.
    ChatRequest& request = addRequest(forUser ? CRKUserKeys : CRKChannelKeys, cookie, std::nullopt, id);
    request.callback = anyFn(callback);
    request.param = param;
    // The user "*" stands for the users of the channel, so more than one answer can come; a single
    // nick is not wide.
    request.wide = forUser && std::strcmp(user, "*") == 0;
    std::string line = forUser ? std::string("GETCKEY ") + channel + " " + user + " " + cookie + " 0 :"
                               : std::string("GETCHANKEY ") + channel + " " + cookie + " 0 :";
    appendAskedKeys(line, count, keys, request);
    // As in getGlobalKeys(), an overlong line is not sent and its request stays until the
    // time-out. A blocking call therefore waits that long before it returns.
    if (line.size() <= c_maxKeyLine)
        send(line);
    return finishOperation(id, blocking);
}

} // namespace tovi::matchmaking
