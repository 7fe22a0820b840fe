/*
 * Turns a finished round into menu data in two stages. At the round's end fill advances m_state,
 * lets chooseTexts pick heading and text and, depending on the game kind, rebuilds the statistics
 * and grades the campaign. After that update runs per frame and either refills the player rows or,
 * once m_shown is set in multiplayer, calls the scoreboard hook. Both depend on m_state: 0 idle, 1
 * filled, 2 campaign graded, and 3, set from outside, which stops fill and fillPlayers from
 * changing anything on the screen. resetRound belongs between rounds, or the last one's timer,
 * toggle and state carry over.
 */
#include "TWMenu/Debriefing.h"

#include <cstdio>

#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "TWMenu/LevelManager.h"
#include "TWMenu/MenuGame.h"
#include "TWMenu/SpawnInterface.h"
#include "TwLumo/ListBox.h"
#include "WorldObjTemplTW/GameEnumerations.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace debriefingLocal {

constexpr int c_objectiveMode = 5;
constexpr int c_musicVictory = 3;
constexpr int c_musicDefeat = 5;
constexpr int c_musicDebriefing = 6;
// Ascending edges rather than separate widths: column n begins at entry n - 1, so fillPlayers puts
// the team picture of column 1 at 25 and the medal of column 7 at 420.
const int c_playerColumns[] = {25, 45, 220, 270, 320, 370, 420, 450};
// Indexed like the destroyed counts in the player statistics and like destroyedRow's result, so
// entry 7 is the submarines. The three orders must stay the same.
const char* const c_destroyedKeys[8] = {
    "DEBRIEFING_TANKS_DESTROYED",         "DEBRIEFING_AIRPLANES_DESTROYED",
    "DEBRIEFING_SUPPORT_VEHICLES_DESTROYED", "DEBRIEFING_STATIONARY_WEAPONS_DESTROYED",
    "DEBRIEFING_CARRIERS_DESTROYED",      "DEBRIEFING_DESTROYERS_DESTROYED",
    "DEBRIEFING_BATTLESHIPS_DESTROYED",   "DEBRIEFING_SUBMARINES_DESTROYED"};

std::u16string debriefingLexicon(const std::string& key) { return Locale::instance().getWString(key); }
// kind() gives -1 without a startingGame hook. That is neither single player nor multiplayer, so
// no statistics and no player rows are filled.
bool debriefingSinglePlayer(int kind) { return kind == 0 || kind == 1 || kind == 4; }
bool debriefingMultiplayer(int kind) { return kind == 2 || kind == 3; }

// Lower score bounds of the grades, best first, with the codes of team 2 and of the other team.
struct Grade {
    int from;
    int code2, codeOther;
    const char* level;
};
// Searched from the top, so the bounds must stay descending. The last one is the lowest int, which
// gives every score a grade.
const Grade c_grades[] = {
    {24, 1, 4, "TOTAL_VICTORY"}, {19, 2, 5, "MAJOR_VICTORY"}, {10, 3, 6, "MINOR_VICTORY"},
    {4, 9, 12, "MINOR_DEFEAT"},  {-3, 8, 11, "MAJOR_DEFEAT"}, {-2147483647 - 1, 7, 10, "TOTAL_DEFEAT"},
};

} // namespace debriefingLocal
} // namespace

using namespace debriefingLocal;

// Each list is held twice: by a unique_ptr until the System takes it, and by a raw pointer that
// the other methods use before and after that.
Debriefing::Debriefing(IMenuGame& game, SpawnInterface& spawn, DebriefingHooks hooks)
    : m_game(game), m_spawn(spawn), m_hooks(std::move(hooks)),
      m_ownedPlayers(std::make_unique<lumo::TwListBoxData>("DebriefingList")),
      m_ownedStatistics(std::make_unique<lumo::TwListBoxData>("DebriefingStatisticsList"))
{
    m_players = m_ownedPlayers.get();
    m_statistics = m_ownedStatistics.get();
    for (int width : c_playerColumns)
        m_players->addColumn(width);
    m_statistics->addColumn(200);
}

// Defined here because the header only forward-declares TwListBoxData, and destroying the
// unique_ptr members needs the complete type.
Debriefing::~Debriefing() = default;

bool Debriefing::registerData()
{
    lumo::System* s = m_system;
    // Integers are registered by the address of their member, so later code just assigns them. The
    // two wide strings have to be pushed with setWideDataText.
    registerIntData(s, &m_state, "ShowDebriefing", "");
    m_headingData = registerWideStringData(s, u"", "DebriefingHeading", c_path);
    m_textData = registerWideStringData(s, u"", "DebriefingText", c_path);
    registerIntData(s, &m_campaignScore, "CampaignScore", "");
    registerIntData(s, &m_maxCampaignScore, "MaxCampaignScore", "");
    // The System owns the lists once it takes them.
    if (s != nullptr && s->registerObject(m_statistics, c_path) != nullptr)
        m_ownedStatistics.release();
    if (s != nullptr && s->registerObject(m_players, c_path) != nullptr)
        m_ownedPlayers.release();
    return true;
}

bool Debriefing::registerActions()
{
    return registerAction(m_system, this, &Debriefing::toggleDebriefing, "ToggleDebriefing", c_path);
}

void Debriefing::setHeading(const std::u16string& text)
{
    // Kept even without a System or data object, so getHeading answers before registration too.
    m_heading = text;
    if (m_system != nullptr && m_headingData != nullptr)
        setWideDataText(m_system, m_headingData, text);
}

void Debriefing::setText(const std::u16string& text)
{
    m_text = text;
    if (m_system != nullptr && m_textData != nullptr)
        setWideDataText(m_system, m_textData, text);
}

const char* Debriefing::medalPicture(int place, int team)
{
    static const char* const axis[3] = {"Debriefing/medals/axis_XL_gold_32x32.tga",
                                        "Debriefing/medals/axis_XL_silver_32x32.tga",
                                        "Debriefing/medals/axis_XL_bronze_32x32.tga"};
    static const char* const allied[3] = {"Debriefing/medals/allied_XL_gold_32x32.tga",
                                          "Debriefing/medals/allied_XL_silver_32x32.tga",
                                          "Debriefing/medals/allied_XL_bronze_32x32.tga"};
    // Place 4, which fillPlayers uses for a player below third, and any team but 1 or 2 get the
    // empty picture, not a null pointer.
    if (place < 1 || place > 3 || (team != 1 && team != 2))
        return c_emptyMedal;
    return (team == 1 ? axis : allied)[place - 1];
}

const char* Debriefing::placePicture(int place)
{
    static const char* const places[3] = {"ToolTip/1_16x16.tga", "ToolTip/2_16x16.tga", "ToolTip/3_16x16.tga"};
    return place >= 1 && place <= 3 ? places[place - 1] : c_emptyMedal;
}

// Takes the first grade whose lower bound the score reaches. Score 12 misses 24 and 19 but reaches
// 10: team 2 gets code 3 and the key "DEBRIEFING_ALLIED_MINOR_VICTORY", the other team code 6 and
// the matching AXIS key. Score -3 is still a major defeat, -4 a total one.
int Debriefing::campaignGrade(int score, int team, std::string& key)
{
    for (const Grade& grade : c_grades)
        if (score >= grade.from) {
            key = std::string(team == 2 ? "DEBRIEFING_ALLIED_" : "DEBRIEFING_AXIS_") + grade.level;
            return team == 2 ? grade.code2 : grade.codeOther;
        }
    return 0;
}

// The order of the tests matters: tanks are told by type alone, then the air category wins over
// any remaining type, and only then does the type decide.
int Debriefing::destroyedRow(int type, int category)
{
    using namespace kov2::world;
    if (type == VTHeavyTank || type == VTLightTank)
        return 0;
    if (category == VCAir)
        return 1;
    switch (type) {
    case VTApc: case VTLcvp: case VTScoutCar: case VTArtillery: return 2;
    case VTStationaryMG: case VTDefGun: case VTAAGun: return 3;
    case VTCarrier: return 4;
    case VTDestroyer: return 5;
    case VTBattleship: return 6;
    case VTSubmarine: return 7;
    default: return -1;
    }
}

// Reads and clears the flag in one step, so the music plays once until setEndMusic sets it again.
bool Debriefing::takeEndMusic()
{
    const bool on = m_endMusic;
    m_endMusic = false;
    return on;
}

bool Debriefing::waitsForChoice() const { return m_state != 0 && debriefingSinglePlayer(kind()); }

bool Debriefing::toggleDebriefing()
{
    if (debriefingMultiplayer(kind())) {
        if (m_shown)
            m_shown = false, m_timer = 0.0f;
        else
            m_shown = true;
    }
    // Only update's multiplayer branch reads this: after one toggle the timer no longer opens the
    // scoreboard by itself until resetRound.
    m_toggled = true;
    return true;
}

void Debriefing::fill(int winner)
{
    MenuPlayer local;
    MenuRoundResult round;
    const MenuLevelRecord* level = m_hooks.currentLevel ? m_hooks.currentLevel() : nullptr;
    // chooseTexts relies on these checks for its level record, and on result 4 being turned away
    // here.
    if (!m_game.getLocalPlayer(local) || level == nullptr || !m_game.getRoundResult(round) || round.result == 4)
        return;
    if (m_hooks.stopVoice)
        m_hooks.stopVoice();
    // State 3 ends the call after the voice has been stopped, but before texts, statistics or menu
    // context change.
    if (m_state == 0)
        m_state = 1;
    else if (m_state == 3)
        return;
    chooseTexts(local.team, winner, round.result, round.gamePlayMode);
    if (debriefingSinglePlayer(kind()))
        fillStatistics();
    // Requiring state 1 keeps a later fill from grading again once the state is 2.
    if ((kind() == 1 || kind() == 4) && m_state == 1 && round.hasServer) {
        // Truncated to a whole percentage: a fraction of 0.456 gives 45 of 100.
        m_campaignScore = int(round.campaignFraction * 100.0f);
        m_maxCampaignScore = 100;
        // The last map grades the whole campaign; a campaign lost on the way ends it at once.
        const bool last = m_hooks.isFinalLevel && m_hooks.isFinalLevel();
        if (last || round.campaignLost) {
            std::string key;
            // Off the last map the campaign was lost, and the lowest int reaches only the final
            // bound: a total defeat, code 7 for team 2 and 10 for the other.
            const int code = campaignGrade(last ? round.campaignScore : -2147483647 - 1, local.team, key);
            if (m_hooks.setCampaignGrade)
                m_hooks.setCampaignGrade(code);
            // Replaces the text chooseTexts has just set, so it must come after that call. The
            // heading stays the round's own.
            setText(debriefingLexicon(key));
            m_state = 2;
        } else if (takeEndMusic() && m_hooks.playMusic) {
            m_hooks.playMusic(c_musicDebriefing);
        }
    }
    if (m_hooks.setMenuContext)
        m_hooks.setMenuContext(m_hooks.endOrLeave && m_hooks.endOrLeave() ? 0 : 3);
    if (m_hooks.hideDisplays)
        m_hooks.hideDisplays();
    m_spawn.setSelectedSpawnGroup(0);
    m_spawn.show(false);
}

void Debriefing::chooseTexts(int team, int winner, int result, int mode)
{
    const MenuLevelRecord* level = m_hooks.currentLevel();
    const bool won = team == winner;
    bool victory = false;
    if (mode == c_objectiveMode && result != 0) {
        const ObjectiveTexts& texts = level->objective;
        victory = won;
        setText(debriefingLexicon(team == 2 ? (won ? texts.alliedVictory : texts.alliedDefeat)
                                  : (won ? texts.axisVictory : texts.axisDefeat)));
        setHeading(debriefingLexicon(won ? "VICTORY" : "DEFEAT"));
    } else if (result == 0) {
        // A draw keeps the text.
        setHeading(debriefingLexicon("DEBRIEFING_DRAW"));
        // Returns before the music, so a draw does not use up the end music flag here.
        return;
    } else {
        const SideDebriefing& side = team == 2 ? level->alliedDebriefing : level->axisDebriefing;
        static const char* const headings[2][3] = {
            {"DEBRIEFING_MINOR_DEFEAT", "DEBRIEFING_MAJOR_DEFEAT", "DEBRIEFING_TOTAL_DEFEAT"},
            {"DEBRIEFING_MINOR_VICTORY", "DEBRIEFING_MAJOR_VICTORY", "DEBRIEFING_TOTAL_VICTORY"}};
        victory = won;
        // Three headings share two texts: results 1 and 2 both take the minor text, 3 the major
        // one. A win with result 2 has the heading "DEBRIEFING_MAJOR_VICTORY" over the side's
        // minorVictory text.
        if (won)
            setText(debriefingLexicon(result == 3 ? side.majorVictory : side.minorVictory));
        else
            setText(debriefingLexicon(result == 3 ? side.majorDefeat : side.minorDefeat));
        setHeading(debriefingLexicon(headings[won ? 1 : 0][result - 1]));
    }
    const int k = kind();
    // The kind is tested first, so the campaign kinds 1 and 4 leave the flag for fill, which has
    // its own music. The flag is used up even when there is no playMusic hook.
    if ((k == 0 || k == 2 || k == 3) && takeEndMusic() && m_hooks.playMusic)
        m_hooks.playMusic(victory ? c_musicVictory : c_musicDefeat);
}

void Debriefing::fillStatistics()
{
    MenuPlayerStatistics stats;
    m_game.getPlayerStatistics(stats);
    m_statistics->clear();
    // An empty key skips the lexicon and gives an empty label, which makes the blank separator
    // rows below.
    auto row = [this](const char* key, const std::string& value) {
        m_statistics->addWideString(0, key[0] != 0 ? debriefingLexicon(key) : std::u16string(), 1, 1, 1, 1);
        m_statistics->addString(1, value, 1, 1, 1, 1);
    };
    row("DEBRIEFING_BULLETS_FIRED", std::to_string(stats.bulletsFired));
    row("DEBRIEFING_BULLETS_HIT", std::to_string(stats.bulletsHit));
    // The test avoids a division by zero when nothing was fired. The ratio is truncated: 3 hits
    // from 8 bullets are 37.5 and show as 37%.
    const int ratio = stats.bulletsFired > 0 ? int(float(stats.bulletsHit) / float(stats.bulletsFired) * 100.0f) : 0;
    row("DEBRIEFING_HIT_RATIO", std::to_string(ratio) + "%");
    int total = 0;
    for (int count : stats.destroyed)
        total += count;
    row("", "");
    row("DEBRIEFING_OVERALL_VEHICLES_DESTROYED", std::to_string(total));
    row("", "");
    for (int kind = 0; kind < 8; ++kind)
        if (stats.destroyed[kind] > 0)
            row(c_destroyedKeys[kind], std::to_string(stats.destroyed[kind]));
}

void Debriefing::update(float dt, float)
{
    const int k = kind();
    // The timer is tested before dt is added, so the scoreboard opens one update after the sum
    // passes c_showAfter. With dt = 1 the seventh update brings it to 7 and the eighth sets
    // m_shown.
    if (debriefingMultiplayer(k) && !m_toggled) {
        if (m_timer > c_showAfter)
            m_shown = true;
        else if (!m_shown)
            m_timer += dt;
    }
    m_spawn.show(false);
    // Leaving wins over the scoreboard, and the player rows are refilled only when neither
    // applies, in context 3.
    int context = 3;
    if (m_hooks.endOrLeave && m_hooks.endOrLeave())
        context = 0;
    else if (m_shown && !debriefingSinglePlayer(k))
        context = 1;
    else
        fillPlayers();
    if (m_hooks.setMenuContext)
        m_hooks.setMenuContext(context);
    if (m_hooks.refreshHud)
        m_hooks.refreshHud();
    m_spawn.setReopenAfterMessage(true);
    m_spawn.hideSpawnText();
    if (context == 1 && m_hooks.showScoreboard)
        m_hooks.showScoreboard();
}

void Debriefing::fillPlayers()
{
    MenuPlayer local;
    if (!m_game.getLocalPlayer(local) || m_state == 3)
        return;
    m_players->clear();
    const std::vector<MenuPlayer> players = m_game.getPlayers();
    auto picture = [this](const std::string& name) {
        return m_system != nullptr && !name.empty() ? m_system->getPicture(name.c_str()) : nullptr;
    };
    // A list draws a picture at its own offset from the row's start, upwards
    // from the row's line: each stands in its column, one unit above the line.
    auto row = [&](const MenuPlayer& player, int place, const std::string& sixth) {
        m_players->addPicture(0, picture(placePicture(place)), 16, 16, 0, 17);
        m_players->addPicture(1, picture(m_hooks.teamPicture ? m_hooks.teamPicture(player.team) : std::string()), 16,
                              16, float(c_playerColumns[0]), 17);
        m_players->addString(2, player.name, 1, 1, 1, 1);
        m_players->addString(3, std::to_string(player.score), 1, 1, 1, 1);
        m_players->addString(4, std::to_string(player.kills), 1, 1, 1, 1);
        m_players->addString(5, std::to_string(player.deaths), 1, 1, 1, 1);
        m_players->addString(6, sixth, 1, 1, 1, 1);
        m_players->addPicture(7, picture(medalPicture(place, player.team)), 32, 32, float(c_playerColumns[6]), 33);
    };
    const int k = kind();
    if (debriefingSinglePlayer(k)) {
        // The place is the local player's position in getPlayers order, counted from 1. Nothing is
        // sorted here, so that order alone decides place and medal; a sixth player is passed on as
        // 4 and gets neither picture.
        int place = 1;
        for (const MenuPlayer& player : players) {
            if (player.id == local.id)
                break;
            ++place;
        }
        row(local, place < 4 ? place : 4, "");
    } else if (debriefingMultiplayer(k)) {
        // The first three players in getPlayers order get rows. Pings are capped, so 1500 shows as
        // 1023.
        for (size_t i = 0; i < players.size() && i < 3; ++i)
            row(players[i], int(i) + 1, std::to_string(players[i].ping < 1023 ? players[i].ping : 1023));
    }
}

} // namespace tovi::tw
