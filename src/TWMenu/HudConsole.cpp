// The console object "chat": the HUD message area's sizes, style, removal
// time, radio switches and ignore list; and the buddy list's "game"
// commands. Each is found only while the bound menu host has its in-game
// components.
#include "Engine/Core/StringUtil.h"
#include "TWMenu/BuddyList.h"
#include "TWMenu/HudMessages.h"
#include "TWMenu/MenuBinding.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuConsole.h"
#include "TWMenu/MenuHost.h"

namespace tovi::tw {

namespace {
namespace hudConsoleLocal {

using namespace kov2;

// Finder for the buddy commands and first step of messages(). It runs on each command, so a
// command follows the host bound at that moment.
InGameComponents* inGame()
{
    MenuHost* host = MenuBinding::bound();
    return host != nullptr ? host->inGameComponents() : nullptr;
}
// hudMessages() is called through the components pointer, so the null test has to come first.
HudMessages* messages()
{
    InGameComponents* components = inGame();
    return components != nullptr ? &components->hudMessages() : nullptr;
}

ConsoleMethodList& list() { return gameConsoleBindings(); }
using M = HudMessages;

// The commands name no object themselves, so their place in the file decides it: those defined
// between this scope and s_gameScope belong to "Chat" with end user access. Moving one below
// s_gameScope would change both its object and its access.
ConsoleObjectScope s_chatScope("Chat", c_endUserAccess);

auto s_addToIgnoreList = consoleInstanceCommand(list(), "addToIgnoreList", &messages, &M::addToIgnoreList);
auto s_removeFromIgnoreList =
    consoleInstanceCommand(list(), "removeFromIgnoreList", &messages, &M::removeFromIgnoreList);
auto s_ignoreList = consoleInstanceCommand(list(), "ignoreList", &messages, [](M& m) { return m.ignoreListText(); });
auto s_setChatHistory = consoleInstanceCommand(list(), "setChatHistory", &messages, &M::setChatHistory);
// A property pairs a getter with a setter, so reads and writes from the console both pass through
// HudMessages and whatever its setter does with the value.
auto s_chatMessageSize = consoleInstanceProperty(list(), "chatMessageSize", &messages, &M::getChatMessageSize,
                                                 &M::setChatMessageSize);
auto s_gameInfoMessageSize = consoleInstanceProperty(list(), "gameInfoMessageSize", &messages,
                                                     &M::getGameInfoMessageSize, &M::setGameInfoMessageSize);
auto s_killMessageSize = consoleInstanceProperty(list(), "killMessageSize", &messages, &M::getKillMessageSize,
                                                 &M::setKillMessageSize);
auto s_chatInfo = consoleInstanceCommand(list(), "chatInfo", &messages, [](M& m) { return m.chatInfo(); });
// The two radio switches are bound straight to the members, with no setter between. Code that must
// react to a change has to read the members when it needs them.
auto s_ignoreRadioText = consoleInstanceVariable(list(), "ignoreRadioText", &messages, &M::m_ignoreRadioText);
auto s_ignoreRadioAudio = consoleInstanceVariable(list(), "ignoreRadioAudio", &messages, &M::m_ignoreRadioAudio);
// Writes the same two members as the single switches, so the last command wins: after this one
// with true, turning ignoreRadioAudio off leaves only the radio text ignored.
auto s_setIgnoreRadioAudioAndText =
    consoleInstanceCommand(list(), "setIgnoreRadioAudioAndText", &messages, [](M& m, bool on) {
        m.m_ignoreRadioText = on;
        m.m_ignoreRadioAudio = on;
    });
// The casts match the %d of the format. With text ignored and audio not, the answer is two lines
// ending in 1 and 0.
auto s_getIgnoreRadioAudioAndText = consoleInstanceCommand(list(), "getIgnoreRadioAudioAndText", &messages, [](M& m) {
    return formatString("ignore radio text: %d\nignore radio audio: %d\n", int(m.m_ignoreRadioText),
                        int(m.m_ignoreRadioAudio));
});
auto s_oldChatListStyle = consoleInstanceProperty(list(), "oldChatListStyle", &messages, &M::getOldChatListStyle,
                                                  &M::setOldChatListStyle);
auto s_oldChatListHistory = consoleInstanceProperty(list(), "oldChatListHistory", &messages,
                                                    &M::getOldChatListHistory, &M::setOldChatListHistory);
auto s_timeUntilMessageRemoved = consoleInstanceProperty(list(), "timeUntilMessageRemoved", &messages,
                                                         &M::getTimeUntilMessageRemoved, &M::setTimeUntilMessageRemoved);

// The profile's "BuddyList.con" holds these lines; a name may hold blanks
// when quoted, so the whole argument is the name.
ConsoleObjectScope s_gameScope("Game", c_fullAccess);

// Uses inGame rather than messages as its finder, because the buddy list hangs on the in-game
// components and not on the message area.
auto s_addPlayerToBuddyListByName = consoleInstanceCommand(
    list(), "addPlayerToBuddyListByName", &inGame,
    [](InGameComponents& components, const std::string& name) { components.buddyList().addPlayerToBuddyListByName(name); });
auto s_buddyList = consoleInstanceCommand(list(), "buddyList", &inGame,
                                          [](InGameComponents& components) { return components.buddyList().listBuddies(); });

} // namespace hudConsoleLocal
} // namespace

} // namespace tovi::tw
