/*
 * Files the engine names itself (logs, the process-id file, settings,
 * profiles, reports, restored folders), written so that a symbolic link
 * planted in the game folder cannot send them elsewhere.
 *
 * A name is taken below a base folder. The base is used as it is (a link in
 * it or above it is the operator's choice); an empty base is the working
 * folder. Every folder of the name below the base must be a real folder: a
 * link there fails the call, and nothing is created below it. The name is
 * relative and has no ".." parts. A file is made under a temporary name
 * beside it, created exclusively without following links, given its mode on
 * the open descriptor (the umask does not narrow it, no path is followed to
 * change it) and renamed over the name: a link at the name is replaced,
 * never followed, and a reader sees the old content or the new.
 *
 *     writeFileBelow("", "Settings/ServerSettings.con", text, 0600);
 *     FileHandle log = createFileBelow(gameFolder, "Logs/Debug_host.log", 0644);
 *
 * Names are host paths ('/' separated, resolved already). Each call answers
 * false (or c_invalidFile) on any failure, with lastError set.
 */
#pragma once

#include <cstddef>
#include <string>

#include "Platform/PlatformFile.h"

namespace tovi::platform {

// Replaces the file's content whole.
bool writeFileBelow(const std::string& base, const std::string& name, const std::string& content, unsigned mode);
// The same, but a regular file at the name that holds something keeps its
// permission bits (the operator's choice) unless they hold one of resetBits;
// that one, a new one and an empty one (what a probe for a writable folder
// leaves) get mode.
bool rewriteFileBelow(const std::string& base, const std::string& name, const std::string& content, unsigned mode,
                      unsigned resetBits);
// A new file with the bytes, made under a temporary name and linked in
// place only when nothing (no file, folder or link) holds the name: never
// overwrites. False when the name is taken or the write fails, with nothing
// left behind.
bool writeNewFileBelow(const std::string& base, const std::string& name, const void* data, size_t size,
                       unsigned mode);
// An empty file in the name's place, open for writing (and reading): for files
// written over time, such as logs. Close it with closeFile.
FileHandle createFileBelow(const std::string& base, const std::string& name, unsigned mode);
// An existing regular file, opened for reading and or writing at its start;
// a link at the name is refused.
FileHandle openFileBelow(const std::string& base, const std::string& name, bool read, bool write);
// An existing regular file opened for reading and writing, or a new one made
// with the mode (created exclusively, the mode set on the descriptor); a
// link at the name is refused, never followed.
FileHandle openOrCreateFileBelow(const std::string& base, const std::string& name, unsigned mode);
// Appends a line (its "\n" is added when missing) to the end of the file,
// made with the mode when missing; a link at the name is refused. The line
// stands alone (a last line without its end gets one first) and goes in
// whole or not at all: a write that fails part way is cut off again.
bool appendLineBelow(const std::string& base, const std::string& name, const std::string& line, unsigned mode);
// Makes the missing folders of the name (every part of it is a folder).
bool createFoldersBelow(const std::string& base, const std::string& name);
// Removes a file (a link itself, never what it points to).
bool deleteFileBelow(const std::string& base, const std::string& name);
// Removes a folder below the base with its regular files and, down to
// depth more levels, its sub-folders' files; links (at the folder, inside it
// or on the way) are never followed nor removed, so a folder holding one
// stays. Each step is reported to the callback (what, name, whether it
// worked). True when the folder is gone.
using RemoveStepReport = void (*)(void* context, const char* step, const std::string& name, bool done);
bool removeFolderBelow(const std::string& base, const std::string& name, int depth, RemoveStepReport report,
                       void* context);
// Sets the mode of an existing file; a link at the name is refused.
bool setFileModeBelow(const std::string& base, const std::string& name, unsigned mode);
// Adds the permission bits to an existing regular file's mode, the others
// kept; a link at the name is refused.
bool addFileModeBelow(const std::string& base, const std::string& name, unsigned bits);
// Whether every folder of the name below the base is a real folder (or
// missing); what the calls above refuse.
bool hasNoLinkedFolder(const std::string& base, const std::string& name);

// One path for the calls above: a relative path is checked folder by folder
// from the working folder; of an absolute one only the file itself.
void splitBelowBase(const std::string& path, std::string& base, std::string& name);

} // namespace tovi::platform
