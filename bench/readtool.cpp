// A small program that the benchmarks start as a fresh process, so that our
// side of a comparison with an outside tool (cat, unzip -p) also pays for
// starting a process:
//   bench_readtool file <path>     reads the file through io::fileManager in 4 KB reads
//   bench_readtool zip <archive>   reads every entry of a ZIP archive whole
// Prints the number of bytes read; exit code 1 when something failed.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Engine/IoFile/ZipArchive.h"
#include "TWMainNewRend/ModuleArray.h"

using namespace tovi::kov2;

namespace {

bool readFileInPieces(const std::string& path, uint64_t& total)
{
    INonlinearStream* stream = io::fileManager->open(path, OMOpenExisting, OARead, 0);
    if (stream == nullptr)
        return false;
    std::vector<char> buffer(4096);
    uint32_t n;
    while ((n = stream->read(buffer.data(), 4096)) != 0)
        total += n;
    stream->release();
    return true;
}

bool readZipEntries(const std::string& path, uint64_t& total)
{
    ZipArchiveHandler* handler = new ZipArchiveHandler;
    IArchive* archive = handler->openArchive(path, io::fileManager, false);
    handler->release();
    if (archive == nullptr)
        return false;
    bool ok = true;
    std::vector<uint8_t> buffer;
    for (const io::ZipEntry& entry : static_cast<ZipArchive*>(archive)->getEntries()) {
        buffer.resize(entry.uncompressedSize());
        uint32_t got = 0;
        ok = archive->readFile(entry.name, buffer.data(), static_cast<uint32_t>(buffer.size()), got) && ok;
        total += got;
    }
    archive->release();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 1;
    classManager->registerModule(getModuleArray()[4]); // the buffered stream class
    FileManager* manager = new FileManager;
    Win32FileSystem* disk = new Win32FileSystem;
    manager->setBaseSystem(disk);
    disk->release();
    io::fileManager = manager;

    uint64_t total = 0;
    bool ok = std::strcmp(argv[1], "file") == 0  ? readFileInPieces(argv[2], total)
              : std::strcmp(argv[1], "zip") == 0 ? readZipEntries(argv[2], total)
                                                 : false;
    std::printf("%llu\n", static_cast<unsigned long long>(total));
    io::fileManager = nullptr;
    manager->release();
    return ok ? 0 : 1;
}
