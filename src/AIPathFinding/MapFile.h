/*
 * Opening the files the path finder writes (cell, strategic and 8-bit maps,
 * object pictures, AI meshes). Their names come with the level, so a link
 * planted in the level's folder or at a map's name must not send the bytes
 * elsewhere: the file is made under a temporary name and renamed into place,
 * and a folder on its way that is a link refuses the write.
 *
 *     kov2::File file;
 *     if (!openMapForWriting(file, directory + fileName, c_source, __LINE__))
 *         return false;
 */
#pragma once

#include <string>

#include "Engine/Io/FileUtil.h"

namespace tovi::tw {

// Opens the path for writing (made or emptied); false, with a warning from
// the caller's source and line, when it can't be made safely.
bool openMapForWriting(kov2::File& file, const std::string& path, const char* source, int line);

} // namespace tovi::tw
