/*
 * The shader file handler ("tovi.kov2.rend.ShaderHandler.Standard"), the
 * shader manager's handler of names without a prefix. A name's file part is
 * everything up to its last slash: asking for "Shaders/Vehicles/Glass"
 * parses "Shaders/Vehicles.rs" once, stores the shader of every block of it
 * under its full name and answers from that table. A file that was read
 * successfully is watched; when it changes, its blocks are built again and
 * replace the stored shaders. Backslashes count as slashes; names compare
 * without regard to case.
 */
#pragma once

#include <map>
#include <set>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Rend/IShader.h"
#include "Engine/RendShader/ShaderParser.h"

namespace tovi::kov2::rend {

class FileChangeForwarder;

class ShaderHandler : public RefCounted<IShaderHandler>, private IShaderParserTarget {
public:
    static constexpr uint32_t c_classId = c_classIdShaderHandler;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.ShaderHandler.Standard";

    ShaderHandler();

    IShader* load(const std::string& name) override;
    // Files reload when they change on disk.
    void reload(const std::string&) override {}
    void clear() override;
    std::string getPrefix() override { return std::string(); }

    // Parses the file (".rs" appended when missing). Without reload a file
    // already read gives false; with reload only a file already read is parsed.
    bool loadFile(const std::string& path, bool reload);
    // Stores the shader under its full name, taking over the reference given.
    void addShader(const std::string& fullName, IShader* shader) override;
    bool fileChanged(const std::string& fileName);

    size_t getShaderCount() const { return m_shaders.size(); }
    bool isFileLoaded(const std::string& fileName) const { return m_files.count(fileName) != 0; }

protected:
    ~ShaderHandler() override;

private:
    ISubShaderBuilder* getBuilder(const std::string& name) override;
    void unwatchAll();

    std::map<std::string, RefPtr<IShader>, StringLessNoCase> m_shaders;
    std::set<std::string, StringLessNoCase> m_files;
    FileChangeForwarder* m_listener;
};

} // namespace tovi::kov2::rend
