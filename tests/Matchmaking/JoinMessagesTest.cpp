// The loading screen's decisions: the disconnect message by reason (the
// first of a game start only), the password attempts, Escape's interface
// and the arguments of a restart that joins again.
#include <gtest/gtest.h>

#include "Matchmaking/JoinMessages.h"

using namespace tovi::matchmaking;

namespace {

// Runs each reason through a fresh object and then checks the once-only rule and its reset. The
// state that matters is held in the object: a message that was shown blocks the next until
// resetForGameStart().
TEST(JoinMessages, EachReasonShowsItsMessageOnceAGameStart)
{
    // One row is a report and the message expected for it. text is the reason given with the
    // report and serverMessage the server's own message, which replaces the general key for reason
    // 13 when it is not empty. Unknown reasons such as 99 fall back to the general key, and a text
    // turns a kick into JMBigError.
    struct Case {
        int reason;
        const char* text;
        const char* serverMessage;
        JoinMessage::Kind kind;
        const char* key;
    } const cases[] = {
        {4, "", "", JoinMessage::JMErrorText, "ERROR_KICKED_FROM_SERVER"},
        {5, "", "", JoinMessage::JMErrorText, "ERROR_BANNED_FROM_SERVER"},
        {7, "", "", JoinMessage::JMErrorText2, "ERROR_MESSAGE_CORRUPT_DATA"},
        {8, "", "", JoinMessage::JMErrorText, "ERROR_MESSAGE_CORRUPT_DATA"},
        {10, "", "", JoinMessage::JMErrorText, "ERROR_MESSAGE_DATA_DIFFERS"},
        {11, "", "", JoinMessage::JMErrorText, "INFO_MESSAGE_MAP_NOT_FOUND"},
        {12, "", "", JoinMessage::JMInfoText3, "INFO_MESSAGE_MAP_NOT_FOUND_DOWNLOAD_QUESTION"},
        {13, "", "SERVER_SAYS_BYE", JoinMessage::JMErrorText, "SERVER_SAYS_BYE"},
        {13, "", "", JoinMessage::JMErrorText, "ERROR_DISCONNECT_FROM_SERVER"},
        {0, "", "", JoinMessage::JMErrorText, "ERROR_DISCONNECT_FROM_SERVER"},
        {99, "", "", JoinMessage::JMErrorText, "ERROR_DISCONNECT_FROM_SERVER"},
        {4, "Camping", "", JoinMessage::JMBigError, "ERROR_KICKED_FROM_SERVER"},
    };
    for (const Case& c : cases) {
        // A new object for each row, because the first message would silence the rows after it.
        JoinMessages messages;
        const JoinMessage shown = messages.showDisconnectMessage(c.reason, c.text, c.serverMessage);
        EXPECT_EQ(shown.kind, c.kind) << c.reason;
        EXPECT_EQ(shown.key, c.key) << c.reason;
        EXPECT_EQ(shown.text, c.text) << c.reason;
        EXPECT_EQ(messages.loadState, JoinMessages::c_loadCancelled);
        // A second report in a row shows nothing and keeps the first reason.
        EXPECT_EQ(messages.showDisconnectMessage(5, "").kind, JoinMessage::JMNone);
        // The second report had reason 5, yet after a first report of 4 the stored reason is still
        // 4.
        EXPECT_EQ(messages.disconnectReason, c.reason);
    }

    JoinMessages messages;
    messages.stopFlag = true; // the player left the joined game himself
    EXPECT_EQ(messages.cancelMultiplayer(4, "").kind, JoinMessage::JMNone);
    // A cancel that is suppressed by stopFlag does not use up the one message of this game start.
    EXPECT_FALSE(messages.messageShown);
    // Clears stopFlag as well, otherwise the kick below would stay silent.
    messages.resetForGameStart();
    // The text has 8 + 400 = 408 characters with a line break in it. The result is cut to
    // c_maxServerText, and the break becomes a space so that the message stays on one line.
    const JoinMessage kicked = messages.cancelMultiplayer(4, std::string("bad\nline") + std::string(400, 'x'));
    EXPECT_EQ(kicked.kind, JoinMessage::JMBigError);
    EXPECT_EQ(kicked.text.size(), JoinMessages::c_maxServerText);
    EXPECT_EQ(kicked.text.substr(0, 8), "bad line");
    EXPECT_EQ(messages.lastCancelReason, 4);
    // Without this second reset the kick just shown would block the next message.
    messages.resetForGameStart();
    EXPECT_EQ(messages.showDisconnectMessage(8, "").key, "ERROR_MESSAGE_CORRUPT_DATA");
}

TEST(JoinMessages, PasswordsEscapeAndRejoinArguments)
{
    JoinMessages messages;
    // The attempts are counted in the object: the first two calls ask for another join and the
    // third gives up, which also clears joinPending and cancels the load.
    EXPECT_EQ(messages.joinPassword(), JoinMessages::PRJoinAgain);
    EXPECT_TRUE(messages.joinPending);
    EXPECT_EQ(messages.joinPassword(), JoinMessages::PRJoinAgain);
    EXPECT_EQ(messages.joinPassword(), JoinMessages::PRCancel);
    EXPECT_FALSE(messages.joinPending);
    EXPECT_EQ(messages.loadState, JoinMessages::c_loadCancelled);

    // The flag matters only for some values: 2 becomes 6 or 7 depending on it, while 0 is returned
    // unchanged.
    EXPECT_EQ(JoinMessages::escapeInterface(2, true), 6);
    EXPECT_EQ(JoinMessages::escapeInterface(2, false), 7);
    EXPECT_EQ(JoinMessages::escapeInterface(0, true), 0);

    EXPECT_EQ(JoinMessages::rejoinArguments("127.0.0.1:14567", false), "+joinServer 127.0.0.1:14567 +isInternet 0");
    EXPECT_EQ(JoinMessages::rejoinArguments("host-a.lan:1", true), "+joinServer host-a.lan:1 +isInternet 1");
    // Refused are a missing port, ports outside 1 to 65535, an empty host, a space in the host and
    // text after the port. The last would otherwise add an argument of its own to the restarted
    // game's command line.
    for (const char* bad : {"127.0.0.1", "127.0.0.1:0", "127.0.0.1:65536", ":14567", "a b:1", "x:1 +password p"})
        EXPECT_EQ(JoinMessages::rejoinArguments(bad, false), "") << bad;
}

} // namespace
