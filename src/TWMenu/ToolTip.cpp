/*
 * Keeps a list of tool-tip requests by id and decides which one tip is shown. Both request and
 * queue record an unknown id, and its first fields stay in force. Queued tips wait in a second
 * list until takeWaiting hands them out; showing one still takes a call to request. Two functions
 * at the end map a vehicle type to its tip id and text key.
 */
#include "TWMenu/ToolTip.h"

#include <iterator>

namespace tovi::tw {

ToolTipRequest* ToolTip::find(int id)
{
    for (ToolTipRequest& r : m_requests)
        if (r.id == id)
            return &r;
    return nullptr;
}

bool ToolTip::request(const ToolTipRequest& fields)
{
    ToolTipRequest* r = find(fields.id);
    if (r == nullptr) {
        // Recorded even if the checks below refuse it, so later calls with this id use these
        // fields and ignore their own.
        m_requests.push_back(fields);
        m_requests.back().pending = true;
        r = &m_requests.back();
    }
    // pending is cleared only when a tip is shown, so a refused once-only tip can still show
    // later.
    if (r->onceOnly && !r->pending)
        return false;
    if (!m_enabled)
        return false;
    // A tip of equal priority replaces the shown one: against a shown 5, a 5 passes and a 4 is
    // refused.
    if (m_shown && (m_shownIndex == r->id || r->priority < m_shownPriority))
        return false;
    ++m_shownCount;
    r->pending = false;
    m_shown = true;
    m_shownIndex = r->id;
    m_shownPriority = r->priority;
    m_shownKey = r->textKey;
    m_time = 0.0f;
    m_maxTime = r->displayTime;
    m_shownSmall = r->small;
    m_shownKeyLines = r->keyLines;
    return true;
}

void ToolTip::queue(const ToolTipRequest& fields)
{
    // An id already recorded is dropped, even if its tip was shown or taken from the queue.
    if (find(fields.id) != nullptr)
        return;
    m_requests.push_back(fields);
    m_requests.back().pending = true;
    m_waiting.push_back(m_requests.back());
}

bool ToolTip::takeWaiting(ToolTipRequest& out)
{
    if (m_waiting.empty())
        return false;
    out = m_waiting.front();
    m_waiting.erase(m_waiting.begin());
    return true;
}

void ToolTip::close(int id)
{
    // Closing an id other than the shown one leaves the screen alone.
    if (!m_enabled || !m_shown || id != m_shownIndex)
        return;
    hide();
}

std::string ToolTip::keyText(int id, int slot) const
{
    auto it = m_keyTexts.find({id, slot});
    return it != m_keyTexts.end() ? it->second : std::string();
}

namespace {

constexpr const char* c_vehicleTipKeys[] = {
    "TOOLTIP_HEAVY_TANK", "TOOLTIP_LIGHT_TANK", "TOOLTIP_ARTILLERY", "TOOLTIP_APC", "TOOLTIP_SCOUTCAR",
    "TOOLTIP_FIGHTER", "TOOLTIP_DIVE_BOMBER", "TOOLTIP_BOMBER", "TOOLTIP_AAGUN", "TOOLTIP_STATMAG",
    "TOOLTIP_DESTROYER", "TOOLTIP_BATTLESHIP", "TOOLTIP_CARRIER", "TOOLTIP_SUBMARINE", "TOOLTIP_LCVP",
    "TOOLTIP_DEFGUN", "TOOLTIP_BF110", "TOOLTIP_MOSQUITO", "TOOLTIP_ANTI_TANK_GUN", "TOOLTIP_ARMORED_CAR",
    "TOOLTIP_STURMGESCHUTZ", "TOOLTIP_M3GMC", "TOOLTIP_AW52", "TOOLTIP_HO229", "TOOLTIP_T95",
    "TOOLTIP_STURMTIGER", "TOOLTIP_FLAKPANZER", "TOOLTIP_T34CALLIOPE", "TOOLTIP_GOBLIN", "TOOLTIP_COMMANDORAFT",
    "TOOLTIP_C47", "TOOLTIP_LVT4", "TOOLTIP_HD42", "TOOLTIP_R75", "TOOLTIP_SCHWIMMWAGEN", "TOOLTIP_NATTER",
    "TOOLTIP_WASSERFALL", "TOOLTIP_ROCKETPACK", "TOOLTIP_RADARTOWER", "TOOLTIP_PTBOAT", "TOOLTIP_PTRAFT",
    "TOOLTIP_HELICOPTER", "TOOLTIP_ROCKETPLATFORM", "TOOLTIP_KETTENKRAD", "TOOLTIP_MUNITIONSPANZER",
    "TOOLTIP_M4A1", "TOOLTIP_SASWILLY"};

} // namespace

// The ids run in blocks with gaps, so each range has its own offset: type 14 gives 21, 15 gives
// 56, 16 gives 31. Types outside 0-46 give -1.
int toolTipIdOfType(int type)
{
    if (type >= 0 && type <= 14)
        return type + 7;
    if (type == 15)
        return 56;
    if (type >= 16 && type <= 21)
        return type + 15;
    if (type >= 22 && type <= 27)
        return type + 17;
    if (type == 28)
        return 54;
    if (type >= 29 && type <= 37)
        return type + 16;
    if (type >= 38 && type <= 46)
        return type + 19;
    return -1;
}

std::string toolTipKeyOfType(int type)
{
    // The table is indexed by type, so its order must match the ranges in toolTipIdOfType.
    if (type < 0 || type >= static_cast<int>(std::size(c_vehicleTipKeys)))
        return std::string();
    return c_vehicleTipKeys[type];
}

} // namespace tovi::tw
