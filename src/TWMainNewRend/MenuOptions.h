/*
 * The application's hold on the player's options: the option values the
 * "game.set..." commands of the settings files restore, and the profiles,
 * whose files the application's settings paths place. One per application:
 *
 *     MenuOptions& options = theSetup->menuOptions();
 *     options.profiles.setProfile("Custom");
 *     options.values.general.playerName;
 *
 * The menus that show and edit the values bind to these records.
 */
#pragma once

#include "TWGame/MenuOptionValues.h"
#include "TWGame/Profiles.h"

namespace tovi::tw {

class Setup;

class MenuOptions final : public IProfileHost {
public:
    explicit MenuOptions(Setup& setup) : m_setup(setup) {}

    std::string getReadPath(const std::string& name) override;
    std::string getWritePath(const std::string& name) override;
    std::string getSettingsRoot() override;
    std::string localize(const std::string& key) override;
    void restartProgram() override;
    std::string getPlayerName() override { return values.general.playerName; }
    // Also the general page's field, when the menus exist.
    void setPlayerName(const std::string& name) override;
    // The menus' pages and controls, when the menus exist.
    void reloadProfileOptions() override;
    void saveGeneralOptions() override;

    MenuOptionValues values;
    Profiles profiles{*this};

private:
    Setup& m_setup;
};

} // namespace tovi::tw
