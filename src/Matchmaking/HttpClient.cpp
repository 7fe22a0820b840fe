/*
 * Performs one HTTP GET without threads: each call of think() moves the request on as far as the
 * socket allows. The first call connects and prepares the request text, exchange() sends it and
 * hands received bytes to the parser, and a finished reply either completes the request or
 * replaces the address, so that the next think() connects again. The parser is a state machine
 * over a buffer of unread bytes, so the sizes in which data arrives do not matter. Success,
 * failure and timeout all end in complete(), which sets m_done and calls the completion.
 */
#include "Matchmaking/HttpClient.h"

#include <algorithm>

#include "Matchmaking/ListingKit.h"
#include "Matchmaking/ListingSettings.h"
#include "Matchmaking/ListingSockets.h"

namespace tovi::matchmaking {

namespace {

constexpr const char* c_httpScheme = "http://";
constexpr size_t c_maxHostName = 255;
constexpr size_t c_maxChunkSizeLine = 1024;
constexpr size_t c_httpPiece = 4096;
// At most 16 pieces are received per think(), so a fast server cannot hold up the caller's frame.
constexpr size_t c_maxReceivePerThink = 16 * c_httpPiece;
constexpr int c_httpConnectTimeout = 10000;
constexpr uint32_t c_httpPollSleep = 10;

// The host is copied into the Host header, so spaces and line breaks must not pass. '@' and '['
// are refused too, which rules out user names and bracketed IPv6 addresses.
bool isHostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// The path goes into the request line as it stands, where a space or a line break would end it
// early. Bytes from 0x80 up fail one of the two tests whether char is signed or not.
bool isPathCharacter(char c) { return c > ' ' && c < 0x7f; }

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; });
    return text;
}

std::string trimSpaces(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Nine digits at most, so the largest value, 999999999, fits an int and the std::stoi and
// std::stoul calls on accepted text cannot throw.
bool isDecimal(const std::string& text)
{
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

bool validPath(const std::string& path)
{
    return !path.empty() && path[0] == '/' && std::all_of(path.begin(), path.end(), isPathCharacter);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Setting bit 0x20 turns 'A' to 'F' into 'a' to 'f', so one range test serves both cases.
    c = char(c | 0x20);
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

} // namespace

bool parseHttpAddress(const std::string& url, HttpAddress& address)
{
    if (url.compare(0, std::char_traits<char>::length(c_httpScheme), c_httpScheme) != 0)
        return false;
    const size_t start = std::char_traits<char>::length(c_httpScheme);
    // Without a slash, find() returns npos and min() turns it into the end of the text, so the
    // whole rest is the authority and the path becomes "/".
    const size_t pathStart = std::min(url.find('/', start), url.size());
    const std::string authority = url.substr(start, pathStart - start);
    const size_t colon = authority.find(':');
    HttpAddress parsed;
    parsed.host = authority.substr(0, colon);
    if (parsed.host.empty() || parsed.host.size() > c_maxHostName ||
        !std::all_of(parsed.host.begin(), parsed.host.end(), isHostCharacter))
        return false;
    if (colon != std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        // A colon with nothing after it is refused, since isDecimal() rejects empty text. The
        // digits are checked before std::stoi, which would throw on other text.
        if (!isDecimal(port) || port.size() > 5 || std::stoi(port) < 1 || std::stoi(port) > 65535)
            return false;
        parsed.port = uint16_t(std::stoi(port));
    }
    parsed.path = pathStart < url.size() ? url.substr(pathStart) : "/";
    if (!validPath(parsed.path))
        return false;
    address = parsed;
    return true;
}

std::string percentEncode(const std::string& text)
{
    static const char c_hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (char c : text) {
        // The byte is made unsigned before it is split, because a negative char shifted right
        // would index outside the digit table. 0xE9 gives 14 and 9, so "%E9".
        const auto byte = uint8_t(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += c_hex[byte >> 4];
            encoded += c_hex[byte & 15];
        }
    }
    return encoded;
}

// The reply parser.

HttpReplyParser::State HttpReplyParser::fail()
{
    m_state = HPFailed;
    m_pending.clear();
    return m_state;
}

HttpReplyParser::State HttpReplyParser::feed(const char* data, size_t size)
{
    if (m_state != HPReading)
        return m_state;
    m_pending.append(data, size);
    step();
    return m_state;
}

HttpReplyParser::State HttpReplyParser::finish()
{
    // Only a body without a stated length may end with the connection. A close within the head, a
    // sized body or a chunk means the reply was cut short, so it fails.
    if (m_state == HPReading) {
        if (m_part == PUntilClose)
            m_state = HPDone;
        else
            fail();
    }
    return m_state;
}

// A line up to its LF (a CR before it dropped); false while none is complete.
bool HttpReplyParser::takeLine(std::string& line, size_t limit)
{
    const size_t end = m_pending.find('\n');
    if (end == std::string::npos) {
        if (m_pending.size() > limit)
            fail();
        return false;
    }
    if (end > limit) {
        fail();
        return false;
    }
    line = m_pending.substr(0, end);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    m_pending.erase(0, end + 1);
    return true;
}

// The head's lines: the status line, the headers, the empty line. Interim
// replies (1xx) are passed over; the head as a whole stays within c_maxHead.
bool HttpReplyParser::readHead()
{
    // The count lives across feeds: a head that comes a line at a time is
    // bounded as one that comes whole.
    std::string line;
    // The check below keeps m_headBytes at or under c_maxHead, so this subtraction cannot wrap
    // around.
    while (takeLine(line, c_maxHead - m_headBytes)) {
        m_headBytes += line.size() + 2;
        if (m_headBytes > c_maxHead) {
            fail();
            return false;
        }
        if (m_status == 0) {
            // "HTTP/1.1 200" is the shortest form, 12 characters: the code sits at 9 to 11, and a
            // space must follow if there is more. The length test comes first, as it makes the
            // later indexing valid.
            const bool statusLine = line.size() >= 12 && line.compare(0, 7, "HTTP/1.") == 0 && line[8] == ' ' &&
                                    isDecimal(line.substr(9, 3)) && (line.size() == 12 || line[12] == ' ');
            if (!statusLine) {
                fail();
                return false;
            }
            m_status = std::stoi(line.substr(9, 3));
            // Zero in m_status means that no status line has been read yet, so a code such as
            // "000" must not be accepted.
            if (m_status < 100) {
                fail();
                return false;
            }
        } else if (line.empty()) {
            if (m_status < 200) {
                // After an interim reply the next line is a new status line. What its headers set
                // is cleared so that it does not apply to the final reply; m_headBytes is kept.
                m_status = 0;
                m_chunked = m_sized = false;
                m_location.clear();
                continue;
            }
            startBody();
            return true;
        } else if (!readHeader(line)) {
            fail();
            return false;
        }
    }
    return false;
}

// False makes the whole reply fail. Headers with other names are accepted and ignored, but a line
// without a colon, or with nothing before it, is not.
bool HttpReplyParser::readHeader(const std::string& line)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    const std::string name = lowerCase(line.substr(0, colon));
    const std::string value = trimSpaces(line.substr(colon + 1));
    if (name == "content-length") {
        // A repeated length is accepted only if it agrees with the first, since two different ones
        // leave the end of the body unclear. m_sized is tested first because m_remaining has no
        // meaning until it is set.
        if (!isDecimal(value) || size_t(std::stoul(value)) > c_maxBody ||
            (m_sized && m_remaining != size_t(std::stoul(value))))
            return false;
        m_sized = true;
        m_remaining = size_t(std::stoul(value));
    } else if (name == "transfer-encoding") {
        const std::string coding = lowerCase(value);
        if (coding == "chunked")
            m_chunked = true;
        else if (coding != "identity")
            return false;
    } else if (name == "location") {
        m_location = value;
    }
    return true;
}

// The order of the tests decides. Replies outside 2xx finish here without their body, and chunked
// wins over a length when both were given.
void HttpReplyParser::startBody()
{
    if (headOnly() || m_status == 204 || m_status == 304)
        m_state = HPDone;
    else if (m_chunked)
        m_part = PChunkSize;
    else if (m_sized && m_remaining == 0)
        m_state = HPDone;
    else if (m_sized)
        m_part = PSized;
    else
        m_part = PUntilClose;
}

void HttpReplyParser::step()
{
    std::string line;
    // Each turn either moves to another part or state, or returns to wait for more bytes, so the
    // loop cannot spin without progress.
    while (m_state == HPReading) {
        switch (m_part) {
        case PHead:
            if (!readHead())
                return;
            break;
        case PSized:
        // Sized bodies and chunks share this code and m_remaining; only what follows the last byte
        // differs.
        case PChunkData: {
            const size_t take = std::min(m_remaining, m_pending.size());
            if (m_body.size() + take > c_maxBody) {
                fail();
                return;
            }
            m_body.append(m_pending, 0, take);
            m_pending.erase(0, take);
            m_remaining -= take;
            if (m_remaining > 0)
                return;
            if (m_part == PSized)
                m_state = HPDone;
            else
                m_part = PChunkEnd;
            break;
        }
        case PChunkSize: {
            if (!takeLine(line, c_maxChunkSizeLine))
                return;
            // An extension after ';' is dropped: "1a;x=y" leaves "1a", which is 26 bytes.
            const std::string digits = trimSpaces(line.substr(0, line.find(';')));
            size_t size = 0;
            for (char c : digits) {
                // The size is tested before each multiplication, so it never goes far past
                // c_maxBody and a long row of digits cannot overflow it.
                if (hexDigit(c) < 0 || size > c_maxBody) {
                    fail();
                    return;
                }
                size = size * 16 + size_t(hexDigit(c));
            }
            if (digits.empty() || m_body.size() + size > c_maxBody) {
                fail();
                return;
            }
            m_remaining = size;
            // A chunk of size zero ends the data; only trailer lines up to an empty one follow.
            m_part = size == 0 ? PTrailer : PChunkData;
            break;
        }
        case PChunkEnd:
            // Chunk data is followed by a bare line end. Two bytes are enough to see CR LF, and
            // anything else there means the chunk size was wrong.
            if (!takeLine(line, 2))
                return;
            if (!line.empty()) {
                fail();
                return;
            }
            m_part = PChunkSize;
            break;
        case PTrailer:
            if (!takeLine(line, c_maxHead))
                return;
            if (line.empty())
                m_state = HPDone;
            break;
        case PUntilClose:
            if (m_body.size() + m_pending.size() > c_maxBody) {
                fail();
                return;
            }
            m_body += m_pending;
            m_pending.clear();
            // This part never changes by itself, so it has to return; finish() turns it into
            // HPDone when the connection ends.
            return;
        }
    }
}

// The request.

std::unique_ptr<HttpRequest> HttpRequest::start(const std::string& url, Completion completion, void* param)
{
    HttpAddress address;
    if (completion == nullptr || !parseHttpAddress(url, address))
        return nullptr;
    return std::unique_ptr<HttpRequest>(new HttpRequest(address, completion, param));
}

HttpRequest::HttpRequest(const HttpAddress& address, Completion completion, void* param)
    : m_address(address), m_completion(completion), m_param(param), m_socket(c_invalidSocket), m_startedAt(kitTicks())
{
}

HttpRequest::~HttpRequest() { closeSocket(); }

void HttpRequest::closeSocket()
{
    if (m_socket != c_invalidSocket && socketLayer != nullptr)
        socketLayer->closeSocket(m_socket);
    m_socket = c_invalidSocket;
}

// Called for the first address and again after each redirection. On false no socket is left open,
// and think() ends the request without another try.
bool HttpRequest::connect()
{
    uint32_t ip = 0;
    if (socketLayer == nullptr || !resolveListingHost(m_address.host, ip))
        return false;
    m_socket = socketLayer->createSocket(platform::SocketType::Stream);
    if (m_socket == c_invalidSocket)
        return false;
    if (!socketLayer->connect(m_socket, SocketAddress{ip, m_address.port}, c_httpConnectTimeout)) {
        closeSocket();
        return false;
    }
    socketLayer->setNonBlocking(m_socket, true);
    const std::string host =
        m_address.port == 80 ? m_address.host : m_address.host + ":" + std::to_string(m_address.port);
    m_sending = "GET " + m_address.path + " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: " + c_userAgent +
                "\r\nConnection: close\r\n\r\n";
    // A fresh parser is needed after a redirection, because the old one is still in HPDone with
    // the previous status and location.
    m_parser = HttpReplyParser();
    m_lastProgress = kitTicks();
    return true;
}

bool HttpRequest::think()
{
    if (m_done)
        return true;
    if (m_socket == c_invalidSocket && !connect()) {
        complete(false, "no connection to " + server());
        return true;
    }
    exchange();
    // A server that drips its reply makes progress for ever: the whole exchange has a deadline too.
    const uint32_t now = kitTicks();
    const bool silent = now - m_lastProgress > c_timeout;
    if (!m_done && (silent || now - m_startedAt > c_deadline))
        complete(false, "no answer from " + server() + " in " + std::to_string((silent ? c_timeout : c_deadline) / 1000) +
                            " s");
    return m_done;
}

// Blocks the caller, sleeping between polls, until the completion has been called.
void HttpRequest::runToEnd()
{
    while (!think())
        kitSleep(c_httpPollSleep);
}

void HttpRequest::exchange()
{
    while (!m_sending.empty()) {
        std::vector<SocketHandle> readable, writable{m_socket};
        // A wait of 0 only asks whether the socket is ready, so think() does not stall here.
        // Unsent text stays in m_sending for the next call.
        if (socketLayer->waitOnSockets(readable, writable, 0) <= 0 || writable.empty())
            break;
        const int sent =
            socketLayer->send(m_socket, m_sending.data(), uint32_t(std::min(m_sending.size(), c_httpPiece)));
        // A server that hung up may still have answered: what it sent is read.
        if (sent < 0 && !socketLayer->wouldBlock())
            m_sending.clear();
        if (sent <= 0)
            break;
        m_sending.erase(0, size_t(sent));
    }
    char piece[c_httpPiece];
    for (size_t taken = 0; taken < c_maxReceivePerThink && m_parser.state() == HttpReplyParser::HPReading;
         taken += sizeof piece) {
        std::vector<SocketHandle> readable{m_socket}, writable;
        if (socketLayer->waitOnSockets(readable, writable, 0) <= 0 || readable.empty())
            break;
        const int got = socketLayer->receive(m_socket, piece, uint32_t(sizeof piece));
        // Having nothing to read yet is the only error that waits. An orderly close and any other
        // error both go to finish(), which leaves HPReading and so ends the loop.
        if (got < 0 && socketLayer->wouldBlock())
            break;
        m_lastProgress = kitTicks();
        if (got > 0)
            m_parser.feed(piece, size_t(got));
        else
            m_parser.finish();
    }
    if (m_parser.state() == HttpReplyParser::HPDone)
        handleReply();
    else if (m_parser.state() == HttpReplyParser::HPFailed)
        complete(false, "a malformed or oversized reply from " + server());
}

// A redirection goes to an http:// address (or a path on the same server),
// at most c_maxRedirections times; anything else ends the request.
void HttpRequest::handleReply()
{
    const int status = m_parser.status();
    if (status >= 200 && status < 300) {
        complete(true, "");
        return;
    }
    const std::string& location = m_parser.location();
    HttpAddress next = m_address;
    // The comma expression sets the new path and yields true, so a location such as "/new" keeps
    // the host and port copied from m_address. An empty location fails parseHttpAddress(). The
    // counter rises only for 3xx replies, and the sixth is refused.
    const bool redirected = status >= 300 && status < 400 && ++m_redirections <= c_maxRedirections &&
                            (location.compare(0, 1, "/") == 0 ? validPath(location) && (next.path = location, true)
                                                              : parseHttpAddress(location, next));
    if (!redirected) {
        complete(false, status >= 300 && status < 400 ? "a redirection from " + server() + " not followed"
                                                      : server() + " answered " + std::to_string(status));
        return;
    }
    // Closing the socket is what makes the next think() connect again, this time to the new
    // address.
    closeSocket();
    m_address = next;
}

std::string HttpRequest::server() const { return m_address.host + ":" + std::to_string(m_address.port); }

// m_done is set and the socket closed before the completion runs. The completion must not destroy
// the request, since think() still reads m_done afterwards, and the body it receives is a
// reference into the parser, to be copied if it is needed longer.
void HttpRequest::complete(bool success, const std::string& failure)
{
    m_done = true;
    closeSocket();
    static const std::string c_noBody;
    m_completion(success, success ? m_parser.body() : c_noBody, failure, m_param);
}

} // namespace tovi::matchmaking
