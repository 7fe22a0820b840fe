/*
 * The administration's file helpers: whole-text writes and reads through
 * the file manager, and the text forms of the script blocks.
 */
#pragma once

#include <cstddef>
#include <string>

namespace tovi::kov2 {

class INonlinearStream;

namespace adm {

constexpr const char* c_sourcePath = "Engine\\ToolObject\\ObjectTemplateAdm";

// One file opened for writing (create always, which makes the folders of
// its path; the working folder never changes: other threads open relative
// paths).
class OutFile {
public:
    explicit OutFile(const std::string& path);
    ~OutFile();
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    bool isOpen() const { return m_stream != nullptr; }
    bool write(const std::string& text);

private:
    INonlinearStream* m_stream = nullptr;
};

// Reads a whole file through the file manager; false when it cannot be opened.
bool readWholeFile(const std::string& path, std::string& text);
// Writes a whole file below the working folder without following links: a
// linked folder on the way, or a link at the file's name, sends nothing
// elsewhere; the missing folders are made. False when it cannot be written.
bool writeLooseFile(const std::string& name, const char* data, size_t size);

inline std::string treeHeader(const std::string& name) { return "\n\nrem *** " + name + " ***\n"; }
inline std::string remBlockHeader(const std::string& name) { return "rem\nrem *** " + name + " ***\nrem\n"; }
constexpr const char* c_separateFilesHeader = "rem\nrem *** Templates in separate files ***\nrem\n";

} // namespace adm

} // namespace tovi::kov2
