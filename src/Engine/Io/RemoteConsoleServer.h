/*
 * The remote console server: administration of a running server from another
 * machine over TCP. The server listens on an address and port, greets every
 * connection with a random challenge, checks the user name and password the
 * client sends scrambled against it, and then carries requests. A request
 * names a handler and passes it text arguments; the handler may answer with
 * reply lines, and every handler may push lines to all clients on its own.
 * The server interprets nothing itself.
 *
 *     RemoteConsoleServer server("127.0.0.1", 4711, user, password);
 *     server.registerHandler(&consoleRun);   // handlers are not owned
 *     while (running) server.update();       // once per frame, never blocks
 *
 * Wire format (every integer a little-endian u32):
 *   server -> client  10 challenge bytes, each 0..254
 *   client -> server  user: L, L bytes; password: L, L bytes. Each name is
 *                     its bytes XORed with the challenge cyclically, usually
 *                     followed by one zero byte counted in L; L is at most 32
 *   server -> client  1 byte: 1 logged in, 0 refused (and closed)
 *   client -> server  request: N strings, each S and S bytes; the first is
 *                     "<handler> <flag>", flag 1 meaning no reply wanted
 *   server -> client  reply block: M, then per line (length + 1), the text
 *                     and a zero byte; sent after a request with flag 0 and
 *                     whenever handlers push output
 *
 * Whatever a peer controls is bounded (RemoteConsoleLimits); a peer that
 * breaks a bound, stays unauthenticated too long or fails a transfer is
 * disconnected. Connections that have not logged in give way to new ones
 * (the oldest first, and each address holds only a few), so silent peers
 * cannot lock the administrator out; logged-in ones are never closed for room.
 * The listener queues as many connections as the system allows and each
 * update accepts all that wait, up to a cap, so a flood of connects cannot
 * keep the administrator's out of the queue.
 *
 * Failed logins slow down the next ones: each failure doubles the wait
 * before the next verdict, per address, except that every loopback address
 * (all of 127/8 reaches a loopback listener) shares one count, so a local
 * process cannot rotate source addresses to guess faster. The first failure
 * of a burst is a Warning; the rest of the burst is logged at debug level.
 * User names are logged only when they are the configured one: a password
 * typed into the user field stays out of the log.
 *
 * The login scrambling hides nothing from whoever reads the traffic: one
 * captured login gives the password away. The default bind is loopback, and
 * any other bind address is warned about; reach a server across a network
 * through a tunnel. Main thread only.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/PlatformTcp.h"

namespace tovi::kov2 {

// A service reachable by name through the remote console. The server calls
// the operations from its update; their bool results are not used.
class RemoteConsoleHandler {
public:
    explicit RemoteConsoleHandler(std::string name) : m_name(std::move(name)) {}
    virtual ~RemoteConsoleHandler() = default;

    // A request whose client wants no reply.
    virtual bool run(const std::vector<std::string>& arguments) = 0;
    // A request; reply lines are appended to replies.
    virtual bool runWithReply(const std::vector<std::string>& arguments, std::vector<std::string>& replies) = 0;
    // Appends the lines to push to a client now. Asked for every connection
    // in each update; keep the lines until update, which runs after all
    // connections were served (a connection gets each line once per update).
    virtual bool collectOutput(std::vector<std::string>& replies) = 0;
    // Once per server update, after every connection was served.
    virtual bool update() = 0;
    // Told after every change of the number of logged-in connections.
    virtual void setConnectionCount(int count) { m_connectionCount = count; }

    const std::string& getName() const { return m_name; }
    int getConnectionCount() const { return m_connectionCount; }

protected:
    int m_connectionCount = 0;
    std::string m_name;
};

// Bounds on what a peer may make the server hold or do.
struct RemoteConsoleLimits {
    uint32_t maxNameLength = 32;          // bytes of a scrambled user name or password
    uint32_t maxStringLength = 16384;     // bytes of one request string
    uint32_t maxStrings = 64;             // strings of one request, header included
    uint32_t maxRequestBytes = 262144;    // string bytes of one request
    size_t maxConnections = 8;            // a full server makes room or closes new connections at once
    size_t maxUnauthenticatedPerAddress = 2;
    int maxRequestsPerPoll = 8;           // work one connection may cause per update
    double loginTimeout = 3.0;            // seconds a connection may stay unauthenticated
    double failedLoginDelay = 1.0;        // seconds; doubled for each further failure of an address
    double maxFailedLoginDelay = 60.0;
    double failureMemory = 600.0;         // seconds after which an address's failures are forgotten
    double setUpRetryDelay = 5.0;         // seconds between attempts to open the listening socket
    int maxAcceptsPerUpdate = 64;         // waiting connections taken in one update
};

class RemoteConsoleServer {
public:
    static constexpr int c_challengeSize = 10;
    // A shorter password is warned about when the server starts.
    static constexpr size_t c_minPasswordLength = 8;
    static constexpr size_t c_receiveBufferSize = 4096;

    // Nothing is opened until the first update. An empty bindAddress means
    // "localhost". Every login is refused while password is empty.
    RemoteConsoleServer(const std::string& bindAddress, int port, const std::string& user,
                        const std::string& password);
    // Ends every connection and the listening socket (endServer).
    ~RemoteConsoleServer();
    RemoteConsoleServer(const RemoteConsoleServer&) = delete;
    RemoteConsoleServer& operator=(const RemoteConsoleServer&) = delete;

    // Replaces a handler of the same name; true when the name was new.
    bool registerHandler(RemoteConsoleHandler* handler);
    RemoteConsoleHandler* findHandler(const std::string& name) const;

    // False while the listening socket cannot be set up (retried every
    // setUpRetryDelay seconds; a failure is logged once); otherwise serves
    // everything once and answers true.
    bool update();
    // Serves a connected socket as if it had been accepted from the given
    // peer (update's accept uses it; tests and the fuzz harness hand in one
    // end of a socket pair). The server owns the socket from then on; false
    // when it is closed at once (no non-blocking mode, or the server full of
    // logged-in connections).
    bool adoptConnection(platform::TcpSocket socket, uint32_t address, uint16_t port);
    // The part of update after accept: every connection served once, the
    // handlers updated, closed connections dropped.
    void serveConnections();

    void setLimits(const RemoteConsoleLimits& limits) { m_limits = limits; }
    const RemoteConsoleLimits& getLimits() const { return m_limits; }
    bool isListening() const { return m_setupStep == 4; }
    // The port actually listened on (the configured one, or the one the
    // system chose for port 0); 0 before set-up.
    int getListenPort() const { return m_listenPort; }
    size_t getConnectionCount() const { return m_connections.size(); }
    // Connections that logged in and are still open: what handlers are told.
    int getAuthenticatedCount() const;

    class ServerConnection;

private:
    friend class ServerConnection;

    struct LoginFailures {
        int count = 0;  // capped: it only sets the delay
        int inRow = 0;
        double blockedUntil = 0;
        double lastFailure = 0;
    };

    bool setUp(bool report);
    void warnAboutCredentials(bool report) const;
    // Accepts waiting connections until none is left or the cap is reached.
    void acceptConnections();
    // Closes unauthenticated connections, oldest first, until the address
    // and the server have room for one more; false when logged-in
    // connections alone fill the server.
    bool makeRoom(uint32_t address);
    void tellConnectionCount();
    void endServer();
    // Seconds until the address may try a login again; 0 when it may now.
    double loginDelay(uint32_t address, double now);
    // Counts a verdict; the failures so far of the address's count (0 after
    // a success), 1 for the first of a burst.
    int recordLogin(uint32_t address, bool success, double now);
    // The key of the failure count an address shares: one for all of loopback.
    static uint32_t failureKey(uint32_t address);

    std::string m_bindAddress;
    int m_port;
    int m_setupStep = 0;
    platform::TcpSocket m_listenSocket = platform::c_invalidTcpSocket;
    std::map<std::string, RemoteConsoleHandler*> m_handlers;
    std::vector<std::unique_ptr<ServerConnection>> m_connections;
    std::string m_user;
    std::string m_password;
    RemoteConsoleLimits m_limits;
    int m_listenPort = 0;
    bool m_setUpFailed = false;  // the last attempt failed and was reported
    double m_nextSetUpTime = 0;
    std::map<uint32_t, LoginFailures> m_loginFailures;
};

} // namespace tovi::kov2
