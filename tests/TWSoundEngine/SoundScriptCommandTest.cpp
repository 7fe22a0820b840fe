/*
 * Checks how single script lines become sound records, from the text helpers up to whole keywords.
 * Most tests wrap the lines in a small script, let ScriptFiles parse it from memory and look at
 * the records of patch 0. describe() turns a record into one string, so an expected value shows a
 * field that changed by mistake as well as the intended one. Reports go to a MessageCapture, which
 * must exist before the parse that makes them.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TWSoundEngine/SoundScriptCommand.h"
#include "TWSoundEngine/SoundScriptFiles.h"

using namespace tovi::tw::sound;
using halvo::test::assertReports;
using halvo::test::MessageCapture;
using halvo::test::ScriptFiles;

namespace {

// The fields of a record that differ from the defaults.
std::string describe(const SoundPatchTemplateData& d)
{
    // The parts come in this fixed order, not in the order of the script lines, so expected
    // strings must follow it. A field at its default prints nothing: "load a.wav" alone gives
    // "[a.wav]".
    std::ostringstream out;
    out << "[" << d.name << "]";
    if (!d.positional)
        out << " stereo";
    if (d.streaming)
        out << " stream";
    if (d.loop)
        out << " loop";
    if (d.stopMode != 0)
        out << " stop=" << d.stopMode;
    if (d.volume != 1.0f)
        out << " vol=" << d.volume;
    if (d.pan != 0.0f)
        out << " pan=" << d.pan;
    if (d.minDistance != 1.0f)
        out << " minDist=" << d.minDistance;
    if (d.priority != 0)
        out << " prio=" << d.priority;
    // The flag decides, not the value, because 0 is a real trigger: "trigger Volume" must print "
    // trig=0".
    if (d.m_triggerIsSet)
        out << " trig=" << d.trigger;
    // Both bounds are printed as soon as one is nonzero, so a single argument of 0.3 reads
    // "pitch=0.3,0".
    if (d.randomStartPitchLow != 0.0f || d.randomStartPitchHigh != 0.0f)
        out << " pitch=" << d.randomStartPitchLow << "," << d.randomStartPitchHigh;
    if (d.randomPlay != 0)
        out << " random=" << d.randomPlay;
    if (!(d.relativePosition == tovi::kov2::Vec3(0, 0, 0)))
        out << " pos=" << d.relativePosition.x << "/" << d.relativePosition.y << "/" << d.relativePosition.z;
    if (!d.doppler)
        out << " dopplerOff";
    if (!d.group.empty())
        out << " group=" << d.group;
    if (d.effect != nullptr)
        out << " effect";
    return out.str();
}

TEST(SoundScriptText, SplittingTrimmingAndReplacing)
{
    // The same struct serves both splitters; for splitNumber, word holds the number.
    struct Split {
        std::string text, word, rest;
    };
    // Bytes before the first word are skipped, and the rest keeps the separator that ended the
    // word. In the fourth case the two UTF-8 bytes of the accented letter are no word bytes, so
    // "t" is cut out from between them.
    for (const Split& c : std::vector<Split>{{"  load a.wav", "load", " a.wav"},
                                             {"\tvolume\t0.5", "volume", "\t0.5"},
                                             {"~}y~", "}y", "~"}, // "~" (126) is no word byte, "}" (125) is
                                             {"\xc3\xa9t\xc3\xa9 x", "t", "\xc3\xa9 x"},
                                             {"   ", "", ""}}) {
        std::string word, rest;
        splitWord(c.text, word, rest);
        // Joining both results lets one comparison cover them and shows both on failure.
        EXPECT_EQ(word + "|" + rest, c.word + "|" + c.rest) << c.text;
    }
    // The rest can be fed back in to walk a list: "-0.1,0.2" gives -0.1 and leaves ",0.2", from
    // which the next call skips the comma and takes 0.2. Text before a number is skipped and a
    // unit after it stays in the rest.
    for (const Split& c : std::vector<Split>{{"-0.1,0.2", "-0.1", ",0.2"}, {",0.2", "0.2", ""}, {"x 12dB", "12", "dB"}}) {
        std::string number, rest;
        splitNumber(c.text, number, rest);
        EXPECT_EQ(number + "|" + rest, c.word + "|" + c.rest) << c.text;
    }
    std::string trimmed;
    // Only the outer blanks go. The tabs stop the trimming on both sides and stay, which is why a
    // tab after "load" ends up in the sample name below.
    trimSpaces("  \ta b\t  ", trimmed);
    EXPECT_EQ(trimmed, "\ta b\t");

    // Each token once, left to right, even where the folder holds its own token.
    std::string name = "@L/x/@L/y";
    // The replacement contains the token, so a search that restarted inside the inserted text
    // would find it again without end.
    replaceAll(name, "@L/", "lang/@L/");
    EXPECT_EQ(name, "lang/@L/x/lang/@L/y");
}

// Each keyword with its argument forms, on the record a "load" line made.
TEST(SoundScriptCommand, KeywordsWithTheirArgumentForms)
{
    struct Case {
        std::string lines, expected;
    };
    // Each case starts from a fresh record, so whatever the lines do not set keeps its default.
    // The "volume" line without a number gives 0, not the default 1. Where "stop" appears twice,
    // the first line sets a nonzero mode, so a second line that sets nothing is visible by the
    // value left behind. For addGroup the first word is passed over and the second, trimmed,
    // becomes the group; with one word the group stays empty.
    const std::vector<Case> cases = {
        {"load  a.wav  ", "[a.wav]"},
        {"load\ta b.wav", "[\ta b.wav]"}, // only blanks are trimmed
        {"stream s.wav", "[s.wav] stream"},
        {"load a.wav\nstereo junk", "[a.wav] stereo"},
        {"load a.wav\nloop", "[a.wav] loop"},
        {"load a.wav\nvolume 0.5dB", "[a.wav] vol=0.5"},
        {"load a.wav\nvolume", "[a.wav] vol=0"},
        {"load a.wav\nvolume\t0.25", "[a.wav] vol=0.25"}, // the conversion skips the tab
        {"load a.wav\npan -1", "[a.wav] pan=-1"},
        {"load a.wav\nminDistance 7.5m", "[a.wav] minDist=7.5"},
        {"load a.wav\npriority 3.9", "[a.wav] prio=3"},
        {"load a.wav\ntrigger Release now", "[a.wav] trig=1"},
        {"load a.wav\ntrigger Volume", "[a.wav] trig=0 effect"},
        {"load a.wav\nrandomStartPitch -0.1,0.2", "[a.wav] pitch=-0.1,0.2"},
        {"load a.wav\nrandomStartPitch 0.3", "[a.wav] pitch=0.3,0"},
        {"load a.wav\nrandomPlay x2y", "[a.wav] random=2"},
        {"load a.wav\nrelativePosition 1/2/3", "[a.wav] pos=1/2/3"},
        {"load a.wav\nrelativePosition 4", "[a.wav] pos=4/0/0"},
        {"load a.wav\ndopplerOff", "[a.wav] dopplerOff"},
        {"load a.wav\nstop FinishSample   ", "[a.wav] stop=2"},
        {"load a.wav\nstop Immediate\nstop ImmediateReset", "[a.wav] stop=1"},
        {"load a.wav\nstop FinishSample\nstop immediate", "[a.wav] stop=2"}, // lower case sets nothing
        {"load a.wav\naddGroup Volume  Menu  ", "[a.wav] group=Menu"},
        {"load a.wav\naddGroup Menu", "[a.wav]"},
        {"load a.wav\nVolume 0.5", "[a.wav]"}, // keywords are case-sensitive
        {"load a.wav\nbeginEffect\nendEffect", "[a.wav] effect"},
    };
    ScriptFiles files;
    for (const Case& c : cases) {
        MessageCapture capture;
        // Every case is written to the same name, sound/test.ssc, replacing the script before it.
        auto container = files.parseText("newPatch\n" + c.lines + "\n");
        // The next line dereferences the container, so a failed parse has to end the test here.
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(describe(halvo::test::record(*container, 0, 0)), c.expected) << c.lines;
    }
}

// An unknown name costs its own line, not the rest of the script. The three bad names leave the
// effect block without any of its parts, so endEffect adds a sixth report and drops the block.
TEST(SoundScriptCommand, ReportsOfLinesWithoutPatchAndUnknownNames)
{
    ScriptFiles files;
    MessageCapture capture;
    auto container = files.parseText("volume 0.5\n"
                                     "bogus 1\n" // unknown keyword: silent
                                     "newPatch\n"
                                     "load a.wav\n"
                                     "trigger Later\n"
                                     "beginEffect\n"
                                     "controlSource Speedy 1\n"
                                     "controlDestination Loudness\n"
                                     "envelope Curve\n"
                                     "endEffect\n");
    ASSERT_NE(container, nullptr);
    // The reports are compared as a whole list, so an additional one, for example for "bogus",
    // would fail the test as well.
    EXPECT_EQ(assertReports(capture),
              (std::vector<std::string>{
                  "soundTemplate|Failed to execute: volume 0.5\nError: No patch created.",
                  "false|Unknown trigger: Later",
                  "false|Unknown control source: Speedy",
                  "false|Unknown control destination: Loudness",
                  "false|Unknown envelope: Curve",
                  "false|Effect block without control destination, control source or envelope dropped.",
              }));
    // The unknown trigger name must leave the trigger unset rather than set to 0, which means
    // Volume.
    EXPECT_FALSE(halvo::test::record(*container, 0, 0).m_triggerIsSet);
    std::vector<std::string> paths;
    // These paths run parallel to the six reports above: the first belongs to the line without a
    // patch, the last to the dropped effect. They use backslashes on every platform.
    for (const auto& m : capture.messages())
        if (m.type == tovi::kov2::DTAssert)
            paths.push_back(m.sourcePath);
    EXPECT_EQ(paths, (std::vector<std::string>{"TWSoundEngine\\SoundScriptCommand", "TWSoundEngine\\SoundScriptTrigger",
                                                "TWSoundEngine\\SoundScriptCtrlSrc", "TWSoundEngine\\SoundScriptCtrlDest",
                                                "TWSoundEngine\\SoundScriptEnvelope",
                                                "TWSoundEngine\\SoundScriptTemplateEffect"}));
}

TEST(SoundScriptCommand, SampleNamesExpandRunTimeFolders)
{
    // The id includes the slash, so replacing "@ROOT/" by nothing turns "@ROOT/sound/x.wav" into
    // "sound/x.wav" with no slash left in front. Directories are registered with the parser class
    // and must be there before the parse.
    SoundScriptParser::addRunTimeDirectory("ROOT/", "");
    // The folder contains its own token, which must survive in the stored name instead of being
    // expanded again.
    SoundScriptParser::addRunTimeDirectory("CmdLang", "sound/speech/@CmdLang");
    ScriptFiles files;
    auto container = files.parseText("newPatch\n"
                                     "load @ROOT/sound/x.wav\n"
                                     "stream @CmdLang/hello.wav\n"
                                     "load plain/name.wav\n");
    ASSERT_NE(container, nullptr);
    // The three lines add to one patch, so the record index follows the line order, whether the
    // line was "load" or "stream".
    EXPECT_EQ(halvo::test::record(*container, 0, 0).name, "sound/x.wav");
    EXPECT_EQ(halvo::test::record(*container, 0, 1).name, "sound/speech/@CmdLang/hello.wav");
    EXPECT_EQ(halvo::test::record(*container, 0, 2).name, "plain/name.wav");
}

} // namespace
