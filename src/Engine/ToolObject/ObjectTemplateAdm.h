/*
 * The template and object administration: the one object through which the
 * editor tools create, select, save and load objects and templates, and
 * pack or unpack folders as archives. The program's archive tools call it
 * directly:
 *
 *     objectTemplateAdm().saveFolderToArchive("Objects", true, true);   // "Objects.rfa"
 *     objectTemplateAdm().restoreFolderFromArchive("Objects.rfa");
 *
 * Every file goes through io::fileManager. Only the archive operations are
 * here so far.
 */
#pragma once

#include <string>

namespace tovi::kov2 {

class ObjectTemplateAdm {
public:
    // Packs every file below the folder into folder + ".rfa" (LZO when
    // compress is set), descending into sub-folders when recursive is set;
    // the number of files stored. An empty folder makes no archive.
    int saveFolderToArchive(const std::string& folder, bool recursive, bool compress);
    // Writes every file of the archive as a loose file of the same path; the
    // number of files written. Entries whose names could leave the working
    // folder are refused with a Warning.
    int restoreFolderFromArchive(const std::string& archiveName);
};

// The program's one administration object.
ObjectTemplateAdm& objectTemplateAdm();

} // namespace tovi::kov2
