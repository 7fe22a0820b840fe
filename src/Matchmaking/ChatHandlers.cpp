// What the chat client does with each line of the server's: the table of
// commands and numeric replies, and the time-out result of each kind of
// request. Every parameter comes from the server: counts are checked
// against the table, names against the tables' limits, and lists end at
// c_maxChatListEntries.
#include <cctype>
#include <cstring>

#include "Engine/IoNetwork/UDPSocket.h"
#include "Matchmaking/ChatInternals.h"
#include "Matchmaking/ListingKit.h"

namespace tovi::matchmaking {

namespace {

constexpr int c_anyCount = -1;
// The byte that opens and closes a CTCP request inside a PRIVMSG text, as in an action message.
constexpr char c_ctcp = '\x01';

// One letter of a mode text with the sign in force. The parameter is absent both for letters that
// take none and when the line had fewer parameters than its letters needed, so users of it check
// it or supply a default.
struct ModeChange {
    char letter;
    bool set;
    OptText param;
};

// "+tnl-k 50 key": the letters with their signs and the parameters they take.
std::vector<ModeChange> parseModeText(const std::string& text, const std::vector<std::string>& params, size_t first)
{
    std::vector<ModeChange> changes;
    // A text that does not open with a sign is no mode change and yields an empty list, which
    // callers simply loop over without effect.
    if (text.empty() || (text[0] != '+' && text[0] != '-'))
        return changes;
    bool set = true;
    // Parameters are handed out in the order of the letters that take one. With "+tnl-k 50 key"
    // the letters t and n take nothing, l is set with "50", and k is cleared with "key".
    size_t next = first;
    for (char c : text) {
        if (c == '+' || c == '-') {
            set = c == '+';
            continue;
        }
        // The letter b is kept here although no handler acts on it, because it consumes a
        // parameter. In "+bo mask Ann" the b takes "mask" and leaves "Ann" for the o; without it
        // the operator change would look up a user called "mask".
        if (std::strchr("bklov", c) != nullptr) {
            OptText param;
            if (next < params.size())
                param = params[next++];
            changes.push_back({c, set, param});
        } else if (std::strchr("imnpst", c) != nullptr) {
            // These letters are plain flags and leave the parameter position alone. A letter in
            // neither set is skipped, also without using up a parameter.
            changes.push_back({c, set, std::nullopt});
        }
    }
    return changes;
}

// Reads the leading decimal digits and stops at the first other character, so "50x" gives 50. An
// absent, empty or non-numeric text, including one with a minus sign, gives 0, which for a channel
// limit means no limit.
int chatNumber(const OptText& text)
{
    if (!text)
        return 0;
    long value = 0;
    for (size_t i = 0; i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9' && value < 1000000000; ++i)
        value = value * 10 + ((*text)[i] - '0');
    return int(value);
}

// Applies the letters that describe the channel as a whole. The letters b, k, o and v fall to the
// default and change nothing: k, o and v are dealt with by the MODE handler, which needs the
// channel's password and user list for them.
void applyMode(ChatChannelMode& mode, const ModeChange& change)
{
    const int flag = change.set ? 1 : 0;
    switch (change.letter) {
    case 'i': mode.inviteOnly = flag; break;
    case 'p': mode.privateChannel = flag; break;
    case 's': mode.secret = flag; break;
    case 'm': mode.moderated = flag; break;
    case 'n': mode.noExternalMessages = flag; break;
    case 't': mode.onlyOpsChangeTopic = flag; break;
    // Clearing the limit stores 0 whatever parameter came along, as 0 is the value for no limit in
    // ChatChannelMode.
    case 'l': mode.limit = change.set ? chatNumber(change.param) : 0; break;
    default: break;
    }
}

// A name of a names list or of a JOIN, with its mode mark.
std::pair<std::string, int> nickAndMode(const std::string& name)
{
    // Only the first character is looked at: "@Ann" becomes "Ann" with mode 2, "+Bob" becomes
    // "Bob" with mode 1, and a bare "Cid" keeps its text with mode 0.
    if (!name.empty() && name[0] == '@')
        return {name.substr(1), CUMOperator};
    if (!name.empty() && name[0] == '+')
        return {name.substr(1), CUMVoice};
    return {name, 0};
}

// Splits at spaces and leaves out empty words, so "a  b " gives "a" and "b". Without that, a
// trailing space in a names list would add a user with an empty nick.
std::vector<std::string> chatWords(const std::string& text)
{
    std::vector<std::string> found;
    size_t at = 0;
    while (at < text.size()) {
        // The minimum turns a failed search into the end of the text, so the last word needs no
        // space after it. The position then steps past the end, which ends the loop.
        const size_t end = std::min(text.find(' ', at), text.size());
        if (end > at)
            found.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return found;
}

// Entries beyond the limit are dropped without a sign to the caller, and the request goes on: its
// final result reports the entries that fitted. This keeps a long run of server lines from growing
// a request without bound.
template <class T>
void appendBounded(std::vector<T>& list, T value)
{
    if (list.size() < c_maxChatListEntries)
        list.push_back(std::move(value));
}

// "\value": the text after the backslash up to the next one or the end.
bool readKeyValue(const std::string& text, size_t& at, std::string& value)
{
    // On failure neither the position nor the value is touched. That is what lets readKeyValues
    // leave the remaining values empty and readKeyPairs stop cleanly.
    if (at >= text.size() || text[at] != '\\')
        return false;
    const size_t end = std::min(text.find('\\', at + 1), text.size());
    value = text.substr(at + 1, end - at - 1);
    // The position rests on the next backslash, not after it, because the next call expects to
    // start on one. For "\a\b" the first call returns "a" and stops at 2, the second returns "b"
    // and stops at 4, the end, and a third fails. Two backslashes in a row give an empty value.
    at = end;
    return true;
}

// One value per key asked (empty where the text ends early).
std::vector<std::string> readKeyValues(const std::string& text, size_t& at, size_t count)
{
    // The list is sized before reading, so it has one entry per key even when the text is short.
    // Callbacks receive a single count for keys and values, and that count is right only while
    // both lists are equally long.
    std::vector<std::string> values(count);
    for (size_t i = 0; i < count; ++i)
        if (!readKeyValue(text, at, values[i]))
            break;
    return values;
}

void readKeyPairs(const std::string& text, size_t& at, std::vector<std::string>& keys, std::vector<std::string>& values)
{
    std::string key, value;
    // A pair is added only once both halves were read, so a key at the end of the text without a
    // value is left out and the two lists stay parallel. The limit counts the entries already in
    // the list on entry, not just the ones added here.
    while (keys.size() < c_maxChatListEntries && readKeyValue(text, at, key) && readKeyValue(text, at, value)) {
        keys.push_back(key);
        values.push_back(value);
    }
}

// The broadcast keys of a text: each "b_" up to a backslash, then its value.
std::vector<std::pair<std::string, std::string>> broadcastPairs(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t at = 0;
    while (pairs.size() < c_maxChatListEntries) {
        // In "\b_team\red" the search finds "b_team" at 1, its end at 7, and the value "red" up to
        // the end of the text. The pair keeps the "b_" as part of the key.
        const size_t start = text.find("b_", at);
        if (start == std::string::npos)
            return pairs;
        const size_t keyEnd = text.find('\\', start);
        if (keyEnd == std::string::npos)
            return pairs;
        const size_t valueEnd = std::min(text.find('\\', keyEnd + 1), text.size());
        pairs.emplace_back(text.substr(start, keyEnd - start), text.substr(keyEnd + 1, valueEnd - keyEnd - 1));
        // The next search starts where the value ended, which lies beyond the key just read, so
        // each round moves forward and the loop ends even without reaching the list limit.
        at = valueEnd;
    }
    return pairs;
}

// The address after the '@' of a USRIP answer, in network order.
uint32_t addressOfUserReply(const std::string& answer)
{
    const size_t at = answer.find('@');
    uint32_t ip = 0;
    // The address must follow the first '@'. If there is none, or the text after it does not
    // parse, the result is 0; userAddress still passes that on, so a fill-in callback has to
    // expect an address of 0.
    if (at == std::string::npos || !kov2::io::UDPSocket::parseDottedAddress(answer.substr(at + 1), ip))
        return 0;
    const uint8_t bytes[4] = {uint8_t(ip >> 24), uint8_t(ip >> 16), uint8_t(ip >> 8), uint8_t(ip)};
    uint32_t network = 0;
    std::memcpy(&network, bytes, sizeof network);
    return network;
}

} // namespace

// The handlers, one or more per server command, nested in ChatClient so that they can reach its
// private members. They hold no state of their own. Most put the caller's callback into the queue
// with copies of all it needs, since the message is gone by the time the queue runs; the connect
// and fill-in callbacks are called directly.
struct ChatClient::Handlers {
    using Handler = void (*)(ChatClient&, const ChatServerMessage&);
    struct Entry {
        const char* command;
        int minParams;
        int maxParams; // c_anyCount: no limit
        Handler handler;
    };
    static const Entry c_table[];

    // A line without a nick in its prefix gives an empty sender, so handlers pass an empty text on
    // to callbacks rather than null.
    static std::string sender(const ChatServerMessage& m) { return m.nick.value_or(""); }

    // Messages.

    static void deliverMessage(ChatClient& c, const ChatServerMessage& m, const std::string& text, int type)
    {
        const std::string& target = m.params[0];
        const std::string from = sender(m);
        // The first parameter decides the route: the own nick makes it a private message for the
        // global callbacks, anything else must be the name of a known channel. A message for
        // neither is dropped.
        if (sameText(target, c.m_nick)) {
            // The id 0 and the absent channel tie this entry to no operation and no channel, so it
            // does not depend on a request or on a channel staying in the table.
            if (auto fn = c.m_globalCallbacks.privateMessage)
                c.m_callbackQueue->add([fn, param = c.m_globalCallbacks.param, from, text, type](
                                           ChatClient* client) { fn(client, from.c_str(), text.c_str(), type, param); },
                                       0, std::nullopt);
            return;
        }
        ChatChannel* channel = c.findChannel(target);
        if (channel == nullptr)
            return;
        // The name is copied from the channel record instead of the message, so the callback sees
        // the spelling under which the channel is kept.
        if (auto fn = channel->callbacks.channelMessage)
            c.queueBound(*channel, [fn, param = channel->callbacks.param, name = channel->name, from, text,
                                    type](ChatClient* client) {
                fn(client, name.c_str(), from.c_str(), text.c_str(), type, param);
            });
    }

    static void privmsg(ChatClient& c, const ChatServerMessage& m)
    {
        const std::string& text = m.params[1];
        // At least three characters are required so that a lone marker byte cannot count as both
        // the opening and the closing one. The cast matters because isalpha is undefined for
        // negative values, which a plain char may hold for bytes above 127.
        const bool ctcp =
            text.size() >= 3 && text[0] == c_ctcp && std::isalpha(uint8_t(text[1])) && text.back() == c_ctcp;
        if (!ctcp) {
            deliverMessage(c, m, text, CMTNormal);
            return;
        }
        const std::string request = text.substr(1, text.size() - 2);
        const size_t space = request.find(' ');
        // With the text "ACTION waves" between the markers, the word before the space is compared
        // and "waves" is delivered. Without a space the whole text is the word and the action has
        // an empty message. Other CTCP requests are dropped and get no answer.
        if (request.substr(0, space) != "ACTION")
            return;
        deliverMessage(c, m, space == std::string::npos ? std::string() : request.substr(space + 1), CMTAction);
    }
    static void notice(ChatClient& c, const ChatServerMessage& m) { deliverMessage(c, m, m.params[1], CMTNotice); }
    static void utm(ChatClient& c, const ChatServerMessage& m) { deliverMessage(c, m, m.params[1], CMTUtm); }
    static void atm(ChatClient& c, const ChatServerMessage& m) { deliverMessage(c, m, m.params[1], CMTAtm); }
    // The rest of the server's line is sent back as it came, so whatever token the server put
    // there returns to it. The answer goes out from the handler itself and does not wait for the
    // callback queue.
    static void ping(ChatClient& c, const ChatServerMessage& m) { c.send("PONG " + m.afterCommand); }

    static void invite(ChatClient& c, const ChatServerMessage& m)
    {
        // The second parameter is the channel. The first, the invited nick, is not looked at.
        if (auto fn = c.m_globalCallbacks.invited)
            c.m_callbackQueue->add([fn, param = c.m_globalCallbacks.param, channel = m.params[1], from = sender(m)](
                                       ChatClient* client) { fn(client, channel.c_str(), from.c_str(), param); },
                                   0, std::nullopt);
    }

    // Users coming and going.

    static void userListUpdated(ChatClient& c, const ChatChannel& channel)
    {
        if (auto fn = channel.callbacks.userListUpdated)
            c.queueBound(channel, [fn, param = channel.callbacks.param, name = channel.name](ChatClient* client) {
                fn(client, name.c_str(), param);
            });
    }

    static void userParted(ChatClient& c, ChatChannel& channel, const std::string& nick, int why, const OptText& reason,
                           const OptText& kicker)
    {
        // The user record goes even while the channel is still being entered, so the list is right
        // when entering completes. The reports below wait for the joined flag, because until then
        // the caller has not been told that it is in the channel.
        channel.removeUser(nick);
        if (!channel.joined)
            return;
        if (auto fn = channel.callbacks.userParted)
            c.queueBound(channel, [fn, param = channel.callbacks.param, name = channel.name, nick, why, reason,
                                   kicker](ChatClient* client) {
                fn(client, name.c_str(), nick.c_str(), why, textOrNull(reason), textOrNull(kicker), param);
            });
        // Queued after the specific report, so a caller can refresh its whole display once the
        // single change has been announced. The JOIN handler keeps the same order.
        userListUpdated(c, channel);
    }

    static void nick(ChatClient& c, const ChatServerMessage& m)
    {
        const std::string old = sender(m);
        // The new nick is cut to the limit that holds for the client's own texts before it is
        // stored or compared. A nick that is empty is ignored, since it would leave a user that
        // later lines cannot address.
        const std::string renamed = cutText(m.params[0], c_maxName);
        if (renamed.empty())
            return;
        // The own nick is updated whether or not a change was asked for, so a rename imposed by
        // the server is followed as well. A pending request matches only if both the old and the
        // new nick agree with it.
        if (sameText(old, c.m_nick)) {
            c.m_nick = renamed;
            // The pattern of the results below: the lambda copies the callback, its parameter and
            // the data out of the request before endRequest runs, because endRequest drops the
            // request and the pointer is dead afterwards.
            if (ChatRequest* request = c.matchRequest({{CRKNickChange, old, renamed}}))
                c.endRequest(request, request->callback != nullptr,
                             [fn = typedFn<ChatChangeNickFn>(request->callback), param = request->param, old,
                              renamed](ChatClient* client) { fn(client, 1, old.c_str(), renamed.c_str(), param); });
        }
        // NICK names no channel, so each channel that has the user is renamed and reports on its
        // own. Someone shared by three joined channels causes three callbacks. The own nick is
        // handled here too, as it stands in the user lists like the others.
        for (ChatChannel* channel : c.channelList()) {
            if (channel->findUser(old) == nullptr)
                continue;
            channel->renameUser(old, renamed);
            // The rename above still had to happen for a channel being entered; only the report is
            // held back.
            if (!channel->joined)
                continue;
            if (auto fn = channel->callbacks.userChangedNick)
                c.queueBound(*channel, [fn, param = channel->callbacks.param, name = channel->name, old,
                                        renamed](ChatClient* client) {
                    fn(client, name.c_str(), old.c_str(), renamed.c_str(), param);
                });
        }
    }

    static void join(ChatClient& c, const ChatServerMessage& m)
    {
        const std::string& name = m.params[0];
        const auto [nick, mode] = nickAndMode(sender(m));
        // The own JOIN is the server's consent to enter, not a new user in the list. It counts
        // only while the channel is marked as being entered and a join request is pending, so a
        // JOIN that was not asked for creates no channel.
        if (nick == c.m_nick) {
            if (!c.isEntering(name))
                return;
            ChatRequest* request = c.matchRequest({{CRKJoin, name, std::nullopt}});
            if (request == nullptr)
                return;
            ChatChannel* channel = c.addChannel(name);
            if (channel == nullptr)
                return;
            // The channel takes over the callbacks and the password that were given with the
            // request. The request itself stays pending: the 353 lines that follow fill the user
            // list and 366 ends it with the result.
            channel->callbacks = request->channelCallbacks;
            channel->password = request->password;
            c.removeEntering(name);
            // Asks for the channel's modes without registering a request, so no caller waits for
            // the answer. The 324 reply fills the channel's mode and sets modeKnown.
            c.send("MODE " + name);
            return;
        }
        ChatChannel* channel = c.findChannel(name);
        // If addUser does not take the user there is nothing to report. A user added before the
        // own entering is complete is stored silently.
        if (channel == nullptr || !channel->addUser(nick, mode, m.user, m.host) || !channel->joined)
            return;
        // The captures spell out nick and mode with initializers because both are structured
        // bindings, which a C++17 lambda cannot capture by plain name.
        if (auto fn = channel->callbacks.userJoined)
            c.queueBound(*channel,
                         [fn, param = channel->callbacks.param, name = channel->name, nick = nick,
                          mode = mode](ChatClient* client) { fn(client, name.c_str(), nick.c_str(), mode, param); });
        userListUpdated(c, *channel);
    }

    static void part(ChatClient& c, const ChatServerMessage& m)
    {
        const std::string nick = sender(m);
        ChatChannel* channel = c.findChannel(m.params[0]);
        // Only the leaving of others is handled; for the own PART nothing is changed here.
        if (nick == c.m_nick || channel == nullptr)
            return;
        // The reason is optional: without it the callback gets null. The absent kicker tells the
        // callback that nobody forced the departure.
        userParted(c, *channel, nick, CPRLeft, m.params.size() > 1 ? OptText(m.params[1]) : std::nullopt, std::nullopt);
    }

    static void kick(ChatClient& c, const ChatServerMessage& m)
    {
        ChatChannel* channel = c.findChannel(m.params[0]);
        if (channel == nullptr)
            return;
        const std::string& kicked = m.params[1];
        // A missing reason becomes an empty text here, while a PART without one reports null.
        const std::string reason = m.params.size() > 2 ? m.params[2] : std::string();
        const std::string kicker = sender(m);
        if (!sameText(kicked, c.m_nick)) {
            userParted(c, *channel, kicked, CPRKicked, reason, kicker);
            return;
        }
        // Not bound to the channel, which goes now with what waits for it.
        if (auto fn = channel->callbacks.kicked)
            c.m_callbackQueue->add(
                [fn, param = channel->callbacks.param, name = channel->name, kicker, reason](ChatClient* client) {
                    fn(client, name.c_str(), kicker.c_str(), reason.c_str(), param);
                },
                0, std::nullopt);
        // This has to come last, since the channel pointer is dead afterwards. The lambda above
        // holds its own copy of the name for that reason.
        c.removeChannel(channel->name);
    }

    // QUIT and KILL carry no channel, so the user is taken out of each channel that lists the
    // nick, with one report per joined channel. The list from channelList is a separate vector, so
    // the loop does not walk the channel table itself.
    static void userLeaves(ChatClient& c, const std::string& nick, int why, const std::string& reason)
    {
        for (ChatChannel* channel : c.channelList())
            if (channel->findUser(nick) != nullptr)
                userParted(c, *channel, nick, why, reason, std::nullopt);
    }
    static void quit(ChatClient& c, const ChatServerMessage& m) { userLeaves(c, sender(m), CPRQuit, m.params[0]); }
    // The person leaving is the first parameter, not the sender as with QUIT. The sender is not
    // passed on, so the callback gets a null kicker with the reason.
    static void kill(ChatClient& c, const ChatServerMessage& m) { userLeaves(c, m.params[0], CPRKilled, m.params[1]); }

    // Channel state.

    static void topicChanged(ChatClient& c, const ChatChannel& channel, const std::string& topic)
    {
        if (auto fn = channel.callbacks.topicChanged)
            c.queueBound(channel, [fn, param = channel.callbacks.param, name = channel.name,
                                   topic](ChatClient* client) { fn(client, name.c_str(), topic.c_str(), param); });
    }

    static void topic(ChatClient& c, const ChatServerMessage& m)
    {
        if (ChatChannel* channel = c.findChannel(m.params[0])) {
            // Only the stored copy is cut to c_maxTopic; the callback receives the topic at the
            // length the server sent.
            channel->topic = cutText(m.params[1], c_maxTopic);
            topicChanged(c, *channel, m.params[1]);
        }
    }

    static void topicReply(ChatClient& c, const std::string& name, const std::string& topic, bool store)
    {
        ChatChannel* channel = c.findChannel(name);
        if (channel != nullptr && store)
            channel->topic = cutText(topic, c_maxTopic);
        // A pending request gets the topic through its own callback and the channel callback stays
        // quiet. Without a request the reply came unasked, as servers send it after a join, and is
        // reported as a topic change if the channel is known.
        if (ChatRequest* request = c.matchRequest({{CRKTopic, name, std::nullopt}})) {
            c.endRequest(
                request, request->callback != nullptr,
                [fn = typedFn<ChatGetChannelTopicFn>(request->callback), param = request->param, name,
                 topic](ChatClient* client) { fn(client, 1, name.c_str(), topic.c_str(), param); },
                name);
        } else if (channel != nullptr) {
            topicChanged(c, *channel, topic);
        }
    }
    static void reply332(ChatClient& c, const ChatServerMessage& m) { topicReply(c, m.params[1], m.params[2], true); }
    // This reply says that no topic is set, and the asker receives an empty text with success.
    static void reply331(ChatClient& c, const ChatServerMessage& m) { topicReply(c, m.params[1], "", false); }

    static void mode(ChatClient& c, const ChatServerMessage& m)
    {
        ChatChannel* channel = c.findChannel(m.params[0]);
        // A mode change aimed at a nick instead of a channel finds no channel and ends here.
        if (channel == nullptr)
            return;
        // The parameters of the letters start at index 2, after the channel and the mode text. In
        // "MODE #halvo +o Ann" the o gets "Ann".
        for (const ModeChange& change : parseModeText(m.params[1], m.params, 2)) {
            if (change.letter == 'k') {
                // The password is kept up to date for later use by the client. Clearing it stores
                // an empty text, and the parameter that came with the clearing is not compared
                // with the stored one.
                channel->password = change.set ? cutText(change.param.value_or(""), c_maxPassword) : std::string();
            } else if (change.letter == 'o' || change.letter == 'v') {
                ChatChannelUser* user = change.param ? channel->findUser(*change.param) : nullptr;
                if (user == nullptr)
                    continue;
                const int flag = change.letter == 'o' ? CUMOperator : CUMVoice;
                // Voice is bit 1 and operator bit 2, and a user may hold both. Taking operator
                // from a user with mode 3 leaves 3 & ~2 = 1, so the voice survives. The callback
                // is given the resulting combination, not the single bit that changed.
                user->mode = change.set ? (user->mode | flag) : (user->mode & ~flag);
                if (auto fn = channel->callbacks.userModeChanged)
                    c.queueBound(*channel, [fn, param = channel->callbacks.param, name = channel->name,
                                            nick = user->nick, mode = user->mode](ChatClient* client) {
                        fn(client, name.c_str(), nick.c_str(), mode, param);
                    });
            } else if (channel->modeKnown) {
                applyMode(channel->mode, change);
            }
        }
    }

    static void reply324(ChatClient& c, const ChatServerMessage& m)
    {
        const std::string& name = m.params[1];
        // Starts from all flags off, as the reply lists just the modes that are set. "+ntl 50"
        // gives noExternalMessages 1, onlyOpsChangeTopic 1, limit 50 and 0 for the rest.
        ChatChannelMode mode;
        for (const ModeChange& change : parseModeText(m.params[2], m.params, 3))
            applyMode(mode, change);
        ChatChannel* channel = c.findChannel(name);
        // Only the first reply fills the channel and reports channelModeChanged. Later ones serve
        // the request below, while MODE lines keep the stored state current.
        if (channel != nullptr && !channel->modeKnown) {
            channel->mode = mode;
            channel->modeKnown = true;
            if (auto fn = channel->callbacks.channelModeChanged)
                c.queueBound(*channel, [fn, param = channel->callbacks.param, name = channel->name,
                                        mode](ChatClient* client) { fn(client, name.c_str(), &mode, param); });
        }
        // The callback gets a pointer to the copy held inside the queued lambda, so the structure
        // is valid only while the callback runs.
        if (ChatRequest* request = c.matchRequest({{CRKMode, name, std::nullopt}}))
            c.endRequest(request, request->callback != nullptr,
                         [fn = typedFn<ChatGetChannelModeFn>(request->callback), param = request->param, name,
                          mode](ChatClient* client) { fn(client, 1, name.c_str(), &mode, param); });
    }

    // Names lists.

    static ChatRequest* matchNames(ChatClient& c, const OptText& name)
    {
        // A join, a refresh of the user list and an enumeration are all answered with 353 and 366
        // lines, so the oldest pending request among them receives the line. The last key, without
        // a name, stands for the enumeration of every channel, whose lines carry differing channel
        // names.
        return c.matchRequest({{CRKJoin, name, std::nullopt},
                               {CRKNewUserList, name, std::nullopt},
                               {CRKUserList, name, std::nullopt},
                               {CRKUserList, std::nullopt, std::nullopt}});
    }

    static void reply353(ChatClient& c, const ChatServerMessage& m)
    {
        const std::string& name = m.params[2];
        ChatRequest* request = matchNames(c, name);
        if (request == nullptr)
            return;
        ChatChannel* channel = c.findChannel(name);
        for (const std::string& word : chatWords(m.params[3])) {
            const auto [nick, mode] = nickAndMode(word);
            // The kind decides where the names go. A join fills only the channel's table, an
            // enumeration only the request's lists, and a refresh fills both. Nick and mode are
            // pushed under one size check so that the two lists stay parallel. For "@Ann Bob" the
            // entries are Ann with 2 and Bob with 0.
            if (request->kind != CRKJoin && request->texts.size() < c_maxChatListEntries) {
                request->texts.push_back(nick);
                request->numbers.push_back(mode);
            }
            if (request->kind != CRKUserList && channel != nullptr)
                channel->addUser(nick, mode, std::nullopt, std::nullopt);
        }
    }

    static void reply366(ChatClient& c, const ChatServerMessage& m)
    {
        // The name "*" ends an enumeration of all channels, which was asked without a name. The
        // dereferences of the name below rely on join and refresh requests matching only a key
        // that has one.
        const OptText name = m.params[1] == "*" ? std::nullopt : OptText(m.params[1]);
        ChatRequest* request = matchNames(c, name);
        if (request == nullptr)
            return;
        ChatChannel* channel = name ? c.findChannel(*name) : nullptr;
        if (request->kind == CRKJoin) {
            c.removeEntering(*name);
            // Without a callback there is nothing to wait for, and the channel counts as joined at
            // once. With one, the flag is not set here; the name goes to endRequest as the channel
            // entered, alongside the result.
            if (request->callback == nullptr && channel != nullptr)
                channel->joined = true;
            c.endRequest(
                request, request->callback != nullptr,
                [fn = typedFn<ChatEnterChannelFn>(request->callback), param = request->param,
                 channel = *name](ChatClient* client) { fn(client, 1, CERJoined, channel.c_str(), param); },
                std::nullopt, name);
        } else if (request->kind == CRKNewUserList) {
            // A refresh has no callback of its own and reports through the channel's newUserList.
            // If the channel has been left meanwhile, or has no such callback, the request is
            // dropped and the collected names are not delivered.
            auto fn = channel != nullptr ? channel->callbacks.newUserList : nullptr;
            c.endRequest(
                request, fn != nullptr,
                [fn, param = channel != nullptr ? channel->callbacks.param : nullptr, channel = *name,
                 nicks = request->texts, modes = request->numbers](ChatClient* client) {
                    // The pointer array is made inside the lambda because it points into the
                    // lambda's own copies of the texts. Made earlier, it would point into the
                    // request, which no longer exists when the queue runs.
                    const auto pointers = textPointers(nicks);
                    fn(client, channel.c_str(), int(nicks.size()), pointers.data(), modes.data(), param);
                },
                name);
        } else {
            c.endRequest(request, request->callback != nullptr,
                         [fn = typedFn<ChatEnumUsersFn>(request->callback), param = request->param, name,
                          nicks = request->texts, modes = request->numbers](ChatClient* client) {
                             const auto pointers = textPointers(nicks);
                             fn(client, 1, textOrNull(name), int(nicks.size()), pointers.data(), modes.data(), param);
                         });
        }
    }

    // Who is who.

    static void reply352(ChatClient& c, const ChatServerMessage& m)
    {
        const std::string& name = m.params[1];
        const std::string& user = m.params[2];
        const std::string& host = m.params[3];
        const std::string& nick = m.params[5];
        const std::string& flags = m.params[6];
        // The user's details do not depend on the channel, so the record is completed in each
        // channel that lists the nick, whether or not anyone asked.
        for (ChatChannel* channel : c.channelList())
            if (ChatChannelUser* record = channel->findUser(nick)) {
                record->user = cutText(user, c_maxUserField);
                record->address = cutText(host, c_maxUserField);
                record->hasInfo = true;
            }
        // One line can serve three kinds of request, so the checks are independent and none
        // returns early. The user-mode request is keyed by nick first and channel second.
        if (ChatRequest* request = c.matchRequest({{CRKUserMode, nick, name}})) {
            // The flags field holds the marks among other letters: "H@" gives 2, "G+" gives 1 and
            // "H@+" gives 3.
            const int mode = (flags.find('@') != std::string::npos ? CUMOperator : 0) +
                             (flags.find('+') != std::string::npos ? CUMVoice : 0);
            c.endRequest(request, request->callback != nullptr,
                         [fn = typedFn<ChatGetUserModeFn>(request->callback), param = request->param, name, nick,
                          mode](ChatClient* client) { fn(client, 1, name.c_str(), nick.c_str(), mode, param); });
        }
        if (ChatRequest* request = c.matchRequest({{CRKBasicInfo, nick, std::nullopt}}))
            c.endRequest(
                request, request->callback != nullptr,
                [fn = typedFn<ChatGetBasicUserInfoFn>(request->callback), param = request->param, nick, user,
                 host](ChatClient* client) { fn(client, 1, nick.c_str(), user.c_str(), host.c_str(), param); });
        // Such a request gets one line per user, so the result is queued under its operation id
        // and the request is left pending. The 315 reply ends it.
        if (ChatRequest* request = c.matchRequest({{CRKChannelBasicInfo, name, std::nullopt}}))
            if (auto fn = typedFn<ChatGetChannelBasicUserInfoFn>(request->callback))
                c.m_callbackQueue->add(
                    [fn, param = request->param, name, nick, user, host](ChatClient* client) {
                        fn(client, 1, name.c_str(), nick.c_str(), user.c_str(), host.c_str(), param);
                    },
                    request->operationId, std::nullopt);
    }

    static void reply315(ChatClient& c, const ChatServerMessage& m)
    {
        const std::string& name = m.params[1];
        // A basic-info request was ended by the first matching 352 line. If it is still pending at
        // the end of the list, no such user was found, hence the failure result.
        if (ChatRequest* request = c.matchRequest({{CRKBasicInfo, name, std::nullopt}}))
            c.endRequest(request, request->callback != nullptr,
                         [fn = typedFn<ChatGetBasicUserInfoFn>(request->callback), param = request->param,
                          name](ChatClient* client) { fn(client, 0, name.c_str(), nullptr, nullptr, param); });
        // For a channel the end of the list is a success, marked by the null nick. A channel
        // without any 352 line produces just this closing call.
        if (ChatRequest* request = c.matchRequest({{CRKChannelBasicInfo, name, std::nullopt}}))
            c.endRequest(request, request->callback != nullptr,
                         [fn = typedFn<ChatGetChannelBasicUserInfoFn>(request->callback), param = request->param,
                          name](ChatClient* client) { fn(client, 1, name.c_str(), nullptr, nullptr, nullptr, param); });
    }

    static void reply311(ChatClient& c, const ChatServerMessage& m)
    {
        const std::string& nick = m.params[1];
        if (ChatRequest* request = c.matchRequest({{CRKUserInfo, nick, std::nullopt}})) {
            // The reply is only stored, because the channels follow in 319 lines; 318 delivers
            // everything together.
            request->user = m.params[2];
            request->address = m.params[3];
            request->realName = m.params[5];
            request->stored = true;
        }
        if (ChatRequest* request = c.matchRequest({{CRKBan, nick, std::nullopt}})) {
            c.send("MODE " + request->channel + " +b *!*@" + m.params[3]);
            c.dropRequest(request);
        }
    }

    static void reply319(ChatClient& c, const ChatServerMessage& m)
    {
        ChatRequest* request = c.matchRequest({{CRKUserInfo, m.params[1], std::nullopt}});
        if (request == nullptr)
            return;
        // The word is taken by value because its marks are cut off. They may be stacked, a '-'
        // before an '@' or '+', so "-@#halvo" becomes "#halvo"; the order of the two tests
        // matters. Several 319 lines for one user add up in the request.
        for (std::string word : chatWords(m.params[2])) {
            if (!word.empty() && word[0] == '-')
                word.erase(0, 1);
            if (!word.empty() && (word[0] == '@' || word[0] == '+'))
                word.erase(0, 1);
            appendBounded(request->texts, word);
        }
    }

    static void reply318(ChatClient& c, const ChatServerMessage& m)
    {
        const std::string& nick = m.params[1];
        ChatRequest* request = c.matchRequest({{CRKUserInfo, nick, std::nullopt}});
        if (request == nullptr)
            return;
        // This flag tells whether a 311 line came. Without it the server knew no such user: the
        // callback gets success 0 and null for user, name and address, instead of empty texts that
        // could pass for real values.
        const bool stored = request->stored;
        const OptText user = stored ? OptText(request->user) : std::nullopt;
        const OptText name = stored ? OptText(request->realName) : std::nullopt;
        const OptText address = stored ? OptText(request->address) : std::nullopt;
        c.endRequest(request, request->callback != nullptr,
                     [fn = typedFn<ChatGetUserInfoFn>(request->callback), param = request->param, stored, nick, user,
                      name, address, channels = request->texts](ChatClient* client) {
                         const auto pointers = textPointers(channels);
                         fn(client, stored ? 1 : 0, nick.c_str(), textOrNull(user), textOrNull(name),
                            textOrNull(address), int(channels.size()), pointers.data(), param);
                     });
    }

    static void reply367(ChatClient& c, const ChatServerMessage& m)
    {
        // Only the mask is collected. Further parameters are accepted by the table but not read.
        if (ChatRequest* request = c.matchRequest({{CRKBanList, m.params[1], std::nullopt}}))
            appendBounded(request->texts, m.params[2]);
    }

    static void reply368(ChatClient& c, const ChatServerMessage& m)
    {
        const std::string& name = m.params[1];
        // Ends the ban list. A channel without bans has sent no 367 line, and the callback then
        // gets success with a count of 0.
        if (ChatRequest* request = c.matchRequest({{CRKBanList, name, std::nullopt}}))
            c.endRequest(request, request->callback != nullptr,
                         [fn = typedFn<ChatEnumChannelBansFn>(request->callback), param = request->param, name,
                          masks = request->texts](ChatClient* client) {
                             const auto pointers = textPointers(masks);
                             fn(client, 1, name.c_str(), int(masks.size()), pointers.data(), param);
                         });
    }

    // Channel lists.

    static void reply322(ChatClient& c, const ChatServerMessage& m)
    {
        ChatRequest* request = c.matchRequest({{CRKChannelList, std::nullopt, std::nullopt}});
        if (request == nullptr || request->callback == nullptr || request->texts.size() >= c_maxChatListEntries)
            return;
        const std::string& name = m.params[1];
        const int users = chatNumber(m.params[2]);
        const std::string& topic = m.params[3];
        // The index is the size of the list before this entry is added, so the first channel gets
        // 0. The entry is queued under the request's operation id as the list is still running.
        c.m_callbackQueue->add(
            [fn = typedFn<ChatEnumChannelsEachFn>(request->callback), param = request->param,
             index = int(request->texts.size()), name, topic,
             users](ChatClient* client) { fn(client, 1, index, name.c_str(), topic.c_str(), users, param); },
            request->operationId, std::nullopt);
        // Kept as well for the one call with the whole list at the end. The three lists grow
        // together, since that call passes a single count for all of them.
        request->texts.push_back(name);
        request->texts2.push_back(topic);
        request->numbers.push_back(users);
    }

    static void reply323(ChatClient& c, const ChatServerMessage&)
    {
        // The callback for the complete list is the request's second one; the first has already
        // been called or queued per channel. Without a second callback the request just ends.
        if (ChatRequest* request = c.matchRequest({{CRKChannelList, std::nullopt, std::nullopt}}))
            c.endRequest(
                request, request->callback2 != nullptr,
                [fn = typedFn<ChatEnumChannelsAllFn>(request->callback2), param = request->param,
                 names = request->texts, topics = request->texts2, users = request->numbers](ChatClient* client) {
                    const auto namePointers = textPointers(names);
                    const auto topicPointers = textPointers(topics);
                    fn(client, 1, int(names.size()), namePointers.data(), topicPointers.data(), users.data(), param);
                });
    }

    // Registration.

    static void welcome(ChatClient& c, const ChatServerMessage& m)
    {
        // Only the first welcome counts, so a repeated one cannot call the connect callback twice.
        if (!c.m_connecting)
            return;
        // The server addresses the client by the nick it has registered. If that differs from the
        // one asked for, the server's version is taken over, because lines are matched against it
        // from now on.
        if (!sameText(m.params[0], c.m_nick) && !m.params[0].empty())
            c.m_nick = cutText(m.params[0], c_maxName);
        // Both flags change before the callback, which may start operations such as entering a
        // channel, and those need the connected state. The callback is the last step, so nothing
        // here runs on after it has disconnected the client.
        c.m_connecting = 0;
        c.m_connected = 1;
        if (c.m_connectCallback != nullptr)
            c.m_connectCallback(&c, 1, c.m_connectParam);
    }

    static void userAddress(ChatClient& c, const ChatServerMessage& m)
    {
        // Accepts one answer per USRIP sent, and only while registering. The flag is cleared
        // before the callback so that a second 302 line does not ask for the user name again.
        if (!c.m_awaitingUserAddress || !c.m_connecting || c.m_fillInUserCallback == nullptr)
            return;
        c.m_awaitingUserAddress = false;
        // One character more than the limit, 128 in all, is what the callback may fill. The zeroed
        // buffer gives an empty user name if the callback writes nothing.
        char user[c_maxName + 1] = {};
        c.m_fillInUserCallback(&c, addressOfUserReply(m.params[0]), user, c.m_connectParam);
        // The callback may have disconnected the client. The object still exists, as it is freed
        // only when the outermost call returns, but registration must not continue on it.
        if (c.m_freeRequested)
            return;
        // A callback may use all 128 characters, so the end is set here before the buffer is read
        // as a text.
        user[c_maxName] = '\0';
        c.m_user = user;
        // Registration was held back until now because it carries the user name that has just been
        // filled in.
        c.sendRegistration();
    }

    static void nickError(ChatClient& c, int type)
    {
        if (!c.m_connecting)
            return;
        // With a nick callback the client stays in the connecting state, so retryWithNick can
        // offer another nick on the same connection. The refused nick is copied now, as m_nick may
        // have changed when the queue runs.
        if (auto fn = c.m_nickErrorCallback) {
            c.m_callbackQueue->add([fn, param = c.m_connectParam, type,
                                    nick = c.m_nick](ChatClient* client) { fn(client, type, nick.c_str(), param); },
                                   0, std::nullopt);
            return;
        }
        // Nobody can supply another nick, so the attempt ends as a failed connection.
        c.m_connecting = 0;
        if (c.m_connectCallback != nullptr)
            c.m_connectCallback(&c, 0, c.m_connectParam);
    }

    static void reply433(ChatClient& c, const ChatServerMessage& m)
    {
        const std::string& me = m.params[0];
        const std::string& nick = m.params[1];
        // The same reply refuses a nick change and a nick at registration. A pending change with
        // this pair of nicks takes it, and its failure leaves the own nick as it was; otherwise it
        // is treated as a refusal at registration.
        if (ChatRequest* request = c.matchRequest({{CRKNickChange, me, nick}})) {
            c.endRequest(request, request->callback != nullptr,
                         [fn = typedFn<ChatChangeNickFn>(request->callback), param = request->param, me,
                          nick](ChatClient* client) { fn(client, 0, me.c_str(), nick.c_str(), param); });
            return;
        }
        nickError(c, CNENickInUse);
    }
    static void reply432(ChatClient& c, const ChatServerMessage&) { nickError(c, CNEInvalidNick); }

    static void error(ChatClient& c, const ChatServerMessage& m)
    {
        // During registration the caller has not been told of a connection yet, so the error is
        // reported as a failed connect, without the server's text. Otherwise it is a disconnection
        // with that text as the reason.
        if (!c.m_connecting) {
            c.reportDisconnected(m.params[0]);
            return;
        }
        c.m_connecting = 0;
        if (c.m_connectCallback != nullptr)
            c.m_connectCallback(&c, 0, c.m_connectParam);
    }

    // Joins refused.

    static void refuseJoin(ChatClient& c, const std::string& name, int result)
    {
        ChatRequest* request = c.matchRequest({{CRKJoin, name, std::nullopt}});
        if (request == nullptr)
            return;
        // The mark has to go together with the request. If it stayed, the channel would still
        // count as being entered although the attempt is over.
        c.removeEntering(name);
        c.endRequest(
            request, request->callback != nullptr,
            [fn = typedFn<ChatEnterChannelFn>(request->callback), param = request->param, name,
             result](ChatClient* client) { fn(client, 0, result, name.c_str(), param); },
            std::nullopt, name);
    }

    static void reply403(ChatClient& c, const ChatServerMessage& m)
    {
        const std::string& name = m.params[1];
        // An unknown channel can be the answer to a join or to a mode query, and the reply does
        // not say which. The join is tried first, and a mode query is failed only if no join for
        // the name is pending.
        if (c.matchRequest({{CRKJoin, name, std::nullopt}}) != nullptr) {
            refuseJoin(c, name, CERNoSuchChannel);
            return;
        }
        if (ChatRequest* request = c.matchRequest({{CRKMode, name, std::nullopt}}))
            c.endRequest(request, request->callback != nullptr,
                         [fn = typedFn<ChatGetChannelModeFn>(request->callback), param = request->param,
                          name](ChatClient* client) { fn(client, 0, name.c_str(), nullptr, param); });
    }
    static void reply405(ChatClient& c, const ChatServerMessage& m) { refuseJoin(c, m.params[1], CERTooManyChannels); }
    static void reply471(ChatClient& c, const ChatServerMessage& m) { refuseJoin(c, m.params[1], CERChannelFull); }
    static void reply473(ChatClient& c, const ChatServerMessage& m) { refuseJoin(c, m.params[1], CERInviteOnly); }
    static void reply474(ChatClient& c, const ChatServerMessage& m) { refuseJoin(c, m.params[1], CERBanned); }
    static void reply475(ChatClient& c, const ChatServerMessage& m) { refuseJoin(c, m.params[1], CERBadPassword); }
    static void reply476(ChatClient& c, const ChatServerMessage& m) { refuseJoin(c, m.params[1], CERBadChannelMask); }

    // Keys.

    static void reply700(ChatClient& c, const ChatServerMessage& m)
    {
        // Matched by the cookie in the third parameter, not by the nick, so several key requests
        // can be pending at once without mixing up their answers.
        ChatRequest* request = c.matchRequest({{CRKGlobalKeys, m.params[2], std::nullopt}});
        if (request == nullptr)
            return;
        size_t at = 0;
        // The server sends values alone, in the order in which the keys were asked. With the keys
        // "team" and "level", the text "\red\5" gives red and 5. The keys are therefore repeated
        // from the request, and a value missing at the end is reported as an empty text.
        Call call = [fn = typedFn<ChatGetGlobalKeysFn>(request->callback), param = request->param, nick = m.params[1],
                     keys = request->keys,
                     values = readKeyValues(m.params[3], at, request->keys.size())](ChatClient* client) {
            const auto keyPointers = textPointers(keys);
            const auto valuePointers = textPointers(values);
            fn(client, 1, nick.c_str(), int(keys.size()), keyPointers.data(), valuePointers.data(), param);
        };
        // A wide request is answered once per user and has to stay pending between the answers, so
        // they are queued under its operation id and the 701 reply ends it. Any other request is
        // over with its first answer.
        if (!request->wide)
            c.endRequest(request, request->callback != nullptr, std::move(call));
        else if (request->callback != nullptr)
            c.m_callbackQueue->add(std::move(call), request->operationId, std::nullopt);
    }

    static void reply701(ChatClient& c, const ChatServerMessage& m)
    {
        if (ChatRequest* request = c.matchRequest({{CRKGlobalKeys, m.params[2], std::nullopt}}))
            c.endRequest(request, request->callback != nullptr,
                         [fn = typedFn<ChatGetGlobalKeysFn>(request->callback), param = request->param,
                          keys = request->keys](ChatClient* client) {
                             const auto pointers = textPointers(keys);
                             // The closing call has a null user and a null value array although
                             // the count is that of the keys. A callback must test one of them
                             // before it reads values by that count.
                             fn(client, 1, nullptr, int(keys.size()), pointers.data(), nullptr, param);
                         });
    }

    static void broadcastKeys(ChatClient& c, const std::string& name, const OptText& nick, const std::string& text)
    {
        ChatChannel* channel = c.findChannel(name);
        if (channel == nullptr || channel->callbacks.broadcastKeyChanged == nullptr)
            return;
        // One line may carry several changed keys, and each is reported in its own call. The user
        // is null when the key belongs to the channel itself, which is how the 704 reply calls
        // this.
        for (const auto& [key, value] : broadcastPairs(text))
            c.queueBound(*channel, [fn = channel->callbacks.broadcastKeyChanged, param = channel->callbacks.param,
                                    name = channel->name, nick, key = key, value = value](ChatClient* client) {
                fn(client, name.c_str(), textOrNull(nick), key.c_str(), value.c_str(), param);
            });
    }

    // The values of a channel-keys reply: one per key asked, then with "b_*"
    // asked (or no key at all) the further pairs.
    static void channelKeyValues(const ChatRequest& request, const std::string& text, std::vector<std::string>& keys,
                                 std::vector<std::string>& values)
    {
        size_t at = 0;
        keys = request.keys;
        // The position carries over from the first reader to the second. With "team" asked along
        // with the broadcast keys, "\red\b_x\1" gives red for team and then the pair b_x and 1.
        // With no key asked the first reader takes nothing and the whole text is read as pairs.
        values = readKeyValues(text, at, keys.size());
        if (request.broadcastKeys || request.keys.empty())
            readKeyPairs(text, at, keys, values);
    }

    // Builds the result of one 702 or 704 line while the request still exists. It copies all it
    // needs, so the caller may end the request in the same statement or keep it for further lines.
    static Call channelKeysCall(const ChatRequest& request, const std::string& name, const OptText& nick,
                                const std::string& text)
    {
        std::vector<std::string> keys, values;
        channelKeyValues(request, text, keys, values);
        return [fn = typedFn<ChatGetChannelKeysFn>(request.callback), param = request.param, name, nick, keys,
                values](ChatClient* client) {
            const auto keyPointers = textPointers(keys);
            const auto valuePointers = textPointers(values);
            fn(client, 1, name.c_str(), textOrNull(nick), int(keys.size()), keyPointers.data(), valuePointers.data(),
               param);
        };
    }

    static void reply702(ChatClient& c, const ChatServerMessage& m)
    {
        const std::string& name = m.params[1];
        const std::string& nick = m.params[2];
        const std::string& cookie = m.params[3];
        // This cookie marks a change the server announces on its own. It is handled before the
        // requests are searched, since it answers none of them.
        if (cookie == "BCAST") {
            broadcastKeys(c, name, nick, m.params[4]);
            return;
        }
        ChatRequest* request = c.matchRequest({{CRKUserKeys, cookie, std::nullopt}});
        if (request == nullptr)
            return;
        Call call = channelKeysCall(*request, name, nick, m.params[4]);
        // As with global keys: a wide request collects one result per user and stays until the 703
        // reply, while a request for a single user ends here.
        if (!request->wide)
            c.endRequest(request, request->callback != nullptr, std::move(call));
        else if (request->callback != nullptr)
            c.m_callbackQueue->add(std::move(call), request->operationId, std::nullopt);
    }

    static void reply703(ChatClient& c, const ChatServerMessage& m)
    {
        const std::string& name = m.params[1];
        if (ChatRequest* request = c.matchRequest({{CRKUserKeys, m.params[2], std::nullopt}}))
            c.endRequest(request, request->callback != nullptr,
                         [fn = typedFn<ChatGetChannelKeysFn>(request->callback), param = request->param, name,
                          keys = request->keys](ChatClient* client) {
                             const auto pointers = textPointers(keys);
                             // The null user and null values mark the end of the list, as in the
                             // 701 reply; the count is still that of the keys asked.
                             fn(client, 1, name.c_str(), nullptr, int(keys.size()), pointers.data(), nullptr, param);
                         });
    }

    static void reply704(ChatClient& c, const ChatServerMessage& m)
    {
        const std::string& name = m.params[1];
        const std::string& cookie = m.params[2];
        if (cookie == "BCAST") {
            broadcastKeys(c, name, std::nullopt, m.params[3]);
            return;
        }
        // The channel's own keys come in a single line, so there is no wide form and the request
        // ends at once. The user given to the callback is null.
        if (ChatRequest* request = c.matchRequest({{CRKChannelKeys, cookie, std::nullopt}}))
            c.endRequest(request, request->callback != nullptr,
                         channelKeysCall(*request, name, std::nullopt, m.params[3]));
    }

    // For replies that are known but call for no action. It makes them explicit in the table; the
    // outcome is the same as for a command the table lacks.
    static void ignore(ChatClient&, const ChatServerMessage&) {}
};

// The bounds are what permits the handlers to index the parameters without a check, so a handler
// that reads parameter n needs a minimum of n + 1. 352 reads index 6 and requires 8; PART and KICK
// allow one fewer and test the size themselves. Lowering a minimum or reading a further parameter
// must be done in step with the handler.
const ChatClient::Handlers::Entry ChatClient::Handlers::c_table[] = {
    {"PRIVMSG", 2, 2, &privmsg},
    {"NOTICE", 2, 2, &notice},
    {"UTM", 2, 2, &utm},
    {"ATM", 2, 2, &atm},
    {"PING", 0, c_anyCount, &ping},
    {"NICK", 1, 1, &nick},
    {"JOIN", 1, 1, &join},
    {"PART", 1, 2, &part},
    {"KICK", 2, 3, &kick},
    {"QUIT", 1, 1, &quit},
    {"KILL", 2, 2, &kill},
    {"TOPIC", 2, 2, &topic},
    {"MODE", 2, c_anyCount, &mode},
    {"ERROR", 1, 1, &error},
    {"INVITE", 2, 2, &invite},
    {"353", 4, 4, &reply353},
    {"366", 3, 3, &reply366},
    {"332", 3, 3, &reply332},
    {"331", 2, c_anyCount, &reply331},
    {"352", 8, 8, &reply352},
    {"315", 3, 3, &reply315},
    {"302", 1, 1, &userAddress},
    {"321", 0, c_anyCount, &ignore},
    {"322", 4, 4, &reply322},
    {"323", 0, c_anyCount, &reply323},
    {"324", 3, c_anyCount, &reply324},
    {"311", 6, 6, &reply311},
    {"319", 3, 3, &reply319},
    {"318", 3, 3, &reply318},
    {"367", 3, c_anyCount, &reply367},
    {"368", 3, 3, &reply368},
    {"001", 2, 2, &welcome},
    {"700", 4, 4, &reply700},
    {"701", 4, 4, &reply701},
    {"702", 5, 5, &reply702},
    {"703", 4, 4, &reply703},
    {"704", 4, 4, &reply704},
    {"433", 3, 3, &reply433},
    {"432", 0, c_anyCount, &reply432},
    {"403", 3, 3, &reply403},
    {"405", 3, 3, &reply405},
    {"471", 3, 3, &reply471},
    {"473", 3, 3, &reply473},
    {"474", 3, 3, &reply474},
    {"475", 3, 3, &reply475},
    {"476", 3, 3, &reply476},
    {"401", 0, c_anyCount, &ignore},
};

void ChatClient::handleMessage(const ChatServerMessage& message)
{
    for (const Handlers::Entry& entry : Handlers::c_table) {
        // Numeric replies are compared as text like the named commands, so "001" keeps its zeros.
        // The first entry with the command decides.
        if (compareTextNoCase(entry.command, message.command.c_str()) != 0)
            continue;
        const int count = int(message.params.size());
        // A line with too few or too many parameters is dropped without notice, and a request
        // waiting for it is left to the time-out.
        if (count >= entry.minParams && (entry.maxParams == c_anyCount || count <= entry.maxParams))
            entry.handler(*this, message);
        return;
    }
}

// Each kind's failure result when no reply came in time.
void ChatClient::timeOutRequest(ChatRequest* request)
{
    // These are copied first because endRequest drops the request, while the queued lambdas still
    // need the names and the parameter. Each case must convert the stored callback to the type its
    // operation registered; a new kind of request with a callback needs a case here, or it would
    // end without a result.
    const OptText name = request->name;
    const OptText name2 = request->name2;
    void* param = request->param;
    const bool has = request->callback != nullptr;
    switch (request->kind) {
    case CRKChannelList:
        // The failure goes to the callback for the whole list alone. Channels already reported one
        // by one are not taken back.
        endRequest(request, request->callback2 != nullptr,
                   [fn = typedFn<ChatEnumChannelsAllFn>(request->callback2), param](ChatClient* c) {
                       fn(c, 0, 0, nullptr, nullptr, nullptr, param);
                   });
        return;
    case CRKJoin:
        // As when a join is refused, the mark goes with the request so that the channel no longer
        // counts as being entered.
        removeEntering(*name);
        endRequest(
            request, has,
            [fn = typedFn<ChatEnterChannelFn>(request->callback), param, name](ChatClient* c) {
                fn(c, 0, CERTimedOut, textOrNull(name), param);
            },
            std::nullopt, name);
        return;
    case CRKTopic:
        endRequest(
            request, has,
            [fn = typedFn<ChatGetChannelTopicFn>(request->callback), param, name](ChatClient* c) {
                fn(c, 0, textOrNull(name), nullptr, param);
            },
            name);
        return;
    case CRKUserList:
        endRequest(request, has, [fn = typedFn<ChatEnumUsersFn>(request->callback), param, name](ChatClient* c) {
            fn(c, 0, textOrNull(name), 0, nullptr, nullptr, param);
        });
        return;
    case CRKUserInfo:
        // Details that a 311 line had already stored in the request are not delivered: the
        // callback gets null for all of them and no channels.
        endRequest(request, has, [fn = typedFn<ChatGetUserInfoFn>(request->callback), param, name](ChatClient* c) {
            fn(c, 0, textOrNull(name), nullptr, nullptr, nullptr, 0, nullptr, param);
        });
        return;
    case CRKMode:
        endRequest(request, has, [fn = typedFn<ChatGetChannelModeFn>(request->callback), param, name](ChatClient* c) {
            fn(c, 0, textOrNull(name), nullptr, param);
        });
        return;
    case CRKUserMode:
        // The request is keyed by nick and then channel, whereas the callback takes the channel
        // first, so the two names change places.
        endRequest(request, has,
                   [fn = typedFn<ChatGetUserModeFn>(request->callback), param, name, name2](ChatClient* c) {
                       fn(c, 0, textOrNull(name2), textOrNull(name), 0, param);
                   });
        return;
    case CRKBanList:
        endRequest(request, has, [fn = typedFn<ChatEnumChannelBansFn>(request->callback), param, name](ChatClient* c) {
            fn(c, 0, textOrNull(name), 0, nullptr, param);
        });
        return;
    case CRKNickChange:
        // The first name is the old nick and the second the one asked for, which is the order the
        // callback expects.
        endRequest(request, has,
                   [fn = typedFn<ChatChangeNickFn>(request->callback), param, name, name2](ChatClient* c) {
                       fn(c, 0, textOrNull(name), textOrNull(name2), param);
                   });
        return;
    case CRKBasicInfo:
        endRequest(request, has, [fn = typedFn<ChatGetBasicUserInfoFn>(request->callback), param, name](ChatClient* c) {
            fn(c, 0, textOrNull(name), nullptr, nullptr, param);
        });
        return;
    case CRKChannelBasicInfo:
        // Also ends a list of which some users may have been reported already; success 0
        // distinguishes it from the regular closing call, which has a null nick too.
        endRequest(request, has,
                   [fn = typedFn<ChatGetChannelBasicUserInfoFn>(request->callback), param, name](ChatClient* c) {
                       fn(c, 0, textOrNull(name), nullptr, nullptr, nullptr, param);
                   });
        return;
    case CRKGlobalKeys:
        // No user is given, since the name of this request is its cookie and means nothing to the
        // caller. Unlike the closing call of the 701 reply, the count is 0 and the keys are null.
        endRequest(request, has, [fn = typedFn<ChatGetGlobalKeysFn>(request->callback), param](ChatClient* c) {
            fn(c, 0, nullptr, 0, nullptr, nullptr, param);
        });
        return;
    case CRKUserKeys:
    case CRKChannelKeys:
        // Both kinds share a callback type. Channel and user are null for the same reason as
        // above: the request is named by its cookie, not by the channel.
        endRequest(request, has, [fn = typedFn<ChatGetChannelKeysFn>(request->callback), param](ChatClient* c) {
            fn(c, 0, nullptr, nullptr, 0, nullptr, nullptr, param);
        });
        return;
    default: // ban, new user list: no result
        dropRequest(request);
        return;
    }
}

} // namespace tovi::matchmaking
