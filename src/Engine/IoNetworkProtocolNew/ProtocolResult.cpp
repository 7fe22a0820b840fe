/*
 * Turns result numbers into fixed texts: one switch gives the enumerator's name for logs, the
 * other the sentence for a refused connection. Both take a plain int32_t, so a number without an
 * enumerator is accepted and falls to the default text. The returned strings are literals, so
 * callers may keep the pointers and must not free them.
 */
#include "Engine/IoNetworkProtocolNew/ProtocolResult.h"

namespace tovi::kov2::io {

const char* protocolResultName(int32_t result)
{
    switch (result) {
    case PROk: return "PROk";
    case PRNewConnection: return "PRNewConnection";
    case PRServerIsFull: return "PRServerIsFull";
    case PRConnectFailed: return "PRConnectFailed";
    case PRInvalidParam: return "PRInvalidParam";
    case PRSocketFailed: return "PRSocketFailed";
    case PRAllocFailed: return "PRAllocFailed";
    case PRNoPacket: return "PRNoPacket";
    case PRFailed: return "PRFailed";
    case PRTimeOut: return "PRTimeOut";
    case PRIgnored: return "PRIgnored";
    case PRSystem: return "PRSystem";
    case PRDisconnect: return "PRDisconnect";
    case PRRecvBufferOverflow: return "PRRecvBufferOverflow";
    case PRSendBufferOverflow: return "PRSendBufferOverflow";
    case PRPacketTooBig: return "PRPacketTooBig";
    case PRInvalidPassword: return "PRInvalidPassword";
    case PRConnecting: return "PRConnecting";
    case PRInvalidReservedPassword: return "PRInvalidReservedPassword";
    default: return "Unknown";
    }
}

// Chosen for values typed as ProtocolResult; the same number held in an int32_t prints as digits.
std::ostream& operator<<(std::ostream& out, ProtocolResult result) { return out << protocolResultName(result); }

const char* connectDeniedText(int32_t reason)
{
    switch (reason) {
    case PRServerIsFull: return "Connection Denied, Server is full";
    case PRInvalidPassword: return "Connection Denied, invalid Password";
    case PRKicked: return "Connection Denied, Kicked from Server";
    case PRBanned: return "Connection Denied, Banned from Server";
    case PROldVersion: return "Connection Denied, Old Version";
    case PRNewVersion: return "Connection Denied, New Version";
    case PRInvalidReservedPassword: return "Connection Denied, invalid reserved password";
    // Results that are no reason for a denial, such as PRTimeOut, end here too.
    default: return "Connection Denied. Unknown Reason";
    }
}

} // namespace tovi::kov2::io
