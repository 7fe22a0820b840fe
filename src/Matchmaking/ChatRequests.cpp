// The chat client's tables and queues: channels and their users in kit hash
// tables, the list of pending requests with their time-outs, and the queue
// through which every result reaches its callback.
#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Matchmaking/ChatInternals.h"
#include "Matchmaking/ListingKit.h"

namespace tovi::matchmaking {

using kov2::DebugMessage;
using kov2::DTWarning;

namespace {

constexpr const char* c_chatRequestsSource = "Matchmaking\\ChatRequests";

char foldChatChar(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

// Names that compare equal must land in the same bucket, so A to Z are folded before summing:
// "Ann" and "ANN" both give 97 + 110 + 110 = 317, and 317 % 127 = 63. The uint8_t cast keeps bytes
// above 127 from counting as negative where char is signed.
int chatNameHash(const std::string& name, int buckets)
{
    unsigned sum = 0;
    for (char c : name)
        sum += uint8_t(foldChatChar(c));
    return int(sum % unsigned(buckets));
}

// The tables hold pointers; these see through them.
template <class Record, std::string Record::*Name>
struct NameTable {
    static int hash(const void* element, int buckets)
    {
        return chatNameHash((*static_cast<Record* const*>(element))->*Name, buckets);
    }
    static int compare(const void* a, const void* b)
    {
        return compareTextNoCase(((*static_cast<Record* const*>(a))->*Name).c_str(),
                                 ((*static_cast<Record* const*>(b))->*Name).c_str());
    }
    static void free(void* element) { delete *static_cast<Record**>(element); }
    static KitHashTable* make() { return tableNew(sizeof(Record*), c_chatBuckets, 4, &hash, &compare, &free); }
    // The table compares whole records, so the lookup builds a throwaway one on the stack with
    // just the name filled in and passes a pointer to its pointer, the shape of a stored element.
    // For a ChatChannel this also makes and frees an empty user table on each lookup.
    static Record* find(KitHashTable* table, const std::string& name)
    {
        Record key;
        key.*Name = name;
        Record* keyPointer = &key;
        auto* found = static_cast<Record**>(tableFind(table, &keyPointer));
        return found != nullptr ? *found : nullptr;
    }
    // The vector is a snapshot of pointers the table still owns. Removing a record while walking
    // it leaves that record's pointer dangling.
    static std::vector<Record*> all(KitHashTable* table)
    {
        std::vector<Record*> records;
        tableForEach(
            table,
            [](void* element, void* data) {
                static_cast<std::vector<Record*>*>(data)->push_back(*static_cast<Record**>(element));
            },
            &records);
        return records;
    }
    static void remove(KitHashTable* table, const std::string& name)
    {
        Record key;
        key.*Name = name;
        Record* keyPointer = &key;
        tableRemove(table, &keyPointer);
    }
};

using UserTable = NameTable<ChatChannelUser, &ChatChannelUser::nick>;
using ChannelTable = NameTable<ChatChannel, &ChatChannel::name>;

void freeQueuedCallback(void* element) { delete *static_cast<ChatQueuedCallback**>(element); }

} // namespace

bool sameText(const std::string& a, const std::string& b) { return compareTextNoCase(a.c_str(), b.c_str()) == 0; }

// An absent text equals only another absent one; absent and empty are different.
bool sameText(const OptText& a, const OptText& b)
{
    if (!a || !b)
        return !a && !b;
    return sameText(*a, *b);
}

std::string cutText(const std::string& text, size_t max)
{
    if (text.size() <= max)
        return text;
    size_t end = max;
    // text[end] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut
    // would split a character, so it moves back to that character's lead byte. Cutting the three
    // bytes 61 C3 A9 to 2 finds A9 at index 2, steps back to C3 at index 1 and returns just 61.
    while (end > 0 && (uint8_t(text[end]) & 0xc0) == 0x80)
        --end;
    return text.substr(0, end);
}

const char* textOrNull(const OptText& text) { return text ? text->c_str() : nullptr; }

OptText optText(const char* text) { return text != nullptr ? OptText(text) : std::nullopt; }

std::vector<const char*> textPointers(const std::vector<std::string>& texts)
{
    std::vector<const char*> pointers;
    pointers.reserve(texts.size());
    for (const std::string& text : texts)
        pointers.push_back(text.c_str());
    return pointers;
}

ChatChannel::ChatChannel() : userTable(UserTable::make()) {}

ChatChannel::~ChatChannel() { tableFree(userTable); }

ChatChannelUser* ChatChannel::findUser(const std::string& nick) const { return UserTable::find(userTable, nick); }

// Adds a user or updates the one already there. The size limit applies to new nicks only, so a
// full channel still takes mode changes. User and address are replaced only when both are given;
// otherwise what was learned earlier stays.
bool ChatChannel::addUser(const std::string& nick, int userMode, const OptText& user, const OptText& host)
{
    if (nick.empty() || nick.size() > ChatClient::c_maxName)
        return false;
    ChatChannelUser* record = findUser(nick);
    if (record == nullptr) {
        if (size_t(tableCount(userTable)) >= c_maxChatListEntries)
            return false;
        record = new ChatChannelUser();
        // The nick must be set before the record is entered, because the table hashes it to choose
        // the bucket.
        record->nick = nick;
        tableEnter(userTable, &record);
    }
    record->mode = userMode;
    if (user && host) {
        record->user = cutText(*user, c_maxUserField);
        record->address = cutText(*host, c_maxUserField);
        record->hasInfo = true;
    }
    return true;
}

void ChatChannel::removeUser(const std::string& nick) { UserTable::remove(userTable, nick); }

// A nick decides its record's bucket, so it cannot be changed in place: the record is copied,
// removed and entered again under the new nick. Pointers to the old record are dead afterwards. An
// unknown old nick, or a new one that is empty or too long, changes nothing.
void ChatChannel::renameUser(const std::string& oldNick, const std::string& newNick)
{
    ChatChannelUser* record = findUser(oldNick);
    if (record == nullptr || newNick.empty() || newNick.size() > ChatClient::c_maxName)
        return;
    // The copy must come first, since removing the old nick frees the record.
    ChatChannelUser moved = *record;
    removeUser(oldNick);
    // A user already listed under the new nick gives way, so the nick is never held twice.
    removeUser(newNick);
    auto* renamed = new ChatChannelUser(moved);
    renamed->nick = newNick;
    tableEnter(userTable, &renamed);
}

// The whole table is replaced, so pointers handed out by findUser or users() must not be kept
// across this call.
void ChatChannel::clearUsers()
{
    tableFree(userTable);
    userTable = UserTable::make();
}

std::vector<ChatChannelUser*> ChatChannel::users() const { return UserTable::all(userTable); }

int ChatChannel::userCount() const { return tableCount(userTable); }

KitHashTable* makeChatChannelTable() { return ChannelTable::make(); }

// The client's channels.

ChatChannel* ChatClient::findChannel(const std::string& name) const
{
    return m_channels != nullptr ? ChannelTable::find(m_channels, name) : nullptr;
}

// Unlike addUser, this refuses a name already present, so null can mean a duplicate as well as a
// bad name. The new channel starts with joined false, which makes callbacks bound to it wait in
// the queue.
ChatChannel* ChatClient::addChannel(const std::string& name)
{
    if (m_channels == nullptr || name.empty() || name.size() > c_maxName || findChannel(name) != nullptr)
        return nullptr;
    auto* channel = new ChatChannel();
    channel->name = name;
    tableEnter(m_channels, &channel);
    return channel;
}

void ChatClient::removeChannel(const std::string& name)
{
    if (m_channels != nullptr)
        ChannelTable::remove(m_channels, name);
}

std::vector<ChatChannel*> ChatClient::channelList() const
{
    return m_channels != nullptr ? ChannelTable::all(m_channels) : std::vector<ChatChannel*>();
}

bool ChatClient::isEntering(const std::string& name) const
{
    for (int i = 0; m_entering != nullptr && i < arrayCount(m_entering); ++i)
        if (sameText(*static_cast<char* const*>(arrayAt(m_entering, i)), name))
            return true;
    return false;
}

void ChatClient::removeEntering(const std::string& name)
{
    for (int i = 0; m_entering != nullptr && i < arrayCount(m_entering); ++i)
        if (sameText(*static_cast<char* const*>(arrayAt(m_entering, i)), name)) {
            arrayRemoveAt(m_entering, i);
            return;
        }
}

// Pending requests.

int ChatClient::takeOperationId()
{
    const int id = m_nextOperationId;
    // After the largest int the ids start again at 1, passing over 0: deliver() takes 0 to mean no
    // particular operation, and queueBound() files its entries under it.
    m_nextOperationId = m_nextOperationId == 2147483647 ? 1 : m_nextOperationId + 1;
    return id;
}

// The list holds each request through its own pointer, so the returned reference stays good while
// others come and go, until this request is dropped.
ChatRequest& ChatClient::addRequest(int kind, OptText name, OptText name2, int operationId)
{
    auto request = std::make_unique<ChatRequest>();
    request->kind = kind;
    request->expiry = kitTicks() + c_requestTimeout;
    request->name = std::move(name);
    request->name2 = std::move(name2);
    request->operationId = operationId;
    m_requests.push_back(std::move(request));
    return *m_requests.back();
}

// Finds the oldest request that fits one of the keys; list order decides, not key order. Both
// names must agree, and an absent name in a key fits only a request without that name.
ChatRequest* ChatClient::matchRequest(std::initializer_list<RequestKey> keys)
{
    for (const auto& request : m_requests)
        for (const RequestKey& key : keys)
            if (request->kind == key.kind && sameText(request->name, key.name) && sameText(request->name2, key.name2)) {
                // A matching reply shows the request is still being served, so its time-out starts
                // over. A long listing therefore expires only when the replies pause for longer
                // than c_requestTimeout.
                request->expiry = kitTicks() + c_requestTimeout;
                return request.get();
            }
    return nullptr;
}

void ChatClient::endRequest(ChatRequest* request, bool hasCallback, Call call, OptText boundChannel,
                            OptText enteredChannel)
{
    if (hasCallback)
        m_callbackQueue->add(std::move(call), request->operationId, std::move(boundChannel), std::move(enteredChannel));
    // The request goes last because its operation id is read above. It ends even when it has no
    // callback or the queue is full, and the caller's pointer is dead from here on.
    dropRequest(request);
}

void ChatClient::queueBound(const ChatChannel& channel, Call call)
{
    m_callbackQueue->add(std::move(call), 0, channel.name);
}

void ChatClient::dropRequest(const ChatRequest* request)
{
    m_requests.remove_if([request](const std::unique_ptr<ChatRequest>& r) { return r.get() == request; });
}

bool ChatClient::hasRequest(int operationId) const
{
    return std::any_of(m_requests.begin(), m_requests.end(),
                       [operationId](const std::unique_ptr<ChatRequest>& r) { return r->operationId == operationId; });
}

// The search starts from the front after each time-out, since handling one changes the list and
// would leave an iterator into it invalid. The loop relies on timeOutRequest() taking the request
// off the list, or it would find the same one again.
void ChatClient::expireRequests(uint32_t now)
{
    for (;;) {
        // The signed difference keeps working when the tick counter wraps: with expiry 0xFFFFFFF0
        // and now 0x10 it is 32, so the request is late, although now is the smaller number.
        auto late = std::find_if(m_requests.begin(), m_requests.end(),
                                 [now](const std::unique_ptr<ChatRequest>& r) { return int32_t(now - r->expiry) > 0; });
        if (late == m_requests.end() || m_freeRequested)
            return;
        timeOutRequest(late->get());
    }
}

// The queue.

ChatCallbackQueue::ChatCallbackQueue() : m_entries(arrayNew(sizeof(ChatQueuedCallback*), 128, &freeQueuedCallback)) {}

ChatCallbackQueue::~ChatCallbackQueue() { arrayFree(m_entries); }

void ChatCallbackQueue::add(std::function<void(ChatClient*)> call, int operationId, OptText boundChannel,
                            OptText enteredChannel)
{
    // A full queue loses the new callback, not the waiting ones. The warning is given once in the
    // queue's life.
    if (arrayCount(m_entries) >= c_maxQueuedCallbacks) {
        if (!m_warnedFull)
            DebugMessage(DTWarning, c_chatRequestsSource, __LINE__) << "Chat callbacks dropped: the queue is full";
        m_warnedFull = true;
        return;
    }
    auto* entry = new ChatQueuedCallback();
    entry->call = std::move(call);
    entry->operationId = operationId;
    entry->boundChannel = std::move(boundChannel);
    entry->enteredChannel = std::move(enteredChannel);
    entry->sequence = m_nextSequence++;
    arrayAppend(m_entries, &entry);
}

bool ChatCallbackQueue::hasOperation(int operationId) const
{
    for (int i = 0; i < arrayCount(m_entries); ++i)
        if ((*static_cast<ChatQueuedCallback* const*>(arrayAt(m_entries, i)))->operationId == operationId)
            return true;
    return false;
}

// Entries bound to a channel that is gone are dropped; those of a channel not
// yet joined wait. Given an operation id, only its first entry is delivered.
// What a callback queues waits for the next delivery, so a callback that
// queues again cannot hold the loop.
void ChatCallbackQueue::deliver(ChatClient& client, int operationId)
{
    // Entries are appended with rising sequence numbers, so the first one at or past this mark was
    // queued during this call, and so was everything behind it.
    const uint64_t end = m_nextSequence;
    int index = 0;
    while (index < arrayCount(m_entries) && !client.m_freeRequested) {
        auto* entry = *static_cast<ChatQueuedCallback**>(arrayAt(m_entries, index));
        if (entry->sequence >= end)
            return;
        if (entry->boundChannel) {
            ChatChannel* channel = client.findChannel(*entry->boundChannel);
            if (channel == nullptr) {
                arrayRemoveAt(m_entries, index);
                continue;
            }
            if (!channel->joined) {
                // Stepping over the entry keeps it in place for a later delivery while entries
                // behind it, for other channels, still go out.
                ++index;
                continue;
            }
        }
        if (operationId != 0 && entry->operationId != operationId) {
            ++index;
            continue;
        }
        // Detached rather than removed, because the entry is still used below and deleted here.
        // Taking it out before the call also means that a callback which delivers or clears the
        // queue cannot meet it again. The index stays, as the next entry moves into this slot.
        arrayDetachAt(m_entries, index);
        if (entry->enteredChannel)
            if (ChatChannel* channel = client.findChannel(*entry->enteredChannel))
                channel->joined = true;
        entry->call(&client);
        delete entry;
        if (operationId != 0)
            return;
    }
}

void ChatCallbackQueue::clear() { arrayRemoveAll(m_entries); }

int ChatCallbackQueue::count() const { return arrayCount(m_entries); }

} // namespace tovi::matchmaking
