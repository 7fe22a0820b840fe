/*
 * The case-folded listings of directories, for the case-insensitive path
 * resolver. A name that does not exist as written is looked up in its
 * directory's listing ignoring letter case; reading the directory for every
 * such miss would make each miss cost a scan of the whole folder, so the
 * listings are kept and a miss costs a hash lookup.
 *
 * A kept listing is dropped when an inotify watch reports a change of the
 * directory's entries, or when the path names another directory than the one
 * listed (device and inode differ). Without a watch (inotify unavailable or
 * out of watches) the directory is read every time, as before.
 */
#pragma once

#include <string>

namespace tovi::platform {

// The entry of the directory ("" is the working folder) that equals name
// ignoring ASCII letter case; the smallest such name when several do, so the
// choice does not depend on directory order. False when there is none.
bool findNameNoCase(const std::string& directory, const std::string& name, std::string& found);

} // namespace tovi::platform
