// The field sizes of the game events, the chat message the string manager
// cuts into fragments, and the text helpers of the event types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovi::tw {

// The fixed-width fields of a few types.
constexpr uint32_t c_playerNameBytes = 32;   // GECreatePlayer: 31 characters and a NUL
constexpr uint32_t c_setPlayerNameChars = 32;
constexpr uint32_t c_levelTextBytes = 64;    // GESetLevel, GESessionId
constexpr uint32_t c_mapNameChars = 63;      // GEMap
constexpr uint32_t c_mapModChars = 31;
constexpr uint32_t c_serverInfoChars = 15;   // GEServerInfoEvent
constexpr uint32_t c_serverNameChars = 31;   // GEServerInfoEvent2
constexpr uint32_t c_welcomeLineChars = 63;
constexpr uint32_t c_checkSumPathChars = 63; // GECheckSumEvent
constexpr uint32_t c_checkSumNameChars = 31;
constexpr uint32_t c_reconnectPasswordBytes = 5;
constexpr uint32_t c_gameStatusModChars = 31;
constexpr uint32_t c_statsEntries = 10;
constexpr uint32_t c_chatFragmentBytes = 15;
constexpr uint32_t c_chatMessageChars = 63;
constexpr uint32_t c_remotePasswordBytes = 9;
constexpr uint32_t c_remoteCommandBytes = 64;
// The round state that announces a server restart.
constexpr uint8_t c_gameStatusRestart = 5;

// A chat message on its way out, cut into fragments by the string manager.
struct ChatMessage {
    int32_t toAll = 0;
    char text[c_chatMessageChars + 1] = {};
    int32_t length = 0;
    int32_t senderId = -1;
    bool fromServer = false;
    bool broadcast = false;
    int32_t sent = 0; // text bytes already handed out
};

// A remote command line as logs show it: the arguments of a command that
// takes credentials as "****", so a password sent to change a password
// never reaches a log.
std::string shownRemoteCommand(const std::string& line);

// Copies text into a field of fieldBytes, cut to maxChars characters and
// NUL-filled; the number of characters kept.
uint32_t copyEventText(char* field, size_t fieldBytes, const std::string& text, size_t maxChars);

// A requested player name as UTF-8 text that shows what it says: each
// ill-formed byte sequence (the longest prefix of a character that cannot
// go on) becomes U+FFFD; control characters, '"', '\\', and format
// characters that reorder or hide text (direction overrides and isolates,
// zero-width marks and joiners, the byte-order mark, tags, line and
// paragraph separators) are dropped.
std::string cleanNameCharacters(const std::string& name);
// A peer's chat text cleaned as a name is, but for '"' and '\\', which a
// line of chat may say.
std::string cleanChatCharacters(const std::string& text);
// The text's first maxBytes bytes, fewer where that would split a UTF-8
// character.
std::string cutAtCharacter(const std::string& text, size_t maxBytes);

// A player name's first maxChars bytes, fewer where that would split a UTF-8
// character; a longer name is cut with a Warning (from source and line) that
// names both forms.
std::string cutPlayerNameTo(const std::string& name, size_t maxChars, const char* source, int line);

} // namespace tovi::tw
