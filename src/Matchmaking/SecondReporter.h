/*
 * The second listing service's reporter. It binds the query port (the game
 * port + 123, or the next free one), answers ping ('p'), status ('s') and
 * verification ('v') requests and sends heartbeats to the service's masters
 * (ListingSecondMaster, ListingSecondMaster2 or ListingSecondFallback of
 * ListingSettings.h, UDP 27900) at 0, 15, 45, 105 s and then at growing
 * intervals up to 32 minutes. A status reply is composed through three
 * hooks, which call the append operations:
 *
 *     second_set_hooks({&addInfo, &addRules, &addPlayers});
 *     if (second_start(14567, true, "127.0.0.1")) ... second_poll();   // every frame
 *     second_stop();
 *
 * Status reply: "EYE1", then length-prefixed strings (a byte of the length
 * plus 1, at most 254 characters): the game name, the game port, host name,
 * game type, map, version, passworded, players, maximum players; the rules
 * as key and value strings; a byte 1; per player a flags byte (bit 0 name,
 * 1 team, 2 skin, 3 score, 4 ping, 5 time) and the fields present. Replies
 * of 1364 bytes or more go out in parts "EYE<n>" + 1356 bytes + a 4-byte
 * reply id. Answers pass the shared AnswerLimiter.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tovi::matchmaking {

struct SecondReplyHooks {
    void (*serverInfo)() = nullptr;
    void (*rules)() = nullptr;
    void (*players)() = nullptr;
};

constexpr int c_secondQueryPortOffset = 123;
constexpr const char* c_secondGameName = "halvo";

void second_set_hooks(const SecondReplyHooks& hooks);
// bindAddress null or not a dotted address: every address.
bool second_start(int gamePort, bool registerWithMasters, const char* bindAddress);
void second_stop();
// False ("not initialized") before a successful start.
bool second_poll();
// "socket failed", "bind failed" or "not initialized".
const std::string& second_last_error();
// The port bound, 0 when not running.
int second_query_port();

// Appends to the status reply being composed; an item that does not fit is left out.
void second_add_serverinfo(const std::string& hostName, const std::string& gameType, const std::string& mapName,
                        const std::string& version, bool passworded, int players, int maxPlayers);
void second_add_rule(const std::string& key, const std::string& value);
// A null field is absent.
void second_add_player(const char* name, const char* team, const char* skin, const char* score, const char* ping,
                    const char* time);

// The 4-byte verification answer to the 8 bytes after a 'v'.
uint32_t second_verify_answer(const uint8_t request[8]);

} // namespace tovi::matchmaking
