/*
 * The HUD's game-state components. Score writes the ticket texts (the
 * menu host's "AlliedTicket" and "AxisTicket"), the blink flags, the
 * control-point strip and the map flags every HUD update; GamePlay turns
 * flag, control-point and objective events into localised game
 * information lines; ToolTipDisplay publishes the tool-tip queue's shown
 * panel with its heading, footer and key lines, and the tool-tip key.
 *
 *     Score score;  score.attach(system, menu); score.registerData();
 *     score.update(frame);          // "AlliedTicket" reads team 2's tickets
 *
 * Lexicon texts come through the Locale. Main thread only.
 */
#pragma once

#include <array>
#include <functional>
#include <string>

#include "TWMenu/HudElementData.h"
#include "TWMenu/HudScore.h"
#include "TWMenu/ToolTip.h"

namespace tovi::tw {

// A sound of a set of the menus (MenuSoundSet) by event number.
using HudSoundPlayer = std::function<void(int set, int n)>;
// A game information line (wide text, line type 0..2) for the message area.
using HudInfoWriter = std::function<void(const std::u16string& text, int lineType)>;

class Score : public HudElement {
public:
    static constexpr int c_controlPoints = 7;
    bool registerData() override;
    void update(const HudFrame& frame);
    void setAlliedBlink(bool on, const HudFrame& frame) { setBlink(2, on, frame); }
    void setAxisBlink(bool on, const HudFrame& frame) { setBlink(1, on, frame); }
    void setMedicNeeded(bool on) { need(m_medicNeeded, on); }
    void setEngineerNeeded(bool on) { need(m_engineerNeeded, on); }
    void setCameraPlaced(bool on) { need(m_cameraPlaced, on); }
    void setMapCoordinate(const std::string& text) { setText(m_mapCoordinate, text); }
    void setSoundPlayer(HudSoundPlayer play) { m_play = std::move(play); }
    // The low-ticket tool tip is asked for through this.
    void setToolTipRequest(std::function<void()> request) { m_lowTicketTip = std::move(request); }
    void setToolTipsOn(bool on) { m_toolTipsOn = on; }
    // The in-game map's full-map flag (the strip and coordinates hide under it).
    void setFullMap(bool on) { m_fullMap = on; }
    const std::string& alliedTicket() const { return m_alliedTicket; }
    const std::string& axisTicket() const { return m_axisTicket; }

    bool m_showAlliedBlink = false, m_showAxisBlink = false;
    bool m_showMap = true, m_hudMap = true, m_showParachute = false;
    int m_medicNeeded = 0, m_engineerNeeded = 0, m_cameraPlaced = 0;
    bool m_showFlagIcon = false, m_showRepairIcon = false, m_showHealIcon = false, m_showReloadIcon = false,
         m_showNonTakeableFlagIcon = false;
    bool m_showControlPoints = false;
    std::array<int, c_controlPoints> m_strip{};
    bool m_showMapCoordinates = false;
    // Set by the HUD: the mine warning, the artillery view and the map's visibility.
    bool m_mineFlag = false, m_artilleryFlag = false, m_mapVisible = false;
    // The artillery's countdown in seconds; the map sets it to 0.
    int m_artilleryCountdown = 0;

private:
    void setBlink(int team, bool on, const HudFrame& frame);
    static void need(int& value, bool on) { value = on ? (value == 0 ? 1 : value) : 0; }
    void setTicket(const char* name, std::string& cache, const std::string& text);
    void lowTickets(int tickets, int startTickets, const HudFrame& frame);

    HudText m_mapCoordinate;
    std::string m_alliedTicket, m_axisTicket;
    LowTicketCheck m_check;
    bool m_blinkSoundPlayed = false;
    bool m_toolTipsOn = true;
    bool m_fullMap = false;
    HudSoundPlayer m_play;
    std::function<void()> m_lowTicketTip;
};

class GamePlay : public HudElement {
public:
    bool registerData() override;
    void setWriter(HudInfoWriter writer) { m_write = std::move(writer); }
    void setSoundPlayer(HudSoundPlayer play) { m_play = std::move(play); }
    // Type 0..7 about a player (name, alive); types 6 and 7 only for a dead player.
    void flagMessage(int type, const std::string& player, bool alive);
    // A control point (its template's name key) went from old to new team; localTeam 0 without a player.
    void controlPointCaptured(int oldTeam, int newTeam, const std::string& nameKey, int localTeam);
    // An objective of a side completed (its name key, "" for none; its completion text key).
    void objectiveCompleted(int side, const std::string& nameKey, const std::string& textKey);
    bool m_showMineIcon = false;

private:
    HudInfoWriter m_write;
    HudSoundPlayer m_play;
};

class ToolTipDisplay : public HudElement {
public:
    static constexpr int c_keyLines = 10;
    // The controls entry of the tool-tip key, whose name the texts give.
    static constexpr int c_toolTipKeyEntry = 65;
    bool registerData() override;
    ToolTip& tips() { return m_tips; }
    // Requests and publishes the shown tip; true when shown.
    bool request(const ToolTipRequest& fields);
    void queue(const ToolTipRequest& fields) { m_tips.queue(fields); }
    void close(int id);
    void closeCurrent() { close(m_tips.shownIndex()); }
    void setKeyText(int id, int slot, const std::string& text) { m_tips.setKeyText(id, slot, text); }
    // The key name of a controls entry; empty without one.
    void setKeyNames(std::function<std::string(int entry)> keyName) { m_keyName = std::move(keyName); }
    void setKeyTextFromControl(int id, int slot, int entry) { setKeyText(id, slot, keyName(entry)); }
    void setStateText(const std::u16string& state, const std::u16string& change);
    // The tool-tip key: closes the shown one, else switches the option; answers the option.
    bool toggleKey();
    // Per HUD update: the shown time runs, a tip past its time goes.
    void advance(float dt);
    // Drops the shown tip (its time is up, or the option went off).
    void dropShown();

    bool m_show = false;
    int m_index = -1;
    float m_time = 0, m_maxTime = 45.0f;
    bool m_small = false;
    bool m_showRadioToolTip = false;
    bool m_showText = false, m_fadeText = false;
    // The name of the key that closes a tip and switches the option; the
    // controls' name of the tool-tip key when empty.
    std::string m_toolTipKey;

private:
    std::string keyName(int entry) const { return m_keyName ? m_keyName(entry) : std::string(); }
    std::u16string closeKeyName() const;
    void publish();

    ToolTip m_tips;
    std::function<std::string(int)> m_keyName;
    lumo::Data* m_keyString = nullptr;
    lumo::Data* m_heading = nullptr;
    lumo::Data* m_footer = nullptr;
    lumo::Data* m_state = nullptr;
    lumo::Data* m_stateChange = nullptr;
    std::array<lumo::Data*, c_keyLines> m_keys{};
    std::array<lumo::Data*, c_keyLines> m_keyTexts{};
};

} // namespace tovi::tw
