/*
 * Keeps the votes under way in the order they were issued and turns the first into the HUD's vote
 * text. Issuing, updating, stopping and refreshing all lead to compose(), which works on the front
 * record alone and hands the text to setText(). An expired front vote is found only there:
 * compose() calls stop(), and stop() calls compose() for the vote that moved up, until one with
 * time left or an empty list ends the chain. compose() therefore needs at least one record, which
 * its callers make sure of.
 */
#include "TWMenu/VoteFeedback.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "TWMenu/PanelGame.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace voteFeedbackLocal {

constexpr const char* c_voteSource = "TWMenu\\VoteFeedback";

std::u16string voteNumber(long long value)
{
    return widenString(std::to_string(value));
}

} // namespace voteFeedbackLocal
} // namespace

using namespace voteFeedbackLocal;

std::u16string replacePlaceholders(const std::u16string& text,
                                   const std::vector<std::pair<std::u16string, std::u16string>>& values)
{
    // Positions are found in the template alone; a placeholder overlapping
    // one found earlier is left as it stands.
    struct Hit {
        // Position and length are in UTF-16 units of the template.
        size_t at, length;
        const std::u16string* value;
    };
    std::vector<Hit> hits;
    for (const auto& [key, value] : values) {
        if (key.empty())
            continue;
        const size_t at = text.find(key);
        if (at == std::u16string::npos)
            continue;
        // Both ranges are half open: a hit at 5 with length 4 covers 5 to 8, so a key found at 9
        // does not overlap it. On overlap the pair that stands earlier in values wins, wherever it
        // stands in the text.
        bool overlaps = false;
        for (const Hit& hit : hits)
            overlaps = overlaps || (at < hit.at + hit.length && hit.at < at + key.size());
        if (!overlaps)
            hits.push_back({at, key.size(), &value});
    }
    // Hits were gathered in the order of values. The copy below only moves forward, and hit.at -
    // from would wrap around if a later position came first.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.at < b.at; });
    std::u16string out;
    size_t from = 0;
    for (const Hit& hit : hits) {
        out.append(text, from, hit.at - from);
        out += *hit.value;
        from = hit.at + hit.length;
    }
    out.append(text, from, std::u16string::npos);
    return out;
}

// "old_mill" becomes "Old mill". Only an ASCII a to z at the very front is raised, so a name that
// starts with "_" gets a blank there and keeps its next letter as it is.
std::u16string prettyMapName(const std::string& name)
{
    std::u16string out = widenString(name);
    for (char16_t& c : out)
        if (c == u'_')
            c = u' ';
    if (!out.empty() && out[0] >= u'a' && out[0] <= u'z')
        out[0] = char16_t(out[0] - u'a' + u'A');
    return out;
}

std::u16string gameModeShortName(int mode)
{
    switch (mode) {
    case 1: return u"CTF";
    case 2: return u"CQ";
    case 3: return u"TDM";
    case 4: return u"COOP";
    case 5: return u"OBJ";
    default: return {};
    }
}

bool VoteFeedback::registerData()
{
    // The flag is registered by address, so later code simply assigns m_shown. The text has to be
    // pushed by setText() on each change.
    registerBoolData(m_system, &m_shown, "ShowVoteMessageIngame", c_path);
    m_textData = registerWideStringData(m_system, u"", "VoteMessageIngame", c_path);
    return true;
}

// Gives the index in m_records, or -1. Index 0 is the vote on show.
int VoteFeedback::find(int id) const
{
    for (size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].id == id)
            return int(i);
    return -1;
}

int VoteFeedback::issue(int type, int target, int cast, int needed, int duration)
{
    Record record;
    record.id = ++m_lastId;
    record.type = type;
    record.target = target;
    record.cast = cast;
    record.needed = needed;
    record.endTime = m_game.gameTime() + duration;
    // Type 0 votes on a map and target is an index into the map list; for types 1 and 2 target is
    // a player id. The map names are looked up once here and kept in the record, and an index
    // outside the list leaves them empty.
    if (type == 0) {
        const std::vector<PanelMapEntry> maps = m_game.mapList();
        if (target >= 0 && size_t(target) < maps.size()) {
            record.mapName = prettyMapName(maps[size_t(target)].map);
            record.modeName = gameModeShortName(maps[size_t(target)].mode);
            record.modName = prettyMapName(maps[size_t(target)].mod);
        }
    }
    m_records.push_back(record);
    DebugMessage(DTDebug, c_voteSource, __LINE__)
        << "Issued vote id " << record.id << " on " << target << " type " << type;
    // Must come before compose(): a vote whose time is already over is stopped in there, and that
    // may clear the flag again.
    m_shown = true;
    compose();
    return record.id;
}

void VoteFeedback::update(int id, int cast, int needed)
{
    if (id == -1)
        return;
    const int at = find(id);
    if (at < 0) {
        DebugMessage(DTDebug, c_voteSource, __LINE__) << "PZ: Tried to update nonexisting vote";
        return;
    }
    Record& record = m_records[size_t(at)];
    record.cast = cast;
    record.needed = needed;
    DebugMessage(DTDebug, c_voteSource, __LINE__)
        << "Vote on " << id << " for " << record.target << " type " << record.type;
    // Votes further back are not on show; their new counts appear once they reach the front.
    if (at == 0)
        compose();
}

void VoteFeedback::stop(int id)
{
    if (id == -1)
        return;
    const int at = find(id);
    if (at < 0) {
        DebugMessage(DTDebug, c_voteSource, __LINE__) << "Tried to stop nonexisting vote, probably already stopped";
        return;
    }
    // A copy, because the log line below still needs the record after erase has removed it.
    const Record record = m_records[size_t(at)];
    m_records.erase(m_records.begin() + at);
    DebugMessage(DTDebug, c_voteSource, __LINE__)
        << "Removed vote id " << id << " for " << record.target << " type " << record.type;
    if (!m_records.empty())
        compose();
    else
        m_shown = false;
}

void VoteFeedback::answer(bool no)
{
    if (m_records.empty())
        return;
    // Copied because stop() erases the front record. A type other than 0 to 2 sends no command but
    // is stopped all the same.
    const Record record = m_records.front();
    DebugMessage(DTDebug, c_voteSource, __LINE__) << "Voting for: " << record.type << " " << record.target;
    if (!no) {
        if (record.type == 0)
            m_game.voteMap(record.target);
        else if (record.type == 1)
            m_game.voteKick(record.target);
        else if (record.type == 2)
            m_game.voteKickTeam(record.target);
    }
    stop(record.id);
}

// Called repeatedly, this makes the seconds count down and lets expired votes go, as nothing else
// here watches the clock.
void VoteFeedback::refresh()
{
    if (!m_records.empty())
        compose();
}

void VoteFeedback::compose()
{
    const Record& record = m_records.front();
    // The cast drops the fraction toward zero: with an end time of 160, game time 160.5 still
    // gives 0 and the vote stays, while 161 gives -1 and ends it.
    const long long left = static_cast<long long>(record.endTime - m_game.gameTime());
    if (left < 0) {
        // stop() erases the element that record refers to and composes the next vote itself, so
        // nothing may follow but the return.
        stop(record.id);
        return;
    }
    std::u16string text;
    if (record.type == 0) {
        text = replacePlaceholders(m_game.lexiconText("VOTEFEEDBACK_MAP"), {{u"#MAPNAME#", record.mapName.substr(0, 35)}});
    } else if (record.type == 1 || record.type == 2) {
        // The name is looked up anew at each compose. A player who is not found leaves an empty
        // pair of quotes, with the id still filled in.
        PanelPlayer player;
        std::u16string name;
        if (m_game.findPanelPlayer(record.target, player))
            name = widenString(player.name).substr(0, record.type == 1 ? 13 : 11);
        text = replacePlaceholders(m_game.lexiconText(record.type == 1 ? "VOTEFEEDBACK_KICK" : "VOTEFEEDBACK_TEAMKICK"),
                                   {{u"#PLAYERNAME#", std::u16string(u"\"").append(name).append(u"\"")}, {u"#PLAYERID", voteNumber(record.target)}});
    }
    text += u"\n";
    if (record.type == 0)
        text.append(u"(").append(record.modeName).append(u", ").append(record.modName.substr(0, 15)).append(u") ");
    text.append(u"[").append(voteNumber(record.cast)).append(u" ").append(m_game.lexiconText("VOTE_CAST"));
    text.append(u" / ").append(voteNumber(record.needed)).append(u" ").append(m_game.lexiconText("VOTE_NEEDED"));
    text.append(u"]\n\n").append(m_game.lexiconText("VOTE_YES")).append(u"(").append(m_game.keyName(c_voteYesInput));
    text.append(u")  ").append(m_game.lexiconText("VOTE_NO")).append(u"(").append(m_game.keyName(c_voteNoInput));
    text.append(u")  ").append(m_game.lexiconText("VOTE_TIME_LEFT")).append(u" (").append(voteNumber(left)).append(u")");
    setText(text);
}

void VoteFeedback::setText(const std::u16string& text)
{
    // The text is kept even before registerData() has supplied the data handle, so text() works
    // without the HUD. Stopping the last vote clears only m_shown, and the old text remains here.
    m_text = text;
    if (m_system != nullptr && m_textData != nullptr)
        setWideDataText(m_system, m_textData, text);
}

} // namespace tovi::tw
