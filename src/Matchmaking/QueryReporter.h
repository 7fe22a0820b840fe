/*
 * The query reporter: the server side of the online listing service. A
 * hosted game binds a UDP query port, answers queries ("\status\",
 * "\basic\", "\echo\...", "\secure\<challenge>" ...) with its values as
 * backslash-separated key/value text, and sends heartbeats to the master
 * (ListingMaster of ListingSettings.h, UDP 27900; none when unset). The
 * values come from four reply callbacks, each called again and again with
 * an emptied 1400-byte buffer until it writes an empty text. One reporter
 * per process, polled by its host service; nothing blocks:
 *
 *     if (qr_init("127.0.0.1", 22000, "tidehalvo", key, basic, info, rules, players, host) == 0)
 *         ...  qr_poll_queries();   // every frame (qr_poll also sends heartbeats)
 *     qr_exiting();
 *     qr_close();
 *
 * Answers are bounded: a load weight (10 a query, 150 a second off) turns
 * every query into "\f\" above 2500 (a datagram asking no key gets nothing),
 * and the shared AnswerLimiter, which every answer passes, keeps silent
 * beyond its rates. Replies go out in datagrams of at most 1349
 * characters before their "\queryid\<query>.<packet>" ending, split at key
 * boundaries.
 */
#pragma once

#include <cstdint>

namespace tovi::matchmaking {

// Writes a zero-terminated text of at most size - 1 characters into buffer.
using QueryReplyCallback = void (*)(char* buffer, int size, void* userData);

enum QueryReporterResult : int {
    QROk = 0,
    QRNoSocket = 1,
    QRNoPort = 2,
};

constexpr int c_queryPortAttempts = 100;
constexpr int c_queryReplyBuffer = 1400;
constexpr int c_queryPacketLimit = 1349;

// bindAddress null or empty: every address; a dotted address or a host name
// binds that address (the loopback address stays loopback). Ports from
// basePort up, at most 100; basePort 0 lets the system choose.
int qr_init(const char* bindAddress, int basePort, const char* gameName, const char* secretKey,
            QueryReplyCallback basic, QueryReplyCallback info, QueryReplyCallback rules,
            QueryReplyCallback players, void* userData);
void qr_poll();
void qr_poll_queries();
void qr_state_changed();
void qr_exiting();
void qr_close();

// The port the reporter is bound to, 0 when it is not running.
int qr_query_port();
// The reporter's counters, for tests and statistics.
struct QueryReporterStatus {
    int queryCounter = 0;
    uint32_t weight = 0;
    int fastHeartbeats = 0;
    uint32_t lastHeartbeat = 0;
};
QueryReporterStatus qr_status();

} // namespace tovi::matchmaking
