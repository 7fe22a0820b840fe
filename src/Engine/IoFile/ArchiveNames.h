/*
 * Name rules shared by the archive formats. Archives come from downloads and
 * mods, so a name read from one is checked before it can reach a lookup, a
 * listing or an extraction: it must be a plain relative path.
 *
 *     std::string reason;
 *     if (!isSafeArchiveName(name, reason))
 *         ... drop the entry, report reason ...
 */
#pragma once

#include <string>

namespace tovi::kov2::io {

// '\' becomes '/', doubled '/' and a leading '/' go, "x/../" folds away.
// Letter case, "./" elements and a leading "../" stay as they are.
void normalizeArchiveName(std::string& name);
// The same without turning '\' into '/'.
void collapseSlashes(std::string& path);

// True for a relative path whose components ('/' or '\' separated) are all
// non-empty, not "." or "..", free of control bytes, and whose first
// component names no drive or root ("C:", "temp:"). Otherwise false with the
// reason in words.
bool isSafeArchiveName(const std::string& name, std::string& reason);

// The name up to and including its last '/', or empty.
std::string archiveDirectoryOf(const std::string& name);

// Lower-cases ASCII letters only, as every archive name comparison does.
std::string lowerArchiveName(const std::string& name);

// Ordering of archive names ignoring letter case.
struct ArchiveNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

} // namespace tovi::kov2::io
