/*
 * Opens a map file for the writers and turns a failed open into a warning, so a caller can simply
 * test the returned bool.
 */
#include "AIPathFinding/MapFile.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/IFileSystem.h"

namespace tovi::tw {

bool openMapForWriting(kov2::File& file, const std::string& path, const char* source, int line)
{
    if (file.open(path, kov2::OMCreate, kov2::OAWrite, kov2::OONoFollow))
        return true;
    kov2::DebugMessage(kov2::DTWarning, source, line)
        << "Couldn't write the map file " << path << " (a folder on its way is a link, or the file can't be made)";
    return false;
}

} // namespace tovi::tw
