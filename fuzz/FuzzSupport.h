// What the fuzz programs share: the stream classes the archives create
// through the class registry, and a walk over everything an archive holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"
#include "Engine/IoFile/BufferedStream.h"
#include "Engine/IoFile/IArchive.h"
#include "Engine/IoFile/MemStream.h"

namespace halvo::fuzz {

// Registers the memory and buffered stream classes once; debug messages go
// nowhere (no handler is installed), so expected errors stay quiet.
inline void registerStreamClasses()
{
    using namespace tovi::kov2;
    class StreamModule : public Module {
    public:
        StreamModule() : Module("FuzzStreams") {}
        void getClasses(std::vector<ClassInfo>& classes) override
        {
            classes.emplace_back(MemStream::c_classId, MemStream::c_className, &createClassInstance<MemStream>);
            classes.emplace_back(BufferedStream::c_classId, BufferedStream::c_className,
                                 &createClassInstance<BufferedStream>);
        }
    };
    static bool done = [] {
        static StreamModule module;
        module.addRef(); // never released: the registry keeps a pointer
        classManager->registerModule(&module);
        return true;
    }();
    (void)done;
}

// Nested console loops run up to 1000 passes each by design, so an input
// could keep a run busy for hours: inputs with more than two loops, with
// aliases next to a loop (an alias can open loops too), or with a loop in a
// long text are to be skipped.
inline bool boundedLoops(const std::string& text)
{
    std::string lower;
    for (char c : text)
        lower += (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    size_t loops = 0;
    for (size_t p = lower.find("while"); p != std::string::npos; p = lower.find("while", p + 1))
        ++loops;
    if (loops == 0)
        return true;
    return loops <= 2 && lower.find("alias") == std::string::npos && text.size() <= 512;
}

// Lists the archive and reads every file whole, in pieces, and after seeks.
inline void walkArchive(tovi::kov2::IArchive* archive)
{
    using namespace tovi::kov2;
    std::vector<FileInfo> list;
    archive->listDirectory("", false, list);
    archive->listDirectory("", true, list);
    std::vector<uint8_t> buffer(70000);
    for (const FileInfo& entry : list) {
        FileInfo info;
        archive->getFileInfo(entry.name, info);
        uint32_t got = 0;
        archive->readFile(entry.name, buffer.data(), static_cast<uint32_t>(buffer.size()), got);
        INonlinearStream* stream = archive->open(entry.name, OMOpenExisting, OARead, 0);
        if (stream == nullptr)
            continue;
        uint32_t size = stream->getSize();
        while (stream->read(buffer.data(), 5000) == 5000) {
        }
        for (uint32_t position : {size / 2, 1u, size, 32767u, 32768u}) {
            if (stream->seek(SOBegin, static_cast<int32_t>(position)))
                stream->read(buffer.data(), 40000);
        }
        stream->release();
    }
}

} // namespace halvo::fuzz
