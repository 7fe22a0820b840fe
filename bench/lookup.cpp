// Opening files that live in a mounted flat archive through io::fileManager,
// with 0 and with 5,000 unrelated files in the working folder. Every such
// open first looks for the name on disk, in any letter case; the lookup must
// not read the folder each time, so the extra files should cost next to
// nothing. Prints the ratio of the two (goal: at most 1.2).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/FlatArchive.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "TWMainNewRend/ModuleArray.h"

using namespace tovi::kov2;
namespace fs = std::filesystem;

namespace {

constexpr int c_opens = 500;
std::vector<std::string> g_names;
fs::path g_root;
int g_extraFiles = 0;

void setUp()
{
    char pattern[] = "/tmp/halvo-lookup-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        return;
    g_root = pattern;
    fs::current_path(g_root);
    classManager->registerModule(getModuleArray()[4]);
    FileManager* manager = new FileManager;
    Win32FileSystem* disk = new Win32FileSystem;
    manager->setBaseSystem(disk);
    disk->release();
    FlatArchiveHandler* handler = new FlatArchiveHandler;
    manager->addArchiveHandler(handler);
    handler->release();
    io::fileManager = manager;

    IArchive* archive = manager->openArchive("mods/Halvo/Objects.rfa", true);
    for (int i = 0; i < c_opens; ++i) {
        g_names.push_back("Objects/Tanks/tank" + std::to_string(i) + ".con");
        std::string text = "ObjectTemplate.create tank" + std::to_string(i) + "\n";
        archive->writeFile(g_names.back(), text.data(), uint32_t(text.size()), true);
    }
    archive->release();
    manager->mountArchive("mods/Halvo/", "Objects.rfa");
}

// Makes the working folder hold exactly count extra files.
void setExtraFiles(int count)
{
    for (; g_extraFiles < count; ++g_extraFiles)
        std::ofstream(g_root / ("extra" + std::to_string(g_extraFiles) + ".dat")) << "x";
    for (; g_extraFiles > count; --g_extraFiles)
        fs::remove(g_root / ("extra" + std::to_string(g_extraFiles - 1) + ".dat"));
}

void lookup(benchmark::State& state)
{
    setExtraFiles(int(state.range(0)));
    for (auto _ : state) {
        for (const std::string& name : g_names) {
            INonlinearStream* stream = io::fileManager->open(name, OMOpenExisting, OARead, 0);
            if (stream == nullptr) {
                state.SkipWithError(("could not open " + name).c_str());
                return;
            }
            stream->release();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * c_opens);
}

BENCHMARK(lookup)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    setUp();
    halvo::bench::RatioReporter reporter;
    halvo::bench::runAll(argc, argv, reporter);
    reporter.printTimeRatio("500 archive opens, 5,000 extra files / none", "lookup/5000", "lookup/0", "<= 1.2");
    io::fileManager->release();
    io::fileManager = nullptr;
    fs::current_path("/");
    fs::remove_all(g_root);
    return 0;
}
