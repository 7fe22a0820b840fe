/*
 * ChatClient: the client of the listing service's chat server, a line
 * protocol in the manner of RFC 1459 with the service's own commands (UTM,
 * ATM, SETGROUP, the key commands, USRIP, quiet mode) and replies 700 to 704.
 * It is polled: nothing happens between calls of think(), and every result
 * reaches the caller through a callback, from the operation itself where
 * said, else from a later think(). Operations that need a connection do
 * nothing (and return 0, false or -1) until the server's welcome arrived:
 *
 *     ChatGlobalCallbacks global{};                      // raw, disconnected, ...
 *     ChatClient* chat = ChatClient::connect("127.0.0.1", 6667, "Ann", nullptr, "Ann A.", global,
 *                                            &onNickError, nullptr, &onConnected, this, false);
 *     ...                                                // onConnected(chat, 1, this)
 *     chat->enterChannel("#halvo", nullptr, channelCallbacks, &onEntered, this, false);
 *     chat->think();                                     // once a frame
 *     ChatClient::disconnect(chat);                      // sends QUIT, frees the client
 *
 * A set blocking flag makes an operation poll (think and a 10 ms sleep) until
 * its results have been delivered. Texts and arrays given to a callback are
 * the client's and valid only during the call. A callback may disconnect the
 * client; nothing is called after that, and the client is freed once the
 * outermost call into it returns.
 *
 * The server's lines are bounded (ChatSocket.h), so are the lists and tables
 * it fills and the callbacks waiting in the queue.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Matchmaking/ChatSocket.h"

namespace tovi::matchmaking {

class ChatClient;
struct KitArray;
struct KitHashTable;

enum ChatMessageType : int { CMTNormal = 0, CMTAction = 1, CMTNotice = 2, CMTUtm = 3, CMTAtm = 4 };
enum ChatUserMode : int { CUMVoice = 1, CUMOperator = 2 };
enum ChatEnterResult : int {
    CERJoined = 0,
    CERNoSuchChannel = 1,   // 403
    CERChannelFull = 2,     // 471
    CERInviteOnly = 3,      // 473
    CERBanned = 4,          // 474
    CERBadPassword = 5,     // 475
    CERTooManyChannels = 6, // 405
    CERTimedOut = 7,
    CERBadChannelMask = 8, // 476
};
enum ChatPartReason : int { CPRLeft = 0, CPRQuit = 1, CPRKicked = 2, CPRKilled = 3 };
enum ChatNickErrorType : int { CNENickInUse = 0, CNEInvalidNick = 1 };

struct ChatChannelMode {
    int inviteOnly = 0;
    int privateChannel = 0;
    int secret = 0;
    int moderated = 0;
    int noExternalMessages = 0;
    int onlyOpsChangeTopic = 0;
    int limit = 0; // 0: none
};

// Lists: count, then arrays of that many entries.
using ChatTexts = const char* const*;

using ChatRawFn = void (*)(ChatClient*, const char* line, void* param);
using ChatDisconnectedFn = void (*)(ChatClient*, const char* reason, void* param);
using ChatPrivateMessageFn = void (*)(ChatClient*, const char* user, const char* message, int type, void* param);
using ChatInvitedFn = void (*)(ChatClient*, const char* channel, const char* user, void* param);

using ChatConnectFn = void (*)(ChatClient*, int success, void* param);
using ChatNickErrorFn = void (*)(ChatClient*, int type, const char* nick, void* param);
// address: IPv4 in network order; user: 128 characters to fill.
using ChatFillInUserFn = void (*)(ChatClient*, uint32_t address, char* user, void* param);

using ChatChannelMessageFn = void (*)(ChatClient*, const char* channel, const char* user, const char* message, int type,
                                      void* param);
using ChatKickedFn = void (*)(ChatClient*, const char* channel, const char* user, const char* reason, void* param);
using ChatUserJoinedFn = void (*)(ChatClient*, const char* channel, const char* user, int mode, void* param);
using ChatUserPartedFn = void (*)(ChatClient*, const char* channel, const char* user, int why, const char* reason,
                                  const char* kicker, void* param);
using ChatUserChangedNickFn = void (*)(ChatClient*, const char* channel, const char* oldNick, const char* newNick,
                                       void* param);
using ChatTopicChangedFn = void (*)(ChatClient*, const char* channel, const char* topic, void* param);
using ChatChannelModeChangedFn = void (*)(ChatClient*, const char* channel, const ChatChannelMode* mode, void* param);
using ChatUserModeChangedFn = void (*)(ChatClient*, const char* channel, const char* user, int mode, void* param);
using ChatUserListUpdatedFn = void (*)(ChatClient*, const char* channel, void* param);
using ChatNewUserListFn = void (*)(ChatClient*, const char* channel, int count, ChatTexts nicks, const int* modes,
                                   void* param);
using ChatBroadcastKeyChangedFn = void (*)(ChatClient*, const char* channel, const char* user, const char* key,
                                           const char* value, void* param);

using ChatEnumChannelsEachFn = void (*)(ChatClient*, int success, int index, const char* channel, const char* topic,
                                        int numUsers, void* param);
using ChatEnumChannelsAllFn = void (*)(ChatClient*, int success, int count, ChatTexts channels, ChatTexts topics,
                                       const int* numUsers, void* param);
using ChatEnterChannelFn = void (*)(ChatClient*, int success, int result, const char* channel, void* param);
using ChatGetChannelTopicFn = void (*)(ChatClient*, int success, const char* channel, const char* topic, void* param);
using ChatGetChannelModeFn = void (*)(ChatClient*, int success, const char* channel, const ChatChannelMode* mode,
                                      void* param);
using ChatGetChannelPasswordFn = void (*)(ChatClient*, int success, const char* channel, int enabled,
                                          const char* password, void* param);
using ChatEnumUsersFn = void (*)(ChatClient*, int success, const char* channel, int count, ChatTexts nicks,
                                 const int* modes, void* param);
using ChatGetUserInfoFn = void (*)(ChatClient*, int success, const char* nick, const char* user, const char* name,
                                   const char* address, int numChannels, ChatTexts channels, void* param);
using ChatGetBasicUserInfoFn = void (*)(ChatClient*, int success, const char* nick, const char* user,
                                        const char* address, void* param);
// Once per user; a last call with the nick absent ends the list.
using ChatGetChannelBasicUserInfoFn = void (*)(ChatClient*, int success, const char* channel, const char* nick,
                                               const char* user, const char* address, void* param);
using ChatGetUserModeFn = void (*)(ChatClient*, int success, const char* channel, const char* user, int mode,
                                   void* param);
using ChatEnumChannelBansFn = void (*)(ChatClient*, int success, const char* channel, int count, ChatTexts bans,
                                       void* param);
using ChatChangeNickFn = void (*)(ChatClient*, int success, const char* oldNick, const char* newNick, void* param);
using ChatGetGlobalKeysFn = void (*)(ChatClient*, int success, const char* user, int count, ChatTexts keys,
                                     ChatTexts values, void* param);
using ChatGetChannelKeysFn = void (*)(ChatClient*, int success, const char* channel, const char* user, int count,
                                      ChatTexts keys, ChatTexts values, void* param);
using ChatEnumJoinedChannelsFn = void (*)(ChatClient*, int index, const char* channel, void* param);

struct ChatGlobalCallbacks {
    ChatRawFn raw = nullptr;
    ChatDisconnectedFn disconnected = nullptr;
    ChatPrivateMessageFn privateMessage = nullptr;
    ChatInvitedFn invited = nullptr;
    void* param = nullptr;
};

struct ChatChannelCallbacks {
    ChatChannelMessageFn channelMessage = nullptr;
    ChatKickedFn kicked = nullptr;
    ChatUserJoinedFn userJoined = nullptr;
    ChatUserPartedFn userParted = nullptr;
    ChatUserChangedNickFn userChangedNick = nullptr;
    ChatTopicChangedFn topicChanged = nullptr;
    ChatChannelModeChangedFn channelModeChanged = nullptr;
    ChatUserModeChangedFn userModeChanged = nullptr;
    ChatUserListUpdatedFn userListUpdated = nullptr;
    ChatNewUserListFn newUserList = nullptr;
    ChatBroadcastKeyChangedFn broadcastKeyChanged = nullptr;
    void* param = nullptr;
};

struct ChatChannel;
struct ChatRequest;
struct ChatQueuedCallback;
class ChatCallbackQueue;

class ChatClient {
public:
    // Nicks, user, name and server hold at most this many characters.
    static constexpr size_t c_maxName = 127;
    // Key lines (SETKEY, GETKEY and the channel forms) hold at most this many.
    static constexpr size_t c_maxKeyLine = 511;
    static constexpr uint32_t c_requestTimeout = 30000;

    // Texts: user may be null (empty); nick, name and server must be given
    // and shorter than 128 characters. Null on failure (nothing was made).
    static ChatClient* connect(const char* server, int port, const char* nick, const char* user, const char* name,
                               const ChatGlobalCallbacks& callbacks, ChatNickErrorFn nickErrorCallback,
                               ChatFillInUserFn fillInUserCallback, ChatConnectFn connectCallback, void* connectParam,
                               bool blocking);
    // Ends every pending request, reports the disconnection (empty reason),
    // sends "QUIT :Later!" when connected and frees the client.
    static void disconnect(ChatClient* client);
    // "_" in front of a leading digit or "-", every other character that
    // may not stand in a nick replaced by "_".
    static std::string fixNick(const std::string& nick);
    static bool isValidNick(const std::string& nick);

    void think();

    void sendRaw(const char* line);
    int changeNick(const char* newNick, ChatChangeNickFn callback, void* param, bool blocking);
    // "" when not connected.
    const char* getNick() const;
    void retryWithNick(const char* nick);
    void setQuietMode(bool on);

    int enumChannels(const char* filter, ChatEnumChannelsEachFn each, ChatEnumChannelsAllFn all, void* param,
                     bool blocking);
    int enterChannel(const char* channel, const char* password, const ChatChannelCallbacks& callbacks,
                     ChatEnterChannelFn callback, void* param, bool blocking);
    void leaveChannel(const char* channel, const char* reason);
    void sendChannelMessage(const char* channel, const char* message, int type);
    void setChannelTopic(const char* channel, const char* topic);
    int getChannelTopic(const char* channel, ChatGetChannelTopicFn callback, void* param, bool blocking);
    void setChannelMode(const char* channel, const ChatChannelMode& mode);
    int getChannelMode(const char* channel, ChatGetChannelModeFn callback, void* param, bool blocking);
    void setChannelPassword(const char* channel, bool enable, const char* password);
    int getChannelPassword(const char* channel, ChatGetChannelPasswordFn callback, void* param, bool blocking);
    int enumChannelBans(const char* channel, ChatEnumChannelBansFn callback, void* param, bool blocking);
    void addChannelBan(const char* channel, const char* mask);
    void removeChannelBan(const char* channel, const char* mask);
    void setChannelGroup(const char* channel, const char* group);
    // -1 when not connected, the name is empty or the channel is not joined.
    int getChannelNumUsers(const char* channel);
    // channel null: every channel.
    int enumUsers(const char* channel, ChatEnumUsersFn callback, void* param, bool blocking);
    void enumJoinedChannels(ChatEnumJoinedChannelsFn function, void* param);

    void sendUserMessage(const char* user, const char* message, int type);
    int getUserInfo(const char* user, ChatGetUserInfoFn callback, void* param, bool blocking);
    int getBasicUserInfo(const char* user, ChatGetBasicUserInfoFn callback, void* param, bool blocking);
    bool getBasicUserInfoNoWait(const char* user, std::string& userName, std::string& address);
    int getChannelBasicUserInfo(const char* channel, ChatGetChannelBasicUserInfoFn callback, void* param,
                                bool blocking);
    void inviteUser(const char* channel, const char* user);
    void kickUser(const char* channel, const char* user, const char* reason);
    void banUser(const char* channel, const char* user);
    void setUserMode(const char* channel, const char* user, int mode);
    int getUserMode(const char* channel, const char* user, ChatGetUserModeFn callback, void* param, bool blocking);
    bool getUserModeNoWait(const char* channel, const char* user, int& mode);

    void setGlobalKeys(int count, ChatTexts keys, ChatTexts values);
    // target null or empty: the own nick.
    int getGlobalKeys(const char* target, int count, ChatTexts keys, ChatGetGlobalKeysFn callback, void* param,
                      bool blocking);
    // user null or empty: the channel's own keys.
    void setChannelKeys(const char* channel, const char* user, int count, ChatTexts keys, ChatTexts values);
    // user "*": every user of the channel; null or empty: the channel's own keys.
    int getChannelKeys(const char* channel, const char* user, int count, ChatTexts keys, ChatGetChannelKeysFn callback,
                       void* param, bool blocking);

    bool connected() const { return m_connected != 0; }
    bool connecting() const { return m_connecting != 0; }
    bool quietMode() const { return m_quietMode != 0; }

private:
    class Guard;
    struct Handlers;
    friend class ChatCallbackQueue;
    struct RequestKey {
        int kind;
        std::optional<std::string> name;
        std::optional<std::string> name2;
    };
    using Call = std::function<void(ChatClient*)>;

    ChatClient();
    ~ChatClient();
    ChatClient(const ChatClient&) = delete;
    ChatClient& operator=(const ChatClient&) = delete;

    // Life (ChatClient.cpp).
    void think(int operationId);
    void handleLines();
    void sendRegistration();
    void expireRegistration(uint32_t now);
    void reportDisconnected(const std::string& reason);
    void shutDown();
    void waitFor(int operationId);
    int finishOperation(int operationId, bool blocking);
    // A pending request with its callback, asked with the line.
    ChatRequest& ask(int kind, std::optional<std::string> name, std::optional<std::string> name2, int operationId,
                     void (*callback)(), void* param, const std::string& line);
    bool send(const std::string& line);
    int takeOperationId();

    // The server's lines (ChatHandlers.cpp).
    void handleMessage(const ChatServerMessage& message);
    void timeOutRequest(ChatRequest* request);

    // Channels, requests and the queue (ChatRequests.cpp).
    ChatChannel* findChannel(const std::string& name) const;
    ChatChannel* addChannel(const std::string& name);
    void removeChannel(const std::string& name);
    std::vector<ChatChannel*> channelList() const;
    bool isEntering(const std::string& name) const;
    void removeEntering(const std::string& name);
    ChatRequest& addRequest(int kind, std::optional<std::string> name, std::optional<std::string> name2,
                            int operationId);
    // The oldest request of one of the keys (its expiry renewed), or null.
    ChatRequest* matchRequest(std::initializer_list<RequestKey> keys);
    // Queues the request's result (when the request has the callback) and drops the request.
    void endRequest(ChatRequest* request, bool hasCallback, Call call, std::optional<std::string> boundChannel = {},
                    std::optional<std::string> enteredChannel = {});
    void dropRequest(const ChatRequest* request);
    void expireRequests(uint32_t now);
    bool hasRequest(int operationId) const;
    // A channel callback, bound to the channel.
    void queueBound(const ChatChannel& channel, Call call);

    int m_connected = 0;
    int m_connecting = 0;
    int m_disconnected = 0;
    ChatNickErrorFn m_nickErrorCallback = nullptr;
    ChatFillInUserFn m_fillInUserCallback = nullptr;
    ChatConnectFn m_connectCallback = nullptr;
    void* m_connectParam = nullptr;
    ChatSocket m_socket;
    std::string m_nick;
    std::string m_name;
    std::string m_user;
    std::string m_server;
    int m_port = 0;
    ChatGlobalCallbacks m_globalCallbacks;
    KitHashTable* m_channels = nullptr;
    KitArray* m_entering = nullptr;
    std::list<std::unique_ptr<ChatRequest>> m_requests;
    int m_nextOperationId = 1;
    std::unique_ptr<ChatCallbackQueue> m_callbackQueue;
    int m_quietMode = 0;

    // USRIP was sent and its answer not yet handled.
    bool m_awaitingUserAddress = false;
    // A registration that the server neither welcomes nor refuses by then
    // fails (tick count; each nick sent moves it).
    uint32_t m_registrationExpiry = 0;
    // Calls into the client under way; a disconnect inside one frees the
    // client when the last returns.
    int m_depth = 0;
    bool m_freeRequested = false;
    bool m_shutDown = false;
};

} // namespace tovi::matchmaking
