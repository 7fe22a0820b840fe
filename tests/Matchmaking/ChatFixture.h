// Shared by the chat tests: a stand-in chat server on the in-memory
// network (127.0.0.1:6667, accepting through the connect hook) and a
// recorder that writes every callback it gets as one line of text, so a
// test compares what happened with a list.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListingFixture.h"
#include "Matchmaking/ChatClient.h"
#include <cstring>

namespace chattest {

using namespace tovi::matchmaking;
using listingtest::c_loopback;

// Plays the server's side of one connection at a time inside the test's own thread. The connect
// hook accepts the client, sends and reads go straight through the global socket layer, and
// lines() gathers what the client wrote. Nothing here waits, so a test alternates between sending,
// letting the client think and reading.
class ChatServerStandIn {
public:
    // Binds and listens before it installs the hook, because the hook accepts on m_listener as
    // soon as a client connects. The hook captures this, so the object has to stay at one address
    // while the hook is set. The checks are EXPECT because an ASSERT returns from the function,
    // which a constructor does not allow.
    explicit ChatServerStandIn(halvo::test::TestNetwork& net, uint16_t port = c_chatPort) : m_net(net)
    {
        auto* layer = tovi::kov2::socketLayer;
        m_listener = layer->createSocket(tovi::platform::SocketType::Stream);
        EXPECT_TRUE(layer->bind(m_listener, {c_loopback, port}));
        EXPECT_TRUE(layer->listen(m_listener, 4));
        net.setConnectHook([this](const tovi::platform::SocketAddress&) { accept(); });
    }
    ~ChatServerStandIn()
    {
        // The hook goes first, since a connect after this point would otherwise call accept() on
        // an object that is being destroyed.
        m_net.setConnectHook(nullptr);
        hangUp();
        tovi::kov2::socketLayer->closeSocket(m_listener);
    }

    // Complete lines the client sent since the last call, without CR LF.
    std::vector<std::string> lines()
    {
        char buffer[8192];
        // Reads until nothing is waiting and collects the bytes in m_pending, because a read may
        // end in the middle of a line. After a hang-up the loop is skipped, but complete lines
        // read earlier are still returned.
        for (int got; m_client != tovi::platform::c_invalidSocket &&
                      (got = tovi::kov2::socketLayer->receive(m_client, buffer, sizeof buffer)) > 0;)
            m_pending.append(buffer, size_t(got));
        std::vector<std::string> complete;
        // The erase runs after the line is copied and takes the CR LF with it. With "JOIN
        // #a\r\nMO" pending, end is 7, nine characters are removed and "MO" waits for the rest of
        // its line.
        for (size_t end; (end = m_pending.find("\r\n")) != std::string::npos; m_pending.erase(0, end + 2))
            complete.push_back(m_pending.substr(0, end));
        return complete;
    }
    // Sends the text exactly as given, without a line end, so a test can deliver half a line or
    // several at once.
    void send(const std::string& text) { tovi::kov2::socketLayer->send(m_client, text.data(), uint32_t(text.size())); }
    // Each line with CR LF after it, in one piece.
    void sendLines(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        send(text);
    }
    // Resetting the handle makes a second call harmless, which the destructor relies on when a
    // test has already hung up. It also makes hasClient() false and stops lines() from reading a
    // closed socket.
    void hangUp()
    {
        if (m_client != tovi::platform::c_invalidSocket)
            tovi::kov2::socketLayer->closeSocket(m_client);
        m_client = tovi::platform::c_invalidSocket;
    }
    // Sent to each connection as soon as it is accepted.
    void greetWith(std::vector<std::string> lines) { m_greeting = std::move(lines); }
    bool hasClient() const { return m_client != tovi::platform::c_invalidSocket; }

private:
    // Runs from the connect hook, so the greeting is sent while the client is still connecting.
    // The greeting must therefore be set with greetWith() before the connect.
    void accept()
    {
        tovi::platform::SocketAddress peer;
        m_client = tovi::kov2::socketLayer->accept(m_listener, peer);
        // Half a line left by an earlier connection would otherwise be put in front of the new
        // client's first line.
        m_pending.clear();
        if (!m_greeting.empty())
            sendLines(m_greeting);
    }

    // Used again in the destructor to remove the hook, so the network has to outlive this object.
    halvo::test::TestNetwork& m_net;
    tovi::platform::SocketHandle m_listener = tovi::platform::c_invalidSocket;
    tovi::platform::SocketHandle m_client = tovi::platform::c_invalidSocket;
    // Bytes received but not yet returned by lines(), at most an unfinished line once that call is
    // done.
    std::string m_pending;
    std::vector<std::string> m_greeting;
};

// Joins the texts with commas and never reads a null pointer: a null array gives an empty string,
// and a null entry is written out, so "a" and null with count 2 give "a,(null)".
inline std::string joined(int count, ChatTexts texts)
{
    std::string text;
    for (int i = 0; i < count && texts != nullptr; ++i)
        text += (i > 0 ? "," : "") + std::string(texts[i] != nullptr ? texts[i] : "(null)");
    return text;
}

// Building a std::string from a null pointer is undefined, so arguments that may be null go
// through here and stay visible in the event line.
inline std::string orNull(const char* text) { return text != nullptr ? text : "(null)"; }

// Every callback as a line: its name, then its values.
struct Recorder {
    std::vector<std::string> events;
    // Called after each event, for tests that act inside a callback.
    std::function<void(ChatClient*, const std::string&)> after;

    // The param must be the address of a Recorder, as global(), channel() and ChatTest::connect()
    // pass it; the cast cannot check that.
    static Recorder& of(void* param) { return *static_cast<Recorder*>(param); }
    // The single path by which the callbacks below record. The event is stored before after runs,
    // so events caused by a nested call into the client come later in the list. after gets the
    // local string rather than the stored one, so it may call take() without invalidating its
    // argument.
    static void note(ChatClient* client, void* param, std::string event)
    {
        Recorder& recorder = of(param);
        recorder.events.push_back(event);
        // Calling an empty std::function throws, and most tests may leave it unset.
        if (recorder.after)
            recorder.after(client, event);
    }
    // Leaves the list empty, so the next comparison covers only what happened since this call.
    std::vector<std::string> take() { return std::exchange(events, {}); }

    // Neither global() nor channel() installs this one, so a test that wants raw lines has to set
    // it itself.
    static void raw(ChatClient* c, const char* line, void* p) { note(c, p, "raw " + std::string(line)); }
    static void disconnected(ChatClient* c, const char* reason, void* p)
    {
        note(c, p, "disconnected " + std::string(reason));
    }
    static void privateMessage(ChatClient* c, const char* user, const char* message, int type, void* p)
    {
        note(c, p, "private " + std::string(user) + " " + message + " " + std::to_string(type));
    }
    static void invited(ChatClient* c, const char* channel, const char* user, void* p)
    {
        note(c, p, "invited " + std::string(channel) + " " + user);
    }
    static void connected(ChatClient* c, int success, void* p) { note(c, p, "connect " + std::to_string(success)); }
    static void nickError(ChatClient* c, int type, const char* nick, void* p)
    {
        note(c, p, "nickError " + std::to_string(type) + " " + nick);
    }
    // Also left out of global(). Besides recording, it answers the client by writing a name into
    // user.
    static void fillInUser(ChatClient* c, uint32_t address, char* user, void* p)
    {
        // Reading the bytes in memory order prints an address kept in network order as the usual
        // dotted form on any machine; converting the integer would depend on its byte order.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&address);
        note(c, p,
             "fillInUser " + std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
                 std::to_string(bytes[2]) + "." + std::to_string(bytes[3]));
        // Needs room for seven characters, the terminating zero included.
        std::strcpy(user, "filled");
    }
    static void channelMessage(ChatClient* c, const char* channel, const char* user, const char* message, int type,
                               void* p)
    {
        note(c, p, "message " + std::string(channel) + " " + user + " " + message + " " + std::to_string(type));
    }
    static void kicked(ChatClient* c, const char* channel, const char* user, const char* reason, void* p)
    {
        note(c, p, "kicked " + std::string(channel) + " " + user + " " + reason);
    }
    static void userJoined(ChatClient* c, const char* channel, const char* user, int mode, void* p)
    {
        note(c, p, "joined " + std::string(channel) + " " + user + " " + std::to_string(mode));
    }
    // The reason and the kicker may both be null. With a why of 0 the line is then "parted #halvo
    // Bob 0 (null) (null)", which keeps the number of fields the same.
    static void userParted(ChatClient* c, const char* channel, const char* user, int why, const char* reason,
                           const char* kicker, void* p)
    {
        note(c, p,
             "parted " + std::string(channel) + " " + user + " " + std::to_string(why) + " " + orNull(reason) + " " +
                 orNull(kicker));
    }
    static void userChangedNick(ChatClient* c, const char* channel, const char* oldNick, const char* newNick, void* p)
    {
        note(c, p, "renamed " + std::string(channel) + " " + oldNick + " " + newNick);
    }
    static void topicChanged(ChatClient* c, const char* channel, const char* topic, void* p)
    {
        note(c, p, "topic " + std::string(channel) + " " + topic);
    }
    // Writes the six flags as digits in a fixed order, then the limit. A channel that is
    // invite-only and moderated with a limit of 10 gives "100100 10".
    static std::string modeText(const ChatChannelMode* m)
    {
        if (m == nullptr)
            return "(null)";
        return std::to_string(m->inviteOnly) + std::to_string(m->privateChannel) + std::to_string(m->secret) +
               std::to_string(m->moderated) + std::to_string(m->noExternalMessages) +
               std::to_string(m->onlyOpsChangeTopic) + " " + std::to_string(m->limit);
    }
    static void channelModeChanged(ChatClient* c, const char* channel, const ChatChannelMode* mode, void* p)
    {
        note(c, p, "mode " + std::string(channel) + " " + modeText(mode));
    }
    static void userModeChanged(ChatClient* c, const char* channel, const char* user, int mode, void* p)
    {
        note(c, p, "userMode " + std::string(channel) + " " + user + " " + std::to_string(mode));
    }
    static void userListUpdated(ChatClient* c, const char* channel, void* p)
    {
        note(c, p, "listUpdated " + std::string(channel));
    }
    // Pairs each nick with the mode at the same index, as in "Ann:0,Bob:1". Both arrays need count
    // entries; with count 0 neither is read, so null pointers are fine then.
    static std::string users(int count, ChatTexts nicks, const int* modes)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i > 0 ? "," : "") + std::string(nicks[i]) + ":" + std::to_string(modes[i]);
        return text;
    }
    static void newUserList(ChatClient* c, const char* channel, int count, ChatTexts nicks, const int* modes, void* p)
    {
        note(c, p, "newUsers " + std::string(channel) + " " + users(count, nicks, modes));
    }
    // Only the user may be null here; the key and the value are appended directly and must be real
    // strings.
    static void broadcastKey(ChatClient* c, const char* channel, const char* user, const char* key, const char* value,
                             void* p)
    {
        note(c, p, "broadcast " + std::string(channel) + " " + orNull(user) + " " + key + "=" + value);
    }
    // The success flag comes before the result code, so a successful join reads "enter 1 0
    // #halvo".
    static void entered(ChatClient* c, int success, int result, const char* channel, void* p)
    {
        note(c, p, "enter " + std::to_string(success) + " " + std::to_string(result) + " " + channel);
    }
    // With no channel and no users the line is "users 0 (null) " for a failure, and its trailing
    // space belongs in the expected text.
    static void enumUsers(ChatClient* c, int success, const char* channel, int count, ChatTexts nicks, const int* modes,
                          void* p)
    {
        note(c, p, "users " + std::to_string(success) + " " + orNull(channel) + " " + users(count, nicks, modes));
    }

    // The returned struct keeps a pointer to this recorder, so the recorder must stay in place for
    // as long as a client may call back.
    ChatGlobalCallbacks global()
    {
        ChatGlobalCallbacks callbacks;
        callbacks.disconnected = &disconnected;
        callbacks.privateMessage = &privateMessage;
        callbacks.invited = &invited;
        callbacks.param = this;
        return callbacks;
    }
    // Sets the same param as global(), so channel events and global events end up in one list in
    // the order they arrived.
    ChatChannelCallbacks channel()
    {
        ChatChannelCallbacks callbacks;
        callbacks.channelMessage = &channelMessage;
        callbacks.kicked = &kicked;
        callbacks.userJoined = &userJoined;
        callbacks.userParted = &userParted;
        callbacks.userChangedNick = &userChangedNick;
        callbacks.topicChanged = &topicChanged;
        callbacks.channelModeChanged = &channelModeChanged;
        callbacks.userModeChanged = &userModeChanged;
        callbacks.userListUpdated = &userListUpdated;
        callbacks.newUserList = &newUserList;
        callbacks.broadcastKeyChanged = &broadcastKey;
        callbacks.param = this;
        return callbacks;
    }
};

// A client connected to the stand-in as "Ann" (the welcome handled, the
// registration lines read) unless a test connects itself.
class ChatTest : public listingtest::ListingTest {
protected:
    // Disconnects in the destructor body, while recorder and server still exist, because members
    // are destroyed only after it and a disconnect may still reach them.
    ~ChatTest() override { ChatClient::disconnect(client); }

    // Only returns the client. A test has to store it in the member client, or disconnect it
    // itself, for it to be cleaned up. Passing false for withNickError gives the client no handler
    // for nick errors.
    ChatClient* connect(const char* nick = "Ann", bool withNickError = true, bool blocking = false)
    {
        return ChatClient::connect("127.0.0.1", c_chatPort, nick, "ann", "Ann A.", recorder.global(),
                                   withNickError ? &Recorder::nickError : nullptr, nullptr, &Recorder::connected,
                                   &recorder, blocking);
    }
    void connectAnn()
    {
        client = connect();
        // A failed ASSERT leaves only this helper, not the test, so callers wrap it as joinHalvo()
        // does.
        ASSERT_NE(client, nullptr);
        // The client counts as connected once it has handled this 001 reply, which takes the think
        // that follows.
        server.sendLines({":srv 001 Ann :Welcome"});
        client->think();
        ASSERT_TRUE(client->connected());
        // Throws the registration lines away, so the next sent() starts with what the test itself
        // caused.
        server.lines();
        EXPECT_EQ(recorder.take(), std::vector<std::string>{"connect 1"});
    }
    // Ann in #halvo with Bob (operator) and Cy; the join's own lines read.
    void joinHalvo()
    {
        // Ends this helper when the connect failed; without it the next line would use a null
        // client.
        ASSERT_NO_FATAL_FAILURE(connectAnn());
        client->enterChannel("#halvo", nullptr, recorder.channel(), &Recorder::entered, &recorder, false);
        // The join is confirmed by Ann's own JOIN, the names (353) and the end of the names (366).
        // In the names an @ marks an operator, hence Bob.
        serve({":Ann!ann@h JOIN #halvo", ":srv 353 Ann = #halvo :Ann @Bob Cy", ":srv 366 Ann #halvo :End"});
        // The space after the first channel name is part of the line the client sends, so the
        // expected text has to keep it.
        EXPECT_EQ(sent(), (std::vector<std::string>{"JOIN #halvo ", "MODE #halvo"}));
        // Ann's own join and the listed names are expected to give no events of their own, only
        // the one that reports the channel as entered.
        EXPECT_EQ(recorder.take(), std::vector<std::string>{"enter 1 0 #halvo"});
    }
    // What the client sent, once its next think has sent what it queued.
    std::vector<std::string> sent()
    {
        // This think also handles whatever the server has sent, so it can add events to the
        // recorder as well.
        client->think();
        return server.lines();
    }
    // The server's lines, then one think.
    void serve(const std::vector<std::string>& lines)
    {
        server.sendLines(lines);
        client->think();
    }

    // Listens from construction on, before a test body runs, so connect() finds a server at once.
    ChatServerStandIn server{net};
    Recorder recorder;
    ChatClient* client = nullptr;
};

} // namespace chattest
