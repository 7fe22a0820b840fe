// The game client's connection to its server: connecting, the connection
// type and command rate, each frame's packets in and out, the transport's
// verdicts and the end of the connection.
#include "TWMultiPlayer/ClientSession.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetwork/NetworkStats.h"
#include "Engine/IoNetwork/UDPSocket.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/IoNetworkProtocolNew/INetClient.h"
#include "Engine/IoNetworkProtocolNew/NetClient.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/Game.h"
#include "TWGame/GameApplication.h"
#include "TWGame/GameEnums.h"
#include "TWGame/PlayerAction.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/ClientHost.h"
#include "TWMultiPlayer/ClientViews.h"
#include "TWMultiPlayer/DownloadManager.h"
#include "TWMultiPlayer/GameEvent.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/GhostManager.h"
#include "TWUtils/InfoBuffer.h"

namespace tovi::tw {

using namespace kov2;

namespace {

// The source name passed with this file's log lines; the backslash is doubled because it sits in a
// C++ string literal.
constexpr const char* c_clientSessionSource = "TWMultiPlayer\\GameClient";
// Indexed by ClientSession::Status, so the order here must follow the enum. A status added after
// CSNotConnected needs its text here and a wider bound in statusText().
constexpr const char* c_statusTexts[] = {"Connected", "ConnectionProblem", "Send Buffer overflow", "Connecting",
                                         "Not connected"};
// The reason the loading menu gets when disconnect() is called with 0, and the one
// checkActionBuffer() passes when it gives up on the connection.
constexpr int32_t c_sessionReasonLocal = 1;
// What the transport is told when this side ends the connection; it is not a loading-menu reason
// like the ones above and in the table below.
constexpr int32_t c_disconnectReason = 13;
// The plain log line of every ending of the connection but the client's own.
constexpr const char* c_disconnectedLine = " Conn:0 disconnected from server";

// Process-wide, not per session. Starting at zero makes the first statistics line due on the first
// frame that has a transport.
float g_statisticsCountdown = 0.0f;

// A transport result that ends the connection, and the reason it gives the loading menu (0: none).
struct ReceiveOutcome {
    io::ProtocolResult result;
    // Null prints no line of its own; the common disconnect line is still logged once the packet
    // loop is done.
    const char* log;
    int32_t level;
    int32_t reason;
};
// Searched by result in processReceivedPacket(). A reason of 0 never replaces one found earlier in
// the same frame, so a kick followed by a plain disconnect still reports 4.
constexpr ReceiveOutcome c_endingResults[] = {
    {io::PRTimeOut, "Connection Timed out", DTWarning, 0},
    {io::PRDisconnect, nullptr, DTDebug, 0},
    {io::PRKicked, "Got kicked from server!", DTWarning, 4},
    {io::PRBanned, "Got banned from server!", DTWarning, 5},
    {io::ProtocolResult(26), "Invalid data/executable", DTWarning, 9},
    {io::ProtocolResult(27), "Invalid data/executable", DTWarning, 10},
};
// Kept out of the table because it also sets m_waitingForServer, which turns the ending into a
// wait for the server instead of a cancelled join.
constexpr io::ProtocolResult c_serverRestarts = io::ProtocolResult(25);

// Null when TWPlayer::from() yields no game player; callers read that as having no buffer to check
// or count.
ActionBuffer* actionBufferOf(world::IPlayer* player)
{
    TWPlayer* gamePlayer = TWPlayer::from(player);
    return gamePlayer != nullptr ? gamePlayer->getActionBuffer() : nullptr;
}

} // namespace

// m_connectionStatus is declared before m_statusText and so already holds CSNotConnected here;
// moving it below m_statusText in the header would pass an uninitialised value to statusText().
ClientSession::ClientSession(ClientHost& host) : ClientPart(host), m_host(host), m_statusText(statusText(m_connectionStatus)) {}

// Defined here because the header only forward-declares ClientConnection, and destroying the
// unique_ptr needs the complete type.
ClientSession::~ClientSession() = default;

void ClientSession::resetStatisticsCountdown() { g_statisticsCountdown = 0.0f; }

const char* ClientSession::statusText(int32_t status)
{
    // Any value outside 0 to 4 gives an empty text instead of reading past the table.
    return status >= 0 && status <= CSNotConnected ? c_statusTexts[status] : "";
}

void ClientSession::refreshStatusText()
{
    // Frame code such as processGameState() changes only m_connectionStatus; the text follows at
    // the next call here, and is rebuilt only when the status differs from the one last shown.
    if (m_connectionStatus == m_shownStatus)
        return;
    m_statusText = statusText(m_connectionStatus);
    m_shownStatus = m_connectionStatus;
}

const InfoBuffer& ClientSession::getMessages() { return m_host.messages(); }

std::deque<std::string>& ClientSession::chatQueue()
{
    // Built on first use and shared by every session in the process, so lines queued before a
    // disconnect are still there afterwards.
    static std::deque<std::string> queue;
    return queue;
}

uint32_t ClientSession::getTransportTime() const { return m_netClient != nullptr ? m_netClient->getTime() : 0; }

// ---- connecting ----

int32_t ClientSession::connectTransport(const std::string& address, int32_t port, const std::string& password,
                                     uint32_t timeoutMs)
{
    // Read once, so every attempt of the polling loop below presents the same reconnect password.
    const std::string reconnect = m_host.game().getReconnectPassword();
    // Without a wait hook the fourth argument is true and the transport blocks until it has a
    // result.
    if (!m_connectWait)
        return m_netClient->connect(address, port, true, password, timeoutMs, reconnect);
    // With a hook the same request is repeated without blocking and the hook runs after each
    // PRConnecting. The loop has no limit of its own: it ends when the transport returns something
    // else, its own time-out included.
    io::ProtocolResult result;
    while ((result = m_netClient->connect(address, port, false, password, timeoutMs, reconnect)) ==
           io::PRConnecting)
        m_connectWait();
    return result;
}

std::string ClientSession::connectFailureText(int32_t transportResult, const std::string& host, int32_t port)
{
    // The host goes through printableText() because it is caller input that ends up in a message.
    const std::string where = printableText(host) + ":" + std::to_string(port);
    switch (transportResult) {
    case io::PRConnectFailed: {
        // The transport's code for both: no socket for the address, or three
        // requests without an answer.
        io::SocketAddress address;
        // The address is resolved a second time, on this failure path only, to tell a name that
        // does not resolve from a server that stayed silent.
        if (io::UDPSocket::resolve(host, address) != io::UDPSocket::c_resolveOk)
            return "unknown host " + printableText(host);
        return "no answer from " + where;
    }
    case io::PRServerIsFull: return "server full";
    case io::PRInvalidPassword: return "wrong password";
    case io::PRInvalidReservedPassword: return "wrong reserved-slot password";
    case io::PROldVersion: return "this client is older than the server at " + where;
    case io::PRNewVersion: return "this client is newer than the server at " + where;
    case io::PRKicked: return "kicked from the server at " + where;
    case io::PRBanned: return "banned from the server at " + where;
    case io::PRSocketFailed: return "no network socket for " + where;
    default: return std::string("transport failure ") + io::protocolResultName(transportResult) + " with " + where;
    }
}

int32_t ClientSession::connectToServer(const std::string& address, int32_t port, const std::string& password,
                                    float timeoutSeconds)
{
    DebugMessage(DTWarning, c_clientSessionSource, __LINE__) << "connectToServer";
    // Cleared first, so after a successful connect no text of an earlier failure remains.
    m_connectFailureText.clear();
    // A second connect leaves the running connection untouched and returns 0; the caller has to
    // call disconnect() first.
    if (m_netClient != nullptr) {
        DebugMessage(DTWarning, c_clientSessionSource, __LINE__) << "Already connected";
        m_connectFailureText = "already connected";
        return 0;
    }
    m_password = password;
    if (world::objectManager != nullptr)
        world::objectManager->processRemovalList();
    // A missing class manager and a failed creation both give null and share the failure path
    // below.
    IBase* made = classManager != nullptr
                      ? classManager->createInstance(io::NetClient::c_classId, io::INetClient::c_iid, nullptr)
                      : nullptr;
    // The cast relies on createInstance() having been asked for the INetClient interface. The
    // session keeps this raw pointer until it calls release() on it, after a failed connect or in
    // disconnect().
    m_netClient = static_cast<io::INetClient*>(made);
    if (m_netClient == nullptr) {
        DebugMessage(DTWarning, c_clientSessionSource, __LINE__) << "Failed to create networkClient";
        m_connectFailureText = "no network client";
        return 0;
    }
    m_netClient->setGameVersion(Game::c_gameVersion);
    m_netClient->init(true);
    m_host.messages().addLine("Connecting to server", true);
    m_connectionStatus = CSConnecting;
    refreshStatusText();
    // The reconnect password is a secret: only that one is set is logged.
    DebugMessage(DTWarning, c_clientSessionSource, __LINE__)
        << "*** reconnect password " << (m_host.game().getReconnectPassword().empty() ? "" : "****");
    // Seconds become whole milliseconds: 30.0 gives 30000.
    const int32_t result = connectTransport(address, port, password, uint32_t(timeoutSeconds * 1000.0f));
    if (result != io::PROk) {
        m_netClient->close();
        m_netClient->release();
        // Must be null again, or the next connectToServer() would stop at "already connected".
        m_netClient = nullptr;
        m_connectionStatus = CSNotConnected;
        refreshStatusText();
        DebugMessage(DTWarning, c_clientSessionSource, __LINE__) << "Failed to connect to server";
        m_connectFailureText = connectFailureText(result, address, port);
        // Maps transport results to the connect results listed in the header. Kicked, banned and
        // unanswered connects all return 0, so only m_connectFailureText tells them apart.
        switch (result) {
        case io::PRInvalidPassword: return 2;
        case io::PRInvalidReservedPassword: return 3;
        case io::PRNewVersion: return 5;
        case io::PROldVersion: return 4;
        case io::PRServerIsFull: return 6;
        default: return 0;
        }
    }
    DebugMessage(DTWarning, c_clientSessionSource, __LINE__) << "Connection ok";
    m_host.messages().addLine("Connection ok", true);
    // Made only once the transport has connected; until then a null m_connection makes the setters
    // and queueEvent() skip their work.
    m_connection = makeConnection();
    m_connection->setConnection(0);
    // A type chosen before connecting was merely stored. Applying it again now that m_connection
    // exists sets the rate and packet size and tells the server.
    setConnectionType(m_connectionType);
    m_simulationRunning = false;
    m_host.forgetCorrections();
    m_connectionStatus = CSConnected;
    refreshStatusText();
    m_port = port;
    m_serverAddress = address + ":" + std::to_string(port);
    return 1;
}

void ClientSession::setConnectionType(int32_t type)
{
    DebugMessage(DTDebug, c_clientSessionSource, __LINE__) << "setConnectionType " << type;
    // An out-of-range type is ignored and the previous one stays in force.
    if (type < CTConnecting || type >= CTNumTypes)
        return;
    m_connectionType = type;
    if (m_connection == nullptr)
        return;
    // Set before the two lookups below, which pass only a row and so depend on the type the
    // connection already has.
    m_connection->setConnectionType(type);
    setCommandRate(float(m_connection->getConnectionTypeValue(ClientConnection::c_rowClientSendRate)));
    m_connection->setPacketSize(m_connection->getConnectionTypeValue(ClientConnection::c_rowClientPacketSize));
    GEConnectionType event{uint32_t(type)};
    if (GameEventManager* events = m_connection->getGameEventManager())
        events->sendEvent(&event);
}

void ClientSession::setCommandRate(float rate)
{
    if (m_connection == nullptr)
        return;
    DebugMessage(DTDebug, c_clientSessionSource, __LINE__) << formatString("Setting commandRate %f", double(rate));
    // The fraction is dropped, so 29.9 becomes 29. A rate below 1 is raised to 1 where
    // processGameState() uses it.
    m_connection->setUpdateRate(int32_t(rate));
}

int32_t ClientSession::getCommandRate() const { return m_connection != nullptr ? m_connection->getUpdateRate() : 0; }

// Only leaves the reason and text in the shared views for the loading menu; closing the connection
// is up to the caller.
void ClientSession::cancelJoin(int32_t reason, const std::string& text)
{
    m_host.views().joinCancelled = true;
    m_host.views().cancelReason = reason;
    m_host.views().cancelText = text;
}

void ClientSession::disconnect(int32_t reason)
{
    // Makes a repeated call harmless: the second one finds no transport and changes nothing, the
    // stored disconnect text included.
    if (m_netClient == nullptr)
        return;
    m_simulationRunning = false;
    // Has to be read before the transport is released below.
    m_disconnectText = m_netClient->getDisconnectText();
    m_netClient->disconnect(c_disconnectReason);
    m_netClient->close();
    m_netClient->release();
    m_netClient = nullptr;
    // While a restarting server is awaited the join must stay alive, so the loading menu is not
    // cancelled. Otherwise a non-zero reason goes out with the transport's text, and 0 becomes
    // c_sessionReasonLocal with no text.
    if (!m_waitingForServer) {
        if (reason != 0)
            cancelJoin(reason, m_disconnectText);
        else
            cancelJoin(c_sessionReasonLocal, "");
    }
    // Destroys the connection together with its managers. Code that may reach this through an
    // event handler has to test m_connection again before using either, as takeReceivedPacket()
    // does.
    m_connection.reset();
    // Flags of packets whose verdict never came would otherwise be matched with the first verdicts
    // of the next connection.
    m_sentEmpty.clear();
    m_connectionStatus = CSNotConnected;
    m_shownStatus = CSNotConnected;
    m_statusText = statusText(CSNotConnected);
    m_host.messages().addLine("Disconnected", true);
    m_host.forgetCorrections();
    m_host.setLastActionSequence(-1);
    m_levelName.clear();
    m_connectionType = 0;
    m_host.game().setState(6);
}

// Judges the connection by how many local player actions the server has not acknowledged. False
// means disconnect() has run and m_connection is gone, so the caller must end its frame.
bool ClientSession::checkActionBuffer()
{
    ActionBuffer* buffer = actionBufferOf(m_localPlayer);
    if (buffer == nullptr)
        return true;
    const size_t n = buffer->size();
    // 45 waiting actions still count as normal, 46 as a problem. The flag is set even while the
    // loading menu or a server wait holds back the message.
    if (n > c_problemActions) {
        if (!m_host.views().loadingMenuWaiting && !m_waitingForServer)
            m_host.views().setGameMessage("GAME_MESSAGE_CONNECTION_PROBLEM");
        m_connectionProblem = true;
    } else {
        // Runs on every normal frame, so it also clears an earlier problem message; the flood text
        // stays only as long as the string manager is choked.
        m_host.views().setGameMessage(
            m_connection != nullptr && m_connection->getStringManager().isChoked() ? "CHAT_FLOOD_ERROR" : "");
        m_connectionProblem = false;
    }
    // From 451 actions on the session gives up by itself, without waiting for the transport to
    // report an ending.
    if (n > c_lostActions) {
        // The server has answered none of the last seconds of input: the
        // connection is gone, and the log says so as for any other ending.
        DebugMessage(DTWarning, c_clientSessionSource, __LINE__)
            << formatString("Connection lost: %u player actions unacknowledged", unsigned(n));
        DebugMessage(DTLog, c_clientSessionSource, __LINE__) << c_disconnectedLine;
        disconnect(c_sessionReasonLocal);
        ClientViews::keep(m_host.views().chatAreaLines, "DISCONNECTED_FROM_SERVER");
        m_host.views().setGameMessage("GAME_MESSAGE_DISCONNECTED");
        return false;
    }
    return true;
}

// Uses m_netClient unchecked; writeStatisticsWhenDue() tests it before calling.
void ClientSession::writeStatistics()
{
    io::ConnectionStats stats;
    m_netClient->getStats(stats);
    ActionBuffer* buffer = actionBufferOf(m_localPlayer);
    const int32_t ping = m_localPlayer != nullptr && m_connection != nullptr ? m_connection->getLastRoundTripMs() : 0;
    // Milliseconds times 0.001 are seconds, and a kB here is 1000 bytes: 2500 bytes per second
    // print as 2.500.
    const std::string line = formatString(
        "C:0 T:%.3f L:%d ms S:%.3f kB/s R: %.3f kB/s S:%.1f p/s R: %.1f p/s  actionBufferSz %d l/s %.1f nl/s %.1f",
        double(m_netClient->getTime()) * 0.001, int(ping), double(stats.bytesSentPerSecond) * 0.001,
        double(stats.bytesReceivedPerSecond) * 0.001, double(stats.packetsSentPerSecond),
        double(stats.packetsReceivedPerSecond), buffer != nullptr ? int(buffer->size()) : 0,
        double(stats.packetsLostPerSecond), double(stats.packetsNotifiedLostPerSecond));
    DebugMessage(DTLog, c_clientSessionSource, __LINE__) << line;
    DebugMessage(DTWarning, c_clientSessionSource, __LINE__) << line;
}

bool ClientSession::isNetworkStatisticsOn()
{
    IGameApplication* app = getGameApplication();
    return app != nullptr && app->isNetworkStatisticsOn();
}

// Reads the sizes left by the packet just parsed, so it has to run after readParts() and before
// the input stream is reset for the next one.
void ClientSession::addReceivedPacketToGraphs()
{
    io::NetworkStats::addLineSample(io::NGReceivedPackets, float(m_connection->getInStream().getSizeInBits()));
    float managers[io::NetworkStats::c_streamManagerRows] = {};
    for (int32_t id = 0; id < io::NetworkStats::c_streamManagerRows; ++id)
        managers[id] = float(m_connection->getPartBitsRead(id));
    io::NetworkStats::addStreamManagerSample(managers);
    io::NetworkStats::addNetworkableKindSample();
}

void ClientSession::takeReceivedPacket()
{
    // readParts() runs only if receive() succeeded. A packet failing either step is dropped
    // without ending the connection, and no events are taken from it.
    if (!m_connection->receive() || !m_connection->readParts()) {
        DebugMessage(DTDebug, c_clientSessionSource, __LINE__) << "unreadable packet ignored";
        return;
    }
    if (isNetworkStatisticsOn())
        addReceivedPacketToGraphs();
    if (GameEventManager* events = m_connection->getGameEventManager()) {
        while (GameEvent* event = events->nextReceivedEvent()) {
            // Each event taken from the manager is owned here and deleted at the end of the pass,
            // also on the early return.
            std::unique_ptr<GameEvent> owned(event);
            m_host.handleGameEvent(event);
            // The handler may have disconnected, which destroys the connection and leaves the
            // events pointer dangling, so the loop must not ask it for another event.
            if (m_connection == nullptr)
                return;
        }
    }
    if (DownloadManager* downloads = m_connection->getDownloadManager()) {
        while (DownloadCompletion* item = downloads->getNextCompletedDownload()) {
            DebugMessage(DTDebug, c_clientSessionSource, __LINE__) << "download item received";
            // Completed items are handed over to the caller; here they are only logged and freed.
            delete item;
        }
    }
}

// Empties the transport's queue first and acts on an ending afterwards, so packets that arrived
// along with the ending are still handled.
void ClientSession::processReceivedPacket()
{
    m_disconnectPending = false;
    int32_t reason = 0;
    for (;;) {
        // Checked on every pass because an event handled in the previous one may have closed the
        // session; disconnect() has then already done the work below.
        if (m_connection == nullptr || m_netClient == nullptr)
            return;
        BitStream& in = m_connection->getInStream();
        // The one input stream is reused for every packet, so what is left of the last one must go
        // before the next is received.
        in.reset();
        const io::ProtocolResult result = m_netClient->receiveBitStream(in);
        if (result == io::PRNoPacket)
            break;
        if (result == io::PROk) {
            takeReceivedPacket();
            continue;
        }
        if (result == io::PRIgnored) {
            DebugMessage(DTDebug, c_clientSessionSource, __LINE__) << "ignoring packet";
            continue;
        }
        if (result == io::PRRecvBufferOverflow) {
            DebugMessage(DTDebug, c_clientSessionSource, __LINE__) << "ReceiveBuffer Overflow";
            continue;
        }
        if (result == c_serverRestarts) {
            // Set before disconnect() runs, which then leaves the join uncancelled; the on-screen
            // message is cleared rather than set to disconnected.
            m_waitingForServer = true;
            m_disconnectPending = true;
            continue;
        }
        for (const ReceiveOutcome& outcome : c_endingResults) {
            if (outcome.result != result)
                continue;
            if (outcome.log != nullptr)
                DebugMessage(outcome.level, c_clientSessionSource, __LINE__) << outcome.log;
            m_disconnectPending = true;
            if (outcome.reason != 0)
                reason = outcome.reason;
        }
    }
    if (!m_disconnectPending)
        return;
    DebugMessage(DTLog, c_clientSessionSource, __LINE__) << c_disconnectedLine;
    // The HUD reset and the disconnect messages are for a player in the game; during loading or a
    // server wait they are left out.
    if (!m_host.views().loadingMenuWaiting && !m_waitingForServer) {
        ++m_host.views().hudResets;
        m_host.views().notify(&IClientViewSink::hudReset);
        ClientViews::keep(m_host.views().chatAreaLines, "DISCONNECTED_FROM_SERVER");
        m_host.views().setGameMessage("GAME_MESSAGE_DISCONNECTED");
    } else {
        m_host.views().setGameMessage("");
    }
    // A reason stored beforehand wins over the transport's and is cleared after use, so it cannot
    // colour a later ending.
    if (m_pendingDisconnectReason != 0) {
        disconnect(m_pendingDisconnectReason);
        m_pendingDisconnectReason = 0;
    } else {
        disconnect(reason);
    }
}

void ClientSession::processGameState(int32_t ticks, float dt)
{
    if (m_netClient == nullptr || m_connection == nullptr)
        return;
    uint32_t latency = 0;
    // Without a measurement from the transport the last round-trip time is kept.
    if (m_netClient->getLatency(latency))
        m_connection->setLastRoundTripMs(int32_t(latency));
    uint8_t delivered = 0;
    while (m_netClient->getPacketStatus(delivered)) {
        // The verdicts come in send order; an empty packet's concerns no manager.
        const bool wasEmpty = !m_sentEmpty.empty() && m_sentEmpty.front();
        if (!m_sentEmpty.empty())
            m_sentEmpty.pop_front();
        if (wasEmpty)
            continue;
        // Only the transport is told to disconnect; m_netClient and m_connection stay in place,
        // since the code below still uses both.
        if (!m_connection->handlePacketStatus(delivered)) {
            m_netClient->disconnect(c_disconnectReason);
            break;
        }
    }
    m_connection->setUpdateTimer(m_connection->getUpdateTimer() - dt);
    // A packet is due when the timer runs out, and also in any frame with a world tick once the
    // type is no longer CTConnecting, whatever the rate.
    if (m_connection->getUpdateTimer() <= 0.0f || (ticks > 0 && m_connection->getConnectionType() != CTConnecting)) {
        // At least 1, so the division below never meets zero; a rate of 20 sets the timer to 0.05
        // seconds.
        const int32_t rate = std::max(m_connection->getUpdateRate(), 1);
        m_connection->setUpdateTimer(1.0f / float(rate));
        m_connection->transmit();
        // Until the player's actions fill every packet, a frame with nothing
        // to say sends an empty one: its transport header carries the
        // acknowledgements the server's event stream waits for.
        static const uint8_t c_emptyPacket[1] = {0};
        // Valid only after transmit() has filled the output stream. The empty packet still carries
        // one zero byte.
        const bool empty = m_connection->getOutStream().getSizeInBytes() == 0;
        {
            const io::ProtocolResult result = empty ? m_netClient->send(c_emptyPacket, 1, 0)
                                                    : m_netClient->sendBitStream(m_connection->getOutStream(), 0);
            if (result == io::PROk) {
                if (!empty && isNetworkStatisticsOn())
                    io::NetworkStats::addLineSample(io::NGSentPackets,
                                                    float(m_connection->getOutStream().getSizeInBits()));
                // Recorded only for a packet the transport accepted; an entry for a failed send
                // would shift every later verdict onto the wrong packet.
                m_sentEmpty.push_back(empty);
                m_connection->setSendSuspended(false);
                m_connectionStatus = CSConnected;
            } else if (result == io::PRSendBufferOverflow) {
                // Stays suspended until a later send succeeds, which also sets the status back to
                // connected.
                m_connection->setSendSuspended(true);
                m_connectionStatus = CSConnectionProblem;
            } else {
                DebugMessage(DTWarning, c_clientSessionSource, __LINE__) << "bufferPacket error";
            }
        }
    }
    // Done every frame, whether or not a packet was due.
    m_netClient->flush();
    // Without the transport's receive thread the frame reads the socket itself.
    m_netClient->processIncoming();
}

std::unique_ptr<ClientConnection> ClientSession::makeConnection()
{
    RefPtr<GhostManager> ghosts(new GhostManager());
    // The handler captures this session; it stays valid because the session owns the connection
    // and can be neither copied nor moved.
    ghosts->setCorrectionHandler([this](uint16_t networkId, int32_t frame, uint32_t serverTick, float tickLength) {
        return m_host.correct(networkId, frame, serverTick, tickLength);
    });
    return std::make_unique<ClientConnection>(CSClient, nullptr, ghosts.get(), nullptr);
}

// Without a connection or an event manager the event is dropped and the caller is not told.
void ClientSession::queueEvent(const GameEvent& event)
{
    if (m_connection != nullptr)
        if (GameEventManager* events = m_connection->getGameEventManager())
            events->sendEvent(&event);
}

void ClientSession::writeStatisticsWhenDue(float dt)
{
    // Counts down without a transport too and may go far below zero, so a line is written on the
    // first frame after connecting once the period has passed.
    g_statisticsCountdown -= dt;
    if (g_statisticsCountdown <= 0.0f && m_netClient != nullptr) {
        writeStatistics();
        // Set afresh, not added to: a countdown that ended at -0.02 restarts at 10, so lines are
        // at least ten seconds apart and none are caught up.
        g_statisticsCountdown = c_statisticsPeriod;
    }
}

} // namespace tovi::tw
