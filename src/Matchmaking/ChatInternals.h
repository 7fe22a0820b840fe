// The chat client's records behind ChatClient.h: channels with their users,
// pending requests, queued callbacks, and the small text helpers the
// client's files share. Only the chat client's own files include this.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Matchmaking/ChatClient.h"

namespace tovi::matchmaking {

using OptText = std::optional<std::string>;

// Users of a channel, and the channels of a client, are found by name in
// tables of 127 buckets (hash: the sum of the lower-cased characters).
constexpr int c_chatBuckets = 127;
// Lists a server fills (names, channels, bans, a channel's users) end here.
constexpr size_t c_maxChatListEntries = 10000;
// Callbacks waiting for delivery; more are dropped.
constexpr int c_maxQueuedCallbacks = 4096;
constexpr size_t c_maxUserField = 23;
constexpr size_t c_maxTopic = 127;
constexpr size_t c_maxPassword = 255;

bool sameText(const std::string& a, const std::string& b);
bool sameText(const OptText& a, const OptText& b);
// The text cut to at most max bytes, never inside a UTF-8 sequence.
std::string cutText(const std::string& text, size_t max);
const char* textOrNull(const OptText& text);
OptText optText(const char* text);

// Pointers into texts, for a callback's arrays (valid while the texts live).
std::vector<const char*> textPointers(const std::vector<std::string>& texts);

// The client's channel table (of ChatChannel*, which it owns).
KitHashTable* makeChatChannelTable();

struct ChatChannelUser {
    std::string nick;
    std::string user;
    std::string address;
    bool hasInfo = false;
    int mode = 0;
};

struct ChatChannel {
    ChatChannel();
    ~ChatChannel();
    ChatChannel(const ChatChannel&) = delete;
    ChatChannel& operator=(const ChatChannel&) = delete;

    ChatChannelUser* findUser(const std::string& nick) const;
    // False when the table is full or the nick too long.
    bool addUser(const std::string& nick, int mode, const OptText& user, const OptText& host);
    void removeUser(const std::string& nick);
    void renameUser(const std::string& oldNick, const std::string& newNick);
    void clearUsers();
    std::vector<ChatChannelUser*> users() const;
    int userCount() const;

    std::string name;
    ChatChannelCallbacks callbacks;
    KitHashTable* userTable;
    ChatChannelMode mode;
    bool modeKnown = false;
    std::string password;
    bool joined = false;
    std::string topic;
};

enum ChatRequestKind : int {
    CRKChannelList,
    CRKJoin,
    CRKTopic,
    CRKUserList,
    CRKUserInfo,
    CRKMode,
    CRKUserMode,
    CRKBan,
    CRKBanList,
    CRKNickChange,
    CRKBasicInfo,
    CRKChannelBasicInfo,
    CRKGlobalKeys,
    CRKUserKeys,
    CRKChannelKeys,
    CRKNewUserList,
};

using ChatAnyFn = void (*)();

template <class Fn>
ChatAnyFn anyFn(Fn function)
{
    return reinterpret_cast<ChatAnyFn>(function);
}

template <class Fn>
Fn typedFn(ChatAnyFn function)
{
    return reinterpret_cast<Fn>(function);
}

struct ChatRequest {
    int kind = 0;
    uint32_t expiry = 0;
    OptText name;
    OptText name2;
    ChatAnyFn callback = nullptr;
    ChatAnyFn callback2 = nullptr;
    void* param = nullptr;
    int operationId = 0;

    // What the replies fill, by kind: names of channels, users or bans (or
    // the keys' values), topics, counts or modes.
    std::vector<std::string> texts;
    std::vector<std::string> texts2;
    std::vector<int> numbers;
    // Join.
    ChatChannelCallbacks channelCallbacks;
    std::string password;
    // User info.
    std::string user;
    std::string realName;
    std::string address;
    bool stored = false;
    // Ban: the channel the ban goes to.
    std::string channel;
    // Keys: those asked, whether a channel (or every user) was asked, and
    // whether "b_*" was.
    std::vector<std::string> keys;
    bool wide = false;
    bool broadcastKeys = false;
};

// One callback waiting for delivery, its parameters copied into the call.
struct ChatQueuedCallback {
    std::function<void(ChatClient*)> call;
    int operationId = 0;
    OptText boundChannel;
    // An enter-channel result marks its channel joined when delivered.
    OptText enteredChannel;
    uint64_t sequence = 0;
};

class ChatCallbackQueue {
public:
    ChatCallbackQueue();
    ~ChatCallbackQueue();
    ChatCallbackQueue(const ChatCallbackQueue&) = delete;
    ChatCallbackQueue& operator=(const ChatCallbackQueue&) = delete;

    void add(std::function<void(ChatClient*)> call, int operationId, OptText boundChannel,
             OptText enteredChannel = std::nullopt);
    bool hasOperation(int operationId) const;
    // Delivers in queue order what was queued before the call (see ChatRequests.cpp).
    void deliver(ChatClient& client, int operationId);
    void clear();
    int count() const;

private:
    KitArray* m_entries;
    uint64_t m_nextSequence = 0;
    bool m_warnedFull = false;
};

} // namespace tovi::matchmaking
