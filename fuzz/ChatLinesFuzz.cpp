// The chat client from arbitrary server bytes: a client connects as "Ann"
// to a stand-in server on the in-memory network, which (unless the setup
// byte's bit 0 says otherwise) welcomes it; with bit 1 the client then asks
// for what every kind of pending request waits for, so that replies find
// requests (a reply's "@@@" becomes the cookie of the last key request).
// The input's pieces are then sent as they are (TransportInput.h's layout:
// flags bit 0 a think follows, bit 1 the server hangs up after it, bits 2-7
// the clock first moves on by that many seconds). With bit 2 a callback
// disconnects the client once the callbacks seen reach bit 4-7's count.
// Every callback's counts and texts must stay within their bounds, and none
// may come after the client was disconnected.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Engine/IoNetwork/SocketLayer.h"
#include "Matchmaking/ChatClient.h"
#include "ChatServerEnd.h"
#include "Matchmaking/ListingSettings.h"
#include "TransportInput.h"
#include "tests/support/TestNetwork.h"
#include "FuzzTarget.h"

using namespace tovi::matchmaking;
using halvo::test::TestNetwork;
using tovi::kov2::socketLayer;
using tovi::platform::SocketHandle;

namespace {

// The first three are bits of the setup byte, data[0]; the next two are bits of each piece's own
// flags byte, so the repeated values 1 and 2 never meet.
constexpr uint8_t c_noWelcome = 1;
constexpr uint8_t c_askEverything = 2;
constexpr uint8_t c_disconnectInCallback = 4;
constexpr uint8_t c_thinkAfter = 1;
constexpr uint8_t c_hangUpAfter = 2;
constexpr size_t c_maxText = 4096;
constexpr int c_maxCount = 10000;

using halvo::fuzz::require;

// What the callbacks of one run share. The handlers ignore their void* argument and reach this
// through g_watch instead.
struct Watch {
    ChatClient* client = nullptr;
    int callbacks = 0;
    // The callback number, counted from 1, at which seen() disconnects. The count is raised before
    // it is compared, so -1 never matches.
    int disconnectAt = -1;
    // Once set, the client pointer must not be used again, so code that may run after a think
    // tests this first.
    bool gone = false;
};
Watch g_watch;

// Every callback passes here: it checks what it got and may disconnect.
void seen(ChatClient* client, std::initializer_list<const char*> texts, int count = 0)
{
    require(!g_watch.gone, "a callback after the disconnect");
    require(client == g_watch.client, "a callback for another client");
    require(count >= 0 && count <= c_maxCount, "a count beyond its bound");
    // A null text is accepted here, since a callback may have nothing to give for it.
    for (const char* text : texts)
        require(text == nullptr || std::strlen(text) <= c_maxText, "a text beyond its bound");
    // With data[0] = 0x34, bit 2 is set and the upper four bits give 3, so disconnectAt is 4 and
    // the fourth callback disconnects.
    if (++g_watch.callbacks == g_watch.disconnectAt) {
        ChatClient::disconnect(client);
        // Set only after disconnect returns, so a callback made from inside that disconnect still
        // passes the first check. It also raises the count past disconnectAt and so cannot
        // disconnect a second time.
        g_watch.gone = true;
    }
}

// Measures each entry of a listed array. A null array or a count of zero or less reads nothing,
// but within the count every entry must be a real string. Handlers call this before seen(),
// because seen() may disconnect the client and the lists are to be read while it is still
// connected.
void list(int count, ChatTexts texts)
{
    for (int i = 0; texts != nullptr && i < count; ++i)
        require(std::strlen(texts[i]) <= c_maxText, "a listed text beyond its bound");
}

// Serves every callback with a single text: raw lines, the disconnect notice and the user list
// update.
void onText(ChatClient* c, const char* a, void*) { seen(c, {a}); }
void onTwo(ChatClient* c, const char* a, const char* b, void*) { seen(c, {a, b}); }
void onThree(ChatClient* c, const char* a, const char* b, const char* d, void*) { seen(c, {a, b, d}); }
void onPrivate(ChatClient* c, const char* a, const char* b, int, void*) { seen(c, {a, b}); }
void onConnect(ChatClient* c, int, void*) { seen(c, {}); }
void onNickError(ChatClient* c, int, const char* nick, void*) { seen(c, {nick}); }
void onChannelMessage(ChatClient* c, const char* a, const char* b, const char* d, int, void*) { seen(c, {a, b, d}); }
// Also stands in for userModeChanged, which has the same signature.
void onJoined(ChatClient* c, const char* a, const char* b, int, void*) { seen(c, {a, b}); }
void onParted(ChatClient* c, const char* a, const char* b, int, const char* d, const char* e, void*)
{
    seen(c, {a, b, d, e});
}
void onMode(ChatClient* c, const char* a, const ChatChannelMode*, void*) { seen(c, {a}); }
void onNames(ChatClient* c, const char* a, int count, ChatTexts nicks, const int*, void*)
{
    list(count, nicks);
    seen(c, {a}, count);
}
void onBroadcast(ChatClient* c, const char* a, const char* b, const char* d, const char* e, void*)
{
    seen(c, {a, b, d, e});
}
void onEach(ChatClient* c, int, int, const char* a, const char* b, int, void*) { seen(c, {a, b}); }
// Both lists share one count, so each is walked to the same length.
void onAll(ChatClient* c, int, int count, ChatTexts a, ChatTexts b, const int*, void*)
{
    list(count, a);
    list(count, b);
    seen(c, {}, count);
}
void onEnter(ChatClient* c, int, int, const char* a, void*) { seen(c, {a}); }
void onTopic(ChatClient* c, int, const char* a, const char* b, void*) { seen(c, {a, b}); }
void onGetMode(ChatClient* c, int, const char* a, const ChatChannelMode*, void*) { seen(c, {a}); }
void onUsers(ChatClient* c, int, const char* a, int count, ChatTexts nicks, const int*, void*)
{
    list(count, nicks);
    seen(c, {a}, count);
}
void onInfo(ChatClient* c, int, const char* a, const char* b, const char* d, const char* e, int count, ChatTexts f,
            void*)
{
    list(count, f);
    seen(c, {a, b, d, e}, count);
}
void onBasic(ChatClient* c, int, const char* a, const char* b, const char* d, void*) { seen(c, {a, b, d}); }
void onChannelBasic(ChatClient* c, int, const char* a, const char* b, const char* d, const char* e, void*)
{
    seen(c, {a, b, d, e});
}
void onUserMode(ChatClient* c, int, const char* a, const char* b, int, void*) { seen(c, {a, b}); }
void onBans(ChatClient* c, int, const char* a, int count, ChatTexts masks, void*)
{
    list(count, masks);
    seen(c, {a}, count);
}
void onNick(ChatClient* c, int, const char* a, const char* b, void*) { seen(c, {a, b}); }
void onGlobalKeys(ChatClient* c, int, const char* a, int count, ChatTexts keys, ChatTexts values, void*)
{
    list(count, keys);
    // Keys can arrive without values; a null values array is walked with a count of zero.
    list(values != nullptr ? count : 0, values);
    seen(c, {a}, count);
}
void onChannelKeys(ChatClient* c, int, const char* a, const char* b, int count, ChatTexts keys, ChatTexts values, void*)
{
    list(count, keys);
    list(values != nullptr ? count : 0, values);
    seen(c, {a, b}, count);
}

ChatChannelCallbacks channelCallbacks()
{
    ChatChannelCallbacks callbacks;
    callbacks.channelMessage = &onChannelMessage;
    callbacks.kicked = &onThree;
    callbacks.userJoined = &onJoined;
    callbacks.userParted = &onParted;
    callbacks.userChangedNick = &onThree;
    callbacks.topicChanged = &onTwo;
    callbacks.channelModeChanged = &onMode;
    callbacks.userModeChanged = &onJoined;
    callbacks.userListUpdated = &onText;
    callbacks.newUserList = &onNames;
    callbacks.broadcastKeyChanged = &onBroadcast;
    return callbacks;
}

// Needs a connected client. The requests differ on purpose in which arguments are null, so that
// both forms of a request are left pending.
void askEverything(ChatClient* client)
{
    const char* keys[] = {"team", "b_*", "rank"};
    client->enterChannel("#halvo", "pw", channelCallbacks(), &onEnter, nullptr, false);
    client->enterChannel("#other", nullptr, channelCallbacks(), &onEnter, nullptr, false);
    client->enumUsers("#big", &onUsers, nullptr, false);
    client->enumUsers(nullptr, &onUsers, nullptr, false);
    client->enumChannels(nullptr, &onEach, &onAll, nullptr, false);
    client->getUserInfo("Bob", &onInfo, nullptr, false);
    client->banUser("#halvo", "Bob");
    client->getBasicUserInfo("Bob", &onBasic, nullptr, false);
    client->getChannelBasicUserInfo("#halvo", &onChannelBasic, nullptr, false);
    client->getUserMode("#halvo", "Bob", &onUserMode, nullptr, false);
    client->enumChannelBans("#halvo", &onBans, nullptr, false);
    client->getChannelTopic("#halvo", &onTopic, nullptr, false);
    client->getChannelMode("#halvo", &onGetMode, nullptr, false);
    client->changeNick("Anna", &onNick, nullptr, false);
    // The 3 here and in the next call must match the length of keys; the last key request passes
    // no keys at all, with a count of 0.
    client->getGlobalKeys("#halvo", 3, keys, &onGlobalKeys, nullptr, false);
    client->getChannelKeys("#halvo", "*", 3, keys, &onChannelKeys, nullptr, false);
    client->getChannelKeys("#halvo", nullptr, 0, nullptr, &onChannelKeys, nullptr, false);
    client->setQuietMode(true);
    // Quiet mode goes on and straight off again, so the pieces that follow meet a client with it
    // off.
    client->setQuietMode(false);
}

// Reads what the client sent, keeping the cookie of its last key request.
void readCookie(SocketHandle server, std::string& cookie)
{
    char buffer[4096];
    std::string sent;
    // Drains everything that is waiting; zero or a negative result ends the loop.
    for (int got; (got = socketLayer->receive(server, buffer, sizeof buffer)) > 0;)
        sent.append(buffer, size_t(got));
    // The cookie is the three characters before " 0 :". In "#halvo 007 0 :x" the match starts at
    // the space after 007, so 007 is taken. Later matches overwrite earlier ones, and with no
    // match the old cookie stays. The test for at >= 3 keeps at - 3 from wrapping around.
    for (size_t at = sent.find(" 0 :"); at != std::string::npos; at = sent.find(" 0 :", at + 1))
        if (at >= 3)
            cookie = sent.substr(at - 3, 3);
}

} // namespace

HALVO_FUZZ_TARGET(chat_lines)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    TestNetwork net;
    // Declared after net because it holds a reference to it: it is destroyed first, while the
    // network still exists to take back the hook and the sockets.
    halvo::fuzz::ChatServerEnd server(net);
    auto sendText = [&](const std::string& text) { server.send(text); };

    // The global outlives a run, so the counts and the gone flag of the previous input must be
    // cleared.
    g_watch = Watch();
    if ((data[0] & c_disconnectInCallback) != 0)
        g_watch.disconnectAt = 1 + (data[0] >> 4);
    ChatGlobalCallbacks global;
    global.raw = &onText;
    global.disconnected = &onText;
    global.privateMessage = &onPrivate;
    global.invited = &onTwo;
    ChatClient* client = ChatClient::connect("127.0.0.1", c_chatPort, "Ann", "ann", "Ann A.", global, &onNickError,
                                             nullptr, &onConnect, nullptr, false);
    require(client != nullptr, "connect");
    // Known only once connect has returned, so a callback that names the client from inside
    // connect would fail the check in seen().
    g_watch.client = client;
    std::string cookie = "000";
    if ((data[0] & c_noWelcome) == 0) {
        sendText(":srv 001 Ann :Welcome\r\n");
        client->think();
        // The think that reads the welcome can already run callbacks, and one of them may have
        // disconnected the client.
        if (!g_watch.gone && (data[0] & c_askEverything) != 0) {
            askEverything(client);
            client->think();
        }
    }

    halvo::fuzz::forEachDatagram(data, size, [&](uint8_t flags, const uint8_t* bytes, size_t length) {
        // The remaining pieces are still visited after a disconnect, but do nothing.
        if (g_watch.gone)
            return;
        // Read before the replacement below, so that a piece gets the cookie of the newest request
        // sent so far.
        readCookie(server.client(), cookie);
        std::string piece(reinterpret_cast<const char*>(bytes), length);
        // The cookie is always three characters long, so the replacement keeps the piece's length.
        for (size_t at; (at = piece.find("@@@")) != std::string::npos;)
            piece.replace(at, 3, cookie);
        sendText(piece);
        // The hang-up comes before the think, so one think can meet both the text and the closed
        // connection. Later pieces are then dropped by the server end's send.
        if ((flags & c_hangUpAfter) != 0)
            server.hangUp();
        // Flags 0x0D give 13 >> 2 = 3, so the clock moves on 3000, and bit 0 asks for a think.
        // Without that bit, pieces pile up for a later think.
        net.clock().advance(uint64_t(flags >> 2) * 1000);
        if ((flags & c_thinkAfter) != 0)
            client->think();
    });
    // Whatever still waits, and every request's time-out.
    for (int step = 0; step < 3 && !g_watch.gone; ++step) {
        client->think();
        // Two steps of half the time-out plus one add up to more than the whole time-out, so the
        // third think finds every request made before this loop overdue.
        net.clock().advance(ChatClient::c_requestTimeout / 2 + 1);
    }
    // The client is disconnected exactly once here unless a callback has already done it.
    if (!g_watch.gone) {
        ChatClient::disconnect(client);
        g_watch.gone = true;
    }
    return 0;
}
