/*
 * Feeds the HUD's data objects from the game's state and events. Score takes a HudFrame per update
 * and writes tickets, the control point strip and the blink flags, asking LowTicketCheck about the
 * local player's side. GamePlay keeps no running state for its events: it turns each into a
 * localised line for m_write and a sound for m_play, and either callback may be unset.
 * ToolTipDisplay mirrors the tip that m_tips currently shows into registered texts and flags, so
 * its fields have to change together with m_tips. Registration comes first, since it yields the
 * text handles that are written later.
 */
#include "TWMenu/HudScoreData.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "TWMenu/MenuSounds.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace hudScoreDataLocal {

constexpr const char* c_scoreSource = "TWMenu\\Score";
constexpr const char* c_gamePlaySource = "TWMenu\\GamePlay";
constexpr int c_ctf = 1, c_cq = 2, c_tdm = 3, c_coop = 4, c_objective = 5;

std::u16string text(const std::string& key) { return Locale::instance().getWString(key); }

// "[" + the localised key + "] " (built in steps: the compiler's overflow
// check misreads a literal added to a returned wide string).
std::u16string bracketed(const std::string& key)
{
    std::u16string out(u"[");
    out += text(key);
    out += u"] ";
    return out;
}

// The modes whose HUD shows remaining tickets and the control point strip. Capture the flag and
// team deathmatch show captures or scores instead, and setBlink() ignores requests in them.
bool ticketMode(int mode) { return mode == c_cq || mode == c_coop || mode == c_objective; }

struct FlagCase {
    const char* log;
    const char* teamTag;
    const char* textKey;
    int sound;
};
// The message type is the index into this table, so the order of the rows is fixed. flagMessage()
// also relies on the dropped rows starting at 6. The team tag is stored per row because it does
// not follow the log name: the returned and dropped rows pair an Axis name with the Allies tag. A
// sound of -1 means the line is silent.
constexpr FlagCase c_flagCases[] = {
    {"CTFMAxisStole", "TEAM_CHAT_AXIS", "STOLE_THE_FLAG", 0},
    {"CTFMAlliedStole", "TEAM_CHAT_ALLIES", "STOLE_THE_FLAG", 1},
    {"CTFMAxisCaptured", "TEAM_CHAT_AXIS", "CAPTURED_THE_FLAG", 2},
    {"CTFMAlliedCaptured", "TEAM_CHAT_ALLIES", "CAPTURED_THE_FLAG", 3},
    {"CTFMAxisReturned", "TEAM_CHAT_ALLIES", "RETURNED_THE_FLAG", 4},
    {"CTFMAlliedReturned", "TEAM_CHAT_AXIS", "RETURNED_THE_FLAG", 5},
    {"CTFMAxisDropped", "TEAM_CHAT_ALLIES", "DROPPED_THE_FLAG", -1},
    {"CTFMAlliedDropped", "TEAM_CHAT_AXIS", "DROPPED_THE_FLAG", -1},
};

} // namespace hudScoreDataLocal
} // namespace

using namespace hudScoreDataLocal;

bool Score::registerData()
{
    // Members are registered by address, and update() and setBlink() later assign to them
    // directly. The chain stops at the first failure, which makes the whole registration return
    // false.
    if (!addBool(&m_showAlliedBlink, "ShowAlliedTicketBlink", "Ticket") ||
        !addBool(&m_showAxisBlink, "ShowAxisTicketBlink", "Ticket") || !addBool(&m_showMap, "ShowMap", nullptr) ||
        !addBool(&m_hudMap, "HudMap", nullptr) || !addBool(&m_showParachute, "ShowParachute", nullptr) ||
        !addInt(&m_medicNeeded, "MedicNeeded", nullptr) || !addInt(&m_engineerNeeded, "EngineerNeeded", nullptr) ||
        !addInt(&m_cameraPlaced, "CameraPlaced", nullptr) || !addBool(&m_showFlagIcon, "ShowFlagIcon", nullptr) ||
        !addBool(&m_showRepairIcon, "ShowRepairIcon", nullptr) || !addBool(&m_showHealIcon, "ShowHealIcon", nullptr) ||
        !addBool(&m_showReloadIcon, "ShowReloadIcon", nullptr) ||
        !addBool(&m_showNonTakeableFlagIcon, "ShowNonTakeableFlagIcon", nullptr) ||
        !addBool(&m_showControlPoints, "ShowControlPoints", "ControlPoint") ||
        !addBool(&m_showMapCoordinates, "ShowMapCoordinates", "Coordinates") ||
        !addText(m_mapCoordinate, "MapCoordinate", "Coordinates"))
        return false;
    // The object names count from 1 while the strip counts from 0: ControlPoint1 is bound to
    // m_strip[0].
    for (int i = 0; i < c_controlPoints; ++i)
        if (!addInt(&m_strip[size_t(i)], ("ControlPoint" + std::to_string(i + 1)).c_str(), "ControlPoint"))
            return false;
    return true;
}

// The host registered the ticket texts; they are written when they change.
void Score::setTicket(const char* name, std::string& cache, const std::string& value)
{
    // update() calls this with both tickets on every frame that has scores; comparing with the
    // cached text saves the lookup by name while the count stands still.
    if (value == cache)
        return;
    cache = value;
    if (m_system == nullptr)
        return;
    if (auto* data = lumo::lumoCast<lumo::Data>(m_system->findObject(name)))
        setDataText(m_system, data, value);
}

void Score::update(const HudFrame& frame)
{
    // A frame without scores leaves everything as the last one set it, the map flags included.
    if (!frame.hasScores)
        return;
    const int mode = frame.gamePlayMode;
    if (mode == c_ctf || mode == c_tdm) {
        m_showControlPoints = false;
        // Both arrays are indexed by team number, 1 for Axis and 2 for Allied.
        const auto& values = mode == c_ctf ? frame.captures : frame.scores;
        setTicket("AlliedTicket", m_alliedTicket, ticketText(values[2]));
        setTicket("AxisTicket", m_axisTicket, ticketText(values[1]));
    } else if (ticketMode(mode)) {
        m_showControlPoints = true;
        setTicket("AlliedTicket", m_alliedTicket, ticketText(frame.tickets[2]));
        // Only the local player's own side is checked, so one m_check serves both branches and its
        // warning flag follows that side's count.
        if (frame.hasPlayer && frame.team == 2)
            lowTickets(frame.tickets[2], frame.startTickets[2], frame);
        setTicket("AxisTicket", m_axisTicket, ticketText(frame.tickets[1]));
        if (frame.hasPlayer && frame.team == 1)
            lowTickets(frame.tickets[1], frame.startTickets[1], frame);
        int allied = 0, axis = 0;
        for (const HudControlPoint& point : frame.controlPoints) {
            // Points that cannot change hands are left out of both counts and so take up no place
            // in the strip.
            if (point.unableToChangeTeam)
                continue;
            allied += point.team == 2 ? 1 : 0;
            axis += point.team == 1 ? 1 : 0;
        }
        const std::vector<int> strip = controlPointStrip(c_controlPoints, allied, axis);
        std::copy(strip.begin(), strip.end(), m_strip.begin());
    } else {
        DebugMessage(DTWarning, c_scoreSource, __LINE__) << "Unknwon GamePlayMode: " << mode;
    }
    // This has to come after the mode branches: the full map hides the control points that a
    // ticket mode has just switched on.
    if (m_fullMap) {
        m_showControlPoints = false;
        m_showMapCoordinates = false;
    } else {
        m_showMapCoordinates = true;
    }
}

void Score::lowTickets(int tickets, int startTickets, const HudFrame& frame)
{
    // Nothing is checked, and the warning flag stays as it is, unless the load state is 0 and the
    // game state is 1.
    if (frame.loadState != 0 || frame.gameState != 1)
        return;
    const TicketWarning warning = m_check.check(tickets, startTickets, frame.gamePlayMode == c_objective, m_toolTipsOn);
    if (warning.playWarning && m_play)
        m_play(MSSGamePlay, 3);
    if (warning.stopBlinks)
        m_showAlliedBlink = m_showAxisBlink = false;
    if (warning.lowTicketTip && m_lowTicketTip)
        m_lowTicketTip();
}

// Sets one side's ticket blink and plays a sound when the local player's own side starts blinking.
// Any team other than 2 addresses the Axis flag. A load state other than 0 forces the flag off
// whatever is asked for.
void Score::setBlink(int team, bool on, const HudFrame& frame)
{
    bool& flag = team == 2 ? m_showAlliedBlink : m_showAxisBlink;
    if (frame.loadState != 0) {
        flag = false;
        return;
    }
    if (!frame.hasPlayer || !ticketMode(frame.gamePlayMode))
        return;
    flag = on;
    if (frame.team != team)
        return;
    // The sound plays once per blink period: repeated calls with on set stay quiet until a call
    // with off for the player's own team rearms it.
    if (!on) {
        m_blinkSoundPlayed = false;
    } else if (!m_blinkSoundPlayed) {
        m_blinkSoundPlayed = true;
        if (m_play)
            m_play(MSSGamePlay, 2);
    }
}

bool GamePlay::registerData() { return addBool(&m_showMineIcon, "ShowMineIcon", nullptr); }

void GamePlay::flagMessage(int type, const std::string& player, bool alive)
{
    if (type < 0 || type >= int(std::size(c_flagCases)))
        return;
    const FlagCase& c = c_flagCases[type];
    DebugMessage(DTWarning, c_gamePlaySource, __LINE__) << c.log;
    // A drop by a player who is still alive is logged but gives no chat line; the other types
    // ignore alive.
    if (type >= 6 && alive)
        return;
    // For type 0 and player Ann this builds " [", the Axis tag, "]: Ann " and the text for
    // STOLE_THE_FLAG.
    std::u16string message(u" [");
    message += text(c.teamTag);
    message += u"]: ";
    message += widenString(player);
    message += u" ";
    message += text(c.textKey);
    if (m_write)
        m_write(message, 0);
    if (c.sound >= 0) {
        DebugMessage(DTDebug, c_gamePlaySource, __LINE__) << "Playing sound: " << c.sound << " for message: " << type;
        if (m_play)
            m_play(MSSFlag, c.sound);
    }
}

// The line and the sound are decided separately. The line depends on the new owner, the sound on
// how the change touches the local team. A point going from team 1 to 0 writes no line, yet a
// local player of team 1 hears sound 1.
void GamePlay::controlPointCaptured(int oldTeam, int newTeam, const std::string& nameKey, int localTeam)
{
    const std::u16string prefix = bracketed(nameKey);
    if (newTeam == 1) {
        DebugMessage(DTDebug, c_gamePlaySource, __LINE__) << "New Axis controlpoint";
        if (m_write)
            m_write(prefix + text("AXIS_CAPTURED") + u" ", 1);
    } else if (newTeam == 2) {
        DebugMessage(DTDebug, c_gamePlaySource, __LINE__) << "New Allies controlpoint";
        if (m_write)
            m_write(prefix + text("ALLIES_CAPTURED") + u" ", 2);
    }
    // Without a local team there is no winning or losing side, so just the line above is written.
    if (localTeam == 0 || !m_play)
        return;
    if (newTeam == localTeam) {
        DebugMessage(DTDebug, c_gamePlaySource, __LINE__) << "Controlpoint won!";
        m_play(MSSGamePlay, 0);
    } else if (oldTeam == localTeam) {
        DebugMessage(DTDebug, c_gamePlaySource, __LINE__) << "Controlpoint lost!";
        m_play(MSSGamePlay, 1);
    }
}

void GamePlay::objectiveCompleted(int side, const std::string& nameKey, const std::string& textKey)
{
    // The side doubles as the line type handed to m_write, so only 1 and 2 pass.
    if (side != 1 && side != 2)
        return;
    const std::u16string prefix = nameKey.empty() ? std::u16string() : bracketed(nameKey);
    DebugMessage(DTDebug, c_gamePlaySource, __LINE__)
        << (side == 1 ? "Axis objective completed, string: " : "Allies objective completed, string: ") << textKey;
    if (m_write)
        m_write(prefix + text(textKey) + u" ", side);
}

// Flags and numbers are registered by address, whereas the texts come back as handles that
// publish() and setStateText() write through. A null handle ends registration with false.
bool ToolTipDisplay::registerData()
{
    const char* p = "ToolTip";
    if (!addBool(&m_show, "ShowToolTip", p) || !addInt(&m_index, "ToolTipIndex", p) ||
        !addFloat(&m_time, "ToolTipTime", p) || !addFloat(&m_maxTime, "MaxToolTipTime", p) ||
        !addBool(&m_small, "SmallToolTip", p) || !(m_keyString = registerWideStringData(m_system, u"", "ToolTipKeyString", p)) ||
        !(m_heading = registerWideStringData(m_system, u"", "ToolTipHeading", p)) ||
        !(m_footer = registerWideStringData(m_system, u"", "ToolTipFooter", p)) ||
        !addBool(&m_showRadioToolTip, "ShowRadioToolTip", "Radio") ||
        !addBool(&m_showText, "ShowToolTipText", "ToolTip/Text") ||
        !addBool(&m_fadeText, "FadeToolTipText", "ToolTip/Text") ||
        !(m_state = registerWideStringData(m_system, u"", "ToolTipState", "ToolTip/Text")) ||
        !(m_stateChange = registerWideStringData(m_system, u"", "ToolTipStateChange", "ToolTip/Text")))
        return false;
    for (int i = 0; i < c_keyLines; ++i) {
        m_keys[size_t(i)] = registerWideStringData(m_system, u"", ("ToolTipKey" + std::to_string(i)).c_str(), "ToolTip/Key");
        m_keyTexts[size_t(i)] =
            registerWideStringData(m_system, u"", ("ToolTipKeyText" + std::to_string(i)).c_str(), "ToolTip/Key");
        if (m_keys[size_t(i)] == nullptr || m_keyTexts[size_t(i)] == nullptr)
            return false;
    }
    return true;
}

// m_tips decides whether the tip may be shown; the display is refreshed only when it accepts, so a
// refused request leaves the current tip untouched.
bool ToolTipDisplay::request(const ToolTipRequest& fields)
{
    if (!m_tips.request(fields))
        return false;
    publish();
    return true;
}

void ToolTipDisplay::publish()
{
    m_show = true;
    // The index is taken over before the key loop below, which uses it to look up the key texts.
    m_index = m_tips.shownIndex();
    m_time = 0.0f;
    m_maxTime = m_tips.maxTime();
    m_small = m_tips.shownSmall();
    // The flags and times above are set even without a menu system; only the texts need one.
    if (m_system == nullptr)
        return;
    const std::string& key = m_tips.shownKey();
    setWideDataText(m_system, m_keyString, text(key));
    // The texts hang off the tip's key by suffix: a key "TIP" reads TIP_HEADING here, and its key
    // lines read TIP1, TIP2 and so on, counted from 1.
    setWideDataText(m_system, m_heading, text(key + "_HEADING"));
    const std::u16string closeText = closeKeyName() + u": " + text("TOOLTIP_CLOSE");
    setWideDataText(m_system, m_footer, closeText);
    // Lines beyond the tip's own count are written as empty, otherwise a shorter tip would still
    // show the last lines of the longer one before it.
    for (int i = 0; i < c_keyLines; ++i) {
        const bool used = i < m_tips.shownKeyLines();
        setWideDataText(m_system, m_keys[size_t(i)],
                        used ? widenString(m_tips.keyText(m_index, i) + ": ") : std::u16string());
        setWideDataText(m_system, m_keyTexts[size_t(i)], used ? text(key + std::to_string(i + 1)) : std::u16string());
    }
    setStateText(closeText, text("TOOLTIP_ON"));
}

void ToolTipDisplay::close(int id)
{
    // The id has to match the shown tip, so a late close for a tip that has since been replaced
    // does not take down its successor.
    if (!m_tips.isEnabled() || !m_tips.isShown() || id != m_tips.shownIndex())
        return;
    m_tips.close(id);
    m_show = false;
    m_time = 0.0f;
    setStateText(closeKeyName() + u": " + text("TOOLTIP_TURN_OFF"), text("TOOLTIP_ON"));
}

void ToolTipDisplay::setStateText(const std::u16string& state, const std::u16string& change)
{
    m_showText = true;
    if (m_system == nullptr)
        return;
    setWideDataText(m_system, m_state, state);
    setWideDataText(m_system, m_stateChange, change);
}

// With a tip on screen the press goes to closing it and does not switch the tips off here; without
// one it turns them off or on. The return value is the enabled state after the press.
bool ToolTipDisplay::toggleKey()
{
    const std::u16string key = closeKeyName() + u": ";
    if (m_tips.isShown()) {
        closeCurrent();
    } else if (m_tips.isEnabled()) {
        m_tips.setEnabled(false);
        // The first text names what the next press will do, the second the state just reached, so
        // turning off pairs TOOLTIP_TURN_ON with TOOLTIP_OFF.
        setStateText(key + text("TOOLTIP_TURN_ON"), text("TOOLTIP_OFF"));
        m_fadeText = true;
    } else {
        m_tips.setEnabled(true);
        setStateText(key + text("TOOLTIP_TURN_OFF"), text("TOOLTIP_ON"));
    }
    return m_tips.isEnabled();
}

std::u16string ToolTipDisplay::closeKeyName() const
{
    // A key name set in m_toolTipKey takes precedence over the lookup of the bound key.
    return widenString(!m_toolTipKey.empty() ? m_toolTipKey : keyName(c_toolTipKeyEntry));
}

void ToolTipDisplay::advance(float dt)
{
    if (!m_tips.isShown())
        return;
    // m_tips and m_time are advanced by the same step. The limit is exclusive: with a maximum of 5
    // and steps of 0.5, the tip survives the tenth call at 5.0 and goes on the eleventh.
    m_tips.advance(dt);
    m_time += dt;
    // A tip past its time goes also while the display is off (the spawn screen).
    if (m_time > m_maxTime)
        dropShown();
}

// Hides the tip in m_tips and in the display together and resets the clock. Unlike close(), it
// leaves the state texts alone.
void ToolTipDisplay::dropShown()
{
    m_tips.hide();
    m_show = false;
    m_time = 0.0f;
}

} // namespace tovi::tw
