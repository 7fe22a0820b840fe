/*
 * The symbolic words of sound scripts and their numbers: triggers, control
 * sources, control destinations, envelopes and stop modes. Each table is an
 * ordered map from the word (exact, case-sensitive) to its number, built on
 * first use. The parse operations look a word up and report an unknown one;
 * -1 stands for "not found".
 */
#pragma once

#include <string>

namespace tovi::tw::sound {

enum TriggerType {
    TTDefault = 0,
    TTRelease = 1,
    TTVolume = 2,
};

enum CtrlSrcParam {
    CSDefault = 0,
    CSExtern = 1,
    CSSpeed = 2,
    CSAcceleration = 3,
    CSDistance = 4,
    CSAltitude = 5,
    CSTime = 6,
    CSTimeRelease = 7,
};

enum CtrlDestParam {
    CDVolume = 0,
    CDPitch = 1,
    CDMinDistance = 2,
    CDController = 3,
    CDChorus = 4,
    CDReverb = 5,
    CDCompressor = 6,
    CDDistortion = 7,
    CDEcho = 8,
    CDFlanger = 9,
    CDTVA = 10,
    CDTVF = 11,
    CDCount = 12,
    CDNone = 13, // no block closed yet
};

enum EnvelopeType {
    ETLinear = 0,
    ETRamp = 1,
};

enum StopMode {
    SMImmediate = 0,
    SMImmediateReset = 1,
    SMFinishSample = 2,
};

// The number of the word, or -1 with the table's report.
int lookUpTrigger(const std::string& word);
int lookUpControlSource(const std::string& word);
int lookUpControlDestination(const std::string& word);
int lookUpEnvelope(const std::string& word);
// The stop mode of the whole word, or -1 without a report.
int lookUpStopMode(const std::string& word);

} // namespace tovi::tw::sound
