/*
 * Builds the module object that lists this layer's classes, giving for each an id, a name and a
 * function that creates an instance. The module class is local to this file, so
 * createModule_Engine_IoFile is the way to get one.
 */
#include "Engine/Core/IModule.h"
#include "Engine/IoFile/AsyncMultiStreamer.h"
#include "Engine/IoFile/BufferedStream.h"
#include "Engine/IoFile/FileChangeManager.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/FlatArchive.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Engine/IoFile/ZipArchive.h"

namespace tovi::kov2 {

namespace {

// The file layer's classes; its singletons are declared by the Io module.
class IoFileModule : public Module {
public:
    IoFileModule() : Module("IoFile") {}

    // Entries are appended, so classes already in the vector stay. Each row must take id, name and
    // factory from the same class, or a lookup by id would yield a different type.
    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(FileManager::c_classId, FileManager::c_className, &createClassInstance<FileManager>);
        classes.emplace_back(FileChangeManager::c_classId, FileChangeManager::c_className,
                             &createClassInstance<FileChangeManager>);
        classes.emplace_back(Win32FileSystem::c_classId, Win32FileSystem::c_className,
                             &createClassInstance<Win32FileSystem>);
        classes.emplace_back(ZipArchiveHandler::c_classId, ZipArchiveHandler::c_className,
                             &createClassInstance<ZipArchiveHandler>);
        classes.emplace_back(FlatArchiveHandler::c_classId, FlatArchiveHandler::c_className,
                             &createClassInstance<FlatArchiveHandler>);
        classes.emplace_back(MemStream::c_classId, MemStream::c_className, &createClassInstance<MemStream>);
        // Win32FileSystem::open asks the class manager for this id and returns the bare stream
        // when it gets no instance.
        classes.emplace_back(BufferedStream::c_classId, BufferedStream::c_className,
                             &createClassInstance<BufferedStream>);
        classes.emplace_back(AsyncMultiStreamer::c_classId, AsyncMultiStreamer::c_className,
                             &createClassInstance<AsyncMultiStreamer>);
    }
};

} // namespace

// Makes a new module on each call; no pointer to it is kept here.
IModule* createModule_Engine_IoFile() { return new IoFileModule(); }

} // namespace tovi::kov2
