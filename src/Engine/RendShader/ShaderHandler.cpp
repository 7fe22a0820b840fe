/*
 * Turns shader names into shaders by parsing the file a name points to and keeping the results in
 * a table. load looks in the table, and on a miss has loadFile run a ShaderParser, which calls
 * back through getBuilder and addShader to fill it. Files that parsed are recorded and watched,
 * and a change comes back through fileChanged as a reload.
 */
#include "Engine/RendShader/ShaderHandler.h"

#include <cstdio>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/IFileChangeManager.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/FileChangeForwarder.h"
#include "Platform/Platform.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_shaderHandlerSource = "Engine\\RendShader\\ShaderHandler";

// Gives the one form in which a file is parsed, recorded and watched: "Shaders\Vehicles" becomes
// "Shaders/Vehicles.rs", while an ending such as ".RS" is kept. The length test keeps size() - 3
// from wrapping below zero.
std::string shaderFileName(const std::string& path)
{
    std::string name = path;
    if (name.size() < 3 || !equalsNoCase(std::string_view(name).substr(name.size() - 3), ".rs"))
        name += ".rs";
    return replaceSeparatorsCopy(name, '/');
}

} // namespace

ShaderHandler::ShaderHandler()
    : m_listener(new FileChangeForwarder([this](const std::string& fileName) { fileChanged(fileName); }))
{
}

ShaderHandler::~ShaderHandler()
{
    // The listener is still needed to take the files off the watch. Its callback holds a bare this
    // pointer, so it is detached before the handler goes.
    unwatchAll();
    m_listener->detach();
    m_listener->release();
}

// The file change manager would otherwise keep calling for files this
// handler has forgotten.
void ShaderHandler::unwatchAll()
{
    if (io::fileChangeManager != nullptr)
        for (const std::string& file : m_files)
            io::fileChangeManager->removeListener(m_listener, file);
    m_files.clear();
}

void ShaderHandler::clear()
{
    unwatchAll();
    std::map<std::string, RefPtr<IShader>, StringLessNoCase>().swap(m_shaders);
}

IShader* ShaderHandler::load(const std::string& name)
{
    const std::string key = replaceSeparatorsCopy(name, '/');
    auto found = m_shaders.find(key);
    if (found == m_shaders.end()) {
        const size_t slash = key.rfind('/');
        // A file already read gives false here, so a block name it lacks costs no second parse. A
        // file that failed was not recorded and is tried again at the next request.
        if (slash == std::string::npos || !loadFile(key.substr(0, slash), false))
            return nullptr;
        found = m_shaders.find(key);
        if (found == m_shaders.end())
            return nullptr;
    }
    found->second->addRef();
    return found->second.get();
}

bool ShaderHandler::loadFile(const std::string& path, bool reload)
{
    const std::string fileName = shaderFileName(path);
    const bool loaded = m_files.count(fileName) != 0;
    if (!reload && loaded)
        return false;
    if (reload && !loaded) {
        DebugMessage(DTDebug, c_shaderHandlerSource, __LINE__)
            << "Can't reload shader file \"" << path << "\" since it isn't loaded";
        return false;
    }
    try {
        ShaderParser parser(*this);
        if (!parser.parse(fileName))
            return false;
    } catch (const ParserException& error) {
        std::string fullPath = fileName;
        if (io::fileManager != nullptr)
            io::fileManager->getFullPath(fullPath);
        char line[1024];
        std::snprintf(line, sizeof line, "%s(%d): Shader Error: %s\n", fullPath.c_str(), error.getLine(),
                      error.getMessage().c_str());
        platform::debuggerOutput(line);
        DebugMessage(DTWarning, c_shaderHandlerSource, __LINE__)
            << "Error parsing shader file \"" << path << "\" on line " << error.getLine() << " (\""
            << error.getContext() << "\"). Message: " << error.getMessage();
        return false;
    }
    // A reload skips this, as the file is in the set and has its listener already.
    if (!reload) {
        m_files.insert(fileName);
        if (io::fileChangeManager != nullptr)
            io::fileChangeManager->addListener(m_listener, fileName, 0);
    }
    return true;
}

// An entry of the same name is replaced. A reload removes nothing, so a block taken out of the
// file keeps its stored shader until clear.
void ShaderHandler::addShader(const std::string& fullName, IShader* shader)
{
    m_shaders[fullName] = RefPtr<IShader>(shader);
}

bool ShaderHandler::fileChanged(const std::string& fileName)
{
    DebugMessage(DTDebug, c_shaderHandlerSource, __LINE__) << "Shader file changed: \"" << fileName << "\"";
    return loadFile(fileName, true);
}

ISubShaderBuilder* ShaderHandler::getBuilder(const std::string& name)
{
    return shaderManager != nullptr ? shaderManager->getBuilder(name) : nullptr;
}

} // namespace tovi::kov2::rend
