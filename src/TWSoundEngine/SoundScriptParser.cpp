/*
 * Reads a sound script line by line and fills a container with the patches it describes. Open
 * files form a stack: an include pushes a file, reading goes on at its top, and a finished include
 * is popped so that the file below continues after its include line. Each line first passes the
 * directives, in the order skipping, template level, map blocks, map expressions, includes and
 * newPatch; what is left goes to SoundScriptCommand with the current patch. A report gate limits
 * the messages and ends a parse that produces too many. Run-time folders and the template level
 * are globals shared by all parses.
 */
#include "TWSoundEngine/SoundScriptParser.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/DebugMessageFilter.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/IFileManager.h"
#include "TWSoundEngine/SoundPatchTemplate.h"
#include "TWSoundEngine/SoundScriptCommand.h"

namespace tovi::tw::sound {

using namespace kov2;

namespace {

const char* const c_parserSource = "TWSoundEngine\\SoundScriptParser";
constexpr size_t c_readBlock = 4096;

// Keys carry the leading "@", as they are the very tokens searched for in sample names.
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

    // Refills the buffer once it is used up, so a false result promises at least one byte at
    // position. Both readLine and isEndOfScript rely on this to step from block to block.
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
        // Only a read of zero bytes marks the end, so a short read in the middle of a file is
        // harmless. After that the stream is not read again.
        drained = length == 0;
    }
};

// The name with both separators as '/', in lower case: the file system
// resolves names without regard to case, so two spellings are one file.
std::string scriptFileKey(const std::string& name)
{
    // "Sound\\Rifle.SSC" written with one backslash and "sound/rifle.ssc" both become
    // "sound/rifle.ssc".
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

// The messages a parse makes on its thread: each place in the code reports
// once per script line, and no more than c_maxReports pass in all; the
// parse gives up once they have.
class ReportGate final : public DebugMessageFilter {
public:
    bool pass(int, const char* sourcePath, int line) override
    {
        if (m_reports >= SoundScriptParser::c_maxReports)
            return false;
        // The path is compared by its text and kept as a copy, so the caller's string need not
        // outlive the call. A suppressed repeat does not count towards the total.
        for (const auto& [path, at] : m_lineReports)
            if (at == line && path == sourcePath)
                return false;
        m_lineReports.emplace_back(sourcePath, line);
        ++m_reports;
        return true;
    }
    // Forgets the places reported for the last line but keeps the total, which runs over the whole
    // parse.
    void nextLine() { m_lineReports.clear(); }
    bool full() const { return m_reports >= SoundScriptParser::c_maxReports; }

private:
    std::vector<std::pair<std::string, int>> m_lineReports;
    size_t m_reports = 0;
};

// Holds the state of one parse. Skipping, an open map block, the map values and the current patch
// belong to the parse and not to a file, so they carry over when an include begins or ends; the
// template level belongs to each file. openScriptFile must have succeeded before lines are read,
// because reading works on the last open file.
class ScriptParser {
public:
    explicit ScriptParser(ISoundPatchSource* container) : m_container(container) {}

    bool openScriptFile(const std::string& name);
    void closeScriptFile() { m_files.pop_back(); }
    bool isEndOfScript();
    void readLine(std::string& line);
    void parseLine(std::string& line);
    bool hasFiles() const { return !m_files.empty(); }
    ReportGate& reports() { return m_reports; }

private:
    // True when the line is consumed; else word and rest are its keyword
    // and argument.
    bool handleDirective(std::string& line, std::string& word, std::string& rest);
    bool handleCommentOrSkip(const std::string& line);
    bool handleTemplateLevel(const std::string& word, const std::string& rest);
    bool handleMapBlock(const std::string& word, const std::string& rest);
    // False when an expression failed: the line is then dropped.
    bool expandMapExpression(std::string& line);
    bool handleInclude(const std::string& word, const std::string& rest);
    bool isNewPatch(const std::string& word);

    // Held by pointer, so growing the stack does not copy the read buffers or move an open file.
    std::vector<std::unique_ptr<ScriptFile>> m_files;
    std::map<std::string, std::map<std::string, std::string>> m_preprocessorMap;
    // -1 outside a map block; inside one, the number the next new word receives.
    int m_mapCounter = -1;
    // Points into m_preprocessorMap, whose entries stay in place as others are added. Null outside
    // a block and in a repeated block, whose words are read and dropped.
    std::map<std::string, std::string>* m_currentMapType = nullptr;
    bool m_skip = false;
    // Not owned: the container owns the patch. Null until the first newPatch line, which is how
    // the interpreter can report a property without a patch.
    ISoundPatchTemplate* m_currentPatch = nullptr;
    ISoundPatchSource* m_container;
    size_t m_includes = 0;
    std::string m_keyword, m_rest; // kept for their storage
    ReportGate m_reports;
};

// A file is pushed only after its stream has opened, so a failure leaves the stack as it was.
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
        // The first file stays on the stack even when it is finished, so back() remains valid for
        // the caller.
        if (m_files.size() < 2)
            return true;
        closeScriptFile();
    }
    return false;
}

void ScriptParser::readLine(std::string& line)
{
    // Reports made while reading a line and while running it share one list, which starts empty
    // here.
    m_reports.nextLine();
    line.clear();
    ScriptFile& file = *m_files.back();
    bool cut = false;
    // A line may run over several blocks: without a '\n' in the buffer the whole remainder is
    // taken and atEnd loads the next block. The end of the file also ends the last line.
    while (!file.atEnd()) {
        const char* begin = file.buffer + file.position;
        const char* end = file.buffer + file.length;
        const char* feed = std::find(begin, end, '\n');
        // Copies the pieces between '\r' bytes, so these vanish wherever they stand and exact
        // comparisons such as "endSkip" work with either kind of line ending.
        for (const char* c = begin; c != feed;) {
            const char* stop = std::find(c, feed, '\r');
            // Cannot wrap below zero, as no more than room is ever appended. With 10 bytes of room
            // and a run of 14, 10 are kept and the line is marked as cut; the loop still runs on
            // to the '\n', so the next line starts in the right place.
            const size_t room = SoundScriptParser::c_maxLineLength - line.size();
            const size_t run = size_t(stop - c);
            line.append(c, std::min(run, room));
            cut = cut || run > room;
            c = stop == feed ? feed : stop + 1;
        }
        file.position = size_t(feed - file.buffer);
        if (feed != end) {
            // Steps over the '\n' itself; otherwise the next call would find it at once and return
            // an empty line.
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
    // The end is tested before the start, so a comment opened and closed on one line is dropped
    // without switching skipping on. Any other text on a line with a comment mark is dropped with
    // it, and "endSkip" must be the whole line.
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
    // Handled before the comparison, so a file whose lines are being dropped can still change its
    // level. Without a word after it the level becomes empty, and the lines that follow apply to
    // all levels.
    if (word == "#templateLevel") {
        std::string next;
        splitWord(rest, level, next);
        return true;
    }
    // True drops the line: the file has a level and it differs from the one set for the program.
    // Case counts.
    return !level.empty() && level != g_templateLevel;
}

bool ScriptParser::handleMapBlock(const std::string& word, const std::string& rest)
{
    // Ends the processing of blank lines, inside and outside a block.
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
        // Words are numbered from 0 in order. A repeated word keeps its first number but still
        // uses one up: A, A, B gives A 0 and B 2.
        m_currentMapType->try_emplace(word, std::to_string(m_mapCounter));
        ++m_mapCounter;
    }
    return true;
}

bool ScriptParser::expandMapExpression(std::string& line)
{
    // Each round replaces one expression by digits, which cannot form a new "#map", so searching
    // again from the start comes to an end.
    for (size_t at = line.find("#map"); at != std::string::npos; at = line.find("#map")) {
        const std::string after = line.substr(at + 4);
        std::string word, rest;
        splitWord(after, word, rest);
        // An empty word fails this test as well, so word.size() - 1 below does not wrap.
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
        // For "<Type::B>" the colons are at 5 and '>' at 8, so the type is the 4 characters from
        // 1, "Type", and the parameter the 1 character from 7, "B". If B has the number 1,
        // "randomPlay #map<Type::B>" becomes "randomPlay 1".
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
    // Names are relative to the folder of the file that holds the line, not to that of the first
    // script.
    const std::string path = m_files.back()->folder + "/" + name;
    // Scripts come with mods and downloads: an include stays below the game
    // folder, as every file name from a console line does.
    if (!isConsoleSafePath(path)) {
        DebugMessage(DTAssert, c_parserSource, __LINE__, "isConsoleSafePath(file)")
            << "#include of a file outside the game folder refused: " << path;
        return true;
    }
    const std::string key = scriptFileKey(path);
    // A file that includes itself, directly or through others, would be
    // read without end.
    for (const auto& file : m_files) {
        // Only files still open are compared, so the same file can be included again once it has
        // been read to its end.
        if (file->key == key) {
            DebugMessage(DTAssert, c_parserSource, __LINE__, "!isOpen(file)")
                << "#include of a file that is already open: " << path;
            return true;
        }
    }
    // The count includes the first script.
    if (m_files.size() >= SoundScriptParser::c_maxOpenFiles) {
        DebugMessage(DTAssert, c_parserSource, __LINE__, "depth < c_maxOpenFiles")
            << "#include nested deeper than " << SoundScriptParser::c_maxOpenFiles << " files: " << path;
        return true;
    }
    if (m_includes >= SoundScriptParser::c_maxIncludes) {
        DebugMessage(DTAssert, c_parserSource, __LINE__, "includes < c_maxIncludes")
            << "#include of more than " << SoundScriptParser::c_maxIncludes << " files in one script: " << path;
        return true;
    }
    // A file that does not open leaves the line to the interpreter, which
    // knows no "#include" and ignores it.
    if (!openScriptFile(path))
        return false;
    // Only includes that opened count towards the limit. Reading continues in the new file with
    // the next readLine, as it is now the last on the stack.
    ++m_includes;
    return true;
}

bool ScriptParser::isNewPatch(const std::string& word)
{
    if (word != "newPatch")
        return false;
    auto patch = std::make_unique<SoundPatchTemplate>();
    // Kept before ownership passes to the container, so the property lines that follow can reach
    // the patch.
    m_currentPatch = patch.get();
    m_container->addPatch(patch.release());
    return true;
}

bool ScriptParser::handleDirective(std::string& line, std::string& word, std::string& rest)
{
    // Must come first, so that skipped text cannot open a map block, an include or a patch.
    if (handleCommentOrSkip(line))
        return true;
    splitWord(line, word, rest);
    if (handleTemplateLevel(word, rest) || handleMapBlock(word, rest))
        return true;
    // An expanded line runs as a keyword line, whatever its first word.
    if (line.find("#map") != std::string::npos) {
        if (!expandMapExpression(line))
            return true;
        // The keyword and argument were split before the expansion, so they have to be split
        // again. Returning here means an expanded "#include" opens no file and an expanded
        // "newPatch" makes no patch.
        splitWord(line, word, rest);
        return false;
    }
    return handleInclude(word, rest) || isNewPatch(word);
}

void ScriptParser::parseLine(std::string& line)
{
    if (!handleDirective(line, m_keyword, m_rest))
        SoundScriptCommand::execute(m_rest, m_currentPatch, m_keyword);
}

} // namespace

bool SoundScriptParser::parseSoundScript(const std::string& fileName, ISoundPatchSource* container)
{
    if (container == nullptr)
        return false;
    // Cleared before the file is opened, so a script that cannot be opened leaves an empty
    // container and not the previous patches.
    container->clear();
    ScriptParser parser(container);
    if (!parser.openScriptFile(fileName))
        return false;
    bool gaveUp = false;
    {
        struct FilterScope {
            // Restores the earlier filter on each way out of the block, exceptions included. The
            // parser is declared outside the block, so its gate outlives its use as the filter.
            DebugMessageFilter* previous;
            ~FilterScope() { setThreadDebugFilter(previous); }
        } scope{setThreadDebugFilter(&parser.reports())};
        std::string line;
        while (!parser.isEndOfScript()) {
            // Tested only while lines remain, so a script that uses up its reports on the last
            // line does not count as given up.
            if (parser.reports().full()) {
                gaveUp = true;
                break;
            }
            parser.readLine(line);
            parser.parseLine(line);
        }
    }
    // Sent after the block has closed: the full gate would have refused this message. The result
    // is still true, and the patches read so far stay in the container.
    if (gaveUp)
        DebugMessage(DTWarning, c_parserSource, __LINE__)
            << "too many errors in " << fileName << ": the rest of it is not read";
    return true;
}

void SoundScriptParser::addRunTimeDirectory(const std::string& id, const std::string& directory)
{
    DebugMessage(DTDebug, c_parserSource, __LINE__) << "addRunTimeDirectory - id: " << id << " directory: " << directory;
    // A second call with the same id replaces the folder. Names are expanded when their load line
    // runs, so folders must be registered before parsing; with id "snd" and directory "sound",
    // "@snd/a.wav" becomes "sound/a.wav".
    g_runTimeDirectories["@" + id] = directory;
}

const std::map<std::string, std::string>& SoundScriptParser::getRunTimeDirectories() { return g_runTimeDirectories; }

// Compared with each file's level as its lines are read, so a change affects later parsing and not
// the patches already built.
void SoundScriptParser::setTemplateLevel(const std::string& level) { g_templateLevel = level; }

const std::string& SoundScriptParser::getTemplateLevel() { return g_templateLevel; }

kov2::world::SoundScript* loadSoundScriptContainer(const std::string& path)
{
    // The name comes from a console line ("ObjectTemplate.loadSoundScript").
    if (!isConsoleSafePath(path)) {
        refuseConsolePath("ObjectTemplate.loadSoundScript", path, c_parserSource, __LINE__);
        return nullptr;
    }
    auto container = std::make_unique<SoundPatchContainer>();
    if (!SoundScriptParser::parseSoundScript(path, container.get()))
        return nullptr;
    // Ownership passes to the caller. On the failure path above, the container is destroyed and
    // the caller gets null.
    return container.release();
}

void installSoundScriptLoader() { kov2::world::setSoundScriptLoader(&loadSoundScriptContainer); }

void removeSoundScriptLoader() { kov2::world::setSoundScriptLoader(nullptr); }

} // namespace tovi::tw::sound
