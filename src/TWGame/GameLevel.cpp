// Level loading: the fixed order in which a level's scripts run. Scripts
// create templates that later scripts and the precache steps refer to, and
// server and client compare the content checksum this order produces.
#include <array>
#include <set>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/System.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObject.h"
#include "Engine/World/ISpawnPoint.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/Game.h"
#include "TWGame/GameApplication.h"
#include "TWGame/GameEnums.h"
#include "TWGame/ObjectiveModeHook.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_gameLevelSource = "TWMainNewRend\\GameLevel";
constexpr int c_blankLinesAfterLoad = 30;
constexpr int c_precacheCopies = 3;

using ScriptArguments = std::array<std::string, 8>;

bool runScript(const std::string& fileName, const ScriptArguments& arguments = {})
{
    std::string result;
    return io::mainConsole->run(fileName, arguments, result);
}

// The disk lists sub-folders behind a backslash, archives behind a slash, and
// the folder is joined with a slash: an AI folder may sit between either.
bool isAiScriptPath(const std::string& path)
{
    return replaceSeparatorsCopy(path, '/').find("/ai/") != std::string::npos;
}

void clearConsoleText()
{
    int limit = io::mainConsole->getMaxHistorySize();
    io::mainConsole->setMaxHistorySize(0);
    io::mainConsole->setMaxHistorySize(limit);
    // They scroll the console's own display clear; a terminal keeps its lines.
    for (int i = 0; i < c_blankLinesAfterLoad; ++i)
        io::mainConsole->printOffListener(" ");
}

void setContentChecksumRecording(bool on)
{
    rend::textureContentCheck = on;
    io::mainConsole->setCrcEnabled(on);
}

void reportMissingInit(const std::string& initPath)
{
    DebugMessage(DTError, c_gameLevelSource, __LINE__)
        << "Level init.con file not found: " << initPath << "\n\nThis is usually caused by a missing map."
        << "\n\nPlease make sure the level exists and is spelled correctly in maplist.con."
        << "\nFor Linux servers also make sure all paths are lower-case.";
}

void runScoreSettings(int32_t gamePlayMode)
{
    bool ran = false;
    if (gamePlayMode == GPM_TDM)
        ran = runScript("Common/ScoreManagerSettingsTDM.con");
    else if (gamePlayMode == GPM_CTF)
        ran = runScript("Common/ScoreManagerSettingsCTF.con");
    if (!ran)
        runScript("Common/ScoreManagerSettings.con");
}

// Hands every object's absolute matrix to the geometry attached to it.
void syncAttachedNodes()
{
    if (world::objectManager == nullptr)
        return;
    for (const auto& [id, object] : world::objectManager->getAllObjects())
        if (object != nullptr)
            object->updateGeometryMatrix();
}

void precacheTemplateNamed(const std::string& name)
{
    if (world::objectTemplateManager == nullptr)
        return;
    if (world::IObjectTemplate* objectTemplate = world::objectTemplateManager->getTemplateByName(name))
        objectTemplate->precache();
}

ObjectiveManagerMaker s_objectiveManagerMaker = nullptr;

} // namespace

void setObjectiveManagerMaker(ObjectiveManagerMaker maker) { s_objectiveManagerMaker = maker; }

void makeObjectiveManagerFor(bool objectiveMode)
{
    if (s_objectiveManagerMaker != nullptr)
        s_objectiveManagerMaker(objectiveMode);
}

bool Game::loadLevel(const std::string& levelPath, const std::string& modeScript, const std::string& modeWord)
{
    makeObjectiveManagerFor(getGamePlayMode() == GPM_OBJECTIVEMODE);

    const bool profilerWasEnabled = theProfiler != nullptr && theProfiler->isEnabled();
    if (theProfiler != nullptr) {
        theProfiler->enable(true);
        theProfiler->startGlobalTimer();
    }

    m_levelLoadStartTime = float(io::getTime());

    // The mod of a level chosen in the menus is mounted here; this build has
    // no menu host, so the archives mounted at start-up stay.

    if (world::spawnPointManager != nullptr)
        world::spawnPointManager->clear();
    runScript("Common/GlobalSpawnGroups.con");

    // The texture readers keep no checksum value of their own yet; the
    // recording switch logs every texture the load reads.
    setContentChecksumRecording(true);

    if (world::objectTemplateManager != nullptr)
        world::objectTemplateManager->removeAllTemplates();

    const std::string initPath = levelPath + "Init.con";
    {
        KOV2_PROFILE_SCOPE("game_init");
        if (io::fileManager == nullptr || !io::fileManager->exists(initPath))
            reportMissingInit(initPath);
        if (io::fileManager != nullptr)
            io::fileManager->addSearchPath(levelPath);
        if (io::fileManager != nullptr && io::fileManager->exists(levelPath + "lexiconAll.dat"))
            Locale::instance().loadLexicon(levelPath + "lexiconAll.dat", true, true);
        if (rend::textureManager != nullptr)
            rend::textureManager->setRecordFlags(true);
        IGameApplication* application = getGameApplication();
        if (application != nullptr)
            application->beginLevelSettings();
        runScript(initPath);
        if (application != nullptr)
            application->endLevelSettings();
        if (rend::textureManager != nullptr)
            rend::textureManager->setRecordFlags(false);
        runScript("Animations/AnimationStates.con");
    }
    {
        KOV2_PROFILE_SCOPE("game_loadAllConFiles");
        loadAllConFiles("objects/");
    }
    {
        KOV2_PROFILE_SCOPE("game_preCacheObjects");
        if (world::objectTemplateManager != nullptr)
            world::objectTemplateManager->precacheTemplates();
    }
    {
        KOV2_PROFILE_SCOPE("game_loadGameStartup");
        if (rend::textureManager != nullptr)
            rend::textureManager->preload("texture/flags_o");
        // Textures only the mode script loads stay out of the content checksum.
        rend::textureContentCheck = false;
        ScriptArguments arguments;
        arguments[0] = modeWord;
        runScript(levelPath + modeScript, arguments);
        rend::textureContentCheck = true;
    }
    {
        KOV2_PROFILE_SCOPE("game_preCacheStuff");
        preCacheStuff();
    }
    if (world::objectManager != nullptr)
        world::objectManager->processRemovalList();
    if (io::networkManager != nullptr)
        io::networkManager->reset();
    {
        KOV2_PROFILE_SCOPE("game_loadStaticObjects");
        runScript(levelPath + "StaticObjects.con");
    }
    {
        KOV2_PROFILE_SCOPE("game_loadMaterialAndScoreSettings");
        runScript("Common/MaterialManagerSettings.con");
        runScoreSettings(m_gamePlayMode);
    }
    // The in-game map picture belongs to the menu host, which this build lacks.

    if (theProfiler != nullptr) {
        theProfiler->stopGlobalTimer();
        theProfiler->reportFile("LoadingProfile.txt", 0.0f, 16, true);
        theProfiler->enable(profilerWasEnabled);
    }

    syncAttachedNodes();

    // Object light maps load only with rendering on, through the standard
    // mesh renderer; headless servers and this build skip them.

    setContentChecksumRecording(false);
    clearConsoleText();
    return true;
}

void Game::loadAllConFiles(const std::string& folder)
{
    world::IGame* current = world::getCurrentGame();
    const bool aiLevel = current != nullptr && current->isAiLevel();

    std::vector<FileInfo> files;
    if (io::fileManager != nullptr)
        io::fileManager->listDirectory(folder, true, files);

    // Names differing only in case run once, in case-insensitive order.
    std::set<std::string, StringLessNoCase> scripts;
    for (const FileInfo& file : files) {
        std::string name = folder + toLowerCopy(file.name);
        // Names are resolved without regard to case, so "X.CON" is a script too.
        if (file.isDirectory || name.find(".con", folder.size()) == std::string::npos)
            continue;
        if (!aiLevel && isAiScriptPath(name))
            continue;
        scripts.insert(name);
    }

    DebugMessage(DTDebug, c_gameLevelSource, __LINE__) << "loadAllConFiles from objects/";
    for (const std::string& script : scripts) {
        DebugMessage(DTDebug, c_gameLevelSource, __LINE__) << "CRC32: loadAllConFiles: " << script;
        // AI scripts never enter the content checksum.
        const bool suspendCrc = isAiScriptPath(script) && io::mainConsole->getCrcEnabled();
        if (suspendCrc) {
            DebugMessage(DTDebug, c_gameLevelSource, __LINE__) << "CRC32: (disable) " << script;
            io::mainConsole->setCrcEnabled(false);
        }
        runScript(script);
        if (suspendCrc)
            io::mainConsole->setCrcEnabled(true);
    }
}

void Game::preCacheStuff()
{
    world::IObjectTemplateManager* templates = world::objectTemplateManager;
    if (templates == nullptr)
        return;
    for (int32_t team = 1; team <= 2; ++team) {
        world::IObjectTemplate* soldier = templates->getTemplateByName(getTeamSkin(team));
        if (soldier == nullptr)
            continue;
        for (int copy = 0; copy < c_precacheCopies; ++copy) {
            if (world::IObject* object = soldier->createObject()) {
                object->init();
                object->removeFromWorld();
            }
        }
    }
    for (const auto& [key, name] : m_kits)
        precacheTemplateNamed(name);
    if (world::objectManager != nullptr)
        for (world::IObject* spawner : world::objectManager->getSpawnerList())
            if (spawner != nullptr && spawner->getTemplate() != nullptr)
                spawner->getTemplate()->precache();
}

} // namespace tovi::tw
