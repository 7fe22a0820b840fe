// Reading sound scripts: 200 generated scripts of 20 patches each (sample
// lines with their properties, a map expression and an effect block, and an
// include of a shared map file) parsed into patch containers, against
// reading the same bytes line by line through io::fileManager and splitting
// each line into words, in the same process and wall time. The scripts are
// written below a folder in /tmp, made the working folder, and removed at the
// end; the ratio is printed beside its goal.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "TWMainNewRend/ModuleArray.h"
#include "TWSoundEngine/SoundPatchTemplate.h"
#include "TWSoundEngine/SoundScriptParser.h"

using namespace tovi::kov2;
using namespace tovi::tw::sound;

namespace {

constexpr int c_scripts = 200;
constexpr int c_patches = 20;
std::string g_folder;
std::vector<std::string> g_names;

std::string scriptText(int index)
{
    std::string text = "/* Generated script " + std::to_string(index) + " */\n#include common.ssc\n";
    for (int p = 0; p < c_patches; ++p) {
        const std::string n = std::to_string(index) + "_" + std::to_string(p);
        text += "newPatch\n"
                "    load @ROOT/Sound/Bench/shot_" + n + ".wav\n"
                "    volume 0." + std::to_string(p % 10) + "\n"
                "    priority #map <Priority::Weapon>\n"
                "    randomStartPitch -0.05,0.05\n"
                "    minDistance 12\n"
                "    addGroup Volume Default\n"
                "    beginEffect\n"
                "        controlSource Distance\n"
                "        controlDestination Volume\n"
                "        envelope Ramp\n"
                "        param 0\n"
                "        param 150\n"
                "        param 1\n"
                "        param -1\n"
                "    endEffect\n"
                "    stream @ROOT/Sound/Bench/tail_" + n + ".wav\n"
                "    stereo\n"
                "    trigger Release\n";
    }
    return text;
}

// The scripts below the working folder, as the game's are: includes must
// stay below it.
void writeScripts()
{
    g_folder = "/tmp/halvo_sound_scripts_" + std::to_string(::getpid());
    std::filesystem::create_directories(g_folder + "/sound");
    std::filesystem::current_path(g_folder);
    std::ofstream("sound/common.ssc") << "#beginMap Priority\nAmbient\nVehicle\nWeapon\n#endMap\n";
    for (int i = 0; i < c_scripts; ++i) {
        g_names.push_back("sound/s" + std::to_string(i) + ".ssc");
        std::ofstream(g_names.back()) << scriptText(i);
    }
}

void parseScripts(benchmark::State& state)
{
    SoundPatchContainer container;
    for (auto _ : state) {
        int patches = 0;
        for (const std::string& name : g_names) {
            if (!SoundScriptParser::parseSoundScript(name, &container)) {
                state.SkipWithError("parse failed");
                return;
            }
            patches += container.getPatchCount();
        }
        if (patches != c_scripts * c_patches)
            state.SkipWithError("patches missing");
    }
}

// Lines of a file through the file manager in 4 KB reads, each split into
// words as the reader splits its lines (bytes 33 to 125).
size_t readAndSplitFile(const std::string& name, std::vector<char>& buffer, std::string& line,
                        std::vector<std::string>& words)
{
    INonlinearStream* stream = io::fileManager->open(name, OMOpenExisting, OARead, 0);
    if (stream == nullptr)
        return 0;
    size_t count = 0;
    auto split = [&] {
        words.clear();
        size_t at = 0;
        while (at < line.size()) {
            while (at < line.size() && !(line[at] >= 33 && line[at] <= 125))
                ++at;
            size_t end = at;
            while (end < line.size() && line[end] >= 33 && line[end] <= 125)
                ++end;
            if (end > at)
                words.emplace_back(line, at, end - at);
            at = end;
        }
        count += words.size();
        line.clear();
    };
    uint32_t n;
    while ((n = stream->read(buffer.data(), uint32_t(buffer.size()))) != 0) {
        for (uint32_t i = 0; i < n; ++i) {
            if (buffer[i] == '\n')
                split();
            else if (buffer[i] != '\r')
                line.push_back(buffer[i]);
        }
    }
    split();
    stream->release();
    return count;
}

void readAndSplit(benchmark::State& state)
{
    std::vector<char> buffer(4096);
    std::string line;
    std::vector<std::string> words;
    const std::string common = "sound/common.ssc";
    for (auto _ : state) {
        size_t count = 0;
        for (const std::string& name : g_names)
            count += readAndSplitFile(common, buffer, line, words) + readAndSplitFile(name, buffer, line, words);
        if (count == 0)
            state.SkipWithError("nothing read");
        benchmark::DoNotOptimize(count);
    }
}

BENCHMARK(parseScripts)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(readAndSplit)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The buffered stream comes from the class registry, as in the game.
    classManager->registerModule(getModuleArray()[4]);
    FileManager* manager = new FileManager;
    Win32FileSystem* disk = new Win32FileSystem;
    manager->setBaseSystem(disk);
    disk->release();
    io::fileManager = manager;
    SoundScriptParser::addRunTimeDirectory("ROOT/", "");
    writeScripts();

    halvo::bench::RatioReporter reporter;
    halvo::bench::runAll(argc, argv, reporter);
    std::filesystem::current_path("/tmp");
    std::filesystem::remove_all(g_folder);
    reporter.printTimeRatio("sound script parse / read and split into words, time", "parseScripts", "readAndSplit",
                            "<= 3");
    io::fileManager = nullptr;
    manager->release();
    return 0;
}
