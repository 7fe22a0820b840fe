/*
 * HudMessages: the HUD's message area. One list, "ChatMessages" (two
 * columns: an optional team icon and the wide text), holds the kill lines,
 * the game information lines and the chat and radio lines in three sections
 * (or all in one section in the old style); lines expire after the removal
 * time and every line that leaves the list is echoed to the console. Around
 * it sit the single-line messages (status, pause, disconnect, server, kill)
 * and the list of ignored players. The host hands it the console and the
 * player lookups:
 *
 *     HudMessages messages;
 *     messages.setConsole([](const std::string& line) { ... });
 *     messages.attach(system, menu); messages.registerData(); messages.registerActions();
 *     messages.chatMessage(u"Ann: hi", 1, annId);   // into the chat section
 *     ... every HUD update: messages.update(frameTime);
 *
 * Text from peers is cut at the text column and its control characters are
 * shown as blanks. Main thread only.
 */
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TWMenu/MenuComponent.h"

namespace tovi::lumo {
class MenuTexture;
class TwListBoxData;
} // namespace tovi::lumo

namespace tovi::tw {

enum HudMessageKind {
    HMKChat = 1,
    HMKGameInfo = 2,
    HMKRadio = 3,
    HMKKill = 4,
};

class HudMessages : public MenuComponent {
public:
    static constexpr int c_maxLines = 12;
    static constexpr int c_rowHeight = 14;
    static constexpr int c_dividerOffset = 17;
    static constexpr int c_iconSize = 16;
    static constexpr int c_iconOffset = 11;
    // The text column's left edge.
    static constexpr int c_textColumnX = 30;
    // Characters of the text column a peer's line may fill.
    static constexpr size_t c_textColumns = 96;
    static constexpr const char* c_listPath = "Chat";
    static constexpr const char* c_listName = "ChatMessages";

    struct Colour {
        float r = 1, g = 1, b = 1, a = 1;
    };
    using ConsoleSink = std::function<void(const std::string&)>;
    // Answers whether the player exists and gives the name.
    using PlayerName = std::function<bool(int id, std::string& name)>;
    using PlayerTest = std::function<bool(int id)>;

    HudMessages();
    ~HudMessages() override;

    bool registerData() override;
    bool registerActions() override;

    void setConsole(ConsoleSink sink) { m_console = std::move(sink); }
    void setPlayerName(PlayerName lookup) { m_playerName = std::move(lookup); }
    void setBuddyTest(PlayerTest test) { m_isBuddy = std::move(test); }
    // Runs after a size or style change while a game exists (the options save).
    void setOptionsSaver(std::function<void()> save) { m_saveOptions = std::move(save); }
    void setTeamColour(int team, const Colour& colour);
    void setTeamIcon(int team, lumo::MenuTexture* icon);
    void setShuttingDown(bool shuttingDown) { m_shuttingDown = shuttingDown; }

    // The "chat" console setters; errors are console lines and change nothing.
    void setChatMessageSize(int n) { setSectionSize(SChat, n); }
    void setGameInfoMessageSize(int n) { setSectionSize(SGameInfo, n); }
    void setKillMessageSize(int n) { setSectionSize(SKill, n); }
    int getChatMessageSize() const { return m_sizes[SChat]; }
    int getGameInfoMessageSize() const { return m_sizes[SGameInfo]; }
    int getKillMessageSize() const { return m_sizes[SKill]; }
    void setChatHistory(int chat, int gameInfo, int kill);
    void setOldChatListStyle(bool old);
    bool getOldChatListStyle() const { return m_oldStyle; }
    void setOldChatListHistory(int n);
    int getOldChatListHistory() const { return m_oldHistory; }
    void setTimeUntilMessageRemoved(float seconds);
    float getTimeUntilMessageRemoved() const { return m_removalTime; }
    std::string chatInfo() const;
    bool m_ignoreRadioText = false;
    bool m_ignoreRadioAudio = false;

    // The writers.
    void outputMessage(const std::string& text, int kind);
    void chatMessage(const std::u16string& text, int lineType, int sender);
    void gameInfoMessage(const std::u16string& text, int lineType);
    void radioMessage(const std::u16string& text, int lineType, int sender);
    void killMessage(const std::u16string& text, int lineType, int player);

    // Expiry with the frame time.
    void update(float dt);
    void clear();
    void reset();

    // Ignore list.
    void addToIgnoreList(int id);
    void removeFromIgnoreList(int id);
    bool isIgnored(int id) const;
    // One "id: %d name: %s\n" a player; ids of players gone are dropped.
    std::string ignoreListText();
    void playerLeft(int id) { removeFromIgnoreList(id); }

    // Single-line messages.
    void showStatusMessage(const std::u16string& text);
    void clearStatusMessage();
    void showPauseMessage(const std::u16string& text);
    void clearPauseMessage();
    void showDisconnectMessage(const std::u16string& text);
    void clearDisconnectMessage();
    void outputServerMessage(const std::string& text);
    void clearServerMessage();
    void showKillMessage(const std::u16string& text);
    void clearKillMessage();
    bool timeOutServerMessage();

    lumo::TwListBoxData& list() { return *m_list; }
    int getLineCount(int section) const { return m_lines[section]; }
    int getStartRow(int section) const { return m_startRows[section]; }
    const std::array<int, 6>& dividers() const { return m_dividers; }
    const std::u16string& statusMessage() const { return m_texts[0]; }
    const std::string& serverMessage() const { return m_serverText; }
    bool isStatusShown() const { return m_shown[0]; }
    bool isServerMessageShown() const { return m_shown[3]; }

    // Control characters as blanks, cut at columns characters.
    static std::u16string fitLine(const std::u16string& text, size_t columns = c_textColumns);

private:
    enum Section { SChat = 0, SGameInfo = 1, SKill = 2 };

    void setSectionSize(int section, int n);
    void layout();
    int wantedRows() const;
    void syncRowCount();
    void writeLine(const std::u16string& text, int lineType, int section, int maximum, bool highlight);
    void dropOldest(int section);
    void echo(const std::u16string& text);
    void echo(const std::string& text);
    void saveOptions();
    // Writes a flag and a text the host registered ("<path>/<name>").
    void publishFlag(const char* path, bool on);
    void publishText(const char* path, const std::u16string& text);
    void publishDividers();
    void setSingle(int index, const std::u16string& text);
    void clearSingle(int index);
    int sectionOf(int section) const { return m_oldStyle ? SKill : section; }
    int maximumOf(int section) const { return m_oldStyle ? m_oldHistory : m_sizes[section]; }

    std::unique_ptr<lumo::TwListBoxData> m_ownedList;
    lumo::TwListBoxData* m_list = nullptr;
    ConsoleSink m_console;
    PlayerName m_playerName;
    PlayerTest m_isBuddy;
    std::function<void()> m_saveOptions;
    std::array<Colour, 3> m_colours{};
    std::array<lumo::MenuTexture*, 2> m_icons{};
    bool m_shuttingDown = false;
    bool m_forcedUpdate = false;

    std::array<int, 3> m_sizes = {4, 2, 3};
    std::array<int, 3> m_startRows = {};
    std::array<int, 3> m_lines = {};
    std::array<float, 3> m_timers = {};
    // TopRowY, MiddleRowY, BottomRowY, then the three heights.
    std::array<int, 6> m_dividers = {};
    bool m_oldStyle = false;
    int m_oldHistory = 8;
    float m_removalTime = 5.0f;
    std::vector<int> m_ignored;

    // Status, pause, disconnect, server, kill.
    std::array<bool, 5> m_shown = {};
    std::array<std::u16string, 5> m_texts;
    std::string m_serverText;
};

} // namespace tovi::tw
