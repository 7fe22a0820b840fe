/*
 * The profile screen: the current profile's name ("Options/Profile"), the
 * name field ("Profile/ProfileName"), the list of profiles (player name,
 * profile name) and the actions that create a profile as a copy of the
 * current one, switch to the focused row and delete it. The profiles
 * themselves (folders, redirection files, safe names) are the
 * application's; the screen shows them and passes the player's choices on:
 *
 *     Profile profile;                 // a component of MenuComponents
 *     profile.loadProfile();           // once at start: the profile's options and the list
 *     profile.useProfile();            // the typed name becomes current (a copy when new)
 *
 * The actions do nothing while a game runs under the menus. Main thread only.
 */
#pragma once

#include <array>
#include <functional>

#include "TWMenu/MenuComponent.h"

namespace tovi::lumo {
class TwListBoxData;
}

namespace tovi::tw {

class GeneralOptions;
class InternetMenu;
class IOptionsHost;
class MenuSounds;
class Profiles;
class SingleplayerMenu;
class SoundOptions;
class VideoOptions;

// The pages a profile switch reloads, handed over by their holder.
struct ProfileLinks {
    GeneralOptions* general = nullptr;
    SoundOptions* sound = nullptr;
    VideoOptions* video = nullptr;
    SingleplayerMenu* singlePlayer = nullptr;
    InternetMenu* internet = nullptr;
    // Every page and the controls from the current profile (at the start: the start-up's control maps kept).
    std::function<void(bool)> reloadOptions;
};

class Profile : public MenuComponent {
public:
    // The host's application hands the screen its profiles.
    void attach(lumo::System* system, MenuHost* menu) override;
    void setLinks(ProfileLinks links) { m_links = std::move(links); }
    bool registerData() override;
    bool registerActions() override;

    // Once: the profile's script, its options and controls, then the list.
    void loadProfile();
    bool initProfile();
    bool newProfile();
    bool useProfile();
    bool selectProfile();
    bool deleteProfile();
    // The shown texts follow the profiles (after a switch made elsewhere).
    void showCurrent();
    // Before a switch reloads the pages: the values the running program uses
    // (sound detail and quality, light maps, detail texture), each kept once.
    void rememberApplied();

private:
    bool scrollUp();
    bool scrollDown();
    void takeFocus();
    void fillList();
    // The kept values become the pages' values in effect again: a new
    // profile's file does not hide a change that needs a restart.
    void restoreApplied();

    bool gameInProgress() const;
    void playSound(bool (MenuSounds::*sound)());
    void clearConfirmText();

    IOptionsHost* m_host = nullptr;
    ProfileLinks m_links;
    bool m_loaded = false;
    lumo::Data* m_current = nullptr;
    lumo::Data* m_nameField = nullptr;
    lumo::TwListBoxData* m_list = nullptr;
    // Sound detail, sound quality, light maps, detail texture in effect; -1 when none is kept.
    std::array<int, 4> m_applied{-1, -1, -1, -1};
    // Stand-ins while there is no host.
    int m_showProfileError = 0;
    bool m_showProfile = false;
    int m_showMainProfile = 1;
};

} // namespace tovi::tw
