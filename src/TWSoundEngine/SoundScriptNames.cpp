/*
 * Turns the symbolic words of sound scripts into the enum numbers the patches work with. Each
 * lookup owns a table and searches it through one shared helper, which gives -1 for a word it does
 * not hold. All but the stop mode lookup report such a word, and the command interpreter then
 * skips the call to the patch.
 */
#include "TWSoundEngine/SoundScriptNames.h"

#include <map>

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw::sound {

using namespace kov2;

namespace {

using SoundNameTable = std::map<std::string, int>;

// The numbers in the tables start at 0, so -1 cannot be mistaken for a real entry and callers can
// test for a negative result.
int findSoundName(const SoundNameTable& table, const std::string& word)
{
    auto entry = table.find(word);
    return entry != table.end() ? entry->second : -1;
}

} // namespace

int lookUpTrigger(const std::string& word)
{
    // A local static is built once, on the first call, and is only read after that.
    static const SoundNameTable table = {{"Default", TTDefault}, {"Release", TTRelease}, {"Volume", TTVolume}};
    int number = findSoundName(table, word);
    if (number < 0)
        DebugMessage(DTAssert, "TWSoundEngine\\SoundScriptTrigger", __LINE__, "false") << "Unknown trigger: " << word;
    return number;
}

int lookUpControlSource(const std::string& word)
{
    static const SoundNameTable table = {{"Default", CSDefault},   {"Extern", CSExtern},         {"Speed", CSSpeed},
                                    {"Acceleration", CSAcceleration}, {"Distance", CSDistance}, {"Altitude", CSAltitude},
                                    {"Time", CSTime},         {"TimeRelease", CSTimeRelease}};
    int number = findSoundName(table, word);
    if (number < 0)
        DebugMessage(DTAssert, "TWSoundEngine\\SoundScriptCtrlSrc", __LINE__, "false")
            << "Unknown control source: " << word;
    return number;
}

int lookUpControlDestination(const std::string& word)
{
    // CDCount and CDNone have no word here, so a script cannot select them.
    static const SoundNameTable table = {
        {"Volume", CDVolume},         {"Pitch", CDPitch},     {"MinDistance", CDMinDistance}, {"Controller", CDController},
        {"Chorus", CDChorus},         {"Reverb", CDReverb},   {"Compressor", CDCompressor},   {"Distortion", CDDistortion},
        {"Echo", CDEcho},             {"Flanger", CDFlanger}, {"TVA", CDTVA},                 {"TVF", CDTVF}};
    int number = findSoundName(table, word);
    if (number < 0)
        DebugMessage(DTAssert, "TWSoundEngine\\SoundScriptCtrlDest", __LINE__, "false")
            << "Unknown control destination: " << word;
    return number;
}

int lookUpEnvelope(const std::string& word)
{
    static const SoundNameTable table = {{"Linear", ETLinear}, {"Ramp", ETRamp}};
    int number = findSoundName(table, word);
    if (number < 0)
        DebugMessage(DTAssert, "TWSoundEngine\\SoundScriptEnvelope", __LINE__, "false") << "Unknown envelope: " << word;
    return number;
}

int lookUpStopMode(const std::string& word)
{
    static const SoundNameTable table = {
        {"Immediate", SMImmediate}, {"ImmediateReset", SMImmediateReset}, {"FinishSample", SMFinishSample}};
    // Only a full match counts: "ImmediateReset" is found, "Immediate Reset" is not.
    return findSoundName(table, word);
}

} // namespace tovi::tw::sound
