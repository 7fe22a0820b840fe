// A lobby chat user in a program of its own, for the end-to-end tests: it
// connects through ChatSession to the chat server the registry's ListingChat
// names (as the lobby would), enters the channel, lists its users until the
// peer is among them, then either says its message and leaves once the
// peer has left, or (without a message) waits for the peer's message,
// prints it and leaves.
//
//   chat_probe <nick> <channel> <peer> [<message>]
//   -> "connected <nick>", "entered <channel>", "users <channel>: <nicks>",
//      then "said <message>" and "<peer> quit", or "message <peer>: <text>";
//      then "left";
//      exit 0 when all of it happened within 20 s, 1 otherwise. Errors go to
//      standard error as "Error: <text>".
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "Matchmaking/ChatSession.h"
#include "Matchmaking/ListingKit.h"
#include "Matchmaking/ListingSettings.h"

using namespace tovi::matchmaking;

namespace {

constexpr uint32_t c_limit = 20000;

struct Probe {
    std::string nick;
    std::string channel;
    std::string peer;
    std::string message;
    ChatSession* session = nullptr;
    bool connected = false;
    bool said = false;
    bool failed = false;
    bool done = false;
};

void report(int type, const std::string&, const std::string&, int, const std::string& expression,
            const std::string& text, const std::string&)
{
    std::fprintf(stderr, "%s: %s %s\n", type == tovi::kov2::DTAssert ? "Assert" : "Error", expression.c_str(),
                 text.c_str());
}

// What the server sends is printed as one line of printable characters.
std::string shown(const char* text)
{
    std::string line = text != nullptr ? text : "";
    std::replace_if(line.begin(), line.end(), [](char c) { return uint8_t(c) < 0x20 || c == 0x7f; }, '?');
    return line;
}

Probe& probeOf(void* param) { return *static_cast<Probe*>(param); }

void onConnected(ChatClient*, int success, void* param)
{
    Probe& probe = probeOf(param);
    if (!success) {
        std::printf("connect failed\n");
        probe.failed = true;
        return;
    }
    probe.connected = true;
    std::printf("connected %s\n", probe.nick.c_str());
    probe.session->enterChannel(probe.channel, "");
}

void onNickError(ChatClient*, int type, const char* nick, void* param)
{
    std::printf("nick refused (%d): %s\n", type, shown(nick).c_str());
    probeOf(param).failed = true;
}

void onDisconnected(ChatClient*, const char* reason, void* param)
{
    Probe& probe = probeOf(param);
    if (!probe.done) {
        std::printf("disconnected: %s\n", shown(reason).c_str());
        probe.failed = true;
    }
}

void onEntered(ChatClient*, int success, int result, const char* channel, void* param)
{
    Probe& probe = probeOf(param);
    if (!success) {
        std::printf("enter %s failed: %d\n", shown(channel).c_str(), result);
        probe.failed = true;
        return;
    }
    std::printf("entered %s\n", shown(channel).c_str());
    probe.session->enumUsers(probe.channel);
}

void onUsers(ChatClient*, int success, const char* channel, int count, ChatTexts nicks, const int*, void* param)
{
    Probe& probe = probeOf(param);
    if (!success || probe.said || probe.done)
        return;
    std::vector<std::string> names(nicks, nicks + count);
    std::sort(names.begin(), names.end());
    std::string line;
    for (const std::string& name : names) {
        line += ' ';
        line += shown(name.c_str());
    }
    std::printf("users %s:%s\n", shown(channel).c_str(), line.c_str());
    if (probe.message.empty() || std::find(names.begin(), names.end(), probe.peer) == names.end())
        return;
    probe.session->sendChannelMessage(probe.channel, probe.message);
    std::printf("said %s\n", probe.message.c_str());
    probe.said = true;
}

void onUserParted(ChatClient*, const char*, const char* user, int why, const char*, const char*, void* param)
{
    Probe& probe = probeOf(param);
    if (probe.said && probe.peer == user && why == CPRQuit) {
        std::printf("%s quit\n", shown(user).c_str());
        probe.done = true;
    }
}

void onUserJoined(ChatClient*, const char*, const char*, int, void* param)
{
    Probe& probe = probeOf(param);
    probe.session->enumUsers(probe.channel);
}

void onMessage(ChatClient*, const char*, const char* user, const char* text, int, void* param)
{
    Probe& probe = probeOf(param);
    if (probe.message.empty() && probe.peer == user) {
        std::printf("message %s: %s\n", shown(user).c_str(), shown(text).c_str());
        probe.done = true;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: chat_probe <nick> <channel> <peer> [<message>]\n");
        return 2;
    }
    tovi::kov2::setDebugHandler(tovi::kov2::DTError, &report);
    tovi::kov2::setDebugHandler(tovi::kov2::DTAssert, &report);
    if (!tovi::kov2::io::createSocketLayer())
        return 1;
    Probe probe{argv[1], argv[2], argv[3], argc == 5 ? argv[4] : ""};
    ChatSessionCallbacks callbacks;
    callbacks.global.disconnected = &onDisconnected;
    callbacks.nickError = &onNickError;
    callbacks.connected = &onConnected;
    callbacks.channel.channelMessage = &onMessage;
    callbacks.channel.userJoined = &onUserJoined;
    callbacks.channel.userParted = &onUserParted;
    callbacks.entered = &onEntered;
    callbacks.users = &onUsers;
    ChatSession session(callbacks, &probe);
    probe.session = &session;

    std::string host;
    int port = 0;
    if (!splitChatEndpoint(readListingSettings().chat, host, port) ||
        !session.connect(host, port, probe.nick, probe.nick, std::string("Chat probe ").append(probe.nick))) {
        std::printf("connect failed\n");
        return 1;
    }
    const uint32_t start = kitTicks();
    while (!probe.done && !probe.failed && kitTicks() - start < c_limit) {
        std::fflush(stdout);
        session.think();
        kitSleep(10);
    }
    session.disconnect();
    if (probe.done)
        std::printf("left\n");
    else if (!probe.failed)
        std::printf("timed out\n");
    std::fflush(stdout);
    delete tovi::kov2::socketLayer;
    tovi::kov2::socketLayer = nullptr;
    return probe.done ? 0 : 1;
}
