/*
 * Turns radio keys into message ids, sends them through the game, and shows messages as chat text,
 * voice, hand signs and lip shapes. A key first picks a category and then a message; send settles
 * the final id, applies the rate limit, passes the message to the game and shows the local
 * player's own copy. Team and local messages have separate tables and separate show methods, which
 * share the test in mayShow. The control point list has to be built before a message is shown, and
 * updateRateLimit has to be called steadily, as it alone moves the clock behind the limit.
 */
#include "TWMenu/Radio.h"

#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "TWMenu/HudMessages.h"
#include "TWMenu/PanelGame.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace radioLocal {

constexpr const char* c_radioSource = "TWMenu\\Radio";
// The test is "more than", so seven quick messages pass (counts 0 to 6) and the eighth is refused.
constexpr int c_maxBurst = 6;
constexpr float c_burstSeconds = 4.0f;

struct TeamRow {
    int id;
    RadioMessageInfo info;
};
// Rows are found by id, so their order is free, but each id may stand only once, as the first
// match wins. Ids 22 to 28 are answered by radioTeamMessage itself, and id 50 is replaced in send
// before any lookup. The voices here cover 0 to 20; showRadioMessage uses 21 and 22 for control
// points.
const TeamRow c_teamMessages[] = {
    {1, {"RADIO_ROGER", 0, -1}},
    {2, {"RADIO_NEGATIVE", 1, -1}},
    {8, {"RADIO_PICKUP", 6, -1}},
    {9, {"RADIO_REINFORCEMENT", 7, -1}},
    {10, {"RADIO_ANTITANK_SUPPORT", 8, -1}},
    {11, {"RADIO_NAVAL_SUPPORT", 9, -1}},
    {12, {"RADIO_AIR_SUPPORT", 10, -1}},
    {13, {"RADIO_ARTILLERY_READY", 11, -1}},
    {14, {"RADIO_APC_SUPPORT", 13, -1}},
    {15, {"RADIO_ARMOR_SPOTTED", 14, -1}},
    {16, {"RADIO_INFANTRY_SPOTTED", 15, -1}},
    {17, {"RADIO_UNIT_SPOTTED", 16, -1}},
    {18, {"RADIO_SHIP_SPOTTED", 17, -1}},
    {19, {"RADIO_SUBMARINE_SPOTTED", 18, -1}},
    {20, {"RADIO_AIRPLANE_SPOTTED", 19, -1}},
    {21, {"RADIO_SCOUT_SPOTTED", 20, -1}},
    {55, {"RADIO_LOCAL_GO_FOR_ENEMY_FLAG", 2, -1}},
    {56, {"RADIO_LOCAL_PROTECT_FLAG", 3, -1}},
    {57, {"RADIO_LOCAL_GET_FLAG_BACK", 5, -1}},
    {58, {"RADIO_LOCAL_PROTECT_FLAGCARRIER", 4, -1}},
    {59, {"RADIO_ARTILLERY_SUPPORT", 12, -1}},
};

// The voice numbers are counted apart from those of the team table. The last number is the hand
// sign, -1 for none. A new id also needs a row in c_lipSync, or radioLipSyncString warns and gives
// an empty string.
const TeamRow c_localMessages[] = {
    {29, {"RADIO_LOCAL_DEFENDING", 0, -1}},       {30, {"RADIO_LOCAL_ATTACKING", 1, -1}},
    {31, {"RADIO_LOCAL_ROGER", 3, 5}},            {32, {"RADIO_LOCAL_NEGATIVE", 2, 6}},
    {36, {"RADIO_LOCAL_WAIT", 4, 0}},             {37, {"RADIO_LOCAL_FIRE", 19, -1}},
    {38, {"RADIO_LOCAL_HOLD_FIRE", 18, 0}},       {39, {"RADIO_LOCAL_FIRE_IN_HOLE", 9, 3}},
    {40, {"RADIO_LOCAL_MEDIC", 20, 2}},           {41, {"RADIO_LOCAL_TAKE_COVER", 10, -1}},
    {42, {"RADIO_LOCAL_BAIL_OUT", 12, -1}},       {43, {"RADIO_LOCAL_COVER_ME", 14, -1}},
    {44, {"RADIO_LOCAL_HOLD_POSITION", 15, 4}},   {45, {"RADIO_LOCAL_GO_FOR_ENEMY_FLAG", 16, -1}},
    {46, {"RADIO_LOCAL_FALL_BACK", 17, -1}},      {47, {"RADIO_LOCAL_STICK_TOGETHER", 7, -1}},
    {48, {"RADIO_LOCAL_FOLLOW_ME", 6, 1}},        {49, {"RADIO_LOCAL_GO", 5, -1}},
    {51, {"RADIO_LOCAL_GET_IN", 8, -1}},          {52, {"RADIO_LOCAL_CHECK_YOUR_SIX", 11, -1}},
    {53, {"RADIO_LOCAL_ABANDON_SHIP", 13, -1}},   {54, {"RADIO_LOCAL_NEED_REPAIRS", 21, -1}},
};

struct LipSyncRow {
    int id;
    // The order has to match c_lipSyncLanguages, since the index found there picks the entry here.
    const char* shapes[5]; // UsEnglish, English, Russian, German, Japanese
};
const LipSyncRow c_lipSync[] = {
    {29, {"i_eoimie", "ieoimie", "ieo_oime", "ieoi;mio-e", "ie;OOemi"}},
    {30, {"iei", "ie_ie_", "ieo;io", "iEI", "oeOOIEIEM-"}},
    {31, {"eoie", "oie", "ei", "Oie", "oe"}},
    {32, {"eie", "o", "ie", "ei", "ei"}},
    {36, {"eie", "ie", "oeI", "EI__ieiooe;_", "EI"}},
    {37, {"IEO", "IEO", "iEO", "IO--IO", "IMO"}},
    {38, {"O;ieo", "O;ieo", "EMIEO", "OMEIE", "EI"}},
    {39, {"IE-OEIOOOOO;-", "IEOEIOOOOO;-", "IEOEIO", "IEO;-OEIO", "IEO;OI"}},
    {40, {"MIMI", "MIMI", "MIMI", "Eim_;i_om_iioie_", "EMI"}},
    {41, {"IOMOE", "IMOE", "OEIEI", "IEMIO", "IEO"}},
    {42, {"IEIO", "IEO", "EIMEIOEO", "IOEI", "ieO"}},
    {43, {"IOE", "oe", "IEOE", "IEOE", "imO"}},
    {44, {"OE-I-OMIE", "oeiOMIE", "oeieMIo", "oeioMIE", "IMOEI"}},
    {45, {"oeomIE", "oemie", "imeieoe", "Omi_eimin", "IEO;OEI"}},
    {46, {"OEI", "OEI", "ioE", "IEOEE-", "IEO"}},
    {47, {"ieoi", "ie_eoei", "ieo;miE", "IE-EOEIEII-", "IE-I"}},
    {48, {"EOME", "EOME", "EIMO", "EOME", "IEOE"}},
    {49, {"EMO-EMO;EMO", "eo", "eiO", "ei_EO", "EOI"}},
    {51, {"ieoi", "im_eoieoe", "ieoi", "EOIOE", "IE-I"}},
    {52, {"IOMOE", "IEOEO;-IMOE", "IOMOE", "IOE", "IEO-"}},
    {53, {"IEIO", "IEO", "IEIO", "IOEI", "ieO-"}},
    {54, {"MIMI", "MIMI", "MIMI", "MIMI", "EMI-"}},
};
const char* const c_lipSyncLanguages[] = {"UsEnglish", "English", "Russian", "German", "Japanese"};

// On a miss it returns false and leaves out untouched.
bool findRadioRow(const TeamRow* rows, size_t count, int id, RadioMessageInfo& out)
{
    for (size_t i = 0; i < count; ++i)
        if (rows[i].id == id)
            return out = rows[i].info, true;
    return false;
}


} // namespace radioLocal
} // namespace

using namespace radioLocal;

bool radioTeamMessage(int id, RadioMessageInfo& out)
{
    // Control points have no text key, so a caller must not use the null key: showRadioMessage
    // builds the text from the point's name and picks the voice by its owner.
    if (id >= 22 && id <= 28) {
        out = {nullptr, 22, -1};
        return true;
    }
    return findRadioRow(c_teamMessages, std::size(c_teamMessages), id, out);
}

bool radioLocalMessage(int id, RadioMessageInfo& out)
{
    return findRadioRow(c_localMessages, std::size(c_localMessages), id, out);
}

std::string radioLipSyncString(const std::string& teamSkin, int id)
{
    // A skin name that is not in the list keeps index 0 and so gets the UsEnglish shapes.
    size_t language = 0;
    for (size_t i = 0; i < std::size(c_lipSyncLanguages); ++i)
        if (teamSkin == c_lipSyncLanguages[i])
            language = i;
    for (const LipSyncRow& row : c_lipSync)
        if (row.id == id)
            return row.shapes[language];
    DebugMessage(DTWarning, "TWMenu\\LipSync", __LINE__) << "Unknown local message!";
    return {};
}

bool Radio::registerData()
{
    registerBoolData(m_system, &showRadioIcons, "ShowRadioIcons", c_path);
    registerIntData(m_system, &radioMessage, "RadioMessage", c_path);
    registerIntData(m_system, &radioCategory, "RadioCategory", c_path);
    registerIntData(m_system, &numberOfControlPoints, "NumberOfControlPoints", c_path);
    // The handle is kept because handleRadioKey sets this value back to zero; the plain numbers
    // around it are bound by address instead.
    m_timeOut = registerFloatData(m_system, 0.0f, "CurrentTimeOut", c_path);
    registerIntData(m_system, &radioGameMode, "RadioGameMode", c_path);
    registerIntData(m_system, &radioIconType, "RadioIconType", c_path);
    registerIntData(m_system, &textType, "TextType", c_path);
    for (int i = 0; i < 8; ++i)
        m_keyNames[i] = registerWideStringData(m_system, u"", std::string("RadioKey").append(std::to_string(i + 1)).c_str(), "Radio/Key");
    // Seven names match the seven control point ids, 22 to 28; the data names count from 1, so
    // index 0 is ControlPointCoordinate1.
    for (int i = 0; i < 7; ++i)
        m_controlPoints[i] = registerWideStringData(m_system, u"", std::string("ControlPointCoordinate").append(std::to_string(i + 1)).c_str(),
                                                    "Radio/ControlPoint");
    return true;
}

bool Radio::registerActions()
{
    registerAction(m_system, this, &Radio::sendRadioAction, "SendRadioMessage", c_path);
    registerAction(m_system, this, &Radio::sendLocalAction, "SendLocalMessage", c_path);
    registerAction(m_system, this, &Radio::timeOutCommandInterface, "TimeOutCommandInterface", c_path);
    return true;
}

// Sends the id that RadioMessage holds at this moment, so the menu has to set it before it runs
// the action.
bool Radio::sendRadioAction()
{
    send(radioMessage, true);
    return true;
}

bool Radio::sendLocalAction()
{
    send(radioMessage, false);
    return true;
}

bool Radio::timeOutCommandInterface()
{
    radioCategory = returnToTop ? 0 : 8;
    return true;
}

// Categories 0 and 8 are the two resting states, in which the next key picks a category.
// returnToTop remembers which of them the current choice started from.
void Radio::closeOrTop() { radioCategory = returnToTop ? 0 : 8; }

// Expects k from 1 to 7, as key 8 is handled by the caller; 0 means that the key has no message in
// this category.
int Radio::messageOfKey(int k) const
{
    switch (radioCategory) {
    case 1: return k == 1 || k == 2 ? k : 0;
    case 2: return k + 7;
    case 3: return k + 14;
    case 4:
        if (radioGameMode == 2)
            return k >= 4 && k <= 7 ? 51 + k : 0;
        if (radioGameMode == 1 || radioGameMode == 3) {
            // Key 4 asks for the nearest control point, which send works out.
            if (k == 4)
                return 50;
            // Key 4 is skipped in the numbering: keys 1 to 3 give 22 to 24 and keys 5 to 7 give 25
            // to 27. With four points key 5 gives 25 and passes, while key 6 gives 26, which is
            // not below 22 + 4, and yields 0. A list not built yet (-1) yields 0 for each of these
            // keys.
            const int id = k < 4 ? 21 + k : 20 + k;
            return id >= 22 + numberOfControlPoints ? 0 : id;
        }
        return 0;
    case 5: return k >= 3 && k <= 6 ? k + 26 : 0;
    case 6: return k + 35;
    case 7: return k + 42;
    default: return 0;
    }
}

void Radio::handleRadioKey(int k)
{
    if (m_game.isLoading() || k < 1 || k > 8)
        return;
    // From 0, key 3 opens category 3 and the menu later returns to 0; key 8 moves to resting state
    // 8. From 8, key 3 opens the same category but returns to 8, and key 8 leads back to 0.
    if (radioCategory == 0) {
        radioCategory = k;
        returnToTop = k != 8;
        return;
    }
    if (radioCategory == 8) {
        radioCategory = k == 8 ? 0 : k;
        returnToTop = k == 8;
        return;
    }
    // Cleared first, so a key without a message does not leave the previous id in the menu data.
    radioMessage = 0;
    if (k == 8) {
        closeOrTop();
        return;
    }
    const int id = messageOfKey(k);
    if (id != 0) {
        radioMessage = id;
        // Ids below 29, the nearest-point request 50 and the flag messages 55 to 58 go to the
        // team; the rest are local.
        send(id, id < 29 || id == 50 || (id >= 55 && id <= 58));
    }
    if (m_timeOut != nullptr && m_system != nullptr)
        m_timeOut->setFloat(m_system, 0.0f);
    closeOrTop();
}

// Swaps a local message for the one that fits the player's vehicle; a negative category means on
// foot. In any vehicle 47 becomes 51 and 40 becomes 54, while 41 and 42 change only in categories
// 2 and 1. A dead or missing local player keeps the id.
int Radio::adaptLocal(int id)
{
    int localId = -1, localTeam = 0;
    if (!m_game.localPlayer(localId, localTeam) || !m_game.isLocalPlayerAlive())
        return id;
    const int vehicle = m_game.vehicleCategory(localId);
    if (vehicle >= 0 && id == 47)
        return 51;
    if (vehicle >= 0 && id == 40)
        return 54;
    if (vehicle == 2 && id == 41)
        return 52;
    if (vehicle == 1 && id == 42)
        return 53;
    return id;
}

bool Radio::takeSendSlot()
{
    const bool burst = m_count > c_maxBurst && m_clock - m_lastMessage < c_burstSeconds;
    // A refused attempt also moves the time, so a player who keeps pressing stays blocked until
    // four seconds pass without a try.
    m_lastMessage = m_clock;
    if (burst)
        return false;
    ++m_count;
    return true;
}

void Radio::updateRateLimit(float dt)
{
    m_clock += dt;
    // After more than four quiet seconds each call takes one message off, so a count of 7 is gone
    // after seven calls.
    if (m_count > 0 && m_clock - m_lastMessage > c_burstSeconds)
        --m_count;
    if (m_count <= 0)
        m_count = 0, m_clock = 0.0f, m_lastMessage = 0.0f;
}

void Radio::send(int id, bool team)
{
    if (id == 0)
        return;
    if (team && id == 50) {
        // The request becomes a real id before a slot is taken, so a dead player or a missing
        // point costs nothing. A nearest point of 2 gives id 24.
        const int nearest = m_game.isLocalPlayerAlive() ? m_game.nearestControlPoint() : -1;
        if (nearest < 0)
            return;
        id = 22 + nearest;
        radioMessage = id;
    }
    // Adapted before sending, so the game and the local display get the same id.
    if (!team)
        id = adaptLocal(id);
    if (!takeSendSlot())
        return;
    m_game.sendRadio(id, team);
    int localId = -1, localTeam = 0;
    if (m_game.localPlayer(localId, localTeam)) {
        if (team)
            showRadioMessage(localId, id);
        else
            showLocalRadioMessage(localId, id);
    }
}

void Radio::sendRadioMessage(int id)
{
    radioMessage = id;
    send(id, true);
}

void Radio::refreshKeyNames()
{
    if (!m_refreshKeys)
        return;
    for (int i = 0; i < 8; ++i)
        if (m_system != nullptr && m_keyNames[i] != nullptr)
            setWideDataText(m_system, m_keyNames[i], m_game.keyName(c_firstKeyEntry + i));
    m_refreshKeys = false;
}

void Radio::buildControlPointList()
{
    // A count of -1 asks for a new list. An empty list stores 0, which counts as built, so the
    // work is not repeated on each call.
    if (numberOfControlPoints != -1)
        return;
    const std::vector<PanelControlPoint> points = m_game.controlPoints();
    for (size_t i = 0; i < points.size() && i < 7; ++i)
        if (m_system != nullptr && m_controlPoints[i] != nullptr)
            setWideDataText(m_system, m_controlPoints[i], m_game.lexiconText(points[i].name));
    numberOfControlPoints = int(points.size());
}

// Fills the sender and the local player as it tests, from left to right, so the out values may be
// used only when it returns true. Both players have to be alive, and nothing is shown before the
// control point list is built.
bool Radio::mayShow(int sender, PanelPlayer& from, int& localId, int& localTeam)
{
    return numberOfControlPoints != -1 && m_game.findPanelPlayer(sender, from) && from.alive &&
           m_game.localPlayer(localId, localTeam) && m_game.isLocalPlayerAlive() &&
           (m_messages == nullptr || !m_messages->isIgnored(sender));
}

void Radio::showRadioMessage(int sender, int id)
{
    PanelPlayer from;
    int localId = -1, localTeam = 0;
    if (!mayShow(sender, from, localId, localTeam))
        return;
    RadioMessageInfo info;
    if (!radioTeamMessage(id, info))
        return;
    std::u16string what;
    std::string grid;
    if (id >= 22 && id <= 28) {
        const std::vector<PanelControlPoint> points = m_game.controlPoints();
        const size_t point = size_t(id - 22);
        // The point may lie outside the current list; such a message is dropped whole.
        if (point >= points.size())
            return;
        // Ownership is judged from the sender's side. For id 24 the third point is taken: held by
        // the sender's team it gives voice 22 and the defend text, otherwise voice 21 and the
        // attack text.
        const bool own = points[point].team == from.team;
        info.voice = own ? 22 : 21;
        what = std::u16string(u"[").append(m_game.lexiconText(points[point].name)).append(u"] ");
        what += m_game.lexiconText(own ? "RADIO_DEFEND" : "RADIO_ATTACK");
        grid = m_game.gridTextOfControlPoint(int(point));
    } else {
        // The key is not null here, because only ids 22 to 28 come without one.
        what = m_game.lexiconText(info.key);
        grid = m_game.gridTextOfPlayer(sender);
    }
    const std::u16string text = widenString(from.name) + u": [" + widenString(grid) + u"] " + what + u"!";
    if (!m_game.ignoreRadioText() && m_messages != nullptr)
        m_messages->chatMessage(text, from.team, sender);
    if (sender != localId)
        m_game.blinkPlayer(sender);
    if (!m_game.ignoreRadioAudio())
        m_game.playRadioVoice(info.voice);
}

void Radio::showLocalRadioMessage(int sender, int id)
{
    PanelPlayer from;
    int localId = -1, localTeam = 0;
    if (!mayShow(sender, from, localId, localTeam))
        return;
    RadioMessageInfo info;
    if (!radioLocalMessage(id, info)) {
        DebugMessage(DTWarning, c_radioSource, __LINE__) << "Unknown local message!";
        return;
    }
    // Only a local player on foot gets the mark, and only for someone else's call: kit 3 answers
    // id 40 and kit 4 answers id 54. The flag tells the two needs apart.
    if (sender != localId && m_game.vehicleCategory(localId) < 0) {
        if (id == 40 && m_game.localKit() == 3)
            m_game.markPlayerNeeds(sender, true);
        if (id == 54 && m_game.localKit() == 4)
            m_game.markPlayerNeeds(sender, false);
    }
    const std::u16string text = widenString(from.name) + u": " + m_game.lexiconText(info.key);
    // The text is for the sender's own team, while the voice and the gestures below are played for
    // either side.
    if (from.team == localTeam && !m_game.ignoreRadioText() && m_messages != nullptr)
        m_messages->chatMessage(text, from.team, sender);
    if (sender != localId)
        m_game.blinkPlayer(sender);
    // Muted audio passes -1 as the voice but still makes the call, so hand signs and lip movement
    // go on without sound.
    const int voice = m_game.ignoreRadioAudio() ? -1 : info.voice;
    if (m_game.vehicleCategory(sender) < 0)
        m_game.playSoldierRadio(sender, voice, info.handSign,
                                radioLipSyncString(m_game.teamSkinName(from.team), id));
    else
        m_game.playSoldierRadio(sender, voice, -1, {});
}

void Radio::spawnScreenShown(bool shown)
{
    if (shown) {
        // The icon setting is stored each time the spawn screen opens and put back when it closes,
        // so a change made in between is lost. An opening has to come before the closing that
        // restores it.
        m_savedIcons = showRadioIcons;
        closeOrTop();
    } else {
        showRadioIcons = m_savedIcons;
    }
}

} // namespace tovi::tw
