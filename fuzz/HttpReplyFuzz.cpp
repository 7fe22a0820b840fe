// The web client and the two reply readers from arbitrary replies. The
// input's pieces (TransportInput.h's layout) are the replies of a stand-in
// web server on the in-memory network, one a connection in order (flags bit
// 0: it hangs up after sending; bits 2-7: the clock moves on by that many
// seconds before the next think), so that redirections chain. The setup
// byte's bits 0-1 choose the request (version check, mirror list, usage),
// bit 2 polling instead of blocking. The request must end with one answer,
// within five redirections, first on loopback, its texts within their bounds. The
// pieces joined are also read by the reply parser in pieces and as the two
// bodies.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/IoNetwork/SocketLayer.h"
#include "ListingInput.h"
#include "Matchmaking/HttpClient.h"
#include "Matchmaking/ListingSettings.h"
#include "Matchmaking/PatchCheck.h"
#include "TransportInput.h"
#include "tests/support/TestNetwork.h"
#include "FuzzTarget.h"

using namespace tovi::matchmaking;
using halvo::test::TestNetwork;
using tovi::kov2::socketLayer;
using tovi::platform::SocketHandle;

namespace {

constexpr uint8_t c_hangUp = 1;
constexpr uint8_t c_polled = 4;
constexpr uint16_t c_httpPort = 8080;

using halvo::fuzz::require;

int g_answers = 0;

void onVersion(int newVersion, int mandatory, const char* name, int, const char* address, void*)
{
    ++g_answers;
    require((newVersion == 0 || newVersion == 1) && (mandatory == 0 || mandatory == 1), "flags");
    require(std::strlen(name) <= 255 && std::strlen(address) <= 100, "version texts beyond their bounds");
    require(newVersion == 1 || (*name == '\0' && *address == '\0'), "texts without a new version");
}

void onMirrors(int, int success, const char* first, const char* second, int count, const char* const* firstParts,
               const char* const* secondParts, void*)
{
    ++g_answers;
    require(success == 1 || (first == nullptr && count == 0), "a failed list with texts");
    require(count >= 0 && count <= PatchCheck::c_maxMirrors, "mirrors beyond their bound");
    require(success == 0 || (std::strlen(first) <= 255 && std::strlen(second) <= 63), "mirror lines");
    for (int i = 0; i < count; ++i)
        require(std::strlen(firstParts[i]) + std::strlen(secondParts[i]) < 255, "a mirror beyond its bound");
}

struct Reply {
    uint8_t flags;
    std::string bytes;
};

} // namespace

HALVO_FUZZ_TARGET(http_reply)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<Reply> replies;
    std::string joined;
    halvo::fuzz::forEachDatagram(data, size, [&](uint8_t flags, const uint8_t* bytes, size_t length) {
        replies.push_back({flags, std::string(reinterpret_cast<const char*>(bytes), length)});
        joined += replies.back().bytes;
    });

    // The readers on their own.
    HttpReplyParser parser;
    for (size_t at = 0; at < joined.size(); at += 5)
        parser.feed(joined.data() + at, std::min<size_t>(5, joined.size() - at));
    parser.finish();
    require(parser.body().size() <= HttpReplyParser::c_maxBody, "a body beyond its bound");
    const VersionReply version = readVersionReply(joined);
    require(version.name.size() <= 255 && version.downloadAddress.size() <= 100, "version reply texts");
    require(readMirrorList(joined).firstParts.size() <= size_t(PatchCheck::c_maxMirrors), "mirror list");

    halvo::fuzz::setListingSetting(c_settingVersionService, "http://127.0.0.1:8080");
    halvo::fuzz::setListingSetting(c_settingDownloadSite, "http://127.0.0.1:8080/files/");
    TestNetwork net;
    SocketHandle listener = socketLayer->createSocket(tovi::platform::SocketType::Stream);
    require(socketLayer->bind(listener, {0x7f000001, c_httpPort}) && socketLayer->listen(listener, 8), "listen");
    std::vector<SocketHandle> accepted;
    net.setConnectHook([&](const tovi::platform::SocketAddress&) {
        tovi::platform::SocketAddress peer;
        const SocketHandle s = socketLayer->accept(listener, peer);
        if (s == tovi::platform::c_invalidSocket)
            return;
        accepted.push_back(s);
        if (accepted.size() <= replies.size()) {
            const Reply& reply = replies[accepted.size() - 1];
            socketLayer->send(s, reply.bytes.data(), uint32_t(reply.bytes.size()));
            if ((reply.flags & c_hangUp) != 0) {
                socketLayer->closeSocket(s);
                accepted.back() = tovi::platform::c_invalidSocket;
            }
            net.clock().advance(uint64_t(reply.flags >> 2) * 1000);
        }
    });

    g_answers = 0;
    const int blocking = (data[0] & c_polled) != 0 ? 0 : 1;
    int started = 0;
    bool answers = true;
    switch (data[0] & 3) {
    case 0:
        started = PatchCheck::checkForUpdates(10075, "Halvo Community Debug v1.6", 690, &onVersion, blocking, nullptr);
        break;
    case 1: started = PatchCheck::getFileMirrors(7, &onMirrors, blocking, nullptr); break;
    default:
        started = PatchCheck::trackUsage(1, 10075, "Halvo 1.6", 690, blocking);
        answers = false;
        break;
    }
    require(started == 1, "the request did not start");
    for (int step = 0; step < 4000 && PatchCheck::pendingRequests() > 0; ++step) {
        PatchCheck::think();
        net.clock().advance(100);
    }
    require(PatchCheck::pendingRequests() == 0, "a request never ended");
    require(g_answers == (answers ? 1 : 0), "not one answer");
    require(accepted.size() <= size_t(1 + HttpRequest::c_maxRedirections), "redirections beyond their bound");
    // The first connection goes to the stand-in server; a redirection may name
    // any host (the network is the in-memory one), where nothing answers.
    require(net.connections().empty() || net.connections().front().ip == 0x7f000001, "a request off loopback");

    net.setConnectHook(nullptr);
    for (SocketHandle s : accepted)
        if (s != tovi::platform::c_invalidSocket)
            socketLayer->closeSocket(s);
    socketLayer->closeSocket(listener);
    return 0;
}
