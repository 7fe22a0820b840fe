/*
 * Runs one keyword line of a sound script against the current patch. The keyword is looked up in a
 * table built on first use, and its number selects the case that reads the argument text and calls
 * the patch. Arguments are plain text, numbers or symbolic words; the words go through the lookups
 * in SoundScriptNames, and a word they do not know leaves the patch untouched. The text helpers
 * also serve the parser, which splits its lines with the same splitWord.
 */
#include "TWSoundEngine/SoundScriptCommand.h"

#include <climits>
#include <cstdlib>
#include <map>

#include "Engine/Core/DebugMessage.h"
#include "TWSoundEngine/SoundPatchTemplate.h"
#include "TWSoundEngine/SoundScriptNames.h"
#include "TWSoundEngine/SoundScriptParser.h"

namespace tovi::tw::sound {

using namespace kov2;

namespace {

// The values are indexes into c_keywords, so both lists must keep the same order: CStereo is 2
// because "stereo" is at index 2. A new keyword goes to the same place in both.
enum KeywordCommand {
    CLoad,
    CStream,
    CStereo,
    CLoop,
    CVolume,
    CPan,
    CMinDistance,
    CPriority,
    CTrigger,
    CRandomStartPitch,
    CBeginEffect,
    CEndEffect,
    CControlSource,
    CControlDestination,
    CEnvelope,
    CParam,
    CParamController,
    CNewPatch,
    CRandomPlay,
    CRelativePosition,
    CDopplerOff,
    CStop,
    CAddGroup,
};

const char* const c_keywords[] = {
    "load",          "stream",         "stereo",   "loop",        "volume",           "pan",
    "minDistance",   "priority",       "trigger",  "randomStartPitch", "beginEffect", "endEffect",
    "controlSource", "controlDestination", "envelope", "param",   "paramController",  "newPatch",
    "randomPlay",    "relativePosition", "dopplerOff", "stop",    "addGroup",
};

// Null until buildKeywordTable has filled the table, which then lives until the program ends.
std::map<std::string, int>* g_keywords = nullptr;

// Skips to the first byte isByte accepts, then takes the run of accepted bytes. Without such a
// byte both results are empty. The cast to unsigned char keeps bytes above 127 from turning
// negative. word must not be the same string as text, because text is read again for rest.
template <class IsByte>
void splitRun(const std::string& text, std::string& word, std::string& rest, IsByte isByte)
{
    size_t begin = 0;
    while (begin < text.size() && !isByte(static_cast<unsigned char>(text[begin])))
        ++begin;
    size_t end = begin;
    while (end < text.size() && isByte(static_cast<unsigned char>(text[end])))
        ++end;
    word.assign(text, begin, end - begin);
    rest.assign(text, end, std::string::npos);
}

// The C library's conversions: leading white space skipped, the longest
// valid prefix converted, 0 for text without a number.
float scriptFloat(const std::string& text) { return float(std::strtod(text.c_str(), nullptr)); }

// Saturates instead of wrapping: "3000000000" gives 2147483647 whether long has 32 or 64 bits,
// since strtol limits the value itself in the first case and the comparison does in the second.
int scriptInt(const std::string& text)
{
    long value = std::strtol(text.c_str(), nullptr, 10);
    return int(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

// Takes the next number off the front of text, so repeated calls walk through a list. From " 0.9,
// 1.1" the first call returns 0.9 and leaves ", 1.1", and the second returns 1.1. A missing number
// counts as 0.
float nextNumber(std::string& text)
{
    std::string number, rest;
    splitNumber(text, number, rest);
    text = rest;
    return scriptFloat(number);
}

std::string sampleName(const std::string& argument)
{
    std::string name;
    trimSpaces(argument, name);
    // The tokens run in the map's order over the same string, so a folder put in by one token can
    // itself hold a token that comes later in that order.
    for (const auto& [token, folder] : SoundScriptParser::getRunTimeDirectories())
        replaceAll(name, token, folder);
    return name;
}

} // namespace

void splitWord(const std::string& text, std::string& word, std::string& rest)
{
    // Tabs, '~' and bytes above 127 therefore separate words just as a blank does.
    splitRun(text, word, rest, [](unsigned char c) { return c >= 33 && c <= 125; });
}

void splitNumber(const std::string& text, std::string& number, std::string& rest)
{
    splitRun(text, number, rest, [](unsigned char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; });
}

void trimSpaces(const std::string& text, std::string& out)
{
    // Only blanks at the ends go; those inside the text stay, so a sample name may contain them.
    // Text that is empty or all blanks gives an empty result.
    size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) {
        out.clear();
        return;
    }
    size_t end = text.find_last_not_of(' ');
    out = text.substr(begin, end - begin + 1);
}

void replaceAll(std::string& text, const std::string& token, const std::string& replacement)
{
    // An empty token is found at each position, so the loop below would never finish.
    if (token.empty())
        return;
    // Searching on after each replacement, not from the start: a folder
    // that holds its own token would otherwise expand without end.
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + replacement.size()))
        text.replace(at, token.size(), replacement);
}

void SoundScriptCommand::buildKeywordTable()
{
    // Built once; getCommand calls this on each lookup, so no caller has to prepare the table.
    if (g_keywords != nullptr)
        return;
    static std::map<std::string, int> table;
    for (int i = 0; i < int(std::size(c_keywords)); ++i)
        table[c_keywords[i]] = i;
    g_keywords = &table;
}

int SoundScriptCommand::getCommand(const std::string& keyword)
{
    buildKeywordTable();
    auto entry = g_keywords->find(keyword);
    return entry != g_keywords->end() ? entry->second : -1;
}

void SoundScriptCommand::execute(const std::string& argument, ISoundPatchTemplate* patch, const std::string& keyword)
{
    const int command = getCommand(keyword);
    // Unknown keywords leave before the patch is tested, so a stray line ahead of the first
    // newPatch makes no report.
    if (command < 0)
        return;
    if (patch == nullptr) {
        DebugMessage(DTAssert, "TWSoundEngine\\SoundScriptCommand", __LINE__, "soundTemplate")
            << "Failed to execute: " << keyword << argument << "\nError: No patch created.";
        return;
    }
    std::string word, rest;
    switch (command) {
    case CLoad:
        patch->load(sampleName(argument));
        break;
    case CStream:
        // The order matters: load creates the record that setStreaming then marks. The other way
        // round, the flag would land on the previous sample.
        patch->load(sampleName(argument));
        patch->setStreaming();
        break;
    case CStereo:
        patch->setStereo();
        break;
    case CLoop:
        patch->setLoop();
        break;
    case CVolume:
        patch->setVolume(scriptFloat(argument));
        break;
    case CPan:
        patch->setPan(scriptFloat(argument));
        break;
    case CMinDistance:
        patch->setMinDistance(scriptFloat(argument));
        break;
    case CPriority:
        patch->setPriority(scriptInt(argument));
        break;
    case CTrigger: {
        splitWord(argument, word, rest);
        int trigger = lookUpTrigger(word);
        if (trigger >= 0)
            patch->setTrigger(trigger);
        break;
    }
    case CRandomStartPitch: {
        // The numbers are read in separate statements because each call shortens rest. With " 5"
        // alone, low is 5 and high is 0.
        rest = argument;
        float low = nextNumber(rest);
        float high = nextNumber(rest);
        patch->setRandomStartPitch(low, high);
        break;
    }
    case CBeginEffect:
        patch->beginEffect();
        break;
    case CEndEffect:
        patch->endEffect();
        break;
    case CControlSource: {
        splitWord(argument, word, rest);
        int source = lookUpControlSource(word);
        // rest still begins with the byte that ended the word, so the patch receives the text with
        // its leading blank.
        if (source >= 0)
            patch->controlSource(source, rest);
        break;
    }
    case CControlDestination: {
        splitWord(argument, word, rest);
        int destination = lookUpControlDestination(word);
        if (destination >= 0)
            patch->controlDestination(destination, rest);
        break;
    }
    case CEnvelope: {
        splitWord(argument, word, rest);
        int envelope = lookUpEnvelope(word);
        if (envelope >= 0)
            patch->envelope(envelope);
        break;
    }
    case CParam:
        patch->param(scriptFloat(argument));
        break;
    case CParamController:
        patch->paramController(unsigned(std::strtoul(argument.c_str(), nullptr, 10)));
        break;
    case CNewPatch:
        break; // the parser's own line
    case CRandomPlay:
        // Text before the digits is skipped, and scriptInt stops at a point, so " 2.7" sets 2.
        splitNumber(argument, word, rest);
        patch->setRandomPlay(scriptInt(word));
        break;
    case CRelativePosition: {
        rest = argument;
        float x = nextNumber(rest);
        float y = nextNumber(rest);
        float z = nextNumber(rest);
        patch->setRelativePosition(x, y, z);
        break;
    }
    case CDopplerOff:
        patch->setDopplerOff();
        break;
    case CStop: {
        // The whole argument is the mode's name, so extra words after it make it unknown, and the
        // line then has no effect.
        trimSpaces(argument, word);
        int mode = lookUpStopMode(word);
        if (mode >= 0)
            patch->setStopMode(mode);
        break;
    }
    case CAddGroup: {
        splitWord(argument, word, rest);
        // Only the group kind "Volume" is acted on; a line with another first word is ignored. The
        // name is the rest of the line and may contain blanks.
        if (word == "Volume") {
            std::string name;
            trimSpaces(rest, name);
            patch->addGroup(name);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace tovi::tw::sound
