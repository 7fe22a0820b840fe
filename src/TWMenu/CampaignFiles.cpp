/*
 * Reads the text files of a campaign and builds their paths below the save folder. The campaign
 * script goes through a filter that accepts only listed commands with plain arguments;
 * readCampaignProgress takes its values from the filtered lines, while readLevelStatistics parses
 * its own text directly. Lines are split at white space and commands compared without regard to
 * case. Path builders share one name check and leave the output empty on failure. Nothing here
 * opens a file: callers pass the text in and get values, lines or paths back.
 */
#include "TWMenu/CampaignFiles.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace campaignFilesLocal {

constexpr const char* c_campaignSource = "TWMenu\\CampaignMenu";

// What the game server writes into a campaign file, and how many plain
// arguments each takes.
struct CampaignCommand {
    const char* name;
    int arguments;
};
// A line must match both the name and the argument count. Those with 2 arguments are kept once per
// first argument, so the count also decides how repeats are recognised in filterCampaignScript.
const CampaignCommand c_campaignCommands[] = {
    {"game.setCurrentLevel", 3},
    {"game.setCampaignScores", 1},
    {"game.setCampaignAiSkill", 1},
    {"game.setCampaignBotRatio", 1},
    {"game.setCampaignNrOfLives", 1},
    {"game.setCampaignDifficulty", 1},
    {"game.setCampaignPercentageOfBots", 1},
    {"game.setCampaignPercentageOfCpu", 1},
    {"game.setMissionNr", 1},
    {"playerStats.setFirstPlace", 1},
    {"playerStats.setSecondPlace", 1},
    {"playerStats.setThirdPlace", 1},
    {"playerStats.setTotAttacks", 1},
    {"playerStats.setTotCaptures", 1},
    {"playerStats.setTotDeaths", 1},
    {"playerStats.setTotDefences", 1},
    {"playerStats.setTotKills", 1},
    {"playerStats.setTotScore", 1},
    {"playerStats.setTotTKs", 1},
    {"playerStats.setTotVehicleDestroyed", 2},
    {"playerStats.setTotBulletsFired", 2},
    {"playerStats.setTotBulletsGivingDamage", 2},
};

// Names and numbers only: nothing the console could read as more than one value.
bool isPlainArgument(const std::string& word)
{
    // Letters, digits, underscore, minus and dot pass, so "-5" and "0.5" do, while quotes and
    // separators do not. The cast below is needed because isalnum is undefined for negative char
    // values.
    if (word.empty() || word.size() > 127)
        return false;
    for (char c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            return false;
    return true;
}

} // namespace campaignFilesLocal
} // namespace

using namespace campaignFilesLocal;

// Each line is a word, a space and the map's name, which may itself hold spaces: "1 Halvo Bay"
// gives "Halvo Bay". The list ends at the first line of another form, a blank one included, and
// the maps read until then are returned.
std::vector<std::string> readCampaignMapList(const std::string& text)
{
    std::vector<std::string> maps;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t space = line.find(' ');
        if (space == std::string::npos || space == 0)
            break;
        std::string name = line.substr(space + 1);
        // Removes trailing spaces and the carriage return that getline leaves on files with
        // Windows line ends.
        const size_t end = name.find_last_not_of(" \r");
        name = end == std::string::npos ? std::string() : name.substr(0, end + 1);
        if (name.empty())
            break;
        maps.push_back(name);
    }
    return maps;
}

// The name becomes one part of a path, so separators, control characters and ".." anywhere in it
// are refused; "a..b" fails too.
bool isSafeCampaignName(const std::string& name)
{
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

bool campaignFolder(const std::string& profile, int id, std::string& out)
{
    out.clear();
    if (!isSafeCampaignName(profile) || id < 0) {
        DebugMessage(DTWarning, c_campaignSource, __LINE__) << "Campaign refused: unusable profile name or id";
        return false;
    }
    // Profile "red" with id 3 gives "save/red/3/"; the closing slash lets callers append a file
    // name directly.
    out = "save/" + profile + "/" + std::to_string(id) + "/";
    return true;
}

bool campaignFilePath(const std::string& profile, int id, std::string& out)
{
    if (!campaignFolder(profile, id, out))
        return false;
    out += "campaign.con";
    return true;
}

// Returns the accepted lines in file order, rebuilt with single spaces. The count in skipped
// covers refused and repeated lines, but not blank ones or a current-level line without a next
// level; the pointer may be null.
std::vector<std::string> filterCampaignScript(const std::string& text, int* skipped)
{
    std::vector<std::string> accepted;
    std::set<std::string> seen;
    int dropped = 0;
    int repeated = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;)
            parts.push_back(word);
        if (parts.empty())
            continue;
        // The last map's file names no next level ("game.setCurrentLevel  GPM_CQ halvo"):
        // nothing to set, and the campaign counts as finished.
        if (equalsNoCase(parts[0], "game.setCurrentLevel") && parts.size() == 3)
            continue;
        const CampaignCommand* known = nullptr;
        for (const CampaignCommand& command : c_campaignCommands)
            if (equalsNoCase(parts[0], command.name) && int(parts.size()) == command.arguments + 1)
                known = &command;
        // The arguments are looked at only when the command is known, and the first bad one
        // refuses the whole line.
        bool ok = known != nullptr;
        for (size_t i = 1; ok && i < parts.size(); ++i)
            ok = isPlainArgument(parts[i]);
        if (!ok) {
            ++dropped;
            continue;
        }
        // A per-template line is one setting per template.
        std::string key = known->name;
        // "playerStats.setTotBulletsFired 4 120" is stored under the command and 4, so a later
        // line for 4 is a repeat while one for 5 is accepted.
        if (known->arguments == 2)
            key += " " + parts[1];
        // The key is lowered because commands match without regard to case; otherwise another
        // spelling of the same setting would pass as new.
        if (!seen.insert(toLowerCopy(key)).second) {
            ++repeated;
            continue;
        }
        std::string clean = parts[0];
        for (size_t i = 1; i < parts.size(); ++i)
            clean += " " + parts[i];
        accepted.push_back(clean);
    }
    if (dropped > 0)
        DebugMessage(DTWarning, c_campaignSource, __LINE__)
            << "campaign.con: " << dropped << " line(s) that are not campaign settings skipped";
    if (repeated > 0)
        DebugMessage(DTWarning, c_campaignSource, __LINE__)
            << "campaign.con: " << repeated << " repeated setting line(s) skipped, the first kept";
    if (skipped != nullptr)
        *skipped = dropped + repeated;
    return accepted;
}

namespace {
namespace campaignFilesLocal {

// A count of the file: digits with an optional sign, kept within int.
bool statisticsNumber(const std::string& word, int& out)
{
    // At most ten characters keep strtoll far from overflow. Ten digits can still exceed int, as
    // 9999999999 does, which the range test below catches.
    if (word.empty() || word.size() > 10)
        return false;
    char* end = nullptr;
    const long long value = std::strtoll(word.c_str(), &end, 10);
    // The end pointer must have reached the end of the word, so "12x" and a lone sign are refused.
    if (*end != 0 || value < INT32_MIN || value > INT32_MAX)
        return false;
    out = int(value);
    return true;
}

} // namespace campaignFilesLocal
} // namespace

// Unknown lines, wrong word counts and unreadable numbers are passed over without a message. For a
// value that is not summed the last valid line wins, unlike in the campaign script, where the
// first does.
CampaignLevelStatistics readLevelStatistics(const std::string& text)
{
    CampaignLevelStatistics out;
    struct Field {
        const char* name;
        int* value;
        bool summed; // one line per template: "<name> <template> <count>"
    };
    // The pointers lead into the local result, so a matching line writes straight to its field.
    const Field fields[] = {{"playerStats.setWinner", &out.winner, false},
                            {"playerStats.setVictoryType", &out.victoryType, false},
                            {"playerStats.setScore", &out.score, false},
                            {"playerStats.setKills", &out.kills, false},
                            {"playerStats.setDeaths", &out.deaths, false},
                            {"playerStats.setBulletsFired", &out.shotsFired, true},
                            {"playerStats.setBulletsGivingDamage", &out.hits, true},
                            {"playerStats.setVehicleDestroyed", &out.vehiclesDestroyed, true}};
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;)
            parts.push_back(word);
        int value = 0;
        // A summed line has three words, and only the last is used: counts of 40 and 60 for two
        // templates add 100 to the total.
        for (const Field& field : fields)
            if (!parts.empty() && equalsNoCase(parts[0], field.name) && parts.size() == (field.summed ? 3u : 2u) &&
                statisticsNumber(parts.back(), value)) {
                // A sum past int's range stays at its last value.
                if (!field.summed)
                    *field.value = value;
                else if (value >= 0 && *field.value <= INT32_MAX - value)
                    *field.value += value;
            }
    }
    return out;
}

// Fields are optional, so a setting that is absent or refused stays empty and can be told apart
// from one set to 0.
CampaignProgress readCampaignProgress(const std::string& text)
{
    CampaignProgress out;
    struct Field {
        const char* name;
        std::optional<int>* value;
        bool share; // a percentage
    };
    const Field fields[] = {{"game.setCampaignScores", &out.score, false},
                            {"game.setMissionNr", &out.missionNr, false},
                            {"game.setCampaignAiSkill", &out.aiSkill, false},
                            {"game.setCampaignBotRatio", &out.botRatio, false},
                            {"game.setCampaignNrOfLives", &out.lives, false},
                            {"game.setCampaignDifficulty", &out.difficulty, false},
                            {"game.setCampaignPercentageOfBots", &out.percentageOfBots, true},
                            {"game.setCampaignPercentageOfCpu", &out.percentageOfCpu, true}};
    // The filter has already dropped repeats, so the first line of a setting counts, and has made
    // sure that each command is followed by a value.
    for (const std::string& line : filterCampaignScript(text)) {
        std::istringstream words(line);
        std::string command, value;
        words >> command >> value;
        // Of the three arguments only the first, the next level, is taken; this comes before the
        // number fields because it is text.
        if (equalsNoCase(command, "game.setCurrentLevel")) {
            out.nextLevel = value;
            continue;
        }
        int number = 0;
        for (const Field& field : fields) {
            if (!equalsNoCase(command, field.name))
                continue;
            // The filter lets any plain word through, so "0.5" or "high" gets this far and is
            // refused here with a warning. Percentages must also lie within 0 to 100, both ends
            // included.
            if (!statisticsNumber(value, number))
                DebugMessage(DTWarning, c_campaignSource, __LINE__) << "campaign.con: " << field.name << " " << value
                                                                    << " is no number, not taken";
            else if (field.share && (number < 0 || number > 100))
                DebugMessage(DTWarning, c_campaignSource, __LINE__)
                    << "campaign.con: " << field.name << " " << number << " outside 0..100, not taken";
            else
                *field.value = number;
        }
    }
    return out;
}

bool levelStatisticsPath(const std::string& profile, int id, const std::string& level, std::string& out)
{
    // A bad level name ends the test before campaignFolder has run, so out is cleared here to keep
    // the caller's old path from surviving a failure.
    if (!isSafeCampaignName(level) || !campaignFolder(profile, id, out)) {
        out.clear();
        return false;
    }
    // Level "halvo" of profile "red" and id 3 gives "save/red/3/halvo.con".
    out += level + ".con";
    return true;
}

} // namespace tovi::tw
