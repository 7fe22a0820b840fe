/*
 * A small HTTP/1.1 client for the listing service's web requests: a GET of
 * an http:// address with the headers Host and User-Agent, following up to
 * five redirections to http:// addresses, reading sized, chunked and
 * connection-ended bodies into memory, and calling its completion once with
 * success (a 2xx reply) or failure. It is polled like the rest of the
 * listing code, or driven to its end at once:
 *
 *     auto request = HttpRequest::start("http://127.0.0.1:8080/motd/vercheck.asp?x=1", &onDone, this);
 *     if (request) request->runToEnd();        // or request->think() once a frame until it returns true
 *
 * Everything of the reply is bounded: its head (c_maxHead, interim replies
 * included), its body (c_maxBody; more fails the request), chunk-size
 * lines, the redirections, the time a server may go without sending
 * (c_timeout) and the time of the whole exchange (c_deadline). Nothing of
 * the reply is run or saved; a redirection's address is checked as a given one.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/PlatformSocket.h"

namespace tovi::matchmaking {

struct HttpAddress {
    std::string host;
    uint16_t port = 80;
    std::string path; // with its query; begins with '/'
};

// "http://host[:port][/path]": a host of letters, digits, '.' and '-', a
// path of printable characters without spaces. False for anything else.
bool parseHttpAddress(const std::string& url, HttpAddress& address);

// "%XX" for every byte but letters, digits and "-._~".
std::string percentEncode(const std::string& text);

// Reads one reply from the bytes the server sends, in whatever pieces.
class HttpReplyParser {
public:
    enum State { HPReading, HPDone, HPFailed };

    static constexpr size_t c_maxHead = 16 * 1024;
    static constexpr size_t c_maxBody = 64 * 1024;

    State feed(const char* data, size_t size);
    // The server closed the connection.
    State finish();

    State state() const { return m_state; }
    int status() const { return m_status; }
    const std::string& location() const { return m_location; }
    const std::string& body() const { return m_body; }
    // A 3xx or an error: what the reply says is known once the head is read.
    bool headOnly() const { return m_status < 200 || m_status >= 300; }

private:
    enum Part { PHead, PSized, PChunkSize, PChunkData, PChunkEnd, PTrailer, PUntilClose };

    State fail();
    bool readHead();
    bool readHeader(const std::string& line);
    void startBody();
    bool takeLine(std::string& line, size_t limit);
    void step();

    State m_state = HPReading;
    Part m_part = PHead;
    std::string m_pending;
    size_t m_headBytes = 0; // of every head line taken so far
    int m_status = 0;
    bool m_chunked = false;
    bool m_sized = false;
    size_t m_remaining = 0;
    std::string m_location;
    std::string m_body;
};

class HttpRequest {
public:
    // failure: why it failed, for the log ("" on success).
    using Completion = void (*)(bool success, const std::string& body, const std::string& failure, void* param);

    static constexpr int c_maxRedirections = 5;
    // Milliseconds a request may wait without the server sending a byte.
    static constexpr uint32_t c_timeout = 30000;
    // Milliseconds the whole request may take, redirections included.
    static constexpr uint32_t c_deadline = 30000;
    static constexpr const char* c_userAgent = "HalvoHTTP/1.0";

    // Null when the address is not one it can ask (parseHttpAddress).
    static std::unique_ptr<HttpRequest> start(const std::string& url, Completion completion, void* param);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Advances the request; true once it has called its completion.
    bool think();
    // Thinks every 10 ms until done.
    void runToEnd();

private:
    HttpRequest(const HttpAddress& address, Completion completion, void* param);
    bool connect();
    void exchange();
    void handleReply();
    void complete(bool success, const std::string& failure);
    std::string server() const;
    void closeSocket();

    HttpAddress m_address;
    Completion m_completion;
    void* m_param;
    platform::SocketHandle m_socket;
    std::string m_sending;
    HttpReplyParser m_parser;
    int m_redirections = 0;
    uint32_t m_lastProgress = 0;
    uint32_t m_startedAt;
    bool m_done = false;
};

} // namespace tovi::matchmaking
