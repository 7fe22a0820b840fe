/*
 * CreateGameMenu: the host screen's component ("Host/Create", the start
 * buttons under "Host/Lan" and "Host/Internet"). It lists the game types
 * the installed levels offer and the levels of the chosen one, keeps the
 * rotation the player builds, holds the server settings the screen edits
 * and starts hosting through the application:
 *
 *     CreateGameMenu create;
 *     ... attach, registerData, registerActions ...
 *     create.initCreateGame();        // game types and levels from the level manager
 *     create.addLevel();              // the selected level joins the rotation
 *     create.hostLanGame();           // "ERROR_PASSWORD", "ERROR_MAX_PLAYERS", "ERROR_SERVER_LIST" or a host start
 *
 * Main thread only.
 */
#pragma once

#include <string>
#include <vector>

#include "TWMenu/MenuComponent.h"

namespace tovi::lumo {
class TwListBoxData;
}

namespace tovi::tw {

// What a host start asks of the application.
struct HostGameRequest {
    struct Level {
        std::string folder;
        std::string mapId;
    };
    // The rotation in order; the first is the current level.
    std::vector<Level> rotation;
    std::string gamePlayModeName; // "GPM_CQ" ...
    int gamePlayMode = 2;
    std::string serverName;
    std::string password;
    // Read: the saved settings hold a password. Write: keep the saved one
    // (the box was not edited); the password text is then empty.
    bool passwordSaved = false;
    int maxPlayers = 32;
    int scoreLimit = 10;
    int gameTime = 0;
    int numberOfRounds = 5; // 0 is kept as -1
    int spawnTime = 20;
    int friendlyFire = 50;
    int tickets = 100;
    int attackerTicketsModifier = 100;
    int gameStartDelay = 20;
    int alliedTeamRatio = 1;
    int axisTeamRatio = 1;
    bool dedicated = false;
    bool internet = false;
};

class CreateGameMenu : public MenuComponent {
public:
    bool registerData() override;
    bool registerActions() override;

    bool initCreateGame();
    bool selectGameType();
    bool selectLevel();
    bool selectSelectedLevel();
    bool addLevel();
    bool removeLevel();
    bool moveUpLevel();
    bool moveDownLevel();
    // One row each.
    bool scrollUpLevels();
    bool scrollDownLevels();
    bool scrollUpSelectedLevels();
    bool scrollDownSelectedLevels();
    bool hostLanGame();
    bool hostInternetGame();
    // Checks the fields, then hands the request to the application.
    bool hostGame();
    // The fields from the application's saved server settings.
    void loadHostSettings();
    // "CONQUEST" 2, "CTF" 1, "TDM" 3, "COOP" 4, "OBJECTIVEMODE" 5 (any case); else 2.
    static int gameTypeOf(const std::string& key);
    static const char* gamePlayModeName(int mode);
    // A blank anywhere after the first character.
    static bool isPasswordRefused(const std::string& password);
    // What the password box holds while it stands for the saved password;
    // the box hides its text, and a typed password with a quote is refused
    // anyway, so no typed text is taken for it by mistake.
    static constexpr const char* c_savedPasswordMask = "\"saved\"";

    lumo::TwListBoxData* levels() const { return m_levels; }
    lumo::TwListBoxData* selectedLevels() const { return m_selectedLevels; }
    lumo::TwListBoxData* gameTypes() const { return m_gameTypes; }

    int scoreLimit = 10, rotationTime = 0, numberOfRounds = 5, spawnTime = 20, gameTime = 0, maxPlayers = 32;
    bool dedicated = false;
    int friendlyFire = 50, tickets = 100, attackerTicketsModifier = 100, gameStartDelay = 20;
    int alliedTeamRatio = 1, axisTeamRatio = 1, coopAiSkill = 75, coopCpu = 20;
    int lanHostConfirm = 0, internetHostConfirm = 0;
    int gameType = 2;
    bool internet = false;
    // The password box stands for the saved password until it is edited.
    bool passwordKept = false;
    // The LAN server joined in this process.
    std::string joinAddress;

private:
    void moveRow(lumo::TwListBoxData* from, lumo::TwListBoxData* to);

    lumo::Data* m_levelPicture = nullptr;
    lumo::Data* m_serverName = nullptr;
    lumo::Data* m_password = nullptr;
    lumo::TwListBoxData* m_levels = nullptr;
    lumo::TwListBoxData* m_selectedLevels = nullptr;
    lumo::TwListBoxData* m_gameTypes = nullptr;
    bool m_initialised = false;
    bool m_selectionToggle = false;
};

} // namespace tovi::tw
