/*
 * ToolTip: the HUD's queue of help panels. Requests come by id; at most one
 * is shown; a request replaces the shown one only with another id and a
 * priority not below it; a once-only request shows the first time only;
 * with the player's option off requests are recorded but not shown.
 *
 *     ToolTip tips;
 *     tips.request({29, "TOOLTIP_TICKETLOW", 2, false, false, 15.0f, 0});
 *     ... every HUD update: tips.advance(frameTime);
 *
 * Main thread only.
 */
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tovi::tw {

struct ToolTipRequest {
    int id = -1;
    std::string textKey;
    int priority = 0;
    bool onceOnly = false;
    bool small = false;
    float displayTime = 45.0f;
    int keyLines = 0;
    bool pending = true;
};

class ToolTip {
public:
    // Queues and perhaps shows; true when it is now shown.
    bool request(const ToolTipRequest& fields);
    // Records without showing; a repeatable or still pending one waits to be shown.
    void queue(const ToolTipRequest& fields);
    // The first waiting request, taken off the list; false when none waits.
    bool takeWaiting(ToolTipRequest& out);
    void close(int id);
    void closeCurrent() { close(m_shownIndex); }
    // Drops the shown tip whatever the option (its time is up, or the option went off).
    void hide()
    {
        m_time = 0.0f;
        m_shown = false;
    }
    void setKeyText(int id, int slot, const std::string& text) { m_keyTexts[{id, slot}] = text; }
    std::string keyText(int id, int slot) const;
    void advance(float dt) { m_time += dt; }
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }

    bool isShown() const { return m_shown; }
    int shownIndex() const { return m_shownIndex; }
    const std::string& shownKey() const { return m_shownKey; }
    float maxTime() const { return m_maxTime; }
    bool shownSmall() const { return m_shownSmall; }
    int shownKeyLines() const { return m_shownKeyLines; }
    // Raised by one per tool tip shown (the host's text refresh counter).
    int shownCount() const { return m_shownCount; }

private:
    ToolTipRequest* find(int id);

    std::vector<ToolTipRequest> m_requests;
    std::vector<ToolTipRequest> m_waiting;
    std::map<std::pair<int, int>, std::string> m_keyTexts;
    bool m_enabled = true;
    bool m_shown = false;
    int m_shownIndex = -1;
    int m_shownPriority = 0;
    std::string m_shownKey;
    float m_time = 0.0f;
    float m_maxTime = 45.0f;
    bool m_shownSmall = false;
    int m_shownKeyLines = 0;
    int m_shownCount = 0;
};

// The vehicle tool-tip type's id (-1 for none) and text key ("" for none).
int toolTipIdOfType(int type);
std::string toolTipKeyOfType(int type);

} // namespace tovi::tw
