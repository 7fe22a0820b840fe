/*
 * Serves a text console over TCP without blocking the caller: update sets up the listening socket
 * if needed, accepts waiting peers, polls the connections, updates the handlers and then drops
 * closed connections. A connection is a state machine that sends a random challenge, reads the
 * scrambled user name and password, answers with one verdict byte, then reads requests of counted
 * strings, hands them to the handler named in the first string and sends back framed replies.
 * Login failures are kept per address by the server, so they outlast the connection that caused
 * them.
 */
#include "Engine/Io/RemoteConsoleServer.h"

#include <algorithm>
#include <cstring>

#include "Engine/Core/ByteOrder.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Platform/Platform.h"
#include "Platform/PlatformRandom.h"

namespace tovi::kov2 {

namespace {

constexpr const char* c_remoteConsoleServerSource = "Engine\\Io\\RemoteConsoleServer";

std::string peerText(uint32_t address, uint16_t port) { return platform::ipv4ToText(address) + ":" + std::to_string(port); }

std::string winSockError() { return "WinSock: " + std::to_string(platform::tcpLastError()); }

// The text of a request string: its bytes up to the first zero byte.
std::string textOf(const std::vector<char>& bytes)
{
    auto zero = std::find(bytes.begin(), bytes.end(), '\0');
    return std::string(bytes.begin(), zero);
}

// Lowest byte first, the same order receiveU32 reads: 258 becomes 02 01 00 00.
void putU32(std::vector<char>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// "<handler> <flag>": a missing or odd flag counts as 0 (a reply is sent).
void parseHeader(const std::string& header, std::string& name, int& flag)
{
    size_t begin = 0;
    while (begin < header.size() && isBlank(header[begin]))
        ++begin;
    size_t end = begin;
    while (end < header.size() && !isBlank(header[end]))
        ++end;
    name = header.substr(begin, end - begin);
    begin = end;
    while (begin < header.size() && isBlank(header[begin]))
        ++begin;
    end = begin;
    while (end < header.size() && !isBlank(header[end]))
        ++end;
    std::string token = header.substr(begin, end - begin);
    // Keeps the leading digits and asks whether they spell exactly one, without converting them,
    // so a very long number cannot overflow. "1", "001" and "1x" give 1; "10", "2", "-1" and an
    // empty token give 0.
    size_t digits = token.find_first_not_of("0123456789");
    std::string number = token.substr(0, digits);
    flag = !number.empty() && number.find_first_not_of('0') == number.size() - 1 && number.back() == '1' ? 1 : 0;
}

// clear alone resets the length and leaves the characters in the storage, so they are overwritten
// first.
void wipe(std::string& secret)
{
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

void wipe(std::vector<char>& secret)
{
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

} // namespace

// ---- One connection ----

class RemoteConsoleServer::ServerConnection {
public:
    // The login states have the higher numbers yet run first: 7, 8, 9, 10, 11, 12, then 0. After
    // that a request goes from 0 through 1 and 2 for each string, to 1 again once none is left, to
    // 3, and then either back to 0 or through 4, and 5 if there is something to send, to 0.
    enum State {
        SRequestCount = 0,
        SStringLength = 1,
        SStringBytes = 2,
        SDispatch = 3,
        SCollect = 4,
        SSend = 5,
        SGreet = 7,
        SUserLength = 8,
        SUser = 9,
        SPasswordLength = 10,
        SPassword = 11,
        SLoginResult = 12, // the verdict byte of the password step, sent on its own
    };

    ServerConnection(RemoteConsoleServer& server, platform::TcpSocket socket, uint32_t address, uint16_t port,
                     double now)
        : m_server(server), m_socket(socket), m_address(address), m_port(port), m_connectTime(now)
    {
    }

    ~ServerConnection()
    {
        if (m_socket != platform::c_invalidTcpSocket)
            platform::tcpClose(m_socket);
        wipe(m_receivedPassword);
        wipe(m_stringBuffer);
    }

    bool isClosed() const { return m_closed; }
    bool isAuthenticated() const { return m_authenticated; }
    uint32_t getAddress() const { return m_address; }

    // Ends the connection at once, dropping unsent bytes, and has no effect when called again. The
    // object stays in the server's list until serveConnections removes it, and m_authenticated is
    // kept so that the removal knows whether handlers must hear a new count.
    void close()
    {
        if (m_closed)
            return;
        platform::tcpClose(m_socket);
        m_socket = platform::c_invalidTcpSocket;
        m_closed = true;
        wipe(m_receivedPassword);
        wipe(m_stringBuffer);
        DebugMessage(DTWarning, c_remoteConsoleServerSource, __LINE__) << "ServerConnection";
    }

    void poll(double now);
    std::string peer() const { return peerText(m_address, m_port); }

private:
    enum class Io { Done, Wait, PeerClosed, Failed };

    const RemoteConsoleLimits& limits() const { return m_server.m_limits; }

    Io receiveU32(uint32_t& value);
    Io receiveString();
    // Receives until size bytes are in buffer (received counts them), at most
    // chunk bytes a call.
    Io receiveBytes(void* buffer, size_t size, size_t& received, size_t chunk);
    Io flush();
    // Closes on a failed or ended receive; true when the field is complete.
    bool received(Io result, const char* what);
    // flush(); false while bytes wait, and on a failure (logged with what,
    // the connection closed).
    bool flushed(const char* what);
    void refuse(const std::string& why);
    bool makeChallenge();
    std::string unscramble() const;
    bool credentialsMatch() const;
    // The received user name quoted when it is the configured one; any
    // other text (a password typed into the user field) is not logged.
    std::string loggedUser() const;
    void queueReplies();
    void collectPushedOutput();

    RemoteConsoleServer& m_server;
    bool m_closed = false;
    int m_state = SGreet;
    platform::TcpSocket m_socket;
    uint32_t m_address;
    uint16_t m_port;
    double m_connectTime;
    bool m_authenticated = false;

    // A u32 field may arrive in pieces.
    uint8_t m_fieldBytes[4] = {};
    size_t m_fieldReceived = 0;

    std::vector<char> m_stringBuffer; // the string being received, its announced size
    size_t m_received = 0;
    uint32_t m_stringsLeft = 0;
    uint64_t m_requestBytes = 0;
    std::vector<std::string> m_arguments;
    std::vector<std::string> m_replies;
    // Set by a dispatched request that wants an answer, so that the collect step adds pushed lines
    // to its replies instead of clearing them.
    bool m_keepReplies = false;
    std::map<RemoteConsoleHandler*, size_t> m_pushedThisPoll;
    std::vector<char> m_sendBuffer;
    size_t m_sendOffset = 0;

    std::string m_receivedUser;
    std::string m_receivedPassword;
    bool m_challengeSent = false;
    // Set once the login was judged and counted, so waiting for the verdict byte to leave does not
    // judge it again.
    bool m_verdictQueued = false;
    bool m_loginOk = false;
    int m_failuresInRow = 0;
    uint8_t m_challenge[c_challengeSize] = {};
};

// The caller keeps received between polls, so a field cut off by Wait goes on at its next missing
// byte: 3 of 4 bytes now, the last one later. A size of 0 is Done at once without touching the
// socket, which is how empty strings pass.
RemoteConsoleServer::ServerConnection::Io RemoteConsoleServer::ServerConnection::receiveBytes(void* buffer, size_t size,
                                                                                            size_t& received,
                                                                                            size_t chunk)
{
    while (received < size) {
        size_t moved = 0;
        platform::TcpResult r = platform::tcpReceive(m_socket, static_cast<char*>(buffer) + received,
                                                     std::min(size - received, chunk), moved);
        if (r == platform::TcpResult::WouldBlock)
            return Io::Wait;
        if (r == platform::TcpResult::Closed)
            return Io::PeerClosed;
        if (r == platform::TcpResult::Error)
            return Io::Failed;
        received += moved;
    }
    return Io::Done;
}

RemoteConsoleServer::ServerConnection::Io RemoteConsoleServer::ServerConnection::receiveU32(uint32_t& value)
{
    Io result = receiveBytes(m_fieldBytes, sizeof m_fieldBytes, m_fieldReceived, sizeof m_fieldBytes);
    if (result != Io::Done)
        return result;
    // Reset on completion only; on Wait the count must survive, or the bytes already taken from
    // the stream would be lost and later fields misread.
    m_fieldReceived = 0;
    value = readLE32(m_fieldBytes);
    return Io::Done;
}

RemoteConsoleServer::ServerConnection::Io RemoteConsoleServer::ServerConnection::receiveString()
{
    return receiveBytes(m_stringBuffer.data(), m_stringBuffer.size(), m_received, c_receiveBufferSize);
}

RemoteConsoleServer::ServerConnection::Io RemoteConsoleServer::ServerConnection::flush()
{
    while (m_sendOffset < m_sendBuffer.size()) {
        size_t moved = 0;
        platform::TcpResult r = platform::tcpSend(m_socket, m_sendBuffer.data() + m_sendOffset,
                                                  m_sendBuffer.size() - m_sendOffset, moved);
        // A send that moved nothing is treated like a full socket, otherwise the loop would spin
        // without progress.
        if (r == platform::TcpResult::WouldBlock || (r == platform::TcpResult::Ok && moved == 0))
            return Io::Wait;
        if (r != platform::TcpResult::Ok)
            return Io::Failed;
        m_sendOffset += moved;
    }
    m_sendBuffer.clear();
    m_sendOffset = 0;
    return Io::Done;
}

bool RemoteConsoleServer::ServerConnection::flushed(const char* what)
{
    Io result = flush();
    if (result == Io::Failed) {
        // The socket error goes into the log before close(), whose own socket call could replace
        // it.
        DebugMessage(DTWarning, c_remoteConsoleServerSource, __LINE__) << what << winSockError();
        close();
    }
    return result == Io::Done;
}

// Turns a receive result into one answer for poll: false means leave the poll, with the connection
// either still waiting or already closed. A step that must act on Wait, such as the request count,
// tests for it first.
bool RemoteConsoleServer::ServerConnection::received(Io result, const char* what)
{
    switch (result) {
    case Io::Done:
        return true;
    case Io::Wait:
        return false;
    case Io::PeerClosed:
        // A peer that went away would otherwise hold its slot for ever.
        DebugMessage(DTInfo, c_remoteConsoleServerSource, __LINE__) << "RemoteConsole " << peer() << " closed the connection";
        close();
        return false;
    case Io::Failed:
        DebugMessage(DTWarning, c_remoteConsoleServerSource, __LINE__) << what << winSockError();
        close();
        return false;
    }
    return false;
}

void RemoteConsoleServer::ServerConnection::refuse(const std::string& why)
{
    DebugMessage(DTWarning, c_remoteConsoleServerSource, __LINE__) << "RemoteConsole " << peer() << ": " << why;
    close();
}

bool RemoteConsoleServer::ServerConnection::makeChallenge()
{
    // Bytes 0..254 as clients expect; 255 is drawn again.
    int filled = 0;
    // A round draws twice the bytes needed and skips 255, so one round is normally enough. The
    // limit of 16 rounds keeps a source that yields mostly 255 from holding up the caller; a
    // challenge still short after that counts as a failure.
    for (int attempt = 0; filled < c_challengeSize && attempt < 16; ++attempt) {
        uint8_t bytes[c_challengeSize * 2];
        if (!platform::systemRandomBytes(bytes, sizeof bytes))
            return false;
        for (uint8_t b : bytes)
            if (b != 255 && filled < c_challengeSize)
                m_challenge[filled++] = b;
    }
    return filled == c_challengeSize;
}

// Clients send the scrambled name and usually one unscrambled zero byte. The
// zero is dropped before unscrambling, so a name whose scrambled form holds
// a zero byte is still read whole; the name ends at its first zero.
std::string RemoteConsoleServer::ServerConnection::unscramble() const
{
    size_t length = m_stringBuffer.size();
    if (length > 0 && m_stringBuffer[length - 1] == '\0')
        --length;
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        // XOR with the same byte undoes the scrambling: 0x44 with challenge byte 0x05 gives 0x41,
        // 'A'. The challenge repeats for longer text, so index c_challengeSize uses byte 0 again.
        char c = static_cast<char>(static_cast<uint8_t>(m_stringBuffer[i]) ^ m_challenge[i % c_challengeSize]);
        if (c == '\0')
            break;
        text += c;
    }
    return text;
}

// Both comparisons run before the results are combined, so a wrong name does not skip the
// password. Without a configured password no login succeeds, even if the client sends an empty
// one.
bool RemoteConsoleServer::ServerConnection::credentialsMatch() const
{
    bool userOk = constantTimeEquals(m_receivedUser, m_server.m_user);
    bool passwordOk = constantTimeEquals(m_receivedPassword, m_server.m_password);
    return !m_server.m_password.empty() && userOk && passwordOk;
}

std::string RemoteConsoleServer::ServerConnection::loggedUser() const
{
    if (m_receivedUser.empty() || m_receivedUser != m_server.m_user)
        return "an unknown user";
    // Appended in steps: g++ 12 at -O3 takes '"' + string for an overflow.
    std::string name = "\"";
    name += printableText(m_receivedUser);
    name += '"';
    return name;
}

// Packs the replies as one frame: the number of strings, then for each its length with the closing
// zero, its bytes and the zero. One reply "ok" becomes 1, 3, 'o', 'k', 0, which is 4 + 4 + 3 = 11
// bytes. It overwrites m_sendBuffer, so the previous frame must be gone, which SSend ensures by
// not moving on before that.
void RemoteConsoleServer::ServerConnection::queueReplies()
{
    m_sendBuffer.clear();
    m_sendOffset = 0;
    putU32(m_sendBuffer, static_cast<uint32_t>(m_replies.size()));
    for (const std::string& reply : m_replies) {
        putU32(m_sendBuffer, static_cast<uint32_t>(reply.size() + 1));
        m_sendBuffer.insert(m_sendBuffer.end(), reply.begin(), reply.end());
        m_sendBuffer.push_back('\0');
    }
    m_replies.clear();
}

// Handlers keep their pushed lines until their update, after every
// connection was served. A connection that passes the collect step twice in
// one poll (before and after a request) would see the same lines again, so
// only lines beyond those it already got in this poll are taken.
void RemoteConsoleServer::ServerConnection::collectPushedOutput()
{
    for (auto& entry : m_server.m_handlers) {
        std::vector<std::string> lines;
        entry.second->collectOutput(lines);
        // A handler not yet seen in this poll starts at 0. If 3 lines were taken before a request
        // and the handler now lists 5, indexes 3 and 4 are added.
        size_t& sent = m_pushedThisPoll[entry.second];
        for (size_t i = sent; i < lines.size(); ++i)
            m_replies.push_back(std::move(lines[i]));
        sent = std::max(sent, lines.size());
    }
}

// Runs the state machine as far as it can go without waiting. m_state and the partial buffers live
// in the object, so a step that had to wait continues in the next poll. Inside the switch, break
// goes on with the next state at once and return ends this connection's turn.
void RemoteConsoleServer::ServerConnection::poll(double now)
{
    if (m_closed)
        return;
    m_pushedThisPoll.clear();
    // Covers the whole login, including the time an address spends waiting for its delay in
    // SLoginResult.
    if (!m_authenticated && now - m_connectTime > limits().loginTimeout) {
        refuse("login timed out");
        return;
    }

    int requests = 0;
    for (;;) {
        switch (m_state) {
        case SGreet: {
            // The flag is set when the challenge is queued, not when it is delivered: a poll after
            // a partial send must continue with the same bytes, since unscramble needs exactly the
            // challenge the client received.
            if (!m_challengeSent) {
                if (!makeChallenge()) {
                    DebugMessage(DTError, c_remoteConsoleServerSource, __LINE__) << "No random source for the login challenge";
                    close();
                    return;
                }
                m_sendBuffer.assign(m_challenge, m_challenge + c_challengeSize);
                m_sendOffset = 0;
                m_challengeSent = true;
            }
            if (!flushed("Failed writing on socket: "))
                return;
            m_state = SUserLength;
            break;
        }

        case SUserLength:
        case SPasswordLength: {
            uint32_t length = 0;
            if (!received(receiveU32(length), "Failed to receive from socket: "))
                return;
            // Tested before the buffer is sized, so the announced length cannot cause a large
            // allocation. A length of 0 is accepted and yields an empty field.
            if (length > limits().maxNameLength) {
                refuse("login field of " + std::to_string(length) + " bytes is too long");
                return;
            }
            m_stringBuffer.assign(length, '\0');
            m_received = 0;
            m_state = m_state == SUserLength ? SUser : SPassword;
            break;
        }

        case SUser:
        case SPassword: {
            if (!received(receiveString(), "Failed to receive from socket: "))
                return;
            if (m_state == SUser) {
                m_receivedUser = unscramble();
                // Only the configured name is logged: no password typed into the field.
                DebugMessage(DTWarning, c_remoteConsoleServerSource, __LINE__) << "remote conn user " << loggedUser();
                m_state = SPasswordLength;
                wipe(m_stringBuffer);
                return;
            }
            // The password is never logged.
            m_receivedPassword = unscramble();
            wipe(m_stringBuffer);
            m_state = SLoginResult;
            break;
        }

        case SLoginResult: {
            // While the address is delayed the state stays as it is and later polls ask again,
            // with the password still held. Once judged, this block must not run twice: the
            // password is wiped by then and a failure would be counted a second time.
            if (!m_verdictQueued) {
                // An address that failed recently waits before it hears anything.
                if (m_server.loginDelay(m_address, now) > 0)
                    return;
                m_loginOk = credentialsMatch();
                wipe(m_receivedPassword);
                m_failuresInRow = m_server.recordLogin(m_address, m_loginOk, now);
                m_sendBuffer.assign(1, m_loginOk ? '\1' : '\0');
                m_sendOffset = 0;
                m_verdictQueued = true;
            }
            if (!flushed("Failed writing on stream socket: "))
                return;
            const std::string who = loggedUser() + " from " + peer();
            if (!m_loginOk) {
                const char* why = m_server.m_password.empty() ? " (no password is configured)" : "";
                // One Warning per burst: a guesser would otherwise fill the log.
                if (m_failuresInRow <= 1) {
                    DebugMessage(DTWarning, c_remoteConsoleServerSource, __LINE__) << "Remoteconn auth failed";
                    DebugMessage(DTWarning, c_remoteConsoleServerSource, __LINE__)
                        << "RemoteConsole login of " << who << " refused" << why
                        << "; further refusals in a row are logged at debug level";
                } else {
                    DebugMessage(DTDebug, c_remoteConsoleServerSource, __LINE__) << "RemoteConsole login of " << who << " refused"
                                                                  << why << " (" << m_failuresInRow << " in a row)";
                }
                close();
                return;
            }
            DebugMessage(DTInfo, c_remoteConsoleServerSource, __LINE__) << "RemoteConsole login of " << who << " accepted";
            // Must precede tellConnectionCount, which counts connections by this flag; the
            // handlers would otherwise be told one too few.
            m_authenticated = true;
            m_server.tellConnectionCount();
            m_state = SRequestCount;
            break;
        }

        case SRequestCount: {
            m_arguments.clear();
            if (requests >= limits().maxRequestsPerPoll) {
                // The rest waits for the next update; pushed output comes first then.
                m_state = SCollect;
                return;
            }
            uint32_t count = 0;
            Io r = receiveU32(count);
            // Waiting for a request is the normal idle state: the next poll starts at SCollect, so
            // pushed lines also reach clients that send nothing. Bytes of a half-received count
            // stay in m_fieldBytes until the poll comes back here.
            if (r == Io::Wait) {
                m_state = SCollect;
                return;
            }
            if (!received(r, "Failed to receive from socket: "))
                return;
            if (count == 0) {
                // An empty request does nothing but uses up one of the poll's requests, so a
                // stream of zeros cannot keep the loop running.
                ++requests;
                break;
            }
            if (count > limits().maxStrings) {
                refuse("request of " + std::to_string(count) + " strings is too long");
                return;
            }
            m_stringsLeft = count;
            m_requestBytes = 0;
            m_state = SStringLength;
            break;
        }

        case SStringLength: {
            if (m_stringsLeft == 0) {
                m_state = SDispatch;
                break;
            }
            uint32_t size = 0;
            if (!received(receiveU32(size), "Failed to receive from socket: "))
                return;
            // Both limits are tested before the buffer is sized. m_requestBytes is 64 bits wide,
            // so adding a 32-bit size does not wrap round.
            if (size > limits().maxStringLength || m_requestBytes + size > limits().maxRequestBytes) {
                refuse("request string of " + std::to_string(size) + " bytes is too long");
                return;
            }
            m_requestBytes += size;
            m_stringBuffer.assign(size, '\0');
            m_received = 0;
            m_state = SStringBytes;
            break;
        }

        case SStringBytes: {
            if (!received(receiveString(), "Failed to receive from socket: "))
                return;
            m_arguments.push_back(textOf(m_stringBuffer));
            m_stringBuffer.clear();
            --m_stringsLeft;
            m_state = SStringLength;
            break;
        }

        case SDispatch: {
            ++requests;
            // front() is valid since a count of 0 does not get past SRequestCount. With the header
            // taken off, the handler sees just its own arguments.
            std::string header = std::move(m_arguments.front());
            m_arguments.erase(m_arguments.begin());
            std::string name;
            int flag = 0;
            parseHeader(header, name, flag);
            m_replies.clear();
            RemoteConsoleHandler* handler = m_server.findHandler(name);
            if (handler != nullptr) {
                if (flag == 1)
                    handler->run(m_arguments);
                else
                    handler->runWithReply(m_arguments, m_replies);
            }
            if (flag == 1) {
                m_state = SRequestCount;
            } else {
                m_keepReplies = true;
                m_state = SCollect;
            }
            break;
        }

        case SCollect: {
            // This state is entered in two ways: from a dispatched request, whose replies go first
            // and are followed by pushed lines, and from a wait for requests or the request limit,
            // where just pushed lines are sent.
            if (!m_keepReplies)
                m_replies.clear();
            m_keepReplies = false;
            collectPushedOutput();
            if (m_replies.empty()) {
                m_state = SRequestCount;
                break;
            }
            queueReplies();
            m_state = SSend;
            break;
        }

        case SSend: {
            // No further request is read while a frame is unsent, so a client that reads slowly
            // holds back its own requests and at most one frame is buffered.
            if (!flushed("Failed to write to socket: "))
                return;
            m_state = SRequestCount;
            break;
        }

        default:
            close();
            return;
        }
    }
}

// ---- The server ----

RemoteConsoleServer::RemoteConsoleServer(const std::string& bindAddress, int port, const std::string& user,
                                         const std::string& password)
    : m_bindAddress(bindAddress), m_port(port), m_user(user), m_password(password)
{
}

RemoteConsoleServer::~RemoteConsoleServer()
{
    endServer();
    wipe(m_password);
}

// Files the handler under its own name and keeps just the pointer, so the handler must stay alive
// while the server is updated. A second handler of the same name replaces the first, and the
// result is then false although the new one is in place.
bool RemoteConsoleServer::registerHandler(RemoteConsoleHandler* handler)
{
    if (handler == nullptr)
        return false;
    auto result = m_handlers.insert_or_assign(handler->getName(), handler);
    return result.second;
}

RemoteConsoleHandler* RemoteConsoleServer::findHandler(const std::string& name) const
{
    auto found = m_handlers.find(name);
    return found == m_handlers.end() ? nullptr : found->second;
}

// report is false while retrying after a reported failure: a port held by
// another process would otherwise add the same lines to the log every few
// seconds.
bool RemoteConsoleServer::setUp(bool report)
{
    auto say = [report](int type, int line, const std::string& text) {
        if (report)
            DebugMessage(type, c_remoteConsoleServerSource, line) << text;
    };
    say(DTDebug, __LINE__, "Check for WinSock DLL");
    if (!platform::tcpStartup()) {
        say(DTError, __LINE__, "WinSock DLL not found");
        return false;
    }

    say(DTWarning, __LINE__, "Creating a socket");
    platform::TcpSocket s = platform::tcpCreateStream();
    if (s == platform::c_invalidTcpSocket) {
        platform::tcpCleanup();
        return false;
    }
    // From here on a failed step must close the socket and undo the earlier tcpStartup itself,
    // because endServer does so just for a socket that reached m_listenSocket.
    auto giveUp = [&]() {
        platform::tcpClose(s);
        platform::tcpCleanup();
        return false;
    };
    if (!platform::tcpSetReuseAddress(s, true))
        return giveUp();

    say(DTDebug, __LINE__, "Making socket unblockable");
    if (!platform::tcpSetNonBlocking(s)) {
        // A blocking accept would stall the frame loop.
        say(DTError, __LINE__, formatString("Failed to make socket unblockable %d", platform::tcpLastError()));
        return giveUp();
    }

    warnAboutCredentials(report);

    say(DTWarning, __LINE__, "Binding socket and listening to it");
    uint32_t address = 0;
    const std::string host = m_bindAddress.empty() ? "localhost" : m_bindAddress;
    // The port range is tested before the bind, whose cast to 16 bits would turn 65537 into 1.
    if (m_port < 0 || m_port > 65535 || !platform::tcpResolveIPv4(host, address)) {
        say(DTError, __LINE__, "RemoteConsole cannot listen on \"" + host + "\" port " +
                                   std::to_string(m_port));
        return giveUp();
    }
    if (!platform::tcpSetReuseAddress(s, true))
        say(DTWarning, __LINE__, "Failed setting SO_REUSEADDR option");
    // Listening on an unbound socket would open a random port on every
    // interface, so a failed bind fails the set-up.
    if (!platform::tcpBind(s, address, static_cast<uint16_t>(m_port))) {
        say(DTError, __LINE__, "Failed to bind socket");
        return giveUp();
    }
    // A short queue fills with a flood of connects and keeps others out.
    if (!platform::tcpListen(s, platform::tcpMaxBacklog())) {
        say(DTError, __LINE__, "Failed to listen on socket");
        return giveUp();
    }
    uint16_t port = 0;
    // Asks the socket for its port, because binding port 0 lets the system pick one; if that fails
    // the configured number is kept.
    m_listenPort = platform::tcpLocalPort(s, port) ? port : m_port;
    if (!platform::isLoopbackIPv4(address))
        DebugMessage(DTWarning, c_remoteConsoleServerSource, __LINE__)
            << "RemoteConsole listening on " << peerText(address, static_cast<uint16_t>(m_listenPort))
            << ", beyond this machine: the login is readable on the network, reach it through a tunnel";
    // Set last, when no step can fail any more: m_listenSocket tells endServer that there is
    // something to clean up, and a step other than 0 tells update not to set up again.
    m_listenSocket = s;
    m_setupStep = 4;
    return true;
}

void RemoteConsoleServer::warnAboutCredentials(bool report) const
{
    if (!report)
        return;
    if (m_user.size() > m_limits.maxNameLength || m_password.size() > m_limits.maxNameLength)
        DebugMessage(DTWarning, c_remoteConsoleServerSource, __LINE__)
            << "RemoteConsole user or password longer than " << m_limits.maxNameLength
            << " bytes: no client can log in";
    if (!m_password.empty() && m_password.size() < c_minPasswordLength)
        DebugMessage(DTWarning, c_remoteConsoleServerSource, __LINE__)
            << "RemoteConsole password shorter than " << c_minPasswordLength
            << " characters: it is easy to guess, choose a longer one";
}

void RemoteConsoleServer::acceptConnections()
{
    // The limit bounds the time spent in one update; peers beyond it stay in the listen queue for
    // the next.
    for (int accepted = 0; accepted < m_limits.maxAcceptsPerUpdate; ++accepted) {
        platform::TcpSocket s = platform::c_invalidTcpSocket;
        uint32_t address = 0;
        uint16_t port = 0;
        platform::TcpResult r = platform::tcpAccept(m_listenSocket, s, address, port);
        if (r == platform::TcpResult::WouldBlock)
            return;
        if (r != platform::TcpResult::Ok) {
            // A peer that gives up during the handshake fails the accept: a
            // warning, since an error may end a server without error windows.
            DebugMessage(DTWarning, c_remoteConsoleServerSource, __LINE__) << "Accept on socket failed";
            return;
        }
        adoptConnection(s, address, port);
    }
}

// Takes over the socket: it is closed on both failure paths and otherwise belongs to the new
// connection.
bool RemoteConsoleServer::adoptConnection(platform::TcpSocket s, uint32_t address, uint16_t port)
{
    if (!platform::tcpSetNonBlocking(s)) {
        DebugMessage(DTError, c_remoteConsoleServerSource, __LINE__)
            << formatString("Failed to make socket unblockable %d", platform::tcpLastError());
        platform::tcpClose(s);
        return false;
    }
    DebugMessage(DTInfo, c_remoteConsoleServerSource, __LINE__) << "RemoteConsole connected from " << peerText(address, port);
    if (!makeRoom(address)) {
        DebugMessage(DTWarning, c_remoteConsoleServerSource, __LINE__)
            << "RemoteConsole " << peerText(address, port) << ": too many connections";
        platform::tcpClose(s);
        return false;
    }
    // Handlers hear of it once it has logged in.
    m_connections.push_back(
        std::make_unique<ServerConnection>(*this, s, address, port, platform::monotonicSeconds()));
    return true;
}

// Makes sure a peer of this address may be added, closing connections that have not logged in if
// needed; logged-in ones are left alone. With a limit of 2 per address and two pending logins from
// it, the older is closed and the recount finds 1. False means there is no pending login left to
// close.
bool RemoteConsoleServer::makeRoom(uint32_t address)
{
    for (;;) {
        size_t open = 0;
        size_t ofAddress = 0;
        ServerConnection* oldest = nullptr;
        ServerConnection* oldestOfAddress = nullptr;
        for (auto& connection : m_connections) {
            if (connection->isClosed())
                continue;
            ++open;
            if (connection->isAuthenticated())
                continue;
            if (oldest == nullptr)
                oldest = connection.get();
            if (connection->getAddress() == address && ofAddress++ == 0)
                oldestOfAddress = connection.get();
        }
        bool addressFull = ofAddress >= m_limits.maxUnauthenticatedPerAddress;
        if (!addressFull && open < m_limits.maxConnections)
            return true;
        // An address at its own limit loses its oldest pending login; when just the server as a
        // whole is full, the oldest pending login of all goes. The next round skips the closed
        // entry, so the loop ends.
        ServerConnection* victim = addressFull ? oldestOfAddress : oldest;
        if (victim == nullptr)
            return false;
        DebugMessage(DTWarning, c_remoteConsoleServerSource, __LINE__)
            << "RemoteConsole " << victim->peer() << ": closed before login to make room";
        victim->close();
    }
}

int RemoteConsoleServer::getAuthenticatedCount() const
{
    int count = 0;
    for (const auto& connection : m_connections)
        if (connection->isAuthenticated() && !connection->isClosed())
            ++count;
    return count;
}

void RemoteConsoleServer::tellConnectionCount()
{
    int count = getAuthenticatedCount();
    for (auto& entry : m_handlers)
        entry.second->setConnectionCount(count);
}

bool RemoteConsoleServer::update()
{
    if (m_setupStep == 0) {
        double now = platform::monotonicSeconds();
        if (m_setUpFailed && now < m_nextSetUpTime)
            return false;
        // The first attempt reports its steps and repeats are silent; a success clears
        // m_setUpFailed, so a failure after a later endServer is reported in full again.
        if (!setUp(!m_setUpFailed)) {
            if (!m_setUpFailed)
                DebugMessage(DTWarning, c_remoteConsoleServerSource, __LINE__)
                    << "RemoteConsole set-up failed; retrying every " << m_limits.setUpRetryDelay << " s";
            m_setUpFailed = true;
            m_nextSetUpTime = now + m_limits.setUpRetryDelay;
            return false;
        }
        m_setUpFailed = false;
    }

    acceptConnections();
    serveConnections();
    return true;
}

// The order matters: connections are polled first, so they can take the lines the handlers hold,
// then the handlers update. Closed connections go last, as erasing inside the poll loop would
// invalidate its iterator.
void RemoteConsoleServer::serveConnections()
{
    double now = platform::monotonicSeconds();
    for (auto& connection : m_connections)
        connection->poll(now);

    for (auto& entry : m_handlers)
        entry.second->update();

    // i stays put after an erase, since the next connection has moved into its place. Handlers get
    // a new count just for connections that had logged in, as others were not counted.
    for (size_t i = 0; i < m_connections.size();) {
        if (m_connections[i]->isClosed()) {
            bool wasAuthenticated = m_connections[i]->isAuthenticated();
            m_connections.erase(m_connections.begin() + static_cast<std::ptrdiff_t>(i));
            if (wasAuthenticated)
                tellConnectionCount();
        } else {
            ++i;
        }
    }
}

// Closes everything and returns to step 0, so a later update sets the server up again. Clean-up
// depends on a listening socket, which keeps it paired with the tcpStartup of a successful setUp;
// a second call closes nothing. The recorded login failures are kept.
void RemoteConsoleServer::endServer()
{
    for (auto& connection : m_connections)
        connection->close();
    m_connections.clear();
    if (m_listenSocket != platform::c_invalidTcpSocket) {
        if (!platform::tcpClose(m_listenSocket))
            DebugMessage(DTWarning, c_remoteConsoleServerSource, __LINE__) << "error closing socket " << platform::tcpLastError();
        m_listenSocket = platform::c_invalidTcpSocket;
        platform::tcpCleanup();
    }
    m_setupStep = 0;
    DebugMessage(DTWarning, c_remoteConsoleServerSource, __LINE__) << "Closing socket";
    DebugMessage(DTWarning, c_remoteConsoleServerSource, __LINE__) << "endServer";
}

// The whole loopback range counts as one peer, so changing between loopback addresses does not
// escape a delay.
uint32_t RemoteConsoleServer::failureKey(uint32_t address)
{
    // 127.0.0.0 in network byte order: no peer has it, every loopback peer shares it.
    static const uint32_t loopback = [] {
        const uint8_t bytes[4] = {127, 0, 0, 0};
        uint32_t value = 0;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }();
    return platform::isLoopbackIPv4(address) ? loopback : address;
}

// Seconds until a login from this address may be judged, 0 meaning now. An entry older than
// failureMemory is removed on the way, which also ends its doubling. If blockedUntil is 12.5 and
// now is 10, the answer is 2.5.
double RemoteConsoleServer::loginDelay(uint32_t address, double now)
{
    auto found = m_loginFailures.find(failureKey(address));
    if (found == m_loginFailures.end())
        return 0;
    if (now - found->second.lastFailure > m_limits.failureMemory) {
        m_loginFailures.erase(found);
        return 0;
    }
    return std::max(0.0, found->second.blockedUntil - now);
}

// Returns the failures in a row, by which the login step chooses between a warning and a debug
// line. A success forgets the address completely.
int RemoteConsoleServer::recordLogin(uint32_t address, bool success, double now)
{
    const uint32_t key = failureKey(address);
    if (success) {
        m_loginFailures.erase(key);
        return 0;
    }
    // Forget stale addresses so the table stays small.
    for (auto it = m_loginFailures.begin(); it != m_loginFailures.end();) {
        if (now - it->second.lastFailure > m_limits.failureMemory)
            it = m_loginFailures.erase(it);
        else
            ++it;
    }
    LoginFailures& failures = m_loginFailures[key];
    ++failures.inRow;
    // count drives the doubling and is capped, while inRow goes on counting for the log.
    failures.count = std::min(failures.count + 1, 30);
    double delay = m_limits.failedLoginDelay;
    // The delay doubles with each failure up to the maximum: a first delay of 1 s and a maximum of
    // 10 s would give 1, 2, 4, 8, 10, 10. The loop stops once the maximum is reached or passed,
    // and min below trims the overshoot, here from 16 to 10.
    for (int i = 1; i < failures.count && delay < m_limits.maxFailedLoginDelay; ++i)
        delay *= 2;
    failures.blockedUntil = now + std::min(delay, m_limits.maxFailedLoginDelay);
    failures.lastFailure = now;
    return failures.inRow;
}

} // namespace tovi::kov2
