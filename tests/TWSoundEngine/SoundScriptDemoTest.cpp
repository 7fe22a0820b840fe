/*
 * Runs the demo's generated sound scripts through the parser and compares all resulting records
 * with a written-out list. A Python script writes the files to a temporary folder, their text is
 * copied to the memory disk, and the parser reads them from there. A change to the generator's
 * sounds therefore needs the same change in the expected strings here. The template level is
 * shared parser state, set before each parse and put back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TWSoundEngine/SoundScriptFiles.h"

using namespace tovi::tw::sound;
using halvo::test::assertReports;
using halvo::test::MessageCapture;
using halvo::test::ScriptFiles;
using halvo::test::TempDir;

namespace {

// The names serve twice: as paths below the temporary folder and as names on the memory disk.
const char* const c_demoScripts[] = {
    "objects/demo/sound/common.ssc",        "objects/demo/sound/rifle.ssc",        "objects/demo/sound/car.ssc",
    "objects/demo/sound/soldier_steps.ssc", "objects/demo/sound/soldier_jump.ssc", "objects/demo/sound/soldier_landing.ssc"};

// The demo generator's sound scripts, written below the folder.
bool writeDemoScripts(const std::string& folder)
{
    // The whole Python program sits in double quotes for the shell, so the paths inside it are in
    // single quotes. HALVO_SOURCE_DIR must be a string literal, since it is joined to its
    // neighbours at compile time.
    const std::string command = "python3 -c \"import sys; sys.path.insert(0, '" HALVO_SOURCE_DIR
                                "/scripts'); import make_demo; make_demo.write_files('" +
                                folder + "', make_demo.sound_script_files(), [])\"";
    // A nonzero status, such as from a missing python3 or an exception in the generator, counts as
    // failure.
    return std::system(command.c_str()) == 0;
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps the line ends as written. A file that does not open gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every record of every patch of the demo's scripts, at both template levels.
TEST(SoundScriptDemo, EveryPatchMatchesItsExpectedRecords)
{
    TempDir dir;
    ASSERT_TRUE(writeDemoScripts(dir.path()));
    ScriptFiles files;
    for (const char* name : c_demoScripts)
        files.put(name, readFile(dir.path() + "/" + name));
    SoundScriptParser::addRunTimeDirectory("ROOT/", "");

    // The ramp falls from 1 to 0 over 150 units here, against 40 for the sounds of the weapon at
    // rest.
    const std::string fire = "[Sound/Demo/rifle_fire.wav] vol=0.9 prio=2 pitch=-0.05,0.05 group=Default effect "
                             "d0:4 ramp(0,150,1,-1)";
    const std::string reload = "[Sound/Demo/rifle_reload.wav] stereo stream vol=0.7 trig=1";
    // The weapon at rest: near sounds, faded out by 40 units, of no priority.
    const std::vector<std::vector<std::string>> rest = {
        {"[Sound/Demo/rifle_case.wav] vol=0.8 pitch=-0.1,0.1 group=Default effect d0:4 ramp(0,40,1,-1)"},
        {"[Sound/Demo/rifle_action.wav] vol=0.5 group=Default effect d0:4 ramp(0,40,1,-1)"},
        {"[Sound/Demo/rifle_handling.wav] vol=0.8 group=Default effect d0:4 ramp(0,40,1,-1)"}};
    // Takes the list by value and appends to that copy, so a rifle case has its own 2 patches
    // followed by the 3 shared ones, 5 in all.
    auto withRest = [&rest](std::vector<std::vector<std::string>> patches) {
        patches.insert(patches.end(), rest.begin(), rest.end());
        return patches;
    };
    const std::string engine = "[Sound/Demo/car_engine.wav] loop prio=1 trig=0 pos=0/0.5/1.5 effect "
                               "d0:1 linear(0.4,0.6)T d0:7 ramp(0,0.5,1,-1)T d1:1 linear(0.6,0.9)";
    struct Case {
        std::string script, level;
        // Outer index is the patch, inner index the record within it.
        std::vector<std::vector<std::string>> patches;
    };
    // The soldier's sets: one patch per ground sound type (wood 2, concrete
    // 3, grass 4, any other name 11) and the layers 8 and 9, silent where
    // the demo has no sample.
    auto soldierSet = [](const std::vector<std::pair<int, std::string>>& sounding) {
        // Twelve patches cover the indices 0 to 11; an index passed in must stay below 12. A
        // landing set names 5 of them, so 7 remain silent.
        std::vector<std::vector<std::string>> set(12, {"[Sound/silence.wav]"});
        for (const auto& [index, sample] : sounding)
            set[size_t(index)] = {"[Sound/Demo/" + sample + ".wav]"};
        return set;
    };
    // The rifle is parsed at both levels: HIGH adds the tail as a second record of the fire patch,
    // while the number of patches stays 5.
    const std::vector<Case> cases = {
        {"objects/demo/sound/soldier_steps.ssc",
         "",
         soldierSet({{2, "step_wood"}, {3, "step_concrete"}, {4, "step_grass"}, {8, "step_cloth"},
                     {11, "step_concrete"}})},
        {"objects/demo/sound/soldier_jump.ssc", "", {{"[Sound/Demo/step_cloth.wav]"}}},
        {"objects/demo/sound/soldier_landing.ssc",
         "",
         soldierSet({{2, "landing"}, {3, "landing"}, {4, "landing"}, {8, "step_cloth"}, {11, "landing"}})},
        {"objects/demo/sound/rifle.ssc", "", withRest({{fire}, {reload}})},
        {"objects/demo/sound/rifle.ssc",
         "HIGH",
         withRest({{fire, "[Sound/Demo/rifle_tail.wav] stop=2 vol=0.4 minDist=20"}, {reload}})},
        {"objects/demo/sound/car.ssc", "HIGH", {{engine}}},
    };
    const std::string savedLevel = SoundScriptParser::getTemplateLevel();
    for (const Case& c : cases) {
        // The level must be set before the parse, because the parser drops the lines of other
        // levels while reading.
        SoundScriptParser::setTemplateLevel(c.level);
        MessageCapture capture;
        auto container = files.parse(c.script);
        ASSERT_NE(container, nullptr) << c.script;
        // Sized up front, so a patch without records shows as an empty entry and the later patches
        // keep their index.
        std::vector<std::vector<std::string>> patches(size_t(container->getPatchCount()));
        // getData() returns null past the last record, which ends the inner loop.
        for (int p = 0; p < container->getPatchCount(); ++p)
            for (int i = 0; const SoundPatchTemplateData* d = container->getPatch(p)->getData(i); ++i)
                patches[size_t(p)].push_back(halvo::test::describeRecord(*d));
        EXPECT_EQ(patches, c.patches) << c.script << " at level \"" << c.level << "\"";
        EXPECT_EQ(assertReports(capture), std::vector<std::string>{}) << c.script;
    }
    SoundScriptParser::setTemplateLevel(savedLevel);
}

} // namespace
