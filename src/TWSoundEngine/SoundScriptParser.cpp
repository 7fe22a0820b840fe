#include "TWSoundEngine/SoundScriptParser.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/IFileManager.h"
#include "TWSoundEngine/SoundPatchTemplate.h"
#include "TWSoundEngine/SoundScriptCommand.h"

namespace tovi::tw::sound {

using namespace kov2;

namespace {

const char* const c_parserSource = "TWSoundEngine\\SoundScriptParser";
constexpr size_t c_readBlock = 4096;

std::map<std::string, std::string> g_runTimeDirectories;
std::string g_templateLevel;

// One open script: its stream, read in blocks, its folder and its level.
struct ScriptFile {
    RefPtr<INonlinearStream> stream;
    std::string folder;
    std::string level;
    std::string key; // the name as includes are compared
    char buffer[c_readBlock];
    size_t position = 0;
    size_t length = 0;
    bool drained = false;

    bool atEnd()
    {
        if (position < length)
            return false;
        fill();
        return position >= length;
    }
    void fill()
    {
        if (drained)
            return;
        position = 0;
        length = stream->read(buffer, c_readBlock);
        drained = length == 0;
    }
};

// The name with both separators as '/', in lower case: the file system
// resolves names without regard to case, so two spellings are one file.
std::string scriptFileKey(const std::string& name)
{
    std::string key = name;
    for (char& c : key)
        c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

std::string scriptFolderOf(const std::string& name)
{
    std::string folder = name;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    size_t cut = folder.rfind('/');
    return cut == std::string::npos ? folder : folder.substr(0, cut);
}

class ScriptParser {
public:
    explicit ScriptParser(ISoundPatchSource* container) : m_container(container) {}

    bool openScriptFile(const std::string& name);
    void closeScriptFile() { m_files.pop_back(); }
    bool isEndOfScript();
    void readLine(std::string& line);
    void parseLine(std::string& line);
    bool hasFiles() const { return !m_files.empty(); }

private:
    bool handleDirective(std::string& line);
    bool handleCommentOrSkip(const std::string& line);
    bool handleTemplateLevel(const std::string& word, const std::string& rest);
    bool handleMapBlock(const std::string& word, const std::string& rest);
    // False when an expression failed: the line is then dropped.
    bool expandMapExpression(std::string& line);
    bool handleInclude(const std::string& word, const std::string& rest);
    bool isNewPatch(const std::string& word);

    std::vector<std::unique_ptr<ScriptFile>> m_files;
    std::map<std::string, std::map<std::string, std::string>> m_preprocessorMap;
    int m_mapCounter = -1;
    std::map<std::string, std::string>* m_currentMapType = nullptr;
    bool m_skip = false;
    ISoundPatchTemplate* m_currentPatch = nullptr;
    ISoundPatchSource* m_container;
};

bool ScriptParser::openScriptFile(const std::string& name)
{
    if (io::fileManager == nullptr)
        return false;
    INonlinearStream* stream = io::fileManager->open(name, OMOpenExisting, OARead, 0);
    if (stream == nullptr)
        return false;
    auto file = std::make_unique<ScriptFile>();
    file->stream.reset(stream);
    file->folder = scriptFolderOf(name);
    file->key = scriptFileKey(name);
    m_files.push_back(std::move(file));
    return true;
}

bool ScriptParser::isEndOfScript()
{
    while (m_files.back()->atEnd()) {
        if (m_files.size() < 2)
            return true;
        closeScriptFile();
    }
    return false;
}

void ScriptParser::readLine(std::string& line)
{
    line.clear();
    ScriptFile& file = *m_files.back();
    bool cut = false;
    while (!file.atEnd()) {
        const char* begin = file.buffer + file.position;
        const char* end = file.buffer + file.length;
        const char* feed = std::find(begin, end, '\n');
        for (const char* c = begin; c != feed; ++c) {
            if (*c == '\r')
                continue;
            if (line.size() < SoundScriptParser::c_maxLineLength)
                line.push_back(*c);
            else
                cut = true;
        }
        file.position = size_t(feed - file.buffer);
        if (feed != end) {
            ++file.position;
            break;
        }
    }
    if (cut)
        DebugMessage(DTAssert, c_parserSource, __LINE__, "line.size() <= c_maxLineLength")
            << "Line longer than " << SoundScriptParser::c_maxLineLength << " bytes in " << file.key
            << ": the rest of the line is dropped.";
}

bool ScriptParser::handleCommentOrSkip(const std::string& line)
{
    if (line == "endSkip" || line.find("*/") != std::string::npos) {
        m_skip = false;
        return true;
    }
    if (m_skip)
        return true;
    if (line == "beginSkip" || line.find("/*") != std::string::npos) {
        m_skip = true;
        return true;
    }
    return false;
}

bool ScriptParser::handleTemplateLevel(const std::string& word, const std::string& rest)
{
    std::string& level = m_files.back()->level;
    if (word == "#templateLevel") {
        std::string next;
        splitWord(rest, level, next);
        return true;
    }
    return !level.empty() && level != g_templateLevel;
}

bool ScriptParser::handleMapBlock(const std::string& word, const std::string& rest)
{
    if (word.empty())
        return true;
    if (m_mapCounter < 0) {
        if (word != "#beginMap")
            return false;
        std::string type, next;
        splitWord(rest, type, next);
        auto [entry, inserted] = m_preprocessorMap.try_emplace(type);
        // A second block for a type leaves the first block's values in force.
        m_currentMapType = inserted ? &entry->second : nullptr;
        m_mapCounter = 0;
        return true;
    }
    if (word == "#endMap") {
        m_mapCounter = -1;
        m_currentMapType = nullptr;
        return true;
    }
    if (m_currentMapType != nullptr) {
        m_currentMapType->try_emplace(word, std::to_string(m_mapCounter));
        ++m_mapCounter;
    }
    return true;
}

bool ScriptParser::expandMapExpression(std::string& line)
{
    for (size_t at = line.find("#map"); at != std::string::npos; at = line.find("#map")) {
        const std::string after = line.substr(at + 4);
        std::string word, rest;
        splitWord(after, word, rest);
        const size_t leftPos = word.find('<');
        if (leftPos != 0) {
            DebugMessage(DTAssert, c_parserSource, __LINE__, "leftPos == 0")
                << "#map keyword must be directly followed by a '<' character.";
            return false;
        }
        const size_t rightPos = word.rfind('>');
        if (rightPos != word.size() - 1) {
            DebugMessage(DTAssert, c_parserSource, __LINE__, "rightPos == (word.size() - 1)")
                << "#map expression must end with a '>' character.";
            return false;
        }
        const size_t colonPos = word.find("::");
        if (colonPos == std::string::npos || colonPos > rightPos) {
            DebugMessage(DTAssert, c_parserSource, __LINE__, "colonPos != std::string::npos")
                << "#map expression without separating '::' characters.";
            return false;
        }
        const std::string type = word.substr(1, colonPos - 1);
        const std::string param = colonPos + 2 <= rightPos ? word.substr(colonPos + 2, rightPos - colonPos - 2) : "";
        auto mapTypeIter = m_preprocessorMap.find(type);
        if (mapTypeIter == m_preprocessorMap.end()) {
            DebugMessage(DTAssert, c_parserSource, __LINE__, "mapTypeIter != m_preprocessorMap.end()")
                << "Map expression: " << word << "\n Unknown type: " << type;
            return false;
        }
        auto mapTypeParamIter = mapTypeIter->second.find(param);
        if (mapTypeParamIter == mapTypeIter->second.end()) {
            DebugMessage(DTAssert, c_parserSource, __LINE__, "mapTypeParamIter != mapTypeIter->second.end()")
                << "Map expression: " << word << "\n Unknown '" << type << "' type parameter: " << param;
            return false;
        }
        line = line.substr(0, at) + mapTypeParamIter->second + rest;
    }
    return true;
}

bool ScriptParser::handleInclude(const std::string& word, const std::string& rest)
{
    if (word != "#include")
        return false;
    std::string name, next;
    splitWord(rest, name, next);
    const std::string path = m_files.back()->folder + "/" + name;
    const std::string key = scriptFileKey(path);
    // A file that includes itself, directly or through others, would be
    // read without end.
    for (const auto& file : m_files) {
        if (file->key == key) {
            DebugMessage(DTAssert, c_parserSource, __LINE__, "!isOpen(file)")
                << "#include of a file that is already open: " << path;
            return true;
        }
    }
    if (m_files.size() >= SoundScriptParser::c_maxOpenFiles) {
        DebugMessage(DTAssert, c_parserSource, __LINE__, "depth < c_maxOpenFiles")
            << "#include nested deeper than " << SoundScriptParser::c_maxOpenFiles << " files: " << path;
        return true;
    }
    // A file that does not open leaves the line to the interpreter, which
    // knows no "#include" and ignores it.
    return openScriptFile(path);
}

bool ScriptParser::isNewPatch(const std::string& word)
{
    if (word != "newPatch")
        return false;
    auto patch = std::make_unique<SoundPatchTemplate>();
    m_currentPatch = patch.get();
    m_container->addPatch(patch.release());
    return true;
}

bool ScriptParser::handleDirective(std::string& line)
{
    if (handleCommentOrSkip(line))
        return true;
    std::string word, rest;
    splitWord(line, word, rest);
    if (handleTemplateLevel(word, rest) || handleMapBlock(word, rest))
        return true;
    // An expanded line runs as a keyword line, whatever its first word.
    if (line.find("#map") != std::string::npos)
        return !expandMapExpression(line);
    return handleInclude(word, rest) || isNewPatch(word);
}

void ScriptParser::parseLine(std::string& line)
{
    if (handleDirective(line))
        return;
    std::string keyword, rest;
    splitWord(line, keyword, rest);
    SoundScriptCommand::execute(rest, m_currentPatch, keyword);
}

} // namespace

bool SoundScriptParser::parseSoundScript(const std::string& fileName, ISoundPatchSource* container)
{
    if (container == nullptr)
        return false;
    container->clear();
    ScriptParser parser(container);
    if (!parser.openScriptFile(fileName))
        return false;
    std::string line;
    while (!parser.isEndOfScript()) {
        parser.readLine(line);
        parser.parseLine(line);
    }
    return true;
}

void SoundScriptParser::addRunTimeDirectory(const std::string& id, const std::string& directory)
{
    DebugMessage(DTDebug, c_parserSource, __LINE__) << "addRunTimeDirectory - id: " << id << " directory: " << directory;
    g_runTimeDirectories["@" + id] = directory;
}

const std::map<std::string, std::string>& SoundScriptParser::getRunTimeDirectories() { return g_runTimeDirectories; }

void SoundScriptParser::setTemplateLevel(const std::string& level) { g_templateLevel = level; }

const std::string& SoundScriptParser::getTemplateLevel() { return g_templateLevel; }

kov2::world::SoundScript* loadSoundScriptContainer(const std::string& path)
{
    auto container = std::make_unique<SoundPatchContainer>();
    if (!SoundScriptParser::parseSoundScript(path, container.get()))
        return nullptr;
    return container.release();
}

void installSoundScriptLoader() { kov2::world::setSoundScriptLoader(&loadSoundScriptContainer); }

void removeSoundScriptLoader() { kov2::world::setSoundScriptLoader(nullptr); }

} // namespace tovi::tw::sound
