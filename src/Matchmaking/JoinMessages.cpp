/*
 * Turns the events of a join into messages, a password verdict, an interface number and restart
 * arguments, with no drawing or network work of its own. Disconnect reports meet in
 * showDisconnectMessage, which sets messageShown so that one message comes out until
 * resetForGameStart clears it; cancelMultiplayer puts a stopFlag test in front. A join that has
 * failed is marked by loadState becoming c_loadCancelled, which the holder reads beside the
 * returned value.
 */
#include "Matchmaking/JoinMessages.h"

#include "Engine/Core/DebugMessage.h"
#include "Matchmaking/ServerRows.h"

namespace tovi::matchmaking {

using kov2::DebugMessage;

namespace {

constexpr const char* c_joinMessagesSource = "Matchmaking\\JoinMessages";
constexpr int c_joinedGame = 2;

JoinMessage message(JoinMessage::Kind kind, const std::string& key, const std::string& text = "")
{
    return JoinMessage{kind, key, text};
}

// The address a restart joins: host (name or dotted) and port, nothing that
// could become a further argument.
bool isHostAndPort(const std::string& address)
{
    // Splitting at the last colon leaves an earlier one in the host part, where the character test
    // refuses it: "a:b:80" fails.
    const size_t colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0 || address.size() > 255)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = address[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-'))
            return false;
    }
    const std::string port = address.substr(colon + 1);
    // At most five digits keeps std::stoi from overflowing; "99999" passes here and fails the
    // range test below.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int number = std::stoi(port);
    return number >= 1 && number <= 65535;
}

} // namespace

JoinMessage JoinMessages::cancelMultiplayer(int reason, const std::string& text, const std::string& serverMessage)
{
    DebugMessage(kov2::DTDebug, c_joinMessagesSource, __LINE__) << "cancelMultiplayer";
    // Returns before anything is recorded, so the earlier reason stays and the one message of this
    // game start is not used up.
    if (stopFlag)
        return {};
    lastCancelReason = reason;
    return showDisconnectMessage(reason, text, serverMessage);
}

JoinMessage JoinMessages::showDisconnectMessage(int reason, const std::string& text, const std::string& serverMessage)
{
    if (messageShown)
        return {};
    DebugMessage(kov2::DTDebug, c_joinMessagesSource, __LINE__) << "disconnectFromServerMessage: " << reason;
    // Set before the text is chosen, so every path below counts as shown and a later report cannot
    // overwrite the first reason.
    messageShown = true;
    loadState = c_loadCancelled;
    disconnectReason = reason;
    // Text outranks the code: reason 5 with a text gives the large kicked box, not the banned
    // message.
    if (!text.empty())
        return message(JoinMessage::JMBigError, "ERROR_KICKED_FROM_SERVER", peerText(text, c_maxServerText));
    switch (reason) {
    case 4: return message(JoinMessage::JMErrorText, "ERROR_KICKED_FROM_SERVER");
    case 5: return message(JoinMessage::JMErrorText, "ERROR_BANNED_FROM_SERVER");
    case 7: return message(JoinMessage::JMErrorText2, "ERROR_MESSAGE_CORRUPT_DATA");
    case 8: return message(JoinMessage::JMErrorText, "ERROR_MESSAGE_CORRUPT_DATA");
    case 10: return message(JoinMessage::JMErrorText, "ERROR_MESSAGE_DATA_DIFFERS");
    case 11: return message(JoinMessage::JMErrorText, "INFO_MESSAGE_MAP_NOT_FOUND");
    case 12: return message(JoinMessage::JMInfoText3, "INFO_MESSAGE_MAP_NOT_FOUND_DOWNLOAD_QUESTION");
    case 13:
        // The server's message names a text of the lexicon; without one the plain message.
        if (!serverMessage.empty())
            return message(JoinMessage::JMErrorText, peerText(serverMessage, c_maxServerText));
        [[fallthrough]];
    default: return message(JoinMessage::JMErrorText, "ERROR_DISCONNECT_FROM_SERVER");
    }
}

JoinMessages::PasswordResult JoinMessages::joinPassword()
{
    // Counted before the test: passwords one and two give PRJoinAgain, the third reaches the limit
    // and cancels.
    ++passwordAttempts;
    if (passwordAttempts < c_maxPasswordAttempts) {
        joinPending = true;
        return PRJoinAgain;
    }
    joinPending = false;
    loadState = c_loadCancelled;
    return PRCancel;
}

int JoinMessages::escapeInterface(int gameKind, bool internetJoin)
{
    if (gameKind != c_joinedGame)
        return gameKind;
    return internetJoin ? 6 : 7;
}

std::string JoinMessages::rejoinArguments(const std::string& address, bool internetJoin)
{
    if (!isHostAndPort(address)) {
        DebugMessage(kov2::DTWarning, c_joinMessagesSource, __LINE__) << "joinServer: not a server address";
        return "";
    }
    return "+joinServer " + address + " +isInternet " + (internetJoin ? "1" : "0");
}

void JoinMessages::resetForGameStart()
{
    stopFlag = false;
    lastCancelReason = 0;
    messageShown = false;
    disconnectReason = 0;
    joinPending = false;
}

} // namespace tovi::matchmaking
