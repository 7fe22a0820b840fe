/*
 * Turns the small whole numbers of the menus' single-player choices into the values a game takes,
 * and carries those choices to and from text. The writer puts one command and one value on a line;
 * the reader matches commands against a table of pointers into the caller's choices, so the order
 * of lines is free and a choice without a line keeps its value. Nothing is remembered between
 * calls. Ranges are settled late: the reader stores a whole number as it stands, and gameSettings
 * sends one it has no case for to a default.
 */
#include "TWMenu/SinglePlayerSettings.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace singlePlayerLocal {

constexpr const char* c_singlePlayerSource = "TWMenu\\SingleplayerMenu";

// A whole decimal number with an optional sign.
bool parseWholeNumber(const std::string& text, int& out)
{
    // A line without a value arrives here as empty text and is refused.
    if (text.empty() || text.size() > 10)
        return false;
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    // A sign alone has no digits: for "-" i is 1, equal to the size, and the digit loop below
    // would let it pass.
    if (i == text.size())
        return false;
    // The cast is needed because isdigit is undefined for negative char values.
    for (size_t j = i; j < text.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(text[j])))
            return false;
    out = std::atoi(text.c_str());
    return true;
}

// A level folder name: letters, digits, "_" and "-".
bool isLevelWord(const std::string& text)
{
    if (text.empty() || text.size() > 127)
        return false;
    // Dots, slashes and blanks are refused, so a saved name such as "../Demo" is not taken as a
    // folder.
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return false;
    return true;
}

} // namespace singlePlayerLocal
} // namespace

using namespace singlePlayerLocal;

// The skirmish defaults 2 + 2 + 2 give 50, the campaign's 2 + 2 + 1 give 41 (41.67 cut), and 4 + 4
// + 4 gives 100.
int overallDifficulty(const SinglePlayerSkill& skill)
{
    const float third = 1.0f / 3.0f;
    return int(float(skill.aiSkill + skill.botRatio + skill.lives) * third * 25.0f);
}

// Choice 2 has no case of its own for skill and lives, nor has choice 1 for the ratio: each shares
// the default with values outside 1..4, so a strange number from the file still gives a playable
// setting.
GameSettings gameSettings(const SinglePlayerSkill& skill)
{
    GameSettings out;
    switch (skill.aiSkill) {
    case 1: out.aiSkill = 0.25f; break;
    case 3: out.aiSkill = 0.75f; break;
    case 4: out.aiSkill = 1.0f; break;
    default: out.aiSkill = 0.5f; break;
    }
    switch (skill.botRatio) {
    case 2: out.ratioA = 3, out.ratioB = 4; break;
    case 3: out.ratioA = 1, out.ratioB = 2; break;
    case 4: out.ratioA = 1, out.ratioB = 3; break;
    default: out.ratioA = 1, out.ratioB = 1; break;
    }
    switch (skill.lives) {
    case 1: out.lives = 1; break;
    case 3: out.lives = 10; break;
    case 4: out.lives = 20; break;
    default: out.lives = 5; break;
    }
    return out;
}

// Bot ratio 2 is the pair 3 : 4: team 1 gets first 3 and second 4, team 2 gets 4 and 3.
void botRatioForTeam(const GameSettings& settings, int team, int& first, int& second)
{
    first = team == 1 ? settings.ratioA : settings.ratioB;
    second = team == 1 ? settings.ratioB : settings.ratioA;
}

float percentageShare(int percent, const char* name)
{
    if (percent < 0 || percent > 100) {
        const int clamped = percent < 0 ? 0 : 100;
        DebugMessage(DTWarning, c_singlePlayerSource, __LINE__)
            << name << " " << percent << " outside 0..100, taken as " << clamped;
        percent = clamped;
    }
    return float(percent) * 0.01f;
}

// The map line comes from the parameter, not from choices.savedSkirmishMap. The skirmish ticket
// ratio has no line, so it lasts only in memory.
std::string writeSinglePlayerSettings(const SinglePlayerChoices& choices, const std::string& currentLevelFolder)
{
    std::ostringstream text;
    text << "rem *** SinglePlayerSettings ***\n\n";
    text << "Game.setSkirmishAiSkill " << choices.skirmish.aiSkill << "\n";
    text << "Game.setSkirmishBotRatio " << choices.skirmish.botRatio << "\n";
    text << "Game.setSkirmishNrOfLives " << choices.skirmish.lives << "\n";
    text << "Game.setSkirmishTeam " << choices.team << "\n";
    if (!currentLevelFolder.empty())
        text << "Game.setSavedSkirmishMap " << currentLevelFolder << "\n";
    text << "Game.setSkirmishDifficulty " << choices.skirmish.difficultyLevel << "\n\n";
    text << "Game.setCampaignAiSkill " << choices.campaign.aiSkill << "\n";
    text << "Game.setCampaignBotRatio " << choices.campaign.botRatio << "\n";
    text << "Game.setCampaignNrOfLives " << choices.campaign.lives << "\n";
    text << "Game.setCampaignDifficulty " << choices.campaign.difficultyLevel << "\n";
    return text.str();
}

int readSinglePlayerSettings(const std::string& fileText, SinglePlayerChoices& choices)
{
    struct Setter {
        const char* command;
        int* value;
    };
    const Setter setters[] = {
        {"Game.setSkirmishAiSkill", &choices.skirmish.aiSkill},
        {"Game.setSkirmishBotRatio", &choices.skirmish.botRatio},
        {"Game.setSkirmishNrOfLives", &choices.skirmish.lives},
        {"Game.setSkirmishTeam", &choices.team},
        {"Game.setSkirmishDifficulty", &choices.skirmish.difficultyLevel},
        {"Game.setCampaignAiSkill", &choices.campaign.aiSkill},
        {"Game.setCampaignBotRatio", &choices.campaign.botRatio},
        {"Game.setCampaignNrOfLives", &choices.campaign.lives},
        {"Game.setCampaignDifficulty", &choices.campaign.difficultyLevel},
    };
    int skipped = 0;
    std::istringstream lines(fileText);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string command, value, extra;
        // The third word is read only to catch lines with more than a command and a value. Reading
        // by words also drops the carriage return of a CRLF line end.
        words >> command >> value >> extra;
        if (command.empty() || equalsNoCase(command, "rem"))
            continue;
        bool taken = false;
        if (extra.empty()) {
            int number = 0;
            // Command and value must both fit: "Game.setSkirmishTeam two" leaves the team as it
            // was and counts as skipped. When a command is repeated, the last good value stands.
            for (const Setter& setter : setters)
                if (equalsNoCase(command, setter.command) && parseWholeNumber(value, number))
                    *setter.value = number, taken = true;
            if (equalsNoCase(command, "Game.setSavedSkirmishMap") && isLevelWord(value))
                choices.savedSkirmishMap = value, taken = true;
        }
        skipped += taken ? 0 : 1;
    }
    if (skipped > 0)
        DebugMessage(DTWarning, c_singlePlayerSource, __LINE__)
            << SinglePlayerChoices::c_fileName << ": " << skipped << " line(s) that are not single-player settings skipped";
    return skipped;
}

} // namespace tovi::tw
