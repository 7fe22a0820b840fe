/*
 * What the game layer asks of the application object that runs it: the
 * settings paths, the map list and current level, the server settings, and
 * the few application settings a running game changes. The application
 * installs itself while it exists; game code goes on without one (tests,
 * tools), using neutral answers:
 *
 *     if (IGameApplication* app = getGameApplication())
 *         runScript(app->getReadPath("Settings/ServerAutoexec.con"));
 *
 * Also here: the level record of the map list, and the whole-file writer
 * that the game and the application share for the files they rewrite.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TWGame/GameEnums.h"
#include "TWGame/ServerSettings.h"

namespace tovi::tw {

class EventLogger;

// A level of the map list, or the current or next level: equal when all
// three fields are; an empty map name means none.
struct LevelRecord {
    std::string map;
    int gamePlayMode = GPM_CQ;
    std::string mod;

    bool operator==(const LevelRecord& other) const
    {
        return map == other.map && gamePlayMode == other.gamePlayMode && mod == other.mod;
    }
};

class IGameApplication {
public:
    // Set while the process runs as a dedicated server.
    virtual bool isDedicatedServer() const = 0;
    // A settings file's path for reading (the per-user copy when one exists)
    // and for writing (the installation's when it can be written).
    virtual std::string getReadPath(const std::string& name) = 0;
    virtual std::string getWritePath(const std::string& name) = 0;

    virtual const std::vector<LevelRecord>& getMapList() const = 0;
    virtual const LevelRecord& getCurrentLevel() const = 0;
    virtual const std::string& getCurrentModName() const = 0;
    virtual int getGamePlayMode() const = 0;
    virtual const ServerSettings& getServerSettings() const = 0;
    // 0 for an unpure current mod, else the server settings' level.
    virtual int getServerContentCheck() const = 0;

    // Runs the administration settings file (a game's init).
    virtual void loadAdminSettings() = 0;
    // The game's remote administration changed; the admin settings file keeps it.
    virtual void onRemoteAdminEnabled(const std::string& password) = 0;
    virtual void onRemoteAdminDisabled() = 0;
    // The blood setting's script line, after a server starts.
    virtual void applyBloodSetting() = 0;
    // Name tags reach no further than the server allows.
    virtual void limitNameTagDistance(float distance, float scope) = 0;
    // How far players see; a remote player's view and ghost relevance reach as far.
    virtual float getViewDistance() const { return 500.0f; }
    // Around a level's own settings: the view distance they set is the
    // level's maximum; without one the previous maximum stays.
    virtual void beginLevelSettings() {}
    virtual void endLevelSettings() {}
    // The open event log, null when event logging is off.
    virtual EventLogger* getEventLogger() const { return nullptr; }
    // Makes the level the next one and runs it; false when it is refused.
    virtual bool changeLevel(const LevelRecord&) { return false; }
    // The content checksums stored for the mod on the current level ("game.addContentCrc32").
    virtual std::vector<uint32_t> getContentCrcs(const std::string&) const { return {}; }
    // Set for a content-checksum run (+getContentCRC): a hosting server
    // computes its checksum and hands it to writeContentCrc, which appends
    // it to the mod's checksum file and ends the program.
    virtual bool isContentCrcRequested() const { return false; }
    virtual bool writeContentCrc(uint32_t) { return false; }
    // Rewrites the ban list file from the running server's bans; false when it cannot.
    virtual bool saveBanList() { return false; }
    // A Warning line of the audit trail (remote commands): written to the log
    // even while quiet messages are switched off.
    virtual void writeAuditLine(const std::string& text);
    // A line for the remote console's ConsoleInfo service while it is on.
    virtual void addConsoleInfoLine(const std::string&) {}
    // Whether the network graphs are shown (console.showNetGraph): the
    // client feeds them its packets then.
    virtual bool isNetworkStatisticsOn() const { return false; }
    // Switches the AI statistics display (console.showAIStats); the new state.
    virtual bool toggleAIStatistics() { return false; }

    // The end of a server's last round. The game mode (TWGameMode) says
    // whether rounds are played over the network; the next level's mod
    // names the restart, which carries the server settings over. The
    // restart runs at the end of the frame: the game that asks for it is torn
    // down by it.
    virtual int getGameMode() const { return GMServer; }
    virtual LevelRecord getFollowingLevel() const { return getCurrentLevel(); }
    virtual void requestRestart(const std::string& /*arguments*/, const std::string& /*mod*/) {}

protected:
    ~IGameApplication() = default;
};

// The application object while it exists, else null.
IGameApplication* getGameApplication();
void setGameApplication(IGameApplication* application);

// Files the game names itself are kept from links planted on their way
// (PlatformSafeFile.h): the folders of a relative path are checked from the
// working folder, those of a path in the per-user data folder from that
// folder; of any other absolute path only the file itself.
void splitOwnFilePath(const std::string& path, std::string& base, std::string& name);
// Makes the missing folders of such a path (every part of it a folder);
// false when a link is on the way.
bool makeOwnFolders(const std::string& path);

// Replaces an engine-named file with the text (a temporary file renamed over
// it, with the given mode), making its folders; a Warning when it cannot be
// written.
bool writeWholeFile(const std::string& path, const std::string& text, unsigned mode);
// The same for a settings file the operator may keep: a file that holds
// something keeps its mode; a new or empty one gets mode, and so does one
// that every user may read when the text holds a secret.
bool writeSettingsFile(const std::string& path, const std::string& text, unsigned mode, bool holdsSecret);
// An engine-named file's whole content through the file manager; false when
// it is missing, a folder or larger than a script file may be.
bool readWholeFile(const std::string& path, std::string& content);

} // namespace tovi::tw
