// Writing a raw flat archive of 500 and of 4,000 small files on disk through
// the file manager's archive handler, closing it included (the table and
// the listing are written then). The cost per file should not grow with the
// number of files: prints the per-file time at 4,000 over that at 500
// (goal: at most 1.3).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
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

fs::path g_root;

void setUp()
{
    char pattern[] = "/tmp/halvo-flatwrite-bench-XXXXXX";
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
}

void writeArchive(benchmark::State& state)
{
    const int files = int(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < files; ++i)
        names.push_back("Objects/Dir" + std::to_string(i % 40) + "/file" + std::to_string(i) + ".con");
    const std::string content(1024, 'c');
    for (auto _ : state) {
        IArchive* archive = io::fileManager->openArchive("mods/Halvo/Objects.rfa", true);
        if (archive == nullptr) {
            state.SkipWithError("could not create the archive");
            return;
        }
        for (const std::string& name : names)
            archive->writeFile(name, content.data(), uint32_t(content.size()), true);
        archive->release();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * files);
}

BENCHMARK(writeArchive)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    setUp();
    halvo::bench::RatioReporter reporter;
    halvo::bench::runAll(argc, argv, reporter);
    // Per file: the 4,000-file time is for eight times the files.
    reporter.printTimeRatio("flat archive write, per file at 4,000 / at 500", "writeArchive/4000", "writeArchive/500",
                            "<= 1.3", 500.0 / 4000.0);
    io::fileManager->release();
    io::fileManager = nullptr;
    fs::current_path("/");
    fs::remove_all(g_root);
    return 0;
}
