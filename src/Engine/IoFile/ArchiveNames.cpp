/*
 * Brings archive names into one form and judges whether they are plain relative paths. Normalizing
 * edits a name in place and never rejects it, while the check only reads the name and gives a
 * reason. The check accepts either separator, so it also works on names that were not normalized.
 * Directory extraction knows only '/', so names with '\' need normalizing first.
 */
#include "Engine/IoFile/ArchiveNames.h"

#include <algorithm>

#include "Engine/Core/StringUtil.h"

namespace tovi::kov2::io {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

} // namespace

void normalizeArchiveName(std::string& name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    // Runs second because it looks for '/' alone; a '\\' pair left in place would not be
    // collapsed.
    collapseSlashes(name);
}

void collapseSlashes(std::string& name)
{
    // Each pass folds one "x/../" and starts over, since a fold can expose new work.
    // "a//b/../../c" becomes "a/b/../../c", then "a/../c", then "/c", and the next pass strips the
    // leading '/' to give "c". A pass that doesn't return shortens the name, so the loop ends.
    for (;;) {
        size_t doubled;
        while ((doubled = name.find("//")) != std::string::npos)
            name.erase(doubled, 1);
        if (!name.empty() && name[0] == '/')
            name.erase(0, 1);
        size_t up = name.find("/../");
        if (up == std::string::npos)
            return;
        // With no '/' before the folded component, the erase starts at 0: "a/../b" has up 1 and
        // loses 4 characters.
        size_t start = up == 0 ? std::string::npos : name.rfind('/', up - 1);
        start = start == std::string::npos ? 0 : start;
        // 'a/b/../c' keeps the '/' before "c": erase "/b/.." from the last '/'.
        name.erase(start, up + 3 - start);
    }
}

bool isSafeArchiveName(const std::string& name, std::string& reason)
{
    if (name.empty()) {
        reason = "empty name";
        return false;
    }
    if (isSeparator(name[0])) {
        reason = "absolute path";
        return false;
    }
    size_t begin = 0;
    bool first = true;
    for (;;) {
        size_t end = begin;
        while (end < name.size() && !isSeparator(name[end]))
            ++end;
        std::string part = name.substr(begin, end - begin);
        // Catches doubled separators and a trailing one: "a/" yields "a" and then an empty part.
        if (part.empty()) {
            reason = "empty path component";
            return false;
        }
        if (part == "." || part == "..") {
            reason = "relative path component \"" + part + "\"";
            return false;
        }
        // Read as unsigned, so bytes from 0x80 up are not taken for negative values below 0x20.
        for (unsigned char c : part) {
            if (c < 0x20 || c == 0x7f) {
                reason = "control character in name";
                return false;
            }
        }
        // A drive or a named root ("C:", "temp:") would leave the archive's tree.
        if (first && (part.back() == ':' || (part.size() >= 2 && part[1] == ':'))) {
            reason = "drive or root in name";
            return false;
        }
        first = false;
        if (end == name.size())
            return true;
        begin = end + 1;
    }
}

std::string archiveDirectoryOf(const std::string& name)
{
    // The slash stays in the result: "maps/a.txt" gives "maps/", ready to have a file name
    // appended.
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string lowerArchiveName(const std::string& name) { return toLowerCopy(name); }

bool ArchiveNameLess::operator()(const std::string& a, const std::string& b) const { return lessNoCase(a, b); }

} // namespace tovi::kov2::io
