// ZIP archives from arbitrary bytes: the end-record search, the central
// directory, local headers, stored and deflated entries must never crash,
// hang or touch memory outside their buffers.
#include <cstddef>
#include <cstdint>

#include "Engine/Core/RefPtr.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "Engine/IoFile/ZipArchive.h"
#include "FuzzSupport.h"
#include "FuzzTarget.h"

HALVO_FUZZ_TARGET(zip_archive)(const uint8_t* data, size_t size)
{
    using namespace tovi::kov2;
    halvo::fuzz::registerStreamClasses();
    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    disk->putBytes("Fuzz.zip", data, size);
    RefPtr<ZipArchiveHandler> handler(new ZipArchiveHandler());
    IArchive* archive = handler->openArchive("Fuzz.zip", disk.get(), false);
    if (archive != nullptr) {
        halvo::fuzz::walkArchive(archive);
        archive->release();
    }
    return 0;
}
