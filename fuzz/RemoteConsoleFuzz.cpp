// Remote console traffic from arbitrary bytes: a fresh server serves one end
// of a local socket pair, the harness sends the input from the other end
// (login fields scrambled with the challenge when the input asks for it, in
// pieces of a size the input chooses) and reads everything the server says.
// The connection must end once the input is used up; the server must send
// the challenge, a verdict and whole reply blocks only; and the requests the
// test handler sees must be exactly those a plain reading of the bytes finds.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Io/Console.h"
#include "Engine/Io/RemoteConsoleServer.h"
#include "Engine/Tool/ConsoleHandlers.h"
#include "RemoteConsoleInput.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;

namespace {

using halvo::fuzz::require;

struct Call {
    bool withReply;
    std::vector<std::string> arguments;
    bool operator==(const Call&) const = default;
};

// Answers "re:" + each argument; an argument "push" queues a line that the
// server pushes to the client.
class EchoHandler : public RemoteConsoleHandler {
public:
    EchoHandler() : RemoteConsoleHandler("echo") {}
    bool run(const std::vector<std::string>& arguments) override
    {
        calls.push_back({false, arguments});
        return true;
    }
    bool runWithReply(const std::vector<std::string>& arguments, std::vector<std::string>& replies) override
    {
        calls.push_back({true, arguments});
        for (const std::string& a : arguments) {
            replies.push_back("re:" + a);
            if (a == "push")
                pending.push_back("pushed");
        }
        return true;
    }
    bool collectOutput(std::vector<std::string>& replies) override
    {
        replies.insert(replies.end(), pending.begin(), pending.end());
        return true;
    }
    bool update() override
    {
        pending.clear();
        return true;
    }

    std::vector<Call> calls;
    std::vector<std::string> pending;
};

RemoteConsoleLimits fuzzLimits()
{
    // Small enough that inputs reach every bound.
    RemoteConsoleLimits limits;
    limits.maxStringLength = 300;
    limits.maxStrings = 12;
    limits.maxRequestBytes = 1200;
    limits.maxRequestsPerPoll = 3;
    return limits;
}

// Reads the client's bytes the plain way.
class Cursor {
public:
    explicit Cursor(const std::string& bytes) : m_bytes(bytes) {}
    bool u32(uint32_t& v)
    {
        if (m_bytes.size() - m_position < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(uint8_t(m_bytes[m_position + i])) << (8 * i);
        m_position += 4;
        return true;
    }
    bool bytes(uint32_t n, std::string& out)
    {
        if (m_bytes.size() - m_position < n)
            return false;
        out = m_bytes.substr(m_position, n);
        m_position += n;
        return true;
    }
    size_t position() const { return m_position; }

private:
    const std::string& m_bytes;
    size_t m_position = 0;
};

std::string upToZero(const std::string& s) { return s.substr(0, s.find('\0')); }

// The login as the harness knows it: whether both fields arrive whole, and
// whether they are the server's user and password. known is false when the
// answer depends on scrambled bytes the harness cannot predict.
struct LoginModel {
    bool complete = false;
    bool known = false;
    bool correct = false;
    size_t end = 0;
};

// Scrambles the login fields in place (all bytes but a closing zero, which
// clients send as it is) and says what the server must decide.
LoginModel scrambleLogin(std::string& bytes, const uint8_t* challenge, bool scramble, uint32_t maxNameLength)
{
    LoginModel model;
    Cursor in(bytes);
    std::string texts[2];
    bool ambiguous = false;
    for (std::string& text : texts) {
        uint32_t length = 0;
        if (!in.u32(length) || length > maxNameLength || !in.bytes(length, text))
            return model;
        if (scramble) {
            size_t start = in.position() - length;
            size_t scrambled = length > 0 && text.back() == '\0' ? length - 1 : length;
            for (size_t i = 0; i < scrambled; ++i)
                bytes[start + i] = char(uint8_t(bytes[start + i]) ^ challenge[i % 10]);
            // A scrambled last byte that came out 0 reads as the closing zero.
            ambiguous |= scrambled == length && length > 0 && bytes[start + length - 1] == '\0';
        }
    }
    model.complete = true;
    model.end = in.position();
    model.known = scramble && !ambiguous;
    model.correct = upToZero(texts[0]) == halvo::fuzz::c_remoteConsoleUser &&
                    upToZero(texts[1]) == halvo::fuzz::c_remoteConsolePassword;
    return model;
}

// "<handler> <flag>": blank-separated words; the flag counts as 1 only when
// its leading digits are the number 1.
void parseHeader(const std::string& header, std::string& name, bool& noReply)
{
    std::istringstream words(header);
    std::string flag;
    name.clear();
    words >> name >> flag;
    size_t digits = 0;
    while (digits < flag.size() && flag[digits] >= '0' && flag[digits] <= '9')
        ++digits;
    std::string number = flag.substr(0, digits);
    size_t firstNonZero = number.find_first_not_of('0');
    noReply = firstNonZero != std::string::npos && number.substr(firstNonZero) == "1";
}

// The calls of the "echo" handler that the requests after the login make.
std::vector<Call> expectedCalls(const std::string& bytes, size_t start, const RemoteConsoleLimits& limits)
{
    std::vector<Call> calls;
    std::string rest = bytes.substr(start);
    Cursor in(rest);
    for (;;) {
        uint32_t count = 0;
        if (!in.u32(count) || count > limits.maxStrings)
            return calls;
        if (count == 0)
            continue;
        std::vector<std::string> strings;
        uint64_t requestBytes = 0;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t size = 0;
            std::string text;
            if (!in.u32(size) || size > limits.maxStringLength || requestBytes + size > limits.maxRequestBytes)
                return calls;
            requestBytes += size;
            if (!in.bytes(size, text))
                return calls;
            strings.push_back(upToZero(text));
        }
        std::string name;
        bool noReply = false;
        parseHeader(strings[0], name, noReply);
        if (name == "echo")
            calls.push_back({!noReply, std::vector<std::string>(strings.begin() + 1, strings.end())});
    }
}

// What the server sent: the challenge, then the verdict, then reply blocks.
void checkServerBytes(const std::string& got, const LoginModel& login)
{
    require(got.size() >= 10, "no challenge", got.size());
    for (int i = 0; i < 10; ++i)
        require(uint8_t(got[i]) != 255, "challenge byte 255");
    if (got.size() == 10)
        return;
    uint8_t verdict = uint8_t(got[10]);
    require(login.complete, "a verdict before the login arrived");
    require(verdict <= 1, "verdict neither 0 nor 1", verdict);
    if (login.known)
        require((verdict == 1) == login.correct, "wrong verdict", verdict);
    if (verdict == 0) {
        require(got.size() == 11, "bytes after a refused login", got.size());
        return;
    }
    std::string blocks = got.substr(11);
    Cursor in(blocks);
    uint32_t lines = 0;
    while (in.u32(lines)) {
        for (uint32_t i = 0; i < lines; ++i) {
            uint32_t length = 0;
            std::string text;
            require(in.u32(length) && length >= 1 && in.bytes(length, text), "cut reply block", i);
            require(text.back() == '\0', "reply line without its zero byte", i);
        }
    }
    require(in.position() == blocks.size(), "bytes after the last reply block", blocks.size() - in.position());
}

void drain(int fd, std::string& got)
{
    char buffer[4096];
    for (;;) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        got.append(buffer, size_t(n));
    }
}

} // namespace

HALVO_FUZZ_TARGET(remote_console)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    bool scramble = (data[0] & 1) != 0;
    size_t piece = data[0] >> 1;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    int pair[2];
    require(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0, "socketpair failed");
    int client = pair[1];
    ::fcntl(client, F_SETFL, ::fcntl(client, F_GETFL, 0) | O_NONBLOCK);

    EchoHandler echo;
    Console console(true);
    console.setQuitCallback([] {});
    ConsoleMessageHandler message(console);
    ConsoleRunHandler run(console);
    ConsoleInfoHandler info(console);
    RemoteConsoleLimits limits = fuzzLimits();
    std::string got;
    LoginModel login;
    {
        RemoteConsoleServer server("127.0.0.1", 0, halvo::fuzz::c_remoteConsoleUser,
                                   halvo::fuzz::c_remoteConsolePassword);
        server.setLimits(limits);
        for (RemoteConsoleHandler* handler : {static_cast<RemoteConsoleHandler*>(&echo),
                                              static_cast<RemoteConsoleHandler*>(&message),
                                              static_cast<RemoteConsoleHandler*>(&run),
                                              static_cast<RemoteConsoleHandler*>(&info)})
            server.registerHandler(handler);
        require(server.adoptConnection(pair[0], 0x0100007f, 4711), "adoptConnection refused");

        server.serveConnections();
        drain(client, got);
        require(got.size() >= 10, "no challenge after the first update", got.size());
        login = scrambleLogin(bytes, reinterpret_cast<const uint8_t*>(got.data()), scramble, limits.maxNameLength);

        size_t sent = 0;
        bool shut = false;
        size_t rounds = 0;
        const size_t maxRounds = 3 * (bytes.size() + 2) + 100;
        while (server.getConnectionCount() > 0) {
            ++rounds;
            require(rounds <= maxRounds, "the connection outlived its input", rounds);
            if (sent < bytes.size()) {
                size_t want = bytes.size() - sent;
                if (piece != 0 && want > piece)
                    want = piece;
                ssize_t n = ::send(client, bytes.data() + sent, want, MSG_NOSIGNAL);
                if (n > 0)
                    sent += size_t(n);
            }
            if (sent == bytes.size() && !shut) {
                ::shutdown(client, SHUT_WR);
                shut = true;
            }
            // Lines pushed to every client now and then.
            if (rounds % 4 == 1)
                info.addLine("tick " + std::to_string(rounds));
            server.serveConnections();
            drain(client, got);
        }
    }
    drain(client, got);
    ::close(client);

    checkServerBytes(got, login);
    bool loggedIn = got.size() > 10 && got[10] == 1;
    std::vector<Call> expected = loggedIn ? expectedCalls(bytes, login.end, limits) : std::vector<Call>();
    require(echo.calls == expected, "the handler saw other requests than were sent", echo.calls.size());
    return 0;
}
