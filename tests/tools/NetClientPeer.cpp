// A transport client in a program of its own, for the end-to-end tests: it
// creates the client through the class registry as the game client does,
// connects to 127.0.0.1:<port> with its receive thread, sends <count> data
// packets (offering a refused one again; each an empty game packet, so that
// a game server keeps the connection), waits until every one has its
// delivery status, and closes.
//
//   net_client_peer <port> <count>
//   -> "connect PROk", then "sent <n> delivered <d> lost <l>"; exit 0 when
//      all were delivered, 1 otherwise. Errors and assertions go to standard
//      error as "Error: <text>" and "Assert: <text>".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "Engine/IoNetworkProtocolNew/INetClient.h"
#include "Engine/IoNetworkProtocolNew/NetClient.h"

namespace tovi::kov2 {
IModule* createModule_Engine_IoNetworkProtocolNew();
}

using namespace tovi::kov2;
using namespace tovi::kov2::io;

namespace {

void report(int type, const std::string&, const std::string&, int, const std::string& expression,
            const std::string& text, const std::string&)
{
    std::fprintf(stderr, "%s: %s %s\n", type == DTAssert ? "Assert" : "Error", expression.c_str(), text.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: net_client_peer <port> <count>\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int count = std::atoi(argv[2]);
    setDebugHandler(DTError, &report);
    setDebugHandler(DTAssert, &report);
    if (!createSocketLayer())
        return 1;
    IModule* module = createModule_Engine_IoNetworkProtocolNew();
    classManager->registerModule(module);
    auto* client = static_cast<INetClient*>(classManager->createInstance(NetClient::c_classId, INetClient::c_iid, nullptr));
    if (client == nullptr) {
        std::fprintf(stderr, "no transport client\n");
        return 1;
    }
    client->setGameVersion(1600);
    client->init(true);
    ProtocolResult connected = client->connect("127.0.0.1", port, true, "", 10000, "");
    std::printf("connect %s\n", protocolResultName(connected));
    int sent = 0, delivered = 0, lost = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (connected == PROk && delivered + lost < count && std::chrono::steady_clock::now() < deadline) {
        while (sent < count) {
            // An empty game packet (no manager's part) and a text the game server does not read.
            std::string payload = std::string(1, '\0') + "packet " + std::to_string(sent);
            if (client->send(payload.data(), uint32_t(payload.size()), 0) != PROk)
                break; // the send buffer is full: the same packet goes again later
            ++sent;
        }
        client->flush();
        uint8_t status = 0;
        while (client->getPacketStatus(status))
            ++(status != 0 ? delivered : lost);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("sent %d delivered %d lost %d\n", sent, delivered, lost);
    std::fflush(stdout);
    client->close();
    client->release();
    classManager->unregisterModule(module);
    module->release();
    delete socketLayer;
    socketLayer = nullptr;
    return delivered == count ? 0 : 1;
}
