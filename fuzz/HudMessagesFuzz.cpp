// The HUD's message area fed by the game client: arbitrary game event blocks
// (GameClientInput.h's input: chat fragments, team joins, kill, flag and
// vote records among them) go through the client's handlers and its HUD
// sink into the message area's three sections and the game-play messages.
// After each part every section holds at most its size, the list at most
// the sum, and every line fits its column without control characters.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "GameClientInput.h"
#include "TWMenu/BuddyList.h"
#include "TWMenu/HudMessages.h"
#include "TWMenu/HudScoreData.h"
#include "TWMenu/HudViewSink.h"
#include "TwLumo/ListBox.h"
#include "FuzzTarget.h"

using namespace tovi::tw;

namespace {

using halvo::fuzz::require;

void checkArea(HudMessages& messages)
{
    const int sizes[] = {messages.getChatMessageSize(), messages.getGameInfoMessageSize(),
                         messages.getKillMessageSize()};
    for (int section = 0; section < 3; ++section)
        require(messages.getLineCount(section) >= 0 && messages.getLineCount(section) <= sizes[section],
              "a section outgrew its size");
    tovi::lumo::TwListBoxData& list = messages.list();
    require(list.getRowCount() <= HudMessages::c_maxLines + 2, "the list outgrew its rows");
    for (int row = 0; row < list.getRowCount(); ++row) {
        const std::u16string text = list.getWideString(1, row);
        require(text.size() <= HudMessages::c_textColumns, "a line outgrew its column");
        for (char16_t c : text)
            require(c >= 0x20, "a control character reached a line");
    }
}

} // namespace

HALVO_FUZZ_TARGET(hud_messages)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    HudMessages messages;
    size_t echoed = 0;
    messages.setConsole([&echoed](const std::string& line) { echoed += line.size(); });
    GamePlay play;
    play.setWriter([&messages](const std::u16string& text, int type) { messages.gameInfoMessage(text, type); });
    BuddyList buddies(BuddyList::Players{}, [](const std::string&) {});
    // A player's line on the ignore list stays out of the area and the console.
    messages.addToIgnoreList(3);
    HudViewSink sink([&] {
        HudSinkTargets targets;
        targets.messages = &messages;
        targets.gamePlay = &play;
        targets.buddies = &buddies;
        targets.scope = [](bool) {};
        targets.hitDirection = [](int, float) {};
        return targets;
    });
    halvo::fuzz::runGameClientInput(data, size, &sink, [&] {
        checkArea(messages);
        messages.update(0.5f);
    });
    checkArea(messages);
    return 0;
}
