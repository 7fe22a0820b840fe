/*
 * ProtocolResult: what every operation of the game transport returns. The
 * same numbers are the reasons of denied and disconnect packets and the
 * result entries of a connection's receive queue (a new connection, a
 * time-out, a disconnect). The printer writes a value's name:
 *
 *     DebugMessage(DTError, path, __LINE__) << "Error buffering packet. Reason " << result;
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tovi::kov2::io {

enum ProtocolResult : int32_t {
    PROk = 0,
    PRNewConnection = 1,
    PRServerIsFull = 2,
    PRConnectFailed = 4,
    PRInvalidParam = 5,
    PRSocketFailed = 6,
    PRAllocFailed = 7,
    PRNoPacket = 8,
    PRFailed = 9,
    PRTimeOut = 10,
    PRIgnored = 11,
    PRSystem = 12,
    PRDisconnect = 13,
    PRRecvBufferOverflow = 14,
    PRSendBufferOverflow = 15,
    PRPacketTooBig = 16,
    PRInvalidPassword = 17,
    PRConnecting = 18,
    // Reasons only: they travel in denied and disconnect packets and print as "Unknown".
    PRKicked = 21,
    PRBanned = 22,
    PROldVersion = 23,
    PRNewVersion = 24,
    PRInvalidReservedPassword = 30,
};

// The name of a named value, "Unknown" for any other.
const char* protocolResultName(int32_t result);
std::ostream& operator<<(std::ostream& out, ProtocolResult result);

// The warning a client logs for a denial with this reason.
const char* connectDeniedText(int32_t reason);

} // namespace tovi::kov2::io
