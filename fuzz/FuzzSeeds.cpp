// Writes the seed corpus of the fuzz targets with our own writers: flat
// archives raw, LZO-compressed, aligned and with a free list, and ZIP
// archives with stored, deflated, commented and directory entries.
//
//   fuzz_seeds <directory>   -> <directory>/flat/*.rfa, <directory>/zip/*.zip
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FlatArchive.h"
#include "FuzzSupport.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "tests/Engine/IoFile/ZipBuilder.h"

using namespace tovi::kov2;

namespace {

std::string text(size_t size)
{
    static const char* const words[] = {"ridge ", "convoy ", "depot ", "flare ", "relay "};
    std::string out;
    for (unsigned i = 0; out.size() < size; ++i)
        out += words[(i * 7 + i / 3) % 5];
    out.resize(size);
    return out;
}

void save(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string flatArchive(uint32_t compression, uint32_t alignment, bool withDelete)
{
    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    RefPtr<FlatArchiveHandler> handler(new FlatArchiveHandler());
    IArchive* archive = handler->openArchive("mods/Halvo/Fuzz.rfa", disk.get(), true);
    IFlatArchive* flat = queryInterfaceAs<IFlatArchive>(archive);
    flat->setCompression(compression);
    flat->setAlignment(alignment);
    std::string big = text(compression != 0 ? 40000 : 300);
    archive->writeFile("Fuzz/a.con", "echo a", 6, true);
    archive->writeFile("Fuzz/sub/big.txt", big.data(), static_cast<uint32_t>(big.size()), true);
    archive->writeFile("Fuzz/empty", "", 0, true);
    if (withDelete)
        archive->deleteFile("Fuzz/a.con");
    archive->release();
    return disk->get("mods/Halvo/Fuzz.rfa");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <directory>\n");
        return 2;
    }
    halvo::fuzz::registerStreamClasses();
    std::string root = argv[1];
    std::filesystem::create_directories(root + "/flat");
    std::filesystem::create_directories(root + "/zip");

    save(root + "/flat/raw.rfa", flatArchive(0, 0, false));
    save(root + "/flat/lzo.rfa", flatArchive(1, 0, false));
    save(root + "/flat/aligned_deleted.rfa", flatArchive(0, 100, true));
    save(root + "/flat/lzo_deleted.rfa", flatArchive(1, 0, true));

    halvo::test::ZipBuilder zip;
    zip.add("textures/a.dds", text(3000));
    zip.add("textures/", "", {0, "", ""});
    zip.add("Readme.txt", "stored text", {0, "xx", "a comment"});
    zip.add("sub/dir/b.bin", text(200), {8, "", ""});
    save(root + "/zip/mixed.zip", zip.finish("archive comment"));
    halvo::test::ZipBuilder one;
    one.add("only.txt", "x", {0, "", ""});
    save(root + "/zip/stored.zip", one.finish());
    return 0;
}
