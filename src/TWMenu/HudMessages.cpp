/*
 * Keeps the HUD's message list and its single-line messages, and publishes both to the menu's data
 * objects. The chat, radio, game information and kill entry points filter and classify a line,
 * then pass it to writeLine, which places it in a section of one shared list. Per-section line
 * counts, start rows and timers say where the next line goes and when update() drops the oldest.
 * Changing sizes or style empties the list, after which syncRowCount must rebuild its rows.
 * Single-line messages bypass the list and are addressed by an index into paired flag and text
 * paths.
 */
#include "TWMenu/HudMessages.h"

#include <algorithm>
#include <cstdio>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "TwLumo/ListBox.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace hudMessagesLocal {

constexpr const char* c_messagesSource = "TWMenu\\HudInputOutput";
// Where the host registered each single-line message: flag, then text.
constexpr const char* c_singleFlags[5] = {"StatusMessage/ShowStatusMessage", "Pause/ShowPauseMessage",
                                          "DisconnectMessage/ShowDisconnectMessage",
                                          "ServerMessage/ShowServerMessage", "KillMessage/ShowKillMessage"};
constexpr const char* c_singleTexts[5] = {"StatusMessage/StatusMessage", "Pause/PauseStatusMessage",
                                          "DisconnectMessage/DisconnectMessage", "ServerMessage/ServerMessage",
                                          "KillMessage/KillMessage"};
constexpr const char* c_dividerNames[6] = {"Chat/Divider/TopRowY",      "Chat/Divider/MiddleRowY",
                                           "Chat/Divider/BottomRowY",   "Chat/Divider/TopRowHeight",
                                           "Chat/Divider/MiddleRowHeight", "Chat/Divider/BottomRowHeight"};

// Converts for the console one UTF-16 unit at a time: units below 256 keep their value as a byte
// and others become '?', so a surrogate pair gives two question marks.
std::string narrow(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text)
        out += c < 256 ? static_cast<char>(c) : '?';
    return out;
}

void tooHigh(const HudMessages::ConsoleSink& console)
{
    char line[96];
    std::snprintf(line, sizeof line, "Error: Value to high! Total number of lines may not be higher than: %d",
                  HudMessages::c_maxLines);
    console(line);
}

} // namespace hudMessagesLocal
} // namespace

using namespace hudMessagesLocal;

// m_list is the pointer used everywhere, while m_ownedList only holds ownership until
// registration. The list therefore works before it is registered, and m_list stays the same
// afterwards.
HudMessages::HudMessages() : m_ownedList(std::make_unique<lumo::TwListBoxData>(c_listName))
{
    m_list = m_ownedList.get();
    // Column 0, the icon, is the list's own; the text's room ends with the
    // box that draws it (the HUD's and the spawn screen's are not as wide).
    m_list->addColumn(c_textColumnX);
    // An empty sink by default lets the code call m_console without testing it first.
    m_console = [](const std::string&) {};
    layout();
}

HudMessages::~HudMessages() = default;

// Ownership is released only when registerObject returns an object. Otherwise m_ownedList still
// frees the list, and the method reports success in both cases.
bool HudMessages::registerData()
{
    // The System owns the list once it takes it.
    if (m_system != nullptr && m_ownedList && m_system->registerObject(m_list, c_listPath) != nullptr)
        m_ownedList.release();
    return true;
}

bool HudMessages::registerActions()
{
    registerAction(m_system, this, &HudMessages::timeOutServerMessage, "TimeOutServerMessage", "ServerMessage");
    return true;
}

// Index 0 is the colour of lines without a team; 1 and 2 are the teams. Other indices are ignored.
void HudMessages::setTeamColour(int team, const Colour& colour)
{
    if (team >= 0 && team <= 2)
        m_colours[team] = colour;
}

// Only the two teams have icons, stored at team - 1. The raw pointer is kept and handed to the
// list with later lines, so the texture must stay valid for that long.
void HudMessages::setTeamIcon(int team, lumo::MenuTexture* icon)
{
    if (team == 1 || team == 2)
        m_icons[team - 1] = icon;
}

// Cuts first and then replaces control characters one for one, so the result never exceeds the
// given number of UTF-16 units. A tab or line break becomes a space, which keeps the message on
// one row.
std::u16string HudMessages::fitLine(const std::u16string& text, size_t columns)
{
    std::u16string out = text.substr(0, columns);
    for (char16_t& c : out)
        if (c < 32 || c == 127)
            c = u' ';
    return out;
}

// The kill section at the top, then the game information, then the chat,
// each after a divider row.
void HudMessages::layout()
{
    m_startRows[SKill] = 0;
    // The extra 1 leaves the divider row. With 4 kill and 4 game information lines the sections
    // start at rows 0, 5 and 10; 8 chat lines then end at row 17, the last of the 18 rows
    // wantedRows() asks for.
    m_startRows[SGameInfo] = m_sizes[SKill] + 1;
    m_startRows[SChat] = m_startRows[SGameInfo] + m_sizes[SGameInfo] + 1;
    m_dividers[0] = m_startRows[SChat] * c_rowHeight + c_dividerOffset;
    m_dividers[1] = m_startRows[SGameInfo] * c_rowHeight + c_dividerOffset;
    m_dividers[2] = m_startRows[SKill] * c_rowHeight + c_dividerOffset;
    publishDividers();
}

// The rows cover the two divider rows as well, so every section's last row exists.
int HudMessages::wantedRows() const
{
    return m_oldStyle ? m_oldHistory : m_sizes[SChat] + m_sizes[SGameInfo] + m_sizes[SKill] + 2;
}

// Trims from the end or appends blank rows with a cell in both columns, so rows already in use
// keep their index. It must run after clear(), which leaves no rows at all.
void HudMessages::syncRowCount()
{
    const int wanted = wantedRows();
    while (m_list->getRowCount() > wanted)
        m_list->removeRow(m_list->getRowCount() - 1);
    while (m_list->getRowCount() < wanted) {
        m_list->addWideString(0, u"", 1, 1, 1, 1);
        m_list->addWideString(1, u"", 1, 1, 1, 1);
    }
}

void HudMessages::saveOptions()
{
    if (m_saveOptions)
        m_saveOptions();
}

// The limit applies to the sum of the three sections, with n standing in for this section's
// present size. A refused value leaves the lines and sizes untouched.
void HudMessages::setSectionSize(int section, int n)
{
    if (m_oldStyle && !m_forcedUpdate) {
        m_console("Error: You are using the old chat list style!");
        return;
    }
    if (n < 1) {
        m_console("Error: Value must be at least 1!");
        return;
    }
    int sum = n;
    for (int k = 0; k < 3; ++k)
        if (k != section)
            sum += m_sizes[k];
    if (sum > c_maxLines) {
        tooHigh(m_console);
        return;
    }
    // An unchanged size keeps the lines on display. A forced update goes on regardless, because
    // setChatHistory has already stored the new size and the layout still has to follow it.
    if (n == m_sizes[section] && !m_forcedUpdate)
        return;
    // The old lines go before the start rows move; otherwise they would lie in rows that now
    // belong to another section or a divider.
    clear();
    m_sizes[section] = n;
    layout();
    syncRowCount();
    saveOptions();
}

void HudMessages::setChatHistory(int chat, int gameInfo, int kill)
{
    if (chat + gameInfo + kill > c_maxLines) {
        tooHigh(m_console);
        return;
    }
    if (chat < 1 || gameInfo < 1 || kill < 1) {
        m_console("Error: Each value must be at least 1!");
        return;
    }
    if (m_oldStyle) {
        m_console("Error: You are using the old chat list style!");
        return;
    }
    // All three sizes are stored before the single setters run, so each sum check sees the final
    // total. Applied one at a time, a valid set could be refused midway because a section not yet
    // shrunk still counted with its old size.
    m_sizes = {chat, gameInfo, kill};
    syncRowCount();
    m_forcedUpdate = true;
    setKillMessageSize(kill);
    setGameInfoMessageSize(gameInfo);
    setChatMessageSize(chat);
    m_forcedUpdate = false;
}

void HudMessages::setOldChatListStyle(bool old)
{
    if (old != m_oldStyle) {
        m_oldStyle = old;
        m_console(old ? "Switching to old chatlist style!" : "Switching to new chatlist style!");
        // The two styles want different row counts, so the list is emptied and rebuilt instead of
        // being converted.
        clear();
        syncRowCount();
    }
    saveOptions();
}

void HudMessages::setOldChatListHistory(int n)
{
    if (n > c_maxLines) {
        tooHigh(m_console);
        return;
    }
    if (n < 1) {
        m_console("Error: Value has to be at least 1!");
        return;
    }
    if (n == m_oldHistory)
        return;
    if (!m_oldStyle) {
        m_console("Error: You are using the new chat list style! Please swicth first!");
        return;
    }
    clear();
    m_oldHistory = n;
    syncRowCount();
    saveOptions();
}

void HudMessages::setTimeUntilMessageRemoved(float seconds)
{
    // Values outside the range are clamped, not refused: 0.2 becomes 1 second and 25 becomes 10.
    m_removalTime = std::clamp(seconds, 1.0f, 10.0f);
    saveOptions();
}

std::string HudMessages::chatInfo() const
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "number of lines used: %d\nchat message history size: %d\ngameInfo message history size: %d\n"
                  "kill message history size: %d\n",
                  m_lines[0] + m_lines[1] + m_lines[2], m_sizes[SChat], m_sizes[SGameInfo], m_sizes[SKill]);
    return text;
}

// These lines carry no team and no sender, so they get no icon or buddy colour and skip the ignore
// list. A kind not listed here is dropped silently.
void HudMessages::outputMessage(const std::string& text, int kind)
{
    const std::u16string wide = widenString(text);
    switch (kind) {
    case HMKChat: chatMessage(wide, 0, -1); break;
    case HMKGameInfo: gameInfoMessage(wide, 0); break;
    case HMKRadio: radioMessage(wide, 0, -1); break;
    case HMKKill: killMessage(wide, 0, -1); break;
    default: break;
    }
}

void HudMessages::chatMessage(const std::u16string& text, int lineType, int sender)
{
    // An ignored player's line is neither shown nor echoed.
    if (sender >= 0 && isIgnored(sender))
        return;
    // Moves team chat types 1 and 2 to 3 and 4, which writeLine maps back to teams 1 and 2. An
    // incoming type above 2 ends up past 4 and is rejected there with a warning.
    if (lineType != 0)
        lineType += 2;
    const bool buddy = sender >= 0 && m_isBuddy && m_isBuddy(sender);
    writeLine(text, lineType, sectionOf(SChat), maximumOf(SChat), buddy);
}

void HudMessages::gameInfoMessage(const std::u16string& text, int lineType)
{
    writeLine(text, lineType, sectionOf(SGameInfo), maximumOf(SGameInfo), false);
}

// Radio lines share the chat section, and so its line count and timer, but keep their line type as
// given.
void HudMessages::radioMessage(const std::u16string& text, int lineType, int sender)
{
    if (sender >= 0 && isIgnored(sender))
        return;
    const bool buddy = sender >= 0 && m_isBuddy && m_isBuddy(sender);
    writeLine(text, lineType, sectionOf(SChat), maximumOf(SChat), buddy);
}

// Unlike chat and radio, kill lines are not checked against the ignore list; the player only
// decides the buddy colour.
void HudMessages::killMessage(const std::u16string& text, int lineType, int player)
{
    const bool buddy = player >= 0 && m_isBuddy && m_isBuddy(player);
    writeLine(text, lineType, sectionOf(SKill), maximumOf(SKill), buddy);
}

void HudMessages::writeLine(const std::u16string& text, int lineType, int section, int maximum, bool highlight)
{
    if (m_shuttingDown)
        return;
    if (lineType < 0 || lineType > 4) {
        DebugMessage(DTWarning, c_messagesSource, __LINE__) << "ERROR: Trying to output unknown messagetype: "
                                                            << lineType;
        return;
    }
    // The rows have to exist before one is addressed, and clear() may have removed them.
    syncRowCount();
    // Making room first keeps the target row inside the section: a section starting at row 5 with
    // 2 lines writes to row 7.
    if (m_lines[section] >= maximum)
        dropOldest(section);
    // Types 1 and 3 belong to team 1, types 2 and 4 to team 2, and 0 to neither. A highlighted
    // line is green whatever its team, but keeps the team's icon.
    const int team = lineType == 0 ? 0 : (lineType == 1 || lineType == 3 ? 1 : 2);
    Colour colour = highlight ? Colour{0, 1, 0, 1} : m_colours[team];
    const int row = m_startRows[section] + m_lines[section];
    lumo::MenuTexture* icon = team == 0 ? nullptr : m_icons[team - 1];
    // The offset lifts the icon from the row's line, the line its text stands on.
    if (icon != nullptr)
        m_list->setPicture(0, row, icon, c_iconSize, c_iconSize, 0, c_iconOffset);
    else
        m_list->setWideString(0, row, u"", 1, 1, 1, 1);
    m_list->setWideString(1, row, fitLine(text), colour.r, colour.g, colour.b, colour.a);
    ++m_lines[section];
    // A new line restarts the whole section's timer, so older lines also stay until the section
    // has been quiet for the removal time.
    m_timers[section] = 0;
    m_dividers[3 + section] = m_lines[section] * c_rowHeight;
    publishDividers();
}

void HudMessages::echo(const std::u16string& text)
{
    if (!text.empty())
        m_console(narrow(text));
}

void HudMessages::echo(const std::string& text)
{
    if (!text.empty())
        m_console(text);
}

// Changes the rows and the line count but not the divider height, which callers update themselves.
void HudMessages::dropOldest(int section)
{
    if (m_lines[section] <= 0)
        return;
    const int first = m_startRows[section];
    echo(m_list->getWideString(1, first));
    // Copies upwards in ascending order, so each row is read before it is overwritten. With three
    // lines from row 5, row 6 goes to 5 and 7 to 6; then row 7 is blanked and two lines remain.
    for (int k = 1; k < m_lines[section]; ++k) {
        const int from = first + k;
        echo(m_list->getWideString(1, from));
        m_list->copyRow(from, from - 1);
    }
    const int last = first + m_lines[section] - 1;
    m_list->setWideString(0, last, u"", 1, 1, 1, 1);
    m_list->setWideString(1, last, u"", 1, 1, 1, 1);
    --m_lines[section];
}

void HudMessages::update(float dt)
{
    for (int section = 0; section < 3; ++section) {
        if (m_lines[section] < 1)
            continue;
        m_timers[section] += dt;
        if (m_timers[section] > m_removalTime) {
            dropOldest(section);
            // Restarting from zero gives the next line a full interval. With a removal time of 5
            // seconds, three lines in a quiet section leave after roughly 5, 10 and 15 seconds.
            m_timers[section] = 0;
            m_dividers[3 + section] = m_lines[section] * c_rowHeight;
            publishDividers();
        }
    }
}

// Echoes the lines to the console as it removes them; blank and divider rows print nothing because
// echo() skips empty text. The section sizes and start rows are kept.
void HudMessages::clear()
{
    while (m_list->getRowCount() > 0) {
        echo(m_list->getWideString(1, 0));
        m_list->removeRow(0);
    }
    m_lines = {};
    m_timers = {};
    m_dividers[3] = m_dividers[4] = m_dividers[5] = 0;
    publishDividers();
}

// Returns the style, history and removal time to fixed values without echoing the lines or saving
// the options. The three section sizes are left as they are.
void HudMessages::reset()
{
    // The rows go; the columns stay.
    m_list->clear();
    m_lines = {};
    m_timers = {};
    m_removalTime = 5.0f;
    m_oldStyle = false;
    m_oldHistory = 8;
    layout();
    syncRowCount();
    clearServerMessage();
    m_dividers[3] = m_dividers[4] = m_dividers[5] = 0;
    publishDividers();
}

void HudMessages::addToIgnoreList(int id)
{
    std::string name;
    if (isIgnored(id)) {
        m_console("Error: Player is already ignored!");
        return;
    }
    // The name is fetched only to prove that the player exists. Without a lookup callback no one
    // can be added.
    if (!m_playerName || !m_playerName(id, name)) {
        char line[64];
        std::snprintf(line, sizeof line, "Error: Could not locate player: %d", id);
        m_console(line);
        return;
    }
    m_ignored.push_back(id);
}

void HudMessages::removeFromIgnoreList(int id)
{
    auto it = std::find(m_ignored.begin(), m_ignored.end(), id);
    if (it != m_ignored.end())
        m_ignored.erase(it);
}

bool HudMessages::isIgnored(int id) const
{
    return std::find(m_ignored.begin(), m_ignored.end(), id) != m_ignored.end();
}

// Also prunes the list: ids whose player can no longer be found are dropped, so calling this
// changes what isIgnored() answers. Without a lookup callback the list ends up empty.
std::string HudMessages::ignoreListText()
{
    std::string text;
    std::vector<int> kept;
    for (int id : m_ignored) {
        std::string name;
        if (!m_playerName || !m_playerName(id, name))
            continue;
        kept.push_back(id);
        text += "id: " + std::to_string(id) + " name: " + name + "\n";
    }
    m_ignored = std::move(kept);
    return text;
}

// The data object is looked up by path on each call, so no pointer to it is held. If there is no
// system or no matching object, nothing is published.
void HudMessages::publishFlag(const char* path, bool on)
{
    if (m_system == nullptr)
        return;
    if (auto* data = lumo::lumoCast<lumo::Data>(m_system->findObject(path)))
        data->setFloat(m_system, on ? 1.0f : 0.0f);
}

void HudMessages::publishText(const char* path, const std::u16string& text)
{
    if (m_system == nullptr)
        return;
    if (auto* data = lumo::lumoCast<lumo::Data>(m_system->findObject(path)))
        data->setWstring(m_system, text.c_str());
}

// m_dividers and c_dividerNames share one order: three positions, then three heights. The numbers
// stay in m_dividers while no system is attached, and a later call publishes them.
void HudMessages::publishDividers()
{
    if (m_system == nullptr)
        return;
    for (int k = 0; k < 6; ++k)
        if (auto* data = lumo::lumoCast<lumo::Data>(m_system->findObject(c_dividerNames[k])))
            data->setFloat(m_system, static_cast<float>(m_dividers[k]));
}

// The index selects the same message in the flag paths, text paths, m_shown and m_texts: 0 status,
// 1 pause, 2 disconnect, 3 server, 4 kill. During shutdown only the server and kill messages are
// frozen.
void HudMessages::setSingle(int index, const std::u16string& text)
{
    if (m_shuttingDown && (index == 3 || index == 4))
        return;
    m_shown[index] = true;
    m_texts[index] = text;
    publishFlag(c_singleFlags[index], true);
    publishText(c_singleTexts[index], text);
}

void HudMessages::clearSingle(int index)
{
    if (m_shuttingDown && (index == 3 || index == 4))
        return;
    // The empty text is published only if something was shown or stored, while the flag is written
    // off on each call.
    if (m_shown[index] || !m_texts[index].empty()) {
        m_texts[index].clear();
        publishText(c_singleTexts[index], u"");
    }
    m_shown[index] = false;
    publishFlag(c_singleFlags[index], false);
}

void HudMessages::showStatusMessage(const std::u16string& text) { setSingle(0, text); }
void HudMessages::clearStatusMessage() { clearSingle(0); }
void HudMessages::showPauseMessage(const std::u16string& text) { setSingle(1, text); }
void HudMessages::clearPauseMessage() { clearSingle(1); }
void HudMessages::showDisconnectMessage(const std::u16string& text) { setSingle(2, text); }
void HudMessages::clearDisconnectMessage() { clearSingle(2); }

void HudMessages::outputServerMessage(const std::string& text)
{
    const std::u16string line = fitLine(widenString(text));
    setSingle(3, line);
    // setSingle refuses the server message during shutdown, so the console copy is left alone too
    // and the two stay in step.
    if (!m_shuttingDown)
        m_serverText = narrow(line);
}

void HudMessages::clearServerMessage()
{
    clearSingle(3);
    if (!m_shuttingDown)
        m_serverText.clear();
}

void HudMessages::showKillMessage(const std::u16string& text) { setSingle(4, fitLine(text)); }
void HudMessages::clearKillMessage() { clearSingle(4); }

// Runs as the menu's TimeOutServerMessage action. The echo must come first, since clearing also
// empties m_serverText.
bool HudMessages::timeOutServerMessage()
{
    echo(m_serverText);
    clearServerMessage();
    return true;
}

} // namespace tovi::tw
