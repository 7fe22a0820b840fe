// Flat archives (".rfa") from arbitrary bytes: opening, the file table and
// free list, block tables, LZO blocks and raw reads must never crash, hang
// or touch memory outside their buffers.
#include <cstddef>
#include <cstdint>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FlatArchive.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "FuzzSupport.h"
#include "FuzzTarget.h"

HALVO_FUZZ_TARGET(flat_archive)(const uint8_t* data, size_t size)
{
    using namespace tovi::kov2;
    halvo::fuzz::registerStreamClasses();
    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    disk->putBytes("mods/Halvo/Fuzz.rfa", data, size);
    RefPtr<FlatArchiveHandler> handler(new FlatArchiveHandler());
    IArchive* archive = handler->openArchive("mods/Halvo/Fuzz.rfa", disk.get(), false);
    if (archive != nullptr) {
        halvo::fuzz::walkArchive(archive);
        archive->release();
    }
    return 0;
}
