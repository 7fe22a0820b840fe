/*
 * The chat client's connection: a TCP socket that moves lines, polled and
 * never waiting except for its connect. Lines go into a send buffer and
 * leave on pump(); what the server sends is read on pump() and taken out one
 * line at a time as a parsed ChatServerMessage:
 *
 *     ChatSocket socket;
 *     if (socket.connect("127.0.0.1", 6667)) {
 *         socket.queueLine("NICK Ann");
 *         socket.pump();                                  // once a frame
 *         ChatServerMessage message;
 *         while (socket.nextMessage(message)) ...
 *     }
 *
 * Bounds: a pump reads at most c_maxReceivePerPump bytes; a line of the
 * server's longer than c_maxLineLength closes the connection (lineTooLong());
 * our own lines are refused when longer than that or when they hold a line
 * end, so no text of a caller's can become a second command.
 */
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/PlatformSocket.h"

namespace tovi::matchmaking {

// One line of the server's, taken apart. Absent parts are absent, not empty.
struct ChatServerMessage {
    std::string raw; // without its line end
    std::optional<std::string> prefix;
    std::optional<std::string> nick; // of the prefix, up to '!' (or '@')
    std::optional<std::string> user; // between '!' and '@'
    std::optional<std::string> host; // after '@'
    std::string command;
    // Everything after the command, leading spaces skipped (what PING carries).
    std::string afterCommand;
    std::vector<std::string> params;
};

// ":prefix COMMAND middle middle :trailing" into its parts.
void parseChatLine(std::string_view line, ChatServerMessage& message);

class ChatSocket {
public:
    enum State { CSNotConnected = 0, CSConnected = 1, CSClosed = 2 };

    static constexpr size_t c_maxLineLength = 4096;
    static constexpr size_t c_receivePiece = 4096;
    static constexpr size_t c_sendPiece = 1024;
    static constexpr size_t c_maxReceivePerPump = 16 * c_receivePiece;
    // Lines the server does not take wait here; beyond this they are dropped.
    static constexpr size_t c_maxSendBuffer = 256 * 1024;

    ChatSocket();
    ~ChatSocket();
    ChatSocket(const ChatSocket&) = delete;
    ChatSocket& operator=(const ChatSocket&) = delete;

    // A dotted address or the first address of the host name; waits for the
    // connection. False on any failure (nothing stays open).
    bool connect(const std::string& server, int port);
    void close();
    // Appends the line and CR LF. Nothing (and true) once closed; false for a
    // line over c_maxLineLength, holding CR, LF or NUL, or a full buffer.
    bool queueLine(const std::string& line);
    // Sends what waits, then reads what arrived (nothing once closed).
    void pump();
    // The next complete line; false when none is complete yet.
    bool nextMessage(ChatServerMessage& message);

    State state() const { return m_state; }
    const std::string& server() const { return m_server; }
    // Whether the server sent a line too long to hold (and was cut off).
    bool lineTooLong() const { return m_lineTooLong; }

private:
    void send();
    void receive();
    void closeOverlong();

    platform::SocketHandle m_handle;
    State m_state = CSNotConnected;
    std::string m_server;
    std::string m_received;
    std::string m_sending;
    bool m_lineTooLong = false;
};

} // namespace tovi::matchmaking
