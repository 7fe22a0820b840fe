// The lobby's chat from arbitrary server bytes: LobbyChat starts as "Ann"
// in "#halvo" against a stand-in server on the in-memory network, which
// (unless the setup byte's bit 0 says otherwise) welcomes it and lets it
// into the channel. The input's pieces are then sent as they are
// (TransportInput.h's layout: flags bit 0 a think follows, bit 1 the server
// hangs up after it, bits 2-7 the clock first moves on by that many
// seconds); with the setup byte's bit 1 the player also says each piece.
// After every think the lines and users stay within their bounds and hold
// only what may be shown, and no line the player said passes what one line
// to the server may carry.
#include <cstdint>
#include <cstring>
#include <string>

#include "Engine/Core/StringUtil.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "ChatServerEnd.h"
#include "Matchmaking/ListingSettings.h"
#include "Matchmaking/LobbyChat.h"
#include "TransportInput.h"
#include "tests/support/TestNetwork.h"
#include "FuzzTarget.h"

using namespace tovi::matchmaking;
using halvo::test::TestNetwork;
using tovi::kov2::socketLayer;
using tovi::platform::SocketHandle;

namespace {

constexpr uint8_t c_lobbyNoWelcome = 1;
constexpr uint8_t c_lobbySaysPieces = 2;
constexpr uint8_t c_lobbyThinkAfter = 1;
constexpr uint8_t c_lobbyHangUpAfter = 2;
// A told line holds a few words besides the server's texts.
constexpr size_t c_lobbyMaxLine = ChatClient::c_maxName + 2 + LobbyChat::c_maxShownText + 64;

using halvo::fuzz::require;

bool shownAsIs(const std::string& text) { return tovi::kov2::cleanShownText(text) == text; }

void checkLists(const LobbyChat& chat)
{
    require(chat.lines().size() <= LobbyChat::c_maxLines, "too many lines");
    require(chat.users().size() <= LobbyChat::c_maxUsers, "too many users");
    for (const std::string& line : chat.lines())
        require(line.size() <= c_lobbyMaxLine && shownAsIs(line), "a line beyond its bound or not cleaned");
    for (const std::string& user : chat.users())
        require(!user.empty() && user.size() <= ChatClient::c_maxName && shownAsIs(user),
                "a user beyond its bound or not cleaned");
}

// What the client sent: every line it says on the channel fits a server's line.
void checkSent(SocketHandle server, std::string& pending)
{
    char buffer[4096];
    for (int got; server != tovi::platform::c_invalidSocket &&
                  (got = socketLayer->receive(server, buffer, sizeof buffer)) > 0;)
        pending.append(buffer, size_t(got));
    for (size_t end; (end = pending.find("\r\n")) != std::string::npos; pending.erase(0, end + 2))
        if (pending.compare(0, 8, "PRIVMSG ") == 0)
            require(end <= LobbyChat::c_maxServerLine, "a said line too long for the server");
}

} // namespace

HALVO_FUZZ_TARGET(lobby_chat)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    TestNetwork net;
    halvo::fuzz::ChatServerEnd server(net);
    auto sendText = [&](const std::string& text) { server.send(text); };
    std::string sent;
    {
        LobbyChat chat;
        require(chat.start("127.0.0.1", c_chatPort, "Ann", "#halvo"), "start");
        if ((data[0] & c_lobbyNoWelcome) == 0) {
            sendText(":srv 001 Ann :Welcome\r\n:Ann!a@h JOIN #halvo\r\n:srv 353 Ann = #halvo :Ann Bob\r\n"
                     ":srv 366 Ann #halvo :End\r\n");
            for (int i = 0; i < 3; ++i)
                chat.think();
        }
        halvo::fuzz::forEachDatagram(data, size, [&](uint8_t flags, const uint8_t* bytes, size_t length) {
            const std::string piece(reinterpret_cast<const char*>(bytes), length);
            sendText(piece);
            if ((data[0] & c_lobbySaysPieces) != 0)
                chat.say(piece);
            if ((flags & c_lobbyHangUpAfter) != 0)
                server.hangUp();
            net.clock().advance(uint64_t(flags >> 2) * 1000);
            if ((flags & c_lobbyThinkAfter) != 0) {
                chat.think();
                checkLists(chat);
                checkSent(server.client(), sent);
            }
        });
        // Whatever still waits, and every time-out.
        for (int step = 0; step < 3; ++step) {
            chat.think();
            net.clock().advance(ChatClient::c_requestTimeout / 2 + 1);
        }
        checkLists(chat);
        checkSent(server.client(), sent);
    }
    return 0;
}
