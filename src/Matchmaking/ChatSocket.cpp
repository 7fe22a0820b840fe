/*
 * Moves chat lines over a TCP socket and takes the server's lines apart. queueLine() only fills
 * the send buffer; pump() sends from it and appends what arrived to the receive buffer, from which
 * nextMessage() cuts and parses one line per call. The two buffers and the state are shared by all
 * of these. When the server ends the connection, lines already received can still be taken out,
 * whereas close() discards them.
 */
#include "Matchmaking/ChatSocket.h"

#include "Engine/Core/DebugMessage.h"
#include "Matchmaking/ListingSettings.h"
#include "Matchmaking/ListingSockets.h"

namespace tovi::matchmaking {

using kov2::DebugMessage;
using kov2::DTWarning;

namespace {

constexpr const char* c_chatSocketSource = "Matchmaking\\ChatSocket";
constexpr int c_connectTimeout = 10000;
constexpr size_t c_bufferStep = 8192;
constexpr size_t c_maxServerText = 255;

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

size_t skipSpaces(std::string_view text, size_t at)
{
    while (at < text.size() && text[at] == ' ')
        ++at;
    return at;
}

// "Ann!ann@host" has '!' at 3 and '@' at 7, giving nick "Ann", user "ann" and host "host". A
// missing mark is npos, the largest size, so min picks the mark that exists, or the whole prefix
// when there is neither.
void splitPrefix(const std::string& prefix, ChatServerMessage& message)
{
    const size_t bang = prefix.find('!');
    const size_t at = prefix.find('@', bang == std::string::npos ? 0 : bang);
    message.nick = prefix.substr(0, std::min(bang, at));
    if (bang != std::string::npos)
        message.user = prefix.substr(bang + 1, at == std::string::npos ? std::string::npos : at - bang - 1);
    if (at != std::string::npos)
        message.host = prefix.substr(at + 1);
}

// Middle parameters are split on spaces (runs of them count as one).
void splitWords(std::string_view text, std::vector<std::string>& words)
{
    size_t at = 0;
    for (;;) {
        at = skipSpaces(text, at);
        if (at >= text.size())
            return;
        const size_t end = std::min(text.find(' ', at), text.size());
        words.emplace_back(text.substr(at, end - at));
        at = end;
    }
}

} // namespace

void parseChatLine(std::string_view line, ChatServerMessage& message)
{
    // Starting from an empty message keeps the prefix or parameters of an earlier line from
    // showing up in this one.
    message = ChatServerMessage();
    message.raw = std::string(line);
    size_t at = 0;
    if (!line.empty() && line[0] == ':') {
        const size_t end = std::min(line.find(' '), line.size());
        message.prefix = std::string(line.substr(1, end - 1));
        splitPrefix(*message.prefix, message);
        at = end;
    }
    at = skipSpaces(line, at);
    const size_t commandEnd = std::min(line.find(' ', at), line.size());
    message.command = std::string(line.substr(at, commandEnd - at));
    at = skipSpaces(line, commandEnd);
    const std::string_view rest = line.substr(at);
    message.afterCommand = std::string(rest);
    // A trailing parameter right after the command has no space left before its colon, so the
    // search for " :" below would miss it. "PING :abc" ends here with the single parameter "abc",
    // while afterCommand keeps ":abc".
    if (!rest.empty() && rest[0] == ':') {
        message.params.emplace_back(rest.substr(1));
        return;
    }
    // The first " :" ends the middle parameters, and the rest is one parameter, spaces included:
    // "#halvo :hi there" gives "#halvo" and "hi there".
    const size_t trailing = rest.find(" :");
    splitWords(rest.substr(0, trailing), message.params);
    if (trailing != std::string_view::npos)
        message.params.emplace_back(rest.substr(trailing + 2));
}

ChatSocket::ChatSocket() : m_handle(c_invalidSocket)
{
    m_received.reserve(c_bufferStep);
    m_sending.reserve(c_bufferStep);
}

ChatSocket::~ChatSocket() { close(); }

bool ChatSocket::connect(const std::string& server, int port)
{
    m_server = server.substr(0, c_maxServerText);
    uint32_t address = 0;
    if (socketLayer == nullptr || port < 1 || port > 65535 || !resolveListingHost(server, address))
        return false;
    m_handle = socketLayer->createSocket(platform::SocketType::Stream);
    if (m_handle == c_invalidSocket)
        return false;
    socketLayer->setKeepAlive(m_handle, true);
    if (!socketLayer->connect(m_handle, SocketAddress{address, uint16_t(port)}, c_connectTimeout)) {
        socketLayer->closeSocket(m_handle);
        m_handle = c_invalidSocket;
        return false;
    }
    // Only now, so that the connect above can wait up to its time-out while later sends and
    // receives return at once.
    socketLayer->setNonBlocking(m_handle, true);
    m_state = CSConnected;
    return true;
}

void ChatSocket::close()
{
    if (m_handle != c_invalidSocket && socketLayer != nullptr)
        socketLayer->closeSocket(m_handle);
    m_handle = c_invalidSocket;
    // A socket that never connected stays CSNotConnected.
    if (m_state == CSConnected)
        m_state = CSClosed;
    m_received.clear();
    m_received.shrink_to_fit();
    m_sending.clear();
    m_sending.shrink_to_fit();
}

bool ChatSocket::queueLine(const std::string& line)
{
    if (m_state == CSClosed)
        return true;
    // The explicit length of 3 brings the NUL into the set; as a plain C string the set would end
    // before it.
    if (line.size() > c_maxLineLength || line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        DebugMessage(DTWarning, c_chatSocketSource, __LINE__) << "Chat line refused: too long or holding a line end";
        return false;
    }
    // The 2 is for CR LF. A line goes in whole or not at all, so the server never gets a piece of
    // one because the buffer was full.
    if (m_sending.size() + line.size() + 2 > c_maxSendBuffer) {
        DebugMessage(DTWarning, c_chatSocketSource, __LINE__) << "Chat line dropped: the server takes nothing";
        return false;
    }
    m_sending += line;
    m_sending += "\r\n";
    return true;
}

void ChatSocket::pump()
{
    if (m_state != CSConnected)
        return;
    send();
    receive();
}

void ChatSocket::send()
{
    while (!m_sending.empty()) {
        std::vector<SocketHandle> readable, writable{m_handle};
        if (socketLayer->waitOnSockets(readable, writable, 0) <= 0 || writable.empty())
            return;
        const int sent =
            socketLayer->send(m_handle, m_sending.data(), uint32_t(std::min(m_sending.size(), c_sendPiece)));
        if (sent <= 0)
            return;
        // The socket may take less than offered, so just the bytes it took are erased and the rest
        // keeps its order.
        m_sending.erase(0, size_t(sent));
    }
}

void ChatSocket::receive()
{
    char piece[c_receivePiece];
    // Each round counts as a full piece however little arrived, which limits a pump to 16 receives
    // and keeps a busy server from holding the frame.
    for (size_t taken = 0; taken < c_maxReceivePerPump; taken += c_receivePiece) {
        std::vector<SocketHandle> readable{m_handle}, writable;
        if (socketLayer->waitOnSockets(readable, writable, 0) <= 0 || readable.empty())
            return;
        const int got = socketLayer->receive(m_handle, piece, uint32_t(sizeof piece));
        if (got < 0 && socketLayer->wouldBlock())
            return;
        // Zero means the server closed the connection; a negative result that is not "would block"
        // is a failure. Both end it.
        if (got <= 0) {
            // What came before the end is still read; only the socket goes.
            socketLayer->closeSocket(m_handle);
            m_handle = c_invalidSocket;
            m_state = CSClosed;
            return;
        }
        m_received.append(piece, size_t(got));
    }
}

void ChatSocket::closeOverlong()
{
    DebugMessage(DTWarning, c_chatSocketSource, __LINE__)
        << "The chat server sent a line over " << c_maxLineLength << " bytes; connection closed";
    m_lineTooLong = true;
    close();
}

bool ChatSocket::nextMessage(ChatServerMessage& message)
{
    size_t start = 0;
    while (start < m_received.size() && isLineEnd(m_received[start]))
        ++start;
    const size_t end = m_received.find_first_of("\r\n", start);
    const size_t length = (end == std::string::npos ? m_received.size() : end) - start;
    // This also covers a line whose end has not arrived, so a server that never ends its line
    // cannot grow the buffer without limit. Exactly 4096 bytes still pass.
    if (length > c_maxLineLength) {
        closeOverlong();
        return false;
    }
    if (end == std::string::npos) {
        m_received.erase(0, start);
        return false;
    }
    std::string_view line(m_received.data() + start, length);
    while (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);
    // The view points into m_received, so parsing has to finish before the erase below. The line
    // end stays behind and is skipped by the next call: "PING a\r\nPI" leaves "\r\nPI", from which
    // that call keeps "PI" until more arrives.
    parseChatLine(line, message);
    m_received.erase(0, end);
    return true;
}

} // namespace tovi::matchmaking
