/*
 * Archives: one file holding many. An archive handler knows one format: it
 * names the extensions it reads (upper case, separated by blanks, "RFA" or
 * "ZIP PK3") and opens an archive file of the base file system as an
 * IArchive. An archive is itself an IFileSystem over its contents, answering
 * for full relative names ("Objects/Tanks/m1.con"), '/' or '\' separated,
 * compared without regard to letter case; the file manager mounts archives
 * and searches them with the IFileSystem operations.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/IoFile/IFileSystem.h"

namespace tovi::kov2 {

class IArchive;

class IArchiveHandler : public IBase {
public:
    static constexpr uint32_t c_iid = 0xa483d7fc;

    // create: false opens an existing archive file, true makes a new one.
    // The archive carries one reference owned by the caller; null on failure.
    virtual IArchive* openArchive(const std::string& path, IFileSystem* baseSystem, bool create) = 0;
    // Lives as long as the handler.
    virtual const std::string& getExtensions() = 0;

protected:
    ~IArchiveHandler() = default;
};

class IArchive : public IFileSystem {
public:
    static constexpr uint32_t c_iid = 0x63653afe;
    using ParentInterface = IFileSystem;

    // The handler that opened the archive; no reference added.
    virtual IArchiveHandler* getHandler() = 0;

protected:
    ~IArchive() = default;
};

} // namespace tovi::kov2
