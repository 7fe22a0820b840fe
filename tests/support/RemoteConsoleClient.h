/*
 * A remote console client for tests: speaks the wire format over a loopback
 * TCP connection while a pump function (usually the server's update) runs.
 * Every wait is bounded by a deadline.
 */
#pragma once

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace halvo::test {

// Lets a test talk to a server that runs in the same thread: the socket is non-blocking, and the
// waiting loops call pumpOnce, which runs the pump and sleeps briefly before the next try.
// connect, connectFrom or adopt supplies the socket. login then reads the challenge and answers it
// with scrambled credentials, after which sendRequest and readBlock carry commands and replies.
// Numbers travel as four bytes, lowest first, and the strings built by field() follow their
// length.
class RemoteConsoleClient {
public:
    explicit RemoteConsoleClient(std::function<void()> pump) : m_pump(std::move(pump)) {}
    ~RemoteConsoleClient() { disconnect(); }
    RemoteConsoleClient(const RemoteConsoleClient&) = delete;
    RemoteConsoleClient& operator=(const RemoteConsoleClient&) = delete;

    bool connect(int port) { return connectFrom(port, nullptr); }

    // Connects from the given loopback source address ("127.0.0.7"); every
    // address of 127/8 reaches a loopback listener.
    bool connectFrom(int port, const char* source)
    {
        // Closes any earlier socket first, so one client can connect repeatedly without leaking
        // descriptors.
        disconnect();
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0)
            return false;
        if (source != nullptr) {
            // The source port stays zero, so the system picks a free one and only the address is
            // fixed.
            sockaddr_in from{};
            from.sin_family = AF_INET;
            if (::inet_pton(AF_INET, source, &from.sin_addr) != 1 ||
                ::bind(m_fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
                return false;
        }
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(static_cast<uint16_t>(port));
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // This call still blocks, as O_NONBLOCK is set only after it succeeds. The kernel
        // completes the handshake for a listening socket, so the server need not have called
        // accept yet. After a failure m_fd stays set until the next disconnect.
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&in), sizeof in) != 0)
            return false;
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL, 0) | O_NONBLOCK);
        return true;
    }

    // Speaks over one end of a connected socket pair instead of connecting.
    void adopt(int fd)
    {
        disconnect();
        // The client owns the descriptor from here on and closes it in disconnect, so the caller
        // must not close it as well.
        m_fd = fd;
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL, 0) | O_NONBLOCK);
    }

    void disconnect()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Marks that there is no socket, so a second disconnect, such as the destructor's, cannot
        // close a descriptor number that has since been reused.
        m_fd = -1;
    }

    bool send(const std::string& bytes, double timeout = 3.0)
    {
        size_t sent = 0;
        auto deadline = clock::now() + seconds(timeout);
        while (sent < bytes.size() && clock::now() < deadline) {
            // MSG_NOSIGNAL makes writing to a closed peer fail with an error instead of raising
            // SIGPIPE, which would end the test program.
            ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent += static_cast<size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            // Pumps after a partial send too, so the server can drain its side and make room for
            // the rest.
            pumpOnce();
        }
        return sent == bytes.size();
    }

    // Exactly n bytes, pumping the server meanwhile.
    bool read(size_t n, std::string& out, double timeout = 3.0)
    {
        out.clear();
        auto deadline = clock::now() + seconds(timeout);
        while (out.size() < n && clock::now() < deadline) {
            char buffer[4096];
            // Never asks for more than is missing, so bytes of the next message stay in the
            // socket. For n = 5000 the first call asks for 4096 bytes and, if they all arrive, the
            // next for 904.
            size_t want = std::min(sizeof buffer, n - out.size());
            ssize_t got = ::recv(m_fd, buffer, want, 0);
            if (got > 0) {
                out.append(buffer, static_cast<size_t>(got));
                continue;
            }
            // Zero means the peer closed the connection; errno is meaningful only for a negative
            // result, so zero is tested first.
            if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                return false;
            pumpOnce();
        }
        return out.size() == n;
    }

    bool readU32(uint32_t& value, double timeout = 3.0)
    {
        std::string bytes;
        if (!read(4, bytes, timeout))
            return false;
        value = 0;
        // Goes from the highest byte down: the bytes 2C 01 00 00 give 0, 0, 1 and then 1 * 256 +
        // 44 = 300.
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
        return true;
    }

    // One reply block: the lines without their zero bytes.
    bool readBlock(std::vector<std::string>& lines, double timeout = 3.0)
    {
        lines.clear();
        uint32_t count = 0;
        if (!readU32(count, timeout))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t length = 0;
            std::string text;
            // The length includes the terminating zero byte, so an empty line has length 1 and a
            // length of 0 is malformed. Rejecting 0 also keeps text.back() below valid.
            if (!readU32(length) || length == 0 || !read(length, text))
                return false;
            if (text.back() != '\0')
                return false;
            text.pop_back();
            lines.push_back(text);
        }
        return true;
    }

    // The challenge is ten raw bytes with no length in front.
    bool readChallenge(std::string& challenge) { return read(10, challenge); }

    // The login exchange; result receives the server's verdict byte.
    bool login(const std::string& user, const std::string& password, int& result)
    {
        std::string challenge;
        if (!readChallenge(challenge))
            return false;
        return sendCredentials(challenge, user, password, result);
    }

    bool sendCredentials(const std::string& challenge, const std::string& user, const std::string& password,
                         int& result)
    {
        if (!send(field(scramble(user, challenge))) || !send(field(scramble(password, challenge))))
            return false;
        std::string verdict;
        if (!read(1, verdict))
            return false;
        // The cast keeps verdict bytes from 128 up positive where char is signed.
        result = static_cast<uint8_t>(verdict[0]);
        return true;
    }

    bool sendRequest(const std::vector<std::string>& strings) { return send(request(strings)); }

    // True when the server closed the connection within the time.
    bool waitClosed(double timeout = 3.0)
    {
        auto deadline = clock::now() + seconds(timeout);
        while (clock::now() < deadline) {
            // Arriving bytes are read and dropped, because the close shows only once pending data
            // is consumed. Errors such as a connection reset count as closed too.
            char buffer[256];
            ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                return true;
            pumpOnce();
        }
        return false;
    }

    // Pumps for the given time; true when no byte arrived.
    bool quietFor(double time)
    {
        auto deadline = clock::now() + seconds(time);
        while (clock::now() < deadline) {
            char c;
            // MSG_PEEK leaves the byte in the socket, so a reply that breaks the silence can still
            // be read afterwards.
            ssize_t got = ::recv(m_fd, &c, 1, MSG_PEEK);
            if (got > 0)
                return false;
            pumpOnce();
        }
        return true;
    }

    static std::string u32(uint32_t value)
    {
        std::string bytes;
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xff);
        return bytes;
    }
    static std::string field(const std::string& bytes) { return u32(static_cast<uint32_t>(bytes.size())) + bytes; }
    // The name XORed with the challenge, followed by one zero byte.
    static std::string scramble(const std::string& name, const std::string& challenge)
    {
        std::string out;
        // The challenge repeats for longer names: with ten bytes, the character at index 12 uses
        // challenge byte 2. The challenge must not be empty unless the name is, since its size is
        // the divisor. The final zero byte is added unscrambled.
        for (size_t i = 0; i < name.size(); ++i)
            out += static_cast<char>(name[i] ^ challenge[i % challenge.size()]);
        out += '\0';
        return out;
    }
    static std::string request(const std::vector<std::string>& strings)
    {
        // The count comes first, then each string as a field: {"a", "bc"} takes 4 + (4 + 1) + (4 +
        // 2) = 15 bytes.
        std::string bytes = u32(static_cast<uint32_t>(strings.size()));
        for (const std::string& s : strings)
            bytes += field(s);
        return bytes;
    }

    int fd() const { return m_fd; }

private:
    using clock = std::chrono::steady_clock;
    static std::chrono::steady_clock::duration seconds(double s)
    {
        // The explicit cast is needed because a duration held as a double does not convert
        // implicitly to the clock's integer ticks.
        return std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(s));
    }
    void pumpOnce()
    {
        if (m_pump)
            m_pump();
        // Keeps the waiting loops from spinning at full speed.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }

    std::function<void()> m_pump;
    int m_fd = -1;
};

} // namespace halvo::test
