// The chat client against a stand-in server on the in-memory network with
// the fake clock: registration and nick errors, channels and their users,
// messages, topics and modes, kicks, the pending requests with their
// time-outs, the key commands, and what the server's lines may not do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChatFixture.h"

using namespace chattest;
using Lines = std::vector<std::string>;

// think() does the client's work: until it runs, neither NICK nor USER has reached the server.
// getNick() stays empty until the 001 reply, and the nick then comes from that reply's target, so
// a server that turns Ann into Ann_2 is believed over the request.
TEST_F(ChatTest, ConnectRegistersAndTakesTheNickTheWelcomeGives)
{
    client = connect();
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->connecting());
    EXPECT_STREQ(client->getNick(), "");
    client->think();
    EXPECT_EQ(server.lines(), (Lines{"NICK Ann", "USER ann 127.0.0.1 127.0.0.1 :Ann A."}));
    serve({":srv 001 Ann_2 :Welcome to the chat"});
    EXPECT_TRUE(client->connected());
    EXPECT_FALSE(client->connecting());
    EXPECT_STREQ(client->getNick(), "Ann_2");
    EXPECT_EQ(recorder.take(), Lines{"connect 1"});
    expectOnlyLoopback();
}

TEST_F(ChatTest, NickErrorsWhileConnecting)
{
    // One refused registration: what the client asks for, the first line the server must see, the
    // server's answer, and what the recorder must hold afterwards. nickErrorCallback says whether
    // connect() is given a nick-error callback at all, which decides between a retry and an
    // outright failure.
    struct Case {
        const char* nick;
        bool nickErrorCallback;
        std::string registration;
        std::string reply;
        Lines events;
    };
    // With a callback, 433 reports 0 and 432 reports 1, in both cases with the nick the caller
    // asked for: "9lives" comes back although "1" went over the wire. Without a callback the same
    // 433 ends the attempt as "connect 0", and so does an ERROR line even when a callback is
    // there.
    const Case cases[] = {
        {"Ann", true, "NICK Ann", ":srv 433 * Ann :Nickname is already in use", {"nickError 0 Ann"}},
        // An invalid nick is registered as "1" so that the server's refusal
        // takes the nick-error path.
        {"9lives", true, "NICK 1", ":srv 432 * 1 :Erroneous nickname", {"nickError 1 9lives"}},
        {"Ann", false, "NICK Ann", ":srv 433 * Ann :Nickname is already in use", {"connect 0"}},
        {"Ann", true, "NICK Ann", "ERROR :Closing link", {"connect 0"}},
    };
    for (const Case& c : cases) {
        ChatClient* chat = connect(c.nick, c.nickErrorCallback);
        ASSERT_NE(chat, nullptr) << c.reply;
        chat->think();
        EXPECT_EQ(server.lines().at(0), c.registration) << c.reply;
        server.sendLines({c.reply});
        chat->think();
        EXPECT_EQ(recorder.take(), c.events) << c.reply;
        // The attempt stays open only if the caller can be asked for another nick and the reply is
        // a numeric, which starts with ':'. Rows one and two therefore stay connecting; row three
        // has no callback and row four starts with 'E', so both are over.
        EXPECT_EQ(chat->connecting(), c.nickErrorCallback && c.reply[0] == ':') << c.reply;
        ChatClient::disconnect(chat);
        // Throws away what disconnect() reported, so that it does not show up among the next
        // case's events.
        recorder.take();
    }
}

// After a nick error the connection is kept and only a new NICK goes out; USER is not repeated.
// The client can then be welcomed as if the first nick had been accepted.
TEST_F(ChatTest, RetryWithNickAfterANickError)
{
    client = connect();
    serve({":srv 433 * Ann :Nickname is already in use"});
    EXPECT_EQ(recorder.take(), Lines{"nickError 0 Ann"});
    // Called for its side effect: lines() hands over and forgets what the server has received, so
    // the check after the retry sees the retry's line alone.
    server.lines();
    client->retryWithNick("Ann_");
    serve({":srv 001 Ann_ :Welcome"});
    EXPECT_EQ(server.lines(), Lines{"NICK :Ann_"});
    EXPECT_EQ(recorder.take(), Lines{"connect 1"});
    EXPECT_STREQ(client->getNick(), "Ann_");
    // Too long a nick answers the connection attempt at once, with failure.
    ChatClient* other = connect("Bo");
    // 128 characters is the length refused here. The answer comes from inside the call, with no
    // think() and no line from the server.
    other->retryWithNick(std::string(128, 'x').c_str());
    EXPECT_EQ(recorder.take(), Lines{"connect 0"});
    // This second client is held only by a local variable, so it has to be disconnected here.
    ChatClient::disconnect(other);
}

// A refusal is told by the null return alone: the connected callback is not run, which the last
// check of the recorder confirms. Callers have to test the pointer and cannot count on a "connect
// 0".
TEST_F(ChatTest, ConnectRefusesAtOnce)
{
    // One character more than the longest text accepted, used in turn for the nick, the name and
    // the server.
    const std::string longText(128, 'n');
    struct Case {
        const char* server;
        const char* nick;
        const char* name;
    };
    const Case cases[] = {
        {"", "Ann", "Ann"},                // no chat server set
        {"unknown.invalid", "Ann", "Ann"}, // does not resolve
        {"127.0.0.1", longText.c_str(), "Ann"},
        {"127.0.0.1", "Ann", longText.c_str()},
        {longText.c_str(), "Ann", "Ann"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatClient::connect(c.server, c_chatPort, c.nick, nullptr, c.name, recorder.global(), nullptr,
                                      nullptr, &Recorder::connected, &recorder, false),
                  nullptr);
    // Shows that the cases above were turned down before a connection was opened. It has to stand
    // before the attempt on the other port, which does get as far as the network.
    EXPECT_TRUE(net.connections().empty());
    // Nobody listens on another port: the connection is refused.
    EXPECT_EQ(ChatClient::connect("127.0.0.1", 6668, "Ann", nullptr, "Ann", recorder.global(), nullptr, nullptr,
                                  &Recorder::connected, &recorder, false),
              nullptr);
    EXPECT_TRUE(recorder.take().empty());
}

TEST_F(ChatTest, BlockingConnectWaitsForTheWelcomeOrGivesUp)
{
    // The welcome has to be arranged before the blocking call, because the test gets no chance to
    // act until connect() returns.
    server.greetWith({":srv 001 Ann :Welcome"});
    client = connect("Ann", true, true);
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->connected());
    EXPECT_EQ(recorder.take(), Lines{"connect 1"});

    // A server that says nothing: the wait ends after 30 s and nothing is left.
    server.greetWith({});
    // Nothing in the test moves the fake clock during the call, so the time measured below is what
    // the blocking wait itself let pass.
    const uint64_t start = net.clock().milliseconds();
    EXPECT_EQ(connect("Bo", true, true), nullptr);
    EXPECT_GE(net.clock().milliseconds() - start, ChatClient::c_requestTimeout);
    // A blocking attempt that runs out of time gives a null return and a "disconnected" with no
    // reason. No "connect 0" comes with it, unlike the attempt that does not block.
    EXPECT_EQ(recorder.take(), Lines{"disconnected "});
}

// Without waiting too: a server that takes the connection and then says
// nothing fails the attempt after 30 s; each nick sent (a retry after a
// nick error) gives it another 30 s, and a welcome in time ends it.
TEST_F(ChatTest, ARegistrationNeverAnsweredFailsAfterThirtySeconds)
{
    client = connect();
    client->think();
    // Pins the edge of the time-out: at exactly 30,000 ms the attempt is still open, and it fails
    // once the 2 ms below have passed as well.
    net.clock().advance(ChatClient::c_requestTimeout);
    client->think();
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_TRUE(client->connecting());
    net.clock().advance(2);
    client->think();
    EXPECT_EQ(recorder.take(), Lines{"connect 0"});
    EXPECT_FALSE(client->connecting());
    // Far beyond the deadline again, to show that a failed attempt is finished and does not report
    // a second time.
    net.clock().advance(ChatClient::c_requestTimeout * 2);
    client->think();
    EXPECT_TRUE(recorder.events.empty()) << "answered once";
    ChatClient::disconnect(client);
    // The fixture's pointer is cleared before it is used for the second half, as the client it
    // named has been disconnected.
    client = nullptr;
    recorder.take();

    client = connect();
    // Traces the renewed deadline: 20 s pass before the nick error and 20 s after the retry. That
    // is 40 s since the first nick, past the limit, but only 20 s since the second, so the attempt
    // must still be open.
    net.clock().advance(20000);
    serve({":srv 433 * Ann :Nickname is already in use"});
    EXPECT_EQ(recorder.take(), Lines{"nickError 0 Ann"});
    client->retryWithNick("Ann_");
    net.clock().advance(20000);
    client->think();
    EXPECT_TRUE(recorder.events.empty()) << "the retry's nick has 30 s of its own";
    serve({":srv 001 Ann_ :Welcome"});
    EXPECT_EQ(recorder.take(), Lines{"connect 1"});
    // A minute of silence after the welcome: the registration's deadline has to be dropped on
    // success, or it would fire here on a connected client.
    net.clock().advance(ChatClient::c_requestTimeout * 2);
    client->think();
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_TRUE(client->connected());
}

// With a fill-in callback the registration is held back. USRIP goes out alone, the address is what
// follows the '@' in the 302 reply, and the callback's answer becomes the user name in USER. NICK
// and USER are sent only after that.
TEST_F(ChatTest, FillInUserAsksForTheAddressFirst)
{
    client = ChatClient::connect("127.0.0.1", c_chatPort, "Ann", nullptr, "Ann A.", recorder.global(), nullptr,
                                 &Recorder::fillInUser, &Recorder::connected, &recorder, false);
    client->think();
    EXPECT_EQ(server.lines(), Lines{"USRIP"});
    serve({":srv 302 :=+@10.1.2.3"});
    EXPECT_EQ(recorder.take(), Lines{"fillInUser 10.1.2.3"});
    EXPECT_EQ(sent(), (Lines{"NICK Ann", "USER filled 127.0.0.1 127.0.0.1 :Ann A."}));
    // A second answer changes nothing.
    serve({":srv 302 :=+@10.9.9.9"});
    EXPECT_TRUE(recorder.take().empty());
}

TEST_F(ChatTest, FixNick)
{
    // The first character has a stricter rule than the rest: a digit or '-' there is kept and gets
    // '_' put before it. Elsewhere a character that is not allowed is replaced one for one, so the
    // space and the '!' of "a b!c" give "a_b_c". The brackets and signs of the fifth row pass
    // unchanged, and an empty nick stays empty rather than becoming "_".
    const std::pair<const char*, const char*> cases[] = {
        {"Ann", "Ann"},     {"9lives", "_9lives"},          {"-x", "_-x"},
        {"a b!c", "a_b_c"}, {"[x]_^{|}`\\", "[x]_^{|}`\\"}, {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ChatClient::fixNick(in), out) << in;
}

TEST_F(ChatTest, EnterChannelResults)
{
    // A fatal assertion inside a helper ends only that helper. The wrapper ends the test too, so
    // that the lines below do not go on with a client that never got connected.
    ASSERT_NO_FATAL_FAILURE(connectAnn());
    const std::pair<const char*, int> refusals[] = {
        {"403", CERNoSuchChannel}, {"471", CERChannelFull},     {"473", CERInviteOnly},    {"474", CERBanned},
        {"475", CERBadPassword},   {"405", CERTooManyChannels}, {"476", CERBadChannelMask}};
    // The same channel name is used for each refusal on purpose: the next enterChannel() works
    // only if the refusal before it has fully ended the earlier attempt.
    for (const auto& [numeric, result] : refusals) {
        client->enterChannel("#closed", "pw", recorder.channel(), &Recorder::entered, &recorder, false);
        serve({":srv " + std::string(numeric) + " Ann #closed :No"});
        EXPECT_EQ(recorder.take(), Lines{"enter 0 " + std::to_string(result) + " #closed"}) << numeric;
    }
    // All the JOIN lines have piled up since the connection, so front() is the first of them; the
    // password follows the channel as a second parameter.
    EXPECT_EQ(server.lines().front(), "JOIN #closed pw");
    // No answer at all: timed out after 30 s.
    client->enterChannel("#silent", nullptr, recorder.channel(), &Recorder::entered, &recorder, false);
    // One millisecond past the limit, since a request that is exactly 30 s old has not timed out
    // yet.
    net.clock().advance(ChatClient::c_requestTimeout + 1);
    client->think();
    EXPECT_EQ(recorder.take(), Lines{"enter 0 7 #silent"});
    // The refused and silent channels are no longer being entered: a join
    // echo for them now creates nothing.
    serve({":Ann!ann@h JOIN #closed"});
    // -1 means that the channel is not in the client's table, as opposed to a channel with 0
    // users.
    EXPECT_EQ(client->getChannelNumUsers("#closed"), -1);
}

// Results are delivered in the order of their requests, so one that cannot be delivered yet holds
// back those behind it. A blocking call on such a later result must still come to an end.
TEST_F(ChatTest, AWaitForAResultThatCannotBeDeliveredEnds)
{
    ASSERT_NO_FATAL_FAILURE(connectAnn());
    client->enterChannel("#halvo", nullptr, recorder.channel(), &Recorder::entered, &recorder, false);
    // Only the echo of the join is sent, without the 366 that ends the names. The channel is
    // therefore in the table, but the result of entering it is still open.
    serve({":Ann!ann@h JOIN #halvo"});
    // The topic's result waits for the join's, which waits behind it: the
    // blocking call gives up after the request time-out instead of hanging.
    auto topic = [](ChatClient*, int success, const char* channel, const char* text, void* p) {
        // The lambda captures nothing, so it can be passed as a plain function pointer; the
        // recorder reaches it through the user pointer p.
        Recorder::note(nullptr, p, "getTopic " + std::to_string(success) + " " + channel + " " + text);
    };
    const uint64_t start = net.clock().milliseconds();
    // The 0 returned here does not say that the topic was delivered: its callback runs only in the
    // think() calls that follow.
    EXPECT_EQ(client->getChannelTopic("#halvo", topic, &recorder, true), 0);
    EXPECT_GT(net.clock().milliseconds() - start, ChatClient::c_requestTimeout);
    client->think();
    client->think();
    // By now the join itself has timed out, with result 7, which lets the topic's result through
    // after it. The topic is a success with empty text, as none was ever set.
    EXPECT_EQ(recorder.take(), (Lines{"enter 0 7 #halvo", "getTopic 1 #halvo "}));
}

TEST_F(ChatTest, NamesTheServerSendsAreBounded)
{
    ASSERT_NO_FATAL_FAILURE(joinHalvo());
    // Channel names that would carry a second parameter, or pass the limit, are refused.
    client->enterChannel("#a b", nullptr, recorder.channel(), &Recorder::entered, &recorder, false);
    // '#' and 127 letters make 128 characters, the first length that is refused. Both names are
    // answered with result 8 and neither sends a JOIN.
    client->enterChannel(("#" + std::string(127, 'c')).c_str(), nullptr, recorder.channel(), &Recorder::entered,
                         &recorder, false);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(recorder.take(), (Lines{"enter 0 8 #a b", "enter 0 8 #" + std::string(127, 'c')}));
    // A channel's users stop at 10,000.
    client->setQuietMode(true);
    // Leaving quiet mode makes the client build its user lists anew from the next names replies,
    // so the count below holds just the nicks sent here and not the three users from joinHalvo().
    client->setQuietMode(false);
    std::vector<std::string> lines;
    // 21 lines of 500 different nicks, u0 to u10499, make 10,500, which is 500 over the limit. The
    // names are spread over many lines because a single line has a length limit of its own.
    for (int line = 0; line < 21; ++line) {
        std::string names;
        for (int i = 0; i < 500; ++i)
            names += " u" + std::to_string(line * 500 + i);
        // substr(1) drops the space that the loop put before the first name.
        lines.push_back(":srv 353 Ann = #halvo :" + names.substr(1));
    }
    lines.push_back(":srv 366 Ann #halvo :End");
    serve(lines);
    // The surplus is left out without an error or a cut connection, and the first 10,000 stay.
    EXPECT_EQ(client->getChannelNumUsers("#halvo"), 10000);
}

TEST_F(ChatTest, UserListsComeFromTheTableOrTheServer)
{
    ASSERT_NO_FATAL_FAILURE(joinHalvo());
    // Channel names are matched without regard to case.
    EXPECT_EQ(client->getChannelNumUsers("#HALVO"), 3);
    // Joined: answered before the call returns, nothing sent.
    client->enumUsers("#halvo", &Recorder::enumUsers, &recorder, false);
    // A fatal check, because the next line reads the first event and would read past the end of an
    // empty list.
    ASSERT_EQ(recorder.events.size(), 1u);
    const std::string list = recorder.take()[0];
    // The users are looked for one by one, so that the test does not depend on the order in which
    // the table lists them. The number after the colon is the user's mode: 2 for '@', 1 for '+'
    // and 0 for neither.
    for (const char* user : {"Ann:0", "Bob:2", "Cy:0"})
        EXPECT_NE(list.find(user), std::string::npos) << list;
    EXPECT_TRUE(server.lines().empty());
    // Another channel: asked, answered from a later think.
    client->enumUsers("#other", &Recorder::enumUsers, &recorder, false);
    EXPECT_EQ(sent(), Lines{"NAMES #other"});
    EXPECT_TRUE(recorder.events.empty());
    serve({":srv 353 Ann = #other :Dee +Eve", ":srv 353 Ann = #other :Fay", ":srv 366 Ann #other :End"});
    // The 353 lines are gathered and the callback runs once, at the 366. The '+' before Eve is
    // taken off the nick and turned into mode 1.
    EXPECT_EQ(recorder.take(), Lines{"users 1 #other Dee:0,Eve:1,Fay:0"});
    // Every channel: the names of all, ended by "*".
    client->enumUsers(nullptr, &Recorder::enumUsers, &recorder, false);
    EXPECT_EQ(sent(), Lines{"NAMES"});
    serve({":srv 353 Ann = #a :Gus", ":srv 353 Ann = #b :@Hal", ":srv 366 Ann * :End"});
    // With no channel given, the callback's channel is null too, printed as "(null)", and the
    // names from #a and #b end up in one list.
    EXPECT_EQ(recorder.take(), Lines{"users 1 (null) Gus:0,Hal:2"});
}

TEST_F(ChatTest, BlockingOperationsReturnOnceTheirResultIsDelivered)
{
    ASSERT_NO_FATAL_FAILURE(connectAnn());
    // The reply is there before the request goes out; the loop handles it.
    server.sendLines({":srv 353 Ann = #other :Dee", ":srv 366 Ann #other :End"});
    // No think() may come between queuing the reply and this call. It would handle the lines while
    // no request was waiting, and the call would then run into its time-out.
    EXPECT_EQ(client->enumUsers("#other", &Recorder::enumUsers, &recorder, true), 0);
    EXPECT_EQ(recorder.take(), Lines{"users 1 #other Dee:0"});
    // Without a reply the wait ends with the time-out result.
    const uint64_t start = net.clock().milliseconds();
    // The return value is 0 here just as in the successful call above, so only the success
    // argument of the callback tells a time-out from an answer.
    EXPECT_EQ(client->enumUsers("#gone", &Recorder::enumUsers, &recorder, true), 0);
    EXPECT_EQ(recorder.take(), Lines{"users 0 #gone "});
    EXPECT_GT(net.clock().milliseconds() - start, ChatClient::c_requestTimeout);
}

TEST_F(ChatTest, TimeOutsAreRenewedByEachMatchingReply)
{
    ASSERT_NO_FATAL_FAILURE(connectAnn());
    client->enumUsers("#big", &Recorder::enumUsers, &recorder, false);
    // Three rounds of 29 s come to 87 s, almost three times the limit, yet the request stays alive
    // because each 353 for #big starts its 30 s again.
    for (int i = 0; i < 3; ++i) {
        net.clock().advance(29000);
        serve({":srv 353 Ann = #big :u" + std::to_string(i)});
        EXPECT_TRUE(recorder.events.empty()) << i;
    }
    net.clock().advance(29000);
    client->think();
    EXPECT_TRUE(recorder.events.empty());
    // 29,000 + 1,002 = 30,002 ms since the last matching line, so the request is now overdue.
    net.clock().advance(1002);
    client->think();
    // The names u0, u1 and u2 had already arrived, but a time-out reports failure with an empty
    // list and not the part that was gathered.
    EXPECT_EQ(recorder.take(), Lines{"users 0 #big "});
    // A reply after the time-out matches nothing.
    serve({":srv 366 Ann #big :End"});
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ChatTest, MessagesOfEveryType)
{
    ASSERT_NO_FATAL_FAILURE(joinHalvo());
    // The literals are cut after \x01 because a hex escape takes in as many hex digits as follow:
    // the "AC" of ACTION would become part of the number. Nine lines give seven events: the
    // VERSION request and the message for a channel we are not in are dropped. The private message
    // is addressed to "ann", which shows that our own nick is matched without regard to case.
    serve({
        ":Bob!b@h PRIVMSG #halvo :hello all",
        ":Bob!b@h PRIVMSG #halvo :\x01"
        "ACTION waves\x01",
        ":Bob!b@h PRIVMSG #halvo :\x01"
        "VERSION\x01",
        ":Bob!b@h NOTICE #halvo :mind the gap",
        ":Bob!b@h UTM #halvo :u data",
        ":Bob!b@h ATM #halvo :a data",
        ":Bob!b@h PRIVMSG ann :just you",
        ":Bob!b@h PRIVMSG #elsewhere :not ours",
        ":Bob!b@h INVITE Ann #secret",
    });
    EXPECT_EQ(recorder.take(), (Lines{"message #halvo Bob hello all 0", "message #halvo Bob waves 1",
                                      "message #halvo Bob mind the gap 2", "message #halvo Bob u data 3",
                                      "message #halvo Bob a data 4", "private Bob just you 0", "invited #secret Bob"}));

    // Sending: the line of each type; a channel message comes back as ours.
    for (int type = 0; type <= 5; ++type)
        client->sendChannelMessage("#halvo", "hi", type);
    // Empty text sends nothing and reports nothing. The same goes for type 5 in the loop above,
    // which is one past the last type, so the six types leave five lines.
    client->sendChannelMessage("#halvo", "", CMTNormal);
    client->sendUserMessage("Bob", "psst", CMTNotice);
    client->think();
    EXPECT_EQ(server.lines(), (Lines{"PRIVMSG #halvo :hi",
                                     "PRIVMSG #halvo :\x01"
                                     "ACTION hi\x01",
                                     "NOTICE #halvo :hi", "UTM #halvo :hi", "ATM #halvo :hi", "NOTICE Bob :psst"}));
    // The server sent nothing back, so these events come from the client itself. The notice to Bob
    // is not among them: only channel messages are echoed.
    EXPECT_EQ(recorder.take(), (Lines{"message #halvo Ann hi 0", "message #halvo Ann hi 1", "message #halvo Ann hi 2",
                                      "message #halvo Ann hi 3", "message #halvo Ann hi 4"}));
}

TEST_F(ChatTest, OtherUsersJoinLeaveAndChangeNicks)
{
    ASSERT_NO_FATAL_FAILURE(joinHalvo());
    // The KILL names Dora, the nick that Dee took two lines earlier, so it finds a user only if
    // the rename has changed the key in the channel's table.
    serve({":Dee!d@h.example JOIN #halvo", ":Cy!c@h PART #halvo :bye", ":Dee!d@h NICK Dora", ":Bob!b@h QUIT :gone",
           ":srv KILL Dora :spam"});
    // The number after the nick in "parted" is the kind of leaving: 0 for PART, 1 for QUIT and 3
    // for KILL. Joining and leaving are each followed by a "listUpdated", a rename is not. The
    // last field is the kicker, null here as nobody was kicked.
    EXPECT_EQ(recorder.take(),
              (Lines{"joined #halvo Dee 0", "listUpdated #halvo", "parted #halvo Cy 0 bye (null)", "listUpdated #halvo",
                     "renamed #halvo Dee Dora", "parted #halvo Bob 1 gone (null)", "listUpdated #halvo",
                     "parted #halvo Dora 3 spam (null)", "listUpdated #halvo"}));
    // 3 users + Dee - Cy - Bob - Dora leaves 1, ourselves.
    EXPECT_EQ(client->getChannelNumUsers("#halvo"), 1);
    // A joining user's address is known from the prefix.
    serve({":Eve!eve@10.0.0.5 JOIN #halvo"});
    std::string user, address;
    // Answered from what the client already knows: the address was taken from the JOIN line's
    // prefix, and no request is made.
    EXPECT_TRUE(client->getBasicUserInfoNoWait("Eve", user, address));
    EXPECT_EQ(user + "@" + address, "eve@10.0.0.5");
}

TEST_F(ChatTest, TopicsAndModes)
{
    ASSERT_NO_FATAL_FAILURE(joinHalvo());
    // The mode asked after the join is reported once, when first known.
    serve({":srv 324 Ann #halvo +tnl 25", ":srv 324 Ann #halvo +i"});
    // Mode letters take their parameters from left to right: o gets Cy, v gets Bob and k gets
    // s3cret. Topic text runs to the end of the line, so the colon in "Rules: none" belongs to it.
    serve({":Bob!b@h TOPIC #halvo :Rules: none", ":Bob!b@h MODE #halvo +o-v+k Cy Bob s3cret",
           ":Bob!b@h MODE #halvo -l+m"});
    // The six digits stand for i, p, s, m, n and t, followed by the limit, so +tnl 25 reads
    // "000011 25". Bob loses voice but is still an operator, hence his mode stays 2. The later +k
    // and -l+m raise no mode event.
    EXPECT_EQ(recorder.take(), (Lines{"mode #halvo 000011 25", "topic #halvo Rules: none", "userMode #halvo Cy 2",
                                      "userMode #halvo Bob 2"}));
    auto mode = [](ChatClient*, int success, const char* channel, const ChatChannelMode* m, void* p) {
        Recorder::note(nullptr, p, "getMode " + std::to_string(success) + " " + channel + " " + Recorder::modeText(m));
    };
    auto password = [](ChatClient*, int success, const char* channel, int enabled, const char* text, void* p) {
        Recorder::note(nullptr, p,
                       "password " + std::to_string(success) + " " + channel + " " + std::to_string(enabled) + " " +
                           text);
    };
    auto topic = [](ChatClient*, int success, const char* channel, const char* text, void* p) {
        Recorder::note(nullptr, p, "getTopic " + std::to_string(success) + " " + channel + " " + orNull(text));
    };
    client->getChannelMode("#halvo", mode, &recorder, false);
    client->getChannelPassword("#halvo", password, &recorder, false);
    client->getChannelTopic("#halvo", topic, &recorder, false);
    client->think();
    // All three come from the channel's table, without a line to the server. The mode is 000011
    // with m added and the limit taken away, which gives "000111 0". The +i of the second 324
    // reply is not in it, so that reply was ignored as a whole and not merged.
    EXPECT_EQ(recorder.take(),
              (Lines{"getMode 1 #halvo 000111 0", "password 1 #halvo 1 s3cret", "getTopic 1 #halvo Rules: none"}));
    EXPECT_TRUE(server.lines().empty());
    // A channel never entered: asked, and its result (bound to a channel
    // that is not in the table) never delivered.
    client->getChannelTopic("#other", topic, &recorder, false);
    client->getChannelMode("#other", mode, &recorder, false);
    serve({":srv 332 Ann #other :theirs", ":srv 324 Ann #other +s"});
    EXPECT_EQ(server.lines(), (Lines{"TOPIC #other", "MODE #other"}));
    // The mode of a channel that is not in the table does get delivered, unlike its topic.
    EXPECT_EQ(recorder.take(), Lines{"getMode 1 #other 001000 0"});

    // Only two fields are set; the others are expected to be zero by default, and the line sent
    // below turns each of those flags off explicitly.
    ChatChannelMode set;
    set.moderated = 1;
    set.limit = 12;
    client->setChannelMode("#halvo", set);
    client->setChannelTopic("#halvo", nullptr);
    client->setUserMode("#halvo", "Cy", CUMVoice);
    client->think();
    // A mode is sent as the full state, with a '+' or '-' for each flag, so setting one flag
    // without filling in the rest clears the others on the server. A null topic goes out as an
    // empty one. Cy became an operator above, so giving him voice takes two lines: first -o, then
    // +v.
    EXPECT_EQ(server.lines(),
              (Lines{"MODE #halvo -i-p-s+m-n-t+l 12", "TOPIC #halvo :", "MODE #halvo -o Cy", "MODE #halvo +v Cy"}));
}

TEST_F(ChatTest, AKickOfOurOwnDropsWhatWaitsForTheChannel)
{
    ASSERT_NO_FATAL_FAILURE(connectAnn());
    // The channel's callbacks are handed over here, before it is known whether the join will
    // succeed.
    client->enterChannel("#halvo", nullptr, recorder.channel(), &Recorder::entered, &recorder, false);
    // Joined on the server, the join's result not yet delivered: the message
    // waits for it, and the kick that follows drops it.
    serve({":Ann!ann@h JOIN #halvo", ":Bob!b@h PRIVMSG #halvo :early"});
    EXPECT_TRUE(recorder.events.empty());
    serve({":srv 366 Ann #halvo :End", ":Bob!b@h TOPIC #halvo :soon gone", ":Bob!b@h KICK #halvo Ann :out"});
    // The 366 frees the join's result, which is delivered before the kick. The early message and
    // the new topic were both for a channel that has gone by the time callbacks run, so neither is
    // reported.
    EXPECT_EQ(recorder.take(), (Lines{"enter 1 0 #halvo", "kicked #halvo Bob out"}));
    client->think();
    EXPECT_TRUE(recorder.events.empty());
    // Our own kick removes the channel from the table, so the count is -1 again.
    EXPECT_EQ(client->getChannelNumUsers("#halvo"), -1);

    // A message that waited for the join result comes after it.
    client->enterChannel("#again", nullptr, recorder.channel(), &Recorder::entered, &recorder, false);
    serve({":Ann!ann@h JOIN #again", ":Bob!b@h PRIVMSG #again :waited", ":srv 366 Ann #again :End"});
    client->think();
    EXPECT_EQ(recorder.take(), (Lines{"enter 1 0 #again", "message #again Bob waited 0"}));
    // Another user kicked: parted with the reason and the kicker.
    serve({":Bob!b@h JOIN #again", ":Ann!ann@h KICK #again Bob"});
    // A kick is kind 2. The two spaces before Ann enclose an empty reason, as this KICK line has
    // none.
    EXPECT_EQ(recorder.take(),
              (Lines{"joined #again Bob 0", "listUpdated #again", "parted #again Bob 2  Ann", "listUpdated #again"}));
}

TEST_F(ChatTest, LinesAcrossReceives)
{
    ASSERT_NO_FATAL_FAILURE(joinHalvo());
    // Two in one piece, one over two pieces, stray line ends, trailing spaces.
    server.send(":Bob!b@h PRIVMSG #halvo :one\r\n:Bob!b@h PRIVMSG #halvo :two\r\n:Bob!b@h PRIV");
    // The last piece has no line end yet, so ":Bob!b@h PRIV" must be kept until the next receive
    // and must not be handled as a line of its own.
    client->think();
    EXPECT_EQ(recorder.take(), (Lines{"message #halvo Bob one 0", "message #halvo Bob two 0"}));
    // The piece completes the stored start to a PRIVMSG. A bare \n ends a line as well as \r\n
    // does, the spaces at the end of the text are cut, and the empty lines that follow yield
    // nothing.
    server.send("MSG #halvo :three   \n\n\r\n");
    client->think();
    EXPECT_EQ(recorder.take(), Lines{"message #halvo Bob three 0"});
    // PING is answered with what follows it, a colon and all.
    serve({"PING :chat.example", "PING token"});
    EXPECT_EQ(sent(), (Lines{"PONG :chat.example", "PONG token"}));
}

TEST_F(ChatTest, TheServerGoingAwayIsReportedOnce)
{
    ASSERT_NO_FATAL_FAILURE(joinHalvo());
    // Lines before the end are still handled; the ERROR's text is the reason.
    server.sendLines({":Bob!b@h PRIVMSG #halvo :last words", "ERROR :Closing link"});
    server.hangUp();
    client->think();
    // A second round on the closed connection, to show that the loss is not reported again.
    client->think();
    EXPECT_EQ(recorder.take(), (Lines{"message #halvo Bob last words 0", "disconnected Closing link"}));
    EXPECT_FALSE(client->connected());
    // Sending without a connection is ignored quietly: there is no error and no echo of the
    // message. disconnect() then adds no second "disconnected", because the loss has been reported
    // already.
    client->sendChannelMessage("#halvo", "anyone?", CMTNormal);
    ChatClient::disconnect(client);
    client = nullptr;
    EXPECT_TRUE(recorder.take().empty());

    // Hanging up before the welcome answers the connection attempt too.
    client = connect();
    server.hangUp();
    client->think();
    // Two events, the failed attempt first. "Disconnected" is the reason used when no ERROR line
    // has supplied one.
    EXPECT_EQ(recorder.take(), (Lines{"connect 0", "disconnected Disconnected"}));
}

TEST_F(ChatTest, ALineTooLongClosesTheConnection)
{
    ASSERT_NO_FATAL_FAILURE(connectAnn());
    // send() adds no line end, so this is the unfinished start of a line that is already longer
    // than the limit. The client has to give up here, or it would go on storing for as long as the
    // server kept sending.
    server.send(":Bob!b@h PRIVMSG Ann :" + std::string(ChatSocket::c_maxLineLength, 'x'));
    client->think();
    client->think();
    // The oversized text is not delivered in a shortened form; the only trace of it is the lost
    // connection.
    EXPECT_EQ(recorder.take(), Lines{"disconnected Disconnected"});
    EXPECT_FALSE(client->connected());
}

TEST_F(ChatTest, OurLinesCannotBeSplitIntoTwoCommands)
{
    ASSERT_NO_FATAL_FAILURE(joinHalvo());
    // A message with a line break in it is dropped whole. Sending just the part before the break
    // would be a different message, and sending it unchanged would make the server run QUIT.
    client->sendChannelMessage("#halvo", "hi\r\nQUIT :bye", CMTNormal);
    // The length limit holds for raw lines too: the prefix and the limit's worth of 'y' together
    // are over it.
    client->sendRaw(("PRIVMSG #halvo :" + std::string(ChatSocket::c_maxLineLength, 'y')).c_str());
    client->sendChannelMessage("#halvo", "fine", CMTNormal);
    client->think();
    // The third message arrives, so the two dropped ones left the connection usable. They were not
    // echoed as our own messages either.
    EXPECT_EQ(server.lines(), Lines{"PRIVMSG #halvo :fine"});
    EXPECT_EQ(recorder.take(), Lines{"message #halvo Ann fine 0"});
}

TEST_F(ChatTest, DisconnectSaysGoodbyeAndNothingIsCalledAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(joinHalvo());
    // A request is left open on purpose. Its callback must not run during or after the disconnect,
    // not even with a failure, so "disconnected" is the only event expected.
    client->enumUsers("#pending", &Recorder::enumUsers, &recorder, false);
    ChatClient::disconnect(client);
    client = nullptr;
    EXPECT_EQ(recorder.take(), Lines{"disconnected "});
    EXPECT_EQ(server.lines().back(), "QUIT :Later!");

    // Disconnected from inside a callback: the rest of the queue is dropped.
    ASSERT_NO_FATAL_FAILURE(joinHalvo());
    // The hook is given each event's text, and the prefix test lets only messages through. Without
    // it, the "disconnected" event that disconnect() itself causes would lead to a second
    // disconnect() from inside the first.
    recorder.after = [this](ChatClient* chat, const std::string& event) {
        if (event.rfind("message", 0) == 0) {
            ChatClient::disconnect(chat);
            // The fixture's pointer is cleared together with the client, so that nothing uses it
            // once the callback has returned.
            client = nullptr;
        }
    };
    serve({":Bob!b@h PRIVMSG #halvo :first", ":Bob!b@h PRIVMSG #halvo :second", "PING :x"});
    EXPECT_EQ(recorder.take(), (Lines{"message #halvo Bob first 0", "disconnected "}));
    // The lines of that think were handled before its callbacks ran.
    EXPECT_EQ(server.lines(), (Lines{"PONG :x", "QUIT :Later!"}));
}

TEST_F(ChatTest, NickChanges)
{
    ASSERT_NO_FATAL_FAILURE(joinHalvo());
    auto changed = [](ChatClient*, int success, const char* oldNick, const char* newNick, void* p) {
        Recorder::note(nullptr, p, "changeNick " + std::to_string(success) + " " + oldNick + " " + newNick);
    };
    // A nick that differs from ours only in case counts as no change and fails, and so does an
    // empty one. Neither is sent, which is why the server sees a single NICK line.
    client->changeNick("ANN", changed, &recorder, false);
    client->changeNick("", changed, &recorder, false);
    client->changeNick("Anna", changed, &recorder, false);
    // The server's echo of our own NICK does two things: it completes the waiting request and it
    // renames us in the channels, in that order.
    serve({":Ann!ann@h NICK :Anna"});
    EXPECT_EQ(server.lines(), Lines{"NICK :Anna"});
    EXPECT_EQ(recorder.take(),
              (Lines{"changeNick 0 Ann ANN", "changeNick 0 Ann ", "changeNick 1 Ann Anna", "renamed #halvo Ann Anna"}));
    EXPECT_STREQ(client->getNick(), "Anna");
    // Once connected, a 433 answers the open nick change and does not go to the connection's
    // nick-error callback. The old nick stays in force.
    client->changeNick("Bob", changed, &recorder, false);
    serve({":srv 433 Anna Bob :Nickname is already in use"});
    EXPECT_EQ(recorder.take(), Lines{"changeNick 0 Anna Bob"});
}

TEST_F(ChatTest, WhoIsWho)
{
    ASSERT_NO_FATAL_FAILURE(joinHalvo());
    auto info = [](ChatClient*, int success, const char* nick, const char* user, const char* name, const char* address,
                   int count, ChatTexts channels, void* p) {
        Recorder::note(nullptr, p,
                       "info " + std::to_string(success) + " " + nick + " " + orNull(user) + " " + orNull(name) + " " +
                           orNull(address) + " " + joined(count, channels));
    };
    auto basic = [](ChatClient*, int success, const char* nick, const char* user, const char* address, void* p) {
        Recorder::note(nullptr, p,
                       "basic " + std::to_string(success) + " " + nick + " " + orNull(user) + " " + orNull(address));
    };
    auto channelBasic = [](ChatClient*, int success, const char* channel, const char* nick, const char* user,
                           const char* address, void* p) {
        Recorder::note(nullptr, p,
                       "channelBasic " + std::to_string(success) + " " + channel + " " + orNull(nick) + " " +
                           orNull(user) + " " + orNull(address));
    };
    auto userMode = [](ChatClient*, int success, const char* channel, const char* user, int mode, void* p) {
        Recorder::note(nullptr, p,
                       "getUserMode " + std::to_string(success) + " " + orNull(channel) + " " + orNull(user) + " " +
                           std::to_string(mode));
    };
    // The reply comes in parts that are gathered until the 318. The signs before the channel
    // names, such as ":@" and "-+", are stripped, leaving #halvo, #ops and #x.
    client->getUserInfo("Bob", info, &recorder, false);
    serve({":srv 311 Ann Bob bob b.example * :Bob B.", ":srv 319 Ann Bob :@#halvo -+#ops #x", ":srv 318 Ann Bob :End"});
    client->getBasicUserInfo("Dee", basic, &recorder, false);
    serve({":srv 352 Ann * dee d.example srv Dee H :0 Dee D.", ":srv 315 Ann Dee :End"});
    // For a nick nobody has, the server sends only the end of the list. An end without a 352
    // before it means failure, with null for the user and the address.
    client->getBasicUserInfo("Zed", basic, &recorder, false);
    serve({":srv 315 Ann Zed :End"});
    // The callback runs once for each 352 line and a last time with a null nick, which marks the
    // end of the list.
    client->getChannelBasicUserInfo("#halvo", channelBasic, &recorder, false);
    serve({":srv 352 Ann #halvo bob b.example srv Bob H@ :0 Bob", ":srv 352 Ann #halvo cy c.example srv Cy H :0 Cy",
           ":srv 315 Ann #halvo :End"});
    // A known user's mode is answered at once and then asked again.
    client->getUserMode("#halvo", "Bob", userMode, &recorder, false);
    serve({":srv 352 Ann #halvo bob b.example srv Bob H@+ :0 Bob"});
    EXPECT_EQ(recorder.take(),
              (Lines{"info 1 Bob bob Bob B. b.example #halvo,#ops,#x", "basic 1 Dee dee d.example",
                     "basic 0 Zed (null) (null)", "channelBasic 1 #halvo Bob bob b.example",
                     "channelBasic 1 #halvo Cy cy c.example", "channelBasic 1 #halvo (null) (null) (null)",
                     "getUserMode 1 #halvo Bob 2", "getUserMode 1 #halvo Bob 3"}));
    // What WHO told is cached.
    client->getBasicUserInfo("Cy", basic, &recorder, false);
    client->think();
    EXPECT_EQ(recorder.take(), Lines{"basic 1 Cy cy c.example"});
    // A ban asks where the user comes from and bans that address.
    server.lines();
    client->banUser("#halvo", "Cy");
    // The ban goes out as soon as the 311 gives the address; the 318 that would end the WHOIS is
    // not needed. The lookup is made although Cy's address is cached already.
    serve({":srv 311 Ann Cy cy c.example * :Cy C."});
    EXPECT_EQ(sent(), (Lines{"WHOIS Cy", "MODE #halvo +b *!*@c.example"}));
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ChatTest, ChannelAndBanLists)
{
    ASSERT_NO_FATAL_FAILURE(connectAnn());
    auto each = [](ChatClient*, int success, int index, const char* channel, const char* topic, int users, void* p) {
        Recorder::note(nullptr, p,
                       "each " + std::to_string(success) + " " + std::to_string(index) + " " + channel + " " + topic +
                           " " + std::to_string(users));
    };
    auto all = [](ChatClient*, int success, int count, ChatTexts channels, ChatTexts topics, const int* users,
                  void* p) {
        // count applies to the channels, the topics and the user numbers alike; entry i of each
        // belongs to the same channel.
        std::string counts;
        for (int i = 0; i < count; ++i)
            counts += std::to_string(users[i]) + ";";
        Recorder::note(nullptr, p,
                       "all " + std::to_string(success) + " " + joined(count, channels) + " " + joined(count, topics) +
                           " " + counts);
    };
    auto bans = [](ChatClient*, int success, const char* channel, int count, ChatTexts masks, void* p) {
        Recorder::note(nullptr, p, "bans " + std::to_string(success) + " " + channel + " " + joined(count, masks));
    };
    // each runs once for every 322 with an index that counts from 0, and all runs at the 323 with
    // the gathered lists. The 321 header is skipped.
    client->enumChannels("#h*", each, all, &recorder, false);
    serve({":srv 321 Ann Channel :Users Name", ":srv 322 Ann #halvo 12 :Fun", ":srv 322 Ann #help 3 :Ask",
           ":srv 323 Ann :End"});
    // Without an each callback the list stays empty.
    client->enumChannels(nullptr, nullptr, all, &recorder, false);
    serve({":srv 322 Ann #halvo 12 :Fun", ":srv 323 Ann :End"});
    client->enumChannelBans("#halvo", bans, &recorder, false);
    // The second ban has no setter and no time after the mask; it is accepted all the same.
    serve({":srv 367 Ann #halvo *!*@bad.example Bob 1", ":srv 367 Ann #halvo x!*@*", ":srv 368 Ann #halvo :End"});
    // Without a filter the line is "LIST " with the space left in. "+b" without a mask asks for
    // the ban list and sets nothing.
    EXPECT_EQ(server.lines(), (Lines{"LIST #h*", "LIST ", "MODE #halvo +b"}));
    EXPECT_EQ(recorder.take(),
              (Lines{"each 1 0 #halvo Fun 12", "each 1 1 #help Ask 3", "all 1 #halvo,#help Fun,Ask 12;3;", "all 1   ",
                     "bans 1 #halvo *!*@bad.example,x!*@*"}));
    // Time-outs report failure.
    client->enumChannels(nullptr, each, all, &recorder, false);
    // No reply has come, so each is not called, and all reports failure with empty lists.
    net.clock().advance(ChatClient::c_requestTimeout + 1);
    client->think();
    EXPECT_EQ(recorder.take(), Lines{"all 0   "});
}

TEST_F(ChatTest, QuietModeOffRebuildsTheUserLists)
{
    ASSERT_NO_FATAL_FAILURE(joinHalvo());
    client->setQuietMode(true);
    // Setting the mode that is already in force sends nothing: there is one "+q" for the two
    // calls.
    client->setQuietMode(true);
    EXPECT_TRUE(client->quietMode());
    client->setQuietMode(false);
    serve({":srv 353 Ann = #halvo :Ann Bob", ":srv 366 Ann #halvo :End"});
    EXPECT_EQ(server.lines(), (Lines{"MODE Ann +q", "MODE Ann -q"}));
    // The new list replaces the old one and is not merged into it. Cy is gone, and Bob, listed now
    // without '@', falls from mode 2 to 0.
    EXPECT_EQ(recorder.take(), (Lines{"listUpdated #halvo", "newUsers #halvo Ann:0,Bob:0"}));
    EXPECT_EQ(client->getChannelNumUsers("#halvo"), 2);
}

namespace {

void keysResult(ChatClient*, int success, const char* channel, const char* user, int count, ChatTexts keys,
                ChatTexts values, void* p)
{
    // The values can be null while the keys are not. They are then joined with a count of 0, so
    // that the null array is not read.
    Recorder::note(nullptr, p,
                   "keys " + std::to_string(success) + " " + orNull(channel) + " " + orNull(user) + " " +
                       joined(count, keys) + " " + joined(values != nullptr ? count : 0, values));
}

void globalKeysResult(ChatClient*, int success, const char* user, int count, ChatTexts keys, ChatTexts values, void* p)
{
    Recorder::note(nullptr, p,
                   "globalKeys " + std::to_string(success) + " " + orNull(user) + " " + joined(count, keys) + " " +
                       joined(values != nullptr ? count : 0, values));
}

// The cookie of a key line: the word before " 0 :".
std::string cookieOf(const std::string& line)
{
    // Example: in "GETKEY Ann 12 0 :" the text " 0 :" starts at 13 and the space before the cookie
    // is at 10, so 13 - 10 - 1 = 2 characters are taken from position 11, giving "12". The line
    // must contain " 0 :", as the request lines in these tests do.
    const size_t end = line.find(" 0 :");
    return line.substr(line.rfind(' ', end - 1) + 1, end - line.rfind(' ', end - 1) - 1);
}

} // namespace

TEST_F(ChatTest, ChannelKeysAskBroadcastKeysLast)
{
    ASSERT_NO_FATAL_FAILURE(joinHalvo());
    // The four keys cover the special cases: a pattern, a plain key, an empty one, and one that
    // contains the separator itself.
    const char* keys[] = {"b_*", "team", "", "a\\b"};
    client->getChannelKeys("#halvo", "Bob", 4, keys, &keysResult, &recorder, false);
    client->think();
    const std::string line = server.lines().at(0);
    // The client chooses the cookie, so the test reads it from the request and repeats it in the
    // reply, which is how the reply finds its request.
    const std::string cookie = cookieOf(line);
    // The empty key is skipped, the backslash inside "a\b" is sent as '/', and "b_*" moves to the
    // end.
    EXPECT_EQ(line, "GETCKEY #halvo Bob " + cookie + " 0 :\\team\\a/b\\b_*");
    serve({":srv 702 Ann #halvo Bob " + cookie + " :\\red\\x\\b_flag\\up\\b_rank\\5"});
    // The first values belong to the plain keys by position: red to team, x to a\b, which is
    // reported in the caller's spelling. A pattern can match several keys, so what is left is read
    // as pairs of key and value. That is unambiguous only because the pattern was asked for last.
    EXPECT_EQ(recorder.take(), Lines{"keys 1 #halvo Bob team,a\\b,b_flag,b_rank red,x,up,5"});

    // Every user: one result per user, then the end.
    client->getChannelKeys("#halvo", "*", 1, keys + 1, &keysResult, &recorder, false);
    client->think();
    const std::string all = cookieOf(server.lines().at(0));
    // A lone backslash is a present but empty value, so Cy gets a result of his own with nothing
    // after the key.
    serve({":srv 702 Ann #halvo Bob " + all + " :\\red", ":srv 702 Ann #halvo Cy " + all + " :\\",
           ":srv 703 Ann #halvo " + all + " :End"});
    EXPECT_EQ(recorder.take(),
              (Lines{"keys 1 #halvo Bob team red", "keys 1 #halvo Cy team ", "keys 1 #halvo (null) team "}));

    // The channel's own keys; with none asked the reply is read as pairs.
    client->getChannelKeys("#halvo", nullptr, 0, nullptr, &keysResult, &recorder, false);
    client->think();
    const std::string own = server.lines().at(0);
    // With a null user the request becomes GETCHANKEY, and the callback gets a null user too.
    EXPECT_EQ(own, "GETCHANKEY #halvo " + cookieOf(own) + " 0 :");
    serve({":srv 704 Ann #halvo " + cookieOf(own) + " :\\map\\Ridge\\mode\\cq"});
    // Broadcast keys reach the channel's callback.
    serve({":srv 702 Ann #halvo Bob BCAST :\\b_flag\\down\\other\\1", ":srv 704 Ann #halvo BCAST :\\b_round\\3"});
    // BCAST takes the place of a cookie, so these lines answer no request. A 702 carries the user
    // whose key changed, a 704 the channel's own keys with a null user. Of the pairs in the first
    // line only b_flag is passed on; "other" lacks the b_ prefix.
    EXPECT_EQ(recorder.take(), (Lines{"keys 1 #halvo (null) map,mode Ridge,cq", "broadcast #halvo Bob b_flag=down",
                                      "broadcast #halvo (null) b_round=3"}));
}

TEST_F(ChatTest, GlobalKeysAndTheKeyLineLimit)
{
    ASSERT_NO_FATAL_FAILURE(connectAnn());
    const char* keys[] = {"wins", "rank"};
    // A null target means ourselves: the request names Ann.
    client->getGlobalKeys(nullptr, 2, keys, &globalKeysResult, &recorder, false);
    client->think();
    const std::string line = server.lines().at(0);
    EXPECT_EQ(line, "GETKEY Ann " + cookieOf(line) + " 0 :\\wins\\rank");
    serve({":srv 700 Ann Ann " + cookieOf(line) + " :\\7"});
    // The reply has one value for two keys, so the missing one for rank is reported as empty.
    EXPECT_EQ(recorder.take(), Lines{"globalKeys 1 Ann wins,rank 7,"});
    // A channel as target: one result per user until 701.
    client->getGlobalKeys("#halvo", 1, keys, &globalKeysResult, &recorder, false);
    client->think();
    const std::string wide = cookieOf(server.lines().at(0));
    serve({":srv 700 Ann Bob " + wide + " :\\3", ":srv 700 Ann Cy " + wide + " :\\9",
           ":srv 701 Ann #halvo " + wide + " :End"});
    // The last callback, caused by the 701, has a null user and marks the end. The lines do not
    // have to come from members of a channel we have entered.
    EXPECT_EQ(recorder.take(),
              (Lines{"globalKeys 1 Bob wins 3", "globalKeys 1 Cy wins 9", "globalKeys 1 (null) wins "}));

    // Lines past 511 characters are not sent; the get then times out.
    const std::string longKey(510, 'k');
    const char* tooLong[] = {longKey.c_str()};
    const char* values[] = {"v"};
    // With 510 characters for the key alone, the command and the separators push each of these
    // three lines over the limit.
    client->getGlobalKeys(nullptr, 1, tooLong, &globalKeysResult, &recorder, false);
    client->setGlobalKeys(1, tooLong, values);
    client->setChannelKeys("#halvo", nullptr, 1, tooLong, values);
    const char* withEmpty[] = {"a", ""};
    client->setGlobalKeys(2, withEmpty, nullptr);
    const char* fine[] = {"wins", "rank"};
    const char* fineValues[] = {"8", nullptr};
    // A null entry among the values is sent as an empty value, so rank goes out as "\rank\" with
    // nothing behind it.
    client->setGlobalKeys(2, fine, fineValues);
    client->setChannelKeys("#halvo", "Ann", 1, fine, fineValues);
    client->think();
    // Only the last two calls produce a line. The one with an empty key sends nothing at all,
    // while a get skips an empty key and asks for the others.
    EXPECT_EQ(server.lines(), (Lines{"SETKEY :\\wins\\8\\rank\\", "SETCKEY #halvo Ann :\\wins\\8"}));
    net.clock().advance(ChatClient::c_requestTimeout + 1);
    client->think();
    // The get that was never sent still gets its callback, through the ordinary time-out, with a
    // null user and no keys. The sets have no callback and fail silently.
    EXPECT_EQ(recorder.take(), Lines{"globalKeys 0 (null)  "});
}

// Before the welcome the operations do nothing: they send nothing, queue nothing for later and do
// not call back, not even with a failure. The 0 from enumUsers() is therefore no promise of a
// result.
TEST_F(ChatTest, OperationsNeedAConnection)
{
    client = connect();
    client->enterChannel("#halvo", nullptr, recorder.channel(), &Recorder::entered, &recorder, false);
    client->sendChannelMessage("#halvo", "hi", CMTNormal);
    EXPECT_EQ(client->enumUsers("#halvo", &Recorder::enumUsers, &recorder, false), 0);
    EXPECT_EQ(client->getChannelNumUsers("#halvo"), -1);
    client->think();
    EXPECT_EQ(server.lines().size(), 2u); // the registration only
    EXPECT_TRUE(recorder.events.empty());
}
